// Tests of the subpicture run-length coder: run codes, line order and table, padding, limits, the
// lock state, round trips, and decoding of units of any bytes within their bounds.
#include "dvd/streams/subpicture/SubpictureCoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/platform/streams/pixmaps/Pixmap.h"

namespace {

// An 8-bit pixmap whose picture rows are given top row first; topDown chooses the memory order.
std::unique_ptr<WinPIPixmap> SpcPixmap(const std::vector<std::vector<uint8_t>>& rows, bool topDown = true) {
    // There must be at least one row, and each row must be as wide as the first, whose size sets
    // the width.
    const int32_t height = int32_t(rows.size());
    const int32_t width = int32_t(rows.front().size());
    // A negative height asks for top-down memory order, a positive one for bottom-up.
    auto pixmap = std::make_unique<WinPIPixmap>(width, topDown ? -height : height, 8);
    for (int32_t y = 0; y < height; ++y) {
        // In bottom-up order the last memory row holds the top of the picture: with 3 rows,
        // picture row 0 goes to memory row 2.
        const int32_t row = topDown ? y : height - 1 - y;
        for (int32_t x = 0; x < width; ++x)
            pixmap->GetRowAddress(uint16_t(row))[x] = rows[size_t(y)][size_t(x)];
    }
    return pixmap;
}

// The picture rows of an 8-bit pixmap, top row first.
std::vector<std::vector<uint8_t>> SpcPicture(PIPixmap& pixmap) {
    std::vector<std::vector<uint8_t>> rows;
    for (int32_t y = 0; y < pixmap.GetHeight(); ++y) {
        // Undoes the mapping of SpcPixmap, so pictures can be compared whatever their memory
        // order. GetHeight() has to be positive for top-down pixmaps too, or the loop would not
        // run.
        const int32_t row = pixmap.IsTopDown() ? y : pixmap.GetHeight() - 1 - y;
        const uint8_t* p = pixmap.GetRowAddress(uint16_t(row));
        rows.emplace_back(p, p + pixmap.GetWidth());
    }
    return rows;
}

// The coded lines, and for each picture line the offset of its first byte within them.
struct SpcCoded {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> table;
};

SpcCoded SpcEncode(PIPixmap& pixmap, int32_t top = 0, int32_t left = 0, int32_t height = 0,
                   int32_t width = 0) {
    // A height or width of 0, the default, means everything from top or left to the edge of the
    // pixmap. The buffer is cut to the reported size below, so its filler would show up if the
    // coder claimed bytes it had not written.
    std::vector<uint8_t> buffer(kMaxSubpictureUnitSize, 0xAA);
    uint32_t size = 0;
    SpcCoded coded;
    EncodeSubpicturePixels(&pixmap, top, left, height, width, buffer.data(), uint32_t(buffer.size()), size,
                           coded.table);
    coded.bytes.assign(buffer.begin(), buffer.begin() + size);
    return coded;
}

// Returns the text of a range_error, or "no error". An exception of another type is not caught
// here and fails the test.
std::string SpcRangeError(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::range_error& error) {
        return error.what();
    }
    return "no error";
}

TEST(SubpictureCoder, RunsAreCodedByTheirLength) {
    // Run length, value -> bytes of one coded line of that run (padded to a byte).
    struct Case {
        int32_t length;
        uint8_t value;
        std::vector<uint8_t> bytes;
    };
    // The lengths sit at the ends of the four code sizes: 1 to 3 take 4 bits, 4 to 15 take 8, 16
    // to 63 take 12 and 64 to 255 take 16. The last two bits of a code are the pixel value, and
    // longer runs are split into pieces of at most 255.
    const Case cases[] = {
        {1, 3, {0x70}},                                 // 4 bits: 01 11, padded
        {3, 2, {0xE0}},                                 // 11 10
        {4, 1, {0x11}},                                 // 00 0100 01
        {15, 3, {0x3F}},                                // 00 1111 11
        {16, 0, {0x04, 0x00}},                          // 0000 010000 00, padded
        {63, 1, {0x0F, 0xD0}},                          // 0000 111111 01
        {64, 2, {0x01, 0x02}},                          // 000000 01000000 10
        {255, 0, {0x03, 0xFC}},                         // 000000 11111111 00
        {300, 1, {0x03, 0xFD, 0x0B, 0x50}},             // 255 (16 bits) then 45 (12 bits), padded
        {720, 0, {0x03, 0xFC, 0x03, 0xFC, 0x03, 0x48}}, // 255, 255, 210: 48 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        auto pixmap = SpcPixmap({std::vector<uint8_t>(size_t(c.length), c.value)});
        const SpcCoded coded = SpcEncode(*pixmap);
        EXPECT_EQ(coded.bytes, c.bytes);
        EXPECT_EQ(coded.table, std::vector<uint32_t>{0});
    }
}

