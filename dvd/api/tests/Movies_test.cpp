// Movie and track exports on a program stream ffmpeg makes, called as a C program calls them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Text;

// A 4 s clip in a DVD project.
class ApiMovies : public apitest::ClipProject {
protected:
    ApiMovies() : ClipProject(4, std::string()) {}
};

TEST_F(ApiMovies, MovieFromVideoThenAudioOnTheTrackAsked) {
    char movie[DR_MOVIE_NAME_SIZE];
    std::memset(movie, 'x', sizeof movie);
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    ASSERT_NE(std::memchr(movie, '\0', sizeof movie), nullptr);
    ASSERT_GT(std::strlen(movie), 0u);
    EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 0), 1);
    EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 1), 0);

    EXPECT_EQ(DR_AddAudio(project_, audio_, movie, 0), 0);
    EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 1), 1);
    EXPECT_EQ(DR_AddAudio(project_, audio_, movie, 2), 0);
    EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 1), 3);
    EXPECT_EQ(DR_AddAudio(project_, audio_, movie, 0), 0); // appends, adds no track
    EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 1), 3);

    // Indexes a title cannot hold are refused before anything changes.
    for (const int32_t index : {8, -1, 2000000000}) {
        EXPECT_EQ(DR_AddAudio(project_, audio_, movie, index), -1) << index;
        EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 1), 3) << index;
    }
    EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 3), 0);
    EXPECT_EQ(DR_GetLastError(), 0);
}

// What a movie's progress callback saw; the call numbered `cancelAt` (from 0) answers 1.
struct MovieCalls {
    std::vector<float> fractions;
    int32_t cancelAt = -1;
};
MovieCalls* gMovieCalls = nullptr;
int32_t LogMovieProgress(float fraction, uintptr_t) {
    gMovieCalls->fractions.push_back(fraction);
    return int32_t(gMovieCalls->fractions.size()) - 1 == gMovieCalls->cancelAt ? 1 : 0;
}

// The callback sees the movie's phase from 0.0 to 1.0. One that cancels at its first report leaves
// no error, no movie and no name; one that cancels at the last leaves the movie but no name.
TEST_F(ApiMovies, AMovieCancelledWritesNoName) {
    const struct {
        int32_t cancelAt; // the call (from 0) that answers 1; -1 none
        int32_t movies;
        bool named;
    } rows[] = {{-1, 1, true}, {0, 1, false}, {1, 2, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cancelAt);
        MovieCalls calls;
        calls.cancelAt = row.cancelAt;
        gMovieCalls = &calls;
        char movie[DR_MOVIE_NAME_SIZE];
        std::memset(movie, 'x', sizeof movie);
        EXPECT_EQ(DR_CreateMovie(project_, video_, movie, &LogMovieProgress, 0), 0);
        gMovieCalls = nullptr;
        EXPECT_EQ(DR_GetLastError(), 0);
        const std::vector<float> all = {0.0f, 1.0f};
        EXPECT_EQ(calls.fractions,
                  row.cancelAt < 0 ? all : std::vector<float>(all.begin(), all.begin() + row.cancelAt + 1));
        EXPECT_EQ(movie[0] != 'x', row.named);
        EXPECT_EQ(DR_MovieCount(project_), row.movies);
    }
}

