// The recording library's readers of an existing disc image: the reader import (blocks of one track
// of a disc, through an open reader), one file entry, and the ISO 9660 image reader over an import.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qorvel {

class CCdxCDReader;
class CCdxLog;
class CCdxTOC;
class CCdpImageData;

// One file entry found in an image. Times are FILETIME values.
struct CCdpFileData {
    static constexpr size_t kNameChars = 259;
    static constexpr size_t kNameIsoChars = 255;

    uint64_t timeCreation = 0;
    uint64_t timeLastAccess = 0;
    uint64_t timeLastWrite = 0;
    int16_t timeZone = 0;
    char name[kNameChars + 1] = {};       // path in the image, '\\' between names
    char nameIso[kNameIsoChars + 1] = {}; // the entry's ISO 9660 name
    int32_t attributes = 0;
    int32_t index = 0;    // position of the entry in the listing, from 0
    int32_t order = 0;    // bytes of the file
    int32_t position = 0; // first block of the file's data, image-relative
};

// The blocks of one track of a disc. Open answers the block size, the offset of the user data inside a
// block and the track's first block (from the TOC); Read copies `blocks` blocks of blockSize bytes from
// a block address relative to that start into a caller buffer, read through the reader; each answers 1
// on success. At most kMaxReadBlocks blocks a call.
class CCdxReaderImport {
public:
    static constexpr int32_t kBlockBytes = 2048;
    static constexpr int32_t kMaxReadBlocks = 0x8000;

public:
    CCdxReaderImport(CCdxCDReader* reader, CCdxTOC* toc, int32_t session, int32_t track, CCdxLog* log);
    CCdxReaderImport(const CCdxReaderImport&) = delete;
    CCdxReaderImport& operator=(const CCdxReaderImport&) = delete;
    virtual ~CCdxReaderImport();

    virtual int Open(int32_t& blockSize, int32_t& blockOffset, int32_t& startAddress);
    virtual int Read(void* buffer, int32_t address, int32_t blocks);
    virtual int Close();
    // The track's length in blocks as the TOC gives it; -1 when unknown (no TOC, no such track, or a
    // track whose length is not set).
    virtual int32_t Blocks() const;

protected:
    CCdxCDReader* reader_;
    CCdxTOC* toc_;
    int32_t session_;
    int32_t track_;
    CCdxLog* log_;
    int32_t start_ = 0;
    bool open_ = false;
};

// Reads an ISO 9660 image through a reader import. Handles are addresses of the reader's own records;
// they stay valid until FindClose / Close, Deinitialize or destruction.
class CCdi {
public:
    static constexpr uint32_t kBlockBytes = 2048;
    // Largest image the reader takes: 4 GiB of blocks.
    static constexpr uint32_t kMaxImageBlocks = 0x200000;

    CCdi();
    CCdi(const CCdi&) = delete;
    CCdi& operator=(const CCdi&) = delete;
    ~CCdi();

    // Opens the import, checks the volume descriptor at block 16 and lists the image's files; 1 on
    // success. Only the blocks that both the descriptor's volume size and the track hold are read: a
    // descriptor that claims more than the track holds costs nothing beyond the track. With detectBaseAddress
    // non-zero a volume found at the track's start is read relative to it (the only layout this reader
    // knows). 0 (and nothing kept) for a null import, a failed read, a missing descriptor or an image
    // libiso9660 cannot list.
    int Initialize(CCdxReaderImport* import, int detectBaseAddress);
    int Deinitialize();
    // Volume texts of the primary descriptor into image.
    int GetInfo(CCdpImageData& image) const;
    // Copies the 2048 bytes of the primary volume descriptor (block 16) to buffer.
    int GetPVD(void* buffer) const;
    // Starts a listing at entry index and fills entry; the find handle, or null when there is no
    // such entry.
    void* FindFirst(int32_t index, CCdpFileData& entry);
    // The next entry of a listing; 0 (entry left empty) past the last or for an unknown handle.
    int FindNext(void* find, CCdpFileData& entry);
    int FindClose(void* find);
    // Opens the file of entry index for reading; the file handle, or null.
    void* Open(int32_t index);
    // Reads up to count bytes of an open file into buffer; bytesRead gets the count read; 0 at the
    // end or for an unknown handle.
    int Read(void* file, void* buffer, uint32_t count, uint32_t* bytesRead);
    int Close(void* file);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace qorvel
