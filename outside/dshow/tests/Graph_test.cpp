// The graph stand-in itself: filter names, enumerators falling out of step, and playback of a file made
// by ffmpeg: decoding through the default renderers, completion, pacing with and without a clock, and
// the range set through seeking; interleaved DV through the DV Splitter (damaged frames too) and the
// Infinite Pin Tee; the reference time a test sets.
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/dshow/Devices.h"
#include "outside/dshow/FilterBase.h"
#include "outside/dshow/Graph.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/dshow/StreamClock.h"
#include "outside/win32-ui/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using dshow::Ref;

class GraphStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        com::CoInitialize(nullptr);
        dshow::RegisterSystemClasses();
        ASSERT_EQ(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                        dshow::kIidIGraphBuilder, graph.OutVoid()),
                  com::kSOk);
        char pattern[] = "/tmp/dshow_graph_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        graph.Reset();
        com::CoUninitialize();
        std::filesystem::remove_all(folder_);
    }
    // A 1-second 176 x 144 MPEG-2 program stream at 25 frames per second with an MP2 track; its
    // Windows path (C: stands for the host's root). Made once per process, copied for each test.
    std::u16string MakeClip() {
        const std::string host = folder_ + "/clip.mpg";
        int status = -1;
        std::string printed;
        outsidetool::MadeOnce(
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=176x144:rate=25:duration=1 -f lavfi -i "
            "sine=duration=1 -threads 1 -c:v mpeg2video -c:a mp2 -f vob",
            host, &status, &printed);
        EXPECT_EQ(status, 0) << "ffmpeg is missing or failed (scripts/packages.txt): " << printed;
        std::u16string path = u"C:";
        for (char c : host) path.push_back(c == '/' ? u'\\' : char16_t(c));
        return path;
    }
    std::vector<std::u16string> Names() {
        std::vector<Ref<dshow::IBaseFilter>> filters;
        EXPECT_EQ(dshow::ListFilters(graph.Get(), filters), com::kSOk);
        std::vector<std::u16string> names;
        for (auto& filter : filters) {
            dshow::FilterInfo info;
            filter->QueryFilterInfo(&info);
            if (info.graph) info.graph->Release();
            names.push_back(info.name);
        }
        return names;
    }
    // Runs until completion; the seconds it took, or -1 without completion within 10 s.
    double RunToCompletion() {
        Ref<dshow::IMediaControl> control;
        Ref<dshow::IMediaEvent> events;
        EXPECT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaControl, control), com::kSOk);
        EXPECT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaEvent, events), com::kSOk);
        const auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(control->Run(), com::kSOk);
        int32_t code = 0;
        intptr_t a = 0;
        intptr_t b = 0;
        double seconds = -1;
        while (events->GetEvent(&code, &a, &b, 10000) == com::kSOk) {
            if (code == dshow::kEcComplete) {
                seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
                break;
            }
        }
        control->Stop();
        return seconds;
    }

    // The video renderer of the rendered file gives way to a sample grabber (asked for `wanted`, null
    // for what the decoder gives) that hands every picture to the callback, into a null renderer.
    void GrabPicturesInstead(dshow::ISampleGrabberCB* callback, const dshow::MediaType* wanted) {
        Ref<dshow::IBaseFilter> renderer;
        ASSERT_EQ(graph->FindFilterByName(u"Video Renderer", renderer.Out()), com::kSOk);
        Ref<dshow::IPin> rendererIn;
        ASSERT_EQ(renderer->FindPin(u"Input", rendererIn.Out()), com::kSOk);
        Ref<dshow::IPin> decoded;
        ASSERT_EQ(rendererIn->ConnectedTo(decoded.Out()), com::kSOk);
        ASSERT_EQ(graph->RemoveFilter(renderer.Get()), com::kSOk);
        Ref<dshow::IBaseFilter> grabber;
        ASSERT_EQ(com::CoCreateInstance(dshow::kClsidSampleGrabber, nullptr, com::kClsctxInprocServer,
                                        dshow::kIidIBaseFilter, grabber.OutVoid()),
                  com::kSOk);
        ASSERT_EQ(graph->AddFilter(grabber.Get(), u"Grabber"), com::kSOk);
        Ref<dshow::ISampleGrabber> control;
        ASSERT_EQ(dshow::QueryRef(grabber.Get(), dshow::kIidISampleGrabber, control), com::kSOk);
        if (wanted != nullptr) ASSERT_EQ(control->SetMediaType(wanted), com::kSOk);
        ASSERT_EQ(control->SetCallback(callback, 1), com::kSOk);
        Ref<dshow::IPin> grabberIn;
        Ref<dshow::IPin> grabberOut;
        ASSERT_EQ(grabber->FindPin(u"Input", grabberIn.Out()), com::kSOk);
        ASSERT_EQ(grabber->FindPin(u"Output", grabberOut.Out()), com::kSOk);
        ASSERT_EQ(graph->Connect(decoded.Get(), grabberIn.Get()), com::kSOk);
        ASSERT_EQ(graph->Render(grabberOut.Get()), com::kSOk);
    }

    Ref<dshow::IGraphBuilder> graph;
    std::string folder_; // the host folder of the test's files
};

