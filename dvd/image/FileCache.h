// The imager's file cache: the small files of an image gathered into one temporary file before a
// device write, so that the write reads them from one sequential stream.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/image/DirEntryInfo.h"
#include "dvd/image/StreamLocator.h"
#include "dvd/platform/base/streams/CountedPtr.h"

class FileSpec;
class TesmarStatus;
class rt_stream;

namespace Image {

// The cache file holds 1,024 zero bytes, then the cached forks one after the other in list order.
// An entry's fork is cached when it is not a generated stream ("IsStream") and its size is above 0
// and below the threshold (131,072 bytes); its byte position goes into "data_fork_cached_location"
// or "resource_fork_cached_location" and the entry becomes "IsStream". Used on the build's thread.
//
// The cache file is named "imager_temp_stream.v<i>" for the first i (0 to 100) whose file can be
// created exclusively in the folder: a name that is taken, by a file, a folder or a link, is never
// deleted, opened or followed but passed over. The cache removes its own file when it is destroyed.
class FileCache : public StreamLocator {
public:
    // Threshold 0x20000; its own status object, used unless `status` (not owned) is given.
    explicit FileCache(TesmarStatus* status);
    ~FileCache() override;

    // Fills the cache from the entries (nothing when CachedBytes is 0), in `folder`. More than 101
    // names taken throws KV_X 'DVer' -19024 with the last name; a cache file that cannot be opened
    // or sized throws FileError 'MFer'. A source file that is missing, cannot be opened or holds
    // fewer bytes than its entry counts throws KV_X 'KVer' with the stream's code (-16019 missing,
    // -16072 short) and the file's path. Progress goes to the status object, its total restored.
    void Build(std::vector<DirEntryInfo>& entries, const FileSpec& folder);
    // `out` := a stream at the entry's cached fork, or over the file itself when only its other fork
    // is cached, or nothing when the entry has no cached fork (the caller asks the formatter).
    // `flag` asks for the resource fork; `value` is not used. A file that is missing or cannot be
    // opened throws KV_X 'KVer' with the code and the path.
    void GetStream(CountedPtr<rt_stream>& out, DirEntry& entry, uint32_t value, bool flag) override;

    // Bytes Build copies: the cacheable forks of the entries that are not streams.
    uint64_t CachedBytes(const std::vector<DirEntryInfo>& entries) const;
    bool IsDataCacheable(const DirEntry& entry) const;
    bool IsResourceCacheable(const DirEntry& entry) const;

    // The cache file's full path; "" before Build made one.
    const std::string& GetCachePath() const noexcept { return cachePath_; }

private:
    // Copies one fork of the entry to the end of the cache file and records where it went.
    void CopyFork(DirEntry& entry, bool resource);

    uint32_t threshold_ = 0x20000;
    CountedPtr<rt_stream> cacheFile_;
    CountedPtr<rt_stream> cacheWriter_; // a write ring over cacheFile_ while Build copies
    CountedPtr<rt_stream> cacheReader_;
    CountedPtr<rt_stream> lastDirect_;
    TesmarStatus* status_ = nullptr;
    std::unique_ptr<TesmarStatus> ownStatus_;
    std::string cachePath_;
};

} // namespace Image
