// The sequence render state of one roll or crawl: its own snapshot of the layout's document, the page
// list in scroll order with optional blank pages at the ends, the scroll distance, and the scroll
// sequence that renders pages and assembles frames.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "title/framework/NotThreadSafe.h"
#include "title/framework/ReferenceCount.h"
#include "title/layers/ulvane/Ulvane.h"
#include "title/layout/LayoutRenderer.h"
#include "title/layout/ScrollSequence.h"

class RollCrawlRenderState final : public virtual Lumaret::SequenceRenderState,
                                   public virtual Lumaret::Implementation::ReferenceCount,
                                   public virtual Lumaret::Implementation::NotThreadSafe {
public:
    using Page = std::pair<int32_t, int32_t>; // (row, column) from 1; (-1, -1) a blank page

    // Takes the snapshot (destroyed with the state).
    RollCrawlRenderState(LDLayout snapshot, int32_t fieldMode, uint32_t frameCount, double easeIn,
                         double easeOut, bool blankStart, bool blankEnd);
    ~RollCrawlRenderState() override;

    int32_t GetFieldMode() override;
    uint32_t GetFrameCount() override;
    uint32_t SetFrameCount(uint32_t count) override;
    int32_t GetFrameSize(int32_t* width, int32_t* height) override;
    int32_t RenderFrameToImage(Lumaret::Image* image, uint32_t frame) override;
    int32_t RenderFrame(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                        uint32_t frame) override;
    int32_t RenderEvenFieldToImage(Lumaret::Image* image, uint32_t frame) override;
    int32_t RenderOddFieldToImage(Lumaret::Image* image, uint32_t frame) override;
    int32_t RenderEvenField(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                            uint32_t frame) override;
    int32_t RenderOddField(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                           uint32_t frame) override;

    // For tests: the page list, the scroll distance and the sequence.
    const std::vector<Page>& Pages() const { return pages_; }
    int32_t Distance() const { return sequence_ != nullptr ? sequence_->distance : 0; }
    ScrollSequence* Sequence() const { return sequence_; }

private:
    struct FillContext {
        LDLayout snapshot;
        const std::vector<Page>* pages;
    };
    enum class Drawn { Frame, EvenField, OddField };

    // Clears the whole layer with the pixel layer library's clear routine and tells its observers.
    static void ClearLayer(PLLayer layer);
    static void FillPage(int32_t page, uint8_t* buffer, int32_t width, int32_t height, int32_t stride,
                         void* user);
    bool Usable(const uint8_t* pixels, int32_t width, int32_t stride) const;
    int32_t DrawIntoImage(Lumaret::Image* image, uint32_t frame, Drawn drawn);

    LDLayout snapshot_;
    std::vector<Page> pages_;
    FillContext fill_;
    int32_t fieldMode_;
    uint32_t frameCount_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    ScrollSequence* sequence_ = nullptr;
};

// The render origin of a page of a document: ((column − 1) × width + floor(content left),
// (row − 1) × height + floor(content top)); false for a blank page or one beyond the page counts.
bool PageOrigin(LDLayout document, int32_t row, int32_t column, int32_t* x, int32_t* y);
