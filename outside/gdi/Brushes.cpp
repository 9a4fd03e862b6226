// Brushes of the GDI stand-in: the brush table and each dc's selected brush.
#include "outside/gdi/Brushes.h"

#include "outside/gdi/DcTable.h"
#include "outside/gdi/Fail.h"
#include "outside/gdi/PixelValues.h"
#include "outside/gdi/RasterOps.h"
#include "outside/win32/LastError.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace gdi {
namespace {

// Keeps one process-wide table, guarded by a mutex, of brushes and of the brush selected into each
// dc, and paints on the bitmap of a dc. A handle is an id cast to a pointer, so it means nothing
// until the table has been searched for it. The painting calls copy the brush's description out
// under the lock and then work without it: DeviceRectangles turns the logical region into device
// rectangles, PixelValues turns colours into pixel words, and a pixel or row loop changes the bits
// under the colour mask. ScrollDC uses the same rectangles but no brush.
constexpr uintptr_t kStockWhiteBrushId = 0x20000;
// Stock ids run without a gap: greys 0x1FFFB to 0x1FFFE, null 0x1FFFF, white 0x20000. Created
// brushes start at 0x20001, so the two groups cannot meet.
constexpr uintptr_t kStockNullBrushId = 0x1FFFF;
// The grey and black stock brushes (indexes 1 to 4) below the null one.
constexpr uintptr_t kStockGreyBrushIds[4] = {0x1FFFB, 0x1FFFC, 0x1FFFD, 0x1FFFE};
constexpr uint32_t kStockGreyColours[4] = {0x00C0C0C0, 0x00808080, 0x00404040, 0x00000000};

// The greys are tested as a range, which works only while their ids stay consecutive and
// ascending.
bool IsStockBrush(uintptr_t id) {
    return id == kStockWhiteBrushId || id == kStockNullBrushId ||
           (id >= kStockGreyBrushIds[0] && id <= kStockGreyBrushIds[3]);
}

struct Brush {
    BrushDescription description;
};

// Brushes by id and the selected brush of dcs by their handle's id. Ids count up and are never
// reused; entries of deleted dcs are dropped when they are met.
struct BrushTable {
    // Guards the members below. It is not recursive, so code that holds it must not call
    // DescribeBrush, SelectedBrush or another function that locks it.
    std::mutex mutex;
    uintptr_t next = kStockWhiteBrushId + 1;
    std::unordered_map<uintptr_t, Brush> brushes;
    // A dc without an entry counts as having the stock white brush; SelectObject makes the entry.
    std::unordered_map<uintptr_t, uintptr_t> selected;

    BrushTable() {
        Brush white;
        white.description.colour = 0x00FFFFFF;
        brushes.emplace(kStockWhiteBrushId, white);
        Brush none;
        none.description.style = kBsNull;
        brushes.emplace(kStockNullBrushId, none);
        for (int k = 0; k < 4; ++k) {
            Brush grey;
            grey.description.colour = kStockGreyColours[k];
            brushes.emplace(kStockGreyBrushIds[k], grey);
        }
    }

    // Whether a live dc has the brush selected (forgetting dcs that are gone). Holds the lock.
    bool SelectedAnywhere(uintptr_t brush) {
        for (auto it = selected.begin(); it != selected.end();) {
            if (!detail::IsMemoryDc(reinterpret_cast<HDC>(it->first))) {
                it = selected.erase(it);
                continue;
            }
            if (it->second == brush) return true;
            ++it;
        }
        return false;
    }
};

BrushTable& Brushes() {
    static BrushTable table;
    return table;
}

HBRUSH Handle(uintptr_t id) {
    return reinterpret_cast<HBRUSH>(id);
}

// Calls paint(x, y) for each pixel of the rectangles inside the image.
template <typename Paint>
void EachPixel(const PixelImage& image, const std::vector<Rect>& rectangles, Paint paint) {
    // Rectangles are half open and are cut to the image here, so they may reach outside it: with
    // width 4, one from -3 to 6 paints x 0 to 3.
    for (const Rect& r : rectangles)
        for (int32_t y = std::max(0, r.top); y < std::min(image.height, r.bottom); ++y)
            for (int32_t x = std::max(0, r.left); x < std::min(image.width, r.right); ++x) paint(x, y);
}

// Mixes count 32-bit little-endian pixel words from row with the brush value brushAt(i) of the i-th
// by the operation, changing only the bits of mask.
template <typename BrushAt>
void MixRow(uint8_t* row, int32_t count, uint32_t mask, const detail::PatternRop& mix, BrushAt brushAt) {
    static_assert(std::endian::native == std::endian::little, "pixel words are read in host order");
    for (int32_t i = 0; i < count; ++i) {
        uint32_t old;
        std::memcpy(&old, row + std::ptrdiff_t(i) * 4, 4);
        // With mask 0x00FFFFFF, an old word 0xAB112233 and a mixed word 0xFF445566 give
        // 0xAB445566.
        const uint32_t value = (old & ~mask) | (mix(brushAt(i), old) & mask);
        std::memcpy(row + std::ptrdiff_t(i) * 4, &value, 4);
    }
}

// Sets the bits of mask in count 32-bit pixel words from row to those of value, keeping the others: an
// operation that ignores the target with a solid brush (the fill of every scope and window background).
void FillRow(uint8_t* row, int32_t count, uint32_t mask, uint32_t value) {
    const uint32_t set = value & mask;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t old;
        std::memcpy(&old, row + std::ptrdiff_t(i) * 4, 4);
        const uint32_t word = (old & ~mask) | set;
        std::memcpy(row + std::ptrdiff_t(i) * 4, &word, 4);
    }
}

} // namespace

