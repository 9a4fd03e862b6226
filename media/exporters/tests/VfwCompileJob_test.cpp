// The uncompressed compile against a host source of the test host's pixels and samples: what FFmpeg
// decodes of the file is compared with them, and stops, failures and limits give their answers.
#include "media/exporters/VfwCompileJob.h"

#include "base/ByteOrder.h"
#include "media/exporters/CompileSelectors.h"
#include "media/exporters/tests/HostPictures.h"
#include "outside/host/TestHost.h"
#include "outside/vfw/AviFile.h"
#include "outside/vfw/CinepakCompressor.h"
#include "outside/vfw/Compressors.h"
#include "outside/vfw/tests/VfwMedia.h"
#include "outside/win32/Version.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace exporters {
namespace {

using exporters::testing::HostPictures;
using exporters::testing::WriteRaw;
using vfw::testing::Decode;
using vfw::testing::Scratch;
using vfw::testing::StrictDecode;

constexpr int32_t kJobWidth = 64;
constexpr int32_t kJobHeight = 48;
constexpr int32_t kJobRate = 48000;

// Frames and audio of the test host; a frame number or audio call may be scripted to answer a failure.
// A queuing source renders queued frames at once into frames of their own and hands them over before
// QueueFrame returns; its releases wait (up to a minute, then fail the test) until `releaseThreads`
// different threads have released frames, so that the workers' count shows in the threads seen.
class TestSource final : public VfwCompileSource {
public:
    int32_t width = kJobWidth;
    int32_t height = kJobHeight;
    int32_t failFrame = -1;
    int32_t failAnswer = 0;
    bool queues = false;
    int32_t queueFailFrame = -1; // QueueFrame answers a failure for it
    int32_t stopAtFrame = -1;    // the progress display stops there
    size_t releaseThreads = 1;
    std::vector<int32_t> framesAsked;
    std::vector<int32_t> framesQueued;
    int32_t mostAhead = 0; // the furthest a queued frame lay beyond the frame being written
    int32_t lastProgress = -1;

    int32_t Frame(int32_t frame, const uint8_t** pixels, int32_t* rowBytes, int32_t* repeats) override {
        framesAsked.push_back(frame);
        *repeats = 0;
        if (frame == failFrame) return failAnswer;
        Paint(frame, pixels_);
        *pixels = pixels_.data();
        *rowBytes = width * 4;
        return 0;
    }
    int32_t Progress(int32_t frame) override {
        lastProgress = frame;
        return frame == stopAtFrame ? kSourceStop : 0;
    }
    int32_t Audio(float** channels, int32_t sampleFrames) override {
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t n = 0; n < sampleFrames; ++n)
                channels[c][n] = host::TestSample(c, position_ + n, kJobRate);
        position_ += sampleFrames;
        return 0;
    }

    // Stored frames by timeline frame: the description and the bytes.
    std::map<int32_t, std::pair<host::SourceFrameInfo, std::string>> stored;
    std::vector<int32_t> storedAsked;
    bool StoredFrame(int32_t frame, host::SourceFrameInfo* info) override {
        const auto found = stored.find(frame);
        if (found == stored.end()) return false;
        *info = found->second.first;
        return true;
    }
    int32_t StoredBytes(int32_t frame, const uint8_t** bytes, uint32_t* size) override {
        storedAsked.push_back(frame);
        const std::string& held = stored.at(frame).second;
        *bytes = reinterpret_cast<const uint8_t*>(held.data());
        *size = uint32_t(held.size());
        return 0;
    }

    bool QueuesFrames() const override { return queues; }
    void SetFrameReady(FrameReady ready) override { ready_ = std::move(ready); }
    int32_t QueueFrame(int32_t frame) override {
        framesQueued.push_back(frame);
        mostAhead = std::max(mostAhead, frame - lastProgress);
        if (frame == queueFailFrame) return 1;
        QueuedFrame queued;
        queued.frame = frame;
        if (frame == failFrame) {
            queued.answer = failAnswer;
        } else {
            auto* pixels = new std::vector<uint8_t>;
            Paint(frame, *pixels);
            queued.pixels = pixels->data();
            queued.rowBytes = width * 4;
            queued.token = reinterpret_cast<uintptr_t>(pixels);
            const std::lock_guard<std::mutex> hold(lock_);
            ++held_;
        }
        ready_(queued);
        return 0;
    }
    void ReleaseFrame(const QueuedFrame& frame) override {
        delete reinterpret_cast<std::vector<uint8_t>*>(frame.token);
        std::unique_lock<std::mutex> hold(lock_);
        --held_;
        releasers_.insert(std::this_thread::get_id());
        seen_.notify_all();
        if (!seen_.wait_for(hold, std::chrono::minutes(1),
                            [this] { return releasers_.size() >= releaseThreads; }))
            waitedInVain_ = true;
    }
    // Frames handed over and not released; threads that released frames.
    int32_t Held() const { return held_; }
    size_t Releasers() const { return releasers_.size(); }
    bool ReleasedOnCaller() const { return releasers_.count(std::this_thread::get_id()) != 0; }
    bool WaitedInVain() const { return waitedInVain_; }

private:
    // Stored bottom-up: row 0 of the buffer is the picture's bottom row.
    void Paint(int32_t frame, std::vector<uint8_t>& pixels) const {
        pixels.resize(size_t(width) * size_t(height) * 4);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                host::TestPixel(frame, x, y,
                                &pixels[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4]);
    }

    std::vector<uint8_t> pixels_;
    int64_t position_ = 0;
    FrameReady ready_;
    std::mutex lock_;
    std::condition_variable seen_;
    std::set<std::thread::id> releasers_;
    int32_t held_ = 0;
    bool waitedInVain_ = false;
};

