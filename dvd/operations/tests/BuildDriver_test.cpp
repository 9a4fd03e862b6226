// The build driver over a project without titles built into a folder on drive T:: the user's project
// saved (unless a temporary copy) and left without what the build copy got, the volume folders
// written, the last progress 1.0; a cancel while the imager runs returns normally.
#include "dvd/operations/engine/BuildDriver.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/ifo/tests/DvdNavPlay.h"
#include "dvd/ifo/tests/VideoTsCheck.h"
#include "dvd/image/udf/tests/BridgeOutside.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCSegments.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackArray.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/compilation/PGCSizeEstimate.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/operations/tests/OneTitleProject.h"
#include "dvd/operations/tests/VideoTranscoderHold.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/VideoEncoderParams.h"
#include "dvd/session/engine/DRTickler.h"
#include "dvd/session/engine/FrameRetrieval.h"
#include "dvd/session/engine/OldProjects.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/session/streams/EditorMacros.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/SessionHooks.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/SessionFileBuildHook.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/transcode/pipes/TranscoderRegistry.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "outside/com/Com.h"
#include "outside/dshow/Graph.h"
#include "outside/win32/Process.h"

namespace {

// ffprobe's fields of a file's first video stream ("v") and first audio stream ("a"), in one run that
// counts the pictures and audio frames of every stream (-count_frames): each answer is the stream's
// fields in ffprobe's order, comma-separated, as `-select_streams v:0` (or a:0) `-of csv=p=0` prints them.
struct FirstStreams {
    std::string v;
    std::string a;
};
FirstStreams ProbeFirstStreams(const std::filesystem::path& file, const std::string& entries) {
    std::istringstream rows(
        outsidetool::Run("ffprobe -v error -threads 1 -count_frames -show_entries stream=" + entries +
                         ",codec_type -of compact=p=0:nk=0 '" + file.string() + "' 2>/dev/null"));
    FirstStreams first;
    bool video = false, audio = false;
    for (std::string row; std::getline(rows, row);) {
        // "key=value|key=value...": the requested fields, without the codec type that tells the kind.
        std::string fields, type;
        std::istringstream pairs(row);
        for (std::string pair; std::getline(pairs, pair, '|');) {
            const size_t equals = pair.find('=');
            if (equals == std::string::npos) continue;
            if (pair.compare(0, equals, "codec_type") == 0)
                type = pair.substr(equals + 1);
            else
                fields += (fields.empty() ? "" : ",") + pair.substr(equals + 1);
        }
        if (type == "video" && !video) {
            first.v = fields;
            video = true;
        } else if (type == "audio" && !audio) {
            first.a = fields;
            audio = true;
        }
    }
    return first;
}

// Records what the build reports; cancels at the first progress value past `cancelAbove`, or at
// the first status text that starts with `cancelAtText` (when not empty).
class BuildProgress : public TickleImplBase {
public:
    void Refresh() override {}
    void Progress(double value) override {
        values.push_back(value);
        if (value > cancelAbove) SetCancelled();
    }
    void SetStatusText(const std::string& text) override {
        texts.push_back(text);
        if (!cancelAtText.empty() && text.rfind(cancelAtText, 0) == 0) SetCancelled();
    }
    std::vector<double> values;
    std::vector<std::string> texts;
    double cancelAbove = 2.0;
    std::string cancelAtText;
};

// What a caller's progress callback saw through the exports' tickler: the engine's phase text and
// the value of each call; the call that answers a cancel is chosen by its phase text ("" none).
struct CallbackLog {
    std::vector<std::pair<std::string, float>> calls;
    std::string cancelInPhase;
};
CallbackLog* gBuildCallbackLog = nullptr;

int32_t BuildLogCallback(float fraction, uintptr_t) {
    const std::string phase = GetEngineStatusText();
    gBuildCallbackLog->calls.emplace_back(phase, fraction);
    return !gBuildCallbackLog->cancelInPhase.empty() && phase == gBuildCallbackLog->cancelInPhase ? 1 : 0;
}

// The real decoder set and media graph classes for the length of a re-encoding build.
struct BuildDecoderSet {
    BuildDecoderSet() {
        com::CoInitialize(nullptr);
        dshow::RegisterSystemClasses();
        BuildDecoderFactories();
    }
    ~BuildDecoderSet() {
        DestroyDecoderFactories();
        com::CoUninitialize();
    }
    BuildDecoderSet(const BuildDecoderSet&) = delete;
    BuildDecoderSet& operator=(const BuildDecoderSet&) = delete;
};

using buildtranscoder::VideoTranscoder;

class BuildDriverTest : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        roottest::EnsurePrototypes();
        Image::RegisterDirEntryPrototypes();
        std::filesystem::create_directory(Host() / "work");
        root_ = roottest::ReadProject("DR = { }");
        project_ = DREditor(root_->AsMultiNode(), AVUndoAccessor());
        ToDoEditor(project_.GetToDoNode()).SetHasBeenChecked(true);
        project_.SetTemporaryCopy(false);
        onetitle::SetBuildSink(project_, "T:\\work\\p.dr", true, "T:\\out");
        // A root key the build copy loses (there is no menu); the user's project keeps it.
        CommandEditor command = project_.GetRemoteCommand().GetRootCommandArray().Append();
        CommandLinks::MakeDefaultLink(command);
    }
    void TearDown() override {
        project_ = DREditor();
        root_ = NodePtr();
        FileSpecDrive::TearDown();
    }
    // A title of `seconds` (ten by default) of NTSC DVD video and AC-3 audio made by ffmpeg, chapters at
    // 0 and near the middle, and a first play that jumps to it.
    void AddTitle(const std::string& aspect = "4:3", const std::string& audio = "", int seconds = 10) {
        InstallSessionFileMgrBuildHook();
        NavLayout::InstallNavLayoutBuildHooks();
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
        int status = 0;
        std::string log;
        outsidetool::MadeOnce(
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f "
            "lavfi -i sine=sample_rate=48000 -t " +
                std::to_string(seconds) + " -threads 1 -target ntsc-dvd -aspect " + aspect + " -slices 1 " +
                audio + " -bitexact",
            Host() / "work" / "clip.mpg", &status, &log);
        ASSERT_EQ(status, 0) << log;
        // The chapter goes to the legal position nearest the middle: a group start of ffmpeg's
        // 18-picture groups (0.6 s).
        double at = 0.0;
        ASSERT_TRUE(onetitle::AddOneTitle(project_, "T:\\work\\clip.mpg", seconds / 2.0, at));
        EXPECT_NEAR(at, seconds / 2.0, 0.6);
    }
    // The session-file entry the first segment of track `track` of the title names.
    std::string SegmentSource(uint32_t track) {
        return project_.GetPGCArray()
            .GetAt(0)
            .GetTrackArray()
            .GetAt(track)
            .GetStreamArray()
            .GetAt(0)
            .GetStreamRef()
            .GetSFRef();
    }
    // The build writes the image file T:\img\disc.iso instead of a folder.
    void SinkToImageFile() {
        Image::ImageScript script = project_.GetImageScript();
        Image::ImageSink sink;
        script.GetSink(sink);
        sink.SetIsFolder(false);
        sink.SetPathName("T:\\img\\disc.iso");
        std::filesystem::create_directory(Host() / "img");
    }
    // Builds through a DR_Tickler over BuildLogCallback into `log`; answers the error that left the
    // build (0 when it returned).
    int32_t BuildThroughCallback(CallbackLog& log) {
        gBuildCallbackLog = &log;
        int32_t code = 0;
        try {
            DR_Tickler tickler(&BuildLogCallback, 0);
            BuildDriver::Build(project_, tickler);
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetDomain(), kDomainDVD);
            code = error.GetError();
        }
        gBuildCallbackLog = nullptr;
        return code;
    }
    NodePtr root_;
    DREditor project_;
};

