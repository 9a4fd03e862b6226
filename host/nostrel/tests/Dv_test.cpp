// Tests of DV compression and decompression through the image renderer's wrappers and the codec
// stand-in, judged by FFmpeg (ffprobe, a strict decode) and by libdv as an independent decoder, on
// colour bars that ffmpeg makes.
#include <gtest/gtest.h>

#include <libdv/dv.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "host/nostrel/Nostrel.h"
#include "host/nostrel/Pixels.h"
#include "host/nostrel/tests/NostrelTesting.h"
#include "outside/vivezudadev/mcdvd/Mcdvd.h"
#include "outside/win32/DebuggerOutput.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"

namespace {

using nostrel_testing::kBgra;
using nostrel_testing::kVuya;
using nostrel_testing::kYuy2;

// Standard output of a shell command; `ok` false when it could not run or failed.
std::string RunCommand(const std::string& command, bool& ok) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ok = pipe != nullptr;
    if (pipe == nullptr) return output;
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int status = pclose(pipe);
    ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return output;
}

// Colour bars of ffmpeg's test source at the size, in the pixel layout ffmpeg calls `pixelFormat`. Many
// tests take the same bars: each size and layout is made once per run.
std::vector<uint8_t> Bars(int32_t width, int32_t height, const char* pixelFormat) {
    const std::string command =
        "ffmpeg -v error -threads 1 -f lavfi -i smptebars=size=" + std::to_string(width) + "x" +
        std::to_string(height) + ":rate=25 -frames:v 1 -pix_fmt " + pixelFormat + " -f rawvideo -";
    static std::mutex mutex;
    static std::map<std::string, std::vector<uint8_t>> made; // by command
    std::lock_guard lock(mutex);
    if (const auto found = made.find(command); found != made.end()) return found->second;
    bool ok = false;
    const std::string bytes = RunCommand(command, ok);
    EXPECT_TRUE(ok) << "ffmpeg could not make the bars";
    if (!ok) return {bytes.begin(), bytes.end()};
    return made.emplace(command, std::vector<uint8_t>(bytes.begin(), bytes.end())).first->second;
}

// The bars as the renderer's format: 'bgra' and 'yuy2' straight from ffmpeg, 'vuya' packed from its
// yuv444p planes (alpha 255).
std::vector<uint8_t> BarsIn(uint32_t format, int32_t width, int32_t height) {
    if (format == kBgra) return Bars(width, height, "bgra");
    if (format == kYuy2) return Bars(width, height, "yuyv422");
    const std::vector<uint8_t> planes = Bars(width, height, "yuv444p");
    const size_t area = size_t(width) * size_t(height);
    std::vector<uint8_t> packed(area * 4);
    if (planes.size() != area * 3) return packed;
    for (size_t i = 0; i < area; ++i) {
        packed[4 * i + 0] = planes[2 * area + i]; // V
        packed[4 * i + 1] = planes[area + i];     // U
        packed[4 * i + 2] = planes[i];            // Y
        packed[4 * i + 3] = 255;
    }
    return packed;
}

// PSNR over the bytes of two pictures, skipping every fourth byte (alpha) of four-byte formats.
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, bool skipAlpha) {
    double squares = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (skipAlpha && i % 4 == 3) continue;
        const double d = double(a[i]) - double(b[i]);
        squares += d * d;
        ++count;
    }
    if (count == 0) return 0;
    if (squares == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 / (squares / double(count)));
}

int32_t PixelBytes(uint32_t format) {
    return format == kYuy2 ? 2 : 4;
}

std::vector<uint8_t> Compress(const std::vector<uint8_t>& picture, int32_t height, uint32_t format,
                              uint32_t flags, int32_t& result) {
    std::vector<uint8_t> frame(height == 480 ? 120000 : 144000);
    result = ExportedIR_CompressDV(frame.data(), int32_t(frame.size()), picture.data(),
                                   720 * PixelBytes(format), 720, height, format, flags);
    return frame;
}

class NostrelDv : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/nostrel-dv-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        mcdvd::RecordCalls(true);
    }
    void TearDown() override {
        mcdvd::RecordCalls(false);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

public:
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = folder_ + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::string folder_;
};