VfwCompileSettings Settings(const std::string& name) {
    VfwCompileSettings s;
    s.video = true;
    s.audio = true;
    s.compressor = 0x44494220; // 'DIB '
    s.depthFlags = 16;
    s.width = kJobWidth;
    s.height = kJobHeight;
    s.rate = 25;
    s.scale = 1;
    s.sampleRate = kJobRate;
    s.audioFormat = 0x52415720; // 'RAW '
    s.sampleType = 3;
    s.channelLayout = 2;
    s.interleave = 1;
    s.first = 0;
    s.end = 10;
    s.path = (Scratch() / name).string();
    return s;
}

constexpr int64_t kJobVolume = 4LL << 30;

// FFmpeg's output arguments for the frames ExpectFrames judges.
constexpr const char* kFramesOutput = "-map 0:v -pix_fmt bgr24 -f rawvideo";

// The frames FFmpeg decoded (as kFramesOutput gives them), as B, G, R top-down rows, against the test
// host's pixels.
void ExpectFrames(const std::string& decoded, int32_t frames) {
    ASSERT_EQ(decoded.size(), size_t(frames) * kJobWidth * kJobHeight * 3);
    size_t at = 0;
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t y = 0; y < kJobHeight; ++y)
            for (int32_t x = 0; x < kJobWidth; ++x, at += 3) {
                uint8_t bgra[4];
                host::TestPixel(f, x, y, bgra);
                ASSERT_EQ(std::memcmp(decoded.data() + at, bgra, 3), 0) << f << " " << x << " " << y;
            }
}

TEST(VfwCompileJob, UncompressedFramesAndPcmAudioDecodeAsTheHostMadeThem) {
    for (const int32_t interleave : {1, 2, 4}) {
        const VfwCompileSettings s = Settings("compile-" + std::to_string(interleave) + ".avi");
        TestSource source;
        ASSERT_EQ(RunCompile(s, source, kJobVolume), kCompileDone);
        int strict = -1;
        const std::vector<std::string> decoded = vfw::testing::StrictDecodeWith(
            s.path, {kFramesOutput, "-map 0:a -f s16le -c:a pcm_s16le"}, &strict);
        EXPECT_EQ(strict, 0);
        ExpectFrames(decoded[0], 10);
        const std::string& audio = decoded[1];
        ASSERT_EQ(audio.size(), size_t(10) * 1920 * 4) << interleave; // 0.4 s of stereo 16-bit
        for (int64_t n = 0; n < 19200; n += 97)
            for (int32_t c = 0; c < 2; ++c) {
                int16_t sample = 0;
                std::memcpy(&sample, audio.data() + (n * 2 + c) * 2, 2);
                EXPECT_EQ(sample, int16_t(std::trunc(double(host::TestSample(c, n, kJobRate)) * 32767.0)))
                    << n;
            }
    }
}

// 16-bit output is RGB 5-5-5: FFmpeg reads each pixel, unconverted, as the top five bits of the host's
// blue, green and red.
TEST(VfwCompileJob, SixteenBitFramesHoldTheTopFiveBitsOfEachChannel) {
    VfwCompileSettings s = Settings("sixteen.avi");
    s.depthFlags = 8;
    s.audio = false;
    s.end = 3;
    TestSource source;
    ASSERT_EQ(RunCompile(s, source, kJobVolume), kCompileDone);
    EXPECT_EQ(
        vfw::testing::Run("ffprobe -v error -select_streams v:0 -show_entries stream=pix_fmt -of csv=p=0 '" +
                          s.path + "'"),
        "rgb555le\n");
    const std::string decoded = Decode(s.path, "-map 0:v -c copy -f rawvideo");
    ASSERT_EQ(decoded.size(), size_t(3) * kJobWidth * kJobHeight * 2);
    // The stored rows run bottom-up.
    for (int32_t f = 0; f < 3; ++f)
        for (int32_t y = 0; y < kJobHeight; ++y)
            for (int32_t x = 0; x < kJobWidth; ++x) {
                uint8_t bgra[4];
                host::TestPixel(f, x, y, bgra);
                const size_t at =
                    ((size_t(f) * kJobHeight + size_t(kJobHeight - 1 - y)) * kJobWidth + size_t(x)) * 2;
                const uint32_t pixel = uint8_t(decoded[at]) | uint32_t(uint8_t(decoded[at + 1])) << 8;
                ASSERT_EQ(pixel, uint32_t(bgra[0] >> 3 | (bgra[1] >> 3) << 5 | (bgra[2] >> 3) << 10))
                    << f << " " << x << " " << y;
            }
}

TEST(VfwCompileJob, StopKeepsAFinishedFileOfTheFramesWritten) {
    for (const int32_t answer : {2, 7}) {
        const VfwCompileSettings s = Settings("stopped.avi");
        TestSource source;
        source.failFrame = 6;
        source.failAnswer = answer;
        ASSERT_EQ(RunCompile(s, source, kJobVolume), kCompileStopped);
        ExpectFrames(Decode(s.path, kFramesOutput), 6);
    }
}