TEST_F(GraphStandIn, NamesAndEnumerators) {
    auto* a = new dshow::BaseFilter(dshow::kClsidNullRenderer);
    auto* b = new dshow::BaseFilter(dshow::kClsidNullRenderer);
    EXPECT_EQ(graph->AddFilter(a, u"Same"), com::kSOk);
    EXPECT_EQ(graph->AddFilter(b, u"Same"), dshow::kVfwSDuplicateName);
    a->Release();
    b->Release();
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Same", u"Same 0001"}));
    Ref<dshow::IBaseFilter> found;
    EXPECT_EQ(graph->FindFilterByName(u"Other", found.Out()), dshow::kVfwENotFound);
    EXPECT_FALSE(found);

    Ref<dshow::IEnumFilters> list;
    ASSERT_EQ(graph->EnumFilters(list.Out()), com::kSOk);
    dshow::IBaseFilter* first = nullptr;
    ASSERT_EQ(list->Next(1, &first, nullptr), com::kSOk);
    EXPECT_EQ(graph->RemoveFilter(first), com::kSOk);
    first->Release();
    dshow::IBaseFilter* next = nullptr;
    EXPECT_EQ(list->Next(1, &next, nullptr), dshow::kVfwEEnumOutOfSync);
    EXPECT_EQ(list->Reset(), com::kSOk);
    ASSERT_EQ(list->Next(1, &next, nullptr), com::kSOk);
    next->Release();
    EXPECT_EQ(list->Next(1, &next, nullptr), com::kSFalse);
}

TEST_F(GraphStandIn, RenderFilePlaysAtItsPaceOnlyWithAClock) {
    const std::u16string clip = MakeClip();
    ASSERT_EQ(graph->RenderFile(clip.c_str(), nullptr), com::kSOk);
    const std::vector<std::u16string> names = Names();
    for (const char16_t* name : {u"Video Decoder", u"Video Renderer", u"Default DirectSound Device"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << std::u16string(name).size();
    Ref<dshow::IMediaSeeking> seeking;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaSeeking, seeking), com::kSOk);
    int64_t duration = 0;
    ASSERT_EQ(seeking->GetDuration(&duration), com::kSOk);
    EXPECT_NEAR(double(duration) / 1e7, 1.0, 0.1);

    const double paced = RunToCompletion();
    EXPECT_GE(paced, 0.9);
    Ref<dshow::IMediaFilter> timing;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaFilter, timing), com::kSOk);
    Ref<dshow::IReferenceClock> clock;
    ASSERT_EQ(timing->GetSyncSource(clock.Out()), com::kSOk);
    ASSERT_TRUE(clock);
    ASSERT_EQ(timing->SetSyncSource(nullptr), com::kSOk);
    const double free = RunToCompletion();
    EXPECT_GE(free, 0.0);
    EXPECT_LT(free, paced / 2);

    // Stopping in the middle ends every streaming thread; so does releasing a running graph.
    Ref<dshow::IMediaControl> control;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaControl, control), com::kSOk);
    ASSERT_EQ(timing->SetSyncSource(clock.Get()), com::kSOk);
    EXPECT_EQ(control->Run(), com::kSOk);
    EXPECT_EQ(control->Stop(), com::kSOk);
    EXPECT_EQ(control->Run(), com::kSOk);
}

