// Tests of the conversion of older project trees: which steps each stored version runs, the session
// entries and their stream records, highlight buttons, title play times, fades, the edit history, and
// opening an older project file (a failed conversion gives the caller back its tree and leaves the
// file as it was).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <ios>
#include <iostream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/HistoryEditor.h"
#include "dvd/model/SRPArray.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/schemas/stream/HighlightTracks.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/session/engine/OldProjectSteps.h"
#include "dvd/session/engine/OldProjects.h"
#include "dvd/session/streams/ProjectFiles.h"
#include "dvd/session/streams/SessionHooks.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"

namespace old_projects_test {

using filespectest::RaisedBy;

// The text of the leaf at the path, "-" when there is none.
std::string At(const AVTreeMultiNode& root, const char* path) {
    const auto found = root.FindConstPath(path);
    if (!found.IsValid()) return "-";
    std::ostringstream out;
    found->WriteValue(out, 0);
    return out.str();
}

// The number at the path (-1 when there is none).
double Number(const AVTreeMultiNode& root, const char* path) {
    const auto found = root.FindConstPath(path);
    return found.IsValid() ? found->GetFloat() : -1.0;
}

// An older project tree with one mark of each step that needs no session file: P's "breakPoint" and
// its entry point's "logicalSequence" (step 1), the manager's "VMGM_LCD" (2), P's "CellCommand"
// (5), "VMG_CAT" (6), the search-pointer destination "srp1" (8), no title set for the menu audio (11),
// the slideshow fade names (12). With `segment`, P's video segment names the stream-record entry "sf"
// (steps 10 and 11).
std::string OldTree(uint32_t version, bool segment) {
    std::string text = "DR = { VersionNumber = " + std::to_string(version) + R"(;
        VMG = { VMGM_LU = [ u = { VMGM_LCD = 25966 } ] };
        Fades = { f = { fadeName = "x" } };
        PGC = [ P = { domain = "VTS"; validtrkcount = true; breakPoint = 3; srpIDReference = "srp1";
                      PreCommand = [ c = { components = { mainDestination = "srp1"; subDestination = "" } } ];
                      CellCommand = [ e1 = { components = { commandType = 2 } } ];
                      entryPoint = [ e1 = { logicalSequence = 1 } ])";
    if (segment)
        text +=
            R"(; track = [ v = { trackType = "VIDEO"; Stream = [ s = { sfReference = "sf"; streamID = 1 } ] } ])";
    text += R"( },
                S = { domain = "VTS"; validtrkcount = true;
                      slideshow = { isSlideshow = true; transition = { fadeReference = "DefaultClockWipe" } })";
    if (segment)
        text += R"(; track = [ v = { trackType = "VIDEO"; Stream = [ s = { sfReference = "sf"; streamID = 1;
                      Transition = { TransitionSet = { current = { fadeReference = "DefaultCircleWipe" };
                                                       last = { fadeReference = "OwnWipe" } } } } ] } ])";
    text += R"( } ])";
    if (segment)
        text +=
            R"(; sessionFiles = { sf = { SFType = 2; streamDescriptions = { ID_1 = { id = 1; Name = "clip";
            size = 1000; SourceMediaInfo = { BasicParams = { StreamType = 65538; FileType = 65538;
            Duration = 4.5; BitRate = 5000000 }; VideoParams = { FrameRate = 29.97;
            SrcMPEGVideoParams = { TVSystem = 2; ProgSeq = true } } } } } } })";
    return text + " }";
}

// The steps whose marks show in the tree after the conversion.
std::vector<int> StepsSeen(const AVTreeMultiNode& root) {
    std::vector<int> seen;
    if (At(root, "PGC/P/breakPoint") == "-" && At(root, "PGC/P/entryPoint/e1/logicalSequence") == "-")
        seen.push_back(1);
    if (At(root, "VMG/VMGM_LU/u/LCD") != "-") seen.push_back(2);
    if (At(root, "PGC/P/CellCommand") == "-" && At(root, "PGC/P/entryPoint/e1/CellCommand") != "-")
        seen.push_back(5);
    if (At(root, "VMG/VMGI/VMG_CAT/6") == "true") seen.push_back(6);
    if (At(root, "PGC/P/PreCommand/c/components/mainDestination") == "\"P\"") seen.push_back(8);
    if (At(root, "PGC/P/track/v/Stream/s/streamRef/SFRef") == "\"sf\"") seen.push_back(10);
    if (At(root, "VTS") != "-") seen.push_back(11); // the menu audio stream's title set
    if (At(root, "PGC/S/slideshow/transition/fadeReference") == "\"a_ClockWipe\"" &&
        At(root, "Fades/f") == "-")
        seen.push_back(12);
    return seen;
}

