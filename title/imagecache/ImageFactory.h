// The image cache's factories: the abstract factory the cache keeps per ticket, and the translucent
// factory that owns one full-size layer, fills it lazily in bands and hands out clipped views.
#pragma once

#include <cstdint>
#include <map>

#include "title/imagecache/ImageTicket.h"

namespace imagecache {

class ImageFactory {
public:
    virtual ~ImageFactory() = default;
    // Fills *out with a view of the ticket's section (the empty data on failure).
    virtual void Extract(ImageData* out, ImageTicket ticket, ImageCacheT* owner) = 0;
    // True while views are outstanding.
    virtual bool IsBusy() = 0;
    // Drops the layer and what was produced; false while busy.
    virtual bool Release() = 0;
    virtual bool Owns(ImageData data) = 0;
    // Takes back a view this factory handed out; false for any other.
    virtual bool TakeBack(ImageData data, ImageCacheT* owner) = 0;
    virtual bool IsValid() = 0;
    // Bytes of the whole picture, and of the rows produced so far.
    virtual int32_t GetFullCost() = 0;
    virtual int32_t Cost() = 0;
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }

protected:
    int32_t width_ = 0;
    int32_t height_ = 0;
};

class TranslucentImageFactory : public ImageFactory {};

class TranslucentImageFactoryImpl final : public TranslucentImageFactory {
public:
    TranslucentImageFactoryImpl() = default;
    // Releases the layer; outstanding views are forgotten (each keeps the layer alive until it is
    // released).
    ~TranslucentImageFactoryImpl() override;
    TranslucentImageFactoryImpl(const TranslucentImageFactoryImpl&) = delete;
    TranslucentImageFactoryImpl& operator=(const TranslucentImageFactoryImpl&) = delete;

    void Extract(ImageData* out, ImageTicket ticket, ImageCacheT* owner) override;
    bool IsBusy() override { return !views_.empty(); }
    bool Release() override;
    bool Owns(ImageData data) override;
    bool TakeBack(ImageData data, ImageCacheT* owner) override;
    bool IsValid() override { return true; }
    int32_t GetFullCost() override;
    int32_t Cost() override;

    // Produces the wanted rows not yet produced, keeping `produced` one contiguous range.
    virtual bool EnsureRows(Range rows, const ImageTicket* ticket, ImageCacheT* owner);
    // Fills rows [lo, hi) through the first step from the sub-ticket's picture.
    virtual bool ProduceBand(Range rows, const ImageTicket* ticket, ImageCacheT* owner);

    Range Produced() const { return produced_; }
    Lumaret::StubLayer* Layer() const { return layer_; }

private:
    bool InputExtent(const ImageTicket& ticket, ImageCacheT* owner, Region* extent);
    // A clipped view of the section; the empty data when the clip is refused.
    ImageData View(const Region& section);

    Range produced_;
    Lumaret::StubLayer* layer_ = nullptr;
    std::multimap<uintptr_t, ImageData> views_;
    Region inputExtent_;
    bool inputExtentKnown_ = false;
};

// The CreateFactory entry of every step kind: a new factory without a layer.
ImageFactory* CreateTranslucentFactory(TicketStep step);

} // namespace imagecache
