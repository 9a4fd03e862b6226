// Movie and track exports on a program stream ffmpeg makes, called as a C program calls them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Text;

class ApiMovies : public apitest::ProjectTest {
protected:
    void SetUp() override {
        ProjectTest::SetUp();
        const fs::path clip = base_ / "clip.mpg";
        ASSERT_TRUE(apitest::MakeDVDClip(clip, 4)) << "ffmpeg is required (scripts/packages.txt)";
        MakeProject("movies");
        if (HasFatalFailure()) return;
        AddClip(clip, video_, audio_);
    }

    DR_MediaStream video_{}, audio_{};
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
    const std::vector<double> keys = apitest::KeyFrameTimes(base_ / "clip.mpg");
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
