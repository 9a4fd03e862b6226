// QuickTime stand-in: movies made here. NewMovie and CreateMovieFile give a movie of no track; tracks,
// media and samples are added to its model, samples written to its data file as they come, and
// PutMovieIntoDataFork writes the 'moov' atom the model describes.
#include "outside/quicktime/AtomBody.h"
#include "outside/quicktime/MovieModel.h"
#include "outside/quicktime/MovieRecord.h"
#include "outside/quicktime/MovieSettings.h"
#include "outside/quicktime/Movies.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace qt {

namespace {

// The file's free space ran out.
constexpr OSErr dskFulErr = -34;
// The file exists and was not to be replaced.
constexpr OSErr dupFNErr = -48;

// Field widths of a description's fixed part in memory order (negative: bytes kept as they are); the
// fields are little-endian in memory and big-endian in the file.
constexpr int kPictureFields[] = {4, 4, -6, 2, 2, 2, 4, 4, 4, 2, 2, 4, 4, 4, 2, -32, 2, 2};
// The fixed part of a sound description adds up to 36 bytes. The first four entries cover 16 of
// them, so the fifth is the version that FileDescription tests at bytes 16 and 17.
constexpr int kSoundFields[] = {4, 4, -6, 2, 2, 2, 4, 2, 2, 2, 2, 4};
// Version 1 sound descriptions carry these four extra fields straight after the 36 bytes, which
// makes their fixed part 52 bytes long.
constexpr int kSoundVersion1Fields[] = {4, 4, 4, 4};
constexpr int kTimeCodeFields[] = {4, 4, -6, 2, 4, 4, 4, 4, 1, 1};
constexpr int kOtherFields[] = {4, 4};
// These widths add up to 60 bytes. A description shorter than that is turned away by
// FileDescription.
constexpr int kTextFields[] = {4, 4, -6, 2, 4, 4, 2, 2, 2, 2, 2, 2, 2, -8, 2, 2, -1, 2, 2, 2, 2, -1};

// Appends the fields to out, turning each round unless its width is negative, and returns the
// offset after the last one. Running out of input gives in.size() + 1, an offset no successful
// call can return. By then out may hold some fields already, so a caller must test the result
// before using it.
template <size_t N>
size_t Convert(const std::vector<char>& in, size_t at, const int (&fields)[N], Body& out) {
    for (const int width : fields) {
        const size_t bytes = size_t(width < 0 ? -width : width);
        if (at + bytes > in.size()) return in.size() + 1;
        // For a 2-byte field at offset 16 this appends in[17] and then in[16]. A width of -6
        // appends its six bytes in the order they stand.
        for (size_t i = 0; i < bytes; ++i) out.bytes.push_back(in[at + (width < 0 ? i : bytes - 1 - i)]);
        at += bytes;
    }
    return at;
}

// The description as the file holds it; empty when it is shorter than its kind's fixed part.
std::vector<char> FileDescription(OSType mediaType, const std::vector<char>& memory) {
    // Every kind starts with 16 bytes of common fields, and the size is read from the first four
    // of them, so anything shorter is refused before it is touched.
    if (memory.size() < 16) return {};
    uint32_t size = 0;
    for (int i = 3; i >= 0; --i) size = size << 8 | uint8_t(memory[size_t(i)]);
    // The description ends at its own stated size or at the end of the bytes given, whichever
    // comes first. A stated size of 0 leaves nothing to convert and so ends in an empty result.
    const std::vector<char> d(memory.begin(),
                              memory.begin() + std::ptrdiff_t(std::min<size_t>(size, memory.size())));
    Body out;
    size_t at = 0;
    if (mediaType == kVideoMediaType)
        at = Convert(d, 0, kPictureFields, out);
    else if (mediaType == kSoundMediaType) {
        at = Convert(d, 0, kSoundFields, out);
        // The length test has to come first: it proves that the 36 bytes were there, so that
        // reading bytes 16 and 17 stays inside d.
        if (at <= d.size() && (uint8_t(d[16]) | uint8_t(d[17]) << 8) == 1)
            at = Convert(d, at, kSoundVersion1Fields, out);
    } else if (mediaType == kTimeCodeMediaType)
        at = Convert(d, 0, kTimeCodeFields, out);
    else if (mediaType == kTextMediaType)
        at = Convert(d, 0, kTextFields, out);
    else
        at = Convert(d, 0, kOtherFields, out);
    // Convert answered with its "too short" offset. The partly filled out is dropped, and the
    // empty result is what DescriptionIndex takes as unusable.
    if (at > d.size()) return {};
    // Extensions are atoms, big-endian already.
    out.bytes.insert(out.bytes.end(), d.begin() + std::ptrdiff_t(at), d.end());
    // The size field is written anew from what was really put out, since the stated one may have
    // been larger than the bytes given: 100 stated over 86 bytes present becomes 86.
    const auto total = uint32_t(out.bytes.size());
    for (int i = 0; i < 4; ++i) out.bytes[size_t(i)] = char(total >> (24 - 8 * i));
    return out.bytes;
}

// Converts between time scales in 64 bits, rounding to the nearest unit for values of 0 and up.
// 1001 units of a 30000 scale in a 600 scale give (600600 + 15000) / 30000 = 20.
int64_t Rescale(int64_t value, TimeScale to, TimeScale from) {
    // Without a scale to divide by, the value passes through unchanged; this also keeps the
    // division below from dividing by zero.
    if (from <= 0) return value;
    return (value * to + from / 2) / from;
}

// Builds one 'trak' atom from the inside out: each table is gathered in a Body of its own and
// wrapped once its entry count is known. trackId is the track's position from 1, the same number
// that Track::index holds, which is why references can be written as indexes.
std::vector<char> TrackAtom(const MovieRecord& movie, const TrackModel& t, uint32_t trackId) {
    const TimeScale scale = movie.scale;
    const uint32_t duration = uint32_t(ModelTrackDuration(t, scale));
    Body tkhd;
    // The lowest flag bit says whether the track is enabled, hence 0xF against 0xE. The duration
    // here counts in the movie's scale, while the one in 'mdhd' below counts in the media's.
    tkhd.U32(t.enabled ? 0xF : 0xE).U32(0).U32(0).U32(trackId).U32(0).U32(duration).Zeros(8);
    tkhd.U16(0).U16(0).U16(uint16_t(t.volume)).U16(0).Matrix().U32(uint32_t(t.width)).U32(uint32_t(t.height));
    Body trak;
    trak.Atom("tkhd", tkhd);
    if (!t.edits.empty()) {
        Body list;
        uint32_t count = 0;
        int64_t end = 0;
        for (const TrackEdit& e : t.edits) {
            // An edit list has no start times, so a gap before an edit becomes an empty edit of
            // its own: media time -1 at rate 1.0. An edit starting at 600 when the list has
            // reached 300 is preceded by an empty one of length 300.
            if (e.trackStart > end) {
                list.U32(uint32_t(e.trackStart - end)).U32(0xFFFFFFFF).U32(0x10000);
                ++count;
            }
            const int64_t length = Rescale(e.mediaDuration, scale, t.mediaScale);
            list.U32(uint32_t(length)).U32(uint32_t(e.mediaTime)).U32(uint32_t(e.rate));
            ++count;
            // This must advance just as ModelTrackDuration does, or the edit list would add up to
            // another length than the duration in the track header.
            end = std::max<int64_t>(end, e.trackStart) + length;
        }
        Body elst;
        elst.U32(0).U32(count).Raw(list.bytes);
        trak.Atom("edts", Body().Atom("elst", elst));
    }
    if (!t.references.empty()) {
        Body tref;
        // There is one child atom for each reference type, holding the track IDs in the order they
        // were added. That order is what the index returned by MadeAddTrackReference counts in.
        for (const auto& [type, tracks] : t.references) {
            Body ids;
            for (const int32_t index : tracks) ids.U32(uint32_t(index));
            tref.Atom(type, ids.bytes);
        }
        trak.Atom("tref", tref);
    }
    const std::string handlerName = MediaHandlerName(t.mediaType);
    Body mdia;
    mdia.Atom("mdhd", Body()
                          .U32(0)
                          .U32(0)
                          .U32(0)
                          .U32(uint32_t(t.mediaScale))
                          .U32(uint32_t(t.MediaDuration()))
                          .U16(0)
                          .U16(0));
    mdia.Atom("hdlr",
              Body().U32(0).U32(FourCC("mhlr")).U32(t.mediaType).U32(0).U32(0).U32(0).Pascal(handlerName));
    Body minf;
    // The media information header depends on the kind: 'vmhd' for pictures, 'smhd' for sound, and
    // the generic 'gmhd' for the rest, time code and text among them.
    if (t.mediaType == kVideoMediaType)
        minf.Atom("vmhd", Body().U32(1).U16(0x40).U16(0x8000).U16(0x8000).U16(0x8000));
    else if (t.mediaType == kSoundMediaType)
        minf.Atom("smhd", Body().U32(0).U16(0).U16(0));
    else
        minf.Atom(
            "gmhd",
            Body().Atom("gmin", Body().U32(0).U16(0x40).U16(0x8000).U16(0x8000).U16(0x8000).U16(0).U16(0)));
    minf.Atom(
        "hdlr",
        Body().U32(0).U32(FourCC("dhlr")).U32(rAliasType).U32(0).U32(0).U32(0).Pascal("Alias Data Handler"));
    // The single data reference is an 'alis' with flag 1 and no path, which in the QuickTime file
    // format means that the samples lie in the same file as this atom.
    minf.Atom("dinf", Body().Atom("dref", Body().U32(0).U32(1).Atom("alis", Body().U32(1))));

    Body stsd;
    stsd.U32(0).U32(uint32_t(t.descriptions.size()));
    for (const std::vector<char>& d : t.descriptions) stsd.Raw(FileDescription(t.mediaType, d));
    // Times, sync samples, chunks (one a group), sizes and offsets.
    Body stts, stss, stsc, stsz, stco;
    uint32_t timeEntries = 0, syncEntries = 0, chunkEntries = 0;
    bool allSync = true, wideOffsets = false;
    for (const SampleGroup& g : t.samples) {
        allSync = allSync && g.sync;
        // A single group ending past 4 GiB switches the whole track to 64-bit offsets, because one
        // table cannot mix both widths. It has to be settled before the loop below writes the
        // first offset.
        wideOffsets = wideOffsets || g.offset + g.size > 0xFFFFFFFFull;
    }
    uint32_t sample = 1;
    for (size_t i = 0; i < t.samples.size(); ++i) {
        const SampleGroup& g = t.samples[i];
        // Neighbouring groups of equal duration share one time entry. The last entry's count, 8
        // bytes from the end, is read back, raised and stored again: 10 samples of duration 20
        // followed by 5 more turn (10, 20) into (15, 20).
        if (i > 0 && t.samples[i - 1].duration == g.duration) {
            const size_t at = stts.bytes.size() - 8;
            uint32_t count = 0;
            for (int k = 0; k < 4; ++k) count = count << 8 | uint8_t(stts.bytes[at + size_t(k)]);
            count += uint32_t(g.count);
            for (int k = 0; k < 4; ++k) stts.bytes[at + size_t(k)] = char(count >> (24 - 8 * k));
        } else {
            stts.U32(uint32_t(g.count)).U32(uint32_t(g.duration));
            ++timeEntries;
        }
        if (g.sync)
            for (int32_t k = 0; k < g.count; ++k, ++syncEntries) stss.U32(sample + uint32_t(k));
        sample += uint32_t(g.count);
        // A chunk entry holds until the next entry's first chunk, so one is written just where the
        // sample count or description changes. Groups of 1, 1, 1 and 4 samples with one
        // description give two entries, starting at chunks 1 and 4.
        if (i == 0 || t.samples[i - 1].count != g.count || t.samples[i - 1].description != g.description) {
            stsc.U32(uint32_t(i + 1)).U32(uint32_t(g.count)).U32(uint32_t(g.description));
            ++chunkEntries;
        }
        if (wideOffsets)
            stco.U32(uint32_t(g.offset >> 32)).U32(uint32_t(g.offset));
        else
            stco.U32(uint32_t(g.offset));
    }
    Body stbl;
    stbl.Atom("stsd", stsd);
    stbl.Atom("stts", Body().U32(0).U32(timeEntries).Raw(stts.bytes));
    // A track without 'stss' has sync samples throughout by the file format, so the table is left
    // out in that case. When at least one group is not sync it must be present, even with no
    // entries.
    if (!allSync) stbl.Atom("stss", Body().U32(0).U32(syncEntries).Raw(stss.bytes));
    stbl.Atom("stsc", Body().U32(0).U32(chunkEntries).Raw(stsc.bytes));
    if (t.mediaType == kSoundMediaType) {
        // Sound samples are sample frames: their bytes follow from the description.
        stbl.Atom("stsz", Body().U32(0).U32(1).U32(uint32_t(t.SampleCount())));
    } else {
        Body sizes;
        // A group's size covers all its samples, so each gets an equal share: 3000 bytes in 3
        // samples are listed as 1000 three times.
        for (const SampleGroup& g : t.samples)
            for (int32_t k = 0; k < g.count; ++k) sizes.U32(g.size / uint32_t(std::max(1, g.count)));
        stbl.Atom("stsz", Body().U32(0).U32(0).U32(uint32_t(t.SampleCount())).Raw(sizes.bytes));
    }
    stbl.Atom(wideOffsets ? "co64" : "stco", Body().U32(0).U32(uint32_t(t.samples.size())).Raw(stco.bytes));
    minf.Atom("stbl", stbl);
    mdia.Atom("minf", minf);
    trak.Atom("mdia", mdia);
    // The user-data list may be shorter than the track list, so the position is checked before the
    // slot is read.
    if (trackId <= movie.trackUserData.size())
        trak.Raw(UserDataAtomOf(movie.trackUserData[trackId - 1].get()));
    return Body().Atom(FourCC("trak"), trak.bytes).bytes;
}

} // namespace

