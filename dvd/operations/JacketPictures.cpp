// Jacket picture program streams.
#include "dvd/operations/JacketPictures.h"

#include <cstring>
#include <memory>

#include "dvd/files/FileCopy.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/planning/PackHeaders.h"

namespace {

// Cuts an MPEG still into fixed 2048-byte packs and stores them as a file. MakeJacketPacks builds
// the whole stream in memory, one pack per loop pass, while `remaining` and `clock` carry the
// state from pack to pack. WriteJacketProgramStream reads the still before it touches the output,
// so a failed read leaves an existing output file in place.
constexpr std::size_t kJacketPackBytes = 2048;
constexpr std::size_t kJacketPackHeaderBytes = 14;
constexpr std::size_t kJacketPESHeaderBytes = 9;
// 2048 - 14 - 9 leaves 2025 bytes, and the first pack gives up 13 more for its time stamps and
// extension.
constexpr std::size_t kFirstPayload = 2012; // after the PTS, DTS and buffer extension
constexpr std::size_t kLaterPayload = 2025;
constexpr std::size_t kMaxStuffing = 7;
// 27 MHz ticks per pack at 1,260,000 bytes/s.
constexpr double kTicksPerPack = 2048.0 * 27000000.0 / 1260000.0;
constexpr int64_t kTicksPer90kHz = 300;

} // namespace

std::vector<uint8_t> MakeJacketPacks(bool ntsc, const uint8_t* still, std::size_t size) {
    std::vector<uint8_t> out;
    std::size_t remaining = size;
    double clock = 0.0;
    while (remaining > 0) {
        // Holds for one pass only, because the clock is stepped at the end of every pass.
        const bool first = clock == 0.0;
        const std::size_t capacity = first ? kFirstPayload : kLaterPayload;
        std::size_t payload = capacity;
        std::size_t stuffing = 0;
        std::size_t filler = 0;
        if (remaining < capacity) {
            payload = remaining;
            // With a capacity of 2025, 2020 bytes left give 5 stuffing bytes; 2000 left give a
            // 25-byte filler packet. Filler is thus at least 8 bytes, enough for its 6-byte
            // header.
            if (remaining >= capacity - kMaxStuffing)
                stuffing = capacity - remaining;
            else
                filler = capacity - remaining;
        } else if (remaining > capacity && remaining - capacity < 4) {
            // Leaves the last pack at least two bytes.
            stuffing = remaining - capacity;
            payload = capacity - stuffing;
        }

        const std::size_t at = out.size();
        // The pack pointer is taken after the resize, which may move the buffer.
        out.resize(at + kJacketPackBytes, 0);
        uint8_t* pack = out.data() + at;
        WritePackHeader(pack);
        // The clock keeps its fraction and only the written value is cut, so rounding does not add
        // up over the packs.
        WriteSCR(pack, static_cast<int64_t>(clock));
        uint8_t* pes = pack + kJacketPackHeaderBytes;
        WritePESHeader(pes);
        pes[3] = 0xE0;
        if (first) {
            AddPTSDTS(pes, (ntsc ? 83003 : 83600) * kTicksPer90kHz, 80000 * kTicksPer90kHz);
            AddVideoBufferExtension(pes);
        }
        uint8_t* cursor = pes + kJacketPESHeaderBytes + GetPESHeaderDataLength(pes);
        std::memset(cursor, 0xFF, stuffing);
        IncreasePESHeaderDataLength(pes, static_cast<uint8_t>(stuffing));
        cursor += stuffing;
        std::memcpy(cursor, still + (size - remaining), payload);
        cursor += payload;
        // The 3 counts the two flag bytes and the length byte that precede the optional header
        // data.
        SetPESPacketLength(pes, static_cast<uint16_t>(3 + GetPESHeaderDataLength(pes) + payload));
        if (filler != 0) {
            const uint8_t head[4] = {0x00, 0x00, 0x01, 0xE8};
            std::memcpy(cursor, head, sizeof head);
            WriteU16BE(cursor + 4, static_cast<uint16_t>(filler - 6));
            std::memset(cursor + 6, 0xFF, filler - 6);
        }
        remaining -= payload;
        clock += kTicksPerPack;
    }
    return out;
}

void WriteJacketProgramStream(bool ntsc, const FileSpec& input, const FileSpec& output) {
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    GetBinaryFileData(input, data, size);
    const std::vector<uint8_t> packs = MakeJacketPacks(ntsc, data.get(), size);
    FileSpec out = output;
    // Nothing there yet (-16019) is the usual case.
    if (const int32_t error = out.Remove(); error != 0 && error != -16019) ThrowFileError(error, output);
    out.CreateFile();
    WriteFileData(out, packs.data(), static_cast<uint32_t>(packs.size()));
}