TEST(VfwCompileJob, FailuresDeleteTheFile) {
    {
        const VfwCompileSettings s = Settings("render-failed.avi");
        TestSource source;
        source.failFrame = 3;
        source.failAnswer = 1;
        EXPECT_EQ(RunCompile(s, source, kJobVolume), kCompileFailed);
        EXPECT_FALSE(std::filesystem::exists(s.path));
    }
    {
        VfwCompileSettings s = Settings("bad-type.avi");
        s.sampleType = 7;
        TestSource source;
        EXPECT_EQ(RunCompile(s, source, kJobVolume), kCompileFailed);
        EXPECT_FALSE(std::filesystem::exists(s.path));
        EXPECT_TRUE(source.framesAsked.empty());
    }
    {
        // A drive that fills up after 20 KB: the write fails, and the file goes.
        const std::filesystem::path folder = Scratch() / "small-drive";
        std::filesystem::create_directories(folder);
        win32::DriveConfig drive;
        drive.hostFolder = folder.string();
        drive.capacityBytes = 20 * 1024;
        ASSERT_TRUE(win32::MapDrive('W', drive));
        VfwCompileSettings s = Settings("");
        s.path = "W:\\full.avi";
        TestSource source;
        EXPECT_EQ(RunCompile(s, source, kJobVolume), kCompileWriteFailed);
        EXPECT_FALSE(std::filesystem::exists(folder / "full.avi"));
        win32::UnmapDrive('W');
    }
    // Sample rates that make no audio chunk (a zero chunk never advanced the audio loop) or an
    // impossible one are refused before the file is made.
    for (const double rate : {0.0, 0.5, -48000.0, std::nan(""), 1e12}) {
        VfwCompileSettings s = Settings("bad-rate.avi");
        s.sampleRate = rate;
        TestSource source;
        EXPECT_EQ(RunCompile(s, source, kJobVolume), kCompileFailed) << rate;
        EXPECT_FALSE(std::filesystem::exists(s.path)) << rate;
    }
    {
        // A compressed audio format the compression manager cannot make of the PCM (MP3, of which it
        // has no encoder; ADPCM of 24-bit samples) is refused before the file is made, never
        // written as PCM.
        for (const auto& [tag, type] : {std::pair<uint32_t, int32_t>{0x55, 3}, {0x11, 4}, {0x12345, 3}}) {
            VfwCompileSettings s = Settings("adpcm.avi");
            s.audioFormat = tag;
            s.sampleType = type;
            TestSource source;
            EXPECT_EQ(RunCompile(s, source, kJobVolume), kCompileFailed) << tag;
            EXPECT_FALSE(std::filesystem::exists(s.path));
            EXPECT_TRUE(source.framesAsked.empty());
        }
    }
    {
        VfwCompileSettings s = Settings("no-folder/out.avi");
        TestSource source;
        EXPECT_EQ(RunCompile(s, source, kJobVolume), kCompileCannotOpen);
    }
}

TEST(VfwCompileJob, SizeLimitStopsWithAPlayableFile) {
    VfwCompileSettings s = Settings("limit.avi");
    s.end = 100;
    TestSource source;
    ASSERT_EQ(RunCompile(s, source, 60 * 1024), kCompileStopped);
    EXPECT_LE(std::filesystem::file_size(s.path), 60U * 1024);
    const std::string packets =
        vfw::testing::Run("ffprobe -v error -count_packets -select_streams v:0 -show_entries "
                          "stream=nb_read_packets -of csv=p=0 '" +
                          s.path + "'");
    ASSERT_FALSE(packets.empty());
    const int frames = std::stoi(packets);
    EXPECT_GT(frames, 2);
    EXPECT_LT(frames, 100);
    ExpectFrames(Decode(s.path, kFramesOutput), frames);
}

// PAL DV of ten frames at 25 a second, with the audio.
VfwCompileSettings DvSettings(const std::string& name) {
    VfwCompileSettings s = Settings(name);
    s.compressor = 0x64737670; // 'dsvp'
    s.width = 720;
    s.height = 576;
    s.keyInterval = 1;
    return s;
}

void MakeDv(TestSource& source) {
    source.width = 720;
    source.height = 576;
    source.queues = true;
}

// The process-wide processor count a test sets, the machine's own again after it.
struct Processors {
    explicit Processors(uint32_t count) { win32::SetProcessorCountForTesting(count); }
    ~Processors() { win32::SetProcessorCountForTesting(0); }
};

