#pragma once
// AnimParamHash: a tween described by a map of parameters, for callers that build tweens from data. It is
// filled from an alternating key, value list; AnimSystem::ValueTo makes and starts the record it describes.
//
// The values' types: SceneObj a Ref<SceneObject>; FromV3/ToV3 and V3Control (a list) Vector3; FromV2/ToV2
// Vector2; FromFloat/ToFloat/DelayTime/Time/Space float; FromColor/ToColor Color; AnimType, InteType,
// PathType, RepeatType their enumerations; IsIgnoreTimeScale/IsIncludeChild/IsLocal bool; RepeatCount int;
// floatControl a list of float; CustomMethodV3/V2/Float the value sinks; CallBack an AnimCallBack and
// CallBackParams an AnimParameter. A value of another type is an error naming the key.

#include <boost/describe/enum.hpp>
#include <cstdint>
#include <map>
#include <span>

#include "engine/reflect/value.h"

namespace ui {

enum class AnimParamType : std::int32_t {
  SceneObj = 0, FromV3 = 1, FromV2 = 2, FromFloat = 3, FromColor = 4, ToV3 = 5, ToV2 = 6, ToFloat = 7,
  ToColor = 8, DelayTime = 9, AnimType = 10, Time = 11, InteType = 12, IsIgnoreTimeScale = 13, PathType = 14,
  V3Control = 15, floatControl = 16, IsIncludeChild = 17, IsLocal = 18, RepeatType = 19, RepeatCount = 20,
  CustomMethodV3 = 21, CustomMethodV2 = 22, CustomMethodFloat = 23, Space = 24, CallBack = 25,
  CallBackParams = 26,
};
BOOST_DESCRIBE_ENUM(AnimParamType, SceneObj, FromV3, FromV2, FromFloat, FromColor, ToV3, ToV2, ToFloat, ToColor,
                    DelayTime, AnimType, Time, InteType, IsIgnoreTimeScale, PathType, V3Control, floatControl,
                    IsIncludeChild, IsLocal, RepeatType, RepeatCount, CustomMethodV3, CustomMethodV2,
                    CustomMethodFloat, Space, CallBack, CallBackParams)

class AnimParamHash {
 public:
  AnimParamHash() = default;
  // From pairs: key, value, key, value, ... (keys are AnimParamType values).
  explicit AnimParamHash(std::span<const engine::Value> pairs) { SetData(pairs); }
  // Refills the map; an odd count or a key that is not an AnimParamType throws.
  void SetData(std::span<const engine::Value> pairs);

  void Set(AnimParamType key, engine::Value value) { values_[key] = std::move(value); }
  const engine::Value* Find(AnimParamType key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
  }
  const std::map<AnimParamType, engine::Value>& Values() const { return values_; }

 private:
  std::map<AnimParamType, engine::Value> values_;
};

}  // namespace ui
