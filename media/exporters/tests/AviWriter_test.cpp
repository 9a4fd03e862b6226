// The DV AVI writer: its fixed header against the layout's table, the index, the end padding, the size
// estimates, reference files and the error codes, in memory; and real files read by FFmpeg.
#include "media/exporters/zpi/AviWriter.h"

#include "base/ByteOrder.h"
#include "outside/vfw/tests/VfwMedia.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zpi {
namespace {

using byteorder::GetLE32;
using byteorder::PutLE16;
using byteorder::PutLE32;

// Drives AviWriter against files held in memory and compares the bytes with independently laid out
// expectations, then writes real files for FFmpeg to decode. MemoryOutputs takes the place of the
// file system and injects the failures. Tests that write go through Open, Begin, the chunk writes
// and Close in that order, because the header and the index appear only at Close; the error test
// breaks the order on purpose.
uint32_t Code(const char* text) {
    return GetLE32(reinterpret_cast<const uint8_t*>(text));
}

// Gives an empty string when fewer than four bytes remain, so a file that is too short fails the
// comparison instead of being read past its end.
std::string CodeAt(const std::vector<uint8_t>& bytes, size_t at) {
    return at + 4 <= bytes.size() ? std::string(reinterpret_cast<const char*>(bytes.data() + at), 4) : "";
}

// Files in memory. Reference files only count their bytes when countOnly is set; writes fail once a
// file would pass failAfter bytes; creation fails for the names in refuse.
struct MemoryOutputs final : AviOutputs {
    struct File {
        std::vector<uint8_t> bytes;
        // The furthest position written, kept apart from bytes because a file that is only counted
        // leaves bytes empty.
        int64_t size = 0;
        bool store = true;
    };
    std::map<std::string, File> files;
    std::vector<std::string> created;
    bool countOnly = false;
    // Negative means no limit.
    int64_t failAfter = -1;
    std::vector<std::string> refuse;

    struct Output final : AviOutput {
        MemoryOutputs* owner;
        File* file;
        int64_t position = 0;
        Output(MemoryOutputs* o, File* f) : owner(o), file(f) {}
        bool Write(const void* data, uint32_t size) override {
            // The limit is compared with the end of this write, not with the total written. After
            // a write at the end has failed, one that seeks back to the start still succeeds,
            // which the test of a failed frame relies on.
            if (owner->failAfter >= 0 && position + size > owner->failAfter) return false;
            if (file->store) {
                // Only ever grows the file: rewriting the header at offset 0 keeps what follows,
                // and a gap left by a seek reads as zeros.
                if (file->bytes.size() < size_t(position + size)) file->bytes.resize(size_t(position + size));
                std::memcpy(file->bytes.data() + position, data, size);
            }
            position += size;
            file->size = std::max(file->size, position);
            return true;
        }
        int64_t Position() override { return position; }
        bool Seek(int64_t to) override {
            position = to;
            return true;
        }
    };

