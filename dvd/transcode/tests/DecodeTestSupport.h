// Shared helpers of the MPEG decoder tests: streams made by ffmpeg in a scratch folder, the core's
// planes of each decoded picture, the pictures ffmpeg and mpeg2dec decode from the same stream, and the
// comparison of planes within the accuracy the two outside decoders keep between themselves.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/transcode/mpeg2dec/DecodeCore.h"

namespace decodetest {

// Planes of one picture cropped to its size: Y, then Cb, then Cr (chroma of the stream's format).
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t chromaWidth = 0;
    int32_t chromaHeight = 0;
    int32_t temporalReference = 0;
    int32_t codingType = 0;
    std::string planes;
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(streamrest::ReadRest(in));
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Collects the core's diagnostics instead of printing them.
inline std::string& CollectedDiagnostics() {
    static std::string text;
    return text;
}
inline void CollectDiagnostic(bool toError, const char* text) {
    CollectedDiagnostics() += toError ? "E:" : "O:";
    CollectedDiagnostics() += text;
}

// A scratch folder per test; the tools ffmpeg, ffprobe and mpeg2dec must be installed.
class DecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"ffmpeg", "mpeg2dec"})
            ASSERT_TRUE(outsidetool::InUsrBin(tool)) << tool << " is missing (scripts/packages.txt)";
        std::string pattern = (std::filesystem::temp_directory_path() / "m2vdecXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        CollectedDiagnostics().clear();
        GetDecodeState().diagnostics = &CollectDiagnostic;
    }
    void TearDown() override {
        ReleaseDecoderFrames();
        GetDecodeState().diagnostics = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // Encodes `frames` frames of the test pattern at the size with ffmpeg (one thread, fixed slices and
    // seed) and the further options; answers the file's bytes.
    std::string Make(const std::string& name, int32_t width, int32_t height, int32_t frames,
                     const std::string& options, const std::string& source = "testsrc2") {
        int status = -1;
        const std::string errors = outsidetool::Run(
            "ffmpeg -nostdin -v error -y -f lavfi -i " + source +
                (source.find('=') == std::string::npos ? "=" : ":") + "size=" + std::to_string(width) + "x" +
                std::to_string(height) + ":rate=25 -frames:v " + std::to_string(frames) + " -threads 1 " +
                options + " '" + Path(name) + "' 2>&1",
            &status);
        EXPECT_EQ(status, 0) << errors;
        return ReadFile(Path(name));
    }

    // ffmpeg's decode (exact float IDCT) of every picture in display order, as raw planes.
    std::string FfmpegPlanes(const std::string& name, const std::string& pixelFormat = "yuv420p") {
        return outsidetool::Run("ffmpeg -nostdin -v error -threads 1 -idct faani -i '" + Path(name) +
                                "' -fps_mode passthrough -f rawvideo -pix_fmt " + pixelFormat + " -");
    }

    // mpeg2dec's decode (no accelerations) of the first picture shown, as Y, Cb, Cr planes of 4:2:0.
    // system: the file is a program or system stream.
    std::string Mpeg2decFirstPlanes(const std::string& name, int32_t width, int32_t height,
                                    bool system = false) {
        const std::filesystem::path out = folder_ / ("pgm-" + name);
        std::filesystem::create_directories(out);
        int status = -1;
        outsidetool::Run("cd '" + out.string() + "' && mpeg2dec -c " + (system ? "-s " : "") + "-o pgm '" +
                             Path(name) + "' >/dev/null 2>&1",
                         &status);
        EXPECT_EQ(status, 0);
        const std::string pgm = ReadFile(out / "0.pgm");
        // P5, the size, 255, then luma lines and chroma lines holding a Cb line and a Cr line each.
        std::istringstream header(pgm);
        std::string magic;
        int32_t w = 0, h = 0, maximum = 0;
        header >> magic >> w >> h >> maximum;
        const size_t start = size_t(header.tellg()) + 1;
        EXPECT_EQ(magic, "P5");
        const int32_t cw = width / 2, ch = height / 2;
        std::string y, cb, cr;
        if (pgm.size() < start + size_t(w) * h || w < width) return "";
        for (int32_t line = 0; line < height; ++line)
            y += pgm.substr(start + size_t(line) * w, size_t(width));
        for (int32_t line = 0; line < ch; ++line) {
            const size_t at = start + size_t(w) * (size_t((h * 2) / 3) + line);
            cb += pgm.substr(at, size_t(cw));
            cr += pgm.substr(at + size_t(w / 2), size_t(cw));
        }
        return y + cb + cr;
    }

    std::filesystem::path folder_;
};

