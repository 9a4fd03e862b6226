// The roll and crawl render state.
#include "title/layout/RollCrawlRenderState.h"

#include <algorithm>
#include <cmath>

#include "title/layers/ulvane/Ulvane.h"
#include "title/layout/LayoutRec.h"

using namespace Lumaret::Implementation;

// Turns a roll or crawl document into numbered pages and draws frames and fields of its scroll
// into pixels or images. The constructor lists the pages, computes the distance and creates the
// scroll sequence, which calls back into FillPage for the pages it needs; PageOrigin finds each
// page's place in the document. Drawing calls check the buffer and pass the frame on with the
// current frame count, and the image variants do the same between opening and closing the image.
bool PageOrigin(LDLayout document, int32_t row, int32_t column, int32_t* x, int32_t* y) {
    if (row < 1 || column < 1 || row > GetLayoutPagesDown(document) ||
        column > GetLayoutPagesAcross(document))
        return false;
    Lumaret::Box content;
    // Page (1, 1) starts at the content's corner, not at 0: with a width of 1920 and content.x of
    // 10, column 3 gives x = 2 * 1920 + 10 = 3850.
    GetLayoutContentExtent(document, &content);
    *x = int32_t((column - 1) * double(GetLayoutWidth(document)) + content.x);
    *y = int32_t((row - 1) * double(GetLayoutHeight(document)) + content.y);
    return true;
}

RollCrawlRenderState::RollCrawlRenderState(LDLayout snapshot, int32_t fieldMode, uint32_t frameCount,
                                           double easeIn, double easeOut, bool blankStart, bool blankEnd)
    : ReferenceCount("RollCrawlRenderState"), snapshot_(snapshot), fill_{snapshot, &pages_},
      fieldMode_(fieldMode), frameCount_(frameCount) {
    width_ = GetLayoutWidth(snapshot_);
    height_ = GetLayoutHeight(snapshot_);
    const bool roll = IsRollLayout(snapshot_) != 0;
    const bool crawl = IsCrawlLayout(snapshot_) != 0;
    if (roll || crawl) {
        // The sequence's page n is pages_[n], from 0: after a blank start, index 0 is empty and
        // the layout's first page has index 1; without one it has index 0.
        if (blankStart) pages_.emplace_back(-1, -1);
        const int32_t count = roll ? GetLayoutPagesDown(snapshot_) : GetLayoutPagesAcross(snapshot_);
        for (int32_t n = 1; n <= count; ++n) pages_.emplace_back(roll ? n : 1, roll ? 1 : n);
        if (blankEnd) pages_.emplace_back(-1, -1);
    }
    // Order 1 shows the even lines earlier, 2 the odd lines; every other mode scrolls whole
    // frames.
    const int32_t fieldOrder = fieldMode == 20 ? 1 : fieldMode == 30 ? 2 : 0;
    Lumaret::Box content;
    if (snapshot_ != nullptr) GetLayoutContentExtent(snapshot_, &content);
    const double scroll = crawl ? content.width : content.height;
    const double screen = crawl ? width_ : height_;
    // Each blank page adds one screen of travel. A roll 3000 high on a 1080 screen moves 1920
    // without blanks and 1920 + 1080 + 1080 = 4080 with both. Content smaller than the screen can
    // make this negative, which the call below raises to 0.
    const double distance = scroll - screen + (blankStart ? screen : 0) + (blankEnd ? screen : 0);
    // This has to come last: pages 0 and 1 are rendered inside the call, so FillPage already reads
    // the snapshot and the page list. The sequence keeps the address of fill_, which in turn
    // points at pages_, so this object must stay where it is.
    sequence_ = CreateScrollSequence(width_, height_, fieldOrder, crawl, std::max(int32_t(distance), 0),
                                     easeIn, easeOut, &RollCrawlRenderState::FillPage, &fill_);
}

RollCrawlRenderState::~RollCrawlRenderState() {
    // The sequence goes first because its fill context refers to the snapshot. A null sequence is
    // accepted.
    DestroyScrollSequence(sequence_);
    if (snapshot_ != nullptr) LDDestroyLayout(snapshot_);
}

void RollCrawlRenderState::FillPage(int32_t page, uint8_t* buffer, int32_t width, int32_t height,
                                    int32_t stride, void* user) {
    const auto* const context = static_cast<const FillContext*>(user);
    if (context == nullptr || context->snapshot == nullptr || buffer == nullptr || width <= 0 ||
        height <= 0 || stride <= 0)
        return;
    const PLLayer layer = PLCreateLayerOnBuffer(buffer, width, height, stride, nullptr, nullptr);
    if (layer == nullptr) return;
    int32_t x = 0, y = 0;
    const std::vector<Page>& pages = *context->pages;
    // A blank page fails in PageOrigin, since row -1 is below 1. An index past the list is normal
    // too: pages are fetched in pairs, so with 3 pages a position on index 2 also asks for index
    // 3. Both end up as a cleared buffer.
    const bool real =
        page >= 0 && size_t(page) < pages.size() &&
        PageOrigin(context->snapshot, pages[size_t(page)].first, pages[size_t(page)].second, &x, &y);
    // The layer is cleared for every page: drawing composites over what the buffer held, and a slot
    // still holds the page of the same parity it showed before.
    ClearLayer(layer);
    if (real) {
        // The origin is set on the one snapshot that all pages share, so it must be set again
        // before each render.
        LDSetRenderOrigin(context->snapshot, x, y);
        LDRenderLayout(context->snapshot, nullptr, 3, layer);
    }
    PLReleaseLayer(layer);
}

