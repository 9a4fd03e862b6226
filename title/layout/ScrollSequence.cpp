// The scroll sequence engine.
#include "title/layout/ScrollSequence.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "title/document/model/Layout.h"
#include "title/framework/ScopedLocks.h"
#include "title/layers/common/AlphaBlend.h"
#include "title/layers/ulvane/Ulvane.h"

// Computes where a scroll stands at a given time and draws that position from two resident pages.
// A draw call turns its frame into one position, or two for interlaced frames, on the motion
// curve; DrawPosition then acquires the page under that position and the next one, blends
// neighbouring lines or pixels into the caller's buffer and releases the pair. The frame-buffer
// set fills missing pages through the installed callback, under its lock, and counts holds so that
// a page in use is not replaced. Positions must not be negative, since the page number selects the
// slot.
double ScrollCurvePosition(double distance, double duration, double time, double easeIn, double easeOut) {
    // A curve of no duration would divide 0 by 0: it stands at its end.
    if (duration <= 0) return distance;
    if (time < 0) return 0;
    if (time > duration) return distance;
    double a = std::max(easeIn, 0.0);
    double b = std::max(easeOut, 0.0);
    // The two eases never exceed the duration together. For a duration of 10 with eases 8 and 12,
    // b becomes 5 and then a becomes 5.
    if (b > duration) b = duration * 0.5;
    if (a > duration - b) a = duration - b;
    // The constant speed between the eases, chosen so that the whole curve covers the distance.
    // Distance 100, duration 10 and eases of 2 give 200 / 16 = 12.5; time 1 is then at 3.125, time
    // 5 at 50 and time 9 at 96.875.
    const double v = 2 * distance / (2 * duration - a - b);
    // An ease of 0 never reaches its division: time is at least 0 here, so time < 0 fails, and the
    // next test fails likewise as time is at most the duration.
    if (time < a) return v * time * time / (2 * a);
    if (time > duration - b) return distance - v * (duration - time) * (duration - time) / (2 * b);
    return v * (time - a) + v * a / 2;
}

// ---- frame-buffer set

FrameBufferSet::FrameBufferSet(int32_t width, int32_t height, bool crawl)
    : releaseEvent_(morlane::SysCreateEvent(0, 0, nullptr)), width_(std::max(width, 0)),
      height_(std::max(height, 0)), crawl_(crawl), bytes_(2 * size_t(width_) * size_t(height_) * 4),
      pixels_(bytes_ != 0 ? new (std::nothrow) uint8_t[bytes_]() : nullptr) {}

FrameBufferSet::~FrameBufferSet() {
    morlane::SysDestroyEvent(releaseEvent_);
}

void FrameBufferSet::InstallFill(ScrollFillCallback fill, void* user) {
    // AcquirePages calls the callback under this same lock, so a fill never pairs one callback
    // with another's user pointer.
    Lumaret::Implementation::WriteLock lock(&lock_);
    if (fill_ != nullptr && pixels_ != nullptr) std::fill_n(pixels_.get(), bytes_, uint8_t(0));
    fill_ = fill;
    user_ = user;
}

void FrameBufferSet::AcquirePages(int32_t page) {
    for (;;) {
        {
            Lumaret::Implementation::WriteLock lock(&lock_);
            const auto fits = [this](int32_t p) {
                const Slot& slot = slots_[p % 2];
                // A slot can be taken when nobody holds it, or shared when it already shows the
                // wanted page.
                return slot.holds == 0 || slot.page == p;
            };
            // Both pages must fit before either is held. A caller therefore never keeps one slot
            // while waiting for the other, which could leave two callers waiting for each other.
            if (fits(page) && fits(page + 1)) {
                for (const int32_t p : {page, page + 1}) {
                    Slot& slot = slots_[p % 2];
                    // A resident page is not rendered again. Moving from pages 0 and 1 to 1 and 2
                    // fills only page 2, which replaces page 0 in slot 0.
                    if (slot.page == p) {
                        ++slot.holds;
                        continue;
                    }
                    if (fill_ != nullptr && pixels_ != nullptr) {
                        ++fills_;
                        // A crawl's row runs through both pages, so its stride is two page widths:
                        // at width 1920 it is 15360 bytes, and slot 1 starts 7680 bytes into the
                        // row.
                        fill_(p, Buffer(p % 2), width_, height_, crawl_ ? width_ * 8 : width_ * 4, user_);
                    }
                    slot = {p, 1};
                }
                return;
            }
        }
        // The wait is outside the lock, or no holder could release. A release that comes just
        // before the wait leaves the event set, and the loop checks the slots again after waking.
        morlane::SysWaitForObject(releaseEvent_, morlane::kSysNoTimeLimit);
    }
}

