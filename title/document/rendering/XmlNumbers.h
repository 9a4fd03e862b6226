// The number forms of the layout XML file, written as 16-bit code units straight onto a text, without
// the C locale: decimal integers, the 17-digit general form of reals with its three-digit exponent,
// six-digit general notation, six-decimal fixed point. Non-finite reals are written "inf", "-inf" and
// "nan" in every real form.
#pragma once

#include <cstdint>
#include <string>

namespace restrel::xml {

void AppendUnsigned(std::u16string& out, uint32_t value);
void AppendSigned(std::u16string& out, int32_t value);
// Rounded to 17 significant digits; fixed notation with its decimal point always present for decimal
// exponents -1 to 24 (zero included), else one digit, the rest without trailing zeros and "e", a sign
// and three exponent digits: 5 '5.', 0.1 '0.10000000000000001', 0.05 '5.0000000000000003e-002'.
void AppendReal(std::u16string& out, double value);
// printf's "%g" (six significant digits), its exponent widened to three digits.
void AppendReal6(std::u16string& out, double value);
// printf's "%lf": fixed point with six decimals.
void AppendFixed6(std::u16string& out, double value);

} // namespace restrel::xml
