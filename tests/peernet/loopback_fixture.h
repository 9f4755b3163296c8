/*
 * Runs login and echo traffic end to end over real TCP, with server and clients in one process and
 * on one thread from the test's point of view. RegisterTestTypes has to come first, because
 * messages and services are found through the type registry. A TestClient then sends logins and
 * echoes, the server side answers through the login handler and EchoService, and the answers land
 * in the client's vectors. Nothing is delivered to those vectors until PumpUntil runs the updates,
 * so a test sends first, then pumps with a condition on what it expects to arrive.
 */
#pragma once
// A loopback server (NetServer with a test login handler and an echo service) and clients of our own
// stack, pumped together on the test's thread as a game's frame loop would.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/reflect/type_registry.h"
#include "peernet/login_service.h"
#include "peernet/md5_tool.h"
#include "peernet/message_dispatcher.h"
#include "peernet/net_custom_serializer.h"
#include "peernet/net_server.h"
#include "peernet/network_managers.h"
#include "peernet/threaded_tcp_transport.h"

namespace peernet_test_loopback {

struct Echo2Server : peernet::INetSerializable {
  std::string text;
  void Serialize(peernet::NetDataWriter& w) const override { w.Put(text); }
  void Deserialize(peernet::NetDataReader& r) override { text = r.GetString(); }
};
// The description gives the registry the type's name and its base. Each message and service here
// needs one before RegisterTestTypes can register it.
BOOST_DESCRIBE_STRUCT(Echo2Server, (peernet::INetSerializable), ())

struct Echo2Client : peernet::INetSerializable {
  std::string text;
  void Serialize(peernet::NetDataWriter& w) const override { w.Put(text); }
  void Deserialize(peernet::NetDataReader& r) override { text = r.GetString(); }
};
BOOST_DESCRIBE_STRUCT(Echo2Client, (peernet::INetSerializable), ())

// Answers every Echo2Server of a logged-in peer with the same text.
class EchoService : public peernet::ServiceBase {
 public:
  // Both managers are used here, so they must be set before the service starts. A message that
  // does not yield an Echo2Server is still answered, with an empty text, so the client is not left
  // waiting.
  void OnStart() override {
    peernet::MessageHandlerDelegate d;
    d.Add(engine::HandlerId{this, nullptr}, [this](const peernet::NetMessageData& m) {
      auto in = m.GetMessage<Echo2Server>();
      Echo2Client out;
      out.text = in ? in->text : "";
      netManager_->Send(m.session, out);
    });
    msgManager_->RegisterMsgEvent<Echo2Server>(d);
  }
};
BOOST_DESCRIBE_STRUCT(EchoService, (peernet::ServiceBase), ())

// "tester" with the password "secret" logs in (a new id each time); "dup" always gets the id "same";
// everything else is refused with 102.
class TestLoginHandler : public peernet::PlayerLoginHandlerBase {
 public:
  // Zero accepts the login and comes with a player; 102 returns before `player` is touched.
  std::uint32_t LoginLogic(const peernet::Login2Server& msg, const peernet::SessionPtr& session,
                           peernet::PlayerPtr& player) override {
    // Stored before any decision, so a test can look at the password as it arrived even when the
    // login is refused.
    lastPassword = msg.password;
    if (msg.key == "dup") {
      player = std::make_shared<peernet::Player>(session);
      player->playerID = "same";
      return 0;
    }
    // A further case: "raw" gets in when the password arrives empty, with ids such as "raw-1".
    // With a password it falls through to the check below and is refused.
    if (msg.key == "raw" && msg.password.empty()) {
      player = std::make_shared<peernet::Player>(session);
      player->playerID = "raw-" + std::to_string(++count);
      return 0;
    }
    // The password is compared as an MD5 digest, so a plain "secret" in the message would be
    // refused.
    if (msg.key != "tester" || msg.password != peernet::MD5Tool::GetObjectMD5("secret")) return 102;
    player = std::make_shared<peernet::Player>(session);
    player->playerID = "p" + std::to_string(++count);
    return 0;
  }
  std::string lastPassword;
  int count = 0;
};

inline void RegisterTestTypes() {
  peernet::RegisterLoginService();
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<Echo2Server>();
  registry.Register<Echo2Client>();
  registry.Register<EchoService>();
}

// One client of our own stack with a dispatcher that records what arrives.
struct TestClient {
  // The handlers capture `this`, so a TestClient must stay at one address; PumpUntil takes
  // pointers for that reason. The dispatcher is declared further down but is ready here, since
  // member initialisers run before the constructor body.
  explicit TestClient(bool compressAndEncrypt = true, bool reconnect = false) {
    auto transport = std::make_shared<peernet::ThreadedTcpTransport>(false);
    auto config = peernet::ClientConfiguration::NewDefaultConfiguration(transport);
    config->AddMsgSerializer(std::make_shared<peernet::NetCustomSerializer>()).AddMessageHander(dispatcher);
    if (compressAndEncrypt) config->SetMsgCompress("gzip").EnableEncryption();
    if (reconnect) config->EnableReconnect();
    config->EnablePing();
    net = std::make_unique<peernet::NetworkClientManager>(config);
    net->Start();
    peernet::MessageHandlerDelegate onLogin;
    onLogin.Add(engine::HandlerId{this, nullptr}, [this](const peernet::NetMessageData& m) {
      logins.push_back(*m.GetMessage<peernet::Login2Client>());
    });
    dispatcher->RegisterMsgEvent<peernet::Login2Client>(onLogin);
    peernet::MessageHandlerDelegate onEcho;
    onEcho.Add(engine::HandlerId{this, nullptr}, [this](const peernet::NetMessageData& m) {
      echoes.push_back(m.GetMessage<Echo2Client>()->text);
    });
    dispatcher->RegisterMsgEvent<Echo2Client>(onEcho);
    peernet::MessageHandlerDelegate onLogout;
    onLogout.Add(engine::HandlerId{this, nullptr}, [this](const peernet::NetMessageData&) { ++logouts; });
    dispatcher->RegisterMsgEvent<peernet::Logout2Client>(onLogout);
  }

  void Login(const std::string& key, const std::string& password) {
    peernet::Login2Server msg;
    msg.key = key;
    // The wrapped form goes out, not the password as typed; the handler above decides on what
    // arrives.
    msg.password = peernet::LoginPassword::Wrap(password);
    net->Send(msg);
  }
  void Echo(const std::string& text) {
    Echo2Server msg;
    msg.text = text;
    net->Send(msg);
  }

  std::shared_ptr<peernet::MessageDispatcher> dispatcher = std::make_shared<peernet::MessageDispatcher>(false);
  std::unique_ptr<peernet::NetworkClientManager> net;
  std::vector<peernet::Login2Client> logins;
  std::vector<std::string> echoes;
  int logouts = 0;
};

// Pumps the server and the clients until `done` holds or the time runs out.
inline bool PumpUntil(const std::function<bool()>& done, const std::vector<TestClient*>& clients,
                      std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    // The server goes first in each round, then the clients. The condition is tested after both,
    // so it sees what this round delivered.
    peernet::NetServer::Update(0.016f);
    for (auto* c : clients) c->net->Update(0.016f);
    if (done()) return true;
    // The pause lets the transports' threads move bytes between rounds instead of spinning the
    // loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

}  // namespace peernet_test_loopback
