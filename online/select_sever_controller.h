#pragma once
// SelectSeverController: downloads a server table from an address and keeps the servers for this channel,
// platform and version.
//
// Each Start is a run of its own (its own address, filter and callback), so runs started together each get
// their own answer. A failed download is tried again after a growing pause, up to Settings().maxAttempts
// attempts in all; then the callback gets none. Every download has a time-out.
//
// Main thread only: the runs are frame-stepped routines on the framework's routine host.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/select_network_data.h"

namespace online {

struct SelectServerSettings {
  int maxAttempts = 10;
  double timeoutSeconds = 15;   // per download
  double firstRetrySeconds = 0.5;  // the pause after the first failure, doubled after each further one
  double maxRetrySeconds = 8;
  std::size_t maxTableBytes = 4 * 1024 * 1024;
};

using SelectServerCallBack = std::function<void(const std::optional<std::vector<SelectNetworkData>>&)>;

class SelectSeverController {
 public:
  static SelectServerSettings& Settings();

  static void Start(const std::string& url, const std::string& version, int platform, const std::string& channel,
                    SelectServerCallBack OnSelectServerComplete);

  // False for no array; true when one element equals `item`.
  static bool StringArrayHaveItem(const std::vector<std::string>* arr, const std::string& item);
};

}  // namespace online