// Copies the picture the core just decoded into `picture` (the current store's planes, cropped).
inline Picture TakeCurrentPicture(const Mpeg2DecodeState& s, uint8_t* const planes[3]) {
    Picture p;
    p.width = s.storeHorizontalSize;
    p.height = s.storeVerticalSize;
    p.chromaWidth = s.storeChromaFormat == 3 ? p.width : (p.width + 1) / 2;
    p.chromaHeight = s.storeChromaFormat == 1 ? (p.height + 1) / 2 : p.height;
    p.temporalReference = s.temporalReference;
    p.codingType = s.pictureCodingType;
    for (int32_t line = 0; line < p.height; ++line)
        p.planes.append(reinterpret_cast<const char*>(planes[0]) + size_t(line) * s.codedWidth,
                        size_t(p.width));
    for (int32_t c = 1; c < 3; ++c)
        for (int32_t line = 0; line < p.chromaHeight; ++line)
            p.planes.append(reinterpret_cast<const char*>(planes[c]) + size_t(line) * s.chromaWidth,
                            size_t(p.chromaWidth));
    return p;
}

// The first picture through DecodeFirstPicture, before the frame stores are released.
inline Picture DecodeFirst(const std::string& bytes, int64_t start = 0, std::string* failure = nullptr) {
    MemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    Picture p;
    try {
        uint16_t w = 0, h = 0;
        DecodeFirstPicture(&stream, start, w, h);
        const Mpeg2DecodeState& s = GetDecodeState();
        p = TakeCurrentPicture(s, s.pictureCodingType == 3 ? s.auxFrame : s.backwardFrame);
        EXPECT_EQ(w, p.width);
        EXPECT_EQ(h, p.height);
    } catch (const std::exception& e) {
        if (failure) *failure = e.what();
    }
    ReleaseDecoderFrames();
    return p;
}

