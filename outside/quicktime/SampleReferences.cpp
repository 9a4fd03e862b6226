// QuickTime stand-in: where a picture track's samples lie in the file (the demuxer's index), the media
// handlers' time-code calls, and the log of which call forms ran.
#include "outside/quicktime/MovieRecord.h"
#include "outside/quicktime/Movies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qt {

// Answers where the samples of a track lie in its file, when the next one starts, and what time
// code a time-code track begins with. The sample calls go through Reference, which sends a track
// that ModelTrack knows to the Made functions and looks up the rest in the demuxer's index through
// EntryAt. Results are noted with NoteMoviesError, and void calls are checked by reading
// GetMoviesError straight after them. GetMediaHandler ties a media to a record held by the movie,
// and the time-code calls read the media back from that record. The log of call names is shared by
// the whole process and kept under one lock.
struct MediaHandlerRecord {
    Media media;
};

// A null handler gives a default Media, so callers get a value to test instead of a dereferenced
// null.
Media MediaOfHandler(MediaHandler handler) {
    return handler != nullptr ? handler->media : Media{};
}

namespace {

// Guards both the list and the flag below; each function that touches either takes it first.
std::mutex gCallsLock;
std::vector<std::string> gCalls;
bool gNotingCalls = false; // set by the first reset

// The index entry of the picture sample shown at the media time, or null.
const AVIndexEntry* EntryAt(Media media, TimeValue time) {
    // Media indexes count from 1 while the demuxer's streams count from 0, so the range 1 to
    // nb_streams is checked before the subtraction below.
    if (media.movie == nullptr || media.movie->format == nullptr || media.index < 1 ||
        media.index > int32_t(media.movie->format->nb_streams))
        return nullptr;
    AVStream* stream = media.movie->format->streams[media.index - 1];
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || time < 0) return nullptr;
    int32_t number = 0;
    MediaTimeToSampleNum(media, time, &number, nullptr, nullptr);
    // MediaTimeToSampleNum returns nothing, so its failure shows only in GetMoviesError. The
    // number is also held against the index, because a track may count more samples than the index
    // has entries.
    if (GetMoviesError() != noErr || number >= avformat_index_get_entries_count(stream)) return nullptr;
    // The entry belongs to the stream: callers read it and never free it.
    return avformat_index_get_entry(stream, number);
}

// Fills one record of the sample at the media time; false when there is none.
bool Reference(Media media, TimeValue time, QTSample64ReferenceRecord& record, TimeValue& sampleTime) {
    // A made track is answered entirely by its own model. The null last argument leaves the sample
    // description out; callers that want it ask a second time.
    if (ModelTrack(media) != nullptr) return MadeSampleAt(media, time, record, sampleTime, nullptr);
    // A sample whose bytes would lie past the file's end is bad data: there is no such sample.
    const AVIndexEntry* entry = EntryAt(media, time);
    const int64_t fileBytes = media.movie != nullptr ? media.movie->fileBytes : 0;
    // The size is compared with what remains after the position, so no sum can overflow, and the
    // position is checked first so that the remainder is not negative. In a file of 1000 bytes, a
    // sample of 20 bytes at 990 fails because 20 is more than the 10 left.
    if (entry == nullptr || entry->pos < 0 || entry->size < 0 || entry->pos > fileBytes ||
        entry->size > fileBytes - entry->pos)
        return false;
    int32_t number = 0;
    TimeValue duration = 0;
    // EntryAt found the entry with the same lookup; it is repeated here for the start and the
    // duration, which the index entry is not asked for.
    MediaTimeToSampleNum(media, time, &number, &sampleTime, &duration);
    // The position is split into two 32-bit halves: 0x120000000 gives a high half of 1 and a low
    // half of 0x20000000.
    record.dataOffset.lo = uint32_t(uint64_t(entry->pos));
    record.dataOffset.hi = int32_t(uint64_t(entry->pos) >> 32);
    record.dataSize = entry->size;
    record.durationPerSample = duration;
    record.numberOfSamples = 1;
    // The sense is reversed between the two libraries: the index marks key frames, the record
    // marks samples that are not sync samples, so a key frame gives 0.
    record.sampleFlags = (entry->flags & AVINDEX_KEYFRAME) != 0 ? 0 : mediaSampleNotSync;
    return true;
}

