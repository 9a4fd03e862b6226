// Tests of opening, reading, writing, positioning, sizing and closing files and resource forks on a
// mapped temporary drive: permissions, reopen and double close, short reads, the size cache, 64-bit
// sizes of a sparse file, resource-fork open counts, and missing, busy and full-disk files.
#include "FileAccessSupport.h"

#include "foundation/file/FileAccess.h"
#include "foundation/file/FileOperations.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"
#include "foundation/toolbox/Errors.h"
#include "foundation/toolbox/FileManager.h"

#include "outside/win32/files/Drives.h"
#include "outside/win32/files/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace {

namespace ef = elvast::file;
using filetest::AccessTest;

TEST_F(AccessTest, PermissionsOfAWritableFile) {
    MakeFile("a.bin", std::string(20, 'a'));
    struct Row {
        int32_t permission;
        int32_t answered;
    };
    for (const Row row : {Row{1, 1}, Row{2, 2}, Row{3, 2}, Row{6, 6}}) {
        Handle spec = Spec("a.bin");
        ASSERT_EQ(ef::Open(row.permission, spec), 0) << row.permission;
        int32_t permission = 0;
        EXPECT_EQ(ef::InqPerm(spec, &permission), 0);
        EXPECT_EQ(permission, row.answered) << row.permission;
        EXPECT_EQ(ef::Close(spec), 0);
        EXPECT_EQ(ef::InqPerm(spec, &permission), 783);
    }
}

TEST_F(AccessTest, ReadOnlyFileOpensForReadingWithPermission3AndRefusesPermission2) {
    MakeFile("ro.bin", "read me");
    ASSERT_TRUE(win32::SetFileAttributesA("T:\\ro.bin", win32::kFileAttributeReadonly));
    Handle spec = Spec("ro.bin");
    ASSERT_EQ(ef::Open(3, spec), 0);
    int32_t permission = 0;
    EXPECT_EQ(ef::InqPerm(spec, &permission), 0);
    EXPECT_EQ(permission, 1);
    EXPECT_TRUE(Reports().empty());
    char bytes[8] = {};
    EXPECT_EQ(ef::NRead(spec, 7, bytes), 0);
    EXPECT_STREQ(bytes, "read me");
    int32_t count = 1;
    EXPECT_NE(ef::Write(spec, &count, "x"), 0); // opened for reading only
    EXPECT_EQ(ef::Close(spec), 0);
    ClearReports();

    const int32_t refused = ef::Open(2, spec);
    // The emulation passes Win32's access denied (5) on as it is; the package answers its own
    // permission code, not 5, which is its "unimplemented".
    EXPECT_EQ(refused, ef::kAccessDenied);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x30082);
    EXPECT_EQ(Reports()[0].text.rfind("opening file \"ro.bin\"", 0), 0u) << Reports()[0].text;
    EXPECT_EQ(ef::InqPerm(spec, &permission), 783); // a failed open leaves it closed
    ASSERT_TRUE(win32::SetFileAttributesA("T:\\ro.bin", win32::kFileAttributeNormal));
}

// Win32 codes the emulation does not convert become the package's codes; the report still shows the
// platform's own text.
TEST_F(AccessTest, UnconvertedPlatformCodesBecomePackageCodes) {
    struct Row {
        const char* path;
        int32_t result;
    };
    const Row rows[] = {
        {"T:\\bad|name.txt", ef::kInvalidSpec}, // Win32 123, an invalid name
        {"T:\\bad\"name.txt", ef::kInvalidSpec},
    };
    for (const Row& row : rows) {
        ClearReports();
        Handle spec = SpecAt(row.path);
        ASSERT_NE(spec, nullptr) << row.path;
        EXPECT_EQ(ef::Create(1, 0, 0, spec), row.result) << row.path;
        ASSERT_EQ(Reports().size(), 1u) << row.path;
        EXPECT_EQ(Reports()[0].text.rfind("creating file", 0), 0u) << Reports()[0].text;
        EXPECT_NE(Reports()[0].text.find("(123)"), std::string::npos) << Reports()[0].text;
    }
}

TEST_F(AccessTest, UnknownPermissionGives3WithMessage10) {
    MakeFile("a.bin", "x");
    Handle spec = Spec("a.bin");
    for (int32_t permission : {0, 4, 5, 7}) {
        ClearReports();
        EXPECT_EQ(ef::Open(permission, spec), 3) << permission;
        ASSERT_EQ(Reports().size(), 1u);
        EXPECT_EQ(Reports()[0].text, "invalid read/write permission specification.");
        EXPECT_EQ(Reports()[0].code, 0x30082);
    }
}

