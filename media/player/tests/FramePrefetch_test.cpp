// Rendering ahead: the requests the player makes of the test host's playmod render suite, their
// completions (held, on a host thread, or inline), the prefetch thresholds and their traces.
#include "media/player/FramePrefetch.h"

#include "media/player/HostSupport.h"
#include "media/player/tests/PlayerTesting.h"
#include "media/support/HostServices.h"
#include "outside/host/Marquel.h"
#include "outside/host/PlaymodHost.h"
#include "outside/host/VrpixSuite.h"
#include "outside/win32/Clock.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using delvar::FramePrefetch;
using delvar::PlaybackState;
using delvar::PlayerFrameHandle;

// With ticksPerSecond at 30000, a frame of 1001 ticks plays at about 29.97 frames per second.
// Times given to the player are in ticks, so the tests multiply a frame number by this and divide
// to get it back.
constexpr int64_t kTicksPerFrame = 1001;

// Drives a real FramePrefetch against the test host. Unless a test turns on inline renders, the
// host holds each request until CompletePlaymodRenders is called, so a test can look at the
// outstanding count or change the playback state between a request and its completion.
class PrefetchTest : public ::testing::Test {
protected:
    // The host is reset before its suite is taken and before the completion is registered. A test
    // that resets the host again has to register the completion again too, as the loops over cases
    // below do.
    void SetUp() override {
        host::ResetPlaymodHost();
        host::ResetVrpixSuiteForTesting();
        delvar::SetSuiteAcquirer(host::PlaymodSuiteAcquirer());
        host::ClearHostLibraryRecords();
        ASSERT_TRUE(host::EnterHostLibrary());
        // The records are cleared before the trace categories are turned on. The tests keep this
        // order whenever they clear records partway through, because they go on to compare the
        // traces that follow.
        media::hostlib::ForgetForTesting();
        for (const char* category : {"Delvar.Prefetch", "Delvar.Dropped", "Delvar.Render"})
            host::EnableHostTraces(category, true);
        win32::SetTimedWaitsElapseForTesting(true);
        playback_.ticksPerFrame = kTicksPerFrame;
        playback_.ticksPerSecond = 30000;
        // The out point lies 10000 frames in, far past the highest frame requested here (158), so
        // the end of the clip plays no part in the prefetch tests.
        playback_.outTime = 10000 * kTicksPerFrame;
        playback_.render = host::PlaymodRenderSuiteTable();
        playback_.instanceId = 4;
        // Desktop only: completions queue host frames without encoding them.
        playback_.active = delvar::DesktopOnlySettings(delvar::DefaultPlayerSettings());
        ASSERT_TRUE(prefetch_.RegisterCompletion());
    }
    void TearDown() override {
        // The arguments are how many renders to complete at most, whether to do it on a host
        // thread, and whether a buffer comes with them. Here whatever a test left held comes back
        // without a buffer, so no render is still pending when the host is reset.
        host::CompletePlaymodRenders(1000, false, false);
        // The queued frames give their buffers back through the suite while it is still there.
        prefetch_.Queue().EmptyQueue();
        win32::SetTimedWaitsElapseForTesting(false);
        host::ResetPlaymodHost();
        host::LeaveHostLibrary();
        media::hostlib::ForgetForTesting();
        delvar::SetSuiteAcquirer(nullptr);
        host::ResetVrpixSuiteForTesting();
    }

    // The messages of the traces, in order.
    static std::vector<std::string> Messages() {
        // Turns a trace into "category/volume message", for example "Delvar.Prefetch/9 Rendering
        // frame:41". The offsets 5 and 7 skip the tags "<cat:", "<msg:" and "> <vol:". The message
        // runs to the last '>' of the trace, so a '>' inside the message itself does not cut it
        // short.
        std::vector<std::string> messages;
        for (const std::string& trace : host::HostTraces()) {
            const size_t at = trace.find("<msg:");
            const size_t category = trace.find("<cat:");
            const size_t volume = trace.find("> <vol:");
            messages.push_back(trace.substr(category + 5, volume - category - 5) + "/" +
                               trace.substr(volume + 7, trace.find('>', volume + 7) - volume - 7) + " " +
                               trace.substr(at + 5, trace.rfind('>') - at - 5));
        }
        return messages;
    }
    // Gives the frame numbers in the order the host received the requests, which is what the
    // spreading and in-order tests compare. The list covers requests since the last reset of the
    // host, whether or not they have completed.
    static std::vector<int64_t> RequestedFrames() {
        std::vector<int64_t> frames;
        for (const auto& request : host::PlaymodRenderRequests())
            frames.push_back(request.time / kTicksPerFrame);
        return frames;
    }

