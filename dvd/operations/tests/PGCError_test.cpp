// Tests of the program-chain error and its context record.
#include "dvd/operations/compilation/PGCError.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

TEST(PGCInfoTest, FormatTimeInFramesOrSeconds) {
    const struct {
        const char* what;
        int64_t time;
        int32_t type;
        const char* text;
    } rows[] = {
        {"zero at 30", 0, 2, "00:00:00:00"},
        {"zero without a video type", 0, 0, "0.0000s"},
        {"minus one second without a video type", -27000000, 0, "-1.0000s"},
        {"seconds with four decimals", 333333333, 7, "12.3457s"},
        {"one second at 25", 27000000, 1, "00:00:01:00"},
        {"every field at 30", ((1ll * 3600 + 2 * 60 + 3) * 30 + 4) * 900900, 2, "01:02:03:04"},
        {"100 hours at 25", 100ll * 3600 * 25 * 1080000, 1, "100:00:00:00"},
        {"half a second before the start at 25", -13500000, 1, "-00:00:00:12"},
    };
    for (const auto& row : rows) {
        PGCInfo info(row.time, "ref", "name");
        std::string text = "old";
        info.FormatTime(text, row.type);
        EXPECT_EQ(text, row.text) << row.what;
    }
    PGCInfo own(27000000, "", "", 1);
    std::string text;
    own.FormatTime(text);
    EXPECT_EQ(text, "00:00:01:00");
}

TEST(PGCInfoTest, StreamOutputNamesTheChain) {
    std::ostringstream out;
    out << PGCInfo(27000000, "cell 3", "Title1", 1);
    EXPECT_EQ(out.str(), "00:00:01:00 in PGC \"Title1\"");
    std::ostringstream seconds;
    seconds << PGCInfo();
    EXPECT_EQ(seconds.str(), "0.0000s in PGC \"\"");
}

TEST(PGCInfoTest, SetTimeKindByFieldPeriods) {
    const struct {
        uint64_t duration;
        int32_t kind;
    } rows[] = {{450450, 2}, {900900, 2},  {450449, 1}, {450451, 1},
                {0, 0},      {1080000, 1}, {225225, 1}, {450450ull * 1000000, 2},
                {~0ull, 1}};
    for (const auto& row : rows) {
        PGCInfo info;
        info.videoType = 9;
        info.SetTimeKind(row.duration);
        EXPECT_EQ(info.videoType, row.kind) << row.duration;
    }
}

TEST(PGCErrorTest, CopyKeepsErrorAndContextAndIsCaughtAsKVX) {
    const PGCInfo info(123456789, "VOB 2 cell 1", "Title1", 2);
    const pgc_error original("Data exceeded multiplexable bit rate.", -20404, info);
    try {
        throw original; // copied while it propagates
    } catch (const KV_X& caught) {
        EXPECT_EQ(caught.GetDomain(), kDomainDVD);
        EXPECT_EQ(caught.GetError(), -20404);
        EXPECT_STREQ(caught.what(), "Data exceeded multiplexable bit rate.");
        const auto* chainError = dynamic_cast<const pgc_error*>(&caught);
        ASSERT_NE(chainError, nullptr);
        EXPECT_EQ(chainError->Info().time, 123456789);
        EXPECT_EQ(chainError->Info().reference, "VOB 2 cell 1");
        EXPECT_EQ(chainError->Info().name, "Title1");
        EXPECT_EQ(chainError->Info().videoType, 2);
    }

    const pgc_error defaulted("More than 255 cells in PGC.", info);
    EXPECT_EQ(defaulted.GetError(), -31000);
    pgc_error assigned("other", 5, PGCInfo());
    assigned = defaulted;
    EXPECT_EQ(assigned.GetError(), -31000);
    EXPECT_EQ(assigned.Info().name, "Title1");
    EXPECT_STREQ(assigned.what(), "More than 255 cells in PGC.");
}

} // namespace
