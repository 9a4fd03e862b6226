// Named file mappings: sharing between handles and processes, the name's object and its removal
// with the last handle, and the refusals.
#include "outside/win32/FileMapping.h"

#include "outside/win32/LastError.h"
#include "outside/win32/files/FileErrors.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using namespace win32;

// Drives the mapping calls against real shared memory objects and checks three things: the bytes
// seen through views, the last error, and the object's file under /dev/shm. The fixture puts the
// process id into the namespace variable before each test, so test programs running side by side
// do not meet in one object. ObjectFile rebuilds the same path from user id, namespace and name.
// An object lives as long as a handle to it, so each test closes its handles before it ends.
class FileMappingTest : public testing::Test {
protected:
    void SetUp() override {
        space_ = "mapping-test-" + std::to_string(getpid());
        setenv("CORVANE_WIN32_NAMESPACE", space_.c_str(), 1);
    }
    void TearDown() override { unsetenv("CORVANE_WIN32_NAMESPACE"); }
    // Where the object of a name lives.
    std::string ObjectFile(const std::string& name) const {
        // For user 1000 and process 4321 the name "Cut" gives
        // /dev/shm/corvane-1000-mapping-test-4321-Cut.
        return "/dev/shm/corvane-" + std::to_string(getuid()) + "-" + space_ + "-" + name;
    }
    std::string space_;
};

TEST_F(FileMappingTest, HandlesOfOneNameShareTheBytes) {
    Handle first = CreateFileMappingA(kInvalidHandleValue, nullptr, kPageReadWrite, 0, 100, "Shared_Block");
    ASSERT_NE(first, nullptr);
    // A valid handle also comes back for a name that exists, so only the last error tells a fresh
    // object from an opened one.
    EXPECT_EQ(GetLastError(), kErrorSuccess);
    struct stat status {};
    ASSERT_EQ(stat(ObjectFile("Shared_Block").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    auto* view = static_cast<uint8_t*>(MapViewOfFile(first, kFileMapAllAccess, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view[0], 0);
    EXPECT_EQ(view[99], 0);
    view[99] = 42;
    // A second make of the name opens the first, whatever size it asks.
    Handle second = CreateFileMappingA(kInvalidHandleValue, nullptr, kPageReadWrite, 0, 8, "Shared_Block");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), kErrorAlreadyExists);
    Handle third = OpenFileMappingA(kFileMapAllAccess, false, "Shared_Block");
    ASSERT_NE(third, nullptr);
    // Bytes 96 to 99 of the 100, so other[3] is the byte written as view[99]. The offset need not
    // be a multiple of the page size.
    auto* other = static_cast<uint8_t*>(MapViewOfFile(third, kFileMapRead, 0, 96, 4));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other[3], 42);
    // 96 + 5 = 101 passes the end by one byte. The limit is the 100 of the first make, not the 8
    // asked later.
    EXPECT_EQ(MapViewOfFile(third, kFileMapRead, 0, 96, 5), nullptr);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_EQ(stat(ObjectFile("Shared_Block").c_str(), &status), 0);
    EXPECT_TRUE(CloseHandle(third));
    // The last handle removed the name; the views stay until unmapped.
    EXPECT_NE(stat(ObjectFile("Shared_Block").c_str(), &status), 0);
    EXPECT_EQ(view[99], 42);
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(UnmapViewOfFile(other));
    // The address was released just above, so a second unmap has to fail rather than touch
    // whatever may lie there now.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), kErrorInvalidAddress);
    EXPECT_EQ(OpenFileMappingA(kFileMapRead, false, "Shared_Block"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

TEST_F(FileMappingTest, AnotherProcessSeesTheSameBytes) {
    Handle mapping = CreateFileMappingA(kInvalidHandleValue, nullptr, kPageReadWrite, 0, 16, "Fx Intercom");
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<uint8_t*>(MapViewOfFile(mapping, kFileMapAllAccess, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child opens the name afresh and writes through its own view.
        Handle own = OpenFileMappingA(kFileMapAllAccess, false, "Fx Intercom");
        auto* bytes =
            own != nullptr ? static_cast<uint8_t*>(MapViewOfFile(own, kFileMapAllAccess, 0, 0, 0)) : nullptr;
        if (bytes != nullptr) bytes[5] = 77;
        // _exit keeps the child from running the parent's test teardown and exit handlers. A
        // failed check in the child would not reach the parent's results, so the outcome travels
        // as the exit code.
        _exit(bytes != nullptr && UnmapViewOfFile(bytes) && CloseHandle(own) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The wait above orders the child's write before this read.
    EXPECT_EQ(view[5], 77);
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(CloseHandle(mapping));
}

TEST_F(FileMappingTest, AnObjectShorterThanItsHeaderSaysIsRefused) {
    Handle made = CreateFileMappingA(kInvalidHandleValue, nullptr, kPageReadWrite, 0, 65536, "Cut");
    ASSERT_NE(made, nullptr);
    // Something else cuts the object below the size its header declares.
    ASSERT_EQ(truncate(ObjectFile("Cut").c_str(), 4096 + 100), 0);
    // The object keeps 4196 bytes while its header still declares 65536. Touching a mapped page
    // past the end would raise SIGBUS, so the open has to compare the two sizes.
    EXPECT_EQ(OpenFileMappingA(kFileMapAllAccess, false, "Cut"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorAccessDenied);
    EXPECT_TRUE(CloseHandle(made));
}

TEST_F(FileMappingTest, RefusesWhatItDoesNotOffer) {
    // With no file behind the mapping there is nothing to take a size from, so zero is refused.
    EXPECT_EQ(CreateFileMappingA(kInvalidHandleValue, nullptr, kPageReadWrite, 0, 0, "Empty"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    EXPECT_EQ(CreateFileMappingA(nullptr, nullptr, kPageReadWrite, 0, 16, "File"), nullptr);
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    EXPECT_EQ(OpenFileMappingA(kFileMapRead, false, nullptr), nullptr);
    EXPECT_EQ(MapViewOfFile(nullptr, kFileMapRead, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), kErrorInvalidHandle);
    // A mapping without a name is this process's alone.
    Handle own = CreateFileMappingA(kInvalidHandleValue, nullptr, kPageReadWrite, 0, 8, nullptr);
    ASSERT_NE(own, nullptr);
    auto* bytes = static_cast<uint8_t*>(MapViewOfFile(own, kFileMapAllAccess, 0, 0, 8));
    ASSERT_NE(bytes, nullptr);
    bytes[7] = 1;
    EXPECT_TRUE(UnmapViewOfFile(bytes));
    EXPECT_TRUE(CloseHandle(own));
}

} // namespace