    // Declared before prefetch_, which is built from it, so it is constructed first and destroyed
    // last. The tests change its fields after construction and expect prefetch_ to act on the new
    // values at its next call.
    PlaybackState playback_;
    FramePrefetch prefetch_{playback_};
};

// Requests step by 4 modulo 59. As 4 and 59 share no factor, the 59 steps reach each offset once:
// k = 14 gives 56 (frame 156), then k = 15 gives 60 % 59 = 1 (frame 101).
TEST_F(PrefetchTest, InitialPrefetchSpreadsItsRequestsAndStampsThemWithTheirOffsets) {
    playback_.state = delvar::kStatePrerolling;
    playback_.startTime = 100 * kTicksPerFrame;
    prefetch_.InitialPrefetch();
    std::vector<int64_t> expected;
    for (int32_t k = 0; k < 59; ++k) expected.push_back(100 + (4 * k) % 59);
    EXPECT_EQ(RequestedFrames(), expected);
    EXPECT_EQ(std::vector<int64_t>(expected.begin(), expected.begin() + 17),
              std::vector<int64_t>(
                  {100, 104, 108, 112, 116, 120, 124, 128, 132, 136, 140, 144, 148, 152, 156, 101, 105}));
    EXPECT_EQ(prefetch_.OutstandingRenders(), 59);
    EXPECT_EQ(prefetch_.Queue().Counter(), 59);
    // The next render time follows the farthest frame, not the last one asked: k = 58 gives 232 %
    // 59 = 55, so the last request is frame 155 while the time stands at frame 158.
    EXPECT_EQ(prefetch_.NextRenderTime(), 158 * kTicksPerFrame);

    EXPECT_EQ(host::CompletePlaymodRenders(59, true), 59) << "completed on a host thread";
    EXPECT_EQ(prefetch_.OutstandingRenders(), 0);
    EXPECT_EQ(prefetch_.FramesRendered(), 59);
    // The stamp is the frame's offset from the start, not its place in the request order. Frame
    // 101 is the sixteenth request yet carries stamp 1, so stamps still rise in display order once
    // the frames are queued.
    for (int32_t offset = 0; offset < 59; ++offset) {
        PlayerFrameHandle frame;
        ASSERT_EQ(prefetch_.Queue().FindFrame(100 + offset, 1.0, &frame), delvar::kFrameExact) << offset;
        EXPECT_EQ(frame->GetUseStamp(), offset);
        EXPECT_EQ(frame->GetFrameNumber(), 100 + offset);
    }
}

// Export to tape skips the spreading and asks in display order, one more frame than the normal
// preroll. The step follows the rate: at 2.0 the frames are 0, 2, 4 and so on, and the sixtieth is
// 2 * 59 = 118, where the next render time ends up.
TEST_F(PrefetchTest, ExportToTapeAsksSixtyFramesInOrder) {
    playback_.state = delvar::kStatePrerolling;
    playback_.exportToTape = true;
    playback_.rate = 2.0;
    prefetch_.InitialPrefetch();
    std::vector<int64_t> expected;
    for (int32_t i = 0; i < 60; ++i) expected.push_back(2 * i);
    EXPECT_EQ(RequestedFrames(), expected);
    EXPECT_EQ(prefetch_.Queue().Counter(), 60);
    EXPECT_EQ(prefetch_.NextRenderTime(), 118 * kTicksPerFrame);
}

