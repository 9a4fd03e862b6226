// The video manager information file: its management table, title search pointers and title-set attributes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dvd/ifo/Attributes.h"
#include "dvd/ifo/BSPMolecule.h"
#include "dvd/ifo/Maps.h"
#include "dvd/ifo/PGCInfo.h"
#include "dvd/ifo/PGCTables.h"
#include "dvd/ifo/Parental.h"

// Format version of an information file (cleared to 0x10; the builders store 0x11).
class VERN : public BSPMolecule {
    BSP_RECORD(VERN, 2)
    BSPAtom version;
};

// Playback-region flags of the volume, most significant bit first.
class VMG_CAT : public BSPMolecule {
    BSP_RECORD(VMG_CAT, 4)
    std::array<BSPAtom, 8> regions;
};

// Volume set: number of volumes, this volume's number and the disc side (cleared to 1).
class VLMS_ID : public BSPMolecule {
    BSP_RECORD(VLMS_ID, 8)
    BSPAtom volumes, number, side;
};

// The 2-bit ADP_ID switch, set by the information-file writer.
class ADP_ID : public BSPMolecule {
    BSP_RECORD(ADP_ID, 2)
    BSPAtom value;
};

// Application type of a title set (4 bits).
class VTS_CAT : public BSPMolecule {
    BSP_RECORD(VTS_CAT, 4)
    BSPAtom type;
};

// The management table: 1024 bytes, then the first-play program chain when FP_PGCI_SA is not 0. Layout
// stores FP_PGCI_SA (a byte offset); the table starts are stored by VMGI::Layout as byte offsets and turned
// into sector numbers by the builders, which also fill the end addresses.
class VMGI_MAT : public BSPMolecule {
    BSP_RECORD(VMGI_MAT, 1024)
    std::array<BSPAtom, 12> id;
    BSPAtom vmgEa, vmgiEa;
    VERN vern;
    VMG_CAT category;
    VLMS_ID volumes;
    ADP_ID adpId;
    VTS_Ns vtsNs;
    std::array<BSPAtom, 32> provider;
    BSPAtom positionCode;
    BSPAtom matEnd, firstPlayStart;
    BSPAtom menuVobsStart, titleSearchStart, menuTableStart, parentalStart, attributesStart, textStart,
        menuCellsStart, menuVobusStart;
    VTSM_V_ATR menuVideo;
    VTSM_AST_Ns menuAudioCount;
    VTSM_AST_ATR menuAudio;
    VTSM_SPST_Ns menuSubpictureCount;
    VTSM_SPST_ATR menuSubpicture;
    std::vector<PGCI> firstPlay; // 0 or 1
};

// Number of titles and the table's end address (set by the builder).
class TT_SRPTI : public BSPMolecule {
    BSP_RECORD(TT_SRPTI, 8)
    BSPAtom titles, end;
};

// Title playback type: title type, the four jump/link/call flags, UOP1, UOP0.
class TT_PB_TY : public BSPMolecule {
    BSP_RECORD(TT_PB_TY, 1)
    BSPAtom titleType, jlcInCells, jlcInPrePost, jlcInButtons, jlcInTitleDomain, uop1, uop0;
};

// One title of the volume. Cleared: 1 angle, title set 1, the rest 0.
class TT_SRP : public BSPMolecule {
    BSP_RECORD(TT_SRP, 12)
    TT_PB_TY playbackType;
    BSPAtom angles, chapters, parentalId, vtsn, vtsTtn, vtsStartSector;
};

// The title search pointer table; Layout stores the number of titles, not the end address.
class TT_SRPT : public BSPMolecule {
    BSP_RECORD(TT_SRPT, 8)
    TT_SRPTI info;
    std::vector<TT_SRP> titles;
};

// Number of title sets and the table's end address (set by the builder).
class VTS_ATRTI : public BSPMolecule {
    BSP_RECORD(VTS_ATRTI, 8)
    VTS_Ns vtsNs;
    BSPAtom end;
};

// Byte offset of one VTS_ATR from the first byte of the VTS_ATRT.
class VTS_ATR_SRP : public BSPMolecule {
    BSP_RECORD(VTS_ATR_SRP, 4)
    BSPAtom start;
};

// The attributes of one title set, copied from its VTSI_MAT.
class VTS_ATR : public BSPMolecule {
    BSP_RECORD(VTS_ATR, 776)
    BSPAtom end;
    VTS_CAT category;
    VTS_ATRI attributes;
};

// Header, one search pointer per title set, then one VTS_ATR per title set; Layout stores only the count.
class VTS_ATRT : public BSPMolecule {
    BSP_RECORD(VTS_ATRT, 8)
    VTS_ATRTI info;
    std::vector<VTS_ATR_SRP> pointers;
    std::vector<VTS_ATR> records;
};

// The whole video manager information, with no bytes of its own. Each optional list holds 0 or 1 tables,
// sized at Bind from its start field in the management table. Layout places every table on a multiple of
// 2048 bytes, stores the starts as byte offsets and returns the file size; Write pads between tables from
// the stream position, so the stream must start on a multiple of 2048.
class VMGI : public BSPMolecule {
    BSP_RECORD(VMGI, 0)
    VMGI_MAT mat;
    TT_SRPT titleSearch;
    std::vector<VMGM_PGCI_UT> menus;
    std::vector<PTL_MAIT> parental;
    VTS_ATRT attributes;
    std::vector<TXTDT_MG> text;
    std::vector<VMGM_C_ADT> menuCells;
    std::vector<VMGM_VOBU_ADMAP> menuVobus;
};
