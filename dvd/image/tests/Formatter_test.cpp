// The image formatter base: the session-file streams of the archive (exact, padded, too large), the
// parts a title set's map stream covers, the map a VOB with a map path gets, the naming helpers, the verifier
// question, the build log, the fixed slot bodies and the archive's marker files.
#include "dvd/image/formatters/Formatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ios>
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
#include "dvd/files/PathText.h"
#include "dvd/files/SupportFiles.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/image/ImageFeedBack.h"
#include "dvd/image/tests/FormatterDouble.h"
#include "dvd/image/tests/RaisedText.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageEnums.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Process.h"

namespace {

using imagetest::FormatterDouble;

class FormatterTree : public ::testing::Test {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        Image::RegisterDirEntryPrototypes();
        Stream::RegisterSessionFileEditorPrototypes();
        top.SetName("Untitled");
        top.SetIsDirectory(true);
    }
    Image::DirEntry Add(Image::DirEntry& folder, const std::string& name, bool isFolder,
                        uint32_t sectors = 0) {
        Image::DirEntry entry = folder.GetEntries().AppendNew();
        entry.SetName(name);
        entry.SetIsDirectory(isFolder);
        entry.SetSectors(sectors);
        return entry;
    }
    // Gives the entry a session file with one stream file whose binary tree is exactly `bytes` long
    // (the reference's path text is grown or shrunk until it is).
    static void SessionOfSize(Image::DirEntry& entry, int64_t bytes) {
        Stream::SessionFileEditor session;
        entry.GetSessionFile(session);
        if (session.GetStreamFileCount() == 0) {
            Stream::StreamFileEditor file;
            session.CreateStreamFile(file);
        }
        FileRef reference = session.GetSessionFileRef();
        int64_t length = 0;
        for (int round = 0; round < 8; ++round) {
            reference.SetFullPathName(std::string(static_cast<size_t>(length), 'p'));
            const int64_t size = BinarySize(session);
            if (size == bytes) return;
            length += bytes - size;
            ASSERT_GE(length, 0) << "the session file is larger than " << bytes << " bytes already";
        }
        FAIL() << "no path length gives " << bytes << " bytes";
    }
    static int64_t BinarySize(Stream::SessionFileEditor& session) {
        ring_rt_stream scratch(1 << 20);
        WriteAVTreeBinary(scratch, session.AsTree());
        return scratch.GetWritePos();
    }

    NodePtr root{new AVTree(InternName("DirEntry"))};
    Image::DirEntry top{EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr}};
};

