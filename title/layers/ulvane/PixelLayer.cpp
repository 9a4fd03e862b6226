// Ulvane's layer classes and the storage routines behind their objects and pixel buffers.
#include "title/layers/ulvane/PixelLayer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

// Implements reference-counted layers over 32-bit pixel buffers: a flat buffer, and a clipped view
// that translates coordinates and forwards pixel access to its parent. The creating functions
// construct each object in an allocated block and record that block's release routine as the
// destroy callback. The free Release drops a reference and, at the last one, runs the destructor
// and then that callback. Drawing code goes through the access records, where BeginAccess clips
// the request, obtains an address and token and adds a reference. EndAccess gives both back, so
// every successful begin needs one end.
Lumaret::StubLayer::~StubLayer() = default;

namespace ulvane {

LayerRect Intersect(const LayerRect& a, const LayerRect& b) {
    if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0) return {};
    // 64-bit edges: x + width may pass INT32_MAX for rectangles a caller makes.
    const int64_t left = std::max<int64_t>(a.x, b.x);
    const int64_t top = std::max<int64_t>(a.y, b.y);
    const int64_t right = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    const int64_t bottom = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    // Rectangles that only touch are empty. {0, 0, 10, 10} and {6, 4, 10, 10} give edges 6 to 10
    // and 4 to 10, so {6, 4, 4, 6}.
    if (left >= right || top >= bottom) return {};
    return {int32_t(left), int32_t(top), int32_t(right - left), int32_t(bottom - top)};
}

bool Contains(const LayerRect& outer, const LayerRect& inner) {
    // A zero-sized rectangle whose origin lies within outer passes, so an access can be granted
    // with no pixels in it; users of the record test its width and height.
    return inner.x >= outer.x && int64_t(inner.x) + inner.width <= int64_t(outer.x) + outer.width &&
           inner.y >= outer.y && int64_t(inner.y) + inner.height <= int64_t(outer.y) + outer.height;
}

// ---- LayerCommon

bool LayerCommon::AddRef() {
    // Once the count has reached 0 the layer cannot be revived; BeginAccess and CreateClipped give
    // up when this answers false.
    if (refCount_ < 1) return false;
    ++refCount_;
    return true;
}

bool LayerCommon::Release() {
    // False means the last reference is gone. The object does not destroy itself: the free Release
    // does so on this answer.
    return --refCount_ > 0;
}

void LayerCommon::SetDestroyCallback(LayerDestroyProc routine, void* argument) {
    destroy_ = routine;
    destroyArgument_ = argument;
}

void LayerCommon::GetDestroyCallback(LayerDestroyProc* routine, void** argument) {
    if (routine != nullptr) *routine = destroy_;
    if (argument != nullptr) *argument = destroyArgument_;
}

