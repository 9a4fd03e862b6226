// Where the chapter rules place requested times on one 60 s segment: spacing, end margin, order and the
// 99-chapter limit, read before any move onto GOP starts (the clip is taken away after its import, so
// no stream can be read and nothing moves).
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"

namespace {

namespace fs = std::filesystem;

class ApiChapterEdges : public apitest::ClipProject {
protected:
    ApiChapterEdges() : ClipProject(60, "800k") {}
    void SetUp() override {
        ClipProject::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(DR_CreateMovie(project_, video_, movie_, nullptr, 0), 0);
        ASSERT_NEAR(DR_GetMovieDuration(project_, movie_), 60.0, 0.05);
        fs::rename(clip_, base_ / "away.mpg");
    }
    std::vector<double> Chapters() {
        std::vector<double> times(size_t(DR_ChapterCount(project_, movie_)));
        if (!times.empty()) {
            EXPECT_EQ(DR_GetChapterPoints(project_, movie_, times.data()), 0);
        }
        return times;
    }

    char movie_[DR_MOVIE_NAME_SIZE] = {};
};

TEST_F(ApiChapterEdges, RequestedTimesKeepSpacingMarginAndOrder) {
    const struct {
        std::vector<double> asked;
        std::vector<double> placed;
    } rows[] = {
        {{0.5, 1.0, 3.0, 3.5, 5.0}, {0.0, 0.5, 3.0, 5.0}}, // 1.0 and 3.5: under 1.2 s after the last
        {{30.0, 58.0, 59.5}, {0.0, 30.0, 58.0}},           // 59.5 lies in the last 1.2 s: the scan ends
        {{50.0, 20.0, 5.0}, {0.0, 50.0}},                  // out of order: less than 1.2 s after 50
        {{0.0}, {0.0}},                                    // the kept start is the chapter at 0 (a second
                                                           // one there would be a program of no video)
        {{}, {0.0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.asked.size());
        ASSERT_EQ(DR_SetChapterPoints(project_, movie_, row.asked.data(), uint32_t(row.asked.size())), 0);
        EXPECT_EQ(Chapters(), row.placed);
    }
}

TEST_F(ApiChapterEdges, OnlyTheFirstNinetyEightTimesTakePartBesideTheKeptChapter) {
    // 98 times crowded into the first 0.1 s (one of them placed), then 52 well apart that a
    // limit counted wrongly would place.
    std::vector<double> asked;
    for (int i = 1; i <= 98; ++i) asked.push_back(i * 0.001);
    for (int i = 0; i < 52; ++i) asked.push_back(2.0 + i);
    ASSERT_EQ(asked.size(), 150u);
    ASSERT_EQ(DR_SetChapterPoints(project_, movie_, asked.data(), 150), 0);
    EXPECT_EQ(Chapters(), (std::vector<double>{0.0, 0.001}));
    // Without the crowd the same tail is placed (one per 1.2 s and more), so the limit is what held it.
    ASSERT_EQ(DR_SetChapterPoints(project_, movie_, asked.data() + 98, 52), 0);
    EXPECT_GT(Chapters().size(), 20u);
    EXPECT_EQ(DR_ChapterCount(project_, movie_), int32_t(Chapters().size()));
}

} // namespace