// For the desktop alone, modes 1 and 2 ask half the width and height and mode 3 asks the whole
// picture. The standard sets the height (480 or 576) and the first format in the list; the other
// two formats stay the same in each case.
TEST_F(PrefetchTest, RequestsCarryTheFormatsSizeAndAspect) {
    playback_.aspectNumerator = 864;
    // Frames that go to the device are rendered whole whatever the display mode: the DV encoding
    // takes 720-wide pictures.
    const struct {
        bool ntsc;
        int32_t mode;
        bool toDevice;
        int32_t width, height;
        uint32_t dvFormat;
    } cases[] = {{true, 1, false, 360, 240, 0x326E7664},  {true, 2, false, 360, 240, 0x326E7664},
                 {true, 3, false, 720, 480, 0x326E7664},  {false, 2, false, 360, 288, 0x32707664},
                 {false, 3, false, 720, 576, 0x32707664}, {true, 1, true, 720, 480, 0x326E7664},
                 {false, 2, true, 720, 576, 0x32707664}};
    for (const auto& c : cases) {
        // The previous case's render is still held, so it is completed before the reset. The reset
        // empties the request list, which lets each case expect exactly one request.
        host::CompletePlaymodRenders(10, false, false);
        host::ResetPlaymodHost();
        ASSERT_TRUE(prefetch_.RegisterCompletion());
        playback_.ntsc = c.ntsc;
        playback_.displayMode = c.mode;
        playback_.active = c.toDevice ? delvar::DefaultPlayerSettings()
                                      : delvar::DesktopOnlySettings(delvar::DefaultPlayerSettings());
        prefetch_.RequestRender(9, 3);
        const auto requests = host::PlaymodRenderRequests();
        ASSERT_EQ(requests.size(), 1u);
        const host::PlaymodRenderRequest& r = requests[0];
        EXPECT_EQ(r.id, 4);
        EXPECT_EQ(r.time, 9 * kTicksPerFrame);
        EXPECT_EQ(r.formats, std::vector<uint32_t>({c.dvFormat, 0x61797576, 0x61726762}));
        EXPECT_EQ(r.destination.right, c.width) << c.mode;
        EXPECT_EQ(r.destination.bottom, c.height) << c.mode;
        EXPECT_EQ(r.destination.left, 0);
        EXPECT_EQ(r.destination.top, 0);
        EXPECT_EQ(r.aspectNumerator, 864);
        EXPECT_EQ(r.aspectDenominator, 720);
        EXPECT_EQ(std::vector<int32_t>({r.first, r.second, r.third}), std::vector<int32_t>({1, 2, 0}));
        EXPECT_EQ(prefetch_.LastRequestedFrame(), 9);
    }
}

// An inline host calls the completion before RequestRender returns. The outstanding count must
// therefore already include the request when the host is called, and be back at zero afterwards.
TEST_F(PrefetchTest, InlineRendersAreQueuedBeforeTheRequestReturnsAndRefusalsUndoTheCount) {
    playback_.state = delvar::kStatePlaying;
    host::SetPlaymodRendersInline(true);
    host::SetPlaymodRenderTime(17);
    prefetch_.RequestRender(5, 7);
    EXPECT_EQ(prefetch_.OutstandingRenders(), 0);
    PlayerFrameHandle frame;
    ASSERT_EQ(prefetch_.Queue().FindFrame(5, 1.0, &frame), delvar::kFrameExact);
    EXPECT_EQ(frame->GetUseStamp(), 7);
    EXPECT_EQ(Messages().back(), "Delvar.Render/6 OnAsyncRenderCompletion(5) took 17 ms");

    // A refused request gets no completion, so RequestRender has to take its own count back;
    // otherwise the step would go on seeing a render that never ends. Frame 6 was not queued and
    // the lookup falls back to frame 5 as the nearest, yet 6 is still recorded as the last
    // requested frame.
    host::RefusePlaymodRenders(1);
    prefetch_.RequestRender(6, 8);
    EXPECT_EQ(prefetch_.OutstandingRenders(), 0);
    EXPECT_EQ(prefetch_.Queue().FindFrame(6, 1.0, &frame), delvar::kFrameNearest);
    EXPECT_EQ(prefetch_.LastRequestedFrame(), 6);
}

