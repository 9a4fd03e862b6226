// Parental management information and text data tables of the video manager.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dvd/ifo/BSPMolecule.h"

// ---- Parental management ----------------------------------------------------------------------------
// Number of title sets (7 bits after 9 reserved).
class VTS_Ns : public BSPMolecule {
    BSP_RECORD(VTS_Ns, 2)
    BSPAtom count;
};

// Number of countries (cleared to 1), number of title sets (stored by the levels' Layout) and the table's
// end address (set by the builder from Size).
class PTL_MAITI : public BSPMolecule {
    BSP_RECORD(PTL_MAITI, 8)
    BSPAtom countries;
    VTS_Ns vtsNs;
    BSPAtom end;
};

// One country: its code and the start byte of its parental information, from the table's first byte.
class PTL_MAI_SRP : public BSPMolecule {
    BSP_RECORD(PTL_MAI_SRP, 8)
    BSPAtom country, start;
};

// The parental identifier field of one title set at one level.
class PTL_ID_FLD_VTS : public BSPMolecule {
    BSP_RECORD(PTL_ID_FLD_VTS, 2)
    BSPAtom field;
};

// One parental level: the manager's identifier field, then one field per title set. Bound, it takes the
// number of title sets from the table two parents up (none without both links); its Layout stores its
// list length there.
class PTL_LVLI : public BSPMolecule {
    BSP_RECORD(PTL_LVLI, 2)
    BSPAtom vmgField;
    std::vector<PTL_ID_FLD_VTS> vts;
};

// One country's levels: no bytes of its own, always 8 levels.
class PTL_MAI : public BSPMolecule {
    BSP_RECORD(PTL_MAI, 0)
    std::vector<PTL_LVLI> levels;
};

// The table: information, one search pointer per country, then one PTL_MAI per country.
class PTL_MAIT : public BSPMolecule {
    BSP_RECORD(PTL_MAIT, 8)
    PTL_MAITI info;
    std::vector<PTL_MAI_SRP> pointers;
    std::vector<PTL_MAI> countries;
};

// ---- Text data --------------------------------------------------------------------------------------
// Identifier bytes, number of language units (stored by Layout) and end address (set by the builder).
class TXTDT_MGI : public BSPMolecule {
    BSP_RECORD(TXTDT_MGI, 20)
    std::array<BSPAtom, 12> id;
    BSPAtom units, end;
};

// One language unit: language code, code, and its start byte from the manager's first byte.
class TXTDT_LU_SRP : public BSPMolecule {
    BSP_RECORD(TXTDT_LU_SRP, 8)
    BSPAtom language, code, start;
};

// A language unit's end address (16 bits: a unit holds at most 65536 bytes).
class TXTDT_LUI : public BSPMolecule {
    BSP_RECORD(TXTDT_LUI, 4)
    BSPAtom end;
};

// Number of item text search pointers.
class TXTDTI : public BSPMolecule {
    BSP_RECORD(TXTDTI, 4)
    BSPAtom pointers;
};

// An item text: code and start byte, from the first byte of the unit's TXTDTI.
class IT_TXTDT_SRP : public BSPMolecule {
    BSP_RECORD(IT_TXTDT_SRP, 4)
    BSPAtom code, start;
};

class IT_TXT : public BSPMolecule {
    BSP_RECORD(IT_TXT, 1)
    BSPAtom byte;
};

// A language unit: 208-byte fixed part (textPointers[0] is the first text pointer, where the search
// pointers begin: 208), then the item text search pointers and the text bytes. Bound onto bytes, the
// number of text bytes comes from the end address and the pointer count; Layout stores both.
class TXTDT_LU : public BSPMolecule {
    BSP_RECORD(TXTDT_LU, 208)
    TXTDT_LUI info;
    std::array<BSPAtom, 100> textPointers;
    TXTDTI textInfo;
    std::vector<IT_TXTDT_SRP> items;
    std::vector<IT_TXT> text;
};

// The text data manager: information, one search pointer per language unit, then the units.
class TXTDT_MG : public BSPMolecule {
    BSP_RECORD(TXTDT_MG, 20)
    TXTDT_MGI info;
    std::vector<TXTDT_LU_SRP> pointers;
    std::vector<TXTDT_LU> units;
};
