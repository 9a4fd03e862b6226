// The bit engine, the field binder's accessors, the table-size functions and the stream helpers.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/ifo/BitEngine.h"

namespace {

// One readable and writable page between two pages that cannot be touched: a field placed against
// either end of the middle page faults if the engine reads or writes one byte beyond it, and the rest of
// the middle page holds a guard pattern that must survive every call.
class GuardedPage {
public:
    // The value mixes set and clear bits, so a stray 0x00 or 0xFF written outside the field shows
    // up as damage.
    static constexpr uint8_t kGuard = 0xA5;

    GuardedPage() : pageSize_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))) {
        // Mapping all three pages in one call guarantees that they are adjacent. They start out
        // with no access, and only the middle one is opened afterwards, so the outer two stay as
        // traps.
        void* map = mmap(nullptr, 3 * pageSize_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) throw std::runtime_error("mmap failed");
        base_ = static_cast<uint8_t*>(map);
        if (mprotect(base_ + pageSize_, pageSize_, PROT_READ | PROT_WRITE) != 0)
            throw std::runtime_error("mprotect failed");
    }
    // The object owns the mapping and its destructor unmaps it. A copy would unmap the same three
    // pages a second time.
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;
    ~GuardedPage() { munmap(base_, 3 * pageSize_); }

    // Fills the page with the guard pattern and puts the bytes at its start or against its end.
    uint8_t* Place(const std::vector<uint8_t>& bytes, bool atEnd) {
        std::memset(Page(), kGuard, pageSize_);
        // At the end, area + size is exactly the first byte of the upper trap page. With no bytes,
        // area itself is that address and must not be dereferenced, which is what the width 0
        // cases rely on.
        uint8_t* area = atEnd ? Page() + pageSize_ - bytes.size() : Page();
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // a length of 0.
        if (!bytes.empty()) std::memcpy(area, bytes.data(), bytes.size());
        return area;
    }
    // Number of page bytes outside [area, area + n) that lost the guard pattern.
    std::size_t GuardDamage(const uint8_t* area, std::size_t n) const {
        std::size_t damaged = 0;
        // With n = 0 the excluded range is empty, so the whole page must still hold the pattern.
        // This is how the zero-width cases show that nothing was written.
        for (const uint8_t* p = Page(); p < Page() + pageSize_; ++p)
            if ((p < area || p >= area + n) && *p != kGuard) ++damaged;
        return damaged;
    }

private:
    uint8_t* Page() const { return base_ + pageSize_; }
    std::size_t pageSize_;
    uint8_t* base_ = nullptr;
};

// The order of the enumerators matters. RunBitCase binds a field for the range GetBCD to SetBCD6,
// and IsRead treats CountFromEnd12 and everything after it as returning a value. A new operation
// has to go into the matching stretch.
enum class BitOp {
    Get32, // engine read; value = expected
    Set32, // engine write of value
    Get64,
    Set64,
    GetBCD, // field binder accessors on a field bound at the area
    SetBCD,
    GetBCD6,
    SetBCD6,
    CountFromEnd12, // table functions: offset = argument, width = text pointers, value = expected
    EndFromCount12,
    CountFromEnd4,
    EndFromCount4,
    TextSizeFromEnd,
    TextEndFromSize,
};

// One row of the table. For operations that return something, value is the expected result; for
// writes it is the input, and after carries the expectation.
struct BitCase {
    const char* name;
    BitOp op;
    uint32_t offset; // bit offset from the buffer handed to the engine (which starts offset / 8 bytes early)
    uint32_t width;
    bool bigEndian;
    uint64_t value;
    // Both lists must have the same length: the size of before decides where the area lies, while
    // the size of after decides how many bytes are compared and left out of the guard check. Reads
    // repeat the same bytes in both, so a read that alters the buffer fails as well.
    std::vector<uint8_t> before; // exactly the bytes the field touches
    std::vector<uint8_t> after;
};