// The one-sample outputs of the sample calls, those that are not null.
void GiveSample(const QTSample64ReferenceRecord& record, TimeValue start, int32_t* size,
                TimeValue* sampleTime, TimeValue* durationPerSample, int32_t* sampleDescriptionIndex,
                int32_t* numberOfSamples, int16_t* sampleFlags) {
    if (size != nullptr) *size = record.dataSize;
    if (sampleTime != nullptr) *sampleTime = start;
    if (durationPerSample != nullptr) *durationPerSample = record.durationPerSample;
    // Both the description index and the sample count are fixed at 1, since one call describes one
    // sample.
    if (sampleDescriptionIndex != nullptr) *sampleDescriptionIndex = 1;
    if (numberOfSamples != nullptr) *numberOfSamples = 1;
    if (sampleFlags != nullptr) *sampleFlags = record.sampleFlags;
}

} // namespace

void NoteMediaCallForTesting(const char* name) {
    std::lock_guard<std::mutex> hold(gCallsLock);
    // Nothing is noted before the first reset, and a full log drops new names and keeps the
    // oldest. The name is copied into a string, so the caller's text need not outlive the call.
    if (gNotingCalls && gCalls.size() < kMostNotedMediaCalls) gCalls.emplace_back(name);
}

std::vector<std::string> MediaCallsForTesting() {
    std::lock_guard<std::mutex> hold(gCallsLock);
    // The copy is made while the lock is held, so the caller can go through it while other threads
    // go on noting calls.
    return gCalls;
}

void ResetMediaCallsForTesting() {
    std::lock_guard<std::mutex> hold(gCallsLock);
    gCalls.clear();
    gNotingCalls = true;
}

OSErr GetMediaSampleReference(Media media, int32_t* dataOffset, int32_t* size, TimeValue time,
                              TimeValue* sampleTime, TimeValue* durationPerSample, Handle sampleDescription,
                              int32_t* sampleDescriptionIndex, int32_t maxNumberOfSamples,
                              int32_t* numberOfSamples, int16_t* sampleFlags) {
    NoteMediaCallForTesting("GetMediaSampleReference");
    QTSample64ReferenceRecord record;
    TimeValue start = 0;
    // This form can give only offsets that fit a signed 32-bit number. A sample at byte 3000000000
    // has a high half of 0 but a low half above 2147483647, so it is refused here, while
    // GetMediaSampleReferences64 gives it.
    if (maxNumberOfSamples < 1 || !Reference(media, time, record, start) || record.dataOffset.hi != 0 ||
        record.dataOffset.lo > uint32_t(INT32_MAX))
        return NoteMoviesError(paramErr);
    // The description is fetched only after the checks have passed, so a refused call leaves the
    // caller's handle as it was. For a track of the index the handle is not touched at all.
    if (ModelTrack(media) != nullptr) MadeSampleAt(media, time, record, start, sampleDescription);
    if (dataOffset != nullptr) *dataOffset = int32_t(record.dataOffset.lo);
    GiveSample(record, start, size, sampleTime, durationPerSample, sampleDescriptionIndex, numberOfSamples,
               sampleFlags);
    return NoteMoviesError(noErr);
}

OSErr GetMediaSampleReferences64(Media media, TimeValue time, TimeValue* sampleDescriptionDuration,
                                 Handle sampleDescription, int32_t* sampleDescriptionIndex,
                                 int32_t maxNumberOfEntries, int32_t* actualNumberOfEntries,
                                 QTSample64ReferenceRecord* table) {
    NoteMediaCallForTesting("GetMediaSampleReferences64");
    QTSample64ReferenceRecord record;
    TimeValue start = 0;
    // However many entries the caller has room for, one is filled. A caller that wants a run of
    // samples steps through it by time, one call for each.
    if (maxNumberOfEntries < 1 || table == nullptr || !Reference(media, time, record, start))
        return NoteMoviesError(paramErr);
    if (ModelTrack(media) != nullptr) MadeSampleAt(media, time, record, start, sampleDescription);
    table[0] = record;
    if (sampleDescriptionDuration != nullptr) *sampleDescriptionDuration = record.durationPerSample;
    if (sampleDescriptionIndex != nullptr) *sampleDescriptionIndex = 1;
    if (actualNumberOfEntries != nullptr) *actualNumberOfEntries = 1;
    return NoteMoviesError(noErr);
}

