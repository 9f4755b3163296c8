// A window opened by a status is clickable through the input bus: a pointer press and release on its button,
// fed to the event system, reaches the listener of the click's event key (and the click sound), then the
// click class's every-event handler, then the bus-wide all-events callback, in that order.

#include <gtest/gtest.h>

#include <boost/describe/class.hpp>

#include "core/app/application_status.h"
#include "core/input/input_manager.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/ui_event_system.h"
#include "ui_fixture.h"

namespace click_through_test {

std::vector<std::string> heard;

class ClickWindow : public ui::UIWindowBase {
 public:
  void OnOpen() override { AddOnClickListener("BtnOk", ClickHandle([](core::InputUIOnClickEvent& e) {
                             heard.push_back("listener " + e.EventKey());
                           })); }
  BOOST_DESCRIBE_CLASS(ClickWindow, (ui::UIWindowBase), (), (), ())
};

class ClickStatus : public core::IApplicationStatus {
 public:
  void OnEnterStatus() override { OpenUI("ClickWindow"); }
};
BOOST_DESCRIBE_STRUCT(ClickStatus, (core::IApplicationStatus), ())

}  // namespace click_through_test

namespace {

using click_through_test::heard;

class ClickThroughTest : public testing_support::UiFixture {
 protected:
  ClickThroughTest() {
    heard.clear();
    engine::TypeRegistry::Instance().Register<click_through_test::ClickWindow>();
    engine::TypeRegistry::Instance().Register<click_through_test::ClickStatus>();
    Templates({{"ClickWindow",
                testing_support::WindowTemplate("ClickWindow", "ClickWindow", R"("m_UIType": "Normal")",
                                                {{"BtnOk", R"(, {"type": "Image"}, {"type": "Button"})"}})}});
    core::AudioSlots::Slots().play_sfx = [](std::string_view name) { heard.push_back("sound " + std::string(name)); };
    // The bus-wide callback reaches the dispatchers made after it is set.
    core::InputManager::SetOnEveryEventDispatch(core::InputEventCallBack(
        [](std::string_view key, core::IInputEventBase&) { heard.push_back("all events " + std::string(key)); }));
    core::InputManager::AddAllEventListener<core::InputUIOnClickEvent>(
        core::InputEventHandle<core::InputUIOnClickEvent>(
            [](core::InputUIOnClickEvent& e) { heard.push_back("per type " + e.EventKey()); }));
    Launch("ClickStatus");
  }
  void Tap(engine::Vector2 at) {
    engine::EventSystem* input = ui::UIManager::GetEventSystem();
    input->Process({0, at, true, {}});
    world->Step(1.0f / 30);
    input->Process({0, at, false, {}});
  }
};

TEST_F(ClickThroughTest, ATapOnTheButtonReachesListenerPerTypeHandlerAndAllEventsInOrder) {
  ASSERT_NE(ui::UIManager::GetUI("ClickWindow"), nullptr);
  Tap({540, 960});  // the middle of the screen, where the button sits
  const std::string key = "ClickWindow@0.BtnOk..Click";
  EXPECT_EQ(heard, (std::vector<std::string>{"listener " + key, "sound button", "per type " + key,
                                             "all events " + key}));
}

TEST_F(ClickThroughTest, ATapBesideTheButtonOrAfterTheCloseReachesNothing) {
  Tap({100, 100});
  EXPECT_TRUE(heard.empty());
  auto* window = ui::UIManager::GetUI("ClickWindow");
  ui::UIManager::CloseUIWindow(*window, false);
  Tap({540, 960});
  EXPECT_TRUE(heard.empty());
}

TEST_F(ClickThroughTest, TheSwitchedOffEventSystemTakesNoTap) {
  ui::UIManager::SetEventSystemEnable(false);
  Tap({540, 960});
  EXPECT_TRUE(heard.empty());
}

}  // namespace
