// Host pixel buffers, their table by index, copies and depth conversions into 32-bit pixels, rectangle
// mapping and profiling marks. Scaled copies go through the outside scaler library.
#include "outside/host/Ivrane.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "outside/tembrel/Tembrel.h"

namespace host {

// Holds pictures bottom-up in storage each buffer owns, and converts raw pixel rows between
// depths. Code that works on a Vrpix counts rows from the top and goes through At, with
// coordinates first cut by Clip or tested. The conversions take bare addresses instead and share
// EachRow, each supplying the work for one row. One mutex guards the index table and the profiling
// marks, but not pixels, lock counts or field bases. The table does not own its buffers;
// vrpixDispose takes a buffer out of it before freeing the memory.
struct Vrpix {
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    int32_t fieldBase = 0;
    int32_t locks = 0;
    std::vector<uint8_t> pixels;
};

namespace {

// At this limit a row has 65,536 bytes and a whole buffer 2^30, so row steps and sizes still fit
// 32-bit signed numbers.
constexpr int32_t kMostSide = 16384;
constexpr size_t kMostMarks = 4096;

std::mutex g_pixelsMutex;
// Buffers still to be refused; atomic because vrpixNew reads it without taking the mutex.
std::atomic<int32_t> g_failBuffers{0};
std::vector<Vrpix*> g_table; // index n is g_table[n - 1]; null once forgotten
std::vector<std::pair<int32_t, int32_t>> g_marks;

// The rectangle cut to the buffer; false when nothing is left.
bool Clip(const Vrpix& pixels, const Rect& rect, Rect& clipped) {
    clipped.left = std::max(rect.left, 0);
    clipped.top = std::max(rect.top, 0);
    clipped.right = std::min(rect.right, pixels.width);
    clipped.bottom = std::min(rect.bottom, pixels.height);
    // Rectangles wholly outside the buffer, and inverted ones, end with left >= right or top >=
    // bottom and are refused here.
    return clipped.left < clipped.right && clipped.top < clipped.bottom;
}

// The address of picture row y (counted from the top) at column x.
uint8_t* At(Vrpix& pixels, int32_t x, int32_t y) {
    // Nothing is checked, so x and y must lie inside the picture. In a 4 x 4 buffer with 16-byte
    // rows, column 1 of the top row is at 3 * 16 + 4 = 52.
    return pixels.pixels.data() + size_t(pixels.height - 1 - y) * size_t(pixels.rowBytes) + size_t(x) * 4;
}

// Hands convert the start of each row pair, so padding at row ends is never touched. The steps are
// signed, and a negative one walks up from a last row. A null address or a height of 0 or less
// converts nothing.
template <typename Convert>
void EachRow(const void* source, int32_t sourceRowBytes, void* destination, int32_t destinationRowBytes,
             int32_t height, Convert convert) {
    if (source == nullptr || destination == nullptr) return;
    const auto* from = static_cast<const uint8_t*>(source);
    auto* to = static_cast<uint8_t*>(destination);
    for (int32_t row = 0; row < height; ++row)
        convert(from + ptrdiff_t(row) * sourceRowBytes, to + ptrdiff_t(row) * destinationRowBytes);
}

} // namespace

void FailNewBuffersForTesting(int32_t count) {
    g_failBuffers.store(count);
}

Vrpix* vrpixNew(int32_t width, int32_t height) {
    // The first test keeps ordinary calls from counting below zero; the second decides between
    // threads that both saw the last refusal pending.
    if (g_failBuffers.load() > 0 && g_failBuffers.fetch_sub(1) > 0) return nullptr;
    if (width < 1 || height < 1 || width > kMostSide || height > kMostSide) return nullptr;
    auto* pixels = new (std::nothrow) Vrpix();
    if (pixels == nullptr) return nullptr;
    pixels->width = width;
    pixels->height = height;
    pixels->rowBytes = width * 4;
    // The nothrow new covers only the structure. The vector still throws when memory is short, and
    // the structure must then be freed before answering null.
    try {
        pixels->pixels.assign(size_t(width) * size_t(height) * 4, 0);
    } catch (const std::bad_alloc&) {
        delete pixels;
        return nullptr;
    }
    return pixels;
}

void vrpixDispose(Vrpix* pixels) {
    if (pixels == nullptr) return;
    {
        std::lock_guard lock(g_pixelsMutex);
        // Replaces every entry, since the same buffer may have been entered more than once. Its
        // indexes answer null from here on, and only then is the memory freed.
        std::replace(g_table.begin(), g_table.end(), pixels, static_cast<Vrpix*>(nullptr));
    }
    delete pixels;
}

uint8_t* vrpixGetPixels(Vrpix* pixels) {
    return pixels != nullptr ? pixels->pixels.data() : nullptr;
}

int32_t vrpixGetRowbytes(const Vrpix* pixels) {
    return pixels != nullptr ? pixels->rowBytes : 0;
}

Rect vrpixGetBounds(const Vrpix* pixels) {
    return pixels != nullptr ? Rect{0, 0, pixels->width, pixels->height} : Rect{};
}

int32_t vrpixCopy(Vrpix* source, const Rect* sourceRect, Vrpix* destination, const Rect* destinationRect) {
    if (source == nullptr || destination == nullptr || sourceRect == nullptr || destinationRect == nullptr)
        return -1;
    Rect from;
    Rect to;
    // Each rectangle is cut on its own, and the scale follows from what is left: a 100-wide source
    // going to a destination cut to 60 columns is squeezed into those 60, not cropped.
    if (!Clip(*source, *sourceRect, from) || !Clip(*destination, *destinationRect, to)) return -1;
    const int32_t fromWidth = from.right - from.left;
    const int32_t fromHeight = from.bottom - from.top;
    const int32_t toWidth = to.right - to.left;
    const int32_t toHeight = to.bottom - to.top;
    // Equal sizes bypass the scaler, so all four bytes of each pixel arrive unchanged.
    if (fromWidth == toWidth && fromHeight == toHeight) {
        for (int32_t row = 0; row < toHeight; ++row)
            std::memmove(At(*destination, to.left, to.top + row), At(*source, from.left, from.top + row),
                         size_t(toWidth) * 4);
        return 0;
    }
    // Rows run upward in memory from each rectangle's top row.
    return Tembrel(0, tembrel::kCodeBgra, At(*source, from.left, from.top), -source->rowBytes, fromWidth,
                   fromHeight, tembrel::kCodeBgra, At(*destination, to.left, to.top), -destination->rowBytes,
                   toWidth, toHeight, 0, 1) == 0
               ? 0
               : -1;
}

uint32_t vrpixGetPixel(const Vrpix* pixels, int32_t x, int32_t y) {
    if (pixels == nullptr || x < 0 || y < 0 || x >= pixels->width || y >= pixels->height) return 0;
    // At takes a writable buffer; the cast only serves to reuse it, and nothing is written.
    const uint8_t* at = At(const_cast<Vrpix&>(*pixels), x, y);
    // Built byte by byte, so the value does not depend on the machine's byte order: B 10, G 20, R
    // 30, A 255 gives 0xFF1E140A.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void SmoothAlpha(uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height) {
    if (pixels == nullptr || width < 1 || height < 1) return;
    // Alpha is the fourth byte of a pixel. The row offset is computed in pointer width, so a
    // negative rowBytes also works.
    const auto alpha = [&](int32_t x, int32_t y) -> uint8_t& {
        return pixels[ptrdiff_t(y) * rowBytes + ptrdiff_t(x) * 4 + 3];
    };
    // One line of alpha values at a time, smoothed from its unsmoothed copy.
    std::vector<uint8_t> line(size_t(std::max(width, height)));
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) line[size_t(x)] = alpha(x, y);
        for (int32_t x = 0; x < width; ++x) {
            // Clamping the index makes an edge pixel its own missing neighbour, so the weights
            // still add up to 4.
            const int32_t left = line[size_t(std::max(x - 1, 0))];
            const int32_t right = line[size_t(std::min(x + 1, width - 1))];
            alpha(x, y) = uint8_t((left + 2 * line[size_t(x)] + right + 2) / 4);
        }
    }
    // The columns work on the result of the row pass, so diagonal neighbours count too. A lone 255
    // among zeros ends as 64, with 32 beside, above and below it and 16 at the corners.
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t y = 0; y < height; ++y) line[size_t(y)] = alpha(x, y);
        for (int32_t y = 0; y < height; ++y) {
            const int32_t above = line[size_t(std::max(y - 1, 0))];
            const int32_t below = line[size_t(std::min(y + 1, height - 1))];
            alpha(x, y) = uint8_t((above + 2 * line[size_t(y)] + below + 2) / 4);
        }
    }
}

