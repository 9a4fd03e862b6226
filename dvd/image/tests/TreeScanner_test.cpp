// The tree scanner and the folder walk: disk folders and templates into a directory tree, names, counts,
// aliases.
#include "dvd/image/TreeScanner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/image/FolderEntryWalk.h"
#include "dvd/image/tests/ImagerScriptDoc.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageSchemas.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "outside/win32-ui/MessageBox.h"

namespace {

using filespectest::RaisedBy;

// A directory tree of its own document, its root entry bound.
class ScanTree {
public:
    ScanTree() { Image::RegisterDirEntryPrototypes(); }
    // Each call binds a new entry to the same node, so a test can scan through one and read the
    // result through another. The entries must not outlive this object, which holds the tree.
    Image::DirEntry Root() const {
        return Image::DirEntry(
            EditorLocator{root->AsMultiNode(), root->AsMultiNode(), AVUndoAccessor(), nullptr});
    }
    // The names of a folder's entries, in order.
    static std::vector<std::string> Names(Image::DirEntry folder) {
        std::vector<std::string> names;
        for (const Image::DirEntry& entry : folder.GetEntries()) {
            std::string name;
            entry.GetName(&name);
            names.push_back(name);
        }
        return names;
    }
    // A missing name is recorded as a failure and an entry bound to nothing is returned. The check
    // is EXPECT because a function with a return value cannot use ASSERT.
    static Image::DirEntry Child(Image::DirEntry folder, const std::string& name) {
        Image::DirEntry out;
        EXPECT_TRUE(folder.LookupEntry(name, out, true)) << name;
        return out;
    }

    NodePtr root{new AVTree(InternName("DirEntry"))};
};

// Records the totals the scanner reports.
class ScanStatus final : public TesmarStatus {
public:
    // Notes the total and still passes it to the base class, so the status behaves as it would
    // without the recording.
    void SetTotal(int64_t total) override {
        totals.push_back(total);
        TesmarStatus::SetTotal(total);
    }
    // In the order reported; the last one should be the size of everything scanned.
    std::vector<int64_t> totals;
};

class TreeScannerDrive : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        // Cleared before and after each test, so that neither a queued answer nor a recorded call
        // passes from one test to the next.
        win32::ResetMessageBoxes();
    }
    void TearDown() override {
        win32::ResetMessageBoxes();
        FileSpecDrive::TearDown();
    }
    ScanTree tree;
    ScanStatus status;
};

TEST_F(TreeScannerDrive, ADiskFolderBecomesTheRootWithEveryFileAndFolderCounted) {
    MakeHostFile("src/a.txt", std::string(1000, 'a'));
    MakeHostFile("src/sub/b.bin", std::string(300, 'b'));
    MakeHostFile("src/sub/deeper/c.dat", "c");
    // The last argument is the choice for aliases that point outside the scanned folder: 1
    // replaces them by their target, 0 removes them. It plays no part where there are no aliases.
    TreeScanner scanner(tree.Root(), &status, 1);
    scanner.ScanFolder(FileSpec("T:\\src"));
    Image::DirEntry root = tree.Root();
    std::string name;
    root.GetName(&name);
    EXPECT_EQ(name, "src");
    EXPECT_TRUE(root.GetIsDirectory());
    EXPECT_EQ(scanner.GetFileCount(), 3);
    // The scanned folder itself counts as a folder.
    EXPECT_EQ(scanner.GetFolderCount(), 3); // src, sub, deeper
    // 1000 + 300 + 1 bytes; folders add nothing.
    EXPECT_EQ(scanner.GetTotalBytes(), 1301u);
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(status.totals.empty());
    EXPECT_EQ(status.totals.back(), 1301);
    const Image::DirEntry a = ScanTree::Child(root, "a.txt");
    EXPECT_EQ(a.GetRawSize(), 1000u);
    EXPECT_FALSE(a.GetIsStream());
    EXPECT_EQ(a.GetPathname(), "T:\\src\\a.txt");
    EXPECT_EQ(a.GetNamew(), u"a.txt");
    // Only the length is checked, as the date itself changes with each run.
    EXPECT_EQ(a.GetRecordingDate().size(), 19u);
    const Image::DirEntry c =
        ScanTree::Child(ScanTree::Child(ScanTree::Child(root, "sub"), "deeper"), "c.dat");
    EXPECT_EQ(c.GetPathname(), "T:\\src\\sub\\deeper\\c.dat");
}

