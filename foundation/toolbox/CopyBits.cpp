// CopyBits and CopyMask: the transfer-mode table, the source and destination kinds, the private
// pixel map for plain bit maps, the 1-bit, StretchBlt and StretchDIBits paths, and the mask clips.
#include "foundation/toolbox/CopyBits.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/PixMaps.h"
#include "foundation/toolbox/PixelBuffers.h"
#include "foundation/toolbox/RegionDrawing.h"

#include "outside/gdi/Regions.h"

#include <cstring>
#include <vector>

namespace {

// Both top bits of rowBytes mark the bits of a port. The pixel-map flag below is one of the two,
// so a port's bits carry it as well, and the remaining fourteen bits hold the byte count.
constexpr int16_t kPortBitsFlags = int16_t(0xC000);
constexpr int16_t kPixMapFlag = int16_t(0x8000);
constexpr uint32_t kDestAndNotSource = 0x00220326;
constexpr int32_t kWidestClip = 32000;
// A colour value with 1 in its high byte is a palette index to GDI, so these two name entries 255
// and 128 of the dc's palette instead of RGB colours.
constexpr uint32_t kPaletteIndex255 = 0x010000FF;
constexpr uint32_t kPaletteIndex128 = 0x01000080;
constexpr uint32_t kXorBackground = 0x80808080;

// One shared record stands in for every plain bit map source, so one such copy can be under way at
// a time: MakeSource fills it and ReleaseSource must empty it before the next.
PixMap g_copySource;
bool g_copySourceReset = false;

// Several modes share an operation: 2 and 34 both give kSrcInvert, which is why the plan keeps the
// mode beside the operation. Modes without a case, 0 among them, copy the source plainly.
uint32_t RasterOperation(int16_t mode) {
    switch (mode) {
    case 1:
    case 9:
        return gdi::kSrcPaint;
    case 2:
    case 34:
        return gdi::kSrcInvert;
    case 3:
        return kDestAndNotSource;
    case 5:
        return gdi::kMergePaint;
    case 7:
        return gdi::kSrcAnd;
    case 27:
        return gdi::kWhiteness;
    default:
        return gdi::kSrcCopy;
    }
}

bool IsPortBits(const BitMap& bits) {
    return (bits.rowBytes & kPortBitsFlags) == kPortBitsFlags;
}
// Also true for a port's bits, since 0xC000 contains 0x8000. Callers therefore ask IsPortBits
// first.
bool IsPixMap(const BitMap& bits) {
    return (bits.rowBytes & kPixMapFlag) != 0;
}
// Steps back from the address of the portBits field to the port around it. The pointer must be to
// that field itself: a BitMap copied elsewhere keeps the flags but has no port around it.
GrafPort* PortOfBits(const BitMap* bits) {
    return reinterpret_cast<GrafPort*>(reinterpret_cast<char*>(const_cast<BitMap*>(bits)) -
                                       offsetof(GrafPort, portBits));
}
// Null when the port has no pixel map handle or the handle is empty; CopyBits tests for that
// before it uses the result.
PixMap* MapOfPort(GrafPort* port) {
    return port->colour.portPixMap != nullptr ? *port->colour.portPixMap : nullptr;
}

// Sets the fields that stay the same from copy to copy. The memset forgets handles without freeing
// them, so whatever the record holds has to be released first.
void ResetSourceRecord() {
    std::memset(&g_copySource, 0, sizeof g_copySource);
    g_copySource.hRes = 0x00480000;
    g_copySource.vRes = 0x00480000;
    g_copySource.pixelSize = 1;
    g_copySource.cmpCount = 1;
    g_copySource.cmpSize = 1;
    g_copySourceReset = true;
}

// Carries a plain 1-bit bit map as a pixel map: a 1-bit buffer of its size with its rows, selected
// into a memory dc compatible with the destination's. False when either cannot be made (what was
// made stays for ReleaseSource).
bool MakeSource(const BitMap& bits, gdi::HDC destinationDc) {
    if (!g_copySourceReset) ResetSourceRecord();
    const int32_t width = bits.bounds.right - bits.bounds.left;
    const int32_t height = bits.bounds.bottom - bits.bounds.top;
    void* base = nullptr;
    g_copySource.bitmap = CreatePixelBuffer(destinationDc, width, height, 1, &base, nullptr, nullptr);
    if (g_copySource.bitmap == nullptr) return false;
    g_copySource.dc = gdi::CreateCompatibleDC(destinationDc);
    if (g_copySource.dc == nullptr) return false;
    // Drops the two flag bits to leave the byte count. With no address or a count of 0 the rows
    // are not filled in, yet the source is still made.
    const int32_t rowBytes = bits.rowBytes & 0x3FFF;
    if (bits.baseAddr != nullptr && rowBytes > 0) {
        // Row by row, as much of each row as both hold: a section's rows are padded to 4 bytes and a
        // device-dependent bitmap's to 2, either of which may differ from the bit map's row bytes.
        gdi::BitmapDescription description;
        gdi::GetObjectA(g_copySource.bitmap, sizeof description, &description);
        const int32_t stride = description.widthBytes;
        std::vector<uint8_t> words;
        uint8_t* into = static_cast<uint8_t*>(base);
        // Without a memory address for the bitmap, the rows are gathered in a zeroed buffer of the
        // bitmap's own stride and handed over in a single SetBitmapBits call.
        if (into == nullptr) {
            words.assign(size_t(stride) * size_t(height), 0);
            into = words.data();
        }
        // With 2 row bytes and a stride of 4, two bytes move per row: row 3 is read at offset 6
        // and written at offset 12. The smaller count keeps each copy inside both rows.
        const int32_t moved = std::min(rowBytes, stride);
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(into + int64_t(row) * stride, bits.baseAddr + int64_t(row) * rowBytes, size_t(moved));
        if (!words.empty()) gdi::SetBitmapBits(g_copySource.bitmap, uint32_t(words.size()), words.data());
    }
    // The dc's former object is kept because GDI does not delete a bitmap that is still selected;
    // ReleaseSource puts it back first.
    g_copySource.savedObject = gdi::SelectObject(g_copySource.dc, g_copySource.bitmap);
    g_copySource.baseAddr = static_cast<Ptr>(base);
    g_copySource.rowBytes = int16_t(rowBytes | kPixMapFlag);
    g_copySource.bounds = bits.bounds;
    g_copySource.width = int16_t(width);
    g_copySource.height = int16_t(height);
    g_copySource.depth = 1;
    return true;
}

// Works on a half-made record too, as each handle is tested. The order matters: deselect the
// bitmap, delete it while the dc still exists, then delete the dc. Clearing the handles makes a
// second call harmless.
void ReleaseSource() {
    if (g_copySource.dc != nullptr && g_copySource.savedObject != nullptr)
        gdi::SelectObject(g_copySource.dc, g_copySource.savedObject);
    if (g_copySource.bitmap != nullptr) DeletePixelBuffer(g_copySource.dc, g_copySource.bitmap);
    if (g_copySource.dc != nullptr) gdi::DeleteDC(g_copySource.dc);
    g_copySource.baseAddr = nullptr;
    g_copySource.window = 0;
    g_copySource.dc = nullptr;
    g_copySource.bitmap = nullptr;
    g_copySource.savedObject = nullptr;
    g_copySource.format = 0;
    std::memset(g_copySource.masks, 0, sizeof g_copySource.masks);
}

// The byte size of a 1-bit bitmap, and its bytes (a section's own memory, else a copy).
bool MonochromeBytes(gdi::HBITMAP bitmap, gdi::BitmapDescription& description) {
    // After a successful call the description's bits field points to a section's memory and is
    // null for a device-dependent bitmap, which is how XorWholeBitmaps tells the two apart.
    return bitmap != nullptr && gdi::GetObjectA(bitmap, sizeof description, &description) != 0 &&
           description.bitsPixel == 1;
}

// Mode 34 between 1-bit bitmaps of the same byte size: the destination's bytes XORed with the
// source's, whole bitmaps, without a blit. False when the sizes differ.
bool XorWholeBitmaps(const PixMap& source, const PixMap& destination) {
    // False also when either bitmap is missing or is not 1 bit deep; nothing has been changed by
    // then, so the caller can go on to the blit.
    gdi::BitmapDescription from, to;
    if (!MonochromeBytes(source.bitmap, from) || !MonochromeBytes(destination.bitmap, to)) return false;
    const int64_t bytes = int64_t(from.widthBytes) * from.height;
    if (bytes != int64_t(to.widthBytes) * to.height || bytes <= 0) return false;
    std::vector<uint8_t> sourceCopy, targetCopy;
    const uint8_t* in = static_cast<const uint8_t*>(from.bits);
    if (in == nullptr) {
        sourceCopy.resize(size_t(bytes));
        gdi::GetBitmapBits(source.bitmap, uint32_t(bytes), sourceCopy.data());
        in = sourceCopy.data();
    }
    uint8_t* out = static_cast<uint8_t*>(to.bits);
    if (out == nullptr) {
        targetCopy.resize(size_t(bytes));
        gdi::GetBitmapBits(destination.bitmap, uint32_t(bytes), targetCopy.data());
        out = targetCopy.data();
    }
    int64_t i = 0;
    // Goes by four bytes and skips zero source words, since XOR with 0 changes nothing. For 10
    // bytes the words at 0 and 4 are done here and bytes 8 and 9 below. memcpy spares the buffers
    // any alignment demand.
    for (; i + 4 <= bytes; i += 4) {
        uint32_t a, b;
        std::memcpy(&a, in + i, 4);
        if (a == 0) continue;
        std::memcpy(&b, out + i, 4);
        b ^= a;
        std::memcpy(out + i, &b, 4);
    }
    for (; i < bytes; ++i) out[i] = uint8_t(out[i] ^ in[i]);
    // Needed just for a destination that was fetched into a copy; a section was already changed in
    // place.
    if (!targetCopy.empty()) gdi::SetBitmapBits(destination.bitmap, uint32_t(bytes), targetCopy.data());
    return true;
}

// One copy. Source and destination points are pixels of the maps' bitmaps with rows counted from the
// top, for every kind of source: the bitmaps are top-down sections, and the GDI calls below (BitBlt,
// StretchBlt, and StretchDIBits given a top-down header) count a source's rows from its first row in
// memory. A source row counted from the bottom would copy the rows mirrored about the middle of the
// map (rows 2..4 of 10 taken from 5..7).
struct CopyPlan {
    // The plan borrows both maps and frees neither. Null means that no usable map was found.
    PixMap* source = nullptr;
    PixMap* destination = nullptr;
    int32_t sourceH = 0, sourceV = 0, destinationH = 0, destinationV = 0;
    int32_t sourceWidth = 0, sourceHeight = 0, destinationWidth = 0, destinationHeight = 0;
    // A pixel-map source without StretchBlt, or one above 8 bits: the copy the last-row workaround
    // splits.
    bool bottomUp = false;
    int16_t mode = 0;
    uint32_t rop = gdi::kSrcCopy;
};

void CopyOneBit(const CopyPlan& plan) {
    gdi::HDC dc = plan.destination->dc;
    // GDI expands a monochrome device-dependent bitmap onto colour by painting 0 bits in the text
    // colour and 1 bits in the background colour. In mode 34 the text colour is 0, and XOR with 0
    // leaves those destination pixels as they were.
    const bool colours = (plan.destination->pixelSize == 8 && plan.mode == 2) || plan.mode == 34;
    if (plan.mode == 34 && plan.source->pixelSize == 1 && plan.destination->pixelSize == 1 &&
        XorWholeBitmaps(*plan.source, *plan.destination))
        return;
    const uint32_t text = colours ? gdi::SetTextColor(dc, plan.mode == 34 ? 0 : kPaletteIndex255) : 0;
    const uint32_t back =
        colours ? gdi::SetBkColor(dc, plan.mode == 34 ? kXorBackground : kPaletteIndex128) : 0;
    if (plan.sourceWidth == plan.destinationWidth && plan.sourceHeight == plan.destinationHeight)
        gdi::BitBlt(dc, plan.destinationH, plan.destinationV, plan.destinationWidth, plan.destinationHeight,
                    plan.source->dc, plan.sourceH, plan.sourceV, plan.rop);
    else
        gdi::StretchBlt(dc, plan.destinationH, plan.destinationV, plan.destinationWidth,
                        plan.destinationHeight, plan.source->dc, plan.sourceH, plan.sourceV, plan.sourceWidth,
                        plan.sourceHeight, plan.rop);
    // The dc belongs to the destination map and outlives the copy, so its colours go back to what
    // they were.
    if (colours) {
        gdi::SetTextColor(dc, text);
        gdi::SetBkColor(dc, back);
    }
}

// Takes the plan by value because it shifts the source point and may shorten the heights, which
// must not reach the caller's plan.
void CopyThroughDib(CopyPlan plan) {
    PixMap& source = *plan.source;
    const int32_t depth = source.pixelSize;
    uint8_t info[sizeof(gdi::BitmapInfoHeader) + 256 * sizeof(gdi::RgbQuad)] = {};
    // What follows the header depends on depth: channel masks above 8 bits, otherwise a colour
    // table. At 8 bits that is 1 << 8 = 256 entries, exactly the room reserved in info.
    if (depth > 8) {
        std::memcpy(info + sizeof(gdi::BitmapInfoHeader), source.masks, sizeof source.masks);
    } else if (depth > 0) {
        // Has to come before the bitmap is deselected, because GDI reads the table from the
        // section currently selected into the dc.
        gdi::GetDIBColorTable(source.dc, 0, 1u << depth,
                              reinterpret_cast<gdi::RgbQuad*>(info + sizeof(gdi::BitmapInfoHeader)));
    }
    // GetDIBits requires a bitmap that is not selected into a dc, so the former object takes its
    // place until the end of this function.
    gdi::HGDIOBJ selected = gdi::SelectObject(source.dc, source.savedObject);
    gdi::BitmapInfoHeader header;
    header.size = sizeof header;
    std::memcpy(info, &header, sizeof header);
    gdi::GetDIBits(source.dc, source.bitmap, 0, 0, nullptr, info, gdi::kDibRgbColors);
    std::memcpy(&header, info, sizeof header);
    // A negative height declares the rows top-down. GetDIBits can report 10 for a ten-row section;
    // -10 makes row 0 the first row in memory.
    if (header.height > 0) header.height = -header.height;
    // Recorded before the shift below, so the workaround test looks at the point the caller asked
    // for.
    const bool originAtZero = plan.sourceH == 0 && plan.sourceV == 0;
    gdi::Point origin;
    // StretchDIBits takes the source point in bitmap pixels and knows nothing of the source dc's
    // window origin, which BitBlt would apply itself. With an origin of (5, 3), the point (12, 8)
    // becomes pixel (7, 5).
    if (gdi::GetWindowOrgEx(source.dc, &origin)) {
        plan.sourceH -= origin.x;
        plan.sourceV -= origin.y;
    }
    if (depth > 8) {
        plan.bottomUp = true;
        // With kBiBitFields GDI reads the masks placed behind the header; with kBiRgb it ignores
        // them and assumes its standard channel layout.
        header.compression = source.format != 0 ? gdi::kBiBitFields : gdi::kBiRgb;
    }
    const elvast::toolbox::DisplaySettings& settings = elvast::toolbox::CurrentDisplaySettings();
    const int32_t bitmapHeight = -header.height;
    bool draw = true;
    // Applies to an unscaled plain copy from (0, 0) that covers less than the whole bitmap. For 4
    // rows out of 10, with no window origin, row 3 is drawn by itself and the call further down
    // draws rows 0 to 2.
    if (settings.workaroundStretchDIBitsBug && plan.bottomUp && originAtZero &&
        plan.sourceWidth == plan.destinationWidth && plan.sourceHeight == plan.destinationHeight &&
        (header.width > plan.sourceWidth || bitmapHeight > plan.sourceHeight) && plan.rop == gdi::kSrcCopy) {
        if (plan.sourceHeight <= 0) {
            draw = false;
        } else {
            // The last row alone, read through a bottom-up header, whose rows count from the first
            // row in memory: the copy's last row is memory row sourceV + sourceHeight - 1.
            gdi::BitmapInfoHeader upright = header;
            upright.height = bitmapHeight;
            std::memcpy(info, &upright, sizeof upright);
            gdi::StretchDIBits(plan.destination->dc, plan.destinationH,
                               plan.destinationV + plan.destinationHeight - 1, plan.destinationWidth, 1,
                               plan.sourceH, plan.sourceV + plan.sourceHeight - 1, plan.sourceWidth, 1,
                               source.baseAddr, info, gdi::kDibRgbColors, plan.rop);
            // The row just drawn leaves both heights. A one-row copy reaches 0 here, and the test
            // before the main call then skips it.
            --plan.sourceHeight;
            --plan.destinationHeight;
        }
    }
    // Puts the top-down header back in case the single-row call replaced it with the upright one.
    std::memcpy(info, &header, sizeof header);
    if (draw && plan.sourceHeight > 0 && plan.destinationHeight > 0)
        gdi::StretchDIBits(plan.destination->dc, plan.destinationH, plan.destinationV, plan.destinationWidth,
                           plan.destinationHeight, plan.sourceH, plan.sourceV, plan.sourceWidth,
                           plan.sourceHeight, source.baseAddr, info, gdi::kDibRgbColors, plan.rop);
    // GDI may queue calls; flushing completes them before later code touches the pixel memory
    // directly.
    gdi::GdiFlush();
    // The other paths and the next copy read through this dc, so the map's bitmap must be selected
    // in it again.
    if (selected != nullptr) gdi::SelectObject(source.dc, source.bitmap);
}

// Step 4: one map switched to the other's byte order for the copy, put back by the destructor.
class FormatSwitch {
public:
    FormatSwitch(PixMap& source, PixMap& destination) {
        // Nothing is switched when bit fields can describe the layout, when the source is not 32
        // bits deep or when the formats already agree, which includes copying a map onto itself.
        if (elvast::toolbox::CurrentDisplaySettings().useBitfieldsIfPossible || source.pixelSize != 32 ||
            source.format == destination.format)
            return;
        // A classic source is itself switched. Otherwise a classic destination decides: a Win32
        // source has the destination switched to match, while any other source takes on the
        // destination's masks. If neither map is classic, both stay as they are.
        if (source.format == kPixFormatClassic)
            Switch(source, kPixFormatWin32, nullptr);
        else if (destination.format == kPixFormatClassic && source.format == kPixFormatWin32)
            Switch(destination, kPixFormatWin32, nullptr);
        else if (destination.format == kPixFormatClassic)
            Switch(source, kPixFormatIndexedMasked, destination.masks);
    }
    ~FormatSwitch() {
        if (map_ != nullptr) EMUL_SetDirectPixmapFormat(code_, map_, masks_);
    }
    // A copy of this object would restore the same map a second time.
    FormatSwitch(const FormatSwitch&) = delete;
    FormatSwitch& operator=(const FormatSwitch&) = delete;

private:
    // The old format and masks are saved before the call that replaces them. Setting map_ is what
    // tells the destructor there is something to undo.
    void Switch(PixMap& map, int32_t code, const uint32_t* masks) {
        map_ = &map;
        code_ = map.format;
        std::memcpy(masks_, map.masks, sizeof masks_);
        EMUL_SetDirectPixmapFormat(code, &map, masks);
    }
    PixMap* map_ = nullptr;
    int32_t code_ = 0;
    uint32_t masks_[4] = {};
};

void Copy(CopyPlan& plan) {
    // Lives until the function returns, so both maps keep matching formats through whichever path
    // runs below.
    FormatSwitch formats(*plan.source, *plan.destination);
    // kColorOnColor drops surplus rows and columns when shrinking instead of merging their pixels.
    // A result of 0 means the call failed, so there is no old mode to restore.
    const int32_t sourceStretch = gdi::SetStretchBltMode(plan.source->dc, gdi::kColorOnColor);
    const int32_t destinationStretch = gdi::SetStretchBltMode(plan.destination->dc, gdi::kColorOnColor);
    // This setting comes before the depth test: with it on, 1-bit maps skip CopyOneBit too,
    // including its colour setup and its whole-bitmap XOR.
    if (elvast::toolbox::CurrentDisplaySettings().useStretchBlt)
        gdi::StretchBlt(plan.destination->dc, plan.destinationH, plan.destinationV, plan.destinationWidth,
                        plan.destinationHeight, plan.source->dc, plan.sourceH, plan.sourceV, plan.sourceWidth,
                        plan.sourceHeight, plan.rop);
    else if (plan.source->pixelSize == 1 || plan.destination->pixelSize == 1)
        CopyOneBit(plan);
    else
        CopyThroughDib(plan);
    if (sourceStretch != 0) gdi::SetStretchBltMode(plan.source->dc, sourceStretch);
    if (destinationStretch != 0) gdi::SetStretchBltMode(plan.destination->dc, destinationStretch);
}

} // namespace