    std::unique_ptr<AviOutput> Make(const std::string& name, bool store) {
        for (const std::string& refused : refuse)
            if (refused == name) return nullptr;
        // Only successful creations are recorded, in order, so a refused name never counts as a
        // file.
        created.push_back(name);
        // A map keeps its elements in place when others are added, so the File pointer held by an
        // Output stays valid while reference files are created. Assigning an empty File drops the
        // contents of an earlier file of the same name.
        File& file = files[name] = File{};
        file.store = store;
        return std::make_unique<Output>(this, &file);
    }
    std::unique_ptr<AviOutput> CreateMain(const std::string& name, bool overwrite) override {
        if (!overwrite && files.count(name) != 0) return nullptr;
        return Make(name, true);
    }
    std::unique_ptr<AviOutput> CreateReference(const std::string& name) override {
        // Only reference files can be reduced to a count; the main file is always stored because
        // the tests read its records and index.
        return Make(name, !countOnly);
    }
};

// The inputs of one header and the values expected from them; the numbers beside some fields are
// their byte offsets in the header.
struct HeaderCase {
    const char* name;
    uint32_t height;
    uint32_t scale;
    uint32_t duration;
    bool audio;
    uint32_t microseconds; // avih 32
    uint32_t maxBytes;     // avih 36
    uint32_t rate;         // strh 132
    uint32_t frameSize;
};

// For 30000/1001, 1001 x 1000000 / 30000 is 33366.67 microseconds, rounded to 33367, and 120000
// bytes a frame come to 3596403.6 bytes a second, rounded to 3596404. Audio adds 48000 x 4 =
// 192000, and the header holds twice the sum.
constexpr HeaderCase kHeaderCases[] = {
    {"NtscAudio", 480, 30000, 1001, true, 33367, 2 * (3596404 + 192000), 2997, 120000},
    {"Ntsc", 480, 30000, 1001, false, 33367, 2 * 3596404, 2997, 120000},
    {"PalAudio", 576, 25, 1, true, 40000, 2 * (3600000 + 192000), 2500, 144000},
    {"Pal", 576, 25, 1, false, 40000, 2 * 3600000, 2500, 144000},
};

constexpr uint32_t kFrames = 3;
constexpr uint32_t kAudioChunkFrames = 1601;
// This is the declared chunk size, which the header repeats. The chunks the header test writes are
// smaller, 1601 x 4 = 6404 bytes, so the two cannot be mixed up unnoticed.
constexpr uint32_t kAudioChunkBytes = 192192;

// The 2048-byte header the layout's table gives for the case, with its file length and movi size.
std::vector<uint8_t> GoldenHeader(const HeaderCase& c, uint32_t fileLength, uint32_t moviSize,
                                  uint32_t sampleFrames) {
    // Starts as zeros, so each byte not set below is expected to be zero.
    std::vector<uint8_t> h(2048, 0);
    auto code = [&](size_t at, const char* text) { std::memcpy(h.data() + at, text, 4); };
    auto u32 = [&](size_t at, uint32_t value) { PutLE32(h.data() + at, value); };
    auto u16 = [&](size_t at, uint32_t value) { PutLE16(h.data() + at, value); };
    code(0, "RIFF"), u32(4, fileLength - 8), code(8, "AVI ");
    // The list sizes count from the code after the size field: 20 + 310 = 330, where the filling
    // 'JUNK' starts. In the same way the video stream's list ends at 96 + 124 = 220.
    code(12, "LIST"), u32(16, 310), code(20, "hdrl"), code(24, "avih"), u32(28, 56);
    // 0x110 joins the AVI flags for a file with an index (0x10) and for interleaved data (0x100).
    u32(32, c.microseconds), u32(36, c.maxBytes), u32(40, 0), u32(44, 0x110), u32(48, kFrames), u32(52, 0);
    u32(56, c.audio ? 2 : 1), u32(60, c.frameSize), u32(64, 720), u32(68, c.height);
    code(88, "LIST"), u32(92, 124), code(96, "strl"), code(100, "strh"), u32(104, 64);
    // The rate is stored over a scale of 100, so 2997 means 29.97 frames a second and 2500 means
    // 25.
    code(108, "vids"), code(112, "dvsd"), u32(128, 100), u32(132, c.rate), u32(140, kFrames);
    u32(144, c.frameSize), u32(152, c.frameSize);
    code(172, "strf"), u32(176, 40), u32(180, 40), u32(184, 720), u32(188, c.height), u16(192, 1),
        u16(194, 24);
    code(196, "dvsd"), u32(200, c.frameSize);
    // The slot at 220 has the same size with or without audio, 228 + 102 = 330, so nothing after
    // it moves; only its code changes.
    code(220, c.audio ? "LIST" : "JUNK"), u32(224, 102);
    if (c.audio) {
        code(228, "strl"), code(232, "strh"), u32(236, 64), code(240, "auds"), u32(260, 1), u32(264, 48000);
        // The stream's length is in sample frames actually written, here 2 x 1601 = 3202, with a
        // scale of 1 and a rate of 48000.
        u32(272, sampleFrames), u32(276, kAudioChunkBytes), u32(284, 4);
        code(304, "strf"), u32(308, 18), u16(312, 1), u16(314, 2), u32(316, 48000), u32(320, 192000);
        u16(324, 4), u16(326, 16);
    }
    // Fills the header so that the frames start at a fixed place: 338 + 1698 = 2036, where the
    // 'movi' list begins, and its first chunk follows at 2048.
    code(330, "JUNK"), u32(334, 1698);
    code(2036, "LIST"), u32(2040, moviSize), code(2044, "movi");
    return h;
}

// Leaves frameSize unset, so the writer derives it from the height: 120000 bytes for 480 lines and
// 144000 for 576. Tests that need another size set it afterwards.
AviVideoInfo DvVideo(uint32_t height, uint32_t scale, uint32_t duration, uint32_t frames) {
    AviVideoInfo video;
    video.width = 720;
    video.height = height;
    video.compression = Code("dvsd");
    video.timeScale = scale;
    video.frameDuration = duration;
    video.frames = frames;
    return video;
}

// Leaves sampleFrames unset; the test of the index limit sets it to force a failure.
AviAudioInfo StereoAudio() {
    AviAudioInfo audio;
    audio.bitsPerSample = 16;
    audio.channels = 2;
    audio.sampleRate = 48000;
    audio.chunkBytes = kAudioChunkBytes;
    return audio;
}

class AviWriterHeader : public ::testing::TestWithParam<HeaderCase> {};

// Audio chunk, frame, frame, audio chunk, frame: the header byte for byte, the movi size of the
// layout's formula, the index in file order from offset 4, and the end on a 2048 boundary.
TEST_P(AviWriterHeader, MatchesTheLayoutAndIndexesInFileOrder) {
    const HeaderCase& c = GetParam();
    MemoryOutputs outputs;
    AviWriter writer(outputs);
    AviVideoInfo video = DvVideo(c.height, c.scale, c.duration, kFrames);
    AviAudioInfo audio = StereoAudio();
    ASSERT_TRUE(writer.Open("C:\\out\\clip.avi", false));
    ASSERT_TRUE(writer.Begin(&video, c.audio ? &audio : nullptr));
    const std::vector<uint8_t> frame(c.frameSize, 0x5A);
    const std::vector<uint8_t> samples(kAudioChunkFrames * 4, 0x11);
    std::vector<std::string> order;
    for (int step = 0; step < 5; ++step) {
        const bool isAudio = step == 0 || step == 3;
        // Without audio, steps 0 and 3 drop out and three frames remain; with it the file order is
        // audio, frame, frame, audio, frame.
        if (isAudio && !c.audio) continue;
        if (isAudio) {
            ASSERT_TRUE(
                writer.WriteAudio(samples.data(), step == 0 ? 0 : kAudioChunkFrames, kAudioChunkFrames));
            order.push_back("01wb");
        } else {
            // The number passed is the count of chunks so far, so with audio the frames get 1, 2
            // and 4. The index expected below depends on file order alone.
            ASSERT_TRUE(writer.WriteVideo(frame.data(), uint32_t(order.size())));
            order.push_back("00db");
        }
    }
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(writer.LastError(), 0);
    const std::vector<uint8_t>& bytes = outputs.files["C:\\out\\clip.avi"].bytes;
    ASSERT_EQ(bytes.size() % 2048, 0u);
    const uint32_t audioChunks = c.audio ? 2 : 0;
    // The size counts the 'movi' code, an 8-byte header per chunk and the data. For NtscAudio that
    // is 4 + 3 x 120008 + 16 + 12808 = 372852.
    const uint32_t moviSize =
        4 + kFrames * (8 + c.frameSize) + 8 * audioChunks + 4 * audioChunks * kAudioChunkFrames;
    const std::vector<uint8_t> golden =
        GoldenHeader(c, uint32_t(bytes.size()), moviSize, audioChunks * kAudioChunkFrames);
    // Without audio the bytes inside the 'JUNK' at 220 are not significant beyond the zero channels,
    // sample rate and length.
    const size_t skipFrom = c.audio ? 2048 : 228;
    const size_t skipTo = c.audio ? 2048 : 330;
    for (size_t at = 0; at < 2048; ++at)
        if (at < skipFrom || at >= skipTo) {
            ASSERT_EQ(bytes[at], golden[at]) << "header byte " << at;
        }
    // Although the content is skipped, these three fields must still be zero: the length at 272,
    // the channels at 314 and the sample rate at 316.
    if (!c.audio) {
        EXPECT_EQ(GetLE32(&bytes[272]), 0u);
        EXPECT_EQ(byteorder::GetLE16(&bytes[314]), 0u);
        EXPECT_EQ(GetLE32(&bytes[316]), 0u);
    }

    // The list's size counts from the 'movi' code at 2044, so adding it gives the first byte after
    // the list.
    const size_t index = 2044 + moviSize;
    ASSERT_EQ(CodeAt(bytes, index), "idx1");
    ASSERT_EQ(GetLE32(&bytes[index + 4]), 16 * order.size());
    // Index offsets count from the 'movi' code too, so the first chunk, at 2048 in the file, has
    // offset 4.
    uint32_t offset = 4;
    for (size_t i = 0; i < order.size(); ++i) {
        const uint8_t* entry = &bytes[index + 8 + 16 * i];
        const bool isVideo = order[i] == "00db";
        const uint32_t size = isVideo ? c.frameSize : kAudioChunkFrames * 4;
        EXPECT_EQ(CodeAt(bytes, index + 8 + 16 * i), order[i]) << i;
        // 0x10 marks a key frame. DV frames are coded independently, so each video entry carries
        // it, and audio entries carry 0.
        EXPECT_EQ(GetLE32(entry + 4), isVideo ? 0x10u : 0u) << i;
        EXPECT_EQ(GetLE32(entry + 8), offset) << i;
        EXPECT_EQ(GetLE32(entry + 12), size) << i;
        EXPECT_EQ(CodeAt(bytes, 2044 + offset), order[i]) << i;
        offset += 8 + size;
    }
    const size_t end = index + 8 + 16 * order.size();
    ASSERT_EQ(CodeAt(bytes, end), "JUNK");
    // A chunk's size leaves out its own 8-byte header, so this 'JUNK' must reach exactly to the
    // end of the file.
    EXPECT_EQ(GetLE32(&bytes[end + 4]), bytes.size() - end - 8);
}

INSTANTIATE_TEST_SUITE_P(Cases, AviWriterHeader, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One frame of size F ends the index at 2080 + F: on a boundary no padding, 3 bytes before one a
// 'JUNK' of 2043.
TEST(AviWriter, PadsTheEndToTheNextBoundaryWithRoomForAChunk) {
    // The end is 2048 of header, 8 + F of frame chunk and 8 + 16 of index. A 'JUNK' needs 8 bytes
    // for its own header: with F = 2013 the index ends at 4093, the 3 bytes left are too few, and
    // the padding runs on to 6144. With F = 2000 it ends at 4080, and the 16 bytes left hold a
    // 'JUNK' of 8.
    struct Case {
        uint32_t frameSize;
        size_t length;
        int64_t junk; // -1: none
    };
    for (const Case& c : {Case{2016, 4096, -1}, Case{2013, 6144, 2043}, Case{2000, 4096, 8}}) {
        MemoryOutputs outputs;
        AviWriter writer(outputs);
        AviVideoInfo video = DvVideo(480, 25, 1, 1);
        // A size set by the caller is used in place of the one derived from the height.
        video.frameSize = c.frameSize;
        ASSERT_TRUE(writer.Open("a.avi", false));
        ASSERT_TRUE(writer.Begin(&video, nullptr));
        const std::vector<uint8_t> frame(c.frameSize, 1);
        ASSERT_TRUE(writer.WriteVideo(frame.data(), 0));
        ASSERT_TRUE(writer.Close());
        const std::vector<uint8_t>& bytes = outputs.files["a.avi"].bytes;
        ASSERT_EQ(bytes.size(), c.length) << c.frameSize;
        const size_t end = 2080 + c.frameSize;
        // Here the index ends exactly at the end of the file, so there is no chunk to read.
        if (c.junk < 0) continue;
        EXPECT_EQ(CodeAt(bytes, end), "JUNK") << c.frameSize;
        EXPECT_EQ(GetLE32(&bytes[end + 4]), uint32_t(c.junk)) << c.frameSize;
    }
}

TEST(AviWriter, EstimatesFillTheInfosAndChooseReferenceAbove2000000000) {
    AviVideoInfo ntsc = DvVideo(480, 30000, 1001, 1000);
    AviAudioInfo audio;
    audio.bitsPerSample = 16;
    audio.channels = 2;
    audio.sampleRate = 48000;
    // Starts as true so that the first check proves the call wrote false.
    bool reference = true;
    // Each frame costs its data, an 8-byte chunk header and a 16-byte index entry, and the file
    // 2048 + 8 bytes for its header and the index's own: 1000 x 120024 + 2056. The padding at the
    // end is not counted.
    EXPECT_EQ(AviWriter::EstimateSize(&ntsc, nullptr, &reference), 120026056);
    EXPECT_FALSE(reference);
    EXPECT_EQ(ntsc.frameSize, 120000u);
    // 1001 x 48000 x 1000 / 30000 sample frames of 4 bytes, in chunks of one block.
    EXPECT_EQ(AviWriter::EstimateSize(&ntsc, &audio, &reference), 120026056 + 6406400 + 24 * 1601600);
    // The call fills in what was left unset. Without a chunk size each chunk holds one block of 4
    // bytes, so there are as many chunks as sample frames, and each adds 24 bytes beside its data.
    EXPECT_EQ(audio.sampleFrames, 1601600u);
    EXPECT_EQ(audio.blockAlign, 4u);
    EXPECT_EQ(audio.chunkBytes, 4u);

    AviVideoInfo pal = DvVideo(576, 25, 1, 1);
    EXPECT_EQ(AviWriter::EstimateSize(&pal, nullptr, &reference), 144024 + 2056);
    EXPECT_EQ(pal.frameSize, 144000u);
    AviVideoInfo limit = DvVideo(480, 25, 1, 1);
    // 2080 is the fixed 2056 plus the frame's 24, so the estimate lands exactly on the limit,
    // which still fits in one file; one byte more switches to reference files.
    limit.frameSize = 2000000000 - 2080;
    EXPECT_EQ(AviWriter::EstimateSize(&limit, nullptr, &reference), 2000000000);
    EXPECT_FALSE(reference);
    limit.frameSize += 1;
    EXPECT_EQ(AviWriter::EstimateSize(&limit, nullptr, &reference), 2000000001);
    EXPECT_TRUE(reference);
    AviVideoInfo empty = DvVideo(480, 25, 1, 0);
    // No frames, or no video description, gives an estimate of 0.
    EXPECT_EQ(AviWriter::EstimateSize(&empty, nullptr, &reference), 0);
    EXPECT_EQ(AviWriter::EstimateSize(nullptr, nullptr, &reference), 0);
}

// A 30 GB export: frames go into "%03d" reference files of at least 2,000,000,000 bytes each, and the
// main file's chunks are "REF " records padded to R = (L + 19) & ~3.
TEST(AviWriter, WritesReferenceFilesAndRecords) {
    struct Case {
        const char* main;
        uint32_t frames;
        // Counts the terminating zero: "D:\v\clip.000" has 13 characters, so 14.
        uint32_t nameLength;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"D:\\v\\clip", 250000, 14, {}},
        {"D:\\v\\clip.avi", 16700, 14, {"D:\\v\\clip.000", "D:\\v\\clip.001"}},
        // The record carries the whole reference name whatever the extension's length, and a "." in a
        // folder name starts no extension.
        {"D:\\v\\clip.a", 16700, 14, {"D:\\v\\clip.000", "D:\\v\\clip.001"}},
        {"D:\\v.x\\clip", 16700, 16, {"D:\\v.x\\clip.000", "D:\\v.x\\clip.001"}},
    };
    constexpr uint32_t kPerFile = 16666; // 16666 x 120008 >= 2,000,000,000 > 16665 x 120008
    for (const Case& c : cases) {
        MemoryOutputs outputs;
        outputs.countOnly = true;
        AviWriter writer(outputs);
        AviVideoInfo video = DvVideo(480, 30000, 1001, c.frames);
        ASSERT_TRUE(writer.Open(c.main, false));
        ASSERT_TRUE(writer.Begin(&video, nullptr));
        EXPECT_TRUE(writer.ReferenceMode());
        const std::vector<uint8_t> frame(120000, 7);
        // The numbers start at 1000 so that the value found in a record cannot be confused with a
        // frame's index or offset.
        for (uint32_t i = 0; i < c.frames; ++i) ASSERT_TRUE(writer.WriteVideo(frame.data(), 1000 + i)) << i;
        ASSERT_TRUE(writer.Close());
        // Rounds up: 250000 frames fill 15 files of 16666 and leave 10 frames for a sixteenth;
        // 16700 leave 34 for a second.
        const uint32_t fileCount = (c.frames + kPerFile - 1) / kPerFile;
        ASSERT_EQ(outputs.created.size(), 1 + fileCount) << c.main;
        std::vector<std::string> expected = c.files;
        if (expected.empty()) {
            for (uint32_t n = 0; n < fileCount; ++n) {
                char name[32];
                std::snprintf(name, sizeof name, "D:\\v\\clip.%03u", n);
                expected.push_back(name);
            }
        }
        // The first name created is the main file, so it is skipped.
        EXPECT_EQ(std::vector<std::string>(outputs.created.begin() + 1, outputs.created.end()), expected);
        // A file takes frames until it has reached the limit, so each file but the last ends with
        // the frame that crosses it: 16665 frames make 1,999,933,320 bytes, still too few, and the
        // next is added.
        for (uint32_t n = 0; n + 1 < fileCount; ++n)
            EXPECT_EQ(outputs.files[expected[n]].size, int64_t(kPerFile) * 120008) << expected[n];
        EXPECT_EQ(outputs.files[expected.back()].size,
                  int64_t(c.frames - (fileCount - 1) * kPerFile) * 120008);

        const std::vector<uint8_t>& bytes = outputs.files[c.main].bytes;
        // The record has 16 bytes before the name, and the total is rounded up to a multiple of 4:
        // lengths 14 and 16 both give 32.
        const uint32_t r = (c.nameLength + 19) & ~3u;
        EXPECT_EQ(GetLE32(&bytes[2040]), 4 + c.frames * (8 + r));
        EXPECT_EQ(GetLE32(&bytes[48]), c.frames);
        // The first frame of the second reference file.
        const size_t chunk = 2048 + size_t(kPerFile) * (8 + r);
        EXPECT_EQ(CodeAt(bytes, chunk), "00db");
        EXPECT_EQ(GetLE32(&bytes[chunk + 4]), r);
        EXPECT_EQ(CodeAt(bytes, chunk + 8), "REF ");
        // The offset starts again at 0 in each reference file.
        EXPECT_EQ(GetLE32(&bytes[chunk + 12]), 0u);
        EXPECT_EQ(GetLE32(&bytes[chunk + 16]), 1000 + kPerFile);
        EXPECT_EQ(GetLE32(&bytes[chunk + 20]), c.nameLength);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[chunk + 24]), c.nameLength),
                  expected[1] + std::string(1, '\0'));
        // The frame before it: its offset in the first file.
        EXPECT_EQ(GetLE32(&bytes[chunk - (8 + r) + 12]), (kPerFile - 1) * 120008);
        const size_t index = 2044 + GetLE32(&bytes[2040]);
        ASSERT_EQ(CodeAt(bytes, index), "idx1");
        // The index describes the record in the main file, its place and its padded size, not the
        // frame in the reference file.
        EXPECT_EQ(GetLE32(&bytes[index + 8 + 16 * kPerFile + 8]), chunk - 2044);
        EXPECT_EQ(GetLE32(&bytes[index + 8 + 16 * kPerFile + 12]), r);
    }
}

