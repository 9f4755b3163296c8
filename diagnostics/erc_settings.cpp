/*
 * Loads the remote console's port and credentials from a text resource, writes such resources, and
 * holds the server settings beside them. GetCofig decrypts and parses the text once and caches the
 * result; SaveConfig goes the other way through Encrypt and CreateFile. Both directions take their
 * key from KeyText, so a resource has to be read with the key it was written with. One mutex
 * guards the shared state, while the log capacity is also mirrored in an atomic.
 */
#include "diagnostics/erc_settings.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/crypto/base64.h"
#include "engine/assets/assets.h"
#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"
#include "peernet/aes_utils.h"
#include "peernet/json_reflect_utils.h"

#ifndef PLANET_ERC_KEY_BASE64
#define PLANET_ERC_KEY_BASE64 ""
#endif

namespace diag {
namespace {

struct SettingsState {
  std::mutex lock;  // guards everything below
  // Empty until the first GetCofig; ResetForTests empties it again.
  std::optional<ERCSettingData> configData;
  ERCSettingData defaults;
  // When empty, GetCofig reads through PackagedText.
  std::function<std::optional<std::string>()> source;
  ConsoleServerSettings console;
};

SettingsState& State() {
  static SettingsState state;
  return state;
}

std::optional<std::string> PackagedText() {
  auto text = engine::Resources::Load<engine::TextAsset>(ERCSettingData::FileName);
  if (!text) return std::nullopt;
  return text->Text();
}

void RegisterSettingsType() {
  static std::once_flag once;
  // Both Encrypt and GetCofig need the type registered before converting JSON; call_once makes
  // that happen once even when threads race.
  std::call_once(once, [] { engine::TypeRegistry::Instance().Register<ERCSettingData>(); });
}

}  // namespace

std::string ERCSettingData::KeyText() {
  const char* env = std::getenv("PLANET_ERC_KEY_BASE64");
  // A variable that is set but empty counts as unset, and the build's value applies.
  const std::string_view base64 = env && *env ? std::string_view(env) : std::string_view(PLANET_ERC_KEY_BASE64);
  const std::vector<std::uint8_t> bytes = core::Base64Decode(base64);
  // Built from the byte range, so zero bytes in the key do not cut it short.
  return std::string(bytes.begin(), bytes.end());
}

std::string ERCSettingData::Encrypt(const ERCSettingData& config) {
  RegisterSettingsType();
  return peernet::AESUtils::AESEncrypt(peernet::JsonReflectUtils::ToJson(config).value_or("{}"), KeyText());
}

ERCSettingData ERCSettingData::GetCofig() {
  RegisterSettingsType();
  auto& s = State();
  std::function<std::optional<std::string>()> source;
  {
    std::lock_guard lock(s.lock);
    if (s.configData) return *s.configData;
    // Copied so that it runs outside the lock. The mutex is not recursive, so a source that called
    // ConsoleSettings would otherwise deadlock.
    source = s.source ? s.source : PackagedText;
  }
  std::optional<ERCSettingData> loaded;
  // Empty text is treated like a missing resource.
  if (std::optional<std::string> text = source(); text && !text->empty()) {
    std::string json;
    try {
      json = peernet::AESUtils::AESDecrypt(*text, KeyText());
    } catch (const std::exception& e) {
      engine::Debug::LogError("EngineRemoteConsoleSettingData: " + engine::ExceptionText(e));
      // Text that does not decrypt is tried as plain JSON, so an unencrypted resource still loads,
      // after an error line in the log.
      json = *text;
    }
    // The text holds the credentials: a parse error does not echo it.
    loaded = peernet::JsonReflectUtils::FromJson<ERCSettingData>(json, false);
  }
  std::lock_guard lock(s.lock);
  // Two threads may both have loaded; the first to arrive stores its result and both return that
  // one. Defaults are cached too, so a later SetDefaults has no effect until ResetForTests.
  if (!s.configData) s.configData = loaded ? *loaded : s.defaults;
  return *s.configData;
}

bool ERCSettingData::SaveConfig(const ERCSettingData& config, const std::string& dir) {
  // The directory is joined as plain text and has to end in a separator.
  return CreateTextFile(dir + std::string(FileName) + ".txt", Encrypt(config));
}

bool ERCSettingData::CreateTextFile(const std::string& path, std::string_view data) { return CreateFile(path, data); }

bool ERCSettingData::CreateFile(const std::string& path, std::string_view data) {
  if (path.empty()) return false;
  try {
    const std::filesystem::path p(path);
    // A bare file name has no parent, and there is nothing to create.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot open the file");
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Forces buffered data out now, so a write error is seen by the check below; the destructor
    // would swallow it.
    out.flush();
    if (!out) throw std::runtime_error("cannot write the file");
  } catch (const std::exception& e) {
    engine::Debug::LogError("File written fail: " + path + "  ---:" + e.what());
    return false;
  }
  engine::Debug::Log("File written: " + path);
  return true;
}

void ERCSettingData::SetDefaults(ERCSettingData defaults) {
  std::lock_guard lock(State().lock);
  State().defaults = std::move(defaults);
}

void ERCSettingData::SetResourceSource(std::function<std::optional<std::string>()> source) {
  std::lock_guard lock(State().lock);
  State().source = std::move(source);
}

void ERCSettingData::ResetForTests() {
  std::lock_guard lock(State().lock);
  State().configData.reset();
  State().source = nullptr;
  State().defaults = ERCSettingData{};
}

ConsoleServerSettings ConsoleSettings() {
  std::lock_guard lock(State().lock);
  return State().console;
}

namespace {
std::atomic<std::size_t> g_logCapacity{ConsoleServerSettings{}.logCapacity};
}

void SetConsoleSettings(ConsoleServerSettings settings) {
  // Relaxed order is enough, because the number stands alone and no other data is read on the
  // strength of it.
  g_logCapacity.store(settings.logCapacity, std::memory_order_relaxed);
  std::lock_guard lock(State().lock);
  State().console = std::move(settings);
}

std::size_t LogCapacity() { return g_logCapacity.load(std::memory_order_relaxed); }

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  // Every byte of the longer text is visited whatever the contents, so the time tells only the lengths.
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  // Needed because the shorter text is padded with zeros below: "ab" and "ab" plus a zero byte
  // would otherwise compare equal.
  unsigned diff = a.size() == b.size() ? 0u : 1u;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    // Differences accumulate and are never cleared: 'a' against 'c' leaves 2, whatever follows.
    diff |= static_cast<unsigned>(x ^ y);
  }
  return diff == 0;
}

}  // namespace diag