// The walk of a disk folder lists each folder once, however many batches it takes: a file removed
// from the folder after it was delivered moves no later entry out of the walk. (A walk that lists
// the folder again for each batch, from its first entry, steps over one entry per file removed
// before the batch, and costs a folder of n entries n * n / batch looks at its entries.)
TEST_F(TreeScannerDrive, AWalkDeliversEveryEntryOnceWhenTheFolderChangesBetweenBatches) {
    std::vector<std::string> expected;
    for (int i = 0; i < 35; ++i) {
        // Counting from 100 gives every name three digits, so the order of the names as text is
        // also their order by number, and sub sorts after them all.
        const std::string name = "f" + std::to_string(100 + i) + ".bin";
        MakeHostFile("many/" + name, "x");
        expected.push_back(name);
    }
    MakeHostFile("many/sub/inner.txt", "y");
    expected.push_back("sub");
    Image::DirEntry root = tree.Root();
    root.SetIsDirectory(true);
    Image::DirEntryArray entries = root.GetEntries();
    // With sub there are 36 entries, so batches of 10 take four rounds: 10, 10, 10 and 6. The walk
    // goes into sub by itself and calls the same function for inner.txt.
    Image::WalkFolderEntries(FileSpec("T:\\many"), entries, 10,
                             [&](const FileSpec& item, Image::DirEntry& entry) {
                                 // The walk leaves the naming of the entry to this function. For
                                 // inner.txt the removal looks in many, not in many/sub, finds
                                 // nothing and returns false without throwing, so that file stays
                                 // on disk.
                                 const std::string name = item.GetName();
                                 entry.SetName(name);
                                 // Each delivered file goes at once, before the walk asks for its next batch.
                                 if (name != "sub") std::filesystem::remove(Host() / "many" / name);
                             });
    EXPECT_EQ(ScanTree::Names(root), expected);
    EXPECT_EQ(ScanTree::Names(ScanTree::Child(root, "sub")), std::vector<std::string>{"inner.txt"});
}

// Links to folders are passed over: one to the folder itself (absolute), one to its parent and one
// to a folder elsewhere; a link to a file is scanned as the file.
TEST_F(TreeScannerDrive, LinksToFoldersArePassedOverAndTheScanEnds) {
    MakeHostFile("src/a.txt", "aaa");
    MakeHostFile("src/sub/b.txt", "bb");
    MakeHostFile("elsewhere/c.txt", "c");
    // Following this link would lead back into src and down the same link again without end.
    std::filesystem::create_directory_symlink(Host() / "src", Host() / "src" / "abs");
    // A relative target counts from the folder that holds the link, so this one leads from sub
    // back to src.
    std::filesystem::create_directory_symlink("..", Host() / "src" / "sub" / "up");
    std::filesystem::create_directory_symlink(Host() / "elsewhere", Host() / "src" / "there");
    std::filesystem::create_symlink(Host() / "elsewhere" / "c.txt", Host() / "src" / "c-link.txt");
    TreeScanner scanner(tree.Root(), &status, 1);
    // Started before the scan, because the scanner prints the folder links it passes over and the
    // last check looks for their names.
    debugcapture::Start();
    scanner.ScanFolder(FileSpec("T:\\src"));
    const std::string printed = debugcapture::Take();
    EXPECT_EQ(ScanTree::Names(tree.Root()), (std::vector<std::string>{"a.txt", "c-link.txt", "sub"}));
    EXPECT_EQ(ScanTree::Names(ScanTree::Child(tree.Root(), "sub")), std::vector<std::string>{"b.txt"});
    // One byte is the size of c.txt; the link's own size would be the length of the path it
    // stores.
    EXPECT_EQ(ScanTree::Child(tree.Root(), "c-link.txt").GetRawSize(), 1u);
    for (const char* link : {"abs", "up", "there"})
        EXPECT_NE(printed.find(link), std::string::npos) << printed;
}

