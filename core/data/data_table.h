#pragma once
// DataTable: a tab-separated text table with header rows, and SingleData, one of its rows.
//
// Table text: a key row naming the columns (the first is the id column), then header rows in any order
// ("type": value type of each column, "note", "default": the cell read when a row has none), then one data
// row per record. Lines end in CR, LF or CR LF; cells are cut at tabs, except inside a stretch opened and
// closed by a double quote (the quotes stay in the cell). Cells match columns by position among the
// non-empty key cells, so a blank key cell shifts the later columns.
//
// Analysis reads outside input (downloaded tables too): every malformed text is a DataError with the stage,
// line and column of the fault, never a crash; work is linear in the text.
//
// Main thread only.

#include "core/data/field_type.h"
#include "core/data/parse_tool.h"
#include "core/data/row_store.h"
#include "engine/base/text.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace core {

class DataTable;

// The fields of types that getters can read with GetEnum<T>: specialise with a static
// `std::optional<T> FromName(std::string_view)` (exact member name). Numbers are always accepted.
template <class T>
struct EnumNames;

template <>
struct EnumNames<FieldType> {
  static std::optional<FieldType> FromName(std::string_view s) { return FieldTypeFromName(s); }
};

// One row: the non-empty cells of its line by column name. A row read by the parser keeps its cells by
// column position and takes the names from its table; a row built by a caller keeps names of its own.
class SingleData {
 public:
  SingleData() = default;
  // A copy is a row of its own: it keeps the cells and the id but belongs to no table, so it can never
  // reach a table that has gone.
  SingleData(const SingleData& other);
  SingleData& operator=(const SingleData& other);
  SingleData(SingleData&&) noexcept = default;
  SingleData& operator=(SingleData&&) noexcept = default;

  const DataTable* data = nullptr;  // the owning table (not owned); null for a row not in a table
  std::string m_SingleDataKey;      // the row id

  // The cell text of a column; empty when the row has no cell for it.
  std::optional<std::string_view> Find(std::string_view column) const;
  bool Contains(std::string_view column) const { return Find(column).has_value(); }
  // Adds or replaces a cell.
  void Set(std::string_view column, std::string_view text);
  bool Remove(std::string_view column);
  // Every cell, in column order for parsed rows, then in the order they were set.
  std::vector<std::pair<std::string, std::string>> Cells() const;

  // Typed getters: the row's cell, else the column default, converted; see the cell conversion rules.
  int GetInt(std::string_view column) const;
  std::vector<int> GetIntArray(std::string_view column) const;
  float GetFloat(std::string_view column) const;
  std::vector<float> GetFloatArray(std::string_view column) const;
  bool GetBool(std::string_view column) const;
  std::vector<bool> GetBoolArray(std::string_view column) const;
  std::optional<std::string> GetString(std::string_view column) const;
  engine::Vector2 GetVector2(std::string_view column) const;
  std::vector<engine::Vector2> GetVector2Array(std::string_view column) const;
  engine::Vector3 GetVector3(std::string_view column) const;
  std::vector<engine::Vector3> GetVector3Array(std::string_view column) const;
  engine::Color GetColor(std::string_view column) const;
  std::vector<std::string> GetStringArray(std::string_view column) const;
  // A nested array with the column's type and separators.
  NestedArray GetArray(std::string_view column) const;

  // A member of enumeration T by exact name or by number.
  template <class T>
  T GetEnum(std::string_view column) const {
    return static_cast<T>(GetEnumNumber(column, [](std::string_view s) -> std::optional<long long> {
      if (auto v = EnumNames<T>::FromName(s)) return static_cast<long long>(*v);
      return std::nullopt;
    }));
  }

 private:
  friend class DataTable;
  friend class TableParser;
  using NameLookup = std::optional<long long> (*)(std::string_view);
  long long GetEnumNumber(std::string_view column, NameLookup lookup) const;
  // The text a getter converts (cell, else default); throws the "not found" error in form A or B.
  std::string_view Lookup(std::string_view column, bool formA) const;
  std::string TableName() const;

