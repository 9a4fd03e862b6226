// Movies of sources only the decoder set reads (H.264/AAC in MP4, MPEG-4 part 2 with MP3 in AVI, DV),
// imported and given chapters through the engine's own operations, built with the MPEG video
// transcoder plug-in: lsdvd lists the chapters and libdvdnav, jumping to the second one, lands within
// a group of pictures of where it was asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/ifo/tests/DvdNavPlay.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/EntryPointEditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PaletteEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/engine/BuildDriver.h"
#include "dvd/operations/engine/MovieBuilding.h"
#include "dvd/operations/engine/NavigationLinks.h"
#include "dvd/operations/engine/NewProject.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/operations/tests/MenuDiscProject.h"
#include "dvd/operations/tests/VideoTranscoderHold.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/session/engine/MediaActions.h"

namespace decoded_sources_test {

// A chapter asked for at this time of a movie of kLength seconds.
constexpr double kChapterAt = 5.0;
constexpr const char* kLength = "8";
// The longest group of pictures the transcoder writes (18 pictures at 29.97 or 15 at 25 a second).
constexpr double kLongestGop = 0.61;

class DecodedSourcesTest : public menudisc::MenuDiscProjectTest {
protected:
    // Makes the source with ffmpeg (`inputs`, then `output` options and file), imports it as a movie,
    // asks for a chapter at kChapterAt (the movie's start is the first) and builds the disc.
    void BuildWithChapter(const std::string& inputs, const std::string& output, const std::string& name,
                          bool ntsc) {
        root.GetOverview().SetIsNTSC(ntsc);
        SetDefaultTranscodeParams(root); // what a new project of that standard has
        Ffmpeg(inputs + " -t " + kLength + " -threads 1 " + output + " " + name);
        if (HasFailure()) return;
        MediaActions::AddMediaFile(root, FileSpec(File(name)), FileSpec(), Tickler());
        uint32_t index = 0, count = 0;
        const std::string session =
            MediaActions::FindAddedMediaFile(root, FileSpec(File(name)), index, count);
        ASSERT_FALSE(session.empty()) << name;
        PGCEditor movie;
        MediaActions::CreateMovieFromStream(root, session, index, movie, Tickler());
        ASSERT_TRUE(movie.IsValid()) << name;
        double legal = -1.0;
        bool found = false;
        ASSERT_EQ(filespectest::RaisedBy(
                      [&] { found = MovieBuilding::FindLegalEntryPointTime(movie, kChapterAt, legal); }),
                  "no error");
        ASSERT_TRUE(found) << name;
        EXPECT_NEAR(legal, kChapterAt, kLongestGop);
        MediaActions::AddChapterEntryPoint(movie, legal);
        ASSERT_EQ(movie.GetEntryPointCount(), 2u);
        NavigationLinks::SetFirstPlay(root, movie);
        ASSERT_EQ(filespectest::RaisedBy([&] { BuildDriver::Build(root, Tickler()); }), "no error");
    }

