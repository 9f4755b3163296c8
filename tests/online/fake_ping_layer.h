#pragma once
// A scripted ping layer: per address a queue of outcomes (a time, a done-without-time, or no answer at all),
// per host name a list of addresses, and a settable reachability. Installed for one test, then the default
// layer comes back.

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "online/engine_ping.h"

namespace preparetest {

class FakePingLayer {
 public:
  static constexpr int kNever = -2;  // the probe never finishes
  static constexpr int kLost = -1;   // finishes without a time

  FakePingLayer() {
    online::EnginePing::PingLayer layer;
    layer.start = [this](const std::string& address) -> std::unique_ptr<platform::PingProbe> {
      started.push_back(address);
      int outcome = kNever;
      auto& queue = outcomes[address];
      if (!queue.empty()) {
        outcome = queue.front();
        queue.pop_front();
      }
      return std::make_unique<Probe>(outcome);
    };
    layer.resolve = [this](const std::string& host) {
      lookups.push_back(host);
      auto it = names.find(host);
      if (it == names.end()) throw std::runtime_error("no such host");
      return it->second;
    };
    layer.reachability = [this] { return reachability; };
    online::EnginePing::Layer() = layer;
  }
  ~FakePingLayer() { online::EnginePing::Layer() = online::EnginePing::DefaultLayer(); }

  void Script(const std::string& address, std::vector<int> times) {
    for (int t : times) outcomes[address].push_back(t);
  }

  std::map<std::string, std::deque<int>> outcomes;
  std::map<std::string, std::vector<std::string>> names;
  online::NetworkReachability reachability = online::NetworkReachability::ReachableViaLocalAreaNetwork;
  std::vector<std::string> started;
  std::vector<std::string> lookups;

 private:
  class Probe final : public platform::PingProbe {
   public:
    explicit Probe(int outcome) : outcome_(outcome) {}
    bool IsDone() override { return outcome_ != kNever; }
    int TimeMs() const override { return outcome_ >= 0 ? outcome_ : -1; }
    platform::PingMethod Method() const override { return platform::PingMethod::IcmpDatagram; }

   private:
    int outcome_;
  };
};

}  // namespace preparetest