// A test that paces a graph itself sets the reference time: the graph's own clock, a deck's and a
// filter's stream time over it then stand until the test moves them, by exactly what it moves them
// (nothing else, no move back); let run again, the time goes on from where it stood.
TEST_F(GraphStandIn, TheReferenceClocksStandUntilATestMovesThem) {
    struct Running {
        ~Running() { dshow::SetReferenceTimeManualForTesting(false); }
    } running;
    Ref<dshow::IMediaFilter> timing;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaFilter, timing), com::kSOk);
    Ref<dshow::IReferenceClock> own;
    ASSERT_EQ(timing->GetSyncSource(own.Out()), com::kSOk);
    ASSERT_TRUE(own);
    Ref<dshow::IBaseFilter> deck;
    deck.Attach(dshow::MakeSimulatedCamcorder(dshow::CamcorderScript{}));
    Ref<dshow::IReferenceClock> decks;
    ASSERT_EQ(dshow::QueryRef(deck.Get(), dshow::kIidIReferenceClock, decks), com::kSOk);
    dshow::StreamClock stream;
    ASSERT_EQ(stream.SetSyncSource(decks.Get()), com::kSOk);

    dshow::SetReferenceTimeManualForTesting(true);
    const int64_t stood = dshow::ReferenceTime();
    stream.Start();
    const auto times = [&] {
        int64_t graphs = -1, deckTime = -1, streamTime = -1;
        EXPECT_EQ(own->GetTime(&graphs), com::kSOk);
        EXPECT_EQ(decks->GetTime(&deckTime), com::kSOk);
        EXPECT_EQ(stream.StreamTime(&streamTime), com::kSOk);
        return std::array<int64_t, 3>{graphs - stood, deckTime - stood, streamTime};
    };
    EXPECT_EQ(times(), (std::array<int64_t, 3>{0, 0, 0}));
    dshow::AdvanceReferenceTimeForTesting(400000);
    EXPECT_EQ(times(), (std::array<int64_t, 3>{400000, 400000, 400000}));
    dshow::AdvanceReferenceTimeForTesting(0);
    dshow::AdvanceReferenceTimeForTesting(-400000);
    dshow::SetReferenceTimeManualForTesting(true); // already on: it stays where it stands
    EXPECT_EQ(times(), (std::array<int64_t, 3>{400000, 400000, 400000}));

    dshow::SetReferenceTimeManualForTesting(false);
    const int64_t after = dshow::ReferenceTime();
    EXPECT_GE(after, stood + 400000);
    EXPECT_GE(times()[2], after - stood);
}

// Seeking capabilities come from the source: a file can be positioned, and a graph without a
// seeking filter has no answer.
TEST_F(GraphStandIn, SourcesOnFilesSeekAbsolutely) {
    const std::u16string clip = MakeClip();
    Ref<dshow::IMediaSeeking> seeking;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaSeeking, seeking), com::kSOk);
    uint32_t capabilities = dshow::kSeekingCanSeekAbsolute;
    EXPECT_EQ(seeking->CheckCapabilities(&capabilities), com::kENotImpl); // nothing in the graph yet
    EXPECT_EQ(seeking->CheckCapabilities(nullptr), com::kEPointer);
    ASSERT_EQ(graph->RenderFile(clip.c_str(), nullptr), com::kSOk);
    EXPECT_EQ(seeking->CheckCapabilities(&capabilities), com::kSOk);
    EXPECT_EQ(capabilities, dshow::kSeekingCanSeekAbsolute);
}

// Runs and stops from two threads at once while the decoder is fed as fast as it goes: a run must
// not set the decoder up again while the other thread's stop still has the source delivering into it.
TEST_F(GraphStandIn, RunsAndStopsFromTwoThreadsDoNotOverlap) {
    const std::u16string clip = MakeClip();
    ASSERT_EQ(graph->RenderFile(clip.c_str(), nullptr), com::kSOk);
    Ref<dshow::IMediaFilter> timing;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaFilter, timing), com::kSOk);
    ASSERT_EQ(timing->SetSyncSource(nullptr), com::kSOk);
    Ref<dshow::IMediaControl> control;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaControl, control), com::kSOk);
    const auto toggle = [&control] {
        for (int round = 0; round < 20; ++round) {
            EXPECT_EQ(control->Run(), com::kSOk);
            EXPECT_EQ(control->Stop(), com::kSOk);
        }
    };
    std::thread other(toggle);
    toggle();
    other.join();
    // Still whole afterwards: a last run plays to the end.
    EXPECT_GE(RunToCompletion(), 0.0);
}

win32::LResult NotifiedProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                            win32::LParam lParam) {
    return win32::DefWindowProcA(window, message, wParam, lParam);
}

// While the graph runs its connections stay as they are: the source's thread delivers through them
// into the decoder, which must not be disconnected or removed (and freed) under it. Stopped, both work.
TEST_F(GraphStandIn, ConnectionsStayWhileTheGraphRuns) {
    ASSERT_EQ(graph->RenderFile(MakeClip().c_str(), nullptr), com::kSOk);
    Ref<dshow::IBaseFilter> decoder;
    ASSERT_EQ(graph->FindFilterByName(u"Video Decoder", decoder.Out()), com::kSOk);
    Ref<dshow::IPin> input;
    ASSERT_EQ(decoder->FindPin(u"Input", input.Out()), com::kSOk);
    Ref<dshow::IMediaControl> control;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaControl, control), com::kSOk);
    for (const bool paused : {false, true}) {
        EXPECT_EQ(paused ? control->Pause() : control->Run(), com::kSOk);
        EXPECT_EQ(graph->RemoveFilter(decoder.Get()), dshow::kVfwENotStopped) << paused;
        EXPECT_EQ(input->Disconnect(), dshow::kVfwENotStopped) << paused;
        EXPECT_EQ(graph->Disconnect(input.Get()), dshow::kVfwENotStopped) << paused;
        Ref<dshow::IPin> peer;
        EXPECT_EQ(input->ConnectedTo(peer.Out()), com::kSOk) << paused;
        EXPECT_EQ(control->Stop(), com::kSOk);
    }
    // The graph still plays to its end.
    Ref<dshow::IMediaFilter> timing;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaFilter, timing), com::kSOk);
    ASSERT_EQ(timing->SetSyncSource(nullptr), com::kSOk);
    EXPECT_GE(RunToCompletion(), 0.0);
    EXPECT_EQ(input->Disconnect(), com::kSOk);
    EXPECT_EQ(graph->RemoveFilter(decoder.Get()), com::kSOk);
    // Left: the file source, its splitter and the two renderers.
    EXPECT_EQ(Names().size(), 4u);
}

