// DVD formatter: the folder sink's two questions and what OK and Cancel do, a volume name that would leave
// the output folder, the session file estimate and the printed size table; the formatter's slots over a
// project: the build through a folder sink, the archive's session entries, files already on the target.
#include "dvd/image/formatters/DVDFormatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/build/VolumeTree.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/image/tests/RaisedText.h"
#include "dvd/image/tests/VolumeReadBack.h"
#include "dvd/model/CommandEditor.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/RemoteCommandEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/compilation/FileMovers.h"
#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/session/model/CommandLinks.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

// Both texts are checked as prefixes (rfind at position 0 returning 0), so a box may say more
// after them, but any change to the opening words breaks the tests.
constexpr const char* kNotAFolderText = "Target is not a folder. Hit OK if you'd like to delete it.";
constexpr const char* kExistingText =
    "There is already a VIDEO_TS folder at this location. Hit OK if you'd like to delete it.";

// Drive T: on a temporary folder; message boxes answered from the queue.
class DVDFolderSink : public filespectest::FileSpecDrive {
protected:
    // The base sets up the drive first. The message box calls and answers are held outside the
    // fixture, so they are cleared here as well as in TearDown; otherwise a left-over answer or
    // call from another test would upset the counts.
    void SetUp() override {
        FileSpecDrive::SetUp();
        win32::ResetMessageBoxes();
    }
    void TearDown() override {
        win32::ResetMessageBoxes();
        FileSpecDrive::TearDown();
    }
    // Gives the texts in call order since the last reset. A test that makes several calls without
    // a reset therefore sees the sum of their questions.
    std::vector<std::string> Questions() const {
        std::vector<std::string> texts;
        for (const auto& call : win32::MessageBoxCalls()) texts.push_back(call.text);
        return texts;
    }
    // Makes missing parents too and accepts a folder that is already there. The path is relative
    // to the host folder behind T:, so T:\out\DISC is written "out/DISC".
    void MakeFolder(const std::string& relative) const {
        std::filesystem::create_directories(Host() / relative);
    }
    bool Has(const std::string& relative) const { return std::filesystem::exists(Host() / relative); }
};

// None of the three levels exists, so the call has to make the whole chain. The volume name is
// given but has nothing to clash with, hence no question.
TEST_F(DVDFolderSink, AMissingFolderIsMadeWithoutAQuestion) {
    EXPECT_EQ(imagetest::RaisedText([] { Image::PrepareFolderSink("T:\\a\\b\\out", "DISC"); }), "no error");
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "a" / "b" / "out"));
    EXPECT_TRUE(Questions().empty());
}

// Both calls work on the same file: the cancelled one must leave it in place, or the second would
// find nothing to ask about. The queue is not reset in between, so two questions are counted at
// the end.
TEST_F(DVDFolderSink, AFileInThePlaceIsReplacedOnOkAndKeptOnCancel) {
    std::ofstream(Host() / "out") << "not a folder";
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    EXPECT_EQ(imagetest::RaisedText([] { Image::PrepareFolderSink("T:\\out", ""); }), "-19012 User cancel");
    EXPECT_TRUE(std::filesystem::is_regular_file(Host() / "out"));
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    EXPECT_EQ(imagetest::RaisedText([] { Image::PrepareFolderSink("T:\\out", ""); }), "no error");
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out"));
    ASSERT_EQ(Questions().size(), 2u);
    for (const std::string& text : Questions()) EXPECT_EQ(text.rfind(kNotAFolderText, 0), 0u) << text;
}

// One row of the table below. The folder lists are relative to T:\out and use '/'. An answer of 0
// can mark "no question" because neither button's id is 0.
struct ExistingCase {
    const char* volumeName;
    std::vector<const char*> made; // folders under out
    int32_t answer;                // 0: no question expected
    const char* raised;
    std::vector<const char*> left; // folders under out afterwards
};

TEST_F(DVDFolderSink, ExistingVolumeFoldersAreAskedAboutUnderTheVolumeName) {
    // In the first row OK removes both folders with their contents but leaves DISC itself. In the
    // second, AUDIO_TS alone is enough to raise the question, and the unrelated "keep" survives.
    // With an empty volume name the folders directly under out are the ones asked about, and those
    // under DISC stay. The last two names are refused with no question and nothing removed.
    const ExistingCase cases[] = {
        {"DISC", {"DISC/VIDEO_TS/x", "DISC/AUDIO_TS"}, win32::kIdOk, "no error", {"DISC"}},
        {"DISC", {"DISC/AUDIO_TS", "keep"}, win32::kIdOk, "no error", {"DISC", "keep"}},
        {"DISC", {"DISC/VIDEO_TS"}, win32::kIdCancel, "-19012 User cancel", {"DISC", "DISC/VIDEO_TS"}},
        {"DISC", {"VIDEO_TS", "AUDIO_TS"}, 0, "no error", {"VIDEO_TS", "AUDIO_TS"}}, // not under DISC
        {"", {"VIDEO_TS", "AUDIO_TS", "DISC/VIDEO_TS"}, win32::kIdOk, "no error", {"DISC", "DISC/VIDEO_TS"}},
        {"..\\up", {"VIDEO_TS"}, 0, "-1 Volume folder outside the output folder.", {"VIDEO_TS"}},
        {"\\rooted", {"VIDEO_TS"}, 0, "-1 Volume folder outside the output folder.", {"VIDEO_TS"}},
    };
    // Every row starts from an empty out folder and an empty queue, so what one row leaves behind
    // cannot decide the next.
    for (const ExistingCase& c : cases) {
        std::filesystem::remove_all(Host() / "out");
        MakeFolder("out");
        for (const char* folder : c.made) MakeFolder(std::string("out/") + folder);
        win32::ResetMessageBoxes();
        // An answer is queued just for the rows that expect a question. A box shown in any other
        // row is caught by the count of questions below.
        if (c.answer != 0) win32::QueueMessageBoxAnswer(c.answer);
        const std::string name = c.volumeName;
        EXPECT_EQ(imagetest::RaisedText([&] { Image::PrepareFolderSink("T:\\out", name); }), c.raised)
            << name;
        const std::vector<std::string> asked = Questions();
        ASSERT_EQ(asked.size(), c.answer != 0 ? 1u : 0u) << name;
        if (!asked.empty()) {
            EXPECT_EQ(asked[0].rfind(kExistingText, 0), 0u) << asked[0];
        }
        std::vector<std::string> left;
        // The iterator gives the folders in no fixed order, so both lists are sorted before they
        // are compared. Only folders are collected, and their paths carry the host's separator,
        // which the table takes to be '/'.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Host() / "out"))
            if (entry.is_directory())
                left.push_back(entry.path().lexically_relative(Host() / "out").string());
        std::sort(left.begin(), left.end());
        std::vector<std::string> expected(c.left.begin(), c.left.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left, expected) << name;
    }
}

