/*
 * Drives the HTTP client against a real server on the loopback interface, which runs on its own
 * threads in the same process. Most tests start a request, then alternate Wait and Poll as a frame
 * loop would until the handle is done, and read the result from it. One server serves the whole
 * suite, while the client's list of active requests is global and must be empty after each test.
 * Deferred loading of the transfer library and blocking calls from worker threads are covered
 * separately.
 */
#include "engine/net/http.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using engine::Http;
using engine::HttpRequest;
using namespace std::chrono_literals;

// A loopback server on a port the system picks, with the routes the tests need.
class LoopbackServer {
 public:
  // Routes, payload and options are all set up before the listening thread starts, so the handlers
  // can read them without a lock. The constructor returns only once the server is running, so the
  // first request cannot arrive too early.
  LoopbackServer() {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Custom", "yes");
      res.set_header("Date", "Sat, 26 Dec 2026 09:00:00 GMT");
      res.set_content("hello world", "text/plain");
    });
    server_.Get("/bytes", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(payload_, "application/octet-stream");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such page", "text/plain");
    });
    server_.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "file:///etc/hostname");
    });
    server_.Get("/to-hello", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/hello");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(slow_lock_);
      // Holds the reply for 5 s, longer than the time-outs used with this route, or until the
      // destructor sets stopping_.
      slow_wake_.wait_for(lock, 5s, [this] { return stopping_; });
      res.set_content("late", "text/plain");
    });
    server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      // One line each for content type and token, then the body. A header that was not sent leaves
      // its line empty.
      std::string reply = req.get_header_value("Content-Type") + "\n" + req.get_header_value("X-Token") + "\n" +
                          req.body;
      res.set_content(reply, "text/plain");
    });
    // Room for the client's kept-alive connections and the slow routes at once.
    server_.new_task_queue = [] { return new httplib::ThreadPool(64); };
    // An idle kept-alive connection occupies a pool thread, so it is let go after one second.
    server_.set_keep_alive_timeout(1);
    // Varying bytes make a lost or misplaced piece of the body show up. The values wrap at 256:
    // index 9 gives 286, stored as 30.
    for (std::size_t i = 0; i < payload_.size(); ++i) payload_[i] = static_cast<char>(i * 31 + 7);
    // Binding here rather than in the thread makes the port known before Url is first called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~LoopbackServer() {
    {
      // Set under the lock so that a slow handler cannot miss the change between testing stopping_
      // and going to sleep.
      std::lock_guard lock(slow_lock_);
      stopping_ = true;
    }
    // Wakes the slow handlers before the server stops; otherwise shutting down could wait out
    // their 5 s. The thread must be joined before the members it uses are destroyed.
    slow_wake_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  const std::string& payload() const { return payload_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::string payload_ = std::string(3u << 20, '\0');
  std::mutex slow_lock_;
  std::condition_variable slow_wake_;
  bool stopping_ = false;
};

class HttpTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new LoopbackServer(); }
  static void TearDownTestSuite() {
    // The client lets go of its connections while the server is still there to answer.
    Http::Shutdown();
    delete server_;
    server_ = nullptr;
  }
  // Handles are locals of the test body and are already destroyed here, so a count above zero
  // means a request outlived its handle.
  void TearDown() override { EXPECT_EQ(Http::ActiveCount(), 0u); }

  // What the frame loop does: poll once a frame until the request is done.
  static void Frames(const HttpRequest& r, std::chrono::milliseconds limit = 10s) {
    // Reaching the limit is not reported here; callers find out from isDone or the result. The
    // steady clock keeps the limit independent of changes to the system time.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!r.isDone() && std::chrono::steady_clock::now() < end) {
      Http::Wait(20);
      Http::Poll();
    }
  }
  static const LoopbackServer& server() { return *server_; }
  static inline LoopbackServer* server_ = nullptr;
};

TEST_F(HttpTest, GetGivesTextBytesAndHeaders) {
  auto r = Http::Get(server().Url("/hello"));
  // A request does not finish inside Get, even against a local server; it takes a Poll.
  EXPECT_FALSE(r.isDone());
  Frames(r);
  ASSERT_TRUE(r.isDone());
  EXPECT_EQ(r.error(), "");
  EXPECT_EQ(r.responseCode(), 200);
  EXPECT_EQ(r.text(), "hello world");
  EXPECT_EQ(r.bytes().size(), 11u);
  EXPECT_EQ(r.GetResponseHeader("X-Custom"), "yes");
  EXPECT_EQ(r.GetResponseHeader("x-custom"), "yes");  // names match without regard to case
  EXPECT_TRUE(r.GetResponseHeader("DATE").has_value());
  // An absent header is nullopt, distinct from one with an empty value.
  EXPECT_EQ(r.GetResponseHeader("X-Nothing"), std::nullopt);
  EXPECT_FLOAT_EQ(r.progress(), 1.f);
}

