// Tests of the device-control filter's decisions and of the DV subcode readings under them: time codes
// to frame numbers, the strict and range readings, short samples, the calendar walk, start frames and
// frame limits, recording gaps and a standing tape, recording errors, frame information per mode, and
// logging through Pravel or its fallback.
#include "media/dshow/shared/DeviceControl.h"

#include "media/dshow/tests/DvFrames.h"
#include "outside/pravel/Pravel.h"
#include "outside/win32/DebuggerOutput.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace media::dshow {
namespace {

using testing::DatePack;
using testing::Frame;
using testing::Pack;
using testing::TimecodePack;
using testing::TimePack;

// Builds DV frames from subcode packs and feeds them either straight to DvSubcodeReader or through
// DeviceControl::Transform(), where kSOk means the sample passes and kSFalse that it is dropped.
// With no start frame set, a control drops five samples after StartStreaming(), so tests prime it
// before they look at the sixth. The fixture adds up the requested waits instead of sleeping. The
// test Pravel and the debugger sink outlive a single test, so a test that installs one takes it
// away again at its end.
constexpr Hresult kSOk = 0, kSFalse = 1, kEFail = int32_t(0x80004005);

struct FrameNumberRow {
    Timecode code;
    bool ntsc, dropFrame;
    int32_t expected;
};

// NTSC counts 30 frames a second and PAL 25: 3600 x 25 = 90000 and 4 x 25 + 1 = 101. The rows
// 00:00:59:29 and 00:01:00:02 give 1799 and 1800, since drop-frame counting skips frame numbers 0
// and 1 at that minute and so leaves no hole in the count.
TEST(DvSubcode, FrameNumbersOfTimecodes) {
    const FrameNumberRow rows[] = {
        {{0, 10, 0, 0}, true, true, 17982}, // 18000 + 2 x 1 - 2 x 10
        {{0, 1, 0, 2}, true, true, 1800},   // 1802 - 2
        {{1, 0, 0, 0}, false, false, 90000}, {{0, 0, 4, 1}, false, false, 101},
        {{0, 0, 59, 29}, true, true, 1799},
    };
    for (const FrameNumberRow& row : rows) {
        EXPECT_EQ(FrameNumber(row.code, row.ntsc, row.dropFrame), row.expected) << row.code.minutes;
    }
}

// The packs repeat in turn until the given number of slots is used, so {a, a, a, b, b} over 20
// slots gives 12 of a and 8 of b; SIZE_MAX sets no limit.
struct StrictRow {
    const char* name;
    std::vector<Pack> packs;
    size_t used;
    bool read;
};

// Two limits are pinned. More than 10 packs must be present, so 10 fail and 11 pass, and enough of
// them must agree, so 12 of 20 fail and 16 of 20 pass. An all-zero code, frame 30 and hour 24 are
// refused even though all packs agree.
TEST(DvSubcode, StrictTimecodeReading) {
    const Pack a = TimecodePack(0, 10, 0, 0), b = TimecodePack(0, 10, 0, 1);
    const StrictRow rows[] = {
        {"every pack", {a}, SIZE_MAX, true},
        {"eight packs", {a}, 8, false},
        {"eleven packs", {a}, 11, true},
        {"ten packs", {a}, 10, false},
        {"sixty percent", {a, a, a, b, b}, 20, false},     // 12 of 20
        {"sixty-five percent", {a, a, a, a, b}, 20, true}, // 16 of 20
        {"all zero", {TimecodePack(0, 0, 0, 0)}, SIZE_MAX, false},
        {"frames 30", {TimecodePack(0, 0, 1, 30)}, SIZE_MAX, false},
        {"hours 24", {TimecodePack(24, 0, 1, 0)}, SIZE_MAX, false},
        {"no packs", {}, SIZE_MAX, false},
    };
    for (const StrictRow& row : rows) {
        const std::vector<uint8_t> frame = Frame(false, row.packs, row.used);
        Timecode code;
        EXPECT_EQ(DvSubcodeReader(frame.data(), frame.size()).TitleTimecodeStrict(code), row.read)
            << row.name;
        // The code is compared only after a successful reading; in each row that expects one, the
        // winning code is a.
        if (row.read) {
            EXPECT_EQ(code, (Timecode{0, 10, 0, 0})) << row.name;
        }
    }
}

// The commonest value, 00:00:01:05, is neither answer: the codes ending in 04 and 06 are rarer and
// still become the ends of the range, so this reading takes no majority.
TEST(DvSubcode, RangeReadingGivesTheLeastAndGreatestValue) {
    const std::vector<uint8_t> frame = Frame(true, {TimecodePack(0, 0, 1, 5), TimecodePack(0, 0, 1, 5),
                                                    TimecodePack(0, 0, 1, 4), TimecodePack(0, 0, 1, 6)});
    Timecode min, max;
    ASSERT_TRUE(DvSubcodeReader(frame.data(), frame.size()).TitleTimecodeRange(min, max));
    EXPECT_EQ(min, (Timecode{0, 0, 1, 4}));
    EXPECT_EQ(max, (Timecode{0, 0, 1, 6}));
    // Two packs are too few for a range, although they agree.
    const std::vector<uint8_t> two = Frame(true, {TimecodePack(0, 0, 1, 5)}, 2);
    EXPECT_FALSE(DvSubcodeReader(two.data(), two.size()).TitleTimecodeRange(min, max));
}

// Device samples may be of any length: only whole DIF sequences inside it are read.
TEST(DvSubcode, ReadsOnlySequencesInsideTheSample) {
    const std::vector<uint8_t> full = Frame(false, {TimecodePack(0, 10, 0, 0)});
    // 11999 is one byte short of the 12000 that a DIF sequence takes, so even that length must
    // give no reading.
    for (const size_t length : {size_t{0}, size_t{3}, size_t{100}, size_t{11999}}) {
        std::vector<uint8_t> cut(full.begin(), full.begin() + ptrdiff_t(length)); // exact size for ASan
        Timecode code, min, max;
        const DvSubcodeReader reader(cut.data(), cut.size());
        EXPECT_FALSE(reader.TitleTimecodeStrict(code)) << length;
        EXPECT_FALSE(reader.TitleTimecodeRange(min, max)) << length;
    }
    // One sequence holds 12 packs: more than 10, so the strict reading holds on 12,000 bytes.
    std::vector<uint8_t> one(full.begin(), full.begin() + 12000);
    Timecode code;
    EXPECT_TRUE(DvSubcodeReader(one.data(), one.size()).TitleTimecodeStrict(code));
    int packs = 0;
    DvSubcodeReader(one.data(), one.size()).ForEachPack([&](const uint8_t*) { ++packs; });
    EXPECT_EQ(packs, 12);
}

TEST(DvSubcode, RecordingDateAndTime) {
    const std::vector<uint8_t> frame = Frame(false, {DatePack(2004, 2, 28), TimePack(23, 59, 59)});
    // RecordingDate holds day, month, year, while DatePack takes year, month, day.
    RecordingDate date;
    TimeOfDay time;
    const DvSubcodeReader reader(frame.data(), frame.size());
    ASSERT_TRUE(reader.RecordingDateValue(date));
    ASSERT_TRUE(reader.RecordingTimeValue(time));
    EXPECT_EQ(date, (RecordingDate{28, 2, 2004}));
    EXPECT_EQ(time, (TimeOfDay{23, 59, 59}));

    std::vector<std::string> output;
    win32::SetDebugOutputSink([&](const std::string& text) { output.push_back(text); });
    // A single pack agrees with itself by 100 percent and is still refused, so the number of packs
    // matters beside their share.
    const std::vector<uint8_t> once = Frame(false, {DatePack(2004, 2, 28)}, 1);
    EXPECT_FALSE(DvSubcodeReader(once.data(), once.size()).RecordingDateValue(date));
    // The sink holds output by reference, so it must be removed before that vector goes out of
    // scope.
    win32::SetDebugOutputSink({});
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0], "Didn't have perfect time data.  Found 1 times, 1 identical, 100 percent.\n");
}

