#pragma once
// ConsoleClient: a remote console client on the peer stack's client classes. It connects, logs in with
// the console key and password digest, and keeps what the server sends: the function switches, the log
// lines, the application information and the invocable functions; it sends switches, clears and calls.
// Everything runs on the caller's thread through Update.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnostics/console_messages.h"
#include "peernet/login_messages.h"
#include "peernet/message_dispatcher.h"
#include "peernet/network_managers.h"

namespace console {

class ConsoleClient {
 public:
  explicit ConsoleClient(bool compressAndEncrypt = true);
  ~ConsoleClient();

  bool Connect(const std::string& address, int port);
  // Sends Login2Server with the digest wrapped as the login expects (the server compares digests).
  void Login(const std::string& key, const std::string& digest);
  void Update(float deltaTime = 0.016f);
  bool IsConnected() const;

  void Switch(const std::string& functionName, bool open);
  void ClearLog();
  void Invoke(const std::string& classFullName, const std::string& methodName,
              const std::map<std::string, std::string>& jsonArgs);
  // A function by method name (or "Class.Method"), or null.
  const diag::MethodData* FindMethod(const std::string& name) const;
  // The call of `method` with positional arguments: JSON as given, a bare word as a JSON text, an enum
  // choice name as its number. Nothing when there are too few arguments (`error` says which).
  static std::optional<std::map<std::string, std::string>> ArgumentsFor(const diag::MethodData& method,
                                                                        const std::vector<std::string>& args,
                                                                        std::string& error);

  // What arrived, in arrival order.
  std::vector<peernet::Login2Client> logins;
  std::vector<diag::FunctionSwitch2Client> switches;
  std::vector<diag::LogData> logs;
  std::vector<diag::ShowInfoData> infos;
  std::vector<diag::MethodData> methods;
  std::vector<diag::UseMethod2Client> results;
  std::vector<std::string> sequence;  // the message type names, in order
  int logouts = 0;

  // The current state of each switch.
  std::map<std::string, bool> SwitchStates() const;

  // The password's wrapped form for a digest text.
  static std::string WrapDigest(const std::string& digest);

 private:
  std::shared_ptr<peernet::MessageDispatcher> dispatcher_ = std::make_shared<peernet::MessageDispatcher>(false);
  std::unique_ptr<peernet::NetworkClientManager> net_;
};

// Registers the stack's login messages and the console's messages (once is enough).
void RegisterClientTypes();

}  // namespace console
