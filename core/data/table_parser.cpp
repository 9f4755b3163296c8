// DataTable::Analysis and DataTable::Serialize: the table text format.
#include "core/data/data_error.h"
#include "core/data/data_table.h"
#include "engine/base/log.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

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
                      " 行:" + std::to_string(piece_ / 2) + " 列：" + std::to_string(cell_) + " key:->" + key_ +
                      "<- PropertyName：->" + property_ + "<-\n" + engine::ExceptionText(cause));
    }
  }

 private:
  // What a byte means to the cutter; most bytes mean nothing, and the cutter skips runs of those in a tight loop.
  enum ByteClass : std::uint8_t { kPlain = 0, kTab = 1, kQuote = 2, kLineEnd = 3 };
  static constexpr auto kClasses = [] {
    std::array<std::uint8_t, 256> c{};
    c[static_cast<unsigned char>(DataTable::kSeparator)] = kTab;
    c['"'] = kQuote;
    c['\r'] = kLineEnd;
    c['\n'] = kLineEnd;
    return c;
  }();

  // The first byte from `p` on that is not plain (or `end`): sixteen bytes a step where the processor allows.
  static const char* SkipPlain(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8(DataTable::kSeparator), quote = _mm_set1_epi8('"');
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, quote)),
                                       _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
      if (const int bits = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(bits));
      p += 16;
    }
#endif
    while (p != end && kClasses[static_cast<unsigned char>(*p)] == kPlain) ++p;
    return p;
  }

  // Cuts the line that starts at `at` into cells, in one pass: tabs cut, except inside a stretch that a double
  // quote opens and the next one closes; CR or LF ends the line, quoted or not. Returns where the line ends
  // (npos at the end of the text).
  std::size_t CutLine(std::string_view text, std::size_t at) {
    cells_.clear();
    const char* const base = text.data();
    const char* p = base + at;
    const char* const end = base + text.size();
    const char* start = p;
    bool quoted = false;
    for (;;) {
      p = SkipPlain(p, end);
      if (p == end) {
        cells_.emplace_back(start, static_cast<std::size_t>(p - start));
        return std::string_view::npos;
      }
      if (*p == DataTable::kSeparator) {
        if (!quoted) {
          cells_.emplace_back(start, static_cast<std::size_t>(p - start));
          start = p + 1;
        }
      } else if (*p == '"') {
        quoted = !quoted;
      } else {  // CR or LF
        cells_.emplace_back(start, static_cast<std::size_t>(p - start));
        return static_cast<std::size_t>(p - base);
      }
      ++p;
    }
  }

  void Parse(std::string_view input) {
    stage_ = "解析Key";
    if (input.size() > UINT32_MAX) throw DataError("A table text is longer than 4 GiB");
    // The table keeps one copy of the text; its rows' cells are spans of it.
    t_.text_.assign(input);
    const std::string_view text = t_.text_;
    // One row a line at most: size the containers once.
    std::size_t lines = 0;
    for (const char* p = text.data(), *end = p + text.size();
         (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) != nullptr; ++p)
      ++lines;  // memchr leaps over a line at a time: cheaper than testing every byte
    t_.rows_.reserve(lines);
    t_.TableIDs.reserve(lines);
    bool header = true;
    std::size_t at = 0;
    for (piece_ = 0;; ++piece_) {
      const std::size_t end = CutLine(text, at);
      const bool empty = cells_.size() == 1 && cells_.front().empty();
      if (piece_ == 0) {
        ReadKeys();
        t_.cells_.reserve(lines * t_.TableKeys.size());
      } else if (!empty) {
        std::string_view first = cells_.front();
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
          ReadRow(text);
        }
      }
      if (end == std::string_view::npos) break;
      at = end + 1;
    }
  }

  void ReadKeys() {
    for (cell_ = 0; cell_ < cells_.size(); ++cell_) {
      std::string_view name = cells_[cell_];
      if (name.empty()) continue;  // names no column: later cells shift left
      if (t_.column_index_.count(name)) {
        throw DataError("An item with the same key has already been added. Key: " + std::string(name));
      }
      t_.column_index_.emplace(std::string(name), t_.TableKeys.size());
      t_.TableKeys.emplace_back(name);
    }
  }

  void StartRow() {
    key_.clear();
    property_.clear();
  }

  // A "note" or "default" row: a new map from position 0 on, so the id column gets the label itself.
  void ReadTexts(std::map<std::string, std::string, std::less<>>& target) {
    StartRow();
    std::map<std::string, std::string, std::less<>> values;
    std::size_t n = std::min(cells_.size(), t_.TableKeys.size());
    for (cell_ = 0; cell_ < n; ++cell_) {
      if (cells_[cell_].empty()) continue;
      property_ = t_.TableKeys[cell_];
      values.insert_or_assign(property_, std::string(cells_[cell_]));
    }
    target = std::move(values);
  }

  void ReadTypes() {
    StartRow();
    t_.m_tableTypes.clear();
    std::size_t n = std::min(cells_.size(), t_.TableKeys.size());
    for (cell_ = 1; cell_ < n; ++cell_) {
      if (cells_[cell_].empty()) continue;
      property_ = t_.TableKeys[cell_];
      ReadTypeCell(property_, cells_[cell_]);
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

  void ReadRow(std::string_view text) {
    StartRow();
    std::size_t columns = t_.TableKeys.size();
    key_ = std::string(cells_.front());
    cell_ = 0;
    if (columns == 0) throw DataError("The key row names no column, so a data row has no columns");
    if (cells_.size() < columns) {
      cell_ = cells_.size();
      throw DataError("A data row has " + std::to_string(cells_.size()) + " cells for " + std::to_string(columns) +
                      " columns");
    }
    cell_ = 0;
    property_ = t_.TableKeys.front();
    if (key_.empty()) throw DataError("Add SingleData fail! The dataTable dont have MainKey!");
    if (t_.cells_.size() + columns > UINT32_MAX) throw DataError("A table has more than 4 G cells");
    auto [slot, fresh] = t_.rows_.try_emplace(key_);
    if (!fresh) throw DataError("An item with the same key has already been added. Key: " + key_);
    SingleData& row = slot->second;
    row.data = &t_;
    row.m_SingleDataKey = key_;
    row.first_cell_ = static_cast<std::uint32_t>(t_.cells_.size());
    row.cell_count_ = static_cast<std::uint32_t>(columns);
    for (std::size_t j = 0; j < columns; ++j) {
      auto offset = static_cast<std::size_t>(cells_[j].data() - text.data());
      t_.cells_.emplace_back(static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(cells_[j].size()));
    }
    t_.TableIDs.push_back(key_);
  }

  DataTable& t_;
  std::vector<std::string_view> cells_;
  std::string_view stage_ = "解析Key";
  std::size_t piece_ = 0;
  std::size_t cell_ = 0;
  std::string key_;
  std::string property_;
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