void FrameBufferSet::ReleasePages(int32_t page) {
    {
        Lumaret::Implementation::WriteLock lock(&lock_);
        for (const int32_t p : {page, page + 1}) {
            Slot& slot = slots_[p % 2];
            // Only the hold is dropped; the slot keeps its page number and pixels, so the next
            // frame can use them without a fill.
            if (slot.holds > 0) --slot.holds;
        }
    }
    morlane::SysSetEvent(releaseEvent_);
}

// ---- sequences

ScrollSequence* CreateScrollSequence(int32_t width, int32_t height, int32_t fieldOrder, bool crawl,
                                     int32_t distance, double easeIn, double easeOut, ScrollFillCallback fill,
                                     void* user) {
    // A frame beyond the largest a layout may have gets no pages the size of it.
    if (width <= 0 || height <= 0 || uint32_t(width) > restrel::kMaxFrameSide ||
        uint32_t(height) > restrel::kMaxFrameSide)
        return nullptr;
    auto* const sequence = new (std::nothrow) ScrollSequence;
    if (sequence == nullptr) return nullptr;
    sequence->distance = std::max(distance, 0);
    sequence->easeIn = easeIn;
    sequence->easeOut = easeOut;
    sequence->fieldOrder = fieldOrder;
    PLInitialize();
    sequence->buffers = new (std::nothrow) FrameBufferSet(width, height, crawl);
    if (sequence->buffers == nullptr || !sequence->buffers->Allocated()) {
        delete sequence->buffers;
        delete sequence;
        return nullptr;
    }
    // The callback must be in place before pages are acquired: without one, AcquirePages would
    // mark the slots as resident though nothing was drawn into them.
    sequence->buffers->InstallFill(fill, user);
    // The pair is released at once but stays resident, so a first frame on page 0 needs no fill.
    // The callback runs before this function returns, so whatever user points to must be ready by
    // then.
    sequence->buffers->AcquirePages(0);
    sequence->buffers->ReleasePages(0);
    return sequence;
}

void DestroyScrollSequence(ScrollSequence* sequence) {
    if (sequence == nullptr) return;
    // The user pointer given to the callback is not freed here; it stays with the caller.
    delete sequence->buffers;
    delete sequence;
}

