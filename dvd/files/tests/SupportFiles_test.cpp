// Tests of support-file lookup, folder helpers and unique temporary names.
#include "dvd/files/SupportFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/files/tests/TestSupport.h"
#include "dvd/platform/base/system/Clock.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/Files.h"

namespace {

using filespectest::FileSpecDrive;

// The clock stamp of `path` when it is head + digits + optional "_<n>" + tail; -1 otherwise.
// `number` receives n (0 when absent).
int64_t StampOf(const std::string& path, const std::string& head, const std::string& tail,
                int* number = nullptr) {
    if (path.size() < head.size() + tail.size() || path.compare(0, head.size(), head) != 0 ||
        path.compare(path.size() - tail.size(), tail.size(), tail) != 0)
        return -1;
    const std::string middle = path.substr(head.size(), path.size() - head.size() - tail.size());
    const size_t underscore = middle.find('_');
    const std::string digits = middle.substr(0, underscore);
    const std::string suffix = underscore == std::string::npos ? "" : middle.substr(underscore + 1);
    const auto allDigits = [](const std::string& t) {
        if (t.empty()) return false;
        for (char c : t)
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
        return true;
    };
    if (!allDigits(digits) || (underscore != std::string::npos && !allDigits(suffix))) return -1;
    if (number != nullptr) *number = suffix.empty() ? 0 : std::stoi(suffix);
    return std::stoll(digits);
}
using filespectest::RaisedBy;

// The host program lies at T:\app\prog.exe.
class SupportFiles : public FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        testsupport::SetUpHostProgram(Host());
    }
    void TearDown() override {
        testsupport::TearDownHostProgram();
        FileSpecDrive::TearDown();
    }
};

TEST_F(SupportFiles, FoundBesideTheProgramFirstThenInTheSupportFolder) {
    MakeHostFile("app/Tesmar Solutions/both.txt", "s");
    MakeHostFile("app/both.txt", "b");
    MakeHostFile("app/Tesmar Solutions/only.txt", "s");
    EXPECT_EQ(FindSupportFile("both.txt").GetPath(), "T:\\app\\both.txt");
    EXPECT_EQ(FindSupportFile("only.txt").GetPath(), "T:\\app\\Tesmar Solutions\\only.txt");
    EXPECT_TRUE(SupportFileExists("both.txt"));
    EXPECT_TRUE(SupportFileExists("only.txt"));
}

TEST_F(SupportFiles, AMissingFileIsAnsweredFalseWithoutThrowing) {
    EXPECT_FALSE(SupportFileExists("tesmar.log"));
    // Neither place exists: the support folder's candidate comes back for the caller to test.
    const FileSpec missing = FindSupportFile("tesmar.log");
    EXPECT_FALSE(missing.Exists());
    // A program path that cannot be read is an engine error: still false, no exception.
    win32::SetHostProgramPathForTesting("!");
    EXPECT_FALSE(SupportFileExists("tesmar.log"));
    EXPECT_EQ(RaisedBy([] { (void)FindSupportFile("tesmar.log"); }), "KV_X MFer 2");
    EXPECT_EQ(RaisedBy([] { (void)GetAppSpec(); }), "KV_X MFer 2");
}

