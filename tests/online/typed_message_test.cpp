// Typed messages: the wire envelope, rebuilding by class name through the message registry only, type
// events and the result-code event, masking in the logs, the key/value helpers, the result codes passed on
// unchanged, and whole exchanges with the fake server (compressed, encrypted, signed) over TCP and KCP.

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "capture_socket.h"
#include "fake_game_server.h"
#include "online/error_code_define.h"
#include "online/json_network_service.h"
#include "online/kcp_service.h"
#include "online/socket_service.h"
#include "online_fixture.h"
#include "test_messages.h"

namespace {

using namespace std::chrono_literals;
using online::ErrorCodeDefine;
using online::JsonMessageProcessingController;
using online::NetworkManager;

// Fixture for the typed message tests. The message registry is static, so the constructor empties
// it before registering the test messages and the destructor empties it again; a test that
// registers further types leaves nothing behind for the next one. The members below put a
// capturing socket under the real controller, build server frames and write raised events into one
// list.
class TypedMessageTest : public testing_support::OnlineFixture {
 protected:
  TypedMessageTest() {
    online::MessageRegistry::ClearForTests();
    testmsg::RegisterAll();
  }
  ~TypedMessageTest() override { online::MessageRegistry::ClearForTests(); }

  // Call this first in a test: the network gets its service and socket types, the controller is
  // initialised on top of it, and the connection is opened last. The static_cast holds because
  // Init was given CaptureSocket as its socket type; change one and the other must follow. The
  // reference is borrowed from the current network service.
  testing_support::CaptureSocket& InitCapture() {
    NetworkManager::Init<online::JsonNetworkService, testing_support::CaptureSocket>(online::ProtocolType::Tcp);
    JsonMessageProcessingController::Init();
    NetworkManager::Connect();
    return static_cast<testing_support::CaptureSocket&>(*NetworkManager::Network()->m_socketService);
  }
  // The frame of a typed reply from the server.
  static std::string Reply(const std::string& mt, const std::string& content) {
    // Content is a string that itself holds JSON, so the body is serialized twice: Reply("X",
    // "{}") gives {"Content":"{}","MT":"X"}&. The final & ends the frame. Nothing is escaped here,
    // so content passed in must not hold a bare &.
    boost::json::object o;
    o["Content"] = content;
    o["MT"] = mt;
    return boost::json::serialize(o) + "&";
  }
  // The three handlers append to the same vector, which lets a test compare the order of events of
  // different kinds as well as their number. They capture this, so they must not be raised once
  // the fixture is gone.
  void ListenLogins() {
    core::TypeEventHandle<testmsg::UserLogin2Client> h;
    h.Add([this](const testmsg::UserLogin2Client& m, core::EventArgs) {
      seen.push_back("login:" + std::to_string(m.code) + ":" + m.userID);
    });
    core::GlobalEvent::AddTypeEvent<testmsg::UserLogin2Client>(h);
    core::TypeEventHandle<testmsg::StoreBuyGoods2Client> s;
    s.Add([this](const testmsg::StoreBuyGoods2Client& m, core::EventArgs) { seen.push_back("buy:" + m.receipt); });
    core::GlobalEvent::AddTypeEvent<testmsg::StoreBuyGoods2Client>(s);
    core::EventHandle codes;
    // The result-code event is untyped: its first argument is a shared pointer to the message
    // interface, and the code is reached by a cast to CodeMessageBase. An argument of another type
    // is recorded as "code:?", so a mismatch fails the comparison instead of dereferencing null.
    codes.Add([this](core::EventArgs args) {
      auto* m = args[0].TryGet<std::shared_ptr<online::MessageClassInterface>>();
      auto* coded = m ? dynamic_cast<online::CodeMessageBase*>(m->get()) : nullptr;
      seen.push_back("code:" + (coded ? std::to_string(coded->code) : std::string("?")));
    });
    core::GlobalEvent::AddEvent(std::string(JsonMessageProcessingController::ErrorCodeMessage), codes);
  }
  std::vector<std::string> seen;
};

TEST_F(TypedMessageTest, TheWireEnvelope) {
  auto& socket = InitCapture();
  JsonMessageProcessingController::SendMessage(testmsg::UserLogout2Server{});
  // The receipt holds an &, the character that ends a frame, and number is 0 to show that a
  // default-looking value is still written.
  testmsg::StoreBuyGoods2Server buy{"order-1", 0, "receipt&data"};
  JsonMessageProcessingController::SendMessage(buy);
  ASSERT_EQ(socket.sent.size(), 2u);
  // A message without fields still carries a Content of "{}", and Content comes before MT.
  EXPECT_EQ(socket.sent[0], "{\"Content\":\"{}\",\"MT\":\"UserLogout2Server\"}&");
  // The & inside the receipt travels as <FCP:AND>, since a bare one would split the frame in two.
  // The quotes of the inner JSON are escaped because Content is a string.
  EXPECT_EQ(socket.sent[1],
            "{\"Content\":\"{\\\"id\\\":\\\"order-1\\\",\\\"number\\\":0,\\\"receipt\\\":\\\"receipt<FCP:AND>data\\\"}\","
            "\"MT\":\"StoreBuyGoods2Server\"}&");
  // The log line keeps its text, without the receipt.
  EXPECT_TRUE(log.Contains("SendMessage : MT:StoreBuyGoods2Server msg :"));
  // Looks for the plain receipt anywhere in the captured log, not just in the SendMessage line.
  EXPECT_FALSE(log.Contains("receipt&data"));
}

TEST_F(TypedMessageTest, RepliesRaiseTheirTypeEventAndTheCodeEvent) {
  auto& socket = InitCapture();
  ListenLogins();
  socket.Receive(Reply("UserLogin2Client", "{\"code\":0,\"e\":\"\",\"userID\":\"u1\"}"));
  socket.Receive(Reply("StoreBuyGoods2Client", "{\"code\":0,\"id\":\"o\",\"receipt\":\"r1\"}"));
  // A heartbeat frame has no Content and must add nothing to the list.
  socket.Receive("{\"MT\":\"HB\"}&");
  Frames(1);
  // The login type event comes before the code event of the same reply. The purchase reply also
  // has a code field, yet it is expected to raise its type event alone.
  EXPECT_EQ(seen, (std::vector<std::string>{"login:0:u1", "code:0", "buy:r1"}));
}

TEST_F(TypedMessageTest, UnknownOrBrokenMessagesAreLoggedAndTheNextOneWorks) {
  auto& socket = InitCapture();
  ListenLogins();
  socket.Receive(Reply("HomeStatus", "{}"));  // a registered type of the program, but no message
  // The class name is known but the field has the wrong JSON type, so the failure comes while the
  // object is being filled.
  socket.Receive(Reply("UserLogin2Client", "{\"code\":\"not a number\"}"));
  socket.Receive("{\"MT\":\"UserLogin2Client\"}&");  // no Content
  // This valid reply goes last to show that the three bad frames did not stop the queue. It also
  // leaves out the field e, which must be accepted.
  socket.Receive(Reply("UserLogin2Client", "{\"code\":20001,\"userID\":\"u2\"}"));
  Frames(1);
  EXPECT_TRUE(log.Contains("No MessgaeType :HomeStatus"));
  EXPECT_EQ(seen, (std::vector<std::string>{"login:20001:u2", "code:20001"}));
  // The unknown name has its own log line above; the count of two matches the two UserLogin2Client
  // frames that could not be rebuilt.
  EXPECT_EQ(log.CountStartingWith("DispatchSingleEvent Name: InputNetworkMessageEvent"), 2u);
}

TEST_F(TypedMessageTest, ResultCodesArePassedOnUnchanged) {
  auto& socket = InitCapture();
  ListenLogins();
  const std::vector<std::int32_t> codes = {
      ErrorCodeDefine::Success, ErrorCodeDefine::Login_WrongAccountOrPassword, ErrorCodeDefine::Login_VerificationFailed,
      ErrorCodeDefine::Login_OtherPlaceLogin, ErrorCodeDefine::AccountMerge_CantBindSelf,
      ErrorCodeDefine::AccountMerge_AccountAlreadyBind, ErrorCodeDefine::AccountMerge_LoginTypeAlreadyBind,
      ErrorCodeDefine::AccountMerge_NoUser, ErrorCodeDefine::AccountMerge_LoginTypeAlreadyBeBind,
      ErrorCodeDefine::StroePay_NoGameLogic, ErrorCodeDefine::StroePay_ConfigError, ErrorCodeDefine::StroePay_StoreError,
      ErrorCodeDefine::StorePay_RepeatReceipt, ErrorCodeDefine::StorePay_ErrorGoodsID,
      ErrorCodeDefine::StroePay_VerificationFailed, ErrorCodeDefine::StroePay_NoLogin, ErrorCodeDefine::RedeemCode_DontHave,
      ErrorCodeDefine::RedeemCode_NotStart, ErrorCodeDefine::RedeemCode_Overdue, ErrorCodeDefine::RedeemCode_CantUse,
      ErrorCodeDefine::RedeemCode_CantRepeatUse, ErrorCodeDefine::RedeemCode_FunctionClassNoFound,
      ErrorCodeDefine::RedeemCode_Error, ErrorCodeDefine::RedeemCode_CodeIsNull, ErrorCodeDefine::GeneralGameShop_NoLogic,
      ErrorCodeDefine::GeneralGameShop_NumberLimit, ErrorCodeDefine::GeneralGameShop_TimeRangeLimit,
      ErrorCodeDefine::GeneralGameShop_CoinNotEnough, ErrorCodeDefine::GeneralGameShop_Error,
      99999,  // a code the table does not know
  };
  // The numbers are repeated as literals because the server uses them too: renumbering or swapping
  // a constant fails here, even though the loop below would still pass.
  const std::vector<std::int32_t> values = {0,     20000, 20001, 20002, 20100, 20101, 20102, 20103, 20104, 20200,
                                            20201, 20202, 20203, 20204, 20205, 20206, 30000, 30001, 30002, 30003,
                                            30004, 30005, 30006, 30007, 30100, 30101, 30102, 30103, 30104, 99999};
  ASSERT_EQ(codes, values);
  // These replies hold nothing but the code, so a missing userID must not prevent the events.
  for (std::int32_t code : codes) socket.Receive(Reply("UserLogin2Client", "{\"code\":" + std::to_string(code) + "}"));
  Frames(1);
  // Two entries per reply, the login and then its code, so 30 codes give 60 entries. This stops
  // the test before the loop could index past the end.
  ASSERT_EQ(seen.size(), 2 * codes.size());
  // The code event sits at the odd positions: for i = 1 it is seen[3], which must be "code:20000".
  for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(seen[2 * i + 1], "code:" + std::to_string(codes[i]));
}

TEST(KeyValueData, ListsAndDictionaries) {
  using online::KeyValueData;
  // A null pointer counts as an empty dictionary, and the reverse helper below treats a null list
  // the same way.
  EXPECT_TRUE(KeyValueData::Dictionary2KeyValueDataList(nullptr).empty());
  engine::OrderedMap<std::string, std::string> empty;
  EXPECT_TRUE(KeyValueData::Dictionary2KeyValueDataList(&empty).empty());
  engine::OrderedMap<std::string, std::string> dic;
  // Inserted out of alphabetical order on purpose: the list must begin with "b", which a sorted
  // map would not give.
  dic["b"] = "2";
  dic["a"] = "1";
  const auto list = KeyValueData::Dictionary2KeyValueDataList(&dic);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].key, "b");
  EXPECT_EQ(KeyValueData::KeyValueDataList2Dictionary(&list).begin()->second, "2");
  EXPECT_TRUE(KeyValueData::KeyValueDataList2Dictionary(nullptr).empty());
  // A repeated key is refused with an exception; neither value silently wins.
  const std::vector<KeyValueData> twice = {{"k", "1"}, {"k", "2"}};
  EXPECT_THROW(KeyValueData::KeyValueDataList2Dictionary(&twice), engine::Exception);
}

