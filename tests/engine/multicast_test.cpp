/*
 * Pins down how a list of handlers behaves when raised: call order, duplicates, removal, changes
 * made by a running handler, weakly held targets, exceptions and copies. Handlers append a name to
 * a local vector or change a counter, and the tests compare that record after raising, so a wrong
 * order, a skipped handler and an extra call all show. The rule behind the reentrancy tests is
 * that a raise walks the list it began with, and a handler's changes count from the next raise.
 * Handlers capture locals by reference, so a chain must not be raised after those locals end.
 */
#include "engine/base/multicast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using engine::HandlerId;
using engine::Multicast;

// Two methods with one signature on the same object let the removal cases vary the function and
// the target separately. `out` is borrowed and must outlive any raise that reaches this object.
struct Recorder {
  std::vector<std::string>* out;
  std::string name;
  void Hit() { out->push_back(name); }
  void Other() { out->push_back(name + "-other"); }
};

// A plain function has no object or capture to carry its output, so a test must point this at its
// own vector before raising.
std::vector<std::string>* g_free_out = nullptr;
void FreeHandler() { g_free_out->push_back("free"); }

TEST(Multicast, RunsInOrderAddedAndTwiceWhenAddedTwice) {
  std::vector<std::string> out;
  Recorder a{&out, "a"}, b{&out, "b"};
  Multicast<> chain;
  chain.Add<&Recorder::Hit>(&a);
  chain.Add<&Recorder::Hit>(&b);
  chain.Add<&Recorder::Hit>(&a);
  chain.Raise();
  EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "a"}));
}

TEST(Multicast, RemoveTakesMostRecentEqualHandler) {
  struct Case {
    const char* name;
    std::function<void(Multicast<>&, Recorder&, Recorder&)> remove;
    std::vector<std::string> expected;
  };
  // The lambdas take `auto&`, which makes `c` a dependent type, so the calls need the `template`
  // keyword for `<` to open an argument list.
  const std::vector<Case> cases = {
      {"latest of two equal", [](auto& c, auto& a, auto&) { c.template Remove<&Recorder::Hit>(&a); },
       {"a", "b"}},
      {"same target other function is not equal",
       [](auto& c, auto& a, auto&) { EXPECT_FALSE(c.template Remove<&Recorder::Other>(&a)); },
       {"a", "b", "a"}},
      {"same function other target is not equal",
       [](auto& c, auto&, auto&) {
         // The null `out` is never dereferenced: this object is only compared by address and is
         // not added to the chain.
         Recorder stranger{nullptr, "x"};
         EXPECT_FALSE(c.template Remove<&Recorder::Hit>(&stranger));
       },
       {"a", "b", "a"}},
      {"removing all", [](auto& c, auto& a, auto& b) {
         c.template Remove<&Recorder::Hit>(&a);
         c.template Remove<&Recorder::Hit>(&a);
         c.template Remove<&Recorder::Hit>(&b);
       },
       {}},
  };
  for (const auto& tc : cases) {
    std::vector<std::string> out;
    Recorder a{&out, "a"}, b{&out, "b"};
    Multicast<> chain;
    // The order a, b, a shows which duplicate was removed: dropping the last leaves a, b, while
    // dropping the first would leave b, a.
    chain.Add<&Recorder::Hit>(&a);
    chain.Add<&Recorder::Hit>(&b);
    chain.Add<&Recorder::Hit>(&a);
    tc.remove(chain, a, b);
    chain.Raise();
    EXPECT_EQ(out, tc.expected) << tc.name;
  }
}

TEST(Multicast, ChangesDuringRaiseTakeEffectAtNextRaise) {
  std::vector<std::string> out;
  Multicast<> chain;
  // Declared before the first handler, which captures it by reference, and filled in afterwards;
  // the handler reads the id only when raised.
  HandlerId second{};
  chain.Add([&] {
    out.push_back("first");
    // The second handler still runs in this raise. On the second raise the same id is removed
    // again, and the chain carries on normally.
    chain.Remove(second);
    chain.Add([&] { out.push_back("late"); });
  });
  second = chain.Add([&] { out.push_back("second"); });
  chain.Raise();
  EXPECT_EQ(out, (std::vector<std::string>{"first", "second"}));
  out.clear();
  chain.Raise();
  // "late" was added in the first raise and again in the second (which does not run it yet).
  EXPECT_EQ(out, (std::vector<std::string>{"first", "late"}));
}

TEST(Multicast, ClearDuringRaiseFinishesTheRaise) {
  int hits = 0;
  Multicast<> chain;
  // The closure that calls Clear is itself in the list, so the list under the raise has to survive
  // until the raise ends.
  chain.Add([&] { ++hits; chain.Clear(); });
  chain.Add([&] { ++hits; });
  chain.Raise();
  // One hit from each handler; stopping at Clear would give 1.
  EXPECT_EQ(hits, 2);
  EXPECT_TRUE(chain.Empty());
}

