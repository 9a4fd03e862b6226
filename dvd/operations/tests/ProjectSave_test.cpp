// Tests of new projects, save and save-as: names and folders, forced types, defaults, the refusals of
// save-as, the gathering of media into "Sources", the temporary copy and the round trip.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/DREditorCache.h"
#include "dvd/model/EncodeClipSchemas.h"
#include "dvd/model/FadeEditors.h"
#include "dvd/model/GlobalPaletteArray.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TranscodeParamsEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/operations/compilation/FileMovers.h"
#include "dvd/operations/engine/NewProject.h"
#include "dvd/operations/engine/ProjectSave.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/schemas/stream/StreamFileSchemas.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/tests/SessionFilesSupport.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Process.h"

namespace project_save_test {

using filespectest::RaisedBy;

// The engine temporary folder of the base T:\work\base.
const char* const kEngineTemp = "T:\\work\\base\\SS0\\0000Tesmar";

// The host program at T:\app\prog.exe (support files beside it); message boxes scripted.
class ProjectSaveTest : public sessionfiles::SessionFilesTest {
protected:
    void SetUp() override {
        SessionFilesTest::SetUp();
        std::filesystem::create_directories(HostOf("T:\\app"));
        WriteBytes("T:\\app\\prog.exe", "program");
        std::filesystem::create_directories(HostOf("T:\\work\\base"));
        win32::SetHostProgramPathForTesting("T:\\app\\prog.exe");
        ReleaseAppSpec();
        win32::ResetMessageBoxes();
    }
    void TearDown() override {
        win32::ResetMessageBoxes();
        ReleaseAppSpec();
        win32::SetHostProgramPathForTesting("");
        SessionFilesTest::TearDown();
    }
    // A new project named `name` of the type in a fresh tree.
    DREditor MakeNew(NodePtr& tree, const std::string& name, uint32_t type = 0) {
        tree = NodePtr(new AVTree(InternName("DR")));
        NewProject(*tree->AsMultiNode(), name, FileSpec("T:\\work\\base"), type, AVUndoAccessor());
        return DREditor(tree->AsMultiNode(), AVUndoAccessor());
    }
    // A project file at `file` of the tree text, opened into `tree`.
    DREditor MakeProject(NodePtr& tree, const std::string& text, const std::string& file) {
        tree = roottest::ParseTree(text);
        EXPECT_TRUE(tree);
        std::filesystem::create_directories(std::filesystem::path(HostOf(file)).parent_path());
        ProjectFile::Create(*tree->AsMultiNode(), FileSpec(file), FileSpec("T:\\work\\base"),
                            AVUndoAccessor());
        DREditor project(tree->AsMultiNode(), AVUndoAccessor());
        project.SetTemporaryCopy(false); // as opened from a place of its own
        return project;
    }
    static void MarkModified(DREditor& project) {
        ChangeMark mark;
        mark.action = 99;
        project.SetSavedChangeMark(mark);
    }
    // The text of the error raised, with its context.
    template <class Call> static std::string ErrorWithContext(Call&& call) {
        try {
            call();
        } catch (const KV_X& error) {
            return std::to_string(error.GetError()) + " " + error.GetContext();
        }
        return "no error";
    }

