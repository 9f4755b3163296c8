/*
 * A debug panel that pings hosts and lists the reports as text boxes. Buttons start the pings, the
 * results come back later through callbacks into AddReport, and each GUI pass draws whatever has
 * been collected by then. The host field and the ping count are edited in place and read by the
 * next button press.
 */
#include "online/ping_gui.h"

#include <charconv>

#include "engine/base/application.h"
#include "engine/ui/gui.h"
#include "online/engine_ping_manager.h"

namespace online {

void PingGUI::OnStarted() { PingListAll(); }

void PingGUI::AddReport(std::string report) {
  resultString.push_back(std::move(report));
  // Reports come in one at a time, so dropping the oldest one is enough to hold the list at
  // kMaxReports.
  if (resultString.size() > kMaxReports) resultString.erase(resultString.begin());
}

void PingGUI::PingHost(const std::string& host, int times) {
  // The callback may run after this object is gone, so it holds a Ref and drops the report when
  // Get gives null.
  engine::Ref<PingGUI> self(this);
  EnginePingManager::Ping(host, 4, times, [self](const std::string& report, const EnginePingManager::PingStatistics&) {
    if (PingGUI* gui = self.Get()) gui->AddReport(report);
  });
}

void PingGUI::PingListAll() {
  for (const std::string& host : hostLists) PingHost(host, pingTime);
}

void PingGUI::PingGetOptimalItem() {
  engine::Ref<PingGUI> self(this);
  EnginePingManager::PingGetOptimalItem(
      hostLists,
      [self](const EnginePingManager::PingStatistics& best) {
        if (PingGUI* gui = self.Get()) gui->AddReport(best.ToString());
      },
      4, pingTime);
}

void PingGUI::OnGuiPass() {
  using engine::GuiLayout;
  const float width = static_cast<float>(engine::Screen::Width());
  // The styles are local copies, so the font sizes set here do not change the skin that other
  // panels draw with.
  engine::GuiStyle label = engine::Gui::Skin().label;
  label.fontSize = 35;
  engine::GuiStyle field = engine::Gui::Skin().textField;
  field.fontSize = 32;
  engine::GuiStyle button = engine::Gui::Skin().button;
  button.fontSize = 30;
  engine::GuiStyle box = engine::Gui::Skin().box;
  box.fontSize = 35;

  GuiLayout::Label("URL：", {}, &label);
  customURL = GuiLayout::TextField(customURL, {width, 60}, &field);
  GuiLayout::BeginHorizontal();
  if (GuiLayout::Button("Ping", {0, 60}, &button)) PingHost(customURL, 4);
  if (GuiLayout::Button("Ping List All", {0, 60}, &button)) PingListAll();
  if (GuiLayout::Button("PingGetOptimalItem", {0, 60}, &button)) PingGetOptimalItem();
  if (GuiLayout::Button("Clear", {0, 60}, &button)) resultString.clear();
  GuiLayout::EndHorizontal();
  GuiLayout::BeginHorizontal();
  GuiLayout::Label("Ping Times：", {}, &label);
  std::string times = GuiLayout::TextField(std::to_string(pingTime), {0, 60}, &field);
  int parsed = 0;
  // The whole text must be a number: "12" sets 12, while "12a" stops before the letter and an
  // empty field fails to parse, so both keep the old count.
  auto [end, ec] = std::from_chars(times.data(), times.data() + times.size(), parsed);
  if (ec == std::errc() && end == times.data() + times.size()) pingTime = parsed;  // anything else: unchanged
  GuiLayout::EndHorizontal();
  scroll_ = GuiLayout::BeginScrollView(scroll_);
  for (const std::string& report : resultString) GuiLayout::Box(report, {}, &box);
  GuiLayout::EndScrollView();
}

}  // namespace online
