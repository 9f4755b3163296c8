/*
 * Switches the application between status objects looked up by name, and forwards the per-frame
 * update and GUI calls to the current one. EnterStatusLogic first checks that the name can become
 * a status, then takes one of two paths. With a fade and a current status, the fade's callback
 * runs DarkPoint to do the exit and entry; otherwise both happen within the call. Both paths get
 * the object from the cache through GetStatus and finish in EnterCurrent. The subscription made in
 * Init drives AppUpdate, which also advances the undrawn fade.
 */
#include "core/app/application_status_manager.h"

#include "core/app/application_manager.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/reflect/type_registry.h"

namespace core {
namespace {

// The switch's timing while no screen fade is installed: the same three times on unscaled time, drawn by
// nobody. A new fade first completes the pending steps of the running one, as the real fade does.
struct UndrawnFade {
  bool running = false;
  float elapsed = 0;
  // Both marks are measured from Start on the same clock as elapsed: times of 0.2, 0.1 and 0.2
  // give dark_at 0.2 and clear_at 0.5.
  float dark_at = 0;
  float clear_at = 0;
  std::function<void()> at_dark;
  std::function<void()> at_clear;

  // Pending steps are completed before the fields are overwritten; otherwise the status switch
  // held in the earlier at_dark would be lost.
  void Start(float in, float delay, float out, std::function<void()> dark, std::function<void()> clear) {
    CompletePending();
    running = true;
    elapsed = 0;
    dark_at = in;
    clear_at = in + delay + out;
    at_dark = std::move(dark);
    at_clear = std::move(clear);
    // With no darkening time the switch happens inside Start; clearing still waits for a Tick.
    if (dark_at <= 0) RunDark();
  }
  void CompletePending() {
    if (!running) return;
    RunDark();
    RunClear();
  }
  void Tick(float dt) {
    if (!running) return;
    elapsed += dt;
    if (elapsed >= dark_at) RunDark();
    // One long frame can finish the fade: with marks 0.2 and 0.5, a dt of 0.6 runs dark and then
    // clear in the same call. The fields are read again here because at_dark may have started a
    // new fade and set elapsed back to 0.
    if (running && elapsed >= clear_at) RunClear();
  }
  void RunDark() {
    // The callback is emptied before it is called, so later ticks past dark_at do nothing and a
    // callback that starts another fade can't run itself again.
    if (auto fn = std::exchange(at_dark, nullptr)) fn();
  }
  void RunClear() {
    running = false;
    if (auto fn = std::exchange(at_clear, nullptr)) fn();
  }
};

UndrawnFade& Fade() {
  static UndrawnFade fade;
  return fade;
}

// Set when the fade slot is called and cleared by the completion callback handed to it, so
// IsFading depends on the installed fade making that call.
bool g_real_fade_running = false;

std::string WithText(const char* prefix, const std::string& name, std::exception_ptr e) {
  return std::string(prefix) + name + " " + engine::ExceptionText(e);
}

// Runs `fn` in a guard that logs prefix + name + the exception's full text.
bool GuardedStep(const char* prefix, const std::string& name, const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (...) {
    engine::Debug::LogError(WithText(prefix, name, std::current_exception()));
    return false;
  }
}

}  // namespace

StatusSlots& ApplicationStatusManager::Slots() {
  static StatusSlots slots;
  return slots;
}

// Owns the statuses. Raw pointers handed out, s_currentAppStatus included, stay valid until
// ResetForTests clears the map, since single entries aren't erased here.
std::map<std::string, std::unique_ptr<IApplicationStatus>, std::less<>>& ApplicationStatusManager::Cache() {
  static std::map<std::string, std::unique_ptr<IApplicationStatus>, std::less<>> cache;
  return cache;
}

void ApplicationStatusManager::Init() {
  ApplicationManager::s_OnApplicationUpdate.Add<&ApplicationStatusManager::AppUpdate>();
  ApplicationManager::s_OnApplicationOnGUI.Add<&ApplicationStatusManager::AppOnGUI>();
}

// The name changes only when a switch takes effect, so while the screen is still darkening the old
// status counts as current. ForceEnterStatus skips this comparison and can re-enter the same
// status.
void ApplicationStatusManager::EnterStatus(const std::string& statusName, bool isFade) {
  if (statusName == s_currentAppStatusName) return;
  EnterStatusLogic(statusName, isFade);
}

// Checks without constructing anything, so creation can still fail later, for instance when
// OnCreate throws.
bool ApplicationStatusManager::CanCreate(const std::string& statusName) {
  if (Cache().contains(statusName)) return true;
  const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find(statusName);
  if (!type) {
    engine::Debug::LogError("EnterStatus Error: no status class ->" + statusName + "<-");
    return false;
  }
  if (!type->IsA(engine::TypeOf<IApplicationStatus>()) || !type->Creatable()) {
    engine::Debug::LogError("EnterStatus Error: ->" + statusName + "<- is not a status that can be created");
    return false;
  }
  return true;
}

void ApplicationStatusManager::EnterStatusLogic(const std::string& statusName, bool isFade) {
  // A name that cannot become a status leaves the current one alone (nothing exited, no names changed).
  if (!CanCreate(statusName)) return;

  if (isFade && s_currentAppStatus) {
    auto& slots = Slots();
    if (slots.set_event_system_enable) slots.set_event_system_enable(false);
    // The name is captured by copy because the callback may run after this call has returned and
    // the caller's string is gone.
    auto at_dark = [statusName] { DarkPoint(statusName); };
    if (slots.fade_in_to_out) {
      // Set before the call, so a fade that completes within it still leaves the flag false.
      g_real_fade_running = true;
      slots.fade_in_to_out(s_fadeInTime, s_afterInDelayTime, s_fadeOutTime, at_dark,
                           [] { g_real_fade_running = false; });
    } else {
      Fade().Start(s_fadeInTime, s_afterInDelayTime, s_fadeOutTime, at_dark, nullptr);
    }
    return;
  }

  if (!isFade && s_currentAppStatus) {
    IApplicationStatus* old = s_currentAppStatus;
    old->CloseAllUI(true);
    // An exception from OnExitStatus also skips the memory check here, but the switch goes on.
    // DarkPoint guards only the exit, so its memory check runs either way.
    GuardedStep("EnterStatus Exception ", statusName, [old] {
      old->OnExitStatus();
      MemoryCheck();
    });
  }
  if (!MakeCurrent(statusName)) return;
  EnterCurrent(statusName);
}

void ApplicationStatusManager::DarkPoint(const std::string& statusName) {
  auto& slots = Slots();
  // Done first, so input is on again even if creating the new status fails below.
  if (slots.set_event_system_enable) slots.set_event_system_enable(true);
  if (IApplicationStatus* old = s_currentAppStatus) {
    old->CloseAllUI(false);
    GuardedStep("OnExitStatus Exception ", statusName, [old] { old->OnExitStatus(); });
  }
  MemoryCheck();  // unguarded
  // The status is made before the names move, so a failed creation leaves the machine where it was.
  IApplicationStatus* next = nullptr;
  try {
    next = GetStatus(statusName);
  } catch (...) {
    engine::Debug::LogError(WithText("EnterStatus Exception ", statusName, std::current_exception()));
    return;
  }
  // The old name is saved before it is replaced: going from "A" to "B" leaves last "A" and current
  // "B".
  s_lastAppStatusName = s_currentAppStatusName;
  s_currentAppStatusName = statusName;
  engine::Debug::Log("Enter " + statusName);
  if (auto* app = ApplicationManager::Existing()) app->currentStatus = statusName;
  s_currentAppStatus = next;
  EnterCurrent(statusName);
}

// Moves the names and the current pointer together, and only after GetStatus succeeds. On an
// exception it logs, returns false and changes none of them.
bool ApplicationStatusManager::MakeCurrent(const std::string& statusName) {
  IApplicationStatus* next = nullptr;
  try {
    next = GetStatus(statusName);
  } catch (...) {
    engine::Debug::LogError(WithText("EnterStatus Exception ", statusName, std::current_exception()));
    return false;
  }
  s_lastAppStatusName = s_currentAppStatusName;
  s_currentAppStatusName = statusName;
  if (auto* app = ApplicationManager::Existing()) app->currentStatus = statusName;
  s_currentAppStatus = next;
  return true;
}

// Keeps the pointer in a local, so listeners are told of the status entered here even if
// OnEnterStatus switches to another. The two guards are separate: a failed entry is logged, the
// status stays current and listeners still hear of it.
void ApplicationStatusManager::EnterCurrent(const std::string& statusName) {
  IApplicationStatus* current = s_currentAppStatus;
  GuardedStep("EnterStatus Exception ", statusName, [current] { current->OnEnterStatus(); });
  if (!OnStatusChangeCallBack.Empty())
    GuardedStep("EnterStatus Exception ", statusName, [current] { OnStatusChangeCallBack.Raise(current); });
}

// Frees memory only when both slots are filled and the first one answers true.
void ApplicationStatusManager::MemoryCheck() {
  auto& slots = Slots();
  if (slots.need_release_memory && slots.need_release_memory() && slots.free_memory) slots.free_memory();
}

// Switches at once without a fade, guards or the change callback, so exceptions reach the caller.
void ApplicationStatusManager::EnterTestModel(const std::string& statusName) {
  if (IApplicationStatus* old = s_currentAppStatus) {
    old->CloseAllUI(true);
    old->OnExitStatus();
  }
  s_currentAppStatus = GetStatus(statusName);
  // Test data goes in before OnEnterStatus, so the entry can already use it.
  if (ApplicationManager::AppMode() != AppMode::Release) s_currentAppStatus->EnterStatusTestData();
  s_currentAppStatus->OnEnterStatus();
}

IApplicationStatus* ApplicationStatusManager::GetStatus(const std::string& statusName) {
  auto& cache = Cache();
  if (auto it = cache.find(statusName); it != cache.end()) return it->second.get();
  return CreateStatus(statusName);
}

// Returns the cached object if there is one, so a second call with the same name neither builds a
// new status nor runs OnCreate again.
IApplicationStatus* ApplicationStatusManager::CreateStatus(const std::string& statusName) {
  auto& cache = Cache();
  if (auto it = cache.find(statusName); it != cache.end()) return it->second.get();
  auto& registry = engine::TypeRegistry::Instance();
  const engine::TypeInfo* type = registry.Find(statusName);
  if (!type) throw engine::Exception("Status class not found ->" + statusName + "<-");
  if (!type->IsA(engine::TypeOf<IApplicationStatus>()))
    throw engine::Exception("Invalid cast: ->" + statusName + "<- is not an IApplicationStatus");
  std::unique_ptr<IApplicationStatus> status = registry.Create<IApplicationStatus>(statusName);
  if (!status) throw engine::Exception("Status can not be created ->" + statusName + "<-");
  status->OnCreate();  // an exception leaves nothing cached
  IApplicationStatus* raw = status.get();
  cache.emplace(statusName, std::move(status));
  return raw;
}

// Takes effect from the next faded switch; an undrawn fade under way keeps the times it copied in
// Start.
void ApplicationStatusManager::SetFadeTime(float fadeInTime, float afterInDelayTime, float fadeOutTime) {
  s_fadeInTime = fadeInTime;
  s_afterInDelayTime = afterInDelayTime;
  s_fadeOutTime = fadeOutTime;
}

void ApplicationStatusManager::AppUpdate() {
  // The fade ticks first, so a status entered at the dark point gets its first OnUpdate in the
  // same frame.
  Fade().Tick(engine::Time::UnscaledDeltaTime());
  if (s_currentAppStatus) s_currentAppStatus->OnUpdate();
}

void ApplicationStatusManager::AppOnGUI() {
  if (s_currentAppStatus) s_currentAppStatus->OnGUI();
}

bool ApplicationStatusManager::IsFading() { return Fade().running || g_real_fade_running; }

void ApplicationStatusManager::ResetForTests() {
  // Replacing the fade drops its pending callbacks without running them.
  Fade() = UndrawnFade{};
  g_real_fade_running = false;
  // Cleared before the cache destroys the statuses, so the pointer never refers to a deleted
  // object.
  s_currentAppStatus = nullptr;
  s_lastAppStatusName.clear();
  s_currentAppStatusName.clear();
  OnStatusChangeCallBack.Clear();
  SetFadeTime(0.2f, 0.1f, 0.2f);
  Slots() = StatusSlots{};
  Cache().clear();
}

}  // namespace core