// A name found missing is not searched for again while the program's folder and its support folder
// are unchanged; any change of either brings the search back, a folder changed within the last second
// is searched every time, and a search that finds is never skipped.
TEST_F(SupportFiles, AMissingNameIsSearchedForAgainOnlyAfterAChange) {
    int searches = 0;
    bool answer = false;
    const auto search = [&](const char* key) {
        return SearchUnlessKnownMissing("T:\\app\\", key, [&] {
            ++searches;
            return answer;
        });
    };
    // The folder was made just now: every call searches.
    EXPECT_FALSE(search("a"));
    EXPECT_FALSE(search("a"));
    EXPECT_EQ(searches, 2);
    // From here every folder counts as settled (as one last changed long ago does), so that each
    // change is told by the folders' times alone.
    struct KeptAtOnce {
        KeptAtOnce() { win32::SetFolderNamesKeptAtOnceForTesting(true); }
        ~KeptAtOnce() { win32::SetFolderNamesKeptAtOnceForTesting(false); }
    } kept;
    // Each change also gives its folder a modification time of its own: the host may stamp two changes
    // within one tick of its coarse clock alike, and only a settled folder's times tell them apart.
    int64_t stamps = 1'000'000'000;
    const auto changed = [&](const char* folder) {
        const struct timespec times[2] = {{stamps, 0}, {stamps, 0}};
        ++stamps;
        ASSERT_EQ(utimensat(AT_FDCWD, (Host() / folder).c_str(), times, 0), 0) << folder;
    };
    EXPECT_FALSE(search("a"));
    EXPECT_FALSE(search("a"));
    EXPECT_FALSE(search("b"));
    EXPECT_EQ(searches, 4); // "a" once more, "b" once
    // A change of the folder's names.
    MakeHostFile("app/new.txt", "n");
    changed("app");
    EXPECT_FALSE(search("a"));
    EXPECT_FALSE(search("a"));
    EXPECT_EQ(searches, 5);
    // A change of the support folder's names, which the program's folder does not show.
    std::filesystem::create_directories(Host() / "app" / "Tesmar Solutions");
    changed("app");
    changed("app/Tesmar Solutions");
    EXPECT_FALSE(search("a"));
    EXPECT_FALSE(search("a"));
    EXPECT_EQ(searches, 6);
    MakeHostFile("app/Tesmar Solutions/late.txt", "l");
    changed("app/Tesmar Solutions");
    EXPECT_FALSE(search("a"));
    EXPECT_EQ(searches, 7);
    // Found: searched every time.
    answer = true;
    EXPECT_TRUE(search("d"));
    EXPECT_TRUE(search("d"));
    EXPECT_EQ(searches, 9);
    // A search that throws records nothing and passes its exception on.
    answer = false;
    EXPECT_THROW(SearchUnlessKnownMissing("T:\\app\\", "c", []() -> bool { throw std::runtime_error("x"); }),
                 std::runtime_error);
    EXPECT_FALSE(search("c"));
    EXPECT_FALSE(search("c"));
    EXPECT_EQ(searches, 10);

    // Through the support-file lookup: a file put beside the program or in its support folder after it
    // was found missing is found.
    EXPECT_FALSE(SupportFileExists("later.txt"));
    EXPECT_FALSE(SupportFileExists("later.txt"));
    MakeHostFile("app/Tesmar Solutions/later.txt", "l");
    changed("app/Tesmar Solutions");
    EXPECT_TRUE(SupportFileExists("later.txt"));
    EXPECT_FALSE(SupportFileExists("LATER.bin"));
    MakeHostFile("app/LATER.bin", "l");
    changed("app");
    EXPECT_TRUE(SupportFileExists("LATER.bin"));
    std::filesystem::remove(Host() / "app" / "LATER.bin");
    changed("app");
    EXPECT_FALSE(SupportFileExists("LATER.bin"));

    // Two folders asked about in turn keep their answers apart.
    MakeHostFile("other/x.txt", "x");
    const int before = searches;
    for (const char* folder : {"T:\\app\\", "T:\\other\\", "T:\\app\\", "T:\\other\\"}) {
        EXPECT_FALSE(SearchUnlessKnownMissing(folder, "e", [&] {
            ++searches;
            return false;
        }));
    }
    EXPECT_EQ(searches, before + 2);
}

