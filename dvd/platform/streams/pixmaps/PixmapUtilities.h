// Services over pixmaps: OpenGL drawing into pixmaps and windows, the raw pixel stream, packed DIBs
// in a keyed store, colour lists, palettes and depth conversion with an optimised palette.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

class PIPixmap;
class WinPIPixmap;
class rt_stream;
class TesmarCacheEditor;
namespace gdi {
struct DcObject;
}
namespace wgl {
struct ContextObject;
struct WindowObject;
} // namespace wgl

// A colour as it is looked up and counted: 8-bit channels.
struct PixmapRGBA {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;
};

// One entry of a colour list.
struct PixmapColour {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 0;  // given to 32-bit pixels mapped to this entry when alphaFlag is set
    uint32_t count = 0; // how often the colour was seen: its weight when the list is reduced
    uint8_t alphaFlag = 0;
};

// A colour list: its order is the order of palette indexes.
using PixmapColourList = std::list<PixmapColour>;

// Whether an entry has a given colour: red, green and blue only (alpha, count and flag do not count).
class IsColorInUse {
public:
    explicit IsColorInUse(const PixmapRGBA& colour) : colour_(colour) {}
    bool operator()(const PixmapColour& entry) const {
        return entry.red == colour_.red && entry.green == colour_.green && entry.blue == colour_.blue;
    }

private:
    PixmapRGBA colour_;
};

// A use-counted byte block of a keyed store: whoever drops the last use frees it.
struct PixmapBlock {
    std::unique_ptr<uint8_t[]> buffer;
    uint32_t size = 0;
};
using SharedPixmapBlock = std::shared_ptr<PixmapBlock>;

// The keyed store packed DIBs are kept in; it belongs to the caller.
class PixmapBlockStore {
public:
    virtual ~PixmapBlockStore();
    // Keeps the block under the key (replacing what was there).
    virtual void Put(uint32_t key, SharedPixmapBlock block) = 0;
    // The block under the key, or null.
    virtual SharedPixmapBlock Get(uint32_t key) = 0;
};

// Bits needed for n colours: 1 for n up to 2, then one more for each halving of n - 1 while it is
// above 1 (4 -> 2, 16 -> 4, 17 -> 5, 256 -> 8).
int32_t PixmapBitsForColours(uint32_t colourCount);
// The depth ConvertPixmapColorFormat gives its destination: the requested depth raised to the bits
// for colourCount colours (when it is not 0), then up to 1 -> 1, up to 4 -> 4, 5 to 8 kept, 9 to
// 16 -> 16, 17 to 24 -> 24, above -> 32.
int32_t PixmapConversionDepth(int32_t depth, uint32_t colourCount);

// A stateless service: make one on the stack. Works on pixmaps the caller owns; one thread at a time
// per pixmap and list. Pixel rows are memory rows, as everywhere for pixmaps.
class WinPIPixmapUtils {
public:
    WinPIPixmapUtils() = default;
    virtual ~WinPIPixmapUtils();

    // The picture stored under `id` in the frame cache as a packed DIB; false (the picture untouched)
    // when the cache holds nothing usable there.
    static bool LoadFromCache(TesmarCacheEditor& cache, const std::string& id, WinPIPixmap& picture);
    // Stores the picture as a packed DIB and answers the new element's name ("" when the cache is
    // not initialised).
    static std::string StoreInCache(TesmarCacheEditor& cache, WinPIPixmap& picture);

