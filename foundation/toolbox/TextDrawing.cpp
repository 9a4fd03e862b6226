// The port's text fields, the selection of its font through the Font Manager, and text drawing and
// measurement through the dc.
#include "foundation/toolbox/TextDrawing.h"
#include "foundation/toolbox/CopyBits.h"
#include "foundation/toolbox/FontManager.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Monitors.h"
#include "foundation/toolbox/Pens.h"
#include "foundation/toolbox/PixMaps.h"

#include "outside/gdi/GdiFonts.h"
#include "outside/gdi/Raster.h"
#include "outside/win32/CodePages.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The number StringConstantNumber gives for this index is added to the external leading in
// PortMetrics, so it reaches the line step of MacDrawText and the lineHeight of new TextEdit
// records as well.
constexpr int32_t kVerticalAdjustmentConstant = 6;
constexpr int16_t kSrcOrMode = 1;

// The drawing functions take PortDc directly and draw nothing when it is null. Measuring falls
// back to the scratch dc, so a port without a dc still gets widths. The fallback can itself be
// null, hence the tests in the callers.
gdi::HDC MeasuringDc(const GrafPort& port) {
    gdi::HDC dc = elvast::toolbox::PortDc(port);
    return dc != nullptr ? dc : elvast::toolbox::ScratchDc();
}

// The dirty flag is set here but never cleared: EMUL_SelectFont does that. With txSize 12,
// TextSize(12) leaves the selected font alone, while TextSize(14) makes the next selection look
// the font up again.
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

// The low byte of the face is what counts: 0x0101 is stored, and compared, as 1.
void TextFace(int16_t face) {
    StoreTextField(&GrafPort::txFace, uint8_t(face));
}

void TextSize(int16_t size) {
    StoreTextField(&GrafPort::txSize, size);
}

// Unlike the three setters above, this marks the font dirty even when the mode stays the same. The
// background mode goes to the port's own dc and not to the scratch dc.
void TextMode(int16_t mode) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    port->txMode = mode;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc != nullptr) gdi::SetBkMode(dc, mode == kSrcOrMode ? gdi::kTransparent : gdi::kOpaque);
    port->fontDirty = 1;
}

// Measuring and drawing both come through here, so a clean flag has to stay a cheap exit. A failed
// lookup leaves the old font in place and still clears the flag, so its code is returned once per
// change.
int32_t EMUL_SelectFont(GrafPtr port) {
    if (port == nullptr) return 0;
    gdi::HDC dc = MeasuringDc(*port);
    if (port->fontDirty == 0) return 0;
    FontEntry* entry = nullptr;
    int32_t result = EMUL_GetHFntFromFNum(port->txFont, port->txSize, port->txFace, &entry);
    auto* previous = reinterpret_cast<FontEntry*>(port->fontReference);
    // The port holds one lock, on the entry in fontReference. The new font is locked and selected
    // before the previous entry is unlocked, so the dc no longer holds the old font when its lock
    // goes.
    if (result == 0 && entry != previous) {
        gdi::HFONT font = nullptr;
        EMUL_LockHFnt(entry, &font);
        gdi::HFONT displaced = dc != nullptr ? gdi::SelectObject(dc, font) : nullptr;
        // Only the first displaced font is remembered. If the dc starts with S and the port then
        // selects A and later B, SelectObject answers S and then A, but savedFont stays S, which
        // is what EMUL_UnselectFont has to put back.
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
    // Set before the early returns, so the next EMUL_SelectFont looks the font up whichever way
    // this call ends.
    port->fontDirty = 1;
    if (port->savedFont == kNoSavedObject) return 1;
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc == nullptr) return 1;
    // The displaced font returns to the dc before the entry is unlocked, for the same reason as in
    // EMUL_SelectFont.
    gdi::SelectObject(dc, static_cast<gdi::HFONT>(port->savedFont));
    port->savedFont = kNoSavedObject;
    int32_t result = 0;
    if (port->fontReference != nullptr)
        result = EMUL_UnlockHFnt(reinterpret_cast<FontEntry*>(port->fontReference));
    // With no reference left, the next EMUL_SelectFont finds its entry different from the previous
    // one, so it locks and selects even when the same font comes back.
    port->fontReference = nullptr;
    port->currentFont = nullptr;
    return result;
}

