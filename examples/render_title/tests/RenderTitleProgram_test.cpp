// The title example as a user runs it: its usage and refusals; the frames it writes judged by
// ImageMagick's identify (size, count, and the box of the pixels the title draws: a still's text where
// the program put it, a roll's and a crawl's moved by the shift per frame of an even scroll); a saved
// title opened again at another size; and what it says and leaves on a title file it cannot read, a
// read-only folder and a disk that fills up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "examples/tests/ProgramRuns.h"

namespace {

namespace fs = std::filesystem;

const std::string kRenderTitle = CORVANE_EXAMPLE_PROGRAM;
constexpr int kWidth = 320, kHeight = 240;

// One frame as identify reads it: its size and the box of its pixels that differ from its corner
// (transparent where the title shows nothing); an empty box when the frame is transparent throughout.
struct Frame {
    std::string name;
    int width = 0, height = 0;
    int x = 0, y = 0, w = 0, h = 0;
    bool Empty() const { return w == 0 || h == 0; }
    bool Inside() const { return !Empty() && x > 0 && y > 0 && x + w < width && y + h < height; }
};

std::vector<Frame> Frames(const fs::path& folder) {
    const std::string said = outsidetool::Run("identify -format '%f %w %h %@\\n' " +
                                              programruns::Quoted(folder.string()) + "/*.png 2>/dev/null");
    std::vector<Frame> frames;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);) {
        Frame f;
        char name[64] = {};
        if (std::sscanf(line.c_str(), "%63s %d %d %dx%d+%d+%d", name, &f.width, &f.height, &f.w, &f.h, &f.x,
                        &f.y) != 7)
            continue;
        f.name = name;
        frames.push_back(f);
    }
    return frames;
}

// What a new title's run says of where the program put the text, and the title's content.
struct Said {
    int left = -1, baseline = -1, size = -1;
    int contentWidth = -1, contentHeight = -1;
};

Said ReadSaid(const std::string& out) {
    Said said;
    const size_t content = out.find(", content ");
    if (content != std::string::npos)
        std::sscanf(out.c_str() + content, ", content %d x %d", &said.contentWidth, &said.contentHeight);
    const size_t text = out.find("\" at x ");
    if (text != std::string::npos)
        std::sscanf(out.c_str() + text, "\" at x %d, baseline %d, size %d", &said.left, &said.baseline,
                    &said.size);
    return said;
}

class RenderTitleProgram : public ::testing::Test {
protected:
    // Under the leak checker the runs print no list of the suppressions they used (of the font
    // library's leaks), so that their standard error holds what the program said alone.
    static void SetUpTestSuite() {
        if (const char* options = std::getenv("LSAN_OPTIONS"))
            setenv("LSAN_OPTIONS", (std::string(options) + ":print_suppressions=0").c_str(), 1);
    }
    void SetUp() override {
        ASSERT_TRUE(scratch_.IsMade());
        ASSERT_TRUE(outsidetool::InUsrBin("identify")) << "ImageMagick's identify (imagemagick) is missing";
    }
    // A run of the program that must succeed.
    programruns::Run Succeeds(const std::vector<std::string>& arguments) {
        const programruns::Run run = scratch_.RunProgram(arguments);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        return run;
    }
    programruns::ProgramScratch scratch_{"render-title-", kRenderTitle};
};

