/*
 * Parses the two schema texts into the tables that encoding and decoding look up. ReadProtocolInfo
 * walks the lines with a small state machine, then links nested types in a second pass, so a block
 * may name itself or one defined further down. ReadMethodNameInfo fills three maps in step: id to
 * name, name to id, and 16-bit wire id to name. The two readers share no table, so either may run
 * first.
 */
#include "online/protocol_schema.h"

#include <cctype>
#include <charconv>
#include <unordered_set>

#include "engine/base/log.h"

namespace online {

namespace {

// The cast matters for bytes of UTF-8 text: isalnum is undefined for negative values.
bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The words are views into the line and live only as long as the text behind it.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Cuts a name from what follows it: "time=1;" gives "time". The result is empty when the first
// character is not a word character.
std::string_view LeadingWord(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && IsWordChar(text[n])) ++n;
  return text.substr(0, n);
}

// Calls `line(number, text)` for every line feed separated line, a trailing carriage return removed.
template <class F>
void ForEachLine(std::string_view content, F&& line) {
  int number = 0;
  std::size_t start = 0;
  // With <= the part after a final line feed counts as a line too: "a\n" gives "a" and an empty
  // line. The loop still ends, because start becomes size + 1 after the last part.
  while (start <= content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    std::string_view text = content.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line(++number, text);
    start = end + 1;
  }
}

// The name of a block opened by `line`: the word after "message" and one whitespace character at the start.
std::string_view BlockName(std::string_view line) {
  constexpr std::string_view kMessage = "message";
  // An indented "message", "messages", or two spaces before the name all give an empty name, which
  // the caller logs as a block without a name.
  if (line.substr(0, kMessage.size()) != kMessage || line.size() <= kMessage.size() ||
      !IsSpace(line[kMessage.size()]) || line[kMessage.size()] == '\r')
    return {};
  return LeadingWord(line.substr(kMessage.size() + 1));
}

std::int32_t TypeCode(std::string_view word) {
  if (word == "int32") return ProtocolSchemas::TYPE_int32;
  if (word == "int16") return ProtocolSchemas::TYPE_int16;
  if (word == "int8") return ProtocolSchemas::TYPE_int8;
  if (word == "string") return ProtocolSchemas::TYPE_string;
  if (word == "double") return ProtocolSchemas::TYPE_double;
  if (word == "bool") return ProtocolSchemas::TYPE_bool;
  // Any other word counts as a schema name, so a misspelt "Int32" shows up only in the linking
  // pass, as a type that no block defines.
  return ProtocolSchemas::TYPE_custom;
}

void LogLine(int number, const std::string& what) {
  engine::Debug::LogError("ProtocolInfo line " + std::to_string(number) + ": " + what);
}

}  // namespace

void ProtocolSchemas::ReadProtocolInfo(std::string_view content) {
  bool inBlock = false;
  ProtocolSchema* current = nullptr;  // null inside a block whose fields are ignored
  ForEachLine(content, [&](int number, std::string_view line) {
    if (!inBlock) {
      // The opening line is not searched for fields or a closing brace; those must stand on later
      // lines.
      if (line.find("message") == std::string_view::npos) return;
      inBlock = true;
      current = nullptr;
      const std::string name(BlockName(line));
      if (name.empty()) {
        LogLine(number, "a block without a name; its fields are ignored");
      } else if (m_protocolInfo.contains(name)) {
        engine::Debug::LogError("protocol 有重复的Key! :" + name);
      } else {
        // The entry exists from here on, so a block without fields is a known, empty schema. The
        // pointer survives later insertions, since unordered_map does not move its elements.
        current = &m_protocolInfo[name];
      }
      return;
    }
    // A brace anywhere in the line closes the block, and nothing else on that line is read.
    if (line.find('}') != std::string_view::npos) {
      inBlock = false;
      current = nullptr;
      return;
    }
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || (words[0] != "required" && words[0] != "repeated")) return;
    // Tested before the word count, so malformed fields of an ignored block are not logged.
    if (current == nullptr) return;
    if (words.size() < 3) {
      LogLine(number, "a field needs a label, a type and a name");
      return;
    }
    // "repeated Item items = 2;" gives RT_repeated, the name "items", TYPE_custom and vp "Item".
    // The number after "=" is not read: a field's place in the body is the order of the lines.
    ProtocolField field;
    field.spl = words[0] == "required" ? RT_equired : RT_repeated;
    field.name = std::string(LeadingWord(words[2]));
    field.type = TypeCode(words[1]);
    if (field.type == TYPE_custom) {
      // A nested type must consist of word characters throughout: "List<int>" is refused because
      // its leading word has 4 of its 9 characters.
      if (LeadingWord(words[1]).size() != words[1].size()) {
        LogLine(number, "the type ->" + std::string(words[1]) + "<- is no name");
        return;
      }
      field.vp = std::string(words[1]);
    }
    if (field.name.empty()) {
      LogLine(number, "the field has no name");
      return;
    }
    current->push_back(std::move(field));
  });
  if (inBlock) engine::Debug::LogError("ProtocolInfo: the last block is not closed");
  // Linking waits for the whole text, when every block is in the map. The links are plain pointers
  // into m_protocolInfo, so erasing a schema later would leave them dangling. An undefined type
  // keeps TYPE_custom with a null nested, which users of the field have to expect.
  for (auto& [schema, fields] : m_protocolInfo) {
    for (ProtocolField& f : fields) {
      if (f.type != TYPE_custom) continue;
      auto it = m_protocolInfo.find(f.vp);
      f.nested = it == m_protocolInfo.end() ? nullptr : &it->second;  // nodes of the map never move
      if (f.nested == nullptr)
        engine::Debug::LogError("ProtocolInfo: " + schema + "." + f.name + " names the type ->" + f.vp +
                                "<- that no block defines");
    }
  }
}

