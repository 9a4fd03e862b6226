// The transport as the host drives it through an instance set up by its own record: Play's requests
// and audio start, the preroll's wait and its traces, the draw thread's timer, Stop's wait for the
// next frame, Idle at the out point, rate reversal and position changes; and the frames the device
// pulls during playback, paced by the clock.
#include "media/player/tests/InstanceTesting.h"

#include "media/player/DVFrame.h"
#include "outside/dshow/MediaSample.h"
#include "outside/host/TestHost.h"
#include "outside/win32/Clock.h"
#include "outside/win32/MultimediaTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using delvar::Delvar;
using delvar::kNoTime;

constexpr int64_t kFrame525 = 8475667200; // a 525/60 frame of the test host

class TransportTest : public playertest::InstanceSetUpTest {
protected:
    void SetUp() override {
        InstanceSetUpTest::SetUp();
        host::ResetPlaymodAudio();
        win32::SetTimedWaitsElapseForTesting(true);
        win32::SetClockFrozenForTesting(true);
        win32::SetMultimediaTimersManualForTesting(true);
        for (const char* category : {"Delvar.Preroll", "Delvar.Prefetch"})
            host::EnableHostTraces(category, true);
        instance_ = std::make_unique<Delvar>();
        parms_.callbacks = host::PlaymodCallbackTable();
        ASSERT_EQ(instance_->SetUp(&parms_), delvar::kPlayNoDevice) << "no deck here: the desktop plays";
        ASSERT_EQ(instance_->Playback().ticksPerFrame, kFrame525);
        instance_->StoredSettings() = delvar::DesktopOnlySettings(delvar::DefaultPlayerSettings());
        instance_->Playback().active = instance_->StoredSettings();
        instance_->SetDesktopEnabled(1);
        instance_->SetDisplayWindow(window_, 720, 480);
        // What the set-up asked of the host is forgotten; the completion stays registered.
        host::ResetPlaymodHost();
        ASSERT_TRUE(instance_->Prefetch().RegisterCompletion());
    }
    void TearDown() override {
        if (sample_ != nullptr) sample_->Release();
        allocator_.Decommit();
        host::CompletePlaymodRenders(1000, false, false);
        if (instance_) {
            instance_->PlaySel_Stop();
            instance_->Prefetch().Queue().EmptyQueue();
            instance_->Prefetch().Queue().TakeDeviceFrame();
            instance_.reset();
        }
        win32::SetMultimediaTimersManualForTesting(false);
        win32::SetClockFrozenForTesting(false);
        win32::SetTimedWaitsElapseForTesting(false);
        host::ResetPlaymodAudio();
        host::ResetPlaymodHost();
        InstanceSetUpTest::TearDown();
    }

    static host::PlayStartRec Start(int64_t in, int64_t out, int64_t start, float rate = 1.0f,
                                    int32_t loop = 0) {
        return host::PlayStartRec{in * kFrame525, out * kFrame525, start * kFrame525, loop, rate, 0, 0, 0};
    }
    static std::vector<std::string> Messages(const char* category) {
        std::vector<std::string> messages;
        for (const std::string& trace : host::HostTraces()) {
            if (trace.find(std::string("<cat:") + category + ">") == std::string::npos) continue;
            const size_t at = trace.find("<msg:");
            const size_t volume = trace.find("<vol:");
            messages.push_back(trace.substr(volume + 5, trace.find('>', volume) - volume - 5) + " " +
                               trace.substr(at + 5, trace.rfind('>') - at - 5));
        }
        return messages;
    }
    static std::vector<int32_t> AudioSlots() {
        std::vector<int32_t> slots;
        for (const auto& call : host::PlaymodAudioCalls()) slots.push_back(call.slot);
        return slots;
    }
    // A queued frame with a DV picture of the timeline's standard.
    delvar::PlayerFrameHandle Queue(int32_t number) {
        auto frame = std::make_shared<delvar::PlayerFrame>(delvar::ReadyFrame::Black, true);
        frame->SetFrameNumber(number);
        frame->SetUseStamp(instance_->Prefetch().Queue().NextStamp());
        instance_->Prefetch().Queue().InsertFrame(frame);
        return frame;
    }

