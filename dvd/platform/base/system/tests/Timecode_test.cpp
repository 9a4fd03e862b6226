// Tests of movie time, times with tolerances, and timecode texts converted to seconds.
#include "dvd/platform/base/system/HasVideoRate.h"
#include "dvd/platform/base/system/MovieTime.h"
#include "dvd/platform/base/system/Timecode.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// The NTSC frame rate 30/1.001 as the engine stores it; every mode but PAL rounds to its frames.
constexpr double kNtsc = 29.970029970029973;
constexpr double kAnyValue = std::numeric_limits<double>::quiet_NaN(); // the value is not checked

// ---- TCString2Seconds with an ok flag: the edge cases of the timecode modes.

struct ConversionRow {
    const char* text;
    TCMode mode;
    double seconds; // after rounding to whole frames
    bool ok;
};

const ConversionRow kConversions[] = {
    // Drop-frame counting (mode 3).
    {"01:00:00;00", 3, 107892 / kNtsc, true}, // 3599.9964 s
    {"00:01:00;02", 3, 1800 / kNtsc, true},   // first label of minute 1
    {"00:01:00;00", 3, 1800 / kNtsc, false},  // dropped label: -4801, corrected to frame 2
    {"00:01:00;01", 3, 1800 / kNtsc, false},
    {"00:10:00;00", 3, 17982 / kNtsc, true}, // minute 10 drops nothing
    {"00:01:01;00", 3, 1828 / kNtsc, true},  // 1800 + 28
    {"00:00:01:00", 3, 30 / kNtsc, true},    // ":" is read as ";" in mode 3
    // Separators of the other modes.
    {"00;00;01;00", 2, 30 / kNtsc, true},  // ";" is read as ":"; 1 s lands on the 29.97 grid
    {"00:00:00:30", 2, 29 / kNtsc, false}, // -4802, frames clamped to 29 (29/30 s, rounded)
    // Second field, sign, range.
    {"00:00:01:00*", 6, 1.02, true}, // half a frame at 25
    {"-00:00:01:00", 6, -1.0, true},
    {"\xCA\xD1"
     "00:00:01:00",
     6, -1.0, true}, // Macintosh space and dash
    {"  \t-00:00:02:00", 6, -2.0, true},
    {"25:00:00:00", 6, 90000.0, false},            // 90000 s is out of range
    {"99999999999:00:00:00", 6, kAnyValue, false}, // huge hours
    {"00:99999999999:00:00", 6, kAnyValue, false},
    {"00:00:00:99999999999", 6, kAnyValue, false}, // frames clamped: -4802
    // Samples and decimal seconds.
    {"48000s", 7, 1.001, true},
    {"48000S", 7, 1.001, true},
    {"1.001", 1, 30 / kNtsc, true},
    {".5", 1, 15 / kNtsc, true}, // 0.5 s = 14.985 frames
    {"99999999999999999999999", 1, kAnyValue, false},
    // Feet and frames.
    {"10:5", 8, 506 / kNtsc, true}, // 405 frames at 24 = 16.875 s = 505.74 NTSC frames
    {"1:0", 21, 50 / kNtsc, true},  // 40 frames at 24/1.001
    {"1:2:3:4", 8, 0.0, false},     // four fields
    // Unsupported modes.
    {"00:00:00:00", 16, 0.0, false},
    {"00:00:00:00", 25, 0.0, false},
    {"00:00:00:00", -3, 0.0, false},
};

TEST(TimecodeTest, ConversionEdgeCases) {
    for (const ConversionRow& row : kConversions) {
        SCOPED_TRACE(std::string(row.text) + " mode " + std::to_string(row.mode));
        double seconds = -12345.0;
        bool ok = !row.ok;
        debugcapture::Start();
        EXPECT_EQ(TCString2Seconds(&seconds, row.text, row.mode, &ok), &seconds);
        const std::string output = debugcapture::Take();
        EXPECT_EQ(ok, row.ok);
        if (!std::isnan(row.seconds)) {
            EXPECT_NEAR(seconds, row.seconds, 1e-9);
        }
        EXPECT_EQ(output.empty(), row.ok);
    }
}

