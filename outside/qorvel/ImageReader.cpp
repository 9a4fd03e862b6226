// The recording library's reader import and ISO 9660 image reader. The image reader copies the volume
// into a temporary file and lists it with libiso9660; file bytes are then read through the import.
#include "outside/qorvel/ImageReader.h"

#include "outside/qorvel/FileSys.h"
#include "outside/qorvel/Layout.h"
#include "outside/qorvel/Library.h"

#include <cdio/iso9660.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace qorvel {

namespace {

constexpr int32_t kCdiPvdBlock = 16;
// Blocks the import asks of its reader at a time (one transfer of the drive).
constexpr int32_t kImportChunkBlocks = 32;
constexpr int32_t kCdiCopyChunkBlocks = 32;
// The root directory's record inside the primary volume descriptor.
constexpr size_t kCdiRootRecordAt = 156;
// Entries listed at most; a larger image is refused rather than held in memory.
constexpr size_t kCdiMaxEntries = 1000000;
constexpr uint32_t kCdiAttributeReadOnly = 0x01;
constexpr uint64_t kCdiUnixEpochFileTime = 116444736000000000ULL;

uint32_t ReadLe32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint64_t FileTimeOfTm(const struct tm& time) {
    struct tm copy = time;
    const time_t seconds = timegm(&copy);
    if (seconds == time_t(-1) || seconds < 0) return 0;
    return kCdiUnixEpochFileTime + uint64_t(seconds) * 10000000ULL;
}

// A text of the descriptor: `count` bytes from `at`, trailing spaces removed.
std::string DescriptorText(const uint8_t* pvd, size_t at, size_t count) {
    std::string text(reinterpret_cast<const char*>(pvd + at), count);
    const size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

struct CdiEntry {
    std::string path; // '\\' between names
    std::string isoName;
    uint32_t attributes = 0;
    uint32_t size = 0;
    uint32_t lsn = 0;
    uint64_t time = 0;
};

} // namespace

CCdxReaderImport::CCdxReaderImport(CCdxCDReader* reader, CCdxTOC* toc, int32_t session, int32_t track,
                                   CCdxLog* log)
    : reader_(reader), toc_(toc), session_(session), track_(track), log_(log) {}

CCdxReaderImport::~CCdxReaderImport() = default;

int CCdxReaderImport::Open(int32_t& blockSize, int32_t& blockOffset, int32_t& startAddress) {
    if (toc_ == nullptr) return 0;
    const int32_t start = toc_->TrackAddress(session_, track_);
    if (start < 0) return 0;
    start_ = start;
    open_ = true;
    blockSize = kBlockBytes;
    blockOffset = 0;
    startAddress = start;
    return 1;
}

int32_t CCdxReaderImport::Blocks() const {
    if (toc_ == nullptr || session_ < 0 || size_t(session_) >= toc_->sessions.size()) return -1;
    const std::vector<CCdxTrack>& tracks = toc_->sessions[size_t(session_)].tracks;
    if (track_ < 0 || size_t(track_) >= tracks.size()) return -1;
    return tracks[size_t(track_)].size > 0 ? tracks[size_t(track_)].size : -1;
}

int CCdxReaderImport::Read(void* buffer, int32_t address, int32_t blocks) {
    if (!open_ || reader_ == nullptr || buffer == nullptr || address < 0 || blocks <= 0 ||
        blocks > kMaxReadBlocks)
        return 0;
    if (int64_t(start_) + address + blocks > INT32_MAX) return 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    for (int32_t done = 0; done < blocks; done += kImportChunkBlocks) {
        const int32_t count = std::min(kImportChunkBlocks, blocks - done);
        if (reader_->ReadBlocks(uint32_t(start_ + address + done), count,
                                bytes + size_t(done) * size_t(kBlockBytes)) == 0)
            return 0;
    }
    return 1;
}

int CCdxReaderImport::Close() {
    const bool was = open_;
    open_ = false;
    return was ? 1 : 0;
}

struct CCdi::State {
    struct Find {
        size_t next = 0;
    };
    struct OpenFile {
        size_t entry = 0;
        uint32_t offset = 0;
    };

    CCdxReaderImport* import = nullptr;
    int32_t blockSize = 0;
    int32_t blockOffset = 0;
    uint8_t pvd[kBlockBytes] = {};
    std::vector<CdiEntry> entries;
    std::vector<std::unique_ptr<Find>> finds;
    std::vector<std::unique_ptr<OpenFile>> files;

    // Reads `count` image blocks from `block` on into out (count * kBlockBytes bytes).
    bool ReadBlocks(uint32_t block, uint32_t count, uint8_t* out) {
        std::vector<uint8_t> raw(size_t(blockSize) * count);
        if (import->Read(raw.data(), int32_t(block), int32_t(count)) == 0) return false;
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(out + size_t(i) * kBlockBytes,
                        raw.data() + size_t(i) * size_t(blockSize) + size_t(blockOffset), kBlockBytes);
        return true;
    }

