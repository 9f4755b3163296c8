#include "core/json/json_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "core/json/number_text.h"

namespace core::json_text {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendUnit(std::string& out, std::uint32_t unit) {
  char buf[6] = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
                 kHex[unit & 0xF]};
  out.append(buf, 6);
}

// Appends the escape of a control character or quote/backslash; false when `c` needs none.
bool AppendSpecial(std::string& out, unsigned char c) {
  switch (c) {
    case '"': out += "\\\""; return true;
    case '\\': out += "\\\\"; return true;
    case '\b': out += "\\b"; return true;
    case '\f': out += "\\f"; return true;
    case '\n': out += "\\n"; return true;
    case '\r': out += "\\r"; return true;
    case '\t': out += "\\t"; return true;
    default: break;
  }
  if (c < 0x20) {
    AppendUnit(out, c);
    return true;
  }
  return false;
}

template <class F>
bool AppendShortestOf(std::string& out, F value) {
  // JSON has no form for NaN or infinity; the test comes first so that nothing is appended on
  // failure.
  if (!std::isfinite(value)) return false;
  char buf[64];
  // The shortest text that reads back as the same F needs at most 24 characters for a double, so
  // the buffer cannot run out and ec needs no check.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  out.append(buf, end);
  return true;
}

}  // namespace

// Needs i < text.size(). A good sequence moves i past all its bytes; a bad one moves it by a
// single byte and gives U+FFFD, so decoding resumes at the next byte and a loop over the text
// always advances. E2 82 AC gives 0x20AC.
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, code = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, code = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, code = b0 & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  // A sequence cut off by the end of the text is refused before its missing bytes are read.
  if (i + static_cast<std::size_t>(length) > text.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    code = (code << 6) | (b & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past the Unicode range. C0 80 has the shape of a
  // two-byte sequence but decodes to 0, below the minimum 0x80.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<std::size_t>(length);
  return code;
}

// Expects a valid code point and does not check it. 0xE9 takes the two-byte branch and becomes C3
// A9.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void AppendString(std::string& out, std::string_view text, Escape escape) {
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of plain ASCII go in one append: the common case for keys and messages.
    std::size_t run = i;
    while (run < text.size()) {
      const auto c = static_cast<unsigned char>(text[run]);
      if (c < 0x20 || c == '"' || c == '\\' || c >= 0x7F) break;
      ++run;
    }
    out.append(text.data() + i, run - i);
    i = run;
    if (i >= text.size()) break;
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      // The run above stops below 0x80 only at characters AppendSpecial handles and at 0x7F, so a
      // false result here means DEL.
      if (!AppendSpecial(out, c)) {
        if (escape == Escape::Ascii) AppendUnit(out, c);  // DEL
        else out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    // The start is kept because the number of bytes consumed tells a real U+FFFD in the text
    // (three bytes) from a replaced bad byte (one).
    const std::size_t start = i;
    const char32_t code = DecodeUtf8(text, i);
    if (escape == Escape::Ascii) {
      if (code >= 0x10000) {
        const char32_t v = code - 0x10000;
        AppendUnit(out, 0xD800 + (v >> 10));
        AppendUnit(out, 0xDC00 + (v & 0x3FF));
      } else {
        AppendUnit(out, code);
      }
    } else if (code == 0xFFFD && !(i - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) {
      AppendUtf8(out, 0xFFFD);  // an invalid byte
    } else {
      // Valid sequences are copied as they stand, with no need to encode them again.
      out.append(text.data() + start, i - start);
    }
  }
  out += '"';
}

void AppendInteger(std::string& out, std::int64_t value) {
  // The longest 64-bit value takes 20 characters, sign included, so to_chars cannot fail here.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  out.append(buf, end);
}

void AppendUnsigned(std::string& out, std::uint64_t value) {
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  (void)ec;
  out.append(buf, end);
}

bool AppendShortest(std::string& out, double value) { return AppendShortestOf(out, value); }
bool AppendShortest(std::string& out, float value) { return AppendShortestOf(out, value); }
// Unlike AppendShortest, this returns nothing and makes no finiteness test of its own.
void AppendRoundTrip(std::string& out, double value) { AppendGeneralNumber(out, value); }
void AppendRoundTrip(std::string& out, float value) { AppendGeneralNumber(out, value); }

}  // namespace core::json_text
