/*
 * Runs the components' callbacks, the routines and the destruction of objects, with Step driving
 * the frame. A component moves through flags: Activate sets created_ and hot_, the first per-frame
 * pass sets started_, destruction sets doomed_ and then removed_; the passes visit only components
 * that are hot and not removed. Destroying is split in two: marking disables at once and queues,
 * and DestroyPending later runs the destruction callbacks, drops the pointers from the call lists
 * and frees the memory. Component callbacks go through Report, so an exception is logged and the
 * pass goes on.
 */
#include "engine/scene/world.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/time.h"

namespace engine {
namespace {

World* g_current = nullptr;

// The engine reports a callback's exception and goes on with the next component.
template <class Fn>
void Report(Fn&& fn) {
  try {
    fn();
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
}

}  // namespace

World::World() {
  g_current = this;
  Time::s_ = Time::State{};
  Debug::SetMainThread();
}

World::~World() {
  // Tear down in creation order, running the destruction callbacks as a scene unload would.
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->placement_.parent_) MarkDestroyed(*o);
  DestroyPending();
  for (auto& r : routines_) End(*r);
  routines_.clear();
  if (g_current == this) g_current = nullptr;
}

World& World::Current() {
  if (!g_current) throw Exception("No world is running");
  return *g_current;
}

World* World::TryCurrent() { return g_current; }

// ---- objects ------------------------------------------------------------------------------------

SceneObject& World::CreateObject(std::string name) {
  objects_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name))));
  return *objects_.back();
}

void World::Destroy(SceneObject& object) {
  if (object.destroyed_) return;
  MarkDestroyed(object);
}

void World::Destroy(Component& c) {
  if (c.doomed_) return;
  if (c.hot_) Deactivate(c);
  c.doomed_ = true;
  pending_components_.push_back(&c);
}

void World::DestroyImmediate(SceneObject& object) {
  if (!object.destroyed_) MarkDestroyed(object);
  // Flushes the whole queue, so anything else awaiting destruction goes now too.
  DestroyPending();
}

void World::MarkDestroyed(SceneObject& object) {
  // Set before OnDisabled runs, so SetActive or Destroy on this object from inside that callback
  // does nothing. The object is queued ahead of the children marked below, so its destruction
  // callbacks run before theirs.
  object.destroyed_ = true;
  for (auto& c : object.components_) {
    if (c->hot_) Deactivate(*c);
    c->doomed_ = true;
  }
  pending_objects_.push_back(&object);
  for (auto* child : object.placement_.children_)
    if (!child->destroyed_) MarkDestroyed(*child);
}

SceneObject* World::Find(std::string_view name) const {
  for (const auto& o : objects_)
    if (!o->destroyed_ && o->active_in_hierarchy_ && o->name_ == name) return o.get();
  return nullptr;
}

std::vector<SceneObject*> World::RootObjects() const {
  std::vector<SceneObject*> roots;
  for (const auto& o : objects_)
    if (!o->destroyed_ && !o->placement_.parent_) roots.push_back(o.get());
  return roots;
}

void World::UnloadSceneObjects() {
  for (auto& o : objects_)
    if (!o->destroyed_ && !o->placement_.parent_ && !o->survive_loads_) MarkDestroyed(*o);
  DestroyPending();
}

// ---- component life ------------------------------------------------------------------------------

void World::Register(Component& c) {
  for (auto& list : lists_) list.push_back(&c);
}

void World::Unregister(Component& c) {
  c.removed_ = true;
  lists_dirty_ = true;
}

void World::EndDeferredCreation() {
  // Ignores an End without a Begin and lets only the outermost End go on: depth 2 drops to 1 and
  // returns, depth 1 drops to 0 and runs the queue.
  if (defer_depth_ == 0 || --defer_depth_ > 0) return;
  auto deferred = std::move(deferred_);
  deferred_.clear();
  // A component whose object is inactive by now is skipped here and created later, when the object
  // is activated.
  for (auto& ref : deferred)
    if (Component* c = ref.Get(); c && c->owner_->active_in_hierarchy_) Activate(*c);
}

