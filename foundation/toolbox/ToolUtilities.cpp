// Indexed strings, pictures, icons, PackBits, fixed point and rectangle arithmetic of the Toolbox.
#include "foundation/toolbox/ToolUtilities.h"

#include "foundation/toolbox/FixedPoint.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/LittleEndian.h"
#include "foundation/toolbox/MemoryManager.h"
#include "foundation/toolbox/Ports.h"
#include "foundation/toolbox/ResourceManager.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int kToolStringLists = 10;
constexpr OSType kToolStringListType = 0x53545223; // 'STR#'
constexpr OSType kToolStringType = 0x53545220;     // 'STR '
constexpr OSType kToolPictureType = 0x50494354;    // 'PICT'
constexpr OSType kToolIconType = 0x49434F4E;       // 'ICON'
constexpr char kToolBitmapPicture[] = "_BTMP_";
// Offset of the payload in a picture handle: two bytes, then the 8-byte rectangle. A bitmap
// picture has its GDI handle value there, any other picture a bitmap info header.
constexpr size_t kToolPictureHeader = 10; // size and frame
constexpr size_t kToolDibHeader = 40;
// Keeps pack headers clear of -128, which UnpackBits skips: a run of 127 gives -126, a literal of
// 127 gives 126.
constexpr int kToolPackPiece = 127;

// A list whose texts are already length-prefixed. The table fills from the front and a null handle
// marks the end of its used part.
struct StringList {
    Handle handle = nullptr;
    int16_t id = 0;
};
StringList g_lists[kToolStringLists];

// The count that starts a list (little-endian, as the emulation's resources are).
int16_t ListCount(const uint8_t* p) {
    return elvast::toolbox::Field16(p);
}

uint32_t PictureLe32(const uint8_t* p) {
    return uint32_t(elvast::toolbox::Field32(p));
}

// Turns the list's NUL-terminated texts into length-prefixed ones in place, within its data; a text
// without its NUL ends the conversion there. Copies the index-th to text when met.
void ConvertList(Handle list, int16_t index, uint8_t* text) {
    // Must run once per loaded list: a second pass would take the length bytes for text. The
    // index-th text is copied on the way, so text needs room for 256 bytes.
    auto* data = reinterpret_cast<uint8_t*>(*list);
    const size_t size = static_cast<size_t>(GetHandleSize(list));
    if (size < 2) return;
    const int count = ListCount(data);
    size_t at = 2;
    for (int i = 1; i <= count && at < size; ++i) {
        const auto* end = static_cast<const uint8_t*>(std::memchr(data + at, 0, size - at));
        if (end == nullptr) return;
        // end is found before the move, because the move overwrites the NUL. "ab" and its NUL
        // become 2, 'a', 'b' in the same three bytes, so the next text keeps its place.
        const size_t length = std::min<size_t>(size_t(end - (data + at)), 255);
        std::memmove(data + at + 1, data + at, length);
        data[at] = static_cast<uint8_t>(length);
        if (i == index) std::memcpy(text, data + at, length + 1);
        at += size_t(end - (data + at)) + 1;
    }
}

// Works on a converted list only. With count 2 and the texts "ab" and "c", index 2 steps from
// offset 2 by 2 + 1 to 5 and copies two bytes. An index outside 1 to count leaves text as the
// caller set it.
void CopyIndexed(Handle list, int16_t index, uint8_t* text) {
    const auto* data = reinterpret_cast<const uint8_t*>(*list);
    const size_t size = static_cast<size_t>(GetHandleSize(list));
    if (size < 2 || index < 1 || index > ListCount(data)) return;
    size_t at = 2;
    for (int i = 1; i < index; ++i) {
        if (at >= size) return;
        at += size_t(data[at]) + 1;
    }
    // The length byte comes from the resource, so the text's end is checked against the handle's
    // size before the copy.
    if (at >= size || at + 1 + data[at] > size) return;
    std::memcpy(text, data + at, size_t(data[at]) + 1);
}

