// The device half of the device graph as a capture program drives it: the simulated deck's DV output
// shown through the DV Splitter past the device-control filter of the filter library, and written
// into an AVI file that ffprobe and ffmpeg read back.
#include "media/player/DvDeviceGraph.h"
#include "media/player/DvDeviceManager.h"

#include "media/dshow/shared/FilterInterfaces.h"
#include "media/player/tests/GraphTesting.h"
#include "media/player/tests/PlayerTesting.h"
#include "outside/dshow/AviWriting.h"
#include "outside/dshow/Devices.h"
#include "outside/dshow/FilterBase.h"
#include "outside/dshow/MediaSubtypes.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Clock.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"
#include "outside/win32/Version.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using com::HRESULT;

// The record-control filter stands outside the system: a pass-through with the two pins the graph
// connects.
class RecordControl final : public dshow::BaseFilter {
public:
    RecordControl() : BaseFilter(delvar::kClsidRecordControl) {
        AddPin(dshow::kPinInput, u"VideoInput");
        AddPin(dshow::kPinOutput, u"VideoOutput");
    }
    std::vector<dshow::MediaType> ProposedTypes(const dshow::BasePin& pin) override {
        return InputTypeFor(pin);
    }
    HRESULT Receive(dshow::BasePin&, const dshow::StreamSample& sample) override {
        return Pins()[1]->Deliver(sample);
    }
};

// Counts the frames the manager's listeners hear of.
struct FrameListener final : delvar::ListenerList::Listener {
    void OnNotify(delvar::ListenerList&, int32_t code, intptr_t value) override {
        if (code == delvar::kListenerDeviceFrame && value != 0) ++frames;
    }
    std::atomic<int32_t> frames{0};
};

// The device-control library loaded and registered once for the suite; COM, the device list and the
// outside record-control filter per test.
class DvCaptureGraph : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        jovrin_ = win32::LoadLibraryA(win32::HostPathToDriveC(PLUGIN_JOVRIN).c_str());
        // Twelve 525/60 frames with sound, made by ffmpeg once for the suite.
        const std::string made = playertest::ScratchPath("capture-source.dv");
        bool ok = false;
        playertest::RunTool(
            "ffmpeg -v error -threads 1 -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi "
            "-i sine=frequency=440:sample_rate=48000 -frames:v 14 -pix_fmt yuv411p -ac 2 "
            "-threads 1 -f dv -y '" +
                made + "' 2>&1",
            &ok);
        if (ok) frames_ = playertest::ReadFile(made);
        std::remove(made.c_str());
    }
    static void TearDownTestSuite() {
        if (jovrin_ != nullptr) win32::FreeLibrary(jovrin_);
        jovrin_ = nullptr;
        frames_.clear();
    }
    void SetUp() override {
        ASSERT_NE(jovrin_, nullptr) << "the device-control library loads";
        ASSERT_GE(frames_.size(), size_t(12) * 120000) << "ffmpeg makes the deck's frames";
        const auto registerServer =
            reinterpret_cast<HRESULT (*)()>(win32::GetProcAddress(jovrin_, "DllRegisterServer"));
        ASSERT_NE(registerServer, nullptr);
        ASSERT_EQ(registerServer(), com::kSOk);
        ASSERT_EQ(com::CoInitialize(nullptr), com::kSOk);
        com::RegisterInprocClass(delvar::kClsidRecordControl, &dshow::CreateObject<RecordControl>);
        manager_ = new delvar::DvDeviceManager;
        UseDeck(Deck());
    }
    // The deck streaming the suite's twelve frames.
    static dshow::CamcorderScript Deck() {
        dshow::CamcorderScript script;
        script.frames.assign(frames_.begin(), frames_.begin() + 12 * 120000);
        return script;
    }
    // Waits (at most 20 s, without sleeping) until the device-control filter has passed the deck's
    // twelve frames since the start; the frames passed, with both counts in counts.
    int32_t FramesPassed(int32_t (&counts)[2]) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((graph_->GetFramesSinceStart(counts) != com::kSOk || counts[0] < 12) &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        return counts[0];
    }
    // The only device from now on, in a new graph of the manager that owns it.
    void UseDeck(const dshow::CamcorderScript& script) {
        if (graph_ != nullptr) graph_->Release();
        graph_ = nullptr;
        dshow::ClearDevices();
        dshow::AddDevice(dshow::kCategoryVideoInputDevice,
                         {true, "DV Camcorder", [script] { return dshow::MakeSimulatedCamcorder(script); }});
        ASSERT_EQ(manager_->GetCount(), 1);
        ASSERT_EQ(manager_->CreateGraph(&graph_), com::kSOk);
        graph_->SetStandard(delvar::kStandard525);
        graph_->SetPriority(40);
        ASSERT_EQ(graph_->Acquire(40), com::kSOk);
    }
    void TearDown() override {
        if (graph_ != nullptr) graph_->Release();
        if (manager_ != nullptr) manager_->Release();
        dshow::ClearDevices();
        com::CoUninitialize();
    }

    playertest::ScratchRegistry registry_;
    delvar::DvDeviceManager* manager_ = nullptr;
    delvar::DvDeviceGraph* graph_ = nullptr;
    static inline win32::HMODULE jovrin_ = nullptr;
    static inline std::vector<uint8_t> frames_;
};

