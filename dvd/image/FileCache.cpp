// The imager's file cache: one temporary file of small forks, and the streams read from it.
#include "dvd/image/FileCache.h"

#include <cstdio>
#include <string>

#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/image/targets/TargetMessages.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "dvd/vocabulary/ImagerProgressMessages.h"

namespace Image {

namespace {

// Zero bytes at the start of the cache file (so that location 0 means "not cached").
constexpr int64_t kCacheHeadBytes = 1024;
// Read buffer of the streams handed out.
constexpr int32_t kCacheReadBuffer = 0x140000;
// Highest number of the cache file's name.
constexpr int kCacheLastName = 100;
// Progress is reported once the cache has grown this much beyond it.
constexpr int64_t kCacheProgressStep = 10240;
// Bytes copied at a time.
constexpr uint32_t kCacheCopyChunk = 65536;
// The write ring in front of the cache file: the forks of many small files reach it in few writes.
constexpr int32_t kCacheWriteBuffer = 0x100000;
// Open mode bits of a file's resource part.
constexpr int32_t kCacheResourceMode = 0x400;
constexpr int32_t kCachePreparingData = -1047;

// A stream over the fork of the file at `path`; a missing file is not created.
CountedPtr<rt_stream> OpenFork(const std::string& path, bool resource) {
    FileSpec file(path);
    if (!file.IsSet() || !file.Exists()) throw KV_X(kDomainKV, -16019, path);
    universal_file_rt_stream* stream = nullptr;
    try {
        stream =
            new universal_file_rt_stream(&file, kFileStreamRead, false, resource ? kCacheResourceMode : 0);
    } catch (const KV_X& error) {
        throw KV_X(kDomainKV, error.GetError(), path);
    }
    CountedPtr<rt_stream> holder(stream);
    if (const int32_t error = holder->GetError()) throw KV_X(kDomainKV, error, path);
    return holder;
}

} // namespace

FileCache::FileCache(TesmarStatus* status) {
    ownStatus_ = std::make_unique<TesmarStatus>();
    status_ = status != nullptr ? status : ownStatus_.get();
    if (status_ == nullptr) ThrowKVErr(kErrOutOfMemory);
}

FileCache::~FileCache() {
    ownStatus_.reset();
    lastDirect_.Release();
    cacheWriter_.Release();
    cacheReader_.Release();
    cacheFile_.Release();
    if (!cachePath_.empty()) {
        // The file was made by this cache alone; a failure leaves it for the next run's numbering.
        try {
            FileSpec own(cachePath_);
            if (own.Exists()) (void)own.Remove();
        } catch (const KV_X&) {
        }
    }
}

bool FileCache::IsDataCacheable(const DirEntry& entry) const {
    if (entry.GetIsStream()) return false;
    const uint64_t size = entry.GetRawSize();
    return size != 0 && size < threshold_;
}

bool FileCache::IsResourceCacheable(const DirEntry& entry) const {
    if (entry.GetIsStream()) return false;
    const uint64_t size = entry.GetResourceSize();
    return size != 0 && size < threshold_;
}

uint64_t FileCache::CachedBytes(const std::vector<DirEntryInfo>& entries) const {
    uint64_t total = 0;
    for (const DirEntryInfo& entry : entries) {
        if (entry.GetIsStream()) continue;
        if (IsDataCacheable(entry)) total += entry.GetRawSize();
        if (IsResourceCacheable(entry)) total += entry.GetResourceSize();
    }
    return total;
}

void FileCache::Build(std::vector<DirEntryInfo>& entries, const FileSpec& folder) {
    const uint64_t total = CachedBytes(entries);
    if (total == 0) return;
    FileSpec cache;
    for (int i = 0;; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "imager_temp_stream.v%d", i);
        cache = folder.GetChild(name);
        if (i > kCacheLastName) {
            ThrowTesmarMessageWithContext(targetmessages::Find(ImageBuilderMessages::kImageBuilderMessages,
                                                               targetmessages::kInternalSoftwareError),
                                          cache.GetPathNoThrow());
        }
        try {
            cache.CreateFile(); // exclusive: anything already there keeps its name
            break;
        } catch (const KV_X&) {
        }
    }
    cachePath_ = cache.GetPath();
    universal_file_rt_stream* file = nullptr;
    try {
        file = new universal_file_rt_stream(&cache, kFileStreamRead | kFileStreamWrite);
    } catch (const KV_X& error) {
        ThrowFileError(error.GetError(), cache);
    }
    cacheFile_ = CountedPtr<rt_stream>(file);
    if (const int32_t error = file->GetError()) ThrowFileError(error, cache);
    if (const int32_t error = file->SetSize(static_cast<int64_t>(total) + kCacheHeadBytes)) {
        ThrowFileError(error, cache);
    }
    cacheReader_ = CountedPtr<rt_stream>(new buffered_rt_stream(cacheFile_, kCacheReadBuffer, 0));
    std::vector<uint8_t> zeros(kCacheHeadBytes, 0);
    uint32_t written = 0;
    if (const int32_t error = cacheFile_->WriteAt(0, zeros.data(), uint32_t(zeros.size()), &written)) {
        ThrowFileError(error, cache);
    }
    cacheWriter_ = CountedPtr<rt_stream>(new buffered_rt_stream(cacheFile_, 0, kCacheWriteBuffer));
    if (const int32_t error = cacheWriter_->SetWritePos(kCacheHeadBytes)) ThrowFileError(error, cache);

