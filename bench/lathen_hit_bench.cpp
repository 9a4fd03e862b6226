// The image cache's C interface on a hit: IMGetImage and IMReturnImage of a registered 720 x 576
// picture already in the cache (the mutex, the ticket, the box lookup and the view), beside a plain
// lookup of the same name in an unordered map, the least a name-keyed cache does.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "title/imagecache/Lathen.h"

namespace {

int32_t FillGrey(const char*, uint8_t* pixels, int32_t stride, int32_t, int32_t, int32_t width,
                 int32_t height, void*) {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) reinterpret_cast<uint32_t*>(pixels + y * stride)[x] = 0xFF808080u;
    return 0;
}

void BM_IMGetImageHit(benchmark::State& state) {
    IMComeback();
    IMSetCacheSize(64 * 1024);
    IMRegisterImage("bench picture", &FillGrey, 720, 576, nullptr);
    // The first request loads the picture; every timed one finds it.
    IMReturnImage(IMGetImage("bench picture"));
    for (auto _ : state) {
        IMLayer layer = IMGetImage("bench picture");
        benchmark::DoNotOptimize(layer);
        IMReturnImage(layer);
    }
    IMUnregisterImage("bench picture");
    IMGoAway();
}
BENCHMARK(BM_IMGetImageHit);

void BM_UnorderedMapLookup(benchmark::State& state) {
    std::unordered_map<std::string, int> pictures{{"bench picture", 1}, {"another picture", 2}};
    const std::string name = "bench picture";
    for (auto _ : state) {
        auto found = pictures.find(name);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_UnorderedMapLookup);

} // namespace
