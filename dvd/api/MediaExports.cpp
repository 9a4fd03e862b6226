// The engine's exported C functions that add media files to a project and ask about their streams.
#include <cstring>
#include <string>

#include "dvd/api/DravelAPI.h"
#include "dvd/api/ExportSupport.h"
#include "dvd/files/FileSpec.h"
#include "dvd/model/DREditor.h"
#include "dvd/session/engine/DRTickler.h"
#include "dvd/session/engine/ExportFrame.h"
#include "dvd/session/engine/MediaActions.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

using DR_UTILITIES::RunFramed;
using DR_UTILITIES::RunStatusFramed;

namespace {

// Stream class kinds: the upper 16 bits of a stream's class type.
constexpr uint32_t kVideoKind = 0x1;
constexpr uint32_t kStillKind = 0x2;
constexpr uint32_t kAudioKind = 0x3;

// Runs `ask` on the selected stream, opened through a session-file manager over its entry.
template <typename Ask> void WithStream(DR_Project handle, const DR_MediaStream& selector, Ask ask) {
    // Needs a running frame: RootOf takes the project's lock, which is held until that frame ends.
    // The manager is declared before the stream, so it outlives it, and `ask` must not keep the
    // reference it is given.
    BasicSessionFileMgr manager(ExportSupport::RootOf(handle), ExportSupport::EntryName(selector));
    DVDStream stream;
    manager.OpenStreamByIndex(selector.stream, stream);
    ask(stream);
}

bool IsKind(DR_Project handle, DR_MediaStream selector, uint32_t kind) {
    // Stays false when the handle, entry or stream index fails, so a caller tells "another kind"
    // from "could not look" only by the last error.
    bool answer = false;
    RunFramed([&] {
        // The low 16 bits play no part: a class type of 0x00020005 shifts down to 0x2 and counts
        // as a still.
        WithStream(handle, selector, [&](DVDStream& s) { answer = (s.GetStreamClassType() >> 16) == kind; });
    });
    return answer;
}

// Copies an entry name with its zero into a 16-byte field; a longer name raises rather than spill.
void StoreName(const std::string& name, char (&field)[16]) {
    // The zero byte needs a place too: 15 characters fit, 16 raise.
    if (name.size() >= sizeof field)
        throw KV_X(kDomainKV, 2, "The media entry's name does not fit its record");
    std::memcpy(field, name.c_str(), name.size() + 1);
}

} // namespace

DR_API_EXPORT int32_t DR_AddMediaFile(DR_Project handle, DR_String* path, DR_MediaFileInfo* info,
                                      DR_ProgressCallback callback, uintptr_t userValue) {
    return RunStatusFramed([&] {
        if (info == nullptr) throw std::invalid_argument("no media record given");
        DREditor& root = ExportSupport::RootOf(handle);
        DR_Tickler tickler(callback, userValue);
        // Cleared before the path is checked, so a refused path or failed import leaves stream 0
        // here, while the name and stream count keep what the caller had.
        info->firstStream = 0;
        const FileSpec file = ExportSupport::FileOf(path);
        MediaActions::AddMediaFile(root, file, MediaActions::SessionLocationFor(file), tickler);
        uint32_t index = 0, count = 0;
        // The import's outcome is read back by looking the file up in the project, which gives the
        // entry's name, first stream and stream count.
        const std::string name = MediaActions::FindAddedMediaFile(root, file, index, count);
        // Built aside, so that a name too long raises before the caller's name is touched; the
        // copy then also zeroes the bytes behind the name.
        char field[16] = {};
        StoreName(name, field);
        std::memcpy(info->name, field, sizeof field);
        info->firstStream = name.empty() ? 0 : index;
        info->streamCount = name.empty() ? 0 : count;
    });
}

DR_API_EXPORT bool DR_HasTheMediaFileAdded(DR_Project handle, DR_String* path, DR_MediaFileInfo* info) {
    bool found = false;
    // Done ahead of the frame, so the name is empty after any failure, a bad handle included. A
    // null record is skipped here and reported inside.
    if (info != nullptr) info->name[0] = '\0';
    RunFramed([&] {
        if (info == nullptr) throw std::invalid_argument("no media record given");
        DREditor& root = ExportSupport::RootOf(handle);
        const FileSpec file = ExportSupport::FileOf(path);
        // The look-up is handed the caller's firstStream, so the record must be initialised before
        // the call; DR_SetJacketPicture passes a zeroed one.
        uint32_t index = info->firstStream, count = 0;
        const std::string name = MediaActions::FindAddedMediaFile(root, file, index, count);
        // Both numbers are written even when no entry is found; only the name and the result tell
        // whether they count.
        info->firstStream = index;
        info->streamCount = count;
        if (name.empty()) return;
        StoreName(name, info->name);
        found = true;
    });
    return found;
}

DR_API_EXPORT bool DR_IsVideo(DR_Project handle, DR_MediaStream stream) {
    return IsKind(handle, stream, kVideoKind);
}

DR_API_EXPORT bool DR_IsAudio(DR_Project handle, DR_MediaStream stream) {
    return IsKind(handle, stream, kAudioKind);
}

DR_API_EXPORT bool DR_IsStill(DR_Project handle, DR_MediaStream stream) {
    return IsKind(handle, stream, kStillKind);
}

DR_API_EXPORT double DR_GetMediaStreamDuration(DR_Project handle, DR_MediaStream stream) {
    // Also the answer when the stream cannot be opened.
    double seconds = 0.0;
    RunFramed([&] { WithStream(handle, stream, [&](DVDStream& s) { seconds = s.GetDuration(); }); });
    return seconds;
}

DR_API_EXPORT int32_t DR_SetLine21Data(DR_Project handle, DR_MediaStream stream, int32_t field1Value,
                                       DR_String* field1Path, uint32_t field1Start, int32_t field2Value,
                                       DR_String* field2Path, uint32_t field2Start) {
    return RunStatusFramed([&] {
        WithStream(handle, stream, [&](DVDStream& s) {
            // Both path records must be given, even if only one field is of interest: NarrowText
            // raises on a null one, and then neither field is set.
            s.SetLine21Data(field1Value, ExportSupport::NarrowText(field1Path), double(field1Start),
                            field2Value, ExportSupport::NarrowText(field2Path), double(field2Start));
        });
    });
}
