// The message dispatcher's tables and login check, and the service manager's guarded lifecycle.

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/reflect/type_registry.h"
#include "peernet/login_messages.h"
#include "peernet/message_dispatcher.h"
#include "peernet/player.h"
#include "peernet/service_manager.h"

namespace peernet_test_services {

// The list is a function-local static, so it is built on first use, shared by the service hooks
// and outlives a test. A test has to clear it before it relies on its content.
struct Journal {
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
};

struct FirstService : peernet::ServiceBase {
  void OnStart() override { Journal::Lines().push_back("first start"); }
  void OnEnable() override { Journal::Lines().push_back("first enable"); }
  void OnDisable() override { Journal::Lines().push_back("first disable"); }
  void OnStop() override { Journal::Lines().push_back("first stop"); }
  void OnUpdate(float) override { Journal::Lines().push_back("first update"); }
};
BOOST_DESCRIBE_STRUCT(FirstService, (peernet::ServiceBase), ())

struct ThrowingService : peernet::ServiceBase {
  // Throws before anything is written, so the journal holds no start line for this service. A
  // failed start shows only in the stop and update lines that follow.
  void OnStart() override { throw std::runtime_error("start failed"); }
  void OnStop() override { Journal::Lines().push_back("throwing stop"); }
  void OnUpdate(float) override { Journal::Lines().push_back("throwing update"); }
};
BOOST_DESCRIBE_STRUCT(ThrowingService, (peernet::ServiceBase), ())

struct ChildService : FirstService {};
// Inherits the hooks unchanged and so writes the same "first ..." lines as its parent. That is why
// those lines appear twice in the expected journals.
BOOST_DESCRIBE_STRUCT(ChildService, (FirstService), ())

struct ClearLog2Server : peernet::INetSerializable {
  // The bodies stay empty because the tests dispatch a null message. Only the type's name counts,
  // and it is matched without its namespace.
  void Serialize(peernet::NetDataWriter&) const override {}
  void Deserialize(peernet::NetDataReader&) override {}
};
BOOST_DESCRIBE_STRUCT(ClearLog2Server, (peernet::INetSerializable), ())

}  // namespace peernet_test_services

namespace {

using namespace peernet_test_services;

// The id pairs the list's address with the name, so handlers "a" and "b" over one list can be
// unregistered separately. The lambda keeps a reference to `out`, which therefore has to outlive
// the delegate and its copies.
peernet::MessageHandlerDelegate Handler(std::vector<std::string>& out, const char* name) {
  peernet::MessageHandlerDelegate d;
  d.Add(engine::HandlerId{&out, name}, [&out, name](const peernet::NetMessageData&) { out.emplace_back(name); });
  return d;
}

TEST(MessageDispatcher, ServerDropsMessagesBeforeLoginExceptTheLoginItself) {
  // The player table is static, so a player left over from another test could count as a login
  // here.
  peernet::PlayerManager::Clear();
  peernet::MessageDispatcher server(true), client(false);
  std::vector<std::string> calls;
  server.RegisterMsgEvent<ClearLog2Server>(Handler(calls, "clear"));
  server.RegisterMsgEvent<peernet::Login2Server>(Handler(calls, "login"));
  client.RegisterMsgEvent<ClearLog2Server>(Handler(calls, "client clear"));
  auto session = std::make_shared<peernet::Session>(1);
  // No player holds this session yet, so the server drops this message and lets only the login
  // through. The client makes no such check and runs its handler.
  server.DispatchMessage(session, "ClearLog2Server", nullptr);
  server.DispatchMessage(session, "Login2Server", nullptr);
  client.DispatchMessage(session, "ClearLog2Server", nullptr);
  server.DispatchMessage(session, "Nobody2Server", nullptr);  // dropped silently
  EXPECT_EQ(calls, (std::vector<std::string>{"login", "client clear"}));

  auto player = std::make_shared<peernet::Player>(session);
  player->playerID = "x";
  // Adding a player that holds the same session is what counts as logged in. The message dropped
  // above now reaches its handler.
  peernet::PlayerManager::AddPlayer(player);
  server.DispatchMessage(session, "ClearLog2Server", nullptr);
  EXPECT_EQ(calls.back(), "clear");
  peernet::PlayerManager::Clear();
}

TEST(MessageDispatcher, HandlersRunInOrderAndUnregisterFromTheirOwnTable) {
  peernet::MessageDispatcher d(false);
  std::vector<std::string> calls;
  auto a = Handler(calls, "a");
  auto b = Handler(calls, "b");
  d.RegisterMsgEvent<ClearLog2Server>(a);
  d.RegisterMsgEvent<ClearLog2Server>(b);
  d.DispatchMessage(nullptr, "ClearLog2Server", nullptr);
  // The three dispatches run a and b, then b alone, then nothing, which gives "a", "b", "b".
  d.UnregisterMsgEvent<ClearLog2Server>(a);
  d.DispatchMessage(nullptr, "ClearLog2Server", nullptr);
  d.UnregisterMsgEvent<ClearLog2Server>(b);
  d.DispatchMessage(nullptr, "ClearLog2Server", nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "b"}));

  auto login = Handler(calls, "login");
  d.RegisterMsgEvent<peernet::Login2Server>(login);
  d.UnregisterMsgEvent<peernet::Login2Server>(login);  // the no-login table, where it was registered
  d.DispatchMessage(nullptr, "Login2Server", nullptr);
  EXPECT_EQ(calls.size(), 3u);
}

TEST(ServiceManager, HooksAreGuardedPerServiceAndStopAllEmptiesTheTable) {
  auto& r = engine::TypeRegistry::Instance();
  // The types must be registered before Init, which fills the manager's table from the registry.
  r.Register<FirstService>();
  r.Register<ThrowingService>();
  r.Register<ChildService>();
  auto& lines = Journal::Lines();
  lines.clear();
  peernet::ServiceManager manager;
  manager.Init(nullptr);
  // Depth first: FirstService, its child, then ThrowingService.
  EXPECT_EQ(manager.Count(), 3u);
  EXPECT_EQ(manager.Add<FirstService>(), manager.Get<FirstService>());  // "Repeat to add service:"
  manager.Update(0.1f);  // not started: nothing
  EXPECT_TRUE(lines.empty());
  manager.StartAll();
  // One service threw in OnStart, yet the exception stays inside the manager and the whole still
  // counts as started.
  EXPECT_TRUE(manager.IsStart());
  lines.clear();
  manager.Update(0.1f);
  // The second "first update" comes from ChildService. A failed start does not take a service out
  // of the updates.
  EXPECT_EQ(lines, (std::vector<std::string>{"first update", "first update", "throwing update"}));
  lines.clear();
  manager.StopAll();  // the one whose start failed was never enabled: no disable, but a stop
  // Each service is disabled and stopped before the next one is touched; the disables are not done
  // in a pass of their own.
  EXPECT_EQ(lines, (std::vector<std::string>{"first disable", "first stop", "first disable", "first stop",
                                             "throwing stop"}));
  EXPECT_EQ(manager.Get<FirstService>(), nullptr);
  EXPECT_FALSE(manager.IsStart());
}

}  // namespace