// Replacing a chain by assignment from inside one of its own handlers, or moving a chain away while it raises:
// the raise finishes over the list it began with, and the chains behave normally afterwards (a later change
// during a raise still waits for the next raise).
TEST(Multicast, AssignmentDuringARaiseIsSafe) {
  struct Case {
    const char* name;
    std::function<void(Multicast<>& chain, Multicast<>& other)> assign;
    std::vector<std::string> nextRaiseOfChain;
  };
  std::vector<std::string> out;
  // A factory, so that each assignment gets a fresh chain, with its handler still writing to the
  // shared `out`.
  auto replacement = [&] {
    Multicast<> r;
    r.Add([&] { out.push_back("replacement"); });
    return r;
  };
  const std::vector<Case> cases = {
      {"move-assigned a new chain", [&](auto& chain, auto&) { chain = replacement(); }, {"replacement"}},
      {"copy-assigned a new chain", [&](auto& chain, auto&) {
         Multicast<> r = replacement();
         chain = r;
       },
       {"replacement"}},
      {"moved away into another chain", [&](auto& chain, auto& other) { other = std::move(chain); }, {}},
      {"moved away, and the target changed", [&](auto& chain, auto& other) {
         other = std::move(chain);
         other.Clear();
         other.Add([&] { out.push_back("other"); });
       },
       {}},
      {"moved into a new chain", [&](auto& chain, auto& other) {
         // `taken` dies when this handler returns, with eight handlers still to run, so the raise
         // cannot depend on the chain object that took the list.
         Multicast<> taken(std::move(chain));
         other = taken;
       },
       {}},
  };
  for (const auto& tc : cases) {
    out.clear();
    Multicast<> chain, other;
    // The closure travels with the list into `other`, which is raised further down; without this
    // flag that raise would assign again.
    bool once = true;
    chain.Add([&] {
      out.push_back("first");
      if (once) {
        once = false;
        tc.assign(chain, other);
      }
    });
    // These give the raise work left to do after the assignment. `i` is captured by value because
    // it changes and ends with the loop.
    for (int i = 0; i < 8; ++i) chain.Add([&out, i] { out.push_back("h" + std::to_string(i)); });
    chain.Raise();
    std::vector<std::string> expected{"first"};
    for (int i = 0; i < 8; ++i) expected.push_back("h" + std::to_string(i));
    EXPECT_EQ(out, expected) << tc.name;

    out.clear();
    chain.Raise();
    EXPECT_EQ(out, tc.nextRaiseOfChain) << tc.name;

    // The chain that now holds the moved list raises it and keeps the raise rules.
    for (auto* c : {&chain, &other}) {
      out.clear();
      c->Add([&, c] {
        out.push_back("adder");
        c->Add([&] { out.push_back("late"); });
      });
      c->Raise();
      EXPECT_EQ(std::count(out.begin(), out.end(), "late"), 0) << tc.name;
    }
  }
}

TEST(Multicast, FreeFunctionsAndArguments) {
  std::vector<std::string> out;
  g_free_out = &out;
  Multicast<> chain;
  chain.Add<&FreeHandler>();
  chain.Add<&FreeHandler>();
  // Two equal entries exist and one is removed, so the raise below records exactly one call.
  EXPECT_TRUE(chain.Remove<&FreeHandler>());
  chain.Raise();
  EXPECT_EQ(out.size(), 1u);

  Multicast<int, const std::string&> args;
  int sum = 0;
  // Both arguments reach the handler: 2 plus the length of "abc" is 5.
  args.Add([&](int v, const std::string& s) { sum += v + static_cast<int>(s.size()); });
  args.Raise(2, std::string("abc"));
  EXPECT_EQ(sum, 5);
}

TEST(Multicast, WeakHandlerSkippedOnceItsObjectIsGone) {
  std::vector<std::string> out;
  auto owner = std::make_shared<Recorder>(Recorder{&out, "weak"});
  Multicast<> chain;
  chain.Add<&Recorder::Hit>(owner.get(), engine::LifeToken(owner));
  EXPECT_FALSE(chain.Empty());
  chain.Raise();
  // Drops the only shared owner. Had the token kept the object alive, the next raise would record
  // "weak" a second time.
  owner.reset();
  EXPECT_TRUE(chain.Empty());
  chain.Raise();
  EXPECT_EQ(out, (std::vector<std::string>{"weak"}));
}

TEST(Multicast, ExceptionLeavesTheRaiseAndTheChainRunsAgainInFull) {
  int before = 0, after = 0;
  bool fail = true;
  Multicast<> chain;
  chain.Add([&] { ++before; });
  chain.Add([&] { if (fail) throw std::runtime_error("boom"); });
  chain.Add([&] { ++after; });
  EXPECT_THROW(chain.Raise(), std::runtime_error);
  // The failed raise left before at 1 and after at 0, since the throw skipped the third handler;
  // the full raise makes them 2 and 1.
  fail = false;
  chain.Raise();
  EXPECT_EQ(before, 2);
  EXPECT_EQ(after, 1);
  chain.Add([&] { ++after; });  // the list is still usable after the unwound raise
  chain.Raise();
  EXPECT_EQ(after, 3);
}

TEST(Multicast, CopiesAreIndependent) {
  int hits = 0;
  Multicast<> a;
  a.Add([&] { ++hits; });
  Multicast<> b = a;
  b.Add([&] { hits += 10; });
  a.Raise();
  EXPECT_EQ(hits, 1);
  b.Raise();
  // `b` holds both handlers and adds 11 to the earlier 1. The raise of `a` gave only 1, so adding
  // to `b` did not reach it.
  EXPECT_EQ(hits, 12);
  // `a` now runs its own handler and then both of b's: 1 + 1 + 10 = 12.
  a.Combine(b);
  hits = 0;
  a.Raise();
  EXPECT_EQ(hits, 12);
}

}  // namespace
