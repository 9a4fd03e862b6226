// Menu stream records, the choice of a source's session file, source imports with their status
// lines, and the list of session files a project uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/session/streams/StreamFiles.h"
#include "dvd/session/tests/SessionFilesSupport.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDBaseStream.h"
#include "dvd/streams/DVDStream.h"

namespace stream_files_test {

using filespectest::RaisedBy;
using sessionfiles::RecordingTickle;

// A menu session file sfC with two menu program chains that may use it.
const char* const kMenuProject =
    "DR = { PGC = [ pgcB = { domain = \"VMGM\" }, pgcD = { domain = \"VMGM\" } ]; "
    "sessionFiles = { sfC = { SFType = 1; session = { CurrentVersion = 6 }; "
    "menu = { } } } }";

// Drives StreamFiles on projects loaded from text. The helpers fetch the menu and its streams anew
// by name or id on every call, so they follow whatever project the test loaded last.
class StreamFilesTest : public sessionfiles::SessionFilesTest {
protected:
    MenuCore::MenuEditor Menu() {
        MenuCore::MenuEditor menu;
        root.GetSessionFileByName("sfC").GetMenu(menu);
        return menu;
    }
    // Runs UpdateMenuStreams for the named program chain; the manager it opened goes to `mgr`.
    void Update(const std::string& pgcName, BasicSessionFileMgr& mgr) {
        // The caller's manager is passed in and reused, which lets a test update the same session
        // twice and look at the result in between.
        PGCEditor pgc = root.GetPGCByName(pgcName);
        MenuCore::MenuEditor menu = Menu();
        StreamFiles::UpdateMenuStreams(pgc, menu, &mgr);
    }
    // Looks the stream up by its unique id, which stays the same when an update renames the
    // stream.
    static DVDStream StreamOf(BasicSessionFileMgr& mgr, uint32_t id) {
        DVDStream stream;
        mgr.GetSession().GetStreamByUniqueID(id, stream);
        return stream;
    }
};

TEST_F(StreamFilesTest, MenuStreamRecordsPerProjectTypeAndStandard) {
    // Project type 2 adds a second video as stream 4. The standard changes just the TV system and
    // the picture height: 1 with 576 lines, or 2 with 480.
    const struct {
        uint32_t projectType;
        bool ntsc;
        std::vector<std::string> names;
        uint32_t tvSystem;
        int32_t bottom;
    } rows[] = {
        {0, false, {"Video_pgcB_sfC.mpg", "SPU_pgcB_sfC.spu", "HLI_pgcB_sfC.hli"}, 1, 576},
        {0, true, {"Video_pgcB_sfC.mpg", "SPU_pgcB_sfC.spu", "HLI_pgcB_sfC.hli"}, 2, 480},
        {2,
         true,
         {"Video_pgcB_sfC.mpg", "SPU_pgcB_sfC.spu", "HLI_pgcB_sfC.hli", "Video_2ndpgcB_sfC.mpg"},
         2,
         480},
    };
    // Kind (file type) and class of streams 1 to 4 of a still menu.
    const uint32_t kinds[] = {2, 2, 1, 2};
    const uint32_t classes[] = {0x20009, 0x40000, 0x50000, 0x20009};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.projectType) + (row.ntsc ? " NTSC" : " PAL"));
        // Loaded again for each row, so that sfC starts without streams and the count shows what a
        // single update makes.
        LoadProject(kMenuProject);
        root.SetProjectType(static_cast<eProjectType>(row.projectType));
        root.GetOverview().SetIsNTSC(row.ntsc);
        BasicSessionFileMgr mgr;
        Update("pgcB", mgr);
        // Has to hold before the loop, which looks up the ids from 1 to the number of names.
        ASSERT_EQ(mgr.GetSession().GetStreamCount(), row.names.size());
        for (uint32_t id = 1; id <= row.names.size(); ++id) {
            SCOPED_TRACE(id);
            DVDStream stream = StreamOf(mgr, id);
            EXPECT_EQ(stream.GetName(), row.names[id - 1]);
            // Ids start at 1 and the arrays at 0, so stream 3, the highlight, is compared with
            // kinds[2], which is 1.
            EXPECT_EQ(stream.GetStreamFileType(), kinds[id - 1]);
            EXPECT_EQ(stream.GetStreamClassType(), classes[id - 1]);
        }
        Stream::StreamInfoEditor video = StreamOf(mgr, 1).GetStreamInfo();
        EXPECT_EQ(static_cast<uint32_t>(video.GetTVSystem()), row.tvSystem);
        EXPECT_EQ(video.GetFrameRight(), 720);
        EXPECT_EQ(video.GetFrameBottom(), row.bottom);
        EXPECT_EQ(static_cast<uint32_t>(video.GetCompression()), 1u);
        EXPECT_EQ(static_cast<uint32_t>(video.GetAspectRatio()), 1u);
    }
}

