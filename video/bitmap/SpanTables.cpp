// The level table of the ten span-kernel sets. Levels 0 to 2 take a set's plain table, levels 3 and 4
// its SSE table; the two differ only in the slots whose kernels use the 16-byte registers. Sets 8 and
// 9 have no point-sampling kernel: their slot 0 holds the routine of slot 1.
#include "video/bitmap/SpanTables.h"

#include "video/bitmap/kernels/SpanKernels.h"

namespace zephrel {

namespace {

constexpr SpanLevelRow Row(const char* role, const SpanSlotTable& plain, const SpanSlotTable& sse) {
    return {role, {&plain, &plain, &plain, &sse, &sse}};
}

constexpr SpanLevelRow kSpanLevels[kSpanSetCount] = {
    Row("YUY2 source, affine", kernels::kYuy2AffinePlain, kernels::kYuy2AffineSse),
    Row("YUY2 source, perspective", kernels::kYuy2PerspectivePlain, kernels::kYuy2PerspectiveSse),
    Row("32-bit colour source, affine", kernels::kRgbqAffinePlain, kernels::kRgbqAffineSse),
    Row("32-bit colour source, perspective", kernels::kRgbqPerspectivePlain, kernels::kRgbqPerspectiveSse),
    Row("16-bit weight source, affine", kernels::kWeightAffinePlain, kernels::kWeightAffineSse),
    Row("16-bit weight source, perspective", kernels::kWeightPerspectivePlain,
        kernels::kWeightPerspectiveSse),
    Row("YUY2 source, perspective with a depth row", kernels::kYuy2DepthPlain, kernels::kYuy2DepthSse),
    Row("32-bit colour source, perspective with a depth row", kernels::kRgbqDepthPlain,
        kernels::kRgbqDepthSse),
    Row("8-bit weight source into YUY2", kernels::kMaskYuy2Plain, kernels::kMaskYuy2Sse),
    Row("8-bit weight source into 32-bit colour", kernels::kMaskRgbqPlain, kernels::kMaskRgbqSse),
};

} // namespace

const SpanLevelRow& SpanLevels(int set) {
    return kSpanLevels[set];
}

} // namespace zephrel
