/*
 * Writes a float or double as the shortest decimal text that reads back to the same value.
 * ShortestDigits takes the scientific output of std::to_chars apart into sign, digits and
 * exponent, and AppendGeneralOf puts these together again in plain or scientific layout. The
 * public overloads differ in the precision they pass, and text is appended to the caller's string.
 */
#include "core/json/number_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace core {

namespace {

// Shortest scientific digits of a number: sign, the digits without the point, the decimal exponent.
struct Digits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

template <class F>
Digits ShortestDigits(F value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  (void)ec;  // 64 bytes always suffice
  Digits d;
  const char* p = buf;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.') d.digits += *p;
  }
  // std::from_chars accepts a leading minus but no plus, so the plus is stepped over: "1e+07"
  // gives 7 and "1.5e-07" gives -7.
  if (p < end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, d.exponent);
  return d;
}

template <class F>
void AppendGeneralOf(std::string& out, F value, int precision) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
    return;
  }
  Digits d = ShortestDigits(value);
  if (d.negative) out += '-';
  const int n = static_cast<int>(d.digits.size());
  // The precision picks the layout and never rounds the digits: the float 16777216 has exponent 7,
  // not below 7, and becomes "1.6777216E+07".
  if (d.exponent > -5 && d.exponent < precision) {
    if (d.exponent >= 0) {
      const int whole = d.exponent + 1;
      if (n <= whole) {
        // The digits end before the decimal point does, so zeros fill the gap: 100000 has digits
        // "1" and exponent 5, thus whole is 6 and five zeros follow.
        out += d.digits;
        out.append(static_cast<std::size_t>(whole - n), '0');
      } else {
        out.append(d.digits, 0, static_cast<std::size_t>(whole));
        out += '.';
        out.append(d.digits, static_cast<std::size_t>(whole));
      }
    } else {
      out += "0.";
      // For 0.0001 the exponent is -4, so three zeros stand between "0." and the digit 1.
      out.append(static_cast<std::size_t>(-d.exponent - 1), '0');
      out += d.digits;
    }
    return;
  }
  out += d.digits[0];
  if (n > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  out += 'E';
  out += d.exponent < 0 ? '-' : '+';
  const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
  // The exponent has at least two digits, as in "1E+07".
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
}

}  // namespace

void AppendGeneralNumber(std::string& out, float value) { AppendGeneralOf(out, value, 7); }
void AppendGeneralNumber(std::string& out, double value) { AppendGeneralOf(out, value, 15); }

std::string GeneralFloatText(float value) {
  std::string out;
  AppendGeneralNumber(out, value);
  return out;
}

}  // namespace core