TEST_F(FormatterTree, SessionFileStreamIsExactlyItsEstimate) {
    Image::DirEntry velmarin = Add(top, "Velmarin", true);
    Image::DirEntry file = Add(velmarin, "VTS_01_1_VOB.ses", false, 3);
    FormatterDouble formatter;

    // The last size below three sectors that a tree's binary form takes (4k + 1 bytes): handed out as
    // written, with the 3 zero bytes that make three sectors.
    SessionOfSize(file, 3 * 2048 - 3);
    CountedPtr<rt_stream> out;
    formatter.GetStream(out, file, 0, false);
    ASSERT_NE(out.Get(), nullptr);
    EXPECT_EQ(out.Get()->GetWritePos(), 3 * 2048);
    Stream::SessionFileEditor session;
    file.GetSessionFile(session);
    std::vector<uint8_t> expected(3 * 2048), got(3 * 2048);
    ring_rt_stream reference(4 * 2048);
    WriteAVTreeBinary(reference, session.AsTree());
    uint32_t n = 0;
    ASSERT_EQ(reference.ReadAt(0, expected.data(), 3 * 2048 - 3, &n), 0);
    ASSERT_EQ(out.Get()->ReadAt(0, got.data(), 3 * 2048, &n), 0);
    EXPECT_EQ(n, 3u * 2048);
    EXPECT_EQ(got, expected);

    // Shorter: zeros up to the estimate.
    SessionOfSize(file, 2 * 2048 + 5);
    formatter.GetStream(out, file, 0, false);
    ASSERT_NE(out.Get(), nullptr);
    EXPECT_EQ(out.Get()->GetWritePos(), 3 * 2048);
    ASSERT_EQ(out.Get()->ReadAt(2 * 2048 + 5, got.data(), 2048 - 5, &n), 0);
    EXPECT_TRUE(std::all_of(got.begin(), got.begin() + (2048 - 5), [](uint8_t b) { return b == 0; }));

    // One byte more than the estimate: the error says both sizes (nothing is printed for them).
    SessionOfSize(file, 3 * 2048 + 1);
    debugcapture::Start();
    const std::string raised = imagetest::RaisedText([&] { formatter.GetStream(out, file, 0, false); });
    const std::string printed = debugcapture::Take();
    EXPECT_EQ(printed.find("Actual Stream size"), std::string::npos) << printed;
    EXPECT_EQ(raised, "-27326 Invalid Stream File: the session file takes 4 sectors, 3 were laid out for it "
                      "[VTS_01_1_VOB.ses]");
    EXPECT_EQ(out.Get(), nullptr);
    // Far more than the estimate (a ring of four sectors would overflow): the same error.
    SessionOfSize(file, 20 * 2048 + 1);
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.GetStream(out, file, 0, false); }),
              "-27326 Invalid Stream File: the session file takes 21 sectors, 3 were laid out for it "
              "[VTS_01_1_VOB.ses]");
}

TEST_F(FormatterTree, StreamsThatAreNotHandedOut) {
    FormatterDouble formatter;
    Image::DirEntry other = Add(top, "Other", true);
    Image::DirEntry plain = Add(other, "plain.txt", false, 1); // no stream file
    CountedPtr<rt_stream> out(new ring_rt_stream(16));
    formatter.GetStream(out, plain, 0, false);
    EXPECT_EQ(out.Get(), nullptr);
    SessionOfSize(plain, 1001);
    formatter.GetStream(out, plain, 0, true); // the flag
    EXPECT_EQ(out.Get(), nullptr);
    Image::DirEntry unbound;
    formatter.GetStream(out, unbound, 0, false);
    EXPECT_EQ(out.Get(), nullptr);
    // An estimate no ring can hold ends in the ring's error for a bad capacity; nothing is allocated.
    plain.SetSectors(0xFFFFFFFFu);
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.GetStream(out, plain, 0, false); }), "-1 DVD err");
}

TEST_F(FormatterTree, FormatFolderFileWithoutMapPathIsTheKindsStream) {
    FormatterDouble formatter;
    Image::DirEntry video = Add(top, "VIDEO_TS", true);
    Image::DirEntry vob = Add(video, "VTS_01_1.VOB", false, 10);
    CountedPtr<rt_stream> out;
    formatter.GetStream(out, vob, 77, false);
    EXPECT_EQ(out.Get(), formatter.formatStream.Get());
    EXPECT_EQ(formatter.values, (std::vector<uint32_t>{77}));
}

TEST_F(FormatterTree, MapStreamCoversConsecutiveTitleSetParts) {
    Image::DirEntry video = Add(top, "VIDEO_TS", true);
    Image::DirEntry first = Add(video, "VTS_01_1.VOB", false, 10);
    Add(video, "VTS_01_2.VOB", false, 20);
    Add(video, "VTS_01_4.VOB", false, 40);
    Image::DirEntry menu = Add(video, "VTS_01_0.VOB", false, 5);
    Image::DirEntry manager = Add(video, "VIDEO_TS.VOB", false, 6);

    const Image::VOBMapParts parts = Image::CollectVOBMapParts(first, video);
    EXPECT_EQ(parts.paths, (std::vector<std::string>{"..\\..\\..\\VIDEO_TS\\VTS_01_1.VOB",
                                                     "..\\..\\..\\VIDEO_TS\\VTS_01_2.VOB"}));
    EXPECT_EQ(parts.lengths, (std::vector<uint64_t>{10 * 2048, 20 * 2048}));
    EXPECT_EQ(Image::CollectVOBMapParts(menu, video).paths,
              (std::vector<std::string>{"..\\..\\..\\VIDEO_TS\\VTS_01_0.VOB"}));
    EXPECT_EQ(Image::CollectVOBMapParts(manager, video).lengths, (std::vector<uint64_t>{6 * 2048}));
}

