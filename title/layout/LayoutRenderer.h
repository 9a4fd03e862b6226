// The layout renderer: stills drawn whole, in part or scaled into the caller's image; rolls and crawls
// page by page or through a sequence render state that draws any frame of the scroll; control over
// the render queue. Every drawing works on a snapshot of the layout's document, so drawing never
// holds a layout's lock. Results: 0 success, -30 a null argument or an index out of range, -1 any
// other failure.
#pragma once

#include <cstdint>

#include "title/framework/ReferenceCount.h"
#include "title/framework/document/LayoutInterfaces.h"
#include "title/layout/ImageInterfaces.h"

namespace Lumaret {

// The frames of one roll or crawl, drawn from the state's own snapshot. Frame 0 is the start of the
// scroll and a frame equal to the frame count its end; buffers are the snapshot's size.
class SequenceRenderState : public virtual ReferenceCount {
public:
    virtual int32_t GetFieldMode() = 0;
    virtual uint32_t GetFrameCount() = 0;
    virtual uint32_t SetFrameCount(uint32_t count) = 0;
    virtual int32_t GetFrameSize(int32_t* width, int32_t* height) = 0;
    virtual int32_t RenderFrameToImage(Image* image, uint32_t frame) = 0;
    virtual int32_t RenderFrame(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                                uint32_t frame) = 0;
    // -30 for a frame beyond the frame count.
    virtual int32_t RenderEvenFieldToImage(Image* image, uint32_t frame) = 0;
    virtual int32_t RenderOddFieldToImage(Image* image, uint32_t frame) = 0;
    // One field into consecutive rows (a half-height picture).
    virtual int32_t RenderEvenField(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                                    uint32_t frame) = 0;
    virtual int32_t RenderOddField(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                                   uint32_t frame) = 0;
    ~SequenceRenderState() override = default;
};

class RenderStill {
public:
    virtual int32_t GetLayoutSize(Layout* layout, int32_t* width, int32_t* height) = 0;
    virtual int32_t Render(Layout* layout, Image* image) = 0;
    virtual int32_t RenderRect(Layout* layout, Image* image, int32_t left, int32_t top, int32_t width,
                               int32_t height) = 0;
    // Scaled to the image's size.
    virtual int32_t RenderFitted(Layout* layout, Image* image) = 0;
    // Nothing: -40 when the first and third values are set, else -30.
    virtual int32_t RenderUnsupported(void* first, void* second, void* third) = 0;
    virtual ~RenderStill() = default;
};

// A roll's operations (kind 1); a crawl's (kind 2) are the same with pages across for pages down. One
// template makes the two interfaces, so that an object can give each its own score and page count.
template <int Kind> class RenderScroll {
public:
    // 100 for a layout of the interface's kind, else 0.
    virtual int32_t GetRenderScore(Layout* layout) = 0;
    // Ease-in and ease-out 15, no blank ends.
    virtual SequenceRenderState* CreateSequence(Layout* layout, int32_t fieldMode, uint32_t frameCount) = 0;
    virtual int32_t GetPageCount(Layout* layout) = 0;
    // Page index from 0, in the page list without blank entries.
    virtual int32_t RenderPage(Layout* layout, Image* image, int32_t page) = 0;
    virtual SequenceRenderState* CreateSequenceWithEnds(Layout* layout, int32_t fieldMode,
                                                        uint32_t frameCount, bool blankStart,
                                                        bool blankEnd) = 0;
    // Null for a foreign layout, field mode or frame count 0, or a failed snapshot.
    virtual SequenceRenderState* CreateSequenceEx(Layout* layout, int32_t fieldMode, uint32_t frameCount,
                                                  double easeIn, double easeOut, bool blankStart,
                                                  bool blankEnd) = 0;
    virtual ~RenderScroll() = default;
};
using RenderRoll = RenderScroll<1>;
using RenderCrawl = RenderScroll<2>;

class RenderAsync {
public:
    // Returns when every render queued so far was processed.
    virtual void WaitForRenders() = 0;
    // Cancels the queued renders that have not started, then waits as WaitForRenders.
    virtual void CancelRenders() = 0;
    virtual ~RenderAsync() = default;
};

class LayoutRenderer : public virtual RenderStill,
                       public virtual RenderRoll,
                       public virtual RenderCrawl,
                       public virtual RenderAsync {};

namespace Implementation {

// 100 when the layout is an engine layout of the kind, else 0; and its page count for that kind's
// direction (pages down of a roll, across of a crawl), 0 for another kind or a refused read lock.
int32_t ScrollRenderScore(Layout* layout, int32_t kind);
int32_t ScrollPageCount(Layout* layout, int32_t kind);

// The score and page count of each scroll interface, given the body of its own kind.
namespace RenderSides {
template <int Kind> class Scroll : public virtual Lumaret::RenderScroll<Kind> {
public:
    int32_t GetRenderScore(Layout* layout) final { return ScrollRenderScore(layout, Kind); }
    int32_t GetPageCount(Layout* layout) final { return ScrollPageCount(layout, Kind); }
};
} // namespace RenderSides

class LayoutRecRenderer final : public virtual Lumaret::LayoutRenderer,
                                private RenderSides::Scroll<1>,
                                private RenderSides::Scroll<2> {
public:
    int32_t GetLayoutSize(Layout* layout, int32_t* width, int32_t* height) override;
    int32_t Render(Layout* layout, Image* image) override;
    int32_t RenderRect(Layout* layout, Image* image, int32_t left, int32_t top, int32_t width,
                       int32_t height) override;
    int32_t RenderFitted(Layout* layout, Image* image) override;
    int32_t RenderUnsupported(void* first, void* second, void* third) override;

    SequenceRenderState* CreateSequence(Layout* layout, int32_t fieldMode, uint32_t frameCount) override;
    int32_t RenderPage(Layout* layout, Image* image, int32_t page) override;
    SequenceRenderState* CreateSequenceWithEnds(Layout* layout, int32_t fieldMode, uint32_t frameCount,
                                                bool blankStart, bool blankEnd) override;
    SequenceRenderState* CreateSequenceEx(Layout* layout, int32_t fieldMode, uint32_t frameCount,
                                          double easeIn, double easeOut, bool blankStart,
                                          bool blankEnd) override;

    void WaitForRenders() override;
    void CancelRenders() override;
};

// The dirty rectangles of a document (x, y, width, height in layout coordinates) drawn into an image
// that shows the region of the layout: 0 after drawing and at once for an empty list, -1 when the
// image gives no pixel access.
int32_t RenderLayoutRegions(LDLayout layout, Image* image, const Box& region, const Box* first,
                            const Box* end);

// A new temporary document holding a recalculated copy of the layout's document, or null: a foreign
// layout, no temporary document or a failed copy. The caller destroys it (LDDestroyLayout).
LDLayout TakeLayoutSnapshot(Layout* layout);

// Draws the document into the image over rect (left, top, right, bottom; null: the whole image) with
// the render origin already set: 0, or -1 when the image refuses access or gives an unusable buffer.
int32_t DrawIntoImage(LDLayout document, Image* image, const double* rect);

} // namespace Implementation

} // namespace Lumaret
