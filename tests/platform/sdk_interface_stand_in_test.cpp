/*
 * Covers the scripted SDK layer: how it reads request text, how it reads its scenario, and how it
 * answers calls made through the Java class. A request becomes an ordered list of names and
 * optional values; its FunctionName picks a scripted answer, and its members are compared with the
 * canned callbacks. A match leads, after a delay in frames, to a message for the component on
 * "CallBackObject", so the fixture registers and places that listener before a test makes calls.
 */
#include "platform/sdk_interface_stand_in.h"

#include <gtest/gtest.h>

#include <boost/describe/class.hpp>

#include "../support/log_capture.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "platform/android_stand_in.h"

namespace {

using platform::JavaClass;
using platform::SdkScenario;

// Hears what the SDK layer sends to "CallBackObject".
class SdkListener : public engine::Component {
 public:
  void OnSDKCallBack(const std::string& text) { heard.push_back(text); }
  std::vector<std::string> heard;
  BOOST_DESCRIBE_CLASS(SdkListener, (engine::Component), (), (), ())
};

TEST(SdkRequestReaderTest, ReadsTheRequestAsTheJavaSideDoes) {
  using Members = std::vector<std::pair<std::string, std::optional<std::string>>>;
  // A bare undefined is accepted and gives a member without a value. The space in "PrepayID "
  // belongs to the name, and the members keep their order.
  EXPECT_EQ(platform::ReadSdkRequest(R"({"ModuleName":"Pay","Tag":undefined,"PrepayID ":"p"})"),
            (Members{{"ModuleName", "Pay"}, {"Tag", std::nullopt}, {"PrepayID ", "p"}}));
  // Inside quotes the word undefined is ordinary text, even next to escaped quotes. A null reads
  // the same as a bare undefined.
  EXPECT_EQ(platform::ReadSdkRequest(R"({"Content":"undefined \"undefined\"","X":null})"),
            (Members{{"Content", "undefined \"undefined\""}, {"X", std::nullopt}}));
  // The raw string leaves the escape for the reader to decode: U+4E2D becomes the three UTF-8
  // bytes E4 B8 AD.
  EXPECT_EQ(platform::ReadSdkRequest(R"({"Content":"\u4e2d"})"), (Members{{"Content", "\xE4\xB8\xAD"}}));
  // A number or a nested object is refused as a value, and the text as a whole must be one closed
  // object.
  for (const char* bad : {"", "[]", "{\"Count\":1}", "{\"a\":\"b\"", "{\"a\":{}}", "undefined"}) {
    SCOPED_TRACE(bad);
    try {
      platform::ReadSdkRequest(bad);
      ADD_FAILURE();
    } catch (const platform::JavaException& e) {
      EXPECT_EQ(e.JavaClassName(), "org.json.JSONException");
    }
  }
}

TEST(SdkScenarioTest, ReadsEveryMemberAndRefusesMalformedOnes) {
  auto s = platform::AndroidScenario::FromJson(R"({"sdk_interface":{
      "properties":{"Channel":{"StoreName":"WX"}},"login_platforms":"WeiXin|Tourist",
      "prepay":["WX"],"resend_pay":["VIVO"],"sdks":["GDT"],
      "answers":{"GetRealNameType":"IsRealName","IsAdult":false,"GetTodayOnlineTime":30},
      "callbacks":[{"request":{"ModuleName":"Login"},"delay_frames":3,"answer":{"ModuleName":"Login","AccountId":"u"}},
                   {"request":{},"text":"{oops"}]}})")
               .sdk;
  EXPECT_EQ(s.properties.at("Channel").at("StoreName"), "WX");
  EXPECT_EQ(s.login_platforms, "WeiXin|Tourist");
  EXPECT_TRUE(s.prepay.count("WX") && s.resend_pay.count("VIVO") && s.sdks.count("GDT"));
  // Answers keep their JSON kind: 30 is held as an int and false as a bool, while 1.5 is refused
  // below.
  EXPECT_EQ(std::get<int>(s.answers.at("GetTodayOnlineTime")), 30);
  EXPECT_EQ(std::get<bool>(s.answers.at("IsAdult")), false);
  ASSERT_EQ(s.callbacks.size(), 2u);
  EXPECT_EQ(s.callbacks[0].delay_frames, 3);
  // An answer object is written back as compact JSON with its members in order. A text is passed
  // on as it stands, which lets a scenario send broken JSON such as {oops.
  EXPECT_EQ(s.callbacks[0].text, R"({"ModuleName":"Login","AccountId":"u"})");
  EXPECT_EQ(s.callbacks[1].text, "{oops");
  // A callback needs a request, a delay of at least 1, and either an answer whose values are
  // strings or a text.
  for (const char* bad :
       {R"({"sdk_interface":[]})", R"({"sdk_interface":{"prepay":"WX"}})", R"({"sdk_interface":{"answers":{"X":1.5}}})",
        R"({"sdk_interface":{"properties":{"C":{"k":1}}}})", R"({"sdk_interface":{"callbacks":[{"answer":{}}]}})",
        R"({"sdk_interface":{"callbacks":[{"request":{},"delay_frames":0,"answer":{}}]}})",
        R"({"sdk_interface":{"callbacks":[{"request":{},"answer":{"n":1}}]}})",
        R"({"sdk_interface":{"callbacks":[{"request":{}}]}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(platform::AndroidScenario::FromJson(bad), engine::Exception);
  }
}

