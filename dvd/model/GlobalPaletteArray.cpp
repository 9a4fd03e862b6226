// The project's global colour palette: entry conversion to YCrCb, entries set by name, a new project's
// entries.
#include "dvd/model/GlobalPaletteArray.h"

namespace {

// Studio-range Y (16..235) and Cr, Cb (16..240, centred on 128) of red, green and blue bytes: the
// engine's palette conversion (as the pixmap layer's RGBBytesToYCrCb, which lies above the model),
// each value rounded half up.
void GlobalPaletteBytesToYCrCb(uint8_t red, uint8_t green, uint8_t blue, uint32_t& y, uint32_t& cr,
                               uint32_t& cb) {
    constexpr double kByteToUnit = 0.00392156862745098; // 1/255
    const double r = red * kByteToUnit, g = green * kByteToUnit, b = blue * kByteToUnit;
    // Every value is positive, so truncation after adding 0.5 rounds half up.
    y = static_cast<uint32_t>((0.587 * g + 0.299 * r + 0.114 * b) * 219.0 + 16.5);
    cr = static_cast<uint32_t>((0.5 * r - 0.419 * g - 0.081 * b) * 224.0 + 128.5);
    cb = static_cast<uint32_t>((0.5 * b - (0.169 * r + 0.331 * g)) * 224.0 + 128.5);
}

} // namespace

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
    GlobalPaletteBytesToYCrCb(red, green, blue, y, cr, cb);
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
