// Tests of AVI files: the headers and formats ffmpeg wrote, frames judged against ffmpeg's own decode
// (stored pictures byte for byte, decoded ones by PSNR), fixed-size audio samples read across chunks,
// key frames of an inter-coded stream, and damaged files.
#include "outside/vfw/AviFile.h"
#include "outside/vfw/VideoDecoder.h"
#include "outside/vfw/WaveFormat.h"

#include "VfwMedia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/log.h>
}

namespace vfw {
namespace {

using namespace vfw::testing;

const std::string& RawAvi() {
    static const std::string file = Make(
        "raw.avi", "-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 "
                   "-t 1 -c:v rawvideo -pix_fmt bgr24 -af aformat=channel_layouts=5.1 -c:a pcm_s24le");
    return file;
}
// FFmpeg's decode of RawAvi: its pictures as B, G, R rows and its sound as 24-bit samples, in one run for
// the tests that judge against them.
const std::vector<std::string>& RawAviDecoded() {
    static const std::vector<std::string> decoded =
        Decodes(RawAvi(), {"-map 0:v -pix_fmt bgr24 -f rawvideo", "-map 0:a -c:a pcm_s24le -f s24le"});
    return decoded;
}
const std::string& DvAvi() {
    static const std::string file =
        Make("dv.avi", "-f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i sine=sample_rate=48000 "
                       "-t 0.5 -c:v dvvideo -pix_fmt yuv411p -c:a pcm_s16le -ac 2");
    return file;
}
const std::string& Mpeg4Avi() {
    static const std::string file =
        Make("mpeg4.avi", "-f lavfi -i testsrc=size=160x120:rate=25 -t 1 -c:v mpeg4 -g 5 -bf 0 -q:v 3");
    return file;
}

struct Opened {
    std::unique_ptr<MemorySource> source;
    std::unique_ptr<AviFile> file;
};

Opened Open(const std::string& path) {
    Opened opened;
    opened.source = std::make_unique<MemorySource>(Bytes(path));
    EXPECT_EQ(AviFile::Open(*opened.source, opened.file), kAviErrOk) << path;
    return opened;
}

TEST(AviFile, ReadsTheHeadersAndFormatsFfmpegWrote) {
    ASSERT_FALSE(RawAvi().empty());
    Opened raw = Open(RawAvi());
    ASSERT_NE(raw.file, nullptr);
    EXPECT_EQ(raw.file->MainHeader().streams, 2u);
    EXPECT_EQ(raw.file->MainHeader().width, 64u);
    ASSERT_EQ(raw.file->StreamCount(), 2u);
    const AviStreamHeader& video = raw.file->StreamHeader(0);
    EXPECT_EQ(video.fccType, kStreamTypeVideo);
    EXPECT_EQ(video.scale, 1u);
    EXPECT_EQ(video.rate, 25u);
    EXPECT_EQ(video.length, 25u);
    EXPECT_EQ(int32_t(Le32(raw.file->StreamFormat(0).data() + 8)), -48); // stored top-down
    EXPECT_EQ(raw.file->SampleCount(0), 25);
    const AviStreamHeader& audio = raw.file->StreamHeader(1);
    EXPECT_EQ(audio.fccType, kStreamTypeAudio);
    EXPECT_EQ(audio.sampleSize, 18u);
    EXPECT_EQ(audio.length, 48000u);
    WaveFormat wave;
    ASSERT_TRUE(UnpackWaveFormat(raw.file->StreamFormat(1).data(), raw.file->StreamFormat(1).size(), wave));
    EXPECT_EQ(wave.formatTag, kWaveFormatExtensible);
    EXPECT_EQ(wave.channels, 6);
    EXPECT_EQ(wave.bitsPerSample, 24);
    EXPECT_EQ(wave.validBitsPerSample, 24);
    EXPECT_EQ(wave.channelMask, 0x3Fu);
    EXPECT_TRUE(SubformatIs(wave, kSubformatPcm));
    EXPECT_EQ(raw.file->SampleCount(1), 48000);

    ASSERT_FALSE(DvAvi().empty());
    Opened dv = Open(DvAvi());
    ASSERT_NE(dv.file, nullptr);
    EXPECT_EQ(dv.file->StreamHeader(0).scale, 1001u);
    EXPECT_EQ(dv.file->StreamHeader(0).rate, 30000u);
    EXPECT_EQ(dv.file->StreamHeader(0).fccHandler, Fcc('d', 'v', 's', 'd'));
    EXPECT_EQ(dv.file->StreamHeader(0).frameRight, 720);
    EXPECT_EQ(dv.file->StreamHeader(0).frameBottom, 480);
    uint32_t size = 0;
    bool key = false;
    ASSERT_TRUE(dv.file->SampleInfo(0, 3, &size, &key));
    EXPECT_EQ(size, 120000u);
    EXPECT_TRUE(key);
}

TEST(VideoDecoder, StoredPicturesComeBottomUpByteForByte) {
    Opened raw = Open(RawAvi());
    ASSERT_NE(raw.file, nullptr);
    auto decoder = VideoDecoder::Create(*raw.file, 0);
    ASSERT_NE(decoder, nullptr);
    const std::string& reference = RawAviDecoded()[0];
    const size_t frameBytes = 64 * 48 * 3;
    ASSERT_EQ(reference.size(), 25 * frameBytes);
    for (const int64_t frame : {0, 1, 24, 5}) {
        std::vector<uint8_t> header;
        std::vector<uint8_t> bits;
        ASSERT_TRUE(decoder->Frame(frame, header, bits)) << frame;
        ASSERT_GE(header.size(), 40u);
        EXPECT_EQ(int32_t(Le32(header.data() + 8)), 48);
        EXPECT_EQ(Le16(header.data() + 14), 24);
        ASSERT_EQ(bits.size(), frameBytes);
        for (int row = 0; row < 48; ++row) {
            const char* top = reference.data() + size_t(frame) * frameBytes + size_t(47 - row) * 64 * 3;
            ASSERT_EQ(std::memcmp(bits.data() + size_t(row) * 64 * 3, top, 64 * 3), 0) << frame << " " << row;
        }
    }
}

// Frames decoded at random and in sequence against ffmpeg's decode of the same file.
void ExpectDecodedLikeFfmpeg(const std::string& path, int32_t width, int32_t height,
                             const std::vector<int64_t>& frames) {
    Opened opened = Open(path);
    ASSERT_NE(opened.file, nullptr);
    auto decoder = VideoDecoder::Create(*opened.file, 0);
    ASSERT_NE(decoder, nullptr);
    const std::string reference = Decode(path, "-map 0:v -pix_fmt bgra -f rawvideo");
    const size_t frameBytes = size_t(width) * size_t(height) * 4;
    ASSERT_GE(reference.size(), frameBytes);
    const int32_t rowBytes = (width * 3 + 3) / 4 * 4;
    for (const int64_t frame : frames) {
        ASSERT_LE((size_t(frame) + 1) * frameBytes, reference.size());
        std::vector<uint8_t> header;
        std::vector<uint8_t> bits;
        ASSERT_TRUE(decoder->Frame(frame, header, bits)) << frame;
        ASSERT_EQ(bits.size(), size_t(rowBytes) * size_t(height));
        // Our rows bottom-up in B, G, R; ffmpeg's top-down in B, G, R, A.
        std::vector<uint8_t> ours;
        std::vector<uint8_t> theirs;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = bits.data() + size_t(height - 1 - y) * size_t(rowBytes);
            const auto* them = reinterpret_cast<const uint8_t*>(reference.data()) +
                               size_t(frame) * frameBytes + size_t(y) * size_t(width) * 4;
            for (int32_t x = 0; x < width; ++x) {
                ours.insert(ours.end(), row + 3 * x, row + 3 * x + 3);
                theirs.insert(theirs.end(), them + 4 * x, them + 4 * x + 3);
            }
        }
        EXPECT_GE(Psnr(ours.data(), theirs.data(), ours.size()), 40.0) << path << " frame " << frame;
    }
}

TEST(VideoDecoder, DvFramesMatchFfmpegsDecode) {
    ExpectDecodedLikeFfmpeg(DvAvi(), 720, 480, {0, 7, 3, 4, 5});
}

TEST(VideoDecoder, InterFramesAreDecodedFromTheKeyFrameBefore) {
    ASSERT_FALSE(Mpeg4Avi().empty());
    Opened opened = Open(Mpeg4Avi());
    ASSERT_NE(opened.file, nullptr);
    EXPECT_EQ(opened.file->KeyFrameAtOrBefore(0, 7), 5);
    EXPECT_EQ(opened.file->KeyFrameAtOrBefore(0, 4), 0);
    EXPECT_EQ(opened.file->KeyFrameAtOrBefore(0, 25), -1);
    // A jump ahead, back, then on in sequence.
    ExpectDecodedLikeFfmpeg(Mpeg4Avi(), 160, 120, {7, 2, 3, 4, 12, 13});
}

TEST(AviFile, FixedSizeSamplesAreReadAcrossChunks) {
    Opened raw = Open(RawAvi());
    ASSERT_NE(raw.file, nullptr);
    const std::string& reference = RawAviDecoded()[1];
    ASSERT_EQ(reference.size(), 48000u * 18);
    std::vector<uint8_t> buffer(3000 * 18);
    int64_t bytes = 0;
    int64_t samples = 0;
    ASSERT_EQ(raw.file->Read(1, 1000, 3000, buffer.data(), int64_t(buffer.size()), &bytes, &samples),
              kAviErrOk);
    EXPECT_EQ(bytes, 3000 * 18);
    EXPECT_EQ(samples, 3000);
    EXPECT_EQ(std::memcmp(buffer.data(), reference.data() + 1000 * 18, buffer.size()), 0);
    // Whole samples only while they fit; sizes alone without a buffer; nothing outside the stream.
    ASSERT_EQ(raw.file->Read(1, 47990, 100, buffer.data(), 40, &bytes, &samples), kAviErrOk);
    EXPECT_EQ(bytes, 36);
    EXPECT_EQ(samples, 2);
    ASSERT_EQ(raw.file->Read(1, 47990, 100, nullptr, 0, &bytes, &samples), kAviErrOk);
    EXPECT_EQ(samples, 10);
    EXPECT_EQ(raw.file->Read(1, 0, 1, buffer.data(), 17, &bytes, &samples), kAviErrBufferTooSmall);
    EXPECT_EQ(raw.file->Read(1, 48000, 1, buffer.data(), 18, &bytes, &samples), kAviErrNoData);
    EXPECT_EQ(raw.file->Read(1, -1, 1, buffer.data(), 18, &bytes, &samples), kAviErrNoData);
}

// The offset of the first chunk id in the file's 'idx1' list, or 0.
size_t FirstIndexEntry(const std::vector<uint8_t>& bytes) {
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t id = Le32(bytes.data() + at);
        const uint32_t size = Le32(bytes.data() + at + 4);
        if (id == Fcc('i', 'd', 'x', '1')) return at + 8;
        at += 8 + size + (size & 1);
    }
    return 0;
}

