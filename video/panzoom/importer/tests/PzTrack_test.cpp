// Tests of the key-frame tracks: the order and codes of key checks, interpolation modes, automatic
// tangents, the logarithmic track, hold timing, the key-frame set's time and the catalogue.
#include "video/panzoom/importer/project/PzTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace panzoom;

// A NaN is false in every ordered comparison, so two range comparisons written as "below" and
// "above" would both let it pass. The rows that use it need a check of their own in the track.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds a descriptor straight from the catalogue row, without the text services that
// LoadTrackCatalogue needs. The name and kind are not filled in, so tests that look at those must
// go through the catalogue.
PzTrackDescriptor Descriptor(int track) {
    const PzTrackRow& row = kPzTrackRows[track];
    PzTrackDescriptor descriptor;
    descriptor.minimum = row.minimum;
    descriptor.maximum = row.maximum;
    descriptor.defaultValue = row.defaultValue;
    descriptor.strength = row.strength;
    descriptor.logarithmic = row.logarithmic ? 1 : 0;
    return descriptor;
}

// The flags say which fields of the input count. By default only time and value do, so the track
// picks mode and tangents itself. A test that sets a mode must also pass kPzKeyMode, and those
// that set slope and user pass kPzKeyAll.
PzKeyInput Key(float time, float value, uint32_t flags = kPzKeyTime | kPzKeyValue) {
    PzKeyInput input;
    input.time = time;
    input.value = value;
    input.flags = flags;
    return input;
}

// Takes the input by value so that a temporary from Key() has an address to hand to InsertKey.
int32_t Insert(CPzTrack& track, PzKeyInput input) {
    return track.InsertKey(&input);
}

// A key-frame set over the catalogue's descriptors, with the frame count of a project.
class PzTrackTest : public ::testing::Test {
protected:
    void SetUp() override {
        PzTrackDescriptor descriptors[kPzTrackCount];
        for (int i = 0; i < kPzTrackCount; ++i) {
            descriptors[i] = Descriptor(i);
        }
        // Each message is taken to carry a pointer to one float, the set's time. A message with
        // other data would need a branch of its own before this cast.
        set_.Init(descriptors, kPzTrackCount, [this](uint32_t message, const void* data) {
            messages_.push_back(message);
            times_.push_back(*static_cast<const float*>(data));
        });
        // With 150 frames the last frame is 149, the divisor in the hold test's reach. No message
        // is left in messages_ by this set-up, which the set time test relies on when it compares
        // the whole list.
        set_.SetFrameCount(150);
    }
    CPzTrack& PosX() { return *set_.Track(0); }
    CPzTrack& Scale() { return *set_.Track(2); }

    CPzKeyframeSet set_;
    std::vector<uint32_t> messages_;
    std::vector<float> times_;
};

TEST_F(PzTrackTest, KeysAreCheckedInOrderWithTheirCodes) {
    EXPECT_EQ(PosX().InsertKey(nullptr), kPzMissing);
    struct Row {
        const char* what;
        PzKeyInput input;
        int32_t code;
    };
    // In the row with time 1.01 and value 99 both are out of range. A time above 1 and a value
    // above the maximum give different codes, so the code returned shows that the time is checked
    // first.
    const Row rows[] = {
        {"no time flag", Key(0.2f, 1.0f, kPzKeyValue), kPzFailed},
        {"NaN time", Key(kNaN, 1.0f), kPzFailed},
        {"NaN value", Key(0.2f, kNaN), kPzFailed},
        {"time below 0", Key(-0.01f, 1.0f), kPzBelowRange},
        {"time above 1", Key(1.01f, 1.0f), kPzAboveRange},
        {"time above 1 before the value", Key(1.01f, 99.0f), kPzAboveRange},
        {"value below the minimum", Key(0.2f, -2.5f), kPzAboveRange},
        {"value above the maximum", Key(0.2f, 3.5f), kPzBelowRange},
        {"the time of a key in place", Key(0.5f, 0.0f), kPzBelowRange},
    };
    // This key must be in place before the rows run, as the last row repeats its time. That row
    // offers the value 0 against the 1 stored here, so a refused key that overwrote the old one
    // would show in the checks after the loop.
    ASSERT_EQ(Insert(PosX(), Key(0.5f, 1.0f)), kPzOk);
    for (const Row& row : rows) {
        EXPECT_EQ(PosX().InsertKey(&row.input), row.code) << row.what;
    }
    EXPECT_EQ(PosX().KeyCount(), 1u);
    EXPECT_EQ(PosX().StoredKey(0).value, 1.0f);
    // A value that is not given takes the track's default and passes the range check.
    ASSERT_EQ(Insert(PosX(), Key(0.7f, 99.0f, kPzKeyTime)), kPzOk);
    EXPECT_EQ(PosX().StoredKey(1).value, 0.5f);
}

