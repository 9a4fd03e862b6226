// Pack readers of DV subcode: each keeps a bounded tally of the distinct values its packs carry.
#include "media/dshow/shared/DvSubcode.h"

#include "outside/win32/DebuggerOutput.h"

#include <array>
#include <cstdio>
#include <tuple>

namespace media::dshow {

namespace {

// Turns the repeated packs of one DV frame into single values. Each reader walks the packs,
// tallies the decoded values of one pack type and accepts the most frequent if it has enough
// support, since single packs may be damaged. The free functions after them do the arithmetic
// DeviceControl needs: frame numbers from time codes, and whether one recording time follows
// another across midnight, month and year ends.
constexpr uint8_t kTitleTimecodePack = 0x13;
constexpr uint8_t kRecordingDatePack = 0x62;
constexpr uint8_t kRecordingTimePack = 0x63;

// Two BCD digits: the low nibble and `tensMask` bits of the high one.
int32_t Bcd(uint8_t byte, uint8_t tensMask) {
    // The mask drops flag bits above the tens: 0x59 with mask 7 gives 59, and 0xE3 with mask 3
    // gives 23. The low nibble is not checked, so 0x0F gives 15.
    return (byte & 0x0F) + 10 * ((byte >> 4) & tensMask);
}

// Distinct values with a count each, at most Capacity of them (later new values are counted as packs
// only); the most frequent is the first one to reach the highest count.
template <typename Value, size_t Capacity> class Tally {
public:
    void Add(const Value& value) {
        // Counted even when the table is full, so Percent is a share of all packs added.
        ++found_;
        for (size_t i = 0; i < size_; ++i) {
            if (values_[i] == value) {
                ++counts_[i];
                return;
            }
        }
        if (size_ == Capacity) return;
        values_[size_] = value;
        counts_[size_] = 1;
        ++size_;
    }
    size_t Size() const { return size_; }
    const Value& At(size_t i) const { return values_[i]; }
    int32_t Found() const { return found_; }
    // Index of the most frequent value; only when Size() > 0.
    size_t Best() const {
        size_t best = 0;
        for (size_t i = 1; i < size_; ++i) {
            // Strictly greater, so a tie goes to the value seen first: counts 4, 7, 7 give index
            // 1.
            if (counts_[i] > counts_[best]) best = i;
        }
        return best;
    }
    int32_t Count(size_t i) const { return counts_[i]; }
    // Rounds down: 3 of 8 is 37.
    int32_t Percent(size_t i) const { return found_ == 0 ? 0 : counts_[i] * 100 / found_; }

private:
    std::array<Value, Capacity> values_{};
    std::array<int32_t, Capacity> counts_{};
    size_t size_ = 0;
    int32_t found_ = 0;
};

using TimecodeTally = Tally<Timecode, 25>;

TimecodeTally TallyTitleTimecodes(const DvSubcodeReader& reader) {
    TimecodeTally tally;
    reader.ForEachPack([&](const uint8_t* pack) {
        if (pack[0] != kTitleTimecodePack) return;
        // The pack stores frames first and hours last, the reverse of Timecode's order.
        tally.Add({Bcd(pack[4], 3), Bcd(pack[3], 7), Bcd(pack[2], 7), Bcd(pack[1], 3)});
    });
    return tally;
}

// Plain clock order without a day wrap: 23:59:59:29 is later than 00:00:00:01.
bool Earlier(const Timecode& a, const Timecode& b) {
    return std::tie(a.hours, a.minutes, a.seconds, a.frames) <
           std::tie(b.hours, b.minutes, b.seconds, b.frames);
}

// The date and time readings' rule; a failure is reported on the debugger output.
template <typename Value, size_t Capacity> bool Settle(const Tally<Value, Capacity>& tally, Value& value) {
    if (tally.Size() > 0) {
        const size_t best = tally.Best();
        // At least two equal packs and a fifth of all: 2 of 10 passes, 2 of 11 is 18 percent and
        // fails. On failure value is left as it was.
        if (tally.Count(best) > 1 && tally.Percent(best) >= 20) {
            value = tally.At(best);
            return true;
        }
        win32::OutputDebugStringA(
            ImperfectTimeText(tally.Found(), tally.Count(best), tally.Percent(best)).c_str());
        return false;
    }
    win32::OutputDebugStringA(ImperfectTimeText(0, 0, 0).c_str());
    return false;
}

} // namespace

bool ValidTimecode(const Timecode& value) {
    // All zeros is refused, so a tape position of exactly 00:00:00:00 reads as no time code.
    return value.hours <= 23 && value.minutes <= 59 && value.seconds <= 59 && value.frames <= 29 &&
           !(value.hours == 0 && value.minutes == 0 && value.seconds == 0 && value.frames == 0);
}

bool DvSubcodeReader::TitleTimecodeStrict(Timecode& value) const {
    const TimecodeTally tally = TallyTitleTimecodes(*this);
    if (tally.Size() == 0) return false;
    const size_t best = tally.Best();
    // Needs at least 11 equal packs and 61 percent after rounding down: 11 of 18 passes, 11 of 19
    // is 57 and fails, and 10 of 10 is too few.
    if (tally.Count(best) <= 10 || tally.Percent(best) <= 60 || !ValidTimecode(tally.At(best))) return false;
    value = tally.At(best);
    return true;
}

bool DvSubcodeReader::TitleTimecodeRange(Timecode& min, Timecode& max) const {
    const TimecodeTally tally = TallyTitleTimecodes(*this);
    if (tally.Size() == 0) return false;
    const size_t best = tally.Best();
    // Three equal packs suffice here, unlike the strict reading. On failure min and max stay
    // untouched, so Transform keeps its last range.
    if (tally.Count(best) < 3 || !ValidTimecode(tally.At(best))) return false;
    // The range covers every tallied value, not just the most frequent; min equals max when the
    // frame carries a single time code.
    min = max = tally.At(0);
    for (size_t i = 1; i < tally.Size(); ++i) {
        if (Earlier(tally.At(i), min)) min = tally.At(i);
        if (Earlier(max, tally.At(i))) max = tally.At(i);
    }
    return true;
}

bool DvSubcodeReader::RecordingDateValue(RecordingDate& value) const {
    Tally<RecordingDate, 10> tally;
    ForEachPack([&](const uint8_t* pack) {
        // Packs with one of these byte values stay out of the tally altogether, so they do not
        // lower the winner's percentage.
        if (pack[0] != kRecordingDatePack || pack[4] == 0xFF || pack[3] == 0x1F || pack[2] == 0x3F) return;
        tally.Add({Bcd(pack[2], 3), Bcd(pack[3], 1), 2000 + 10 * ((pack[4] >> 4) & 7) + (pack[4] & 0x0F)});
    });
    return Settle(tally, value);
}

bool DvSubcodeReader::RecordingTimeValue(TimeOfDay& value) const {
    Tally<TimeOfDay, 10> tally;
    ForEachPack([&](const uint8_t* pack) {
        if (pack[0] != kRecordingTimePack) return;
        tally.Add({Bcd(pack[4], 3), Bcd(pack[3], 7), Bcd(pack[2], 7)});
    });
    return Settle(tally, value);
}

int32_t FrameNumber(const Timecode& value, bool ntsc, bool dropFrame) {
    const int32_t rate = ntsc ? 30 : 25;
    int32_t n = (value.hours * 3600 + value.minutes * 60 + value.seconds) * rate + value.frames;
    // For NTSC, two numbers are dropped each minute except every tenth: one minute is 1800 - 2 =
    // 1798, ten minutes are 18000 + 2 - 20 = 17982.
    if (dropFrame) n = n + 2 * (n / 18000) - 2 * (n / 1800);
    return n;
}

int32_t DaysInMonth(int32_t month, int32_t year) {
    switch (month) {
    case 2:
        // The four-year rule is exact for the years RecordingDateValue can give, 2000 to 2085.
        return year % 4 == 0 ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

RecordingDate NextDay(const RecordingDate& date) {
    RecordingDate next = date;
    // 28 February 2023 fails this test and becomes 1 March; 31 December 2007 goes on to 1 January
    // 2008.
    if (date.day + 1 <= DaysInMonth(date.month, date.year)) {
        next.day = date.day + 1;
        return next;
    }
    next.day = 1;
    if (date.month >= 12) {
        next.month = 1;
        next.year = date.year + 1;
    } else {
        next.month = date.month + 1;
    }
    return next;
}

bool ReachedWithin(int32_t start, const RecordingDate& startDate, int32_t target,
                   const RecordingDate& targetDate, int32_t steps) {
    // With an unknown start date the times alone are compared.
    const bool dates = startDate.Known();
    auto same = [&](int32_t time, const RecordingDate& date) {
        return time == target && (!dates || date == targetDate);
    };
    int32_t time = start;
    RecordingDate date = startDate;
    // Equal times count as reached, as the many frames within one second share a time.
    if (same(time, date)) return true;
    for (int32_t step = 0; step < steps; ++step) {
        // From 86399 on 31 December one step gives 0 on 1 January, so a recording running over
        // midnight is no gap.
        if (++time > 86399) {
            time = 0;
            if (dates) date = NextDay(date);
        }
        if (same(time, date)) return true;
    }
    return false;
}

std::string ImperfectTimeText(int32_t found, int32_t identical, int32_t percent) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "Didn't have perfect time data.  Found %d times, %d identical, %d percent.\n", found,
                  identical, percent);
    return text;
}

} // namespace media::dshow
