#pragma once
// Gui: the immediate-mode debug GUI, called from components' OnGuiPass (and the chains fed from it).
//
// Every call describes one element now and gets the user's answer at once (a button was pressed, a field
// holds new text). The drawing is done by a backend: headless, RecordingGuiBackend (engine/ui/gui_recorder.h)
// keeps what was drawn and answers with injected clicks and text; on a desktop a Dear ImGui backend draws
// it. With no backend the calls draw nothing and answer "nothing happened".
//
// Two placements: explicit rectangles (Label(rect, ...), Window(...)) and automatic layout, where elements
// stack inside the current window, area or group (the GuiLayout calls). Screen space for rectangles here is
// the GUI's own: origin top-left, y down, in pixels.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_anchor.h"

namespace engine {

// How an element looks. 0 for a size means "the backend's default".
struct GuiStyle {
  std::string name;
  int fontSize = 0;
  bool richText = false;
  bool wordWrap = false;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float fixedWidth = 0;
  float fixedHeight = 0;
  Color textColor{1, 1, 1, 1};
};

// The named styles every element kind uses by default.
struct GuiSkin {
  GuiStyle box{"box"}, label{"label"}, button{"button"}, toggle{"toggle"}, textField{"textfield"},
      textArea{"textarea"}, window{"window"}, scrollView{"scrollview"};
  GuiStyle verticalScrollbar{"verticalscrollbar"}, verticalScrollbarThumb{"verticalscrollbarthumb"},
      verticalScrollbarUpButton{"verticalscrollbarupbutton"};
  GuiStyle horizontalScrollbar{"horizontalscrollbar"}, horizontalScrollbarThumb{"horizontalscrollbarthumb"},
      horizontalScrollbarLeftButton{"horizontalscrollbarleftbutton"};

  // A style by name, letter case ignored ("Box" finds box); null when there is none.
  const GuiStyle* FindStyle(std::string_view name) const;
};

// Size requests of a layout element; 0 leaves the size to the layout.
struct GuiOptions {
  float width = 0;
  float height = 0;
  bool expandWidth = false;
  bool expandHeight = false;
};

enum class GuiElementKind : std::uint8_t {
  Label, Box, Button, Toggle, TextField, TextArea,
  BeginWindow, EndWindow, FocusWindow,
  BeginScrollView, EndScrollView,
  BeginHorizontal, EndHorizontal, BeginVertical, EndVertical, BeginArea, EndArea,
  Space,
};

// One call as the backend sees it. Views into the caller's text: valid for the call only.
struct GuiElement {
  GuiElementKind kind = GuiElementKind::Label;
  std::string_view text;            // shown text, window title or field contents
  const GuiStyle* style = nullptr;  // never null when handed to a backend
  Color color{1, 1, 1, 1};          // tint of the whole element
  Color contentColor{1, 1, 1, 1};   // tint of its text
  Color backgroundColor{1, 1, 1, 1};
  std::optional<Rect> rect;         // explicit placement; empty inside a layout
  GuiOptions options;
  int windowId = 0;                 // windows
  bool value = false;               // toggles
  Vector2 scroll{};                 // scroll views
  int maxLength = -1;               // text fields
};

// The user's answer to one call.
struct GuiAnswer {
  bool pressed = false;               // buttons
  bool value = false;                 // toggles: the new state
  std::optional<std::string> text;    // fields: new contents when edited
  Vector2 scroll{};                   // scroll views: the new position
  std::optional<Rect> rect;           // windows: where the user moved it
};

class GuiBackend {
 public:
  virtual ~GuiBackend() = default;
  virtual GuiAnswer Draw(const GuiElement& element) = 0;
};

class Gui {
 public:
  static void SetBackend(std::shared_ptr<GuiBackend> backend);
  static const std::shared_ptr<GuiBackend>& Backend();

  // Colours applied to the elements that follow.
  static inline Color color{1, 1, 1, 1};
  static inline Color contentColor{1, 1, 1, 1};
  static inline Color backgroundColor{1, 1, 1, 1};
  static GuiSkin& Skin();

  static void Label(Rect rect, std::string_view text, const GuiStyle* style = nullptr);
  static void Box(Rect rect, std::string_view text, const GuiStyle* style = nullptr);
  static bool Button(Rect rect, std::string_view text, const GuiStyle* style = nullptr);
  static bool Toggle(Rect rect, bool value, std::string_view text, const GuiStyle* style = nullptr);
  static std::string TextField(Rect rect, std::string_view text, int maxLength = -1, const GuiStyle* style = nullptr);
  static std::string TextArea(Rect rect, std::string_view text, const GuiStyle* style = nullptr);

  // A window whose content `draw(id)` lays out; returns its rectangle after the user moved it.
  using WindowFunction = std::function<void(int windowId)>;
  static Rect Window(int id, Rect rect, const WindowFunction& draw, std::string_view title,
                     const GuiStyle* style = nullptr);
  static void BringWindowToFront(int id);

  // The system clipboard, as the text editor's copy fills it: kept here, and handed to the clipboard sink
  // when a backend has one (the desktop's). Only ever on the user's action: every program can read it.
  static void SetSystemCopyBuffer(std::string text);
  static const std::string& SystemCopyBuffer();
  static std::function<void(const std::string&)>& ClipboardSink();

  static Vector2 BeginScrollView(Rect rect, Vector2 scroll, Rect viewRect);
  static void EndScrollView();
  static void BeginGroup(Rect rect);
  static void EndGroup();

  // Back to a fresh process: default skin and colours, no backend.
  static void ResetForTests();

 private:
  friend class GuiLayout;
  static GuiAnswer Send(GuiElement element, const GuiStyle* style, const GuiStyle& fallback);
};

// The automatic-layout forms.
class GuiLayout {
 public:
  static void Label(std::string_view text, GuiOptions options = {}, const GuiStyle* style = nullptr);
  static void Box(std::string_view text, GuiOptions options = {}, const GuiStyle* style = nullptr);
  static bool Button(std::string_view text, GuiOptions options = {}, const GuiStyle* style = nullptr);
  static bool Toggle(bool value, std::string_view text, GuiOptions options = {}, const GuiStyle* style = nullptr);
  static std::string TextField(std::string_view text, GuiOptions options = {}, const GuiStyle* style = nullptr);
  static std::string TextArea(std::string_view text, GuiOptions options = {}, const GuiStyle* style = nullptr);
  static void Space(float pixels);

  static Rect Window(int id, Rect rect, const Gui::WindowFunction& draw, std::string_view title,
                     GuiOptions options = {});
  static Vector2 BeginScrollView(Vector2 scroll, GuiOptions options = {});
  static void EndScrollView();
  static void BeginHorizontal(GuiOptions options = {});
  static void EndHorizontal();
  static void BeginVertical(GuiOptions options = {});
  static void EndVertical();
  static void BeginArea(Rect rect);
  static void EndArea();
};

}  // namespace engine
