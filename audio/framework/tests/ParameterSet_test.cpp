// The parameter model: conversions, quantisation, change marks, byte blocks and record loading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/framework/ParameterSet.h"

namespace {

using audio::CParameterSet;
using audio::ParameterRecord;

// Two stepped, one continuous, one untracked, one byte block.
struct ParameterSetTest : ::testing::Test {
    ParameterSetTest() : set(6) {
        set.defineParameter(0, 0, 0, 10, 1, "", "Steps", 0, 1, 4);
        set.defineParameter(1, 0, -20, 20, 0, "dB", "Level", 0, 1, 4);
        set.defineParameter(2, 0, 0, 1, 0, "", "Quiet", 0, 0, 4);
        set.defineParameter(3, 0, 0, 1, 0, "", "Block", 1, 1, 12);
        set.defineParameter(4, 0, 0, 1, 0.25f, "", "Quarter", 0, 1, 4);
        set.clearAllChanged();
    }
    CParameterSet set;
};

TEST(ParameterRecordDefaults, MatchTheDefaultRecord) {
    const ParameterRecord record;
    EXPECT_EQ(record.index, -1);
    EXPECT_EQ(record.value, 0);
    EXPECT_EQ(record.max, 1);
    EXPECT_FLOAT_EQ(record.step, 0.1f);
    EXPECT_EQ(record.style, -1);
    EXPECT_EQ(record.tracked, 1);
    EXPECT_EQ(record.size, 4);
    EXPECT_EQ(record.changeMark, 1);
    EXPECT_EQ(record.scale, 1);
    EXPECT_EQ(record.steps, 100);
    EXPECT_EQ(record.controlIndex, -1);
    CParameterSet fresh(2);
    EXPECT_EQ(fresh.changedCount(), 0);
    EXPECT_TRUE(fresh.editorRefreshed());
    EXPECT_EQ(fresh.recallDepth(), 0);
}

TEST_F(ParameterSetTest, NormalisedValuesLandOnSteps) {
    struct Row {
        int32_t index;
        float normalised;
        float plain;
    };
    const Row rows[] = {
        {0, 0.25f, 3},   {0, 0.3125f, 3}, {0, 0.375f, 4}, {0, 1.0f, 10},   {0, 0.0f, 0},
        {1, 0.25f, -10}, {1, 0.0f, -20},  {1, 1.0f, 20},  {4, 0.6f, 0.5f}, {4, 0.12f, 0},
    };
    for (const Row& row : rows) {
        set.setPlainValue(row.index, row.normalised);
        EXPECT_FLOAT_EQ(set.getValue(row.index), row.plain) << row.index << " " << row.normalised;
    }
    set.setPlainValue(1, 0.25f);
    EXPECT_FLOAT_EQ(set.getNormalisedNoClear(1), 0.25f);
    EXPECT_FLOAT_EQ(set.getSteps(0), 10);
    EXPECT_FLOAT_EQ(set.getSteps(1), 0);
}

// With min exactly 0, a stepped result below one step is exactly 0, never a negative zero.
TEST_F(ParameterSetTest, StepsBelowOneFromZeroAreExactlyZero) {
    for (const float normalised : {0.04f, -0.04f, 0.0f, -0.0f}) {
        set.setPlainValue(0, normalised);
        EXPECT_EQ(set.getValue(0), 0.0f) << normalised;
        EXPECT_FALSE(std::signbit(set.getValue(0))) << normalised;
    }
}

TEST_F(ParameterSetTest, ChangeMarksCountTrackedParametersOnce) {
    set.setValue(0, 2);
    set.setValue(0, 3);
    EXPECT_EQ(set.changedCount(), 1);
    EXPECT_TRUE(set.isChanged(0));
    set.setValue(2, 0.5f); // untracked
    set.setValue(2, 0.7f);
    EXPECT_EQ(set.changedCount(), 1);
    EXPECT_FALSE(set.isChanged(2));
    EXPECT_FLOAT_EQ(set.getValue(0), 3);
    EXPECT_TRUE(set.isChanged(0)) << "a plain read leaves the mark";
    EXPECT_FLOAT_EQ(set.getValueAndClear(0), 3);
    EXPECT_FALSE(set.isChanged(0));
    EXPECT_EQ(set.changedCount(), 0);
    set.clearChanged(0);
    EXPECT_EQ(set.changedCount(), 0) << "never below 0";

    set.setTracked(1, true);
    set.setValue(1, 5);
    set.setTracked(1, false);
    EXPECT_FALSE(set.isChanged(1));
    EXPECT_EQ(set.changedCount(), 0);
    set.markAllTracked();
    EXPECT_EQ(set.changedCount(), 4); // 0, 3, 4 and the default record 5 stay tracked
}

TEST_F(ParameterSetTest, ByteBlocksCopyTheirSizeAndStayInside) {
    const uint8_t bytes[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    set.setBlob(3, bytes, 0, 0);
    EXPECT_TRUE(set.isChanged(3));
    uint8_t out[16];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(set.getBlob(3, out, 0, 0), 12);
    EXPECT_EQ(std::memcmp(out, bytes, 12), 0);
    EXPECT_EQ(out[12], 0xEE) << "length 0 copies exactly the record's size";
    // Offsets and lengths beyond the block copy only what lies inside it.
    const uint8_t more[8] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
    set.setBlob(3, more, 8, 8);
    EXPECT_EQ(set.getBlob(3, out, 16, 8), 4);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), std::vector<uint8_t>({0xA0, 0xA1, 0xA2, 0xA3}));
    EXPECT_EQ(set.getBlob(3, out, 4, 12), 0);
    EXPECT_EQ(set.getBlob(3, out, 4, -1), 0);
    set.getBlobAndClear(3, out, 0, 0);
    EXPECT_FALSE(set.isChanged(3));
    EXPECT_TRUE(set.isBlob(3));
    EXPECT_FALSE(set.isBlob(0));
    EXPECT_EQ(set.getBlob(0, out, 4, 0), 0) << "a number has no block";
}