TEST_F(ApiMovies, MoviesAreListedWithLengthAndChapters) {
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    EXPECT_EQ(DR_MovieCount(project_), 1);
    EXPECT_TRUE(DR_IsMovie(project_, movie));
    char listed[DR_MOVIE_NAME_SIZE];
    std::memset(listed, 'x', sizeof listed);
    EXPECT_TRUE(DR_GetMovie(project_, 0, listed));
    EXPECT_STREQ(listed, movie);
    EXPECT_FALSE(DR_GetMovie(project_, 1, listed));
    EXPECT_EQ(listed[0], '\0');
    // 120 frames at 30000/1001.
    EXPECT_NEAR(DR_GetMovieDuration(project_, movie), 120 * 1001 / 30000.0, 0.05);

    const int32_t chapters = DR_ChapterCount(project_, movie);
    ASSERT_GE(chapters, 1);
    double times[8];
    for (double& t : times) t = -7.0;
    EXPECT_EQ(DR_GetChapterPoints(project_, movie, times), 0);
    EXPECT_EQ(times[0], 0.0);
    for (int32_t i = 1; i < chapters; ++i) EXPECT_GT(times[i], times[i - 1]);
    EXPECT_EQ(times[chapters], -7.0);

    // The frameless length keeps the error of the call before.
    EXPECT_FALSE(DR_IsMovie(project_, "nosuch"));
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_EQ(DR_GetMovieDuration(project_, "nosuch"), 0.0);
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_EQ(DR_GetMovieDuration(nullptr, nullptr), 0.0);
    EXPECT_EQ(DR_ChapterCount(project_, "nosuch"), 0);
    EXPECT_EQ(DR_GetChapterPoints(project_, movie, nullptr), -1);
}

TEST_F(ApiMovies, ChaptersKeepTheirSpacingAndSitOnKeyFrames) {
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    // 0.5 placed, 1.0 and 1.5 too close to it, 2.0 placed, 3.5 within the last 1.2 s of 4 s.
    const double asked[] = {0.5, 1.0, 1.5, 2.0, 3.5};
    ASSERT_EQ(DR_SetChapterPoints(project_, movie, asked, 5), 0);
    ASSERT_EQ(DR_ChapterCount(project_, movie), 3);
    double times[3] = {};
    ASSERT_EQ(DR_GetChapterPoints(project_, movie, times), 0);
    const std::vector<double> keys = apitest::KeyFrameTimes(clip_);
    ASSERT_GT(keys.size(), 2u) << "ffprobe is required (scripts/packages.txt)";
    for (const double time : times) {
        bool onKey = false;
        for (const double key : keys) onKey = onKey || std::fabs(key - time) < 0.01;
        EXPECT_TRUE(onKey) << time;
    }
    // Each moved at most one GOP (18 frames) from where it was asked.
    EXPECT_EQ(times[0], 0.0);
    EXPECT_NEAR(times[1], 0.5, 18 * 1001 / 30000.0);
    EXPECT_NEAR(times[2], 2.0, 18 * 1001 / 30000.0);
    EXPECT_LT(times[1], times[2]);

    EXPECT_EQ(DR_ClearChapterPoints(project_, movie), 0);
    EXPECT_EQ(DR_ChapterCount(project_, movie), 1);
    EXPECT_EQ(DR_SetChapterPoints(project_, movie, nullptr, 3), -1);
    EXPECT_EQ(DR_SetChapterPoints(project_, "nosuch", asked, 5), -1);
    const double notANumber[] = {std::nan("")};
    EXPECT_EQ(DR_SetChapterPoints(project_, movie, notANumber, 1), 0);
    EXPECT_EQ(DR_ChapterCount(project_, movie), 1);
}

// Two threads on one project: one sets and clears chapters, the other reads and saves them. The calls
// take turns on the project, so each sees the chapter list whole (one to three chapters, in order).
TEST_F(ApiMovies, CallsFromTwoThreadsOnOneProjectTakeTurns) {
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    constexpr int kRounds = 60;
    std::thread writer([&] {
        const double asked[] = {0.5, 2.0};
        for (int i = 0; i < kRounds; ++i) {
            (void)DR_SetChapterPoints(project_, movie, asked, 1 + i % 2);
            (void)DR_ClearChapterPoints(project_, movie);
        }
    });
    int32_t largest = 0;
    bool ordered = true;
    for (int i = 0; i < kRounds; ++i) {
        // Room for every chapter a movie can have: the count may change between the two calls. What
        // the second call writes is in order; the rest keeps the infinities it was filled with.
        double times[100];
        std::fill(std::begin(times), std::end(times), std::numeric_limits<double>::infinity());
        const int32_t count = DR_ChapterCount(project_, movie);
        largest = std::max(largest, count);
        (void)DR_GetChapterPoints(project_, movie, times);
        ordered = ordered && std::is_sorted(std::begin(times), std::end(times));
        (void)DR_SaveDR(project_);
    }
    writer.join();
    EXPECT_TRUE(ordered);
    EXPECT_LE(largest, 3);
    const double asked[] = {2.0};
    ASSERT_EQ(DR_SetChapterPoints(project_, movie, asked, 1), 0);
    EXPECT_EQ(DR_ChapterCount(project_, movie), 2);
}

