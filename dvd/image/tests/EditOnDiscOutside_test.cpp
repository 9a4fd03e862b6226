// A whole project built in place onto an editable disc: the disc (genisoimage's DVD-Video UDF image of a
// VIDEO_TS folder dvdauthor wrote from an ffmpeg-made stream) sits in a simulated recorder mounted as E:,
// the project uses its title VOB, and the imager edits the disc; xorriso, isoinfo, libdvdread and
// libdvdnav read what the recorder holds afterwards, and a second build edits that disc again, keeping
// the title set in place when the project still plays the disc's VOB unchanged and writing it anew
// when a title is added beside the unchanged one.
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileSpec.h"
#include "dvd/ifo/tests/DvdNavPlay.h"
#include "dvd/image/Imager.h"
#include "dvd/image/tests/ImagerScriptDoc.h"
#include "dvd/image/tests/RaisedText.h"
#include "dvd/image/tests/RecorderTargetTest.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/compilation/FileMovers.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/SessionFileBuildHook.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/files/Drives.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDiscVOB = "E:\\VIDEO_TS\\VTS_01_1.VOB";
constexpr double kClipSeconds = 2.0;
constexpr int kEditNavSteps = 200000; // libdvdnav blocks before a play counts as hung
// Stream classes of the import: the major kind in the high half.
constexpr uint32_t kEditVideoClass = 1;
constexpr uint32_t kEditAudioClass = 3;
constexpr uint32_t kEditProgramStream = 6; // session files of an MPEG program stream
constexpr uint32_t kEditCopyMode = 1;      // "edit_on_disk": every disc file the project uses is copied off
constexpr uint32_t kEditRenameMode = 2;    // "edit_on_disk": files kept in place are only renamed

std::string EditQuoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// How a project uses the disc's title VOB.
enum class DiscUse {
    Title,        // its one title plays the clip's 2 s of it, less than the whole VOB
    WholeTitle,   // its one title plays the whole VOB, video and audio: the disc's title set unchanged
    SessionOnly,  // a session imports it; the title comes from another stream
    WholeAndClip, // as WholeTitle, and a second title of the same title set plays S:\clip.mpg
};

// What the disc holds, read back by the outside tools.
struct DiscReadBack {
    std::map<std::string, uint32_t> videoTS; // VIDEO_TS file (xorriso's listing) to how often it is listed
    std::string isoinfo;                     // isoinfo's ISO 9660 listing
    int32_t titles = -1;                     // libdvdread: titles of the manager's table
    double titleSeconds = 0.0;               // libdvdread: playback time of title 1's first chain
    std::string played;                      // libdvdnav: "" after a play that stops
    int32_t navPacks = 0;                    // libdvdnav: NAV packets met in title 1
};

// BCD playback time of a chain, in seconds.
double EditPlaybackSeconds(const dvd_time_t& time) {
    auto bcd = [](uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); };
    const double rate = (time.frame_u & 0xC0) == 0xC0 ? 30000.0 / 1001.0 : 25.0;
    return bcd(time.hour) * 3600.0 + bcd(time.minute) * 60.0 + bcd(time.second) +
           bcd(time.frame_u & 0x3F) / rate;
}

// The 2 s NTSC DVD program stream every test's disc is authored from (ffmpeg; the output path follows).
const std::string kClipCommand =
    std::string(mpegoutside::Ffmpeg()) +
    "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -f lavfi -t 1.98 -i "
    "sine=frequency=440:sample_rate=48000 -t 2 -threads 1 -target ntsc-dvd -bf 2 "
    "-aspect 4:3";

