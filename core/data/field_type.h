#pragma once
// Value types of table columns and typed values, and the asset kind of a table column.

#include <cstdint>
#include <optional>
#include <string_view>

namespace core {

enum class FieldType : std::int32_t {
  String = 0,
  Bool = 1,
  Int = 2,
  Float = 3,
  Vector2 = 4,
  Vector3 = 5,
  Color = 6,
  Enum = 7,
  StringArray = 8,
  IntArray = 9,
  FloatArray = 10,
  BoolArray = 11,
  Vector2Array = 12,
  Vector3Array = 13,
};

// Recorded from a table's type row and written back; nothing reads it at run time.
enum class DataFieldAssetType : std::int32_t {
  Data = 0,
  LocalizedLanguage = 1,
  Template = 2,
  TableKey = 3,
  Texture = 4,
};

std::string_view FieldTypeName(FieldType type);
std::string_view AssetTypeName(DataFieldAssetType type);
// By exact member name or by the decimal number of a member; empty otherwise.
std::optional<FieldType> FieldTypeFromName(std::string_view text);
std::optional<DataFieldAssetType> AssetTypeFromName(std::string_view text);

bool IsArrayType(FieldType type);

}  // namespace core
