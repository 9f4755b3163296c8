#pragma once
// World: the scene and its loop. It owns every scene object, calls the components' callbacks in a fixed
// order each frame, runs routines, and defers destruction to the end of the frame.
//
// One world is current at a time (the one constructed last, while it lives): scene objects made with
// SceneObject::Create go into it. Tests make a fresh World per case and drive it with Step(dt).
//
// A frame (Step):
//   1. time advances; work posted from other threads runs; main-thread log lines are delivered;
//      the frame-start hooks run (HTTP completion, input sampling)
//   2. fixed steps due by scaled time: OnFixedStep, then the fixed-step hooks (physics)
//   3. per frame: OnStarted for components that have not started, then OnFrame, in the order added
//   4. routines waiting on frames and seconds resume
//   5. OnLateFrame
//   6. render hooks, then GUI passes (OnGuiPass, GuiPassesPerFrame times)
//   7. routines waiting for the end of the frame resume; end-of-frame hooks run
//   8. destroyed objects and components go away

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/base/multicast.h"
#include "engine/scene/routine.h"
#include "engine/scene/scene_object.h"

namespace engine {

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* TryCurrent();

  // Objects.
  SceneObject& CreateObject(std::string name);
  void Destroy(SceneObject& object);     // at the end of the frame
  void Destroy(Component& component);    // at the end of the frame
  void DestroyImmediate(SceneObject& object);
  SceneObject* Find(std::string_view name) const;  // first active object of that name, creation order
  std::vector<SceneObject*> RootObjects() const;
  std::size_t ObjectCount() const { return objects_.size(); }
  template <class T>
  T* FindComponent() const {
    for (auto* c : lists_[kAll])
      if (auto* t = dynamic_cast<T*>(c); t && c->hot_ && !c->removed_) return t;
    return nullptr;
  }

  // While building a scene or template, creation callbacks wait until every object of it exists; the
  // outermost End runs them in the order the components were added. Nests.
  void BeginDeferredCreation() { ++defer_depth_; }
  void EndDeferredCreation();

  // Destroys, at once, every object that is not marked to survive scene loads.
  void UnloadSceneObjects();

  // The loop.
  void Step(float unscaled_delta);
  void SetFocus(bool focused);
  void SetPaused(bool paused);
  void Quit();  // OnQuitting on every live component, in the order added; once
  bool HasQuit() const { return quit_done_; }
  int GuiPassesPerFrame() const { return gui_passes_; }
  void SetGuiPassesPerFrame(int passes) { gui_passes_ = passes < 0 ? 0 : passes; }
  int CurrentGuiPass() const { return current_gui_pass_; }  // 0 = layout, 1 = repaint, ...

  // Work from any thread, run on the main thread at the start of the next frame.
  void Post(std::function<void()> work);

  // Engine services that run each frame at fixed places (see the frame order above).
  Multicast<>& FrameStartHooks() { return frame_start_hooks_; }
  Multicast<>& FixedStepHooks() { return fixed_step_hooks_; }
  Multicast<>& RenderHooks() { return render_hooks_; }
  Multicast<>& EndOfFrameHooks() { return end_of_frame_hooks_; }

  // Routines.
  RoutineId StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineId id);
  void StopRoutines(const Component& owner);
  std::size_t RoutineCount() const { return routines_.size(); }

 private:
  friend class SceneObject;
  friend class Component;

  struct RunningRoutine {
    RoutineId id;
    Component* owner;
    LifeToken owner_life;
    Routine::Handle top;
    bool running = false;  // being resumed right now
    bool stop = false;     // stopped from inside its own step
  };
  enum class Phase { Frame, EndOfFrame };

  void Register(Component& c);
  void Unregister(Component& c);
  void Activate(Component& c);
  void Deactivate(Component& c);
  void ObjectActivityChanged(SceneObject& object);
  void MarkDestroyed(SceneObject& object);
  void FinishDestruction(SceneObject& object);
  void FinishComponentDestruction(Component& c);
  void DestroyPending();
  void ResumeRoutines(Phase phase);
  bool Drive(RunningRoutine& r, Phase phase);  // false when the routine ended
  void End(RunningRoutine& r);
  // Components in the order added, one list per kind of call; a component leaves a list once it shows
  // it does not implement that call, so per-frame passes touch only the components that do work.
  enum CallList { kAll, kStartAndFrame, kLate, kFixed, kGui, kListCount };
  template <class Fn>
  void ForEach(CallList which, Fn&& fn);
  void CompactLists();

  std::vector<std::unique_ptr<SceneObject>> objects_;
  std::vector<Component*> lists_[kListCount];
  bool lists_dirty_ = false;
  std::vector<SceneObject*> pending_objects_;
  std::vector<Component*> pending_components_;
  int defer_depth_ = 0;
  std::vector<Ref<Component>> deferred_;

  std::vector<std::unique_ptr<RunningRoutine>> routines_;
  RoutineId next_routine_id_ = 1;

  std::mutex posted_lock_;
  std::vector<std::function<void()>> posted_;

  Multicast<> frame_start_hooks_, fixed_step_hooks_, render_hooks_, end_of_frame_hooks_;
  int gui_passes_ = 2;
  int current_gui_pass_ = -1;
  bool quit_done_ = false;
};

}  // namespace engine
