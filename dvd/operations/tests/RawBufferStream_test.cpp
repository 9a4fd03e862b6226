// Tests of the stream buffer over caller memory and the output stream over it.
#include "dvd/operations/compilation/RawBufferStream.h"

#include <gtest/gtest.h>

#include <array>
#include <istream>
#include <string>

namespace raw_buffer_test {
namespace {

TEST(RawBufferStreamBuf, OpenRefusesBadModesASecondOpenAndTooLittleCapacity) {
    std::array<char, 16> memory{};
    const struct {
        const char* what;
        std::size_t capacity;
        std::size_t data;
        int32_t mode;
        bool opens;
    } rows[] = {
        {"mode 0", 16, 0, 0, false},
        {"mode 4", 16, 0, 4, false},
        {"read", 16, 16, 1, true},
        {"write", 16, 0, 2, true},
        {"read and write", 16, 4, 3, true},
        {"capacity below the data", 15, 16, 1, false},
        {"capacity equal to the data", 4, 4, 3, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RawBufferStreamBuf buffer;
        EXPECT_EQ(buffer.open(memory.data(), row.capacity, row.data, row.mode) != nullptr, row.opens);
        EXPECT_EQ(buffer.is_open(), row.opens);
        if (row.opens) {
            // A second open of the same buffer is refused and changes nothing.
            EXPECT_EQ(buffer.open(memory.data(), 16, 0, 2), nullptr);
            EXPECT_EQ(buffer.mode(), row.mode);
        }
    }
}

TEST(RawBufferStreamBuf, NothingIsStoredPastThePutArea) {
    std::array<char, 12> memory;
    memory.fill('#');
    ORawBufferStream out;
    out.open(memory.data() + 2, 8);
    ASSERT_TRUE(out.good());
    out << "0123456789";
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(std::string(memory.begin(), memory.end()), "##01234567##");
    // A second open is refused: the stream fails.
    out.open(memory.data(), 12);
    EXPECT_TRUE(out.fail());
}

TEST(RawBufferStreamBuf, ReadModeReadsTheDataLengthOnly) {
    char memory[] = "abcdefgh";
    RawBufferStreamBuf buffer;
    ASSERT_NE(buffer.open(memory, 8, 5, RawBufferStreamBuf::kRead), nullptr);
    std::istream in(&buffer);
    std::string text;
    in >> text;
    EXPECT_EQ(text, "abcde");
    // Seeking from the end: a positive offset is refused, a negative one lands inside.
    in.clear();
    EXPECT_EQ(buffer.pubseekoff(1, std::ios_base::end, std::ios_base::in), std::streampos(-1));
    EXPECT_EQ(buffer.pubseekoff(-2, std::ios_base::end, std::ios_base::in), std::streampos(3));
    EXPECT_EQ(in.get(), 'd');
    // Positions are clamped to the data.
    EXPECT_EQ(buffer.pubseekpos(40, std::ios_base::in), std::streampos(5));
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
}

TEST(RawBufferStreamBuf, ReadWriteModeReadsWhatWasWritten) {
    std::array<char, 8> memory{};
    RawBufferStreamBuf buffer;
    ASSERT_NE(buffer.open(memory.data(), memory.size(), 0, RawBufferStreamBuf::kReadWrite), nullptr);
    std::iostream both(&buffer);
    both << "xyz";
    EXPECT_EQ(both.get(), 'x');
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::in), std::streampos(1));
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::end, std::ios_base::in | std::ios_base::out),
              std::streampos(3));
    // The put pointer goes back to the start; the data stays readable.
    EXPECT_EQ(buffer.pubseekpos(0, std::ios_base::out), std::streampos(0));
    both << "Q";
    EXPECT_EQ(std::string(memory.data(), 3), "Qyz");
    EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::openmode()), std::streampos(-1));
    RawBufferStreamBuf closed;
    EXPECT_EQ(closed.pubseekpos(0, std::ios_base::in), std::streampos(-1));
}

} // namespace
} // namespace raw_buffer_test