// DV with every frame a key frame is compressed on one worker per processor, at most four, never on
// the caller's thread: the file's frames are those of the compile on the caller's thread (a key frame
// interval of 2) byte for byte, and in order. Frames are queued at most 3 ahead of the frame written,
// never past the end, and every one is given back.
TEST(VfwCompileJob, ThreadedDvRunsAWorkerPerProcessorUpToFourAndWritesTheSameFrames) {
    VfwCompileSettings single = DvSettings("dv-single.avi");
    single.keyInterval = 2;
    TestSource reference;
    MakeDv(reference);
    ASSERT_EQ(RunCompile(single, reference, kJobVolume), kCompileDone);
    EXPECT_TRUE(reference.framesQueued.empty());
    const std::string expected = Decode(single.path, "-map 0:v -c copy -f rawvideo");
    ASSERT_EQ(expected.size(), size_t(10) * 144000);

    struct Row {
        uint32_t processors;
        size_t workers;
    };
    for (const Row row : {Row{1, 1}, Row{2, 2}, Row{6, 4}}) {
        const Processors processors(row.processors);
        const VfwCompileSettings s = DvSettings("dv-" + std::to_string(row.processors) + ".avi");
        TestSource source;
        MakeDv(source);
        source.releaseThreads = row.workers;
        ASSERT_EQ(RunCompile(s, source, kJobVolume), kCompileDone) << row.processors;
        EXPECT_FALSE(source.WaitedInVain()) << row.processors;
        EXPECT_EQ(source.Releasers(), row.workers) << row.processors;
        EXPECT_FALSE(source.ReleasedOnCaller());
        EXPECT_EQ(source.framesQueued, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_LE(source.mostAhead, 3);
        EXPECT_EQ(source.Held(), 0);
        const std::vector<std::string> decoded = vfw::testing::Decodes(
            s.path, {"-map 0:v -c copy -f rawvideo", "-map 0:a -f s16le -c:a pcm_s16le"});
        EXPECT_TRUE(decoded[0] == expected) << row.processors;
        EXPECT_EQ(decoded[1].size(), size_t(19200) * 4);
    }
}

// A source that renders nothing ahead has its frames asked for on the caller's thread and copied.
TEST(VfwCompileJob, ThreadedDvCopiesTheFramesOfASourceThatDoesNotQueue) {
    const Processors processors(3);
    const VfwCompileSettings s = DvSettings("dv-copied.avi");
    TestSource source;
    MakeDv(source);
    source.queues = false;
    ASSERT_EQ(RunCompile(s, source, kJobVolume), kCompileDone);
    EXPECT_EQ(source.framesAsked, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    VfwCompileSettings single = DvSettings("dv-copied-single.avi");
    single.keyInterval = 2;
    TestSource reference;
    MakeDv(reference);
    ASSERT_EQ(RunCompile(single, reference, kJobVolume), kCompileDone);
    EXPECT_TRUE(Decode(s.path, "-map 0:v -c copy -f rawvideo") ==
                Decode(single.path, "-map 0:v -c copy -f rawvideo"));
}

// Failures of queued frames and stops reach the writer in frame order: a render failure (whether the
// frame could not be queued or came back failed) fails the compile and deletes the file; a stop keeps
// the frames before it. No queued frame is kept.
TEST(VfwCompileJob, ThreadedFailuresAndStopsEndTheCompileInFrameOrder) {
    struct Row {
        const char* name;
        int32_t failFrame;
        int32_t failAnswer;
        int32_t queueFailFrame;
        int32_t stopAtFrame;
        int32_t answer;
        size_t framesKept;
    };
    const Row rows[] = {
        {"dv-render-failed.avi", 5, 1, -1, -1, kCompileFailed, 0},
        {"dv-queue-failed.avi", -1, 0, 6, -1, kCompileFailed, 0},
        {"dv-render-stopped.avi", 5, VfwCompileSource::kSourceWriteStop, -1, -1, kCompileStopped, 5},
        {"dv-stopped.avi", -1, 0, -1, 4, kCompileStopped, 4},
    };
    const Processors processors(4);
    for (const Row& row : rows) {
        const VfwCompileSettings s = DvSettings(row.name);
        TestSource source;
        MakeDv(source);
        source.failFrame = row.failFrame;
        source.failAnswer = row.failAnswer;
        source.queueFailFrame = row.queueFailFrame;
        source.stopAtFrame = row.stopAtFrame;
        ASSERT_EQ(RunCompile(s, source, kJobVolume), row.answer) << row.name;
        EXPECT_EQ(source.Held(), 0) << row.name;
        EXPECT_EQ(std::filesystem::exists(s.path), row.framesKept > 0) << row.name;
        if (row.framesKept > 0) {
            EXPECT_EQ(Decode(s.path, "-map 0:v -c copy -f rawvideo").size(), row.framesKept * 144000)
                << row.name;
        }
    }
}

// A stored delta frame is copied only right after the frame before it of the same source and key
// frame, and only on the caller's thread: threaded, the delta frames are compressed again. Copies keep
// the source's key-frame flags.
TEST(VfwCompileJob, StoredDeltaFramesAreCopiedOnlyInSequenceAndNotThreaded) {
    const std::string file = vfw::testing::Make(
        "job-stored.avi",
        "-f lavfi -i testsrc=size=720x576:rate=25 -frames:v 4 -c:v dvvideo -pix_fmt yuv420p");
    const std::string bytes = Decode(file, "-map 0:v -c copy -f rawvideo");
    ASSERT_EQ(bytes.size(), size_t(4) * 144000);
    // Timeline frames 1, 2, 3 and 5 show source frames 0 (a key frame) to 3 (delta frames of it).
    const int32_t timeline[] = {1, 2, 3, 5};
    struct Row {
        int32_t keyInterval;
        std::vector<int32_t> copied;
        const char* flags;
    };
    for (const Row& row : {Row{2, {1, 2, 3}, "KK__KK"}, Row{1, {1}, "KKKKKK"}}) {
        const Processors processors(2);
        VfwCompileSettings s = DvSettings("job-stored-" + std::to_string(row.keyInterval) + ".avi");
        s.keyInterval = row.keyInterval;
        s.end = 6;
        s.audio = false;
        TestSource source;
        MakeDv(source);
        for (int32_t n = 0; n < 4; ++n)
            source.stored[timeline[n]] = {{host::kSourceFrameStored, kFileTypeAvi, 720, 576, 24,
                                           host::LowFirstCode('d', 'v', 's', 'd'), n == 0 ? 1 : 0, 0, 144000,
                                           9, n},
                                          bytes.substr(size_t(n) * 144000, 144000)};
        ASSERT_EQ(RunCompile(s, source, kJobVolume), kCompileDone) << row.keyInterval;
        EXPECT_EQ(source.storedAsked, row.copied) << row.keyInterval;
        const std::string written = Decode(s.path, "-map 0:v -c copy -f rawvideo");
        ASSERT_EQ(written.size(), size_t(6) * 144000);
        for (const int32_t frame : row.copied) {
            const size_t n = size_t(std::find(std::begin(timeline), std::end(timeline), frame) - timeline);
            EXPECT_TRUE(written.compare(size_t(frame) * 144000, 144000, bytes, n * 144000, 144000) == 0)
                << frame;
        }
        // The index marks the copied delta frames as delta frames, every other frame as a key frame
        // (FFmpeg calls every DV packet a key frame, whatever the index says).
        vfw::testing::MemorySource held(vfw::testing::Bytes(s.path));
        std::unique_ptr<vfw::AviFile> avi;
        ASSERT_EQ(vfw::AviFile::Open(held, avi), 0);
        std::string flags;
        for (int64_t frame = 0; frame < 6; ++frame) {
            uint32_t size = 0;
            bool key = false;
            ASSERT_TRUE(avi->SampleInfo(0, frame, &size, &key));
            flags += key ? "K" : "_";
        }
        EXPECT_EQ(flags, row.flags) << row.keyInterval;
    }
}

// Compressed audio through the compression manager: the stream's format is the ADPCM format of the
// PCM (fields by the formats' own rules: 4 bits, blocks of 1,024 bytes a channel at 48 kHz, samples
// per block from the block size, Microsoft ADPCM's seven coefficient pairs), and FFmpeg decodes the
// samples the host made, the last block padded out.
TEST(VfwCompileJob, AdpcmAudioDecodesCloseToTheHostsSamples) {
    struct Row {
        uint16_t tag;
        std::vector<uint8_t> extra;
        uint32_t samplesPerBlock;
        const char* codec;
    };
    // (2,048 - 4 x 2) x 8 / (4 x 2) + 1 and (2,048 - 7 x 2) x 2 / 2 + 2.
    const std::vector<uint8_t> ima = {0xF9, 0x07};
    const std::vector<uint8_t> ms = {0xF4, 0x07, 7,    0,    0x00, 0x01, 0,    0,    0x00, 0x02, 0x00,
                                     0xFF, 0,    0,    0,    0,    0xC0, 0,    0x40, 0,    0xF0, 0,
                                     0,    0,    0xCC, 0x01, 0x30, 0xFF, 0x88, 0x01, 0x18, 0xFF};
    for (const Row& row : {Row{0x11, ima, 2041, "adpcm_ima_wav\n"}, Row{0x02, ms, 2036, "adpcm_ms\n"}}) {
        VfwCompileSettings s = Settings("adpcm-" + std::to_string(row.tag) + ".avi");
        s.audioFormat = row.tag;
        TestSource source;
        ASSERT_EQ(RunCompile(s, source, kJobVolume), kCompileDone) << row.tag;
        vfw::testing::MemorySource held(vfw::testing::Bytes(s.path));
        std::unique_ptr<vfw::AviFile> avi;
        ASSERT_EQ(vfw::AviFile::Open(held, avi), 0);
        ASSERT_EQ(avi->StreamCount(), 2u);
        std::vector<uint8_t> expected(18, 0);
        const uint32_t average = uint32_t(48000ULL * 2048 / row.samplesPerBlock);
        const uint8_t fields[18] = {uint8_t(row.tag),
                                    0,
                                    2,
                                    0,
                                    0x80,
                                    0xBB,
                                    0,
                                    0,
                                    uint8_t(average),
                                    uint8_t(average >> 8),
                                    uint8_t(average >> 16),
                                    0,
                                    0x00,
                                    0x08,
                                    4,
                                    0,
                                    uint8_t(row.extra.size()),
                                    0};
        std::memcpy(expected.data(), fields, 18);
        expected.insert(expected.end(), row.extra.begin(), row.extra.end());
        EXPECT_EQ(avi->StreamFormat(1), expected) << row.tag;
        EXPECT_EQ(
            vfw::testing::Run("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of "
                              "csv=p=0 '" +
                              s.path + "'"),
            row.codec);
        int strict = -1;
        const std::string audio =
            vfw::testing::StrictDecodeWith(s.path, {"-map 0:a -f s16le -c:a pcm_s16le"}, &strict)[0];
        EXPECT_EQ(strict, 0) << row.tag;
        // 0.4 s of stereo: 19,200 sample frames, then the rest of the last block.
        const size_t frames = audio.size() / 4;
        EXPECT_EQ(frames, (19200 + row.samplesPerBlock - 1) / row.samplesPerBlock * row.samplesPerBlock)
            << row.tag;
        ASSERT_GE(frames, 19200u);
        double squares = 0;
        for (int64_t n = 0; n < 19200; ++n)
            for (int32_t c = 0; c < 2; ++c) {
                int16_t sample = 0;
                std::memcpy(&sample, audio.data() + (n * 2 + c) * 2, 2);
                const double d =
                    double(sample) - std::trunc(double(host::TestSample(c, n, kJobRate)) * 32767.0);
                squares += d * d;
            }
        const double psnr = 10 * std::log10(32767.0 * 32767.0 / std::max(squares / 38400.0, 1e-9));
        EXPECT_GE(psnr, 40.0) << row.tag;
    }
}

// The stand-in's Cinepak compressor as installed, with what the exporter sends it recorded: the
// sequence told to it, whether each compression asked for a key frame and was given a previous frame,
// the previous frames themselves (bottom-up B, G, R) by frame number, and the frames decompressed.
struct RecordedCinepak {
    static inline vfw::IcCompressFrames frames;
    static inline int32_t framesInfos = 0;
    static inline std::map<int32_t, bool> askedKey;            // the last try of each frame
    static inline std::map<int32_t, std::string> previousSeen; // the last try of each delta frame
    static inline int32_t decompressed = 0;
    static inline int32_t compressions = 0;
    static inline int32_t ends = 0;
    static inline size_t previousBytes = 0;
    static inline int32_t failDecompressAt = -1; // the decompression of that many frames fails
    static void Clear() {
        failDecompressAt = -1;
        frames = {};
        framesInfos = 0;
        askedKey.clear();
        previousSeen.clear();
        decompressed = 0;
        compressions = 0;
        ends = 0;
    }
    static intptr_t Driver(uintptr_t value, vfw::HIC instance, uint32_t message, intptr_t first,
                           intptr_t second) {
        switch (message) {
        case vfw::kIcmCompressFramesInfo:
            frames = *reinterpret_cast<const vfw::IcCompressFrames*>(first);
            ++framesInfos;
            break;
        case vfw::kIcmDecompressBegin: {
            const auto* format = reinterpret_cast<const uint8_t*>(second);
            previousBytes =
                size_t((byteorder::GetLE32(format + 4) * 3 + 3) & ~3U) * byteorder::GetLE32(format + 8);
            break;
        }
        case vfw::kIcmCompress: {
            const auto* request = reinterpret_cast<const vfw::IcCompress*>(first);
            ++compressions;
            askedKey[request->frameNumber] = (request->flags & vfw::kIcCompressKeyFrame) != 0;
            if (request->previous != nullptr)
                previousSeen[request->frameNumber].assign(static_cast<const char*>(request->previous),
                                                          previousBytes);
            break;
        }
        case vfw::kIcmDecompress:
            if (decompressed++ == failDecompressAt) return vfw::kIcErrBadFormat;
            break;
        case vfw::kIcmCompressEnd:
        case vfw::kIcmDecompressEnd:
            ++ends;
            break;
        default:
            break;
        }
        return vfw::CinepakDriver(value, instance, message, first, second);
    }
};

// A temporal compressor: Cinepak makes a key frame every fifth frame and delta frames between them
// against the previous-frame buffer, which holds exactly the picture FFmpeg decodes of the frame
// before. Under a data rate the quality search compresses frames again and the file still decodes
// as closely. FFmpeg's own Cinepak encoder at the same quantiser is the yardstick.
TEST(VfwCompileJob, CinepakDeltaFramesReferToTheFrameAPlayerDecodes) {
    ASSERT_TRUE(vfw::ICInstall(vfw::kIcTypeVideo, vfw::kCinepakHandler, &RecordedCinepak::Driver, "Cinepak",
                               vfw::kIcInstallFunction));
    constexpr int32_t kFrames = 12;
    const std::string pictures = HostPictures(kFrames, kJobWidth, kJobHeight);
    const std::string raw = WriteRaw((Scratch() / "cinepak.bgr").string(), pictures);
    // Quality 75 % is quantiser 25.
    const std::string reference =
        vfw::testing::Make("reference-cinepak.avi", "-f rawvideo -pix_fmt bgr24 -s 64x48 -r 25 -i '" + raw +
                                                        "' -c:v cinepak -g 5 -q:v 25");
    ASSERT_FALSE(reference.empty());
    const std::string theirs = Decode(reference, "-map 0:v -pix_fmt bgr24 -f rawvideo");
    ASSERT_EQ(theirs.size(), pictures.size());
    const double theirPsnr =
        vfw::testing::Psnr(reinterpret_cast<const uint8_t*>(theirs.data()),
                           reinterpret_cast<const uint8_t*>(pictures.data()), pictures.size());

    for (const int32_t kilobytes : {0, 4}) {
        RecordedCinepak::Clear();
        VfwCompileSettings s = Settings("cinepak-" + std::to_string(kilobytes) + ".avi");
        s.audio = false;
        s.compressor = HostCode('c', 'v', 'i', 'd');
        s.depthFlags = 16;
        s.quality = 75;
        s.keyInterval = 5;
        s.dataRateKilobytes = kilobytes;
        s.end = kFrames;
        TestSource source;
        ASSERT_EQ(RunCompile(s, source, kJobVolume), kCompileDone) << kilobytes;
        // The pictures and the first key-frame interval's packets, judged below.
        const std::string md5s = "-map 0:v -c copy -f framemd5";
        int strict = -1;
        const std::vector<std::string> decoded =
            vfw::testing::StrictDecodeWith(s.path, {"-map 0:v -pix_fmt bgr24 -f rawvideo", md5s}, &strict);
        EXPECT_EQ(strict, 0);
        EXPECT_EQ(vfw::testing::Run("ffprobe -v error -select_streams v:0 -show_entries packet=flags -of "
                                    "csv=p=0 '" +
                                    s.path + "'"),
                  "K_\n__\n__\n__\n__\nK_\n__\n__\n__\n__\nK_\n__\n");
        // Told of the sequence once, before it began.
        EXPECT_EQ(RecordedCinepak::framesInfos, 1);
        EXPECT_EQ(RecordedCinepak::frames.keyRate, 5);
        EXPECT_EQ(RecordedCinepak::frames.quality, 7500);
        EXPECT_EQ(RecordedCinepak::frames.frameCount, kFrames);
        EXPECT_EQ(RecordedCinepak::frames.dataRate, kilobytes * 1024);
        EXPECT_EQ(RecordedCinepak::frames.rate, 25u);
        EXPECT_EQ(RecordedCinepak::frames.scale, 1u);
        EXPECT_EQ(RecordedCinepak::decompressed, kFrames);
        EXPECT_EQ(RecordedCinepak::ends, 2);

        const std::string& ours = decoded[0];
        ASSERT_EQ(ours.size(), pictures.size());
        const size_t frameBytes = size_t(kJobWidth) * kJobHeight * 3;
        for (int32_t f = 0; f < kFrames; ++f) {
            EXPECT_EQ(RecordedCinepak::askedKey[f], f % 5 == 0) << f;
            if (f % 5 == 0) {
                EXPECT_EQ(RecordedCinepak::previousSeen.count(f), 0u) << f;
                continue;
            }
            // The previous frame, bottom-up, is FFmpeg's top-down picture of frame f - 1.
            const std::string& previous = RecordedCinepak::previousSeen[f];
            ASSERT_EQ(previous.size(), frameBytes) << f;
            for (int32_t y = 0; y < kJobHeight; ++y)
                ASSERT_EQ(previous.compare(size_t(kJobHeight - 1 - y) * kJobWidth * 3, kJobWidth * 3, ours,
                                           (size_t(f - 1) * kJobHeight + size_t(y)) * kJobWidth * 3,
                                           kJobWidth * 3),
                          0)
                    << f << " " << y;
        }
        const double ourPsnr =
            vfw::testing::Psnr(reinterpret_cast<const uint8_t*>(ours.data()),
                               reinterpret_cast<const uint8_t*>(pictures.data()), pictures.size());
        if (kilobytes == 0) {
            EXPECT_GE(ourPsnr, theirPsnr - 0.5);
            // The first key-frame interval is FFmpeg's own, packet for packet.
            const auto head = [](const std::string& text) {
                std::string lines;
                size_t at = 0;
                for (int32_t n = 0; n < 5; ++n) {
                    at = text.find('\n', text.find("0,", at));
                    if (at == std::string::npos) break;
                }
                return text.substr(text.find("0,"), at - text.find("0,"));
            };
            const std::string first = head(decoded[1]);
            EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 4) << first;
            EXPECT_EQ(first, head(Decode(reference, md5s)));
            EXPECT_EQ(RecordedCinepak::compressions, kFrames);
        } else {
            EXPECT_GE(ourPsnr, theirPsnr - 6.0);
            EXPECT_GT(RecordedCinepak::compressions, kFrames) << "the search compresses frames again";
            std::vector<uint32_t> sizes;
            const std::string text = vfw::testing::Run(
                "ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" + s.path +
                "'");
            uint32_t total = 0;
            for (size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
                total += std::stoul(text.substr(at));
            EXPECT_LE(total, uint32_t(kFrames) * kilobytes * 1024 / 25 + 2 * kilobytes * 1024 / 25) << text;
        }
    }
    // A frame the compressor cannot decompress into the previous-frame buffer fails the compile.
    RecordedCinepak::Clear();
    RecordedCinepak::failDecompressAt = 3;
    VfwCompileSettings failing = Settings("cinepak-failed.avi");
    failing.compressor = HostCode('c', 'v', 'i', 'd');
    failing.keyInterval = 5;
    TestSource source;
    EXPECT_EQ(RunCompile(failing, source, kJobVolume), kCompileCompressorFailed);
    EXPECT_FALSE(std::filesystem::exists(failing.path));
    EXPECT_EQ(RecordedCinepak::ends, 2);
    ASSERT_TRUE(vfw::ICInstall(vfw::kIcTypeVideo, vfw::kCinepakHandler, &vfw::CinepakDriver, "Cinepak",
                               vfw::kIcInstallFunction));
    EXPECT_EQ(vfw::OpenCompressorsForTesting(), 0);
}

// Lines of the text that hold the pattern.
std::vector<std::string> LinesWith(const std::string& text, const std::string& pattern) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (line.find(pattern) != std::string::npos) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The entry counts of the index chunks with the identifier in the file's bytes, in file order.
std::vector<uint32_t> IndexCounts(const std::vector<uint8_t>& bytes, const char* id) {
    std::vector<uint32_t> counts;
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), id, id + 4)) != bytes.end(); ++at)
        counts.push_back(byteorder::GetLE32(&*at + 12));
    return counts;
}

