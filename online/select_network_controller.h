#pragma once
// SelectNetworkController: asks the select-server web service for the server table by form POST:
// "/getAllServers" for every server, "/getServer" for one client version, platform and group.
//
// A failed request calls back with none and is sent again after a growing pause (Settings()), until one
// succeeds or IsRequesting is set to false. Requests running together each have their own state and each get
// their own answer. The reply is "key=value&..." text; a reply whose pieces do not split cleanly (a server table
// holding '=' or '&' would be cut short) is refused with an error instead of giving a truncated table.
//
// Main thread only: frame-stepped routines on the framework's routine host.

#include <functional>
#include <optional>
#include <string>

namespace online {

struct SelectNetworkSettings {
  double timeoutSeconds = 15;
  double firstRetrySeconds = 1;  // doubled after each further failure
  double maxRetrySeconds = 30;
};

using SelectNetworkCallBack = std::function<void(const std::optional<std::string>&)>;

class SelectNetworkController {
 public:
  static SelectNetworkSettings& Settings();

  // The service's base address: the URL table's "SelectServerURL", replaced by the channel property of the
  // same name when that is set; looked up once, then kept until written.
  static std::string URL();
  static void SetURL(std::string url);

  static void GetAllSupportServers(SelectNetworkCallBack callBack);
  static void GetSupportServer(const std::string& platform, const std::string& group, SelectNetworkCallBack callBack);

  // True while a request is repeating; writing false ends every running request.
  static bool IsRequesting();
  static void SetIsRequesting(bool value);

  // The value of "SelectNetworkData" in a reply ("" when absent); none, with `error` set, for a reply that
  // does not split into unique key=value pieces.
  static std::optional<std::string> ReadReply(const std::string& reply, std::string& error);

  static void ResetForTests();
};

}  // namespace online