TEST_F(HttpTest, LargeBodyArrivesWholeWithRisingProgress) {
  auto r = Http::Get(server().Url("/bytes"));
  float last = 0;
  bool sawPartial = false;
  while (!r.isDone()) {
    Http::Wait(5);
    Http::Poll();
    // Progress may stand still between polls but must not fall.
    EXPECT_GE(r.progress(), last);
    last = r.progress();
    sawPartial = sawPartial || (last > 0 && last < 1);
  }
  EXPECT_EQ(r.error(), "");
  ASSERT_EQ(r.bytes().size(), server().payload().size());
  // The payload is char, which may be signed, so it is cast before comparing: index 6 holds 193,
  // which a signed char would show as -63.
  EXPECT_TRUE(std::equal(r.bytes().begin(), r.bytes().end(), server().payload().begin(),
                         [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }));
  EXPECT_FLOAT_EQ(r.progress(), 1.f);
  (void)sawPartial;  // a fast machine may take the body in one frame
}

// A body written to a file as it arrives: the file holds it whole, the handle keeps none of it; the size bound
// still holds, and a file that cannot be made fails the request before anything is fetched.
TEST_F(HttpTest, ABodyFileTakesTheBodyInsteadOfMemory) {
  // The process id keeps test processes running side by side out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("http-body-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  struct Case {
    const char* name;
    std::string file;
    std::size_t bound;
    const char* error;  // empty: success
  } cases[] = {
      {"whole", (folder / "whole.bin").string(), 0, ""},
      {"over the bound", (folder / "big.bin").string(), 1000, "Response larger than 1000 bytes"},
      {"no such folder", (folder / "none" / "x.bin").string(), 0, "cannot write"},
  };
  for (const Case& c : cases) {
    engine::HttpRequestDesc d;
    d.url = server().Url("/bytes");
    d.bodyFile = c.file;
    // A bound of 0 sets no limit: the first case takes the full 3 MiB with it.
    d.maxResponseBytes = c.bound;
    auto r = Http::Send(std::move(d));
    Frames(r);
    ASSERT_TRUE(r.isDone()) << c.name;
    EXPECT_TRUE(r.bytes().empty()) << c.name;
    // Searching for an empty string succeeds in any text, so this proves nothing for the success
    // case; the check for an empty error below covers that one.
    EXPECT_NE(r.error().find(c.error), std::string::npos) << c.name << ": " << r.error();
    if (*c.error) continue;
    EXPECT_EQ(r.error(), "") << c.name;
    std::ifstream in(c.file, std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(got, server().payload()) << c.name;
  }
  std::filesystem::remove_all(folder);
}

TEST_F(HttpTest, ErrorStatusIsAnErrorAndKeepsTheBody) {
  auto r = Http::Get(server().Url("/missing"));
  Frames(r);
  EXPECT_EQ(r.responseCode(), 404);
  // A status error fills error() although the transfer itself succeeded, and the server's page
  // stays readable.
  EXPECT_NE(r.error().find("404"), std::string::npos) << r.error();
  EXPECT_EQ(r.text(), "no such page");
}

TEST_F(HttpTest, FormPostIsUrlEncodedInOrder) {
  auto r = Http::PostForm(server().Url("/echo"), {{"name", "小明 & co"}, {"b", "1=2"}, {"a", ""}});
  Frames(r);
  EXPECT_EQ(r.error(), "");
  // The blank line is the token that was not sent. Each Chinese character is three UTF-8 bytes and
  // so three escapes, a space becomes %20 rather than a plus, and an empty value keeps its "a=".
  EXPECT_EQ(r.text(), "application/x-www-form-urlencoded\n\nname=%E5%B0%8F%E6%98%8E%20%26%20co&b=1%3D2&a=");
}

TEST_F(HttpTest, RawPostCarriesItsBodyAndHeaders) {
  // The length is given because the body contains a zero byte; built from the pointer alone, the
  // string would end after 18 of its 25 bytes.
  std::string body("--boundary\r\nbinary\0data\r\n", 25);
  auto r = Http::Post(server().Url("/echo"), body, "application/octet-stream", {{"X-Token", "t-123"}});
  Frames(r);
  EXPECT_EQ(r.error(), "");
  EXPECT_EQ(r.text(), "application/octet-stream\nt-123\n" + body);
}

