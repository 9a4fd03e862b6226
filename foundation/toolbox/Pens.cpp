// The pen pattern and its pattern brush.
#include "foundation/toolbox/Pens.h"
#include "foundation/toolbox/GraphicsObjects.h"
#include "foundation/toolbox/PixMaps.h"

#include "outside/gdi/Brushes.h"

#include <cstring>

void PenPat(const Pattern* pattern) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || pattern == nullptr) return;
    Pattern chosen = *pattern;
    if (elvast::toolbox::IsColourPort(*port) && port->notAWindow && port->colour.portPixMap != nullptr &&
        (*port->colour.portPixMap)->pixelSize == 1 && std::memcmp(&chosen, &qd.gray, sizeof chosen) == 0)
        chosen = qd.ltGray;
    const bool changed = std::memcmp(&port->pnPat, &chosen, sizeof chosen) != 0;
    port->pnPat = chosen;
    if (!changed && port->patternBrush != nullptr) return;
    gdi::HBITMAP bitmap = elvast::toolbox::PatternBitmap();
    if (bitmap == nullptr) return;
    uint8_t words[16] = {}; // each row a 16-bit word, the pattern byte first
    for (int32_t row = 0; row < 8; ++row) words[2 * row] = chosen.pat[row];
    gdi::SetBitmapBits(bitmap, sizeof words, words);
    gdi::LogBrush descriptor;
    descriptor.style = gdi::kBsPattern;
    descriptor.pattern = bitmap;
    gdi::HBRUSH brush = elvast::toolbox::CreateBrushIndirectRetrying(&descriptor);
    if (brush == nullptr) return;
    gdi::HBRUSH old = static_cast<gdi::HBRUSH>(port->patternBrush);
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    gdi::HBRUSH displaced = dc != nullptr ? gdi::SelectObject(dc, brush) : nullptr;
    if (old != nullptr) gdi::DeleteObject(old);
    // What the first pattern brush displaces is the dc's own brush: kept to be given back when the
    // port lets go of the dc, not deleted.
    if (displaced != nullptr && displaced != old) {
        if (port->savedBrush == kNoSavedObject)
            port->savedBrush = displaced;
        else
            gdi::DeleteObject(displaced);
    }
    port->patternBrush = brush;
}
