#pragma once
// A fake game server for the client's tests, on 127.0.0.1 with ports chosen by the system. It speaks the
// game server's framing over TCP and over KCP (conversation 1, UDP): UTF-8 JSON frames terminated by '&'
// with "<FCP:AND>" for '&', "04gzip" + Base64 compression of long frames, encrypted requests
// ({"securityKey", "securityData"}) and signed replies ({"sign", "msg"}) with an RSA key pair made when it
// starts (no key is stored anywhere). Its framing is written apart from the client's codec, so that a
// mistake on one side does not hide one on the other.
//
// It records every decoded request, answers heartbeats, replies through a handler the test sets, pushes
// frames on demand, and can be told to drop, delay, split, coalesce, corrupt or replay the frames it
// sends, to stop answering, or to close its connections.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <boost/json/object.hpp>

namespace fakeserver {

struct Options {
  bool tcp = true;
  bool kcp = false;
  bool compress = false;         // compress frames of 5120 bytes or more that it sends
  bool sign = false;             // sign the replies it sends; make a key pair
  bool answerHeartbeat = true;   // answer {"MT":"HB"} with {"MT":"HB"}
  bool msgCode = false;          // number the replies with "MsgCode" from 0 per connection
};

struct Request {
  int connection = 0;
  std::string mt;
  std::string text;  // the request's JSON text after decryption, decompression and unescaping
  boost::json::object object;
  bool wasEncrypted = false;
  bool wasCompressed = false;
  std::chrono::steady_clock::time_point at;
};

struct Knobs {
  int dropEvery = 0;     // drop every Nth frame sent (0: none)
  int delayMs = 0;       // wait before each reply
  int splitBytes = 0;    // write each frame in pieces of this many bytes (0: whole)
  bool coalesce = false; // hold frames and send them in one write at FlushCoalesced
  bool corrupt = false;  // break the JSON of every frame sent
  bool replay = false;   // send every frame twice
  bool silent = false;   // answer nothing, heartbeats included
};

class FakeGameServer {
 public:
  using Handler = std::function<std::vector<std::string>(const Request&)>;

  explicit FakeGameServer(Options options = {});
  ~FakeGameServer();
  FakeGameServer(const FakeGameServer&) = delete;
  FakeGameServer& operator=(const FakeGameServer&) = delete;

  int TcpPort() const { return tcp_port_; }
  int UdpPort() const { return udp_port_; }
  // The RSA key pair in the XML key form (only with Options::sign).
  const std::string& PublicKeyXml() const { return public_xml_; }
  const std::string& PrivateKeyXml() const { return private_xml_; }

  // Replies to every request other than a heartbeat (JSON texts of whole message objects).
  void SetHandler(Handler handler);
  void SetKnobs(const Knobs& knobs);
  // Sends one message (a JSON object text) to every connection, framed as the options say.
  void Push(const std::string& json);
  // Sends these bytes as they are to every connection.
  void PushRaw(const std::string& bytes);
  void FlushCoalesced();
  void CloseConnections();

  std::vector<Request> Requests() const;
  std::size_t HeartbeatsReceived() const { return heartbeats_; }
  int ConnectionCount() const;
  int ConnectionsSeen() const { return connections_seen_; }
  bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const;
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  // The frame text it would send for a message (escape, sign, compress), without the terminator.
  std::string Frame(const std::string& json, int connection);

 private:
  struct Peer;
  void AcceptLoop(std::stop_token stop);
  void ReadLoop(std::shared_ptr<Peer> peer, std::stop_token stop);
  void KcpLoop(std::stop_token stop);
  void OnBytes(const std::shared_ptr<Peer>& peer, const char* data, std::size_t size);
  void OnFrame(const std::shared_ptr<Peer>& peer, std::string frame);
  void SendFrame(const std::shared_ptr<Peer>& peer, const std::string& json);
  void Write(const std::shared_ptr<Peer>& peer, const std::string& bytes);
  std::vector<std::shared_ptr<Peer>> Peers() const;

  Options options_;
  std::string public_xml_, private_xml_;
  void* key_ = nullptr;  // EVP_PKEY
  int listen_fd_ = -1, udp_fd_ = -1;
  int tcp_port_ = 0, udp_port_ = 0;
  std::atomic<int> next_id_{1};
  std::atomic<int> connections_seen_{0};
  std::atomic<std::size_t> heartbeats_{0};

  mutable std::mutex lock_;  // guards everything below
  mutable std::condition_variable changed_;
  Handler handler_;
  Knobs knobs_;
  std::vector<Request> requests_;
  std::vector<std::shared_ptr<Peer>> peers_;
  std::string coalesced_;
  int sent_frames_ = 0;

  std::jthread accept_thread_;
  std::jthread kcp_thread_;
};

// A UDP relay between a client and a server port that drops, reorders and duplicates datagrams.
class LossyRelay {
 public:
  struct Faults {
    // Each direction is counted on its own. Counted together, a fixed cycle (a burst of resends and
    // the one datagram acknowledging it) could put the acknowledgement on a dropped place every time
    // and hold the link still for ever, which no real loss does.
    int dropEvery = 0;       // drop every Nth datagram (0: none)
    int reorderEvery = 0;    // hold every Nth datagram back and send it after the next one
    int duplicateEvery = 0;  // send every Nth datagram twice
    int dropPercent = 0;     // drop this share at random (fixed seed)
  };
  LossyRelay(int server_port, Faults faults);
  ~LossyRelay();
  int Port() const { return port_; }
  std::size_t Dropped() const { return dropped_; }
  std::size_t Forwarded() const { return forwarded_; }

 private:
  void Run(std::stop_token stop);
  int server_port_;
  Faults faults_;
  int fd_client_ = -1, fd_server_ = -1, port_ = 0;
  std::atomic<std::size_t> dropped_{0}, forwarded_{0};
  std::jthread thread_;
};

}  // namespace fakeserver
