/*
 * Wraps the reflection-based JSON writer and reader so that a failure becomes a log entry and a
 * plain result instead of an exception.
 */
#include "online/message_text.h"

#include "core/json/json_reflect.h"
#include "engine/base/log.h"
#include "online/log_mask.h"

namespace online {

std::optional<std::string> MessageText::ToJson(const void* object, const engine::TypeInfo& type) {
  std::string out;
  try {
    core::json_reflect::Write(out, object, type, core::json_reflect::MessageStyle());
  } catch (const std::exception& e) {
    engine::Debug::LogError(engine::ExceptionText(e));
    return std::nullopt;
  }
  return out;
}

bool MessageText::ReadInto(void* object, const engine::TypeInfo& type, std::string_view text) {
  try {
    // Parse finishes before Read starts, so text that is not JSON fails with the object still
    // untouched.
    core::json_reflect::Read(core::json_reflect::Parse(text), object, type, core::json_reflect::MessageStyle());
    return true;
  } catch (const std::exception& e) {
    engine::Debug::LogError(engine::ExceptionText(e) + "\njson:" + MaskSecrets(text));
    return false;
  }
}

}  // namespace online
