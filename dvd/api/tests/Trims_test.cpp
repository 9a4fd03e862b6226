// Trim and language exports on program streams ffmpeg makes, called as a C program calls them: cuts
// stored as asked when the media is gone, moved onto key frames (ffprobe's) when it can be read.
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

class ApiTrims : public apitest::EngineFolder {
protected:
    void SetUp() override {
        EngineFolder::SetUp();
        if (HasFatalFailure()) return;
        MakeProject("trims");
    }
    // A movie of a clip of that many seconds (its audio added on track 0); the clip is `clip_`.
    void MakeMovie(int seconds) {
        clip_ = base_ / ("clip" + std::to_string(seconds) + ".mpg");
        ASSERT_TRUE(apitest::MakeDVDClip(clip_, seconds)) << "ffmpeg is required (scripts/packages.txt)";
        DR_MediaStream video{}, audio{};
        AddClip(clip_, video, audio);
        if (HasFatalFailure()) return;
        ASSERT_EQ(DR_CreateMovie(project_, video, movie_, nullptr, 0), 0);
        ASSERT_EQ(DR_AddAudio(project_, audio, movie_, 0), 0);
    }

    fs::path clip_;
    char movie_[DR_MOVIE_NAME_SIZE] = {};
};

bool OnAKeyFrame(const std::vector<double>& keys, double time) {
    for (const double key : keys)
        if (std::fabs(key - time) < 0.01) return true;
    return false;
}

// With the media file gone the cuts are stored as asked: in 5, length 100 on a 60 s stream is cut
// to what is left after the in point.
TEST_F(ApiTrims, WithoutItsMediaTheCutIsStoredAsAsked) {
    MakeMovie(60);
    if (HasFatalFailure()) return;
    const double duration = DR_GetLastVideoDuration(project_, movie_);
    EXPECT_NEAR(duration, 60.0, 0.1);
    fs::remove(clip_);
    double in = -1, length = -1;
    ASSERT_EQ(DR_TrimLastVideo(project_, movie_, 5.0, 100.0, &in, &length), 0);
    EXPECT_EQ(in, 5.0);
    EXPECT_DOUBLE_EQ(length, duration - 5.0);
    EXPECT_DOUBLE_EQ(DR_GetMovieDuration(project_, movie_), duration - 5.0);
    // The stream's own length is what the duration reads, whatever the cut.
    EXPECT_EQ(DR_GetLastVideoDuration(project_, movie_), duration);
}

TEST_F(ApiTrims, ReadableMediaIsCutOnKeyFrames) {
    MakeMovie(4);
    if (HasFatalFailure()) return;
    const double duration = DR_GetLastVideoDuration(project_, movie_);
    ASSERT_NEAR(duration, 120 * 1001 / 30000.0, 0.05);
    const std::vector<double> keys = apitest::KeyFrameTimes(clip_);
    ASSERT_GT(keys.size(), 2u) << "ffprobe is required (scripts/packages.txt)";

    // Rows: asked in and length; what the addresses receive when nothing is moved (NaN: a key frame
    // no later than asked); whether the movie's length changes.
    const double kMoved = std::nan("");
    const struct {
        double in, length, inUsed, lengthUsed;
        bool cut;
    } rows[] = {
        {0.0, 0.0, 0.0, 0.0, false},         // nothing stored
        {0.0, 10.0, 0.0, 10.0, false},       // a length past the stream: as given, nothing stored
        {-3.0, 2.0, 0.0, kMoved, true},      // no in point (counts as 0): only the length is cut
        {1.0, 2.0, kMoved, kMoved, true},    // both moved onto group starts
        {1.0, 100.0, kMoved, kMoved, false}, // the length cut to the rest: reaches the end
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.in << " " << row.length);
        const double before = DR_GetMovieDuration(project_, movie_);
        double in = -7, length = -7;
        ASSERT_EQ(DR_TrimLastVideo(project_, movie_, row.in, row.length, &in, &length), 0);
        if (std::isnan(row.inUsed)) {
            EXPECT_TRUE(OnAKeyFrame(keys, in)) << in;
            EXPECT_NEAR(in, row.in, 18 * 1001 / 30000.0); // the group the seek lands in
        } else {
            EXPECT_EQ(in, row.inUsed);
        }
        if (std::isnan(row.lengthUsed)) {
            EXPECT_TRUE(OnAKeyFrame(keys, std::max(in, 0.0) + length) ||
                        std::fabs(std::max(in, 0.0) + length - duration) < 1e-6)
                << length;
        } else {
            EXPECT_EQ(length, row.lengthUsed);
        }
        if (row.cut) {
            EXPECT_DOUBLE_EQ(DR_GetMovieDuration(project_, movie_), length);
        } else if (row.lengthUsed == row.length) {
            EXPECT_EQ(DR_GetMovieDuration(project_, movie_), before);
        }
    }
    // Null addresses are allowed; an in point past the stream's end fails before any change.
    EXPECT_EQ(DR_TrimLastVideo(project_, movie_, 0.0, 0.0, nullptr, nullptr), 0);
    const double before = DR_GetMovieDuration(project_, movie_);
    EXPECT_EQ(DR_TrimLastVideo(project_, movie_, 10.0, 1.0, nullptr, nullptr), -19901);
    EXPECT_EQ(DR_GetMovieDuration(project_, movie_), before);
    EXPECT_EQ(DR_TrimLastVideo(project_, movie_, std::nan(""), std::nan(""), nullptr, nullptr), 0);
    EXPECT_EQ(DR_GetMovieDuration(project_, movie_), before);
}