TEST(DVDSessionFile, EstimateIsAHalfPercentOfTheVobsPlusEight) {
    // The half percent is rounded up before the 8 is added. 250000 / 200 = 1250, giving 1258; 3
    // sectors round up to 1, giving 9; 200 gives exactly 1 and so 9, while 201 already gives 2 and
    // so 10; 4718448 / 200 = 23592.24 becomes 23593, giving 23601.
    const struct {
        uint64_t vobSectors;
        uint32_t sectors;
    } rows[] = {{250000, 1258}, {3, 9}, {0, 8}, {200, 9}, {201, 10}, {4718448, 23601}};
    for (const auto& row : rows)
        EXPECT_EQ(Image::SessionFileSectors(row.vobSectors), row.sectors) << row.vobSectors;
}

TEST(DVDSizeTable, TwoTitleSetsPrintTwoSixTwoLinesOf28Characters) {
    Image::VolumeSizeTable sizes;
    sizes.managerIfo = 3;
    sizes.managerMenuVobs = 0;
    sizes.titleSets = {{5, 120, 48000}, {7, 0, 2294912}};
    // The total fits the parts: 3 + 0 + (5 + 120 + 48000) + (7 + 0 + 2294912) = 2343047. The
    // figure with the file system is 300 sectors more.
    sizes.total = 2343047;
    sizes.totalWithFileSystem = 2343347;
    std::ostringstream out;
    Image::PrintSizeTable(out, sizes);
    // The blank line before and after the table belongs to the output. Title sets are numbered
    // from 0 here, unlike in the file names, where the first one is VTS_01. The numbers are
    // right-aligned, so a longer one takes up padding and the line keeps its width.
    EXPECT_EQ(out.str(), "\n"
                         "VMGM_IFO                   3\n"
                         "VMGM_VOBS                  0\n"
                         "VTS_IFO     0              5\n"
                         "VTSM_VOBS   0            120\n"
                         "VTS_TT_VOBS 0          48000\n"
                         "VTS_IFO     1              7\n"
                         "VTSM_VOBS   1              0\n"
                         "VTS_TT_VOBS 1        2294912\n"
                         "Total:               2343047\n"
                         "Total+FS:            2343347\n"
                         "\n");
    // The width is checked line by line as well as through the full text, so a failure names the
    // line that is off. getline drops the line break, which is why 28 does not count it, and the
    // two blank lines are skipped.
    std::istringstream lines(out.str());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        EXPECT_EQ(line.size(), 28u) << line;
        ++count;
    }
    EXPECT_EQ(count, 2 + 6 + 2);
}

// A verified project read from text, its image script's folder (with its root entry) and sink.
struct DVDFormatterProject {
    // The tree the editors below are taken from. Members are destroyed in reverse order, so being
    // declared first it outlives them.
    NodePtr root;
    DREditor project;
    Image::FileDescriptor folder;
    Image::DirEntry top;
    Image::ImageSink sink;

    // The default text is a project with no content, which gives a plan without title sets. The
    // prototypes are registered before the text is read and before any editor is taken from the
    // tree.
    explicit DVDFormatterProject(const std::string& text = "DR = { }") {
        roottest::EnsurePrototypes();
        Image::RegisterDirEntryPrototypes();
        root = roottest::ReadProject(text);
        project = DREditor(root->AsMultiNode(), AVUndoAccessor());
        ToDoEditor todo(project.GetToDoNode());
        // The project is marked as checked rather than put through a check, so a test can use a
        // text that holds just what it needs.
        todo.SetHasBeenChecked(true);
        Image::ImageScript script = project.GetImageScript();
        Image::ImageSource source;
        script.GetSource(source);
        // The source, folder and sink editors are filled as out parameters. Tests edit entries
        // through top and hand folder to the formatter, and both lead to the same image.
        source.GetAuthoringScriptFolder(folder);
        folder.GetDirEntry(top);
        script.GetSink(sink);
    }
    // Appends without looking for an entry of the same name. The returned editor writes to the
    // tree, so a setter called on the temporary result, as in Add(...).SetSkipExtent(true), still
    // changes the project.
    Image::DirEntry Add(Image::DirEntry& parent, const std::string& name, bool isFolder,
                        uint32_t sectors = 0) {
        Image::DirEntry entry = parent.GetEntries().AppendNew();
        entry.SetName(name);
        entry.SetIsDirectory(isFolder);
        entry.SetSectors(sectors);
        return entry;
    }
};

TEST(DVDFormatterSlots, FixedAnswersAndNothingBeforeAPlan) {
    DVDFormatterProject p;
    Image::DVDFormatter formatter;
    // The entry put in beforehand must be gone after the call: the set is replaced, not added to.
    std::set<std::string> folders = {"old"};
    formatter.GetFormatFolders(folders);
    EXPECT_EQ(folders, (std::set<std::string>{"AUDIO_TS", "VIDEO_TS"}));
    EXPECT_EQ(formatter.GetDiscKindName(), "DVD");
    EXPECT_EQ(formatter.NextNumberedName("VTS_01_1.VOB"), "VTS_01_1.VOB");
    EXPECT_EQ(formatter.Volume(), nullptr);
    formatter.SetForceADPIDBits(1); // no volume yet: nothing to keep it
    // The entry has an ordinary name of the format, so the refusal below comes from the missing
    // plan and not from the file asked for.
    Image::DirEntry entry = p.Add(p.top, "VIDEO_TS.IFO", false);
    CountedPtr<rt_stream> stream;
    // The slots that work on the planned volume refuse to run before one exists.
    EXPECT_EQ(filespectest::RaisedBy([&] { formatter.WriteVolume(); }), "KV_X KVer 1");
    EXPECT_EQ(filespectest::RaisedBy([&] { formatter.CompletePlan(); }), "KV_X KVer 1");
    EXPECT_EQ(filespectest::RaisedBy([&] { formatter.GetFormatFileStream(stream, entry, 0); }),
              "KV_X KVer 1");
}