// ---- Failures without an ok flag, and the lines on the debug output.

struct FailureRow {
    std::string text;
    TCMode mode;
    int32_t code;
};

TEST(TimecodeTest, FailuresThrowTheConversionCode) {
    const FailureRow rows[] = {
        {"25:00:00:00", 6, -1},
        {"99999999999:00:00:00", 6, -1},
        {"00:01:00;00", 3, -4801},
        {"00:00:00:30", 2, -4802},
        {"1:2:3:4:5", 6, -4804}, // four ":"
        {"1.2.3", 6, -4804},     // two "."
        {"1.2:3", 6, -4804},     // ":" after "."
        {"1\xA5"
         "2.3",
         6, -4804},                 // "." after the bullet
        {"1:2:3:4.5*6*", 6, -4804}, // six fields
        {"00:-1:00:00", 6, -4805},
        {std::string(256, '0'), 1, -4804}, // longer than the working buffer
        {"00:00:00:00", 17, -1},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.text.substr(0, 40) + " mode " + std::to_string(row.mode));
        double seconds = 0.0;
        debugcapture::Start();
        try {
            TCString2Seconds(&seconds, row.text.c_str(), row.mode, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetDomain(), FourCharCode("DVer"));
            EXPECT_EQ(error.GetError(), row.code);
            EXPECT_STREQ(error.what(), "TCString2Seconds:Error performing conversion");
        }
        debugcapture::Take();
    }
}

TEST(TimecodeTest, NullTextFailsWithNoText) {
    double seconds = 5.0;
    try {
        debugcapture::Start();
        TCString2Seconds(&seconds, nullptr, 6, nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -4803);
    }
    debugcapture::Take();
    bool ok = true;
    debugcapture::Start();
    TCString2Seconds(&seconds, nullptr, 6, &ok);
    debugcapture::Take();
    EXPECT_FALSE(ok);
    EXPECT_EQ(seconds, 0.0);
}

