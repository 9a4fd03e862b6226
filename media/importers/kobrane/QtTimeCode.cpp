// Kobrane's time code and text items: the start time code of the movie's time-code track with its reel
// name, the movie's comment, reel and time texts, and user-data items read by key.
#include "media/importers/kobrane/QtImport.h"

#include "base/ByteOrder.h"
#include "media/quicktime/Yolvin.h"
#include "outside/host/Ivrane.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kobrane {

namespace {

constexpr uint32_t kComment = 0xA9434F4Du; // '©COM'
constexpr uint32_t kReel = 0xA952454Cu;    // '©REL'
constexpr uint32_t kTime = 0xA954494Du;    // '©TIM'
constexpr int32_t kTimeCodeDescriptionBytes = 34;

// Copies at most `most` bytes of a handle's text to `to`, adding no terminator.
void CopyText(qt::Handle text, char* to, size_t most) {
    if (text == nullptr || text->bytes.empty()) return;
    std::memcpy(to, text->bytes.data(), std::min(text->bytes.size(), most));
}

// The movie's text item of the type into the field, when present.
void CopyItem(qt::UserData userData, uint32_t type, char* to, size_t most) {
    QtHandle text;
    if (userData != nullptr && text.handle != nullptr &&
        qtGetUserDataText(userData, text.handle, type, 1, 0) == qt::noErr)
        CopyText(text.handle, to, most);
}

// The first time-code track, index 0 for none.
qt::Track TimeCodeTrack(qt::Movie movie) {
    const int32_t tracks = qtGetMovieTrackCount(movie);
    for (int32_t i = 1; i <= tracks; ++i) {
        const qt::Track track = qtGetMovieIndTrack(movie, i);
        qt::OSType type = 0;
        qtGetMediaHandlerDescription(qtGetTrackMedia(track), &type, nullptr);
        if (type == qt::kTimeCodeMediaType) return track;
    }
    return {};
}

// The stored file opened read-write with a fresh movie read from it; closed with the movie disposed
// unless the movie is taken.
struct FreshMovie {
    int16_t ref = 0;
    bool open = false;
    qt::Movie movie = nullptr;
    int16_t resId = 0;

    explicit FreshMovie(const QtImportPrivate& file) {
        qt::FSSpec location;
        if (qt::NativePathNameToFSSpec(file.path, &location) != qt::noErr ||
            qtOpenMovieFile(&location, &ref, qt::fsRdWrPerm) != qt::noErr)
            return;
        open = true;
        if (qtNewMovieFromFile(&movie, ref, &resId, nullptr, 0, nullptr) != qt::noErr) movie = nullptr;
    }
    ~FreshMovie() {
        qtDisposeMovie(movie);
        if (open) qtCloseMovieFile(ref);
    }
    // Saves the changed movie into its file.
    bool Save() { return qtUpdateMovieResource(movie, ref, resId, nullptr) == qt::noErr; }
    // The saved movie replaces the importer's open one: read again from the file as saved, with every
    // track it has now.
    void ReplaceOpen(QtImportPrivate& file) {
        qtDisposeMovie(movie);
        movie = nullptr;
        qtDisposeMovie(static_cast<qt::Movie>(file.movie));
        file.movie = nullptr;
        OpenMovie(file);
    }
};

} // namespace

int32_t SetMetaData(const host::ImportMetaDataRec* record) {
    if (record == nullptr || record->size < 0 || (record->size > 0 && record->data == nullptr))
        return host::kImportNoMemory;
    QtImportPrivate* file = PrivateOf(record->privateData);
    if (file == nullptr) return host::kImportNotAvailable;
    QtHandle item;
    if (item.handle == nullptr || qtSetHandleSize(item.handle, record->size) != qt::noErr)
        return host::kImportNoMemory;
    if (record->size > 0) std::memcpy(item.handle->bytes.data(), record->data, size_t(record->size));
    FreshMovie fresh(*file);
    if (fresh.movie == nullptr) return host::kImportNotAvailable;
    const qt::UserData userData = qtGetMovieUserData(fresh.movie);
    while (qtRemoveUserData(userData, record->key, 1) == qt::noErr) {
    }
    if (qtAddUserData(userData, item.handle, record->key) != qt::noErr || !fresh.Save())
        return host::kImportLibraryError;
    fresh.ReplaceOpen(*file);
    return host::kImportOk;
}