// Here steps is the number of seconds the walk may take from the start to reach the target.
struct WalkRow {
    const char* name;
    int32_t start;
    RecordingDate startDate;
    int32_t target;
    RecordingDate targetDate;
    int32_t steps;
    bool reached;
};

// The walk goes on from second 86399 to second 0 of the next day. From 28 February 2004 one step
// leads to 29 February, so 1 March is not reached. No step is needed when start and target are
// equal, and an unknown start date does not prevent a match. A day or month past its end rolls
// over: day 31 of month 13 in 2004 is followed by 1 January 2005.
TEST(DvSubcode, SecondsOfTheDayWalk) {
    // 23 x 3600 + 59 x 60 + 59, the last second of a day.
    const int32_t last = 86399;
    const WalkRow rows[] = {
        {"leap day", last, {28, 2, 2004}, 0, {29, 2, 2004}, 1, true},
        {"no leap day", last, {28, 2, 2003}, 0, {1, 3, 2003}, 1, true},
        {"leap day skipped", last, {28, 2, 2004}, 0, {1, 3, 2004}, 1, false},
        {"new year", last, {31, 12, 2003}, 0, {1, 1, 2004}, 1, true},
        {"april", last, {30, 4, 2003}, 0, {1, 5, 2003}, 1, true},
        {"same", 100, {1, 1, 2003}, 100, {1, 1, 2003}, 0, true},
        {"five seconds", 100, {1, 1, 2003}, 105, {1, 1, 2003}, 1, false},
        {"two seconds", 100, {1, 1, 2003}, 102, {1, 1, 2003}, 2, true},
        {"date unknown", last, {-1, -1, -1}, 0, {5, 5, 2005}, 1, true},
        {"day 45", last, {45, 2, 2004}, 0, {1, 3, 2004}, 1, true},
        {"month 13", last, {31, 13, 2004}, 0, {1, 1, 2005}, 1, true},
    };
    for (const WalkRow& row : rows) {
        EXPECT_EQ(ReachedWithin(row.start, row.startDate, row.target, row.targetDate, row.steps), row.reached)
            << row.name;
    }
}

