// The chunk file on disk through the Windows file calls: open, header and index, data movers,
// write-back and compaction.
#include "video/panzoom/importer/chunk/ChunkFile.h"

#include "outside/win32/files/Files.h"
#include "video/panzoom/importer/chunk/ChunkBytes.h"
#include "video/panzoom/importer/chunk/FxNode.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace panzoom {
namespace {

constexpr uint32_t kHeaderBytes = 16;
constexpr uint32_t kEntryBytes = 16;
constexpr uint32_t kCopyPiece = 1024;
constexpr uint8_t kMagic[4] = {'Z', 'C', 'L', 'A'};

void PackHeader(const ChunkFileHeader& header, uint8_t (&bytes)[kHeaderBytes]) {
    std::memcpy(bytes, kMagic, 4);
    PutChunkLe32(bytes + 4, header.indexOffset);
    PutChunkLe32(bytes + 8, header.entryCount);
    PutChunkLe32(bytes + 12, header.dataOffset);
}

bool SeekTo(win32::Handle file, uint64_t offset) {
    if (offset > 0xFFFFFFFFu) {
        return false;
    }
    return win32::SetFilePointerEx(file, static_cast<int64_t>(offset), nullptr, win32::kFileBegin);
}

bool WriteAll(win32::Handle file, const void* data, uint32_t length) {
    uint32_t written = 0;
    return win32::WriteFile(file, data, length, &written, nullptr) && written == length;
}

bool ReadAll(win32::Handle file, void* data, uint32_t length) {
    uint32_t read = 0;
    return win32::ReadFile(file, data, length, &read, nullptr) && read == length;
}

uint64_t SizeOf(win32::Handle file) {
    uint32_t high = 0;
    const uint32_t low = win32::GetFileSize(file, &high);
    if (low == win32::kInvalidFileSize && high == 0) {
        return 0;
    }
    return uint64_t{high} << 32 | low;
}

} // namespace

bool ChunkBackupPath(const char* path, char (&out)[260]) {
    const size_t length = std::strlen(path);
    size_t stem = length;
    for (size_t i = length; i > 0; --i) {
        const char c = path[i - 1];
        if (c == '\\' || c == '/' || c == ':') {
            break; // a dot of a folder name is not the file's extension
        }
        if (c == '.') {
            stem = i - 1;
            break;
        }
    }
    if (stem + 4 >= sizeof out) {
        return false;
    }
    std::memcpy(out, path, stem);
    std::memcpy(out + stem, ".BAK", 5);
    return true;
}

CChunkFile::~CChunkFile() {
    Shutdown();
}

int CChunkFile::Open(const char* path, uint32_t mode) {
    if (open_ || path == nullptr) {
        return 0;
    }
    char backup[260];
    const size_t length = std::strlen(path);
    if (length >= sizeof path_ || !ChunkBackupPath(path, backup)) {
        return 0;
    }
    std::memcpy(path_, path, length + 1);
    const bool readOnly = (mode & (kChunkOpenWrite | kChunkOpenCreate | kChunkOpenNew)) == 0;
    file_ = win32::kInvalidHandleValue;
    if ((mode & kChunkOpenNew) == 0) {
        if (readOnly) {
            file_ =
                win32::CreateFileA(path_, win32::kGenericRead, win32::kFileShareRead | win32::kFileShareWrite,
                                   nullptr, win32::kOpenExisting, win32::kFileFlagRandomAccess, nullptr);
        } else {
            file_ =
                win32::CreateFileA(path_, win32::kGenericRead | win32::kGenericWrite, win32::kFileShareRead,
                                   nullptr, win32::kOpenExisting, win32::kFileFlagRandomAccess, nullptr);
        }
    }
    if (file_ == win32::kInvalidHandleValue && !readOnly &&
        (mode & (kChunkOpenCreate | kChunkOpenNew)) != 0) {
        file_ = win32::CreateFileA(path_, win32::kGenericRead | win32::kGenericWrite, win32::kFileShareRead,
                                   nullptr, win32::kCreateAlways, win32::kFileFlagRandomAccess, nullptr);
        if (file_ != win32::kInvalidHandleValue) {
            header_ = ChunkFileHeader{};
            uint8_t bytes[kHeaderBytes];
            PackHeader(header_, bytes);
            if (!WriteAll(file_, bytes, kHeaderBytes)) {
                win32::CloseHandle(file_);
                file_ = win32::kInvalidHandleValue;
            }
        }
    }
    if (file_ == win32::kInvalidHandleValue) {
        return 0;
    }
    readOnly_ = readOnly;
    open_ = true;
    if (!ReadIndex() || !OpenRoot()) {
        flags_ = 0; // nothing of a refused file is written back
        CChunkStore::Close();
        win32::CloseHandle(file_);
        file_ = win32::kInvalidHandleValue;
        return 0;
    }
    return 1;
}