    const int64_t savedTotal = status_->GetTotal();
    status_->SetMessage(
        targetmessages::Find(ImagerProgressMessages::kImagerProgressMessages, kCachePreparingData));
    status_->SetTotal(static_cast<int64_t>(total) + kCacheHeadBytes);
    for (DirEntryInfo& entry : entries) {
        if (entry.GetIsStream()) continue;
        if (IsDataCacheable(entry)) CopyFork(entry, false);
        // A cached data fork made the entry a stream: its resource fork stays in the file.
        if (IsResourceCacheable(entry)) CopyFork(entry, true);
    }
    const int32_t flushed = cacheWriter_->Flush();
    cacheWriter_.Release();
    if (flushed != 0) throw KV_X(kDomainKV, flushed, cachePath_);
    status_->SetTotal(savedTotal);
}

void FileCache::CopyFork(DirEntry& entry, bool resource) {
    const std::string path = entry.GetPathname();
    CountedPtr<rt_stream> source = OpenFork(path, resource);
    const int64_t position = cacheWriter_->GetWritePos();
    uint64_t remaining = resource ? entry.GetResourceSize() : entry.GetRawSize();
    std::vector<uint8_t> chunk(kCacheCopyChunk);
    while (remaining > 0) {
        const uint32_t want = static_cast<uint32_t>(std::min<uint64_t>(remaining, kCacheCopyChunk));
        uint32_t got = 0;
        int32_t error = source->Read(chunk.data(), want, &got);
        // A file shortened since the scan would shift every fork after it.
        if (error == 0 && got == 0) error = kStreamNoMoreData;
        if (error != 0) throw KV_X(kDomainKV, error, path);
        uint32_t written = 0;
        error = cacheWriter_->Write(chunk.data(), got, &written);
        if (error == 0 && written != got) error = kStreamNoMoreData;
        if (error != 0) throw KV_X(kDomainKV, error, cachePath_);
        remaining -= got;
    }
    if (resource) {
        entry.SetResourceForkCachedLocation(static_cast<uint64_t>(position));
    } else {
        entry.SetDataForkCachedLocation(static_cast<uint64_t>(position));
    }
    entry.SetIsStream(true);
    const int64_t at = cacheWriter_->GetWritePos();
    if (at > status_->GetProgress() + kCacheProgressStep) status_->SetProgress(at);
}

void FileCache::GetStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t, bool flag) {
    out = CountedPtr<rt_stream>();
    const uint64_t data = entry.GetDataForkCachedLocation();
    const uint64_t resource = entry.GetResourceForkCachedLocation();
    if (data == 0 && resource == 0) return;
    const uint64_t wanted = flag ? resource : data;
    if (wanted != 0) {
        if (!cacheReader_) ThrowKVErr(kErrOutOfMemory);
        if (const int32_t error = cacheReader_->SetReadPos(static_cast<int64_t>(wanted))) {
            throw KV_X(kDomainKV, error, cachePath_);
        }
        out = cacheReader_;
        return;
    }
    lastDirect_ = OpenFork(entry.GetPathname(), flag);
    out = CountedPtr<rt_stream>(new buffered_rt_stream(lastDirect_, kCacheReadBuffer, 0));
}

} // namespace Image
