#pragma once
// The general number form: the shortest digits that read back to the same value, written plainly while the
// decimal exponent lies in [-5, precision) ("100000", "0.0001", "2.5") and in scientific form otherwise
// ("1E+07", "1.5E-07"), with "." as decimal point whatever the locale; the precision is 7 for a float and 15
// for a double. NaN and the infinities are "NaN", "Infinity" and "-Infinity". The JSON writers and the save
// strings of vectors and colours share this one form.

#include <string>

namespace core {

void AppendGeneralNumber(std::string& out, float value);
void AppendGeneralNumber(std::string& out, double value);

std::string GeneralFloatText(float value);

}  // namespace core
