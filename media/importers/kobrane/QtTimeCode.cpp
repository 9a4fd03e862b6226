// Kobrane's time code and text items: the start time code of the movie's time-code track with its reel
// name, the movie's comment, reel and time texts, and user-data items read by key.
#include "media/importers/kobrane/QtImport.h"

#include "media/quicktime/Yolvin.h"
#include "outside/host/Ivrane.h"

#include <algorithm>
#include <cstring>

namespace kobrane {

namespace {

constexpr uint32_t kComment = 0xA9434F4Du; // '©COM'
constexpr uint32_t kReel = 0xA952454Cu;    // '©REL'
constexpr uint32_t kTime = 0xA954494Du;    // '©TIM'

// Frees a QuickTime handle when it goes out of scope.
struct QtHandle {
    qt::Handle handle = qtNewHandle(0);
    ~QtHandle() { qtDisposeHandle(handle); }
};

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
    // The fresh movie replaces the importer's open one.
    void ReplaceOpen(QtImportPrivate& file) {
        qtDisposeMovie(static_cast<qt::Movie>(file.movie));
        file.movie = movie;
        movie = nullptr;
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

int32_t GetTimeInfo(host::ImportTimeInfoRec* record) {
    if (record == nullptr) return host::kImportNoMemory;
    QtImportPrivate* file = PrivateOf(record->privateData);
    if (file == nullptr) return host::kImportNoMemory;
    if (file->movie == nullptr && OpenMovie(*file) != qt::noErr) return host::kImportOk;
    auto* movie = static_cast<qt::Movie>(file->movie);
    int32_t answer = host::kImportNoTimecode;
    const qt::Track track = TimeCodeTrack(movie);
    if (track.index != 0) {
        const qt::Media media = qtGetTrackMedia(track);
        int32_t frame = 0;
        qt::TimeCodeDef definition;
        qt::TimeCodeRecord start;
        qt::Handle source = nullptr;
        if (qtTCGetTimeCodeAtTime(qtGetMediaHandler(media), qtTrackTimeToMediaTime(0, track), &frame,
                                  &definition, &start, &source) == qt::noErr) {
            const int32_t fps = definition.numFrames;
            // Above 25 frames a second the count of the track is taken as it is (drop frames skipped).
            if (fps <= 25)
                frame = fps * (start.hours * 3600 + start.minutes * 60 + start.seconds) + start.frames;
            const int32_t standard = fps == 25   ? host::kTimecodePal
                                     : fps == 24 ? host::kTimecodeFilm
                                                 : host::kTimecodeNtsc;
            char text[12] = {};
            host::FormatTimecode(frame, standard, (definition.flags & qt::tcDropFrame) != 0, text);
            std::memcpy(record->startTimecode, text, std::min(sizeof text, sizeof record->startTimecode));
            CopyText(source, record->reelName, sizeof record->reelName - 1);
            qtDisposeHandle(source);
            answer = host::kImportOk;
        }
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
