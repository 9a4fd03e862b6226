// The player as a user meets it: the host loads the play module, finds its one entry, and plays a
// timeline of its own pictures and tone (NTSC and PAL) through that entry alone to a window and the
// simulated deck, then stops. What the deck recorded is judged by ffmpeg and ffprobe: a DV stream that
// decodes strictly, one picture per frame the deck took, presented at the standard's frame times, the
// host's tone sample for sample beside its picture, and the timeline's 16:9. Captures from the deck are
// judged the same way.
#include "media/player/PlayEntry.h"

#include "media/player/DvDeviceGraph.h"
#include "media/player/DvDeviceManager.h"
#include "media/support/HostServices.h"

#include "media/dshow/shared/FilterInterfaces.h"
#include "media/player/tests/InstanceTesting.h"
#include "outside/dshow/Devices.h"
#include "outside/dshow/Graph.h"
#include "outside/gdi/Gdi.h"
#include "outside/host/TestHost.h"
#include "outside/vfw/tests/FfmpegOutputs.h"
#include "outside/win32/Clock.h"
#include "outside/win32/Modules.h"
#include "outside/win32/MultimediaTimer.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace moduleroad {

using playertest::HostProperties;

constexpr int64_t kFrame525 = 8475667200;
constexpr int64_t kFrame625 = 10160640000; // 254,016,000,000 ticks a second / 25

void Put32(std::vector<uint8_t>& record, size_t at, uint32_t value) {
    for (int b = 0; b < 4; ++b) record[at + size_t(b)] = uint8_t(value >> (8 * b));
}

class PlayModuleRoad : public playertest::InstanceSetUpTest {
protected:
    static void SetUpTestSuite() {
        wendrel_ = win32::LoadLibraryA(win32::HostPathToDriveC(PLUGIN_WENDREL).c_str());
        jovrin_ = win32::LoadLibraryA(win32::HostPathToDriveC(PLUGIN_JOVRIN).c_str());
        // The host's plug-ins folder holds the play module.
        std::filesystem::create_directories(folder_);
        std::filesystem::create_symlink(PLUGIN_DELVAR, std::filesystem::path(folder_) / "Delvar.prm");
        win32::DriveConfig drive;
        drive.hostFolder = folder_;
        mapped_ = win32::MapDrive('P', drive);
    }
    static void TearDownTestSuite() {
        host_.reset();
        for (win32::HMODULE* library : {&wendrel_, &jovrin_}) {
            if (*library != nullptr) win32::FreeLibrary(*library);
            *library = nullptr;
        }
        if (mapped_) win32::UnmapDrive('P');
        std::filesystem::remove_all(folder_);
    }
    void SetUp() override {
        InstanceSetUpTest::SetUp();
        ASSERT_TRUE(mapped_);
        for (const win32::HMODULE library : {wendrel_, jovrin_}) {
            ASSERT_NE(library, nullptr);
            const auto registerServer =
                reinterpret_cast<com::HRESULT (*)()>(win32::GetProcAddress(library, "DllRegisterServer"));
            ASSERT_NE(registerServer, nullptr);
            ASSERT_EQ(registerServer(), com::kSOk);
        }
        host::TestHostConfig config;
        config.pluginsFolder = "P:\\";
        if (host_ == nullptr) {
            host_ = std::make_unique<host::TestHost>(config);
            ASSERT_EQ(host_->LoadPlugins(), 1u);
        }
        dshow::ClearDevices();
        host::ResetPlaymodAudio();
        win32::SetTimedWaitsElapseForTesting(true);
        win32::SetClockFrozenForTesting(true);
        win32::SetMultimediaTimersManualForTesting(true);
        HostProperties::others = {{28, intptr_t(delvar::kClassPlayer)}, {11, 1001}, {12, 30000}};
        HostProperties::asked.clear();
        std::remove(recorded_.c_str());
    }
    void TearDown() override {
        dshow::SetReferenceTimeManualForTesting(false);
        win32::SetMultimediaTimersManualForTesting(false);
        win32::SetClockFrozenForTesting(false);
        win32::SetTimedWaitsElapseForTesting(false);
        host::ResetPlaymodAudio();
        HostProperties::others.clear();
        HostProperties::height = 480;
        dshow::ClearDevices();
        std::remove(recorded_.c_str());
        InstanceSetUpTest::TearDown();
    }
    // The host's first setup record of an NTSC DV timeline with the pixel aspect it holds.
    static std::vector<uint8_t> Setup(int32_t aspectNumerator) {
        std::vector<uint8_t> record(delvar::kSetupRecordBytes, 0);
        Put32(record, delvar::kSetupRateNumerator, 30000);
        Put32(record, delvar::kSetupRateDenominator, 1001);
        Put32(record, delvar::kSetupFileType, delvar::kFileTypeAvi);
        Put32(record, delvar::kSetupSubtype, delvar::kHostSubtypeDvsd);
        Put32(record, delvar::kSetupInstanceId, 12);
        Put32(record, delvar::kSetupAspectNumerator, uint32_t(aspectNumerator));
        Put32(record, delvar::kSetupAspectDenominator, 720);
        return record;
    }

    // Plays the road's timeline to a window and the simulated deck through the entry alone, and judges
    // what the window shows and the deck recorded.
    void PlaysToTheWindowAndTheDeck(const struct Road& road);

    // What the host does last with an instance still in its cell (a step that failed left it): dispose
    // of it and shut the library down before the module is unloaded, which its threads would call.
    void EndHost(delvar::Delvar* cell) {
        if (cell == nullptr) return;
        Call(12, cell, 0);
        Call(2, nullptr, 0);
    }

    // The play module's entry as the host calls it, with the host's own standard parameters.
    int32_t Call(int32_t selector, void* third, intptr_t fourth) {
        return host_->CallPlayModule(0, selector, &parms_, third, fourth);
    }

    // Loaded once: what the module made (the device manager in the host's class data) is given
    // back before it goes.
    static inline std::unique_ptr<host::TestHost> host_;
    const std::string recorded_ = playertest::ScratchPath("deck-recorded.dv");
    static inline win32::HMODULE wendrel_ = nullptr;
    static inline win32::HMODULE jovrin_ = nullptr; // the device-control filter of a capture
    static inline const std::string folder_ = playertest::ScratchPath("play-modules");
    static inline bool mapped_ = false;
};

// Runs its work when the scope ends, however it ends.
template <typename Work> class AtEnd {
public:
    explicit AtEnd(Work work) : work_(std::move(work)) {}
    AtEnd(const AtEnd&) = delete;
    AtEnd& operator=(const AtEnd&) = delete;
    ~AtEnd() { work_(); }

private:
    Work work_;
};