TEST(SubpictureCoder, OnlyTheLowTwoBitsOfAPixelAreCoded) {
    auto pixmap = SpcPixmap({{0x07, 0xFB, 0x0D, 0x03}}); // 3, 3, 1, 3
    // The run of two 3s is 10 11, then 01 01 and 01 11 for the single pixels: B, 5, 7 and a
    // padding nibble.
    EXPECT_EQ(SpcEncode(*pixmap).bytes, (std::vector<uint8_t>{0xB5, 0x70}));
}

TEST(SubpictureCoder, TopFieldLinesComeFirstAndTheTableIsInPictureOrder) {
    // Lines 0-3 uniform runs of 4 (one byte each), line 4 a run of 1 then 3.
    auto pixmap = SpcPixmap({{0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {1, 2, 2, 2}});
    const SpcCoded coded = SpcEncode(*pixmap);
    EXPECT_EQ(coded.bytes, (std::vector<uint8_t>{0x10, 0x12, 0x5E, 0x11, 0x13})); // lines 0, 2, 4, 1, 3
    EXPECT_EQ(coded.table, (std::vector<uint32_t>{0, 3, 1, 4, 2}));
}

TEST(SubpictureCoder, TopMinusOneAddsABlankFirstLine) {
    auto pixmap = SpcPixmap({{1, 1, 1, 1}, {2, 2, 2, 2}});
    const SpcCoded coded = SpcEncode(*pixmap, -1);
    // Picture lines: blank, row 0, row 1; written 0, 2, 1.
    EXPECT_EQ(coded.bytes, (std::vector<uint8_t>{0x10, 0x12, 0x11}));
    // The blank line moves each pixmap row down by one and so into the other field: row 0 is now
    // the bottom field and starts at byte 2.
    EXPECT_EQ(coded.table, (std::vector<uint32_t>{0, 2, 1}));
}

TEST(SubpictureCoder, ARectangleCodesOnlyItsPixels) {
    auto pixmap = SpcPixmap({{3, 3, 3, 3, 3}, {3, 1, 2, 3, 3}, {3, 2, 1, 3, 3}});
    // The pixels around the rectangle are all 3, so a wrong edge would change the bytes.
    const SpcCoded coded = SpcEncode(*pixmap, 1, 1, 2, 2);
    EXPECT_EQ(coded.bytes, (std::vector<uint8_t>{0x56, 0x65})); // 1 2 | 2 1
    EXPECT_EQ(coded.table, (std::vector<uint32_t>{0, 1}));
}

TEST(SubpictureCoder, ABottomUpPixmapCodesLikeTheSamePictureTopDown) {
    std::mt19937 random(7);
    std::vector<std::vector<uint8_t>> rows(9, std::vector<uint8_t>(23));
    for (auto& row : rows)
        for (auto& pixel : row) pixel = uint8_t(random() % 4);
    // Covers the added blank line, the whole picture and a start inside it, since the row mapping
    // of a bottom-up pixmap has to hold with each offset.
    for (int32_t top : {-1, 0, 2}) {
        SCOPED_TRACE(top);
        auto down = SpcPixmap(rows, true);
        auto up = SpcPixmap(rows, false);
        const SpcCoded a = SpcEncode(*down, top);
        const SpcCoded b = SpcEncode(*up, top);
        EXPECT_EQ(a.bytes, b.bytes);
        EXPECT_EQ(a.table, b.table);
    }
}

TEST(SubpictureCoder, BadRectanglesAndOverlongLinesAreRefused) {
    auto pixmap = SpcPixmap(std::vector<std::vector<uint8_t>>(4, std::vector<uint8_t>(8, 1)));
    std::vector<uint8_t> alternating(720);
    // No two neighbours are equal, so the line is 720 runs of 4 bits, 2880 bits in all and twice
    // the limit.
    for (size_t i = 0; i < alternating.size(); ++i) alternating[i] = uint8_t(i & 1);
    auto wide = SpcPixmap({alternating});
    struct Case {
        PIPixmap* pixmap;
        int32_t top, left, height, width;
        const char* text;
    };
    // The pixmap is 8 wide and 4 high, so 1 + 4 passes the bottom and 5 + 4 the right edge.
    // Negative sizes are refused and not taken as "the rest", and -1 is accepted for top but not
    // for left.
    const Case cases[] = {
        {pixmap.get(), -2, 0, 0, 0, "Top of subpicture invalid. (< -1)"},
        {pixmap.get(), 1, 0, 4, 0, "Bottom of subpicture invalid. (top + height too large)"},
        {pixmap.get(), 0, 0, -1, 0, "Bottom of subpicture invalid. (top + height too large)"},
        {pixmap.get(), 0, 5, 0, 4, "Right of subpicture invalid. (left + width too large)"},
        {pixmap.get(), 0, -1, 0, 0, "Right of subpicture invalid. (left + width too large)"},
        {pixmap.get(), 0, 0, 0, -2, "Right of subpicture invalid. (left + width too large)"},
        {wide.get(), 0, 0, 0, 0, "Encoded subpicture line exceeds 1440 bits."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SpcRangeError([&] { SpcEncode(*c.pixmap, c.top, c.left, c.height, c.width); }), c.text);
    }
}

TEST(SubpictureCoder, ABufferOverflowKeepsTheWholeLinesBeforeIt) {
    // Lines 0 and 1 code in one byte each, line 2 (written second) in two: a run of 1 and one of 7.
    auto pixmap = SpcPixmap({{1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 2, 2, 2, 2, 2, 2}, {3, 1, 1, 1, 1, 1, 1, 1}});
    std::vector<uint8_t> buffer(2, 0xAA);
    uint32_t size = 0;
    std::vector<uint32_t> table;
    EXPECT_EQ(SpcRangeError(
                  [&] { EncodeSubpicturePixels(pixmap.get(), 0, 0, 0, 0, buffer.data(), 2, size, table); }),
              "Subpicture encode buffer overflow.");
    EXPECT_EQ(size, 1u); // line 0 only: line 2 needs two bytes
    // 00 1000 01, the run of 8 pixels of value 1.
    EXPECT_EQ(buffer[0], 0x21);
}

TEST(SubpictureCoder, ARunThatWouldPassTheBufferEndIsRefused) {
    std::vector<uint8_t> buffer(2, 0);
    uint32_t bits = 4; // a 16-bit code from bit 4 would need a third byte
    EXPECT_EQ(SpcRangeError([&] { EncodeSubpictureRun(64, 1, buffer.data(), buffer.data() + 2, bits); }),
              "Subpicture encode buffer overflow.");
    // The same code from bit 0 ends exactly at the end of the buffer and is accepted. The last
    // argument is the write position in bits, and the call moves it on by the 16 it wrote.
    bits = 0;
    EncodeSubpictureRun(64, 1, buffer.data(), buffer.data() + 2, bits);
    EXPECT_EQ(bits, 16u);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{0x01, 0x01}));
}

