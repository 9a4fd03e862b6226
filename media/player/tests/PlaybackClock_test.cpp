// The playback clock against a scripted audio clock: the special values, the timeline limits, the
// pacing rules at rate 1 and at other rates, the device's own pace when the sound goes in the DV
// stream, and the desktop's lag behind the device.
#include "media/player/PlaybackClock.h"

#include "outside/host/PlaymodHost.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using delvar::kAudioNoTime;
using delvar::kNoFrame;
using delvar::kNoTime;
using delvar::PlaybackClock;
using delvar::PlaybackState;

constexpr int64_t kTpf = host::kPlaymodTicksPerSecond / 30000 * 1001; // a 525/60 frame

class ClockTest : public ::testing::Test {
protected:
    ClockTest() {
        host::ResetPlaymodAudio();
        p.ticksPerFrame = kTpf;
        p.inTime = 0;
        p.outTime = 1000 * kTpf;
        p.state = delvar::kStatePlaying;
        p.active = delvar::DesktopOnlySettings(delvar::DefaultPlayerSettings()); // host audio, desktop
        clock.SetAudioSuite(host::PlaymodAudioSuiteTable());
    }
    ~ClockTest() override { host::ResetPlaymodAudio(); }

    PlaybackState p;
    PlaybackClock clock{p};
};

TEST(ClockValues, TheSpecialValuesHaveTheirBitPatterns) {
    EXPECT_EQ(kNoTime, int64_t(2633637888000000000));
    EXPECT_EQ(uint64_t(kAudioNoTime), 0xDB73704B62C00000u);
    EXPECT_EQ(uint32_t(kNoFrame), 0xFF676980u);
    EXPECT_EQ(kTpf, 8475667200);
}

TEST_F(ClockTest, LimitTimeLoopsAndWrapsAtTheEnds) {
    struct Case {
        double rate;
        bool loop, wrap;
        int64_t t, expected; // frames
    };
    const Case cases[] = {
        {1.0, true, true, 103, 13},  {1.0, true, false, 103, 10},  {1.0, false, true, 103, 100},
        {1.0, true, true, 100, 100}, {-1.0, true, true, 7, 97},    {-1.0, true, false, 7, 100},
        {-1.0, false, true, 7, 10},  {0.0, false, true, 200, 200}, {-1.0, true, true, 50, 50},
    };
    p.inTime = 10 * kTpf;
    p.outTime = 100 * kTpf;
    for (const Case& c : cases) {
        p.rate = c.rate;
        p.loop = c.loop;
        EXPECT_EQ(p.LimitTime(c.t * kTpf, c.wrap), c.expected * kTpf)
            << "rate " << c.rate << " loop " << c.loop << " wrap " << c.wrap << " t " << c.t;
    }
}

// At rate 1 the clock predicts one frame on from the last and compares with the audio: within two
// frames it follows the prediction, three or four ahead it holds, three or four behind it skips two,
// beyond four it takes the audio time.
TEST_F(ClockTest, AtRateOneTheShownFrameFollowsTheAudioWithinLimits) {
    struct Case {
        double audio;    // frames
        int64_t played;  // frames after the tick, from 100
        bool takesAudio; // resynchronised to the audio time itself
    };
    const Case cases[] = {
        {101, 101, false}, {99, 101, false},   {103, 101, false}, {102.5, 101, false}, {98, 100, false},
        {97, 100, false},  {97.5, 100, false}, {104, 102, false}, {105, 102, false},   {105.5, 102, false},
        {96, 0, true},     {95.5, 0, true},    {106, 0, true},    {300, 0, true},
    };
    for (const Case& c : cases) {
        p.played = 100 * kTpf;
        const int64_t audio = int64_t(c.audio * double(kTpf));
        host::ScriptPlaymodAudioTime({audio});
        clock.AdvanceClock();
        EXPECT_EQ(p.played.load(), c.takesAudio ? audio : c.played * kTpf) << "audio at frame " << c.audio;
    }
}

TEST_F(ClockTest, AtAnyOtherRateThePlayedPositionIsTheAudioTime) {
    for (const double rate : {2.0, 0.5, -1.0}) {
        p.rate = rate;
        p.played = 500 * kTpf;
        const std::vector<int64_t> script = {500 * kTpf, 500 * kTpf + 7, 501 * kTpf, 520 * kTpf, 498 * kTpf};
        host::ScriptPlaymodAudioTime(script);
        for (const int64_t t : script) {
            clock.AdvanceClock();
            EXPECT_EQ(p.played.load(), t) << "rate " << rate;
        }
    }
}

