/*
 * Drives pointer input through an event system into widgets on a canvas and checks what arrives on
 * the input bus. A register-info token ties the two ends together: it hooks a widget, registers a
 * listener under the event's key, and undoes both when it is recycled into its pool. Tokens for
 * widgets are activated with AddListener before input is sent, while those without a widget listen
 * as soon as they are obtained. Bus, pools, sound slot and gate are static, so tests reset what
 * they touch.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/input/input_proxy.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_graphic.h"
#include "engine/scene/world.h"

namespace {

using namespace core;
using Token = std::unique_ptr<InputEventRegisterInfo<>>;

// A window W of 1000 x 500 with named children, an event system, and a trace of what the bus delivered.
class InputProxyTest : public ::testing::Test {
 protected:
  // Declared first because the window and the event system below are created from it during member
  // initialisation.
  engine::World world;
  engine::SceneObject& window = world.CreateObject("W");
  engine::EventSystem& events = world.CreateObject("EventSystem").AddComponent<engine::EventSystem>();
  std::vector<std::string> trace;

  void SetUp() override {
    InputManager::Clear();
    auto& canvas = window.AddComponent<engine::Canvas>();
    canvas.screenSize = {1000, 500};
    window.AddComponent<engine::RectTransform>();
    // Stands in for the audio side, so a sound appears in the same trace as the listeners and its
    // place in the order can be checked.
    AudioSlots::Slots().play_sfx = [this](std::string_view name) { trace.push_back("sfx:" + std::string(name)); };
  }
  void TearDown() override {
    // The slot's lambda points at this fixture and would otherwise be called after the fixture is
    // gone.
    AudioSlots::Slots().play_sfx = nullptr;
    IInputProxyBase::SetIsActive(true);
    InputManager::Clear();
  }

  // A child at (x, 0) of 100 x 100.
  engine::SceneObject& Child(const std::string& name, float x) {
    engine::SceneObject& o = world.CreateObject(name);
    o.GetPlacement().SetParent(&window);
    auto& rt = o.AddComponent<engine::RectTransform>();
    // With anchors and pivot in the same corner, the position is the child's own corner. A child
    // at x = 200 thus spans 200 to 300 across and 0 to 100 in height, and Tap's y of 50 falls in
    // its middle.
    rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
    rt.sizeDelta = {100, 100};
    rt.SetAnchoredPosition({x, 0});
    o.AddComponent<engine::Image>();
    return o;
  }
  // Press and release at the same point, which the button takes as one click.
  void Tap(float x) {
    events.Process({0, {x, 50}, true, {}});
    events.Process({0, {x, 50}, false, {}});
  }
  template <class E>
  InputEventHandle<E> Note(std::string what) {
    return [this, what](E& e) { trace.push_back(what + ":" + e.EventKey()); };
  }
};

TEST_F(InputProxyTest, AClickOnANamedChildReachesKeyListenerSoundPerTypeHandlerThenAllEvents) {
  auto& button = Child("BtnStart", 0).AddComponent<engine::Button>();
  InputManager::AddAllEventListener<InputUIOnClickEvent>(Note<InputUIOnClickEvent>("per-type"));
  InputManager::AddAllEventListener("InputUIOnClickEvent",
                                    InputEventCallBack([this](std::string_view name, IInputEventBase& e) {
                                      trace.push_back("all:" + std::string(name) + ":" + e.Serialize());
                                    }));
  auto token = InputUIEventProxy::GetOnClickListener(button, "W", "BtnStart", std::nullopt,
                                                     Note<InputUIOnClickEvent>("listener"));
  token->AddListener();
  Tap(50);
  // The button sound comes directly after the key's listener and before the per-type handler, so
  // it belongs to the key stage of the dispatch.
  EXPECT_EQ(trace, (std::vector<std::string>{
                       "listener:W.BtnStart..Click", "sfx:button", "per-type:W.BtnStart..Click",
                       R"(all:W.BtnStart..Click:{"m_name":"W","m_compName":"BtnStart","m_type":"Click","m_t":0})"}));

  // Closing the window: the token unregisters and unhooks; clicks reach nobody.
  trace.clear();
  InputEventRegisterInfo<>::Recycle(std::move(token));
  Tap(50);
  EXPECT_EQ(trace, (std::vector<std::string>{}));
  // Shows that the widget side was unhooked too, not just the bus listener.
  EXPECT_TRUE(button.onClick.Empty());
}

TEST_F(InputProxyTest, AThrowingListenerSilencesTheButtonSoundAndTheGateStopsEverything) {
  auto& button = Child("Btn", 0).AddComponent<engine::Button>();
  Token token = InputUIEventProxy::GetOnClickListener(button, "W", "Btn", "p",
                                                      [](InputUIOnClickEvent&) { throw std::runtime_error("x"); });
  token->AddListener();
  // The exception is caught and logged on the way, so the console echo is muted for this one tap.
  engine::Debug::SetConsoleEcho(false);
  Tap(50);
  engine::Debug::SetConsoleEcho(true);
  // The sound follows the listener within the key stage, so a throwing listener takes the sound
  // with it.
  EXPECT_TRUE(trace.empty());

  // The throwing token has to leave the button first; otherwise it would still answer the taps
  // below.
  InputEventRegisterInfo<>::Recycle(std::move(token));
  token = InputUIEventProxy::GetOnClickListener(button, "W", "Btn", "p", Note<InputUIOnClickEvent>("l"));
  token->AddListener();
  // The gate blocks delivery but leaves registrations alone, so after reopening it the same token
  // works without a new AddListener.
  IInputProxyBase::SetIsActive(false);
  Tap(50);
  EXPECT_TRUE(trace.empty());
  IInputProxyBase::SetIsActive(true);
  Tap(50);
  EXPECT_EQ(trace, (std::vector<std::string>{"l:W.Btn.p.Click", "sfx:button"}));
  InputEventRegisterInfo<>::Recycle(std::move(token));
}

TEST_F(InputProxyTest, ARecycledTokenGoesBackToItsOwnPoolAndForgetsItsWidget) {
  // The pools are static, so tokens left by earlier tests would spoil the counts and the address
  // comparison below.
  HeapObjectPool<InputButtonClickRegisterInfo>::Clear();
  HeapObjectPool<InputEventRegisterInfo<InputUIOnClickEvent>>::Clear();
  auto& first = Child("A", 0).AddComponent<engine::Button>();
  auto& second = Child("B", 200).AddComponent<engine::Button>();

  Token token = InputUIEventProxy::GetOnClickListener(first, "W", "A", std::nullopt, Note<InputUIOnClickEvent>("a"));
  // Kept only for comparing identity; ownership moves away with the token.
  const void* address = token.get();
  token->AddListener();
  InputEventRegisterInfo<>::Recycle(std::move(token));
  // The token was held and recycled through its base type, yet it lands in the pool of its
  // concrete class. In the wrong pool it would later be handed out as a different type.
  EXPECT_EQ((HeapObjectPool<InputButtonClickRegisterInfo>::GetCount()), 1);
  EXPECT_EQ((HeapObjectPool<InputEventRegisterInfo<InputUIOnClickEvent>>::GetCount()), 0);

  // The next click token is the same object, now bound to the second button only.
  auto reused = InputUIEventProxy::GetOnClickListener(second, "W", "B", std::nullopt, Note<InputUIOnClickEvent>("b"));
  EXPECT_EQ(reused.get(), address);
  // The token is held with auto here because m_button belongs to the concrete type and is not
  // reachable through Token.
  EXPECT_EQ(reused->m_button.Get(), &second);
  reused->AddListener();
  // Hits the first button, which must stay silent: the reused object no longer has a hook there.
  // The tap at 250 hits the second.
  Tap(50);
  Tap(250);
  EXPECT_EQ(trace, (std::vector<std::string>{"b:W.B..Click", "sfx:button"}));
  InputEventRegisterInfo<>::Recycle(std::move(reused));
  EXPECT_TRUE(second.onClick.Empty());

  // Waiting in the pool, the token holds no widget.
  auto waiting = HeapObjectPool<InputButtonClickRegisterInfo>::GetObject();
  // A pooled token must not keep pointing at a widget that may be destroyed while the token waits.
  EXPECT_EQ(waiting->m_button.Get(), nullptr);
}

TEST_F(InputProxyTest, LongPressReportsAllReachTheLongPressKey) {
  auto& acceptor = Child("Hold", 0).AddComponent<LongPressAcceptor>();
  std::vector<InputUIEventType> types;
  Token token = InputUIEventProxy::GetLongPressListener(acceptor, "W", "Hold", std::nullopt,
                                                        [&](InputUILongPressEvent& e) {
                                                          types.push_back(e.m_type);
                                                          trace.push_back(e.EventKey());
                                                        });
  token->AddListener();
  world.Step(0.125f);
  events.Process({0, {50, 50}, true, {}});
  // Ten steps of 0.125 make 1.25 seconds of holding, and the press is reported as long only once
  // in that time.
  for (int i = 0; i < 10; ++i) world.Step(0.125f);
  events.Process({0, {50, 50}, false, {}});
  EXPECT_EQ(types, (std::vector<InputUIEventType>{InputUIEventType::PressDown, InputUIEventType::LongPress,
                                                   InputUIEventType::PressUp}));
  // The type in the event changes from PressDown to LongPress to PressUp, but the key keeps its
  // LongPress ending. One registration therefore receives all three, and a listener has to look at
  // m_type to tell them apart.
  for (const auto& key : trace) EXPECT_EQ(key, "W.Hold..LongPress");
  InputEventRegisterInfo<>::Recycle(std::move(token));
  EXPECT_TRUE(acceptor.OnLongPress.Empty());
}

TEST_F(InputProxyTest, DragTokensCarryThePointer) {
  auto& pad = Child("Pad", 0).AddComponent<DragAcceptor>();
  std::vector<std::string> seen;
  Token begin = InputUIEventProxy::GetOnBeginDragListener(pad, "W", "Pad", std::nullopt,
                                                          [&](InputUIOnBeginDragEvent& e) {
                                                            seen.push_back("begin " + std::to_string(int(e.m_dragPosition.x)));
                                                          });
  Token drag = InputUIEventProxy::GetOnDragListener(pad, "W", "Pad", std::nullopt, [&](InputUIOnDragEvent& e) {
    seen.push_back("drag " + std::to_string(int(e.m_delta.x)));
  });
  Token end = InputUIEventProxy::GetOnEndDragListener(pad, "W", "Pad", std::nullopt,
                                                      [&](InputUIOnEndDragEvent& e) { seen.push_back(e.EventKey()); });
  begin->AddListener();
  drag->AddListener();
  end->AddListener();
  events.Process({0, {10, 50}, true, {}});
  events.Process({0, {30, 50}, true, {}});
  events.Process({0, {35, 50}, false, {}});
  // Pressing at 10 and moving to 30 begins the drag, so the begin event reports 30 and the first
  // delta is 30 - 10 = 20. The release at 35 brings the end event and no further drag.
  EXPECT_EQ(seen, (std::vector<std::string>{"begin 30", "drag 20", "W.Pad..EndDrag"}));
  // Loops over pointers because the tokens are unique owners and cannot be copied into an
  // initializer list.
  for (Token* t : {&begin, &drag, &end}) InputEventRegisterInfo<>::Recycle(std::move(*t));
  EXPECT_TRUE(pad.m_OnDrag.Empty());
}

TEST_F(InputProxyTest, WidgetlessTokensListenAtOnceAndLeaveOnRecycle) {
  int scrolls = 0, ups = 0;
  Token scroll = InputUIEventProxy::GetOnScrollListener("W", "List", [&](InputUIOnScrollEvent& e) {
    EXPECT_EQ(e.m_pos.y, 0.5f);
    ++scrolls;
  });
  // The first argument plays no part in the key: the dispatch below reaches this listener with
  // window, component and direction alone.
  Token up = InputUIEventProxy::GetOnMouseListener("unused", "W", "Btn", false, [&](InputUIOnMouseEvent& e) {
    EXPECT_EQ(e.m_type, InputUIEventType::PressUp);
    ++ups;
  });
  InputUIEventProxy::DispatchScrollEvent("W", "List", std::nullopt, {0, 0.5f});
  InputUIEventProxy::DispatchMouseEvent("W", "Btn", false, std::nullopt);
  // Pressing down ends the key in PressDown, while the listener sits under PressUp, so ups stays
  // at 1.
  InputUIEventProxy::DispatchMouseEvent("W", "Btn", true, std::nullopt);  // another key
  InputEventRegisterInfo<>::Recycle(std::move(scroll));
  InputEventRegisterInfo<>::Recycle(std::move(up));
  // Sent after the recycle to show that the listener has left the bus; scrolls must not reach 2.
  InputUIEventProxy::DispatchScrollEvent("W", "List", std::nullopt, {0, 0.5f});
  EXPECT_EQ(scrolls, 1);
  EXPECT_EQ(ups, 1);
}

}  // namespace
