// The small bit records of the (S)VCD control files and their shared encodings: BCD bytes, the
// minutes-seconds-frames time of a sector number (75 sectors per second) and the stream-content byte.
// Fields are written most significant bit first, multi-byte values big-endian.
#pragma once

#include <cstdint>

#include "dvd/ifo/BSPMolecule.h"
#include "dvd/ifo/BitEngine.h"
#include "dvd/vcd/control/SVCDUnits.h"

// The offset of a list in the play sequence descriptor.
class SELECT_OFFSETS : public BSPMolecule {
    BSP_RECORD(SELECT_OFFSETS, 2)
    BSPAtom listOffset;
};

// A play item number of a play list.
class PLAY_ITEMS : public BSPMolecule {
    BSP_RECORD(PLAY_ITEMS, 2)
    BSPAtom playItem;
};

// Minutes, seconds and frames as BCD bytes. SetSector stores a sector number n as n div 4500,
// (n div 75) mod 60 and n mod 75 (minutes are not reduced); no offset is added.
class TRK_PLAYTIMEs : public BSPMolecule {
    BSP_RECORD(TRK_PLAYTIMEs, 3)
    BSPAtom minutes, seconds, frames;
    void SetSector(uint32_t sector);
    // A playing time as whole 75ths of a second (cut, not rounded); a time that is not a positive
    // number gives 00:00:00, one beyond 99:59:74 that time.
    void SetSeconds(double time);
};

// A scan point of SEARCH.DAT, laid out as TRK_PLAYTIMEs.
class SVD_SCAN_POINTs : public BSPMolecule {
    BSP_RECORD(SVD_SCAN_POINTs, 3)
    BSPAtom minutes, seconds, frames;
    void SetSector(uint32_t sector);
};

// The stream-content byte of a track: subtitle description (2 bits), a flag (1), video description
// (3), audio description (2). Set cuts each value to its width.
class TRK_Contents : public BSPMolecule {
    BSP_RECORD(TRK_Contents, 1)
    BSPAtom ogt, flag, video, audio;
    void Set(uint32_t ogtDescription, uint32_t flagBit, uint32_t videoDescription, uint32_t audioDescription);
};

// The same byte in the INFO segment table; the flag is the segment-continuation bit.
class SPI_Contents : public BSPMolecule {
    BSP_RECORD(SPI_Contents, 1)
    BSPAtom ogt, continuation, video, audio;
    void Set(uint32_t ogtDescription, uint32_t flagBit, uint32_t videoDescription, uint32_t audioDescription);
};

// An entry of ENTRIES: the track number and the entry's disc time, all BCD bytes.
class ENTRIES_NO : public BSPMolecule {
    BSP_RECORD(ENTRIES_NO, 4)
    BSPAtom track, minutes, seconds, frames;
    void Set(uint32_t trackNumber, uint32_t sector);
};
