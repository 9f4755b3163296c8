/*
 * Drives the global event bus through its static calls: handlers are registered under an enum
 * value, a string or a payload type, then dispatched and removed. The handlers append to one trace
 * vector owned by the fixture, so a test states which handlers ran, and in what order, as a list
 * of strings. Refusals and handler exceptions are read back from the fixture's log instead. The
 * same keys are used again from test to test, so each test relies on starting with no
 * registrations left.
 */
#include "core/events/global_event.h"

#include <gtest/gtest.h>

#include <boost/describe/enum.hpp>

#include "core_fixture.h"

namespace event_test {

enum class LogicMsg { ShowTips = 0, ShowConfirmBox = 1 };
// Gives the enumerators names at run time; the duplicate warning tested below is expected to print
// ShowConfirmBox, not 1.
BOOST_DESCRIBE_ENUM(LogicMsg, ShowTips, ShowConfirmBox)
enum class UIMsg { ShowTips = 0 };
// Same name and same number (0) as LogicMsg::ShowTips, so only the enum type can tell the two keys
// apart.
BOOST_DESCRIBE_ENUM(UIMsg, ShowTips)

struct Listener {
  // Not owned: the vector must outlive the listener.
  std::vector<std::string>* trace;
  std::string name;
  // Appends every string or int argument after a colon, so "b" called with "x" and 7 records
  // "b:x:7". Arguments of other types are left out of the entry.
  void On(core::EventArgs args) {
    std::string s = name;
    for (const auto& a : args)
      if (const auto* t = a.TryGet<std::string>()) s += ":" + *t;
      else if (const auto* n = a.TryGet<int>()) s += ":" + std::to_string(*n);
    trace->push_back(s);
  }
  // Records the call before throwing, so the trace shows the handler was entered even though the
  // exception ends it.
  void Throw(core::EventArgs) {
    trace->push_back(name + "!");
    throw std::runtime_error("handler failed");
  }
};

struct ListenerComponent : engine::Component {
  // Null until the test assigns it after AddComponent; On dereferences it, so it has to be set
  // before the first dispatch.
  std::vector<std::string>* trace = nullptr;
  void On(core::EventArgs) { trace->push_back("component"); }
};

// The type itself selects the handlers, and code tells in the trace which dispatch reached them.
struct Reply {
  int code = 0;
};

}  // namespace event_test