namespace {

// With the current port's font selected: its dc and text metrics, the external leading raised by the
// vertical adjustment; false (nothing read) without a port or readable metrics.
bool PortMetrics(gdi::HDC* dc, gdi::TextMetricA* metrics) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return false;
    // The metrics are those of whatever font the dc holds, so the selection has to come before
    // they are read.
    EMUL_SelectFont(port);
    *dc = MeasuringDc(*port);
    if (*dc == nullptr || !gdi::GetTextMetricsA(*dc, metrics)) return false;
    // Raised here, so GetFontInfo and FontMetrics report the same leading.
    metrics->externalLeading += elvast::toolbox::StringConstantNumber(kVerticalAdjustmentConstant);
    return true;
}

} // namespace

void GetFontInfo(FontInfo* info) {
    if (info == nullptr) return;
    // Cleared before anything can fail, so each early return leaves a zeroed record and callers
    // can use it without a result code.
    std::memset(info, 0, sizeof *info);
    gdi::TextMetricA metrics;
    gdi::HDC dc = nullptr;
    if (!PortMetrics(&dc, &metrics)) return;
    info->ascent = int16_t(metrics.ascent);
    info->descent = int16_t(metrics.descent);
    info->widMax = int16_t(metrics.maxCharWidth);
    info->leading = int16_t(metrics.externalLeading);
    info->charSet = metrics.charSet;
}

namespace {

// Keeps the count plus its terminating zero inside int16_t. TextBox cuts its strlen to the same
// limit before narrowing it, so a long text cannot turn into a negative count.
constexpr int16_t kLongestDrawnText = 32765;
// This one is compared with the port's txMode; the next is the mode argument of CopyBits. They are
// equal in number but belong to different parameters.
constexpr int16_t kXorTextMode = 2;
constexpr int16_t kXorTransferMode = 2;
constexpr int16_t kTextWorldWidth = 200;
constexpr int16_t kTextWorldHeight = 20;

// Made by the first exclusive-or DrawString and kept for the later ones, until DisposeTextWorld.
GWorldPtr g_textWorld = nullptr;
// One handle serves all callers of FontMetrics: each successful call overwrites the widths an
// earlier caller received, and the library, not the caller, disposes it.
Handle g_widthTable = nullptr;

// The overhang is kept apart from cx because the width functions add it once, while the pen
// advance in MacDrawText and DrawChar adds it twice.
struct Extent {
    int32_t cx = 0, cy = 0, overhang = 0;
};

// The extent of bytes in the current port's font; all 0 without a port or a dc.
Extent Measure(const char* bytes, int32_t count) {
    Extent extent;
    GrafPort* port = qd.thePort;
    if (port == nullptr) return extent;
    EMUL_SelectFont(port);
    gdi::HDC dc = MeasuringDc(*port);
    gdi::TextMetricA metrics;
    gdi::Size size;
    if (dc == nullptr || !gdi::GetTextMetricsA(dc, &metrics)) return extent;
    // An empty or unmeasurable text leaves cx and cy 0, but the overhang below is still filled in.
    // With an overhang of 1, the width of an empty string is therefore 1.
    if (count > 0 && gdi::GetTextExtentPoint32A(dc, bytes, count, &size))
        extent.cx = size.cx, extent.cy = size.cy;
    extent.overhang = metrics.overhang;
    return extent;
}

int32_t WidthOf(const char* bytes, int32_t count) {
    const Extent extent = Measure(bytes, count);
    return extent.cx + extent.overhang;
}

// Two bytes are enough: GetTextFaceA cuts the name to its first character and a terminating zero.
bool VerticalFont(gdi::HDC dc) {
    char face[2] = {};
    return dc != nullptr && gdi::GetTextFaceA(dc, sizeof face, face) > 0 && face[0] == '@';
}

// The offset is in bytes, not characters, so it must not point at a trail byte.
const char* Bytes(const void* text, int16_t first) {
    return static_cast<const char*>(text) + first;
}

// The lines of a work buffer, split in place at CR and LF outside double-byte characters.
std::vector<const char*> SplitLines(std::vector<char>& buffer, size_t count, uint32_t codePage) {
    // There is at least one line, so lines.back() is valid even for empty text. "ab\rcd" becomes
    // "ab" and "cd"; "ab\r\ncd" gives "ab", "" and "cd", as CR and LF each break. The pointers
    // lead into the buffer, which must outlive them and not be resized.
    std::vector<const char*> lines{buffer.data()};
    for (size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<uint8_t>(buffer[i]);
        if (win32::IsDBCSLeadByteEx(codePage, byte)) {
            ++i; // the trail byte is never a break
            continue;
        }
        if (byte == '\r' || byte == '\n') {
            buffer[i] = 0;
            // A break in the last byte makes this point at the extra zero after the text, an empty
            // last line. The buffer therefore needs count + 1 bytes.
            lines.push_back(buffer.data() + i + 1);
        }
    }
    return lines;
}

} // namespace

