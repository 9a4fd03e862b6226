// Test helpers of Mavrel's tests: one pixel of a root Hesker layer read or written by its address, and
// a holder that deletes the layers a test makes, also when an assertion ends it early.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "title/layers/hesker/Hesker.h"

inline uint32_t LayerPixel(const CompositLayer* layer, int x, int y) {
    uint32_t p;
    std::memcpy(&p, layer->pixels + std::ptrdiff_t(y) * layer->stride + 4 * x, 4);
    return p;
}

inline void SetLayerPixel(CompositLayer* layer, int x, int y, uint32_t p) {
    std::memcpy(layer->pixels + std::ptrdiff_t(y) * layer->stride + 4 * x, &p, 4);
}

class HeldLayers {
public:
    HeldLayers() = default;
    HeldLayers(const HeldLayers&) = delete;
    HeldLayers& operator=(const HeldLayers&) = delete;
    ~HeldLayers() {
        for (auto it = held_.rbegin(); it != held_.rend(); ++it) DeleteLayer(*it);
    }
    CompositLayer* operator()(CompositLayer* layer) {
        if (layer != nullptr) held_.push_back(layer);
        return layer;
    }

private:
    std::vector<CompositLayer*> held_;
};
