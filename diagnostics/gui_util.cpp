/*
 * Scales the GUI skin, pages long UTF-8 text and runs a stack of tip windows. For paging,
 * character counts are turned into byte offsets, and the position is one static index that all
 * texts shown this way share. For tips, ShowTips queues a text and hooks TipsGUI into the GUI
 * chain; TipsGUI opens a window per queued tip, and TipsWindow finds its tip again from the window
 * id. The hook is in place only while tips are queued, so adding the first and closing the last
 * must stay paired.
 */
#include "diagnostics/gui_util.h"

#include "core/app/application_manager.h"
#include "engine/base/application.h"
#include "engine/ui/gui.h"

namespace diag {
namespace {

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte offset where character `index` starts (the end when the text is shorter).
std::size_t ByteOfCharacter(std::string_view text, std::size_t index) {
  std::size_t at = 0;
  // Each round steps over one lead byte and the continuation bytes after it: in the three bytes C3
  // A9 31, character 1 starts at offset 2.
  for (std::size_t n = 0; at < text.size() && n < index; ++n) {
    ++at;
    while (at < text.size() && IsContinuation(text[at])) ++at;
  }
  return at;
}

long long PagesOf(std::size_t length, std::size_t perPage) {
  // Rounds up: with 15000 per page, 15000 characters make 1 page, 15001 make 2 and none make 0.
  return static_cast<long long>((length + perPage - 1) / perPage);
}

}  // namespace

std::size_t CharacterCount(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += !IsContinuation(c);
  return n;
}

std::string_view CharacterSpan(std::string_view text, std::size_t first, std::size_t count) {
  const std::size_t from = ByteOfCharacter(text, first);
  // The second search starts at `from`, so its result is relative and is added back. The returned
  // view points into the caller's text, which must outlive it.
  const std::size_t to = from + ByteOfCharacter(text.substr(from), count);
  return text.substr(from, to - from);
}

std::string GUIUtil::PageLabel(int page, long long pages) {
  return "第" + std::to_string(page + 1) + "页 共" + std::to_string(pages) + "页";
}

void GUIUtil::TakeTipSize() {
  if (s_tipSizeTaken) return;
  s_tipSizeTaken = true;
  s_tipWidth = static_cast<float>(engine::Screen::Width() / 2);
  s_tipHeight = static_cast<float>(engine::Screen::Height() / 2);
}
float GUIUtil::TipWidth() {
  TakeTipSize();
  return s_tipWidth;
}
float GUIUtil::TipHeight() {
  TakeTipSize();
  return s_tipHeight;
}

void GUIUtil::SetGUIStyle() {
  if (s_isInit) return;
  s_isInit = true;
  // Truncated to whole pixels: 160 dpi gives 20.8, so 20. The scroll bars get the same thickness.
  s_fontSize = static_cast<int>(engine::Screen::Dpi() * 0.13f);
  auto& skin = engine::Gui::Skin();
  for (engine::GuiStyle* s : {&skin.label, &skin.button, &skin.toggle, &skin.textField}) s->fontSize = s_fontSize;
  const auto size = static_cast<float>(s_fontSize);
  skin.verticalScrollbar.fixedWidth = size;
  skin.verticalScrollbarUpButton.fixedWidth = size;
  skin.verticalScrollbarThumb.fixedWidth = size;
  skin.horizontalScrollbar.fixedHeight = size;
  skin.horizontalScrollbarLeftButton.fixedHeight = size;
  skin.horizontalScrollbarThumb.fixedHeight = size;
  skin.textField.wordWrap = true;
}

void GUIUtil::SafeTextArea(std::string_view content) {
  using engine::GuiLayout;
  const std::size_t length = CharacterCount(content);
  // The index may be left over from a longer text: page 2 starts at 30000, so a text of 20000
  // characters goes back to page 0.
  if (static_cast<std::size_t>(page) * maxContent > length) page = 0;
  const std::size_t first = static_cast<std::size_t>(page) * maxContent;
  GuiLayout::TextArea(CharacterSpan(content, first, maxContent));  // edits are discarded
  const long long pages = PagesOf(length, maxContent);
  GuiLayout::Label(PageLabel(page, pages));
  GuiLayout::BeginHorizontal();
  if (page >= 1 && GuiLayout::Button("上一页")) --page;
  if (length > static_cast<std::size_t>(page + 1) * maxContent && GuiLayout::Button("下一页")) ++page;
  if (GuiLayout::Button("首页")) page = 0;
  if (GuiLayout::Button("末页")) page = pages > 0 ? static_cast<int>(pages - 1) : 0;
  GuiLayout::EndHorizontal();
}

void GUIUtil::ShowTips(std::string content) {
  TakeTipSize();
  // Tested before the push, so only the first tip adds the hook; adding it for each tip would draw
  // every window several times per pass.
  if (tiplist.empty()) core::ApplicationManager::s_OnApplicationOnGUI.Add<&GUIUtil::TipsGUI>();
  tiplist.push_back(std::move(content));
}

void GUIUtil::TipsGUI() {
  // "OK" inside a window removes its tip, so the list is read afresh at each step.
  for (std::size_t i = 0; i < tiplist.size(); ++i) {
    const engine::Vector2 pos = GetTipPos(static_cast<int>(i));
    // The id carries the list index: the third tip is 1002. When a tip is removed, those after it
    // move down by one id.
    engine::GuiLayout::Window(tipWindowStartID + static_cast<int>(i), engine::Rect{pos.x, pos.y, TipWidth(), TipHeight()},
                              &GUIUtil::TipsWindow, "TipsWindow");
  }
  if (!tiplist.empty()) engine::Gui::BringWindowToFront(tipWindowStartID + static_cast<int>(tiplist.size()) - 1);
}

engine::Vector2 GUIUtil::GetTipPos(int i) {
  const int width = engine::Screen::Width();
  const int height = engine::Screen::Height();
  // A screen under two pixels has no half to step back by.
  float x = static_cast<float>(i * 50 + width / 2) - TipWidth() * 0.5f;
  // Each tip sits 50 pixels further along than the last until it would leave the screen, then
  // steps back by half a screen. At width 1000 the tips are 500 wide: tip 0 is at 250, tip 5 at
  // 500, and tip 6 would end at 1050, so it moves from 550 to 50.
  if (width / 2 > 0)
    while (x + TipWidth() > static_cast<float>(width)) x -= static_cast<float>(width / 2);
  float y = static_cast<float>(i * 50 + height / 2) - TipHeight() * 0.5f;
  if (height / 2 > 0)
    while (y + TipHeight() > static_cast<float>(height)) y -= static_cast<float>(height / 2);
  return {x, y};
}

void GUIUtil::TipsWindow(int windowID) {
  const std::size_t index = static_cast<std::size_t>(windowID - tipWindowStartID);
  // An id can outlive its tip once "OK" has shortened the list; such a window draws nothing.
  if (windowID < tipWindowStartID || index >= tiplist.size()) return;
  using engine::GuiLayout;
  TipsScrollPos = GuiLayout::BeginScrollView(TipsScrollPos);
  GuiLayout::Label(tiplist[index], engine::GuiOptions{.expandHeight = true});
  GuiLayout::EndScrollView();
  if (GuiLayout::Button("OK")) {
    tiplist.erase(tiplist.begin() + static_cast<std::ptrdiff_t>(index));
    if (tiplist.empty()) core::ApplicationManager::s_OnApplicationOnGUI.Remove<&GUIUtil::TipsGUI>();
  }
}

void GUIUtil::ResetForTests() {
  s_isInit = false;
  s_fontSize = 20;
  page = 0;
  tiplist.clear();
  TipsScrollPos = {};
  s_tipSizeTaken = false;
}

}  // namespace diag
