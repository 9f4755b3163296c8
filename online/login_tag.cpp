/*
 * Trims the password before hashing it, so "ab" and " ab " give the same tag.
 */
#include "online/login_tag.h"

#include "core/crypto/md5.h"

namespace online {

namespace {
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r\n\v\f");
  // Blank text ends here, as substr would throw on npos.
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t\r\n\v\f");
  return s.substr(first, last - first + 1);
}
}  // namespace

std::string LoginTag(std::string_view accountID, std::string_view pw) {
  return std::string(Trim(accountID)) + "|" + core::MD5Utils::GetObjectMD5(Trim(pw));
}

}  // namespace online