void vrpixLock(Vrpix* pixels) {
    if (pixels != nullptr) ++pixels->locks;
}

void vrpixUnlock(Vrpix* pixels) {
    // An unlock without a matching lock leaves the count at 0 instead of taking it negative.
    if (pixels != nullptr && pixels->locks > 0) --pixels->locks;
}

int32_t vrpixLockCount(const Vrpix* pixels) {
    return pixels != nullptr ? pixels->locks : 0;
}

int32_t GetPixFieldbase(const Vrpix* pixels) {
    return pixels != nullptr ? pixels->fieldBase : 0;
}

void SetPixFieldbase(Vrpix* pixels, int32_t fieldBase) {
    if (pixels != nullptr) pixels->fieldBase = fieldBase;
}

int16_t pwEnterVrpix(Vrpix* pixels) {
    std::lock_guard lock(g_pixelsMutex);
    // The limit keeps every index within a positive int16_t, which leaves 0 free to mean that
    // nothing was entered.
    if (pixels == nullptr || g_table.size() >= 0x7FFF) return 0;
    // Slots are never reused: after entering one buffer and forgetting index 1, the next gets 2.
    // An old index therefore cannot reach a newer buffer, but each entry uses up one of the 32,767
    // numbers for good.
    g_table.push_back(pixels);
    return int16_t(g_table.size());
}

