#pragma once
// EnginePingManager: sums the pings of one host up (PingStatistics), and picks the best of a list of hosts:
// the lowest average among the hosts that answered at least half their pings.
//
// A host that never answered is never the best: with no host answering at all the choice is the empty record.
// A host for which no run starts (an empty name, a count below 1) counts at once as a host without answers,
// and a choice that has not completed within OptimalChoiceTimeoutSeconds() ends with what it has, so a
// choice always answers and the next one can start.
//
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "online/engine_ping.h"

namespace online {

class EnginePingManager {
 public:
  struct PingStatistics {
    std::string host;
    std::string ip;
    int pingTimes = 0;
    int pingPass = 0;
    int maxPingTime = 0;
    int minPingTime = 0;
    int averagePingTime = 0;
    platform::PingMethod method = platform::PingMethod::None;  // how the answered pings were measured

    PingStatistics() = default;
    PingStatistics(std::string h, std::string address, int times, int pass, int max, int min, int average)
        : host(std::move(h)), ip(std::move(address)), pingTimes(times), pingPass(pass), maxPingTime(max),
          minPingTime(min), averagePingTime(average) {}
    std::string ToString() const;
  };

  using ReportCallBack = std::function<void(const std::string& report, const PingStatistics&)>;
  using BestCallBack = std::function<void(const PingStatistics&)>;

  static inline bool isRunPingGetOptimalItem = false;
  static inline std::vector<PingStatistics> pingStatistics;

  // The longest a best-host choice may take.
  static double& OptimalChoiceTimeoutSeconds() {
    static double seconds = 30;
    return seconds;
  }

  // False when no run started (empty host, count below 1); the callback is then not called.
  static bool Ping(const std::string& host, float timeOut, int pingTimes, ReportCallBack resultCallBack);
  static void PingGetOptimalItem(const std::vector<std::string>& hostList, BestCallBack resultCallBack, float timeOut,
                                 int pingTimes);
  static void SelectPingResult(const std::vector<PingStatistics>& list, const BestCallBack& callback);

  // The statistics of a finished run.
  static PingStatistics Summarise(const std::string& host, const std::vector<EnginePing::PingResult>& results);

  static void ResetForTests();

 private:
  static void CompleteChoice(std::uint64_t choice);
};

}  // namespace online
