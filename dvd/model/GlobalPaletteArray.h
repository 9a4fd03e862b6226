// The project's global colour palette: its entries as HSL colours, their YCrCb form and a new project's
// entries.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/tree/editors/EditorArray.h"

// One entry a new project's global palette starts with: its node name and HSL colour (0 to 1).
struct GlobalPaletteDefault {
    const char* name;
    double hue;
    double saturation;
    double lightness;
};

// The project's global colour palette (the root's `GlobalPalette`, elements "CP"): HSL colours that
// program chains using the global palette take their subpicture colours from, entry i for colour i.
class GlobalPaletteArray : public EditorArray<MenuCore::HSLEditor> {
public:
    // The sixteen entries of a new project, in list order.
    static constexpr uint32_t kNewProjectEntryCount = 16;
    static const GlobalPaletteDefault kNewProjectEntries[kNewProjectEntryCount];

    GlobalPaletteArray() noexcept = default;
    explicit GlobalPaletteArray(const EditorLocator& locator) : EditorArray<MenuCore::HSLEditor>(locator) {}
    EditorBase* Clone() const override { return new GlobalPaletteArray(*this); }

    // Entry `index` as studio-range Y, Cr, Cb: its HSL colour as red, green and blue bytes
    // (HSLEditor::GetRGB), converted as the engine converts palette colours (RGBBytesToYCrCb). An index not
    // below the count raises BadEditorExcept "Not multi-node in container." and writes no output.
    void GetEntryYCrCb(uint32_t index, uint32_t& y, uint32_t& cr, uint32_t& cb) const;
    // The entry of that node name (appended under it when there is none; the empty name appends
    // an entry under a new unique name) gets hue, saturation and lightness, in that order, each a
    // logged edit. A part outside 0 to 1 raises the field's std::range_error; the parts before it
    // stay written.
    void SetEntryHSL(const std::string& name, double hue, double saturation, double lightness);
    // SetEntryHSL for each of kNewProjectEntries, in order.
    void SetNewProjectEntries();
};
