#pragma once
// The shared settings of the packet cipher. A peer derives the same RC4 key from the same key index
// only with the same alphabet and generator constants, so both ends of a connection must be built
// with this one header. Changing any value here breaks the wire with every peer built before it.
//
// These values are not a secret in any useful sense: they ship in every binary, and the key index
// travels in clear in each packet. The packet cipher keeps casual eyes off the traffic; it gives no
// confidentiality or integrity against anyone who has a copy of the program.

#include <cstdint>
#include <string_view>

namespace peernet::cipher_settings {

// The 60 distinct letters and digits the 16-character RC4 key is drawn from, in this order.
inline constexpr std::string_view kRc4KeyAlphabet = "nbLUWKQ06xwmipqMvjSy3dtJY25rFHsGf9X7PaDBETcNzgoeA8IuCh1Z4VRk";

// FixRandom's defaults: state = |(state × A + B) mod C| in wrapping 32-bit arithmetic.
inline constexpr std::int32_t kRandomA = 1103515245;
inline constexpr std::int32_t kRandomB = 12345;
inline constexpr std::int32_t kRandomC = 2147483647;

// The key index of a session's first packet lies in [1, kKeyIndexRange].
inline constexpr std::int32_t kKeyIndexRange = 999998;
inline constexpr int kRc4KeyLength = 16;

static_assert(kRc4KeyAlphabet.size() == 60);

}  // namespace peernet::cipher_settings