class OldProjects : public streamobj::FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        roottest::EnsurePrototypes();
        mgrtest::EnsurePrototypes();
    }
    // The tree as read from an older file: not bound, its project file T:\work\p.dr.
    DREditor Read(const std::string& text) {
        tree = roottest::ParseTree(text);
        EXPECT_TRUE(tree);
        DREditor root(tree->AsMultiNode(), AVUndoAccessor());
        root.SetProjectFile(FileSpec(File("p.dr")));
        return root;
    }
    NodePtr tree;
};

TEST_F(OldProjects, EachVersionRunsItsSteps) {
    const struct {
        uint32_t version;
        std::vector<int> steps;
    } rows[] = {
        {12, {}},
        {11, {10}},
        {10, {10}},
        {9, {10, 12}},
        {8, {10, 11, 12}},
        {6, {2, 10, 11, 12}},
        {4, {2, 8, 11, 12}},
        {3, {2, 5, 8, 11, 12}},
        {2, {1, 2, 5, 6, 8, 11, 12}},
        {1, {1, 2, 5, 6, 8, 11, 12}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.version);
        // Entries of version 5 and older are file references to session files: the stream-record
        // entry and the segment that uses it belong to the later versions.
        DREditor root = Read(OldTree(row.version, row.version > 5));
        ConvertOldProject(root);
        EXPECT_EQ(StepsSeen(*tree->AsMultiNode()), row.steps);
        EXPECT_EQ(root.GetVersionNumber(), 12u);
    }
}

TEST_F(OldProjects, StreamRecordsBecomeStreamFilesAndSegmentsTakeTheirClass) {
    DREditor root = Read(OldTree(8, true));
    ConvertOldProject(root);
    SFEditor entry = root.GetSessionFileByName("sf");
    ASSERT_EQ(entry.GetStreamFileCount(), 1u);
    Stream::StreamFileEditor file;
    entry.GetStreamFileAt(0, file);
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    EXPECT_EQ(info.GetUniqueID(), 1u);
    EXPECT_EQ(info.GetName(), "clip");
    EXPECT_EQ(info.GetSize(), 1000u);
    EXPECT_EQ(static_cast<uint32_t>(info.GetStreamClassType()), 0x10001u);
    EXPECT_EQ(static_cast<uint32_t>(info.GetStreamFileType()), 2u);
    EXPECT_DOUBLE_EQ(info.GetDuration(), 4.5);
    EXPECT_EQ(info.GetBitRate(), 5000000u);
    EXPECT_DOUBLE_EQ(info.GetFrameRate(), 29.97);
    EXPECT_EQ(static_cast<int32_t>(info.GetTVSystem()), 2);
    EXPECT_TRUE(info.GetProgSeq());
    const AVTreeMultiNode& node = *tree->AsMultiNode();
    EXPECT_EQ(At(node, "sessionFiles/sf/streamDescriptions/ID_1"), "-");
    EXPECT_EQ(At(node, "PGC/P/track/v/Stream/s/streamClassType"), std::to_string(0x10001));
    EXPECT_NE(At(node, "PGC/P/track/v/Stream/s/sfReference"), "\"sf\"");
}

