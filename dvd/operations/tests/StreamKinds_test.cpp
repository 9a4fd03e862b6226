// Tests of the stream kind codes, stream keys and the PCM coding mode.
#include "dvd/operations/compilation/StreamKinds.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Gives the message Validate throws, or an empty string when it accepts the mode. Only
// std::runtime_error is caught; an exception of another type would leave the helper and fail the
// calling test.
std::string KindsErrorText(const PCMCodingMode& mode) {
    try {
        mode.Validate();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// The table runs through the codes 0 to 17 and then steps over both ends: 18 and -1 must leave the
// stream empty rather than throw or print a number.
TEST(StreamKindsTest, NamesPrintAndUnknownCodesPrintNothing) {
    const struct {
        int32_t code;
        const char* name;
    } rows[] = {{0, "NONE"},   {1, "NAV"},     {2, "HLI"},          {3, "Video"},   {4, "Audio"},
                {5, "AC3"},    {6, "MPA"},     {7, "PCM"},          {8, "A_PCM48"}, {9, "A_PCM441"},
                {10, "MLP48"}, {11, "MLP441"}, {12, "DTS"},         {13, "SPU"},    {14, "RTI"},
                {15, "VBI"},   {16, "DIVX"},   {17, "Program End"}, {18, ""},       {-1, ""}};
    for (const auto& row : rows) {
        std::ostringstream out;
        PrintStreamKind(out, row.code);
        EXPECT_EQ(out.str(), row.name) << row.code;
    }
}

// The kinds without a number carry 9 as theirs, so a "#9" printed by mistake would show up; {5, 0}
// shows that number 0 is still printed for a numbered kind.
TEST(StreamKindsTest, KeysPrintANumberOnlyForNumberedKinds) {
    const struct {
        KeyIndexPair key;
        const char* text;
    } rows[] = {{{2, 3}, "HLI#3"},   {{4, 1}, "Audio#1"}, {{5, 0}, "AC3#0"},    {{6, 7}, "MPA#7"},
                {{7, 2}, "PCM#2"},   {{12, 4}, "DTS#4"},  {{13, 31}, "SPU#31"}, {{14, 5}, "RTI#5"},
                {{0, 9}, "NONE"},    {{1, 9}, "NAV"},     {{3, 9}, "Video"},    {{8, 9}, "A_PCM48"},
                {{11, 9}, "MLP441"}, {{15, 9}, "VBI"},    {{16, 9}, "DIVX"},    {{17, 9}, "Program End"}};
    for (const auto& row : rows) {
        std::ostringstream out;
        PrintStreamKey(out, row.key);
        EXPECT_EQ(out.str(), row.text);
    }
}

// Codes 5 to 12 are the audio sub-kinds and collapse to 4. The generic code 4 is not itself a
// sub-kind, and a code without a name, such as 40, passes through unchanged.
TEST(StreamKindsTest, AudioSubKindsCollapseAndCompareAsGenericAudio) {
    for (int32_t code = 5; code <= 12; ++code) {
        EXPECT_EQ(CollapseAudioKind(code), 4);
        EXPECT_FALSE(IsNotAudioSubKind(code));
    }
    for (int32_t code : {0, 1, 2, 3, 4, 13, 17, 40}) {
        EXPECT_EQ(CollapseAudioKind(code), code);
        EXPECT_TRUE(IsNotAudioSubKind(code));
    }
    // Generic audio (4) ties with a sub-kind on either side, but two different sub-kinds compare
    // by code: 6 against 4 gives 0, 6 against 5 gives 1. Equality therefore does not carry over: 5
    // ties with 4 and 4 with 6, yet 5 comes before 6.
    const struct {
        int32_t a, b;
        int expected;
    } rows[] = {{6, 4, 0},   {4, 6, 0},   {6, 5, 1}, {5, 6, -1},  {6, 3, 1},  {3, 6, -1},
                {5, 13, -1}, {13, 12, 1}, {3, 3, 0}, {1, 16, -1}, {12, 4, 0}, {7, 7, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(CompareStreamKinds(row.a, row.b), row.expected) << row.a << " " << row.b;
}

TEST(StreamKindsTest, KeysOrderByKindThenNumber) {
    const KeyIndexPair audio2{4, 2}, pcm2{7, 2}, audio1{4, 1}, video0{3, 0}, ac3_5{5, 5}, mpa1{6, 1};
    // Kinds 4 and 7 tie, so the number decides: with 2 on both sides neither key is less and they
    // are equal, while audio 1 comes before PCM 2.
    EXPECT_FALSE(KeyIndexPair::Less(audio2, pcm2));
    EXPECT_FALSE(KeyIndexPair::Less(pcm2, audio2));
    EXPECT_TRUE(audio2.Equal(pcm2));
    EXPECT_TRUE(KeyIndexPair::Less(audio1, pcm2));
    EXPECT_FALSE(KeyIndexPair::Less(pcm2, audio1));
    EXPECT_TRUE(KeyIndexPair::Less(video0, audio1));
    EXPECT_TRUE(KeyIndexPair::Less(ac3_5, mpa1)); // two sub-kinds compare by code
    EXPECT_FALSE(ac3_5.Equal(KeyIndexPair{5, 6}));
}

// A new mode is linear PCM (type 7) with 16 bits at 48 kHz and assignment 1, but with no channels,
// so it describes no sound until channels are set.
TEST(PCMCodingModeTest, DefaultsAndLinearPCMChannelAssignments) {
    PCMCodingMode mode;
    EXPECT_EQ(mode.GetChannels(1), 0);
    EXPECT_EQ(mode.GetBits(2), 16);
    EXPECT_EQ(mode.GetSamplingRate(2), 48000u);
    EXPECT_EQ(mode.GetChannelAssignment(), 1);
    EXPECT_EQ(mode.GetAudioType(), 7);
    const struct {
        uint16_t channels;
        uint8_t assignment;
    } rows[] = {{1, 0}, {2, 1}, {3, 7}, {4, 10}, {5, 18}, {6, 21}, {7, 22}, {8, 23}, {9, 0}, {0, 0}};
    for (const auto& row : rows) {
        // Another type and a filled second group are set before each row, so the checks below
        // prove that SetLinearPCM puts back type 7 and empties group 2. Counts outside 1 to 8 are
        // stored as given and get assignment 0, which one channel gets too.
        mode.SetAudioType(10);
        mode.SetChannels(3, 2);
        mode.SetLinearPCM(row.channels);
        EXPECT_EQ(mode.GetChannelAssignment(), row.assignment) << row.channels;
        EXPECT_EQ(mode.GetAudioType(), 7);
        EXPECT_EQ(mode.GetChannels(1), row.channels);
        EXPECT_EQ(mode.GetChannels(2), 0);
    }
    // The last row left assignment 0 and this line fills group 2, so the values read after Reset
    // can't be leftovers.
    mode.SetChannels(5, 2);
    mode.Reset();
    EXPECT_EQ(mode.GetChannels(2), 0);
    EXPECT_EQ(mode.GetChannelAssignment(), 1);
}

// Groups are numbered 1 and 2. Getters and setters alike throw for another number instead of
// falling back to one of the groups.
TEST(PCMCodingModeTest, BadGroupsThrowTheirText) {
    PCMCodingMode mode;
    for (int group : {0, 3, -1}) {
        EXPECT_THROW(mode.GetChannels(group), std::runtime_error);
        EXPECT_THROW(mode.SetBits(20, group), std::runtime_error);
        EXPECT_THROW(mode.GetSamplingRate(group), std::runtime_error);
    }
    try {
        mode.SetChannels(2, 3);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "PCMCodingMode : illegal group number.");
    }
}

// Types 8 and 10 belong to the 48 kHz family, 9 and 11 to the 44.1 kHz one. Setting a rate of the
// other family moves the type to its partner, through group 2 as well: 176,400 turns 8 into 9, and
// 192,000 turns it back.
TEST(PCMCodingModeTest, SamplingRateSwitchesTheTypeFamily) {
    PCMCodingMode mode;
    mode.SetAudioType(10);
    mode.SetSamplingRate(88200, 1);
    EXPECT_EQ(mode.GetAudioType(), 11);
    EXPECT_EQ(mode.GetSamplingRate(1), 88200u);
    mode.SetSamplingRate(48000, 1);
    EXPECT_EQ(mode.GetAudioType(), 10);
    mode.SetAudioType(8);
    mode.SetSamplingRate(176400, 2);
    EXPECT_EQ(mode.GetAudioType(), 9);
    mode.SetSamplingRate(192000, 2);
    EXPECT_EQ(mode.GetAudioType(), 8);
    mode.SetAudioType(7); // linear PCM keeps its type
    mode.SetSamplingRate(44100, 1);
    EXPECT_EQ(mode.GetAudioType(), 7);

    // A bad rate changes nothing; a bad group keeps the type change.
    mode.SetAudioType(10);
    try {
        mode.SetSamplingRate(32000, 1);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "PCMCodingMode : illegal sampling rate.");
    }
    EXPECT_EQ(mode.GetAudioType(), 10);
    // This 44,100 was set while the type was 7; SetAudioType(10) left the rate alone, and so did
    // the refused 32,000.
    EXPECT_EQ(mode.GetSamplingRate(1), 44100u);
    // The rate is legal, so the type goes from 10 to 11 before the group number is refused. A
    // caller that catches this error holds a mode whose type has already changed.
    EXPECT_THROW(mode.SetSamplingRate(44100, 5), std::runtime_error);
    EXPECT_EQ(mode.GetAudioType(), 11);
}

TEST(PCMCodingModeTest, AccessUnitSizeDurationAndBitRate) {
    PCMCodingMode mode;
    mode.SetLinearPCM(2);
    // 2 channels x 16 bits x 48,000 = 1,536,000 bits a second. The 320 bytes are 80 samples of 4
    // bytes.
    EXPECT_EQ(mode.GetBitRate(), 1536000u);
    EXPECT_EQ(mode.GetAccessUnitBytes(), 320u);
    EXPECT_EQ(mode.GetAccessUnitTicks(), 2205000);

    // Type 8 halves the unit to 40 samples of 4 bytes, and its ticks halve too. The ticks follow
    // the type's family, not the stored rate, which stays 48,000 here: 8 and 10 share one value, 9
    // and 11 a longer one, in the ratio 48,000 to 44,100. A type that is not PCM gives 0.
    mode.SetAudioType(8);
    EXPECT_EQ(mode.GetAccessUnitBytes(), 160u);
    EXPECT_EQ(mode.GetAccessUnitTicks(), 1102500);
    mode.SetAudioType(10);
    EXPECT_EQ(mode.GetAccessUnitTicks(), 1102500);
    mode.SetAudioType(9);
    EXPECT_EQ(mode.GetAccessUnitTicks(), 1200000);
    mode.SetAudioType(11);
    EXPECT_EQ(mode.GetAccessUnitTicks(), 1200000);
    mode.SetAudioType(5);
    EXPECT_EQ(mode.GetAccessUnitTicks(), 0);

    // 24-bit 96 kHz group 1 (2 x 24 x 160 / 8 = 960) and 16-bit 48 kHz group 2 (2 x 16 x 80 / 8 = 320).
    mode.SetAudioType(10);
    mode.SetBits(24, 1);
    mode.SetSamplingRate(96000, 1);
    mode.SetChannels(2, 2);
    EXPECT_EQ(mode.GetAccessUnitBytes(), 1280u);
    // Type 8 takes half the bytes of type 10 in both groups: 480 + 160 = 640.
    mode.SetAudioType(8);
    EXPECT_EQ(mode.GetAccessUnitBytes(), 640u);

    // Without channels the size is not reported as 0; asking for it throws.
    PCMCodingMode silent; // no channels anywhere
    try {
        silent.GetAccessUnitBytes();
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unknown audio sampling rate.");
    }
}

// One row for Check: the settings of both groups, then the assignment. A channels2 of 0 means
// there is no second group.
struct PCMCheckCase {
    const char* what;
    int32_t type;
    uint16_t channels1, bits1;
    uint32_t rate1;
    uint16_t channels2, bits2;
    uint32_t rate2;
    uint8_t assignment;
    // The code Check returns: 0 for a legal mode, otherwise the position of Validate's message in
    // the texts table below.
    int expected;
};

TEST(PCMCodingModeTest, CheckCodesAndValidateTexts) {
    // The ceilings are inclusive: 8 x 16 x 48,000 is exactly 6,144,000 and passes, 6 x 24 x 48,000
    // = 6,912,000 does not. Both groups count towards the sum: (4 + 2) x 24 x 96,000 = 13,824,000
    // is too much for type 8 but accepted for type 10.
    const PCMCheckCase rows[] = {
        {"LPCM stereo 16/48", 7, 2, 16, 48000, 0, 16, 48000, 1, 0},
        {"LPCM 6ch 24/48 over 6.144 Mbit/s", 7, 6, 24, 48000, 0, 16, 48000, 21, 1},
        {"LPCM 8ch 16/48 is exactly 6.144 Mbit/s", 7, 8, 16, 48000, 0, 16, 48000, 23, 0},
        {"LPCM stereo at 44.1 kHz", 7, 2, 16, 44100, 0, 16, 48000, 1, 3},
        {"LPCM with a second group", 7, 2, 16, 48000, 1, 16, 48000, 1, 2},
        {"LPCM 9 channels", 7, 9, 16, 48000, 0, 16, 48000, 1, 2},
        {"no channels", 7, 0, 16, 48000, 0, 16, 48000, 1, 2},
        {"18-bit samples", 7, 2, 18, 48000, 0, 16, 48000, 1, 4},
        {"bits are checked before channels", 7, 0, 18, 48000, 0, 16, 48000, 1, 4},
        {"type 6 is not PCM", 6, 2, 16, 48000, 0, 16, 48000, 1, 6},
        {"type 12 is not PCM", 12, 2, 16, 48000, 0, 16, 48000, 1, 6},
        {"A_PCM48 2+2 at 96/48, assignment 3", 8, 2, 16, 96000, 2, 16, 48000, 3, 0},
        {"the same with assignment 1", 8, 2, 16, 96000, 2, 16, 48000, 1, 5},
        {"assignment past the table", 8, 2, 16, 96000, 2, 16, 48000, 22, 5},
        {"terminator row never matches", 8, 2, 16, 48000, 0, 16, 48000, 21, 5},
        {"A_PCM441 at 176.4 kHz with 3 channels", 9, 3, 16, 176400, 0, 16, 44100, 13, 2},
        {"A_PCM441 at 176.4 kHz with a second group", 9, 2, 16, 176400, 1, 16, 44100, 2, 2},
        {"A_PCM48 group 2 at 44.1 kHz", 8, 2, 16, 48000, 2, 16, 44100, 3, 3},
        {"A_PCM48 at 44.1 kHz", 8, 2, 16, 44100, 0, 16, 48000, 1, 3},
        {"A_PCM48 96 kHz with group 2 at 192 kHz", 8, 2, 16, 96000, 2, 16, 192000, 3, 3},
        {"group 2 bits", 10, 2, 16, 48000, 2, 18, 48000, 3, 4},
        {"A_PCM48 4+2 channels, 24/96 over 9.6 Mbit/s", 8, 4, 24, 96000, 2, 24, 96000, 20, 1},
        {"MLP48 has no bit-rate ceiling", 10, 4, 24, 96000, 2, 24, 96000, 20, 0},
        {"MLP441 2ch 24/88.2", 11, 2, 24, 88200, 0, 16, 44100, 1, 0},
        {"2+4 channels in assignment 12", 10, 2, 16, 48000, 4, 16, 48000, 12, 0},
    };
    for (const auto& row : rows) {
        // A fresh mode for each row starts at 48,000 in both groups, which is why the rate setters
        // can be skipped for that value. Channels, bits and assignment are stored unchecked, so
        // illegal ones reach Check.
        PCMCodingMode mode;
        mode.SetAudioType(row.type);
        mode.SetChannels(row.channels1, 1);
        mode.SetBits(row.bits1, 1);
        mode.SetChannels(row.channels2, 2);
        mode.SetBits(row.bits2, 2);
        mode.SetChannelAssignment(row.assignment);
        // Rates are set without the type switch so the family rules see the type of the row.
        if (row.rate1 != 48000) {
            // Without saving and restoring the type, the row "A_PCM48 at 44.1 kHz" would become
            // type 9, whose family allows that rate, and the expected 3 would not come.
            const int32_t type = mode.GetAudioType();
            mode.SetSamplingRate(row.rate1, 1);
            mode.SetAudioType(type);
        }
        if (row.rate2 != 48000) {
            const int32_t type = mode.GetAudioType();
            mode.SetSamplingRate(row.rate2, 2);
            mode.SetAudioType(type);
        }
        EXPECT_EQ(mode.Check(), row.expected) << row.what;
    }

    const char* const texts[] = {"",
                                 "PCM Coding mode exceeds legal bit rate.",
                                 "Illegal number of PCM channels.",
                                 "Illegal PCM sampling rate.",
                                 "Illegal PCM bit resolution.",
                                 "Illegal PCM coding mode.",
                                 "Illegal audio type."};
    // The cases below start from this legal mode, except the one without channels, and break a
    // single rule, so the message can't come from another check.
    PCMCodingMode legal;
    legal.SetLinearPCM(2);
    EXPECT_NO_THROW(legal.Validate());
    PCMCodingMode tooFast = legal;
    tooFast.SetLinearPCM(6);
    // At 16 bits six channels would need 4,608,000 bits a second and pass; 24 bits push them over
    // the ceiling.
    tooFast.SetBits(24, 1);
    EXPECT_EQ(KindsErrorText(tooFast), texts[1]);
    PCMCodingMode noChannels;
    EXPECT_EQ(KindsErrorText(noChannels), texts[2]);
    PCMCodingMode rate = legal;
    // Linear PCM keeps its type here, so 44,100 is reported as a bad rate instead of switching the
    // family.
    rate.SetSamplingRate(44100, 1);
    EXPECT_EQ(KindsErrorText(rate), texts[3]);
    PCMCodingMode bits = legal;
    bits.SetBits(8, 1);
    EXPECT_EQ(KindsErrorText(bits), texts[4]);
    PCMCodingMode assignment = legal;
    assignment.SetAudioType(8);
    // Two channels without a second group go with assignment 1, as in the MLP441 row above, so 0
    // does not match them.
    assignment.SetChannelAssignment(0);
    EXPECT_EQ(KindsErrorText(assignment), texts[5]);
    PCMCodingMode type = legal;
    type.SetAudioType(3);
    EXPECT_EQ(KindsErrorText(type), texts[6]);
}

} // namespace