    // Writes the raw pixel stream: width, height and depth as 32-bit little-endian values, then red,
    // green and blue of every pixel, rows in memory order. Stops at the first failing write (a
    // failing width write ends it at once). Answers 0.
    virtual int32_t WritePixmap(rt_stream* stream, PIPixmap* pixmap);
    // Reads a raw pixel stream into the pixmap, which is remade with the width, height and depth
    // read (each 0 when its read failed). Pixels follow only when all three were read; after a
    // failed pixel read the rest of that row takes the last colour read and reading stops. Answers
    // 0. A header the pixmap cannot hold (negative sizes, sizes above 65,535, a depth outside 0 to
    // 32) or one whose pixels the stream cannot hold (width x height x 3 above what it has left to
    // read) leaves the pixmap empty and answers -1.
    virtual int32_t ReadPixmap(rt_stream* stream, PIPixmap* pixmap);
    // Puts the pixmap's packed DIB into the store under the key; answers the key.
    virtual uint32_t StoreDIB(uint32_t key, PixmapBlockStore* store, PIPixmap* pixmap);
    // Takes the packed DIB under the key into the pixmap. KV_X ('KVer', 1) when there is none, or
    // when the block is not a packed DIB a pixmap can take within its size.
    virtual void LoadDIB(PixmapBlockStore* store, uint32_t key, PIPixmap* pixmap);
    // Counts a colour: an entry of the same red, green and blue gets one more (count is not added);
    // otherwise a new entry (colour with its alpha, count, flag) goes to the end.
    virtual void AddColour(const PixmapRGBA& colour, uint32_t count, bool alphaFlag, PixmapColourList* list);
    // The first entry of least |dr| + |dg| + |db|, or the list's end for an empty list. *position
    // (may be null) receives its index (8 bits), and is left alone for an empty list.
    virtual PixmapColourList::iterator FindNearestColour(const PixmapRGBA& colour, PixmapColourList* list,
                                                         uint8_t* position);
    // Sorts the list by count, least used first (equal counts keep their order), then while it holds
    // more than n entries removes the first and adds one to the count of the entry nearest to it.
    virtual void ReduceColours(PixmapColourList* list, uint32_t n);
    // Adds the colours of every pixel (count 1, alpha 0, no flag; 32-bit pixels of alpha 0 add
    // nothing), then reduces the list to n entries.
    virtual void CollectColours(PIPixmap* pixmap, PixmapColourList* list, uint32_t n);
    // Maps every pixel onto its nearest list entry. Indexed pixmaps take the entry's index and the
    // list becomes the palette; 16-, 24- and 32-bit pixels take the entry's colour (32-bit ones only
    // when their alpha is not 0, and the entry's alpha too when its flag is set). An empty list
    // throws KV_X ('DVer', -40000, "SetPalette:  Failed to find matching color").
    virtual void SetPalette(PIPixmap* pixmap, PixmapColourList* list);
    // Remakes the destination (a WinPIPixmap of either flavour, else std::bad_cast) as the source
    // picture at PixmapConversionDepth(depth, colourCount), keeping its row order, with a palette
    // from the given list (reduced to colourCount entries when it is longer) or from the source's
    // colours (colourCount of them; 256 for a 32-bit source without a count) when a count is given
    // or the source is at least as deep. Pixels the drawing left outside the palette are mapped by
    // hand (announced once per call on standard output). An empty list throws KV_X ('DVer',
    // -40000, "ConvertPixmapColorFormat:  Failed to find matching color").
    virtual void ConvertPixmapColorFormat(PIPixmap* source, PIPixmap* destination, int32_t depth,
                                          uint32_t colourCount, PixmapColourList* list);
    // The picture as 32-bit pixels (blue, green, red, alpha) in its memory row order, width x height
    // x 4 bytes. False for an empty picture (or one too big for 32-bit sizes). Without a buffer
    // *size receives the bytes needed and the answer is true; a *size below them is raised to them
    // and the answer is false.
    virtual bool GetPixels32(PIPixmap* pixmap, void* buffer, uint32_t* size);
    // Makes an OpenGL context drawing into the pixmap current on the calling thread (which must also
    // call PostOpenGLDrawToPixmap) and hands out the pixmap's dc and the context. False (with a
    // debug line) when the pixmap's depth cannot be drawn into; the dc stays open then.
    virtual bool PreOpenGLDrawToPixmap(WinPIPixmap* pixmap, gdi::DcObject** dc, wgl::ContextObject** context);
    // Ends drawing: the picture lands in the pixmap's pixels, the context is deleted and the dc
    // closed. False (with a debug line) when the context cannot be deleted.
    virtual bool PostOpenGLDrawToPixmap(WinPIPixmap* pixmap, gdi::DcObject* dc, wgl::ContextObject* context);
    // The same for a window's dc (double-buffered, 24 colour bits requested).
    virtual bool PreOpenGLDrawToWindow(wgl::WindowObject* window, gdi::DcObject** dc,
                                       wgl::ContextObject** context);
    virtual bool PostOpenGLDrawToWindow(wgl::WindowObject* window, gdi::DcObject* dc,
                                        wgl::ContextObject* context);
};

// The largest of the standard deviations of red, green and blue over all pixels (alpha ignored);
// 0 for an empty picture.
double PixmapGetColourDeviation(PIPixmap* pixmap);
// Pixmaps of 32 bits and more: every pixel whose alpha is below the threshold becomes white (its
// alpha stays). Others are left alone.
void PixmapWhitenTransparent(PIPixmap* pixmap, uint8_t threshold);
