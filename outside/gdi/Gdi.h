// Device contexts, device-independent bitmaps and block transfers of the GDI stand-in, drawn by our own
// raster.
#pragma once

#include <cstdint>

// Everything here works on memory only: there is no screen. A memory device context holds one
// selected bitmap (a 1 x 1 one-bit stock bitmap until another is selected); a DIB section is a
// bitmap whose pixels live in zero-filled memory that the caller may write directly. Copies
// between formats take the source pixel under the centre of each target pixel (no smoothing,
// whatever the stretch mode), convert 1, 4 and 8-bit indexed, 16-bit 5-5-5 (or bit-field masks),
// 24 and 32-bit pixels into each other, and pick the nearest colour-table entry (least sum of
// squared channel differences, first of equals) for indexed targets. Every ternary raster
// operation is applied bit by bit to the target's pixel values; the pattern is the memory dc's
// default white brush.
//
// Handles are numbers drawn from a table and never reused, so a stale or made-up handle is
// refused (last error kErrorInvalidHandle) instead of reaching freed memory. The objects belong
// to the process: any thread may use them, one thread at a time per object. Failing calls set
// the calling thread's last error of the kernel stand-in (outside/win32/LastError.h).

namespace gdi {

// The 40-byte bitmap information header, as it stands in memory (packed DIBs, media formats).
// Files store it little-endian field by field; never overlay it on file bytes.
struct BitmapInfoHeader {
    uint32_t size = 0;     // bytes of the header: 40, or more for the later header kinds
    int32_t width = 0;     // pixels
    int32_t height = 0;    // pixels; positive: rows bottom-up in memory, negative: top-down
    uint16_t planes = 0;   // 1
    uint16_t bitCount = 0; // bits per pixel: 1, 4, 8, 16, 24 or 32
    uint32_t compression = 0;
    uint32_t sizeImage = 0; // bytes of the pixels; 0 means computed from the size
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0; // colour-table entries; 0 means 1 << bitCount for indexed pixels
    uint32_t clrImportant = 0;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

// The 12-byte core header of the oldest bitmaps; its colour table has 3-byte entries.
struct BitmapCoreHeader {
    uint32_t size = 0; // 12
    uint16_t width = 0;
    uint16_t height = 0; // always bottom-up
    uint16_t planes = 0;
    uint16_t bitCount = 0;
};
static_assert(sizeof(BitmapCoreHeader) == 12);

// Colour-table entries: blue, green, red (and a reserved byte).
struct RgbQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
};
static_assert(sizeof(RgbQuad) == 4);
struct RgbTriple {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
};
static_assert(sizeof(RgbTriple) == 3);

// A rectangle by its edges; right and bottom are outside it.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Compression values of the header: plain pixels, or 16/32-bit pixels described by three 32-bit
// masks (red, green, blue) that follow a 40-byte header.
inline constexpr uint32_t kBiRgb = 0;
inline constexpr uint32_t kBiBitFields = 3;

// Colour-table usage: the table holds colours. (Palette-index tables are not supported.)
inline constexpr uint32_t kDibRgbColors = 0;

// Stretch modes. They are stored and answered; every mode copies the nearest pixel.
inline constexpr int32_t kBlackOnWhite = 1;
inline constexpr int32_t kWhiteOnBlack = 2;
inline constexpr int32_t kColorOnColor = 3;
inline constexpr int32_t kHalftone = 4;

// Raster operations in use (any ternary operation code is accepted).
inline constexpr uint32_t kSrcCopy = 0x00CC0020;    // source
inline constexpr uint32_t kSrcPaint = 0x00EE0086;   // source or target
inline constexpr uint32_t kNotSrcCopy = 0x00330008; // inverted source
inline constexpr uint32_t kPatPaint = 0x00FB0A09;   // target or pattern or inverted source
inline constexpr uint32_t kSrcInvert = 0x00660046;  // source xor target
inline constexpr uint32_t kSrcAnd = 0x008800C6;     // source and target
inline constexpr uint32_t kMergePaint = 0x00BB0226; // inverted source or target
inline constexpr uint32_t kWhiteness = 0x00FF0062;  // white
inline constexpr uint32_t kPatCopy = 0x00F00021;    // the brush
inline constexpr uint32_t kPatInvert = 0x005A0049;  // the brush xor target
inline constexpr uint32_t kDstInvert = 0x00550009;  // inverted target

struct DcObject;
struct BitmapObject;
// A device context.
using HDC = DcObject*;
// A bitmap (the only kind of drawing object here).
using HBITMAP = BitmapObject*;
using HGDIOBJ = BitmapObject*;

// Makes the next count creations of dcs, bitmaps, pens, brushes, fonts, regions and palettes fail (null, last
// error kErrorNotEnoughMemory) as when the system runs out of graphics objects; 0 ends it. Process-wide, for
// tests of the callers' retries.
void FailNextCreationsForTesting(uint32_t count);

// A memory device context with the stock bitmap selected. dc may be null (the screen) or another
// memory dc; nothing is taken from it. Null with the last error on failure.
HDC CreateCompatibleDC(HDC dc);
// Deletes a memory dc; the bitmap selected into it is not deleted.
bool DeleteDC(HDC dc);
// The screen: one process-wide black top-down 32-bit surface, 1920 x 1080 until FitScreen sizes it.
// A screen dc (deleted with DeleteDC) draws into and reads from it; no bitmap can be selected into
// one. The "DISPLAY" dcs of CreateDCA are screen dcs, and so is the window stand-in's desktop dc.
// Null with the last error when the screen cannot be made.
HDC CreateScreenDC();
// Makes the screen width x height: kept when the size is the same, else a new black surface. False
// for an empty size or one that cannot be made (the screen stays).
bool FitScreen(int32_t width, int32_t height);
// Selects a bitmap into a dc and answers the one selected before; null with the last error when
// either handle is bad or the bitmap is selected into another dc.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a bitmap and its pixel memory. False while it is selected into a dc (or for a bad
// handle); deleting the stock bitmap succeeds and does nothing.
bool DeleteObject(HGDIOBJ object);

// Makes a DIB section from a header (40 bytes or more, or the 12-byte core header) followed by
// its masks and colour table. Supports 1, 4, 8, 16, 24 and 32 bits, compression kBiRgb, and
// kBiBitFields at 16 and 32 bits; a width and height other than 0; at most 2^31 - 1 bytes of
// pixels. *bits (may be null) receives the zero-filled pixel memory, owned by the section. dc is
// not read; section must be null and offset 0 (no file mappings). On failure answers null, sets
// *bits to null and the last error kErrorInvalidParameter (kErrorNotEnoughMemory when the
// memory cannot be had).
HBITMAP CreateDIBSection(HDC dc, const void* bitmapInfo, uint32_t usage, void** bits, void* section,
                         uint32_t offset);

// A bitmap's description as GetObjectA gives it: 32 bytes on this platform (the pointer is last).
struct BitmapDescription {
    int32_t type = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t widthBytes = 0; // sections: the DIB row (a multiple of 4); CreateBitmap's: a multiple of 2
    uint16_t planes = 0;
    uint16_t bitsPixel = 0;
    void* bits = nullptr; // the pixels of a section; null for CreateBitmap's bitmaps
};
static_assert(sizeof(BitmapDescription) == 24 + sizeof(void*));

// A device-dependent bitmap: only monochrome ones here (1 plane, 1 bit; others fail with
// kErrorInvalidParameter), 0 bits black and 1 bits white, filled from bits (rows of whole 16-bit
// words) when given, else zero. Counts as a creation for FailNextCreationsForTesting.
HBITMAP CreateBitmap(int32_t width, int32_t height, uint32_t planes, uint32_t bitsPerPixel, const void* bits);
// A bitmap's pixels as rows of whole 16-bit words (CreateBitmap's layout), top row first: Set
// writes and Get reads at most bytes bytes; both answer the bytes moved, 0 with kErrorInvalidHandle
// for a bad handle.
int32_t SetBitmapBits(HBITMAP bitmap, uint32_t bytes, const void* bits);
int32_t GetBitmapBits(HBITMAP bitmap, uint32_t bytes, void* bits);
// CreateBitmap of the description's width, height, planes, bits per pixel and bits.
HBITMAP CreateBitmapIndirect(const struct BitmapDescription* description);
// A bitmap compatible with the dc (CreateCompatibleBitmap) of the header's width and height; with
// kCbmInit its pixels are those of the DIB (bits, described by info), upright. Null with
// kErrorInvalidParameter for a missing header.
inline constexpr uint32_t kCbmInit = 4;
HBITMAP CreateDIBitmap(HDC dc, const BitmapInfoHeader* header, uint32_t init, const void* bits,
                       const void* info, uint32_t usage);
// A bitmap of a module's resources (type kResourceTypeBitmap of the kernel stand-in: a DIB header,
// its masks and colour table, then the pixels, without a file header), compatible with the
// screen. name is an identifier as FindResourceA takes it. Null with the last error of
// FindResourceA when there is none, kErrorInvalidParameter when the header, table or pixels are
// not all inside the resource or are of a kind CreateDIBSection refuses. Bitmap handles are small
// counts, so a record that keeps one in 32 bits gives it back whole.
inline constexpr uint16_t kResourceTypeBitmap = 2;
HBITMAP LoadBitmapA(void* module, const char* name);
// The same resource as a device-independent section of the resource's own layout (its depth,
// colour table and row order, the pixels copied): the bitmap form of LoadImageA with
// LR_CREATEDIBSECTION (win32-ui). Null and the last error as LoadBitmapA's.
HBITMAP LoadBitmapSection(void* module, const char* name);
// Fills out with the bitmap's BitmapDescription and answers its size (the size alone when out is
// null); 0 with kErrorInvalidHandle for a bad handle, kErrorInvalidParameter when size is too small.
int32_t GetObjectA(HGDIOBJ object, int32_t size, void* out);
// A dc's background colour (0x00BBGGRR; white for a new dc). Set answers the previous one; both
// answer kClrInvalid (the failure value of the colour calls) for a bad dc.
inline constexpr uint32_t kClrInvalid = 0xFFFFFFFF;
uint32_t SetBkColor(HDC dc, uint32_t colour);
uint32_t GetBkColor(HDC dc);
// The colour (0x00BBGGRR) of the pixel at (x, y) of the dc's bitmap (the screen's for a screen dc),
// an indexed pixel by its colour-table entry; kClrInvalid for a point outside the bitmap or the dc's
// clip region, or a bad dc.
uint32_t GetPixel(HDC dc, int32_t x, int32_t y);

// A dc's text colour (0x00BBGGRR; black for a new dc) and background mode (kOpaque for a new dc).
// Set answers the previous value; kClrInvalid or 0 for a bad dc. Text drawing reads them.
inline constexpr int32_t kTransparent = 1;
inline constexpr int32_t kOpaque = 2;
uint32_t SetTextColor(HDC dc, uint32_t colour);
uint32_t GetTextColor(HDC dc);
int32_t SetBkMode(HDC dc, int32_t mode);
int32_t GetBkMode(HDC dc);
// Where a text's reference point lies vertically: the cell's top (a new dc) or the baseline. Set
// answers the previous value; kGdiError for a bad dc or another value.
inline constexpr uint32_t kTaTop = 0;
inline constexpr uint32_t kTaBaseline = 24;
inline constexpr uint32_t kGdiError = 0xFFFFFFFF;
uint32_t SetTextAlign(HDC dc, uint32_t align);
uint32_t GetTextAlign(HDC dc);

// Device capabilities of GetDeviceCaps. A printer dc answers its printer's (Printers.h); every other
// dc stands for the screen: bits per pixel are the
// screen depth (SetScreenDepthForTesting; 32 at first), one plane, and the raster capabilities of
// SetRasterCapsForTesting (all of the ones below at first). 0 for a bad dc or another index.
inline constexpr int32_t kBitsPixel = 12;
inline constexpr int32_t kPlanes = 14;
inline constexpr int32_t kRasterCaps = 38;
inline constexpr uint32_t kRcPalette = 0x0100; // kRasterCaps: a palette display
inline constexpr uint32_t kRcBitBlt = 0x0001;
inline constexpr uint32_t kRcBitmap64 = 0x0008;
inline constexpr uint32_t kRcDiBitmap = 0x0080;
inline constexpr uint32_t kRcDibToDev = 0x0200;
inline constexpr uint32_t kRcStretchBlt = 0x0800;
inline constexpr uint32_t kRcStretchDib = 0x2000;
inline constexpr uint32_t kAllRasterCaps =
    kRcBitBlt | kRcBitmap64 | kRcDiBitmap | kRcDibToDev | kRcStretchBlt | kRcStretchDib;
// The screen also answers its size in pixels (kHorzRes, kVertRes: FitScreen's, 1920 x 1080 at
// first) and in millimetres at kScreenDpi pixels per inch (kHorzSize, kVertSize, rounded), and
// kScreenDpi logical pixels per inch.
inline constexpr int32_t kHorzSize = 4; // width, millimetres
inline constexpr int32_t kVertSize = 6; // height, millimetres
inline constexpr int32_t kHorzRes = 8;  // width, device pixels
inline constexpr int32_t kVertRes = 10; // height, device pixels
inline constexpr int32_t kLogPixelsX = 88;
inline constexpr int32_t kLogPixelsY = 90;
inline constexpr int32_t kScreenDpi = 96;
int32_t GetDeviceCaps(HDC dc, int32_t index);
// Process-wide switches for tests: the screen depth (1, 4, 8, 16, 24 or 32; 0 gives 32 back) and
// the raster capabilities GetDeviceCaps answers.
void SetScreenDepthForTesting(int32_t depth);
void SetRasterCapsForTesting(uint32_t caps);
// A bitmap of width x height at the screen depth without pixel memory of its own to the caller (as
// a device-dependent bitmap: GetObjectA shows no bits); a null dc or any dc gives the same. Counts as
// a creation for FailNextCreationsForTesting.
HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height);

