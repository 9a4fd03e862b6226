// Tests of the generic render filter library: its type check (announced subtypes, least picture
// size, a format block), the format list kept by a count of 0, frames handed to the callback or
// consumed without one or held back until due on the graph's clock, and its filter entry.
#include "media/dshow/shared/FilterInterfaces.h"

#include "media/dshow/tests/FilterTesting.h"
#include "outside/dshow/Graph.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace media::dshow {
namespace {

using ::dshow::Ref;

// A video type with a video-information block of the given picture size.
struct VideoType {
    // The format pointer aims at this object's own info member, so a type taken from here is good
    // only while the VideoType lives. The bit count stays 32 whatever the subtype; tests that need
    // a faulty type change one field afterwards.
    VideoType(const ::dshow::Guid& subtype, int32_t width, int32_t height) {
        info.header.size = 40;
        info.header.width = width;
        info.header.height = height;
        info.header.bitCount = 32;
        type.majorType = ::dshow::kMediaTypeVideo;
        type.subtype = subtype;
        type.formatType = ::dshow::kFormatVideoInfo;
        type.formatSize = sizeof info;
        type.format = reinterpret_cast<uint8_t*>(&info);
    }
    // A copied type would still point at the info block of the object it was copied from.
    VideoType(const VideoType&) = delete;
    ::dshow::VideoInfoHeader info;
    ::dshow::MediaType type;
};

class GenericRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both references lead to one filter object: render_ sets its formats and callback,
        // filter_ puts it into a graph.
        ASSERT_EQ(library_.Create(kClsidGenericRender, kIidISetRenderFormat, render_.OutVoid()), com::kSOk);
        ASSERT_EQ(render_->QueryInterface(::dshow::kIidIBaseFilter, filter_.OutVoid()), com::kSOk);
        ASSERT_EQ(filter_->FindPin(u"Input", input_.Out()), com::kSOk);
    }
    void Announce(const ::dshow::Guid& subtype) {
        gdi::BitmapInfoHeader header{};
        header.width = 720; // the stored sizes take no part in the check
        header.height = 480;
        ASSERT_EQ(render_->SetFormats(&header, &subtype, 1), com::kSOk);
    }
    // Asks the pin directly, so the type check runs without a graph or a connection.
    HRESULT Accept(const ::dshow::MediaType& type) { return input_->QueryAccept(&type); }

    // Declared first and therefore destroyed last: the references below are released while the
    // library's code is still loaded.
    testing::FilterLibrary library_{PLUGIN_NORBANE};
    Ref<ISetRenderFormat> render_;
    Ref<::dshow::IBaseFilter> filter_;
    Ref<::dshow::IPin> input_;
};

struct SizeRow {
    int32_t width, height;
    HRESULT accepted;
};

TEST_F(GenericRenderTest, TypeCheckWantsAListedSubtypeAndALeastSize) {
    VideoType listed(::dshow::kSubtypeRGB32, 20, 80);
    EXPECT_EQ(Accept(listed.type), com::kSFalse); // nothing announced yet
    Announce(::dshow::kSubtypeRGB32);
    // The least size goes by each side, not by area: 16 x 100 covers the same 1600 pixels as 20 x
    // 80 and is refused for its width. 20 x 79 misses by one line, and a negative height is
    // refused, not read as its absolute value.
    const SizeRow rows[] = {{20, 80, com::kSOk},
                            {16, 100, com::kSFalse},
                            {20, 79, com::kSFalse},
                            {720, 480, com::kSOk},
                            {720, -480, com::kSFalse}};
    for (const SizeRow& row : rows) {
        VideoType type(::dshow::kSubtypeRGB32, row.width, row.height);
        EXPECT_EQ(Accept(type.type), row.accepted) << row.width << " x " << row.height;
    }
    VideoType other(::dshow::kSubtypeYUY2, 720, 480);
    EXPECT_EQ(Accept(other.type), com::kSFalse);
    VideoType audio(::dshow::kSubtypeRGB32, 720, 480);
    // Subtype, size and format block would all pass here, so the refusal can come only from the
    // major type.
    audio.type.majorType = ::dshow::kMediaTypeAudio;
    EXPECT_EQ(Accept(audio.type), com::kSFalse);
}