void World::Activate(Component& c) {
  if (c.doomed_ || c.hot_) return;
  if (defer_depth_ > 0 && !c.created_) {
    deferred_.emplace_back(&c);
    return;
  }
  if (!c.created_) {
    // Set before the call, so an activation from inside OnCreated cannot run it a second time.
    c.created_ = true;
    Report([&] { c.OnCreated(); });
    // The creation callback may have disabled, deactivated or destroyed it.
    if (c.doomed_ || !c.owner_->ActiveInHierarchy()) return;
  }
  if (!c.enabled_) return;
  c.hot_ = true;
  Report([&] { c.OnEnabled(); });
}

void World::Deactivate(Component& c) {
  if (!c.hot_) return;
  c.hot_ = false;
  Report([&] { c.OnDisabled(); });
}

void World::ObjectActivityChanged(SceneObject& object) {
  for (auto& c : object.components_) {
    if (object.active_in_hierarchy_) {
      Activate(*c);
    } else {
      StopRoutines(*c);  // routines stop with the deactivation of their object
      Deactivate(*c);
    }
  }
}

void World::FinishComponentDestruction(Component& c) {
  StopRoutines(c);
  // A component that was never activated had no OnCreated, and so gets no OnDestroyed.
  if (c.created_) Report([&] { c.OnDestroyed(); });
  Unregister(c);
}

void World::FinishDestruction(SceneObject& object) {
  for (auto& c : object.components_) FinishComponentDestruction(*c);
  if (object.placement_.parent_) std::erase(object.placement_.parent_->placement_.children_, &object);
  object.placement_.parent_ = nullptr;
  // The children are cut loose before their own turn, so when a whole tree goes, a child's
  // OnDestroyed already sees no parent.
  for (auto* child : object.placement_.children_) child->placement_.parent_ = nullptr;
  object.placement_.children_.clear();
}

void World::DestroyPending() {
  // Destruction callbacks may destroy more; loop until nothing is pending. Every callback of a round runs
  // before anything of that round is freed.
  while (!pending_objects_.empty() || !pending_components_.empty()) {
    auto components = std::move(pending_components_);
    pending_components_.clear();
    auto objects = std::move(pending_objects_);
    pending_objects_.clear();
    // FinishDestruction covers all components of a destroyed object, so one that was also queued
    // on its own would be finished twice.
    std::erase_if(components, [](Component* c) { return c->owner_->destroyed_; });  // go with their object
    for (auto* c : components) FinishComponentDestruction(*c);
    for (auto* o : objects) FinishDestruction(*o);
    // The call lists hold plain pointers, so removed components must leave them before they are
    // freed below.
    CompactLists();
    for (auto* c : components)
      std::erase_if(c->owner_->components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o->destroyed_; });
  }
  // Needed even when nothing was destroyed: it also drops components whose unused_ bits were set
  // during the frame.
  CompactLists();
}

void World::CompactLists() {
  if (!lists_dirty_) return;
  lists_dirty_ = false;
  // Indexed by CallList. kAll has bit 0, so a component leaves that list only through removal.
  static constexpr std::uint8_t kBits[kListCount] = {0, Component::kFrameBit, Component::kLateBit,
                                                      Component::kFixedBit, Component::kGuiBit};
  for (int i = 0; i < kListCount; ++i) {
    std::uint8_t bit = kBits[i];
    std::erase_if(lists_[i], [bit](Component* c) { return c->removed_ || (c->unused_ & bit); });
  }
}

// ---- the loop -----------------------------------------------------------------------------------

template <class Fn>
void World::ForEach(CallList which, Fn&& fn) {
  // Components added during the pass run from the next pass on; ones that turn out not to implement the
  // callback leave the list at the next compaction.
  auto& list = lists_[which];
  // The count is fixed before the pass and entries are fetched by index, so additions may grow the
  // vector without being visited. hot_ is read at each entry's turn, so a component switched off
  // earlier in the pass is skipped.
  const std::size_t n = list.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (c->hot_ && !c->removed_) fn(*c);
  }
}

