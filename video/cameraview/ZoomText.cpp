// Zoom text of the camera-view settings, both ways.
#include "video/cameraview/ZoomText.h"

namespace ebrane {

namespace {

constexpr size_t kMostZoomCharacters = 9;
constexpr int32_t kMostTypedZoom = 628;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string FormatZoomText(int32_t hundredths, char separator) {
    // Taking each place modulo 10 leaves one character per digit: 150 gives 1, then 15 % 10 = 5,
    // then 0, so the text is "1.50".
    const auto digit = [](int32_t value) { return char('0' + value % 10); };
    return {digit(hundredths / 100), separator, digit(hundredths / 10), digit(hundredths)};
}

std::optional<int32_t> ParseZoomText(const std::string& text, char separator) {
    const std::string read = text.substr(0, kMostZoomCharacters);
    int16_t value = 0; // 16 bits, as the box's value is kept: a long text wraps and is refused below
    bool valid = true;
    bool separated = false;
    for (size_t i = 0; i < read.size(); ++i) {
        const char c = read[i];
        if (c == separator) {
            separated = true;
            // The units become hundredths before the decimals are added: "6.29" goes 6, 600, 620,
            // 629 and is refused as above 628, while "6.28" passes.
            value = int16_t(value * 100);
            if (i + 1 < read.size() && !IsDigit(read[i + 1])) {
                valid = false;
            } else if (i + 1 < read.size()) {
                value = int16_t(value + 10 * (read[i + 1] - '0'));
                // A second character that is not a digit is skipped without making the text
                // invalid, so "1.5x" reads 150.
                if (i + 2 < read.size() && IsDigit(read[i + 2])) value = int16_t(value + (read[i + 2] - '0'));
            }
            break;
        }
        if (IsDigit(c))
            value = int16_t(value * 10 + (c - '0'));
        else
            valid = false;
    }
    // Without a separator the scaling has not happened yet: "4" becomes 400, and "7" becomes 700
    // and is refused.
    if (!separated) value = int16_t(value * 100);
    if (!valid || value < 0 || value > kMostTypedZoom) return std::nullopt;
    return value;
}

} // namespace ebrane
