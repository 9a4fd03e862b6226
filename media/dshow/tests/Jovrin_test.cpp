// Tests of the device-control filter library through a graph: frames from a source pass or are
// dropped by its decisions, the owner's callback sees each passing frame, IJovrinControl answers, the
// stream time follows the graph's clock, registration writes the class only, and the library logs
// through Pravel or says on the debugger output that it is missing.
#include "media/dshow/shared/FilterInterfaces.h"

#include "media/dshow/tests/DvFrames.h"
#include "media/dshow/tests/FilterTesting.h"
#include "outside/dshow/MediaSample.h"
#include "outside/pravel/Pravel.h"
#include "outside/win32/DebuggerOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace media::dshow {
namespace {

using ::dshow::Ref;
using testing::Frame;
using testing::TimecodePack;

// Drives the Jovrin filter library from outside, as an application would: a fixture loads the
// library and holds one filter through two interfaces, its control and its base filter. Play puts
// that filter between a pushing source and a collecting sink, runs the graph to its end and gives
// back what arrived. Settings made on the control before Play decide which frames come through,
// and counts read from it afterwards belong to that run. The last two tests load the library
// themselves, because they check what happens while it is loaded and unloaded.
class JovrinTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(library_.Create(kClsidJovrin, kIidIJovrinControl, control_.OutVoid()), com::kSOk);
        ASSERT_EQ(control_->QueryInterface(::dshow::kIidIBaseFilter, filter_.OutVoid()), com::kSOk);
    }
    // Plays the frames from a source through the filter into a collecting sink.
    std::vector<testing::CollectingSink::Received> Play(std::vector<std::vector<uint8_t>> frames) {
        testing::TestGraph graph;
        auto* source = new testing::PushSource(testing::DvType(), std::move(frames));
        auto* sink = new testing::CollectingSink();
        graph.Add(source, u"Source");
        graph.Add(filter_.Get(), u"Jovrin");
        graph.Add(sink, u"Sink");
        EXPECT_EQ(graph.Connect(source, u"Output", filter_.Get(), u"Input"), com::kSOk);
        EXPECT_EQ(graph.Connect(filter_.Get(), u"Output", sink, u"Input"), com::kSOk);
        graph.RunToEnd();
        // Copied while this function still holds its reference to the sink, which may be gone
        // after the Release below.
        std::vector<testing::CollectingSink::Received> got = sink->Samples();
        source->Release();
        sink->Release();
        return got;
    }

    // Declared before the two references and so destroyed after them: the filter's code must still
    // be loaded when they make their last Release.
    testing::FilterLibrary library_{PLUGIN_JOVRIN};
    Ref<IJovrinControl> control_;
    Ref<::dshow::IBaseFilter> filter_;
};

TEST_F(JovrinTest, SixthFramePassesAsADiscontinuity) {
    std::vector<std::vector<uint8_t>> frames;
    // Seven frames with time codes 1 s 0 to 1 s 6. The first five are dropped, so the sink gets
    // frames[5] and frames[6], and the gap before the first of them shows as its discontinuity.
    for (int i = 0; i < 7; ++i) frames.push_back(Frame(true, {TimecodePack(0, 0, 1, i)}));
    const auto got = Play(frames);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].bytes, frames[5]);
    EXPECT_TRUE(got[0].sample.discontinuity);
    // The source spaces frames 400000 units of 100 ns apart, 25 per second; the sixth keeps
    // 2000000 and is not renumbered from 0 after the drops.
    EXPECT_EQ(got[0].sample.time, 5 * 400000); // its own time stamp
    EXPECT_FALSE(got[1].sample.discontinuity);
    int32_t passed = 0, dropped = 0;
    EXPECT_EQ(control_->GetFrameCounts(&passed, &dropped), com::kSOk);
    EXPECT_EQ(passed, 2);
}

