// Tests of whole-file operations over real files of the mapped drive: copies with their progress
// calls, cancels, refusals and failures (a full drive among them), dates and attributes carried
// over, the read-only test, renames, creation and deletion of files and directories.
#include "FileAccessSupport.h"

#include "foundation/file/FileAccess.h"
#include "foundation/file/FileOperations.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/frame/Memory.h"
#include "foundation/toolbox/FileManager.h"

#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace ef = elvast::file;

// What a progress routine saw and what it answers.
struct ProgressLog {
    std::vector<uint64_t> steps;
    std::vector<uint64_t> totals;
    int32_t answer = 0;
};

int32_t RecordCopyProgress(uint32_t totalLow, uint32_t totalHigh, uint32_t stepLow, uint32_t stepHigh,
                           void* user) {
    auto* log = static_cast<ProgressLog*>(user);
    log->totals.push_back(uint64_t(totalHigh) << 32 | totalLow);
    log->steps.push_back(uint64_t(stepHigh) << 32 | stepLow);
    return log->answer;
}

std::string SeededBytes(size_t size) {
    std::mt19937 random(20261220);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

uint64_t TimeValue(const win32::FileTime& time) {
    return uint64_t(time.highDateTime) << 32 | time.lowDateTime;
}

win32::FindDataA Found(const char* path) {
    win32::FindDataA data;
    const win32::Handle search = win32::FindFirstFileA(path, &data);
    EXPECT_NE(search, win32::kInvalidHandleValue) << path;
    if (search != win32::kInvalidHandleValue) win32::FindClose(search);
    return data;
}

class FileCopyTest : public filetest::AccessTest {
protected:
    void TearDown() override {
        if (buffer_ != nullptr) {
            EXPECT_EQ(U_FreeHandle(buffer_), 0);
        }
        AccessTest::TearDown();
    }
    // The transfer buffer, a library-heap handle of `size` bytes.
    Handle Buffer(uint64_t size) {
        if (buffer_ != nullptr) static_cast<void>(U_FreeHandle(buffer_));
        buffer_ = U_AllocateHandle(0, "copy buffer", size);
        return buffer_;
    }
    int32_t CopyFile(Handle source, Handle destination, int32_t step, ProgressLog* log, uint8_t overwrite = 0,
                     uint8_t keepDates = 0, Boolean* cancelled = nullptr) {
        if (buffer_ == nullptr) Buffer(8192);
        return ef::Copy(source, destination, log != nullptr ? RecordCopyProgress : nullptr, buffer_, step,
                        log, overwrite, keepDates, cancelled);
    }
    bool HostExists(const std::string& name) const { return std::filesystem::exists(HostPath(name)); }
    Handle buffer_ = nullptr;
};

TEST_F(FileCopyTest, EachStepIsReportedWithTheTotal) {
    const std::string bytes = SeededBytes(10000);
    MakeFile("a.bin", bytes);
    // Unbuffered, and with the buffering switch on (files made afterwards take the file buffer).
    for (const int32_t buffering : {0, 1}) {
        ef::SetFileBuffering(buffering);
        ProgressLog log;
        Boolean cancelled = 1;
        const std::string name = "b" + std::to_string(buffering) + ".bin";
        ASSERT_EQ(CopyFile(Spec("a.bin"), Spec(name), 4096, &log, 0, 0, &cancelled), 0) << buffering;
        EXPECT_EQ(log.steps, (std::vector<uint64_t>{4096, 4096, 1808})) << buffering;
        EXPECT_EQ(log.totals, (std::vector<uint64_t>{10000, 10000, 10000})) << buffering;
        EXPECT_EQ(cancelled, 0);
        EXPECT_EQ(HostFile(name), bytes) << buffering;
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FileCopyTest, StepsNeverPassTheBufferAndMustMove) {
    const std::string bytes = SeededBytes(2500);
    MakeFile("a.bin", bytes);
    ProgressLog log;
    Buffer(1000);
    ASSERT_EQ(CopyFile(Spec("a.bin"), Spec("b.bin"), 4096, &log), 0);
    EXPECT_EQ(log.steps, (std::vector<uint64_t>{1000, 1000, 500}));
    EXPECT_EQ(HostFile("b.bin"), bytes);

    // A step that cannot move, or no buffer to move through, is refused before anything is made.
    for (const int32_t step : {0, -1, -4096}) {
        ClearReports();
        log = {};
        EXPECT_EQ(CopyFile(Spec("a.bin"), Spec("c.bin"), step, &log), ef::kInvalidParameter) << step;
        EXPECT_FALSE(HostExists("c.bin")) << step;
        EXPECT_TRUE(log.steps.empty()) << step;
        ASSERT_EQ(Reports().size(), 1u) << step;
        EXPECT_EQ(Reports()[0].text, "invalid parameter.");
        EXPECT_EQ(Reports()[0].code, 0x3006B);
    }
    EXPECT_EQ(ef::Copy(Spec("a.bin"), Spec("c.bin"), nullptr, nullptr, 4096, nullptr, 0, 0, nullptr),
              ef::kInvalidParameter);
    Buffer(0);
    EXPECT_EQ(CopyFile(Spec("a.bin"), Spec("c.bin"), 4096, nullptr), ef::kInvalidParameter);
    EXPECT_FALSE(HostExists("c.bin"));
}

TEST_F(FileCopyTest, TheProgressRoutineCancelsOrFallsSilent) {
    const std::string bytes = SeededBytes(10000);
    MakeFile("a.bin", bytes);
    struct Row {
        int32_t answer;
        int32_t result;
        Boolean cancelled;
        bool destinationLeft;
    };
    const Row rows[] = {
        {ef::kProgressCancel, ef::kCopyCancelled, 1, false},
        {ef::kProgressQuiet, 0, 0, true},
    };
    for (const Row& row : rows) {
        ProgressLog log;
        log.answer = row.answer;
        Boolean cancelled = 7;
        EXPECT_EQ(CopyFile(Spec("a.bin"), Spec("b.bin"), 4096, &log, 1, 0, &cancelled), row.result)
            << row.answer;
        EXPECT_EQ(log.steps.size(), 1u) << row.answer;
        EXPECT_EQ(cancelled, row.cancelled) << row.answer;
        EXPECT_EQ(HostExists("b.bin"), row.destinationLeft) << row.answer;
        if (row.destinationLeft) {
            EXPECT_EQ(HostFile("b.bin"), bytes);
        }
    }
    EXPECT_TRUE(Reports().empty()) << "a cancel is reported by no one";
}

TEST_F(FileCopyTest, AnEmptyFileIsCopiedWithoutProgressCalls) {
    MakeFile("empty.bin", "");
    ProgressLog log;
    ASSERT_EQ(CopyFile(Spec("empty.bin"), Spec("copy.bin"), 4096, &log), 0);
    EXPECT_TRUE(log.steps.empty());
    ASSERT_TRUE(HostExists("copy.bin"));
    EXPECT_EQ(HostFile("copy.bin"), "");
}

TEST_F(FileCopyTest, RefusalsLeaveTheDestinationAsItWas) {
    MakeFile("a.bin", "source");
    MakeFile("b.bin", "keep me");
    std::filesystem::create_directory(HostPath("dir.bin"));
    struct Row {
        const char* source;
        const char* destination;
        uint8_t overwrite;
        const char* message;
    };
    const Row rows[] = {
        {"a.bin", "b.bin", 0, "unable to overwrite \"T:\\b.bin\"."},
        {"a.bin", "dir.bin", 1, "Files are of different types."},
        {"gone.bin", "new.bin", 1, "file \"T:\\gone.bin\" not found."},
        {"a.bin", "A.BIN", 1, "unable to overwrite \"T:\\A.BIN\"."}, // itself: never deleted first
    };
    for (const Row& row : rows) {
        ClearReports();
        ProgressLog log;
        EXPECT_EQ(CopyFile(Spec(row.source), Spec(row.destination), 4096, &log, row.overwrite),
                  ef::kCopyFailed)
            << row.destination;
        ASSERT_EQ(Reports().size(), 1u) << row.destination;
        EXPECT_EQ(Reports()[0].text, row.message);
        EXPECT_EQ(Reports()[0].code, 0x3006B);
        EXPECT_TRUE(log.steps.empty());
    }
    EXPECT_EQ(HostFile("b.bin"), "keep me");
    EXPECT_EQ(HostFile("a.bin"), "source");
    EXPECT_TRUE(std::filesystem::is_directory(HostPath("dir.bin")));
    EXPECT_FALSE(HostExists("new.bin"));
    // With overwrite a file of the same type is replaced.
    ASSERT_EQ(CopyFile(Spec("a.bin"), Spec("b.bin"), 4096, nullptr, 1), 0);
    EXPECT_EQ(HostFile("b.bin"), "source");
}

// A destination that is the source under another spelling is refused before anything is deleted:
// the identity of the file decides, not the text of its path.
TEST_F(FileCopyTest, ACopyOntoItselfUnderAnotherNameIsRefused) {
    std::filesystem::create_directory(HostPath("dir"));
    MakeFile("dir/keep.txt", "keep me");
    MakeFile("other.txt", "other");
    std::filesystem::create_symlink(HostPath("dir/keep.txt"), HostPath("link.txt"));
    std::filesystem::create_hard_link(HostPath("dir/keep.txt"), HostPath("hard.txt"));
    // Each spelling, and the full path the report names it by (the folder as it was registered).
    const std::pair<const char*, const char*> spellings[] = {
        {"T:\\dir\\..\\dir\\keep.txt", "T:\\dir\\..\\dir\\keep.txt"},
        {"T:\\dir\\.\\keep.txt", "T:\\dir\\.\\keep.txt"},
        {"T:\\DIR\\KEEP.TXT", "T:\\dir\\KEEP.TXT"},
        {"T:\\link.txt", "T:\\link.txt"},
        {"T:\\hard.txt", "T:\\hard.txt"},
    };
    for (const auto& [destination, shown] : spellings) {
        ClearReports();
        ProgressLog log;
        EXPECT_EQ(CopyFile(SpecAt("T:\\dir\\keep.txt"), SpecAt(destination), 4096, &log, 1), ef::kCopyFailed)
            << destination;
        ASSERT_EQ(Reports().size(), 1u) << destination;
        EXPECT_EQ(Reports()[0].text, std::string("unable to overwrite \"") + shown + "\".");
        EXPECT_TRUE(log.steps.empty()) << destination;
        EXPECT_EQ(HostFile("dir/keep.txt"), "keep me") << destination;
    }
    // A link to another file is no spelling of the source: the copy takes the link's place and the
    // file the link pointed at keeps its bytes.
    std::filesystem::create_symlink(HostPath("other.txt"), HostPath("elsewhere.txt"));
    ASSERT_EQ(CopyFile(SpecAt("T:\\dir\\keep.txt"), SpecAt("T:\\elsewhere.txt"), 4096, nullptr, 1), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(HostPath("elsewhere.txt")));
    EXPECT_EQ(HostFile("elsewhere.txt"), "keep me");
    EXPECT_EQ(HostFile("other.txt"), "other");
}

TEST_F(FileCopyTest, AFullDriveFailsTheCopyAndLeavesNoDestination) {
    MakeFile("a.bin", SeededBytes(10000));
    MapSmallDrive('S', 4096);
    ProgressLog log;
    Boolean cancelled = 1;
    EXPECT_EQ(CopyFile(Spec("a.bin"), SpecAt("S:\\a.bin"), 4096, &log, 0, 0, &cancelled), ef::kCopyFailed);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(std::filesystem::exists(small_ / "a.bin"));
    ASSERT_FALSE(Reports().empty());
    EXPECT_EQ(Reports().back().code, 0x30007) << "the failing write reports, once";
    EXPECT_EQ(Reports().back().text.rfind("writing to file \"a.bin\"", 0), 0u) << Reports().back().text;
}

TEST_F(FileCopyTest, DatesAndAttributesTravelWithTheCopy) {
    MakeFile("a.bin", "dated");
    const win32::Handle file =
        win32::CreateFileA("T:\\a.bin", win32::kGenericWrite, 0, nullptr, win32::kOpenExisting, 0, nullptr);
    ASSERT_NE(file, win32::kInvalidHandleValue);
    const win32::FileTime creation{0x11111111, 0x01C00000};
    const win32::FileTime access{0x22222222, 0x01D00000};
    const win32::FileTime write{0x33333333, 0x01D10000};
    ASSERT_TRUE(win32::SetFileTime(file, &creation, &access, &write));
    win32::CloseHandle(file);
    ASSERT_TRUE(
        win32::SetFileAttributesA("T:\\a.bin", win32::kFileAttributeReadonly | win32::kFileAttributeHidden));
    ASSERT_EQ(CopyFile(Spec("a.bin"), Spec("b.bin"), 4096, nullptr, 0, 1), 0);
    const win32::FindDataA copy = Found("T:\\b.bin");
    EXPECT_EQ(TimeValue(copy.creationTime), TimeValue(creation));
    EXPECT_EQ(TimeValue(copy.lastAccessTime), TimeValue(access));
    EXPECT_EQ(TimeValue(copy.lastWriteTime), TimeValue(write));
    EXPECT_EQ(copy.fileAttributes, win32::kFileAttributeReadonly | win32::kFileAttributeHidden);
    EXPECT_EQ(HostFile("b.bin"), "dated");
    Boolean locked = 0;
    EXPECT_EQ(ef::InqFileLocked(Spec("b.bin"), &locked), 0);
    EXPECT_EQ(locked, 1);
    for (const char* path : {"T:\\a.bin", "T:\\b.bin"})
        win32::SetFileAttributesA(path, win32::kFileAttributeNormal);
}

TEST_F(FileCopyTest, SynchFilesNeedsTwoItemsOfOneType) {
    MakeFile("a.bin", "x");
    std::filesystem::create_directory(HostPath("d1"));
    std::filesystem::create_directory(HostPath("d2"));
    const auto before = std::filesystem::last_write_time(HostPath("d2"));
    struct Row {
        const char* source;
        const char* destination;
        int32_t result;
        const char* message; // null: no report
        int32_t location;
    };
    const Row rows[] = {
        {"d1", "d2", 0, nullptr, 0},
        {"a.bin", "d1", 1, "Files are of different types.", 0x3006F},
        {"a.bin", "gone.bin", ef::kFileNotFound, "file \"T:\\gone.bin\" not found.", 0x3006F},
    };
    for (const Row& row : rows) {
        ClearReports();
        EXPECT_EQ(ef::SynchFiles(Spec(row.source), Spec(row.destination)), row.result) << row.destination;
        if (row.message == nullptr) {
            EXPECT_TRUE(Reports().empty());
            continue;
        }
        ASSERT_EQ(Reports().size(), 1u) << row.destination;
        EXPECT_EQ(Reports()[0].text, row.message);
        EXPECT_EQ(Reports()[0].code, row.location);
    }
    EXPECT_EQ(std::filesystem::last_write_time(HostPath("d2")), before);
}

TEST_F(FileCopyTest, TheLockedTest) {
    MakeFile("plain.bin", "x");
    MakeFile("ro.bin", "x");
    ASSERT_TRUE(win32::SetFileAttributesA("T:\\ro.bin", win32::kFileAttributeReadonly));
    const struct {
        const char* name;
        Boolean locked;
    } rows[] = {{"plain.bin", 0}, {"ro.bin", 1}, {"gone.bin", 0}};
    for (const auto& row : rows) {
        Boolean locked = 9;
        EXPECT_EQ(ef::InqFileLocked(Spec(row.name), &locked), 0) << row.name;
        EXPECT_EQ(locked, row.locked) << row.name;
    }
    EXPECT_TRUE(Reports().empty());
    win32::SetFileAttributesA("T:\\ro.bin", win32::kFileAttributeNormal);
}

TEST_F(FileCopyTest, RenamesKeepTheOldNameWhenTheyFail) {
    MakeFile("a.txt", "a");
    MakeFile("b.txt", "b");
    Handle spec = Spec("a.txt");
    EXPECT_EQ(ef::Rename("b.txt", spec), -48);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x3001D);
    EXPECT_EQ(Reports()[0].text, "renaming \"a.txt\" -- duplicate filename (-48).") << Reports()[0].text;
    char name[ef::kNameTextSize] = "";
    EXPECT_EQ(ef::InqName(spec, ef::kNameOnly, name), 0);
    EXPECT_STREQ(name, "a.txt");
    EXPECT_EQ(HostFile("b.txt"), "b");
    Handle missing = Spec("gone.txt");
    EXPECT_EQ(ef::Rename("c.txt", missing), -43);
    EXPECT_EQ(ef::InqName(missing, ef::kNameOnly, name), 0);
    EXPECT_STREQ(name, "gone.txt");

    ASSERT_EQ(ef::Rename("c.txt", spec), 0);
    EXPECT_EQ(ef::InqName(spec, ef::kNameOnly, name), 0);
    EXPECT_STREQ(name, "c.txt");
    EXPECT_EQ(HostFile("c.txt"), "a");
    EXPECT_FALSE(HostExists("a.txt"));
}

// A new name is one name within the item's folder: separators, "." and ".." are refused by the
// emulation and a name longer than a record holds by the package, and nothing moves.
TEST_F(FileCopyTest, RenamesStayInTheFolderAndRefuseNamesThatWouldLeaveIt) {
    std::filesystem::create_directory(HostPath("dir"));
    MakeFile("dir/a.txt", "a");
    Handle spec = SpecAt("T:\\dir\\a.txt");
    struct Row {
        std::string name;
        int32_t result;
        const char* message;
    };
    const Row rows[] = {
        {"..\\moved.txt", -37, "renaming \"a.txt\" -- bad file name (-37)."},
        {"sub\\moved.txt", -37, "renaming \"a.txt\" -- bad file name (-37)."},
        {"../moved.txt", -37, "renaming \"a.txt\" -- bad file name (-37)."},
        {"T:moved.txt", -37, "renaming \"a.txt\" -- bad file name (-37)."},
        {"..", -37, "renaming \"a.txt\" -- bad file name (-37)."},
        {"", -37, "renaming \"a.txt\" -- bad file name (-37)."},
        {std::string(256, 'n'), ef::kInvalidParameter, "File name is too long. Make file name shorter."},
    };
    for (const Row& row : rows) {
        ClearReports();
        EXPECT_EQ(ef::Rename(row.name.c_str(), spec), row.result) << row.name;
        ASSERT_EQ(Reports().size(), 1u) << row.name;
        EXPECT_EQ(Reports()[0].code, 0x3001D) << row.name;
        EXPECT_EQ(Reports()[0].text.rfind(row.message, 0), 0u) << Reports()[0].text;
        char name[ef::kNameTextSize] = "";
        EXPECT_EQ(ef::InqName(spec, ef::kNameOnly, name), 0);
        EXPECT_STREQ(name, "a.txt");
        EXPECT_EQ(HostFile("dir/a.txt"), "a") << row.name;
    }
    EXPECT_FALSE(HostExists("moved.txt"));
    // A new name that is the item itself in another letter case renames it and keeps its bytes.
    ClearReports();
    ASSERT_EQ(ef::Rename("A.TXT", spec), 0);
    EXPECT_EQ(HostFile("dir/A.TXT"), "a");
    EXPECT_FALSE(HostExists("dir/a.txt"));
    ASSERT_EQ(ef::Rename("a.txt", spec), 0);
    EXPECT_TRUE(Reports().empty());
    // The longest name the folder's paths leave room for (259 characters in all); the rename stays in
    // dir.
    const std::string longest(248, 'n');
    ASSERT_EQ(ef::Rename((longest + ".txt").c_str(), spec), 0);
    EXPECT_EQ(HostFile("dir/" + longest + ".txt"), "a");
}

TEST_F(FileCopyTest, CreatingFilesAndDirectories) {
    Handle folder = Spec("new");
    ASSERT_EQ(ef::Create(1, ef::kDirectoryType, 0, folder), 0);
    EXPECT_TRUE(std::filesystem::is_directory(HostPath("new")));
    EXPECT_EQ(Record(folder).directoryId, GetDirectoryID("T:\\new"));
    EXPECT_EQ(Record(folder).fileType, ef::kDirectoryType);

    MakeFile("a.txt", "old");
    Handle file = Spec("a.txt");
    ClearReports();
    EXPECT_EQ(ef::Create(1, 0x54455854, 0x74747874, file), -48); // keep: the emulation refuses
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x30003);
    EXPECT_EQ(Reports()[0].text.rfind("creating file \"a.txt\"", 0), 0u) << Reports()[0].text;
    EXPECT_EQ(HostFile("a.txt"), "old");

    ClearReports();
    ASSERT_EQ(ef::Create(0, 0x54455854, 0x74747874, file), 0); // replaced by an empty file
    EXPECT_EQ(HostFile("a.txt"), "");
    EXPECT_EQ(Record(file).dataSize, 0);
    EXPECT_EQ(Record(file).fileType, 0x54455854);
    EXPECT_EQ(Record(file).creator, 0x74747874);
    EXPECT_TRUE(Reports().empty());

    // A busy file is neither deleted nor replaced.
    MakeFile("busy.txt", "open");
    Handle busy = Spec("busy.txt");
    ASSERT_EQ(ef::Open(ef::kPermissionRead, busy), 0);
    ClearReports();
    EXPECT_EQ(ef::Create(0, 0, 0, busy), ef::kFileOpen);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "unable to overwrite busy file/directory.");
    EXPECT_EQ(Reports()[0].code, 0x30003);
    ClearReports();
    EXPECT_EQ(ef::Delete(busy), ef::kFileOpen);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "unable to delete open file.");
    EXPECT_EQ(Reports()[0].code, 0x3001F);
    EXPECT_EQ(ef::Close(busy), 0);
    EXPECT_EQ(HostFile("busy.txt"), "open");
    ASSERT_EQ(ef::Delete(busy), 0);
    EXPECT_FALSE(HostExists("busy.txt"));
    ClearReports();
    EXPECT_EQ(ef::Delete(busy), -43);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text.rfind("deleting file \"busy.txt\"", 0), 0u) << Reports()[0].text;
}

