// Hesker's layer records: the tree under a root, the deletion lock, access records and notifications.
#include "title/layers/hesker/Layers.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>

namespace hesker {

namespace {

// Held around every deletion. Re-entrant: releasing a root happens inside it, and a destroy hook
// may delete further layers.
std::recursive_mutex& DeletionLock() {
    static std::recursive_mutex lock; // made when DeleteLayer first runs
    return lock;
}

thread_local bool t_refreshing = false;
thread_local bool t_updating = false;

bool IsClipped(const CompositLayer* layer) {
    const int32_t kind = layer->kind & kLayerKindMask;
    return kind == kLayerClipped || kind == kLayerTemporary;
}

// absRect from the parent's and the layer's own clip (no intersection: it may reach outside).
void PlaceInParent(CompositLayer* layer) {
    const CompositRect& p = layer->parent->absRect;
    const CompositRect& c = layer->clipRect;
    const int32_t left = p.left + c.left;
    const int32_t top = p.top + c.top;
    layer->absRect = {left, top, left + (c.right - c.left), top + (c.bottom - c.top)};
}

// visibleAbs, visibleRel and the width and height fields, from absRect and every ancestor's.
void ComputeVisible(CompositLayer* layer) {
    CompositRect v = layer->absRect;
    for (const CompositLayer* up = layer->parent; up != nullptr; up = up->parent) {
        v.left = std::max(v.left, up->absRect.left);
        v.top = std::max(v.top, up->absRect.top);
        v.right = std::min(v.right, up->absRect.right);
        v.bottom = std::min(v.bottom, up->absRect.bottom);
    }
    layer->visibleAbs = v;
    layer->width = v.right - v.left;
    layer->height = v.bottom - v.top;
    const int32_t dx = layer->absRect.left;
    const int32_t dy = layer->absRect.top;
    layer->visibleRel = {v.left - dx, v.top - dy, v.right - dx, v.bottom - dy};
}

bool IsEmpty(const CompositRect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// The address of pixel (x, y) from a base address; computed on integers, since a layer's origin may
// lie outside its root's buffer when only part of the layer is visible.
uint8_t* PixelAt(uint8_t* base, int32_t stride, int32_t x, int32_t y) {
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(base) + uintptr_t(intptr_t(y) * stride) +
                                      uintptr_t(intptr_t(x) * 4));
}

// The first access on a root calls its begin hook; every access counts.
void OpenOnRoot(CompositLayer* root) {
    if (root->accessCount == 0 && root->beginAccessHook != nullptr) root->beginAccessHook(root, nullptr);
    ++root->accessCount;
}

// One side of EndLayerAccess: drops the temporary layer and the root's count. False when there is no
// layer or root left, or the end hook answered 0.
bool CloseSide(CompositLayer*& layer) {
    if (layer == nullptr) return false;
    if (layer->kind == kLayerTemporary) {
        CompositLayer* temporary = layer;
        layer = temporary->parent;
        DeleteLayer(temporary);
    }
    if (layer == nullptr || layer->root == nullptr) return false;
    CompositLayer* root = layer->root;
    if (root->accessCount > 0 && --root->accessCount == 0 && root->endAccessHook != nullptr)
        return root->endAccessHook(root, layer) != 0;
    return true;
}

int32_t Notify(CompositLayer* layer, bool active, LayerNotifyHandler* CompositLayer::*handler) {
    if (!active || layer == nullptr) return 0;
    for (CompositLayer* at = layer; at != nullptr; at = at->parent) {
        LayerNotifyHandler* found = at->*handler;
        if (found == nullptr) continue;
        if (found->routine == nullptr) return 1;
        return found->routine(layer, found) != 0 ? 1 : 0;
    }
    return 0;
}

} // namespace

CompositLayer* CreateCompatibleLayer(uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
    auto* layer = static_cast<CompositLayer*>(std::calloc(1, sizeof(CompositLayer)));
    if (layer == nullptr) return nullptr;
    layer->root = layer;
    layer->pixels = pixels;
    layer->width = width;
    layer->height = height;
    layer->stride = stride;
    layer->refCount = 1;
    layer->kind = kLayerRoot;
    layer->absRect = {0, 0, width, height};
    return layer;
}

CompositLayer* CreateLayer(int32_t width, int32_t height, int32_t count) {
    if (width <= 0 || height <= 0 || count <= 0) return nullptr;
    // In 64 bits: a product that wrapped at 32 bits would allocate a buffer later writes overrun.
    const int64_t bytes = int64_t(width) * height * count * 4;
    if (bytes > std::numeric_limits<int32_t>::max()) return nullptr;
    auto* pixels = static_cast<uint8_t*>(std::calloc(1, size_t(bytes)));
    if (pixels == nullptr) return nullptr;
    CompositLayer* layer = CreateCompatibleLayer(pixels, width, height, width * 4);
    if (layer == nullptr) {
        std::free(pixels);
        return nullptr;
    }
    layer->kind = kLayerOwnsPixels;
    return layer;
}

CompositLayer* CreateClippedLayer(CompositLayer* parent) {
    if (parent == nullptr) return nullptr;
    auto* layer = static_cast<CompositLayer*>(std::calloc(1, sizeof(CompositLayer)));
    if (layer == nullptr) return nullptr;
    layer->root = parent->root;
    layer->pixels = parent->pixels;
    layer->width = parent->width;
    layer->height = parent->height;
    layer->stride = parent->stride;
    layer->refCount = 1;
    layer->kind = kLayerClipped;
    if (layer->root != nullptr) AddRefCountLayer(layer->root);
    layer->clipRect = {0, 0, parent->width, parent->height};
    layer->absRect = parent->absRect;
    layer->parent = parent;
    layer->nextSibling = parent->firstChild;
    if (parent->firstChild != nullptr) parent->firstChild->prevSibling = layer;
    parent->firstChild = layer;
    return layer;
}

int32_t ClipLayer(CompositLayer* layer, const CompositRect* rect) {
    if (layer == nullptr || rect == nullptr || !IsClipped(layer)) return 0;
    layer->clipRect = *rect;
    if (layer->parent == nullptr) return 0;
    PlaceInParent(layer);
    // Every descendant follows, walked through the child and sibling links (no recursion).
    CompositLayer* at = layer->firstChild;
    while (at != nullptr) {
        PlaceInParent(at);
        if (at->firstChild != nullptr) {
            at = at->firstChild;
            continue;
        }
        while (at != layer && at->nextSibling == nullptr) at = at->parent;
        at = at == layer ? nullptr : at->nextSibling;
    }
    return 1;
}

int32_t ClipLayerXYWH(CompositLayer* layer, int32_t x, int32_t y, int32_t width, int32_t height) {
    const CompositRect rect{x, y, x + width, y + height};
    ClipLayer(layer, &rect);
    return 1;
}

int32_t AddRefCountLayer(CompositLayer* layer) {
    if (layer == nullptr) return 0;
    if (layer->parent != nullptr && (layer->kind & 2) != 0) AddRefCountLayer(layer->parent->root);
    ++layer->refCount;
    return 1;
}

int32_t DeleteLayer(CompositLayer* layer) {
    std::lock_guard guard(DeletionLock());
    if (layer == nullptr) return 0;
    if (layer->parent != nullptr && (layer->kind & 2) != 0) DeleteLayer(layer->parent->root);
    if (--layer->refCount > 0) return 0;
    if (layer->destroyHook != nullptr) layer->destroyHook(layer, nullptr);
    CompositLayer* parent = layer->parent;
    if (layer->prevSibling != nullptr) layer->prevSibling->nextSibling = layer->nextSibling;
    if (layer->nextSibling != nullptr) layer->nextSibling->prevSibling = layer->prevSibling;
    if (parent != nullptr && parent->firstChild == layer) parent->firstChild = layer->nextSibling;
    // Children still alive keep using their parent link: they move to this layer's parent (at the
    // head of its children), so that their visible rectangles still end at the root.
    if (layer->firstChild != nullptr) {
        CompositLayer* last = nullptr;
        for (CompositLayer* child = layer->firstChild; child != nullptr; child = child->nextSibling) {
            child->parent = parent;
            last = child;
        }
        if (parent != nullptr) {
            last->nextSibling = parent->firstChild;
            if (parent->firstChild != nullptr) parent->firstChild->prevSibling = last;
            parent->firstChild = layer->firstChild;
        }
    }
    layer->parent = nullptr;
    layer->root = nullptr;
    layer->prevSibling = nullptr;
    layer->nextSibling = nullptr;
    layer->firstChild = nullptr;
    if ((layer->kind & kLayerOwnsPixels) != 0) std::free(layer->pixels);
    std::memset(static_cast<void*>(layer), 0, sizeof *layer);
    std::free(layer);
    return 1;
}

int32_t BeginLayerAccess(CompositLayerAccess* access, CompositLayer* first, CompositLayer* second) {
    if (access == nullptr) return 0;
    *access = CompositLayerAccess{};
    access->layerA = first;
    if (first == nullptr) return 0;
    CompositLayer* rootA = first->root;
    if (rootA == nullptr) return 0;
    OpenOnRoot(rootA);
    if (rootA->pixels == nullptr) return 0;
    access->originA = PixelAt(rootA->pixels, rootA->stride, first->absRect.left, first->absRect.top);
    access->strideA = rootA->stride;
    CompositLayer* a = first;
    if ((a->kind & kLayerKindMask) == kLayerRoot) {
        a = CreateClippedLayer(first);
        if (a == nullptr) return 0;
        a->kind = kLayerTemporary;
        access->layerA = a;
    }
    ComputeVisible(a);
    if (IsEmpty(a->visibleRel)) return 0;
    access->rectA = a->visibleRel;
    access->rectB = a->visibleRel;
    if (second != nullptr) {
        // Only now does the record name the second layer: an end after a failure above must not
        // lower the count of a root this access never raised.
        access->layerB = second;
        CompositLayer* rootB = second->root;
        if (rootB == nullptr) return 0;
        OpenOnRoot(rootB);
        if (rootB->pixels != nullptr) {
            access->originB =
                PixelAt(rootB->pixels, rootB->stride, second->absRect.left, second->absRect.top);
            access->strideB = rootB->stride;
            CompositLayer* b = second;
            if ((b->kind & kLayerKindMask) == kLayerRoot) {
                b = CreateClippedLayer(second);
                if (b == nullptr) return 0;
                b->kind = kLayerTemporary;
                access->layerB = b;
            }
            ComputeVisible(b);
            access->rectB = b->visibleRel;
        }
    }
    CompositRect& r = access->rect;
    r = {std::max(access->rectA.left, access->rectB.left), std::max(access->rectA.top, access->rectB.top),
         std::min(access->rectA.right, access->rectB.right),
         std::min(access->rectA.bottom, access->rectB.bottom)};
    if (IsEmpty(r)) {
        r = access->rectA;
        access->rectB = access->rectA;
        access->originB = nullptr;
        access->firstB = nullptr;
    }
    access->width = r.right - r.left;
    access->height = r.bottom - r.top;
    access->firstA = PixelAt(access->originA, access->strideA, r.left, r.top);
    if (access->originB != nullptr) access->firstB = PixelAt(access->originB, access->strideB, r.left, r.top);
    return 1;
}

int32_t EndLayerAccess(CompositLayerAccess* access) {
    if (access == nullptr || access->layerA == nullptr) return 0;
    if (!CloseSide(access->layerA)) return 0;
    if (access->layerB == nullptr) return 1;
    return CloseSide(access->layerB) ? 1 : 0;
}

int32_t NotifyRefresh(CompositLayer* layer) {
    return Notify(layer, t_refreshing, &CompositLayer::refreshHandler);
}

int32_t NotifyUpdate(CompositLayer* layer) {
    return Notify(layer, t_updating, &CompositLayer::updateHandler);
}

int32_t RefreshLayerEx(CompositLayer* layer) {
    t_refreshing = true;
    t_updating = false;
    const int32_t result = NotifyRefresh(layer);
    t_refreshing = false;
    t_updating = false;
    return result;
}

int32_t UpdateLayerEx(CompositLayer* layer) {
    t_updating = true;
    t_refreshing = false;
    const int32_t result = NotifyUpdate(layer);
    t_refreshing = false;
    t_updating = false;
    return result;
}

int32_t GetUnionRectRef(CompositLayer* first, CompositLayer* second, CompositRect* rect) {
    if (first == nullptr || second == nullptr || rect == nullptr || first->root != second->root) return 0;
    const CompositRect& a = first->absRect;
    const CompositRect& b = second->absRect;
    *rect = {std::max(a.left, b.left) - a.left, std::max(a.top, b.top) - a.top,
             std::min(a.right, b.right) - a.left, std::min(a.bottom, b.bottom) - a.top};
    return 1;
}

} // namespace hesker