bool LayerCommon::AddObserver(LayerObserverProc routine, void* argument) {
    if (routine == nullptr) return false;
    const std::pair<LayerObserverProc, void*> entry{routine, argument};
    try {
        observers_.reserve(observers_.size() + 1); // the only step that can fail, before any change
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Registering the same routine and argument again moves the pair to the end, so it is never
    // told twice for one change.
    std::erase(observers_, entry);
    observers_.push_back(entry);
    return true;
}

bool LayerCommon::RemoveObserver(LayerObserverProc routine, void* argument) {
    return std::erase(observers_, std::pair<LayerObserverProc, void*>{routine, argument}) > 0;
}

bool LayerCommon::NotifyOwnObservers(const LayerRect* rect) {
    bool handled = true;
    // By index: an observer may add or remove observers while it is told.
    for (size_t i = 0; i < observers_.size(); ++i) {
        // The pair is copied out because the call may reallocate or shrink the vector. An answer
        // of 0 makes the result false but does not stop the round.
        const auto [routine, argument] = observers_[i];
        if (routine(this, rect, argument) == 0) handled = false;
    }
    return handled;
}

bool LayerCommon::NotifyChanged(const LayerRect* rect) {
    return NotifyOwnObservers(rect);
}

bool LayerCommon::Reserved(int32_t, int32_t) {
    return false;
}

// ---- BasicLayer

BasicLayer::BasicLayer(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                       PixelBufferReleaseProc release, void* releaseArgument)
    : pixels_(pixels), width_(width), height_(height), stride_(stride), release_(release),
      releaseArgument_(releaseArgument) {}

BasicLayer::~BasicLayer() {
    // Runs while pixels_ is still set, since the routine needs the address. Without a routine the
    // buffer belongs to someone else and is left alone.
    if (release_ != nullptr) release_(pixels_, releaseArgument_);
    pixels_ = nullptr;
    width_ = height_ = stride_ = 0;
    release_ = nullptr;
    releaseArgument_ = nullptr;
}

int32_t BasicLayer::GetPixels(uint8_t** address, int32_t* stride) {
    *address = pixels_;
    *stride = stride_;
    return 1;
}

int32_t BasicLayer::BeginAccess(const LayerRect* rect, uint8_t** address, int32_t* stride) {
    LayerRect valid;
    GetValidRect(&valid);
    // The rectangle must lie wholly inside; clipping is done beforehand by the free BeginAccess.
    // For x = 3, y = 2 and stride 64 the address is 2 × 64 + 3 × 4 = 140 bytes into the buffer.
    if (!Contains(valid, *rect)) return 0;
    *address = pixels_ + ptrdiff_t(rect->y) * stride_ + ptrdiff_t(rect->x) * 4;
    *stride = stride_;
    return 1;
}

bool BasicLayer::EndAccess(int32_t token) {
    return token != 0;
}

bool BasicLayer::GetBounds(LayerRect* bounds) {
    *bounds = {0, 0, width_, height_};
    return true;
}

bool BasicLayer::GetValidRect(LayerRect* valid) {
    return GetBounds(valid);
}

bool BasicLayer::SetClipRect(const LayerRect*) {
    return false;
}

// ---- ClippedLayer

ClippedLayer::ClippedLayer(LayerInterface* parent, const LayerRect& clip) : parent_(parent), clip_(clip) {}

ClippedLayer::~ClippedLayer() {
    LayerInterface* parent = parent_;
    parent_ = nullptr;
    // Gives back the reference CreateClipped took. The qualifier is needed because the member
    // Release, which takes no argument, hides the free function here.
    if (parent != nullptr) ulvane::Release(parent);
}

bool ClippedLayer::GetValidRect(LayerRect* valid) {
    LayerRect parentValid;
    if (parent_ == nullptr || !parent_->GetValidRect(&parentValid)) return false;
    // The result is relative to the clip's origin. A parent valid over {0, 0, 100, 100} and a clip
    // {90, 10, 20, 20} give {0, 0, 10, 20}; a clip starting at x = -5 makes the valid part start
    // at x = 5.
    const LayerRect inside = Intersect(parentValid, clip_);
    *valid = {inside.x - clip_.x, inside.y - clip_.y, inside.width, inside.height};
    return true;
}

int32_t ClippedLayer::GetPixels(uint8_t** address, int32_t* stride) {
    LayerRect valid;
    if (!GetValidRect(&valid) || valid.width <= 0 || valid.height <= 0) return 0;
    // The address handed out is that of the first valid pixel, which is not the clip's origin when
    // the clip begins outside the parent.
    const LayerRect inParent{valid.x + clip_.x, valid.y + clip_.y, valid.width, valid.height};
    return parent_->BeginAccess(&inParent, address, stride);
}

int32_t ClippedLayer::BeginAccess(const LayerRect* rect, uint8_t** address, int32_t* stride) {
    LayerRect valid;
    if (!GetValidRect(&valid) || !Contains(valid, *rect)) return 0;
    // Adding the clip's origin turns the rectangle into the parent's coordinates. A parent that is
    // itself clipped repeats the step, until a layer with its own buffer answers.
    const LayerRect inParent{rect->x + clip_.x, rect->y + clip_.y, rect->width, rect->height};
    return parent_->BeginAccess(&inParent, address, stride);
}

bool ClippedLayer::EndAccess(int32_t token) {
    // The token came from the parent's BeginAccess, so it goes back there.
    return parent_ != nullptr && parent_->EndAccess(token);
}

bool ClippedLayer::GetBounds(LayerRect* bounds) {
    *bounds = {0, 0, clip_.width, clip_.height};
    return true;
}

bool ClippedLayer::NotifyChanged(const LayerRect* rect) {
    LayerRect valid;
    if (!GetValidRect(&valid) || !Contains(valid, *rect)) return false;
    const bool own = NotifyOwnObservers(rect);
    const LayerRect inParent{rect->x + clip_.x, rect->y + clip_.y, rect->width, rect->height};
    // Called before the results are combined, so the parent is told even when one of this layer's
    // observers answered 0.
    const bool parent = parent_->NotifyChanged(&inParent);
    return own && parent;
}

bool ClippedLayer::SetClipRect(const LayerRect* rect) {
    // Stored without a check against the parent, because GetValidRect intersects the two at each
    // use.
    clip_ = *rect;
    return true;
}

// ---- Storage

namespace {

// Serves both as a layer's destroy callback and as a pixel buffer's release routine, hence the
// unused second parameter.
void FreeBlock(void* address, void*) {
    std::free(address);
}

StorageBlock RawBlock(size_t bytes) {
    void* address = std::malloc(bytes);
    if (address == nullptr) address = std::malloc(bytes);    // tried once more,
    if (address == nullptr) address = std::calloc(1, bytes); // then served zeroed
    return {address, address != nullptr ? &FreeBlock : nullptr, nullptr};
}

StorageBlock ZeroedBlock(size_t bytes) {
    void* address = std::calloc(1, bytes);
    return {address, address != nullptr ? &FreeBlock : nullptr, nullptr};
}

} // namespace

StorageBlock AllocateObject(size_t bytes) {
    return ZeroedBlock(bytes);
}

StorageBlock AllocatePixels(int32_t width, int32_t height, bool zeroed) {
    if (width <= 0 || height <= 0) return {};
    const int64_t bytes = int64_t(width) * height * 4;
    // The limit is 2147483647 bytes: 23170 × 23170 pixels need 2147395600 and pass, 23171 × 23171
    // need 2147580964 and are refused.
    if (bytes > std::numeric_limits<int32_t>::max()) return {};
    return zeroed ? ZeroedBlock(size_t(bytes)) : RawBlock(size_t(bytes));
}

Lumaret::StubLayer* CreateOnBuffer(uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                                   PixelBufferReleaseProc release, void* releaseArgument) {
    if (pixels == nullptr) return nullptr;
    const StorageBlock block = AllocateObject(sizeof(BasicLayer));
    // On failure the release routine is not called, so the buffer remains the caller's;
    // CreateOwningLayer relies on this and frees it itself.
    if (block.address == nullptr) return nullptr;
    auto* layer = new (block.address) BasicLayer(pixels, width, height, stride, release, releaseArgument);
    layer->SetDestroyCallback(block.release, block.argument);
    return layer;
}

Lumaret::StubLayer* CreateClipped(Lumaret::StubLayer* parent) {
    if (parent == nullptr) return nullptr;
    LayerInterface* owner = Interface(parent);
    LayerRect bounds;
    owner->GetBounds(&bounds);
    const StorageBlock block = AllocateObject(sizeof(ClippedLayer));
    if (block.address == nullptr) return nullptr;
    // The reference is taken before construction, so a refusal only has to return the raw block;
    // no object exists yet whose destructor would release the parent.
    if (!owner->AddRef()) {
        block.release(block.address, block.argument);
        return nullptr;
    }
    // The clip starts as the parent's full bounds and stays so until SetClipRect changes it.
    auto* layer = new (block.address) ClippedLayer(owner, bounds);
    layer->SetDestroyCallback(block.release, block.argument);
    return layer;
}

void Release(Lumaret::StubLayer* layer) {
    if (layer == nullptr) return;
    LayerInterface* object = Interface(layer);
    if (object->Release()) return;
    LayerDestroyProc destroy = nullptr;
    void* argument = nullptr;
    // The callback is stored in the object, so it is read out before the destructor ends the
    // object's life.
    object->GetDestroyCallback(&destroy, &argument);
    void* address = dynamic_cast<void*>(object); // the most derived object: where the storage starts
    // Only the destructor is run, not delete, because the storage came from AllocateObject and is
    // returned by the callback.
    object->~LayerInterface();
    if (destroy != nullptr) destroy(address, argument);
}

Lumaret::StubLayer* CreateOwningLayer(int32_t width, int32_t height, bool zeroed) {
    const StorageBlock buffer = AllocatePixels(width, height, zeroed);
    if (buffer.address == nullptr) return nullptr;
    Lumaret::StubLayer* layer = CreateOnBuffer(static_cast<uint8_t*>(buffer.address), width, height,
                                               width * 4, buffer.release, buffer.argument);
    if (layer == nullptr) buffer.release(buffer.address, buffer.argument);
    return layer;
}

Lumaret::StubLayer* CreateSimilar(Lumaret::StubLayer* layer) {
    if (layer == nullptr) return nullptr;
    LayerRect bounds;
    Interface(layer)->GetBounds(&bounds);
    if (bounds.width == 0 || bounds.height == 0) return nullptr;
    return CreateOwningLayer(bounds.width, bounds.height, true);
}

// ---- Access records

int32_t BeginAccess(LayerAccess* access, Lumaret::StubLayer* layer, const LayerRect* rect) {

    if (access == nullptr || layer == nullptr || rect == nullptr) return 0;
    ulvane::LayerInterface* object = Interface(layer);
    LayerRect valid;
    if (!object->GetValidRect(&valid)) return 0;
    // A request reaching outside is cut down rather than refused, so callers must work from the
    // rectangle in the record and not from the one they asked for.
    const LayerRect granted = ulvane::Intersect(*rect, valid);
    uint8_t* address = nullptr;
    int32_t stride = 0;
    const int32_t token = object->BeginAccess(&granted, &address, &stride);
    if (token == 0) return 0;
    if (!object->AddRef()) { // a dying layer: nothing may be held on it
        object->EndAccess(token);
        return 0;
    }
    *access = {address, stride, granted.x, granted.y, granted.width, granted.height, layer, token};
    return 1;
}

int32_t BeginWholeAccess(LayerAccess* access, Lumaret::StubLayer* layer) {
    if (access == nullptr || layer == nullptr) return 0;
    LayerRect bounds;
    Interface(layer)->GetBounds(&bounds);
    // For a clipped layer the bounds may exceed the valid part, so even this access can be granted
    // for less than the whole.
    return BeginAccess(access, layer, &bounds);
}

int32_t EndAccess(LayerAccess* access) {
    if (access == nullptr || access->layer == nullptr) return 0;
    if (!Interface(access->layer)->EndAccess(access->token)) return 0;
    // Comes after the layer's own EndAccess because it may destroy the layer. The record is not
    // cleared, so it must not be ended again.
    Release(access->layer);
    return 1;
}

} // namespace ulvane