TEST_F(GraphStandIn, EventsArePostedToTheNotifyWindowUntilItIsCleared) {
    win32::WndClassA windowClass;
    windowClass.windowProc = NotifiedProc;
    windowClass.className = "GraphNotified";
    win32::RegisterClassA(&windowClass);
    const win32::Hwnd window =
        win32::CreateWindowExA(0, "GraphNotified", nullptr, 0, 0, 0, 64, 48, 0, 0, nullptr, nullptr);
    ASSERT_NE(window, 0u);
    ASSERT_EQ(graph->RenderFile(MakeClip().c_str(), nullptr), com::kSOk);
    Ref<dshow::IMediaEventEx> events;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaEventEx, events), com::kSOk);
    Ref<dshow::IMediaFilter> timing;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaFilter, timing), com::kSOk);
    ASSERT_EQ(timing->SetSyncSource(nullptr), com::kSOk);
    ASSERT_EQ(events->SetNotifyWindow(dshow::OaHwnd(window), 1123, 42), com::kSOk);
    ASSERT_GE(RunToCompletion(), 0.0);
    win32::Msg message;
    ASSERT_TRUE(win32::PeekMessageA(&message, window, 0, 0, win32::kPmRemove));
    EXPECT_EQ(message.message, 1123u);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 42);
    while (win32::PeekMessageA(&message, window, 0, 0, win32::kPmRemove)) {
    }
    ASSERT_EQ(events->SetNotifyWindow(0, 1123, 42), com::kSOk);
    ASSERT_GE(RunToCompletion(), 0.0);
    EXPECT_FALSE(win32::PeekMessageA(&message, window, 0, 0, win32::kPmRemove));
    win32::DestroyWindow(window);
}

TEST_F(GraphStandIn, TheVideoRendererKeepsItsWindowStateAndRefusesEmptyPictures) {
    ASSERT_EQ(graph->RenderFile(MakeClip().c_str(), nullptr), com::kSOk);
    Ref<dshow::IVideoWindow> video;
    Ref<dshow::IBasicVideo> basic;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIVideoWindow, video), com::kSOk);
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIBasicVideo, basic), com::kSOk);
    EXPECT_EQ(video->put_Owner(77), com::kSOk);
    dshow::OaHwnd owner = 0;
    EXPECT_EQ(video->get_Owner(&owner), com::kSOk);
    EXPECT_EQ(owner, 77);
    EXPECT_EQ(video->SetWindowPosition(0, 0, 0, 0), com::kSOk);
    EXPECT_EQ(video->SetWindowPosition(0, 0, -1, 10), com::kEInvalidArg);
    EXPECT_EQ(basic->SetDestinationPosition(1, 2, 30, 40), com::kSOk);
    struct Case {
        int32_t width;
        int32_t height;
    };
    for (const Case refused : {Case{0, 40}, Case{30, 0}, Case{-5, 40}})
        EXPECT_EQ(basic->SetDestinationPosition(0, 0, refused.width, refused.height), com::kEInvalidArg);
    int32_t place[4] = {};
    EXPECT_EQ(basic->GetDestinationPosition(&place[0], &place[1], &place[2], &place[3]), com::kSOk);
    EXPECT_EQ(place[0], 1);
    EXPECT_EQ(place[1], 2);
    EXPECT_EQ(place[2], 30);
    EXPECT_EQ(place[3], 40);
    EXPECT_EQ(basic->GetDestinationPosition(nullptr, &place[1], &place[2], &place[3]), com::kEPointer);
}

