// The video graph helpers over graphs of test filters and the stand-in's system filters: names of the
// standard filters, finders, pins, surgery around renderers and mixers, the grabber's format, dumps,
// the Windows Media test (files made by ffmpeg) and the grabber callback.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/transcode/dshow/DirectShowUtils.h"
#include "dvd/transcode/tests/DshowTestSupport.h"
#include "outside/win32/Registry.h"

using namespace DirectShowUtils;
using dshowtest::MakeFilter;
using dshowtest::Named;
using dshowtest::PeerFilterName;
using dshowtest::Pin;
using dshowtest::PinSpec;

namespace {

const dshow::Guid kVideo = dshow::kMediaTypeVideo;
const dshow::Guid kAudio = dshow::kMediaTypeAudio;

// The HRESULT of the COM error a call raised; 0 when it raised none.
template <class Call> com::HRESULT ComErrorOf(Call&& call) {
    // Only COM errors are turned into a value; an exception of another type leaves the helper and
    // fails the test. A call that raises nothing gives 0, so a comparison with an expected failure
    // code fails as well.
    try {
        call();
    } catch (const com::_com_error& error) {
        return error.Error();
    }
    return 0;
}

// Fixture for the graph helpers. `graph` comes from the base fixture, and the tests build small
// chains in it with MakeFilter and Link, run one helper, then read the result back through names
// and peers.
class GraphUtils : public dshowtest::GraphDrive {
protected:
    // Borrowed pointer: the fixture's `graph` keeps the reference, so callers must not release it.
    dshow::IGraphBuilder* G() { return graph.Get(); }
    void Link(dshow::IBaseFilter* from, const char16_t* out, dshow::IBaseFilter* to, const char16_t* in) {
        // A failed ASSERT leaves only Link, not the test that called it; the test then runs on
        // with the two pins unlinked and later checks fail too.
        ASSERT_EQ(G()->Connect(Pin(from, out).Get(), Pin(to, in).Get()), com::kSOk);
    }
    // Names come in the graph's enumeration order, and the tests compare whole vectors, so a
    // changed order fails them just like a missing filter.
    std::vector<std::u16string> FilterNames() {
        std::vector<std::u16string> names;
        Ref<dshow::IEnumFilters> list;
        EXPECT_EQ(G()->EnumFilters(list.Out()), com::kSOk);
        dshow::IBaseFilter* filter = nullptr;
        // The fetched count may be null because one filter is asked for at a time; the loop ends
        // at the first result other than S_OK.
        while (list->Next(1, &filter, nullptr) == com::kSOk) {
            dshow::FilterInfo info;
            filter->QueryFilterInfo(&info);
            // QueryFilterInfo hands out the graph with a reference of its own, which the caller
            // has to give back. Without this the graph would outlive the test.
            if (info.graph) info.graph->Release();
            names.push_back(info.name);
            // The reference that Next added for this filter; the name has already been copied.
            filter->Release();
        }
        return names;
    }
    // Writes the switch that DumpGraph obeys. Until the first call the test has not written the
    // value, which is a case of its own in the dump test.
    void SetDumpGraphs(uint32_t value) {
        win32::HKey key = nullptr;
        ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, "SOFTWARE\\Tesmar\\Testing", &key), 0u);
        // The data is passed as raw bytes, so the length has to be the 4 bytes of the uint32_t.
        ASSERT_EQ(win32::RegSetValueExA(key, "DumpGraphs", 0, win32::kRegDword,
                                        reinterpret_cast<const uint8_t*>(&value), 4),
                  0u);
        win32::RegCloseKey(key);
    }
    // Reads in binary so that line ends are compared as written. A missing file gives an empty
    // string, which then fails the comparison instead of raising an error.
    static std::string ReadHost(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(GraphUtils, StandardFiltersGoInUnderTheirNames) {
    Ref<IBaseFilter> filter;
    // One reference serves all five calls. The graph keeps each added filter, so the earlier ones
    // can still be found by name once `filter` points to the next.
    AddNullRenderer(G(), filter);
    AddSampleGrabber(G(), filter);
    AddOverlayMixer(G(), 1, filter);
    AddOverlayMixer(G(), 2, filter);
    // The file has to exist before the reader is added: a missing one raises an error, as the next
    // test shows.
    MakeHostFile("clip.mpg", "bytes");
    AddAsyncFileReader(G(), u"T:\\clip.mpg", filter);
    const struct {
        const char16_t* name;
        const com::GUID& clsid;
    } rows[] = {
        {u"Null Renderer (S)", dshow::kClsidNullRenderer},
        {u"Sample Grabber (S)", dshow::kClsidSampleGrabber},
        {u"Overlay Mixer (S)", dshow::kClsidOverlayMixer},
        {u"Overlay Mixer 2 (S)", dshow::kClsidOverlayMixer2},
        {u"Async File Reader (S)", dshow::kClsidAsyncReader},
    };
    for (const auto& row : rows) {
        Ref<IBaseFilter> found = Named(G(), row.name);
        // The message prints only the length of the name, for example 21 for the file reader.
        ASSERT_TRUE(found)
            << std::string(row.name, row.name + std::char_traits<char16_t>::length(row.name)).size();
        com::GUID clsid;
        // The name alone could be given to a filter of another class, so the class id is asked
        // from the filter itself.
        found->GetClassID(&clsid);
        EXPECT_EQ(com::GuidToString(clsid), com::GuidToString(row.clsid));
    }
    // The loop compares filters with the constants and would not notice a constant that changed
    // together with its class. The literal text pins two of them down.
    EXPECT_EQ(com::GuidToString(dshow::kClsidNullRenderer), "{C1F400A4-3F08-11D3-9F0B-006008039E37}");
    EXPECT_EQ(com::GuidToString(dshow::kClsidOverlayMixer2), "{A0025E90-E45B-11D1-ABE9-00A0C905F375}");
    Ref<IBaseFilter> file;
    EXPECT_TRUE(FindFileSource(G(), file));
    // Compares pointers: the finder must return the very filter in the graph, not an equal one.
    EXPECT_EQ(file.Get(), Named(G(), u"Async File Reader (S)").Get());
    Ref<IBaseFilter> grabber;
    EXPECT_TRUE(FindSampleGrabber(G(), grabber));
    Ref<IBaseFilter> mixer;
    EXPECT_TRUE(FindOverlayMixer(G(), mixer));
    // Both mixers are in the graph and the finder returns the first kind. That one was also added
    // first, so this check does not tell whether kind or order decides.
    EXPECT_EQ(mixer.Get(), Named(G(), u"Overlay Mixer (S)").Get());
}

TEST_F(GraphUtils, FailedCreationsRaiseTheirResult) {
    Ref<IBaseFilter> filter;
    // 0x80070002 is Win32 error 2, file not found, wrapped as an HRESULT.
    EXPECT_EQ(ComErrorOf([&] { AddAsyncFileReader(G(), u"T:\\missing.mpg", filter); }), int32_t(0x80070002));
    // The failed call must not leave a reader without a file behind in the graph.
    EXPECT_FALSE(Named(G(), u"Async File Reader (S)"));
    // From here on creating a null renderer fails, so this has to follow whatever needs the class.
    com::UnregisterInprocClass(dshow::kClsidNullRenderer);
    EXPECT_EQ(ComErrorOf([&] { AddNullRenderer(G(), filter); }), com::kRegdbEClassNotReg);
    // The class is still unregistered, so getting the pointer error rather than the class error
    // shows that the null graph is noticed before creation.
    EXPECT_EQ(ComErrorOf([&] { AddNullRenderer(nullptr, filter); }), com::kEPointer);
}

TEST_F(GraphUtils, PinsByDirectionAndIndex) {
    // Second, raw access to the same filter, used below to make its pin enumeration fail. `filter`
    // holds the reference.
    dshowtest::TestFilter* made = nullptr;
    // Directions alternate so that an index within one direction differs from the place in the
    // filter: i1 is the fourth pin but input 1, and o1 is the third pin but output 1.
    Ref<IBaseFilter> filter = MakeFilter(G(), u"F",
                                         {{dshow::kPinOutput, u"o0", kVideo, dshow::kSubtypeRGB32},
                                          {dshow::kPinInput, u"i0"},
                                          {dshow::kPinOutput, u"o1", kAudio},
                                          {dshow::kPinInput, u"i1"}},
                                         &made);
    const struct {
        bool input;
        int32_t index;
        const char16_t* name; // null: none
    } rows[] = {{true, 0, u"i0"},  {true, 1, u"i1"},  {true, 2, nullptr},
                {false, 0, u"o0"}, {false, 1, u"o1"}, {false, 2, nullptr}};
    for (const auto& row : rows) {
        Ref<IPin> pin =
            row.input ? GetInputPin(filter.Get(), row.index) : GetOutputPin(filter.Get(), row.index);
        // An index past the last pin of that direction gives an empty reference, not an error.
        if (!row.name) {
            EXPECT_FALSE(pin) << row.index;
            continue;
        }
        ASSERT_TRUE(pin);
        dshow::PinInfo info;
        pin->QueryPinInfo(&info);
        // QueryPinInfo adds a reference to the owning filter, which has to be released here.
        info.filter->Release();
        EXPECT_EQ(info.name, row.name);
    }
    Ref<IPin> input;
    Ref<IPin> output;
    GetFirstInputAndOutputPins(filter.Get(), input, output);
    EXPECT_EQ(input.Get(), Pin(filter.Get(), u"i0").Get());
    EXPECT_EQ(output.Get(), Pin(filter.Get(), u"o0").Get());
    EXPECT_TRUE(IsAudioPin(Pin(filter.Get(), u"o1").Get()));
    EXPECT_FALSE(IsAudioPin(Pin(filter.Get(), u"o0").Get()));
    // A null GUID in the question matches anything: first video with any subtype, then any major
    // type with RGB32.
    EXPECT_TRUE(PinSupportsMediaType(Pin(filter.Get(), u"o0").Get(), kVideo, dshow::kGuidNull));
    EXPECT_TRUE(PinSupportsMediaType(Pin(filter.Get(), u"o0").Get(), dshow::kGuidNull, dshow::kSubtypeRGB32));
    // A null subtype on the pin's side stands for any.
    EXPECT_TRUE(PinSupportsMediaType(Pin(filter.Get(), u"o1").Get(), kAudio, dshow::kSubtypeRGB24));
    // Both sides name a subtype and they differ, so the matching major type is not enough.
    EXPECT_FALSE(PinSupportsMediaType(Pin(filter.Get(), u"o0").Get(), kVideo, dshow::kSubtypeRGB24));
    // Two null types answer without asking the pin, even with no pin at all.
    EXPECT_TRUE(PinSupportsMediaType(nullptr, dshow::kGuidNull, dshow::kGuidNull));
    // One type that is not null is enough to need a pin, and without a pin the answer is no.
    EXPECT_FALSE(PinSupportsMediaType(nullptr, kVideo, dshow::kGuidNull));

    // A failing pin enumeration reaches every caller as a COM error with its result.
    made->enumFailure = int32_t(0x80040001);
    EXPECT_EQ(ComErrorOf([&] { (void)GetInputPin(filter.Get(), 0); }), int32_t(0x80040001));
    EXPECT_EQ(ComErrorOf([&] { (void)GetOutputPin(filter.Get(), 0); }), int32_t(0x80040001));
    EXPECT_EQ(ComErrorOf([&] { GetFirstInputAndOutputPins(filter.Get(), input, output); }),
              int32_t(0x80040001));
    // `input` still held i0 from the successful call above. It is empty now, so the helper clears
    // its results even when it raises, and callers cannot go on with a stale pin.
    EXPECT_FALSE(input);
    EXPECT_EQ(ComErrorOf([&] { (void)IsFilterConnected(filter.Get()); }), int32_t(0x80040001));
    made->enumFailure = 0;
    // No filter counts as not connected and raises nothing, unlike the failed enumeration before.
    EXPECT_FALSE(IsFilterConnected(nullptr));
}

TEST_F(GraphUtils, RemoveUpstreamChainStopsAtATee) {
    // source -> tee; tee.a -> middle -> first renderer; tee.b -> second renderer.
    Ref<IBaseFilter> source = MakeFilter(G(), u"source", {{dshow::kPinOutput, u"out", kVideo}});
    Ref<IBaseFilter> tee = MakeFilter(
        G(), u"tee",
        {{dshow::kPinInput, u"in"}, {dshow::kPinOutput, u"a", kVideo}, {dshow::kPinOutput, u"b", kVideo}});
    Ref<IBaseFilter> middle =
        MakeFilter(G(), u"middle", {{dshow::kPinInput, u"in"}, {dshow::kPinOutput, u"out", kVideo}});
    Ref<IBaseFilter> first = MakeFilter(G(), u"first", {{dshow::kPinInput, u"in"}});
    Ref<IBaseFilter> second = MakeFilter(G(), u"second", {{dshow::kPinInput, u"in"}});
    Link(source.Get(), u"out", tee.Get(), u"in");
    Link(tee.Get(), u"a", middle.Get(), u"in");
    Link(middle.Get(), u"out", first.Get(), u"in");
    Link(tee.Get(), u"b", second.Get(), u"in");

    // Removal starts with `first` itself and goes up through `middle`. The tee stays because its
    // output b still feeds `second`, and the source above it is not touched.
    RemoveUpstreamChain(G(), first.Get(), nullptr, true);
    EXPECT_EQ(FilterNames(), (std::vector<std::u16string>{u"source", u"tee", u"second"}));
    EXPECT_EQ(PeerFilterName(Pin(tee.Get(), u"in").Get()), u"source");
    EXPECT_EQ(PeerFilterName(Pin(tee.Get(), u"b").Get()), u"second");
    EXPECT_EQ(PeerFilterName(Pin(tee.Get(), u"a").Get()), u"");
    // `middle` has left the graph, but the test's reference keeps the object alive, so its pin can
    // still be asked.
    EXPECT_EQ(PeerFilterName(Pin(middle.Get(), u"in").Get()), u"");

    // Without the second branch the rest of the chain comes apart; without removal only the links go.
    RemoveUpstreamChain(G(), second.Get(), nullptr, false);
    // Source, tee and second all remain, as the last argument is false.
    EXPECT_EQ(FilterNames().size(), 3u);
    // Output a was freed by the first call, so once b is cut the tee has no linked output left and
    // the walk goes on to the source.
    EXPECT_FALSE(IsFilterConnected(tee.Get()));
    EXPECT_FALSE(IsFilterConnected(source.Get()));
}

TEST_F(GraphUtils, RemoveUpstreamChainRemovesAPlainChain) {
    Ref<IBaseFilter> source = MakeFilter(G(), u"source", {{dshow::kPinOutput, u"out", kVideo}});
    Ref<IBaseFilter> middle =
        MakeFilter(G(), u"middle", {{dshow::kPinInput, u"in"}, {dshow::kPinOutput, u"out", kVideo}});
    Ref<IBaseFilter> last = MakeFilter(G(), u"last", {{dshow::kPinInput, u"in"}});
    Link(source.Get(), u"out", middle.Get(), u"in");
    Link(middle.Get(), u"out", last.Get(), u"in");
    RemoveUpstreamChain(G(), last.Get(), nullptr, true);
    // Filters go with their inputs' links: the source, which has none, stays unlinked.
    EXPECT_EQ(FilterNames(), (std::vector<std::u16string>{u"source"}));
    EXPECT_FALSE(IsFilterConnected(source.Get()));
}

TEST_F(GraphUtils, RemoveOverlayMixerWithoutMixerChangesNothing) {
    Ref<IBaseFilter> source = MakeFilter(G(), u"source", {{dshow::kPinOutput, u"out", kVideo}});
    Ref<IBaseFilter> sink = MakeFilter(G(), u"sink", {{dshow::kPinInput, u"in"}});
    Link(source.Get(), u"out", sink.Get(), u"in");
    // Nothing to remove counts as success, so callers need not look for a mixer first.
    EXPECT_TRUE(RemoveOverlayMixer(G()));
    EXPECT_EQ(FilterNames(), (std::vector<std::u16string>{u"source", u"sink"}));
    EXPECT_EQ(PeerFilterName(Pin(sink.Get(), u"in").Get()), u"source");
}

TEST_F(GraphUtils, RemoveOverlayMixerJoinsWhatItLinked) {
    Ref<IBaseFilter> source = MakeFilter(G(), u"source", {{dshow::kPinOutput, u"out", kVideo}});
    Ref<IBaseFilter> mixer;
    AddOverlayMixer(G(), 2, mixer);
    Ref<IBaseFilter> unusedMixer;
    Link(source.Get(), u"out", mixer.Get(), u"Input0");
    // The graph picks and adds the renderer itself while rendering, so the test has to search for
    // the window afterwards.
    ASSERT_EQ(G()->Render(GetOutputPin(mixer.Get(), 0).Get()), com::kSOk);
    Ref<IBaseFilter> window;
    ASSERT_TRUE(FindVideoWindow(G(), window));
    EXPECT_TRUE(RemoveOverlayMixer(G()));
    EXPECT_FALSE(Named(G(), u"Overlay Mixer 2 (S)"));
    // The mixer stood between the two, so its removal must link the source's output directly to
    // the window's input.
    EXPECT_EQ(PeerFilterName(GetInputPin(window.Get(), 0).Get()), u"source");
    // An unconnected mixer is simply removed.
    AddOverlayMixer(G(), 1, unusedMixer);
    EXPECT_TRUE(RemoveOverlayMixer(G()));
    EXPECT_FALSE(Named(G(), u"Overlay Mixer (S)"));
}

TEST_F(GraphUtils, StretchOverlayAspectSetsTheMixerInput) {
    StretchOverlayAspect(G()); // no mixer: nothing
    Ref<IBaseFilter> mixer;
    AddOverlayMixer(G(), 1, mixer);
    Ref<dshow::IMixerPinConfig> config;
    // The aspect setting belongs to the mixer's input pin, not to the filter, so the interface is
    // asked from pin 0.
    ASSERT_EQ(dshow::QueryRef(GetInputPin(mixer.Get(), 0).Get(), dshow::kIidIMixerPinConfig, config),
              com::kSOk);
    int32_t mode = -1;
    config->GetAspectRatioMode(&mode);
    // Makes sure the mode is not 0 beforehand; otherwise the check after the call would prove
    // nothing.
    EXPECT_NE(mode, 0);
    StretchOverlayAspect(G());
    config->GetAspectRatioMode(&mode);
    EXPECT_EQ(mode, 0);
}

TEST_F(GraphUtils, InsertFilterBeforeVideoRenderer) {
    Ref<IBaseFilter> source = MakeFilter(G(), u"source", {{dshow::kPinOutput, u"out", kVideo}});
    // S_FALSE is a success code: the window found next shows that the output was rendered. A test
    // for S_OK alone would take this for a failure.
    ASSERT_EQ(RenderUnconnectedOutputPins(G(), source.Get()), com::kSFalse);
    Ref<IBaseFilter> window;
    ASSERT_TRUE(FindVideoWindow(G(), window));
    Ref<dshow::IVideoWindow> downstream;
    EXPECT_TRUE(FindDownstreamVideoWindow(G(), source.Get(), downstream));

    // A filter whose output the renderer refuses: the old link comes back.
    Ref<IBaseFilter> refused =
        MakeFilter(G(), u"refused", {{dshow::kPinInput, u"in"}, {dshow::kPinOutput, u"out", kAudio}});
    // The input accepts the source, but the output offers audio to a video renderer. The insertion
    // can therefore fail halfway, after the old link has been cut.
    InsertFilterBeforeVideoRenderer(G(), refused.Get());
    EXPECT_EQ(PeerFilterName(GetInputPin(window.Get(), 0).Get()), u"source");
    // The input link made during the attempt must be undone too, or the source could not be joined
    // to the window again.
    EXPECT_FALSE(IsFilterConnected(refused.Get()));

    Ref<IBaseFilter> inserted =
        MakeFilter(G(), u"inserted", {{dshow::kPinInput, u"in"}, {dshow::kPinOutput, u"out", kVideo}});
    // The refused filter is still in the graph, unlinked, and must not disturb this insertion.
    InsertFilterBeforeVideoRenderer(G(), inserted.Get());
    EXPECT_EQ(PeerFilterName(GetInputPin(window.Get(), 0).Get()), u"inserted");
    EXPECT_EQ(PeerFilterName(Pin(inserted.Get(), u"in").Get()), u"source");
    // Already connected: nothing more happens.
    InsertFilterBeforeVideoRenderer(G(), inserted.Get());
    EXPECT_EQ(PeerFilterName(GetInputPin(window.Get(), 0).Get()), u"inserted");
}

TEST_F(GraphUtils, InsertFilterBeforeVideoRendererReplacesAMixer) {
    Ref<IBaseFilter> source = MakeFilter(G(), u"source", {{dshow::kPinOutput, u"out", kVideo}});
    Ref<IBaseFilter> mixer;
    AddOverlayMixer(G(), 1, mixer);
    Link(source.Get(), u"out", mixer.Get(), u"Input0");
    ASSERT_EQ(G()->Render(GetOutputPin(mixer.Get(), 0).Get()), com::kSOk);
    Ref<IBaseFilter> inserted =
        MakeFilter(G(), u"inserted", {{dshow::kPinInput, u"in"}, {dshow::kPinOutput, u"out", kVideo}});
    // Before the call the chain is source, mixer, window. The mixer is taken out and the new
    // filter takes its place, giving source, inserted, window.
    InsertFilterBeforeVideoRenderer(G(), inserted.Get());
    EXPECT_FALSE(Named(G(), u"Overlay Mixer (S)"));
    Ref<IBaseFilter> window;
    ASSERT_TRUE(FindVideoWindow(G(), window));
    EXPECT_EQ(PeerFilterName(GetInputPin(window.Get(), 0).Get()), u"inserted");
    EXPECT_EQ(PeerFilterName(Pin(inserted.Get(), u"in").Get()), u"source");
}

TEST_F(GraphUtils, RenderAndRemoveUnconnected) {
    Ref<IBaseFilter> source = MakeFilter(
        G(), u"source", {{dshow::kPinOutput, u"video", kVideo}, {dshow::kPinOutput, u"sound", kAudio}});
    // Two outputs of different types are rendered in one call, each to its own renderer; the names
    // appear in the list below.
    EXPECT_EQ(RenderUnconnectedOutputPins(G(), source.Get()), com::kSFalse);
    Ref<IBaseFilter> audio;
    EXPECT_TRUE(FindBasicAudio(G(), audio));
    Ref<IBaseFilter> window;
    EXPECT_TRUE(FindVideoWindow(G(), window));
    Ref<IBaseFilter> odd = MakeFilter(G(), u"odd", {{dshow::kPinOutput, u"out", dshow::kMediaTypeStream}});
    // A failure to render comes back as a result code here, not as a COM error.
    EXPECT_EQ(RenderUnconnectedOutputPins(G(), odd.Get()), dshow::kVfwECannotRender);

    // Several unconnected filters: removing them puts the enumeration out of step, which restarts.
    for (const char16_t* name : {u"loose1", u"loose2", u"loose3"})
        MakeFilter(G(), name, {{dshow::kPinInput, u"in"}});
    // Four filters have no link: `odd`, whose rendering failed, and the three loose ones. The
    // linked three must survive in their old order.
    RemoveUnconnectedFilters(G());
    EXPECT_EQ(FilterNames(),
              (std::vector<std::u16string>{u"source", u"Video Renderer", u"Default DirectSound Device"}));
    // Cuts the links but leaves the filters in the graph; the window's end of the link is freed as
    // well.
    DisconnectFilterPins(G(), source.Get());
    EXPECT_FALSE(IsFilterConnected(source.Get()));
    EXPECT_FALSE(IsFilterConnected(window.Get()));
}

TEST_F(GraphUtils, GrabberFormatByBitsAndDisplay) {
    // 16 and 32 bits decide alone, 0 asks the display, and anything else gives RGB24. {32, 24}
    // shows the request winning over the display; {15, 32} gives RGB24, so an unlisted depth does
    // not fall back to the display's 32 bits; {0, 0} covers a failed query.
    const struct {
        int32_t bits;
        uint32_t display; // 0: the display query fails
        const dshow::Guid& subtype;
    } rows[] = {
        {24, 24, dshow::kSubtypeRGB24},  {8, 24, dshow::kSubtypeRGB24},  {0, 24, dshow::kSubtypeRGB24},
        {16, 24, dshow::kSubtypeRGB565}, {32, 24, dshow::kSubtypeRGB32}, {0, 16, dshow::kSubtypeRGB565},
        {0, 32, dshow::kSubtypeRGB32},   {0, 0, dshow::kSubtypeRGB24},   {15, 32, dshow::kSubtypeRGB24},
    };
    const dshow::Guid* all[] = {&dshow::kSubtypeRGB24, &dshow::kSubtypeRGB565, &dshow::kSubtypeRGB32};
    for (const auto& row : rows) {
        Ref<IBaseFilter> grabber;
        // A new grabber for each row, so a format set for an earlier row cannot influence this
        // one.
        AddSampleGrabber(G(), grabber);
        // Has to be set before the format call, which looks up the display depth when `bits` is 0.
        dshow::SetDisplayBitsPerPixel(row.display);
        SetGrabberVideoFormat(grabber.Get(), row.bits);
        Ref<IPin> input = GetInputPin(grabber.Get(), 0);
        for (const dshow::Guid* subtype : all) {
            dshow::MediaType offered;
            offered.majorType = kVideo;
            offered.subtype = *subtype;
            offered.formatType = dshow::kFormatVideoInfo;
            // Each subtype is offered in turn and exactly the expected one may be accepted. This
            // also catches a grabber left without a format that would take all three.
            EXPECT_EQ(input->QueryAccept(&offered) == com::kSOk, *subtype == row.subtype)
                << row.bits << " bits, display " << row.display;
        }
        G()->RemoveFilter(grabber.Get());
    }
    Ref<IBaseFilter> notGrabber;
    AddNullRenderer(G(), notGrabber);
    // A null renderer is not a grabber, so the missing interface is raised as an error instead of
    // being ignored.
    EXPECT_EQ(ComErrorOf([&] { SetGrabberVideoFormat(notGrabber.Get(), 24); }), com::kENoInterface);
}

TEST_F(GraphUtils, DumpGraphOnlyWhenAskedAndFallsBackToTemp) {
    Ref<IBaseFilter> source = MakeFilter(G(), u"source", {{dshow::kPinOutput, u"out", kVideo}});
    Ref<IBaseFilter> sink;
    AddNullRenderer(G(), sink);
    Link(source.Get(), u"out", sink.Get(), u"In");
    MakeHostFile("media/clip.mpg", "bytes");

    DumpGraph(G(), u"T:\\media\\clip.mpg"); // no value: nothing
    SetDumpGraphs(0);
    DumpGraph(G(), u"T:\\media\\clip.mpg");
    // Covers both calls above: a missing value and a value of 0 each mean no dump.
    EXPECT_FALSE(std::filesystem::exists(Host() / "media" / "clip.grf"));

    SetDumpGraphs(1);
    DumpGraph(G(), u"T:\\media\\clip.mpg");
    // The dump lies beside the media file with the extension replaced by .grf. Filters are listed
    // first, in graph order, then the links from output to input.
    EXPECT_EQ(ReadHost(Host() / "media" / "clip.grf"),
              "filter source {0D5C0E4A-7A38-4F3B-9F1E-5A1D2C3B4A59}\n"
              "filter Null Renderer (S) {C1F400A4-3F08-11D3-9F0B-006008039E37}\n"
              "connect source.out -> Null Renderer (S).In\n");
    // A source folder that cannot be written: the dump lands in C:\TEMP\.
    DumpGraph(G(), u"T:\\gone\\other.avi");
    EXPECT_TRUE(std::filesystem::exists(CHost() / "TEMP" / "other.grf"));
    // Nowhere to write: still no failure for the caller.
    std::filesystem::remove_all(CHost() / "TEMP");
    // The check is that nothing is raised: an exception leaving DumpGraph would fail the test.
    DumpGraph(G(), u"T:\\gone\\third.avi");
}

TEST_F(GraphUtils, WindowsMediaFilesAreKnownByTheirContainer) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
    // ffmpeg does not create missing folders for its output.
    std::filesystem::create_directories(Host() / "media");
    const struct {
        const char* name;
        const char* codec;
        bool windowsMedia;
    } rows[] = {{"clip.wmv", "-c:v wmv2", true},
                {"clip.asf", "-c:v wmv1", true},
                {"clip.mpg", "-c:v mpeg2video", false}};
    for (const auto& row : rows) {
        int status = -1;
        // The command's error output is merged into its normal output, so the assertion below can
        // print why ffmpeg failed.
        const std::string errors =
            outsidetool::Run(std::string("ffmpeg -nostdin -v error -y -f lavfi -i "
                                         "testsrc=size=176x144:rate=25:duration=0.4 -threads 1 ") +
                                 row.codec + " '" + (Host() / "media" / row.name).string() + "' 2>&1",
                             &status);
        ASSERT_EQ(status, 0) << errors;
        // The names are plain ASCII, so widening them character by character below is enough.
        const std::string path = std::string("T:\\media\\") + row.name;
        EXPECT_EQ(IsWindowsMediaFile(std::u16string(path.begin(), path.end())), row.windowsMedia) << row.name;
    }
    EXPECT_FALSE(IsWindowsMediaFile(u""));
    // The extension alone does not make it a Windows Media file, and a file that cannot be opened
    // gives false, not an error.
    EXPECT_FALSE(IsWindowsMediaFile(u"T:\\media\\missing.wmv"));
    MakeHostFile("media/short.wmv", std::string("\x30\x26\xB2\x75", 4)); // a cut header
    EXPECT_FALSE(IsWindowsMediaFile(u"T:\\media\\short.wmv"));
}