bool detail::DeviceRectangles(HDC dc, HRGN region, std::vector<Rect>& rectangles) {
    Point origin;
    if (!GetWindowOrgEx(dc, &origin)) return false;
    HRGN device = CreateRectRgn(0, 0, 0, 0);
    if (!device) return false;
    bool made = CombineRgn(device, region, nullptr, kRgnCopy) != 0;
    if (made) {
        // Device coordinates are logical ones less the window origin: with origin x 10, logical 25
        // is device 15. The move comes before the cut because the clip region is in device
        // coordinates.
        OffsetRgn(device, -origin.x, -origin.y);
        HRGN clip = CreateRectRgn(0, 0, 0, 0);
        if (clip && GetClipRgn(dc, clip) == 1) CombineRgn(device, device, clip, kRgnAnd);
        if (clip) DeleteObject(clip);
        // The first call asks for the size and the second must fill exactly that. Data with
        // nothing after the header appends no rectangle and still counts as success.
        const uint32_t bytes = GetRegionData(device, 0, nullptr);
        std::vector<uint8_t> data(bytes);
        made = bytes >= kRegionDataHeaderBytes && GetRegionData(device, bytes, data.data()) == bytes;
        // Each rectangle is four 32-bit edges, lowest byte first: the bytes FE FF FF FF make
        // 0xFFFFFFFE, which is -2.
        for (size_t at = kRegionDataHeaderBytes; made && at + 16 <= data.size(); at += 16) {
            int32_t edges[4];
            for (int k = 0; k < 4; ++k)
                edges[k] =
                    int32_t(uint32_t(data[at + 4 * k]) | uint32_t(data[at + 4 * k + 1]) << 8 |
                            uint32_t(data[at + 4 * k + 2]) << 16 | uint32_t(data[at + 4 * k + 3]) << 24);
            rectangles.push_back(Rect{edges[0], edges[1], edges[2], edges[3]});
        }
    }
    DeleteObject(device);
    return made;
}

bool FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    BrushDescription description;
    PixelImage image;
    if (!DescribeBrush(brush, &description) || !GetDCImage(dc, image))
        return Fail(win32::kErrorInvalidHandle, false);
    std::vector<Rect> rectangles;
    if (!detail::DeviceRectangles(dc, region, rectangles)) return Fail(win32::kErrorInvalidHandle, false);
    const detail::PixelValues values(image);
    // Comes after the handle and region checks, so a null brush still reports a bad dc or region.
    if (description.style == kBsNull || !values.Drawable()) return true;
    const uint32_t solid = values.FromColour(description.colour);
    const uint32_t zeros = values.FromColour(GetTextColor(dc));
    const uint32_t ones = values.FromColour(GetBkColor(dc));
    const uint32_t keep = ~values.ColourMask();
    EachPixel(image, rectangles, [&](int32_t x, int32_t y) {
        uint32_t value = solid;
        // The pattern hangs on device x and y, not on the region, so neighbouring fills join up.
        // Bit 7 is the leftmost column: x 10 is column 2, read with a shift of 5.
        if (description.style == kBsPattern)
            value = (description.rows[y & 7] >> (7 - (x & 7))) & 1 ? ones : zeros;
        values.Write(x, y, (values.Read(x, y) & keep) | (value & ~keep));
    });
    return true;
}

