// Copying files and folder trees through two channels, and whole-file read, write, replace and
// versioned copy.
#include "dvd/files/FileCopy.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

#include "dvd/files/FileChannel.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/files/api/fsapi/BaseDirEntry.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/WinFileChannel.h"
#include "dvd/platform/io/Status.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/win32/StackWalk.h"

namespace {

// Volume features: resource parts of files; entry information CopyInfoFrom can carry.
constexpr uint32_t kResourceFeature = 0x100;
constexpr uint32_t kEntryInfoFeature = 0x1000;
// "No room on disk".
constexpr int32_t kNoRoomOnDisk = -16037;
// Read-only attribute bit.
constexpr uint32_t kReadOnlyAttribute = 0x20;
// The copy buffer of the engine: 64 KiB chunks in 65600 bytes whose start is moved up to the
// next multiple of 64.
constexpr uint32_t kChunk = 0x10000;
constexpr size_t kChunkBuffer = 65600;
constexpr uintptr_t kChunkAlignment = 64;
// Used when the caller gives no buffer.
constexpr uint32_t kFallbackBuffer = 1024;
// Status messages hold at most this many characters of the source path.
constexpr int32_t kMessageLength = 80;
constexpr int32_t kCopyListBatch = 64;
// Files this long or longer cannot be read whole.
constexpr uint64_t kLargestWholeFile = uint64_t{1} << 31;
// File names of versioned copies are cut to this many characters.
constexpr size_t kVersionedNameLength = 31;
// Bytes the kernel copies between two looks at the status (its progress and a cancel).
constexpr uint64_t kKernelCopyPiece = uint64_t{64} << 20;
// "Illegal argument": a copy of a file onto itself.
constexpr int32_t kCopyOntoItself = -16022;
// Open mode of the local back ends: read the data part, sharing the file with no other channel.
// Other back ends refuse the mode, and the check that uses it then finds nothing.
constexpr uint32_t kDataReadUnshared = 0x210;

// The 64-byte aligned chunk buffer on the heap; a failed allocation throws KV_X ('KVer', 1).
class ChunkBuffer {
public:
    ChunkBuffer() : storage_(new (std::nothrow) uint8_t[kChunkBuffer]) {
        if (storage_ == nullptr) ThrowKVErr(1);
    }
    ChunkBuffer(const ChunkBuffer&) = delete;
    ChunkBuffer& operator=(const ChunkBuffer&) = delete;

    void* chunk() const {
        const auto at = reinterpret_cast<uintptr_t>(storage_.get());
        return storage_.get() + ((kChunkAlignment - at % kChunkAlignment) % kChunkAlignment);
    }

private:
    std::unique_ptr<uint8_t[]> storage_;
};

// The names of a full path (as an entry reports it: absolute, without "." or "..") in the form
// the volumes compare them: ASCII letters in upper case.
std::vector<std::string> ComparableNames(const std::string& path) {
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        std::string name = path.substr(start, end - start);
        start = end + 1;
        if (name.empty()) continue;
        for (char& c : name) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        names.push_back(std::move(name));
    }
    return names;
}

// The destination is the source itself or lies below it: a copy would read what it writes
// (a folder copy would recurse into its own output, a file copy truncate its source first).
// Throws FileError `code` for the destination.
void RefuseCopyIntoItself(const FileSpec& source, const FileSpec& destination, int32_t code) {
    const std::vector<std::string> from = ComparableNames(source.GetPath());
    const std::vector<std::string> to = ComparableNames(destination.GetPath());
    if (from.empty() || to.size() < from.size()) return;
    for (size_t i = 0; i < from.size(); ++i) {
        if (from[i] != to[i]) return;
    }
    ThrowFileError(code, destination);
}

FsChannelHandle OpenPart(const FsHandle& file, int32_t mode) {
    FsHandle handle(file);
    FsChannelHandle channel;
    uint32_t granted = static_cast<uint32_t>(mode);
    if (const int32_t rc = handle.open(&granted, channel)) ThrowFileError(rc, FileSpec(file));
    return channel;
}

