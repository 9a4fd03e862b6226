// Box-filter scaling on the grid of (source width × target width) by (source height × target
// height) cells: a source pixel covers Wt × Ht cells, a target pixel Ws × Hs, and a source pixel's
// weight for a target pixel is the number of cells they share. Sums are kept in 64 bits, so every
// size the buffers allow is exact; the columns' overlaps are computed once per call and the rows
// are walked once per target row.
#include "video/panzoom/global/image/PixScale.h"

#include "video/panzoom/global/image/FxsBuffer.h"
#include "video/panzoom/global/image/PixResult.h"

#include <algorithm>
#include <vector>

namespace morvith {

namespace {

// The source pixels each target index covers along one axis, with their overlaps: target index t
// covers source indices first[t] .. first[t] + count[t] − 1, whose weights are
// weights[at[t] .. at[t] + count[t] − 1].
struct AxisSpans {
    std::vector<int32_t> first;
    std::vector<int32_t> count;
    std::vector<size_t> at;
    std::vector<uint32_t> weights;
};

// The spans of an axis of `sourceLength` to `targetLength` pixels. The grid coordinates reach
// sourceLength × targetLength and are kept in 64 bits.
AxisSpans MakeSpans(int32_t sourceLength, int32_t targetLength) {
    const int64_t ws = sourceLength;
    const int64_t wt = targetLength;
    AxisSpans spans;
    spans.first.resize(static_cast<size_t>(targetLength));
    spans.count.resize(static_cast<size_t>(targetLength));
    spans.at.resize(static_cast<size_t>(targetLength));
    for (int64_t x = 0; x < wt; ++x) {
        const int64_t begin = x * ws;
        const int64_t end = begin + ws;
        const int64_t first = begin / wt;
        spans.first[static_cast<size_t>(x)] = static_cast<int32_t>(first);
        spans.at[static_cast<size_t>(x)] = spans.weights.size();
        for (int64_t i = first; i * wt < end; ++i)
            spans.weights.push_back(
                static_cast<uint32_t>(std::min((i + 1) * wt, end) - std::max(i * wt, begin)));
        spans.count[static_cast<size_t>(x)] =
            static_cast<int32_t>(spans.weights.size() - spans.at[static_cast<size_t>(x)]);
    }
    return spans;
}

// The byte offsets within a row of each sampled channel of pixel i.
struct Rgb24Layout {
    static constexpr int kChannels = 3;
    static size_t Offset(int64_t i, int channel) { return static_cast<size_t>(i * 3 + channel); }
};
struct RgbqLayout {
    static constexpr int kChannels = 4;
    static size_t Offset(int64_t i, int channel) { return static_cast<size_t>(i * 4 + channel); }
};
// Y at 2i, U and V of the pixel's pair at 4 × (i / 2) + 1 and + 3.
struct Yuy2Layout {
    static constexpr int kChannels = 3;
    static size_t Offset(int64_t i, int channel) {
        return channel == 0 ? static_cast<size_t>(2 * i) : static_cast<size_t>(4 * (i / 2) + 2 * channel - 1);
    }
};

// Adds, for every target pixel of one row, rowWeight × (Σ column weight × channel) over the source
// pixels of one source row that it covers, into `sums` (target width × kChannels).
template <typename Layout>
void AddSourceRow(uint64_t* sums, const AxisSpans& columns, const uint8_t* row, uint64_t rowWeight) {
    const size_t targetWidth = columns.first.size();
    const uint32_t* weights = columns.weights.data();
    for (size_t x = 0; x < targetWidth; ++x) {
        const int64_t first = columns.first[x];
        const int32_t count = columns.count[x];
        const uint32_t* w = weights + columns.at[x];
        uint64_t channel[Layout::kChannels] = {};
        for (int32_t c = 0; c < count; ++c)
            for (int k = 0; k < Layout::kChannels; ++k)
                channel[k] += uint64_t{w[c]} * row[Layout::Offset(first + c, k)];
        for (int k = 0; k < Layout::kChannels; ++k) sums[x * Layout::kChannels + k] += rowWeight * channel[k];
    }
}

template <typename Layout>
void ScaleWith(uint8_t* target, int32_t targetWidth, int32_t targetHeight, int32_t targetStride,
               const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride,
               bool pairs) {
    const AxisSpans columns = MakeSpans(sourceWidth, targetWidth);
    const AxisSpans rows = MakeSpans(sourceHeight, targetHeight);
    const uint64_t area = static_cast<uint64_t>(sourceWidth) * static_cast<uint64_t>(sourceHeight);
    std::vector<uint64_t> sums(static_cast<size_t>(targetWidth) * Layout::kChannels);
    for (int32_t y = 0; y < targetHeight; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const size_t ty = static_cast<size_t>(y);
        for (int32_t r = 0; r < rows.count[ty]; ++r)
            AddSourceRow<Layout>(sums.data(), columns, RowAt(source, sourceStride, rows.first[ty] + r),
                                 rows.weights[rows.at[ty] + static_cast<size_t>(r)]);
        uint8_t* out = RowAt(target, targetStride, y);
        if (!pairs) {
            for (size_t s = 0; s < sums.size(); ++s) out[s] = static_cast<uint8_t>(sums[s] / area);
            continue;
        }
        for (int32_t k = 0; k < targetWidth / 2; ++k) {
            const uint64_t* p0 = &sums[static_cast<size_t>(2 * k) * 3];
            const uint64_t* p1 = p0 + 3;
            out[4 * k] = static_cast<uint8_t>(p0[0] / area);
            out[4 * k + 1] = static_cast<uint8_t>((p0[1] + p1[1]) / (2 * area));
            out[4 * k + 2] = static_cast<uint8_t>(p1[0] / area);
            out[4 * k + 3] = static_cast<uint8_t>((p0[2] + p1[2]) / (2 * area));
        }
    }
}

} // namespace

int32_t ScaleRGB24(uint8_t* target, int32_t targetWidth, int32_t targetHeight, int32_t targetStride,
                   const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride) {
    ScaleWith<Rgb24Layout>(target, targetWidth, targetHeight, targetStride, source, sourceWidth, sourceHeight,
                           sourceStride, false);
    return PixOk;
}

int32_t ScaleRGBQ(uint8_t* target, int32_t targetWidth, int32_t targetHeight, int32_t targetStride,
                  const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride) {
    ScaleWith<RgbqLayout>(target, targetWidth, targetHeight, targetStride, source, sourceWidth, sourceHeight,
                          sourceStride, false);
    return PixOk;
}

int32_t ScaleYUY2(uint8_t* target, int32_t targetWidth, int32_t targetHeight, int32_t targetStride,
                  const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride) {
    if (targetWidth % 2 != 0) return PixErrSize;
    ScaleWith<Yuy2Layout>(target, targetWidth, targetHeight, targetStride, source, sourceWidth, sourceHeight,
                          sourceStride, true);
    return PixOk;
}

int32_t PixScale(FXSBuffer* target, const FXSBuffer* source) {
    if (target == nullptr || source == nullptr || target->pixels == nullptr || source->pixels == nullptr)
        return PixErrNull;
    if (target->format != source->format) return PixErrFormat;
    ScaleRoutine scaler = nullptr;
    switch (source->format) {
    case FxsFormatYUY2:
        scaler = &ScaleYUY2;
        break;
    case FxsFormatRGBQ:
        scaler = &ScaleRGBQ;
        break;
    case FxsFormatRGB24:
        scaler = &ScaleRGB24;
        break;
    default:
        return PixErrFormat;
    }
    if (!RowsFit(*source) || !RowsFit(*target)) return PixErrSize;
    return scaler(target->pixels, target->width, target->height, target->stride, source->pixels,
                  source->width, source->height, source->stride);
}

} // namespace morvith
