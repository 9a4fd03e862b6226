// The translucent image factory: lazy band production into one layer, views over it.
#include "title/imagecache/ImageFactory.h"

#include <algorithm>

#include "title/layers/ulvane/Ulvane.h"

namespace imagecache {

namespace {

// The ticket without its first step, wanting `section`.
ImageTicket SubTicket(const ImageTicket& ticket, const Region& section) {
    // Requires at least one step: begin() + 1 on an empty list would be undefined. Extract and
    // ProduceBand turn empty tickets away, and both uses of this function come after one-step
    // tickets have been dealt with.
    ImageTicket sub;
    sub.section = section;
    sub.steps.assign(ticket.steps.begin() + 1, ticket.steps.end());
    return sub;
}

uintptr_t Key(const ImageData& data) {
    // Views are filed under the address of their own layer, so Owns and TakeBack recognise a view
    // by that pointer alone, whatever section it shows.
    return reinterpret_cast<uintptr_t>(data.layer);
}

} // namespace

ImageFactory* CreateTranslucentFactory(TicketStep) {
    // The step is not stored; Extract receives the full ticket each time and reads the first step
    // from there.
    return new TranslucentImageFactoryImpl;
}

TranslucentImageFactoryImpl::~TranslucentImageFactoryImpl() {
    // Without views, Release drops the layer and nulls layer_, so the release further down is
    // skipped and the reference is given up exactly once.
    if (!IsBusy()) Release();
    // A factory destroyed with views outstanding (its cache went away) forgets them; its own
    // reference on the layer still goes, so that the layer dies with the last view instead of never.
    views_.clear();
    if (layer_ != nullptr) PLReleaseLayer(layer_);
    layer_ = nullptr;
}

bool TranslucentImageFactoryImpl::Release() {
    if (IsBusy()) return false;
    if (layer_ != nullptr) PLReleaseLayer(layer_);
    layer_ = nullptr;
    // A later layer starts with no rows drawn, so the old range must not survive. The size and the
    // known input extent do stay.
    produced_ = Range();
    return true;
}

bool TranslucentImageFactoryImpl::Owns(ImageData data) {
    return views_.count(Key(data)) != 0;
}

bool TranslucentImageFactoryImpl::TakeBack(ImageData data, ImageCacheT*) {
    const auto it = views_.find(Key(data));
    if (it == views_.end()) return false;
    // The layer pointer is copied out first because erase invalidates the iterator.
    Lumaret::StubLayer* view = it->second.layer;
    views_.erase(it);
    PLReleaseLayer(view);
    return true;
}

int32_t TranslucentImageFactoryImpl::GetFullCost() {
    return layer_ != nullptr ? int32_t(int64_t(width_) * height_ * 4) : 0;
}

int32_t TranslucentImageFactoryImpl::Cost() {
    // Counts four bytes per pixel for the produced rows only: a layer 800 wide with rows [100,
    // 200) costs 320000, while GetFullCost at height 600 gives 1920000.
    return layer_ != nullptr ? int32_t(int64_t(width_) * (produced_.hi - produced_.lo) * 4) : 0;
}

bool TranslucentImageFactoryImpl::InputExtent(const ImageTicket& ticket, ImageCacheT* owner, Region* extent) {
    if (ticket.steps.size() == 1) {
        *extent = Region(true);
        return true;
    }
    if (!inputExtentKnown_) {
        if (owner == nullptr) return false;
        ImageData source;
        // Only the extent of the answer is used, and View reports the full picture there whatever
        // the section. The picture goes straight back to the cache, and the extent is remembered
        // so this happens once per factory.
        if (!owner->Get(SubTicket(ticket, Region(false)), &source)) return false;
        inputExtent_ = source.extent;
        owner->Return(source);
        inputExtentKnown_ = true;
    }
    *extent = inputExtent_;
    return true;
}

ImageData TranslucentImageFactoryImpl::View(const Region& section) {
    ImageData data;
    PLLayer view = PLCreateClippedLayer(layer_);
    if (view == nullptr) return data;
    // A section whose end lies before its start becomes an empty clip: x from 10 to 4 gives width
    // 0, not -6.
    const LayerRect clip{section.x.lo, section.y.lo, std::max(0, section.x.hi - section.x.lo),
                         std::max(0, section.y.hi - section.y.lo)};
    if (PLSetClipRect(view, &clip) == 0) {
        PLReleaseLayer(view);
        return data;
    }
    data.layer = view;
    data.flag = true;
    data.extent = Region(RangeOf(0, width_), RangeOf(0, height_), false);
    data.section = section;
    return data;
}

void TranslucentImageFactoryImpl::Extract(ImageData* out, ImageTicket ticket, ImageCacheT* owner) {
    *out = ImageData();
    if (ticket.steps.empty()) return;
    if (layer_ == nullptr) {
        Region input;
        if (!InputExtent(ticket, owner, &input)) return;
        const TicketStep& first = ticket.steps.front();
        if (first.header.GetExtent == nullptr) return;
        Region output;
        first.header.GetExtent(&output, input, first.parameter);
        width_ = std::max(0, output.x.hi - output.x.lo);
        height_ = std::max(0, output.y.hi - output.y.lo);
        if (width_ == 0 || height_ == 0) return;
        layer_ = PLCreateLayer(width_, height_);
    }
    // Has to follow the sizing above, since width_ and height_ are only known once the first step
    // has reported its extent.
    ticket.section.Intersect(Region(RangeOf(0, width_), RangeOf(0, height_), false));
    if (layer_ == nullptr || owner == nullptr) return;
    EnsureRows(ticket.section.y, &ticket, owner);
    const ImageData view = View(ticket.section);
    // Only a real view is recorded; an empty one would keep IsBusy true with nothing to take back.
    if (view.layer != nullptr) views_.emplace(Key(view), view);
    *out = view;
}

bool TranslucentImageFactoryImpl::EnsureRows(Range wanted, const ImageTicket* ticket, ImageCacheT* owner) {
    const Range all = RangeOf(0, height_);
    wanted.Intersect(all);
    produced_.Intersect(all);
    // With nothing produced there is no range to extend, so the wanted rows become the first band.
    // Otherwise bands are added up to the existing edges: produced [100, 200) and wanted [300,
    // 400) draws [200, 400), filling the gap so that one range can describe everything.
    if (produced_.IsEmpty()) return ProduceBand(wanted, ticket, owner);
    if (wanted.lo < produced_.lo && !ProduceBand(RangeOf(wanted.lo, produced_.lo), ticket, owner))
        return false;
    if (wanted.hi > produced_.hi) return ProduceBand(RangeOf(produced_.hi, wanted.hi), ticket, owner);
    return true;
}

bool TranslucentImageFactoryImpl::ProduceBand(Range rows, const ImageTicket* ticket, ImageCacheT* owner) {
    if (ticket == nullptr || ticket->steps.empty() || layer_ == nullptr) return false;
    const TicketStep& first = ticket->steps.front();
    if (!first.header.Complete()) return false;
    rows.Intersect(RangeOf(0, height_));
    if (rows.IsEmpty()) return true;
    LayerAccess access;
    if (PLBeginLayerAccess(&access, layer_) == 0) return false;
    Region section(RangeOf(0, 0), rows, false);
    // A band spans the full width because produced_ records rows only; a narrower band would mark
    // columns as done that were never drawn.
    section.x.infinite = true;
    section.x.Intersect(RangeOf(0, width_));
    section.x.infinite = false;
    ImageData source;
    bool fromCache = false;
    if (ticket->steps.size() > 1) {
        Region input;
        if (owner == nullptr || !InputExtent(*ticket, owner, &input)) {
            PLEndLayerAccess(&access);
            return false;
        }
        Region wanted;
        first.header.GetSourceRegion(&wanted, section, first.parameter, input);
        fromCache = owner->Get(SubTicket(*ticket, wanted), &source);
        // Clears whatever a failed Get left behind; the step then runs on empty data, as it does
        // for a one-step ticket, and nothing is returned to the cache.
        if (!fromCache) source = ImageData();
    }
    ImageData view = View(section);
    if (view.layer != nullptr) {
        first.header.Apply(&source, &view, first.parameter);
        PLReleaseLayer(view.layer);
    }
    if (fromCache) owner->Return(source);
    PLEndLayerAccess(&access);
    // An empty range is replaced, not merged: joining [0, 0) with [100, 200) by minimum and
    // maximum would claim rows [0, 200).
    if (produced_.IsEmpty()) {
        produced_ = RangeOf(rows.lo, rows.hi);
    } else {
        produced_.lo = std::min(produced_.lo, rows.lo);
        produced_.hi = std::max(produced_.hi, rows.hi);
    }
    produced_.Intersect(RangeOf(0, height_));
    return true;
}

} // namespace imagecache
