/*
 * Keeps window life-cycle callbacks in two tables, one by event and one by window name and event,
 * and raises them on Dispatch. Registering joins a callback to its key's entry and removing takes
 * it out again, logging an error if the key has no entry. Dispatch finds the per-name entry
 * through the name of the window's owner object, so registrations must use that name.
 */
#include "ui/ui_system_event.h"

#include "engine/base/log.h"
#include "ui/ui_window_base.h"

namespace ui {

// The table is indexed by the event's number, so its order must follow UIEvent: 7 gives
// "OnDestroy". A number outside 0 to 12 comes back as digits, 13 as "13".
std::string UIEventName(UIEvent e) {
  static constexpr const char* kNames[] = {"OnOpen",    "OnOpened",  "OnClose",          "OnClosed",
                                           "OnHide",    "OnShow",    "OnInit",           "OnDestroy",
                                           "OnRefresh", "OnStartEnterAnim", "OnCompleteEnterAnim",
                                           "OnStartExitAnim", "OnCompleteExitAnim"};
  const auto i = static_cast<std::int32_t>(e);
  return i >= 0 && i < 13 ? kNames[i] : std::to_string(i);
}

void UISystemEvent::RegisterAllUIEvent(UIEvent e, const UICallBack& CallBack) { s_allUIEvents[e].Combine(CallBack); }

void UISystemEvent::RemoveAllUIEvent(UIEvent e, const UICallBack& CallBack) {
  auto it = s_allUIEvents.find(e);
  if (it == s_allUIEvents.end()) {
    engine::Debug::LogError("RemoveAllUIEvent don't exits: " + UIEventName(e));
    return;
  }
  // The entry stays in the map even when its last callback is gone, which is why Dispatch also
  // tests the callback before raising it.
  it->second.Remove(CallBack);
}

void UISystemEvent::RegisterEvent(const std::string& UIName, UIEvent e, const UICallBack& CallBack) {
  // Both lookups create what is missing, so the first registration for a name needs no setup.
  s_singleUIEvents[UIName][e].Combine(CallBack);
}

void UISystemEvent::RemoveEvent(const std::string& UIName, UIEvent e, const UICallBack& CallBack) {
  auto byName = s_singleUIEvents.find(UIName);
  if (byName != s_singleUIEvents.end()) {
    if (auto it = byName->second.find(e); it != byName->second.end()) {
      it->second.Remove(CallBack);
      return;
    }
  }
  engine::Debug::LogError("RemoveEvent 不存在的事件！ UIName " + UIName + " UIEvent " + UIEventName(e));
}

void UISystemEvent::Dispatch(UIWindowBase* UI, UIEvent e, const UIParams& objs) {
  if (!UI) {
    engine::Debug::LogError("Dispatch UI is null!");
    return;
  }
  try {
    if (auto it = s_allUIEvents.find(e); it != s_allUIEvents.end() && it->second) it->second.Raise(*UI, objs);
  } catch (...) {
    engine::Debug::LogError("UISystemEvent Dispatch error:" + engine::ExceptionText(std::current_exception()));
  }
  try {
    // Looked up only after the any-window callbacks have run, so a per-name registration made by
    // one of them already takes part in this dispatch.
    auto byName = s_singleUIEvents.find(UI->Owner().Name());
    if (byName != s_singleUIEvents.end())
      if (auto it = byName->second.find(e); it != byName->second.end() && it->second) it->second.Raise(*UI, objs);
  } catch (...) {
    engine::Debug::LogError("UISystemEvent Dispatch error:" + engine::ExceptionText(std::current_exception()));
  }
}

void UISystemEvent::ResetForTests() {
  s_allUIEvents.clear();
  s_singleUIEvents.clear();
}

}  // namespace ui
