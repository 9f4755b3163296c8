#pragma once
// The general number form of a float: the shortest digits that read back to the same value, written plainly
// while the decimal exponent lies in [-4, 7) ("100000", "0.0001", "2.5") and in scientific form otherwise
// ("1E+07", "1.5E-07"), with "." as decimal point whatever the locale. NaN and the infinities are "NaN",
// "Infinity" and "-Infinity".

#include <string>

namespace core {

std::string GeneralFloatText(float value);

}  // namespace core
