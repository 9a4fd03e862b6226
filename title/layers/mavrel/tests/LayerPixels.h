// Test helpers of Mavrel's tests: one pixel of a root Hesker layer read or written by its address, and
// a holder that deletes the layers a test makes, also when an assertion ends it early.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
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

// Every pixel of a root layer, row by row.
inline std::vector<uint32_t> AllLayerPixels(const CompositLayer* layer) {
    std::vector<uint32_t> out;
    for (int y = 0; y < layer->height; ++y)
        for (int x = 0; x < layer->width; ++x) out.push_back(LayerPixel(layer, x, y));
    return out;
}

// A w × h layer of random colours (a fixed seed) with the alpha bits of alphaMask; the caller deletes it.
inline CompositLayer* NoiseLayer(int w, int h, unsigned seed, uint32_t alphaMask = 0xFF000000u) {
    CompositLayer* layer = CreateLayer(w, h, 1);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            SetLayerPixel(layer, x, y, (uint32_t(random()) & 0x00FFFFFFu) | alphaMask);
    return layer;
}

// The largest difference of any byte between two pixel lists of one size.
inline int WorstLevel(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int k = 0; k < 32; k += 8)
            worst = std::max(worst, std::abs(int(a[i] >> k & 0xFF) - int(b[i] >> k & 0xFF)));
    return worst;
}

// Corner rows x0..x3, y0..y3 that no map can draw: an infinite corner, a NaN one, corners at ±1e300.
inline std::vector<std::array<double, 8>> UndrawableCorners() {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {{0, inf, 10, 0, 0, 0, 10, 10},
            {0, 10, 10, 0, nan, 0, 10, 10},
            {-1e300, 1e300, 1e300, -1e300, -1e300, -1e300, 1e300, 1e300}};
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
