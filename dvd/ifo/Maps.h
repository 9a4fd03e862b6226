// Address tables of an information file: cell address tables, VOBU address maps and the title time maps.
#pragma once

#include <cstdint>
#include <vector>

#include "dvd/ifo/BSPMolecule.h"

// ---- VMGM_ address tables -------------------------------------------------------------------------
// A cell piece: VOB and cell identifiers and the first and last sector it occupies.
class VMGM_CPI : public BSPMolecule {
    BSP_RECORD(VMGM_CPI, 12)
    BSPAtom vobId, cellId, firstSector, lastSector;
};

// Number of VOB identifiers (set by the builder) and the end address (8 + 12 n - 1, stored by Layout).
class VMGM_C_ADTI : public BSPMolecule {
    BSP_RECORD(VMGM_C_ADTI, 8)
    BSPAtom vobs, end;
};

// The cell address table; bound onto bytes it takes its piece count from the end address.
class VMGM_C_ADT : public BSPMolecule {
    BSP_RECORD(VMGM_C_ADT, 8)
    VMGM_C_ADTI info;
    std::vector<VMGM_CPI> pieces;
};

// The start sector of one VOBU.
class VMGM_VOBU_AD : public BSPMolecule {
    BSP_RECORD(VMGM_VOBU_AD, 4)
    BSPAtom sector;
};

// The end address of the map (4 + 4 n - 1, stored by Layout).
class VMGM_VOBU_ADMAPI : public BSPMolecule {
    BSP_RECORD(VMGM_VOBU_ADMAPI, 4)
    BSPAtom end;
};

class VMGM_VOBU_ADMAP : public BSPMolecule {
    BSP_RECORD(VMGM_VOBU_ADMAP, 4)
    VMGM_VOBU_ADMAPI info;
    std::vector<VMGM_VOBU_AD> vobus;
};

// ---- VTSM_ address tables -------------------------------------------------------------------------
// A cell piece: VOB and cell identifiers and the first and last sector it occupies.
class VTSM_CPI : public BSPMolecule {
    BSP_RECORD(VTSM_CPI, 12)
    BSPAtom vobId, cellId, firstSector, lastSector;
};

// Number of VOB identifiers (set by the builder) and the end address (8 + 12 n - 1, stored by Layout).
class VTSM_C_ADTI : public BSPMolecule {
    BSP_RECORD(VTSM_C_ADTI, 8)
    BSPAtom vobs, end;
};

// The cell address table; bound onto bytes it takes its piece count from the end address.
class VTSM_C_ADT : public BSPMolecule {
    BSP_RECORD(VTSM_C_ADT, 8)
    VTSM_C_ADTI info;
    std::vector<VTSM_CPI> pieces;
};

// The start sector of one VOBU.
class VTSM_VOBU_AD : public BSPMolecule {
    BSP_RECORD(VTSM_VOBU_AD, 4)
    BSPAtom sector;
};

// The end address of the map (4 + 4 n - 1, stored by Layout).
class VTSM_VOBU_ADMAPI : public BSPMolecule {
    BSP_RECORD(VTSM_VOBU_ADMAPI, 4)
    BSPAtom end;
};

class VTSM_VOBU_ADMAP : public BSPMolecule {
    BSP_RECORD(VTSM_VOBU_ADMAP, 4)
    VTSM_VOBU_ADMAPI info;
    std::vector<VTSM_VOBU_AD> vobus;
};

// ---- VTS_ address tables -------------------------------------------------------------------------
// A cell piece: VOB and cell identifiers and the first and last sector it occupies.
class VTS_CPI : public BSPMolecule {
    BSP_RECORD(VTS_CPI, 12)
    BSPAtom vobId, cellId, firstSector, lastSector;
};

// Number of VOB identifiers (set by the builder) and the end address (8 + 12 n - 1, stored by Layout).
class VTS_C_ADTI : public BSPMolecule {
    BSP_RECORD(VTS_C_ADTI, 8)
    BSPAtom vobs, end;
};

// The cell address table; bound onto bytes it takes its piece count from the end address.
class VTS_C_ADT : public BSPMolecule {
    BSP_RECORD(VTS_C_ADT, 8)
    VTS_C_ADTI info;
    std::vector<VTS_CPI> pieces;
};

// The start sector of one VOBU.
class VTS_VOBU_AD : public BSPMolecule {
    BSP_RECORD(VTS_VOBU_AD, 4)
    BSPAtom sector;
};

// The end address of the map (4 + 4 n - 1, stored by Layout).
class VTS_VOBU_ADMAPI : public BSPMolecule {
    BSP_RECORD(VTS_VOBU_ADMAPI, 4)
    BSPAtom end;
};

class VTS_VOBU_ADMAP : public BSPMolecule {
    BSP_RECORD(VTS_VOBU_ADMAP, 4)
    VTS_VOBU_ADMAPI info;
    std::vector<VTS_VOBU_AD> vobus;
};

// ---- Title time maps --------------------------------------------------------------------------------
// Number of time maps (stored by Layout) and the table's end address (set by the builder).
class VTS_TMAPTI : public BSPMolecule {
    BSP_RECORD(VTS_TMAPTI, 8)
    BSPAtom maps, end;
};

// Start byte of a time map, from the first byte of the time map table (set by the builder).
class VTS_TMAP_SRP : public BSPMolecule {
    BSP_RECORD(VTS_TMAP_SRP, 4)
    BSPAtom start;
};

// One map entry: a flag bit and the start sector of the VOBU reached at the entry's time.
class MAP_EN : public BSPMolecule {
    BSP_RECORD(MAP_EN, 4)
    BSPAtom flag, sector;
};

// The entries of one time map: no bytes of its own; its length is the owning VTS_TMAP's number of map
// entries, which its Layout stores (0 entries without such a parent).
class MAP_ENT : public BSPMolecule {
    BSP_RECORD(MAP_ENT, 0)
    std::vector<MAP_EN> entries;
};

// A time map: time unit in seconds, number of map entries, then its entries (always one MAP_ENT, created
// by Bind).
class VTS_TMAP : public BSPMolecule {
    BSP_RECORD(VTS_TMAP, 4)
    BSPAtom timeUnit, entryCount;
    std::vector<MAP_ENT> entryList;

    MAP_ENT& Entries() { return entryList.at(0); }
};

// The time map table: information, one search pointer per map, then the maps.
class VTS_TMAPT : public BSPMolecule {
    BSP_RECORD(VTS_TMAPT, 8)
    VTS_TMAPTI info;
    std::vector<VTS_TMAP_SRP> pointers;
    std::vector<VTS_TMAP> maps;
};