// A name the code page cannot hold would reach the writer as question marks and name no file: the
// scan refuses it, naming the real file; accented names of the code page are kept.
TEST_F(TreeScannerDrive, ANameOutsideTheCodePageIsRefusedNamingTheRealFile) {
    // The host name is UTF-8, where the accented letter takes two bytes. The entry's name holds it
    // as the single byte E9 and the wide name as U+00E9.
    MakeHostFile("src/caf\xC3\xA9.txt", "kept");
    TreeScanner kept(tree.Root(), &status, 1);
    kept.ScanFolder(FileSpec("T:\\src"));
    EXPECT_EQ(ScanTree::Child(tree.Root(), "caf\xE9.txt").GetNamew(), u"caf\u00E9.txt");

    MakeHostFile("other/\xD0\x96\xD0\xB8.txt", "cyrillic");
    // The second scan gets its own tree, since the first one already holds src and its file.
    ScanTree second;
    TreeScanner refused(second.Root(), &status, 1);
    const std::string raised = RaisedBy([&] { refused.ScanFolder(FileSpec("T:\\other")); });
    EXPECT_NE(raised.find("1113"), std::string::npos) << raised;
    // The message has to carry the UTF-8 bytes of the name on disk, as a name converted to the
    // code page could not be used to find the file.
    EXPECT_NE(raised.find("\xD0\x96\xD0\xB8.txt"), std::string::npos) << raised;
}

TEST_F(TreeScannerDrive, LongNamesAndPathsAreKeptWhole) {
    // Beyond the 256 characters of a short name buffer, within what the file layer keeps (names of
    // 255, full paths of 511 characters).
    const std::string longName(246, 'n');
    const std::string folder = std::string(120, 'f') + "/" + std::string(120, 'g');
    MakeHostFile("src/" + folder + "/" + longName + ".txt", "x");
    TreeScanner scanner(tree.Root(), &status, 1);
    scanner.ScanFolder(FileSpec("T:\\src"));
    Image::DirEntry deepest =
        ScanTree::Child(ScanTree::Child(tree.Root(), std::string(120, 'f')), std::string(120, 'g'));
    const Image::DirEntry file = ScanTree::Child(deepest, longName + ".txt");
    const std::string expected =
        "T:\\src\\" + std::string(120, 'f') + "\\" + std::string(120, 'g') + "\\" + longName + ".txt";
    EXPECT_EQ(file.GetPathname(), expected);
    // 7 for the drive and src with its separators, 120 + 1 + 120 + 1 for the two folders and 250
    // for the name: 499, under the limit of 511.
    EXPECT_EQ(expected.size(), 499u);
    std::string name;
    file.GetName(&name);
    EXPECT_EQ(name.size(), 250u);
}

TEST_F(TreeScannerDrive, NamesDifferingInCaseAskOnceOkKeepsBothCancelStops) {
    const struct {
        int32_t answer;
        const char* outcome;
        // On Cancel the entry scanned first is already in the tree and stays there, so one name is
        // left.
        size_t entries;
    } rows[] = {{win32::kIdOk, "no error", 2}, {win32::kIdCancel, "KV_X DVer -19012", 1}};
    // The two names can only lie side by side on a host file system that tells upper from lower
    // case.
    MakeHostFile("case/a.txt", "1");
    MakeHostFile("case/A.TXT", "22");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        // Each row starts with no recorded calls, so the count of one below belongs to that row
        // alone.
        win32::ResetMessageBoxes();
        win32::QueueMessageBoxAnswer(row.answer);
        ScanTree fresh;
        TreeScanner scanner(fresh.Root(), &status, 1);
        EXPECT_EQ(RaisedBy([&] { scanner.ScanFolder(FileSpec("T:\\case")); }), row.outcome);
        const auto calls = win32::MessageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        const std::vector<std::string> names = ScanTree::Names(fresh.Root());
        ASSERT_EQ(names.size(), row.entries);
        // The order in which the folder delivers the two names is not assumed: whichever came
        // first into the tree is taken as first. The question lists the newcomer before the name
        // already there.
        const std::string first = names[0];
        const std::string second = first == "a.txt" ? "A.TXT" : "a.txt";
        EXPECT_EQ(calls[0].text, "Two file names on the disc are the same except for case differences:\n" +
                                     second + "\n" + first + "\nAre you sure you want to continue?");
    }
}