namespace elvast::toolbox {

// Releases first, because the memset that the cleared flag brings on at the next MakeSource would
// lose the handles.
void ResetCopySource() {
    ReleaseSource();
    g_copySourceReset = false;
}

} // namespace elvast::toolbox

void CopyBits(const BitMap* source, const BitMap* destination, const Rect* sourceRect,
              const Rect* destinationRect, int16_t mode, RgnHandle mask) {
    if (source == nullptr || destination == nullptr || sourceRect == nullptr || destinationRect == nullptr)
        return;
    // Finishes queued drawing before the copy reads or writes pixel memory directly, as MakeSource
    // and XorWholeBitmaps do.
    gdi::GdiFlush();
    CopyPlan plan;
    plan.mode = mode;
    plan.rop = RasterOperation(mode);
    GrafPort* destinationPort = nullptr;
    if (IsPortBits(*destination)) {
        destinationPort = PortOfBits(destination);
        plan.destination = MapOfPort(destinationPort);
        // Port coordinates pass unchanged and leave any offset to the dc's window origin. A pixel
        // map's are made relative to its bounds: a left edge of 130 in a map starting at 100
        // becomes pixel 30.
        plan.destinationH = destinationRect->left;
        plan.destinationV = destinationRect->top;
    } else if (IsPixMap(*destination)) {
        plan.destination = reinterpret_cast<PixMap*>(const_cast<BitMap*>(destination));
        plan.destinationH = destinationRect->left - plan.destination->bounds.left;
        plan.destinationV = destinationRect->top - plan.destination->bounds.top;
    }
    // A destination that is neither a port's bits nor a pixel map ends here, since there is no dc
    // to draw into. No clip has been set yet, so nothing needs undoing.
    if (plan.destination == nullptr || plan.destination->dc == nullptr) return;
    // A mask with an empty handle or no system region counts as no mask, and the clip is left
    // alone.
    const bool masked = mask != nullptr && *mask != nullptr && (*mask)->systemRegion != nullptr;
    if (masked) {
        if (destinationPort != nullptr)
            elvast::toolbox::ApplyPortClip(*destinationPort, mask);
        else
            gdi::SelectClipRgn(plan.destination->dc, (*mask)->systemRegion);
    }

    bool privateSource = false;
    if (IsPortBits(*source)) {
        plan.source = MapOfPort(PortOfBits(source));
        plan.sourceH = sourceRect->left;
        plan.sourceV = sourceRect->top;
    } else if (IsPixMap(*source)) {
        plan.source = reinterpret_cast<PixMap*>(const_cast<BitMap*>(source));
        plan.sourceH = sourceRect->left - plan.source->bounds.left;
        plan.sourceV = sourceRect->top - plan.source->bounds.top;
        plan.bottomUp = !elvast::toolbox::CurrentDisplaySettings().useStretchBlt;
    } else {
        privateSource = true;
        // On failure plan.source stays null and the copy is skipped, but control still runs on to
        // the clip reset and to ReleaseSource, which frees whatever was made. An early return here
        // would miss both.
        if (MakeSource(*source, plan.destination->dc)) plan.source = &g_copySource;
        plan.sourceH = sourceRect->left - source->bounds.left;
        plan.sourceV = sourceRect->top - source->bounds.top;
    }
    if (plan.source != nullptr && plan.source->dc != nullptr) {
        plan.sourceWidth = sourceRect->right - sourceRect->left;
        plan.sourceHeight = sourceRect->bottom - sourceRect->top;
        plan.destinationWidth = destinationRect->right - destinationRect->left;
        plan.destinationHeight = destinationRect->bottom - destinationRect->top;
        Copy(plan);
    }

    if (masked) {
        if (destinationPort != nullptr) {
            elvast::toolbox::ApplyPortClip(*destinationPort, nullptr);
        } else {
            gdi::HRGN widest = gdi::CreateRectRgn(-kWidestClip, -kWidestClip, kWidestClip, kWidestClip);
            // SelectClipRgn works from a copy of the region, so this one can be deleted at once,
            // and the caller's mask region was never handed over.
            gdi::SelectClipRgn(plan.destination->dc, widest);
            if (widest != nullptr) gdi::DeleteObject(widest);
        }
    }
    if (privateSource) ReleaseSource();
}

