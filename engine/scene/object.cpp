/*
 * Numbers objects from 1 upwards and gives each its own life token.
 */
#include "engine/scene/object.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<std::int64_t> g_next_instance_id{1};
}

Object::Object() : id_(g_next_instance_id.fetch_add(1)), life_(std::make_shared<char>()) {}

Object::~Object() = default;

}  // namespace engine