TEST_F(TreeScannerDrive, TheSameNameFromTwoSourcesIsADuplicate) {
    MakeHostFile("one/x.txt", "1");
    MakeHostFile("two/x.txt", "2");
    TreeScanner scanner(tree.Root(), &status, 1);
    scanner.ScanFolder(FileSpec("T:\\one"));
    // Both folders are merged into the same root, so the two x.txt meet there. The error names the
    // file that came second.
    EXPECT_EQ(RaisedBy([&] { scanner.ScanFolder(FileSpec("T:\\two")); }),
              "FileError -27310 [T:\\two\\x.txt]");
    // An exact duplicate is refused outright; the question is kept for names that differ in case.
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
}

TEST_F(TreeScannerDrive, AFileAsTheFirstSourceIsNoRoot) {
    MakeHostFile("lonely.txt", "1");
    TreeScanner scanner(tree.Root(), &status, 1);
    // The first source has to supply the root folder, which a single file cannot do.
    EXPECT_EQ(RaisedBy([&] { scanner.ScanFolder(FileSpec("T:\\lonely.txt")); }), "KV_X DVer -27302");
}

TEST_F(TreeScannerDrive, AFolderThatCannotBeListedThrowsItsFileError) {
    MakeHostFile("gone/x.txt", "1");
    const FileSpec folder("T:\\gone");
    // The folder must exist while its FileSpec is made and vanish before the scan, so that the
    // listing is what fails.
    ASSERT_TRUE(folder.Exists());
    std::filesystem::remove_all(Host() / "gone");
    TreeScanner scanner(tree.Root(), &status, 1);
    Image::DirEntry root = tree.Root();
    // Calls the folder step directly with the root entry, past the checks ScanFolder makes on its
    // source.
    const std::string raised = RaisedBy([&] { scanner.ScanDiskFolder(root, folder); });
    // Only the start and the end of the message are compared; the error number between them is
    // left open.
    EXPECT_EQ(raised.substr(0, 11), "FileError -");
    EXPECT_EQ(raised.substr(raised.size() - 9), "[T:\\gone]");
}

// A template folder with one generated file of 1,000 sectors.
void AddTemplateFile(Image::DirEntry folder, const std::string& name, uint32_t sectors, bool headers) {
    Image::DirEntry file = folder.GetEntries().AppendNew();
    file.SetName(name);
    // The raw size is not set here: the scanner has to work it out from the sector count, the
    // sector size and the headers flag.
    file.SetSectors(sectors);
    file.SetSectorSize(2048);
    file.SetHasSectorHeaders(headers);
    // The characters stand in the number from the highest byte down, and the finder information
    // must later show them in that same order.
    file.SetFileType(0x64564F42);    // 'dVOB'
    file.SetFileCreator(0x5A6D5471); // 'ZmTq'
    // Any recognisable value would do; a test checks that it reaches the image tree unchanged.
    file.SetExtent(777);
}

