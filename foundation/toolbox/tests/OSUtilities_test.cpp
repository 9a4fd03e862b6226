// Tests of the operating-system utilities: seconds since 1904 both ways (table rows and Python's
// datetime on random counts), the random generator's range, the beep.
#include "foundation/toolbox/OSUtilities.h"

#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Clock.h"
#include "outside/win32/SystemTime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks the date conversions in both directions, first against a fixed table and then against a
// Python child process, and goes on to the clock, random, beep, environment and tick calls. Text
// turns a date record into one string, so its seven fields are compared together and a failure
// shows them all. The clock test installs a fixed system time and releases it again, and the exit
// test runs its call in a child process.
struct DateRow {
    // Seconds since midnight on 1 January 1904, unsigned: the largest count falls on 6 February
    // 2040 at 6:28:15.
    uint32_t seconds;
    // The weekday follows from the day number as (days + 5) % 7 + 1: day 59 gives 64 % 7 + 1 = 2,
    // a Monday.
    DateTimeRec date;
};

// Counts from the calendar rules (1904 and 2000 leap years, 1905 and 2001 not), checked with
// Python's datetime; the weekday counts Sunday 1 (1 January 1904 was a Friday).
constexpr DateRow kDateRows[] = {
    {0, {1904, 1, 1, 0, 0, 0, 6}},
    {86399, {1904, 1, 1, 23, 59, 59, 6}},
    {59 * 86400, {1904, 2, 29, 0, 0, 0, 2}},
    {60 * 86400, {1904, 3, 1, 0, 0, 0, 3}},
    {366 * 86400, {1905, 1, 1, 0, 0, 0, 1}},
    {(366 + 365 + 58) * 86400u, {1906, 2, 28, 0, 0, 0, 4}},
    {3034627200u, {2000, 2, 29, 0, 0, 0, 3}},
    {3034713600u, {2000, 3, 1, 0, 0, 0, 4}},
    {3066163200u, {2001, 2, 28, 0, 0, 0, 4}},
    {3066249600u, {2001, 3, 1, 0, 0, 0, 5}},
    {0xFFFFFFFFu, {2040, 2, 6, 6, 28, 15, 2}},
};