TEST_F(StreamFilesTest, SecondUpdateRenamesAndDeletesTheStaleSubpictureAgainButKeepsAReadOnlyOne) {
    LoadProject(kMenuProject);
    // Type 2 gives the menu its second video, so the deletion can be checked on streams 2 and 4
    // alike.
    root.SetProjectType(static_cast<eProjectType>(2));
    BasicSessionFileMgr mgr;
    Update("pgcB", mgr);
    // The built subpicture and second video of the first menu.
    WriteBytes(File("stale.spu"), "spu");
    WriteBytes(File("second.mpg"), "mpg");
    // Stands in for a finished build: the records now point at files that belong to the menu of
    // pgcB and are stale once another program chain takes over.
    StreamOf(mgr, 2).Get()->SetDataFile(FileSpec(File("stale.spu")));
    StreamOf(mgr, 4).Get()->SetDataFile(FileSpec(File("second.mpg")));
    Update("pgcD", mgr);
    // The four records are reused and renamed. A second update that added its own would give
    // eight.
    EXPECT_EQ(mgr.GetSession().GetStreamCount(), 4u);
    EXPECT_EQ(StreamOf(mgr, 1).GetName(), "Video_pgcD_sfC.mpg");
    EXPECT_EQ(StreamOf(mgr, 2).GetName(), "SPU_pgcD_sfC.spu");
    EXPECT_EQ(StreamOf(mgr, 3).GetName(), "HLI_pgcD_sfC.hli");
    EXPECT_EQ(StreamOf(mgr, 4).GetName(), "Video_2ndpgcD_sfC.mpg");
    EXPECT_FALSE(Exists(File("stale.spu")));
    EXPECT_FALSE(Exists(File("second.mpg")));
    // Built again, now read-only: kept.
    WriteBytes(File("stale.spu"), "spu");
    // The record for stream 2 still names this path, so the next update comes to the file again
    // and finds it read-only.
    SetMode(File("stale.spu"), 0444);
    Update("pgcB", mgr);
    EXPECT_TRUE(Exists(File("stale.spu")));
    // The rename goes ahead even though the old file could not be removed.
    EXPECT_EQ(StreamOf(mgr, 2).GetName(), "SPU_pgcB_sfC.spu");
}

