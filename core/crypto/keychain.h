#pragma once
// Keychain: single text values kept in encrypted files, one file per key, in the persistent data folder
// ("keychain-<key>.dat"). The cipher is one CryptoTool made at first use from the keychain password and
// salt of CipherSettings (rebuilt when those settings change).
//
// Every operation logs its failure and carries on: GetValue then gives "". Files are replaced atomically.
// A key must be a plain file-name part: one holding a path separator or a NUL is refused (logged), so no
// key can reach outside the folder. Values and settings are never logged.

#include <string>
#include <string_view>

namespace core {

class Keychain {
 public:
  // The decrypted text stored for the key, or "" (no file: nothing is logged; any failure: logged).
  static std::string GetValue(std::string_view key);
  static void SetValue(std::string_view key, std::string_view value);
  static void DeleteValue(std::string_view key);
  // <persistent data path>/keychain-<key>.dat
  static std::string GetPath(std::string_view key);
};

}  // namespace core
