#pragma once
// A loopback HTTP server on a port the system picks, run on its own thread for one test.

#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

namespace testing_support {

class LoopbackServer {
 public:
  LoopbackServer() = default;
  ~LoopbackServer() { Stop(); }
  httplib::Server& operator*() { return server_; }
  httplib::Server* operator->() { return &server_; }

  // Binds, starts and waits until it serves; the base URL "http://127.0.0.1:<port>".
  std::string Start() {
    server_.set_keep_alive_max_count(1);  // each request its own connection, so Stop need not wait
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Base();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  void Stop() {
    if (thread_.joinable()) {
      server_.stop();
      thread_.join();
    }
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

}  // namespace testing_support
