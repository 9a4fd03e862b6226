// Port colours, their classic numbers and palette indexes, and the bevel colour table.
#include "foundation/toolbox/PortColours.h"
#include "foundation/toolbox/ColorTables.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/Ports.h"

#include "outside/gdi/Gdi.h"
#include "outside/gdi/Palettes.h"
#include "outside/win32-ui/ColourDialog.h"
#include "outside/win32-ui/Monitors.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Keeps the current port's two colours in step with its dc and offers the classic ways to name a
// colour. Every setter ends in SetPortColour, which stores the Toolbox colour and its Win32 value
// in qd.thePort before it touches the dc; number and index lookups go through ColourOfNumber
// first. The rest reads screen pixels, runs the system colour picker and builds the bevel table.
// The bevel table and the picker's custom colours outlive a call and are shared by all callers.
constexpr uint16_t kFull = 0xFFFF;

struct NumberedColour {
    int32_t number;
    RGBColor rgb;
};

constexpr NumberedColour kClassicColours[] = {
    {30, {kFull, kFull, kFull}}, {33, {0, 0, 0}},          {69, {kFull, kFull, 0}}, {137, {kFull, 0, kFull}},
    {205, {kFull, 0, 0}},        {273, {0, kFull, kFull}}, {341, {0, kFull, 0}},    {409, {0, 0, kFull}},
};

constexpr NumberedColour kPaletteColours[] = {
    {1, {kFull, kFull, kFull}}, {2, {0x7FFF, 0x7FFF, 0x7FFF}}, {3, {kFull, 0, 0}}, {4, {kFull, kFull, 0}},
    {5, {0, kFull, 0}},         {6, {0xDCDC, 0xDCDC, 0xDCDC}},
};

// Null means the number is not in the table. ForeColor and BackColor hand that null on, and
// SetPortColour ignores it; PmForeColor and PmBackColor replace it with black.
const RGBColor* ColourOfNumber(const NumberedColour* table, size_t count, int32_t number) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].number == number) return &table[i].rgb;
    return nullptr;
}

CTabHandle g_bevelColours = nullptr;
uint32_t g_customColours[16] = {}; // Win32 colour values, kept between pickers

// Sets one side's colour on the current port and its dc.
void SetPortColour(const RGBColor* colour, bool fore) {
    // The port's fields change even when it has no dc at the moment, for example when its window
    // is gone. For a colour port, _SetPort puts the stored Win32 values into the dc on the next
    // binding.
    GrafPort* port = qd.thePort;
    if (port == nullptr || colour == nullptr) return;
    const uint32_t value = elvast::toolbox::ColorValueOf(*colour);
    (fore ? port->rgbFgColor : port->rgbBkColor) = *colour;
    (fore ? port->fgColor : port->bkColor) = int32_t(value);
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc == nullptr) return;
    if (fore)
        gdi::SetTextColor(dc, value);
    else
        gdi::SetBkColor(dc, value);
}

void GetPortColour(RGBColor* colour, bool fore) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    // A null colour skips only the answer; the dc still gets the port's stored value again.
    if (colour != nullptr) *colour = fore ? port->rgbFgColor : port->rgbBkColor;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc == nullptr) return;
    if (fore)
        gdi::SetTextColor(dc, uint32_t(port->fgColor));
    else
        gdi::SetBkColor(dc, uint32_t(port->bkColor));
}

void SaveColour(ColorSpec* spec, bool fore) {
    if (spec == nullptr || qd.thePort == nullptr) return;
    // The 0 is the mark that RestoreFore and RestoreBack look for. Without a current port the
    // specification is left untouched, mark included.
    spec->value = 0;
    spec->rgb = fore ? qd.thePort->rgbFgColor : qd.thePort->rgbBkColor;
}

// Overwrites one 8-byte entry, index included. A Win32 colour has red in its lowest byte and each
// byte moves to the high half of its channel: 0x00C08040 becomes red 0x4000, green 0x8000, blue
// 0xC000, and white becomes 0xFF00 in each.
void PutEntry(CTabHandle table, int32_t index, uint32_t systemColour) {
    const ColorEntry entry{int16_t(index), RGBColor{uint16_t((systemColour & 0xFF) << 8),
                                                    uint16_t(((systemColour >> 8) & 0xFF) << 8),
                                                    uint16_t(((systemColour >> 16) & 0xFF) << 8)}};
    std::memcpy(reinterpret_cast<uint8_t*>(*table) + offsetof(ColorTable, ctTable) + 8 * size_t(index),
                &entry, sizeof entry);
}

} // namespace

void RGBForeColor(const RGBColor* colour) {
    SetPortColour(colour, true);
}

void RGBBackColor(const RGBColor* colour) {
    SetPortColour(colour, false);
}

void GetForeColor(RGBColor* colour) {
    GetPortColour(colour, true);
}

void GetBackColor(RGBColor* colour) {
    GetPortColour(colour, false);
}

void ForeColor(int32_t colour) {
    SetPortColour(ColourOfNumber(kClassicColours, std::size(kClassicColours), colour), true);
}

void BackColor(int32_t colour) {
    SetPortColour(ColourOfNumber(kClassicColours, std::size(kClassicColours), colour), false);
}

void PmForeColor(int16_t index) {
    static constexpr RGBColor kBlack{0, 0, 0};
    const RGBColor* colour = ColourOfNumber(kPaletteColours, std::size(kPaletteColours), index);
    SetPortColour(colour != nullptr ? colour : &kBlack, true);
}