void GetMediaNextInterestingTime(Media media, int16_t flags, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration) {
    // Set before anything can return, so that every early exit reads as "none found": time -1 and
    // duration 0.
    if (interestingTime != nullptr) *interestingTime = -1;
    if (interestingDuration != nullptr) *interestingDuration = 0;
    if (ModelTrack(media) != nullptr) {
        MadeNextInterestingTime(media, flags, time, rate, interestingTime, interestingDuration);
        return;
    }
    const int32_t count = GetMediaSampleCount(media);
    if (GetMoviesError() != noErr || count <= 0) return;
    int32_t number = 0;
    TimeValue start = 0;
    MediaTimeToSampleNum(media, time, &number, &start, nullptr);
    // A rate of 0 searches backward, like a negative one.
    const bool forward = rate > 0;
    const bool edge = (flags & nextTimeEdgeOK) != 0 && start == time && time >= 0;
    // With samples starting at 0, 100 and 200, time 150 lies in sample 1: forward goes on to
    // sample 2, backward stays at sample 1, whose start is already earlier. From exactly 100,
    // backward goes to sample 0 unless the edge flag lets sample 1 itself count.
    if (!edge) number += forward ? 1 : (start == time || time < 0 ? -1 : 0);
    const bool sync = (flags & nextTimeSyncSample) != 0;
    AVStream* stream = media.movie->format->streams[media.index - 1];
    // Only samples of the index can be sync samples: the search for one ends with the index, however
    // many samples the track's own count claims.
    const int32_t last = sync ? std::min(count, avformat_index_get_entries_count(stream)) : count;
    // A backward search for a sync sample may begin past the index and would then end at once. It
    // starts from the last entry instead: with 10 samples counted and 8 indexed, number 9 becomes
    // 7.
    if (sync && !forward && number >= last && number < count) number = last - 1;
    while (number >= 0 && number < last) {
        // Without the sync flag the walk may reach samples the index does not list. They have no
        // entry but are still accepted by number.
        const AVIndexEntry* entry = number < avformat_index_get_entries_count(stream)
                                        ? avformat_index_get_entry(stream, number)
                                        : nullptr;
        if (!sync || (entry != nullptr && (entry->flags & AVINDEX_KEYFRAME) != 0)) {
            SampleNumToMediaTime(media, number, interestingTime, interestingDuration);
            NoteMoviesError(noErr);
            return;
        }
        number += forward ? 1 : -1;
    }
    // Running off either end is no error: the outputs keep -1 and 0, and that is how the caller
    // learns that the search is over.
    NoteMoviesError(noErr);
}

OSErr GetMediaSample(Media media, Handle dataOut, int32_t maxSizeToGrow, int32_t* size, TimeValue time,
                     TimeValue* sampleTime, TimeValue* durationPerSample, Handle sampleDescription,
                     int32_t* sampleDescriptionIndex, int32_t maxNumberOfSamples, int32_t* numberOfSamples,
                     int16_t* sampleFlags) {
    (void)sampleDescription;
    QTSample64ReferenceRecord record;
    TimeValue start = 0;
    // A maxSizeToGrow of 0 or less sets no limit; a positive one refuses a larger sample before
    // the handle is changed.
    if (dataOut == nullptr || maxNumberOfSamples < 1 || !Reference(media, time, record, start) ||
        record.dataSize < 0 || (maxSizeToGrow > 0 && record.dataSize > maxSizeToGrow))
        return NoteMoviesError(paramErr);
    const auto offset = int64_t(uint64_t(uint32_t(record.dataOffset.hi)) << 32 | record.dataOffset.lo);
    std::ifstream file(media.movie->path, std::ios::binary);
    file.seekg(0, std::ios::end);
    // The length is measured on the file as it is now, and a file that cannot be opened gives -1,
    // which the next check refuses.
    const int64_t length = file ? int64_t(file.tellg()) : -1;
    if (length < 0 || offset > length || record.dataSize > length - offset) return NoteMoviesError(paramErr);
    // The handle takes the sample's size before the read. If the read then fails, the handle is
    // already resized, so callers must go by the error and not by its size.
    if (SetHandleSize(dataOut, record.dataSize) != noErr) return NoteMoviesError(memFullErr);
    file.seekg(offset);
    file.read(dataOut->bytes.data(), record.dataSize);
    if (!file) return NoteMoviesError(paramErr);
    GiveSample(record, start, size, sampleTime, durationPerSample, sampleDescriptionIndex, numberOfSamples,
               sampleFlags);
    return NoteMoviesError(noErr);
}

