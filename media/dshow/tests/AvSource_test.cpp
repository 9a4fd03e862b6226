// Tests of the AvSource filter library through a graph: frame times for NTSC and PAL frame sizes,
// time stamps that follow the stream time after a reader had nothing, the end of delivery, reader
// errors, a reader whose start fails the run and whose stop keeps it attached, deactivation while
// waiting for a reader, its type check and buffers, and registration without a filter entry.
#include "media/dshow/shared/FilterInterfaces.h"

#include "media/dshow/tests/FilterTesting.h"
#include "outside/win32/Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace media::dshow {
namespace {

using ::dshow::Ref;

constexpr int32_t kNoMore = int32_t(0x80040209);

// A reader that answers from a script; each 0 fills the sample with the next frame's bytes. On each
// answer 1 the clock moves on one second.
class ScriptedReader final : public IAvSourceDataReader {
public:
    int32_t Start() override {
        ++starts;
        return startAnswer;
    }
    int32_t Stop() override {
        ++stops;
        return stopAnswer;
    }
    int32_t FillSample(::dshow::MediaSample* sample) override {
        sizes.push_back(sample->GetSize());
        if (script.empty()) return kNoMore;
        const int32_t answer = script.front();
        script.pop_front();
        if (answer == 1 && clock != nullptr) clock->now += 10000000;
        if (answer == 0 || answer == 2) {
            uint8_t* bytes = nullptr;
            sample->GetPointer(&bytes);
            const uint8_t value = uint8_t(++filled);
            std::memset(bytes, value, 4);
            sample->SetActualDataLength(4);
        }
        return answer;
    }
    int32_t Unused() override { return -1; }

    std::deque<int32_t> script;
    int32_t startAnswer = 0, stopAnswer = 0;
    int starts = 0, stops = 0, filled = 0;
    std::vector<int32_t> sizes;
    testing::SetClock* clock = nullptr;
};

// While it lives, timed waits of the kernel stand-in elapse at once on its frozen clock, which moves
// only by their time-outs.
class ElapsingWaits {
public:
    ElapsingWaits() {
        win32::SetClockFrozenForTesting(true);
        win32::SetTimedWaitsElapseForTesting(true);
        start_ = win32::GetTickCount64();
    }
    ElapsingWaits(const ElapsingWaits&) = delete;
    ElapsingWaits& operator=(const ElapsingWaits&) = delete;
    ~ElapsingWaits() {
        win32::SetTimedWaitsElapseForTesting(false);
        win32::SetClockOffsetForTesting(0);
        win32::SetClockFrozenForTesting(false);
    }
    uint64_t Elapsed() const { return win32::GetTickCount64() - start_; }

private:
    uint64_t start_ = 0;
};

class AvSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(library_.Create(kClsidAvSource, kIidIAvSource, source_.OutVoid()), com::kSOk);
        ASSERT_EQ(source_->QueryInterface(::dshow::kIidIBaseFilter, filter_.OutVoid()), com::kSOk);
        type_.majorType = ::dshow::kMediaTypeVideo;
        type_.subtype =
            ::dshow::Guid{0x64737664, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
        type_.formatType = ::dshow::kFormatVideoInfo;
    }
    // Runs the source into a collecting sink until the stream ends, with the given clock on the graph
    // (the test's, standing at 0, when none is given).
    std::vector<testing::CollectingSink::Received> Play(HRESULT* run = nullptr,
                                                        testing::SetClock* clock = nullptr) {
        testing::SetClock standing;
        testing::TestGraph graph;
        auto* sink = new testing::CollectingSink();
        graph.Add(filter_.Get(), u"AvSource");
        graph.Add(sink, u"Sink");
        graph.SetClock(clock != nullptr ? clock : &standing);
        EXPECT_EQ(graph.Connect(filter_.Get(), u"Output", sink, u"Input"), com::kSOk);
        if (run != nullptr) {
            *run = graph.Control()->Run();
        } else {
            graph.RunToEnd();
        }
        std::vector<testing::CollectingSink::Received> got = sink->Samples();
        sink->Release();
        return got;
    }

    testing::FilterLibrary library_{PLUGIN_WENDREL};
    Ref<IAvSource> source_;
    Ref<::dshow::IBaseFilter> filter_;
    ::dshow::MediaType type_;
};

struct StampRow {
    int32_t frameSize;
    int64_t start1, stop1;
};

