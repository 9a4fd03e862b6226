// Tests of the DvPlayTee filter library through a graph: every sample to "Capture", "Preview" at most
// every 30th and never while its last sample is held, sooner behind a capture backlog when the host
// made the fast-preview event, forced by a media start time of 1, preview samples without times and
// marked as discontinuities, the end of the stream on both outputs without an input, the state in
// pause, both outputs offering the input's allocator, and its filter entry.
#include "media/dshow/shared/FilterInterfaces.h"

#include "media/dshow/tests/FilterTesting.h"
#include "outside/dshow/MediaSample.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/win32/files/Kernel.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace media::dshow {
namespace {

using ::dshow::Ref;

const char kFastPreview[] = "CorvaneMarquel:Tavolen:FastPreviewWhileTransmitting";

std::vector<std::vector<uint8_t>> Numbered(size_t count) {
    std::vector<std::vector<uint8_t>> samples;
    for (size_t i = 0; i < count; ++i) samples.push_back({uint8_t(i), uint8_t(i >> 8)});
    return samples;
}

size_t IndexOf(const testing::CollectingSink::Received& received) {
    return size_t(received.bytes[0]) | size_t(received.bytes[1]) << 8;
}

// The tee between a source of numbered samples and two collecting sinks.
class TeeGraph {
public:
    TeeGraph(const testing::FilterLibrary& library, size_t count, bool connectInput = true) {
        EXPECT_EQ(library.Create(kClsidDvPlayTee, ::dshow::kIidIBaseFilter, tee.OutVoid()), com::kSOk);
        source = new testing::PushSource(testing::DvType(), Numbered(count));
        capture = new testing::CollectingSink();
        preview = new testing::CollectingSink();
        graph.Add(source, u"Source");
        graph.Add(tee.Get(), u"Tee");
        graph.Add(capture, u"Capture sink");
        graph.Add(preview, u"Preview sink");
        if (connectInput) {
            EXPECT_EQ(graph.Connect(source, u"Output", tee.Get(), u"Input"), com::kSOk);
        }
    }
    TeeGraph(const TeeGraph&) = delete;
    ~TeeGraph() {
        source->Release();
        capture->Release();
        preview->Release();
    }
    void ConnectOutputs() {
        EXPECT_EQ(graph.Connect(tee.Get(), u"Capture", capture, u"Input"), com::kSOk);
        EXPECT_EQ(graph.Connect(tee.Get(), u"Preview", preview, u"Input"), com::kSOk);
    }

