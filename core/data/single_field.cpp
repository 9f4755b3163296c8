/*
 * Stores a typed value as text and converts it back on demand. The constructors format the text
 * with ParseTool, Join or std::to_string, and the typed getters parse it again on each call, so no
 * parsed result is cached and a change to the content shows in the next read. Enum reads run as a
 * chain: GetEnumType looks the type up in the registry, GetEnumNumber resolves the content against
 * it, and GetEnum and GetShowString build on both. An enumeration must therefore be registered
 * before its field is reset or read as an enum.
 */
#include "core/data/single_field.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/data/parse_tool.h"
#include "engine/base/log.h"
#include "engine/reflect/type_registry.h"

namespace core {

namespace {

// The separator goes before each element except the first, so "a" and "b" give "a|b". An empty
// list and a list holding one empty string both give an empty text.
std::string Join(const std::vector<std::string>& values, char separator) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) out += separator;
    out += values[i];
  }
  return out;
}

// Member name, or a decimal number (any value of the underlying width, as enumerations allow).
std::optional<std::int64_t> ParseEnumMember(const engine::TypeInfo& type, std::string_view text) {
  // Names go first; the text is read as a number only when no member matches.
  if (const engine::EnumMember* member = type.FindEnumMember(text)) return member->value;
  std::int64_t number = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // std::from_chars takes a leading minus but no plus, so the plus is stepped over: "+7" gives 7.
  if (first != last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, number);
  // The number must use up the whole text: "12x" stops early and is refused. An empty text, a lone
  // "+" and a number beyond 64 bits give nullopt too.
  if (ec != std::errc() || end != last || first == last) return std::nullopt;
  return number;
}

std::string VectorText(std::initializer_list<float> parts) {
  // The display form of vectors and colours: "(x, y, z)" with one decimal at least, as a reader expects.
  std::string out = "(";
  bool first = true;
  for (float f : parts) {
    if (!first) out += ", ";
    first = false;
    std::string text = ParseTool::FloatToString(f);
    // A whole number arrives as "1" and gets ".0". Text with a point or an exponent, or with the
    // capital of Infinity or NaN, stays as it is, so 1 and 2.5 end up as "(1.0, 2.5)".
    if (text.find_first_of(".eEIN") == std::string::npos) text += ".0";
    out += text;
  }
  out += ')';
  return out;
}

}  // namespace

// The type and the enumeration name are set before the body runs, because Reset picks the default
// from them. An empty string counts as content and is kept; only nullopt asks for the default,
// which for an Enum can throw out of the constructor.
SingleField::SingleField(FieldType type, std::optional<std::string> content, std::string enumType)
    : m_type(type), m_enumType(std::move(enumType)) {
  if (content) {
    m_content = std::move(*content);
  } else {
    Reset();
  }
}

SingleField::SingleField(int value) : m_type(FieldType::Int), m_content(std::to_string(value)) {}
SingleField::SingleField(float value) : m_type(FieldType::Float), m_content(ParseTool::FloatToString(value)) {}
SingleField::SingleField(bool value) : m_type(FieldType::Bool), m_content(value ? "True" : "False") {}
SingleField::SingleField(const engine::Vector2& value)
    : m_type(FieldType::Vector2), m_content(ParseTool::SingleData2String(value)) {}
SingleField::SingleField(const engine::Vector3& value)
    : m_type(FieldType::Vector3), m_content(ParseTool::SingleData2String(value)) {}
SingleField::SingleField(const engine::Color& value)
    : m_type(FieldType::Color), m_content(ParseTool::SingleData2String(value)) {}
SingleField::SingleField(const std::vector<std::string>& values)
    : m_type(FieldType::StringArray), m_content(Join(values, '|')) {}

void SingleField::Reset() {
  switch (m_type) {
    case FieldType::Bool: m_content = "False"; break;
    case FieldType::Int: m_content = "0"; break;
    case FieldType::Float: m_content = ParseTool::FloatToString(0.0f); break;
    case FieldType::Vector2: m_content = ParseTool::SingleData2String(engine::Vector2{0, 0}); break;
    case FieldType::Vector3: m_content = ParseTool::SingleData2String(engine::Vector3{0, 0, 0}); break;
    case FieldType::Color: m_content = ParseTool::SingleData2String(engine::Color{1, 1, 1, 1}); break;
    case FieldType::Enum: {
      if (m_enumType.empty()) throw engine::Exception("EnumType is Null! ");
      const engine::TypeInfo* type = GetEnumType();
      // An unknown name, a type that is not an enumeration and one without members all stop here,
      // so the search below has at least one member to return.
      if (type == nullptr || type->enum_members.empty()) {
        throw engine::Exception("EnumType is Null! ->" + m_enumType + "<-");
      }
      // The result does not depend on registration order: with values 3, 0 and 7 the member with 0
      // is chosen. Among equal values the one listed first wins.
      auto first = std::min_element(type->enum_members.begin(), type->enum_members.end(),
                                    [](const auto& a, const auto& b) { return a.value < b.value; });
      m_content = first->name;
      break;
    }
    default: break;  // String and the array types keep their content
  }
}

