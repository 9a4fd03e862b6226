// Device contexts, DIB sections and block transfers of the GDI stand-in: the handle table and the calls over
// the raster.
#include "outside/gdi/Gdi.h"

#include "outside/gdi/DcTable.h"
#include "outside/gdi/DibFormat.h"
#include "outside/gdi/Fail.h"
#include "outside/gdi/Printers.h"
#include "outside/gdi/Raster.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Resources.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gdi {
namespace {

// The log behind NoteBlit and the recording calls for tests. The mutex guards both the switch and
// the list, and the list grows only while `on` is set.
struct BlitRecord {
    std::mutex mutex;
    bool on = false;
    std::vector<BlitCall> calls;
};
BlitRecord& Blits() {
    static BlitRecord record;
    return record;
}
// Blits honour the target dc's clip region: the target's pixels in the area the draw can reach (the
// box of its corners) are kept before the draw and those outside the clip put back after it. Nothing is
// kept when a clip rectangle holds the whole area, or without a clip.
class ClipKeeper {
public:
    // Each early return leaves active_ false, and the destructor then does nothing. target_ is a
    // view of the bitmap's pixels, so the bitmap must outlive the keeper; the callers declare
    // their shared_ptr to it first.
    ClipKeeper(HDC dc, const PixelImage& target, const Point corners[3]) : target_(target) {
        if (target.top == nullptr || target.height <= 0 || target.width <= 0 ||
            !detail::ClipDeviceRectangles(dc, rectangles_))
            return;
        // The draws are axis-aligned parallelograms: the three corners give the box.
        const auto low = [](int32_t a, int32_t b, int32_t c) { return std::min(a, std::min(b, c)); };
        const auto high = [](int32_t a, int32_t b, int32_t c) { return std::max(a, std::max(b, c)); };
        // Mirrored draws have their corners in reverse, so the smallest and largest are taken
        // before clamping. Corner x values 10, -5, 10 on a bitmap 100 wide give the columns 0 to
        // 10.
        area_.left = std::clamp(low(corners[0].x, corners[1].x, corners[2].x), 0, target.width);
        area_.right = std::clamp(high(corners[0].x, corners[1].x, corners[2].x), 0, target.width);
        area_.top = std::clamp(low(corners[0].y, corners[1].y, corners[2].y), 0, target.height);
        area_.bottom = std::clamp(high(corners[0].y, corners[1].y, corners[2].y), 0, target.height);
        if (area_.right <= area_.left || area_.bottom <= area_.top) return;
        // Only a single rectangle that holds the whole area takes this way out. Rectangles that
        // cover it together go through the copy, and the destructor then finds no pixel to put
        // back.
        for (const Rect& r : rectangles_)
            if (r.left <= area_.left && r.top <= area_.top && r.right >= area_.right &&
                r.bottom >= area_.bottom)
                return;
        // Below 8 bits a pixel the area may begin or end inside a byte, so the start rounds down
        // and the end up: columns 3 to 12 at 1 bit give firstByte_ 0 and rowBytes_ 2.
        const uint32_t bits = LayoutBits(target.layout);
        firstByte_ = int64_t(area_.left) * bits / 8;
        rowBytes_ = (int64_t(area_.right) * bits + 7) / 8 - firstByte_;
        // Kept rows are packed without the target's padding, hence rowBytes_ here and stride on
        // the target's side.
        kept_.resize(size_t(rowBytes_ * (area_.bottom - area_.top)));
        for (int32_t y = area_.top; y < area_.bottom; ++y)
            std::memcpy(kept_.data() + (y - area_.top) * rowBytes_,
                        target.top + int64_t(y) * target.stride + firstByte_, size_t(rowBytes_));
        // Set last, once every row has been copied.
        active_ = true;
    }
    // Runs when the caller's scope ends, after its draw. For each row it marks the columns that
    // lie in some clip rectangle and copies the others back from kept_.
    ~ClipKeeper() {
        if (!active_) return;
        const uint32_t bits = LayoutBits(target_.layout);
        const int32_t width = area_.right - area_.left;
        std::vector<uint8_t> inside(static_cast<size_t>(width));
        for (int32_t y = area_.top; y < area_.bottom; ++y) {
            std::fill(inside.begin(), inside.end(), uint8_t(0));
            // Builds the union of the rectangles on this row, so overlapping ones and gaps between
            // them need no special care.
            for (const Rect& r : rectangles_)
                if (y >= r.top && y < r.bottom)
                    for (int32_t x = std::max(area_.left, r.left); x < std::min(area_.right, r.right); ++x)
                        inside[size_t(x - area_.left)] = 1;
            uint8_t* row = target_.top + int64_t(y) * target_.stride + firstByte_;
            const uint8_t* old = kept_.data() + (y - area_.top) * rowBytes_;
            for (int32_t x = area_.left; x < area_.right; ++x) {
                if (inside[size_t(x - area_.left)]) continue;
                if (bits >= 8) {
                    // Offsets count from firstByte_ in both the row and the kept copy. At 24 bits
                    // with the area starting at x 10, firstByte_ is 30 and pixel 12 lies at 6.
                    const int64_t at = int64_t(x) * (bits / 8) - firstByte_;
                    std::memcpy(row + at, old + at, bits / 8);
                } else {
                    const int64_t bit = int64_t(x) * bits;
                    const int64_t at = bit / 8 - firstByte_;
                    // The leftmost pixel sits in the high bits. At 4 bits, x 5 starts at bit 20,
                    // so the mask is 0x0F in byte 2; the other pixel of that byte keeps its drawn
                    // value.
                    const uint8_t mask = uint8_t(((1u << bits) - 1) << (8 - bits - bit % 8));
                    row[at] = uint8_t((row[at] & ~mask) | (old[at] & mask));
                }
            }
        }
    }
    // A copy would put the old pixels back a second time when it ends, over whatever was drawn
    // since.
    ClipKeeper(const ClipKeeper&) = delete;
    ClipKeeper& operator=(const ClipKeeper&) = delete;

private:
    PixelImage target_;
    std::vector<Rect> rectangles_;
    Rect area_{};
    int64_t firstByte_ = 0, rowBytes_ = 0;
    std::vector<uint8_t> kept_;
    bool active_ = false;
};

// StretchDIBits, SetDIBitsToDevice, StretchBlt and BitBlt call this before they check anything, so
// refused calls are recorded too.
void NoteBlit(const BlitCall& call) {
    BlitRecord& record = Blits();
    std::lock_guard<std::mutex> lock(record.mutex);
    if (record.on) record.calls.push_back(call);
}

// Pixel memory of large bitmaps deleted lately, kept for bitmaps of the same size made after them: a
// picture made and deleted frame after frame (video frames on their way through a chain) then takes
// memory whose pages the process already has, instead of having the system fault in and clear fresh
// pages each time, which costs several times the clearing. Blocks of at least kKeptBlockBytes are kept,
// at most kKeptBlocks of them and kKeptBytes in all, the oldest given back first. Safe from any thread;
// it lives as long as the process, since bitmaps may be deleted as it ends.
class KeptPixels {
public:
    static KeptPixels& Get() {
        static KeptPixels* kept = new KeptPixels; // never deleted: see above
        return *kept;
    }
    // A kept block of exactly `bytes`, or null.
    uint8_t* Take(size_t bytes) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto block = blocks_.begin(); block != blocks_.end(); ++block)
            if (block->bytes == bytes) {
                // Read before the erase, which invalidates the iterator. The block now belongs to
                // the caller and still holds the deleted bitmap's pixels, which is why
                // ZeroedPixels clears it.
                uint8_t* memory = block->memory;
                total_ -= bytes;
                blocks_.erase(block);
                return memory;
            }
        return nullptr;
    }
    // Keeps the block, or frees it when it is too small; frees the oldest kept blocks to make room.
    void Give(uint8_t* memory, size_t bytes) {
        // A block larger than the whole allowance is freed at once; the loop below would otherwise
        // empty the list for a block that still could not fit.
        if (bytes < kKeptBlockBytes || bytes > kKeptBytes) return std::free(memory);
        // Blocks pushed out are collected here and freed after the lock is released, so other
        // threads do not wait for std::free.
        std::vector<uint8_t*> freed;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // With 60 MiB kept, an 8 MiB block pushes out old ones until at most 56 MiB remain.
            // The loop ends at the latest with an empty list, since the size was checked above.
            while (!blocks_.empty() && (blocks_.size() >= kKeptBlocks || total_ + bytes > kKeptBytes)) {
                freed.push_back(blocks_.front().memory);
                total_ -= blocks_.front().bytes;
                blocks_.erase(blocks_.begin());
            }
            blocks_.push_back({memory, bytes});
            total_ += bytes;
        }
        for (uint8_t* block : freed) std::free(block);
    }

private:
    static constexpr size_t kKeptBlockBytes = size_t(1) << 20;
    static constexpr size_t kKeptBlocks = 8;
    static constexpr size_t kKeptBytes = size_t(64) << 20;
    struct Block {
        uint8_t* memory;
        size_t bytes;
    };
    std::mutex mutex_;
    std::vector<Block> blocks_; // oldest first
    size_t total_ = 0;
};

// A bitmap's pixel memory, zeroed when it is made: a kept block of its size cleared, else fresh memory
// from calloc (which does not write zeros over pages fresh from the system). Deleted, a large block is
// kept for the next bitmap of its size. Null when there is no memory for it.
struct FreePixels {
    // Must be the size the memory was allocated with: Give files the block under it, and Take
    // hands it out again by that number.
    size_t bytes = 0;
    // unique_ptr does not call its deleter for null, so a failed calloc never reaches Give.
    void operator()(uint8_t* pixels) const { KeptPixels::Get().Give(pixels, bytes); }
};
using PixelMemory = std::unique_ptr<uint8_t[], FreePixels>;

PixelMemory ZeroedPixels(size_t bytes) {
    // calloc may answer null for a size of 0; asking for one byte leaves null with the single
    // meaning of no memory.
    if (bytes == 0) bytes = 1;
    if (uint8_t* kept = KeptPixels::Get().Take(bytes)) {
        std::memset(kept, 0, bytes);
        return PixelMemory(kept, FreePixels{bytes});
    }
    return PixelMemory(static_cast<uint8_t*>(std::calloc(bytes, 1)), FreePixels{bytes});
}

