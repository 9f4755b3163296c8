/*
 * Turns raw ping results into statistics per host and runs one best-host choice at a time. Ping
 * wraps a single EnginePing run and hands over a text report with its summary. PingGetOptimalItem
 * starts such a run for each host, and their callbacks fill the shared pingStatistics list.
 * CompleteChoice ends the choice when enough entries are in or the time-out fires, and passes the
 * list to SelectPingResult. Callbacks and timers carry the id of their choice and count only while
 * it matches g_choice and isRunPingGetOptimalItem is set.
 */
#include "online/engine_ping_manager.h"

#include <memory>

#include "core/app/scene_behaviour_runtime.h"
#include "engine/base/log.h"
#include "engine/scene/routine.h"

namespace online {

namespace {

// The running choice: its id (so that answers of an ended choice are ignored), its hosts and callback.
struct Choice {
  // Only ever counts up, also across ResetForTests, so an old callback cannot match a newer
  // choice.
  std::uint64_t id = 0;
  std::vector<std::string> hosts;
  int pingTimes = 0;
  EnginePingManager::BestCallBack callback;
};
Choice g_choice;

// Parameters are taken by value because the coroutine outlives the call that starts it.
engine::Routine ChoiceTimeout(std::uint64_t id, double seconds, std::function<void(std::uint64_t)> expire) {
  co_await engine::WaitRealSeconds{static_cast<float>(seconds)};
  expire(id);
}

}  // namespace

std::string EnginePingManager::PingStatistics::ToString() const {
  std::string text = "Ping:" + host + "\n" + "Ping Times:" + std::to_string(pingTimes) +
                     " Pass Times:" + std::to_string(pingPass) + "\n";
  if (pingPass > 0) {
    text += "Min Ping:" + std::to_string(minPingTime) + "ms Max Ping:" + std::to_string(maxPingTime) +
            "ms AVG:" + std::to_string(averagePingTime) + "\n";
  }
  return text;
}

// Failed pings count in pingTimes only. Results of 40 ms, a failure and 25 ms give 3 times, 2
// passes, min 25, max 40 and average 65 / 2 = 32, rounded down. With no answer min stays -1 while
// max and average stay 0.
EnginePingManager::PingStatistics EnginePingManager::Summarise(const std::string& host,
                                                                const std::vector<EnginePing::PingResult>& results) {
  PingStatistics s;
  s.host = host;
  s.pingTimes = static_cast<int>(results.size());
  s.minPingTime = -1;
  long long sum = 0;
  for (const auto& r : results) {
    if (!r.isSuccess) continue;
    ++s.pingPass;
    sum += r.pingTime;
    // The first answer seeds both bounds; otherwise the initial -1 would remain the minimum.
    s.maxPingTime = s.pingPass == 1 ? r.pingTime : std::max(s.maxPingTime, r.pingTime);
    s.minPingTime = s.pingPass == 1 ? r.pingTime : std::min(s.minPingTime, r.pingTime);
    s.method = r.method;
  }
  s.averagePingTime = s.pingPass > 0 ? static_cast<int>(sum / s.pingPass) : 0;
  s.ip = results.empty() ? "" : results.back().ip;
  return s;
}

bool EnginePingManager::Ping(const std::string& host, float timeOut, int pingTimes, ReportCallBack resultCallBack) {
  // Shared by both callbacks, which run frames after this function has returned and append to the
  // same text.
  auto report = std::make_shared<std::string>("Start Ping " + host + "\n");
  auto onResult = [report](const EnginePing::PingResult& r) {
    *report += "return:" + std::string(r.isSuccess ? "Success" : ErrorReasonName(r.errorReason)) +
               " time:" + std::to_string(r.pingTime) + "\n";
  };
  auto onComplete = [report, host, callback = std::move(resultCallBack)](const std::vector<EnginePing::PingResult>& all) {
    PingStatistics s = Summarise(host, all);
    *report += "Ping Times:" + std::to_string(s.pingTimes) + " Pass Times:" + std::to_string(s.pingPass) + "\n";
    if (s.pingPass >= 1) {
      *report += "Min Ping:" + std::to_string(s.minPingTime) + "ms Max Ping:" + std::to_string(s.maxPingTime) +
                 "ms AVG:" + std::to_string(s.averagePingTime) + "\n";
      *report += "Method:" + std::string(platform::PingMethodName(s.method)) + "\n";
    }
    if (callback) {
      callback(*report, s);
    } else {
      engine::Debug::Log(*report);
    }
  };
  if (host.empty() || pingTimes < 1) {
    if (pingTimes < 1) engine::Debug::LogError("Ping runTimes cant < 1, now:" + std::to_string(pingTimes));
    return false;
  }
  return static_cast<bool>(EnginePing::CreatePing(host, onResult, onComplete, timeOut, pingTimes));
}

void EnginePingManager::PingGetOptimalItem(const std::vector<std::string>& hostList, BestCallBack resultCallBack,
                                           float timeOut, int pingTimes) {
  // A call made while a choice is running is dropped, and its callback is not called.
  if (isRunPingGetOptimalItem) return;
  isRunPingGetOptimalItem = true;
  pingStatistics.clear();
  if (hostList.empty()) {
    engine::Debug::LogError("hostList is Empty!");
    isRunPingGetOptimalItem = false;
    SelectPingResult(pingStatistics, resultCallBack);
    return;
  }
  const std::uint64_t id = g_choice.id + 1;
  g_choice = Choice{id, hostList, pingTimes, std::move(resultCallBack)};
  // Without a runtime object no time-out is armed, and the choice ends only when each host has an
  // entry.
  if (auto* host = core::SceneBehaviourRuntime::Instance()) {
    host->StartRoutine(ChoiceTimeout(id, OptimalChoiceTimeoutSeconds(), [](std::uint64_t expired) {
      if (expired != g_choice.id || !isRunPingGetOptimalItem) return;
      engine::Debug::LogError("PingGetOptimalItem timed out");
      CompleteChoice(expired);
    }));
  }
  for (const std::string& host : hostList) {
    bool started = Ping(host, timeOut, pingTimes, [id, host](const std::string&, const PingStatistics& s) {
      if (id != g_choice.id || !isRunPingGetOptimalItem) return;  // an ended choice
      pingStatistics.push_back(s);
      if (pingStatistics.size() >= g_choice.hosts.size()) CompleteChoice(id);
    });
    if (!started) {
      // No run for this host: it counts as a host that never answered.
      pingStatistics.emplace_back(host, "", 0, 0, 0, -1, 0);
      // Can complete the choice inside this very call, for example when the only host is an empty
      // name.
      if (pingStatistics.size() >= g_choice.hosts.size()) CompleteChoice(id);
    }
    // The choice may have ended above, and its callback may even have begun another; going on
    // would start pings nobody waits for.
    if (id != g_choice.id || !isRunPingGetOptimalItem) return;
  }
}

void EnginePingManager::CompleteChoice(std::uint64_t choice) {
  if (choice != g_choice.id || !isRunPingGetOptimalItem) return;
  // Hosts still running when the choice ends count as hosts without answers.
  for (const std::string& host : g_choice.hosts) {
    bool reported = false;
    // Matched by name, so a host listed twice gets no filler entry once either of its runs has
    // reported.
    for (const auto& s : pingStatistics) reported |= s.host == host;
    if (!reported) pingStatistics.emplace_back(host, "", g_choice.pingTimes, 0, 0, -1, 0);
  }
  // From here on, late results and the timer of this choice are ignored.
  isRunPingGetOptimalItem = false;
  BestCallBack callback = std::move(g_choice.callback);
  g_choice.callback = nullptr;
  SelectPingResult(pingStatistics, callback);
}

// Reliability comes before speed: 3 of 5 answers at 80 ms (0.6) beats 1 of 5 at 20 ms (0.2). Only
// when no host reaches half do all hosts with at least one answer compete.
void EnginePingManager::SelectPingResult(const std::vector<PingStatistics>& list, const BestCallBack& callback) {
  if (!callback) return;
  auto answered = [](const PingStatistics& s) { return s.pingPass >= 1; };
  std::vector<const PingStatistics*> candidates;
  for (const auto& s : list) {
    // In single precision as the ratio is defined; no pings made is no ratio at all.
    if (s.pingTimes > 0 && answered(s) &&
        static_cast<float>(s.pingPass) / static_cast<float>(s.pingTimes) >= 0.5f)
      candidates.push_back(&s);
  }
  if (candidates.empty()) {
    for (const auto& s : list)
      if (answered(s)) candidates.push_back(&s);
  }
  if (candidates.empty()) {
    callback(PingStatistics{});  // nobody answered: no best host
    return;
  }
  const PingStatistics* best = candidates.front();
  for (const PingStatistics* c : candidates) {
    // The strict comparison keeps the earlier entry on a tie; in a choice that is the host whose
    // statistics came in first.
    if (c->averagePingTime < best->averagePingTime) best = c;
  }
  callback(*best);
}

void EnginePingManager::ResetForTests() {
  isRunPingGetOptimalItem = false;
  pingStatistics.clear();
  // Raising the id cuts off runs and timers that are still pending from before the reset.
  g_choice = Choice{g_choice.id + 1, {}, 0, nullptr};
}

}  // namespace online
