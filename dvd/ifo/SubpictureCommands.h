// Display-control command records of a subpicture unit: the display commands and the colour and contrast
// change lists.
#pragma once

#include <cstdint>
#include <vector>

#include "dvd/ifo/BSPMolecule.h"

// Every command starts with its 8-bit command code, which the command writer stores (0x00 forced start,
// 0x01 start, 0x02 stop, 0x03 colour, 0x04 contrast, 0x05 display area, 0x06 pixel-data addresses,
// 0x07 colour and contrast change, 0xFF end). The delay and next-sequence address heading a sequence are
// the writer's, not these records'. All fields are unsigned and big-endian.

// Forced start of the display (1 byte).
class FSTA_DSP : public BSPMolecule {
    BSP_RECORD(FSTA_DSP, 1)
    BSPAtom code;
};

// Start of the display (1 byte).
class STA_DSP : public BSPMolecule {
    BSP_RECORD(STA_DSP, 1)
    BSPAtom code;
};

// Stop of the display (1 byte).
class STP_DSP : public BSPMolecule {
    BSP_RECORD(STP_DSP, 1)
    BSPAtom code;
};

// Colour codes of the four pixel kinds, 4 bits each, in byte order: emphasis 2, emphasis 1, pattern,
// background (3 bytes).
class SET_COLOR : public BSPMolecule {
    BSP_RECORD(SET_COLOR, 3)
    BSPAtom code, e2, e1, pattern, background;
};

// Contrasts of the four pixel kinds, in the same order as SET_COLOR (3 bytes).
class SET_CONTR : public BSPMolecule {
    BSP_RECORD(SET_CONTR, 3)
    BSPAtom code, e2, e1, pattern, background;
};

// Display area, inclusive pixel columns and lines, each a 10-bit value after 2 reserved bits (7 bytes).
class SET_DAREA : public BSPMolecule {
    BSP_RECORD(SET_DAREA, 7)
    BSPAtom code, startX, endX, startY, endY;
};

// Addresses, within the subpicture unit, of the first coded line of the top and bottom fields (5 bytes).
class SET_DSPXA : public BSPMolecule {
    BSP_RECORD(SET_DSPXA, 5)
    BSPAtom code, topField, bottomField;
};

// End of a sequence's commands (1 byte).
class CMD_END : public BSPMolecule {
    BSP_RECORD(CMD_END, 1)
    BSPAtom code;
};

// One pixel control: the column at which the change starts and the eight 4-bit colour and contrast values
// in field order (6 bytes).
class PX_CTLI : public BSPMolecule {
    BSP_RECORD(PX_CTLI, 6)
    BSPAtom column, value1, value2, value3, value4, value5, value6, value7, value8;
};

// Line-control information: first line, number of pixel controls that follow (4 bits, so at most 15),
// last line (4 bytes).
class LN_CTLI : public BSPMolecule {
    BSP_RECORD(LN_CTLI, 4)
    BSPAtom firstLine, count, lastLine;
};

// One line-control entry: its information, then as many pixel controls as its count says. Layout stores
// the list length in the count, whatever the count held. Bytes: 4 + 6 n.
class PXCD : public BSPMolecule {
    BSP_RECORD(PXCD, 4)
    LN_CTLI info;
    std::vector<PX_CTLI> controls;
};

// Colour and contrast change: code, 16-bit size field, line-control entries. Bound onto bytes, the size
// field is read as the entry count and Layout stores the entry count there; the command writer then
// stores the command's byte size less one (Layout(0) - 1) and writes without laying out again.
// Bytes: 3 + the entries' sizes.
class CHG_COLCON : public BSPMolecule {
    BSP_RECORD(CHG_COLCON, 3)
    BSPAtom code, size;
    std::vector<PXCD> entries;
};
