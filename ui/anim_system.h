#pragma once
// AnimSystem: tweens. Each running animation is one AnimData record (what moves, from and to, duration,
// delay, ease, path, repeat mode, time-scale mode, completion callback); the system is one component on the
// persistent object "AnimSystem" that steps every record once per frame, in start order, and drops the
// finished ones. Starters create a record and return a generation-checked handle to it; nothing moves before
// the next frame step.
//
// Per frame and record: the delay counts down first (the start value is applied meanwhile), then elapsed
// time grows up to the duration; the eased value is applied; at the end of a pass the callback runs and the
// repeat mode decides: Once stops, Loop starts again (a count of n gives n passes, -1 is endless), PingPang
// swaps the 3D, 2D and float ends and loops. An exception while applying ends the record.

#include <boost/describe/enum.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/base/multicast.h"
#include "engine/scene/object.h"
#include "engine/reflect/value.h"
#include "ui/anim_ease.h"

namespace engine {
class SceneObject;
class Graphic;
class RectTransform;
class SpriteRenderer;
class TextMesh;
}  // namespace engine

namespace ui {

class AnimParamHash;

enum class AnimType : std::int32_t {
  LocalPosition = 0, Position = 1, LocalScale = 2, LocalRotate = 3, Rotate = 4, LocalRotation = 5, Rotation = 6,
  Color = 7, Alpha = 8, Gui_Color = 9, Gui_Alpha = 10, Gui_AnchoredPosition = 11, Gui_SizeDetal = 12,
  Custom_Vector4 = 13, Custom_Vector3 = 14, Custom_Vector2 = 15, Custom_Float = 16, Blink = 17,
};
BOOST_DESCRIBE_ENUM(AnimType, LocalPosition, Position, LocalScale, LocalRotate, Rotate, LocalRotation, Rotation, Color,
                    Alpha, Gui_Color, Gui_Alpha, Gui_AnchoredPosition, Gui_SizeDetal, Custom_Vector4, Custom_Vector3,
                    Custom_Vector2, Custom_Float, Blink)
enum class PathType : std::int32_t { Line = 0, Bezier2 = 1, Bezier3 = 2 };
BOOST_DESCRIBE_ENUM(PathType, Line, Bezier2, Bezier3)
enum class RepeatType : std::int32_t { Once = 0, Loop = 1, PingPang = 2 };
BOOST_DESCRIBE_ENUM(RepeatType, Once, Loop, PingPang)

using AnimParameter = std::vector<engine::Value>;
using AnimCallBack = engine::Multicast<const AnimParameter&>;
using AnimCustomMethodVector4 = engine::Multicast<engine::Vector4>;
using AnimCustomMethodVector3 = engine::Multicast<engine::Vector3>;
using AnimCustomMethodVector2 = engine::Multicast<engine::Vector2>;
using AnimCustomMethodFloat = engine::Multicast<float>;

struct AnimData {
  engine::Ref<engine::SceneObject> m_animSceneObejct;
  AnimType m_animType = AnimType::LocalPosition;
  InterpType m_interpolationType = InterpType::Default;
  PathType m_pathType = PathType::Line;
  RepeatType m_repeatType = RepeatType::Once;
  bool m_ignoreTimeScale = false;
  float m_delayTime = 0;
  bool m_isDone = false;
  float m_currentTime = 0;
  float m_totalTime = 0;
  int m_repeatCount = -1;
  engine::Quaternion m_fromQ4, m_toQ4;
  engine::Vector4 m_fromV4, m_toV4;
  engine::Vector3 m_fromV3, m_toV3;
  engine::Vector2 m_fromV2, m_toV2;
  float m_fromFloat = 0, m_toFloat = 0;
  engine::Ref<engine::SceneObject> m_toTransform;  // a target a world move follows
  engine::Color m_fromColor, m_toColor;
  std::vector<engine::Color> m_oldColor;
  AnimParameter m_parameter;
  AnimCallBack m_callBack;
  float m_space = 0;  // blink interval
  float m_timer = 0;
  bool m_isChild = false;
  bool m_isLocal = true;
  std::vector<engine::Vector3> m_v3Contral;
  std::vector<float> m_floatContral;  // radii of random control points around the path's ends
  AnimCustomMethodVector4 m_customMethodV4;
  AnimCustomMethodVector3 m_customMethodV3;
  AnimCustomMethodVector2 m_customMethodV2;
  AnimCustomMethodFloat m_customMethodFloat;
  engine::Ref<engine::RectTransform> m_rectRransform;
  std::string sceneObjectName;
  std::vector<engine::Ref<engine::Graphic>> m_graphicList_Image;
  // The coloured parts of the Color and Alpha types; m_oldColor holds the sprites' colours, then the texts'.
  std::vector<engine::Ref<engine::SpriteRenderer>> m_animObjectList_Sprite;
  std::vector<engine::Ref<engine::TextMesh>> m_animObjectList_TextMeshList;