// What the last callback delivered. The starting values of -1 and null differ from what the test
// passes, so a call that never came is noticed.
struct Seen {
    void* user = nullptr;
    double time = -1;
    uint8_t* buffer = nullptr;
    int32_t length = -1;
};

// `user` is both the place to write to and a value under test: it must arrive exactly as given to
// SetCallback.
void Record(void* user, double time, uint8_t* buffer, int32_t length) {
    Seen* seen = static_cast<Seen*>(user);
    seen->user = user;
    seen->time = time;
    seen->buffer = buffer;
    seen->length = length;
}

TEST(GrabberCallBack, PassesBufferSizeAndNeverDies) {
    // Lives on the stack, so a Release that deleted the object would destroy memory that was never
    // allocated with new.
    DSGrabberCallBack callback;
    dshow::MemoryMediaSample sample(64);
    // 10 bytes of data in a buffer of 64: the two lengths differ so that the check below can tell
    // which one is passed on.
    ASSERT_EQ(sample.SetActualDataLength(10), dshow::kOk);
    EXPECT_EQ(callback.SampleCB(1.0, &sample), com::kSOk); // no callback yet
    Seen seen;
    callback.SetCallback(Record, &seen);
    EXPECT_EQ(callback.SampleCB(0.5, &sample), com::kSOk);
    EXPECT_EQ(seen.user, &seen);
    EXPECT_EQ(seen.time, 0.5);
    EXPECT_EQ(seen.length, 64); // the buffer's size, not its data length
    EXPECT_EQ(seen.buffer, sample.Bytes().data());
    EXPECT_EQ(callback.SampleCB(0.75, nullptr), com::kSOk);
    // The time is still 0.5 and not 0.75: a null sample is answered with success but never reaches
    // the callback.
    EXPECT_EQ(seen.time, 0.5);
    uint8_t bytes[3] = {};
    EXPECT_EQ(callback.BufferCB(2.0, bytes, 3), com::kSOk);
    EXPECT_EQ(seen.length, 3);
    // The same pointer arrives, so the bytes are not copied and the callback sees the caller's own
    // buffer.
    EXPECT_EQ(seen.buffer, bytes);
    EXPECT_EQ(callback.AddRef(), 2u);
    EXPECT_EQ(callback.Release(), 1u);
    // The count goes 2, 1 and then stays at 1: an extra Release neither drops it to 0 nor ends the
    // object.
    EXPECT_EQ(callback.Release(), 1u);
    void* asked = nullptr;
    EXPECT_EQ(callback.QueryInterface(dshow::kIidISampleGrabberCB, &asked), com::kSOk);
    EXPECT_EQ(asked, static_cast<dshow::ISampleGrabberCB*>(&callback));
    EXPECT_EQ(callback.QueryInterface(dshow::kIidISampleGrabber, &asked), com::kENoInterface);
    // `asked` held the callback from the query before, so null shows that a refused query clears
    // the result.
    EXPECT_EQ(asked, nullptr);
}

} // namespace
