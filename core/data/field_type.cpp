/*
 * Maps the enum members to their names and back by position in two name tables. Both readers share
 * IndexOf, and the name functions fall back to the member numbered 0 instead of failing.
 */
#include "core/data/field_type.h"

#include <array>
#include <charconv>

namespace core {
namespace {

// Index equals enum number: "Vector2" stands at 4, as FieldType::Vector2 does. A new member must
// take the same place here as in the enum.
constexpr std::array<std::string_view, 14> kFieldNames = {
    "String", "Bool",        "Int",       "Float",      "Vector2",   "Vector3",      "Color",
    "Enum",   "StringArray", "IntArray",  "FloatArray", "BoolArray", "Vector2Array", "Vector3Array"};
constexpr std::array<std::string_view, 5> kAssetNames = {"Data", "LocalizedLanguage", "Template", "TableKey",
                                                         "Texture"};

template <std::size_t N>
std::optional<int> IndexOf(const std::array<std::string_view, N>& names, std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == text) return static_cast<int>(i);
  }
  // A member may also be given by number ("2", "-0" is not a member number we accept).
  int value = 0;
  // The whole text must be a number below N: with 14 names "2" gives 2, while "14" and "2x" give
  // nothing.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!text.empty() && ec == std::errc() && end == text.data() + text.size() && value >= 0 &&
      value < static_cast<int>(N)) {
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::string_view FieldTypeName(FieldType type) {
  auto i = static_cast<std::size_t>(type);
  return i < kFieldNames.size() ? kFieldNames[i] : std::string_view("String");
}

std::string_view AssetTypeName(DataFieldAssetType type) {
  auto i = static_cast<std::size_t>(type);
  return i < kAssetNames.size() ? kAssetNames[i] : std::string_view("Data");
}

std::optional<FieldType> FieldTypeFromName(std::string_view text) {
  if (auto i = IndexOf(kFieldNames, text)) return static_cast<FieldType>(*i);
  return std::nullopt;
}

std::optional<DataFieldAssetType> AssetTypeFromName(std::string_view text) {
  if (auto i = IndexOf(kAssetNames, text)) return static_cast<DataFieldAssetType>(*i);
  return std::nullopt;
}

// Tests a range, so array members must stay contiguous from StringArray (8) to Vector3Array (13).
bool IsArrayType(FieldType type) {
  return static_cast<int>(type) >= static_cast<int>(FieldType::StringArray) &&
         static_cast<int>(type) <= static_cast<int>(FieldType::Vector3Array);
}

}  // namespace core