    Tickler tickler;
};

TEST_F(ProjectSaveTest, NewProjectNamedTwiceEmptiesItsFolderWithoutFollowingLinks) {
    NodePtr first;
    MakeNew(first, "X");
    const std::string folder = std::string(kEngineTemp) + "\\X";
    EXPECT_TRUE(Exists(folder + "\\X.dr"));
    WriteBytes(folder + "\\stale.txt", "old");
    std::filesystem::create_directories(HostOf(File("outside")));
    WriteBytes(File("outside/keep.txt"), "keep");
    std::filesystem::create_directory_symlink(HostOf(File("outside")), HostOf(folder + "\\link"));
    NodePtr second;
    DREditor project = MakeNew(second, "X");
    EXPECT_FALSE(Exists(folder + "\\stale.txt"));
    EXPECT_FALSE(std::filesystem::is_symlink(HostOf(folder + "\\link")));
    EXPECT_EQ(ReadBytes(File("outside/keep.txt")), "keep");
    EXPECT_EQ(project.GetProjectFile().GetPath(), FileSpec(folder + "\\X.dr").GetPath());
    EXPECT_EQ(project.GetVersionNumber(), 12u);
    EXPECT_FALSE(project.IsModified());
}

TEST_F(ProjectSaveTest, NewProjectRefusesNamesThatAreNotOnePlainComponent) {
    std::filesystem::create_directories(HostOf(File("victim")));
    WriteBytes(File("victim/data"), "data");
    for (const char* name : {"", ".", "..", "..\\..\\victim", "a\\b", "a/b", "T:"}) {
        NodePtr tree(new AVTree(InternName("DR")));
        EXPECT_EQ(ErrorWithContext([&] {
                      NewProject(*tree->AsMultiNode(), name, FileSpec("T:\\work\\base"), 0, AVUndoAccessor());
                  }).substr(0, 6),
                  "-43025")
            << name;
    }
    EXPECT_EQ(ReadBytes(File("victim/data")), "data");
    EXPECT_FALSE(Exists(kEngineTemp));
}

TEST_F(ProjectSaveTest, ForceFilesSetTheTypeWithTheirNotices) {
    const std::string svcdNotice = "Forcing Target to SVCD. To stop delete the file: \"force.project.svcd\"";
    const std::string vcdNotice = "Forcing Target to VCD. To stop delete the file: \"force.project.vcd\"";
    const struct {
        bool svcd;
        bool vcd;
        uint32_t type;
        std::vector<std::string> notices;
    } rows[] = {
        {false, false, 0, {}},
        {true, false, 1, {svcdNotice}},
        {false, true, 2, {vcdNotice}},
        {true, true, 2, {svcdNotice, vcdNotice}},
    };
    for (const auto& row : rows) {
        win32::ResetMessageBoxes();
        std::filesystem::remove(HostOf("T:\\app\\force.project.svcd"));
        std::filesystem::remove(HostOf("T:\\app\\force.project.vcd"));
        if (row.svcd) WriteBytes("T:\\app\\force.project.svcd", "");
        if (row.vcd) WriteBytes("T:\\app\\force.project.vcd", "");
        NodePtr tree;
        DREditor project = MakeNew(tree, "F");
        EXPECT_EQ(static_cast<uint32_t>(project.GetProjectType()), row.type);
        std::vector<std::string> shown;
        for (const auto& call : win32::MessageBoxCalls()) {
            shown.push_back(call.text);
            EXPECT_EQ(call.style & 0xFu, 0u); // OK alone
        }
        EXPECT_EQ(shown, row.notices) << row.svcd << row.vcd;
    }
}

TEST_F(ProjectSaveTest, NewProjectDefaultsByTypeAndTheStandardSwitch) {
    struct Video {
        uint32_t mpeg, width, height, format;
        bool progressive;
        uint32_t bitrate;
    };
    struct Audio {
        uint32_t format, bitrate;
        double rate;
    };
    const struct {
        uint32_t type;
        Video video;
        Audio audio;
    } rows[] = {
        {0, {1, 720, 480, 2, false, 7000000}, {0, 1536000, 48000.0}},
        {1, {1, 480, 480, 2, false, 2300000}, {2, 224000, 44100.0}},
        {2, {0, 352, 240, 2, true, 1100000}, {2, 224000, 44100.0}},
    };
    for (const auto& row : rows) {
        NodePtr tree;
        DREditor project = MakeNew(tree, "D" + std::to_string(row.type), row.type);
        ASSERT_TRUE(project.GetOverview().GetIsNTSC());
        TranscodeParamsEditor params = project.GetTranscodeParams();
        const Video video{static_cast<uint32_t>(params.GetMPEGFormat()),
                          params.GetSrcHDim(),
                          params.GetSrcVDim(),
                          static_cast<uint32_t>(params.GetVideoFormat()),
                          params.GetProgressiveSeq(),
                          params.GetMeanBitrate()};
        EXPECT_EQ(video.mpeg, row.video.mpeg) << row.type;
        EXPECT_EQ(video.width, row.video.width) << row.type;
        EXPECT_EQ(video.height, row.video.height) << row.type;
        EXPECT_EQ(video.format, row.video.format) << row.type;
        EXPECT_EQ(video.progressive, row.video.progressive) << row.type;
        EXPECT_EQ(video.bitrate, row.video.bitrate) << row.type;
        EXPECT_EQ(static_cast<uint32_t>(params.GetAspectRatio()), 1u);
        EXPECT_EQ(static_cast<uint32_t>(params.GetAudioFormat()), row.audio.format) << row.type;
        EXPECT_EQ(params.GetAudioBitRate(), row.audio.bitrate) << row.type;
        EXPECT_EQ(params.GetAudioSamplingRate(), row.audio.rate) << row.type;
        EXPECT_EQ(params.GetAudioChannels(), 2u);
        EXPECT_EQ(params.GetAudioBitsPerChannel(), 16u);
        const std::string motion = roottest::TreeText(*project.GetMMenuEncParms().GetNode());
        EXPECT_NE(motion.find("Bitrate = 6000000"), std::string::npos) << motion;
        EXPECT_TRUE(ToDoEditor(project.GetToDoNode()).GetHasBeenChecked());
        EXPECT_EQ(project.GetGlobalPaletteArray().GetCount(), 16u);

        // To PAL: the picture height and the video format change, nothing else.
        SetTVStandard(project, false);
        EXPECT_FALSE(project.GetOverview().GetIsNTSC());
        EXPECT_EQ(params.GetSrcVDim(), row.type == 2 ? 288u : 576u);
        EXPECT_EQ(static_cast<uint32_t>(params.GetVideoFormat()), 1u);
        EXPECT_EQ(params.GetSrcHDim(), row.video.width);
        EXPECT_EQ(params.GetMeanBitrate(), row.video.bitrate);
        EXPECT_EQ(params.GetAudioBitRate(), row.audio.bitrate);
        EXPECT_EQ(params.GetAudioSamplingRate(), row.audio.rate);
        // An equal flag changes nothing, even values written since.
        params.SetSrcVDim(100);
        SetTVStandard(project, false);
        EXPECT_EQ(params.GetSrcVDim(), 100u);
    }
}

TEST_F(ProjectSaveTest, SaveOfATemporaryCopyIsRefusedUntilSavedAs) {
    NodePtr tree;
    DREditor project = MakeNew(tree, "T");
    project.SetTemporaryCopy(true);
    EXPECT_EQ(ErrorWithContext([&] { SaveProject(project, tickler); }), "no error"); // not modified
    MarkModified(project);
    EXPECT_EQ(ErrorWithContext([&] { SaveProject(project, tickler); }),
              "-43024 When working w/ temporary copy of Dravel, first save must be a Save As");
    const std::string oldFolder = std::string(kEngineTemp) + "\\T";
    EXPECT_TRUE(Exists(oldFolder));
    SaveProjectAs(project, FileSpec(File("saved")), "", false, tickler);
    EXPECT_FALSE(Exists(oldFolder));
    EXPECT_FALSE(project.IsTemporaryCopy());
    EXPECT_EQ(project.GetProjectFile().GetPath(), FileSpec(File("saved/saved.dvd")).GetPath());
    MarkModified(project);
    EXPECT_EQ(ErrorWithContext([&] { SaveProject(project, tickler); }), "no error");
    EXPECT_FALSE(project.IsModified());
}

TEST_F(ProjectSaveTest, SaveAsRefusesTargetsThatAreNotEmptyOrNotFolders) {
    NodePtr tree;
    DREditor project = MakeNew(tree, "R");
    std::filesystem::create_directories(HostOf(File("full")));
    WriteBytes(File("full/one"), "1");
    std::filesystem::create_directories(HostOf(File("empty")));
    const struct {
        std::string target;
        std::string outcome;
    } rows[] = {
        {File("full"), "-43026 Parent directory of dravel must be empty"},
        {File("full/one"), "-43026 Parent directory of dravel must be empty"},
        {File("empty"), "no error"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ErrorWithContext([&] { SaveProjectAs(project, FileSpec(row.target), "", false, tickler); }),
                  row.outcome)
            << row.target;
    }
    EXPECT_EQ(ReadBytes(File("full/one")), "1");
    EXPECT_TRUE(Exists(File("empty/empty.dvd")));
    EXPECT_EQ(project.GetVolInfo().GetDisk_name(), u"empty");
    EXPECT_EQ(MakeProjectFileName("Disc.dvd"), "Disc.dvd");
    EXPECT_EQ(MakeProjectFileName("Disc.old"), "Disc.dvd");
    EXPECT_EQ(MakeProjectFileName(std::string(300, 'n')), std::string(240, 'n') + ".dvd");
}

// A project at T:\work\old\p.dr whose session (kept in the project) names media\a.mpg and
// media\b.VOB beside the working folder.
constexpr const char* kMediaProject =
    "DR = { sessionFiles = { Asf = { SFType = 0; session = { CurrentVersion = 6; StreamFileArray = [ "
    "s = { StreamInfo = { UniqueID = 1 }; SystemStreamParts = [ p = { File = { version = 2; "
    "Path = \"..\\\\media\\\\a.mpg\" } } ] }, "
    "v = { StreamInfo = { UniqueID = 2 }; SystemStreamParts = [ p = { File = { version = 2; "
    "Path = \"..\\\\media\\\\b.VOB\" } } ] } ] } } } }";

// The media beside the working folder and the project of kMediaProject at T:\work\old\p.dr.
class MediaProjectTest : public ProjectSaveTest {
protected:
    DREditor MakeMediaProject(NodePtr& tree) {
        std::filesystem::create_directories(HostOf(File("media")));
        WriteBytes(File("media/a.mpg"), "aaaa");
        WriteBytes(File("media/b.VOB"), "vvvv");
        return MakeProject(tree, kMediaProject, File("old/p.dr"));
    }
};

TEST_F(MediaProjectTest, SaveAsGathersMediaUnderThePrefixAndTheReopenedProjectFindsThem) {
    NodePtr tree;
    DREditor project = MakeMediaProject(tree);
    const std::string oldBytes = ReadBytes(File("old/p.dr"));
    ASSERT_FALSE(oldBytes.empty());
    ASSERT_EQ(
        RaisedBy([&] { SaveProjectAs(project, FileSpec(File("new/Disc")), File("media"), true, tickler); }),
        "no error");

    const std::string gathered = File("new/Disc/Sources/work/media/a.mpg");
    EXPECT_EQ(ReadBytes(gathered), "aaaa");
    EXPECT_FALSE(Exists(File("new/Disc/Sources/work/media/b.VOB"))); // VOBs stay with the flag
    EXPECT_TRUE(Exists(File("new/Disc/Disc.dvd")));
    EXPECT_EQ(project.GetVolInfo().GetDisk_name(), u"Disc");
    EXPECT_EQ(ReadBytes(File("old/p.dr")), oldBytes); // the old project is untouched

    // Reopened from the new place: the same tree, and the gathered copy is what it uses.
    NodePtr reopened(new AVTree(InternName("DR")));
    ProjectFile::Open(*reopened->AsMultiNode(), FileSpec(File("new/Disc/Disc.dvd")),
                      FileSpec("T:\\work\\base"), AVUndoAccessor());
    EXPECT_EQ(roottest::TreeText(*reopened), roottest::TreeText(*tree));
    DREditor again(reopened->AsMultiNode(), AVUndoAccessor());
    DREditorMacros::PathSet used;
    DREditorMacros::DRCollector collector(used);
    collector.ApplyToProject(again, true);
    EXPECT_EQ(used, (DREditorMacros::PathSet{FileSpec(File("new/Disc/Disc.dvd")).GetPath(),
                                             FileSpec(gathered).GetPath(),
                                             FileSpec(File("media/b.VOB")).GetPath()}));
}

TEST_F(MediaProjectTest, SaveAsWithoutPrefixCopiesNoMediaAndSaveInPlaceGathers) {
    NodePtr tree;
    DREditor project = MakeMediaProject(tree);
    std::filesystem::create_directories(HostOf(File("old/Sources")));
    WriteBytes(File("old/Sources/unused.bin"), "u");
    SaveProjectAs(project, FileSpec(File("plain")), "", false, tickler);
    EXPECT_TRUE(Exists(File("plain/plain.dvd")));
    EXPECT_TRUE(std::filesystem::is_directory(HostOf(File("plain/Sources"))));
    EXPECT_FALSE(Exists(File("plain/Sources/unused.bin"))); // not referenced: not copied
    EXPECT_FALSE(Exists(File("plain/Sources/work")));

    // Save-as onto the project file itself, with a prefix: the media are gathered in place.
    SaveProjectAs(project, FileSpec(File("plain/plain.dvd")), File("media"), false, tickler);
    EXPECT_EQ(ReadBytes(File("plain/Sources/work/media/a.mpg")), "aaaa");
    EXPECT_EQ(ReadBytes(File("plain/Sources/work/media/b.VOB")), "vvvv");
    EXPECT_FALSE(project.IsModified());
}

} // namespace project_save_test

