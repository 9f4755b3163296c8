#pragma once
// SingleField: one typed value of a record or a config, kept as text with its FieldType.
//
// The text forms (what the constructors write, what the getters read):
//   String "text"   Bool "True"/"False"   Int "-12"   Float "1.5" (shortest text that reads back exactly)
//   Vector2 "x,y"   Vector3 "x,y,z"   Color "r,g,b,a"   Enum the member name (m_enumType: its type's name)
//   StringArray the elements joined by "|"; the other array types are stored as given.
// The getters do not look at m_type: the caller asks for the type it stored, and a text that does not
// convert throws the cell conversion's DataError.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/data/field_type.h"
#include "engine/math/math.h"
#include "engine/reflect/type_info.h"
#include "engine/reflect/type_of.h"
#include "engine/reflect/value.h"

namespace core {

struct SingleField {
  FieldType m_type = FieldType::String;
  std::string m_content;
  std::string m_enumType;  // Enum fields: the simple name of the enumeration type

  SingleField() = default;
  // A missing content is replaced by the type's default (Reset).
  SingleField(FieldType type, std::optional<std::string> content, std::string enumType);
  explicit SingleField(std::string text) : m_content(std::move(text)) {}
  explicit SingleField(const char* text) : m_content(text ? text : "") {}
  explicit SingleField(int value);
  explicit SingleField(float value);
  explicit SingleField(bool value);
  explicit SingleField(const engine::Vector2& value);
  explicit SingleField(const engine::Vector3& value);
  explicit SingleField(const engine::Color& value);
  explicit SingleField(const std::vector<std::string>& values);
  // An enumeration value: its member name (its number when the member has no name) and its type's name.
  template <class E>
    requires std::is_enum_v<E>
  explicit SingleField(E value) : m_type(FieldType::Enum) {
    const engine::TypeInfo& type = engine::TypeOf<E>();
    const auto number = static_cast<std::int64_t>(value);
    const engine::EnumMember* member = type.FindEnumMember(number);
    m_content = member ? member->name : std::to_string(number);
    m_enumType = type.name;
  }

  // Sets the default content of the type: Bool "False", Int "0", Float "0", vectors all 0, Color white,
  // Enum the first member by value (throws "EnumType is Null! " without a type name); String and the
  // array types keep their content.
  void Reset();

  const std::string& GetString() const { return m_content; }
  bool GetBool() const;
  int GetInt() const;
  float GetFloat() const;
  engine::Vector2 GetVector2() const;
  engine::Vector3 GetVector3() const;
  engine::Color GetColor() const;
  std::vector<std::string> GetStringArray() const;

  // The registered enumeration type named by m_enumType, or null.
  const engine::TypeInfo* GetEnumType() const;
  // The member named (or numbered) by m_content, as a value of that enumeration type.
  engine::Value GetEnum() const;
  template <class E>
    requires std::is_enum_v<E>
  E GetEnum() const {
    return static_cast<E>(GetEnumNumber());
  }

  // Display text: numbers and vectors parsed and printed again, an enumeration its member's name.
  std::string GetShowString() const;

  friend bool operator==(const SingleField&, const SingleField&) = default;

 private:
  std::int64_t GetEnumNumber() const;
};

BOOST_DESCRIBE_STRUCT(SingleField, (), (m_type, m_content, m_enumType))

}  // namespace core
