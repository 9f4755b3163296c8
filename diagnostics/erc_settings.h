#pragma once
// ERCSettingData: the remote console's port and credentials, read once per process from the packaged text
// resource "EngineRemoteConsoleSettingData" (Base64 of the AES-encrypted JSON object, or the plain JSON
// object), with defaults when the resource is missing or unreadable.
//
// The settings key text is a secret of the build: the build setting PLANET_ERC_KEY_BASE64 (its Base64
// form), overridden at run time by the environment variable of the same name. The credential defaults
// are settings too (SetDefaults), so a build can replace them without touching code.
//
// ConsoleServerSettings are the server's own settings beside them: where it listens, how many login
// attempts an address gets, and how many captured log lines are kept.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

namespace diag {

struct ERCSettingData {
  static constexpr std::string_view FileName = "EngineRemoteConsoleSettingData";
  static constexpr std::string_view SavePathDir = "assets/Resources/";

  int netPort = 9123;
  std::string loginKey = "705928";
  std::string loginPassword = "3fa1c07e52d94b68e0a7c513f92d6b04";

  // The settings in use; loaded on the first call.
  static ERCSettingData GetCofig();
  // Writes the encrypted resource file SavePathDir + FileName + ".txt" (tooling, not the running game).
  static bool SaveConfig(const ERCSettingData& config, const std::string& dir = std::string(SavePathDir));
  static bool CreateTextFile(const std::string& path, std::string_view data);
  static bool CreateFile(const std::string& path, std::string_view data);

  // The key text: the UTF-8 text of the Base64-decoded key setting.
  static std::string KeyText();
  // The encrypted resource text of `config` (what SaveConfig writes).
  static std::string Encrypt(const ERCSettingData& config);

  // The defaults that apply without a readable resource (the credentials of the build).
  static void SetDefaults(ERCSettingData defaults);
  // Where the resource text comes from (the packaged resources by default); none: no resource.
  static void SetResourceSource(std::function<std::optional<std::string>()> source);
  // Forget the loaded settings (the next GetCofig reads again) and go back to the packaged source. Tests.
  static void ResetForTests();
};
BOOST_DESCRIBE_STRUCT(ERCSettingData, (), (netPort, loginKey, loginPassword))

struct ConsoleServerSettings {
  // "" listens on every local address, so that a console on the LAN reaches a device; tests use 127.0.0.1.
  std::string bindAddress;
  // The port to listen on instead of the settings' netPort (0: one the system chooses); -1 keeps netPort.
  int port = -1;
  // Failed logins an address may make within `loginWindowSeconds` before further attempts are refused.
  int maxFailedLogins = 5;
  double loginWindowSeconds = 60.0;
  // Captured log lines kept for consoles that log in later; the oldest go first.
  std::size_t logCapacity = 20000;
};

ConsoleServerSettings ConsoleSettings();
void SetConsoleSettings(ConsoleServerSettings settings);
// The ring's bound alone, read without a lock (the capture reads it for every line).
std::size_t LogCapacity();

// Equal texts, compared in time that depends only on their lengths.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace diag