// A media session entry of version 8 names its session file through its older reference: the session
// takes the reference and is saved where it is, or, when its folder cannot be written, moved into the
// project's "Sources" under its folder's name.
TEST_F(OldProjects, MediaSessionsAreSavedWhereTheyAreOrMovedIntoTheSources) {
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly);
        std::filesystem::remove_all(HostOf(Folder()));
        std::filesystem::create_directories(HostOf(File("media")));
        // The session file, made by a current project.
        {
            const NodePtr maker = roottest::ParseTree("DR = { }");
            DREditor made(maker->AsMultiNode(), AVUndoAccessor());
            made.BindSchema(10);
            made.SetProjectFile(FileSpec(File("p.dr")));
            const std::string name = made.GetSessionFilesSet().AddNew().GetName();
            BasicSessionFileMgr manager(made, name);
            DVDStream stream;
            manager.GetSession().AddStream(2, 0x20009, stream);
            manager.GetSession().Open(FileSpec(File("media/clip.ses")));
        }
        ASSERT_TRUE(Exists(File("media/clip.ses")));
        const std::string bytes = ReadBytes(File("media/clip.ses"));
        DREditor root = Read(
            R"(DR = { VersionNumber = 8; sessionFiles = { sf = { SFType = 0; SessionFileRef = { } } } })");
        FileRef(tree->AsMultiNode()->FindPath("sessionFiles/sf/SessionFileRef").AsMultiNode(),
                FileSpec(File("media/clip.ses")), FileSpec(Folder()));
        namespace fs = std::filesystem;
        const fs::perms writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        if (readOnly) fs::permissions(HostOf(File("media")), writable, fs::perm_options::remove);
        ConvertOldSessionFileEntries(root);
        if (readOnly) fs::permissions(HostOf(File("media")), fs::perms::owner_write, fs::perm_options::add);
        const AVTreeMultiNode& node = *tree->AsMultiNode();
        EXPECT_EQ(At(node, "sessionFiles/sf/SessionFileRef"), "-");
        SFEditor entry = root.GetSessionFileByName("sf");
        const std::string where = readOnly ? "Sources/media/clip.ses" : "media/clip.ses";
        EXPECT_EQ(entry.GetSessionFileRef().GetFullPath(), File(where));
        EXPECT_TRUE(Exists(File(where)));
        if (readOnly) {
            EXPECT_EQ(ReadBytes(File("media/clip.ses")), bytes);
        }
    }
}

// A menu entry of version 8 keeps only its menu: its older reference goes, and the menu program
// chain that plays it gets its stream records made again (still, subpicture, highlight), which the
// segments' class step then finds. A menu no program chain plays gets none.
TEST_F(OldProjects, MenuEntriesGetTheirStreamRecordsMadeAgain) {
    DREditor root = Read(R"(DR = { VersionNumber = 8; PGC = [ M = { domain = "VMGM"; validtrkcount = true;
        track = [ h = { trackType = "HILITE"; Stream = [ s = { sfReference = "m"; streamID = 3 } ] } ] } ];
        sessionFiles = { m = { SFType = 1; SessionFileRef = { }; menu = { } };
                         lone = { SFType = 1; SessionFileRef = { }; menu = { } } } })");
    ConvertOldProject(root);
    const AVTreeMultiNode& node = *tree->AsMultiNode();
    EXPECT_EQ(At(node, "sessionFiles/m/SessionFileRef"), "-");
    EXPECT_EQ(At(node, "sessionFiles/lone/SessionFileRef"), "-");
    BasicSessionFileMgr manager(root, "m");
    const struct {
        uint32_t id;
        const char* name;
        uint32_t classType;
    } rows[] = {{1, "Video_M_m.mpg", 0x20009}, {2, "SPU_M_m.spu", 0x40000}, {3, "HLI_M_m.hli", 0x50000}};
    ASSERT_EQ(manager.GetSession().GetStreamCount(), 3u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        DVDStream stream;
        manager.GetSession().GetStreamByUniqueID(row.id, stream);
        Stream::StreamInfoEditor info = stream.GetStreamInfo();
        EXPECT_EQ(info.GetName(), row.name);
        EXPECT_EQ(static_cast<uint32_t>(info.GetStreamClassType()), row.classType);
    }
    EXPECT_EQ(At(node, "PGC/M/track/h/Stream/s/streamClassType"), std::to_string(0x50000));
    EXPECT_EQ(BasicSessionFileMgr(root, "lone").GetSession().GetStreamCount(), 0u);
}

