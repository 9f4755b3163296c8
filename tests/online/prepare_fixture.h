#pragma once
// What the tests of the prepare flow and its services share: a fresh world stepped frame by frame, the log,
// and loopback HTTP and HTTPS servers (the HTTPS one with a certificate from a CA made for the test).

#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "../support/test_ca.h"
#include "engine/base/time.h"
#include "engine/net/http.h"
#include "engine/scene/world.h"

namespace preparetest {

// A loopback server (plain or TLS) on a port the system picks, on its own thread.
template <class Server>
class Loopback {
 public:
  template <class... A>
  explicit Loopback(std::string scheme, A&&... args) : server_(std::forward<A>(args)...), scheme_(std::move(scheme)) {}
  ~Loopback() { Stop(); }
  Server* operator->() { return &server_; }
  std::string Start() {
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Base();
  }
  std::string Base() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
  int Port() const { return port_; }
  void Stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

 private:
  Server server_;
  std::string scheme_;
  std::thread thread_;
  int port_ = 0;
};

using HttpServer = Loopback<httplib::Server>;
using HttpsServer = Loopback<httplib::SSLServer>;

class WorldTest : public ::testing::Test {
 protected:
  ~WorldTest() override {
    world.reset();
    engine::Http::Shutdown();
  }
  // Steps frames of `dt` until `done` or `frames` frames have passed; true when done.
  bool RunUntil(const std::function<bool()>& done, int frames = 3000, float dt = 1.0f / 30) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      if (engine::Http::ActiveCount() > 0) engine::Http::Wait(2);
      world->Step(dt);
    }
    return done();
  }
  void Frames(int n, float dt = 1.0f / 30) {
    for (int i = 0; i < n; ++i) world->Step(dt);
  }

  testing_support::LogCapture log;
  std::unique_ptr<engine::World> world = std::make_unique<engine::World>();
};

}  // namespace preparetest
