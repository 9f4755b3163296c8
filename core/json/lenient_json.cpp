/*
 * Parses JSON text into a tree of engine Values by recursive descent. ValueAt looks at the next
 * character and hands over to Object, Array, String or Number; the two containers call it again
 * one level deeper. All of them share one read position, which each moves just past what it
 * consumed. Any error leaves through Fail as an exception, so no partial tree is returned.
 */
#include "core/json/lenient_json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "core/json/json_text.h"
#include "core/json/json_value.h"
#include "engine/base/log.h"

namespace core {

namespace {

// Bounds the recursion and so the stack used by hostile or broken nesting. The outermost value has
// depth 0, so depth 256 is still accepted and 257 fails.
constexpr int kMaxDepth = 256;

// Holds a view of the text, which must outlive the parser. An instance reads one document, since
// the position is never reset.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  engine::Value Document() {
    engine::Value v = ValueAt(0);
    SkipSpace();
    // Trailing whitespace is fine, but a second value such as in "1 2" is an error.
    if (pos_ != text_.size()) Fail("text after the end of the value");
    return v;
  }

 private:
  // The offset is the current read position, which may already lie just past the offending
  // character.
  [[noreturn]] void Fail(std::string_view why) const {
    throw engine::Exception("Invalid JSON at offset " + std::to_string(pos_) + ": " + std::string(why));
  }

