// DataTable::Analysis and DataTable::Serialize: the table text format.
#include "core/data/data_error.h"
#include "core/data/data_table.h"
#include "engine/base/log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core {

class TableParser {
 public:
  explicit TableParser(DataTable& table) : t_(table) {}

  void Run(std::string_view text) {
    try {
      Parse(text);
    } catch (const std::exception& cause) {
      throw DataError(std::string("DataTable Analysis Error: 错误位置：") + std::string(stage_) +
                      " 行:" + std::to_string(piece_ / 2) + " 列：" + std::to_string(cell_) + " key:->" + std::string(key_) +
                      "<- PropertyName：->" + std::string(property_) + "<-\n" + engine::ExceptionText(cause));
    }
  }

 private:
  using Cells = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

  // Cuts the line that starts at `at` into cells and appends them to `out` as (offset, length) in `text`, in
  // one pass: tabs cut, except inside a stretch that a double quote opens and the next one closes; CR or LF
  // ends the line, quoted or not. Returns where the line ends (npos at the end of the text).
  //
  // Sixteen bytes a step where the processor allows: one load gives the tabs, quotes and line ends of the
  // block as bit masks, and a block without quotes (nearly all of them) is cut by walking its tab bits.
  static std::size_t CutLine(std::string_view text, std::size_t at, Cells& out) {
    const char* const base = text.data();
    const char* const end = base + text.size();
    const char* p = base + at;
    const char* start = p;
    bool quoted = false;
    auto cut = [&](const char* q) {
      out.emplace_back(static_cast<std::uint32_t>(start - base), static_cast<std::uint32_t>(q - start));
      start = q + 1;
    };
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8(DataTable::kSeparator), quote = _mm_set1_epi8('"');
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; end - p >= 16; p += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const auto tabs = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab)));
      const auto quotes = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, quote)));
      const auto ends =
          static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
      if (quotes == 0 && !quoted) {
        const unsigned before = ends ? (ends & (0u - ends)) - 1 : 0xFFFFu;  // the bytes before the line end
        for (unsigned m = tabs & before; m; m &= m - 1) cut(p + __builtin_ctz(m));
        if (ends) {
          cut(p + __builtin_ctz(ends));
          return static_cast<std::size_t>(p - base) + static_cast<std::size_t>(__builtin_ctz(ends));
        }
        continue;
      }
      for (unsigned m = tabs | quotes | ends; m; m &= m - 1) {
        const unsigned bit = m & (0u - m);
        const char* q = p + __builtin_ctz(m);
        if (ends & bit) {
          cut(q);
          return static_cast<std::size_t>(q - base);
        }
        if (quotes & bit) {
          quoted = !quoted;
        } else if (!quoted) {
          cut(q);
        }
      }
    }
