// The persistent resend queue: de-duplication, loading at login, re-sending every 2 s of scaled time until
// the confirming reply arrives, one removal per reply, queues of two users side by side, and a queue that
// survives its writer being killed at random instants and drains against the fake server after a restart.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <random>

#include "capture_socket.h"
#include "engine/base/time.h"
#include "fake_game_server.h"
#include "online/json_network_service.h"
#include "online/socket_service.h"
#include "online_fixture.h"
#include "test_messages.h"

namespace {

using namespace std::chrono_literals;
using online::LoginReply;
using online::LoginSeam;
using online::ResendMessageManager;
using testmsg::StoreBuyGoods2Server;

// Gives the manager a message registry holding the test messages and drives it through the login
// seam, without a login controller. The tests must therefore set startResend themselves; until
// then nothing is sent.
class ResendQueueTest : public testing_support::OnlineFixture {
 protected:
  // The registry is shared by the whole process, so it is emptied before the test classes go in
  // and again in the destructor. Otherwise names from one test would still resolve in another.
  ResendQueueTest() {
    online::MessageRegistry::ClearForTests();
    testmsg::RegisterAll();
    ResendMessageManager::Init();
  }
  ~ResendQueueTest() override { online::MessageRegistry::ClearForTests(); }

  // The cast holds because Init was given CaptureSocket as its socket type. The reference belongs
  // to the current network, so do not keep it across another Init.
  testing_support::CaptureSocket& InitCapture() {
    online::NetworkManager::Init<online::JsonNetworkService, testing_support::CaptureSocket>(online::ProtocolType::Tcp);
    online::NetworkManager::Connect();
    return static_cast<testing_support::CaptureSocket&>(*online::NetworkManager::Network()->m_socketService);
  }
  // Code 0 is an accepted login; any other value stands for a refusal, as with 20001 below.
  static void Login(const std::string& user, int code = 0) { LoginSeam::OnUserLogin.Raise(LoginReply{code, user}); }
  // Builds a reply as it comes off the wire: Content is itself JSON text inside a string, and '&'
  // closes the frame.
  static void Confirm(testing_support::CaptureSocket& socket, const std::string& mt, const std::string& content = "{}") {
    boost::json::object o;
    o["Content"] = content;
    o["MT"] = mt;
    socket.Receive(boost::json::serialize(o) + "&");
  }
  // Counts frames that hold both the request name and the id as plain substrings. An id must not
  // occur elsewhere in a frame, so a very short one needs its quotes in the search text.
  static int Sent(const testing_support::CaptureSocket& s, const std::string& id) {
    return static_cast<int>(std::count_if(s.sent.begin(), s.sent.end(), [&](const std::string& f) {
      return f.find("StoreBuyGoods2Server") != std::string::npos && f.find(id) != std::string::npos;
    }));
  }
  // A fresh process's view: caches and statics gone, the files stay.
  void Restart() {
    // The cache has to go as well, or the next login would read the queue from memory and prove
    // nothing about the files. Init is needed again after the reset.
    core::RecordManager::CleanCache();
    ResendMessageManager::ResetForTests();
    ResendMessageManager::Init();
  }
};

TEST_F(ResendQueueTest, TheSameRequestTwiceKeepsOneEntryWithTheLastFlags) {
  Login("u1");
  ResendMessageManager::AddResendMessage(StoreBuyGoods2Server{"a", 0, "r"}, "First", false);
  // Same message and same content as the line before, so no entry is added: the first keeps its
  // place and takes the new removeMT and noSend. The third request has another id and becomes the
  // second entry.
  ResendMessageManager::AddResendMessage(StoreBuyGoods2Server{"a", 0, "r"}, "StoreBuyGoods2Client", true);
  ResendMessageManager::AddResendMessage(StoreBuyGoods2Server{"b", 0, "r"}, "StoreBuyGoods2Client", false);
  const auto& msgs = ResendMessageManager::Messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].removeMT, "StoreBuyGoods2Client");
  EXPECT_TRUE(msgs[0].noSend);
  EXPECT_EQ(msgs[0].mt, "StoreBuyGoods2Server");
  EXPECT_EQ(msgs[0].content, "{\"id\":\"a\",\"number\":0,\"receipt\":\"r\"}");
  EXPECT_FALSE(log.Contains("\"receipt\""));  // the content is never logged
}