class SdkInterfaceStandInTest : public ::testing::Test {
 protected:
  SdkInterfaceStandInTest() {
    engine::TypeRegistry::Instance().Register<SdkListener>().Method("OnSDKCallBack", &SdkListener::OnSDKCallBack,
                                                                    {"text"});
    listener = &engine::SceneObject::Create("CallBackObject").AddComponent<SdkListener>();
  }
  testing_support::LogCapture log;
  // Must exist before the constructor body creates the listener's object.
  engine::World world;
  SdkListener* listener = nullptr;
};

TEST_F(SdkInterfaceStandInTest, AnswersQuestionsAndRecordsEveryCall) {
  SdkScenario s;
  s.properties["Channel"]["StoreName"] = "WX";
  s.prepay = {"WX"};
  s.answers["GetRealNameType"] = std::string("IsRealName");
  // The second argument lists methods that throw when called, here IsSDKExist.
  platform::SdkInterfaceStandIn java(s, {"IsSDKExist"});
  JavaClass c(platform::kSdkInterfaceClass);
  EXPECT_EQ(c.CallStatic<std::string>("GetProperties", {"Channel", "StoreName", "def"}), "WX");
  EXPECT_EQ(c.CallStatic<std::string>("GetProperties", {"Channel", "Other", "def"}), "def");
  // A null default comes back as null. The raw value is checked because asking for a string would
  // turn null into an empty one.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(c.CallStatic("GetProperties", {"Channel", "Other", {}})));
  EXPECT_TRUE(c.CallStatic<bool>("GetPrePay", {"WX"}));
  EXPECT_FALSE(c.CallStatic<bool>("GetReSendPay", {"WX"}));
  EXPECT_THROW(c.CallStatic<bool>("IsSDKExist", {"WX"}), platform::JavaException);
  EXPECT_EQ(
      c.CallStatic<std::string>("EngineRequestFunctionString",
                                {R"({"ModuleName":"RealName","FunctionName":"GetRealNameType","Tag":undefined})"}),
      "IsRealName");
  // No answer is scripted for this function, so the int form falls back to 0.
  EXPECT_EQ(c.CallStatic<int>("EngineRequestFunctionInt", {R"({"FunctionName":"GetTodayOnlineTime"})"}), 0);
  EXPECT_THROW(c.CallStatic<void>("EngineRequestFunction", {"{bad"}), platform::JavaException);
  auto calls = java.Calls();
  // Three GetProperties calls, GetPrePay, GetReSendPay, IsSDKExist and three engine requests make
  // nine, so calls that threw are recorded too.
  ASSERT_EQ(calls.size(), 9u);
  EXPECT_EQ(calls[0].method, "GetProperties");
  EXPECT_EQ(calls[0].text, "Channel,StoreName,def");
  // The malformed "{bad" is among the three, so a request is kept even when it cannot be read.
  EXPECT_EQ(java.Requests().size(), 3u);
}

TEST_F(SdkInterfaceStandInTest, CannedAnswersFollowMatchingRequestsThroughTheMessageQueue) {
  SdkScenario s;
  platform::SdkCannedCallback cb;
  // Only the members named here are compared: GetGoodsInfo fails on FunctionName, while the extra
  // SDKName in the second request does not stop a match.
  cb.request = {{"ModuleName", "Pay"}, {"FunctionName", "OnPay"}};
  cb.delay_frames = 2;
  cb.text = R"({"ModuleName":"Pay","IsSuccess":"true"})";
  s.callbacks.push_back(cb);
  platform::SdkInterfaceStandIn java(s, {});
  JavaClass c(platform::kSdkInterfaceClass);
  c.CallStatic<void>("EngineRequestFunction", {R"({"ModuleName":"Pay","FunctionName":"GetGoodsInfo"})"});
  c.CallStatic<void>("EngineRequestFunction", {R"({"SDKName":"WX","ModuleName":"Pay","FunctionName":"OnPay"})"});
  EXPECT_TRUE(listener->heard.empty());  // never during the call
  // With a delay of 2 the first step brings nothing and the second delivers.
  world.Step(1.0f / 30);
  EXPECT_TRUE(listener->heard.empty());
  world.Step(1.0f / 30);
  EXPECT_EQ(listener->heard, std::vector<std::string>{cb.text});
}

}  // namespace
