// BMP files: the file header and the field-by-field packing of the DIB header, over byte streams and paths.
#include "dvd/platform/streams/pixmaps/BmpFile.h"

#include "base/ByteOrder.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "outside/gdi/Gdi.h"
#include "outside/win32/LastError.h"
#include "outside/win32/files/Files.h"

#include <algorithm>
#include <cstring>

namespace {

// Two signature bytes, a 4-byte file size, 4 reserved bytes and the 4-byte offset of the pixels.
constexpr uint32_t kFileHeaderBytes = 14;
// Pieces in which a file's pixels are read, so that a false size in a short file costs no more
// memory than the bytes that arrive.
constexpr uint32_t kReadPiece = 1u << 20;
// Largest count one stream transfer takes.
constexpr uint32_t kMaxTransfer = 0x7FFFFFFF;

// Field widths of the two header kinds; fields of the larger headers beyond 40 bytes, and the
// masks, are 32-bit words.
constexpr uint8_t kCoreFields[] = {4, 2, 2, 2, 2};
// These widths add up to 40 bytes and the core ones to 12. ConvertFields walks the whole list
// without looking at `bytes`, so a caller must supply at least that much header.
constexpr uint8_t kInfoFields[] = {4, 4, 4, 2, 2, 4, 4, 4, 4, 4, 4};

// Converts `bytes` bytes of header (and masks) between file order (little-endian) and memory
// order, field by field. A tail shorter than a word is copied as it is.
void ConvertFields(const uint8_t* in, uint8_t* out, uint32_t bytes, bool core, bool toFile) {
    uint32_t offset = 0;
    // Converts one field and moves on. Values pass through memcpy because the buffers are plain
    // bytes with no promised alignment.
    auto field = [&](uint32_t width) {
        if (toFile) {
            if (width == 2) {
                uint16_t v;
                std::memcpy(&v, in + offset, 2);
                out[offset] = uint8_t(v);
                out[offset + 1] = uint8_t(v >> 8);
            } else {
                uint32_t v;
                std::memcpy(&v, in + offset, 4);
                byteorder::PutLE32(out + offset, v);
            }
        } else {
            if (width == 2) {
                const uint16_t v = uint16_t(in[offset] | in[offset + 1] << 8);
                std::memcpy(out + offset, &v, 2);
            } else {
                const uint32_t v = byteorder::GetLE32(in + offset);
                std::memcpy(out + offset, &v, 4);
            }
        }
        offset += width;
    };
    if (core) {
        for (uint8_t width : kCoreFields) field(width);
    } else {
        for (uint8_t width : kInfoFields) field(width);
    }
    while (offset + 4 <= bytes) field(4);
    // A 42-byte header, for example, has its 40 listed bytes converted and its last 2 copied here.
    if (offset < bytes) std::memcpy(out + offset, in + offset, bytes - offset);
}

// Repeats short reads until `count` bytes have arrived. A failure or an empty read ends the loop,
// but bytes delivered along with a failing result still count, so the answer depends only on the
// total.
bool ReadFully(rt_stream& stream, uint8_t* buffer, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        uint32_t got = 0;
        const int32_t result = stream.Read(buffer + done, count - done, &got);
        done += std::min(got, count - done);
        if (result != kStreamOK || got == 0) break;
    }
    return done == count;
}

// The 64-bit count is split into transfers that fit the stream's 32-bit size. Unlike in ReadFully,
// a short transfer is a failure and is not continued. A count of 0 succeeds without touching the
// stream.
bool WriteFully(rt_stream& stream, const uint8_t* buffer, uint64_t count) {
    uint64_t done = 0;
    while (done < count) {
        const uint32_t piece = uint32_t(std::min<uint64_t>(count - done, kMaxTransfer));
        uint32_t written = 0;
        const int32_t result = stream.Write(buffer + done, piece, &written);
        if (result != kStreamOK || written != piece) return false;
        done += piece;
    }
    return true;
}

// A file of the Windows kernel stand-in as a file-like stream; the handle is owned.
class HandleStream : public file_rt_stream {
public:
    explicit HandleStream(win32::Handle file) : file_(file) {}
    ~HandleStream() override { Close(); }