MovieModel::~MovieModel() {
    if (fd >= 0) ::close(fd);
}

bool MovieModel::UseDataFile(const std::string& path) {
    // The new file is opened before the old one is closed, so a failure leaves the model with the
    // data file it had.
    const int opened = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (opened < 0) return false;
    if (fd >= 0) ::close(fd);
    fd = opened;
    dataPath = path;
    return true;
}

const char* MediaHandlerName(OSType mediaType) {
    switch (mediaType) {
    case kVideoMediaType:
        return "Video Media Handler";
    case kSoundMediaType:
        return "Sound Media Handler";
    case kTimeCodeMediaType:
        return "Time Code Media Handler";
    case kTextMediaType:
        return "Text Media Handler";
    default:
        return "";
    }
}

// Gives the model behind a track of a made movie, and null for one read from a file or out of
// range; callers use that null to tell the two kinds apart. The pointer goes into the tracks
// vector, so adding a track to the movie can leave it dangling.
TrackModel* ModelTrack(Track track) {
    if (track.movie == nullptr || !track.movie->model || track.index < 1 ||
        size_t(track.index) > track.movie->model->tracks.size())
        return nullptr;
    return &track.movie->model->tracks[size_t(track.index) - 1];
}

// Lays the edits one after another, counting gaps as TrackAtom does, in movie units. Two edits of
// length 300 starting at 0 and 600 reach 900. A track without edits lasts 0, however much media it
// has.
TimeValue ModelTrackDuration(const TrackModel& track, TimeScale movieScale) {
    int64_t end = 0;
    for (const TrackEdit& e : track.edits)
        end = std::max<int64_t>(end, e.trackStart) + Rescale(e.mediaDuration, movieScale, track.mediaScale);
    return TimeValue(std::min<int64_t>(end, INT32_MAX));
}

