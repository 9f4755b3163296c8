/*
 * Downloads tab-separated tables from an HTTP server on the loopback interface and checks the rows
 * or the error that reach the callback. LoopbackTables serves good, faulty, missing and slow
 * answers from its own thread, while Result stores what the callback was given. A download
 * finishes only as frames are stepped, so RunUntilCalled alternates between waiting for the
 * network and stepping the world. The last test parses a table directly, without a request.
 */
#include "core/data/data_table_extend.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../support/log_capture.h"
#include "engine/scene/world.h"

namespace dltest {

class NetworkRow : public core::DataGenerateBase {
 public:
  std::string m_key;
  std::string m_Address;
  void LoadData(const core::DataTable& table, const std::string& key) override {
    const core::SingleData* row = table.GetLineFromKey(key);
    // The marker value makes one chosen row fail in the middle of a table. The throw comes before
    // the members are set.
    if (row->GetString("Address").value_or("") == "bad") throw engine::Exception("bad row ->" + key + "<-");
    m_key = key;
    m_Address = row->GetString("Address").value_or("");
  }
};

// Overrides only the by-name load, so the table form is the base's.
class KeyOnlyRow : public core::DataGenerateBase {
 public:
  // Would turn true only through the by-name load, so it shows whether the table path ever reached
  // that overload.
  bool filled = false;
  void LoadData(const std::string&) override { filled = true; }
};

}  // namespace dltest

namespace {

using core::DataTableExtend;
using dltest::NetworkRow;
using namespace std::chrono_literals;

// The first line names the columns and the first column holds the row key.
const char* kTable = "id\tAddress\n1\tone.example\n2\ttwo.example\n3\tthree.example\n";

class LoopbackTables {
 public:
  LoopbackTables() {
    server_.Get("/table", [](const httplib::Request&, httplib::Response& res) { res.set_content(kTable, "text/plain"); });
    server_.Get("/partial", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("id\tAddress\n1\tone\n2\tbad\n3\tthree\n", "text/plain");
    });
    server_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      // The row has one field where the header names two, so parsing fails before a row object is
      // made.
      res.set_content("id\tAddress\n1\n", "text/plain");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no", "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Holds the answer back for about 500 * 2 ms = 1 s, well beyond the 0.2 s limit set by the
      // test. Checking stopping_ lets the handler leave early, so teardown does not wait the full
      // second.
      for (int i = 0; i < 500 && !stopping_; ++i) std::this_thread::sleep_for(2ms);
      res.set_content(kTable, "text/plain");
    });
    server_.set_keep_alive_timeout(1);
    // Binding happens before the thread starts, so port_ is known and fixed by the time Url is
    // used. The constructor then waits until the server runs, so the first request finds it
    // listening.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~LoopbackTables() {
    // Must be set before stop and join; otherwise a sleeping slow handler would hold up the join.
    stopping_ = true;
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  int port_ = 0;
};

template <class T>
struct Result {
  int calls = 0;
  std::optional<std::vector<T>> rows;
  std::optional<std::string> error;
  // The callback keeps a pointer to this Result, which therefore has to stay in place until the
  // download has reported.
  core::TableDownloadCallBack<T> Callback() {
    return [this](const std::optional<std::vector<T>>& r, const std::optional<std::string>& e) {
      // Counting the calls, instead of setting a flag, also exposes a callback that runs twice.
      ++calls;
      rows = r;
      error = e;
    };
  }
};

class TableDownloadTest : public ::testing::Test {
 protected:
  ~TableDownloadTest() override {
    // The timeout is shared by all downloads, so the short value from one test must not carry over
    // into the next.
    DataTableExtend::TimeoutSeconds() = 60;
    // As the first member, world would otherwise be destroyed last. It is released here so that
    // its running routines end before the HTTP layer shuts down.
    world.reset();
    engine::Http::Shutdown();
  }
  template <class T>
  void RunUntilCalled(Result<T>& result) {
    // Gives up after 2000 rounds, so a callback that never comes fails the caller's check on calls
    // instead of hanging the test.
    for (int i = 0; i < 2000 && result.calls == 0; ++i) {
      engine::Http::Wait(5);
      world->Step(1.0f / 30);
    }
  }

  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
  testing_support::LogCapture log;
  LoopbackTables server;
};

