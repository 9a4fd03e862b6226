// Tests of the zoom text: typed texts and the hundredths they read as (or their refusal), with a point
// and with a comma as the host's separator, and the four-character form the box shows.
#include "video/cameraview/ZoomText.h"

#include <gtest/gtest.h>

namespace ebrane {
namespace {

struct TypedCase {
    const char* text;
    char separator;
    std::optional<int32_t> hundredths;
};

TEST(ParseZoomText, ReadsHundredthsOrRefuses) {
    const TypedCase cases[] = {
        {"6.28", '.', 628},          // the most that text may ask for
        {"6.29", '.', std::nullopt}, // above it
        {"7", '.', std::nullopt},
        {"1.x", '.', std::nullopt}, // a separator must be followed by a digit or the end
        {"1.5", '.', 150},
        {"1.234", '.', 123}, // digits after the hundredths are ignored
        {"1.2x", '.', 120},
        {"1.", '.', 100},
        {".5", '.', 50},
        {"", '.', 0},
        {"2", '.', 200},
        {"0.4", '.', 40},
        {"1,5", ',', 150},          // the host's separator
        {"1,5", '.', std::nullopt}, // another one is just a wrong character
        {"1.5", ',', std::nullopt},
        {"a1", '.', std::nullopt},
        {"1..5", '.', std::nullopt},
        {"000000001.5", '.', 100},     // only nine characters are read: "000000001"
        {"327.68", '.', std::nullopt}, // 32768 wraps below 0 in 16 bits
    };
    for (const TypedCase& row : cases)
        EXPECT_EQ(ParseZoomText(row.text, row.separator), row.hundredths)
            << '"' << row.text << "\" " << row.separator;
}

TEST(FormatZoomText, FourCharactersWithTheSeparator) {
    EXPECT_EQ(FormatZoomText(100, '.'), "1.00");
    EXPECT_EQ(FormatZoomText(40, '.'), "0.40");
    EXPECT_EQ(FormatZoomText(400, ','), "4,00");
    EXPECT_EQ(FormatZoomText(123, '.'), "1.23");
}

} // namespace
} // namespace ebrane