struct Times : dshow::ISampleGrabberCB {
    dshow::HRESULT QueryInterface(const com::GUID&, void**) override { return com::kENoInterface; }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    dshow::HRESULT SampleCB(double, dshow::MediaSample*) override { return com::kSOk; }
    dshow::HRESULT BufferCB(double time, uint8_t*, int32_t length) override {
        std::lock_guard lock(mutex);
        times.push_back(time);
        lengths.push_back(length);
        return com::kSOk;
    }
    std::mutex mutex;
    std::vector<double> times;
    std::vector<int32_t> lengths;
};

TEST_F(GraphStandIn, ARangeAndTheGrabbersPictures) {
    const std::u16string clip = MakeClip();
    ASSERT_EQ(graph->RenderFile(clip.c_str(), nullptr), com::kSOk);
    // The video renderer gives way to a grabber (24-bit pictures) and a null renderer.
    dshow::MediaType wanted;
    wanted.majorType = dshow::kMediaTypeVideo;
    wanted.subtype = dshow::kSubtypeRGB24;
    Times times;
    GrabPicturesInstead(&times, &wanted);

    Ref<dshow::IMediaSeeking> seeking;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaSeeking, seeking), com::kSOk);
    int64_t from = 4000000;
    int64_t to = 8000000;
    ASSERT_EQ(seeking->SetPositions(&from, dshow::kSeekingAbsolutePositioning, &to,
                                    dshow::kSeekingAbsolutePositioning),
              com::kSOk);
    Ref<dshow::IMediaFilter> timing;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaFilter, timing), com::kSOk);
    ASSERT_EQ(timing->SetSyncSource(nullptr), com::kSOk);
    ASSERT_GE(RunToCompletion(), 0.0);
    ASSERT_EQ(times.times.size(), 10u);
    // Times count from the start of the file, whose sound starts a little before the pictures.
    EXPECT_NEAR(times.times.front(), 0.4, 0.02);
    EXPECT_NEAR(times.times.back() - times.times.front(), 0.36, 1e-6);
    // Bottom-up BGR24 rows of 176 x 3 = 528 bytes (already a multiple of 4).
    EXPECT_EQ(times.lengths.front(), 528 * 144);
}

} // namespace

namespace {

// The pin of the filter by name, with a reference.
Ref<dshow::IPin> PinOf(dshow::IBaseFilter* filter, const char16_t* name) {
    Ref<dshow::IPin> pin;
    EXPECT_EQ(filter->FindPin(name, pin.Out()), com::kSOk)
        << std::string(name, name + std::char_traits<char16_t>::length(name));
    return pin;
}

// A deck's interleaved DV renders through the DV Splitter (picture to the DV decoder, sound to the
// audio renderer); an Infinite Pin Tee keeps one output free however many are connected; Reconnect
// makes a connection again between the same pins.
TEST_F(GraphStandIn, InterleavedDvSplitsAndTheInfiniteTeeKeepsAFreeOutput) {
    dshow::CamcorderScript script;
    Ref<dshow::IBaseFilter> deck;
    deck.Attach(dshow::MakeSimulatedCamcorder(script));
    ASSERT_EQ(graph->AddFilter(deck.Get(), u"Deck"), com::kSOk);
    ASSERT_EQ(graph->Render(PinOf(deck.Get(), u"DV A/V Out").Get()), com::kSOk);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Deck", u"DV Splitter", u"Default DirectSound Device",
                                                    u"DV Video Decoder", u"Video Renderer"}));
    Ref<dshow::IBaseFilter> splitter;
    ASSERT_EQ(graph->FindFilterByName(u"DV Splitter", splitter.Out()), com::kSOk);
    Ref<dshow::IPin> sound = PinOf(splitter.Get(), u"AudOut00");
    dshow::MediaType type;
    ASSERT_EQ(sound->ConnectionMediaType(&type), com::kSOk);
    EXPECT_EQ(type.majorType, dshow::kMediaTypeAudio);
    EXPECT_EQ(type.subtype, dshow::kSubtypePcm);
    dshow::FreeMediaType(type);
    Ref<dshow::IPin> renderer;
    ASSERT_EQ(sound->ConnectedTo(renderer.Out()), com::kSOk);
    ASSERT_EQ(graph->Reconnect(renderer.Get()), com::kSOk);
    Ref<dshow::IPin> again;
    EXPECT_EQ(sound->ConnectedTo(again.Out()), com::kSOk);
    EXPECT_EQ(again.Get(), renderer.Get());
    graph->Disconnect(renderer.Get());
    graph->Disconnect(sound.Get());

    Ref<dshow::IBaseFilter> tee;
    ASSERT_EQ(com::CoCreateInstance(dshow::kClsidInfiniteTee, nullptr, com::kClsctxInprocServer,
                                    dshow::kIidIBaseFilter, tee.OutVoid()),
              com::kSOk);
    ASSERT_EQ(graph->AddFilter(tee.Get(), u"Tee"), com::kSOk);
    ASSERT_EQ(graph->Connect(sound.Get(), PinOf(tee.Get(), u"Input").Get()), com::kSOk);
    ASSERT_EQ(graph->Connect(PinOf(tee.Get(), u"Output1").Get(), renderer.Get()), com::kSOk);
    Ref<dshow::IPin> third;
    EXPECT_NE(tee->FindPin(u"Output3", third.Out()), com::kSOk) << "Output2 is still free";
    ASSERT_EQ(graph->Render(PinOf(tee.Get(), u"Output2").Get()), com::kSOk);
    EXPECT_EQ(tee->FindPin(u"Output3", third.Out()), com::kSOk) << "a free output again";
}

