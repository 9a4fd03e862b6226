// Tests of the VIDEO_TS file names: every name a volume writes, made and taken apart again.
#include "dvd/vocabulary/VideoTSFileNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VideoTSFileNames, MadeNamesParseBackToTheirParts) {
    // The name, its parts (title set, piece, extension) and its title-set number.
    const struct {
        const char* name;
        VIDEOTSFileName parts;
        uint8_t number;
    } cases[] = {
        {"VIDEO_TS.IFO", {0, 0, "IFO"}, 255}, {"VIDEO_TS.BUP", {0, 0, "BUP"}, 255},
        {"VIDEO_TS.VOB", {0, 0, "VOB"}, 255}, {"VTS_01_0.IFO", {1, 0, "IFO"}, 1},
        {"VTS_01_0.VOB", {1, 0, "VOB"}, 1},   {"VTS_01_1.VOB", {1, 1, "VOB"}, 1},
        {"VTS_12_9.VOB", {12, 9, "VOB"}, 12}, {"VTS_99_0.BUP", {99, 0, "BUP"}, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakeVIDEOTSFileName(c.parts.titleSet, c.parts.piece, c.parts.extension), c.name);
        VIDEOTSFileName parts;
        ASSERT_TRUE(ParseVIDEOTSFileName(c.name, parts));
        EXPECT_EQ(parts.titleSet, c.parts.titleSet);
        EXPECT_EQ(parts.piece, c.parts.piece);
        EXPECT_EQ(parts.extension, c.parts.extension);
        EXPECT_EQ(TitleSetNumberOfName(c.name), c.number);
    }
}

TEST(VideoTSFileNames, OtherNamesAreNotTakenForVIDEOTSFiles) {
    for (const char* name : {"VTS_01_1VOB.", "VTS_01_1 VOB", "VIDEO_TS.AOB", "VIDEO_TS", "ATS_01_1.AOB",
                             "VTS_1_1.VOB", "vts_01_1.vob", "VTS_01_1.VOB;1", "VTS_00_0.IFO"}) {
        VIDEOTSFileName parts{7, 7, "keep"};
        EXPECT_FALSE(ParseVIDEOTSFileName(name, parts)) << name;
        EXPECT_EQ(parts.extension, "keep") << name; // untouched
    }
    // The audio title sets of an AUDIO_TS folder have title-set numbers too.
    EXPECT_EQ(TitleSetNumberOfName("ATS_03_1.AOB"), 3);
    EXPECT_EQ(TitleSetNumberOfName("VTS_01_1.TXT"), 255);
}

} // namespace