// Drives a DeviceControl with frames, counting the waits it asks for instead of sleeping.
class DeviceControlTest : public ::testing::Test {
protected:
    // Takes away a test Pravel that may still be installed, and sets waits_ back because a static
    // outlives the fixture object.
    void SetUp() override {
        pravel::Uninstall();
        waits_ = 0;
        // The sum is of milliseconds, not of calls.
        control_.SetWaitForTesting([](uint32_t ms) { waits_ += int(ms); });
    }
    Hresult Feed(const std::vector<uint8_t>& frame, bool* discontinuity = nullptr) {
        // The flag starts false for each sample, so a true afterwards was set by Transform(). The
        // sample points into frame, which must live until Transform() returns.
        DeviceSample sample{frame.data(), frame.size(), false, nullptr};
        const Hresult result = control_.Transform(sample);
        if (discontinuity) *discontinuity = sample.discontinuity;
        return result;
    }
    // The five samples that never pass after StartStreaming.
    void Prime(const std::vector<uint8_t>& frame) {
        // A failed ASSERT leaves this helper only; the calling test runs on.
        for (int i = 0; i < 5; ++i) ASSERT_EQ(Feed(frame), kSFalse);
    }

    static inline int waits_ = 0;
    PravelLog log_;
    // Built from log_, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    DeviceControl control_{log_};
};

TEST_F(DeviceControlTest, FirstFiveSamplesDroppedSixthIsADiscontinuity) {
    const std::vector<uint8_t> frame = Frame(false, {TimecodePack(0, 0, 1, 0)});
    control_.StartStreaming();
    bool discontinuity = true;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Feed(frame, &discontinuity), kSFalse);
        EXPECT_FALSE(discontinuity);
    }
    EXPECT_EQ(Feed(frame, &discontinuity), kSOk);
    EXPECT_TRUE(discontinuity);
    EXPECT_EQ(Feed(frame, &discontinuity), kSOk);
    EXPECT_FALSE(discontinuity);
    // The five samples dropped at the start appear in neither figure; the sixth and seventh make
    // up the 2 passed.
    int32_t passed = -1, dropped = -1;
    EXPECT_EQ(control_.GetFrameCounts(&passed, &dropped), kSOk);
    EXPECT_EQ(passed, 2);
    EXPECT_EQ(dropped, 0);
}

// A sample size of 144000 selects 25 frames a second, so start frame 100 is 00:00:04:00. The first
// sample is already frame 101, which means the start was missed: the counts fail until Reset()
// begins the search again, and then fail anew on the next late frame.
TEST_F(DeviceControlTest, MissedStartFrameFailsTheCountsAndDropsEverything) {
    control_.SetSampleSize(144000);
    control_.SetTimecodeStart(100, false, 1000);
    control_.StartStreaming();
    const std::vector<uint8_t> later = Frame(true, {TimecodePack(0, 0, 4, 1)}); // frame 101
    EXPECT_EQ(Feed(later), kSFalse);
    int32_t passed = 0, dropped = 0;
    EXPECT_EQ(control_.GetFrameCounts(&passed, &dropped), kEFail);
    const std::vector<uint8_t> exact = Frame(true, {TimecodePack(0, 0, 4, 0)});
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Feed(later), kSFalse);
    control_.Reset();
    EXPECT_EQ(control_.GetFrameCounts(&passed, &dropped), kSOk);
    EXPECT_EQ(Feed(later), kSFalse);
    EXPECT_EQ(control_.GetFrameCounts(&passed, &dropped), kEFail);
    EXPECT_EQ(passed, 0);
    // Waiting belongs to frames before the start; these lie past it.
    EXPECT_EQ(waits_, 0);
}

