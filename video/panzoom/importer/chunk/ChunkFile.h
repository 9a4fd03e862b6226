// A chunk store kept in one disk file: header and index at the front, data behind them, compacted
// through a ".BAK" file when blocks have moved.
#pragma once

#include "outside/win32/files/Kernel.h"
#include "video/panzoom/importer/chunk/ChunkStore.h"

#include <cstdint>

namespace panzoom {

// Open modes: write, create when it cannot be opened, always create anew. None of them: read-only.
inline constexpr uint32_t kChunkOpenWrite = 1;
inline constexpr uint32_t kChunkOpenCreate = 2;
inline constexpr uint32_t kChunkOpenNew = 4;

// The 16-byte file header, all fields little-endian.
struct ChunkFileHeader {
    uint32_t magic = 0; // "ZCLA" as bytes
    uint32_t indexOffset = 16;
    uint32_t entryCount = 0;
    uint32_t dataOffset = 16;
};

class CChunkFile : public CChunkStore {
public:
    CChunkFile() = default;
    // Releases the root of a file still open and closes it when that did not.
    ~CChunkFile() override;

    // Non-zero on success. Refuses a path of 260 characters or more and one whose ".BAK" form does
    // not fit in 260 bytes; a wrong magic, a short header or an index that does not fit in the file.
    int Open(const char* path, uint32_t mode);

    int Kind() const override { return 1; }
    // Writes the index back when it changed (rewriting the file when blocks moved), then closes.
    void Close() override;
    bool ReadData(int32_t index, void* buffer, uint32_t length) override;
    bool WriteData(int32_t index, const void* data, uint32_t length) override;
    void ReleaseData(int32_t index) override;

    const ChunkFileHeader& Header() const { return header_; }

private:
    bool ReadIndex();
    void WriteBack();
    bool WriteIndexAt(win32::Handle file, uint32_t offset);
    // Copies every data block in index order into a new file and puts it in the old one's place.
    bool Rewrite();

    char path_[260] = {};
    ChunkFileHeader header_;
    win32::Handle file_ = win32::kInvalidHandleValue;
    uint64_t fileSize_ = 0;
};

// The compaction file of a path: everything from the last "." of its file name replaced by ".BAK"
// (".BAK" appended without one). False when the result does not fit in 260 bytes.
bool ChunkBackupPath(const char* path, char (&out)[260]);

} // namespace panzoom