TEST_F(ApiMovies, FirstPlayAndEndActionGoToNamedChains) {
    char first[DR_MOVIE_NAME_SIZE] = {}, second[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, first, nullptr, 0), 0);
    ASSERT_EQ(DR_CreateMovie(project_, video_, second, nullptr, 0), 0);
    EXPECT_EQ(DR_SetFirstPlay(project_, first), 0);
    EXPECT_EQ(DR_SetFirstPlay(project_, first), 0);
    EXPECT_EQ(DR_SetFirstPlay(project_, second), 0);
    EXPECT_EQ(DR_MovieCount(project_), 2); // the first-play chain is no movie
    EXPECT_EQ(DR_SetMovieEndAction(project_, first, second), 0);
    EXPECT_EQ(DR_SetMovieEndAction(project_, first, first), 0);
    // A movie name that names none changes nothing; an unknown target fails.
    EXPECT_EQ(DR_SetMovieEndAction(project_, "nosuch", first), 0);
    EXPECT_EQ(DR_SetMovieEndAction(project_, first, "nosuch"), -1);
    EXPECT_EQ(DR_SetFirstPlay(project_, "nosuch"), -1);
    EXPECT_EQ(DR_SetFirstPlay(project_, nullptr), -1);
    EXPECT_EQ(DR_SetMovieEndAction(nullptr, first, first), -1);
}

TEST_F(ApiMovies, UnknownMoviesStreamsAndNullsFail) {
    EXPECT_EQ(DR_AddAudio(project_, audio_, "nosuch", 0), -1);
    EXPECT_EQ(DR_GetNumOfTracks(project_, "nosuch", 3), 0);
    EXPECT_EQ(DR_GetLastError(), 0);
    EXPECT_EQ(DR_GetNumOfTracks(project_, "nosuch", 1), 0);
    EXPECT_EQ(DR_GetLastError(), -1);
    DR_MediaStream past = video_;
    past.stream = 2;
    char movie[DR_MOVIE_NAME_SIZE] = {};
    EXPECT_EQ(DR_CreateMovie(project_, past, movie, nullptr, 0), -19803);
    EXPECT_EQ(DR_CreateMovie(project_, video_, nullptr, nullptr, 0), -1);
    EXPECT_EQ(DR_AddAudio(project_, audio_, nullptr, 0), -1);
    EXPECT_EQ(DR_CreateMovie(nullptr, video_, movie, nullptr, 0), -1);
}

} // namespace

