/*
 * Parses each answer into a map and forwards it; with no callback set, the parsed answer is
 * dropped.
 */
#include "sdk/sdk_callback_listener.h"

namespace sdk {

void SDKCallBackListener::OnSDKCallBack(const std::string& text) {
  TextMap data = deserializer.Deserialize<TextMap>(text);
  if (sdkCallBack) sdkCallBack(data);
}

}  // namespace sdk
