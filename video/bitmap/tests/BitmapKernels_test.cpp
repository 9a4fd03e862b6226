// Processor level from the identification source, and the working tables each level fills.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ios>
#include <utility>
#include <vector>

#include "outside/win32/Cpuid.h"
#include "video/bitmap/Kernels.h"
#include "video/bitmap/tests/BitmapLevels.h"

namespace {

// A processor that answers from a table: whether it has CPUID, the feature flags of leaf 1, and
// whether the SIMD probe runs.
class TableCpu : public win32::CpuidSource {
public:
    TableCpu(bool cpuid, uint32_t edx, bool probe) : cpuid_(cpuid), edx_(edx), probe_(probe) {}
    bool HasCpuid() const override { return cpuid_; }
    // Leaf 0 reports 1 as the highest leaf, which tells a caller that leaf 1, with the feature
    // flags, may be asked for.
    win32::CpuidRegisters Query(uint32_t leaf) const override {
        win32::CpuidRegisters r;
        if (leaf == 0) r.eax = 1;
        if (leaf == 1) r.edx = edx_;
        return r;
    }
    // The call is counted as well as answered, so a test can tell a probe that failed from one
    // that never ran. The interface makes it const, hence the mutable counter.
    bool RunSimdProbe() const override {
        ++probes_;
        return probe_;
    }
    int probes() const { return probes_; }

private:
    bool cpuid_;
    uint32_t edx_;
    bool probe_;
    mutable int probes_ = 0;
};

// These are the bit positions of the three features in EDX of CPUID leaf 1.
constexpr uint32_t kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26;

TEST(BitmapLevel, FromTheFeatureFlags) {
    // Each level needs all that the one below it needs: MMX for 1, SSE for 2, a successful probe
    // for 3, SSE2 for 4. The probe executes SIMD code, so it must not run unless the flags
    // announce both MMX and SSE; the last column holds the detector to that.
    struct Row {
        bool cpuid;
        uint32_t edx;
        bool probe;
        int32_t level;
        bool probed;
    } rows[] = {
        {false, kMmx | kSse | kSse2, true, 0, false}, // no identification instruction
        {true, kSse | kSse2, true, 0, false},         // no MMX
        {true, kMmx, true, 1, false},
        {true, kMmx | kSse2, true, 1, false}, // SSE2 only counts beside SSE
        {true, kMmx | kSse | kSse2, false, 2, true},
        {true, kMmx | kSse, false, 2, true},
        {true, kMmx | kSse, true, 3, true},
        {true, kMmx | kSse | kSse2, true, 4, true},
        {true, 0xFFFFFFFF, true, 4, true},
    };
    for (const Row& row : rows) {
        TableCpu cpu(row.cpuid, row.edx, row.probe);
        EXPECT_EQ(zephrel::detect_processor_level(cpu), row.level) << std::hex << row.edx;
        // Only whether the probe ran is fixed, not how often.
        EXPECT_EQ(cpu.probes() > 0, row.probed) << std::hex << row.edx;
    }
}

TEST(BitmapLevel, HostIsLevelFour) {
    // Every x86-64 processor has SSE2, so a lower level here points to the detection and not to
    // the machine. The next test relies on this when it compares with column 4.
    EXPECT_EQ(zephrel::detect_processor_level(win32::HostCpuidSource()), 4);
}

// No level is selected here, so the test sees the tables as they were filled at load time. That
// holds in any test order because the BitmapLevels fixture fills the host's level again after each
// of its tests.
TEST(BitmapLevel, LoadingFilledTheHostLevelTables) {
    for (int op = 0; op < zephrel::kComposeOpCount; ++op)
        EXPECT_EQ(zephrel::ComposeKernel(op), zephrel::ComposeLevels(op).levels[4]) << op;
}

// Which routine each operation runs at levels 0 to 4: the operation whose routine it is and its
// variant (P plain, M MMX, S SSE2).
struct Entry {
    int op;
    char variant;
};
// Rows are operations and columns are levels. Operations 3, 5 and 7 borrow the routine of the
// operation before them until level 4: row 5 holds {4, 'M'} at level 3 and {5, 'S'} at level 4.
// Operation 10 stays plain throughout.
const Entry kExpected[zephrel::kComposeOpCount][zephrel::kLevelCount] = {
    {{0, 'P'}, {0, 'M'}, {0, 'M'}, {0, 'M'}, {0, 'M'}},
    {{1, 'P'}, {1, 'M'}, {1, 'M'}, {1, 'M'}, {1, 'M'}},
    {{2, 'P'}, {2, 'M'}, {2, 'M'}, {2, 'M'}, {2, 'M'}},
    {{2, 'P'}, {2, 'M'}, {2, 'M'}, {2, 'M'}, {3, 'S'}},
    {{4, 'P'}, {4, 'M'}, {4, 'M'}, {4, 'M'}, {4, 'M'}},
    {{4, 'P'}, {4, 'M'}, {4, 'M'}, {4, 'M'}, {5, 'S'}},
    {{6, 'P'}, {6, 'M'}, {6, 'M'}, {6, 'M'}, {6, 'M'}},
    {{6, 'P'}, {6, 'M'}, {6, 'M'}, {6, 'M'}, {7, 'S'}},
    {{8, 'P'}, {8, 'M'}, {8, 'M'}, {8, 'M'}, {8, 'M'}},
    {{9, 'P'}, {9, 'M'}, {9, 'M'}, {9, 'M'}, {9, 'M'}},
    {{10, 'P'}, {10, 'P'}, {10, 'P'}, {10, 'P'}, {10, 'P'}},
    {{11, 'P'}, {11, 'M'}, {11, 'M'}, {11, 'M'}, {11, 'M'}},
};

// Any letter other than P or M is taken as SSE2, so a mistyped entry in the table above is not
// reported here.
zephrel::ComposeOp RoutineOf(const Entry& entry) {
    const zephrel::ComposeVariant variant = entry.variant == 'P'   ? zephrel::ComposeVariant::Plain
                                            : entry.variant == 'M' ? zephrel::ComposeVariant::Mmx
                                                                   : zephrel::ComposeVariant::Sse2;
    return zephrel::ComposeRoutine(entry.op, variant);
}

TEST_F(BitmapLevels, ComposeTablesFollowTheLevelRows) {
    // The position of a name is its operation number, the same index that kExpected uses.
    const char* names[] = {"compose_rgbq_key16",          "compose_rgbq_key8",
                           "compose_yuy2_key16",          "compose_yuy2_key16_aligned",
                           "compose_yuy2_key8",           "compose_yuy2_key8_aligned",
                           "compose_bytes_weight",        "compose_bytes_weight_aligned",
                           "compose_color_rgbq_two_keys", "compose_color_yuy2_two_keys",
                           "compose_color_rgbq_key",      "compose_color_yuy2_key"};
    for (int op = 0; op < zephrel::kComposeOpCount; ++op)
        EXPECT_STREQ(zephrel::ComposeLevels(op).name, names[op]);
    for (int level = 0; level < zephrel::kLevelCount; ++level) {
        // Selecting a level overwrites the working table, so every operation is read back before
        // the next level is chosen.
        zephrel::select_kernels(level);
        for (int op = 0; op < zephrel::kComposeOpCount; ++op) {
            const zephrel::ComposeOp expected = RoutineOf(kExpected[op][level]);
            // Without this, a missing routine on both sides would compare equal and pass.
            ASSERT_NE(expected, nullptr) << op << " at " << level;
            EXPECT_EQ(zephrel::ComposeKernel(op), expected) << op << " at " << level;
        }
    }
    // The plain, MMX and SSE2 routines of one operation are distinct.
    for (int op : {3, 5, 7}) {
        EXPECT_NE(RoutineOf({op, 'S'}), RoutineOf({op, 'M'})) << op;
        EXPECT_NE(RoutineOf({op, 'M'}), RoutineOf({op, 'P'})) << op;
    }
}

TEST_F(BitmapLevels, LevelsThreeAndFourDifferOnlyInTheAlignedOperations) {
    // The routines are copied out because ComposeKernel reads the one working table, which the
    // second selection replaces.
    std::vector<zephrel::ComposeOp> three, four;
    zephrel::select_kernels(3);
    for (int op = 0; op < zephrel::kComposeOpCount; ++op) three.push_back(zephrel::ComposeKernel(op));
    zephrel::select_kernels(4);
    for (int op = 0; op < zephrel::kComposeOpCount; ++op) four.push_back(zephrel::ComposeKernel(op));
    std::vector<int> differing;
    for (int op = 0; op < zephrel::kComposeOpCount; ++op)
        if (three[op] != four[op]) differing.push_back(op);
    EXPECT_EQ(differing, (std::vector<int>{3, 5, 7}));
}

// Slots of each set whose routine at levels 3 and 4 differs from the one at levels 0 to 2.
const std::vector<int> kSseSlots[zephrel::kSpanSetCount] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 16},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 16},
    {1, 2, 3, 4, 6, 11},
    {1, 2, 3, 4, 6, 11},
    {1, 2, 6, 11},
    {1, 2, 6, 11},
    {1},
    {1},
    {0, 1, 2, 11, 12},
    {0, 1},
};