void PmBackColor(int16_t index) {
    static constexpr RGBColor kBlack{0, 0, 0};
    const RGBColor* colour = ColourOfNumber(kPaletteColours, std::size(kPaletteColours), index);
    SetPortColour(colour != nullptr ? colour : &kBlack, false);
}

void SaveFore(ColorSpec* spec) {
    SaveColour(spec, true);
}

void SaveBack(ColorSpec* spec) {
    SaveColour(spec, false);
}

void RestoreFore(const ColorSpec* spec) {
    // Going through RGBForeColor computes the Win32 value afresh and updates the dc, which a plain
    // copy into the port would not do.
    if (spec != nullptr && spec->value == 0) RGBForeColor(&spec->rgb);
}

void RestoreBack(const ColorSpec* spec) {
    if (spec != nullptr && spec->value == 0) RGBBackColor(&spec->rgb);
}

void OpColor(const RGBColor* colour) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || colour == nullptr || !elvast::toolbox::IsColourPort(*port) ||
        port->colour.grafVars == nullptr || *port->colour.grafVars == nullptr)
        return;
    // Only the first 6 bytes are replaced; the rest of the graphics variables stay as they were.
    std::memcpy(*port->colour.grafVars, colour, sizeof *colour);
}

namespace {

// The colour of a screen pixel (screen coordinates) read through a dc of the display driver;
// kClrInvalid when there is none.
uint32_t ScreenPixel(int16_t h, int16_t v) {
    // A display dc is made and deleted for each pixel, so reading many pixels this way is slow.
    // GetPixel itself also answers kClrInvalid for a point outside the dc.
    gdi::HDC display = gdi::CreateDCA("Display", nullptr, nullptr, nullptr);
    if (display == nullptr) return gdi::kClrInvalid;
    const uint32_t colour = gdi::GetPixel(display, h, v);
    gdi::DeleteDC(display);
    return colour;
}

} // namespace

void GetCPixel(int16_t h, int16_t v, RGBColor* colour) {
    if (colour == nullptr) return;
    const uint32_t value = ScreenPixel(h, v);
    if (value == gdi::kClrInvalid) return;
    *colour = elvast::toolbox::RGBOfColorValue(value);
}

Boolean _GetPixel(int16_t h, int16_t v) {
    const uint32_t value = ScreenPixel(h, v);
    return value != gdi::kClrInvalid && value != 0 ? 1 : 0;
}

void SetEntries(int16_t, int16_t, const ColorSpec*) {
    (void)QDError();
}

void MakeITable(CTabHandle, Handle, int16_t) {
    (void)QDError();
}

CTabHandle GetBevelColorsFromSystem() {
    if (g_bevelColours != nullptr) return g_bevelColours;
    // When this fails nothing is kept, so the next call tries again. Once a table is kept, later
    // changes of the system colours do not show in it until DisposeBevelColours has run.
    CTabHandle table = elvast::toolbox::MakeColorCube(6);
    if (table == nullptr) return nullptr;
    const uint32_t white = 0x00FFFFFF;
    const uint32_t black = 0;
    const uint32_t face = win32::GetSysColor(win32::kColorBtnFace);
    const uint32_t shadow = win32::GetSysColor(win32::kColorBtnShadow);
    const uint32_t highlight = win32::GetSysColor(win32::kColorBtnHighlight);
    const uint32_t entries[15] = {white,     face,      shadow, white, white,  face,  shadow, black,
                                  highlight, highlight, white,  black, shadow, black, black};
    for (int32_t i = 0; i < 15; ++i) PutEntry(table, i, entries[i]);
    g_bevelColours = table;
    return table;
}

void elvast::toolbox::DisposeBevelColours() {
    DisposeCTable(g_bevelColours);
    // Clearing the handle lets the next GetBevelColorsFromSystem build a new table instead of
    // answering a dead one.
    g_bevelColours = nullptr;
}

Boolean GetColor(Point, const uint8_t*, const RGBColor* in, RGBColor* out) {
    if (in == nullptr || out == nullptr) return 0;
    const uint32_t initial = elvast::toolbox::ColorValueOf(*in);
    if (std::find(std::begin(g_customColours), std::end(g_customColours), initial) ==
        std::end(g_customColours)) {
        // The value 0 marks an empty slot and is also black. Black is therefore found above while
        // a slot is free and is never written here; when all 16 slots are taken, the new colour is
        // simply not added.
        uint32_t* empty = std::find(std::begin(g_customColours), std::end(g_customColours), 0u);
        if (empty != std::end(g_customColours)) *empty = initial;
    }
    win32::ChooseColour picker;
    picker.owner = GetMacWindowPtrHwnd(gFrontWindow);
    picker.instance = hResInst;
    // With kCcRgbInit this field is both the colour the picker starts on and the place where it
    // leaves the choice.
    picker.result = initial;
    picker.customColours = g_customColours;
    picker.flags = win32::kCcRgbInit | win32::kCcFullOpen | win32::kCcAnyColor;
    if (!win32::ChooseColorA(&picker)) return 0;
    *out = elvast::toolbox::RGBOfColorValue(picker.result);
    return 1;
}

void elvast::toolbox::ResetCustomColoursForTesting() {
    std::fill(std::begin(g_customColours), std::end(g_customColours), 0u);
}
