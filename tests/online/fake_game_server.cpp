/*
 * Plays the game server over TCP and KCP on the loopback address. Received bytes are cut at '&'
 * into frames, which are unpacked, recorded as requests and given to the test's handler; its
 * replies are packed by Frame, may be disturbed by SendFrame as the knobs say, and leave through
 * Write. An accept thread, one reader thread per TCP connection and one thread for all KCP peers
 * share the state under lock_, while each peer's write_lock covers its output. A separate relay
 * passes UDP datagrams between a client and a server and drops, repeats or reorders some of them.
 */
#include "fake_game_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include <cstring>
#include <random>
#include <stdexcept>

#include "core/io/zip_utils.h"
#include "platform/kcp.h"
#include "platform/openssl.h"

namespace fakeserver {

namespace {

std::uint32_t NowMs() {
  using namespace std::chrono;
  // Cut to 32 bits, so the value wraps after about 49.7 days and is useful only for differences
  // between times.
  return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string Base64(const std::vector<unsigned char>& bytes) {
  // Four characters for each three bytes begun, plus one for the zero that EVP_EncodeBlock
  // appends. Four bytes need 4 * 2 + 1 = 9, and the resize then leaves 8.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::vector<unsigned char> Unbase64(const std::string& text) {
  std::vector<unsigned char> out(text.size() + 4);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) throw std::runtime_error("fake server: bad Base64");
  std::size_t size = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts the padding as decoded zero bytes, so one byte is taken off for each
  // '=' at the end: "QQ==" is reported as 3 bytes and only 1 is real.
  if (!text.empty() && text.back() == '=') --size;
  if (text.size() > 1 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

std::string BnBase64(EVP_PKEY* key, const char* name) {
  BIGNUM* bn = nullptr;
  // The call allocates the number and the caller owns it, hence the BN_free. A part that the key
  // does not have ends in the exception.
  if (EVP_PKEY_get_bn_param(key, name, &bn) != 1) throw std::runtime_error("fake server: key part");
  std::vector<unsigned char> raw(static_cast<std::size_t>(BN_num_bytes(bn)));
  BN_bn2bin(bn, raw.data());
  BN_free(bn);
  return Base64(raw);
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  std::string out;
  std::size_t pos = 0, at;
  while ((at = text.find(from, pos)) != std::string::npos) {
    out += text.substr(pos, at - pos) + to;
    // Continues behind the match, so inserted text is not searched again. An empty search text
    // would never move on and must not be passed.
    pos = at + from.size();
  }
  return out + text.substr(pos);
}

std::string HexToBytes(const std::string& hex) {
  std::string out;
  // An odd digit at the end is ignored. stoi throws on a pair that does not start with a number,
  // which OnFrame turns into a bad frame.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

}  // namespace

// One connection of either kind. A TCP peer has its own fd and reader thread; a KCP peer keeps fd
// at -1 and is known by its address, with the engine on top of the shared UDP socket. Peers stay
// in the server's list after closing and are only marked, so their descriptors last until the
// server is destroyed.
struct FakeGameServer::Peer {
  int id = 0;
  bool kcp = false;
  int fd = -1;
  sockaddr_in address{};
  std::unique_ptr<platform::Kcp> engine;
  // The start of a frame whose '&' has not arrived yet. Only the thread that receives for this
  // peer touches it, so it needs no lock.
  std::string buffer;
  // The next MsgCode of this connection, changed under the server's lock_ and not under
  // write_lock.
  int msgCode = 0;
  std::mutex write_lock;  // guards fd writes and the engine
  std::jthread reader;
  std::atomic<bool> closed{false};
};

FakeGameServer::FakeGameServer(Options options) : options_(options) {
  // Needed before the first encrypted request, since OpenSSL 3 keeps single DES in its legacy
  // provider.
  platform::UseLegacyCiphers();
  // The key pair is made before a thread starts and is not changed afterwards, so the threads read
  // it without a lock.
  if (options_.sign) {
    EVP_PKEY* key = EVP_RSA_gen(1024);
    if (!key) throw std::runtime_error("fake server: key generation failed");
    key_ = key;
    const std::string n = BnBase64(key, OSSL_PKEY_PARAM_RSA_N), e = BnBase64(key, OSSL_PKEY_PARAM_RSA_E);
    public_xml_ = "<RSAKeyValue><Modulus>" + n + "</Modulus><Exponent>" + e + "</Exponent></RSAKeyValue>";
    // The private text repeats the public parts and adds the factors, the exponents and the
    // coefficient, so it can be used alone to open what was sealed with the public one.
    private_xml_ = "<RSAKeyValue><Modulus>" + n + "</Modulus><Exponent>" + e + "</Exponent><P>" +
                   BnBase64(key, OSSL_PKEY_PARAM_RSA_FACTOR1) + "</P><Q>" + BnBase64(key, OSSL_PKEY_PARAM_RSA_FACTOR2) +
                   "</Q><DP>" + BnBase64(key, OSSL_PKEY_PARAM_RSA_EXPONENT1) + "</DP><DQ>" +
                   BnBase64(key, OSSL_PKEY_PARAM_RSA_EXPONENT2) + "</DQ><InverseQ>" +
                   BnBase64(key, OSSL_PKEY_PARAM_RSA_COEFFICIENT1) + "</InverseQ><D>" +
                   BnBase64(key, OSSL_PKEY_PARAM_RSA_D) + "</D></RSAKeyValue>";
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (options_.tcp) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 16) != 0)
      throw std::runtime_error("fake server: TCP listen failed");
    sockaddr_in bound{};
    ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&bound), &len);
    tcp_port_ = ntohs(bound.sin_port);
    // Started after the socket is listening and the port is known. Connections made before the
    // first accept wait in the system's queue.
    accept_thread_ = std::jthread([this](std::stop_token stop) { AcceptLoop(stop); });
  }
  if (options_.kcp) {
    udp_fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (::bind(udp_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
      throw std::runtime_error("fake server: UDP bind failed");
    sockaddr_in bound{};
    // getsockname uses len both as the size it may fill and as the size it filled, so it is set
    // again for the second socket.
    len = sizeof bound;
    ::getsockname(udp_fd_, reinterpret_cast<sockaddr*>(&bound), &len);
    udp_port_ = ntohs(bound.sin_port);
    kcp_thread_ = std::jthread([this](std::stop_token stop) { KcpLoop(stop); });
  }
}

FakeGameServer::~FakeGameServer() {
  // The two threads that add peers are stopped first, so the list copied below is complete.
  accept_thread_.request_stop();
  kcp_thread_.request_stop();
  if (accept_thread_.joinable()) accept_thread_.join();
  if (kcp_thread_.joinable()) kcp_thread_.join();
  std::vector<std::shared_ptr<Peer>> peers;
  {
    std::lock_guard guard(lock_);
    // Copied so that the lock is free during the joins: a reader may still need lock_ to finish
    // its frame, and joining it with the lock held would hang.
    peers = peers_;
  }
  for (auto& p : peers) {
    p->closed = true;
    // Wakes a reader that is waiting for data. The descriptor itself is closed only after the
    // join, so its number cannot go to another socket while the reader still uses it.
    if (p->fd >= 0) ::shutdown(p->fd, SHUT_RDWR);
    p->reader.request_stop();
    if (p->reader.joinable()) p->reader.join();
    if (p->fd >= 0) ::close(p->fd);
  }
  if (listen_fd_ >= 0) ::close(listen_fd_);
  if (udp_fd_ >= 0) ::close(udp_fd_);
  // Freed last, because the reader threads decrypt and sign with it until they are joined.
  if (key_) EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

void FakeGameServer::SetHandler(Handler handler) {
  std::lock_guard guard(lock_);
  handler_ = std::move(handler);
}

void FakeGameServer::SetKnobs(const Knobs& knobs) {
  std::lock_guard guard(lock_);
  knobs_ = knobs;
}

// Returns a copy of the peers still open. The shared pointers keep them alive, so callers can
// write to them without holding lock_.
std::vector<std::shared_ptr<FakeGameServer::Peer>> FakeGameServer::Peers() const {
  std::lock_guard guard(lock_);
  std::vector<std::shared_ptr<Peer>> out;
  for (const auto& p : peers_)
    if (!p->closed) out.push_back(p);
  return out;
}

int FakeGameServer::ConnectionCount() const { return static_cast<int>(Peers().size()); }

std::vector<Request> FakeGameServer::Requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

bool FakeGameServer::WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is called without lock_, so it may use Requests or ConnectionCount. It is tried
  // once more after the deadline, so a change during the last pause still counts.
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

bool FakeGameServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  return WaitFor([&] { return Requests().size() >= count; }, timeout);
}

void FakeGameServer::AcceptLoop(std::stop_token stop) {
  while (!stop.stop_requested()) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The short timeout is what lets the thread notice a stop request while nobody connects.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Without this the system could hold back small writes and join them, which would undo the
    // pieces made by splitBytes.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto peer = std::make_shared<Peer>();
    peer->id = next_id_++;
    peer->fd = fd;
    ++connections_seen_;
    {
      std::lock_guard guard(lock_);
      // In the list before the reader starts, because Frame looks the peer up there to number even
      // the first reply.
      peers_.push_back(peer);
    }
    peer->reader = std::jthread([this, peer](std::stop_token s) { ReadLoop(peer, s); });
    changed_.notify_all();
  }
}

void FakeGameServer::ReadLoop(std::shared_ptr<Peer> peer, std::stop_token stop) {
  char buffer[65536];
  while (!stop.stop_requested() && !peer->closed) {
    pollfd p{peer->fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::recv(peer->fd, buffer, sizeof buffer, 0);
    // 0 means that the client closed its side, a negative value an error. Both end the loop and
    // mark the peer closed, and an unfinished frame in its buffer is dropped.
    if (n <= 0) break;
    OnBytes(peer, buffer, static_cast<std::size_t>(n));
  }
  peer->closed = true;
}

void FakeGameServer::KcpLoop(std::stop_token stop) {
  std::vector<std::uint8_t> buffer(65536);
  while (!stop.stop_requested()) {
    pollfd p{udp_fd_, POLLIN, 0};
    // The wait is at most 2 ms because this loop also drives the engines, which need regular
    // updates to resend and acknowledge even when nothing arrives.
    if (::poll(&p, 1, 2) > 0) {
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n = ::recvfrom(udp_fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n > 0) {
        std::shared_ptr<Peer> peer;
        {
          // UDP has no connections, so the sender's address and port stand for one. Closed peers
          // are passed over: after CloseConnections the same client is treated as new and gets a
          // fresh engine.
          std::lock_guard guard(lock_);
          for (auto& q : peers_)
            if (q->kcp && !q->closed && q->address.sin_port == from.sin_port && q->address.sin_addr.s_addr == from.sin_addr.s_addr)
              peer = q;
        }
        if (!peer) {
          peer = std::make_shared<Peer>();
          peer->id = next_id_++;
          peer->kcp = true;
          peer->address = from;
          const int fd = udp_fd_;
          // The socket and the address are captured by value, since from belongs to this pass of
          // the loop while the engine goes on sending later.
          peer->engine = std::make_unique<platform::Kcp>(1, [fd, from](std::span<const std::uint8_t> d) {
            ::sendto(fd, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&from), sizeof from);
          });
          peer->engine->NoDelay(1, 10, 2, 1);
          peer->engine->WindowSize(128, 128);
          ++connections_seen_;
          std::lock_guard guard(lock_);
          peers_.push_back(peer);
        }
        std::vector<std::vector<std::uint8_t>> messages;
        {
          std::lock_guard guard(peer->write_lock);
          peer->engine->Input(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
          // One datagram can complete several messages or none. A negative size means that nothing
          // whole is left.
          for (int size = peer->engine->PeekSize(); size >= 0; size = peer->engine->PeekSize()) {
            std::vector<std::uint8_t> m(static_cast<std::size_t>(size));
            peer->engine->Recv(m);
            messages.push_back(std::move(m));
          }
          peer->engine->Update(NowMs());
        }
        // Done after write_lock is released: a message may be answered at once, and Write takes
        // the same lock.
        for (auto& m : messages) OnBytes(peer, reinterpret_cast<const char*>(m.data()), m.size());
      }
    }
    for (auto& peer : Peers()) {
      if (!peer->kcp) continue;
      std::lock_guard guard(peer->write_lock);
      peer->engine->Update(NowMs());
    }
  }
}

// Frames do not follow the chunks. With "ab" and then "c&d&" the first call only fills the buffer,
// and the second delivers "abc" and "d". An empty frame, as in "&&", is skipped.
void FakeGameServer::OnBytes(const std::shared_ptr<Peer>& peer, const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '&') {
      std::string frame;
      frame.swap(peer->buffer);
      if (!frame.empty()) OnFrame(peer, std::move(frame));
    } else {
      peer->buffer.push_back(data[i]);
    }
  }
}