void GetTrackNextInterestingTime(Track track, int16_t flags, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration) {
    if (interestingTime != nullptr) *interestingTime = -1;
    if (interestingDuration != nullptr) *interestingDuration = 0;
    if (track.movie == nullptr || track.movie->format == nullptr || track.index < 1 ||
        track.index > int32_t(track.movie->format->nb_streams)) {
        NoteMoviesError(paramErr);
        return;
    }
    NoteMoviesError(noErr);
    // Only sample times are searched here. A request without this flag is answered with -1 and no
    // error.
    if ((flags & nextTimeMediaSample) == 0) return;
    AVStream* stream = track.movie->format->streams[track.index - 1];
    const int count = avformat_index_get_entries_count(stream);
    if (count <= 0) return;
    const int64_t first = avformat_index_get_entry(stream, 0)->timestamp;
    // Turns index ticks into movie time units, counted from the first entry. With a time base of
    // 1/30000 and a movie scale of 600 one tick is 0.02 units, so an entry 1001 ticks after the
    // first starts at 20.
    const double units = av_q2d(stream->time_base) * track.movie->scale;
    const auto startOf = [&](int n) {
        return int64_t(std::llround(double(avformat_index_get_entry(stream, n)->timestamp - first) * units));
    };
    const int64_t end = GetTrackDuration(track);
    const bool edge = (flags & nextTimeEdgeOK) != 0;
    // The index is in time order: the sample is found by halving, so that a walk over every sample
    // of a long track costs no more than its length times the halvings.
    const auto firstNotBefore = [&](auto&& before) {
        // Entries below low satisfy the test and entries from high on do not; the loop ends where
        // the two meet. If every entry satisfies it, the answer is count, one past the last.
        int low = 0, high = count;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (before(startOf(middle)))
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    };
    int found = -1;
    if (rate > 0) {
        // With starts 0, 20 and 40 and time 20, forward finds 40, or 20 when edges count. The
        // backward branch takes the entry before the first one too late: 0, or 20 with edges.
        // Backward from 0 without edges gives -1, meaning none.
        found = firstNotBefore([&](int64_t start) { return edge ? start < time : start <= time; });
        if (found >= count) found = -1;
    } else {
        found = firstNotBefore([&](int64_t start) { return edge ? start <= time : start < time; }) - 1;
    }
    if (found < 0) return;
    const int64_t start = startOf(found);
    // A sample lasts until the next one starts, and the last until the end of the track. Taking
    // the later of end and start keeps that duration from going negative.
    const int64_t next = found + 1 < count ? startOf(found + 1) : std::max(end, start);
    if (interestingTime != nullptr) *interestingTime = TimeValue(std::min<int64_t>(start, INT32_MAX));
    if (interestingDuration != nullptr)
        *interestingDuration = TimeValue(std::min<int64_t>(next - start, INT32_MAX));
}

void GetMovieNextInterestingTime(Movie movie, int16_t flags, int16_t numberOfMediaTypes,
                                 const OSType* whichMediaTypes, TimeValue time, Fixed rate,
                                 TimeValue* interestingTime, TimeValue* interestingDuration) {
    if (interestingTime != nullptr) *interestingTime = -1;
    if (interestingDuration != nullptr) *interestingDuration = 0;
    // Only a request for exactly one media type, video, is searched. Any other on a real movie
    // gives -1 without an error, and only a null movie is a parameter error.
    if (movie == nullptr || numberOfMediaTypes != 1 || whichMediaTypes == nullptr ||
        whichMediaTypes[0] != kVideoMediaType) {
        NoteMoviesError(movie == nullptr ? paramErr : noErr);
        return;
    }
    const Track track = GetMovieIndTrackType(movie, 1, kVideoMediaType, movieTrackMediaType);
    if (track.index == 0) return;
    GetTrackNextInterestingTime(track, flags, time, rate, interestingTime, interestingDuration);
}

