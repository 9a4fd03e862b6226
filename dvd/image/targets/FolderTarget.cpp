// The folder target: the linear image cut into the volume's files along the image's directory tree.
#include "dvd/image/targets/RealTimeTarget.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/streams/SimpleStreams.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/io/MultiFileStream.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "outside/win32/CodePages.h"

namespace {

constexpr int32_t kFolderChunkBytes = 262144;
// The write buffer of the stream over each file of the volume. The files are opened for writing
// only, so the stream gets no read buffer: a read-ahead could only fail.
constexpr int32_t kFolderFileBufferBytes = 65536;
constexpr uint32_t kFolderHiddenAttribute = 0x01;
// Deepest folder nesting taken from a tree; deeper trees are refused before any walk recurses.
constexpr size_t kFolderMaxDepth = 128;

[[noreturn]] void ThrowFolderInternalError(const std::string& path) {
    ThrowFileErrorMessageForPath(targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages,
                                                      targetmessages::kInternalSoftwareError),
                                 path);
}

// The 32-byte finder record of an entry: its "AVFinderInfo", cut or padded with zeros to 32 bytes.
void FolderFinderRecord(const Image::DirEntry& entry, uint8_t (&record)[32]) {
    const std::string stored = entry.GetAVFinderInfo();
    std::fill(std::begin(record), std::end(record), uint8_t{0});
    std::copy_n(stored.begin(), std::min(stored.size(), sizeof record), record);
}

// Entry found twice in the tree ("Duplicate File found").
constexpr int32_t kFolderDuplicateEntry = -27310;

// The path as a volume that ignores letter case matches it: its code-page text in 16-bit units, upper
// case by the platform's own rule (accented, Greek and Cyrillic letters too, not only ASCII).
std::u16string FoldedPath(const std::string& path) {
    std::u16string folded = Image::AnsiToWide(path);
    win32::CharUpperBuffW(folded.data(), static_cast<uint32_t>(folded.size()));
    return folded;
}

std::string FolderEntryName(const Image::DirEntry& entry) {
    std::string name;
    entry.GetName(&name);
    return name;
}

} // namespace

// One entry of the tree with its place on disk, in depth-first order.
struct FolderTarget::Placed {
    Image::DirEntry entry;
    std::string path; // full path in the target's folder
};

FolderTarget::FolderTarget(const Image::ImageSink& sink, const FileSpec& folder, const Image::DirEntry& root,
                           TesmarStatus* status, int32_t ringBytes)
    : RealTimeTarget(sink, status, ringBytes, kFolderChunkBytes) {
    if (!folder.IsSet() || !root.IsValid()) ThrowKVErr(kErrOutOfMemory);
    files_ = std::make_unique<multi_rt_stream>(true);
    if (const int32_t error = files_->GetError()) throw KV_X(kDomainTesmar, error);
    tree_ = std::make_unique<Image::DirEntry>();
    root.GetRoot(*tree_);
    gap_ = CountedPtr<null_rt_stream>(new null_rt_stream());
    folder_ = std::make_unique<FileSpec>(folder);
    CreateDataMover(files_.get());
}

FolderTarget::~FolderTarget() {
    DeleteDataMover(); // the mover writes into the files until it has ended
    CloseFiles();
}

std::string FolderTarget::DescribeDestination() const {
    return "the folder " + (volumeFolder_.empty() ? folder_->GetPathNoThrow() : volumeFolder_);
}

void FolderTarget::BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) {
    sectorSize_ = sectorSize;
    finished_ = false;
    RealTimeTarget::BeginImage(transferBytes, firstLayerBytes, sectorSize);
    BuildFileMap(transferBytes);
}