TEST_F(AccessTest, ReopenGives782AndClosingAClosedFile783) {
    MakeFile("a.bin", "x");
    Handle spec = Spec("a.bin");
    ASSERT_EQ(ef::Open(1, spec), 0);
    EXPECT_EQ(ef::Open(1, spec), 782);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "cannot reopen an open file.");
    EXPECT_EQ(Reports()[0].code, 0x30082);
    EXPECT_EQ(ef::Close(spec), 0);
    ClearReports();
    EXPECT_EQ(ef::Close(spec), 783);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "cannot close a closed file.");
    EXPECT_EQ(Reports()[0].code, 0x30005);
    EXPECT_EQ(ef::CloseFork(spec), 783);
}

TEST_F(AccessTest, ReadOf100Bytes10BeforeTheEndReads10AndAnswersEndOfFile) {
    std::string content(100, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i);
    MakeFile("a.bin", content);
    Handle spec = Spec("a.bin");
    ASSERT_EQ(ef::Open(1, spec), 0);
    struct Row {
        bool throughFork;
        int32_t result;
    };
    for (const Row row : {Row{false, -39}, Row{true, 786}}) {
        ClearReports();
        ASSERT_EQ(ef::SetPos(1, 90, spec), 0);
        char bytes[100] = {};
        int32_t count = 100;
        EXPECT_EQ(row.throughFork ? ef::ReadFork(spec, 0, &count, bytes) : ef::Read(spec, &count, bytes),
                  row.result);
        EXPECT_EQ(count, 10);
        EXPECT_EQ(std::string(bytes, 10), content.substr(90));
        ASSERT_EQ(Reports().size(), 1u); // reported once, where it was found
        EXPECT_EQ(Reports()[0].code, 0x30006);
        EXPECT_EQ(Reports()[0].text.rfind("reading from file \"a.bin\"", 0), 0u) << Reports()[0].text;
        int32_t position = 0;
        EXPECT_EQ(ef::InqPos(spec, &position), 0);
        EXPECT_EQ(position, 100);
    }
}

TEST_F(AccessTest, WritesAndPositioningModes) {
    MakeFile("a.bin", "");
    Handle spec = Spec("a.bin");
    ASSERT_EQ(ef::Open(2, spec), 0);
    int32_t count = 10;
    EXPECT_EQ(ef::Write(spec, &count, "0123456789"), 0);
    EXPECT_EQ(count, 10);
    struct Row {
        int32_t mode;
        int32_t offset;
        int32_t position;
    };
    for (const Row row : {Row{1, 4, 4}, Row{3, 2, 6}, Row{0, 99, 6}, Row{2, -3, 7}, Row{3, -7, 0}}) {
        EXPECT_EQ(ef::SetPos(row.mode, row.offset, spec), 0);
        int32_t position = -1;
        EXPECT_EQ(ef::InqPos(spec, &position), 0);
        EXPECT_EQ(position, row.position) << row.mode << " " << row.offset;
    }
    EXPECT_EQ(ef::SetForkPos(1, 8, 0, spec), 0);
    EXPECT_EQ(ef::NWrite(spec, 3, "abc"), 0);
    int32_t position = 0;
    EXPECT_EQ(ef::InqForkPos(spec, 0, &position), 0);
    EXPECT_EQ(position, 11);
    EXPECT_EQ(ef::Close(spec), 0);
    EXPECT_EQ(HostFile("a.bin"), "01234567abc");
    EXPECT_TRUE(Reports().empty());
}

