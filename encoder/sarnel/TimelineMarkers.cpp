// Collecting the host's markers of the exported range and filling the encoder's timeline objects
// from them.
#include "encoder/sarnel/TimelineMarkers.h"

#include <cmath>
#include <cstring>

#include "outside/encoder-framework/PushEncoder.h"
#include "outside/host/HostRecords.h"
#include "outside/win32/files/WinPath.h"

namespace sarnel {

namespace {

// Turns host markers into encoder timeline objects in two separate steps. CollectMarkers walks the
// host's marker chain, keeps the markers whose export frame is in range and copies their texts, so
// the result no longer needs the host's strings. AddTimelineObjects later converts the texts to
// UTF-16 and the times to 100-nanosecond units through MarkerUnits. Both steps take a
// MarkerTiming: the first uses its ratio and scale, the second its scale and host rate.
std::optional<std::string> MarkerText(const host::MarkerFunctions& functions, intptr_t marker,
                                      int32_t number) {
    const char* text = nullptr;
    if (functions.datum(marker, number, &text) != host::kSuiteErrNone || text == nullptr || *text == '\0')
        return std::nullopt;
    return std::string(text);
}

Tondrel::TonvelTimeCode UnitsTimeCode(uint64_t units) {
    Tondrel::TonvelTimeCode code;
    code.form = 1;
    code.values[0] = uint32_t(units);
    code.values[1] = uint32_t(units >> 32);
    return code;
}

// Characters with the terminator.
uint32_t WideLength(const std::u16string& text) {
    return uint32_t(text.size() + 1);
}

} // namespace

int64_t RoundHalfUp(double value) {
    const double rounded = std::trunc(value + 0.5);
    // Converting a double outside the int64_t range is undefined, so large values are clamped
    // first. The negated test also catches NaN, which ends as INT64_MIN.
    if (!(rounded > -9.2e18 && rounded < 9.2e18)) return rounded > 0 ? INT64_MAX : INT64_MIN;
    return int64_t(rounded);
}

std::vector<TimelineMarker> CollectMarkers(const host::MarkerFunctions* functions, const void* handle,
                                           int64_t start, int64_t end, const MarkerTiming& timing) {
    std::vector<TimelineMarker> markers;
    if (functions == nullptr || functions->first == nullptr || functions->next == nullptr ||
        functions->datum == nullptr || timing.hostScale <= 0 || timing.ratio <= 0)
        return markers;
    // This inverts the conversion in the loop, from export frame to host units: with ratio 2 and
    // scale 1, start frame 10 becomes unit 5, and a marker at unit 5 lands on frame 10.
    const int64_t startUnits = RoundHalfUp(double(start) * timing.hostScale / timing.ratio);
    for (intptr_t m = functions->first(handle); m != -1; m = functions->next(handle, m)) {
        int32_t time = 0;
        if (functions->datum(m, host::kMarkerTime, &time) != host::kSuiteErrNone) continue;
        const int64_t frame = RoundHalfUp(double(time) * timing.ratio / timing.hostScale);
        if (frame < start || frame > end) continue;
        TimelineMarker marker;
        // Rounding can leave this slightly negative: with ratio 0.5, scale 1 and start 1 the start
        // is unit 2, yet a marker at unit 1 rounds to frame 1 and is kept with time -1.
        // MarkerUnits turns that into 0.
        marker.time = int32_t(int64_t(time) - startUnits);
        (void)functions->datum(m, host::kMarkerSecondTime, &marker.secondTime);
        marker.textA = MarkerText(*functions, m, 4);
        marker.textB = MarkerText(*functions, m, 3);
        marker.textC = MarkerText(*functions, m, 5);
        marker.textD = MarkerText(*functions, m, 6);
        markers.push_back(std::move(marker));
    }
    return markers;
}

uint64_t MarkerUnits(int32_t time, const MarkerTiming& timing) {
    if (!(timing.hostScale > 0) || !(timing.hostRate > 0) || time <= 0) return 0;
    // Time 50 at scale 1 and rate 25 is 2 seconds, or 20,000,000 units.
    const double units = std::trunc(double(time) / timing.hostScale * (1.0 / timing.hostRate) * 1e7);
    // The limit is the largest double below 2^64; the clamp keeps the conversion to uint64_t
    // defined.
    return units >= 18446744073709549568.0 ? UINT64_MAX : uint64_t(units);
}

void AddTimelineObjects(Tondrel::CPushEncoder& encoder, const std::vector<TimelineMarker>& markers,
                        const MarkerTiming& timing) {
    for (const TimelineMarker& marker : markers) {
        const auto wide = [](const std::optional<std::string>& text) {
            return text ? win32::detail::AnsiToWide(text->c_str()) : std::u16string();
        };
        // The object stores bare pointers into these strings, so they have to live until
        // AddTimelineObject returns.
        const std::u16string a = wide(marker.textA), b = wide(marker.textB), c = wide(marker.textC);
        Tondrel::TonvelTimelineObject object;
        object.size = sizeof object;
        // Only texts A and C choose the kind; B travels as the note whichever kind results.
        object.kind = marker.textA && marker.textC ? 2u
                      : marker.textA               ? 0x10001u
                      : marker.textC               ? 4u
                                                   : 0x10000u;
        object.secondTime = UnitsTimeCode(MarkerUnits(marker.secondTime, timing));
        object.note = marker.textB ? b.c_str() : nullptr;
        if (marker.textA || marker.textC) {
            const std::u16string& first = marker.textA ? a : c;
            object.firstTextLength = WideLength(first);
            object.firstText = first.c_str();
        }
        if (marker.textA && marker.textC) {
            // This field counts bytes where firstTextLength counts characters: for "abc" the first
            // would be 4, this one 2 x 4 + 2 = 10.
            object.secondTextBytes = 2 * WideLength(c) + 2;
            object.secondText = c.c_str();
        }
        (void)encoder.AddTimelineObject(&object, UnitsTimeCode(MarkerUnits(marker.time, timing)));
    }
}

} // namespace sarnel
