#pragma once
// GUIConsole: the on-screen console. It captures every engine log line of the run and shows them, 50 to a
// page, in a window over the right four fifths of the screen that a press of six or more fingers opens and
// closes. On a desktop, which cannot make that press, the F1 key toggles it as well.
//
// The log capture runs on whatever thread wrote the line; the list is guarded by one lock and keeps the
// most recent lines up to a bound (the oldest go first), so a long run cannot grow it without end.
// Everything else runs on the main thread in the application's per-frame and GUI chains.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "diagnostics/fps_counter.h"
#include "engine/base/log.h"
#include "engine/math/math.h"
#include "engine/base/multicast.h"
#include "engine/ui/rect_transform.h"

namespace diag {

class GUIConsole {
 public:
  struct ConsoleMessage {
    std::string message;
    std::string stackTrace;
    engine::LogType type = engine::LogType::Log;
  };

  static constexpr int margin = 3;
  static constexpr int c_perPageShowDebug = 50;
  static constexpr int kWindowId = 100;
  static constexpr std::size_t kDefaultMaxEntries = 20000;

  static inline engine::Multicast<> onUpdateCallback;    // end of every per-frame step
  static inline engine::Multicast<> onGUICallback;       // each GUI pass while shown, before the window
  static inline engine::Multicast<> onGUICloseCallback;  // each GUI pass while hidden
  static inline std::unique_ptr<FPSCounter> fpsCounter;
  static inline bool showGUI = false;
  static inline engine::Vector2 scrollPos{};
  static inline bool mTouching = false;
  static inline engine::Rect windowRect{};
  static inline int s_page = 0;

  // Creates the FPS counter and hooks the console into the per-frame and GUI chains and the log. Once.
  static void Init();
  static void HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type);
  static void ConsoleWindow(int windowID);

  static std::size_t EntryCount();
  // Lines kept at most; at the bound the oldest line makes room.
  static void SetMaxEntries(std::size_t count);
  // The label text and colour a line is shown with.
  static std::string LineText(const ConsoleMessage& entry);
  static engine::Color LineColor(engine::LogType type);

  // Back to a fresh process: unhooked, no lines, hidden, page 0.
  static void ResetForTests();

 private:
  static void OnUpdate();
  static void OnGUI();
  static void Clear();

  static inline std::mutex entries_lock_;
  static inline std::deque<ConsoleMessage> entries_;
  static inline std::size_t max_entries_ = kDefaultMaxEntries;
  static inline bool s_isInit = false;
  static inline engine::LogHandlerId s_logHandler = 0;
};

}  // namespace diag
