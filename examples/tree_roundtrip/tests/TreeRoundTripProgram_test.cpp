// The tree example as a user runs it: its usage, its two files, and what it says and leaves on a
// missing or read-only folder and a disk that fills up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "examples/tests/ProgramRuns.h"

namespace {

const std::string kTreeRoundTrip = CORVANE_EXAMPLE_PROGRAM;

class TreeRoundTripProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.IsMade()); }
    // Runs the program in `where` (its current folder) with the arguments.
    programruns::Run RunIn(const std::filesystem::path& where,
                           const std::vector<std::string>& arguments) const {
        return scratch_.RunProgram(arguments, "cd " + programruns::Quoted(where.string()) + " &&");
    }
    programruns::ProgramScratch scratch_{"tree-program-", kTreeRoundTrip};
};

// --help prints the usage and writes no file; a wrong command line prints it as an error; the default
// run writes both files in the current folder and reads them back.
TEST_F(TreeRoundTripProgram, CommandLines) {
    const std::filesystem::path here = scratch_.Folder("here");
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* said; // on standard output for status 0, else on standard error
    } rows[] = {
        {{"--help"}, 0, "usage: tree_roundtrip [file]\n"},
        {{"-h"}, 0, "usage: tree_roundtrip [file]\n"},
        {{"--bogus"}, 2, "tree_roundtrip: unknown option --bogus\nusage: tree_roundtrip [file]\n"},
        {{"a.txt", "b.txt"}, 2, "tree_roundtrip: more than one file\nusage: tree_roundtrip [file]\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.said);
        const programruns::Run run = RunIn(here, row.arguments);
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_EQ((row.status == 0 ? run.out : run.err).substr(0, std::string(row.said).size()), row.said);
        EXPECT_TRUE(programruns::Entries(here).empty());
    }
    const programruns::Run run = RunIn(here, {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("round trip: the tree read equals the tree built\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("binary round trip: the tree read equals the tree built\n"), std::string::npos);
    EXPECT_EQ(programruns::Entries(here),
              (std::vector<std::string>{"sample_project.dvd", "sample_project.txt"}));
}

// A file in a missing folder or in a read-only one: the file and the system's reason, and nothing left.
TEST_F(TreeRoundTripProgram, FoldersItCannotWriteAreNamedWithTheReason) {
    const std::filesystem::path folder = scratch_.Folder("read-only");
    const programruns::ReadOnlyFolder locked(folder);
    ASSERT_TRUE(locked.IsReadOnly()) << "the folder could not be made read-only";
    const std::string denied = geteuid() == 0 ? "Operation not permitted" : "Permission denied";
    const std::string missing = scratch_.Path("nothere/project.txt");
    const std::string inLocked = (folder / "project.txt").string();
    const struct {
        std::string file;
        std::string reason;
    } rows[] = {{missing, "No such file or directory"}, {inLocked, denied}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const programruns::Run run = RunIn(scratch_.Path(""), {row.file});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "tree_roundtrip: cannot write " + row.file + ": " + row.reason + "\n");
    }
    EXPECT_TRUE(programruns::Entries(folder).empty());
    EXPECT_FALSE(std::filesystem::exists(scratch_.Path("nothere")));
}

// A disk that fills while the text or the binary file is written: the file and the reason, exit status
// 1, no part left, neither of the run's files, and the files of an earlier run as they were.
TEST_F(TreeRoundTripProgram, AFullDiskLeavesNoPart) {
    ASSERT_TRUE(outsidetool::InUsrBin("unshare")) << "unshare (util-linux) is missing";
    // The text file and the binary one take one 4 KiB page of the memory file system each: a fill of
    // every page but `pages` after the earlier files lets the text through (1) or not (0).
    const std::string earlier =
        "[ $EARLIER = 0 ] || printf 'earlier text' > \"$M/p.txt\"; "
        "printf 'earlier binary' > \"$M/sample_project.dvd\"; "
        "head -c 1048576 /dev/zero > \"$M/fill\" 2>/dev/null; truncate -s -$((PAGES * 4096)) \"$M/fill\";";
    const std::string textFull =
        "tree_roundtrip: cannot write " + scratch_.Path("mount-0/p.txt") + ": No space left on device";
    const auto binaryFull = [this](int row) {
        return "tree_roundtrip: cannot write " +
               scratch_.Path("mount-" + std::to_string(row) + "/sample_project.dvd") +
               ": Tesmar err -16006: No free blocks";
    };
    const struct {
        const char* name;
        int pages;
        bool earlierText;
        std::string said;
    } rows[] = {
        {"the text", 0, true, textFull},
        {"the binary file after an earlier text", 1, true, binaryFull(1)},
        {"the binary file", 1, false, binaryFull(2)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path mount =
            scratch_.Folder(std::string("mount-") + std::to_string(&row - rows));
        const std::filesystem::path left =
            scratch_.Folder(std::string("left-") + std::to_string(&row - rows));
        const programruns::Run run = programruns::RunOnSmallDisk(
            {kTreeRoundTrip, (mount / "p.txt").string()}, mount, 64, left, scratch_.Path(""),
            "PAGES=" + std::to_string(row.pages) + "; EARLIER=" + (row.earlierText ? "1" : "0") + "; " +
                earlier);
        ASSERT_NE(run.status, 97) << "no small file system could be made: " << run.err;
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(row.said), std::string::npos) << run.err;
        EXPECT_EQ(outsidetool::ReadWhole(left / "sample_project.dvd"), "earlier binary");
        if (row.earlierText) {
            EXPECT_EQ(outsidetool::ReadWhole(left / "p.txt"), "earlier text");
            EXPECT_EQ(programruns::Entries(left),
                      (std::vector<std::string>{"fill", "p.txt", "sample_project.dvd"}));
        } else {
            EXPECT_EQ(programruns::Entries(left), (std::vector<std::string>{"fill", "sample_project.dvd"}));
        }
    }
}

} // namespace
