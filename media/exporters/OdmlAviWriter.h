// The AVI writer of the exporters: streams interleaved chunk by chunk in the order they are handed over,
// the AVI 1.0 index ('idx1') while the file fits one RIFF piece, and beyond that 'AVIX' pieces with a
// standard index per stream and piece, a super index per stream and the 'odml' header list. The headers
// are written last, into space reserved at the start of the file.
#pragma once

#include "outside/vfw/AviFile.h"
#include "outside/win32/files/Kernel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace exporters {

// Results of the writer (the platform's AVIERR_ codes).
inline constexpr int32_t kAviErrBadParam = int32_t(0x8004406A);
inline constexpr int32_t kAviErrFileWrite = int32_t(0x8004406E);
inline constexpr int32_t kAviErrFileOpen = int32_t(0x8004406F);
inline constexpr int32_t kAviErrUserAbort = int32_t(0x800440C6);
using vfw::kAviErrFileRead;
using vfw::kAviErrMemory;

// Flag of a chunk: a key frame (the legacy index's flag; the standard index marks the others).
inline constexpr uint32_t kAviKeyFrame = 0x10;
// The largest RIFF piece of a file that grows past one piece.
inline constexpr int64_t kAviPieceLimit = 0x80000000LL;
// Chunks a standard index holds before its stream reserves room for another.
inline constexpr int32_t kAviIndexCountdown = 4027;

// A chunk's two-character type, first character in the lowest byte ('dc' for video, 'wb' for audio).
inline constexpr uint16_t ChunkType(char a, char b) {
    return uint16_t(uint8_t(a) | uint8_t(b) << 8);
}

class OdmlAviWriter {
public:
    // pieceLimit: the size of one RIFF piece when the volume allows at least that much.
    explicit OdmlAviWriter(int64_t pieceLimit = kAviPieceLimit);
    ~OdmlAviWriter();
    OdmlAviWriter(const OdmlAviWriter&) = delete;
    OdmlAviWriter& operator=(const OdmlAviWriter&) = delete;

    // Creates the file (replacing one there). header.totalFrames is the frame count the caller expects,
    // which sizes the indexes; maxFileSize is the largest file the path's volume allows. Smaller than the
    // piece limit, it is the limit of the only piece.
    [[nodiscard]] int32_t Open(const std::string& path, const vfw::AviMainHeader& header,
                               int64_t maxFileSize);
    // At most 16 streams (kAviErrBadParam); the format is copied. Audio headers take their scale, sample
    // size and rate from the WAVEFORMATEX (block alignment, average bytes per second); video headers get
    // sample size 0, and rate 15 over 1 when either is 0.
    [[nodiscard]] int32_t AddStream(const vfw::AviStreamHeader& header, const std::vector<uint8_t>& format);
    // Writes one chunk of the stream (flags: kAviKeyFrame or 0). An empty audio chunk is not written.
    // kAviErrUserAbort when the chunk would take the file past its limit (nothing of it is written; the
    // file can still be finished).
    [[nodiscard]] int32_t WriteChunk(uint32_t stream, const void* data, uint32_t size, uint16_t type,
                                     uint32_t flags);
    // Writes the indexes and headers and closes the file; a file with no chunk is closed empty. After a
    // failed write or seek it only closes the file and answers that failure. kAviErrFileWrite also when
    // the headers outgrow their reserved space.
    [[nodiscard]] int32_t Finish(uint32_t videoFrames, uint32_t audioLength);

    // The space reserved for the headers (0 before the first chunk).
    uint32_t ReservedHeaderBytes() const { return reserve_; }

private:
    struct Stream {
        vfw::AviStreamHeader header;
        std::vector<uint8_t> format;
        uint32_t chunkId = 0;
        uint32_t largest = 0;
        int32_t countdown = kAviIndexCountdown;
        uint32_t firstPieceChunks = 0;
        // This piece's standard-index entries: offset from the base, size (bit 31: not a key frame).
        std::vector<uint32_t> pieceEntries;
        uint64_t pieceDuration = 0;
        // Super-index entries: offset of the standard index chunk, its whole size, its duration.
        struct Super {
            int64_t offset;
            uint32_t size;
            uint32_t duration;
        };
        std::vector<Super> supers;
    };

    int32_t Write(const void* data, size_t size);
    int32_t Seek(int64_t position);
    int32_t Patch(int64_t position, uint32_t value);
    int32_t StartFile();
    int32_t ClosePiece(bool morePieces);
    int32_t WriteHeaders();
    void Close();

    int64_t pieceLimit_;
    win32::Handle file_;
    bool open_ = false;
    // The first failed write or seek: the file is no longer finished, and every later call answers it.
    int32_t failure_ = 0;
    vfw::AviMainHeader main_{};
    int64_t currentPieceLimit_ = 0;
    uint32_t maxPieces_ = 1;
    uint32_t superEntries_ = 0;
    uint32_t reserve_ = 0;
    bool started_ = false;
    int64_t position_ = 0;
    int64_t base_ = 0;
    int64_t moviPosition_ = 0;
    int64_t spaceLeft_ = 0;
    uint32_t pieces_ = 0;
    int64_t firstPieceEnd_ = 0;
    uint32_t wholeFrames_ = 0;
    std::vector<uint8_t> legacy_;
    std::vector<Stream> streams_;
    uint32_t largestChunk_ = 0;
    int32_t largestWidth_ = 0;
    int32_t largestHeight_ = 0;
};

} // namespace exporters