TEST_F(FormatterTree, MapPathIsClearedAndAMissingStepIsAnError) {
    FormatterDouble formatter;
    Image::DirEntry video = Add(top, "VIDEO_TS", true);
    Image::DirEntry vob = Add(video, "VTS_01_1.VOB", false, 10);
    vob.SetMpegMapPath("Untitled\\Velmarin\\missing.ses");
    CountedPtr<rt_stream> out;
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.GetStream(out, vob, 0, false); }),
              "-27326 Invalid Stream File");
    EXPECT_EQ(vob.GetMpegMapPath(), "");
}

// A title set's first VOB whose entry names a session file: the bytes of an ffmpeg DVD program stream
// written through the handed-out stream reach the format file's stream as they are, and at the release
// the session file holds the stream's map, each stream file naming the VOB as one part of the entry's
// length, dated with the formatter's stamp.
TEST_F(FormatterTree, MapPathGivesAMapStreamThatMapsTheVOBIntoTheSessionFile) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg"));
    ASSERT_TRUE(mpegoutside::HaveTool("ffprobe"));
    const std::string made = mpegoutside::SharedDvd().programStream;
    const std::vector<uint8_t> media = mpegoutside::ReadFile(made);
    ASSERT_GT(media.size(), 100000u);
    ASSERT_EQ(media.size() % 2048, 0u); // a DVD program stream is whole 2048-byte packs
    // ffprobe's count of the video and audio streams (the navigation packets are none): one stream
    // file each in the map.
    const std::string probed =
        mpegoutside::Run("ffprobe -v error -show_entries stream=codec_type -of csv=p=0 '" + made +
                         "' | grep -c -E '^(video|audio)'");
    const uint32_t streamCount = static_cast<uint32_t>(std::stoul(probed));
    ASSERT_EQ(streamCount, 4u) << probed;

    Image::DirEntry video = Add(top, "VIDEO_TS", true);
    Image::DirEntry vob = Add(video, "VTS_01_1.VOB", false, static_cast<uint32_t>(media.size() / 2048));
    Image::DirEntry velmarin = Add(top, "Velmarin", true);
    Image::DirEntry described = Add(velmarin, "VTS_01_1_VOB.ses", false, 1);
    vob.SetMpegMapPath("Untitled\\Velmarin\\VTS_01_1_VOB.ses");
    Stream::SessionFileEditor session;
    described.GetSessionFile(session);
    ASSERT_EQ(session.GetStreamFileCount(), 0u);

    FormatterDouble formatter;
    auto* inner = new MemoryStream();
    formatter.formatStream = CountedPtr<rt_stream>(inner);
    CountedPtr<rt_stream> out;
    formatter.GetStream(out, vob, 5, false);
    ASSERT_NE(out.Get(), nullptr);
    EXPECT_NE(out.Get(), formatter.formatStream.Get());
    EXPECT_EQ(formatter.values, (std::vector<uint32_t>{5}));
    uint32_t written = 0;
    for (size_t at = 0; at < media.size(); at += 2048 * 7) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(2048 * 7, media.size() - at));
        ASSERT_EQ(out.Get()->Write(media.data() + at, n, &written), 0);
        ASSERT_EQ(written, n);
    }
    out = CountedPtr<rt_stream>();
    EXPECT_EQ(inner->Data(), media);

    ASSERT_EQ(session.GetStreamFileCount(), streamCount);
    for (uint32_t i = 0; i < streamCount; ++i) {
        SCOPED_TRACE(i);
        Stream::StreamFileEditor file;
        session.GetStreamFile(i, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        EXPECT_EQ(info.GetAssetModDate(), formatter.GetTimeStamp());
        auto parts = file.GetSystemStreamParts();
        ASSERT_EQ(parts.GetCount(), 1u);
        Stream::SystemStreamPartEditor part = parts.GetAt(0);
        EXPECT_EQ(part.GetFrom(), 0u);
        EXPECT_EQ(part.GetTo(), media.size());
        FileRef reference;
        part.GetFile(reference);
        EXPECT_EQ(reference.GetRelativePath(), "..\\..\\..\\VIDEO_TS\\VTS_01_1.VOB")
            << reference.GetFullPathName();
    }
}

