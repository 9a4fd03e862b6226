// libFuzzer target of polygon mapping as the importer's camera tracks reach it: vertex sets read from
// project files, any flags, and images of any size and format, drawn in both modes into images made
// by the library. Every image is exactly as large as its record says, so any access past one is the
// sanitizer's finding; the call must draw or refuse, never crash or hang.
//
// Input: the flags as a little-endian word; a byte each for the destination's format (low 3 bits),
// the weight plane (0 none, 1 8-bit, 2 16-bit), the depth plane (bit 0), the source's format (low
// 3 bits) and its field flags (bits 1-0); the destination's and the source's width and height, a
// byte each (plus one, times the top bit's 8); the vertex count byte (0 to 15); then the vertices as
// five little-endian floats each, cycled from the rest of the input.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "video/bitmap/Image.h"
#include "video/bitmap/Kernels.h"
#include "video/bitmap/PolygonMap.h"

namespace {

struct ImageDeleter {
    void operator()(bmp_image* image) const { zephrel::DestroyImage(image); }
};
using Image = std::unique_ptr<bmp_image, ImageDeleter>;

int32_t Size(uint8_t byte) {
    return ((byte & 0x7F) + 1) * ((byte & 0x80) != 0 ? 8 : 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 14;
    if (size < kHeader) return 0;
    static const bool selected = (zephrel::select_kernels(0), true);
    (void)selected;
    uint32_t flags = 0;
    std::memcpy(&flags, data, 4);
    const int32_t dstFormat = data[4] & 7, weightKind = data[5] % 3, srcFormat = data[7] & 7;
    const bool withDepth = (data[6] & 1) != 0;
    Image dst(zephrel::CreateImage(Size(data[9]), Size(data[10]), dstFormat, 4));
    Image src(zephrel::CreateImage(Size(data[11]), Size(data[12]), srcFormat, 4 | (data[8] & 3)));
    if (!dst || !src) return 0;
    Image weight;
    if (weightKind != 0)
        weight.reset(
            zephrel::CreateImage(dst->width, dst->height,
                                 weightKind == 1 ? zephrel::kFormatWeight8 : zephrel::kFormatWeight16, 4));
    Image depth;
    if (withDepth) depth.reset(zephrel::CreateImage(dst->width, dst->height, zephrel::kFormatRaw32_3, 4));
    const int32_t count = data[13] & 15;
    std::vector<map_vertex> vertices(size_t(count) + 1);
    const uint8_t* rest = data + kHeader;
    const size_t restSize = size - kHeader;
    for (size_t i = 0; i < vertices.size() * sizeof(map_vertex); ++i)
        reinterpret_cast<uint8_t*>(vertices.data())[i] = restSize == 0 ? 0 : rest[i % restSize];
    // Mapping mode with the source, and flat-colour mode with a colour and an opacity from the flags.
    zephrel::MapPolygon(dst.get(), weight.get(), depth.get(), reinterpret_cast<uintptr_t>(src.get()), 0,
                        vertices.data(), count, int32_t(flags & ~uint32_t(zephrel::MAP_FLAT_FILL)));
    zephrel::MapPolygon(dst.get(), weight.get(), nullptr, flags, flags >> 19, vertices.data(), count,
                        int32_t(flags | zephrel::MAP_COLOR_ARG | zephrel::MAP_FLAT_FILL));
    return 0;
}