namespace {

void PutLe32(std::vector<char>& bytes, size_t at, uint32_t value) {
    byteorder::PutLE32(reinterpret_cast<uint8_t*>(bytes.data() + at), value);
}

// A text field of the record up to its terminator or its end.
std::string Field(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// Adds a text item of the field to the user data when the field is not empty.
void AddText(qt::UserData userData, const std::string& text, uint32_t type) {
    if (text.empty()) return;
    QtHandle handle;
    if (handle.handle == nullptr || qtSetHandleSize(handle.handle, int32_t(text.size())) != qt::noErr) return;
    std::memcpy(handle.handle->bytes.data(), text.data(), text.size());
    qtAddUserDataText(userData, handle.handle, type, 1, 0);
}

// A new time-code track of the start for the whole movie, replacing its first one; false when the text
// is no time code or the track cannot be made.
bool WriteTimeCode(qt::Movie movie, const std::string& start, const std::string& reel) {
    int32_t frame = 0, standard = 0;
    bool drop = false;
    if (!host::ParseTimecode(start.c_str(), &frame, &standard, &drop)) return false;
    if (const qt::Track old = TimeCodeTrack(movie); old.index != 0) qtDisposeMovieTrack(old);
    const int32_t tracks = qtGetMovieTrackCount(movie);
    const qt::TimeScale scale = qtGetMovieTimeScale(movie);
    const qt::TimeValue duration = qtGetMovieDuration(movie);
    const qt::Track track = qtNewMovieTrack(movie, 0, 0, 0);
    const qt::Media media = qtNewTrackMedia(track, qt::kTimeCodeMediaType, scale, nullptr, 0);
    if (media.index == 0 || duration <= 0) return false;
    qtSetTrackEnabled(track, true);
    const qt::MediaHandler handler = qtGetMediaHandler(media);
    qtTCSetTimeCodeFlags(handler, 0, 1); // the time code is not shown over the picture
    // The 34-byte description: scale, frame duration and frames a second of the standard.
    const uint32_t timeScale = standard == host::kTimecodePal    ? 25
                               : standard == host::kTimecodeFilm ? 24
                                                                 : 2997;
    const uint32_t frameDuration = standard == host::kTimecodeNtsc ? 100 : 1;
    const uint32_t fps = standard == host::kTimecodePal ? 25 : standard == host::kTimecodeFilm ? 24 : 30;
    QtHandle description, sample;
    if (description.handle == nullptr || sample.handle == nullptr ||
        qtSetHandleSize(description.handle, kTimeCodeDescriptionBytes) != qt::noErr ||
        qtSetHandleSize(sample.handle, 4) != qt::noErr)
        return false;
    std::vector<char>& d = description.handle->bytes;
    std::fill(d.begin(), d.end(), 0);
    PutLe32(d, 0, kTimeCodeDescriptionBytes);
    PutLe32(d, 4, qt::kTimeCodeMediaType);
    d[14] = 1; // data reference index
    PutLe32(d, 20, drop ? 1 : 0);
    PutLe32(d, 24, timeScale);
    PutLe32(d, 28, frameDuration);
    d[32] = char(fps);
    // The one sample: the start frame, big-endian.
    for (int i = 0; i < 4; ++i) sample.handle->bytes[size_t(i)] = char(uint32_t(frame) >> (24 - 8 * i));
    qtBeginMediaEdits(media);
    const bool added = qtAddMediaSample(media, sample.handle, 0, 4, duration, description.handle, 1, 0,
                                        nullptr) == qt::noErr;
    qtEndMediaEdits(media);
    if (!added) return false;
    qtInsertMediaIntoTrack(track, 0, 0, duration, 0x10000);
    for (int32_t i = 1; i <= tracks; ++i) {
        int32_t index = 0;
        qtAddTrackReference(qtGetMovieIndTrack(movie, i), track, qt::kTimeCodeMediaType, &index);
    }
    if (!reel.empty()) {
        QtHandle source;
        if (source.handle != nullptr && qtSetHandleSize(source.handle, int32_t(reel.size())) == qt::noErr) {
            std::memcpy(source.handle->bytes.data(), reel.data(), reel.size());
            qtTCSetSourceRef(handler, description.handle, source.handle);
        }
    }
    return true;
}

constexpr uint32_t kMpegMedia = 0x4D504547; // 'MPEG'

// The sound track of the movie as it is now: the first sound track, or an MPEG track (which holds the
// sound among its streams) whose volume is not 0; 0 for none.
int32_t ChooseSoundTrack(qt::Movie movie) {
    const int32_t tracks = qtGetMovieTrackCount(movie);
    for (int32_t i = 1; i <= tracks; ++i) {
        const qt::Track track = qtGetMovieIndTrack(movie, i);
        qt::OSType type = 0;
        qtGetMediaHandlerDescription(qtGetTrackMedia(track), &type, nullptr);
        if (type == qt::kSoundMediaType || (type == kMpegMedia && qtGetTrackVolume(track) != 0)) return i;
    }
    return 0;
}

} // namespace

int32_t SetTimeInfo(const host::ImportTimeInfoRec* record) {
    if (record == nullptr) return host::kImportNoMemory;
    QtImportPrivate* file = PrivateOf(record->privateData);
    if (file == nullptr) return host::kImportNoMemory;
    FreshMovie fresh(*file);
    if (fresh.movie == nullptr) return host::kImportOk; // nothing written
    const std::string start = Field(record->startTimecode, sizeof record->startTimecode);
    if (!start.empty()) WriteTimeCode(fresh.movie, start, Field(record->reelName, sizeof record->reelName));
    const qt::UserData userData = qtGetMovieUserData(fresh.movie);
    AddText(userData, Field(record->timeText, sizeof record->timeText), kTime);
    AddText(userData, Field(record->reelText, sizeof record->reelText), kReel);
    AddText(userData, Field(record->comment, sizeof record->comment), kComment);
    if (fresh.Save()) {
        fresh.ReplaceOpen(*file);
        // Tracks may have moved: the time-code track taken out went before them, the new one after. The
        // picture track is looked up by type at each use; the sound track's index is kept, so it is
        // chosen again when the file has sound.
        if (file->soundTrack != 0 && file->movie != nullptr)
            file->soundTrack = ChooseSoundTrack(static_cast<qt::Movie>(file->movie));
    }
    return host::kImportOk;
}

bool StartTimecode(qt::Track track, char (&text)[12], std::string& reel) {
    const qt::Media media = qtGetTrackMedia(track);
    int32_t frame = 0;
    qt::TimeCodeDef definition;
    qt::TimeCodeRecord start;
    qt::Handle source = nullptr;
    if (qtTCGetTimeCodeAtTime(qtGetMediaHandler(media), qtTrackTimeToMediaTime(0, track), &frame, &definition,
                              &start, &source) != qt::noErr)
        return false;
    const int32_t fps = definition.numFrames;
    // Above 25 frames a second the count of the track is taken as it is (drop frames skipped).
    if (fps <= 25) frame = fps * (start.hours * 3600 + start.minutes * 60 + start.seconds) + start.frames;
    const int32_t standard = fps == 25   ? host::kTimecodePal
                             : fps == 24 ? host::kTimecodeFilm
                                         : host::kTimecodeNtsc;
    std::memset(text, 0, sizeof text);
    host::FormatTimecode(frame, standard, (definition.flags & qt::tcDropFrame) != 0, text);
    reel.clear();
    if (source != nullptr) reel.assign(source->bytes.begin(), source->bytes.end());
    qtDisposeHandle(source);
    return true;
}

int32_t GetTimeInfo(host::ImportTimeInfoRec* record) {
    if (record == nullptr) return host::kImportNoMemory;
    QtImportPrivate* file = PrivateOf(record->privateData);
    if (file == nullptr) return host::kImportNoMemory;
    if (file->movie == nullptr && OpenMovie(*file) != qt::noErr) return host::kImportOk;
    auto* movie = static_cast<qt::Movie>(file->movie);
    int32_t answer = host::kImportNoTimecode;
    const qt::Track track = TimeCodeTrack(movie);
    char text[12] = {};
    std::string reel;
    if (track.index != 0 && StartTimecode(track, text, reel)) {
        std::memcpy(record->startTimecode, text, std::min(sizeof text, sizeof record->startTimecode));
        std::memcpy(record->reelName, reel.data(), std::min(reel.size(), sizeof record->reelName - 1));
        answer = host::kImportOk;
    }
    const qt::UserData userData = qtGetMovieUserData(movie);
    CopyItem(userData, kComment, record->comment, sizeof record->comment - 1);
    CopyItem(userData, kReel, record->reelText, sizeof record->reelText - 1);
    CopyItem(userData, kTime, record->timeText, sizeof record->timeText - 1);
    return answer;
}

int32_t GetMetaData(host::ImportMetaDataRec* record) {
    if (record == nullptr) return host::kImportNoMemory;
    QtImportPrivate* file = PrivateOf(record->privateData);
    if (file == nullptr) return host::kImportNotAvailable;
    if (file->movie == nullptr && OpenMovie(*file) != qt::noErr) return host::kImportNotAvailable;
    const qt::UserData userData = qtGetMovieUserData(static_cast<qt::Movie>(file->movie));
    if (userData == nullptr) return host::kImportNotAvailable;
    QtHandle item;
    if (item.handle == nullptr) return host::kImportNoMemory;
    if (qtGetUserData(userData, item.handle, record->key, 1) != qt::noErr) return host::kImportNotAvailable;
    const auto size = int32_t(item.handle->bytes.size());
    if (record->data != nullptr && record->size != 0) {
        // A buffer too small is left as it is, and so is the size the host gave.
        if (record->size < size) return host::kImportBufferTooSmall;
        if (size > 0) std::memcpy(record->data, item.handle->bytes.data(), size_t(size));
    }
    record->size = size;
    return host::kImportOk;
}

} // namespace kobrane
