#pragma once
// The secrets of the byte protection tools: the keychain's password and salt and the scrambling key of
// XorEncyptStream. They are settings, not constants: a deployment sets its own values (Set, or the
// environment at start-up) and the documented defaults only serve builds that never configure them.
//
// Defaults, each overridden by its environment variable when that is set:
//   keychain password  PLANET_KEYCHAIN_PASSWORD  "Pl4n3tK3ych41nPassw0"  (20 alphanumeric characters)
//   keychain salt      PLANET_KEYCHAIN_SALT      "planet.keychain.salt"  (20 ASCII characters)
//   scrambling key     PLANET_SCRAMBLE_KEY       0x5A (decimal or 0x-hex, 0..255)
//
// Files written under one setting read back only under the same setting. The values are never logged.

#include <cstdint>
#include <string>

namespace core {

struct CipherSettings {
  std::string keychain_password;
  std::string keychain_salt;
  std::uint8_t scramble_key = 0;

  // The documented defaults with the environment's overrides applied. A malformed PLANET_SCRAMBLE_KEY is
  // ignored with a warning (that names the variable, not its value).
  static CipherSettings FromEnvironment();

  // The settings in force: FromEnvironment() until Set is called. Safe from any thread.
  static CipherSettings Current();
  // Replaces the settings; the keychain's cipher is rebuilt from them at its next use.
  static void Set(CipherSettings settings);
  // Back to FromEnvironment() (for tests).
  static void Reset();
};

}  // namespace core
