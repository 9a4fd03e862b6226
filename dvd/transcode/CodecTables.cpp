// The reference DCT basis and the sample clip table of the built-in MPEG-2 codecs.
#include "dvd/transcode/CodecTables.h"

#include <atomic>
#include <cmath>

namespace codectables {

namespace {

// Builds, once each, the constant tables that the codecs read, and decides whether their lane code
// runs wide or narrow. The scalar DCT matrix comes first, and the lane form is a copy of it in two
// layouts, so both hold the same doubles. A forced lane choice sits in one atomic and overrides
// the processor's answer until it is set back to 0.
struct DctBasis {
    double c[8][8];
};

DctBasis MakeDctBasis() {
    DctBasis basis{};
    const double pi = std::acos(-1.0);
    for (int32_t i = 0; i < 8; ++i) {
        // These factors give each row unit length: row 0 is eight squares of 1/8, which sum to 1.
        const double scale = i == 0 ? std::sqrt(0.125) : 0.5;
        for (int32_t j = 0; j < 8; ++j) basis.c[i][j] = scale * std::cos((pi / 8.0) * i * (j + 0.5));
    }
    return basis;
}

struct ClipTable {
    uint8_t entries[1024];
};

constexpr ClipTable MakeClipTable() {
    ClipTable table{};
    // Entry 0 stands for -384, so 300 lands in entry 684 and holds 255.
    for (int32_t i = -384; i < 640; ++i) table.entries[i + 384] = uint8_t(i < 0 ? 0 : (i > 255 ? 255 : i));
    return table;
}

constexpr ClipTable kSampleClip = MakeClipTable();

} // namespace

const double (&ReferenceDctMatrix())[8][8] {
    static const DctBasis basis = MakeDctBasis();
    return basis.c;
}

const DctLaneBasis& ReferenceDctLanes() {
    static const DctLaneBasis lanes = [] {
        const double(&c)[8][8] = ReferenceDctMatrix();
        DctLaneBasis built{};
        for (int32_t i = 0; i < 8; ++i)
            for (int32_t j = 0; j < 8; ++j) {
                // Coefficient j = 6 goes to half 1, lane 2.
                built.rows[i][j / 4][j % 4] = c[i][j];
                built.columns[j][i / 4][i % 4] = c[i][j];
            }
        return built;
    }();
    return lanes;
}

namespace {

bool ProcessorHasWideLanes() {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx");
    return wide;
#else
    return false;
#endif
}

// 0 the processor's choice, 1 narrow, 2 wide.
std::atomic<int32_t> gForcedLanes{0};

} // namespace

bool WideLanes() {
    const int32_t forced = gForcedLanes.load(std::memory_order_relaxed);
    return forced == 0 ? ProcessorHasWideLanes() : forced == 2;
}

bool ForceLanes(LaneChoice choice) {
    // The refusal comes before the store, so a failed call leaves the earlier choice in force.
    if (choice == LaneChoice::kWide && !ProcessorHasWideLanes()) return false;
    gForcedLanes.store(choice == LaneChoice::kProcessor ? 0 : (choice == LaneChoice::kNarrow ? 1 : 2),
                       std::memory_order_relaxed);
    return true;
}

const uint8_t* SampleClipTable() {
    return kSampleClip.entries + 384;
}

} // namespace codectables