TEST(FormatterNames, NumberedUniqueAndRelativeNames) {
    roottest::EnsurePrototypes();
    Image::RegisterDirEntryPrototypes();
    NodePtr tree(new AVTree(InternName("DirEntry")));
    Image::DirEntry folder(
        EditorLocator{tree->AsMultiNode(), tree->AsMultiNode(), AVUndoAccessor(), nullptr});
    for (const char* name : {"a.mpg", "a_001.mpg", "A_002.MPG"})
        folder.GetEntries().AppendNew().SetName(name);
    FormatterDouble formatter;
    Image::DirEntryArray entries = folder.GetEntries();
    EXPECT_EQ(formatter.MakeUniqueEntryName("a.mpg", entries), "a_002.mpg"); // A_002.MPG is no clash
    EXPECT_EQ(formatter.MakeUniqueEntryName("b.mpg", entries), "b.mpg");

    const NodePtr projectRoot = roottest::ParseTree("DR = { }");
    DREditor project(projectRoot->AsMultiNode(), AVUndoAccessor());
    EXPECT_EQ(formatter.MakeUniqueSessionName("menu.01.mpg", project), "menu_01_mpg");
    project.GetOrAddSessionFile("AVSEQ01_MPG");
    EXPECT_EQ(formatter.MakeUniqueSessionName("AVSEQ01.MPG", project), "AVSEQ01_001_MPG");

    EXPECT_EQ(formatter.MakeDiscRelativePath("MPEG2", "AVSEQ01.MPG"), "..\\..\\..\\MPEG2\\AVSEQ01.MPG");
    EXPECT_EQ(formatter.NextNumberedName("take_9"), "take_9");
    EXPECT_EQ(formatter.GetDiscKindName(), "TEST");
}

TEST(FormatterSlots, FixedBodies) {
    roottest::EnsurePrototypes();
    FormatterDouble formatter;
    uint8_t handling = 9;
    Image::FileDescriptor folder;
    formatter.QuerySourceHandling(folder, FileSpec(), true, nullptr, nullptr, handling);
    EXPECT_EQ(handling, 0);
    EXPECT_FALSE(formatter.IsOnDisc(FileSpec(), folder));
    EXPECT_EQ(&formatter.GetStatus(), &formatter.GetFeedBack().Status());
    // Gathering needs the archive's folders in the image tree: a missing one is named.
    const NodePtr projectRoot = roottest::ParseTree("DR = { }");
    DREditor project(projectRoot->AsMultiNode(), AVUndoAccessor());
    Image::ImageScript script = project.GetImageScript();
    Image::ImageSource source;
    script.GetSource(source);
    Image::FileDescriptor bound;
    source.GetAuthoringScriptFolder(bound);
    Image::DirEntry dir;
    bound.GetDirEntry(dir);
    Image::NameMap map;
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.GatherSources(project, bound, map); }),
              "-19024 Internal Software Error [Velmarin]");
    Image::DirEntry velmarin = dir.GetEntries().AppendNew();
    velmarin.SetName("Velmarin");
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.GatherSources(project, bound, map); }),
              "-19024 Internal Software Error [Sources]");
    // No slideshow archives its slides: nothing is added.
    formatter.ArchiveSlideshowSources(project, bound, map);
    EXPECT_EQ(dir.GetEntries().GetCount(), 1u);
    EXPECT_TRUE(map.empty());
}

