#pragma once
// RecordTable: a named key -> typed value table, in the order keys were first added. RecordManager keeps
// one per record name and stores each as "<persistent>/Record/<name>.json".

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/data/record_text.h"
#include "core/data/single_field.h"

namespace core {

class RecordTable {
 public:
  // A text that is no JSON object gives an empty table; a member that is not a typed value throws.
  static RecordTable Analysis(std::string_view text);
  // The same, telling the caller when the text was no JSON object at all (empty then).
  static std::optional<RecordTable> AnalysisObject(std::string_view text);
  static std::string Serialize(const RecordTable& table);

  // Throws "RecordTable Not Find " + key.
  SingleField& GetRecord(const std::string& key);
  const SingleField& GetRecord(const std::string& key) const;

  // The stored value read as the default's type; the default only when the key is missing (a stored text
  // that does not convert throws).
  std::string GetRecord(const std::string& key, const std::string& defaultValue) const;
  std::string GetRecord(const std::string& key, const char* defaultValue) const;
  bool GetRecord(const std::string& key, bool defaultValue) const;
  int GetRecord(const std::string& key, int defaultValue) const;
  float GetRecord(const std::string& key, float defaultValue) const;
  engine::Vector2 GetRecord(const std::string& key, const engine::Vector2& defaultValue) const;
  engine::Vector3 GetRecord(const std::string& key, const engine::Vector3& defaultValue) const;
  engine::Color GetRecord(const std::string& key, const engine::Color& defaultValue) const;

  // Replaces the key's value, or appends the key.
  void SetRecord(const std::string& key, const std::string& value) { Set(key, SingleField(value)); }
  void SetRecord(const std::string& key, const char* value) { Set(key, SingleField(value)); }
  void SetRecord(const std::string& key, int value) { Set(key, SingleField(value)); }
  void SetRecord(const std::string& key, bool value) { Set(key, SingleField(value)); }
  void SetRecord(const std::string& key, float value) { Set(key, SingleField(value)); }
  void SetRecord(const std::string& key, const engine::Vector2& value) { Set(key, SingleField(value)); }
  void SetRecord(const std::string& key, const engine::Vector3& value) { Set(key, SingleField(value)); }
  void SetRecord(const std::string& key, const engine::Color& value) { Set(key, SingleField(value)); }
  // Any typed value as it is (arrays, enumerations).
  void SetRecord(const std::string& key, const SingleField& value) { Set(key, value); }
  // Stores the member name as a String value, so it reads back with GetRecord(key, "").
  template <class E>
    requires std::is_enum_v<E>
  void SetEnumRecord(const std::string& key, E value) {
    Set(key, SingleField(SingleField(value).m_content));
  }

  bool Contains(const std::string& key) const { return fields_.contains(key); }
  std::size_t Count() const { return fields_.size(); }
  void Clear() { fields_.clear(); }
  const FieldMap& Fields() const { return fields_; }

 private:
  void Set(const std::string& key, SingleField field) { fields_.insert_or_assign(key, std::move(field)); }
  const SingleField* Find(const std::string& key) const;

  FieldMap fields_;
};

}  // namespace core