// The kind of a picture is told by its resource name alone, which must match in length and bytes.
// The name starts zeroed, so if GetResInfo fills in nothing the answer is false.
bool IsBitmapPicture(Handle picture) {
    int16_t id = 0;
    OSType type = 0;
    uint8_t name[256] = {};
    GetResInfo(picture, &id, &type, name);
    return name[0] == sizeof kToolBitmapPicture - 1 &&
           std::memcmp(name + 1, kToolBitmapPicture, name[0]) == 0;
}

// The caller must have checked for at least 14 bytes. The value is copied out because offset 10 is
// not aligned for a 32-bit read.
gdi::HBITMAP PictureBitmap(Handle picture) {
    uint32_t value = 0;
    std::memcpy(&value, *picture + kToolPictureHeader, sizeof value);
    return reinterpret_cast<gdi::HBITMAP>(uintptr_t{value});
}

void DrawBitmapPicture(Handle picture, const Rect& destination, gdi::HDC dc) {
    // 10 header bytes plus the 4 bytes of the bitmap handle.
    if (GetHandleSize(picture) < 14) return;
    gdi::HDC memory = gdi::CreateCompatibleDC(dc);
    if (memory == nullptr) return;
    gdi::HGDIOBJ before = gdi::SelectObject(memory, PictureBitmap(picture));
    // Copies pixel for pixel from the bitmap's top left corner; the destination's size limits the
    // area and does not scale it.
    gdi::BitBlt(dc, destination.left, destination.top, destination.right - destination.left,
                destination.bottom - destination.top, memory, 0, 0, gdi::kSrcCopy);
    // The bitmap has to leave the memory dc before that is deleted: GDI lets a bitmap be selected
    // into one dc at a time and will not delete it while selected.
    gdi::SelectObject(memory, before);
    gdi::DeleteDC(memory);
}