// Copies colour-table entries of the DIB section selected into dc, from index start; answers the
// number copied (0 for a bitmap without a colour table or a start beyond it).
uint32_t GetDIBColorTable(HDC dc, uint32_t start, uint32_t count, RgbQuad* colours);
// Sets colour-table entries of the selected DIB section; answers the number set.
uint32_t SetDIBColorTable(HDC dc, uint32_t start, uint32_t count, const RgbQuad* colours);

// Reads a bitmap into the caller's DIB (header at bitmapInfo, room for masks and colour table
// behind it). With bits null: a header whose bit count is 0 receives the bitmap's size and
// format; otherwise the colour table (at the header's own bit count and entry count, entries
// beyond the bitmap's table zero) or, for kBiBitFields behind a 40-byte header, the three masks
// are written, and the header is left alone; answers nonzero. With bits: scan lines start to
// start + lines - 1 (counted from the bottom for a bottom-up header) are converted into the
// header's format (indexed formats only at the bitmap's own bit count; row padding written 0)
// and the table or masks written as above; answers the lines written (0 for a start beyond the
// picture). The header's width must be the bitmap's. 0 with the last error on failure. dc is
// only checked; the bitmap may be selected into any dc.
int32_t GetDIBits(HDC dc, HBITMAP bitmap, uint32_t start, uint32_t lines, void* bits, void* bitmapInfo,
                  uint32_t usage);

