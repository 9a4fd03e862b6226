// The motion-menu input reader: rate modes, retiming of grabbed buffers (looped passes, sources that
// cannot seek, the bounded queue), program-stream wiring, and whole graphs over files made by ffmpeg.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/transcode/motionmenu/MotionMenuInputReader.h"
#include "dvd/transcode/tests/DshowTestSupport.h"
#include "outside/dshow/OutsideFilters.h"

using dshow::Ref;
using MotionMenu::MotionMenuInputReader;
using pipestest::Raised;

namespace {

// Waits of the reader pass at once (with a short real pause so the other thread can move).
void QuickSleep(uint32_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

struct QuickSleeps {
    QuickSleeps() { SetSleepFunction(QuickSleep); }
    ~QuickSleeps() { SetSleepFunction(nullptr); }
};

// A reader without graph set up for 4 x 2 pictures at 25 frames per second.
void Prime(MotionMenuInputReader& reader, double rate = 25.0) {
    reader.width = 4;
    reader.height = 2;
    reader.SetTargetSize(4, 2);
    reader.ComputeCrop();
    reader.SetFrameRate(rate);
    reader.start = 0.0;
    reader.end = 10.0;
    reader.selectedStart = 0.0;
    reader.selectedEnd = 10.0;
}

const std::vector<uint8_t> kBuffer(16 * 2, 0x80);

// The callback's wait flag, read under the reader's lock as the streaming thread writes it.
bool Waiting(MotionMenuInputReader& reader) {
    std::lock_guard guard(reader.lock);
    return reader.waitingForRoom;
}

std::vector<double> TakeTimes(MotionMenuInputReader& reader) {
    std::vector<double> times;
    std::lock_guard guard(reader.lock);
    for (auto it = reader.queue.rbegin(); it != reader.queue.rend(); ++it) {
        times.push_back(it->time);
        delete it->pixmap;
    }
    reader.queue.clear();
    return times;
}

TEST(MotionMenuInputReaderRates, ModesAtTheOnePercentBounds) {
    struct Row {
        double source;
        double menu;
        int32_t current;
        int32_t expected;
    };
    const Row rows[] = {
        {30.30, 30.0, 0, 0}, // exactly 1 % faster: unchanged
        {30.31, 30.0, 0, 1}, // beyond: faster
        {29.70, 30.0, 0, 0}, // exactly 1 % slower: unchanged
        {29.69, 30.0, 0, 2}, // beyond: slower
        {25.0, 30000.0 / 1001.0, 0, 2},
        {30000.0 / 1001.0, 25.0, 0, 1},
        {25.1, 25.0, 2, 2}, // within 1 % keeps the mode
    };
    for (const Row& row : rows)
        EXPECT_EQ(MotionMenu::RateModeFor(row.source, row.menu, row.current), row.expected) << row.source;
}

TEST(MotionMenuInputReaderRates, SameRatePassesFramesAndLoopedPassesStartOneSegmentLater) {
    MotionMenuInputReader reader;
    Prime(reader);
    reader.canSeek = true;
    reader.selectedStart = 1.0;
    reader.selectedEnd = 3.0;
    reader.OnSample(1.0, kBuffer.data(), int32_t(kBuffer.size()));
    reader.CountFrame(); // the first pass ended
    reader.OnSample(1.0, kBuffer.data(), int32_t(kBuffer.size()));
    reader.OnSample(1.04, kBuffer.data(), int32_t(kBuffer.size()));
    EXPECT_EQ(TakeTimes(reader), (std::vector<double>{1.0, 3.0, 3.04}));
    // A buffer shorter than the picture is dropped.
    reader.OnSample(1.0, kBuffer.data(), 8);
    EXPECT_EQ(reader.FramesReady(), 0);
}

TEST(MotionMenuInputReaderRates, FasterSourcesDropAndSlowerRepeat) {
    {
        // 30 fps into 25: five of six buffers make a frame.
        MotionMenuInputReader reader;
        Prime(reader, 25.0);
        reader.canSeek = true;
        reader.rateMode = 1;
        reader.sourceRate = 30.0;
        std::vector<double> times;
        for (int i = 0; i < 12; ++i) {
            reader.OnSample(i / 30.0, kBuffer.data(), int32_t(kBuffer.size()));
            for (double t : TakeTimes(reader)) times.push_back(t);
        }
        ASSERT_EQ(times.size(), 10u);
        for (size_t i = 0; i < times.size(); ++i) EXPECT_DOUBLE_EQ(times[i], double(i) / 25.0);
    }
    {
        // 25 fps into 30: one buffer in five is repeated (the first frame comes twice).
        MotionMenuInputReader reader;
        Prime(reader, 30.0);
        reader.canSeek = true;
        reader.rateMode = 2;
        reader.sourceRate = 25.0;
        size_t made = 0;
        for (int i = 0; i < 10; ++i) {
            reader.OnSample(i / 25.0, kBuffer.data(), int32_t(kBuffer.size()));
            made += TakeTimes(reader).size();
        }
        EXPECT_EQ(made, 13u);
        EXPECT_EQ(reader.nextFrame, 13);
    }
}

TEST(MotionMenuInputReaderRates, SourcesThatCannotSeekDropBeforeTheStartAndFlagTheEnd) {
    QuickSleeps quick;
    MotionMenuInputReader reader;
    Prime(reader);
    reader.canSeek = false;
    reader.selectedStart = 1.0;
    reader.selectedEnd = 2.0;
    reader.OnSample(0.5, kBuffer.data(), int32_t(kBuffer.size()));
    EXPECT_EQ(reader.FramesReady(), 0);
    reader.OnSample(1.0, kBuffer.data(), int32_t(kBuffer.size()));
    EXPECT_FALSE(reader.endReached);
    reader.OnSample(2.0, kBuffer.data(), int32_t(kBuffer.size()));
    EXPECT_TRUE(reader.endReached);
    EXPECT_EQ(TakeTimes(reader), (std::vector<double>{1.0}));
}

TEST(MotionMenuInputReaderRates, AtMostThreeFramesQueuedAndAStopDropsTheWaitingFrame) {
    QuickSleeps quick;
    MotionMenuInputReader reader;
    Prime(reader);
    reader.canSeek = true;
    for (int i = 0; i < 3; ++i) reader.OnSample(i / 25.0, kBuffer.data(), int32_t(kBuffer.size()));
    EXPECT_EQ(reader.FramesReady(), 3);
    std::atomic<bool> done{false};
    std::thread callback([&] {
        reader.OnGrabbedBuffer(3 / 25.0, kBuffer.data(), int32_t(kBuffer.size()));
        done = true;
    });
    for (int i = 0; i < 200 && !Waiting(reader); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(Waiting(reader));
    EXPECT_EQ(reader.FramesReady(), 3);
    // The waiting callback gave the shared lock up: another reader's callback goes through.
    MotionMenuInputReader other;
    Prime(other);
    other.canSeek = true;
    other.OnGrabbedBuffer(0.0, kBuffer.data(), int32_t(kBuffer.size()));
    EXPECT_EQ(other.FramesReady(), 1);
    delete reader.GetNextFrame();
    callback.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(reader.FramesReady(), 3);

    // A stop request ends the wait without a frame.
    std::thread stopped([&] { reader.OnGrabbedBuffer(4 / 25.0, kBuffer.data(), int32_t(kBuffer.size())); });
    for (int i = 0; i < 200 && !Waiting(reader); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        std::lock_guard guard(reader.lock);
        reader.stopRequested = true;
    }
    stopped.join();
    EXPECT_EQ(reader.FramesReady(), 3);
    EXPECT_FALSE(Waiting(reader));
    EXPECT_EQ(reader.nextFrame, 5);
}

TEST(MotionMenuInputReaderRates, ProgramStreamsSwapTheSplitter) {
    struct Row {
        DecoderChoice chosen;
        DecoderChoice used;
    };
    const Row rows[] = {{DecoderChoice::Ligos, DecoderChoice::Microsoft},
                        {DecoderChoice::Automatic, DecoderChoice::Tesmar},
                        {DecoderChoice::Moradel, DecoderChoice::Moradel},
                        {DecoderChoice::SystemDefault, DecoderChoice::SystemDefault}};
    for (const Row& row : rows) {
        PreferredDecoderSettings settings;
        settings.splitter = row.chosen;
        settings.videoDecoder = DecoderChoice::Ligos;
        const PreferredDecoderSettings used = MotionMenu::ProgramStreamSettings(settings);
        EXPECT_EQ(used.splitter, row.used);
        EXPECT_EQ(used.videoDecoder, DecoderChoice::Ligos);
    }
    MotionMenuInputReader reader;
    reader.SetProgramStream(7);
    EXPECT_EQ(reader.programStream, 7);
    EXPECT_EQ(reader.path, "Program Stream");
}

class MotionMenuInput : public dshowtest::GraphDrive {
protected:
    void SetUp() override {
        GraphDrive::SetUp();
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    }
    FileSpec Spec(const std::string& name) { return FileSpec(WinOf(name).c_str()); }
    // Pumps until a frame is queued or the deadline passes; true with a frame.
    static bool PumpForFrame(MotionMenuInputReader& reader) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (reader.FramesReady() == 0 && !reader.IsStopped() &&
               std::chrono::steady_clock::now() < deadline) {
            reader.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return reader.FramesReady() > 0;
    }
    QuickSleeps quick_;
};

TEST_F(MotionMenuInput, ProgramStreamWiringSendsAc3ToANullRenderer) {
    dshowtest::TestFilter* made = nullptr;
    Ref<dshow::IBaseFilter> source = dshowtest::MakeFilter(
        graph.Get(), u"Source", {{dshow::kPinOutput, u"Output", dshow::kMediaTypeStream}});
    Ref<dshow::IBaseFilter> splitter =
        dshowtest::MakeFilter(graph.Get(), u"Splitter",
                              {{dshow::kPinInput, u"Input", dshow::kMediaTypeStream},
                               {dshow::kPinOutput, u"AC3", dshow::kMediaTypeAudio}},
                              &made);
    MotionMenu::ConnectProgramStream(graph.Get(), source.Get(), splitter.Get());
    EXPECT_EQ(dshowtest::PeerFilterName(dshowtest::Pin(source.Get(), u"Output").Get()), u"Splitter");
    EXPECT_EQ(dshowtest::PeerFilterName(dshowtest::Pin(splitter.Get(), u"AC3").Get()), u"Null Renderer (S)");
    // A splitter without "Input" is a COM error.
    Ref<dshow::IBaseFilter> bare =
        dshowtest::MakeFilter(graph.Get(), u"Bare", {{dshow::kPinOutput, u"AC3", dshow::kMediaTypeAudio}});
    EXPECT_THROW(MotionMenu::ConnectProgramStream(graph.Get(), source.Get(), bare.Get()), com::_com_error);
}

TEST_F(MotionMenuInput, ProgramStreamFromAByteStream) {
    // 1 s of 25 fps MPEG-2 with AC-3 sound in a program stream, handed over as an engine byte stream.
    Make("ps.mpg",
         "-f lavfi -i testsrc=size=96x64:rate=25:duration=1 -f lavfi -i sine=sample_rate=48000:duration=1",
         "-c:v mpeg2video -q:v 3 -c:a ac3 -b:a 96k -f vob");
    std::ifstream in(HostOf("ps.mpg"), std::ios::binary);
    MemoryStream stream(std::vector<uint8_t>(streamrest::ReadRest(in)));
    GetPreferredDecoderSettings()->splitter = DecoderChoice::Ligos;
    MotionMenuInputReader reader;
    reader.SetProgramStream(reinterpret_cast<intptr_t>(&stream));
    reader.Load();
    EXPECT_EQ(reader.width, 96);
    EXPECT_EQ(reader.height, 64);
    Ref<dshow::IBaseFilter> source = dshowtest::Named(reader.graph.Get(), u"Tesmar RT Stream Source");
    ASSERT_TRUE(source);
    // Ligos became Microsoft: the stream source feeds that splitter, whose "AC3" ends in a null renderer.
    Ref<dshow::IBaseFilter> splitter = reader.preferred.GetSplitter();
    ASSERT_TRUE(splitter);
    com::GUID clsid{};
    ASSERT_EQ(splitter->GetClassID(&clsid), com::kSOk);
    EXPECT_TRUE(clsid == dshow::kClsidMicrosoftSplitter);
    Ref<dshow::IPin> fed;
    ASSERT_EQ(dshowtest::Pin(source.Get(), u"Output")->ConnectedTo(fed.Out()), com::kSOk);
    EXPECT_EQ(fed.Get(), dshowtest::Pin(splitter.Get(), u"Input").Get());
    Ref<dshow::IPin> ac3 = dshowtest::Pin(splitter.Get(), u"AC3");
    ASSERT_TRUE(ac3);
    EXPECT_EQ(dshowtest::PeerFilterName(ac3.Get()).substr(0, 17), u"Null Renderer (S)");

    // The length read from the stream's time stamps (the splitter learns the stream's size).
    EXPECT_GT(reader.end, 0.8);
    EXPECT_LE(reader.end, 1.0);
    reader.SetFrameRate(25.0);
    reader.SetTargetSize(48, 32);
    reader.SetEndTime(0.8);
    reader.Start();
    EXPECT_NEAR(reader.sourceRate, 25.0, 0.01);
    int taken = 0;
    while (taken < 5 && PumpForFrame(reader)) {
        WinPIPixmap* picture = reader.GetNextFrame();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetWidth(), 48);
        delete picture;
        ++taken;
    }
    EXPECT_EQ(taken, 5);
    reader.Close();
    EXPECT_FALSE(reader.graph);
}

TEST_F(MotionMenuInput, TruncatedProgramStreamIsAnError) {
    Make("cut.mpg", "-f lavfi -i testsrc=size=64x48:rate=25:duration=1", "-c:v mpeg2video -f vob");
    std::ifstream in(HostOf("cut.mpg"), std::ios::binary);
    std::vector<uint8_t> bytes(streamrest::ReadRest(in));
    bytes.resize(600);
    MemoryStream stream(std::move(bytes));
    MotionMenuInputReader reader;
    reader.SetProgramStream(reinterpret_cast<intptr_t>(&stream));
    bool failed = false;
    try {
        reader.Load();
        reader.SetFrameRate(25.0);
        reader.Start();
    } catch (...) {
        failed = true;
    }
    EXPECT_TRUE(failed);
}

TEST_F(MotionMenuInput, ReadsRetimesScalesAndLoops) {
    // 1 s of 25 fps MPEG-2 with AC-3 sound in a program stream.
    Make("clip.mpg",
         "-f lavfi -i testsrc=size=96x64:rate=25:duration=1 -f lavfi -i sine=frequency=440:duration=1",
         "-c:v mpeg2video -q:v 3 -c:a ac3 -b:a 96k -f vob");
    MotionMenuInputReader reader;
    reader.Open(Spec("clip.mpg"));
    reader.Load();
    EXPECT_EQ(reader.width, 96);
    EXPECT_EQ(reader.height, 64);
    EXPECT_EQ(reader.GetName(), "DirectShowFilterGrabber");
    EXPECT_NEAR(reader.end, 1.0, 0.1);
    EXPECT_TRUE(reader.canSeek);
    ASSERT_TRUE(reader.grabberFilter);
    // The renderers are gone: the grabber feeds a null renderer, the sound another.
    EXPECT_FALSE(dshowtest::Named(reader.graph.Get(), u"Video Renderer"));
    EXPECT_FALSE(dshowtest::Named(reader.graph.Get(), u"Audio Renderer"));
    EXPECT_TRUE(dshowtest::Named(reader.graph.Get(), u"Null Renderer (S) 0001"));
    reader.Load(); // nothing with a graph

    reader.SetFrameRate(30000.0 / 1001.0);
    reader.SetTargetSize(40, 30);
    reader.SetEndTime(0.6);
    reader.SetLoop(true);
    reader.Start();
    EXPECT_NEAR(reader.sourceRate, 25.0, 0.01);
    EXPECT_EQ(reader.rateMode, 2);
    EXPECT_EQ(reader.FramesReady(), 0);
    EXPECT_FALSE(reader.IsStopped());

    // A pass of 0.6 s, then the loop: its times start 0.6 s later.
    std::vector<double> times;
    while (times.size() < 30 && PumpForFrame(reader)) {
        {
            std::lock_guard guard(reader.lock);
            times.push_back(reader.queue.back().time);
        }
        WinPIPixmap* picture = reader.GetNextFrame();
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetDepth(), 32);
        EXPECT_EQ(picture->GetWidth(), 40);
        EXPECT_EQ(picture->GetHeight(), 30);
        delete picture;
        EXPECT_LE(reader.FramesReady(), 4);
    }
    ASSERT_EQ(times.size(), 30u);
    EXPECT_GE(reader.GetFrameCount(), 0);
    EXPECT_GE(reader.frameCount, 1);
    EXPECT_DOUBLE_EQ(times[0], 0.0);
    EXPECT_DOUBLE_EQ(times[1], 1001.0 / 30000.0);
    // The second pass's first frame is its slot 0 moved one segment on; the first pass's slots run on
    // to the last source picture before the end.
    size_t second = 1;
    while (second < times.size() && times[second] >= times[second - 1]) ++second;
    ASSERT_LT(second, times.size());
    EXPECT_NEAR(times[second], 0.6, 1e-9);
    EXPECT_NEAR(times[second + 1], 0.6 + 1001.0 / 30000.0, 1e-9);
    EXPECT_GE(second, 17u);

    // Pause holds a running graph; Resume runs it again.
    reader.Pump();
    reader.Pause();
    EXPECT_TRUE(reader.pausedByPause);
    EXPECT_FALSE(reader.running);
    reader.Resume();
    EXPECT_TRUE(reader.running);

    // A stall of more than 3,999 hundredths restarts the graph: the queue is emptied.
    ASSERT_TRUE(PumpForFrame(reader));
    reader.Pause();
    reader.watchStall = true;
    reader.lastActivity = GetMicroseconds() - 39'000'000;
    reader.Pump();
    EXPECT_GT(reader.FramesReady(), 0);
    reader.lastActivity = GetMicroseconds() - 40'100'000;
    reader.SetStopped(true); // keeps the pump from running the graph again
    reader.Pump();
    EXPECT_EQ(reader.FramesReady(), 0);
    EXPECT_FALSE(reader.IsStopped());

    reader.Stop();
    EXPECT_TRUE(reader.IsStopped());
    reader.Close();
    EXPECT_FALSE(reader.graph);
    reader.Close();
}

TEST_F(MotionMenuInput, PauseThenCloseWhileACallbackWaitsForRoom) {
    Make("wait.avi", "-f lavfi -i testsrc=size=64x48:rate=25:duration=2", "-c:v ffv1");
    struct Row {
        const char* how;
        bool viaStop; // Stop (the filter part) instead of Close
    };
    const Row rows[] = {{"Close", false}, {"Stop", true}};
    for (const Row& row : rows) {
        MotionMenuInputReader reader;
        reader.Open(Spec("wait.avi"));
        reader.Load();
        reader.SetFrameRate(25.0);
        reader.Start();
        // Run the graph and take nothing: the queue fills to 3 and the next callback waits for room.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Waiting(reader) && std::chrono::steady_clock::now() < deadline) {
            reader.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(Waiting(reader)) << row.how;
        reader.Pause();
        EXPECT_FALSE(reader.running);
        std::atomic<bool> closed{false};
        std::thread closer([&] {
            if (row.viaStop)
                reader.Stop();
            else
                reader.Close();
            closed = true;
        });
        for (int i = 0; i < 10000 && !closed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(closed) << row.how << " waits for a callback that waits for room";
        // Rescue of a hung stop: taking frames lets the callback go on, so the thread ends.
        while (!closed) {
            delete reader.GetNextFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        closer.join();
        EXPECT_FALSE(Waiting(reader));
    }
}

TEST_F(MotionMenuInput, WithoutLoopTheEndStopsTheReader) {
    Make("short.avi", "-f lavfi -i testsrc=size=64x48:rate=25:duration=0.4", "-c:v ffv1");
    MotionMenuInputReader reader;
    reader.Open(Spec("short.avi"));
    reader.Load();
    reader.SetFrameRate(25.0);
    reader.Start();
    EXPECT_EQ(reader.rateMode, 0);
    int taken = 0;
    while (PumpForFrame(reader)) {
        delete reader.GetNextFrame();
        ++taken;
    }
    EXPECT_TRUE(reader.IsStopped());
    EXPECT_EQ(taken, 10);
}

// A source that cannot seek is not positioned: it plays from its beginning, the pictures before
// the selected start are dropped, and the first at the selected end stops the reader (no loop).
// A source that seeks gives the same pictures.
TEST_F(MotionMenuInput, SourceThatCannotSeekPlaysFromItsStartAndStopsAtTheEnd) {
    Make("count.avi", "-f lavfi -i testsrc=size=64x48:rate=25:duration=2", "-c:v ffv1");
    struct SeekingSwitch {
        ~SeekingSwitch() { dshow::SetSourcesSeekForTesting(true); }
    } restore;
    std::vector<double> seen[2];
    for (const bool seeks : {true, false}) {
        SCOPED_TRACE(seeks);
        dshow::SetSourcesSeekForTesting(seeks);
        MotionMenuInputReader reader;
        reader.Open(Spec("count.avi"));
        reader.Load();
        EXPECT_EQ(reader.canSeek, seeks);
        reader.SetFrameRate(25.0);
        reader.SetStartTime(0.4);
        reader.SetEndTime(1.0);
        reader.Start();
        EXPECT_EQ(reader.rateMode, 0);
        std::vector<double>& times = seen[seeks ? 1 : 0];
        while (times.size() < 40 && PumpForFrame(reader)) {
            {
                std::lock_guard guard(reader.lock);
                times.push_back(reader.queue.back().time); // the oldest, which GetNextFrame takes
            }
            delete reader.GetNextFrame();
        }
        EXPECT_TRUE(reader.IsStopped());
        ASSERT_EQ(times.size(), 15u); // 0.4 s to 1.0 s at 25 a second
        EXPECT_NEAR(times.front(), 0.4, 1e-6);
        EXPECT_NEAR(times.back(), 0.96, 1e-6);
        reader.Close();
    }
    EXPECT_EQ(seen[0], seen[1]);
}

TEST_F(MotionMenuInput, BadSources) {
    Make("two.avi", "-f lavfi -i testsrc=size=64x48:rate=25:duration=1", "-frames:v 2 -c:v ffv1");
    Make("sound.mpg", "-f lavfi -i sine=frequency=440:duration=0.5", "-c:a mp2 -f vob");
    Make("full.mpg", "-f lavfi -i testsrc=size=64x48:rate=25:duration=1", "-c:v mpeg2video -f vob");
    std::filesystem::resize_file(HostOf("full.mpg"), 600);

    MotionMenuInputReader missing;
    EXPECT_EQ(Raised([&] { missing.Open(Spec("absent.mpg")); }), "KV_X DVer -19005");

    auto error = [&](const std::string& file) {
        MotionMenuInputReader reader;
        reader.Open(Spec(file));
        try {
            reader.Load();
            reader.SetFrameRate(25.0);
            reader.Start();
        } catch (const com::_com_error& failure) {
            char text[16];
            std::snprintf(text, sizeof text, "COM %08X", unsigned(failure.Error()));
            return std::string(text);
        } catch (...) {
            return Raised([] { throw; });
        }
        return std::string("no error");
    };
    EXPECT_EQ(error("two.avi"), "KV_X DVer -26400");
    EXPECT_EQ(error("sound.mpg"), "COM 8004025D");
    EXPECT_NE(error("full.mpg"), "no error");
}

} // namespace