TEST_F(TableDownloadTest, ADownloadedTableBecomesRowsInFileOrder) {
  Result<NetworkRow> result;
  DataTableExtend::DownLoadTableConfig<NetworkRow>(server.Url("/table"), result.Callback());
  EXPECT_EQ(result.calls, 0);  // it completes on later frames
  RunUntilCalled(result);
  ASSERT_EQ(result.calls, 1);
  EXPECT_FALSE(result.error.has_value());
  ASSERT_TRUE(result.rows.has_value());
  std::vector<std::string> addresses;
  for (const auto& row : *result.rows) addresses.push_back(row.m_key + "=" + row.m_Address);
  EXPECT_EQ(addresses, (std::vector<std::string>{"1=one.example", "2=two.example", "3=three.example"}));
}

TEST_F(TableDownloadTest, RequestFailuresCallBackWithAnErrorAndNoRows) {
  Result<NetworkRow> missing;
  DataTableExtend::DownLoadTableConfig<NetworkRow>(server.Url("/missing"), missing.Callback());
  RunUntilCalled(missing);
  ASSERT_EQ(missing.calls, 1);
  EXPECT_FALSE(missing.rows.has_value());
  ASSERT_TRUE(missing.error.has_value());
  EXPECT_FALSE(missing.error->empty());
  EXPECT_TRUE(log.Contains("下载数据失败URL:" + server.Url("/missing") + "\n error:"));

  DataTableExtend::TimeoutSeconds() = 0.2;
  Result<NetworkRow> slow;
  DataTableExtend::DownLoadTableConfig<NetworkRow>(server.Url("/slow"), slow.Callback());
  RunUntilCalled(slow);
  ASSERT_EQ(slow.calls, 1);
  EXPECT_FALSE(slow.rows.has_value());
  EXPECT_TRUE(slow.error.has_value());
}

TEST_F(TableDownloadTest, AnEmptyUrlOrAnIdleHostCallsBackAtOnce) {
  Result<NetworkRow> empty;
  DataTableExtend::DownLoadTableConfig<NetworkRow>("", empty.Callback());
  // No frame has been stepped, so the callback must have run inside the call itself.
  ASSERT_EQ(empty.calls, 1);
  EXPECT_FALSE(empty.rows.has_value());
  EXPECT_EQ(empty.error, "url is null");
  EXPECT_TRUE(log.Contains("下载数据失败URL is null"));

  // The host cannot start routines while its object is inactive.
  core::SceneBehaviourRuntime::Instance()->Owner().SetActive(false);
  Result<NetworkRow> unhosted;
  DataTableExtend::DownLoadTableConfig<NetworkRow>(server.Url("/table"), unhosted.Callback());
  ASSERT_EQ(unhosted.calls, 1);
  EXPECT_FALSE(unhosted.rows.has_value());
  ASSERT_TRUE(unhosted.error.has_value());
  EXPECT_NE(unhosted.error->find("cannot run routines now"), std::string::npos);
  core::SceneBehaviourRuntime::Instance()->Owner().SetActive(true);

  // A null callback is allowed.
  DataTableExtend::DownLoadTableConfig<NetworkRow>("", {});
}

TEST_F(TableDownloadTest, ParseFailuresDeliverTheRowsMadeSoFar) {
  Result<NetworkRow> partial;
  DataTableExtend::DownLoadTableConfig<NetworkRow>(server.Url("/partial"), partial.Callback());
  RunUntilCalled(partial);
  ASSERT_EQ(partial.calls, 1);
  // A row that fails to parse is logged but is not reported as a request error. Row 1 is
  // delivered, row 2 throws, and row 3 is no longer tried, which leaves one row.
  EXPECT_FALSE(partial.error.has_value());
  ASSERT_TRUE(partial.rows.has_value());
  ASSERT_EQ(partial.rows->size(), 1u);
  EXPECT_EQ(partial.rows->front().m_key, "1");
  EXPECT_TRUE(log.Contains("表格数据解析错误："));

  Result<NetworkRow> broken;
  DataTableExtend::DownLoadTableConfig<NetworkRow>(server.Url("/broken"), broken.Callback());
  RunUntilCalled(broken);
  ASSERT_TRUE(broken.rows.has_value());
  // Rows are present but empty, unlike a failed request, where they are missing altogether.
  EXPECT_TRUE(broken.rows->empty());
}

TEST_F(TableDownloadTest, ARowClassWithoutTheTableLoadLogsOncePerRow) {
  log.Clear();
  auto rows = DataTableExtend::GetTableDatas<dltest::KeyOnlyRow>(kTable);
  ASSERT_EQ(rows.size(), 3u);
  // The three row objects are still returned, but unfilled: the base's table load only logs its
  // message for each.
  for (const auto& row : rows) EXPECT_FALSE(row.filled);
  EXPECT_EQ(log.CountStartingWith("默认方法不能加载数据！"), 3u);
}

}  // namespace