// Held by shared_ptr in the registry. A call that has looked one up keeps its pixels alive even
// when another thread deletes the handle meanwhile.
struct Bitmap {
    detail::DibFormat format;
    PixelMemory memory;
    uintptr_t selectedInto = 0; // id of the dc it is selected into, 0 for none
    bool stock = false;
    bool section = true; // false for the device-dependent bitmaps of CreateBitmap

    // A view into `memory` and `format`, not a copy: it is good only while this Bitmap lives, and
    // drawing into it changes the bitmap.
    PixelImage Image() { return detail::DibImage(format, memory.get()); }
};

// What SaveDC keeps and RestoreDC puts back.
struct DcState {
    int32_t stretchMode = kBlackOnWhite;
    Point windowOrigin;
    Point viewportOrigin;
    uint32_t backgroundColour = 0x00FFFFFF;
    uint32_t textColour = 0;
    int32_t backgroundMode = kOpaque;
    uint32_t textAlign = kTaTop;
    int32_t graphicsMode = kGmCompatible;
    XForm worldTransform;
    int32_t mapMode = kMmText;
    // Equal extents make MapPoints scale by 1. They stay equal in kMmText, because SetExtent
    // stores nothing there and SetMapMode resets them on the way back.
    Point windowExtent{1, 1};
    Point viewportExtent{1, 1};
};

// The state is a base class so that SaveDC can copy just that part and RestoreDC can assign it
// back. The fields here stay outside it: restoring a dc does not change its selected bitmap.
struct Dc : DcState {
    uintptr_t bitmap = 0;
    bool screen = false; // draws into the screen's bitmap, whatever `bitmap` holds
    std::vector<DcState> saved;
};

// Atomic because the setters for tests write it while other threads may read it without a lock.
std::atomic<int32_t> g_screenDepth{32};

// The screen's size until FitScreen gives it one: the window stand-in's primary screen at first.
constexpr int32_t kFirstScreenWidth = 1920;
constexpr int32_t kFirstScreenHeight = 1080;
std::atomic<uint32_t> g_rasterCaps{kAllRasterCaps};

// The format of a monochrome bitmap (black 0 bits, white 1 bits); height negative for top-down.
bool ReadMonochromeFormat(int32_t width, int32_t height, detail::DibFormat& format) {
    // Builds a DIB header in memory and hands it to ReadDibFormat, so that stride, size and layout
    // come from the same reader as for callers' bitmaps.
    BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = width;
    header.height = height;
    header.planes = 1;
    header.bitCount = 1;
    // The zero fill already makes table entry 0 black, so only entry 1 is written below.
    uint8_t info[sizeof header + 2 * sizeof(RgbQuad)] = {};
    std::memcpy(info, &header, sizeof header);
    const RgbQuad white{255, 255, 255, 0};
    std::memcpy(info + sizeof header + sizeof(RgbQuad), &white, sizeof white);
    return detail::ReadDibFormat(info, format);
}

// Every live object by its id. Ids count up from a shared counter and are never reused.
class Registry {
public:
    // Makes the 1 x 1 monochrome bitmap that every new dc starts with. It may be selected into
    // many dcs at once, so its selectedInto is never used.
    Registry() {
        auto stock = std::make_shared<Bitmap>();
        ReadMonochromeFormat(1, 1, stock->format);
        // One row of one bit, padded to the 4-byte stride.
        stock->memory = ZeroedPixels(4);
        stock->stock = true;
        stockId_ = Add(std::move(stock));
    }

    // Needs no lock: the id is set in the constructor and does not change afterwards.
    uintptr_t StockId() const { return stockId_; }

    uintptr_t Add(std::shared_ptr<Bitmap> bitmap) {
        std::lock_guard<std::mutex> lock(mutex_);
        const uintptr_t id = next_++;
        bitmaps_.emplace(id, std::move(bitmap));
        return id;
    }
    uintptr_t Add(std::shared_ptr<Dc> dc) {
        std::lock_guard<std::mutex> lock(mutex_);
        const uintptr_t id = next_++;
        dcs_.emplace(id, std::move(dc));
        return id;
    }

    // The lock covers the lookup; the returned shared_ptr keeps the object alive once the lock is
    // gone.
    std::shared_ptr<Bitmap> FindBitmap(uintptr_t id) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = bitmaps_.find(id);
        return it == bitmaps_.end() ? nullptr : it->second;
    }
    std::shared_ptr<Dc> FindDc(uintptr_t id) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = dcs_.find(id);
        return it == dcs_.end() ? nullptr : it->second;
    }
    // The bitmap selected into a dc (the screen's for a screen dc), or null for a bad dc.
    std::shared_ptr<Bitmap> SelectedBitmap(uintptr_t dcId) {
        // Both lookups run under one lock, so a selection or a change of screen cannot fall
        // between them. A screen dc follows screen_ and therefore draws into the new bitmap after
        // FitScreen.
        std::lock_guard<std::mutex> lock(mutex_);
        auto dc = dcs_.find(dcId);
        if (dc == dcs_.end()) return nullptr;
        auto it = bitmaps_.find(dc->second->screen ? screen_ : dc->second->bitmap);
        return it == bitmaps_.end() ? nullptr : it->second;
    }

    // The screen's bitmap: held selected by no dc, so that no dc takes it and DeleteObject refuses it.
    bool HasScreen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return screen_ != 0;
    }
    std::shared_ptr<Bitmap> Screen() {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = bitmaps_.find(screen_);
        return it == bitmaps_.end() ? nullptr : it->second;
    }
    void ReplaceScreen(std::shared_ptr<Bitmap> bitmap) {
        // Marked before it enters the table, so that no thread can find it by id while it still
        // looks free to select or delete.
        bitmap->selectedInto = kScreenHolder;
        // Add takes the same non-recursive mutex, so it must run before the guard below. At the
        // first call screen_ is 0, an id no object has, and the erase removes nothing.
        const uintptr_t id = Add(std::move(bitmap));
        std::lock_guard<std::mutex> lock(mutex_);
        bitmaps_.erase(screen_);
        screen_ = id;
    }

    // Selection and deletion change several objects at once, so they run under the lock.
    uintptr_t Select(uintptr_t dcId, uintptr_t bitmapId, uint32_t& error) {
        // Every check comes before the first change, so a refused selection leaves the dc and both
        // bitmaps as they were. Success never answers 0, because a dc holds the stock bitmap from
        // its creation on; SelectObject relies on that.
        std::lock_guard<std::mutex> lock(mutex_);
        auto dc = dcs_.find(dcId);
        auto bitmap = bitmaps_.find(bitmapId);
        if (dc == dcs_.end() || bitmap == bitmaps_.end()) {
            error = win32::kErrorInvalidHandle;
            return 0;
        }
        Bitmap& chosen = *bitmap->second;
        // A bitmap other than the stock one can be in one dc at a time. Selecting it again into
        // the dc that already holds it is allowed.
        if (dc->second->screen ||
            (!chosen.stock && chosen.selectedInto != 0 && chosen.selectedInto != dcId)) {
            error = win32::kErrorInvalidParameter;
            return 0;
        }
        const uintptr_t previous = dc->second->bitmap;
        auto old = bitmaps_.find(previous);
        // The old bitmap is released before the new one is marked. When both are the same, the
        // reverse order would leave it selected but marked free, and DeleteObject would then
        // accept it.
        if (old != bitmaps_.end() && !old->second->stock) old->second->selectedInto = 0;
        dc->second->bitmap = bitmapId;
        if (!chosen.stock) chosen.selectedInto = dcId;
        return previous;
    }
    bool DeleteDc(uintptr_t dcId) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto dc = dcs_.find(dcId);
        if (dc == dcs_.end()) return false;
        // Releases the bitmap, so that it can be deleted or selected elsewhere after its dc has
        // gone.
        auto bitmap = bitmaps_.find(dc->second->bitmap);
        if (bitmap != bitmaps_.end() && !bitmap->second->stock) bitmap->second->selectedInto = 0;
        dcs_.erase(dc);
        return true;
    }
    // 0 deleted, else the Windows error.
    uint32_t DeleteBitmap(uintptr_t id) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = bitmaps_.find(id);
        if (it == bitmaps_.end()) return win32::kErrorInvalidHandle;
        // Deleting the stock bitmap reports success and does nothing, since other dcs may hold it.
        if (it->second->stock) return 0;
        // Covers the screen's bitmap as well, through kScreenHolder. The caller has to select
        // something else into the dc first.
        if (it->second->selectedInto != 0) return win32::kErrorInvalidParameter;
        bitmaps_.erase(it);
        return 0;
    }

    // The largest value, far from the ids, which count up from 0x100, so it cannot be taken for a
    // dc.
    static constexpr uintptr_t kScreenHolder = ~uintptr_t(0);

private:
    std::mutex mutex_;
    // Shared by bitmaps and dcs, so a handle of one kind never finds an object of the other.
    // Starting above 0 leaves 0 free to mean no object.
    uintptr_t next_ = 0x100;
    uintptr_t screen_ = 0;
    uintptr_t stockId_ = 0;
    std::unordered_map<uintptr_t, std::shared_ptr<Bitmap>> bitmaps_;
    std::unordered_map<uintptr_t, std::shared_ptr<Dc>> dcs_;
};

Registry& Objects() {
    static Registry registry;
    return registry;
}

// Handles are ids in the shape of pointers and are never dereferenced; a stale one simply fails
// its lookup.
uintptr_t Id(const void* handle) {
    return reinterpret_cast<uintptr_t>(handle);
}
HBITMAP BitmapHandle(uintptr_t id) {
    return reinterpret_cast<HBITMAP>(id);
}