TEST_F(PzTrackTest, ModesOfKeysWithoutOneComeFromTheirPlace) {
    CPzTrack& track = PosX();
    PzKeyInput first = Key(0.5f, 1.0f);
    ASSERT_EQ(track.InsertKey(&first), kPzOk);
    EXPECT_EQ(track.StoredKey(0).mode, kPzCubic);
    PzKeyInput hold = Key(0.0f, 0.0f, kPzKeyTime | kPzKeyValue | kPzKeyMode);
    hold.mode = kPzHold;
    ASSERT_EQ(track.InsertKey(&hold), kPzOk); // before the first key: its own mode
    PzKeyInput linear = Key(0.8f, 0.0f, kPzKeyTime | kPzKeyValue | kPzKeyMode);
    linear.mode = kPzLinear;
    ASSERT_EQ(track.InsertKey(&linear), kPzOk);
    // Inserted between keys: the mode of the key before it.
    ASSERT_EQ(Insert(track, Key(0.2f, 0.0f)), kPzOk);
    // The keys now stand at 0, 0.2, 0.5 and 0.8, so the new one has index 1 and takes kPzHold from
    // the key at 0.
    EXPECT_EQ(track.StoredKey(1).mode, kPzHold);
    // Appended: the default mode, written into the previous last key as well.
    ASSERT_EQ(Insert(track, Key(1.0f, 0.0f)), kPzOk);
    // Index 4 is the new key at 1.0. Index 3 is the key at 0.8, inserted as kPzLinear and changed
    // to kPzCubic by the append.
    EXPECT_EQ(track.StoredKey(4).mode, kPzCubic);
    EXPECT_EQ(track.StoredKey(3).mode, kPzCubic);
    EXPECT_EQ(track.StoredKey(3).reserved[0], 0);
}

TEST_F(PzTrackTest, OneKeyGivesItsValueAtEveryTime) {
    ASSERT_EQ(Insert(PosX(), Key(0.3f, 1.25f)), kPzOk);
    for (float t : {0.0f, 0.3f, 0.31f, 0.999f, 1.0f}) {
        EXPECT_EQ(set_.Evaluate(0, t), 1.25f) << t;
    }
    // A time below 0 gives 0, not the value of the nearest key, and so does a track index past the
    // last one, 6.
    EXPECT_EQ(set_.Evaluate(0, -0.1f), 0.0f);
    EXPECT_EQ(set_.Evaluate(1, 0.5f), 0.5f); // no keys: the default
    EXPECT_EQ(set_.Evaluate(7, 0.5f), 0.0f);
}

