// The render-queue entry's repaint: the grid's coalescing of 1,000 boxes over a 720 × 486 area beside
// pixman's union of the same boxes; and one pass after one of 200 rectangles moved (the move, its
// request and the pass through "VexilRender") beside a full render of the frame, with the pixels the
// pass presented (counter "presented_pixels").
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

#include "title/document/Restrel.h"
#include "title/framework/DeferredTasks.h"
#include "title/framework/MutexThreadSafe.h"
#include "title/framework/NotThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/framework/TransactionSafety.h"
#include "title/layout/ImageInterfaces.h"
#include "title/layout/LayoutRenderer.h"
#include "title/layout/RenderQueueEntry.h"
#include "title/layout/RenderRegions.h"

namespace {

using Lumaret::Box;

// The frame's size in pixels, shared by the random boxes, the image, the surface, the display and
// the document, so that both repaint benchmarks cover the same area.
constexpr int32_t kW = 720, kH = 486;

// The fixed seed gives every call the same boxes, so the grid and pixman work on equal input. The
// braces of Box{...} fix the four draws in the order x, y, width, height. The right edge stays
// within the frame (680 + 40 = 720), while the lower edge can pass 486 (456 + 40 = 496).
std::vector<Box> RandomBoxes(size_t count) {
    std::mt19937 random(1000);
    std::uniform_real_distribution<double> x(0, kW - 40), y(0, kH - 30), size(2, 40);
    std::vector<Box> boxes;
    for (size_t n = 0; n < count; ++n) boxes.push_back(Box{x(random), y(random), size(random), size(random)});
    return boxes;
}

void BM_RegionGridCollect1000Boxes(benchmark::State& state) {
    const std::vector<Box> boxes = RandomBoxes(1000);
    Lumaret::Implementation::RegionGrid grid;
    std::vector<Box> out;
    for (auto _ : state) {
        grid.Reset(kW / 2, 256, Box{0, 0, kW, kH});
        for (const Box& box : boxes) grid.Add(box);
        // clear() keeps the vector's capacity, so later iterations, which collect the same boxes,
        // need not grow it again inside the timed loop.
        out.clear();
        grid.Collect(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["rectangles"] = double(out.size());
}
BENCHMARK(BM_RegionGridCollect1000Boxes);

// The outside reference: pixman's region of the same boxes (whole pixels, outward).
void BM_PixmanUnion1000Boxes(benchmark::State& state) {
    std::vector<pixman_box32_t> boxes;
    // The conversion to int32_t cuts off the fraction, which rounds down because no coordinate is
    // negative; the 1 added to the far edges then covers the partly touched pixel. A box at x =
    // 10.2 of width 5 ends at 15.2 and becomes 10 to 16.
    for (const Box& box : RandomBoxes(1000))
        boxes.push_back(pixman_box32_t{int32_t(box.x), int32_t(box.y), int32_t(box.x + box.width + 1),
                                       int32_t(box.y + box.height + 1)});
    int rectangles = 0;
    for (auto _ : state) {
        pixman_region32_t region;
        // The region is built from all the boxes in one call and released with fini in the same
        // iteration, so its allocation and release are both part of the measured time.
        pixman_region32_init_rects(&region, boxes.data(), int(boxes.size()));
        rectangles = pixman_region32_n_rects(&region);
        benchmark::DoNotOptimize(rectangles);
        pixman_region32_fini(&region);
    }
    state.counters["rectangles"] = double(rectangles);
}
BENCHMARK(BM_PixmanUnion1000Boxes);

// A 720 × 486 image of B, G, R, A pixels in memory.
class FrameImage final : public Lumaret::Image,
                         public Lumaret::Implementation::ReferenceCount,
                         public Lumaret::Implementation::NotThreadSafe {
public:
    FrameImage() : ReferenceCount("FrameImage"), pixels(size_t(kW) * kH * 4) {}
    int32_t GetWidth() override { return kW; }
    int32_t GetHeight() override { return kH; }
    bool GetSize(int32_t* w, int32_t* h) override {
        *w = kW;
        *h = kH;
        return true;
    }
    int32_t NotificationState() override { return 0; }
    void NotificationReset() override {}
    void NotifyChanged(int32_t, int32_t, int32_t, int32_t) override {}
    // Hands out the image's own storage rather than a copy, with rows of 720 * 4 = 2,880 bytes.
    // The token is the image itself, which is never null, and EndAccess has nothing to undo.
    Lumaret::ImageAccessToken BeginAccess(uint8_t** address, int32_t* w, int32_t* h,
                                          int32_t* stride) override {
        *address = pixels.data();
        *w = kW;
        *h = kH;
        *stride = kW * 4;
        return this;
    }
    // Access to a part of the image is not offered: the null token says so, and the output
    // parameters are left unwritten.
    Lumaret::ImageAccessToken BeginAccessRect(int32_t, int32_t, int32_t, int32_t, uint8_t**, int32_t*,
                                              int32_t*, int32_t*) override {
        return nullptr;
    }
    int32_t AccessValue3(int32_t, int32_t, int32_t) override { return 0; }
    int32_t AccessValue5(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    void EndAccess(Lumaret::ImageAccessToken) override {}

    std::vector<uint8_t> pixels;
};

// The host's surface: the frame shown whole; counts the pixels presented.
class FrameSurface final : public Lumaret::RenderTarget,
                           public Lumaret::Implementation::ReferenceCount,
                           public Lumaret::Implementation::MutexThreadSafe {
public:
    FrameSurface() : ReferenceCount("FrameSurface") {}
    // Gives up the surface's own reference only; whoever took the image through GetImage holds
    // another and must release it.
    ~FrameSurface() override { image->Release(); }
    int32_t GetImage(Lumaret::Image** out) override {
        image->AddRef();
        *out = image;
        return 0;
    }
    int32_t GetVisibleArea(Box* area) override {
        *area = Box{0, 0, kW, kH};
        return 0;
    }
    bool NeedsFullRedraw(int32_t, int32_t) override { return false; }
    void RevealRect(const Box&) override {}
    void PresentRects(const Box* first, const Box* last) override {
        // Adds up the area of each box, cut to whole pixels box by box (10.5 x 3 adds 31). Boxes
        // that overlap are counted twice, and an empty range adds nothing.
        for (const Box* box = first; box != last; ++box) presented += int64_t(box->width * box->height);
    }
    FrameImage* const image = new FrameImage;
    // Atomic, so that the benchmark can read the total whichever thread presents the rectangles.
    std::atomic<int64_t> presented{0};
};

// A display of the frame's size at zoom 1.
class FrameDisplay final : public Lumaret::UIDisplay,
                           public Lumaret::Implementation::ReferenceCount,
                           public Lumaret::Implementation::MutexThreadSafe {
public:
    FrameDisplay() : ReferenceCount("FrameDisplay") {}
    int32_t AttachLayout(Lumaret::Layout*) override { return 0; }
    int32_t AttachInteractive(Lumaret::RenderTarget*) override { return 0; }
    void InvalidateRect(int32_t, int32_t, uint32_t, uint32_t) override {}
    void InvalidateAdornments(int32_t, int32_t, uint32_t, uint32_t) override {}
    void InvalidateRects(const Box*, const Box*) override {}
    void StopBlinking() override {}
    void StartBlinking() override {}
    void GetRenderGeometry(Box* area, Box* second, int32_t* w, int32_t* h, double* aspect) override {
        // Each output pointer may be null and is then skipped.
        for (Box* box : {area, second})
            if (box != nullptr) *box = Box{0, 0, kW, kH};
        if (w != nullptr) *w = kW;
        if (h != nullptr) *h = kH;
        if (aspect != nullptr) *aspect = 1.0;
    }
    void GetLayoutGeometry(Box*, Box*, int32_t*, int32_t*, double*) override {}
    void SetZoom(double, double) override {}
    void GetZoom(double*, double*) override {}
};

// The edited document as the entry reads it.
class Source final
    : public Lumaret::Implementation::HasLayoutRec,
      public Lumaret::Implementation::ReferenceCount,
      public Lumaret::Implementation::TransactionSafety_base<Lumaret::Implementation::MutexThreadSafe> {
public:
    explicit Source(LDLayout document) : ReferenceCount("Source"), document_(document) {}
    LDLayout GetLayoutRec() override { return document_; }

private:
    // Borrowed: Source does not destroy the document, so whoever made it must keep it until the
    // source is released.
    const LDLayout document_;
};

// 200 rectangles of the default look over the frame.
LDLayout TwoHundredRectangles() {
    const LDLayout document = LDCreateLayoutSized(kW, kH, 1.0);
    std::mt19937 random(200);
    for (int n = 0; n < 200; ++n) {
        // The rectangles stay inside the frame: x is at most 679 and the width at most 39, which
        // ends at 718; y is at most 455 and the height at most 27, which ends at 482.
        const double x = double(random() % (kW - 40)), y = double(random() % (kH - 30));
        const uint16_t id = LDCreateObject(document, 0, x, y, 1);
        LDSetObjectWidth(document, id, 10 + double(random() % 30));
        LDSetObjectHeight(document, id, 8 + double(random() % 20));
        // The position is set again after the size, so the drawn x and y are the last values
        // written.
        LDSetObjectX(document, id, x);
        LDSetObjectY(document, id, y);
    }
    LDUpdateContentExtent(document);
    return document;
}

void BM_PassAfterMovingOneOf200(benchmark::State& state) {
    LDInitialize();
    RenderQueue::StartWorker();
    const LDLayout document = TwoHundredRectangles();
    auto* const source = new Source(document);
    auto* const surface = new FrameSurface;
    auto* const display = new FrameDisplay;
    InternalRenderQueueObject* const entry = InternalRenderQueueObject::Create(source, surface, display);
    entry->RenderAll();
    // The first full render is flushed before the counter's starting value is read and before
    // timing begins, so neither includes it.
    RenderQueue::Flush();
    const int64_t before = surface->presented.load();
    // The ids that LDCreateObject returned are not kept, so this relies on 100 being one of the
    // 200.
    const uint16_t moved = 100;
    double x = 0;
    LDGetObjectX(document, moved, &x);
    int step = 0;
    for (auto _ : state) {
        // The offset alternates between 7 and 0, so every iteration really moves the rectangle and
        // it never drifts away: from x = 50 it goes to 57, 50, 57.
        LDSetObjectX(document, moved, x + double(++step % 2) * 7);
        const Lumaret::ChangedObject change{moved, 1};
        // The range is the single local change, which outlives the Flush below.
        entry->AddChanges(&change, &change + 1);
        // Flushed inside the loop, so that each iteration pays for its own pass and changes do not
        // gather into a later one.
        RenderQueue::Flush();
    }
    // kAvgIterations divides the total by the iterations: 1,800 pixels over 3 passes show as 600.
    state.counters["presented_pixels"] =
        benchmark::Counter(double(surface->presented.load() - before), benchmark::Counter::kAvgIterations);
    // The order matters: the entry is disposed of and its deferred destruction run first, then the
    // objects it was created with are released, and the document that the source refers to goes
    // last.
    RenderQueue::Dispose(entry);
    RenderQueue::Flush();
    Lumaret::Implementation::FlushDeferredTaskQueue(); // the entry's destruction
    surface->Release();
    display->Release();
    source->Release();
    LDDestroyLayout(document);
    LDTerminate();
}
BENCHMARK(BM_PassAfterMovingOneOf200)->Unit(benchmark::kMicrosecond);

// The reference: the whole frame drawn from the document.
void BM_FullRenderOf200(benchmark::State& state) {
    LDInitialize();
    const LDLayout document = TwoHundredRectangles();
    FrameImage* const image = new FrameImage;
    const Box whole{0, 0, kW, kH};
    for (auto _ : state) {
        // Draws directly, without the queue or its worker. The same box serves as the area and as
        // the one region to draw, and the image is made outside the loop so that its allocation is
        // not timed.
        Lumaret::Implementation::RenderLayoutRegions(document, image, whole, &whole, &whole + 1);
        benchmark::DoNotOptimize(image->pixels.data());
    }
    image->Release();
    LDDestroyLayout(document);
    LDTerminate();
}
BENCHMARK(BM_FullRenderOf200)->Unit(benchmark::kMicrosecond);

} // namespace