// Unpacks in the order in which the layers lie around the text: gzip, encryption, gzip inside the
// encryption, then the escaped '&'. The request is recorded before the handler runs, so a waiting
// test can see it before the reply has left.
void FakeGameServer::OnFrame(const std::shared_ptr<Peer>& peer, std::string text) {
  Request request;
  request.connection = peer->id;
  request.at = std::chrono::steady_clock::now();
  try {
    if (text.size() > 6 && text.compare(0, 6, "04gzip") == 0) {
      const auto raw = Unbase64(text.substr(6));
      const auto plain = core::ZipUtils::DecompressBytes(raw);
      text.assign(plain.begin(), plain.end());
      request.wasCompressed = true;
    }
    boost::json::value parsed = boost::json::parse(text);
    // Encrypted requests need options_.sign, since key_ is made only then.
    if (parsed.as_object().contains("securityKey")) {
      // RSA gives the 8 digits; DES-CBC with key = IV = those digits gives the text.
      auto* key = static_cast<EVP_PKEY*>(key_);
      const auto sealed = Unbase64(std::string(parsed.at("securityKey").as_string()));
      EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr);
      // Holds the room in the buffer before the call and the real length after it. The real length
      // must be exactly 8.
      std::size_t outlen = 512;
      std::vector<unsigned char> digits(outlen);
      EVP_PKEY_decrypt_init(ctx);
      EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
      const int ok = EVP_PKEY_decrypt(ctx, digits.data(), &outlen, sealed.data(), sealed.size());
      EVP_PKEY_CTX_free(ctx);
      if (ok <= 0 || outlen != 8) throw std::runtime_error("fake server: securityKey does not decrypt");
      const std::string cipher_bytes = HexToBytes(std::string(parsed.at("securityData").as_string()));
      EVP_CIPHER* des = EVP_CIPHER_fetch(nullptr, "DES-CBC", nullptr);
      EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
      // One spare block beyond the input, so that the decryption cannot write past the end.
      std::vector<unsigned char> plain(cipher_bytes.size() + 16);
      int n1 = 0, n2 = 0;
      // The last step checks the padding, so a wrong key or damaged data usually fails there. The
      // && chain stops at the first step that fails.
      const bool good = des && EVP_DecryptInit_ex2(c, des, digits.data(), digits.data(), nullptr) == 1 &&
                        EVP_DecryptUpdate(c, plain.data(), &n1, reinterpret_cast<const unsigned char*>(cipher_bytes.data()),
                                          static_cast<int>(cipher_bytes.size())) == 1 &&
                        EVP_DecryptFinal_ex(c, plain.data() + n1, &n2) == 1;
      EVP_CIPHER_CTX_free(c);
      EVP_CIPHER_free(des);
      if (!good) throw std::runtime_error("fake server: securityData does not decrypt");
      // n1 + n2 is the length without the padding, which is shorter than the buffer.
      text.assign(plain.begin(), plain.begin() + n1 + n2);
      request.wasEncrypted = true;
      // Text may be compressed before it is encrypted, so the prefix is looked for again on the
      // decrypted text.
      if (text.size() > 6 && text.compare(0, 6, "04gzip") == 0) {
        const auto raw = Unbase64(text.substr(6));
        const auto p2 = core::ZipUtils::DecompressBytes(raw);
        text.assign(p2.begin(), p2.end());
        request.wasCompressed = true;
      }
    }
    // '&' ends a frame, so one inside the text travels as this marker. It is put back only now
    // because the marker lies inside the compressed and encrypted layers.
    text = ReplaceAll(text, "<FCP:AND>", "&");
    request.text = text;
    request.object = boost::json::parse(text).as_object();
    request.mt = std::string(request.object.at("MT").as_string());
  } catch (const std::exception& e) {
    // A frame that cannot be read is kept as a request with the reason in mt, so a test can see
    // it. Were the exception to leave the thread, it would end the process.
    request.mt = std::string("!bad frame: ") + e.what();
    request.text = text;
  }

  Handler handler;
  Knobs knobs;
  {
    // Copied, so that the handler runs without lock_ and may itself call Push, SetKnobs or
    // Requests.
    std::lock_guard guard(lock_);
    knobs = knobs_;
    handler = handler_;
  }
  if (request.mt == "HB") {
    // Heartbeats are counted apart and not recorded, because their number depends on time and
    // would disturb tests that count requests.
    ++heartbeats_;
    if (options_.answerHeartbeat && !knobs.silent) SendFrame(peer, R"({"MT":"HB"})");
    changed_.notify_all();
    return;
  }
  {
    std::lock_guard guard(lock_);
    requests_.push_back(request);
  }
  changed_.notify_all();
  // A silent server still records what it receives; it just gives no answer.
  if (knobs.silent || !handler) return;
  const std::vector<std::string> replies = handler(request);
  // Sleeps on the receiving thread. For TCP this holds up one connection, for KCP it holds up all
  // peers, as they share a thread.
  if (knobs.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(knobs.delayMs));
  for (const auto& reply : replies) SendFrame(peer, reply);
}