// A pixmap whose lock is real: counts locks and unlocks.
class SpcCountingPixmap : public WinPIPixmap {
public:
    SpcCountingPixmap(int32_t width, int32_t height) : WinPIPixmap(width, height, 8) {}
    void Lock() override {
        ++locks;
        locked = true;
    }
    bool IsLocked() const override { return locked; }
    void Unlock() override {
        ++unlocks;
        locked = false;
    }
    int locks = 0;
    int unlocks = 0;
    bool locked = false;
};

TEST(SubpictureCoder, TheLockStateIsRestoredAfterAThrow) {
    for (bool lockedBefore : {false, true}) {
        SCOPED_TRACE(lockedBefore);
        SpcCountingPixmap pixmap(720, -2);
        // Row 1 alternates and so exceeds the line limit, which makes the coder throw while coding
        // lines and not already at the rectangle check.
        for (int32_t x = 0; x < 720; ++x) pixmap.GetRowAddress(1)[x] = uint8_t(x & 1);
        if (lockedBefore) pixmap.Lock();
        // Taken after the test's own Lock(), so that only the coder's locks are counted.
        const int locksBefore = pixmap.locks;
        EXPECT_EQ(SpcRangeError([&] { SpcEncode(pixmap, 0, 0, 0, 721); }),
                  "Right of subpicture invalid. (left + width too large)");
        EXPECT_EQ(SpcRangeError([&] { SpcEncode(pixmap); }), "Encoded subpicture line exceeds 1440 bits.");
        std::vector<uint8_t> small(4);
        // Four bytes are a header without pixel data, which decodes to nothing without an error.
        EXPECT_EQ(SpcRangeError([&] { DecodeSubpicturePixels(&pixmap, small.data(), 4, 0, 0); }), "no error");
        EXPECT_EQ(pixmap.locked, lockedBefore);
        // Three calls, two of which throw: each must lock and unlock once if the pixmap came
        // unlocked, and leave the lock alone if it came locked.
        EXPECT_EQ(pixmap.locks - locksBefore, lockedBefore ? 0 : 3);
        EXPECT_EQ(pixmap.unlocks, lockedBefore ? 0 : 3);
    }
}