TEST_F(HttpTest, SeveralRequestsRunAtOnce) {
  std::vector<HttpRequest> requests;
  // This stays unfinished while the others are checked. Its handle is dropped at the end of the
  // test, which cancels it.
  requests.push_back(Http::Get(server().Url("/slow"), 2));
  for (int i = 0; i < 12; ++i) requests.push_back(Http::Get(server().Url("/hello?i=" + std::to_string(i))));
  auto end = std::chrono::steady_clock::now() + 10s;
  auto allFast = [&] {
    return std::all_of(requests.begin() + 1, requests.end(), [](const HttpRequest& r) { return r.isDone(); });
  };
  while (!allFast() && std::chrono::steady_clock::now() < end) {
    Http::Wait(20);
    Http::Poll();
  }
  // The slow one does not hold the others back.
  EXPECT_FALSE(requests[0].isDone());
  for (std::size_t i = 1; i < requests.size(); ++i) EXPECT_EQ(requests[i].text(), "hello world");
}

TEST_F(HttpTest, TimeOutEndsTheRequestWithTheClientsText) {
  auto start = std::chrono::steady_clock::now();
  auto r = Http::Get(server().Url("/slow"), 0.2);
  Frames(r);
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(r.isDone());
  EXPECT_NE(r.error().find("timed out"), std::string::npos) << r.error();
  // The route would answer only after 5 s, so ending within 3 s shows that the 0.2 s time-out did
  // it.
  EXPECT_LT(took, 3s);
}