// Lines without a comma are skipped. A throw leaves the earlier lines in the maps; InitFromTexts
// fills a new object each time, so a half-read table never reaches its codec.
void ProtocolSchemas::ReadMethodNameInfo(std::string_view content) {
  ForEachLine(content, [&](int number, std::string_view line) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return;
    auto fail = [&](const std::string& why) {
      throw engine::Exception("MethodInfo line " + std::to_string(number) + " ->" + std::string(line) + "<-: " + why);
    };
    std::string_view digits = line.substr(0, comma);
    while (!digits.empty() && IsSpace(digits.back())) digits.remove_suffix(1);
    while (!digits.empty() && IsSpace(digits.front())) digits.remove_prefix(1);
    std::int32_t id = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // from_chars accepts a minus sign, so the first character must be a digit. The other tests
    // refuse "12a" and values beyond int32.
    if (digits.empty() || !std::isdigit(static_cast<unsigned char>(digits[0])) || ec != std::errc() ||
        end != digits.data() + digits.size())
      fail("the line does not start with a decimal id");
    std::string_view rest = line.substr(comma + 1);
    while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
    const std::string name(LeadingWord(rest));
    if (name.empty()) fail("no type name after the comma");
    if (m_methodNameInfo.contains(id)) fail("the id " + std::to_string(id) + " is used twice");
    if (m_methodIndexInfo.contains(name)) fail("the type " + name + " is listed twice");
    // A frame carries only the low 16 bits: 70000 travels as 70000 - 65536 = 4464. An id 4464 in
    // the same text would therefore be ambiguous on receipt and is refused.
    const std::int32_t wire = id & 0xFFFF;
    if (m_idsOnTheWire.contains(wire))
      fail("the id " + std::to_string(id) + " travels as " + std::to_string(wire) + ", as " +
           m_idsOnTheWire[wire] + " does");
    m_methodNameInfo.emplace(id, name);
    m_methodIndexInfo.emplace(name, id);
    m_idsOnTheWire.emplace(wire, name);
  });
}

const ProtocolSchema* ProtocolSchemas::Find(std::string_view name) const {
  auto it = m_protocolInfo.find(std::string(name));
  return it == m_protocolInfo.end() ? nullptr : &it->second;
}

// Expects the id as it was on the wire: for the listed id 70000, 4464 is found and 70000 is not.
const std::string* ProtocolSchemas::TypeOfId(std::int32_t id) const {
  auto it = m_idsOnTheWire.find(id);
  return it == m_idsOnTheWire.end() ? nullptr : &it->second;
}

// Code 0, the initial type of a ProtocolField, is no type and gives "Error".
std::string ProtocolSchemas::GetFieldType(std::int32_t code) {
  switch (code) {
    case TYPE_string: return "TYPE_string";
    case TYPE_int32: return "TYPE_int32";
    case TYPE_double: return "TYPE_double";
    case TYPE_bool: return "TYPE_bool";
    case TYPE_custom: return "TYPE_custom";
    case TYPE_int8: return "TYPE_int8";
    case TYPE_int16: return "TYPE_int16";
    default: return "Error";
  }
}

std::string ProtocolSchemas::GetRepeatType(std::int32_t code) {
  switch (code) {
    case RT_equired: return "RT_equired";
    case RT_repeated: return "RT_repeated";
    default: return "Error";
  }
}

}  // namespace online
