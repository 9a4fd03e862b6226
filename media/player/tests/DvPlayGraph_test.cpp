// The play graph as the player drives it: the audio-video source of the filter library, fed by a
// reader, through a Smart Tee into the simulated deck, which records a raw DV file that ffmpeg must
// decode strictly, with its sound and its 4:3 aspect; and the player instance's device output over
// the shared graph.
#include "media/player/DvDeviceGraph.h"
#include "media/player/DvDeviceManager.h"
#include "media/player/PlayerInstance.h"

#include "media/dshow/shared/FilterInterfaces.h"
#include "media/player/tests/GraphTesting.h"
#include "media/player/tests/PlayerTesting.h"
#include "media/support/HostServices.h"
#include "outside/dshow/Devices.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/host/HostRecords.h"
#include "outside/host/Marquel.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using com::HRESULT;

// FORMAT_DvInfo, the format type of the player's DV media type.
constexpr dshow::Guid kFormatDvInfo{
    0x05589F84, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};

// Hands out the frames in order, then the end of the stream.
class FrameReader final : public media::dshow::IAvSourceDataReader {
public:
    // The reader keeps a reference, not a copy, so the vector must outlive it and must not be
    // resized while the source reads.
    explicit FrameReader(const std::vector<uint8_t>& frames) : frames_(frames) {}
    // Start does not rewind: a later run goes on at next_, and once the frames are used up it
    // meets the end of the stream at once.
    int32_t Start() override { return 0; }
    int32_t Stop() override { return 0; }
    int32_t FillSample(dshow::MediaSample* sample) override {
        const size_t at = next_ * 120000;
        // With ten frames, 1200000 bytes, next_ 9 gives offset 1080000 and the frame just fits;
        // next_ 10 would reach 1320000 and ends the stream. A trailing piece shorter than a frame
        // is never handed out.
        if (at + 120000 > frames_.size()) return int32_t(0x80040209);
        uint8_t* bytes = nullptr;
        sample->GetPointer(&bytes);
        std::memcpy(bytes, frames_.data() + at, 120000);
        sample->SetActualDataLength(120000);
        ++next_;
        return 0;
    }
    int32_t Unused() override { return 0; }

private:
    const std::vector<uint8_t>& frames_;
    size_t next_ = 0;
};

// Answers -1 when the graph cannot be enumerated, so that a failure is not mistaken for an empty
// graph. Next hands out a reference with each filter, which the loop gives back.
int32_t FilterCount(dshow::IGraphBuilder* graph) {
    dshow::IEnumFilters* filters = nullptr;
    if (graph->EnumFilters(&filters) != com::kSOk) return -1;
    int32_t count = 0;
    dshow::IBaseFilter* filter = nullptr;
    uint32_t fetched = 0;
    while (filters->Next(1, &filter, &fetched) == com::kSOk && fetched == 1) {
        ++count;
        filter->Release();
    }
    filters->Release();
    return count;
}

