#include "online/message_text.h"

#include <boost/json/value.hpp>

#include "core/json/json_reflect.h"
#include "engine/base/log.h"
#include "online/log_mask.h"

namespace online::message_text {

std::optional<std::string> ToJson(const void* data, const engine::TypeInfo& type) {
  std::string out;
  try {
    core::json_reflect::Write(out, data, type, core::json_reflect::MessageStyle());
  } catch (const std::exception& e) {
    engine::Debug::LogError(engine::ExceptionText(e));
    return std::nullopt;
  }
  return out;
}

bool ReadInto(void* object, const engine::TypeInfo& type, std::string_view json) {
  try {
    boost::json::value tree = core::json_reflect::Parse(json);
    core::json_reflect::Read(tree, object, type, core::json_reflect::MessageStyle());
    return true;
  } catch (const std::exception& e) {
    engine::Debug::LogError(engine::ExceptionText(e) + "\njson:" + MaskSecrets(json));
    return false;
  }
}

}  // namespace online::message_text