void World::Step(float unscaled_delta) {
  auto& t = Time::s_;
  if (unscaled_delta < 0) unscaled_delta = 0;
  t.unscaled_delta = unscaled_delta;
  t.delta = unscaled_delta * t.time_scale;
  t.unscaled_time += unscaled_delta;
  t.time += t.delta;
  t.frame_count += 1;

  // 1. posted work, log lines from other threads, frame-start services
  std::vector<std::function<void()>> posted;
  {
    // Swapped out under the lock and run after its release, so posted work may itself call Post;
    // what it adds waits for the next frame.
    std::lock_guard lock(posted_lock_);
    posted.swap(posted_);
  }
  for (auto& work : posted) Report(work);
  Debug::FlushMainThread();
  if (!frame_start_hooks_.Empty()) Report([&] { frame_start_hooks_.Raise(); });

  // 2. fixed steps
  t.fixed_accumulator += t.delta;
  int steps = 0;
  // Whole steps are taken and the rest is carried over: with a fixed delta of 0.02 and 0.05
  // accumulated, two steps run and 0.01 stays. With 1.0 accumulated, 8 of the 50 due steps run.
  while (t.fixed_accumulator >= t.fixed_delta && steps < 8) {
    t.fixed_accumulator -= t.fixed_delta;
    ++steps;
    t.in_fixed = true;
    ForEach(kFixed, [this](Component& c) {
      if (c.unused_ & Component::kFixedBit) return;
      Report([&] { c.OnFixedStep(); });
      if (c.unused_ & Component::kFixedBit) lists_dirty_ = true;
    });
    if (!fixed_step_hooks_.Empty()) Report([&] { fixed_step_hooks_.Raise(); });
    t.in_fixed = false;
  }
  if (steps == 8) t.fixed_accumulator = 0;  // a long hitch does not pile up steps

  // 3. start and per frame
  // Start comes before the first per-frame call, so every component passes here once.
  ForEach(kStartAndFrame, [this](Component& c) {
    if (!c.started_) {
      c.started_ = true;
      Report([&] { c.OnStarted(); });
      // OnStarted may have disabled or destroyed it; OnFrame is then skipped.
      if (!c.hot_) return;
    }
    if (c.unused_ & Component::kFrameBit) return;
    Report([&] { c.OnFrame(); });
    if (c.unused_ & Component::kFrameBit) lists_dirty_ = true;
  });

  // 4. routines
  ResumeRoutines(Phase::Frame);

  // 5. late
  ForEach(kLate, [this](Component& c) {
    // A component activated after the start pass has not started yet and gets its first late call
    // in a later frame.
    if (!c.started_ || (c.unused_ & Component::kLateBit)) return;
    Report([&] { c.OnLateFrame(); });
    if (c.unused_ & Component::kLateBit) lists_dirty_ = true;
  });

  // 6. render and GUI
  if (!render_hooks_.Empty()) Report([&] { render_hooks_.Raise(); });
  for (int pass = 0; pass < gui_passes_; ++pass) {
    current_gui_pass_ = pass;
    ForEach(kGui, [this](Component& c) {
      if (!c.started_ || (c.unused_ & Component::kGuiBit)) return;
      Report([&] { c.OnGuiPass(); });
      if (c.unused_ & Component::kGuiBit) lists_dirty_ = true;
    });
  }
  current_gui_pass_ = -1;

  // 7. end of frame
  ResumeRoutines(Phase::EndOfFrame);
  if (!end_of_frame_hooks_.Empty()) Report([&] { end_of_frame_hooks_.Raise(); });

  // 8. destruction
  DestroyPending();
}

void World::SetFocus(bool focused) {
  ForEach(kAll, [&](Component& c) { Report([&] { c.OnFocused(focused); }); });
}

void World::SetPaused(bool paused) {
  ForEach(kAll, [&](Component& c) { Report([&] { c.OnPaused(paused); }); });
}

void World::Quit() {
  if (quit_done_) return;
  // Set first, so a Quit from inside OnQuitting returns at once. ForEach visits hot components
  // only, so inactive ones are not told.
  quit_done_ = true;
  ForEach(kAll, [](Component& c) { Report([&] { c.OnQuitting(); }); });
}