elvast::toolbox::BasicPortBracket::BasicPortBracket(GrafPort& port) : port_(port) {
    if (elvast::toolbox::IsColourPort(port) || port.dc == nullptr || port.bitmap == nullptr ||
        port.portBits.baseAddr == nullptr)
        return;
    const int32_t rows = port.portBits.bounds.bottom - port.portBits.bounds.top;
    if (rows <= 0) return;
    // The mask drops the two top bits of rowBytes, leaving the byte count of a row. With 8 bytes a
    // row and bounds from 0 to 20 this is 160 bytes, and the destructor copies the same number
    // back.
    bytes_ = uint32_t(port.portBits.rowBytes & 0x3FFF) * uint32_t(rows);
    gdi::SetBitmapBits(port.bitmap, bytes_, port.portBits.baseAddr);
    displaced_ = gdi::SelectObject(port.dc, port.bitmap);
    gdi::Point origin;
    gdi::SetWindowOrgEx(port.dc, port.portRect.left, port.portRect.top, &origin);
    originX_ = origin.x;
    originY_ = origin.y;
    // Set last, so the destructor does nothing for a port that one of the tests above left alone.
    active_ = true;
}

// Undoes the constructor in reverse: the origin first, then the bitmap out of the dc, and then the
// bits copied out. The port is held by reference and its bits and bitmap are used again here, so
// they must stay the same while the bracket lives.
elvast::toolbox::BasicPortBracket::~BasicPortBracket() {
    if (!active_) return;
    gdi::SetWindowOrgEx(port_.dc, originX_, originY_, nullptr);
    if (displaced_ != nullptr) gdi::SelectObject(port_.dc, displaced_);
    gdi::GetBitmapBits(port_.bitmap, bytes_, port_.portBits.baseAddr);
}

int16_t TextWidth(const void* text, int16_t first, int16_t count) {
    if (text == nullptr || count < 0) return 0;
    GrafPort* port = qd.thePort;
    const Extent extent = Measure(Bytes(text, first), count);
    // For a vertical font the answer is the extent's cy without the overhang; its cx is what
    // TextWidthVertical answers.
    if (port != nullptr && VerticalFont(MeasuringDc(*port))) return int16_t(extent.cy);
    return int16_t(extent.cx + extent.overhang);
}

int16_t TextWidthVertical(const void* text, int16_t first, int16_t count) {
    if (text == nullptr || count < 0) return 0;
    GrafPort* port = qd.thePort;
    const Extent extent = Measure(Bytes(text, first), count);
    gdi::HDC dc = port != nullptr ? MeasuringDc(*port) : nullptr;
    if (VerticalFont(dc)) return int16_t(extent.cx + extent.overhang);
    gdi::TextMetricA metrics;
    if (dc == nullptr || !gdi::GetTextMetricsA(dc, &metrics)) return 0;
    // Characters are taken as stacked, one line box per byte: 3 bytes with ascent 12 and descent 4
    // give 48.
    return int16_t(count * (metrics.ascent + metrics.descent));
}

int16_t StringWidth(const uint8_t* text) {
    if (text == nullptr) return 0;
    // The length byte bounds the text at 255 bytes, and no terminating zero is needed.
    return int16_t(WidthOf(reinterpret_cast<const char*>(text + 1), text[0]));
}

int16_t CharWidth(int16_t character) {
    const char byte = static_cast<char>(character & 0xFF);
    return int16_t(WidthOf(&byte, 1));
}

