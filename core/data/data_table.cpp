/*
 * Keeps the rows of a table and resolves their cells. A parsed row holds only a range in its
 * table's cells_, whose pairs point into text_, while cells set by name live in the row itself;
 * Find asks the positional cells first. AddData and SetData both store through Insert, which turns
 * the positional cells of foreign rows into named ones. Because rows point back at their table,
 * moving a table must end in Adopt.
 */
#include "core/data/data_table.h"

#include <algorithm>

#include "core/data/data_error.h"
#include "engine/base/log.h"

namespace core {

// ---- SingleData: cells ----

SingleData::SingleData(const SingleData& other) : m_SingleDataKey(other.m_SingleDataKey), by_name_(other.Cells()) {}

SingleData& SingleData::operator=(const SingleData& other) {
  if (this != &other) {
    auto cells = other.Cells();
    data = nullptr;
    m_SingleDataKey = other.m_SingleDataKey;
    ForgetSpans();
    by_name_ = std::move(cells);
  }
  return *this;
}

std::string_view SingleData::Span(std::size_t i) const {
  // Offsets, unlike pointers, survive a move of text_. With the text "id\tname\n1\tab" the pair
  // (10, 2) gives "ab". Check HasSpan first, as i is not bounded here.
  const auto& [offset, length] = data->cells_[first_cell_ + i];
  return std::string_view(data->text_).substr(offset, length);
}

bool SingleData::HasSpan(std::size_t i) const { return i < cell_count_ && data->cells_[first_cell_ + i].second != 0; }

// Only the length goes to zero; erasing the pair would shift the ranges of the rows stored after
// it.
void SingleData::DropSpan(std::size_t i) { data->cells_[first_cell_ + i].second = 0; }

std::optional<std::string_view> SingleData::Find(std::string_view column) const {
  if (Positional()) {
    if (auto i = data->ColumnIndex(column); i && HasSpan(*i)) return Span(*i);
  }
  for (const auto& [name, text] : by_name_) {
    if (name == column) return std::string_view(text);
  }
  return std::nullopt;
}

void SingleData::Set(std::string_view column, std::string_view text) {
  // Clearing the column first keeps one cell per name and stops an old span from hiding the new
  // text, since Find looks at spans first. A cell set to an empty text still counts as present,
  // unlike an empty span.
  Remove(column);
  by_name_.emplace_back(std::string(column), std::string(text));
}

bool SingleData::Remove(std::string_view column) {
  bool removed = false;
  if (Positional()) {
    if (auto i = data->ColumnIndex(column); i && HasSpan(*i)) {
      DropSpan(*i);
      removed = true;
    }
  }
  for (auto it = by_name_.begin(); it != by_name_.end(); ++it) {
    if (it->first == column) {
      by_name_.erase(it);
      return true;
    }
  }
  return removed;
}

std::vector<std::pair<std::string, std::string>> SingleData::Cells() const {
  std::vector<std::pair<std::string, std::string>> cells;
  if (Positional()) {
    for (std::size_t i = 0; i < SpanCount() && i < data->TableKeys.size(); ++i) {
      if (HasSpan(i)) cells.emplace_back(data->TableKeys[i], Span(i));
    }
  }
  cells.insert(cells.end(), by_name_.begin(), by_name_.end());
  return cells;
}

// ---- DataTable: moves keep the rows' back references right ----

DataTable::DataTable(DataTable&& other) noexcept { *this = std::move(other); }

DataTable& DataTable::operator=(DataTable&& other) noexcept {
  if (this == &other) return *this;
  m_tableName = std::move(other.m_tableName);
  m_defaultValue = std::move(other.m_defaultValue);
  m_noteValue = std::move(other.m_noteValue);
  m_tableTypes = std::move(other.m_tableTypes);
  m_ArraySplitFormat = std::move(other.m_ArraySplitFormat);
  m_tableEnumTypes = std::move(other.m_tableEnumTypes);
  TableKeys = std::move(other.TableKeys);
  TableIDs = std::move(other.TableIDs);
  m_fieldAssetTypes = std::move(other.m_fieldAssetTypes);
  rows_ = std::move(other.rows_);
  column_index_ = std::move(other.column_index_);
  text_ = std::move(other.text_);
  cells_ = std::move(other.cells_);
  other.rows_.Clear();
  other.column_index_.clear();
  // The rows came over still pointing at other; without this their cells would be looked up in the
  // emptied table. DataManager::GetData depends on it when it moves a parsed table into a
  // shared_ptr.
  Adopt();
  return *this;
}

void DataTable::Adopt() {
  rows_.ForEach([this](SingleData& row) { row.data = this; });
}

std::optional<std::size_t> DataTable::ColumnIndex(std::string_view column) const {
  // TableKeys is a public field that callers may change in any way (rename, reorder, add): a hit is checked
  // against the keys, and a stale hit or a miss of a column that the keys do hold rebuilds the index.
  auto it = column_index_.find(column);
  if (it != column_index_.end() && it->second < TableKeys.size() && TableKeys[it->second] == column) return it->second;
  // A miss is final only if the index is as large as the key list and a scan finds no such key;
  // this spares a rebuild for an unknown column.
  if (it == column_index_.end() && column_index_.size() == TableKeys.size() &&
      std::find(TableKeys.begin(), TableKeys.end(), column) == TableKeys.end())
    return std::nullopt;
  column_index_.clear();
  // emplace keeps the first position of a repeated name. Keys id, a, a give 2 index entries
  // against 3 keys, so "a" is column 1 and a lookup of an unknown name rebuilds each time.
  for (std::size_t i = 0; i < TableKeys.size(); ++i) column_index_.emplace(TableKeys[i], i);
  it = column_index_.find(column);
  if (it == column_index_.end()) return std::nullopt;
  return it->second;
}

// ---- DataTable: header maps ----

FieldType DataTable::GetFieldType(std::string_view column) const {
  // The id column reads as String even if m_tableTypes says otherwise; SetFieldType and
  // SetAssetTypes ignore it as well.
  if (!TableKeys.empty() && TableKeys.front() == column) return FieldType::String;
  auto it = m_tableTypes.find(column);
  return it == m_tableTypes.end() ? FieldType::String : it->second;
}

std::string DataTable::GetArraySplitFormat(std::string_view column) const {
  auto it = m_ArraySplitFormat.find(column);
  return it == m_ArraySplitFormat.end() ? std::string() : it->second;
}

namespace {
template <class Map>
std::optional<std::string> Stored(const Map& map, std::string_view column) {
  auto it = map.find(column);
  if (it == map.end()) return std::nullopt;
  return it->second;
}
}  // namespace

std::optional<std::string> DataTable::GetEnumType(std::string_view column) const {
  return Stored(m_tableEnumTypes, column);
}
std::optional<std::string> DataTable::GetDefault(std::string_view column) const {
  return Stored(m_defaultValue, column);
}
std::optional<std::string> DataTable::GetNote(std::string_view column) const { return Stored(m_noteValue, column); }

void DataTable::SetFieldType(std::string_view column, FieldType type, std::optional<std::string_view> enumType) {
  if (!TableKeys.empty() && TableKeys.front() == column) return;
  m_tableTypes.insert_or_assign(std::string(column), type);
  if (enumType) m_tableEnumTypes.insert_or_assign(std::string(column), std::string(*enumType));
}

void DataTable::SetAssetTypes(std::string_view column, DataFieldAssetType kind) {
  if (!TableKeys.empty() && TableKeys.front() == column) return;
  m_fieldAssetTypes.insert_or_assign(std::string(column), kind);
}

void DataTable::SetDefault(std::string_view column, std::string_view text) {
  m_defaultValue.insert_or_assign(std::string(column), std::string(text));
}

void DataTable::SetNote(std::string_view column, std::string_view text) {
  m_noteValue.insert_or_assign(std::string(column), std::string(text));
}

// ---- DataTable: rows ----

const SingleData* DataTable::GetLineFromKey(std::string_view id) const { return rows_.Find(id); }

SingleData* DataTable::GetLineFromKey(std::string_view id) { return rows_.Find(id); }

SingleData& DataTable::Insert(SingleData row, std::string id) {
  // A row that keeps its cells by position in another table takes its names along.
  if (row.data != this && row.Positional()) {
    // Order matters: Cells needs the old table behind row.data for names and texts. Spans left in
    // place would index this table's cells_ and read unrelated text.
    auto cells = row.Cells();
    row.ForgetSpans();
    row.by_name_ = std::move(cells);
  }
  row.data = this;
  row.m_SingleDataKey = id;
  auto [slot, fresh] = rows_.TryEmplace(id);
  // A replaced row keeps its place in the order: setting b again in a, b, c leaves a, b, c.
  if (fresh) TableIDs.push_back(id);
  *slot = std::move(row);
  return *slot;
}

namespace {
// The column name comes from the target table, but a positional row finds it through its own. The
// id is copied because the row is moved from afterwards; the empty test catches an id set by name
// to an empty text.
std::optional<std::string> IdOf(const SingleData& row, const DataTable& table) {
  if (table.TableKeys.empty()) return std::nullopt;
  auto id = row.Find(table.TableKeys.front());
  if (!id || id->empty()) return std::nullopt;
  return std::string(*id);
}
}  // namespace

SingleData& DataTable::AddData(SingleData row) {
  auto id = IdOf(row, *this);
  if (!id) throw DataError("Add SingleData fail! The dataTable dont have MainKey!");
  // Insert would silently replace the row, so a taken id must be refused before it.
  if (rows_.Find(*id)) throw DataError("An item with the same key has already been added. Key: " + *id);
  return Insert(std::move(row), std::move(*id));
}

SingleData& DataTable::SetData(SingleData row) {
  auto id = IdOf(row, *this);
  if (!id) throw DataError("Add SingleData fail! The dataTable dont have MainKeyKey!");
  return Insert(std::move(row), std::move(*id));
}

void DataTable::RemoveData(std::string_view id) {
  if (!rows_.Erase(id)) throw DataError("The given key '" + std::string(id) + "' was not present in the table.");
  for (auto pos = TableIDs.begin(); pos != TableIDs.end(); ++pos) {
    if (*pos == id) {
      // Insert lists an id only for a fresh row, so one match is enough; erase invalidates pos,
      // and the break stops its use.
      TableIDs.erase(pos);
      break;
    }
  }
}

}  // namespace core