// A port the system handed out and that nothing listens on any more.
int FreePort() {
  // Binding with port 0 lets the system choose, getsockname reads the choice back, and closing the
  // socket leaves a port where a connection is refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

TEST_F(HttpTest, NetworkAndRefusedRequestsFail) {
  int closedPort = FreePort();
  struct Case {
    std::string url;
  };
  const Case cases[] = {
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/"},
      {"file:///etc/hostname"},          // only http and https are spoken
      {server().Url("/to-file")},        // nor followed by a redirect
      {"not a url"},
      {""},
  };
  for (const auto& c : cases) {
    auto r = Http::Get(c.url, 5);
    Frames(r);
    ASSERT_TRUE(r.isDone()) << c.url;
    EXPECT_FALSE(r.error().empty()) << c.url;
    // The redirect that is not followed may still report its own 302 and body; the other cases
    // have no text at all.
    EXPECT_TRUE(r.text().empty() || r.responseCode() == 302) << c.url;
  }
  // Redirects as such do work: a relative Location on the same server is followed.
  auto followed = Http::Get(server().Url("/to-hello"));
  Frames(followed);
  EXPECT_EQ(followed.text(), "hello world");
}

TEST_F(HttpTest, HeaderThatWouldSplitTheRequestIsRefused) {
  // The line break in the value would start a second header of its own. The handle comes back
  // already done, without a Poll.
  auto r = Http::Post(server().Url("/echo"), "x", "text/plain", {{"X-Token", "a\r\nX-Evil: 1"}});
  EXPECT_TRUE(r.isDone());  // refused before anything is sent
  EXPECT_NE(r.error().find("Invalid request header"), std::string::npos);
  // A space is not allowed in a header name, so the name is checked as well as the value.
  auto bad = Http::Post(server().Url("/echo"), "x", "text/plain", {{"Bad Name", "v"}});
  EXPECT_TRUE(bad.isDone());
  EXPECT_FALSE(bad.error().empty());
}

TEST_F(HttpTest, ResponseBoundIsAnError) {
  engine::HttpRequestDesc d;
  d.url = server().Url("/bytes");
  // The body is 3145728 bytes, far over this bound.
  d.maxResponseBytes = 1000;
  auto r = Http::Send(d);
  Frames(r);
  EXPECT_NE(r.error().find("larger than 1000"), std::string::npos) << r.error();
}

TEST_F(HttpTest, DroppedHandleCancelsItsRequest) {
  {
    auto r = Http::Get(server().Url("/slow"));
    // The request gets one frame first, so the drop is tested on one that has been started.
    Http::Poll();
    EXPECT_EQ(Http::ActiveCount(), 1u);
  }
  EXPECT_EQ(Http::ActiveCount(), 0u);
  auto a = Http::Get(server().Url("/slow"));
  a.Abort();
  // Abort takes effect at once and counts as an error, so code waiting on isDone does not wait for
  // another frame.
  EXPECT_TRUE(a.isDone());
  EXPECT_FALSE(a.error().empty());
  // Moving another request into a running handle cancels the one it held.
  HttpRequest held = Http::Get(server().Url("/slow"));
  held = Http::Get(server().Url("/hello"));
  // One active request, not two: the assignment ended the slow one, and only the new one is left
  // to finish.
  EXPECT_EQ(Http::ActiveCount(), 1u);
  Frames(held);
  EXPECT_EQ(held.text(), "hello world");
}

TEST_F(HttpTest, ShutdownCancelsEverythingAndTheClientStartsAgain) {
  auto a = Http::Get(server().Url("/slow"));
  auto b = Http::Get(server().Url("/slow"));
  Http::Poll();
  // The handles outlive the shutdown and must not stay pending, or a loop waiting on them would
  // run on. The next Get needs no explicit restart.
  Http::Shutdown();
  EXPECT_EQ(Http::ActiveCount(), 0u);
  EXPECT_TRUE(a.isDone());
  EXPECT_TRUE(b.isDone());
  EXPECT_NE(a.error().find("cancelled"), std::string::npos);
  auto c = Http::Get(server().Url("/hello"));
  Frames(c);
  EXPECT_EQ(c.text(), "hello world");
}

TEST_F(HttpTest, WorkerThreadsWaitForTheirOwnRequests) {
  // Sized before the threads start and not resized, so each worker can write its own element
  // without a lock.
  std::vector<std::string> texts(4);
  std::string timedOut;
  {
    // The jthreads join when this scope closes, so the results are complete before they are read
    // below.
    std::vector<std::jthread> workers;
    for (int i = 0; i < 4; ++i) {
      // The index is captured by value, since the loop changes it while earlier workers are
      // running.
      workers.emplace_back([&, i] {
        engine::HttpRequestDesc d;
        d.method = "POST";
        d.url = server().Url("/echo");
        d.body = "part " + std::to_string(i);
        d.headers = {{"Content-Type", "text/plain"}, {"X-Token", std::to_string(i)}};
        // Blocks the calling thread until its own request ends; nobody calls Poll in this test.
        auto r = Http::SendAndWait(d);
        texts[static_cast<std::size_t>(i)] = r.isDone() ? r.text() : "not done";
      });
    }
    workers.emplace_back([&] {
      engine::HttpRequestDesc d;
      d.url = server().Url("/slow");
      d.timeoutSeconds = 0.2;
      timedOut = Http::SendAndWait(d).error();
    });
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(texts[static_cast<std::size_t>(i)], "text/plain\n" + std::to_string(i) + "\npart " + std::to_string(i));
  }
  EXPECT_NE(timedOut.find("timed out"), std::string::npos) << timedOut;
  EXPECT_EQ(Http::ActiveCount(), 0u);  // the frame-stepped client is untouched
}

// On Linux this file lists what is mapped into the process, shared libraries by path. If it cannot
// be opened, the text is empty and the answer is false.
bool LibcurlMapped() {
  std::ifstream maps("/proc/self/maps");
  const std::string text{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  return text.find("libcurl") != std::string::npos;
}

// A deferred load: polling frames leaves the request waiting, the library unloaded; Preload then runs it.
TEST_F(HttpTest, ADeferredLoadWaitsForPreload) {
  // Once mapped, the library would make the check below fail whatever DeferLoading does, so the
  // test only means something in a process that has not loaded it.
  if (LibcurlMapped()) GTEST_SKIP() << "an earlier test in this process loaded the library";
  Http::DeferLoading();
  auto r = Http::Get(server().Url("/hello"));
  for (int frame = 0; frame < 10; ++frame) {
    Http::Poll();
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_FALSE(r.isDone());
  // The waiting request already counts as active, though nothing has been sent for it.
  EXPECT_EQ(Http::ActiveCount(), 1u);
  EXPECT_FALSE(LibcurlMapped());
  Http::Preload();
  Frames(r);
  EXPECT_EQ(r.text(), "hello world");
}

// Someone blocked on a result ends the deferral: Wait loads the library.
TEST_F(HttpTest, WaitingForADeferredRequestLoadsTheLibrary) {
  Http::DeferLoading();
  auto r = Http::Get(server().Url("/hello"));
  // Frames calls Wait before each Poll, and that Wait is what ends the deferral here.
  Frames(r);
  EXPECT_EQ(r.text(), "hello world");
  Http::Preload();  // the next tests of this process load as usual
}

TEST(HttpEncoding, UrlEncodeKeepsOnlyUnreservedCharacters) {
  EXPECT_EQ(Http::UrlEncode("aZ09-_.~"), "aZ09-_.~");
  // Meant for a single component, so the slash is escaped too. The é is encoded from its two UTF-8
  // bytes, with capital hex digits.
  EXPECT_EQ(Http::UrlEncode("a b&c=d/é"), "a%20b%26c%3Dd%2F%C3%A9");
  EXPECT_EQ(HttpRequest().error(), "");
  // A handle without a request has no error yet is not done, so a loop waiting on isDone would not
  // end by itself.
  EXPECT_FALSE(HttpRequest().isDone());
}

}  // namespace