TEST_F(StreamFilesTest, ADataFileOutsideTheProjectFoldersIsNeverDeleted) {
    // The session file names the files; only those inside the project's folder go.
    std::filesystem::create_directories(HostOf("T:\\other"));
    std::filesystem::create_directories(HostOf(File("Menus")));
    // The paths cover a folder elsewhere, a climb out through "..", a neighbour whose name merely
    // begins like the project's folder, and a folder within the project. Comparing plain text
    // prefixes would wrongly delete the second and third.
    const struct {
        std::string path;
        bool deleted;
    } rows[] = {
        {"T:\\other\\keep.spu", false},
        {File("..\\other\\climb.spu"), false},
        {"T:\\workshop.spu", false}, // shares the folder's name as a prefix only
        {File("Menus\\old.spu"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        LoadProject(kMenuProject);
        root.SetProjectType(static_cast<eProjectType>(2));
        BasicSessionFileMgr mgr;
        Update("pgcB", mgr);
        // Stream 4 gets a file beside the first one, so the rule is checked for the second video
        // as well as for the subpicture.
        const std::string second = row.path + ".mpg";
        WriteBytes(row.path, "data");
        WriteBytes(second, "data");
        StreamOf(mgr, 2).Get()->SetDataFile(FileSpec(row.path));
        StreamOf(mgr, 4).Get()->SetDataFile(FileSpec(second));
        // Switching to the other program chain is what makes both data files stale and triggers
        // the deletion.
        Update("pgcD", mgr);
        EXPECT_EQ(Exists(row.path), !row.deleted);
        EXPECT_EQ(Exists(second), !row.deleted);
    }
}

TEST_F(StreamFilesTest, SessionFilePathChoices) {
    std::filesystem::create_directories(Host() / "work/src");
    std::filesystem::create_directories(Host() / "work/proj");
    WriteBytes(File("src/clip.mpg"), "clip");
    // An explicit target folder is used directly, without a clip_ses folder. Otherwise the session
    // goes beside the source, unless the folder or the source is read-only; then it goes under
    // Sources in the project folder, or beside the project file when no project folder is set. A
    // session that already exists beside the source wins even in a read-only folder.
    const struct {
        const char* name;
        const char* target;
        bool readOnlyFolder;
        bool readOnlySource;
        bool besideExists;
        const char* projectFolder;
        const char* expected;
    } rows[] = {
        {"target folder", "out", false, false, false, "", "out\\clip.ses"},
        {"beside the source", "", false, false, false, "", "src\\clip_ses\\clip.ses"},
        {"read-only folder", "", true, false, false, "", "proj\\Sources\\clip_ses\\clip.ses"},
        {"read-only source", "", false, true, false, "", "proj\\Sources\\clip_ses\\clip.ses"},
        {"existing session beside", "", true, false, true, "", "src\\clip_ses\\clip.ses"},
        {"project folder", "", true, false, false, "pf", "pf\\Sources\\clip_ses\\clip.ses"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LoadProject("DR = { }");
        root.SetProjectFile(FileSpec(File("proj/p.dr")));
        if (*row.projectFolder != '\0') {
            std::filesystem::create_directories(HostOf(File(row.projectFolder)));
            root.SetProjectFolder(FileSpec(File(row.projectFolder)));
        }
        // Clears what an earlier row left beside the source; a leftover session there would change
        // the choice.
        std::filesystem::remove_all(HostOf(File("src/clip_ses")));
        if (row.besideExists) {
            std::filesystem::create_directories(HostOf(File("src/clip_ses")));
            WriteBytes(File("src/clip_ses/clip.ses"), "x");
        }
        SetMode(File("src/clip.mpg"), row.readOnlySource ? 0444 : 0644);
        // Comes after clip_ses and its session have been made, because nothing can be created in
        // the folder once it is read-only.
        SetMode(File("src"), row.readOnlyFolder ? 0555 : 0755);
        const FileSpec target = *row.target != '\0' ? FileSpec(File(row.target)) : FileSpec();
        EXPECT_EQ(StreamFiles::ChooseSessionFilePath(FileSpec(File("src/clip.mpg")), target, root).GetPath(),
                  File(row.expected));
        // Makes the folder writable again, so that the next row can remove and create clip_ses in
        // it.
        SetMode(File("src"), 0755);
        std::filesystem::remove_all(HostOf(File("proj/Sources")));
    }
}

TEST_F(StreamFilesTest, WriteLockedProjectSourcesFolderIsRefused) {
    std::filesystem::create_directories(Host() / "work/src");
    std::filesystem::create_directories(Host() / "work/pf/Sources/clip_ses");
    WriteBytes(File("src/clip.mpg"), "clip");
    // The session file is already in the place that the choice will arrive at, and its mode is
    // what provokes the refusal.
    WriteBytes(File("pf/Sources/clip_ses/clip.ses"), "locked");
    SetMode(File("pf/Sources/clip_ses/clip.ses"), 0444);
    // Rules out the place beside the source and so sends the choice to the project folder.
    SetMode(File("src"), 0555);
    LoadProject("DR = { }");
    root.SetProjectFile(FileSpec(File("proj/p.dr")));
    std::filesystem::create_directories(Host() / "work/proj");
    root.SetProjectFolder(FileSpec(File("pf")));
    // The choice ends in an error that names the locked file; it does not go on to look for
    // another place.
    EXPECT_EQ(RaisedBy([&] {
                  StreamFiles::ChooseSessionFilePath(FileSpec(File("src/clip.mpg")), FileSpec(), root);
              }),
              "FileError -45012 [" + File("pf\\Sources\\clip_ses\\clip.ses") + "]");
    SetMode(File("src"), 0755);
}

TEST_F(StreamFilesTest, ImportStatusPrefixes) {
    // The prefix depends on the exact class and not on its upper half: 0x10001 and 0x10003 have
    // one, while 0x10000 and 0x10004, also in the video range, have none.
    const struct {
        uint32_t classType;
        const char* prefix;
    } rows[] = {{0x10000, ""},
                {0x10001, "Importing video: "},
                {0x10003, "Importing video: "},
                {0x10004, ""},
                {0x20000, "Importing still: "},
                {0x20001, ""},
                {0x20009, "Importing still: "},
                {0x30000, ""},
                {0x30001, "Importing audio: "},
                {0x30004, "Importing audio: "},
                {0x30005, ""},
                {0x30006, "Importing audio: "},
                {0x40000, ""}};
    for (const auto& row : rows)
        EXPECT_EQ(StreamFiles::ImportStatusPrefix(row.classType), row.prefix) << row.classType;
}

TEST_F(StreamFilesTest, ImportProgressReportsTheFractionAndTheCancel) {
    // Without a tickler there is nothing to report to or to be cancelled by, so the answer is 0.
    EXPECT_EQ(StreamFiles::ImportProgress(1, 2, nullptr), 0);
    RecordingTickle impl;
    // The second report is the one that cancels. ImportProgress tells its caller so by returning
    // 1, not by throwing.
    impl.cancelAfter = 2;
    const Tickler tickler(&impl);
    EXPECT_EQ(StreamFiles::ImportProgress(1, 4, &tickler), 0);
    EXPECT_EQ(StreamFiles::ImportProgress(3, 4, &tickler), 1);
    // 1 of 4 and 3 of 4; the report that cancels still carries its value.
    EXPECT_EQ(impl.values, (std::vector<double>{0.25, 0.75}));
}

TEST_F(StreamFilesTest, ImportSourceShowsTheElidedPathAndSavesTheSession) {
    // At 52 characters the name alone exceeds the 45 that the status line allows, so the path is
    // shortened whatever folder the test runs in.
    const std::string name = "a_rather_long_name_for_an_audio_take_of_the_show.wav";
    Ffmpeg("-f lavfi -i sine=frequency=440:sample_rate=48000:duration=1.5 -threads 1 -ac 2 -c:a pcm_s16le "
           "-bitexact " +
           name);
    LoadProject("DR = { sessionFiles = { Asf = { SFType = 0; session = { CurrentVersion = 6 } } } }");
    BasicSessionFileMgr mgr(root.GetSessionFileByName("Asf"));
    DVDSession session = mgr.GetSession();
    // Gives the session its file. The test makes no save call of its own, so finding take.ses
    // later shows that the import wrote it.
    session.Open(FileSpec(File("take.ses")));
    RecordingTickle impl;
    std::vector<DVDStream> streams;
    StreamFiles::ImportSource(session, FileSpec(File(name)), 2, 0x30001, Tickler(&impl), streams);
    ASSERT_EQ(streams.size(), 1u);
    const std::string path = File(name);
    ASSERT_GT(path.size(), 45u);
    // 45 characters: the first 20, " ... ", the last 20.
    const std::string elided = path.substr(0, 20) + " ... " + path.substr(path.size() - 20);
    // Comparing the whole list also shows that the text is sent exactly once.
    EXPECT_EQ(impl.texts, std::vector<std::string>{"Importing audio: " + elided});
    EXPECT_TRUE(Exists(File("take.ses")));
    // The imported duration is the one ffprobe reads.
    const std::string probe = Probe(name);
    ASSERT_EQ(probe.rfind("audio,", 0), 0u) << probe;
    // The number follows the six characters of "audio,". The two durations may differ by a
    // six-hundredth of a second at most.
    EXPECT_NEAR(streams[0].GetDuration(), std::stod(probe.substr(6)), 1.0 / 600.0);
}

// A project whose program chains use Bsf twice and the menu session file Asf, whose items refer to
// Csf (image, on), Dsf (subpicture, off) and Esf (thumbnail alpha mask, on); the jacket is Fsf; Gsf
// is used by nothing.
const char* const kUsedProject =
    "DR = { PGC = [ P1 = { domain = \"VTS\"; track = [ v = { trackType = \"VIDEO\"; Stream = [ "
    "  s1 = { streamRef = { SFRef = \"Bsf\"; StreamID = 1 } }, s2 = { streamRef = { SFRef = \"Bsf\"; "
    "StreamID = 2 } } "
    "] } ] }, "
    "  M = { domain = \"VMGM\"; track = [ h = { trackType = \"HILITE\"; Stream = [ "
    "  s = { streamRef = { SFRef = \"Asf\"; StreamID = 3 } } ] }, e = { trackType = \"AUDIO\"; Stream = [ "
    "  s = { streamRef = { SFRef = \"\" } } ] } ] } ]; "
    "Jacket_P = { SFRef = \"Fsf\"; StreamID = 1 }; "
    "sessionFiles = { Asf = { SFType = 1; menu = { MenuItems = [ "
    "  i0 = { ImageLayer = { On = true; Stream = { SFRef = \"Csf\" } }; "
    "         SubpictureLayer = { On = false; Stream = { SFRef = \"Dsf\" } } }, "
    "  i1 = { ThumbLayer = { On = true; AlphaMask = { On = true; Stream = { SFRef = \"Esf\" } } } } ] } }; "
    "  Bsf = { SFType = 0 }; Csf = { SFType = 0 }; Dsf = { SFType = 0 }; Esf = { SFType = 0 }; "
    "  Fsf = { SFType = 0 }; Gsf = { SFType = 0 } } }";

// Bsf is referred to twice and listed once. Asf comes from the highlight track, and its menu items
// lead on to Csf and, through the thumbnail's alpha mask, to Esf. Dsf is missing because its layer
// is off, and the audio stream's empty reference adds no name.
TEST_F(StreamFilesTest, UsedSessionFilesAreSortedEachOnce) {
    LoadProject(kUsedProject);
    EXPECT_EQ(StreamFiles::CollectUsedSessionFiles(root),
              (std::vector<std::string>{"Asf", "Bsf", "Csf", "Esf", "Fsf"}));
    // The jacket is the sole user of Fsf, so that name drops out and the others stay.
    root.SetProjectType(static_cast<eProjectType>(2)); // no jacket outside DVD projects
    EXPECT_EQ(StreamFiles::CollectUsedSessionFiles(root),
              (std::vector<std::string>{"Asf", "Bsf", "Csf", "Esf"}));
}

TEST_F(StreamFilesTest, UnusedSessionFilesAreRemoved) {
    LoadProject(kUsedProject);
    // Dsf goes along with Gsf: a reference from a layer that is switched off does not keep its
    // session file. Fsf stays, since the project type was not changed here and the jacket still
    // counts.
    StreamFiles::RemoveUnusedSessionFiles(root);
    std::vector<std::string> left;
    SFSet set = root.GetSessionFilesSet();
    // Reads the names in the set's own order, so the comparison also shows that the remaining
    // files kept their places.
    for (uint32_t i = 0; i < set.GetChildCount(); ++i) left.push_back(set.GetAt(i).GetName());
    EXPECT_EQ(left, (std::vector<std::string>{"Asf", "Bsf", "Csf", "Esf", "Fsf"}));
}

TEST_F(StreamFilesTest, SegmentButtonsByNames) {
    LoadProject("DR = { PGC = [ P = { track = [ h = { trackType = \"HILITE\"; Stream = [ s = { buttons = [ "
                "b1 = { }, b2 = { } ] } ] } ] } ] }");
    EXPECT_EQ(GetSegmentButtons(root, "P", "h", "s").GetChildCount(), 2u);
    // Each row spoils one of the three names, first with an unknown one and then with an empty
    // one. A failed lookup at any level answers with an invalid editor and does not throw, so
    // callers have to ask IsValid before using it.
    for (const auto& names : std::vector<std::vector<std::string>>{{"X", "h", "s"},
                                                                   {"P", "X", "s"},
                                                                   {"P", "h", "X"},
                                                                   {"", "h", "s"},
                                                                   {"P", "", "s"},
                                                                   {"P", "h", ""}})
        EXPECT_FALSE(GetSegmentButtons(root, names[0], names[1], names[2]).IsValid());
}

} // namespace stream_files_test