// A device-independent picture: drawn only when its header, colour table and rows all lie inside
// the handle.
void DrawDibPicture(Handle picture, const Rect& destination, gdi::HDC dc) {
    auto* data = reinterpret_cast<uint8_t*>(*picture);
    const size_t size = static_cast<size_t>(GetHandleSize(picture));
    if (size < kToolPictureHeader + kToolDibHeader) return;
    uint8_t* header = data + kToolPictureHeader;
    if (PictureLe32(header) != kToolDibHeader) return;
    const int32_t width = static_cast<int32_t>(PictureLe32(header + 4));
    const int32_t height = static_cast<int32_t>(PictureLe32(header + 8));
    const uint16_t bits = static_cast<uint16_t>(header[14] | header[15] << 8);
    const uint32_t compression = PictureLe32(header + 16);
    // A negative height is allowed and means rows stored from the top down; only uncompressed
    // pixels are accepted.
    if (width <= 0 || height == 0 || compression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return;
    // A full table is expected whatever the header's colour count says: 8 bits need 256 entries,
    // so the rows start at 10 + 40 + 1024 = 1074.
    const size_t entries = bits <= 8 ? size_t(1) << bits : 0;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, 16
    // bytes. In 64 bits even the largest width, depth and height cannot overflow the product
    // checked below.
    const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    // Widened before abs, since the lowest 32-bit height has no positive 32-bit counterpart.
    const uint64_t rows = uint64_t(std::abs(int64_t{height}));
    const size_t tableEnd = kToolPictureHeader + kToolDibHeader + 4 * entries;
    if (tableEnd > size || rowBytes * rows > size - tableEnd) return;
    // One-bit pictures take their colours from the dc: 0 bits get its current background, 1 bits
    // black. The table is rewritten inside the handle at each draw, so a later draw follows a
    // changed background.
    if (bits == 1) {
        const uint32_t background = gdi::GetBkColor(dc); // 0x00BBGGRR
        uint8_t* table = header + kToolDibHeader;
        // Table entries are stored blue, green, red, so the colour's bytes are reversed: a
        // background of 0x000000FF (red) becomes 0, 0, 255, 0.
        const uint8_t entry0[4] = {uint8_t(background >> 16), uint8_t(background >> 8), uint8_t(background),
                                   0};
        std::memcpy(table, entry0, 4);
        std::memset(table + 4, 0, 4);
        // Colours used and colours important, set to match the two entries just written.
        elvast::toolbox::PutField32(header + 32, 2);
        elvast::toolbox::PutField32(header + 36, 2);
    }
    // The header and table go to the dc from an aligned copy; the rows are read where they are.
    std::vector<uint32_t> info((kToolDibHeader + 4 * entries) / 4);
    std::memcpy(info.data(), header, kToolDibHeader + 4 * entries);
    // Drawn at the picture's own size; only the destination's left and top count.
    gdi::SetDIBitsToDevice(dc, destination.left, destination.top, uint32_t(width), uint32_t(rows), 0, 0, 0,
                           uint32_t(rows), data + tableEnd, info.data(), gdi::kDibRgbColors);
}

// Packs at most 127 bytes and returns the end of the output. A run of n is written as 1 - n and
// the byte, a literal of n as n - 1 and the bytes: A A A B C becomes FE A, 01 B C.
uint8_t* PackPiece(const uint8_t* in, int length, uint8_t* out) {
    int i = 0;
    while (i < length) {
        if (i + 1 < length && in[i] == in[i + 1]) {
            int run = 2;
            while (i + run < length && in[i + run] == in[i]) ++run;
            *out++ = static_cast<uint8_t>(-(run - 1));
            *out++ = in[i];
            i += run;
            continue;
        }
        // A last byte left on its own is a literal of one, header 0.
        if (i + 1 == length) {
            *out++ = 0;
            *out++ = in[i++];
            continue;
        }
        // A literal: pairs stay in it, three equal bytes end it before them.
        uint8_t* header = out++;
        const int start = i;
        while (i < length) {
            // A pair costs two bytes either way, but ending the literal for it could cost another
            // header; from three equal bytes on, a run saves space. The run test above has already
            // failed at the first byte, so a literal takes at least one byte and the outer loop
            // advances.
            if (i + 2 < length && in[i] == in[i + 1] && in[i] == in[i + 2]) break;
            *out++ = in[i++];
        }
        *header = static_cast<uint8_t>(i - start - 1);
    }
    return out;
}

} // namespace

void GetIndString(uint8_t* text, int16_t listID, int16_t index) {
    if (text == nullptr) return;
    // Cleared first, so that a missing list or an index out of range gives an empty text.
    text[0] = 0;
    Handle list = nullptr;
    for (const StringList& entry : g_lists) {
        // Entries have no gaps, so the first free one ends the search.
        if (entry.handle == nullptr) break;
        if (entry.id == listID) {
            list = entry.handle;
            break;
        }
    }
    if (list == nullptr) {
        list = GetResource(kToolStringListType, listID);
        // A failed load is not entered in the table, so the next call asks for the resource again.
        if (list == nullptr || *list == nullptr) return;
        StringList* free = std::find_if(std::begin(g_lists), std::end(g_lists),
                                        [](const StringList& entry) { return entry.handle == nullptr; });
        if (free == std::end(g_lists)) {
            // A full table drops its oldest loaded list, not the least recently used, since a hit
            // does not reorder entries. The rest move down and the new list takes the last place,
            // which keeps the load order.
            ReleaseResource(g_lists[0].handle);
            std::move(g_lists + 1, g_lists + kToolStringLists, g_lists);
            free = &g_lists[kToolStringLists - 1];
        }
        *free = StringList{list, listID};
        ConvertList(list, index, text);
        // Non-empty means the conversion has already copied the text. An empty text and an index
        // that was not met look alike here and go on to the bounded lookup.
        if (text[0] != 0) return;
    }
    if (*list != nullptr) CopyIndexed(list, index, text);
}

Handle GetString(int16_t id) {
    return GetResource(kToolStringType, id);
}