TEST_F(AccessTest, SizesComeFromTheCacheUntilForgotten) {
    MakeFile("a.bin", std::string(100, 'a'));
    Handle spec = Spec("a.bin");
    ASSERT_EQ(ef::Open(2, spec), 0);
    int32_t size = -1;
    ASSERT_EQ(ef::InqSize(spec, 0, &size), 0);
    EXPECT_EQ(size, 100);
    // The file grows behind the package's back: the cached sizes still answer.
    std::ofstream(HostPath("a.bin"), std::ios::binary | std::ios::app) << std::string(50, 'b');
    struct Row {
        int32_t selector;
        int32_t size;
    };
    for (const Row row : {Row{0, 100}, Row{1, 0}, Row{4, 100}}) {
        EXPECT_EQ(ef::InqSize(spec, row.selector, &size), 0);
        EXPECT_EQ(size, row.size) << row.selector;
    }
    // Physical sizes always ask, and cache what they find.
    EXPECT_EQ(ef::InqSize(spec, 2, &size), 0);
    EXPECT_EQ(size, 150);
    EXPECT_EQ(ef::InqSize(spec, 0, &size), 0);
    EXPECT_EQ(size, 150);
    // The new size replaces the cached one.
    EXPECT_EQ(ef::SetSize(spec, 40), 0);
    EXPECT_EQ(Record(spec).dataSize, 40);
    EXPECT_EQ(Record(spec).resourceSize, -1);
    EXPECT_EQ(ef::InqSize(spec, 0, &size), 0);
    EXPECT_EQ(size, 40);
    EXPECT_EQ(std::filesystem::file_size(HostPath("a.bin")), 40u);
    // A write forgets the sizes.
    EXPECT_EQ(ef::SetPos(2, 0, spec), 0);
    EXPECT_EQ(ef::NWrite(spec, 5, "12345"), 0);
    EXPECT_EQ(Record(spec).dataSize, -1);
    for (const Row row : {Row{0, 45}, Row{3, 0}, Row{5, 45}}) {
        EXPECT_EQ(ef::InqSize(spec, row.selector, &size), 0);
        EXPECT_EQ(size, row.size) << row.selector;
    }
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(ef::InqSize(spec, 6, &size), 3);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "illegal mode for size inquiry of file \"a.bin\".");
    EXPECT_EQ(Reports()[0].code, 0x30008);
}

TEST_F(AccessTest, LargeSizesOfA5GigabyteSparseFile) {
    MakeFile("big.bin", "");
    constexpr uint64_t kFiveGigabytes = 5ull << 30;
    const int fd = ::open(HostPath("big.bin").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kFiveGigabytes)), 0);
    ::close(fd);
    Handle spec = Spec("big.bin");
    struct Row {
        int32_t selector;
        uint64_t size;
    };
    for (const Row row : {Row{0, kFiveGigabytes}, Row{1, 0}, Row{2, kFiveGigabytes}, Row{3, 0},
                          Row{4, kFiveGigabytes}, Row{5, kFiveGigabytes}, Row{6, 0}}) {
        uint64_t size = 77;
        EXPECT_EQ(ef::InqSizePlus(spec, row.selector, &size), 0);
        EXPECT_EQ(size, row.size) << row.selector;
    }
    uint64_t size = 0;
    EXPECT_EQ(ef::InqLargeSize(spec, &size), 0);
    EXPECT_EQ(size, kFiveGigabytes);
    EXPECT_TRUE(Reports().empty());

    Handle missing = Spec("gone.bin");
    size = 77;
    EXPECT_EQ(ef::InqSizePlus(missing, 0, &size), 776);
    EXPECT_EQ(size, 0u);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "invalid file handle. Unable to get size file \"gone.bin\".");
    EXPECT_EQ(Reports()[0].code, 0x30080);
    EXPECT_EQ(ef::InqLargeSize(missing, &size), 776);
}

TEST_F(AccessTest, ResourceForkOpenedTwiceAndClosedOnceStaysOpen) {
    MakeFile("res.txt", "[section]\n");
    Handle spec = Spec("res.txt");
    Boolean create = 1;
    ASSERT_EQ(ef::OpenResFile(1, &create, spec), 0);
    EXPECT_EQ(Record(spec).resourceOpens, 1);
    EXPECT_EQ(Record(spec).resourcePermission, 2);
    const int16_t reference = Record(spec).resourceRef;
    EXPECT_GE(reference, 1000);
    ASSERT_EQ(ef::OpenResFile(2, &create, spec), 0);
    EXPECT_EQ(create, 0); // open already: nothing made
    EXPECT_EQ(Record(spec).resourceOpens, 2);
    EXPECT_EQ(ef::CloseResFile(spec), 0);
    int16_t open = 0;
    EXPECT_EQ(ef::InqPlatDepRef(spec, 3, &open), 0);
    EXPECT_EQ(open, reference);
    EXPECT_EQ(ef::CloseResFile(spec), 0);
    EXPECT_EQ(Record(spec).resourceOpens, 0);
    EXPECT_EQ(Record(spec).resourceRef, -1);
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(ef::CloseResFile(spec), 783);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "trying to close already closed resource file.");
    EXPECT_EQ(Reports()[0].code, 0x30037);
    ClearReports();
    EXPECT_EQ(ef::OpenResFile(4, nullptr, spec), 3);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text, "invalid read/write permission specification.");
    EXPECT_EQ(Reports()[0].code, 0x30036);
}

