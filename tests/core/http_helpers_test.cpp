// The HTTP helpers: the reply parse, the URL table, GET and form POST as frame-stepped routines (errors,
// time-out, what the log shows), and the multipart upload checked byte by byte against a loopback server.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "core/app/scene_behaviour_runtime.h"
#include "core/data/config_manager.h"
#include "core/net/engine_web_request_tool.h"
#include "core/net/http_tool.h"
#include "core/net/url_manager.h"
#include "core_fixture.h"
#include "engine/net/http.h"
#include "web_test_server.h"

namespace {

using core::EngineWebRequestTool;
using core::HTTPTool;
using core::StringMap;
using namespace std::chrono_literals;

class HttpHelpersTest : public testing_support::CoreFixture {
 protected:
  HttpHelpersTest() {
    // Points the asset lookup at an empty temporary folder, so no URL table exists until a test
    // writes one.
    engine::Application::SetAssetsRoot(assets.Path());
    core::URLManager::ResetForTests();
    core::ConfigManager::CleanCache();
  }
  // The boundary source and the time-out are static, as are the caches, so a value changed by one
  // test would carry over into the next.
  ~HttpHelpersTest() override {
    HTTPTool::Shutdown();
    HTTPTool::s_boundarySource = nullptr;
    EngineWebRequestTool::s_timeoutSeconds = 15;
    engine::Http::Shutdown();
    core::URLManager::ResetForTests();
    core::ConfigManager::CleanCache();
  }
  // Frames (polling HTTP as the loop does) until `done` or 10 s.
  template <class F>
  void RunUntil(F done) {
    // Reaching the limit is not reported here, so callers must check afterwards that their result
    // has arrived.
    auto end = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < end) {
      // All three calls are needed: the requests make progress through Wait and Poll, but the
      // routines that run the callbacks advance only when the world steps.
      engine::Http::Wait(5);
      engine::Http::Poll();
      world->Step(1.0f / 30);
    }
  }
  testing_support::TempDir assets;
};

TEST(ParseString, Table) {
  testing_support::LogCapture log;
  struct Case {
    const char* text;
    // What was parsed before a problem is kept. "a=1&a=2&b=3" stops at the repeated a, so b is
    // missing as well, while "a=1=2" just ignores the third piece.
    std::vector<std::pair<std::string, std::string>> expected;
    bool error;
  } cases[] = {
      {"a=1&b=2", {{"a", "1"}, {"b", "2"}}, false},
      {"", {}, false},
      {"a=1&b", {{"a", "1"}}, true},
      {"a=1=2", {{"a", "1"}}, false},
      {"a=1&a=2&b=3", {{"a", "1"}}, true},
      {"name=%20x+y", {{"name", "%20x+y"}}, false},  // nothing is decoded
      {"a=&=b", {{"a", ""}, {"", "b"}}, false},
  };
  for (const Case& c : cases) {
    log.Clear();
    StringMap map = EngineWebRequestTool::ParseString(c.text);
    // Copied into a vector so that the order of the entries is compared along with their contents.
    std::vector<std::pair<std::string, std::string>> got(map.begin(), map.end());
    EXPECT_EQ(got, c.expected) << c.text;
    EXPECT_EQ(!log.Errors().empty(), c.error) << c.text;
  }
}

TEST_F(HttpHelpersTest, UrlTableIsLookedForUntilItExists) {
  // This miss must not be remembered, because the same key has to be found once the file exists.
  EXPECT_EQ(core::URLManager::GetURL("LogUpLoadURL"), std::nullopt);
  std::filesystem::create_directories(assets.Path() / "Resources");
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before the next lookup. The value is itself a JSON record stored as a string, with the address
  // in m_content.
  std::ofstream(assets.Path() / "Resources/URLConfig.txt")
      << R"({"LogUpLoadURL":"{\"m_type\":0,\"m_content\":\"http://h/up?k=1\",\"m_enumType\":\"\"}"})";
  EXPECT_EQ(core::URLManager::GetURL("LogUpLoadURL"), "http://h/up?k=1");
  // With the table loaded, an unknown key still gives nullopt.
  EXPECT_EQ(core::URLManager::GetURL("SelectServerURL"), std::nullopt);
}

TEST(UrlForLog, DropsQueryFragmentAndUser) {
  EXPECT_EQ(core::UrlForLog("https://h.example/p/a?token=secret#x"), "https://h.example/p/a");
  // The user part goes, but the port stays.
  EXPECT_EQ(core::UrlForLog("http://user:pw@h.example:81/p?q"), "http://h.example:81/p");
  // An @ after the first slash of the path is ordinary text, so nothing is cut.
  EXPECT_EQ(core::UrlForLog("http://h.example/a@b"), "http://h.example/a@b");
}

