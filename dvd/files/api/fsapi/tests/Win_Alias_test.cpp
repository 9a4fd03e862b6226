// Tests of shortcut aliases and the Macintosh metadata streams of the local Windows directory entries.
#include "dvd/files/api/fsapi/WinDirEntry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "dvd/files/api/fsapi/WinVolume.h"
#include "dvd/files/api/fsapi/tests/FsTestOutput.h"
#include "outside/win32/LastError.h"
#include "outside/win32/shell/ShellLink.h"
#include "outside/win32/tests/Files_TestDrive.h"

namespace {

using fstest::Silently;

// The stream's first 16 bytes as the format defines them.
const uint8_t kAfpHeader[16] = {0x41, 0x46, 0x50, 0x00, 0x00, 0x00, 0x01, 0x00,
                                0x53, 0x23, 0x01, 0x00, 0x00, 0x00, 0x00, 0x80};

// Takes the characters only, with no terminator, so Bytes("data") is four bytes and compares equal
// to what Content reads from a four-byte file.
std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Selects the entry class inside a loop, so one table of rows runs against both classes in one
// process and on one drive. Files left behind by the first class are therefore visible to the
// second, and several tests remove them between rounds.
enum class Twin { Win98, Ntfs };
const char* TwinName(Twin twin) {
    return twin == Twin::Win98 ? "WIN98_DIR_ENTRY" : "NTFS_DIR_ENTRY";
}

// A temporary folder mapped as T: (NTFS unless a test maps it otherwise), with the local back
// ends installed.
class WinAlias : public win32::filetest::TestDrive {
protected:
    // Drive T: is mapped before any test body runs; a test that needs another kind of drive maps
    // T: again over this one before it makes its entries.
    void SetUp() override {
        TestDrive::SetUp();
        InstallWindowsFileSystems();
    }

    // An entry of the twin for the path on drive T:, marked existing when Windows finds it.
    static FsHandle Entry(Twin twin, const char* path) {
        // The existence flag is sampled once, here. A file that appears later does not change it,
        // so a test that creates a file and wants to use it through an entry has to ask for a
        // fresh one.
        if (twin == Twin::Win98) {
            const bool exists = win32::GetFileAttributesA(path) != win32::kInvalidFileAttributes;
            // Entry and volume are handed over as raw pointers and nothing here deletes them. Two
            // entries from this helper never share a volume object, although both stand for T:, so
            // operations between them must not depend on that.
            auto* entry = new WIN98_DIR_ENTRY();
            (void)entry->init(path, new WIN98_VOLUME('T'), exists);
            return FsHandle(kVolumeTypeWin98, entry);
        }
        // Widens char by char, one UTF-16 unit for each byte. That is correct for ASCII only,
        // which the paths in these tests are.
        const std::u16string wide(path, path + std::strlen(path));
        const bool exists =
            win32::GetFileAttributesW((u"\\\\?\\" + wide).c_str()) != win32::kInvalidFileAttributes;
        auto* entry = new NTFS_DIR_ENTRY();
        (void)entry->init(wide.c_str(), new NTFS_VOLUME('T'), exists);
        return FsHandle(kVolumeTypeNtfs, entry);
    }

    // Uses EXPECT, not ASSERT, because the helper returns a value. The zero-filled buffer is a
    // valid empty string from the start, so a getPath that writes nothing yields "" and not stray
    // memory.
    static std::string PathOf(FsHandle& entry) {
        char path[1024] = {};
        EXPECT_EQ(entry.getPath(sizeof path, path), 0);
        return path;
    }

    // The bytes of a file or named stream; empty when it cannot be opened.
    static std::vector<uint8_t> Content(const char* path) {
        const win32::Handle file = win32::CreateFileA(path, win32::kGenericRead, win32::kFileShareRead,
                                                      nullptr, win32::kOpenExisting, 0, nullptr);
        // A file that cannot be opened and an empty one both give an empty vector, so tests that
        // need to prove absence ask GetFileAttributesA instead.
        if (file == win32::kInvalidHandleValue) return {};
        // One read of at most 4096 bytes; anything longer would be cut without notice. The files
        // compared through this helper have to stay below that.
        std::vector<uint8_t> bytes(4096);
        uint32_t read = 0;
        win32::ReadFile(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &read, nullptr);
        win32::CloseHandle(file);
        bytes.resize(read);
        return bytes;
    }

