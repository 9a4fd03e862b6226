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
template <typename Pixel>
constexpr std::array<FilterRoutine, kSpanSlotCount> kFilters[2] = {Filters<Pixel, false>(kSlots),
                                                                   Filters<Pixel, true>(kSlots)};

// The filters of each set's pixel, plain and of levels 3 and 4.
template <size_t... Sets>
constexpr std::array<const std::array<FilterRoutine, kSpanSlotCount>*, kSpanSetCount>
SetFilters(std::index_sequence<Sets...>) {
    return {kFilters<typename KindOfSet<int(Sets)>::Type::Pixel>...};
}
constexpr auto kSetFilters = SetFilters(std::make_index_sequence<kSpanSetCount>{});

template <size_t... Sets> SpanRoutine Find(int set, int slot, Member member, std::index_sequence<Sets...>) {
    SpanRoutine routine = nullptr;
    ((set == int(Sets) ? static_cast<void>(routine = SetOf<int(Sets)>::Find(slot, member))
                       : static_cast<void>(0)),
     ...);
    return routine;
}

constexpr Walk WalkOf(int set) {
    switch (set) {
    case 0:
    case 2:
    case 4:
        return Walk::Affine;
    case 6:
    case 7:
        return Walk::Depth;
    default:
        return Walk::Perspective;
    }
}

template <typename Walker> std::vector<std::pair<int64_t, int64_t>> Walked(const SpanArgs& span) {
    Walker walker(span);
    std::vector<std::pair<int64_t, int64_t>> positions;
    for (int32_t x = span.x_first; x <= span.x_last; ++x) {
        Position p{};
        if (walker.Next(x, p))
            positions.emplace_back(p.ui, p.vi);
        else
            positions.emplace_back(-1, -1);
    }
    return positions;
}

template <Walk K> std::vector<std::pair<int64_t, int64_t>> WalkAs(Member member, const SpanArgs& span) {
    switch (member) {
    case Member::Plain:
        return Walked<PlainWalker<K>>(span);
    case Member::OneLane:
        return Walked<OneLaneWalker<K>>(span);
    case Member::Pairs:
        if constexpr (K != Walk::Depth) return Walked<PairWalker<K>>(span);
        break;
    }
    return {};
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
    return Find(set, slot, member, std::make_index_sequence<kSpanSetCount>{});
}

void FilterAt(int set, int slot, Member member, const uint8_t* srcBase, intptr_t srcStep, int64_t ui,
              int64_t vi, uint8_t* dstRow, int32_t x, uint32_t colour) {
    if (slot < 0 || slot >= kSpanSlotCount || set < 0 || set >= kSpanSetCount) return;
    SpanArgs span;
    span.dst_row = dstRow;
    span.src_base = srcBase;
    span.src_step = srcStep;
    span.extra = colour;
    const bool simd = member != Member::Plain;
    kSetFilters[size_t(set)][simd][size_t(slot)](span, x, Position{ui, vi});
}

std::vector<std::pair<int64_t, int64_t>> WalkPositions(int set, Member member, const SpanArgs& span) {
    switch (WalkOf(set)) {
    case Walk::Affine:
        return WalkAs<Walk::Affine>(member, span);
    case Walk::Perspective:
        return WalkAs<Walk::Perspective>(member, span);
    case Walk::Depth:
        return WalkAs<Walk::Depth>(member, span);
    }
    return {};
}

uint32_t DivideSum(uint32_t total, bool simd, uint32_t sum) {
    return DivideBy<16384, 32768, 65536, 131072, 262144, 524288, 24576, 49152, 73728, 98304, 147456, 196608>(
        total, simd, sum);
}

uint32_t DivideWeightFine(uint32_t sum) {
    return Weight16::SixthOfShifted(sum);
}

uint8_t MixMasked(int set, bool simd, uint32_t old, uint32_t colour, uint32_t a) {
    if (simd) return Mixed<MixRule::Rounded>(old, colour, a);
    return set == 8 ? Mixed<MixRule::Shift>(old, colour, a) : Mixed<MixRule::Exact>(old, colour, a);
}

} // namespace zephrel::kernels
