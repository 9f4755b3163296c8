/*
 * Checks how a client finds its game server: a tab-separated table is read into rows, filtered by
 * version, platform and channel, and fetched over HTTP with repeated attempts.
 * SelectSeverController downloads the table and calls back once, with the filtered rows or with
 * none after ten failures. SelectNetworkController posts a form to a service, reads a key=value
 * reply and calls back after each attempt until one succeeds or the request is ended. The HTTP
 * tests run against a local server whose handlers fail on purpose, with the controllers' shared
 * settings shortened for the test and put back afterwards.
 */
#include "online/select_network_controller.h"
#include "online/select_sever_controller.h"

#include <atomic>
#include <mutex>

#include "core/data/data_table_extend.h"
#include "prepare_fixture.h"
#include "sdk/sdk_manager.h"

namespace {

using online::SelectNetworkController;
using online::SelectNetworkData;
using online::SelectSeverController;

// The first line names the columns, the second gives their types, and the rows follow. '|'
// separates the items of a list; the last row leaves its standalone versions empty.
const char* kServers =
    "id\tserverIP\tdescription\tport\tandroidVersion\tiosVersion\tchannel\tstandaloneVersion\n"
    "type\tString\tString\tInt\tString[]\tString[]\tString[]\tString[]\n"
    "1\t10.0.0.1\tone\t7000\t1.0|1.1\t1.0\tGameCenter\t1.0\n"
    "2\t10.0.0.2\ttwo\t7000\t1.1\t1.0|1.1\tOther\t1.1\n"
    "3\t10.0.0.3\tthree\t7001\t1.0\t1.1\tGameCenter|Other\t\n";

std::vector<SelectNetworkData> Rows() { return core::DataTableExtend::GetTableDatas<SelectNetworkData>(kServers); }

std::vector<std::string> Keys(const std::vector<SelectNetworkData>& rows) {
  std::vector<std::string> keys;
  for (const auto& r : rows) keys.push_back(r.m_key);
  return keys;
}

TEST(ServerTable, RowsReadEveryColumn) {
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].m_serverIP, "10.0.0.1");
  EXPECT_EQ(rows[0].m_port, 7000);
  EXPECT_EQ(rows[0].m_androidVersion, (std::vector<std::string>{"1.0", "1.1"}));
  EXPECT_EQ(rows[2].m_channel, (std::vector<std::string>{"GameCenter", "Other"}));
}

TEST(ServerTable, FilterByChannelPlatformAndVersion) {
  struct Case {
    const char* version;
    int platform;
    const char* channel;
    std::vector<std::string> kept;
  };
  // The platform number picks the version column: 11 reads androidVersion, 8 iosVersion and 13
  // standaloneVersion. Both the version and the channel must be listed. For 1.1 on 11 with Other,
  // rows 1 and 2 have the version, but row 1 lists just GameCenter, so row 2 is left.
  for (const Case& c : {Case{"1.0", 11, "GameCenter", {"1", "3"}}, Case{"1.1", 11, "Other", {"2"}},
                        Case{"1.1", 11, "GameCenter", {"1"}},   // row 3 lists 1.1 only for iPhone
                        Case{"1.1", 8, "GameCenter", {"3"}}, Case{"1.0", 13, "GameCenter", {"1"}},
                        Case{"1.0", 9, "GameCenter", {}},        // a platform without a column
                        Case{"1.0", 11, "Nobody", {}}}) {
    EXPECT_EQ(Keys(online::FilterServers(Rows(), c.version, c.platform, c.channel)), c.kept)
        << c.version << " " << c.platform << " " << c.channel;
  }
  std::vector<std::string> arr{"a"};
  // A missing list is passed as null and contains nothing.
  EXPECT_FALSE(SelectSeverController::StringArrayHaveItem(nullptr, "a"));
  EXPECT_TRUE(SelectSeverController::StringArrayHaveItem(&arr, "a"));
}

TEST(ServiceReply, KeyValueRepliesAreReadStrictly) {
  struct Case {
    std::string reply;
    std::optional<std::string> value;  // none: refused
  };
  // A reply is cut at '&' and then at '='. A missing key is a valid reply with an empty value,
  // while a part that does not split into one key and one value, or a key given twice, refuses the
  // whole reply, even if that key is not the one wanted.
  for (const Case& c : {Case{"SelectNetworkData=abc", "abc"}, Case{"x=1&SelectNetworkData=t\tu", "t\tu"},
                        Case{"x=1", ""}, Case{"", ""},
                        Case{"SelectNetworkData=a=b", std::nullopt},              // '=' inside the table
                        Case{"SelectNetworkData=a&b", std::nullopt},              // '&' inside the table
                        Case{"SelectNetworkData=1\tx&y\n2\tz=3", std::nullopt},  // cut at '&' mid-table
                        Case{"x=1&x=2", std::nullopt}}) {
    std::string error;
    std::optional<std::string> got = SelectNetworkController::ReadReply(c.reply, error);
    EXPECT_EQ(got, c.value) << c.reply;
    // The error text is filled exactly when the reply is refused, so a caller can tell a refusal
    // from an empty value.
    EXPECT_EQ(error.empty(), c.value.has_value()) << c.reply;
  }
}

