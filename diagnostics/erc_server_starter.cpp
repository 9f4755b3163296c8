/*
 * Runs the remote console server inside the application and decides which consoles may log in.
 * ConsoleStart hooks the application chains, then brings up the listener, the discovery responder
 * and the login handler in that order, stopping the server if a step throws. After that the frame
 * chain pumps the network and the boot gestures, and the quit chain stops the server. A login
 * passes the per-address limiter before its credentials are compared, and a mismatch is recorded
 * there for the next attempt.
 */
#include "diagnostics/erc_server_starter.h"

#include <cstdio>

#include "core/app/application_manager.h"
#include "diagnostics/boot_gestures.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "peernet/crypto.h"
#include "peernet/json_reflect_utils.h"
#include "peernet/lan_discovery.h"
#include "peernet/net_server.h"

namespace diag {
namespace {

// Two flags, because the hooks can be in place without a running server: Init may be called alone,
// and a failed start leaves the handlers hooked.
struct StarterState {
  bool isStart = false;
  bool hooked = false;
};

StarterState& State() {
  static StarterState state;
  return state;
}

// Only the address counts, not the value. Lambdas cannot be compared, so this address and a
// function key let ResetForTests find the handlers again.
constexpr int kStarterKey = 0;  // identity of the starter's handlers in the application chains

}  // namespace

std::string NewGuidText() {
  auto bytes = peernet::crypto::RandomBytes(16);
  // The high half of byte 6 becomes the version digit 4: 0xAB turns into 0x4B.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  // The top two bits of byte 8 become 10, the variant mark, so its first digit is 8, 9, a or b:
  // 0x12 turns into 0x92.
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  std::string out;
  // Two digits and the terminating null that snprintf writes.
  char hex[3];
  for (std::size_t i = 0; i < 16; ++i) {
    // Dashes before these bytes split the sixteen into groups of 4, 2, 2, 2 and 6.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
    out += hex;
  }
  return out;
}

// Failures are appended in time order, so the oldest is in front and the loop can stop at the
// first one still inside the window. One exactly as old as the window is dropped: with 60 seconds,
// a failure at 0 no longer counts at 60.
void LoginRateLimiter::Prune(std::deque<Clock::time_point>& failures, Clock::time_point now) const {
  const auto window = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(ConsoleSettings().loginWindowSeconds));
  while (!failures.empty() && now - failures.front() >= window) failures.pop_front();
}

// Only asks, and records nothing. An address whose failures have all expired loses its map entry
// here.
bool LoginRateLimiter::Allowed(const std::string& address, Clock::time_point now) {
  auto it = failures_.find(address);
  if (it == failures_.end()) return true;
  Prune(it->second, now);
  if (it->second.empty()) {
    failures_.erase(it);
    return true;
  }
  // With a maximum of 5, four recent failures still let an attempt through and five refuse it.
  // Refused attempts are not recorded, so the block ends once enough old failures age out.
  return static_cast<int>(it->second.size()) < ConsoleSettings().maxFailedLogins;
}

void LoginRateLimiter::Failed(const std::string& address, Clock::time_point now) {
  // Many sources seen once each would otherwise pile up: past a few hundred, drop the ones whose
  // failures have all aged out of the window.
  if (failures_.size() >= kSweepAbove && !failures_.contains(address)) {
    // Runs only when a new address would enlarge an already big map; known addresses skip the
    // scan.
    for (auto it = failures_.begin(); it != failures_.end();) {
      Prune(it->second, now);
      it = it->second.empty() ? failures_.erase(it) : std::next(it);
    }
  }
  auto& failures = failures_[address];
  Prune(failures, now);
  failures.push_back(now);
}

std::uint32_t SimplePlayerLoginHandler::LoginLogic(const peernet::Login2Server& msg, const peernet::SessionPtr& session,
                                                   peernet::PlayerPtr& player) {
  // Cleared first, so every refusal returns with no player.
  player = nullptr;
  const std::string address = AddressOf(session);
  // One reading serves both the check and the recorded failure.
  const auto now = LoginRateLimiter::Clock::now();
  const std::string who = session ? session->ToString() : std::string("no session");
  if (!limiter_.Allowed(address, now)) {
    engine::Debug::LogWarning("ERC login refused, too many failed attempts from " + address + ": " + who);
    return 102;
  }
  const ERCSettingData settings = ERCSettingData::GetCofig();
  // Both compared in full whatever the first result, so the time tells nothing about either.
  const bool keyOk = ConstantTimeEquals(settings.loginKey, msg.key);
  const bool passwordOk = ConstantTimeEquals(settings.loginPassword, msg.password);
  if (!(keyOk && passwordOk)) {
    limiter_.Failed(address, now);
    engine::Debug::LogWarning("ERC login failed: wrong key or password from " + address + ", " + who);
    return 102;
  }
  player = std::make_shared<peernet::Player>(session);
  // Each successful login gets a fresh id, so the same console has a different one after logging
  // in again.
  player->playerID = NewGuidText();
  return 0;
}