#endif
    for (; p != end; ++p) {
      const char c = *p;
      if (c == '\r' || c == '\n') {
        cut(p);
        return static_cast<std::size_t>(p - base);
      }
      if (c == '"') {
        quoted = !quoted;
      } else if (c == DataTable::kSeparator && !quoted) {
        cut(p);
      }
    }
    cut(end);
    return std::string_view::npos;
  }

  std::string_view Cell(std::size_t i) const {
    const auto& [offset, length] = t_.cells_[line_ + i];
    return text_.substr(offset, length);
  }
  std::size_t CellCount() const { return t_.cells_.size() - line_; }

  void Parse(std::string_view input) {
    stage_ = "解析Key";
    if (input.size() > UINT32_MAX) throw DataError("A table text is longer than 4 GiB");
    // The table keeps one copy of the text; its rows' cells are spans of it.
    t_.text_.assign(input);
    text_ = t_.text_;
    // One row a line at most: size the containers once.
    std::size_t lines = 0;
    for (const char* p = text_.data(), *end = p + text_.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr; ++p)
      ++lines;  // memchr leaps over a line at a time: cheaper than testing every byte
    // Each line is cut straight onto the end of the table's cell array: a data row keeps its cells there, and
    // every other line gives them back.
    bool header = true;
    std::size_t at = 0;
    for (piece_ = 0;; ++piece_) {
      line_ = t_.cells_.size();
      const std::size_t end = CutLine(text_, at, t_.cells_);
      const bool empty = CellCount() == 1 && Cell(0).empty();
      bool kept = false;
      if (piece_ == 0) {
        ReadKeys();
        Reserve(lines);
      } else if (!empty) {
        std::string_view first = Cell(0);
        if (header && first == DataTable::kNoteLabel) {
          stage_ = "解析注释";
          ReadTexts(t_.m_noteValue);
        } else if (header && first == DataTable::kDefaultLabel) {
          stage_ = "解析默认值";
          ReadTexts(t_.m_defaultValue);
        } else if (header && first == DataTable::kTypeLabel) {
          stage_ = "解析类型";
          ReadTypes();
        } else {
          if (header) stage_ = "解析正文";
          header = false;
          ReadRow();
          kept = true;
        }
      }
      if (!kept) t_.cells_.resize(line_);
      if (end == std::string_view::npos) break;
      at = end + 1;
    }
  }

  // Sizes the rows, ids and cells once for the most rows the text can hold: a data row takes a line and at
  // least one byte per column and its line end, so a text of blank lines or a very wide key row reserves
  // no more than the text's size.
  void Reserve(std::size_t lines) {
    const std::size_t columns = t_.TableKeys.size();
    const std::size_t rows = std::min(lines + 1, text_.size() / (columns + 1) + 1);
    t_.rows_.Reserve(rows);
    t_.TableIDs.reserve(rows);
    t_.cells_.reserve(CellCount() + rows * columns);
  }

  void ReadKeys() {
    for (cell_ = 0; cell_ < CellCount(); ++cell_) {
      std::string_view name = Cell(cell_);
      if (name.empty()) continue;  // names no column: later cells shift left
      if (t_.column_index_.count(name)) {
        throw DataError("An item with the same key has already been added. Key: " + std::string(name));
      }
      t_.column_index_.emplace(std::string(name), t_.TableKeys.size());
      t_.TableKeys.emplace_back(name);
    }
  }

  void StartRow() {
    key_ = {};
    property_ = {};
  }

  // A "note" or "default" row: a new map from position 0 on, so the id column gets the label itself.
  void ReadTexts(std::map<std::string, std::string, std::less<>>& target) {
    StartRow();
    std::map<std::string, std::string, std::less<>> values;
    std::size_t n = std::min(CellCount(), t_.TableKeys.size());
    for (cell_ = 0; cell_ < n; ++cell_) {
      if (Cell(cell_).empty()) continue;
      property_ = t_.TableKeys[cell_];
      values.insert_or_assign(std::string(property_), std::string(Cell(cell_)));
    }
    target = std::move(values);
  }

  void ReadTypes() {
    StartRow();
    t_.m_tableTypes.clear();
    std::size_t n = std::min(CellCount(), t_.TableKeys.size());
    for (cell_ = 1; cell_ < n; ++cell_) {
      if (Cell(cell_).empty()) continue;
      property_ = t_.TableKeys[cell_];
      ReadTypeCell(t_.TableKeys[cell_], Cell(cell_));
    }
  }

  // TypeName[separators]|EnumTypeName&AssetKind; cut at "&", then "|", then "[".
  void ReadTypeCell(const std::string& column, std::string_view cell) {
    std::string_view typePart = cell;
    std::optional<std::string_view> assetPart;
    if (auto amp = cell.find(DataTable::kAssetSeparator); amp != std::string_view::npos) {
      typePart = cell.substr(0, amp);
      auto rest = cell.substr(amp + 1);
      assetPart = rest.substr(0, rest.find(DataTable::kAssetSeparator));
    }
    std::string_view typeName = typePart;
    std::optional<std::string_view> enumName;
    if (auto bar = typePart.find(DataTable::kEnumSeparator); bar != std::string_view::npos) {
      typeName = typePart.substr(0, bar);
      auto rest = typePart.substr(bar + 1);
      enumName = rest.substr(0, rest.find(DataTable::kEnumSeparator));
    }
    std::optional<std::string> separators;
    if (auto open = typeName.find('['); open != std::string_view::npos) {
      auto rest = typeName.substr(open + 1);
      rest = rest.substr(0, rest.find('['));
      std::string seps;
      for (char c : rest) {
        if (c != ']') seps += c;
      }
      separators = std::move(seps);
      typeName = typeName.substr(0, open);
    }

    auto type = FieldTypeFromName(typeName);
    if (!type) TypeFailure(cell, "Requested value '" + std::string(typeName) + "' was not found.");
    auto kind = DataFieldAssetType::Data;
    if (assetPart) {
      auto parsed = AssetTypeFromName(*assetPart);
      if (!parsed) TypeFailure(cell, "Requested value '" + std::string(*assetPart) + "' was not found.");
      kind = *parsed;
    }

    // The type map is new for each type row, but separators, enumeration names and asset kinds add up:
    // declaring a column twice is an error.
    t_.m_tableTypes.insert_or_assign(column, *type);
    if (separators) AddOnce(t_.m_ArraySplitFormat, column, std::move(*separators));
    if (enumName) AddOnce(t_.m_tableEnumTypes, column, std::string(*enumName));
    AddOnce(t_.m_fieldAssetTypes, column, kind);
  }

  [[noreturn]] static void TypeFailure(std::string_view cell, const std::string& inner) {
    throw DataError("AnalysisFieldType Exception: " + std::string(cell) + "\n" + inner);
  }

  template <class Map, class V>
  static void AddOnce(Map& map, const std::string& column, V value) {
    if (!map.emplace(column, std::move(value)).second) {
      throw DataError("An item with the same key has already been added. Key: " + column);
    }
  }

  // A data row keeps the first `columns` of its cells where the cutter put them, at the end of the table's cell
  // array; cells past the last column are dropped.
  void ReadRow() {
    StartRow();
    const std::size_t columns = t_.TableKeys.size();
    const std::size_t count = CellCount();
    key_ = Cell(0);
    cell_ = 0;
    if (columns == 0) throw DataError("The key row names no column, so a data row has no columns");
    if (count < columns) {
      cell_ = count;
      throw DataError("A data row has " + std::to_string(count) + " cells for " + std::to_string(columns) +
                      " columns");
    }
    property_ = t_.TableKeys.front();
    if (key_.empty()) throw DataError("Add SingleData fail! The dataTable dont have MainKey!");
    if (line_ + columns > UINT32_MAX) throw DataError("A table has more than 4 G cells");
    auto [row, fresh] = t_.rows_.TryEmplace(key_);
    if (!fresh) throw DataError("An item with the same key has already been added. Key: " + std::string(key_));
    row->data = &t_;
    row->m_SingleDataKey = key_;
    row->first_cell_ = static_cast<std::uint32_t>(line_);
    row->cell_count_ = static_cast<std::uint32_t>(columns);
    t_.cells_.resize(line_ + columns);
    t_.TableIDs.emplace_back(key_);
  }

  DataTable& t_;
  std::string_view text_;  // the table's copy of the text
  std::size_t line_ = 0;   // where the current line's cells start in the table's cell array
  std::string_view stage_ = "解析Key";
  std::size_t piece_ = 0;
  std::size_t cell_ = 0;
  // For the error text: views of the table's text and of its column names, which live as long as the table.
  std::string_view key_;
  std::string_view property_;
};

