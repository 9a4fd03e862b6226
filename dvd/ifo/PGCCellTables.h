// The four tables behind a program chain's general part: commands, program map, cell playback and cell
// position information.
#pragma once

#include <cstdint>
#include <vector>

#include "dvd/ifo/BSPMolecule.h"

// One navigation command word (8 bytes), read and written whole with Get64 / Set64.
class PRE_CMD : public BSPMolecule {
    BSP_RECORD(PRE_CMD, 8)
    BSPAtom command;
};

class POST_CMD : public BSPMolecule {
    BSP_RECORD(POST_CMD, 8)
    BSPAtom command;
};

class C_CMD : public BSPMolecule {
    BSP_RECORD(C_CMD, 8)
    BSPAtom command;
};

// The command table's header: three command counts (stored by the table's Layout) and the end address
// 8 x (pre + post + cell) + 7, which the command generator stores; Layout leaves it alone.
class PGC_CMDTI : public BSPMolecule {
    BSP_RECORD(PGC_CMDTI, 8)
    BSPAtom preCount, postCount, cellCount, end;
};

// The command table: header, then all pre-commands, post-commands and cell commands (cell command n is
// cellCommands[n - 1]). Bound onto bytes it takes the counts but never reads the commands.
class PGC_CMDT : public BSPMolecule {
    BSP_RECORD(PGC_CMDT, 8)
    PGC_CMDTI info;
    std::vector<PRE_CMD> preCommands;
    std::vector<POST_CMD> postCommands;
    std::vector<C_CMD> cellCommands;
};

// A program's entry cell number (from 1).
class EN_CN : public BSPMolecule {
    BSP_RECORD(EN_CN, 1)
    BSPAtom cell;
};

// The program map: no bytes of its own; its length is the owning PGCI's number of programs, which its
// Layout stores. On a stream its entries are padded to an even offset.
class PGC_PGMAP : public BSPMolecule {
    BSP_RECORD(PGC_PGMAP, 0)
    std::vector<EN_CN> entries;
};

// Cell category.
class C_CAT : public BSPMolecule {
    BSP_RECORD(C_CAT, 4)
    BSPAtom blockMode;   // 0 none, 1 first cell of a block, 2 inner, 3 last
    BSPAtom blockType;   // 0 none, 1 angle block
    BSPAtom seamless;    // seamless playback
    BSPAtom interleaved; // the cell lies in an interleaved block
    BSPAtom stcDiscontinuity;
    BSPAtom seamlessAngle; // seamless angle change
    BSPAtom playbackMode;  // 1: still after each VOBU
    BSPAtom restricted;    // access restriction
    BSPAtom cellType;
    BSPAtom stillTime;
    BSPAtom command; // cell command number from 1, 0 for none
};

// A playback time: BCD hours, minutes and seconds (GetBCD / SetBCD), a frame rate code (3: 30 frames per
// second, 1: 25) and BCD6 frames. Cleared it is 00 00 00 C0.
class C_PBTM : public BSPMolecule {
    BSP_RECORD(C_PBTM, 4)
    BSPAtom hours, minutes, seconds, rate, frames;
};

// Cell playback information: category, time and the sectors of the first VOBU, of the end of the first
// interleaved unit (0 when not interleaved), of the last VOBU and of the cell's last sector.
class C_PBI : public BSPMolecule {
    BSP_RECORD(C_PBI, 24)
    C_CAT category;
    C_PBTM time;
    BSPAtom firstVobuStart, firstIlvuEnd, lastVobuStart, lastSector;
};

// The cell playback table: no bytes of its own; its length is the owning PGCI's number of cells.
class C_PBIT : public BSPMolecule {
    BSP_RECORD(C_PBIT, 0)
    std::vector<C_PBI> cells;
};

// Cell position: the VOB and cell identifiers of the cell's data.
class C_POSI : public BSPMolecule {
    BSP_RECORD(C_POSI, 4)
    BSPAtom vobId, cellId;
};

// The cell position table: no bytes of its own; its length is the owning PGCI's number of cells.
class C_POSIT : public BSPMolecule {
    BSP_RECORD(C_POSIT, 0)
    std::vector<C_POSI> cells;
};