// Runs the same purchase over TCP and then over KCP within one test body. The fixture is built
// once for both passes, so the loop has to reset the static services, the recorded events and the
// listeners itself.
TEST_F(TypedMessageTest, WholeExchangesWithTheFakeServer) {
  for (bool kcp : {false, true}) {
    SCOPED_TRACE(kcp ? "KCP" : "TCP");
    fakeserver::Options options;
    options.tcp = !kcp;
    options.kcp = kcp;
    options.sign = true;
    options.compress = true;
    options.msgCode = true;
    fakeserver::FakeGameServer server(options);
    // Stands in for the game logic: a purchase is answered with its own id and receipt, and other
    // messages get no reply. Echoing the receipt means the final comparison covers both directions
    // of the transport.
    server.SetHandler([](const fakeserver::Request& r) -> std::vector<std::string> {
      if (r.mt != "StoreBuyGoods2Server") return {};
      // Content arrives as a JSON string inside the request object and needs a second parse.
      boost::json::object content = boost::json::parse(std::string(r.object.at("Content").as_string())).as_object();
      boost::json::object reply;
      reply["code"] = 0;
      reply["id"] = content["id"];
      reply["receipt"] = content["receipt"];
      boost::json::object frame;
      frame["Content"] = boost::json::serialize(reply);
      frame["MT"] = "StoreBuyGoods2Client";
      return {boost::json::serialize(frame)};
    });
    // Each pass starts a new server, so old encryption state is dropped and this server's public
    // key is installed before the client connects.
    online::EncryptionService::ResetForTests();
    online::EncryptionService::SetPublicKey(server.PublicKeyXml());
    online::EncryptionService::SetIsSecret(true);
    seen.clear();
    if (kcp) {
      NetworkManager::Init<online::JsonNetworkService, online::KCPService>(std::make_shared<online::MsgCompressGzip>(),
                                                                          online::ProtocolType::Udp);
    } else {
      NetworkManager::Init<online::JsonNetworkService, online::SocketService>(std::make_shared<online::MsgCompressGzip>(),
                                                                             online::ProtocolType::Tcp);
    }
    // Init is called once per pass, so the controller's static state from the previous pass has to
    // go first.
    JsonMessageProcessingController::ResetForTests();
    JsonMessageProcessingController::Init();
    ListenLogins();
    NetworkManager::InitHeartBeat<online::HeartBeatBase>(0);
    NetworkManager::SetServer("127.0.0.1", kcp ? server.UdpPort() : server.TcpPort());
    NetworkManager::Connect();
    ASSERT_TRUE(FramesUntil([] { return NetworkManager::IsConnect(); }));
    // 7,000 equal characters compress well, the two Chinese characters take three bytes each in
    // UTF-8, and the & needs its escape on the wire. The text of 7007 bytes must come back
    // unchanged.
    const std::string receipt = std::string(7000, 'R') + "中&文";
    JsonMessageProcessingController::SendMessage(testmsg::StoreBuyGoods2Server{"o-9", 1, receipt});
    const bool replied = FramesUntil([&] { return !seen.empty(); }, 10s);
    // Written before the assertion below ends the test, so that a timeout shows what the server
    // received and what the client logged.
    if (!replied) {
      for (const auto& r : server.Requests()) ADD_FAILURE() << "request " << r.mt.substr(0, 200);
      // Cuts a log line at the first line break after "<-". Without that mark, find returns npos
      // and adding 4 wraps to 3, so the search starts near the beginning; with no line break
      // either, the whole text is kept.
      for (const auto& l : log.Lines()) ADD_FAILURE() << "log " << l.text.substr(0, l.text.find("\n", l.text.find("<-") + 4));
    }
    ASSERT_TRUE(replied);
    EXPECT_EQ(seen, std::vector<std::string>{"buy:" + receipt});
    const auto requests = server.Requests();
    // Heartbeats are counted apart, so the purchase must be the single request in this list.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].wasEncrypted);
    EXPECT_TRUE(requests[0].wasCompressed);
    ASSERT_TRUE(FramesUntil([&] { return server.HeartbeatsReceived() >= 1; }, 5s));  // KCP sends from Update
    EXPECT_TRUE(NetworkManager::IsConnect());
    // Ends the pass with the client closed and the listeners gone. ListenLogins runs again in the
    // next pass, and listeners left over would record its reply twice.
    NetworkManager::Dispose();
    core::GlobalEvent::ResetForTests();
    core::InputManager::Clear();
  }
}

}  // namespace