TEST_F(DvCaptureGraph, ThePreviewPassesTheControlFilterAndTheCaptureWritesAnAviFfmpegReads) {
    // Without overlay the renderer is left no DirectDraw surface and connected anew.
    playertest::SetMachineDword("DisableOverlay", 1);
    ASSERT_EQ(graph_->Build(0x4), com::kSOk);
    dshow::IGraphBuilder* graph = graph_->FilterGraph();
    EXPECT_EQ(playertest::PeerOf(graph, u"DV Video Decoder", u"Output"), "Video Renderer/Input");
    {
        dshow::IBaseFilter* renderer = nullptr;
        ASSERT_EQ(graph->FindFilterByName(u"Video Renderer", &renderer), com::kSOk);
        dshow::IPin* input = nullptr;
        ASSERT_EQ(renderer->FindPin(u"Input", &input), com::kSOk);
        void* surfaces = nullptr;
        ASSERT_EQ(input->QueryInterface(dshow::kIidIDirectDrawVideo, &surfaces), com::kSOk);
        uint32_t switches = 0xFF;
        static_cast<dshow::IDirectDrawVideo*>(surfaces)->GetSwitches(&switches);
        EXPECT_EQ(switches, 0u);
        static_cast<dshow::IDirectDrawVideo*>(surfaces)->Release();
        input->Release();
        renderer->Release();
    }
    EXPECT_EQ(graph_->Mode(), 0x4);
    EXPECT_EQ(graph_->State(), delvar::kGraphBuilt);
    // The device's DV output through the control filter into the splitter; the picture through the
    // Smart Tee's preview to the decoder; the sound's tee feeds nothing, the sound is not played.
    EXPECT_EQ(playertest::PeerOf(graph, u"VideoSourceFilter", u"DV A/V Out"), "JovrinFilter/Input");
    EXPECT_EQ(playertest::PeerOf(graph, u"JovrinFilter", u"Output"), "DV Splitter/Input");
    EXPECT_EQ(playertest::PeerOf(graph, u"DV Splitter", u"DVVidOut0"), "SmartTeeFilter/Input");
    EXPECT_EQ(playertest::PeerOf(graph, u"SmartTeeFilter", u"Preview"), "DV Video Decoder/Input");
    EXPECT_EQ(playertest::PeerOf(graph, u"SmartTeeFilter", u"Capture"), "");
    EXPECT_EQ(playertest::PeerOf(graph, u"DV Splitter", u"AudOut00"), "AudioTeeFilter/Input");
    EXPECT_EQ(playertest::PeerOf(graph, u"AudioTeeFilter", u"Output1"), "");
    EXPECT_EQ(playertest::PeerOf(graph, u"Default DirectSound Device", u"Audio Input pin (rendered)"), "");
    EXPECT_EQ(graph_->Run(delvar::kPlaySend), com::kEFail) << "the play half is not built";
    dshow::MediaType* format = nullptr;
    ASSERT_EQ(graph_->GetCaptureFormat(&format), com::kSOk);
    EXPECT_EQ(format->majorType, dshow::kMediaTypeInterleaved);
    EXPECT_EQ(format->subtype, dshow::kSubtypeDvsd);
    EXPECT_EQ(format->sampleSize, 120000u);
    dshow::DeleteMediaType(format);

    // A second preview build keeps the graph and adds the capture; record mode 1 puts the outside
    // record-control filter before the mux.
    EXPECT_EQ(graph_->Build(0x5), com::kEFail) << "no file name";
    EXPECT_EQ(graph_->Mode(), 0) << "dismantled";
    ASSERT_EQ(graph_->Build(0x4), com::kSOk);
    const std::string avi = playertest::ScratchPath("capture.avi");
    std::remove(avi.c_str());
    graph_->SetFileName(win32::HostPathToDriveC(avi).c_str());
    graph_->SetRecordMode(1);
    dshow::IBaseFilter* control = nullptr;
    ASSERT_EQ(graph->FindFilterByName(u"JovrinFilter", &control), com::kSOk);
    ASSERT_EQ(graph_->Build(0x5), com::kSOk);
    EXPECT_EQ(graph_->Mode(), 0x5);
    dshow::IBaseFilter* kept = nullptr;
    ASSERT_EQ(graph->FindFilterByName(u"JovrinFilter", &kept), com::kSOk);
    EXPECT_EQ(kept, control) << "the preview graph is kept";
    kept->Release();
    control->Release();
    EXPECT_EQ(playertest::PeerOf(graph, u"SmartTeeFilter", u"Capture"), "DvRecordControl/VideoInput");
    EXPECT_EQ(playertest::PeerOf(graph, u"DvRecordControl", u"VideoOutput"), "AviMuxFilter/Input 01");
    EXPECT_EQ(playertest::PeerOf(graph, u"AviMuxFilter", u"AVI Out"), "FileWriterFilter/in");
    void* found = nullptr;
    ASSERT_EQ(graph_->GetObject(delvar::kKeyRecordControl, &found), com::kSOk);
    static_cast<dshow::IBaseFilter*>(found)->Release();
    dshow::IBaseFilter* mux = nullptr;
    ASSERT_EQ(graph->FindFilterByName(u"AviMuxFilter", &mux), com::kSOk);
    ASSERT_EQ(mux->QueryInterface(dshow::kIidIConfigAviMux, &found), com::kSOk);
    int32_t value = 0;
    static_cast<dshow::IConfigAviMux*>(found)->GetOutputCompatibilityIndex(&value);
    EXPECT_EQ(value, 1);
    static_cast<dshow::IConfigAviMux*>(found)->GetMasterStream(&value);
    EXPECT_EQ(value, -1) << "no master stream without the sound";
    static_cast<dshow::IConfigAviMux*>(found)->Release();
    ASSERT_EQ(mux->QueryInterface(dshow::kIidIConfigInterleaving, &found), com::kSOk);
    int64_t leaving = 0;
    int64_t preroll = -1;
    static_cast<dshow::IConfigInterleaving*>(found)->get_Mode(&value);
    static_cast<dshow::IConfigInterleaving*>(found)->get_Interleaving(&leaving, &preroll);
    EXPECT_EQ(value, dshow::kInterleaveFull);
    EXPECT_EQ(leaving, 1000000);
    EXPECT_EQ(preroll, 0);
    static_cast<dshow::IConfigInterleaving*>(found)->Release();
    mux->Release();

    // The video window goes under the owner before the run: the renderer's window is found there
    // and gets the colour-key window.
    win32::WndClassA ownerClass;
    ownerClass.windowProc = &win32::DefWindowProcA;
    ownerClass.className = "CaptureOwner";
    win32::RegisterClassA(&ownerClass);
    const win32::Hwnd owner = win32::CreateWindowExA(0, "CaptureOwner", "Capture", win32::kWsVisible, 0, 0,
                                                     640, 480, 0, 0, nullptr, nullptr);
    ASSERT_NE(owner, 0u);
    graph_->SetVideoWindow(uintptr_t(owner), {10, 20, 330, 260}, true);

    // The capture runs under device control; every frame that passes is heard by the listeners.
    FrameListener listener;
    manager_->AddListener(&listener);
    ASSERT_EQ(graph_->StartDeviceControl(0, -1, 0, 0), com::kSOk);
    int32_t counts[2] = {0, 0};
    EXPECT_GE(FramesPassed(counts), 12);
    const auto renderer = win32::Hwnd(graph_->RendererWindow());
    EXPECT_EQ(renderer, win32::FindWindowExA(owner, 0, "VideoRenderer", "ActiveMovie Window"));
    ASSERT_NE(renderer, 0u);
    EXPECT_TRUE(win32::IsWindowVisible(renderer));
    EXPECT_EQ(uint32_t(win32::GetWindowLongPtrA(renderer, win32::kGwlStyle)) & ~win32::kWsVisible,
              0x46000000u);
    win32::Rect place;
    win32::GetWindowRect(renderer, &place);
    EXPECT_EQ(place.right - place.left, 320);
    EXPECT_EQ(place.bottom - place.top, 240);
    const auto key = win32::Hwnd(graph_->ColourKeyWindow());
    char className[32] = {};
    win32::GetClassNameA(key, className, sizeof className);
    EXPECT_STREQ(className, "pmColorKeyWindow");
    EXPECT_EQ(win32::GetParent(key), renderer);
    EXPECT_EQ(uint32_t(win32::GetWindowLongPtrA(key, win32::kGwlStyle)), 0x50000000u) << "child, visible";
    win32::GetWindowRect(key, &place);
    EXPECT_EQ(place.right - place.left, 1);
    EXPECT_EQ(place.bottom - place.top, 1);
    int64_t streamTime = -1;
    EXPECT_EQ(graph_->GetStreamTime(&streamTime), com::kSOk);
    EXPECT_EQ(graph_->StopAll(), com::kSOk);
    manager_->RemoveListener(&listener);
    EXPECT_GE(listener.frames.load(), counts[0]);
    EXPECT_EQ(graph_->Dismantle(0x0F), com::kSOk);
    for (const char16_t* added : {u"JovrinFilter", u"SmartTeeFilter", u"AudioTeeFilter", u"AviMuxFilter",
                                  u"FileWriterFilter", u"DvRecordControl", u"DV Splitter"})
        EXPECT_FALSE(playertest::HasFilter(graph, added));
    EXPECT_EQ(graph_->GetFramesSinceStart(counts), com::kENoInterface);
    EXPECT_FALSE(win32::IsWindow(key)) << "the colour-key window goes with the graph";
    EXPECT_EQ(graph_->ColourKeyWindow(), 0u);
    EXPECT_FALSE(win32::IsWindowVisible(renderer)) << "hidden, under the host's main window";
    win32::DestroyWindow(owner);

    // What the user gets: a DV AVI of the deck's pictures that decodes strictly.
    bool ok = false;
    const std::string probed = playertest::RunTool("ffprobe -v error -select_streams v:0 -show_entries "
                                                   "stream=codec_name,width,height,nb_frames -of csv=p=0 '" +
                                                       avi + "' 2>&1",
                                                   &ok);
    EXPECT_TRUE(ok) << probed;
    EXPECT_EQ(probed.substr(0, probed.find_last_of(',')), "dvvideo,720,480") << probed;
    EXPECT_GE(std::atoi(probed.substr(probed.find_last_of(',') + 1).c_str()), 12) << probed;
    const std::string strict = playertest::RunTool(
        "ffmpeg -v error -err_detect crccheck+bitstream+explode -xerror -i '" + avi + "' -f null - 2>&1",
        &ok);
    EXPECT_TRUE(ok) << strict;
    std::remove(avi.c_str());
}

} // namespace