    // Playing to the device with the stored settings (video and sound on it), the clock at `played`.
    delvar::PlaybackState& PlayingToTheDevice(int64_t played) {
        delvar::PlaybackState& p = instance_->Playback();
        p.active = delvar::DefaultPlayerSettings();
        p.outTime = 1000 * kFrame525;
        p.played = played;
        p.state = delvar::kStatePlaying;
        return p;
    }
    // The stream's one sample, of a 525/60 frame, from the test's own allocator.
    dshow::CMediaSample* Sample() {
        if (sample_ == nullptr) {
            dshow::AllocatorProperties properties;
            properties.buffers = 1;
            properties.bufferSize = 120000;
            if (allocator_.SetProperties(properties, nullptr) == com::kSOk &&
                allocator_.Commit() == com::kSOk)
                allocator_.GetBuffer(&sample_);
        }
        return sample_;
    }

    std::unique_ptr<Delvar> instance_;
    dshow::CMemAllocator allocator_;
    dshow::CMediaSample* sample_ = nullptr;
};

TEST_F(TransportTest, PlayPrefetchesStartsTheHostAudioAndPrerollWaitsAtMost700Milliseconds) {
    ASSERT_EQ(instance_->PlaySel_Play(Start(0, 300, 10)), delvar::kPlayOk);
    delvar::PlaybackState& p = instance_->Playback();
    EXPECT_EQ(p.state.load(), delvar::kStatePrerolling);
    EXPECT_EQ(p.played.load(), kNoTime);
    EXPECT_EQ(p.position, 10 * kFrame525);
    EXPECT_EQ(host::PlaymodRenderRequests().size(), 59u) << "the initial prefetch";
    ASSERT_EQ(AudioSlots(), std::vector<int32_t>({0}));
    EXPECT_TRUE(host::PlaymodAudioCalls()[0].callback) << "the do-nothing callback with the instance";
    EXPECT_EQ(host::PlaymodAudioCalls()[0].value, 0);

    host::PlayPrerollRec preroll{};
    for (int i = 0; i < 28; ++i) preroll.audioRange[i] = uint8_t(i + 1);
    preroll.audioValue = 77;
    ASSERT_EQ(instance_->PlaySel_Preroll(preroll), delvar::kPlayOk);
    EXPECT_EQ(p.state.load(), delvar::kStatePlaying);
    EXPECT_EQ(Messages("Delvar.Preroll"),
              std::vector<std::string>({"8 Preroll aborted after milliseconds:700. Frames rendered:0"}));
    EXPECT_EQ(host::PlaymodCancels(), 1) << "what is still outstanding is cancelled";
    ASSERT_EQ(AudioSlots(), std::vector<int32_t>({0, 2}));
    const host::PlaymodAudioCall output = host::PlaymodAudioCalls()[1];
    EXPECT_EQ(output.record, std::vector<uint8_t>(preroll.audioRange, preroll.audioRange + 28));
    EXPECT_EQ(output.value, 77);
    EXPECT_EQ(output.lead, kFrame525) << "the desktop's lead";
    // The desktop is drawn from its own thread, paced by a 33 ms timer pulsing its event.
    const auto timers = win32::LiveMultimediaTimersForTesting();
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0].id, instance_->TimerId());
    EXPECT_EQ(timers[0].delay, 33u);
    EXPECT_EQ(timers[0].resolution, 1u);
    EXPECT_EQ(timers[0].flags, 0x121u);
    EXPECT_TRUE(instance_->DrawThreadRuns());

    // No frame comes within 999 ms: Stop takes the position from the clock itself.
    p.played = 40 * kFrame525;
    ASSERT_EQ(instance_->PlaySel_Stop(), delvar::kPlayOk);
    EXPECT_EQ(p.state.load(), delvar::kStateCued);
    EXPECT_EQ(p.position, 41 * kFrame525) << "the desktop frame due";
    EXPECT_EQ(AudioSlots(), std::vector<int32_t>({0, 2, 8}));
    EXPECT_TRUE(win32::LiveMultimediaTimersForTesting().empty());
    EXPECT_EQ(instance_->TimerId(), 0u);
    EXPECT_FALSE(instance_->DrawThreadRuns());
    EXPECT_EQ(instance_->Prefetch().Queue().Count(), 0u);
}