// The state is read when the completion arrives, not when the request was made. Once playback has
// left the playing state, the buffer is disposed of instead of queued and the frame is not counted
// as rendered, but the outstanding count still has to drop.
TEST_F(PrefetchTest, ACompletionAfterStopIsDroppedAndOnlyUndoesTheCount) {
    playback_.state = delvar::kStatePlaying;
    prefetch_.RequestRender(3, 0);
    playback_.state = delvar::kStateCued;
    EXPECT_EQ(host::CompletePlaymodRenders(1, true), 1);
    EXPECT_EQ(prefetch_.OutstandingRenders(), 0);
    EXPECT_EQ(prefetch_.Queue().Count(), 0u);
    EXPECT_EQ(host::VrpixSuiteDisposals(), 1) << "the host's buffer went back";
    EXPECT_EQ(prefetch_.FramesRendered(), 0);
    // A cancelled render comes back without a buffer.
    prefetch_.RequestRender(4, 0);
    EXPECT_EQ(host::CompletePlaymodRenders(1, false, false), 1);
    EXPECT_EQ(prefetch_.OutstandingRenders(), 0);
}

// Two early exits of the step, each known by its trace: a cued player queues nothing, and two
// outstanding renders make the step skip until one completes. Neither adds a request.
TEST_F(PrefetchTest, TheStepDoesNothingBeforePlaybackAndWaitsOnTwoOutstandingRenders) {
    playback_.state = delvar::kStateCued;
    prefetch_.ServiceVideoBuffers();
    EXPECT_TRUE(host::PlaymodRenderRequests().empty());
    EXPECT_EQ(Messages(),
              std::vector<std::string>({"Delvar.Prefetch/11 ServiceVideoBuffers() - Nothing to queue"}));

    playback_.state = delvar::kStatePlaying;
    prefetch_.RequestRender(1, 0);
    prefetch_.RequestRender(2, 1);
    // Drops the trace of the cued step, so the comparison below sees only what the second step
    // writes.
    host::ClearHostLibraryRecords();
    for (const char* category : {"Delvar.Prefetch", "Delvar.Dropped"}) host::EnableHostTraces(category, true);
    prefetch_.ServiceVideoBuffers();
    EXPECT_EQ(host::PlaymodRenderRequests().size(), 2u);
    EXPECT_EQ(Messages(),
              std::vector<std::string>({"Delvar.Prefetch/10 mNumOutstandingRenders:2 Skipping."}));
}

// During preroll the step moves one frame on from the stored time, asks for that frame and stores
// its time: 40 becomes 41. No thresholds are traced here, although nothing has been queued yet.
TEST_F(PrefetchTest, PrerollAsksTheNextFrame) {
    playback_.state = delvar::kStatePrerolling;
    prefetch_.SetNextRenderTime(40 * kTicksPerFrame);
    prefetch_.ServiceVideoBuffers();
    EXPECT_EQ(RequestedFrames(), std::vector<int64_t>({41}));
    EXPECT_EQ(prefetch_.NextRenderTime(), 41 * kTicksPerFrame);
    EXPECT_EQ(Messages(),
              std::vector<std::string>({"Delvar.Prefetch/9 Prefetch during preroll, serviceFrame:41",
                                        "Delvar.Prefetch/9 Rendering frame:41"}));
}