TimeValue ModelDuration(Movie movie) {
    TimeValue longest = 0;
    if (movie != nullptr && movie->model)
        for (const TrackModel& t : movie->model->tracks)
            longest = std::max(longest, ModelTrackDuration(t, movie->scale));
    return longest;
}

std::vector<char> MovieAtomOf(Movie movie) {
    if (movie == nullptr || !movie->model) return {};
    const auto tracks = uint32_t(movie->model->tracks.size());
    Body mvhd;
    mvhd.U32(0).U32(0).U32(0).U32(uint32_t(movie->scale)).U32(uint32_t(ModelDuration(movie)));
    // The last field is the next free track ID. IDs run from 1 to the number of tracks, so it is
    // one more than that.
    mvhd.U32(uint32_t(movie->preferredRate)).U16(0x100).Zeros(10).Matrix().Zeros(24).U32(tracks + 1);
    Body moov;
    moov.Atom("mvhd", mvhd);
    for (uint32_t i = 0; i < tracks; ++i) moov.Raw(TrackAtom(*movie, movie->model->tracks[i], i + 1));
    moov.Raw(UserDataAtomOf(GetMovieUserData(movie)));
    return Body().Atom(FourCC("moov"), moov.bytes).bytes;
}

// Called by CloseMovieFile for files that CreateMovieFile began, once the samples are in. A file
// that cannot be opened, or that does not begin with the 'wide' and 'mdat' headers, is left as it
// is.
void SizeMediaDataHeader(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    uint8_t head[16] = {};
    if (::fstat(fd, &info) == 0 && ::pread(fd, head, 16, 0) == 16 &&
        std::memcmp(head, "\0\0\0\x08wide", 8) == 0 && std::memcmp(head + 12, "mdat", 4) == 0) {
        const auto size = uint64_t(info.st_size);
        uint8_t fixed[16];
        // The 'mdat' atom starts after the 8 bytes of 'wide': a file of 1,000,016 bytes gets an
        // 'mdat' size of 1,000,008. The read of 16 bytes has succeeded, so the subtraction cannot
        // go below zero.
        if (size - 8 <= 0xFFFFFFFFull) {
            std::memcpy(fixed, head, 8);
            for (int i = 0; i < 4; ++i) fixed[8 + i] = uint8_t((size - 8) >> (24 - 8 * i));
            std::memcpy(fixed + 12, "mdat", 4);
        } else {
            // A 32-bit size of 1 announces a 64-bit size after the type. The header now takes the
            // place of 'wide' too, so the atom starts at offset 0 and its size is that of the
            // whole file. The samples do not move, and their recorded offsets stay right.
            std::memcpy(fixed, "\0\0\0\x01mdat", 8);
            for (int i = 0; i < 8; ++i) fixed[8 + i] = uint8_t(size >> (56 - 8 * i));
        }
        (void)!::pwrite(fd, fixed, 16, 0);
    }
    ::close(fd);
}

