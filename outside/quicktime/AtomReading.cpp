// QuickTime stand-in: atom headers of a movie file read within their bounds, and the check of its sample
// tables' counts against their atoms' bytes.
#include "outside/quicktime/AtomReading.h"

#include <algorithm>
#include <array>

namespace qt {

namespace {

uint32_t AtomWord(const char* at) {
    return uint32_t(uint8_t(at[0])) << 24 | uint32_t(uint8_t(at[1])) << 16 | uint32_t(uint8_t(at[2])) << 8 |
           uint8_t(at[3]);
}

constexpr OSType AtomCode(const char (&text)[5]) {
    return OSType(uint8_t(text[0])) << 24 | OSType(uint8_t(text[1])) << 16 | OSType(uint8_t(text[2])) << 8 |
           OSType(uint8_t(text[3]));
}

// A table atom: its version and flags word, then (after `before` more bytes) its 32-bit count, then
// count entries of `entry` bytes (0: the entry size is given by the table itself).
struct TableKind {
    OSType type;
    uint32_t before;
    uint32_t entry;
};
constexpr std::array<TableKind, 10> kTables = {{
    {AtomCode("stts"), 0, 8},
    {AtomCode("ctts"), 0, 8},
    {AtomCode("stsc"), 0, 12},
    {AtomCode("stsz"), 4, 4}, // a non-zero sample size before the count: no entries
    {AtomCode("stz2"), 4, 0}, // the entry's bits in the byte before the count
    {AtomCode("stco"), 0, 4},
    {AtomCode("co64"), 0, 8},
    {AtomCode("stss"), 0, 4},
    {AtomCode("stps"), 0, 4},
    {AtomCode("sbgp"), 4, 8}, // the grouping type before the count (version 1: its parameter too)
}};

// What a track's tables say of its samples: the reader takes the last of each table it reads, and
// sets aside an index entry for every sample the sizes table counts.
struct TrackTally {
    bool timed = false, sized = false;
    uint64_t timedSamples = 0; // the durations table's samples, all its entries together
    uint64_t sizedSamples = 0; // the sizes table's count
    uint64_t sampleBytes = 0;  // the one size of every sample, 0 when the table lists them
    bool sound = false;        // a handler of sound media
    // Every sample the sizes count must have a duration (the two tables count the same samples). A
    // track with no durations table at all is left to the reader, which takes it as a broken track
    // and gives it no samples (setting nothing aside for them); the movie's other tracks are read.
    // Samples of one size for all, which the table does not list, are no more than the file's
    // `fileBytes` (each holds a byte at least; the reader sets aside an entry for each, and a file cut
    // off in its samples is still read as far as it goes); sound counts sample frames, not stored
    // samples, and its reader sets aside an entry per chunk.
    bool Consistent(uint64_t fileBytes) const {
        if (sized && !sound && sampleBytes != 0 && sizedSamples > fileBytes) return false;
        return !sized || !timed || sizedSamples <= timedSamples;
    }
};

// The samples of a durations table's entries (counted already to fit its atom).
uint64_t TimedSamples(std::ifstream& file, const AtomHeader& atom, uint64_t entries) {
    uint64_t samples = 0;
    char entry[8];
    file.seekg(std::streamoff(atom.body + 8));
    for (uint64_t i = 0; i < entries && file.read(entry, 8); ++i) samples += AtomWord(entry);
    return samples;
}

// Whether the table atom's count fits its bytes (atoms of other types fit); the track's tally of
// durations and sizes follows the tables read.
bool TableFits(std::ifstream& file, const AtomHeader& atom, TrackTally& tally) {
    if (atom.type == AtomCode("hdlr")) {
        // Version and flags, the handler's kind, then the media type it handles.
        char handler[12];
        file.seekg(std::streamoff(atom.body));
        if (atom.end - atom.body >= 12 && file.read(handler, 12) && AtomWord(handler + 8) == AtomCode("soun"))
            tally.sound = true;
        return true;
    }
    const bool edits = atom.type == AtomCode("elst");
    const TableKind* kind = nullptr;
    for (const TableKind& k : kTables)
        if (k.type == atom.type) kind = &k;
    if (kind == nullptr && !edits) return true;
    uint32_t before = kind != nullptr ? kind->before : 0;
    const uint64_t bytes = atom.end - atom.body;
    if (bytes < 8 + before) return false; // no room for the count
    char head[16];
    file.seekg(std::streamoff(atom.body));
    if (!file.read(head, std::streamsize(8 + before))) return false;
    // A version 1 sample-to-group table has the grouping type's parameter between its type and its
    // count: the count is the word after the one read.
    if (atom.type == AtomCode("sbgp") && uint8_t(head[0]) == 1) {
        before += 4;
        if (bytes < 8 + before || !file.read(head + 12, 4)) return false;
    }
    const uint64_t count = AtomWord(head + 4 + before);
    uint64_t entry = kind != nullptr ? kind->entry : (uint8_t(head[0]) == 1 ? 20 : 12);
    const bool sizes = kind != nullptr && (kind->type == AtomCode("stsz") || kind->type == AtomCode("stz2"));
    if (sizes) {
        tally.sized = true;
        tally.sizedSamples = count;
        tally.sampleBytes = kind->type == AtomCode("stsz") ? AtomWord(head + 4) : 0;
    }
    if (kind != nullptr && kind->type == AtomCode("stsz") && AtomWord(head + 4) != 0) entry = 0;
    if (kind != nullptr && kind->type == AtomCode("stz2")) {
        const uint32_t bits = uint8_t(head[7]);
        if (bits != 4 && bits != 8 && bits != 16) return false;
        return count * bits <= (bytes - 8 - before) * 8;
    }
    if (count * entry > bytes - 8 - before) return false;
    if (kind != nullptr && kind->type == AtomCode("stts")) {
        tally.timed = true;
        tally.timedSamples = TimedSamples(file, atom, count);
    }
    return true;
}

} // namespace

bool ReadAtomHeader(std::ifstream& file, uint64_t at, uint64_t end, AtomHeader& atom, bool cut) {
    if (end < at || end - at < 8) return false;
    char header[16];
    file.seekg(std::streamoff(at));
    if (!file.read(header, 8)) return false;
    uint64_t size = AtomWord(header);
    atom.type = AtomWord(header + 4);
    atom.start = at;
    atom.body = at + 8;
    if (size == 1) {
        if (end - at < 16 || !file.read(header + 8, 8)) return false;
        size = uint64_t(AtomWord(header + 8)) << 32 | AtomWord(header + 12);
        atom.body = at + 16;
    } else if (size == 0) {
        size = end - at; // to the end of its parent
    }
    if (size < atom.body - at) return false;
    if (size > end - at) {
        if (!cut) return false;
        size = end - at;
    }
    atom.end = at + size;
    return true;
}

bool SampleTablesFit(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return true;
    file.seekg(0, std::ios::end);
    const auto size = uint64_t(std::max<std::streamoff>(file.tellg(), 0));
    // The reader finds a table in any container it descends into, wherever that stands, down to a
    // depth of its own: every such container is entered here too, to a fixed depth (not the file's),
    // and every atom header is read once.
    constexpr std::array<OSType, 12> kContainers = {AtomCode("moov"), AtomCode("trak"), AtomCode("mdia"),
                                                    AtomCode("minf"), AtomCode("stbl"), AtomCode("edts"),
                                                    AtomCode("dinf"), AtomCode("udta"), AtomCode("mvex"),
                                                    AtomCode("moof"), AtomCode("traf"), AtomCode("tref")};
    constexpr int kMostDepth = 16;
    std::array<uint64_t, kMostDepth> ends{}, next{};
    int depth = 0;
    AtomHeader atom;
    uint64_t at = 0, end = size;
    // Tables after a track's end still count for it (the reader gives them to the last track read).
    TrackTally track;
    while (true) {
        if (!ReadAtomHeader(file, at, end, atom, true)) {
            // This level is done: on with the next atom of its parent.
            if (depth == 0) return track.Consistent(size);
            --depth;
            at = next[size_t(depth)];
            end = depth == 0 ? size : ends[size_t(depth - 1)];
            continue;
        }
        if (atom.type == AtomCode("trak")) {
            if (!track.Consistent(size)) return false;
            track = TrackTally{};
        }
        if (!TableFits(file, atom, track)) return false;
        if (depth < kMostDepth &&
            std::find(kContainers.begin(), kContainers.end(), atom.type) != kContainers.end()) {
            ends[size_t(depth)] = atom.end;
            next[size_t(depth)] = atom.end;
            ++depth;
            at = atom.body;
            end = atom.end;
            continue;
        }
        at = atom.end;
    }
}

} // namespace qt