TimeValue GetTrackOffset(Track track) {
    // The offset is 0 for any track; a bad track shows only in the noted error.
    NoteMoviesError(track.movie != nullptr && track.index >= 1 ? noErr : paramErr);
    return 0;
}

TimeValue TrackTimeToMediaTime(TimeValue value, Track track) {
    if (track.movie == nullptr || track.index < 1) return -1;
    const TimeScale movieScale = GetMovieTimeScale(track.movie);
    const TimeScale mediaScale = GetMediaTimeScale(track);
    if (movieScale <= 0 || mediaScale <= 0) return -1;
    // Widened to 64 bits before multiplying: 100000 at a movie scale of 600 and a media scale of
    // 30000 passes through 3000000000, too large for 32 bits, and gives 5000000. The division
    // drops any fraction.
    return TimeValue(int64_t(value) * mediaScale / movieScale);
}

OSErr AddMediaSampleReference(Media media, int32_t dataOffset, uint32_t size, TimeValue durationPerSample,
                              Handle sampleDescription, int32_t numberOfSamples, int16_t sampleFlags,
                              TimeValue* sampleTime) {
    NoteMediaCallForTesting("AddMediaSampleReference");
    // Only a track being made takes new samples; the tracks of an opened file are read-only here.
    if (ModelTrack(media) == nullptr) return NoteMoviesError(kMediaNotEditableErr);
    // The offset goes through an unsigned type so that a value with its top bit set stays between
    // 2 and 4 GB instead of being extended to a huge 64-bit one.
    return MadeAddSampleReference(media, uint32_t(dataOffset), size, durationPerSample, sampleDescription,
                                  numberOfSamples, sampleFlags, sampleTime);
}

OSErr AddMediaSampleReferences64(Media media, Handle sampleDescription, int32_t numberOfSamples,
                                 const QTSample64ReferenceRecord* table, TimeValue* sampleTime) {
    NoteMediaCallForTesting("AddMediaSampleReferences64");
    if (ModelTrack(media) == nullptr) return NoteMoviesError(kMediaNotEditableErr);
    if (table == nullptr || numberOfSamples < 0) return NoteMoviesError(paramErr);
    // Stays -1 when there are no records, and that is then the sample time given back.
    TimeValue first = -1;
    for (int32_t i = 0; i < numberOfSamples; ++i) {
        const QTSample64ReferenceRecord& r = table[i];
        const uint64_t offset = uint64_t(uint32_t(r.dataOffset.hi)) << 32 | r.dataOffset.lo;
        TimeValue at = 0;
        const OSErr added = MadeAddSampleReference(media, offset, uint32_t(r.dataSize), r.durationPerSample,
                                                   sampleDescription, r.numberOfSamples, r.sampleFlags, &at);
        // The records before the failing one have already been added and stay so, and sampleTime
        // is not written.
        if (added != noErr) return added;
        if (first < 0) first = at;
    }
    if (sampleTime != nullptr) *sampleTime = first;
    return NoteMoviesError(noErr);
}

MediaHandler GetMediaHandler(Media media) {
    if (media.movie == nullptr || media.index < 1) {
        NoteMoviesError(paramErr);
        return nullptr;
    }
    // One record per track, owned by the movie, so that handlers of several media can be held at once.
    std::vector<std::shared_ptr<MediaHandlerRecord>>& handlers = media.movie->handlers;
    // Growing the list moves only the shared pointers, not the records, so handlers given out
    // earlier stay valid.
    if (handlers.size() < size_t(media.index)) handlers.resize(size_t(media.index));
    std::shared_ptr<MediaHandlerRecord>& handler = handlers[size_t(media.index) - 1];
    if (!handler) handler = std::make_shared<MediaHandlerRecord>();
    handler->media = media;
    NoteMoviesError(noErr);
    // The movie keeps ownership: the caller must not free the handler or use it after the movie's
    // list is gone.
    return handler.get();
}

ComponentResult TCGetSourceRef(MediaHandler handler, Handle timeCodeDescription, Handle* sourceRef) {
    (void)handler, (void)timeCodeDescription, (void)sourceRef;
    // The outputs are not touched. The reel name is given by TCGetTimeCodeAtTime instead.
    return badComponentSelector;
}

