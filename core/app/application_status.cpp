/*
 * Keeps the windows a status has opened, in the order they were added, and reaches the window
 * manager only through the slots of ApplicationStatusManager. Closing takes a window off the list
 * before the manager is told. A kept reference can yield null, so searches and listings skip such
 * entries.
 */
#include "core/app/application_status.h"

#include <algorithm>

#include "core/app/application_status_manager.h"
#include "engine/base/log.h"

namespace core {

// The handle is taken by value, so the coroutine holds its own copy and does not depend on the
// caller's argument.
engine::Routine IApplicationStatus::InChangeScene(ChangSceneFinish handle) {
  engine::Guarded("", [&] {
    if (handle) handle();
  });
  // This makes the function a coroutine; there is nothing to wait for.
  co_return;
}

IStatusWindow* IApplicationStatus::OpenUI(const std::string& name) {
  auto& slots = ApplicationStatusManager::Slots();
  IStatusWindow* window = slots.open_window ? slots.open_window(name) : nullptr;
  // Only windows that opened are kept: an empty entry would be handed on to the window manager later.
  if (window) m_uiList.emplace_back(window);
  return window;
}

void IApplicationStatus::OpenUIAsync(const std::string& name) {
  auto& slots = ApplicationStatusManager::Slots();
  if (!slots.open_window_async) return;
  // The window joins the list only when the callback runs, so until then GetUI and CloseUI do not
  // find it.
  slots.open_window_async(name, [this](IStatusWindow* window) {
    if (window) m_uiList.emplace_back(window);
  });
}

IStatusWindow* IApplicationStatus::FindOpenWindow(const std::string& name) {
  auto& slots = ApplicationStatusManager::Slots();
  return slots.find_open_window ? slots.find_open_window(name) : nullptr;
}

void IApplicationStatus::LogNotOpen(const std::string& what) {
  engine::Debug::LogError("UI window no open from status :" + what);
}

void IApplicationStatus::CloseUI(IStatusWindow* ui, bool isPlayAnim) {
  // Compares pointers only; a null window goes straight to the not-open message, since it could
  // otherwise match a reference that yields null.
  auto it = ui ? std::find_if(m_uiList.begin(), m_uiList.end(), [ui](const WindowRef& r) { return r.Get() == ui; })
               : m_uiList.end();
  if (it == m_uiList.end()) {
    LogNotOpen(ui ? ui->ToString() : std::string());
    return;
  }
  m_uiList.erase(it);
  auto& slots = ApplicationStatusManager::Slots();
  if (slots.close_window) slots.close_window(ui, isPlayAnim);
}

void IApplicationStatus::CloseAllUI(bool isPlayAnim) {
  // The list is detached first, so windows opened or closed while the manager works do not disturb
  // the loop. With no close slot the status still forgets its windows.
  auto list = std::move(m_uiList);
  m_uiList.clear();
  auto& slots = ApplicationStatusManager::Slots();
  if (!slots.close_window) return;
  for (const auto& ref : list)
    if (IStatusWindow* w = ref.Get()) slots.close_window(w, isPlayAnim);
}

IStatusWindow* IApplicationStatus::GetUI(const std::string& name) const {
  for (const auto& ref : m_uiList)
    if (IStatusWindow* w = ref.Get(); w && w->WindowName() == name) return w;
  return nullptr;
}

// Top means last added, regardless of layer, and the result can be null even when the list is not
// empty.
IStatusWindow* IApplicationStatus::GetStatusTopUIWindow() const {
  return m_uiList.empty() ? nullptr : m_uiList.back().Get();
}

bool IApplicationStatus::SortUIWindow(const IStatusWindow& w, const IStatusWindow& b) {
  if (w.WindowLayer() != b.WindowLayer()) return w.WindowLayer() < b.WindowLayer();
  // Within a layer (one parent object per layer): earlier siblings first.
  return w.WindowSiblingIndex() < b.WindowSiblingIndex();
}

std::vector<IStatusWindow*> IApplicationStatus::GetUIList(bool isSort) const {
  std::vector<IStatusWindow*> out;
  for (const auto& ref : m_uiList)
    if (IStatusWindow* w = ref.Get()) out.push_back(w);
  // Without sorting, the order is that of opening. The stable sort keeps that order for windows
  // equal in both layer and sibling index.
  if (isSort)
    std::stable_sort(out.begin(), out.end(),
                     [](const IStatusWindow* a, const IStatusWindow* b) { return SortUIWindow(*a, *b); });
  return out;
}

}  // namespace core