// A link whose target is gone is deleted like a file, and an empty file can then take its name
// (nothing is made where the link pointed).
TEST_F(FileCopyTest, ABrokenLinkIsDeletedAndReplaced) {
    std::filesystem::create_symlink(HostPath("gone.txt"), HostPath("broken.txt"));
    ASSERT_EQ(ef::Delete(Spec("broken.txt")), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(HostPath("broken.txt")));
    std::filesystem::create_symlink(HostPath("gone.txt"), HostPath("broken.txt"));
    ASSERT_EQ(ef::Create(0, 0, 0, Spec("broken.txt")), 0);
    EXPECT_FALSE(std::filesystem::is_symlink(HostPath("broken.txt")));
    EXPECT_EQ(HostFile("broken.txt"), "");
    EXPECT_FALSE(HostExists("gone.txt"));
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FileCopyTest, ExchangeAndDuplicateAreNotCarriedOut) {
    MakeFile("a.bin", "a");
    MakeFile("b.bin", "b");
    EXPECT_EQ(ef::ExchFileData(Spec("a.bin"), Spec("b.bin")), -4);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x30021);
    EXPECT_EQ(Reports()[0].text.rfind("exchanging file data", 0), 0u) << Reports()[0].text;
    EXPECT_EQ(HostFile("a.bin"), "a");
    ClearReports();
    EXPECT_EQ(ef::Duplicate(), ef::kUnimplemented);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "unimplemented function \"FILE_Duplicate\".");
    EXPECT_EQ(Reports()[0].code, 0x30024);
}

TEST_F(FileCopyTest, DamagedFileRecordsGive2) {
    MakeFile("a.bin", "a");
    Handle good = Spec("a.bin");
    Handle bad = reinterpret_cast<Handle>(&good);
    Boolean flag = 1;
    EXPECT_EQ(CopyFile(good, bad, 4096, nullptr, 0, 0, &flag), ef::kDamaged);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(ef::SynchFiles(bad, good), ef::kDamaged);
    EXPECT_EQ(ef::InqFileLocked(bad, &flag), ef::kDamaged);
    EXPECT_EQ(ef::Rename("x", bad), ef::kDamaged);
    EXPECT_EQ(ef::Create(0, 0, 0, bad), ef::kDamaged);
    EXPECT_EQ(ef::Delete(bad), ef::kDamaged);
    EXPECT_EQ(ef::ExchFileData(good, bad), ef::kDamaged);
    EXPECT_EQ(HostFile("a.bin"), "a");
}

} // namespace
