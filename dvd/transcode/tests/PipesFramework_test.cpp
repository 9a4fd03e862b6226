// The pull-filter net, its byte connections and tap files, the pass-through, the frame reader base and
// the image scaler.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/transcode/pipes/FrameReader.h"
#include "dvd/transcode/pipes/ImageScaler.h"
#include "dvd/transcode/tests/PipesTestSupport.h"

using namespace TesmarPipes;
using pipestest::Raised;

namespace {

// A filter that answers a script of results, records the counts and progress it was given, and
// notes its destruction.
class ScriptFilter : public FilterSync {
public:
    ScriptFilter(std::vector<int64_t> script, bool* destroyed = nullptr)
        : script_(std::move(script)), destroyed_(destroyed) {}
    ~ScriptFilter() override {
        if (destroyed_ != nullptr) *destroyed_ = true;
    }
    int64_t Process(OpenTickler progress, int64_t count) override {
        counts.push_back(count);
        hadProgress.push_back(progress.GetImpl() != nullptr);
        if (calls_ >= script_.size()) return 0;
        return script_[calls_++];
    }
    void Start() override { log->push_back("start " + label); }
    void Stop() override { log->push_back("stop " + label); }

    std::vector<int64_t> counts;
    std::vector<bool> hadProgress;
    std::vector<std::string>* log = nullptr;
    std::string label;

private:
    std::vector<int64_t> script_;
    size_t calls_ = 0;
    bool* destroyed_;
};

class CountingProgress : public OpenTicklerImplBase {
public:
    void Progress(int64_t units) override { reports.push_back(units); }
    void CancelNow() { SetCancelled(); }
    std::vector<int64_t> reports;
};

template <class T> struct TapProbe : ScriptFilter {
    TapProbe() : ScriptFilter({}) {}
};

} // namespace

TEST(PipesNet, EmptyNetAnswersZero) {
    FilterNetSync net;
    EXPECT_EQ(net.Process(OpenTickler(), 100), 0);
}

// Each row: the first filter's script, a later filter's script, the count, the expected total, the
// number of passes and the counts the first filter was given.
TEST(PipesNet, PullLoopPassesUntilNothingMoves) {
    struct Case {
        std::vector<int64_t> first;
        std::vector<int64_t> later;
        int64_t count;
        int64_t total;
        size_t passes;
        std::vector<int64_t> firstCounts;
    };
    const Case cases[] = {
        // Count 0 still runs one pass, giving the first filter 0.
        {{}, {}, 0, 0, 1, {0}},
        // The first filter works twice, then the pass with nothing ends the run.
        {{3, 2}, {}, 10, 5, 3, {10, 7, 5}},
        // A first filter with nothing and a later one draining: loops on, total 0.
        {{}, {4, 4, 1}, 10, 0, 4, {10, 10, 10, 10}},
        // A later filter doing more than the first keeps looping; its work is not counted.
        {{1}, {100, 50}, 5, 1, 3, {5, 4, 4}},
    };
    for (const Case& c : cases) {
        FilterNetSync net;
        auto* first = new ScriptFilter(c.first);
        auto* later = new ScriptFilter(c.later);
        net.AddFilter(first, true);
        net.AddFilter(later, true);
        CountingProgress progress;
        EXPECT_EQ(net.Process(OpenTickler(&progress), c.count), c.total);
        EXPECT_EQ(first->counts.size(), c.passes);
        EXPECT_EQ(first->counts, c.firstCounts);
        EXPECT_EQ(later->counts, std::vector<int64_t>(c.passes, kProcessAll));
        // Only the first filter sees the progress value.
        EXPECT_EQ(first->hadProgress, std::vector<bool>(c.passes, true));
        EXPECT_EQ(later->hadProgress, std::vector<bool>(c.passes, false));
    }
}

TEST(PipesNet, OwnedFiltersDieWithTheNetAndStartStopRunInOrder) {
    bool ownedGone = false;
    bool borrowedGone = false;
    ScriptFilter borrowed({}, &borrowedGone);
    std::vector<std::string> log;
    {
        FilterNetSync net;
        auto* owned = new ScriptFilter({}, &ownedGone);
        owned->log = &log;
        owned->label = "a";
        borrowed.log = &log;
        borrowed.label = "b";
        net.AddFilter(owned, true);
        net.AddFilter(&borrowed, false);
        net.Start();
        net.Stop();
    }
    EXPECT_TRUE(ownedGone);
    EXPECT_FALSE(borrowedGone);
    EXPECT_EQ(log, (std::vector<std::string>{"start a", "start b", "stop a", "stop b"}));
}

