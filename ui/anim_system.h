#pragma once
// AnimSystem: tweens. Each running animation is one AnimData record (what moves, from and to, duration,
// delay, ease, path, repeat mode, time-scale mode, completion callback); the system is one component on the
// persistent object "AnimSystem" that steps every record once per frame, in start order, and drops the
// finished ones. Starters create a record and return it; nothing moves before the next frame step.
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

  bool stopped = false;  // dropped; leaves the list at the end of the step

  void Init();
  // Advances by the frame time; false when applying failed.
  bool ExecuteUpdate();
  void ApplyValue();
  // After a finished pass: true when the record goes on.
  bool RepeatLogic();
};

class AnimSystem : public engine::Component {
 public:
  // The component on the object "AnimSystem", made (and kept across scene loads) on first use.
  static AnimSystem& GetInstance();

  // Starters, parameters in the order the callers use.
  static AnimData& GuiAlpha(engine::SceneObject& object, std::optional<float> from, float to, float time = 0.5f,
                            float delayTime = 0, InterpType interp = InterpType::Default, bool isChild = true,
                            bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                            int repeatCount = -1, AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimData& GuiColor(engine::SceneObject& object, std::optional<engine::Color> from, engine::Color to,
                            float time = 0.5f, float delayTime = 0, InterpType interp = InterpType::Default,
                            bool isChild = false, bool IsIgnoreTimeScale = false,
                            RepeatType repeatType = RepeatType::Once, int repeatCount = -1, AnimCallBack callBack = {},
                            AnimParameter parameter = {});
  static AnimData& GuiMove(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                           float time = 0.5f, float delayTime = 0, InterpType interp = InterpType::Default,
                           bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                           int repeatCount = -1, AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimData& GuiSizeDelta(engine::SceneObject& object, std::optional<engine::Vector2> from, engine::Vector2 to,
                                float time = 0.5f, float delayTime = 0, InterpType interp = InterpType::Default,
                                bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                                int repeatCount = -1, AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimData& Move(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                        float delayTime = 0, float time = 0.5f, bool isLocal = true,
                        InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                        RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                        engine::SceneObject* toTransform = nullptr, AnimCallBack callBack = {},
                        AnimParameter parameter = {});
  static AnimData& Rotate(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                          float time = 0.5f, float delayTime = 0, bool isLocal = true,
                          InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                          RepeatType repeatType = RepeatType::Once, int repeatCount = -1, AnimCallBack callBack = {},
                          AnimParameter parameter = {});
  static AnimData& Rotation(engine::SceneObject& object, std::optional<engine::Quaternion> from,
                            engine::Quaternion to, float time = 0.5f, float delayTime = 0, bool isLocal = true,
                            InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                            RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                            AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimData& Scale(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                         float time = 0.5f, InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                         RepeatType repeatType = RepeatType::Once, int repeatCount = -1, float delayTime = 0,
                         AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimData& CustomMethodToFloat(AnimCustomMethodFloat method, float from, float to, float time = 0.5f,
                                       float delayTime = 0, InterpType interp = InterpType::Default,
                                       bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                                       int repeatCount = -1, AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimData& CustomMethodToVector2(AnimCustomMethodVector2 method, engine::Vector2 from, engine::Vector2 to,
                                         float time = 0.5f, float delayTime = 0,
                                         InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                                         RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                                         AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimData& CustomMethodToVector3(AnimCustomMethodVector3 method, engine::Vector3 from, engine::Vector3 to,
                                         float time = 0.5f, float delayTime = 0,
                                         InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                                         RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                                         AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimData& BezierMove(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                              std::vector<engine::Vector3> controlPoints, float time = 0.5f, float delayTime = 0,
                              RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                              InterpType interp = InterpType::Default, bool isLocal = true,
                              PathType bezierMoveType = PathType::Bezier2, AnimCallBack callBack = {},
                              AnimParameter parameter = {});
  // A path whose control points are drawn at random within `radii` of the ends.
  static AnimData& BezierMove(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                              float time, std::vector<float> radii, RepeatType repeatType = RepeatType::Once,
                              int repeatCount = -1, float delayTime = 0, InterpType interp = InterpType::Default,
                              bool isLocal = true, PathType bezierMoveType = PathType::Bezier2,
                              AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimData& CustomMethodToVector4(AnimCustomMethodVector4 method, engine::Vector4 from, engine::Vector4 to,
                                         float time = 0.5f, float delayTime = 0,
                                         InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                                         RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                                         AnimCallBack callBack = {}, AnimParameter parameter = {});
  // Euler angles, turned into quaternions for the quaternion form.
  static AnimData& Rotation(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                            float time = 0.5f, float delayTime = 0, bool isLocal = true,
                            InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                            RepeatType repeatType = RepeatType::Once, int repeatCount = -1,
                            AnimCallBack callBack = {}, AnimParameter parameter = {});
  // Colours and alpha of the object's 2D sprites and 3D texts (with its children's when isChild).
  static AnimData& ColorTo(engine::SceneObject& object, engine::Color from, engine::Color to, float time = 0.5f,
                           float delayTime = 0, InterpType interp = InterpType::Default, bool isChild = false,
                           bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                           int repeatCount = -1, AnimCallBack callBack = {}, AnimParameter parameter = {});
  static AnimData& AlphaTo(engine::SceneObject& object, float from, float to, float time = 0.5f, float delayTime = 0,
                           InterpType interp = InterpType::Default, bool IsIgnoreTimeScale = false,
                           RepeatType repeatType = RepeatType::Once, int repeatCount = -1, bool isChild = false,
                           AnimCallBack callBack = {}, AnimParameter parameter = {});
  // A record set from a parameter map (see anim_param_hash.h).
  static AnimData& ValueTo(const AnimParamHash& hash);
  static AnimData& Blink(engine::SceneObject& object, float space, float time = 0.5f, float delayTime = 0,
                         bool IsIgnoreTimeScale = false, RepeatType repeatType = RepeatType::Once,
                         int repeatCount = -1, AnimCallBack callBack = {}, AnimParameter parameter = {});

  static void StopAnim(engine::SceneObject& sceneObject, bool isCallBack = false);
  static void StopAnim(AnimData& data, bool isCallBack = false);
  static void FinishAnim(AnimData& data);
  static void ClearAllAnim(bool isCallBack = false);

  std::size_t RunningCount() const;
  // Whether `data` is a record of the system that has not finished or been stopped. Safe with any pointer:
  // finished records are freed, so holders compare addresses rather than read through them.
  static bool IsRunning(const AnimData* data);
  // One step of every record (the per-frame callback).
  void Step();

 protected:
  void OnFrame() override { Step(); }

 private:
  friend struct AnimData;
  static AnimData& Start(std::unique_ptr<AnimData> data);
  static std::unique_ptr<AnimData> NewRecord(engine::SceneObject* object, AnimType type, float time, float delay,
                                             InterpType interp, bool ignoreTimeScale, RepeatType repeat, int count,
                                             AnimCallBack callBack, AnimParameter parameter);
  static void RunCallBack(AnimData& data);
  void Sweep();

  std::vector<std::unique_ptr<AnimData>> animList;
  bool stepping_ = false;
  static inline engine::Ref<AnimSystem> instance;
};

}  // namespace ui