TEST(ShippedUrlTable, HasTheSystemsKeys) {
  // Reads the table in the source tree through a path fixed at build time, not the temporary
  // assets folder.
  std::ifstream in(std::string(PLANET_TEST_SOURCE_DIR) + "/assets/Resources/Config/URLConfig.json");
  std::stringstream s;
  s << in.rdbuf();
  auto fields = core::record_text::Read(s.str());
  ASSERT_TRUE(fields);
  for (const char* key :
       {"SelectServerURL", "LogUpLoadURL", "ReplayFileUpLoadURL", "PersistentFileUpLoadURL", "HTTPTimeURL"})
    EXPECT_TRUE(fields->contains(key)) << key;
}

TEST_F(HttpHelpersTest, GetAndPostCallBackWithErrorAndBody) {
  testing_support::LoopbackServer server;
  // Written by the server's handler, so they are read only after the reply to the POST has come
  // back.
  std::string form, contentType;
  server->Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("a=1&b=2", "text/plain"); });
  server->Get("/gone", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("x=missing", "text/plain");
  });
  server->Post("/form", [&](const httplib::Request& req, httplib::Response& res) {
    form = req.body;
    contentType = req.get_header_value("Content-Type");
    res.set_content("ok=1", "text/plain");
  });
  const std::string base = server.Start();

  // An empty optional means the callback has not run yet. Empty strings could not show that, since
  // a successful request reports an empty error.
  std::optional<std::pair<std::string, std::string>> text;
  EngineWebRequestTool::Get(base + "/text", EngineWebRequestTool::TextCallBack(
                                                [&](const std::string& e, const std::string& t) { text.emplace(e, t); }));
  std::optional<std::pair<std::string, StringMap>> gone;
  EngineWebRequestTool::Get(base + "/gone", EngineWebRequestTool::MapCallBack(
                                                [&](const std::string& e, const StringMap& m) { gone.emplace(e, m); }));
  // Both requests are under way together, and they may finish in either order.
  RunUntil([&] { return text && gone; });
  ASSERT_TRUE(text && gone);
  EXPECT_EQ(text->first, "");
  EXPECT_EQ(text->second, "a=1&b=2");
  EXPECT_FALSE(gone->first.empty()) << "an error status reports the client's text";
  EXPECT_EQ(gone->second.at("x"), "missing") << "the body is passed on an error too";

  std::optional<StringMap> posted;
  StringMap fields;
  // z is added before a, and the body must start with z, so a map that sorted its keys would fail
  // here.
  fields.emplace("z", "last one");
  // The & and = have to arrive as %26 and %3D; sent as they are, the server would read a further
  // field y.
  fields.emplace("a", "x&y=1");
  EngineWebRequestTool::Post(base + "/form?token=secret", fields,
                             EngineWebRequestTool::MapCallBack([&](const std::string&, const StringMap& m) { posted = m; }));
  RunUntil([&] { return posted.has_value(); });
  ASSERT_TRUE(posted);
  EXPECT_EQ(form, "z=last%20one&a=x%26y%3D1") << "fields in the map's order, URL-encoded";
  EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
  EXPECT_EQ(posted->at("ok"), "1");
  // The logged address stops where the query begins.
  EXPECT_TRUE(log.Contains("Send Http Post ->" + base + "/form"));
  EXPECT_FALSE(log.Contains("secret")) << "the query is not logged";
}

TEST_F(HttpHelpersTest, RequestTimesOut) {
  testing_support::LoopbackServer server;
  std::mutex lock;
  std::condition_variable cv;
  bool release = false;
  server->Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    std::unique_lock hold(lock);
    // Holds the reply back until the test releases it, so it cannot arrive within the 0.2 s limit
    // set below.
    cv.wait_for(hold, 10s, [&] { return release; });
    res.set_content("late", "text/plain");
  });
  const std::string base = server.Start();
  EngineWebRequestTool::s_timeoutSeconds = 0.2;
  std::optional<std::string> error;
  EngineWebRequestTool::Get(base + "/slow", EngineWebRequestTool::TextCallBack(
                                                [&](const std::string& e, const std::string&) { error = e; }));
  RunUntil([&] { return error.has_value(); });
  {
    // Set under the lock so that the handler cannot miss the change between testing the flag and
    // going to sleep. This comes before the assertion, which may leave the test early, so the
    // handler is not left waiting out its 10 s.
    std::lock_guard hold(lock);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->empty());
}

class UploadTest : public HttpHelpersTest {
 protected:
  UploadTest() {
    // The server reads the body as a form: the parts it finds are what the upload sent.
    server_->Post("/up", [this](const httplib::Request& req, httplib::Response& res) {
      // The handler runs on a server thread, so the fields it fills are guarded by lock_, and the
      // tests take the same lock to read them.
      std::lock_guard hold(lock_);
      files = req.files;
      headers = req.headers;
      res.set_content(reply, "text/plain");
    });
    base = server_.Start();
  }
  // Starts an upload and runs frames until its callback has run on this thread.
  std::string Upload(const std::string& path) {
    std::optional<std::string> outcome;
    const auto main = std::this_thread::get_id();
    // The query is there so that a test can check that it stays out of the log.
    HTTPTool::Upload_Request_Thread(base + "/up?key=secret", path, HTTPTool::CallBack([&](const std::string& text) {
                                      EXPECT_EQ(std::this_thread::get_id(), main) << "callbacks come on the main thread";
                                      outcome = text;
                                    }));
    RunUntil([&] { return outcome.has_value(); });
    // A missing callback becomes a readable mismatch in the caller's comparison.
    return outcome.value_or("<no callback>");
  }

