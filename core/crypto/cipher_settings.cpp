/*
 * Resolves the cipher settings and holds them in one process-wide, mutex-guarded state. Current()
 * fills that state from the environment on first need, Set() replaces it, and Reset() empties it
 * so that the next Current() reads the environment again.
 */
#include "core/crypto/cipher_settings.h"

#include <charconv>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine/base/log.h"

namespace core {

namespace {

constexpr const char* kDefaultPassword = "Pl5w2lD1uhs07dEaixa1";
constexpr const char* kDefaultSalt = "planet.keychain.salt";
constexpr std::uint8_t kDefaultScrambleKey = 0x5A;

// Accepts a number only when the whole text is consumed: "0x1F" loses its prefix and gives 31,
// while "1F" is read as decimal, stops at 'F' and is refused, as is "256". A bare "0x" is too
// short for the prefix branch and fails as decimal.
std::optional<std::uint8_t> ParseKey(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty() || value > 255) return std::nullopt;
  return static_cast<std::uint8_t>(value);
}

struct State {
  std::mutex lock;  // guards settings
  std::optional<CipherSettings> settings;
};

State& TheState() {
  static State state;
  return state;
}

}  // namespace

CipherSettings CipherSettings::FromEnvironment() {
  CipherSettings s{kDefaultPassword, kDefaultSalt, kDefaultScrambleKey};
  // A variable that is set but empty counts as unset, here and for the two below.
  if (const char* pw = std::getenv("PLANET_KEYCHAIN_PASSWORD"); pw && *pw) s.keychain_password = pw;
  if (const char* salt = std::getenv("PLANET_KEYCHAIN_SALT"); salt && *salt) s.keychain_salt = salt;
  if (const char* key = std::getenv("PLANET_SCRAMBLE_KEY"); key && *key) {
    if (auto parsed = ParseKey(key)) {
      s.scramble_key = *parsed;
    } else {
      engine::Debug::LogWarning("PLANET_SCRAMBLE_KEY is not a number from 0 to 255; the default key is used");
    }
  }
  return s;
}

CipherSettings CipherSettings::Current() {
  auto& state = TheState();
  std::lock_guard guard(state.lock);
  // Later changes to the environment go unnoticed while settings are held.
  if (!state.settings) state.settings = FromEnvironment();
  // Returns a copy, so the caller keeps no reference into the state once the lock is released.
  return *state.settings;
}

void CipherSettings::Set(CipherSettings settings) {
  auto& state = TheState();
  std::lock_guard guard(state.lock);
  state.settings = std::move(settings);
}

void CipherSettings::Reset() {
  auto& state = TheState();
  std::lock_guard guard(state.lock);
  state.settings.reset();
}

}  // namespace core