// ffmpeg's strict decoding of a file (its format given or found) and further outputs of the same read
// (each output's arguments), in one run: what it says goes to `said`, ok when it took all; the outputs'
// bytes in order.
std::vector<std::string> StrictDecodeWith(const std::string& format, const std::string& path,
                                          const std::vector<std::string>& outputs, std::string* said,
                                          bool* ok) {
    std::vector<std::string> all{"-f null"};
    all.insert(all.end(), outputs.begin(), outputs.end());
    ffmpegoutputs::Outputs run = ffmpegoutputs::Run(
        "ffmpeg -v error -threads 1 -err_detect crccheck+bitstream+explode -xerror " + format, path, all,
        playertest::ScratchPath("road-decode"));
    *said = run.printed;
    *ok = run.status == 0;
    run.bytes.erase(run.bytes.begin());
    return run.bytes;
}

// The MD5s of the packets in the text of ffmpeg's framemd5 muxer, a line each.
std::string PacketSums(const std::string& hashes) {
    std::string sums;
    for (size_t at = 0, line; (line = hashes.find('\n', at)) != std::string::npos; at = line + 1)
        if (hashes[at] != '#')
            sums += hashes.substr(hashes.rfind(',', line) + 1, line - hashes.rfind(',', line) - 1) + "\n";
    return sums;
}

// Breaks the first two DIF sequences of a 525/60 frame, as a dropout over two tracks of the tape
// reads: their header, subcode, VAUX, sound and first video blocks all come as 0xFF (the DSF bit set
// among them).
void BreakFirstSequences(uint8_t* frame) {
    std::fill(frame, frame + 2 * 12000, uint8_t(0xFF));
}

// The grey level of the host's picture of frame n: a flat field DV keeps within a step or two.
int32_t GreyOf(int32_t frame) {
    return 30 + 4 * (frame % 45);
}

// The host's picture: opaque grey 'bgra' rows (the top one at pixels, stepping by rowBytes).
void PaintGrey(int32_t grey, uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t rows) {
    const uint8_t pixel[4] = {uint8_t(grey), uint8_t(grey), uint8_t(grey), 255};
    for (int32_t x = 0; x < width; ++x) std::memcpy(pixels + 4 * x, pixel, 4);
    for (int32_t y = 1; y < rows; ++y)
        std::memcpy(pixels + std::ptrdiff_t(y) * rowBytes, pixels, size_t(width) * 4);
}

// One standard's timeline as the road plays it: its frame in ticks and its rate, its picture height,
// its 16:9 pixel aspect in 720ths, the frames played, and the sound's sample frames a DV frame may hold;
// for a DV clip the host passes through as it stands, the frames of it that come damaged.
struct Road {
    const char* name;
    int64_t frame;
    int32_t rateNumerator, rateDenominator, height, aspect, played;
    std::vector<int32_t> pairs;
    bool passThrough = false;
    std::vector<int32_t> damaged;
};

// A host whose 525/60 timeline is a DV clip it passes through as it stands: each buffer it renders
// (its own renders, answered at once) carries the clip's DV frame of that time in 'dvn2', the clip's
// frame n the host's grey of frame n; the frames named come with their first two DIF sequences
// broken. Every other suite is the test host's.
struct PassThroughHost {
    static inline std::vector<uint8_t> clip; // 45 frames of 120,000 bytes, a grey each
    static inline std::vector<int32_t> damaged;
    static inline const host::PlaymodRenderSuite* render = nullptr;
    static inline host::PlaymodRenderSuite suite{};

    // The host's buffer of that time turned into the clip's DV frame.
    static void Pass(const int64_t* time, host::Vrpix* buffer) {
        if (buffer == nullptr || time == nullptr) return;
        const auto frame = int32_t(*time / kFrame525);
        uint8_t* bytes = host::vrpixGetPixels(buffer);
        std::copy_n(clip.begin() + std::ptrdiff_t(frame % 45) * 120000, 120000, bytes);
        if (std::find(damaged.begin(), damaged.end(), frame) != damaged.end()) BreakFirstSequences(bytes);
        host::SetVrpixFormat(buffer, delvar::kFormatDVNtsc);
    }
    static int32_t Render(int32_t id, const int64_t* time, host::Vrpix** buffer, const uint32_t* formats,
                          int32_t count, const host::Rect* destination, int32_t aspectNumerator,
                          int32_t aspectDenominator, int32_t quality, int32_t reserved, int32_t flag) {
        const int32_t answer =
            render->renderVideoFrame(id, time, buffer, formats, count, destination, aspectNumerator,
                                     aspectDenominator, quality, reserved, flag);
        if (answer >= 0 && buffer != nullptr) Pass(time, *buffer);
        return answer;
    }
    static int32_t RenderAsync(int32_t id, const int64_t* time, void* request, intptr_t* token,
                               host::Vrpix** buffer, const uint32_t* formats, int32_t count,
                               const host::Rect* destination, int32_t aspectNumerator,
                               int32_t aspectDenominator, int32_t first, int32_t second, int32_t third) {
        const int32_t answer =
            render->renderAsync(id, time, request, token, buffer, formats, count, destination,
                                aspectNumerator, aspectDenominator, first, second, third);
        if (answer >= 0 && buffer != nullptr) Pass(time, *buffer);
        return answer;
    }
    static int32_t Acquire(const char* name, int32_t version, const void** found) {
        const int32_t answer = host::PlaymodSuiteAcquirer()->acquireSuiteByName(name, version, found);
        if (answer == 0 && found != nullptr && std::string(name) == host::kPlaymodRenderSuiteName) {
            render = static_cast<const host::PlaymodRenderSuite*>(*found);
            suite = *render;
            suite.renderVideoFrame = &Render;
            suite.renderAsync = &RenderAsync;
            *found = &suite;
        }
        return answer;
    }
    static int32_t Release(const char* name, int32_t version) {
        return host::PlaymodSuiteAcquirer()->releaseSuite(name, version);
    }
    static inline const host::SuiteAcquirer acquirer{&Acquire, &Release};
};

// A host that plays the timeline's sound on its own audio hardware from the start of the output, in
// blocks of kAudioBlock sample frames at 48 kHz, and answers as the audio time the start of the block
// being heard. The test is the clock: the draw timer's tick n comes n + 1 periods after the output
// started. Each answer (given on the draw thread as a tick begins) also notes the grey the window
// shows at its centre, as the tick before left it. Every other suite is the test host's.
struct HostAudioClock {
    static constexpr int64_t kAudioBlock = 2048;
    static constexpr int64_t kTicksPerSample = host::kPlaymodTicksPerSecond / 48000;
    static inline int64_t period = 0; // host ticks between draw ticks
    static inline win32::Hwnd window = 0;
    static inline std::mutex mutex;
    static inline std::condition_variable asked;
    static inline int32_t asks = 0;
    static inline std::vector<int32_t> greys; // greys[n]: the window after tick n
    static inline host::PlaymodAudioSuite suite{};