bool CChunkFile::ReadIndex() {
    uint8_t bytes[kHeaderBytes];
    fileSize_ = SizeOf(file_);
    if (!SeekTo(file_, 0) || !ReadAll(file_, bytes, kHeaderBytes) || std::memcmp(bytes, kMagic, 4) != 0) {
        return false;
    }
    header_.magic = GetChunkLe32(bytes);
    header_.indexOffset = GetChunkLe32(bytes + 4);
    header_.entryCount = GetChunkLe32(bytes + 8);
    header_.dataOffset = GetChunkLe32(bytes + 12);
    dataBytes_ = fileSize_ > header_.dataOffset ? fileSize_ - header_.dataOffset : 0;
    if (header_.entryCount == 0) {
        return true;
    }
    // The count a file declares must fit in the file before anything is allocated for it.
    const uint64_t indexBytes = uint64_t{header_.entryCount} * kEntryBytes;
    if (header_.indexOffset > fileSize_ || indexBytes > fileSize_ - header_.indexOffset ||
        header_.entryCount > static_cast<uint32_t>(INT32_MAX)) {
        return false;
    }
    std::vector<uint8_t> raw;
    try {
        raw.resize(static_cast<size_t>(indexBytes));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!ResizeIndex(header_.entryCount) || !SeekTo(file_, header_.indexOffset) ||
        !ReadAll(file_, raw.data(), static_cast<uint32_t>(indexBytes))) {
        return false;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        const uint8_t* p = raw.data() + i * kEntryBytes;
        entries_[i] = {static_cast<int32_t>(GetChunkLe32(p)), static_cast<int32_t>(GetChunkLe32(p + 4)),
                       GetChunkLe32(p + 8), GetChunkLe32(p + 12)};
    }
    firstFree_ = 0;
    return true;
}

bool CChunkFile::ReadData(int32_t index, void* buffer, uint32_t length) {
    if (!ValidIndex(index) || file_ == win32::kInvalidHandleValue) {
        return false;
    }
    const ChunkEntry& entry = entries_[static_cast<size_t>(index)];
    if (uint64_t{entry.offset} + length > dataBytes_) {
        return false; // data past the end of the file
    }
    return SeekTo(file_, uint64_t{header_.dataOffset} + entry.offset) && ReadAll(file_, buffer, length);
}

bool CChunkFile::WriteData(int32_t index, const void* data, uint32_t length) {
    if (!ValidIndex(index) || readOnly_ || file_ == win32::kInvalidHandleValue) {
        return false;
    }
    ChunkEntry& entry = entries_[static_cast<size_t>(index)];
    uint64_t offset = entry.offset;
    if (length > entry.size || uint64_t{entry.offset} + entry.size > dataBytes_) {
        // A block that grows goes to the end of the file; its old bytes become dead space. So does a
        // block whose recorded place lies outside the file's data (a damaged index): written there it
        // would stretch the file over the gap, up to 4 GB, and the compacting close would copy it all.
        if (fileSize_ < header_.dataOffset) {
            return false;
        }
        offset = fileSize_ - header_.dataOffset;
    }
    if (offset + length > 0xFFFFFFFFu || !SeekTo(file_, header_.dataOffset + offset) ||
        !WriteAll(file_, data, length)) {
        return false;
    }
    fileSize_ = std::max(fileSize_, header_.dataOffset + offset + length);
    dataBytes_ = fileSize_ - header_.dataOffset;
    if (offset != entry.offset || length != entry.size) {
        entry.offset = static_cast<uint32_t>(offset);
        entry.size = length;
        flags_ |= kChunkIndexChanged | kChunkDeadSpace;
    }
    return true;
}

void CChunkFile::ReleaseData(int32_t index) {
    if (ValidIndex(index) && entries_[static_cast<size_t>(index)].size != 0) {
        flags_ |= kChunkDeadSpace;
    }
}