TEST_F(NostrelDv, FramesHaveTheSystemsSizeAndBottomUpGivesTheSameFrame) {
    for (int32_t height : {480, 576}) {
        const std::vector<uint8_t> bars = BarsIn(kBgra, 720, height);
        ASSERT_EQ(bars.size(), size_t(720) * size_t(height) * 4);
        const size_t frameBytes = height == 480 ? 120000 : 144000;
        std::vector<uint8_t> frame(frameBytes + 64, 0xA5);
        ASSERT_EQ(ExportedIR_CompressDV(frame.data(), int32_t(frame.size()), bars.data(), 720 * 4, 720,
                                        height, kBgra, 0),
                  0);
        for (size_t i = frameBytes; i < frame.size(); ++i) ASSERT_EQ(frame[i], 0xA5) << i;
        // The same picture stored bottom-up: rows reversed in memory, pointer to the last row.
        std::vector<uint8_t> flipped(bars.size());
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(&flipped[size_t(height - 1 - y) * 2880], &bars[size_t(y) * 2880], 2880);
        std::vector<uint8_t> again(frameBytes);
        ASSERT_EQ(ExportedIR_CompressDV(again.data(), int32_t(frameBytes),
                                        flipped.data() + size_t(height - 1) * 2880, -2880, 720, height, kBgra,
                                        4),
                  0);
        // (Flag 4, 16:9, on both; libdv reads the mark below.)
        int32_t result = 0;
        const std::vector<uint8_t> plainWide = Compress(bars, height, kBgra, 4, result);
        ASSERT_EQ(result, 0);
        EXPECT_TRUE(std::equal(again.begin(), again.end(), plainWide.begin()));
    }
}

TEST_F(NostrelDv, RoundTripOfColourBarsInEveryFormat) {
    for (int32_t height : {480, 576})
        for (uint32_t format : {kBgra, kVuya, kYuy2}) {
            const std::vector<uint8_t> bars = BarsIn(format, 720, height);
            int32_t result = -1;
            const std::vector<uint8_t> frame = Compress(bars, height, format, 0, result);
            ASSERT_EQ(result, 0);
            std::vector<uint8_t> back(bars.size());
            ASSERT_EQ(ExportedIR_DecompressDV(frame.data(), int32_t(frame.size()), back.data(),
                                              720 * PixelBytes(format), 720, height, format, 0),
                      0);
            EXPECT_GE(Psnr(bars, back, format != kYuy2), 30.0) << height << " " << format;
        }
    const std::vector<mcdvd::Call> calls = mcdvd::RecordedCalls();
    ASSERT_EQ(calls.size(), 12u);
    const uint32_t codes[3] = {nostrel::kCodeBgra, nostrel::kCodeVuya, nostrel::kCodeYuyv};
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].compress, i % 2 == 0);
        EXPECT_EQ(calls[i].flags, 0x10000u);
        EXPECT_EQ(calls[i].code, codes[(i / 2) % 3]);
    }
}

TEST_F(NostrelDv, FlagTwoDecodesToAHalfWidthPicture) {
    for (int32_t height : {480, 576}) {
        int32_t result = -1;
        const std::vector<uint8_t> frame = Compress(BarsIn(kBgra, 720, height), height, kBgra, 0, result);
        ASSERT_EQ(result, 0);
        std::vector<uint8_t> half(size_t(360) * size_t(height) * 4);
        ASSERT_EQ(ExportedIR_DecompressDV(frame.data(), int32_t(frame.size()), half.data(), 360 * 4, 360,
                                          height, kBgra, 2),
                  0);
        EXPECT_GE(Psnr(BarsIn(kBgra, 360, height), half, true), 25.0);
        // A full-width picture with flag 2 is not the half-width picture the flag says.
        std::vector<uint8_t> full(size_t(720) * size_t(height) * 4);
        EXPECT_EQ(ExportedIR_DecompressDV(frame.data(), int32_t(frame.size()), full.data(), 720 * 4, 720,
                                          height, kBgra, 2),
                  mcdvd::kErrorPictureSize);
    }
    EXPECT_EQ(mcdvd::RecordedCalls().back().flags, 0x10002u);
}