    template <class Record>
    static bool Known(const std::vector<std::unique_ptr<Record>>& list, void* handle) {
        return std::any_of(list.begin(), list.end(), [handle](const auto& r) { return r.get() == handle; });
    }
    template <class Record> static void Forget(std::vector<std::unique_ptr<Record>>& list, void* handle) {
        list.erase(
            std::remove_if(list.begin(), list.end(), [handle](const auto& r) { return r.get() == handle; }),
            list.end());
    }

    void Fill(size_t index, CCdpFileData& entry) const {
        const CdiEntry& from = entries[index];
        entry = CCdpFileData();
        entry.timeCreation = entry.timeLastAccess = entry.timeLastWrite = from.time;
        CopyTextField(entry.name, from.path);
        CopyTextField(entry.nameIso, from.isoName);
        entry.attributes = int32_t(from.attributes);
        entry.index = int32_t(index);
        entry.order = int32_t(from.size);
        entry.position = int32_t(from.lsn);
    }

    // Lists the image held in the file at path; false when libiso9660 cannot or there are too many.
    bool List(const std::string& path) {
        iso9660_t* iso = iso9660_open(path.c_str());
        if (iso == nullptr) return false;
        bool ok = true;
        std::deque<std::string> folders{"/"};
        // A folder whose extent was listed already (a directory record pointing back up the tree) is
        // listed once: its entries appear, but it is not walked again.
        std::set<uint32_t> listedExtents{ReadLe32(pvd + kCdiRootRecordAt + 2)};
        while (ok && !folders.empty()) {
            const std::string folder = folders.front();
            folders.pop_front();
            CdioISO9660FileList_t* list = iso9660_ifs_readdir(iso, folder.c_str());
            if (list == nullptr) {
                ok = false;
                break;
            }
            for (CdioListNode_t* node = _cdio_list_begin(list); node != nullptr;
                 node = _cdio_list_node_next(node)) {
                const auto* stat = static_cast<const iso9660_stat_t*>(_cdio_list_node_data(node));
                const std::string raw = stat->filename;
                if (raw == "." || raw == ".." || raw.empty()) continue;
                if (entries.size() >= kCdiMaxEntries) {
                    ok = false;
                    break;
                }
                // The name without its version (";1") and without a trailing point, case kept.
                std::string plain = raw.substr(0, raw.find(';'));
                if (plain.size() > 1 && plain.back() == '.') plain.pop_back();
                CdiEntry entry;
                entry.isoName = raw;
                std::string relative = folder.substr(1) + plain;
                entry.attributes =
                    stat->type == iso9660_stat_s::_STAT_DIR ? kAttributeFolder : kCdiAttributeReadOnly;
                entry.size = stat->type == iso9660_stat_s::_STAT_DIR ? 0 : stat->size;
                entry.lsn = uint32_t(stat->lsn);
                entry.time = FileTimeOfTm(stat->tm);
                if (stat->type == iso9660_stat_s::_STAT_DIR && listedExtents.insert(entry.lsn).second)
                    folders.push_back("/" + relative + "/");
                std::replace(relative.begin(), relative.end(), '/', '\\');
                entry.path = relative;
                entries.push_back(entry);
            }
            iso9660_filelist_free(list);
        }
        iso9660_close(iso);
        return ok;
    }
};

CCdi::CCdi() = default;
CCdi::~CCdi() = default;

int CCdi::Initialize(CCdxReaderImport* import, int /*detectBaseAddress*/) {
    state_.reset();
    if (import == nullptr) return 0;
    auto state = std::make_unique<State>();
    state->import = import;
    int32_t start = 0;
    if (import->Open(state->blockSize, state->blockOffset, start) == 0) return 0;
    if (state->blockSize <= 0 || state->blockOffset < 0 || state->blockSize > 0x10000 ||
        state->blockOffset + int32_t(kBlockBytes) > state->blockSize)
        return 0;
    if (!state->ReadBlocks(kCdiPvdBlock, 1, state->pvd)) return 0;
    if (state->pvd[0] != 1 || std::memcmp(state->pvd + 1, "CD001", 5) != 0) return 0;
    uint32_t volumeBlocks = ReadLe32(state->pvd + 80);
    if (volumeBlocks <= uint32_t(kCdiPvdBlock) || volumeBlocks > kMaxImageBlocks) return 0;
    // The descriptor's claim is bounded by the track: blocks past its end are no part of the image.
    const int32_t trackBlocks = import->Blocks();
    if (trackBlocks >= 0 && uint32_t(trackBlocks) < volumeBlocks) volumeBlocks = uint32_t(trackBlocks);
    if (volumeBlocks <= uint32_t(kCdiPvdBlock)) return 0;

    std::string path = (std::filesystem::temp_directory_path() / "cdi-XXXXXX").string();
    const int descriptor = mkstemp(path.data());
    if (descriptor < 0) return 0;
    FILE* file = fdopen(descriptor, "wb");
    bool ok = file != nullptr;
    std::vector<uint8_t> chunk(size_t(kCdiCopyChunkBlocks) * kBlockBytes);
    for (uint32_t block = 0; ok && block < volumeBlocks; block += kCdiCopyChunkBlocks) {
        const uint32_t count = std::min<uint32_t>(kCdiCopyChunkBlocks, volumeBlocks - block);
        ok = state->ReadBlocks(block, count, chunk.data()) &&
             std::fwrite(chunk.data(), kBlockBytes, count, file) == count;
    }
    if (file != nullptr)
        ok = (std::fclose(file) == 0) && ok;
    else
        ::close(descriptor);
    ok = ok && state->List(path);
    std::remove(path.c_str());
    if (!ok) return 0;
    state_ = std::move(state);
    return 1;
}

int CCdi::Deinitialize() {
    const bool had = state_ != nullptr;
    state_.reset();
    return had ? 1 : 0;
}

int CCdi::GetInfo(CCdpImageData& image) const {
    if (state_ == nullptr) return 0;
    const uint8_t* pvd = state_->pvd;
    CopyTextField(image.system, DescriptorText(pvd, 8, 32));
    CopyTextField(image.volume, DescriptorText(pvd, 40, 32));
    CopyTextField(image.volumeSet, DescriptorText(pvd, 190, 128));
    CopyTextField(image.publisher, DescriptorText(pvd, 318, 128));
    CopyTextField(image.preparer, DescriptorText(pvd, 446, 128));
    CopyTextField(image.application, DescriptorText(pvd, 574, 128));
    CopyTextField(image.copyright, DescriptorText(pvd, 702, 37));
    CopyTextField(image.abstractFile, DescriptorText(pvd, 739, 37));
    CopyTextField(image.bibliography, DescriptorText(pvd, 776, 37));
    image.volumeSetSize = int32_t(uint32_t(pvd[120]) | uint32_t(pvd[121]) << 8);
    image.volumeNumber = int32_t(uint32_t(pvd[124]) | uint32_t(pvd[125]) << 8);
    std::memcpy(image.applicationUse, pvd + 883, sizeof image.applicationUse);
    return 1;
}

int CCdi::GetPVD(void* buffer) const {
    if (state_ == nullptr || buffer == nullptr) return 0;
    std::memcpy(buffer, state_->pvd, kBlockBytes);
    return 1;
}

void* CCdi::FindFirst(int32_t index, CCdpFileData& entry) {
    entry = CCdpFileData();
    if (state_ == nullptr || index < 0 || size_t(index) >= state_->entries.size()) return nullptr;
    state_->Fill(size_t(index), entry);
    state_->finds.push_back(std::make_unique<State::Find>(State::Find{size_t(index) + 1}));
    return state_->finds.back().get();
}

int CCdi::FindNext(void* find, CCdpFileData& entry) {
    entry = CCdpFileData();
    if (state_ == nullptr || !State::Known(state_->finds, find)) return 0;
    auto* record = static_cast<State::Find*>(find);
    if (record->next >= state_->entries.size()) return 0;
    state_->Fill(record->next++, entry);
    return 1;
}

int CCdi::FindClose(void* find) {
    if (state_ == nullptr || !State::Known(state_->finds, find)) return 0;
    State::Forget(state_->finds, find);
    return 1;
}

void* CCdi::Open(int32_t index) {
    if (state_ == nullptr || index < 0 || size_t(index) >= state_->entries.size()) return nullptr;
    if ((state_->entries[size_t(index)].attributes & kAttributeFolder) != 0) return nullptr;
    state_->files.push_back(std::make_unique<State::OpenFile>(State::OpenFile{size_t(index), 0}));
    return state_->files.back().get();
}

int CCdi::Read(void* file, void* buffer, uint32_t count, uint32_t* bytesRead) {
    if (bytesRead != nullptr) *bytesRead = 0;
    if (state_ == nullptr || buffer == nullptr || !State::Known(state_->files, file)) return 0;
    auto* open = static_cast<State::OpenFile*>(file);
    const CdiEntry& entry = state_->entries[open->entry];
    uint32_t done = 0;
    uint8_t block[kBlockBytes];
    while (done < count && open->offset < entry.size) {
        const uint32_t inBlock = open->offset % kBlockBytes;
        if (!state_->ReadBlocks(entry.lsn + open->offset / kBlockBytes, 1, block)) break;
        const uint32_t take = std::min({count - done, kBlockBytes - inBlock, entry.size - open->offset});
        std::memcpy(static_cast<uint8_t*>(buffer) + done, block + inBlock, take);
        done += take;
        open->offset += take;
    }
    if (bytesRead != nullptr) *bytesRead = done;
    return done > 0 ? 1 : 0;
}

int CCdi::Close(void* file) {
    if (state_ == nullptr || !State::Known(state_->files, file)) return 0;
    State::Forget(state_->files, file);
    return 1;
}

} // namespace qorvel