Movie NewMovie(int32_t flags) {
    (void)flags;
    // The model is what marks a movie as made here: ModelTrack and the duration and count calls
    // branch on it. The caller owns the record and gives it back through DisposeMovie.
    auto record = std::make_unique<MovieRecord>();
    record->model = std::make_unique<MovieModel>();
    NoteMoviesError(noErr);
    return record.release();
}

OSErr CreateMovieFile(const FSSpec* file, OSType creator, int16_t scriptTag, int32_t flags, int16_t* refNum,
                      Movie* movie) {
    (void)creator, (void)scriptTag;
    if (refNum != nullptr) *refNum = 0;
    if (movie != nullptr) *movie = nullptr;
    if (file == nullptr || file->path.empty() || movie == nullptr) return NoteMoviesError(paramErr);
    constexpr int32_t createMovieFileDeleteCurFile = int32_t(0x80000000u);
    // Without the delete flag O_EXCL makes the open fail on a file that exists, which becomes
    // dupFNErr below; with it the old contents are cut away.
    const int mode =
        O_RDWR | O_CREAT | O_CLOEXEC | ((flags & createMovieFileDeleteCurFile) != 0 ? O_TRUNC : O_EXCL);
    const int fd = ::open(file->path.c_str(), mode, 0644);
    if (fd < 0) return NoteMoviesError(errno == EEXIST ? dupFNErr : errno == ENOENT ? -120 : ioErr);
    // The media data start after an 8-byte 'wide' atom, which leaves room for a 64-bit 'mdat' header.
    static const char kHeader[16] = {0, 0, 0, 8, 'w', 'i', 'd', 'e', 0, 0, 0, 8, 'm', 'd', 'a', 't'};
    const bool written = ::pwrite(fd, kHeader, sizeof kHeader, 0) == ssize_t(sizeof kHeader);
    ::close(fd);
    if (!written) return NoteMoviesError(ioErr);
    Movie made = NewMovie(0);
    // The model opens a descriptor of its own, apart from the reference made below, so closing
    // that reference does not stop the movie from reaching its data file.
    if (!made->model->UseDataFile(file->path)) {
        DisposeMovie(made);
        return NoteMoviesError(ioErr);
    }
    const int16_t ref = OpenCreatedMovieFile(file->path);
    if (refNum != nullptr) *refNum = ref;
    *movie = made;
    return NoteMoviesError(noErr);
}