TEST_F(NostrelDv, FlagTwoDecodesToAHalfSizePictureAndFlag100000IsIgnored) {
    for (int32_t height : {480, 576}) {
        int32_t result = -1;
        const std::vector<uint8_t> frame = Compress(BarsIn(kBgra, 720, height), height, kBgra, 0, result);
        ASSERT_EQ(result, 0);
        for (const uint32_t flags : {2u, 0x100002u}) {
            std::vector<uint8_t> half(size_t(360) * size_t(height / 2) * 4);
            ASSERT_EQ(ExportedIR_DecompressDV(frame.data(), int32_t(frame.size()), half.data(), 360 * 4, 360,
                                              height / 2, kBgra, flags),
                      0)
                << height << " " << flags;
            EXPECT_GE(Psnr(BarsIn(kBgra, 360, height / 2), half, true), 25.0) << height << " " << flags;
        }
        // Half height is only the half-size flag's picture.
        std::vector<uint8_t> wide(size_t(720) * size_t(height / 2) * 4);
        EXPECT_EQ(ExportedIR_DecompressDV(frame.data(), int32_t(frame.size()), wide.data(), 720 * 4, 720,
                                          height / 2, kBgra, 0),
                  mcdvd::kErrorPictureSize);
    }
}

TEST_F(NostrelDv, BadFramesAndPicturesGetNegativeCodes) {
    int32_t result = -1;
    const std::vector<uint8_t> ntsc = Compress(BarsIn(kBgra, 720, 480), 480, kBgra, 0, result);
    ASSERT_EQ(result, 0);
    std::vector<uint8_t> picture(size_t(720) * 576 * 4);
    auto decode = [&](const std::vector<uint8_t>& frame, int32_t height, int32_t rowBytes = 2880,
                      uint32_t format = kBgra) {
        // The frame in a buffer of exactly its bytes: reading past them would be caught.
        std::vector<uint8_t> exact(frame);
        return ExportedIR_DecompressDV(exact.data(), int32_t(exact.size()), picture.data(), rowBytes, 720,
                                       height, format, 0);
    };
    std::vector<uint8_t> truncated(ntsc.begin(), ntsc.end() - 1);
    EXPECT_EQ(decode(truncated, 480), mcdvd::kErrorShortFrame);
    EXPECT_EQ(decode(ntsc, 576), mcdvd::kErrorShortFrame); // a 525-line frame is shorter than 625 lines ask
    std::vector<uint8_t> padded(ntsc);
    padded.resize(144000, 0);
    EXPECT_EQ(decode(padded, 576), mcdvd::kErrorBadFrame); // its header says 525 lines
    std::vector<uint8_t> header(ntsc);
    header[3] ^= 0x80; // the header's system bit
    EXPECT_LT(decode(header, 480), 0);
    std::vector<uint8_t> section(ntsc);
    section[0] = 0xFF; // not a header block
    EXPECT_LT(decode(section, 480), 0);
    std::mt19937 random(3);
    std::vector<uint8_t> noise(120000);
    for (int round = 0; round < 4; ++round) {
        for (uint8_t& byte : noise) byte = uint8_t(random());
        EXPECT_LT(decode(noise, 480), 0) << round;
    }
    EXPECT_EQ(decode(ntsc, 500), mcdvd::kErrorPictureSize);
    EXPECT_EQ(decode(ntsc, 480, 0), mcdvd::kErrorPictureSize);   // zero row bytes
    EXPECT_EQ(decode(ntsc, 480, 2880, nostrel::kFormatArgb), 0); // handed on as 'BGRA'
    EXPECT_EQ(ExportedIR_DecompressDV(nullptr, 120000, picture.data(), 2880, 720, 480, kBgra, 0),
              mcdvd::kErrorNullBuffer);
    EXPECT_EQ(ExportedIR_DecompressDV(ntsc.data(), 120000, nullptr, 2880, 720, 480, kBgra, 0),
              mcdvd::kErrorNullBuffer);
    std::vector<uint8_t> frame(120000);
    EXPECT_EQ(ExportedIR_CompressDV(frame.data(), 119999, picture.data(), 2880, 720, 480, kBgra, 0),
              mcdvd::kErrorShortFrame);
    EXPECT_EQ(ExportedIR_CompressDV(frame.data(), 120000, picture.data(), 2880, 704, 480, kBgra, 0),
              mcdvd::kErrorPictureSize);
    EXPECT_EQ(ExportedIR_CompressDV(nullptr, 120000, picture.data(), 2880, 720, 480, kBgra, 0),
              mcdvd::kErrorNullBuffer);
    // The codec's results come back through the wrappers unchanged.
    for (const mcdvd::Call& call : mcdvd::RecordedCalls()) EXPECT_EQ(call.flags & 0x10000u, 0x10000u);
}