// A recorder at target 1 whose disc was made from the VIDEO_TS folder dvdauthor wrote from a 2 s
// stream; that folder is drive E: (the disc as the computer shows it), the stream's folder drive S:.
class EditOnDiscBuild : public recordertest::RecorderTargetTest {
protected:
    void SetUp() override {
        recordertest::RecorderTargetTest::SetUp();
        for (const char* tool : {"ffmpeg", "ffprobe", "dvdauthor", "genisoimage", "xorriso", "isoinfo"})
            ASSERT_TRUE(outsidetool::OnPath(tool)) << tool << " is missing (scripts/packages.txt)";
        fs::create_directories(top_ / "src");
        fs::create_directories(top_ / "work" / "proj");
        int status = -1;
        const std::string clip = (top_ / "src" / "clip.mpg").string();
        // The sound (62 AC-3 frames, 1.984 s) ends before the pictures (2.002 s); dvdauthor keeps every
        // packet, so the disc's VOB and the clip hold the same frames. Every test starts from the same
        // clip, made once per run.
        std::string said;
        outsidetool::MadeOnce(kClipCommand, clip, &status, &said);
        ASSERT_EQ(status, 0) << "ffmpeg could not make the program stream: " << said;
        const fs::path volume = top_ / "first" / "DVDVolume";
        fs::create_directories(volume.parent_path());
        for (const std::string& step : {"-t " + EditQuoted(clip), std::string("-T")}) {
            const std::string authored = outsidetool::Run(
                "VIDEO_FORMAT=NTSC dvdauthor -o " + EditQuoted(volume) + " " + step + " 2>&1", &status);
            ASSERT_EQ(status, 0) << authored;
        }
        disc_ = (top_ / "disc.iso").string();
        const std::string made =
            outsidetool::Run("genisoimage -quiet -dvd-video -udf -V DISC -o " + EditQuoted(disc_) + " " +
                                 EditQuoted(top_ / "first" / "DVDVolume") + " 2>&1",
                             &status);
        ASSERT_EQ(status, 0) << made;
        MapDisc(top_ / "first" / "DVDVolume");
        win32::DriveConfig source;
        source.hostFolder = (top_ / "src").string();
        ASSERT_TRUE(win32::MapDrive('S', source));
        // A formatted DVD+RW that holds the disc: written anywhere, in place.
        qorvel::RecorderConfig config = recordertest::BlankDvdR();
        config.profiles = {0x1A, 0x10};
        config.currentProfile = 0x1A;
        config.currentProfiles = {0x1A};
        config.features = {0x001F, 0x0023};
        config.sequential = false;
        config.backgroundFormat = 3;
        config.discStatus = 2;
        config.imagePath = disc_;
        ASSERT_GT(qorvel::AddRecorder(0, 1, config), 0);

        RegisterProjectEditorPrototypes();
        Image::RegisterDirEntryPrototypes();
        InstallSessionFileMgrBuildHook();
        NavLayout::InstallNavLayoutBuildHooks();
    }
    void TearDown() override {
        win32::UnmapDrive('E');
        win32::UnmapDrive('S');
        recordertest::RecorderTargetTest::TearDown();
    }
    void MapDisc(const fs::path& folder) {
        win32::UnmapDrive('E');
        win32::DriveConfig drive;
        drive.hostFolder = folder.string();
        drive.driveType = win32::kDriveCdrom;
        drive.fileSystemName = "UDF";
        ASSERT_TRUE(win32::MapDrive('E', drive));
    }

    // One stream a title track plays: its number in the session and its class.
    struct TrackStream {
        uint32_t id = 0;
        Stream::eStreamClassType type{};
        double seconds = 0.0; // the stream's duration
    };

    // Imports the program stream into a new session of the project; its video and first audio stream.
    static std::vector<TrackStream> Import(DREditor& project, const std::string& path, std::string& session) {
        SFEditor entry = project.GetSessionFilesSet().AddNew();
        session = entry.GetName();
        std::vector<DVDStream> made;
        BasicSessionFileMgr manager(project, session);
        manager.GetSession().ImportFile(FileSpec(path), kEditProgramStream, 0, made, Tickler());
        std::vector<TrackStream> picked;
        for (const uint32_t kind : {kEditVideoClass, kEditAudioClass}) {
            for (const DVDStream& stream : made) {
                const Stream::eStreamClassType type = stream.GetStreamInfo().GetStreamClassType();
                if (static_cast<uint32_t>(type) >> 16 != kind) continue;
                picked.push_back({stream.GetUniqueID(), type, stream.GetDuration()});
                break;
            }
        }
        EXPECT_EQ(picked.size(), 2u) << path;
        return picked;
    }

