#include "platform/android_stand_in.h"

#include <gtest/gtest.h>

#include <boost/describe/class.hpp>

#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/world.h"
#include "platform/engine_message.h"

#include <thread>
#include "../support/log_capture.h"

namespace {

using platform::AndroidScenario;

// A component that hears the Android side's messages.
class Receiver : public engine::Component {
 public:
  // Reached by its name through the type registry, so the name registered in the fixture must
  // match the one that is sent.
  void CloseAD(const std::string& type) { heard.push_back(type); }
  std::vector<std::string> heard;
  BOOST_DESCRIBE_CLASS(Receiver, (engine::Component), (), (), ())
};

class AndroidStandInTest : public ::testing::Test {
 protected:
  AndroidStandInTest() {
    engine::TypeRegistry::Instance().Register<Receiver>().Method("CloseAD", &Receiver::CloseAD, {"type"});
    receiver = &engine::SceneObject::Create(std::string(platform::kBridgeObjectName)).AddComponent<Receiver>();
  }
  platform::JavaObject Activity() {
    return platform::JavaObject(
        platform::JavaClass(platform::kPlayerClass).GetStaticObject(platform::kCurrentActivityField));
  }
  // Members are built before the constructor body runs, so the object created there already has a
  // world. The log is declared first and so outlives the world.
  testing_support::LogCapture log;
  engine::World world;
  Receiver* receiver = nullptr;
};

TEST_F(AndroidStandInTest, ScenarioFileForms) {
  AndroidScenario s = AndroidScenario::FromJson(
      R"({"ad_configs":{"standby_time":"45","count_play_time":90},"ad_switches":{"k":true},)"
      R"("close_delay_frames":3,"failing_methods":["showBanner"],"no_activity":true,"clipboard":"c"})");
  EXPECT_EQ(s.ad_configs.at("standby_time"), "45");
  // A JSON number is accepted as a config value and kept as text, so 90 reads back as "90".
  EXPECT_EQ(s.ad_configs.at("count_play_time"), "90");
  EXPECT_TRUE(s.ad_switches.at("k"));
  EXPECT_EQ(s.close_delay_frames, 3);
  EXPECT_EQ(s.failing_methods.count("showBanner"), 1u);
  EXPECT_TRUE(s.no_activity);
  EXPECT_EQ(s.clipboard, "c");

  // The root must be an object, a config value may not be null, and a switch must be a boolean. A
  // delay of 0 or 1.5 is refused too.
  const char* bad[] = {"", "[]", "{", R"({"ad_configs":[]})", R"({"ad_configs":{"a":null}})",
                       R"({"ad_switches":{"a":1}})", R"({"close_delay_frames":0})", R"({"close_delay_frames":1.5})",
                       R"({"failing_methods":[1]})", R"({"no_activity":"yes"})", R"({"clipboard":3})"};
  for (const char* text : bad) EXPECT_THROW(AndroidScenario::FromJson(text), engine::Exception) << text;
  EXPECT_THROW(AndroidScenario::LoadFile("/nonexistent/scenario.json"), engine::Exception);
}

TEST_F(AndroidStandInTest, SplashAndVideosReportClosedAfterTheDelay) {
  AndroidScenario s;
  // With a delay of 3, the closes for 103 and 7 stay silent through two steps and arrive together
  // on the third, in call order.
  s.close_delay_frames = 3;
  platform::AndroidStandIn android(s);
  Activity().Call<void>("jumpActivity", {std::string("103")});
  Activity().Call<void>("showVideoAD", {std::string("7")});
  Activity().Call<void>("jumpActivity", {std::string("100")});  // a page: no close
  world.Step(0.1f);
  world.Step(0.1f);
  EXPECT_TRUE(receiver->heard.empty());
  world.Step(0.1f);
  EXPECT_EQ(receiver->heard, (std::vector<std::string>{"103", "7"}));
  // Five more frames show that each close is sent once and that page 100 does not answer late.
  for (int i = 0; i < 5; ++i) world.Step(0.1f);
  EXPECT_EQ(receiver->heard.size(), 2u);
  ASSERT_EQ(android.Calls().size(), 3u);
  EXPECT_EQ(android.Calls()[2].method, "jumpActivity");
  EXPECT_EQ(android.Calls()[2].args, std::vector<std::string>{"100"});
}

TEST_F(AndroidStandInTest, ScriptedFailuresAndMissingActivity) {
  AndroidScenario s;
  s.failing_methods = {"showBanner"};
  platform::AndroidStandIn android(s);
  EXPECT_THROW(Activity().Call("showBanner", {std::string("201")}), platform::JavaException);
  EXPECT_THROW(Activity().Call("jumpActivity", {5}), platform::JavaException);  // wrong argument kind
  // Scenario() reaches the scenario in use, so a change made after construction counts at the next
  // lookup.
  android.Scenario().no_activity = true;
  EXPECT_TRUE(platform::JavaClass(platform::kPlayerClass).GetStaticObject(platform::kCurrentActivityField) == nullptr);
}

TEST_F(AndroidStandInTest, TheClassesLeaveWithTheStandIn) {
  {
    platform::AndroidStandIn android;
    EXPECT_TRUE(platform::JavaRuntime::Has(platform::kPlayerClass));
  }
  EXPECT_FALSE(platform::JavaRuntime::Has(platform::kPlayerClass));
  EXPECT_FALSE(platform::JavaRuntime::Has(platform::kClipboardToolClass));
}

TEST_F(AndroidStandInTest, MessagesWithoutReceiverAreLoggedAndDropped) {
  // A missing object and a missing method both give 0 without throwing, and the two calls together
  // log two errors.
  EXPECT_EQ(platform::DeliverEngineMessage("nobody", "CloseAD", "1"), 0);
  EXPECT_EQ(platform::DeliverEngineMessage(std::string(platform::kBridgeObjectName), "Unknown", "1"), 0);
  EXPECT_EQ(log.Errors().size(), 2u);
  platform::SendEngineMessage(std::string(platform::kBridgeObjectName), "CloseAD", "x");
  EXPECT_TRUE(receiver->heard.empty());  // delivered on the main thread at the next frame
  world.Step(0.1f);
  EXPECT_EQ(receiver->heard, std::vector<std::string>{"x"});
}

TEST_F(AndroidStandInTest, MessagesFromAnotherThreadRunOnTheMainThread) {
  std::thread sender([] { platform::SendEngineMessage(std::string(platform::kBridgeObjectName), "CloseAD", "t"); });
  // Joining first makes sure the message is queued before the step, so the result does not hang on
  // thread timing.
  sender.join();
  world.Step(0.1f);
  EXPECT_EQ(receiver->heard, std::vector<std::string>{"t"});
}

}  // namespace
