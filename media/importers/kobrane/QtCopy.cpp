// Kobrane's file copy and move: the movie file copied or renamed, and the new file opened as the movie
// the importer keeps; failures leave the source open again and never delete the only copy.
#include "media/importers/kobrane/QtImport.h"

#include "media/quicktime/Yolvin.h"
#include "outside/host/Ivrane.h"
#include "outside/win32/files/Files.h"

#include <cstring>

namespace kobrane {

namespace {

void SetPath(QtImportPrivate& file, const char* path) {
    std::strncpy(file.path, path, sizeof file.path - 1);
    file.path[sizeof file.path - 1] = '\0';
}

void DisposeMovie(QtImportPrivate& file) {
    qtDisposeMovie(static_cast<qt::Movie>(file.movie));
    file.movie = nullptr;
}

} // namespace

int32_t CopyFile(host::ImportCopyFileRec* record) {
    if (record == nullptr) return host::kImportNoMemory;
    // The record's paths are the host's, ended within their fields.
    char source[sizeof record->sourcePath + 1] = {}, destination[sizeof record->destinationPath + 1] = {};
    std::memcpy(source, record->sourcePath, sizeof record->sourcePath);
    std::memcpy(destination, record->destinationPath, sizeof record->destinationPath);
    const bool move = record->move != 0;
    QtImportPrivate* file = PrivateOf(record->privateData);
    if (file == nullptr) {
        if (move) return host::kImportNoMemory;
        win32::CopyFileA(source, destination, false);
        return host::kImportOk;
    }
    if (file->movie == nullptr && OpenMovie(*file) != qt::noErr) return host::kImportCopyFailed;
    if (move) {
        DisposeMovie(*file);
        if (!win32::MoveFileExA(source, destination, 0)) {
            OpenMovie(*file); // nothing moved: the source is the movie again
            return host::kImportCopyFailed;
        }
    } else if (!win32::CopyFileA(source, destination, false)) {
        return host::kImportCopyFailed;
    }
    char previous[sizeof file->path];
    std::memcpy(previous, file->path, sizeof previous);
    DisposeMovie(*file);
    SetPath(*file, destination);
    if (OpenMovie(*file) != qt::noErr) {
        // The moved file is the only copy: it stays, and no movie is kept open.
        if (move) return host::kImportCopyFailed;
        host::HDelete(record->destinationVolume, record->destinationFolder, destination);
        std::memcpy(file->path, previous, sizeof previous);
        OpenMovie(*file);
        return host::kImportCopyFailed;
    }
    return host::kImportOk;
}

} // namespace kobrane
