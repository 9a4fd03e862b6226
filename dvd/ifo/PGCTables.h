// Program chain tables of titles and menus, their search pointers and categories, and the menu PGCI unit
// tables with their language units; plus the finish step that fills end addresses, start bytes and
// parental block modes after lay-out.
#pragma once

#include <cstdint>
#include <vector>

#include "dvd/ifo/BSPMolecule.h"
#include "dvd/ifo/PGCInfo.h"

// ---- Table headers: number of entries, end address (table size - 1, filled by FinishPGCTable) -------
class VTS_PGCITI : public BSPMolecule {
    BSP_RECORD(VTS_PGCITI, 8)
    BSPAtom count, end;
};

class VTSM_LUI : public BSPMolecule {
    BSP_RECORD(VTSM_LUI, 8)
    BSPAtom count, end;
};

class VMGM_LUI : public BSPMolecule {
    BSP_RECORD(VMGM_LUI, 8)
    BSPAtom count, end;
};

class VTSM_PGCI_UTI : public BSPMolecule {
    BSP_RECORD(VTSM_PGCI_UTI, 8)
    BSPAtom count, end;
};

class VMGM_PGCI_UTI : public BSPMolecule {
    BSP_RECORD(VMGM_PGCI_UTI, 8)
    BSPAtom count, end;
};

// ---- Categories -------------------------------------------------------------------------------------
// Block mode: 0 no block, 1 first chain of a parental block, 2 inner, 3 last; block type 1: parental.

// A title chain: entry flag, title number within the title set (from 1), block, parental mask.
class VTS_PGC_CAT : public BSPMolecule {
    BSP_RECORD(VTS_PGC_CAT, 4)
    BSPAtom entry, title, blockMode, blockType, mask;
};

// A menu chain: entry flag, menu identifier of an entry chain (3 root, 4 subpicture, 5 audio, 6 angle,
// 7 chapter; 0 otherwise), block, parental mask.
class VTSM_PGC_CAT : public BSPMolecule {
    BSP_RECORD(VTSM_PGC_CAT, 4)
    BSPAtom entry, menuId, blockMode, blockType, mask;
};

class VMGM_PGC_CAT : public BSPMolecule {
    BSP_RECORD(VMGM_PGC_CAT, 4)
    BSPAtom entry, menuId, blockMode, blockType, mask;
};

// ---- Program chain search pointers: category and the chain's start byte within its table --------------
// Cleared, a title search pointer keeps title number 1 (01 00 00 00 00 00 00 00).
class VTS_PGCI_SRP : public BSPMolecule {
    BSP_RECORD(VTS_PGCI_SRP, 8)
    VTS_PGC_CAT category;
    BSPAtom start;
};

class VTSM_PGCI_SRP : public BSPMolecule {
    BSP_RECORD(VTSM_PGCI_SRP, 8)
    VTSM_PGC_CAT category;
    BSPAtom start;
};

class VMGM_PGCI_SRP : public BSPMolecule {
    BSP_RECORD(VMGM_PGCI_SRP, 8)
    VMGM_PGC_CAT category;
    BSPAtom start;
};

// ---- Program chain tables: header, search pointers, then one PGCI per pointer in the same order -------
// Layout stores the count only; both lists are kept equally long by the caller.
class VTS_PGCIT : public BSPMolecule {
    BSP_RECORD(VTS_PGCIT, 8)
    VTS_PGCITI info;
    std::vector<VTS_PGCI_SRP> pointers;
    std::vector<PGCI> chains;
};

class VTSM_LU : public BSPMolecule {
    BSP_RECORD(VTSM_LU, 8)
    VTSM_LUI info;
    std::vector<VTSM_PGCI_SRP> pointers;
    std::vector<PGCI> chains;
};

class VMGM_LU : public BSPMolecule {
    BSP_RECORD(VMGM_LU, 8)
    VMGM_LUI info;
    std::vector<VMGM_PGCI_SRP> pointers;
    std::vector<PGCI> chains;
};

// ---- Menu existence flags ---------------------------------------------------------------------------
class VTSM_EXST : public BSPMolecule {
    BSP_RECORD(VTSM_EXST, 1)
    BSPAtom root, subpicture, audio, angle, chapter;
};

class VMGM_EXST : public BSPMolecule {
    BSP_RECORD(VMGM_EXST, 1)
    BSPAtom title;
};

// ---- Language unit search pointers: language code, existence flags, the unit's start byte -------------
class VTSM_LU_SRP : public BSPMolecule {
    BSP_RECORD(VTSM_LU_SRP, 8)
    BSPAtom language;
    VTSM_EXST exists;
    BSPAtom start;
};

class VMGM_LU_SRP : public BSPMolecule {
    BSP_RECORD(VMGM_LU_SRP, 8)
    BSPAtom language;
    VMGM_EXST exists;
    BSPAtom start;
};

// ---- PGCI unit tables: header, unit search pointers, then one language unit per pointer -------------
class VTSM_PGCI_UT : public BSPMolecule {
    BSP_RECORD(VTSM_PGCI_UT, 8)
    VTSM_PGCI_UTI info;
    std::vector<VTSM_LU_SRP> pointers;
    std::vector<VTSM_LU> units;
};

class VMGM_PGCI_UT : public BSPMolecule {
    BSP_RECORD(VMGM_PGCI_UT, 8)
    VMGM_PGCI_UTI info;
    std::vector<VMGM_LU_SRP> pointers;
    std::vector<VMGM_LU> units;
};

// The finish step, run after the enclosing information record was laid out. For a program chain table or
// language unit: end address := Size(0) - 1; start byte of pointer k := 8 + 8 n + sizes of chains 0..k-1;
// within every run of consecutive chains marked block mode 1 the modes become 1, 2, ..., 2, 3 (a run of one
// keeps 1) and every chain of a run gets block type 1. For a PGCI unit table: each unit finished as above,
// then its own end address and unit start bytes by the same rules. Pointers beyond the chain list keep
// their start bytes. With parentalBlocks false the block modes and types are left as they are (a volume
// without parental management). The table must be bound.
void FinishPGCTable(VTS_PGCIT& table, bool parentalBlocks = true);
void FinishPGCTable(VTSM_LU& table, bool parentalBlocks = true);
void FinishPGCTable(VMGM_LU& table, bool parentalBlocks = true);
void FinishPGCTable(VTSM_PGCI_UT& table, bool parentalBlocks = true);
void FinishPGCTable(VMGM_PGCI_UT& table, bool parentalBlocks = true);