  // A parsed row keeps its cells by column position: `cell_count_` spans from `first_cell_` on in its table's
  // cell array, each a piece of the table's one copy of the text (an empty span is no cell). Parsing a row
  // then costs no allocation of its own beyond its place in the table.
  std::uint32_t first_cell_ = 0;
  std::uint32_t cell_count_ = 0;
  bool Positional() const { return data && cell_count_ > 0; }
  std::size_t SpanCount() const { return cell_count_; }
  std::string_view Span(std::size_t i) const;
  bool HasSpan(std::size_t i) const;
  void DropSpan(std::size_t i);
  void ForgetSpans() { first_cell_ = cell_count_ = 0; }
  std::vector<std::pair<std::string, std::string>> by_name_;  // cells set by name
};

class DataTable {
 public:
  static constexpr char kSeparator = '\t';
  static constexpr std::string_view kLineEnd = "\r\n";
  static constexpr std::string_view kDefaultLabel = "default";
  static constexpr std::string_view kNoteLabel = "note";
  static constexpr std::string_view kTypeLabel = "type";
  static constexpr char kEnumSeparator = '|';
  static constexpr char kAssetSeparator = '&';

  DataTable() = default;
  DataTable(DataTable&& other) noexcept;
  DataTable& operator=(DataTable&& other) noexcept;
  DataTable(const DataTable&) = delete;
  DataTable& operator=(const DataTable&) = delete;

  static DataTable Analysis(std::string_view text);
  // The same, for a text that may be missing: a missing text is a parse error.
  static DataTable AnalysisNullable(const std::optional<std::string>& text);
  static std::string Serialize(const DataTable& table);

  FieldType GetFieldType(std::string_view column) const;
  std::string GetArraySplitFormat(std::string_view column) const;  // the declared extra separators
  std::optional<std::string> GetEnumType(std::string_view column) const;
  std::optional<std::string> GetDefault(std::string_view column) const;
  std::optional<std::string> GetNote(std::string_view column) const;
  void SetFieldType(std::string_view column, FieldType type, std::optional<std::string_view> enumType = {});
  void SetAssetTypes(std::string_view column, DataFieldAssetType kind);
  void SetDefault(std::string_view column, std::string_view text);
  void SetNote(std::string_view column, std::string_view text);

  const SingleData* GetLineFromKey(std::string_view id) const;
  SingleData* GetLineFromKey(std::string_view id);
  // Stores a new row under its id cell; throws when the id cell is empty or the id is taken.
  SingleData& AddData(SingleData row);
  // Stores or replaces the row under its id cell.
  SingleData& SetData(SingleData row);
  // Throws when the id is not in the table.
  void RemoveData(std::string_view id);
  std::size_t Count() const { return rows_.Size(); }

  // Fields, as the rest of the system reads them.
  std::string m_tableName;
  std::map<std::string, std::string, std::less<>> m_defaultValue;
  std::map<std::string, std::string, std::less<>> m_noteValue;
  std::map<std::string, FieldType, std::less<>> m_tableTypes;
  std::map<std::string, std::string, std::less<>> m_ArraySplitFormat;  // one separator per character
  std::map<std::string, std::string, std::less<>> m_tableEnumTypes;
  std::vector<std::string> TableKeys;  // column names in file order; the first is the id column
  std::vector<std::string> TableIDs;   // row ids in the order rows were added
  std::map<std::string, DataFieldAssetType, std::less<>> m_fieldAssetTypes;

 private:
  friend class SingleData;
  friend class TableParser;
  std::optional<std::size_t> ColumnIndex(std::string_view column) const;
  SingleData& Insert(SingleData row, std::string id);
  void Adopt();

  // Rows never move in the store, so row addresses stay valid while the row is in the table.
  RowStore<SingleData> rows_;
  // What parsed rows read their cells from: the analysed text, and per row its cells' (offset, length) in it.
  // Both only grow while the table lives. A row's Remove clears its own span, hence mutable.
  std::string text_;
  mutable std::vector<std::pair<std::uint32_t, std::uint32_t>> cells_;
  // Column name -> position, for the rows that keep their cells by position.
  mutable std::unordered_map<std::string, std::size_t, engine::TextHash, std::equal_to<>> column_index_;
};

}  // namespace core
