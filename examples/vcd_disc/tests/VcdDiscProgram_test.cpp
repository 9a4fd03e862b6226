// The VideoCD example as a user runs it: its usage, and what it says and leaves on a missing source, a
// read-only folder and a disk that fills up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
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

// Every entry below `folder` but the build's log (the failed run's, it tells why): a file's size and a
// hash of its bytes, where a link points.
std::map<std::string, std::string> VcdTreeBelow(const std::filesystem::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        if (name == "out/build.log") continue;
        if (entry.is_symlink())
            entries[name] = "-> " + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[name + "/"] = "";
        else {
            const std::string bytes = outsidetool::ReadWhole(entry.path());
            entries[name] = std::to_string(bytes.size()) + " bytes, hash " +
                            std::to_string(std::hash<std::string>{}(bytes));
        }
    }
    return entries;
}

// A source of a kind the disc cannot carry, after an earlier run made its disc in the folder (of the
// sample, and of a source it linked): the refusal names the user's file, not the engine's drive path,
// and the earlier run's disc.bin, disc.cue, volume folder and source.mpg are as they were, byte for byte.
TEST_F(VcdDiscProgram, ARefusedRunKeepsTheEarlierRunAndNamesTheUsersFile) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
    const std::filesystem::path sources = scratch_.Folder("kinds");
    const std::filesystem::path wide = sources / "wide.mpg", linked = sources / "linked.mpg";
    int status = 0;
    outsidetool::Run(
        "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi "
        "-i sine=sample_rate=44100 -t 2 -threads 1 -c:v mpeg1video -b:v 1150k -maxrate 1150k "
        "-bufsize 327680 -c:a mp2 -b:a 224k -ar 44100 -ac 2 -f vcd " +
            programruns::Quoted(wide.string()),
        &status);
    ASSERT_EQ(status, 0);
    for (const bool sample : {true, false}) {
        SCOPED_TRACE(sample ? "after the sample" : "after a linked source");
        const std::filesystem::path folder = scratch_.Folder(sample ? "kept-sample" : "kept-linked");
        std::vector<std::string> first = {"-o", folder.string()};
        if (!sample) {
            // The sample of a run elsewhere, named as the source.
            ASSERT_EQ(scratch_.RunProgram({"-o", scratch_.Path("made")}).status, 0);
            std::filesystem::copy_file(scratch_.Path("made/source.mpg"), linked,
                                       std::filesystem::copy_options::overwrite_existing);
            first.push_back(linked.string());
        }
        const programruns::Run earlier = scratch_.RunProgram(first);
        ASSERT_EQ(earlier.status, 0) << earlier.err;
        const std::map<std::string, std::string> before = VcdTreeBelow(folder);
        ASSERT_EQ(before.count("out/VCDVolume/MPEGAV/AVSEQ01.DAT"), 1u);
        const programruns::Run run = scratch_.RunProgram({"-o", folder.string(), wide.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "vcd_disc: engine error -50003: " + wide.string() +
                               ": a picture of 720x480 cannot go on a Video CD (352x240 or 352x288)\n");
        EXPECT_EQ(VcdTreeBelow(folder), before);
    }
}

// Output folders, sources and the temporary folder under folders named with letters beyond ASCII (a
// French desktop's "Vidéos", "Übung", the Japanese "ビデオ"): the disc is written, and vcd-info reads its
// one track.
TEST_F(VcdDiscProgram, FoldersNamedBeyondASCIIGetTheirDisc) {
    ASSERT_TRUE(outsidetool::InUsrBin("vcd-info")) << "vcd-info (vcdimager) is missing";
    ASSERT_EQ(scratch_.RunProgram({"-o", scratch_.Path("sample")}).status, 0);
    for (const char* const text : {"Vid\u00e9os", "\u00dcbung", "\u30d3\u30c7\u30aa"}) {
        const std::string name = text;
        SCOPED_TRACE(name);
        const std::filesystem::path folder = scratch_.Folder(name);
        const std::filesystem::path temporary = scratch_.Folder(name + "/tmp");
        const std::filesystem::path source = folder / "clip.mpg";
        std::filesystem::copy_file(scratch_.Path("sample/source.mpg"), source);
        const programruns::Run run = scratch_.RunProgram({"-o", (folder / "vcd").string(), source.string()},
                                                         "TMPDIR=" + programruns::Quoted(temporary.string()));
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "Video CD written: " + (folder / "vcd" / "disc.cue").string() + "\n");
        const std::string info =
            outsidetool::Run("vcd-info --no-banner -q -c " +
                             programruns::Quoted((folder / "vcd/disc.cue").string()) + " 2>&1");
        EXPECT_NE(info.find("VCD 2.0 detected"), std::string::npos) << info;
        EXPECT_NE(info.find("AVSEQ01.DAT;1"), std::string::npos) << info;
        EXPECT_TRUE(std::filesystem::is_empty(temporary));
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