std::string Text(const DateTimeRec& d) {
    char text[64];
    std::snprintf(text, sizeof text, "%d-%d-%d %d:%d:%d w%d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second, d.dayOfWeek);
    return text;
}

TEST(OSUtilitiesTest, SecondsAndDatesBothWays) {
    for (const DateRow& row : kDateRows) {
        DateTimeRec date{};
        SecondsToDate(row.seconds, &date);
        EXPECT_EQ(Text(date), Text(row.date)) << row.seconds;
        DateTimeRec noWeekday = row.date;
        // No row has weekday 7, so a conversion that used this field would miss the expected
        // count.
        noWeekday.dayOfWeek = 7; // ignored
        // No row has the count 1, so a call that wrote nothing would fail even for the row of 0.
        uint32_t seconds = 1;
        DateToSeconds(&noWeekday, &seconds);
        EXPECT_EQ(seconds, row.seconds) << Text(row.date);
    }
    // One day from 28 February 2001 is 1 March (2001 is no leap year).
    DateTimeRec date{};
    SecondsToDate(3066163200u + 86400, &date);
    EXPECT_EQ(Text(date), "2001-3-1 0:0:0 w5");
    // Months beyond the year count on into the next one.
    const DateTimeRec thirteenth{2000, 13, 1, 0, 0, 0, 0};
    const DateTimeRec january{2001, 1, 1, 0, 0, 0, 0};
    // Different start values keep the comparison from passing when neither call writes.
    uint32_t a = 0, b = 1;
    DateToSeconds(&thirteenth, &a);
    DateToSeconds(&january, &b);
    EXPECT_EQ(a, b);
}

TEST(OSUtilitiesTest, RandomCountsAgreeWithPythonDatetime) {
    // The fixed seed gives the same counts on each run, so a failure can be repeated.
    std::mt19937 generator(1904);
    // The values around 0x80000000 would expose arithmetic that treats the count as signed.
    std::vector<uint32_t> counts{0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    for (int i = 0; i < 300; ++i) counts.push_back(static_cast<uint32_t>(generator()));
    // isoweekday counts Monday 1 to Sunday 7; % 7 + 1 turns that into Sunday 1, so Friday goes
    // from 5 to 6. The print format must match Text exactly, including the missing zero padding.
    std::string script = "import datetime,sys\n"
                         "base=datetime.datetime(1904,1,1)\n"
                         "for s in sys.argv[1:]:\n"
                         "  d=base+datetime.timedelta(seconds=int(s))\n"
                         "  print('%d-%d-%d %d:%d:%d w%d'%(d.year,d.month,d.day,d.hour,d.minute,d.second,"
                         "d.isoweekday()%7+1))\n";
    // The script stands in double quotes for the shell, so it must contain no double quote, dollar
    // sign or backquote of its own.
    std::string command = "python3 -c \"" + script + "\"";
    for (uint32_t count : counts) command += " " + std::to_string(count);
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[128];
    size_t index = 0;
    // Python prints one line per argument in the same order, which is what pairs line and count.
    // The bound keeps extra output from indexing past the counts.
    while (std::fgets(line, sizeof line, pipe) != nullptr && index < counts.size()) {
        std::string expected = line;
        if (!expected.empty() && expected.back() == '\n') expected.pop_back();
        DateTimeRec date{};
        SecondsToDate(counts[index], &date);
        EXPECT_EQ(Text(date), expected) << counts[index];
        uint32_t back = 0;
        DateToSeconds(&date, &back);
        EXPECT_EQ(back, counts[index]);
        ++index;
    }
    // popen succeeds as soon as the shell starts, so a missing python3 shows up here as a nonzero
    // status and below as too few lines.
    EXPECT_EQ(pclose(pipe), 0) << "python3 is needed";
    EXPECT_EQ(index, counts.size());
}

TEST(OSUtilitiesTest, GetDateTimeReadsTheLocalClock) {
    // Win32 order puts the weekday third, Sunday being 0: this is Saturday the 19th, 17:36:21. The
    // 500 milliseconds are dropped.
    const win32::SystemTime fixed{2026, 12, 6, 19, 17, 36, 21, 500};
    win32::SetSystemTimeForTesting(&fixed);
    uint32_t seconds = 0;
    GetDateTime(&seconds);
    DateTimeRec date{};
    GetTime(&date);
    win32::SetSystemTimeForTesting(nullptr);
    DateTimeRec expected{2026, 12, 19, 17, 36, 21, 0};
    uint32_t expectedSeconds = 0;
    DateToSeconds(&expected, &expectedSeconds);
    EXPECT_EQ(seconds, expectedSeconds);
    EXPECT_EQ(date.year, 2026);
    EXPECT_EQ(date.day, 19);
    EXPECT_EQ(date.second, 21);
}

TEST(OSUtilitiesTest, RandomStaysWithinItsRangeWithBothSigns) {
    std::srand(7);
    bool negative = false, positive = false;
    for (int i = 0; i < 2000; ++i) {
        const int16_t value = Random();
        // Excludes -32768, the one int16_t value below the range; the type itself ensures the
        // upper end.
        EXPECT_GE(value, -32767);
        negative = negative || value < 0;
        positive = positive || value > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(OSUtilitiesTest, SysBeepIsTheSimpleBeepAndTrapCallsAreFixed) {
    // The list of beeps grows over the whole process, so the test counts from here.
    const size_t before = win32::MessageBeeps().size();
    SysBeep(30);
    const std::vector<uint32_t> beeps = win32::MessageBeeps();
    ASSERT_EQ(beeps.size(), before + 1);
    // MessageBeep's value for the simple beep; the 30 passed to SysBeep does not appear in it.
    EXPECT_EQ(beeps.back(), 0xFFFFFFFFu);
    EXPECT_EQ(NGetTrapAddress(0xA9F4, 1), nullptr);
}

TEST(OSUtilitiesDeathTest, ExitToShellEndsWithStatusZero) {
    // googletest runs the statement in a child process, so the exit ends that child and not the
    // test run.
    EXPECT_EXIT(ExitToShell(), ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

TEST(OSUtilitiesTest, SysEnvironsFillsVersionsUpToTwo) {
    SysEnvRec record;
    // A 16-bit field that the call leaves alone reads 0x5A5A afterwards.
    std::memset(&record, 0x5A, sizeof record);
    EXPECT_EQ(SysEnvirons(-1, &record), -5501);
    EXPECT_EQ(SysEnvirons(3, &record), -5502);
    EXPECT_EQ(record.environsVersion, 0x5A5A) << "untouched";
    ASSERT_EQ(SysEnvirons(2, &record), 0);
    EXPECT_EQ(record.environsVersion, 2);
    EXPECT_EQ(record.machineType, 0);
    EXPECT_EQ(record.systemVersion, 0x0750);
    EXPECT_EQ(record.processor, 0);
    EXPECT_EQ(record.hasFPU, 1);
    EXPECT_EQ(record.hasColorQD, 1);
    EXPECT_EQ(record.keyBoardType, 0);
    EXPECT_EQ(record.atDrvrVersNum, 0x5A5A) << "left unchanged";
}

TEST(OSUtilitiesTest, DelayWaitsUntilTheFinalTick) {
    // Ticks are milliseconds x 6 / 100 of the system clock.
    const uint64_t milliseconds = win32::GetTickCount64();
    const uint32_t ticks = TickCount();
    // 1000 milliseconds are 60 ticks. The two clocks are read one after the other, so one tick of
    // slack is allowed.
    EXPECT_LE(uint64_t(ticks), milliseconds * 6 / 100 + 1);
    EXPECT_GE(uint64_t(ticks) + 1, milliseconds * 6 / 100);
    uint32_t final = 0;
    Delay(3, &final);
    // Delay starts from its own reading of the tick, which may be one later than the reading
    // above.
    EXPECT_GE(final, ticks + 3);
    EXPECT_LE(final, ticks + 4);
    // The signed difference gives the right order even if the tick count wraps around.
    EXPECT_GE(int32_t(TickCount() - final), 0);
    // A negative count returns at once with its final count in the past.
    Delay(-5, &final);
    // From tick 100 the final count is 95; the difference is -5, or -6 if a tick passes before
    // TickCount is read.
    EXPECT_LE(int32_t(final - TickCount()), -5);
    EXPECT_GE(int32_t(final - TickCount()), -6);
}

} // namespace