// Whether the file can be opened for reading while no other channel has it open; quietly.
bool OpensUnshared(const FileSpec& file) {
    FsHandle handle(file.GetHandle());
    BASE_DIR_ENTRY* const entry = handle.get();
    if (entry == nullptr) return false;
    const bool wasQuiet = entry->isQuiet();
    entry->setQuiet(true);
    uint32_t mode = kDataReadUnshared;
    FsChannelHandle probe;
    const int32_t rc = handle.open(&mode, probe);
    entry->setQuiet(wasQuiet);
    if (rc != kFsNoError || probe.empty()) return false;
    probe.close();
    return true;
}

// Refuses, before anything is written, a copy whose destination is the source file itself under
// another name (another letter case on a drive that ignores case, a second drive over the same
// folder, a second link): setting the destination's length to 0 would empty the source. Files are
// compared by the layer's sharing rules, which know a file by its identity and not by its name:
// while the source is held open, a channel that shares with nobody cannot be opened on the source
// itself. Such an open can also fail because somebody else holds the destination open; it is tried
// again with the source closed, and only a failure that goes away with the source counts. Throws
// FileError -16022 for the destination.
void RefuseCopyOntoItself(const FileSpec& source, const FileSpec& destination) {
    if (!destination.IsFile()) return;
    FsChannelHandle held;
    {
        FsHandle handle(source.GetHandle());
        uint32_t mode = static_cast<uint32_t>(kFileOpenDataRead);
        // A source that cannot be opened fails the copy later, as it always did.
        if (handle.empty() || handle.open(&mode, held) != kFsNoError || held.empty()) return;
    }
    const bool opened = OpensUnshared(destination);
    held.close();
    held.reset();
    if (!opened && OpensUnshared(destination)) ThrowFileError(kCopyOntoItself, destination);
}

} // namespace

void CopyFork(const FsHandle& source, const FsHandle& destination, void* buffer, uint32_t bufferSize,
              int32_t sourceMode, int32_t destinationMode, TesmarStatus* status) {
    if (buffer == nullptr || bufferSize == 0) ThrowFileError(kFsParameterError, FileSpec(source));

    FsChannelHandle in = OpenPart(source, sourceMode);
    FsChannelHandle out = OpenPart(destination, destinationMode);

    uint64_t length = 0;
    if (const int32_t rc = in.getEof(&length)) ThrowFileError(rc, FileSpec(source));
    if (const int32_t rc = out.setEof(length)) ThrowFileError(rc, FileSpec(destination));

    // The kernel copies the bytes where it can (a clone of the extents, or its own file copy) in
    // pieces; the status hears of them as it would of the buffer's reads, a buffer's worth at a time
    // with a look at its cancel after each. The buffer then goes on from the last whole buffer's
    // worth the kernel copied (from the start where it copies nothing): the rest of the file, less
    // than a buffer when the kernel copied it all, and whatever the kernel did not reach.
    uint64_t kernel = 0;
    uint64_t reported = 0;
    while (kernel < length) {
        const uint64_t piece = std::min(length - kernel, kKernelCopyPiece);
        uint64_t copied = 0;
        const int32_t rc = CopyChannelBytes(in, kernel, out, kernel, piece, &copied, nullptr);
        if (rc == kFsNotImplemented) break;
        if (rc != kFsNoError) ThrowFileError(rc, FileSpec(destination));
        kernel += copied;
        for (; status != nullptr && reported + bufferSize <= kernel; reported += bufferSize) {
            status->SetProgress(status->GetProgress() + bufferSize);
            status->CheckCancel();
        }
        if (copied < piece) break;
    }
    reported = kernel / bufferSize * bufferSize;

    int64_t start = static_cast<int64_t>(reported);
    if (const int32_t rc = in.setPos(&start, 0)) throw KV_X(kDomainFile, rc, FsErrorName(rc));
    start = static_cast<int64_t>(reported);
    if (const int32_t rc = out.setPos(&start, 0)) throw KV_X(kDomainFile, rc, FsErrorName(rc));

    uint32_t count = 0;
    do {
        count = 0;
        if (const int32_t rc = in.read(buffer, bufferSize, &count, 0, nullptr))
            ThrowFileError(rc, FileSpec(source));
        if (status != nullptr) {
            status->SetProgress(status->GetProgress() + count);
            status->CheckCancel();
        }
        if (count != 0) {
            if (const int32_t rc = out.write(buffer, count, 0, nullptr))
                ThrowFileError(rc, FileSpec(destination));
        }
    } while (count == bufferSize);

    if (const int32_t rc = in.close()) ThrowFileError(rc, FileSpec(source));
    if (const int32_t rc = out.close()) ThrowFileError(rc, FileSpec(destination));
}

