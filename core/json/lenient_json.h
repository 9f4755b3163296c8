#pragma once
// The reader behind Deserializer: JSON into the plain tree of core/json/json_value.h.
//
// Objects keep their member order (a repeated member keeps its first place and takes the last value);
// a number with a fraction or an exponent is a double, any other number a 64-bit integer (one too large
// for that an unsigned 64-bit integer, or else a double). It is lenient where the peers are: an unquoted
// word other than true, false and null (such as undefined) reads as null, except the words NaN, Infinity
// and -Infinity, which read as those numbers so that the writer's text of them reads back. Anything else
// that is not JSON, trailing text, and nesting deeper than 256 levels throw engine::Exception with the
// offset and the reason.

#include <string_view>

#include "engine/reflect/value.h"

namespace core {

engine::Value ParseLenientJson(std::string_view text);

}  // namespace core
