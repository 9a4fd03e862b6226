// Presentation times of the video entries of an MPEG map.
#include "dvd/streams/mpeg/EntryTimes.h"

#include <exception>
#include <string>

#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/streams/mpeg/BitExtractor.h"
#include "dvd/streams/mpeg/GOPBuilder.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {
// A 32-bit entry field that was never set.
constexpr uint32_t kEntryUnset = 0xFFFFFFFF;
constexpr int64_t kTicksPer90k = 300;
} // namespace

int32_t EntryTimes(Stream::EntryEditor& entry, uint64_t& running, uint64_t& gopBytes, uint64_t fieldDuration,
                   bool progressiveSequence, bool last, const std::function<void(GOPBuilder&)>& onGOPTimes) {
    try {
        const int64_t u = int64_t(fieldDuration);
        const int64_t r = int64_t(running);
        const uint32_t startPTM = entry.GetVOBUSPTM();
        const uint32_t endPTM = entry.GetVOBUEPTM();
        const bool gop = startPTM == kEntryUnset || endPTM == kEntryUnset || entry.GetVOBU1STREFEA() != 0;
        int64_t first = 0;
        int64_t end = 0;
        if (gop) {
            GOPBuilder builder(fieldDuration, progressiveSequence);
            const std::string header = entry.GetHeaderData();
            const auto* bytes = reinterpret_cast<const uint8_t*>(header.data());
            builder.bytesOffered += header.size();
            builder.Consume(bytes, bytes + header.size());
            builder.EndOnce();
            const uint32_t pts = entry.GetPTS();
            if (pts == kEntryUnset)
                end = int64_t(builder.ComputePTSs(running, -1));
            else
                end = int64_t(
                    builder.ComputePTSs(uint64_t(pts) * kTicksPer90k, int32_t(entry.GetPTSPictureNumber())));
            first = int64_t(builder.GetInPresentionOrder(0).pts);
            if (onGOPTimes) onGOPTimes(builder);
        } else {
            first = r;
            const int64_t span = (int64_t(endPTM) - int64_t(startPTM)) * kTicksPer90k;
            end = r + FloorToMultiple64(span + u / 2, u);
        }
        int64_t d = r - first;
        // An entry after the running time starts the nearest whole number of fields after it.
        if (d < 0 && !last) d = FloorToMultiple64(u / 2 - d, u) + d;
        first += d;
        end += d;

        const uint32_t pts90k = uint32_t(first / kTicksPer90k);
        entry.SetVideoDuration(gop ? uint32_t((end - first) / kTicksPer90k) : 0);
        entry.SetPTS(pts90k);
        entry.SetPTSPictureNumber(kEntryUnset);
        if (entry.GetSPTM() == kEntryUnset) entry.SetSPTM(pts90k);
        running = uint64_t(end);
        gopBytes += entry.GetGOPEnd();
        return 0;
    } catch (const KV_X& error) {
        return error.GetError();
    } catch (const std::exception&) {
        return -1;
    }
}
