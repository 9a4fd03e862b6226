// The subcode packs of a DV frame: title time code, recording date and recording time, each read as the
// value most of the frame's packs carry; frame numbers of time codes; and the walk over seconds of the
// day with the calendar behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace media::dshow {

struct Timecode {
    int32_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    friend bool operator==(const Timecode&, const Timecode&) = default;
};

struct RecordingDate {
    int32_t day = -1, month = -1, year = -1; // -1: unknown
    friend bool operator==(const RecordingDate&, const RecordingDate&) = default;
    bool Known() const { return day >= 0 && month >= 0 && year >= 0; }
};

struct TimeOfDay {
    int32_t hours = 0, minutes = 0, seconds = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// Bytes of one DIF sequence, and how many a frame has: 10 (525/60) or 12 (625/50, bit 7 of byte 3).
inline constexpr size_t kDifSequenceBytes = 12000;

// A frame as a device delivers it: only the sequences wholly inside `length` bytes are read, so a
// short or empty sample reads as a frame without packs (every reading fails).
class DvSubcodeReader {
public:
    DvSubcodeReader(const uint8_t* data, size_t length) : data_(data), length_(length) {}

    // The strict reading: the most frequent value counted more than 10 times and in more than 60 % of
    // the title time-code packs, and a valid time that is not all zero.
    bool TitleTimecodeStrict(Timecode& value) const;
    // The range reading: the most frequent value counted at least 3 times and valid; min and max are
    // the least and greatest of the distinct values seen.
    bool TitleTimecodeRange(Timecode& min, Timecode& max) const;
    // Date and time: the most frequent value counted more than once and in at least 20 % of the packs
    // of its kind. A failed reading says so on the debugger output.
    bool RecordingDateValue(RecordingDate& value) const;
    bool RecordingTimeValue(TimeOfDay& value) const;

    // Calls visit(pack) for each 5-byte pack (header first) of every subcode block inside the data.
    template <typename Visit> void ForEachPack(Visit visit) const;

private:
    const uint8_t* data_;
    size_t length_;
};

// Hours at most 23, minutes and seconds at most 59, frames at most 29, and not all zero.
bool ValidTimecode(const Timecode& value);

// (hours x 3600 + minutes x 60 + seconds) x R + frames, R 30 (NTSC) or 25; with drop frame
// n + 2 (n / 18000) - 2 (n / 1800).
int32_t FrameNumber(const Timecode& value, bool ntsc, bool dropFrame);

// Days of the month (February 29 days in years divisible by 4); 31 for a month outside 1 to 12.
int32_t DaysInMonth(int32_t month, int32_t year);
// The date after `date`; a date read from a tape may hold any day or month, and still steps on.
RecordingDate NextDay(const RecordingDate& date);

// Whether (target, targetDate) equals (start, startDate) or is met within `steps` steps of one second
// from it; dates are compared only when every part of the start date is known.
bool ReachedWithin(int32_t start, const RecordingDate& startDate, int32_t target,
                   const RecordingDate& targetDate, int32_t steps);

// The text a failed date or time reading writes to the debugger output.
std::string ImperfectTimeText(int32_t found, int32_t identical, int32_t percent);

template <typename Visit> void DvSubcodeReader::ForEachPack(Visit visit) const {
    if (data_ == nullptr || length_ < 4) return;
    const size_t sequences = (data_[3] & 0x80) != 0 ? 12 : 10;
    for (size_t s = 0; s < sequences && (s + 1) * kDifSequenceBytes <= length_; ++s) {
        const uint8_t* sequence = data_ + s * kDifSequenceBytes;
        for (const size_t block : {size_t{80}, size_t{160}}) {
            for (size_t k = 0; k < 6; ++k) visit(sequence + block + 6 + 8 * k);
        }
    }
}

} // namespace media::dshow
