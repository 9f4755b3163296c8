/*
 * Exercises the flow runner: registering items by name, starting and forcing them, the finish and
 * start callbacks, the variables and exceptions from callbacks. StepA counts the hooks the runner
 * calls on it and can finish from inside its own start. Recorder turns the runner's two events
 * into text, so that a test can compare their order as one list.
 */
#include "online/simple_flow_manager.h"

#include <gtest/gtest.h>

#include "../support/log_capture.h"

namespace flowtest {

// Records what the runner does with it; finishes at once when asked to.
class StepA : public online::FlowItemBase {
 public:
  int starts = 0;
  int finishes = 0;
  bool finishAtOnce = false;
  std::vector<std::string>* trace = nullptr;

 protected:
  void OnFlowStart(const online::FlowParas& paras) override {
    ++starts;
    if (trace) trace->push_back("flowstart:" + std::to_string(paras.size()));
    // Finishing inside the start hook means the finish is reported while the runner is still in
    // the middle of starting the item.
    if (finishAtOnce) Finish(std::nullopt);
  }
  void OnFlowFinished() override { ++finishes; }
};
// Adds nothing but its own class name, which is what gives it a separate key in the runner.
class StepB : public StepA {};

}  // namespace flowtest

namespace {

using flowtest::StepA;
using flowtest::StepB;
using online::FlowItemBase;
using online::SimpleFlowManager;

struct Recorder {
  std::vector<std::string> events;
  // The handlers keep a pointer to this recorder, so it must stay in place for as long as the
  // runner can raise events.
  void Attach(SimpleFlowManager& runner) {
    runner.OnStart.Add([this](FlowItemBase& item) { events.push_back("start:" + item.Name()); });
    runner.OnFinished.Add([this](FlowItemBase& item, const std::optional<std::string>& error) {
      events.push_back("finish:" + item.Name() + ":" + error.value_or("ok"));
    });
  }
};

TEST(FlowRunner, ItemsAreKeyedByTheirSimpleClassNameAndASecondOfTheClassReplacesTheFirst) {
  SimpleFlowManager runner;
  auto first = std::make_shared<StepA>();
  auto second = std::make_shared<StepA>();
  runner.AddFlowItems({first, std::make_shared<StepB>()});
  runner.AddFlowItem(second);
  EXPECT_EQ(first->Name(), "StepA");
  // Three items were added but two remain, since both StepA objects share one key and the later
  // one took the place of the first.
  EXPECT_EQ(runner.allFlowItems.size(), 2u);
  EXPECT_EQ(runner.GetFlowItem<StepA>(), second);
  EXPECT_EQ(second->flowManager, &runner);
  runner.RemoveFlowItem("StepB");
  EXPECT_EQ(runner.GetFlowItem<StepB>(), nullptr);
}

TEST(FlowRunner, RerunningTheCurrentItemNeedsForce) {
  testing_support::LogCapture log;
  SimpleFlowManager runner;
  auto a = std::make_shared<StepA>();
  runner.AddFlowItem(a);
  runner.RunFlowItem<StepA>();
  runner.RunFlowItem<StepA>();
  EXPECT_EQ(a->starts, 1);
  // The third call passes force, so it starts the item again with two parameters. The log count of
  // 2 below shows that the unforced repeat did not even log a start.
  runner.RunFlowItem("StepA", true, {std::any(1), std::any(std::string("x"))});
  EXPECT_EQ(a->starts, 2);
  EXPECT_EQ(log.CountStartingWith("FlowItemBase.start:StepA"), 2u);
  EXPECT_EQ(runner.CurrentRunFlowItem(), a);
}

TEST(FlowRunner, AnUnknownNameIsLoggedAndChangesNothing) {
  testing_support::LogCapture log;
  SimpleFlowManager runner;
  runner.RunFlowItem("Nothing");
  EXPECT_EQ(runner.CurrentRunFlowItem(), nullptr);
  EXPECT_TRUE(log.Contains("No Flow Item：Nothing"));
}

TEST(FlowRunner, ADisabledItemReportsSuccessWithoutRunning) {
  SimpleFlowManager runner;
  Recorder rec;
  rec.Attach(runner);
  auto a = std::make_shared<StepA>();
  a->Enable = false;
  runner.AddFlowItem(a);
  runner.RunFlowItem<StepA>();
  EXPECT_EQ(a->starts, 0);
  EXPECT_EQ(a->finishes, 0);
  // The finish event comes without an error and no start event comes at all, so a flow waiting for
  // this item moves on although neither of its hooks ran.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"finish:StepA:ok"}));
}

TEST(FlowRunner, ASynchronousFinishIsReportedBeforeTheStartAndErrorsReachTheCallbacks) {
  testing_support::LogCapture log;
  SimpleFlowManager runner;
  Recorder rec;
  rec.Attach(runner);
  auto a = std::make_shared<StepA>();
  a->finishAtOnce = true;
  std::vector<std::string> own;
  a->OnFinished.Add([&](FlowItemBase&, const std::optional<std::string>&) { own.push_back("item-finish"); });
  runner.AddFlowItem(a);
  runner.RunFlowItem<StepA>();
  // OnFlowStart runs before the runner raises OnStart, so an item that finishes at once is
  // reported as finished first. Owners must not count on seeing the start before the finish.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"finish:StepA:ok", "start:StepA"}));
  EXPECT_EQ(own.size(), 1u);
  // Finish on an item that has already finished is reported again, this time with its error text.
  a->Finish(std::string("broke"));
  EXPECT_EQ(rec.events.back(), "finish:StepA:broke");
  EXPECT_TRUE(log.Contains("FlowItemBase.Finish:StepA error:broke"));
  EXPECT_TRUE(log.Contains("FlowItemBase.Finish:StepA error:"));
}

TEST(FlowRunner, StartingAnotherItemDoesNotStopTheCurrentOne) {
  SimpleFlowManager runner;
  auto a = std::make_shared<StepA>();
  auto b = std::make_shared<StepB>();
  runner.AddFlowItems({a, b});
  runner.RunFlowItem<StepA>();
  runner.RunFlowItem<StepB>();
  EXPECT_EQ(runner.CurrentRunFlowItem(), b);
  EXPECT_EQ(a->finishes, 0);  // still running as far as the runner knows
}

TEST(FlowRunner, VariablesMissingAreNoneAndAWrongTypeIsAnError) {
  SimpleFlowManager runner;
  EXPECT_FALSE(runner.GetVariable("k").has_value());
  EXPECT_FALSE(runner.GetVariable<int>("k").has_value());
  runner.SetVariable("k", 5);
  runner.SetVariable("k", 7);
  EXPECT_EQ(runner.GetVariable<int>("k"), 7);
  // A missing key gives an empty optional, but a key that holds an int and is asked for as a
  // string throws.
  EXPECT_THROW(runner.GetVariable<std::string>("k"), std::bad_any_cast);
}

TEST(FlowRunner, CallbackExceptionsReachTheCaller) {
  SimpleFlowManager runner;
  runner.OnStart.Add([](FlowItemBase&) { throw std::runtime_error("owner failed"); });
  runner.AddFlowItem(std::make_shared<StepA>());
  // The runner does not swallow what an OnStart handler throws; it comes out of RunFlowItem.
  EXPECT_THROW(runner.RunFlowItem<StepA>(), std::runtime_error);
}

}  // namespace
