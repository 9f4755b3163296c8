/*
 * Turns each drawing call into a GuiElement, hands it to the backend and gives the caller the part
 * of the answer it needs. Placed builds elements with a rectangle, Laid those for automatic
 * layout, and both reach the backend through Gui::Send. Widget state is not kept here: toggle
 * values, field texts, scroll positions and window rectangles go in with a call and come back from
 * it, so the caller must store them for the next pass. Begin calls need their matching End from
 * the caller, except for windows, which send both themselves.
 */
#include "engine/ui/gui.h"

#include <algorithm>
#include <cctype>

namespace engine {
namespace {

// A function-local static is built on first use, so code that runs during static initialisation
// also finds it ready.
std::shared_ptr<GuiBackend>& BackendSlot() {
  static std::shared_ptr<GuiBackend> backend;
  return backend;
}

GuiSkin& SkinSlot() {
  static GuiSkin skin;
  return skin;
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts are needed since std::tolower is undefined for negative char values.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

GuiElement Make(GuiElementKind kind, std::string_view text = {}) {
  GuiElement e;
  e.kind = kind;
  e.text = text;
  return e;
}

GuiElement Placed(GuiElementKind kind, Rect rect, std::string_view text) {
  GuiElement e = Make(kind, text);
  e.rect = rect;
  return e;
}

GuiElement Laid(GuiElementKind kind, std::string_view text, GuiOptions options) {
  GuiElement e = Make(kind, text);
  e.options = options;
  return e;
}

// An unset text means "not edited" and returns the caller's own; an empty string is a real edit
// that clears the field.
std::string Edited(const GuiAnswer& answer, std::string_view text) {
  return answer.text ? *answer.text : std::string(text);
}

}  // namespace

// Compares the styles' name fields, not the member names, so a style given another name is found
// under that one. With equal names the first in this list wins.
const GuiStyle* GuiSkin::FindStyle(std::string_view name) const {
  for (const GuiStyle* s : {&box, &label, &button, &toggle, &textField, &textArea, &window, &scrollView,
                            &verticalScrollbar, &verticalScrollbarThumb, &verticalScrollbarUpButton,
                            &horizontalScrollbar, &horizontalScrollbarThumb, &horizontalScrollbarLeftButton})
    if (SameName(s->name, name)) return s;
  return nullptr;
}

void Gui::SetBackend(std::shared_ptr<GuiBackend> backend) { BackendSlot() = std::move(backend); }
const std::shared_ptr<GuiBackend>& Gui::Backend() { return BackendSlot(); }
GuiSkin& Gui::Skin() { return SkinSlot(); }

void Gui::ResetForTests() {
  BackendSlot().reset();
  // Assigned in place, so references and style pointers taken from Skin stay valid and show the
  // defaults again.
  SkinSlot() = GuiSkin{};
  color = contentColor = backgroundColor = Color{1, 1, 1, 1};
}

// The one way to the backend. The element is a copy, so filling in style and colours leaves the
// caller's untouched. Colours are read at this moment: changing Gui::color affects only elements
// sent afterwards.
GuiAnswer Gui::Send(GuiElement element, const GuiStyle* style, const GuiStyle& fallback) {
  const auto& backend = BackendSlot();
  if (!backend) {
    // Echoing the input is what makes "nothing happened" true for callers that store the result: a
    // toggle that was on stays on, a scroll view keeps its position and a window its place. A
    // button reports false and a field gets its own text back.
    GuiAnswer quiet;
    quiet.value = element.value;
    quiet.scroll = element.scroll;
    quiet.rect = element.rect;
    return quiet;
  }
  element.style = style ? style : &fallback;
  element.color = color;
  element.contentColor = contentColor;
  element.backgroundColor = backgroundColor;
  return backend->Draw(element);
}

void Gui::Label(Rect rect, std::string_view text, const GuiStyle* style) {
  Send(Placed(GuiElementKind::Label, rect, text), style, Skin().label);
}
void Gui::Box(Rect rect, std::string_view text, const GuiStyle* style) {
  Send(Placed(GuiElementKind::Box, rect, text), style, Skin().box);
}
bool Gui::Button(Rect rect, std::string_view text, const GuiStyle* style) {
  return Send(Placed(GuiElementKind::Button, rect, text), style, Skin().button).pressed;
}
bool Gui::Toggle(Rect rect, bool value, std::string_view text, const GuiStyle* style) {
  GuiElement e = Placed(GuiElementKind::Toggle, rect, text);
  e.value = value;
  return Send(e, style, Skin().toggle).value;
}
std::string Gui::TextField(Rect rect, std::string_view text, int maxLength, const GuiStyle* style) {
  GuiElement e = Placed(GuiElementKind::TextField, rect, text);
  e.maxLength = maxLength;
  std::string out = Edited(Send(e, style, Skin().textField), text);
  // Applied to whatever comes back, so a text that was too long before any edit is cut too. The
  // limit counts bytes: with 4, "abcdef" becomes "abcd". 0 gives an empty text, a negative value
  // no limit.
  if (maxLength >= 0 && out.size() > static_cast<std::size_t>(maxLength)) out.resize(static_cast<std::size_t>(maxLength));
  return out;
}
std::string Gui::TextArea(Rect rect, std::string_view text, const GuiStyle* style) {
  return Edited(Send(Placed(GuiElementKind::TextArea, rect, text), style, Skin().textArea), text);
}

Rect Gui::Window(int id, Rect rect, const WindowFunction& draw, std::string_view title, const GuiStyle* style) {
  GuiElement e = Placed(GuiElementKind::BeginWindow, rect, title);
  e.windowId = id;
  GuiAnswer answer = Send(e, style, Skin().window);
  // Runs between the begin and end elements, so all that `draw` sends is nested in the window. An
  // empty function is skipped, as calling it would throw; the window is still opened and closed.
  if (draw) draw(id);
  GuiElement end = Make(GuiElementKind::EndWindow);
  end.windowId = id;
  Send(end, style, Skin().window);
  // Callers pass this rectangle in again next time, or a moved window would return to its old
  // place. A backend that names no rectangle leaves it where it was.
  return answer.rect.value_or(rect);
}

void Gui::BringWindowToFront(int id) {
  GuiElement e = Make(GuiElementKind::FocusWindow);
  e.windowId = id;
  Send(e, nullptr, Skin().window);
}

Vector2 Gui::BeginScrollView(Rect rect, Vector2 scroll, Rect viewRect) {
  GuiElement e = Placed(GuiElementKind::BeginScrollView, rect, {});
  e.scroll = scroll;
  // The element's rect is taken by the visible area, so the content's size travels in the options:
  // a 200x600 viewRect asks for width 200 and height 600. Its x and y are not passed on.
  e.options = GuiOptions{viewRect.width, viewRect.height};
  return Send(e, nullptr, Skin().scrollView).scroll;
}
void Gui::EndScrollView() { Send(Make(GuiElementKind::EndScrollView), nullptr, Skin().scrollView); }
// Sends the same kind as GuiLayout::BeginArea, so a backend cannot tell groups from areas.
void Gui::BeginGroup(Rect rect) { Send(Placed(GuiElementKind::BeginArea, rect, {}), nullptr, Skin().box); }
void Gui::EndGroup() { Send(Make(GuiElementKind::EndArea), nullptr, Skin().box); }

void GuiLayout::Label(std::string_view text, GuiOptions options, const GuiStyle* style) {
  Gui::Send(Laid(GuiElementKind::Label, text, options), style, Gui::Skin().label);
}
void GuiLayout::Box(std::string_view text, GuiOptions options, const GuiStyle* style) {
  Gui::Send(Laid(GuiElementKind::Box, text, options), style, Gui::Skin().box);
}
bool GuiLayout::Button(std::string_view text, GuiOptions options, const GuiStyle* style) {
  return Gui::Send(Laid(GuiElementKind::Button, text, options), style, Gui::Skin().button).pressed;
}
bool GuiLayout::Toggle(bool value, std::string_view text, GuiOptions options, const GuiStyle* style) {
  GuiElement e = Laid(GuiElementKind::Toggle, text, options);
  e.value = value;
  return Gui::Send(e, style, Gui::Skin().toggle).value;
}
std::string GuiLayout::TextField(std::string_view text, GuiOptions options, const GuiStyle* style) {
  return Edited(Gui::Send(Laid(GuiElementKind::TextField, text, options), style, Gui::Skin().textField), text);
}
std::string GuiLayout::TextArea(std::string_view text, GuiOptions options, const GuiStyle* style) {
  return Edited(Gui::Send(Laid(GuiElementKind::TextArea, text, options), style, Gui::Skin().textArea), text);
}
void GuiLayout::Space(float pixels) {
  // Asks for the size in both directions, because the direction of the enclosing layout is not
  // known here: Space(10) requests 10x10.
  Gui::Send(Laid(GuiElementKind::Space, {}, GuiOptions{pixels, pixels}), nullptr, Gui::Skin().box);
}

Rect GuiLayout::Window(int id, Rect rect, const Gui::WindowFunction& draw, std::string_view title,
                       GuiOptions options) {
  GuiElement e = Placed(GuiElementKind::BeginWindow, rect, title);
  e.windowId = id;
  e.options = options;
  GuiAnswer answer = Gui::Send(e, nullptr, Gui::Skin().window);
  if (draw) draw(id);
  GuiElement end = Make(GuiElementKind::EndWindow);
  end.windowId = id;
  Gui::Send(end, nullptr, Gui::Skin().window);
  return answer.rect.value_or(rect);
}

Vector2 GuiLayout::BeginScrollView(Vector2 scroll, GuiOptions options) {
  GuiElement e = Laid(GuiElementKind::BeginScrollView, {}, options);
  e.scroll = scroll;
  return Gui::Send(e, nullptr, Gui::Skin().scrollView).scroll;
}
void GuiLayout::EndScrollView() { Gui::Send(Make(GuiElementKind::EndScrollView), nullptr, Gui::Skin().scrollView); }
void GuiLayout::BeginHorizontal(GuiOptions options) {
  Gui::Send(Laid(GuiElementKind::BeginHorizontal, {}, options), nullptr, Gui::Skin().box);
}
void GuiLayout::EndHorizontal() { Gui::Send(Make(GuiElementKind::EndHorizontal), nullptr, Gui::Skin().box); }
void GuiLayout::BeginVertical(GuiOptions options) {
  Gui::Send(Laid(GuiElementKind::BeginVertical, {}, options), nullptr, Gui::Skin().box);
}
void GuiLayout::EndVertical() { Gui::Send(Make(GuiElementKind::EndVertical), nullptr, Gui::Skin().box); }
void GuiLayout::BeginArea(Rect rect) { Gui::Send(Placed(GuiElementKind::BeginArea, rect, {}), nullptr, Gui::Skin().box); }
void GuiLayout::EndArea() { Gui::Send(Make(GuiElementKind::EndArea), nullptr, Gui::Skin().box); }

namespace {
std::string& CopyBuffer() {
  static std::string text;
  return text;
}
}  // namespace

// Returned as a modifiable reference: a sink is installed by assigning to it, and it is empty
// until then.
std::function<void(const std::string&)>& Gui::ClipboardSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

void Gui::SetSystemCopyBuffer(std::string text) {
  CopyBuffer() = std::move(text);
  // The text is stored first, so a sink that reads SystemCopyBuffer already sees the new one. An
  // empty sink is skipped, since calling it would throw.
  if (const auto& sink = ClipboardSink()) sink(CopyBuffer());
}

// Refers to the buffer itself, so a later SetSystemCopyBuffer changes what the caller sees; copy
// it to keep the text.
const std::string& Gui::SystemCopyBuffer() { return CopyBuffer(); }

}  // namespace engine