DataTable DataTable::Analysis(std::string_view text) {
  DataTable table;
  TableParser(table).Run(text);
  return table;
}

DataTable DataTable::AnalysisNullable(const std::optional<std::string>& text) {
  if (!text) {
    throw DataError(std::string("DataTable Analysis Error: 错误位置：解析Key 行:0 列：0 key:-><- PropertyName：-><-\n") +
                    engine::ExceptionText(DataError("Value cannot be null. (Parameter 'text')")));
  }
  return Analysis(std::string_view(*text));
}

std::string DataTable::Serialize(const DataTable& table) {
  const auto& keys = table.TableKeys;
  std::string out;
  auto line = [&](auto&& write) {
    write();
    out += kLineEnd;
  };
  line([&] {
    for (std::size_t i = 0; i < keys.size(); ++i) {
      if (i) out += kSeparator;
      out += keys[i];
    }
  });
  line([&] {
    out += kTypeLabel;
    if (table.m_tableTypes.empty()) return;
    for (std::size_t i = 1; i < keys.size(); ++i) {
      out += kSeparator;
      const auto& column = keys[i];
      auto type = table.m_tableTypes.find(column);
      out += type == table.m_tableTypes.end() ? FieldTypeName(FieldType::String) : FieldTypeName(type->second);
      if (type != table.m_tableTypes.end()) {
        if (auto seps = table.m_ArraySplitFormat.find(column); seps != table.m_ArraySplitFormat.end()) {
          out += '[';
          out += seps->second;
          out += ']';
        }
        if (auto e = table.m_tableEnumTypes.find(column); e != table.m_tableEnumTypes.end()) {
          out += kEnumSeparator;
          out += e->second;
        }
      }
      if (auto kind = table.m_fieldAssetTypes.find(column);
          kind != table.m_fieldAssetTypes.end() && kind->second != DataFieldAssetType::Data) {
        out += kAssetSeparator;
        out += AssetTypeName(kind->second);
      }
    }
  });
  auto texts = [&](std::string_view label, const std::map<std::string, std::string, std::less<>>& map) {
    line([&] {
      out += label;
      if (map.empty()) return;
      for (std::size_t i = 1; i < keys.size(); ++i) {
        out += kSeparator;
        if (auto it = map.find(keys[i]); it != map.end()) out += it->second;
      }
    });
  };
  texts(kNoteLabel, table.m_noteValue);
  texts(kDefaultLabel, table.m_defaultValue);
  for (const auto& id : table.TableIDs) {
    const SingleData* row = table.GetLineFromKey(id);
    line([&] {
      for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i) out += kSeparator;
        if (!row) continue;
        auto cell = row->Find(keys[i]);
        if (!cell) continue;
        auto def = table.m_defaultValue.find(keys[i]);
        std::string_view defText = def == table.m_defaultValue.end() ? std::string_view() : def->second;
        if (*cell != defText) out += *cell;
      }
    });
  }
  return out;
}

}  // namespace core