    // The project P:\work\proj\p.dvp: one title in its own title set, played from first play, made from
    // the disc's title VOB or from S:\clip.mpg; with DiscUse::SessionOnly a second session imports the
    // disc's VOB and no title uses it; with DiscUse::WholeAndClip a second title, in the first title set
    // too, plays the clip from its own session. The sink is the recorder, editing the disc in the
    // "edit_on_disk" mode given.
    void MakeProject(DiscUse use, uint32_t mode = kEditCopyMode) {
        tree_ = NodePtr(new AVTree(InternName("DR")));
        project_ = DREditor(tree_->AsMultiNode(), AVUndoAccessor());
        project_.BindSchema(8);
        project_.SetProjectFile(FileSpec("P:\\work\\proj\\p.dvp"));
        ToDoEditor(project_.GetToDoNode()).SetHasBeenChecked(true);
        std::string session;
        const std::vector<TrackStream> streams =
            Import(project_, use == DiscUse::SessionOnly ? "S:\\clip.mpg" : kDiscVOB, session);
        if (use == DiscUse::SessionOnly) {
            std::string unused;
            Import(project_, kDiscVOB, unused);
        }
        const bool whole = use == DiscUse::WholeTitle || use == DiscUse::WholeAndClip;
        PGCEditor title = AddTitle(session, streams, whole ? streams.at(0).seconds : kClipSeconds);
        NavLayout::PlaceTitleInOwnTitleSet(project_, title);
        if (use == DiscUse::WholeAndClip) {
            std::string clipSession;
            const std::vector<TrackStream> clip = Import(project_, "S:\\clip.mpg", clipSession);
            PGCEditor second = AddTitle(clipSession, clip, kClipSeconds);
            NavLayout::PlaceTitleInFirstTitleSet(project_, second);
        }
        PGCEditor firstPlay;
        project_.AddPGC(firstPlay);
        NavLayout::PlacePGC(project_, firstPlay, 1, true, "", 0, 0, 0, true);
        CommandArray commands = firstPlay.GetPreCommandArray();
        CommandEditor jump = CommandLinks::InsertCommandAt(commands, 0);
        CommandLinks::SetLinkToPGC(jump, title);

        Image::ImageScript script = project_.GetImageScript();
        imagertest::AppendProjectFolder(script);
        Image::ImageOptions options;
        script.GetOptions(options);
        options.SetEditOnDisk(static_cast<Image::edit_on_disk>(mode));
        imagertest::AimAtEditableRecorder(script, 1, "E:");
        Image::ImageSink sink;
        script.GetSink(sink);
        Image::DeviceInfo device;
        sink.GetDevice(device);
        device.SetIntest(static_cast<Image::testOptions>(0)); // a real write
    }

    // A title chain playing the session's video and audio stream for `seconds`.
    PGCEditor AddTitle(const std::string& session, const std::vector<TrackStream>& streams, double seconds) {
        PGCEditor title;
        project_.AddPGC(title);
        title.SetUserPlayTime(seconds);
        for (int32_t track = 0; track < 2; ++track) {
            TrackEditor editor = title.InsertTrackOfType(track + 1, true);
            SegmentEditor segment = editor.AppendSegment();
            segment.GetStreamRef().SetSFRef(session);
            segment.GetStreamRef().SetStreamID(streams.at(size_t(track)).id);
            segment.SetStreamClassType(streams.at(size_t(track)).type);
            segment.SetPgcRelativePlayTime(seconds);
        }
        return title;
    }

    // Prepares, builds and finishes the image onto the recorder's disc; "no error" or what was raised.
    // The one question, whether the disc that is not blank may be written over, is answered yes (a
    // DVD+RW is written in place, not erased).
    std::string BuildOntoDisc() {
        win32::ResetMessageBoxes();
        win32::QueueMessageBoxAnswer(win32::kIdYes);
        TesmarStatus status;
        Image::image imager(project_.GetImageScript(), &status);
        const std::string raised = imagetest::RaisedText([&] {
            try {
                imager.Prepare();
                imager.Build();
                imager.Finish();
                imager.set_exclusive_access(false);
            } catch (...) {
                imager.Abort();
                imager.set_exclusive_access(false);
                throw;
            }
        });
        std::vector<std::string> asked;
        for (const auto& call : win32::MessageBoxCalls()) asked.push_back(call.text);
        EXPECT_EQ(asked, std::vector<std::string>{
                             "This disc is not blank.  Are you sure you want to erase everything on it? "});
        return raised;
    }