TEST(FormatterSlots, TimeStampIsTheEngineClockAtConstruction) {
    const FormatterDouble formatter;
    // Seconds since 2000: more than 20 years' worth, and within the 32 bits kept.
    EXPECT_GT(formatter.GetTimeStamp(), 20u * 365 * 24 * 3600);
}

class FormatterVerifier : public ::testing::Test {
protected:
    void SetUp() override {
        roottest::EnsurePrototypes();
        win32::ResetMessageBoxes();
    }
    void TearDown() override { win32::ResetMessageBoxes(); }
};

TEST_F(FormatterVerifier, QuestionsAndRefusal) {
    const struct {
        bool checked;
        uint32_t violations;
        int32_t answer; // 0: no question expected
        const char* text;
        const char* raised;
    } rows[] = {
        {true, 0, 0, "", "no error"},
        {false, 0, win32::kIdOk,
         "This Authoring Script has not been run through the Project Verifier. Do you wish to continue",
         "no error"},
        {true, 3, win32::kIdOk,
         "This Authoring Script has some outstanding violations in the Project Verifier. Do you wish to "
         "continue",
         "no error"},
        {false, 2, win32::kIdCancel,
         "This Authoring Script has not been run through the Project Verifier. Do you wish to continue",
         "-19012 User cancel"},
    };
    for (const auto& row : rows) {
        win32::ResetMessageBoxes();
        const NodePtr projectRoot = roottest::ParseTree(
            "DR = { ToDo = { violationCount = " + std::to_string(row.violations) + "; }; }");
        ASSERT_TRUE(projectRoot);
        DREditor project(projectRoot->AsMultiNode(), AVUndoAccessor());
        ToDoEditor todo(project.GetToDoNode());
        todo.SetHasBeenChecked(row.checked);
        ASSERT_EQ(todo.GetViolationCount(), row.violations);
        if (row.answer != 0) win32::QueueMessageBoxAnswer(row.answer);
        FormatterDouble formatter;
        EXPECT_EQ(imagetest::RaisedText([&] { formatter.ConfirmVerified(project); }), row.raised) << row.text;
        const auto calls = win32::MessageBoxCalls();
        ASSERT_EQ(calls.size(), row.answer != 0 ? 1u : 0u) << row.text;
        if (!calls.empty()) {
            EXPECT_EQ(calls[0].text.rfind(row.text, 0), 0u) << calls[0].text;
        }
    }
}

class FormatterFiles : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        roottest::EnsurePrototypes();
    }
    std::string ReadHost(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    }
};

TEST_F(FormatterFiles, BuildLogGoesToTheProjectsTemporaryFolder) {
    const NodePtr projectRoot = roottest::ParseTree("DR = { }");
    DREditor project(projectRoot->AsMultiNode(), AVUndoAccessor());
    project.SetTempFolder(FileSpec("T:\\proj\\tmp"));
    {
        FormatterDouble formatter;
        formatter.BeginBuildLog("", project);
    } // the destructor ends the log
    const std::string log = ReadHost(Host() / "proj" / "tmp" / "build.log");
    EXPECT_EQ(log.rfind("Log opened...", 0), 0u) << log;
    EXPECT_NE(log.find("STARTING JOB at "), std::string::npos) << log;
    EXPECT_NE(log.find("\n  Building project to:  \tT:\\proj\\tmp\n"), std::string::npos) << log;
    EXPECT_NE(log.find("END OF JOB at "), std::string::npos) << log;
    EXPECT_NE(log.find("Log closed..."), std::string::npos) << log;
}

