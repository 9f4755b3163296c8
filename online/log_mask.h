#pragma once
// Masks secrets in message texts before they are logged: the values of the members that carry
// credentials, tokens, receipts and cipher material are replaced by "***", at any depth of JSON text held
// inside JSON strings (a typed message's "Content", a signed reply's "msg"). Everything else is kept, so
// the log lines keep their texts and their use for debugging.

#include <string>
#include <string_view>

namespace online {

std::string MaskSecrets(std::string_view text);

// Whether a member of this name is masked ("pw", "password", "token", "receipt", ...).
bool IsSecretMember(std::string_view name);

}  // namespace online