// The fewer frames are ahead, the further the step jumps from frame 100: 0 when full, then 1, 2,
// 3, 4 and finally 15. A jump of 2 or more is traced as that many dropped frames, while a jump of
// 1 is normal progress and drops none. The pairs 61/60 and 31/30 pin the exact edges of the OK
// band.
TEST_F(PrefetchTest, ThresholdsSetHowFarAheadTheStepAsksAndWhatIsDropped) {
    const struct {
        int32_t ahead;
        int64_t frame;
        const char* trace;
        int32_t dropped;
    } cases[] = {
        {61, 100, "Delvar.Prefetch/10 Prefetch FULL framesAhead:61 serviceframe:100", 0},
        {60, 101, "Delvar.Prefetch/9 Prefetch OKframesAhead:60 serviceframe:101", 0},
        {31, 101, "Delvar.Prefetch/9 Prefetch OKframesAhead:31 serviceframe:101", 0},
        {30, 102, "Delvar.Prefetch/8 Prefetch CONCERNED framesAhead:30 serviceframe:102", 2},
        {21, 103, "Delvar.Prefetch/7 Prefetch WORRIED framesAhead:21 serviceframe:103", 3},
        {16, 104, "Delvar.Prefetch/6 Prefetch PANICED framesAhead:16 serviceframe:104", 4},
        {10, 115, "Delvar.Prefetch/6 Prefetch SCREWED framesAhead:10 serviceframe:115", 15},
        {0, 115, "Delvar.Prefetch/6 Prefetch SCREWED framesAhead:0 serviceframe:115", 15},
    };
    for (const auto& c : cases) {
        // Each case has its own state and prefetch, so no counter, last requested frame or queued
        // frame carries over from the case before.
        PlaybackState playback;
        playback.ticksPerFrame = kTicksPerFrame;
        playback.outTime = 10000 * kTicksPerFrame;
        playback.render = host::PlaymodRenderSuiteTable();
        playback.active = playback_.active;
        playback.state = delvar::kStatePlaying;
        FramePrefetch prefetch(playback);
        ASSERT_TRUE(prefetch.RegisterCompletion());
        // Frames ahead are the stamp counter less the last played stamp. For the first case that
        // is 66 - 5 = 61; the 5 shows that the difference counts and not the counter alone.
        prefetch.Queue().SetCounter(c.ahead + 5);
        prefetch.Queue().SetLastPlayedStamp(5);
        prefetch.SetNextRenderTime(100 * kTicksPerFrame);
        host::ResetPlaymodHost();
        ASSERT_TRUE(prefetch.RegisterCompletion());
        host::ClearHostLibraryRecords();
        for (const char* category : {"Delvar.Prefetch", "Delvar.Dropped"})
            host::EnableHostTraces(category, true);
        prefetch.ServiceVideoBuffers();
        std::vector<std::string> expected = {c.trace,
                                             "Delvar.Prefetch/9 Rendering frame:" + std::to_string(c.frame)};
        if (c.dropped > 0) expected.push_back("Delvar.Dropped/5 Frames dropped:" + std::to_string(c.dropped));
        EXPECT_EQ(Messages(), expected) << c.ahead;
        EXPECT_EQ(RequestedFrames(), std::vector<int64_t>({c.frame})) << c.ahead;
        EXPECT_EQ(prefetch.NextRenderTime(), c.frame * kTicksPerFrame);
        // Completes the held render while the prefetch that asked for it still exists, since the
        // object ends with this pass of the loop.
        host::CompletePlaymodRenders(1, false, false);
    }
}

// A counter of 70 with no stamp played keeps the queue in the full band, so the step stays on
// frame 100 instead of moving on. The inline render has already queued that frame, and the step
// must not ask for it twice.
TEST_F(PrefetchTest, AFullQueueAsksNothingNewForAFrameItHolds) {
    playback_.state = delvar::kStatePlaying;
    host::SetPlaymodRendersInline(true);
    prefetch_.RequestRender(100, 0);
    prefetch_.Queue().SetCounter(70);
    prefetch_.SetNextRenderTime(100 * kTicksPerFrame);
    host::ClearHostLibraryRecords();
    host::EnableHostTraces("Delvar.Prefetch", true);
    prefetch_.ServiceVideoBuffers();
    EXPECT_EQ(host::PlaymodRenderRequests().size(), 1u) << "the last requested frame is not asked again";
    EXPECT_EQ(Messages().back(), "Delvar.Prefetch/10 Pixel buffer 100 is already in the queue.");
    // Another frame held in the queue is not asked either, and gets a fresh stamp.
    host::SetPlaymodRendersInline(true);
    // Makes 7 the last requested frame, so the next step can no longer skip frame 100 on that
    // ground and has to find it in the queue. The two requests counted below are the first 100 and
    // this 7.
    prefetch_.RequestRender(7, 0);
    prefetch_.SetNextRenderTime(100 * kTicksPerFrame);
    const int32_t counter = prefetch_.Queue().Counter();
    prefetch_.ServiceVideoBuffers();
    EXPECT_EQ(host::PlaymodRenderRequests().size(), 2u);
    // The counter rises by one without a request: the held frame takes a new stamp, so it counts
    // as ahead again.
    EXPECT_EQ(prefetch_.Queue().Counter(), counter + 1);
}

