// The frame-stepped text load: from disk, from a file URL and over HTTP (a loopback server).

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "core/io/file_utils.h"
#include "core/app/scene_behaviour_runtime.h"
#include "core_fixture.h"
#include "engine/net/http.h"

namespace {

using core::FileUtils;
using testing_support::CoreFixture;
using namespace std::chrono_literals;

class LoadTextTest : public CoreFixture {
 protected:
  // The HTTP client is reached through static calls, so it is shut down after each test instead of
  // running on into the next.
  void TearDown() override { engine::Http::Shutdown(); }

  // Starts the load on the runtime and runs frames (polling HTTP as the loop does) until it calls back.
  std::optional<std::string> Load(const std::string& path) {
    // Stays empty until the callback runs, which keeps "not called yet" apart from "called with
    // empty text".
    std::optional<std::string> result;
    core::SceneBehaviourRuntime::Instance()->StartRoutine(
        FileUtils::LoadTxtFileIEnumerator(path, [&](const std::string& text) { result = text; }));
    // Bounds the wait, so a load that does not call back returns an empty optional and fails the
    // comparison instead of hanging the run.
    auto end = std::chrono::steady_clock::now() + 10s;
    while (!result && std::chrono::steady_clock::now() < end) {
      // HTTP is served before the step, so a reply handed over by Poll is there when the routine
      // runs in the same frame.
      engine::Http::Wait(10);
      engine::Http::Poll();
      world->Step(1.0f / 30);
    }
    return result;
  }
};

TEST_F(LoadTextTest, FromDiskAndFileUrl) {
  const auto file = dir.Path() / "load.txt";
  std::ofstream(file) << "loaded";
  EXPECT_EQ(Load(file.string()), "loaded");
  EXPECT_EQ(Load("file://" + file.string()), "loaded");
  EXPECT_EQ(Load((dir.Path() / "none.txt").string()), "") << "a missing file calls back with empty text";
}

TEST_F(LoadTextTest, OverHttpWithEmptyTextOnAnError) {
  httplib::Server server;
  server.Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("从网络", "text/plain"); });
  server.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
    // The error reply has a body on purpose of the check: the load must give empty text, not "not
    // here".
    res.status = 404;
    res.set_content("not here", "text/plain");
  });
  // The system picks a free port, so no fixed one can be taken already. Binding comes before the
  // thread starts because the port is needed for the URL.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(1ms);
  const std::string base = "http://127.0.0.1:" + std::to_string(port);

  EXPECT_EQ(Load(base + "/text"), "从网络");
  EXPECT_EQ(Load(base + "/gone"), "");
  EXPECT_TRUE(log.Contains("LoadTxtFile fail: " + base + "/gone"));

  // stop makes the blocking listen call return; without it join would wait forever, and a thread
  // that is not joined ends the program when destroyed.
  server.stop();
  thread.join();
}

}  // namespace