    // Replaces the old content completely, as kCreateAlways truncates. A path such as
    // "T:\f.txt:Afp_AfpInfo" writes a named stream and leaves the main data alone. A failed ASSERT
    // leaves only this helper; the calling test goes on.
    static void Store(const char* path, const std::vector<uint8_t>& bytes) {
        const win32::Handle file =
            win32::CreateFileA(path, win32::kGenericWrite, 0, nullptr, win32::kCreateAlways,
                               win32::kFileAttributeNormal, nullptr);
        ASSERT_NE(file, win32::kInvalidHandleValue) << path << " error " << win32::GetLastError();
        uint32_t written = 0;
        ASSERT_TRUE(
            win32::WriteFile(file, bytes.data(), static_cast<uint32_t>(bytes.size()), &written, nullptr));
        win32::CloseHandle(file);
    }
};

// The 8-bit class accepts the extension in any mix of cases, while the wide class takes ".lnk" and
// ".LNK" but refuses ".Lnk" and ".lNK". Neither looks at what the path refers to.
TEST_F(WinAlias, IsAliasLooksOnlyAtTheExtensionWithEachTwinsCaseRule) {
    // This folder is the only row present on disk. It still counts as an alias, and the missing
    // "a.lnk" does too, so neither file type nor existence enters the answer.
    std::filesystem::create_directories(Host() / "folder.lnk");
    struct Row {
        const char* path;
        bool win98;
        bool ntfs;
    };
    // "a.lnk.txt" and "folder.lnk\x" pin down that only the last extension of the last path
    // component counts: the first ends in "txt", the second has no extension at all.
    const Row rows[] = {
        {"T:\\a.lnk", true, true},       {"T:\\a.LNK", true, true},      {"T:\\a.Lnk", true, false},
        {"T:\\a.lNK", true, false},      {"T:\\a.txt", false, false},    {"T:\\noext", false, false},
        {"T:\\a.lnk.txt", false, false}, {"T:\\folder.lnk", true, true}, {"T:\\folder.lnk\\x", false, false},
        {"T:\\a.lnk2", false, false},
    };
    for (const Row& row : rows) {
        for (const Twin twin : {Twin::Win98, Twin::Ntfs}) {
            FsHandle entry = Entry(twin, row.path);
            // Starts as the opposite of the expected answer, so a call that returns 0 without
            // writing its output fails the row.
            bool alias = !(twin == Twin::Win98 ? row.win98 : row.ntfs);
            EXPECT_EQ(entry.isAlias(&alias), 0);
            EXPECT_EQ(alias, twin == Twin::Win98 ? row.win98 : row.ntfs) << row.path << " " << TwinName(twin);
        }
    }
}

// getAlias succeeds and clears the string for a real shortcut as well as for an entry without a
// volume. That sets it apart from isAlias and resolveAlias, which answer -16041 when there is no
// volume.
TEST_F(WinAlias, GetAliasIsAlwaysEmptyEvenWithoutAVolume) {
    MakeFile("T:\\t.txt", "target");
    for (const Twin twin : {Twin::Win98, Twin::Ntfs}) {
        FsHandle target = Entry(twin, "T:\\t.txt");
        FsHandle shortcut = Entry(twin, "T:\\s.lnk");
        ASSERT_EQ(shortcut.createAliasFile(target), 0);
        std::string alias = "old";
        EXPECT_EQ(shortcut.getAlias(&alias), 0);
        EXPECT_EQ(alias, "");
        // Both rounds use the same shortcut name. Left in place, it would make the second class
        // refuse to create its own, as an existing name gives -16027.
        ASSERT_EQ(shortcut.remove(), 0);
    }
    WIN98_DIR_ENTRY loose;
    std::string alias = "old";
    EXPECT_EQ(loose.getAlias(&alias), 0);
    EXPECT_EQ(alias, "");
    NTFS_DIR_ENTRY wide;
    // Set again because the call before has cleared it; otherwise the check on the wide class
    // would pass without any work done.
    alias = "old";
    EXPECT_EQ(wide.getAlias(&alias), 0);
    EXPECT_EQ(alias, "");
}

TEST_F(WinAlias, AMadeShortcutResolvesBackToItsTarget) {
    std::filesystem::create_directories(Host() / "dir");
    MakeFile("T:\\dir\\target.txt", "target");
    for (const Twin twin : {Twin::Win98, Twin::Ntfs}) {
        SCOPED_TRACE(TwinName(twin));
        FsHandle target = Entry(twin, "T:\\dir\\target.txt");
        FsHandle shortcut = Entry(twin, "T:\\made.lnk");
        ASSERT_EQ(shortcut.createAliasFile(target), 0);
        // The entry was made before the file, so its flag was sampled as false. Creating the
        // shortcut writes the file but does not refresh the flag, which is why the disk is asked
        // directly below.
        bool exists = true;
        EXPECT_EQ(shortcut.exists(&exists), 0);
        EXPECT_FALSE(exists); // the entry's flag is left as it was
        EXPECT_NE(win32::GetFileAttributesA("T:\\made.lnk"), win32::kInvalidFileAttributes);

        // Reads the file through the shell link class and not through resolveAlias, so an error
        // made the same way in writing and in resolving cannot hide itself.
        win32::ShellLink link;
        ASSERT_EQ(link.Load(u"T:\\made.lnk", win32::kStgmRead), win32::kSOk);
        char text[260] = {};
        EXPECT_EQ(link.GetDescription(text, sizeof text), win32::kSOk);
        EXPECT_STREQ(text, "Shortcut file");
        EXPECT_EQ(link.GetPath(text, sizeof text, 0), win32::kSOk);
        EXPECT_STREQ(text, "T:\\dir\\target.txt");

        // A new entry samples the disk again and is marked existing, unlike the one that created
        // the file.
        FsHandle reopened = Entry(twin, "T:\\made.lnk");
        FsHandle resolved;
        ASSERT_EQ(reopened.resolveAlias(resolved), 0);
        ASSERT_FALSE(resolved.empty());
        EXPECT_EQ(PathOf(resolved), "T:\\dir\\target.txt");
        EXPECT_EQ(resolved.get()->getReferenceCount(), 1); // the handle's only
        // Frees the name for the second class, whose createAliasFile refuses a shortcut that
        // already exists.
        ASSERT_EQ(reopened.remove(), 0);
    }
}

// The path stored in the link is stale by the time it is resolved. The expected result is the new
// location, so resolving has to do more than hand back the stored text.
TEST_F(WinAlias, ResolvingFindsAMovedTarget) {
    std::filesystem::create_directories(Host() / "old");
    MakeFile("T:\\old\\moved.txt", "target");
    FsHandle target = Entry(Twin::Ntfs, "T:\\old\\moved.txt");
    FsHandle shortcut = Entry(Twin::Ntfs, "T:\\m.lnk");
    ASSERT_EQ(shortcut.createAliasFile(target), 0);
    std::filesystem::create_directories(Host() / "new");
    ASSERT_TRUE(win32::MoveFileExA("T:\\old\\moved.txt", "T:\\new\\moved.txt", 0));
    FsHandle resolved;
    // The alias entry is a temporary that dies at the end of this statement, while the resolved
    // entry is used afterwards; the result must not depend on the life of the entry it came from.
    ASSERT_EQ(Entry(Twin::Ntfs, "T:\\m.lnk").resolveAlias(resolved), 0);
    EXPECT_EQ(PathOf(resolved), "T:\\new\\moved.txt");
}

TEST_F(WinAlias, ResolveOfAnEntryThatIsNoAliasGivesNotFoundWithoutStoringIt) {
    MakeFile("T:\\a.txt", "a");
    for (const Twin twin : {Twin::Win98, Twin::Ntfs}) {
        FsHandle entry = Entry(twin, "T:\\a.txt");
        // Plants a stored result first. Reading 0 afterwards then proves that resolveAlias
        // replaced it, although the call itself returned -16019.
        entry.get()->setRetval(-16000, true);
        FsHandle resolved;
        EXPECT_EQ(entry.resolveAlias(resolved), -16019);
        EXPECT_TRUE(resolved.empty());
        EXPECT_EQ(entry.get()->getRetval(), 0) << TwinName(twin); // the checked call, not -16019
    }
}

// Failures from the shell are passed on as they are, without translation into the -160xx range,
// and are also kept as the entry's stored result. An entry that is no alias behaves differently:
// there the code is only returned.
TEST_F(WinAlias, BadShortcutFilesGiveTheirShellResultAsANegativeCode) {
    std::vector<uint8_t> valid;
    {
        MakeFile("T:\\t.txt", "t");
        FsHandle shortcut = Entry(Twin::Ntfs, "T:\\valid.lnk");
        ASSERT_EQ(shortcut.createAliasFile(Entry(Twin::Ntfs, "T:\\t.txt")), 0);
        valid = Content("T:\\valid.lnk");
        // A shell link header is 76 bytes long, so this guarantees that the cut at 40 below falls
        // inside the header and that the iterator range stays within the vector.
        ASSERT_GT(valid.size(), 76u);
    }
    std::vector<uint8_t> cut(valid.begin(), valid.begin() + 40);
    std::vector<uint8_t> wrongSize = valid;
    // The first byte is the low byte of the little-endian header size, 0x4C (76) in a valid link.
    // Changing it alone leaves the rest of the file correct, so the size check must be what
    // refuses it.
    wrongSize[0] = 0x50; // header size
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        bool present;
        int32_t result;
    };
    // The casts keep the bit pattern and turn the unsigned constant into the signed result:
    // 0x80004005 becomes -2147467259 and 0x80070002 becomes -2147024894, hence negative codes.
    const Row rows[] = {
        {"empty", {}, true, static_cast<int32_t>(0x80004005)},
        {"text", Bytes("not a shortcut at all, just text"), true, static_cast<int32_t>(0x80004005)},
        {"cut header", cut, true, static_cast<int32_t>(0x80004005)},
        {"wrong header size", wrongSize, true, static_cast<int32_t>(0x80004005)},
        {"missing file", {}, false, static_cast<int32_t>(0x80070002)},
    };
    for (const Row& row : rows) {
        for (const Twin twin : {Twin::Win98, Twin::Ntfs}) {
            SCOPED_TRACE(std::string(row.name) + " " + TwinName(twin));
            // The file of the previous row is still there, so the "missing file" row has to delete
            // it. The result is ignored because in the second round it is already gone.
            if (row.present) {
                Store("T:\\bad.lnk", row.bytes);
            } else {
                win32::DeleteFileA("T:\\bad.lnk");
            }
            FsHandle entry = Entry(twin, "T:\\bad.lnk");
            FsHandle resolved;
            EXPECT_EQ(Silently([&] { return entry.resolveAlias(resolved); }), row.result);
            EXPECT_TRUE(resolved.empty());
            EXPECT_EQ(entry.get()->getRetval(), row.result);
        }
    }
}

