// Tests of program starts: the Windows command-line splitting rules (the documented examples), a real
// child through CreateProcessA with its exit code, streams, environment and working folder, and
// SearchPathA's order and buffer rules.
#include "Files_TestDrive.h"

#include "outside/win32/Environment.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/ProcessStart.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace win32::filetest {
namespace {

using Arguments = std::vector<std::string>;

TEST(SplitCommandLine, FollowsTheDocumentedRules) {
    struct Case {
        const char* line;
        Arguments arguments;
    };
    const Case cases[] = {
        {R"(prog "abc" d e)", {"prog", "abc", "d", "e"}},
        {R"(prog a\\b d"e f"g h)", {"prog", R"(a\\b)", "de fg", "h"}},
        {R"(prog a\\\"b c d)", {"prog", R"(a\"b)", "c", "d"}},
        {R"(prog a\\\\"b c" d e)", {"prog", R"(a\\b c)", "d", "e"}},
        {R"(prog a"b"" c d)", {"prog", R"(ab" c d)"}},
        // The program name takes no backslash rule; quotes only group it.
        {R"("C:\Program Files\Tool\run.exe" -x)", {R"(C:\Program Files\Tool\run.exe)", "-x"}},
        {R"(C:\dir\ "")", {R"(C:\dir\)", ""}},
        {"  \tprog\t a  ", {"prog", "a"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
}

TEST(SplitCommandLine, JoinedArgumentsSplitBackAsTheyWere) {
    const Arguments cases[] = {
        {"prog", "plain", "two words", "", R"(a\b)", R"(tail\)", R"(q"uote)", R"(a\"b)", "tab\there"},
        {R"(C:\Program Files\Tool\run.exe)", R"(C:\dir with space\)", "-x"},
    };
    for (const Arguments& arguments : cases)
        EXPECT_EQ(SplitCommandLine(JoinCommandLine(arguments)), arguments) << JoinCommandLine(arguments);
    EXPECT_EQ(JoinCommandLine({"cl", "/TC", "T:\\my file.txt"}), R"(cl /TC "T:\my file.txt")");
}

class ProcessStartTest : public TestDrive {
protected:
    // Runs a command line, its standard output into T:\out.txt; answers the exit code.
    uint32_t Run(const std::string& line, const char* folder = nullptr) {
        const Handle out = CreateFileA("T:\\out.txt", kGenericWrite, 0, nullptr, kCreateAlways,
                                       kFileAttributeNormal, nullptr);
        EXPECT_NE(out, kInvalidHandleValue);
        StartupInfoA startup;
        startup.flags = kStartfUseStdHandles;
        startup.stdOutput = out;
        ProcessInformation info;
        EXPECT_TRUE(CreateProcessA(nullptr, line.c_str(), true, 0, folder, &startup, &info))
            << GetLastError();
        CloseHandle(out);
        EXPECT_EQ(WaitForSingleObject(info.process, kInfinite), kWaitObject0);
        uint32_t code = kStillActive;
        EXPECT_TRUE(GetExitCodeProcess(info.process, &code));
        EXPECT_TRUE(CloseHandle(info.process));
        EXPECT_TRUE(CloseHandle(info.thread));
        return code;
    }
    std::string Output() const {
        std::ifstream file(Host() / "out.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

TEST_F(ProcessStartTest, AChildRunsWithoutAShellAndItsExitCodeIsKept) {
    EXPECT_EQ(Run(R"(C:\bin\sh -c "exit 7")"), 7u);
    // Shell words reach the program as they stand: nothing expands them on the way, and single quotes
    // are plain characters to the Windows rules.
    EXPECT_EQ(Run(R"x(C:\bin\echo "$(touch T:\made)" ';' x)x"), 0u);
    EXPECT_EQ(Output(), "$(touch T:\\made) ';' x\n");
    EXPECT_FALSE(std::filesystem::exists(Host() / "made"));
}

TEST_F(ProcessStartTest, TheChildSeesTheStandInsEnvironmentAndWorkingFolder) {
    ASSERT_TRUE(SetEnvironmentVariableA("ZQLPROBE", "from the table"));
    EXPECT_EQ(Run(R"(sh -c "echo $ZQLPROBE; pwd")", "T:\\"), 0u); // sh found through Path
    SetEnvironmentVariableA("ZQLPROBE", nullptr);
    EXPECT_EQ(Output(), "from the table\n" + Host().string() + "\n");
}

TEST_F(ProcessStartTest, MissingProgramsAndBadArgumentsFail) {
    ProcessInformation info;
    StartupInfoA startup;
    EXPECT_FALSE(CreateProcessA(nullptr, "no-such-program-here", false, 0, nullptr, &startup, &info));
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
    EXPECT_FALSE(CreateProcessA(nullptr, "", false, 0, nullptr, &startup, &info));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    EXPECT_FALSE(CreateProcessA(nullptr, "sh", false, 0, "T:\\missing", &startup, &info));
    EXPECT_EQ(GetLastError(), kErrorInvalidParameter);
    uint32_t code = 0;
    EXPECT_FALSE(GetExitCodeProcess(nullptr, &code));
}

TEST_F(ProcessStartTest, SearchPathTriesTheFoldersInOrderAndAddsTheExtension) {
    MakeHostFile("a/cmd.txt", "a");
    MakeHostFile("b/cmd.txt", "b");
    MakeHostFile("b/other.opt", "b");
    char buffer[256];
    char* part = nullptr;
    uint32_t length = SearchPathA("T:\\a;T:\\b", "cmd.txt", nullptr, sizeof buffer, buffer, &part);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(std::string(buffer, length), "T:\\a\\cmd.txt");
    EXPECT_STREQ(part, "cmd.txt");
    length = SearchPathA("T:\\a;T:\\b", "other", ".opt", sizeof buffer, buffer, nullptr);
    EXPECT_EQ(std::string(buffer, length), "T:\\b\\other.opt");
    // Too small: the size needed, nothing written.
    buffer[0] = 'z';
    EXPECT_EQ(SearchPathA("T:\\b", "cmd.txt", nullptr, 5, buffer, nullptr),
              std::string("T:\\b\\cmd.txt").size() + 1);
    EXPECT_EQ(buffer[0], 'z');
    // A rooted name is checked only where it stands; folders are not files.
    EXPECT_GT(SearchPathA("T:\\a", "T:\\b\\cmd.txt", nullptr, sizeof buffer, buffer, nullptr), 0u);
    EXPECT_EQ(SearchPathA("T:\\", "a", nullptr, sizeof buffer, buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), kErrorFileNotFound);
}

} // namespace
} // namespace win32::filetest
