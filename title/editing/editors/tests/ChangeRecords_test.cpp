// The change records' merge and apply helpers, case by case as the editors meet them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "title/editing/editors/ChangeRecords.h"

namespace {

using Lumaret::Implementation::Absolute;
using Lumaret::Implementation::ChangeRecord;
using Lumaret::Implementation::Relative;
using Lumaret::Implementation::Untouched;
namespace E = Lumaret::Implementation;

// The assertion on the type breaks the build if the two records part ways; the three state numbers
// are held fixed as well. The record starts with foreign values in its three fields, so the reset
// has to write each one. Offset 0 and scale 1 are the identity of offset + scale × item.
TEST(ChangeRecord, IsTheFrameworksModificationRecordWithItsStates) {
    static_assert(std::is_same_v<ChangeRecord, Lumaret::Implementation::KeyModification>);
    EXPECT_EQ(Relative, 0);
    EXPECT_EQ(Absolute, 1);
    EXPECT_EQ(Untouched, 2);
    ChangeRecord record{Relative, 5.0, 3.0};
    E::ResetChangeRecord(&record);
    EXPECT_EQ(record.state, Untouched);
    EXPECT_EQ(record.offset, 0.0);
    EXPECT_EQ(record.scale, 1.0);
}

// Two items merged one after the other: mode is the state expected after the second, and mixed is
// the answer that second merge gives.
struct RealMerge {
    double first;
    double second;
    int32_t mode;
    bool mixed;
};

TEST(MergeCommonReal, TwoItemsAgreeWithinAMillionth) {
    const RealMerge cases[] = {
        {1.0, 1.0, Absolute, false},
        {1.0, 1.0000005, Absolute, false},
        {1.0, 1.00001, Relative, true},
        {20.0, 30.0, Relative, true},
    };
    for (const RealMerge& c : cases) {
        ChangeRecord record{};
        E::ResetChangeRecord(&record);
        // None of the cases uses -7, so a first merge that failed to store its item would be seen.
        double value = -7.0;
        EXPECT_FALSE(E::MergeCommonReal(&record, &value, c.first));
        EXPECT_EQ(record.state, Absolute);
        EXPECT_EQ(E::MergeCommonReal(&record, &value, c.second), c.mixed) << c.second;
        EXPECT_EQ(record.state, c.mode) << c.second;
        EXPECT_EQ(value, c.first) << "the editor keeps the first item's value";
    }
}

// A Relative record answers mixed even for an item equal to the value, because an earlier item
// already differed. A state outside the three known ones leaves both value and state as they were.
TEST(MergeCommon, RelativeStaysMixedAndOtherStatesMergeNothing) {
    ChangeRecord record{Relative, 0.0, 1.0};
    int32_t value = 4;
    EXPECT_TRUE(E::MergeCommonInt(&record, &value, 4));
    EXPECT_EQ(value, 4);
    ChangeRecord odd{7, 0.0, 1.0};
    uint8_t byte = 0;
    EXPECT_FALSE(E::MergeCommonByte(&odd, &byte, 1));
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(odd.state, 7);
    ChangeRecord exact{};
    E::ResetChangeRecord(&exact);
    // The value still holds 4 here. An untouched record takes the 5 without comparing, so the 6
    // that follows is compared with 5.
    EXPECT_FALSE(E::MergeCommonInt(&exact, &value, 5));
    EXPECT_TRUE(E::MergeCommonInt(&exact, &value, 6)) << "integers compare exactly";
    double real = 0.0;
    ChangeRecord custom{};
    E::ResetChangeRecord(&custom);
    E::MergeCommonReal(&custom, &real, 1.0, [](double, double) { return true; });
    EXPECT_FALSE(E::MergeCommonReal(&custom, &real, 50.0, [](double, double) { return true; }));
    EXPECT_EQ(custom.state, Absolute) << "the given equality decides";
}

// A difference equal to the bound already counts as different. Measuring from 0.0 keeps rounding
// in the subtraction out of the test, and both signs are tried because the distance must not
// depend on the order.
TEST(RealsClose, TheBoundIsStrict) {
    EXPECT_TRUE(E::RealsClose(1.0, 1.0000009));
    EXPECT_FALSE(E::RealsClose(0.0, 0.000001));
    EXPECT_FALSE(E::RealsClose(0.0, -0.000001));
}

// item is what the document holds and value what the editor shows: an Absolute record writes
// value, a Relative one computes from item and ignores value.
struct IntApply {
    ChangeRecord record;
    int32_t item;
    int32_t value;
    int32_t expected;
    bool written;
};

// Half of 5 is 2.5 and gives 2; half of -5 gives -2, not -3. Offset 2 on 20 gives 22 whatever the
// editor's 25 says. 3 + 0.4 is cut back to 3, yet the answer is true. A record within a millionth
// of the identity does nothing, 5 × 1e12 stops at the largest integer, and a NaN leaves the item
// alone.
TEST(ApplyChangeInt, TruncatesTowardZeroAndAnswersTrueOnEveryRelativeApply) {
    const IntApply cases[] = {
        {{Relative, 0.0, 0.5}, 5, 0, 2, true},
        {{Relative, 0.0, 0.5}, -5, 0, -2, true},
        {{Relative, 0.4, 1.0}, 3, 0, 3, true}, // unchanged, still true
        {{Relative, 2.0, 1.0}, 20, 25, 22, true},
        {{Relative, 0.0000001, 1.0000001}, 9, 0, 9, false}, // the identity
        {{Absolute, 0.0, 1.0}, 20, 25, 25, true},
        {{Absolute, 0.0, 1.0}, 25, 25, 25, false},
        {{Untouched, 3.0, 2.0}, 20, 25, 20, false},
        {{Relative, 0.0, 1e12}, 5, 0, std::numeric_limits<int32_t>::max(), true},
        {{Relative, 0.0, 1e12}, -5, 0, std::numeric_limits<int32_t>::min(), true},
        {{Relative, 0.0, std::numeric_limits<double>::quiet_NaN()}, 5, 0, 5, false},
    };
    for (const IntApply& c : cases) {
        int32_t item = c.item;
        EXPECT_EQ(E::ApplyChangeInt(c.record, &item, c.value), c.written) << c.item << " " << c.record.scale;
        EXPECT_EQ(item, c.expected) << c.item << " " << c.record.scale;
    }
}

// Read as signed, 0xFFFFFFF0 would be -16; here it is a large number, and adding 1 gives
// 0xFFFFFFF1. Adding 100 passes the top and stops at 0xFFFFFFFF, and 3 - 10 stops at 0 instead of
// wrapping round.
TEST(ApplyChangeUnsigned, ReadsTheValueAsUnsignedAndSaturates) {
    uint32_t item = 0xFFFFFFF0u;
    EXPECT_TRUE(E::ApplyChangeUnsigned({Relative, 1.0, 1.0}, &item, 0));
    EXPECT_EQ(item, 0xFFFFFFF1u) << "large values are not negative";
    EXPECT_TRUE(E::ApplyChangeUnsigned({Relative, 100.0, 1.0}, &item, 0));
    EXPECT_EQ(item, 0xFFFFFFFFu);
    item = 3;
    EXPECT_TRUE(E::ApplyChangeUnsigned({Relative, -10.0, 1.0}, &item, 0));
    EXPECT_EQ(item, 0u);
    item = 1;
    EXPECT_TRUE(E::ApplyChangeUnsigned({Absolute, 0.0, 1.0}, &item, 2));
    EXPECT_EQ(item, 2u);
    EXPECT_FALSE(E::ApplyChangeUnsigned({Absolute, 0.0, 1.0}, &item, 2));
}

struct BoolApply {
    ChangeRecord record;
    uint8_t item;
    uint8_t expected;
    bool written;
};

// The offset decides before the scale: -0.5 with scale 3 clears the flag. With offset 0, scale 2
// sets it, 0.5 clears it and 1 leaves it. Unlike the integer helper, this one answers true only
// when the byte changes.
TEST(ApplyChangeBool, ByTheSignOfTheOffsetThenAScaleAboveOne) {
    const BoolApply cases[] = {
        {{Relative, 0.5, 1.0}, 0, 1, true},
        {{Relative, 0.5, 1.0}, 1, 1, false},
        {{Relative, -0.5, 3.0}, 1, 0, true},
        {{Relative, 0.0, 2.0}, 0, 1, true},
        {{Relative, 0.0, 0.5}, 1, 0, true},
        {{Relative, 0.0, 1.0}, 0, 0, false}, // mixed, untouched after a read
        {{Relative, 0.0, 1.0}, 1, 1, false},
        {{Absolute, 0.0, 1.0}, 0, 1, true},
    };
    for (const BoolApply& c : cases) {
        uint8_t item = c.item;
        // The editor's value is 1 in every row, so the relative rows that end at 0 show that it is
        // not used for them.
        EXPECT_EQ(E::ApplyChangeBool(c.record, &item, 1), c.written)
            << c.record.offset << " " << c.record.scale;
        EXPECT_EQ(item, c.expected) << c.record.offset << " " << c.record.scale;
    }
}

// The record folds both steps into one: 6 + 3 × 1 is 9, the same as (1 + 2) × 3, and 6 + 3 × 10 is
// 36. Items that differ therefore keep their own starting values.
TEST(ApplyChangeReal, OffsetPlusScaleTimesEachItemsOwnValue) {
    // Add 2 then multiply by 3: offset 6, scale 3.
    const ChangeRecord record{Relative, (0.0 + 2.0) * 3.0, 1.0 * 3.0};
    double first = 1.0, second = 10.0;
    EXPECT_TRUE(E::ApplyChangeReal(record, &first, 0.0));
    EXPECT_TRUE(E::ApplyChangeReal(record, &second, 0.0));
    EXPECT_EQ(first, 9.0);
    EXPECT_EQ(second, 36.0);
    double same = 4.0;
    // The two differ by a tenth of a millionth, so they count as equal and the item keeps its
    // exact 4.0.
    EXPECT_FALSE(E::ApplyChangeReal({Absolute, 0.0, 1.0}, &same, 4.0000001));
    EXPECT_EQ(same, 4.0);
    EXPECT_TRUE(E::ApplyChangeReal({Absolute, 0.0, 1.0}, &same, 5.0));
    EXPECT_EQ(same, 5.0);
    EXPECT_FALSE(E::ApplyChangeReal({Relative, 0.0000005, 1.0}, &same, 0.0)) << "identity";
}

TEST(ApplyChangeReal, NeverHandsANonFiniteResultToTheDocument) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    double item = 2.0;
    EXPECT_FALSE(E::ApplyChangeReal({Relative, nan, 1.0}, &item, 0.0));
    EXPECT_FALSE(E::ApplyChangeReal({Relative, 0.0, infinity}, &item, 0.0));
    // Scale and item are both finite here, but their product is not, so it is the result that has
    // to be checked and not only the inputs.
    EXPECT_FALSE(E::ApplyChangeReal({Relative, 0.0, 1e308}, &(item = 1e308), 0.0)) << "overflow";
    // The item is set back to 2.0 before the call, so the last check covers the two absolute
    // applies.
    EXPECT_FALSE(E::ApplyChangeReal({Absolute, 0.0, 1.0}, &(item = 2.0), nan));
    EXPECT_FALSE(E::ApplyChangeReal({Absolute, 0.0, 1.0}, &item, -infinity));
    EXPECT_EQ(item, 2.0);
}

} // namespace
