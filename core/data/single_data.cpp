// The typed getters of a table row: the cell, else the column default, converted, with framed errors.
#include "core/data/data_error.h"
#include "core/data/data_table.h"
#include "engine/base/log.h"

namespace core {
namespace {

// How a getter names itself in its errors.
struct Getter {
  std::string_view name;
  std::string_view label;  // the text between the table name and the column name
  // The text quoted is the cell or default as it stood before conversion.
  bool showText;           // whether the converted text is quoted in the error
  // Used by Lookup alone: true puts the table name before the column in the message, false after
  // it.
  bool formA;              // the "not found" wording of the integer getters
};

// The labels differ in spaces and colons from entry to entry, so merging them would alter the
// messages.
constexpr Getter kGetInt{"GetInt", "<- key : ->", true, true};
constexpr Getter kGetIntArray{"GetIntArray", "<- key : ->", true, true};
constexpr Getter kGetFloat{"GetFloat", "<- key :->", false, false};
constexpr Getter kGetFloatArray{"GetFloatArray", "<- key :->", false, false};
constexpr Getter kGetBool{"GetBool", "<- key->", true, false};
constexpr Getter kGetBoolArray{"GetBoolArray", "<- key :->", false, false};
constexpr Getter kGetString{"GetString", "<- key->", false, false};
constexpr Getter kGetVector2{"GetVector2", "<- key->", false, false};
constexpr Getter kGetVector2Array{"GetVector2Array", "<- key->", false, false};
constexpr Getter kGetVector3{"GetVector3", "<- key->", false, false};
constexpr Getter kGetVector3Array{"GetVector3Array", "<- key->", false, false};
constexpr Getter kGetColor{"GetColor", "<- key->", false, false};
constexpr Getter kGetStringArray{"GetStringArray", "<- key->", false, false};
// GetArray reports itself as GetStringArray2, so a name in a message need not match the method
// called.
constexpr Getter kGetArray{"GetStringArray2", "<- key->", false, false};
constexpr Getter kGetEnum{"GetEnum", "<- key->", false, false};

}  // namespace

// A row without a table gives an empty name, so errors can be built for it too.
std::string SingleData::TableName() const { return data ? data->m_tableName : std::string(); }

// A cell that Find returns wins whatever its text, even an empty one; the column default is used
// only when there is no cell. The view does not own its text, so the getters convert it at once.
std::string_view SingleData::Lookup(std::string_view column, bool formA) const {
  if (auto cell = Find(column)) return *cell;
  if (data) {
    if (auto it = data->m_defaultValue.find(column); it != data->m_defaultValue.end()) return it->second;
  }
  // Reached with no cell and no default, or with no cell and no table; the copy is made only on
  // this failing path.
  std::string c(column);
  if (formA) {
    throw DataError("Don't Exist Value or DefaultValue TableName is :->" + TableName() + "<- key : ->" + c +
                    "<-  singleDataName : ->" + m_SingleDataKey + "<-");
  }
  throw DataError("Don't Exist Value or DefaultValue by ->" + c + "<- TableName is : ->" + TableName() +
                  "<- singleDataName : ->" + m_SingleDataKey + "<-");
}

namespace {

// Runs the conversion and turns a std::exception from it into one DataError that names table,
// column and row and ends with the cause. The getters call Lookup before this, so its not-found
// error is not framed a second time.
template <class F>
auto Read(const SingleData& row, std::string_view text, const Getter& g, std::string_view column,
          const std::string& table, F convert) {
  try {
    return convert(text);
  } catch (const std::exception& cause) {
    // For GetInt on table "Unit", column "hp", row "7" and text "x" this builds "SingleData GetInt
    // Error TableName is :->Unit<- key : ->hp<-  singleDataName : ->7<- content: ->x<- " with the
    // cause on the next line.
    std::string message = "SingleData ";
    message += g.name;
    message += " Error TableName is :->" + table;
    message += g.label;
    message += column;
    message += "<-  singleDataName : ->" + row.m_SingleDataKey;
    if (g.showText) {
      message += "<- content: ->";
      message += text;
    }
    message += "<- \n" + engine::ExceptionText(cause);
    throw DataError(message);
  }
}

}  // namespace

// Convert is called inside a lambda rather than passed by name, which also works for a function
// that is overloaded or has default arguments. G must be the entry of the same getter, since both
// error texts depend on it.
#define PLANET_GETTER(Type, Method, G, Convert)                                            \
  Type SingleData::Method(std::string_view column) const {                                 \
    auto text = Lookup(column, G.formA);                                                   \
    return Read(*this, text, G, column, TableName(), [](std::string_view t) { return Convert(t); }); \
  }

PLANET_GETTER(int, GetInt, kGetInt, ParseTool::GetInt)
PLANET_GETTER(std::vector<int>, GetIntArray, kGetIntArray, ParseTool::String2IntArray)
PLANET_GETTER(float, GetFloat, kGetFloat, ParseTool::GetFloat)
PLANET_GETTER(std::vector<float>, GetFloatArray, kGetFloatArray, ParseTool::String2FloatArray)
PLANET_GETTER(bool, GetBool, kGetBool, ParseTool::GetBool)
PLANET_GETTER(std::vector<bool>, GetBoolArray, kGetBoolArray, ParseTool::String2BoolArray)
PLANET_GETTER(std::optional<std::string>, GetString, kGetString, ParseTool::GetString)
PLANET_GETTER(engine::Vector2, GetVector2, kGetVector2, ParseTool::String2Vector2)
PLANET_GETTER(std::vector<engine::Vector2>, GetVector2Array, kGetVector2Array, ParseTool::String2Vector2Array)
PLANET_GETTER(engine::Vector3, GetVector3, kGetVector3, ParseTool::String2Vector3)
PLANET_GETTER(std::vector<engine::Vector3>, GetVector3Array, kGetVector3Array, ParseTool::String2Vector3Array)
PLANET_GETTER(engine::Color, GetColor, kGetColor, ParseTool::String2Color)
PLANET_GETTER(std::vector<std::string>, GetStringArray, kGetStringArray, ParseTool::String2StringArray)

#undef PLANET_GETTER

NestedArray SingleData::GetArray(std::string_view column) const {
  auto text = Lookup(column, kGetArray.formA);
  // The element type and separators belong to the column and are known only at run time, so this
  // getter cannot use the macro with its one-argument converters. Without a table the elements are
  // read as strings.
  FieldType type = data ? data->GetFieldType(column) : FieldType::String;
  std::string separators = data ? data->GetArraySplitFormat(column) : std::string();
  return Read(*this, text, kGetArray, column, TableName(),
              [&](std::string_view t) { return ParseTool::String2Array(type, t, separators); });
}

long long SingleData::GetEnumNumber(std::string_view column, NameLookup lookup) const {
  auto text = Lookup(column, kGetEnum.formA);
  return Read(*this, text, kGetEnum, column, TableName(), [&](std::string_view t) -> long long {
    // The name is tried before the number. A text "3" that lookup does not know gives 3, with no
    // test that a member has that value.
    if (auto v = lookup(t)) return *v;
    try {
      return ParseTool::GetInt(t);
    } catch (const std::exception&) {
      // Replaces the integer parser's error, which would speak of a bad number where a name was
      // expected. It is thrown inside the callback, so Read adds it as the cause to the framed
      // message.
      throw DataError("Requested value '" + std::string(t) + "' was not found.");
    }
  });
}

}  // namespace core