// Copies the source rectangle of a DIB (header at bitmapInfo, pixels at bits) onto the target
// rectangle of the dc's bitmap, stretching or shrinking, mirrored where the signs of the widths
// (heights) differ. The target is in device coordinates (y down); the source rectangle's y counts
// from the DIB's first row in memory, which is the bottom row of a bottom-up DIB, and the part is
// drawn upright. Target pixels outside the bitmap, or whose source pixel lies outside the DIB,
// are left alone. Answers the number of source scan lines, 0 when an extent is 0 (last error
// untouched) or on failure (last error set).
int32_t StretchDIBits(HDC dc, int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight,
                      int32_t xSrc, int32_t ySrc, int32_t srcWidth, int32_t srcHeight, const void* bits,
                      const void* bitmapInfo, uint32_t usage, uint32_t rop);

// Copies width x height pixels of a DIB unscaled to (xDest, yDest), as StretchDIBits with SRCCOPY,
// where bits hold only lines scan lines from startScan on (counted from the bottom of a bottom-up
// DIB, so that ySrc, the source rectangle's lower edge there, is in the whole DIB's rows). Answers the
// scan lines given (cut to the DIB), 0 when there are none and on failure.
int32_t SetDIBitsToDevice(HDC dc, int32_t xDest, int32_t yDest, uint32_t width, uint32_t height, int32_t xSrc,
                          int32_t ySrc, uint32_t startScan, uint32_t lines, const void* bits,
                          const void* bitmapInfo, uint32_t usage);