    DiscReadBack ReadBack() const {
        DiscReadBack disc;
        int status = -1;
        const std::string listing = outsidetool::Run(
            "xorriso -indev " + EditQuoted(disc_) + " -find /VIDEO_TS -type f 2>/dev/null", &status);
        EXPECT_EQ(status, 0) << listing;
        std::istringstream lines(listing);
        std::string line;
        while (std::getline(lines, line)) {
            const size_t slash = line.rfind('/');
            if (slash == std::string::npos) continue;
            std::string name = line.substr(slash + 1);
            if (!name.empty() && name.back() == '\'') name.pop_back();
            ++disc.videoTS[name];
        }
        disc.isoinfo = outsidetool::Run("isoinfo -l -i " + EditQuoted(disc_) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << disc.isoinfo;
        if (dvd_reader_t* reader = DVDOpen(disc_.c_str())) {
            if (ifo_handle_t* manager = ifoOpen(reader, 0)) {
                if (manager->tt_srpt != nullptr) disc.titles = manager->tt_srpt->nr_of_srpts;
                ifoClose(manager);
            }
            if (ifo_handle_t* titleSet = ifoOpen(reader, 1)) {
                if (titleSet->vts_pgcit != nullptr && titleSet->vts_pgcit->nr_of_pgci_srp > 0)
                    disc.titleSeconds =
                        EditPlaybackSeconds(titleSet->vts_pgcit->pgci_srp[0].pgc->playback_time);
                ifoClose(titleSet);
            }
            DVDClose(reader);
        }
        disc.played = dvdnavplay::Play(disc_, kEditNavSteps, [&](dvdnav_t* nav, int event, const uint8_t*) {
            if (event == DVDNAV_NAV_PACKET && dvdnavplay::CurrentTitle(nav) == 1) ++disc.navPacks;
        });
        return disc;
    }

    // The first sector of the title VOB in isoinfo's listing ("[ sector 02]" before its name); 0 when
    // it is not listed.
    static uint32_t VOBExtent(const std::string& isoinfo) {
        const size_t name = isoinfo.find("VTS_01_1.VOB;1");
        if (name == std::string::npos) return 0;
        const size_t open = isoinfo.rfind('[', name);
        if (open == std::string::npos) return 0;
        return static_cast<uint32_t>(std::stoul(isoinfo.substr(open + 1)));
    }

    // The files the imager's copy of the project would have used: the relocated VOB in Sources.
    fs::path Relocated() const { return top_ / "work" / "Sources" / "VIDEO_TS" / "VTS_01_1.VOB"; }

    static std::string Bytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    }

    // What the recorder's disc holds now, judged by the outside readers: every VIDEO_TS file once, one
    // title of the clip's length that libdvdnav plays from first play; the disc's files are extracted
    // into `folder` (on the host), where ffprobe counts as many pictures and audio frames in the title
    // VOB as in the clip.
    void ExpectPlayableDisc(const fs::path& folder) {
        const DiscReadBack disc = ReadBack();
        const std::map<std::string, uint32_t> expected{{"VIDEO_TS.BUP", 1},
                                                       {"VIDEO_TS.IFO", 1},
                                                       {"VTS_01_0.BUP", 1},
                                                       {"VTS_01_0.IFO", 1},
                                                       {"VTS_01_1.VOB", 1}};
        EXPECT_EQ(disc.videoTS, expected) << disc.isoinfo;
        // The ISO 9660 view lists the title VOB once as well.
        size_t listed = 0;
        for (size_t at = disc.isoinfo.find("VTS_01_1.VOB;1"); at != std::string::npos;
             at = disc.isoinfo.find("VTS_01_1.VOB;1", at + 1))
            ++listed;
        EXPECT_EQ(listed, 1u) << disc.isoinfo;
        EXPECT_EQ(disc.titles, 1);
        EXPECT_NEAR(disc.titleSeconds, kClipSeconds, 0.1);
        EXPECT_EQ(disc.played, "");
        EXPECT_GT(disc.navPacks, 0);
        ExpectClipFramesInTitleVOB(folder, 1);
    }