bool SingleField::GetBool() const { return ParseTool::GetBool(m_content); }
int SingleField::GetInt() const { return ParseTool::GetInt(m_content); }
float SingleField::GetFloat() const {
  // The float writer spells the non-finite values out; read those spellings back so that every float a
  // record saves also loads (table cells never hold them and keep the stricter reading).
  if (m_content == "NaN") return std::numeric_limits<float>::quiet_NaN();
  if (m_content == "Infinity") return std::numeric_limits<float>::infinity();
  if (m_content == "-Infinity") return -std::numeric_limits<float>::infinity();
  return ParseTool::GetFloat(m_content);
}
engine::Vector2 SingleField::GetVector2() const { return ParseTool::String2Vector2(m_content); }
engine::Vector3 SingleField::GetVector3() const { return ParseTool::String2Vector3(m_content); }
engine::Color SingleField::GetColor() const { return ParseTool::String2Color(m_content); }
std::vector<std::string> SingleField::GetStringArray() const { return ParseTool::String2StringArray(m_content); }

// A hit on the simple name wins, and the full name is tried only after a miss. A type of another
// kind also gives null, so callers need just one check.
const engine::TypeInfo* SingleField::GetEnumType() const {
  if (m_enumType.empty()) return nullptr;
  const engine::TypeInfo* type = engine::TypeRegistry::Instance().FindSimple(m_enumType);
  if (type == nullptr) type = engine::TypeRegistry::Instance().FindFull(m_enumType);
  return type != nullptr && type->kind == engine::TypeKind::Enum ? type : nullptr;
}

std::int64_t SingleField::GetEnumNumber() const {
  // A content is never null here; an empty one is what a missing content reads as.
  const engine::TypeInfo* type = GetEnumType();
  if (type == nullptr) {
    throw engine::Exception("GetEnum Fail GetEnumType() is null !\u3000->" + m_enumType + "<-");
  }
  // A number is accepted even when no member carries it, so callers can't count on finding a
  // member for the result.
  if (auto number = ParseEnumMember(*type, m_content)) return *number;
  const std::string cause = "Requested value '" + m_content + "' was not found.";
  throw engine::Exception("Enum Parse Fail! EnumType is ->" + m_enumType + "<-  GetEnumType() is ->" + type->name +
                          "<- Content is ->" + m_content + "<-\n" + cause);
}

engine::Value SingleField::GetEnum() const {
  const std::int64_t number = GetEnumNumber();
  // GetEnumNumber has already thrown if the type is null, so this dereference relies on that call
  // coming first.
  const engine::TypeInfo& type = *GetEnumType();
  engine::Value value = engine::Value::Default(type);
  type.WriteInteger(value.Data(), number);
  return value;
}

// Converting before printing gives equal values one spelling, but content that does not convert
// throws here instead of being shown.
std::string SingleField::GetShowString() const {
  switch (m_type) {
    case FieldType::Bool: return GetBool() ? "True" : "False";
    case FieldType::Int: return std::to_string(GetInt());
    case FieldType::Float: return ParseTool::FloatToString(GetFloat());
    case FieldType::Vector2: {
      auto v = GetVector2();
      return VectorText({v.x, v.y});
    }
    case FieldType::Vector3: {
      auto v = GetVector3();
      return VectorText({v.x, v.y, v.z});
    }
    case FieldType::Color: {
      auto c = GetColor();
      return "RGBA" + VectorText({c.r, c.g, c.b, c.a});
    }
    case FieldType::Enum: {
      const engine::TypeInfo* type = GetEnumType();
      // An unregistered type falls back to the stored text, while a known type with unreadable
      // content still throws in GetEnumNumber. A stored "2" shows the name of the member valued 2,
      // or "2" itself if there is none.
      if (type == nullptr) return m_content;
      const engine::EnumMember* member = type->FindEnumMember(GetEnumNumber());
      return member ? member->name : m_content;
    }
    default: return m_content;
  }
}

}  // namespace core
