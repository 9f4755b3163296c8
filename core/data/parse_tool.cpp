/*
 * Converts cell text to typed values and back. The readers throw DataError on text they cannot
 * convert; flat lists are cut at "|" and each part goes to the matching reader. Nested arrays
 * recurse through ReadLevel with one separator per level, and WriteLevel walks the same levels to
 * write them. Vectors, colours and nested elements end in the scalar readers, so the number rules
 * are the same for them. No state is kept, but unsupported element types and failed array writes
 * are logged instead of thrown.
 */
#include "core/data/parse_tool.h"

#include "core/data/data_error.h"
#include "engine/base/log.h"
#include "engine/base/text.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace core {
namespace {

constexpr char kListSeparator = '|';
constexpr char kComponentSeparator = ',';

bool IsNumberSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view TrimSpace(std::string_view s) {
  while (!s.empty() && IsNumberSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsNumberSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Cuts at every occurrence of `separator`, which may be a character of several bytes.
std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  // Gives at least one part and keeps empty ones: "a||b" gives "a", "" and "b". The parts view
  // text, which must outlive them, and the separator must not be empty because start would never
  // advance.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + separator.size();
  }
}
std::vector<std::string_view> Split(std::string_view text, char separator) {
  return Split(text, std::string_view(&separator, 1));
}

// The separator of each array level: "|", then one per character of the declared separators, whatever the
// character's byte length (a full-width comma is one separator, not three).
std::vector<std::string_view> Levels(std::string_view declared) {
  static constexpr std::string_view kList{"|"};
  // Declaring ";" gives "|" then ";", so the text is cut twice; declaring nothing leaves a flat
  // list.
  std::vector<std::string_view> levels{kList};
  for (std::string_view c : engine::Utf8Chars(declared)) levels.push_back(c);
  return levels;
}

[[noreturn]] void BadFormat() { throw DataError("Input string was not in a correct format."); }

bool IsNullList(std::string_view text) {
  return text.empty() || text == "null" || text == "Null" || text == "NULL" || text == "None";
}

template <class T, class F>
std::vector<T> ConvertList(std::string_view text, F convert) {
  std::vector<T> out;
  if (IsNullList(text)) return out;
  // One bad part throws and the whole list is lost; an empty part is converted too, so "1||2"
  // fails as floats but is three strings.
  for (auto part : Split(text, kListSeparator)) out.push_back(convert(part));
  return out;
}

// Cuts a vector or colour text into at least `needed` numbers; the caller frames the failure.
template <std::size_t N>
std::array<float, N> Components(std::string_view text, std::size_t needed) {
  auto parts = Split(text, kComponentSeparator);
  // Surplus parts are ignored ("1,2,3" as two components gives 1 and 2) and values not given stay
  // 0. As the commas cut the text first, GetFloat sees no digit groups here: "1,234" is two
  // numbers.
  if (parts.size() < needed) throw DataError("Index was outside the bounds of the array.");
  std::array<float, N> values{};
  for (std::size_t i = 0; i < N && i < parts.size(); ++i) values[i] = ParseTool::GetFloat(parts[i]);
  return values;
}

[[noreturn]] void RethrowFramed(std::string_view prefix, std::string_view text, const std::exception& cause) {
  std::string message(prefix);
  message += text;
  message += '\n';
  message += engine::ExceptionText(cause);
  throw DataError(message);
}

}  // namespace

int ParseTool::GetInt(std::string_view text) {
  auto s = TrimSpace(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) BadFormat();
  std::int64_t value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') BadFormat();
    value = value * 10 + (c - '0');
    // The limit is one above the int maximum so that 2147483648 gets through for a minus sign;
    // without the sign it fails after the loop. Testing at each digit also keeps the 64-bit value
    // from overflowing on long input.
    if (value > static_cast<std::int64_t>(std::numeric_limits<int>::max()) + 1) {
      throw DataError("Value was either too large or too small for an Int32.");
    }
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) {
    throw DataError("Value was either too large or too small for an Int32.");
  }
  return static_cast<int>(value);
}

float ParseTool::GetFloat(std::string_view text) {
  // [space][sign]digits with "," groups[.digits][e[sign]digits][space]; the cleaned form goes to from_chars.
  auto s = TrimSpace(text);
  std::string clean;
  clean.reserve(s.size());
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    // A plus is dropped because from_chars does not take one in front of a number.
    if (s[i] == '-') clean += '-';
    ++i;
  }
  std::size_t digits = 0;
  // Commas are skipped after the first digit, wherever they stand: "1,234" gives 1234 and "1,2"
  // gives 12.
  while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || (s[i] == ',' && digits > 0))) {
    if (s[i] != ',') {
      clean += s[i];
      ++digits;
    }
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    clean += '.';
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      clean += s[i++];
      ++digits;
    }
  }
  // Stops ".", a lone sign and words such as NaN, while ".5" and "5." pass.
  if (digits == 0) BadFormat();
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    clean += 'e';
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) clean += s[i++];
    std::size_t expDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      clean += s[i++];
      ++expDigits;
    }
    if (expDigits == 0) BadFormat();
  }
  // The scan must have used up the trimmed text, so "1.5f" and "1 2" fail here.
  if (i != s.size()) BadFormat();
  float value = 0;
  auto [end, ec] = std::from_chars(clean.data(), clean.data() + clean.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too small rounds to zero, as the platform's reader does; too large is an error.
    double wide = 0;
    auto [wend, wec] = std::from_chars(clean.data(), clean.data() + clean.size(), wide);
    (void)wend;
    // A double shows which way the float failed: 1e-50 reads as less than 1 and becomes zero, 1e50
    // does not and throws. Beyond the range of a double too, the sign of the exponent decides, so
    // 1e-400 is zero and 1e400 an error.
    bool tiny = wec == std::errc() ? std::fabs(wide) < 1.0 : clean.find("e-") != std::string::npos;
    if (!tiny) throw DataError("Value was either too large or too small for a Single.");
    return clean.front() == '-' ? -0.0f : 0.0f;
  }
  if (ec != std::errc() || end != clean.data() + clean.size()) BadFormat();
  return value;
}