TEST_F(WinAlias, CreateAliasFileRefusesMissingTargetsExistingNamesAndOtherClasses) {
    MakeFile("T:\\t.txt", "t");
    MakeFile("T:\\taken.lnk", "x");
    struct Row {
        const char* name;
        const char* targetPath;
        bool targetOtherTwin;
        bool nullTarget;
        const char* shortcutPath;
        int32_t result;
    };
    // The third row breaks two rules at once and expects -16019, which fixes the order of the
    // checks: the target's existence is tested before the shortcut's name.
    const Row rows[] = {
        {"missing target", "T:\\missing.txt", false, false, "T:\\n1.lnk", -16019},
        {"existing shortcut", "T:\\t.txt", false, false, "T:\\taken.lnk", -16027},
        {"missing target before existing name", "T:\\missing.txt", false, false, "T:\\taken.lnk", -16019},
        {"other class", "T:\\t.txt", true, false, "T:\\n2.lnk", -16071},
        {"no target", nullptr, false, true, "T:\\n3.lnk", -16071},
    };
    for (const Row& row : rows) {
        for (const Twin twin : {Twin::Win98, Twin::Ntfs}) {
            SCOPED_TRACE(std::string(row.name) + " " + TwinName(twin));
            // Swaps the class of the target only, so both directions are covered: an 8-bit
            // shortcut to a wide target and the reverse.
            const Twin targetTwin =
                row.targetOtherTwin ? (twin == Twin::Win98 ? Twin::Ntfs : Twin::Win98) : twin;
            // The "no target" row has a null path, which Entry must not see because it takes the
            // string's length. An empty handle is passed instead.
            FsHandle target = row.nullTarget ? FsHandle() : Entry(targetTwin, row.targetPath);
            FsHandle shortcut = Entry(twin, row.shortcutPath);
            EXPECT_EQ(Silently([&] { return shortcut.createAliasFile(target); }), row.result);
            EXPECT_EQ(shortcut.get()->getRetval(), row.result);
        }
    }
    EXPECT_EQ(win32::GetFileAttributesA("T:\\n1.lnk"), win32::kInvalidFileAttributes);

    // A target whose 8-bit path does not fit 260 bytes would be cut: refused, nothing written.
    const std::string folder(130, 'f'); // the path is 3 + 2 * 131 + 8 = 273 bytes
    // Made through the host folder, with forward slashes, so creating the deep file does not
    // depend on how drive T: treats long paths.
    MakeHostFile(folder + "/" + folder + "/deep.txt", "deep");
    const std::string deep = "T:\\" + folder + "\\" + folder + "\\deep.txt";
    FsHandle shortcut = Entry(Twin::Ntfs, "T:\\deep.lnk");
    EXPECT_EQ(Silently([&] { return shortcut.createAliasFile(Entry(Twin::Ntfs, deep.c_str())); }), -16021);
    EXPECT_EQ(win32::GetFileAttributesA("T:\\deep.lnk"), win32::kInvalidFileAttributes);
    EXPECT_EQ(win32::GetFileAttributesA("T:\\n2.lnk"), win32::kInvalidFileAttributes);
    // Two rows in both classes were refused on this name. The content is still "x", so the refusal
    // comes before the file is opened for writing.
    EXPECT_EQ(Content("T:\\taken.lnk"), Bytes("x"));
}

