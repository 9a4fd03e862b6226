// Elementary-stream plans: track access, comparison and the "ESPLAN" dump.
#include "dvd/build/ESPlan.h"

#include <ostream>

#include "dvd/tree/diagnostics/KV_X.h"

// Every field takes part, and the two doubles are compared exactly: values that differ by a
// rounding error make the segments unequal, and a NaN makes a segment unequal even to itself.
bool ESSegment::operator==(const ESSegment& other) const {
    for (int i = 0; i < 5; ++i)
        if (texts[i] != other.texts[i]) return false;
    return SFRef == other.SFRef && StreamID == other.StreamID && startTime == other.startTime &&
           duration == other.duration && VOBOffset == other.VOBOffset && totalBytes == other.totalBytes &&
           flag1 == other.flag1 && flag2 == other.flag2 && value1 == other.value1 && value2 == other.value2 &&
           counter == other.counter && Split == other.Split;
}

// Segments are compared in list order, so the same pieces in another order give a different track.
bool ESTrack::operator==(const ESTrack& other) const {
    return trackNumber == other.trackNumber && decodeNumber == other.decodeNumber &&
           decodeType == other.decodeType && format == other.format && segments == other.segments;
}

ESTrack& TrackTable::At(std::size_t index) {
    // The index is unsigned, so a negative number converted to it becomes huge and is refused here
    // too; an empty table refuses every index.
    if (index >= tracks_.size()) ThrowDVDErrMsg(-1, "Invalid Track Index");
    return tracks_[index];
}

const ESTrack& TrackTable::At(std::size_t index) const {
    // Casting const away holds only while the other overload just checks the index and returns a
    // reference; it must not start changing the table.
    return const_cast<TrackTable*>(this)->At(index);
}

ESTrack& ESPlan::AppendTrack() {
    tracks_.emplace_back();
    // The link is a raw pointer to this plan. It stays right when the vector grows and moves its
    // tracks, because the plan itself cannot be copied.
    tracks_.back().plan = this;
    return tracks_.back();
}

bool ESPlan::operator==(const ESPlan& other) const {
    // The source is left out, so plans made from different sources can be equal.
    return tracks_ == other.tracks_ && modeA_ == other.modeA_ && modeB_ == other.modeB_;
}

// Flags, values, texts and the counter are not printed, so two segments that compare unequal can
// give the same dump. Times appear as raw ticks: 27000000 is one second.
std::ostream& operator<<(std::ostream& out, const ESSegment& segment) {
    out << "    esSEGMENT:" << std::endl;
    out << "      SFRef:     \t" << segment.SFRef << std::endl;
    out << "      StreamID:  \t" << segment.StreamID << std::endl;
    out << "      startTime: \t" << segment.startTime << std::endl;
    out << "      duration:  \t" << segment.duration << std::endl;
    out << "      totalBytes:\t" << segment.totalBytes << std::endl;
    out << "      VOBOffset: \t" << segment.VOBOffset << std::endl;
    out << "      Split:     \t" << segment.Split << std::endl;
    return out;
}

// The two mode bytes are not printed either, so equal dumps do not prove equal plans.
std::ostream& operator<<(std::ostream& out, const ESPlan& plan) {
    out << std::endl << "ESPLAN" << std::endl;
    for (std::size_t i = 0; i < plan.Count(); ++i) {
        const ESTrack& track = plan.At(i);
        out << "  esTRACK:" << std::endl;
        out << "\t   track#: \t" << track.trackNumber << std::endl;
        out << "    decode#:\t" << track.decodeNumber << std::endl;
        out << "decode type:\t" << track.decodeType << std::endl;
        out << "    format: \t" << track.format << std::endl;
        for (const ESSegment& segment : track.segments) out << segment;
    }
    return out;
}