// The entry counts FFmpeg's AVI reader traces for the standard indexes of the chunk identifier (as
// it prints it, first character lowest).
std::vector<uint32_t> TracedCounts(const std::string& trace, const std::string& chunkId) {
    std::vector<uint32_t> counts;
    for (const std::string& line : LinesWith(trace, "longs_per_entry:2 index_type:1"))
        if (line.find("chunk_id:" + chunkId) != std::string::npos)
            counts.push_back(uint32_t(std::stoul(line.substr(line.find("entries_in_use:") + 15))));
    return counts;
}

// A file of several pieces: FFmpeg reads both super indexes with an entry per piece and every
// standard index with its entry count, and decodes every frame as the host made it (frame MD5s
// against those of the host's pictures) and every sample.
TEST(VfwCompileJob, FfmpegReadsTheOpenDmlIndexesOfEveryPiece) {
    constexpr int32_t kFrames = 40;
    VfwCompileSettings s = Settings("pieces.avi");
    s.end = kFrames;
    TestSource source;
    ASSERT_EQ(RunCompile(s, source, kJobVolume, 64 * 1024), kCompileDone);
    const std::vector<uint8_t> bytes = vfw::testing::Bytes(s.path);
    const std::vector<uint32_t> video = IndexCounts(bytes, "ix00");
    const std::vector<uint32_t> audio = IndexCounts(bytes, "ix01");
    ASSERT_GE(video.size(), 5u);
    EXPECT_EQ(audio.size(), video.size());

    const std::string trace = vfw::testing::Run("ffprobe -v trace '" + s.path + "' 2>&1");
    const std::vector<std::string> supers = LinesWith(trace, "longs_per_entry:4 index_type:0");
    ASSERT_EQ(supers.size(), 2u);
    for (const std::string& line : supers)
        EXPECT_NE(line.find("entries_in_use:" + std::to_string(video.size()) + " "), std::string::npos)
            << line;
    EXPECT_EQ(TracedCounts(trace, "63643030"), video); // '00dc'
    EXPECT_EQ(TracedCounts(trace, "62773130"), audio); // '01wb'
    uint32_t indexed = 0;
    for (const uint32_t count : video) indexed += count;
    EXPECT_EQ(indexed, uint32_t(kFrames));

    const std::string pictures = HostPictures(kFrames, kJobWidth, kJobHeight);
    const std::string raw = WriteRaw((Scratch() / "pieces.bgr").string(), pictures);
    const std::vector<std::string> expected =
        vfw::testing::FrameMd5s("-f rawvideo -pix_fmt bgr24 -s 64x48 -r 25 -i '" + raw + "'");
    ASSERT_EQ(expected.size(), size_t(kFrames));
    const std::vector<std::string> decoded = vfw::testing::Decodes(
        s.path, {"-map 0:v -pix_fmt bgr24 -f framemd5", "-map 0:a -f s16le -c:a pcm_s16le"});
    EXPECT_EQ(vfw::testing::Md5sOfFrames(decoded[0]), expected);
    EXPECT_EQ(decoded[1].size(), size_t(kFrames) * 1920 * 4);
}
// Four pictures of the test host, painted once, over and over: frame f shows picture f % 4. The
// audio is silence.
class RepeatingSource final : public VfwCompileSource {
public:
    RepeatingSource(int32_t width, int32_t height) : width_(width) {
        for (int32_t p = 0; p < 4; ++p) {
            pictures_[p].resize(size_t(width) * size_t(height) * 4);
            for (int32_t y = 0; y < height; ++y)
                for (int32_t x = 0; x < width; ++x)
                    host::TestPixel(p, x, y,
                                    &pictures_[p][(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4]);
        }
    }
    int32_t Frame(int32_t frame, const uint8_t** pixels, int32_t* rowBytes, int32_t* repeats) override {
        *pixels = pictures_[frame % 4].data();
        *rowBytes = width_ * 4;
        *repeats = 0;
        return 0;
    }
    int32_t Audio(float** channels, int32_t sampleFrames) override {
        for (int32_t c = 0; c < 2; ++c) std::fill(channels[c], channels[c] + sampleFrames, 0.0F);
        return 0;
    }

private:
    int32_t width_;
    std::vector<uint8_t> pictures_[4];
};

// The real piece limit: about 1,400 uncompressed 32-bit PAL frames pass 2 GB, so the file grows an
// 'AVIX' piece; FFmpeg counts every frame and decodes the last ones as the host made them. It writes
// 2.3 GB, so it runs only when CORVANE_LARGE_FILE_TESTS is 1.
TEST(VfwCompileJob, TwoGigabytesGrowASecondPiece) {
    const char* wanted = std::getenv("CORVANE_LARGE_FILE_TESTS");
    if (wanted == nullptr || std::string(wanted) != "1") GTEST_SKIP() << "set CORVANE_LARGE_FILE_TESTS=1";
    constexpr int32_t kFrames = 1400;
    VfwCompileSettings s = Settings("two-gigabytes.avi");
    s.width = 720;
    s.height = 576;
    s.depthFlags = 32;
    s.end = kFrames;
    RepeatingSource source(720, 576);
    ASSERT_EQ(RunCompile(s, source, kJobVolume), kCompileDone);
    EXPECT_GT(std::filesystem::file_size(s.path), uintmax_t(0x80000000ULL));
    EXPECT_EQ(vfw::testing::Run("ffprobe -v error -count_packets -select_streams v:0 -show_entries "
                                "stream=nb_read_packets -of csv=p=0 '" +
                                s.path + "'"),
              std::to_string(kFrames) + "\n");
    // Both super indexes name the two pieces.
    const std::string trace = vfw::testing::Run("ffprobe -v trace '" + s.path + "' 2>&1");
    const std::vector<std::string> supers = LinesWith(trace, "longs_per_entry:4 index_type:0");
    ASSERT_EQ(supers.size(), 2u);
    for (const std::string& line : supers)
        EXPECT_NE(line.find("entries_in_use:2 "), std::string::npos) << line;
    uint32_t indexed = 0;
    for (const uint32_t count : TracedCounts(trace, "63643030")) indexed += count;
    EXPECT_EQ(indexed, uint32_t(kFrames));

    const std::string pictures = HostPictures(4, 720, 576);
    const std::string raw = WriteRaw((Scratch() / "two-gigabytes.bgr").string(), pictures);
    const std::vector<std::string> expected =
        vfw::testing::FrameMd5s("-f rawvideo -pix_fmt bgr24 -s 720x576 -r 25 -i '" + raw + "'");
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(vfw::testing::FrameMd5s("-i '" + s.path + "' -map 0:v -vf 'select=gte(n\\," +
                                      std::to_string(kFrames - 4) + ")' -vsync passthrough -pix_fmt bgr24"),
              expected);
    std::filesystem::remove(s.path);
}

// A frame copied from a Cinepak source is not the frame the compressor made last, so the frame
// after it is made a key frame: a delta frame would be drawn over a picture it was not made against.
TEST(VfwCompileJob, AfterACopiedFrameATemporalCompressorMakesAKeyFrame) {
    constexpr int32_t kFrames = 8;
    const std::string pictures = HostPictures(kFrames, kJobWidth, kJobHeight);
    const std::string raw = WriteRaw((Scratch() / "cinepak-copied.bgr").string(), pictures);
    const std::string keys = vfw::testing::Make(
        "cinepak-keys.avi", "-f rawvideo -pix_fmt bgr24 -s 64x48 -r 25 -i '" + raw + "' -c:v cinepak -g 1");
    ASSERT_FALSE(keys.empty());
    // Packet 3 of FFmpeg's file, a key frame.
    const std::string sizes = vfw::testing::Run(
        "ffprobe -v error -select_streams v:0 -show_entries packet=size -of csv=p=0 '" + keys + "'");
    const std::string packets = Decode(keys, "-map 0:v -c copy -f rawvideo");
    size_t offset = 0;
    size_t at = 0;
    for (int32_t n = 0; n < 3; ++n, at = sizes.find('\n', at) + 1) offset += std::stoul(sizes.substr(at));
    const std::string third = packets.substr(offset, std::stoul(sizes.substr(at)));

    VfwCompileSettings s = Settings("cinepak-copied.avi");
    s.audio = false;
    s.compressor = HostCode('c', 'v', 'i', 'd');
    s.quality = 75;
    s.keyInterval = 5;
    s.end = kFrames;
    TestSource source;
    source.stored[3] = {{host::kSourceFrameStored, kFileTypeAvi, kJobWidth, kJobHeight, 24,
                         host::LowFirstCode('c', 'v', 'i', 'd'), 1, 3, int32_t(third.size()), 9, 3},
                        third};
    ASSERT_EQ(RunCompile(s, source, kJobVolume), kCompileDone);
    EXPECT_EQ(source.storedAsked, std::vector<int32_t>{3});
    EXPECT_EQ(
        vfw::testing::Run("ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 '" +
                          s.path + "'"),
        "K_\n__\n__\nK_\nK_\n__\n__\n__\n");
    const std::string shown = Decode(s.path, "-map 0:v -pix_fmt bgr24 -f rawvideo");
    ASSERT_EQ(shown.size(), pictures.size());
    const size_t frameBytes = size_t(kJobWidth) * kJobHeight * 3;
    for (int32_t f = 4; f < kFrames; ++f)
        EXPECT_GE(vfw::testing::Psnr(reinterpret_cast<const uint8_t*>(shown.data()) + f * frameBytes,
                                     reinterpret_cast<const uint8_t*>(pictures.data()) + f * frameBytes,
                                     frameBytes),
                  25.0)
            << f;
}

} // namespace
} // namespace exporters