    testing::TestGraph graph;
    Ref<::dshow::IBaseFilter> tee;
    testing::PushSource* source;
    testing::CollectingSink* capture;
    testing::CollectingSink* preview;
};

class DvPlayTeeTest : public ::testing::Test {
protected:
    testing::FilterLibrary library_{PLUGIN_PLESSAN};
};

TEST_F(DvPlayTeeTest, PreviewAtMostEvery30thAndNoneWhileHeld) {
    {
        TeeGraph tee(library_, 90);
        tee.ConnectOutputs();
        tee.preview->holdSamples = true; // the first preview sample is never let go
        tee.graph.RunToEnd();
        EXPECT_EQ(tee.capture->Samples().size(), 90u);
        const auto previews = tee.preview->Samples();
        ASSERT_EQ(previews.size(), 1u);
        EXPECT_EQ(IndexOf(previews[0]), 29u);
        tee.preview->LetGo();
    }
    TeeGraph tee(library_, 90);
    tee.ConnectOutputs();
    tee.graph.RunToEnd();
    const auto previews = tee.preview->Samples();
    ASSERT_GE(previews.size(), 1u);
    ASSERT_LE(previews.size(), 3u);
    EXPECT_EQ(IndexOf(previews[0]), 29u);
    for (size_t i = 1; i < previews.size(); ++i)
        EXPECT_GE(IndexOf(previews[i]) - IndexOf(previews[i - 1]), 30u);
}

TEST_F(DvPlayTeeTest, PreviewSamplesCarryNoTimesAndAreDiscontinuities) {
    TeeGraph tee(library_, 30);
    tee.ConnectOutputs();
    tee.source->before = [](size_t, ::dshow::StreamSample& sample) { sample.syncPoint = true; };
    tee.graph.RunToEnd();
    const auto previews = tee.preview->Samples();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_FALSE(previews[0].sample.hasTimes);
    EXPECT_TRUE(previews[0].sample.discontinuity);
    EXPECT_TRUE(previews[0].sample.syncPoint);
    const auto captured = tee.capture->Samples();
    ASSERT_EQ(captured.size(), 30u);
    EXPECT_TRUE(captured[29].sample.hasTimes);
    EXPECT_EQ(captured[29].sample.time, 29 * 400000);
    EXPECT_FALSE(captured[29].sample.discontinuity);
    EXPECT_EQ(captured[29].bytes, previews[0].bytes);
}

TEST_F(DvPlayTeeTest, MediaStartOneForcesAPreview) {
    TeeGraph tee(library_, 10);
    tee.ConnectOutputs();
    tee.source->before = [](size_t i, ::dshow::StreamSample& sample) {
        if (i == 3) sample.mediaStart = 1;
    };
    tee.graph.RunToEnd();
    const auto previews = tee.preview->Samples();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(IndexOf(previews[0]), 3u);
}

// With the host's event, a backlog of 6 samples waiting at "Capture" sends the next one to "Preview".
// The capture sink holds up the first sample, so the backlog grows by one with each later sample.
TEST_F(DvPlayTeeTest, CaptureBacklogReleasesAPreviewWithTheFastPreviewEvent) {
    for (const bool fast : {true, false}) {
        const win32::Handle event = fast ? win32::CreateEventA(nullptr, true, false, kFastPreview) : nullptr;
        TeeGraph tee(library_, 20);
        tee.ConnectOutputs();
        tee.preview->holdSamples = true;
        tee.capture->CloseGate();
        testing::CollectingSink* capture = tee.capture;
        tee.source->before = [capture](size_t i, ::dshow::StreamSample&) {
            if (i == 1) capture->WaitFor(1); // the first sample is inside the capture sink
            if (i == 19) capture->OpenGate();
        };
        tee.graph.RunToEnd();
        const auto previews = tee.preview->Samples();
        if (fast) {
            ASSERT_EQ(previews.size(), 1u);
            EXPECT_EQ(IndexOf(previews[0]), 6u); // samples 1 to 6 waiting
        } else {
            EXPECT_TRUE(previews.empty()) << "threshold 100, fewer than 30 samples";
        }
        EXPECT_EQ(tee.capture->Samples().size(), 20u);
        tee.preview->LetGo();
        if (event != nullptr) win32::CloseHandle(event);
    }
}

TEST_F(DvPlayTeeTest, WithoutAnInputBothOutputsEndAtOnce) {
    // The outputs connect only while the input is, so the input goes after them.
    TeeGraph tee(library_, 0);
    tee.ConnectOutputs();
    Ref<::dshow::IPin> input;
    ASSERT_EQ(tee.tee->FindPin(u"Input", input.Out()), com::kSOk);
    Ref<::dshow::IPin> upstream;
    ASSERT_EQ(input->ConnectedTo(upstream.Out()), com::kSOk);
    ASSERT_EQ(upstream->Disconnect(), com::kSOk);
    ASSERT_EQ(input->Disconnect(), com::kSOk);
    // Both sinks see the end of the stream, or the run would not complete.
    ASSERT_EQ(tee.graph.Control()->Pause(), com::kSOk);
    Ref<::dshow::IMediaFilter> media;
    ASSERT_EQ(tee.tee->QueryInterface(::dshow::kIidIMediaFilter, media.OutVoid()), com::kSOk);
    ::dshow::FilterState state = ::dshow::kStateStopped;
    EXPECT_EQ(media->GetState(0, &state), int32_t(0x00040268));
    EXPECT_EQ(state, ::dshow::kStatePaused);
    ASSERT_EQ(tee.graph.Control()->Stop(), com::kSOk);
    tee.graph.RunToEnd();
    EXPECT_EQ(media->GetState(0, &state), com::kSOk);
    EXPECT_EQ(state, ::dshow::kStateStopped);
}

// DV types of three subtypes: the tee passes any on, as long as its ends agree on one.
::dshow::MediaType DvOf(uint32_t code) {
    ::dshow::MediaType type = testing::DvType();
    type.subtype = ::dshow::FourCCSubtype(code);
    return type;
}
constexpr uint32_t kDvsd = 0x64737664, kDv25 = 0x35327664, kDvhd = 0x64687664; // 'dvsd', 'dv25', 'dvhd'

// The subtypes' codes a pin enumerates, in order.
std::vector<uint32_t> Enumerated(::dshow::IPin* pin) {
    std::vector<uint32_t> codes;
    Ref<::dshow::IEnumMediaTypes> types;
    EXPECT_EQ(pin->EnumMediaTypes(types.Out()), com::kSOk);
    for (::dshow::MediaType* next = nullptr; types && types->Next(1, &next, nullptr) == com::kSOk;) {
        codes.push_back(next->subtype.data1);
        ::dshow::DeleteMediaType(next);
    }
    return codes;
}

uint32_t ConnectionCode(::dshow::IBaseFilter* filter, const char16_t* name) {
    Ref<::dshow::IPin> pin;
    EXPECT_EQ(filter->FindPin(name, pin.Out()), com::kSOk);
    ::dshow::MediaType type;
    if (!pin || pin->ConnectionMediaType(&type) != com::kSOk) return 0;
    const uint32_t code = type.subtype.data1;
    ::dshow::FreeMediaType(type);
    return code;
}

// The outputs negotiate through the input: without it they answer the not-connected error; with it
// they offer the input's type and then the upstream pin's, take a type the upstream pin can give and
// the other output's downstream pin takes (connecting the input again to it), and refuse the others.
TEST_F(DvPlayTeeTest, OutputsNegotiateThroughTheInput) {
    Ref<::dshow::IBaseFilter> tee;
    ASSERT_EQ(library_.Create(kClsidDvPlayTee, ::dshow::kIidIBaseFilter, tee.OutVoid()), com::kSOk);
    auto* source = new testing::PushSource({DvOf(kDvsd), DvOf(kDv25)}, Numbered(5));
    auto* capture = new testing::CollectingSink(::dshow::FourCCSubtype(kDv25)); // takes 'dv25' only
    auto* preview = new testing::CollectingSink();
    auto* other = new testing::CollectingSink(::dshow::FourCCSubtype(kDvhd)); // 'dvhd' only
    {
        testing::TestGraph graph;
        graph.Add(source, u"Source");
        graph.Add(tee.Get(), u"Tee");
        graph.Add(capture, u"Capture sink");
        graph.Add(preview, u"Preview sink");
        graph.Add(other, u"Other sink");
        Ref<::dshow::IPin> output, sink;
        ASSERT_EQ(tee->FindPin(u"Capture", output.Out()), com::kSOk);
        ASSERT_EQ(preview->FindPin(u"Input", sink.Out()), com::kSOk);
        // No input: nothing offered, and a type asked for answers the not-connected error.
        EXPECT_EQ(Enumerated(output.Get()), std::vector<uint32_t>{});
        const ::dshow::MediaType dvsd = DvOf(kDvsd);
        EXPECT_EQ(output->Connect(sink.Get(), &dvsd), ::dshow::kVfwENotConnected);
        ASSERT_EQ(graph.Connect(source, u"Output", tee.Get(), u"Input"), com::kSOk);
        EXPECT_EQ(ConnectionCode(tee.Get(), u"Input"), kDvsd);
        EXPECT_EQ(Enumerated(output.Get()), (std::vector<uint32_t>{kDvsd, kDvsd, kDv25}));
        // 'dv25' for the capture sink: the input is connected again with it.
        ASSERT_EQ(graph.Connect(tee.Get(), u"Capture", capture, u"Input"), com::kSOk);
        EXPECT_EQ(ConnectionCode(tee.Get(), u"Capture"), kDv25);
        EXPECT_EQ(ConnectionCode(tee.Get(), u"Input"), kDv25);
        EXPECT_EQ(ConnectionCode(source, u"Output"), kDv25);
        EXPECT_EQ(Enumerated(output.Get()), (std::vector<uint32_t>{kDv25, kDvsd, kDv25}));
        // A type the upstream pin cannot give, or the capture sink cannot take, is refused.
        EXPECT_NE(graph.Connect(tee.Get(), u"Preview", other, u"Input"), com::kSOk);
        Ref<::dshow::IPin> previewOutput;
        ASSERT_EQ(tee->FindPin(u"Preview", previewOutput.Out()), com::kSOk);
        EXPECT_EQ(previewOutput->Connect(sink.Get(), &dvsd), ::dshow::kVfwETypeNotAccepted);
        EXPECT_EQ(ConnectionCode(tee.Get(), u"Input"), kDv25);
        // Any type is good to the preview sink: it gets the input's.
        ASSERT_EQ(graph.Connect(tee.Get(), u"Preview", preview, u"Input"), com::kSOk);
        EXPECT_EQ(ConnectionCode(tee.Get(), u"Preview"), kDv25);
        graph.RunToEnd();
    }
    EXPECT_EQ(capture->Samples().size(), 5u);
    for (auto* filter :
         {static_cast<::dshow::BaseFilter*>(source), static_cast<::dshow::BaseFilter*>(capture),
          static_cast<::dshow::BaseFilter*>(preview), static_cast<::dshow::BaseFilter*>(other)})
        filter->Release();
}

TEST_F(DvPlayTeeTest, RegistrationWritesThreePins) {
    const std::string filterKey =
        "CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\{2993E5DD-6A61-4776-B0FC-AFC4BE152D7C}";
    ASSERT_EQ(library_.Register(), com::kSOk);
    EXPECT_EQ(testing::RegistryText(filterKey, "FriendlyName"), "DvPlayTee");
    EXPECT_EQ(testing::RegistryNumber(filterKey, "Merit"), 0x200000u);
    EXPECT_EQ(testing::RegistryNumber(filterKey + "\\Pins\\Input", "Direction"), 0u);
    EXPECT_EQ(testing::RegistryNumber(filterKey + "\\Pins\\Capture", "Direction"), 1u);
    EXPECT_EQ(testing::RegistryNumber(filterKey + "\\Pins\\Preview", "Direction"), 1u);
    EXPECT_EQ(library_.CanUnloadNow(), com::kSOk);
    ASSERT_EQ(library_.Unregister(), com::kSOk);
}

} // namespace
} // namespace media::dshow

