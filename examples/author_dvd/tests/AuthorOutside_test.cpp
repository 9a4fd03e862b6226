// The example's main road end to end: author_dvd authors ffmpeg-made 10 s program streams with B pictures
// and open GOPs (NTSC 4:3 with AC-3; PAL 16:9 with LPCM) through the engine's C interface into VIDEO_TS
// folders with a menu (a button to the movie and one to each chapter, first play to the menu, the movie
// back to it at its end); what a player paces by (pack arrival against decoding times, NAV times and
// reference addresses) and what a viewer gets (pictures and audio bytes against the source, sound against
// picture) are checked, and outside readers take the NTSC folder: libdvdread (information files, the
// audio language, every VOBU's navigation pack at its address, the VOBU chain), libdvdnav (first play to
// the menu, every button to its chapter, the movie's end and the menu key back to the menu), lsdvd,
// dvdunauthor, mpeg2desc, ffprobe, a strict ffmpeg decode and genisoimage; IFO equals BUP and a rebuild is
// byte-identical. The image the simulated recorder received carries the same files in UDF and ISO 9660:
// udfinfo, udfclient, 7z, isoinfo, isovfy, xorriso and libdvdread read it, and libdvdread and libdvdnav
// play it as they play the folder.
#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/dvd_udf.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/ifo/tests/DvdNavPlay.h"
#include "dvd/image/udf/tests/BridgeOutside.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "examples/tests/ProgramRuns.h"
#include "outside/win32/tests/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;
using win32_test::FileSizeLimit;

constexpr uint32_t kAuthorSector = 2048;
constexpr std::size_t kAuthorPCIOffset = 0x2D; // PCI data after its PES header in a NAV pack
constexpr std::size_t kAuthorDSIOffset = 0x407;
constexpr int kAuthorNavSteps = 200000; // libdvdnav blocks before the run counts as hung

std::string AuthorQuoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The authored folders of one test program run: the source made by ffmpeg, authored twice.
class AuthorDVD : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/author_dvd_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The programs run keep the named streams of the files they write in the folder too.
        if (const char* store = std::getenv("CORVANE_WIN32_STREAMS")) savedStore_ = store;
        setenv("CORVANE_WIN32_STREAMS", (folder_ / "streams").c_str(), 1);
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
        const fs::path source = folder_ / "sample.mpg";
        int status = 0;
        outsidetool::Run(
            std::string(mpegoutside::Ffmpeg()) +
                "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -f lavfi -i "
                "sine=frequency=440:sample_rate=48000 -t 10 -threads 1 -target ntsc-dvd -bf 2 -aspect 4:3 "
                "-slices 1 " +
                AuthorQuoted(source) + " 2>&1",
            &status);
        ASSERT_EQ(status, 0) << "ffmpeg could not make the program stream";
        // PAL, 16:9, LPCM: ffmpeg's DVD target with B pictures and open GOPs.
        outsidetool::Run(
            std::string(mpegoutside::Ffmpeg()) +
                "-f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i "
                "anoisesrc=seed=7:sample_rate=48000:amplitude=0.3 -t 10 -threads 1 -target pal-dvd -bf 2 "
                "-aspect 16:9 -c:a pcm_s16be -slices 1 " +
                AuthorQuoted(folder_ / "pal.mpg") + " 2>&1",
            &status);
        ASSERT_EQ(status, 0) << "ffmpeg could not make the PAL program stream";
        const std::string pal =
            outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(folder_ / "pal.mpg") + " " +
                                 AuthorQuoted(folder_ / "pal") + " 2>&1",
                             &status);
        ASSERT_EQ(status, 0) << pal;
        for (const char* out : {"first", "second"}) {
            printed_ = outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(source) + " " +
                                            AuthorQuoted(folder_ / out) + " 2>" +
                                            AuthorQuoted(folder_ / "progress.txt"),
                                        &status);
            progress_ = outsidetool::ReadWhole(folder_ / "progress.txt");
            ASSERT_EQ(status, 0) << printed_ << progress_;
        }
    }
    static void TearDownTestSuite() {
        if (savedStore_) {
            setenv("CORVANE_WIN32_STREAMS", savedStore_->c_str(), 1);
        } else {
            unsetenv("CORVANE_WIN32_STREAMS");
        }
        if (!folder_.empty()) fs::remove_all(folder_);
    }
    static fs::path Volume(const char* out = "first") { return folder_ / out / "DVDVolume"; }
    static fs::path VideoTS(const char* out = "first") { return Volume(out) / "VIDEO_TS"; }
    static fs::path Image(const char* out = "first") { return folder_ / out / "DVDVolume.iso"; }
    static std::vector<std::string> Names(const fs::path& path) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static fs::path folder_;
    static std::string printed_;                   // standard output of the second run
    static std::string progress_;                  // its standard error
    static std::optional<std::string> savedStore_; // CORVANE_WIN32_STREAMS before the suite
};

fs::path AuthorDVD::folder_;
std::optional<std::string> AuthorDVD::savedStore_;
std::string AuthorDVD::printed_;
std::string AuthorDVD::progress_;

TEST_F(AuthorDVD, TheExamplePrintsItsFolderAndARebuildIsByteIdentical) {
    // Standard output names the folder and the image, and nothing else.
    EXPECT_EQ(printed_, VideoTS("second").string() + "\n" + Image("second").string() + "\n");
    // The progress, on standard error: every status text of a call reaches the user whole as a step of
    // its own, numbered in order, the later ones too; the steps that write say how much.
    const std::regex step("^(import|movie|build|image): step ([0-9]+): (.*)$");
    std::map<std::string, int> last;
    std::istringstream lines(progress_);
    for (std::string line; std::getline(lines, line);) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, step)) << line;
        const int number = std::stoi(parts[2]);
        EXPECT_TRUE(number == last[parts[1]] || number == last[parts[1]] + 1) << line << "\n" << progress_;
        last[parts[1]] = number;
    }
    EXPECT_EQ(last.size(), 4u) << progress_;
    EXPECT_GE(last["build"], 30) << progress_;
    for (const std::string& line : {"import: step 1: Adding  " + (folder_ / "sample.mpg").string() + "\n",
                                    std::string("build: step 1: Building Menus...\n"),
                                    std::string("\nbuild: step 2: Reading Authoring Script...\n"),
                                    std::string("\nimage: step 1: Building the disc image map\n"),
                                    std::string("Build completed successfully. Cleaning up.\n")})
        EXPECT_NE(progress_.find(line), std::string::npos) << line << progress_;
    // The recording's bytes come as the disc is written, of about the volume's size.
    const std::regex written(
        "\nimage: step [0-9]+: Writing files: ([0-9.]+) MB written \\(of about ([0-9.]+) MB\\)\n");
    std::smatch bytes;
    ASSERT_TRUE(std::regex_search(progress_, bytes, written)) << progress_;
    EXPECT_GT(std::stod(bytes[1]), 0.5 * std::stod(bytes[2])) << bytes[0];
    const std::vector<std::string> names = Names(VideoTS());
    EXPECT_EQ(names, (std::vector<std::string>{"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VIDEO_TS.VOB", "VTS_01_0.BUP",
                                               "VTS_01_0.IFO", "VTS_01_0.VOB", "VTS_01_1.VOB"}));
    EXPECT_TRUE(fs::is_directory(Volume() / "AUDIO_TS"));
    // The project archive the disc can be edited from again: the project and its sources.
    EXPECT_TRUE(fs::is_regular_file(Volume() / "Velmarin" / "author_dvd.dvd"));
    EXPECT_TRUE(fs::is_directory(Volume() / "Velmarin" / "Sources"));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> bytes = mpegoutside::ReadFile((VideoTS() / name).string());
        EXPECT_EQ(bytes.size() % kAuthorSector, 0u);
        EXPECT_EQ(bytes, mpegoutside::ReadFile((VideoTS("second") / name).string()));
    }
    for (const char* stem : {"VIDEO_TS", "VTS_01_0"})
        EXPECT_EQ(mpegoutside::ReadFile((VideoTS() / (std::string(stem) + ".IFO")).string()),
                  mpegoutside::ReadFile((VideoTS() / (std::string(stem) + ".BUP")).string()))
            << stem;
}