// Drive T: with a verified project whose folder sink is T:\out.
class DVDFormatterBuild : public DVDFolderSink {
protected:
    // The sink can be set here because the project member is built with the fixture, before SetUp
    // runs. T:\out itself is not made, so the plan has to create it.
    void SetUp() override {
        DVDFolderSink::SetUp();
        p_.sink.SetIsFolder(true);
        p_.sink.SetPathName("T:\\out");
    }
    void SetVolumeName(const std::u16string& name) { p_.project.GetVolInfo().SetDisk_name(name); }
    // The test framework builds a new fixture for each test, so edits to this project do not carry
    // over to the next one.
    DVDFormatterProject p_;
};

TEST_F(DVDFormatterBuild, AProjectWithoutTitleSetsPlansTheFoldersAndWritesNoFile) {
    SetVolumeName(u"DISC");
    Image::DVDFormatter formatter;
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.PrepareVolume(p_.project, p_.sink, p_.folder); }),
              "no error");
    EXPECT_TRUE(Questions().empty());
    ASSERT_NE(formatter.Volume(), nullptr);
    // The name set as UTF-16 in the project comes back as a narrow string from the planned volume.
    EXPECT_EQ(formatter.Volume()->VolumeName(), "DISC");
    // The project's reference path is the output folder itself, without the volume folder DISC
    // below it.
    EXPECT_EQ(p_.project.GetDirectoryReferencePath(), "T:\\out");
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out" / "DISC" / "VIDEO_TS"));
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out" / "DISC" / "AUDIO_TS"));
    EXPECT_TRUE(p_.top.GetIsDirectory());
    // The root entry's two dates are the formatter's own stamp, so they can be compared for
    // equality instead of against a clock.
    EXPECT_EQ(p_.top.GetCreationDate(), formatter.GetTimeStamp());
    EXPECT_EQ(p_.top.GetModifiedDate(), formatter.GetTimeStamp());
    Image::DirEntry videoTS;
    EXPECT_TRUE(p_.top.LookupEntry("VIDEO_TS", videoTS, true));
    EXPECT_TRUE(formatter.GetStatus().IsEnabled());

    // Writing works on the volume planned above. With no title sets it adds no file, so the folder
    // must still be empty afterwards.
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.WriteVolume(); }), "no error");
    EXPECT_TRUE(std::filesystem::is_empty(Host() / "out" / "DISC" / "VIDEO_TS"));
    // A second build finds the folders and asks before it removes them.
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.PrepareVolume(p_.project, p_.sink, p_.folder); }),
              "-19012 User cancel");
    // The first build asked nothing and the calls were not reset, so the single question counted
    // belongs to the second build.
    EXPECT_EQ(Questions().size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out" / "DISC" / "VIDEO_TS"));
    EXPECT_FALSE(formatter.GetStatus().IsEnabled()); // an exception leaves it disabled
}

// A build refused after the plan (its image larger than the disc) takes away the empty folders the
// plan made in the output folder, and only those: a volume folder that was there, or a folder that
// holds a file, stays.
TEST_F(DVDFormatterBuild, AFolderBuildRefusedBeforeItsImageLeavesNoFolderOfItsOwn) {
    SetVolumeName(u"DISC");
    Image::DVDFormatter formatter;
    formatter.PrepareVolume(p_.project, p_.sink, p_.folder);
    ASSERT_TRUE(std::filesystem::is_directory(Host() / "out" / "DISC" / "VIDEO_TS"));
    // VIDEO_TS and AUDIO_TS are empty and DISC was made by this plan too, so all three go. The
    // output folder stays, even though it did not exist before the plan either.
    formatter.RemoveMadeFolders();
    EXPECT_FALSE(std::filesystem::exists(Host() / "out" / "DISC"));
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out"));

    // DISC now exists before the plan, with an empty folder of its own, so the plan adds no more
    // than VIDEO_TS and AUDIO_TS. Neither of those is there yet, so no question comes up and no
    // answer is queued.
    std::filesystem::create_directories(Host() / "out" / "DISC" / "Velmarin");
    formatter.PrepareVolume(p_.project, p_.sink, p_.folder);
    // A file put in after the plan makes AUDIO_TS one that must stay, while the empty VIDEO_TS
    // still goes. Velmarin is empty too, but the plan did not make it, so emptiness alone is no
    // reason for removal.
    std::ofstream(Host() / "out" / "DISC" / "AUDIO_TS" / "kept.txt") << "kept";
    formatter.RemoveMadeFolders();
    EXPECT_FALSE(std::filesystem::exists(Host() / "out" / "DISC" / "VIDEO_TS"));
    EXPECT_TRUE(std::filesystem::exists(Host() / "out" / "DISC" / "AUDIO_TS" / "kept.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "out" / "DISC" / "Velmarin"));
}

TEST_F(DVDFormatterBuild, ThePreBuildLinkPassRunsOnTheProjectBeforeThePlan) {
    // Without menus the project's root and title keys lose their commands.
    SetVolumeName(u"DISC");
    // The editor is taken before the build and read again after it. The empty arrays it then shows
    // prove that the pass changed this project and not a copy of it.
    RemoteCommandEditor keys = p_.project.GetRemoteCommand();
    // Each array gets a command first, so the counts of 0 at the end show a removal and not arrays
    // that were empty from the start.
    for (uint32_t key : {0u, 1u}) {
        CommandEditor command = keys.GetCommandArray(key).Append();
        CommandLinks::MakeDefaultLink(command);
    }
    Image::DVDFormatter formatter;
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.PrepareVolume(p_.project, p_.sink, p_.folder); }),
              "no error");
    EXPECT_EQ(keys.GetRootCommandArray().GetCount(), 0u);
    EXPECT_EQ(keys.GetTitleCommandArray().GetCount(), 0u);
}

