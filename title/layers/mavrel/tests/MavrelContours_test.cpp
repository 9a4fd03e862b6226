// Tests of Mavrel's contours: the header and point buffer read byte by byte, the single-pixel
// outline, empty and full channels, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "title/layers/mavrel/Mavrel.h"

namespace {

uint32_t U32At(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

double F64At(const uint8_t* at) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | at[i];
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

struct Header {
    uint8_t bytes[56] = {};
    Header() { bytes[0] = 56; }
};

TEST(MavrelContours, SinglePixelGivesFourPointsBelowLeftAboveRight) {
    Channel* c = CreateChannel(3, 3);
    c->data[4] = 255;
    void* contour = CreateContourFromChannel(c, 128);
    ASSERT_NE(contour, nullptr);
    Header h;
    EXPECT_EQ(GetContourData(contour, h.bytes, nullptr, 0), 1);
    EXPECT_EQ(U32At(h.bytes), 56u);
    EXPECT_EQ(U32At(h.bytes + 4), 0xFF91553Cu);
    EXPECT_EQ(U32At(h.bytes + 8), 1u);
    EXPECT_EQ(U32At(h.bytes + 12), 4u);
    EXPECT_EQ(U32At(h.bytes + 16), 8u + 64u);
    EXPECT_EQ(U32At(h.bytes + 20), 0u);
    const double d = 127.0 / 255.0;
    EXPECT_DOUBLE_EQ(F64At(h.bytes + 24), 1.5 - d);
    EXPECT_DOUBLE_EQ(F64At(h.bytes + 32), 3 - (1.5 - d));
    EXPECT_DOUBLE_EQ(F64At(h.bytes + 40), 1.5 + d);
    EXPECT_DOUBLE_EQ(F64At(h.bytes + 48), 3 - (1.5 + d));

    // Too small: untouched, the header still telling the size.
    std::vector<uint8_t> buffer(72, 0xAB);
    EXPECT_EQ(GetContourData(contour, h.bytes, buffer.data(), 71), 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(72, 0xAB));
    EXPECT_EQ(U32At(h.bytes + 16), 72u);
    EXPECT_EQ(GetContourData(contour, h.bytes, buffer.data(), 72), 1);
    EXPECT_EQ(U32At(buffer.data()), 0u);
    EXPECT_EQ(U32At(buffer.data() + 4), 4u);
    // Image coordinates below, left, above, right, written with y flipped (3 - y).
    const double expected[4][2] = {{1.5, 1.5 + d}, {1.5 - d, 1.5}, {1.5, 1.5 - d}, {1.5 + d, 1.5}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(F64At(buffer.data() + 8 + 16 * k), expected[k][0]) << k;
        EXPECT_DOUBLE_EQ(F64At(buffer.data() + 16 + 16 * k), 3 - expected[k][1]) << k;
    }
    DeleteContour(contour);
    DeleteChannel(c);
}

TEST(MavrelContours, EmptyAndFullChannels) {
    Channel* c = CreateChannel(3, 2);
    void* none = CreateContourFromChannel(c, 1);
    Header h;
    EXPECT_EQ(GetContourData(none, h.bytes, nullptr, 0), 1);
    EXPECT_EQ(U32At(h.bytes + 8), 0u);
    EXPECT_EQ(F64At(h.bytes + 24), 3.0);
    EXPECT_EQ(F64At(h.bytes + 32), 0.0);
    EXPECT_EQ(F64At(h.bytes + 40), 0.0);
    EXPECT_EQ(F64At(h.bytes + 48), 2.0);
    DeleteContour(none);
    // Threshold 0 (and below) makes every real pixel in; an access passed by value alike.
    for (double threshold : {0.0, -5.0}) {
        ChannelAccess window;
        BeginChannelAccess(&window, c, 0, 0, 3, 2);
        void* full = CreateContourFromChannelAccess(window, threshold);
        EXPECT_EQ(GetContourData(full, h.bytes, nullptr, 0), 1);
        EXPECT_EQ(U32At(h.bytes + 8), 1u);
        EXPECT_EQ(F64At(h.bytes + 24), 0.5);
        EXPECT_EQ(F64At(h.bytes + 32), 1.5);
        EXPECT_EQ(F64At(h.bytes + 40), 2.5);
        EXPECT_EQ(F64At(h.bytes + 48), 0.5);
        DeleteContour(full);
    }
    DeleteChannel(c);
}

TEST(MavrelContours, RefusesShortHeadersAndForeignPointers) {
    Channel* c = CreateChannel(2, 2);
    FillChannel(c, 200);
    void* contour = CreateContourFromChannel(c, 100);
    Header h;
    h.bytes[0] = 40;
    EXPECT_EQ(GetContourData(contour, h.bytes, nullptr, 0), 0);
    EXPECT_EQ(U32At(h.bytes + 4), 0u);
    EXPECT_EQ(GetContourData(contour, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetContourData(nullptr, h.bytes, nullptr, 0), 0);
    uint32_t foreign[32] = {0x12345678u};
    h.bytes[0] = 56;
    EXPECT_EQ(GetContourData(foreign, h.bytes, nullptr, 0), 0);
    DeleteContour(foreign);
    DeleteContour(nullptr);
    DeleteContour(contour);
    DeleteChannel(c);
}

} // namespace
