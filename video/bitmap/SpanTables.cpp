// The slot tables of the ten span-kernel sets and their level table. Levels 0 to 2 take a set's plain
// table, levels 3 and 4 its SSE table; the two differ only in the slots whose kernels use the 16-byte
// registers. Sets 8 and 9 have no point-sampling kernel: their slot 0 holds the routine of slot 1.
#include "video/bitmap/SpanTables.h"

#include "video/bitmap/kernels/SpanKernels.h"

namespace zephrel {

namespace {

// Slots of kernels still to come: one routine for a plain slot and one for an SSE slot, so that the
// tables show which slots differ.
void PendingPlainSpan(const SpanArgs&) {}
void PendingSseSpan(const SpanArgs&) {}

bool IsPending(SpanRoutine routine) {
    return routine == &PendingPlainSpan || routine == &PendingSseSpan;
}

// Bits of the slots that differ in the SSE table.
constexpr uint32_t Slots(std::initializer_list<int> slots) {
    uint32_t bits = 0;
    for (int slot : slots) bits |= 1u << slot;
    return bits;
}
constexpr uint32_t SlotRange(int first, int last) {
    uint32_t bits = 0;
    for (int slot = first; slot <= last; ++slot) bits |= 1u << slot;
    return bits;
}

constexpr SpanSlotTable PlainTable() {
    SpanSlotTable table{};
    for (SpanRoutine& slot : table.slots) slot = &PendingPlainSpan;
    return table;
}
constexpr SpanSlotTable SseTable(uint32_t differing) {
    SpanSlotTable table = PlainTable();
    for (int slot = 0; slot < kSpanSlotCount; ++slot)
        if ((differing >> slot & 1) != 0) table.slots[slot] = &PendingSseSpan;
    return table;
}

constexpr uint32_t kYuy2Slots = SlotRange(0, 9) | SlotRange(11, 14) | Slots({16});
constexpr uint32_t kRgbqSlots = Slots({1, 2, 3, 4, 6, 11});
constexpr uint32_t kWeightSlots = Slots({1, 2, 6, 11});

// Plain and SSE slot tables of sets 0 to 9.
constexpr SpanSlotTable kPlain[kSpanSetCount] = {PlainTable(), PlainTable(), PlainTable(), PlainTable(),
                                                 PlainTable(), PlainTable(), PlainTable(), PlainTable(),
                                                 PlainTable(), PlainTable()};
constexpr SpanSlotTable kSse[kSpanSetCount] = {
    SseTable(kYuy2Slots),    SseTable(kYuy2Slots),   SseTable(kRgbqSlots),
    SseTable(kRgbqSlots),    SseTable(kWeightSlots), SseTable(kWeightSlots),
    SseTable(Slots({1})),    SseTable(Slots({1})),   SseTable(Slots({0, 1, 2, 11, 12})),
    SseTable(Slots({0, 1})),
};

constexpr SpanLevelRow Row(const char* role, int set) {
    return {role, {&kPlain[set], &kPlain[set], &kPlain[set], &kSse[set], &kSse[set]}};
}
constexpr SpanLevelRow Row(const char* role, const SpanSlotTable& plain, const SpanSlotTable& sse) {
    return {role, {&plain, &plain, &plain, &sse, &sse}};
}

constexpr SpanLevelRow kSpanLevels[kSpanSetCount] = {
    Row("YUY2 source, affine", 0),
    Row("YUY2 source, perspective", kernels::kYuy2PerspectivePlain, kernels::kYuy2PerspectiveSse),
    Row("32-bit colour source, affine", kernels::kRgbqAffinePlain, kernels::kRgbqAffineSse),
    Row("32-bit colour source, perspective", kernels::kRgbqPerspectivePlain, kernels::kRgbqPerspectiveSse),
    Row("16-bit weight source, affine", 4),
    Row("16-bit weight source, perspective", 5),
    Row("YUY2 source, perspective with a depth row", 6),
    Row("32-bit colour source, perspective with a depth row", 7),
    Row("8-bit weight source into YUY2", 8),
    Row("8-bit weight source into 32-bit colour", 9),
};

} // namespace

const SpanLevelRow& SpanLevels(int set) {
    return kSpanLevels[set];
}

std::vector<std::pair<int, int>> PendingSpanSlots() {
    std::vector<std::pair<int, int>> pending;
    for (int set = 0; set < kSpanSetCount; ++set)
        for (int slot = 0; slot < kSpanSlotCount; ++slot)
            if (IsPending(kSpanLevels[set].levels[0]->slots[slot]) ||
                IsPending(kSpanLevels[set].levels[kLevelCount - 1]->slots[slot]))
                pending.emplace_back(set, slot);
    return pending;
}

} // namespace zephrel