TEST_F(ResendQueueTest, AfterLoginTheQueueIsSentEveryTwoSecondsUntilConfirmed) {
  Login("u1");
  ResendMessageManager::AddResendMessage(StoreBuyGoods2Server{"send-me", 0, "x"}, "StoreBuyGoods2Client", false);
  // Marked noSend: it is stored and loaded like the other, but must never go out.
  ResendMessageManager::AddResendMessage(StoreBuyGoods2Server{"keep-me", 0, "y"}, "Other2Client", true);
  Restart();
  auto& socket = InitCapture();
  Login("u1");
  ASSERT_EQ(ResendMessageManager::Messages().size(), 2u);
  EXPECT_TRUE(log.Contains("加载重发记录：2"));
  Frames(1, 0.1f);
  EXPECT_EQ(Sent(socket, "send-me"), 0);  // not before the login controller allows it
  ResendMessageManager::startResend = true;
  // The first pass needs no waiting. The next 19 frames make 1.9 s and send nothing, two more pass
  // the 2 s mark, and another 21 frames (2.1 s) bring the third sending.
  Frames(1, 0.1f);
  EXPECT_EQ(Sent(socket, "send-me"), 1);
  EXPECT_EQ(Sent(socket, "keep-me"), 0);
  Frames(19, 0.1f);
  EXPECT_EQ(Sent(socket, "send-me"), 1);
  Frames(2, 0.1f);
  EXPECT_EQ(Sent(socket, "send-me"), 2);
  Frames(21, 0.1f);
  EXPECT_EQ(Sent(socket, "send-me"), 3);

  std::vector<std::string> handed;
  ResendMessageManager::ReceiveMsgCallBack.Add([&](const std::shared_ptr<online::MessageClassInterface>& m) {
    // The callback receives the reply as its registered class. The cast gives null for any other
    // class or for no message, which is recorded as "none".
    auto* reply = dynamic_cast<testmsg::StoreBuyGoods2Client*>(m.get());
    handed.push_back(reply ? reply->id : "none");
  });
  Confirm(socket, "StoreBuyGoods2Client", "{\"code\":0,\"id\":\"send-me\"}");
  Frames(1, 0.1f);
  EXPECT_EQ(handed, std::vector<std::string>{"send-me"});
  ASSERT_EQ(ResendMessageManager::Messages().size(), 1u);
  // 6 s would be three more passes, so the confirmed entry is really out of the queue. The
  // remaining one waits for Other2Client and is still held back.
  Frames(60, 0.1f);
  EXPECT_EQ(Sent(socket, "send-me"), 3);
  EXPECT_EQ(Sent(socket, "keep-me"), 0);
  Restart();
  Login("u1");
  EXPECT_EQ(ResendMessageManager::Messages().size(), 1u);  // the removal was stored
}

TEST_F(ResendQueueTest, OneReplyRemovesOneEntry) {
  auto& socket = InitCapture();
  Login("u1");
  // Both entries wait for the same reply name. A reply is matched by that name alone, so the first
  // one takes off the oldest entry, "1", and leaves "2" for the next.
  ResendMessageManager::AddResendMessage(StoreBuyGoods2Server{"1", 0, ""}, "Done2Client", false);
  ResendMessageManager::AddResendMessage(StoreBuyGoods2Server{"2", 0, ""}, "Done2Client", false);
  std::vector<std::string> handed;
  ResendMessageManager::ReceiveMsgCallBack.Add(
      [&](const std::shared_ptr<online::MessageClassInterface>& m) { handed.push_back(m ? "reply" : "none"); });
  Confirm(socket, "Done2Client");
  Frames(1);
  ASSERT_EQ(ResendMessageManager::Messages().size(), 1u);
  EXPECT_EQ(ResendMessageManager::Messages()[0].content.find("\"2\"") != std::string::npos, true);
  Confirm(socket, "Done2Client");
  Frames(1);
  EXPECT_TRUE(ResendMessageManager::Messages().empty());
  EXPECT_EQ(handed, (std::vector<std::string>{"none", "none"}));  // no class of that name: none handed on
  EXPECT_TRUE(log.Contains("No MessgaeType :Done2Client"));
  EXPECT_TRUE(log.Contains("移除重发：Done2Client"));
}

TEST_F(ResendQueueTest, LoginLoadsTheStoredQueueOfThatUser) {
  // Without a user the entry lives in memory. The accepted login further down replaces the list
  // with the stored queue of u1, which is empty, so this entry disappears.
  ResendMessageManager::AddResendMessage(StoreBuyGoods2Server{"before-login", 0, ""}, "X", false);
  EXPECT_EQ(ResendMessageManager::Messages().size(), 1u);
  Login("u1", 20001);  // a refused login loads nothing
  EXPECT_EQ(ResendMessageManager::Messages().size(), 1u);
  Login("u1");
  EXPECT_TRUE(ResendMessageManager::Messages().empty());
  ResendMessageManager::AddResendMessage(StoreBuyGoods2Server{"of-u1", 0, ""}, "X", false);
  // Changing the user swaps the list in memory; the entry of u1 stays in its own stored queue and
  // is found again after the restart.
  Login("u2");
  ResendMessageManager::AddResendMessage(StoreBuyGoods2Server{"of-u2", 0, ""}, "X", false);
  ResendMessageManager::AddResendMessage(StoreBuyGoods2Server{"of-u2-b", 0, ""}, "X", false);
  Restart();
  Login("u1");
  ASSERT_EQ(ResendMessageManager::Messages().size(), 1u);
  EXPECT_NE(ResendMessageManager::Messages()[0].content.find("of-u1"), std::string::npos);
  Login("u2");
  EXPECT_EQ(ResendMessageManager::Messages().size(), 2u);
  // Reads a user's stored queue without logging in. A user with no record gives nullopt, which is
  // different from an empty list.
  const auto stored = ResendMessageManager::GetData<ResendMessageManager::ResendMessage>("u1");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->size(), 1u);
  EXPECT_FALSE(ResendMessageManager::GetData<ResendMessageManager::ResendMessage>("nobody").has_value());
}

