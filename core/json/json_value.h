#pragma once
// The plain tree a parsed JSON value takes when a caller wants it "as parsed": objects keep their member
// order, numbers without fraction or exponent are 64-bit integers, other numbers doubles, null the empty
// Value.

#include <string>
#include <vector>

#include "engine/reflect/ordered_map.h"
#include "engine/reflect/value.h"

namespace core {

using JsonObject = engine::OrderedMap<std::string, engine::Value>;
using JsonArray = std::vector<engine::Value>;

}  // namespace core