void pwForgetVrpix(int16_t index) {
    std::lock_guard lock(g_pixelsMutex);
    // Only the slot is emptied; the buffer itself lives on until vrpixDispose.
    if (index >= 1 && size_t(index) <= g_table.size()) g_table[size_t(index - 1)] = nullptr;
}

Vrpix* pwGetVrpix(int16_t index) {
    std::lock_guard lock(g_pixelsMutex);
    // The mutex covers the lookup only, so the caller must see to it that the buffer is not
    // disposed while the pointer is in use.
    return index >= 1 && size_t(index) <= g_table.size() ? g_table[size_t(index - 1)] : nullptr;
}

void Copy32(const void* source, int32_t sourceRowBytes, void* destination, int32_t destinationRowBytes,
            int32_t width, int32_t height) {
    // A negative width would turn into a huge size_t in the memcpy. The conversions that loop over
    // x need no such test.
    if (width <= 0) return;
    EachRow(source, sourceRowBytes, destination, destinationRowBytes, height,
            [width](const uint8_t* from, uint8_t* to) { std::memcpy(to, from, size_t(width) * 4); });
}

void Con32ToQ32(const void* source, int32_t sourceRowBytes, void* destinationBottom,
                int32_t destinationRowBytes, int32_t width, int32_t height) {
    // The null test has to come before the address arithmetic, because EachRow would see only the
    // shifted address, which is no longer null.
    if (width <= 0 || height <= 0 || destinationBottom == nullptr) return;
    // The source's top row is the destination's highest one: walk the destination down from it.
    auto* top = static_cast<uint8_t*>(destinationBottom) + ptrdiff_t(height - 1) * destinationRowBytes;
    // With 3 rows 40 bytes apart, the source rows land at offsets 80, 40 and 0 from the bottom
    // address.
    EachRow(source, sourceRowBytes, top, -destinationRowBytes, height,
            [width](const uint8_t* from, uint8_t* to) {
                for (int32_t x = 0; x < width; ++x, from += 4, to += 4) {
                    // The four bytes are reversed. to[0] is written before from[0] is read, so
                    // source and destination must not be the same memory.
                    to[0] = from[3];
                    to[1] = from[2];
                    to[2] = from[1];
                    to[3] = from[0];
                }
            });
}

void DepthCon24To32(const void* source, int32_t sourceRowBytes, void* destination,
                    int32_t destinationRowBytes, int32_t width, int32_t height) {
    EachRow(source, sourceRowBytes, destination, destinationRowBytes, height,
            [width](const uint8_t* from, uint8_t* to) {
                // Each pixel grows from 3 to 4 bytes, so the output would overtake unread input if
                // both shared one row.
                for (int32_t x = 0; x < width; ++x, from += 3, to += 4) {
                    to[0] = from[0];
                    to[1] = from[1];
                    to[2] = from[2];
                    to[3] = 255;
                }
            });
}

void DepthCon16To32(const void* source, int32_t sourceRowBytes, void* destination,
                    int32_t destinationRowBytes, int32_t width, int32_t height) {
    EachRow(source, sourceRowBytes, destination, destinationRowBytes, height,
            [width](const uint8_t* from, uint8_t* to) {
                for (int32_t x = 0; x < width; ++x, from += 2, to += 4) {
                    const uint32_t pixel = uint32_t(from[0] | from[1] << 8);
                    // Five bits widened to eight by repeating their top bits.
                    const auto widen = [](uint32_t five) { return uint8_t(five << 3 | five >> 2); };
                    // Blue sits in the lowest five bits and red in bits 10 to 14: the bytes 0x00,
                    // 0x7C form 0x7C00, which is red 255 with green and blue 0.
                    to[0] = widen(pixel & 0x1F);
                    to[1] = widen((pixel >> 5) & 0x1F);
                    to[2] = widen((pixel >> 10) & 0x1F);
                    to[3] = 255;
                }
            });
}