// Trees of version 2 and older get their search pointers rebuilt from the program chains: a pointer
// to a missing chain or to a chain of another domain goes, the chains of the kept ones point back at
// them, a title without one gets one. Version 3 keeps its lists as they are.
TEST_F(OldProjects, SearchPointersAreRebuiltFromTheProgramChainsUpToVersion2) {
    for (const uint32_t version : {2u, 3u}) {
        SCOPED_TRACE(version);
        DREditor root = Read("DR = { VersionNumber = " + std::to_string(version) + R"(;
            VMG = { VMGM_LU = [ u = { VMGM_LCD = 25966; VMGM_LU_PGCI_SRP = [
                s1 = { bpIDReference = "gone"; MenuID = 3 }, s2 = { bpIDReference = "M"; MenuID = 3 } ] } ] };
            VTS = [ v = { VTSTT = [ t = { } ]; VTS_PGCI_SRP = [ w = { bpIDReference = "M" } ] } ];
            PGC = [ M = { domain = "VMGM"; validtrkcount = true; srpIDReference = "id7" },
                    T = { domain = "VTS"; validtrkcount = true; vtsIDReference = "v"; ttIDReference = "t";
                          srpIDReference = "id8" } ] })");
        ConvertOldProject(root);
        const AVTreeMultiNode& node = *tree->AsMultiNode();
        VTSEditor titleSet = root.GetVTSByName("v");
        ASSERT_EQ(titleSet.GetTitleSRPCount(), 1u);
        SRPEditor title = titleSet.GetTitleSRPAt(0);
        if (version == 2) {
            EXPECT_EQ(At(node, "VMG/VMGM_LU/u/LU_PGCI_SRP/s1"), "-");
            EXPECT_EQ(At(node, "VMG/VMGM_LU/u/LU_PGCI_SRP/s2/bpIDReference"), "\"M\"");
            EXPECT_EQ(At(node, "PGC/M/srpIDReference"), "\"s2\"");
            EXPECT_EQ(title.GetBpIDReference(), "T");
            EXPECT_EQ(At(node, "PGC/T/srpIDReference"), "\"" + title.GetName() + "\"");
        } else {
            EXPECT_NE(At(node, "VMG/VMGM_LU/u/LU_PGCI_SRP/s1"), "-");
            EXPECT_EQ(At(node, "PGC/M/srpIDReference"), "\"id7\"");
            EXPECT_EQ(title.GetName(), "w");
            EXPECT_EQ(At(node, "PGC/T/srpIDReference"), "\"id8\"");
        }
    }
}

TEST_F(OldProjects, SessionEntryKeepsItsDescriptionsThenItsReference) {
    const NodePtr files = roottest::ParseTree(
        R"(sessionFiles = { abc = { Path = "a.ses"; version = 2; streamDescriptions = { d = { id = 4 } } };
                            bare = { Path = "b.ses" } })");
    RestructureSessionFileEntries(*files->AsMultiNode());
    std::ostringstream text;
    files->WriteText(text, 0);
    const AVTreeMultiNode& node = *files->AsMultiNode();
    const AVTreeMultiNode* abc = node.FindConst("abc").AsMultiNode();
    ASSERT_NE(abc, nullptr) << text.str();
    // Exactly the two children (a tree keeps its children in name order, whatever the order of adding).
    ASSERT_EQ(abc->ChildCount(), 2u);
    EXPECT_EQ(At(node, "abc/streamDescriptions/d/id"), "4");
    EXPECT_EQ(At(node, "abc/SessionFileRef/Path"), "\"a.ses\"");
    EXPECT_EQ(At(node, "abc/SessionFileRef/streamDescriptions"), "-");
    EXPECT_EQ(At(node, "bare/SessionFileRef/Path"), "\"b.ses\"");
    EXPECT_EQ(At(node, "bare/streamDescriptions"), "{}");
}