bool PatBlt(HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop) {
    BrushDescription description;
    PixelImage image;
    // For a bad dc SelectedBrush answers null, and DescribeBrush then fails because id 0 is not in
    // the table. The two take the lock in turn, not nested.
    if (!DescribeBrush(SelectedBrush(dc), &description) || !GetDCImage(dc, image))
        return Fail(win32::kErrorInvalidHandle, false);
    // A negative width reaches left from x: x 10 and width -4 become x 6 and width 4, pixels 6 to
    // 9.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    HRGN area = CreateRectRgn(x, y, x + width, y + height);
    if (!area) return false;
    std::vector<Rect> rectangles;
    const bool placed = detail::DeviceRectangles(dc, area, rectangles);
    DeleteObject(area);
    if (!placed) return Fail(win32::kErrorInvalidHandle, false);
    const detail::PixelValues values(image);
    if (!values.Drawable()) return true;
    // The operation's byte holds one result bit for each mix of brush, source and target bits, the
    // brush being the highest of the three. The high nibble is the half for a set brush bit and
    // the low nibble the half for a clear one, so equal halves ignore the brush: 0x55 inverts the
    // target even with a null brush, while 0xF0 needs a brush.
    const bool usesBrush = ((rop >> 16) & 0xF0) >> 4 != ((rop >> 16) & 0x0F);
    if (description.style == kBsNull && usesBrush) return true;
    const uint32_t solid = values.FromColour(description.colour);
    const uint32_t zeros = values.FromColour(GetTextColor(dc));
    const uint32_t ones = values.FromColour(GetBkColor(dc));
    const uint32_t mask = values.ColourMask();
    const detail::PatternRop mix((rop >> 16) & 0xFF);
    const bool pattern = description.style == kBsPattern;
    // The brush's value at a pixel: its colour, or the pattern bit of the pixel's place.
    const auto brushAt = [&](int32_t px, int32_t py) {
        return !pattern ? solid : (description.rows[py & 7] >> (7 - (px & 7))) & 1 ? ones : zeros;
    };
    if (image.layout == PixelLayout::Bgrx32 || image.layout == PixelLayout::Bgra32) {
        // Whole 32-bit words along each row (the fill of every scope and window background): the brush
        // values of a row's eight phases are worked out once.
        for (const Rect& r : rectangles) {
            const int32_t left = std::max(0, r.left), right = std::min(image.width, r.right);
            for (int32_t py = std::max(0, r.top); py < std::min(image.height, r.bottom) && left < right;
                 ++py) {
                // The stride is negative for bottom-up images, as DibImage makes them, so the
                // offset is worked out in signed pointer width.
                uint8_t* row = image.top + std::ptrdiff_t(py) * image.stride + std::ptrdiff_t(left) * 4;
                uint32_t phases[8];
                // Entry k belongs to column left + k, so MixRow's offset i finds its value at i &
                // 7 for any left: with left 3 and i 10 the pixel is x 13, pattern column 5, and
                // phases[2] was taken at x 5.
                for (int32_t k = 0; k < 8; ++k) phases[k] = brushAt(left + k, py);
                // The old pixel has no say in such an operation, so 0 stands in for it and one
                // word serves the whole row.
                if (!pattern && mix.IgnoresTarget())
                    FillRow(row, right - left, mask, mix(solid, 0));
                else if (!pattern)
                    MixRow(row, right - left, mask, mix, [solid](int32_t) { return solid; });
                else
                    MixRow(row, right - left, mask, mix, [&phases](int32_t i) { return phases[i & 7]; });
            }
        }
        return true;
    }
    EachPixel(image, rectangles, [&](int32_t px, int32_t py) {
        const uint32_t old = values.Read(px, py);
        values.Write(px, py, (old & ~mask) | (mix(brushAt(px, py), old) & mask));
    });
    return true;
}

bool FrameRgn(HDC dc, HRGN region, HBRUSH brush, int32_t width, int32_t height) {
    HRGN inner = CreateRectRgn(0, 0, 0, 0);
    HRGN moved = CreateRectRgn(0, 0, 0, 0);
    bool done = inner && moved && CombineRgn(inner, region, nullptr, kRgnCopy) != 0;
    // The inside: what stays of the region under each of the four moves.
    const int32_t moves[4][2] = {{width, 0}, {-width, 0}, {0, height}, {0, -height}};
    // A pixel is inside when the pixels width to its left and right and height above and below it
    // are in the region too. For a 10 x 10 square at 0 with width 2 and height 1, the inside is x
    // 2 to 7 and y 1 to 8; the rest is the frame.
    for (const auto& move : moves) {
        if (!done) break;
        CombineRgn(moved, region, nullptr, kRgnCopy);
        OffsetRgn(moved, move[0], move[1]);
        CombineRgn(inner, inner, moved, kRgnAnd);
    }
    if (done) {
        CombineRgn(moved, region, inner, kRgnDiff);
        done = FillRgn(dc, moved, brush);
    }
    if (inner) DeleteObject(inner);
    if (moved) DeleteObject(moved);
    return done;
}