void GetIndPattern(uint8_t* pattern, int16_t listID, int16_t index) {
    static const uint8_t kGray[8] = {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};
    static const uint8_t kLight[8] = {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF};
    // Only items 2 and 22 of list 0 exist here; for anything else the caller's 8 bytes stay as
    // they were.
    if (pattern == nullptr || listID != 0) return;
    if (index == 2) std::memcpy(pattern, kGray, 8);
    if (index == 22) std::memcpy(pattern, kLight, 8);
}

Handle GetPattern(int16_t) {
    StubError("ToolUtils", "GetPattern");
    return nullptr;
}

PicHandle GetPicture(int16_t id) {
    return GetResource(kToolPictureType, id);
}

void DrawPicture(PicHandle picture, const Rect* destination) {
    if (picture == nullptr || *picture == nullptr || destination == nullptr || qd.thePort == nullptr) return;
    gdi::HDC dc = elvast::toolbox::PortDc(*qd.thePort);
    if (dc == nullptr) return;
    if (IsBitmapPicture(picture))
        DrawBitmapPicture(picture, *destination, dc);
    else
        DrawDibPicture(picture, *destination, dc);
}

void KillPicture(PicHandle picture) {
    if (picture == nullptr || *picture == nullptr || GetHandleSize(picture) < Size(kToolPictureHeader + 4))
        return;
    // These four bytes are the bitmap handle or, in a device-independent picture, its header size
    // of 40. Zero therefore marks a bitmap already deleted, and nothing more is done.
    if (PictureLe32(reinterpret_cast<const uint8_t*>(*picture) + kToolPictureHeader) == 0) return;
    if (IsBitmapPicture(picture)) {
        // Deleted before the resource is released, because the only copy of the handle value used
        // here lies in the picture's data. Zeroing it keeps a second call from deleting the same
        // bitmap again.
        gdi::DeleteObject(PictureBitmap(picture));
        std::memset(*picture + kToolPictureHeader, 0, 4);
    }
    ReleaseResource(picture);
}

OSErr GetPictInfo(PicHandle picture, void* info, int16_t, int16_t, int16_t, int16_t) {
    if (info == nullptr) return 0;
    // The caller's record must hold 108 bytes. A null or too short picture leaves it all zero, and
    // the result is still 0.
    std::memset(info, 0, 108);
    if (picture != nullptr && *picture != nullptr && GetHandleSize(picture) >= Size(kToolPictureHeader))
        std::memcpy(info, *picture + 2, sizeof(Rect)); // the source rectangle leads the record
    return 0;
}

Handle GetIcon(int16_t iconID) {
    // An icon built below is registered under its type and id, so later requests can find it here
    // instead of building another.
    if (Handle loaded = elvast::toolbox::FindLoadedResource(kToolIconType, iconID)) return loaded;
    gdi::HBITMAP bitmap = gdi::LoadBitmapA(hResInst, win32::MakeIntResourceA(static_cast<uint16_t>(iconID)));
    if (bitmap == nullptr) return nullptr;
    gdi::BitmapDescription description;
    gdi::GetObjectA(bitmap, sizeof description, &description);
    // One bit per pixel with rows padded to 16 bits: 32 by 32 gives (32 + 15) / 16 * 2 = 4 bytes a
    // row, 128 in all.
    const int32_t bytes = (description.width + 15) / 16 * 2 * description.height;
    // The 10 extra bytes after the bits hold the id (2), the type (4) and the size of the bits
    // (4).
    Handle icon = NewHandle(bytes + 10);
    if (icon != nullptr) {
        gdi::GetBitmapBits(bitmap, uint32_t(bytes), *icon);
        auto* trailer = reinterpret_cast<uint8_t*>(*icon) + bytes;
        std::memcpy(trailer, &iconID, 2);
        std::memcpy(trailer + 2, &kToolIconType, 4);
        std::memcpy(trailer + 6, &bytes, 4);
        elvast::toolbox::RegisterResource(icon, kToolIconType, iconID, std::string(), 1000);
    }
    // The bits have been copied, so the bitmap goes even when no handle could be allocated.
    gdi::DeleteObject(bitmap);
    return icon;
}

