/*
 * Looks values up by key and converts them on reading: the type of the default picks the overload,
 * and that overload picks the SingleField getter, whatever type the value was stored as. Turning
 * the whole table to and from text is left to record_text, which works on the same field map.
 */
#include "core/data/record_table.h"

#include "engine/base/log.h"

namespace core {

// "{}" gives a table with no keys, while "[1]" gives nullopt; GetData relies on that difference to
// decide whether to set the file aside.
std::optional<RecordTable> RecordTable::AnalysisObject(std::string_view text) {
  auto fields = record_text::Read(text);
  if (!fields) return std::nullopt;
  RecordTable table;
  table.fields_ = std::move(*fields);
  return table;
}

RecordTable RecordTable::Analysis(std::string_view text) { return AnalysisObject(text).value_or(RecordTable{}); }

std::string RecordTable::Serialize(const RecordTable& table) { return record_text::Write(table.fields_); }

// The pointer leads into fields_, so use it before the table is next changed.
const SingleField* RecordTable::Find(const std::string& key) const {
  auto it = fields_.find(key);
  return it == fields_.end() ? nullptr : &it->second;
}

// Reuses the const lookup and its throw; dropping const is allowed because this overload runs only
// on a non-const table. Writing through the result changes the stored field.
SingleField& RecordTable::GetRecord(const std::string& key) {
  return const_cast<SingleField&>(std::as_const(*this).GetRecord(key));
}

const SingleField& RecordTable::GetRecord(const std::string& key) const {
  const SingleField* field = Find(key);
  if (field == nullptr) throw engine::Exception("RecordTable Not Find " + key);
  return *field;
}

std::string RecordTable::GetRecord(const std::string& key, const std::string& defaultValue) const {
  const SingleField* f = Find(key);
  return f ? f->GetString() : defaultValue;
}
// Without this overload a literal default such as "" would convert to bool rather than std::string
// and pick the bool version. A null default reads as "".
std::string RecordTable::GetRecord(const std::string& key, const char* defaultValue) const {
  const SingleField* f = Find(key);
  return f ? f->GetString() : std::string(defaultValue ? defaultValue : "");
}
bool RecordTable::GetRecord(const std::string& key, bool defaultValue) const {
  const SingleField* f = Find(key);
  return f ? f->GetBool() : defaultValue;
}
int RecordTable::GetRecord(const std::string& key, int defaultValue) const {
  const SingleField* f = Find(key);
  return f ? f->GetInt() : defaultValue;
}
// The default needs its f suffix: 0.5f lands here, but a plain 0.5 is a double and ambiguous
// between the bool, int and float overloads.
float RecordTable::GetRecord(const std::string& key, float defaultValue) const {
  const SingleField* f = Find(key);
  return f ? f->GetFloat() : defaultValue;
}
engine::Vector2 RecordTable::GetRecord(const std::string& key, const engine::Vector2& defaultValue) const {
  const SingleField* f = Find(key);
  return f ? f->GetVector2() : defaultValue;
}
engine::Vector3 RecordTable::GetRecord(const std::string& key, const engine::Vector3& defaultValue) const {
  const SingleField* f = Find(key);
  return f ? f->GetVector3() : defaultValue;
}
engine::Color RecordTable::GetRecord(const std::string& key, const engine::Color& defaultValue) const {
  const SingleField* f = Find(key);
  return f ? f->GetColor() : defaultValue;
}

}  // namespace core
