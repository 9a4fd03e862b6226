// Tests of the cursor stand-in: planes kept from CreateCursor, animated cursor bytes checked chunk by
// chunk, which cursors DestroyCursor takes, and the display counter.
#include "outside/win32-ui/Cursors.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace win32;

// Writes the low byte first, as RIFF sizes need: 36 becomes the bytes 24 00 00 00 in hex.
void Put32(std::string& bytes, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// RIFF "ACON" with an anih chunk declaring `frames` and `icons` icon chunks of two bytes each.
std::string Animated(uint32_t frames, uint32_t icons, uint32_t anihSize = 36) {
    std::string body = "ACONanih";
    // Just the declared size varies; nine 32-bit values, 36 bytes, follow in each case. Passing 20
    // therefore declares a header shorter than its data.
    Put32(body, anihSize);
    for (uint32_t v : {36u, frames, frames, 32u, 32u, 1u, 1u, 10u, 1u}) Put32(body, v);
    body += "LIST";
    // Four bytes for "fram" and ten for each icon chunk: name, size and two data bytes. Two icons
    // give 24.
    Put32(body, 4 + 10 * icons);
    body += "fram";
    for (uint32_t i = 0; i < icons; ++i) {
        body += "icon";
        Put32(body, 2);
        body += "ab";
    }
    std::string bytes = "RIFF";
    // Counts what follows the size field. With two icons the body is 80 bytes and the whole string
    // 88.
    Put32(bytes, static_cast<uint32_t>(body.size()));
    return bytes + body;
}

TEST(CursorsTest, AnimatedBytesAreCheckedAgainstTheirData) {
    struct Row {
        const char* what;
        std::string bytes;
        bool made;
    };
    std::string riffTooLong = Animated(1, 1);
    // The low byte of the RIFF size: 127 declared against the 70 bytes that follow.
    riffTooLong[4] = '\x7F';
    std::string chunkTooLong = Animated(1, 1);
    chunkTooLong[16] = '\x7F'; // the anih chunk's size
    std::string notAcon = Animated(1, 1);
    notAcon[8] = 'X';
    // Each refused row spoils one thing. Cutting the 88 bytes at 50, for example, ends inside the
    // anih data.
    const Row rows[] = {
        {"two frames", Animated(2, 2), true},
        {"cut short", Animated(2, 2).substr(0, 50), false},
        {"RIFF size past the data", riffTooLong, false},
        {"chunk size past the data", chunkTooLong, false},
        {"fewer icons than frames", Animated(3, 2), false},
        {"no frames", Animated(0, 0), false},
        {"short header", Animated(1, 1, 20), false},
        {"not ACON", notAcon, false},
        {"empty", std::string(), false},
    };
    for (const Row& row : rows) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(row.bytes.data());
        HCursor cursor = CreateIconFromResourceEx(bytes, static_cast<uint32_t>(row.bytes.size()), false,
                                                  0x30000, 0, 0, kLrDefaultColor);
        EXPECT_EQ(cursor != nullptr, row.made) << row.what;
        CursorImage image;
        if (cursor != nullptr) {
            ASSERT_TRUE(CursorImageForTesting(cursor, &image));
            // The one row that is accepted declares two frames.
            EXPECT_EQ(image.frames, 2u);
            EXPECT_TRUE(DestroyCursor(cursor));
        }
    }
    // These bytes are well formed, so the refusal is due to the version 0x20000; the loop above
    // passes 0x30000.
    const std::string good = Animated(1, 1);
    EXPECT_EQ(CreateIconFromResourceEx(reinterpret_cast<const uint8_t*>(good.data()), uint32_t(good.size()),
                                       false, 0x20000, 0, 0, kLrDefaultColor),
              nullptr);
}

TEST(CursorsTest, PlanesAndOwnership) {
    // One bit per pixel: 16 across is two bytes a row, and two rows make four bytes a plane.
    const uint8_t andPlane[4] = {0x0F, 0xFF, 0xF0, 0x00};
    const uint8_t xorPlane[4] = {0x80, 0x00, 0x00, 0x01};
    const size_t before = LiveCursorsForTesting();
    HCursor cursor = CreateCursor(nullptr, 1, 2, 16, 2, andPlane, xorPlane);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(LiveCursorsForTesting(), before + 1);
    CursorImage image;
    ASSERT_TRUE(CursorImageForTesting(cursor, &image));
    EXPECT_EQ(image.andPlane, std::vector<uint8_t>(andPlane, andPlane + 4));
    EXPECT_EQ(image.xorPlane, std::vector<uint8_t>(xorPlane, xorPlane + 4));
    EXPECT_EQ(image.yHotSpot, 2);
    EXPECT_EQ(CreateCursor(nullptr, 0, 0, 0, 16, andPlane, xorPlane), nullptr);
    // A system cursor is not the caller's to destroy, unlike one from CreateCursor, which can be
    // destroyed once.
    EXPECT_FALSE(DestroyCursor(LoadCursorA(nullptr, kIdcArrow)));
    EXPECT_TRUE(DestroyCursor(cursor));
    EXPECT_FALSE(DestroyCursor(cursor));
    EXPECT_EQ(LiveCursorsForTesting(), before);
    EXPECT_EQ(LoadCursorFromFileA("Q:\\missing\\render.ANI"), nullptr);
}

TEST(CursorsTest, DisplayCounter) {
    // ShowCursor answers the new count, so taking 1 off recovers the count before the call without
    // assuming it was 0. The four calls cancel out and leave the counter as it was.
    const int32_t start = ShowCursor(true) - 1;
    EXPECT_EQ(ShowCursor(false), start);
    EXPECT_EQ(ShowCursor(false), start - 1);
    EXPECT_EQ(ShowCursor(true), start);
}

} // namespace