// A template's names are checked against the folder they join, which may hold the entries of an
// earlier source: the same name twice is a duplicate naming the template entry's path, names that
// differ only in case ask once.
TEST_F(TreeScannerDrive, TemplateNamesAreCheckedAgainstTheFolderTheyJoin) {
    const struct {
        const char* what;
        bool diskFirst; // the folder "src" with readme.txt is scanned before the template
        std::vector<const char*> names;
        const char* outcome;
        // How many message boxes the scan may show. Exact duplicates show none, because they end
        // in the error.
        size_t questions;
    } rows[] = {
        {"distinct names", false, {"A.VOB", "B.VOB", "C.VOB"}, "no error", 0},
        {"twice in the template", false, {"A.VOB", "B.VOB", "A.VOB"}, "FileError -27310 [DISC\\A.VOB]", 0},
        {"case in the template", false, {"a.vob", "B.VOB", "A.VOB"}, "no error", 1},
        {"in the earlier source", true, {"X.VOB", "readme.txt"}, "FileError -27310 [DISC\\readme.txt]", 0},
        {"case against the earlier source", true, {"README.TXT"}, "no error", 1},
    };
    MakeHostFile("src/readme.txt", "12345");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        win32::ResetMessageBoxes();
        // Queued for every row, also for those that should ask nothing; the reset at the start of
        // the next row clears the way.
        win32::QueueMessageBoxAnswer(win32::kIdOk);
        ScanTree templ;
        ScanTree image;
        Image::DirEntry top = templ.Root();
        top.SetName("DISC");
        top.SetIsDirectory(true);
        for (const char* name : row.names) AddTemplateFile(top, name, 1, false);
        TreeScanner scanner(image.Root(), &status, 1);
        if (row.diskFirst) scanner.ScanFolder(FileSpec("T:\\src"));
        // The path in an error begins with the template's own top name, DISC, even when the root
        // came from the disk folder src.
        EXPECT_EQ(RaisedBy([&] { scanner.ScanTemplate(top); }), row.outcome);
        EXPECT_EQ(win32::MessageBoxCalls().size(), row.questions);
    }
}

TEST_F(TreeScannerDrive, TemplateSectorsCountWithTheirHeaders) {
    const struct {
        bool headers;
        // A header adds 6 bytes to each sector: 1000 * 2054 is 2,054,000, against 1000 * 2048
        // without headers.
        uint64_t bytes;
    } rows[] = {{true, 2054000}, {false, 2048000}};
    for (const auto& row : rows) {
        ScanTree templ;
        ScanTree image;
        Image::DirEntry top = templ.Root();
        top.SetName("DVD");
        top.SetIsDirectory(true);
        Image::DirEntry video = top.GetEntries().AppendNew();
        video.SetName("VIDEO_TS");
        video.SetIsDirectory(true);
        AddTemplateFile(video, "VTS_01_1.VOB", 1000, row.headers);
        TreeScanner scanner(image.Root(), &status, 1);
        scanner.ScanTemplate(top);
        EXPECT_EQ(scanner.GetTotalBytes(), row.bytes);
        EXPECT_EQ(scanner.GetFileCount(), 1);
        // The template's top folder and VIDEO_TS.
        EXPECT_EQ(scanner.GetFolderCount(), 2);
        const Image::DirEntry vob =
            ScanTree::Child(ScanTree::Child(image.Root(), "VIDEO_TS"), "VTS_01_1.VOB");
        // A template file is marked as a stream, to be generated, while a file from disk is not.
        EXPECT_TRUE(vob.GetIsStream());
        EXPECT_EQ(vob.GetRawSize(), row.bytes);
        EXPECT_EQ(vob.GetExtent(), 777u);
        EXPECT_EQ(vob.GetPathname(), "DVD\\VIDEO_TS\\VTS_01_1.VOB");
        const std::string finder = vob.GetAVFinderInfo();
        // The information is 32 bytes long: 4 for the type, 4 for the creator and 24 zero bytes.
        ASSERT_EQ(finder.size(), 32u);
        EXPECT_EQ(finder.substr(0, 8), "dVOBZmTq");
        EXPECT_EQ(finder.substr(8), std::string(24, '\0'));
        EXPECT_NE(image.Root().GetCreationDate(), 0u);
    }
}

TEST_F(TreeScannerDrive, ATemplateAThousandFoldersDeepIsMergedWithoutRecursion) {
    ScanTree templ;
    ScanTree image;
    Image::DirEntry top = templ.Root();
    top.SetName("DEEP");
    top.SetIsDirectory(true);
    // This handle moves one level down in each round, so every new folder lands inside the one
    // before and the file ends up in the deepest.
    Image::DirEntry folder = top;
    for (int i = 0; i < 1000; ++i) {
        Image::DirEntry next = folder.GetEntries().AppendNew();
        next.SetName("D");
        next.SetIsDirectory(true);
        folder = next;
    }
    AddTemplateFile(folder, "LAST.VOB", 1, false);
    TreeScanner scanner(image.Root(), &status, 1);
    scanner.ScanTemplate(top);
    // The 1000 nested folders and the top one.
    EXPECT_EQ(scanner.GetFolderCount(), 1001);
    EXPECT_EQ(scanner.GetTotalBytes(), 2048u);
}

