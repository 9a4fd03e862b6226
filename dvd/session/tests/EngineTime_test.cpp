// Tests of the engine clock, the date-time text of the disc image and the volume-setting actions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "dvd/model/VMGEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/session/streams/EngineTime.h"
#include "dvd/session/streams/VolumeSettings.h"
#include "dvd/session/tests/NavProject.h"
#include "dvd/tree/undo/UndoLog.h"

namespace enginetime_test {

// Sets TZ for the life of the object and puts the previous value (or its absence) back.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    std::optional<std::string> previous_;
};

// The calendar time of a local date and time.
std::time_t LocalTime(int year, int month, int day, int hour = 0) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_isdst = -1;
    return std::mktime(&fields);
}

std::string Format(int32_t seconds) {
    char text[kDateTimeTextBytes];
    FormatDateTimeText(seconds, text);
    return text;
}

TEST(EngineTime, BaseIsLocalMidnightOfTheFirstDayOf2000) {
    const ZoneGuard zone("CET-1");
    EXPECT_EQ(EngineTime::Base(), LocalTime(2000, 1, 1));
    EXPECT_EQ(EngineTime::FromCalendar(LocalTime(2000, 1, 2)), 86400.0);
    EXPECT_EQ(EngineTime::ToCalendar(86400), LocalTime(2000, 1, 2));
    EXPECT_NEAR(EngineTime::Now(), EngineTime::FromCalendar(std::time(nullptr)), 2.0);
    // Another zone gives the base of that zone.
    const ZoneGuard utc("UTC0");
    EXPECT_EQ(EngineTime::Base(), 946684800);
}

TEST(EngineTime, CurrentTimeTextIsTheLibrarysLine) {
    const std::string text = CurrentTimeText();
    ASSERT_EQ(text.size(), 25u);
    EXPECT_EQ(text.back(), '\n');
}

TEST(DateTimeText, FormatInAZoneOneHourEastWithoutSummerTime) {
    const ZoneGuard zone("CET-1");
    EXPECT_EQ(Format(0), "2000010100000000+04");
    EXPECT_EQ(Format(86400 + 3600 * 13 + 60 * 5 + 9), "2000010213050900+04");
    EXPECT_EQ(Format(-1), "1999123123595900+04");
}

TEST(DateTimeText, ZonesWestOfGreenwichCountNegativeQuarters) {
    const ZoneGuard zone("EST5");
    EXPECT_EQ(Format(0), "2000010100000000-20");
    const ZoneGuard india("IST-5:30");
    EXPECT_EQ(Format(0), "2000010100000000+22");
}

// Winter and summer dates name their own instant: the offset printed is the one in effect, and
// reading the text back gives the same calendar time.
TEST(DateTimeText, RoundTripInAZoneWithSummerTime) {
    const ZoneGuard zone("Europe/Berlin");
    struct Row {
        int month;
        const char* expected;
    };
    for (const Row row : {Row{1, "2003011512000000+04"}, Row{7, "2003071512000000+08"}}) {
        const std::time_t calendar = LocalTime(2003, row.month, 15, 12);
        const auto seconds = static_cast<int32_t>(EngineTime::FromCalendar(calendar));
        const std::string text = Format(seconds);
        EXPECT_EQ(text, row.expected);
        EXPECT_EQ(ParseDateTimeText(text), calendar) << text;
        EXPECT_EQ(ParseDateTimeText(text), EngineTime::ToCalendar(seconds));
    }
}

TEST(DateTimeText, ParseReadsOnlyTheDateAndTimeFields) {
    const ZoneGuard zone("UTC0");
    EXPECT_EQ(ParseDateTimeText("2000010200000099-48"), 946684800 + 86400);
    // Not 19 characters: the library's value for a time it cannot give.
    EXPECT_EQ(ParseDateTimeText("20000102000000"), static_cast<std::time_t>(-1));
    EXPECT_EQ(ParseDateTimeText(""), static_cast<std::time_t>(-1));
}