TEST_F(TransportTest, APrerollWhoseRendersAreInCompletesAtOnce) {
    host::SetPlaymodRendersInline(true);
    ASSERT_EQ(instance_->PlaySel_Play(Start(0, 300, 0)), delvar::kPlayOk);
    ASSERT_EQ(instance_->PlaySel_Preroll(host::PlayPrerollRec{}), delvar::kPlayOk);
    EXPECT_EQ(Messages("Delvar.Preroll"),
              std::vector<std::string>({"10 Preroll completed in milliseconds:0"}));
    EXPECT_EQ(host::PlaymodCancels(), 0);
}

// Stopping: the next frame the desktop shows sets the position to it and the state to 1.
TEST_F(TransportTest, InStateFiveTheFirstShownFrameEndsTheStop) {
    delvar::PlaybackState& p = instance_->Playback();
    p.outTime = 1000 * kFrame525;
    p.state = delvar::kStateStopping;
    p.played = 19 * kFrame525;
    host::ScriptPlaymodAudioTime({20 * kFrame525});
    Queue(20);
    instance_->DesktopStep();
    // A tick of the draw timer moves the clock on by its 33 ms, within two frames of the audio.
    EXPECT_EQ(p.played.load(), 19 * kFrame525 + host::kPlaymodTicksPerSecond / 1000 * 33)
        << "the desktop paces the clock";
    EXPECT_EQ(p.state.load(), delvar::kStateCued);
    EXPECT_EQ(p.position, 20 * kFrame525) << "the desktop leads the clock by one frame";
    const std::vector<std::string> traces = Messages("Delvar.Prefetch");
    ASSERT_FALSE(traces.empty());
    EXPECT_EQ(traces.back(), "9 Desktop. Last played frame:20 queue item counter:0");
    EXPECT_EQ(instance_->Prefetch().Queue().LastPlayedStamp(), 0);
    // Device only: the desktop step does nothing.
    p.state = delvar::kStatePlaying;
    p.active[delvar::kDeviceOnly] = 1;
    p.played = 20 * kFrame525;
    instance_->DesktopStep();
    EXPECT_EQ(p.played.load(), 20 * kFrame525);
}

TEST_F(TransportTest, IdlePastTheOutPointStopsUnlessLooping) {
    const struct {
        float rate;
        int32_t loop;
        int64_t played;
        int32_t state;
    } cases[] = {
        {1.0f, 0, 100, delvar::kStateCued},    {1.0f, 1, 100, delvar::kStatePlaying},
        {1.0f, 0, 99, delvar::kStatePlaying},  {-1.0f, 0, 10, delvar::kStateCued},
        {-1.0f, 0, 11, delvar::kStatePlaying}, {1.0f, 0, -5, delvar::kStatePlaying},
    };
    host::SetPlaymodRendersInline(true);
    ASSERT_EQ(instance_->PlaySel_Play(Start(10, 100, 50)), delvar::kPlayOk);
    delvar::PlaybackState& p = instance_->Playback();
    for (const auto& c : cases) {
        p.rate = c.rate;
        p.loop = c.loop != 0;
        p.state = delvar::kStatePlaying;
        p.played = c.played * kFrame525;
        EXPECT_EQ(instance_->PlaySel_Idle(), delvar::kPlayOk);
        EXPECT_EQ(p.state.load(), c.state)
            << "rate " << c.rate << " loop " << c.loop << " played " << c.played;
    }
    instance_->PlaySel_Stop();
}