// --help prints the usage and succeeds; a wrong command line prints it as an error and makes nothing.
TEST_F(RenderTitleProgram, CommandLines) {
    const std::string x = scratch_.Path("x");
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* said; // on standard output for status 0, else on standard error
    } rows[] = {
        {{"--help"}, 0, "usage: render_title --text TEXT [--roll | --crawl]"},
        {{"-h"}, 0, "usage: render_title"},
        {{}, 2, "render_title: no title: give --text or --title\nusage: render_title"},
        {{"--text", "A"}, 2, "render_title: no output folder (-o)\n"},
        {{"--bogus", "-o", x}, 2, "render_title: unknown option --bogus\n"},
        {{"--text", "A", "extra", "-o", x}, 2, "render_title: unexpected argument extra\n"},
        {{"--text"}, 2, "render_title: --text needs a text\n"},
        {{"--text", "A", "-o"}, 2, "render_title: -o needs a folder\n"},
        {{"--text", "A", "--title", "t", "-o", x},
         2,
         "render_title: --text and --title exclude each other\n"},
        {{"--text", "A", "--roll", "--crawl", "-o", x},
         2,
         "render_title: --roll and --crawl exclude each other\n"},
        {{"--title", "t", "--roll", "-o", x},
         2,
         "render_title: --roll and --crawl make a new title; a title file"},
        {{"--title", "t", "--save", "s", "-o", x}, 2, "render_title: --save writes a new title"},
        {{"--text", "A", "--size", "320by240", "-o", x},
         2,
         "render_title: --size needs WIDTHxHEIGHT, each from 16 "
         "to 4096: 320by240\n"},
        {{"--text", "A", "--size", "8x240", "-o", x}, 2, "to 4096: 8x240\n"},
        {{"--text", "A", "--size", "320x4097", "-o", x}, 2, "to 4096: 320x4097\n"},
        {{"--text", "A", "--frames", "0", "-o", x},
         2,
         "render_title: --frames needs a count from 1 to 100000: 0\n"},
        {{"--text", "A", "--frames", "-3", "-o", x}, 2, "from 1 to 100000: -3\n"},
        {{"--text", "", "-o", x}, 2, "render_title: the text is empty\n"},
        {{"--text", "A\tB", "-o", x}, 2, "render_title: the text holds a control character\n"},
        {{"--text", "A\xff", "-o", x}, 2, "render_title: the text is not UTF-8\n"},
        {{"--text", "\xf0\x9f\x8e\xac", "-o", x},
         2,
         "render_title: the text holds a character beyond U+FFFF"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.said);
        const programruns::Run run = scratch_.RunProgram(row.arguments);
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_NE((row.status == 0 ? run.out : run.err).find(row.said), std::string::npos)
            << run.out << run.err;
        if (row.status == 2) {
            EXPECT_NE(run.err.find("usage: render_title"), std::string::npos);
        }
        EXPECT_FALSE(fs::exists(x));
    }
}

// A still's frames: as many as asked, of the size asked, each with the text's pixels from the left
// edge the program gave the line, standing on its baseline (capitals: nothing below it). Saved and
// opened again at twice the size, the same title is resampled: its pixels twice as far in and as large.
TEST_F(RenderTitleProgram, StillTextLandsWhereTheTitlePutsIt) {
    const fs::path out = scratch_.Path("still"), saved = scratch_.Path("still.title");
    const programruns::Run run = Succeeds({"--text", "HELLO", "--size", "320x240", "--frames", "3", "--save",
                                           saved.string(), "-o", out.string()});
    const Said said = ReadSaid(run.out);
    ASSERT_GT(said.size, 0) << run.out;
    EXPECT_EQ(programruns::Entries(out),
              (std::vector<std::string>{"frame-0000.png", "frame-0001.png", "frame-0002.png"}));
    const std::vector<Frame> frames = Frames(out);
    ASSERT_EQ(frames.size(), 3u);
    for (const Frame& f : frames) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.width, kWidth);
        EXPECT_EQ(f.height, kHeight);
        ASSERT_TRUE(f.Inside()) << f.x << "," << f.y << " " << f.w << "x" << f.h;
        // The first glyph's left side bearing is a pixel or two; the rasteriser's edge filter reaches
        // a little over a pixel beyond the outline.
        EXPECT_GE(f.x, said.left - 1);
        EXPECT_LE(f.x, said.left + 3);
        EXPECT_NEAR(f.y + f.h, said.baseline + 1, 1.5);
        EXPECT_GT(f.h, said.size / 4);
        EXPECT_LT(f.h, said.size);
        EXPECT_EQ(f.x, frames[0].x);
        EXPECT_EQ(f.y, frames[0].y);
    }

    const fs::path large = scratch_.Path("large");
    const programruns::Run reopened =
        Succeeds({"--title", saved.string(), "--size", "640x480", "-o", large.string()});
    EXPECT_NE(reopened.out.find("title: still, 320 x 240"), std::string::npos) << reopened.out;
    const std::vector<Frame> scaled = Frames(large);
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_EQ(scaled[0].name, "frame-0000.png");
    EXPECT_EQ(scaled[0].width, 2 * kWidth);
    EXPECT_EQ(scaled[0].height, 2 * kHeight);
    EXPECT_NEAR(scaled[0].x, 2 * frames[0].x, 2);
    EXPECT_NEAR(scaled[0].y, 2 * frames[0].y, 2);
    EXPECT_NEAR(scaled[0].w, 2 * frames[0].w, 3);
    EXPECT_NEAR(scaled[0].h, 2 * frames[0].h, 3);
}