// Puts the extents in order for the raster: a negative source extent is made positive with its
// start moved, and each mirror (signs that differ) becomes reversed target corners.
void PlaceCorners(int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight, int32_t& xSrc,
                  int32_t& ySrc, int32_t& srcWidth, int32_t& srcHeight, Point corners[3]) {
    // Summed in 64 bits, because position plus extent can leave the range of int32_t; the results
    // are clamped at the end.
    int64_t x0 = xDest, x1 = int64_t(xDest) + destWidth;
    int64_t y0 = yDest, y1 = int64_t(yDest) + destHeight;
    // With xSrc 30, srcWidth -10, xDest 0 and destWidth 20 the source becomes 20 to 30 and the
    // target runs from 20 to 0, a mirror. With destWidth -20 too, the swap gives -20 to 0: the two
    // signs cancel.
    if (srcWidth < 0) {
        xSrc += srcWidth;
        srcWidth = -srcWidth;
        std::swap(x0, x1);
    }
    if (srcHeight < 0) {
        ySrc += srcHeight;
        srcHeight = -srcHeight;
        std::swap(y0, y1);
    }
    auto clamp = [](int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    // Where the source's top-left, top-right and bottom-left corners land, in this order; the
    // fourth corner follows from them.
    corners[0] = {clamp(x0), clamp(y0)};
    corners[1] = {clamp(x1), clamp(y0)};
    corners[2] = {clamp(x0), clamp(y1)};
}

} // namespace

// True for any dc in the table, screen dcs included.
bool detail::IsMemoryDc(HDC dc) {
    return Objects().FindDc(Id(dc)) != nullptr;
}

namespace {
std::atomic<uint32_t> g_refusedCreations{0};
} // namespace

// Replaces what was left of an earlier count; 0 ends the refusals.
void FailNextCreationsForTesting(uint32_t count) {
    g_refusedCreations.store(count);
}

bool CreationRefused() {
    uint32_t left = g_refusedCreations.load();
    // Takes one from the counter atomically, so two threads never share a refusal. A failed
    // exchange reloads `left`, and the loop then decides again with the new value.
    while (left > 0 && !g_refusedCreations.compare_exchange_weak(left, left - 1)) {
    }
    // After a successful exchange `left` still holds the value before it, so the last refusal (1
    // to 0) arrives here with 1. A count of 2 refuses two calls and lets the third pass.
    if (left == 0) return false;
    win32::SetLastError(win32::kErrorNotEnoughMemory);
    return true;
}

HDC CreateCompatibleDC(HDC dc) {
    // A null dc is allowed. A bad handle is reported before CreationRefused is asked, so it does
    // not use up a refusal.
    if (dc && !Objects().FindDc(Id(dc))) return Fail<HDC>(win32::kErrorInvalidHandle, nullptr);
    if (CreationRefused()) return nullptr;
    auto created = std::make_shared<Dc>();
    created->bitmap = Objects().StockId();
    return reinterpret_cast<HDC>(Objects().Add(std::move(created)));
}

bool DeleteDC(HDC dc) {
    if (!Objects().DeleteDc(Id(dc))) return Fail(win32::kErrorInvalidHandle, false);
    detail::ForgetDcClip(dc);
    detail::ForgetPrinterDc(dc);
    return true;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    uint32_t error = 0;
    const uintptr_t previous = Objects().Select(Id(dc), Id(object), error);
    // Select sets `error` on each path that answers 0.
    if (previous == 0) return Fail<HGDIOBJ>(error, nullptr);
    return BitmapHandle(previous);
}

bool DeleteObject(HGDIOBJ object) {
    const uint32_t error = Objects().DeleteBitmap(Id(object));
    if (error != 0) return Fail(error, false);
    return true;
}

HBITMAP CreateDIBSection(HDC, const void* bitmapInfo, uint32_t usage, void** bits, void* section,
                         uint32_t offset) {
    // Cleared first, so that each failure below leaves the caller with a null pointer.
    if (bits) *bits = nullptr;
    if (CreationRefused()) return nullptr;
    auto bitmap = std::make_shared<Bitmap>();
    if (usage != kDibRgbColors || section || offset != 0 ||
        !detail::ReadDibFormat(bitmapInfo, bitmap->format))
        return Fail<HBITMAP>(win32::kErrorInvalidParameter, nullptr);
    // ReadDibFormat lets no more than kMaxImageBytes through, so the cast loses nothing.
    bitmap->memory = ZeroedPixels(size_t(bitmap->format.imageBytes));
    if (!bitmap->memory) return Fail<HBITMAP>(win32::kErrorNotEnoughMemory, nullptr);
    // The section keeps a full-size table for indexed pixels, so that every index has an entry.
    if (bitmap->format.bitCount <= 8) bitmap->format.colours.resize(size_t(1) << bitmap->format.bitCount);
    // The bitmap's own memory, which the caller may write directly while the bitmap exists. It
    // must be read before the move in the next statement empties `bitmap`.
    if (bits) *bits = bitmap->memory.get();
    return BitmapHandle(Objects().Add(std::move(bitmap)));
}

namespace {

// A black top-down 32-bit bitmap of width × height, or null when it cannot be made.
std::shared_ptr<Bitmap> MakeScreenBitmap(int32_t width, int32_t height) {
    uint8_t header[40] = {};
    // Writes the low byte first, as DIB headers are laid out: a height of -1080 (0xFFFFFBC8)
    // becomes C8 FB FF FF.
    const auto put32 = [&header](int at, uint32_t value) {
        for (int k = 0; k < 4; ++k) header[at + k] = uint8_t(value >> (8 * k));
    };
    put32(0, 40);
    put32(4, uint32_t(width));
    // A negative height stores the top row first; FitScreen and GetDeviceCaps count on that sign.
    put32(8, uint32_t(-height));
    header[12] = 1;  // planes
    header[14] = 32; // bits per pixel; BI_RGB
    auto bitmap = std::make_shared<Bitmap>();
    if (!detail::ReadDibFormat(header, bitmap->format)) return nullptr;
    bitmap->memory = ZeroedPixels(size_t(bitmap->format.imageBytes));
    return bitmap->memory ? bitmap : nullptr;
}

// Spans the whole step from looking at the screen to replacing it. It is separate from the
// registry's mutex, which the calls in between take themselves.
std::mutex& ScreenLock() {
    static std::mutex lock;
    return lock;
}

} // namespace

bool FitScreen(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return Fail(win32::kErrorInvalidParameter, false);
    std::lock_guard<std::mutex> guard(ScreenLock());
    const std::shared_ptr<Bitmap> now = Objects().Screen();
    // The stored height is negative, hence the minus sign. With the size unchanged the bitmap and
    // what was drawn on it stay; a new size starts black.
    if (now && now->format.width == width && now->format.height == -height) return true;
    std::shared_ptr<Bitmap> made = MakeScreenBitmap(width, height);
    if (!made) return Fail(win32::kErrorNotEnoughMemory, false);
    Objects().ReplaceScreen(std::move(made));
    return true;
}

HDC CreateScreenDC() {
    {
        std::lock_guard<std::mutex> guard(ScreenLock());
        // Tested under ScreenLock, so that two threads making their first screen dc create one
        // screen between them.
        if (!Objects().HasScreen()) {
            std::shared_ptr<Bitmap> made = MakeScreenBitmap(kFirstScreenWidth, kFirstScreenHeight);
            if (!made) return Fail<HDC>(win32::kErrorNotEnoughMemory, nullptr);
            Objects().ReplaceScreen(std::move(made));
        }
    }
    HDC dc = CreateCompatibleDC(nullptr);
    // From here SelectedBitmap answers the screen's bitmap for this dc; its own `bitmap` stays the
    // stock one. When the creation was refused, dc is null and the last error is already set.
    if (dc) Objects().FindDc(Id(dc))->screen = true;
    return dc;
}

HBITMAP CreateBitmap(int32_t width, int32_t height, uint32_t planes, uint32_t bitsPerPixel,
                     const void* bits) {
    if (CreationRefused()) return nullptr;
    if (planes != 1 || bitsPerPixel != 1 || width <= 0 || height <= 0)
        return Fail<HBITMAP>(win32::kErrorInvalidParameter, nullptr);
    auto bitmap = std::make_shared<Bitmap>();
    // Negative height: top-down, so the caller's rows can be copied in order.
    if (!ReadMonochromeFormat(width, -height, bitmap->format))
        return Fail<HBITMAP>(win32::kErrorInvalidParameter, nullptr);
    bitmap->memory = ZeroedPixels(size_t(bitmap->format.imageBytes));
    if (!bitmap->memory) return Fail<HBITMAP>(win32::kErrorNotEnoughMemory, nullptr);
    // Makes GetObjectA report word-aligned rows and no pixel pointer, and lets StretchPixels
    // convert between this bitmap and colour ones.
    bitmap->section = false;
    // The caller's rows are padded to 16 bits, the stored ones to 32, so each row is copied by
    // itself. A width of 40 takes 6 bytes from the caller and goes into a stride of 8.
    const int32_t wordRow = (width + 15) / 16 * 2;
    if (bits)
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(bitmap->memory.get() + size_t(y) * size_t(bitmap->format.stride),
                        static_cast<const uint8_t*>(bits) + size_t(y) * size_t(wordRow), size_t(wordRow));
    return BitmapHandle(Objects().Add(std::move(bitmap)));
}

namespace {

// Moves a bitmap's rows to or from rows of whole 16-bit words; the bytes moved.
int32_t MoveBitmapWords(HBITMAP handle, uint32_t bytes, uint8_t* words, const uint8_t* from) {
    // `from` decides the direction: set, its bytes go into the bitmap; null, the bitmap's rows go
    // to `words`.
    auto bitmap = Objects().FindBitmap(Id(handle));
    if (!bitmap) return Fail(win32::kErrorInvalidHandle, 0);
    const detail::DibFormat& format = bitmap->format;
    // At 24 bits a width of 3 is 72 bits, or 5 words: 10 bytes in the caller's buffer against a
    // stride of 12.
    const uint32_t wordRow = uint32_t((int64_t(format.width) * format.bitCount + 15) / 16 * 2);
    const int32_t rows = format.height < 0 ? -format.height : format.height;
    uint32_t moved = 0;
    for (int32_t y = 0; y < rows && moved < bytes; ++y) {
        // A bottom-up bitmap keeps its top row last in memory.
        const int32_t memoryRow = format.height < 0 ? y : rows - 1 - y;
        uint8_t* row = bitmap->memory.get() + size_t(memoryRow) * size_t(format.stride);
        // The last row may be partial: with rows of 10 bytes and 25 asked for, the loop moves 10,
        // 10 and 5. The loop's condition keeps the subtraction above 0.
        const uint32_t count = std::min(wordRow, bytes - moved);
        const uint32_t pixels = std::min(count, uint32_t(format.stride));
        if (from != nullptr)
            std::memcpy(row, from + moved, pixels);
        else
            std::memcpy(words + moved, row, pixels);
        moved += count;
    }
    return int32_t(moved);
}

} // namespace

