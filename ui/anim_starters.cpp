// AnimSystem: the starters for random Bezier paths, 4D values, Euler rotations, sprite and 3D-text colours, and
// tweens built from a parameter map.

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "ui/anim_param_hash.h"
#include "ui/anim_system.h"

namespace ui {
namespace {

// A number with no named member is printed as digits, so the error text always has something to
// show.
std::string KeyName(AnimParamType key) {
  const auto* member = engine::TypeOf<AnimParamType>().FindEnumMember(static_cast<std::int64_t>(key));
  return member ? member->name : std::to_string(static_cast<int>(key));
}

// The value of `key` as T (numbers may come as any arithmetic type); `fallback` when the map lacks the key.
template <class T>
T Read(const AnimParamHash& hash, AnimParamType key, T fallback) {
  // A key that is missing and a key stored with an empty value both give the fallback.
  const engine::Value* found = hash.Find(key);
  if (!found || found->Empty()) return fallback;
  engine::Value v = *found;
  if (auto* t = v.TryGet<T>()) return *t;
  // Only arithmetic targets are converted, so a Time stored as int 2 reads as 2.0f and a
  // RepeatCount of 2.9 is cut to 2. An enumeration such as InteType must be stored as its own
  // type; a plain int for it throws.
  if constexpr (std::is_arithmetic_v<T>) {
    if (auto* d = v.TryGet<double>()) return static_cast<T>(*d);
    if (auto* f = v.TryGet<float>()) return static_cast<T>(*f);
    if (auto* i = v.TryGet<int>()) return static_cast<T>(*i);
    if (auto* l = v.TryGet<std::int64_t>()) return static_cast<T>(*l);
  }
  throw engine::Exception("AnimSystem ValueTo: the value of " + KeyName(key) + " is a " + std::string(v.TypeName()) +
                          ", not a " + engine::TypeOf<T>().name);
}

}  // namespace

void AnimParamHash::SetData(std::span<const engine::Value> pairs) {
  if (pairs.size() % 2 != 0) throw engine::Exception("AnimParamHash: the parameters must come in key, value pairs");
  // An odd count throws before this line and leaves the old map as it was. A bad key throws in the
  // loop below, when the old entries are gone and the pairs before it are already stored.
  values_.clear();
  for (std::size_t i = 0; i < pairs.size(); i += 2) {
    engine::Value key = pairs[i];
    const auto* k = key.TryGet<AnimParamType>();
    // The number in the message is the position in the flat list, so a bad key in the third pair
    // is reported as parameter 4.
    if (!k) throw engine::Exception("AnimParamHash: parameter " + std::to_string(i) + " is not an AnimParamType");
    // If a key comes twice, the later value wins.
    values_[*k] = pairs[i + 1];
  }
}

// Takes radii in place of control points; Init draws the points at random when the tween starts.
// On a curved path interp has no effect, since the path is walked linearly in time, and the tween
// always follows scaled time.
AnimHandle AnimSystem::BezierMove(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                                 float time, std::vector<float> radii, RepeatType repeatType, int repeatCount,
                                 float delayTime, InterpType interp, bool isLocal, PathType bezierMoveType,
                                 AnimCallBack callBack, AnimParameter parameter) {
  auto d = NewRecord(&object, isLocal ? AnimType::LocalPosition : AnimType::Position, time, delayTime, interp, false,
                     repeatType, repeatCount, std::move(callBack), std::move(parameter));
  const auto& p = object.GetPlacement();
  d->m_fromV3 = from.value_or(isLocal ? p.LocalPosition() : p.Position());
  d->m_toV3 = to;
  d->m_isLocal = isLocal;
  d->m_pathType = bezierMoveType;
  // One radius serves both ends, and a second one is used for the end point. With no radii Init
  // logs an error and the object moves in a straight line.
  d->m_floatContral = std::move(radii);
  return Start(std::move(d));
}

AnimHandle AnimSystem::CustomMethodToVector4(AnimCustomMethodVector4 method, engine::Vector4 from, engine::Vector4 to,
                                            float time, float delayTime, InterpType interp, bool IsIgnoreTimeScale,
                                            RepeatType repeatType, int repeatCount, AnimCallBack callBack,
                                            AnimParameter parameter) {
  // There is no scene object, so StopAnim by object never reaches this tween; it is stopped
  // through its handle or by ClearAllAnim.
  auto d = NewRecord(nullptr, AnimType::Custom_Vector4, time, delayTime, interp, IsIgnoreTimeScale, repeatType,
                     repeatCount, std::move(callBack), std::move(parameter));
  d->m_customMethodV4 = std::move(method);
  d->m_fromV4 = from;
  d->m_toV4 = to;
  return Start(std::move(d));
}

AnimHandle AnimSystem::Rotation(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                               float time, float delayTime, bool isLocal, InterpType interp, bool IsIgnoreTimeScale,
                               RepeatType repeatType, int repeatCount, AnimCallBack callBack,
                               AnimParameter parameter) {
  // Left empty when no start is given, so the quaternion overload takes the object's current
  // rotation.
  std::optional<engine::Quaternion> q;
  if (from) q = engine::Quaternion::Euler(*from);
  // The ends become orientations, so whole turns are lost: an end two full turns away equals the
  // start and nothing spins. Rotate eases the angles themselves and keeps the turns.
  return Rotation(object, q, engine::Quaternion::Euler(to), time, delayTime, isLocal, interp, IsIgnoreTimeScale,
                  repeatType, repeatCount, std::move(callBack), std::move(parameter));
}

// The start colour is required here, while GuiColor can read it from the object. Every sprite and
// 3D text found gets the same eased colour.
AnimHandle AnimSystem::ColorTo(engine::SceneObject& object, engine::Color from, engine::Color to, float time,
                              float delayTime, InterpType interp, bool isChild, bool IsIgnoreTimeScale,
                              RepeatType repeatType, int repeatCount, AnimCallBack callBack, AnimParameter parameter) {
  auto d = NewRecord(&object, AnimType::Color, time, delayTime, interp, IsIgnoreTimeScale, repeatType, repeatCount,
                     std::move(callBack), std::move(parameter));
  d->m_fromColor = from;
  d->m_toColor = to;
  d->m_isChild = isChild;
  return Start(std::move(d));
}

// Each sprite or text keeps its own red, green and blue from the moment of the start; only alpha
// is eased. Here isChild comes after repeatCount, while ColorTo has it before IsIgnoreTimeScale,
// and a mix-up still compiles.
AnimHandle AnimSystem::AlphaTo(engine::SceneObject& object, float from, float to, float time, float delayTime,
                              InterpType interp, bool IsIgnoreTimeScale, RepeatType repeatType, int repeatCount,
                              bool isChild, AnimCallBack callBack, AnimParameter parameter) {
  auto d = NewRecord(&object, AnimType::Alpha, time, delayTime, interp, IsIgnoreTimeScale, repeatType, repeatCount,
                     std::move(callBack), std::move(parameter));
  d->m_fromFloat = from;
  d->m_toFloat = to;
  d->m_isChild = isChild;
  return Start(std::move(d));
}

AnimHandle AnimSystem::ValueTo(const AnimParamHash& hash) {
  using K = AnimParamType;
  // Without SceneObj the reference is null, which suits the custom value types. For a type that
  // moves or colours an object, the first update logs an error and the tween is dropped.
  const auto object = Read<engine::Ref<engine::SceneObject>>(hash, K::SceneObj, {});
  auto d = NewRecord(object.Get(), Read(hash, K::AnimType, AnimType::LocalPosition), Read(hash, K::Time, 0.5f),
                     Read(hash, K::DelayTime, 0.0f), Read(hash, K::InteType, InterpType::Default),
                     Read(hash, K::IsIgnoreTimeScale, false), Read(hash, K::RepeatType, RepeatType::Once),
                     Read(hash, K::RepeatCount, -1), Read<AnimCallBack>(hash, K::CallBack, {}),
                     Read<AnimParameter>(hash, K::CallBackParams, {}));
  // Missing ends default to zero, or white for colours, and are not read from the object as the
  // other starters do. A map with only ToV3 therefore moves from the origin.
  d->m_fromV3 = Read(hash, K::FromV3, engine::Vector3{});
  d->m_toV3 = Read(hash, K::ToV3, engine::Vector3{});
  d->m_fromV2 = Read(hash, K::FromV2, engine::Vector2{});
  d->m_toV2 = Read(hash, K::ToV2, engine::Vector2{});
  d->m_fromFloat = Read(hash, K::FromFloat, 0.0f);
  d->m_toFloat = Read(hash, K::ToFloat, 0.0f);
  d->m_fromColor = Read(hash, K::FromColor, engine::Color{1, 1, 1, 1});
  d->m_toColor = Read(hash, K::ToColor, engine::Color{1, 1, 1, 1});
  d->m_pathType = Read(hash, K::PathType, PathType::Line);
  d->m_v3Contral = Read<std::vector<engine::Vector3>>(hash, K::V3Control, {});
  d->m_floatContral = Read<std::vector<float>>(hash, K::floatControl, {});
  d->m_isChild = Read(hash, K::IsIncludeChild, false);
  // ApplyValue picks local or world space from AnimType, so a caller who wants world positions has
  // to pass AnimType Position.
  d->m_isLocal = Read(hash, K::IsLocal, true);
  d->m_space = Read(hash, K::Space, 0.0f);
  d->m_customMethodV3 = Read<AnimCustomMethodVector3>(hash, K::CustomMethodV3, {});
  d->m_customMethodV2 = Read<AnimCustomMethodVector2>(hash, K::CustomMethodV2, {});
  d->m_customMethodFloat = Read<AnimCustomMethodFloat>(hash, K::CustomMethodFloat, {});
  return Start(std::move(d));
}

}  // namespace ui