// The movie must be a made one; neither it nor its model is checked here. The index returned is
// the new track's count, which numbers tracks from 1.
Track MadeNewMovieTrack(Movie movie, Fixed width, Fixed height, int16_t volume) {
    TrackModel t;
    t.width = width;
    t.height = height;
    t.volume = volume;
    movie->model->tracks.push_back(std::move(t));
    NoteMoviesError(noErr);
    return {movie, int32_t(movie->model->tracks.size())};
}

Media MadeNewTrackMedia(Track track, OSType mediaType, TimeScale scale) {
    TrackModel* t = ModelTrack(track);
    // A media type of 0 stands for "no media yet", so type 0 cannot be asked for and a second
    // media for the same track is refused. The scale must be positive because Rescale divides by
    // it.
    if (t == nullptr || t->mediaType != 0 || mediaType == 0 || scale <= 0) {
        NoteMoviesError(paramErr);
        return {};
    }
    t->mediaType = mediaType;
    t->mediaScale = scale;
    NoteMoviesError(noErr);
    return track;
}

namespace {

// The index (from 1) of the description in the media, added when it is new; 0 when it is unusable.
int32_t DescriptionIndex(TrackModel& t, Handle description) {
    // No description means the one added last, so a caller can give it with the first sample and
    // leave it out afterwards. With none in the media yet the answer is 0 and the sample is
    // refused.
    if (description == nullptr) return t.descriptions.empty() ? 0 : int32_t(t.descriptions.size());
    if (FileDescription(t.mediaType, description->bytes).empty()) return 0;
    // The search runs from the newest back and compares whole byte strings, so passing the same
    // description with each sample does not make the table grow.
    for (size_t i = t.descriptions.size(); i > 0; --i)
        if (t.descriptions[i - 1] == description->bytes) return int32_t(i);
    t.descriptions.push_back(description->bytes);
    return int32_t(t.descriptions.size());
}

} // namespace