    // Extracts the disc's files into `folder` (on the host), where ffprobe counts `copies` times the
    // clip's pictures and audio frames in the title VOB.
    void ExpectClipFramesInTitleVOB(const fs::path& folder, int copies) {
        int status = -1;
        const std::string extracted = outsidetool::Run("xorriso -osirrox on -indev " + EditQuoted(disc_) +
                                                           " -extract / " + EditQuoted(folder) + " 2>&1",
                                                       &status);
        ASSERT_EQ(status, 0) << extracted;
        // One ffprobe run a file counts the frames of every stream: "video,N" and "audio,N" lines.
        const auto counts = [](const fs::path& file) {
            const std::string text = outsidetool::Run(
                "ffprobe -v error -count_frames -show_entries stream=codec_type,nb_read_frames "
                "-of csv=p=0 " +
                EditQuoted(file) + " 2>&1");
            std::map<std::string, int> first; // the first stream of each kind
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                const size_t comma = line.find(',');
                if (comma != std::string::npos)
                    first.emplace(line.substr(0, comma), std::atoi(line.c_str() + comma + 1));
            }
            return std::pair{first, text};
        };
        // The clip is the same file in every test (made once per run): counted once.
        static const auto clipCounts = counts(top_ / "src" / "clip.mpg");
        const auto& [clip, clipText] = clipCounts;
        const auto [vob, vobText] = counts(folder / "VIDEO_TS" / "VTS_01_1.VOB");
        for (const char* kind : {"video", "audio"}) {
            const int inClip = clip.count(kind) != 0 ? clip.at(kind) : 0;
            const int inVob = vob.count(kind) != 0 ? vob.at(kind) : 0;
            ASSERT_GT(inClip, 0) << kind << ": " << clipText;
            EXPECT_EQ(inVob, copies * inClip) << kind << ": " << vobText;
        }
    }

    // Builds the project onto the disc and checks it; then builds it once more onto the disc the first
    // build left, E: now showing that disc's files.
    void BuildTwiceAndReadBack(DiscUse use) {
        MakeProject(use);
        const std::string genisoimageDisc = Bytes(disc_);
        ASSERT_EQ(BuildOntoDisc(), "no error");
        EXPECT_TRUE(Bytes(disc_) != genisoimageDisc); // the recorder wrote the disc
        EXPECT_EQ(Bytes(Relocated()), Bytes(top_ / "first" / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB"));
        ExpectPlayableDisc(top_ / "second");

        MapDisc(top_ / "second");
        fs::remove_all(top_ / "work" / "Sources");
        MakeProject(use);
        ASSERT_EQ(BuildOntoDisc(), "no error");
        EXPECT_EQ(Bytes(Relocated()), Bytes(top_ / "second" / "VIDEO_TS" / "VTS_01_1.VOB"));
        ExpectPlayableDisc(top_ / "third");
    }

    std::string disc_;
    NodePtr tree_;
    DREditor project_;
};

// The title plays only the clip's 2 s of the disc's VOB, so the disc's title set cannot stay where it
// is: the VOB the project uses is copied into Sources beside the project before the build overwrites
// it, and the disc ends up with one new title set: every VIDEO_TS file once, a title of the clip's
// length that libdvdnav plays from first play.
TEST_F(EditOnDiscBuild, ATitleMadeFromTheDiscsVOBIsCopiedOffAndWrittenAnew) {
    BuildTwiceAndReadBack(DiscUse::Title);
}

// The disc's VOB used only through a session: no title set of the new disc takes its entry, so the
// file is copied off the disc and leaves the new VIDEO_TS folder.
TEST_F(EditOnDiscBuild, AVOBOnlyASessionUsesIsCopiedOffAndLeavesTheFolder) {
    BuildTwiceAndReadBack(DiscUse::SessionOnly);
}

// A second project plays the whole VOB the first build wrote, video and audio, with its one chapter:
// its title set stays on the disc as it is. The VOB is not written again: it keeps its first sector
// and its bytes, the recorder writes at least the VOB's sectors fewer than when it was rewritten, and
// the disc still plays it as one title of the clip. In copy mode the project is still pointed at a
// copy of the VOB in Sources; in rename mode nothing is copied off.
TEST_F(EditOnDiscBuild, ATitleThatStillPlaysTheWholeDiscVOBKeepsItInPlace) {
    const std::string genisoimageDisc = Bytes(disc_);
    for (const uint32_t mode : {kEditCopyMode, kEditRenameMode}) {
        SCOPED_TRACE(mode);
        // Each mode edits the disc genisoimage made.
        std::ofstream(disc_, std::ios::binary | std::ios::trunc) << genisoimageDisc;
        MapDisc(top_ / "first" / "DVDVolume");
        for (const char* folder : {"second", "third"}) fs::remove_all(top_ / folder);
        fs::remove_all(top_ / "work" / "Sources");
        MakeProject(DiscUse::Title);
        const int32_t before = qorvel::GetRecorderState(0, 1).blocksWritten;
        ASSERT_EQ(BuildOntoDisc(), "no error");
        const int32_t rewritten = qorvel::GetRecorderState(0, 1).blocksWritten - before;
        ExpectPlayableDisc(top_ / "second");
        const uint32_t extent = VOBExtent(ReadBack().isoinfo);
        ASSERT_GT(extent, 0u);
        const std::string written = Bytes(top_ / "second" / "VIDEO_TS" / "VTS_01_1.VOB");

        MapDisc(top_ / "second");
        fs::remove_all(top_ / "work" / "Sources");
        MakeProject(DiscUse::WholeTitle, mode);
        const int32_t keptBefore = qorvel::GetRecorderState(0, 1).blocksWritten;
        ASSERT_EQ(BuildOntoDisc(), "no error");
        // The recorder wrote the new files but not the kept VOB's sectors.
        const int32_t kept = qorvel::GetRecorderState(0, 1).blocksWritten - keptBefore;
        EXPECT_GT(kept, 0);
        EXPECT_LE(kept + int32_t(written.size() / 2048), rewritten);
        if (mode == kEditCopyMode)
            EXPECT_TRUE(Bytes(Relocated()) == written);
        else
            EXPECT_FALSE(fs::exists(Relocated()));
        EXPECT_EQ(VOBExtent(ReadBack().isoinfo), extent);
        ExpectPlayableDisc(top_ / "third");
        EXPECT_TRUE(Bytes(top_ / "third" / "VIDEO_TS" / "VTS_01_1.VOB") == written);
    }
}

// A second project plays the whole VOB the first build wrote as its first title and the clip as a
// second title of the same title set: that title set cannot stay as it is, so it is written anew with
// nothing kept from the disc. The disc then holds one title set of two titles of the clip's length,
// both in its title VOB (twice the clip's pictures and audio frames), played from first play.
TEST_F(EditOnDiscBuild, ATitleSetWithOneTitleUnchangedAndOneNewIsWrittenAnew) {
    MakeProject(DiscUse::Title);
    ASSERT_EQ(BuildOntoDisc(), "no error");
    ExpectPlayableDisc(top_ / "second");

    MapDisc(top_ / "second");
    fs::remove_all(top_ / "work" / "Sources");
    MakeProject(DiscUse::WholeAndClip);
    ASSERT_EQ(BuildOntoDisc(), "no error");
    // The unchanged title's VOB was copied off before its title set was written over.
    EXPECT_TRUE(Bytes(Relocated()) == Bytes(top_ / "second" / "VIDEO_TS" / "VTS_01_1.VOB"));

    const DiscReadBack disc = ReadBack();
    EXPECT_EQ(disc.videoTS.count("VTS_01_1.VOB"), 1u) << disc.isoinfo;
    EXPECT_EQ(disc.videoTS.count("VTS_02_1.VOB"), 0u) << disc.isoinfo;
    EXPECT_EQ(disc.titles, 2);
    EXPECT_NEAR(disc.titleSeconds, kClipSeconds, 0.1);
    EXPECT_EQ(disc.played, "");
    EXPECT_GT(disc.navPacks, 0);
    ExpectClipFramesInTitleVOB(top_ / "third", 2);
}

} // namespace
