#pragma once
// The channel SDK layer of the Android side, stood in: the Java class "sdkInterface.SdkInterface" with
// the static methods the SDK bridge calls, answering from a scenario and recording every call.
//
// A request arrives as the JSON text the bridge wrote; the stand-in reads it as the Java side does (a JSON
// object of text members, the bare word undefined standing for null) and throws org.json.JSONException for
// anything else, so a malformed request fails here as it would on a device. Answers that the real layer
// sends later are engine messages OnSDKCallBack(text) to "CallBackObject", posted through the engine's
// message queue and delivered on the main thread between frames, `delay_frames` frames after the request
// (at least the next frame).
//
// Scenario (the member "sdk_interface" of the Android scenario file; every member optional):
//   { "properties": { "Channel": { "StoreName": "WX|VIVO" } },   GetProperties by file and key
//     "login_platforms": "WeiXin|Tourist",                       GetSupportLoginPlatform
//     "prepay": [ "WX" ], "resend_pay": [ "WX" ],                stores answering GetPrePay / GetReSendPay true
//     "sdks": [ "WX" ],                                          SDKs answering IsSDKExist true
//     "answers": { "GetRealNameType": "IsRealName", "IsAdult": false, "GetTodayOnlineTime": 30,
//                  "ADIsLoaded": true },                          String/Bool/Int requests by FunctionName
//     "callbacks": [ { "request": { "ModuleName": "Login", "FunctionName": "Login" },
//                      "delay_frames": 2,
//                      "answer": { "ModuleName": "Login", "IsSuccess": "true", "AccountId": "u1" } } ] }
// A canned callback is sent after every request whose members include all of its "request" members;
// "answer" is an object of text members, or "text" the raw answer text (which need not parse).

#include <boost/json/fwd.hpp>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/java_runtime.h"

namespace platform {

inline constexpr std::string_view kSdkInterfaceClass = "sdkInterface.SdkInterface";
inline constexpr std::string_view kSdkCallBackObject = "CallBackObject";
inline constexpr std::string_view kSdkCallBackMethod = "OnSDKCallBack";

struct SdkCannedCallback {
  std::map<std::string, std::string, std::less<>> request;  // members a request must carry
  int delay_frames = 1;
  std::string text;  // the answer as sent
};

struct SdkScenario {
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> properties;
  std::optional<std::string> login_platforms;
  std::set<std::string, std::less<>> prepay;
  std::set<std::string, std::less<>> resend_pay;
  std::set<std::string, std::less<>> sdks;
  std::map<std::string, std::variant<std::string, bool, int>, std::less<>> answers;
  std::vector<SdkCannedCallback> callbacks;

  // Throws engine::Exception naming the member when the value is malformed.
  static SdkScenario FromJson(const boost::json::value& value);
};

struct SdkCall {
  std::string method;
  std::string text;  // the request's JSON text; the arguments joined by ',' for the direct questions
};

class SdkInterfaceStandIn {
 public:
  SdkInterfaceStandIn(SdkScenario scenario, std::set<std::string, std::less<>> failing_methods);
  ~SdkInterfaceStandIn();
  SdkInterfaceStandIn(const SdkInterfaceStandIn&) = delete;
  SdkInterfaceStandIn& operator=(const SdkInterfaceStandIn&) = delete;

  std::vector<SdkCall> Calls() const;
  // The request texts that reached EngineRequestFunction* and ADIsLoad, in order.
  std::vector<std::string> Requests() const;
  void ClearCalls();
  // Changes what later calls are answered with.
  void SetScenario(SdkScenario scenario);

  // Sends an answer text to "CallBackObject" as the real layer would.
  static void PostCallBack(std::string text, int delay_frames = 1);

 private:
  struct State {
    mutable std::mutex state_lock;  // guards everything here (Java calls may come from any thread)
    SdkScenario scenario;
    std::set<std::string, std::less<>> failing;
    std::vector<SdkCall> calls;
  };
  void Install();
  std::shared_ptr<State> state_;
};

// The request text as the Java side reads it: members in order, null for undefined. Throws JavaException
// "org.json.JSONException" when it is no JSON object of text (or undefined) members.
std::vector<std::pair<std::string, std::optional<std::string>>> ReadSdkRequest(std::string_view text);

}  // namespace platform
