// QuickTime stand-in: reading atom headers of a movie file, which is outside input: an atom must lie
// within its parent and the file.
#pragma once

#include "outside/quicktime/Movies.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace qt {

// One atom's header: its type, where it starts, where its body starts and where it ends.
struct AtomHeader {
    OSType type = 0;
    uint64_t start = 0;
    uint64_t body = 0;
    uint64_t end = 0;
};

// The header of the atom at `at` within [at, end) (a size of 1 takes the 64-bit size after the type, a
// size of 0 runs to `end`); false when the header or the body would not fit. With `cut`, a body that
// runs past `end` is taken as ending there (as a reader of a cut-off file takes it).
bool ReadAtomHeader(std::ifstream& file, uint64_t at, uint64_t end, AtomHeader& atom, bool cut = false);

// Whether every sample table of the file ('stts', 'ctts', 'stsc', 'stsz', 'stz2', 'stco', 'co64',
// 'stss', 'stps', 'sbgp') and every edit list, in any of the containers a movie's tracks are read
// from, holds as many entries as its count says: a count beyond its atom's bytes would have the file's
// reader set aside memory (and walk entries) for what the file does not hold; and whether each track's
// sizes table counts no more samples than its durations table gives durations (the reader sets aside an
// index entry for every sample counted, also when all have one size and the table holds no entry), and
// whether such samples of one size for all are no more than the file has bytes (sound, counted in
// sample frames, excepted). A track with sizes and no durations table passes: the reader gives such a track
// no samples. Atoms cut off by the file's end are taken as far as the file goes. True for a file without such
// tables.
bool SampleTablesFit(const std::string& path);

} // namespace qt