// Moves *source past the bytes read and *destination past the bytes written, so successive rows
// can be packed one after another. A count of 0 or less moves neither.
Ptr PackBits(Ptr* source, Ptr* destination, int16_t count) {
    auto* in = reinterpret_cast<const uint8_t*>(*source);
    auto* out = reinterpret_cast<uint8_t*>(*destination);
    // 300 bytes are packed as 127, 127 and 46, and a run crossing a piece's end is split. The
    // output can exceed the input by one byte per piece, which the destination must have room for.
    for (int done = 0; done < count; done += kToolPackPiece)
        out = PackPiece(in + done, std::min(kToolPackPiece, count - done), out);
    *source += std::max<int16_t>(count, 0);
    *destination = reinterpret_cast<Ptr>(out);
    return *destination;
}

// count is the number of unpacked bytes wanted; the packed length is not passed, so the source
// must hold enough data to produce them. Both pointers are moved on for the next row.
void UnpackBits(Ptr* source, Ptr* destination, int16_t count) {
    auto* in = reinterpret_cast<const uint8_t*>(*source);
    auto* out = reinterpret_cast<uint8_t*>(*destination);
    if (count <= 0) {
        *source += 1;
        return;
    }
    int left = count;
    while (left > 0) {
        const int8_t header = static_cast<int8_t>(*in++);
        // -128 is a filler that produces no output and has no data byte.
        if (header == -128) continue;
        if (header < 0) {
            // Header -2 repeats the next byte 3 times. Runs and literals are cut at the bytes
            // still wanted, so nothing is written beyond count.
            const int run = std::min(1 - header, left);
            std::memset(out, *in++, size_t(run));
            out += run;
            left -= run;
        } else {
            const int literal = std::min(header + 1, left);
            std::memcpy(out, in, size_t(literal));
            in += literal;
            out += literal;
            left -= literal;
        }
    }
    *source = reinterpret_cast<Ptr>(const_cast<uint8_t*>(in));
    *destination = reinterpret_cast<Ptr>(out);
}

// Bits count from the highest bit of the first byte: bit 10 is in byte 1, shifted right by 5,
// which is mask 0x20.
Boolean BitTst(const void* bytes, int32_t bit) {
    return (static_cast<const uint8_t*>(bytes)[bit / 8] >> (7 - bit % 8)) & 1;
}

int16_t LoWord(int32_t value) {
    // The half comes back signed: 0x00018000 gives -32768.
    return static_cast<int16_t>(value & 0xFFFF);
}

int16_t HiWord(int32_t value) {
    return static_cast<int16_t>(static_cast<uint32_t>(value) >> 16);
}

Fixed FixMul(Fixed a, Fixed b) {
    using namespace elvast::toolbox;
    // The product is formed in reals, so its rounding and its handling of values out of range are
    // those of FixedFromReal.
    return FixedFromReal(RealFromFixed(a) * RealFromFixed(b));
}

Fixed FixRatio(int16_t numerator, int16_t denominator) {
    // A zero denominator gives the most negative value, whatever the numerator's sign.
    if (denominator == 0) return static_cast<Fixed>(0x80000000u);
    // 16 fraction bits, cut towards zero: 1 / 2 gives 32768, -1 / 3 gives -21845.
    return static_cast<Fixed>(int32_t{numerator} * 65536 / denominator);
}

// The arguments run left, top, right, bottom, while Rect stores top, left, bottom, right.
void MacSetRect(Rect* rect, int16_t left, int16_t top, int16_t right, int16_t bottom) {
    *rect = Rect{top, left, bottom, right};
}