// With a start frame set, the drop of the first five samples does not apply: the third sample fed
// here already passes.
TEST_F(DeviceControlTest, EarlierFramesWaitAndTheStartFramePasses) {
    control_.SetSampleSize(144000);
    control_.SetTimecodeStart(100, false, 3);
    control_.StartStreaming();
    EXPECT_EQ(Feed(Frame(true, {TimecodePack(0, 0, 3, 24)})), kSFalse); // frame 99
    // One frame short of the start, 3 x 25 + 24 = 99, asks for a wait of 10 ms; the sample is
    // dropped all the same.
    EXPECT_EQ(waits_, 10);
    EXPECT_EQ(Feed(Frame(true, {}, 0)), kSFalse); // no time code: a miss
    const std::vector<uint8_t> start = Frame(true, {TimecodePack(0, 0, 4, 0)});
    // Frame limit 3: three pass, later ones are dropped while the count grows.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Feed(start), kSOk) << i;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(Feed(start), kSFalse) << i;
    int32_t passed = 0, dropped = 0;
    EXPECT_EQ(control_.GetFrameCounts(&passed, &dropped), kSOk);
    // Three delivered and two held back by the limit: the figure covers both.
    EXPECT_EQ(passed, 5);
}

// Only the second varies, within 12:00 on 1 June 2005, so the recording gap between two frames is
// the difference of their seconds arguments. The packs are taken by value because the date and
// time are appended to them.
std::vector<uint8_t> RecordedFrame(std::vector<Pack> codes, int seconds) {
    codes.push_back(DatePack(2005, 6, 1));
    codes.push_back(TimePack(12, 0, seconds));
    return Frame(false, codes);
}

// Mode 2 compares the recording time from frame to frame: going from second 0 to 1 sets no edge,
// going from 1 to 6 does.
TEST_F(DeviceControlTest, RecordingJumpSetsTheEdgeAndAStandingTapeTheStill) {
    const Pack a = TimecodePack(0, 0, 10, 0), b = TimecodePack(0, 0, 10, 1);
    control_.SetMode(2, 0, 0, 0, 0);
    control_.StartStreaming();
    Prime(RecordedFrame({a}, 0));
    EXPECT_EQ(Feed(RecordedFrame({a}, 0)), kSOk);
    EXPECT_EQ(Feed(RecordedFrame({a}, 1)), kSOk);
    FrameInfo info;
    ASSERT_EQ(control_.GetFrameInfo(info), kSOk);
    EXPECT_EQ(info.edge, 0);
    // Five seconds later, the time code still moving within the frame: the edge only.
    EXPECT_EQ(Feed(RecordedFrame({a, a, b}, 6)), kSOk);
    ASSERT_EQ(control_.GetFrameInfo(info), kSOk);
    EXPECT_EQ(info.edge, 1);
    EXPECT_EQ(info.still, 0);
    EXPECT_EQ(Feed(RecordedFrame({a}, 6)), kSOk); // the previous frame still moved
    // Now two frames in a row hold the one time code a, and the recording time stays at second 6,
    // so the tape counts as standing. At second 1 above, the repeated time code still passed with
    // the recording time a second on.
    EXPECT_EQ(Feed(RecordedFrame({a}, 6)), kSFalse);
    ASSERT_EQ(control_.GetFrameInfo(info), kSOk);
    EXPECT_EQ(info.still, 1);
    EXPECT_EQ(Feed(RecordedFrame({b}, 7)), kSFalse); // dropped from then on
}