    // Host ticks from the start of the output to the start of the block heard then.
    static int64_t BlockHeardAt(int64_t since) {
        return since / kTicksPerSample / kAudioBlock * kAudioBlock * kTicksPerSample;
    }
    static int32_t GetTime(int32_t, int64_t* time) {
        const gdi::HDC dc = win32::GetDC(window);
        const auto grey = int32_t(gdi::GetPixel(dc, 360, 240) & 0xFF);
        win32::ReleaseDC(window, dc);
        std::lock_guard hold(mutex);
        if (asks > 0) greys.push_back(grey);
        *time = BlockHeardAt(int64_t(asks + 1) * period);
        ++asks;
        asked.notify_all();
        return 0;
    }
    static int32_t Acquire(const char* name, int32_t version, const void** found) {
        const int32_t answer = host::PlaymodSuiteAcquirer()->acquireSuiteByName(name, version, found);
        if (answer == 0 && found != nullptr && std::string(name) == host::kPlaymodAudioSuiteName) {
            suite = *static_cast<const host::PlaymodAudioSuite*>(*found);
            suite.getTime = &GetTime;
            *found = &suite;
        }
        return answer;
    }
    static int32_t Release(const char* name, int32_t version) {
        return host::PlaymodSuiteAcquirer()->releaseSuite(name, version);
    }
    static inline const host::SuiteAcquirer acquirer{&Acquire, &Release};
};