TEST_F(BuildDriverTest, AProjectIsSavedAndBuiltFromItsCopy) {
    AddTitle();
    if (HasFatalFailure()) return;
    BuildProgress progress;
    BuildDriver::Build(project_, Tickler(&progress));
    EXPECT_TRUE(std::filesystem::is_regular_file(Host() / "work" / "p.dr"));
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out" / "DISC" / "VIDEO_TS"));
    ASSERT_FALSE(progress.values.empty());
    EXPECT_EQ(progress.values.back(), 1.0);
    ASSERT_FALSE(progress.texts.empty());
    EXPECT_EQ(progress.texts.front(), "Building Menus...");
    EXPECT_EQ(project_.GetRemoteCommand().GetRootCommandArray().GetCount(), 1u);
    EXPECT_FALSE(project_.IsModified());
    EXPECT_EQ(project_.GetSessionFileMgrCache(), nullptr);
    // Nothing needed re-encoding; the title's estimate lies within 5 % of its VOB files; each IFO
    // equals its backup.
    EXPECT_FALSE(std::filesystem::exists(Host() / "work" / "Transcodes"));
    const std::filesystem::path videoTS = Host() / "out" / "DISC" / "VIDEO_TS";
    uint64_t vobBytes = 0;
    for (const auto& file : std::filesystem::directory_iterator(videoTS)) {
        const std::string name = file.path().filename().string();
        if (name.rfind("VTS_01_", 0) == 0 && name.size() == 12 && name.substr(8) == ".VOB" && name[7] != '0')
            vobBytes += std::filesystem::file_size(file.path());
    }
    PGCEditor title = project_.GetPGCArray().GetAt(0);
    const double estimate = double(PGCSizeEstimate::EstimatePGCSectors(title)) * 2048.0;
    ASSERT_GT(vobBytes, 0u);
    EXPECT_NEAR(estimate / double(vobBytes), 1.0, 0.05)
        << estimate << " estimated, " << vobBytes << " written";
    for (const char* stem : {"VIDEO_TS", "VTS_01_0"}) {
        std::ifstream ifo(videoTS / (std::string(stem) + ".IFO"), std::ios::binary);
        std::ifstream bup(videoTS / (std::string(stem) + ".BUP"), std::ios::binary);
        const std::string a(streamrest::ReadRest(ifo));
        const std::string b(streamrest::ReadRest(bup));
        EXPECT_FALSE(a.empty()) << stem;
        EXPECT_EQ(a, b) << stem;
    }
    // A player's view of the folder: one title of two chapters with AC-3 audio at 48 kHz.
    ASSERT_TRUE(outsidetool::InUsrBin("lsdvd")) << "lsdvd is required (scripts/packages.txt)";
    const std::string listing =
        outsidetool::Run("lsdvd -a -c '" + (Host() / "out" / "DISC").string() + "' 2>/dev/null");
    EXPECT_NE(listing.find("Title: 01"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("Title: 02"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Chapters: 02"), std::string::npos) << listing;
    EXPECT_NE(listing.find("ac3"), std::string::npos) << listing;
    EXPECT_NE(listing.find("48000"), std::string::npos) << listing;
}

TEST_F(BuildDriverTest, ATemporaryCopyIsBuiltWithoutBeingSaved) {
    AddTitle();
    if (HasFatalFailure()) return;
    project_.SetTemporaryCopy(true);
    BuildProgress progress;
    BuildDriver::Build(project_, Tickler(&progress));
    EXPECT_FALSE(std::filesystem::exists(Host() / "work" / "p.dr"));
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out" / "DISC" / "VIDEO_TS"));
}

TEST_F(BuildDriverTest, ACancelWhileImagingReturnsNormally) {
    AddTitle();
    if (HasFatalFailure()) return;
    BuildProgress progress;
    progress.cancelAbove = -1.0; // the first value the imager reports
    EXPECT_NO_THROW(BuildDriver::Build(project_, Tickler(&progress)));
    EXPECT_TRUE(progress.values.empty() || progress.values.back() != 1.0);
}

// Through the exports' tickler each phase the caller sees starts at 0.0, never falls and ends at 1.0.
// A cancel answered to the very first call (the menu phase, before the imager's guard) leaves the
// build as the user-cancel error -19012 with no volume written; one answered while the imager runs
// is a normal return.
TEST_F(BuildDriverTest, PhasesAndCancelsThroughTheCallerCallback) {
    AddTitle();
    if (HasFatalFailure()) return;
    CallbackLog full;
    ASSERT_EQ(BuildThroughCallback(full), 0);
    ASSERT_FALSE(full.calls.empty());
    EXPECT_EQ(full.calls.front(), std::make_pair(std::string("Building Menus..."), 0.0f));
    std::vector<std::string> phases;
    for (size_t i = 0; i < full.calls.size(); ++i) {
        const auto& [phase, value] = full.calls[i];
        const bool opens = i == 0 || full.calls[i - 1].first != phase || full.calls[i - 1].second == 1.0f;
        if (opens) {
            phases.push_back(phase);
            EXPECT_EQ(value, 0.0f) << phase << " call " << i;
        } else {
            EXPECT_GE(value, full.calls[i - 1].second) << phase << " call " << i;
        }
        const bool closes = i + 1 == full.calls.size() || full.calls[i + 1].first != phase;
        if (closes) {
            EXPECT_EQ(value, 1.0f) << phase << " call " << i;
        }
    }
    EXPECT_GE(phases.size(), 2u);
    ASSERT_TRUE(std::filesystem::is_directory(Host() / "out" / "DISC" / "VIDEO_TS"));
    std::filesystem::remove_all(Host() / "out");

    CallbackLog first;
    first.cancelInPhase = "Building Menus...";
    EXPECT_EQ(BuildThroughCallback(first), -19012);
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(Host() / "out" / "DISC" / "VIDEO_TS" / "VIDEO_TS.IFO"));

    CallbackLog imaging;
    imaging.cancelInPhase = phases.back();
    ASSERT_NE(imaging.cancelInPhase, "Building Menus...");
    EXPECT_EQ(BuildThroughCallback(imaging), 0) << imaging.cancelInPhase;
    ASSERT_FALSE(imaging.calls.empty());
    EXPECT_EQ(imaging.calls.back().first, imaging.cancelInPhase);
}

// The folder as players and outside readers take it: libdvdread reads every table without a
// complaint; mpeg2desc finds a NAV pack (PCI then DSI) at the start of each VOBU of the title's VOBU
// address map and nowhere else; ffmpeg decodes the VOB strictly with every picture and AC-3 frame of
// the source; libdvdnav plays from first play into title 1 and stops.
TEST_F(BuildDriverTest, TheFolderAsOutsideReadersTakeIt) {
    AddTitle();
    if (HasFatalFailure()) return;
    BuildDriver::Build(project_, Tickler());
    const std::filesystem::path disc = Host() / "out" / "DISC";
    const std::filesystem::path vob = disc / "VIDEO_TS" / "VTS_01_1.VOB";
    ASSERT_TRUE(std::filesystem::is_regular_file(vob));
    EXPECT_EQ(videots::TableProblems(disc), "");
    std::vector<uint32_t> vobuStarts;
    {
        videots::Reader reader(disc);
        videots::Reader::Ifo titleSet = reader.Open(1);
        ASSERT_NE(titleSet, nullptr) << reader.log;
        ASSERT_NE(titleSet->vts_vobu_admap, nullptr);
        const uint64_t count = (videots::ByValue(titleSet->vts_vobu_admap->last_byte) + 1 - 4) / 4;
        for (uint64_t i = 0; i < count; ++i)
            vobuStarts.push_back(titleSet->vts_vobu_admap->vobu_start_sectors[i]);
    }
    ASSERT_FALSE(vobuStarts.empty());
    // With no menu nothing answers the root-menu key: of the user operations the title prohibits
    // only that one (11).
    {
        videots::Reader reader(disc);
        videots::Reader::Ifo titleSet = reader.Open(1);
        ASSERT_NE(titleSet, nullptr) << reader.log;
        ASSERT_NE(titleSet->vts_pgcit, nullptr);
        ASSERT_GE(videots::ByValue(titleSet->vts_pgcit->nr_of_pgci_srp), 1u);
        const pgc_t* chain = titleSet->vts_pgcit->pgci_srp[0].pgc;
        ASSERT_NE(chain, nullptr);
        user_ops_t onlyRootMenu{};
        onlyRootMenu.root_menu_call = 1;
        EXPECT_EQ(std::memcmp(&chain->prohibited_ops, &onlyRootMenu, sizeof onlyRootMenu), 0);
        EXPECT_EQ(videots::ByValue(chain->prohibited_ops.root_menu_call), 1u);
    }
    // dvdunauthor decompiles the folder: first play jumps to title 1, which has its two chapters.
    // genisoimage accepts it as a DVD-Video folder.
    for (const char* tool : {"dvdunauthor", "genisoimage"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    {
        const std::filesystem::path work = Host() / "unauthor";
        std::filesystem::create_directory(work);
        int status = 0;
        const std::string errors = outsidetool::Run("cd '" + work.string() + "' && dvdunauthor '" +
                                                        (disc / "VIDEO_TS").string() + "' 2>&1 >/dev/null",
                                                    &status);
        EXPECT_EQ(status, 0) << errors;
        std::string xml;
        {
            std::istringstream words(videots::check::Bytes(work / "dvdauthor.xml"));
            for (std::string word; words >> word;) xml += (xml.empty() ? "" : " ") + word;
        }
        EXPECT_NE(xml.find("<fpc> jump title 1; </fpc>"), std::string::npos) << xml;
        const std::string iso = outsidetool::Run(
            "genisoimage -quiet -dvd-video -udf -o /dev/null '" + disc.string() + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << iso;
        EXPECT_EQ(iso, "");
    }

    for (const char* tool : {"mpeg2desc", "ffmpeg", "ffprobe"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    const std::string quotedVob = "'" + vob.string() + "'";
    const std::string packets = outsidetool::Run("mpeg2desc < " + quotedVob + " 2>/dev/null");
    std::vector<uint32_t> navSectors;
    std::istringstream lines(packets);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("pes private2, PCI") == std::string::npos) continue;
        const uint64_t at = std::stoull(line.substr(0, line.find(':')), nullptr, 16);
        EXPECT_EQ(at % 2048, 0x26u) << line; // right after the pack and system headers
        navSectors.push_back(uint32_t(at / 2048));
    }
    EXPECT_EQ(navSectors, vobuStarts);

    int status = 0;
    const std::string decode = outsidetool::Run(
        "ffmpeg -nostdin -v error -threads 1 -err_detect explode -i " + quotedVob + " -f null - 2>&1",
        &status);
    EXPECT_EQ(status, 0) << decode;
    // Pictures and audio frames counted, of the source and of the title.
    const FirstStreams source = ProbeFirstStreams(Host() / "work" / "clip.mpg", "nb_read_frames");
    const FirstStreams built = ProbeFirstStreams(vob, "nb_read_frames");
    ASSERT_FALSE(source.v.empty());
    EXPECT_GE(std::stoul(source.v), 299u); // ten seconds at 29.97 pictures a second
    EXPECT_EQ(built.v, source.v);
    EXPECT_EQ(built.a, source.a);

    int32_t title = 0;
    const std::string played = dvdnavplay::Play(disc, 20000, [&](dvdnav_t* nav, int event, const uint8_t*) {
        if (event == DVDNAV_BLOCK_OK && title == 0) title = dvdnavplay::CurrentTitle(nav);
    });
    EXPECT_EQ(played, "");
    EXPECT_EQ(title, 1);
}

// The same title built into an image file, as the outside readers see it: isovfy, udfinfo and 7z
// read it, xorriso finds the VIDEO_TS files one after the other in disc order (each backup 16
// sectors past the file before it), the VOB 7z extracts
// equals the one a folder build writes, and libdvdnav plays the image from first play into title 1.
TEST_F(BuildDriverTest, AnImageFileReadsBackAsTheFolder) {
    AddTitle();
    if (HasFatalFailure()) return;
    BuildDriver::Build(project_, Tickler());
    const std::filesystem::path folderVob = Host() / "out" / "DISC" / "VIDEO_TS" / "VTS_01_1.VOB";
    ASSERT_TRUE(std::filesystem::is_regular_file(folderVob));
    SinkToImageFile();
    BuildDriver::Build(project_, Tickler());
    const std::filesystem::path iso = Host() / "img" / "disc.iso";
    ASSERT_TRUE(std::filesystem::is_regular_file(iso));
    const std::string quoted = "'" + iso.string() + "'";
    for (const char* tool : {"isovfy", "udfinfo", "7z", "xorriso"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    int status = 0;
    const std::string isovfy = outsidetool::Run("isovfy " + quoted + " 2>&1", &status);
    EXPECT_EQ(status, 0) << isovfy;
    EXPECT_EQ(bridgeoutside::IsovfyComplaints(isovfy), "");
    const std::string udf = outsidetool::Run("udfinfo " + quoted + " 2>&1", &status);
    EXPECT_EQ(status, 0) << udf;
    EXPECT_EQ(bridgeoutside::UdfinfoValue(udf, "vid"), "DISC") << udf;
    std::string report;
    const auto starts = bridgeoutside::XorrisoVideoStarts(quoted, report, status);
    EXPECT_EQ(status, 0) << report;
    const std::vector<std::string> order = {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB",
                                            "VTS_01_0.BUP"};
    for (size_t i = 0; i + 1 < order.size(); ++i) {
        ASSERT_TRUE(starts.count(order[i]) && starts.count(order[i + 1])) << report;
        const auto size = std::filesystem::file_size(Host() / "out" / "DISC" / "VIDEO_TS" / order[i]);
        const uint32_t gap = order[i + 1].ends_with(".BUP") ? 16 : 0; // a backup keeps 16 sectors apart
        EXPECT_EQ(starts.at(order[i + 1]), starts.at(order[i]) + (size + 2047) / 2048 + gap) << order[i];
    }
    const std::filesystem::path unpacked = Host() / "unpacked";
    const std::string list =
        outsidetool::Run("7z x -tUdf -y -o'" + unpacked.string() + "' " + quoted + " 2>&1", &status);
    ASSERT_EQ(status, 0) << list;
    EXPECT_EQ(videots::check::Bytes(unpacked / "VIDEO_TS" / "VTS_01_1.VOB"),
              videots::check::Bytes(folderVob));
    int32_t title = 0;
    const std::string played = dvdnavplay::Play(iso, 20000, [&](dvdnav_t* nav, int event, const uint8_t*) {
        if (event == DVDNAV_BLOCK_OK && title == 0) title = dvdnavplay::CurrentTitle(nav);
    });
    EXPECT_EQ(played, "");
    EXPECT_EQ(title, 1);
}

// MPEG audio at 44.1 kHz, which an NTSC DVD cannot carry, is re-encoded by the build to the
// project's 48 kHz 16-bit stereo WAV settings in a folder of its own under "Transcodes"; the disc
// then carries linear PCM at 48 kHz whose sample count covers the title, and the user's project still
// names its own source.
TEST_F(BuildDriverTest, AudioTheDiscCannotCarryIsReEncoded) {
    AddTitle("4:3", "-c:a mp2 -ar 44100 -b:a 224k");
    if (HasFatalFailure()) return;
    // The re-encode decodes its source through the real decoder set.
    const BuildDecoderSet decoders;
    {
        TranscodeParamsEditor params = project_.GetTranscodeParams();
        Stream::AudioEncParamsEditor audio;
        params.GetAudioEncodeParams(audio);
        audio.SetAudioFormat(static_cast<decltype(audio.GetAudioFormat())>(0));
        audio.SetPCMFormat(static_cast<decltype(audio.GetPCMFormat())>(1));
        audio.SetAudioSamplingRate(48000);
        audio.SetAudioBitsPerChannel(16);
        audio.SetAudioChannels(2);
    }
    const auto audioRef = [&] { return SegmentSource(1); };
    const std::string sourceRef = audioRef();
    BuildDriver::Build(project_, Tickler());
    const std::filesystem::path transcodes = Host() / "work" / "Transcodes";
    ASSERT_TRUE(std::filesystem::is_directory(transcodes));
    EXPECT_TRUE(std::filesystem::is_regular_file(transcodes / "clip_mpg" / "clip_mpg.wav"));
    EXPECT_EQ(audioRef(), sourceRef);
    const std::filesystem::path disc = Host() / "out" / "DISC";
    ASSERT_TRUE(outsidetool::InUsrBin("lsdvd")) << "lsdvd is required (scripts/packages.txt)";
    const std::string listing = outsidetool::Run("lsdvd -a '" + disc.string() + "' 2>/dev/null");
    EXPECT_NE(listing.find("lpcm"), std::string::npos) << listing;
    EXPECT_NE(listing.find("48000"), std::string::npos) << listing;
    const std::string samples =
        outsidetool::Run("ffprobe -v error -threads 1 -select_streams a:0 -show_entries "
                         "stream=sample_rate,duration_ts -of csv=p=0 '" +
                         (disc / "VIDEO_TS" / "VTS_01_1.VOB").string() + "' 2>&1");
    EXPECT_NE(samples.find("48000"), std::string::npos) << samples;
    // The samples ffmpeg decodes from the disc cover the title's play time (within 1 %).
    const std::string bytes = outsidetool::Run("ffmpeg -nostdin -v error -threads 1 -i '" +
                                               (disc / "VIDEO_TS" / "VTS_01_1.VOB").string() +
                                               "' -map 0:a:0 -f s16le -ac 2 -ar 48000 - 2>/dev/null | wc -c");
    const double seconds = project_.GetPGCArray().GetAt(0).GetUserPlayTime();
    EXPECT_NEAR(std::stod(bytes) / 4.0, seconds * 48000.0, seconds * 480.0) << bytes;
}

// Video the disc cannot carry (square pixels of 720 x 480: a 3:2 picture, -26558) with no transcoder
// to re-encode it stops the build in the transcode pass; the failure reaches the caller with the rule
// the stream breaks, its file, and the re-encode's own error ('KVer' 1: no transcoder registry) after
// them, and the user's project keeps its form.
TEST_F(BuildDriverTest, AFailureThatIsNoCancelReachesTheCaller) {
    AddTitle("3:2", "", 2);
    if (HasFatalFailure()) return;
    BuildDecoderSet decoders;
    BuildProgress progress;
    try {
        BuildDriver::Build(project_, Tickler(&progress));
        FAIL() << "the build passed";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -26558);
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        const std::string text = error.what();
        EXPECT_EQ(
            text.rfind("MPEG2 video must have an aspect ratio of 4:3 or 16:9. (T:\\work\\clip.mpg): the "
                       "stream breaks this and could not be re-encoded: ",
                       0),
            0u)
            << text;
        EXPECT_TRUE(text.ends_with(", 1)")) << text;
    }
    EXPECT_EQ(project_.GetRemoteCommand().GetRootCommandArray().GetCount(), 1u);
}

// A source replaced under its name after it was added (a clip of another length) fails the build
// before anything is written from it, naming the file; the stale session file beside it is not read.
TEST_F(BuildDriverTest, ASourceReplacedAfterItWasAddedFailsTheBuildNamingIt) {
    AddTitle();
    if (HasFatalFailure()) return;
    int status = 0;
    const std::string log = outsidetool::Run(
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i "
        "sine=sample_rate=48000 -t 3 -threads 1 -target ntsc-dvd -aspect 4:3 -slices 1 -bitexact '" +
            (Host() / "work" / "clip.mpg").string() + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << log;
    try {
        BuildDriver::Build(project_, Tickler());
        FAIL() << "the build passed";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -19922);
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_EQ(
            std::string(error.what()).rfind("T:\\work\\clip.mpg: the file changed after it was added", 0), 0u)
            << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(Host() / "out" / "DISC" / "VIDEO_TS" / "VTS_01_1.VOB"));
}

// A build that fails while the image is made (its image file cannot be written: a folder stands in its
// place) says why in its build log, and leaves no file of the volume.
TEST_F(BuildDriverTest, AFailedBuildLogsItsErrorAndLeavesNoFiles) {
    AddTitle();
    if (HasFatalFailure()) return;
    SinkToImageFile();
    std::filesystem::create_directories(Host() / "img" / "disc.iso");
    // The build log of an image goes to the project's reference folder.
    std::filesystem::create_directories(Host() / "logs");
    project_.SetDirectoryReferencePath("T:\\logs");
    EXPECT_THROW(BuildDriver::Build(project_, Tickler()), KV_X);
    std::string logged;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Host()))
        if (entry.path().filename() == "build.log") logged += videots::check::Bytes(entry.path());
    EXPECT_NE(logged.find("BUILD FAILED: "), std::string::npos) << logged;
    EXPECT_TRUE(std::filesystem::is_empty(Host() / "img" / "disc.iso"));
}

// A project saved by version 9 (segments naming their streams by "sfReference" and "streamID")
// opens through the start-up conversion as version 12 and builds into a disc of one title.
TEST_F(BuildDriverTest, AVersionNineProjectOpensAndBuilds) {
    AddTitle();
    if (HasFatalFailure()) return;
    PGCEditor title = project_.GetPGCArray().GetAt(0);
    ForEachSegment(title, [](SegmentEditor& segment) {
        StreamRefEditor reference = segment.GetStreamRef();
        segment.SetSfReference(reference.GetSFRef());
        segment.SetStreamID(static_cast<int32_t>(reference.GetStreamID()));
        reference.SetSFRef("");
        reference.SetStreamID(0);
    });
    project_.SetVersionNumber(9);
    ProjectFile::WriteTree(FileSpec("T:\\work\\old.dr"), *root_);

    SessionHooks hooks = GetSessionHooks();
    hooks.upgradeProject = [](DREditor& root) { ConvertOldProject(root); };
    const SessionHooks saved = InstallSessionHooks(hooks);
    NodePtr opened(new AVTree(InternName("DR")));
    ProjectFile::Open(*opened->AsMultiNode(), FileSpec("T:\\work\\old.dr"), FileSpec(), AVUndoAccessor());
    (void)InstallSessionHooks(saved);
    project_ = DREditor(opened->AsMultiNode(), AVUndoAccessor());
    root_ = opened;
    EXPECT_EQ(project_.GetVersionNumber(), 12u);
    BuildDriver::Build(project_, Tickler());
    ASSERT_TRUE(outsidetool::InUsrBin("lsdvd")) << "lsdvd is required (scripts/packages.txt)";
    const std::string listing =
        outsidetool::Run("lsdvd -c '" + (Host() / "out" / "DISC").string() + "' 2>/dev/null");
    EXPECT_NE(listing.find("Title: 01"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Chapters: 02"), std::string::npos) << listing;
}

// A jacket picture taken from the title's video: the image carries "JACKET_P" beside VIDEO_TS with
// the three NTSC sizes, each a program stream ffprobe decodes at its size, and mpeg2desc sees one
// video packet in every pack.
TEST_F(BuildDriverTest, AJacketPictureGoesBesideVideoTS) {
    AddTitle();
    if (HasFatalFailure()) return;
    const BuildDecoderSet decoders;
    DREditorMacros::InstallStreamFrameRetrieval(&DREditorMacros::RetrieveProjectStreamFrame);
    {
        SegmentEditor segment = project_.GetPGCArray().GetAt(0).GetVideoTrack().GetFirstSegment();
        StreamRefEditor jacket = project_.GetJacket_P();
        jacket.SetSFRef(segment.GetStreamRef().GetSFRef());
        jacket.SetStreamID(segment.GetStreamRef().GetStreamID());
    }
    SinkToImageFile();
    BuildDriver::Build(project_, Tickler());
    DREditorMacros::InstallStreamFrameRetrieval(nullptr);
    for (const char* tool : {"7z", "ffprobe", "mpeg2desc"})
        ASSERT_TRUE(outsidetool::OnPath(tool)) << tool << " is required (scripts/packages.txt)";
    const std::filesystem::path unpacked = Host() / "unpacked";
    int status = 0;
    const std::string list = outsidetool::Run("7z x -tUdf -y -o'" + unpacked.string() + "' '" +
                                                  (Host() / "img" / "disc.iso").string() + "' 2>&1",
                                              &status);
    ASSERT_EQ(status, 0) << list;
    EXPECT_TRUE(std::filesystem::is_directory(unpacked / "VIDEO_TS"));
    const std::pair<const char*, const char*> sizes[] = {
        {"J00___5L.MP2", "720,480"}, {"J00___5M.MP2", "176,112"}, {"J00___5S.MP2", "96,64"}};
    for (const auto& [name, size] : sizes) {
        const std::filesystem::path file = unpacked / "JACKET_P" / name;
        ASSERT_TRUE(std::filesystem::is_regular_file(file)) << name << "\n" << list;
        const std::string probe = outsidetool::Run(
            "ffprobe -v error -threads 1 -select_streams v -show_entries stream=width,height -of csv=p=0 '" +
            file.string() + "' 2>&1");
        // csv ends the row with an empty field of its own.
        EXPECT_EQ(probe.substr(0, probe.find_first_of(",\n", probe.find(',') + 1)), size) << probe;
        const std::string desc = outsidetool::Run("mpeg2desc -s < '" + file.string() + "' 2>&1");
        std::istringstream lines(desc);
        std::size_t videoPackets = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.find("pes video 0") != std::string::npos) ++videoPackets;
        EXPECT_EQ(videoPackets, std::filesystem::file_size(file) / 2048) << name << "\n" << desc;
    }
}

// The same 3:2 video with the MPEG video transcoder plug-in in the host program's folder: the build
// re-encodes it to the project's 720 x 480 4:3 MPEG-2 settings into "Transcodes", showing the
// "Transcoding Video" and "Importing Video" steps with the source's path, and the disc carries the
// re-encode: a 4:3 title of two chapters whose pictures ffmpeg decodes strictly, as many as the
// source has, with the source's AC-3 audio beside them. The user's project still names its source.
TEST_F(BuildDriverTest, VideoTheDiscCannotCarryIsReEncoded) {
    AddTitle("3:2", "", 2);
    if (HasFatalFailure()) return;
    VideoTranscoder transcoder(Host());
    ASSERT_EQ(transcoder.code, 0);
    BuildDecoderSet decoders;
    const std::string sourceRef = SegmentSource(0);

    BuildProgress progress;
    BuildDriver::Build(project_, Tickler(&progress));
    const std::filesystem::path reencode = Host() / "work" / "Transcodes" / "clip_mpg" / "clip_mpg.m2v";
    EXPECT_TRUE(std::filesystem::is_regular_file(reencode));
    const auto shown = [&](const std::string& step) {
        for (const std::string& text : progress.texts)
            if (text.rfind(step + " ", 0) == 0 && text.find("clip.mpg") != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(shown("Transcoding Video"));
    EXPECT_TRUE(shown("Importing Video"));
    EXPECT_EQ(SegmentSource(0), sourceRef);
    // Nothing the build copy got reached the user's tree: it equals the project file saved before.
    const std::string savedBytes = videots::check::Bytes(Host() / "work" / "p.dr");
    MemoryStream savedFile(std::vector<uint8_t>(savedBytes.begin(), savedBytes.end()));
    NodePtr saved(ReadAVTreeBinary(savedFile));
    ASSERT_TRUE(saved);
    DREditor(saved->AsMultiNode(), AVUndoAccessor()).BindSchema(10);
    EXPECT_EQ(roottest::TreeText(*saved), roottest::TreeText(*root_));

    const std::filesystem::path disc = Host() / "out" / "DISC";
    const std::filesystem::path vob = disc / "VIDEO_TS" / "VTS_01_1.VOB";
    ASSERT_TRUE(std::filesystem::is_regular_file(vob));
    EXPECT_EQ(videots::TableProblems(disc), "");
    for (const char* tool : {"lsdvd", "ffmpeg", "ffprobe"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    const std::string listing = outsidetool::Run("lsdvd -a -c -v '" + disc.string() + "' 2>/dev/null");
    EXPECT_NE(listing.find("Title: 01"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Chapters: 02"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Aspect ratio: 4/3"), std::string::npos) << listing;
    EXPECT_NE(listing.find("ac3"), std::string::npos) << listing;
    const std::string quotedVob = "'" + vob.string() + "'";
    int status = 0;
    const std::string decode = outsidetool::Run(
        "ffmpeg -nostdin -v error -threads 1 -err_detect explode -i " + quotedVob + " -f null - 2>&1",
        &status);
    EXPECT_EQ(status, 0) << decode;
    // Pictures and audio frames counted, of the source and of the title; the title's picture size and
    // aspect.
    const FirstStreams source = ProbeFirstStreams(Host() / "work" / "clip.mpg", "nb_read_frames");
    const FirstStreams built = ProbeFirstStreams(vob, "width,height,display_aspect_ratio,nb_read_frames");
    ASSERT_FALSE(source.v.empty());
    EXPECT_GE(std::stoul(source.v), 59u); // two seconds at 29.97 pictures a second
    EXPECT_EQ(built.v, "720,480,4:3," + source.v);
    EXPECT_EQ(built.a, source.a);
}

} // namespace

namespace {

// A cancel while the video is re-encoded: the encoder stops and leaves no output, the build returns
// normally after the imager was aborted and closed, and no volume is written.
TEST_F(BuildDriverTest, ACancelWhileTranscodingReturnsNormally) {
    AddTitle("3:2", "", 2);
    if (HasFatalFailure()) return;
    VideoTranscoder transcoder(Host());
    ASSERT_EQ(transcoder.code, 0);
    BuildDecoderSet decoders;
    BuildProgress progress;
    progress.cancelAtText = "Transcoding Video";
    EXPECT_NO_THROW(BuildDriver::Build(project_, Tickler(&progress)));
    ASSERT_TRUE(progress.IsCancelled());
    EXPECT_FALSE(std::filesystem::exists(Host() / "work" / "Transcodes" / "clip_mpg" / "clip_mpg.m2v"));
    EXPECT_FALSE(std::filesystem::exists(Host() / "out" / "DISC" / "VIDEO_TS" / "VIDEO_TS.IFO"));
    EXPECT_TRUE(progress.values.empty() || progress.values.back() != 1.0);
}

// A manager menu made only of commands (its video track empty) is built with a blank still of the
// project's format, encoded by the engine's MPEG still encoder into the project's "Video" folder: the
// manager's menu VOB holds one 720 x 480 picture that ffmpeg decodes strictly, the tables read
// cleanly, and the user's menu keeps its empty track.
TEST_F(BuildDriverTest, AMenuWithoutVideoIsBuiltWithABlankStill) {
    AddTitle("4:3", "", 2);
    if (HasFatalFailure()) return;
    std::filesystem::create_directory(Host() / "work" / "Video");
    PGCEditor menu;
    project_.AddPGC(menu);
    NavLayout::PlacePGC(project_, menu, 2, true, "", 0, 2, 0x656E, true);
    TrackEditor video;
    ASSERT_TRUE(menu.GetTrackArray().FindFirstOfType(1, video));
    ASSERT_EQ(video.GetSegmentCount(), 0u);

    BuildDriver::Build(project_, Tickler());
    EXPECT_TRUE(std::filesystem::is_regular_file(Host() / "work" / "Video" / "mp24x3NTSC720x480.mpg"));
    ASSERT_TRUE(menu.GetTrackArray().FindFirstOfType(1, video));
    EXPECT_EQ(video.GetSegmentCount(), 0u);
    const std::filesystem::path disc = Host() / "out" / "DISC";
    const std::filesystem::path menuVob = disc / "VIDEO_TS" / "VIDEO_TS.VOB";
    ASSERT_TRUE(std::filesystem::is_regular_file(menuVob));
    EXPECT_EQ(videots::TableProblems(disc), "");
    for (const char* tool : {"ffmpeg", "ffprobe"})
        ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is required (scripts/packages.txt)";
    int status = 0;
    const std::string decode =
        outsidetool::Run("ffmpeg -nostdin -v error -threads 1 -err_detect explode -i '" + menuVob.string() +
                             "' -f null - 2>&1",
                         &status);
    EXPECT_EQ(status, 0) << decode;
    const std::string picture =
        outsidetool::Run("ffprobe -v error -threads 1 -count_frames -select_streams v:0 -show_entries "
                         "stream=width,height,nb_read_frames -of csv=p=0 '" +
                         menuVob.string() + "' 2>/dev/null");
    EXPECT_EQ(picture.rfind("720,480,1", 0), 0u) << picture;
}

// The report folder of the mastering options, opened for writing its one text field.
struct ReportTargetOptions : Image::MasterOptions {
    void SetTarget(const std::string& folder) {
        SetField<StdFieldEditor<std::string>>(Image::MasterOptionsKeys::ddp_report_target, folder);
    }
};

TEST_F(BuildDriverTest, TheDDPReportGoesToItsTargetOrTheSinksFolderOrTheProjectFolder) {
    struct Row {
        const char* name;
        const char* target;
        const char* sinkPath; // "" for a device sink (a tape or a DVD-R master)
        const char* path;
    };
    const Row rows[] = {
        {"target set", "T:\\reports", "T:\\out", "T:\\reports\\DDP Report File"},
        {"target with its backslash", "T:\\reports\\", "", "T:\\reports\\DDP Report File"},
        {"empty target, a folder sink", "", "T:\\out", "T:\\out\\DDP Report File"},
        // The only sinks that make DDP packages: never a bare name in the current folder.
        {"empty target, a master device sink", "", "", "T:\\work\\DDP Report File"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Image::ImageScript script = project_.GetImageScript();
        Image::ImageOptions options;
        script.GetOptions(options);
        options.SetIsMaster(true);
        ReportTargetOptions master;
        options.GetMaster(master);
        master.SetTarget(row.target);
        Image::ImageSink sink;
        script.GetSink(sink);
        sink.SetPathName(row.sinkPath);
        EXPECT_EQ(BuildDriver::DDPReportPath(script, "T:\\work\\"), row.path);
        EXPECT_EQ(BuildDriver::DDPReportPath(script, "T:\\work"), row.path);
    }
}

} // namespace