// The read-me page: the resources copied, each placeholder replaced (a value holding its own
// placeholder is inserted once: the pass goes on after it), one line feed added; of the entries made
// from the copy only "ClickMe.htm" is visible, at any depth.
TEST_F(FormatterFiles, ReadMePageAndItsEntries) {
    MakeHostFile("res/ClickMe.htm", "<p>~application~ made this ~disc~ in ~date~; ~application~</p>");
    MakeHostFile("res/logo.gif", "GIF89a");
    MakeHostFile("res/pages/ClickMe.htm", "inner");
    MakeHostFile("res/pages/deeper/more.htm", "more");
    // The archive makes the destination before it writes the page there.
    std::filesystem::create_directories(Host() / "work" / "TempClickMe");
    std::filesystem::create_directories(Host() / "work" / "Bare");
    FormatterDouble formatter;
    formatter.WriteReadMePage(FileSpec("T:\\res"), FileSpec("T:\\work\\TempClickMe"), "Maker ~application~");
    char year[12]; // room for any int, so that the year is never cut
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::snprintf(year, sizeof year, "%04d", local.tm_year + 1900);
    EXPECT_EQ(ReadHost(Host() / "work" / "TempClickMe" / "ClickMe.htm"),
              std::string("<p>Maker ~application~ made this TEST in ") + year +
                  "; Maker ~application~</p>\n");
    EXPECT_EQ(ReadHost(Host() / "work" / "TempClickMe" / "pages" / "deeper" / "more.htm"), "more");
    // The source page is left as it was.
    EXPECT_EQ(ReadHost(Host() / "res" / "ClickMe.htm").find('\n'), std::string::npos);

    NodePtr tree{new AVTree(InternName("DirEntry"))};
    Image::DirEntry top{EditorLocator{tree->AsMultiNode(), tree->AsMultiNode(), AVUndoAccessor(), nullptr}};
    Image::DirEntryArray entries = top.GetEntries();
    formatter.AddFolderEntries(FileSpec("T:\\work\\TempClickMe"), entries);
    // Every entry at every depth: its path from the copy, and whether it is visible.
    std::map<std::string, bool> visible;
    for (const auto& [path, entry] : imagetest::ListEntries(top)) {
        visible[path] = !entry.hidden;
        EXPECT_EQ(entry.pathname, "T:\\work\\TempClickMe\\" + path) << path;
    }
    EXPECT_EQ(visible, (std::map<std::string, bool>{{"ClickMe.htm", true},
                                                    {"logo.gif", false},
                                                    {"pages", false},
                                                    {"pages\\ClickMe.htm", true},
                                                    {"pages\\deeper", false},
                                                    {"pages\\deeper\\more.htm", false}}));

    // Resources without the page: -19028 for the page's path in the copy.
    MakeHostFile("bare/readme.txt", "text");
    EXPECT_EQ(imagetest::RaisedText([&] {
                  formatter.WriteReadMePage(FileSpec("T:\\bare"), FileSpec("T:\\work\\Bare"), "app");
              }),
              "-19028 File err [T:\\work\\Bare\\ClickMe.htm]");
}

// Menu data is stripped from the menu entries the project uses (SFType 1 becomes 0); entries without
// stream files are erased, the others kept.
TEST_F(FormatterFiles, MenuSessionsStrippedAndEmptySessionFilesRemoved) {
    const NodePtr projectRoot = roottest::ParseTree(R"(DR = { PGC = [ m = { domain = "VTSM"; track = [
            v = { trackType = "VIDEO"; Stream = [ s = { streamRef = { SFRef = "Used"; StreamID = 1 } } ] } ] } ] })");
    DREditor project(projectRoot->AsMultiNode(), AVUndoAccessor());
    SFSet set = project.GetSessionFilesSet();
    for (const char* name : {"Used", "Unused", "Empty"}) {
        SFEditor entry = set.FindOrAdd(name);
        if (std::string(name) != "Empty") {
            Stream::StreamFileEditor file;
            entry.AddStreamFile(1, file);
            entry.SetSFType(static_cast<DravelCore::SFType>(1));
            MenuCore::MenuEditor menu;
            entry.GetMenu(menu);
            menu.SetIsMotionBkgd(true);
        }
    }
    FormatterDouble formatter;
    formatter.StripMenuSessions(project);
    const struct {
        const char* name;
        uint32_t type;
        bool menuData;
    } rows[] = {{"Used", 0, false}, {"Unused", 1, true}};
    for (const auto& row : rows) {
        SFEditor entry = project.GetSessionFileByName(row.name);
        EXPECT_EQ(static_cast<uint32_t>(entry.GetSFType()), row.type) << row.name;
        EXPECT_EQ(entry.GetMenuNode().node != nullptr && entry.GetMenuNode().node->ChildCount() > 0,
                  row.menuData)
            << row.name;
    }
    formatter.RemoveEmptySessionFiles(project);
    EXPECT_TRUE(project.HasSessionFile("Used"));
    EXPECT_TRUE(project.HasSessionFile("Unused"));
    EXPECT_FALSE(project.HasSessionFile("Empty"));
}

