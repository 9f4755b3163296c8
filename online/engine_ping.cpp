/*
 * Runs a batch of pings as a frame-driven state machine on its own scene object. CreatePing builds
 * the object, and StartRun fills a list of records, one per ping, each with its own start delay.
 * OnFrame moves a record from waiting to probing to finished, and Report turns finished ones into
 * results for the callback. Once the list is empty, the completion callback gets the collected
 * results and the object is scheduled for destruction. ResolveAddress brings literals and
 * looked-up names to one text form, while probes, lookup and reachability go through the
 * replaceable Layer().
 */
#include "online/engine_ping.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/scene/routine.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace online {

std::string_view ErrorReasonName(EnginePing::ErrorReason reason) {
  switch (reason) {
    case EnginePing::ErrorReason::NetNotReachable: return "NetNotReachable";
    case EnginePing::ErrorReason::UnreachableAddress: return "UnreachableAddress";
    case EnginePing::ErrorReason::TimeOut: return "TimeOut";
    // Leaves the switch instead of returning, so a value outside the enum ends at the same final
    // "None".
    case EnginePing::ErrorReason::None: break;
  }
  return "None";
}

namespace {

std::string_view FamilyName(AddressFamily family) {
  switch (family) {
    case AddressFamily::InterNetwork: return "InterNetwork";
    case AddressFamily::InterNetworkV6: return "InterNetworkV6";
    case AddressFamily::Unknown: break;
  }
  return "Unknown";
}

std::vector<std::string> LookUp(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Fixing the socket type stops getaddrinfo from listing the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
  // On failure there is no list to free, so throwing here leaks nothing; ResolveAddress catches it
  // and treats the host as having no address.
  if (rc != 0) throw engine::Exception(std::string("SocketException: ") + gai_strerror(rc));
  std::vector<std::string> out;
  for (addrinfo* a = list; a != nullptr; a = a->ai_next) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    const void* bytes = a->ai_family == AF_INET ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr)
                                                : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr);
    if ((a->ai_family == AF_INET || a->ai_family == AF_INET6) && inet_ntop(a->ai_family, bytes, text.data(), text.size()))
      out.emplace_back(text.data());
  }
  ::freeaddrinfo(list);
  return out;
}

// An address literal written in the run's form; Unknown when the text is none.
std::pair<std::string, AddressFamily> Canonical(const std::string& literal) {
  // Sixteen bytes hold either family; an IPv4 address fills the first four.
  std::array<unsigned char, 16> bytes{};
  if (inet_pton(AF_INET, literal.c_str(), bytes.data()) == 1) {
    return {std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." +
                std::to_string(bytes[3]),
            AddressFamily::InterNetwork};
  }
  if (inet_pton(AF_INET6, literal.c_str(), bytes.data()) == 1) {
    std::string text;
    for (int i = 0; i < 16; ++i) {
      // Two bytes make a group, so a colon precedes each even index but 0: "::1" becomes
      // "0000:0000:0000:0000:0000:0000:0000:0001".
      if (i > 0 && i % 2 == 0) text += ':';
      char pair[3];
      std::snprintf(pair, sizeof pair, "%02x", bytes[static_cast<std::size_t>(i)]);
      text += pair;
    }
    return {text, AddressFamily::InterNetworkV6};
  }
  return {"", AddressFamily::Unknown};
}

// Until the wait is over Results() still holds the list; OnDestroyed empties it.
engine::Routine DestroyLater(engine::SceneObject& object, float seconds) {
  co_await engine::WaitRealSeconds{seconds};
  object.GetWorld().Destroy(object);
}

}  // namespace

// Returned by reference and read again at each start by the default layer, so a change reaches
// pings started after it, even within a run.
platform::PingOptions& EnginePing::ProbeOptions() {
  static platform::PingOptions options;
  return options;
}

EnginePing::PingLayer EnginePing::DefaultLayer() {
  PingLayer layer;
  layer.start = [](const std::string& address) { return platform::StartPing(address, ProbeOptions()); };
  layer.resolve = &LookUp;
  // A fixed answer: with this layer a lost network shows up as TimeOut or UnreachableAddress, not
  // as NetNotReachable.
  layer.reachability = [] { return NetworkReachability::ReachableViaLocalAreaNetwork; };
  return layer;
}

EnginePing::PingLayer& EnginePing::Layer() {
  static PingLayer layer = DefaultLayer();
  return layer;
}

std::pair<std::string, AddressFamily> EnginePing::ResolveAddress(const std::string& host) {
  if (auto literal = Canonical(host); literal.second != AddressFamily::Unknown) return literal;
  std::vector<std::string> addresses;
  try {
    if (Layer().resolve) addresses = Layer().resolve(host);
  } catch (const std::exception& e) {
    engine::Debug::LogError(host + " Dns.GetHostAddresses:" + engine::ExceptionText(e));
    addresses.clear();
  }
  // Lookup results are normalised like literals; an entry that does not parse is passed over and
  // the first that does wins.
  for (const std::string& a : addresses) {
    if (auto c = Canonical(a); c.second != AddressFamily::Unknown) return c;
  }
  return {"", AddressFamily::Unknown};
}

