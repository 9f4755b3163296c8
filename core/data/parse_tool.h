#pragma once
// ParseTool: the conversions between cell text and values that tables, records and configs share.
//
// Number text is locale-independent both ways ("." decimal point, "," group separator), so a table reads
// the same on every device. List elements are separated by "|", vector and colour components by ",";
// deeper array levels use the separators a table column declares.
//
// Failures are thrown DataErrors; callers (the row getters) wrap them with their context. Stateless, safe
// on any thread.

#include "core/data/field_type.h"
#include "engine/math/math.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace core {

// One element of a nested array. Text elements may be null ("null" in a text array).
using CellValue = std::variant<std::monostate, bool, int, float, std::string, engine::Vector2, engine::Vector3,
                               engine::Color>;

// A nested array: a plain list at its deepest level (`elements`), a list of deeper arrays above it
// (`children`). `type` is the array FieldType it was read as.
struct NestedArray {
  FieldType type = FieldType::StringArray;
  int levels = 1;  // 1: plain list; 2: list of lists; ...
  std::vector<CellValue> elements;
  std::vector<NestedArray> children;

  std::size_t Size() const { return levels > 1 ? children.size() : elements.size(); }
  friend bool operator==(const NestedArray&, const NestedArray&) = default;
};

class ParseTool {
 public:
  static int GetInt(std::string_view text);
  static float GetFloat(std::string_view text);
  static bool GetBool(std::string_view text);
  // Empty for "null" in any letter case.
  static std::optional<std::string> GetString(std::string_view text);

  // Empty for "", "null", "Null", "NULL" and "None"; otherwise cut at every "|", empty elements kept.
  static std::vector<std::string> String2StringArray(std::string_view text);
  static std::vector<int> String2IntArray(std::string_view text);  // "" is empty; "null" is an error
  static std::vector<float> String2FloatArray(std::string_view text);
  static std::vector<bool> String2BoolArray(std::string_view text);
  static engine::Vector2 String2Vector2(std::string_view text);
  static engine::Vector3 String2Vector3(std::string_view text);
  static engine::Color String2Color(std::string_view text);  // alpha 1 when only three components
  static std::vector<engine::Vector2> String2Vector2Array(std::string_view text);
  static std::vector<engine::Vector3> String2Vector3Array(std::string_view text);

  // A nested array of an array FieldType; `separators` are the levels below "|".
  static NestedArray String2Array(FieldType type, std::string_view text, std::string_view separators);
  // One element of the given element type (Bool, Int, Float, String, Vector2, Vector3). Any other type logs
  // "不支持的数据类型：" and gives the empty value.
  static CellValue String2SingleObject(FieldType elementType, std::string_view text);

  static std::string ArrayObject2String(const NestedArray& array, std::string_view separators);
  static std::string ArrayObject2String(const NestedArray* array, std::string_view separators);
  static std::string SingleData2String(const CellValue& value);
  static std::string FloatToString(float value);

  // Empty for "Null", "null", "NULL", "nu11", "none", "nil" and "".
  static std::optional<std::string> StringFilter(std::string_view text);

  // The element type of an array FieldType (StringArray gives String, ...); empty for other types.
  static std::optional<FieldType> ElementType(FieldType arrayType);
};

}  // namespace core