TEST_F(TransportTest, ReversingMovesTheNextRenderBelowTheQueuedFrames) {
    delvar::PlaybackState& p = instance_->Playback();
    p.outTime = 1000 * kFrame525;
    p.state = delvar::kStatePlaying;
    p.played = 199 * kFrame525; // the desktop's frame due: 200
    EXPECT_EQ(instance_->PlaySel_SetRate(1.0f), delvar::kPlayRateAnswer);
    EXPECT_EQ(instance_->Prefetch().NextRenderTime(), 0) << "the same rate changes nothing";
    EXPECT_TRUE(host::PlaymodAudioCalls().empty());

    EXPECT_EQ(instance_->PlaySel_SetRate(-1.0f), delvar::kPlayRateAnswer);
    EXPECT_EQ(instance_->Prefetch().NextRenderTime(), 249 * kFrame525) << "nothing queued: f + 49";
    ASSERT_EQ(AudioSlots(), std::vector<int32_t>({7}));
    EXPECT_EQ(host::PlaymodAudioCalls()[0].rate, -1.0f);

    p.rate = 1.0;
    for (const int32_t n : {210, 230, 250, 260}) Queue(n);
    EXPECT_EQ(instance_->PlaySel_SetRate(-1.0f), delvar::kPlayRateAnswer);
    EXPECT_EQ(instance_->Prefetch().NextRenderTime(), 209 * kFrame525)
        << "one below the lowest queued frame at or below f + 50";
}

TEST_F(TransportTest, PositionChangesWaitOutThePrerollAndMoveTheAudio) {
    delvar::PlaybackState& p = instance_->Playback();
    p.state = delvar::kStatePrerolling;
    p.position = 3 * kFrame525;
    EXPECT_EQ(instance_->PlaySel_SetPosition(9 * kFrame525), delvar::kPlayOk);
    EXPECT_EQ(p.position, 3 * kFrame525) << "prerolling: nothing";
    EXPECT_TRUE(host::PlaymodRenderRequests().empty());

    p.state = delvar::kStateCued;
    p.active[delvar::kAudioClock] = 1;
    EXPECT_EQ(instance_->PlaySel_SetPosition(9 * kFrame525), delvar::kPlayOk);
    EXPECT_EQ(p.position, 9 * kFrame525);
    ASSERT_EQ(AudioSlots(), std::vector<int32_t>({6}));
    std::vector<uint8_t> range(28, 0);
    for (int i = 0; i < 3; ++i) {
        const uint64_t t = uint64_t((i == 1 ? 10 : 9) * kFrame525);
        for (int b = 0; b < 8; ++b) range[size_t(i * 8 + b)] = uint8_t(t >> (8 * b));
    }
    EXPECT_EQ(host::PlaymodAudioCalls()[0].record, range) << "start, start + a frame, start, 0";
    ASSERT_EQ(host::PlaymodRenderRequests().size(), 1u) << "the new position is shown";
    EXPECT_EQ(host::PlaymodRenderRequests()[0].time, 9 * kFrame525);

    host::PlayPositionRec where{};
    EXPECT_EQ(instance_->PlaySel_GetPosition(where), delvar::kPlayOk);
    EXPECT_EQ(where.playing, 0);
    EXPECT_EQ(where.time, 9 * kFrame525);
    p.outTime = 1000 * kFrame525;
    p.state = delvar::kStatePlaying;
    p.startTime = 4 * kFrame525;
    p.played = -2 * kFrame525;
    instance_->PlaySel_GetPosition(where);
    EXPECT_EQ(where.playing, 1);
    EXPECT_EQ(where.time, 4 * kFrame525) << "counting down: the start time";
    p.played = 5 * kFrame525;
    instance_->PlaySel_GetPosition(where);
    EXPECT_EQ(where.time, 5 * kFrame525);
    p.state = delvar::kStateCued;
}