void World::Post(std::function<void()> work) {
  std::lock_guard lock(posted_lock_);
  posted_.push_back(std::move(work));
}

// ---- routines -----------------------------------------------------------------------------------

RoutineId World::StartRoutine(Component& owner, Routine routine) {
  if (!routine.Valid()) return 0;
  auto r = std::make_unique<RunningRoutine>(RunningRoutine{next_routine_id_++, &owner, owner.Life(), routine.Release()});
  RunningRoutine& ref = *r;
  routines_.push_back(std::move(r));
  // Run at once up to the first wait.
  if (!Drive(ref, Phase::Frame)) End(ref);
  return ref.id;
}

void World::End(RunningRoutine& r) {
  if (r.top) r.top.destroy();
  // The empty handle marks the entry as finished, and ResumeRoutines skips it and sweeps it out at
  // its end. Erasing the entry here would disturb the loops over routines_ that call End.
  r.top = {};
}

void World::StopRoutine(RoutineId id) {
  for (auto& r : routines_)
    if (r->id == id) {
      if (r->running)
        r->stop = true;  // it is the one calling: end it once it suspends
      else
        End(*r);
    }
}

void World::StopRoutines(const Component& owner) {
  for (auto& r : routines_)
    if (r->owner == &owner) {
      if (r->running)
        r->stop = true;
      else
        End(*r);
    }
}

static bool Ready(const RoutineWait& w, bool end_of_frame) {
  using Kind = RoutineWait::Kind;
  switch (w.kind) {
    case Kind::None: return true;
    case Kind::EndOfFrame: return end_of_frame;
    // With w.frame 10, a frame count of 10 still waits and 11 resumes.
    case Kind::NextFrame: return !end_of_frame && Time::FrameCount() > w.frame;
    case Kind::ScaledUntil: return !end_of_frame && Time::TimeSinceStart() >= w.until;
    case Kind::RealUntil: return !end_of_frame && Time::RealtimeSinceStartup() >= w.until;
    case Kind::Until: return !end_of_frame && (!w.ready || w.ready());
  }
  return true;
}

// Resumes the innermost routine up to its next wait. If A awaits B, the chain is [A, B] and B's
// wait decides; when B ends, its frame is destroyed, A's wait is cleared and the loop resumes A in
// the same pass.
bool World::Drive(RunningRoutine& r, Phase phase) {
  using Handle = Routine::Handle;
  for (;;) {
    if (!r.top || r.stop) return false;
    // The innermost routine is the one that waits.
    std::vector<Handle> chain{r.top};
    while (chain.back().promise().child) chain.push_back(chain.back().promise().child);
    Handle leaf = chain.back();
    if (!Ready(leaf.promise().wait, phase == Phase::EndOfFrame)) return true;
    leaf.promise().wait = RoutineWait{};
    r.running = true;
    leaf.resume();
    r.running = false;
    // The step may have stopped this routine or destroyed its owner; returning false makes the
    // caller end it.
    if (r.stop || r.owner_life.expired()) return false;
    auto& p = leaf.promise();
    if (p.error) {
      Debug::LogException(p.error);
      return false;
    }
    if (p.child) continue;  // it awaited a nested routine: start that one at once
    if (!leaf.done()) return true;
    if (chain.size() == 1) return false;  // the top routine ended
    Handle parent = chain[chain.size() - 2];
    parent.promise().child.destroy();
    parent.promise().child = {};
    parent.promise().wait = RoutineWait{};  // resume the parent in the same pass
  }
}

void World::ResumeRoutines(Phase phase) {
  // Routines started during this pass wait for the next one.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RunningRoutine& r = *routines_[i];
    if (!r.top) continue;
    // The owner is checked before Drive, so no step runs on behalf of a component that is gone.
    if (r.owner_life.expired() || !Drive(r, phase)) End(r);
  }
  std::erase_if(routines_, [](const std::unique_ptr<RunningRoutine>& r) { return !r->top; });
}

}  // namespace engine
