// The VideoCD example as a user runs it: its usage, and what it says and leaves on a missing source, a
// read-only folder and a disk that fills up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "examples/tests/ProgramRuns.h"

namespace {

const std::string kVcdDisc = CORVANE_EXAMPLE_PROGRAM;

class VcdDiscProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.IsMade()); }
    programruns::ProgramScratch scratch_{"vcd-program-", kVcdDisc};
};

// --help prints the usage and succeeds; a wrong command line prints it as an error, and a run without
// arguments leaves nothing in the temporary folder.
TEST_F(VcdDiscProgram, CommandLines) {
    const std::filesystem::path temporary = scratch_.Folder("tmp");
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* said; // on standard output for status 0, else on standard error
    } rows[] = {
        {{"--help"}, 0, "usage: vcd_disc [--svcd] -o folder [source.mpg]"},
        {{"-h"}, 0, "usage: vcd_disc"},
        {{}, 2, "vcd_disc: no output folder (-o)\nusage: vcd_disc"},
        {{"--bogus", "-o", "x"}, 2, "vcd_disc: unknown option --bogus\nusage: vcd_disc"},
        {{"-o"}, 2, "vcd_disc: -o needs a folder\nusage: vcd_disc"},
        {{"a.mpg", "b.mpg", "-o", "x"}, 2, "vcd_disc: a second source b.mpg"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.said);
        const programruns::Run run =
            scratch_.RunProgram(row.arguments, "TMPDIR=" + programruns::Quoted(temporary.string()));
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_NE((row.status == 0 ? run.out : run.err).find(row.said), std::string::npos)
            << run.out << run.err;
        EXPECT_TRUE(programruns::Entries(temporary).empty());
        EXPECT_FALSE(std::filesystem::exists(scratch_.Path("x")));
    }
}

// A source that is missing, unreadable or a folder: the path as typed and the system's reason, and no
// output folder made.
TEST_F(VcdDiscProgram, SourcesItCannotReadAreNamedWithTheReason) {
    const std::filesystem::path folder = scratch_.Folder("sources");
    const std::string missing = (folder / "nothere.mpg").string();
    const std::string locked = (folder / "locked.mpg").string();
    outsidetool::Run("head -c 4096 /dev/zero > " + programruns::Quoted(locked) + " && chmod 000 " +
                     programruns::Quoted(locked));
    const struct {
        std::string source;
        std::string said;
        bool asRoot; // the row holds only for a process that file modes stop
    } rows[] = {
        {missing, "vcd_disc: cannot read " + missing + ": No such file or directory", true},
        {locked, "vcd_disc: cannot read " + locked + ": Permission denied", false},
        {folder.string(), "vcd_disc: " + folder.string() + " is not a file", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        if (!row.asRoot && geteuid() == 0) continue;
        const std::filesystem::path out = folder / "disc";
        const programruns::Run run = scratch_.RunProgram({"-o", out.string(), row.source});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, row.said + "\n");
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// A read-only folder, as the output folder or above a new one: the folder and the system's reason,
// and nothing written.
TEST_F(VcdDiscProgram, ReadOnlyFoldersAreNamedWithTheReason) {
    const std::filesystem::path folder = scratch_.Folder("read-only");
    const programruns::ReadOnlyFolder locked(folder);
    ASSERT_TRUE(locked.IsReadOnly()) << "the folder could not be made read-only";
    // Root meets the immutable flag ("Operation not permitted"), others the mode.
    const std::string reason = geteuid() == 0 ? "Operation not permitted" : "Permission denied";
    const programruns::Run into = scratch_.RunProgram({"-o", folder.string()});
    EXPECT_EQ(into.status, 1);
    EXPECT_EQ(into.err, "vcd_disc: cannot write into " + folder.string() + ": " + reason + "\n");
    const std::string below = (folder / "disc").string();
    const programruns::Run under = scratch_.RunProgram({"-o", below});
    EXPECT_EQ(under.status, 1);
    EXPECT_EQ(under.err, "vcd_disc: cannot make the folder " + below + ": " + reason + "\n");
    EXPECT_TRUE(programruns::Entries(folder).empty());
}

// A disk that fills while the source is made, while the volume is written and while the image is
// written: the reason and the file, exit status 1, and nothing of the run left; the disc.bin and
// disc.cue of an earlier run in the folder stay as they were. A new folder the run made goes whole.
TEST_F(VcdDiscProgram, AFullDiskLeavesNothingOfTheRun) {
    ASSERT_TRUE(outsidetool::InUsrBin("unshare")) << "unshare (util-linux) is missing";
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
    const std::string earlier =
        "printf 'earlier image' > \"$M/disc.bin\"; printf 'earlier sheet' > \"$M/disc.cue\"";
    const struct {
        const char* name;
        int kib;       // the source takes about 290 KiB, the volume 980 KiB and the image 1920 KiB
        bool inFolder; // the run writes into a new folder below the mount point
        const char* said;
    } rows[] = {
        {"the source", 128, false, "ffmpeg could not make the source "},
        {"the volume", 800, false, ": No free blocks: "},
        {"the image", 1600, false, "vcd_disc: cannot write "},
        {"the image in a new folder", 1600, true, "vcd_disc: cannot write "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path mount =
            scratch_.Folder(std::string("mount-") + std::to_string(&row - rows));
        const std::filesystem::path left =
            scratch_.Folder(std::string("left-") + std::to_string(&row - rows));
        const std::filesystem::path out = row.inFolder ? mount / "new" : mount;
        const programruns::Run run = programruns::RunOnSmallDisk({kVcdDisc, "-o", out.string()}, mount,
                                                                 row.kib, left, scratch_.Path(""), earlier);
        ASSERT_NE(run.status, 97) << "no small file system could be made: " << run.err;
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_NE(run.err.find(row.said), std::string::npos) << run.err;
        if (row.kib == 800) {
            EXPECT_NE(run.err.find((out / "out/VCDVolume/MPEGAV/AVSEQ01.DAT").string()), std::string::npos)
                << run.err;
        }
        if (row.kib == 1600) {
            EXPECT_NE(run.err.find((out / "disc.bin").string() + ": No space left on device"),
                      std::string::npos)
                << run.err;
        }
        EXPECT_EQ(outsidetool::ReadWhole(left / "disc.bin"), "earlier image");
        EXPECT_EQ(outsidetool::ReadWhole(left / "disc.cue"), "earlier sheet");
        // What may stay: the earlier pair, and the build's log with the failure line (and the empty
        // folder it lies in).
        std::vector<std::string> allowed = {"disc.bin", "disc.cue"};
        if (!row.inFolder && row.kib > 128) allowed = {"disc.bin", "disc.cue", "out", "out/build.log"};
        EXPECT_EQ(programruns::Entries(left), allowed);
    }
}

// A source named where the run puts its own source.mpg (the folder's source.mpg) is read where it
// lies: a run that refuses it leaves the user's file as it was.
TEST_F(VcdDiscProgram, ASourceInTheFoldersOwnPlaceStays) {
    const std::filesystem::path folder = scratch_.Folder("in-place");
    const std::filesystem::path source = folder / "source.mpg";
    const std::string bytes(512, 'u');
    std::ofstream(source, std::ios::binary) << bytes;
    ASSERT_EQ(outsidetool::ReadWhole(source), bytes);
    const programruns::Run run = scratch_.RunProgram({"-o", folder.string(), source.string()});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("cannot import"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::is_symlink(source));
    EXPECT_EQ(outsidetool::ReadWhole(source), bytes);
}

} // namespace
