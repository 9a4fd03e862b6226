// The end-to-end exports' fixture: the host's selectors, to Korvel's code in this program or to the
// deliverable the test host loads, with the probe video codec or the MPEG video codec and the real
// engine library over a simulated DVD recorder, and the readers that judge the disc image as lsdvd,
// 7z, genisoimage, libdvdread, libdvdnav and a strict decode see it.
#pragma once

#include "encoder/korvel/tests/KorvelFixture.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ios>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dvd/ifo/tests/DvdNavPlay.h"
#include "dvd/ifo/tests/VideoTsCheck.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "encoder/korvel/DiscBuilder.h"
#include "encoder/korvel/ExportDialog.h"
#include "encoder/korvel/PresetQueries.h"
#include "encoder/korvel/SizeEstimate.h"
#include "encoder/korvel/tests/SimulatedRecorder.h"
#include "outside/encoder-framework/PresetReader.h"
#include "outside/encoder-framework/Presets.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/encoder-framework/tests/OutsideTools.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/tests/FileSizeLimit.h"

extern "C" {
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>
}

namespace korvel_test::real_engine {

using Tondrel::outside_tools::RunCommand;

// What the settings dialog of the next export chooses.
struct DiscPlan {
    int32_t copies = 1;
    int32_t burnMode = 0;
    bool palTree = false; // the MPEG video codec's own settings: the PAL television standard
};
inline DiscPlan g_disc;

// The probe codec takes NTSC pictures alone: here it is asked for PAL, 720 x 576 at 25.
inline void ScriptPalInput(korvel::ExportSession& session) {
    Tondrel::CPushEncoder::ScriptedCaps rate;
    const float range[2] = {23.0f, 30.0f}, pal = 25.0f;
    rate.answer.resize(sizeof range);
    std::memcpy(rate.answer.data(), range, sizeof range);
    uint32_t preferred = 0;
    std::memcpy(&preferred, &pal, 4);
    rate.preferred = preferred;
    session.encoder->ScriptInputCaps(Tondrel::kCapsFrameRate, rate);
    Tondrel::CPushEncoder::ScriptedCaps size;
    for (const uint32_t word : {1u, 720u, 576u})
        for (int shift = 0; shift < 32; shift += 8) size.answer.push_back(uint8_t(word >> shift));
    session.encoder->ScriptInputCaps(Tondrel::kCapsFrameSize, size);
}

// A one-pass PAL preset "DVD" of the probe codec with MPEG audio at 224 kbit/s. The probe codec has
// no settings tree of its own: the preset's numbered "Video" values stand for its settings, the
// television standard (32) PAL among them.
inline Tondrel::Preset OnePassPreset() {
    Tondrel::Preset preset;
    preset.name = "DVD";
    preset.components.push_back(
        {"Video", {{"passes", Tondrel::IntegerPresetValue(1)}, {"32", Tondrel::IntegerPresetValue(1)}}});
    preset.components.push_back({"Audio",
                                 {{"codec", Tondrel::TextPresetValue(Tondrel::kAudioCodecMpeg)},
                                  {"bitrate", Tondrel::IntegerPresetValue(224000)}}});
    return preset;
}

// Chooses a one-pass PAL preset of the probe codec with MPEG audio (which an NTSC DVD does not take),
// chapters at the markers, the label "TRIP" and the first recorder, which it lists as the dialog's recorder
// page does.
inline int32_t ChoosingDialog(void*, korvel::ExportSettings& settings) {
    Tondrel::Preset preset = OnePassPreset();
    if (g_disc.palTree)
        preset.components.push_back(
            {Tondrel::kPresetTreeComponent,
             {Tondrel::PresetTreeVersion("1.0"), Tondrel::PresetTreeList(32, "1", "PAL")}});
    settings.presetStream = std::make_unique<korvel::PresetStream>();
    if (Tondrel::WritePreset(*settings.presetStream, preset) != Tondrel::kVOk) return korvel::kEntryCancelled;
    settings.discLabel = "TRIP";
    settings.chaptersAtMarkers = 1;
    settings.copies = g_disc.copies;
    settings.burnMode = g_disc.burnMode;
    settings.exportRange = 0;
    settings.recorderIndex = 0;
    std::vector<korvel::RecorderEntry> recorders;
    if (korvel::ExportSession* session = korvel::Module().servicesSession) {
        (void)session->discBuilder.EnumerateRecorders(recorders);
        ScriptPalInput(*session);
    }
    return recorders.size() == 1 ? 0 : korvel::kEntryCancelled;
}

// The host's frames by number (of the export's rate once it is set up), markers at frames 25 and 60
// (1 s and 2.4 s: the engine keeps chapter points 1.2 s apart and 1.2 s before the end).
inline const host::RenderSuite* g_discHostRender = nullptr;
inline int32_t MarkedFrame(int32_t frame, const uint32_t* formats, int32_t count, host::FrameInfo* info,
                           int32_t sequence) {
    const int32_t result = g_discHostRender->renderFrame(frame, formats, count, info, sequence);
    info->marker = frame == 25 || frame == 60 ? 1 : 0;
    return result;
}
inline const host::RenderSuite kMarkedRender = {MarkedFrame, nullptr, nullptr, nullptr,
                                                nullptr,     nullptr, nullptr, nullptr};
inline int32_t TimelineSuite(const char* name, int32_t version, const void** suite) {
    if (std::strcmp(name, host::kRenderSuiteName) == 0) {
        *suite = &kMarkedRender;
        return host::TestHost::AcquireSuite(name, version, reinterpret_cast<const void**>(&g_discHostRender));
    }
    return host::TestHost::AcquireSuite(name, version, suite);
}
inline int32_t ReleaseTimelineSuite(const char*, int32_t) {
    return 0;
}
inline const host::SuiteAcquirer kBasic = {TimelineSuite, ReleaseTimelineSuite};

// lsdvd's XML of an image, from its "<?xml" on (a banner comes first): its audio and chapters, or
// with what "-v" its video.
inline std::string LsdvdXml(const fs::path& image, const std::string& what = "-a -c") {
    const auto [text, status] = RunCommand("lsdvd " + what + " -Ox '" + image.string() + "' 2>/dev/null");
    const size_t at = text.find("<?xml");
    return status == 0 && at != std::string::npos ? text.substr(at) : "";
}
inline size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
inline std::string Element(const std::string& text, const std::string& name) {
    const std::regex pattern("<" + name + ">([^<]*)</" + name + ">");
    std::smatch match;
    return std::regex_search(text, match, pattern) ? match[1].str() : "";
}

// libdvdread over the image (its log is not judged: a disc burnt on a DVD-R recorder carries the ADP
// switch in the manager's management table, which libdvdread reports as a non-zero reserved byte): the
// first-play chain jumps to title 1 (a jump command, type 3 with
// operation 2, naming the title in its sixth byte), and every VOBU of title set 1's address map opens
// with its navigation pack, whose search data names the pack's own sector and the VOBU's last sector,
// the next VOBU starting right after it. libdvdnav, playing from the first-play chain, reaches title 1.
inline void ExpectNavigation(const fs::path& image) {
    videots::Reader reader(image);
    ASSERT_NE(reader.dvd, nullptr) << reader.log;
    {
        const videots::Reader::Ifo manager = reader.Open(0);
        ASSERT_NE(manager, nullptr) << reader.log;
        const pgc_t* firstPlay = manager->first_play_pgc;
        ASSERT_NE(firstPlay, nullptr);
        // Read by value: a reference to a member of libdvdread's packed records may be misaligned.
        const pgc_command_tbl_t* const commands = firstPlay->command_tbl;
        ASSERT_NE(commands, nullptr);
        bool jumpsToTitle1 = false;
        for (int i = 0; i < commands->nr_of_pre; ++i) {
            const uint8_t* command = commands->pre_cmds[i].bytes;
            jumpsToTitle1 = jumpsToTitle1 || (command[0] == 0x30 && command[1] == 0x02 && command[5] == 1);
        }
        EXPECT_TRUE(jumpsToTitle1);
    }
    const videots::Reader::Ifo titleSet = reader.Open(1);
    ASSERT_NE(titleSet, nullptr) << reader.log;
    ASSERT_NE(titleSet->vts_vobu_admap, nullptr);
    dvd_file_t* vobs = DVDOpenFile(reader.dvd, 1, DVD_READ_TITLE_VOBS);
    ASSERT_NE(vobs, nullptr);
    const uint32_t sectors = static_cast<uint32_t>(DVDFileSize(vobs));
    const vobu_admap_t& map = *titleSet->vts_vobu_admap;
    const size_t count = (map.last_byte + 1 - VOBU_ADMAP_SIZE) / 4;
    EXPECT_GE(count, 5u); // a 5-s title, a VOBU lasting at most 1 s
    for (size_t i = 0; i < count; ++i) {
        const uint32_t address = map.vobu_start_sectors[i];
        unsigned char block[DVD_VIDEO_LB_LEN];
        ASSERT_EQ(DVDReadBlocks(vobs, static_cast<int>(address), 1, block), 1) << "VOBU " << i;
        dsi_t dsi{};
        navRead_DSI(&dsi, block + DSI_START_BYTE);
        EXPECT_EQ(dsi.dsi_gi.nv_pck_lbn, address) << "VOBU " << i;
        const uint32_t next = i + 1 < count ? map.vobu_start_sectors[i + 1] : sectors;
        EXPECT_EQ(address + dsi.dsi_gi.vobu_ea + 1, next) << "VOBU " << i;
    }
    DVDCloseFile(vobs);
    int32_t title = 0;
    EXPECT_EQ(dvdnavplay::Run(image, 20000,
                              [&title](dvdnav_t* nav, int, const uint8_t*) {
                                  title = dvdnavplay::CurrentTitle(nav);
                                  return title != 0;
                              }),
              "");
    EXPECT_EQ(title, 1);
}

class RealEngineTest : public KorvelTest {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(RunCommand("command -v ffmpeg ffprobe lsdvd 7z genisoimage").second, 0)
            << "ffmpeg, lsdvd, 7z and genisoimage are needed (scripts/packages.txt)";
    }
    void SetUp() override {
        KorvelTest::SetUp();
        // The system temporary folder, where the engine keeps its archive work folder after a build,
        // lies in the test's folder.
        systemTemp_.emplace(root_ / "SystemTemp");
        g_disc = {};
        fs::create_directories(root_ / "App" / "Sarnel" / "Codecs");
        fs::copy_file(KORVEL_PROBE_CODEC, root_ / "App" / "Sarnel" / "Codecs" / "ProbeCodec.jyx",
                      fs::copy_options::overwrite_existing);
        savedFolder_ = korvel::Module().ApplicationFolder;
        korvel::Module().ApplicationFolder = win32::HostPathToDriveC((root_ / "App").string()) + "\\";
        // A PAL timeline of 125 frames (5 s), markers at frames 25 and 60, through the host's suites
        // with the settings and renders below.
        MakeTimeline(576, 25, 1);
        korvel::SetSettingsDialog(ChoosingDialog);
        korvel::SetEncodeStep(nullptr); // the real encode

        // The recorder as a host meets it: the recording module registered, drive R: optical.
        ASSERT_EQ(recorder_.Start(root_ / "Recorder", Image(1), KORVEL_RECORDING_MODULE, KORVEL_REAL_ENGINE),
                  "");
        adapter_ = recorder_.Adapter();
    }
    // The host's timeline of 125 frames of the height at value / scale frames a second (its time base
    // and one frame's duration), with its settings answers, marked renders, and video and stereo audio
    // at the sample rate to export.
    void MakeTimeline(int32_t height, int32_t value, int32_t scale, int32_t sampleRate = 48000) {
        host::TestHostConfig hostConfig = host_->Config();
        hostConfig.height = height;
        hostConfig.sampleRate = sampleRate; // what it renders sound at until an export sets it up
        hostConfig.timeBase = value;
        hostConfig.frameDuration = scale;
        host_.reset();
        host_ = std::make_unique<host::TestHost>(hostConfig);
        host::SetOutputU32(host_->Compile().output, 573, uint32_t(value));
        host::SetOutputU32(host_->Compile().output, 577, uint32_t(scale));
        utilities_ = *host_->Parms()->suites->utilities;
        utilities_.suiteAcquirer = &kBasic;
        suites_ = *host_->Parms()->suites;
        suites_.utilities = &utilities_;
        parms_ = *host_->Parms();
        parms_.suites = &suites_;
        host::CompileRecord& compile = host_->Compile();
        compile.wholeStart = 0;
        compile.wholeEnd = 125;
        host::SetOutputU32(compile.output, korvel::kOutExportVideo, 1);
        host::SetOutputU32(compile.output, korvel::kOutExportAudio, 1);
        host::SetOutputU32(compile.output, korvel::kOutChannelLayout, 2);
    }
    void TearDown() override {
        recorder_.Stop();
        systemTemp_.reset();
        korvel::Module().ApplicationFolder = savedFolder_;
        korvel::Module().TemporaryFolder.clear();
        KorvelTest::TearDown();
    }
    fs::path Image(int copy) const { return root_ / "Recorder" / ("disc-" + std::to_string(copy) + ".img"); }
    // The host's three selectors: startup, settings, export, which must end without an error.
    void Export() { EXPECT_EQ(ExportShowing(), ""); }
    // The same; what the progress window showed when it ended in an error ("" for none): its task
    // and its error text.
    std::string ExportShowing() {
        host::ExporterInfo info = {};
        EXPECT_EQ(korvel::CompileEntry(0, &parms_, &info, nullptr), 0);
        EXPECT_EQ(korvel::CompileEntry(15, &parms_, &host_->Compile(), &host_->Range()), 0);
        if (korvel::Module().currentSession == nullptr) return "no session";
        const std::string shown = ShowingTheEnd(
            [this] { EXPECT_EQ(korvel::CompileEntry(14, &parms_, &host_->Compile(), &host_->Range()), 0); });
        EXPECT_EQ(korvel::Module().currentSession, nullptr);
        return shown;
    }
    // The road of a host: the test host loads the deliverable Korvel.prm from the application's
    // plug-ins folder, whose engine folder "Dravel" holds the real engine (the library the simulated
    // recorder started, so that its waits are skipped), and calls its three selectors over a timeline
    // of 125 frames of the height at value / scale frames a second, sound at the sample rate in the
    // channel layout (2 stereo, 3 5.1). What the progress window showed when it ended in an error.
    std::string ExportThroughTheDeliverable(int32_t height, int32_t value, int32_t scale, int32_t sampleRate,
                                            int32_t layout) {
        const fs::path app = root_ / "App";
        fs::create_directories(app / "Plug-ins");
        fs::create_directories(app / "Dravel");
        fs::copy_file(KORVEL_FILE, app / "Plug-ins" / "Korvel.prm", fs::copy_options::overwrite_existing);
        fs::create_symlink(fs::canonical(KORVEL_REAL_ENGINE), app / "Dravel" / "Parvane.dll");
        const std::string savedPath = win32::EnvironmentValue("Path");
        std::string shown;
        {
            host::TestHostConfig config = host_->Config();
            config.pluginsFolder = win32::HostPathToDriveC(app.string()) + "\\Plug-ins";
            config.width = 720;
            config.height = height;
            config.sampleRate = sampleRate;
            // A timeline of value / scale frames a second: its time base and one frame's duration.
            config.timeBase = value;
            config.frameDuration = scale;
            config.wholeRange = {0, 125};
            config.range = {0, 125 * scale};
            host::TestHost host(config);
            host::SetOutputU32(host.Compile().output, 573, uint32_t(value));
            host::SetOutputU32(host.Compile().output, 577, uint32_t(scale));
            host::SetOutputU32(host.Compile().output, korvel::kOutExportVideo, 1);
            host::SetOutputU32(host.Compile().output, korvel::kOutExportAudio, 1);
            host::SetOutputU32(host.Compile().output, korvel::kOutChannelLayout, uint32_t(layout));
            if (host.LoadPlugins() != 1u) {
                shown = "the host finds no exporter";
            } else {
                host::ExporterInfo info = {};
                EXPECT_EQ(host.Startup(0, &info), 0);
                EXPECT_EQ(host.ExportSettings(0), 0);
                shown = ShowingTheEnd([&host] { EXPECT_EQ(host.Export(0), 0); });
            }
        }
        win32::SetEnvironmentVariableA("Path", savedPath.c_str());
        return shown;
    }
    // Runs the export selector; what its progress window showed when it ended in an error ("" for
    // none): its task and its error text.
    static std::string ShowingTheEnd(const std::function<void()>& exportSelector) {
        std::string shown;
        // A window that ends in an error waits for "关闭": a user thread reads it and presses it.
        std::atomic<bool> done{false};
        std::thread user([&shown, &done] {
            while (!done) {
                const win32::Hwnd dialog = win32::RunningDialog();
                const win32::Hwnd button = win32::GetDlgItem(dialog, korvel::kIdCancelButton);
                if (dialog != 0 && win32::WindowText(button) == kCloseText) {
                    shown = win32::WindowText(win32::GetDlgItem(dialog, korvel::kIdTaskName)) + ": " +
                            win32::WindowText(win32::GetDlgItem(dialog, korvel::kIdErrorText));
                    win32::PostMessageA(button, win32::kBmClick, 0, 0);
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        exportSelector();
        done = true;
        user.join();
        return shown;
    }
    // Files and folders left in the host's temporary folder, and the engine's session folders "SS0"
    // left in the system's temporary folder (a private folder below TMPDIR).
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(root_ / "Temp"))
            left.push_back(entry.path().string());
        // Two levels of the shared temporary folder, where other programs' entries come and go while
        // this one looks: an entry that vanishes or cannot be read is passed over, not an error.
        const auto scan = [&left](const fs::path& folder, std::vector<fs::path>* folders) {
            std::error_code error;
            for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
                 entry.increment(error)) {
                if (entry->path().filename() == "SS0") left.push_back(entry->path().string());
                std::error_code kind;
                if (folders && entry->is_directory(kind) && !entry->is_symlink(kind))
                    folders->push_back(entry->path());
            }
        };
        std::vector<fs::path> folders;
        scan(fs::temp_directory_path(), &folders);
        for (const fs::path& folder : folders) scan(folder, nullptr);
        return left;
    }

    // The disc as lsdvd reads it (one 5-s title labelled "TRIP", three chapters, one sound track); its
    // files, unpacked to Recorder/files, with consistent tables and as genisoimage's DVD-Video mode
    // takes them; its navigation as libdvdread and libdvdnav read it; its VTS_01_1.VOB as the strict
    // decode takes it.
    void ExpectTheDisc(const fs::path& image) {
        const std::string xml = LsdvdXml(image);
        ASSERT_FALSE(xml.empty()) << "lsdvd reads no DVD structure";
        EXPECT_EQ(Element(xml, "title"), "TRIP");
        EXPECT_EQ(Count(xml, "<track>"), 1u) << xml;
        EXPECT_EQ(Count(xml, "<chapter>"), 3u) << xml;
        EXPECT_EQ(Count(xml, "<audio>"), 1u) << xml;
        EXPECT_NEAR(std::stod("0" + Element(xml, "length")), 5.0, 0.1) << xml;
        const fs::path files = root_ / "Recorder" / "files";
        ASSERT_EQ(
            RunCommand("7z x -y -o'" + files.string() + "' '" + image.string() + "' >/dev/null 2>&1").second,
            0);
        const fs::path vob = files / "VIDEO_TS" / "VTS_01_1.VOB";
        ASSERT_TRUE(fs::exists(vob));
        const auto [mastering, mastered] = RunCommand(
            "genisoimage -quiet -dvd-video -udf -V TRIP -o /dev/null '" + files.string() + "' 2>&1");
        EXPECT_EQ(mastered, 0) << mastering;
        EXPECT_EQ(mastering, "");
        ExpectNavigation(image);
        const auto [errors, status] =
            RunCommand("ffmpeg -v error -threads 1 -err_detect crccheck+bitstream+explode -xerror -i '" +
                       vob.string() + "' -f null - 2>&1");
        EXPECT_EQ(status, 0) << errors;
        EXPECT_EQ(errors, "");
    }

    // What the user does in the settings selector's own dialog.
    struct DialogChoice {
        const char* copies = "1";
        bool maxBitrate = false; // ticks "最大码率": the rate that fits the disc overrides the preset's
        double* videoRate = nullptr;  // receives that override's video rate, Mbit/s
        std::string* label = nullptr; // receives the default disc label the General page shows
        bool probePal = false;        // the probe codec is asked for PAL pictures
    };
    // Puts the preset into the system presets folder, then scripts the dialog as the user drives it:
    // it waits for the recorders, picks the preset and the recorder "R:", sets the copies and the
    // override, and burns.
    void ChooseInOwnDialog(const Tondrel::Preset& preset, DialogChoice choice) {
        korvel::SetSettingsDialog(nullptr);
        const fs::path system = root_ / "App" / "Sarnel" / "Presets" / "System";
        fs::create_directories(system);
        auto stream = std::make_shared<korvel::PresetStream>();
        ASSERT_EQ(Tondrel::WritePreset(*stream, preset), Tondrel::kVOk);
        std::ofstream(system / (preset.name + ".preset"), std::ios::binary)
            .write(reinterpret_cast<const char*>(stream->Bytes().data()),
                   std::streamsize(stream->Bytes().size()));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        win32::QueueDialogStep([deadline, choice, stream, name = preset.name](win32::Hwnd dialog) {
            if (!win32::IsWindowEnabled(win32::GetDlgItem(dialog, korvel::kIdBurnButton)))
                return std::chrono::steady_clock::now() > deadline;
            if (choice.label != nullptr) {
                const win32::Hwnd labels = win32::GetDlgItem(dialog, korvel::kIdLabelChoice);
                char shown[300] = {};
                win32::SendMessageA(labels, win32::kCbGetLbText,
                                    win32::WParam(win32::SendMessageA(labels, win32::kCbGetCurSel, 0, 0)),
                                    win32::LParam(reinterpret_cast<intptr_t>(shown)));
                *choice.label = shown;
            }
            // Each list's entry by its text, chosen as the user does.
            const auto pick = [dialog](int32_t id, const std::string& prefix) {
                const win32::Hwnd list = win32::GetDlgItem(dialog, id);
                const auto count = int32_t(win32::SendMessageA(list, win32::kCbGetCount, 0, 0));
                for (int32_t i = 0; i < count; ++i) {
                    char text[300] = {};
                    win32::SendMessageA(list, win32::kCbGetLbText, win32::WParam(i),
                                        win32::LParam(reinterpret_cast<intptr_t>(text)));
                    if (std::string(text).rfind(prefix, 0) != 0) continue;
                    win32::SendMessageA(list, win32::kCbSetCurSel, win32::WParam(i), 0);
                    win32::SendMessageA(dialog, win32::kWmCommand,
                                        uint32_t(id) | (uint32_t(win32::kCbnSelChange) << 16),
                                        win32::LParam(list));
                    return true;
                }
                ADD_FAILURE() << "no entry " << prefix << " in list " << id;
                return false;
            };
            EXPECT_TRUE(pick(korvel::kIdPresetList, name));
            EXPECT_TRUE(pick(korvel::kIdRecorderList, "R:"));
            const win32::Hwnd copies = win32::GetDlgItem(dialog, korvel::kIdCopies);
            win32::SetWindowTextA(copies, choice.copies);
            win32::SendMessageA(dialog, win32::kWmCommand, korvel::kIdCopies | (korvel::kEnUpdate << 16),
                                win32::LParam(copies));
            if (choice.maxBitrate) {
                const win32::Hwnd box = win32::GetDlgItem(dialog, korvel::kIdMaxBitrate);
                win32::SendMessageA(box, win32::kBmSetCheck, win32::kBstChecked, 0);
                win32::SendMessageA(dialog, win32::kWmCommand,
                                    korvel::kIdMaxBitrate | (uint32_t(win32::kBnClicked) << 16),
                                    win32::LParam(box));
                // The page shows audio plus video; the audio is the preset's rate.
                const double shown =
                    std::atof(win32::WindowText(win32::GetDlgItem(dialog, korvel::kIdComputedRate)).c_str());
                double audio = 0, video = 0;
                korvel::PresetBitrates(*stream, &audio, &video);
                if (choice.videoRate != nullptr) *choice.videoRate = shown - audio;
            }
            if (choice.probePal)
                if (korvel::ExportSession* session = korvel::Module().servicesSession)
                    ScriptPalInput(*session);
            return true;
        });
        win32::QueueDialogClick(korvel::kIdBurnButton);
    }
    // The MPEG video codec and its encoder library in the codecs folder, in place of the probe.
    void UseTheMpegVideoCodec() {
        const fs::path codecs = root_ / "App" / "Sarnel" / "Codecs";
        fs::remove(codecs / "ProbeCodec.jyx");
        fs::copy_file(KORVEL_GILDANE, codecs / "Gildane.jyx", fs::copy_options::overwrite_existing);
        fs::copy_file(KORVEL_MPGVOUT, codecs / "mpgvout.dll", fs::copy_options::overwrite_existing);
    }

    host::HostUtilityFuncs utilities_{};
    host::HostSuitesTable suites_{};
    host::HostStandardParams parms_{};
    std::string savedFolder_;
    std::optional<outsidetool::TemporaryRoot> systemTemp_;
    SimulatedRecorder recorder_;
    int adapter_ = -1;
};

// A one-pass DVD preset of the MPEG video codec at a constant rate: its own settings (video type DVD,
// the television standard, constant rate, one pass) and the audio codec given.
inline Tondrel::Preset CodecPreset(const std::string& name, bool pal, const char* audioCodec) {
    Tondrel::Preset preset;
    preset.name = name;
    preset.components.push_back({"Video", {{"codec", Tondrel::TextPresetValue("MCVd")}}});
    preset.components.push_back(
        {Tondrel::kPresetTreeComponent,
         {Tondrel::PresetTreeVersion("1.0"), Tondrel::PresetTreeList(406, "4", ""),
          Tondrel::PresetTreeList(32, pal ? "1" : "0", ""), Tondrel::PresetTreeList(31, "1", ""),
          Tondrel::PresetTreeList(27, "1", "")}});
    preset.components.push_back({"Audio", {{"codec", Tondrel::TextPresetValue(audioCodec)}}});
    return preset;
}

// The video stream's rate as ffprobe reads it from the disc's title set (its sequence header's rate,
// bits per second; 0 when it reads none).
inline double VideoBitRate(const fs::path& vob) {
    const auto [text, status] = RunCommand("ffprobe -v error -threads 1 -select_streams v -show_entries "
                                           "stream_side_data=max_bitrate -of default=nw=1:nk=1 '" +
                                           vob.string() + "'");
    return status == 0 ? std::atof(text.c_str()) : 0;
}

// The disc's video as lsdvd reads it: the television standard, picture height and rate.
inline void ExpectVideoStandard(const fs::path& image, const char* standard, const char* height,
                                const char* fps) {
    const std::string xml = LsdvdXml(image, "-v");
    ASSERT_FALSE(xml.empty()) << "lsdvd reads no DVD structure";
    EXPECT_EQ(Element(xml, "format"), standard) << xml;
    EXPECT_EQ(Element(xml, "height"), height) << xml;
    EXPECT_EQ(Element(xml, "fps"), fps) << xml;
}

} // namespace korvel_test::real_engine