void CopyFile(const FileSpec& source, const FileSpec& destination, void* buffer, uint32_t bufferSize,
              bool checkSpace, TesmarStatus* status) {
    RefuseCopyIntoItself(source, destination, kCopyOntoItself);
    TesmarStatus own;
    if (status == nullptr) status = &own;
    uint8_t fallback[kFallbackBuffer];
    if (buffer == nullptr) {
        buffer = fallback;
        bufferSize = kFallbackBuffer;
    }

    FileSpec target(destination);
    if (!target.Exists()) {
        target.CreateFile();
    } else {
        RefuseCopyOntoItself(source, target);
    }
    target.SetSize(0);

    const uint64_t dataSize = source.GetSize();
    const bool resourceParts =
        source.VolumeSupports(kResourceFeature) && target.VolumeSupports(kResourceFeature);
    const uint64_t resourceSize = resourceParts ? source.GetResourceSize() : 0;

    if (status->GetTotal() == 0) status->SetTotal(static_cast<int64_t>(dataSize + resourceSize));
    if (status->GetMessageText().empty())
        status->SetMessageText(ElideMiddle(source.GetPath(), kMessageLength));

    if (checkSpace && dataSize + resourceSize > target.GetVolumeFreeSpace())
        ThrowFileError(kNoRoomOnDisk, target);

    CopyFork(source.GetHandle(), target.GetHandle(), buffer, bufferSize, kFileOpenDataRead,
             kFileOpenDataWrite, status);
    if (resourceSize != 0) {
        CopyFork(source.GetHandle(), target.GetHandle(), buffer, bufferSize, kFileOpenResourceRead,
                 kFileOpenResourceWrite, status);
    }

    if (target.VolumeSupports(kEntryInfoFeature)) {
        target.CopyInfoFrom(source);
        target.SetAttributes(target.GetAttributes() & ~kReadOnlyAttribute);
    }
}

void CopyFolder(const FileSpec& source, const FileSpec& destination, void* buffer, uint32_t bufferSize,
                bool checkSpace, TesmarStatus* status) {
    if (!source.IsFolder()) {
        CopyFile(source, destination, buffer, bufferSize, checkSpace, status);
        return;
    }
    RefuseCopyIntoItself(source, destination, kFsParameterError);
    TesmarStatus own;
    if (status == nullptr) status = &own;
    if (status->GetTotal() == 0) status->SetTotal(static_cast<int64_t>(source.GetTotalSize(true)));

    FileSpec target(destination);
    if (!target.Exists()) target.CreateFolder();

    const AutoUpdateScope scope(source);
    // The batches continue one search of the folder instead of each listing it from the start.
    const FsEnumerationHold held(source.GetHandle());
    std::vector<FileSpec> batch;
    int32_t cursor = 0;
    int32_t count = 0;
    do {
        count = kCopyListBatch;
        source.GetEntries(batch, cursor, count);
        for (const FileSpec& entry : batch) {
            // A link is not copied, neither as a link nor as what it points to: that lies outside
            // the tree (and may hold the tree itself), and GetTotalSize counts nothing for it.
            if (entry.IsLink()) continue;
            FileSpec child = target.GetChild(entry.GetName());
            if (entry.IsFolder()) {
                CopyFolder(entry, child, buffer, bufferSize, checkSpace, status);
            } else {
                if (child.Exists()) child.Remove();
                CopyFile(entry, child, buffer, bufferSize, checkSpace, status);
            }
        }
    } while (count == kCopyListBatch);
}