// The error codes of each failing call, and what a failed or unclosed file holds.
TEST(AviWriter, AnswersItsErrorCodes) {
    const std::vector<uint8_t> frame(120000, 3);
    AviVideoInfo video = DvVideo(480, 30000, 1001, 2);
    {
        MemoryOutputs outputs;
        AviWriter writer(outputs);
        // Calls out of order answer 20: here a write and then Begin before Open, and below a
        // second Open, a write before Begin and a second Begin.
        EXPECT_FALSE(writer.WriteVideo(frame.data(), 0));
        EXPECT_EQ(writer.LastError(), 20);
        EXPECT_FALSE(writer.Begin(&video, nullptr));
        EXPECT_EQ(writer.LastError(), 20);
        ASSERT_TRUE(writer.Open("x.avi", false));
        EXPECT_FALSE(writer.Open("y.avi", true));
        EXPECT_EQ(writer.LastError(), 20);
        EXPECT_FALSE(writer.WriteVideo(frame.data(), 0));
        EXPECT_EQ(writer.LastError(), 20);
        ASSERT_TRUE(writer.Begin(&video, nullptr));
        EXPECT_FALSE(writer.Begin(&video, nullptr));
        EXPECT_EQ(writer.LastError(), 20);
        ASSERT_TRUE(writer.WriteVideo(frame.data(), 0));
        // Not closed: no header and no index yet.
        const std::vector<uint8_t>& bytes = outputs.files["x.avi"].bytes;
        // The header's 2048 bytes are left as zeros until Close, and the frame's chunk follows
        // them.
        ASSERT_EQ(bytes.size(), 2048u + 120008u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2048), std::vector<uint8_t>(2048, 0));
        // Closing after one of the two announced frames still succeeds.
        ASSERT_TRUE(writer.Close());
        AviWriter second(outputs);
        EXPECT_FALSE(second.Open("x.avi", false));
        // The file now exists, so opening it without permission to overwrite answers 11, while the
        // next call, with permission, succeeds.
        EXPECT_EQ(second.LastError(), 11);
        EXPECT_TRUE(second.Open("x.avi", true));
    }
    {
        // A failed frame write leaves the file open for Close, which still writes the header.
        MemoryOutputs outputs;
        // Leaves room for the header and the first frame's chunk, and 100 bytes that cannot hold
        // the second.
        outputs.failAfter = 2048 + 120008 + 100;
        AviWriter writer(outputs);
        ASSERT_TRUE(writer.Open("x.avi", false));
        ASSERT_TRUE(writer.Begin(&video, nullptr));
        ASSERT_TRUE(writer.WriteVideo(frame.data(), 0));
        EXPECT_FALSE(writer.WriteVideo(frame.data(), 1));
        EXPECT_EQ(writer.LastError(), 3);
        // Close reports the failure as well, yet the header, which lies below the limit, has been
        // written.
        EXPECT_FALSE(writer.Close());
        EXPECT_EQ(writer.LastError(), 3);
        EXPECT_EQ(CodeAt(outputs.files["x.avi"].bytes, 0), "RIFF");
    }
    // 20000 frames are estimated at 20000 x 120024 + 2056 bytes, above 2,000,000,000, so these
    // writers use reference files.
    AviVideoInfo large = DvVideo(480, 30000, 1001, 20000);
    {
        MemoryOutputs outputs;
        outputs.countOnly = true;
        outputs.refuse = {"x.000"};
        AviWriter writer(outputs);
        ASSERT_TRUE(writer.Open("x.avi", false));
        ASSERT_TRUE(writer.Begin(&large, nullptr));
        // Begin succeeded although the name is refused: the reference file is first created when a
        // frame is written, and failing to create it answers 16.
        EXPECT_FALSE(writer.WriteVideo(frame.data(), 0));
        EXPECT_EQ(writer.LastError(), 16);
    }
    {
        // Frames that each fill a reference file: after "999" no name is left, and the first file's
        // frames are not replaced.
        MemoryOutputs outputs;
        // Needed for more than memory: storing would copy 2,000,000,000 bytes for each frame out
        // of a buffer of 120000.
        outputs.countOnly = true;
        AviWriter writer(outputs);
        AviVideoInfo huge = DvVideo(480, 30000, 1001, 1001);
        huge.frameSize = 2000000000;
        ASSERT_TRUE(writer.Open("x.avi", false));
        ASSERT_TRUE(writer.Begin(&huge, nullptr));
        for (uint32_t i = 0; i < 1000; ++i) ASSERT_TRUE(writer.WriteVideo(frame.data(), i)) << i;
        EXPECT_EQ(outputs.created.back(), "x.999");
        EXPECT_FALSE(writer.WriteVideo(frame.data(), 1000));
        EXPECT_EQ(writer.LastError(), 16);
        // The main file and the reference files 000 to 999; the refused frame created nothing, and
        // Close still succeeds.
        EXPECT_EQ(outputs.created.size(), 1001u);
        EXPECT_TRUE(writer.Close());
    }
    {
        MemoryOutputs outputs;
        outputs.countOnly = true;
        outputs.failAfter = 100;
        AviWriter writer(outputs);
        ASSERT_TRUE(writer.Open("x.avi", false));
        ASSERT_TRUE(writer.Begin(&large, nullptr));
        EXPECT_FALSE(writer.WriteVideo(frame.data(), 0));
        // A frame that cannot be written in reference mode answers 17, where the frame written
        // into the main file above answered 3.
        EXPECT_EQ(writer.LastError(), 17);
    }
    {
        // An audio index past what the 32-bit index size can hold is refused as out of memory.
        MemoryOutputs outputs;
        AviWriter writer(outputs);
        AviAudioInfo audio = StereoAudio();
        // Each chunk needs a 16-byte entry, so a 32-bit size covers at most 268435455 of them, far
        // fewer than this many sample frames require at one block a chunk.
        audio.sampleFrames = 0xFFFFFFFF;
        audio.chunkBytes = 1;
        ASSERT_TRUE(writer.Open("x.avi", false));
        EXPECT_FALSE(writer.Begin(&video, &audio));
        EXPECT_EQ(writer.LastError(), 1);
    }
}

