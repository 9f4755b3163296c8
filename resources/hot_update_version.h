#pragma once
// The version file of the hot update: a JSON object whose "LargeVersion" is the application's version (a higher
// one on the server needs a new installation) and whose "SmallVerson" is the content version (spelled so). Each
// member is kept as text (a string's content, a number's digits) and read as a 32-bit decimal integer, so
// {"LargeVersion": "2", "SmallVerson": 5} is version 2.5.
//
// The file travels as a bundle whose text asset "Version" holds the JSON. Its bytes come from a download, so
// every step answers with an error text instead of throwing: not a bundle, no "Version" text, not a JSON object,
// a missing member or one that is no 32-bit integer.
//
// Stateless; safe on any thread.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace res {

// Member name -> the member's text.
using VersionConfig = std::map<std::string, std::string, std::less<>>;

struct HotUpdateVersionNumber {
  int large = 0;
  int small = 0;
  // "large.small"
  std::string ToString() const;
  friend bool operator==(const HotUpdateVersionNumber&, const HotUpdateVersionNumber&) = default;
};

class HotUpdateVersionFile {
 public:
  static constexpr std::string_view c_versionFileName = "Version";
  static constexpr std::string_view c_largeVersionKey = "LargeVersion";
  static constexpr std::string_view c_smallVersonKey = "SmallVerson";

  // The members of a JSON object; empty with `error` set for anything else.
  static std::optional<VersionConfig> Parse(std::string_view json, std::string* error);
  // The member as a 32-bit integer (surrounding blanks and a sign allowed); empty with `error` when it is missing
  // or is no such number.
  static std::optional<int> GetInt(const VersionConfig& config, std::string_view key, std::string* error);
  // Both numbers.
  static std::optional<HotUpdateVersionNumber> GetVersion(const VersionConfig& config, std::string* error);
  // The text asset "Version" of a bundle's bytes.
  static std::optional<std::string> ReadBundleText(std::string bundleBytes, std::string* error);
  // Bundle bytes -> numbers, every step checked.
  static std::optional<HotUpdateVersionNumber> ReadBundle(std::string bundleBytes, std::string* error);
};

}  // namespace res