TEST(PipesNet, TapNamesShowTwelveCharactersOfEachClass) {
    PassthroughFilter pass;
    ImageScalerFilter scaler;
    TapProbe<int> probe;
    EXPECT_EQ(FilterNet::MakeTapName(&pass, &scaler, 0), "00_PassthroughF_ImageScalerF");
    EXPECT_EQ(FilterNet::MakeTapName(&scaler, &pass, 1), "01_ImageScalerF_PassthroughF");
    // Template names: the text after the last ':' ("TapProbe<int>"), cut to 12, with '<' made '_'.
    EXPECT_EQ(FilterNet::MakeTapName(&probe, &pass, 7), "07_TapProbe_int_PassthroughF");
    EXPECT_EQ(FilterNet::MakeTapName(&pass, &pass, 123), "123_PassthroughF_PassthroughF");
}

class PipesTap : public pipestest::PipesDrive {};

// Bytes go from a source ring through two pass-throughs joined by a tapped connection into an output
// ring; the tap file beside the host program holds the same bytes, under consecutive numbers.
TEST_F(PipesTap, PassthroughChainCopiesAndTapsEveryByte) {
    std::string payload;
    for (int i = 0; i < 5000; ++i) payload += char((i * 7 + 3) & 0xFF);
    ring_rt_stream sourceRing(8192);
    ring_rt_stream sink(8192);
    uint32_t written = 0;
    ASSERT_EQ(sourceRing.Write(payload.data(), uint32_t(payload.size()), &written), 0);
    std::vector<std::string> tapNames;
    {
        FilterNetSync net;
        auto* a = new PassthroughFilter;
        auto* b = new PassthroughFilter;
        auto* c = new PassthroughFilter;
        net.AddFilter(a, true);
        net.AddFilter(b, true);
        net.AddFilter(c, true);
        a->input.stream = &sourceRing;
        net.Connect(a->output, b->input, 1000, true);
        net.Connect(b->output, c->input, 700, true);
        c->output.stream = &sink;
        net.Start();
        // The first filter is limited by the count; the rest drain in later passes.
        EXPECT_EQ(net.Process(OpenTickler(), 1500), 1500);
        EXPECT_EQ(sink.GetReadRemaining(), 1500);
        EXPECT_EQ(net.Process(OpenTickler(), 1 << 20), 3500);
        net.Stop();
    }
    std::string out(payload.size(), '\0');
    uint32_t got = 0;
    ASSERT_EQ(sink.Read(out.data(), uint32_t(out.size()), &got), 0);
    EXPECT_EQ(got, payload.size());
    EXPECT_EQ(out, payload);
    // Both tap files hold everything that went through their connection.
    std::vector<std::filesystem::path> taps;
    for (const auto& entry : std::filesystem::directory_iterator(Host() / "app"))
        if (entry.path().filename() != "prog.exe") taps.push_back(entry.path());
    std::sort(taps.begin(), taps.end());
    ASSERT_EQ(taps.size(), 2u);
    const std::string firstName = taps[0].filename().string();
    const std::string secondName = taps[1].filename().string();
    EXPECT_EQ(firstName.substr(firstName.find('_')), "_PassthroughF_PassthroughF");
    EXPECT_EQ(std::stoi(secondName), std::stoi(firstName) + 1);
    for (const auto& tap : taps) {
        std::ifstream file(tap, std::ios::binary);
        EXPECT_EQ(std::string(streamrest::ReadRest(file)), payload) << tap;
    }
}

namespace {

// A reader of synthetic pictures: `available` frames, each a picture whose rows carry its number.
class SyntheticReader : public FrameReaderFilterSyncBase {
public:
    void Open(const FileSpec& spec) override { OpenSource(spec); }
    void Load() override {
        width = 64;
        height = 48;
        start = 1.0;
        end = 5.0;
        selectedStart = start;
        selectedEnd = end;
        targetWidth = width;
        targetHeight = height;
    }
    void Close() override { stopped = true; }
    void Pump() override {}
    WinPIPixmap* GetNextFrame() override {
        ++decoded;
        return pipestest::RowPicture(width, height, int32_t(decoded));
    }
    int32_t FramesReady() override { return 1; }
    int64_t Process(OpenTickler progress, int64_t count) override {
        return DeliverFrames(progress, count, nextFrame);
    }

    int64_t available = 3;
    int64_t decoded = 0;
    int32_t nextFrame = 0;

protected:
    bool MoreToDeliver() override { return decoded < available; }
    int64_t DeliveryPosition() override { return decoded * 10; }
};

} // namespace