// Output folders, title files and the temporary folder under folders named with letters beyond ASCII (a
// French desktop's "Vidéos", "Übung", the Japanese "ビデオ"): the title is saved and opened again, and
// its frames are the frames a plain folder gets.
TEST_F(RenderTitleProgram, FoldersNamedBeyondASCIIHoldTheFramesAndTitles) {
    const fs::path plain = scratch_.Path("plain");
    Succeeds({"--text", "HELLO", "--size", "320x240", "-o", plain.string()});
    const std::vector<Frame> reference = Frames(plain);
    ASSERT_EQ(reference.size(), 1u);
    for (const char* const text : {"Vid\u00e9os", "\u00dcbung", "\u30d3\u30c7\u30aa"}) {
        const std::string name = text;
        SCOPED_TRACE(name);
        const fs::path folder = scratch_.Folder(name);
        const fs::path temporary = scratch_.Folder(name + "/tmp");
        const fs::path saved = folder / "title.title", out = folder / "frames", again = folder / "again";
        const std::string before = "TMPDIR=" + programruns::Quoted(temporary.string());
        const programruns::Run made = scratch_.RunProgram(
            {"--text", "HELLO", "--size", "320x240", "--save", saved.string(), "-o", out.string()}, before);
        ASSERT_EQ(made.status, 0) << made.out << made.err;
        const programruns::Run opened = scratch_.RunProgram(
            {"--title", saved.string(), "--size", "320x240", "-o", again.string()}, before);
        ASSERT_EQ(opened.status, 0) << opened.out << opened.err;
        for (const fs::path& frames : {out, again}) {
            const std::vector<Frame> got = Frames(frames);
            ASSERT_EQ(got.size(), 1u) << frames;
            EXPECT_EQ(got[0].name, "frame-0000.png");
            EXPECT_EQ(got[0].x, reference[0].x);
            EXPECT_EQ(got[0].y, reference[0].y);
            EXPECT_EQ(got[0].w, reference[0].w);
            EXPECT_EQ(got[0].h, reference[0].h);
        }
        EXPECT_TRUE(fs::is_empty(temporary));
    }
}