TEST_F(TreeScannerDrive, SourcesInOrderSkippingUnusedAndIgnoredFolders) {
    MakeHostFile("data/readme.txt", "12345");
    MakeHostFile("ignored/skip.txt", "1");
    imagertest::ScriptDoc doc;
    Image::ImageSource source;
    doc.Script().GetSource(source);
    Image::ImageFolders folders;
    source.GetFolders(folders);
    // The script's entry carries its template inside the document, so it needs no file reference.
    // GetDirEntry binds templ to that template and the setters below fill it in place.
    Image::FileDescriptor script = folders.Append();
    script.SetIsAuthoringScript(true);
    Image::DirEntry templ;
    script.GetDirEntry(templ);
    templ.SetName("DISC");
    templ.SetIsDirectory(true);
    AddTemplateFile(templ, "VIDEO_TS.IFO", 3, false);
    Image::FileDescriptor data = folders.Append();
    // A data folder is named by its file reference; the second, empty FileSpec gives no further
    // place.
    data.SetFileRef(FileSpec("T:\\data"), FileSpec());
    Image::FileDescriptor ignored = folders.Append();
    ignored.SetFileRef(FileSpec("T:\\ignored"), FileSpec());
    ignored.SetIgnoreThisEntry(true);
    folders.Append(); // unused: no reference, not the script
    TreeScanner scanner(tree.Root(), &status, 1);
    scanner.ScanSources(folders);
    // The sources are merged in list order, so the template's file comes before the one from disk,
    // and skip.txt of the ignored folder is absent.
    EXPECT_EQ(ScanTree::Names(tree.Root()), (std::vector<std::string>{"VIDEO_TS.IFO", "readme.txt"}));
    EXPECT_EQ(scanner.GetTotalBytes(), 3u * 2048u + 5u);
    // 3 sectors of 2048 and 5 bytes make 6149. The last total reported must agree with the
    // scanner's own count.
    EXPECT_EQ(status.totals.back(), int64_t(3 * 2048 + 5));
}

class TreeScannerAliases : public TreeScannerDrive {
protected:
    void SetUp() override {
        TreeScannerDrive::SetUp();
        // The sizes 10, 40 and 7 differ, so a wrong total shows which file was counted or left
        // out.
        MakeHostFile("src/inside.txt", std::string(10, 'i'));
        MakeHostFile("outside/far.txt", std::string(40, 'o'));
        MakeHostFile("outside/farfolder/x.bin", std::string(7, 'x'));
        // One alias points to a file inside the folder to be scanned, the other to a file outside
        // it.
        FileSpec("T:\\src\\inside.txt").CreateAlias(FileSpec("T:\\src\\near.lnk"));
        FileSpec("T:\\outside\\far.txt").CreateAlias(FileSpec("T:\\src\\far.lnk"));
        // The size of an alias file is up to CreateAlias, so it is measured. Only near.lnk
        // matters, because far.lnk never stays in the tree as itself.
        aliasBytes = std::filesystem::file_size(Host() / "src" / "near.lnk");
    }
    uint64_t aliasBytes = 0;
};

TEST_F(TreeScannerAliases, AnAliasInsideRecordsItsTargetsImagePath) {
    ASSERT_TRUE(FileSpec("T:\\src").VolumeSupports(0x20000));
    TreeScanner scanner(tree.Root(), &status, 1);
    scanner.ScanFolder(FileSpec("T:\\src"));
    const Image::DirEntry nearAlias = ScanTree::Child(tree.Root(), "near.lnk");
    // The recorded path starts at the image's root folder, src, and has no drive, since it must
    // hold inside the image.
    EXPECT_EQ(nearAlias.GetAliasPathName(), "src\\inside.txt");
}