// A movie chain relinked to its disc file: each video and audio track keeps one segment on the disc
// file's session (stream 1, 2 in track order) covering the track from 0 to its end, and the session
// gets those stream files, each listed in the palette, once; a disc file without a session name
// leaves its chain alone.
TEST_F(FormatterFiles, MovieChainRelinkedToItsDiscFile) {
    const NodePtr projectRoot = roottest::ParseTree(R"(DR = { PGC = [
        T = { domain = "VTS"; track = [
            v = { trackType = "VIDEO"; Stream = [
                b = { pgcRelativeStartTime = 3.0; pgcRelativePlayTime = 2.5; streamRef = { SFRef = "Src"; StreamID = 4 } },
                a = { pgcRelativeStartTime = 0.5; pgcRelativePlayTime = 2.5; esRelativeStart = 7.0; streamRef = { SFRef = "Src"; StreamID = 4 } } ] },
            s = { trackType = "SUBPICTURE"; Stream = [ x = { pgcRelativePlayTime = 1.0 } ] },
            a = { trackType = "AUDIO"; Stream = [ c = { pgcRelativeStartTime = 1.0; pgcRelativePlayTime = 6.0; streamRef = { SFRef = "Src"; StreamID = 5 } } ] } ] },
        U = { domain = "VTS"; track = [
            v = { trackType = "VIDEO"; Stream = [ d = { pgcRelativePlayTime = 2.0; streamRef = { SFRef = "Src"; StreamID = 4 } } ] } ] } ] })");
    DREditor project(projectRoot->AsMultiNode(), AVUndoAccessor());
    project.GetSessionFilesSet().FindOrAdd("AVSEQ01_DAT");
    Image::NameMap discFiles = {{"AVSEQ01.DAT", "AVSEQ01_DAT"}};
    FormatterDouble formatter;
    PGCEditor title = project.GetPGCAt(0);
    formatter.RelinkMoviePGC(project, title, "AVSEQ01.DAT", discFiles);

    const struct {
        uint32_t track;
        const char* kept;
        int32_t stream;
        double playTime, duration;
    } rows[] = {{0, "a", 1, 5.5, 5.0}, {2, "c", 2, 7.0, 6.0}};
    for (const auto& row : rows) {
        TrackEditor track = title.GetTrackAt(row.track);
        ASSERT_EQ(track.GetSegmentCount(), 1u) << row.track;
        SegmentEditor segment = track.GetSegmentAt(0);
        EXPECT_EQ(segment.GetName(), row.kept);
        EXPECT_EQ(segment.GetStreamRef().GetSFRef(), "AVSEQ01_DAT");
        EXPECT_EQ(segment.GetStreamRef().GetStreamID(), row.stream);
        EXPECT_DOUBLE_EQ(segment.GetPgcRelativeStartTime(), 0.0);
        EXPECT_DOUBLE_EQ(segment.GetEsRelativeStart(), 0.0);
        EXPECT_DOUBLE_EQ(segment.GetPgcRelativePlayTime(), row.playTime);
        EXPECT_DOUBLE_EQ(segment.GetStreamDuration(), row.duration);
    }
    EXPECT_EQ(title.GetTrackAt(1).GetSegmentCount(), 1u); // the subpicture track is left alone
    SFEditor session = project.GetSessionFileByName("AVSEQ01_DAT");
    EXPECT_EQ(session.GetStreamFileCount(), 2u);
    EXPECT_TRUE(session.HasStreamFile(1));
    EXPECT_TRUE(session.HasStreamFile(2));
    formatter.EnsureStreamFileEntry(project, "AVSEQ01_DAT", 2, false); // held already: nothing added
    EXPECT_EQ(session.GetStreamFileCount(), 2u);
    EXPECT_EQ(project.GetPalette().GetPaletteEntry().GetChildCount() > 0, true);

    // A disc file the map names without a session, and one it lacks (now added, empty).
    PGCEditor other = project.GetPGCAt(1);
    discFiles["AVSEQ02.DAT"] = "";
    formatter.RelinkMoviePGC(project, other, "AVSEQ02.DAT", discFiles);
    formatter.RelinkMoviePGC(project, other, "AVSEQ03.DAT", discFiles);
    EXPECT_EQ(discFiles.count("AVSEQ03.DAT"), 1u);
    EXPECT_EQ(other.GetTrackAt(0).GetSegmentAt(0).GetStreamRef().GetSFRef(), "Src");
    // A session entry that does not exist is named.
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.EnsureStreamFileEntry(project, "Gone", 1, false); }),
              "-19024 Internal Software Error");
    formatter.EnsureStreamFileEntry(project, "Gone", 1, true); // skipped: nothing asked
}

