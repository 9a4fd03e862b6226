// The scroll sequence engine of rolls and crawls: the ease-in, constant-speed, ease-out motion curve,
// the two resident pages in a frame-buffer set, and the frames and fields drawn by blending two
// neighbouring source lines (roll) or pixels (crawl) with an 8-bit weight.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "outside/morlane/Morlane.h"
#include "title/framework/MutexThreadSafe.h"

// Renders page number page into the buffer (width × height pixels, stride in bytes, B, G, R, A); called
// with the frame-buffer set's lock held.
using ScrollFillCallback = void (*)(int32_t page, uint8_t* buffer, int32_t width, int32_t height,
                                    int32_t stride, void* user);

// The position on the motion curve of distance d, duration t (duration <= 0: at d), at time, with
// the ease-in a and ease-out b (negative eases count as 0; they are shortened to fit the duration).
double ScrollCurvePosition(double distance, double duration, double time, double easeIn, double easeOut);

// The two page buffers of one sequence, one continuous picture: a roll's one below the other
// (two pages tall), a crawl's side by side (two pages wide). Page n lives in buffer n mod 2.
class FrameBufferSet {
public:
    // Never throws: pixel memory that cannot be had leaves the set without pixels (Allocated false).
    FrameBufferSet(int32_t width, int32_t height, bool crawl);
    ~FrameBufferSet();
    FrameBufferSet(const FrameBufferSet&) = delete;
    FrameBufferSet& operator=(const FrameBufferSet&) = delete;

    // Installing over an earlier callback clears the pixel memory first.
    void InstallFill(ScrollFillCallback fill, void* user);
    // Makes pages page and page + 1 resident and holds them, waiting while another pair holds a slot.
    void AcquirePages(int32_t page);
    void ReleasePages(int32_t page);

    bool Allocated() const { return pixels_ != nullptr; }
    // The two-page picture: its first pixel, row stride in bytes.
    const uint8_t* Picture() const { return pixels_.get(); }
    int32_t PictureStride() const { return crawl_ ? width_ * 8 : width_ * 4; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Crawl() const { return crawl_; }
    // For tests: how many times the fill callback ran.
    int64_t Fills() const { return fills_; }

private:
    struct Slot {
        int32_t page = -1;
        int32_t holds = 0;
    };
    uint8_t* Buffer(int32_t slot) {
        return pixels_.get() + (crawl_ ? size_t(slot) * size_t(width_) * 4
                                       : size_t(slot) * size_t(width_) * size_t(height_) * 4);
    }

    Lumaret::Implementation::MutexThreadSafe lock_;
    const morlane::SysHandle releaseEvent_; // auto-reset
    Slot slots_[2];
    const int32_t width_;
    const int32_t height_;
    const bool crawl_;
    size_t bytes_;                      // of both pages
    std::unique_ptr<uint8_t[]> pixels_; // zeroed; null when it could not be had
    ScrollFillCallback fill_ = nullptr;
    void* user_ = nullptr;
    int64_t fills_ = 0; // under the lock
};

struct ScrollSequence {
    int32_t distance = 0;
    double easeIn = 0;
    double easeOut = 0;
    FrameBufferSet* buffers = nullptr;
    int32_t fieldOrder = 0; // 0 whole frames; 1 even lines earlier; 2 odd lines earlier
};

// Null for a side that is not positive or passes the document library's largest frame side, or when
// the pages cannot be allocated (never throws). Makes the pixel routines ready and renders pages 0 and 1
// ahead.
ScrollSequence* CreateScrollSequence(int32_t width, int32_t height, int32_t fieldOrder, bool crawl,
                                     int32_t distance, double easeIn, double easeOut, ScrollFillCallback fill,
                                     void* user);
void DestroyScrollSequence(ScrollSequence* sequence);

// A buffer wider or taller than one page is drawn only over the page's width and height.
void RenderScrollFrame(ScrollSequence* sequence, uint8_t* pixels, int32_t width, int32_t height,
                       int32_t stride, double frame, double frameCount);
// Lines 0, 2, 4 ... (even) or 1, 3, 5 ... into consecutive rows of the buffer.
void RenderScrollField(ScrollSequence* sequence, uint8_t* pixels, int32_t width, int32_t height,
                       int32_t stride, double frame, double frameCount, bool even);