void RollCrawlRenderState::ClearLayer(PLLayer layer) {
    LayerAccess access;
    if (PLBeginLayerAccess(&access, layer) == 0) return;
    const ulvane::RunProc clear = PLGetClearPixelsRoutine();
    // Rows without padding form one run and are cleared in a single call; otherwise each row is
    // cleared by itself and the padding bytes stay untouched.
    if (access.stride == access.width * 4) {
        clear(reinterpret_cast<uint32_t*>(access.address), access.width * access.height);
    } else {
        for (int32_t row = 0; row < access.height; ++row)
            clear(reinterpret_cast<uint32_t*>(access.address + size_t(row) * size_t(access.stride)),
                  access.width);
    }
    const LayerRect changed{access.x, access.y, access.width, access.height};
    PLNotifyLayerChanged(layer, &changed);
    PLEndLayerAccess(&access);
}

// A buffer whose rows are narrower than the pixels drawn into them (the frame's width, or the buffer's
// when it is narrower) is refused.
bool RollCrawlRenderState::Usable(const uint8_t* pixels, int32_t width, int32_t stride) const {
    // With a frame width of 1920, a buffer 1000 wide needs a stride of 4000 and one 4000 wide
    // needs only 7680. The product is taken in 64 bits so that a huge width cannot overflow.
    return pixels != nullptr && int64_t(stride) >= int64_t(std::min(width, width_)) * 4;
}

int32_t RollCrawlRenderState::GetFieldMode() {
    return snapshot_ != nullptr ? fieldMode_ : 0;
}

uint32_t RollCrawlRenderState::GetFrameCount() {
    return snapshot_ != nullptr ? frameCount_ : 0;
}

uint32_t RollCrawlRenderState::SetFrameCount(uint32_t count) {
    // The count serves as the duration of the motion curve at each draw, so a new value changes
    // the speed over the same distance and needs no new pages.
    frameCount_ = count;
    return count;
}

int32_t RollCrawlRenderState::GetFrameSize(int32_t* width, int32_t* height) {
    if (width == nullptr || height == nullptr) return -30;
    if (snapshot_ == nullptr) return -1;
    *width = width_;
    *height = height_;
    return 0;
}

int32_t RollCrawlRenderState::RenderFrame(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                                          uint32_t frame) {
    if (!Usable(pixels, width, stride)) return -30;
    RenderScrollFrame(sequence_, pixels, width, height, stride, frame, frameCount_);
    return 0;
}

int32_t RollCrawlRenderState::RenderEvenField(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                                              uint32_t frame) {
    if (!Usable(pixels, width, stride)) return -30;
    // The height counts lines of the full frame, not rows written: 1080 fills 540 consecutive rows
    // of the buffer.
    RenderScrollField(sequence_, pixels, width, height, stride, frame, frameCount_, true);
    return 0;
}

int32_t RollCrawlRenderState::RenderOddField(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                                             uint32_t frame) {
    if (!Usable(pixels, width, stride)) return -30;
    RenderScrollField(sequence_, pixels, width, height, stride, frame, frameCount_, false);
    return 0;
}

int32_t RollCrawlRenderState::DrawIntoImage(Lumaret::Image* image, uint32_t frame, Drawn drawn) {
    if (image == nullptr) return -30;
    uint8_t* address = nullptr;
    int32_t width = 0, height = 0, stride = 0;
    const Lumaret::ImageAccessToken token = image->BeginAccess(&address, &width, &height, &stride);
    if (token == nullptr) return -1;
    // Stays -1 for an image without pixels. From here on every path reaches EndAccess, so the
    // access is closed whether or not the drawing was refused.
    int32_t result = -1;
    if (address != nullptr && width > 0 && height > 0 && stride != 0) {
        switch (drawn) {
        case Drawn::Frame:
            result = RenderFrame(address, width, height, stride, frame);
            break;
        case Drawn::EvenField:
            result = RenderEvenField(address, width, height, stride, frame);
            break;
        case Drawn::OddField:
            result = RenderOddField(address, width, height, stride, frame);
            break;
        }
    }
    image->EndAccess(token);
    return result;
}

int32_t RollCrawlRenderState::RenderFrameToImage(Lumaret::Image* image, uint32_t frame) {
    return DrawIntoImage(image, frame, Drawn::Frame);
}

int32_t RollCrawlRenderState::RenderEvenFieldToImage(Lumaret::Image* image, uint32_t frame) {
    // A frame equal to the count passes and lies at the end of the curve; a larger one is refused
    // before the image is opened.
    if (frame > frameCount_) return -30;
    return DrawIntoImage(image, frame, Drawn::EvenField);
}

int32_t RollCrawlRenderState::RenderOddFieldToImage(Lumaret::Image* image, uint32_t frame) {
    if (frame > frameCount_) return -30;
    return DrawIntoImage(image, frame, Drawn::OddField);
}