// Every picture of the stream in coded order, through the core's steps (a whole stream rather than the
// first frame only); field pairs come as one picture.
// A failure ends the decode, its text in `failure`.
inline std::vector<Picture> DecodeAll(const std::string& bytes, bool system = false,
                                      std::string* failure = nullptr) {
    MemoryStream stream(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    std::vector<Picture> pictures;
    Mpeg2DecodeState& s = GetDecodeState();
    s.systemStream = system;
    s.thumbnailMode = false;
    BindDecoderInput(&stream);
    try {
        SetDecoderReadPosition(0);
        InitDecoderTables();
        bool allocated = false;
        while (ReadNextHeaders() == 1) {
            if (!allocated) AllocateDecoderFrames();
            allocated = true;
            DecodePictures();
            pictures.push_back(TakeCurrentPicture(s, s.currentFrame));
        }
    } catch (const std::exception& e) {
        if (failure) *failure = e.what();
    }
    ReleaseDecoderFrames();
    s.systemStream = false;
    return pictures;
}

// Counts of samples that differ by exactly 1 and by more.
struct Differences {
    size_t byOne = 0;
    size_t byMore = 0;
    size_t total = 0;
};
inline Differences Compare(const std::string& ours, const std::string& theirs) {
    Differences d;
    d.total = ours.size();
    if (ours.size() != theirs.size()) {
        d.byMore = SIZE_MAX;
        return d;
    }
    for (size_t i = 0; i < ours.size(); ++i) {
        const int32_t diff = std::abs(int32_t(uint8_t(ours[i])) - int32_t(uint8_t(theirs[i])));
        d.byOne += diff == 1;
        d.byMore += diff > 1;
    }
    return d;
}

// The accuracy kept against an outside decoder: no sample off by more than 1, at most 0.5 % off by 1.
inline void ExpectClose(const std::string& ours, const std::string& theirs, const std::string& what) {
    const Differences d = Compare(ours, theirs);
    EXPECT_EQ(d.byMore, 0u) << what << " (sizes " << ours.size() << " / " << theirs.size() << ")";
    EXPECT_LE(double(d.byOne), 0.005 * double(d.total)) << what << ": " << d.byOne << " of " << d.total;
}

// A program stream of one MPEG-2 pack and one video packet (MPEG-2 PES header without time stamps) around
// the video, which may be up to 65,532 bytes.
inline std::string OnePacketProgramStream(const std::string& video) {
    std::string out("\x00\x00\x01\xBA\x44\x00\x04\x00\x04\x01\x01\x89\xC3\xF8", 14);
    out += std::string("\x00\x00\x01\xE0", 4);
    const size_t length = video.size() + 3;
    out += char(length >> 8);
    out += char(length & 0xFF);
    out += std::string("\x80\x00\x00", 3) + video;
    return out;
}

// Writes MPEG video syntax bit by bit, for streams no outside encoder makes (field pictures, damaged or
// unusual headers). Every field is written from the syntax of the MPEG-2 video standard.
class BitWriter {
public:
    void Put(uint32_t value, int32_t n) {
        for (int32_t i = n - 1; i >= 0; --i) {
            byte_ = uint8_t((byte_ << 1) | ((value >> i) & 1u));
            if (++filled_ == 8) {
                bytes_ += char(byte_);
                byte_ = 0;
                filled_ = 0;
            }
        }
    }
    // A bit string such as "0011".
    void PutBits(const char* bits) {
        for (const char* p = bits; *p != '\0'; ++p) Put(uint32_t(*p - '0'), 1);
    }
    void Align() {
        while (filled_ != 0) Put(0, 1);
    }
    void StartCode(uint32_t code) {
        Align();
        Put(0x000001, 24);
        Put(code & 0xFF, 8);
    }
    std::string Bytes() {
        Align();
        return bytes_;
    }

    // Sequence header (no matrices) and, for MPEG-2, its sequence extension (Main profile at Main level).
    void Sequence(int32_t width, int32_t height, bool mpeg2 = true, int32_t progressive = 0) {
        StartCode(0xB3);
        Put(uint32_t(width), 12);
        Put(uint32_t(height), 12);
        Put(2, 4);
        Put(3, 4);
        Put(0x3FFFF, 18);
        Put(1, 1);
        Put(112, 10);
        Put(0, 3); // constrained, load_intra, load_non_intra
        if (!mpeg2) return;
        StartCode(0xB5);
        Put(1, 4);
        Put(0x48, 8);
        Put(uint32_t(progressive), 1);
        Put(1, 2); // 4:2:0
        Put(0, 4);
        Put(0, 12);
        Put(1, 1);
        Put(0, 8);
        Put(0, 1);
        Put(0, 7);
    }
    void Gop() {
        StartCode(0xB8);
        Put(0, 25);
        Put(1, 1); // closed
        Put(0, 1);
    }
    // Picture header and picture coding extension: type 1 I, 2 P; structure 1 top, 2 bottom, 3 frame.
    // framePredFrameDct 0 lets frame pictures choose field, frame or dual-prime prediction.
    void Picture(int32_t type, int32_t structure, int32_t fCode = 15, int32_t temporalReference = 0,
                 int32_t framePredFrameDct = 1) {
        StartCode(0x00);
        Put(uint32_t(temporalReference), 10);
        Put(uint32_t(type), 3);
        Put(0xFFFF, 16);
        if (type == 2) Put(0x7, 4); // full_pel 0, forward_f_code 7
        Put(0, 1);
        StartCode(0xB5);
        Put(8, 4);
        Put(uint32_t(type == 2 ? fCode : 15), 4);
        Put(uint32_t(type == 2 ? fCode : 15), 4);
        Put(15, 4);
        Put(15, 4);
        Put(0, 2); // intra_dc_precision 8 bits
        Put(uint32_t(structure), 2);
        Put(1, 1); // top_field_first
        Put(uint32_t(framePredFrameDct), 1);
        Put(0, 5); // concealment, q_scale_type, intra_vlc, alternate_scan, repeat_first_field
        Put(1, 1); // chroma_420_type
        Put(structure == 3 ? 1 : 0, 1);
        Put(0, 1);
    }
    // The DC size and differential of an intra block (luma or chroma size table).
    void DcOnly(int32_t diff, bool luma) {
        static const char* const lumaSizes[12] = {"100",     "00",       "01",        "101",
                                                  "110",     "1110",     "11110",     "111110",
                                                  "1111110", "11111110", "111111110", "111111111"};
        static const char* const chromaSizes[12] = {"00",       "01",        "10",         "110",
                                                    "1110",     "11110",     "111110",     "1111110",
                                                    "11111110", "111111110", "1111111110", "1111111111"};
        int32_t size = 0;
        while ((std::abs(diff) >> size) != 0) ++size;
        PutBits(luma ? lumaSizes[size] : chromaSizes[size]);
        if (size > 0) Put(uint32_t(diff > 0 ? diff : diff + (1 << size) - 1), size);
    }
    // The DC differential, then end of block.
    void DcBlock(int32_t diff, bool luma) {
        DcOnly(diff, luma);
        PutBits("10");
    }
    // A slice of `count` intra macroblocks of 8-bit DC values (flat blocks) at row (0-based), quantiser
    // scale code 8; value(i) gives the Y, Cb, Cr of macroblock i.
    void IntraSlice(int32_t row, int32_t count, const std::function<void(int32_t, int32_t[3])>& value) {
        StartCode(uint32_t(row + 1));
        Put(8, 5);
        Put(0, 1);
        int32_t predictor[3] = {0, 0, 0};
        for (int32_t i = 0; i < count; ++i) {
            int32_t target[3];
            value(i, target);
            Put(1, 1); // address increment 1
            Put(1, 1); // intra
            for (int32_t b = 0; b < 6; ++b) {
                const int32_t cc = b < 4 ? 0 : b - 3;
                const int32_t diff = (b == 0 || b >= 4) ? (target[cc] - 128) - predictor[cc] : 0;
                predictor[cc] += diff;
                DcBlock(diff, b < 4);
            }
        }
    }

private:
    std::string bytes_;
    uint8_t byte_ = 0;
    int32_t filled_ = 0;
};

} // namespace decodetest
