#pragma once
// PingGUI: a developer panel, added to a scene as a component, that pings hosts by hand: a typed host, every
// listed host, or the best of the list, each report shown in its own box. Drawn with the immediate GUI.

#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "engine/math/math.h"
#include "engine/scene/component.h"

namespace online {

class PingGUI : public engine::Component {
 public:
  // Two public web hosts and the loopback address; a setting like every outside address.
  std::vector<std::string> hostLists{"www.example.com", "www.example.org", "127.0.0.1"};
  int pingTime = 4;
  std::vector<std::string> resultString;
  std::string customURL;

  // The longest report list kept: the oldest reports go first.
  static constexpr std::size_t kMaxReports = 200;

  BOOST_DESCRIBE_CLASS(PingGUI, (engine::Component), (hostLists, pingTime, customURL), (), ())

  // The buttons' work, callable without drawing.
  void PingHost(const std::string& host, int times);
  void PingListAll();
  void PingGetOptimalItem();

 protected:
  void OnStarted() override;
  void OnGuiPass() override;

 private:
  void AddReport(std::string report);
  engine::Vector2 scroll_{};
};

}  // namespace online
