// The status machine through the window system: a status's windows close when it is left, with animation on an
// unfaded switch and at full dark on a faded one, while the fade blocks UI input.

#include <gtest/gtest.h>

#include <boost/describe/class.hpp>

#include "core/app/application_status.h"
#include "core/app/application_status_manager.h"
#include "engine/reflect/type_registry.h"
#include "engine/ui/ui_event_system.h"
#include "probe_windows.h"
#include "ui/camera_fade.h"
#include "ui_fixture.h"

namespace status_windows_test {

class OpeningStatus : public core::IApplicationStatus {
 public:
  void OnEnterStatus() override { OpenUI("ProbeWindow"); }
};
BOOST_DESCRIBE_STRUCT(OpeningStatus, (core::IApplicationStatus), ())

class QuietStatus : public core::IApplicationStatus {};
BOOST_DESCRIBE_STRUCT(QuietStatus, (core::IApplicationStatus), ())

}  // namespace status_windows_test

namespace {

using core::ApplicationStatusManager;
using ui::UIManager;
using ui::WindowStatus;

class StatusWindowsTest : public testing_support::UiFixture {
 protected:
  StatusWindowsTest() {
    probe_windows::RegisterProbes();
    auto& registry = engine::TypeRegistry::Instance();
    registry.Register<status_windows_test::OpeningStatus>();
    registry.Register<status_windows_test::QuietStatus>();
    using testing_support::WindowTemplate;
    Templates({{"ProbeWindow", WindowTemplate("ProbeWindow", "ProbeWindow", R"("m_UIType": "Normal")", {})}});
    Launch("OpeningStatus");
  }
  ui::UIWindowBase* Window() { return UIManager::GetUI("ProbeWindow"); }
};

TEST_F(StatusWindowsTest, TheLaunchStartsTheWindowManagerAndTheFirstStatusOpensItsWindow) {
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->windowStatus, WindowStatus::Open);
  auto* status = ApplicationStatusManager::GetStatus<status_windows_test::OpeningStatus>();
  EXPECT_EQ(status->GetUI("ProbeWindow"), Window());
}

TEST_F(StatusWindowsTest, AnUnfadedSwitchClosesTheOldStatusWindowsAtOnce) {
  ui::UIWindowBase* w = Window();
  ApplicationStatusManager::EnterStatus("QuietStatus", false);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(UIManager::GetHideUI("ProbeWindow"), w);
  EXPECT_EQ(w->windowStatus, WindowStatus::Close);
  // Back again: the hidden window is reused.
  ApplicationStatusManager::EnterStatus("OpeningStatus", false);
  EXPECT_EQ(Window(), w);
}

TEST_F(StatusWindowsTest, AFadedSwitchClosesTheWindowsAtFullDarkWithInputBlockedMeanwhile) {
  ui::UIWindowBase* w = Window();
  engine::EventSystem* input = UIManager::GetEventSystem();
  ApplicationStatusManager::EnterStatus("QuietStatus", true);
  EXPECT_FALSE(input->IsEnabled());
  EXPECT_TRUE(ui::CameraFade::IsFading());
  // Darkening takes 0.2 s: at 1/30 s a frame the window is still open after five frames.
  Frames(5);
  EXPECT_EQ(Window(), w);
  EXPECT_LT(ui::CameraFade::Instance().Alpha(), 1.0f);
  Frames(3);
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(w->windowStatus, WindowStatus::Close);
  EXPECT_TRUE(input->IsEnabled());
  EXPECT_EQ(ApplicationStatusManager::s_currentAppStatusName, "QuietStatus");
  // Then the screen clears: 0.1 s held, 0.2 s to clear.
  Frames(12);
  EXPECT_EQ(ui::CameraFade::Instance().Alpha(), 0.0f);
  EXPECT_FALSE(ui::CameraFade::IsFading());
  EXPECT_FALSE(ApplicationStatusManager::IsFading());
}

}  // namespace