TEST_F(ParameterSetTest, IndicesOutsideTheSetReadZero) {
    for (const int32_t index : {-1, -100, 6, 1000}) {
        set.setValue(index, 5);
        set.setPlainValue(index, 0.5f);
        set.markChanged(index);
        EXPECT_EQ(set.getValue(index), 0) << index;
        EXPECT_EQ(set.getValueAndClear(index), 0) << index;
        EXPECT_EQ(set.getNormalised(index), 0) << index;
        EXPECT_EQ(set.getNormalisedNoClear(index), 0) << index;
        EXPECT_EQ(set.getNormalisedDefault(index), 0) << index;
        EXPECT_EQ(set.toPlain(index, 0.5f), 0) << index;
        EXPECT_EQ(set.getTracks(index), -1) << index;
        EXPECT_EQ(set.getStyle(index), -1) << index;
        EXPECT_EQ(set.getSize(index), 0) << index;
        EXPECT_FALSE(set.isChanged(index)) << index;
        EXPECT_EQ(set.record(index), nullptr) << index;
    }
    EXPECT_EQ(set.changedCount(), 0);
}

TEST_F(ParameterSetTest, LoadingRecordsKeepsValuesAndBlocks) {
    set.setValue(1, 7.5f);
    const uint8_t bytes[12] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
    set.setBlob(3, bytes, 0, 0);

    std::vector<ParameterRecord> records(6);
    for (int32_t i = 0; i < 6; ++i) {
        records[i].index = i;
        records[i].min = -100;
        records[i].max = 100;
        records[i].step = 0;
        records[i].value = 42;
        audio::CopyParameterText(records[i].name, "New name");
        audio::CopyParameterText(records[i].label, "Hz");
    }
    records[3].size = 12;
    set.loadRecords(records.data(), 6, true);
    EXPECT_FLOAT_EQ(set.getValue(1), 7.5f);
    uint8_t out[12] = {};
    set.getBlob(3, out, 0, 0);
    EXPECT_EQ(std::memcmp(out, bytes, 12), 0);
    EXPECT_STREQ(set.record(1)->name, "New name");
    EXPECT_STREQ(set.record(1)->label, "Hz");
    EXPECT_FLOAT_EQ(set.record(1)->min, -100);
    EXPECT_FLOAT_EQ(set.getNormalisedNoClear(1), (7.5f + 100) / 200);

    set.loadRecords(records.data(), 6, false);
    EXPECT_FLOAT_EQ(set.getValue(1), 42);
    set.getBlob(3, out, 0, 0);
    EXPECT_EQ(out[0], 0) << "a fresh block is zero-filled";
    // Records beyond the set are ignored.
    std::vector<ParameterRecord> many(10, records[0]);
    for (int32_t i = 0; i < 10; ++i) many[i].index = i;
    set.loadRecords(many.data(), 10, false);
    EXPECT_EQ(set.count(), 6);
}

TEST_F(ParameterSetTest, TextsAreCutToTheirFields) {
    const std::string longName(100, 'n');
    set.defineParameter(5, 0, 0, 1, 0, longName.c_str(), longName.c_str(), 0, 1, 4);
    EXPECT_EQ(std::strlen(set.record(5)->name), 63u);
    EXPECT_EQ(std::strlen(set.record(5)->label), 63u);
    // A range of no width normalises to 0.
    set.defineParameter(5, 3, 3, 3, 0, "", "Flat", 0, 1, 4);
    EXPECT_EQ(set.getNormalisedNoClear(5), 0);
}

} // namespace
