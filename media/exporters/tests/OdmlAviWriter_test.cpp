// The AVI writer: the layout of a file of one piece and of several, the size limit and write failures,
// each file judged by FFmpeg's reader as well as by its bytes.
#include "media/exporters/OdmlAviWriter.h"

#include "base/ByteOrder.h"
#include "outside/vfw/tests/VfwMedia.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace exporters {
namespace {

using byteorder::GetLE16;
using byteorder::GetLE32;
using vfw::testing::Bytes;
using vfw::testing::Run;
using vfw::testing::Scratch;
using vfw::testing::StrictDecode;

constexpr int kWidth = 16;
constexpr int kHeight = 8;
constexpr uint32_t kFrameBytes = kWidth * kHeight * 3;

uint32_t Code(const char* text) {
    return GetLE32(reinterpret_cast<const uint8_t*>(text));
}

// A 40-byte bitmap header of an uncompressed 24-bit picture.
std::vector<uint8_t> BitmapFormat() {
    std::vector<uint8_t> format(40, 0);
    byteorder::PutLE32(format.data(), 40);
    byteorder::PutLE32(format.data() + 4, kWidth);
    byteorder::PutLE32(format.data() + 8, kHeight);
    byteorder::PutLE16(format.data() + 12, 1);
    byteorder::PutLE16(format.data() + 14, 24);
    byteorder::PutLE32(format.data() + 20, kFrameBytes);
    return format;
}

// 16-bit mono PCM at 8,000 Hz (18 bytes with its extra size).
std::vector<uint8_t> PcmFormat() {
    std::vector<uint8_t> format(18, 0);
    byteorder::PutLE16(format.data(), 1);
    byteorder::PutLE16(format.data() + 2, 1);
    byteorder::PutLE32(format.data() + 4, 8000);
    byteorder::PutLE32(format.data() + 8, 16000);
    byteorder::PutLE16(format.data() + 12, 2);
    byteorder::PutLE16(format.data() + 14, 16);
    return format;
}

vfw::AviStreamHeader VideoHeader() {
    vfw::AviStreamHeader header;
    header.fccType = vfw::kStreamTypeVideo;
    header.fccHandler = Code("DIB ");
    header.scale = 1;
    header.rate = 25;
    return header;
}

vfw::AviStreamHeader AudioHeader() {
    vfw::AviStreamHeader header;
    header.fccType = vfw::kStreamTypeAudio;
    header.quality = 10000;
    return header;
}

// A picture whose bytes say which frame it is.
std::vector<uint8_t> Frame(uint32_t number) {
    std::vector<uint8_t> bytes(kFrameBytes);
    for (uint32_t i = 0; i < kFrameBytes; ++i) bytes[i] = uint8_t(number * 7 + i);
    return bytes;
}

std::vector<uint8_t> Samples(uint32_t number, uint32_t bytes) {
    std::vector<uint8_t> samples(bytes);
    for (uint32_t i = 0; i < bytes; ++i) samples[i] = uint8_t(number * 3 + i * 5);
    return samples;
}

std::string Path(const std::string& name) {
    return (Scratch() / name).string();
}

// Every position at which the four characters stand in the bytes.
std::vector<size_t> Find(const std::vector<uint8_t>& bytes, const char* code) {
    std::vector<size_t> found;
    for (size_t at = 0; at + 4 <= bytes.size(); ++at)
        if (std::memcmp(bytes.data() + at, code, 4) == 0) found.push_back(at);
    return found;
}

std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

// FFmpeg's output arguments for a stream's packets as its demuxer hands them over, one after the other.
std::string CopiedPayloads(const std::string& map, const std::string& format) {
    return "-map " + map + " -c copy -f " + format;
}

// FFmpeg's strict read of the file (its exit status) and the packets of each output, in one run.
struct StrictlyCopied {
    int strict = -1;
    std::vector<std::string> payloads;
};
StrictlyCopied StrictCopy(const std::string& path, const std::vector<std::string>& outputs) {
    StrictlyCopied copied;
    copied.payloads = vfw::testing::StrictDecodeWith(path, outputs, &copied.strict);
    return copied;
}

int PacketCount(const std::string& path, const std::string& stream) {
    const std::string out = Run("ffprobe -v error -count_packets -select_streams " + stream +
                                " -show_entries stream=nb_read_packets -of csv=p=0 " + Quote(path));
    return out.empty() ? -1 : std::stoi(out);
}

struct Written {
    std::string video;
    std::string audio;
    uint32_t frames = 0;
    uint32_t audioBlocks = 0;
};

// Writes frames with one audio chunk of audioBytes after each; stops at the first failure, which it
// answers in *stop. Then finishes the file.
Written WriteFile(OdmlAviWriter& writer, const std::string& path, uint32_t frames, uint32_t audioBytes,
                  int64_t maxFileSize, int32_t* stop, int32_t* finish) {
    Written written;
    vfw::AviMainHeader main;
    main.totalFrames = frames;
    main.suggestedBufferSize = 32768;
    EXPECT_EQ(writer.Open(path, main, maxFileSize), 0);
    EXPECT_EQ(writer.AddStream(VideoHeader(), BitmapFormat()), 0);
    if (audioBytes > 0) {
        EXPECT_EQ(writer.AddStream(AudioHeader(), PcmFormat()), 0);
    }
    *stop = 0;
    for (uint32_t n = 0; n < frames && *stop == 0; ++n) {
        const std::vector<uint8_t> frame = Frame(n);
        *stop = writer.WriteChunk(0, frame.data(), kFrameBytes, ChunkType('d', 'c'), kAviKeyFrame);
        if (*stop != 0) break;
        written.video.append(frame.begin(), frame.end());
        ++written.frames;
        if (audioBytes == 0) continue;
        const std::vector<uint8_t> samples = Samples(n, audioBytes);
        *stop = writer.WriteChunk(1, samples.data(), audioBytes, ChunkType('w', 'b'), kAviKeyFrame);
        if (*stop == 0) {
            written.audio.append(samples.begin(), samples.end());
            written.audioBlocks += audioBytes / 2;
        }
    }
    *finish = writer.Finish(written.frames, written.audioBlocks);
    return written;
}

constexpr int64_t kRoomyVolume = 4LL << 30;

TEST(OdmlAviWriter, OnePieceHasTheLegacyIndexAndNoOpenDmlParts) {
    const std::string path = Path("one-piece.avi");
    OdmlAviWriter writer;
    int32_t stop = 0;
    int32_t finish = 0;
    const Written written = WriteFile(writer, path, 3, 320, kRoomyVolume, &stop, &finish);
    ASSERT_EQ(stop, 0);
    ASSERT_EQ(finish, 0);
    const std::vector<uint8_t> bytes = Bytes(path);
    ASSERT_GT(bytes.size(), 2000U);

    // Reserve: 800 + per stream its format + 16 per super entry + 116. A 4 GB volume allows
    // min(2 x 2 + 2, 3 frames) + 2 = 5 pieces, so each stream reserves 5 super entries.
    const uint32_t reserve = 800 + (40 + 16 * 5 + 116) + (18 + 16 * 5 + 116);
    EXPECT_EQ(writer.ReservedHeaderBytes(), reserve);
    EXPECT_EQ(GetLE32(bytes.data()), Code("RIFF"));
    EXPECT_EQ(GetLE32(bytes.data() + 4), bytes.size() - 8);
    EXPECT_EQ(GetLE32(bytes.data() + 8), Code("AVI "));
    EXPECT_EQ(GetLE32(bytes.data() + 12), Code("LIST"));
    EXPECT_EQ(GetLE32(bytes.data() + 20), Code("hdrl"));
    EXPECT_EQ(GetLE32(bytes.data() + 24), Code("avih"));
    EXPECT_EQ(GetLE32(bytes.data() + 28), 56U);
    EXPECT_EQ(GetLE32(bytes.data() + 32), 40000U);     // microseconds per frame at 25/1
    EXPECT_EQ(GetLE32(bytes.data() + 32 + 12), 0x10U); // the index flag
    EXPECT_EQ(GetLE32(bytes.data() + 32 + 16), 3U);    // total frames
    EXPECT_EQ(GetLE32(bytes.data() + 32 + 24), 2U);    // streams
    EXPECT_EQ(GetLE32(bytes.data() + 32 + 32), uint32_t(kWidth));
    EXPECT_EQ(GetLE32(bytes.data() + 32 + 36), uint32_t(kHeight));

    // The 'movi' list starts right after the reserved space; its first chunk is '00dc'.
    const size_t movi = 12 + reserve;
    EXPECT_EQ(GetLE32(bytes.data() + movi), Code("LIST"));
    EXPECT_EQ(GetLE32(bytes.data() + movi + 8), Code("movi"));
    EXPECT_EQ(GetLE32(bytes.data() + movi + 12), Code("00dc"));
    EXPECT_EQ(GetLE32(bytes.data() + movi + 16), kFrameBytes);
    EXPECT_EQ(GetLE32(bytes.data() + movi + 20 + kFrameBytes), Code("01wb"));
    // The filler chunk ends exactly where 'movi' begins.
    const std::vector<size_t> junq = Find(bytes, "JUNQ");
    ASSERT_EQ(junq.size(), 1U);
    EXPECT_EQ(junq[0] + 8 + GetLE32(bytes.data() + junq[0] + 4), movi);

    // 'idx1': six entries, offsets from the 'movi' type field, key-frame flags and sizes as written.
    const std::vector<size_t> idx1 = Find(bytes, "idx1");
    ASSERT_EQ(idx1.size(), 1U);
    ASSERT_EQ(GetLE32(bytes.data() + idx1[0] + 4), 6U * 16);
    const uint8_t* entry = bytes.data() + idx1[0] + 8;
    EXPECT_EQ(GetLE32(entry), Code("00dc"));
    EXPECT_EQ(GetLE32(entry + 4), kAviKeyFrame);
    EXPECT_EQ(GetLE32(entry + 8), 4U);
    EXPECT_EQ(GetLE32(entry + 12), kFrameBytes);
    EXPECT_EQ(GetLE32(entry + 16), Code("01wb"));
    EXPECT_EQ(GetLE32(entry + 24), 4U + 8 + kFrameBytes);
    EXPECT_EQ(GetLE32(entry + 28), 320U);

    for (const char* absent : {"odml", "indx", "ix00", "ix01", "AVIX", "dmlh"})
        EXPECT_TRUE(Find(bytes, absent).empty()) << absent;

    const StrictlyCopied copied =
        StrictCopy(path, {CopiedPayloads("0:v", "rawvideo"), CopiedPayloads("0:a", "s16le")});
    EXPECT_EQ(copied.strict, 0);
    EXPECT_EQ(copied.payloads[0], written.video);
    EXPECT_EQ(copied.payloads[1], written.audio);
}

TEST(OdmlAviWriter, OddChunksArePaddedWhileTheirSizeStaysUnpadded) {
    const std::string path = Path("odd.avi");
    OdmlAviWriter writer;
    vfw::AviMainHeader main;
    main.totalFrames = 1;
    ASSERT_EQ(writer.Open(path, main, kRoomyVolume), 0);
    ASSERT_EQ(writer.AddStream(VideoHeader(), BitmapFormat()), 0);
    std::vector<uint8_t> audioFormat = PcmFormat();
    byteorder::PutLE16(audioFormat.data() + 12, 1); // 8-bit mono: 1-byte blocks
    byteorder::PutLE16(audioFormat.data() + 14, 8);
    byteorder::PutLE32(audioFormat.data() + 8, 8000);
    ASSERT_EQ(writer.AddStream(AudioHeader(), audioFormat), 0);
    const std::vector<uint8_t> frame = Frame(0);
    ASSERT_EQ(writer.WriteChunk(0, frame.data(), kFrameBytes, ChunkType('d', 'c'), kAviKeyFrame), 0);
    const uint8_t sample = 0x5A;
    ASSERT_EQ(writer.WriteChunk(1, &sample, 1, ChunkType('w', 'b'), kAviKeyFrame), 0);
    // An empty audio chunk is left out; a chunk type below 8,192 is written as 'xx'.
    ASSERT_EQ(writer.WriteChunk(1, nullptr, 0, ChunkType('w', 'b'), kAviKeyFrame), 0);
    ASSERT_EQ(writer.WriteChunk(0, frame.data(), kFrameBytes, 0x1000, 0), 0);
    ASSERT_EQ(writer.Finish(2, 1), 0);

    const std::vector<uint8_t> bytes = Bytes(path);
    const std::vector<size_t> audio = Find(bytes, "01wb");
    ASSERT_GE(audio.size(), 1U);
    EXPECT_EQ(GetLE32(bytes.data() + audio[0] + 4), 1U);
    EXPECT_EQ(bytes[audio[0] + 8], 0x5A);
    EXPECT_EQ(bytes[audio[0] + 9], 0); // the pad byte
    EXPECT_EQ(GetLE32(bytes.data() + audio[0] + 10), Code("00xx"));
    const std::vector<size_t> idx1 = Find(bytes, "idx1");
    ASSERT_EQ(idx1.size(), 1U);
    EXPECT_EQ(GetLE32(bytes.data() + idx1[0] + 4), 3U * 16);
}

TEST(OdmlAviWriter, NothingWrittenLeavesAnEmptyFile) {
    const std::string path = Path("empty.avi");
    OdmlAviWriter writer;
    vfw::AviMainHeader main;
    ASSERT_EQ(writer.Open(path, main, kRoomyVolume), 0);
    ASSERT_EQ(writer.AddStream(VideoHeader(), BitmapFormat()), 0);
    EXPECT_EQ(writer.Finish(0, 0), 0);
    EXPECT_EQ(std::filesystem::file_size(path), 0U);
}

TEST(OdmlAviWriter, SeventeenthStreamIsRefused) {
    OdmlAviWriter writer;
    ASSERT_EQ(writer.Open(Path("streams.avi"), vfw::AviMainHeader{}, kRoomyVolume), 0);
    for (int n = 0; n < 16; ++n) ASSERT_EQ(writer.AddStream(VideoHeader(), BitmapFormat()), 0);
    EXPECT_EQ(writer.AddStream(VideoHeader(), BitmapFormat()), kAviErrBadParam);
    EXPECT_EQ(writer.Finish(0, 0), 0);
}

TEST(OdmlAviWriter, FileThatCannotBeCreatedAnswersFileOpen) {
    OdmlAviWriter writer;
    EXPECT_EQ(writer.Open(Path("no-such-folder/out.avi"), vfw::AviMainHeader{}, kRoomyVolume),
              kAviErrFileOpen);
}

// Pieces of 16 KB (a writer parameter) hold a few frames each, so the file grows to several pieces.
constexpr int64_t kSmallPiece = 16 * 1024;

TEST(OdmlAviWriter, SeveralPiecesCarryStandardAndSuperIndexes) {
    const std::string path = Path("pieces.avi");
    OdmlAviWriter writer(kSmallPiece);
    int32_t stop = 0;
    int32_t finish = 0;
    const uint32_t frames = 40;
    const Written written = WriteFile(writer, path, frames, 320, 40 * kSmallPiece, &stop, &finish);
    ASSERT_EQ(stop, 0);
    ASSERT_EQ(finish, 0);
    ASSERT_EQ(written.frames, frames);
    const std::vector<uint8_t> bytes = Bytes(path);

    const std::vector<size_t> riffs = Find(bytes, "RIFF");
    ASSERT_GE(riffs.size(), 3U);
    EXPECT_EQ(GetLE32(bytes.data() + 8), Code("AVI "));
    // Each piece's RIFF size reaches the next piece; every further piece is an 'AVIX' below the limit.
    for (size_t n = 0; n < riffs.size(); ++n) {
        const size_t end = n + 1 < riffs.size() ? riffs[n + 1] : bytes.size();
        EXPECT_EQ(riffs[n] + 8 + GetLE32(bytes.data() + riffs[n] + 4), end) << n;
        EXPECT_LE(int64_t(end - riffs[n]), kSmallPiece) << n;
        if (n > 0) {
            EXPECT_EQ(GetLE32(bytes.data() + riffs[n] + 8), Code("AVIX"));
            EXPECT_EQ(GetLE32(bytes.data() + riffs[n] + 20), Code("movi"));
        }
    }

    // The standard indexes: per piece one of each stream, based at the piece's RIFF header.
    const std::vector<size_t> ix00 = Find(bytes, "ix00");
    const std::vector<size_t> ix01 = Find(bytes, "ix01");
    ASSERT_EQ(ix00.size(), riffs.size());
    ASSERT_EQ(ix01.size(), riffs.size());
    uint32_t indexedFrames = 0;
    uint32_t firstPieceFrames = 0;
    for (size_t n = 0; n < ix00.size(); ++n) {
        const uint8_t* ix = bytes.data() + ix00[n];
        const uint32_t count = GetLE32(ix + 12);
        EXPECT_EQ(GetLE32(ix + 4), 24 + 8 * count + 8);
        EXPECT_EQ(GetLE16(ix + 8), 2U);
        EXPECT_EQ(ix[10], 0);
        EXPECT_EQ(ix[11], 1);
        EXPECT_EQ(GetLE32(ix + 16), Code("00dc"));
        const uint64_t base = GetLE32(ix + 20) | uint64_t(GetLE32(ix + 24)) << 32;
        EXPECT_EQ(base, riffs[n]);
        EXPECT_EQ(GetLE32(ix + 28), 0U);
        for (uint32_t e = 0; e < count; ++e) {
            const uint32_t offset = GetLE32(ix + 32 + 8 * e);
            const uint32_t size = GetLE32(ix + 36 + 8 * e);
            EXPECT_EQ(size, kFrameBytes); // key frames: bit 31 clear
            EXPECT_EQ(GetLE32(bytes.data() + base + offset - 8), Code("00dc"));
            EXPECT_EQ(GetLE32(bytes.data() + base + offset - 4), kFrameBytes);
        }
        for (int z = 0; z < 8; ++z) EXPECT_EQ(ix[32 + 8 * count + z], 0);
        indexedFrames += count;
        if (n == 0) firstPieceFrames = count;
    }
    EXPECT_EQ(indexedFrames, frames);

    // The super indexes in the two 'strl' lists point at those chunks with their whole sizes.
    const std::vector<size_t> indx = Find(bytes, "indx");
    ASSERT_EQ(indx.size(), 2U);
    for (size_t s = 0; s < 2; ++s) {
        const uint8_t* super = bytes.data() + indx[s];
        EXPECT_EQ(GetLE16(super + 8), 4U);
        EXPECT_EQ(super[10], 0);
        EXPECT_EQ(super[11], 0);
        ASSERT_EQ(GetLE32(super + 12), riffs.size());
        EXPECT_EQ(GetLE32(super + 16), Code(s == 0 ? "00dc" : "01wb"));
        const std::vector<size_t>& chunks = s == 0 ? ix00 : ix01;
        uint64_t duration = 0;
        for (size_t e = 0; e < riffs.size(); ++e) {
            const uint8_t* entry = super + 32 + 16 * e;
            EXPECT_EQ(GetLE32(entry), chunks[e]);
            EXPECT_EQ(GetLE32(entry + 4), 0U);
            EXPECT_EQ(GetLE32(entry + 8), GetLE32(bytes.data() + chunks[e] + 4) + 8);
            duration += GetLE32(entry + 12);
        }
        EXPECT_EQ(duration, s == 0 ? frames : written.audioBlocks);
    }

    // 'dmlh' has the whole count, 'avih' the first piece's; 'idx1' covers the first piece only.
    const std::vector<size_t> dmlh = Find(bytes, "dmlh");
    ASSERT_EQ(dmlh.size(), 1U);
    EXPECT_EQ(GetLE32(bytes.data() + dmlh[0] + 4), 248U);
    EXPECT_EQ(GetLE32(bytes.data() + dmlh[0] + 8), frames);
    EXPECT_EQ(GetLE32(bytes.data() + 32 + 16), firstPieceFrames);
    const std::vector<size_t> idx1 = Find(bytes, "idx1");
    ASSERT_EQ(idx1.size(), 1U);
    EXPECT_LT(idx1[0], riffs[1]);
    EXPECT_EQ(GetLE32(bytes.data() + idx1[0] + 4), 2 * firstPieceFrames * 16);

    // FFmpeg takes the OpenDML indexes and hands back every payload.
    const std::string trace = vfw::testing::Run("ffprobe -v trace " + Quote(path) + " 2>&1");
    EXPECT_NE(trace.find("use odml:1"), std::string::npos);
    const StrictlyCopied copied =
        StrictCopy(path, {CopiedPayloads("0:v", "rawvideo"), CopiedPayloads("0:a", "s16le")});
    EXPECT_EQ(copied.strict, 0);
    EXPECT_EQ(PacketCount(path, "v:0"), int(frames));
    EXPECT_EQ(copied.payloads[0], written.video);
    EXPECT_EQ(copied.payloads[1], written.audio);
}

TEST(OdmlAviWriter, SizeLimitEndsTheExportWithAFinishedFile) {
    const std::string path = Path("limited.avi");
    OdmlAviWriter writer;
    int32_t stop = 0;
    int32_t finish = 0;
    const Written written = WriteFile(writer, path, 100, 320, 12 * 1024, &stop, &finish);
    EXPECT_EQ(stop, kAviErrUserAbort);
    EXPECT_EQ(finish, 0);
    ASSERT_GT(written.frames, 5U);
    ASSERT_LT(written.frames, 100U);
    EXPECT_LE(std::filesystem::file_size(path), 12U * 1024);
    const StrictlyCopied copied = StrictCopy(path, {CopiedPayloads("0:v", "rawvideo")});
    EXPECT_EQ(copied.strict, 0);
    EXPECT_EQ(PacketCount(path, "v:0"), int(written.frames));
    EXPECT_EQ(copied.payloads[0], written.video);
}

TEST(OdmlAviWriter, PieceCountLimitEndsTheExportWithAFinishedFile) {
    const std::string path = Path("piece-count.avi");
    OdmlAviWriter writer(kSmallPiece);
    int32_t stop = 0;
    int32_t finish = 0;
    // A volume of one piece allows min(2 x 1 + 2, frames) + 2 = 6 pieces: the sixth is refused.
    const Written written = WriteFile(writer, path, 200, 320, kSmallPiece, &stop, &finish);
    EXPECT_EQ(stop, kAviErrUserAbort);
    EXPECT_EQ(finish, 0);
    const std::vector<uint8_t> bytes = Bytes(path);
    EXPECT_EQ(Find(bytes, "RIFF").size(), 5U);
    EXPECT_EQ(StrictDecode(path), 0);
    EXPECT_EQ(PacketCount(path, "v:0"), int(written.frames));
}

TEST(OdmlAviWriter, WriteFailureAnswersFileWrite) {
    const std::filesystem::path link = Scratch() / "full.avi";
    std::filesystem::remove(link);
    std::filesystem::create_symlink("/dev/full", link);
    OdmlAviWriter writer;
    int32_t stop = 0;
    int32_t finish = 0;
    WriteFile(writer, link.string(), 3, 320, kRoomyVolume, &stop, &finish);
    EXPECT_EQ(stop, kAviErrFileWrite);
    EXPECT_EQ(finish, kAviErrFileWrite);
}

} // namespace
} // namespace exporters
