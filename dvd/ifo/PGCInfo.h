// Program chain information: the 236-byte general part with its control records, and the PGCI that
// sizes itself and places its optional tables behind the general part.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dvd/ifo/BSPMolecule.h"
#include "dvd/ifo/PGCCellTables.h"

// Numbers of programs (stored by the program map's Layout) and cells (by the cell tables' Layout).
class PGC_CNT : public BSPMolecule {
    BSP_RECORD(PGC_CNT, 4)
    BSPAtom programs, cells;
};

// The chain's playback time, laid out as C_PBTM; cleared to 00 00 00 C0.
class PGC_PB_TM : public BSPMolecule {
    BSP_RECORD(PGC_PB_TM, 4)
    BSPAtom hours, minutes, seconds, rate, frames;
};

// User operation control: flags[n] prohibits user operation n (0-24); as a big-endian word, bit n.
class PGC_UOP_CTL : public BSPMolecule {
    BSP_RECORD(PGC_UOP_CTL, 4)
    std::array<BSPAtom, 25> flags;
};

// One audio stream number's control.
class PGC_AST_CTLT : public BSPMolecule {
    BSP_RECORD(PGC_AST_CTLT, 2)
    BSPAtom available, decodingNumber;
};

// One subpicture stream number's control: the decoding stream for each display mode.
class PGC_SPST_CTLT : public BSPMolecule {
    BSP_RECORD(PGC_SPST_CTLT, 4)
    BSPAtom available, number43, numberWide, numberLetterbox, numberPanScan;
};

// Navigation control; PGC numbers count from 1 within the chain's table, 0 meaning none.
class PGC_NV_CTL : public BSPMolecule {
    BSP_RECORD(PGC_NV_CTL, 8)
    BSPAtom nextPgc, previousPgc, goUpPgc, playbackMode, stillTime;
};

// One subpicture palette entry.
class PGC_SP_PLT : public BSPMolecule {
    BSP_RECORD(PGC_SP_PLT, 4)
    BSPAtom luminance, cr, cb;
};

// The general part; start addresses are byte offsets from the PGCI's first byte, 0 for an absent table.
class PGC_GI : public BSPMolecule {
    BSP_RECORD(PGC_GI, 236)
    PGC_CNT count;
    PGC_PB_TM time;
    PGC_UOP_CTL userOperations;
    std::vector<PGC_AST_CTLT> audio;        // 8, bound inside the general part
    std::vector<PGC_SPST_CTLT> subpictures; // 32
    PGC_NV_CTL navigation;
    std::vector<PGC_SP_PLT> palette; // 16
    BSPAtom commandsStart, programMapStart, cellPlaybackStart, cellPositionStart;
};

// A program chain. Each table list holds 0 or 1 tables; Layout derives the counts and start addresses (a
// builder sets neither). Bound onto bytes it takes the counts and which tables are present from the general
// part, but never reads the tables' bytes: every table is bound in its own zeroed storage.
class PGCI : public BSPMolecule {
    BSP_RECORD(PGCI, 236)
    PGC_GI general;
    std::vector<PGC_CMDT> commands;
    std::vector<PGC_PGMAP> programMap;
    std::vector<C_PBIT> cellPlayback;
    std::vector<C_POSIT> cellPositions;
};