TEST_F(FormatterFiles, ArchiveMarkerFiles) {
    // The host program lies at T:\app\prog.exe; marker files are looked for beside it.
    MakeHostFile("app/prog.exe", "program");
    win32::SetHostProgramPathForTesting("T:\\app\\prog.exe");
    ReleaseAppSpec();
    std::filesystem::create_directories(Host() / "tmp");
    const struct {
        bool add, dont;
        uint32_t includeAs, after;
        bool archived;
    } rows[] = {
        {false, false, 0, 0, false}, // no archive asked for: nothing is added
        {false, true, 2, 0, false},  // "dont.add.egg" alone suppresses it
        {true, true, 0, 2, true},    // "add.egg" wins over "dont.add.egg"
        {false, false, 1, 1, true},
    };
    for (const auto& row : rows) {
        std::filesystem::remove(Host() / "app" / "add.egg");
        std::filesystem::remove(Host() / "app" / "dont.add.egg");
        if (row.add) MakeHostFile("app/add.egg", "");
        if (row.dont) MakeHostFile("app/dont.add.egg", "");
        const NodePtr projectRoot = roottest::ParseTree("DR = { }");
        DREditor project(projectRoot->AsMultiNode(), AVUndoAccessor());
        Image::ImageScript script = project.GetImageScript();
        Image::ImageSource source;
        script.GetSource(source);
        Image::FileDescriptor folder;
        source.GetAuthoringScriptFolder(folder);
        Image::DirEntry dir;
        folder.GetDirEntry(dir);
        folder.SetIncludeAs(static_cast<Image::as_inclusions>(row.includeAs));
        FormatterDouble formatter;
        EXPECT_EQ(
            imagetest::RaisedText([&] { formatter.AddProjectArchive(project, FileSpec("T:\\tmp"), folder); }),
            "no error")
            << row.add << row.dont << row.includeAs;
        EXPECT_EQ(static_cast<uint32_t>(folder.GetIncludeAs()), row.after);
        EXPECT_EQ(dir.GetEntries().Contains("Velmarin", true), row.archived);
        EXPECT_EQ(std::filesystem::exists(Host() / "tmp" / "TesmarDRWork0000" / "Egg0000.dr"), row.archived);
        std::filesystem::remove_all(Host() / "tmp" / "TesmarDRWork0000");
    }
    ReleaseAppSpec();
    win32::SetHostProgramPathForTesting("");
}

} // namespace