int32_t SetBitmapBits(HBITMAP bitmap, uint32_t bytes, const void* bits) {
    if (!bits) return Fail(win32::kErrorInvalidParameter, 0);
    return MoveBitmapWords(bitmap, bytes, nullptr, static_cast<const uint8_t*>(bits));
}

int32_t GetBitmapBits(HBITMAP bitmap, uint32_t bytes, void* bits) {
    if (!bits) return Fail(win32::kErrorInvalidParameter, 0);
    return MoveBitmapWords(bitmap, bytes, static_cast<uint8_t*>(bits), nullptr);
}

int32_t GetObjectA(HGDIOBJ object, int32_t size, void* out) {
    auto bitmap = Objects().FindBitmap(Id(object));
    if (!bitmap) return Fail(win32::kErrorInvalidHandle, 0);
    // A null buffer asks for the size it would need; a buffer that is too small is refused whole
    // rather than filled in part.
    if (!out) return int32_t(sizeof(BitmapDescription));
    if (size < int32_t(sizeof(BitmapDescription))) return Fail(win32::kErrorInvalidParameter, 0);
    const detail::DibFormat& format = bitmap->format;
    BitmapDescription description;
    description.width = format.width;
    description.height = format.height < 0 ? -format.height : format.height;
    // A monochrome bitmap of width 1 reports 4 bytes a row as a section and 2 as a
    // device-dependent bitmap, the row size that SetBitmapBits and GetBitmapBits use.
    description.widthBytes = bitmap->section ? format.stride : (format.width * format.bitCount + 15) / 16 * 2;
    description.planes = 1;
    description.bitsPixel = format.bitCount;
    description.bits = bitmap->section ? bitmap->memory.get() : nullptr;
    std::memcpy(out, &description, sizeof description);
    return int32_t(sizeof description);
}

namespace {

// A setting kept per dc: Set answers the value before, both answer failure for a bad dc.
template <typename T> T ExchangeDcSetting(HDC dc, T DcState::*setting, T value, T failure) {
    // Callers write &Dc::textColour, but the member is inherited, so its type is a pointer to a
    // member of DcState; that is what lets T be deduced.
    auto found = Objects().FindDc(Id(dc));
    if (!found) return Fail(win32::kErrorInvalidHandle, failure);
    return std::exchange((*found).*setting, value);
}

template <typename T> T DcSetting(HDC dc, T DcState::*setting, T failure) {
    auto found = Objects().FindDc(Id(dc));
    if (!found) return Fail(win32::kErrorInvalidHandle, failure);
    return (*found).*setting;
}

} // namespace

uint32_t SetBkColor(HDC dc, uint32_t colour) {
    return ExchangeDcSetting(dc, &Dc::backgroundColour, colour, kClrInvalid);
}

uint32_t GetBkColor(HDC dc) {
    return DcSetting(dc, &Dc::backgroundColour, kClrInvalid);
}

uint32_t SetTextColor(HDC dc, uint32_t colour) {
    return ExchangeDcSetting(dc, &Dc::textColour, colour, kClrInvalid);
}

uint32_t GetTextColor(HDC dc) {
    return DcSetting(dc, &Dc::textColour, kClrInvalid);
}

int32_t SetBkMode(HDC dc, int32_t mode) {
    // The mode is checked before the dc, so when both are bad the error is the invalid parameter.
    if (mode != kTransparent && mode != kOpaque) return Fail(win32::kErrorInvalidParameter, 0);
    return ExchangeDcSetting(dc, &Dc::backgroundMode, mode, 0);
}

int32_t GetBkMode(HDC dc) {
    return DcSetting(dc, &Dc::backgroundMode, 0);
}

uint32_t SetTextAlign(HDC dc, uint32_t align) {
    if (align != kTaTop && align != kTaBaseline) return Fail(win32::kErrorInvalidParameter, kGdiError);
    return ExchangeDcSetting(dc, &Dc::textAlign, align, kGdiError);
}

uint32_t GetTextAlign(HDC dc) {
    return DcSetting(dc, &Dc::textAlign, kGdiError);
}

int32_t GetDeviceCaps(HDC dc, int32_t index) {
    if (!Objects().FindDc(Id(dc))) return Fail(win32::kErrorInvalidHandle, 0);
    // Asked first, so that a dc PrinterCaps answers for gets those figures; the others fall
    // through to the screen's.
    if (int32_t printed = 0; detail::PrinterCaps(dc, index, printed)) return printed;
    switch (index) {
    case kBitsPixel:
        return g_screenDepth.load();
    case kHorzRes:
    case kVertRes:
    case kHorzSize:
    case kVertSize: {
        const std::shared_ptr<Bitmap> screen = Objects().Screen();
        const int32_t width = screen ? screen->format.width : kFirstScreenWidth;
        // The screen's bitmap is top-down, so its height is turned positive. Before a screen
        // exists the first size is reported, the one CreateScreenDC would make.
        const int32_t height = screen ? -screen->format.height : kFirstScreenHeight;
        const int32_t pixels = index == kHorzRes || index == kHorzSize ? width : height;
        // For the sizes below: an inch is 25.4 mm, so the length is pixels x 254 over kScreenDpi x
        // 10, and adding half that divisor, kScreenDpi x 5, rounds it.
        if (index == kHorzRes || index == kVertRes) return pixels;
        // Millimetres of a screen of kScreenDpi pixels per inch, to the nearest one.
        return int32_t((int64_t(pixels) * 254 + kScreenDpi * 5) / (kScreenDpi * 10));
    }
    case kLogPixelsX:
    case kLogPixelsY:
        return kScreenDpi;
    case kPlanes:
        return 1;
    case kRasterCaps:
        return int32_t(g_rasterCaps.load());
    default:
        // An index not handled here answers 0 without setting the last error.
        return 0;
    }
}

void SetScreenDepthForTesting(int32_t depth) {
    // 0 restores 32. The depth reaches GetDeviceCaps and bitmaps made later by
    // CreateCompatibleBitmap; the screen's own bitmap stays at 32 bits.
    g_screenDepth = depth == 0 ? 32 : depth;
}

void SetRasterCapsForTesting(uint32_t caps) {
    g_rasterCaps = caps;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int32_t width, int32_t height) {
    if (dc && !Objects().FindDc(Id(dc))) return Fail<HBITMAP>(win32::kErrorInvalidHandle, nullptr);
    if (CreationRefused()) return nullptr;
    if (width <= 0 || height <= 0) return Fail<HBITMAP>(win32::kErrorInvalidParameter, nullptr);
    // Room for the largest colour table: at 8 bits and below ReadDibFormat reads entries behind
    // the header. The zero fill makes them all black.
    uint8_t info[sizeof(BitmapInfoHeader) + 256 * sizeof(RgbQuad)] = {};
    BitmapInfoHeader header;
    header.size = sizeof header;
    header.width = width;
    // Top-down, so memory order is the picture's order.
    header.height = -height;
    header.planes = 1;
    header.bitCount = uint16_t(g_screenDepth.load());
    std::memcpy(info, &header, sizeof header);
    auto bitmap = std::make_shared<Bitmap>();
    // A depth ReadDibFormat cannot use, which SetScreenDepthForTesting may have set, ends here as
    // an invalid parameter.
    if (!detail::ReadDibFormat(info, bitmap->format))
        return Fail<HBITMAP>(win32::kErrorInvalidParameter, nullptr);
    bitmap->memory = ZeroedPixels(size_t(bitmap->format.imageBytes));
    if (!bitmap->memory) return Fail<HBITMAP>(win32::kErrorNotEnoughMemory, nullptr);
    // As in CreateDIBSection, each possible pixel value gets a table entry.
    if (bitmap->format.bitCount <= 8) bitmap->format.colours.resize(size_t(1) << bitmap->format.bitCount);
    bitmap->section = false;
    return BitmapHandle(Objects().Add(std::move(bitmap)));
}

uint32_t GetDIBColorTable(HDC dc, uint32_t start, uint32_t count, RgbQuad* colours) {
    auto bitmap = Objects().SelectedBitmap(Id(dc));
    if (!bitmap) return Fail(win32::kErrorInvalidHandle, 0u);
    const auto& table = bitmap->format.colours;
    // A bitmap without a colour table has size 0 here, so any start answers 0 entries, with no
    // last error set.
    if (!colours || start >= table.size()) return 0;
    // The test above keeps start below the size, so the subtraction cannot wrap. Start 250 and
    // count 10 in a table of 256 give 6.
    const uint32_t n = std::min<uint32_t>(count, uint32_t(table.size()) - start);
    std::memcpy(colours, table.data() + start, n * sizeof(RgbQuad));
    return n;
}

uint32_t SetDIBColorTable(HDC dc, uint32_t start, uint32_t count, const RgbQuad* colours) {
    auto bitmap = Objects().SelectedBitmap(Id(dc));
    if (!bitmap) return Fail(win32::kErrorInvalidHandle, 0u);
    auto& table = bitmap->format.colours;
    // The stock bitmap is shared by every dc that has nothing else selected, so its colours are
    // not changed through one of them.
    if (!colours || start >= table.size() || bitmap->stock) return 0;
    const uint32_t n = std::min<uint32_t>(count, uint32_t(table.size()) - start);
    std::memcpy(table.data() + start, colours, n * sizeof(RgbQuad));
    return n;
}