  bool stopped = false;  // dropped; leaves the list at the end of the step

  void Init();
  // Advances by the frame time; false when applying failed.
  bool ExecuteUpdate();
  void ApplyValue();
  // After a finished pass: true when the record goes on.
  bool RepeatLogic();
};

// A started tween as its starter hands it out: the record's slot and the generation the slot had then. When
// the record ends, its slot goes to a later record under a new generation, so an old handle reads as not
// running and stops nothing: holders may keep handles of tweens long over.
struct AnimHandle {
  std::uint32_t system = 0;  // which AnimSystem (0: none)
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  explicit operator bool() const { return system != 0; }
  friend bool operator==(const AnimHandle&, const AnimHandle&) = default;
};

class AnimSystem : public engine::Component {
 public:
  AnimSystem();

  // The component on the object "AnimSystem", made (and kept across scene loads) on first use.
  static AnimSystem& GetInstance();

  // Starters, parameters in the order the callers use.
  static AnimHandle GuiAlpha(engine::SceneObject& object, std::optional<float> from, float to, float time = 0.5f,
                            float delayTime = 0, InterpType interp = InterpType::Default, bool isChild = true,
                            bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                            int repeatCount = -1, AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimHandle GuiColor(engine::SceneObject& object, std::optional<engine::Color> from, engine::Color to,
                            float time = 0.5f, float delayTime = 0, InterpType interp = InterpType::Default,
                            bool isChild = false, bool IsIgnoreTimeScale = false,
                            RepeatType repeatType = RepeatType::Once, int repeatCount = -1, AnimCallBack callBack = {},
                            AnimParameter parameter = {});
  static AnimHandle GuiMove(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                           float time = 0.5f, float delayTime = 0, InterpType interp = InterpType::Default,
                           bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                           int repeatCount = -1, AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimHandle GuiSizeDelta(engine::SceneObject& object, std::optional<engine::Vector2> from, engine::Vector2 to,
                                float time = 0.5f, float delayTime = 0, InterpType interp = InterpType::Default,
                                bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                                int repeatCount = -1, AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimHandle Move(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                        float delayTime = 0, float time = 0.5f, bool isLocal = true,
                        InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                        RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                        engine::SceneObject* toTransform = nullptr, AnimCallBack callBack = {},
                        AnimParameter parameter = {});
  static AnimHandle Rotate(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                          float time = 0.5f, float delayTime = 0, bool isLocal = true,
                          InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                          RepeatType repeatType = RepeatType::Once, int repeatCount = -1, AnimCallBack callBack = {},
                          AnimParameter parameter = {});
  static AnimHandle Rotation(engine::SceneObject& object, std::optional<engine::Quaternion> from,
                            engine::Quaternion to, float time = 0.5f, float delayTime = 0, bool isLocal = true,
                            InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                            RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                            AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimHandle Scale(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                         float time = 0.5f, InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                         RepeatType repeatType = RepeatType::Once, int repeatCount = -1, float delayTime = 0,
                         AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimHandle CustomMethodToFloat(AnimCustomMethodFloat method, float from, float to, float time = 0.5f,
                                       float delayTime = 0, InterpType interp = InterpType::Default,
                                       bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                                       int repeatCount = -1, AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimHandle CustomMethodToVector2(AnimCustomMethodVector2 method, engine::Vector2 from, engine::Vector2 to,
                                         float time = 0.5f, float delayTime = 0,
                                         InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                                         RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                                         AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimHandle CustomMethodToVector3(AnimCustomMethodVector3 method, engine::Vector3 from, engine::Vector3 to,
                                         float time = 0.5f, float delayTime = 0,
                                         InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                                         RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                                         AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimHandle BezierMove(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                              std::vector<engine::Vector3> controlPoints, float time = 0.5f, float delayTime = 0,
                              RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                              InterpType interp = InterpType::Default, bool isLocal = true,
                              PathType bezierMoveType = PathType::Bezier2, AnimCallBack callBack = {},
                              AnimParameter parameter = {});
  // A path whose control points are drawn at random within `radii` of the ends.
  static AnimHandle BezierMove(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                              float time, std::vector<float> radii, RepeatType repeatType = RepeatType::Once,
                              int repeatCount = -1, float delayTime = 0, InterpType interp = InterpType::Default,
                              bool isLocal = true, PathType bezierMoveType = PathType::Bezier2,
                              AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimHandle CustomMethodToVector4(AnimCustomMethodVector4 method, engine::Vector4 from, engine::Vector4 to,
                                         float time = 0.5f, float delayTime = 0,
                                         InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                                         RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                                         AnimCallBack callBack = {}, AnimParameter parameter = {});
  // Euler angles, turned into quaternions for the quaternion form.
  static AnimHandle Rotation(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                            float time = 0.5f, float delayTime = 0, bool isLocal = true,
                            InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                            RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                            AnimCallBack callBack = {}, AnimParameter parameter = {});
  // Colours and alpha of the object's 2D sprites and 3D texts (with its children's when isChild).
  static AnimHandle ColorTo(engine::SceneObject& object, engine::Color from, engine::Color to, float time = 0.5f,
                           float delayTime = 0, InterpType interp = InterpType::Default, bool isChild = false,
                           bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                           int repeatCount = -1, AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimHandle AlphaTo(engine::SceneObject& object, float from, float to, float time = 0.5f, float delayTime = 0,
                           InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                           RepeatType repeatType = RepeatType::Once, int repeatCount = -1, bool isChild = false,
                           AnimCallBack callBack = {}, AnimParameter parameter = {});
  // A record set from a parameter map (see anim_param_hash.h).
  static AnimHandle ValueTo(const AnimParamHash& hash);
  static AnimHandle Blink(engine::SceneObject& object, float space, float time = 0.5f, float delayTime = 0,
                         bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                         int repeatCount = -1, AnimCallBack callBack = {}, AnimParameter parameter = {});

  // Stopping and finishing through a handle of a tween that has ended does nothing.
  static void StopAnim(engine::SceneObject& sceneObject, bool isCallBack = false);
  static void StopAnim(AnimHandle handle, bool isCallBack = false);
  static void FinishAnim(AnimHandle handle);
  static void ClearAllAnim(bool isCallBack = false);

  std::size_t RunningCount() const;
  // The record of a tween that has not finished or been stopped; null for one that has (valid until the next
  // start, stop or step).
  static AnimData* Get(AnimHandle handle);
  static bool IsRunning(AnimHandle handle) { return Get(handle) != nullptr; }
  // One step of every record (the per-frame callback).
  void Step();

 protected:
  void OnFrame() override { Step(); }

 private:
  friend struct AnimData;
  struct Slot {
    std::unique_ptr<AnimData> data;  // null while free
    std::uint32_t generation = 0;
  };
  // Marks a walk over the records: records stopped meanwhile leave (and free their slots) when the outermost
  // walk ends, so callbacks run during a walk never pull a record from under it.
  struct Walk {
    AnimSystem& system;
    explicit Walk(AnimSystem& s) : system(s) { ++system.walking_; }
    ~Walk();
  };
  static AnimHandle Start(std::unique_ptr<AnimData> data);
  static std::unique_ptr<AnimData> NewRecord(engine::SceneObject* object, AnimType type, float time, float delay,
                                             InterpType interp, bool ignoreTimeScale, RepeatType repeat, int count,
                                             AnimCallBack callBack, AnimParameter parameter);
  static void RunCallBack(AnimData& data);
  void Sweep();

  AnimData& Record(std::size_t k) { return *slots_[animList[k]].data; }

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;    // slots free for the next start
  std::vector<std::uint32_t> animList;  // slots of the running records, in start order
  int walking_ = 0;
  std::uint32_t id_;
  static inline std::uint32_t s_lastId = 0;
  static inline engine::Ref<AnimSystem> instance;
};

}  // namespace ui