void MacDrawText(const void* text, int16_t first, int16_t count) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || text == nullptr || count < 0) return;
    count = std::min(count, kLongestDrawnText);
    // A private copy, since SplitLines writes zeros into it. The extra byte ends the last line for
    // strlen.
    std::vector<char> buffer(size_t(count) + 1, 0);
    std::memcpy(buffer.data(), Bytes(text, first), size_t(count));
    // Opened before the dc is used and alive to the end of the function, so the bits are copied
    // back after the last line is drawn.
    elvast::toolbox::BasicPortBracket bracket(*port);
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc != nullptr) gdi::SetTextAlign(dc, gdi::kTaBaseline);
    EMUL_SelectFont(port);
    FontInfo info{};
    GetFontInfo(&info);
    gdi::TextMetricA metrics;
    gdi::HDC measuring = MeasuringDc(*port);
    const bool measured = measuring != nullptr && gdi::GetTextMetricsA(measuring, &metrics);
    // The code page follows the selected font's character set, so lead bytes are recognised as
    // that font reads them. Without metrics character set 0 is used.
    const uint32_t codePage = gdi::CharSetCodePage(measured ? metrics.charSet : 0);
    const std::vector<const char*> lines = SplitLines(buffer, size_t(count), codePage);
    // The pen h does not change inside the loop, so each line starts at the same left edge.
    // Without a dc nothing is drawn, but the pen still moves.
    for (size_t i = 0; i < lines.size(); ++i) {
        const int32_t length = int32_t(std::strlen(lines[i]));
        if (dc != nullptr && length > 0) gdi::TextOutA(dc, port->pnLoc.h, port->pnLoc.v, lines[i], length);
        // Stepping between lines leaves the pen on the last line's baseline. With ascent 12,
        // descent 3 and leading 1, three lines lower it by 32.
        if (i + 1 < lines.size())
            port->pnLoc.v = int16_t(port->pnLoc.v + info.ascent + info.descent + info.leading);
    }
    const Extent last = Measure(lines.back(), int32_t(std::strlen(lines.back())));
    // With cx 40 and overhang 1 the pen advances by 42: the width of 41 and the overhang once
    // more.
    port->pnLoc.h = int16_t(port->pnLoc.h + last.cx + last.overhang + last.overhang);
}

void DrawChar(int32_t character) {
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    char bytes[2];
    int32_t count = 1;
    // 0x8341 is drawn as the bytes 0x83 and 0x41; 0xFF41 lies above the range and is drawn as
    // 0x41.
    if (character >= 0x100 && character <= 0xFEFF) {
        bytes[0] = static_cast<char>(character >> 8);
        bytes[1] = static_cast<char>(character);
        count = 2;
    } else {
        bytes[0] = static_cast<char>(character);
    }
    gdi::HDC dc = elvast::toolbox::PortDc(*port);
    if (dc != nullptr) gdi::SetTextAlign(dc, gdi::kTaBaseline);
    const int32_t error = EMUL_SelectFont(port);
    if (error != 0) {
        elvast::toolbox::SetQuickDrawError(OSErr(error));
        return;
    }
    if (dc != nullptr) gdi::TextOutA(dc, port->pnLoc.h, port->pnLoc.v, bytes, count);
    const Extent extent = Measure(bytes, count);
    port->pnLoc.h = int16_t(port->pnLoc.h + extent.cx + extent.overhang + extent.overhang);
}

void DrawString(const uint8_t* text) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || text == nullptr) return;
    if (port->txMode != kXorTextMode) {
        MacDrawText(text + 1, 0, text[0]);
        return;
    }
    const Rect bounds{0, 0, kTextWorldHeight, kTextWorldWidth};
    // When the world cannot be made, nothing is drawn and the next call tries again.
    if (g_textWorld == nullptr && NewGWorld(&g_textWorld, 1, &bounds, nullptr, nullptr, 0) != 0) return;
    GWorldPtr savedWorld = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedWorld, &savedDevice);
    // From here the text setters, the eraser and the drawing act on the world, while the local
    // port still names the caller's port, from which the text fields are read.
    SetGWorld(g_textWorld, nullptr);
    TextFont(port->txFont);
    TextFace(port->txFace);
    TextSize(port->txSize);
    TextMode(0);
    EraseRect(&bounds);
    FontInfo info{};
    GetFontInfo(&info);
    // With a descent of 4 the baseline is at row 16, which leaves the 4 rows below it for
    // descenders.
    const int16_t baseline = int16_t(kTextWorldHeight - info.descent);
    _MoveTo(0, baseline);
    MacDrawText(text + 1, 0, text[0]);
    MacInvertRect(&bounds);
    // The caller's world is current again before the copy. MacDrawText moved the pen of the text
    // world, so the port's pnLoc is still the starting point used below.
    SetGWorld(savedWorld, savedDevice);
    // Puts row baseline of the world on the pen: with pen v 100 and baseline 16, the target runs
    // from 84 to 104.
    const int16_t top = int16_t(port->pnLoc.v - baseline);
    const Rect target{top, port->pnLoc.h, int16_t(top + kTextWorldHeight),
                      int16_t(port->pnLoc.h + kTextWorldWidth)};
    CopyBits(GetPortBitMapForCopyBits(g_textWorld), GetPortBitMapForCopyBits(port), &bounds, &target,
             kXorTransferMode, nullptr);
}