// Both controllers keep their settings in static storage, so the constructor saves them and the
// destructor restores them for later tests. The short first pause keeps the repeated attempts
// quick.
class SelectServerTest : public preparetest::WorldTest {
 protected:
  SelectServerTest() {
    saved_ = SelectSeverController::Settings();
    savedNet_ = SelectNetworkController::Settings();
    SelectSeverController::Settings().firstRetrySeconds = 0.05;
    SelectNetworkController::Settings().firstRetrySeconds = 0.05;
    server->Get("/flaky", [this](const httplib::Request&, httplib::Response& res) {
      // The first two calls fail and the third delivers the table.
      if (++flakyCalls_ <= 2) {
        res.status = 500;
        return;
      }
      res.set_content(kServers, "text/plain");
    });
    server->Get("/down", [this](const httplib::Request&, httplib::Response& res) {
      ++downCalls_;
      res.status = 503;
    });
    server->Get("/servers", [](const httplib::Request&, httplib::Response& res) { res.set_content(kServers, "text/plain"); });
    server->Post("/svc/getServer", [this](const httplib::Request& req, httplib::Response& res) {
      {
        // Handlers run on the server's threads while the test reads the form on its own, hence the
        // lock here and in the test.
        std::lock_guard lock(formLock_);
        lastForm_ = req.body;
      }
      if (++serviceCalls_ <= 3) {
        res.status = 500;
        return;
      }
      // Sends the Group of the request back, so a test can see which request an answer belongs to.
      res.set_content("SelectNetworkData=" + req.get_param_value("Group"), "text/plain");
    });
    server->Post("/svc/getAllServers", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("Other=1", "text/plain");
    });
    server->Post("/bad/getAllServers", [](const httplib::Request&, httplib::Response& res) {
      // The '=' inside the second row makes the whole reply unreadable, although the status is a
      // success.
      res.set_content("SelectNetworkData=id\tserverIP\n1\ta=b\n", "text/plain");
    });
    // Started after the routes are set; the tests build their addresses from the returned base.
    base_ = server.Start();
  }
  ~SelectServerTest() override {
    server.Stop();  // its handlers use the members below
    SelectSeverController::Settings() = saved_;
    SelectNetworkController::Settings() = savedNet_;
    SelectNetworkController::ResetForTests();
  }

  preparetest::HttpServer server{"http"};
  std::string base_;
  // Raised in the handlers and read by the test, so they are atomic.
  std::atomic<int> flakyCalls_{0}, downCalls_{0}, serviceCalls_{0};
  std::mutex formLock_;
  std::string lastForm_;
  online::SelectServerSettings saved_;
  online::SelectNetworkSettings savedNet_;
};

