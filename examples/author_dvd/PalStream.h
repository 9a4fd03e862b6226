// Telling a PAL program stream from an NTSC one by the height its first sequence header gives.
#pragma once

#include <cstddef>
#include <istream>
#include <vector>

namespace author_dvd {

// Whether the first MPEG video sequence header (00 00 01 B3) that starts within the first `looked`
// bytes of `in` and whose seven bytes up to the height lie within them is 576 lines high (PAL); false
// (NTSC) when there is none. The bytes are read `piece` at a time (at least one) and the reading stops
// at the header, which streams carry in their first kilobytes: a header across two pieces is found once
// the second is read, and no more than `looked` bytes are read or held.
inline bool FirstSequenceIsPal(std::istream& in, std::size_t looked = std::size_t{1} << 20,
                               std::size_t piece = std::size_t{64} << 10) {
    if (piece == 0) piece = 1;
    std::vector<unsigned char> head;
    std::size_t i = 0; // the first place not looked at yet: its seven bytes were not all read
    while (head.size() < looked && in) {
        const std::size_t had = head.size();
        const std::size_t want = piece < looked - had ? piece : looked - had;
        head.resize(had + want);
        in.read(reinterpret_cast<char*>(head.data() + had), static_cast<std::streamsize>(want));
        head.resize(had + static_cast<std::size_t>(in.gcount()));
        for (; i + 7 <= head.size(); ++i)
            if (head[i] == 0 && head[i + 1] == 0 && head[i + 2] == 1 && head[i + 3] == 0xB3)
                return ((head[i + 5] & 0x0F) << 8 | head[i + 6]) == 576;
    }
    return false;
}

} // namespace author_dvd
