#pragma once
// EnginePing: measures the round trip to one host a given number of times. It resolves the host, starts the
// pings 0.05 s apart, waits for each up to a time-out (counted in unscaled frame time, so a paused game still
// pings), and reports every result and then all of them. Each run is its own scene object "[EnginePing]",
// kept across scene loads and destroyed 0.5 s after its last result.
//
// The pings themselves, the name lookup and the network reachability come through Layer(), which tests
// replace; by default the platform's host ping (ICMP where allowed, else a TCP connect time) and getaddrinfo.
//
// Main thread only: no thread waits for a ping, each frame reads the probes.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "platform/host_ping.h"

namespace online {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

enum class AddressFamily { Unknown = -1, InterNetwork = 2, InterNetworkV6 = 23 };
BOOST_DESCRIBE_ENUM(AddressFamily, Unknown, InterNetwork, InterNetworkV6)

class EnginePing : public engine::Component {
 public:
  static constexpr const char* c_ObjectName = "[EnginePing]";

  enum class ErrorReason { None = 0, NetNotReachable = 1, UnreachableAddress = 2, TimeOut = 3 };
  BOOST_DESCRIBE_NESTED_ENUM(ErrorReason, None, NetNotReachable, UnreachableAddress, TimeOut)

  struct PingResult {
    bool isSuccess = false;
    ErrorReason errorReason = ErrorReason::None;
    std::string host;
    std::string ip;
    int pingTime = -1;  // milliseconds; -1 without one
    platform::PingMethod method = platform::PingMethod::None;  // how the time was measured
    PingResult() = default;
    PingResult(bool success, ErrorReason reason, std::string h, std::string address, int time)
        : isSuccess(success), errorReason(reason), host(std::move(h)), ip(std::move(address)), pingTime(time) {}
  };

  struct PingRuntimeData {
    std::string host;
    std::string ip;
    float s_timeout = 2;
    bool isFinish = false;
    float currentUseTime = 0;
    float delayStartTime = 0;
    ErrorReason errorReason = ErrorReason::None;
    std::unique_ptr<platform::PingProbe> ping;
  };

  // What a run needs of the system, replaceable as a whole.
  struct PingLayer {
    std::function<std::unique_ptr<platform::PingProbe>(const std::string& address)> start;
    // The host's addresses as literals; may throw (a failed lookup).
    std::function<std::vector<std::string>(const std::string& host)> resolve;
    std::function<NetworkReachability()> reachability;
  };
  static PingLayer& Layer();
  static PingLayer DefaultLayer();
  // The probe options the default layer starts pings with (the TCP port among them).
  static platform::PingOptions& ProbeOptions();

  using ResultCallBack = std::function<void(const PingResult&)>;
  using CompleteCallBack = std::function<void(const std::vector<PingResult>&)>;

  // Null, and nothing started, for an empty host or no result callback.
  static engine::Ref<EnginePing> CreatePing(const std::string& host, ResultCallBack pingResultCallback,
                                            CompleteCallBack OnComplete, float timeOut, int runTimes);

  // The host as an address text and its family: a literal directly, else the first IPv4 or IPv6 address of
  // the lookup; Unknown and "" when there is none. IPv6 is written as eight groups of four lower-case digits.
  static std::pair<std::string, AddressFamily> ResolveAddress(const std::string& host);

  const std::vector<PingResult>& Results() const { return pingResults; }

  BOOST_DESCRIBE_CLASS(EnginePing, (engine::Component), (), (), ())

 protected:
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void StartRun(const std::string& host, float timeOut, int runTimes);
  void Report(PingRuntimeData& data);

  ResultCallBack s_pingResultCallback;
  CompleteCallBack s_OnComplete;
  NetworkReachability network = NetworkReachability::ReachableViaLocalAreaNetwork;
  std::vector<std::unique_ptr<PingRuntimeData>> pingRuntimeDatas;
  std::vector<PingRuntimeData*> pingFinishedDatas;
  std::vector<PingResult> pingResults;
  bool completed_ = false;
};

std::string_view ErrorReasonName(EnginePing::ErrorReason reason);

}  // namespace online