TEST_F(SelectServerTest, AFlakyTableIsTakenAtTheThirdAttempt) {
  // The outer optional tells whether the callback has run, the inner one whether it brought rows.
  // A run that gave up is therefore different from one still going.
  std::optional<std::optional<std::vector<SelectNetworkData>>> got;
  SelectSeverController::Start(base_ + "/flaky", "1.0", 11, "GameCenter", [&](const auto& rows) { got = rows; });
  ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
  ASSERT_TRUE(got->has_value());
  EXPECT_EQ(Keys(**got), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(flakyCalls_, 3);
  // One entry for each failed attempt; the third attempt succeeds and adds none.
  EXPECT_EQ(log.CountStartingWith("SelectSeverController下载配置失败：" + base_ + "/flaky"), 2u);
  EXPECT_TRUE(log.Contains("选择服务器数目：2"));
  EXPECT_FALSE(log.Contains("10.0.0.1"));  // the table itself stays out of the log
}

TEST_F(SelectServerTest, TenFailuresGiveNoneAfterPausesThatGrow) {
  // Small values for the first and the longest pause, so that ten attempts finish quickly.
  SelectSeverController::Settings().firstRetrySeconds = 0.01;
  SelectSeverController::Settings().maxRetrySeconds = 0.02;
  std::optional<std::optional<std::vector<SelectNetworkData>>> got;
  SelectSeverController::Start(base_ + "/down", "1.0", 11, "GameCenter", [&](const auto& rows) { got = rows; });
  ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
  // The callback has run, but with none: giving up is reported and not left silent.
  EXPECT_FALSE(got->has_value());
  EXPECT_EQ(downCalls_, 10);
}

TEST_F(SelectServerTest, RunsStartedTogetherEachGetTheirOwnAnswer) {
  std::optional<std::optional<std::vector<SelectNetworkData>>> a, b;
  // Both runs are under way together with different filters, so a filter or callback kept in one
  // shared place would mix up the answers.
  SelectSeverController::Start(base_ + "/servers", "1.0", 11, "GameCenter", [&](const auto& rows) { a = rows; });
  SelectSeverController::Start(base_ + "/servers", "1.1", 11, "Other", [&](const auto& rows) { b = rows; });
  ASSERT_TRUE(RunUntil([&] { return a.has_value() && b.has_value(); }));
  EXPECT_EQ(Keys(a->value()), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(Keys(b->value()), (std::vector<std::string>{"2"}));
}

TEST_F(SelectServerTest, ServiceErrorsAreRepeatedUntilSuccessWithACallbackEachTime) {
  SelectNetworkController::SetURL(base_ + "/svc");
  std::vector<std::optional<std::string>> answers;
  SelectNetworkController::GetSupportServer("Android", "g1", [&](const auto& text) { answers.push_back(text); });
  EXPECT_TRUE(SelectNetworkController::IsRequesting());
  // Three replies with status 500 give three empty answers, and the fourth brings the group.
  // Unlike the table download, each failure reaches the callback.
  ASSERT_TRUE(RunUntil([&] { return answers.size() == 4; }));
  EXPECT_EQ(answers[0], std::nullopt);
  EXPECT_EQ(answers[2], std::nullopt);
  EXPECT_EQ(answers[3], "g1");
  // The success ends the request by itself, without a call to SetIsRequesting.
  EXPECT_FALSE(SelectNetworkController::IsRequesting());
  std::lock_guard lock(formLock_);
  EXPECT_NE(lastForm_.find("ClientPlatform=Android"), std::string::npos);
  EXPECT_NE(lastForm_.find("ClientVersion="), std::string::npos);
  EXPECT_EQ(log.CountStartingWith(base_ + "/svc/getServer GetSupportServers :"), 3u);
}

TEST_F(SelectServerTest, ConcurrentRequestsAreAnsweredSeparately) {
  SelectNetworkController::SetURL(base_ + "/svc");
  // The handler fails while its counter is at most 3, so starting from 3 makes the next call the
  // fourth and skips the failures.
  serviceCalls_ = 3;  // the service answers at once from now on
  std::optional<std::string> a, b, all;
  // The callbacks skip empty answers, so a failed attempt would not count as a result.
  SelectNetworkController::GetSupportServer("Android", "first", [&](const auto& t) { if (t) a = *t; });
  SelectNetworkController::GetSupportServer("Android", "second", [&](const auto& t) { if (t) b = *t; });
  SelectNetworkController::GetAllSupportServers([&](const auto& t) { if (t) all = *t; });
  ASSERT_TRUE(RunUntil([&] { return a && b && all; }));
  EXPECT_EQ(*a, "first");
  EXPECT_EQ(*b, "second");
  EXPECT_EQ(*all, "");  // a reply without the key
}

TEST_F(SelectServerTest, ATableHoldingEqualsIsRefusedAndEndingTheRequestStopsIt) {
  SelectNetworkController::SetURL(base_ + "/bad");
  std::vector<std::optional<std::string>> answers;
  SelectNetworkController::GetAllSupportServers([&](const auto& t) { answers.push_back(t); });
  // A refused reply is treated like a failed one and asked for again, which is why a second answer
  // comes.
  ASSERT_TRUE(RunUntil([&] { return answers.size() >= 2; }));
  EXPECT_EQ(answers[0], std::nullopt);
  EXPECT_TRUE(log.Contains("refused"));
  // Ends the repetition from outside. The flag and the 30 frames after it leave time for a late
  // answer before the count is compared.
  SelectNetworkController::SetIsRequesting(false);
  const std::size_t seen = answers.size();
  ASSERT_TRUE(RunUntil([&] { return !SelectNetworkController::IsRequesting(); }));
  Frames(30);
  EXPECT_LE(answers.size(), seen + 1);  // at most the reply already on its way
}

TEST_F(SelectServerTest, AnEmptyAddressAnswersNone) {
  SelectNetworkController::SetURL("");
  std::vector<std::optional<std::string>> answers;
  SelectNetworkController::GetAllSupportServers([&](const auto& t) { answers.push_back(t); });
  // Answered within the call itself, before any frame, and once: with no address there is nothing
  // to repeat.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].has_value());
  EXPECT_TRUE(log.Contains("URI is null!"));
}

}  // namespace
