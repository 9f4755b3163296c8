#pragma once
// EngineToAndroidMessageCentre: the bridge to the running Android activity. Outgoing calls are static and
// pass one text to an activity method; none reaches the Android side in the Developing mode. The Android
// side answers with engine messages to the scene object carrying this component (named after the class):
// CloseAD when an advert has closed, PhysicalReturn when it handled the back key.

#include <boost/describe/class.hpp>
#include <optional>
#include <string>

#include "core/app/singleton.h"
#include "platform/java_runtime.h"

namespace sdk {

class EngineToAndroidMessageCentre : public core::SceneSingleton<EngineToAndroidMessageCentre> {
 public:
  static void JumpActivity(const std::string& param);
  static void ShowSplashAD(const std::string& param);
  static void ShowVideoAD(const std::string& type);
  static void ShowInsertScreenAD(const std::string& type);
  static void ShowInfoStream(const std::string& type);
  static void CloseInfoStream(const std::string& type);
  static void ShowBanner(const std::string& type);
  static void CloseBanner(const std::string& type);
  // Empty when Developing or when the call fails.
  static std::optional<std::string> GetAdConfig(const std::string& param);
  static bool GetAdSwicthConfig(const std::string& param);

  // Engine messages from the Android side.
  void CloseAD(const std::string& type);
  void PhysicalReturn(const std::string& type);
  // CloseAD's routing, also for a close that carries no slot (null).
  static void RouteClose(const std::optional<std::string>& type);

  // The activity fetched by the last outgoing call.
  static inline platform::JavaRef jo;

  BOOST_DESCRIBE_CLASS(EngineToAndroidMessageCentre, (core::SceneSingleton<EngineToAndroidMessageCentre>), (), (), ())
};

}  // namespace sdk
