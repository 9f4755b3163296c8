#pragma once
// For death tests: makes the calling process unable to start any more threads, so that code which
// starts a thread per connection meets the failure a host with a bounded thread count gives it. The
// process becomes the unprivileged user (limits do not bind root) whose thread allowance is what it
// has now. Only for a child process: there is no way back.

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace test_support {

inline bool ForbidNewThreads() {
  std::ifstream status("/proc/self/status");
  std::string line;
  long threads = 0;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) threads = std::stol(line.substr(8));
  if (threads <= 0) return false;
  if (::setgid(65534) != 0 || ::setuid(65534) != 0) return false;
  const rlimit limit{static_cast<rlim_t>(threads), static_cast<rlim_t>(threads)};
  return ::setrlimit(RLIMIT_NPROC, &limit) == 0;
}

}  // namespace test_support
