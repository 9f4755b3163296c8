#pragma once
// An online test against the fake game server: the fixture's clean framework, a server on loopback, the
// client connected to it over TCP with typed messages wired (the wiring the shipped game does not do), and
// a handler made of the catalogue's answer functions.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_game_server.h"
#include "online/json_network_service.h"
#include "online/socket_service.h"
#include "online_fixture.h"

namespace testing_support {

class OnlineServiceFixture : public OnlineFixture {
 protected:
  using Answer = std::function<std::optional<std::vector<std::string>>(const fakeserver::Request&)>;

  OnlineServiceFixture() { online::RegisterOnlineMessages(); }

  // The server answers each request with the first answer function that takes it.
  void Answers(std::vector<Answer> answers) {
    server.SetHandler([answers = std::move(answers)](const fakeserver::Request& r) -> std::vector<std::string> {
      for (const Answer& a : answers)
        if (auto replies = a(r)) return *replies;
      return {};
    });
  }
  // Connects the client and wires typed messages; true once connected.
  bool Connect() {
    online::NetworkManager::Init<online::JsonNetworkService, online::SocketService>(online::ProtocolType::Tcp);
    online::JsonMessageProcessingController::Init();
    online::NetworkManager::SetServer("127.0.0.1", server.TcpPort());
    online::NetworkManager::Connect();
    // Pushes reach only connections the server has accepted.
    return FramesUntil([&] { return online::NetworkManager::IsConnect() && server.ConnectionCount() > 0; });
  }
  // The requests of that type the server has seen.
  std::vector<fakeserver::Request> RequestsOf(const std::string& mt) const {
    std::vector<fakeserver::Request> out;
    for (auto& r : server.Requests())
      if (r.mt == mt) out.push_back(r);
    return out;
  }
  // Pushes a message and steps frames until `condition` holds.
  bool PushUntil(const std::string& message, const std::function<bool()>& condition) {
    server.Push(message);
    return FramesUntil(condition);
  }

  fakeserver::FakeGameServer server;
};

}  // namespace testing_support