// Real files through the platform's files, as FFmpeg reads them: the frame count, the duration, the
// audio, and the decoded DV pictures the same as those of the frames handed over.
TEST(AviWriter, FilesPlayInFfmpeg) {
    using vfw::testing::Run;
    using vfw::testing::Scratch;
    struct Case {
        const char* name;
        const char* size;
        const char* rate;
        uint32_t height;
        uint32_t scale;
        uint32_t duration;
        uint32_t frameSize;
        bool audio;
        // The codec, its tag, the width, the height, the frame rate and the number of frames read.
        // The first case expects 2997/100, as the stream header stores it, not 30000/1001.
        const char* probe;
    };
    const Case cases[] = {
        {"ntsc", "720x480", "30000/1001", 480, 30000, 1001, 120000, true,
         "dvvideo,dvsd,720,480,2997/100,12\n"},
        {"pal", "720x576", "25", 576, 25, 1, 144000, false, "dvvideo,dvsd,720,576,25/1,12\n"},
    };
    for (const Case& c : cases) {
        const std::string dv = (Scratch() / (std::string(c.name) + ".dv")).string();
        const std::string avi = (Scratch() / (std::string(c.name) + ".avi")).string();
        Run("ffmpeg -nostdin -v error -y -threads 1 -f lavfi -i testsrc=size=" + std::string(c.size) +
            ":rate=" + c.rate + " -frames:v 12 -c:v dvvideo -pix_fmt " +
            (c.height == 480 ? "yuv411p" : "yuv420p") + " -f rawvideo '" + dv + "'");
        const std::vector<uint8_t> frames = vfw::testing::Bytes(dv);
        // The raw stream is the frames end to end, so frame i starts at i x frameSize; a different
        // length would mean the frames cannot be cut out this way.
        ASSERT_EQ(frames.size(), 12u * c.frameSize) << c.name;
        AviWriter writer;
        AviVideoInfo video = DvVideo(c.height, c.scale, c.duration, 12);
        AviAudioInfo audio = StereoAudio();
        audio.chunkBytes = 1601 * 4;
        ASSERT_TRUE(writer.Open(avi, true));
        ASSERT_TRUE(writer.Begin(&video, c.audio ? &audio : nullptr));
        std::vector<uint8_t> samples(1601 * 4);
        // 7 is odd, so the bytes run through all 256 values before repeating, and lost or shifted
        // sound would show.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(i * 7);
        for (uint32_t i = 0; i < 12; ++i) {
            // Audio goes before frames 0, 4 and 8, at sample positions 0, 1601 and 3202.
            if (c.audio && i % 4 == 0) {
                ASSERT_TRUE(writer.WriteAudio(samples.data(), i / 4 * 1601, 1601));
            }
            ASSERT_TRUE(writer.WriteVideo(frames.data() + size_t(i) * c.frameSize, i));
        }
        ASSERT_TRUE(writer.Close());
        // One read of every packet, stopping at the first error, with the picture's MD5 and the sound.
        std::vector<std::string> outputs{"-map 0:v -f md5"};
        // The second output exists only with audio, so decoded[1] may be read only then.
        if (c.audio) outputs.emplace_back("-map 0:a -f s16le");
        int status = -1;
        const std::vector<std::string> decoded =
            vfw::testing::CheckedDecodeWith("-xerror", avi, outputs, &status);
        EXPECT_EQ(status, 0) << c.name;
        const std::map<std::string, std::string> probed = vfw::testing::ProbeSections(
            "-v error -count_frames -select_streams v -show_entries stream=codec_name,codec_tag_string,width,"
            "height,r_frame_rate,nb_read_frames:format=duration",
            avi);
        EXPECT_EQ(vfw::testing::Section(probed, "stream"), c.probe) << c.name;
        EXPECT_EQ(
            Run("ffprobe -v error -select_streams a -show_entries stream=codec_name,sample_rate,channels "
                "-of csv=p=0 '" +
                avi + "'"),
            c.audio ? "pcm_s16le,48000,2\n" : "")
            << c.name;
        // 12 frames last 12 / 25 = 0.48 seconds, or 12 x 100 / 2997 = 0.4004.
        EXPECT_EQ(vfw::testing::Section(probed, "format"), c.scale == 25 ? "0.480000\n" : "0.400400\n")
            << c.name;
        // The raw stream is decoded by the same program, so the two sums differ only if the AVI
        // changed, lost or reordered a frame.
        EXPECT_EQ(decoded[0], Run("ffmpeg -nostdin -v error -threads 1 -f dv -i '" + dv +
                                  "' -map 0:v -f md5 - 2>/dev/null"))
            << c.name;
        if (c.audio) {
            std::string expected;
            // The same samples were written three times, so the decoded sound must be three copies
            // in a row.
            for (int k = 0; k < 3; ++k) expected.append(samples.begin(), samples.end());
            EXPECT_EQ(decoded[1], expected);
        }
    }
}

} // namespace
} // namespace zpi