// Works in three ways: a bit count of 0 in the caller's header asks for the bitmap's description,
// null `bits` fills only the colour table or masks, and otherwise the asked scan lines are
// converted into `bits`.
int32_t GetDIBits(HDC dc, HBITMAP bitmapHandle, uint32_t start, uint32_t lines, void* bits, void* bitmapInfo,
                  uint32_t usage) {
    auto bitmap = Objects().FindBitmap(Id(bitmapHandle));
    if (!bitmap || !Objects().FindDc(Id(dc))) return Fail(win32::kErrorInvalidHandle, 0);
    if (!bitmapInfo || usage != kDibRgbColors) return Fail(win32::kErrorInvalidParameter, 0);
    const detail::DibFormat& own = bitmap->format;
    auto* info = static_cast<uint8_t*>(bitmapInfo);
    uint32_t headerSize;
    // Copied out because the caller's buffer need not be aligned. The size tells where the bit
    // count lies: at byte 10 of the 12-byte header, at 14 of the longer ones.
    std::memcpy(&headerSize, info, sizeof headerSize);
    uint16_t requestedBits;
    if (headerSize == sizeof(BitmapCoreHeader)) {
        std::memcpy(&requestedBits, info + 10, sizeof requestedBits);
    } else if (headerSize >= sizeof(BitmapInfoHeader)) {
        std::memcpy(&requestedBits, info + 14, sizeof requestedBits);
    } else {
        return Fail(win32::kErrorInvalidParameter, 0);
    }

    if (requestedBits == 0) {
        // The bitmap's own description.
        if (headerSize == sizeof(BitmapCoreHeader)) {
            BitmapCoreHeader core;
            core.size = headerSize;
            core.width = uint16_t(own.width);
            core.height = uint16_t(own.height < 0 ? -own.height : own.height);
            core.planes = 1;
            core.bitCount = own.bitCount;
            std::memcpy(info, &core, sizeof core);
        } else {
            BitmapInfoHeader header;
            // Read first, so that fields the bitmap has no value for keep what the caller put
            // there.
            std::memcpy(&header, info, sizeof header);
            header.width = own.width;
            // Keeps its sign, so a top-down bitmap describes itself as one.
            header.height = own.height;
            header.planes = 1;
            header.bitCount = own.bitCount;
            header.compression = own.compression;
            header.sizeImage = uint32_t(own.imageBytes);
            std::memcpy(info, &header, sizeof header);
        }
        return 1;
    }

    detail::DibFormat wanted;
    if (!detail::ReadDibFormat(info, wanted)) return Fail(win32::kErrorInvalidParameter, 0);
    // The table handed out is the bitmap's own, so an indexed request must have the same depth. A
    // request for direct colour passes, and DrawPixels converts the pixels.
    if (LayoutIsIndexed(wanted.layout) && wanted.bitCount != own.bitCount)
        return Fail(win32::kErrorInvalidParameter, 0);

    // Colour table or masks behind the caller's header.
    if (LayoutIsIndexed(wanted.layout)) {
        uint8_t* table = info + wanted.headerSize;
        for (uint32_t i = 0; i < wanted.tableEntries; ++i) {
            // Entries beyond the bitmap's table are written as black rather than left as the
            // caller had them.
            const RgbQuad entry = i < own.colours.size() ? own.colours[i] : RgbQuad{};
            if (wanted.core) {
                // The 12-byte header goes with entries of three bytes: blue, green, red and no
                // fourth byte.
                table[3 * size_t(i)] = entry.blue;
                table[3 * size_t(i) + 1] = entry.green;
                table[3 * size_t(i) + 2] = entry.red;
            } else {
                std::memcpy(table + 4 * size_t(i), &entry, sizeof entry);
            }
        }
    } else if (wanted.compression == kBiBitFields && headerSize == sizeof(BitmapInfoHeader)) {
        uint32_t masks[3];
        if (own.compression == kBiBitFields) {
            std::memcpy(masks, own.masks, sizeof masks);
        } else if (wanted.bitCount == 16) {
            // The masks of the plain layouts, for a bitmap that has none of its own: 5 bits per
            // colour at 16 bits a pixel, 8 per colour at 32.
            masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
        } else {
            masks[0] = 0x00FF0000, masks[1] = 0x0000FF00, masks[2] = 0x000000FF;
        }
        std::memcpy(info + sizeof(BitmapInfoHeader), masks, sizeof masks);
    }
    if (!bits) return 1;

    // Only the widths must agree; how many rows are copied follows from start and lines, not from
    // the requested height.
    if (wanted.width != own.width) return Fail(win32::kErrorInvalidParameter, 0);
    const int32_t rows = own.height < 0 ? -own.height : own.height;
    if (start >= uint32_t(rows)) return 0;
    const int32_t count = int32_t(std::min<uint32_t>(lines, uint32_t(rows) - start));
    if (count == 0) return 0;
    detail::DibFormat part;
    detail::ReadDibFormat(info, part); // again, now with the table written
    // Describes just the band being copied, in the requested row order, so the band fills `bits`
    // from its first byte even when it is a few lines of a tall picture.
    part.height = wanted.height < 0 ? -count : count;
    const PixelImage target = detail::DibImage(part, static_cast<uint8_t*>(bits));
    std::memset(bits, 0, size_t(count) * size_t(part.stride)); // padding included
    // Scan lines of a bottom-up request count from the picture's bottom.
    const int32_t firstRow = wanted.height > 0 ? rows - int32_t(start) - count : int32_t(start);
    const Point corners[3] = {{0, 0}, {own.width, 0}, {0, count}};
    RasterMode mode;
    if (!DrawPixels(target, bitmap->Image(), 0, firstRow, own.width, count, corners, mode))
        return Fail(win32::kErrorInvalidParameter, 0);
    return count;
}

namespace {

// Draws part of a DIB whose format was read (the body of StretchDIBits and SetDIBitsToDevice).
int32_t DrawDib(HDC dc, const detail::DibFormat& format, const void* bits, int32_t xDest, int32_t yDest,
                int32_t destWidth, int32_t destHeight, int32_t xSrc, int32_t ySrc, int32_t srcWidth,
                int32_t srcHeight, uint32_t rop);

} // namespace

int32_t StretchDIBits(HDC dc, int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight,
                      int32_t xSrc, int32_t ySrc, int32_t srcWidth, int32_t srcHeight, const void* bits,
                      const void* bitmapInfo, uint32_t usage, uint32_t rop) {
    NoteBlit(BlitCall{BlitKind::StretchDIBits, dc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth,
                      srcHeight, rop});
    // Tested before the parameters, so a bad dc is reported as such even when the DIB is bad too.
    if (!Objects().SelectedBitmap(Id(dc))) return Fail(win32::kErrorInvalidHandle, 0);
    detail::DibFormat format;
    if (!bits || usage != kDibRgbColors || !detail::ReadDibFormat(bitmapInfo, format))
        return Fail(win32::kErrorInvalidParameter, 0);
    return DrawDib(dc, format, bits, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight,
                   rop);
}

int32_t SetDIBitsToDevice(HDC dc, int32_t xDest, int32_t yDest, uint32_t width, uint32_t height, int32_t xSrc,
                          int32_t ySrc, uint32_t startScan, uint32_t lines, const void* bits,
                          const void* bitmapInfo, uint32_t usage) {
    NoteBlit(BlitCall{BlitKind::SetDIBitsToDevice, dc, xDest, yDest, int32_t(width), int32_t(height), xSrc,
                      ySrc, int32_t(width), int32_t(height), kSrcCopy, startScan, lines, usage});
    if (!Objects().SelectedBitmap(Id(dc))) return Fail(win32::kErrorInvalidHandle, 0);
    detail::DibFormat format;
    if (!bits || usage != kDibRgbColors || !detail::ReadDibFormat(bitmapInfo, format) || width > INT32_MAX ||
        height > INT32_MAX)
        return Fail(win32::kErrorInvalidParameter, 0);
    // Negated in 64 bits, since the lowest int32_t has no positive counterpart.
    const uint32_t rows = uint32_t(format.height < 0 ? -int64_t(format.height) : format.height);
    // A band that starts beyond the picture, or is empty, answers 0 without an error.
    if (lines == 0 || startScan >= rows) return 0;
    lines = std::min(lines, rows - startScan);
    // The bits hold only the band of scan lines from startScan on: from the bottom of a bottom-up DIB.
    format.height = format.height < 0 ? -int32_t(lines) : int32_t(lines);
    // Height and size must both shrink to the band: the bottom-up flip in DrawDib counts from this
    // height, and bytes past the band are not the caller's to read.
    format.imageBytes = uint64_t(format.stride) * lines;
    // ySrc counts in the whole picture, the band starts at startScan: ySrc 0 with startScan 10
    // gives -10, a rectangle that begins ten rows before the band.
    const int64_t bandY = int64_t(ySrc) - startScan;
    if (bandY < INT32_MIN || bandY > INT32_MAX) return int32_t(lines);
    const int32_t drawn = DrawDib(dc, format, bits, xDest, yDest, int32_t(width), int32_t(height), xSrc,
                                  int32_t(bandY), int32_t(width), int32_t(height), kSrcCopy);
    // DrawDib answers 0 both for a failure and for an empty rectangle. With an extent of 0 nothing
    // went wrong, so the scan lines still count as handled.
    return drawn == 0 && width != 0 && height != 0 ? 0 : int32_t(lines);
}

namespace {

int32_t DrawDib(HDC dc, const detail::DibFormat& format, const void* bits, int32_t xDest, int32_t yDest,
                int32_t destWidth, int32_t destHeight, int32_t xSrc, int32_t ySrc, int32_t srcWidth,
                int32_t srcHeight, uint32_t rop) {
    // Looked up again here so that this function holds the bitmap alive until the draw and the
    // clip's restoring are done.
    auto target = Objects().SelectedBitmap(Id(dc));
    if (!target) return Fail(win32::kErrorInvalidHandle, 0);
    if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;
    // Taken before PlaceCorners, which changes srcHeight in place.
    const int32_t lines = srcHeight < 0 ? -srcHeight : srcHeight;
    Point corners[3];
    PlaceCorners(xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, corners);
    // DibImage takes writable bytes, hence the cast; the picture serves only as the source of the
    // draw.
    const PixelImage source = detail::DibImage(format, static_cast<uint8_t*>(const_cast<void*>(bits)));
    // The source rectangle's y counts from the first row in memory: from the bottom of a
    // bottom-up DIB.
    const int64_t top = format.height > 0 ? int64_t(source.height) - ySrc - srcHeight : int64_t(ySrc);
    // For a bottom-up DIB 50 rows high, ySrc 0 and srcHeight 20 give a top of 30. A top beyond
    // int32_t draws nothing and still answers the lines.
    if (top < INT32_MIN || top > INT32_MAX) return lines;
    RasterMode mode;
    mode.rop = rop;
    // Must exist before the draw, to copy the old pixels; it puts those outside the clip back when
    // the function returns.
    const ClipKeeper clip(dc, target->Image(), corners);
    if (!DrawPixels(target->Image(), source, xSrc, int32_t(top), srcWidth, srcHeight, corners, mode))
        return Fail(win32::kErrorInvalidParameter, 0);
    return lines;
}

} // namespace