bool InvertRgn(HDC dc, HRGN region) {
    PixelImage image;
    if (!GetDCImage(dc, image)) return Fail(win32::kErrorInvalidHandle, false);
    std::vector<Rect> rectangles;
    if (!detail::DeviceRectangles(dc, region, rectangles)) return Fail(win32::kErrorInvalidHandle, false);
    const detail::PixelValues values(image);
    if (!values.Drawable()) return true;
    const uint32_t mask = values.ColourMask();
    // XOR with the same mask undoes itself, so a second call restores the pixels, and overlapping
    // rectangles would cancel out where they meet.
    EachPixel(image, rectangles, [&](int32_t x, int32_t y) { values.Write(x, y, values.Read(x, y) ^ mask); });
    return true;
}

HBRUSH CreateBrushIndirect(const LogBrush* brush) {
    if (!brush || (brush->style != kBsSolid && brush->style != kBsNull && brush->style != kBsPattern) ||
        (brush->style == kBsPattern && !brush->pattern))
        return Fail<HBRUSH>(win32::kErrorInvalidParameter, nullptr);
    Brush made;
    made.description.style = brush->style;
    made.description.colour = brush->colour & 0x00FFFFFFu;
    if (brush->style == kBsPattern) {
        BitmapDescription bitmap;
        if (GetObjectA(brush->pattern, sizeof bitmap, &bitmap) == 0)
            return Fail<HBRUSH>(win32::kErrorInvalidHandle, nullptr);
        // Rows are padded to 16-bit words: 8 pixels of 1 bit take (8 + 15) / 16 * 2 = 2 bytes, 17
        // pixels take 4.
        const uint32_t wordRow = uint32_t((bitmap.width * bitmap.bitsPixel + 15) / 16 * 2);
        uint8_t rows[8 * 64] = {};
        if (wordRow <= 64) GetBitmapBits(brush->pattern, wordRow * 8, rows);
        for (int32_t y = 0; y < 8; ++y) made.description.rows[y] = rows[size_t(y) * wordRow];
    }
    // Asked after the argument checks, so a bad argument gets its own error, and before an id is
    // used up.
    if (CreationRefused()) return nullptr;
    BrushTable& table = Brushes();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t id = table.next++;
    table.brushes.emplace(id, made);
    return Handle(id);
}

HBRUSH CreateSolidBrush(uint32_t colour) {
    LogBrush brush;
    brush.colour = colour;
    return CreateBrushIndirect(&brush);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    LogBrush brush;
    brush.style = kBsPattern;
    brush.pattern = bitmap;
    return CreateBrushIndirect(&brush);
}

HBRUSH GetStockWhiteBrush() {
    return Handle(kStockWhiteBrushId);
}

HBRUSH GetStockNullBrush() {
    return Handle(kStockNullBrushId);
}

HBRUSH GetStockBrush(int32_t index) {
    if (index == kWhiteBrush) return GetStockWhiteBrush();
    if (index == kNullBrush) return GetStockNullBrush();
    // These four indexes are consecutive, so the difference picks the id: kDkGrayBrush gives 3 - 1
    // = 2, which is 0x1FFFD.
    if (index >= kLtGrayBrush && index <= kBlackBrush)
        return Handle(kStockGreyBrushIds[index - kLtGrayBrush]);
    return nullptr;
}