namespace media::dshow {
namespace {

// Answers 0 with a four-byte frame the given number of times, then "no more".
class CountingReader final : public IAvSourceDataReader {
public:
    explicit CountingReader(int frames) : left_(frames) {}
    int32_t Start() override { return 0; }
    int32_t Stop() override { return 0; }
    int32_t FillSample(::dshow::MediaSample* sample) override {
        if (left_-- <= 0) return int32_t(0x80040209);
        uint8_t* bytes = nullptr;
        sample->GetPointer(&bytes);
        std::memset(bytes, 0xD5, 4);
        sample->SetActualDataLength(4);
        return 0;
    }
    int32_t Unused() override { return -1; }

private:
    int left_;
};

// Both outputs carry the input's buffers: their downstream pins are told the allocator of AvSource's
// output (six buffers of the frame size), and the frames arrive at "Capture" from it.
TEST_F(DvPlayTeeTest, BothOutputsOfferTheInputsAllocator) {
    testing::FilterLibrary wendrel(PLUGIN_WENDREL);
    Ref<IAvSource> source;
    ASSERT_EQ(wendrel.Create(kClsidAvSource, kIidIAvSource, source.OutVoid()), com::kSOk);
    Ref<::dshow::IBaseFilter> sourceFilter, tee;
    ASSERT_EQ(source->QueryInterface(::dshow::kIidIBaseFilter, sourceFilter.OutVoid()), com::kSOk);
    ASSERT_EQ(library_.Create(kClsidDvPlayTee, ::dshow::kIidIBaseFilter, tee.OutVoid()), com::kSOk);
    ::dshow::MediaType type = testing::DvType();
    ASSERT_EQ(source->SetFormat(&type, 144000), com::kSOk);
    CountingReader reader(3);
    ASSERT_EQ(source->SetDataReader(&reader), com::kSOk);
    testing::SetClock clock;
    auto* capture = new testing::CollectingSink();
    auto* preview = new testing::CollectingSink();
    {
        testing::TestGraph graph;
        graph.Add(sourceFilter.Get(), u"AvSource");
        graph.Add(tee.Get(), u"Tee");
        graph.Add(capture, u"Capture sink");
        graph.Add(preview, u"Preview sink");
        graph.SetClock(&clock);
        ASSERT_EQ(graph.Connect(sourceFilter.Get(), u"Output", tee.Get(), u"Input"), com::kSOk);
        ASSERT_EQ(graph.Connect(tee.Get(), u"Capture", capture, u"Input"), com::kSOk);
        ASSERT_EQ(graph.Connect(tee.Get(), u"Preview", preview, u"Input"), com::kSOk);
        const std::shared_ptr<::dshow::CMemAllocator> shared = capture->Pins()[0]->Allocator();
        ASSERT_NE(shared, nullptr);
        EXPECT_EQ(preview->Pins()[0]->Allocator(), shared);
        ::dshow::AllocatorProperties granted;
        ASSERT_EQ(shared->GetProperties(&granted), 0);
        EXPECT_EQ(granted.buffers, 6);
        EXPECT_EQ(granted.bufferSize, 144000);
        graph.RunToEnd();
    }
    const auto got = capture->Samples();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].bytes, std::vector<uint8_t>(4, 0xD5));
    capture->Release();
    preview->Release();
}

} // namespace
} // namespace media::dshow
