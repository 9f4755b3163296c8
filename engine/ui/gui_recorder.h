#pragma once
// RecordingGuiBackend: the headless immediate GUI. It keeps every element drawn, with the frame and GUI
// pass it was drawn in and the window it lies in, and answers calls from what a test injected: a click on
// the next button (or toggle) with a given text, new text for the next field holding a given text.
//
// Queries look at the last pass drawn unless a test asks for everything.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/gui.h"

namespace engine {

struct GuiRecord {
  GuiElementKind kind = GuiElementKind::Label;
  std::string text;
  GuiStyle style;
  Color contentColor{1, 1, 1, 1};
  std::optional<Rect> rect;
  GuiOptions options;
  int windowId = 0;       // the element's own id for windows, else the innermost window it lies in (0: none)
  bool value = false;
  Vector2 scroll{};
  int depth = 0;          // nesting of windows, areas, groups and scroll views
  std::int64_t frame = 0;
  int pass = -1;
};

class RecordingGuiBackend final : public GuiBackend {
 public:
  GuiAnswer Draw(const GuiElement& element) override;

  // Injections, each used once by the first element that matches it.
  void Click(std::string_view text);
  void EnterText(std::string_view current, std::string replacement);
  void MoveWindow(int windowId, Rect rect);
  void Scroll(Vector2 position);  // for the next scroll view
  std::size_t PendingClicks() const { return clicks_.size(); }

  // Everything drawn since the last Clear, or only the last pass drawn.
  const std::vector<GuiRecord>& All() const { return records_; }
  std::vector<GuiRecord> LastPass() const;
  // Elements of the last pass of `kind`, in order; with `windowId` > 0 only those inside that window.
  std::vector<GuiRecord> Of(GuiElementKind kind, int windowId = 0) const;
  std::vector<std::string> Texts(GuiElementKind kind, int windowId = 0) const;
  bool Has(GuiElementKind kind, std::string_view text) const;
  void Clear() { records_.clear(); }

 private:
  struct Typing {
    std::string current, replacement;
  };
  struct Moving {
    int id;
    Rect rect;
  };
  std::vector<GuiRecord> records_;
  std::deque<std::string> clicks_;
  std::deque<Typing> typing_;
  std::vector<Moving> moves_;
  std::deque<Vector2> scrolls_;
  std::vector<int> windows_;  // open windows, innermost last
  int depth_ = 0;
};

}  // namespace engine