// An older project as read from its file: an in-project session whose highlight stream has the
// button count `count` and `stored` buttons in "buttons1", each with a command naming its number, and
// a program chain whose highlight track shows that stream, with the older per-button events.
class HiliteButtons : public OldProjects {
protected:
    void Make(uint32_t count, uint32_t stored, bool highlight = true) {
        std::string buttons;
        for (uint32_t j = 0; j < stored; ++j)
            buttons += (j ? ", b" : "b") + std::to_string(j) +
                       " = { buttonCommand = [ c = { n = " + std::to_string(j + 1) + " } ] }";
        const std::string kind = highlight ? "StreamClassType = 327680; StreamFileType = 7"
                                           : "StreamClassType = 131081; StreamFileType = 2";
        (void)Read(
            R"(DR = { sessionFiles = { hs = { SFType = 0; session = { CurrentVersion = 6; LastUniqueID = 1;
            StreamFileArray = [ AS = { HLIParams = { HLITracks = { HL_Info = [ i = { data = { buttonCount = )" +
            std::to_string(count) + "; buttons1 = [ " + buttons + " ] } } ] } }; StreamInfo = { " + kind +
            R"(; UniqueID = 1 } } ] } } };
            PGC = [ M = { domain = "VMGM"; track = [ h = { trackType = "HILITE"; stream = [
                s0 = { sfReference = "hs"; streamID = 1; buttons = [ old = { } ] } ] } ];
                menu = { s0 = [ b0 = { eDVDEvent = { k = 1 } }, b1 = { }, b2 = { eDVDEvent = { k = 3 } },
                                b3 = { eDVDEvent = { k = 4 } } ] } } ] })");
    }
};

TEST_F(HiliteButtons, CountsBeyondTheStoredButtonsReadNothingPastThem) {
    const struct {
        uint32_t count;
        uint32_t stored;
        const char* buttons; // per made button: its command number and its event ("-" none)
    } rows[] = {{0, 0, ""}, {2, 3, "1/1 2/-"}, {4, 2, "1/1 2/-"}, {3, 3, "1/1 2/- 3/3"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.count);
        Make(row.count, row.stored);
        ConvertHiliteButtons(*tree->AsMultiNode());
        const AVTreeMultiNode& root = *tree->AsMultiNode();
        const AVTreeMultiNode* buttons = root.FindConstPath("PGC/M/track/h/stream/s0/buttons").AsMultiNode();
        ASSERT_NE(buttons, nullptr);
        std::string seen;
        for (uint32_t j = 0; j < buttons->ChildCount(); ++j) {
            const AVTreeMultiNode* button = buttons->GetChildRefAt(j).AsMultiNode();
            const std::string number = At(*button, "Command/c/n");
            const std::string event = At(*button, "eDVDEvent/k");
            seen += (j ? " " : "") + number + "/" + event;
        }
        EXPECT_EQ(seen, row.buttons);
        EXPECT_EQ(At(root, "PGC/M/menu"), "-");
    }
}

TEST_F(HiliteButtons, AStreamWithoutHighlightParametersIsRefused) {
    Make(0, 0, false);
    EXPECT_EQ(RaisedBy([&] { ConvertHiliteButtons(*tree->AsMultiNode()); }), "KV_X KVer 1");
}

TEST_F(OldProjects, TitlePlayTimesFollowTheirStreamOnlyInEggProjects) {
    const auto project = [](bool egg, const char* segments) {
        return std::string("DR = { overview = { isEgg = ") + (egg ? "true" : "false") +
               R"( }; sessionFiles = { sf = { SFType = 0; session = { CurrentVersion = 6; StreamFileArray = [
                   a = { StreamInfo = { UniqueID = 1; StreamClassType = 65537; StreamFileType = 2; Duration = 7.25 } } ] } } };
               PGC = [ T = { domain = "VTS"; track = [ v = { trackType = "VIDEO"; Stream = [ )" +
               segments +
               R"( ] }, a = { trackType = "AUDIO"; Stream = [ x = { pgcRelativePlayTime = 1.0 } ] } ] } ] })";
    };
    const char* one = R"(s = { pgcRelativePlayTime = 7.0; streamRef = { SFRef = "sf"; StreamID = 1 } })";
    const char* two = R"(s = { pgcRelativePlayTime = 7.0; streamRef = { SFRef = "sf"; StreamID = 1 } },
                         t = { pgcRelativePlayTime = 7.0; streamRef = { SFRef = "sf"; StreamID = 1 } })";
    const struct {
        bool egg;
        const char* segments;
        double playTime;  // the first video segment's afterwards
        double audioTime; // the audio segment's afterwards
        bool printed;
    } rows[] = {{true, one, 7.25, 7.25, true}, {false, one, 7.0, 1.0, false}, {true, two, 7.0, 1.0, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.egg) + row.segments);
        DREditor root = Read(project(row.egg, row.segments));
        root.BindSchema(10);
        debugcapture::Start();
        FixTitlePlayTimes(root);
        const std::string printed = debugcapture::Take();
        const AVTreeMultiNode& node = *tree->AsMultiNode();
        EXPECT_EQ(Number(node, "PGC/T/track/v/Stream/s/pgcRelativePlayTime"), row.playTime);
        EXPECT_EQ(Number(node, "PGC/T/track/a/Stream/x/pgcRelativePlayTime"), row.audioTime);
        EXPECT_EQ(printed, row.printed ? "Found mismatched PGC relative start time vs. stream duration; "
                                         "stream = 7.25; pgc = 7\n"
                                       : "");
    }
}

// Each entry's reference resolves against the project file: a session file that moved up out of its
// folder is found and the reference rewritten; an entry without one, or one whose file is gone, is
// passed over, and the engine-wide resolve flags are given back.
TEST_F(OldProjects, SessionFileReferencesResolveAndErrorsOfOneEntryAreIgnored) {
    WriteBytes(File("a.ses"), "");
    WriteBytes(File("p.dr"), "");
    const NodePtr files = roottest::ParseTree(R"(sessionFiles = { a = { SessionFileRef = { } }; b = { }; c = {
        SessionFileRef = { } } })");
    AVTreeMultiNode& node = *files->AsMultiNode();
    FileRef(node.FindPath("a/SessionFileRef").AsMultiNode(), FileSpec(File("old/a.ses")), FileSpec(Folder()));
    FileRef(node.FindPath("c/SessionFileRef").AsMultiNode(), FileSpec(File("old/gone.ses")),
            FileSpec(Folder()));
    const int32_t flags = GetDefaultResolveFlags();
    EXPECT_NO_THROW(ResolveSessionFileRefs(node, FileSpec(File("p.dr"))));
    EXPECT_EQ(GetDefaultResolveFlags(), flags);
    EXPECT_EQ(FileRef(node.FindPath("a/SessionFileRef").AsMultiNode()).GetFullPath(), File("a.ses"));
    EXPECT_EQ(FileRef(node.FindPath("c/SessionFileRef").AsMultiNode()).GetFullPath(), File("old/gone.ses"));
}

// Edits are listed newest first, each record holding what changed since the one before; "LastEdit"
// holds the latest in full, and the newest record names the application that last wrote the project.
TEST_F(OldProjects, HistoryRecordsComeNewestFirstAndTheFirstNamesTheApplication) {
    DREditor root = Read("DR = { }");
    EXPECT_FALSE(WasEditedByApplication1(root));
    AddHistoryRecord(root, {1, 3, 77, "S-1", "Dravel", 5});
    EXPECT_TRUE(WasEditedByApplication1(root));
    AddHistoryRecord(root, {2, 4, 78, "", "Other", 0});
    EXPECT_FALSE(WasEditedByApplication1(root));
    AddHistoryRecord(root, {2, 4, 79, "", "Other", 0});
    const AVTreeMultiNode& node = *tree->AsMultiNode();
    const AVTreeMultiNode* records = node.FindConstPath("History/EditHistory").AsMultiNode();
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->ChildCount(), 3u);
    const AVTreeMultiNode& newest = *records->GetChildRefAt(0).AsMultiNode();
    EXPECT_EQ(At(newest, "mod_date"), "79");
    EXPECT_EQ(At(newest, "application"), "-") << "unchanged since the edit before";
    EXPECT_EQ(At(newest, "applicationName"), "-");
    const AVTreeMultiNode& second = *records->GetChildRefAt(1).AsMultiNode();
    EXPECT_EQ(At(second, "application"), "2");
    EXPECT_EQ(At(second, "applicationName"), "\"Other\"");
    const AVTreeMultiNode& oldest = *records->GetChildRefAt(2).AsMultiNode();
    EXPECT_EQ(At(oldest, "application"), "1");
    EXPECT_EQ(At(oldest, "applicationName"), "\"Dravel\"");
    EXPECT_EQ(At(oldest, "serial_number"), "\"S-1\"");
    EXPECT_EQ(At(oldest, "features"), "5");
    DravelCore::eApplication application{};
    uint32_t version = 0, date = 0, features = 9;
    std::string serial = "x", name;
    root.GetHistory().GetLastEditValues(application, version, date, serial, name, features);
    EXPECT_EQ(uint32_t(application), 2u);
    EXPECT_EQ(version, 4u);
    EXPECT_EQ(date, 79u);
    EXPECT_EQ(serial, "");
    EXPECT_EQ(name, "Other");
    EXPECT_EQ(features, 0u);
}