bool ScrollDC(HDC dc, int32_t dx, int32_t dy, const Rect* scroll, const Rect* clip, HRGN update,
              Rect* updateRect) {
    PixelImage image;
    Point origin;
    if (!GetDCImage(dc, image) || !GetWindowOrgEx(dc, &origin))
        return Fail(win32::kErrorInvalidHandle, false);
    Rect area = scroll ? *scroll : Rect{origin.x, origin.y, origin.x + image.width, origin.y + image.height};
    if (clip)
        area = Rect{std::max(area.left, clip->left), std::max(area.top, clip->top),
                    std::min(area.right, clip->right), std::min(area.bottom, clip->bottom)};
    // A scroll and a clip that do not meet leave right below left: 0 to 10 cut to 20 to 30 has
    // left 20 and right 10. The max makes that an empty rectangle.
    HRGN cut =
        CreateRectRgn(area.left, area.top, std::max(area.left, area.right), std::max(area.top, area.bottom));
    HRGN covered = CreateRectRgn(0, 0, 0, 0);
    bool made = cut && covered;
    std::vector<Rect> inside;
    if (made) made = detail::DeviceRectangles(dc, cut, inside);
    if (made) {
        // Every pixel of the cut area takes the one (dx, dy) before it, read from a copy.
        const detail::PixelValues values(image);
        // Source and target may overlap: reading the live bitmap with dx 1 would copy column 0
        // into column 1, then that into column 2, and smear it along the row.
        std::vector<uint32_t> before(size_t(image.width) * size_t(image.height));
        if (values.Drawable()) {
            for (int32_t y = 0; y < image.height; ++y)
                for (int32_t x = 0; x < image.width; ++x)
                    before[size_t(y) * image.width + x] = values.Read(x, y);
            const auto within = [&](int32_t x, int32_t y) {
                for (const Rect& r : inside)
                    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
                return false;
            };
            EachPixel(image, inside, [&](int32_t x, int32_t y) {
                // With dx 3, x 10 takes the old x 7. A source outside the bitmap or the cut
                // rectangles leaves the pixel as it was.
                const int32_t fromX = x - dx, fromY = y - dy;
                if (fromX >= 0 && fromY >= 0 && fromX < image.width && fromY < image.height &&
                    within(fromX, fromY))
                    values.Write(x, y, before[size_t(fromY) * image.width + fromX]);
            });
        }
        // Works in logical coordinates and leaves the cut area less its moved self: for x 0 to 100
        // and dx -10 the moved part covers 0 to 90, so 90 to 100 remains.
        CombineRgn(covered, cut, nullptr, kRgnCopy);
        OffsetRgn(covered, dx, dy);
        CombineRgn(covered, covered, cut, kRgnAnd);
        CombineRgn(covered, cut, covered, kRgnDiff);
        if (update) CombineRgn(update, covered, nullptr, kRgnCopy);
        if (updateRect) GetRgnBox(covered, updateRect);
    }
    if (cut) DeleteObject(cut);
    if (covered) DeleteObject(covered);
    return made;
}

HBRUSH SelectObject(HDC dc, HBRUSH brush) {
    BrushTable& table = Brushes();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t id = reinterpret_cast<uintptr_t>(brush);
    if (!detail::IsMemoryDc(dc) || table.brushes.find(id) == table.brushes.end())
        return Fail<HBRUSH>(win32::kErrorInvalidHandle, nullptr);
    // On a dc's first selection this inserts the white brush, which then becomes the answer.
    auto [slot, made] = table.selected.try_emplace(reinterpret_cast<uintptr_t>(dc), kStockWhiteBrushId);
    (void)made;
    const uintptr_t previous = slot->second;
    slot->second = id;
    return Handle(previous);
}

bool DeleteObject(HBRUSH brush) {
    BrushTable& table = Brushes();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t id = reinterpret_cast<uintptr_t>(brush);
    auto found = table.brushes.find(id);
    if (found == table.brushes.end()) return Fail(win32::kErrorInvalidHandle, false);
    if (IsStockBrush(id)) return true;
    // Keeps a live dc from holding an id the table no longer knows. The call may erase entries of
    // selected but not of brushes, so found stays valid for the erase.
    if (table.SelectedAnywhere(id)) return Fail(win32::kErrorInvalidParameter, false);
    table.brushes.erase(found);
    return true;
}

bool DescribeBrush(HBRUSH brush, BrushDescription* description) {
    BrushTable& table = Brushes();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.brushes.find(reinterpret_cast<uintptr_t>(brush));
    if (found == table.brushes.end() || !description) return Fail(win32::kErrorInvalidHandle, false);
    *description = found->second.description;
    return true;
}

HBRUSH SelectedBrush(HDC dc) {
    BrushTable& table = Brushes();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (!detail::IsMemoryDc(dc)) return Fail<HBRUSH>(win32::kErrorInvalidHandle, nullptr);
    auto found = table.selected.find(reinterpret_cast<uintptr_t>(dc));
    return Handle(found == table.selected.end() ? kStockWhiteBrushId : found->second);
}

} // namespace gdi