// A unit made of a 4-byte header and the coded lines, with the bottom field's offset.
struct SpcUnit {
    std::vector<uint8_t> bytes;
    uint16_t bottom = 0;
};

SpcUnit SpcMakeUnit(PIPixmap& pixmap) {
    const SpcCoded coded = SpcEncode(pixmap);
    SpcUnit unit;
    unit.bytes = {0, 0, 0, 0};
    unit.bytes.insert(unit.bytes.end(), coded.bytes.begin(), coded.bytes.end());
    // Table offsets count from the first coded byte, hence the 4 for the header. Entry 1 is the
    // first line of the bottom field; a picture of one line has no such field and keeps 0.
    if (coded.table.size() > 1) unit.bottom = uint16_t(4 + coded.table[1]);
    return unit;
}

TEST(SubpictureCoder, RandomPixmapsOfOddSizesSurviveEncodeAndDecode) {
    std::mt19937 random(35);
    const int32_t sizes[][2] = {{1, 1}, {3, 5}, {17, 9}, {101, 33}, {255, 7}, {401, 3}, {5, 1}};
    for (const auto& size : sizes) {
        for (bool topDown : {true, false}) {
            SCOPED_TRACE(::testing::Message() << size[0] << "x" << size[1] << " topDown " << topDown);
            std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(size[1]),
                                                   std::vector<uint8_t>(static_cast<size_t>(size[0])));
            for (auto& row : rows)
                for (auto& pixel : row) pixel = uint8_t(random() % 4);
            auto source = SpcPixmap(rows, topDown);
            const SpcUnit unit = SpcMakeUnit(*source);
            // With 0 the decoder has to find the bottom field itself behind the top-field lines;
            // with the real offset it is told. Both must give the same picture.
            for (uint16_t bottom : {uint16_t(0), unit.bottom}) {
                // The target begins with row 0 of the picture in every row and has the opposite
                // memory order, so unpainted lines or a mixed-up row order show in the comparison.
                auto target = SpcPixmap(std::vector<std::vector<uint8_t>>(rows.size(), rows[0]), !topDown);
                DecodeSubpicturePixels(target.get(), unit.bytes.data(), uint32_t(unit.bytes.size()), 0,
                                       bottom);
                EXPECT_EQ(SpcPicture(*target), rows);
            }
        }
    }
}

TEST(SubpictureCoder, DecodingCutsRunsAtTheEdgeAndFillsTheRestOfTheLine) {
    auto pixmap = SpcPixmap({{0, 0, 0, 0, 0, 0}});
    // A run of 4 of value 1 (00 0100 01), then a run of 15 of value 2 (00 1111 10): cut after 2.
    const uint8_t past[] = {0x11, 0x3E};
    // The result is the number of bytes the line took. The second run has 15 pixels, but only 2 of
    // the 6 columns are left.
    EXPECT_EQ(DecodeSubpictureLine(0, past, 2, pixmap.get()), 2u);
    EXPECT_EQ(SpcPicture(*pixmap)[0], (std::vector<uint8_t>{1, 1, 1, 1, 2, 2}));
    // A run of 1 of value 3 (01 11), then the rest-of-line code of value 1 (14 zero bits, 01).
    const uint8_t rest[] = {0x70, 0x00, 0x10};
    // 4 bits and 16 bits make 20, rounded up to 3 bytes because each line ends on a byte boundary.
    EXPECT_EQ(DecodeSubpictureLine(0, rest, 3, pixmap.get()), 3u);
    EXPECT_EQ(SpcPicture(*pixmap)[0], (std::vector<uint8_t>{3, 1, 1, 1, 1, 1}));
    // Measuring needs just the width and no pixmap, and must agree with the decoder on where a
    // line ends.
    EXPECT_EQ(MeasureSubpictureLine(6, rest, 3), 3u);
    EXPECT_EQ(MeasureSubpictureLine(6, past, 2), 2u);
}