void MacOffsetRect(Rect* rect, int16_t dh, int16_t dv) {
    rect->left = int16_t(rect->left + dh);
    rect->right = int16_t(rect->right + dh);
    rect->top = int16_t(rect->top + dv);
    rect->bottom = int16_t(rect->bottom + dv);
}

// Positive amounts shrink, negative ones grow. Edges may cross: 10 to 14 inset by 3 becomes 13 to
// 11, which EmptyRect reports as empty.
void MacInsetRect(Rect* rect, int16_t dh, int16_t dv) {
    rect->left = int16_t(rect->left + dh);
    rect->right = int16_t(rect->right - dh);
    rect->top = int16_t(rect->top + dv);
    rect->bottom = int16_t(rect->bottom - dv);
}

// Both inputs are copied first, so result may be one of them. Rectangles that merely share an edge
// do not intersect and give false and an all-zero result.
Boolean SectRect(const Rect* a, const Rect* b, Rect* result) {
    const win32::Rect first{a->left, a->top, a->right, a->bottom};
    const win32::Rect second{b->left, b->top, b->right, b->bottom};
    win32::Rect both;
    const bool any = win32::IntersectRect(&both, &first, &second);
    *result = any ? Rect{int16_t(both.top), int16_t(both.left), int16_t(both.bottom), int16_t(both.right)}
                  : Rect{0, 0, 0, 0};
    return any;
}

// Empty rectangles are not left out: joining 0, 0, 0, 0 with 5, 5, 9, 9 gives 0, 0, 9, 9.
void MacUnionRect(const Rect* a, const Rect* b, Rect* result) {
    *result = Rect{std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
                   std::max(a->right, b->right)};
}

Boolean MacPtInRect(Point point, const Rect* rect) {
    // Left and top belong to the rectangle, right and bottom do not, so adjacent rectangles never
    // share a point.
    return rect->left <= point.h && point.h < rect->right && rect->top <= point.v && point.v < rect->bottom;
}

Boolean EmptyRect(const Rect* rect) {
    return rect->left >= rect->right || rect->top >= rect->bottom;
}

Boolean MacEqualRect(const Rect* a, const Rect* b) {
    return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

Boolean EqualPt(Point a, Point b) {
    return a.h == b.h && a.v == b.v;
}

void SetPt(Point* point, int16_t h, int16_t v) {
    point->h = h;
    point->v = v;
}

void AddPt(Point source, Point* destination) {
    destination->h = int16_t(destination->h + source.h);
    destination->v = int16_t(destination->v + source.v);
}

void SubPt(Point source, Point* destination) {
    destination->h = int16_t(destination->h - source.h);
    destination->v = int16_t(destination->v - source.v);
}

Point DeltaPoint(Point a, Point b) {
    // a minus b; Point stores v before h.
    return Point{int16_t(a.v - b.v), int16_t(a.h - b.h)};
}

// Degrees run clockwise from straight up: right is 90, down 180, left 270. The centre itself gives
// 90, as its angle is taken as 0.
void PtToAngle(const Rect* rect, Point point, int16_t* angle) {
    const double x = point.h - (rect->left + rect->right) * 0.5;
    // Upwards positive; written so that a point level with the centre gets +0, not -0 (which would
    // turn the angle of a point straight left of it from 270 into 269).
    const double y = (rect->top + rect->bottom) * 0.5 - point.v;
    double radians = 0;
    if (x == 0)
        radians = y > 0 ? 1.5708 : y < 0 ? -1.5708 : 0;
    else
        radians = std::atan2(y, x);
    // The factor is 1 / 3.1416, matching the 1.5708 above, and lies slightly below 1 / pi. A point
    // straight left thus comes to just over 270, and the cut to an integer keeps 270.
    double degrees = 450 - radians * 180 * 0.31830914183855363;
    // Values reach from about 270 to 630, so one subtraction is enough: straight right is 450 and
    // becomes 90. Exactly 360 stays 360 and does not become 0.
    if (degrees > 360) degrees -= 360;
    *angle = static_cast<int16_t>(degrees);
}
