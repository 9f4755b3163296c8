/*
 * Records every element it is asked to draw and answers from queues of prepared user actions.
 * Click, EnterText, MoveWindow and Scroll fill the queues, and Draw uses up one entry for each
 * element that matches. depth_ and windows_ carry the nesting from call to call, so begin and end
 * elements must come in pairs. The queries look only at the frame and pass of the newest record.
 */
#include "engine/ui/gui_recorder.h"

#include <algorithm>

#include "engine/base/time.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

bool Opens(GuiElementKind k) {
  return k == GuiElementKind::BeginWindow || k == GuiElementKind::BeginScrollView ||
         k == GuiElementKind::BeginHorizontal || k == GuiElementKind::BeginVertical || k == GuiElementKind::BeginArea;
}
bool Closes(GuiElementKind k) {
  return k == GuiElementKind::EndWindow || k == GuiElementKind::EndScrollView || k == GuiElementKind::EndHorizontal ||
         k == GuiElementKind::EndVertical || k == GuiElementKind::EndArea;
}

}  // namespace

GuiAnswer RecordingGuiBackend::Draw(const GuiElement& e) {
  GuiAnswer answer;
  answer.value = e.value;
  answer.scroll = e.scroll;
  answer.rect = e.rect;

  // Lowered before the record is made, while a begin raises it afterwards, so both ends of a pair
  // share a depth: window 0, its button 1, end of window 0. The check keeps a stray end from going
  // below zero.
  if (Closes(e.kind) && depth_ > 0) --depth_;
  if (e.kind == GuiElementKind::EndWindow && !windows_.empty()) windows_.pop_back();

  GuiRecord r;
  r.kind = e.kind;
  r.text = std::string(e.text);
  if (e.style) r.style = *e.style;
  r.contentColor = e.contentColor;
  r.rect = e.rect;
  r.options = e.options;
  // An element without an id of its own takes that of the innermost open window, or 0 outside all
  // windows.
  r.windowId = e.windowId != 0 ? e.windowId : (windows_.empty() ? 0 : windows_.back());
  r.value = e.value;
  r.scroll = e.scroll;
  r.depth = depth_;
  r.frame = Time::FrameCount();
  if (auto* world = World::TryCurrent()) r.pass = world->CurrentGuiPass();

  switch (e.kind) {
    case GuiElementKind::Button:
    case GuiElementKind::Toggle:
      // One click answers one element: with two buttons "OK" the first drawn gets it. A click that
      // matches nothing stays queued for later passes.
      if (auto it = std::find(clicks_.begin(), clicks_.end(), r.text); it != clicks_.end()) {
        clicks_.erase(it);
        answer.pressed = true;
        answer.value = !e.value;
      }
      break;
    case GuiElementKind::TextField:
    case GuiElementKind::TextArea:
      if (auto it = std::find_if(typing_.begin(), typing_.end(), [&](const Typing& t) { return t.current == r.text; });
          it != typing_.end()) {
        // The replacement is moved out first, as erasing the entry destroys it.
        answer.text = std::move(it->replacement);
        typing_.erase(it);
      }
      break;
    case GuiElementKind::BeginWindow:
      if (auto it = std::find_if(moves_.begin(), moves_.end(), [&](const Moving& m) { return m.id == e.windowId; });
          it != moves_.end()) {
        answer.rect = it->rect;
        moves_.erase(it);
      }
      windows_.push_back(e.windowId);
      break;
    case GuiElementKind::BeginScrollView:
      // Positions name no scroll view; they are handed out in the order the views are drawn.
      if (!scrolls_.empty()) {
        answer.scroll = scrolls_.front();
        scrolls_.pop_front();
      }
      break;
    default:
      break;
  }
  if (Opens(e.kind)) ++depth_;
  records_.push_back(std::move(r));
  return answer;
}

void RecordingGuiBackend::Click(std::string_view text) { clicks_.emplace_back(text); }
void RecordingGuiBackend::EnterText(std::string_view current, std::string replacement) {
  typing_.push_back(Typing{std::string(current), std::move(replacement)});
}
void RecordingGuiBackend::MoveWindow(int windowId, Rect rect) { moves_.push_back(Moving{windowId, rect}); }
void RecordingGuiBackend::Scroll(Vector2 position) { scrolls_.push_back(position); }

std::vector<GuiRecord> RecordingGuiBackend::LastPass() const {
  if (records_.empty()) return {};
  const auto& last = records_.back();
  std::vector<GuiRecord> out;
  for (const auto& r : records_)
    if (r.frame == last.frame && r.pass == last.pass) out.push_back(r);
  return out;
}

std::vector<GuiRecord> RecordingGuiBackend::Of(GuiElementKind kind, int windowId) const {
  std::vector<GuiRecord> out;
  // LastPass returns copies, so moving records out of them leaves the stored ones intact. A
  // windowId of 0 or less matches every window.
  for (auto& r : LastPass())
    if (r.kind == kind && (windowId <= 0 || r.windowId == windowId)) out.push_back(std::move(r));
  return out;
}

std::vector<std::string> RecordingGuiBackend::Texts(GuiElementKind kind, int windowId) const {
  std::vector<std::string> out;
  for (auto& r : Of(kind, windowId)) out.push_back(std::move(r.text));
  return out;
}

bool RecordingGuiBackend::Has(GuiElementKind kind, std::string_view text) const {
  for (const auto& r : LastPass())
    if (r.kind == kind && r.text == text) return true;
  return false;
}

}  // namespace engine
