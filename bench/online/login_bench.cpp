// A relogin round trip: the stored UserLogin2Server sent through the typed send, the codec and the TCP
// transport to the fake game server on loopback, its UserLogin2Client reply decoded, rebuilt and handled
// by the login controller on the stepped main thread. Beside it, the same request and reply bytes
// exchanged by a bare blocking TCP client with a bare server thread. Goal: median within 3x of the bare
// exchange; "p50_us" and "p99_us" are reported per benchmark.

#include <benchmark/benchmark.h>

#include "bare_exchange.h"
#include "online_client.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "fake_game_server.h"
#include "fake_login_catalogue.h"
#include "online/json_network_service.h"
#include "online/login_game_controller.h"
#include "online/network_manager.h"
#include "online/socket_service.h"

namespace {

using benchsupport::Clock;

constexpr auto kConnectLimit = std::chrono::seconds(5);  // to connect, and for the first reply
constexpr auto kReplyLimit = std::chrono::seconds(2);    // for one reply on loopback

void Report(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

void BM_ReloginRoundTrip(benchmark::State& state) {
  benchsupport::ScratchRoot root;  // a login loads the user's resend queue from the records
  fakeserver::FakeGameServer server;
  fakeserver::LoginScript script;
  server.SetHandler([script](const fakeserver::Request& r) {
    return fakeserver::AnswerLogin(r, script).value_or(fakeserver::Replies{});
  });
  benchsupport::ClientSession session;
  online::NetworkManager::Init<online::JsonNetworkService, online::SocketService>(online::ProtocolType::Tcp);
  online::NetworkManager::SetServer("127.0.0.1", server.TcpPort());
  online::JsonMessageProcessingController::Init();
  online::LoginGameController::Init();
  online::NetworkManager::Connect();
  if (!benchsupport::StepUntil(state, [] { return online::NetworkManager::IsConnect(); }, kConnectLimit,
                               "no connection"))
    return;
  int replies = 0;
  online::LoginGameController::OnUserLogin.Add([&](const online::UserLogin2Client&) { ++replies; });
  // A relogin message: its reply is handed on without the first login's analytics.
  auto message = online::UserLogin2Server::GetLoginMessage(sdk::LoginPlatform::Tourist, "device", "token");
  message.reloginState = true;
  online::JsonMessageProcessingController::SendMessage(message);
  if (!benchsupport::StepUntil(state, [&] { return replies > 0; }, kConnectLimit, "no login reply")) return;

  std::vector<double> us;
  for (auto _ : state) {
    const int before = replies;
    const auto t0 = Clock::now();
    online::JsonMessageProcessingController::SendMessage(message);
    if (!benchsupport::StepUntil(state, [&] { return replies != before; }, kReplyLimit, "no relogin reply")) break;
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  Report(state, us);
  state.SetLabel("goal: wall <= 3x vs BM_BareRequestReply");
}
BENCHMARK(BM_ReloginRoundTrip)->Unit(benchmark::kMicrosecond);

// The same bytes, request and reply, over a bare loopback TCP pair.
void BM_BareRequestReply(benchmark::State& state) {
  const std::string request =
      R"({"Content":"{\"loginType\":\"Tourist\",\"typeKey\":\"device\",\"pw\":\"token\",\"platform\":\"LinuxPlayer\",)"
      R"(\"deviceUniqueIdentifier\":\"3d1219c7c4c5404aaa1f6d2a48adfda4\",\"deviceSystemLanguage\":\"English\",)"
      R"(\"clientUseLanguage\":\"Unknown\",\"clientVersion\":\"1.0.0.0.0\",\"reloginState\":true}","MT":"UserLogin2Server"}&)";
  fakeserver::LoginScript script;
  fakeserver::Request r;
  r.mt = "UserLogin2Server";
  r.object["Content"] = R"({"loginType":"Tourist","typeKey":"device","reloginState":true})";
  const std::string reply = fakeserver::AnswerLogin(r, script)->front() + "&";

  benchsupport::BareExchange bare({reply});
  std::vector<double> us;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    if (!bare.Exchange(request, reply.size())) {
      state.SkipWithError("no bare reply");
      break;
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  Report(state, us);
}
BENCHMARK(BM_BareRequestReply)->Unit(benchmark::kMicrosecond);

}  // namespace