namespace {

using namespace event_test;
using core::GlobalEvent;
using core::Handler;

class GlobalEventTest : public testing_support::CoreFixture {
 protected:
  std::vector<std::string> trace;
  Listener a{&trace, "a"}, b{&trace, "b"}, c{&trace, "c"};
};

TEST_F(GlobalEventTest, EnumPermanentHandlersShareOneGuardStringHandlersEachHaveOne) {
  // The throwing handler goes first, so whether b runs depends only on where the guard sits.
  GlobalEvent::AddEvent(LogicMsg::ShowTips, Handler<&Listener::Throw>(&a));
  GlobalEvent::AddEvent(LogicMsg::ShowTips, Handler<&Listener::On>(&b));
  GlobalEvent::AddEvent("key", Handler<&Listener::Throw>(&a));
  GlobalEvent::AddEvent("key", Handler<&Listener::On>(&b));

  GlobalEvent::DispatchEvent(LogicMsg::ShowTips);
  EXPECT_EQ(trace, std::vector<std::string>{"a!"});  // b skipped for this dispatch
  EXPECT_EQ(log.Errors().size(), 1u);
  trace.clear();
  GlobalEvent::DispatchEvent(LogicMsg::ShowTips);
  EXPECT_EQ(trace, std::vector<std::string>{"a!"});  // and again next time: both stay registered

  trace.clear();
  log.Clear();
  GlobalEvent::DispatchEvent(std::string("key"));
  // Under a string key the exception ends only a's own call, so b still runs; the enum dispatch
  // above stopped at "a!".
  EXPECT_EQ(trace, (std::vector<std::string>{"a!", "b"}));
  EXPECT_EQ(log.Errors().size(), 1u);
  // The logged error has to carry the text of the exception that was thrown.
  EXPECT_NE(log.Errors()[0].find("handler failed"), std::string::npos);
}

TEST_F(GlobalEventTest, UseOnceRunsAfterPermanentAndOnlyOnce) {
  GlobalEvent::AddEvent(LogicMsg::ShowTips, Handler<&Listener::On>(&a), true);
  GlobalEvent::AddEvent(LogicMsg::ShowTips, Handler<&Listener::On>(&b));
  // b is permanent and runs first although a was added earlier. The first dispatch uses up a, so
  // the second, without arguments, adds just "b".
  GlobalEvent::DispatchEvent(LogicMsg::ShowTips, std::string("x"), 7);
  GlobalEvent::DispatchEvent(LogicMsg::ShowTips);
  EXPECT_EQ(trace, (std::vector<std::string>{"b:x:7", "a:x:7", "b"}));
}

TEST_F(GlobalEventTest, DuplicatesFollowTheKindOfRegistration) {
  // Permanent enum: accepted twice, one removal leaves one.
  GlobalEvent::AddEvent(LogicMsg::ShowTips, Handler<&Listener::On>(&a));
  // The second identical registration is kept, so one dispatch leaves two trace entries.
  GlobalEvent::AddEvent(LogicMsg::ShowTips, Handler<&Listener::On>(&a));
  GlobalEvent::DispatchEvent(LogicMsg::ShowTips);
  EXPECT_EQ(trace.size(), 2u);
  // Takes out one of the two equal entries, not both.
  GlobalEvent::RemoveEvent(LogicMsg::ShowTips, Handler<&Listener::On>(&a));
  trace.clear();
  GlobalEvent::DispatchEvent(LogicMsg::ShowTips);
  EXPECT_EQ(trace.size(), 1u);

  // Use-once enum and every string registration: refused with a warning.
  GlobalEvent::AddEvent(LogicMsg::ShowConfirmBox, Handler<&Listener::On>(&b), true);
  GlobalEvent::AddEvent(LogicMsg::ShowConfirmBox, Handler<&Listener::On>(&b), true);
  GlobalEvent::AddEvent("s", Handler<&Listener::On>(&c));
  GlobalEvent::AddEvent("s", Handler<&Listener::On>(&c));
  auto warnings = log.Of(engine::LogType::Warning);
  // The warning names the key: the enumerator's name for an enum, the text itself for a string.
  // The two enum registrations come first, so their warning does too.
  EXPECT_EQ(warnings, (std::vector<std::string>{"already existing EventType: ShowConfirmBox handle: EventHandle",
                                                "already existing EventType: s handle: EventHandle"}));
  trace.clear();
  GlobalEvent::DispatchEvent(LogicMsg::ShowConfirmBox);
  GlobalEvent::DispatchEvent(std::string("s"));
  // One entry per key shows that the refused duplicate was not stored and the first registration
  // still works.
  EXPECT_EQ(trace, (std::vector<std::string>{"b", "c"}));
}

TEST_F(GlobalEventTest, SameValueOfDifferentEnumerationsAreDifferentKeys) {
  GlobalEvent::AddEvent(LogicMsg::ShowTips, Handler<&Listener::On>(&a));
  GlobalEvent::AddEvent(UIMsg::ShowTips, Handler<&Listener::On>(&b));
  GlobalEvent::DispatchEvent(UIMsg::ShowTips);
  EXPECT_EQ(trace, std::vector<std::string>{"b"});
}

TEST_F(GlobalEventTest, UseOnceAddedDuringDispatchRunsInTheSameDispatch) {
  Listener late{&trace, "late"};
  core::EventHandle adder;
  // A lambda is not a member function that Handler can name, so the handle is filled by hand with
  // an explicit id.
  adder.Add(engine::HandlerId{&a, &a}, [&](core::EventArgs) {
    trace.push_back("adder");
    GlobalEvent::AddEvent(LogicMsg::ShowTips, Handler<&Listener::On>(&late), true);
  });
  // Use-once as well; a permanent adder would run again on the second dispatch and register late a
  // second time.
  GlobalEvent::AddEvent(LogicMsg::ShowTips, adder, true);
  GlobalEvent::DispatchEvent(LogicMsg::ShowTips);
  GlobalEvent::DispatchEvent(LogicMsg::ShowTips);
  EXPECT_EQ(trace, (std::vector<std::string>{"adder", "late"}));
}

TEST_F(GlobalEventTest, RemoveAllLeavesStringUseOnceAndTypedHandlers) {
  GlobalEvent::AddEvent(LogicMsg::ShowTips, Handler<&Listener::On>(&a));
  GlobalEvent::AddEvent(LogicMsg::ShowConfirmBox, Handler<&Listener::On>(&a), true);
  GlobalEvent::AddEvent("perm", Handler<&Listener::On>(&a));
  GlobalEvent::AddEvent("once", Handler<&Listener::On>(&b), true);
  GlobalEvent::AddTypeEvent<Reply>([&](const Reply& r, core::EventArgs) { trace.push_back("reply" + std::to_string(r.code)); });
  // Drops the enum registrations of both kinds and the permanent string handler. The use-once
  // string handler and the typed handler stay, which leaves "b" and "reply3".
  GlobalEvent::RemoveAllEvent();
  GlobalEvent::DispatchEvent(LogicMsg::ShowTips);
  GlobalEvent::DispatchEvent(LogicMsg::ShowConfirmBox);
  GlobalEvent::DispatchEvent(std::string("perm"));
  GlobalEvent::DispatchEvent(std::string("once"));
  GlobalEvent::DispatchTypeEvent(Reply{3});
  EXPECT_EQ(trace, (std::vector<std::string>{"b", "reply3"}));
}

TEST_F(GlobalEventTest, TypeEventsPermanentThenOnceInOneGuardEach) {
  GlobalEvent::DispatchTypeEvent(Reply{1});  // nobody listens: nothing happens
  // Kept in a variable because RemoveTypeEvent below needs the same handle to find the
  // registration.
  core::TypeEventHandle<Reply> perm = [&](const Reply& r, core::EventArgs) { trace.push_back("p" + std::to_string(r.code)); };
  GlobalEvent::AddTypeEvent<Reply>(perm);
  GlobalEvent::AddTypeEvent<Reply>([&](const Reply&, core::EventArgs) { throw std::runtime_error("typed failed"); }, true);
  // Leaves no trace at all: in the first dispatch the handler before it throws inside the shared
  // guard, and by the second dispatch the use-once handlers are gone, whether they ran or not.
  GlobalEvent::AddTypeEvent<Reply>([&](const Reply& r, core::EventArgs) { trace.push_back("o" + std::to_string(r.code)); }, true);
  GlobalEvent::DispatchTypeEvent(Reply{2});
  GlobalEvent::DispatchTypeEvent(Reply{3});
  EXPECT_EQ(trace, (std::vector<std::string>{"p2", "p3"}));  // the throwing once-handler skipped its neighbour
  EXPECT_EQ(log.Errors().size(), 1u);
  GlobalEvent::RemoveTypeEvent<Reply>(perm);
  trace.clear();
  GlobalEvent::DispatchTypeEvent(Reply{4});
  EXPECT_TRUE(trace.empty());
}

TEST_F(GlobalEventTest, HandlerOfADestroyedComponentNoLongerRuns) {
  auto& comp = engine::SceneObject::Create("Listener").AddComponent<ListenerComponent>();
  comp.trace = &trace;
  GlobalEvent::AddEvent(LogicMsg::ShowTips, Handler<&ListenerComponent::On>(&comp));
  GlobalEvent::AddEvent("str", Handler<&ListenerComponent::On>(&comp));
  GlobalEvent::DispatchEvent(LogicMsg::ShowTips);
  // Neither registration is removed by hand. Destroying the owner alone must silence the enum and
  // the string handler, so the trace keeps just the entry made before this line.
  world->DestroyImmediate(comp.Owner());
  GlobalEvent::DispatchEvent(LogicMsg::ShowTips);
  GlobalEvent::DispatchEvent(std::string("str"));
  EXPECT_EQ(trace, std::vector<std::string>{"component"});
}

TEST_F(GlobalEventTest, RegistrationTokenRemovesItsHandler) {
  // The token holds the key together with the handle. Both registrations use its m_hande, so they
  // match what RemoveListener looks for.
  auto info = core::EventHandRegisterInfo::For(LogicMsg::ShowTips, Handler<&Listener::On>(&a));
  GlobalEvent::AddEvent(LogicMsg::ShowTips, info.m_hande);
  GlobalEvent::AddEvent(LogicMsg::ShowTips, info.m_hande, true);
  // One call has to clear the permanent and the use-once registration, since the dispatch after it
  // must reach nobody.
  info.RemoveListener();
  GlobalEvent::DispatchEvent(LogicMsg::ShowTips);
  EXPECT_TRUE(trace.empty());
}

}  // namespace
