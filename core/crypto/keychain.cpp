/*
 * Stores, reads and deletes small texts on disk, encrypting each one before it is written and
 * decrypting it after it is read. The three operations follow one pattern: check the key, derive
 * the file path from it, do the work, and turn a std::exception into a log entry at the boundary.
 * Reading and writing go through one shared cipher object, which is compared with the current
 * settings at each use; deleting needs no cipher.
 */
#include "core/crypto/keychain.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "core/crypto/cipher_settings.h"
#include "core/crypto/crypto_tool.h"
#include "core/io/file_write.h"
#include "engine/base/application.h"
#include "engine/base/log.h"

namespace core {

namespace {

// mCryptoInstance, with the settings it was made from so a change of settings makes a new one.
struct CryptoInstance {
  std::mutex lock;  // guards the three members
  std::shared_ptr<CryptoTool> tool;
  std::string password;
  std::string salt;
};

CryptoInstance& TheInstance() {
  static CryptoInstance instance;
  return instance;
}

// Gives out a shared_ptr copy, so a caller can go on using its tool after the lock is released,
// even when another thread has meanwhile replaced it for new settings.
std::shared_ptr<CryptoTool> mCryptoInstance() {
  auto& instance = TheInstance();
  CipherSettings settings = CipherSettings::Current();
  std::lock_guard guard(instance.lock);
  if (!instance.tool || instance.password != settings.keychain_password || instance.salt != settings.keychain_salt) {
    instance.tool = std::make_shared<CryptoTool>(settings.keychain_password, settings.keychain_salt);
    // Moved only after the tool has been made from them, as the constructor needs them intact. If
    // making the tool throws, the old tool and the old settings still belong together.
    instance.password = std::move(settings.keychain_password);
    instance.salt = std::move(settings.keychain_salt);
  }
  return instance.tool;
}

void CheckKey(std::string_view key) {
  // The explicit length 3 keeps the NUL in the set; built from the pointer alone, the view would
  // end before it. "a/b" is refused, while an empty key passes and names "keychain-.dat".
  if (key.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    throw std::invalid_argument("Keychain key must not contain a path separator: ->" + std::string(key) + "<-");
  }
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void LogFailure(std::string_view what, const std::exception& e) {
  engine::Debug::LogError(std::string("Keychain ") + std::string(what) + " failed\n" + engine::ExceptionText(e));
}

}  // namespace

std::string Keychain::GetPath(std::string_view key) {
  return (std::filesystem::path(engine::Application::PersistentDataPath()) / ("keychain-" + std::string(key) + ".dat"))
      .string();
}

std::string Keychain::GetValue(std::string_view key) {
  try {
    CheckKey(key);
    std::filesystem::path path = GetPath(key);
    if (!std::filesystem::exists(path)) return "";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    // The extra parentheses around the first iterator keep this line from being parsed as a
    // function declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    auto plain = mCryptoInstance()->Decrypt(bytes);
    return std::string(plain.begin(), plain.end());
  } catch (const std::exception& e) {
    LogFailure("GetValue", e);
    return "";
  }
}

void Keychain::SetValue(std::string_view key, std::string_view value) {
  try {
    CheckKey(key);
    // Encryption comes before the file is touched, so a cipher error leaves an earlier stored
    // value as it was.
    auto cipher = mCryptoInstance()->Encrypt(Bytes(value));
    std::string error;
    if (!WriteFileAtomically(GetPath(key), std::string_view(reinterpret_cast<const char*>(cipher.data()), cipher.size()),
                             &error)) {
      // The writer reports failure by its result; throwing here sends it to the same log entry as
      // the other errors.
      throw std::runtime_error(error);
    }
  } catch (const std::exception& e) {
    LogFailure("SetValue", e);
  }
}

void Keychain::DeleteValue(std::string_view key) {
  try {
    CheckKey(key);
    std::filesystem::path path = GetPath(key);
    if (std::filesystem::exists(path)) std::filesystem::remove(path);
  } catch (const std::exception& e) {
    LogFailure("DeleteValue", e);
  }
}

}  // namespace core
