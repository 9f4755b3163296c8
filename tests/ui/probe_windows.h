/*
 * Records what happens to a window as lines in one static journal, so a test can compare the whole
 * order of hooks and events. ProbeWindow writes a "hook" line from each overridden hook, and
 * JournalAllEvents adds an "event" line for each system event. A test calls RegisterProbes first,
 * which makes both window types known and empties the journal, and then reads the lines with Take.
 */
#pragma once
// Windows for the window-manager tests: every hook and every life-cycle event is written to one journal;
// SlowWindow's enter and exit animations take three frames.

#include <boost/describe/class.hpp>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/scene/routine.h"
#include "engine/reflect/type_registry.h"
#include "ui/ui_system_event.h"
#include "ui/ui_window_base.h"

namespace probe_windows {

struct Journal {
  static inline std::vector<std::string> lines;
  // Holds the bare hook name, such as OnOpen, and is compared with "hook OnOpen". While it is
  // empty, no hook throws.
  static inline std::string throwIn;  // a hook that throws
  static void Note(const std::string& line) {
    // Noted before the throw, so the failing hook still shows in the journal.
    lines.push_back(line);
    if (line == "hook " + throwIn) throw engine::Exception(throwIn + " failed");
  }
  static std::vector<std::string> Take() {
    auto out = std::move(lines);
    // A moved-from vector has no specified content, so it is emptied explicitly.
    lines.clear();
    return out;
  }
};

class ProbeWindow : public ui::UIWindowBase {
 public:
  void OnInit() override { Journal::Note("hook OnInit"); }
  void OnOpen() override { Journal::Note("hook OnOpen"); }
  void OnClose() override { Journal::Note("hook OnClose"); }
  void OnHide() override { Journal::Note("hook OnHide"); }
  void OnShow() override { Journal::Note("hook OnShow"); }
  void OnRefresh() override { Journal::Note("hook OnRefresh"); }
  void OnCompleteEnterAnim() override { Journal::Note("hook OnCompleteEnterAnim"); }
  void OnCompleteExitAnim() override { Journal::Note("hook OnCompleteExitAnim"); }
  void OnUIDestroy() override { Journal::Note("hook OnUIDestroy"); }
  BOOST_DESCRIBE_CLASS(ProbeWindow, (ui::UIWindowBase), (), (), ())
};

class SlowWindow : public ProbeWindow {
 public:
  static constexpr int kFrames = 3;
  engine::Routine EnterAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override {
    for (int i = 0; i < kFrames; ++i) co_await engine::NextFrame{};
    // Reports completion after the third wait, passing on the caller's callback and parameters.
    animComplete.Raise(*this, callBack, objs);
  }
  engine::Routine ExitAnim(ui::UIAnimCallBack animComplete, ui::UICallBack callBack, ui::UIParams objs) override {
    for (int i = 0; i < kFrames; ++i) co_await engine::NextFrame{};
    animComplete.Raise(*this, callBack, objs);
  }
  BOOST_DESCRIBE_CLASS(SlowWindow, (ProbeWindow), (), (), ())
};

inline void RegisterProbes() {
  engine::TypeRegistry::Instance().Register<ProbeWindow>();
  engine::TypeRegistry::Instance().Register<SlowWindow>();
  Journal::lines.clear();
  Journal::throwIn.clear();
}

// Writes every event of every window to the journal.
inline void JournalAllEvents() {
  // Covers the event values 0 to 12; the bound has to grow with the enum.
  for (int e = 0; e <= 12; ++e) {
    const auto event = static_cast<ui::UIEvent>(e);
    // The lambda copies `event`, since it runs long after this loop step has ended.
    ui::UISystemEvent::RegisterAllUIEvent(
        event, ui::UICallBack([event](ui::UIWindowBase&, const ui::UIParams&) {
          Journal::Note("event " + ui::UIEventName(event));
        }));
  }
}

}  // namespace probe_windows