// What a grabber was handed, sample by sample.
struct Kept : dshow::ISampleGrabberCB {
    dshow::HRESULT QueryInterface(const com::GUID&, void**) override { return com::kENoInterface; }
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    dshow::HRESULT SampleCB(double, dshow::MediaSample*) override { return com::kSOk; }
    dshow::HRESULT BufferCB(double, uint8_t* bytes, int32_t length) override {
        std::lock_guard lock(mutex);
        samples.emplace_back(bytes, bytes + length);
        return com::kSOk;
    }
    std::mutex mutex;
    std::vector<std::vector<uint8_t>> samples;
};

// The first `bytes` bytes of the DV file that ffmpeg makes (once per process) with `command` at `made`;
// empty, with a failure, when ffmpeg fails or makes fewer.
std::vector<uint8_t> MadeTape(const std::string& command, const std::string& made, size_t bytes) {
    int status = -1;
    std::string printed;
    outsidetool::MadeOnce(command, made, &status, &printed);
    EXPECT_EQ(status, 0) << "ffmpeg is missing or failed (scripts/packages.txt): " << printed;
    std::ifstream in(made, std::ios::binary);
    std::vector<uint8_t> tape((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GE(tape.size(), bytes);
    if (tape.size() < bytes) return {};
    tape.resize(bytes);
    return tape;
}

// Plays the frames of `script` once, in a new graph in `graph`, from a deck into a DV Splitter, whose
// picture and sound each go through a grabber that keeps them into a null renderer; `run` runs the
// graph to its end. Every one of the `frames` frames is to give a picture and a frame's sound.
void SplitTape(Ref<dshow::IGraphBuilder>& graph, dshow::CamcorderScript script,
               const std::function<double()>& run, size_t frames, Kept (&kept)[2]) {
    script.playOnce = true;
    graph.Reset();
    ASSERT_EQ(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                    dshow::kIidIGraphBuilder, graph.OutVoid()),
              com::kSOk);
    Ref<dshow::IBaseFilter> deck;
    deck.Attach(dshow::MakeSimulatedCamcorder(script));
    Ref<dshow::IBaseFilter> splitter;
    ASSERT_EQ(com::CoCreateInstance(dshow::kClsidDvSplitter, nullptr, com::kClsctxInprocServer,
                                    dshow::kIidIBaseFilter, splitter.OutVoid()),
              com::kSOk);
    ASSERT_EQ(graph->AddFilter(deck.Get(), u"Deck"), com::kSOk);
    ASSERT_EQ(graph->AddFilter(splitter.Get(), u"Splitter"), com::kSOk);
    ASSERT_EQ(graph->ConnectDirect(PinOf(deck.Get(), u"DV A/V Out").Get(),
                                   PinOf(splitter.Get(), u"Input").Get(), nullptr),
              com::kSOk);
    const char16_t* outputs[2] = {u"DVVidOut0", u"AudOut00"};
    for (int i = 0; i < 2; ++i) {
        Ref<dshow::IBaseFilter> grabber;
        ASSERT_EQ(com::CoCreateInstance(dshow::kClsidSampleGrabber, nullptr, com::kClsctxInprocServer,
                                        dshow::kIidIBaseFilter, grabber.OutVoid()),
                  com::kSOk);
        ASSERT_EQ(graph->AddFilter(grabber.Get(), i == 0 ? u"Pictures" : u"Sound"), com::kSOk);
        Ref<dshow::ISampleGrabber> control;
        ASSERT_EQ(dshow::QueryRef(grabber.Get(), dshow::kIidISampleGrabber, control), com::kSOk);
        ASSERT_EQ(control->SetCallback(&kept[i], 1), com::kSOk);
        Ref<dshow::IBaseFilter> sink;
        ASSERT_EQ(com::CoCreateInstance(dshow::kClsidNullRenderer, nullptr, com::kClsctxInprocServer,
                                        dshow::kIidIBaseFilter, sink.OutVoid()),
                  com::kSOk);
        ASSERT_EQ(graph->AddFilter(sink.Get(), i == 0 ? u"Picture sink" : u"Sound sink"), com::kSOk);
        ASSERT_EQ(graph->ConnectDirect(PinOf(splitter.Get(), outputs[i]).Get(),
                                       PinOf(grabber.Get(), u"Input").Get(), nullptr),
                  com::kSOk);
        ASSERT_EQ(graph->ConnectDirect(PinOf(grabber.Get(), u"Output").Get(), PinOf(sink.Get(), u"In").Get(),
                                       nullptr),
                  com::kSOk);
    }
    Ref<dshow::IMediaFilter> timing;
    ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaFilter, timing), com::kSOk);
    ASSERT_EQ(timing->SetSyncSource(nullptr), com::kSOk);
    ASSERT_GE(run(), 0.0);
    graph->RemoveFilter(deck.Get());
    ASSERT_EQ(kept[0].samples.size(), frames) << "a picture for every frame";
    ASSERT_EQ(kept[1].samples.size(), frames) << "a frame's sound for every frame";
}