TEST(AviFile, DamagedFilesAreRefusedOrReadOnlyWhereTheyHoldData) {
    const std::vector<uint8_t> whole = Bytes(RawAvi());
    ASSERT_GT(whole.size(), 4096u);
    // Cut inside the headers: no file.
    for (const size_t cut : {size_t(0), size_t(11), size_t(40), size_t(200)}) {
        MemorySource source(std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(cut)));
        std::unique_ptr<AviFile> file;
        EXPECT_EQ(AviFile::Open(source, file), kAviErrBadFormat) << cut;
        EXPECT_EQ(file, nullptr);
    }
    // Cut in the data: the frames before the cut are read, none after it.
    {
        MemorySource source(std::vector<uint8_t>(whole.begin(), whole.begin() + ptrdiff_t(whole.size() / 2)));
        std::unique_ptr<AviFile> file;
        ASSERT_EQ(AviFile::Open(source, file), kAviErrOk);
        auto decoder = VideoDecoder::Create(*file, 0);
        ASSERT_NE(decoder, nullptr);
        std::vector<uint8_t> header;
        std::vector<uint8_t> bits;
        EXPECT_TRUE(decoder->Frame(0, header, bits));
        EXPECT_LT(file->SampleCount(0), 25);
        EXPECT_FALSE(decoder->Frame(24, header, bits));
    }
    // Damage is answered through results: FFmpeg, loaded by the first call of it, was told at once to
    // print nothing on the host's standard error.
    EXPECT_EQ(av_log_get_level(), AV_LOG_QUIET);
    // A header chunk larger than its list, and an 'avih' too short for its fields.
    {
        std::vector<uint8_t> bytes = whole;
        PutLe32(bytes.data() + 28, 0x7FFFFFF0); // the 'avih' chunk's size
        MemorySource source(bytes);
        std::unique_ptr<AviFile> file;
        EXPECT_EQ(AviFile::Open(source, file), kAviErrBadFormat);
        PutLe32(bytes.data() + 28, 8);
        MemorySource shortMain(bytes);
        EXPECT_EQ(AviFile::Open(shortMain, file), kAviErrBadFormat);
    }
    // An index entry that points past the end: that sample cannot be read, the others can.
    {
        std::vector<uint8_t> bytes = whole;
        const size_t entry = FirstIndexEntry(bytes);
        ASSERT_NE(entry, 0u);
        PutLe32(bytes.data() + entry + 8, 0x7FFFFFF0); // offset of the first chunk
        MemorySource source(bytes);
        std::unique_ptr<AviFile> file;
        ASSERT_EQ(AviFile::Open(source, file), kAviErrOk);
        std::vector<uint8_t> buffer(64 * 48 * 3);
        int64_t got = 0;
        bool failed = false;
        for (int64_t sample = 0; sample < file->SampleCount(0); ++sample)
            failed = failed || file->Read(0, sample, 1, buffer.data(), int64_t(buffer.size()), &got,
                                          nullptr) == kAviErrFileRead;
        EXPECT_TRUE(failed || file->SampleCount(0) < 25);
        EXPECT_EQ(
            file->Read(0, file->SampleCount(0) - 1, 1, buffer.data(), int64_t(buffer.size()), &got, nullptr),
            kAviErrOk);
    }
}

