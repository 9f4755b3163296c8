/*
 * Exercises the static input bus by registering listeners, dispatching events and comparing the
 * order in which a shared trace fills up. A dispatch runs the listeners of the event's key first,
 * then the per-type handler, then the callback registered under the class name, and most tests
 * here pin down some part of that path. Dispatchers are made on demand, one for an event class,
 * and can be reached by type or by name. Since the bus outlives a test, whatever a test registers
 * has to be cleared again before the next one runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/application_manager.h"
#include "core/input/input_manager.h"
#include "core/input/input_proxy.h"
#include "tests/core/test_support.h"

namespace {

using core::IInputEventBase;
using core::InputEventCallBack;
using core::InputEventHandle;
using core::InputManager;
using core::InputUIOnClickEvent;
using core::InputUIOnScrollEvent;

// The bus is static state, so it is cleared on both sides of a test: before, against leftovers
// from elsewhere, and after, because registered lambdas hold a pointer to this fixture. The proxy
// gate is opened again as well, since one test closes it.
class InputBusTest : public ::testing::Test {
 protected:
  void SetUp() override { InputManager::Clear(); }
  void TearDown() override {
    InputManager::Clear();
    core::IInputProxyBase::SetIsActive(true);
  }
  std::vector<std::string> trace;
  coretest::LogCapture log;

  // The text is captured by value because the handle outlives the call. Each call builds a
  // separate handle, so a test that wants to remove a listener later must keep the handle it
  // registered.
  InputEventHandle<InputUIOnClickEvent> Note(std::string what) {
    return [this, what](InputUIOnClickEvent&) { trace.push_back(what); };
  }
};

TEST_F(InputBusTest, KeyListenersThenPerTypeHandlerThenAllEventsCallback) {
  InputManager::AddAllEventListener<InputUIOnClickEvent>(Note("per-type"));
  InputManager::AddAllEventListener("InputUIOnClickEvent", InputEventCallBack([this](std::string_view name,
                                                                                      IInputEventBase&) {
                                      trace.push_back("all:" + std::string(name));
                                    }));
  InputManager::AddListener<InputUIOnClickEvent>("W.Btn..Click", Note("first"));
  InputManager::AddListener<InputUIOnClickEvent>("W.Btn..Click", Note("second"));
  InputManager::AddListener<InputUIOnClickEvent>("W.Other..Click", Note("other key"));
  // An absent parameter leaves its place in the key empty, which gives the two dots in
  // "W.Btn..Click".
  InputUIOnClickEvent click("W", "Btn", std::nullopt);
  InputManager::Dispatch(click);
  // The per-type handler and the named callback were registered first but run last: the stage
  // decides the order, and registration order counts only among listeners of one key. The callback
  // receives the event key, not the class name it was registered under.
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "second", "per-type", "all:W.Btn..Click"}));

  // By name through the untyped entry, the same path.
  trace.clear();
  InputManager::Dispatch("InputUIOnClickEvent", click);
  EXPECT_EQ(trace.size(), 4u);

  // An event of another class under this name is refused and reaches nobody.
  trace.clear();
  InputUIOnScrollEvent scroll("W", "Btn", {});
  // The class is checked before the first stage, so the mismatch throws to the caller instead of
  // being logged like a listener's fault.
  EXPECT_THROW(InputManager::Dispatch("InputUIOnClickEvent", scroll), engine::Exception);
  EXPECT_TRUE(trace.empty());
}

TEST_F(InputBusTest, AThrowingListenerStopsOnlyTheLaterListenersOfItsKey) {
  InputManager::AddListener<InputUIOnClickEvent>("W.B..Click", [](InputUIOnClickEvent&) { throw std::runtime_error("boom"); });
  InputManager::AddListener<InputUIOnClickEvent>("W.B..Click", Note("after the throw"));
  InputManager::AddAllEventListener<InputUIOnClickEvent>(Note("per-type"));
  InputManager::AddAllEventListener("InputUIOnClickEvent",
                                    InputEventCallBack([](std::string_view, IInputEventBase&) { throw std::runtime_error("all"); }));
  // An empty parameter produces the same key as an absent one, so this event finds the listeners
  // under "W.B..Click".
  InputUIOnClickEvent click("W", "B", "");
  InputManager::Dispatch(click);
  // The exception ends the key stage, so the second listener is skipped, but Dispatch contains it
  // and goes on to the per-type handler. The throw from the last stage is contained in the same
  // way.
  EXPECT_EQ(trace, (std::vector<std::string>{"per-type"}));
  EXPECT_TRUE(log.Contains("DispatchSingleEvent Name: InputUIOnClickEvent key: W.B..Click Exception: "));
  EXPECT_TRUE(log.Contains("boom"));
  // In this message both the name and the key field show the event key.
  EXPECT_TRUE(log.Contains("AllEventDispatch name: W.B..Click key: W.B..Click Exception:"));
}

TEST_F(InputBusTest, EveryEventCallbackReachesOnlyDispatchersMadeAfterIt) {
  InputManager::GetDispatcher<InputUIOnClickEvent>();  // exists before the callback is set
  // The callback is handed to a dispatcher when that dispatcher is created. Setting it does not
  // touch existing ones, so code that wants every event has to set it before the first dispatch or
  // lookup.
  InputManager::SetOnEveryEventDispatch(InputEventCallBack([this](std::string_view name, IInputEventBase& e) {
    trace.push_back(std::string(e.EventName()) + "@" + std::string(name));
  }));
  InputUIOnClickEvent click("W", "B", std::nullopt);
  InputManager::Dispatch(click);
  InputUIOnScrollEvent scroll("W", "List", {0, 1});
  InputManager::Dispatch(scroll);
  // The click is missing because its dispatcher predates the callback; the scroll dispatcher was
  // made by the dispatch itself. The name argument is again the event key.
  EXPECT_EQ(trace, (std::vector<std::string>{"InputUIOnScrollEvent@W.List..Scroll"}));
}

TEST_F(InputBusTest, CombiningIntoEveryDispatcherReachesThoseMadeBeforeToo) {
  InputManager::GetDispatcher<InputUIOnClickEvent>();  // exists before the callback joins
  InputEventCallBack recorder([this](std::string_view, IInputEventBase& e) { trace.push_back(std::string(e.EventName())); });
  // Unlike setting the callback, combining adds it to the dispatchers that already exist and also
  // leaves it in place for later ones, such as the scroll dispatcher made below.
  InputManager::CombineEveryEventDispatch(recorder);
  InputUIOnClickEvent click("W", "B", std::nullopt);
  InputManager::Dispatch(click);
  InputUIOnScrollEvent scroll("W", "List", {0, 1});
  InputManager::Dispatch(scroll);
  EXPECT_EQ(trace, (std::vector<std::string>{"InputUIOnClickEvent", "InputUIOnScrollEvent"}));
  // Removal needs the same recorder that was combined in. The click dispatched afterwards adds
  // nothing, so the count stays at 2.
  InputManager::RemoveEveryEventDispatch(recorder);
  InputManager::Dispatch(click);
  EXPECT_EQ(trace.size(), 2u);
}

TEST_F(InputBusTest, EventsAreReadBackOnlyAsEnteredInputEventClasses) {
  InputUIOnClickEvent click("W@2", "BtnStart", std::string("p"));
  // Set by hand so that the value compared below must have come through the text.
  click.m_t = 2.5f;
  auto back = InputManager::ReadEvent("InputUIOnClickEvent", click.Serialize());
  ASSERT_NE(back, nullptr);
  // ReadEvent hands back a base pointer that owns the event; the cast shows that the concrete
  // class was built from the name.
  auto* typed = dynamic_cast<InputUIOnClickEvent*>(back.get());
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(typed->m_name, "W@2");
  EXPECT_EQ(typed->m_pram, std::optional<std::string>("p"));
  EXPECT_EQ(typed->m_t, 2.5f);
  EXPECT_EQ(typed->EventKey(), click.EventKey());
  // Callers have two kinds of failure to handle: a name that is unknown or is no input event gives
  // null, while broken text for a valid name throws.
  EXPECT_EQ(InputManager::ReadEvent("ApplicationManager", "{}"), nullptr) << "a registered type, but no input event";
  EXPECT_EQ(InputManager::ReadEvent("NoSuchClass", "{}"), nullptr);
  EXPECT_THROW(InputManager::ReadEvent("InputUIOnClickEvent", "{not json"), engine::Exception);
}

TEST_F(InputBusTest, TheAllEventsCallbackGetsTheKeyOfItsOwnDispatchAcrossNestedDispatches) {
  InputManager::AddAllEventListener("InputUIOnClickEvent", InputEventCallBack([this](std::string_view name,
                                                                                      IInputEventBase&) {
                                      trace.push_back(std::string(name));
                                    }));
  // The inner dispatch runs to its end, all-events callback included, before the outer one leaves
  // its key stage.
  InputManager::AddListener<InputUIOnClickEvent>("W.Outer..Click", [](InputUIOnClickEvent&) {
    InputUIOnClickEvent inner("W", "Inner", std::nullopt);
    InputManager::Dispatch(inner);
  });
  InputUIOnClickEvent outer("W", "Outer", std::nullopt);
  InputManager::Dispatch(outer);
  // Inner comes first for that reason. The outer callback still gets its own key, so the key
  // belongs to the single dispatch and is not shared state that the nested one overwrites.
  EXPECT_EQ(trace, (std::vector<std::string>{"W.Inner..Click", "W.Outer..Click"}));
}

TEST_F(InputBusTest, DispatchersByNameAndTheirErrors) {
  // Creates the dispatcher up front, which turns the explicit load below into a duplicate. Loading
  // insists on a new dispatcher, whereas getting one reuses what is there.
  InputManager::GetDispatcher<InputUIOnClickEvent>();
  try {
    InputManager::LoadDispatcher(std::string("InputUIOnClickEvent"));
    FAIL();
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "InputUIOnClickEvent Dispatcher has exist!");
  }
  try {
    InputManager::LoadDispatcher(std::string("NoSuchEvent"));
    FAIL();
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "NoSuchEvent is not dont have class!");
  }
  // A class that is no input event cannot be named either (a recording is outside input).
  EXPECT_THROW(InputManager::GetDispatcher(std::string("Button")), engine::Exception);
  // A registered class made by name is the typed dispatcher.
  auto& by_name = InputManager::GetDispatcher(std::string("InputUIOnScrollEvent"));
  // Comparing addresses shows that both lookups lead to one object, so listeners added by type and
  // by name meet in the same place.
  EXPECT_EQ(&by_name, &InputManager::GetDispatcher<InputUIOnScrollEvent>());
  // The reference by_name must not be used past this point, as the bus has dropped its dispatcher.
  InputManager::RemoveDispatcher<InputUIOnScrollEvent>();
  EXPECT_NE(&InputManager::GetDispatcher<InputUIOnScrollEvent>(), nullptr);  // made again on demand
}

TEST_F(InputBusTest, UntypedListenersAreForwardedOnceAndRemovedByIdentity) {
  InputEventHandle<IInputEventBase> untyped;
  untyped.Add([this](IInputEventBase& e) { trace.push_back("untyped " + e.EventKey()); });
  InputManager::AddListener("InputUIOnClickEvent", "W.B..Click", untyped);
  // A handle that is already registered is refused under a second key. The removal below looks the
  // forwarder up through this handle, so it can stand for one registration only.
  EXPECT_THROW(InputManager::AddListener("InputUIOnClickEvent", "W.Other..Click", untyped), engine::Exception);
  InputUIOnClickEvent click("W", "B", std::nullopt);
  InputManager::Dispatch(click);
  EXPECT_EQ(trace, (std::vector<std::string>{"untyped W.B..Click"}));

  InputManager::RemoveListener("InputUIOnClickEvent", "W.B..Click", untyped);
  InputManager::Dispatch(click);
  EXPECT_EQ(trace.size(), 1u);
  try {
    // The first removal used up the registration, so a second one for the same handle throws and
    // quotes the key between the arrows.
    InputManager::RemoveListener("InputUIOnClickEvent", "W.B..Click", untyped);
    FAIL();
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "RemoveListener Exception: dont find Listener Hash ! eventKey: ->W.B..Click<-");
  }
  // A typed removal under a key never used does nothing.
  EXPECT_NO_THROW(InputManager::RemoveListener<InputUIOnClickEvent>("never", Note("x")));
}

TEST_F(InputBusTest, ListenersMayChangeTheListDuringADispatch) {
  InputEventHandle<InputUIOnClickEvent> late = Note("late");
  InputEventHandle<InputUIOnClickEvent> self;
  // The lambda captures by reference because it has to name the very handle it belongs to. Both
  // handles are locals and must therefore outlive the dispatches below.
  self.Add([&](InputUIOnClickEvent&) {
    trace.push_back("self");
    InputManager::RemoveListener<InputUIOnClickEvent>("W.B..Click", self);
    InputManager::AddListener<InputUIOnClickEvent>("W.B..Click", late);
  });
  InputManager::AddListener<InputUIOnClickEvent>("W.B..Click", self);
  InputUIOnClickEvent click("W", "B", std::nullopt);
  InputManager::Dispatch(click);
  // A listener added during a dispatch does not run in that dispatch, even under the key being
  // raised, and removing the running listener is allowed.
  EXPECT_EQ(trace, (std::vector<std::string>{"self"}));
  InputManager::Dispatch(click);
  // The second click finds only "late": "self" removed itself in the first round, and since it ran
  // once, "late" was added once.
  EXPECT_EQ(trace, (std::vector<std::string>{"self", "late"}));
}

// Keys are interned once and found by number: the edges that number brings.
TEST_F(InputBusTest, InternedKeysSurviveRemovalNewKeysMidDispatchAndAResetEvent) {
  // Removed and added again under the same key: the same entry serves, and a dispatcher made again starts empty.
  InputEventHandle<InputUIOnClickEvent> first = Note("first");
  InputManager::AddListener<InputUIOnClickEvent>("W.B..Click", first);
  InputManager::RemoveListener<InputUIOnClickEvent>("W.B..Click", first);
  // The key stays interned after its last listener has gone, so the count is 0 rather than an
  // error.
  EXPECT_EQ(InputManager::GetDispatcher<InputUIOnClickEvent>().ListenerCount("W.B..Click"), 0u);
  InputManager::AddListener<InputUIOnClickEvent>("W.B..Click", first);
  InputUIOnClickEvent click("W", "B", std::nullopt);
  InputManager::Dispatch(click);
  EXPECT_EQ(trace, (std::vector<std::string>{"first"}));
  InputManager::RemoveDispatcher<InputUIOnClickEvent>();
  InputManager::Dispatch(click);  // the event keeps its key's number; the new dispatcher has no listener for it
  EXPECT_EQ(trace.size(), 1u);
  EXPECT_EQ(InputManager::GetDispatcher<InputUIOnClickEvent>().ListenerCount("W.B..Click"), 0u);
  // Asking about a key that was never used also answers 0.
  EXPECT_EQ(InputManager::GetDispatcher<InputUIOnClickEvent>().ListenerCount("never.seen..Click"), 0u);

  // A listener that adds listeners under many new keys while its own key is raised, and resets the event: the
  // later steps still get the key the dispatch began with.
  InputManager::AddAllEventListener("InputUIOnClickEvent", InputEventCallBack([this](std::string_view key,
                                                                                      IInputEventBase&) {
                                      trace.push_back("all:" + std::string(key));
                                    }));
  InputManager::AddListener<InputUIOnClickEvent>("W.Grow..Click", [this](InputUIOnClickEvent& e) {
    // Adds the keys W.New0..Click to W.New199..Click while W.Grow..Click is still being raised, so
    // a dispatch must not depend on key or listener storage staying where it was.
    for (int i = 0; i < 200; ++i) InputManager::AddListener<InputUIOnClickEvent>("W.New" + std::to_string(i) + "..Click", Note("new"));
    // Changing the name alone would leave the cached key as it is; the reset on the next line is
    // what drops it.
    e.m_compName = "Changed";
    e.Reset();
    trace.push_back("grow");
  });
  InputManager::AddAllEventListener<InputUIOnClickEvent>(Note("per-type"));
  InputUIOnClickEvent grow("W", "Grow", std::nullopt);
  trace.clear();
  InputManager::Dispatch(grow);
  // None of the 200 new listeners runs, as their keys differ, and the last stage still reports
  // W.Grow..Click although the event was reset in the first.
  EXPECT_EQ(trace, (std::vector<std::string>{"grow", "per-type", "all:W.Grow..Click"}));
  EXPECT_EQ(grow.EventKey(), "W.Changed..Click");  // the reset event keys itself anew
  // Uses the last key added, to show that entries made in the middle of a dispatch are found
  // afterwards.
  InputUIOnClickEvent fresh("W", "New199", std::nullopt);
  trace.clear();
  InputManager::Dispatch(fresh);
  EXPECT_EQ(trace, (std::vector<std::string>{"new", "per-type", "all:W.New199..Click"}));

  // A key set by hand replaces the cached one and its number.
  InputUIOnClickEvent manual("W", "B", std::nullopt);
  // The fields still say "W" and "B", but the hand-set key decides: the listener under
  // W.New5..Click runs and the callback is given that key.
  manual.SetEventKey("W.New5..Click");
  trace.clear();
  InputManager::Dispatch(manual);
  EXPECT_EQ(trace, (std::vector<std::string>{"new", "per-type", "all:W.New5..Click"}));
}

// A creator that raises an operation event each frame it is told to.
class Pulse : public core::IInputOperationEventBase, public core::IInputOperationEventCreater {
 public:
  const engine::TypeInfo& EventType() const override { return engine::TypeOf<core::InputUIOnClickEvent>(); }
  // Static, because the proxy makes the creator itself and the test has no instance to ask.
  static inline int raised = 0;
  static inline bool fire = false;
  void EventTriggerLogic() override {
    if (!fire) return;
    // Counted before the throw, so the counter proves the call took place even though it ends in
    // an exception.
    ++raised;
    throw std::runtime_error("creator fault");
  }
};

TEST_F(InputBusTest, OperationProxyPollsItsCreatorsWhileTheGateIsOpen) {
  using core::InputOperationEventProxy;
  InputOperationEventProxy::LoadEventCreater<Pulse>();
  // A creator type can be loaded once; a second load throws and leaves the first in place, as the
  // single poll below shows.
  EXPECT_THROW(InputOperationEventProxy::LoadEventCreater<Pulse>(), engine::Exception);
  Pulse::fire = true;
  Pulse::raised = 0;
  InputOperationEventProxy::Update();  // the fault is logged, the loop goes on
  EXPECT_EQ(Pulse::raised, 1);
  EXPECT_TRUE(log.Contains("creator fault"));
  core::IInputProxyBase::SetIsActive(false);
  // fire is still true, so the unchanged count comes from the closed gate and not from the
  // creator.
  InputOperationEventProxy::Update();
  EXPECT_EQ(Pulse::raised, 1);
  // The proxy's list is static too and is not covered by the fixture's cleanup, so the test
  // unloads its creator itself.
  InputOperationEventProxy::UnLoadEventCreater<Pulse>();
  EXPECT_EQ(InputOperationEventProxy::CreaterCount(), 0u);
}

TEST(InputLaunchSlotTest, TheBusFillsTheLaunchsInputSlot) {
  core::InputManager::RegisterLaunchSlot();
  EXPECT_TRUE(static_cast<bool>(core::ApplicationManager::Slots().input_manager_init));
  // The slots are shared by the whole test program, so the entry is emptied again for tests that
  // expect no input bus.
  core::ApplicationManager::Slots().input_manager_init = nullptr;
}

}  // namespace