bool CChunkFile::WriteIndexAt(win32::Handle file, uint32_t offset) {
    std::vector<uint8_t> raw(entries_.size() * kEntryBytes);
    for (size_t i = 0; i < entries_.size(); ++i) {
        uint8_t* p = raw.data() + i * kEntryBytes;
        PutChunkLe32(p, static_cast<uint32_t>(entries_[i].type));
        PutChunkLe32(p + 4, static_cast<uint32_t>(entries_[i].owner));
        PutChunkLe32(p + 8, entries_[i].offset);
        PutChunkLe32(p + 12, entries_[i].size);
    }
    return SeekTo(file, offset) && WriteAll(file, raw.data(), static_cast<uint32_t>(raw.size()));
}

void CChunkFile::WriteBack() {
    while (!entries_.empty() && entries_.back().type == kChunkFree) {
        entries_.pop_back();
    }
    header_.entryCount = static_cast<uint32_t>(entries_.size());
    const uint64_t indexEnd = uint64_t{header_.indexOffset} + kEntryBytes * uint64_t{header_.entryCount};
    if ((flags_ & kChunkDeadSpace) != 0 || indexEnd > header_.dataOffset) {
        Rewrite();
        return;
    }
    uint8_t bytes[kHeaderBytes];
    PackHeader(header_, bytes);
    if (SeekTo(file_, 0) && WriteAll(file_, bytes, kHeaderBytes)) {
        WriteIndexAt(file_, header_.indexOffset);
    }
}

bool CChunkFile::Rewrite() {
    char temporary[260];
    if (!ChunkBackupPath(path_, temporary)) {
        return false;
    }
    ChunkFileHeader header = header_;
    header.indexOffset = kHeaderBytes;
    header.dataOffset = kHeaderBytes + kEntryBytes * header.entryCount;
    win32::Handle out = win32::CreateFileA(temporary, win32::kGenericRead | win32::kGenericWrite, 0, nullptr,
                                           win32::kCreateAlways, win32::kFileFlagRandomAccess, nullptr);
    if (out == win32::kInvalidHandleValue) {
        return false;
    }
    std::vector<ChunkEntry> moved = entries_;
    bool ok = SeekTo(out, header.dataOffset);
    uint64_t total = 0;
    uint8_t piece[kCopyPiece];
    for (size_t i = 0; ok && i < moved.size(); ++i) {
        ChunkEntry& entry = moved[i];
        if (!ChunkTypeHasData(entry.type)) {
            continue;
        }
        ok = uint64_t{entry.offset} + entry.size <= dataBytes_ &&
             total + entry.size <= 0xFFFFFFFFu - header.dataOffset &&
             SeekTo(file_, uint64_t{header_.dataOffset} + entry.offset);
        for (uint32_t done = 0; ok && done < entry.size;) {
            const uint32_t n = std::min(kCopyPiece, entry.size - done);
            ok = ReadAll(file_, piece, n) && WriteAll(out, piece, n);
            done += n;
        }
        entry.offset = static_cast<uint32_t>(total);
        total += entry.size;
    }
    if (ok) {
        std::swap(moved, entries_);
        uint8_t bytes[kHeaderBytes];
        PackHeader(header, bytes);
        ok = WriteIndexAt(out, header.indexOffset) && SeekTo(out, 0) && WriteAll(out, bytes, kHeaderBytes) &&
             win32::FlushFileBuffers(out) && win32::FlushFileBuffers(file_);
        std::swap(moved, entries_);
    }
    win32::CloseHandle(out);
    if (!ok) {
        win32::DeleteFileA(temporary); // the old file stays as it was
        return false;
    }
    win32::CloseHandle(file_);
    file_ = win32::kInvalidHandleValue;
    if (!win32::DeleteFileA(path_) || !win32::MoveFileExA(temporary, path_, 0)) {
        return false; // the compacted file stays under the ".BAK" name
    }
    header_ = header;
    flags_ = 0;
    return true;
}

void CChunkFile::Close() {
    if (open_ && file_ != win32::kInvalidHandleValue && !readOnly_ && (flags_ & kChunkIndexChanged) != 0) {
        WriteBack();
    }
    if (file_ != win32::kInvalidHandleValue) {
        win32::CloseHandle(file_);
        file_ = win32::kInvalidHandleValue;
    }
    CChunkStore::Close();
}

} // namespace panzoom