// The picture stream's start is a frame number the file states: one the file's index records can
// account for numbers the frames from there (those before it empty); the index of one past them (a
// stream of a hundred million frames a second starting at a million or near 2^28, in a file of 50
// kilobytes) is not taken, and the frames are the chunks of the 'movi' list, from 0, instead of a
// frame table of gigabytes.
TEST(AviFile, AStreamStartPastWhatTheFileHoldsLeavesTheFramesOfItsChunks) {
    const std::string made =
        Make("started.avi", "-f lavfi -i testsrc=size=64x48:rate=25 -t 0.2 -c:v rawvideo -pix_fmt bgr24");
    const std::vector<uint8_t> whole = Bytes(made);
    size_t strh = 0;
    for (size_t at = 0; at + 4 <= whole.size() && strh == 0; ++at)
        if (Le32(whole.data() + at) == Fcc('s', 't', 'r', 'h')) strh = at + 8;
    ASSERT_NE(strh, 0u);
    const struct Row {
        uint32_t scale, rate, start;
        int64_t frames;
    } rows[] = {{1, 25, 100, 105}, {1, 100000000, 1000000, 5}, {1, 100000000, (1u << 28) - 10, 5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.start);
        std::vector<uint8_t> bytes = whole;
        PutLe32(bytes.data() + strh + 20, row.scale);
        PutLe32(bytes.data() + strh + 24, row.rate);
        PutLe32(bytes.data() + strh + 28, row.start);
        MemorySource source(bytes);
        std::unique_ptr<AviFile> file;
        ASSERT_EQ(AviFile::Open(source, file), kAviErrOk);
        EXPECT_EQ(file->SampleCount(0), row.frames);
        std::vector<uint8_t> buffer(64 * 48 * 3);
        int64_t got = 0;
        EXPECT_EQ(file->Read(0, row.frames - 1, 1, buffer.data(), int64_t(buffer.size()), &got, nullptr),
                  kAviErrOk);
        EXPECT_EQ(got, int64_t(buffer.size()));
    }
}