void TextBox(const void* text, int32_t, const Rect* box, int16_t justification) {
    GrafPort* port = qd.thePort;
    if (port == nullptr || text == nullptr || box == nullptr) return;
    const auto* bytes = static_cast<const char*>(text);
    const int32_t count = int32_t(std::min<size_t>(std::strlen(bytes), size_t(kLongestDrawnText)));
    FontInfo info{};
    GetFontInfo(&info);
    const Extent extent = Measure(bytes, count);
    const int32_t width = extent.cx + extent.overhang;
    port->pnLoc.v = int16_t(box->top + info.ascent);
    if (justification == -1) port->pnLoc.h = int16_t(box->right - width);
    if (justification == 0) port->pnLoc.h = box->left;
    // In a box from 10 to 110 a text 40 wide starts at 40 when centred, and at 70 when set to the
    // right edge above.
    if (justification == 1) port->pnLoc.h = int16_t(box->left + (box->right - box->left - width) / 2);
    MacDrawText(bytes, 0, int16_t(count));
    // Takes back exactly what MacDrawText added for a text without line breaks, so the pen h ends
    // where the text began.
    port->pnLoc.h = int16_t(port->pnLoc.h - width - extent.overhang);
}

void FontMetrics(FMetricRec* metrics) {
    if (metrics == nullptr) return;
    std::memset(metrics, 0, sizeof *metrics);
    GrafPort* port = qd.thePort;
    if (port == nullptr) return;
    gdi::HDC dc = nullptr;
    gdi::TextMetricA text;
    if (PortMetrics(&dc, &text)) {
        const int32_t leading = text.externalLeading;
        // 12 becomes 0x000C0000. The shift is done unsigned so that a negative metric is not
        // shifted as a signed number.
        metrics->ascent = Fixed(uint32_t(text.ascent) << 16);
        metrics->descent = Fixed(uint32_t(text.descent) << 16);
        metrics->leading = Fixed(uint32_t(leading) << 16);
        metrics->widMax = Fixed(uint32_t(text.maxCharWidth) << 16);
        if (g_widthTable == nullptr) g_widthTable = NewHandleClear(sizeof(WidthTable));
        if (g_widthTable != nullptr) {
            WidthTable table{};
            // Starts at zero, so widths that GetCharWidthA does not deliver are stored as 0.
            int32_t widths[256] = {};
            gdi::GetCharWidthA(dc, 0, 255, widths);
            for (size_t i = 0; i < 256; ++i) table.tabData[i] = Fixed(uint32_t(widths[i]) << 16);
            table.vOutput = table.hOutput = table.vFactor = table.hFactor = 1;
            table.tabSize = 256;
            std::memcpy(*g_widthTable, &table, sizeof table);
            metrics->wTabHandle = g_widthTable;
        }
    }
    // Runs whether or not the metrics were read, and leaves the font marked dirty, so the next
    // drawing selects it again.
    EMUL_UnselectFont(port);
}

namespace elvast::toolbox {

// Both globals go back to null, so later drawing or measuring can make them again. A wTabHandle
// handed out by FontMetrics is no longer valid after this.
void DisposeTextWorld() {
    DisposeGWorld(g_textWorld);
    g_textWorld = nullptr;
    if (g_widthTable != nullptr) DisposeHandle(g_widthTable);
    g_widthTable = nullptr;
}

} // namespace elvast::toolbox
