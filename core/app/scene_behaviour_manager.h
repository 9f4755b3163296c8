#pragma once
// SceneBehaviourExtend and SceneBehaviourManager: components whose per-frame hooks are driven centrally, in
// an order set per component (`callLevel`, lower first), instead of in the order they were added.
//
// A component joins the manager when it is enabled and leaves it when it is destroyed; disabling it does not
// take it out, so a disabled component is still called. The manager hangs its four passes on the callback
// fields of SceneBehaviourRuntime. The hooks run unguarded: an exception ends that pass for the frame.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/object.h"

namespace core {

class SceneBehaviourRuntime;

class SceneBehaviourExtend : public engine::Component {
 public:
  std::int32_t callLevel = 1;  // the place in the central order: lower runs first

  // The hooks, in slot order; empty here.
  virtual void OnUpdate() {}
  virtual void OnFixedUpdate() {}
  virtual void OnLateUpdate() {}
  virtual void OnGUIUpdate() {}

  void UpdateEx() { OnUpdate(); }
  void FixedUpdateEx() { OnFixedUpdate(); }
  void LateUpdateEx() { OnLateUpdate(); }
  void OnGUIEx() { OnGUIUpdate(); }

  BOOST_DESCRIBE_CLASS(SceneBehaviourExtend, (engine::Component), (callLevel), (), ())

 protected:
  // Joining and leaving: a subclass that overrides these calls them too.
  void OnEnabled() override;
  void OnDestroyed() override;
};

class SceneBehaviourManager {
 public:
  // Hangs the manager's passes on the runtime, once per runtime instance.
  static void Init();
  static void Add(SceneBehaviourExtend& ex);
  static void Remove(SceneBehaviourExtend& ex);
  // 1 when m1 runs after m2, 0 when they share a level, -1 when m1 runs first.
  static int Compare(const SceneBehaviourExtend& m1, const SceneBehaviourExtend& m2);

  static void OnUpdate();
  static void OnFixedUpdate();
  static void OnLateUpdate();
  static void OnGUIUpdate();

  // The components in call order; for tests and tools.
  static std::vector<SceneBehaviourExtend*> Components();

 private:
  template <class Hook>
  static void CallAll(Hook hook);

  // Weak, so that a component that went away without leaving (its world torn down) is simply skipped.
  static inline std::vector<engine::Ref<SceneBehaviourExtend>> mlist;
  static inline engine::Ref<SceneBehaviourRuntime> s_attachedTo;  // the runtime the passes hang on
  static inline int s_passDepth = 0;
  static inline bool s_removedDuringPass = false;
};

}  // namespace core
