// Tests of the sense splitting of result codes.
#include "dvd/image/ImageServices.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase {
    int32_t code;
    uint8_t key, asc, ascq;
};

TEST(ImageServicesTest, SplitSenseTakesBitsSixteenEightAndZero) {
    const SplitCase cases[] = {
        {0x052400, 0x05, 0x24, 0x00}, // illegal request, invalid field in the CDB
        {0x020408, 0x02, 0x04, 0x08}, // not ready, long write in progress
        {0x063F01, 0x06, 0x3F, 0x01},   {0, 0, 0, 0},
        {-9997, 0xFF, 0xD8, 0xF3},      // a transport code: its low three bytes
        {0x7F123456, 0x12, 0x34, 0x56}, // the top byte is not part of the values
    };
    for (const SplitCase& c : cases) {
        const SenseValues values = SplitSense(c.code);
        EXPECT_EQ(values.key, c.key) << std::hex << c.code;
        EXPECT_EQ(values.asc, c.asc) << std::hex << c.code;
        EXPECT_EQ(values.ascq, c.ascq) << std::hex << c.code;
    }
}

TEST(ImageServicesTest, SenseEqualsNeedsAllThreeValues) {
    const SenseValues values = SplitSense(0x020408);
    EXPECT_TRUE(SenseEquals(values, 2, 4, 8));
    EXPECT_FALSE(SenseEquals(values, 3, 4, 8));
    EXPECT_FALSE(SenseEquals(values, 2, 5, 8));
    EXPECT_FALSE(SenseEquals(values, 2, 4, 7));
}

TEST(ImageServicesTest, AutomatedTestModeIsAProcessWideSwitch) {
    EXPECT_FALSE(AutomatedTestMode.load());
    AutomatedTestMode = true;
    EXPECT_TRUE(AutomatedTestMode.load());
    AutomatedTestMode = false;
}

} // namespace