// A name beside the program, or in its support folder, that is there as a link or a shortcut whose target
// is missing is not known to be missing: its target lies elsewhere and may come without either folder
// changing, so each call searches again and finds it once it is there.
TEST_F(SupportFiles, ALinkOrShortcutWhoseTargetIsMissingIsSearchedForAgain) {
    struct KeptAtOnce {
        KeptAtOnce() { win32::SetFolderNamesKeptAtOnceForTesting(true); }
        ~KeptAtOnce() { win32::SetFolderNamesKeptAtOnceForTesting(false); }
    } kept;
    MakeHostFile("data/kept.cfg", "k");
    FileSpec("T:\\data\\kept.cfg").CreateAlias(FileSpec("T:\\app\\short.lnk"));
    std::filesystem::create_directories(Host() / "app" / "Tesmar Solutions");
    FileSpec("T:\\data\\kept.cfg").CreateAlias(FileSpec("T:\\app\\Tesmar Solutions\\inner.lnk"));
    std::filesystem::remove(Host() / "data" / "kept.cfg");
    ASSERT_EQ(symlink((Host() / "data" / "late.cfg").c_str(), (Host() / "app" / "late.cfg").c_str()), 0);
    ASSERT_EQ(symlink((Host() / "data" / "later.cfg").c_str(),
                      (Host() / "app" / "Tesmar Solutions" / "later.cfg").c_str()),
              0);
    // Both folders last changed long ago: a missing answer could be kept from here on.
    for (const char* folder : {"app", "app/Tesmar Solutions"}) {
        const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (Host() / folder).c_str(), times, 0), 0) << folder;
    }
    for (const char* name : {"short.lnk", "inner.lnk", "late.cfg", "later.cfg"}) {
        EXPECT_FALSE(SupportFileExists(name)) << name;
        EXPECT_FALSE(SupportFileExists(name)) << name;
    }
    // The targets appear outside both folders.
    MakeHostFile("data/kept.cfg", "k");
    MakeHostFile("data/late.cfg", "l");
    MakeHostFile("data/later.cfg", "l");
    for (const char* name : {"short.lnk", "inner.lnk", "late.cfg", "later.cfg"})
        EXPECT_TRUE(SupportFileExists(name)) << name;
    // A name with no entry at either place is still kept as missing: it is searched for once.
    int searches = 0;
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(SearchUnlessKnownMissing("T:\\app\\", "absent", [&] {
            ++searches;
            return false;
        }));
    }
    EXPECT_EQ(searches, 1);
}

TEST_F(SupportFiles, ShortcutsAreReplacedByTheirTargets) {
    MakeHostFile("data/real.cfg", "r");
    FileSpec target("T:\\data\\real.cfg");
    target.CreateAlias(FileSpec("T:\\app\\link.lnk"));
    EXPECT_EQ(FindSupportFile("link.lnk").GetPath(), "T:\\data\\real.cfg");
}

TEST_F(SupportFiles, AppSpecAndRelativeSpecs) {
    EXPECT_EQ(GetAppSpec().GetPath(), "T:\\app\\prog.exe");
    FileSpec relative;
    GetAppRelativeSpec("Error Strings", relative);
    EXPECT_EQ(relative.GetStoredPath(), "T:\\app\\Error Strings");
}

TEST_F(SupportFiles, FolderTreesAreMadeAndEmptiedButTheFolderStays) {
    CreateFolderTree("T:\\a\\b\\c");
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "a/b/c"));
    CreateFolderIfMissing("T:\\a\\b\\c"); // already there: nothing happens
    MakeHostFile("a/b/c/f.txt", "x");
    MakeHostFile("a/g.txt", "x");
    FileSpec top("T:\\a");
    EmptyFolder(top);
    EXPECT_TRUE(std::filesystem::is_directory(Host() / "a"));
    EXPECT_TRUE(std::filesystem::is_empty(Host() / "a"));
    MakeHostFile("z/y.txt", "x");
    FileSpec z("T:\\z");
    RemoveTreeOf(z);
    EXPECT_FALSE(std::filesystem::exists(Host() / "z"));
}

TEST_F(SupportFiles, UniqueNamesUseTheClockThenNumbers) {
    MakeHostFile("tmp/keep.txt", "x");
    const FileSpec folder("T:\\tmp");
    const uint32_t before = static_cast<uint32_t>(GetMilliseconds()) / 100u;
    FileSpec first;
    MakeUniqueFileSpec(folder, first, "clip", "mpg");
    const uint32_t after = static_cast<uint32_t>(GetMilliseconds()) / 100u;
    const std::string name = first.GetPath();
    int number = -1;
    const int64_t stamp = StampOf(name, "T:\\tmp\\clip-", ".mpg", &number);
    ASSERT_GE(stamp, 0) << name;
    EXPECT_EQ(number, 0);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    // The name is claimed: the file is there, empty.
    EXPECT_TRUE(first.Exists());
    EXPECT_EQ(first.GetSize(), 0u);

    // Names that are taken are numbered on, from the same clock stem.
    const std::string stem = "T:\\tmp\\clip-" + std::to_string(stamp);
    FileSpec second;
    FileSpec third;
    MakeUniqueFileSpec(folder, second, "clip", "mpg");
    MakeUniqueFileSpec(folder, third, "clip", "mpg");
    if (static_cast<uint32_t>(GetMilliseconds()) / 100u == stamp) {
        EXPECT_EQ(second.GetPath(), stem + "_1.mpg");
        EXPECT_EQ(third.GetPath(), stem + "_2.mpg");
    }
    EXPECT_NE(second.GetPath(), first.GetPath());
    EXPECT_NE(third.GetPath(), second.GetPath());

    // Neither prefix nor extension.
    FileSpec bare;
    MakeUniqueFileSpec(folder, bare, nullptr, nullptr);
    EXPECT_GE(StampOf(bare.GetPath(), "T:\\tmp\\-", ""), 0) << bare.GetPath();
}

