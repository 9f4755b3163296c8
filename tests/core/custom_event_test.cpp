#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/input/custom_event.h"
#include "core/input/input_manager.h"
#include "core/app/register_types.h"
#include "engine/input/input.h"
#include "tests/core/core_fixture.h"

namespace {

using core::CustomEvent;
using core::InputManager;
using core::InputOperationEventProxy;

// A launched framework with the bus started, and a count of the CustomEvents the bus delivered.
class CustomEventTest : public testing_support::CoreFixture {
 protected:
  void SetUp() override {
    InputManager::Clear();
    engine::Input::Reset();
    core::RegisterCoreTypes();
    Launch();
    InputManager::Init();
    InputManager::AddListener<CustomEvent>([this](CustomEvent&) { ++raised; });
  }
  void TearDown() override {
    InputOperationEventProxy::UnLoadEventCreater<CustomEvent>();
    core::IInputProxyBase::SetIsActive(true);
    InputManager::Clear();
    engine::Input::Reset();
  }

  int raised = 0;
};

TEST_F(CustomEventTest, EachPressOfOneRaisesExactlyOneEvent) {
  InputOperationEventProxy::LoadEventCreater<CustomEvent>();
  engine::Input::PressKey(engine::Key::Digit1);
  Frames(1);
  EXPECT_EQ(raised, 1);
  Frames(5);  // held: no repeat
  EXPECT_EQ(raised, 1);
  engine::Input::ReleaseKey(engine::Key::Digit1);
  Frames(1);
  EXPECT_EQ(raised, 1);

  // A press and release between two frames is still one press.
  engine::Input::PressKey(engine::Key::Digit1);
  engine::Input::ReleaseKey(engine::Key::Digit1);
  Frames(3);
  EXPECT_EQ(raised, 2);
}

TEST_F(CustomEventTest, OnlyTheMainRowOneWhileTheCreatorIsLoadedAndTheGateOpen) {
  auto press = [this](engine::Key key) {
    engine::Input::PressKey(key);
    Frames(1);
    engine::Input::ReleaseKey(key);
    Frames(1);
  };
  press(engine::Key::Digit1);  // not loaded yet
  EXPECT_EQ(raised, 0);

  InputOperationEventProxy::LoadEventCreater<CustomEvent>();
  for (engine::Key key : {engine::Key::Digit0, engine::Key::Digit2, engine::Key::F1, engine::Key::A}) press(key);
  EXPECT_EQ(raised, 0);

  core::IInputProxyBase::SetIsActive(false);  // a replay run: only recorded events reach the bus
  press(engine::Key::Digit1);
  EXPECT_EQ(raised, 0);
  core::IInputProxyBase::SetIsActive(true);
  press(engine::Key::Digit1);
  EXPECT_EQ(raised, 1);

  InputOperationEventProxy::UnLoadEventCreater<CustomEvent>();
  press(engine::Key::Digit1);
  EXPECT_EQ(raised, 1);
}

TEST_F(CustomEventTest, ListenersByNameAndTheRecorderSeeIt) {
  // What a guide step does with the event names of its table: an untyped listener by class name.
  InputManager::Clear();
  std::vector<std::string> seen;
  InputManager::SetOnEveryEventDispatch(core::InputEventCallBack(
      [&](std::string_view name, core::IInputEventBase& e) { seen.push_back(std::string(name) + " " + e.Serialize()); }));
  core::InputEventHandle<core::IInputEventBase> by_name(
      [&](core::IInputEventBase& e) { seen.push_back("listener " + std::string(e.EventName())); });
  InputManager::AddListener("CustomEvent", "CustomEvent", by_name);

  InputOperationEventProxy::LoadEventCreater<CustomEvent>();
  engine::Input::PressKey(engine::Key::Digit1);
  Frames(1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "listener CustomEvent");
  EXPECT_EQ(seen[1].rfind("CustomEvent {\"m_t\":", 0), 0u) << seen[1];
  InputManager::RemoveListener("CustomEvent", "CustomEvent", by_name);
}

}  // namespace
