// Movie and track exports on a program stream ffmpeg makes, called as a C program calls them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"

namespace {

namespace fs = std::filesystem;
using apitest::OnDriveC;
using apitest::Text;

class ApiMovies : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/corvane-api-movies-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        const fs::path clip = base_ / "clip.mpg";
        ASSERT_TRUE(apitest::MakeDVDClip(clip, 4)) << "ffmpeg is required (scripts/packages.txt)";
        ASSERT_EQ(DR_Initialize(), 0);
        fs::create_directories(base_ / "projects");
        Text name("movies"), folder(OnDriveC(base_ / "projects"));
        project_ = DR_NewDR(name.record, folder.record, 1, 0);
        ASSERT_EQ(DR_GetLastError(), 0);
        Text path(OnDriveC(clip));
        DR_MediaFileInfo info{};
        ASSERT_EQ(DR_AddMediaFile(project_, path.record, &info, nullptr, 0), 0);
        ASSERT_EQ(info.streamCount, 2u);
        for (uint32_t index = 0; index < 2; ++index) {
            DR_MediaStream stream{};
            std::memcpy(stream.name, info.name, sizeof stream.name);
            stream.stream = index;
            (DR_IsVideo(project_, stream) ? video_ : audio_) = stream;
        }
    }
    void TearDown() override {
        DR_DisposeProject(project_);
        DR_Deinitialize();
        std::error_code ignored;
        fs::remove_all(base_, ignored);
    }

    fs::path base_;
    DR_Project project_ = nullptr;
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