bool ParseTool::GetBool(std::string_view text) {
  auto s = TrimSpace(text);
  if (EqualsIgnoreCase(s, "true")) return true;
  if (EqualsIgnoreCase(s, "false")) return false;
  throw DataError("String '" + std::string(text) + "' was not recognized as a valid Boolean.");
}

std::optional<std::string> ParseTool::GetString(std::string_view text) {
  // The word null in any case means no string, while an empty text stays an empty string. The text
  // is not trimmed, so " null" is kept as it is.
  if (EqualsIgnoreCase(text, "null")) return std::nullopt;
  return std::string(text);
}

std::vector<std::string> ParseTool::String2StringArray(std::string_view text) {
  // Parts do not pass through GetString, so "a|null" keeps the text "null" as its second entry;
  // String2Array turns such an element into an empty value.
  return ConvertList<std::string>(text, [](std::string_view p) { return std::string(p); });
}

std::vector<int> ParseTool::String2IntArray(std::string_view text) {
  std::vector<int> out;
  if (text.empty()) return out;
  for (auto part : Split(text, kListSeparator)) out.push_back(GetInt(part));
  return out;
}

std::vector<float> ParseTool::String2FloatArray(std::string_view text) {
  return ConvertList<float>(text, [](std::string_view p) { return GetFloat(p); });
}

std::vector<bool> ParseTool::String2BoolArray(std::string_view text) {
  return ConvertList<bool>(text, [](std::string_view p) { return GetBool(p); });
}

engine::Vector2 ParseTool::String2Vector2(std::string_view text) {
  try {
    auto v = Components<2>(text, 2);
    return {v[0], v[1]};
  } catch (const std::exception& e) {
    RethrowFramed("ParseVector2: Don't convert value to Vector2 value:", text, e);
  }
}

engine::Vector3 ParseTool::String2Vector3(std::string_view text) {
  try {
    auto v = Components<3>(text, 3);
    return {v[0], v[1], v[2]};
  } catch (const std::exception& e) {
    RethrowFramed("ParseVector3: Don't convert value to Vector3 value:", text, e);
  }
}

engine::Color ParseTool::String2Color(std::string_view text) {
  try {
    auto parts = Split(text, kComponentSeparator);
    auto v = Components<4>(text, 3);
    // Components leaves a missing alpha at 0, so the part count decides: "1,0,0" gets alpha 1 and
    // "1,0,0,0" keeps its 0.
    return {v[0], v[1], v[2], parts.size() >= 4 ? v[3] : 1.0f};
  } catch (const std::exception& e) {
    RethrowFramed("ParseColor: Don't convert value to Color value:", text, e);
  }
}

std::vector<engine::Vector2> ParseTool::String2Vector2Array(std::string_view text) {
  return ConvertList<engine::Vector2>(text, [](std::string_view p) { return String2Vector2(p); });
}

std::vector<engine::Vector3> ParseTool::String2Vector3Array(std::string_view text) {
  return ConvertList<engine::Vector3>(text, [](std::string_view p) { return String2Vector3(p); });
}

std::optional<FieldType> ParseTool::ElementType(FieldType arrayType) {
  switch (arrayType) {
    case FieldType::StringArray: return FieldType::String;
    case FieldType::IntArray: return FieldType::Int;
    case FieldType::FloatArray: return FieldType::Float;
    case FieldType::BoolArray: return FieldType::Bool;
    case FieldType::Vector2Array: return FieldType::Vector2;
    case FieldType::Vector3Array: return FieldType::Vector3;
    default: return std::nullopt;
  }
}

CellValue ParseTool::String2SingleObject(FieldType elementType, std::string_view text) {
  switch (elementType) {
    case FieldType::Int: return GetInt(text);
    case FieldType::Float: return GetFloat(text);
    case FieldType::Bool: return GetBool(text);
    case FieldType::String: {
      auto s = GetString(text);
      return s ? CellValue(std::move(*s)) : CellValue();
    }
    case FieldType::Vector2: return String2Vector2(text);
    case FieldType::Vector3: return String2Vector3(text);
    default:
      // Color, Enum and array types end here: the problem is logged and an empty value returned,
      // so the rest of an array is still read.
      engine::Debug::LogError("不支持的数据类型：core::FieldType::" + std::string(FieldTypeName(elementType)) +
                              " value:" + std::string(text));
      return {};
  }
}

