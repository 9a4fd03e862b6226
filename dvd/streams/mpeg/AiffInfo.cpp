// Reading the header of an AIFF file: where its big-endian sample data begins and how it is made.
#include "dvd/streams/mpeg/AiffInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dvd/files/FileChannel.h"
#include "dvd/files/FileSpec.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

uint32_t AiffBig32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint16_t AiffBig16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// An 80-bit IEEE extended value (sign, 15-bit exponent, 64-bit mantissa with its integer bit),
// big-endian. Exponent 0x7FFF gives an infinity or a NaN.
double AiffExtended(const uint8_t* p) {
    const bool negative = (p[0] & 0x80) != 0;
    const int32_t exponent = ((p[0] & 0x7F) << 8) | p[1];
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i) mantissa = (mantissa << 8) | p[2 + i];
    double value;
    if (exponent == 0x7FFF)
        value = (mantissa << 1) == 0 ? HUGE_VAL : std::nan("");
    else
        value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return negative ? -value : value;
}

// The file through the file-system layer: every failure of the layer is raised as 'OSer' with the
// layer's code.
class AiffFile {
public:
    explicit AiffFile(const std::string& path) {
        Guard([&] {
            FileSpec(path).Open(channel_, kFileOpenRead);
            size_ = channel_.GetEof();
        });
    }
    int64_t Size() const { return size_; }
    // Reads up to `count` bytes at `pos`; answers the count read.
    uint32_t ReadAt(int64_t pos, uint8_t* bytes, uint32_t count) {
        uint32_t got = 0;
        Guard([&] {
            channel_.SetPos(pos, 0);
            channel_.Read(bytes, count, &got);
        });
        return got;
    }

private:
    template <class Call> static void Guard(Call&& call) {
        try {
            call();
        } catch (const KV_X& error) {
            ThrowOSErr(error.GetError());
        }
    }

    FileChannel channel_;
    int64_t size_ = 0;
};

} // namespace

AIFFInfo ReadAIFFInfo(const std::string& path) {
    AiffFile file(path);
    uint8_t header[12];
    const uint32_t got = file.ReadAt(0, header, 12);
    if (got < 8 || std::memcmp(header, "FORM", 4) != 0) ThrowDVDErrMsg(-1, "No FORM ID in AIFF file");
    if (got < 12 || std::memcmp(header + 8, "AIFF", 4) != 0) ThrowDVDErrMsg(-1, "No AIFF ID in AIFF file");
    const int64_t formEnd = std::min<int64_t>(8 + int64_t(AiffBig32(header + 4)), file.Size());

    AIFFInfo info;
    bool haveCommon = false;
    bool haveSound = false;
    int64_t pos = 12;
    while (pos + 8 <= formEnd) {
        uint8_t chunk[8];
        if (file.ReadAt(pos, chunk, 8) < 8) break;
        const int64_t size = AiffBig32(chunk + 4);
        const int64_t body = pos + 8;
        if (body + size > file.Size()) break; // a chunk past the end of the file ends the walk
        if (std::memcmp(chunk, "COMM", 4) == 0 && size >= 18) {
            uint8_t common[18];
            if (file.ReadAt(body, common, 18) < 18) break;
            info.channels = AiffBig16(common);
            info.sampleFrames = AiffBig32(common + 2);
            info.sampleSize = AiffBig16(common + 6);
            info.sampleRate = AiffExtended(common + 8);
            haveCommon = true;
        } else if (std::memcmp(chunk, "SSND", 4) == 0 && size >= 8) {
            uint8_t sound[8];
            if (file.ReadAt(body, sound, 8) < 8) break;
            info.dataOffset = body + 8 + int64_t(AiffBig32(sound));
            haveSound = true;
        }
        pos = body + size + (size & 1);
    }
    if (!haveCommon) ThrowDVDErrMsg(-1, "No COMM chunk in AIFF file");
    if (!haveSound) ThrowDVDErrMsg(-1, "No SSND chunk in AIFF file");
    if (!std::isfinite(info.sampleRate) || !(info.sampleRate > 0))
        ThrowDVDErrMsg(-1, "Invalid sample rate in AIFF file");
    return info;
}

void ReadAIFFInfo(const std::string& path, int64_t& dataOffset, double& sampleRate, uint16_t& sampleSize,
                  uint16_t& channels) {
    const AIFFInfo info = ReadAIFFInfo(path);
    dataOffset = info.dataOffset;
    sampleRate = info.sampleRate;
    sampleSize = info.sampleSize;
    channels = info.channels;
}
