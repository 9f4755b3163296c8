// The managers that listen on the network bus (typed messages, the resend queue, the reconnect logic) hear
// each event exactly once, whatever came before their Init: a second Init, a reset of their own with the
// front still up, or the front disposed and made again (which drops every bus listener).

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include <functional>

#include "capture_socket.h"
#include "online/auto_reconnect_controller.h"
#include "online/json_network_service.h"
#include "online_fixture.h"
#include "test_messages.h"

namespace {

using online::AutoReconnectController;
using online::JsonMessageProcessingController;
using online::NetworkManager;
using online::ResendMessageManager;

class BusListenerTest : public testing_support::OnlineFixture {
 protected:
  BusListenerTest() {
    online::MessageRegistry::ClearForTests();
    testmsg::RegisterAll();
  }
  ~BusListenerTest() override {
    AutoReconnectController::ResetForTests();
    online::MessageRegistry::ClearForTests();
  }

  static testing_support::CaptureSocket& MakeFront() {
    NetworkManager::Init<online::JsonNetworkService, testing_support::CaptureSocket>(online::ProtocolType::Tcp);
    NetworkManager::Connect();
    return Socket();
  }
  static testing_support::CaptureSocket& Socket() {
    return static_cast<testing_support::CaptureSocket&>(*NetworkManager::Network()->m_socketService);
  }
  static void Receive(const std::string& mt, const std::string& content) {
    boost::json::object o;
    o["Content"] = content;
    o["MT"] = mt;
    Socket().Receive(boost::json::serialize(o) + "&");
  }

  // One manager: its Init and reset, and how often it reacted to one event of its kind.
  struct Manager {
    const char* name;
    std::function<void()> init;
    std::function<void()> reset;
    std::function<int()> hear;
  };
  // The orders of set-up before the last Init.
  struct History {
    const char* name;
    std::function<void(const Manager&)> run;
  };
};

TEST_F(BusListenerTest, EachManagerHearsEachEventOnceWhateverCameBeforeItsInit) {
  const Manager managers[] = {
      {"typed messages", [] { JsonMessageProcessingController::Init(); },
       [] { JsonMessageProcessingController::ResetForTests(); },
       [this] {
         int heard = 0;
         core::TypeEventHandle<testmsg::StoreBuyGoods2Client> h;
         h.Add([&](const testmsg::StoreBuyGoods2Client&, core::EventArgs) { ++heard; });
         core::GlobalEvent::AddTypeEvent<testmsg::StoreBuyGoods2Client>(h);
         Receive("StoreBuyGoods2Client", R"({"code":0,"id":"o","receipt":"r"})");
         Frames(1);
         core::GlobalEvent::RemoveTypeEvent<testmsg::StoreBuyGoods2Client>(h);
         return heard;
       }},
      {"resend queue", [] { ResendMessageManager::Init(); }, [] { ResendMessageManager::ResetForTests(); },
       [this] {
         static int run = 0;  // a user of its own each time: no queue stored by an earlier case
         online::LoginSeam::OnUserLogin.Raise(online::LoginReply{0, "u" + std::to_string(++run)});
         ResendMessageManager::AddResendMessage(testmsg::StoreBuyGoods2Server{"1", 0, ""}, "Done2Client", false);
         ResendMessageManager::AddResendMessage(testmsg::StoreBuyGoods2Server{"2", 0, ""}, "Done2Client", false);
         Receive("Done2Client", "{}");
         Frames(1);
         return 2 - static_cast<int>(ResendMessageManager::Messages().size());  // one reply removes one
       }},
      {"reconnect", [] { AutoReconnectController::Init(); }, [] { AutoReconnectController::ResetForTests(); },
       [this] {
         int heard = 0;
         AutoReconnectController::StartReconnect.Add([&] { ++heard; });
         NetworkManager::DisConnect();  // the transport reports the break
         Frames(1);
         return heard;
       }},
  };
  const History histories[] = {
      {"first Init", [](const Manager&) {}},
      {"a second Init", [](const Manager& m) { m.init(); }},
      {"its own reset, the front still up",
       [](const Manager& m) {
         m.init();
         m.reset();
       }},
      {"the front made again",
       [](const Manager& m) {
         m.init();
         NetworkManager::ResetForTests();
         MakeFront();
       }},
  };
  for (const Manager& m : managers) {
    for (const History& h : histories) {
      SCOPED_TRACE(std::string(m.name) + " after " + h.name);
      ResetOnline();
      AutoReconnectController::ResetForTests();
      core::RecordManager::CleanCache();
      MakeFront();
      h.run(m);
      m.init();
      EXPECT_EQ(m.hear(), 1);
    }
  }
}

}  // namespace