TEST_F(ResendQueueTest, WithTheTimeScaleAtZeroOnlyTheFirstPassRuns) {
  auto& socket = InitCapture();
  Login("u1");
  ResendMessageManager::AddResendMessage(StoreBuyGoods2Server{"z", 0, ""}, "X", false);
  ResendMessageManager::startResend = true;
  engine::Time::SetTimeScale(0);
  // 20 s of unscaled time would be ten passes. The single sending is the first pass, which does
  // not depend on elapsed time.
  Frames(200, 0.1f);
  engine::Time::SetTimeScale(1);
  // The content is a string within the frame's JSON, so its quotes arrive escaped. Searching for z
  // alone could match other text.
  EXPECT_EQ(Sent(socket, R"(\"z\")"), 1);
}

TEST_F(ResendQueueTest, TheQueueSurvivesSigkillAndDrainsAfterRestart) {
  Login("killed");
  const std::filesystem::path file = core::RecordManager::RecordPath(std::string(ResendMessageManager::ResendMsgFile));
  // The fixed seed repeats the same delays in every run, though the point a kill hits still
  // depends on scheduling.
  std::mt19937 random(2024);
  std::uniform_int_distribution<int> delay_us(0, 4000);
  for (int kill = 0; kill < 25; ++kill) {
    int ready[2];
    // The child uses the pipe to report its first finished save.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      engine::Debug::SetEnabled(false);
      // The loop has no exit of its own. The kill number and the counter in the id make each
      // request different, so none merges with an earlier one and every turn saves a longer queue.
      for (int i = 0;; ++i) {
        // An exception must not leave the child's branch, or a second copy of the test would run
        // on. _exit ends the process without the cleanup that belongs to the parent.
        try {
          ResendMessageManager::AddResendMessage(
              StoreBuyGoods2Server{"order-" + std::to_string(kill) + "-" + std::to_string(i), i, std::string(200, 'r')},
              "StoreBuyGoods2Client", false);
        } catch (...) {
          ::_exit(3);
        }
        // Ready once the first save is down, so that every kill lands in a later one (at a random instant).
        const char go = 1;
        if (i == 0 && ::write(ready[1], &go, 1) != 1) ::_exit(2);
      }
    }
    ::close(ready[1]);
    // The parent has closed its writing end, so if the child dies early, read returns 0 and the
    // check fails instead of waiting forever.
    char go = 0;
    ASSERT_EQ(::read(ready[0], &go, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    // waitpid also reaps the child. One that left through _exit was not ended by a signal and
    // fails the check below.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(std::filesystem::exists(file));
    // The file is a whole record whose queue reads back as a whole list.
    std::ifstream in(file, std::ios::binary);
    // Parsing the raw bytes comes first, since a half-written file would fail right here, before
    // the record classes are involved.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NO_THROW(boost::json::parse(text)) << "kill " << kill;
    // The child wrote the file behind the parent's back, so the parent's cached record is dropped
    // before reading.
    core::RecordManager::CleanCache();
    const auto queue = ResendMessageManager::GetData<ResendMessageManager::ResendMessage>("killed");
    ASSERT_TRUE(queue.has_value()) << "kill " << kill;
  }

  // A restart: the stored queue is loaded at login and sent until every entry is confirmed.
  core::RecordManager::CleanCache();
  Restart();
  Login("killed");
  const std::size_t stored = ResendMessageManager::Messages().size();
  ASSERT_GT(stored, 0u);
  fakeserver::FakeGameServer server;
  // Echoes each request's content under the confirming name. One request gives one reply, and one
  // reply removes one entry, so the queue shrinks to nothing.
  server.SetHandler([](const fakeserver::Request& r) -> std::vector<std::string> {
    boost::json::object reply;
    reply["Content"] = r.object.at("Content");
    reply["MT"] = "StoreBuyGoods2Client";
    return {boost::json::serialize(reply)};
  });
  online::NetworkManager::Init<online::JsonNetworkService, online::SocketService>(online::ProtocolType::Tcp);
  online::NetworkManager::SetServer("127.0.0.1", server.TcpPort());
  online::NetworkManager::Connect();
  ASSERT_TRUE(FramesUntil([] { return online::NetworkManager::IsConnect(); }));
  ResendMessageManager::startResend = true;
  ASSERT_TRUE(FramesUntil([] { return ResendMessageManager::Messages().empty(); }, 20s))
      << ResendMessageManager::Messages().size() << " of " << stored << " left";
  core::RecordManager::CleanCache();
  // After the drain, both a missing record and a stored empty list count as empty.
  EXPECT_TRUE(ResendMessageManager::GetData<ResendMessageManager::ResendMessage>("killed").value_or(
                  std::vector<ResendMessageManager::ResendMessage>{}).empty());
}

}  // namespace
