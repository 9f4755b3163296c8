#pragma once
// Text pieces shared by the JSON writers: string literals with their escapes and number text.
//
// Every writer of the core prints JSON itself rather than through a library, because the exact text is
// part of what peers and stored files rely on. Number text never depends on the locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace core::json_text {

enum class Escape {
  // Quote, backslash and control characters escaped; other text (UTF-8) as it is.
  Minimal,
  // As Minimal, and DEL and every character outside ASCII as \uXXXX (UTF-16 units, surrogate pairs for the
  // characters beyond the basic plane), so the text is plain ASCII.
  Ascii,
};

// Appends `text` as a JSON string. Bytes that are not valid UTF-8 are written as U+FFFD: the result is
// always valid JSON that reads back.
void AppendString(std::string& out, std::string_view text, Escape escape);

void AppendInteger(std::string& out, std::int64_t value);
void AppendUnsigned(std::string& out, std::uint64_t value);

// The shortest text that reads back to the same value ("0.1", "2.5", "1e-05", "1e+21"). False, and
// nothing appended, for NaN and the infinities, which JSON cannot hold.
bool AppendShortest(std::string& out, double value);
bool AppendShortest(std::string& out, float value);

// The invariant round-trip form: the shortest digits, in fixed notation when the decimal exponent lies in
// [-4, precision) and otherwise as d.dddE+XX (at least two exponent digits, sign always): "1E-05",
// "1E+15", "123.25", "-0". Precision is 15 for doubles and 7 for floats. NaN and the infinities are
// written as the words "NaN", "Infinity" and "-Infinity".
void AppendRoundTrip(std::string& out, double value);
void AppendRoundTrip(std::string& out, float value);

// Decodes one UTF-8 sequence at `text[i]`; advances `i`. An invalid or truncated sequence gives U+FFFD
// and advances by one byte.
char32_t DecodeUtf8(std::string_view text, std::size_t& i);
void AppendUtf8(std::string& out, char32_t code);

}  // namespace core::json_text
