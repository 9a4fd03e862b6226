// The zoom text of the camera-view settings: zoom in hundredths shown as "d.dd" with the host's decimal
// separator, and typed text read back into hundredths.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ebrane {

// Four characters for a zoom of 40..400 hundredths: the units digit, the separator, the tenths and
// the hundredths (100 reads "1.00" with a point).
std::string FormatZoomText(int32_t hundredths, char separator);

// Reads at most 9 characters: digits build the whole part (in 16 bits); the separator multiplies it by
// 100 and is followed by at most two digits (tenths, hundredths), after which the rest is ignored; a
// separator followed by anything but a digit or the end, or any other character before it, makes the
// text invalid. Without a separator the whole part counts as units; an empty text reads 0. Nothing for
// an invalid text or a value outside 0..628.
std::optional<int32_t> ParseZoomText(const std::string& text, char separator);

} // namespace ebrane