// One second after 23:59:59 on 28 February comes 29 February in 2004 but 1 March in 2003, and both
// must count as continuous. Each year gets its own control, so no recording time carries over from
// the other.
TEST_F(DeviceControlTest, NextDayAcrossFebruaryIsNoGap) {
    for (const int year : {2004, 2003}) {
        DeviceControl control(log_);
        control.SetMode(2, 0, 0, 0, 0);
        control.StartStreaming();
        const Pack code = TimecodePack(0, 0, 10, 0);
        const std::vector<uint8_t> before = Frame(false, {code, DatePack(year, 2, 28), TimePack(23, 59, 59)});
        const std::vector<uint8_t> after = Frame(
            false, {code, year == 2004 ? DatePack(year, 2, 29) : DatePack(year, 3, 1), TimePack(0, 0, 0)});
        // Five samples are dropped and the sixth passes, which leaves a recording time for the
        // next frame to be compared with.
        for (int i = 0; i < 6; ++i) {
            DeviceSample sample{before.data(), before.size(), false, nullptr};
            (void)control.Transform(sample);
        }
        DeviceSample next{after.data(), after.size(), false, nullptr};
        EXPECT_EQ(control.Transform(next), kSOk) << year;
        FrameInfo info;
        ASSERT_EQ(control.GetFrameInfo(info), kSOk);
        EXPECT_EQ(info.edge, 0) << year;
    }
}

TEST_F(DeviceControlTest, SixRecordingErrorsSwitchToMode3) {
    control_.SetMode(2, 0, 0, 0, 0);
    control_.StartStreaming();
    // A time code without a recording date or time is what counts as a recording error here.
    const std::vector<uint8_t> noTime = Frame(false, {TimecodePack(0, 0, 10, 0)});
    Prime(noTime);
    for (int i = 0; i < 6; ++i) {
        // Looked at before each frame, so the switch is pinned to the sixth one that passes: five
        // errors leave the mode at 2, and the five primed samples add none.
        EXPECT_EQ(control_.Mode(), 2) << i;
        EXPECT_EQ(Feed(noTime), kSOk);
    }
    EXPECT_EQ(control_.Mode(), 3);
    FrameInfo info;
    // Frame information is refused once the mode is 3, while samples go on passing.
    EXPECT_EQ(control_.GetFrameInfo(info), kEFail);
    EXPECT_EQ(Feed(Frame(false, {}, 0)), kSOk); // untouched, even without packs
}

struct InfoRow {
    int32_t mode, window, frameA, frameB;
};

// One frame of 00:00:10:00 with a pack of 00:00:10:02 (NTSC, no drop frame: 300 and 302) passes after
// the five primed ones, so previous and current minimum are 300 and maximum 302.
TEST_F(DeviceControlTest, FrameInfoPerModeAndWindow) {
    // In window 0, modes 0, 1 and 4 report the lowest and highest code, 300 and 302. Window 1
    // gives two neighbouring frames instead: 299 and 300 in mode 0, 300 and 301 in modes 1 and 4.
    // Mode 2 answers 300 and 301 in either window.
    const InfoRow rows[] = {
        {2, 0, 300, 301}, {2, 1, 300, 301}, {0, 0, 300, 302}, {1, 0, 300, 302},
        {4, 0, 300, 302}, {0, 1, 299, 300}, {1, 1, 300, 301}, {4, 1, 300, 301},
    };
    for (const InfoRow& row : rows) {
        DeviceControl control(log_);
        // 120000 bytes select 30 frames a second, which makes 00:00:10:00 frame 10 x 30 = 300.
        control.SetSampleSize(120000);
        control.SetMode(row.mode, row.window, 0, 1000, 0);
        control.StartStreaming();
        const std::vector<uint8_t> frame =
            Frame(false, {TimecodePack(0, 0, 10, 0), TimecodePack(0, 0, 10, 0), TimecodePack(0, 0, 10, 2)});
        for (int i = 0; i < 6; ++i) {
            DeviceSample sample{frame.data(), frame.size(), false, nullptr};
            (void)control.Transform(sample);
        }
        FrameInfo info;
        ASSERT_EQ(control.GetFrameInfo(info), kSOk) << row.mode;
        EXPECT_EQ(info.frameA, row.frameA) << row.mode << " " << row.window;
        EXPECT_EQ(info.frameB, row.frameB) << row.mode << " " << row.window;
    }
}

