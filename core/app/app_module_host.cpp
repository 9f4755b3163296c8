/*
 * Passes the host component's callbacks on to the modules it owns, mostly through one loop that
 * guards each call separately. Two latches record how far the host has come: created_ and
 * started_. AddModule reads them to decide which hooks a late module must catch up on. The frame,
 * fixed-step, GUI and gizmo callbacks first make sure that the start hooks have run, while pause,
 * focus, quit and destroy do not.
 */
#include "core/app/app_module_host.h"

#include <string>

#include "engine/base/log.h"

namespace core {

template <class Hook>
void AppModuleHost::Each(std::string_view hook, bool enabledOnly, Hook&& call) {
  // By index, re-reading the size: a hook may add a module.
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    // Refers to the module itself and not to its slot in the vector, so it stays valid when a hook
    // adds a module and the vector reallocates.
    AppModuleBase& module = *modules_[i];
    if (enabledOnly && !module.Enable()) continue;
    engine::Guarded(module.GetModuleName() + " " + std::string(hook) + " ", [&] { call(module); });
  }
}

void AppModuleHost::CreateModule(AppModuleBase& module) {
  engine::Guarded(module.GetModuleName() + " OnCreate ", [&] { module.OnCreate(); });
  // Enable() is read after OnCreate, so a module that switches itself off there gets no OnEnable.
  if (module.Enable()) engine::Guarded(module.GetModuleName() + " OnEnable ", [&] { module.OnEnable(); });
}

AppModuleHost& AppModuleHost::AddModule(std::unique_ptr<AppModuleBase> module) {
  if (!module) return *this;
  AppModuleBase& added = *module;
  modules_.push_back(std::move(module));
  // Before creation a module is only stored, and OnCreated reaches it later. Once the host is
  // created but not started, OnStart is left to EnsureStarted.
  if (created_) {
    CreateModule(added);
    if (started_) engine::Guarded(added.GetModuleName() + " OnStart ", [&] { added.OnStart(); });
  }
  return *this;
}

AppModuleBase* AppModuleHost::GetModule(std::string_view name) const {
  for (const auto& m : modules_)
    if (m->GetModuleName() == name) return m.get();
  return nullptr;
}

void AppModuleHost::ReleaseCache() {
  Each("OnReleaseCache", false, [](AppModuleBase& m) { m.OnReleaseCache(); });
}

void AppModuleHost::ApplySettings(GameBootConfig& config) {
  for (const auto& m : modules_) config.ApplyTo(*m);
}

void AppModuleHost::OnCreated() {
  created_ = true;
  Each("OnCreate", false, [](AppModuleBase& m) { m.OnCreate(); });
  // A second pass, so that OnCreate has been tried on the whole list before the first OnEnable.
  Each("OnEnable", true, [](AppModuleBase& m) { m.OnEnable(); });
}

// The world may run a fixed step before a component's start; modules start before any per-frame hook.
void AppModuleHost::EnsureStarted() {
  if (started_) return;
  started_ = true;
  Each("OnStart", false, [](AppModuleBase& m) { m.OnStart(); });
}

void AppModuleHost::OnStarted() { EnsureStarted(); }

void AppModuleHost::OnFrame() {
  EnsureStarted();
  Each("OnUpdate", true, [](AppModuleBase& m) { m.OnUpdate(); });
}
void AppModuleHost::OnFixedStep() {
  EnsureStarted();
  Each("OnFixedUpdate", true, [](AppModuleBase& m) { m.OnFixedUpdate(); });
}
void AppModuleHost::OnLateFrame() {
  EnsureStarted();
  Each("OnLateUpdate", true, [](AppModuleBase& m) { m.OnLateUpdate(); });
}
void AppModuleHost::OnGuiPass() {
  EnsureStarted();
  Each("OnGUIUpdate", true, [](AppModuleBase& m) { m.OnGUIUpdate(); });
}
void AppModuleHost::OnGizmos() {
  EnsureStarted();
  Each("OnDrawGizmosUpdate", true, [](AppModuleBase& m) { m.OnDrawGizmosUpdate(); });
}
void AppModuleHost::OnPaused(bool paused) {
  Each("OnApplicationPause", false, [paused](AppModuleBase& m) { m.OnApplicationPause(paused); });
}
void AppModuleHost::OnFocused(bool focused) {
  Each("OnApplicationFocus", false, [focused](AppModuleBase& m) { m.OnApplicationFocus(focused); });
}
void AppModuleHost::OnQuitting() {
  Each("OnApplicationQuit", false, [](AppModuleBase& m) { m.OnApplicationQuit(); });
}
void AppModuleHost::OnDestroyed() {
  // A disabled module is passed over: it was either never enabled or had its OnDisable from
  // SetEnable.
  Each("OnDisable", true, [](AppModuleBase& m) { m.OnDisable(); });
  Each("OnDestroy", false, [](AppModuleBase& m) { m.OnDestroy(); });
}

}  // namespace core
