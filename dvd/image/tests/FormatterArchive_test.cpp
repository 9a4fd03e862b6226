// The project archive on the disc: the working folder and the image entries it makes, the gathering of
// session files and sources (kept apart when their names are equal, stored once when shared), the
// menu data of a reduced archive, the read-me page, the archived slides and the slideshow relinking.
#include "dvd/image/formatters/Formatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/image/tests/FormatterDouble.h"
#include "dvd/image/tests/RaisedText.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCOverviewEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/SlideEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageEnums.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "outside/win32/Process.h"

namespace {

using ArchiveFormatter = imagetest::FormatterDouble;

// The entry at the backslash path below `top` (exact names); unbound when one is missing.
Image::DirEntry EntryAt(Image::DirEntry top, const std::string& path) {
    Image::DirEntry at = top;
    std::size_t from = 0;
    while (from <= path.size()) {
        const std::size_t end = std::min(path.find('\\', from), path.size());
        Image::DirEntry next;
        if (!at.GetEntries().Lookup(path.substr(from, end - from), next, true)) return Image::DirEntry();
        at = next;
        from = end + 1;
    }
    return at;
}

using imagetest::Listed;
using imagetest::ListEntries;
using imagetest::Listing;

class FormatterArchive : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        roottest::EnsurePrototypes();
        Image::RegisterDirEntryPrototypes();
        Stream::RegisterSessionFileEditorPrototypes();
        testsupport::SetUpHostProgram(Host());
        std::filesystem::create_directories(Host() / "tmp");
    }
    void TearDown() override {
        testsupport::TearDownHostProgram();
        FileSpecDrive::TearDown();
    }

    // A project whose one title uses the named session files (video track, one segment each).
    NodePtr MakeProject(const std::vector<std::string>& used, const std::string& file = "My Show.dvp") {
        std::string segments;
        for (const std::string& name : used) {
            if (!segments.empty()) segments += ", ";
            segments += "s" + name + " = { streamRef = { SFRef = \"" + name + "\"; StreamID = 1 } }";
        }
        NodePtr root = roottest::ParseTree(R"(DR = { PGC = [ T = { domain = "VTS"; track = [
            v = { trackType = "VIDEO"; Stream = [ )" +
                                           segments + " ] } ] } ] }");
        MakeHostFile("proj/" + file, "project");
        DREditor(root->AsMultiNode(), AVUndoAccessor()).SetProjectFile(FileSpec("T:\\proj\\" + file));
        return root;
    }

    // The session-file entry `name` with one stream file (ID 1) whose part is the host file `media`
    // (made here), its reference relative to `base`.
    static SFEditor AddSession(DREditor& project, const std::string& name, const std::string& media,
                               const std::string& base) {
        SFEditor entry = project.GetSessionFilesSet().FindOrAdd(name);
        Stream::SessionFileEditor session;
        entry.GetSession(session);
        Stream::StreamFileEditor file;
        session.CreateStreamFileWithID(1, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info).SetName(name);
        if (!media.empty()) {
            NodePtr scratch(new AVTree(InternName("File")));
            file.SetSingleSourceFile(FileRef(scratch->AsMultiNode(), FileSpec(media), FileSpec(base)));
            file.SetThumbFileSpec(FileSpec(media));
        }
        return entry;
    }

    // As AddSession, the session kept in the file `sessionFile` (written as tree text) whose part
    // reference is relative to the session file's folder.
    SFEditor AddSessionFile(DREditor& project, const std::string& name, const std::string& media,
                            const std::string& sessionFile) {
        const std::string folder = sessionFile.substr(0, sessionFile.rfind('\\') + 1);
        SFEditor entry = AddSession(project, name, media, folder);
        Stream::SessionFileEditor session;
        entry.GetSession(session);
        std::ostringstream text;
        text << *session.GetNode();
        MakeHostFile(HostRelative(sessionFile), text.str());
        NodePtr scratch(new AVTree(InternName("SessionFileRef")));
        entry.SetSessionFileRef(
            FileRef(scratch->AsMultiNode(), FileSpec(sessionFile), FileSpec("T:\\proj\\")));
        return entry;
    }

    // "T:\a\b.c" as "a/b.c", and a host file made there.
    static std::string HostRelative(const std::string& path) {
        std::string out = path.substr(3);
        for (char& c : out)
            if (c == '\\') c = '/';
        return out;
    }
    void MakeMedia(const std::string& path) { MakeHostFile(HostRelative(path), "media " + path); }

    // The authoring script folder of the project, with `includeAs`.
    static Image::FileDescriptor ScriptFolder(DREditor& project, uint32_t includeAs) {
        Image::ImageScript script = project.GetImageScript();
        Image::ImageSource source;
        script.GetSource(source);
        Image::FileDescriptor folder;
        source.GetAuthoringScriptFolder(folder);
        folder.SetIncludeAs(static_cast<Image::as_inclusions>(includeAs));
        return folder;
    }

    // A tree file in the binary tree format.
    static NodePtr ReadTreeFile(const std::string& path) {
        FileSpec spec(path);
        universal_file_rt_stream stream(&spec, kFileStreamRead);
        return NodePtr(ReadAVTreeBinary(stream));
    }

    // The relative path of the first part of stream file `index` of the session-file entry `name`.
    static std::string FirstPartPath(DREditor& project, const std::string& name, uint32_t index = 0) {
        Stream::StreamFileEditor file;
        project.GetSessionFileByName(name).GetStreamFileAt(index, file);
        FileRef part;
        file.GetFirstPartFile(part);
        return part.IsValid() ? part.GetRelativePath() : std::string();
    }

    std::string ReadHost(const std::filesystem::path& path) {
        std::ifstream in(Host() / path, std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    }
};

// The whole archive of a project with two session files of equal names from different folders, three
// sources kept in the project (two of them the same file, one of the same name from elsewhere) and a
// used menu session: the image tree, the working files and the project copy that is written.
TEST_F(FormatterArchive, ArchiveOfSessionFilesSourcesAndReadMePage) {
    for (const char* path :
         {"T:\\a\\media\\clip.mpg", "T:\\b\\media\\clip.mpg", "T:\\src\\shared.mpg", "T:\\other\\shared.mpg"})
        MakeMedia(path);
    MakeHostFile("app/TesmarResources/ClickMe.htm", "<p>~application~ on ~disc~</p>");
    MakeHostFile("app/TesmarResources/img/logo.gif", "GIF89a");
    const NodePtr root = MakeProject({"A", "B", "C", "D", "E", "M"});
    DREditor project(root->AsMultiNode(), AVUndoAccessor());
    AddSessionFile(project, "A", "T:\\a\\media\\clip.mpg", "T:\\a\\media\\clip.ses");
    AddSessionFile(project, "B", "T:\\b\\media\\clip.mpg", "T:\\b\\media\\clip.ses");
    AddSession(project, "C", "T:\\src\\shared.mpg", "T:\\proj\\");
    AddSession(project, "D", "T:\\other\\shared.mpg", "T:\\proj\\");
    AddSession(project, "E", "T:\\src\\shared.mpg", "T:\\proj\\");
    SFEditor menuEntry = AddSession(project, "M", "", "T:\\proj\\");
    menuEntry.SetSFType(static_cast<DravelCore::SFType>(1));
    MenuCore::MenuEditor menu;
    menuEntry.GetMenu(menu);
    menu.SetIsMotionBkgd(true);
    AddSession(project, "Unused", "T:\\src\\shared.mpg", "T:\\proj\\");
    Image::ImageOptions options;
    project.GetImageScript().GetOptions(options).SetApplicationName("Maker");

    Image::FileDescriptor folder = ScriptFolder(project, 1);
    Image::DirEntry top;
    folder.GetDirEntry(top);
    Image::DirEntry old = top.GetEntries().AppendNew(); // an earlier archive gives way to a new one
    old.SetName("Velmarin");
    old.SetIsDirectory(true);
    old.GetEntries().AppendNew().SetName("stale.txt");
    MakeHostFile("tmp/TesmarDRWork0000/stale.txt", "earlier build");

    ArchiveFormatter formatter;
    formatter.AddProjectArchive(project, FileSpec("T:\\tmp"), folder);

    const std::string work = "T:\\tmp\\TesmarDRWork0000\\";
    EXPECT_EQ(formatter.GetWorkFolder().GetPath() + "\\", work);
    EXPECT_FALSE(std::filesystem::exists(Host() / "tmp" / "TesmarDRWork0000" / "stale.txt"));
    const Listing expected = {
        {"Velmarin", {true, false, ""}},
        {"Velmarin\\Sources", {true, true, ""}},
        {"Velmarin\\Sources\\media", {true, true, ""}},
        {"Velmarin\\Sources\\media\\clip.mpg", {false, true, "T:\\a\\media\\clip.mpg"}},
        {"Velmarin\\Sources\\media\\clip.ses", {false, true, work + "Velmarin\\Sources\\media\\clip.ses"}},
        {"Velmarin\\Sources\\media_001", {true, true, ""}},
        {"Velmarin\\Sources\\media_001\\clip.mpg", {false, true, "T:\\b\\media\\clip.mpg"}},
        {"Velmarin\\Sources\\media_001\\clip.ses",
         {false, true, work + "Velmarin\\Sources\\media_001\\clip.ses"}},
        {"Velmarin\\Sources\\shared.mpg", {false, true, "T:\\src\\shared.mpg"}},
        {"Velmarin\\Sources\\shared_001.mpg", {false, true, "T:\\other\\shared.mpg"}},
        {"Velmarin\\My Show.dvd", {false, false, work + "Egg0000.dr"}},
        {"Velmarin\\ClickMe.htm", {false, false, work + "TempClickMe\\ClickMe.htm"}},
        {"Velmarin\\img", {true, true, work + "TempClickMe\\img"}},
        {"Velmarin\\img\\logo.gif", {false, true, work + "TempClickMe\\img\\logo.gif"}},
    };
    EXPECT_EQ(ListEntries(top), expected);
    EXPECT_EQ(ReadHost("tmp/TesmarDRWork0000/TempClickMe/ClickMe.htm"), "<p>Maker on TEST</p>\n");

    // The written session files: each apart, sized and dated, their media named beside them, their
    // side files gone.
    Image::DirEntry written = EntryAt(top, "Velmarin\\Sources\\media_001\\clip.ses");
    ASSERT_TRUE(written.IsValid());
    // 'XqSn' and 'QbWk' with their bytes in memory in reading order.
    EXPECT_EQ(written.GetFileType(), 0x6E537158u);
    EXPECT_EQ(written.GetFileCreator(), 0x6B576251u);
    EXPECT_EQ(written.GetCreationDate(), formatter.GetTimeStamp());
    EXPECT_EQ(written.GetModifiedDate(), formatter.GetTimeStamp() - 1);
    const auto bytes =
        std::filesystem::file_size(Host() / "tmp/TesmarDRWork0000/Velmarin/Sources/media_001/clip.ses");
    EXPECT_EQ(written.GetSectors(), (bytes + 2047) / 2048);
    for (const char* which : {"media", "media_001"}) {
        const NodePtr tree = ReadTreeFile(work + "Velmarin\\Sources\\" + which + "\\clip.ses");
        ASSERT_TRUE(tree) << which;
        Stream::SessionFileEditor session(tree->AsMultiNode(), nullptr);
        ASSERT_EQ(session.GetStreamFileCount(), 1u);
        Stream::StreamFileEditor file;
        session.GetStreamFile(0, file);
        Stream::StreamInfoEditor info;
        EXPECT_EQ(file.GetStreamInfo(info).GetName(), std::string(which) == "media" ? "A" : "B");
        EXPECT_FALSE(file.HasThumbFile());
        FileRef part;
        file.GetFirstPartFile(part);
        EXPECT_EQ(part.GetRelativePath(), "clip.mpg");
        EXPECT_EQ(part.GetFullPathName(), "");
    }
    // The user's own session files are left as they were.
    EXPECT_NE(ReadHost("a/media/clip.ses").find("ThumbFile"), std::string::npos);

    // The project copy: on its archive, unused sessions gone, menu data stripped, references into
    // "Sources".
    EXPECT_TRUE(project.GetOverview().GetIsEgg());
    EXPECT_FALSE(project.HasSessionFile("Unused"));
    const struct {
        const char* name;
        const char* sessionFile; // the session's reference, or "" for a session kept in the project
        const char* part;        // the first part's reference ("" none)
    } rows[] = {
        {"A", "Sources\\media\\clip.ses", ""}, {"B", "Sources\\media_001\\clip.ses", ""},
        {"C", "", "Sources\\shared.mpg"},      {"D", "", "Sources\\shared_001.mpg"},
        {"E", "", "Sources\\shared.mpg"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SFEditor entry = project.GetSessionFileByName(row.name);
        ASSERT_TRUE(entry.IsValid());
        EXPECT_EQ(entry.GetSessionFileRef().GetRelativePath(), row.sessionFile);
        EXPECT_EQ(entry.GetSessionFileRef().GetFullPathName(), "");
        Stream::StreamFileEditor file;
        entry.GetStreamFileAt(0, file);
        FileRef part;
        file.GetFirstPartFile(part);
        if (*row.part == '\0') {
            EXPECT_FALSE(file.HasSystemStreamParts());
        } else {
            ASSERT_TRUE(part.IsValid());
            EXPECT_EQ(part.GetRelativePath(), row.part);
            EXPECT_EQ(part.GetFullPathName(), "");
        }
    }
    SFEditor stripped = project.GetSessionFileByName("M");
    EXPECT_EQ(static_cast<uint32_t>(stripped.GetSFType()), 0u);
    EXPECT_TRUE(stripped.GetMenuNode().node == nullptr || stripped.GetMenuNode().node->ChildCount() == 0);

    // What was written is the project copy.
    const NodePtr egg = ReadTreeFile(work + "Egg0000.dr");
    ASSERT_TRUE(egg);
    DREditor archived(egg->AsMultiNode(), AVUndoAccessor());
    EXPECT_TRUE(archived.GetOverview().GetIsEgg());
    EXPECT_EQ(archived.GetSessionFileByName("D").GetSessionFileRef().GetRelativePath(), "");
    EXPECT_EQ(FirstPartPath(archived, "D"), "Sources\\shared_001.mpg");
}

// A full archive keeps menu data; a long project name is shortened to 244 characters with ".dvd";
// without read-me resources no page is made.
TEST_F(FormatterArchive, FullArchiveKeepsMenusAndShortensLongNames) {
    const std::string longName = std::string(250, 'n') + ".dvp";
    const NodePtr root = MakeProject({"M"}, longName);
    DREditor project(root->AsMultiNode(), AVUndoAccessor());
    SFEditor menuEntry = AddSession(project, "M", "", "T:\\proj\\");
    menuEntry.SetSFType(static_cast<DravelCore::SFType>(1));
    MenuCore::MenuEditor menu;
    menuEntry.GetMenu(menu);
    menu.SetIsMotionBkgd(true);
    Image::FileDescriptor folder = ScriptFolder(project, 2);
    ArchiveFormatter formatter;
    formatter.AddProjectArchive(project, FileSpec("T:\\tmp"), folder);

    EXPECT_EQ(static_cast<uint32_t>(project.GetSessionFileByName("M").GetSFType()), 1u);
    Image::DirEntry top;
    folder.GetDirEntry(top);
    const Listing listing = ListEntries(top);
    const std::string archivedName = std::string(240, 'n') + ".dvd";
    EXPECT_EQ(listing.count("Velmarin\\" + archivedName), 1u);
    EXPECT_EQ(archivedName.size(), 244u);
    EXPECT_EQ(listing.size(), 3u); // "Velmarin", "Sources" and the project
    EXPECT_FALSE(std::filesystem::exists(Host() / "tmp" / "TesmarDRWork0000" / "TempClickMe"));
}

// Outside input that cannot be archived: a session whose file is gone, and read-me resources without
// their page.
TEST_F(FormatterArchive, MissingSessionFileAndMissingReadMePage) {
    {
        const NodePtr root = MakeProject({"A"});
        DREditor project(root->AsMultiNode(), AVUndoAccessor());
        MakeMedia("T:\\a\\clip.mpg");
        AddSessionFile(project, "A", "T:\\a\\clip.mpg", "T:\\a\\clip.ses");
        std::filesystem::remove(Host() / "a" / "clip.ses");
        Image::FileDescriptor folder = ScriptFolder(project, 2);
        ArchiveFormatter formatter;
        EXPECT_EQ(
            imagetest::RaisedText([&] { formatter.AddProjectArchive(project, FileSpec("T:\\tmp"), folder); }),
            "-19028 DVD err");
    }
    {
        MakeHostFile("res/readme.txt", "no page");
        const NodePtr root = MakeProject({});
        DREditor project(root->AsMultiNode(), AVUndoAccessor());
        Image::FileDescriptor folder = ScriptFolder(project, 2);
        folder.SetClickMeDataFolder(FileSpec("T:\\res"));
        ArchiveFormatter formatter;
        EXPECT_EQ(
            imagetest::RaisedText([&] { formatter.AddProjectArchive(project, FileSpec("T:\\tmp"), folder); }),
            "-19028 File err [T:\\tmp\\TesmarDRWork0000\\TempClickMe\\ClickMe.htm]");
    }
}

// The pictures of a slideshow that archives its slides: stored once each below "SlideShow\<name>"
// (which replaces an earlier one), a second picture of the same name numbered, the references
// pointing there from the archived project, the entries marked as placed; gathering then leaves them.
TEST_F(FormatterArchive, SlideshowPicturesArchivedOnceEach) {
    for (const char* path : {"T:\\pics\\a.jpg", "T:\\pics2\\a.jpg"}) MakeMedia(path);
    NodePtr root = roottest::ParseTree(R"(DR = { PGC = [
        S = { domain = "VTS"; slideshow = { isSlideshow = true; archiveSlides = true }; track = [
            v = { trackType = "VIDEO"; Stream = [ p = { streamRef = { SFRef = "P1"; StreamID = 1 } },
                                                  q = { streamRef = { SFRef = "P2"; StreamID = 1 } } ] } ] },
        N = { domain = "VTS"; slideshow = { isSlideshow = true }; track = [
            v = { trackType = "VIDEO"; Stream = [ r = { streamRef = { SFRef = "P3"; StreamID = 1 } } ] } ] } ] })");
    MakeHostFile("proj/My Show.dvp", "project");
    DREditor project(root->AsMultiNode(), AVUndoAccessor());
    project.SetProjectFile(FileSpec("T:\\proj\\My Show.dvp"));
    project.GetPGCAt(0).GetOverview().SetUserName("Trip");
    AddSession(project, "P1", "T:\\pics\\a.jpg", "T:\\proj\\");
    SFEditor second = AddSession(project, "P2", "T:\\pics\\a.jpg", "T:\\proj\\");
    Stream::SessionFileEditor secondSession;
    second.GetSession(secondSession);
    Stream::StreamFileEditor other;
    secondSession.CreateStreamFileWithID(2, other);
    NodePtr scratch(new AVTree(InternName("File")));
    other.SetSingleSourceFile(
        FileRef(scratch->AsMultiNode(), FileSpec("T:\\pics2\\a.jpg"), FileSpec("T:\\proj\\")));
    AddSession(project, "P3", "T:\\pics\\a.jpg", "T:\\proj\\"); // a slideshow without "archiveSlides"

    Image::FileDescriptor folder = ScriptFolder(project, 2);
    Image::DirEntry top;
    folder.GetDirEntry(top);
    Image::DirEntry old = top.GetEntries().AppendNew();
    old.SetName("SlideShow");
    old.SetIsDirectory(true);
    old.GetEntries().AppendNew().SetName("old.jpg");
    ArchiveFormatter formatter;
    Image::NameMap sources;
    formatter.ArchiveSlideshowSources(project, folder, sources);

    const Listing expected = {
        {"SlideShow", {true, false, ""}},
        {"SlideShow\\Trip", {true, false, ""}},
        {"SlideShow\\Trip\\a.jpg", {false, false, "T:\\pics\\a.jpg"}},
        {"SlideShow\\Trip\\a_001.jpg", {false, false, "T:\\pics2\\a.jpg"}},
    };
    EXPECT_EQ(ListEntries(top), expected);
    EXPECT_EQ(sources, (Image::NameMap{{"T:\\pics\\a.jpg", "..\\SlideShow\\Trip\\a.jpg"},
                                       {"T:\\pics2\\a.jpg", "..\\SlideShow\\Trip\\a_001.jpg"}}));
    const struct {
        const char* name;
        uint32_t index;
        const char* part;
        uint32_t type;
    } rows[] = {
        {"P1", 0, "..\\SlideShow\\Trip\\a.jpg", 3},
        {"P2", 0, "..\\SlideShow\\Trip\\a.jpg", 3},
        {"P2", 1, "..\\SlideShow\\Trip\\a_001.jpg", 3},
        {"P3", 0, "..\\pics\\a.jpg", 0}, // relative to the project file's folder, as it was
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.index));
        EXPECT_EQ(static_cast<uint32_t>(project.GetSessionFileByName(row.name).GetSFType()), row.type);
        EXPECT_EQ(FirstPartPath(project, row.name, row.index), row.part);
    }

    // Gathering takes the placed entries back to ordinary ones and stores only the rest.
    Image::DirEntry velmarin = top.GetEntries().AppendNew();
    velmarin.SetName("Velmarin");
    velmarin.GetEntries().AppendNew().SetName("Sources");
    formatter.GatherSources(project, folder, sources);
    EXPECT_EQ(static_cast<uint32_t>(project.GetSessionFileByName("P1").GetSFType()), 0u);
    Image::DirEntry stored = EntryAt(top, "Velmarin\\Sources");
    // P3's picture is stored already, below "SlideShow": it is found there, not stored again.
    EXPECT_EQ(stored.GetEntries().GetCount(), 0u);
    EXPECT_EQ(FirstPartPath(project, "P3"), "..\\SlideShow\\Trip\\a.jpg");
}