namespace {

// The deck's sound in the file: beside the picture (then the master stream, with the record-control
// filter before the picture's input) or alone on the mux's first input; ffmpeg reads it back as the
// 440 Hz tone the deck played.
TEST_F(DvCaptureGraph, TheSoundIsCapturedBesideThePictureOrAlone) {
    // On the 95/98 family the mux keeps its own interleaving.
    const struct {
        int32_t bits;
        const char* audioInput;
        int32_t master;
        const char* streams;
        bool windows9x;
        int32_t interleaving;
    } cases[] = {
        {0x3, "AviMuxFilter/Input 02", 1, "dvvideo\npcm_s16le,48000,2\n", false, dshow::kInterleaveFull},
        {0x2, "AviMuxFilter/Input 01", -1, "pcm_s16le,48000,2\n", true, dshow::kInterleaveCapture}};
    for (const auto& c : cases) {
        win32::SetWindows9xForTesting(c.windows9x);
        const std::string avi = playertest::ScratchPath("capture-sound.avi");
        std::remove(avi.c_str());
        graph_->SetFileName(win32::HostPathToDriveC(avi).c_str());
        graph_->SetRecordMode(1);
        ASSERT_EQ(graph_->Build(c.bits), com::kSOk) << c.bits;
        dshow::IGraphBuilder* graph = graph_->FilterGraph();
        EXPECT_EQ(graph_->Mode(), c.bits);
        EXPECT_EQ(playertest::PeerOf(graph, u"AudioTeeFilter", u"Output1"), c.audioInput);
        EXPECT_EQ(playertest::PeerOf(graph, u"SmartTeeFilter", u"Capture"),
                  (c.bits & 0x1) != 0 ? "DvRecordControl/VideoInput" : "");
        dshow::IBaseFilter* mux = nullptr;
        ASSERT_EQ(graph->FindFilterByName(u"AviMuxFilter", &mux), com::kSOk);
        void* found = nullptr;
        ASSERT_EQ(mux->QueryInterface(dshow::kIidIConfigAviMux, &found), com::kSOk);
        int32_t master = 0;
        static_cast<dshow::IConfigAviMux*>(found)->GetMasterStream(&master);
        EXPECT_EQ(master, c.master);
        static_cast<dshow::IConfigAviMux*>(found)->Release();
        ASSERT_EQ(mux->QueryInterface(dshow::kIidIConfigInterleaving, &found), com::kSOk);
        int32_t interleaving = -1;
        static_cast<dshow::IConfigInterleaving*>(found)->get_Mode(&interleaving);
        EXPECT_EQ(interleaving, c.interleaving);
        static_cast<dshow::IConfigInterleaving*>(found)->Release();
        mux->Release();
        win32::SetWindows9xForTesting(false);

        ASSERT_EQ(graph_->StartDeviceControl(1, -1, 0, 0), com::kSOk);
        int32_t counts[2] = {0, 0};
        EXPECT_GE(FramesPassed(counts), 12);
        EXPECT_EQ(graph_->Stop(0x0F), com::kSOk);
        EXPECT_EQ(graph_->Dismantle(0x0F), com::kSOk);

        bool ok = false;
        const std::string streams = playertest::RunTool(
            "ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 '" + avi +
                "' 2>&1",
            &ok);
        EXPECT_EQ(streams, c.streams) << c.bits;
        const std::string strict = playertest::RunTool(
            "ffmpeg -v error -err_detect crccheck+bitstream+explode -xerror -i '" + avi + "' -f null - 2>&1",
            &ok);
        EXPECT_TRUE(ok) << strict;
        const std::string level =
            playertest::RunTool("ffmpeg -v info -nostats -i '" + avi +
                                    "' -map 0:a:0 -af volumedetect -f null - 2>&1 | grep mean_volume",
                                &ok);
        const size_t at = level.find("mean_volume: ");
        ASSERT_NE(at, std::string::npos) << level;
        EXPECT_GT(std::atof(level.c_str() + at + 13), -30.0) << "the tone, not silence: " << level;
        std::remove(avi.c_str());
    }
}

} // namespace

