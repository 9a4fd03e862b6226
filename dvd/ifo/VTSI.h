// The title-set information file: its management table, chapter search pointers and the tables it places.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dvd/ifo/Attributes.h"
#include "dvd/ifo/BSPMolecule.h"
#include "dvd/ifo/Maps.h"
#include "dvd/ifo/PGCTables.h"
#include "dvd/ifo/VMGI.h"

// The management table, the first 2048 bytes of the file. The eight table starts are stored by
// VTSI::Layout as byte offsets and turned into sector numbers by the builders, which also fill the end
// addresses and the two VOB-set starts.
class VTSI_MAT : public BSPMolecule {
    BSP_RECORD(VTSI_MAT, 2048)
    std::array<BSPAtom, 12> id;
    BSPAtom vtsEa, vtsiEa;
    VERN vern;
    VTS_CAT category;
    BSPAtom matEnd;
    BSPAtom menuVobsStart, titleVobsStart, chapterSearchStart, titleChainsStart, menuTableStart,
        timeMapsStart, menuCellsStart, menuVobusStart, cellsStart, vobusStart;
    VTS_ATRI attributes; // bytes 256-1023
};

// Number of title units and the table's end address.
class PTT_SRPTI : public BSPMolecule {
    BSP_RECORD(PTT_SRPTI, 8)
    BSPAtom units, end;
};

// Byte offset of one title unit's first chapter pointer from the first byte of the VTS_PTT_SRPT.
class TTU_SRP : public BSPMolecule {
    BSP_RECORD(TTU_SRP, 4)
    BSPAtom start;
};

// One chapter: program chain number and program number.
class PTT_SRP : public BSPMolecule {
    BSP_RECORD(PTT_SRP, 4)
    BSPAtom pgcn, pgn;
};

// The chapters of one title, with no bytes of its own. Bound with its table as parent, it takes its length
// from the table's pointers and end address (0 when the end address is 0 or the unit is not in the table's
// list, as for tables bound in fresh storage); any number of title units is handled. When the table was
// bound onto an area of known length, a unit whose chapters would end past it is a range error. Its Layout
// recomputes every pointer and the end address of its table.
class TTU : public BSPMolecule {
    BSP_RECORD(TTU, 0)
    std::vector<PTT_SRP> chapters;
};

// Header, one search pointer per title unit, then the chapters of each unit in turn.
class VTS_PTT_SRPT : public BSPMolecule {
    BSP_RECORD(VTS_PTT_SRPT, 8)
    PTT_SRPTI info;
    std::vector<TTU_SRP> pointers;
    std::vector<TTU> units;
};

// The whole title-set information: the 2048 MAT bytes and the tables, each in its own storage. Each
// optional list holds 0 or 1 tables, sized at Bind from its start field. Layout places every table on a
// multiple of 2048 bytes, stores the starts as byte offsets and returns the file size; Write pads between
// tables from the stream position, so the stream must start on a multiple of 2048.
class VTSI : public BSPMolecule {
    BSP_RECORD(VTSI, 2048)
    VTSI_MAT mat;
    VTS_PTT_SRPT chapterSearch;
    VTS_PGCIT titleChains;
    std::vector<VTSM_PGCI_UT> menus;
    std::vector<VTS_TMAPT> timeMaps;
    std::vector<VTSM_C_ADT> menuCells;
    std::vector<VTSM_VOBU_ADMAP> menuVobus;
    VTS_C_ADT cells;
    VTS_VOBU_ADMAP vobus;
};