void PlayModuleRoad::PlaysToTheWindowAndTheDeck(const Road& road) {
    SCOPED_TRACE(road.name);
    const int64_t frameTicks = road.frame;
    const int32_t height = road.height;
    HostProperties::height = height;
    HostProperties::others[11] = road.rateDenominator;
    HostProperties::others[12] = road.rateNumerator;
    // The graph's clock stands until the deck takes a frame (below).
    dshow::SetReferenceTimeManualForTesting(true);
    dshow::CamcorderScript deck;
    deck.sampleSize = height == 480 ? 120000 : 144000;
    deck.recordPath = recorded_;
    deck.pacedByTest = true;
    dshow::AddDevice(dshow::kCategoryVideoInputDevice,
                     {true, "DV Deck", [deck] { return dshow::MakeSimulatedCamcorder(deck); }});
    host::SetPlaymodRendersInline(true);
    host::SetPlaymodAudioSound(48000);
    if (road.passThrough) {
        // The clip: the host's greys of frames 0 to 44 as DV, made by ffmpeg.
        const std::string made = playertest::ScratchPath("pass-through-clip.dv");
        bool ok = false;
        const std::string said = playertest::RunTool(
            "ffmpeg -v error -threads 1 -f lavfi -i \"color=c=black:s=720x480:r=30000/1001,format=gray,"
            "geq=lum='30+4*mod(N\\,45)'\" -frames:v 45 -pix_fmt yuv411p -threads 1 -f dv -y '" +
                made + "' 2>&1",
            &ok);
        ASSERT_TRUE(ok) << said;
        PassThroughHost::clip = playertest::ReadFile(made);
        std::remove(made.c_str());
        ASSERT_EQ(PassThroughHost::clip.size(), size_t(45) * 120000);
        PassThroughHost::damaged = road.damaged;
        utilities_.suiteAcquirer = &PassThroughHost::acquirer;
    }
    host::SetPlaymodPicture(
        [frameTicks](int64_t time, uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t rows) {
            PaintGrey(GreyOf(int32_t(time / frameTicks)), pixels, rowBytes, width, rows);
        });

    const host::LoadedPlayModule& player = host_->PlayModules().at(0);
    EXPECT_EQ(player.name, "DV/IEEE 1394 Playback");
    EXPECT_EQ(player.classCodes, "VIVASMXD");
    EXPECT_EQ(player.className, "DV Playback");
    EXPECT_EQ(Call(1, nullptr, 0), delvar::kPlayOk);
    std::vector<uint8_t> setup = Setup(road.aspect);
    Put32(setup, delvar::kSetupRateNumerator, uint32_t(road.rateNumerator));
    Put32(setup, delvar::kSetupRateDenominator, uint32_t(road.rateDenominator));
    delvar::Delvar* cell = nullptr;
    ASSERT_EQ(Call(3, &cell, intptr_t(setup.data())), delvar::kPlayOk);
    ASSERT_NE(cell, nullptr);
    const win32::Hwnd shown = win32::CreateWindowExA(0, "InstanceTestWindow", nullptr, 0, 0, 0, 720, height,
                                                     0, 0, nullptr, nullptr);
    // A step that fails still ends as the host ends: the deck let go, the instance disposed and the
    // library shut down before the module is unloaded (its stream thread would call into it).
    const AtEnd ending([this, &cell, shown] {
        dshow::LetCamcordersTake(-1);
        EndHost(cell);
        win32::DestroyWindow(shown);
    });
    delvar::PlayWindowRec place{uintptr_t(shown), {0, 0}, 720, height};
    EXPECT_EQ(Call(5, cell, intptr_t(&place)), delvar::kPlayOk);
    EXPECT_EQ(Call(66, cell, 1), delvar::kPlayOk);
    delvar::PlaySetActiveRec active{1, {}, 0};
    EXPECT_EQ(Call(62, cell, intptr_t(&active)), delvar::kPlayOk);
    // The deck takes one frame at a time as the test lets it, the cued frame first. Its clock (the
    // graph's, which the source's stream time reads) is the test's: it moves on by one frame as the
    // deck takes one, from the first 100-ns unit of that frame's period to the first of the next, and
    // only while the frame waits at the deck, stamped, so that the source stamps the next frame on the
    // clock moved, however often the player had nothing yet and however fast the machine runs.
    const auto frameBegins = [&road](int64_t k) {
        return (k * 10000000 * road.rateDenominator + road.rateNumerator - 1) / road.rateNumerator;
    };
    int32_t taken = 0;
    const auto take = [&taken, &frameBegins] {
        if (!dshow::WaitForSampleAtCamcorder(20000)) return false;
        dshow::AdvanceReferenceTimeForTesting(frameBegins(taken + 1) - frameBegins(taken));
        dshow::LetCamcordersTake(1);
        ++taken;
        return dshow::WaitForRecordedSamples(taken, 20000) == taken;
    };
    ASSERT_TRUE(take()) << "the cued frame";

    // A 10-second timeline from its start; the host's renders come in at once.
    host::PlayStartRec start{0, 10 * road.rateNumerator / road.rateDenominator * frameTicks, 0, 0, 1.0f, 0, 0,
                             0};
    ASSERT_EQ(Call(60, cell, intptr_t(&start)), delvar::kPlayOk);
    // The sound goes out in the DV stream: the host is asked once to pull it at 48 kHz, the device's
    // six frames ahead.
    std::vector<std::vector<uint8_t>> pulls;
    for (const host::PlaymodAudioCall& call : host::PlaymodAudioCalls())
        if (call.slot == 1) pulls.push_back(call.record);
    // (2, 48,000 as a float, 2048, 0, 0, then the lead of six frames as 64 bits.)
    std::vector<uint8_t> pull = {0x02, 0, 0, 0, 0x00, 0x80, 0x3B, 0x47, 0x00, 0x08,
                                 0,    0, 0, 0, 0,    0,    0,    0,    0,    0};
    for (int b = 0; b < 8; ++b) pull.push_back(uint8_t(uint64_t(6 * frameTicks) >> (8 * b)));
    EXPECT_EQ(pulls, std::vector<std::vector<uint8_t>>({pull}));
    host::PlayPrerollRec preroll{};
    ASSERT_EQ(Call(55, cell, intptr_t(&preroll)), delvar::kPlayOk);
    const int32_t kPlayed = road.played;
    for (int32_t i = 0; i < kPlayed; ++i) {
        ASSERT_TRUE(take()) << i;
        win32::TickMultimediaTimersForTesting();
        ASSERT_EQ(Call(11, cell, 0), delvar::kPlayOk);
    }
    // The source has handed on its next frame before the host stops (the deck's clock would have
    // asked for it within a frame; the test's waits pass at once).
    ASSERT_TRUE(dshow::WaitForSampleAtCamcorder(20000)) << "the frame due as the stop comes";
    ASSERT_EQ(Call(10, cell, 0), delvar::kPlayOk);
    ASSERT_TRUE(take()) << "the frame taken as the stop came";
    ASSERT_TRUE(take()) << "cued again: the frame due, once";
    host::PlayPositionRec where{};
    ASSERT_EQ(Call(57, cell, intptr_t(&where)), delvar::kPlayOk);
    EXPECT_EQ(where.playing, 0);
    EXPECT_EQ(where.time, (kPlayed - 1) * frameTicks) << "the last frame the deck took";
    // The window holds the picture of the frame due: the host's grey of the last frame below the top row
    // (which the display blends with the edge).
    const std::string window = playertest::ScratchPath("window.ppm");
    {
        std::string ppm = "P6 720 " + std::to_string(height) + " 255\n";
        const gdi::HDC dc = win32::GetDC(shown);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < 720; ++x) {
                const uint32_t ref = gdi::GetPixel(dc, x, y);
                ppm += {char(ref & 0xFF), char(ref >> 8 & 0xFF), char(ref >> 16 & 0xFF)};
            }
        win32::ReleaseDC(shown, dc);
        playertest::WriteFile(window, std::vector<uint8_t>(ppm.begin(), ppm.end()));
    }
    // The deck's samples carry their presentation times on the graph's clock: sample k from k to k + 1
    // frames of the standard's rate (29.97 a second truncated to 100 ns units, 25 a second exactly).
    const auto stamp = [&road](int64_t k) {
        return k * 10000000 * road.rateDenominator / road.rateNumerator;
    };
    const std::vector<dshow::SampleTimes> presented = dshow::RecordedSampleTimes();
    EXPECT_EQ(presented.size(), size_t(kPlayed + 3));
    for (size_t k = 0; k < presented.size(); ++k)
        EXPECT_EQ(presented[k], (dshow::SampleTimes{stamp(int64_t(k)), stamp(int64_t(k) + 1)}))
            << "deck frame " << k;
    dshow::LetCamcordersTake(-1);
    EXPECT_EQ(Call(12, cell, 0), delvar::kPlayOk);
    cell = nullptr;
    EXPECT_EQ(Call(2, nullptr, 0), delvar::kPlayOk);

    bool ok = false;
    const std::string seen =
        playertest::RunTool("convert '" + window + "' -crop 720x" + std::to_string(height - 1) +
                                "+0+1 -format '%[fx:int(minima*255)] %[fx:int(maxima*255)]' info: 2>&1",
                            &ok);
    std::remove(window.c_str());
    EXPECT_TRUE(ok) << seen;
    const auto damaged = [&road](int32_t frame) {
        return std::find(road.damaged.begin(), road.damaged.end(), frame) != road.damaged.end();
    };
    if (!road.passThrough) {
        EXPECT_EQ(seen, std::to_string(GreyOf(kPlayed - 1)) + " " + std::to_string(GreyOf(kPlayed - 1)));
    } else {
        // The clip's DV decoded: its flat grey within the codec's step. A damaged frame the codec
        // cannot read is not drawn: the window keeps the last whole picture the draw thread showed
        // (which one depends on its ticks), not the frame's broken blocks.
        int32_t least = -1, most = -1;
        EXPECT_EQ(std::sscanf(seen.c_str(), "%d %d", &least, &most), 2) << seen;
        if (!damaged(kPlayed - 1)) {
            EXPECT_NEAR(least, GreyOf(kPlayed - 1), 3) << seen;
            EXPECT_NEAR(most, GreyOf(kPlayed - 1), 3) << seen;
        } else {
            EXPECT_LE(most - least, 3) << seen;
            bool earlier = false;
            for (int32_t j = 0; j < kPlayed - 1; ++j)
                earlier = earlier || (!damaged(j) && std::abs(least - GreyOf(j)) <= 3 &&
                                      std::abs(most - GreyOf(j)) <= 3);
            EXPECT_TRUE(earlier) << seen;
        }
    }

    // What the deck recorded: the cued frame, the start frame held while prerolling, the played
    // frames but the last, the last taken as the stop came and once more cued; a DV stream that
    // decodes strictly, 16:9.
    // One read of the recording: strictly decoded, the grey of each picture's centre, the sound.
    std::string strict;
    const std::vector<std::string> decoded =
        StrictDecodeWith("-f dv", recorded_,
                         {"-vf crop=64:64:328:" + std::to_string(height / 2 - 32) +
                              ",scale=1:1:flags=area -f rawvideo -pix_fmt gray",
                          "-map 0:a:0 -f s16le -ac 2 -ar 48000"},
                         &strict, &ok);
    EXPECT_TRUE(ok) << strict;
    const bool decodedOk = ok;
    EXPECT_EQ(
        playertest::RunTool("ffprobe -v error -threads 1 -count_frames -select_streams v:0 -show_entries "
                            "stream=height,nb_read_frames,display_aspect_ratio -of csv=p=0 '" +
                                recorded_ + "' 2>&1",
                            &ok),
        std::to_string(height) + ",16:9," + std::to_string(kPlayed + 2 + 1) + "\n");
    const std::string& greys = decoded[0];
    ASSERT_TRUE(decodedOk);
    ASSERT_EQ(greys.size(), size_t(kPlayed + 3));
    // (A damaged frame's picture is what the decoder makes of its broken blocks.)
    for (int32_t k = 1; k < kPlayed + 3; ++k) {
        const int32_t picture = k < 3 ? 0 : k == kPlayed + 2 ? kPlayed - 1 : k - 2;
        if (!damaged(picture)) {
            EXPECT_NEAR(uint8_t(greys[size_t(k)]), GreyOf(picture), 3) << "deck frame " << k;
        }
    }

    // The sound, frame by frame as the demuxer hands it out: silence while cued and prerolling, then
    // the host's tone from its first sample with the start frame, every frame's samples beside its
    // own picture; the frame taken as the stop came is silent or the tone's next samples, the cued
    // one after it silent.
    std::vector<int32_t> bytesOf;
    for (const std::string& line : [&] {
             std::vector<std::string> lines;
             std::string text =
                 playertest::RunTool("ffprobe -v error -threads 1 -select_streams a:0 -show_entries "
                                     "packet=size -of csv=p=0 '" +
                                         recorded_ + "' 2>&1",
                                     &ok);
             for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
                 lines.push_back(text.substr(at, end - at));
             return lines;
         }())
        bytesOf.push_back(std::stoi(line));
    ASSERT_TRUE(ok);
    ASSERT_EQ(bytesOf.size(), size_t(kPlayed + 3));
    const std::string& sound = decoded[1];
    ASSERT_TRUE(decodedOk);
    const auto sampleAt = [&sound](size_t pair, int32_t channel) {
        const auto* at = reinterpret_cast<const uint8_t*>(sound.data()) + pair * 4 + size_t(channel) * 2;
        return int16_t(uint16_t(at[0] | (at[1] << 8)));
    };
    size_t pair = 0;
    int64_t host = 0;
    for (int32_t k = 0; k < kPlayed + 3; ++k) {
        const int32_t pairs = bytesOf[size_t(k)] / 4;
        EXPECT_NE(std::find(road.pairs.begin(), road.pairs.end(), pairs), road.pairs.end())
            << k << " " << pairs;
        bool silent = true, tone = true;
        for (int32_t i = 0; i < pairs; ++i, ++pair)
            for (int32_t c = 0; c < 2; ++c) {
                silent = silent && sampleAt(pair, c) == 0;
                tone = tone && sampleAt(pair, c) ==
                                   int16_t(std::lrint(host::TestSample(c, host + i, 48000) * 32767.0f));
            }
        if (k >= 2 && !silent) host += pairs;
        if (k < 2 || k == kPlayed + 2)
            EXPECT_TRUE(silent) << "deck frame " << k;
        else if (k < kPlayed + 1)
            EXPECT_TRUE(tone) << "deck frame " << k;
        else
            EXPECT_TRUE(silent || tone) << "deck frame " << k;
    }
    EXPECT_EQ(pair * 4, sound.size());
}