TEST_F(NostrelDv, TheCodecsOrdinalsAreItsTwoCalls) {
    win32::HMODULE module = win32::LoadLibraryA(win32::HostPathToDriveC(MCDVD_FILE).c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(mcdvd::kOrdinalCompress)),
              reinterpret_cast<void*>(&mcdvd_compress));
    EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(mcdvd::kOrdinalDecompress)),
              reinterpret_cast<void*>(&mcdvd_decompress));
    EXPECT_EQ(win32::GetProcAddress(module, win32::OrdinalArgument(3)), nullptr);
    EXPECT_TRUE(win32::FreeLibrary(module));
}

// The planes of one picture in the frame's planar layout: Y at full size, U and V subsampled.
struct Planes {
    int32_t chromaWidth = 0, chromaHeight = 0;
    std::vector<uint8_t> y, u, v;
};

struct DvSystem {
    int32_t height;
    const char* pixelFormat; // of the frame's planes
    const char* rate;
    int32_t chromaX, chromaY; // subsampling steps
};
constexpr DvSystem kNtsc{480, "yuv411p", "30000/1001", 4, 1};
constexpr DvSystem kPal{576, "yuv420p", "25", 2, 2};

Planes SplitPlanes(const std::string& bytes, const DvSystem& system) {
    Planes planes;
    planes.chromaWidth = 720 / system.chromaX;
    planes.chromaHeight = system.height / system.chromaY;
    const size_t area = size_t(720) * size_t(system.height);
    const size_t chroma = size_t(planes.chromaWidth) * size_t(planes.chromaHeight);
    if (bytes.size() != area + 2 * chroma) return planes;
    planes.y.assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(area));
    planes.u.assign(bytes.begin() + std::ptrdiff_t(area), bytes.begin() + std::ptrdiff_t(area + chroma));
    planes.v.assign(bytes.begin() + std::ptrdiff_t(area + chroma), bytes.end());
    return planes;
}

// A picture with fine colour detail (ffmpeg's second test source), 'bgra'.
std::vector<uint8_t> DetailPicture(int32_t height) {
    bool ok = false;
    const std::string bytes =
        RunCommand("ffmpeg -v error -threads 1 -f lavfi -i testsrc2=size=720x" + std::to_string(height) +
                       ":rate=25 -frames:v 1 -pix_fmt bgra -f rawvideo -",
                   ok);
    EXPECT_TRUE(ok) << "ffmpeg could not make the picture";
    return {bytes.begin(), bytes.end()};
}

// The reference a subsampling encoder aims at: the picture in BT.601 studio range at full chroma
// resolution (ffmpeg's conversion to yuv444p), each chroma sample the mean of the pixels it covers.
Planes ReferencePlanes(NostrelDv& test, const std::vector<uint8_t>& bgra, const DvSystem& system) {
    const std::string in = test.Write("reference.bgra", bgra);
    bool ok = false;
    const std::string full =
        RunCommand("ffmpeg -v error -threads 1 -f rawvideo -pix_fmt bgra -s 720x" +
                       std::to_string(system.height) + " -i '" + in + "' -pix_fmt yuv444p -f rawvideo -",
                   ok);
    EXPECT_TRUE(ok);
    Planes planes;
    planes.chromaWidth = 720 / system.chromaX;
    planes.chromaHeight = system.height / system.chromaY;
    const size_t area = size_t(720) * size_t(system.height);
    if (full.size() != 3 * area) return planes;
    planes.y.assign(full.begin(), full.begin() + std::ptrdiff_t(area));
    for (int p = 1; p <= 2; ++p) {
        std::vector<uint8_t>& out = p == 1 ? planes.u : planes.v;
        for (int32_t cy = 0; cy < planes.chromaHeight; ++cy)
            for (int32_t cx = 0; cx < planes.chromaWidth; ++cx) {
                int sum = 0;
                for (int32_t dy = 0; dy < system.chromaY; ++dy)
                    for (int32_t dx = 0; dx < system.chromaX; ++dx)
                        sum += uint8_t(full[size_t(p) * area + size_t(cy * system.chromaY + dy) * 720 +
                                            size_t(cx * system.chromaX + dx)]);
                const int n = system.chromaX * system.chromaY;
                out.push_back(uint8_t((sum + n / 2) / n));
            }
    }
    return planes;
}