// The first `n` bytes the format stream of `entry` gives (fewer where it ends), or the error's text.
std::string DVDFormatStreamBytes(Image::DVDFormatter& formatter, Image::DirEntry& entry, uint32_t value,
                                 uint32_t n) {
    // The buffer starts at n bytes and is cut to what was read. A null stream or a failing read
    // gives an empty string, so a caller cannot tell these from a stream that has no bytes.
    std::string bytes(n, '\0');
    std::string raised = imagetest::RaisedText([&] {
        CountedPtr<rt_stream> stream;
        formatter.GetFormatFileStream(stream, entry, value);
        uint32_t got = 0;
        if (stream.Get() == nullptr || stream->Read(bytes.data(), n, &got) != 0) got = 0;
        bytes.resize(got);
    });
    // The error's text takes the place of the bytes. It satisfies an EXPECT_NE against a pattern
    // as well, so such a check shows just that the file was not read back, not that a stream was
    // made.
    return raised == "no error" ? bytes : raised;
}

TEST_F(DVDFormatterBuild, AVOBTheFolderWasWrittenWithIsReadBackOnlyWhileItGivesTheSameBytes) {
    SetVolumeName(u"DISC");
    Image::DVDFormatter formatter;
    formatter.PrepareVolume(p_.project, p_.sink, p_.folder);
    const std::filesystem::path vob = Host() / "out" / "DISC" / "VIDEO_TS" / "VIDEO_TS.VOB";
    // 2048 bytes are exactly the one sector the entry declares. The size therefore agrees at
    // first, and the later steps can break one condition at a time.
    const std::string pattern(2048, 'v');
    Image::DirEntry entry = p_.Add(p_.top, "VIDEO_TS.VOB", false, 1);
    // The file is already in place before anything has been written. It must be ignored at this
    // point, although its name and size fit.
    std::ofstream(vob, std::ios::binary) << pattern;
    // Planned, not written: the stream is made from the plan (no menus in this volume: no bytes).
    const std::string planned = DVDFormatStreamBytes(formatter, entry, 0, 2048);
    EXPECT_EQ(planned, "");
    // From here on the folder counts as written. The volume has no VOB to write, so the test puts
    // the file there by hand, and getting the pattern back shows that the bytes come from the
    // folder.
    formatter.WriteVolume();
    std::ofstream(vob, std::ios::binary) << pattern; // the file as the folder holds it
    EXPECT_EQ(DVDFormatStreamBytes(formatter, entry, 0, 2048), pattern);
    // Sector headers asked, another size than the entry's, an IFO, another ADP_ID flag: made again.
    EXPECT_NE(DVDFormatStreamBytes(formatter, entry, 1, 2048), pattern);
    // Two sectors would be 4096 bytes, but the file has 2048, so the stream is made from the plan
    // again. The size is put back straight after, so that the next checks fail for their own
    // reason.
    entry.SetSectors(2);
    EXPECT_EQ(DVDFormatStreamBytes(formatter, entry, 0, 2048), planned);
    entry.SetSectors(1);
    Image::DirEntry info = p_.Add(p_.top, "VIDEO_TS.IFO", false, 1);
    // The name and size of this file fit its entry as the VOB's do, so its kind is what rules it
    // out. The bytes of the remade IFO are not fixed here, so the check is just that they differ.
    std::ofstream(Host() / "out" / "DISC" / "VIDEO_TS" / "VIDEO_TS.IFO", std::ios::binary) << pattern;
    EXPECT_NE(DVDFormatStreamBytes(formatter, info, 0, 2048), pattern);
    // The flag now differs from the one the folder was written with, so the file no longer has the
    // bytes asked for. Setting it back to 0 brings the file back into use without a new write: a
    // change of the flag does not discard the written state for good.
    formatter.SetForceADPIDBits(1);
    EXPECT_EQ(DVDFormatStreamBytes(formatter, entry, 0, 2048), planned);
    formatter.SetForceADPIDBits(0);
    EXPECT_EQ(DVDFormatStreamBytes(formatter, entry, 0, 2048), pattern);
    // A new plan has written nothing yet.
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    // OK lets the plan remove the folders of the first build, so the file is put back before the
    // check. That it is still ignored shows the new plan has reset the written state.
    formatter.PrepareVolume(p_.project, p_.sink, p_.folder);
    std::ofstream(vob, std::ios::binary) << pattern;
    EXPECT_EQ(DVDFormatStreamBytes(formatter, entry, 0, 2048), planned);
}

