// A fake game server to try a client by hand on 127.0.0.1:
//   fake_game_server [--kcp] [--compress] [--sign] [--msgcode]
// It prints its ports (and, with --sign, the public key for "EncryptionConfig"), answers heartbeats, logs
// every request, and answers each "<X>2Server" with "<X>2Client" carrying the same Content. Ctrl-C stops it.

#include <csignal>
#include <cstring>
#include <iostream>
#include <thread>

#include <boost/json/serialize.hpp>

#include "fake_game_server.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
}

int main(int argc, char** argv) {
  fakeserver::Options options;
  options.kcp = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--kcp") == 0) options.kcp = true;
    else if (std::strcmp(argv[i], "--compress") == 0) options.compress = true;
    else if (std::strcmp(argv[i], "--sign") == 0) options.sign = true;
    else if (std::strcmp(argv[i], "--msgcode") == 0) options.msgCode = true;
    else {
      std::cerr << "usage: fake_game_server [--kcp] [--compress] [--sign] [--msgcode]\n";
      return 2;
    }
  }
  fakeserver::FakeGameServer server(options);
  server.SetHandler([](const fakeserver::Request& r) -> std::vector<std::string> {
    std::cout << "request " << r.connection << " " << r.mt << (r.wasEncrypted ? " (encrypted)" : "") << "\n";
    std::string mt = r.mt;
    const std::string suffix = "2Server";
    if (mt.size() > suffix.size() && mt.compare(mt.size() - suffix.size(), suffix.size(), suffix) == 0)
      mt = mt.substr(0, mt.size() - suffix.size()) + "2Client";
    boost::json::object reply;
    reply["Content"] = r.object.contains("Content") ? r.object.at("Content") : boost::json::value("{}");
    reply["MT"] = mt;
    return {boost::json::serialize(reply)};
  });
  std::cout << "TCP 127.0.0.1:" << server.TcpPort() << "\n";
  if (options.kcp) std::cout << "KCP 127.0.0.1:" << server.UdpPort() << "\n";
  if (options.sign) std::cout << "publickey " << server.PublicKeyXml() << "\n";
  std::cout.flush();
  std::signal(SIGINT, [](int) { g_stop = 1; });
  std::signal(SIGTERM, [](int) { g_stop = 1; });
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return 0;
}
