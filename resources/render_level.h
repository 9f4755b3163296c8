#pragma once
// The render detail level as the pool's effects read it. The screen helpers above this layer own the level:
// they fill the slot and raise RenderEventEnum::UpdateLOD on the global event bus when it changes. Unfilled,
// the level is the highest, 3.

#include <boost/describe/enum.hpp>
#include <functional>

namespace res {

enum class RenderEventEnum : int { UpdateLOD = 0 };
BOOST_DESCRIBE_ENUM(RenderEventEnum, UpdateLOD)

struct RenderLevel {
  static constexpr int kDefault = 3;
  static inline std::function<int()> slot;
  static int Current() { return slot ? slot() : kDefault; }
};

}  // namespace res
