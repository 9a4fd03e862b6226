// The project's global colour palette: entry conversion to YCrCb, entries set by name, a new project's
// entries.
#include "dvd/model/GlobalPaletteArray.h"

#include "dvd/platform/base/pixmaps/ColourConversion.h"

const GlobalPaletteDefault GlobalPaletteArray::kNewProjectEntries[kNewProjectEntryCount] = {
    {"BackGround", 0.0, 0.0, 0.0},           {"SubPicture_Pat", 0.0, 0.0, 0.0},
    {"SubPicture_E1", 0.0, 1.0, 0.5},        {"SubPicture_E2", 0.666, 1.0, 0.5},
    {"Button1_Select_Pat", 0.166, 1.0, 0.5}, {"Button1_Select_E1", 0.166, 1.0, 0.5},
    {"Button1_Select_E2", 0.166, 1.0, 0.5},  {"Button1_Action_Pat", 0.5, 1.0, 0.5},
    {"Button1_Action_E1", 0.5, 1.0, 0.5},    {"Button1_Action_E2", 0.5, 1.0, 0.5},
    {"Button2_Select_Pat", 0.833, 1.0, 0.5}, {"Button2_Select_E1", 0.833, 1.0, 0.5},
    {"Button2_Select_E2", 0.833, 1.0, 0.5},  {"Button2_Action_Pat", 0.5, 1.0, 0.5},
    {"Button2_Action_E1", 0.5, 1.0, 0.5},    {"Button2_Action_E2", 0.5, 1.0, 0.5},
};

void GlobalPaletteArray::GetEntryYCrCb(uint32_t index, uint32_t& y, uint32_t& cr, uint32_t& cb) const {
    const MenuCore::HSLEditor entry = GetAt(index);
    uint8_t red = 0, green = 0, blue = 0;
    entry.GetRGB(red, green, blue);
    int32_t luma = 0, red_difference = 0, blue_difference = 0;
    RGBBytesToYCrCb(red, green, blue, luma, red_difference, blue_difference);
    y = static_cast<uint32_t>(luma);
    cr = static_cast<uint32_t>(red_difference);
    cb = static_cast<uint32_t>(blue_difference);
}

void GlobalPaletteArray::SetEntryHSL(const std::string& name, double hue, double saturation,
                                     double lightness) {
    MenuCore::HSLEditor entry = name.empty() ? Append() : FindOrAppendByName(name);
    entry.SetHSL(hue, saturation, lightness,
                 MenuCore::kHSLSetHue | MenuCore::kHSLSetSaturation | MenuCore::kHSLSetLightness);
}

void GlobalPaletteArray::SetNewProjectEntries() {
    for (const GlobalPaletteDefault& entry : kNewProjectEntries)
        SetEntryHSL(entry.name, entry.hue, entry.saturation, entry.lightness);
}
