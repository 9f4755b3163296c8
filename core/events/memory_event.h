#pragma once
// MemoryEvent: the keys the memory manager raises on the global event bus when memory runs short.
// FreeMemory is raised by its free-memory step (which also clears the table, config and record caches
// directly); FreeHeapMemory is what the row-object caches listen to.

#include <boost/describe/enum.hpp>
#include <cstdint>

namespace core {

enum class MemoryEvent : std::int32_t {
  FreeHeapMemory = 0,
  FreeMemory = 1,
};
BOOST_DESCRIBE_ENUM(MemoryEvent, FreeHeapMemory, FreeMemory)

}  // namespace core