// The callback's answer becomes the answer of Transform(), so its kSFalse drops a sample that
// would otherwise pass. The primed samples do not reach it, hence a single call.
TEST_F(DeviceControlTest, CallbackDecidesDelivery) {
    struct Seen {
        int calls = 0;
        void* handle = nullptr;
    } seen;
    control_.SetCallback(
        [](void* user, void* sample) -> Hresult {
            auto* s = static_cast<Seen*>(user);
            ++s->calls;
            s->handle = sample;
            return kSFalse;
        },
        &seen);
    control_.StartStreaming();
    const std::vector<uint8_t> frame = Frame(false, {TimecodePack(0, 0, 1, 0)});
    Prime(frame);
    // Its address is what matters: it must arrive in the callback unchanged as the sample's
    // handle.
    int marker = 0;
    DeviceSample sample{frame.data(), frame.size(), false, &marker};
    EXPECT_EQ(control_.Transform(sample), kSFalse);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.handle, &marker);
}

TEST(DeviceControlLog, StreamingLogsThroughPravel) {
    // Has to come before Load(), which looks the functions up by name at that moment.
    pravel::Install();
    pravel::PravelSetLevel("Jovrin", 4);
    int instance = 0;
    PravelLog log;
    log.Load(&instance);
    EXPECT_EQ(pravel::LastInstance(), &instance);
    DeviceControl control(log);
    control.StartStreaming();
    control.StopStreaming();
    const std::vector<pravel::Message> messages = pravel::Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].category, "Jovrin");
    EXPECT_EQ(messages[0].level, 4);
    EXPECT_EQ(messages[0].text,
              "StartStreaming() called. Frame count is  mframesNotDropped:0 mframesDropped:0");
    EXPECT_EQ(messages[1].text,
              "StopStreaming() called. Frame count is  mframesNotDropped:0 mframesDropped:0");
    log.Unload();
    // Load() initialised the library, and Unload() must bring the count back to 0 by terminating
    // it.
    EXPECT_EQ(pravel::Initialisations(), 0);
    pravel::Uninstall();
}

TEST(DeviceControlLog, StartFrameSearchLogsEachTimecodeAtLevel5) {
    pravel::Install();
    pravel::PravelSetLevel("Capture", 5);
    PravelLog log;
    log.Load(nullptr);
    DeviceControl control(log);
    control.SetSampleSize(144000);
    control.SetTimecodeStart(100, false, 10);
    control.StartStreaming();
    const std::vector<uint8_t> frame = Frame(true, {TimecodePack(0, 0, 4, 1)});
    DeviceSample sample{frame.data(), frame.size(), false, nullptr};
    EXPECT_EQ(control.Transform(sample), kSFalse);
    const std::vector<pravel::Message> messages = pravel::Messages();
    // One message from Capture: StartStreaming() has one for Jovrin as well, but this test raises
    // no level for that category.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].category, "Capture");
    EXPECT_EQ(messages[0].level, 5);
    EXPECT_EQ(messages[0].text,
              "This sample's timecode: hour:0 minute:0 second:4 frame:1 translated - mFrameCount:101");
    pravel::PravelSetLevel("Capture", 4); // not above 4: nothing built
    // Reset() starts the failed search again, so the second Transform() reads the time code once
    // more and the lowered level alone keeps its message away.
    control.Reset();
    (void)control.Transform(sample);
    EXPECT_EQ(pravel::Messages().size(), 1u);
    log.Unload();
    pravel::Uninstall();
}

TEST(DeviceControlLog, WithoutPravelTheDebuggerOutputSaysSo) {
    pravel::Uninstall();
    std::vector<std::string> output;
    // Set before Load(), which writes the fallback text at once. The single entry expected below
    // also shows that StartStreaming() adds nothing while no library is loaded.
    win32::SetDebugOutputSink([&](const std::string& text) { output.push_back(text); });
    PravelLog log;
    log.Load(nullptr);
    DeviceControl control(log);
    control.StartStreaming();
    win32::SetDebugOutputSink({});
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0], " \n Pravel - Could not load pravel.dll \n");
    EXPECT_FALSE(log.Loaded());
}

TEST(DeviceControlLog, WithoutTheLoggingFunctionMessagesGoToTheDebuggerOutput) {
    // The function named here is left out, so the library loads and still answers for levels but
    // offers nothing to log with.
    pravel::Install({"PravelLogMessageA"});
    pravel::PravelSetLevel("Jovrin", 5);
    PravelLog log;
    log.Load(nullptr);
    std::vector<std::string> output;
    // Set after Load(), so what it collects comes from the control and not from loading.
    win32::SetDebugOutputSink([&](const std::string& text) { output.push_back(text); });
    DeviceControl control(log);
    control.Reset();
    win32::SetDebugOutputSink({});
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0], "Reset() called.");
    log.Unload();
    pravel::Uninstall();
}

} // namespace
} // namespace media::dshow