namespace {

// The chains of the project's array whose domain is `domain`, by name.
std::vector<std::string> ChainsOfDomain(DR_Project project, int32_t domain) {
    std::vector<std::string> names;
    char name[64];
    int32_t at = 0;
    for (uint32_t i = 0; ParvaneTestPGCAt(project, i, name, &at); ++i) {
        if (at == domain) names.emplace_back(name);
    }
    return names;
}

// The index of the movie's entry point at `time` (within 1 ms); -1 when none.
int32_t EntryPointAt(DR_Project project, const char* movie, double time) {
    double at = 0;
    bool chapter = false, seamless = false;
    for (uint32_t i = 0; ParvaneTestEntryPoint(project, movie, i, &at, &chapter, &seamless); ++i) {
        if (std::fabs(at - time) < 0.001) return int32_t(i);
    }
    return -1;
}

TEST_F(ApiMovies, NewMovieTakesTheStreamsChapterPointsOfOneKind) {
    // Points of kinds 1 and 2 only, on GOP starts (18 frames at 30000/1001, where the stream keeps
    // them): the default chapter at 0 and one per kind-1 point.
    const double gop = 18 * 1001 / 30000.0;
    const struct {
        int gops;
        uint32_t type;
    } points[] = {{1, 2}, {2, 1}, {4, 1}, {5, 2}};
    for (const auto& point : points)
        ASSERT_TRUE(
            ParvaneTestAddStreamChapter(project_, video_.name, video_.stream, point.gops * gop, point.type));
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    ASSERT_EQ(DR_ChapterCount(project_, movie), 3);
    double times[3] = {};
    ASSERT_EQ(DR_GetChapterPoints(project_, movie, times), 0);
    EXPECT_EQ(times[0], 0.0);
    EXPECT_NEAR(times[1], 2 * gop, 1e-3);
    EXPECT_NEAR(times[2], 4 * gop, 1e-3);
    // A kind-0 point takes precedence over both.
    ASSERT_TRUE(ParvaneTestAddStreamChapter(project_, video_.name, video_.stream, 3 * gop, 0));
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    ASSERT_EQ(DR_ChapterCount(project_, movie), 2);
    ASSERT_EQ(DR_GetChapterPoints(project_, movie, times), 0);
    EXPECT_NEAR(times[1], 3 * gop, 1e-3);
}

TEST_F(ApiMovies, AddedVideoStartsAChapterWhoseSeamlessFlagFollowsTheCall) {
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    const double length = DR_GetMovieDuration(project_, movie);
    const struct {
        uint8_t seamless;
        bool flag;
    } rows[] = {{0, false}, {1, true}};
    double end = length;
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.seamless));
        ASSERT_EQ(DR_AddVideo(project_, video_, movie, row.seamless), 0);
        const int32_t at = EntryPointAt(project_, movie, end);
        ASSERT_GE(at, 0);
        double time = 0;
        bool chapter = false, seamless = !row.flag;
        ASSERT_TRUE(ParvaneTestEntryPoint(project_, movie, uint32_t(at), &time, &chapter, &seamless));
        EXPECT_TRUE(chapter);
        EXPECT_EQ(seamless, row.flag);
        end += length;
        EXPECT_NEAR(DR_GetMovieDuration(project_, movie), end, 1e-6);
    }
    EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 0), 1);
    EXPECT_EQ(DR_AddVideo(project_, video_, "nosuch", 1), -1);
    EXPECT_EQ(DR_AddVideo(project_, video_, nullptr, 1), -1);
}

// Each added video starts a chapter: the one that would be the 100th is refused, naming the movie,
// and its video is not added.
TEST_F(ApiMovies, AddedVideoPastNinetyNineChaptersIsRefusedAndNotAdded) {
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    for (int i = 0; i < 98; ++i) ASSERT_EQ(DR_AddVideo(project_, video_, movie, 1), 0) << i;
    ASSERT_EQ(DR_ChapterCount(project_, movie), 99);
    const double length = DR_GetMovieDuration(project_, movie);
    EXPECT_EQ(DR_AddVideo(project_, video_, movie, 1), -43018);
    const std::string text = apitest::LastErrorText();
    EXPECT_NE(text.find("Maxium number of chapter points reached"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("(") + movie + ") already has 99 chapters"), std::string::npos) << text;
    EXPECT_EQ(DR_ChapterCount(project_, movie), 99);
    EXPECT_DOUBLE_EQ(DR_GetMovieDuration(project_, movie), length);
}

TEST_F(ApiMovies, SetAudioReplacesTheFirstAudioTrackAndFitsAMenuToIt) {
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    const double length = DR_GetMediaStreamDuration(project_, audio_);
    ASSERT_GT(length, 3.0);
    // No audio track yet: one is added.
    ASSERT_EQ(DR_SetAudio(project_, audio_, movie), 0);
    double end = 0;
    EXPECT_EQ(ParvaneTestTrackSegments(project_, movie, 2, 0, &end), 1);
    ASSERT_EQ(DR_AddAudio(project_, audio_, movie, 0), 0);
    EXPECT_EQ(ParvaneTestTrackSegments(project_, movie, 2, 0, &end), 2);
    EXPECT_NEAR(end, 2 * length, 1e-6);
    ASSERT_EQ(DR_SetAudio(project_, audio_, movie), 0);
    EXPECT_EQ(ParvaneTestTrackSegments(project_, movie, 2, 0, &end), 1);
    EXPECT_NEAR(end, length, 1e-6);
    EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 1), 1);

    // A menu's 10 s highlight picture lasts as long as its audio afterwards.
    char menu[64] = {};
    ASSERT_TRUE(ParvaneTestAddMenu(project_, menu));
    ASSERT_EQ(ParvaneTestTrackSegments(project_, menu, 4, 0, &end), 1);
    EXPECT_EQ(end, 10.0);
    // (a video-manager menu: its audio track is declared in the manager's menu attributes)
    ASSERT_EQ(DR_SetAudio(project_, audio_, menu), 0);
    EXPECT_EQ(ParvaneTestTrackSegments(project_, menu, 4, 0, &end), 1);
    EXPECT_NEAR(end, length, 1e-6);
    EXPECT_EQ(DR_SetAudio(project_, audio_, "nosuch"), -1);
}

