#include "core/app/scene_behaviour_manager.h"

#include <algorithm>

#include "core/app/scene_behaviour_runtime.h"

namespace core {

void SceneBehaviourExtend::OnEnabled() { SceneBehaviourManager::Add(*this); }

void SceneBehaviourExtend::OnDestroyed() { SceneBehaviourManager::Remove(*this); }

void SceneBehaviourManager::Init() {
  // Once per runtime: a new world brings a new runtime, which needs the passes again.
  if (s_attachedTo) return;
  SceneBehaviourRuntime* runtime = SceneBehaviourRuntime::Instance();
  if (!runtime) return;
  runtime->OnUpdate.Add<&SceneBehaviourManager::OnUpdate>();
  runtime->OnFixedUpdate.Add<&SceneBehaviourManager::OnFixedUpdate>();
  runtime->OnLateUpdate.Add<&SceneBehaviourManager::OnLateUpdate>();
  runtime->OnGUIUpdate.Add<&SceneBehaviourManager::OnGUIUpdate>();
  s_attachedTo = runtime;
}

void SceneBehaviourManager::Add(SceneBehaviourExtend& ex) {
  Init();
  if (s_passDepth == 0) std::erase_if(mlist, [](const auto& r) { return !r; });
  if (std::any_of(mlist.begin(), mlist.end(), [&](const auto& r) { return r.Get() == &ex; })) return;
  mlist.emplace_back(&ex);
  // Stable, so components of one level keep the order they joined in.
  std::stable_sort(mlist.begin(), mlist.end(), [](const auto& a, const auto& b) {
    if (!a || !b) return static_cast<bool>(b) && !a;  // gone ones first; they are skipped and pruned
    return Compare(*a, *b) < 0;
  });
}

void SceneBehaviourManager::Remove(SceneBehaviourExtend& ex) {
  Init();
  auto it = std::find_if(mlist.begin(), mlist.end(), [&](const auto& r) { return r.Get() == &ex; });
  if (it == mlist.end()) return;
  if (s_passDepth > 0) {
    // Erasing now would shift the pass's indices and skip the next component: leave a hole instead.
    it->Reset();
    s_removedDuringPass = true;
  } else {
    mlist.erase(it);
  }
}

int SceneBehaviourManager::Compare(const SceneBehaviourExtend& m1, const SceneBehaviourExtend& m2) {
  if (m1.callLevel > m2.callLevel) return 1;
  if (m1.callLevel == m2.callLevel) return 0;
  return -1;
}

template <class Hook>
void SceneBehaviourManager::CallAll(Hook hook) {
  struct Depth {
    Depth() { ++s_passDepth; }
    ~Depth() {
      if (--s_passDepth == 0 && s_removedDuringPass) {
        s_removedDuringPass = false;
        std::erase_if(mlist, [](const auto& r) { return !r; });
      }
    }
  } depth;
  // By index with the length read again each time: components that join during the pass run in it too.
  for (std::size_t i = 0; i < mlist.size(); ++i) {
    if (SceneBehaviourExtend* ex = mlist[i].Get()) (ex->*hook)();
  }
}

void SceneBehaviourManager::OnUpdate() { CallAll(&SceneBehaviourExtend::OnUpdate); }
void SceneBehaviourManager::OnFixedUpdate() { CallAll(&SceneBehaviourExtend::OnFixedUpdate); }
void SceneBehaviourManager::OnLateUpdate() { CallAll(&SceneBehaviourExtend::OnLateUpdate); }
void SceneBehaviourManager::OnGUIUpdate() { CallAll(&SceneBehaviourExtend::OnGUIUpdate); }

std::vector<SceneBehaviourExtend*> SceneBehaviourManager::Components() {
  std::vector<SceneBehaviourExtend*> out;
  for (const auto& r : mlist)
    if (SceneBehaviourExtend* ex = r.Get()) out.push_back(ex);
  return out;
}

}  // namespace core
