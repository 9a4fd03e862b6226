// The port's text fields and the selection of its font through the Font Manager.
#include "foundation/toolbox/TextDrawing.h"
#include "foundation/toolbox/FontManager.h"
#include "foundation/toolbox/Monitors.h"

#include "outside/gdi/GdiFonts.h"

#include <cstring>

namespace {

constexpr int32_t kVerticalAdjustmentConstant = 6;
constexpr int16_t kSrcOrMode = 1;

gdi::HDC MeasuringDc(const GrafPort& port) {
    gdi::HDC dc = elvast::toolbox::PortDc(port);
    return dc != nullptr ? dc : elvast::toolbox::ScratchDc();
}

template <typename Field> void StoreTextField(Field GrafPort::*field, Field value) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    if (port->*field != value) port->fontDirty = 1;
    port->*field = value;
}

} // namespace

void TextFont(int16_t font) {
    StoreTextField(&GrafPort::txFont, font);
}

void TextFace(int16_t face) {
    StoreTextField(&GrafPort::txFace, uint8_t(face));
}

void TextSize(int16_t size) {
    StoreTextField(&GrafPort::txSize, size);
}

void TextMode(int16_t mode) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    port->txMode = mode;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc != nullptr) gdi::SetBkMode(dc, mode == kSrcOrMode ? gdi::kTransparent : gdi::kOpaque);
    port->fontDirty = 1;
}

int32_t EMUL_SelectFont(GrafPtr port) {
    if (port == nullptr) return 0;
    gdi::HDC dc = MeasuringDc(*port);
    if (port->fontDirty == 0) return 0;
    FontEntry* entry = nullptr;
    int32_t result = EMUL_GetHFntFromFNum(port->txFont, port->txSize, port->txFace, &entry);
    auto* previous = reinterpret_cast<FontEntry*>(port->fontReference);
    if (result == 0 && entry != previous) {
        gdi::HFONT font = nullptr;
        EMUL_LockHFnt(entry, &font);
        gdi::HFONT displaced = dc != nullptr ? gdi::SelectObject(dc, font) : nullptr;
        if (port->savedFont == kNoSavedObject)
            port->savedFont = displaced != nullptr ? static_cast<void*>(displaced) : kNoSavedObject;
        if (previous != nullptr) result = EMUL_UnlockHFnt(previous);
        port->fontReference = reinterpret_cast<Handle>(entry);
        port->currentFont = font;
    }
    port->fontDirty = 0;
    return result;
}

int32_t EMUL_UnselectFont(GrafPtr port) {
    if (port == nullptr) return 1;
    port->fontDirty = 1;
    if (port->savedFont == kNoSavedObject) return 1;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc == nullptr) return 1;
    gdi::SelectObject(dc, static_cast<gdi::HFONT>(port->savedFont));
    port->savedFont = kNoSavedObject;
    int32_t result = 0;
    if (port->fontReference != nullptr)
        result = EMUL_UnlockHFnt(reinterpret_cast<FontEntry*>(port->fontReference));
    port->fontReference = nullptr;
    port->currentFont = nullptr;
    return result;
}

void GetFontInfo(FontInfo* info) {
    if (info == nullptr) return;
    std::memset(info, 0, sizeof *info);
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    EMUL_SelectFont(port);
    gdi::TextMetricA metrics;
    gdi::HDC dc = MeasuringDc(*port);
    if (dc == nullptr || !gdi::GetTextMetricsA(dc, &metrics)) return;
    info->ascent = int16_t(metrics.ascent);
    info->descent = int16_t(metrics.descent);
    info->widMax = int16_t(metrics.maxCharWidth);
    info->leading =
        int16_t(metrics.externalLeading + elvast::toolbox::StringConstantNumber(kVerticalAdjustmentConstant));
    info->charSet = metrics.charSet;
}