namespace project_save_test {

// Sessions open in the project's cache are written by the save when, and only when, they changed;
// a read-only session folder is left as it is without an error.
TEST_F(MediaProjectTest, SaveWritesTheModifiedSessionsOfTheCache) {
    const struct {
        bool modified;
        bool readOnly;
        bool written;
    } rows[] = {{true, false, true}, {false, false, false}, {true, true, false}};
    int round = 0;
    for (const auto& row : rows) {
        std::filesystem::remove(HostOf(File("old/p.dr")));
        NodePtr tree;
        DREditor project = MakeMediaProject(tree);
        const std::string folder = File("ses" + std::to_string(round++));
        std::filesystem::create_directories(HostOf(folder));
        BasicSessionFileMgr manager(project, "Asf");
        DVDSession session = manager.GetSession();
        session.Open(FileSpec(folder + "\\a.ses")); // written there at once
        std::filesystem::remove(HostOf(folder + "\\a.ses"));
        if (row.modified) session.MarkModified();
        if (row.readOnly) SetMode(folder, 0555);
        MarkModified(project);
        EXPECT_EQ(RaisedBy([&] { SaveProject(project, tickler); }), "no error");
        EXPECT_EQ(Exists(folder + "\\a.ses"), row.written) << row.modified << row.readOnly;
        EXPECT_FALSE(project.IsModified());
        SetMode(folder, 0755);
    }
}

} // namespace project_save_test