TEST_F(GenericRenderTest, AMissingOrShortFormatBlockIsRefused) {
    Announce(::dshow::kSubtypeRGB32);
    VideoType missing(::dshow::kSubtypeRGB32, 720, 480);
    missing.type.format = nullptr;
    missing.type.formatSize = 0;
    EXPECT_EQ(Accept(missing.type), com::kSFalse);
    VideoType cut(::dshow::kSubtypeRGB32, 720, 480);
    // In the usual DirectShow layout the bitmap header starts at byte 48, so 60 bytes still cover
    // its size, width and height. The block is refused even though the fields the size check needs
    // are there; the memory itself stays whole, only the stated size shrinks.
    cut.type.formatSize = 60; // ends inside the bitmap header
    EXPECT_EQ(Accept(cut.type), com::kSFalse);
}

TEST_F(GenericRenderTest, CountZeroKeepsTheList) {
    Announce(::dshow::kSubtypeYUY2);
    // Null pointers are fine with a count of 0. Had this call emptied the list, the type below
    // would be refused, as it is before anything is announced.
    EXPECT_EQ(render_->SetFormats(nullptr, nullptr, 0), com::kSOk);
    VideoType type(::dshow::kSubtypeYUY2, 720, 480);
    EXPECT_EQ(Accept(type.type), com::kSOk);
}

struct Rendered {
    std::vector<std::vector<uint8_t>> frames;
    int32_t width = 0;
};

// Plays the frames from a source into the renderer through a graph.
void Play(::dshow::IBaseFilter* render, ::dshow::IPin* input, const ::dshow::MediaType& type,
          std::vector<std::vector<uint8_t>> frames) {
    // An ASSERT that fails in here leaves only this function; the calling test goes on with its
    // own checks.
    com::CoInitialize(nullptr);
    Ref<::dshow::IGraphBuilder> graph;
    ASSERT_EQ(com::CoCreateInstance(::dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                    ::dshow::kIidIGraphBuilder, graph.OutVoid()),
              com::kSOk);
    // Kept as a plain pointer because results is read from it after the run. Its destructor is
    // private, so the object goes through Release and not through delete.
    auto* source = new testing::PushSource(type, std::move(frames));
    ASSERT_EQ(graph->AddFilter(source, u"Source"), com::kSOk);
    ASSERT_EQ(graph->AddFilter(render, u"Render"), com::kSOk);
    ASSERT_EQ(graph->ConnectDirect(source->Pins()[0].get(), input, nullptr), com::kSOk);
    Ref<::dshow::IMediaControl> control;
    Ref<::dshow::IMediaEvent> events;
    ASSERT_EQ(::dshow::QueryRef(graph.Get(), ::dshow::kIidIMediaControl, control), com::kSOk);
    ASSERT_EQ(::dshow::QueryRef(graph.Get(), ::dshow::kIidIMediaEvent, events), com::kSOk);
    // Without a clock the renderer presents each sample at once.
    Ref<::dshow::IMediaFilter> timing;
    ASSERT_EQ(::dshow::QueryRef(graph.Get(), ::dshow::kIidIMediaFilter, timing), com::kSOk);
    ASSERT_EQ(timing->SetSyncSource(nullptr), com::kSOk);
    ASSERT_EQ(control->Run(), com::kSOk);
    int32_t code = 0;
    // A timeout of -1 waits without limit, until the renderer has seen the end of the stream.
    EXPECT_EQ(events->WaitForCompletion(-1, &code), com::kSOk);
    ASSERT_EQ(control->Stop(), com::kSOk);
    // The source's thread appends to results and StopStreaming joins that thread, so they are read
    // only once the graph has stopped. This loop also serves callers that have no checks of their
    // own.
    for (const HRESULT result : source->results) EXPECT_EQ(result, com::kSOk);
    graph->RemoveFilter(source);
    graph->RemoveFilter(render);
    source->Release();
    com::CoUninitialize();
}