// Opening older files through the installed conversion.
class OldProjectFiles : public OldProjects {
protected:
    void SetUp() override {
        OldProjects::SetUp();
        SessionHooks hooks = GetSessionHooks();
        hooks.upgradeProject = [](DREditor& root) { ConvertOldProject(root); };
        saved_ = InstallSessionHooks(hooks);
    }
    void TearDown() override {
        InstallSessionHooks(saved_);
        OldProjects::TearDown();
    }
    std::string WriteOld(const std::string& text) {
        const NodePtr old = roottest::ParseTree(text);
        std::ostringstream out(std::ios::binary);
        WriteAVTreeBinaryShared(out, *old);
        WriteBytes(File("old.dr"), out.str());
        return out.str();
    }

private:
    SessionHooks saved_;
};

TEST_F(OldProjectFiles, AVersionNineFileOpensAsVersionTwelve) {
    const std::string bytes = WriteOld(OldTree(9, true));
    NodePtr opened(new AVTree(InternName("DR")));
    EXPECT_EQ(RaisedBy([&] {
                  ProjectFile::Open(*opened->AsMultiNode(), FileSpec(File("old.dr")), FileSpec(),
                                    AVUndoAccessor());
              }),
              "no error");
    DREditor root(opened->AsMultiNode(), AVUndoAccessor());
    EXPECT_EQ(root.GetVersionNumber(), 12u);
    // Bound after the conversion: its marks read through the schema's keys.
    const AVTreeMultiNode& node = *opened->AsMultiNode();
    EXPECT_EQ(At(node, "PGC/P/track/v/Stream/s/streamRef/SFRef"), "\"sf\"");
    EXPECT_EQ(At(node, "PGC/S/slideshow/transition/fadeReference"), "\"a_ClockWipe\"");
    EXPECT_EQ(At(node, "PGC/S/track/v/Stream/s/Transition/TransitionSet/current/fadeReference"),
              "\"b_IrisWipe\"");
    EXPECT_EQ(At(node, "PGC/S/track/v/Stream/s/Transition/TransitionSet/last/fadeReference"), "\"OwnWipe\"");
    EXPECT_EQ(At(node, "Fades/f"), "-");
    EXPECT_EQ(At(node, "PGC/P/PreCommand/c/components/mainDestination"), "\"srp1\""); // step 8 is older
    EXPECT_EQ(ReadBytes(File("old.dr")), bytes);
}

