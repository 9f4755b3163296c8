/*
 * Collects engine log lines in a bounded list and draws them page by page in an immediate-mode
 * window. Init hooks up three entry points: HandleLog appends lines, OnUpdate flips showGUI, and
 * OnGUI reads that flag and hands ConsoleWindow to the GUI layer. The list and its bound are
 * touched only under entries_lock_, since lines may arrive from another thread, while the page,
 * scroll and visibility state has no lock.
 */
#include "diagnostics/gui_console.h"

#include <cmath>

#include "core/app/application_manager.h"
#include "diagnostics/gui_util.h"
#include "engine/base/application.h"
#include "engine/ui/gui.h"
#include "engine/input/input.h"

namespace diag {
namespace {

constexpr engine::Color kWhite{1, 1, 1, 1};
constexpr engine::Color kRed{1, 0, 0, 1};
constexpr engine::Color kYellow{1, 0.9215686f, 0.0156863f, 1};

}  // namespace

void GUIConsole::Init() {
  // A second Init would hook everything twice and show every line twice.
  if (s_isInit) return;
  s_isInit = true;
  fpsCounter = std::make_unique<FPSCounter>();
  fpsCounter->Init();
  core::ApplicationManager::s_OnApplicationUpdate.Add<&GUIConsole::OnUpdate>();
  core::ApplicationManager::s_OnApplicationOnGUI.Add<&GUIConsole::OnGUI>();
  s_logHandler = engine::Debug::AddThreadedHandler(&GUIConsole::HandleLog);
}

void GUIConsole::HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type) {
  std::lock_guard lock(entries_lock_);
  entries_.push_back(ConsoleMessage{message, stackTrace, type});
  while (entries_.size() > max_entries_) entries_.pop_front();
}

std::size_t GUIConsole::EntryCount() {
  std::lock_guard lock(entries_lock_);
  return entries_.size();
}

void GUIConsole::SetMaxEntries(std::size_t count) {
  std::lock_guard lock(entries_lock_);
  // Zero becomes 1, so the newest line survives every trim. Lowering the bound to 30 with 80 lines
  // stored drops the oldest 50 at once.
  max_entries_ = count > 0 ? count : 1;
  while (entries_.size() > max_entries_) entries_.pop_front();
}

void GUIConsole::Clear() {
  std::lock_guard lock(entries_lock_);
  entries_.clear();
}

std::string GUIConsole::LineText(const ConsoleMessage& entry) {
  if (entry.type == engine::LogType::Exception) return entry.message + " || " + entry.stackTrace;
  return entry.message;
}

engine::Color GUIConsole::LineColor(engine::LogType type) {
  switch (type) {
    case engine::LogType::Error:
    case engine::LogType::Exception: return kRed;
    case engine::LogType::Warning: return kYellow;
    default: return kWhite;
  }
}

void GUIConsole::OnUpdate() {
  const int touches = engine::Input::TouchCount();
  // mTouching holds the press until all fingers are up, so that it toggles once: touch counts of
  // 6, 7, 4, 6, 0, 6 flip showGUI twice.
  if (!mTouching && touches > 5) {
    mTouching = true;
    showGUI = !showGUI;
  } else if (touches == 0) {
    mTouching = false;
  }
  if (engine::Input::GetKeyDown(engine::Key::F1)) showGUI = !showGUI;
  if (!onUpdateCallback.Empty()) onUpdateCallback.Raise();
}

void GUIConsole::OnGUI() {
  if (!showGUI) {
    if (!onGUICloseCallback.Empty()) onGUICloseCallback.Raise();
    return;
  }
  GUIUtil::SetGUIStyle();
  if (!onGUICallback.Empty()) onGUICallback.Raise();
  const auto width = static_cast<float>(engine::Screen::Width());
  const auto height = static_cast<float>(engine::Screen::Height());
  // Worked out on each pass, so it follows a change of screen size. A 1000 by 500 screen gives x
  // 203, y 3, width 794 and height 494.
  windowRect = engine::Rect{0.2f * width + margin, margin, 0.8f * width - 2 * margin, height - 2 * margin};
  engine::GuiLayout::Window(kWindowId, windowRect, &GUIConsole::ConsoleWindow, "Console");
}

void GUIConsole::ConsoleWindow(int) {
  using engine::Gui;
  using engine::GuiLayout;
  scrollPos = GuiLayout::BeginScrollView(scrollPos);
  std::vector<ConsoleMessage> shown;
  std::size_t count = 0;
  {
    // Copies one page and lets go of the lock before drawing, so logging threads do not wait for
    // GUI calls and a line logged while drawing can take the lock.
    std::lock_guard lock(entries_lock_);
    count = entries_.size();
    const std::size_t first = static_cast<std::size_t>(s_page) * c_perPageShowDebug;
    const std::size_t last = std::min(first + c_perPageShowDebug, count);
    for (std::size_t i = first; i < last; ++i) shown.push_back(entries_[i]);
  }
  for (const auto& entry : shown) {
    Gui::contentColor = LineColor(entry.type);
    GuiLayout::Label(LineText(entry));
  }
  // The colour is global GUI state; without this the last line's colour would tint the label and
  // buttons below.
  Gui::contentColor = kWhite;
  GuiLayout::EndScrollView();

  // 120 lines make 2.4, rounded up to 3 pages. An empty list makes 0 pages, which is why the
  // last-page button tests for it.
  const auto pages = static_cast<long long>(std::ceil(static_cast<float>(count) / c_perPageShowDebug));
  GuiLayout::BeginHorizontal();
  GuiLayout::Label(GUIUtil::PageLabel(s_page, pages));
  if (s_page >= 1 && GuiLayout::Button("上一页")) --s_page;
  // With 100 lines, page 0 offers this button (50 < 100) and page 1 does not draw it (100 < 100
  // fails).
  if (static_cast<std::size_t>(s_page + 1) * c_perPageShowDebug < count && GuiLayout::Button("下一页")) ++s_page;
  GuiLayout::EndHorizontal();
  GuiLayout::BeginHorizontal();
  if (GuiLayout::Button("首页")) s_page = 0;
  if (GuiLayout::Button("末页")) s_page = count == 0 ? 0 : static_cast<int>(pages - 1);
  GuiLayout::EndHorizontal();
  if (GuiLayout::Button("Clear")) Clear();
}

void GUIConsole::ResetForTests() {
  if (s_isInit) {
    engine::Debug::RemoveHandler(s_logHandler);
    auto& update = core::ApplicationManager::s_OnApplicationUpdate;
    auto& gui = core::ApplicationManager::s_OnApplicationOnGUI;
    update.Remove<&GUIConsole::OnUpdate>();
    gui.Remove<&GUIConsole::OnGUI>();
    // Both removals need the counter's address, so they come before the reset below frees it.
    if (fpsCounter) {
      update.Remove<&FPSCounter::OnUpdate>(fpsCounter.get());
      gui.Remove<&FPSCounter::OnGUI>(fpsCounter.get());
    }
  }
  s_isInit = false;
  fpsCounter.reset();
  onUpdateCallback.Clear();
  onGUICallback.Clear();
  onGUICloseCallback.Clear();
  showGUI = false;
  scrollPos = {};
  mTouching = false;
  windowRect = {};
  s_page = 0;
  SetMaxEntries(kDefaultMaxEntries);
  Clear();
}

}  // namespace diag