// Sets the dc's stretch mode and answers the previous one (0 on failure).
int32_t SetStretchBltMode(HDC dc, int32_t mode);

// Copies between the bitmaps selected into two dcs (device coordinates, y down); source and
// target may be the same dc only when the rectangles do not overlap. Target pixels outside the
// target dc's clip region (SelectClipRgn) are left alone, here and in StretchDIBits. From a monochrome
// bitmap of CreateBitmap to a colour one, 0 bits take the target dc's text colour and 1 bits its
// background colour; from a colour bitmap to a monochrome one of CreateBitmap, pixels of the source
// dc's background colour become 1 and the others 0 (sections keep their colour tables). False on
// failure.
bool BitBlt(HDC dest, int32_t xDest, int32_t yDest, int32_t width, int32_t height, HDC source, int32_t xSrc,
            int32_t ySrc, uint32_t rop);
// As BitBlt with stretching and mirroring as in StretchDIBits.
bool StretchBlt(HDC dest, int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight, HDC source,
                int32_t xSrc, int32_t ySrc, int32_t srcWidth, int32_t srcHeight, uint32_t rop);

// Copies as StretchBlt (positive extents only: no mirroring) but leaves alone every target pixel
// whose source pixel has the colour transparent (0x00BBGGRR). False on failure, for a bad dc or a
// negative extent.
bool TransparentBlt(HDC dest, int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight, HDC source,
                    int32_t xSrc, int32_t ySrc, int32_t srcWidth, int32_t srcHeight, uint32_t transparent);