// The range is 10 to 100. With the second argument true, a loop carries the overshoot across: 103
// is 3 past out and becomes 10 + 3 = 13, and backward 7 is 3 before in and becomes 100 - 3 = 97.
// With false it lands on the end itself, 10 or 100. Without a loop the time is held at the end it
// passed.
TEST_F(PrefetchTest, LimitTimeLoopsAndStops) {
    PlaybackState p;
    p.inTime = 10;
    p.outTime = 100;
    p.loop = true;
    EXPECT_EQ(p.LimitTime(103, true), 13);
    EXPECT_EQ(p.LimitTime(103, false), 10);
    EXPECT_EQ(p.LimitTime(50, true), 50);
    p.rate = -1.0;
    EXPECT_EQ(p.LimitTime(7, true), 97);
    EXPECT_EQ(p.LimitTime(7, false), 100);
    EXPECT_EQ(p.LimitTime(103, true), 103) << "backward play is held at in only";
    p.loop = false;
    EXPECT_EQ(p.LimitTime(7, true), 10);
    p.rate = 1.0;
    EXPECT_EQ(p.LimitTime(103, true), 100);
}

} // namespace

namespace {

// Peak signal-to-noise ratios of the three planes of two 8-bit planar pictures.
std::array<double, 3> PlanePsnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t luma,
                                size_t chroma) {
    // The planes lie one after another, luma first and then two of chroma size, and `at` keeps the
    // start of the current one. Both pictures must hold at least luma + 2 * chroma bytes, which
    // the caller asserts first.
    std::array<double, 3> psnr{};
    size_t at = 0;
    for (int plane = 0; plane < 3; ++plane) {
        const size_t count = plane == 0 ? luma : chroma;
        double sum = 0;
        for (size_t i = 0; i < count; ++i) {
            const double d = double(a[at + i]) - double(b[at + i]);
            sum += d * d;
        }
        at += count;
        // This is 10 * log10(255² / mean squared error). If every sample is off by 5, the mean is
        // 25 and the result is 10 * log10(2601), about 34.2 dB. Equal planes have a sum of zero,
        // which would divide by zero, so they get a fixed 99.
        psnr[size_t(plane)] = sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(count) / sum);
    }
    return psnr;
}

// Reuses the fixture's host and player state, and runs its test once per video standard: true is
// NTSC, false is PAL.
class EncodeJudgeTest : public PrefetchTest, public ::testing::WithParamInterface<bool> {};