engine::Ref<EnginePing> EnginePing::CreatePing(const std::string& host, ResultCallBack pingResultCallback,
                                               CompleteCallBack OnComplete, float timeOut, int runTimes) {
  if (host.empty() || !pingResultCallback) return nullptr;
  engine::SceneObject& object = engine::SceneObject::Create(c_ObjectName);
  object.MarkSurviveSceneLoads();
  EnginePing& ping = object.AddComponent<EnginePing>();
  ping.s_pingResultCallback = std::move(pingResultCallback);
  ping.s_OnComplete = std::move(OnComplete);
  engine::Ref<EnginePing> ref(&ping);
  ping.StartRun(host, timeOut, runTimes);
  return ref;
}

void EnginePing::StartRun(const std::string& host, float timeOut, int runTimes) {
  if (runTimes < 1) {
    engine::Debug::LogError("Ping runTimes cant < 1, now:" + std::to_string(runTimes));
    Owner().GetWorld().Destroy(Owner());
    // OnFrame returns at once on this flag; without it the empty record list would look like a
    // finished run and trigger the completion callback.
    completed_ = true;
    return;
  }
  // The lookup runs once, inside this call, and all pings of the run share its address.
  auto [address, family] = ResolveAddress(host);
  engine::Debug::Log("host :" + host + " to ip :" + address + " AddressFamily:" + std::string(FamilyName(family)));
  network = Layer().reachability ? Layer().reachability() : NetworkReachability::ReachableViaLocalAreaNetwork;
  for (int k = 1; k <= runTimes; ++k) {
    auto data = std::make_unique<PingRuntimeData>();
    data->host = host;
    data->ip = address;
    data->s_timeout = timeOut;
    // Counting from 1 delays the first ping too: three runs wait 0.05, 0.10 and 0.15 s.
    data->delayStartTime = static_cast<float>(k) * 0.05f;
    // Records born finished skip delay and probe. The next OnFrame reports them together, so
    // callbacks do not run inside CreatePing.
    if (address.empty()) {
      data->isFinish = true;
      data->errorReason = ErrorReason::UnreachableAddress;
    }
    pingRuntimeDatas.push_back(std::move(data));
  }
}

void EnginePing::OnFrame() {
  if (completed_) return;
  const float dt = engine::Time::UnscaledDeltaTime();
  auto refresh = [this] {
    network = Layer().reachability ? Layer().reachability() : NetworkReachability::ReachableViaLocalAreaNetwork;
  };
  for (auto& owned : pingRuntimeDatas) {
    PingRuntimeData& d = *owned;
    if (d.isFinish) {
      pingFinishedDatas.push_back(&d);
      continue;
    }
    // The frame that uses up the delay does not start the probe. With 0.02 s frames, 0.05 falls to
    // 0.03, 0.01 and -0.01, and the probe starts on the fourth frame.
    if (d.delayStartTime > 0) {
      d.delayStartTime -= dt;
      continue;
    }
    if (!d.ping) d.ping = Layer().start ? Layer().start(d.ip) : nullptr;
    // The cached reading is used here and refreshed only after a failure, so later records in the
    // same frame already see the new state.
    if (network != NetworkReachability::ReachableViaCarrierDataNetwork &&
        network != NetworkReachability::ReachableViaLocalAreaNetwork) {
      d.isFinish = true;
      d.errorReason = ErrorReason::NetNotReachable;
      refresh();
    } else if (!d.ping || d.ping->IsDone()) {
      d.isFinish = true;
      if (!d.ping || d.ping->TimeMs() == -1) d.errorReason = ErrorReason::TimeOut;
    } else if (d.currentUseTime < d.s_timeout) {
      d.currentUseTime += dt;
      continue;
    } else {
      d.isFinish = true;
      // Reads the network afresh to tell a lost connection from a host that is merely slow.
      refresh();
      d.errorReason = network == NetworkReachability::NotReachable ? ErrorReason::NetNotReachable : ErrorReason::TimeOut;
    }
    if (d.isFinish) pingFinishedDatas.push_back(&d);
  }
  // Reporting waits until the loop is done, so no callback runs while the records are being
  // walked.
  for (PingRuntimeData* d : pingFinishedDatas) Report(*d);
  // These are raw pointers into pingRuntimeDatas and must go before the erase below frees their
  // targets.
  pingFinishedDatas.clear();
  std::erase_if(pingRuntimeDatas, [](const auto& d) { return d->isFinish; });
  if (pingRuntimeDatas.empty()) {
    completed_ = true;
    if (s_OnComplete) {
      CompleteCallBack complete = s_OnComplete;  // the callback may start new runs
      complete(pingResults);
    }
    StartRoutine(DestroyLater(Owner(), 0.5f));
  }
}

void EnginePing::Report(PingRuntimeData& d) {
  PingResult result(d.errorReason == ErrorReason::None, d.errorReason, d.host, d.ip, d.ping ? d.ping->TimeMs() : -1);
  if (!result.isSuccess && result.pingTime >= 0) result.pingTime = -1;  // a late answer is no answer
  result.method = d.ping ? d.ping->Method() : platform::PingMethod::None;
  // Stored before the callback runs, so Results() already includes this ping there.
  pingResults.push_back(result);
  d.ping.reset();
  if (s_pingResultCallback) {
    ResultCallBack callback = s_pingResultCallback;
    callback(result);
  }
}

void EnginePing::OnDestroyed() {
  s_pingResultCallback = nullptr;
  pingFinishedDatas.clear();
  pingResults.clear();
}

}  // namespace online