TEST_F(AvSourceTest, FrameTimesByFrameSize) {
    const StampRow rows[] = {{120000, 333666, 667333}, {144000, 400000, 800000}, {100, 400000, 800000}};
    for (const StampRow& row : rows) {
        Ref<IAvSource> source;
        ASSERT_EQ(library_.Create(kClsidAvSource, kIidIAvSource, source.OutVoid()), com::kSOk);
        source_ = source;
        ASSERT_EQ(source_->QueryInterface(::dshow::kIidIBaseFilter, filter_.OutVoid()), com::kSOk);
        ASSERT_EQ(source_->SetFormat(&type_, row.frameSize), com::kSOk);
        ScriptedReader reader;
        reader.script = {0, 0, 2};
        ASSERT_EQ(source_->SetDataReader(&reader), com::kSOk);
        const auto got = Play();
        ASSERT_EQ(got.size(), 3u) << row.frameSize;
        EXPECT_EQ(got[0].sample.time, 0);
        EXPECT_EQ(got[1].sample.time, row.start1) << row.frameSize;
        EXPECT_EQ(got[1].sample.stop, row.stop1) << row.frameSize;
        EXPECT_EQ(got[0].sample.mediaStart, 1); // the first sample after a re-derivation
        EXPECT_EQ(got[1].sample.mediaStart, -1);
        EXPECT_EQ(got[2].bytes, std::vector<uint8_t>(4, 3));
        // Six buffers of the frame size, and the reader detached at the end.
        EXPECT_EQ(reader.sizes.front(), row.frameSize);
        EXPECT_EQ(reader.starts, 1);
        EXPECT_EQ(reader.stops, 1);
    }
}

// Each answer 1 is followed by a 30 ms poll of the wake event; the polls elapse on the kernel's test
// clock at once, and the graph's clock (the test's) moves a second per answer.
TEST_F(AvSourceTest, AfterNothingYetTheStampFollowsTheStreamTime) {
    testing::SetClock clock;
    ASSERT_EQ(source_->SetFormat(&type_, 144000), com::kSOk);
    ScriptedReader reader;
    reader.clock = &clock;
    reader.script = {1, 1, 1, 0, 0};
    ASSERT_EQ(source_->SetDataReader(&reader), com::kSOk);
    const ElapsingWaits waits;
    const auto got = Play(nullptr, &clock);
    EXPECT_EQ(waits.Elapsed(), 90u); // three polls of 30 ms
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].sample.time, 75 * 400000); // three seconds on: PAL frame 75
    EXPECT_EQ(got[1].sample.time, 76 * 400000);
    int64_t position = 0;
    EXPECT_EQ(source_->GetPosition(&position), int32_t(0x80040213)); // out of the graph: no clock
}

// The position is the stream time of the clock the graph hands the filter.
TEST_F(AvSourceTest, ThePositionIsTheStreamTimeOfTheGraphsClock) {
    testing::SetClock clock;
    clock.now = 7000000;
    ASSERT_EQ(source_->SetFormat(&type_, 144000), com::kSOk);
    testing::TestGraph graph;
    auto* sink = new testing::CollectingSink();
    graph.Add(filter_.Get(), u"AvSource");
    graph.Add(sink, u"Sink");
    ASSERT_EQ(graph.Connect(filter_.Get(), u"Output", sink, u"Input"), com::kSOk);
    graph.SetClock(&clock);
    ASSERT_EQ(graph.Control()->Run(), com::kSOk);
    clock.now = 7000000 + 30000000;
    int64_t position = 0;
    EXPECT_EQ(source_->GetPosition(&position), com::kSOk);
    EXPECT_EQ(position, 30000000);
    graph.SetClock(nullptr);
    EXPECT_EQ(source_->GetPosition(&position), int32_t(0x80040213));
    ASSERT_EQ(graph.Control()->Stop(), com::kSOk);
    sink->Release();
}

// Until the graph is seen running, the stream time of a paused graph counts as 0.
TEST_F(AvSourceTest, InAPausedGraphTheFirstStampIsFrame0) {
    testing::SetClock clock;
    ASSERT_EQ(source_->SetFormat(&type_, 144000), com::kSOk);
    ScriptedReader reader;
    reader.clock = &clock;
    reader.script = {1, 0};
    ASSERT_EQ(source_->SetDataReader(&reader), com::kSOk);
    const ElapsingWaits waits;
    testing::TestGraph graph;
    auto* sink = new testing::CollectingSink();
    graph.Add(filter_.Get(), u"AvSource");
    graph.Add(sink, u"Sink");
    graph.SetClock(&clock);
    ASSERT_EQ(graph.Connect(filter_.Get(), u"Output", sink, u"Input"), com::kSOk);
    ASSERT_EQ(graph.Control()->Pause(), com::kSOk);
    sink->WaitFor(1);
    ASSERT_EQ(graph.Control()->Stop(), com::kSOk);
    const auto got = sink->Samples();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sample.time, 0); // one second on, but paused
    sink->Release();
}