OSErr MadeAddSampleReference(Media media, uint64_t offset, uint32_t size, TimeValue duration,
                             Handle description, int32_t count, int16_t flags, TimeValue* sampleTime) {
    TrackModel* t = ModelTrack(media);
    if (t == nullptr || t->mediaType == 0) return NoteMoviesError(paramErr);
    // Counts and durations above zero are relied on elsewhere: sizes are shared out over the
    // count, and the walks over sample times advance by the duration.
    if (count <= 0 || duration <= 0) return NoteMoviesError(paramErr);
    const int32_t index = DescriptionIndex(*t, description);
    if (index == 0) return NoteMoviesError(paramErr);
    // The sample starts where the media ended so far, so this has to be read before the group is
    // added.
    if (sampleTime != nullptr) *sampleTime = TimeValue(std::min<int64_t>(t->MediaDuration(), INT32_MAX));
    t->samples.push_back({offset, size, duration, count, index, (flags & mediaSampleNotSync) == 0});
    return NoteMoviesError(noErr);
}

OSErr MadeAddMediaSample(Media media, Handle data, int32_t offset, int32_t size, TimeValue duration,
                         Handle description, int32_t count, int16_t flags, TimeValue* sampleTime) {
    TrackModel* t = ModelTrack(media);
    if (t == nullptr || t->mediaType == 0 || data == nullptr || offset < 0 || size < 0 ||
        data->bytes.size() < size_t(offset) + size_t(size))
        return NoteMoviesError(paramErr);
    MovieModel& model = *media.movie->model;
    if (model.fd < 0) return NoteMoviesError(couldNotResolveDataRef);
    struct stat info {};
    if (::fstat(model.fd, &info) != 0) return NoteMoviesError(ioErr);
    const auto at = uint64_t(info.st_size);
    if (size > 0) {
        const ssize_t wrote = ::pwrite(model.fd, data->bytes.data() + offset, size_t(size), off_t(at));
        // A short write is cut off again so that the next sample starts where this one would have.
        // errno is saved first because ftruncate may change it; it counts just when pwrite failed
        // outright, while a partial write is taken as a full disk.
        if (wrote != size) {
            const int why = errno;
            if (::ftruncate(model.fd, off_t(at)) != 0) {
                // what was written before stays; the sample is not added
            }
            return NoteMoviesError(wrote >= 0 || why == ENOSPC || why == EFBIG ? dskFulErr : ioErr);
        }
    }
    return MadeAddSampleReference(media, at, uint32_t(size), duration, description, count, flags, sampleTime);
}

