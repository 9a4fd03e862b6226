// Video CDs at their limits through the exports, as a C program builds them: as many movies as a disc
// has tracks without a menu of their own, a volume past the addresses a disc time names, and short
// streams at the standard's rates, with the rule named where a stream is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Quoted;
using apitest::Text;

// The bytes of a file of the volume ("" when it is missing).
std::string VolumeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(streamrest::ReadRest(in));
}

// The files (not folders) below `top`, by their paths from it.
std::vector<std::string> FilesBelow(const fs::path& top) {
    std::vector<std::string> files;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(top, ignored))
        if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), top).string());
    return files;
}

// A Video CD project of that standard (1 NTSC, 0 PAL) in base_/projects, built into base_/out.
class ApiVcdLimits : public apitest::EngineFolder {
protected:
    void MakeVcdProject(int32_t standard) {
        fs::create_directories(base_ / "projects");
        Text name("vcd"), projects(OnDriveC(base_ / "projects"));
        project_ = DR_NewDR(name.record, projects.record, standard, 2);
        ASSERT_EQ(DR_GetLastError(), 0);
    }
    // ffmpeg's output of the arguments as base_/<name>; its path.
    fs::path Ffmpeg(const std::string& name, const std::string& arguments) {
        const fs::path file = base_ / name;
        int status = 0;
        const std::string said = outsidetool::Run(
            "ffmpeg -nostdin -v error -y -threads 1 " + arguments + " " + Quoted(file) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << said;
        return file;
    }
    // `count` movies of the file's first stream, with its second as their sound when it has one.
    void AddMovies(const fs::path& file, int count, bool withSound) {
        DR_MediaStream video{}, audio{};
        if (withSound) {
            AddClip(file, video, audio);
            if (HasFatalFailure()) return;
        } else {
            video = apitest::AddFirstStream(project_, file);
        }
        for (int i = 0; i < count; ++i) {
            char movie[DR_MOVIE_NAME_SIZE] = {};
            ASSERT_EQ(DR_CreateMovie(project_, video, movie, nullptr, 0), 0) << apitest::LastErrorText();
            if (withSound) ASSERT_EQ(DR_AddAudio(project_, audio, movie, 0), 0);
            if (i == 0) ASSERT_EQ(DR_SetFirstPlay(project_, movie), 0);
        }
    }
    int32_t Build() {
        Text target(OnDriveC(base_ / "out"));
        return DR_BuildVolume(project_, target.record, nullptr, 0);
    }
    fs::path Volume() const { return base_ / "out" / "VCDVolume"; }
};

// The default menu holds the 36 buttons a menu holds: 36, 37 and 98 movies without a menu of their
// own build, each movie a track of the disc's ENTRIES (the count at bytes 10-11, a BCD track number
// per entry); 99 movies are more MPEG tracks than a disc holds and are refused naming the limit,
// with nothing written. Before, 37 to 98 movies were refused with -37011.
TEST_F(ApiVcdLimits, MoviesWithoutAMenuUpToTheTracksADiscHolds) {
    const fs::path clip = Ffmpeg("clip.mpg", "-f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i "
                                             "sine=sample_rate=44100 -t 0.5 -target ntsc-vcd -aspect 4:3");
    if (HasFailure()) return;
    for (const int movies : {36, 37, 98, 99}) {
        SCOPED_TRACE(movies);
        DR_DisposeProject(project_);
        fs::remove_all(base_ / "out");
        MakeVcdProject(1);
        AddMovies(clip, movies, true);
        if (HasFatalFailure()) return;
        if (movies == 99) {
            EXPECT_EQ(Build(), -50003);
            EXPECT_NE(
                apitest::LastErrorText().find("The project makes 99 MPEG tracks: a disc holds at most 98"),
                std::string::npos)
                << apitest::LastErrorText();
            EXPECT_TRUE(FilesBelow(base_ / "out").empty());
            continue;
        }
        ASSERT_EQ(Build(), 0) << apitest::LastErrorText();
        const std::string entries = VolumeFile(Volume() / "VCD" / "ENTRIES.VCD");
        ASSERT_GE(entries.size(), 12u + 4u * uint32_t(movies));
        EXPECT_EQ(entries.substr(0, 8), "ENTRYVCD");
        EXPECT_EQ(uint32_t(uint8_t(entries[10])) << 8 | uint8_t(entries[11]), uint32_t(movies));
        // Track numbers 02 to the last, in BCD, after the data track.
        const uint32_t last = uint32_t(movies) + 1;
        EXPECT_EQ(uint8_t(entries[12]), 0x02);
        EXPECT_EQ(uint8_t(entries[12 + 4 * (movies - 1)]), uint8_t(last / 10 * 16 + last % 10));
        EXPECT_TRUE(fs::exists(Volume() / "MPEGAV" / ("AVSEQ" + std::to_string(movies) + ".DAT")));
    }
}

// 100 minutes of PAL video (a 60 s black clip looped by ffmpeg: 14 MB) make more sectors than the
// addresses 00:00:00 to 99:59:74 name: the build is refused with both sizes before any file of the
// volume is written (the build log says why). Before, a folder build checked no size at all.
TEST_F(ApiVcdLimits, AVolumePastTheAddressesADiscTimeNamesIsRefusedNamingTheSizes) {
    const fs::path clip =
        Ffmpeg("clip60.mpg", "-f lavfi -i color=black:size=352x288:rate=25 -t 60 -c:v mpeg1video "
                             "-b:v 150k -g 25 -aspect 4:3 -an -f mpeg");
    if (HasFailure()) return;
    const fs::path longer = Ffmpeg("long.mpg", "-stream_loop 99 -i " + Quoted(clip) + " -c copy -f mpeg");
    if (HasFailure()) return;
    MakeVcdProject(0);
    AddMovies(longer, 1, false);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Build(), -27804);
    const std::string said = apitest::LastErrorText();
    const size_t needs = said.find("Insufficient Space: the disc needs ");
    ASSERT_NE(needs, std::string::npos) << said;
    EXPECT_GT(std::stoul(said.substr(needs + 35)), 450000u) << said;
    EXPECT_NE(said.find(" sectors; a CD's addresses (00:00:00 to 99:59:74) hold 450000"), std::string::npos)
        << said;
    EXPECT_EQ(FilesBelow(base_ / "out"), std::vector<std::string>{"build.log"});
    const std::string log = VolumeFile(base_ / "out" / "build.log");
    EXPECT_NE(log.find("is larger than maximum disc capacity 450000"), std::string::npos) << log;
}