// Expected bytes worked out by hand from the bit layout (most significant bit first).
// clang-format off
const BitCase kBitCases[] = {
    {"31 bits at offset 1 read", BitOp::Get32, 1, 31, true, 0x45123456u, {0xC5, 0x12, 0x34, 0x56}, {0xC5, 0x12, 0x34, 0x56}},
    {"31 bits at offset 1 keep the top bit set", BitOp::Set32, 1, 31, true, 0, {0xFF, 0xFF, 0xFF, 0xFF}, {0x80, 0x00, 0x00, 0x00}},
    {"31 bits at offset 1 keep the top bit clear", BitOp::Set32, 1, 31, true, 0x7FFFFFFFu, {0x00, 0x00, 0x00, 0x00}, {0x7F, 0xFF, 0xFF, 0xFF}},
    {"31 bits at offset 1 store", BitOp::Set32, 1, 31, true, 0x12345678u, {0x80, 0x00, 0x00, 0x00}, {0x92, 0x34, 0x56, 0x78}},
    {"10 bits at offset 6 touch two bytes", BitOp::Set32, 6, 10, true, 0, {0xFF, 0xFF}, {0xFC, 0x00}},
    {"10 bits at offset 6 store", BitOp::Set32, 6, 10, true, 0x2AA, {0xA5, 0x5A}, {0xA6, 0xAA}},
    {"10 bits at offset 6 read", BitOp::Get32, 6, 10, true, 0x2AA, {0xA6, 0xAA}, {0xA6, 0xAA}},
    {"10 bits at offset 3 keep bits on both sides", BitOp::Set32, 3, 10, true, 0, {0xFF, 0xFF}, {0xE0, 0x07}},
    {"0x1FF into 4 bits stores 0xF", BitOp::Set32, 4, 4, true, 0x1FF, {0xA0}, {0xAF}},
    {"12 bits at offset 13 start in the second byte", BitOp::Set32, 13, 12, true, 0xABC, {0xFF, 0xFF, 0xFF}, {0xFD, 0x5E, 0x7F}},
    {"12 bits at offset 13 read", BitOp::Get32, 13, 12, true, 0xABC, {0xFD, 0x5E, 0x7F}, {0xFD, 0x5E, 0x7F}},
    {"32 bits aligned", BitOp::Set32, 0, 32, true, 0xDEADBEEFu, {0, 0, 0, 0}, {0xDE, 0xAD, 0xBE, 0xEF}},
    {"width 0 reads nothing", BitOp::Get32, 3, 0, true, 0, {}, {}},
    {"width 0 writes nothing", BitOp::Set32, 3, 0, true, 0xFFFFFFFFu, {}, {}},
    {"little-endian 34 12", BitOp::Get32, 0, 16, false, 0x1234, {0x34, 0x12}, {0x34, 0x12}},
    {"big-endian 34 12", BitOp::Get32, 0, 16, true, 0x3412, {0x34, 0x12}, {0x34, 0x12}},
    {"little-endian store 0x1234", BitOp::Set32, 0, 16, false, 0x1234, {0, 0}, {0x34, 0x12}},
    {"little-endian 24 bits", BitOp::Get32, 0, 24, false, 0x563412, {0x12, 0x34, 0x56}, {0x12, 0x34, 0x56}},
    {"little-endian 32 bits", BitOp::Set32, 0, 32, false, 0x12345678u, {0, 0, 0, 0}, {0x78, 0x56, 0x34, 0x12}},
    {"little-endian below 9 bits reads big-endian", BitOp::Get32, 2, 6, false, 0x25, {0xA5}, {0xA5}},
    {"64 bits read", BitOp::Get64, 0, 64, true, 0x0102030405060708ull, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"64 bits store", BitOp::Set64, 0, 64, true, 0x0102030405060708ull, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8}},
    {"60 bits at offset 4 keep the high nibble", BitOp::Set64, 4, 60, true, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {0xF0, 0, 0, 0, 0, 0, 0, 0}},
    {"40 bits at offset 7 read", BitOp::Get64, 7, 40, true, 0x8000000001ull, {0x01, 0x00, 0x00, 0x00, 0x00, 0x02}, {0x01, 0x00, 0x00, 0x00, 0x00, 0x02}},
    {"little-endian 64 bits", BitOp::Get64, 0, 64, false, 0x0102030405060708ull, {8, 7, 6, 5, 4, 3, 2, 1}, {8, 7, 6, 5, 4, 3, 2, 1}},
    {"little-endian 64-bit store", BitOp::Set64, 0, 64, false, 0x0102030405060708ull, {0, 0, 0, 0, 0, 0, 0, 0}, {8, 7, 6, 5, 4, 3, 2, 1}},
    {"GetBCD 0x59", BitOp::GetBCD, 0, 8, true, 59, {0x59}, {0x59}},
    {"SetBCD 7", BitOp::SetBCD, 0, 8, true, 7, {0xFF}, {0x07}},
    {"SetBCD 170 keeps the low bits", BitOp::SetBCD, 0, 8, true, 170, {0x00}, {0x10}},
    {"SetBCD6 29 below a rate code", BitOp::SetBCD6, 2, 6, true, 29, {0xC0}, {0xE9}},
    {"GetBCD6 0x3F", BitOp::GetBCD6, 2, 6, true, 45, {0xFF}, {0xFF}},
    {"TableCountFromEnd12(0)", BitOp::CountFromEnd12, 0, 0, true, 0, {}, {}},
    {"TableCountFromEnd12(19)", BitOp::CountFromEnd12, 19, 0, true, 1, {}, {}},
    {"TableCountFromEnd12 inside the header", BitOp::CountFromEnd12, 5, 0, true, 0, {}, {}},
    {"TableEndFromCount12(0)", BitOp::EndFromCount12, 0, 0, true, 7, {}, {}},
    {"TableEndFromCount12(3)", BitOp::EndFromCount12, 3, 0, true, 43, {}, {}},
    {"TableCountFromEnd4(11)", BitOp::CountFromEnd4, 11, 0, true, 2, {}, {}},
    {"TableCountFromEnd4(0)", BitOp::CountFromEnd4, 0, 0, true, 0, {}, {}},
    {"TableCountFromEnd4 inside the header", BitOp::CountFromEnd4, 2, 0, true, 0, {}, {}},
    {"TableEndFromCount4(3)", BitOp::EndFromCount4, 3, 0, true, 15, {}, {}},
    {"TextSizeFromEnd(0)", BitOp::TextSizeFromEnd, 0, 2, true, 0, {}, {}},
    {"TextSizeFromEnd(300, 2)", BitOp::TextSizeFromEnd, 300, 2, true, 85, {}, {}},
    {"TextSizeFromEnd inside the fixed part", BitOp::TextSizeFromEnd, 210, 2, true, 0, {}, {}},
    {"TextEndFromSize(85, 2)", BitOp::TextEndFromSize, 85, 2, true, 300, {}, {}},
};
// clang-format on