TEST(PipesReader, TimeRangeChecks) {
    // Each row: start or end, the time, the expected outcome.
    struct Case {
        bool isStart;
        double t;
        const char* raised;
    };
    const Case cases[] = {
        {true, 1.0, "no error"},         {true, 4.999, "no error"},        {true, 5.0, "KV_X DVer -19004"},
        {true, 0.5, "KV_X DVer -19004"}, {false, 1.0, "KV_X DVer -19004"}, {false, 1.001, "no error"},
        {false, 5.0, "no error"},        {false, 5.5, "KV_X DVer -19004"},
    };
    for (const Case& c : cases) {
        SyntheticReader reader;
        reader.Load();
        EXPECT_EQ(Raised([&] {
                      if (c.isStart)
                          reader.SetStartTime(c.t);
                      else
                          reader.SetEndTime(c.t);
                  }),
                  c.raised)
            << c.isStart << " " << c.t;
    }
}

TEST(PipesReader, FrameCountDurationAndDefaults) {
    SyntheticReader reader;
    EXPECT_EQ(reader.GetName(), " ");
    EXPECT_FALSE(reader.IsStopped());
    reader.Load();
    reader.SetStartTime(2.0);
    reader.SetEndTime(3.0);
    reader.SetFrameRate(29.97);
    EXPECT_EQ(reader.GetFrameCount(), 29);
    reader.SetFrameRate(25.0);
    EXPECT_EQ(reader.GetFrameCount(), 25);
    EXPECT_DOUBLE_EQ(reader.GetDuration(), 4.0);
    reader.CountFrame();
    reader.CountFrame();
    EXPECT_EQ(reader.frameCount, 2);
    reader.ResetFrameCount();
    EXPECT_EQ(reader.frameCount, 0);
    EXPECT_EQ(Raised([&] { reader.Unsupported(); }), "KV_X DVer -19010");
    reader.Abort();
    EXPECT_TRUE(reader.IsStopped());
}

