// The layer image's metrics, notices and pixel access over the layer libraries.
#include "title/entry/LayerImage.h"

#include <new>

#include "title/framework/ScopedLocks.h"
#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/Mavrel.h"

using Lumaret::Implementation::ReadLock;
using Lumaret::Implementation::WriteLock;

LayerAsImage::LayerAsImage(CompositLayer* layer) : ReferenceCount("LayerAsImage"), layer_(layer) {
    if (layer_ == nullptr) return;
    AddRefCountLayer(layer_);
    clipped_ = CreateClippedLayer(layer_);
}

LayerAsImage::~LayerAsImage() {
    if (clipped_ != nullptr) DeleteLayer(clipped_);
    if (layer_ != nullptr) DeleteLayer(layer_);
}

int32_t LayerAsImage::GetWidth() {
    ReadLock lock(this);
    if (!lock.IsLocked()) return 0;
    return GetLayerWidth(layer_);
}

int32_t LayerAsImage::GetHeight() {
    ReadLock lock(this);
    if (!lock.IsLocked()) return 0;
    return GetLayerHeight(layer_);
}

bool LayerAsImage::GetSize(int32_t* width, int32_t* height) {
    ReadLock lock(this);
    if (!lock.IsLocked()) return false;
    int32_t w = 0, h = 0;
    GetLayerWidthAndHeight(layer_, &w, &h);
    if (w <= 0 || h <= 0) return false;
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return true;
}

void LayerAsImage::NotifyChanged(int32_t x, int32_t y, int32_t width, int32_t height) {
    WriteLock lock(this);
    if (!lock.IsLocked()) return;
    if (clipped_ != nullptr) {
        ClipLayerXYWH(clipped_, x, y, width, height);
        UpdateLayerEx(clipped_);
    } else if (layer_ != nullptr) {
        UpdateLayerEx(layer_);
    }
}

Lumaret::ImageAccessToken LayerAsImage::Access(CompositLayer* layer, uint8_t** address, int32_t* width,
                                               int32_t* height, int32_t* stride) {
    auto* const token = new (std::nothrow) CompositLayerAccess{};
    if (token == nullptr) return nullptr;
    if (BeginLayerAccess(token, layer, nullptr) == 0) {
        EndLayerAccess(token); // the library wants the end of every begun record
        delete token;
        return nullptr;
    }
    *address = token->firstA;
    *width = token->width;
    *height = token->height;
    *stride = token->strideA;
    return token;
}

Lumaret::ImageAccessToken LayerAsImage::BeginAccess(uint8_t** address, int32_t* width, int32_t* height,
                                                    int32_t* stride) {
    if (address == nullptr || width == nullptr || height == nullptr || stride == nullptr) return nullptr;
    WriteLock lock(this);
    if (!lock.IsLocked() || layer_ == nullptr) return nullptr;
    return Access(layer_, address, width, height, stride);
}

Lumaret::ImageAccessToken LayerAsImage::BeginAccessRect(int32_t x, int32_t y, int32_t width, int32_t height,
                                                        uint8_t** address, int32_t* outWidth,
                                                        int32_t* outHeight, int32_t* stride) {
    if (address == nullptr || outWidth == nullptr || outHeight == nullptr || stride == nullptr)
        return nullptr;
    WriteLock lock(this);
    if (!lock.IsLocked() || clipped_ == nullptr) return nullptr;
    ClipLayerXYWH(clipped_, x, y, width, height);
    return Access(clipped_, address, outWidth, outHeight, stride);
}

void LayerAsImage::EndAccess(Lumaret::ImageAccessToken token) {
    if (token == nullptr) return;
    auto* const access = static_cast<CompositLayerAccess*>(token);
    EndLayerAccess(access);
    delete access;
}