// A text list before the samples that states more bytes than the file holds (as does its one text) is
// refused from the chunk headers, before the demuxer sets aside what the text states (100 megabytes
// here, for a file of 50 kilobytes) and reads on to the file's end for it.
TEST(AviFile, ATextListPastTheFilesEndIsRefused) {
    std::vector<uint8_t> bytes =
        Bytes(Make("texts.avi", "-f lavfi -i testsrc=size=64x48:rate=25 -t 0.2 -c:v rawvideo -pix_fmt bgr24 "
                                "-metadata title=Texts"));
    size_t info = 0;
    for (size_t at = 8; at + 16 <= bytes.size() && info == 0; ++at)
        if (Le32(bytes.data() + at - 8) == Fcc('L', 'I', 'S', 'T') &&
            Le32(bytes.data() + at) == Fcc('I', 'N', 'F', 'O'))
            info = at;
    ASSERT_NE(info, 0u);
    ASSERT_EQ(Le32(bytes.data() + info + 4), Fcc('I', 'N', 'A', 'M'));
    {
        MemorySource source(bytes);
        std::unique_ptr<AviFile> file;
        ASSERT_EQ(AviFile::Open(source, file), kAviErrOk);
    }
    PutLe32(bytes.data() + info - 4, 0x7A00001A);
    PutLe32(bytes.data() + info + 8, 100000000);
    MemorySource source(bytes);
    std::unique_ptr<AviFile> file;
    EXPECT_EQ(AviFile::Open(source, file), kAviErrBadFormat);
    EXPECT_EQ(file, nullptr);
    EXPECT_LT(source.BytesRead(), int64_t(bytes.size()) / 4);
}

TEST(AviFile, FileLibraryStartsAndEndsCounted) {
    const int32_t before = AviFileInitCount();
    AVIFileInit();
    AVIFileInit();
    EXPECT_EQ(AviFileInitCount(), before + 2);
    AVIFileExit();
    AVIFileExit();
    AVIFileExit();
    EXPECT_EQ(AviFileInitCount(), std::max(before - 1, 0));
}

} // namespace
} // namespace vfw
