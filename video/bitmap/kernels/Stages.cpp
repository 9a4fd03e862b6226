// The kernels' stages on their own: the slot rows, the member lookup, the filter at a converted
// position, the positions a walker gives a span, and the divisions.
#include "video/bitmap/kernels/SpanKernels.h"

#include "video/bitmap/kernels/SpanKernel.h"

namespace zephrel::kernels {

namespace {

using FilterRoutine = void (*)(const SpanArgs&, int32_t, Position);

template <typename Pixel, bool Simd, size_t... Slots>
constexpr std::array<FilterRoutine, kSpanSlotCount> Filters(std::index_sequence<Slots...>) {
    return {&Pixel::template Filter<int(Slots), Simd>...};
}
constexpr auto kSlots = std::make_index_sequence<kSpanSlotCount>{};
constexpr std::array<FilterRoutine, kSpanSlotCount> kRgbqFilters[2] = {Filters<Rgbq, false>(kSlots),
                                                                       Filters<Rgbq, true>(kSlots)};
constexpr std::array<FilterRoutine, kSpanSlotCount> kYuy2Filters[2] = {Filters<Yuy2, false>(kSlots),
                                                                       Filters<Yuy2, true>(kSlots)};

template <typename Walker> std::vector<std::pair<int64_t, int64_t>> Walk(const SpanArgs& span) {
    Walker walker(span);
    std::vector<std::pair<int64_t, int64_t>> positions;
    for (int32_t x = span.x_first; x <= span.x_last; ++x) {
        const Position p = walker.Next(x);
        positions.emplace_back(p.ui, p.vi);
    }
    return positions;
}

template <uint32_t T> uint32_t Divided(bool simd, uint32_t sum) {
    return simd ? Divide<T, true>(sum) : Divide<T, false>(sum);
}

// The division of the footprints' divisor `total` among Totals; any other divides plainly.
template <uint32_t... Totals> uint32_t DivideBy(uint32_t total, bool simd, uint32_t sum) {
    uint32_t result = uint32_t((uint64_t(sum) + total / 2) / (total == 0 ? 1 : total));
    ((total == Totals ? static_cast<void>(result = Divided<Totals>(simd, sum)) : static_cast<void>(0)), ...);
    return result;
}

} // namespace

const SlotRow& SlotOf(int slot) {
    return kSlotRows[slot];
}

SpanRoutine SpanMember(int set, int slot, Member member) {
    switch (set) {
    case 1:
        return KernelSet<SetKind<Yuy2, true>, 1>::Find(slot, member);
    case 2:
        return KernelSet<SetKind<Rgbq, false>, 2>::Find(slot, member);
    case 3:
        return KernelSet<SetKind<Rgbq, true>, 3>::Find(slot, member);
    default:
        return nullptr;
    }
}

void FilterAt(int set, int slot, Member member, const uint8_t* srcBase, intptr_t srcStep, int64_t ui,
              int64_t vi, uint8_t* dstRow, int32_t x) {
    if (slot < 0 || slot >= kSpanSlotCount || set < 1 || set > 3) return;
    SpanArgs span;
    span.dst_row = dstRow;
    span.src_base = srcBase;
    span.src_step = srcStep;
    const bool simd = member != Member::Plain;
    const FilterRoutine filter =
        set == 1 ? kYuy2Filters[simd][size_t(slot)] : kRgbqFilters[simd][size_t(slot)];
    filter(span, x, Position{ui, vi});
}

std::vector<std::pair<int64_t, int64_t>> WalkPositions(int set, Member member, const SpanArgs& span) {
    const bool perspective = set != 2;
    switch (member) {
    case Member::Plain:
        return perspective ? Walk<PlainWalker<true>>(span) : Walk<PlainWalker<false>>(span);
    case Member::OneLane:
        return perspective ? Walk<OneLaneWalker<true>>(span) : Walk<OneLaneWalker<false>>(span);
    case Member::Pairs:
        return perspective ? Walk<PairWalker<true>>(span) : Walk<PairWalker<false>>(span);
    }
    return {};
}

uint32_t DivideSum(uint32_t total, bool simd, uint32_t sum) {
    return DivideBy<16384, 32768, 65536, 131072, 262144, 524288, 24576, 49152, 73728, 98304, 147456, 196608>(
        total, simd, sum);
}

} // namespace zephrel::kernels