  testing_support::LoopbackServer server_;
  std::mutex lock_;
  std::string base, reply = "ok";
  httplib::MultipartFormDataMap files;
  httplib::Headers headers;
};

TEST_F(UploadTest, GoldenBody) {
  // A fixed boundary makes the body predictable: 27 dashes and 32 hex digits, 59 characters in
  // all. The fixture's destructor puts the source back to null.
  HTTPTool::s_boundarySource = [] {
    std::string boundary(27, '-');
    boundary += "0123456789abcdef0123456789abcdef";
    return boundary;
  };
  // A bare quote would end the filename value early in the part header, so each one has to be sent
  // as %22.
  const auto file = dir.Path() / "log \"1\".txt";
  // Binary mode keeps the line ends as written. The second line starts with two dashes like a
  // delimiter, but must pass through as content.
  std::ofstream(file, std::ios::binary) << "line\r\n--not the boundary\r\n";
  // The bytes sent, byte by byte.
  HTTPTool::UpLoadThread upload;
  // Only what Body() needs is filled in; the real upload comes further down.
  upload.files = {file.string()};
  upload.boundary = HTTPTool::MakeBoundary();
  const std::string b = std::string(27, '-') + "0123456789abcdef0123456789abcdef";
  // On the wire a delimiter is two dashes followed by the boundary, so it starts with 29 dashes.
  // The closing one has two more at its end, and the file's own line end stays in front of the
  // line break that belongs to the delimiter.
  EXPECT_EQ(upload.Body(), "\r\n--" + b + "\r\n" +
                      "Content-Disposition: form-data; name=\"file\"; filename=\"log %221%22.txt\"\r\n"
                      "Content-Type: text/plain\r\n\r\n"
                      "line\r\n--not the boundary\r\n"
                      "\r\n--" + b + "--\r\n");

  // And what the server makes of them.
  EXPECT_EQ(Upload(file.string()), file.string() + "上传完成 ok");
  std::lock_guard hold(lock_);
  ASSERT_EQ(files.count("file"), 1u);
  const auto& part = files.find("file")->second;
  EXPECT_EQ(part.filename, "log %221%22.txt");
  EXPECT_EQ(part.content_type, "text/plain");
  EXPECT_EQ(part.content, "line\r\n--not the boundary\r\n");
  auto header = [&](const char* name) {
    auto it = headers.find(name);
    return it == headers.end() ? std::string("<none>") : it->second;
  };
  EXPECT_EQ(header("Content-Type"), "multipart/form-data; boundary=" + b);
  EXPECT_EQ(header("Expect"), "<none>");
  EXPECT_EQ(header("Authorization"), "<none>") << "no credentials of any kind";
  EXPECT_EQ(header("Cookie"), "<none>");
  EXPECT_TRUE(log.Contains("Upload_Request " + base + "/up"));
  EXPECT_FALSE(log.Contains("secret"));
}

TEST_F(UploadTest, RandomBoundariesAndLargeFiles) {
  const std::string a = HTTPTool::MakeBoundary(), b = HTTPTool::MakeBoundary();
  // 27 dashes and 32 random characters, the same shape as the fixed boundary above.
  EXPECT_EQ(a.size(), 59u);
  EXPECT_EQ(a.substr(0, 27), std::string(27, '-'));
  EXPECT_NE(a, b);
  const auto file = dir.Path() / "big.bin";
  std::string bytes(10000, '\0');
  // Because 7 is odd, i * 7 runs through all 256 byte values before repeating. The file therefore
  // holds zero bytes and line-end characters, which any handling as text would damage.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  std::ofstream(file, std::ios::binary) << bytes;
  EXPECT_EQ(Upload(file.string()), file.string() + "上传完成 ok");
  std::lock_guard hold(lock_);
  ASSERT_EQ(files.count("file"), 1u);
  EXPECT_EQ(files.find("file")->second.content, bytes) << "every block of the file is sent";
}

TEST_F(UploadTest, FailuresReachTheCallback) {
  const auto file = dir.Path() / "a.txt";
  std::ofstream(file) << "x";
  // Differs from the success reply only in case.
  reply = "OK";
  EXPECT_EQ(Upload(file.string()), file.string() + "上传失败 OK") << "only exactly ok is success";
  const std::string missing = (dir.Path() / "none.txt").string();
  const std::string text = Upload(missing);
  // A search limited to position 0 is a prefix test: the path, the failure text and the line break
  // are fixed, while the error detail after them may vary.
  EXPECT_EQ(text.rfind(missing + "上传失败 \n", 0), 0u) << text;
  // With nobody listening, the failure must arrive through the callback in the same form as for
  // the missing file.
  server_.Stop();
  const std::string down = Upload(file.string());
  EXPECT_EQ(down.rfind(file.string() + "上传失败 \n", 0), 0u) << down;
}

}  // namespace