TEST(PipesReader, CropRule) {
    // Each row: source size, target size, same size, crop rows, crop top, crop bottom.
    struct Case {
        int32_t w, h, tw, th;
        bool same, crop;
        int32_t top, bottom;
    };
    const Case cases[] = {
        {720, 480, 720, 480, true, false, 0, 0},   {720, 486, 720, 480, false, true, 2, 482},
        {720, 487, 720, 480, false, true, 2, 482}, {720, 511, 720, 480, false, true, 14, 494},
        {720, 512, 720, 480, false, false, 0, 0},  {352, 240, 720, 480, false, false, 0, 0},
        {720, 486, 704, 480, false, true, 2, 482}, {720, 480, 720, 486, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        const FrameCrop crop = ComputeFrameCrop(c.w, c.h, c.tw, c.th);
        EXPECT_EQ(crop.sameSize, c.same) << c.w << "x" << c.h;
        EXPECT_EQ(crop.cropRows, c.crop) << c.w << "x" << c.h;
        EXPECT_EQ(crop.cropTop, c.top) << c.w << "x" << c.h;
        EXPECT_EQ(crop.cropBottom, c.bottom) << c.w << "x" << c.h;
    }
}

class PipesReaderOpen : public pipestest::PipesDrive {};

TEST_F(PipesReaderOpen, OpenNeedsAnExistingSource) {
    MakeHostFile("media/clip.mov", "x");
    SyntheticReader reader;
    EXPECT_EQ(Raised([&] { reader.Open(FileSpec("T:\\media\\missing.mov")); }), "KV_X DVer -19005");
    EXPECT_EQ(Raised([&] { reader.Open(FileSpec()); }), "KV_X DVer -19005");
    reader.Open(FileSpec("T:\\media\\clip.mov"));
    EXPECT_EQ(reader.path, "T:\\media\\clip.mov");
}

TEST(PipesReader, DeliveryNumbersFramesAndHonoursCountAndCancel) {
    SyntheticReader reader;
    reader.Load();
    // Unconnected: nothing decoded.
    EXPECT_EQ(reader.Process(OpenTickler(), 5), 0);
    EXPECT_EQ(reader.decoded, 0);
    FrameQueue queue;
    reader.output.queue = &queue;
    EXPECT_EQ(reader.Process(OpenTickler(), 0), 0);
    CountingProgress progress;
    EXPECT_EQ(reader.Process(OpenTickler(&progress), 2), 2);
    EXPECT_EQ(reader.Process(OpenTickler(&progress), 2), 1);
    EXPECT_EQ(reader.Process(OpenTickler(&progress), 2), 0);
    EXPECT_EQ(progress.reports, (std::vector<int64_t>{0, 10, 20}));
    ASSERT_EQ(queue.size(), 3u);
    // Newest at the front, numbered from 0, kind 1, no host record.
    int32_t expected = 2;
    for (PluginEncoderPUBitmap* frame : queue) {
        EXPECT_EQ(frame->frameNumber, expected--);
        EXPECT_EQ(frame->kind, 1);
        EXPECT_EQ(frame->released, 0);
        EXPECT_EQ(frame->hostPicture, nullptr);
    }
    pipestest::DeleteFrames(queue);
    // A cancelled progress value stops before decoding.
    reader.available = 10;
    progress.CancelNow();
    EXPECT_EQ(reader.Process(OpenTickler(&progress), 5), 0);
    EXPECT_TRUE(queue.empty());
}

TEST(PipesScaler, EqualSizesPassTheSameFramesInOrder) {
    ImageScalerFilter scaler;
    scaler.sourceWidth = scaler.targetWidth = 64;
    scaler.sourceHeight = scaler.targetHeight = 48;
    FrameQueue in;
    FrameQueue out;
    // Unconnected: nothing moves.
    EXPECT_EQ(scaler.Process(OpenTickler(), 5), 0);
    scaler.input.queue = &in;
    scaler.output.queue = &out;
    scaler.Start();
    std::vector<PluginEncoderPUBitmap*> made;
    for (int i = 0; i < 3; ++i) {
        made.push_back(new PluginEncoderPUBitmap(pipestest::RowPicture(64, 48, i), i));
        in.push_front(made.back());
    }
    // One frame per call with count 1.
    EXPECT_EQ(scaler.Process(OpenTickler(), 1), 1);
    EXPECT_EQ(in.size(), 2u);
    EXPECT_EQ(scaler.Process(OpenTickler(), 5), 2);
    EXPECT_EQ(scaler.Process(OpenTickler(), 5), 0);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(std::vector<PluginEncoderPUBitmap*>(out.rbegin(), out.rend()), made);
    pipestest::DeleteFrames(out);
}

TEST(PipesScaler, TallerBySixRowsCropsTwoToFourEightyOne) {
    ImageScalerFilter scaler;
    scaler.sourceWidth = scaler.targetWidth = 720;
    scaler.sourceHeight = 486;
    scaler.targetHeight = 480;
    FrameQueue in;
    FrameQueue out;
    scaler.input.queue = &in;
    scaler.output.queue = &out;
    scaler.Start();
    in.push_front(new PluginEncoderPUBitmap(pipestest::RowPicture(720, 486), 7));
    EXPECT_EQ(scaler.Process(OpenTickler(), 1), 1);
    ASSERT_EQ(out.size(), 1u);
    PluginEncoderPUBitmap* frame = out.front();
    EXPECT_EQ(frame->frameNumber, 7);
    ASSERT_EQ(frame->pixmap->GetWidth(), 720);
    ASSERT_EQ(frame->pixmap->GetHeight(), 480);
    // Row r of the result is row r + 2 of the source, unscaled.
    int mismatches = 0;
    for (int32_t r = 0; r < 480; ++r) {
        const uint8_t* row = frame->pixmap->GetRowAddress(uint16_t(r));
        for (int32_t x = 0; x < 720 * 3; ++x) mismatches += row[x] != uint8_t((r + 2) & 0xFF);
    }
    EXPECT_EQ(mismatches, 0);
    pipestest::DeleteFrames(out);
}

TEST(PipesScaler, OtherSizesAreScaled) {
    // Each row: source size, target size.
    struct Case {
        int32_t w, h, tw, th;
    };
    const Case cases[] = {{352, 240, 720, 480}, {720, 512, 720, 480}, {720, 576, 720, 480}};
    for (const Case& c : cases) {
        ImageScalerFilter scaler;
        scaler.sourceWidth = c.w;
        scaler.sourceHeight = c.h;
        scaler.targetWidth = c.tw;
        scaler.targetHeight = c.th;
        FrameQueue in;
        FrameQueue out;
        scaler.input.queue = &in;
        scaler.output.queue = &out;
        scaler.Start();
        EXPECT_FALSE(scaler.cropRows);
        // A flat grey source stays flat grey when scaled.
        auto* picture = new WinPIPixmap(c.w, c.h, 24);
        for (int32_t r = 0; r < c.h; ++r)
            std::fill_n(picture->GetRowAddress(uint16_t(r)), size_t(c.w) * 3, uint8_t(90));
        in.push_front(new PluginEncoderPUBitmap(picture, 3));
        EXPECT_EQ(scaler.Process(OpenTickler(), 1), 1);
        ASSERT_EQ(out.size(), 1u);
        WinPIPixmap* result = out.front()->pixmap;
        EXPECT_EQ(result->GetWidth(), c.tw);
        EXPECT_EQ(result->GetHeight(), c.th);
        EXPECT_EQ(result->GetDepth(), 24);
        int off = 0;
        for (int32_t r = 0; r < c.th; ++r) {
            const uint8_t* row = result->GetRowAddress(uint16_t(r));
            for (int32_t x = 0; x < c.tw * 3; ++x) off += row[x] < 88 || row[x] > 92;
        }
        EXPECT_EQ(off, 0) << c.w << "x" << c.h;
        pipestest::DeleteFrames(out);
    }
}