// Eight 525/60 frames of ffmpeg's with a tone go from a deck through the DV Splitter, frames 3 and 5
// damaged at known places. Whatever the damage, every frame gives one picture, its bytes as they came,
// and one frame's sound, as long as the tape's frame held (1,600 samples in the first frame of five,
// 1,602 in the others): the tape's own samples where the demuxer reads them (all but the broken
// block's), silence where it cannot, so that every later frame's sound stays beside its picture.
TEST_F(GraphStandIn, TheDvSplitterGivesEveryDamagedFrameItsPictureAndItsShareOfSound) {
    const std::vector<uint8_t> tape =
        MadeTape("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi "
                 "-i sine=frequency=1000:sample_rate=48000 -frames:v 12 -pix_fmt yuv411p -ac 2 "
                 "-threads 1 -f dv",
                 folder_ + "/tape.dv", size_t(8) * 120000);
    ASSERT_FALSE(tape.empty());
    const int32_t counts[8] = {1600, 1602, 1602, 1602, 1602, 1600, 1602, 1602};
    const auto breaks = [](size_t from, size_t to) {
        return [from, to](uint8_t* frame) { std::fill(frame + from, frame + to, uint8_t(0xFF)); };
    };
    struct Case {
        const char* name;
        std::function<void(uint8_t*)> damage; // of frames 3 and 5; none for the whole tape
        bool silent;                          // the damaged frames' sound cannot be read
    };
    const Case cases[] = {
        {"whole", nullptr, false},
        // The header block: the DSF bit set, so that the demuxer reads a 625/50 frame with its sound.
        {"header", breaks(0, 80), true},
        // Sequence 0's fourth sound block with its AAUX source pack: the demuxer finds the pack in
        // another sequence and reads the frame's 36 samples of that block as they came.
        {"AAUX", breaks(80 * (6 + 16 * 3), 80 * (7 + 16 * 3)), false},
        // Two whole sequences, as a dropout over two tracks: no frame the demuxer can find.
        {"two sequences", breaks(0, 24000), true},
    };
    std::vector<std::vector<uint8_t>> wholeSound;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> frames = tape;
        if (c.damage)
            for (const size_t k : {size_t(3), size_t(5)}) c.damage(frames.data() + k * 120000);
        dshow::CamcorderScript script;
        script.frames = frames;
        Kept kept[2];
        SplitTape(
            graph, script, [this] { return RunToCompletion(); }, 8, kept);
        if (HasFatalFailure()) return;
        for (size_t k = 0; k < 8; ++k) {
            const bool damaged = c.damage && (k == 3 || k == 5);
            EXPECT_TRUE(kept[0].samples[k] ==
                        std::vector<uint8_t>(frames.begin() + std::ptrdiff_t(k) * 120000,
                                             frames.begin() + std::ptrdiff_t(k + 1) * 120000))
                << "frame " << k << ": its bytes as they came";
            ASSERT_EQ(kept[1].samples[k].size(), size_t(counts[k]) * 4) << "frame " << k;
            if (!c.damage) continue;
            const std::vector<uint8_t>& sound = kept[1].samples[k];
            if (damaged && c.silent) {
                EXPECT_EQ(std::count(sound.begin(), sound.end(), 0), std::ptrdiff_t(counts[k]) * 4)
                    << "frame " << k << ": silence";
            } else {
                int32_t unlike = 0; // 16-bit samples that differ from the whole tape's
                for (size_t i = 0; i + 1 < sound.size(); i += 2)
                    unlike += sound[i] != wholeSound[k][i] || sound[i + 1] != wholeSound[k][i + 1] ? 1 : 0;
                EXPECT_LE(unlike, damaged ? 36 : 0) << "frame " << k << ": the tape's sound";
            }
        }
        if (!c.damage) wholeSound = kept[1].samples;
    }
}