TEST_F(ApiMovies, DeleteLastTrackTakesTheKindsTrackAndVideoForAnyOtherKind) {
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    ASSERT_EQ(DR_AddAudio(project_, audio_, movie, 2), 0);
    ASSERT_EQ(DR_GetNumOfTracks(project_, movie, 1), 3);
    EXPECT_EQ(DR_DeleteLastTrack(project_, movie, 1), 0);
    EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 1), 2);
    // The second track, not the third, keeps its segment: the one filled was the last.
    double end = 0;
    EXPECT_EQ(ParvaneTestTrackSegments(project_, movie, 2, 1, &end), 0);
    EXPECT_EQ(DR_DeleteLastTrack(project_, movie, 7), 0);
    EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 0), 0);
    EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 1), 2);

    // Kind 2 takes the highlight track with the subpicture track.
    char menu[64] = {};
    ASSERT_TRUE(ParvaneTestAddMenu(project_, menu));
    const int32_t subpictures = ParvaneTestTrackCount(project_, menu, 3);
    ASSERT_EQ(ParvaneTestTrackCount(project_, menu, 4), 1);
    EXPECT_EQ(DR_DeleteLastTrack(project_, menu, 2), 0);
    EXPECT_EQ(ParvaneTestTrackCount(project_, menu, 3), subpictures > 0 ? subpictures - 1 : 0);
    EXPECT_EQ(ParvaneTestTrackCount(project_, menu, 4), 0);

    EXPECT_EQ(DR_DeleteLastTrack(project_, "nosuch", 1), 0);
    EXPECT_EQ(DR_GetLastError(), 0);
}

TEST_F(ApiMovies, DeletedMovieTakesItsLinksAlong) {
    char first[DR_MOVIE_NAME_SIZE] = {}, second[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, first, nullptr, 0), 0);
    ASSERT_EQ(DR_CreateMovie(project_, video_, second, nullptr, 0), 0);
    ASSERT_EQ(DR_SetFirstPlay(project_, first), 0);
    ASSERT_EQ(DR_SetMovieEndAction(project_, second, first), 0);
    char target[64] = {};
    ASSERT_EQ(ParvaneTestEndAction(project_, second, target), 0);
    EXPECT_STREQ(target, first);

    char menu[64] = {};
    ASSERT_TRUE(ParvaneTestAddMenu(project_, menu));
    EXPECT_EQ(DR_DeleteMovie(project_, menu), -1); // a menu is no movie, and stays
    EXPECT_EQ(ChainsOfDomain(project_, 2).size(), 1u);
    EXPECT_EQ(DR_DeleteMovie(project_, "nosuch"), -1);
    EXPECT_EQ(DR_DeleteMovie(project_, nullptr), -1);
    EXPECT_EQ(DR_MovieCount(project_), 2);

    ASSERT_EQ(DR_DeleteMovie(project_, first), 0);
    EXPECT_EQ(DR_MovieCount(project_), 1);
    EXPECT_FALSE(DR_IsMovie(project_, first));
    char listed[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_TRUE(DR_GetMovie(project_, 0, listed));
    EXPECT_STREQ(listed, second);
    // The end action to it is gone; first play can go to the movie left.
    EXPECT_EQ(ParvaneTestEndAction(project_, second, target), -1);
    EXPECT_EQ(DR_SetFirstPlay(project_, second), 0);
    EXPECT_EQ(ChainsOfDomain(project_, 1).size(), 1u);
}

