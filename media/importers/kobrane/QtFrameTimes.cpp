// Kobrane's frame-time table: for a movie whose picture samples are not all one frame long, the movie
// time of the sample shown in each frame slot, so that a frame asked for by number shows its sample.
#include "media/importers/kobrane/QtImport.h"

#include "media/quicktime/Yolvin.h"
#include "outside/host/Ivrane.h"

#include <algorithm>
#include <cstring>

namespace kobrane {

namespace {

constexpr int32_t kEntryBytes = 8;
constexpr int32_t kGrowEntries = 512;
// More irregular samples than this abandon the table.
constexpr int32_t kMostIrregular = 3;
constexpr int32_t kBusyCursor = 42;
constexpr int32_t kArrowCursor = 0;
// A table that takes longer than this (in ticks of 1/60 s) tells the host once, with this message.
constexpr uint32_t kLongTableTicks = 180;
constexpr uint32_t kHideMessage = host::FourCC('H', 'I', 'D', 'E');
constexpr int32_t kHideCode = 28;

// Whether the table can be built: the picture track starts with the movie, has no edit before its
// end and is the only picture track, and the movie holds pictures, sound and time code only.
bool TableApplies(qt::Movie movie, qt::Track track) {
    if (qtGetTrackOffset(track) != 0) return false;
    qt::TimeValue edit = -1;
    qtGetTrackNextInterestingTime(track, qt::nextTimeTrackEdit, 0, 0x10000, &edit, nullptr);
    if (edit >= 0 && edit < qtGetTrackDuration(track)) return false;
    if (qtGetMovieIndTrackType(movie, 2, qt::kVideoMediaType, qt::movieTrackMediaType).index != 0)
        return false;
    const int32_t tracks = qtGetMovieTrackCount(movie);
    for (int32_t i = 1; i <= tracks; ++i) {
        qt::OSType type = 0;
        qtGetMediaHandlerDescription(qtGetTrackMedia(qtGetMovieIndTrack(movie, i)), &type, nullptr);
        if (type != qt::kVideoMediaType && type != qt::kSoundMediaType && type != qt::kTimeCodeMediaType)
            return false;
    }
    return true;
}

// Adds `count` copies of an entry, growing the handle by 512 entries at a time; false when it cannot.
bool Add(host::MqHandle table, int32_t& entries, int32_t time, int32_t duration, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        if ((entries + 1) * kEntryBytes > host::MqGetHandleSize(table) &&
            !host::MqSetHandleSize(table, (entries + kGrowEntries) * kEntryBytes))
            return false;
        auto* entry = static_cast<uint8_t*>(*table) + size_t(entries) * kEntryBytes;
        std::memcpy(entry, &time, 4);
        std::memcpy(entry + 4, &duration, 4);
        ++entries;
    }
    return true;
}

} // namespace

void BuildFrameTimes(QtImportPrivate& file) {
    auto* movie = static_cast<qt::Movie>(file.movie);
    const qt::Track track = qtGetMovieIndTrackType(movie, 1, qt::kVideoMediaType, qt::movieTrackMediaType);
    const int32_t frame = MovieTime(file, file.info.frameDuration);
    if (track.index == 0 || frame <= 0 || !TableApplies(movie, track)) return;
    // No table holds more slots than the movie has frames (a sample's length is the file's word).
    const int64_t mostEntries = int64_t(qtGetMovieDuration(movie)) / frame + 1;
    const uint32_t started = host::TickCount();
    bool told = false;
    host::MySetCursor(kBusyCursor);
    host::MqHandle table = host::MqNewHandle(kGrowEntries * kEntryBytes);
    int32_t entries = 0, irregular = 0;
    bool kept = table != nullptr;
    // Each sample is visited once, the next always starting after the last: no more visits than the
    // media holds samples.
    const int32_t samples = qtGetMediaSampleCount(qtGetTrackMedia(track));
    int32_t visited = 0;
    qt::TimeValue at = 0;
    int16_t flags = qt::nextTimeMediaSample | qt::nextTimeEdgeOK;
    while (kept && visited++ < samples) {
        qt::TimeValue start = -1, duration = 0;
        if (!told && host::TickCount() - started >= kLongTableTicks) {
            host::MqSendHostMessage(kHideMessage, kHideCode);
            told = true;
        }
        qtGetTrackNextInterestingTime(track, flags, at, 0x10000, &start, &duration);
        if (start < 0 || duration <= 0 || (visited > 1 && start <= at)) break;
        const int64_t spans = duration / frame;
        const bool longer = duration > frame + 2 && duration % frame != 0;
        const bool shorter = int64_t(duration) * 10 < int64_t(frame) * 9;
        if ((spans > 1 || longer || shorter) && ++irregular > kMostIrregular) kept = false;
        const int64_t copies = std::min<int64_t>(std::max<int64_t>(spans, 1), mostEntries - entries);
        if (kept && (copies <= 0 || !Add(table, entries, start, duration, copies))) break;
        // The next sample is the first one starting after this one.
        at = start;
        flags = qt::nextTimeMediaSample;
    }
    host::MySetCursor(kArrowCursor);
    if (!kept || entries == 0) {
        host::MqDisposeHandle(table);
        return;
    }
    host::MqSetHandleSize(table, entries * kEntryBytes);
    file.frameTimes = table;
}

} // namespace kobrane