// The device pulls frames during playback: with the sound in the DV stream the clock counts down
// seven frames, then hands out the start frame; silence (the host has no sound here) with the
// nominal AAUX values; in state 5 the frame delivered ends the stop; export to tape sends black while
// prerolling.
TEST_F(TransportTest, DuringPlaybackTheDevicePullsTheFrameTheClockNames) {
    delvar::PlaybackState& p = instance_->Playback();
    PlayingToTheDevice(kNoTime);
    p.startTime = 30 * kFrame525;
    for (int32_t n = 24; n <= 40; ++n) Queue(n);
    dshow::CMediaSample* counted = Sample();
    ASSERT_NE(counted, nullptr);
    dshow::CMediaSample& sample = *counted;
    std::vector<int64_t> ends;
    for (int k = 0; k < 9; ++k) {
        ASSERT_EQ(instance_->FillSample(&sample), 0) << k;
        int64_t start = -1, stop = -1;
        sample.GetMediaTime(&start, &stop);
        ends.push_back(stop - 65536);
    }
    // While the clock counts down from -6 frames the start frame and those after it go out as the
    // device's lead names them; the seventh sets the clock to the start time, six frames behind.
    EXPECT_EQ(ends, std::vector<int64_t>({30, 31, 32, 33, 34, 35, 36, 37, 38}));
    EXPECT_EQ(p.played.load(), 32 * kFrame525);
    EXPECT_EQ(sample.GetActualDataLength(), 120000);
    uint8_t* bytes = nullptr;
    sample.GetPointer(&bytes);
    uint32_t mode = 9;
    delvar::CDVFrame(bytes, 120000).GetAspectMode(&mode);
    EXPECT_EQ(mode, 0u);
    p.widescreen = true;
    ASSERT_EQ(instance_->FillSample(&sample), 0);
    delvar::CDVFrame(bytes, 120000).GetAspectMode(&mode);
    EXPECT_EQ(mode, 2u) << "widescreen: display mode 2 in every source control pack";
    p.widescreen = false;

    // A host DV frame of the other standard does not fit: no frame.
    auto pal = std::make_shared<delvar::PlayerFrame>(delvar::ReadyFrame::Black, false);
    pal->SetFrameNumber(45);
    instance_->Prefetch().Queue().InsertFrame(pal);
    p.played = 39 * kFrame525;
    EXPECT_EQ(instance_->FillSample(&sample), 1);

    p.state = delvar::kStateStopping;
    p.played = 30 * kFrame525;
    EXPECT_EQ(instance_->FillSample(&sample), 0);
    EXPECT_EQ(p.state.load(), delvar::kStateCued);
    EXPECT_EQ(p.position, 37 * kFrame525);

    p.state = delvar::kStatePrerolling;
    p.exportToTape = true;
    std::memset(bytes, 0x55, 120000);
    EXPECT_EQ(instance_->FillSample(&sample), 0);
    const auto black = std::make_shared<delvar::PlayerFrame>(delvar::ReadyFrame::Black, true);
    EXPECT_EQ(std::memcmp(bytes + 80 * 6 + 80, black->GetDVData() + 80 * 6 + 80, 80), 0) << "black video";
    p.exportToTape = false;
    p.state = delvar::kStateCued;
}

// A stop that comes while the device's stream is inside a delivery begun in playback waits for it:
// the delivery's clock step and frame are in before Stop takes the position from the clock, stops the
// host's sound and empties the queue. The delivery is held in the host's sound call until Stop has
// ended the stopping state, then for 100 ms more, watching whether Stop stops the sound meanwhile.
TEST_F(TransportTest, AStopWaitsForADeliveryBegunWhilePlaying) {
    delvar::PlaybackState& p = PlayingToTheDevice(40 * kFrame525);
    for (int32_t n = 40; n <= 50; ++n) Queue(n);
    host::SetPlaymodAudioSound(48000);
    std::atomic<bool> inside{false};
    std::atomic<bool> stoppedMeanwhile{false};
    host::SetPlaymodFrameSoundHook([&] {
        inside = true;
        while (p.state.load() != delvar::kStateCued) std::this_thread::yield();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (!stoppedMeanwhile && std::chrono::steady_clock::now() < limit) {
            for (const host::PlaymodAudioCall& call : host::PlaymodAudioCalls())
                stoppedMeanwhile = stoppedMeanwhile || call.slot == 8;
            std::this_thread::yield();
        }
    });
    dshow::CMediaSample* sample = Sample();
    ASSERT_NE(sample, nullptr);
    int32_t delivered = -1;
    std::thread stream([&] { delivered = instance_->FillSample(sample); });
    while (!inside) std::this_thread::yield();
    EXPECT_EQ(instance_->PlaySel_Stop(), delvar::kPlayOk);
    stream.join();
    host::SetPlaymodFrameSoundHook(nullptr);
    EXPECT_FALSE(stoppedMeanwhile) << "Stop stopped the sound while the delivery was still inside";
    EXPECT_EQ(delivered, 0);
    EXPECT_EQ(p.played.load(), 41 * kFrame525) << "the delivery's clock step";
    EXPECT_EQ(p.position, 47 * kFrame525) << "the frame it sent, the device's lead ahead";
}