namespace {

// The lines first, first + 2, ... (step 2) or all (step 1) of a frame at position x, into the rows of
// the frame (packed: consecutive rows). The caller's buffer is cut to one page.
struct LineRun {
    uint8_t* pixels;
    int32_t width;
    int32_t height;
    // In bytes, while width counts pixels.
    int32_t stride;
    int32_t first;
    int32_t step;
    bool packed;
};

void DrawPosition(FrameBufferSet& set, const LineRun& run, double x) {
    const int32_t pageWidth = set.Width();
    const int32_t pageHeight = set.Height();
    const int32_t width = std::min(run.width, pageWidth);
    const int32_t height = std::min(run.height, pageHeight);
    const int32_t extent = set.Crawl() ? pageWidth : pageHeight;
    const int32_t page = int32_t(std::floor(x / extent));
    // The fraction of x in 1/256 steps. For x = 1500.25 and pages 1080 high, page is 1, whole is
    // 1500 and weight is 64, so each line mixes 192 parts of its own row with 64 parts of the row
    // below.
    const int32_t weight = int32_t(int64_t(std::floor(x * 256)) % 256);
    const int64_t whole = int64_t(std::floor(x));
    set.AcquirePages(page);
    const uint8_t* const picture = set.Picture();
    const int32_t pictureStride = set.PictureStride();
    int32_t row = 0;
    for (int32_t y = run.first; y < height; y += run.step, ++row) {
        auto* const out =
            reinterpret_cast<uint32_t*>(run.pixels + size_t(run.packed ? row : y) * size_t(run.stride));
        if (!set.Crawl()) {
            const int64_t rows = 2 * int64_t(pageHeight);
            // The remainder wraps into the other slot. From 1500 on, y = 660 gives row 2160 % 2160
            // = 0, the top of slot 0, where page 2 lives. Even the last line's lower neighbour is
            // at most the last row of page + 1, so two pages suffice.
            const int64_t i = whole + y;
            const auto* const a =
                reinterpret_cast<const uint32_t*>(picture + size_t(i % rows) * pictureStride);
            const auto* const b =
                reinterpret_cast<const uint32_t*>(picture + size_t((i + 1) % rows) * pictureStride);
            title_layers::BlendRowsAlpha(out, a, b, width, 256 - weight, weight);
            continue;
        }
        // A crawl row reads the picture's row y from column i mod 2W on, continuing from column 0 after
        // the right edge; the pixel across the edge blends the last column with column 0.
        const int32_t columns = 2 * pageWidth;
        const auto* const source = reinterpret_cast<const uint32_t*>(picture + size_t(y) * pictureStride);
        int32_t column = int32_t(whole % columns);
        int32_t k = 0;
        while (k < width) {
            // Stops one short of the last column, whose right neighbour is column 0. With pages
            // 1920 wide and whole at 3000, a full row is 839 straight pixels, 1 across the edge
            // and 1080 more from column 0.
            const int32_t straight = std::min(width - k, columns - 1 - column);
            if (straight > 0) {
                title_layers::ShiftAlpha(out + k, source + column, straight, weight);
                k += straight;
                column += straight;
            }
            if (k < width) {
                out[k++] =
                    title_layers::AlphaWeightedPixel(source[columns - 1], source[0], 256 - weight, weight);
                column = 0;
            }
        }
    }
    // The hold has to last until the final row is blended; before this call no other draw can
    // replace the pages being read.
    set.ReleasePages(page);
}

// The field times of frame f: the earlier and the later one.
struct FieldPositions {
    double earlier;
    double later;
};

// Time runs in fields, two per frame, with duration and eases doubled to match, so the earlier
// field stands exactly where FramePosition puts the frame. Frame 10 of 100 uses times 20 and 21 of
// 200; at 4 pixels per frame the later field is 2 pixels further on.
FieldPositions FieldsOf(const ScrollSequence& s, double frame, double frameCount) {
    const double duration = 2 * frameCount;
    return {ScrollCurvePosition(s.distance, duration, 2 * frame, 2 * s.easeIn, 2 * s.easeOut),
            ScrollCurvePosition(s.distance, duration, 2 * frame + 1, 2 * s.easeIn, 2 * s.easeOut)};
}

double FramePosition(const ScrollSequence& s, double frame, double frameCount) {
    return ScrollCurvePosition(s.distance, frameCount, frame, s.easeIn, s.easeOut);
}

// DrawPosition checks nothing itself, so both render functions ask here first; a refused call
// leaves the buffer as it was.
bool Drawable(const ScrollSequence* s, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
    return s != nullptr && s->buffers != nullptr && s->buffers->Allocated() && pixels != nullptr &&
           width > 0 && height > 0 && stride >= std::min(width, s->buffers->Width()) * 4;
}

} // namespace

void RenderScrollFrame(ScrollSequence* sequence, uint8_t* pixels, int32_t width, int32_t height,
                       int32_t stride, double frame, double frameCount) {
    if (!Drawable(sequence, pixels, width, height, stride)) return;
    FrameBufferSet& set = *sequence->buffers;
    if (sequence->fieldOrder != 1 && sequence->fieldOrder != 2) {
        DrawPosition(set, {pixels, width, height, stride, 0, 1, false},
                     FramePosition(*sequence, frame, frameCount));
        return;
    }
    const FieldPositions fields = FieldsOf(*sequence, frame, frameCount);
    const int32_t earlierFirst = sequence->fieldOrder == 1 ? 0 : 1;
    // Each pass acquires and releases its own pair, so the two fields may lie on different pages
    // without one blocking the other.
    DrawPosition(set, {pixels, width, height, stride, earlierFirst, 2, false}, fields.earlier);
    DrawPosition(set, {pixels, width, height, stride, 1 - earlierFirst, 2, false}, fields.later);
}

void RenderScrollField(ScrollSequence* sequence, uint8_t* pixels, int32_t width, int32_t height,
                       int32_t stride, double frame, double frameCount, bool even) {
    if (!Drawable(sequence, pixels, width, height, stride)) return;
    double position = 0;
    if (sequence->fieldOrder == 1 || sequence->fieldOrder == 2) {
        const FieldPositions fields = FieldsOf(*sequence, frame, frameCount);
        // True for even lines under order 1 and for odd lines under order 2; the other two
        // combinations take the later position.
        const bool earlier = even == (sequence->fieldOrder == 1);
        position = earlier ? fields.earlier : fields.later;
    } else {
        // With whole frames both fields share one position, so interleaving them gives the same
        // picture as RenderScrollFrame.
        position = FramePosition(*sequence, frame, frameCount);
    }
    DrawPosition(*sequence->buffers, {pixels, width, height, stride, even ? 0 : 1, 2, true}, position);
}
