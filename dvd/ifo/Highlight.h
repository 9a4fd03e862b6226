// The highlight information of a menu: one fixed 694-byte record of a general part, three button colour
// sets and 36 button slots.
#pragma once

#include <cstdint>
#include <vector>

#include "dvd/ifo/BSPMolecule.h"

// Button mode: the number of button groups (0-3) and the display type of each group.
class BTN_MD : public BSPMolecule {
    BSP_RECORD(BTN_MD, 2)
    BSPAtom groups, group1Type, group2Type, group3Type;
};

// Highlight general information (22 bytes). Times are 90 kHz ticks, 0xFFFFFFFF for none.
class HL_GI : public BSPMolecule {
    BSP_RECORD(HL_GI, 22)
    BSPAtom status;
    BSPAtom startTime, endTime, selectionEndTime;
    BTN_MD mode;
    BSPAtom buttonOffset;
    BSPAtom buttons;          // number of buttons
    BSPAtom numericalButtons; // number of numerically selectable buttons
    BSPAtom forcedSelect;     // forcedly selected button number
    BSPAtom forcedActivate;   // forcedly activated button number
};

// Selection colour information: four colour numbers, then four contrasts, each in the order emphasis 2,
// emphasis 1, pattern, background (4 bits each).
class SL_COLI : public BSPMolecule {
    BSP_RECORD(SL_COLI, 4)
    BSPAtom colorE2, colorE1, colorPattern, colorBackground;
    BSPAtom contrastE2, contrastE1, contrastPattern, contrastBackground;
};

// Action colour information, laid out as SL_COLI.
class AC_COLI : public BSPMolecule {
    BSP_RECORD(AC_COLI, 4)
    BSPAtom colorE2, colorE1, colorPattern, colorBackground;
    BSPAtom contrastE2, contrastE1, contrastPattern, contrastBackground;
};

// One button colour set: the colours of a selected button, then those of an activated one.
class BTN_COLI : public BSPMolecule {
    BSP_RECORD(BTN_COLI, 8)
    SL_COLI selection;
    AC_COLI action;
};

// The button colour table: exactly 3 sets, set 1 first, bound inside the table's bytes.
class BTN_COLIT : public BSPMolecule {
    BSP_RECORD(BTN_COLIT, 24)
    std::vector<BTN_COLI> sets;
};

// Button position: colour set number, columns and lines of the rectangle (10 bits each) and the auto
// action mode.
class BTN_POSI : public BSPMolecule {
    BSP_RECORD(BTN_POSI, 6)
    BSPAtom colorNumber, startColumn, endColumn, autoAction, startLine, endLine;
};

// The button numbers of the four neighbours (6 bits each).
class AJBTN_POSI : public BSPMolecule {
    BSP_RECORD(AJBTN_POSI, 4)
    BSPAtom upper, lower, left, right;
};

// One button: position, neighbours and the navigation command word (Get64 / Set64).
class BTNI : public BSPMolecule {
    BSP_RECORD(BTNI, 18)
    BTN_POSI position;
    AJBTN_POSI neighbours;
    BSPAtom command;
};

// The button table: exactly 36 buttons, button 1 first, bound inside the table's bytes.
class BTNIT : public BSPMolecule {
    BSP_RECORD(BTNIT, 648)
    std::vector<BTNI> buttons;
};

// The highlight record: 22 + 24 + 36 x 18 = 694 bytes, whatever the number of buttons in use. Layout
// derives nothing; Write emits the 694 bytes in one piece.
class HLI : public BSPMolecule {
    BSP_RECORD(HLI, 694)
    HL_GI general;
    BTN_COLIT colors;
    BTNIT buttons;
};

inline constexpr uint32_t kHighlightButtonSlots = 36;
inline constexpr uint32_t kHighlightColorSets = 3;