TEST_F(PlayModuleRoad, ATimelinePlaysToTheWindowAndTheDeck) {
    PlaysToTheWindowAndTheDeck({"525/60", kFrame525, 30000, 1001, 480, 864, 60, {1600, 1602}, false, {}});
}

// The same road when the host passes a DV clip through as it stands and two of its frames are damaged
// (their first two DIF sequences broken, the DSF bit set among them): frame 20 while playing and frame
// 59, the last, which goes to the deck once more as the cued frame after the stop. The deck still
// takes one frame per frame at the standard's times, each with the host's sound sample for sample, and
// what it recorded decodes strictly; the window keeps the last picture it could show.
TEST_F(PlayModuleRoad, APassedThroughClipWithDamagedFramesPlaysToTheWindowAndTheDeck) {
    PlaysToTheWindowAndTheDeck(
        {"525/60 DV clip", kFrame525, 30000, 1001, 480, 864, 60, {1600, 1602}, true, {20, 59}});
}

// The same road at 25 frames a second: a PAL timeline, its DV frames of 144,000 bytes with 1,920 sample
// frames each, its picture 576 rows high.
TEST_F(PlayModuleRoad, APalTimelinePlaysToTheWindowAndTheDeck) {
    PlaysToTheWindowAndTheDeck({"625/50", kFrame625, 25, 1, 576, 1024, 30, {1920}, false, {}});
}