// How AlphaBlend mixes: operation kAcSrcOver only, flags 0, a constant alpha for the whole source
// and, with kAcSrcAlpha, the source's own alpha (colours premultiplied by it).
inline constexpr uint8_t kAcSrcOver = 0x00;
inline constexpr uint8_t kAcSrcAlpha = 0x01;
struct BlendFunction {
    uint8_t blendOp = kAcSrcOver;
    uint8_t blendFlags = 0;
    uint8_t sourceConstantAlpha = 255;
    uint8_t alphaFormat = 0;
};
// Mixes the source rectangle over the target one, stretching as StretchBlt (positive extents only):
// target = source * a + target * (1 - a), a = constant alpha / 255; with kAcSrcAlpha the source is
// premultiplied and target = source * c + target * (1 - source alpha * c), c = constant alpha / 255.
// Channels are rounded to the nearest integer. False on failure, for a bad dc, a negative extent or
// another operation.
bool AlphaBlend(HDC dest, int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight, HDC source,
                int32_t xSrc, int32_t ySrc, int32_t srcWidth, int32_t srcHeight, BlendFunction blend);

// Drawing is immediate here: nothing is batched. Always true.
bool GdiFlush();

// A record of the block transfers made (BitBlt, StretchBlt, StretchDIBits, SetDIBitsToDevice), for tests of
// the callers' paths: each call with its target dc, extents as given and raster operation, kept while
// recording is on (also calls that then fail or draw nothing). Starting or stopping clears the record.
// Process-wide.
enum class BlitKind : uint8_t { BitBlt, StretchBlt, StretchDIBits, SetDIBitsToDevice };
struct BlitCall {
    BlitKind kind = BlitKind::BitBlt;
    HDC dest = nullptr;
    int32_t xDest = 0, yDest = 0, destWidth = 0, destHeight = 0;
    int32_t xSrc = 0, ySrc = 0, srcWidth = 0, srcHeight = 0;
    uint32_t rop = 0;
    // SetDIBitsToDevice only: the band of scan lines the bits hold, and the colour-table usage.
    uint32_t startScan = 0, lines = 0, usage = 0;
};
void RecordBlitsForTesting(bool on);
uint32_t RecordedBlitCount();
// False when index is beyond the record.
bool RecordedBlit(uint32_t index, BlitCall* call);

} // namespace gdi