// ffmpeg's DV encoder on the same picture (its own conversion to the frame's planes).
std::vector<uint8_t> FfmpegFrame(NostrelDv& test, const std::vector<uint8_t>& bgra, const DvSystem& system) {
    const std::string in = test.Write("ffmpeg-in.bgra", bgra);
    bool ok = false;
    const std::string frame =
        RunCommand("ffmpeg -v error -threads 1 -f rawvideo -pix_fmt bgra -s 720x" +
                       std::to_string(system.height) + " -r " + system.rate + " -i '" + in +
                       "' -c:v dvvideo -pix_fmt " + system.pixelFormat + " -f dv -",
                   ok);
    EXPECT_TRUE(ok) << "ffmpeg could not encode the picture";
    return {frame.begin(), frame.end()};
}

// DV frames decoded by ffmpeg in one run, each frame to each of its pixel formats (its planes or a
// packed layout), in the order given.
struct FfmpegDecodeOf {
    const std::vector<uint8_t>* frame;
    std::vector<const char*> pixelFormats;
};
std::vector<std::string> FfmpegDecode(NostrelDv& test, const std::vector<FfmpegDecodeOf>& frames) {
    std::string inputs;
    std::string outputs;
    std::vector<std::string> files;
    for (size_t i = 0; i < frames.size(); ++i) {
        inputs += " -threads 1 -f dv -i '" +
                  test.Write("decode" + std::to_string(i) + ".dv", *frames[i].frame) + "'";
        for (const char* pixelFormat : frames[i].pixelFormats) {
            files.push_back(test.folder_ + "/decoded" + std::to_string(files.size()) + ".raw");
            outputs += " -map " + std::to_string(i) + ":v -pix_fmt " + pixelFormat + " -f rawvideo '" +
                       files.back() + "'";
        }
    }
    bool ok = false;
    const std::string said = RunCommand("ffmpeg -v error -y" + inputs + outputs + " 2>&1", ok);
    EXPECT_TRUE(ok) << "ffmpeg could not decode the frames: " << said;
    std::vector<std::string> decoded;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        decoded.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return decoded;
}

// A DV frame decoded by libdv to RGB (its best quality), and the header it parsed.
struct LibdvPicture {
    bool parsed = false;
    dv_system_t system = e_dv_system_none;
    int frameBytes = 0;
    bool wide = false;
    std::vector<uint8_t> rgb;
};

LibdvPicture LibdvDecode(const std::vector<uint8_t>& frame, int32_t height) {
    LibdvPicture picture;
    dv_decoder_t* decoder = dv_decoder_new(FALSE, FALSE, FALSE);
    if (decoder == nullptr) return picture;
    decoder->quality = DV_QUALITY_BEST;
    picture.parsed = dv_parse_header(decoder, frame.data()) >= 0;
    picture.system = decoder->system;
    picture.frameBytes = decoder->frame_size;
    picture.wide = dv_format_wide(decoder) > 0;
    if (picture.parsed) {
        picture.rgb.resize(size_t(720) * size_t(height) * 3);
        uint8_t* pixels[3] = {picture.rgb.data(), nullptr, nullptr};
        int pitches[3] = {720 * 3, 0, 0};
        dv_decode_full_frame(decoder, frame.data(), e_dv_color_rgb, pixels, pitches);
    }
    dv_decoder_free(decoder);
    return picture;
}