// Sound through the player on the host's audio path: with no deck the player falls back to the
// desktop, and the host plays a click track (a click every 15 frames, 24,024 sample frames apart at
// 29.97 frames a second) on its audio hardware while the player paces its pictures by the host's audio
// time, which moves a block of 2,048 sample frames at a time. The draw timer ticks at the period the
// player asked (33 ms at 29.97 frames a second). Every click's picture (the first tick the window shows
// that frame) comes within one audio block of the click, over 5 s.
TEST_F(PlayModuleRoad, OnTheHostAudioPathEveryClickKeepsItsPictureWithinAnAudioBlock) {
    host::SetPlaymodRendersInline(true);
    host::SetPlaymodPicture([](int64_t time, uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t rows) {
        PaintGrey(GreyOf(int32_t(time / kFrame525)), pixels, rowBytes, width, rows);
    });
    utilities_.suiteAcquirer = &HostAudioClock::acquirer;
    HostAudioClock::asks = 0;
    HostAudioClock::greys.clear();
    EXPECT_EQ(Call(1, nullptr, 0), delvar::kPlayOk);
    const std::vector<uint8_t> setup = Setup(648);
    delvar::Delvar* cell = nullptr;
    ASSERT_EQ(Call(3, &cell, intptr_t(setup.data())), delvar::kPlayOk);
    const win32::Hwnd shown =
        win32::CreateWindowExA(0, "InstanceTestWindow", nullptr, 0, 0, 0, 720, 480, 0, 0, nullptr, nullptr);
    HostAudioClock::window = shown;
    const AtEnd ending([this, &cell, shown] {
        EndHost(cell);
        win32::DestroyWindow(shown);
    });
    delvar::PlayWindowRec place{uintptr_t(shown), {0, 0}, 720, 480};
    EXPECT_EQ(Call(5, cell, intptr_t(&place)), delvar::kPlayOk);
    EXPECT_EQ(Call(66, cell, 1), delvar::kPlayOk);
    delvar::PlaySetActiveRec active{1, {}, 0};
    EXPECT_EQ(Call(62, cell, intptr_t(&active)), delvar::kPlayOk);
    constexpr int32_t kFrames = 150;
    // (The timeline runs a second on, so that the host's idle does not stop it at its end.)
    host::PlayStartRec start{0, (kFrames + 30) * kFrame525, 0, 0, 1.0f, 0, 0, 0};
    ASSERT_EQ(Call(60, cell, intptr_t(&start)), delvar::kPlayOk);
    host::PlayPrerollRec preroll{};
    ASSERT_EQ(Call(55, cell, intptr_t(&preroll)), delvar::kPlayOk);
    const std::vector<win32::LiveTimer> timers = win32::LiveMultimediaTimersForTesting();
    ASSERT_EQ(timers.size(), 1u) << "the draw timer";
    EXPECT_EQ(timers[0].delay, 33u);
    HostAudioClock::period = host::kPlaymodTicksPerSecond / 1000 * timers[0].delay;
    // Five seconds of ticks and a little more, each begun before the next is given.
    const auto ticks = int32_t(kFrames * kFrame525 / HostAudioClock::period) + 4;
    for (int32_t n = 0; n < ticks; ++n) {
        win32::TickMultimediaTimersForTesting();
        std::unique_lock hold(HostAudioClock::mutex);
        ASSERT_TRUE(HostAudioClock::asked.wait_for(hold, std::chrono::seconds(20),
                                                   [n] { return HostAudioClock::asks > n; }))
            << "tick " << n;
        hold.unlock();
        ASSERT_EQ(Call(11, cell, 0), delvar::kPlayOk); // the host's idle: renders ahead
    }
    ASSERT_EQ(Call(10, cell, 0), delvar::kPlayOk);
    EXPECT_EQ(Call(12, cell, 0), delvar::kPlayOk);
    cell = nullptr;
    EXPECT_EQ(Call(2, nullptr, 0), delvar::kPlayOk);

    // The frame each tick showed, from its grey (the greys repeat every 45 frames; a frame shown
    // again or a step back stays within a few frames of the last).
    std::vector<int32_t> frames;
    {
        std::lock_guard hold(HostAudioClock::mutex);
        int32_t last = 0;
        for (const int32_t grey : HostAudioClock::greys) {
            ASSERT_EQ((grey - 30) % 4, 0) << grey;
            const int32_t step = (((grey - 30) / 4 - last % 45) % 45 + 45) % 45;
            last += step > 40 ? step - 45 : step;
            frames.push_back(last);
        }
    }
    int32_t clicks = 0;
    for (int32_t k = 15; k < kFrames; k += 15) {
        const int64_t click = int64_t(k / 5) * 8008 * HostAudioClock::kTicksPerSample; // heard then
        const auto first = std::find_if(frames.begin(), frames.end(), [k](int32_t f) { return f >= k; });
        ASSERT_NE(first, frames.end()) << "frame " << k << " never shown";
        const int64_t seen = int64_t(first - frames.begin() + 1) * HostAudioClock::period;
        const double lag = double(seen - click) / double(host::kPlaymodTicksPerSecond) * 1000.0;
        EXPECT_LE(std::fabs(lag), 1000.0 * double(HostAudioClock::kAudioBlock) / 48000.0)
            << "the click of frame " << k << ": its picture " << lag << " ms after it";
        ++clicks;
    }
    EXPECT_EQ(clicks, 9);
}

// The host deactivates a playing instance (another program takes the deck): playback stops as the host
// would stop it, the renders cancelled and the host's sound stopped, and the device goes.
TEST_F(PlayModuleRoad, DeactivatingAPlayingInstanceStopsThePlayback) {
    dshow::AddDevice(
        dshow::kCategoryVideoInputDevice,
        {true, "DV Deck", [] { return dshow::MakeSimulatedCamcorder(dshow::CamcorderScript{}); }});
    host::SetPlaymodRendersInline(true);
    EXPECT_EQ(Call(1, nullptr, 0), delvar::kPlayOk);
    const std::vector<uint8_t> setup = Setup(648);
    delvar::Delvar* cell = nullptr;
    ASSERT_EQ(Call(3, &cell, intptr_t(setup.data())), delvar::kPlayOk);
    delvar::PlaySetActiveRec active{1, {}, 0};
    EXPECT_EQ(Call(62, cell, intptr_t(&active)), delvar::kPlayOk);
    host::PlayStartRec start{0, 300 * kFrame525, 0, 0, 1.0f, 0, 0, 0};
    EXPECT_EQ(Call(60, cell, intptr_t(&start)), delvar::kPlayOk);
    host::PlayPrerollRec preroll{};
    EXPECT_EQ(Call(55, cell, intptr_t(&preroll)), delvar::kPlayOk);
    host::PlayPositionRec where{};
    EXPECT_EQ(Call(57, cell, intptr_t(&where)), delvar::kPlayOk);
    EXPECT_EQ(where.playing, 1);
    const auto stops = [] {
        int32_t count = 0;
        for (const host::PlaymodAudioCall& call : host::PlaymodAudioCalls()) count += call.slot == 8 ? 1 : 0;
        return count;
    };
    ASSERT_EQ(stops(), 0);
    const int32_t cancels = host::PlaymodCancels();

    active.active = 0;
    EXPECT_EQ(Call(62, cell, intptr_t(&active)), delvar::kPlayOk);
    EXPECT_EQ(stops(), 1) << "the host's sound stopped";
    EXPECT_EQ(host::PlaymodCancels(), cancels + 1) << "the outstanding renders cancelled";
    EXPECT_EQ(Call(57, cell, intptr_t(&where)), delvar::kPlayOk);
    EXPECT_EQ(where.playing, 0);
    EXPECT_EQ(Call(12, cell, 0), delvar::kPlayOk);
    EXPECT_EQ(Call(2, nullptr, 0), delvar::kPlayOk);
}

