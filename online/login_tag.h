#pragma once
// The tag an SDK login is started with: the account id and the digest of the password, both trimmed,
// joined by '|'. The game login appends "|" and the row's custom text; a binding sends it as it is.

#include <string>
#include <string_view>

namespace online {

std::string LoginTag(std::string_view accountID, std::string_view pw);

}  // namespace online