    // Resetting the handle makes a second call harmless: SaveBMPFile closes early and the
    // destructor then calls this again.
    void Close() {
        if (file_ != win32::kInvalidHandleValue) win32::CloseHandle(file_);
        file_ = win32::kInvalidHandleValue;
    }

    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override {
        *got = 0;
        // Each transfer sets the position first, so it does not depend on where an earlier call
        // left the file pointer.
        if (!win32::SetFilePointerEx(file_, pos, nullptr, win32::kFileBegin) ||
            !win32::ReadFile(file_, buf, n, got, nullptr))
            return lastError_ = kStreamFailed;
        // Reading nothing when something was asked for means the end of the file; a request for 0
        // bytes is still a success.
        return lastError_ = *got == 0 && n != 0 ? kStreamNoMoreData : kStreamOK;
    }
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override {
        *written = 0;
        if (!win32::SetFilePointerEx(file_, pos, nullptr, win32::kFileBegin) ||
            !win32::WriteFile(file_, buf, n, written, nullptr))
            return lastError_ = kStreamFailed;
        return lastError_ = kStreamOK;
    }
    int32_t GetSize(int64_t* size) override {
        uint32_t high = 0;
        // A low half of 0xFFFFFFFF is both the failure value and a possible size, as in a file of
        // 0x1FFFFFFFF bytes. Clearing the last error beforehand lets the next test tell the two
        // apart.
        win32::SetLastError(0);
        const uint32_t low = win32::GetFileSize(file_, &high);
        if (low == win32::kInvalidFileSize && win32::GetLastError() != 0) return lastError_ = kStreamFailed;
        *size = int64_t(uint64_t(high) << 32 | low);
        return kStreamOK;
    }
    int32_t SetSize(int64_t size) override {
        if (!win32::SetFilePointerEx(file_, size, nullptr, win32::kFileBegin) || !win32::SetEndOfFile(file_))
            return lastError_ = kStreamFailed;
        return kStreamOK;
    }

private:
    win32::Handle file_;
};

} // namespace

// Answers a packed DIB in memory order, or an empty vector on any failure. Everything behind the
// file header is taken over in file order, up to the size the file header claims.
std::vector<uint8_t> ReadBMP(rt_stream& stream) {
    uint8_t fileHeader[kFileHeaderBytes];
    if (!ReadFully(stream, fileHeader, sizeof fileHeader)) return {};
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M') return {};
    const uint32_t fileSize = byteorder::GetLE32(fileHeader + 2);
    // Leaves room for the DIB header's size field and keeps the subtraction below from wrapping
    // around.
    if (fileSize < kFileHeaderBytes + 4) return {};
    const uint32_t length = fileSize - kFileHeaderBytes;

    uint8_t sizeField[4];
    if (!ReadFully(stream, sizeField, sizeof sizeField)) return {};
    const uint32_t headerSize = byteorder::GetLE32(sizeField);
    const bool core = headerSize == sizeof(gdi::BitmapCoreHeader);
    // Accepts the core size exactly, or from the 40-byte header up to the store limit. This bounds
    // the allocation below and keeps `headerSize - 4` from going negative.
    if ((!core && headerSize < sizeof(gdi::BitmapInfoHeader)) || headerSize > kDIBHeaderStoreBytes ||
        headerSize > length)
        return {};
    std::vector<uint8_t> fileBytes(headerSize);
    std::memcpy(fileBytes.data(), sizeField, sizeof sizeField);
    if (!ReadFully(stream, fileBytes.data() + 4, headerSize - 4)) return {};
    std::vector<uint8_t> dib(headerSize);
    ConvertFields(fileBytes.data(), dib.data(), headerSize, core, false);
    // The header is checked against the claimed length before any pixels are read, so an unusable
    // one costs only a small read.
    if (!IsUsablePackedDIB(dib.data(), length)) return {};

    // Grows the result only as data arrives. A length of 2500000 with a 40-byte header is read in
    // pieces of 1048576, 1048576 and 402808 bytes; a piece that falls short discards the whole
    // result.
    while (dib.size() < length) {
        const uint32_t piece = std::min<uint32_t>(kReadPiece, length - uint32_t(dib.size()));
        const size_t at = dib.size();
        dib.resize(at + piece);
        if (!ReadFully(stream, dib.data() + at, piece)) return {};
    }
    const uint32_t masked = DIBHeaderSize(dib.data());
    if (masked > headerSize) {
        // The masks behind a 40-byte header.
        std::vector<uint8_t> masks(dib.begin() + headerSize, dib.begin() + masked);
        // ConvertFields has handled only headerSize bytes, so masks behind them are still in file
        // order. The colour table and pixels need no such step.
        for (uint32_t i = 0; i + 4 <= masks.size(); i += 4) {
            const uint32_t v = byteorder::GetLE32(masks.data() + i);
            std::memcpy(dib.data() + headerSize + i, &v, 4);
        }
    }
    return dib;
}