TEST_F(ApiTrims, AudioTracksByIndex) {
    MakeMovie(4);
    if (HasFatalFailure()) return;
    const double audio = DR_GetLastAudioDuration(project_, movie_, 0);
    EXPECT_NEAR(audio, 4.0, 0.1);
    EXPECT_EQ(DR_TrimLastAudio(project_, movie_, 0, 1.0, 2.0), 0);
    EXPECT_EQ(DR_GetLastAudioDuration(project_, movie_, 0), audio);
    for (const int32_t index : {1, -1}) {
        EXPECT_EQ(DR_GetLastAudioDuration(project_, movie_, index), 0.0) << index;
        EXPECT_EQ(DR_GetLastError(), -1) << index;
        EXPECT_EQ(DR_TrimLastAudio(project_, movie_, index, 1.0, 2.0), -1) << index;
    }
    EXPECT_EQ(DR_GetLastAudioDuration(project_, "nosuch", 0), 0.0);
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_EQ(DR_GetLastVideoDuration(project_, nullptr), 0.0);
    EXPECT_EQ(DR_GetLastError(), -1);
    EXPECT_EQ(DR_TrimLastVideo(nullptr, movie_, 1.0, 1.0, nullptr, nullptr), -1);
}

TEST_F(ApiTrims, TheLanguageTableAndAnAudioTracksLanguage) {
    EXPECT_EQ(DR_GetNumOfLanguages(), 136);
    EXPECT_EQ(DR_GetLanguageCode(0), 0x6162);
    EXPECT_EQ(DR_GetLanguageCode(135), 0x7A75); // "zu"
    char name[DR_LANGUAGE_NAME_SIZE];
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(DR_GetLanguageName(0, name), 0);
    EXPECT_STREQ(name, "Abkhazian");
    ASSERT_EQ(DR_GetLanguageName(135, name), 0);
    EXPECT_STREQ(name, "Zulu");
    for (const int32_t index : {136, -1, 2000000000}) {
        EXPECT_EQ(DR_GetLanguageCode(index), 0) << index;
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(DR_GetLanguageName(index, name), -1) << index;
        EXPECT_EQ(name[0], 'x') << index;
    }
    EXPECT_EQ(DR_GetLanguageName(0, nullptr), -1);

    MakeMovie(4);
    if (HasFatalFailure()) return;
    EXPECT_EQ(DR_SetAudioLanguageCode(project_, movie_, 0, 0), 0) << apitest::LastErrorText();
    // A track the movie does not have: nothing, no error; a language outside the table fails.
    EXPECT_EQ(DR_SetAudioLanguageCode(project_, movie_, 1, 0), 0);
    EXPECT_EQ(DR_SetAudioLanguageCode(project_, movie_, -1, 0), 0);
    EXPECT_EQ(DR_SetAudioLanguageCode(project_, movie_, 0, 136), -1);
    EXPECT_EQ(DR_SetAudioLanguageCode(project_, movie_, 0, -1), -1);
    EXPECT_EQ(DR_SetAudioLanguageCode(project_, "nosuch", 0, 0), -1);
}

} // namespace