// A roll (crawl) enters from beyond the bottom (right) edge and leaves over the top (left) one: it
// scrolls its content's height (width) and a frame's height (width) at an even speed over the N
// frames, so at frame f the text stands (content + frame) × f / N above (left of) where the still puts
// it, shifted by one frame. Frame 0 shows nothing.
TEST_F(RenderTitleProgram, RollAndCrawlMoveByTheirShiftPerFrame) {
    const fs::path stillFolder = scratch_.Path("reference");
    Succeeds({"--text", "HELLO", "--size", "320x240", "-o", stillFolder.string()});
    const std::vector<Frame> still = Frames(stillFolder);
    ASSERT_EQ(still.size(), 1u);
    ASSERT_TRUE(still[0].Inside());
    constexpr int kFrames = 10;
    for (const char* kind : {"--roll", "--crawl"}) {
        SCOPED_TRACE(kind);
        const bool roll = std::string(kind) == "--roll";
        const fs::path out = scratch_.Path(kind + 2);
        const programruns::Run run = Succeeds({"--text", "HELLO", kind, "--size", "320x240", "--frames",
                                               std::to_string(kFrames), "-o", out.string()});
        const Said said = ReadSaid(run.out);
        const int content = roll ? said.contentHeight : said.contentWidth;
        const int screen = roll ? kHeight : kWidth;
        ASSERT_GE(content, screen) << run.out;
        const double perFrame = double(content + screen) / kFrames;
        const std::vector<Frame> frames = Frames(out);
        ASSERT_EQ(frames.size(), size_t(kFrames));
        EXPECT_TRUE(frames[0].Empty());
        int judged = 0;
        for (int f = 0; f < kFrames; ++f) {
            SCOPED_TRACE(f);
            EXPECT_EQ(frames[size_t(f)].width, kWidth);
            EXPECT_EQ(frames[size_t(f)].height, kHeight);
            if (!frames[size_t(f)].Inside()) continue;
            ++judged;
            const Frame& at = frames[size_t(f)];
            const double want = (roll ? still[0].y : still[0].x) + screen - perFrame * f;
            // The scroll blends two neighbouring source lines (columns): the box may take one more.
            EXPECT_NEAR(roll ? at.y : at.x, want, 1.5);
            EXPECT_EQ(roll ? at.x : at.y, roll ? still[0].x : still[0].y);
            EXPECT_NEAR(roll ? at.w : at.h, roll ? still[0].w : still[0].h, 1);
        }
        EXPECT_GE(judged, 2) << "too few frames show the whole text";
    }
}

