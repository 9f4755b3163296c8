#pragma once
// The few POSIX socket steps the game-server transports share: address lists, a connect that a wake
// signal cancels at once, and a wait for readable data that the same signal ends. Internal to online/.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

namespace online::socket_io {

struct Address {
  sockaddr_storage storage{};
  socklen_t length = 0;
  int family = AF_UNSPEC;
};

// The address of a numeric IPv4 or IPv6 literal; none for anything else.
std::optional<Address> ParseLiteral(std::string_view ip, int port);
// Every address the resolver gives for `host` (IPv6 and IPv4, the resolver's order); throws
// engine::Exception with the resolver's reason when it gives none.
std::vector<std::string> Resolve(const std::string& host);
std::string AddressText(const Address& address);

// A pipe whose write end wakes every wait on its read end; closes both ends when destroyed.
class Wake {
 public:
  Wake();
  ~Wake();
  Wake(const Wake&) = delete;
  Wake& operator=(const Wake&) = delete;
  void Signal();
  int ReadFd() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

// A socket of `type` (SOCK_STREAM or SOCK_DGRAM) connected to `address`; -1 with `error` set when it fails
// or `wake` is signalled first.
int Connect(const Address& address, int type, const Wake& wake, std::string& error);

enum class WaitResult { Readable, Woken, Error };
WaitResult WaitReadable(int fd, const Wake& wake);

// Writes all of `data` (a stream socket) or one datagram; false with `error` set on failure.
bool SendAll(int fd, const std::uint8_t* data, std::size_t size, bool datagram, std::string& error);

}  // namespace online::socket_io