TEST_F(ApiMovies, FirstPlayChainIsKeptForTheSameTargetAndReplacedForAnother) {
    char first[DR_MOVIE_NAME_SIZE] = {}, second[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, first, nullptr, 0), 0);
    ASSERT_EQ(DR_CreateMovie(project_, video_, second, nullptr, 0), 0);
    ASSERT_EQ(DR_SetFirstPlay(project_, first), 0);
    const std::vector<std::string> made = ChainsOfDomain(project_, 1);
    ASSERT_EQ(made.size(), 1u);
    ASSERT_EQ(DR_SetFirstPlay(project_, first), 0);
    EXPECT_EQ(ChainsOfDomain(project_, 1), made);
    ASSERT_EQ(DR_SetFirstPlay(project_, second), 0);
    const std::vector<std::string> replaced = ChainsOfDomain(project_, 1);
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_NE(replaced[0], made[0]);
    EXPECT_FALSE(DR_IsMovie(project_, made[0].c_str())); // no chain of that name is left
    EXPECT_EQ(DR_GetLastError(), -1);
}

TEST_F(ApiMovies, FirstPlayTimeOutHoldsAFirstPlayMenuOnly) {
    char menu[64] = {}, movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_TRUE(ParvaneTestAddMenu(project_, menu));
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    // Without first play there is nothing to hold.
    EXPECT_EQ(DR_SetFirstPlayTimeOut(project_, 20), 0);
    double playTime = -1;
    uint32_t still = 99;
    ASSERT_TRUE(ParvaneTestPGCTiming(project_, menu, &playTime, &still));
    EXPECT_EQ(still, 0u);

    ASSERT_EQ(DR_SetFirstPlay(project_, menu), 0);
    const struct {
        uint32_t seconds;
        uint32_t still;
        double playTime;
    } rows[] = {{254, 254, 254.0}, {255, 255, 0.0}, {1000, 255, 0.0}, {0xFFFFFFFFu, 255, 0.0}, {0, 0, 0.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seconds);
        ASSERT_EQ(DR_SetFirstPlayTimeOut(project_, row.seconds), 0);
        ASSERT_TRUE(ParvaneTestPGCTiming(project_, menu, &playTime, &still));
        EXPECT_EQ(still, row.still);
        EXPECT_EQ(playTime, row.playTime);
    }
    // First play to a movie: the menu keeps what it had, the movie gets nothing.
    ASSERT_EQ(DR_SetFirstPlayTimeOut(project_, 30), 0);
    ASSERT_EQ(DR_SetFirstPlay(project_, movie), 0);
    EXPECT_EQ(DR_SetFirstPlayTimeOut(project_, 100), 0);
    ASSERT_TRUE(ParvaneTestPGCTiming(project_, menu, &playTime, &still));
    EXPECT_EQ(still, 30u);
    ASSERT_TRUE(ParvaneTestPGCTiming(project_, movie, &playTime, &still));
    EXPECT_EQ(still, 0u);
    EXPECT_EQ(playTime, 0.0);
    EXPECT_EQ(DR_SetFirstPlayTimeOut(nullptr, 1), -1);
}