// The number of pictures ffprobe decodes from the first video stream of a file.
std::string PictureCount(const fs::path& file) {
    std::string text = outsidetool::Run("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                        "stream=nb_read_frames -of csv=p=0 " +
                                        Quoted(file) + " 2>&1");
    while (!text.empty() && (text.back() == '\n' || text.back() == ',')) text.pop_back();
    return text;
}

// ffmpeg's standard Video CD streams (1,150,000 bit/s declared) of busy pictures, which measure up
// to 1.17 Mbit/s over a few seconds, build at every length, with every picture on the track: the rule
// judges the rate a stream declares, and a track is fitted to the disc's rate as it is written
// (I-pictures inside sectors where they must be). Before, they were refused by their measured rate
// (-26559), and from 30 s on by the multiplex fit.
TEST_F(ApiVcdLimits, ShortStandardStreamsBuild) {
    for (const int seconds : {1, 4, 10, 20, 30}) {
        SCOPED_TRACE(seconds);
        DR_DisposeProject(project_);
        fs::remove_all(base_ / "out");
        const fs::path clip = Ffmpeg("vcd" + std::to_string(seconds) + ".mpg",
                                     "-f lavfi -i testsrc2=size=352x240:rate=30000/1001 -f lavfi -i "
                                     "sine=sample_rate=44100 -t " +
                                         std::to_string(seconds) + " -target ntsc-vcd -aspect 4:3");
        if (HasFailure()) return;
        MakeVcdProject(1);
        AddMovies(clip, 1, true);
        if (HasFatalFailure()) return;
        ASSERT_EQ(Build(), 0) << apitest::LastErrorText();
        EXPECT_EQ(PictureCount(Volume() / "MPEGAV" / "AVSEQ01.DAT"), PictureCount(clip));
    }
}

// A stream that declares more than a Video CD's rate is refused with the rule the disc keeps (not the
// DVD's MPEG-1 text) and why no re-encode runs here (no transcoder plug-in beside the program).
TEST_F(ApiVcdLimits, AStreamPastTheRateIsRefusedNamingTheRuleAndWhyNoReencodeRuns) {
    const fs::path clip =
        Ffmpeg("fast.mpg", "-f lavfi -i testsrc=size=352x240:rate=30000/1001 -f lavfi -i "
                           "sine=sample_rate=44100 -t 1 -c:v mpeg1video -b:v 1500k -maxrate "
                           "1500k -bufsize 327680 -aspect 4:3 -c:a mp2 -b:a 224k -ar 44100 -ac 2 "
                           "-f vcd");
    if (HasFailure()) return;
    MakeVcdProject(1);
    AddMovies(clip, 1, true);
    if (HasFatalFailure()) return;
    EXPECT_EQ(Build(), -26559);
    const std::string said = apitest::LastErrorText();
    EXPECT_NE(said.find("Video CD video must declare at most 1,152,000 bit/s in its sequence header"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("1,856,000"), std::string::npos) << said;
    EXPECT_NE(said.find("could not be re-encoded: no MPEG video transcoder plug-in is installed"),
              std::string::npos)
        << said;
}

} // namespace