class BitEngineCases : public ::testing::TestWithParam<BitCase> {};

// Runs one case on the area; returns the value read (or computed), 0 for writes.
uint64_t RunBitCase(const BitCase& c, uint8_t* area) {
    // The engine gets a buffer that starts offset / 8 bytes before the area. At offset 13 that is
    // one byte early, so the field begins at bit 5 of area[0]. With the area at the start of the
    // page, that skipped byte lies in the trap page and faults if the engine touches it. Storing
    // 0xABC over FF FF FF there puts 101 into the first byte, 01011110 into the second and 0 into
    // the top of the third: FD 5E 7F.
    uint8_t* buffer = area - c.offset / 8;
    BSPAtom atom;
    uint8_t* cursor = area;
    uint32_t bit = c.offset % 8;
    // Only the BCD accessors work on a bound field. Attach moves the cursor and bit it is given,
    // so it gets local copies and area stays valid for the caller's checks.
    if (c.op >= BitOp::GetBCD && c.op <= BitOp::SetBCD6) {
        atom.Attach(cursor, bit, static_cast<int>(c.width));
    }
    switch (c.op) {
    case BitOp::Get32:
        return BitEngineGet32(buffer, c.offset, c.width, c.bigEndian);
    case BitOp::Set32:
        BitEngineSet32(buffer, c.offset, c.width, static_cast<uint32_t>(c.value), c.bigEndian);
        break;
    case BitOp::Get64:
        return BitEngineGet64(buffer, c.offset, c.width, c.bigEndian);
    case BitOp::Set64:
        // The 64-bit write takes the low word before the high word: 0x0102030405060708 is passed
        // as 0x05060708, then 0x01020304.
        BitEngineSet64(buffer, c.offset, c.width, static_cast<uint32_t>(c.value),
                       static_cast<uint32_t>(c.value >> 32), c.bigEndian);
        break;
    case BitOp::GetBCD:
        // The tens digit is in the high nibble: 0x59 reads as 5 * 10 + 9 = 59.
        return atom.GetBCD();
    case BitOp::SetBCD:
        // A value above 99 is not refused. For 170 the tens are 17, or 0x11, and only their low
        // four bits fit, so the byte becomes 0x10.
        atom.SetBCD(static_cast<uint32_t>(c.value));
        break;
    case BitOp::GetBCD6:
        // The six-bit form has two bits of tens and four of ones. 0x3F gives 3 * 10 + 15 = 45, so
        // an invalid ones digit is still added in.
        return atom.GetBCD6();
    case BitOp::SetBCD6:
        // Writing 29 stores 10 1001 in the low six bits and leaves the two bits above alone: 0xC0
        // becomes 0xE9.
        atom.SetBCD6(static_cast<uint32_t>(c.value));
        break;
    case BitOp::CountFromEnd12:
        // The end address is that of the last byte, counted from the start of an 8-byte header:
        // (19 + 1 - 8) / 12 = 1 entry. An end inside the header, such as 5, must give 0 and not
        // wrap around.
        return TableCountFromEnd12(c.offset);
    case BitOp::EndFromCount12:
        // The inverse: 3 entries end at 8 + 3 * 12 - 1 = 43. No entries give 7, the last header
        // byte, although an end of 0 also reads back as no entries.
        return TableEndFromCount12(c.offset);
    case BitOp::CountFromEnd4:
        // The same scheme with a 4-byte header and 4-byte entries: (11 + 1 - 4) / 4 = 2. The way
        // back gives 4 + 3 * 4 - 1 = 15 for three entries.
        return TableCountFromEnd4(c.offset);
    case BitOp::EndFromCount4:
        return TableEndFromCount4(c.offset);
    case BitOp::TextSizeFromEnd:
        // With two text pointers, end 300 and size 85 convert into each other, a difference of
        // 215. An end of 210 lies below that and must give 0 rather than a huge unsigned size.
        return TextSizeFromEnd(c.offset, c.width);
    case BitOp::TextEndFromSize:
        return TextEndFromSize(c.offset, c.width);
    }
    return 0;
}

