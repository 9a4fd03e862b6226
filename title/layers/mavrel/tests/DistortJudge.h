// Test helper of Mavrel's four-corner map tests: one of our maps and ImageMagick's distort of the same
// smooth source onto the same corners, compared over the interior.
#pragma once

#include <cstdint>
#include <vector>

#include "title/layers/common/tests/ImageMagickDistort.h"
#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/tests/LayerPixels.h"

// The PSNR over the interior of map(destination, source) against /usr/bin/convert -distort `method`
// for a 64 × 48 source on a 96 × 72 canvas: −1 when ours refuses, −3 when the tool fails.
template <typename Map> double DistortPsnr(const char* method, const double* x, const double* y, Map map) {
    HeldLayers held;
    constexpr int W = 64, H = 48, DW = 96, DH = 72;
    std::vector<uint8_t> bytes = SmoothTestPicture(W, H);
    CompositLayer* source = held(CreateCompatibleLayer(bytes.data(), W, H, W * 4));
    CompositLayer* destination = held(CreateLayer(DW, DH, 1));
    if (map(destination, source) != 1) return -1;
    const std::vector<uint8_t> reference = ImageMagickDistort(bytes, W, H, DW, DH, method, x, y);
    if (reference.empty()) return -3;
    return InteriorPsnr(AllLayerPixels(destination), reference, DW, DH);
}
