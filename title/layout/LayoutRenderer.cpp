// The layout renderer.
#include "title/layout/LayoutRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "title/framework/ScopedLocks.h"
#include "title/layers/ulvane/Ulvane.h"
#include "title/layout/LayoutFactory.h"
#include "title/layout/LayoutRec.h"
#include "title/layout/RenderQueue.h"
#include "title/layout/RollCrawlRenderState.h"

namespace Lumaret::Implementation {

namespace {

// Turns layouts into pixels through two small holders: one keeps an image's pixel access and the
// layer over it, the other keeps a temporary copy of a layout's document. The still and page calls
// take the copy first, set a render origin on it where needed, and end in DrawIntoImage, which
// opens the image only for the drawing itself. Sequence creation hands the copy on to a render
// state that outlives the call. RenderLayoutRegions stands apart: it draws the caller's document
// directly and changes that document's render origin while it works.
constexpr int32_t kRenderBadArgument = -30;
constexpr int32_t kRenderFailed = -1;

// One begun pixel access of an image with a layer over its buffer; ends both once.
class ImageLayer {
public:
    // Each early return leaves layer_ null, which callers test before drawing, while a token
    // already obtained is kept so that the destructor still ends the access.
    explicit ImageLayer(Image* image) : image_(image) {
        token_ = image->BeginAccess(&address_, &width_, &height_, &stride_);
        if (token_ == nullptr) return;
        if (address_ == nullptr || width_ <= 0 || height_ <= 0 || stride_ == 0) return;
        // A row shorter than the image's width would be written past its end.
        if (stride_ < width_ * 4) {
            // Four bytes a pixel: an image 100 wide needs a stride of at least 400, so 396 ends
            // here, and so does a negative stride. A stride of 0 was turned away above and reports
            // -1 instead.
            badStride_ = true;
            return;
        }
        layer_ = PLCreateLayerOnBuffer(address_, width_, height_, stride_, nullptr, nullptr);
    }
    // The layer goes first because it lies over the buffer that the access provides.
    ~ImageLayer() {
        if (layer_ != nullptr) PLReleaseLayer(layer_);
        if (token_ != nullptr) image_->EndAccess(token_);
    }
    ImageLayer(const ImageLayer&) = delete;
    ImageLayer& operator=(const ImageLayer&) = delete;