namespace {

// A deck whose first run fails: the start waits a second (of the test clock) and runs once more; a
// second failure stops the graph and is answered.
TEST_F(DvCaptureGraph, AStartWhoseFirstRunFailsTriesOnceMoreASecondLater) {
    for (const int32_t refused : {1, 2}) {
        dshow::CamcorderScript script = Deck();
        script.refusedStarts = refused;
        UseDeck(script);
        ASSERT_EQ(graph_->Build(0x4), com::kSOk);
        win32::SetTimedWaitsElapseForTesting(true);
        const uint32_t before = win32::timeGetTime();
        const HRESULT started = graph_->StartDeviceControl(0, -1, 0, 0);
        const uint32_t after = win32::timeGetTime();
        win32::SetTimedWaitsElapseForTesting(false);
        EXPECT_GE(after - before, 1000u) << refused;
        if (refused == 1) {
            EXPECT_EQ(started, com::kSOk);
            EXPECT_TRUE(playertest::GraphRuns(*graph_));
        } else {
            EXPECT_EQ(started, com::kEFail);
            EXPECT_FALSE(playertest::GraphRuns(*graph_));
        }
        graph_->Stop(0x0F);
        EXPECT_EQ(graph_->Dismantle(0x0F), com::kSOk);
    }
}

} // namespace