TEST(DateTimeText, ZoneTable) {
    struct Row {
        const char* text;
        int16_t minutes;
    };
    const Row rows[] = {
        {"2000010100000000+04", 60},
        {"2000010100000000-20", -300},
        {"2000010100000000+99", -2047},
        {"2000010100000000-96", -1440},
        {"2000010100000000+97", -2047},
        {"2000010100000000+00", 0},
        {"2000010100000000 04", -60}, // any sign but '+' is west
        {"20000101", -2047},          // cut short
    };
    for (const Row& row : rows) EXPECT_EQ(ParseDateTimeZone(row.text), row.minutes) << row.text;
}

TEST(VolumeSettings, EachWriterIsOneUndoableActionOfItsCode) {
    using navproject::Project;
    Project project("DR = { }", true);
    DREditor& root = project.root;
    struct Row {
        uint32_t code;
        void (*set)(DREditor&, uint32_t);
        uint32_t (*get)(DREditor&);
    };
    const Row rows[] = {
        {0, VolumeSettings::SetEncryptionStatus,
         [](DREditor& r) { return static_cast<uint32_t>(r.GetVolInfo().GetDiscEncryptionStatus()); }},
        {1, VolumeSettings::SetLayer1Direction,
         [](DREditor& r) { return static_cast<uint32_t>(r.GetVolInfo().GetDiscLayer1Direction()); }},
        {2, VolumeSettings::SetLayerCount,
         [](DREditor& r) { return static_cast<uint32_t>(r.GetVolInfo().GetDiscLayerCount()); }},
        {3, VolumeSettings::SetSide,
         [](DREditor& r) { return static_cast<uint32_t>(r.GetVolInfo().GetDiscSide()); }},
        {4, VolumeSettings::SetSideCount, [](DREditor& r) { return r.GetVolInfo().GetDiscSideCount(); }},
    };
    const AVUndoAccessor undo = root.GetAccessor();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const uint32_t before = row.get(root);
        row.set(root, 7);
        EXPECT_EQ(row.get(root), 7u);
        EXPECT_EQ(undo.GetLog().Actions().Last().GetType(), row.code);
        undo.Undo(project.tree.Get(), false);
        EXPECT_EQ(row.get(root), before);
    }
}

TEST(VolumeSettings, RegionMaskSetsTheEightFlagsAndIgnoresHigherBits) {
    navproject::Project project("DR = { }", true);
    VolumeSettings::SetRegionMask(project.root, 0x1FF);
    uint8_t mask = 0;
    EXPECT_FALSE(project.root.GetVMG().GetRegionMask(mask));
    EXPECT_EQ(mask, 0xFF);
    EXPECT_EQ(project.root.GetAccessor().GetLog().Actions().Last().GetType(), 10u);
    VolumeSettings::SetRegionMask(project.root, 0x105);
    EXPECT_TRUE(project.root.GetVMG().GetRegionMask(mask));
    EXPECT_EQ(mask, 0x05);
    project.root.GetAccessor().Undo(project.tree.Get(), false);
    project.root.GetVMG().GetRegionMask(mask);
    EXPECT_EQ(mask, 0xFF);
}

TEST(VolumeSettings, PublisherOfTheFirstDescriptor) {
    navproject::Project empty;
    EXPECT_FALSE(VolumeSettings::GetPrimaryVolumeDescriptor(empty.root).IsValid());
    EXPECT_EQ(VolumeSettings::GetPublisherIdentifier(empty.root), "");
    navproject::Project project(R"(DR = { volInfo = { ISO9660 = {
        APrimaryVolumeDescriptor = { PublisherIdentifier = "Studio One"; }; }; }; })");
    EXPECT_EQ(VolumeSettings::GetPublisherIdentifier(project.root), "Studio One");
}

} // namespace enginetime_test