// Tells whether value is a result to compare. For writes RunBitCase returns 0 while value holds
// the input, so comparing them would fail.
bool IsRead(BitOp op) {
    return op == BitOp::Get32 || op == BitOp::Get64 || op == BitOp::GetBCD || op == BitOp::GetBCD6 ||
           op >= BitOp::CountFromEnd12;
}

TEST_P(BitEngineCases, TouchesOnlyTheFieldsBytes) {
    const BitCase& c = GetParam();
    GuardedPage page;
    // The two placements complement each other: at the start, an access below the field faults and
    // a write above it damages the pattern; at the end it is the other way round. Place refills
    // the whole page, so nothing carries over from the first pass.
    for (bool atEnd : {false, true}) {
        SCOPED_TRACE(atEnd ? "field against the end of the page" : "field at the start of the page");
        uint8_t* area = page.Place(c.before, atEnd);
        const uint64_t result = RunBitCase(c, area);
        if (IsRead(c.op)) {
            EXPECT_EQ(result, c.value);
        }
        EXPECT_EQ(std::vector<uint8_t>(area, area + c.after.size()), c.after);
        EXPECT_EQ(page.GuardDamage(area, c.after.size()), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BitEngineCases, ::testing::ValuesIn(kBitCases),
                         [](const ::testing::TestParamInfo<BitCase>& info) {
                             // The index keeps test names unique even if two case names become
                             // equal once their punctuation is replaced. Case 12 becomes
                             // "12_width_0_reads_nothing".
                             std::string name = std::to_string(info.index) + "_";
                             // The cast to unsigned char is needed because isalnum is undefined
                             // for negative values other than EOF.
                             for (const char* p = info.param.name; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

// Every engine function names itself when it has no buffer, and so does every accessor of an unbound
// field; nothing is written.
TEST(BitEngine, NullBufferThrowsTheFunctionsOwnText) {
    // Returns the text of the range_error that the call throws, or a fixed text if it returns
    // normally. Exceptions of other types are not caught here and fail the test.
    auto message = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const std::range_error& error) {
            return error.what();
        }
        return "no range_error";
    };
    EXPECT_EQ(message([] { BitEngineGet32(nullptr, 0, 8, true); }), "BitEngineGet32:  Buffer not set");
    EXPECT_EQ(message([] { BitEngineSet32(nullptr, 0, 8, 1, true); }), "BitEngineSet32:  Buffer not set");
    EXPECT_EQ(message([] { BitEngineGet64(nullptr, 0, 8, true); }), "BitEngineGet64:  Buffer not set");
    EXPECT_EQ(message([] { BitEngineSet64(nullptr, 0, 8, 1, 0, true); }), "BitEngineSet64:  Buffer not set");
    BSPAtom unbound;
    EXPECT_EQ(message([&] { unbound.Get(); }), "BitEngineGet32:  Buffer not set");
    EXPECT_EQ(message([&] { unbound.Set(1); }), "BitEngineSet32:  Buffer not set");
    EXPECT_EQ(message([&] { unbound.Get64(); }), "BitEngineGet64:  Buffer not set");
    EXPECT_EQ(message([&] { unbound.Set64(1); }), "BitEngineSet64:  Buffer not set");
    // The expected text names BitEngineGet32 because the BCD accessor reads its field through that
    // function.
    EXPECT_EQ(message([&] { unbound.GetBCD(); }), "BitEngineGet32:  Buffer not set");
}

// A field that would need a fifth (or ninth) byte is refused before anything is touched.
TEST(BitEngine, FieldPastTheWordIsRefused) {
    // Nine bytes, so that the byte beyond a 64-bit word really exists and a wrongly accepted write
    // would show in the final comparison.
    uint8_t bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // The limit applies to the bit offset plus the width: 1 + 32 = 33 bits would reach into a
    // fifth byte, although the width alone is allowed.
    EXPECT_THROW(BitEngineSet32(bytes, 1, 32, 0, true), std::range_error);
    EXPECT_THROW(BitEngineGet32(bytes, 0, 33, true), std::range_error);
    // Likewise 7 + 58 = 65 bits, one more than eight bytes hold.
    EXPECT_THROW(BitEngineSet64(bytes, 7, 58, 0, 0, true), std::range_error);
    EXPECT_THROW(BitEngineGet64(bytes, 0, 65, true), std::range_error);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 9), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Attach binds at the cursor and moves it on by the width; skipping moves it without binding.
TEST(BitEngine, AttachAndSkipAdvanceTheCursor) {
    uint8_t bytes[4] = {};
    uint8_t* cursor = bytes;
    uint32_t bit = 0;
    BSPAtom first, second;
    first.Attach(cursor, bit, 2);
    // 2 bits attached and 11 skipped make 13: byte 1, bit 5. The next 10 bits lead to 23: byte 2,
    // bit 7.
    BSPSkip(cursor, bit, 11);
    EXPECT_EQ(cursor, bytes + 1);
    EXPECT_EQ(bit, 5u);
    second.Attach(cursor, bit, 10);
    EXPECT_EQ(cursor, bytes + 2);
    EXPECT_EQ(bit, 7u);
    // The field keeps the position it was attached at, not the one the cursor has moved on to.
    EXPECT_EQ(second.Pointer(), bytes + 1);
    EXPECT_EQ(second.BitOffset(), 5u);
    first.Set(3);
    second.Set(0x3FF);
    // The first field fills the top two bits of byte 0. The second puts three ones at the bottom
    // of byte 1 (0x07) and seven at the top of byte 2 (0xFE), so the skipped bits and the last
    // byte stay 0.
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0xC0, 0x07, 0xFE, 0x00}));
    BSPAtom view = second; // a copy views the same bytes
    EXPECT_EQ(view.Get(), 0x3FFu);
}

TEST(BitEngine, PadStreamFillsToTheNextMultiple) {
    std::ostringstream aligned;
    aligned << std::string(2048, 'x');
    // A length that is already a multiple gets no padding, not a whole extra block.
    BSPPadStream(aligned, 2048);
    EXPECT_EQ(aligned.str().size(), 2048u);

    std::ostringstream oneOver;
    oneOver << std::string(2049, 'x');
    BSPPadStream(oneOver, 2048);
    const std::string bytes = oneOver.str();
    // This has to stop the test on failure, since substr(2049) throws if the string is shorter
    // than that.
    ASSERT_EQ(bytes.size(), 4096u);
    EXPECT_EQ(bytes.substr(2049), std::string(2047, '\0'));

    std::ostringstream odd;
    const uint8_t three[3] = {1, 2, 3};
    BSPWriteBytes(odd, three, 3);
    BSPPadStream(odd, 2);
    BSPPadStream(odd, 0); // no multiple of 0: nothing
    // The explicit length of 4 keeps the padding byte in the expected string; without it the
    // string would end before the zero.
    EXPECT_EQ(odd.str(), std::string("\x01\x02\x03\x00", 4));
}

} // namespace