// A file an editable disc holds that the project uses but no title set of the plan takes (here the
// disc's second title set, on a disc that gets none): it is not a file of the new disc, so it leaves
// the image's VIDEO_TS, whose every file then has a stream, and it is copied off the disc before the
// build overwrites it. Kept where it was, the image would ask for a stream the volume has no domain
// for.
TEST_F(DVDFormatterBuild, ADiscFileNoTitleSetTakesLeavesTheFolderAndIsCopiedOff) {
    // No volume name is set and nothing is made under T:\disc. The test covers the planning of the
    // move, not the copying of a file.
    Image::DirEntry videoTS = p_.Add(p_.top, "VIDEO_TS", true);
    Image::DirEntry disc = p_.Add(videoTS, "VTS_02_1.VOB", false, 1);
    disc.SetOriginalName("T:\\disc\\VIDEO_TS\\VTS_02_1.VOB");
    disc.SetExistsOnTarget(true);
    Image::DVDFormatter formatter;
    formatter.PrepareVolume(p_.project, p_.sink, p_.folder);
    // The folder is looked up anew after the plan, so the count below is taken from the image as
    // the plan left it.
    ASSERT_TRUE(p_.top.LookupEntry("VIDEO_TS", videoTS, true));
    Image::DirEntryArray files = videoTS.GetEntries();
    // This check does not stop the test. Should an entry remain, the loop still runs and shows
    // whether that file has a stream.
    EXPECT_EQ(files.GetChildCount(), 0u);
    for (uint32_t i = 0; i < files.GetChildCount(); ++i) {
        Image::DirEntry file = files.GetEntry(i);
        EXPECT_EQ(imagetest::RaisedText([&] {
                      CountedPtr<rt_stream> stream;
                      formatter.GetFormatFileStream(stream, file, 0);
                  }),
                  "no error");
    }
    // The result is the same with and without renaming: the entry is not skipped, so it has no
    // place on the new disc to be renamed to.
    for (const bool rename : {false, true}) {
        DREditorMacros::MoveTable moves;
        DREditorMacros::DREggMover mover(moves);
        DREditorMacros::PathSet used;
        DREditorMacros::DRCollector collector(used);
        // 9 is neither of the results the tests expect, so a call that leaves the value untouched
        // would be noticed.
        uint8_t handling = 9;
        // The entry is no longer in VIDEO_TS, yet its move must still be planned. The destination
        // keeps the path below the drive, disc\VIDEO_TS, so files of the same name from different
        // folders do not meet.
        formatter.QuerySourceHandling(p_.folder, FileSpec("T:\\work\\Sources"), rename, &collector, &mover,
                                      handling);
        EXPECT_EQ(moves, (DREditorMacros::MoveTable{{"T:\\disc\\VIDEO_TS\\VTS_02_1.VOB",
                                                     "T:\\work\\Sources\\disc\\VIDEO_TS\\VTS_02_1.VOB"}}))
            << rename;
        EXPECT_EQ(handling, 0);
    }
    // Nothing has been copied in this test, so the query itself has made the destination folder.
    EXPECT_TRUE(Has("work/Sources/disc/VIDEO_TS"));
}

TEST_F(DVDFormatterBuild, QuestionsAndRefusedVolumeNamesStopBeforeThePlan) {
    struct Case {
        std::u16string volumeName;
        bool fileInPlace;
        int32_t answer; // 0: no question expected
        const char* raised;
    };
    const Case cases[] = {
        {u"DISC", true, win32::kIdCancel, "-19012 User cancel"},
        {u"DISC", true, win32::kIdOk, "no error"},
        {u"..\\up", false, 0, "-1 Volume folder outside the output folder."},
        {u"\\rooted", false, 0, "-1 Volume folder outside the output folder."},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A case that succeeds leaves folders behind, and a case with a file needs its path free,
        // so the cases do not share an output folder.
        const std::string out = "out" + std::to_string(++n); // a fresh output folder per case
        p_.sink.SetPathName("T:\\" + out);
        if (c.fileInPlace) std::ofstream(Host() / out) << "a file";
        win32::ResetMessageBoxes();
        if (c.answer != 0) win32::QueueMessageBoxAnswer(c.answer);
        SetVolumeName(c.volumeName);
        // A new formatter for each case starts without a volume, so the check below cannot see one
        // planned by an earlier case.
        Image::DVDFormatter formatter;
        EXPECT_EQ(imagetest::RaisedText([&] { formatter.PrepareVolume(p_.project, p_.sink, p_.folder); }),
                  c.raised);
        EXPECT_EQ(Questions().size(), c.answer != 0 ? 1u : 0u);
        // A volume exists exactly when the call succeeded; a cancel or a refused name leaves none.
        // The text is made a std::string so that its content is compared and not the pointer.
        EXPECT_EQ(formatter.Volume() != nullptr, std::string(c.raised) == "no error");
        EXPECT_FALSE(std::filesystem::exists(Host() / "up"));
    }
}

TEST(DVDFormatterArchive, SessionEntriesPerVOBWithTheTitlePartsTogether) {
    DVDFormatterProject p;
    Image::DirEntry videoTS = p.Add(p.top, "VIDEO_TS", true);
    p.Add(videoTS, "VIDEO_TS.IFO", false, 3);
    p.Add(videoTS, "VIDEO_TS.VOB", false, 3);
    // Marked as skipped, this VOB gets no session entry and no map path, as checked at the end.
    p.Add(videoTS, "VTS_01_0.VOB", false, 40).SetSkipExtent(true);
    // The three parts of the title count as one: 100000 + 100000 + 50000 = 250000 sectors, which
    // gives a session file of 1258 sectors named after the first part. VIDEO_TS.VOB with 3 and
    // VTS_02_1.VOB with 200 both come to 9.
    p.Add(videoTS, "VTS_01_1.VOB", false, 100000);
    p.Add(videoTS, "VTS_01_2.VOB", false, 100000);
    p.Add(videoTS, "VTS_01_3.VOB", false, 50000);
    p.Add(videoTS, "VTS_02_1.VOB", false, 200);
    Image::DirEntry archive = p.Add(p.top, "Velmarin", true);
    Image::DVDFormatter formatter;
    // The stale pair must be missing from the result, so the map is filled afresh and not
    // extended.
    Image::NameMap sessions = {{"stale", "entry"}};
    // Without "Sources" nothing is made.
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.AddDiscSessionFiles(p.project, p.folder, sessions); }),
              "-19024 Internal Software Error");
    // The archive folder is already there and just this folder was missing. Once it is added, the
    // same call on the same formatter succeeds, without any plan made before it.
    Image::DirEntry sources = p.Add(archive, "Sources", true);
    EXPECT_EQ(imagetest::RaisedText([&] { formatter.AddDiscSessionFiles(p.project, p.folder, sessions); }),
              "no error");
    EXPECT_EQ(sessions, (Image::NameMap{{"VIDEO_TS.VOB", "VIDEO_TS_VOB"},
                                        {"VTS_01_1.VOB", "VTS_01_1_VOB"},
                                        {"VTS_02_1.VOB", "VTS_02_1_VOB"}}));
    const struct {
        const char* session;
        uint32_t sectors;
    } rows[] = {{"VIDEO_TS_VOB", 9}, {"VTS_01_1_VOB", 1258}, {"VTS_02_1_VOB", 9}};
    // The exact count shows that the IFO, the skipped VOB and the second and third parts have
    // brought no folder of their own.
    ASSERT_EQ(sources.GetEntries().GetCount(), 3u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.session);
        Image::DirEntry sessionFolder;
        ASSERT_TRUE(sources.LookupEntry(row.session, sessionFolder, true));
        EXPECT_TRUE(sessionFolder.GetIsDirectory());
        EXPECT_TRUE(sessionFolder.GetHidden());
        Image::DirEntry file;
        ASSERT_TRUE(sessionFolder.LookupEntry(std::string(row.session) + ".ses", file, true));
        EXPECT_FALSE(file.GetIsDirectory());
        EXPECT_TRUE(file.GetHidden());
        EXPECT_EQ(file.GetSectors(), row.sectors);
        EXPECT_EQ(file.GetFileType(), 0x5871536Eu);    // 'XqSn'
        EXPECT_EQ(file.GetFileCreator(), 0x5162576Bu); // 'QbWk'
        // The project itself also gets a record under the same name, besides the entries in the
        // image.
        EXPECT_TRUE(p.project.HasSessionFile(row.session));
        EXPECT_EQ(static_cast<int32_t>(p.project.GetSessionFileByName(row.session).GetSFType()), 3);
    }
    Image::DirEntry first;
    ASSERT_TRUE(videoTS.LookupEntry("VTS_01_1.VOB", first, true));
    // The path starts at the image's root and uses backslashes, and it has to match the folder and
    // file names checked above.
    EXPECT_EQ(first.GetMpegMapPath(), "Velmarin\\Sources\\VTS_01_1_VOB\\VTS_01_1_VOB.ses");
    Image::DirEntry skipped;
    ASSERT_TRUE(videoTS.LookupEntry("VTS_01_0.VOB", skipped, true));
    EXPECT_EQ(skipped.GetMpegMapPath(), "");
}