void CopyMask(const BitMap* source, const BitMap* mask, const BitMap* destination, const Rect* sourceRect,
              const Rect* /*maskRect*/, const Rect* destinationRect) {
    // The destination has to be a port's bits because the mask is applied through that port's clip
    // region.
    if (source == nullptr || mask == nullptr || destination == nullptr || sourceRect == nullptr ||
        destinationRect == nullptr || !IsPortBits(*destination))
        return;
    GrafPort* port = PortOfBits(destination);
    GrafPtr previous = qd.thePort;
    RgnHandle area = NewRgn();
    RgnHandle box = NewRgn();
    RgnHandle savedClip = NewRgn();
    // The mask becomes a region, so the copy itself can be an ordinary one. When a region cannot
    // be had or the conversion fails, nothing is drawn and the port is not switched.
    if (area != nullptr && box != nullptr && savedClip != nullptr && BitMapToRegion(area, mask) == 0) {
        RectRgn(box, sourceRect);
        SectRgn(area, box, area);
        // Moves the region from source to destination coordinates: from a left edge of 10 to one
        // of 50 it shifts 40 to the right.
        MacOffsetRgn(area, int16_t(destinationRect->left - sourceRect->left),
                     int16_t(destinationRect->top - sourceRect->top));
        // The clip and erase calls below act on the current port, so the switch must come before
        // GetClip.
        _SetPort(port);
        GetClip(savedClip);
        // Keeps the drawing inside the clip the port already had.
        SectRgn(area, savedClip, area);
        if (!EmptyRgn(area)) {
            SetClip(area);
            EraseRgn(area);
            // No mask is passed, as the port's clip already limits the copy to the region.
            CopyBits(source, destination, sourceRect, destinationRect, 0, nullptr);
            // The clip is restored while the destination is still the current port; after the
            // switch back, SetClip would change the wrong one.
            SetClip(savedClip);
        }
        _SetPort(previous);
    }
    // Each region is tested by itself, so when one allocation failed the others are still freed.
    if (area != nullptr) DisposeRgn(area);
    if (box != nullptr) DisposeRgn(box);
    if (savedClip != nullptr) DisposeRgn(savedClip);
}
