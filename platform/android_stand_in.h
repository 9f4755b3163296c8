#pragma once
// The Android side of the game, stood in: the player class with its current activity, the clipboard tool,
// java.lang.System and the channel SDK layer "sdkInterface.SdkInterface" (platform/sdk_interface_stand_in.h),
// registered in the Java runtime for as long as the stand-in lives.
//
// The activity answers from a scenario and records every call. Like the real layer it reports closed
// adverts with the engine message CloseAD(slot) to "EngineToAndroidMessageCentre", a few frames after the
// show call: the splash slots "103" and "104" through "jumpActivity", and every "showVideoAD" and
// "showInterstitialAd". A web page ("100", "101", "102", "105") takes the focus away for a frame and gives
// it back, as a page opened over the game does.
//
// Scenario file (JSON, every member optional):
//   { "ad_configs": { "standby_time": "45", "contract": "..." },   answers of getAdConfigsInfoValues
//     "ad_switches": { "switch_homewindow_dial": true },            answers of getAdConfigsDisplays
//     "close_delay_frames": 2,                                      frames until an advert reports closed
//     "failing_methods": [ "showVideoAD" ],                         activity and SDK-layer methods that throw
//     "no_activity": false,                                         currentActivity reads null
//     "clipboard": "",                                              the clipboard's text at start
//     "sdk_interface": { ... },                                     what the SDK layer answers (see its header)
//     "game_center": { ... } }                                      the local player (platform/local_player.h)

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java_runtime.h"
#include "platform/local_player.h"
#include "platform/sdk_interface_stand_in.h"

namespace platform {

// Names the Java side is known by.
inline constexpr std::string_view kPlayerClass = "com.planet.engine.PlayerActivity";
inline constexpr std::string_view kCurrentActivityField = "currentActivity";
inline constexpr std::string_view kClipboardToolClass = "com.planet.clipboard.ClipboardTool";
inline constexpr std::string_view kJavaSystemClass = "java.lang.System";
inline constexpr std::string_view kBridgeObjectName = "EngineToAndroidMessageCentre";

struct AndroidScenario {
  std::map<std::string, std::string, std::less<>> ad_configs;
  std::map<std::string, bool, std::less<>> ad_switches;
  int close_delay_frames = 2;
  std::set<std::string, std::less<>> failing_methods;
  bool no_activity = false;
  std::string clipboard;
  SdkScenario sdk;
  LocalPlayerScenario game_center;

  // Throws engine::Exception with the file and the reason when the file cannot be read or is malformed.
  static AndroidScenario FromJson(std::string_view json);
  static AndroidScenario LoadFile(const std::string& path);
};

struct ActivityCall {
  std::string method;
  std::vector<std::string> args;
};

class AndroidStandIn {
 public:
  explicit AndroidStandIn(AndroidScenario scenario = {});
  ~AndroidStandIn();
  AndroidStandIn(const AndroidStandIn&) = delete;
  AndroidStandIn& operator=(const AndroidStandIn&) = delete;

  std::vector<ActivityCall> Calls() const;
  void ClearCalls();
  std::string Clipboard() const;
  int GcCount() const;
  AndroidScenario& Scenario() { return state_->scenario; }
  SdkInterfaceStandIn& Sdk() { return *sdk_; }

 private:
  struct State {
    mutable std::mutex state_lock;  // guards calls, clipboard and gc_count (Java calls may come from any thread)
    AndroidScenario scenario;
    std::vector<ActivityCall> calls;
    std::string clipboard;
    int gc_count = 0;
  };
  void Install();
  static JavaRef MakeActivity(const std::shared_ptr<State>& state);
  static void CloseLater(std::string slot, int frames);
  static void FocusRoundTrip();

  std::shared_ptr<State> state_;  // shared with the registered classes, which may outlive a call
  std::unique_ptr<SdkInterfaceStandIn> sdk_;
};

}  // namespace platform