// The shortcut is a real shell link: an independent reader finds the target and the description.
TEST_F(WinAlias, OutsideReaderSeesTheTargetAndDescription) {
    // A missing tool fails the test instead of skipping it, so a machine without it cannot report
    // success by accident.
    ASSERT_EQ(std::system("command -v lnkinfo > /dev/null 2>&1"), 0)
        << "lnkinfo (liblnk-utils) is not installed";
    std::filesystem::create_directories(Host() / "dir");
    MakeFile("T:\\dir\\target.txt", "target");
    FsHandle shortcut = Entry(Twin::Ntfs, "T:\\outside.lnk");
    ASSERT_EQ(shortcut.createAliasFile(Entry(Twin::Ntfs, "T:\\dir\\target.txt")), 0);
    // The single quotes protect spaces in the temporary folder's name, and error text is folded
    // into the output so that it appears in the failure messages below.
    const std::string command = "lnkinfo '" + (Host() / "outside.lnk").string() + "' 2>&1";
    std::string output;
    // If the pipe cannot be opened, the output stays empty and both searches below fail, so this
    // case needs no check of its own. Chunks are joined before searching, so a text split between
    // two reads is still found.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[512];
        while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) output += chunk;
        pclose(pipe);
    }
    EXPECT_NE(output.find("T:\\dir\\target.txt"), std::string::npos) << output;
    EXPECT_NE(output.find("Shortcut file"), std::string::npos) << output;
}

