/*
 * Draws a panel with one button that starts an IP lookup and one that empties both of its texts.
 * Log lines flow from a handler into a shared, locked buffer, and each drawing pass reads a copy
 * of it. The lookup answers through a callback that replaces the shown text.
 */
#include "online/test_ip.h"

#include "core/json/json_utils.h"
#include "engine/base/application.h"
#include "engine/scene/object.h"
#include "engine/ui/gui.h"
#include "online/ip_geolocation_manager.h"

namespace online {

void TestIP::OnStarted() {
  handler_ = engine::Debug::AddThreadedHandler(
      [log = log_](const std::string& text, const std::string&, engine::LogType type) { log->Append(type, text); });
  subscribed_ = true;
}

void TestIP::OnDestroyed() {
  // Removed before the component goes: no line can reach it afterwards.
  if (subscribed_) engine::Debug::RemoveHandler(handler_);
  subscribed_ = false;
}

void TestIP::LogBuffer::Append(engine::LogType type, const std::string& message) {
  std::string line = "[" + std::string(engine::LogTypeName(type)) + "]" + message + "\n";
  std::lock_guard guard(lock);
  text += line;
  if (text.size() > kMaxLogBytes) {
    // With 65,636 bytes, cut is 100 and everything through the first newline at or after byte 100
    // goes. A single line longer than the limit has only its closing newline to find, so the text
    // ends up empty.
    std::size_t cut = text.size() - kMaxLogBytes;
    // Cut at a line start, so no UTF-8 character is split.
    std::size_t next = text.find('\n', cut);
    text.erase(0, next == std::string::npos ? text.size() : next + 1);
  }
}

std::string TestIP::LogText() const {
  std::lock_guard guard(log_->lock);
  return log_->text;
}

void TestIP::GetIPGeolocation() {
  showDetail = "Start Get IP。。。。";
  // The answer may come after the panel is gone, so the callback holds a Ref and tests it instead
  // of using this.
  engine::Ref<TestIP> self(this);
  IPGeolocationManager::GetIPGeolocation([self](const std::optional<IPGeolocationDetail>& detail) {
    TestIP* panel = self.Get();
    if (panel == nullptr) return;
    panel->showDetail = detail ? core::JsonUtils::ToJson(*detail).value_or("") : "Get IP failed!";
  });
}

void TestIP::Clear() {
  showDetail.clear();
  std::lock_guard guard(log_->lock);
  log_->text.clear();
}

void TestIP::OnGuiPass() {
  using engine::GuiLayout;
  const float width = static_cast<float>(engine::Screen::Width());
  if (GuiLayout::Button("Get IPGeolocation", {width, 75})) GetIPGeolocation();
  if (GuiLayout::Button("Clear", {width, 75})) Clear();
  // A copy, so the size and wrapping set here stay out of the skin.
  engine::GuiStyle label = engine::Gui::Skin().label;
  label.fontSize = 35;
  label.alignment = engine::TextAnchor::UpperLeft;
  label.wordWrap = true;
  scroll_ = GuiLayout::BeginScrollView(scroll_);
  GuiLayout::Box(showDetail);
  GuiLayout::Label(LogText(), {}, &label);
  GuiLayout::EndScrollView();
}

}  // namespace online