TEST(SubpictureCoder, SkippingLinesAnswersTheOffsetsOfTheLineTable) {
    auto pixmap = SpcPixmap({{0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
                             {1, 2, 3, 0, 1, 2, 3, 0, 1, 2},
                             {3, 3, 3, 3, 3, 3, 3, 3, 3, 3},
                             {2, 2, 2, 1, 1, 1, 0, 0, 0, 3}});
    const SpcCoded coded = SpcEncode(*pixmap);
    const uint32_t length = uint32_t(coded.bytes.size());
    EXPECT_EQ(SkipSubpictureLines(coded.bytes.data(), length, 0, 10, 1), coded.table[2]);
    EXPECT_EQ(SkipSubpictureLines(coded.bytes.data(), length, 0, 10, 2), coded.table[1]);
    EXPECT_EQ(SkipSubpictureLines(coded.bytes.data(), length, coded.table[1], 10, 1), coded.table[3]);
    EXPECT_EQ(SkipSubpictureLines(coded.bytes.data(), length, 0, 10, 4), length);
    EXPECT_EQ(SkipSubpictureLines(coded.bytes.data(), length, 0, 10, 9), length); // never beyond the data
}

TEST(SubpictureCoder, UnitsOfAnyBytesDecodeWithinTheirBounds) {
    // Each unit lies in a heap block of exactly its length, so a read beyond it is caught by the
    // address sanitizer; writes beyond the pixmap throw from the pixmap itself.
    std::mt19937 random(11);
    auto pixmap = std::make_unique<WinPIPixmap>(37, -21, 8);
    // The first three lengths cannot hold even the 4-byte header.
    for (uint32_t length : {0u, 1u, 3u, 4u, 5u, 17u, 200u, 4096u}) {
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(::testing::Message() << "length " << length << " trial " << trial);
            std::vector<uint8_t> unit(length);
            for (auto& byte : unit) byte = uint8_t(random());
            // The first two trials are fixed extremes: zero bits read as rest-of-line codes of
            // value 0, and one bits as runs of 3 of value 3.
            if (trial == 0) std::fill(unit.begin(), unit.end(), 0x00);
            if (trial == 1) std::fill(unit.begin(), unit.end(), 0xFF);
            // The top offset may lie up to 7 bytes past the end of the unit, and the bottom offset
            // may be any 16-bit value. Both are also tried as 0.
            const uint16_t top = uint16_t(trial % 3 == 0 ? 0 : random() % (length + 8));
            const uint16_t bottom = uint16_t(trial % 2 == 0 ? 0 : random() % 65536);
            EXPECT_NO_THROW(DecodeSubpicturePixels(pixmap.get(), unit.data(), length, top, bottom));
            for (const auto& row : SpcPicture(*pixmap))
                for (uint8_t pixel : row) EXPECT_LT(pixel, 4);
        }
    }
}

TEST(SubpictureCoder, AUnitCutShortPaintsOnlyWhatItHolds) {
    auto pixmap = SpcPixmap({{2, 2, 2, 2}, {2, 2, 2, 2}, {2, 2, 2, 2}});
    // Header, line 0 (run of 4 of 1), then line 2's first code only: a run of 1 of value 3.
    const std::vector<uint8_t> unit = {0, 0, 0, 0, 0x11, 0x70};
    DecodeSubpicturePixels(pixmap.get(), unit.data(), uint32_t(unit.size()), 0, 0);
    // The rest of line 2 and the whole bottom field stay as they were.
    EXPECT_EQ(SpcPicture(*pixmap),
              (std::vector<std::vector<uint8_t>>{{1, 1, 1, 1}, {2, 2, 2, 2}, {3, 2, 2, 2}}));
}

TEST(SubpictureCoder, AStreamUnitIsReadUpToTheLargestUnitSize) {
    auto source = SpcPixmap({{1, 2, 3, 0, 0}, {3, 3, 1, 1, 1}, {0, 0, 0, 0, 2}});
    const SpcUnit unit = SpcMakeUnit(*source);
    std::string bytes(unit.bytes.begin(), unit.bytes.end());
    bytes.append(kMaxSubpictureUnitSize, '\xFF'); // more than a unit: the rest is not read
    std::istringstream input(bytes);
    auto target = SpcPixmap({{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}});
    DecodeSubpictureStream(target.get(), input);
    EXPECT_EQ(SpcPicture(*target), SpcPicture(*source));
    // Exactly one unit of the largest size is taken from the stream, although more bytes follow.
    EXPECT_EQ(input.tellg(), std::streampos(kMaxSubpictureUnitSize));

    // Here the input ends long before the largest size, and the bytes that were read must still
    // decode.
    std::istringstream shortInput(std::string(unit.bytes.begin(), unit.bytes.end()));
    auto again = SpcPixmap({{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}});
    DecodeSubpictureStream(again.get(), shortInput);
    EXPECT_EQ(SpcPicture(*again), SpcPicture(*source));
}

} // namespace