// A title file that is missing, unreadable, a folder or not a title: the path as typed and the reason,
// exit status 1, and no output folder made.
TEST_F(RenderTitleProgram, TitleFilesItCannotReadAreNamedWithTheReason) {
    const fs::path folder = scratch_.Folder("titles");
    const std::string missing = (folder / "nothere.title").string();
    const std::string locked = (folder / "locked.title").string();
    const std::string junk = (folder / "junk.title").string();
    const std::string empty = (folder / "empty.title").string();
    outsidetool::Run("printf 'not a title' > " + programruns::Quoted(junk) + "; : > " +
                     programruns::Quoted(empty) + "; : > " + programruns::Quoted(locked) + "; chmod 000 " +
                     programruns::Quoted(locked));
    const struct {
        std::string file;
        std::string said;
        bool asRoot; // the row holds for a process that file modes do not stop
    } rows[] = {
        {missing, "render_title: cannot read " + missing + ": No such file or directory\n", true},
        {locked, "render_title: cannot read " + locked + ": Permission denied\n", false},
        {folder.string(), "render_title: " + folder.string() + " is not a file\n", true},
        {empty, "render_title: " + empty + " holds no title: the file is empty\n", true},
        {junk, "render_title: " + junk + " holds no title the title entry can read (code -1)\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        if (!row.asRoot && geteuid() == 0) continue;
        const fs::path out = folder / "frames";
        const programruns::Run run = scratch_.RunProgram({"--title", row.file, "-o", out.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, row.said);
        EXPECT_FALSE(fs::exists(out));
    }
}

// A read-only folder, as the output folder or above a new one, and a file named as the folder: the
// folder and the reason, and nothing written.
TEST_F(RenderTitleProgram, FoldersItCannotWriteIntoAreNamedWithTheReason) {
    const fs::path folder = scratch_.Folder("read-only");
    const programruns::ReadOnlyFolder locked(folder);
    ASSERT_TRUE(locked.IsReadOnly()) << "the folder could not be made read-only";
    // Root meets the immutable flag ("Operation not permitted"), others the mode.
    const std::string reason = geteuid() == 0 ? "Operation not permitted" : "Permission denied";
    const programruns::Run into = scratch_.RunProgram({"--text", "A", "-o", folder.string()});
    EXPECT_EQ(into.status, 1);
    EXPECT_NE(into.err.find("render_title: cannot write into " + folder.string() + ": " + reason + "\n"),
              std::string::npos)
        << into.err;
    const std::string below = (folder / "frames").string();
    const programruns::Run under = scratch_.RunProgram({"--text", "A", "-o", below});
    EXPECT_EQ(under.status, 1);
    EXPECT_NE(under.err.find("render_title: cannot make the folder " + below + ": " + reason + "\n"),
              std::string::npos)
        << under.err;
    EXPECT_TRUE(programruns::Entries(folder).empty());
    const std::string file = scratch_.Path("a-file");
    outsidetool::Run("printf 'kept' > " + programruns::Quoted(file));
    const programruns::Run onFile = scratch_.RunProgram({"--text", "A", "-o", file});
    EXPECT_EQ(onFile.status, 1);
    EXPECT_NE(onFile.err.find("render_title: " + file + " is not a folder\n"), std::string::npos)
        << onFile.err;
    EXPECT_EQ(outsidetool::ReadWhole(file), "kept");
}

// A disk that fills while the frames are written, in the folder or in a new folder below it, and while
// the title is saved: the file and the reason, exit status 1, and nothing of the run left; the frame of
// an earlier run stays as it was.
TEST_F(RenderTitleProgram, AFullDiskLeavesNothingOfTheRun) {
    ASSERT_TRUE(outsidetool::InUsrBin("unshare")) << "unshare (util-linux) is missing";
    const std::string earlier = "printf 'earlier frame' > \"$M/frame-0000.png\"";
    const struct {
        const char* name;
        int kib;          // a frame takes one 4 KiB page of the memory file system, the saved title six
        const char* into; // the folder below the mount point the run writes into ("" the mount point)
        int frames;
        bool save;
        const char* said; // the file named, below the mount point
    } rows[] = {
        {"the frames", 48, "", 40, false, "/frame-00"},
        {"the frames in a new folder", 48, "new", 40, false, "/new/frame-00"},
        {"the saved title", 24, "", 1, true, "/saved.title"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path mount = scratch_.Folder(std::string("mount-") + std::to_string(&row - rows));
        const fs::path left = scratch_.Folder(std::string("left-") + std::to_string(&row - rows));
        const fs::path out = mount / row.into;
        std::vector<std::string> words = {
            kRenderTitle, "--text",    "HELLO", "--size", "320x240", "--frames", std::to_string(row.frames),
            "-o",         out.string()};
        if (row.save) words.insert(words.end(), {"--save", (mount / "saved.title").string()});
        const programruns::Run run =
            programruns::RunOnSmallDisk(words, mount, row.kib, left, scratch_.Path(""), earlier);
        ASSERT_NE(run.status, 97) << "no small file system could be made: " << run.err;
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        const std::string named = "render_title: cannot write " + mount.string() + row.said;
        EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(": No space left on device\n"), std::string::npos) << run.err;
        EXPECT_EQ(programruns::Entries(left), std::vector<std::string>{"frame-0000.png"});
        EXPECT_EQ(outsidetool::ReadWhole(left / "frame-0000.png"), "earlier frame");
    }
}

// A frame that cannot be moved into place (its name taken by a folder): the file and the reason, exit
// status 1, and the frame and the saved title of an earlier run stay as they were.
TEST_F(RenderTitleProgram, AMoveIntoPlaceThatFailsKeepsTheEarlierRun) {
    const fs::path folder = scratch_.Folder("earlier-run");
    const std::string title = scratch_.Path("saved.title");
    outsidetool::Run("printf 'earlier frame' > " + programruns::Quoted((folder / "frame-0000.png").string()) +
                     " && mkdir -p " + programruns::Quoted((folder / "frame-0001.png" / "kept").string()) +
                     " && printf 'earlier title' > " + programruns::Quoted(title));
    const programruns::Run run = scratch_.RunProgram({"--text", "A", "--roll", "--size", "64x48", "--frames",
                                                      "2", "--save", title, "-o", folder.string()});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("render_title: cannot write " + (folder / "frame-0001.png").string() +
                           ": Is a directory\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(programruns::Entries(folder),
              (std::vector<std::string>{"frame-0000.png", "frame-0001.png", "frame-0001.png/kept"}));
    EXPECT_EQ(outsidetool::ReadWhole(folder / "frame-0000.png"), "earlier frame");
    EXPECT_EQ(outsidetool::ReadWhole(title), "earlier title");
}

} // namespace