namespace project_save_test {

// New project -> a session kept in a file of its own in the project's Sources -> save-as -> reopen:
// the tree is the saved one and the session file and its media resolve from the new place (the
// temporary place is gone).
TEST_F(MediaProjectTest, RoundTripFromANewProjectThroughSaveAs) {
    std::filesystem::create_directories(HostOf(File("media")));
    WriteBytes(File("media/a.mpg"), "aaaa");
    NodePtr tree;
    DREditor project = MakeNew(tree, "Trip");
    std::string name;
    const FileSpec sources = ProjectFolders::Sources(project);
    project.AddSessionFile(name, FileSpec(sources.GetPath() + "\\a.ses"));
    {
        SFEditor entry = project.GetSessionFileByName(name);
        Stream::StreamFileArray files;
        entry.GetStreamFileArray(files);
        Stream::StreamFileEditor file = files.Append();
        Stream::SystemStreamPartEditor first = file.GetSystemStreamParts().Append();
        FileRef media;
        first.GetFile(media);
        media.SetFromSpec(FileSpec(File("media/a.mpg")), FileSpec(sources.GetPath() + "\\a.ses"));
        BasicSessionFileMgr manager(project, name);
        manager.GetSession().Open(FileSpec(sources.GetPath() + "\\a.ses"));
    }
    ASSERT_TRUE(Exists(sources.GetPath() + "\\a.ses"));
    const std::string temporaryPlace = std::string(kEngineTemp) + "\\Trip";
    ASSERT_EQ(RaisedBy([&] { SaveProjectAs(project, FileSpec(File("trip")), "", false, tickler); }),
              "no error");
    EXPECT_FALSE(Exists(temporaryPlace));
    EXPECT_TRUE(Exists(File("trip/Sources/a.ses")));

    NodePtr reopened(new AVTree(InternName("DR")));
    ProjectFile::Open(*reopened->AsMultiNode(), FileSpec(File("trip/trip.dvd")), FileSpec("T:\\work\\base"),
                      AVUndoAccessor());
    EXPECT_EQ(roottest::TreeText(*reopened), roottest::TreeText(*tree));
    DREditor again(reopened->AsMultiNode(), AVUndoAccessor());
    DREditorMacros::PathSet used;
    DREditorMacros::DRCollector collector(used);
    collector.ApplyToProject(again, true);
    EXPECT_EQ(used, (DREditorMacros::PathSet{FileSpec(File("trip/trip.dvd")).GetPath(),
                                             FileSpec(File("trip/Sources/a.ses")).GetPath(),
                                             FileSpec(File("media/a.mpg")).GetPath()}));
}

} // namespace project_save_test

