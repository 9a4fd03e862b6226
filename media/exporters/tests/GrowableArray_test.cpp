// Tests of the growable array of the DV writer's indexes and the framework's text buffer.
#include "media/exporters/zpi/GrowableArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using zpi::GrowableArray;

std::vector<int64_t> Elements(const GrowableArray<int64_t>& array) {
    return std::vector<int64_t>(array.Data(), array.Data() + array.Count());
}

TEST(GrowableArray, CapacityMovesInWholeStepsAndShrinksOnlyPastOneSpareStep) {
    GrowableArray<int64_t> array(10);
    ASSERT_TRUE(array.Reserve(1));
    EXPECT_EQ(array.Count(), 0u);
    EXPECT_EQ(array.Capacity(), 10u);
    ASSERT_TRUE(array.Reserve(23));
    EXPECT_EQ(array.Capacity(), 30u);
    for (int64_t n = 0; n < 21; ++n) ASSERT_TRUE(array.Append(n));
    EXPECT_EQ(array.Capacity(), 30u);
    // 30 - 21 = 9 spare: kept; 30 - 19 = 11 spare: more than a step, so back to 20.
    ASSERT_TRUE(array.SetCount(20));
    EXPECT_EQ(array.Capacity(), 30u);
    ASSERT_TRUE(array.SetCount(19));
    EXPECT_EQ(array.Capacity(), 20u);
    // A larger count adds zero elements.
    ASSERT_TRUE(array.SetCount(22));
    EXPECT_EQ(array.Capacity(), 30u);
    EXPECT_EQ(array[21], 0);
    array.Clear();
    EXPECT_EQ(array.Count(), 0u);
    EXPECT_EQ(array.Capacity(), 0u);
    // A step of 1, as the text buffer has, grows by single elements.
    GrowableArray<char> text(1);
    ASSERT_TRUE(text.SetCount(1025));
    EXPECT_EQ(text.Capacity(), 1025u);
}

TEST(GrowableArray, InsertReplaceAndRemoveKeepTheOrder) {
    GrowableArray<int64_t> array(10);
    ASSERT_TRUE(array.Append(1));
    ASSERT_TRUE(array.Append(3));
    ASSERT_TRUE(array.Insert(1, 2));
    ASSERT_TRUE(array.Insert(0, 0));
    EXPECT_EQ(Elements(array), (std::vector<int64_t>{0, 1, 2, 3}));
    ASSERT_TRUE(array.Replace(3, 30));
    ASSERT_TRUE(array.Remove(1));
    EXPECT_EQ(Elements(array), (std::vector<int64_t>{0, 2, 30}));
    // Out of range: refused, nothing changed.
    EXPECT_FALSE(array.Insert(4, 9));
    EXPECT_FALSE(array.Replace(3, 9));
    EXPECT_FALSE(array.Remove(3));
    // Room for more than memory can describe: refused, the array unchanged.
    EXPECT_FALSE(array.Reserve(SIZE_MAX / 4));
    EXPECT_FALSE(array.SetCount(SIZE_MAX / 2));
    EXPECT_EQ(Elements(array), (std::vector<int64_t>{0, 2, 30}));
    EXPECT_EQ(array.Capacity(), 10u);
}

} // namespace
