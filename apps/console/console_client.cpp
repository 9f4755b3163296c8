/*
 * Connects the console's messages to plain vectors that a caller can poll. The constructor
 * registers the message types, starts the network manager and installs one handler per incoming
 * message type; each handler stores what arrived and adds an entry to the sequence list. Requests
 * such as Switch and Invoke only send, so their answers show up as growth of a vector after later
 * calls to Update. ArgumentsFor and FindMethod prepare a call from the function descriptions the
 * server has sent.
 */
#include "apps/console/console_client.h"

#include <boost/json.hpp>

#include "peernet/aes_utils.h"
#include "peernet/login_service.h"
#include "peernet/net_custom_serializer.h"
#include "peernet/threaded_tcp_transport.h"

namespace console {
namespace {

// T is named by the caller and Fn is deduced. The wrapper lets handlers take the typed message,
// and skips the call when GetMessage yields nothing.
template <class T, class Fn>
void On(peernet::MessageDispatcher& d, void* self, Fn fn) {
  peernet::MessageHandlerDelegate h;
  h.Add(engine::HandlerId{self, nullptr}, [fn](const peernet::NetMessageData& m) {
    if (auto msg = m.GetMessage<T>()) fn(*msg);
  });
  d.RegisterMsgEvent<T>(h);
}

// The error_code overload reports bad syntax without throwing. The whole text must be one JSON
// value, so trailing characters make it fail.
bool IsJson(const std::string& text) {
  boost::system::error_code ec;
  boost::json::parse(text, ec);
  return !ec;
}

}  // namespace

void RegisterClientTypes() {
  peernet::RegisterLoginMessages();
  diag::RegisterConsoleMessages();
}

// The handlers capture this, so the object has to stay where it was built; its unique_ptr member
// and declared destructor leave it neither copyable nor movable. They are installed before the
// caller can call Connect, so no early message is missed.
ConsoleClient::ConsoleClient(bool compressAndEncrypt) {
  RegisterClientTypes();
  auto transport = std::make_shared<peernet::ThreadedTcpTransport>(false);
  auto config = peernet::ClientConfiguration::NewDefaultConfiguration(transport);
  config->AddMsgSerializer(std::make_shared<peernet::NetCustomSerializer>()).AddMessageHander(dispatcher_);
  if (compressAndEncrypt) config->SetMsgCompress("gzip").EnableEncryption();
  net_ = std::make_unique<peernet::NetworkClientManager>(config);
  net_->Start();
  auto& d = *dispatcher_;
  On<peernet::Login2Client>(d, this, [this](const auto& m) { logins.push_back(m); sequence.push_back("Login2Client"); });
  On<peernet::Logout2Client>(d, this, [this](const auto&) { ++logouts; sequence.push_back("Logout2Client"); });
  // Every report is appended, even for a switch already known. RunCommand relies on that growth to
  // notice an answer.
  On<diag::FunctionSwitch2Client>(d, this, [this](const auto& m) {
    switches.push_back(m);
    sequence.push_back("FunctionSwitch2Client:" + m.functionName);
  });
  On<diag::LogData2Client>(d, this, [this](const auto& m) { logs.push_back(m.logData); sequence.push_back("LogData2Client"); });
  On<diag::AppInfoData2Client>(d, this, [this](const auto& m) { infos.push_back(m.data); sequence.push_back("AppInfoData2Client"); });
  On<diag::MethodData2Client>(d, this, [this](const auto& m) { methods.push_back(m.data); sequence.push_back("MethodData2Client"); });
  On<diag::UseMethod2Client>(d, this, [this](const auto& m) { results.push_back(m); sequence.push_back("UseMethod2Client"); });
}

ConsoleClient::~ConsoleClient() {
  if (net_) net_->Stop();
}

bool ConsoleClient::Connect(const std::string& address, int port) { return net_->Connect(address, port); }
bool ConsoleClient::IsConnected() const { return net_->IsConnected(); }
void ConsoleClient::Update(float deltaTime) { net_->Update(deltaTime); }

// The result is a four-digit length, the ciphertext, then the key: 48 bytes of ciphertext begin
// with "0048". The length marks where the ciphertext ends and the key starts. The key is drawn
// anew on each call, so the text is not repeatable, and an empty digest stays empty.
std::string ConsoleClient::WrapDigest(const std::string& digest) {
  if (digest.empty()) return {};
  const auto keyBytes = peernet::AESUtils::GetRandomKey(32);
  const std::string k(keyBytes.begin(), keyBytes.end());
  const std::string c = peernet::AESUtils::AESEncrypt(digest, k);
  std::string length = std::to_string(c.size());
  return std::string(4 - length.size(), '0') + length + c + k;
}

void ConsoleClient::Login(const std::string& key, const std::string& digest) {
  peernet::Login2Server msg;
  msg.key = key;
  msg.password = WrapDigest(digest);
  net_->Send(msg);
}

// Leaves the local state alone; SwitchStates changes only when the server's own report comes in.
void ConsoleClient::Switch(const std::string& functionName, bool open) {
  diag::FunctionSwitch2Server msg;
  msg.functionName = functionName;
  msg.isOpenFunction = open;
  net_->Send(msg);
}

// Empties the local copy at once without waiting for an answer, so lines that arrive afterwards
// are still added.
void ConsoleClient::ClearLog() {
  logs.clear();
  net_->Send(diag::ClearLog2Server{});
}

void ConsoleClient::Invoke(const std::string& classFullName, const std::string& methodName,
                           const std::map<std::string, std::string>& jsonArgs) {
  diag::UseMethod2Server msg;
  msg.classFullName = classFullName;
  msg.methodName = methodName;
  msg.paramNameValues = jsonArgs;
  net_->Send(msg);
}

// The first match in arrival order wins. When two classes share a method name, the "Class.Method"
// form picks the right one.
const diag::MethodData* ConsoleClient::FindMethod(const std::string& name) const {
  for (const auto& m : methods)
    if (m.methodName == name || m.classFullName + "." + m.methodName == name) return &m;
  return nullptr;
}

std::optional<std::map<std::string, std::string>> ConsoleClient::ArgumentsFor(const diag::MethodData& method,
                                                                              const std::vector<std::string>& args,
                                                                              std::string& error) {
  // Only too few arguments are an error; extra ones are ignored. The message lists every parameter
  // with its type.
  if (args.size() < method.paramsDatas.size()) {
    error = method.methodName + " needs " + std::to_string(method.paramsDatas.size()) + " arguments:";
    for (const auto& p : method.paramsDatas) error += " " + p.paraName + " (" + p.paraTypeFullName + ")";
    return std::nullopt;
  }
  std::map<std::string, std::string> out;
  for (std::size_t i = 0; i < method.paramsDatas.size(); ++i) {
    const auto& p = method.paramsDatas[i];
    std::string value = args[i];
    const bool isText = p.paraTypeFullName == "System.String";
    // Booleans are kept out even when they offer choices, so that true and false go through as
    // JSON and not as a position.
    const bool isEnum = !isText && p.paraTypeFullName != "System.Boolean" && !p.selectItemValues.empty();
    // With the choices Low, Mid, High, "Mid" becomes "1". A value that matches no choice, such as
    // a number typed directly, passes unchanged.
    if (isEnum) {
      for (std::size_t c = 0; c < p.selectItemValues.size(); ++c)
        if (p.selectItemValues[c] == value) value = std::to_string(c);
    } else if (isText && !(value.starts_with('"') && IsJson(value))) {
      // The word abc becomes "abc" with its quotes, and 12 for a text parameter becomes "12". Text
      // that is already a quoted JSON string is left alone, which avoids quoting it twice.
      value = boost::json::serialize(boost::json::value(value));
    }
    out[p.paraName] = value;
  }
  return out;
}

std::map<std::string, bool> ConsoleClient::SwitchStates() const {
  std::map<std::string, bool> out;
  // Reports are in arrival order, so a later one overwrites an earlier one: on followed by off
  // leaves off.
  for (const auto& s : switches) out[s.functionName] = s.isOpenFunction;
  return out;
}

}  // namespace console