TEST_F(GenericRenderTest, FramesGoToTheCallbackWithTheConnectedHeader) {
    Announce(::dshow::kSubtypeRGB32);
    VideoType type(::dshow::kSubtypeRGB32, 32, 96);
    Rendered rendered;
    // The lambda captures nothing, so it can be passed as a plain function pointer; its state
    // travels through the user pointer.
    ASSERT_EQ(render_->SetCallback(
                  [](const uint8_t* frame, int32_t length, const gdi::BitmapInfoHeader* header, void* user) {
                      auto* seen = static_cast<Rendered*>(user);
                      // Copies the bytes, so the comparison after the run does not depend on the
                      // sample's buffer.
                      seen->frames.emplace_back(frame, frame + length);
                      seen->width = header->width;
                      return 7; // not read
                  },
                  &rendered),
              com::kSOk);
    // Frames of 3 and 2 bytes are far smaller than a 32 x 96 picture: the callback gets each
    // sample's own length, not one worked out from the header. Play also expects every delivery to
    // succeed, so the callback's 7 must not come back as its result.
    Play(filter_.Get(), input_.Get(), type.type, {{1, 2, 3}, {4, 5}});
    EXPECT_EQ(rendered.frames, (std::vector<std::vector<uint8_t>>{{1, 2, 3}, {4, 5}}));
    // 32 is the connected type's width; the announced header said 720.
    EXPECT_EQ(rendered.width, 32);
}

TEST_F(GenericRenderTest, WithoutACallbackFramesAreConsumed) {
    Announce(::dshow::kSubtypeRGB32);
    VideoType type(::dshow::kSubtypeRGB32, 32, 96);
    // The checks are those inside Play: three deliveries that each succeed, and a stream that
    // reaches its end.
    Play(filter_.Get(), input_.Get(), type.type, {{1}, {2}, {3}});
}

// With the graph's clock a sample waits for its time: one due in an hour is still waiting when the graph
// stops, and the stop ends the wait without rendering it.
TEST_F(GenericRenderTest, ASampleWaitsForItsTimeOnTheGraphsClock) {
    Announce(::dshow::kSubtypeRGB32);
    VideoType type(::dshow::kSubtypeRGB32, 32, 96);
    int rendered = 0;
    ASSERT_EQ(render_->SetCallback(
                  [](const uint8_t*, int32_t, const gdi::BitmapInfoHeader*, void* user) {
                      ++*static_cast<int*>(user);
                      return 0;
                  },
                  &rendered),
              com::kSOk);
    auto* source = new testing::PushSource(type.type, {{1}});
    // Set before the graph runs, since the streaming thread calls it. Times count in units of 100
    // ns, so 36,000,000,000 is 3600 seconds and the 400,000 added for the stop is 40 ms.
    source->before = [](size_t, ::dshow::StreamSample& sample) {
        sample.time = 36000000000; // an hour on
        sample.stop = sample.time + 400000;
    };
    {
        // Unlike Play, this leaves the graph's clock as it is; with the clock set to null the
        // sample would be rendered at once. The scope ends the graph before the results are read.
        testing::TestGraph graph;
        graph.Add(source, u"Source");
        graph.Add(filter_.Get(), u"Render");
        ASSERT_EQ(graph.Connect(source, u"Output", filter_.Get(), u"Input"), com::kSOk);
        ASSERT_EQ(graph.Control()->Run(), com::kSOk);
        // Stops without waiting for completion, which would take the full hour.
        ASSERT_EQ(graph.Control()->Stop(), com::kSOk);
    }
    // A plain int is enough: the graph has stopped, so no callback can still be counting.
    EXPECT_EQ(rendered, 0);
    // The one delivery reports the stop to the source as an error, so a sample dropped this way
    // can be told from a rendered one.
    EXPECT_EQ(source->results, std::vector<HRESULT>{::dshow::kVfwEWrongState});
    // Gives up the test's own reference last, as results belongs to the source.
    source->Release();
}

TEST_F(GenericRenderTest, RegistrationWritesTheFilterEntry) {
    // Writes to the registry programRegistry sets up for this program, not to the user's.
    ASSERT_EQ(library_.Register(), com::kSOk);
    EXPECT_EQ(
        testing::RegistryText(
            "CLSID\\{083863F1-70DE-11D0-BD40-00A0C911CE86}\\Instance\\{0D756DB8-E9F2-4FB3-BC4D-DD0C5513C02D}",
            "FriendlyName"),
        "Generic Render");
    EXPECT_EQ(testing::RegistryText("CLSID\\{0D756DB8-E9F2-4FB3-BC4D-DD0C5513C02D}\\InprocServer32",
                                    "ThreadingModel"),
              "Both");
    ASSERT_EQ(library_.Unregister(), com::kSOk);
    // A null name reads the key's default value.
    EXPECT_EQ(testing::RegistryText("CLSID\\{0D756DB8-E9F2-4FB3-BC4D-DD0C5513C02D}", nullptr), "<none>");
}

} // namespace
} // namespace media::dshow