TEST_F(JovrinTest, TheOwnersCallbackDecides) {
    struct Seen {
        int calls = 0;
        bool discontinuity = false;
    } seen;
    // The lambda captures nothing, so that it converts to a plain function pointer; its state
    // travels through the user pointer, and seen has to outlive the run.
    ASSERT_EQ(control_->SetCallback(
                  [](void* user, const ::dshow::StreamSample* sample) -> HRESULT {
                      auto* s = static_cast<Seen*>(user);
                      // The count goes up here, so on the first call the next line already sees 1
                      // and refuses that frame with S_FALSE; later calls let theirs pass.
                      if (s->calls++ == 0) s->discontinuity = sample->discontinuity;
                      return s->calls == 1 ? com::kSFalse : com::kSOk;
                  },
                  &seen),
              com::kSOk);
    // Of eight frames the first five never reach the callback. It is called for the other three,
    // refuses one, and two arrive.
    std::vector<std::vector<uint8_t>> frames(8, Frame(true, {TimecodePack(0, 0, 1, 0)}));
    const auto got = Play(frames);
    EXPECT_EQ(seen.calls, 3);
    EXPECT_TRUE(seen.discontinuity);
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(JovrinTest, StartFrameMissedThroughTheInterface) {
    // Start is frame 100, which is 4 s at 25 frames per second. The first frame played is 4 s 1,
    // number 101, so the start has already gone by.
    ASSERT_EQ(control_->SetTimecodeStart(100, 0, 1000), com::kSOk);
    const auto got = Play({Frame(true, {TimecodePack(0, 0, 4, 1)}), Frame(true, {TimecodePack(0, 0, 4, 2)})});
    EXPECT_TRUE(got.empty());
    int32_t passed = -1, dropped = -1;
    // The failure reported here, and not the empty sink alone, tells that the start was missed. It
    // stays until Reset, after which the same call succeeds.
    EXPECT_EQ(control_->GetFrameCounts(&passed, &dropped), com::kEFail);
    EXPECT_EQ(control_->Reset(), com::kSOk);
    EXPECT_EQ(control_->GetFrameCounts(&passed, &dropped), com::kSOk);
}

TEST_F(JovrinTest, FrameInfoFailsInMode3) {
    ASSERT_EQ(control_->SetMode(3, 0, 0, 0, 0), com::kSOk);
    int32_t edge = 0, still = 0, a = 0, b = 0;
    EXPECT_EQ(control_->GetFrameInfo(&edge, &still, &a, &b), com::kEFail);
    // Mode 3 passes everything untouched, the first five frames and frames without packs included.
    const auto got = Play({{1, 2, 3}, {4}});
    EXPECT_EQ(got.size(), 2u);
    // The answer depends on the mode alone: back in mode 2 the call succeeds without another run.
    ASSERT_EQ(control_->SetMode(2, 0, 0, 0, 0), com::kSOk);
    EXPECT_EQ(control_->GetFrameInfo(&edge, &still, &a, &b), com::kSOk);
}

// The clock comes from the graph: set on the graph, handed to the filter, taken back when the filter
// leaves the graph.
TEST_F(JovrinTest, StreamTimeFollowsTheGraphsClock) {
    int64_t time = 0;
    EXPECT_EQ(control_->GetStreamTime(&time), int32_t(0x80040213)); // no clock
    // Lives outside the graph's block, since graph and filter are handed only its address.
    testing::SetClock clock;
    clock.now = 5000000;
    {
        testing::TestGraph graph;
        auto* source = new testing::PushSource(testing::DvType(), {});
        auto* sink = new testing::CollectingSink();
        graph.Add(source, u"Source");
        graph.Add(filter_.Get(), u"Jovrin");
        graph.Add(sink, u"Sink");
        ASSERT_EQ(graph.Connect(source, u"Output", filter_.Get(), u"Input"), com::kSOk);
        ASSERT_EQ(graph.Connect(filter_.Get(), u"Output", sink, u"Input"), com::kSOk);
        graph.SetClock(&clock);
        graph.RunToEnd();
        // The run began with the clock at 5000000, so stream time is the difference, 1234, and not
        // the clock's own reading.
        clock.now = 5000000 + 1234;
        EXPECT_EQ(control_->GetStreamTime(&time), com::kSOk);
        EXPECT_EQ(time, 1234);
        graph.SetClock(nullptr);
        EXPECT_EQ(control_->GetStreamTime(&time), int32_t(0x80040213));
        // Set once more so that the filter has a clock when the block ends. Otherwise the last
        // check would hold merely because of the null clock set above.
        graph.SetClock(&clock);
        source->Release();
        sink->Release();
    }
    EXPECT_EQ(control_->GetStreamTime(&time), int32_t(0x80040213)); // out of the graph: no clock
}

// The input's allocator is the upstream output's: AvSource's six buffers of the frame size. A source
// that is not connected leaves the input without one.
TEST_F(JovrinTest, TheInputAllocatorIsTheUpstreamOutputs) {
    // Starts as a non-null value, so the null check below proves that the failing call writes the
    // pointer.
    void* allocator = &allocator;
    EXPECT_EQ(control_->GetInputAllocator(&allocator), int32_t(0x8004020A));
    EXPECT_EQ(allocator, nullptr);
    testing::FilterLibrary wendrel(PLUGIN_WENDREL);
    Ref<IAvSource> source;
    ASSERT_EQ(wendrel.Create(kClsidAvSource, kIidIAvSource, source.OutVoid()), com::kSOk);
    Ref<::dshow::IBaseFilter> sourceFilter;
    ASSERT_EQ(source->QueryInterface(::dshow::kIidIBaseFilter, sourceFilter.OutVoid()), com::kSOk);
    ::dshow::MediaType type = testing::DvType();
    ASSERT_EQ(source->SetFormat(&type, 144000), com::kSOk);
    {
        testing::TestGraph graph;
        graph.Add(sourceFilter.Get(), u"AvSource");
        graph.Add(filter_.Get(), u"Jovrin");
        ASSERT_EQ(graph.Connect(sourceFilter.Get(), u"Output", filter_.Get(), u"Input"), com::kSOk);
        ASSERT_EQ(control_->GetInputAllocator(&allocator), com::kSOk);
        ASSERT_NE(allocator, nullptr);
        ::dshow::AllocatorProperties granted;
        // The interface hands the allocator out as void*, so this cast must name the very class
        // that was stored.
        ASSERT_EQ(static_cast<::dshow::CMemAllocator*>(allocator)->GetProperties(&granted), 0);
        EXPECT_EQ(granted.buffers, 6);
        EXPECT_EQ(granted.bufferSize, 144000);
    }
    EXPECT_EQ(control_->GetInputAllocator(&allocator), int32_t(0x8004020A)); // disconnected with the graph
}

TEST_F(JovrinTest, RegistrationWritesTheClassOnly) {
    const std::string clsid = "{A974F4C0-E2AA-47FF-AE70-1E721F534BFB}";
    ASSERT_EQ(library_.Register(), com::kSOk);
    EXPECT_EQ(testing::RegistryText("CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), "Both");
    // This is the category under which DirectShow lists its filters. Without an Instance entry
    // there the filter can be created by its class id but is not found by enumeration.
    EXPECT_EQ(
        testing::RegistryText("CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\" + clsid, "CLSID"),
        "<none>");
    ASSERT_EQ(library_.Unregister(), com::kSOk);
    EXPECT_EQ(testing::RegistryText("CLSID\\" + clsid, nullptr), "<none>");
}

TEST(JovrinLibrary, LogsThroughPravelWhenItIsThere) {
    // Has to come before the library is loaded, because loading is when it looks for Pravel: the
    // count is already 1 before any filter is created.
    pravel::Install();
    pravel::PravelSetLevel("Jovrin", 4);
    {
        testing::FilterLibrary library(PLUGIN_JOVRIN);
        EXPECT_EQ(pravel::Initialisations(), 1);
        // Inside the library's block and after it, so that the control is released before the
        // library goes.
        Ref<IJovrinControl> control;
        ASSERT_EQ(library.Create(kClsidJovrin, kIidIJovrinControl, control.OutVoid()), com::kSOk);
        EXPECT_EQ(control->Reset(), com::kSOk);
        const std::vector<pravel::Message> messages = pravel::Messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().text, "Reset() called.");
    }
    EXPECT_EQ(pravel::Initialisations(), 0); // terminated when the library went
    pravel::Uninstall();
}

TEST(JovrinLibrary, WithoutPravelTheDebuggerOutputSaysSo) {
    // Makes the test independent of which test ran before it.
    pravel::Uninstall();
    std::vector<std::string> output;
    // Set before the library is loaded, since the message comes during its short life in the block
    // below.
    win32::SetDebugOutputSink([&](const std::string& text) { output.push_back(text); });
    { testing::FilterLibrary library(PLUGIN_JOVRIN); }
    // The sink refers to the local vector, so it is taken away before that vector is destroyed.
    win32::SetDebugOutputSink({});
    ASSERT_EQ(output.size(), 1u);
    EXPECT_EQ(output[0], " \n Pravel - Could not load pravel.dll \n");
}

} // namespace
} // namespace media::dshow