OSErr MadeInsertMediaIntoTrack(Track track, TimeValue trackStart, TimeValue mediaTime,
                               TimeValue mediaDuration, Fixed rate) {
    TrackModel* t = ModelTrack(track);
    // The sum is formed in 64 bits, so that a start and a length near the 32-bit limit cannot wrap
    // round and pass the test. An edit may end exactly at the media's end.
    if (t == nullptr || t->mediaType == 0 || mediaTime < 0 || mediaDuration < 0 ||
        int64_t(mediaTime) + mediaDuration > t->MediaDuration())
        return NoteMoviesError(paramErr);
    if (mediaDuration == 0) return NoteMoviesError(noErr);
    // -1 puts the media at the track's end.
    const TimeValue start = trackStart >= 0 ? trackStart : ModelTrackDuration(*t, track.movie->scale);
    t->edits.push_back({start, mediaTime, mediaDuration, rate});
    return NoteMoviesError(noErr);
}

OSErr MadeAddTrackReference(Track track, Track referenced, OSType type, int32_t* index) {
    TrackModel* t = ModelTrack(track);
    // Both tracks must belong to the same made movie and differ from each other, as a reference is
    // stored as a bare index within that movie.
    if (t == nullptr || ModelTrack(referenced) == nullptr || referenced.movie != track.movie ||
        referenced.index == track.index)
        return NoteMoviesError(paramErr);
    auto found = std::find_if(t->references.begin(), t->references.end(),
                              [type](const auto& entry) { return entry.first == type; });
    if (found == t->references.end()) found = t->references.insert(t->references.end(), {type, {}});
    auto& list = found->second;
    // A track is listed once for each type, and a repeat gets its first position back: adding
    // tracks 3, 2 and 3 again gives the indexes 1, 2 and 1.
    auto at = std::find(list.begin(), list.end(), referenced.index);
    if (at == list.end()) at = list.insert(list.end(), referenced.index);
    if (index != nullptr) *index = int32_t(at - list.begin()) + 1;
    return NoteMoviesError(noErr);
}