// 'bgra' bytes as RGB triples.
std::vector<uint8_t> RgbOf(const std::vector<uint8_t>& bgra) {
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i + 3 < bgra.size(); i += 4)
        rgb.insert(rgb.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
    return rgb;
}

// The chroma of our frames is as close to the BT.601 reference as ffmpeg's own encoder gets from the
// same picture (within 1 dB), for both systems; and our compress and decompress bring the picture back
// as close as ffmpeg's encode and decode do. Both frames are decoded by ffmpeg for the planes.
TEST_F(NostrelDv, ChromaIsAsGoodAsAStandardEncoders) {
    for (const DvSystem& system : {kNtsc, kPal}) {
        const std::vector<uint8_t> picture = DetailPicture(system.height);
        ASSERT_EQ(picture.size(), size_t(720) * size_t(system.height) * 4);
        const Planes reference = ReferencePlanes(*this, picture, system);
        int32_t result = -1;
        const std::vector<uint8_t> ours = Compress(picture, system.height, kBgra, 0, result);
        ASSERT_EQ(result, 0);
        const std::vector<uint8_t> theirs = FfmpegFrame(*this, picture, system);
        ASSERT_EQ(theirs.size(), ours.size());
        // ffmpeg decodes both frames to their planes and its own frame to 'bgra' as well, in one run.
        const std::vector<std::string> decodes =
            FfmpegDecode(*this, {{&ours, {system.pixelFormat}}, {&theirs, {system.pixelFormat, "bgra"}}});
        ASSERT_EQ(decodes.size(), 3u);
        const Planes ourPlanes = SplitPlanes(decodes[0], system);
        const Planes theirPlanes = SplitPlanes(decodes[1], system);
        ASSERT_FALSE(ourPlanes.v.empty());
        ASSERT_FALSE(theirPlanes.v.empty());
        const double ourY = Psnr(reference.y, ourPlanes.y, false),
                     theirY = Psnr(reference.y, theirPlanes.y, false);
        const double ourU = Psnr(reference.u, ourPlanes.u, false),
                     theirU = Psnr(reference.u, theirPlanes.u, false);
        const double ourV = Psnr(reference.v, ourPlanes.v, false),
                     theirV = Psnr(reference.v, theirPlanes.v, false);
        RecordProperty("system" + std::to_string(system.height),
                       "Y " + std::to_string(ourY) + "/" + std::to_string(theirY) + " U " +
                           std::to_string(ourU) + "/" + std::to_string(theirU) + " V " +
                           std::to_string(ourV) + "/" + std::to_string(theirV));
        EXPECT_GE(ourY, theirY - 1) << system.height;
        EXPECT_GE(ourU, theirU - 1) << system.height;
        EXPECT_GE(ourV, theirV - 1) << system.height;
        // The round trip through our codec against ffmpeg's encode and decode of the same picture.
        std::vector<uint8_t> back(picture.size());
        ASSERT_EQ(ExportedIR_DecompressDV(ours.data(), int32_t(ours.size()), back.data(), 720 * 4, 720,
                                          system.height, kBgra, 0),
                  0);
        const std::vector<uint8_t> theirBack(decodes[2].begin(), decodes[2].end());
        const double ourTrip = Psnr(picture, back, true), theirTrip = Psnr(picture, theirBack, true);
        RecordProperty("round_trip" + std::to_string(system.height),
                       std::to_string(ourTrip) + "/" + std::to_string(theirTrip));
        EXPECT_GE(ourTrip, theirTrip - 1) << system.height;
        // libdv, an independent decoder, shows the same of both frames.
        const LibdvPicture ourLibdv = LibdvDecode(ours, system.height);
        const LibdvPicture theirLibdv = LibdvDecode(theirs, system.height);
        ASSERT_TRUE(ourLibdv.parsed && theirLibdv.parsed);
        const std::vector<uint8_t> rgb = RgbOf(picture);
        const double ourLib = Psnr(rgb, ourLibdv.rgb, false), theirLib = Psnr(rgb, theirLibdv.rgb, false);
        RecordProperty("libdv" + std::to_string(system.height),
                       std::to_string(ourLib) + "/" + std::to_string(theirLib));
        EXPECT_GE(ourLib, theirLib - 1) << system.height;
    }
}

