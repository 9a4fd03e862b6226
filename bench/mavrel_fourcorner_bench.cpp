// The four-corner maps of a 720 × 576 source onto a turned quadrilateral (Mavrel's projective and
// bilinear maps into a frame of the same size, Hesker's two-pass map into its box), beside ImageMagick's
// -distort Perspective and BilinearForward of the same bytes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/ImageMagickRun.h"
#include "title/layers/hesker/Hesker.h"
#include "title/layers/mavrel/BilinearMap.h"
#include "title/layers/mavrel/FourCorner.h"

namespace {

constexpr int32_t kMapWidth = 720;
constexpr int32_t kMapHeight = 576;
// Turned by about 20 degrees and tilted.
const double kMapX[4] = {140, 640, 590, 60};
const double kMapY[4] = {40, 170, 540, 420};

std::vector<uint8_t> MapSourceBytes() {
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < kMapHeight; ++y)
        for (int32_t x = 0; x < kMapWidth; ++x)
            bytes.insert(bytes.end(), {uint8_t(x), uint8_t(y), uint8_t(127 + 120 * std::sin(x * 0.05)), 255});
    return bytes;
}

void BM_FourCornerMapLayerEx(benchmark::State& state) {
    const std::vector<uint8_t> bytes = MapSourceBytes();
    CompositLayer* source =
        CreateCompatibleLayer(const_cast<uint8_t*>(bytes.data()), kMapWidth, kMapHeight, kMapWidth * 4);
    CompositLayer* frame = CreateLayer(kMapWidth, kMapHeight, 1);
    const mavrel::FourCornerMatrix matrix = mavrel::MatrixFromCorners(kMapX, kMapY, kMapWidth, kMapHeight);
    for (auto _ : state) {
        mavrel::FourCornerMap(frame, source, nullptr, matrix, -1);
        benchmark::ClobberMemory();
    }
    DeleteLayer(frame);
    DeleteLayer(source);
}
BENCHMARK(BM_FourCornerMapLayerEx)->Unit(benchmark::kMillisecond);

// Hesker's two-pass map of the same source onto the same corners, into a layer of TestFourCorner's box.
void BM_HeskerFourCornerMapLayer(benchmark::State& state) {
    const std::vector<uint8_t> bytes = MapSourceBytes();
    CompositLayer* source =
        CreateCompatibleLayer(const_cast<uint8_t*>(bytes.data()), kMapWidth, kMapHeight, kMapWidth * 4);
    CompositRect box;
    TestFourCorner(kMapX, kMapY, &box);
    CompositLayer* frame = CreateLayer(box.right - box.left, box.bottom - box.top, 1);
    for (auto _ : state) {
        FourCornerMapLayer(frame, source, kMapX, kMapY);
        benchmark::ClobberMemory();
    }
    DeleteLayer(frame);
    DeleteLayer(source);
}
BENCHMARK(BM_HeskerFourCornerMapLayer)->Unit(benchmark::kMillisecond);

// Mavrel's bilinear map of the same source onto the same corners, into a frame of the same size.
void BM_BiLinFourCornerMapLayer(benchmark::State& state) {
    const std::vector<uint8_t> bytes = MapSourceBytes();
    CompositLayer* source =
        CreateCompatibleLayer(const_cast<uint8_t*>(bytes.data()), kMapWidth, kMapHeight, kMapWidth * 4);
    CompositLayer* frame = CreateLayer(kMapWidth, kMapHeight, 1);
    const mavrel::BilinearTransform transform =
        mavrel::BilinearTransform::FromCorners(kMapX, kMapY, kMapWidth, kMapHeight);
    for (auto _ : state) {
        mavrel::BilinearMap(frame, source, transform);
        benchmark::ClobberMemory();
    }
    DeleteLayer(frame);
    DeleteLayer(source);
}
BENCHMARK(BM_BiLinFourCornerMapLayer)->Unit(benchmark::kMillisecond);

// ImageMagick's distort `method` of the same bytes onto the same corners.
void RunImageMagickDistort(benchmark::State& state, const std::string& method) {
    const double u[4] = {0, kMapWidth, kMapWidth, 0}, v[4] = {0, 0, kMapHeight, kMapHeight};
    std::string points;
    for (int i = 0; i < 4; ++i)
        points += std::to_string(u[i]) + "," + std::to_string(v[i]) + " " + std::to_string(kMapX[i]) + "," +
                  std::to_string(kMapY[i]) + " ";
    RunImageMagick(state, MapSourceBytes(),
                   "-size 720x576 -depth 8 bgra:{in} -virtual-pixel transparent -distort " + method + " '" +
                       points + "' bgra:{out}");
}

void BM_ImageMagickPerspective(benchmark::State& state) {
    RunImageMagickDistort(state, "Perspective");
}
BENCHMARK(BM_ImageMagickPerspective)->Unit(benchmark::kMillisecond);

void BM_ImageMagickBilinearForward(benchmark::State& state) {
    RunImageMagickDistort(state, "BilinearForward");
}
BENCHMARK(BM_ImageMagickBilinearForward)->Unit(benchmark::kMillisecond);

} // namespace