void DepthCon32To24(const void* source, int32_t sourceRowBytes, void* destination,
                    int32_t destinationRowBytes, int32_t width, int32_t height) {
    EachRow(source, sourceRowBytes, destination, destinationRowBytes, height,
            [width](const uint8_t* from, uint8_t* to) {
                // Alpha is lost here; going back through DepthCon24To32 gives 255 whatever it was.
                for (int32_t x = 0; x < width; ++x, from += 4, to += 3) std::memcpy(to, from, 3);
            });
}

void DepthCon32To16(const void* source, int32_t sourceRowBytes, void* destination,
                    int32_t destinationRowBytes, int32_t width, int32_t height) {
    EachRow(source, sourceRowBytes, destination, destinationRowBytes, height,
            [width](const uint8_t* from, uint8_t* to) {
                for (int32_t x = 0; x < width; ++x, from += 4, to += 2) {
                    // The low three bits are cut off, not rounded: 7 becomes 0 and 255 becomes 31.
                    // Values widened by DepthCon16To32 come back to the same five bits, for
                    // example 132 to 16.
                    const uint32_t pixel =
                        uint32_t(from[0] >> 3) | uint32_t(from[1] >> 3) << 5 | uint32_t(from[2] >> 3) << 10;
                    // Storing the low byte first by hand keeps the layout independent of the
                    // machine's byte order.
                    to[0] = uint8_t(pixel);
                    to[1] = uint8_t(pixel >> 8);
                }
            });
}

void DepthCon8To32(const void* source, int32_t sourceRowBytes, void* destination, int32_t destinationRowBytes,
                   int32_t width, int32_t height, const uint8_t* colourTable) {
    if (colourTable == nullptr) return;
    EachRow(source, sourceRowBytes, destination, destinationRowBytes, height,
            [width, colourTable](const uint8_t* from, uint8_t* to) {
                for (int32_t x = 0; x < width; ++x, to += 4) {
                    // The index may be any byte value and is not checked, so the table needs all
                    // 1,024 bytes even for a picture of few colours.
                    const uint8_t* entry = colourTable + size_t(from[x]) * 4;
                    to[0] = entry[0];
                    to[1] = entry[1];
                    to[2] = entry[2];
                    to[3] = 255;
                }
            });
}

void MapRect(Rect* rect, const Rect* from, const Rect* to) {
    if (rect == nullptr || from == nullptr || to == nullptr) return;
    const int64_t fromWidth = from->right - from->left;
    const int64_t fromHeight = from->bottom - from->top;
    // A frame without width or height has no scale; the rectangle is left as it was instead of
    // dividing by zero.
    if (fromWidth == 0 || fromHeight == 0) return;
    const int64_t toWidth = to->right - to->left;
    const int64_t toHeight = to->bottom - to->top;
    const auto x = [&](int32_t value) {
        // Multiplying in 64 bits before dividing keeps the precision: from a frame 0 to 720 onto 0
        // to 320, 360 gives 160 and 5 gives 1600 / 720 = 2. Positions outside the frame are
        // carried on at the same scale.
        return int32_t(to->left + (value - from->left) * toWidth / fromWidth);
    };
    // Edges are mapped one by one, not as origin and size, so rectangles that share an edge still
    // share it after the rounding.
    const auto y = [&](int32_t value) {
        return int32_t(to->top + (value - from->top) * toHeight / fromHeight);
    };
    *rect = {x(rect->left), y(rect->top), x(rect->right), y(rect->bottom)};
}

void BenchmarkSet(int32_t group, int32_t mark) {
    std::lock_guard lock(g_pixelsMutex);
    // The latest marks only: a long import keeps setting them.
    if (g_marks.size() >= kMostMarks) g_marks.erase(g_marks.begin(), g_marks.begin() + kMostMarks / 2);
    g_marks.emplace_back(group, mark);
}

std::vector<std::pair<int32_t, int32_t>> BenchmarkMarks() {
    std::lock_guard lock(g_pixelsMutex);
    // The copy is made under the lock, so marks set later do not disturb the caller's list.
    return g_marks;
}

void ClearBenchmarkMarks() {
    std::lock_guard lock(g_pixelsMutex);
    g_marks.clear();
}

} // namespace host