// A (S)VCD slideshow relinked to its disc files: only the slides stay (the first segment too), each on
// the disc file's session; a slide without a duration moves the next ones to the following disc file;
// the audio takes the stream after the video's; one entry point is left.
TEST_F(FormatterArchive, SlideshowRelinkedToItsDiscFiles) {
    NodePtr root = roottest::ParseTree(R"(DR = { PGC = [
        S = { domain = "VTS"; userPlayTime = 9.0; slideshow = { isSlideshow = true };
              entryPoint = [ e0 = { pgcRelativeTime = 0.0 }, e1 = { pgcRelativeTime = 2.0 }, e2 = { pgcRelativeTime = 4.0 } ];
              track = [
            v = { trackType = "VIDEO"; Stream = [
                s1 = { pgcRelativeStartTime = 0.0; pgcRelativePlayTime = 0.04; streamRef = { SFRef = "Pic"; StreamID = 1 };
                       Slide = { TranscodedStream = { SFRef = "Pic"; StreamID = 1 }; OriginalStream = { SFRef = "Orig"; StreamID = 1 };
                                 SlideSet = { current = { rotation = 90 }; last = { duration = 2.0; rotation = 90 } } } },
                m1 = { pgcRelativeStartTime = 0.04; pgcRelativePlayTime = 1.0 },
                s2 = { pgcRelativeStartTime = 2.0; pgcRelativePlayTime = 0.04;
                       Slide = { TranscodedStream = { SFRef = "Pic"; StreamID = 2 }; SlideSet = { last = { duration = 0.0 } } };
                       Transition = { TransitionStream = { SFRef = "Fade"; StreamID = 1 } } },
                s3 = { pgcRelativeStartTime = 4.0; pgcRelativePlayTime = 0.04;
                       Slide = { TranscodedStream = { SFRef = "Pic"; StreamID = 3 }; SlideSet = { last = { duration = 3.0 } } } } ] },
            a = { trackType = "AUDIO"; Stream = [ x = { pgcRelativeStartTime = 1.5; pgcRelativePlayTime = 8.5; streamRef = { SFRef = "Snd"; StreamID = 1 } } ] } ] } ] })");
    ASSERT_TRUE(root);
    DREditor project(root->AsMultiNode(), AVUndoAccessor());
    project.SetProjectType(static_cast<eProjectType>(2));
    project.GetOverview().SetIsNTSC(false); // slides last one PAL frame, 0.04 s
    project.GetSessionFilesSet().FindOrAdd("ITEM0001_MPG");
    project.GetSessionFilesSet().FindOrAdd("ITEM0002_MPG");
    Image::NameMap discFiles = {{"ITEM0001.MPG", "ITEM0001_MPG"}, {"ITEM0002.MPG", "ITEM0002_MPG"}};
    ArchiveFormatter formatter;
    PGCEditor pgc = project.GetPGCAt(0);
    int32_t used = 0;
    formatter.RelinkSlideshowPGC(project, pgc, "ITEM0001.MPG", discFiles, used);

    EXPECT_EQ(used, 2);
    EXPECT_EQ(pgc.GetEntryPointArray().GetCount(), 1u);
    TrackEditor video = pgc.GetTrackAt(0);
    ASSERT_EQ(video.GetSegmentCount(), 3u);
    const struct {
        const char* name;
        const char* session;
        double esStart;
    } rows[] = {{"s1", "ITEM0001_MPG", 0.0}, {"s2", "ITEM0001_MPG", 0.0}, {"s3", "ITEM0002_MPG", 4.0}};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(rows[i].name);
        SegmentEditor segment = video.GetSegmentAt(i);
        EXPECT_EQ(segment.GetName(), rows[i].name);
        EXPECT_EQ(segment.GetStreamRef().GetSFRef(), rows[i].session);
        EXPECT_EQ(segment.GetStreamRef().GetStreamID(), 1u);
        EXPECT_DOUBLE_EQ(segment.GetEsRelativeStart(), rows[i].esStart);
        EXPECT_DOUBLE_EQ(segment.GetPgcRelativeStartTime(), 0.0);
        EXPECT_DOUBLE_EQ(segment.GetStreamDuration(), 9.0);
        StreamRefEditor transcoded;
        segment.GetSlide().GetTranscodedStream(transcoded);
        EXPECT_EQ(transcoded.GetSFRef(), rows[i].session);
        StreamRefEditor original;
        segment.GetSlide().GetOriginalStream(original);
        EXPECT_EQ(original.GetSFRef(), "");
    }
    slEditor last;
    video.GetSegmentAt(0).GetSlide().GetLastSettings(last);
    EXPECT_EQ(last.GetRotation(), 0u);
    // The transition of s2 starts where the segment before it (m1) started.
    TransitionEditor transition = video.GetSegmentAt(1).GetTransition();
    StreamRefEditor fade;
    transition.GetTransitionStream(fade);
    EXPECT_EQ(fade.GetSFRef(), "ITEM0001_MPG");
    EXPECT_DOUBLE_EQ(transition.GetEsRelativeStart(), 0.04);
    // The audio: the first disc file's session, the stream after the video's on a VCD.
    SegmentEditor audio = pgc.GetTrackAt(1).GetSegmentAt(0);
    EXPECT_EQ(audio.GetStreamRef().GetSFRef(), "ITEM0001_MPG");
    EXPECT_EQ(audio.GetStreamRef().GetStreamID(), 3u);
    EXPECT_DOUBLE_EQ(audio.GetEsRelativeStart(), 1.5);
    EXPECT_TRUE(pgc.GetTrackAt(0).GetTrackUsesRelativeTiming());
    // Each session used has its stream file.
    EXPECT_TRUE(project.GetSessionFileByName("ITEM0001_MPG").HasStreamFile(1));
    EXPECT_TRUE(project.GetSessionFileByName("ITEM0002_MPG").HasStreamFile(1));

    // An empty disc-file name leaves the chain alone.
    int32_t untouched = 7;
    formatter.RelinkSlideshowPGC(project, pgc, "", discFiles, untouched);
    EXPECT_EQ(untouched, 7);
}

} // namespace