namespace {

// Cuts at this level's separator and recurses until the last one, whose pieces become elements.
// With separators "|" and ";", the IntArray text "1;2|3" gives a node of levels 2 with two
// children of levels 1, the first holding 1 and 2, the second 3.
NestedArray ReadLevel(FieldType type, FieldType element, std::string_view text,
                      const std::vector<std::string_view>& separators, std::size_t level) {
  NestedArray array;
  array.type = type;
  array.levels = static_cast<int>(separators.size() - level);
  // An empty piece becomes an empty array at its level, so the middle child of "1;2||3" has no
  // elements.
  if (text.empty()) return array;
  bool deeper = level + 1 < separators.size();
  for (auto piece : Split(text, separators[level])) {
    if (deeper) {
      array.children.push_back(ReadLevel(type, element, piece, separators, level + 1));
    } else {
      array.elements.push_back(ParseTool::String2SingleObject(element, piece));
    }
  }
  return array;
}

}  // namespace

NestedArray ParseTool::String2Array(FieldType type, std::string_view text, std::string_view separators) {
  if (EqualsIgnoreCase(text, "null")) text = {};
  auto element = ElementType(type);
  if (!element) {
    throw DataError("String2Array: no element type for " + std::string(FieldTypeName(type)));
  }
  return ReadLevel(type, *element, text, Levels(separators), 0);
}

std::string ParseTool::FloatToString(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  char buffer[32];
  // to_chars writes the shortest digits that read back to the same float, so 0.1f gives "0.1" in
  // any locale. NaN and the infinities are handled above to fix their spelling, and 32 bytes hold
  // any other result.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)ec;
  return std::string(buffer, end);
}

std::string ParseTool::SingleData2String(const CellValue& value) {
  struct Writer {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(bool b) const { return b ? "True" : "False"; }
    std::string operator()(int i) const { return std::to_string(i); }
    std::string operator()(float f) const { return FloatToString(f); }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const engine::Vector2& v) const { return FloatToString(v.x) + "," + FloatToString(v.y); }
    std::string operator()(const engine::Vector3& v) const {
      return FloatToString(v.x) + "," + FloatToString(v.y) + "," + FloatToString(v.z);
    }
    std::string operator()(const engine::Color& c) const {
      return FloatToString(c.r) + "," + FloatToString(c.g) + "," + FloatToString(c.b) + "," + FloatToString(c.a);
    }
  };
  return std::visit(Writer{}, value);
}

namespace {

void WriteLevel(const NestedArray& array, const std::vector<std::string_view>& separators, std::size_t level,
                std::string& out) {
  // A level deeper than the separators given cannot be written; the caller logs the partial text.
  if (level >= separators.size()) throw DataError("Index was outside the bounds of the array.");
  std::string_view sep = separators[level];
  bool first = true;
  // levels falls by one with each step inwards: above 1 the content is in children, at the last
  // level in elements. An empty child still gets its separator, so its place survives: an empty
  // array before one holding 1 gives "|1" when "|" is the separator.
  if (array.levels > 1) {
    for (const auto& child : array.children) {
      if (!first) out += sep;
      first = false;
      WriteLevel(child, separators, level + 1, out);
    }
    return;
  }
  for (const auto& element : array.elements) {
    // Strings a, null, b come out as "a|b", so the array is shorter when read back.
    if (std::holds_alternative<std::monostate>(element)) continue;  // a null element goes with its separator
    if (!first) out += sep;
    first = false;
    out += ParseTool::SingleData2String(element);
  }
}

}  // namespace

std::string ParseTool::ArrayObject2String(const NestedArray& array, std::string_view separators) {
  const auto levels = Levels(separators);
  std::string out;
  try {
    WriteLevel(array, levels, 0, out);
  } catch (const std::exception& e) {
    engine::Debug::LogError("charTagIndex:" + std::to_string(array.levels - 1) +
                            " arraySplitFormat:" + std::to_string(levels.size() - 1) + " value:" +
                            std::string(FieldTypeName(array.type)) + "\n" + engine::ExceptionText(e));
  }
  // After a failure this is the text written up to that point; the caller sees no exception.
  return out;
}

std::string ParseTool::ArrayObject2String(const NestedArray* array, std::string_view separators) {
  // String2Array reads "null" back as an array with no elements.
  return array ? ArrayObject2String(*array, separators) : "null";
}

std::optional<std::string> ParseTool::StringFilter(std::string_view text) {
  // The match is exact and case-sensitive, so "None" passes here although IsNullList accepts it.
  // An empty text also gives nullopt, where GetString would return an empty string.
  if (text.empty() || text == "Null" || text == "null" || text == "NULL" || text == "nu11" || text == "none" ||
      text == "nil") {
    return std::nullopt;
  }
  return std::string(text);
}

}  // namespace core