// A still picture from the host: refused with 15 untouched while idle or playing; copied and, at a
// frame size of the timeline's standard, made the device's frame (flag bit 1), else answered 0 and
// shown nowhere; a copy the host refuses answers 99.
TEST_F(TransportTest, AStillPictureOfAFrameSizeBecomesTheDevicesFrame) {
    delvar::PlaybackState& p = instance_->Playback();
    const struct {
        int32_t state, width, height, flags, answer;
        bool copied, deviceFrame;
    } cases[] = {
        {delvar::kStateIdle, 720, 480, 3, 15, false, false},
        {delvar::kStatePrerolling, 720, 480, 3, 15, false, false},
        {delvar::kStatePlaying, 720, 480, 3, 15, false, false},
        {delvar::kStateCued, 704, 480, 3, 0, true, false},
        {delvar::kStateCued, 720, 576, 3, 0, true, false},
        {delvar::kStateCued, 720, 480, 2, 15, true, true},
        {delvar::kStateCued, 360, 240, 2, 15, true, true},
        {delvar::kStateCued, 720, 480, 1, 15, true, false},
        {delvar::kStateCued, 0, 0, 2, 99, false, false},
    };
    instance_->Prefetch().Queue().TakeDeviceFrame(); // set-up's black frame
    for (const auto& c : cases) {
        p.state = c.state;
        host::Vrpix* picture = c.width != 0 ? host::vrpixNew(c.width, c.height) : nullptr;
        host::PlayStillRec still{{}, picture, c.flags};
        const int32_t copies = host::VrpixCopiesMade();
        EXPECT_EQ(instance_->PlaySel_ShowStill(still), c.answer) << c.state << " " << c.width;
        EXPECT_EQ(host::VrpixCopiesMade() - copies, c.copied ? 1 : 0) << c.state << " " << c.width;
        const delvar::PlayerFrameHandle frame = instance_->Prefetch().Queue().TakeDeviceFrame();
        EXPECT_EQ(frame != nullptr, c.deviceFrame) << c.state << " " << c.width;
        if (frame) {
            EXPECT_EQ(frame->GetFrameNumber(), 7);
        }
        if (picture != nullptr) host::vrpixDispose(picture);
    }
    p.state = delvar::kStateCued;
}