TEST_F(AccessTest, DisposingOfAnOpenFileClosesBothForks) {
    MakeFile("res.txt", "[section]\n");
    Handle spec = Spec("res.txt");
    ASSERT_EQ(ef::Open(2, spec), 0);
    ASSERT_EQ(ef::OpenResFile(1, nullptr, spec), 0);
    const int16_t data = Record(spec).dataRef;
    EXPECT_NE(EMUL_GetFileHandle(data), nullptr);
    EXPECT_EQ(ef::Dispose(spec), 0);
    EXPECT_EQ(EMUL_GetFileHandle(data), nullptr);
    Forget(spec);
    // The file is free again for an exclusive open.
    Handle again = Spec("res.txt");
    EXPECT_EQ(ef::Open(2, again), 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(AccessTest, DirectoriesRefuseByteAccess) {
    std::filesystem::create_directory(folder_ / "sub");
    Handle spec = Spec("sub");
    char byte = 0;
    int32_t count = 1;
    struct Row {
        const char* what;
        int32_t result;
        int32_t code;
        const char* text;
    };
    const Row rows[] = {
        {"read", 769, 0x30006, "reading allowed from file only."},
        {"write", 769, 0x3000D, "writing allowed to file only."},
        {"size", 5, 0x30008, "unable to get size of a directory."},
        {"resource", 769, 0x30036, "resource fork of directory may not be opened."},
    };
    for (const Row& row : rows) {
        ClearReports();
        int32_t result = 0;
        int32_t size = 0;
        if (std::strcmp(row.what, "read") == 0) result = ef::Read(spec, &count, &byte);
        if (std::strcmp(row.what, "write") == 0) result = ef::Write(spec, &count, &byte);
        if (std::strcmp(row.what, "size") == 0) result = ef::InqSize(spec, 0, &size);
        if (std::strcmp(row.what, "resource") == 0) result = ef::OpenResFile(1, nullptr, spec);
        EXPECT_EQ(result, row.result) << row.what;
        ASSERT_EQ(Reports().size(), 1u) << row.what;
        EXPECT_EQ(Reports()[0].code, row.code) << row.what;
        EXPECT_EQ(Reports()[0].text, row.text) << row.what;
    }
}

TEST_F(AccessTest, MissingAndBusyFilesGiveThePlatformCodeAfterOneReport) {
    Handle missing = Spec("gone.bin");
    EXPECT_EQ(ef::Open(1, missing), -43);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text.rfind("opening file \"gone.bin\"", 0), 0u) << Reports()[0].text;
    int32_t permission = 0;
    EXPECT_EQ(ef::InqPerm(missing, &permission), 783);

    MakeFile("busy.bin", "x");
    const win32::Handle other = win32::CreateFileA("T:\\busy.bin", win32::kGenericRead | win32::kGenericWrite,
                                                   0, nullptr, win32::kOpenExisting, 0, nullptr);
    ASSERT_NE(other, win32::kInvalidHandleValue);
    Handle busy = Spec("busy.bin");
    ClearReports();
    EXPECT_EQ(ef::Open(1, busy), -47); // sharing violation
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].text.rfind("opening file \"busy.bin\"", 0), 0u) << Reports()[0].text;
    EXPECT_EQ(ef::InqPerm(busy, &permission), 783);
    EXPECT_TRUE(win32::CloseHandle(other));
    EXPECT_EQ(ef::Open(1, busy), 0);
}

TEST_F(AccessTest, FullDiskGivesDiskFullAfterOneReport) {
    MapSmallDrive('U', 4096);
    std::ofstream(small_ / "a.bin", std::ios::binary) << "";
    Handle spec = SpecAt("U:\\a.bin");
    ASSERT_EQ(ef::Open(2, spec), 0);
    const std::string bytes(10000, 'z');
    int32_t count = static_cast<int32_t>(bytes.size());
    EXPECT_EQ(ef::Write(spec, &count, bytes.data()), -34);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x30007);
    EXPECT_EQ(Reports()[0].text.rfind("writing to file \"a.bin\"", 0), 0u) << Reports()[0].text;
    count = static_cast<int32_t>(bytes.size());
    EXPECT_EQ(ef::WriteFork(spec, 0, bytes.data(), &count), 785);
    // What fits is written.
    count = 100;
    EXPECT_EQ(ef::Write(spec, &count, bytes.data()), 0);
    EXPECT_EQ(ef::Close(spec), 0);
}

} // namespace