TEST_F(WinAlias, FinderInformationRoundTripsAndTheStreamStartsWithTheHeader) {
    MakeFile("T:\\f.txt", "data");
    uint8_t finder[16];
    uint8_t extended[16];
    // The two blocks use separate ranges, 0x10 to 0x1F and 0xE0 to 0xEF, so swapped or shifted
    // halves cannot compare equal.
    for (int i = 0; i < 16; ++i) {
        finder[i] = static_cast<uint8_t>(0x10 + i);
        extended[i] = static_cast<uint8_t>(0xE0 + i);
    }
    for (const Twin twin : {Twin::Win98, Twin::Ntfs}) {
        SCOPED_TRACE(TwinName(twin));
        // Gives each class a file without the stream, so what is read back was written by that
        // class. In the first round there is nothing to delete, and the result is ignored.
        win32::DeleteFileA("T:\\f.txt:Afp_AfpInfo");
        FsHandle entry = Entry(twin, "T:\\f.txt");
        EXPECT_EQ(entry.setFinderInfo(finder, extended), 0);
        // Reading fills 32 bytes although writing takes 16: the second half comes back as zeros. A
        // caller that offers only 16 bytes here would be overrun.
        uint8_t readFinder[32];
        uint8_t readExtended[16];
        std::memset(readFinder, 0xEE, sizeof readFinder);
        std::memset(readExtended, 0xEE, sizeof readExtended);
        EXPECT_EQ(entry.getFinderInfo(readFinder, readExtended), 0);
        EXPECT_EQ(std::memcmp(readFinder, finder, 16), 0);
        EXPECT_EQ(std::vector<uint8_t>(readFinder + 16, readFinder + 32), std::vector<uint8_t>(16, 0));
        EXPECT_EQ(std::memcmp(readExtended, extended, 16), 0);

        // The stream is 48 bytes: header at 0, Finder information at 16, extended information at
        // 32.
        std::vector<uint8_t> expected(kAfpHeader, kAfpHeader + 16);
        expected.insert(expected.end(), finder, finder + 16);
        expected.insert(expected.end(), extended, extended + 16);
        EXPECT_EQ(Content("T:\\f.txt:Afp_AfpInfo"), expected);
        EXPECT_EQ(Content("T:\\f.txt"), Bytes("data")); // the data is untouched
    }
}