TEST_F(BitmapLevels, SpanTablesArePlainUpToLevelTwo) {
    for (int set = 0; set < zephrel::kSpanSetCount; ++set) {
        const zephrel::SpanLevelRow& row = zephrel::SpanLevels(set);
        for (int level = 0; level < zephrel::kLevelCount; ++level) {
            zephrel::select_kernels(level);
            const zephrel::SpanSlotTable& named = *row.levels[level];
            const zephrel::SpanSlotTable& plain = *row.levels[0];
            // This compares addresses of tables, not their contents: levels 0 to 2 share one table
            // and levels 3 and 4 share another.
            EXPECT_EQ(row.levels[level], level <= 2 ? row.levels[0] : row.levels[4])
                << set << " at " << level;
            std::vector<int> differing;
            for (int slot = 0; slot < zephrel::kSpanSlotCount; ++slot) {
                // The working table is checked slot by slot against the table of the selected
                // level, while the list of differing slots compares that same table with the plain
                // one. For set 6 the list is empty up to level 2 and holds slot 1 alone from level
                // 3.
                EXPECT_EQ(zephrel::SpanKernels(set).slots[slot], named.slots[slot]) << set << "/" << slot;
                if (named.slots[slot] != plain.slots[slot]) differing.push_back(slot);
            }
            EXPECT_EQ(differing, level <= 2 ? std::vector<int>{} : kSseSlots[set]) << set << " at " << level;
        }
        // Sets 8 and 9 have no point-sampling kernel: slot 0 runs slot 1's.
        if (set >= 8) {
            for (int level = 0; level < zephrel::kLevelCount; ++level)
                EXPECT_EQ(row.levels[level]->slots[0], row.levels[level]->slots[1]) << set;
        }
    }
}

// The level rows are read directly and no level is selected, so this test needs no fixture to
// restore anything.
TEST(BitmapLevel, EverySpanSlotHasAKernel) {
    // Every slot of both tables of every set holds a kernel.
    std::vector<std::pair<int, int>> empty;
    for (int set = 0; set < zephrel::kSpanSetCount; ++set)
        for (int level = 0; level < zephrel::kLevelCount; ++level)
            for (int slot = 0; slot < zephrel::kSpanSlotCount; ++slot)
                if (zephrel::SpanLevels(set).levels[level]->slots[slot] == nullptr)
                    empty.emplace_back(set, slot);
    // Collecting the holes first lets one failure print every set and slot concerned. A hole
    // appears once for each level that shares the table, so up to three times.
    EXPECT_EQ(empty, (std::vector<std::pair<int, int>>{}));
}

} // namespace