void ERCServerStarter::Init() {
  auto& s = State();
  // ConsoleStart calls Init each time outside Release; this keeps later calls from adding the
  // handlers again.
  if (s.hooked) return;
  s.hooked = true;
  const engine::HandlerId update{&kStarterKey, engine::FunctionKeyOf<&ERCServerStarter::Update>()};
  core::ApplicationManager::s_OnApplicationUpdate.Add(update,
                                                      [] { ERCServerStarter::Update(engine::Time::UnscaledDeltaTime()); });
  core::ApplicationManager::s_OnApplicationOnGUI.Add(
      engine::HandlerId{&kStarterKey, engine::FunctionKeyOf<&ERCServerStarter::OnGUI>()}, [] { ERCServerStarter::OnGUI(); });
  core::ApplicationManager::s_OnApplicationQuit.Add(
      engine::HandlerId{&kStarterKey, engine::FunctionKeyOf<&ERCServerStarter::Stop>()}, [] { ERCServerStarter::Stop(); });
}

bool ERCServerStarter::ConsoleStart() {
  auto& s = State();
  if (core::ApplicationManager::AppMode() == core::AppMode::Release) {
    engine::Debug::LogWarning("ERC: the remote console does not start in Release");
    return false;
  }
  Init();
  if (s.isStart) return false;
  peernet::RemoteDeviceInfo info = peernet::RemoteDeviceInfo::GetLocalDeviceInfo();
  info.otherData = {{"ServerVersion", std::string(kServerVersion)}, {"MinClientVersion", std::string(kMinClientVersion)}};
  const ERCSettingData settings = ERCSettingData::GetCofig();
  const ConsoleServerSettings console = ConsoleSettings();
  try {
    peernet::RegisterDiscoveryTypes();
    const std::string content = peernet::JsonReflectUtils::ToJson(info).value_or("{}");
    peernet::NetServerSettings net = peernet::NetServer::Settings();
    net.bindAddress = console.bindAddress;
    peernet::NetServer::SetSettings(net);
    // A port of 0 or more overrides netPort, and -1 falls back to it. With 0 the system picks the
    // port, so the code below asks LocalPort for the real number, which is known only once the
    // listener is up.
    peernet::NetServer::Start(console.port >= 0 ? console.port : settings.netPort);
    if (!peernet::NetServer::DiscoverServer().Start(peernet::NetServer::LocalPort(), content, console.bindAddress))
      throw std::runtime_error("ERC: the discovery responder cannot bind UDP port " +
                               std::to_string(peernet::NetServer::LocalPort()));
    auto* login = peernet::NetServer::ServiceManager().Get<peernet::LoginService>();
    if (!login) throw std::runtime_error("ERC: no LoginService");
    login->SetPlayerLoginHandler(std::make_shared<SimplePlayerLoginHandler>());
  } catch (const std::exception& e) {
    // Nothing stays half-started: a listener without a login handler would refuse every console.
    engine::Debug::LogError(engine::ExceptionText(e));
    // Reached from a failure at any step above. isStart is still false, so a later ConsoleStart
    // can try again.
    peernet::NetServer::Stop();
    return false;
  }
  engine::Debug::Log("ERC NetServer.port:" + std::to_string(peernet::NetServer::LocalPort()));
  s.isStart = true;
  return true;
}

bool ERCServerStarter::IsStart() { return State().isStart; }

void ERCServerStarter::Update(float unscaledDelta) {
  peernet::NetServer::Update(unscaledDelta);
  ConsoleBootManager::OnUpdate();
}

void ERCServerStarter::OnGUI() { ConsoleBootManager::OnGUI(); }

void ERCServerStarter::Stop() { peernet::NetServer::Stop(); }

void ERCServerStarter::ResetForTests() {
  auto& s = State();
  peernet::NetServer::Stop();
  if (s.hooked) {
    core::ApplicationManager::s_OnApplicationUpdate.Remove(
        engine::HandlerId{&kStarterKey, engine::FunctionKeyOf<&ERCServerStarter::Update>()});
    core::ApplicationManager::s_OnApplicationOnGUI.Remove(
        engine::HandlerId{&kStarterKey, engine::FunctionKeyOf<&ERCServerStarter::OnGUI>()});
    core::ApplicationManager::s_OnApplicationQuit.Remove(
        engine::HandlerId{&kStarterKey, engine::FunctionKeyOf<&ERCServerStarter::Stop>()});
  }
  // Clearing hooked lets the next Init add the handlers just removed.
  s = StarterState{};
}

}  // namespace diag
