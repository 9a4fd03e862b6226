// End-to-end exports through the host's selectors with the probe video codec and the real engine
// library over a simulated DVD recorder: the disc image as lsdvd and a strict decode read it, a
// test-only burn that writes nothing, three copies on three blank discs, and no temporary file left.
#include "encoder/korvel/tests/KorvelFixture.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "dvd/ifo/tests/DvdNavPlay.h"
#include "dvd/ifo/tests/VideoTsCheck.h"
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

namespace korvel_test {
namespace {

using Tondrel::outside_tools::RunCommand;

// What the settings dialog of the next export chooses.
struct DiscPlan {
    int32_t copies = 1;
    int32_t burnMode = 0;
    bool palTree = false; // the MPEG video codec's own settings: the PAL television standard
};
DiscPlan g_disc;

// The probe codec takes NTSC pictures alone: here it is asked for PAL, 720 x 576 at 25.
void ScriptPalInput(korvel::ExportSession& session) {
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
Tondrel::Preset OnePassPreset() {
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
int32_t ChoosingDialog(void*, korvel::ExportSettings& settings) {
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

// The host's frames by number, markers at frames 25 and 60 (1 s and 2.4 s: the engine keeps chapter
// points 1.2 s apart and 1.2 s before the end).
const host::RenderSuite* g_discHostRender = nullptr;
int32_t MarkedFrame(int32_t frame, const uint32_t* formats, int32_t count, host::FrameInfo* info,
                    int32_t sequence) {
    const int32_t result = g_discHostRender->renderFrame(frame * 1200, formats, count, info, sequence);
    info->marker = frame == 25 || frame == 60 ? 1 : 0;
    return result;
}
const host::RenderSuite kMarkedRender = {MarkedFrame, nullptr, nullptr, nullptr,
                                         nullptr,     nullptr, nullptr, nullptr};
int32_t TimelineSuite(const char* name, int32_t version, const void** suite) {
    if (std::strcmp(name, host::kRenderSuiteName) == 0) {
        *suite = &kMarkedRender;
        return host::TestHost::AcquireSuite(name, version, reinterpret_cast<const void**>(&g_discHostRender));
    }
    return host::TestHost::AcquireSuite(name, version, suite);
}
int32_t ReleaseTimelineSuite(const char*, int32_t) {
    return 0;
}
const host::SuiteAcquirer kBasic = {TimelineSuite, ReleaseTimelineSuite};

// lsdvd's XML of an image, from its "<?xml" on (a banner comes first): its audio and chapters, or
// with what "-v" its video.
std::string LsdvdXml(const fs::path& image, const std::string& what = "-a -c") {
    const auto [text, status] = RunCommand("lsdvd " + what + " -Ox '" + image.string() + "' 2>/dev/null");
    const size_t at = text.find("<?xml");
    return status == 0 && at != std::string::npos ? text.substr(at) : "";
}
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
std::string Element(const std::string& text, const std::string& name) {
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
void ExpectNavigation(const fs::path& image) {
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
    // The host's timeline of 125 frames of the height at value / scale frames a second, with its
    // settings answers, marked renders, and video and stereo audio at the sample rate to export.
    void MakeTimeline(int32_t height, int32_t value, int32_t scale, int32_t sampleRate = 48000) {
        host::TestHostConfig hostConfig = host_->Config();
        hostConfig.height = height;
        hostConfig.rate = 1200; // host time units a frame, 30000 a second
        host_.reset();
        host_ = std::make_unique<host::TestHost>(hostConfig);
        host::SetOutputU32(host_->Compile().output, 573, uint32_t(value));
        host::SetOutputU32(host_->Compile().output, 577, uint32_t(scale));
        TimelineSettings() = {host_->Config().tempFolder, sampleRate, scale, value};
        utilities_ = *host_->Parms()->suites->utilities;
        utilities_.settingsQuery = TimelineSettingsQuery;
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
        TimelineSettings() = {};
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
        std::string shown;
        host::ExporterInfo info = {};
        EXPECT_EQ(korvel::CompileEntry(0, &parms_, &info, nullptr), 0);
        EXPECT_EQ(korvel::CompileEntry(15, &parms_, &host_->Compile(), &host_->Range()), 0);
        if (korvel::Module().currentSession == nullptr) return "no session";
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
        EXPECT_EQ(korvel::CompileEntry(14, &parms_, &host_->Compile(), &host_->Range()), 0);
        done = true;
        user.join();
        EXPECT_EQ(korvel::Module().currentSession, nullptr);
        return shown;
    }
    // Files and folders left in the host's temporary folder, and the engine's session folders "SS0"
    // left in the system's temporary folder (a private folder below TMPDIR).
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(root_ / "Temp"))
            left.push_back(entry.path().string());
        for (auto entry = fs::recursive_directory_iterator(fs::temp_directory_path());
             entry != fs::recursive_directory_iterator(); ++entry) {
            if (entry.depth() >= 1) entry.disable_recursion_pending();
            if (entry->path().filename() == "SS0") left.push_back(entry->path().string());
        }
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
    SimulatedRecorder recorder_;
    int adapter_ = -1;
};

TEST_F(RealEngineTest, OneCopyIsADiscOfOneTitleWithTheMarkersChaptersAndOneSoundTrack) {
    Export();
    ASSERT_TRUE(fs::exists(Image(1)));
    EXPECT_GT(qorvel::GetRecorderState(adapter_, 0).blocksWritten, 0);
    // A chapter at the start and one at each marker.
    ExpectTheDisc(Image(1));
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
}

TEST_F(RealEngineTest, ATestOnlyBurnWritesNothingAndThreeCopiesFillThreeBlankDiscs) {
    g_disc.burnMode = 1;
    Export();
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, 0).blocksWritten, 0);
    EXPECT_TRUE(Leftovers().empty());

    g_disc = {};
    g_disc.copies = 3;
    // Before each further copy a new blank disc goes in while the prompt is up; until the recorder
    // has settled on it the prompt comes again.
    // (The recorder counts the blocks it wrote across discs.)
    int loaded = 1;
    int32_t blocksAtLoad = qorvel::GetRecorderState(adapter_, 0).blocksWritten;
    win32::SetMessageBoxObserver([this, &loaded, &blocksAtLoad](const win32::MessageBoxCall&) {
        const int32_t blocks = qorvel::GetRecorderState(adapter_, 0).blocksWritten;
        if (blocks > blocksAtLoad && loaded < 3) {
            qorvel::LoadBlankMedium(adapter_, 0, Image(++loaded).string());
            blocksAtLoad = blocks;
        }
    });
    for (int i = 0; i < 6; ++i) win32::QueueMessageBoxAnswer(win32::kIdOk);
    Export();
    EXPECT_EQ(loaded, 3);
    EXPECT_GE(win32::MessageBoxCalls().size(), 2u);
    for (int copy = 1; copy <= 3; ++copy) {
        const std::string xml = LsdvdXml(Image(copy));
        EXPECT_EQ(Count(xml, "<track>"), 1u) << "copy " << copy;
        EXPECT_EQ(Element(xml, "title"), "TRIP") << "copy " << copy;
    }
    EXPECT_TRUE(Leftovers().empty());
}

TEST_F(RealEngineTest, TheMpegVideoCodecClosesAGopAtEachMarkerAndTheDiscDecodesStrictly) {
    UseTheMpegVideoCodec();
    g_disc.palTree = true;
    Export();
    ExpectTheDisc(Image(1));
    const fs::path files = root_ / "Recorder" / "files";
    // Pictures at the markers (1 s and 2.4 s from the first) start GOPs with I pictures (ffprobe
    // prints key_frame, pts_time, pict_type).
    const auto [frames, probed] = RunCommand(
        "ffprobe -v error -threads 1 -select_streams v -show_entries frame=key_frame,pict_type,pts_time "
        "-of csv=p=0 '" +
        (files / "VIDEO_TS" / "VTS_01_1.VOB").string() + "'");
    ASSERT_EQ(probed, 0);
    std::vector<double> keys;
    std::istringstream lines(frames);
    for (std::string line; std::getline(lines, line);) {
        int key = 0;
        double time = 0;
        char type = 0;
        if (std::sscanf(line.c_str(), "%d,%lf,%c", &key, &time, &type) == 3 && key == 1 && type == 'I')
            keys.push_back(time);
    }
    ASSERT_FALSE(keys.empty());
    for (const double mark : {1.0, 2.4}) {
        bool found = false;
        for (const double key : keys) found = found || std::fabs(key - keys.front() - mark) < 0.002;
        EXPECT_TRUE(found) << mark << " s in " << frames;
    }
    EXPECT_TRUE(Leftovers().empty());
}

// The whole road with the module's own dialog over the real engine: the settings selector opens it,
// the user waits for the recorders, picks the system preset and the simulated recorder, asks for
// two copies and burns; the export selector then writes two discs that lsdvd and libdvdread read.
TEST_F(RealEngineTest, TheOwnDialogChoosesAPresetAndTheRecorderAndTwoCopiesAreBurnt) {
    std::string label; // the default label the General page shows
    ChooseInOwnDialog(OnePassPreset(), {.copies = "2", .label = &label, .probePal = true});
    // Before the second copy a blank disc goes in while the prompt is up.
    int loaded = 1;
    win32::SetMessageBoxObserver([this, &loaded](const win32::MessageBoxCall&) {
        if (loaded < 2 && qorvel::GetRecorderState(adapter_, 0).blocksWritten > 0)
            qorvel::LoadBlankMedium(adapter_, 0, Image(++loaded).string());
    });
    for (int i = 0; i < 4; ++i) win32::QueueMessageBoxAnswer(win32::kIdOk);
    Export();
    EXPECT_EQ(loaded, 2);
    EXPECT_NE(label, "");
    // lsdvd prints each space of the volume name as '_'.
    std::replace(label.begin(), label.end(), ' ', '_');
    for (int copy = 1; copy <= 2; ++copy) {
        const std::string xml = LsdvdXml(Image(copy));
        EXPECT_EQ(Count(xml, "<track>"), 1u) << "copy " << copy << xml;
        EXPECT_EQ(Element(xml, "title"), label) << "copy " << copy;
        ExpectNavigation(Image(copy));
    }
    EXPECT_TRUE(Leftovers().empty());
}

} // namespace
} // namespace korvel_test

namespace korvel_test {
namespace {

// A one-pass DVD preset of the MPEG video codec at a constant rate: its own settings (video type DVD,
// the television standard, constant rate, one pass) and the audio codec given.
Tondrel::Preset CodecPreset(const std::string& name, bool pal, const char* audioCodec) {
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
double VideoBitRate(const fs::path& vob) {
    const auto [text, status] = RunCommand("ffprobe -v error -threads 1 -select_streams v -show_entries "
                                           "stream_side_data=max_bitrate -of default=nw=1:nk=1 '" +
                                           vob.string() + "'");
    return status == 0 ? std::atof(text.c_str()) : 0;
}

// The disc's video as lsdvd reads it: the television standard, picture height and rate.
void ExpectVideoStandard(const fs::path& image, const char* standard, const char* height, const char* fps) {
    const std::string xml = LsdvdXml(image, "-v");
    ASSERT_FALSE(xml.empty()) << "lsdvd reads no DVD structure";
    EXPECT_EQ(Element(xml, "format"), standard) << xml;
    EXPECT_EQ(Element(xml, "height"), height) << xml;
    EXPECT_EQ(Element(xml, "fps"), fps) << xml;
}

// The television standard comes from the MPEG video codec's own settings through the user's choice
// in the dialog: a PAL preset makes a PAL disc; the disc-fitting rate the user asks for reaches the
// encoder and is the video stream's rate.
TEST_F(RealEngineTest, APalPresetOfTheOwnDialogMakesAPalDiscAtTheFittedRate) {
    UseTheMpegVideoCodec();
    double videoRate = 0;
    ChooseInOwnDialog(CodecPreset("PAL DVD", true, Tondrel::kAudioCodecMpeg),
                      {.maxBitrate = true, .videoRate = &videoRate});
    Export();
    ExpectVideoStandard(Image(1), "PAL", "576", "25.00");
    const fs::path files = root_ / "Recorder" / "files";
    ASSERT_EQ(
        RunCommand("7z x -y -o'" + files.string() + "' '" + Image(1).string() + "' >/dev/null 2>&1").second,
        0);
    ASSERT_GT(videoRate, 3.0);
    const fs::path vob = files / "VIDEO_TS" / "VTS_01_1.VOB";
    EXPECT_NEAR(VideoBitRate(vob), videoRate * 1e6, videoRate * 1e6 * 0.01);
    // The preset's rate is constant: the pictures hold it (within the share of the video buffer its
    // starting fullness leaves open over five seconds), and the disc decodes strictly.
    EXPECT_NEAR(Tondrel::outside_tools::MeasuredVideoRate(vob.string()), videoRate * 1e6,
                videoRate * 1e6 * 0.03);
    const auto [errors, status] =
        RunCommand("ffmpeg -v error -threads 1 -err_detect crccheck+bitstream+explode "
                   "-xerror -i '" +
                   vob.string() + "' -f null - 2>&1");
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(errors, "");
    EXPECT_TRUE(Leftovers().empty());
}

// An NTSC preset with PCM sound: an NTSC disc whose sound track is the 48 kHz linear PCM a DVD
// carries, from an NTSC timeline.
TEST_F(RealEngineTest, AnNtscPresetOfTheOwnDialogMakesAnNtscDiscWithPcmSound) {
    UseTheMpegVideoCodec();
    MakeTimeline(480, 30000, 1001);
    ChooseInOwnDialog(CodecPreset("NTSC DVD", false, Tondrel::kAudioCodecPcm), {});
    Export();
    ExpectVideoStandard(Image(1), "NTSC", "480", "29.97");
    const std::string xml = LsdvdXml(Image(1));
    EXPECT_NEAR(std::stod("0" + Element(xml, "length")), 125 / 29.97, 0.05) << xml;
    EXPECT_EQ(Count(xml, "<audio>"), 1u) << xml;
    EXPECT_EQ(Element(xml, "format"), "lpcm ") << xml; // lsdvd pads the format name
    EXPECT_NE(xml.find("<frequency>48000</frequency>"), std::string::npos) << xml;
    EXPECT_TRUE(Leftovers().empty());
}

// A 44.1 kHz timeline through PCM: the sound reaches the disc at the 48 kHz a DVD carries.
TEST_F(RealEngineTest, ACdRateTimelineMakesADiscWith48kHzPcmSound) {
    UseTheMpegVideoCodec();
    MakeTimeline(480, 30000, 1001, 44100);
    ChooseInOwnDialog(CodecPreset("NTSC DVD", false, Tondrel::kAudioCodecPcm), {});
    Export();
    const std::string xml = LsdvdXml(Image(1));
    EXPECT_EQ(Element(xml, "format"), "lpcm ") << xml;
    EXPECT_NE(xml.find("<frequency>48000</frequency>"), std::string::npos) << xml;
    EXPECT_NEAR(std::stod("0" + Element(xml, "length")), 125 / 29.97, 0.05) << xml;
    EXPECT_TRUE(Leftovers().empty());
}

// A 5.1 timeline through PCM: the engine takes sound files of one or two channels, so the codec is
// offered stereo (its first layout) and the disc carries stereo linear PCM, where the codec's 5.1
// would end the export in the engine's refusal.
TEST_F(RealEngineTest, AFiveOneTimelineMakesADiscWithStereoPcmSound) {
    UseTheMpegVideoCodec();
    MakeTimeline(480, 30000, 1001);
    host::SetOutputU32(host_->Compile().output, korvel::kOutChannelLayout, 3);
    ChooseInOwnDialog(CodecPreset("NTSC DVD", false, Tondrel::kAudioCodecPcm), {});
    Export();
    const fs::path files = root_ / "Recorder" / "files";
    ASSERT_EQ(
        RunCommand("7z x -y -o'" + files.string() + "' '" + Image(1).string() + "' >/dev/null 2>&1").second,
        0);
    const auto [audio, probed] = RunCommand("ffprobe -v error -threads 1 -select_streams a:0 -show_entries "
                                            "stream=codec_name,channels,channel_layout "
                                            "-of default=nw=1 '" +
                                            (files / "VIDEO_TS" / "VTS_01_1.VOB").string() + "'");
    EXPECT_EQ(probed, 0);
    EXPECT_EQ(audio, "codec_name=pcm_dvd\nchannels=2\nchannel_layout=stereo\n");
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
}

// An NTSC disc cannot carry MPEG sound: the engine refuses the track when it builds the disc, and
// the progress window ends in the burn error with the engine's reasons in words (the refused
// stream's rule, the failed re-encoding), not a bare code; selector 14 still returns 0.
TEST_F(RealEngineTest, AnEngineRefusalShowsTheEnginesReasonsInTheProgressWindow) {
    UseTheMpegVideoCodec();
    MakeTimeline(480, 30000, 1001);
    ChooseInOwnDialog(CodecPreset("NTSC MPEG", false, Tondrel::kAudioCodecMpeg), {});
    const std::string shown = ExportShowing();
    const std::string title = korvel::KorvelText(korvel::kTextBurnErrorTitle) + ": ";
    ASSERT_EQ(shown.substr(0, title.size()), title) << shown;
    const std::string text = shown.substr(title.size());
    EXPECT_NE(text.find("Could not complete the last command because"), std::string::npos) << text;
    EXPECT_NE(text.find("MPEG1 Audio files must have layer 1 or layer 2 encoding"), std::string::npos)
        << text;
    EXPECT_NE(text.find("could not be re-encoded"), std::string::npos) << text;
    EXPECT_NE(text.find("(DVDErr, -26511)"), std::string::npos) << text;
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, 0).blocksWritten, 0);
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
}

// A cancel the user confirms while the second copy burns (pressed while the blank-disc prompt is
// up, so that the engine's first report of that burn finds it): the engine stops before it writes,
// the second disc holds no partial image, the first disc stays whole, the window closes without an
// error and nothing temporary is left.
TEST_F(RealEngineTest, ACancelDuringTheBurnLeavesNoPartialImage) {
    g_disc.copies = 2;
    int32_t blocksOfFirst = -1;
    // The prompt comes again until the recorder has settled on the new disc: OK each time; the
    // question whether to cancel the write: yes.
    win32::SetMessageBoxObserver([this, &blocksOfFirst](const win32::MessageBoxCall& call) {
        if (call.caption != korvel::KorvelText(korvel::kTextInsertBlankCaption)) {
            win32::QueueMessageBoxAnswer(win32::kIdYes);
            return;
        }
        if (blocksOfFirst < 0) {
            blocksOfFirst = qorvel::GetRecorderState(adapter_, 0).blocksWritten;
            qorvel::LoadBlankMedium(adapter_, 0, Image(2).string());
            // The user presses the progress window's Cancel while the prompt is up.
            const win32::Hwnd window = win32::RunningDialog();
            ASSERT_NE(window, 0);
            win32::SendMessageA(win32::GetDlgItem(window, korvel::kIdCancelButton), win32::kBmClick, 0, 0);
        }
        win32::QueueMessageBoxAnswer(win32::kIdOk);
    });
    const std::string shown = ExportShowing();
    ASSERT_GT(blocksOfFirst, 0);
    const std::vector<win32::MessageBoxCall> calls = win32::MessageBoxCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().caption, korvel::KorvelText(korvel::kTextInsertBlankCaption));
    EXPECT_EQ(calls.back().caption, korvel::KorvelText(korvel::kTextCancelBurnCaption)) << shown;
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, 0).blocksWritten, blocksOfFirst) << shown;
    EXPECT_EQ(fs::file_size(Image(2)), 0u) << shown;
    EXPECT_EQ(shown, "") << "a cancel closes the window without an error";
    EXPECT_EQ(Count(LsdvdXml(Image(1)), "<track>"), 1u);
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
}

// A disk too small for the encoded streams: the progress window ends in the encoder's error, the
// host is not brought down, and no temporary file and nothing of a disc is left.
TEST_F(RealEngineTest, AFullDiskEndsTheExportInAnErrorAndLeavesNothing) {
    UseTheMpegVideoCodec();
    ChooseInOwnDialog(CodecPreset("PAL DVD", true, Tondrel::kAudioCodecMpeg), {});
    std::string shown;
    {
        const win32_test::FileSizeLimit full(64 * 1024);
        shown = ExportShowing();
    }
    EXPECT_NE(shown, "");
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, 0).blocksWritten, 0);
    EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
}

} // namespace
} // namespace korvel_test
