// Stream attribute records of menu and title domains and the 768-byte attribute block of a title set.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "dvd/ifo/BSPMolecule.h"

// Video of a menu domain (also the manager's menus). coding 1 MPEG-2; system 0 525/60, 1 625/50; aspect
// 0 4:3, 3 16:9; resolution 0 720, 1 704, 2 352 full height, 3 352 half height.
class VTSM_V_ATR : public BSPMolecule {
    BSP_RECORD(VTSM_V_ATR, 2)
    BSPAtom coding, system, aspect, displayModes, caption1, caption2, resolution, letterboxed;
};

// Video of the titles: as the menu record, plus the camera/film mode flag in the last bit.
class VTS_V_ATR : public BSPMolecule {
    BSP_RECORD(VTS_V_ATR, 2)
    BSPAtom coding, system, aspect, displayModes, caption1, caption2, resolution, letterboxed, filmMode;
};

// Stream counts: audio 4 bits (up to 8), subpicture 6 bits (up to 32).
class VTSM_AST_Ns : public BSPMolecule {
    BSP_RECORD(VTSM_AST_Ns, 2)
    BSPAtom count;
};

class VTS_AST_Ns : public BSPMolecule {
    BSP_RECORD(VTS_AST_Ns, 2)
    BSPAtom count;
};

class VTSM_SPST_Ns : public BSPMolecule {
    BSP_RECORD(VTSM_SPST_Ns, 2)
    BSPAtom count;
};

class VTS_SPST_Ns : public BSPMolecule {
    BSP_RECORD(VTS_SPST_Ns, 2)
    BSPAtom count;
};

// Audio of a menu domain. coding 0 AC-3, 2 MPEG-1, 4 linear PCM, 6 DTS; frequency 0 48 kHz, 1 96 kHz.
class VTSM_AST_ATR : public BSPMolecule {
    BSP_RECORD(VTSM_AST_ATR, 8)
    BSPAtom coding, quantization, frequency, channelsMinus1;
};

// The application byte of a title audio attribute.
class Application_Information : public BSPMolecule {
    BSP_RECORD(Application_Information, 1)
    BSPAtom field1, field2, flag1, flag2;
};

// Audio of a title stream; language: two ISO 639 letters, the first in the high byte.
class VTS_AST_ATR : public BSPMolecule {
    BSP_RECORD(VTS_AST_ATR, 8)
    BSPAtom coding, multichannel, audioType, applicationMode, quantization, frequency, channelsMinus1,
        language, codeExtension;
    Application_Information application;
};

// Subpicture of a menu domain: coding mode 0 (run-length).
class VTSM_SPST_ATR : public BSPMolecule {
    BSP_RECORD(VTSM_SPST_ATR, 6)
    BSPAtom coding;
};

class VTS_SPST_ATR : public BSPMolecule {
    BSP_RECORD(VTS_SPST_ATR, 6)
    BSPAtom coding, subpictureType, language, codeExtension;
};

// Multichannel audio: eight bytes of (2, 2, 4)-bit groups, then sixteen bytes.
class VTS_MU_AST_ATR : public BSPMolecule {
    BSP_RECORD(VTS_MU_AST_ATR, 24)
    std::array<BSPAtom, 8> groupA, groupB, groupC;
    std::array<BSPAtom, 16> bytes;
};

// Fixed tables; entry i describes stream i and lies inside the table's bytes.
class VTS_AST_ATRT : public BSPMolecule {
    BSP_RECORD(VTS_AST_ATRT, 64)
    std::vector<VTS_AST_ATR> entries; // 8
};

class VTS_SPST_ATRT : public BSPMolecule {
    BSP_RECORD(VTS_SPST_ATRT, 192)
    std::vector<VTS_SPST_ATR> entries; // 32
};

class VTS_MU_AST_ATRT : public BSPMolecule {
    BSP_RECORD(VTS_MU_AST_ATRT, 192)
    std::vector<VTS_MU_AST_ATR> entries; // 8
};

// A title set's attributes of menus (bytes 0-91) and titles (bytes 256-727).
class VTS_ATRI : public BSPMolecule {
    BSP_RECORD(VTS_ATRI, 768)
    VTSM_V_ATR menuVideo;
    VTSM_AST_Ns menuAudioCount;
    VTSM_AST_ATR menuAudio;
    VTSM_SPST_Ns menuSubpictureCount;
    VTSM_SPST_ATR menuSubpicture;
    VTS_V_ATR video;
    VTS_AST_Ns audioCount;
    VTS_AST_ATRT audio;
    VTS_SPST_Ns subpictureCount;
    VTS_SPST_ATRT subpictures;
    VTS_MU_AST_ATRT multichannel;
};