TEST_F(SupportFiles, APlantedLinkIsNeverFollowed) {
    // Another user's link at every name the clock may give in the next seconds: creation must
    // refuse them and move on, and the link's target must stay untouched.
    MakeHostFile("tmp/keep.txt", "x");
    MakeHostFile("victim.txt", "secret");
    const uint32_t now = static_cast<uint32_t>(GetMilliseconds()) / 100u;
    for (uint32_t t = now; t < now + 50; ++t) {
        const auto link = Host() / "tmp" / ("job-" + std::to_string(t) + ".tmp");
        ASSERT_EQ(symlink((Host() / "victim.txt").c_str(), link.c_str()), 0);
        const auto dangling = Host() / "tmp" / ("job-" + std::to_string(t) + "_1.tmp");
        ASSERT_EQ(symlink((Host() / "nowhere.txt").c_str(), dangling.c_str()), 0);
    }
    FileSpec made;
    MakeUniqueFileSpec(FileSpec("T:\\tmp"), made, "job", "tmp");
    int number = -1;
    EXPECT_GE(StampOf(made.GetPath(), "T:\\tmp\\job-", ".tmp", &number), 0) << made.GetPath();
    EXPECT_EQ(number, 2);
    EXPECT_FALSE(std::filesystem::exists(Host() / "nowhere.txt"));
    EXPECT_EQ(ReadAll("T:\\victim.txt"), "secret");
}

TEST_F(SupportFiles, TheTemporaryFolderIsPrivateToTheUser) {
    const std::filesystem::path root = top_ / "tmproot";
    std::filesystem::create_directories(root);
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old != nullptr ? old : "";
    setenv("TMPDIR", root.c_str(), 1);
    const FileSpec temp = GetTempFolderSpec();
    const std::filesystem::path made = root / ("corvane-tmp-" + std::to_string(getuid()));
    struct stat st {};
    ASSERT_EQ(lstat(made.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(temp.GetPath(), win32::HostPathToDriveC(made.string()));
    EXPECT_TRUE(temp.Exists());

    // Opened up to others, or replaced by a link, it is refused: no temporary folder at all.
    chmod(made.c_str(), 0777);
    EXPECT_EQ(RaisedBy([] { (void)GetTempFolderSpec(); }), "KV_X MFer -16019");
    std::filesystem::remove(made);
    std::filesystem::create_directories(root / "elsewhere");
    ASSERT_EQ(symlink((root / "elsewhere").c_str(), made.c_str()), 0);
    EXPECT_EQ(RaisedBy([] { (void)GetTempFolderSpec(); }), "KV_X MFer -16019");
    if (old != nullptr) {
        setenv("TMPDIR", saved.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

TEST_F(SupportFiles, TypeAndCreatorOnlyWhereTheVolumeKeepsThem) {
    MakeHostFile("f.bin", "x");
    SetFileTypeCreator("T:\\f.bin", 0x4D504547, 0x544D5352); // 'MPEG', 'TMSR'
    uint32_t type = 0;
    uint32_t creator = 0;
    FileSpec("T:\\f.bin").GetTypeCreator(type, creator);
    EXPECT_EQ(type, 0x4D504547u);
    EXPECT_EQ(creator, 0x544D5352u);
    MapFatDrive('F');
    MakeHostFile("../fatF/g.bin", "x");
    SetFileTypeCreator(std::string("F:\\g.bin"), 0x4D504547, 0x544D5352);
    FileSpec("F:\\g.bin").GetTypeCreator(type, creator);
    EXPECT_EQ(type, 0x3F3F3F3Fu);
    EXPECT_GT(GetVolumeSpaceOfPath("T:\\f.bin"), 0u);
}

} // namespace