// Writes the first `size` bytes of `from` (all of them when size is 0) to `to`, with the byte after the
// pack start code of each pack `damaged` names zeroed (no pack version has it: a damaged pack header).
void AuthorCopyBytes(const fs::path& from, const fs::path& to, std::size_t size,
                     const std::vector<std::size_t>& damaged = {}) {
    std::vector<uint8_t> bytes = mpegoutside::ReadFile(from.string());
    if (size != 0) bytes.resize(std::min(size, bytes.size()));
    for (std::size_t pack : damaged) {
        const std::size_t at = pack * kAuthorSector;
        if (at + 4 < bytes.size()) bytes[at + 4] = 0;
    }
    std::ofstream(to, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Calls `edit` with every sequence header of the stream (its start code 00 00 01 B3 first; 8 bytes).
template <typename Edit> void AuthorEditSequenceHeaders(std::vector<uint8_t>& bytes, Edit edit) {
    for (std::size_t i = 0; i + 8 <= bytes.size(); ++i)
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0xB3) edit(&bytes[i]);
}

// The sample damaged as a source can be: "zeroed" (pack `pack` all zero bytes), "swapped" (packs `pack`
// and `pack` + 3 change places), "long" (the first video packet from pack `pack` on claims 65535 bytes)
// or "rate" (every sequence header's picture rate code 0). Answers the byte where the damage shows: the
// zeroed pack, the pack after the first of the swapped ones, the long packet.
std::size_t AuthorDamage(const fs::path& from, const fs::path& to, const std::string& kind,
                         std::size_t pack) {
    std::vector<uint8_t> bytes = mpegoutside::ReadFile(from.string());
    std::size_t shown = 0;
    const std::size_t at = pack * kAuthorSector;
    if (kind == "zeroed") {
        std::fill_n(bytes.begin() + std::ptrdiff_t(at), kAuthorSector, uint8_t(0));
        shown = at;
    } else if (kind == "swapped") {
        std::swap_ranges(bytes.begin() + std::ptrdiff_t(at),
                         bytes.begin() + std::ptrdiff_t(at + kAuthorSector),
                         bytes.begin() + std::ptrdiff_t(at + 3 * kAuthorSector));
        shown = at + kAuthorSector;
    } else if (kind == "long") {
        for (std::size_t p = at; p + kAuthorSector <= bytes.size(); p += kAuthorSector) {
            const std::size_t q = p + 14 + (bytes[p + 13] & 7);
            if (bytes[q + 3] != 0xE0) continue;
            bytes[q + 4] = 0xFF;
            bytes[q + 5] = 0xFF;
            shown = q;
            break;
        }
    } else {
        AuthorEditSequenceHeaders(bytes, [](uint8_t* header) { header[7] = uint8_t(header[7] & 0xF0); });
    }
    mpegoutside::WriteFile(to.string(), bytes);
    return shown;
}

TEST_F(AuthorDVD, SourcesThatAreNoProgramStreamEndInTheEnginesMessage) {
    // Every refusal names the file and says why, keeps its code, and writes no volume: text, empty, seeded
    // noise, WAV and transport streams (no program stream in them), damaged pack headers, and the program
    // stream cut inside a pack at three places (its last picture and audio frame are incomplete).
    const fs::path text = folder_ / "notes.mpg";
    { std::ofstream(text) << "not an MPEG stream\n"; }
    { std::ofstream(folder_ / "empty.mpg"); }
    {
        std::mt19937 noise(81);
        std::ofstream random(folder_ / "noise.mpg", std::ios::binary);
        for (int i = 0; i < 100000; ++i) random.put(static_cast<char>(noise() & 0xFF));
    }
    int status = 0;
    for (const char* made :
         {"-f lavfi -i sine=frequency=440:sample_rate=48000 -t 1 -f wav",
          "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -t 1 -c:v mpeg2video -f mpegts"}) {
        const std::string name = std::string(made).find("wav") != std::string::npos ? "sound.mpg" : "ts.mpg";
        outsidetool::Run(std::string(mpegoutside::Ffmpeg()) + made + " -threads 1 " +
                             AuthorQuoted(folder_ / name) + " 2>&1",
                         &status);
        ASSERT_EQ(status, 0) << name;
    }
    AuthorCopyBytes(folder_ / "sample.mpg", folder_ / "damaged.mpg", 0, {20, 21, 22, 23, 24, 25});
    for (std::size_t cut : {5000, 300001, 3000000})
        AuthorCopyBytes(folder_ / "sample.mpg", folder_ / ("cut" + std::to_string(cut) + ".mpg"), cut);
    // Damage in the middle of the stream: each is named for what it is, not taken for a cut.
    const auto damaged = [&](const char* kind) {
        return std::to_string(
            AuthorDamage(folder_ / "sample.mpg", folder_ / (std::string(kind) + ".mpg"), kind, 1500));
    };
    const std::string zeroed = damaged("zeroed");
    const std::string swapped = damaged("swapped");
    const std::string longPacket = damaged("long");
    damaged("rate");
    const std::string kNoStream = " (no MPEG stream found)";
    const std::string kCut = " (the file ends inside a packet: it is cut short)";
    struct Case {
        const char* name;
        std::string why; // empty: the file is missing
        int code;
    };
    const Case cases[] = {
        {"notes.mpg", kNoStream, -19011},
        {"empty.mpg", kNoStream, -19011},
        {"noise.mpg", kNoStream, -19011},
        {"sound.mpg", kNoStream, -19011},
        {"ts.mpg", kNoStream, -19011},
        {"damaged.mpg", " (the pack header at byte 40960 is damaged)", -20400},
        {"cut5000.mpg", kCut, -20400},
        {"cut300001.mpg", kCut, -20400},
        {"cut3000000.mpg", kCut, -20400},
        {"zeroed.mpg", " (the bytes at byte " + zeroed + " are no pack or packet: a pack is damaged)",
         -20400},
        {"swapped.mpg",
         " (the pack at byte " + swapped +
             " has an earlier clock than the pack before it: packs are out of order)",
         -20400},
        {"long.mpg",
         " (the packet at byte " + longPacket + " runs past the end of its pack: its length is damaged)",
         -20400},
        {"rate.mpg", " (the sequence header names no picture rate)", -19017},
        {"missing.mpg", "", -16019},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = folder_ / ("bad" + std::to_string(++n));
        const std::string said =
            outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(folder_ / c.name) + " " +
                                 AuthorQuoted(out) + " 2>&1",
                             &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
        // The call that failed, the engine's reason naming the file, and the code.
        const std::size_t line = said.find("author_dvd: DR_AddMediaFile: ");
        ASSERT_NE(line, std::string::npos) << said;
        const std::string report = said.substr(line, said.find('\n', line) - line);
        // A missing file is a file error of the file layer, in its words, naming the path the user gave
        // (not the engine's drive path).
        const std::string path = (folder_ / c.name).string();
        const std::string reason = c.why.empty() ? "File not found (FileErr, -16019) File: " + path
                                                 : "File is not valid MPEG: " + path + c.why;
        EXPECT_NE(report.find(reason), std::string::npos) << report;
        EXPECT_EQ(report.find("S:\\"), std::string::npos) << report;
        EXPECT_TRUE(report.ends_with(" (" + std::to_string(c.code) + ")")) << report;
        EXPECT_FALSE(fs::exists(out / "DVDVolume" / "VIDEO_TS" / "VIDEO_TS.IFO"));
        EXPECT_FALSE(fs::exists(out / "DVDVolume.iso"));
    }
}

TEST_F(AuthorDVD, AStreamTheDiscCannotCarryFailsWithTheRuleItBreaksAndItsFile) {
    // Sources the disc cannot carry as they are, which the example (without the machine's decoders)
    // cannot re-encode: PAL with square pixels (ffmpeg's DVD target at 1:1), aspect codes 0 and 15,
    // picture widths 0 and 4095. The build ends in the rule the stream breaks, naming the file, with the
    // rule's code; nothing of the volume is written, and nothing is printed on its own line.
    int status = 0;
    outsidetool::Run(std::string(mpegoutside::Ffmpeg()) +
                         "-f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i sine=sample_rate=48000 -t 3 "
                         "-threads 1 -target pal-dvd -aspect 1:1 -slices 1 " +
                         AuthorQuoted(folder_ / "square.mpg") + " 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    const std::vector<uint8_t> sample = mpegoutside::ReadFile((folder_ / "sample.mpg").string());
    const auto made = [&](const char* name, auto edit) {
        std::vector<uint8_t> bytes = sample;
        AuthorEditSequenceHeaders(bytes, edit);
        mpegoutside::WriteFile((folder_ / name).string(), bytes);
    };
    made("aspect0.mpg", [](uint8_t* h) { h[7] = uint8_t(h[7] & 0x0F); });
    made("aspect15.mpg", [](uint8_t* h) { h[7] = uint8_t(h[7] | 0xF0); });
    made("width0.mpg", [](uint8_t* h) {
        h[4] = 0;
        h[5] = uint8_t(h[5] & 0x0F);
    });
    made("width4095.mpg", [](uint8_t* h) {
        h[4] = 0xFF;
        h[5] = uint8_t(h[5] | 0xF0);
    });
    const std::string kAspect = "MPEG2 video must have an aspect ratio of 4:3 or 16:9.";
    const std::string kNTSCSize = "MPEG2 NTSC video must have a resolution of 720x480, 704x480, or 352x480.";
    struct Case {
        const char* name;
        std::string rule;
        int code;
    };
    const Case cases[] = {
        {"square.mpg", kAspect, -26558},      {"aspect0.mpg", kAspect, -26558},
        {"aspect15.mpg", kAspect, -26558},    {"width0.mpg", kNTSCSize, -26552},
        {"width4095.mpg", kNTSCSize, -26552},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = folder_ / (std::string("rule-") + c.name);
        const std::string said =
            outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(folder_ / c.name) + " " +
                                 AuthorQuoted(out) + " 2>&1",
                             &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
        const std::size_t line = said.find("author_dvd: DR_BuildVolume: ");
        ASSERT_NE(line, std::string::npos) << said;
        const std::string report = said.substr(line, said.find('\n', line) - line);
        EXPECT_NE(report.find(c.rule), std::string::npos) << report;
        EXPECT_NE(report.find("(" + (folder_ / c.name).string() +
                              "): the stream breaks this and could not be re-encoded"),
                  std::string::npos)
            << report;
        EXPECT_TRUE(report.ends_with(" (" + std::to_string(c.code) + ")")) << report;
        // The rule is not printed on a line of its own.
        EXPECT_EQ(said.find("\n" + c.rule + "\n"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(out / "DVDVolume" / "VIDEO_TS" / "VIDEO_TS.IFO"));
    }
}

// Layer II sound on an NTSC disc, which carries LPCM or AC-3 sound only: the example reaches no
// decoder to re-encode it, so the build is refused before anything is written, with the rule the disc
// keeps (not the layer rule, which the stream keeps), the file and the rule's code.
TEST_F(AuthorDVD, NtscMpegSoundIsRefusedWithTheRuleOfTheDiscBeforeAnythingIsWritten) {
    const fs::path source = folder_ / "ntsc-mp2.mpg";
    int status = 0;
    outsidetool::Run(std::string(mpegoutside::Ffmpeg()) +
                         "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -f lavfi -i "
                         "sine=frequency=440:sample_rate=48000 -t 2 -threads 1 -target ntsc-dvd -aspect 4:3 "
                         "-c:a mp2 -ac 2 -b:a 224k -slices 1 " +
                         AuthorQuoted(source) + " 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    const fs::path out = folder_ / "ntsc-mp2";
    const std::string said = outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(source) +
                                                  " " + AuthorQuoted(out) + " 2>&1",
                                              &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
    const std::size_t line = said.find("author_dvd: DR_BuildVolume: ");
    ASSERT_NE(line, std::string::npos) << said;
    const std::string report = said.substr(line, said.find('\n', line) - line);
    EXPECT_NE(report.find("NTSC discs carry LPCM or AC-3 sound. (" + source.string() +
                          "): the stream breaks this, and no decoder opens it to re-encode it"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("layer"), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with(" (-26511)")) << report;
    // The run made the output folder and leaves nothing of it: no volume, no image, no work folder.
    EXPECT_FALSE(fs::exists(out));
}

TEST_F(AuthorDVD, AJoinedStreamIsFoundAtImportBeforeAnythingIsWritten) {
    // Two program streams joined byte for byte: with their own clocks each (the time stamps jump back),
    // and with the second's clock continuing the first's, once at another picture size (352x240) and
    // once at the same size, which is one good stream and authors.
    int status = 0;
    struct Part {
        const char* name;
        const char* size;
    };
    for (const Part& part : {Part{"part-small.mpg", "352x240"}, Part{"part-same.mpg", "720x480"}}) {
        outsidetool::Run(
            std::string(mpegoutside::Ffmpeg()) + "-f lavfi -t 2 -i testsrc2=size=" + part.size +
                ":rate=30000/1001 -f lavfi -t 2 -i sine=frequency=440:sample_rate=48000 -threads 1 "
                "-target ntsc-dvd -s " +
                part.size + " -bf 2 -aspect 4:3 -muxpreload 10.5 " + AuthorQuoted(folder_ / part.name) +
                " 2>&1",
            &status);
        ASSERT_EQ(status, 0) << part.name;
    }
    struct Case {
        const char* name;
        const char* second;
        const char* why; // null: authors
    };
    const Case cases[] = {
        {"joined.mpg", "sample.mpg", " (the time stamps jump: two streams were joined)"},
        {"resized.mpg", "part-small.mpg", " (the picture size changes)"},
        {"continued.mpg", "part-same.mpg", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> joined = mpegoutside::ReadFile((folder_ / "sample.mpg").string());
        const std::vector<uint8_t> second = mpegoutside::ReadFile((folder_ / c.second).string());
        joined.insert(joined.end(), second.begin(), second.end());
        std::ofstream(folder_ / c.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(joined.data()), static_cast<std::streamsize>(joined.size()));
        const fs::path out = folder_ / (std::string("joined-") + c.name);
        const std::string said =
            outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(folder_ / c.name) + " " +
                                 AuthorQuoted(out) + " 2>&1",
                             &status);
        ASSERT_TRUE(WIFEXITED(status)) << said;
        if (c.why == nullptr) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << said;
            EXPECT_TRUE(fs::exists(out / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB"));
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(status), 1) << said;
        const std::size_t line = said.find("author_dvd: DR_AddMediaFile: ");
        ASSERT_NE(line, std::string::npos) << said;
        const std::string report = said.substr(line, said.find('\n', line) - line);
        EXPECT_NE(report.find("File is not valid MPEG: " + (folder_ / c.name).string() + c.why),
                  std::string::npos)
            << report;
        EXPECT_TRUE(report.ends_with(" (-20400)")) << report;
        // Refused at import: not one file of the volume was made.
        EXPECT_FALSE(fs::exists(out / "DVDVolume" / "VIDEO_TS"));
        EXPECT_FALSE(fs::exists(out / "DVDVolume.iso"));
    }
}

// The program stream with its first `count` MPEG audio packets (stream 0xC0) turned into padding packets
// of the same size, so that the audio's first packet starts inside a frame; answers the audio payload
// bytes removed.
std::size_t AuthorDropAudioPackets(std::vector<uint8_t>& bytes, int count) {
    std::size_t removed = 0;
    std::size_t at = 0;
    while (count > 0 && at + 9 <= bytes.size()) {
        if (bytes[at] != 0 || bytes[at + 1] != 0 || bytes[at + 2] != 1) {
            ++at;
            continue;
        }
        const uint8_t id = bytes[at + 3];
        if (id == 0xBA) {
            at += 14 + (bytes[at + 13] & 7);
            continue;
        }
        if (id < 0xBB) {
            ++at;
            continue;
        }
        const std::size_t length = std::size_t(bytes[at + 4]) << 8 | bytes[at + 5];
        if (id == 0xC0 && at + 6 + length <= bytes.size()) {
            removed += length - 3 - bytes[at + 8]; // the MPEG-2 PES header's fields and their data
            bytes[at + 3] = 0xBE;
            std::fill_n(bytes.begin() + std::ptrdiff_t(at + 6), length, uint8_t(0xFF));
            --count;
        }
        at += 6 + length;
    }
    return removed;
}

TEST_F(AuthorDVD, MPEGAudioWhoseFirstPacketStartsInsideAFrameIsFramedFromItsFirstSyncWord) {
    // Stereo MP2 at 224 kbit/s and 48 kHz (672-byte frames) whose first packets are gone: every whole frame
    // after the gap reaches the disc, as ffprobe counts them in the title's VOBs. Before, such a stream was
    // dropped (the run claiming success with video only) or ended in "Bad MPEG audio frame size.". A PAL
    // disc carries MPEG audio as it is (an NTSC disc has it re-encoded).
    const fs::path source = folder_ / "mp2.mpg";
    int status = 0;
    outsidetool::Run(
        std::string(mpegoutside::Ffmpeg()) +
            "-f lavfi -t 10 -i testsrc2=size=720x576:rate=25 -f lavfi -t 10 -i "
            "sine=frequency=440:sample_rate=48000 -threads 1 -target pal-dvd -bf 2 -aspect 4:3 -c:a mp2 "
            "-ac 2 -b:a 224k -slices 1 " +
            AuthorQuoted(source) + " 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    const auto audioFrames = [](const fs::path& file) {
        return std::atoi(outsidetool::Run("ffprobe -v error -select_streams a:0 -count_frames -show_entries "
                                          "stream=nb_read_frames -of csv=p=0 " +
                                              AuthorQuoted(file) + " 2>/dev/null",
                                          nullptr)
                             .c_str());
    };
    const int frames = audioFrames(source);
    ASSERT_GT(frames, 400);
    constexpr std::size_t kFrameBytes = 672;
    for (int dropped : {2, 3, 5}) {
        SCOPED_TRACE(std::to_string(dropped) + " audio packets dropped");
        std::vector<uint8_t> bytes = mpegoutside::ReadFile(source.string());
        const std::size_t removed = AuthorDropAudioPackets(bytes, dropped);
        ASSERT_NE(removed % kFrameBytes, 0u) << "the first packet left must start inside a frame";
        const std::string name = "mp2-" + std::to_string(dropped) + ".mpg";
        mpegoutside::WriteFile((folder_ / name).string(), bytes);
        const fs::path out = folder_ / ("mp2-" + std::to_string(dropped));
        const std::string said =
            outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(folder_ / name) + " " +
                                 AuthorQuoted(out) + " 2>&1",
                             &status);
        ASSERT_EQ(status, 0) << said;
        const int whole = frames - int((removed + kFrameBytes - 1) / kFrameBytes);
        EXPECT_EQ(audioFrames(out / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB"), whole);
    }
}

TEST_F(AuthorDVD, ASecondRunIntoTheSameFolderReplacesTheFirst) {
    // The PAL volume again into its own folder: the earlier volume, set aside during the run, is replaced
    // byte for byte, and nothing set aside is left.
    const fs::path vob = folder_ / "pal" / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB";
    const std::vector<uint8_t> before = mpegoutside::ReadFile(vob.string());
    // The old image replaced by a link to a file elsewhere: the new image is written in its place,
    // never through the link.
    const fs::path image = folder_ / "pal" / "DVDVolume.iso";
    const fs::path elsewhere = folder_ / "elsewhere.iso";
    fs::remove(image);
    fs::create_symlink(elsewhere, image);
    int status = 0;
    const std::string said =
        outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(folder_ / "pal.mpg") + " " +
                             AuthorQuoted(folder_ / "pal") + " 2>&1",
                         &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(said.find("User cancel"), std::string::npos) << said;
    EXPECT_EQ(mpegoutside::ReadFile(vob.string()), before);
    EXPECT_EQ(fs::symlink_status(image).type(), fs::file_type::regular);
    EXPECT_GT(fs::file_size(image), 0u);
    EXPECT_FALSE(fs::exists(elsewhere));
    EXPECT_EQ(Names(folder_ / "pal"),
              (std::vector<std::string>{"DVDVolume", "DVDVolume.iso", "build.log", "work"}));
}

TEST_F(AuthorDVD, AudioStreamsTheTitleLeavesOutAreReportedNotDroppedSilently) {
    // Nine MP2 streams, one more than a DVD title holds, on a PAL disc (which carries MPEG audio as it is):
    // the title authors the first and the run says, naming the file, how many of the source's streams are
    // not on the disc; a source of one audio stream gets no such line.
    std::string inputs;
    std::string maps = " -map 0:v";
    for (int i = 0; i < 9; ++i) {
        inputs +=
            " -f lavfi -i sine=frequency=" + std::to_string(300 + 100 * i) + ":sample_rate=48000:duration=3";
        maps += " -map " + std::to_string(i + 1) + ":a";
    }
    const fs::path source = folder_ / "nine.mpg";
    int status = 0;
    outsidetool::Run(std::string(mpegoutside::Ffmpeg()) +
                         "-f lavfi -i testsrc2=size=720x576:rate=25:duration=3" + inputs + maps +
                         " -threads 1 -c:v mpeg2video -b:v 4M -bf 2 -aspect 4:3 -slices 1 -c:a mp2 -b:a 192k "
                         "-f dvd " +
                         AuthorQuoted(source) + " 2>&1",
                     &status);
    ASSERT_EQ(status, 0) << "ffmpeg could not make the nine-audio program stream";
    ASSERT_EQ(outsidetool::Run("ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 " +
                               AuthorQuoted(source) + " | wc -l"),
              "9\n");
    const fs::path out = folder_ / "nine";
    const std::string said = outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(source) +
                                                  " " + AuthorQuoted(out) + " 2>&1",
                                              &status);
    ASSERT_EQ(status, 0) << said;
    EXPECT_NE(said.find("author_dvd: " + source.string() +
                        " holds 9 audio streams: the title plays the first, the other 8 are not authored\n"),
              std::string::npos)
        << said;
    const fs::path vob = out / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB";
    EXPECT_EQ(
        outsidetool::Run("ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 " +
                         AuthorQuoted(vob) + " 2>&1"),
        "mp2\n");
    EXPECT_EQ(printed_.find("not authored"), std::string::npos) << printed_;
}

TEST_F(AuthorDVD, ASourceNamedWithCharactersBeyondASCIIOpens) {
    // The engine reads names in its code page: "é" is in it and authors as the plain name does; a name the
    // code page cannot carry is refused before anything is written.
    struct Case {
        const char* name;
        int exit;
    };
    for (const Case& c : {Case{"\u00e9.mpg", 0}, Case{"\u65e5\u672c.mpg", 1}}) {
        SCOPED_TRACE(c.name);
        const fs::path source = folder_ / c.name;
        fs::copy_file(folder_ / "sample.mpg", source, fs::copy_options::overwrite_existing);
        const fs::path out = folder_ / (std::string("named-") + std::to_string(c.exit));
        int status = 0;
        const std::string said = outsidetool::Run(
            std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(source) + " " + AuthorQuoted(out) + " 2>&1",
            &status);
        ASSERT_TRUE(WIFEXITED(status)) << said;
        EXPECT_EQ(WEXITSTATUS(status), c.exit) << said;
        if (c.exit == 0) {
            EXPECT_EQ(mpegoutside::ReadFile((out / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB").string()),
                      mpegoutside::ReadFile((VideoTS() / "VTS_01_1.VOB").string()));
        } else {
            EXPECT_NE(said.find("author_dvd: the file name " + std::string(c.name) +
                                " holds the letter \u65e5, which the engine's code page lacks\n"),
                      std::string::npos)
                << said;
            EXPECT_FALSE(fs::exists(out)); // the run made the folder, and took it away again
        }
    }
}

TEST_F(AuthorDVD, AnImageThatCannotBeWrittenEndsTheRunBeforeAnyWorkAndLeavesTheFolderInItsPlace) {
    // A folder where the image file goes: the run says so and ends before the engine builds anything.
    const fs::path out = folder_ / "blocked";
    fs::create_directories(out / "DVDVolume.iso");
    int status = 0;
    const std::string said =
        outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(folder_ / "sample.mpg") + " " +
                             AuthorQuoted(out) + " 2>&1",
                         &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
    EXPECT_EQ(said, "author_dvd: cannot write " + (out / "DVDVolume.iso").string() + "\n");
    EXPECT_TRUE(fs::is_directory(out / "DVDVolume.iso"));
    EXPECT_FALSE(fs::exists(out / "DVDVolume"));
}

// What the user meets when the run cannot be made: a missing source, an output folder inside a folder
// the user may not write, and a file system that fills up during the build (a file-size limit, as the
// exporters' full-disk tests set it, which the program inherits): each error names the user's path and
// the reason in words, the run exits with 1, and nothing of the run is left (the output folder it
// made goes with it).
// "--help" prints the usage and succeeds.
TEST_F(AuthorDVD, ErrorsNameTheUsersFileAndReasonAndLeaveNothingPartial) {
    int status = 0;
    const std::string help = outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " --help 2>&1", &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << help;
    EXPECT_EQ(help, "usage: author_dvd <program stream> <output folder>\n");

    const fs::path missing = folder_ / "nothere.mpg", missingOut = folder_ / "missing";
    const std::string gone = outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(missing) +
                                                  " " + AuthorQuoted(missingOut) + " 2>&1",
                                              &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << gone;
    EXPECT_NE(gone.find("author_dvd: DR_AddMediaFile: Could not complete the last command because:  File not "
                        "found (FileErr, -16019) File: " +
                        missing.string() + " (-16019)\n"),
              std::string::npos)
        << gone;
    EXPECT_FALSE(fs::exists(missingOut));
    EXPECT_FALSE(fs::exists(missing)) << "the failed run made a file under the missing source's name";

    // A folder closed to writing; root writes anywhere, so the program then runs as nobody.
    const fs::path closed = folder_ / "closed";
    fs::create_directories(closed);
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string as = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string refused =
        outsidetool::Run(as + CORVANE_AUTHOR_DVD + " " + AuthorQuoted(folder_ / "sample.mpg") + " " +
                             AuthorQuoted(closed / "out") + " 2>&1",
                         &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << refused;
    EXPECT_EQ(refused, "author_dvd: cannot make " + (closed / "out").string() + ": Permission denied\n");
    EXPECT_TRUE(fs::is_empty(closed));

    // Room for the menus and the tables, not for the title's VOB.
    const fs::path full = folder_ / "full";
    std::string filled;
    {
        const FileSizeLimit limit(1u << 20);
        filled =
            outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(folder_ / "sample.mpg") +
                                 " " + AuthorQuoted(full) + " 2>&1",
                             &status);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << filled;
    EXPECT_NE(filled.find("author_dvd: DR_BuildVolume: Could not complete the last command because:  " +
                          (full / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB").string() +
                          ": The file is too large (TesmarErr, 223) (223)\n"),
              std::string::npos)
        << filled;
    EXPECT_EQ(filled.find("O:\\"), std::string::npos) << filled;
    EXPECT_FALSE(fs::exists(full)); // the run made the folder, and took it away again

    // A disk with room for the volume that fills while the disc is recorded: the engine's words for a
    // full disc and the image the run could not write, and nothing of the run left.
    const fs::path small = folder_ / "small", kept = folder_ / "small-left";
    fs::create_directories(small);
    fs::create_directories(kept);
    const programruns::Run recorded = programruns::RunOnSmallDisk(
        {CORVANE_AUTHOR_DVD, (folder_ / "sample.mpg").string(), (small / "out").string()}, small, 30 * 1024,
        kept, folder_);
    EXPECT_EQ(recorded.status, 1) << recorded.err;
    EXPECT_NE(
        recorded.err.find("author_dvd: cannot write " + (small / "out" / "DVDVolume.iso").string() +
                          ": DR_BuildVolumeToDisc: Could not complete the last command because:  No free "
                          "blocks: the image cannot be written to the disc in drive R: "),
        std::string::npos)
        << recorded.err;
    EXPECT_TRUE(fs::is_empty(kept)) << "the run left files on the full disk";
    fs::remove_all(small);
    fs::remove_all(kept);
}

// The progress on a terminal: one line a call, drawn again in place as its steps come (a carriage return
// before each, the rest of the line cleared after it), and no line of it on standard output.
TEST_F(AuthorDVD, ProgressOnATerminalIsOneLineACallDrawnInPlace) {
    ASSERT_TRUE(outsidetool::InUsrBin("script")) << "script (bsdutils) is missing";
    const fs::path out = folder_ / "terminal";
    const fs::path printed = folder_ / "terminal-out.txt";
    int status = 0;
    // script gives the program a terminal for standard error; standard output goes to a file.
    const std::string command = std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(folder_ / "sample.mpg") +
                                " " + AuthorQuoted(out) + " >" + AuthorQuoted(printed);
    const std::string shown =
        outsidetool::Run("script -qfec " + AuthorQuoted(fs::path(command)) + " /dev/null", &status);
    ASSERT_EQ(status, 0) << shown;
    EXPECT_EQ(outsidetool::ReadWhole(printed),
              (out / "DVDVolume" / "VIDEO_TS").string() + "\n" + (out / "DVDVolume.iso").string() + "\n");
    // The terminal turns each line end into a carriage return and a line feed.
    std::string lines;
    for (std::size_t at = 0; at < shown.size(); ++at)
        if (!(shown[at] == '\r' && at + 1 < shown.size() && shown[at + 1] == '\n')) lines += shown[at];
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 4) << lines; // import, movie, build, image
    EXPECT_GT(std::count(lines.begin(), lines.end(), '\r'), 40) << lines;
    for (const char* drawn :
         {"\rbuild: step 1: Building Menus...\x1b[K", "\rbuild: step 2: Reading Authoring Script...\x1b[K",
          "\rimage: step 1: Building the disc image map\x1b[K"})
        EXPECT_NE(lines.find(drawn), std::string::npos) << drawn << "\n" << lines;
}

// Every entry below `folder` (without its build log unless asked for), by its path below it: a folder's
// as "<path>/", a file's with its bytes.
std::map<std::string, std::vector<uint8_t>> AuthorTreeBelow(const fs::path& folder, bool withLog) {
    std::map<std::string, std::vector<uint8_t>> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_directory())
            entries[name + "/"] = {};
        else if (withLog || name != "build.log")
            entries[name] = mpegoutside::ReadFile(entry.path().string());
    }
    return entries;
}

// The folder holds what it held before, byte for byte, and nothing more.
void AuthorExpectTree(const fs::path& folder, bool withLog,
                      const std::map<std::string, std::vector<uint8_t>>& before) {
    const std::map<std::string, std::vector<uint8_t>> after = AuthorTreeBelow(folder, withLog);
    for (const auto& [name, bytes] : before) {
        const auto kept = after.find(name);
        if (kept == after.end())
            ADD_FAILURE() << name << " is gone";
        else
            EXPECT_TRUE(kept->second == bytes) << name << " changed";
    }
    for (const auto& [name, bytes] : after) EXPECT_EQ(before.count(name), 1u) << name << " was left";
}

// A run that fails in a folder an earlier run filled, before the engine starts (a missing source) and
// during the build (the file system full before the title's VOB): the earlier image, volume and work
// folder stay byte for byte, and nothing of the failed run (its image under a temporary name, the
// earlier run set aside) is left.
TEST_F(AuthorDVD, AFailedRunLeavesTheEarlierRunsImageAndVolumeAsTheyWere) {
    const fs::path out = folder_ / "second";
    const std::map<std::string, std::vector<uint8_t>> before = AuthorTreeBelow(out, false);
    ASSERT_EQ(before.count("DVDVolume.iso"), 1u);
    ASSERT_EQ(before.count("DVDVolume/VIDEO_TS/VTS_01_1.VOB"), 1u);
    struct Case {
        const char* name;
        fs::path source;
        rlim_t limit; // bytes a file may have; 0 for none
    };
    for (const Case& c : {Case{"missing source", folder_ / "nothere.mpg", 0},
                          Case{"full file system", folder_ / "sample.mpg", rlim_t{1} << 20}}) {
        SCOPED_TRACE(c.name);
        int status = 0;
        std::string said;
        {
            std::optional<FileSizeLimit> limit;
            if (c.limit != 0) limit.emplace(c.limit);
            said = outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(c.source) + " " +
                                        AuthorQuoted(out) + " 2>&1",
                                    &status);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << said;
        AuthorExpectTree(out, false, before);
        EXPECT_EQ(Names(out), (std::vector<std::string>{"DVDVolume", "DVDVolume.iso", "build.log", "work"}));
    }
}

// Runs author_dvd on the source into the folder and sends it `signal` once its progress (standard error)
// has shown a line starting with `after`; answers what it printed there and its wait status.
std::string AuthorSignalledRun(const fs::path& source, const fs::path& out, const std::string& after,
                               int signal, int* status) {
    int pipes[2];
    if (pipe(pipes) != 0) return "no pipe";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipes[1], 2);
        close(pipes[0]);
        close(pipes[1]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(CORVANE_AUTHOR_DVD, CORVANE_AUTHOR_DVD, source.c_str(), out.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipes[1]);
    std::string said;
    bool sent = false;
    char chunk[4096];
    for (ssize_t n; (n = read(pipes[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        said.append(chunk, static_cast<std::size_t>(n));
        if (!sent && (said.rfind(after, 0) == 0 || said.find("\n" + after) != std::string::npos)) {
            kill(pid, signal);
            sent = true;
        }
    }
    close(pipes[0]);
    waitpid(pid, status, 0);
    return said;
}

// SIGINT or SIGTERM at a point of the run the progress shows (the import, the build, the recording):
// the engine stops, the run says so and exits with 128 and the signal's number, and the output folder is
// as it was before, byte for byte, the earlier run and its build log too; a folder the run made is gone.
TEST_F(AuthorDVD, AnInterruptLeavesTheOutputFolderAsItWas) {
    const struct {
        const char* name;
        int signal;
        const char* after;
        bool earlier; // the folder holds an earlier run; else the run makes it
    } rows[] = {
        {"SIGINT in the build", SIGINT, "build: step 2:", true},
        {"SIGTERM in the recording", SIGTERM, "image: step 1:", true},
        {"SIGINT in the import of a new folder", SIGINT, "import: step 1:", false},
        {"SIGTERM in the build of a new folder", SIGTERM, "build: step 25:", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path out = folder_ / ("interrupted-" + std::to_string(&row - rows));
        if (row.earlier) fs::copy(folder_ / "second", out, fs::copy_options::recursive);
        const std::map<std::string, std::vector<uint8_t>> before =
            row.earlier ? AuthorTreeBelow(out, true) : std::map<std::string, std::vector<uint8_t>>{};
        int status = 0;
        const std::string said =
            AuthorSignalledRun(folder_ / "sample.mpg", out, row.after, row.signal, &status);
        ASSERT_TRUE(WIFEXITED(status)) << said;
        EXPECT_EQ(WEXITSTATUS(status), 128 + row.signal) << said;
        EXPECT_NE(said.find(std::string("author_dvd: stopped by ") +
                            (row.signal == SIGINT ? "SIGINT" : "SIGTERM") +
                            ": nothing of this run is left in " + out.string() + "\n"),
                  std::string::npos)
            << said;
        if (!row.earlier) {
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        AuthorExpectTree(out, true, before);
    }
}

// The output folder, the source and the user's temporary folder under folders named with letters beyond
// ASCII: a French desktop's "Vidéos", "Übung" and the Japanese "ビデオ". The engine's code page has the
// first two: the disc is built. Where the output folder has a letter it lacks, the engine's temporary
// files go to the user's temporary folder instead, and the disc is built too; where that folder has one
// as well, the run is refused before anything is written, naming both folders and the letters.
TEST_F(AuthorDVD, FoldersNamedBeyondASCIIAreBuiltOrRefusedWithTheLetter) {
    const std::string japanese = "\u30d3\u30c7\u30aa";
    const struct {
        std::string output;    // folder names below the test's folder
        std::string source;    // the source's folder
        std::string temporary; // $TMPDIR
        const char* refused;   // the letter the refusal names; null: built
    } rows[] = {
        {"Vid\u00e9os/dvd", "Vid\u00e9os", "Vid\u00e9os/tmp", nullptr},
        {"\u00dcbung/dvd", "\u00dcbung", "\u00dcbung/tmp", nullptr},
        {japanese + "/dvd", japanese, "plain-tmp", nullptr},
        {"plain/dvd", japanese, japanese + "/tmp", nullptr},
        {japanese + "/both", "plain-source", japanese + "/tmp", "\u30d3"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.output + " " + row.temporary);
        const fs::path top = folder_ / ("beyond-" + std::to_string(&row - rows));
        const fs::path out = top / row.output;
        const fs::path source = top / row.source / "clip.mpg";
        const fs::path temporary = top / row.temporary;
        fs::create_directories(source.parent_path());
        fs::create_directories(temporary);
        fs::copy_file(folder_ / "sample.mpg", source);
        int status = 0;
        const std::string printed = outsidetool::Run(
            "TMPDIR=" + AuthorQuoted(temporary) + " " + CORVANE_AUTHOR_DVD + " " + AuthorQuoted(source) +
                " " + AuthorQuoted(out) + " 2>" + AuthorQuoted(top / "said.txt"),
            &status);
        const std::string said = outsidetool::ReadWhole(top / "said.txt");
        ASSERT_TRUE(WIFEXITED(status)) << said;
        // Nothing of the run stays in the user's temporary folder.
        EXPECT_TRUE(fs::is_empty(temporary)) << said;
        if (row.refused == nullptr) {
            EXPECT_EQ(WEXITSTATUS(status), 0) << said;
            EXPECT_EQ(printed, (out / "DVDVolume" / "VIDEO_TS").string() + "\n" +
                                   (out / "DVDVolume.iso").string() + "\n");
            EXPECT_EQ(mpegoutside::ReadFile((out / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB").string()),
                      mpegoutside::ReadFile((VideoTS() / "VTS_01_1.VOB").string()));
            EXPECT_GT(fs::file_size(out / "DVDVolume.iso"), 0u);
            EXPECT_EQ(Names(out),
                      (std::vector<std::string>{"DVDVolume", "DVDVolume.iso", "build.log", "work"}));
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 1) << said;
            EXPECT_EQ(said,
                      "author_dvd: the output folder " + out.string() + " holds the letter " + row.refused +
                          ", and the temporary folder " + temporary.string() + " the letter " + row.refused +
                          ", which the engine's code page lacks: its temporary files can go to neither\n");
            EXPECT_FALSE(fs::exists(out));
        }
    }
}

// The engine's settings (its preferences) go where the host keeps a user's settings: the project's folder in
// $XDG_CONFIG_HOME, or in ~/.config when that is not set, and nothing into the home folder itself.
TEST_F(AuthorDVD, SettingsGoToTheHostsSettingsFolder) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "XDG_CONFIG_HOME set" : "XDG_CONFIG_HOME unset");
        const fs::path top = folder_ / (named ? "settings-named" : "settings-home");
        const fs::path home = top / "home", config = top / "config";
        fs::create_directories(home);
        const std::string environment = "env -u APPDATA -u XDG_CONFIG_HOME HOME=" + AuthorQuoted(home) +
                                        (named ? " XDG_CONFIG_HOME=" + AuthorQuoted(config) : std::string());
        int status = 0;
        const std::string said = outsidetool::Run(environment + " " + CORVANE_AUTHOR_DVD + " " +
                                                      AuthorQuoted(folder_ / "sample.mpg") + " " +
                                                      AuthorQuoted(top / "dvd") + " 2>&1",
                                                  &status);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
        const fs::path settings = (named ? config : home / ".config") / "corvane";
        EXPECT_TRUE(fs::is_regular_file(settings / "Tesmar" / "Grenwick" / "GrenwickPrefs.cfg")) << said;
        EXPECT_EQ(Names(home), named ? std::vector<std::string>{} : std::vector<std::string>{".config"});
    }
}

// The named streams the engine gives its files (kept in a store beside them) go with the files: after a
// run, a second run that replaces it and a run that fails in the same folder, every key folder left in the
// store the runs share belongs to a file that is still there.
TEST_F(AuthorDVD, NoNamedStreamOfAGoneFileIsLeftBehind) {
    const fs::path top = folder_ / "streams-kept";
    const fs::path store = top / "store", out = top / "dvd";
    fs::create_directories(store);
    fs::permissions(store, fs::perms::owner_all);
    for (const fs::path& source : {folder_ / "sample.mpg", folder_ / "sample.mpg", folder_ / "nothere.mpg"}) {
        int status = 0;
        const std::string said =
            outsidetool::Run("CORVANE_WIN32_STREAMS=" + AuthorQuoted(store) + " " + CORVANE_AUTHOR_DVD + " " +
                                 AuthorQuoted(source) + " " + AuthorQuoted(out) + " 2>&1",
                             &status);
        ASSERT_TRUE(WIFEXITED(status)) << said;
        EXPECT_EQ(WEXITSTATUS(status), source.filename() == "nothere.mpg" ? 1 : 0) << said;
    }
    std::map<std::string, fs::path> files; // by device and inode, as the store names its key folders
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
        struct stat st {};
        if (lstat(entry.path().c_str(), &st) != 0) continue;
        char key[64];
        std::snprintf(key, sizeof key, "%llx-%llx", static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino));
        files[key] = entry.path();
    }
    ASSERT_FALSE(fs::is_empty(store)); // the volume's files have theirs
    for (const auto& entry : fs::directory_iterator(store))
        EXPECT_EQ(files.count(entry.path().filename().string()), 1u)
            << entry.path().filename() << " holds streams of a file that is gone";
}

// libdvdread over a volume: the manager and each title set open, and every VOBU of the title set's
// address map holds its navigation pack, which names its own address and the end of its VOBU, the next
// VOBU starting right after it.
void CheckWithDvdRead(const fs::path& volume) {
    dvd_reader_t* dvd = DVDOpen(volume.string().c_str());
    ASSERT_NE(dvd, nullptr);
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    ASSERT_NE(vmg, nullptr);
    ASSERT_NE(vmg->tt_srpt, nullptr);
    EXPECT_EQ(vmg->tt_srpt->nr_of_srpts, 1);
    EXPECT_EQ(vmg->tt_srpt->title[0].nr_of_ptts, 2);
    const int titleSets = vmg->vmgi_mat->vmg_nr_of_title_sets;
    EXPECT_EQ(titleSets, 1);
    for (int n = 1; n <= titleSets; ++n) {
        SCOPED_TRACE("title set " + std::to_string(n));
        ifo_handle_t* vts = ifoOpen(dvd, n);
        ASSERT_NE(vts, nullptr);
        ASSERT_NE(vts->vts_vobu_admap, nullptr);
        // The title's one sound track, in English; the title set has its menu.
        ASSERT_NE(vts->vtsi_mat, nullptr);
        EXPECT_EQ(vts->vtsi_mat->nr_of_vts_audio_streams, 1);
        EXPECT_EQ(vts->vtsi_mat->vts_audio_attr[0].lang_type, 1);
        EXPECT_EQ(vts->vtsi_mat->vts_audio_attr[0].lang_code, 'e' << 8 | 'n');
        EXPECT_NE(vts->pgci_ut, nullptr);
        dvd_file_t* vobs = DVDOpenFile(dvd, n, DVD_READ_TITLE_VOBS);
        ASSERT_NE(vobs, nullptr);
        const uint32_t sectors = static_cast<uint32_t>(DVDFileSize(vobs));
        const vobu_admap_t& map = *vts->vts_vobu_admap;
        const std::size_t count = (map.last_byte + 1 - VOBU_ADMAP_SIZE) / 4;
        ASSERT_GT(count, 10u);
        for (std::size_t i = 0; i < count; ++i) {
            SCOPED_TRACE("VOBU " + std::to_string(i));
            const uint32_t address = map.vobu_start_sectors[i];
            unsigned char block[kAuthorSector];
            ASSERT_EQ(DVDReadBlocks(vobs, static_cast<int>(address), 1, block), 1);
            pci_t pci{};
            dsi_t dsi{};
            navRead_PCI(&pci, block + kAuthorPCIOffset);
            navRead_DSI(&dsi, block + kAuthorDSIOffset);
            ASSERT_EQ(pci.pci_gi.nv_pck_lbn, address);
            ASSERT_EQ(dsi.dsi_gi.nv_pck_lbn, address);
            const uint32_t next = i + 1 < count ? map.vobu_start_sectors[i + 1] : sectors;
            ASSERT_EQ(address + dsi.dsi_gi.vobu_ea + 1, next);
        }
        DVDCloseFile(vobs);
        ifoClose(vts);
    }
    ifoClose(vmg);
    DVDClose(dvd);
}

TEST_F(AuthorDVD, DvdReadFindsEveryNavigationPackAtItsAddress) {
    CheckWithDvdRead(Volume());
    {
        SCOPED_TRACE("image");
        CheckWithDvdRead(Image());
    }
    // libdvdread takes the backup quietly when an information file does not read: a copy whose backups
    // are empty must read from the information files alone.
    const fs::path copy = folder_ / "ifo-only" / "DVDVolume";
    fs::create_directories(copy);
    fs::copy(VideoTS(), copy / "VIDEO_TS",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const char* backup : {"VIDEO_TS.BUP", "VTS_01_0.BUP"})
        fs::resize_file(copy / "VIDEO_TS" / backup, 0);
    CheckWithDvdRead(copy);
}

// libdvdnav plays the volume (a folder or an image) as a viewer would: first play shows the menu; each of
// its buttons in turn plays its target (the movie from chapter 1, then each chapter); the movie plays to
// its end handing out every sector of the title's VOB once and comes back to the menu, and the menu key
// in chapter 2 brings the menu back too.
void PlayWithDvdNav(const fs::path& volume, uintmax_t vobSectors) {
    struct Reached {
        int32_t button;
        int32_t title;
        int32_t part;
        bool operator==(const Reached&) const = default;
    };
    std::vector<Reached> reached;
    int32_t buttons = -1; // of the menu, when first shown
    int32_t next = 1;     // the button to press at the next menu
    int32_t playing = 0;  // the button whose target plays
    int titleBlocks = 0;  // sectors of the title handed out after the first button
    bool inTitle = false;
    const std::string error =
        dvdnavplay::Run(volume, kAuthorNavSteps, [&](dvdnav_t* nav, int event, const uint8_t*) {
            if (event == DVDNAV_STOP) return true;
            if (event != DVDNAV_NAV_PACKET && event != DVDNAV_BLOCK_OK) return false;
            if (dvdnavplay::InMenu(nav)) {
                inTitle = false;
                if (event != DVDNAV_NAV_PACKET || dvdnavplay::ButtonCount(nav) == 0) return false;
                if (buttons < 0) buttons = dvdnavplay::ButtonCount(nav);
                if (next > buttons) return true;
                playing = next++;
                EXPECT_TRUE(dvdnavplay::ActivateButton(nav, playing)) << playing;
                return false;
            }
            if (dvdnavplay::CurrentTitle(nav) == 0) return false;
            if (!inTitle) {
                inTitle = true;
                reached.push_back({playing, dvdnavplay::CurrentTitle(nav), dvdnavplay::CurrentPart(nav)});
            }
            if (playing == 1) ++titleBlocks;
            // The viewer leaves chapter 2 with the menu key.
            if (playing == 3 && event == DVDNAV_NAV_PACKET) {
                EXPECT_TRUE(dvdnavplay::PressMenuKey(nav));
            }
            return false;
        });
    EXPECT_EQ(error, "");
    EXPECT_EQ(buttons, 3);
    EXPECT_EQ(reached, (std::vector<Reached>{{1, 1, 1}, {2, 1, 1}, {3, 1, 2}}));
    EXPECT_EQ(uintmax_t(titleBlocks), vobSectors);
}

// The pack's SCR (27 MHz) from its header.
int64_t AuthorPackSCR(const uint8_t* p) {
    const int64_t base = int64_t((p[4] >> 3) & 7) << 30 | int64_t(p[4] & 3) << 28 | int64_t(p[5]) << 20 |
                         int64_t(p[6] >> 3) << 15 | int64_t(p[6] & 3) << 13 | int64_t(p[7]) << 5 |
                         (p[8] >> 3);
    return base * 300 + ((p[8] & 3) << 7 | p[9] >> 1);
}

int64_t AuthorTimeStamp(const uint8_t* p) { // 27 MHz
    return (int64_t((p[0] >> 1) & 7) << 30 | int64_t(p[1]) << 22 | int64_t(p[2] >> 1) << 15 |
            int64_t(p[3]) << 7 | (p[4] >> 1)) *
           300;
}

std::size_t AuthorFind(const uint8_t* p, std::size_t from, std::size_t end,
                       std::initializer_list<uint8_t> codes) {
    for (std::size_t i = from; i + 4 <= end; ++i)
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1 &&
            std::find(codes.begin(), codes.end(), p[i + 3]) != codes.end())
            return i;
    return end;
}

// What a player that paces its input by SCR gets from one title VOB file: every access unit a pack starts
// has arrived, up to its last byte in the pack (the SCR plus the transfer at the pack's multiplex rate), by
// its decoding time (else its presentation time); every NAV pack comes no later than its VOBU's start,
// names the ends of the VOBU's first three reference pictures, and its VOBU starts at the presentation time
// of the first picture it shows (pictures of frameTicks each, 27 MHz). At least minTimed packs carry a
// time stamp.
void ExpectPlayerTiming(const fs::path& file, int64_t frameTicks, int minTimed = 250) {
    const std::vector<uint8_t> vob = mpegoutside::ReadFile(file.string());
    ASSERT_EQ(vob.size() % kAuthorSector, 0u);
    int timed = 0;
    int vobus = 0;
    int64_t vobuStart = -1;  // VOBU_S_PTM of the current VOBU (27 MHz)
    int64_t firstShown = -1; // the smallest picture PTS of the current VOBU
    auto closeVOBU = [&] {
        if (vobuStart >= 0) {
            EXPECT_EQ(firstShown, vobuStart) << "VOBU " << vobus;
        }
    };
    for (std::size_t at = 0; at < vob.size(); at += kAuthorSector) {
        const uint8_t* p = vob.data() + at;
        const std::size_t lbn = at / kAuthorSector;
        ASSERT_EQ(p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xBA, true) << lbn;
        const int64_t scr = AuthorPackSCR(p);
        const double rate = double((p[10] << 14) | (p[11] << 6) | (p[12] >> 2)) * 50.0; // bytes a second
        std::size_t q = 14 + (p[13] & 7);
        if (p[q + 3] == 0xBB) {
            closeVOBU();
            pci_t pci{};
            dsi_t dsi{};
            navRead_PCI(&pci, const_cast<uint8_t*>(p) + kAuthorPCIOffset);
            navRead_DSI(&dsi, const_cast<uint8_t*>(p) + kAuthorDSIOffset);
            SCOPED_TRACE("NAV pack at " + std::to_string(lbn));
            EXPECT_LE(int64_t(dsi.dsi_gi.nv_pck_scr), int64_t(pci.pci_gi.vobu_s_ptm));
            EXPECT_EQ(int64_t(dsi.dsi_gi.nv_pck_scr) * 300, scr / 300 * 300);
            EXPECT_GT(dsi.dsi_gi.vobu_1stref_ea, 0u);
            EXPECT_GT(dsi.dsi_gi.vobu_2ndref_ea, dsi.dsi_gi.vobu_1stref_ea);
            EXPECT_GT(dsi.dsi_gi.vobu_3rdref_ea, dsi.dsi_gi.vobu_2ndref_ea);
            EXPECT_LE(dsi.dsi_gi.vobu_3rdref_ea, dsi.dsi_gi.vobu_ea);
            vobuStart = int64_t(pci.pci_gi.vobu_s_ptm) * 300;
            firstShown = -1;
            ++vobus;
            continue;
        }
        const uint8_t id = p[q + 3];
        const std::size_t end = q + 6 + (p[q + 4] << 8 | p[q + 5]);
        ASSERT_LE(end, kAuthorSector) << lbn;
        if ((p[q + 7] & 0x80) == 0) continue;
        const int64_t pts = AuthorTimeStamp(p + q + 9);
        const int64_t due = (p[q + 7] & 0x40) != 0 ? AuthorTimeStamp(p + q + 14) : pts;
        const std::size_t data = q + 9 + p[q + 8];
        std::size_t last = end; // one past the first unit's last byte in the pack
        if (id == 0xE0) {
            const std::size_t picture = AuthorFind(p, data, end, {0x00});
            last = AuthorFind(p, picture + 4, end, {0x00, 0xB3, 0xB7});
            // The first picture shown of the GOP: temporal references count pictures in display order.
            if (picture + 6 <= end) {
                const int64_t shownFirst =
                    pts - int64_t(p[picture + 4] << 2 | p[picture + 5] >> 6) * frameTicks;
                if (firstShown < 0 || shownFirst < firstShown) firstShown = shownFirst;
            }
        } else if (id == 0xBD) {
            const uint8_t sub = p[data];
            const std::size_t pointerEnd = data + 3; // last byte of the first-unit pointer
            const std::size_t first = pointerEnd + (p[data + 2] << 8 | p[data + 3]);
            if ((sub & 0xF8) == 0x80) { // AC-3: the unit runs to the next syncword
                last = end;
                for (std::size_t i = first + 2; i + 1 < end; ++i)
                    if (p[i] == 0x0B && p[i + 1] == 0x77) {
                        last = i;
                        break;
                    }
            } else if ((sub & 0xF8) == 0xA0) { // LPCM: frames of 1/600 s, sized by the header
                const uint8_t format = p[data + 5];
                const std::size_t bits = 16 + 4 * std::size_t(format >> 6);
                const std::size_t rate = (format & 0x30) != 0 ? 96000 : 48000;
                last = std::min(end, first + rate / 600 * (std::size_t(format & 7) + 1) * bits / 8);
            }
        }
        const auto arrival = int64_t(double(last) / rate * 27000000.0);
        EXPECT_LE(scr + arrival, due) << "pack " << lbn << " stream " << int(id) << " late by "
                                      << double(scr + arrival - due) / 27000.0 << " ms";
        ++timed;
    }
    closeVOBU();
    EXPECT_GT(vobus, 10);
    EXPECT_GT(timed, minTimed);
}

TEST_F(AuthorDVD, PacksArriveInTimeAndNavigationPacksNameTheirPictures) {
    {
        SCOPED_TRACE("NTSC, AC-3");
        ExpectPlayerTiming(VideoTS() / "VTS_01_1.VOB", 900900);
    }
    SCOPED_TRACE("PAL, LPCM");
    ExpectPlayerTiming(folder_ / "pal" / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB", 1080000);
}

// What one cell (or a whole program stream) shows and plays: its pictures, the presentation time of the
// first picture it shows, its audio bytes (without their packet headers) and the time of the first.
struct AuthorPlayed {
    int pictures = 0;
    int64_t firstShown = -1; // 27 MHz
    std::size_t audioBytes = 0;
    int64_t firstAudio = -1;
};

// The cells of a title VOB file (split where the VOB or cell number of a NAV pack changes) or, without
// NAV packs, the program stream as one; pictures of frameTicks each.
std::vector<AuthorPlayed> AuthorPlayedOf(const fs::path& file, int64_t frameTicks) {
    const std::vector<uint8_t> bytes = mpegoutside::ReadFile(file.string());
    std::vector<AuthorPlayed> vobs(1);
    std::vector<uint8_t> video;
    int32_t cell = -1; // VOB number and cell number of the last NAV pack
    auto closeVideo = [&] {
        for (std::size_t i = 0; i + 4 <= video.size(); ++i)
            if (video[i] == 0 && video[i + 1] == 0 && video[i + 2] == 1 && video[i + 3] == 0)
                ++vobs.back().pictures;
        video.clear();
    };
    for (std::size_t at = 0; at + 14 <= bytes.size();) {
        const uint8_t* p = bytes.data() + at;
        if (!(p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xBA)) break;
        std::size_t q = 14 + (p[13] & 7);
        std::size_t next = at + q;
        while (at + q + 6 <= bytes.size() && p[q] == 0 && p[q + 1] == 0 && p[q + 2] == 1 &&
               p[q + 3] != 0xBA) {
            const uint8_t id = p[q + 3];
            const std::size_t end = q + 6 + (p[q + 4] << 8 | p[q + 5]);
            next = at + end;
            if (id == 0xBF && p[q + 6] == 1) { // DSI: a new cell when its VOB or cell number changes
                const int32_t here = p[q + 6 + 0x19] << 16 | p[q + 6 + 0x1A] << 8 | p[q + 6 + 0x1C];
                if (cell >= 0 && here != cell) {
                    closeVideo();
                    vobs.emplace_back();
                }
                cell = here;
            }
            if (id == 0xE0 || id == 0xBD || id == 0xC0) {
                const std::size_t data = q + 9 + p[q + 8];
                const bool timed = (p[q + 7] & 0x80) != 0;
                const int64_t pts = timed ? AuthorTimeStamp(p + q + 9) : -1;
                AuthorPlayed& vob = vobs.back();
                if (id == 0xE0) {
                    if (timed) {
                        const std::size_t picture = AuthorFind(p, data, end, {0x00});
                        if (picture + 6 <= end) {
                            const int64_t shown =
                                pts - int64_t(p[picture + 4] << 2 | p[picture + 5] >> 6) * frameTicks;
                            if (vob.firstShown < 0 || shown < vob.firstShown) vob.firstShown = shown;
                        }
                    }
                    video.insert(video.end(), p + data, p + end);
                } else {
                    const std::size_t header = id == 0xC0 ? 0 : (p[data] & 0xF8) == 0xA0 ? 7 : 4;
                    if (vob.firstAudio < 0 && timed) vob.firstAudio = pts;
                    vob.audioBytes += end - data - header;
                }
            }
            q = end;
        }
        at = next;
        // Program streams made elsewhere need not fill whole sectors: the next pack follows the packets.
    }
    closeVideo();
    return vobs;
}

// A chapter inside a group of pictures: the cells together show the source's pictures once each and play
// its audio bytes once each, and at each cell start the sound's content (the source time of its first
// byte) keeps the source's offset to the first picture within one audio frame (audioFrameTicks). The
// build fits the sound to the pictures: source audio that lasts longer than the video loses the whole
// frames that begin after the video's end, and keeps the one in which the video ends, so that the
// sound lasts as long as the pictures (or all of the source's sound, when that is shorter).
void ExpectSourceContent(const fs::path& source, const fs::path& titleVOB, int64_t frameTicks,
                         double audioBytesPerSecond, int64_t audioFrameTicks) {
    const std::vector<AuthorPlayed> made = AuthorPlayedOf(source, frameTicks);
    ASSERT_EQ(made.size(), 1u);
    const std::vector<AuthorPlayed> vobs = AuthorPlayedOf(titleVOB, frameTicks);
    ASSERT_EQ(vobs.size(), 2u); // the chapter starts the second cell
    int pictures = 0;
    std::size_t audio = 0;
    for (std::size_t k = 0; k < vobs.size(); ++k) {
        SCOPED_TRACE("cell " + std::to_string(k + 1));
        // The source times of this cell's first picture and first audio byte.
        const int64_t picture = made[0].firstShown + pictures * frameTicks;
        const auto sound = made[0].firstAudio + int64_t(double(audio) / audioBytesPerSecond * 27000000.0);
        const int64_t drift = (vobs[k].firstAudio - vobs[k].firstShown) - (sound - picture);
        EXPECT_LT(std::abs(drift), audioFrameTicks) << double(drift) / 27000.0 << " ms";
        pictures += vobs[k].pictures;
        audio += vobs[k].audioBytes;
    }
    EXPECT_EQ(pictures, made[0].pictures);
    EXPECT_LE(audio, made[0].audioBytes);
    const double audioTicks = double(audio) / audioBytesPerSecond * 27000000.0;
    const double sourceAudioTicks = double(made[0].audioBytes) / audioBytesPerSecond * 27000000.0;
    const double videoTicks = double(pictures * frameTicks);
    EXPECT_GE(audioTicks, std::min(sourceAudioTicks, videoTicks))
        << audio << " of " << made[0].audioBytes << " audio bytes";
    EXPECT_LT(audioTicks, videoTicks + double(audioFrameTicks))
        << audio << " of " << made[0].audioBytes << " audio bytes";
    // ffmpeg decodes as many pictures from the title as from the source.
    const std::string count = "ffprobe -v error -select_streams v -count_frames -show_entries "
                              "stream=nb_read_frames -of csv=p=0 ";
    EXPECT_EQ(outsidetool::Run(count + AuthorQuoted(titleVOB) + " 2>&1"),
              outsidetool::Run(count + AuthorQuoted(source) + " 2>&1"));
}

// The program stream with every clock value (pack SCRs, PES PTS and DTS) moved by `seconds`, modulo the
// 33-bit 90 kHz clock, as a source whose clock starts late or runs across the wrap has them.
void AuthorShiftClock(std::vector<uint8_t>& bytes, double seconds) {
    constexpr int64_t kWrap = int64_t(1) << 33;
    const auto shift = int64_t(seconds * 90000.0);
    const auto moved = [&](int64_t value) { return ((value + shift) % kWrap + kWrap) % kWrap; };
    const auto stamp = [&](uint8_t* p) {
        const int64_t v = moved(AuthorTimeStamp(p) / 300);
        p[0] = uint8_t((p[0] & 0xF0) | ((v >> 29) & 0x0E) | 1);
        p[1] = uint8_t(v >> 22);
        p[2] = uint8_t(((v >> 14) & 0xFE) | 1);
        p[3] = uint8_t(v >> 7);
        p[4] = uint8_t(((v << 1) & 0xFE) | 1);
    };
    std::size_t at = 0;
    while (at + 14 <= bytes.size() && bytes[at] == 0 && bytes[at + 1] == 0 && bytes[at + 2] == 1) {
        uint8_t* p = bytes.data() + at;
        if (p[3] == 0xBA) { // an MPEG-2 pack header: the SCR base moves, its extension stays
            const int64_t base = moved(AuthorPackSCR(p) / 300);
            p[4] = uint8_t(0x44 | ((base >> 27) & 0x38) | ((base >> 28) & 3));
            p[5] = uint8_t(base >> 20);
            p[6] = uint8_t(((base >> 12) & 0xF8) | 0x04 | ((base >> 13) & 3));
            p[7] = uint8_t(base >> 5);
            p[8] = uint8_t(((base << 3) & 0xF8) | 0x04 | (p[8] & 3));
            at += 14 + (p[13] & 7);
            continue;
        }
        const std::size_t length = std::size_t(p[4]) << 8 | p[5];
        if ((p[3] == 0xE0 || p[3] == 0xBD || p[3] == 0xC0) && at + 19 <= bytes.size()) {
            if ((p[7] & 0x80) != 0) stamp(p + 9);
            if ((p[7] & 0x40) != 0) stamp(p + 14);
        }
        at += 6 + length;
    }
}

// ffmpeg decodes the file without a complaint, stopping at the first error.
void ExpectStrictDecode(const fs::path& file) {
    int status = 0;
    const std::string errors = outsidetool::Run(std::string(mpegoutside::Ffmpeg()) + "-threads 1 -xerror " +
                                                    "-err_detect +crccheck+bitstream+buffer+explode -i " +
                                                    AuthorQuoted(file) + " -f null - 2>&1",
                                                &status);
    EXPECT_EQ(status, 0) << errors;
    EXPECT_EQ(errors, "");
}

// The AC-3 substream 0x80 of a program stream: its bytes (without packet and private headers) and the
// offsets of its frames' sync words in them.
struct AuthorAC3 {
    std::vector<uint8_t> bytes;
    std::vector<std::size_t> frames;
};

AuthorAC3 AuthorAC3Of(const fs::path& file) {
    const std::vector<uint8_t> in = mpegoutside::ReadFile(file.string());
    AuthorAC3 ac3;
    std::size_t at = 0;
    while (at + 14 <= in.size() && in[at] == 0 && in[at + 1] == 0 && in[at + 2] == 1) {
        const uint8_t* p = in.data() + at;
        if (p[3] == 0xBA) {
            at += 14 + (p[13] & 7);
            continue;
        }
        const std::size_t end = at + 6 + (std::size_t(p[4]) << 8 | p[5]);
        if (p[3] == 0xBD && end <= in.size()) {
            const std::size_t data = at + 9 + p[8];
            if (data + 4 <= end && in[data] == 0x80)
                ac3.bytes.insert(ac3.bytes.end(), in.begin() + std::ptrdiff_t(data + 4),
                                 in.begin() + std::ptrdiff_t(end));
        }
        at = end;
    }
    // Frames of 1792 bytes (448 kbit/s at 48 kHz) from the first sync word on.
    const uint8_t sync[] = {0x0B, 0x77};
    const auto first = std::search(ac3.bytes.begin(), ac3.bytes.end(), std::begin(sync), std::end(sync));
    for (auto i = std::size_t(first - ac3.bytes.begin()); i + 1792 <= ac3.bytes.size(); i += 1792)
        if (ac3.bytes[i] == 0x0B && ac3.bytes[i + 1] == 0x77) ac3.frames.push_back(i);
    return ac3;
}

// The pictures ffprobe decodes from a file's video.
std::string AuthorDecodedPictures(const fs::path& file) {
    return outsidetool::Run("ffprobe -v error -select_streams v -count_frames -show_entries "
                            "stream=nb_read_frames -of csv=p=0 " +
                            AuthorQuoted(file) + " 2>&1");
}

TEST_F(AuthorDVD, AStreamWhoseClockStartsLateOrWrapsAuthorsTheSameDisc) {
    // The sample with its clock moved: starting 0.7 s and 2.5 s later (as ffmpeg's -muxpreload 1.2 and 3
    // make it), and crossing the 33-bit wrap 3 s into the stream. Each title VOB is the sample's byte for
    // byte (the disc's own clock starts at 0), with as many pictures as the source.
    const std::vector<uint8_t> sample = mpegoutside::ReadFile((folder_ / "sample.mpg").string());
    for (double seconds : {0.7, 2.5, 95440.7}) {
        SCOPED_TRACE(seconds);
        std::vector<uint8_t> bytes = sample;
        AuthorShiftClock(bytes, seconds);
        const fs::path source = folder_ / ("clock-" + std::to_string(int(seconds * 10)) + ".mpg");
        mpegoutside::WriteFile(source.string(), bytes);
        const fs::path out = folder_ / ("clock-" + std::to_string(int(seconds * 10)));
        int status = 0;
        const std::string said = outsidetool::Run(
            std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(source) + " " + AuthorQuoted(out) + " 2>&1",
            &status);
        ASSERT_EQ(status, 0) << said;
        const fs::path vob = out / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB";
        EXPECT_EQ(AuthorDecodedPictures(vob), AuthorDecodedPictures(source));
        EXPECT_TRUE(mpegoutside::ReadFile(vob.string()) ==
                    mpegoutside::ReadFile((VideoTS() / "VTS_01_1.VOB").string()));
    }
}

TEST_F(AuthorDVD, AStreamCutInsideAGroupOfPicturesAuthors) {
    // ffmpeg's stream copy from 2.3 s, inside a GOP: its first audio packet names a frame start inside a
    // frame and its first GOP is open. The title shows the source's pictures, its packs arrive in time,
    // it carries the sound as whole frames and decodes strictly.
    const fs::path source = folder_ / "cut-copy.mpg";
    int status = 0;
    outsidetool::Run(std::string(mpegoutside::Ffmpeg()) + "-ss 2.3 -i " +
                         AuthorQuoted(folder_ / "sample.mpg") + " -threads 1 -c copy -f dvd " +
                         AuthorQuoted(source) + " 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    const fs::path out = folder_ / "cut-copy";
    const std::string said = outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(source) +
                                                  " " + AuthorQuoted(out) + " 2>&1",
                                              &status);
    ASSERT_EQ(status, 0) << said;
    const fs::path vob = out / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB";
    EXPECT_EQ(AuthorDecodedPictures(vob), AuthorDecodedPictures(source));
    ExpectPlayerTiming(vob, 900900, 200);
    // The title's sound is whole AC-3 frames of the source, from its first byte on.
    const AuthorAC3 made = AuthorAC3Of(source);
    const AuthorAC3 title = AuthorAC3Of(vob);
    ASSERT_FALSE(made.frames.empty());
    ASSERT_FALSE(title.frames.empty());
    EXPECT_EQ(title.frames.front(), 0u) << "the title's sound starts inside a frame";
    EXPECT_EQ(title.bytes.size() % 1792, 0u);
    const std::vector<uint8_t> first(title.bytes.begin(), title.bytes.begin() + 64);
    const auto found = std::search(made.bytes.begin(), made.bytes.end(), first.begin(), first.end());
    ASSERT_NE(found, made.bytes.end());
    EXPECT_NE(std::find(made.frames.begin(), made.frames.end(), std::size_t(found - made.bytes.begin())),
              made.frames.end())
        << "the title's first frame is no frame of the source";
    ExpectStrictDecode(vob);
}

// The pictures' times ffprobe gives a file's video (90 kHz, display order), with the times of pictures
// whose packet has no stamp inferred.
std::vector<int64_t> AuthorPictureTimes(const fs::path& file) {
    const std::string listed =
        outsidetool::Run("ffprobe -v error -select_streams v -show_entries frame=best_effort_timestamp -of "
                         "csv=p=0 " +
                         AuthorQuoted(file) + " 2>&1");
    std::vector<int64_t> times;
    std::istringstream lines(listed);
    std::string line;
    while (std::getline(lines, line)) {
        while (!line.empty() && line.back() == ',') line.pop_back();
        if (line.empty()) continue; // a frame's side data
        times.push_back(line == "N/A" ? -1 : std::stoll(line));
    }
    return times;
}

TEST_F(AuthorDVD, TimeStampsBelongToThePictureThatStartsFirstInTheirPacket) {
    // A still picture (SMPTE bars): its B pictures are a few bytes each, so a pack often holds the start
    // of a B picture before that of the next I picture. The pack's stamps must be the B picture's (or
    // none), never the I picture's: ffprobe then times every picture of the title one frame after the one
    // before, as it times the source's.
    const fs::path source = folder_ / "bars.mpg";
    int status = 0;
    outsidetool::Run(std::string(mpegoutside::Ffmpeg()) +
                         "-f lavfi -i smptebars=size=720x480:rate=30000/1001 -f lavfi -i "
                         "sine=frequency=440:sample_rate=48000 -t 6 -threads 1 -target ntsc-dvd -bf 2 "
                         "-aspect 4:3 -slices 1 " +
                         AuthorQuoted(source) + " 2>&1",
                     &status);
    ASSERT_EQ(status, 0);
    const fs::path out = folder_ / "bars";
    const std::string said = outsidetool::Run(std::string(CORVANE_AUTHOR_DVD) + " " + AuthorQuoted(source) +
                                                  " " + AuthorQuoted(out) + " 2>&1",
                                              &status);
    ASSERT_EQ(status, 0) << said;
    const fs::path vob = out / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB";
    const std::vector<int64_t> made = AuthorPictureTimes(source);
    const std::vector<int64_t> times = AuthorPictureTimes(vob);
    ASSERT_EQ(times.size(), made.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        ASSERT_NE(times[i], -1);
        EXPECT_EQ(times[i] - times[0], made[i] - made[0]);
    }
}

TEST_F(AuthorDVD, AChapterInsideAGroupOfPicturesNeitherRepeatsPicturesNorMovesTheSound) {
    {
        SCOPED_TRACE("NTSC, AC-3 at 448 kbit/s");
        // AC-3 frames of 1536 samples at 48 kHz: 32 ms.
        ExpectSourceContent(folder_ / "sample.mpg", VideoTS() / "VTS_01_1.VOB", 900900, 448000.0 / 8.0,
                            864000);
    }
    SCOPED_TRACE("PAL, LPCM 48 kHz mono 16-bit");
    // LPCM frames of 1/600 s.
    ExpectSourceContent(folder_ / "pal.mpg", folder_ / "pal" / "DVDVolume" / "VIDEO_TS" / "VTS_01_1.VOB",
                        1080000, 96000.0, 45000);
}

TEST_F(AuthorDVD, DvdNavGoesFromFirstPlayToTheMenuAndFromEachButtonToItsChapter) {
    const uintmax_t vobSectors = fs::file_size(VideoTS() / "VTS_01_1.VOB") / kAuthorSector;
    for (const fs::path& volume : {Volume(), Image()}) {
        SCOPED_TRACE(volume.string());
        PlayWithDvdNav(volume, vobSectors);
    }
}

TEST_F(AuthorDVD, LsdvdListsOneTitleOfTwoChaptersWithEnglishAC3) {
    ASSERT_TRUE(outsidetool::InUsrBin("lsdvd")) << "lsdvd is missing";
    const std::string listing = outsidetool::Run("lsdvd -x " + AuthorQuoted(Volume()) + " 2>/dev/null");
    const std::regex title("Title: ([0-9]+), Length: [0-9:.]+ Chapters: ([0-9]+)");
    std::vector<std::string> titles;
    for (std::sregex_iterator it(listing.begin(), listing.end(), title), end; it != end; ++it)
        titles.push_back((*it)[1].str() + "/" + (*it)[2].str());
    EXPECT_EQ(titles, (std::vector<std::string>{"01/02"})) << listing;
    EXPECT_NE(listing.find("Language: en - English, Format: ac3, Frequency: 48000"), std::string::npos)
        << listing;
    EXPECT_NE(listing.find("Format: NTSC, Aspect ratio: 4/3, Width: 720, Height: 480"), std::string::npos)
        << listing;
    // Chapter 2 begins with the group of pictures that holds 5 s: 142 pictures in (4 s and 22 frames).
    EXPECT_NE(listing.find("Chapter: 01, Length: 00:00:04.734"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Chapter: 02, Length: 00:00:05.266"), std::string::npos) << listing;
}

TEST_F(AuthorDVD, DvdunauthorTakesTheFolderApart) {
    ASSERT_TRUE(outsidetool::InUsrBin("dvdunauthor")) << "dvdunauthor is missing";
    const fs::path out = folder_ / "unauthor";
    fs::create_directories(out);
    int status = 0;
    const std::string said = outsidetool::Run(
        "cd " + AuthorQuoted(out) + " && dvdunauthor " + AuthorQuoted(Volume()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
    const std::vector<uint8_t> xml = mpegoutside::ReadFile((out / "dvdauthor.xml").string());
    const std::string text(xml.begin(), xml.end());
    // First play goes to the manager's menus, which go on to the title set's menu; its three buttons
    // jump to title 1 (the movie, then each chapter), whose end calls the menu back.
    EXPECT_NE(text.find("<fpc>\n      jump vmgm menu "), std::string::npos) << text;
    EXPECT_NE(text.find("jump titleset 1 menu entry root;"), std::string::npos) << text;
    const std::regex button("<button name=\"([0-9]+)\">\\s*jump title 1 chapter ([0-9]+);");
    std::vector<std::string> buttons;
    for (std::sregex_iterator it(text.begin(), text.end(), button), end; it != end; ++it)
        buttons.push_back((*it)[1].str() + ":" + (*it)[2].str());
    EXPECT_EQ(buttons, (std::vector<std::string>{"1:1", "2:1", "3:2"})) << text;
    EXPECT_NE(text.find("<post>\n          call vmgm menu "), std::string::npos) << text;
    EXPECT_NE(text.find("<audio lang=\"en\" format=\"ac3\"/>"), std::string::npos) << text;
    // The movie's one VOB comes back whole; the menus' VOBs beside it.
    EXPECT_NE(text.find("<vob file=\"vob_01t_001.vob\">"), std::string::npos) << text;
    EXPECT_GT(fs::file_size(out / "vob_01t_001.vob"), 1000u * kAuthorSector);
    for (const char* menu : {"vob_00m_001.vob", "vob_01m_001.vob"})
        EXPECT_TRUE(fs::is_regular_file(out / menu)) << menu;
}

TEST_F(AuthorDVD, TheTitleVOBReadsInOrderAndDecodesStrictly) {
    ASSERT_TRUE(outsidetool::InUsrBin("mpeg2desc")) << "mpeg2desc is missing";
    ASSERT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is missing";
    const fs::path vob = VideoTS() / "VTS_01_1.VOB";
    // A pack header at every sector, the clock never falling within a VOB: it starts at 0 only at the
    // navigation pack that opens a VOB (the movie is one VOB, its chapter a second cell in it).
    const std::string packs = outsidetool::Run("mpeg2desc < " + AuthorQuoted(vob) + " 2>/dev/null");
    const std::regex pack("^([0-9a-f]{8}): mpeg2 pack hdr, ([0-9.]+) sec$");
    std::istringstream lines(packs);
    std::string line;
    uint64_t expected = 0;
    double last = -1;
    int vobStarts = 0;
    std::string previousLine;
    while (std::getline(lines, line)) {
        std::smatch match;
        if (std::regex_match(previousLine, match, pack) && match[2].str() == "0.000") {
            EXPECT_NE(line.find(": system header;"), std::string::npos) << line; // a NAV pack's
        }
        previousLine = line;
        if (!std::regex_match(line, match, pack)) continue;
        ASSERT_EQ(std::stoull(match[1].str(), nullptr, 16), expected) << line;
        const double scr = std::stod(match[2].str());
        if (scr < last || expected == 0) {
            ASSERT_EQ(match[2].str(), "0.000") << line;
            ++vobStarts;
        }
        last = scr;
        expected += kAuthorSector;
    }
    EXPECT_EQ(expected, fs::file_size(vob));
    EXPECT_EQ(vobStarts, 1);
    EXPECT_NE(packs.find("00000000: mpeg2 pack hdr, 0.000 sec"), std::string::npos);
    const std::string streams =
        outsidetool::Run("ffprobe -v error -show_entries stream=id,codec_name -of compact=nokey=1 " +
                         AuthorQuoted(vob) + " 2>&1");
    for (const char* id : {"dvd_nav_packet|0x1bf", "mpeg2video|0x1e0", "ac3|0x80"})
        EXPECT_NE(streams.find(id), std::string::npos) << id << "\n" << streams;
    // Each stream's packets in file order: their byte positions only grow.
    const std::string positions = outsidetool::Run(
        "ffprobe -v error -show_entries packet=stream_index,pos -of csv=p=0 " + AuthorQuoted(vob) + " 2>&1");
    std::istringstream posLines(positions);
    std::map<int, long long> previous;
    int count = 0;
    while (std::getline(posLines, line)) {
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos || line.find("N/A") != std::string::npos) continue;
        const int stream = std::stoi(line.substr(0, comma));
        const long long pos = std::stoll(line.substr(comma + 1));
        const auto last = previous.find(stream);
        if (last != previous.end()) {
            ASSERT_GT(pos, last->second) << line;
        }
        previous[stream] = pos;
        ++count;
    }
    EXPECT_EQ(previous.size(), 3u) << positions.substr(0, 200);
    EXPECT_GT(count, 300);
    ExpectStrictDecode(vob);
}

TEST_F(AuthorDVD, GenisoimageTakesTheFolderAsDVDVideo) {
    ASSERT_TRUE(outsidetool::InUsrBin("genisoimage")) << "genisoimage is missing";
    int status = 0;
    const std::string said = outsidetool::Run(
        "genisoimage -quiet -dvd-video -o /dev/null " + AuthorQuoted(Volume()) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << said;
}

TEST_F(AuthorDVD, TheImageCarriesTheVolumeInUdfAndIsoInDVDOrder) {
    for (const char* tool : {"udfinfo", "udfclient", "7z", "isoinfo", "isovfy", "xorriso"})
        ASSERT_TRUE(outsidetool::OnPath(tool)) << tool << " is missing (scripts/packages.txt)";
    const std::string iso = AuthorQuoted(Image());
    const uintmax_t bytes = fs::file_size(Image());
    ASSERT_EQ(bytes % kAuthorSector, 0u);
    const uint32_t V = uint32_t(bytes / kAuthorSector);
    const std::vector<std::string> names = Names(VideoTS());
    int status = 0;
    // The volume folder's files and folders (itself the root), all on the disc.
    std::size_t files = 0;
    std::size_t folders = 1;
    for (const auto& entry : fs::recursive_directory_iterator(Volume()))
        ++(entry.is_directory() ? folders : files);

    // udfinfo exits 0 on broken images: its warnings must be absent too.
    const std::string info = outsidetool::Run("udfinfo " + iso + " 2>&1", &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_EQ(info.find("Warning"), std::string::npos) << info;
    for (const std::string& line :
         {std::string("udfrev=1.02\n"), std::string("start=256, blocks=1, type=ANCHOR\n"),
          "start=" + std::to_string(V - 1) + ", blocks=1, type=ANCHOR\n",
          "numfiles=" + std::to_string(files) + "\n", "numdirs=" + std::to_string(folders) + "\n"})
        EXPECT_NE(info.find(line), std::string::npos) << line << info;

    // udfclient takes every file out of the UDF volume: the folder's bytes.
    const fs::path got = folder_ / "udfclient";
    fs::create_directories(got);
    std::string commands = "cd \"" + bridgeoutside::UdfclientVolume(info) + "/VIDEO_TS\"\n";
    for (const std::string& name : names) commands += "get " + name + "\n";
    const std::string session =
        outsidetool::Run("cd " + AuthorQuoted(got) + " && printf '%s' '" + commands +
                             "quit\n' | timeout 60 udfclient -b 2048 " + iso + " 2>&1",
                         &status);
    for (const std::string& name : names) {
        const std::string cmp = outsidetool::Run(
            "cmp " + AuthorQuoted(got / name) + " " + AuthorQuoted(VideoTS() / name) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << name << "\n" << cmp << session;
    }

    // 7z takes the whole volume out of the UDF file system and out of the ISO 9660 one.
    for (const char* type : {"Udf", "Iso"}) {
        const fs::path out = folder_ / (std::string("7z") + type);
        const std::string log = outsidetool::Run(
            std::string("7z x -t") + type + " -o" + AuthorQuoted(out) + " " + iso + " 2>&1", &status);
        EXPECT_EQ(status, 0) << log;
        const std::string diff = outsidetool::Run(
            "diff -r " + AuthorQuoted(Volume()) + " " + AuthorQuoted(out) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << type << "\n" << diff;
    }
    const std::string listing = outsidetool::Run("7z l -tIso " + iso + " 2>&1", &status);
    EXPECT_EQ(status, 0) << listing;
    EXPECT_NE(listing.find("VIDEO_TS/VTS_01_1.VOB"), std::string::npos) << listing;

    // isoinfo: the primary descriptor and the listing (the recording facade's disc has no Joliet names).
    const std::string descriptor = outsidetool::Run("isoinfo -d -i " + iso + " 2>&1", &status);
    EXPECT_EQ(status, 0) << descriptor;
    for (const std::string& line :
         {"Volume size is: " + std::to_string(V) + "\n", std::string("Logical block size is: 2048\n"),
          std::string("Volume id: DVDVOLUME\n")})
        EXPECT_NE(descriptor.find(line), std::string::npos) << line << descriptor;
    const std::string list = outsidetool::Run("isoinfo -l -i " + iso + " 2>&1", &status);
    EXPECT_EQ(status, 0) << list;
    for (const char* folder : {"/VIDEO_TS/", "/AUDIO_TS/", "/Velmarin/"})
        EXPECT_NE(list.find(std::string("Directory listing of ") + folder), std::string::npos) << list;
    for (const std::string& name : names)
        EXPECT_NE(list.find(name + ";1"), std::string::npos) << name << "\n" << list;

    // isovfy exits 0 on errors: it reports the root and nothing else.
    const std::string verify = outsidetool::Run("isovfy " + iso + " 2>&1", &status);
    EXPECT_EQ(verify.rfind("Root at extent ", 0), 0u) << verify;
    EXPECT_EQ(bridgeoutside::IsovfyComplaints(verify), "") << verify;

    // xorriso: the DVD order, the manager's files first (information file, menu VOB, 16 zero sectors,
    // backup), then the title set's (information file, menu VOB, title VOB, 16 zero sectors, backup).
    std::string lba;
    std::map<std::string, uint32_t> starts = bridgeoutside::XorrisoVideoStarts(iso, lba, status);
    EXPECT_EQ(status, 0) << lba;
    ASSERT_EQ(starts.size(), names.size()) << lba;
    const char* const order[] = {"VIDEO_TS.IFO", "VIDEO_TS.VOB", "VIDEO_TS.BUP", "VTS_01_0.IFO",
                                 "VTS_01_0.VOB", "VTS_01_1.VOB", "VTS_01_0.BUP"};
    EXPECT_EQ(starts[order[0]],
              std::min_element(starts.begin(), starts.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; })
                  ->second)
        << lba;
    for (std::size_t i = 1; i < std::size(order); ++i) {
        const std::string backup = order[i];
        const uint32_t gap = backup.ends_with(".BUP") ? 16 : 0;
        EXPECT_EQ(starts[order[i]], starts[order[i - 1]] +
                                        uint32_t(fs::file_size(VideoTS() / order[i - 1]) / kAuthorSector) +
                                        gap)
            << order[i] << "\n"
            << lba;
    }

    // libdvdread finds each file through the UDF file system at the sector of its ISO 9660 record.
    dvd_reader_t* reader = DVDOpen(Image().string().c_str());
    ASSERT_NE(reader, nullptr);
    for (const auto& [name, start] : starts) {
        uint32_t size = 0;
        EXPECT_EQ(UDFFindFile(reader, ("/VIDEO_TS/" + name).c_str(), &size), start) << name;
        EXPECT_EQ(size, fs::file_size(VideoTS() / name)) << name;
    }
    DVDClose(reader);
}

} // namespace