void CopyFileWithStatus(const FileSpec& source, const FileSpec& destination, TesmarStatus* status) {
    const ChunkBuffer buffer;
    CopyFile(source, destination, buffer.chunk(), kChunk, true, status);
}

void CopyFolderWithStatus(const FileSpec& source, const FileSpec& destination, TesmarStatus* status) {
    const ChunkBuffer buffer;
    CopyFolder(source, destination, buffer.chunk(), kChunk, true, status);
}

void FileSpec::CopyFrom(const FileSpec& source) {
    const ChunkBuffer buffer;
    if (source.IsFolder()) {
        CopyFolder(source, *this, buffer.chunk(), kChunk, true, nullptr);
    } else {
        CopyFile(source, *this, buffer.chunk(), kChunk, true, nullptr);
    }
}

void GetBinaryFileData(const FileSpec& spec, std::unique_ptr<uint8_t[]>& data, uint32_t& size) {
    data.reset();
    size = 0;
    FileChannel channel;
    spec.Open(channel, kFileOpenRead);
    channel.SetPos(0, 0);
    const auto length = static_cast<uint64_t>(channel.GetEof());
    if (length >= kLargestWholeFile) throw std::range_error("GetBinaryFileData: File too big!");
    const auto wanted = static_cast<uint32_t>(length);
    std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[wanted == 0 ? 1 : wanted]());
    if (bytes == nullptr) ThrowKVErr(1);
    uint32_t read = 0;
    if (wanted != 0) channel.Read(bytes.get(), wanted, &read);
    channel.Close();
    data = std::move(bytes);
    size = wanted;
}

void WriteFileData(const FileSpec& spec, const void* data, uint32_t length) {
    FileChannel channel;
    spec.Open(channel, kFileOpenWrite);
    channel.SetPos(0, 0);
    channel.Write(data, length);
    channel.Close();
}

FileSpec ReplacementSibling(const FileSpec& spec) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%X-%X.tmp", unsigned(win32::CurrentProcessNumber()),
                  unsigned(win32::CurrentThreadNumber()));
    return FileSpec(spec.GetParentPath() + spec.GetName() + suffix);
}

void ReplaceFileData(const FileSpec& spec, const void* data, uint32_t length) {
    FileSpec temporary = ReplacementSibling(spec);
    try {
        if (!temporary.Exists()) temporary.CreateFile();
        {
            FileChannel channel;
            temporary.Open(channel, kFileOpenDataWrite);
            channel.SetEof(0);
            channel.SetPos(0, 0);
            const auto* bytes = static_cast<const uint8_t*>(data);
            for (uint32_t done = 0; done < length;) {
                const uint32_t piece = std::min(length - done, kChunk);
                channel.Write(bytes + done, piece);
                done += piece;
            }
            // On the disk before it takes the file's place, so that a system stop afterwards
            // cannot leave the file named but empty.
            channel.Flush();
            channel.Close();
        }
        MoveFileOver(temporary, spec);
    } catch (...) {
        try {
            temporary.Remove();
        } catch (...) {
            // The failure that brought us here is the one to report.
        }
        throw;
    }
}

std::string VersionedCopyPath(const std::string& path, int32_t version) {
    std::string target = path + ".v" + std::to_string(static_cast<int16_t>(version));
    const std::string name = GetFileNameTruncated(target, -1);
    if (name.size() <= kVersionedNameLength) return target;

    const size_t excess = name.size() - kVersionedNameLength;
    const std::string sourceName = GetFileNameTruncated(path, -1);
    const size_t period = sourceName.rfind('.');
    // Where the removed characters end: just before ".v", or just before the source's extension.
    size_t end = path.size();
    if (period != std::string::npos && period > excess) end = path.size() - sourceName.size() + period;
    target.erase(end - excess, excess);
    return target;
}

void SaveVersionedCopy(const std::string& path, int32_t version, TesmarStatus* status) {
    CopyFileWithStatus(FileSpec(path), FileSpec(VersionedCopyPath(path, version)), status);
}
