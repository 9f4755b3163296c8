/*
 * Turns reflected objects into JSON text and back, and moves that text to and from files and
 * packaged resources. ToJson, ReadInto and TryFromJson catch exceptions, log them and report
 * failure through their result, while ChangeType lets them through. An export runs ToJson,
 * UnescapeUnicode and WriteWithByteOrderMark in that order, and ReadJsonFile strips the mark again
 * on the way in. No state is kept between calls.
 */
#include "core/json/json_utils.h"

#include <boost/json/value.hpp>

#include <fstream>
#include <sstream>
#include <system_error>

#include "core/io/file_write.h"
#include "core/json/json_text.h"
#include "core/json/reflection_utils.h"
#include "core/io/text_source.h"
#include "engine/reflect/type_registry.h"

namespace core {

namespace json = boost::json;
using engine::TypeInfo;
using engine::TypeKind;
using engine::Value;

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void LogReadFailure(const std::exception& e, std::string_view text) {
  engine::Debug::LogError(engine::ExceptionText(e) + "\njson:" + std::string(text));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The UTF-16 unit of an escape "\uXXXX" (or "\UXXXX") at text[i], or -1.
int EscapedUnit(std::string_view text, std::size_t i) {
  // The length test comes first, so an index at or near the end of the text is answered with -1
  // and never read. UnescapeUnicode relies on this when it looks for a second escape.
  if (i + 6 > text.size() || text[i] != '\\' || (text[i + 1] != 'u' && text[i + 1] != 'U')) return -1;
  int unit = 0;
  for (std::size_t k = 2; k < 6; ++k) {
    const int d = HexDigit(text[i + k]);
    if (d < 0) return -1;
    unit = unit * 16 + d;
  }
  return unit;
}

}  // namespace

std::optional<std::string> JsonUtils::ToJson(const void* data, const TypeInfo& type) {
  std::string out;
  try {
    json_reflect::Write(out, data, type, json_reflect::JsonUtilsStyle());
  } catch (const std::exception& e) {
    engine::Debug::LogError(engine::ExceptionText(e));
    // Whatever was already written to the buffer is dropped, so callers never see half a document.
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> JsonUtils::ToJson(const Value& data) {
  // Empty text means there was nothing to write; an absent result is kept for failures.
  if (data.Empty()) return std::string();
  return ToJson(data.Data(), *data.Type());
}

// On false the object may be partly filled. The typed TryFromJson therefore reads into a local and
// moves it out only on success.
bool JsonUtils::ReadInto(void* object, const TypeInfo& type, std::string_view text) {
  try {
    json::value tree = json_reflect::Parse(text);
    json_reflect::Read(tree, object, type, json_reflect::JsonUtilsStyle());
    return true;
  } catch (const std::exception& e) {
    LogReadFailure(e, text);
    return false;
  }
}

bool JsonUtils::TryFromJson(Value& res, const TypeInfo& type, std::string_view text) {
  try {
    json::value tree = json_reflect::Parse(text);
    // A JSON null counts as success with an empty result, so the return value is what tells it
    // from a failure.
    if (tree.is_null()) {
      res = Value();
      return true;
    }
    // The Object kind has no members to fill, so it needs no instance and takes the parsed tree
    // itself.
    Value made = type.kind == TypeKind::Object ? Value() : ReflectionUtils::CreateDefultInstance(&type);
    if (made.Empty() && type.kind != TypeKind::Object) {
      throw engine::Exception("创建默认实例失败！Type:" + type.name);
    }
    if (type.kind == TypeKind::Object) {
      made = json_reflect::ToValueTree(tree);
    } else {
      json_reflect::Read(tree, made.Data(), type, json_reflect::JsonUtilsStyle());
    }
    // Assigned last, so a failed read leaves the caller's value as it was.
    res = std::move(made);
    return true;
  } catch (const std::exception& e) {
    LogReadFailure(e, text);
    return false;
  }
}

Value JsonUtils::FromJson(const TypeInfo& type, std::string_view text) {
  Value result;
  if (!TryFromJson(result, type, text)) return {};
  return result;
}

Value JsonUtils::ChangeType(const Value& value, const TypeInfo& type) {
  // Types are compared by the address of their TypeInfo.
  if (value.Empty() || value.Type() == &type) return value;
  if (type.kind == TypeKind::Optional) {
    Value inner = ChangeType(value, type.element());
    Value wrapped = Value::Default(type);
    void* at = type.optional->emplace(wrapped.Data());
    // ChangeType returns values it has no conversion for unchanged, so the type must be checked
    // here: copy_assign works on untyped addresses and would read the wrong type.
    if (inner.Type() != &type.element() || !type.element().copy_assign) {
      throw engine::Exception("Cannot convert ->" + std::string(value.TypeName()) + "<- to ->" + type.full_name + "<-");
    }
    type.element().copy_assign(at, inner.Data());
    return wrapped;
  }
  const bool numeric = type.kind == TypeKind::Bool || type.kind == TypeKind::Int || type.kind == TypeKind::Float ||
                       type.kind == TypeKind::Double;
  if (!numeric) return value;
  // Going through a JSON scalar gives the same rounding and range rules as reading a number from
  // text.
  std::optional<json::value> scalar = json_reflect::ScalarAsJson(value);
  if (!scalar) {
    throw engine::Exception("Cannot convert ->" + std::string(value.TypeName()) + "<- to ->" + type.full_name + "<-");
  }
  Value result = Value::Default(type);
  json_reflect::Read(*scalar, result.Data(), type, json_reflect::JsonUtilsStyle());
  return result;
}

std::optional<std::string> JsonUtils::ReadJsonFile(const std::filesystem::path& path, bool missing_is_error) {
  std::error_code ec;
  // The error_code overload does not throw; a directory or a path that cannot be examined is
  // treated as missing too.
  if (!std::filesystem::is_regular_file(path, ec)) {
    const std::string line = "路径不存在:" + path.string();
    if (missing_is_error) {
      engine::Debug::LogError(line);
    } else {
      engine::Debug::Log(line);
    }
    return std::nullopt;
  }
  std::optional<std::string> text = TextSource::ReadFile(path);
  // The file exists but could not be read: this gives empty text, so an absent result means only
  // that there is no such file.
  if (!text) return std::string();
  if (std::string_view(*text).starts_with(kByteOrderMark)) text->erase(0, kByteOrderMark.size());
  return text;
}

std::optional<std::string> JsonUtils::LoadResourceText(std::string_view json_file_name) {
  const std::string name = "Json/" + std::string(json_file_name);
  std::optional<std::string> text = TextSource::LoadText(name);
  // The reference is returned only if the load succeeded; the text is a separate string and
  // outlives it.
  if (text) TextSource::ReleaseText(name, 1);
  return text;
}

bool JsonUtils::WriteWithByteOrderMark(const std::filesystem::path& path, std::string_view text) {
  // Mark and text are joined first so that one atomic write covers both.
  std::string bytes;
  bytes.reserve(kByteOrderMark.size() + text.size());
  bytes += kByteOrderMark;
  bytes += text;
  std::string error;
  if (!WriteFileAtomically(path, bytes, &error)) {
    engine::Debug::LogError("File written fail: " + path.string() + "  ---:" + error);
    return false;
  }
  return true;
}

bool JsonUtils::ExportJsonToFile(const void* data, const TypeInfo& type, const std::filesystem::path& path) {
  std::optional<std::string> text = ToJson(data, type);
  // Conversion ends before any file access, so an object that cannot be written leaves the old
  // file alone.
  if (!text) return false;
  return WriteWithByteOrderMark(path, UnescapeUnicode(*text));
}

std::string JsonUtils::UnescapeUnicode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Escapes are decoded only between quotes; everything outside strings is copied through.
  bool in_string = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (!in_string) {
      if (c == '"') in_string = true;
      out += c;
      ++i;
      continue;
    }
    if (c == '"') {
      in_string = false;
      out += c;
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      ++i;
      continue;
    }
    const int unit = EscapedUnit(text, i);
    if (unit < 0) {  // another escape: copied whole, so its second character is never read as a start
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    char32_t code = static_cast<char32_t>(unit);
    std::size_t used = 6;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // If no escape follows, this is -1 and fails the range test like any other non-matching
      // unit.
      const int low = EscapedUnit(text, i + 6);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
        used = 12;
      } else {
        code = 0;  // a lone surrogate has no UTF-8 form: keep the escape
      }
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      code = 0;
    }
    // A bare quote or backslash would change where the string ends, and JSON forbids raw control
    // characters. The zero set for lone surrogates lands here as well. Only six characters are
    // copied, so an escape after a lone surrogate is examined on its own.
    if (code < 0x20 || code == '"' || code == '\\') {
      out.append(text, i, 6);
      i += 6;
      continue;
    }
    json_text::AppendUtf8(out, code);
    i += used;
  }
  return out;
}

}  // namespace core