  void SkipSpace() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
      ++pos_;
    }
  }

  // Skips whitespace but does not consume the character it returns. As it fails at the end of the
  // text, callers may advance by one afterwards without a check.
  char Peek() {
    SkipSpace();
    if (pos_ >= text_.size()) Fail("unexpected end of text");
    return text_[pos_];
  }

  static bool IsWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
  }

  engine::Value ValueAt(int depth) {
    if (depth > kMaxDepth) Fail("nested too deeply");
    const char c = Peek();
    if (c == '{') return Object(depth);
    if (c == '[') return Array(depth);
    if (c == '"') return engine::Value(String());
    if (c == '-' || (c >= '0' && c <= '9')) {
      // Must be tested before Number, which would stop after the minus sign and reject it.
      if (text_.substr(pos_).starts_with("-Infinity")) {
        pos_ += 9;
        return engine::Value(-std::numeric_limits<double>::infinity());
      }
      return Number();
    }
    if (IsWordChar(c)) {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && IsWordChar(text_[pos_])) ++pos_;
      // The whole word is taken before comparing, so "trueish" is an unknown word and gives an
      // empty Value, not true followed by stray text.
      const std::string_view word = text_.substr(start, pos_ - start);
      if (word == "true") return engine::Value(true);
      if (word == "false") return engine::Value(false);
      if (word == "NaN") return engine::Value(std::numeric_limits<double>::quiet_NaN());
      if (word == "Infinity") return engine::Value(std::numeric_limits<double>::infinity());
      return {};  // null, undefined and any other bare word
    }
    Fail(std::string("unexpected character '") + c + "'");
  }

  engine::Value Object(int depth) {
    ++pos_;  // {
    JsonObject object;
    if (Peek() == '}') {
      ++pos_;
      return engine::Value(std::move(object));
    }
    while (true) {
      // This also rejects a trailing comma: in {"a":1,} the character after the comma is a brace,
      // not a quote.
      if (Peek() != '"') Fail("a member name must be a string");
      std::string key = String();
      if (Peek() != ':') Fail("':' expected after a member name");
      ++pos_;
      // The right side of an assignment is evaluated first, so the nested value is complete before
      // the key is looked up or added.
      object[std::move(key)] = ValueAt(depth + 1);
      const char c = Peek();
      ++pos_;
      if (c == '}') break;
      if (c != ',') Fail("',' or '}' expected");
    }
    return engine::Value(std::move(object));
  }

  engine::Value Array(int depth) {
    ++pos_;  // [
    JsonArray array;
    if (Peek() == ']') {
      ++pos_;
      return engine::Value(std::move(array));
    }
    while (true) {
      // After a comma a value is required, so [1,] fails in ValueAt on the closing bracket.
      array.push_back(ValueAt(depth + 1));
      const char c = Peek();
      ++pos_;
      if (c == ']') break;
      if (c != ',') Fail("',' or ']' expected");
    }
    return engine::Value(std::move(array));
  }

  // Expects the position just after the "u" and leaves it after the fourth digit.
  int Hex4() {
    if (pos_ + 4 > text_.size()) Fail("truncated \\u escape");
    int unit = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text_[pos_++];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) Fail("bad \\u escape");
      unit = unit * 16 + d;
    }
    return unit;
  }

  std::string String() {
    ++pos_;  // opening quote
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) Fail("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        // Bytes are copied as they are, so UTF-8 sequences and raw line breaks inside a string
        // pass through unchanged.
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("unterminated escape");
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          char32_t code = static_cast<char32_t>(Hex4());
          if (code >= 0xD800 && code <= 0xDBFF && text_.substr(pos_).starts_with("\\u")) {
            const std::size_t save = pos_;
            pos_ += 2;
            const int low = Hex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
              code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
            } else {
              pos_ = save;  // not a pair: the next escape stands alone
            }
          }
          // UTF-8 cannot encode a surrogate. A joined pair is at least 0x10000 and passes this
          // test.
          if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;  // a lone surrogate
          json_text::AppendUtf8(out, code);
          break;
        }
        default: Fail("unknown escape");
      }
    }
  }

  engine::Value Number() {
    const std::size_t start = pos_;
    if (text_[pos_] == '-') ++pos_;
    bool floating = false;
    // Only finds where the number ends; from_chars judges the form later. "1.2.3" is taken whole
    // and then rejected because conversion stops after "1.2".
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c >= '0' && c <= '9') {
        ++pos_;
      } else if (c == '.' || c == 'e' || c == 'E' || ((c == '+' || c == '-') && (text_[pos_ - 1] == 'e' ||
                                                                              text_[pos_ - 1] == 'E'))) {
        // A sign is accepted only right after an exponent letter, so "1-2" ends the number at 1.
        floating = true;
        ++pos_;
      } else {
        break;
      }
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if (!floating) {
      std::int64_t v = 0;
      auto [end, ec] = std::from_chars(first, last, v);
      if (ec == std::errc() && end == last) return engine::Value(v);
      // Only a range overflow may go on to the wider types; a lone "-" fails here.
      if (ec != std::errc::result_out_of_range) Fail("bad number");
      // 9223372036854775808 is one too large for the signed type and fits here. A negative number
      // never does, as from_chars takes no minus sign for unsigned types, and falls through to
      // double.
      std::uint64_t u = 0;
      auto [uend, uec] = std::from_chars(first, last, u);
      if (uec == std::errc() && uend == last) return engine::Value(u);
    }
    double d = 0;
    auto [end, ec] = std::from_chars(first, last, d);
    if (end != last || (ec != std::errc() && ec != std::errc::result_out_of_range)) Fail("bad number");
    // On a range error from_chars leaves d unchanged, so the result is chosen from the text: 1e400
    // gives infinity, 1e-400 gives zero, and a leading minus sign is applied afterwards.
    if (ec == std::errc::result_out_of_range) {
      const std::string_view digits(first, static_cast<std::size_t>(last - first));
      const bool tiny = digits.find("e-") != std::string_view::npos || digits.find("E-") != std::string_view::npos;
      d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
      if (digits.front() == '-') d = -d;
    }
    return engine::Value(d);
  }

  std::string_view text_;
  // Byte offset of the next unread character, never beyond the size of the text.
  std::size_t pos_ = 0;
};

}  // namespace

// Each call has its own parser, and strings in the result are copies, so the tree does not depend
// on the text staying alive.
engine::Value ParseLenientJson(std::string_view text) { return Parser(text).Document(); }

}  // namespace core
