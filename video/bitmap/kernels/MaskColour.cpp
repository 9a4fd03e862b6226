// Kernel sets 8 (into YUY2) and 9 (into 32-bit colour): one-byte opacity masks mapped in perspective,
// painting the span's colour through them.
#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

template struct KernelSet<KindOfSet<8>::Type, 8>;
template struct KernelSet<KindOfSet<9>::Type, 9>;

constexpr SpanSlotTable kMaskYuy2Plain = SetOf<8>::Plain();
constexpr SpanSlotTable kMaskYuy2Sse = SetOf<8>::Sse();
constexpr SpanSlotTable kMaskRgbqPlain = SetOf<9>::Plain();
constexpr SpanSlotTable kMaskRgbqSse = SetOf<9>::Sse();

} // namespace zephrel::kernels