// The walk is iterative and collects folders and files with their paths in depth-first order. A name
// that would leave the folder, or a tree deeper than kFolderMaxDepth, throws 'DVer' -19024 naming the
// path, and so do overlapping extents; both before anything is created.
void FolderTarget::BuildFileMap(int64_t transferBytes) {
    const std::string rootName = FolderEntryName(*tree_);
    const std::string top = folder_->GetPath();
    if (!rootName.empty() && !IsPlainPathComponent(rootName))
        ThrowFolderInternalError(JoinPath(top, rootName));
    const std::string volumeTop = rootName.empty() ? top : JoinPath(top, rootName);

    // Collect first, sort once: each file is placed exactly once, in the order of its extent, the
    // first met in the tree first among equal extents (an empty file shares the next file's extent).
    std::vector<Placed> files;
    std::vector<std::string> folderPaths;
    std::vector<std::pair<Image::DirEntry, std::pair<std::string, size_t>>> pending;
    pending.push_back({*tree_, {volumeTop, 0}});
    // Paths folded to one case: the volume may ignore letter case, and two entries on one path
    // would make one file of both.
    std::set<std::u16string> folded;
    while (!pending.empty()) {
        auto [folderEntry, where] = std::move(pending.back());
        pending.pop_back();
        Image::DirEntryArray children = folderEntry.GetEntries();
        // Pushed in reverse so that the first child is walked first.
        std::vector<std::pair<Image::DirEntry, std::pair<std::string, size_t>>> folders;
        for (uint32_t i = 0; i < children.GetCount(); ++i) {
            Image::DirEntry child = children.GetAt(i);
            const std::string name = FolderEntryName(child);
            const std::string path = where.first + "\\" + name;
            if (!IsPlainPathComponent(name) || where.second + 1 > kFolderMaxDepth)
                ThrowFolderInternalError(path);
            if (!folded.insert(FoldedPath(path)).second)
                ThrowFileErrorMessageForPath(
                    targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages, kFolderDuplicateEntry),
                    path);
            if (child.GetIsDirectory()) {
                folderPaths.push_back(path);
                folders.push_back({child, {path, where.second + 1}});
            } else {
                files.push_back(Placed{child, path});
            }
        }
        // Depth first: a folder's files and folders come before those of its next sibling folder.
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) pending.push_back(std::move(*it));
    }

    std::stable_sort(files.begin(), files.end(), [](const Placed& a, const Placed& b) {
        return a.entry.GetExtent() < b.entry.GetExtent();
    });

    // The extents are checked before anything is created: an empty file takes no bytes of the image,
    // wherever its extent lies; every other file must start at or after the end of the one before it
    // and end within the image.
    int64_t checked = 0;
    for (const Placed& file : files) {
        const int64_t filePos = int64_t{sectorSize_} * file.entry.GetExtent();
        const uint64_t rawSize = file.entry.GetRawSize();
        if (rawSize == 0) continue;
        if (filePos < checked || rawSize > uint64_t(INT64_MAX) || int64_t(rawSize) > transferBytes - filePos)
            ThrowFolderInternalError(file.path);
        checked = filePos + int64_t(rawSize);
    }

    // Every folder of the tree, also one that holds no file (an image's AUDIO_TS is empty).
    for (const std::string& path : folderPaths) {
        FileSpec made(path);
        if (!made.Exists()) {
            made.CreateFolderTree();
            made.CreateFolder();
        }
    }

    int64_t position = 0;
    for (Placed& file : files) {
        const int64_t filePos = int64_t{sectorSize_} * file.entry.GetExtent();
        const uint64_t rawSize = file.entry.GetRawSize();
        if (volumeFolder_.empty()) volumeFolder_ = volumeTop;

        FileSpec spec(file.path);
        if (!spec.Exists()) spec.CreateFolderTree();
        if (rawSize != 0 && filePos != position) {
            if (const int32_t error = files_->AddStream(gap_.Get(), 0, filePos - position))
                throw KV_X(kDomainTesmar, error);
        }

        universal_file_rt_stream* stream = nullptr;
        try {
            stream = new universal_file_rt_stream(&spec, kFileStreamWrite | kFileStreamTruncate);
        } catch (const FileError&) {
            throw;
        } catch (const KV_X& error) {
            throw KV_X(kDomainTesmar, error.GetError(), file.path);
        }
        CountedPtr<rt_stream> held(stream);
        filePaths_.push_back(file.path);
        if (const int32_t error = stream->SetSize(int64_t(rawSize)))
            throw KV_X(kDomainTesmar, error, file.path);
        if (spec.VolumeSupports(kVolumeFeatureFinderInfo)) {
            uint8_t record[32];
            FolderFinderRecord(file.entry, record);
            if (const int32_t error = spec.GetHandle().setFinderInfo(record, nullptr))
                ThrowFileErrorForPath(error, file.path);
        }
        CountedPtr<buffered_rt_stream> buffered(new buffered_rt_stream(held, 0, kFolderFileBufferBytes));
        fileStreams_.push_back(held);
        bufferStreams_.push_back(buffered);
        if (rawSize != 0) {
            if (const int32_t error = files_->AddStream(buffered.Get(), 0, int64_t(rawSize)))
                throw KV_X(kDomainTesmar, error, file.path);
            mappedFiles_[filePos] = MappedFile{int64_t(rawSize), stream};
        }
        if (rawSize != 0) position = filePos + int64_t(rawSize);
    }
    if (transferBytes > position) {
        if (const int32_t error = files_->AddStream(gap_.Get(), 0, transferBytes - position))
            throw KV_X(kDomainTesmar, error);
    }
}