TEST_F(WinAlias, FinderInformationKeepsTheTailOfALongerStream) {
    MakeFile("T:\\f.txt", "data");
    // 60 bytes are longer than the 48 that a full write covers, and 0xAB differs from the header,
    // so the result shows exactly which parts were replaced.
    Store("T:\\f.txt:Afp_AfpInfo", std::vector<uint8_t>(60, 0xAB));
    uint8_t finder[16];
    std::memset(finder, 0x33, sizeof finder);
    FsHandle entry = Entry(Twin::Ntfs, "T:\\f.txt");
    // A null second argument means that the extended information is left as it is, not that it is
    // zeroed.
    EXPECT_EQ(entry.setFinderInfo(finder, nullptr), 0);
    std::vector<uint8_t> expected(kAfpHeader, kAfpHeader + 16);
    // Bytes 0 to 15 become a fresh header, 16 to 31 the new information, and the remaining 60 - 32
    // = 28 stay as they were.
    expected.insert(expected.end(), 16, 0x33);
    expected.insert(expected.end(), 28, 0xAB); // extended information and the rest kept
    EXPECT_EQ(Content("T:\\f.txt:Afp_AfpInfo"), expected);
}

TEST_F(WinAlias, ShortOrMissingFinderStreamsReadAsZerosWithSuccess) {
    MakeFile("T:\\f.txt", "data");
    std::vector<uint8_t> twenty(kAfpHeader, kAfpHeader + 16);
    twenty.insert(twenty.end(), {1, 2, 3, 4});
    struct Row {
        const char* name;
        bool present;
        std::vector<uint8_t> stream;
        std::vector<uint8_t> finder;   // first 16 bytes read
        std::vector<uint8_t> extended; // 16 bytes read
    };
    // The Finder information starts at offset 16, so a ten-byte stream never reaches it and reads
    // as zeros. Twenty bytes supply the header and four bytes of information; the other twelve and
    // the extended block are filled with zeros.
    const Row rows[] = {
        {"no stream", false, {}, std::vector<uint8_t>(16, 0), std::vector<uint8_t>(16, 0)},
        {"empty stream", true, {}, std::vector<uint8_t>(16, 0), std::vector<uint8_t>(16, 0)},
        {"ten bytes", true, std::vector<uint8_t>(10, 9), std::vector<uint8_t>(16, 0),
         std::vector<uint8_t>(16, 0)},
        {"twenty bytes",
         true,
         twenty,
         {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         std::vector<uint8_t>(16, 0)},
    };
    for (const Row& row : rows) {
        for (const Twin twin : {Twin::Win98, Twin::Ntfs}) {
            SCOPED_TRACE(std::string(row.name) + " " + TwinName(twin));
            // The stream of the previous row or class would otherwise survive into a row that
            // expects none.
            win32::DeleteFileA("T:\\f.txt:Afp_AfpInfo");
            if (row.present) Store("T:\\f.txt:Afp_AfpInfo", row.stream);
            FsHandle entry = Entry(twin, "T:\\f.txt");
            uint8_t finder[32];
            uint8_t extended[16];
            // The 0xEE fill makes bytes that the call forgot to write stand out from the zeros it
            // should produce.
            std::memset(finder, 0xEE, sizeof finder);
            std::memset(extended, 0xEE, sizeof extended);
            EXPECT_EQ(entry.getFinderInfo(finder, extended), 0);
            EXPECT_EQ(std::vector<uint8_t>(finder, finder + 16), row.finder);
            EXPECT_EQ(std::vector<uint8_t>(finder + 16, finder + 32), std::vector<uint8_t>(16, 0));
            EXPECT_EQ(std::vector<uint8_t>(extended, extended + 16), row.extended);
        }
    }
}

TEST_F(WinAlias, WithoutNamedStreamsFinderInformationIsZerosAndWritingDoesNothing) {
    win32::DriveConfig fat = Config();
    fat.fileSystemName = "FAT";
    // Setting the flags to this one value drops the others, named streams among them. The rest of
    // the configuration is kept from the fixture's drive.
    fat.fileSystemFlags = win32::kFileCasePreservedNames;
    ASSERT_TRUE(win32::MapDrive('T', fat));
    MakeFile("T:\\f.txt", "data");
    uint8_t finder[16];
    std::memset(finder, 0x44, sizeof finder);
    for (const Twin twin : {Twin::Win98, Twin::Ntfs}) {
        FsHandle entry = Entry(twin, "T:\\f.txt");
        // Reports success although nothing is stored, so a caller cannot tell from the result
        // whether the information was kept; only reading back shows zeros.
        EXPECT_EQ(entry.setFinderInfo(finder, finder), 0);
        uint8_t read[32];
        uint8_t extended[16];
        std::memset(read, 0xEE, sizeof read);
        std::memset(extended, 0xEE, sizeof extended);
        EXPECT_EQ(entry.getFinderInfo(read, extended), 0);
        EXPECT_EQ(std::vector<uint8_t>(read, read + 32), std::vector<uint8_t>(32, 0));
        EXPECT_EQ(std::vector<uint8_t>(extended, extended + 16), std::vector<uint8_t>(16, 0));
        EXPECT_EQ(Content("T:\\f.txt"), Bytes("data"));
    }
}

TEST_F(WinAlias, ResourceForkSizeIsTheStreamsSize) {
    MakeFile("T:\\plain.txt", "data");
    MakeFile("T:\\fork.txt", "data");
    Store("T:\\fork.txt:Afp_Resource", std::vector<uint8_t>(1234, 7));
    std::filesystem::create_directories(Host() / "folder");
    struct Row {
        const char* path;
        int32_t result;
        uint64_t size;
    };
    // A file without the stream is an ordinary case, size 0 with success, while a folder is an
    // error. The size is set to 0 in both, which the starting value of 99 below makes visible.
    const Row rows[] = {
        {"T:\\plain.txt", 0, 0},
        {"T:\\fork.txt", 0, 1234},
        {"T:\\folder", -16062, 0},
    };
    for (const Row& row : rows) {
        for (const Twin twin : {Twin::Win98, Twin::Ntfs}) {
            SCOPED_TRACE(std::string(row.path) + " " + TwinName(twin));
            FsHandle entry = Entry(twin, row.path);
            uint64_t size = 99;
            EXPECT_EQ(Silently([&] { return entry.getRsrcLogicalSize(&size); }), row.result);
            EXPECT_EQ(size, row.size);
        }
    }
}

TEST_F(WinAlias, ResourceForkOpensAsAChannel) {
    MakeFile("T:\\fork.txt", "data");
    Store("T:\\fork.txt:Afp_Resource", Bytes("resource bytes"));
    FsHandle entry = Entry(Twin::Ntfs, "T:\\fork.txt");
    // The flag redirects the open to the stream of the same path: the expected bytes are those of
    // the stream, not the "data" in the file itself.
    uint32_t mode = kWinOpenRead | kWinOpenResourceFork;
    FsChannelHandle channel;
    ASSERT_EQ(entry.open(&mode, channel), 0);
    char buffer[32] = {};
    uint32_t count = 0;
    // Asks for 32 bytes where the stream holds 14. A short read is a success, and only the count
    // tells how much of the buffer is valid.
    ASSERT_EQ(channel.read(buffer, sizeof buffer, &count, 0, nullptr), 0);
    EXPECT_EQ(std::string(buffer, count), "resource bytes");
}

// A default-constructed entry that was never initialised has no volume. Each of these calls must
// notice that and still leave its outputs in a defined state: false, null or zeros.
TEST_F(WinAlias, OperationsOfAnEntryWithoutVolumeAnswerNotInitialized) {
    for (const Twin twin : {Twin::Win98, Twin::Ntfs}) {
        std::unique_ptr<BASE_DIR_ENTRY> entry;
        if (twin == Twin::Win98) {
            entry = std::make_unique<WIN98_DIR_ENTRY>();
        } else {
            entry = std::make_unique<NTFS_DIR_ENTRY>();
        }
        entry->setQuiet(true);
        bool alias = true;
        EXPECT_EQ(entry->isAlias(&alias), -16041);
        EXPECT_FALSE(alias);
        // Starts as a valid pointer, so the null expected afterwards must have been written by the
        // failing call.
        BASE_DIR_ENTRY* target = entry.get();
        EXPECT_EQ(entry->resolveAlias(&target), -16041);
        EXPECT_EQ(target, nullptr);
        uint8_t finder[32];
        std::memset(finder, 0xEE, sizeof finder);
        EXPECT_EQ(entry->getFinderInfo(finder, nullptr), -16041);
        EXPECT_EQ(std::vector<uint8_t>(finder, finder + 32), std::vector<uint8_t>(32, 0));
        EXPECT_EQ(entry->setFinderInfo(finder, nullptr), -16041);
        uint64_t size = 5;
        EXPECT_EQ(entry->getRsrcLogicalSize(&size), -16041);
        EXPECT_EQ(size, 0u);
        // The target is null too, which gives -16071 on a proper entry. Receiving -16041 shows
        // that the volume is checked first.
        EXPECT_EQ(entry->createAliasFile(nullptr), -16041);
    }
}

} // namespace