ComponentResult TCGetTimeCodeAtTime(MediaHandler handler, TimeValue mediaTime, int32_t* frameNum,
                                    TimeCodeDef* definition, TimeCodeRecord* record, Handle* sourceRef) {
    (void)mediaTime;
    if (sourceRef != nullptr) *sourceRef = nullptr;
    if (handler == nullptr) return badComponentSelector;
    const Media media = handler->media;
    OSType type = 0;
    GetMediaHandlerDescription(media, &type, nullptr);
    if (type != kTimeCodeMediaType || media.movie->format == nullptr) return badComponentSelector;
    const AVStream* stream = media.movie->format->streams[media.index - 1];
    const AVDictionaryEntry* start = av_dict_get(stream->metadata, "timecode", nullptr, 0);
    const AVRational rate = stream->avg_frame_rate;
    unsigned h = 0, m = 0, sec = 0, f = 0;
    char separator = ':';
    // All five fields must be read; the character before the frames is kept because it tells
    // drop-frame from non-drop counting.
    if (start == nullptr || rate.num <= 0 || rate.den <= 0 ||
        std::sscanf(start->value, "%u:%u:%u%c%u", &h, &m, &sec, &separator, &f) != 5)
        return paramErr;
    // The nominal count is the rounded rate: 30000/1001 counts as 30 frames a second, while the
    // definition keeps the exact 30000 and 1001.
    const auto fps = int32_t(std::lround(av_q2d(rate)));
    const bool drop = separator == ';' || separator == '.';
    TimeCodeDef def;
    def.flags = drop ? tcDropFrame : 0;
    def.fTimeScale = rate.num;
    def.frameDuration = rate.den;
    def.numFrames = uint8_t(std::clamp(fps, 0, 255));
    TimeCodeRecord tc{uint8_t(h), uint8_t(m), uint8_t(sec), uint8_t(f)};
    // The frame count from midnight, less the frame numbers a drop-frame count skips (two a minute but
    // every tenth).
    int64_t frames = (int64_t(h) * 3600 + m * 60 + sec) * fps + f;
    if (drop) {
        const int64_t minutes = int64_t(h) * 60 + m;
        // 01:00:00;00 at 30 is 108000 by the plain count. Of its 60 minutes 6 are tenths, so 2 *
        // 54 = 108 numbers are skipped and the frame is 107892.
        frames -= 2 * (minutes - minutes / 10);
    }
    if (frameNum != nullptr) *frameNum = int32_t(frames);
    if (definition != nullptr) *definition = def;
    if (record != nullptr) *record = tc;
    if (sourceRef != nullptr) {
        const AVDictionaryEntry* reel = av_dict_get(stream->metadata, "reel_name", nullptr, 0);
        const std::string name = reel != nullptr ? reel->value : "";
        // The new handle is the caller's to dispose of. Without a reel name it has size 0, and it
        // is null when memory runs out, though the call still returns noErr.
        Handle handle = NewHandle(int32_t(name.size()));
        if (handle != nullptr && !name.empty()) std::memcpy(handle->bytes.data(), name.data(), name.size());
        *sourceRef = handle;
    }
    return noErr;
}

namespace {

// Whether the handler is the one of a movie's new time-code media (the only one these calls change).
bool NewTimeCodeMedia(MediaHandler handler) {
    // Index 0 names no track, so it is ruled out before comparing; otherwise a handler without a
    // track would match a movie without new time-code media.
    return handler != nullptr && handler->media.movie != nullptr && handler->media.index != 0 &&
           handler->media.index == handler->media.movie->edits.timeCodeIndex;
}

} // namespace

ComponentResult TCSetSourceRef(MediaHandler handler, Handle timeCodeDescription, Handle sourceRef) {
    (void)timeCodeDescription;
    if (!NewTimeCodeMedia(handler)) return badComponentSelector;
    if (sourceRef == nullptr) return paramErr;
    // The bytes are copied into the movie's edits, so the caller may dispose of the handle
    // afterwards.
    handler->media.movie->edits.reel.assign(sourceRef->bytes.begin(), sourceRef->bytes.end());
    return noErr;
}

ComponentResult TCSetTimeCodeFlags(MediaHandler handler, int32_t flags, int32_t flagsMask) {
    (void)flags, (void)flagsMask;
    // The flags are not kept; the answer only says whether the handler belongs to the new
    // time-code media.
    return NewTimeCodeMedia(handler) ? noErr : badComponentSelector;
}

} // namespace qt