// What the DV device receives of a rendered frame: our encoding decodes strictly with ffmpeg and comes
// within 1 dB (each plane) of ffmpeg's own DV encoding of the same picture.
TEST_P(EncodeJudgeTest, FramesForTheDeviceComeWithinOneDecibelOfFfmpegsEncoding) {
    const bool ntsc = GetParam();
    const int32_t height = ntsc ? 480 : 576;
    const std::string size = "720x" + std::to_string(height);
    // DV stores chroma differently in the two standards: 4:1:1 for NTSC and 4:2:0 for PAL at this
    // size. ffmpeg's encoder needs the matching layout.
    const std::string pixFormat = ntsc ? "yuv411p" : "yuv420p";
    const std::string source = playertest::ScratchPath("encode-source.bgra");
    bool ok = false;
    playertest::RunTool("ffmpeg -v error -threads 1 -f lavfi -i testsrc2=size=" + size +
                            ":rate=25 -frames:v 1 -f rawvideo -pix_fmt bgra -y '" + source + "' 2>&1",
                        &ok);
    ASSERT_TRUE(ok) << "ffmpeg makes the picture";
    const std::vector<uint8_t> picture = playertest::ReadFile(source);
    ASSERT_EQ(picture.size(), size_t(720) * size_t(height) * 4);

    // Copies row by row because the host's rowBytes may be wider than the tightly packed source.
    // The source is stepped by the render's width w, so the picture is right only if the render is
    // a whole 720 wide; at 360 each source row would be spread over two.
    host::SetPlaymodPicture([&picture](int64_t, uint8_t* pixels, int32_t rowBytes, int32_t w, int32_t h) {
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(pixels + int64_t(rowBytes) * y, picture.data() + size_t(y) * size_t(w) * 4,
                        size_t(w) * 4);
    });
    playback_.ntsc = ntsc;
    // Display mode 1 shows half-size renders; the device's frames are still rendered whole.
    playback_.displayMode = 1;
    playback_.active = delvar::DefaultPlayerSettings(); // video on the device and the desktop
    playback_.state = delvar::kStatePlaying;
    prefetch_.RequestRender(0, 0);
    // The completion does the encoding, so the frame found in the queue afterwards already holds
    // DV data.
    ASSERT_EQ(host::CompletePlaymodRenders(1, true), 1);
    PlayerFrameHandle frame;
    ASSERT_EQ(prefetch_.Queue().FindFrame(0, 1.0, &frame), delvar::kFrameExact);
    ASSERT_TRUE(frame->IsDVOfStandard(ntsc));
    const std::vector<uint8_t> dv(frame->GetDVData(), frame->GetDVData() + frame->GetDVSize());

    const std::string ours = playertest::ScratchPath("encode-ours.dv");
    const std::string theirs = playertest::ScratchPath("encode-ffmpeg.dv");
    playertest::WriteFile(ours, dv);
    playertest::RunTool("ffmpeg -v error -threads 1 -f rawvideo -pix_fmt bgra -s " + size + " -r 25 -i '" +
                            source + "' -threads 1 -c:v dvvideo -pix_fmt " + pixFormat + " -f dv -y '" +
                            theirs + "' 2>&1",
                        &ok);
    ASSERT_TRUE(ok) << "ffmpeg encodes the same picture";
    // These flags turn damage the decoder would otherwise conceal into a failing exit status. The
    // decoded picture is thrown away, and the error text is kept for the failure message.
    const std::string strict =
        playertest::RunTool("ffmpeg -v error -err_detect crccheck+bitstream+explode -xerror -f dv -i '" +
                                ours + "' -f null - 2>&1",
                            &ok);
    EXPECT_TRUE(ok) << strict;
    // Each picture in full-resolution planes, so that both encodings' chroma is judged against the
    // source's own and brought up by the same decoder and scaler.
    const auto decode = [&](const std::string& path, const char* input) {
        // The picture comes back through standard output, so error text goes to /dev/null here;
        // joined as in the other calls, it would end up among the pixel bytes.
        bool decoded = false;
        std::string out = playertest::RunTool(std::string("ffmpeg -v error -threads 1 ") + input + " '" +
                                                  path + "' -f rawvideo -pix_fmt yuv444p - 2>/dev/null",
                                              &decoded);
        EXPECT_TRUE(decoded) << path;
        return std::vector<uint8_t>(out.begin(), out.end());
    };
    const std::vector<uint8_t> reference =
        decode(source, ("-f rawvideo -pix_fmt bgra -s " + size + " -i").c_str());
    const std::vector<uint8_t> mine = decode(ours, "-f dv -i");
    const std::vector<uint8_t> ffmpeg = decode(theirs, "-f dv -i");
    // The files are removed before the size checks, as a failed ASSERT leaves the test at once.
    std::remove(source.c_str());
    std::remove(ours.c_str());
    std::remove(theirs.c_str());
    const size_t luma = size_t(720) * size_t(height);
    // In yuv444p the chroma planes are as large as luma: for NTSC 720 * 480 = 345600 bytes each,
    // 1036800 for the picture.
    const size_t chroma = luma;
    ASSERT_EQ(reference.size(), luma + 2 * chroma);
    ASSERT_EQ(mine.size(), reference.size());
    ASSERT_EQ(ffmpeg.size(), reference.size());
    const auto ourPsnr = PlanePsnr(mine, reference, luma, chroma);
    const auto ffmpegPsnr = PlanePsnr(ffmpeg, reference, luma, chroma);
    // The bar is relative, since the loss depends on the picture: where ffmpeg reaches 35 dB on a
    // plane, ours needs at least 34. Judging planes separately keeps good luma from hiding poor
    // chroma.
    for (size_t plane = 0; plane < 3; ++plane)
        EXPECT_GE(ourPsnr[plane], ffmpegPsnr[plane] - 1.0) << "plane " << plane << ": ours " << ourPsnr[plane]
                                                           << " dB, ffmpeg's " << ffmpegPsnr[plane] << " dB";
}

// The last argument names the runs, so a failure reads Ntsc or Pal instead of an index. GoogleTest
// requires these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Standards, EncodeJudgeTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Ntsc" : "Pal"; });

} // namespace