TEST_F(PzTrackTest, CubicKeysWithUnitSlopesFollowTheLine) {
    for (float t : {0.0f, 1.0f}) {
        PzKeyInput key = Key(t, t, kPzKeyAll);
        key.slope = 1;
        key.user = 1; // kept as given
        ASSERT_EQ(PosX().InsertKey(&key), kPzOk);
    }
    // From (0, 0) to (1, 1) with slope 1 at both ends the cubic has no curved part: a and b vanish
    // and c alone carries the line. Without the user mark the track would be free to put its own
    // tangents in place of these.
    const PzKey& k0 = PosX().StoredKey(0);
    EXPECT_EQ(k0.a, 0.0f);
    EXPECT_EQ(k0.b, 0.0f);
    EXPECT_EQ(k0.c, 1.0f);
    EXPECT_FLOAT_EQ(set_.Evaluate(0, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(set_.Evaluate(0, 0.25f), 0.25f);
}

TEST_F(PzTrackTest, AnInteriorKeyGetsItsAutomaticTangent) {
    ASSERT_EQ(Insert(PosX(), Key(0.0f, 0.0f)), kPzOk);
    ASSERT_EQ(Insert(PosX(), Key(1.0f, 0.0f)), kPzOk);
    // Inserted last but between the other two, so the tangent must be worked out on insertion in
    // the middle, not only on appending.
    ASSERT_EQ(Insert(PosX(), Key(0.5f, 1.0f)), kPzOk);
    const PzKey& middle = PosX().StoredKey(1);
    // The slopes to the two neighbours are 2 and -2 and cancel: 0.6 x (2 - 2) x 1 = 0, a level
    // tangent at the peak.
    EXPECT_FLOAT_EQ(middle.slope, 0.0f);
    EXPECT_FLOAT_EQ(middle.inLength, 1.2f);
    EXPECT_FLOAT_EQ(middle.outLength, 1.2f);
    // A rising interior key: h (s0 + s1) (dt0 + dt1) = 0.6 x (2 + 2) x 1.
    CPzTrack& y = *set_.Track(1);
    ASSERT_EQ(Insert(y, Key(0.0f, 0.0f)), kPzOk);
    ASSERT_EQ(Insert(y, Key(0.5f, 1.0f)), kPzOk);
    ASSERT_EQ(Insert(y, Key(1.0f, 2.0f)), kPzOk);
    EXPECT_FLOAT_EQ(y.StoredKey(1).slope, 2.4f);
    // The tangent of 2.4 is steeper than the slope of 2 between the keys, yet the curve still
    // passes through the key itself.
    EXPECT_FLOAT_EQ(set_.Evaluate(1, 0.5f), 1.0f);
    // Deleting the middle key leaves a straight pair again.
    ASSERT_EQ(set_.DeleteKey(1, 1), kPzOk);
    EXPECT_EQ(set_.KeyCount(1), 2);
    // Two keys are left, at indices 0 and 1, so index 2 is already past the end.
    EXPECT_EQ(set_.DeleteKey(1, 2), kPzAboveRange);
    EXPECT_EQ(set_.DeleteKey(9, 0), kPzAboveRange);
    // KeyCount returns the count and the error code through the same value, so a caller must tell
    // them apart.
    EXPECT_EQ(set_.KeyCount(9), kPzAboveRange);
}

TEST_F(PzTrackTest, TheScaleTrackKeepsLogarithms) {
    ASSERT_EQ(Insert(Scale(), Key(0.0f, 0.0f)), kPzOk);
    // A value v is stored as log2(v + 0.1). The 0.1 keeps the logarithm finite at v = 0, where it
    // is about -3.32.
    EXPECT_FLOAT_EQ(Scale().StoredKey(0).value, std::log2(0.1f));
    EXPECT_NEAR(set_.Evaluate(2, 0.5f), 0.0f, 1e-6);
    PzKey out;
    // GetKey converts the value back, while StoredKey shows it as kept. The way there and back
    // rounds, hence the tolerance.
    ASSERT_EQ(Scale().GetKey(0, &out), kPzOk);
    EXPECT_NEAR(out.value, 0.0f, 1e-6);
    EXPECT_EQ(Scale().GetKey(1, &out), kPzAboveRange);
    EXPECT_EQ(Scale().GetKey(0, nullptr), kPzMissing);
    // The default of an empty track is delivered as stored.
    CPzKeyframeSet empty;
    PzTrackDescriptor scale = Descriptor(2);
    empty.Init(&scale, 1, nullptr);
    // Converted like a key's value, 1.5 would come out as exp2(1.5) - 0.1, about 2.73.
    EXPECT_EQ(empty.Evaluate(0, 0.5f), 1.5f);
}

TEST_F(PzTrackTest, OnlyCubicResultsOfTheLogTrackAreLimitedToItsRange) {
    // Steep user tangents make the cubic overshoot below 0 between two keys at the minimum.
    for (float t : {0.0f, 1.0f}) {
        PzKeyInput key = Key(t, 0.0f, kPzKeyAll);
        key.slope = t == 0.0f ? -20.0f : 20.0f;
        key.user = 1;
        ASSERT_EQ(Scale().InsertKey(&key), kPzOk);
    }
    EXPECT_EQ(set_.Evaluate(2, 0.5f), 0.0f);
    // Linear between the same keys: stored values interpolated, converted, not limited.
    CPzTrack& linear = Scale();
    // Clearing removes the keys but not the tracks, so the reference taken above stays usable.
    ASSERT_EQ(set_.ClearKeys(), kPzOk);
    PzKeyInput a = Key(0.0f, 0.0f, kPzKeyTime | kPzKeyValue | kPzKeyMode);
    a.mode = kPzLinear;
    ASSERT_EQ(linear.InsertKey(&a), kPzOk);
    PzKeyInput b = Key(1.0f, 45.0f, kPzKeyTime | kPzKeyValue | kPzKeyMode);
    b.mode = kPzLinear;
    ASSERT_EQ(linear.InsertKey(&b), kPzOk);
    // Halfway between the logarithms is the geometric mean: the square root of 0.1 x 45.1 is about
    // 2.124, so the result is about 2.024, far from the 22.5 that plain values would give.
    const float middle = (std::log2(0.1f) + std::log2(45.1f)) / 2;
    EXPECT_FLOAT_EQ(set_.Evaluate(2, 0.5f), std::exp2(middle) - 0.1f);
    // Past the last key the stored maximum comes back converted: 45 again.
    EXPECT_FLOAT_EQ(set_.Evaluate(2, 1.0f), 45.0f);
}

TEST_F(PzTrackTest, AHeldKeyIsReachedLessThan099FrameBeforeIt) {
    for (float t : {0.0f, 0.5f, 1.0f}) {
        PzKeyInput key = Key(t, t * 2, kPzKeyTime | kPzKeyValue | kPzKeyMode);
        key.mode = kPzHold;
        ASSERT_EQ(PosX().InsertKey(&key), kPzOk);
    }
    // 0.5 - 0.99 / 149 is about 0.49336. From there on the key at 0.5 already applies, so a frame
    // time rounded slightly low still shows the new value.
    const float reach = 0.5f - 0.99f / 149;
    EXPECT_EQ(set_.Evaluate(0, 0.0f), 0.0f);
    EXPECT_EQ(set_.Evaluate(0, reach - 1e-4f), 0.0f);
    EXPECT_EQ(set_.Evaluate(0, reach + 1e-4f), 1.0f);
    EXPECT_EQ(set_.Evaluate(0, 0.5f), 1.0f);
    EXPECT_EQ(set_.Evaluate(0, 0.99f), 1.0f);
    // The same reach before the last key begins at about 0.99336, so 0.99 still holds 1 and 0.995
    // already gives 2.
    EXPECT_EQ(set_.Evaluate(0, 0.995f), 2.0f);
}

TEST_F(PzTrackTest, TheSetTimeAndFrameCount) {
    EXPECT_EQ(set_.SetTime(1.0f), kPzOk);
    EXPECT_EQ(set_.SetTime(1.0001f), kPzAboveRange);
    EXPECT_EQ(set_.SetTime(-0.0001f), kPzBelowRange);
    EXPECT_EQ(set_.SetTime(kNaN), kPzFailed);
    // The three refused times changed nothing and sent no message.
    EXPECT_EQ(set_.Time(), 1.0f);
    EXPECT_EQ(messages_, (std::vector<uint32_t>{kPzTimeChanged}));
    EXPECT_EQ(set_.SetTime(1.0f), kPzOk); // unchanged: no message
    EXPECT_EQ(messages_.size(), 1u);
    // trunc(N x time) / F: 11 frames at 0.55 go to 6 / 10.
    ASSERT_EQ(set_.SetTime(0.55f), kPzOk);
    // N is the new frame count and F its last frame: 11 x 0.55 = 6.05, cut to 6, over 10. The
    // change of time is also notified.
    set_.SetFrameCount(11);
    EXPECT_EQ(set_.LastFrame(), 10.0f);
    EXPECT_FLOAT_EQ(set_.Time(), 0.6f);
    EXPECT_FLOAT_EQ(times_.back(), 0.6f);
    // At the end, 5 x 1 / 4 passes 1 and is ignored.
    ASSERT_EQ(set_.SetTime(1.0f), kPzOk);
    set_.SetFrameCount(5);
    EXPECT_EQ(set_.Time(), 1.0f);
    // Only the new time is dropped; the frame count itself is taken.
    EXPECT_EQ(set_.FrameCount(), 5.0f);
}

TEST(PzTrackCatalogue, LoadsTheSevenTracksAndClearsItsError) {
    std::vector<uint32_t> recorded;
    int cleared = 0;
    PzCatalogueServices services;
    // Putting the id into the text makes the checks below show which text each track asked for:
    // 1010 for the first to 1016 for the seventh.
    services.text = [](uint32_t id) { return "track " + std::to_string(id); };
    services.recordError = [&](uint32_t error) { recorded.push_back(error); };
    services.clearErrors = [&] { ++cleared; };
    PzTrackDescriptor descriptors[kPzTrackCount];
    int32_t count = 0;
    ASSERT_EQ(LoadTrackCatalogue(services, descriptors, &count), kPzOk);
    EXPECT_EQ(count, 7);
    // One error is recorded even when loading succeeds, and the single call of clearErrors takes
    // it back.
    EXPECT_EQ(recorded, (std::vector<uint32_t>{0x10000000u | 425u}));
    EXPECT_EQ(cleared, 1);
    EXPECT_STREQ(descriptors[0].name, "track 1010");
    EXPECT_STREQ(descriptors[6].name, "track 1016");
    EXPECT_EQ(descriptors[3].maximum, 1.0471976f);
    // The comparison is exact, so the limit must be the float nearest to π/3, not a shortened
    // decimal.
    EXPECT_EQ(descriptors[3].maximum, static_cast<float>(std::numbers::pi / 3));
    EXPECT_EQ(descriptors[4].minimum, -1.0471976f);
    EXPECT_EQ(descriptors[5].maximum, 3141.5928f);
    EXPECT_EQ(descriptors[5].maximum, static_cast<float>(1000 * std::numbers::pi));
    EXPECT_EQ(descriptors[2].logarithmic, 1);
    EXPECT_EQ(descriptors[6].defaultValue, 80.0f);
    EXPECT_EQ(descriptors[0].strength, 60);
    EXPECT_EQ(descriptors[1].kind, 2);
    EXPECT_STREQ(kPzTrackRows[5].tag, "Angle");
}

TEST(PzTrackCatalogue, ANameOver299CharactersFailsAndTheErrorStays) {
    for (size_t length : {299u, 300u}) {
        std::vector<uint32_t> recorded;
        int cleared = 0;
        PzCatalogueServices services;
        services.text = [length](uint32_t id) {
            // Id 1013 belongs to the fourth track, so three are complete when the long name is
            // met.
            return id == 1013 ? std::string(length, 'n') : std::string("t");
        };
        services.recordError = [&](uint32_t error) { recorded.push_back(error); };
        services.clearErrors = [&] { ++cleared; };
        PzTrackDescriptor descriptors[kPzTrackCount];
        int32_t count = 0;
        const int32_t result = LoadTrackCatalogue(services, descriptors, &count);
        EXPECT_EQ(result, length == 299 ? kPzOk : kPzTextTooLong) << length;
        // On failure the count stays at the tracks finished so far, 3, and the descriptors after
        // them must not be relied on.
        EXPECT_EQ(count, length == 299 ? 7 : 3);
        EXPECT_EQ(cleared, length == 299 ? 1 : 0);
        // The refused name adds no error of its own: the one recorded in both cases simply is not
        // cleared.
        EXPECT_EQ(recorded.size(), 1u);
    }
}

} // namespace
