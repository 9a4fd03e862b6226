// The AVI writer: pieces, chunks, the three kinds of index and the headers written last.
#include "media/exporters/OdmlAviWriter.h"

#include "base/ByteOrder.h"
#include "outside/win32/files/Files.h"

#include <algorithm>
#include <cstdlib>

namespace exporters {

namespace {

using byteorder::PutLE32;
using vfw::Fcc;

// Writes an AVI file as one or more RIFF pieces and fills in the headers last. Streams are added
// after Open and before the first chunk, because that chunk makes StartFile reserve header space
// sized from them. WriteChunk appends data and collects index entries; when a piece is full,
// ClosePiece writes its indexes and sizes and an 'AVIX' piece follows. Finish closes the last
// piece and writes the headers into the reserved space. position_ mirrors the file pointer
// throughout, and failure_ keeps the first write or seek error so that later output is refused.
constexpr size_t kMaxStreams = 16;
// Legacy-index entries are grown this many at a time.
constexpr size_t kLegacyGrowth = 2048;
// Top bit of the size word in a standard index entry; set means the chunk is not a key frame,
// which leaves 31 bits for the size.
constexpr uint32_t kNotKeyFrame = 0x80000000U;

// Appends little-endian words to a byte list.
struct Bytes {
    std::vector<uint8_t> data;
    void U16(uint32_t value) {
        data.push_back(uint8_t(value));
        data.push_back(uint8_t(value >> 8));
    }
    void U32(uint32_t value) {
        U16(value & 0xFFFF);
        U16(value >> 16);
    }
    void U64(uint64_t value) {
        U32(uint32_t(value));
        U32(uint32_t(value >> 32));
    }
    void Append(const std::vector<uint8_t>& more) { data.insert(data.end(), more.begin(), more.end()); }
    // A chunk: its code, the size of the body and the body, padded to an even length.
    void Chunk(uint32_t code, const std::vector<uint8_t>& body) {
        U32(code);
        U32(uint32_t(body.size()));
        Append(body);
        // The pad byte is not counted in the size field: a body of 5 bytes is declared as 5 and
        // takes 14 bytes with its header.
        if (body.size() % 2 != 0) data.push_back(0);
    }
    void List(uint32_t type, const std::vector<uint8_t>& body) {
        U32(Fcc('L', 'I', 'S', 'T'));
        // The list size covers the four bytes of the type, so a body of 100 bytes is declared as
        // 104.
        U32(uint32_t(body.size() + 4));
        U32(type);
        Append(body);
    }
};

std::vector<uint8_t> MainHeaderBody(const vfw::AviMainHeader& h) {
    Bytes b;
    // Fourteen words, 56 bytes in all, of which the last four are reserved and zero.
    for (uint32_t value :
         {h.microSecPerFrame, h.maxBytesPerSec, h.paddingGranularity, h.flags, h.totalFrames, h.initialFrames,
          h.streams, h.suggestedBufferSize, h.width, h.height, 0U, 0U, 0U, 0U})
        b.U32(value);
    return b.data;
}

std::vector<uint8_t> StreamHeaderBody(const vfw::AviStreamHeader& h) {
    Bytes b;
    b.U32(h.fccType);
    b.U32(h.fccHandler);
    b.U32(h.flags);
    b.U16(h.priority);
    b.U16(h.language);
    for (uint32_t value : {h.initialFrames, h.scale, h.rate, h.start, h.length, h.suggestedBufferSize,
                           h.quality, h.sampleSize})
        b.U32(value);
    for (int16_t value : {h.frameLeft, h.frameTop, h.frameRight, h.frameBottom}) b.U16(uint16_t(value));
    return b.data;
}

char HexDigit(uint32_t value) {
    return "0123456789ABCDEF"[value & 15];
}

} // namespace

OdmlAviWriter::OdmlAviWriter(int64_t pieceLimit)
    : pieceLimit_(pieceLimit), file_(win32::kInvalidHandleValue) {}

OdmlAviWriter::~OdmlAviWriter() {
    // Closes the handle only. The headers come from Finish, so a started file dropped before it
    // keeps its placeholder form type.
    Close();
}

void OdmlAviWriter::Close() {
    // The flag makes Close harmless to repeat; Open, Finish and the destructor all call it.
    if (open_) win32::CloseHandle(file_);
    open_ = false;
    file_ = win32::kInvalidHandleValue;
}

int32_t OdmlAviWriter::Open(const std::string& path, const vfw::AviMainHeader& header, int64_t maxFileSize) {
    Close();
    file_ =
        win32::CreateFileA(path.c_str(), win32::kGenericRead | win32::kGenericWrite, win32::kFileShareRead,
                           nullptr, win32::kCreateAlways, win32::kFileAttributeNormal, nullptr);
    if (file_ == win32::kInvalidHandleValue) return kAviErrFileOpen;
    open_ = true;
    main_ = header;
    failure_ = 0;
    // A file that may reach the piece limit is planned for several pieces, otherwise for one. The
    // limit is a divisor below and must not be 0.
    if (maxFileSize >= pieceLimit_) {
        currentPieceLimit_ = pieceLimit_;
        const uint64_t byVolume = 2 * uint64_t(maxFileSize / pieceLimit_) + 2;
        // The frame total in the caller's header matters here, as it caps the number of pieces.
        // With a limit of 1,000,000,000, a maximum of 4,500,000,000 and 5,000 frames, byVolume is
        // 2 x 4 + 2 = 10 and maxPieces_ becomes 12.
        maxPieces_ = uint32_t(std::min<uint64_t>(byVolume, header.totalFrames) + 2);
        // At least one super-index entry per possible piece; StartFile reserves 16 bytes for each
        // in every stream's header.
        superEntries_ = std::max(maxPieces_, header.totalFrames / kAviIndexCountdown + 1);
    } else {
        currentPieceLimit_ = maxFileSize;
        maxPieces_ = 1;
        superEntries_ = 0;
    }
    legacy_.clear();
    legacy_.reserve(kLegacyGrowth * 16);
    return 0;
}

int32_t OdmlAviWriter::AddStream(const vfw::AviStreamHeader& header, const std::vector<uint8_t>& format) {
    // Refused once writing has begun, because the reserved header space was sized for the streams
    // known then.
    if (!open_ || streams_.size() >= kMaxStreams || started_) return kAviErrBadParam;
    Stream stream;
    stream.header = header;
    stream.format = format;
    if (header.fccType == vfw::kStreamTypeAudio) {
        if (format.size() >= 16) {
            const uint32_t align = byteorder::GetLE16(format.data() + 12);
            // Scale is the block size and rate the bytes per second of the wave format, so rate /
            // scale is blocks per second: 176,400 / 4 = 44,100 for 16-bit stereo at 44.1 kHz. A
            // format under 16 bytes keeps the caller's values.
            stream.header.scale = align;
            stream.header.sampleSize = align;
            stream.header.rate = byteorder::GetLE32(format.data() + 8);
        }
    } else {
        // Zero makes WriteChunk count each chunk as one unit, a frame, whatever its size.
        stream.header.sampleSize = 0;
        if (stream.header.rate == 0 || stream.header.scale == 0) {
            stream.header.rate = 15;
            stream.header.scale = 1;
        }
        if (header.fccType == vfw::kStreamTypeVideo && format.size() >= 12) {
            largestWidth_ = std::max(largestWidth_, int32_t(byteorder::GetLE32(format.data() + 4)));
            // A bitmap height is negative for top-down images, so its magnitude is taken.
            largestHeight_ =
                std::max(largestHeight_, std::abs(int32_t(byteorder::GetLE32(format.data() + 8))));
        }
    }
    streams_.push_back(std::move(stream));
    return 0;
}

int32_t OdmlAviWriter::Write(const void* data, size_t size) {
    if (failure_ != 0) return failure_;
    uint32_t written = 0;
    // A short write counts as a failure too. The error is kept in failure_, which makes later
    // Write and Seek calls return it without touching the file.
    if (!win32::WriteFile(file_, data, uint32_t(size), &written, nullptr) || written != size)
        return failure_ = kAviErrFileWrite;
    position_ += int64_t(size);
    return 0;
}

int32_t OdmlAviWriter::Seek(int64_t position) {
    if (failure_ != 0) return failure_;
    if (!win32::SetFilePointerEx(file_, position, nullptr, win32::kFileBegin))
        return failure_ = kAviErrFileRead;
    position_ = position;
    return 0;
}

int32_t OdmlAviWriter::Patch(int64_t position, uint32_t value) {
    const int64_t back = position_;
    uint8_t bytes[4];
    PutLE32(bytes, value);
    if (int32_t error = Seek(position)) return error;
    if (int32_t error = Write(bytes, 4)) return error;
    // Returns to where appending stopped; without it the next chunk would overwrite what follows
    // the patched field.
    return Seek(back);
}

// Reserves the header space behind a RIFF header of the placeholder form type and opens the first 'movi'.
int32_t OdmlAviWriter::StartFile() {
    uint64_t reserve = 800;
    // The 116 bytes are what WriteHeaders adds per stream besides format and entries: 12 for the
    // 'strl' list, 64 for 'strh', 8 for the 'strf' header and 32 for the fixed part of 'indx'. Two
    // streams with formats of 40 and 18 bytes and 12 entries each reserve 800 + 348 + 326 = 1474.
    for (const Stream& stream : streams_) reserve += stream.format.size() + 16ULL * superEntries_ + 116;
    reserve_ = uint32_t(reserve);
    // The 40 bytes per stream are the fixed part of its standard index chunk, held back so that
    // ClosePiece can still write it within the limit.
    spaceLeft_ = currentPieceLimit_ - 40 * int64_t(streams_.size()) - int64_t(reserve_) - 20;
    uint8_t riff[12];
    PutLE32(riff, Fcc('R', 'I', 'F', 'F'));
    PutLE32(riff + 4, 0);
    PutLE32(riff + 8, Fcc('J', 'U', 'N', 'Q'));
    if (int32_t error = Write(riff, sizeof riff)) return error;
    // Skips the header area without writing it, so 'movi' begins at 12 + reserve_, the very
    // position up to which WriteHeaders later fills.
    if (int32_t error = Seek(position_ + reserve_)) return error;
    uint8_t movi[12];
    PutLE32(movi, Fcc('L', 'I', 'S', 'T'));
    PutLE32(movi + 4, 0);
    PutLE32(movi + 8, Fcc('m', 'o', 'v', 'i'));
    moviPosition_ = position_;
    if (int32_t error = Write(movi, sizeof movi)) return error;
    base_ = 0;
    pieces_ = 1;
    started_ = true;
    return 0;
}

// Ends the current piece: its standard indexes (when the file has or gets more than one piece), the
// 'movi' size, the first piece's 'idx1', and the RIFF size.
int32_t OdmlAviWriter::ClosePiece(bool morePieces) {
    // The first piece gets standard indexes only when a second one follows, so a file of one piece
    // carries just 'idx1'.
    if (morePieces || pieces_ > 1) {
        for (size_t index = 0; index < streams_.size(); ++index) {
            Stream& stream = streams_[index];
            const uint32_t count = uint32_t(stream.pieceEntries.size() / 2);
            // A stream without chunks in this piece gets neither an index chunk nor a super-index
            // entry.
            if (count == 0) continue;
            // More entries than were reserved would make the headers run into 'movi'.
            if (stream.supers.size() >= superEntries_) return kAviErrUserAbort;
            Bytes body;
            // Two words per entry, then subtype 0 and type 1, an index of chunks.
            body.U16(2);
            body.data.push_back(0);
            body.data.push_back(1);
            body.U32(count);
            body.U32(stream.chunkId);
            // Entries are relative to this 64-bit base, the start of the piece, so 32-bit offsets
            // suffice however long the file grows.
            body.U64(uint64_t(base_));
            body.U32(0);
            for (uint32_t word : stream.pieceEntries) body.U32(word);
            body.U64(0);
            Bytes chunk;
            chunk.Chunk(Fcc('i', 'x', HexDigit(uint32_t(index) >> 4), HexDigit(uint32_t(index))), body.data);
            // Recorded before the write, while position_ is still the start of the index chunk.
            // The size includes the 8-byte chunk header.
            stream.supers.push_back({position_, uint32_t(chunk.data.size()), uint32_t(stream.pieceDuration)});
            if (int32_t error = Write(chunk.data.data(), chunk.data.size())) return error;
            stream.pieceEntries.clear();
            stream.pieceDuration = 0;
        }
    }
    // Has to come after the 'ix' chunks, which lie inside 'movi', and before 'idx1', which lies
    // outside it. With 'movi' at 1486 and the end at 10,000, the size is 8506.
    if (int32_t error = Patch(moviPosition_ + 4, uint32_t(position_ - moviPosition_ - 8))) return error;
    if (pieces_ == 1) {
        for (size_t at = 0; at < legacy_.size(); at += 16) {
            // Offsets so far are file positions; the index counts from the 'movi' type field.
            const uint32_t offset = byteorder::GetLE32(legacy_.data() + at + 8);
            // The first chunk sits 12 bytes after the start of the 'movi' list, so its offset
            // becomes 4.
            PutLE32(legacy_.data() + at + 8, uint32_t(offset - (moviPosition_ + 8)));
        }
        uint8_t header[8];
        PutLE32(header, Fcc('i', 'd', 'x', '1'));
        PutLE32(header + 4, uint32_t(legacy_.size()));
        if (int32_t error = Write(header, sizeof header)) return error;
        if (!legacy_.empty())
            if (int32_t error = Write(legacy_.data(), legacy_.size())) return error;
        // WriteHeaders derives the first RIFF size from this position, since position_ has moved
        // on by then if more pieces followed.
        firstPieceEnd_ = position_;
    }
    // Entries are collected for each piece but only the first piece's are written; those of later
    // pieces are dropped here.
    legacy_.clear();
    return Patch(base_ + 4, uint32_t(position_ - base_ - 8));
}

int32_t OdmlAviWriter::WriteChunk(uint32_t streamIndex, const void* data, uint32_t size, uint16_t type,
                                  uint32_t flags) {
    if (!open_ || streamIndex >= streams_.size()) return kAviErrBadParam;
    if (failure_ != 0) return failure_;
    Stream& stream = streams_[streamIndex];
    // Empty audio adds nothing and is skipped, whereas an empty chunk of another stream type is
    // written and counts as one frame.
    if (size == 0 && stream.header.fccType == vfw::kStreamTypeAudio) return 0;
    if (!started_)
        if (int32_t error = StartFile()) return error;
    const int64_t padded = int64_t(size) + (size & 1);
    // Besides the padded data, 32 bytes cover the 8-byte chunk header, an 8-byte standard index
    // entry and a 16-byte legacy entry.
    int64_t need = padded + 32;
    if (--stream.countdown <= 0) need = padded + 64;
    if (need > spaceLeft_) {
        // Gives up when no further piece is allowed or when even an empty piece could not hold the
        // chunk. With maxPieces_ 12 the file stops at 11 pieces. Nothing has been written and
        // failure_ stays 0, so Finish can still complete the file; the countdown step is taken
        // back.
        if (pieces_ + 1 >= maxPieces_ || currentPieceLimit_ - 40 * int64_t(streams_.size()) - 24 < need) {
            ++stream.countdown;
            return kAviErrUserAbort;
        }
        if (int32_t error = ClosePiece(true)) return error;
        // ClosePiece leaves the file pointer at the end of the file, which is where the new RIFF
        // header starts.
        base_ = position_;
        uint8_t heads[24];
        PutLE32(heads, Fcc('R', 'I', 'F', 'F'));
        PutLE32(heads + 4, 0);
        PutLE32(heads + 8, Fcc('A', 'V', 'I', 'X'));
        PutLE32(heads + 12, Fcc('L', 'I', 'S', 'T'));
        PutLE32(heads + 16, 0);
        PutLE32(heads + 20, Fcc('m', 'o', 'v', 'i'));
        if (int32_t error = Write(heads, sizeof heads)) return error;
        // The 'movi' list follows the 12 bytes of RIFF code, size and form type.
        moviPosition_ = base_ + 12;
        ++pieces_;
        spaceLeft_ = currentPieceLimit_ - 40 * int64_t(streams_.size()) - 24;
    }
    if (stream.countdown <= 0) stream.countdown = kAviIndexCountdown;
    spaceLeft_ -= need;

    // Below 8192, which is 0x2000, the high byte is less than a space and cannot serve as the
    // code's last character, so 'xx' stands in.
    const uint16_t twoCc = type < 8192 ? ChunkType('x', 'x') : type;
    // The code is the stream number as two hex digits, then the two type characters: stream 1 with
    // type 'dc' gives '01dc'.
    stream.chunkId = uint32_t(uint8_t(HexDigit(streamIndex >> 4))) |
                     uint32_t(uint8_t(HexDigit(streamIndex))) << 8 | uint32_t(twoCc) << 16;
    const int64_t chunkPosition = position_;
    uint8_t header[8];
    PutLE32(header, stream.chunkId);
    PutLE32(header + 4, size);
    if (int32_t error = Write(header, sizeof header)) return error;
    if (size > 0)
        if (int32_t error = Write(data, size)) return error;
    if (size & 1) {
        const uint8_t pad = 0;
        if (int32_t error = Write(&pad, 1)) return error;
    }

    // Audio counts whole blocks, so 4096 bytes at block size 4 last 1024 units; a stream with
    // sample size 0 advances by one per chunk.
    const uint64_t duration = stream.header.sampleSize > 0 ? size / stream.header.sampleSize : 1;
    stream.header.length += uint32_t(duration);
    stream.pieceDuration += duration;
    // Standard entries point at the chunk's data, 8 bytes past its header, while the legacy entry
    // below keeps the position of the header itself.
    stream.pieceEntries.push_back(uint32_t(chunkPosition + 8 - base_));
    stream.pieceEntries.push_back(size | ((flags & kAviKeyFrame) != 0 ? 0 : kNotKeyFrame));
    if (pieces_ == 1) ++stream.firstPieceChunks;
    // Grows by a fixed step instead of leaving the growth to the vector.
    if (legacy_.size() == legacy_.capacity()) legacy_.reserve(legacy_.size() + kLegacyGrowth * 16);
    const size_t at = legacy_.size();
    legacy_.resize(at + 16);
    PutLE32(legacy_.data() + at, stream.chunkId);
    PutLE32(legacy_.data() + at + 4, flags);
    PutLE32(legacy_.data() + at + 8, uint32_t(chunkPosition));
    PutLE32(legacy_.data() + at + 12, size);
    stream.largest = std::max(stream.largest, size);
    largestChunk_ = std::max(largestChunk_, size);
    return 0;
}

int32_t OdmlAviWriter::WriteHeaders() {
    Bytes hdrl;
    hdrl.Chunk(Fcc('a', 'v', 'i', 'h'), MainHeaderBody(main_));
    for (const Stream& stream : streams_) {
        Bytes strl;
        strl.Chunk(Fcc('s', 't', 'r', 'h'), StreamHeaderBody(stream.header));
        std::vector<uint8_t> format = stream.format;
        // Padding before the call makes the extra byte part of the declared size: 41 format bytes
        // are written as a 'strf' of 42.
        if (format.size() % 2 != 0) format.push_back(0);
        strl.Chunk(Fcc('s', 't', 'r', 'f'), format);
        if (!stream.supers.empty()) {
            Bytes indx;
            // Four words per entry, then subtype 0 and type 0, an index of indexes. Each 16-byte
            // entry locates one 'ix' chunk by absolute file offset.
            indx.U16(4);
            indx.data.push_back(0);
            indx.data.push_back(0);
            indx.U32(uint32_t(stream.supers.size()));
            indx.U32(stream.chunkId);
            indx.data.resize(indx.data.size() + 12, 0);
            for (const Stream::Super& entry : stream.supers) {
                indx.U64(uint64_t(entry.offset));
                indx.U32(entry.size);
                indx.U32(entry.duration);
            }
            strl.Chunk(Fcc('i', 'n', 'd', 'x'), indx.data);
        }
        hdrl.List(Fcc('s', 't', 'r', 'l'), strl.data);
    }
    // The extended header is needed only with several pieces, where 'avih' no longer tells the
    // whole frame count.
    if (pieces_ > 1) {
        Bytes dmlh;
        dmlh.U32(wholeFrames_);
        dmlh.data.resize(248, 0);
        Bytes odml;
        odml.Chunk(Fcc('d', 'm', 'l', 'h'), dmlh.data);
        hdrl.List(Fcc('o', 'd', 'm', 'l'), odml.data);
    }
    Bytes head;
    head.U32(Fcc('R', 'I', 'F', 'F'));
    head.U32(uint32_t(firstPieceEnd_ - 8));
    head.U32(Fcc('A', 'V', 'I', ' '));
    head.List(Fcc('h', 'd', 'r', 'l'), hdrl.data);
    const size_t reservedEnd = 12 + size_t(reserve_);
    // Besides the headers there must be room for the 8-byte header of the filler chunk, otherwise
    // 'movi' would be overwritten.
    if (head.data.size() + 8 > reservedEnd) return kAviErrFileWrite;
    head.U32(Fcc('J', 'U', 'N', 'Q'));
    // The filler code is already in head here, so only the 4 bytes of the size field are still to
    // subtract. With reservedEnd 1486 and 600 bytes of headers, the size is 1486 - 604 - 4 = 878,
    // and the filler ends exactly at 'movi'.
    head.U32(uint32_t(reservedEnd - head.data.size() - 4));
    head.data.resize(reservedEnd, 0);
    if (int32_t error = Seek(0)) return error;
    return Write(head.data.data(), head.data.size());
}

int32_t OdmlAviWriter::Finish(uint32_t videoFrames, uint32_t audioLength) {
    if (!open_) return kAviErrBadParam;
    // After an earlier write or seek error nothing more is written; the file is closed and that
    // error returned.
    int32_t result = failure_;
    if (started_ && result == 0) {
        result = ClosePiece(false);
        if (result == 0 && !streams_.empty()) {
            Stream& first = streams_[0];
            const uint32_t rate = first.header.rate == 0 ? 1 : first.header.rate;
            if (first.header.fccType != vfw::kStreamTypeAudio) {
                // Truncated to whole microseconds: scale 1001 and rate 30000 give 33,366.
                main_.microSecPerFrame = uint32_t(uint64_t(first.header.scale) * 1000000 / rate);
                main_.totalFrames = videoFrames;
                first.header.length = videoFrames;
                // With video first, the second stream is taken to be the audio and gets its length
                // from the caller; further streams keep the length counted by WriteChunk.
                if (streams_.size() > 1) streams_[1].header.length = audioLength;
            } else {
                // Without video a nominal frame lasts one millisecond, so the total is the playing
                // time: 88,200 blocks at scale 4 and rate 176,400 give 2000 frames.
                main_.microSecPerFrame = 1000;
                first.header.length = audioLength;
                main_.totalFrames = uint32_t(uint64_t(audioLength) * 1000 * first.header.scale / rate);
            }
            main_.flags |= 0x10;
            main_.streams = uint32_t(streams_.size());
            if (largestWidth_ > 0) main_.width = uint32_t(largestWidth_);
            if (largestHeight_ > 0) main_.height = uint32_t(largestHeight_);
            for (Stream& stream : streams_) stream.header.suggestedBufferSize = stream.largest;
            // The 'dmlh' keeps the whole count; 'avih' counts the first piece, which the legacy index covers.
            wholeFrames_ = main_.totalFrames;
            // Super-index entries exist only when the file has more than one piece. wholeFrames_
            // must be saved before this replaces the total.
            if (!first.supers.empty()) main_.totalFrames = first.firstPieceChunks;
            result = WriteHeaders();
        }
    }
    Close();
    return result;
}

} // namespace exporters