// Packs in a fixed order: number, escape, sign, compress. The receiver has to undo the steps in
// reverse, so changing the order here breaks the client.
std::string FakeGameServer::Frame(const std::string& json, int connection) {
  std::string text = json;
  if (options_.msgCode) {
    std::lock_guard guard(lock_);
    for (auto& p : peers_) {
      if (p->id != connection) continue;
      boost::json::object o = boost::json::parse(text).as_object();
      // Each connection counts by itself from 0. An id that matches no peer leaves the text
      // without a number.
      o["MsgCode"] = p->msgCode++;
      text = boost::json::serialize(o);
    }
  }
  // After this the text holds no '&', so the one added by SendFrame is the only end mark. The
  // signature is made over the escaped text, so it has to be verified before the markers are
  // replaced.
  text = ReplaceAll(text, "&", "<FCP:AND>");
  if (options_.sign && text != R"({"MT":"HB"})") {
    auto* key = static_cast<EVP_PKEY*>(key_);
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    std::size_t siglen = 0;
    EVP_DigestSignInit(md, nullptr, EVP_md5(), nullptr, key);
    // Called twice: without a buffer it gives the size of the signature, and with one it signs.
    EVP_DigestSign(md, nullptr, &siglen, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::vector<unsigned char> sig(siglen);
    EVP_DigestSign(md, sig.data(), &siglen, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    EVP_MD_CTX_free(md);
    sig.resize(siglen);
    boost::json::object o;
    o["sign"] = Base64(sig);
    o["msg"] = text;
    text = boost::json::serialize(o);
  }
  // Measured in bytes after signing, so the signature and the extra quoting count towards the
  // limit.
  if (options_.compress && text.size() >= 5120) {
    const auto packed = core::ZipUtils::CompressBytes(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    text = "04gzip" + Base64(std::vector<unsigned char>(packed.begin(), packed.end()));
  }
  return text;
}

void FakeGameServer::SendFrame(const std::shared_ptr<Peer>& peer, const std::string& json) {
  Knobs knobs;
  int index = 0;
  {
    std::lock_guard guard(lock_);
    knobs = knobs_;
    // Counts the frames of all connections together, heartbeats and dropped ones included.
    index = ++sent_frames_;
  }
  // Frame takes lock_ itself, so it is called after the block above has released it.
  std::string bytes = Frame(json, peer->id);
  if (knobs.corrupt && !bytes.empty()) bytes[0] = '#';  // no longer a JSON object
  // Added after the damage is done, so that a corrupted frame still ends properly and does not
  // swallow the next one.
  bytes.push_back('&');
  // With dropEvery = 3 the frames 3, 6 and 9 are lost. The frame was already packed, so its
  // MsgCode is used up and the client sees a gap in the numbers.
  if (knobs.dropEvery > 0 && index % knobs.dropEvery == 0) return;
  // The second copy has the same MsgCode as the first, as in a true repetition.
  if (knobs.replay) bytes += bytes;
  if (knobs.coalesce) {
    std::lock_guard guard(lock_);
    // One buffer serves all connections; nothing leaves until FlushCoalesced.
    coalesced_ += bytes;
    return;
  }
  Write(peer, bytes);
}

void FakeGameServer::Write(const std::shared_ptr<Peer>& peer, const std::string& bytes) {
  Knobs knobs;
  {
    std::lock_guard guard(lock_);
    knobs = knobs_;
  }
  // Held for the whole text, pauses included, so that frames written from different threads cannot
  // mix on one connection.
  std::lock_guard guard(peer->write_lock);
  if (peer->kcp) {
    // KCP takes the bytes as one message, so splitBytes has no effect here. The flush sends it now
    // instead of at the next update.
    peer->engine->Send(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    peer->engine->Flush();
    return;
  }
  if (peer->closed) return;
  // With splitBytes = 3 a text of 10 bytes goes out as 3, 3, 3 and 1. Without a split the piece is
  // the whole text and there is no pause.
  const std::size_t piece = knobs.splitBytes > 0 ? static_cast<std::size_t>(knobs.splitBytes) : bytes.size();
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    const std::size_t size = std::min(piece, bytes.size() - at);
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::send(peer->fd, bytes.data() + at + done, size - done, MSG_NOSIGNAL);
      // The client is gone, so the rest is dropped without an error to the caller.
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
    // Separate writes that the client sees as separate chunks: the pause must outlast the client's wake-up
    // on a loaded machine or under a sanitizer, or the kernel hands both pieces over in one read.
    if (piece < bytes.size()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void FakeGameServer::Push(const std::string& json) {
  // Packed anew for each connection, because each has its own MsgCode.
  for (auto& p : Peers()) SendFrame(p, json);
}

void FakeGameServer::PushRaw(const std::string& bytes) {
  // Skips Frame and SendFrame: no number, signature, end mark or loss. Only splitBytes still
  // applies.
  for (auto& p : Peers()) Write(p, bytes);
}

void FakeGameServer::FlushCoalesced() {
  std::string bytes;
  {
    std::lock_guard guard(lock_);
    // The swap leaves the shared buffer empty, so the same frames are not sent twice.
    bytes.swap(coalesced_);
  }
  Knobs knobs;
  {
    std::lock_guard guard(lock_);
    knobs = knobs_;
    knobs_.coalesce = false;
  }
  // The collected frames go out as one text, so the client can receive several in one read. Every
  // open peer gets all of them, whichever connection they were packed for.
  for (auto& p : Peers()) Write(p, bytes);
  std::lock_guard guard(lock_);
  knobs_.coalesce = knobs.coalesce;
}

void FakeGameServer::CloseConnections() {
  for (auto& p : Peers()) {
    // Marked before the shutdown, so that no further write starts on it. A KCP client gets no sign
    // of the closing; its next datagram simply makes a new peer.
    p->closed = true;
    if (!p->kcp && p->fd >= 0) ::shutdown(p->fd, SHUT_RDWR);
  }
}

// ---- LossyRelay ------------------------------------------------------------------------------------------

LossyRelay::LossyRelay(int server_port, Faults faults) : server_port_(server_port), faults_(faults) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Two sockets, one facing each side, so that the direction of a datagram follows from the socket
  // it arrives on. The client connects to port_, and the server sees the second socket as its
  // client.
  fd_client_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  fd_server_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (::bind(fd_client_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::bind(fd_server_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    throw std::runtime_error("relay: bind failed");
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  ::getsockname(fd_client_, reinterpret_cast<sockaddr*>(&bound), &len);
  port_ = ntohs(bound.sin_port);
  thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

LossyRelay::~LossyRelay() {
  thread_.request_stop();
  // Joined before the sockets are closed. The 5 ms wait in Run keeps this short.
  if (thread_.joinable()) thread_.join();
  ::close(fd_client_);
  ::close(fd_server_);
}

void LossyRelay::Run(std::stop_token stop) {
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  server.sin_port = htons(static_cast<std::uint16_t>(server_port_));
  sockaddr_in client{};
  bool have_client = false;
  // The fixed seed gives the same row of random numbers in each run; which datagram gets which
  // number still depends on their order of arrival.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> percent(0, 99);
  std::size_t counts[2] = {0, 0};  // datagrams seen so far, to the client and to the server
  struct Held {
    std::vector<char> data;
    bool to_server;
  };
  // At most one datagram is held back, and both directions share this place.
  std::optional<Held> held;
  std::vector<char> buffer(65536);
  auto send = [&](const std::vector<char>& d, bool to_server) {
    if (to_server) {
      ::sendto(fd_server_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&server), sizeof server);
    } else if (have_client) {
      ::sendto(fd_client_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&client), sizeof client);
    }
    ++forwarded_;
  };
  while (!stop.stop_requested()) {
    pollfd fds[2] = {{fd_client_, POLLIN, 0}, {fd_server_, POLLIN, 0}};
    if (::poll(fds, 2, 5) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n = ::recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n <= 0) continue;
      const bool to_server = i == 0;
      if (to_server) {
        // Taken from each datagram, so when the client opens a new socket the answers follow it to
        // the new port.
        client = from;
        have_client = true;
      }
      std::vector<char> d(buffer.begin(), buffer.begin() + n);
      // Each direction has its own count, starting at 1, so dropEvery = 5 loses the 5th, 10th and
      // 15th datagram of each side.
      const std::size_t count = ++counts[to_server ? 1 : 0];
      if ((faults_.dropEvery > 0 && count % static_cast<std::size_t>(faults_.dropEvery) == 0) ||
          (faults_.dropPercent > 0 && percent(random) < faults_.dropPercent)) {
        ++dropped_;
        continue;
      }
      // With reorderEvery = 4, datagrams 1 to 5 of one direction come out as 1, 2, 3, 5, 4. If the
      // place is taken, the datagram is sent in its turn.
      if (faults_.reorderEvery > 0 && count % static_cast<std::size_t>(faults_.reorderEvery) == 0 && !held) {
        held = Held{std::move(d), to_server};
        continue;
      }
      send(d, to_server);
      if (faults_.duplicateEvery > 0 && count % static_cast<std::size_t>(faults_.duplicateEvery) == 0) send(d, to_server);
      // Released by the next datagram that gets through, from either side. A dropped one does not
      // release it, and with no further traffic it stays held.
      if (held) {
        send(held->data, held->to_server);
        held.reset();
      }
    }
  }
}

}  // namespace fakeserver