TEST_F(OldProjectFiles, AFailedConversionGivesBackTheTreeAndLeavesTheFile) {
    // Version 3 converts highlight buttons: a session-file entry that does not exist fails it.
    const std::string text = R"(DR = { VersionNumber = 3; PGC = [ M = { domain = "VMGM"; track = [ h = {
        trackType = "HILITE"; stream = [ s0 = { sfReference = "gone"; streamID = 1 } ] } ] } ] })";
    const std::string bytes = WriteOld(text);
    NodePtr opened = roottest::ParseTree("DR = { VersionNumber = 12; overview = { selectionFocus = 4 } }");
    EXPECT_EQ(RaisedBy([&] {
                  ProjectFile::Open(*opened->AsMultiNode(), FileSpec(File("old.dr")), FileSpec(),
                                    AVUndoAccessor());
              }),
              "KV_X DVer -19803");
    const AVTreeMultiNode& node = *opened->AsMultiNode();
    EXPECT_EQ(At(node, "VersionNumber"), "12");
    EXPECT_EQ(At(node, "overview/selectionFocus"), "4");
    EXPECT_EQ(At(node, "PGC"), "-");
    EXPECT_EQ(ReadBytes(File("old.dr")), bytes);
}

TEST_F(OldProjects, AFadeNameOfAnotherTypeIsABadCastAndTheVersionStays) {
    // A fade name stored as a number: the fade step fails, the version keeps its stored value.
    DREditor root = Read(R"(DR = { VersionNumber = 9; Fades = { f = { x = 1 } }; PGC = [ S = { domain = "VTS";
        slideshow = { isSlideshow = true; transition = { fadeReference = 5 } } } ] })");
    EXPECT_THROW(ConvertOldProject(root), std::bad_cast);
    EXPECT_EQ(root.GetVersionNumber(), 9u);
}

} // namespace old_projects_test