TEST_F(AvSourceTest, AReaderErrorEndsTheStream) {
    ASSERT_EQ(source_->SetFormat(&type_, 144000), com::kSOk);
    ScriptedReader reader;
    reader.script = {0, int32_t(0x80004005), 0};
    ASSERT_EQ(source_->SetDataReader(&reader), com::kSOk);
    testing::SetClock standing;
    testing::TestGraph graph;
    auto* sink = new testing::CollectingSink();
    graph.Add(filter_.Get(), u"AvSource");
    graph.Add(sink, u"Sink");
    graph.SetClock(&standing);
    ASSERT_EQ(graph.Connect(filter_.Get(), u"Output", sink, u"Input"), com::kSOk);
    ASSERT_EQ(graph.Control()->Run(), com::kSOk);
    // The stream tells the graph of the error, then ends: the run's outcome is the abort, every time.
    int32_t code = 0;
    EXPECT_EQ(graph.Events()->WaitForCompletion(-1, &code), com::kSOk);
    EXPECT_EQ(code, ::dshow::kEcErrorAbort);
    ASSERT_EQ(graph.Control()->Stop(), com::kSOk);
    EXPECT_EQ(sink->Samples().size(), 1u);
    EXPECT_EQ(reader.script.size(), 1u); // not asked again
    sink->Release();
}

TEST_F(AvSourceTest, ReaderStartFailureFailsTheRunAndStopFailureKeepsItAttached) {
    ASSERT_EQ(source_->SetFormat(&type_, 144000), com::kSOk);
    ScriptedReader reader;
    reader.startAnswer = int32_t(0x80004005);
    ASSERT_EQ(source_->SetDataReader(&reader), com::kSOk);
    HRESULT run = 0;
    (void)Play(&run);
    EXPECT_EQ(run, int32_t(0x80004005));
    reader.startAnswer = 0;
    reader.stopAnswer = 7;
    reader.script = {0};
    EXPECT_EQ(Play().size(), 1u);
    EXPECT_EQ(reader.stops, 1);
    reader.stopAnswer = 0;
    reader.script = {0, 0};
    EXPECT_EQ(Play().size(), 2u); // still attached
    EXPECT_EQ(reader.starts, 3);
}

TEST_F(AvSourceTest, StoppingWhileWaitingForAReaderEndsAtOnce) {
    ASSERT_EQ(source_->SetFormat(&type_, 144000), com::kSOk);
    testing::TestGraph graph;
    auto* sink = new testing::CollectingSink();
    graph.Add(filter_.Get(), u"AvSource");
    graph.Add(sink, u"Sink");
    ASSERT_EQ(graph.Connect(filter_.Get(), u"Output", sink, u"Input"), com::kSOk);
    ASSERT_EQ(graph.Control()->Run(), com::kSOk);
    EXPECT_EQ(graph.Control()->Stop(), com::kSOk); // joins the waiting thread
    EXPECT_TRUE(sink->Samples().empty());
    sink->Release();
}

TEST_F(AvSourceTest, TypeCheckComparesMajorSubtypeAndFormatType) {
    ASSERT_EQ(source_->SetFormat(&type_, 144000), com::kSOk);
    Ref<::dshow::IPin> output;
    ASSERT_EQ(filter_->FindPin(u"Output", output.Out()), com::kSOk);
    ::dshow::MediaType same = type_;
    EXPECT_EQ(output->QueryAccept(&same), com::kSOk);
    ::dshow::MediaType otherFormat = type_;
    otherFormat.formatType = ::dshow::kFormatVideoInfo2;
    EXPECT_EQ(output->QueryAccept(&otherFormat), com::kSFalse);
}

TEST_F(AvSourceTest, RegistrationWritesNoFilterEntry) {
    const std::string clsid = "{A71107E1-ECF1-4326-AA11-85DA1878EEEE}";
    ASSERT_EQ(library_.Register(), com::kSOk);
    EXPECT_EQ(testing::RegistryText("CLSID\\" + clsid, nullptr), "AvSource");
    EXPECT_EQ(testing::RegistryText("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), "Both");
    EXPECT_EQ(
        testing::RegistryText("CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\" + clsid, "CLSID"),
        "<none>");
    ASSERT_EQ(library_.Unregister(), com::kSOk);
}

} // namespace
} // namespace media::dshow