namespace {

// A deck unplugged while it streams: its graph hears of it through the event thread and is no longer
// ready.
TEST_F(DvCaptureGraph, AnUnpluggedDeckLeavesTheGraphNotReady) {
    dshow::CamcorderScript script = Deck();
    script.lostAfterFrames = 6;
    UseDeck(script);
    ASSERT_EQ(graph_->Build(0x4), com::kSOk);
    ASSERT_EQ(graph_->StartDeviceControl(0, -1, 0, 0), com::kSOk);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (graph_->Ready() && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    EXPECT_FALSE(graph_->Ready());
    EXPECT_FALSE(graph_->IsDeviceReady(0x3));
    graph_->Stop(0x0F);
    EXPECT_EQ(graph_->Dismantle(0x0F), com::kSOk);
    // The graph is registered with the manager's listeners for as long as it lives.
    EXPECT_EQ(manager_->Listeners().Count(), 1u);
    graph_->Release();
    graph_ = nullptr;
    EXPECT_EQ(manager_->Listeners().Count(), 0u);
}

} // namespace

namespace {

// A folder no file can be made in: closed to writing by its mode and, for root (whom the mode does not
// stop), by the immutable flag.
class ClosedFolder {
public:
    explicit ClosedFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        std::filesystem::permissions(folder_, std::filesystem::perms(0555));
        if (geteuid() == 0) Immutable(true);
    }
    ~ClosedFolder() {
        if (immutable_) Immutable(false);
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms(0755), ignored);
        std::filesystem::remove_all(folder_, ignored);
    }
    ClosedFolder(const ClosedFolder&) = delete;
    ClosedFolder& operator=(const ClosedFolder&) = delete;
    // Whether a file can no longer be made in it.
    bool Closed() const {
        const std::string probe = (folder_ / "probe").string();
        const int made = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        if (made < 0) return true;
        ::close(made);
        ::unlink(probe.c_str());
        return false;
    }

private:
    void Immutable(bool on) {
        const int folder = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        if (folder < 0) return;
        int flags = 0;
        if (::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl(folder, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
        }
        ::close(folder);
    }
    std::filesystem::path folder_;
    bool immutable_ = false;
};

// Waits (at most 20 s, without sleeping) until the graph's event thread has set the failed state.
bool Failed(delvar::DvDeviceGraph& graph) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (graph.State() != delvar::kGraphFailed && std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    return graph.State() == delvar::kGraphFailed;
}

// Captures of the deck's pictures and sound, of the pictures alone and of the sound alone onto a drive
// of 2 MiB, which fills (after some 16 frames with pictures): the writer's refusal reaches the graph as
// an abort for a full disk, which leaves the failed state, the access-or-disk-full error kind and the
// graph stopped; stopping and dismantling answer 0. The file ends at its last whole chunk, within the
// drive, its header telling the pictures and sound it holds: as many as ffprobe reads and ffmpeg
// decodes, strictly, of every packet.
TEST_F(DvCaptureGraph, ACaptureOntoADiskThatFillsStopsAndSaysSo) {
    const std::filesystem::path folder = playertest::ScratchPath("small-drive");
    for (const int32_t bits : {0x3, 0x1, 0x2}) {
        SCOPED_TRACE(bits);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        win32::DriveConfig drive;
        drive.hostFolder = folder.string();
        drive.capacityBytes = 2 * 1024 * 1024;
        ASSERT_TRUE(win32::MapDrive('S', drive));
        graph_->SetFileName("S:\\capture.avi");
        ASSERT_EQ(graph_->Build(bits), com::kSOk);
        ASSERT_EQ(graph_->StartDeviceControl(1, -1, 0, 0), com::kSOk);
        ASSERT_TRUE(Failed(*graph_));
        EXPECT_EQ(graph_->ErrorKind(), delvar::kErrorAccessOrDiskFull);
        EXPECT_FALSE(playertest::GraphRuns(*graph_));
        EXPECT_EQ(graph_->StopAll(), com::kSOk);
        EXPECT_EQ(graph_->Dismantle(0x0F), com::kSOk);
        win32::UnmapDrive('S');

        const std::string avi = (folder / "capture.avi").string();
        const auto size = std::filesystem::file_size(avi);
        EXPECT_LE(size, drive.capacityBytes);
        EXPECT_GT(size, drive.capacityBytes / 2) << "the disk was filled";
        bool ok = false;
        // A line a stream: "dvvideo,<pictures told>,<pictures told>,<pictures read>" and
        // "pcm_s16le,N/A,<sample frames told>,<chunks read>".
        const std::string counted =
            playertest::RunTool("ffprobe -v error -count_frames -count_packets -show_entries "
                                "stream=codec_name,nb_frames,duration_ts,nb_read_packets -of csv=p=0 '" +
                                    avi + "' 2>&1",
                                &ok);
        EXPECT_TRUE(ok) << counted;
        const auto field = [](const std::string& line, int n) {
            size_t at = 0;
            for (int i = 0; i < n && at != std::string::npos; ++i) at = line.find(',', at) + 1;
            return std::atoll(line.c_str() + at);
        };
        std::istringstream lines(counted);
        std::string picture, sound;
        if ((bits & 0x1) != 0) std::getline(lines, picture);
        if ((bits & 0x2) != 0) std::getline(lines, sound);
        const long long pictures = field(picture, 3);
        if ((bits & 0x1) != 0) {
            EXPECT_EQ(picture.substr(0, 8), "dvvideo,") << counted;
            EXPECT_GE(pictures, 8) << counted;
            EXPECT_EQ(field(picture, 1), pictures) << "the header's pictures: " << counted;
        }
        // The strict read of every packet, with the sound it decodes to judge the header's length by.
        const std::string pcm = (folder / "sound.pcm").string();
        const std::string strict = playertest::RunTool(
            "ffmpeg -v error -err_detect crccheck+bitstream+explode -xerror -i '" + avi + "' " +
                ((bits & 0x2) != 0 ? "-map 0:a -f s16le -y '" + pcm + "'" : "-f null -") + " 2>&1",
            &ok);
        EXPECT_TRUE(ok) << strict;
        if ((bits & 0x2) == 0) continue;
        EXPECT_EQ(sound.substr(0, 10), "pcm_s16le,") << counted;
        const auto samples = static_cast<long long>(std::filesystem::file_size(pcm) / 4);
        EXPECT_EQ(field(sound, 2), samples) << "the header's sound: " << counted;
        if ((bits & 0x1) != 0)
            EXPECT_NEAR(double(samples), double(pictures) * 48000 * 1001 / 30000, 1602)
                << "the sound beside the pictures";
        else
            EXPECT_GT(samples, 48000) << "the disk filled with sound";
    }
    std::filesystem::remove_all(folder);
}

// A capture into a folder closed to writing: the writer cannot make the file, the start answers the
// system's access-denied error after its second try and leaves the failed state with the
// access-or-disk-full error kind.
TEST_F(DvCaptureGraph, ACaptureIntoAClosedFolderAnswersAccessDenied) {
    const std::filesystem::path folder = playertest::ScratchPath("closed-folder");
    std::filesystem::remove_all(folder);
    const ClosedFolder closed(folder);
    ASSERT_TRUE(closed.Closed()) << "the folder could not be closed to writing";
    win32::DriveConfig drive;
    drive.hostFolder = folder.string();
    ASSERT_TRUE(win32::MapDrive('S', drive));
    graph_->SetFileName("S:\\capture.avi");
    ASSERT_EQ(graph_->Build(0x3), com::kSOk);
    win32::SetTimedWaitsElapseForTesting(true); // the second second's wait before the retry
    EXPECT_EQ(uint32_t(graph_->StartDeviceControl(1, -1, 0, 0)), 0x80070005u);
    win32::SetTimedWaitsElapseForTesting(false);
    EXPECT_EQ(graph_->State(), delvar::kGraphFailed);
    EXPECT_EQ(graph_->ErrorKind(), delvar::kErrorAccessOrDiskFull);
    EXPECT_FALSE(playertest::GraphRuns(*graph_));
    EXPECT_EQ(graph_->Dismantle(0x0F), com::kSOk);
    win32::UnmapDrive('S');
    EXPECT_FALSE(std::filesystem::exists(folder / "capture.avi"));
}

} // namespace
