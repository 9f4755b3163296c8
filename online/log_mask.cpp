#include "online/log_mask.h"

#include <array>

namespace online {

namespace {

constexpr std::array<std::string_view, 10> kSecretMembers = {
    "pw",        "password",    "token",       "accessToken",  "refreshToken",
    "receipt",   "mch_orderID", "securityKey", "securityData", "sign"};  // mch_orderID: a pending receipt

// The number of backslashes right before position `at`.
std::size_t BackslashesBefore(std::string_view text, std::size_t at) {
  std::size_t n = 0;
  while (at > n && text[at - n - 1] == '\\') ++n;
  return n;
}

// Whether `b` backslashes escape a quote that delimits a string at nesting level `level` (b == 2^level - 1).
bool Delimits(std::size_t b, std::size_t level) { return b + 1 == (std::size_t{1} << level); }

// The level of a delimiting quote preceded by `b` backslashes, or -1.
int LevelOf(std::size_t b) {
  for (int level = 0; level < 12; ++level)
    if (Delimits(b, static_cast<std::size_t>(level))) return level;
  return -1;
}

}  // namespace

bool IsSecretMember(std::string_view name) {
  for (std::string_view s : kSecretMembers)
    if (s == name) return true;
  return false;
}

std::string MaskSecrets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '"') {
      ++i;
      continue;
    }
    const std::size_t b = BackslashesBefore(text, i);
    const int level = LevelOf(b);
    // A member name: "<name>" at this level, then ':'.
    std::size_t name_end = text.find('"', i + 1);
    if (level < 0 || name_end == std::string_view::npos) {
      ++i;
      continue;
    }
    // The name ends at a quote preceded by the same number of backslashes (names hold no escapes here).
    if (name_end < b || BackslashesBefore(text, name_end) != b) {
      ++i;
      continue;
    }
    const std::string_view name = text.substr(i + 1, name_end - b - (i + 1));
    std::size_t j = name_end + 1;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    if (j >= text.size() || text[j] != ':' || !IsSecretMember(name)) {
      i = name_end + 1;
      continue;
    }
    ++j;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t')) ++j;
    // The value: a string opened by b backslashes and a quote, or a bare word up to ',' '}' ']'.
    std::size_t value_begin = j, value_end = j;
    if (j + b < text.size() && text[j + b] == '"' && BackslashesBefore(text, j + b) == b) {
      value_begin = j + b + 1;
      std::size_t k = value_begin;
      const std::size_t modulus = std::size_t{2} << level;
      while (k < text.size()) {
        if (text[k] == '"' && BackslashesBefore(text, k) % modulus == b) break;
        ++k;
      }
      value_end = k >= b ? k - b : k;
      if (value_end < value_begin) value_end = value_begin;
    } else {
      while (value_end < text.size() && text[value_end] != ',' && text[value_end] != '}' && text[value_end] != ']' &&
             text[value_end] != '\\')
        ++value_end;
    }
    out.append(text.substr(copied, value_begin - copied));
    out += "***";
    copied = value_end;
    i = value_end > i ? value_end : i + 1;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace online
