#pragma once
// Standard Base64 (RFC 4648, with "=" padding), as the digest and gzip text forms use it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

std::string Base64Encode(std::span<const std::uint8_t> bytes);
// Throws DataError on a character outside the alphabet, a wrong length or misplaced padding.
std::vector<std::uint8_t> Base64Decode(std::string_view text);

}  // namespace core