// The filter library loaded and registered once for the suite; COM and the device list per test.
class DvPlayGraph : public ::testing::Test {
protected:
    // A failed load is not reported here: the handle stays null, and the first assertion in SetUp
    // then fails for each test of the suite.
    static void SetUpTestSuite() {
        wendrel_ = win32::LoadLibraryA(win32::HostPathToDriveC(PLUGIN_WENDREL).c_str());
    }
    static void TearDownTestSuite() {
        if (wendrel_ != nullptr) win32::FreeLibrary(wendrel_);
        wendrel_ = nullptr;
    }
    // The library's registration goes into the test's own registry.
    void SetUp() override {
        ASSERT_NE(wendrel_, nullptr) << "the audio-video source library loads";
        // The library is loaded once, but each test has a new registry, so the registration must
        // be repeated before a graph looks for the source filter.
        const auto registerServer =
            reinterpret_cast<HRESULT (*)()>(win32::GetProcAddress(wendrel_, "DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), com::kSOk);
        ASSERT_EQ(com::CoInitialize(nullptr), com::kSOk);
        dshow::ClearDevices();
    }
    void TearDown() override {
        dshow::ClearDevices();
        com::CoUninitialize();
    }

    playertest::ScratchRegistry registry_;
    static inline win32::HMODULE wendrel_ = nullptr;
};

// A reader whose stream ends at once.
class EmptyReader final : public media::dshow::IAvSourceDataReader {
public:
    int32_t Start() override { return 0; }
    int32_t Stop() override { return 0; }
    // Gives the same end code as FrameReader, but on the first call, so a graph can be built and
    // run without any frames.
    int32_t FillSample(dshow::MediaSample*) override { return int32_t(0x80040209); }
    int32_t Unused() override { return 0; }
};

// A play graph made as the player makes it: its source given the NTSC DV type of the player's
// DVINFO table and the reader, the standard and the priority set.
struct PlayGraph {
    // The ASSERT macros return from the function and cannot be used in a constructor, so the steps
    // use EXPECT and a null check ends the work early. Format, reader, standard and priority are
    // in place before a test calls Build.
    PlayGraph(delvar::DvDeviceManager* manager, media::dshow::IAvSourceDataReader* reader) {
        EXPECT_EQ(manager->CreateGraph(&graph), com::kSOk);
        void* found = nullptr;
        EXPECT_EQ(graph->GetObject(delvar::kKeyAvSource, &found), com::kSOk);
        filter = static_cast<dshow::IBaseFilter*>(found);
        if (filter == nullptr) return;
        EXPECT_EQ(filter->QueryInterface(media::dshow::kIidIAvSource, reinterpret_cast<void**>(&source)),
                  com::kSOk);
        uint8_t dvInfo[32];
        const dshow::MediaType type = delvar::DvMediaType(true, dvInfo);
        // 120000 bytes is one 525/60 frame, the unit in which FrameReader delivers; the 625 decks
        // use 144000.
        EXPECT_EQ(source->SetFormat(&type, 120000), com::kSOk);
        EXPECT_EQ(source->SetDataReader(reader), com::kSOk);
        graph->SetStandard(delvar::kStandard525);
        graph->SetPriority(40);
    }
    // The reader is detached first, because it belongs to the test and the source filter may live
    // on through references held elsewhere. Each pointer is checked, since the constructor may
    // have stopped half-way.
    ~PlayGraph() {
        if (source != nullptr) {
            source->SetDataReader(nullptr);
            source->Release();
        }
        if (filter != nullptr) filter->Release();
        if (graph != nullptr) graph->Release();
    }
    // A copy would release the same three references a second time.
    PlayGraph(const PlayGraph&) = delete;
    PlayGraph& operator=(const PlayGraph&) = delete;

    delvar::DvDeviceGraph* graph = nullptr;
    dshow::IBaseFilter* filter = nullptr;
    media::dshow::IAvSource* source = nullptr;
};

// Two graphs share one manager and one deck. The test never tells the loser anything: the second
// graph's Acquire makes the first stop, dismantle and unbind, and the first remembers that it was
// sending and running.
TEST_F(DvPlayGraph, TheLoserSavesItsStateAndRunsAgainWhenItReacquires) {
    dshow::AddDevice(
        dshow::kCategoryVideoInputDevice,
        {true, "DV Deck", [] { return dshow::MakeSimulatedCamcorder(dshow::CamcorderScript{}); }});
    auto* manager = new delvar::DvDeviceManager;
    ASSERT_EQ(manager->GetCount(), 1);
    EmptyReader reader;
    {
        // The inner block releases both graphs before the test gives up its manager reference.
        PlayGraph first(manager, &reader);
        PlayGraph second(manager, &reader);
        ASSERT_EQ(first.graph->Acquire(40), com::kSOk);
        ASSERT_EQ(first.graph->Build(delvar::kPlaySend), com::kSOk);
        ASSERT_EQ(first.graph->Run(delvar::kPlaySend), com::kSOk);
        EXPECT_TRUE(playertest::GraphRuns(*first.graph));

        ASSERT_EQ(second.graph->Acquire(40), com::kSOk) << "an equal priority takes the device";
        EXPECT_EQ(first.graph->Mode(), 0) << "the loser dismantled";
        EXPECT_FALSE(playertest::GraphRuns(*first.graph));
        EXPECT_EQ(first.graph->Run(delvar::kPlaySend), delvar::kNotDeviceOwner);
        dshow::IBaseFilter* deck = nullptr;
        EXPECT_EQ(first.graph->GetVideoSource(&deck), com::kEOutOfMemory) << "and gave the device back";

        // Equal priority works in both directions. No Build or Run follows: Acquire alone restores
        // the saved mode and the running state.
        ASSERT_EQ(first.graph->Acquire(40), com::kSOk);
        EXPECT_EQ(first.graph->Mode(), delvar::kPlaySend) << "rebuilt";
        EXPECT_TRUE(playertest::GraphRuns(*first.graph)) << "and run again";

        // A disk-full abort during the run stops the graph and names the error.
        first.graph->OnGraphEvent(3, intptr_t(0x80070070), 0);
        EXPECT_FALSE(playertest::GraphRuns(*first.graph));
        EXPECT_EQ(first.graph->State(), delvar::kGraphFailed);
        EXPECT_EQ(first.graph->ErrorKind(), delvar::kErrorAccessOrDiskFull);
        // The abort has already stopped the graph, yet Stop and Dismantle still answer kSOk, so
        // the usual way of taking a graph down also works after a failure.
        EXPECT_EQ(first.graph->Stop(0xF0), com::kSOk);
        EXPECT_EQ(first.graph->Dismantle(0xF0), com::kSOk);
    }
    manager->Release();
}

TEST_F(DvPlayGraph, ADeckThatAbortsOnAFullTapeLeavesTheGraphFailedThroughItsEventThread) {
    dshow::CamcorderScript script;
    // The abort comes after 3 of the 10 frames, so it cannot be confused with the end of the
    // stream.
    script.abortAfterSamples = 3;
    // Held as int32_t the value is negative, while the test above passes the same bits as an
    // intptr_t, which is positive where that type has 64 bits. Both must end as
    // kErrorAccessOrDiskFull.
    script.abortResult = int32_t(0x80070070);
    dshow::AddDevice(dshow::kCategoryVideoInputDevice,
                     {true, "DV Deck", [script] { return dshow::MakeSimulatedCamcorder(script); }});
    auto* manager = new delvar::DvDeviceManager;
    ASSERT_EQ(manager->GetCount(), 1);
    const std::vector<uint8_t> frames(size_t(10) * 120000, 0);
    FrameReader reader(frames);
    {
        PlayGraph play(manager, &reader);
        ASSERT_EQ(play.graph->Acquire(40), com::kSOk);
        ASSERT_EQ(play.graph->Build(delvar::kPlaySend), com::kSOk);
        ASSERT_EQ(play.graph->Run(delvar::kPlaySend), com::kSOk);
        // The event thread takes the abort; wait for it without sleeping, for at most 20 s.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Another thread sets the state, so it is polled. The loop also ends at the deadline, and
        // the check after it tells the two endings apart.
        while (play.graph->State() != delvar::kGraphFailed && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        EXPECT_EQ(play.graph->State(), delvar::kGraphFailed);
        EXPECT_EQ(play.graph->ErrorKind(), delvar::kErrorAccessOrDiskFull);
        EXPECT_FALSE(playertest::GraphRuns(*play.graph)) << "stopped";
        EXPECT_EQ(play.graph->Dismantle(0xF0), com::kSOk);
    }
    manager->Release();
}

TEST_F(DvPlayGraph, TheDeckRecordsWhatTheSourceIsFed) {
    // Ten 525/60 frames with sound, made by ffmpeg (its DV muxer leaves the last two frames of the
    // count asked for, whose sound is still pending, out).
    constexpr int32_t kFrames = 10;
    const std::string made = playertest::ScratchPath("play-source.dv");
    bool ok = false;
    // Error output is merged into the returned text, and ok carries the success. Twelve frames are
    // asked for so that ten whole ones are left.
    playertest::RunTool(
        "ffmpeg -v error -threads 1 -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i "
        "sine=frequency=440:sample_rate=48000 -frames:v " +
            std::to_string(kFrames + 2) + " -pix_fmt yuv411p -ac 2 -threads 1 -f dv -y '" + made + "' 2>&1",
        &ok);
    ASSERT_TRUE(ok) << "ffmpeg makes the frames";
    std::vector<uint8_t> frames = playertest::ReadFile(made);
    std::remove(made.c_str());
    ASSERT_GE(frames.size(), size_t(kFrames) * 120000);
    // Cuts the stream to exactly 1200000 bytes: the reader would send a further frame as well, and
    // the comparison with the tape expects ten.
    frames.resize(size_t(kFrames) * 120000);

    const std::string recorded = playertest::ScratchPath("deck-recording.dv");
    // A run that ended early at an ASSERT may have left its recording behind, which must not be
    // taken for this one's.
    std::remove(recorded.c_str());
    dshow::ClearDevices();
    dshow::CamcorderScript script;
    script.recordPath = recorded;
    dshow::AddDevice(dshow::kCategoryVideoInputDevice,
                     {true, "DV Deck", [script] { return dshow::MakeSimulatedCamcorder(script); }});

    auto* manager = new delvar::DvDeviceManager;
    ASSERT_EQ(manager->GetCount(), 1);
    FrameReader reader(frames);
    PlayGraph play(manager, &reader);
    delvar::DvDeviceGraph* graph = play.graph;
    ASSERT_NE(play.source, nullptr);
    EXPECT_TRUE(graph->IsDeviceReady(0x30));
    ASSERT_EQ(graph->Acquire(40), com::kSOk);
    ASSERT_EQ(graph->Build(delvar::kPlaySend), com::kSOk);
    EXPECT_EQ(graph->Mode(), delvar::kPlaySend);
    EXPECT_EQ(graph->State(), delvar::kGraphBuilt);
    const int32_t filters = FilterCount(graph->FilterGraph());
    EXPECT_EQ(filters, 3) << "PlaySource, VideoSourceFilter, SmartTeeFilter";
    // Building the mode that is already built changes nothing: a second pass that added its
    // filters again would raise the count above 3.
    EXPECT_EQ(graph->Build(delvar::kPlaySend), com::kSOk) << "already built";
    EXPECT_EQ(FilterCount(graph->FilterGraph()), filters);

    // The tee's preview stays open; the deck's clock is the graph's.
    dshow::IBaseFilter* tee = nullptr;
    ASSERT_EQ(graph->FilterGraph()->FindFilterByName(u"SmartTeeFilter", &tee), com::kSOk);
    dshow::IPin* preview = nullptr;
    ASSERT_EQ(tee->FindPin(u"Preview", &preview), com::kSOk);
    dshow::IPin* peer = nullptr;
    EXPECT_NE(preview->ConnectedTo(&peer), com::kSOk);
    EXPECT_EQ(peer, nullptr);
    preview->Release();
    tee->Release();
    void* timing = nullptr;
    ASSERT_EQ(graph->FilterGraph()->QueryInterface(dshow::kIidIMediaFilter, &timing), com::kSOk);
    dshow::IReferenceClock* clock = nullptr;
    static_cast<dshow::IMediaFilter*>(timing)->GetSyncSource(&clock);
    static_cast<dshow::IMediaFilter*>(timing)->Release();
    dshow::IBaseFilter* deck = nullptr;
    ASSERT_EQ(graph->GetVideoSource(&deck), com::kSOk);
    void* deckClock = nullptr;
    // Asking the deck for the same interface as the graph's clock makes the plain pointer
    // comparison valid; pointers to different interfaces of one object may differ.
    ASSERT_EQ(deck->QueryInterface(dshow::kIidIReferenceClock, &deckClock), com::kSOk);
    EXPECT_EQ(static_cast<void*>(clock), deckClock);
    static_cast<dshow::IReferenceClock*>(deckClock)->Release();
    if (clock != nullptr) clock->Release();
    deck->Release();

    ASSERT_EQ(graph->Run(delvar::kPlaySend), com::kSOk);
    // The wait must come before Stop, which would cut off frames still on their way to the deck.
    // The limit makes a stalled graph fail the comparison instead of hanging the test.
    EXPECT_EQ(dshow::WaitForRecordedSamples(kFrames, 20000), kFrames);
    EXPECT_EQ(graph->Stop(0xF0), com::kSOk);
    EXPECT_EQ(graph->Dismantle(0xF0), com::kSOk);
    EXPECT_EQ(graph->Mode(), 0);
    // The graph still owns the device, so the answer is kEFail for the missing build and not
    // kNotDeviceOwner.
    EXPECT_EQ(graph->Run(delvar::kPlaySend), com::kEFail) << "nothing built";

    manager->Release();

    const std::vector<uint8_t> tape = playertest::ReadFile(recorded);
    EXPECT_EQ(tape, frames) << "the deck got every frame as sent";
    // With -xerror and explode ffmpeg gives up at the first error it detects, so success covers
    // the whole file. The byte comparison shows that nothing was changed on the way; this shows
    // that the result is valid DV.
    const std::string strict =
        playertest::RunTool("ffmpeg -v error -err_detect crccheck+bitstream+explode -xerror -f dv -i '" +
                                recorded + "' -f null - 2>&1",
                            &ok);
    EXPECT_TRUE(ok) << strict;
    // The explicit map makes ffmpeg fail when there is no audio stream; without it a recording
    // with pictures alone would pass.
    const std::string sound =
        playertest::RunTool("ffmpeg -v error -f dv -i '" + recorded + "' -map 0:a:0 -f null - 2>&1", &ok);
    EXPECT_TRUE(ok) << "the recording carries its sound: " << sound;
    // With -count_frames ffprobe reads the stream through, so nb_read_frames is a real count and
    // not a value taken from a header.
    const std::string aspect = playertest::RunTool("ffprobe -v error -select_streams v:0 -show_entries "
                                                   "stream=display_aspect_ratio,nb_read_frames -count_frames "
                                                   "-of default=noprint_wrappers=1 '" +
                                                       recorded + "' 2>&1",
                                                   &ok);
    EXPECT_TRUE(ok);
    EXPECT_NE(aspect.find("display_aspect_ratio=4:3"), std::string::npos) << aspect;
    EXPECT_NE(aspect.find("nb_read_frames=" + std::to_string(kFrames)), std::string::npos) << aspect;
    std::remove(recorded.c_str());
}

TEST_F(DvPlayGraph, ThePreviewsShowThePlayedFramesThroughTheSplitter) {
    dshow::CamcorderScript script;
    dshow::AddDevice(dshow::kCategoryVideoInputDevice,
                     {true, "DV Deck", [script] { return dshow::MakeSimulatedCamcorder(script); }});
    auto* manager = new delvar::DvDeviceManager;
    ASSERT_EQ(manager->GetCount(), 1);
    const std::vector<uint8_t> frames = playertest::FfmpegDVFrames(true, 4);
    ASSERT_EQ(frames.size(), size_t(4) * 120000) << "ffmpeg makes the frames";
    FrameReader reader(frames);
    {
        PlayGraph play(manager, &reader);
        // The pointer is borrowed from the play graph and not released here, so it may be used
        // only while play lives.
        dshow::IGraphBuilder* graph = play.graph->FilterGraph();
        ASSERT_EQ(play.graph->Acquire(40), com::kSOk);
        // Sending with both previews: the tee's "Preview" feeds the splitter, whose outputs are
        // rendered on screen and to the audio hardware.
        ASSERT_EQ(play.graph->Build(0x70), com::kSOk);
        EXPECT_EQ(play.graph->Mode(), 0x70);
        // PeerOf names the far end as filter/pin. The chain runs from the source to the tee and
        // parts there: capture goes to the deck, preview to the splitter, which separates picture
        // and sound.
        EXPECT_EQ(playertest::PeerOf(graph, u"PlaySource", u"Output"), "SmartTeeFilter/Input");
        EXPECT_EQ(playertest::PeerOf(graph, u"SmartTeeFilter", u"Capture"), "VideoSourceFilter/DV A/V In");
        EXPECT_EQ(playertest::PeerOf(graph, u"SmartTeeFilter", u"Preview"), "DvSplitter/Input");
        EXPECT_EQ(playertest::PeerOf(graph, u"DvSplitter", u"DVVidOut0"), "DV Video Decoder/Input");
        EXPECT_EQ(playertest::PeerOf(graph, u"DvSplitter", u"AudOut00"),
                  "Default DirectSound Device/Audio Input pin (rendered)");
        ASSERT_EQ(play.graph->Run(0x70), com::kSOk);
        // The tee feeds both branches, and the previews must cost the deck nothing: 4 frames sent,
        // 4 recorded.
        EXPECT_EQ(dshow::WaitForRecordedSamples(4, 20000), 4) << "the deck still takes every frame";
        EXPECT_EQ(play.graph->Stop(0xF0), com::kSOk);

        // Previews without the device: the source itself feeds the splitter.
        ASSERT_EQ(play.graph->Build(0x30), com::kSOk);
        EXPECT_FALSE(playertest::HasFilter(graph, u"SmartTeeFilter"));
        EXPECT_EQ(playertest::PeerOf(graph, u"PlaySource", u"Output"), "DvSplitter/Input");
        EXPECT_EQ(playertest::PeerOf(graph, u"DvSplitter", u"AudOut00"),
                  "Default DirectSound Device/Audio Input pin (rendered)");
        EXPECT_EQ(play.graph->Dismantle(0xF0), com::kSOk);
        EXPECT_FALSE(playertest::HasFilter(graph, u"DvSplitter"));
    }
    manager->Release();
}

} // namespace

namespace {

using delvar::Delvar;
using delvar::PlayerSettings;

// No deck is registered here, and the request still succeeds: the missing device changes the
// settings in force, not the result. A caller must read ActiveSettings to learn where the output
// went.
TEST(PlayerInstance, VideoOnTheDeviceWithoutADeviceFallsBackToTheDesktop) {
    playertest::ScratchRegistry registry;
    Delvar instance;
    PlayerSettings asked = delvar::DefaultPlayerSettings();
    asked[delvar::kAudioClock] = 0;
    EXPECT_EQ(instance.ConfigureOutput(true, asked, true), com::kSOk);
    const std::vector<uint8_t> desktop = {20, 0, 0, 0, 6, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(
        std::vector<uint8_t>(instance.ActiveSettings().bytes.begin(), instance.ActiveSettings().bytes.end()),
        desktop);
    EXPECT_EQ(instance.Playback().state.load(), delvar::kStateCued);
}

// Mode 2 halves both sides: 720x480 becomes 360x240 and 720x576 becomes 360x288, with a quality of
// 1 instead of 3. States 0, 2 and 3 are refused with 9, and their record is not looked at.
TEST(PlayerInstance, DisplayFormatByStateModeAndStandard) {
    const struct {
        int32_t state, mode;
        bool ntsc;
        int32_t answer;
        uint32_t width, height, quality;
    } cases[] = {
        {1, 2, true, 0, 360, 240, 1},  {1, 1, true, 0, 720, 480, 3}, {5, 3, false, 0, 720, 576, 3},
        {1, 2, false, 0, 360, 288, 1}, {0, 1, true, 9, 0, 0, 0},     {2, 1, true, 9, 0, 0, 0},
        {3, 1, true, 9, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Delvar instance;
        instance.Playback().state = c.state;
        instance.Playback().displayMode = c.mode;
        instance.Playback().ntsc = c.ntsc;
        uint8_t record[delvar::kDisplayFormatBytes] = {};
        ASSERT_EQ(instance.GetDisplayFormat(record), c.answer) << c.state << " " << c.mode;
        if (c.answer != 0) continue;
        // Puts a value together from its lowest byte up, whatever the alignment or the machine's
        // byte order: 0x68, 0x01, 0, 0 give 0x168, which is 360.
        const auto at = [&record](size_t offset) {
            return uint32_t(record[offset]) | uint32_t(record[offset + 1]) << 8 |
                   uint32_t(record[offset + 2]) << 16 | uint32_t(record[offset + 3]) << 24;
        };
        EXPECT_EQ(at(12), c.width);
        EXPECT_EQ(at(16), c.height);
        EXPECT_EQ(at(20), c.ntsc ? 0x326E7664u : 0x32707664u); // 'dvn2', 'dvp2'
        EXPECT_EQ(at(24), 0x61797576u);                        // 'vuya'
        EXPECT_EQ(at(28), 0x61726762u);                        // 'bgra'
        EXPECT_EQ(at(276), 3u);
        EXPECT_EQ(at(280), c.quality);
    }
}

TEST(PlayerInstance, AppliedSettingsThatDifferOnlyInTheAudioClockDoNothing) {
    // The host's settings blocks through its memory functions.
    static std::vector<uint8_t> block;
    static const host::MemoryFunctions memory = {
        [](int32_t) { return 0u; }, [](uint32_t) -> void* { return block.data(); },
        [](uint32_t) { return int32_t(block.size()); }, [](uint32_t) {}};
    static const host::HostCallbackTable callbacks = {nullptr, nullptr, nullptr, nullptr,
                                                      &memory, nullptr, nullptr};
    const host::HostStandardParams parms = {1, &callbacks, nullptr};

    Delvar instance;
    const PlayerSettings defaults = delvar::DefaultPlayerSettings();
    block.assign(defaults.bytes.begin(), defaults.bytes.end());
    block[delvar::kAudioClock] = 0;
    EXPECT_EQ(instance.ApplySettings(&parms, 1), 0);
    // Configuring without a device would have put the desktop settings in force, as in the
    // fallback test, so settings equal to the defaults show that the block was not acted on.
    EXPECT_TRUE(delvar::SettingsEqual(instance.ActiveSettings(), delvar::DefaultPlayerSettings()))
        << "left as they were: no output configured";
    block[delvar::kDesktopOnly] = 1;
    block[delvar::kDeviceAndDesktop] = 0;
    EXPECT_EQ(instance.ApplySettings(&parms, 1), 0);
    EXPECT_EQ(instance.ActiveSettings()[delvar::kDesktopOnly], 1);
    EXPECT_EQ(instance.ActiveSettings()[delvar::kVideoOnDevice], 0) << "configured: no device, the desktop";
}

TEST_F(DvPlayGraph, AnActiveInstanceSendsToTheDeckAndTheLastOneStopsTheSharedGraph) {
    dshow::AddDevice(
        dshow::kCategoryVideoInputDevice,
        {true, "DV Deck", [] { return dshow::MakeSimulatedCamcorder(dshow::CamcorderScript{}); }});
    // The fixture does not enter the host library in SetUp. This test needs it, so that the
    // manager is kept in the class data.
    host::ClearHostLibraryRecords();
    ASSERT_TRUE(host::EnterHostLibrary());
    media::hostlib::ForgetForTesting();
    {
        auto first = std::make_unique<Delvar>();
        auto second = std::make_unique<Delvar>();
        ASSERT_EQ(first->SetUpDeviceOutput(), delvar::kPlayOk);
        ASSERT_EQ(second->SetUpDeviceOutput(), delvar::kPlayOk);
        ASSERT_NE(Delvar::SharedGraph(), nullptr);
        EXPECT_EQ(first->Graph(), Delvar::SharedGraph());
        EXPECT_EQ(second->Graph(), Delvar::SharedGraph());

        // Activating one instance builds and runs the graph that both already point to; the second
        // instance stays inactive throughout.
        EXPECT_EQ(first->SetActive({1, {}, 0}), 0);
        EXPECT_TRUE(first->Active());
        EXPECT_EQ(Delvar::SharedGraph()->Mode(), delvar::kPlaySend);
        EXPECT_TRUE(playertest::GraphRuns(*Delvar::SharedGraph()));
        // Settings equal to the defaults mean that the output stayed on the device; a fallback
        // would have switched them to the desktop.
        EXPECT_TRUE(delvar::SettingsEqual(first->ActiveSettings(), delvar::DefaultPlayerSettings()));
        EXPECT_EQ(first->Playback().state.load(), delvar::kStateCued);
        // The count is the baseline for the repeated call: another transport check would send a
        // command and raise it.
        const size_t commands = dshow::CamcorderCommands().size();
        EXPECT_EQ(first->SetActive({1, {}, 0}), 0);
        EXPECT_EQ(dshow::CamcorderCommands().size(), commands) << "the same flag again does nothing";

        // The source hands the deck the DV type with the DVINFO block of the 525/60 table.
        dshow::IBaseFilter* tee = nullptr;
        ASSERT_EQ(Delvar::SharedGraph()->FilterGraph()->FindFilterByName(u"SmartTeeFilter", &tee), com::kSOk);
        dshow::IPin* input = nullptr;
        ASSERT_EQ(tee->FindPin(u"Input", &input), com::kSOk);
        dshow::MediaType type;
        ASSERT_EQ(input->ConnectionMediaType(&type), com::kSOk);
        EXPECT_EQ(type.subtype, dshow::FourCCSubtype(0x64737664));
        EXPECT_EQ(type.majorType, dshow::kMediaTypeInterleaved);
        EXPECT_EQ(type.sampleSize, 120000u);
        EXPECT_EQ(type.formatType, kFormatDvInfo);
        ASSERT_EQ(type.formatSize, 32u);
        const std::vector<uint8_t> dvInfo = {0xCF, 0x30, 0xC0, 0xD1, 0x33, 0xC7, 0xA0, 0xFF, 0xCF, 0x3F, 0xC0,
                                             0xD1, 0x3F, 0xFF, 0xA0, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0x33, 0xC8,
                                             0xFC, 0xFF, 0,    0,    0,    0,    0,    0,    0,    0};
        EXPECT_EQ(std::vector<uint8_t>(type.format, type.format + 32), dvInfo);
        // ConnectionMediaType left the caller with a format block to free, and this must wait
        // until the comparison has read it.
        dshow::FreeMediaType(type);
        input->Release();
        tee->Release();

        // This instance was set up but never activated, so its end must not touch the graph that
        // the first one is sending with.
        second.reset();
        EXPECT_NE(Delvar::SharedGraph(), nullptr);
        EXPECT_TRUE(playertest::GraphRuns(*Delvar::SharedGraph()))
            << "another instance leaves the graph running";
        first.reset();
        EXPECT_EQ(Delvar::SharedGraph(), nullptr) << "the last instance stops and releases it";
        EXPECT_EQ(Delvar::LiveInstances(), 0);
    }
    // The manager stays in the class data with its own reference; give it back.
    if (auto* manager = reinterpret_cast<delvar::DvDeviceManager*>(
            media::hostlib::GetClassData(delvar::kManagerClassDataKey)))
        manager->Release();
    // The manager is given back while the host library is still entered, because its last Release
    // also clears the class data entry.
    host::LeaveHostLibrary();
    media::hostlib::ForgetForTesting();
}

TEST_F(DvPlayGraph, APlayingDeckLeavesTheInstanceOnTheDesktop) {
    dshow::CamcorderScript script;
    script.defaultResponse = {0x0C, 0x20, 0xC3, 0x75};
    dshow::AddDevice(dshow::kCategoryVideoInputDevice,
                     {true, "DV Deck", [script] { return dshow::MakeSimulatedCamcorder(script); }});
    {
        // Without the host library's class data the manager is the instance's own.
        Delvar instance;
        // Setting up succeeds even with a playing deck: whether the deck is free counts only when
        // the instance becomes active.
        ASSERT_EQ(instance.SetUpDeviceOutput(), delvar::kPlayOk);
        instance.SetActive({1, {}, 0});
        // The refused build shows in the settings, which have moved to the desktop, and in the
        // shared graph's mode, which stays 0.
        EXPECT_EQ(instance.ActiveSettings()[delvar::kVideoOnDevice], 0);
        EXPECT_EQ(instance.ActiveSettings()[delvar::kDesktopOnly], 1);
        EXPECT_EQ(Delvar::SharedGraph()->Mode(), 0);
    }
    EXPECT_EQ(Delvar::SharedGraph(), nullptr);
}

} // namespace