TEST(TimecodeTest, TextOfExactly255BytesIsTaken) {
    const std::string zeros(255, '0');
    double seconds = 1.0;
    bool ok = false;
    TCString2Seconds(&seconds, zeros.c_str(), 1, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(seconds, 0.0);
}

TEST(TimecodeTest, FailureWritesTheWorkingText) {
    double seconds = 0.0;
    bool ok = true;
    debugcapture::Start();
    TCString2Seconds(&seconds, "25;00;00;00", 6, &ok);
    EXPECT_EQ(debugcapture::Take(), "TCString2Seconds: TC 25:00:00:00\n");
}

TEST(TimecodeTest, ModeZeroWarnsAndConvertsAs2997NonDrop) {
    for (const TCMode mode : {0, 23}) {
        double seconds = 0.0;
        bool ok = false;
        debugcapture::Start();
        TCString2Seconds(&seconds, "00:00:01:00", mode, &ok);
        EXPECT_EQ(debugcapture::Take(), "WARNING: TCSTRING CONVERSION MUST TAKE VALID TCMODE\n");
        EXPECT_TRUE(ok);
        EXPECT_NEAR(seconds, 30 / kNtsc, 1e-9); // 30 frames at 30/1.001
    }
}

// ---- The side-file header: no rounding, so the formulas of the modes show unchanged.

struct HeaderRow {
    std::string text;
    int32_t code;
    TCMode mode;
    double seconds;
};

TEST(TimecodeTest, HeaderLinesAndTheirConversions) {
    const HeaderRow rows[] = {
        // The five header lines.
        {"PAL\n00:00:01:10", 0, 6, 35.0 / 25},
        {"30 DF\n00;01;00;02", 0, 20, 1800.0 / 30},
        {"30 NDF\n01:00:00:00", 0, 2, 3600.0},
        {"29.97 DF\n01;00;00;00", 0, 3, 107892 / kNtsc},
        {"29.97 NDF\n00:00:01:00", 0, 19, 30 / kNtsc},
        // Line ends and what follows the text.
        {"PAL\r\n00:00:01:00", 0, 6, 1.0},
        {std::string("PAL\n00:00:01:00\0"
                     "99:99",
                     21),
         0, 6, 1.0},
        // Subframes, the bullet and the second field.
        {"PAL\n00:00:01:10.40", 0, 6, 35.5 / 25},
        {"PAL\n00:00:01:10\xA5"
         "40",
         0, 6, 35.5 / 25},
        {"PAL\n00:00:01:05*", 0, 6, 30.0 / 25},           // ignored without drop-frame counting
        {"29.97 DF\n00;00;01;05*", 0, 3, 35.5 / kNtsc},   // half a frame
        {"29.97 DF\n00;00;01;05.40", 0, 3, 35.5 / kNtsc}, // 40/80 of a frame
        {"29.97 DF\n01;02", 0, 3, 32 / kNtsc},            // no minutes field: no dropped labels
        {"30 DF\n00;01;00;00", -4801, 20, 1800.0 / 30},
        {"PAL\n00:00:00:30", -4802, 6, 24.0 / 25},
        // Syntax.
        {"PAL\n00:00:00:00:00", -4804, 6, 0.0},
        {"29.97 DF\n01:00:00;00", -4804, 3, 0.0}, // ":" and ";" mixed
        {"PAL\n1:2:3:4.5*6", -4804, 6, 0.0},
        {"PAL\n00:-1:00:00", -4805, 6, 0.0},
        // Unknown or missing header lines.
        {"PAL", -1, 0, 0.0},
        {"pal\n00:00:01:00", -1, 0, 0.0},
        {"PAL \n00:00:01:00", -1, 0, 0.0},
        {"NTSC\n00:00:01:00", -1, 0, 0.0},
        {"", -1, 0, 0.0},
        {std::string("PAL\0\n00:00:01:00", 16), -1, 0, 0.0}, // the text ends before the line end
    };
    for (const HeaderRow& row : rows) {
        SCOPED_TRACE(row.text);
        double seconds = 0.0;
        TCMode mode = 99;
        EXPECT_EQ(ParseTimecodeHeader(row.text, &seconds, &mode), row.code);
        EXPECT_EQ(mode, row.mode);
        EXPECT_NEAR(seconds, row.seconds, 1e-9);
    }
}

TEST(TimecodeTest, HeaderOf64BytesWithoutLineBreakIsRefused) {
    char file[64];
    for (char& c : file) c = '7';
    file[0] = 'P', file[1] = 'A', file[2] = 'L';
    double seconds = 3.0;
    TCMode mode = 6;
    EXPECT_EQ(ParseTimecodeHeader(std::string_view(file, sizeof file), &seconds, &mode), -1);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(seconds, 3.0);
}

// ---- Movie time.

TEST(MovieSecondsTest, TicksPerSecondFollowTheVideoRate) {
    const MovieSeconds pal(1.0, 1);
    EXPECT_EQ(pal.GetTicks(), 50);
    EXPECT_TRUE(pal.IsValid());
    EXPECT_EQ(pal.GetVideoRate(), 1);
    EXPECT_EQ(pal.GetTCMode(), 0);
    const MovieSeconds ntsc(1.0, 0);
    EXPECT_EQ(ntsc.GetTicks(), 60); // 1.0 / 0.0166833 = 59.94
    EXPECT_NEAR(ntsc.GetSeconds(), 1.001, 1e-12);
    EXPECT_EQ(MovieSeconds(1.0, 7).GetTicks(), 60); // any rate but 1 is NTSC
}

TEST(MovieSecondsTest, FlagConstructorSetsZeroOnlyForFlagZero) {
    const MovieSeconds set(0);
    EXPECT_TRUE(set.IsValid());
    EXPECT_EQ(set.GetTicks(), 0);
    EXPECT_EQ(set.GetVideoRate(), 0);
    EXPECT_NEAR(set.GetTickDuration(), 1.001 / 60, 1e-15);
    const MovieSeconds unset(1);
    EXPECT_FALSE(unset.IsValid());
    EXPECT_EQ(unset.GetTickDuration(), 0.0);
    EXPECT_FALSE(MovieSeconds().IsValid());
}

class PalSource : public HasVideoRate {
public:
    bool IsPALRate() override { return true; }
    uint32_t GetTCMode() override { return 6; }
};

class DefaultModeSource : public HasVideoRate {
public:
    bool IsPALRate() override { return false; }
};

TEST(MovieSecondsTest, RateSourceGivesRateAndMode) {
    PalSource pal;
    const MovieSeconds fromPal(2.0, pal);
    EXPECT_EQ(fromPal.GetTicks(), 100);
    EXPECT_EQ(fromPal.GetVideoRate(), 1);
    EXPECT_EQ(fromPal.GetTCMode(), 6);
    DefaultModeSource ntsc;
    const MovieSeconds fromNtsc(1.001, ntsc);
    EXPECT_EQ(fromNtsc.GetTicks(), 60);
    EXPECT_EQ(fromNtsc.GetTCMode(), 0);
}

TEST(MovieSecondsTest, SettersRoundAndClamp) {
    MovieSeconds time(1);
    EXPECT_EQ(time.SetSeconds(5.0), 0);     // no rate yet
    EXPECT_EQ(time.SetTime(0.03, 1, 6), 2); // 1.5 ticks round up
    EXPECT_EQ(time.GetTCMode(), 6);
    EXPECT_EQ(time.SetSeconds(0.029), 1);
    EXPECT_EQ(time.SetSeconds(-0.03), -1); // floor(-1.5 + 0.5)
    EXPECT_EQ(time.SetSeconds(1e12), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(time.SetSeconds(-1e12), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(time.SetSeconds(std::nan("")), 0);
    time.SetTicksAndFormat(10, 0, 19);
    time.AddTicks(5);
    EXPECT_EQ(time.GetTicks(), 15);
    EXPECT_EQ(time.GetTCMode(), 19);
    time.SetTicks(std::numeric_limits<int32_t>::max() - 1);
    time.AddTicks(10);
    EXPECT_EQ(time.GetTicks(), std::numeric_limits<int32_t>::max());
}

// ---- Times with tolerances.

TEST(FuzzyTimeTest, OverlapAndOrder) {
    const FuzzyTime a(1.0, 0.1), b(1.15, 0.1);
    EXPECT_TRUE(a.Overlaps(b));
    EXPECT_TRUE(b.Overlaps(a));
    EXPECT_FALSE(a.NotEqual(b));
    EXPECT_FALSE(a.IsLess(b));
    EXPECT_TRUE(a.IsLessOrEqual(b));
    EXPECT_TRUE(a.IsGreaterOrEqual(b));

    const FuzzyTime c(1.0, 0.05), d(1.15, 0.05);
    EXPECT_FALSE(c.Overlaps(d));
    EXPECT_FALSE(d.Overlaps(c));
    EXPECT_TRUE(c.NotEqual(d));
    EXPECT_TRUE(c.IsLess(d));
    EXPECT_FALSE(d.IsLess(c));
    EXPECT_TRUE(d.IsGreater(c));
    EXPECT_FALSE(c.IsGreater(d));

    // Intervals that only touch overlap (values exact in binary).
    const FuzzyTime low(1.0, 0.25), high(1.5, 0.25);
    EXPECT_TRUE(low.Overlaps(high));
    EXPECT_TRUE(high.Overlaps(low));
    EXPECT_FALSE(low.IsLess(high));
    EXPECT_TRUE(low.IsLess(FuzzyTime(1.5, 0.125)));
}

TEST(FuzzyTimeTest, CopyAndSelfAssignment) {
    FuzzyTime a(2.5, 0.25);
    const FuzzyTime copy(a);
    EXPECT_EQ(copy.GetValue(), 2.5);
    EXPECT_EQ(copy.GetTolerance(), 0.25);
    FuzzyTime& alias = a;
    a = alias;
    EXPECT_EQ(a.GetValue(), 2.5);
    EXPECT_EQ(a.GetTolerance(), 0.25);
}

} // namespace