int32_t SetStretchBltMode(HDC dc, int32_t mode) {
    auto found = Objects().FindDc(Id(dc));
    if (!found) return Fail(win32::kErrorInvalidHandle, 0);
    if (mode < kBlackOnWhite || mode > kHalftone) return Fail(win32::kErrorInvalidParameter, 0);
    return std::exchange(found->stretchMode, mode);
}

namespace {

// A colour value has red in its lowest byte: 0x00FF8000 becomes blue 255, green 128, red 0.
RgbQuad Quad(uint32_t colour) {
    RgbQuad quad;
    quad.red = uint8_t(colour), quad.green = uint8_t(colour >> 8), quad.blue = uint8_t(colour >> 16);
    return quad;
}

// Replaces a colour image by a 1-bit one of the same size (rows in bits): 1 where a pixel has the
// background colour, 0 elsewhere, with a black and white table in mono. False when memory runs out.
bool MonochromeCopy(PixelImage& image, uint32_t background, std::vector<uint8_t>& bits, RgbQuad mono[2]) {
    std::vector<uint8_t> rgb;
    // Whole 32-bit units per row: a width of 33 takes 8 bytes.
    const int32_t monoStride = ((image.width + 31) / 32) * 4;
    try {
        rgb.resize(size_t(image.width) * size_t(image.height) * 4);
        bits.assign(size_t(monoStride) * size_t(image.height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    PixelImage direct;
    direct.top = rgb.data();
    direct.stride = image.width * 4;
    direct.width = image.width;
    direct.height = image.height;
    direct.layout = PixelLayout::Bgrx32;
    const Point corners[3] = {{0, 0}, {image.width, 0}, {0, image.height}};
    // Drawn to 32 bits first, so that the comparison below sees plain blue, green and red bytes
    // whatever the source's layout is.
    DrawPixels(direct, image, 0, 0, image.width, image.height, corners, RasterMode{});
    const RgbQuad key = Quad(background);
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            // The match is exact, and the leftmost pixel is the top bit of its byte: x 10 sets
            // 0x20 in byte 1.
            const uint8_t* pixel = rgb.data() + (size_t(y) * size_t(image.width) + size_t(x)) * 4;
            if (pixel[0] == key.blue && pixel[1] == key.green && pixel[2] == key.red)
                bits[size_t(y) * size_t(monoStride) + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
        }
    mono[0] = RgbQuad{};
    mono[1] = RgbQuad{255, 255, 255, 0};
    // The view is turned to the new pixels only after the draw has read the old ones. `bits` and
    // `mono` belong to the caller and must live as long as the image is used.
    image.top = bits.data();
    image.stride = monoStride;
    image.layout = PixelLayout::Index1;
    image.colours = mono;
    image.colourCount = 2;
    return true;
}

bool StretchPixels(HDC dest, int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight, HDC source,
                   int32_t xSrc, int32_t ySrc, int32_t srcWidth, int32_t srcHeight, uint32_t rop) {
    auto target = Objects().SelectedBitmap(Id(dest));
    auto from = Objects().SelectedBitmap(Id(source));
    if (!target || !from) return Fail(win32::kErrorInvalidHandle, false);
    // An empty rectangle on either side is a success that draws nothing.
    if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return true;
    Point corners[3];
    PlaceCorners(xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, corners);
    RasterMode mode;
    mode.rop = rop;
    // A copy of the view: giving it other colours or pixels below leaves the source bitmap itself
    // unchanged.
    PixelImage image = from->Image();
    const PixelImage targetImage = target->Image();
    // Between a device-dependent monochrome bitmap and a colour one: 0 bits stand for the target dc's
    // text colour and 1 bits for its background colour; from colour, pixels of the source dc's
    // background colour become 1 and all others 0.
    RgbQuad mono[2];
    // Declared with `mono` outside the branches, because `image` may point into both until
    // DrawPixels is done.
    std::vector<uint8_t> converted;
    // Needs exactly one monochrome side, and that one not a section. Two monochrome bitmaps, or a
    // 1-bit section, are drawn with their own colour tables.
    if (!from->section && image.layout == PixelLayout::Index1 && targetImage.layout != PixelLayout::Index1) {
        mono[0] = Quad(GetTextColor(dest));
        mono[1] = Quad(GetBkColor(dest));
        image.colours = mono;
        image.colourCount = 2;
    } else if (!target->section && targetImage.layout == PixelLayout::Index1 &&
               image.layout != PixelLayout::Index1 && image.top != nullptr) {
        // Works on the whole source bitmap, not just the rectangle, so xSrc and ySrc keep their
        // meaning for the draw below.
        if (!MonochromeCopy(image, GetBkColor(source), converted, mono))
            return Fail(win32::kErrorNotEnoughMemory, false);
    }
    const ClipKeeper clip(dest, targetImage, corners);
    if (!DrawPixels(targetImage, image, xSrc, ySrc, srcWidth, srcHeight, corners, mode))
        return Fail(win32::kErrorInvalidParameter, false);
    return true;
}

} // namespace

bool StretchBlt(HDC dest, int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight, HDC source,
                int32_t xSrc, int32_t ySrc, int32_t srcWidth, int32_t srcHeight, uint32_t rop) {
    NoteBlit(BlitCall{BlitKind::StretchBlt, dest, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth,
                      srcHeight, rop});
    return StretchPixels(dest, xDest, yDest, destWidth, destHeight, source, xSrc, ySrc, srcWidth, srcHeight,
                         rop);
}

bool BitBlt(HDC dest, int32_t xDest, int32_t yDest, int32_t width, int32_t height, HDC source, int32_t xSrc,
            int32_t ySrc, uint32_t rop) {
    NoteBlit(BlitCall{BlitKind::BitBlt, dest, xDest, yDest, width, height, xSrc, ySrc, width, height, rop});
    // Both sides get the same extents, so nothing is scaled; a negative width is negative on both,
    // and PlaceCorners cancels the two signs.
    return StretchPixels(dest, xDest, yDest, width, height, source, xSrc, ySrc, width, height, rop);
}

namespace {

// Reads the source rectangle, stretched to width x height, and the target rectangle into two
// blue-green-red-alpha pictures, lets mix combine them pixel by pixel into the target's copy and
// draws that copy back (pixels outside either bitmap stay as they are; the target dc's clip holds).
template <typename Mix>
bool MixPixels(HDC dest, int32_t xDest, int32_t yDest, int32_t width, int32_t height, HDC source,
               int32_t xSrc, int32_t ySrc, int32_t srcWidth, int32_t srcHeight, Mix mix) {
    auto target = Objects().SelectedBitmap(Id(dest));
    auto from = Objects().SelectedBitmap(Id(source));
    if (!target || !from) return Fail(win32::kErrorInvalidHandle, false);
    // Mirroring is refused here, unlike in StretchPixels: the buffers below are sized by these
    // extents.
    if (width < 0 || height < 0 || srcWidth < 0 || srcHeight < 0)
        return Fail(win32::kErrorInvalidParameter, false);
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return true;
    std::vector<uint8_t> over, under;
    try {
        over.assign(size_t(width) * size_t(height) * 4, 0);
        under.assign(over.size(), 0);
    } catch (const std::bad_alloc&) {
        return Fail(win32::kErrorNotEnoughMemory, false);
    }
    const auto picture = [&](std::vector<uint8_t>& bytes) {
        PixelImage image;
        image.top = bytes.data();
        image.stride = width * 4;
        image.width = width;
        image.height = height;
        image.layout = PixelLayout::Bgra32;
        return image;
    };
    const PixelImage overImage = picture(over), underImage = picture(under);
    const Point whole[3] = {{0, 0}, {width, 0}, {0, height}};
    // Marks which copied pixels had a source at all: those outside the source stay unmixed.
    std::vector<uint8_t> reached(size_t(width) * size_t(height), 0);
    {
        // A white picture the size of the source rectangle, blank where the source bitmap has no
        // pixels, is stretched just as the source will be. Where white arrives in the probe, a
        // real source pixel arrives too.
        std::vector<uint8_t> probe(over.size(), 0);
        PixelImage probeImage = picture(probe);
        std::vector<uint8_t> white(size_t(srcWidth) * size_t(srcHeight) * 4, 255);
        PixelImage whiteImage;
        whiteImage.top = white.data();
        whiteImage.stride = srcWidth * 4;
        whiteImage.width = srcWidth;
        whiteImage.height = srcHeight;
        whiteImage.layout = PixelLayout::Bgra32;
        const PixelImage fromImage = from->Image();
        // The source rectangle's part inside the source bitmap, stretched the same way.
        const int32_t left = std::max(0, -xSrc), top = std::max(0, -ySrc);
        const int32_t right = std::min(srcWidth, fromImage.width - xSrc);
        const int32_t bottom = std::min(srcHeight, fromImage.height - ySrc);
        if (right > left && bottom > top)
            for (int32_t y = 0; y < srcHeight; ++y)
                for (int32_t x = 0; x < srcWidth; ++x)
                    if (x < left || x >= right || y < top || y >= bottom)
                        std::memset(white.data() + (size_t(y) * size_t(srcWidth) + size_t(x)) * 4, 0, 4);
        // Without any overlap the probe is not drawn and stays 0, so no pixel is mixed.
        if (right > left && bottom > top)
            DrawPixels(probeImage, whiteImage, 0, 0, srcWidth, srcHeight, whole, RasterMode{});
        // One byte a pixel is enough, since the white picture has the same value in all four.
        for (size_t i = 0; i < reached.size(); ++i) reached[i] = probe[i * 4];
    }
    if (!DrawPixels(overImage, from->Image(), xSrc, ySrc, srcWidth, srcHeight, whole, RasterMode{}))
        return Fail(win32::kErrorInvalidParameter, false);
    const PixelImage targetImage = target->Image();
    Point corners[3] = {{xDest, yDest}, {xDest + width, yDest}, {xDest, yDest + height}};
    // The target rectangle is read without scaling, so that `over` and `under` match pixel for
    // pixel.
    if (!DrawPixels(underImage, targetImage, xDest, yDest, width, height, whole, RasterMode{}))
        return Fail(win32::kErrorInvalidParameter, false);
    // Target pixels outside the target bitmap are not written back whatever the copy holds.
    for (size_t i = 0; i < reached.size(); ++i)
        if (reached[i] != 0) mix(over.data() + i * 4, under.data() + i * 4);
    const ClipKeeper clip(dest, targetImage, corners);
    // The whole copy is written, mixed or not; pixels that had no source go back as they were
    // read.
    return DrawPixels(targetImage, underImage, 0, 0, width, height, corners, RasterMode{});
}

uint8_t Mixed(uint32_t top, uint32_t bottom, uint32_t topWeight, uint32_t bottomWeight) {
    // Weights out of 255 * 255; rounded to the nearest integer.
    const uint32_t sum = top * topWeight + bottom * bottomWeight;
    // Half the divisor is added before dividing. Top 200 at weight 32640 over bottom 100 at 32385
    // gives 9766500, which becomes 150. The cap is for weights that add up to more than 255 * 255,
    // possible with a source that has its own alpha.
    return uint8_t(std::min<uint32_t>(255, (sum + 255 * 255 / 2) / (255 * 255)));
}

} // namespace

bool TransparentBlt(HDC dest, int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight, HDC source,
                    int32_t xSrc, int32_t ySrc, int32_t srcWidth, int32_t srcHeight, uint32_t transparent) {
    const RgbQuad key = Quad(transparent);
    return MixPixels(dest, xDest, yDest, destWidth, destHeight, source, xSrc, ySrc, srcWidth, srcHeight,
                     [&](const uint8_t* over, uint8_t* under) {
                         // Compared after stretching and on the three colour bytes only. Matching
                         // pixels leave the target's copy alone; the others replace its colours
                         // and not its fourth byte.
                         if (over[0] == key.blue && over[1] == key.green && over[2] == key.red) return;
                         std::memcpy(under, over, 3);
                     });
}

bool AlphaBlend(HDC dest, int32_t xDest, int32_t yDest, int32_t destWidth, int32_t destHeight, HDC source,
                int32_t xSrc, int32_t ySrc, int32_t srcWidth, int32_t srcHeight, BlendFunction blend) {
    // Source-over is the only operation, and the source's own alpha is the only format bit taken.
    if (blend.blendOp != kAcSrcOver || blend.blendFlags != 0 || (blend.alphaFormat & ~kAcSrcAlpha) != 0)
        return Fail(win32::kErrorInvalidParameter, false);
    const uint32_t constant = blend.sourceConstantAlpha;
    const bool ownAlpha = (blend.alphaFormat & kAcSrcAlpha) != 0;
    return MixPixels(dest, xDest, yDest, destWidth, destHeight, source, xSrc, ySrc, srcWidth, srcHeight,
                     [&](const uint8_t* over, uint8_t* under) {
                         // The colour is weighted by the constant alone, because a source with its
                         // own alpha carries colours already multiplied by it. With constant 255
                         // and alpha 128 the source weighs 65025 and the target 65025 - 32640 =
                         // 32385.
                         const uint32_t coverage = ownAlpha ? over[3] * constant : 255 * constant;
                         for (int channel = 0; channel < 3; ++channel)
                             under[channel] =
                                 Mixed(over[channel], under[channel], constant * 255, 255 * 255 - coverage);
                     });
}

bool GdiFlush() {
    // Draws are finished when their calls return, so nothing is waiting.
    return true;
}

void RecordBlitsForTesting(bool on) {
    BlitRecord& record = Blits();
    std::lock_guard<std::mutex> lock(record.mutex);
    record.on = on;
    // Cleared when switching on and off alike: a test must read its records before it ends the
    // recording.
    record.calls.clear();
}

uint32_t RecordedBlitCount() {
    BlitRecord& record = Blits();
    std::lock_guard<std::mutex> lock(record.mutex);
    return uint32_t(record.calls.size());
}

bool RecordedBlit(uint32_t index, BlitCall* call) {
    BlitRecord& record = Blits();
    std::lock_guard<std::mutex> lock(record.mutex);
    // Leaves `call` untouched and sets no last error.
    if (index >= record.calls.size() || call == nullptr) return false;
    *call = record.calls[index];
    return true;
}

uint32_t GetPixel(HDC dc, int32_t x, int32_t y) {
    auto bitmap = Objects().SelectedBitmap(Id(dc));
    if (!bitmap) return Fail(win32::kErrorInvalidHandle, kClrInvalid);
    const PixelImage source = bitmap->Image();
    // A point outside the bitmap is an ordinary answer, not an error, so the last error stays as
    // it was; the same holds for a point outside the clip.
    if (x < 0 || y < 0 || x >= source.width || y >= source.height) return kClrInvalid;
    std::vector<Rect> clip;
    // A false answer means the dc has no clip and every pixel can be read. A clip with no
    // rectangles hides them all, since none_of is true for an empty list.
    if (detail::ClipDeviceRectangles(dc, clip) && std::none_of(clip.begin(), clip.end(), [&](const Rect& r) {
            return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        }))
        return kClrInvalid;
    // The pixel drawn into a one-pixel picture of bytes blue, green, red: the raster's own reading
    // of every layout.
    uint8_t bytes[4] = {};
    PixelImage one;
    one.top = bytes;
    one.stride = 4;
    one.width = one.height = 1;
    one.layout = PixelLayout::Bgrx32;
    const Point corners[3] = {{0, 0}, {1, 0}, {0, 1}};
    if (!DrawPixels(one, source, x, y, 1, 1, corners, RasterMode{})) return kClrInvalid;
    // Puts red back in the lowest byte: blue 0, green 128, red 255 gives 0x000080FF.
    return uint32_t(bytes[2]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[0]) << 16;
}

bool GetDCImage(HDC dc, PixelImage& image) {
    auto bitmap = Objects().SelectedBitmap(Id(dc));
    if (!bitmap) return Fail(win32::kErrorInvalidHandle, false);
    // The view does not keep the bitmap alive; it holds good only until the bitmap is deleted or,
    // for a screen dc, replaced by FitScreen.
    image = bitmap->Image();
    return true;
}

int32_t GetClipBox(HDC dc, Rect* rect) {
    auto bitmap = Objects().SelectedBitmap(Id(dc));
    if (!bitmap || !rect) return Fail(win32::kErrorInvalidHandle, 0);
    const PixelImage image = bitmap->Image();
    // Starts as the whole bitmap and is cut by the clip's box: 0 to 100 against 20 to 150 leaves
    // 20 to 100.
    Rect box{0, 0, image.width, image.height};
    Rect clip;
    if (detail::ClipDeviceBox(dc, clip))
        box = Rect{std::max(box.left, clip.left), std::max(box.top, clip.top),
                   std::min(box.right, clip.right), std::min(box.bottom, clip.bottom)};
    // Nothing is left to draw on: the answer is an empty rectangle and kNullRegion, which is not
    // the failure value path above.
    if (box.right <= box.left || box.bottom <= box.top) {
        *rect = Rect{};
        return kNullRegion;
    }
    const Point origin = Objects().FindDc(Id(dc))->windowOrigin;
    *rect = Rect{box.left + origin.x, box.top + origin.y, box.right + origin.x, box.bottom + origin.y};
    return kSimpleRegion;
}

bool SetWindowOrgEx(HDC dc, int32_t x, int32_t y, Point* previous) {
    auto found = Objects().FindDc(Id(dc));
    if (!found) return Fail(win32::kErrorInvalidHandle, false);
    const Point old = std::exchange(found->windowOrigin, Point{x, y});
    if (previous) *previous = old;
    return true;
}

bool GetWindowOrgEx(HDC dc, Point* origin) {
    auto found = Objects().FindDc(Id(dc));
    if (!found || !origin) return Fail(win32::kErrorInvalidHandle, false);
    *origin = found->windowOrigin;
    return true;
}

bool SetViewportOrgEx(HDC dc, int32_t x, int32_t y, Point* previous) {
    auto found = Objects().FindDc(Id(dc));
    if (!found) return Fail(win32::kErrorInvalidHandle, false);
    const Point old = std::exchange(found->viewportOrigin, Point{x, y});
    if (previous) *previous = old;
    return true;
}

namespace {

// value * numerator / denominator rounded to the nearest (halves away from zero).
int32_t ScaleRounded(int64_t value, int64_t numerator, int64_t denominator) {
    // Moves the sign to the numerator, so that the rounding below can add half of a positive
    // divisor. The denominator must not be 0; SetExtent sees to that.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const int64_t product = value * numerator;
    // Rounds the magnitude and puts the sign back: 7 x 1 / 2 gives 4 and -7 x 1 / 2 gives -4,
    // where plain division would cut both towards 0.
    return static_cast<int32_t>(product >= 0 ? (product + denominator / 2) / denominator
                                             : -((-product + denominator / 2) / denominator));
}

// Points from one space into the other: minus the from-origin, times the to-extent over the
// from-extent, plus the to-origin.
bool MapPoints(HDC dc, Point* points, int32_t count, bool toDevice) {
    auto found = Objects().FindDc(Id(dc));
    // Null points pass when count is 0 or less, since the loop then does nothing.
    if (!found || (count > 0 && !points)) return Fail(win32::kErrorInvalidHandle, false);
    // Swapping the two sides makes DPtoLP the inverse of LPtoDP, rounding aside. With window
    // origin 10 and extent 100, viewport origin 5 and extent 200, x 60 maps to 50 x 200 / 100 + 5
    // = 105, and 105 maps back to 60.
    const Point& fromOrigin = toDevice ? found->windowOrigin : found->viewportOrigin;
    const Point& toOrigin = toDevice ? found->viewportOrigin : found->windowOrigin;
    const Point& fromExtent = toDevice ? found->windowExtent : found->viewportExtent;
    const Point& toExtent = toDevice ? found->viewportExtent : found->windowExtent;
    for (int32_t i = 0; i < count; ++i) {
        points[i].x = ScaleRounded(points[i].x - fromOrigin.x, toExtent.x, fromExtent.x) + toOrigin.x;
        points[i].y = ScaleRounded(points[i].y - fromOrigin.y, toExtent.y, fromExtent.y) + toOrigin.y;
    }
    return true;
}

} // namespace

bool LPtoDP(HDC dc, Point* points, int32_t count) {
    return MapPoints(dc, points, count, true);
}

bool DPtoLP(HDC dc, Point* points, int32_t count) {
    return MapPoints(dc, points, count, false);
}

int32_t SetMapMode(HDC dc, int32_t mode) {
    auto found = Objects().FindDc(Id(dc));
    if (!found) return Fail(win32::kErrorInvalidHandle, 0);
    if (mode != kMmText && mode != kMmAnisotropic) return Fail(win32::kErrorInvalidParameter, 0);
    // Returning to kMmText drops any scaling. A change to kMmAnisotropic keeps the current extents
    // until SetExtent stores others.
    if (mode == kMmText) found->windowExtent = found->viewportExtent = Point{1, 1};
    return std::exchange(found->mapMode, mode);
}

int32_t GetMapMode(HDC dc) {
    auto found = Objects().FindDc(Id(dc));
    if (!found) return Fail(win32::kErrorInvalidHandle, 0);
    return found->mapMode;
}

namespace {

bool SetExtent(HDC dc, Point DcState::*extent, int32_t x, int32_t y, Point* previous) {
    auto found = Objects().FindDc(Id(dc));
    if (!found) return Fail(win32::kErrorInvalidHandle, false);
    // Extents are the divisors of MapPoints, so 0 is refused in either mode.
    if (x == 0 || y == 0) return Fail(win32::kErrorInvalidParameter, false);
    if (previous) *previous = (*found).*extent;
    // In kMmText the call still succeeds and reports the present extent, but stores nothing, which
    // keeps the scale at 1.
    if (found->mapMode == kMmAnisotropic) (*found).*extent = Point{x, y};
    return true;
}

bool GetExtent(HDC dc, Point DcState::*extent, Point* out) {
    auto found = Objects().FindDc(Id(dc));
    if (!found || !out) return Fail(win32::kErrorInvalidHandle, false);
    *out = (*found).*extent;
    return true;
}

} // namespace

bool SetWindowExtEx(HDC dc, int32_t x, int32_t y, Point* previous) {
    return SetExtent(dc, &DcState::windowExtent, x, y, previous);
}

bool SetViewportExtEx(HDC dc, int32_t x, int32_t y, Point* previous) {
    return SetExtent(dc, &DcState::viewportExtent, x, y, previous);
}

bool GetWindowExtEx(HDC dc, Point* extent) {
    return GetExtent(dc, &DcState::windowExtent, extent);
}

bool GetViewportExtEx(HDC dc, Point* extent) {
    return GetExtent(dc, &DcState::viewportExtent, extent);
}

int32_t SetGraphicsMode(HDC dc, int32_t mode) {
    auto found = Objects().FindDc(Id(dc));
    if (!found) return Fail(win32::kErrorInvalidHandle, 0);
    if (mode != kGmCompatible && mode != kGmAdvanced) return Fail(win32::kErrorInvalidParameter, 0);
    // Only the mode changes: a world transform set in kGmAdvanced stays stored after the switch
    // back.
    return std::exchange(found->graphicsMode, mode);
}

bool SetWorldTransform(HDC dc, const XForm* transform) {
    auto found = Objects().FindDc(Id(dc));
    if (!found) return Fail(win32::kErrorInvalidHandle, false);
    if (!transform || found->graphicsMode != kGmAdvanced) return Fail(win32::kErrorInvalidParameter, false);
    found->worldTransform = *transform;
    return true;
}

bool GetWorldTransform(HDC dc, XForm* transform) {
    auto found = Objects().FindDc(Id(dc));
    if (!found || !transform) return Fail(win32::kErrorInvalidHandle, false);
    *transform = found->worldTransform;
    return true;
}

int32_t SaveDC(HDC dc) {
    auto found = Objects().FindDc(Id(dc));
    if (!found) return Fail(win32::kErrorInvalidHandle, 0);
    // Copies only the DcState part, so the selected bitmap and the stack itself are not saved. The
    // answer is the new depth, counted from 1, which RestoreDC takes as a level.
    found->saved.push_back(static_cast<const DcState&>(*found));
    return int32_t(found->saved.size());
}

bool RestoreDC(HDC dc, int32_t saved) {
    auto found = Objects().FindDc(Id(dc));
    if (!found) return Fail(win32::kErrorInvalidHandle, false);
    const int32_t depth = int32_t(found->saved.size());
    // Negative values count back from the newest: at depth 3, -1 is level 3 and -3 is level 1. A
    // value of 0 gives level 0 and is refused below.
    const int32_t level = saved < 0 ? depth + 1 + saved : saved;
    if (level < 1 || level > depth) return Fail(win32::kErrorInvalidParameter, false);
    static_cast<DcState&>(*found) = found->saved[size_t(level - 1)];
    // Drops the restored level and all above it, after the copy has been taken: restoring level 2
    // of 3 leaves one.
    found->saved.resize(size_t(level - 1));
    return true;
}

bool GetDCOrgEx(HDC dc, Point* origin) {
    if (!Objects().SelectedBitmap(Id(dc)) || !origin) return Fail(win32::kErrorInvalidHandle, false);
    *origin = Point{0, 0};
    return true;
}

} // namespace gdi

namespace gdi {

HBITMAP CreateBitmapIndirect(const BitmapDescription* description) {
    if (!description) return Fail<HBITMAP>(win32::kErrorInvalidParameter, nullptr);
    // widthBytes is not consulted: CreateBitmap works out the row size from the width and takes
    // the rows as padded to 16 bits.
    return CreateBitmap(description->width, description->height, description->planes, description->bitsPixel,
                        description->bits);
}

HBITMAP CreateDIBitmap(HDC dc, const BitmapInfoHeader* header, uint32_t init, const void* bits,
                       const void* info, uint32_t usage) {
    if (!header) return Fail<HBITMAP>(win32::kErrorInvalidParameter, nullptr);
    const int32_t height = header->height < 0 ? -header->height : header->height;
    HBITMAP bitmap = CreateCompatibleBitmap(dc, header->width, height);
    // Without kCbmInit the new bitmap is returned still zeroed, and `bits` and `info` are not
    // looked at.
    if (!bitmap || !(init & kCbmInit)) return bitmap;
    // The pixels go through a temporary dc and StretchDIBits, which converts them to the screen's
    // depth and top-down order. Refusals set for tests count this dc as a creation of its own.
    HDC scratch = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = scratch ? SelectObject(scratch, bitmap) : nullptr;
    // The extents come from `header`, the pixel layout from `info`; both are needed when the
    // bitmap is to be filled.
    const bool copied = previous && StretchDIBits(scratch, 0, 0, header->width, height, 0, 0, header->width,
                                                  height, bits, info, usage, kSrcCopy) != 0;
    // Releases the bitmap from the dc, so the caller gets one that can be selected, and
    // DeleteObject below does not refuse it.
    if (previous) SelectObject(scratch, previous);
    if (scratch) DeleteDC(scratch);
    if (!copied) {
        // The caller never sees this handle, so the bitmap has to go here.
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

namespace {

// A bitmap resource checked against its own size: its header (in a copy padded by the largest masks and
// table the reader may look at) and where its pixels begin. False with the last error set.
bool ReadBitmapResource(void* module, const char* name, std::vector<uint8_t>& info, detail::DibFormat& format,
                        const uint8_t** pixels) {
    win32::HRSRC found = win32::FindResourceA(module, name, win32::MakeIntResourceA(kResourceTypeBitmap));
    if (found == nullptr) return false;
    const auto* data = static_cast<const uint8_t*>(win32::LockResource(win32::LoadResource(module, found)));
    const uint32_t size = win32::SizeofResource(module, found);
    uint32_t headerSize = 0;
    // The size is tested before the header's first four bytes are read, and the order of the
    // conditions keeps it so.
    if (data == nullptr || size < 4 || (std::memcpy(&headerSize, data, 4), headerSize > size) ||
        (headerSize != sizeof(BitmapCoreHeader) && headerSize < sizeof(BitmapInfoHeader)))
        return Fail(win32::kErrorInvalidParameter, false);
    // ReadDibFormat is not told how long its input is. The zeros give it room for 12 bytes of
    // masks and 1024 of table behind a header that ends where the resource does.
    info.assign(size_t(size) + 3 * sizeof(uint32_t) + 256 * sizeof(RgbQuad), 0);
    std::memcpy(info.data(), data, size);
    if (!detail::ReadDibFormat(info.data(), format)) return Fail(win32::kErrorInvalidParameter, false);
    const uint64_t tableBytes = uint64_t(format.tableEntries) * (format.core ? 3 : 4);
    const uint64_t pixelsAt = uint64_t(format.headerSize) + tableBytes;
    // The first test keeps the subtraction in the second from wrapping. A 40-byte header with 16
    // entries puts the pixels at 104, so a resource of 200 bytes has 96 for them.
    if (pixelsAt > size || format.imageBytes > size - pixelsAt)
        return Fail(win32::kErrorInvalidParameter, false);
    *pixels = data + pixelsAt;
    // The pixels point into the resource, not into `info`, so they do not depend on the padded
    // copy.
    return true;
}

} // namespace

HBITMAP LoadBitmapA(void* module, const char* name) {
    std::vector<uint8_t> info;
    detail::DibFormat format;
    const uint8_t* pixels = nullptr;
    if (!ReadBitmapResource(module, name, info, format, &pixels)) return nullptr;
    // Only width and height are filled in, since CreateDIBitmap reads nothing else from it; the
    // layout comes from `info`.
    BitmapInfoHeader header;
    header.width = format.width;
    header.height = format.height;
    // The result has the screen's depth, whereas LoadBitmapSection keeps the resource's own
    // format.
    return CreateDIBitmap(nullptr, &header, kCbmInit, pixels, info.data(), kDibRgbColors);
}

HBITMAP LoadBitmapSection(void* module, const char* name) {
    std::vector<uint8_t> info;
    detail::DibFormat format;
    const uint8_t* pixels = nullptr;
    if (!ReadBitmapResource(module, name, info, format, &pixels)) return nullptr;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, info.data(), kDibRgbColors, &bits, nullptr, 0);
    // CreateDIBSection reads the same header bytes again and arrives at the same imageBytes, so
    // the copy fills the section's memory exactly. Both sides have the same layout and row order,
    // so no conversion is needed.
    if (section != nullptr) std::memcpy(bits, pixels, size_t(format.imageBytes));
    return section;
}

} // namespace gdi