TEST_F(ApiMovies, EndActionHighlightsButtonsOneToThirtySixOnly) {
    char movie[DR_MOVIE_NAME_SIZE] = {}, other[DR_MOVIE_NAME_SIZE] = {}, menu[64] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    ASSERT_EQ(DR_CreateMovie(project_, video_, other, nullptr, 0), 0);
    ASSERT_TRUE(ParvaneTestAddMenu(project_, menu));
    // Each call rewrites the end action; the highlight follows only for indexes 0 to 35.
    const struct {
        int32_t index;
        int32_t highlighted;
    } rows[] = {{35, 36}, {36, 0}, {0, 1}, {-1, 0}, {7, 8}, {2000000000, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(DR_SetMovieEndActionWithHighlightButton(project_, movie, menu, row.index), 0);
        EXPECT_EQ(DR_GetLastError(), 0);
        char target[64] = {};
        EXPECT_EQ(ParvaneTestEndAction(project_, movie, target), row.highlighted);
        EXPECT_STREQ(target, menu);
    }
    // A menu as the movie changes nothing; a movie as the target keeps the end action and fails.
    EXPECT_EQ(DR_SetMovieEndActionWithHighlightButton(project_, menu, menu, 0), 0);
    EXPECT_EQ(ParvaneTestEndAction(project_, menu, nullptr), -1);
    EXPECT_EQ(DR_SetMovieEndActionWithHighlightButton(project_, movie, other, 0), -1);
    char target[64] = {};
    EXPECT_EQ(ParvaneTestEndAction(project_, movie, target), 0);
    EXPECT_STREQ(target, other);
    EXPECT_EQ(DR_SetMovieEndActionWithHighlightButton(project_, movie, "nosuch", 0), -1);
}

// Two pictures ffmpeg makes, added to a VCD project (type 2) or a DVD project.
class ProjectStills : public apitest::EngineFolder {
protected:
    void Open(int32_t projectType) {
        fs::create_directories(base_ / "projects");
        Text name("stills"), folder(OnDriveC(base_ / "projects"));
        project_ = DR_NewDR(name.record, folder.record, 1, projectType);
        ASSERT_EQ(DR_GetLastError(), 0);
        for (int i = 0; i < 2; ++i) {
            const fs::path picture = base_ / ("picture" + std::to_string(i) + ".bmp");
            ASSERT_TRUE(apitest::MakeStill(picture)) << "ffmpeg is required (scripts/packages.txt)";
            Text path(OnDriveC(picture));
            DR_MediaFileInfo info{};
            ASSERT_EQ(DR_AddMediaFile(project_, path.record, &info, nullptr, 0), 0)
                << apitest::LastErrorText();
            std::memcpy(stills_[i].name, info.name, sizeof info.name);
            stills_[i].stream = info.firstStream;
            ASSERT_TRUE(DR_IsStill(project_, stills_[i]));
        }
    }
    // The unique id of the stream that segment `index` of video track `n` plays, which must be a stream
    // of picture `picture`'s entry; -1 for no segment.
    int64_t VideoSegment(const char* movie, uint32_t n, uint32_t index, int picture) {
        char entry[64] = {};
        const int64_t id = ParvaneTestSegmentStream(project_, movie, 1, n, index, entry);
        if (id >= 0) {
            EXPECT_EQ(std::string(entry),
                      std::string(stills_[picture].name, strnlen(stills_[picture].name, 16)));
        }
        return id;
    }

    DR_MediaStream stills_[2]{};
};

// In a VCD project a movie of a picture plays its second picture (the stream whose unique id is one
// greater) on a second video track, and an appended picture brings its own second picture there; a
// DVD project's movie has one video track.
class ProjectStillsByType : public ProjectStills, public ::testing::WithParamInterface<int32_t> {};

TEST_P(ProjectStillsByType, OnlyAVCDMovieOfAPicturePlaysItsSecondPictureOnASecondVideoTrack) {
    const bool vcd = GetParam() == 2;
    Open(GetParam());
    if (HasFatalFailure()) return;
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, stills_[0], movie, nullptr, 0), 0) << apitest::LastErrorText();
    EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 0), vcd ? 2 : 1);
    ASSERT_EQ(DR_AddVideo(project_, stills_[1], movie, 1), 0) << apitest::LastErrorText();
    EXPECT_EQ(DR_GetNumOfTracks(project_, movie, 0), vcd ? 2 : 1);
    for (uint32_t segment = 0; segment < 2; ++segment) {
        SCOPED_TRACE(segment);
        const int64_t still = VideoSegment(movie, 0, segment, int(segment));
        ASSERT_GE(still, 0);
        EXPECT_EQ(VideoSegment(movie, 1, segment, int(segment)), vcd ? still + 1 : -1);
    }
}

INSTANTIATE_TEST_SUITE_P(VCDAndDVD, ProjectStillsByType, ::testing::Values(2, 0));

} // namespace