TEST_F(DVDFolderSink, FilesAlreadyOnTheTargetAreTheSkippedEntriesOriginals) {
    DVDFormatterProject p;
    Image::DVDFormatter formatter;
    std::filesystem::create_directories(Host() / "disc" / "VIDEO_TS");
    // Real files exist for four of the five paths asked about, including three that must be
    // refused. The answer thus depends on the entries and not on what lies on the drive.
    for (const char* name : {"VTS_01_1.VOB", "OLD_1.VOB", "VTS_02_1.VOB", "VTS_03_1.VOB"})
        std::ofstream(Host() / "disc" / "VIDEO_TS" / name) << "vob";
    EXPECT_FALSE(formatter.IsOnDisc(FileSpec("T:\\disc\\VIDEO_TS\\VTS_01_1.VOB"), p.folder)); // no VIDEO_TS
    Image::DirEntry videoTS = p.Add(p.top, "VIDEO_TS", true);
    // The first row meets every condition. Each of the others breaks one: not skipped, not on the
    // target, or without an original name.
    const struct {
        const char* name;
        const char* original;
        bool exists;
        bool skip;
    } entries[] = {
        {"VTS_01_1.VOB", "T:\\disc\\VIDEO_TS\\OLD_1.VOB", true, true},
        {"VTS_02_1.VOB", "T:\\disc\\VIDEO_TS\\VTS_02_1.VOB", true, false},
        {"VTS_03_1.VOB", "T:\\disc\\VIDEO_TS\\VTS_03_1.VOB", false, true},
        {"VTS_04_1.VOB", "", true, true},
    };
    for (const auto& e : entries) {
        Image::DirEntry entry = p.Add(videoTS, e.name, false, 1);
        entry.SetOriginalName(e.original);
        entry.SetExistsOnTarget(e.exists);
        entry.SetSkipExtent(e.skip);
    }
    const struct {
        const char* path;
        bool on;
    } asks[] = {
        {"T:\\disc\\VIDEO_TS\\VTS_01_1.VOB", true},  // the original's folder with the entry's name
        {"T:\\disc\\VIDEO_TS\\OLD_1.VOB", false},    // the original's own name is not it
        {"T:\\disc\\VIDEO_TS\\VTS_02_1.VOB", false}, // not skipped
        {"T:\\disc\\VIDEO_TS\\VTS_03_1.VOB", false}, // not on the target
        {"T:\\disc\\VIDEO_TS\\VTS_04_1.VOB", false}, // no original
    };
    for (const auto& ask : asks)
        EXPECT_EQ(formatter.IsOnDisc(FileSpec(ask.path), p.folder), ask.on) << ask.path;
}

TEST(DVDFormatterSizes, TwoTitleSetsPrintTheirLinesInProjectOrder) {
    // Gives the text of one program chain. Its name serves as its own srpIDReference too, so the
    // title set's VTS_PGCI_SRP list must hold an entry of that name, which points back through
    // bpIDReference.
    const auto chain = [](const std::string& name, const std::string& vts, const std::string& title) {
        return name + " = { domain = \"VTS\"; vtsIDReference = \"" + vts + "\"; ttIDReference = \"" + title +
               "\"; srpIDReference = \"" + name + "\"; entryType = true; TitleOrderingNumber = 1 }";
    };
    // Two title sets, each with one title and one chain that refer to each other by name. V1
    // stands before V2, and the printed table must keep that order.
    DVDFormatterProject p(
        "DR = { PGC = [ " + chain("P1", "V1", "t1") + ", " + chain("Q1", "V2", "u1") +
        " ];\n VTS = [ V1 = { VTSTT = [ t1 = { } ]; VTS_PGCI_SRP = [ P1 = { bpIDReference = "
        "\"P1\" } ] },\n V2 = { VTSTT = [ u1 = { } ]; VTS_PGCI_SRP = [ Q1 = { bpIDReference = "
        "\"Q1\" } ] } ] }");
    Image::DVDFormatter formatter;
    // The table goes to the debug output, so the capture has to start before the plan. RaisedText
    // turns an error into text, and the capture is taken before the first assertion, so it is
    // ended even when the plan fails.
    debugcapture::Start();
    const std::string raised = imagetest::RaisedText([&] { formatter.ReplanVolume(p.project, p.folder); });
    const std::string printed = debugcapture::Take();
    ASSERT_EQ(raised, "no error");
    ASSERT_NE(formatter.Volume(), nullptr);
    EXPECT_EQ(formatter.Volume()->TitleSetCount(), 2u);
    std::istringstream lines(printed);
    std::vector<std::string> table;
    std::string line;
    while (std::getline(lines, line)) table.push_back(line);
    // A blank line, 2 for the manager, 3 for each of the two title sets, 2 totals and a closing
    // blank line make 12. The size is asserted because the checks below index into the table.
    ASSERT_EQ(table.size(), 2u + 2 + 6 + 2) << printed;
    EXPECT_EQ(table.front(), "");
    EXPECT_EQ(table.back(), "");
    // The trailing spaces are part of the check. They hold the column, and the index at the end of
    // a title set's label shows which set the line belongs to.
    const char* labels[] = {"VMGM_IFO ",     "VMGM_VOBS",     "VTS_IFO     0", "VTSM_VOBS   0",
                            "VTS_TT_VOBS 0", "VTS_IFO     1", "VTSM_VOBS   1", "VTS_TT_VOBS 1",
                            "Total:    ",    "Total+FS: "};
    for (std::size_t i = 0; i < std::size(labels); ++i) {
        EXPECT_EQ(table[i + 1].rfind(labels[i], 0), 0u) << table[i + 1];
        EXPECT_EQ(table[i + 1].size(), 28u) << table[i + 1];
    }
    // The estimator's figures: a manager IFO of 3 sectors, title-set IFOs of 5 and no VOB sectors.
    EXPECT_EQ(table[1], "VMGM_IFO                   3");
    EXPECT_EQ(table[3], "VTS_IFO     0              5");
    Image::DirEntry videoTS;
    EXPECT_TRUE(p.top.LookupEntry("VIDEO_TS", videoTS, true)); // the volume described into the image
}

} // namespace