TEST_F(TreeScannerAliases, AnAliasOutsideIsReplacedOrRemovedAndTheCountsFollow) {
    // The same folder is scanned twice into separate trees, first replacing the outside alias and
    // then removing it.
    for (const int32_t resolve : {1, 0}) {
        SCOPED_TRACE(resolve);
        ScanTree fresh;
        TreeScanner scanner(fresh.Root(), &status, resolve);
        scanner.ScanFolder(FileSpec("T:\\src"));
        const std::vector<std::string> names = ScanTree::Names(fresh.Root());
        if (resolve != 0) {
            // The entry now stands for the target file itself.
            ASSERT_EQ(names.size(), 3u);
            const Image::DirEntry far = ScanTree::Child(fresh.Root(), "far.txt");
            EXPECT_EQ(far.GetPathname(), "T:\\outside\\far.txt");
            EXPECT_EQ(far.GetRawSize(), 40u);
            EXPECT_EQ(scanner.GetFileCount(), 3);
            // The 40 bytes of the target replace the size of far.lnk, which must not stay in the
            // sum.
            EXPECT_EQ(scanner.GetTotalBytes(), 10u + aliasBytes + 40u);
        } else {
            EXPECT_EQ(names.size(), 2u);
            Image::DirEntry gone;
            EXPECT_FALSE(fresh.Root().LookupEntry("far.lnk", gone, true));
            // A removed alias has to leave the counts too, though it was met during the walk of
            // the folder.
            EXPECT_EQ(scanner.GetFileCount(), 2);
            EXPECT_EQ(scanner.GetTotalBytes(), 10u + aliasBytes);
        }
    }
}

TEST_F(TreeScannerAliases, AnAliasToAnOutsideFolderBringsItsFilesAndTheirAliases) {
    FileSpec("T:\\outside\\farfolder").CreateAlias(FileSpec("T:\\src\\folder.lnk"));
    // This alias lies in the outside folder, so the scan meets it only after folder.lnk has been
    // replaced by that folder's contents.
    FileSpec("T:\\outside\\far.txt").CreateAlias(FileSpec("T:\\outside\\farfolder\\back.lnk"));
    TreeScanner scanner(tree.Root(), &status, 1);
    scanner.ScanFolder(FileSpec("T:\\src"));
    Image::DirEntry folder = ScanTree::Child(tree.Root(), "farfolder");
    EXPECT_TRUE(folder.GetIsDirectory());
    // back.lnk points at far.txt, which the scan has brought in through far.lnk.
    const Image::DirEntry back = ScanTree::Child(folder, "back.lnk");
    // far.txt lies outside on disk but is in the image by now, so back.lnk is kept as an alias
    // with an image path and not replaced by a second copy.
    EXPECT_EQ(back.GetAliasPathName(), "src\\far.txt");
    // src and the farfolder brought in by its alias.
    EXPECT_EQ(scanner.GetFolderCount(), 2);
}

TEST_F(TreeScannerAliases, AnAliasWhoseTargetIsGoneCannotBeResolved) {
    // Removed after the fixture made far.lnk, which leaves an alias that leads nowhere.
    std::filesystem::remove(Host() / "outside" / "far.txt");
    TreeScanner scanner(tree.Root(), &status, 1);
    debugcapture::Start();
    const std::string raised = RaisedBy([&] { scanner.ScanFolder(FileSpec("T:\\src")); });
    const std::string out = debugcapture::Take();
    // The error names the alias, which is the file the user can find, and not the missing target.
    EXPECT_EQ(raised, "FileError -27311 [T:\\src\\far.lnk]");
    EXPECT_NE(out.find("Unable to resolve alias T:\\src\\far.lnk\n"), std::string::npos);
}

} // namespace

namespace {

TEST_F(TreeScannerDrive, EveryHundredthFileRefreshesTheStatusTotal) {
    ScanTree templ;
    Image::DirEntry top = templ.Root();
    top.SetName("MANY");
    top.SetIsDirectory(true);
    // The names F0 to F249 all differ, also without regard to case, so no duplicate or question
    // disturbs the count.
    for (int i = 0; i < 250; ++i) AddTemplateFile(top, "F" + std::to_string(i), 1, false);
    TreeScanner scanner(tree.Root(), &status, 1);
    scanner.ScanTemplate(top);
    // Files 100 and 200, then the end of the template.
    EXPECT_EQ(status.totals, (std::vector<int64_t>{100 * 2048, 200 * 2048, 250 * 2048}));
}

} // namespace