bool MadeSampleAt(Media media, TimeValue time, QTSample64ReferenceRecord& record, TimeValue& start,
                  Handle description) {
    const TrackModel* t = ModelTrack(media);
    if (t == nullptr || time < 0) return false;
    int64_t at = 0;
    for (const SampleGroup& g : t->samples) {
        const int64_t length = int64_t(g.duration) * g.count;
        // The answer is the whole group holding the time, and start is the group's start, not that
        // of the single sample. With 4 samples of 100 followed by 2 of 50, time 420 finds the
        // second group and start 400. A time at or past the end finds none.
        if (time < at + length) {
            record.dataOffset.lo = uint32_t(g.offset);
            record.dataOffset.hi = int32_t(g.offset >> 32);
            record.dataSize = int32_t(g.size);
            record.durationPerSample = g.duration;
            record.numberOfSamples = g.count;
            record.sampleFlags = g.sync ? 0 : mediaSampleNotSync;
            start = TimeValue(at);
            if (description != nullptr) {
                const std::vector<char>& d = t->descriptions[size_t(g.description) - 1];
                if (SetHandleSize(description, int32_t(d.size())) == noErr)
                    std::copy(d.begin(), d.end(), description->bytes.begin());
            }
            return true;
        }
        at += length;
    }
    return false;
}

void MadeNextInterestingTime(Media media, int16_t flags, TimeValue time, Fixed rate,
                             TimeValue* interestingTime, TimeValue* interestingDuration) {
    const TrackModel* t = ModelTrack(media);
    NoteMoviesError(t != nullptr ? noErr : paramErr);
    if (t == nullptr) return;
    const bool edge = (flags & nextTimeEdgeOK) != 0, sync = (flags & nextTimeSyncSample) != 0;
    // Every sample's start, forward or backward from the time.
    std::vector<std::pair<int64_t, const SampleGroup*>> starts;
    int64_t at = 0;
    for (const SampleGroup& g : t->samples)
        for (int32_t k = 0; k < g.count; ++k, at += g.duration) starts.emplace_back(at, &g);
    // Either output may be null. When no sample fits the search, pick is not called and the
    // outputs keep what the caller had in them, with noErr noted.
    const auto pick = [&](size_t i) {
        if (interestingTime != nullptr) *interestingTime = TimeValue(starts[i].first);
        if (interestingDuration != nullptr) *interestingDuration = starts[i].second->duration;
    };
    // A rate of 0 searches backward like a negative one. With starts at 0, 20 and 40 and the time
    // at 20, forward finds 40 and backward 0, while nextTimeEdgeOK makes both find 20.
    if (rate > 0) {
        for (size_t i = 0; i < starts.size(); ++i)
            if ((starts[i].first > time || (edge && starts[i].first == time)) &&
                (!sync || starts[i].second->sync))
                return pick(i);
    } else {
        for (size_t i = starts.size(); i > 0; --i)
            if ((starts[i - 1].first < time || (edge && starts[i - 1].first == time)) &&
                (!sync || starts[i - 1].second->sync))
                return pick(i - 1);
    }
}

} // namespace qt
