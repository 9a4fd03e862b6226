// Tests of telling PAL from NTSC by the first sequence header, read a piece at a time.
#include "examples/author_dvd/PalStream.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The sequence header's first seven bytes for 720 pixels by `lines`: the start code 00 00 01 B3, then
// twelve bits of width and twelve of height.
std::string SequenceHeader(unsigned lines) {
    constexpr unsigned kWidth = 720;
    return std::string{'\0',
                       '\0',
                       '\1',
                       '\xB3',
                       char(kWidth >> 4),
                       char((kWidth & 0x0F) << 4 | lines >> 8),
                       char(lines & 0xFF)};
}

// `size` bytes of 0xFF with a header of `lines` at each of `at`.
std::string StreamWith(std::size_t size, const std::vector<std::pair<std::size_t, unsigned>>& at) {
    std::string bytes(size, '\xFF');
    for (const auto& [place, lines] : at) bytes.replace(place, 7, SequenceHeader(lines));
    return bytes.substr(0, size);
}

// The whole look held at once: the first `looked` bytes, then every place whose seven bytes are there.
bool WholeLook(const std::string& bytes, std::size_t looked) {
    const std::string head = bytes.substr(0, looked);
    for (std::size_t i = 0; i + 7 <= head.size(); ++i)
        if (head.compare(i, 4, std::string{'\0', '\0', '\1', '\xB3'}) == 0)
            return ((static_cast<unsigned char>(head[i + 5]) & 0x0F) << 8 |
                    static_cast<unsigned char>(head[i + 6])) == 576;
    return false;
}

bool PiecewiseLook(const std::string& bytes, std::size_t looked, std::size_t piece) {
    std::istringstream in(bytes);
    return author_dvd::FirstSequenceIsPal(in, looked, piece);
}

// Headers at the ends of the pieces and of the bytes looked at, across them, past them, and the first of
// two deciding: read a piece at a time, the answer is that of the whole look.
TEST(PalStream, PiecesGiveTheAnswerOfTheWholeLook) {
    constexpr std::size_t kPiece = 16;
    constexpr std::size_t kLooked = 100;
    struct Row {
        std::size_t size;
        std::vector<std::pair<std::size_t, unsigned>> headers;
        bool pal;
    };
    const Row rows[] = {
        {0, {}, false},
        {6, {}, false},
        {200, {}, false},
        {7, {{0, 576}}, true},
        {7, {{0, 480}}, false},
        {6, {{0, 576}}, false},                     // cut before the height's last byte
        {200, {{kPiece - 7, 576}}, true},           // the last seven bytes of a piece
        {200, {{kPiece - 6, 576}}, true},           // across two pieces
        {200, {{kPiece - 1, 576}}, true},           // one byte in the first piece
        {200, {{kPiece, 576}}, true},               // the first byte of a piece
        {200, {{3 * kPiece - 3, 576}}, true},       // across later pieces
        {200, {{kLooked - 7, 576}}, true},          // the last place looked at
        {200, {{kLooked - 6, 576}}, false},         // its height past the bytes looked at
        {200, {{kLooked, 576}}, false},             // past them
        {kLooked - 3, {{kLooked - 10, 576}}, true}, // in a stream shorter than the look
        {200, {{10, 480}, {40, 576}}, false},       // the first header decides
        {200, {{kPiece - 4, 576}, {60, 480}}, true},
    };
    for (const Row& row : rows) {
        const std::string bytes = StreamWith(row.size, row.headers);
        const std::string where =
            "size " + std::to_string(row.size) + ", first header at " +
            (row.headers.empty() ? std::string("none") : std::to_string(row.headers[0].first));
        EXPECT_EQ(WholeLook(bytes, kLooked), row.pal) << where;
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, kPiece, kLooked, 4 * kLooked})
            EXPECT_EQ(PiecewiseLook(bytes, kLooked, piece), row.pal) << where << ", pieces of " << piece;
    }
}

// The program's own look: a megabyte in pieces of 64 KiB, a header across the first two pieces and one
// just within and just past the megabyte.
TEST(PalStream, TheProgramsLookReachesTheEndOfItsMegabyte) {
    constexpr std::size_t kMegabyte = std::size_t{1} << 20;
    constexpr std::size_t kPiece = std::size_t{64} << 10;
    const std::size_t places[] = {0, kPiece - 3, kMegabyte - 7, kMegabyte - 6};
    const bool pal[] = {true, true, true, false};
    for (std::size_t i = 0; i < std::size(places); ++i) {
        std::istringstream in(StreamWith(kMegabyte + kPiece, {{places[i], 576}}));
        EXPECT_EQ(author_dvd::FirstSequenceIsPal(in), pal[i]) << "header at " << places[i];
    }
    std::istringstream ntsc(StreamWith(kMegabyte, {{kPiece - 3, 480}}));
    EXPECT_FALSE(author_dvd::FirstSequenceIsPal(ntsc));
}

} // namespace