bool FolderTarget::CanPlaceFile(int64_t position, int64_t bytes) const {
    const auto found = mappedFiles_.find(position);
    return found != mappedFiles_.end() && found->second.bytes == bytes;
}

bool FolderTarget::PlaceFileBytes(int64_t position, universal_file_rt_stream& source, int64_t bytes) {
    const auto found = mappedFiles_.find(position);
    if (found == mappedFiles_.end() || found->second.bytes != bytes) return false;
    int64_t copied = 0;
    if (found->second.stream->CopyBytesFrom(source, 0, 0, bytes, &copied, nullptr) != kStreamOK ||
        copied != bytes)
        return false;
    // The file stream goes on at the segment after the file (the gap that pads its last sector, or
    // the next file); the file's own buffer was never written.
    return files_->Seek(position + bytes) == kStreamOK;
}

void FolderTarget::CloseFiles() {
    mappedFiles_.clear();
    if (files_ != nullptr) (void)files_->Clear();
    bufferStreams_.clear();
    fileStreams_.clear();
    // A file left behind, at its full length or cut to nothing, would pass for part of a disc; the
    // buffers and files are closed, so nothing writes into it again.
    if (!finished_) {
        for (const std::string& path : filePaths_) (void)FileSpec(path).Remove();
    }
    filePaths_.clear();
}

void FolderTarget::EndImage() {
    RealTimeTarget::EndImage();
    DeleteDataMover();
    // The last bytes of each file may still wait in its buffer: a failure to write them fails the build.
    int32_t flushError = 0;
    for (const CountedPtr<buffered_rt_stream>& buffered : bufferStreams_) {
        const int32_t error = buffered->Flush();
        if (flushError == 0) flushError = error;
    }
    finished_ = flushError == 0;
    CloseFiles();
    if (flushError != 0) throw KV_X(kDomainTesmar, flushError);
    ApplyAttributes();
}

void FolderTarget::Abort() {
    RealTimeTarget::Abort();
    DeleteDataMover();
    CloseFiles();
}

// The hidden flag of every entry and the modification date of every file, folder by folder. A
// failure to set them is written as "huh" and the next entry is handled; a folder that is missing
// throws 'DVer' -19024 with its path, which leaves the pass over the folder holding it (and EndImage
// for a folder of the root). Depth is bounded by the file map's limit.
static void ApplyFolderAttributes(Image::DirEntry& folderEntry, const std::string& folderPath, size_t depth) {
    Image::DirEntryArray children = folderEntry.GetEntries();
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        Image::DirEntry child = children.GetAt(i);
        const std::string name = FolderEntryName(child);
        const std::string path = folderPath + "\\" + name;
        if (!IsPlainPathComponent(name) || depth + 1 > kFolderMaxDepth) ThrowFolderInternalError(path);
        FileSpec spec(path);
        const bool exists = spec.Exists();
        const bool isFolder = child.GetIsDirectory();
        if (isFolder && !exists) ThrowFolderInternalError(path);
        if (!exists) continue;
        try {
            if (child.GetHidden()) spec.SetAttributes(kFolderHiddenAttribute);
            if (isFolder) {
                ApplyFolderAttributes(child, path, depth + 1);
            } else {
                spec.SetModifiedDate(static_cast<int32_t>(child.GetModifiedDate()));
            }
        } catch (...) {
            DebugStream() << "huh" << std::endl;
        }
    }
}

void FolderTarget::ApplyAttributes() {
    const std::string rootName = FolderEntryName(*tree_);
    const std::string top = folder_->GetPath();
    if (!rootName.empty() && !IsPlainPathComponent(rootName))
        ThrowFolderInternalError(JoinPath(top, rootName));
    ApplyFolderAttributes(*tree_, rootName.empty() ? top : JoinPath(top, rootName), 0);
}

void FolderTarget::RemoveVolumeFolder() {
    // Only ever the target's folder or the root entry's folder inside it (set by the file map).
    if (volumeFolder_.empty()) return;
    FileSpec(volumeFolder_).RemoveTree();
}
