// The host's timeline markers inside the exported range, kept for the export run and handed to the
// encoder as timeline objects.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {
struct CompileRecord;
struct MarkerFunctions;
} // namespace host
namespace Tondrel {
class CPushEncoder;
}

namespace sarnel {

// One marker: its time relative to the export start and its second time, in the host's time units
// (hostScale units per host frame); texts in the ANSI code page, none when the host gave none or
// an empty one.
struct TimelineMarker {
    int32_t time = 0;
    int32_t secondTime = 0;
    std::optional<std::string> textA; // datum 4
    std::optional<std::string> textB; // datum 3
    std::optional<std::string> textC; // datum 5
    std::optional<std::string> textD; // datum 6, kept but not passed on
};

// The export's frames against the host's: ratio = working rate / host rate; a host time t lies
// at export frame round(t x ratio / hostScale); hostRate = host rate value / host scale.
struct MarkerTiming {
    double ratio = 1;
    double hostScale = 1;
    double hostRate = 1;
};

// Adds 0.5 and truncates toward zero.
int64_t RoundHalfUp(double value);

// The markers of the handle whose export frame lies in start..end (both included), their times
// made relative to the export start, in the host's order. A host without a marker table, or a
// datum it refuses, gives what was read (a refused time drops that marker).
std::vector<TimelineMarker> CollectMarkers(const host::MarkerFunctions* functions, const void* handle,
                                           int64_t start, int64_t end, const MarkerTiming& timing);

// trunc(t / hostScale x (1 / hostRate) x 10,000,000) hundred-nanosecond units (in that order of
// operations); 0 for a timing without a positive scale and rate, or a time before the start.
uint64_t MarkerUnits(int32_t time, const MarkerTiming& timing);

// Hands each marker, in order, to the encoder as a timeline object starting at its time (form 1);
// the encoder's answers are not read.
void AddTimelineObjects(Tondrel::CPushEncoder& encoder, const std::vector<TimelineMarker>& markers,
                        const MarkerTiming& timing);

} // namespace sarnel
