// Disc-setting exports: the stored volume values, the copyright flag of a domain and the layer break
// on a movie made from a clip ffmpeg makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/tests/ApiTestSupport.h"

namespace {

// A 10 s clip in an NTSC DVD project.
class DiscSettings : public apitest::ClipProject {
protected:
    DiscSettings() : ClipProject(10, std::string()) {}
    uint32_t Setting(int index) {
        uint32_t values[6] = {};
        EXPECT_TRUE(ParvaneTestDiscSettings(project_, values));
        return values[index];
    }
};

TEST_F(DiscSettings, VolumeValuesAreMappedAsStored) {
    EXPECT_EQ(Setting(0), 2u); // a new project is not encrypted
    ASSERT_EQ(DR_SetDiscEncryption(project_, 1), 0);
    EXPECT_EQ(Setting(0), 1u);
    ASSERT_EQ(DR_SetDiscEncryption(project_, 0x100), 0); // only the low byte is read
    EXPECT_EQ(Setting(0), 2u);

    ASSERT_EQ(DR_SetDiscLayer1Dir(project_, 5), 0);
    EXPECT_EQ(Setting(1), 1u);
    ASSERT_EQ(DR_SetDiscLayer1Dir(project_, 0), 0);
    EXPECT_EQ(Setting(1), 0u);

    struct Case {
        int32_t asked;
        uint32_t stored;
    };
    for (const Case c : {Case{1, 1}, Case{0, 2}, Case{2, 2}, Case{3, 2}, Case{-1, 2}}) {
        ASSERT_EQ(DR_SetDiscLayerCount(project_, c.asked), 0);
        ASSERT_EQ(DR_SetDiscSide(project_, c.asked), 0);
        ASSERT_EQ(DR_SetDiscSideCount(project_, c.asked), 0);
        EXPECT_EQ(Setting(2), c.stored) << c.asked;
        EXPECT_EQ(Setting(3), c.stored) << c.asked;
        EXPECT_EQ(Setting(4), c.stored) << c.asked;
    }

    ASSERT_EQ(DR_SetDiscRegion(project_, 0x1FF), 0); // bit 8 is not a region
    EXPECT_EQ(Setting(5), 0xFFu);
    ASSERT_EQ(DR_SetDiscRegion(project_, 0x0A), 0);
    EXPECT_EQ(Setting(5), 0x0Au);
    ASSERT_EQ(DR_SetDiscRegion(project_, 0), 0);
    EXPECT_EQ(Setting(5), 0u);
}

// The domain is copyrighted while any protection is on, whichever export came last.
TEST_F(DiscSettings, CopyrightFollowsTheThreeProtections) {
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    EXPECT_EQ(ParvaneTestCopyrighted(project_, movie), 0);
    ASSERT_EQ(DR_SetAPSLevel(project_, movie, 0), 0);
    EXPECT_EQ(ParvaneTestCopyrighted(project_, movie), 0);
    ASSERT_EQ(DR_SetCSSEnable(project_, movie, 1), 0);
    EXPECT_EQ(ParvaneTestCopyrighted(project_, movie), 1);
    ASSERT_EQ(DR_SetAPSLevel(project_, movie, 0), 0); // CSS still on
    EXPECT_EQ(ParvaneTestCopyrighted(project_, movie), 1);
    ASSERT_EQ(DR_SetCSSEnable(project_, movie, 0x100), 0);
    EXPECT_EQ(ParvaneTestCopyrighted(project_, movie), 0);
    ASSERT_EQ(DR_SetCGMSLevel(project_, movie, 3), 0);
    EXPECT_EQ(ParvaneTestCopyrighted(project_, movie), 1);
    ASSERT_EQ(DR_SetAPSLevel(project_, movie, 2), 0);
    ASSERT_EQ(DR_SetCGMSLevel(project_, movie, 0), 0); // APS still on
    EXPECT_EQ(ParvaneTestCopyrighted(project_, movie), 1);
    ASSERT_EQ(DR_SetAPSLevel(project_, movie, 0), 0);
    EXPECT_EQ(ParvaneTestCopyrighted(project_, movie), 0);
    EXPECT_EQ(DR_SetAPSLevel(project_, "no such movie", 1), -1);
}

// A chapter point up to 2 s away takes the break; farther, or only the one at 0, a point is added.
TEST_F(DiscSettings, LayerBreakTakesANearChapterOrMakesOne) {
    struct Case {
        double fromChapter; // the asked time, from the chapter point near 4 s
        bool adds;
    };
    for (const Case c : {Case{1.5, false}, Case{2.0, false}, Case{2.5, true}, Case{-3.0, true}}) {
        SCOPED_TRACE(c.fromChapter);
        char movie[DR_MOVIE_NAME_SIZE] = {};
        ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
        const double four = 4.0;
        ASSERT_EQ(DR_SetChapterPoints(project_, movie, &four, 1), 0);
        ASSERT_EQ(DR_ChapterCount(project_, movie), 2);
        double chapter = 0;
        bool isChapter = false, seamless = false;
        ASSERT_TRUE(ParvaneTestEntryPoint(project_, movie, 1, &chapter, &isChapter, &seamless));
        ASSERT_TRUE(seamless);
        const double asked = chapter + c.fromChapter;
        ASSERT_EQ(DR_SetDiscLayerBreak(project_, movie, asked), 0);
        ASSERT_EQ(DR_ChapterCount(project_, movie), c.adds ? 3 : 2);
        // The break is the point nearest the asked time (the one near 4 s, or the new one, on its
        // GOP start at most one GOP of 0.6 s before): not seamless; the others stay seamless.
        uint32_t breaks = 0;
        for (uint32_t i = 0; i < uint32_t(DR_ChapterCount(project_, movie)); ++i) {
            double time = 0;
            ASSERT_TRUE(ParvaneTestEntryPoint(project_, movie, i, &time, &isChapter, &seamless));
            const bool isBreak = c.adds ? time != 0 && std::fabs(time - chapter) > 0.01 : i == 1;
            if (i != 0) {
                EXPECT_EQ(seamless, !isBreak) << i << " at " << time; // the start never is
            }
            if (!isBreak) continue;
            ++breaks;
            if (!c.adds) continue;
            EXPECT_LE(time, asked + 1e-6) << i;
            EXPECT_GT(time, asked - 0.65) << i;
        }
        EXPECT_EQ(breaks, 1u);
        EXPECT_EQ(DR_DeleteMovie(project_, movie), 0);
    }
    char movie[DR_MOVIE_NAME_SIZE] = {};
    ASSERT_EQ(DR_CreateMovie(project_, video_, movie, nullptr, 0), 0);
    const int32_t chapters = DR_ChapterCount(project_, movie);
    // A time that is no number, or that lies outside the movie, adds no chapter.
    const double length = DR_GetMovieDuration(project_, movie);
    ASSERT_GT(length, 1.0);
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), 1e12, length + 0.5, -0.5,
                             -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(DR_SetDiscLayerBreak(project_, movie, bad), -1);
        if (std::isfinite(bad)) {
            EXPECT_NE(apitest::LastErrorText().find("lies outside the movie"), std::string::npos)
                << apitest::LastErrorText();
        }
        EXPECT_EQ(DR_ChapterCount(project_, movie), chapters);
    }
}

} // namespace