// A capture as the host makes one beside the player: the host sets up a player instance through the
// entry, which leaves the module's device manager in the host's class data; the host's capture takes
// it from there and records eight frames of the camcorder's tape (ffmpeg's frames with a tone, time
// codes from 00:00:10;00) from the time code 00:00:10;02 on, through the device-control filter, into
// an AVI. ffprobe reads DV video and 16-bit PCM and exactly eight pictures; they are the tape's third
// to tenth frames byte for byte, the sound theirs sample for sample, and the file decodes strictly.
TEST_F(PlayModuleRoad, ACaptureFromTheCamcorderRecordsItsTapeIntoAnAvi) {
    const std::string tape = playertest::ScratchPath("camcorder-tape.dv");
    bool ok = false;
    const std::string made = playertest::RunTool(
        "ffmpeg -v error -threads 1 -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i "
        "sine=frequency=440:sample_rate=48000 -frames:v 14 -pix_fmt yuv411p -ac 2 -timecode '00:00:10;00' "
        "-threads 1 -f dv -y '" +
            tape + "' 2>&1",
        &ok);
    ASSERT_TRUE(ok) << made;
    dshow::CamcorderScript camcorder;
    // The muxer holds back the last frames it has no whole sound for: twelve of the fourteen made.
    camcorder.frames = playertest::ReadFile(tape);
    ASSERT_GE(camcorder.frames.size(), size_t(12) * 120000);
    camcorder.frames.resize(size_t(12) * 120000);
    playertest::WriteFile(tape, camcorder.frames);
    camcorder.playOnce = true;
    dshow::AddDevice(dshow::kCategoryVideoInputDevice, {true, "DV Camcorder", [camcorder] {
                                                            return dshow::MakeSimulatedCamcorder(camcorder);
                                                        }});

    EXPECT_EQ(Call(1, nullptr, 0), delvar::kPlayOk);
    const std::vector<uint8_t> setup = Setup(648);
    delvar::Delvar* cell = nullptr;
    ASSERT_EQ(Call(3, &cell, intptr_t(setup.data())), delvar::kPlayOk);
    const AtEnd ending([this, &cell, &tape] {
        EndHost(cell);
        std::remove(tape.c_str());
    });
    auto* manager = reinterpret_cast<delvar::DvDeviceManager*>(
        media::hostlib::GetClassData(delvar::kManagerClassDataKey));
    ASSERT_NE(manager, nullptr) << "the module's device manager, shared through the host";
    delvar::DvDeviceGraph* graph = nullptr;
    ASSERT_EQ(manager->CreateGraph(&graph), com::kSOk);
    graph->SetStandard(delvar::kStandard525);
    graph->SetPriority(40);
    ASSERT_EQ(graph->Acquire(40), com::kSOk);
    const std::string avi = playertest::ScratchPath("captured.avi");
    std::remove(avi.c_str());
    graph->SetFileName(win32::HostPathToDriveC(avi).c_str());
    ASSERT_EQ(graph->Build(0x3), com::kSOk);
    // Frame 302 of the drop-frame count (00:00:10;02) and the seven after it.
    ASSERT_EQ(graph->StartDeviceControl(1, 302, 1, 8), com::kSOk);
    // The tape runs out after its twelve frames: the ten from the start on are counted, all but the
    // eight of the limit held back (at most 20 s of real time for them to pass).
    int32_t counts[2] = {0, 0};
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((graph->GetFramesSinceStart(counts) != com::kSOk || counts[0] < 10) &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::yield();
    EXPECT_EQ(counts[0], 10);
    EXPECT_EQ(graph->StopAll(), com::kSOk);
    EXPECT_EQ(graph->Dismantle(0x0F), com::kSOk);
    graph->Release();
    EXPECT_EQ(Call(12, cell, 0), delvar::kPlayOk);
    cell = nullptr;
    EXPECT_EQ(Call(2, nullptr, 0), delvar::kPlayOk);

    EXPECT_EQ(playertest::RunTool(
                  "ffprobe -v error -threads 1 -show_entries stream=codec_name,sample_rate,channels "
                  "-of csv=p=0 '" +
                      avi + "' 2>&1",
                  &ok),
              "dvvideo\npcm_s16le,48000,2\n");
    EXPECT_EQ(
        playertest::RunTool("ffprobe -v error -threads 1 -count_frames -select_streams v:0 -show_entries "
                            "stream=nb_read_frames -of csv=p=0 '" +
                                avi + "' 2>&1",
                            &ok),
        "8\n");
    // Picture packets hashed as they stand, and the sound decoded, from the tape and from the file (the
    // file's in the one run that decodes it strictly).
    const char* const hashed = "-map 0:v:0 -c copy -f framemd5";
    const char* const decodedSound = "-map 0:a:0 -f s16le";
    std::string strict;
    const std::vector<std::string> file = StrictDecodeWith("", avi, {hashed, decodedSound}, &strict, &ok);
    EXPECT_TRUE(ok) << strict;
    const auto pictures = [&ok, hashed](const std::string& input, const char* format) {
        return PacketSums(playertest::RunTool("ffmpeg -v error -threads 1 " + std::string(format) + " -i '" +
                                                  input + "' " + hashed + " - 2>&1 | grep -v '^#'",
                                              &ok));
    };
    const std::string cut = playertest::ScratchPath("camcorder-cut.dv");
    playertest::WriteFile(cut, std::vector<uint8_t>(camcorder.frames.begin() + 2 * 120000,
                                                    camcorder.frames.begin() + 10 * 120000));
    const std::string tapePictures = pictures(cut, "-f dv");
    EXPECT_EQ(std::count(tapePictures.begin(), tapePictures.end(), '\n'), 8);
    EXPECT_EQ(PacketSums(file[0]), tapePictures);
    const std::string tapeSound = playertest::RunTool(
        "ffmpeg -v error -threads 1 -f dv -i '" + cut + "' " + decodedSound + " - 2>/dev/null", &ok);
    // Frames 2 to 9 of 48 kHz at 29.97 frames a second: 1,600 samples in the first frame of every
    // five (frame 5 here), 1,602 in the others.
    EXPECT_EQ(tapeSound.size(), size_t(7 * 1602 + 1600) * 4);
    EXPECT_TRUE(file[1] == tapeSound) << "the tape's sound, sample for sample";
    std::remove(cut.c_str());
    std::remove(avi.c_str());
}

// Ten seconds captured as the host captures them: a tape of 302 frames with a tone (time codes from
// 00:00:10;00), the capture of 300 frames from its start through the device-control filter into an AVI.
// ffprobe counts exactly 300 pictures and FFmpeg decodes exactly 480,480 sample frames of sound (1,600
// in the first frame of every five at 29.97 frames a second, 1,602 in the others), the pictures the
// tape's byte for byte; the file decodes strictly. The same holds of a tape two of whose frames come
// from the deck damaged (their first two DIF sequences broken, the header, subcode and AAUX packs
// with them): each is kept as it came and its sound is silence of its own length, so every other
// frame's sound is the tape's, sample for sample, at its own place. A deck unplugged 100 frames into
// the same capture leaves the graph not ready, the capture short of its count and the file finished
// with what it holds.
TEST_F(PlayModuleRoad, TenSecondsCapturedHoldEveryFrameAndSampleAndAnUnpluggedDeckEndsTheFile) {
    const std::string tape = playertest::ScratchPath("camcorder-ten-seconds.dv");
    bool ok = false;
    const std::string made = playertest::RunTool(
        "ffmpeg -v error -threads 1 -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i "
        "sine=frequency=1000:sample_rate=48000 -frames:v 304 -pix_fmt yuv411p -ac 2 -timecode '00:00:10;00' "
        "-threads 1 -f dv -y '" +
            tape + "' 2>&1",
        &ok);
    ASSERT_TRUE(ok) << made;
    std::vector<uint8_t> frames = playertest::ReadFile(tape);
    std::remove(tape.c_str());
    ASSERT_GE(frames.size(), size_t(302) * 120000);
    frames.resize(size_t(302) * 120000);
    EXPECT_EQ(Call(1, nullptr, 0), delvar::kPlayOk);
    const std::vector<uint8_t> setup = Setup(648);
    delvar::Delvar* cell = nullptr;
    ASSERT_EQ(Call(3, &cell, intptr_t(setup.data())), delvar::kPlayOk);
    const AtEnd ending([this, &cell] { EndHost(cell); });
    auto* manager = reinterpret_cast<delvar::DvDeviceManager*>(
        media::hostlib::GetClassData(delvar::kManagerClassDataKey));
    ASSERT_NE(manager, nullptr);
    // The tape's own sound, every sample frame as FFmpeg's demuxer reads it.
    const std::string tapeSound = [&] {
        const std::string path = playertest::ScratchPath("camcorder-ten-seconds-whole.dv");
        playertest::WriteFile(path, frames);
        const std::string sound = playertest::RunTool(
            "ffmpeg -v error -threads 1 -f dv -i '" + path + "' -map 0:a:0 -f s16le - 2>/dev/null", &ok);
        std::remove(path.c_str());
        return sound;
    }();
    ASSERT_TRUE(ok);
    ASSERT_GE(tapeSound.size(), size_t(480480) * 4);
    // Frames 100 (the short one of its five) and 201 (a long one) come damaged.
    const std::vector<int32_t> damagedFrames = {100, 201};
    std::vector<uint8_t> damaged = frames;
    for (const int32_t k : damagedFrames) BreakFirstSequences(damaged.data() + size_t(k) * 120000);
    struct Case {
        int32_t lostAfter;
        bool damaged;
    };
    for (const Case& c : {Case{0, false}, Case{0, true}, Case{100, false}}) {
        const int32_t lostAfter = c.lostAfter;
        SCOPED_TRACE(testing::Message() << lostAfter << (c.damaged ? " damaged" : ""));
        dshow::ClearDevices();
        dshow::CamcorderScript camcorder;
        camcorder.frames = c.damaged ? damaged : frames;
        camcorder.playOnce = true;
        camcorder.lostAfterFrames = lostAfter;
        dshow::AddDevice(
            dshow::kCategoryVideoInputDevice,
            {true, "DV Camcorder", [camcorder] { return dshow::MakeSimulatedCamcorder(camcorder); }});
        delvar::DvDeviceGraph* graph = nullptr;
        ASSERT_EQ(manager->CreateGraph(&graph), com::kSOk);
        graph->SetStandard(delvar::kStandard525);
        graph->SetPriority(40);
        ASSERT_EQ(graph->Acquire(40), com::kSOk);
        const std::string avi = playertest::ScratchPath("captured-ten-seconds.avi");
        std::remove(avi.c_str());
        graph->SetFileName(win32::HostPathToDriveC(avi).c_str());
        ASSERT_EQ(graph->Build(0x3), com::kSOk);
        ASSERT_EQ(graph->StartDeviceControl(1, 300, 1, 300), com::kSOk);
        // Every frame of the tape passes, or the deck goes (at most 60 s of real time).
        int32_t counts[2] = {0, 0};
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((lostAfter == 0 ? graph->GetFramesSinceStart(counts) != com::kSOk || counts[0] < 302
                               : graph->Ready()) &&
               std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
        if (lostAfter != 0) {
            EXPECT_FALSE(graph->Ready()) << "the host hears the deck has gone";
            EXPECT_FALSE(graph->IsDeviceReady(0x3));
        }
        graph->StopAll();
        EXPECT_EQ(graph->Dismantle(0x0F), com::kSOk);
        graph->Release();

        const std::string pictures =
            playertest::RunTool("ffprobe -v error -threads 1 -count_frames -select_streams "
                                "v:0 -show_entries stream=nb_read_frames -of csv=p=0 '" +
                                    avi + "' 2>&1",
                                &ok);
        std::string strict;
        const std::vector<std::string> file = StrictDecodeWith(
            "", avi, {"-map 0:v:0 -c copy -f framemd5", "-map 0:a:0 -f s16le"}, &strict, &ok);
        EXPECT_TRUE(ok) << strict; // finished, whole or short
        const std::vector<std::string> sums = [&] {
            std::vector<std::string> lines;
            const std::string text = PacketSums(file[0]);
            for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
                lines.push_back(text.substr(at, end - at));
            return lines;
        }();
        if (lostAfter == 0) {
            EXPECT_EQ(pictures, "300\n");
            EXPECT_EQ(file[1].size(), size_t(480480) * 4);
            // The sound is the tape's in step with the pictures; a damaged frame's is silence.
            std::string expected = tapeSound.substr(0, size_t(480480) * 4);
            if (c.damaged)
                for (const int32_t k : damagedFrames) {
                    // Frame k's first sample frame and its count: 1,600 in the first of five.
                    const size_t count = k % 5 == 0 ? 1600 : 1602;
                    const size_t first =
                        size_t(k / 5) * 8008 + (k % 5 == 0 ? 0 : 1600 + size_t(k % 5 - 1) * 1602);
                    expected.replace(first * 4, count * 4, count * 4, '\0');
                }
            EXPECT_TRUE(file[1] == expected) << "the tape's sound, sample for sample, at its own frames";
            // The pictures are the tape's first 300 as they stand.
            const std::string cut = playertest::ScratchPath("camcorder-ten-seconds-cut.dv");
            const std::vector<uint8_t>& tape = c.damaged ? damaged : frames;
            playertest::WriteFile(cut, std::vector<uint8_t>(tape.begin(), tape.begin() + 300 * 120000));
            EXPECT_EQ(
                PacketSums(playertest::RunTool("ffmpeg -v error -threads 1 -f dv -i '" + cut +
                                                   "' -map 0:v:0 -c copy -f framemd5 - 2>&1 | grep -v '^#'",
                                               &ok)),
                PacketSums(file[0]));
            std::remove(cut.c_str());
        } else {
            EXPECT_GT(sums.size(), 0u);
            EXPECT_LT(sums.size(), 300u) << "a capture the deck left short";
            EXPECT_EQ(pictures, std::to_string(sums.size()) + "\n");
        }
        std::remove(avi.c_str());
    }
    EXPECT_EQ(Call(12, cell, 0), delvar::kPlayOk);
    cell = nullptr;
    EXPECT_EQ(Call(2, nullptr, 0), delvar::kPlayOk);
}

} // namespace moduleroad