    PLLayer Layer() const { return layer_; }
    // -1 for a refused access or an unusable buffer, -30 for rows narrower than the image.
    int32_t Failure() const { return badStride_ ? kRenderBadArgument : kRenderFailed; }

private:
    // Borrowed without a reference: the image must outlive this holder, whose destructor still
    // calls it.
    Image* const image_;
    ImageAccessToken token_ = nullptr;
    uint8_t* address_ = nullptr;
    int32_t width_ = 0, height_ = 0, stride_ = 0;
    bool badStride_ = false;
    PLLayer layer_ = nullptr;
};

// The snapshot of a layout, destroyed with the holder unless taken.
class Snapshot {
public:
    explicit Snapshot(Layout* layout) : document_(TakeLayoutSnapshot(layout)) {}
    ~Snapshot() {
        if (document_ != nullptr) LDDestroyLayout(document_);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    LDLayout Get() const { return document_; }
    // Leaves null behind, so the destructor no longer destroys the document and the taker has to.
    LDLayout Take() { return std::exchange(document_, nullptr); }

private:
    LDLayout document_;
};

int32_t DrawSnapshot(Layout* layout, Image* image, const double* rect) {
    if (layout == nullptr || image == nullptr) return kRenderBadArgument;
    // Checked ahead of the copy so that a layout of another kind gives -30; TakeLayoutSnapshot
    // answers null for it as well, which would come out as -1.
    if (dynamic_cast<HasLayoutRec*>(layout) == nullptr) return kRenderBadArgument;
    const Snapshot snapshot(layout);
    if (snapshot.Get() == nullptr) return kRenderFailed;
    return DrawIntoImage(snapshot.Get(), image, rect);
}

// The kind and page count of a layout of the engine under its read lock; false otherwise.
bool ReadPages(Layout* layout, int32_t* kind, int32_t* across, int32_t* down) {
    // A null layout also ends here, since dynamic_cast of null gives null. The three outputs are
    // written only on success.
    auto* const holder = dynamic_cast<HasLayoutRec*>(layout);
    if (holder == nullptr) return false;
    // Kind and both counts are read under one lock, so they describe the same state of the layout.
    ReadLock lock(holder);
    if (!lock.IsLocked() || holder->GetLayoutRec() == nullptr) return false;
    *kind = LDGetEffectType(holder->GetLayoutRec());
    *across = GetLayoutPagesAcross(holder->GetLayoutRec());
    *down = GetLayoutPagesDown(holder->GetLayoutRec());
    return true;
}

} // namespace

LDLayout TakeLayoutSnapshot(Layout* layout) {
    if (dynamic_cast<HasLayoutRec*>(layout) == nullptr) return nullptr;
    const LDLayout temporary = LDCreateLayout(1);
    if (temporary == nullptr) return nullptr;
    // On failure the temporary is still owned here and must be destroyed before returning.
    if (!CopyLayoutInto(layout, temporary, 0)) {
        LDDestroyLayout(temporary);
        return nullptr;
    }
    return temporary;
}

int32_t DrawIntoImage(LDLayout document, Image* image, const double* rect) {
    const ImageLayer target(image);
    if (target.Layer() == nullptr) return target.Failure();
    LDRenderLayout(document, rect, 3, target.Layer());
    return 0;
}

int32_t LayoutRecRenderer::GetLayoutSize(Layout* layout, int32_t* width, int32_t* height) {
    if (layout == nullptr || width == nullptr || height == nullptr) return kRenderBadArgument;
    // Reads the live document under its lock instead of copying it, as only two numbers are
    // needed. A layout without an engine document gives -1 here, where the drawing calls give -30.
    auto* const holder = dynamic_cast<HasLayoutRec*>(layout);
    if (holder == nullptr) return kRenderFailed;
    ReadLock lock(holder);
    if (!lock.IsLocked() || holder->GetLayoutRec() == nullptr) return kRenderFailed;
    *width = GetLayoutWidth(holder->GetLayoutRec());
    *height = GetLayoutHeight(holder->GetLayoutRec());
    return 0;
}

int32_t LayoutRecRenderer::Render(Layout* layout, Image* image) {
    return DrawSnapshot(layout, image, nullptr);
}

int32_t LayoutRecRenderer::RenderRect(Layout* layout, Image* image, int32_t left, int32_t top, int32_t width,
                                      int32_t height) {
    // Turns a size into right and bottom edges: left 10, top 20, width 100, height 50 become 10,
    // 20, 110, 70. Adding in double keeps large coordinates from overflowing int32_t.
    const double corners[4] = {double(left), double(top), double(left) + width, double(top) + height};
    return DrawSnapshot(layout, image, corners);
}

int32_t LayoutRecRenderer::RenderFitted(Layout* layout, Image* image) {
    if (layout == nullptr || image == nullptr) return kRenderBadArgument;
    const int32_t width = image->GetWidth();
    const int32_t height = image->GetHeight();
    if (width <= 0 || height <= 0) return kRenderFailed;
    // A second layout of exactly the image's size receives the content, and Render then copies and
    // draws that one, so the caller's layout is not changed.
    LayoutRecInterface* const fitted = CreateLayoutRec(uint32_t(width), uint32_t(height), 1.0, 0);
    if (fitted == nullptr) return kRenderFailed;
    LayoutRecFactory factory;
    const int32_t result =
        factory.CopyKeepingSize(layout, fitted) == 0 ? Render(fitted, image) : kRenderFailed;
    // Reached whether the copy worked or not, so the temporary layout is released on both paths.
    fitted->Release();
    return result;
}

int32_t LayoutRecRenderer::RenderUnsupported(void* first, void*, void* third) {
    return first != nullptr && third != nullptr ? -40 : kRenderBadArgument;
}

int32_t ScrollRenderScore(Layout* layout, int32_t kind) {
    auto* const rec = dynamic_cast<LayoutRecInterface*>(layout);
    return rec != nullptr && rec->GetLayoutKind() == kind ? 100 : 0;
}

int32_t ScrollPageCount(Layout* layout, int32_t kind) {
    int32_t found = -1, across = 0, down = 0;
    // The kind must match before a count is given: a crawl three pages across yields 3 for kind 2
    // but 0 for kind 1.
    if (!ReadPages(layout, &found, &across, &down) || found != kind) return 0;
    return kind == 1 ? down : across;
}

int32_t LayoutRecRenderer::RenderPage(Layout* layout, Image* image, int32_t page) {
    if (image == nullptr || dynamic_cast<HasLayoutRec*>(layout) == nullptr || page < 0)
        return kRenderBadArgument;
    // Count, origin and drawing all use this one copy, so an edit made meanwhile cannot make the
    // page index and the page disagree.
    const Snapshot snapshot(layout);
    if (snapshot.Get() == nullptr) return kRenderFailed;
    const LDLayout document = snapshot.Get();
    // The page list without blank entries: a roll's pages down, a crawl's across, a still's none.
    const bool roll = IsRollLayout(document) != 0;
    const bool crawl = IsCrawlLayout(document) != 0;
    const int32_t count = roll ? GetLayoutPagesDown(document) : crawl ? GetLayoutPagesAcross(document) : 0;
    if (page >= count) return kRenderBadArgument;
    int32_t x = 0, y = 0;
    // Pages count from 0 for the caller but from 1 here: page 2 of a roll asks for (3, 1), page 2
    // of a crawl for (1, 3).
    if (!PageOrigin(document, roll ? page + 1 : 1, roll ? 1 : page + 1, &x, &y)) return kRenderFailed;
    // Not reset afterwards, because the document is destroyed with the snapshot.
    LDSetRenderOrigin(document, x, y);
    return DrawIntoImage(document, image, nullptr);
}

SequenceRenderState* LayoutRecRenderer::CreateSequence(Layout* layout, int32_t fieldMode,
                                                       uint32_t frameCount) {
    return CreateSequenceEx(layout, fieldMode, frameCount, 15, 15, false, false);
}

SequenceRenderState* LayoutRecRenderer::CreateSequenceWithEnds(Layout* layout, int32_t fieldMode,
                                                               uint32_t frameCount, bool blankStart,
                                                               bool blankEnd) {
    return CreateSequenceEx(layout, fieldMode, frameCount, 15, 15, blankStart, blankEnd);
}

SequenceRenderState* LayoutRecRenderer::CreateSequenceEx(Layout* layout, int32_t fieldMode,
                                                         uint32_t frameCount, double easeIn, double easeOut,
                                                         bool blankStart, bool blankEnd) {
    if (dynamic_cast<HasLayoutRec*>(layout) == nullptr || fieldMode == 0 || frameCount == 0) return nullptr;
    Snapshot snapshot(layout);
    if (snapshot.Get() == nullptr) return nullptr;
    auto* const state = new (std::nothrow)
        RollCrawlRenderState(snapshot.Get(), fieldMode, frameCount, easeIn, easeOut, blankStart, blankEnd);
    // The snapshot has not been taken yet, so its holder destroys the document when this returns.
    if (state == nullptr) return nullptr;
    // The state owns the document from here on. The holder must let go before the check below, or
    // releasing the state there would leave two owners destroying it.
    snapshot.Take();
    // Without its scroll sequence (no frame, one beyond the largest, no memory for its pages) the state
    // could draw nothing: there is none.
    if (state->Sequence() == nullptr) {
        state->Release();
        return nullptr;
    }
    return state;
}

void LayoutRecRenderer::WaitForRenders() {
    RenderQueue::Flush();
}

void LayoutRecRenderer::CancelRenders() {
    for (const RenderQueue::EntryHold& entry : RenderQueue::WaitingEntries())
        RenderQueue::Cancel(entry.Get());
    RenderQueue::Flush();
}

int32_t RenderLayoutRegions(LDLayout layout, Image* image, const Box& region, const Box* first,
                            const Box* end) {
    // Comes before the image is looked at, so an empty list succeeds even with a null image.
    if (first == end) return 0;
    if (image == nullptr) return kRenderFailed;
    const ImageLayer target(image);
    if (target.Layer() == nullptr) return kRenderFailed;
    constexpr double kThin = 0.000001;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    std::vector<double> corners;
    for (const Box* box = first; box != end; ++box) {
        // Thin boxes are stored for drawing too; the test below only keeps them out of the bounds.
        corners.insert(corners.end(), {box->x, box->y, box->x + box->width, box->y + box->height});
        if (box->width < kThin || box->height < kThin) continue;
        // The first usable box sets the bounds outright; starting from zeros would stretch them to
        // the layout's origin. Boxes (10, 10, 20, 20) and (50, 40, 10, 10) give edges 10, 10, 60,
        // 50.
        x0 = any ? std::min(x0, box->x) : box->x;
        y0 = any ? std::min(y0, box->y) : box->y;
        x1 = any ? std::max(x1, box->x + box->width) : box->x + box->width;
        y1 = any ? std::max(y1, box->y + box->height) : box->y + box->height;
        any = true;
    }
    Box bounds{x0, y0, x1 - x0, y1 - y0};
    if (bounds.width < kThin || bounds.height < kThin) bounds = Box{};
    const auto near = [](double a, double b) { return std::fabs(a - b) <= kThin; };
    // When the boxes together span the region, the image's own layer is used and no clip is
    // needed.
    const bool whole = near(bounds.x, region.x) && near(bounds.y, region.y) &&
                       near(bounds.width, region.width) && near(bounds.height, region.height);
    PLLayer layer = target.Layer();
    PLLayer clipped = nullptr;
    double originX = region.x, originY = region.y;
    if (!whole) {
        clipped = PLCreateClippedLayer(layer);
        if (clipped == nullptr) return kRenderFailed;
        // The clip is relative to the image, whose corner shows the region's corner: with the
        // region at (100, 50) and bounds (110, 60, 50, 40) it is (10, 10, 50, 40). The render
        // origin moves to (110, 60) in step with it. Floor also rounds negative values down, -0.5
        // to -1, where a plain cast would give 0.
        const LayerRect clip{int32_t(std::floor(bounds.x - region.x)),
                             int32_t(std::floor(bounds.y - region.y)), int32_t(std::floor(bounds.width)),
                             int32_t(std::floor(bounds.height))};
        PLSetClipRect(clipped, &clip);
        layer = clipped;
        originX = bounds.x;
        originY = bounds.y;
    }
    LDSetRenderOrigin(layout, int32_t(std::floor(originX)), int32_t(std::floor(originY)));
    for (size_t n = 0; n + 4 <= corners.size(); n += 4)
        LDRenderLayoutRect(layout, corners[n], corners[n + 1], corners[n + 2], corners[n + 3], 3, layer);
    // The document belongs to the caller, so the origin goes back to (0, 0); one set before the
    // call is not restored. The earlier failure returns come before the origin is touched.
    LDSetRenderOrigin(layout, 0, 0);
    // Released before target, whose destructor then releases the underlying layer and ends the
    // pixel access.
    if (clipped != nullptr) PLReleaseLayer(clipped);
    return 0;
}

} // namespace Lumaret::Implementation