// A desktop tick stands for the draw timer's period, 33 ms at 29.97 frames a second (a frame at 25):
// with the host's audio moving on as much each tick, the clock keeps to it tick for tick and never
// runs ahead into holding a frame.
TEST_F(ClockTest, ADesktopTickMovesTheClockOnByTheDrawTimersPeriod) {
    p.ticksPerSecond = host::kPlaymodTicksPerSecond;
    p.ntsc = true;
    const int64_t tick = clock.DrawTick();
    EXPECT_EQ(tick, 8382528000);
    p.played = 0;
    for (int64_t n = 1; n <= 300; ++n) {
        host::ScriptPlaymodAudioTime({n * tick});
        clock.AdvanceClock(tick);
        ASSERT_EQ(p.played.load(), n * tick) << "tick " << n;
    }
    p.ntsc = false;
    EXPECT_EQ(clock.DrawTick(), host::kPlaymodTicksPerSecond / 25);
}

// Before the host's audio runs the clock counts down from the lead; without an audio time it waits.
TEST_F(ClockTest, TheHostAudioCountdownStartsAtTheLead) {
    EXPECT_EQ(clock.OutputLead(), kTpf); // desktop only: one frame
    p.active[delvar::kDesktopOnly] = 0;
    p.active[delvar::kVideoOnDevice] = 1;
    EXPECT_EQ(clock.OutputLead(), 6 * kTpf);
    p.rate = -1.5;
    EXPECT_EQ(clock.DeviceLead(), 9 * kTpf);
    EXPECT_EQ(clock.DesktopLead(), int64_t(1.5 * double(kTpf)));
    p.rate = 1.0;

    host::ScriptPlaymodAudioTime({host::kLeaveTime, -7 * kTpf, -5 * kTpf, -4 * kTpf, 0, kTpf});
    clock.AdvanceClock(); // the host left the preset
    EXPECT_EQ(p.played.load(), kNoTime);
    clock.AdvanceClock(); // beyond the lead
    EXPECT_EQ(p.played.load(), kNoTime);
    clock.AdvanceClock();
    EXPECT_EQ(p.played.load(), -6 * kTpf);
    clock.AdvanceClock();
    EXPECT_EQ(p.played.load(), -5 * kTpf);
    p.startTime = 40 * kTpf;
    p.played = kNoTime;
    clock.AdvanceClock(); // the audio reached 0: the start time
    EXPECT_EQ(p.played.load(), 40 * kTpf);
}

// With the sound in the DV stream the device's pulls pace the clock: seven frames of countdown.
TEST_F(ClockTest, WithTheSoundInTheDvStreamTheSeventhFrameStartsTheTimeline) {
    p.active = delvar::DefaultPlayerSettings(); // video and sound on the device
    p.startTime = 30 * kTpf;
    p.played = kNoTime;
    for (int64_t k = 1; k <= 6; ++k) {
        clock.AdvanceClock();
        EXPECT_EQ(p.played.load(), (k - 7) * kTpf) << "frame " << k;
    }
    clock.AdvanceClock();
    EXPECT_EQ(p.played.load(), 30 * kTpf);
    clock.AdvanceClock();
    EXPECT_EQ(p.played.load(), 31 * kTpf);
    EXPECT_TRUE(host::PlaymodAudioCalls().empty()); // no audio time asked
    // Outside playing and stopping the clock stands.
    for (const int32_t state : {delvar::kStateIdle, delvar::kStateCued, delvar::kStatePrerolling}) {
        p.state = state;
        clock.AdvanceClock();
        EXPECT_EQ(p.played.load(), 31 * kTpf);
    }
}

TEST_F(ClockTest, TheDeviceAndDesktopFramesLeadTheClock) {
    p.active = delvar::DefaultPlayerSettings();
    p.active[delvar::kAudioOnDevice] = 0;
    p.played = kNoTime;
    EXPECT_EQ(clock.DeviceFrame(), kNoFrame);
    EXPECT_EQ(clock.DesktopFrame(), kNoFrame);
    p.played = 200 * kTpf + 5;
    EXPECT_EQ(clock.DeviceFrame(), 206);
    EXPECT_EQ(clock.DesktopFrame(), 201);
    // Playing backward after a forward start, the desktop shows what the device showed 5 frames ago.
    p.rate = -1.0;
    EXPECT_EQ(clock.DeviceFrame(), 194);
    EXPECT_EQ(clock.DesktopFrame(), 199);
    p.rate = 1.0;
    p.playRate = -1.0;
    p.active[delvar::kAudioOnDevice] = 1; // the device's lead follows the play rate
    EXPECT_EQ(clock.DeviceFrame(), 194);
    EXPECT_EQ(clock.DesktopFrame(), 189);
    // A countdown: the device frame appears once the lead covers it, at the start time.
    p.rate = 1.0;
    p.playRate = 1.0;
    p.startTime = 10 * kTpf;
    p.played = -3 * kTpf;
    EXPECT_EQ(clock.DeviceFrame(), 13);
    p.played = -7 * kTpf;
    EXPECT_EQ(clock.DeviceFrame(), kNoFrame);
}

} // namespace