// An export to tape: Play prepares and arms the device with the host's device-control value, the
// preroll prerolls it with the record's argument, every frame sent in place of the one due is told to
// the host through its callback table, and Stop ends the recording.
TEST_F(TransportTest, AnExportToTapeDrivesTheDeviceControlAndReportsFramesSentInPlaceOfTheDueOnes) {
    host::SetPlaymodRendersInline(true);
    host::PlayStartRec start = Start(0, 300, 10);
    start.exportToTape = 1;
    start.deviceControl = 5;
    ASSERT_EQ(instance_->PlaySel_Play(start), delvar::kPlayOk);
    host::PlayPrerollRec preroll{};
    preroll.deviceControl = 9;
    ASSERT_EQ(instance_->PlaySel_Preroll(preroll), delvar::kPlayOk);
    EXPECT_EQ(Messages("Delvar.Preroll"),
              std::vector<std::string>({"10 Preroll completed in milliseconds:0"}));

    // The device pulls while the queue lacks frames 12 and 14 on: the nearest frame below goes out
    // and the host hears by how many frames it is behind; with none at all, the frame due itself.
    delvar::PlaybackState& p = instance_->Playback();
    p.active = delvar::DefaultPlayerSettings();
    p.played = kNoTime;
    instance_->Prefetch().Queue().EmptyQueue();
    for (int32_t n : {10, 11, 13}) Queue(n);
    dshow::CMediaSample* sample = Sample();
    ASSERT_NE(sample, nullptr);
    std::vector<int64_t> sent;
    for (int k = 0; k < 6; ++k) {
        ASSERT_EQ(instance_->FillSample(sample), 0) << k;
        int64_t begin = -1, end = -1;
        sample->GetMediaTime(&begin, &end);
        sent.push_back(end - 65536);
    }
    EXPECT_EQ(sent, std::vector<int64_t>({10, 11, 11, 13, 13, 13}));
    instance_->Prefetch().Queue().EmptyQueue();
    EXPECT_EQ(instance_->FillSample(sample), 1) << "frame 16 due, none queued";

    ASSERT_EQ(instance_->PlaySel_Stop(), delvar::kPlayOk);
    std::vector<std::pair<int32_t, int64_t>> told;
    for (const host::PlaymodAudioCall& call : host::PlaymodAudioCalls())
        if (call.slot >= 100) told.emplace_back(call.slot, call.value);
    EXPECT_EQ(told, (std::vector<std::pair<int32_t, int64_t>>({{100, 5},
                                                               {101, 5},
                                                               {102, 9},
                                                               {host::kTapeReportSlot, 1},
                                                               {host::kTapeReportSlot, 1},
                                                               {host::kTapeReportSlot, 2},
                                                               {host::kTapeReportSlot, 16},
                                                               {103, 5}})));
    EXPECT_FALSE(p.exportToTape) << "the export ends with the stop";
}

// With the sound on the device the frame carries the host's own samples, as many as the frame's place
// in the 48 kHz stream holds: ffmpeg decodes them back sample for sample.
TEST_F(TransportTest, TheFrameCarriesTheHostsSoundSampleForSample) {
    delvar::PlaybackState& p = PlayingToTheDevice(10 * kFrame525);
    host::SetPlaymodAudioSound(48000);
    for (int32_t n = 15; n <= 18; ++n) Queue(n);
    dshow::CMediaSample* sample = Sample();
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(instance_->FillSample(sample), 0);
    int64_t start = 0, stop = 0;
    sample->GetMediaTime(&start, &stop);
    ASSERT_EQ(stop - 65536, 17) << "the clock's frame 11 and the device's lead of 6";
    uint8_t* bytes = nullptr;
    sample->GetPointer(&bytes);
    const std::string path = playertest::ScratchPath("host-sound.dv");
    playertest::WriteFile(path, std::vector<uint8_t>(bytes, bytes + 120000));
    p.state = delvar::kStateCued;

    bool ok = false;
    const std::string decoded = playertest::RunTool("ffmpeg -v error -threads 1 -f dv -i '" + path +
                                                        "' -map 0:a:0 -f s16le -ac 2 -ar 48000 - 2>/dev/null",
                                                    &ok);
    std::remove(path.c_str());
    ASSERT_TRUE(ok);
    const int32_t samples = int32_t(decoded.size() / 4);
    EXPECT_TRUE(samples == 1600 || samples == 1602) << samples;
    int32_t differ = 0;
    for (int32_t i = 0; i < samples; ++i)
        for (int32_t c = 0; c < 2; ++c) {
            const auto* at = reinterpret_cast<const uint8_t*>(decoded.data()) + size_t(i) * 4 + size_t(c) * 2;
            const int16_t got = int16_t(uint16_t(at[0] | (at[1] << 8)));
            const auto want = int16_t(std::lrint(host::TestSample(c, i, 48000) * 32767.0f));
            differ += got != want;
        }
    EXPECT_EQ(differ, 0) << "of " << samples << " sample pairs";
}

} // namespace