    // The disc's one title has two chapters, the first ending near kChapterAt (lsdvd), and libdvdnav
    // starts the second within a group of pictures of kChapterAt.
    void ExpectTwoChapters() {
        const std::filesystem::path disc = Host() / "out" / "DISC";
        ASSERT_TRUE(std::filesystem::is_directory(disc / "VIDEO_TS"));
        ASSERT_TRUE(outsidetool::InUsrBin("lsdvd")) << "lsdvd is required (scripts/packages.txt)";
        int status = -1;
        const std::string listing = outsidetool::Run("lsdvd -c '" + disc.string() + "' 2>/dev/null", &status);
        ASSERT_EQ(status, 0) << listing;
        EXPECT_NE(listing.find("Chapters: 02"), std::string::npos) << listing;
        const size_t first = listing.find("Chapter: 01, Length: ");
        ASSERT_NE(first, std::string::npos) << listing;
        int hours = 0, minutes = 0;
        double seconds = 0.0;
        ASSERT_EQ(std::sscanf(listing.c_str() + first + 21, "%d:%d:%lf", &hours, &minutes, &seconds), 3);
        EXPECT_NEAR(hours * 3600 + minutes * 60 + seconds, kChapterAt, kLongestGop) << listing;

        bool jumped = false;
        double landed = -1.0;
        const std::string played =
            dvdnavplay::Run(disc, 200000, [&](dvdnav_t* nav, int event, const uint8_t*) {
                if (event == DVDNAV_STOP) return true;
                if (event != DVDNAV_NAV_PACKET) return false;
                if (!jumped) {
                    EXPECT_EQ(dvdnav_part_play(nav, 1, 2), DVDNAV_STATUS_OK) << dvdnav_err_to_string(nav);
                    jumped = true;
                    return false;
                }
                if (dvdnavplay::CurrentPart(nav) != 2) return false;
                landed = double(dvdnav_get_current_time(nav)) / 90000.0;
                return true;
            });
        EXPECT_EQ(played, "");
        EXPECT_NEAR(landed, kChapterAt, kLongestGop);
        const std::string decode =
            outsidetool::Run("ffmpeg -nostdin -v error -threads 1 -err_detect explode -i '" +
                                 (disc / "VIDEO_TS" / "VTS_01_1.VOB").string() + "' -f null - 2>&1",
                             &status);
        EXPECT_EQ(status, 0) << decode;
    }
};

// One source of each kind: ffmpeg's inputs, its output options, the file and the project's standard.
struct DecodedSource {
    const char* inputs;
    const char* output;
    const char* name;
    bool ntsc;
};

class DecodedSourceChapters : public DecodedSourcesTest,
                              public ::testing::WithParamInterface<DecodedSource> {};

TEST_P(DecodedSourceChapters, TheMovieGetsItsChapter) {
    buildtranscoder::VideoTranscoder transcoder(Host());
    ASSERT_EQ(transcoder.code, 0);
    const DecodedSource& source = GetParam();
    BuildWithChapter(source.inputs, source.output, source.name, source.ntsc);
    if (HasFatalFailure()) return;
    ExpectTwoChapters();
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DecodedSourceChapters,
    ::testing::Values(
        DecodedSource{"-f lavfi -i testsrc2=size=640x360:rate=30000/1001 -f lavfi -i sine=sample_rate=48000",
                      "-c:v libx264 -g 30 -pix_fmt yuv420p -c:a aac", "clip.mp4", true},
        DecodedSource{"-f lavfi -i testsrc2=size=640x480:rate=25 -f lavfi -i sine=sample_rate=44100",
                      "-c:v mpeg4 -g 25 -c:a libmp3lame", "clip.avi", false},
        DecodedSource{"-f lavfi -i testsrc2=size=720x576:rate=25 -f lavfi -i sine=sample_rate=48000",
                      "-target pal-dv", "clip.dv", false}),
    [](const ::testing::TestParamInfo<DecodedSource>& info) {
        std::string name = info.param.name;
        return name.substr(name.find('.') + 1);
    });

// ffprobe's display aspect of the title's VOB, the shape of its first stream ("16:9").
std::string VobAspect(const std::filesystem::path& disc) {
    return outsidetool::Run(
        "ffprobe -v error -threads 1 -select_streams v:0 -show_entries stream=display_aspect_ratio "
        "-of csv=p=0 '" +
        (disc / "VIDEO_TS" / "VTS_01_1.VOB").string() + "' 2>/dev/null");
}

// A wide (16:9, square-pixel 640x360) H.264 source stays wide: re-encoded as a 16:9 title, which
// lsdvd lists as such and whose VOB ffprobe shows at the source's display aspect.
TEST_F(DecodedSourcesTest, AWideSourceMakesAWideTitle) {
    buildtranscoder::VideoTranscoder transcoder(Host());
    ASSERT_EQ(transcoder.code, 0);
    root.GetOverview().SetIsNTSC(true);
    SetDefaultTranscodeParams(root);
    Ffmpeg("-f lavfi -i testsrc2=size=640x360:rate=30000/1001 -t 2 -threads 1 -c:v libx264 -pix_fmt yuv420p "
           "wide.mp4");
    if (HasFailure()) return;
    MediaActions::AddMediaFile(root, FileSpec(File("wide.mp4")), FileSpec(), Tickler());
    uint32_t index = 0, count = 0;
    const std::string session =
        MediaActions::FindAddedMediaFile(root, FileSpec(File("wide.mp4")), index, count);
    ASSERT_FALSE(session.empty());
    PGCEditor movie;
    MediaActions::CreateMovieFromStream(root, session, index, movie, Tickler());
    NavigationLinks::SetFirstPlay(root, movie);
    ASSERT_EQ(filespectest::RaisedBy([&] { BuildDriver::Build(root, Tickler()); }), "no error");
    const std::filesystem::path disc = Host() / "out" / "DISC";
    const std::string source = outsidetool::Run("ffprobe -v error -select_streams v:0 -show_entries "
                                                "stream=display_aspect_ratio -of csv=p=0 '" +
                                                HostOf(File("wide.mp4")) + "' 2>/dev/null");
    EXPECT_EQ(source.substr(0, 4), "16:9") << source;
    EXPECT_EQ(VobAspect(disc).substr(0, 4), "16:9") << VobAspect(disc);
    const std::string listing = outsidetool::Run("lsdvd -v '" + disc.string() + "' 2>/dev/null");
    EXPECT_NE(listing.find("Aspect ratio: 16/9"), std::string::npos) << listing;
}

// A title that joins a 4:3 source and a 16:9 one is re-encoded 4:3, the wide part letterboxed: in
// its pictures the top rows are black and the middle ones are not.
TEST_F(DecodedSourcesTest, AWideSourceInANarrowTitleIsLetterboxed) {
    buildtranscoder::VideoTranscoder transcoder(Host());
    ASSERT_EQ(transcoder.code, 0);
    root.GetOverview().SetIsNTSC(true);
    SetDefaultTranscodeParams(root);
    Ffmpeg("-f lavfi -i testsrc2=size=640x480:rate=30000/1001 -t 1 -threads 1 -c:v libx264 -pix_fmt yuv420p "
           "narrow.mp4");
    Ffmpeg("-f lavfi -i color=c=white:size=640x360:rate=30000/1001 -t 1 -threads 1 -c:v libx264 -pix_fmt "
           "yuv420p "
           "wide.mp4");
    if (HasFailure()) return;
    std::vector<std::vector<PaletteEntryEditor>> selections;
    for (const char* name : {"narrow.mp4", "wide.mp4"}) {
        MediaActions::AddMediaFile(root, FileSpec(File(name)), FileSpec(), Tickler());
        uint32_t index = 0, count = 0;
        const std::string session =
            MediaActions::FindAddedMediaFile(root, FileSpec(File(name)), index, count);
        ASSERT_FALSE(session.empty()) << name;
        selections.push_back(MediaActions::SelectStream(root, session, index));
    }
    PGCEditor movie;
    MovieBuilding::BuildMovie(root, selections[0], FileSpec(), Tickler(), movie, false);
    TrackEditor video = movie.GetVideoTrack();
    MovieBuilding::AddVideoToMovie(root, video, selections[1]);
    ASSERT_EQ(video.GetSegmentCount(), 2u);
    NavigationLinks::SetFirstPlay(root, movie);
    ASSERT_EQ(filespectest::RaisedBy([&] { BuildDriver::Build(root, Tickler()); }), "no error");
    const std::filesystem::path disc = Host() / "out" / "DISC";
    EXPECT_EQ(VobAspect(disc).substr(0, 3), "4:3") << VobAspect(disc);
    // The last picture (of the white wide source): rows 0-40 black, rows 200-280 white.
    const std::string gray = outsidetool::Run("ffmpeg -nostdin -v error -threads 1 -sseof -0.2 -i '" +
                                              (disc / "VIDEO_TS" / "VTS_01_1.VOB").string() +
                                              "' -frames:v 1 -pix_fmt gray -f rawvideo - 2>/dev/null");
    ASSERT_EQ(gray.size(), size_t(720) * 480);
    const auto mean = [&](int from, int to) {
        double sum = 0.0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < 720; ++x) sum += uint8_t(gray[size_t(y) * 720 + size_t(x)]);
        return sum / (double(to - from) * 720);
    };
    EXPECT_LT(mean(0, 40), 40.0) << "no black band above the picture";
    EXPECT_LT(mean(440, 480), 40.0) << "no black band below the picture";
    EXPECT_GT(mean(200, 280), 200.0) << "the picture is not in the middle";
}

} // namespace decoded_sources_test
