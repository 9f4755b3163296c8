#pragma once
// GUIUtil: immediate-GUI helpers shared by the developer tools: one-time scaling of the skin to the screen
// density, a paged read-only text area for texts too long for one, and stacked tip windows with an "OK"
// button.
//
// Texts are paged by characters (code points), never inside one. Main thread only: a worker that has a tip
// to show hands it to the main thread first.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace diag {

class GUIUtil {
 public:
  static constexpr int maxContent = 15000;      // characters per text-area page
  static constexpr int tipWindowStartID = 1000;  // window id of the first tip

  static inline bool s_isInit = false;
  static inline int s_fontSize = 20;
  static inline int page = 0;
  static inline std::vector<std::string> tiplist;
  static inline engine::Vector2 TipsScrollPos{};

  static int FontSize() { return s_fontSize; }
  static void SetFontSize(int size) { s_fontSize = size; }
  // Half the screen's width and height (whole pixels), fixed when first asked for.
  static float TipWidth();
  static float TipHeight();

  // Scales the skin's fonts and scroll bars to the screen density; does its work once per run.
  static void SetGUIStyle();
  // A text area showing one page of `content`, the page label and the paging buttons.
  static void SafeTextArea(std::string_view content);
  // Opens one more tip window.
  static void ShowTips(std::string content);

  static void TipsGUI();
  static engine::Vector2 GetTipPos(int i);
  static void TipsWindow(int windowID);

  // "第<page + 1>页 共<pages>页".
  static std::string PageLabel(int page, long long pages);

  static void ResetForTests();

 private:
  static void TakeTipSize();
  static inline bool s_tipSizeTaken = false;
  static inline float s_tipWidth = 0;
  static inline float s_tipHeight = 0;
};

// Characters (code points) of UTF-8 text, and the part of it from character `first`, `count` long.
std::size_t CharacterCount(std::string_view text);
std::string_view CharacterSpan(std::string_view text, std::size_t first, std::size_t count);

}  // namespace diag