// The DIB's length is not known here, so the caller must supply memory that covers the header,
// masks, colour table and pixels its header describes.
bool WriteBMP(const void* dib, rt_stream& stream) {
    if (!IsUsablePackedDIB(dib, kDIBLengthUnknown)) return false;
    const auto* in = static_cast<const uint8_t*>(dib);
    uint32_t headerSize;
    std::memcpy(&headerSize, in, sizeof headerSize);
    const uint32_t masked = DIBHeaderSize(dib);
    const uint32_t tableEnd = masked + DIBPaletteBytes(dib);
    // Summed in 64 bits because the file's size field holds only 32; a larger total is refused
    // before anything is written.
    const uint64_t total = uint64_t(kFileHeaderBytes) + tableEnd + DIBImageBytes(dib);
    if (total > UINT32_MAX) return false;

    // The file header and the DIB's header and masks, whose fields are packed little-endian, are
    // written from a buffer of their own; the colour table and the pixels go from the DIB as they are.
    std::vector<uint8_t> out(size_t(kFileHeaderBytes) + masked);
    out[0] = 'B';
    out[1] = 'M';
    byteorder::PutLE32(out.data() + 2, uint32_t(total));
    // The pixels start behind the masks and colour table. A 40-byte header with neither gives 54,
    // and with 16 image bytes the total above is 70. Bytes 6 to 9 stay zero from the vector's
    // construction.
    byteorder::PutLE32(out.data() + 10, kFileHeaderBytes + tableEnd);
    uint8_t* packed = out.data() + kFileHeaderBytes;
    ConvertFields(in, packed, headerSize, headerSize == sizeof(gdi::BitmapCoreHeader), true);
    // Packs masks that lie behind the header. When masked equals headerSize, the loop does
    // nothing.
    for (uint32_t i = headerSize; i + 4 <= masked; i += 4) {
        uint32_t v;
        std::memcpy(&v, in + i, 4);
        byteorder::PutLE32(packed + i, v);
    }
    // The second write starts at the colour table and covers it and the pixels. It is skipped if
    // the first fails, and a failure can leave a partial file in the stream.
    return WriteFully(stream, out.data(), out.size()) &&
           WriteFully(stream, in + masked, total - kFileHeaderBytes - masked);
}

std::vector<uint8_t> LoadBMPFile(const char* path) {
    if (!path) return {};
    const win32::Handle file = win32::CreateFileA(path, win32::kGenericRead, win32::kFileShareRead, nullptr,
                                                  win32::kOpenExisting, win32::kFileAttributeNormal, nullptr);
    if (file == win32::kInvalidHandleValue) return {};
    // The stream owns the handle from here and closes it on return, whether or not the read
    // succeeds.
    HandleStream stream(file);
    return ReadBMP(stream);
}

bool SaveBMPFile(const void* dib, const char* path) {
    // The DIB is checked before the file is opened because kCreateAlways empties an existing file.
    // An unusable DIB therefore leaves the old file as it was.
    if (!path || !IsUsablePackedDIB(dib, kDIBLengthUnknown)) return false;
    const win32::Handle file = win32::CreateFileA(path, win32::kGenericWrite, 0, nullptr,
                                                  win32::kCreateAlways, win32::kFileAttributeNormal, nullptr);
    if (file == win32::kInvalidHandleValue) return false;
    HandleStream stream(file);
    if (WriteBMP(dib, stream)) return true;
    // The file must be closed before the deletion, since Windows refuses to delete a file that is
    // held open without delete sharing. Removing it keeps a half-written BMP from staying behind;
    // any earlier content was already lost when the file was opened.
    stream.Close();
    win32::DeleteFileA(path);
    return false;
}