namespace project_save_test {

TEST_F(ProjectSaveTest, RefreshOfPaletteFilesPassesGroupsAndReportsAMissingSessionFile) {
    NodePtr tree;
    DREditor project = MakeProject(
        tree,
        "DR = { sessionFiles = { Asf = { SFType = 0; session = { CurrentVersion = 6; SessionFileRef = { "
        "version = 2; Path = \"gone.ses\" } } } }; "
        "Palette = { PaletteEntry = { IsGroup = true; Entries = [ G = { Entries = [ ] }, "
        "s = { IsGroup = false; Ref = \"Asf\"; StreamID = 1 } ] } } }",
        File("pal/p.dr"));
    for (const bool full : {true, false}) {
        const std::string raised = RaisedBy([&] { RefreshPaletteEntryFiles(project, full); });
        EXPECT_EQ(raised.rfind("FileError -19814", 0), 0u) << raised;
    }
    NodePtr groups;
    DREditor onlyGroups = MakeProject(
        groups,
        "DR = { Palette = { PaletteEntry = { IsGroup = true; Entries = [ G = { Entries = [ ] } ] } } }",
        File("pal2/p.dr"));
    EXPECT_EQ(RaisedBy([&] { RefreshPaletteEntryFiles(onlyGroups, true); }), "no error");
}

} // namespace project_save_test

namespace project_save_test {

// A temporary copy saved into a folder inside its own old place: the old place is not removed with
// the project just written into it.
TEST_F(ProjectSaveTest, SaveAsIntoTheTemporaryPlaceKeepsTheNewProject) {
    NodePtr tree;
    DREditor project = MakeNew(tree, "Nest");
    const std::string inner = std::string(kEngineTemp) + "\\Nest\\inner";
    ASSERT_EQ(RaisedBy([&] { SaveProjectAs(project, FileSpec(inner), "", false, tickler); }), "no error");
    EXPECT_TRUE(Exists(inner + "\\inner.dvd"));
    EXPECT_FALSE(project.IsTemporaryCopy());
}

} // namespace project_save_test