namespace {

// An editable disc at T:\disc whose VIDEO_TS holds title VOBs the project uses and one it does not.
class DVDEditableDisc : public DVDFolderSink {
protected:
    void SetUp() override {
        DVDFolderSink::SetUp();
        MakeFolder("disc/VIDEO_TS");
        // The sizes make 2, 1 and 1 sectors of 2048 bytes. One extension is in lower case on
        // purpose, so a comparison that expects ".VOB" exactly would miss that file.
        std::ofstream(Host() / "disc" / "VIDEO_TS" / "VTS_01_1.VOB") << std::string(4096, 'a');
        std::ofstream(Host() / "disc" / "VIDEO_TS" / "VTS_01_2.vob") << std::string(2048, 'b');
        std::ofstream(Host() / "disc" / "VIDEO_TS" / "VTS_02_1.VOB") << std::string(2048, 'c');
        std::ofstream(Host() / "disc" / "VIDEO_TS" / "VIDEO_TS.IFO") << "ifo";
        // VTS_02_1.VOB is left out on purpose as the unused file. The paths go through FileSpec so
        // that they are spelled as its GetPath gives them.
        for (const char* name : {"VTS_01_1.VOB", "VTS_01_2.vob", "VIDEO_TS.IFO"})
            used.insert(FileSpec(std::string("T:\\disc\\VIDEO_TS\\") + name).GetPath());
    }
    DREditorMacros::PathSet used;
};

// The disc's volume as the recorder would show it: a UDF image of T:\disc made by genisoimage.
// xorriso reports where each file lies; the entries must carry those sectors.
TEST_F(DVDEditableDisc, TheProjectsVOBFilesAreEnteredAsOnTheTarget) {
    ASSERT_TRUE(outsidetool::OnPath("genisoimage")) << "genisoimage is missing (scripts/packages.txt)";
    ASSERT_TRUE(outsidetool::OnPath("xorriso")) << "xorriso is missing (scripts/packages.txt)";
    // The image lies beside the disc folder and not in it, so it does not become part of its own
    // content.
    const std::string image = (Host() / "disc.iso").string();
    int status = -1;
    // The error output is joined to the normal output, so the assertion can show why the tool
    // failed.
    const std::string made = outsidetool::Run("genisoimage -quiet -udf -V DISC -o '" + image + "' '" +
                                                  (Host() / "disc").string() + "' 2>&1",
                                              &status);
    ASSERT_EQ(status, 0) << made;
    std::map<std::string, uint32_t> lbaOf;
    {
        // The exit status of this run is not checked. A failed or differently worded report yields
        // too few entries, which the count of 4 below catches. Its error output is dropped so that
        // it cannot mix with the lines parsed here.
        const std::string report = outsidetool::Run(
            "xorriso -indev '" + image + "' -find /VIDEO_TS -type f -exec report_lba -- 2>/dev/null",
            &status);
        std::istringstream lines(report);
        std::string line;
        while (std::getline(lines, line)) {
            // "File data lba:  0 ,  <lba> ,  <blocks> ,  <bytes> , '/VIDEO_TS/<name>'"
            if (line.rfind("File data lba:", 0) != 0) continue;
            // With the commas turned into blanks the fields can be read one after another. A line
            // ending in "0 , 345 , 2 , 4096 , '/VIDEO_TS/VTS_01_1.VOB'" gives lba 345, 2 blocks
            // and 4096 bytes. The path is read up to the next blank, so the names must not contain
            // one.
            std::string fields = line.substr(line.find(':') + 1);
            for (char& c : fields)
                if (c == ',') c = ' ';
            std::istringstream in(fields);
            uint32_t extentNumber = 0, lba = 0, blocks = 0;
            uint64_t bytes = 0;
            std::string path;
            in >> extentNumber >> lba >> blocks >> bytes >> path;
            // The path still has its quotes. For '/VIDEO_TS/VTS_01_1.VOB' the size is 24 and the
            // last slash is at 10, so 24 - 10 - 2 = 12 characters are taken from position 11,
            // which leaves off the closing quote.
            std::string name = path.substr(path.rfind('/') + 1, path.size() - path.rfind('/') - 2);
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values, which a plain char may hold.
            for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            lbaOf[name] = lba; // the ISO 9660 view's names are upper case
        }
    }
    // All four files must be found, the unused VOB and the IFO included, since the lookup by name
    // below would quietly insert a sector of 0 for a missing one.
    ASSERT_EQ(lbaOf.size(), 4u);

    // The image is mounted through its UDF side, while the sectors above were read from the ISO
    // 9660 side. Both describe the same file data, so the positions must agree although two
    // independent readers found them.
    volumereadback::ImageVolume disc(image, kVolumeTypeUdf);
    ASSERT_EQ(disc.Mounted(), 0);
    FsHandle rootHandle;
    ASSERT_EQ(disc.Volume().getRootDir(rootHandle), 0);
    const FileSpec root(rootHandle);
    DVDFormatterProject p;
    Image::DVDFormatter formatter;
    DREditorMacros::DRCollector collector(used);
    // The files are read from the mounted image, while "T:\\disc" is the path they are recorded
    // under. That is why the original names below are T: paths and match the used set.
    formatter.CollectSources(p.folder, root, "T:\\disc", &collector);
    Image::DirEntry videoTS;
    ASSERT_TRUE(p.top.LookupEntry("VIDEO_TS", videoTS, true));
    const struct {
        const char* name;
        uint32_t sectors;
    } expected[] = {{"VTS_01_1.VOB", 2}, {"VTS_01_2.vob", 1}};
    ASSERT_EQ(videoTS.GetEntries().GetChildCount(), 2u); // not the unused VOB, not the IFO
    for (const auto& e : expected) {
        Image::DirEntry entry;
        ASSERT_TRUE(videoTS.LookupEntry(e.name, entry, true)) << e.name;
        EXPECT_EQ(entry.GetOriginalName(), FileSpec(std::string("T:\\disc\\VIDEO_TS\\") + e.name).GetPath());
        EXPECT_TRUE(entry.GetExistsOnTarget());
        EXPECT_FALSE(entry.GetIsDirectory());
        EXPECT_EQ(entry.GetSectors(), e.sectors);
        EXPECT_EQ(entry.GetSectorSize(), 2048u);
        // The entry keeps the spelling VTS_01_2.vob, but the map's keys are upper case, so the
        // name is converted for this lookup alone.
        std::string upper = e.name;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(entry.GetExtent(), lbaOf[upper]) << e.name;
    }
    // The same files a second time: already entered.
    EXPECT_EQ(imagetest::RaisedText([&] {
                  // The comparison takes the first six characters, the error's number, and leaves
                  // its wording open.
                  formatter.CollectSources(p.folder, root, "T:\\disc", &collector);
              }).substr(0, 6),
              "-19024");
}

TEST_F(DVDEditableDisc, FilesOnTheTargetAreKeptRenamedOrRelocated) {
    DVDFormatterProject p;
    Image::DVDFormatter formatter;
    Image::DirEntry videoTS = p.Add(p.top, "VIDEO_TS", true);
    // All three are on the target. What differs is whether the file is kept (skip) and whether its
    // new name equals the original's, and these two decide its handling.
    const struct {
        const char* name;
        const char* original;
        bool skip;
    } entries[] = {
        {"VTS_01_1.VOB", "T:\\disc\\VIDEO_TS\\VTS_01_1.VOB", false}, // rewritten: copied away first
        {"VTS_03_1.VOB", "T:\\disc\\VIDEO_TS\\VTS_01_2.vob", true},  // kept, under its new name
        {"VTS_02_1.VOB", "T:\\disc\\VIDEO_TS\\VTS_02_1.VOB", true},  // kept where it is
    };
    for (const auto& e : entries) {
        Image::DirEntry entry = p.Add(videoTS, e.name, false, 1);
        entry.SetOriginalName(e.original);
        entry.SetExistsOnTarget(true);
        entry.SetSkipExtent(e.skip);
    }
    for (const bool rename : {false, true}) {
        // The mover fills this table and is built anew with it in each pass, so the moves of one
        // pass are not counted in the other.
        DREditorMacros::MoveTable moves;
        DREditorMacros::DREggMover mover(moves);
        DREditorMacros::DRCollector collector(used);
        uint8_t handling = 9;
        // Each pass has its own destination, so a file copied in the first cannot make the check
        // of the second succeed.
        const std::string sources = rename ? "T:\\work2\\Sources" : "T:\\work1\\Sources";
        MakeFolder(rename ? "work2/Sources" : "work1/Sources");
        formatter.QuerySourceHandling(p.folder, FileSpec(sources), rename, &collector, &mover, handling);
        // The rewritten file is copied off the disc in both modes, because its place on the disc
        // will be overwritten.
        DREditorMacros::MoveTable expected{
            {"T:\\disc\\VIDEO_TS\\VTS_01_1.VOB", sources + "\\disc\\VIDEO_TS\\VTS_01_1.VOB"}};
        // With renaming, the kept file with a new name stays in its folder, and the one whose name
        // is unchanged needs no move at all, so the table has two rows.
        if (rename) {
            expected["T:\\disc\\VIDEO_TS\\VTS_01_2.vob"] = "T:\\disc\\VIDEO_TS\\VTS_03_1.VOB";
        } else {
            // Without renaming the kept files leave the disc as well, under their original names,
            // which makes three rows. VTS_02_1.VOB is among them although the used set does not
            // hold it: the image's entry is what counts.
            expected["T:\\disc\\VIDEO_TS\\VTS_01_2.vob"] = sources + "\\disc\\VIDEO_TS\\VTS_01_2.vob";
            expected["T:\\disc\\VIDEO_TS\\VTS_02_1.VOB"] = sources + "\\disc\\VIDEO_TS\\VTS_02_1.VOB";
        }
        EXPECT_EQ(moves, expected) << rename;
        // The result is 1 when kept files remain on the disc and 0 when everything leaves it.
        // Renaming alone does not make it 1: the earlier test with no kept file gets 0 in both
        // modes.
        EXPECT_EQ(handling, rename ? 1 : 0);
        // The editable copy's mover copies what leaves the disc, never a rename within its folder.
        TesmarStatus status;
        mover.CopyPlannedFiles(&status);
        EXPECT_EQ(Has((rename ? "work2" : "work1") + std::string("/Sources/disc/VIDEO_TS/VTS_01_1.VOB")),
                  true);
        // This holds in the renaming pass too, where the table does contain that name: the row is
        // planned, but the file still has its old name after the copy.
        EXPECT_FALSE(Has("disc/VIDEO_TS/VTS_03_1.VOB"));
    }
}

} // namespace
