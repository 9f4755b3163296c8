#pragma once
// SDKCallBackListener: the component on "CallBackObject" that receives the Android SDK layer's answers as
// engine messages (method OnSDKCallBack, one JSON text of string members) and hands them, as a
// dictionary, to the bridge's dispatch.

#include <boost/describe/class.hpp>
#include <functional>
#include <string>

#include "core/json/deserializer.h"
#include "engine/scene/component.h"
#include "sdk/sdk_records.h"

namespace sdk {

class SDKCallBackListener : public engine::Component {
 public:
  core::Deserializer deserializer{false};
  std::function<void(const TextMap&)> sdkCallBack;

  // Throws on a text that is no JSON object; the engine's message delivery logs it.
  void OnSDKCallBack(const std::string& text);

  BOOST_DESCRIBE_CLASS(SDKCallBackListener, (engine::Component), (), (), ())
};

}  // namespace sdk