// A 625/50 tape from a deck whose media type leaves its sample size at 0: the splitter takes the
// standard from each frame's header (its DSF bit), so the sound is the tape's, 1,920 samples a frame
// of the tone, not a 525/60 frame's share of silence.
TEST_F(GraphStandIn, TheDvSplitterReadsThePalStandardFromTheFrameWhenTheTypeHasNoSampleSize) {
    const std::vector<uint8_t> tape =
        MadeTape("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi "
                 "-i sine=frequency=1000:sample_rate=48000 -frames:v 8 -ac 2 -threads 1 -target pal-dv",
                 folder_ + "/pal.dv", size_t(4) * 144000);
    ASSERT_FALSE(tape.empty());
    dshow::CamcorderScript script;
    script.sampleSize = 144000;
    script.typeWithoutSampleSize = true;
    script.frames = tape;
    Kept kept[2];
    SplitTape(
        graph, script, [this] { return RunToCompletion(); }, 4, kept);
    if (HasFatalFailure()) return;
    for (size_t k = 0; k < 4; ++k) {
        const std::vector<uint8_t>& sound = kept[1].samples[k];
        EXPECT_EQ(sound.size(), size_t(1920) * 4) << "frame " << k;
        EXPECT_LT(std::count(sound.begin(), sound.end(), 0), std::ptrdiff_t(sound.size()) / 2)
            << "frame " << k << ": the tone, not silence";
    }
}

} // namespace

namespace {

// Pictures of widths and heights that are no multiple of 16 (MJPEG), and DV: the video decoder's
// bottom-up 24-bit rows hold, in every column, what ffmpeg decodes through the same bilinear conversion.
TEST_F(GraphStandIn, DecodedPicturesOfEveryWidthAreFfmpegsPixelForPixel) {
    struct Case {
        int32_t width, height;
        const char* codec;
    };
    const Case cases[] = {{318, 242, "mjpeg"}, {322, 242, "mjpeg"}, {324, 238, "mjpeg"},
                          {426, 250, "mjpeg"}, {854, 470, "mjpeg"}, {720, 480, "dvvideo -pix_fmt yuv411p"}};
    for (const Case& c : cases) {
        const std::string dimensions = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(dimensions);
        const std::string host = folder_ + "/width-" + dimensions + ".avi";
        int status = -1;
        std::string printed;
        outsidetool::MadeOnce("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=" + dimensions +
                                  ":rate=25 -frames:v 3 -threads 1 -c:v " + c.codec,
                              host, &status, &printed);
        ASSERT_EQ(status, 0) << "ffmpeg is missing or failed (scripts/packages.txt): " << printed;
        const std::string theirs =
            outsidetool::Run("ffmpeg -nostdin -v error -threads 1 -i '" + host +
                                 "' -sws_flags bilinear -pix_fmt bgr24 -f rawvideo - 2>/dev/null",
                             &status);
        ASSERT_EQ(status, 0);
        const size_t rowBytes = size_t(c.width) * 3;
        ASSERT_EQ(theirs.size(), 3 * rowBytes * size_t(c.height));

        graph.Reset();
        ASSERT_EQ(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                        dshow::kIidIGraphBuilder, graph.OutVoid()),
                  com::kSOk);
        std::u16string path = u"C:";
        for (char ch : host) path.push_back(ch == '/' ? u'\\' : char16_t(ch));
        ASSERT_EQ(graph->RenderFile(path.c_str(), nullptr), com::kSOk);
        Kept pictures;
        GrabPicturesInstead(&pictures, nullptr);
        Ref<dshow::IMediaFilter> timing;
        ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaFilter, timing), com::kSOk);
        ASSERT_EQ(timing->SetSyncSource(nullptr), com::kSOk);
        ASSERT_GE(RunToCompletion(), 0.0);
        ASSERT_EQ(pictures.samples.size(), 3u);
        // The grabber's rows run bottom-up, each padded to 4 bytes.
        const size_t stride = (rowBytes + 3) & ~size_t(3);
        const std::vector<uint8_t>& ours = pictures.samples[1];
        ASSERT_EQ(ours.size(), stride * size_t(c.height));
        size_t differing = 0;
        std::string first;
        for (int32_t y = 0; y < c.height; ++y)
            for (size_t x = 0; x < rowBytes; ++x) {
                const auto mine = char(ours[size_t(c.height - 1 - y) * stride + x]);
                const char reference = theirs[rowBytes * size_t(c.height) + size_t(y) * rowBytes + x];
                if (mine == reference) continue;
                if (differing++ == 0) first = std::to_string(x / 3) + "," + std::to_string(y);
            }
        EXPECT_EQ(differing, 0u) << "first at " << first;
    }
}

} // namespace