// libavcodec's messages about a damaged frame (it conceals the errors and decodes) go to the debug log,
// not to the host's standard error.
TEST_F(NostrelDv, DecoderMessagesGoToTheDebugLog) {
    int32_t result = -1;
    std::vector<uint8_t> frame = Compress(BarsIn(kBgra, 720, 576), 576, kBgra, 0, result);
    ASSERT_EQ(result, 0);
    std::mt19937 random(5);
    for (size_t at = 0; at < frame.size(); at += 80)
        if (frame[at] >> 5 == 4) // a video block: its coefficients scrambled, its header kept
            for (size_t k = 3; k < 80; ++k)
                if (random() % 7 == 0) frame[at + k] = uint8_t(random());
    std::vector<std::string> log;
    win32::SetDebugOutputSink([&log](const std::string& text) { log.push_back(text); });
    std::vector<uint8_t> picture(size_t(720) * 576 * 4);
    testing::internal::CaptureStderr();
    const int32_t decoded = ExportedIR_DecompressDV(frame.data(), int32_t(frame.size()), picture.data(), 2880,
                                                    720, 576, kBgra, 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    win32::SetDebugOutputSink(nullptr);
    EXPECT_EQ(decoded, 0);
    EXPECT_EQ(errors, "");
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.front().find("dvvideo"), std::string::npos) << log.front();
}

// Frames written back to back are a DV stream that FFmpeg reads strictly and libdv decodes.
TEST_F(NostrelDv, OutsideDecodersReadTheFrames) {
    struct Case {
        int32_t height;
        uint32_t flags;
        const char* pixelFormat;
        dv_system_t system;
        int frameBytes;
    };
    for (const Case& c : {Case{480, 0, "yuv411p", e_dv_system_525_60, 120000},
                          Case{576, 4, "yuv420p", e_dv_system_625_50, 144000}}) {
        const std::vector<uint8_t> bars = BarsIn(kBgra, 720, c.height);
        std::vector<uint8_t> stream;
        std::vector<uint8_t> first;
        for (int i = 0; i < 3; ++i) {
            int32_t result = -1;
            const std::vector<uint8_t> frame = Compress(bars, c.height, kBgra, c.flags, result);
            ASSERT_EQ(result, 0);
            if (i == 0) first = frame;
            stream.insert(stream.end(), frame.begin(), frame.end());
        }
        const std::string path = Write("bars.dv", stream);
        bool ok = false;
        const std::string streams = RunCommand("ffprobe -v error -f dv -show_streams '" + path + "'", ok);
        ASSERT_TRUE(ok) << "ffprobe failed";
        EXPECT_NE(streams.find("codec_name=dvvideo"), std::string::npos);
        EXPECT_NE(streams.find("width=720"), std::string::npos);
        EXPECT_NE(streams.find("height=" + std::to_string(c.height)), std::string::npos);
        EXPECT_NE(streams.find(std::string("pix_fmt=") + c.pixelFormat), std::string::npos) << streams;
        const std::string strict =
            RunCommand("ffmpeg -v error -threads 1 -err_detect crccheck+bitstream+explode -xerror "
                       "-f dv -i '" +
                           path + "' -f null - 2>&1",
                       ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(strict, "");

        const LibdvPicture ours = LibdvDecode(first, c.height);
        ASSERT_TRUE(ours.parsed);
        EXPECT_EQ(ours.system, c.system);
        EXPECT_EQ(ours.frameBytes, c.frameBytes);
        EXPECT_EQ(ours.wide, (c.flags & 4) != 0);
        // The bars as libdv shows them, against ffmpeg's own encode of the same bars.
        const LibdvPicture theirs =
            LibdvDecode(FfmpegFrame(*this, bars, c.height == 480 ? kNtsc : kPal), c.height);
        ASSERT_TRUE(theirs.parsed);
        const std::vector<uint8_t> expected = RgbOf(bars);
        EXPECT_GE(Psnr(expected, ours.rgb, false), Psnr(expected, theirs.rgb, false) - 1) << c.height;
    }
}

} // namespace
