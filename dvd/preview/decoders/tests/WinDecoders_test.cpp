// The preview decoder set over scripted decoders: which decoders an open keeps, the errors of failed
// opens, the stream-type tables, and the transport state table with its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/streams/pixmaps/GdiPlusPixmap.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/platform/streams/pixmaps/Surfaces.h"
#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/preview/decoders/WinImageDecoder.h"
#include "dvd/schemas/RectSchema.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/streams/MediaExtensions.h"
#include "dvd/transcode/pipes/Filters.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/com/Com.h"
#include "outside/dshow/Graph.h"
#include "outside/dshow/MediaType.h"
#include "outside/quicktime/Movies.h"

namespace decoderset {

// What a scripted decoder answers; every call is logged as "<factory>:<call>".
struct Script {
    // Answer of Open: 0 opens, -1 passes the file on to the next factory, and -2, used by
    // MissingReferencesThrow47011, ends the search. The default makes a plain Script{} a decoder
    // that refuses the opens.
    int32_t open = -1;          // Open
    int32_t openWithAudio = -1; // OpenWithAudio
    // Answer of OpenStream: 0 is a full open, 1 a partial one that is kept if no later factory
    // does better, -1 a refusal.
    int32_t openStream = -1;
    int32_t transport = 0;  // Play, Pause, Stop
    int32_t speed = 0;      // FastForward, Reverse
    // Zero means yes in this interface: DoneLatch expects a playing set to be done when this is 0
    // and still running when it is 1.
    int32_t isDone = 1;     // IsDone
    // Zero means paused, so by default a paired Play never has to wait; 1 keeps it waiting until
    // the limit.
    int32_t isPaused = 0;   // IsPaused
    // Header included: 64 is the 40-byte header and 24 bytes of pixels, six 32-bit pixels when
    // frameRows is 0. A negative value makes the decoder report a size that no frame can have.
    int32_t frameSize = 64; // GetFrame with no buffer
    // Rows of the frame GetFrame writes (its header's height; negative: stored top-down). 0: one row
    // of 0xAB; otherwise each colour byte of memory row r is 0x10 + r, alpha 0xFF.
    int32_t frameRows = 0;
    // Width the frame header gives; 0: what the frame's bytes hold.
    int32_t frameWidth = 0;
    // -1 leaves the split to the next factory and ends in -47001 if there is none. A failing
    // HRESULT here is raised by the set as a COM error.
    int32_t split = -1;
    int32_t seek = 0;
    // 0 is success. The tests expect -99 to become error -47006 and other negative answers to
    // become -47007, so a script that should extract has to set this to 0 itself.
    int32_t extract = -99; // ExtractAudioRange's answer, after writing extractBytes
    int32_t extractBytes = 0;
    bool extractThrows = false; // ExtractAudioRange raises after writing extractBytes
    bool programStream = false; // describes an MPEG-2 program stream with one video and one audio stream
    // The set reports success for 0 alone; 1, which elsewhere means a partial open, counts as a
    // refusal here.
    int32_t overlay = -99;      // InsertOverlayRenderer, SetOverlayImage, SetOverlayRect
};

// What the decoders of one test leave behind for its checks. Decoders and factories hold a
// reference to it, so it has to outlive them: it is a member of the fixture, and TearDown destroys
// the factories before the fixture goes.
struct Shared {
    std::vector<std::string> log;
    int32_t lastSpeed = 0;
    // Raised by the constructor and lowered by the destructor of ScriptedDecoder, so a test can
    // tell that a rejected decoder was released without holding a pointer to it.
    int32_t decodersAlive = 0;
    // Kept for comparing addresses and never dereferenced.
    const void* overlayImage = nullptr;        // the last SetOverlayImage's image
    // Copied during the call, because the table behind the pointer need not live longer than that.
    // It stays empty if the pointer was null, which differs from four zero entries.
    std::vector<uint32_t> overlayColours;      // the entries the last overlay call could read
    // Not cleared between the rounds of a test that clears the log, so the check after the loop
    // sees the types from all rounds.
    std::vector<dshow::MediaType> streamTypes; // the media types OpenStream was given
};

// A decoder without media: a call takes its answer from the script, and most calls that change
// something leave a log entry. The script is copied, so changing the test's Script after
// AddFactory has no effect. Queries such as IsDone, IsPaused, GetVideoSize and GetFrame are not
// logged, so comparing log sizes says nothing about them.
class ScriptedDecoder : public AVDecoderAPI {
public:
    ScriptedDecoder(std::string name, const Script& script, Shared& shared)
        : name_(std::move(name)), script_(script), shared_(shared) {
        ++shared_.decodersAlive;
    }
    ~ScriptedDecoder() override { --shared_.decodersAlive; }

    // The mode is part of the entry: a playback open logs "A:Open T:\m\a.avi 1" and an open for
    // frames ends in 2, which lets a test check the mode the set passed on.
    int32_t Open(const char* path, int32_t mode) override {
        return Log("Open " + std::string(path) + " " + std::to_string(mode), script_.open);
    }
    int32_t OpenWithAudio(const char* video, const char* audio, void*, void*, int32_t) override {
        return Log("OpenWithAudio " + std::string(video) + " " + audio, script_.openWithAudio);
    }
    int32_t Close() override { return Log("Close", 0); }
    int32_t CreateVideoWindow(win32::Hwnd*, win32::Hwnd, int32_t, int32_t, int32_t, int32_t, bool) override {
        return -99;
    }
    int32_t MoveVideoWindow(int32_t, int32_t, int32_t, int32_t) override { return -99; }
    int32_t ShowVideoWindow(bool) override { return -99; }
    int32_t CreateHiddenVideoWindow(win32::Hwnd*, win32::Hwnd) override { return -99; }
    // The hidden flag changes the entry's text, so the two halves of a paired Play can be told
    // apart although both decoders carry the same factory name.
    int32_t Play(bool hidden) override { return Log(hidden ? "Play hidden" : "Play", script_.transport); }
    int32_t Pause() override { return Log("Pause", script_.transport); }
    int32_t Stop(bool) override { return Log("Stop", script_.transport); }
    // The speed is recorded before the answer is given, so lastSpeed also shows the speed of a
    // refused call. An unchanged lastSpeed therefore means that the decoder was not reached.
    int32_t FastForward(int32_t speed) override {
        shared_.lastSpeed = speed;
        return Log("FastForward", script_.speed);
    }
    int32_t Reverse(int32_t speed) override {
        shared_.lastSpeed = speed;
        return Log("Reverse", script_.speed);
    }
    int32_t IsDone() override { return script_.isDone; }
    int32_t IsPlaying() override { return -1; }
    int32_t IsPaused() override { return script_.isPaused; }
    int32_t HasVideo() override { return 0; }
    int32_t HasAudio() override { return 0; }
    int32_t GetVideoSize(int32_t* width, int32_t* height) override {
        *width = 320;
        *height = 240;
        return 0;
    }
    // 250 frames in 10 seconds give the frame period of 0.04 seconds that
    // FrameDurationFromTheVideoDecoder expects. Either pointer may be null.
    int32_t GetLength(int64_t* frames, double* seconds) override {
        if (frames != nullptr) *frames = 250;
        if (seconds != nullptr) *seconds = 10.0;
        return 0;
    }
    int32_t Seek(double) override { return Log("Seek", script_.seek); }
    int32_t SeekFrame(int64_t) override { return -1; }
    int32_t SeekByte(int64_t) override { return -1; }
    int32_t SendPrivateControl(uint32_t, uint32_t) override { return 0; }
    int32_t GetPosition(double* seconds) override {
        *seconds = 1.5;
        return 0;
    }
    int32_t GetFramePosition(int64_t*) override { return -1; }
    int32_t GetBytePosition(int64_t*) override { return -1; }
    // Works in two calls: a null buffer asks for the size, then a second call fills exactly *size
    // bytes. The second call goes by the caller's *size and not by the script, so the buffer must
    // be at least that long.
    int32_t GetFrame(double, int32_t* size, uint8_t* buffer) override {
        if (buffer == nullptr) {
            *size = script_.frameSize;
            return 0;
        }
        // Rows of 32-bit pixels behind a 40-byte header.
        const int32_t rows = script_.frameRows == 0 ? 1 : std::abs(script_.frameRows);
        // With *size 64 and two rows this is (64 - 40) / 2 = 12 bytes, three pixels. With
        // frameRows 0 the whole 24 bytes form one row of six pixels.
        const int32_t rowBytes = (*size - 40) / rows;
        // The first 40 bytes get filler as well and are replaced by the header further down. In
        // the pixels, byte 40 belongs to row 0 and becomes 0x10, and with 12-byte rows byte 52
        // starts row 1 and becomes 0x11.
        for (int32_t i = 0; i < *size; ++i) {
            // Pixels are blue, green, red, alpha, so alpha is the fourth byte counted from the end
            // of the header: byte 43, 47 and so on.
            const bool alpha = (i - 40) % 4 == 3;
            buffer[i] = script_.frameRows == 0 ? 0xAB
                        : alpha                ? 0xFF
                                               : static_cast<uint8_t>(0x10 + (i - 40) / rowBytes);
        }
        // A size too small for the header leaves the buffer with filler alone.
        if (*size >= 40) {
            // The ten 32-bit words of a BITMAPINFOHEADER. The fourth holds two 16-bit fields, one
            // plane in its low half and 32 bits per pixel in its high half. A negative row count
            // wraps in the cast and reads back as a negative height, the mark of a top-down
            // bitmap.
            const uint32_t fields[10] = {
                40,
                static_cast<uint32_t>(script_.frameWidth != 0 ? script_.frameWidth : rowBytes / 4),
                static_cast<uint32_t>(script_.frameRows == 0 ? 1 : script_.frameRows),
                1 | 32u << 16,
                0,
                0,
                0,
                0,
                0,
                0};
            // Writes the words low byte first, whatever the host's byte order. Byte 14, for
            // example, is word 3 shifted right by 16, which is the 32 of the bit count.
            for (size_t i = 0; i < 40; ++i) buffer[i] = static_cast<uint8_t>(fields[i / 4] >> (8 * (i % 4)));
        }
        return 0;
    }
    // Describes a plain AVI of 10 seconds without streams unless the script asks for the program
    // stream. The call is logged so that the caching test can count how often the set really asks.
    int32_t GetMediaInfo(int32_t, MediaInfo* info) override {
        info->kind = kMediaAVI;
        info->duration = 10.0;
        if (script_.programStream) {
            info->kind = kMediaMPEG2Program | kMediaAudioAndVideo;
            info->duration = 12.5;
            VideoStreamInfo video;
            // The two stream indexes come back as the unique IDs of the nodes that DescribeStreams
            // writes, which is how the test tells video from audio.
            video.index = 0xE0;
            video.width = 720;
            video.height = 480;
            video.bitRate = 8000000;
            video.frameRate = 29.97;
            info->video.push_back(video);
            // No bit rate is filled in for the audio. The description is expected to hold 48000 *
            // 16 = 768000, the sample rate times the sample size without the two channels.
            AudioStreamInfo audio;
            audio.index = 0xC0;
            audio.channels = 2;
            audio.sampleRate = 48000;
            audio.bitsPerSample = 16;
            info->audio.push_back(audio);
        }
        return Log("GetMediaInfo", 0);
    }
    int32_t InsertOverlayRenderer() override { return Log("InsertOverlayRenderer", script_.overlay); }
    // The two numbers are logged as unsigned words, so a coordinate of -3 appears as 4294967293.
    // Image and colours are recorded even if the script then refuses the call.
    int32_t SetOverlayImage(const void* image, uint32_t first, uint32_t second,
                            const uint32_t* colours) override {
        shared_.overlayImage = image;
        TakeColours(colours);
        return Log("SetOverlayImage " + std::to_string(first) + " " + std::to_string(second),
                   script_.overlay);
    }
    int32_t SetOverlayRect(int32_t top, int32_t left, int32_t width, int32_t height,
                           const uint32_t* colours) override {
        TakeColours(colours);
        return Log("SetOverlayRect " + std::to_string(top) + " " + std::to_string(left) + " " +
                       std::to_string(width) + " " + std::to_string(height),
                   script_.overlay);
    }
    int32_t SelectStream(int32_t, void*, int32_t) override { return 0; }
    int32_t DisableVideo() override { return Log("DisableVideo", 0); }
    int32_t DisableAudio() override { return Log("DisableAudio", 0); }
    int32_t ExtractAudio(int32_t, int32_t, int32_t, AudioWriteCallback, void*, ProgressCallback,
                         void*) override {
        return -99;
    }
    // Logs the request, then delivers all scripted bytes before it answers or throws, so a failing
    // script still leaves data in the pipe. std::to_string prints the times with six decimals,
    // which is why the test looks for "1.000000 2.500000".
    int32_t ExtractAudioRange(int32_t channels, int32_t rate, int32_t bits, double start, double end,
                              AudioWriteCallback write, void* context, ProgressCallback, void*) override {
        Log("ExtractAudioRange " + std::to_string(channels) + " " + std::to_string(rate) + " " +
                std::to_string(bits) + " " + std::to_string(start) + " " + std::to_string(end),
            0);
        // Blocks of 50,000 bytes counting up 0, 1, 2, ... so that the consumer can check the order.
        std::vector<uint8_t> block;
        // The count runs on across blocks and wraps at 256. As 50,000 leaves 80 when divided by
        // 256, the second block starts with byte 80 and not 0, so a lost or repeated block breaks
        // the pattern.
        for (int32_t sent = 0; sent < script_.extractBytes;) {
            const int32_t n = std::min(50000, script_.extractBytes - sent);
            block.resize(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i) block[static_cast<size_t>(i)] = static_cast<uint8_t>(sent + i);
            write(block.data(), n, context);
            sent += n;
        }
        // Thrown after the writes, when the consumer may already be at work, to check that the set
        // winds the transfer down on the way out.
        if (script_.extractThrows) throw com::_com_error(com::kEFail, nullptr, com::GUID{});
        return script_.extract;
    }
    // The type is copied because the caller's object may be gone when the test looks at it. The
    // stream itself is ignored, which lets the tests pass null for it.
    int32_t OpenStream(rt_stream*, const dshow::MediaType* type, int32_t) override {
        if (type != nullptr) shared_.streamTypes.push_back(*type);
        return Log("OpenStream", script_.openStream);
    }
    int32_t SplitToStreams(const char*, rt_stream*, rt_stream*, double*, double*, double*, double*,
                           ProgressCallback, void*) override {
        return Log("SplitToStreams", script_.split);
    }
    void SetOption(uint32_t) override {}
    void SetUserValue(uint64_t) override {}

private:
    // Clears first, so a null table leaves an empty list instead of the colours of an earlier
    // call. Otherwise it reads kOverlayColours entries, so the caller must supply that many even
    // if its own table is shorter.
    void TakeColours(const uint32_t* colours) {
        shared_.overlayColours.clear();
        if (colours != nullptr) shared_.overlayColours.assign(colours, colours + kOverlayColours);
    }
    // Hands the result through so that a method can log and answer in one statement.
    int32_t Log(const std::string& call, int32_t result) {
        shared_.log.push_back(name_ + ":" + call);
        return result;
    }
    std::string name_;
    Script script_;
    Shared& shared_;
};

// Makes a new decoder for each request, all with the same name and script. Entries of two decoders
// from one factory therefore look alike in the log, and tests that expect a pair also check
// decodersAlive.
class ScriptedFactory : public DecoderFactory {
public:
    ScriptedFactory(std::string name, Script script, Shared& shared)
        : name_(std::move(name)), script_(script), shared_(shared) {}
    // Fills the caller's pointer and returns that same reference; a decoder it held before is
    // destroyed by the assignment.
    std::unique_ptr<AVDecoderAPI>& CreateDecoder(std::unique_ptr<AVDecoderAPI>& decoder) override {
        decoder = std::make_unique<ScriptedDecoder>(name_, script_, shared_);
        return decoder;
    }

private:
    std::string name_;
    Script script_;
    Shared& shared_;
};

// Fixture for the scripted tests. The factory list is not part of a CWinDecoders but shared by the
// whole process, so it is emptied before and after each test, and tests that run several cases
// empty it again between them.
class DecoderSet : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        DestroyDecoderFactories();
    }
    void TearDown() override {
        // Has to happen here, while shared_ still exists, because the factories refer to it.
        DestroyDecoderFactories();
        // Keeps the limit of 5 that the paired Play test sets from reaching later tests in the
        // same process.
        SetPauseWaitLimitForTesting(5000);
        FileSpecDrive::TearDown();
    }
    // The order of these calls is the order in which the set tries the factories.
    void AddFactory(const std::string& name, const Script& script) {
        AddDecoderFactory(std::make_unique<ScriptedFactory>(name, script, shared_));
    }
    // Returns the error number of a KV_X, or 0 if nothing was thrown. An exception of another type
    // passes through and fails the test, so a COM error cannot be mistaken for a KV_X.
    static int32_t CodeOf(const std::function<void()>& call) {
        try {
            call();
        } catch (const KV_X& error) {
            return error.GetError();
        }
        return 0;
    }
    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value; if GetState
    // fails, the caller sees kPreviewClosed.
    PreviewState State(CWinDecoders& set) {
        PreviewState state = kPreviewClosed;
        EXPECT_TRUE(set.GetState(&state));
        return state;
    }
    // A failed ASSERT leaves this helper and not the calling test, which goes on with its next
    // statement.
    static void ExpectVideoSize(CWinDecoders& set, int32_t width, int32_t height) {
        int32_t w = 0;
        int32_t h = 0;
        ASSERT_TRUE(set.GetVideoSize(&w, &h));
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }
    // Compares whole entries, so "A:Play" is not satisfied by "A:Play hidden" and an Open entry
    // needs the right mode at its end.
    bool Logged(const std::string& entry) const {
        return std::find(shared_.log.begin(), shared_.log.end(), entry) != shared_.log.end();
    }
    Shared shared_;
};

// A script that accepts the three kinds of open. Everything else keeps its default, so extraction
// and overlay calls still answer -99 until a test sets them.
Script Opens() {
    Script script;
    script.open = 0;
    script.openWithAudio = 0;
    script.openStream = 0;
    return script;
}

// Takes everything the ring holds and checks the counting pattern.
class CountingConsumer : public TesmarPipes::FilterSync {
public:
    // The set connects a stream to this pin for the length of ExtractAudio; afterwards the tests
    // expect the pointer to be null again.
    TesmarPipes::IDataPin input{this};
    int64_t bytes = 0;
    int32_t largestBacklog = 0;
    bool inOrder = true;
    std::vector<std::string> calls;

    // Start and Stop are recorded in order, so the tests can demand exactly one of each, also when
    // the decoder throws.
    void Start() override { calls.push_back("Start"); }
    void Stop() override { calls.push_back("Stop"); }
    // Empties the pin's stream in pieces of up to 4096 bytes and returns how many bytes this call
    // took. It stops at the first read that brings nothing.
    int64_t Process(OpenTickler, int64_t) override {
        uint8_t buffer[4096];
        uint32_t got = 0;
        int64_t taken = 0;
        do {
            got = 0;
            // A failed read is treated like an empty one, since got may then hold no usable count.
            if (input.stream->Read(buffer, sizeof buffer, &got) != 0) got = 0;
            // The expected value comes from the running total and not from the position in the
            // buffer, so the check carries on across reads and across calls. The total must not be
            // raised until the loop is done, or the positions would be counted twice.
            for (uint32_t i = 0; i < got; ++i)
                inOrder = inOrder && buffer[i] == static_cast<uint8_t>(bytes + i);
            bytes += got;
            taken += got;
        } while (got > 0);
        return taken;
    }
};

} // namespace decoderset

using decoderset::CountingConsumer;
using decoderset::DecoderSet;
using decoderset::Opens;
using decoderset::Script;
using decoderset::ScriptedDecoder;

// Repeating an open with the same files and the same mode must keep the decoder, not just end in
// the same state. The test compares the decoder's address and the length of the log, which would
// also show a Close followed by a new open.
TEST_F(DecoderSet, TheSameOpenTwiceDoesNothingTheSecondTime) {
    AddFactory("A", Opens());
    CWinDecoders set;
    set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
    AVDecoderAPI* first = set.VideoDecoder();
    ASSERT_NE(first, nullptr);
    const size_t calls = shared_.log.size();
    set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
    EXPECT_EQ(set.VideoDecoder(), first);
    EXPECT_EQ(shared_.log.size(), calls);
    EXPECT_EQ(State(set), kPreviewStopped);
    // Another mode is another open.
    set.OpenForFrames(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
    EXPECT_EQ(set.OpenMode(), 2);
    // The playback decoder is gone by now, so changing the mode replaces the decoder and does not
    // add a second one.
    EXPECT_EQ(shared_.decodersAlive, 1);
}

// With both specs naming one file the video decoder plays its own sound. It is opened with plain
// Open, no audio decoder is made, and its audio must not be switched off.
TEST_F(DecoderSet, AudioEqualToVideoOpensOneDecoder) {
    AddFactory("A", Opens());
    CWinDecoders set;
    set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec("T:\\m\\a.avi"), false);
    EXPECT_NE(set.VideoDecoder(), nullptr);
    EXPECT_EQ(set.AudioDecoder(), nullptr);
    EXPECT_TRUE(Logged("A:Open T:\\m\\a.avi 1"));
    EXPECT_FALSE(Logged("A:DisableAudio"));
}

// The audio spec is empty here as in the first test, but the last argument is true: it silences
// the sound in the video file itself.
TEST_F(DecoderSet, NoOwnAudioWithoutAudioSpecSwitchesTheVideosAudioOff) {
    AddFactory("A", Opens());
    CWinDecoders set;
    set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec(), true);
    EXPECT_TRUE(Logged("A:DisableAudio"));
}

// OpenWithAudio answers 0, so one decoder holds both files. Opening the second file separately or
// disabling the audio would then be wrong.
TEST_F(DecoderSet, OneDecoderForBothFilesStopsThere) {
    AddFactory("A", Opens());
    CWinDecoders set;
    set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec("T:\\m\\b.wav"), false);
    EXPECT_TRUE(Logged("A:OpenWithAudio T:\\m\\a.avi T:\\m\\b.wav"));
    EXPECT_EQ(set.AudioDecoder(), nullptr);
    EXPECT_FALSE(Logged("A:DisableAudio"));
}

TEST_F(DecoderSet, SplitFilesOpenTwoDecodersWithTheCrossedStreamsOff) {
    // The pair is refused outright (-1) or opened only in part (1); a decoder that answers 1 is not
    // kept, so the pair is opened apart either way.
    for (int32_t refusal : {-1, 1}) {
        SCOPED_TRACE(refusal);
        DestroyDecoderFactories();
        // Without this the second round could pass on entries left by the first.
        shared_.log.clear();
        Script split = Opens();
        split.openWithAudio = refusal;
        AddFactory("A", split);
        CWinDecoders set;
        set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec("T:\\m\\b.wav"), false);
        ASSERT_NE(set.VideoDecoder(), nullptr);
        ASSERT_NE(set.AudioDecoder(), nullptr);
        EXPECT_TRUE(Logged("A:Open T:\\m\\a.avi 1"));
        EXPECT_TRUE(Logged("A:Open T:\\m\\b.wav 1"));
        EXPECT_TRUE(Logged("A:DisableAudio"));
        EXPECT_TRUE(Logged("A:DisableVideo"));
        // One decoder for each file. The one that was tried on the pair must have been released,
        // also when it answered 1; the set of the previous round is already destroyed and adds
        // nothing to the count.
        EXPECT_EQ(shared_.decodersAlive, 2);
    }
}

// The error depends on what was asked for: -47003 for video alone, -47001 for video with audio,
// -47002 for audio alone. It is raised after both factories have refused, and no decoder may be
// left over.
TEST_F(DecoderSet, FailedOpensThrowByWhichPathsAreEmpty) {
    AddFactory("A", Script{});
    AddFactory("B", Script{});
    CWinDecoders set;
    EXPECT_EQ(CodeOf([&] { set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec(), false); }), -47003);
    EXPECT_EQ(CodeOf([&] { set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec("T:\\m\\b.wav"), false); }),
              -47001);
    EXPECT_EQ(CodeOf([&] { set.OpenAudio(FileSpec("T:\\m\\c.wav")); }), -47002);
    EXPECT_EQ(set.VideoDecoder(), nullptr);
    EXPECT_EQ(set.AudioDecoder(), nullptr);
    EXPECT_EQ(shared_.decodersAlive, 0);
}

TEST_F(DecoderSet, MissingReferencesThrow47011) {
    Script script;
    // Unlike -1, this answer is final. B would open the file, but it must not be asked, and the
    // caller gets -47011 in place of the general -47003.
    script.open = -2;
    AddFactory("A", script);
    AddFactory("B", Opens());
    CWinDecoders set;
    EXPECT_EQ(CodeOf([&] { set.OpenForPlayback(FileSpec("T:\\m\\a.mov"), FileSpec(), false); }), -47011);
    EXPECT_FALSE(Logged("B:Open T:\\m\\a.mov 1"));
    EXPECT_EQ(shared_.decodersAlive, 0);
}

// Guards the rule that repeating an open does nothing: it may apply after a success but not after
// a failure. If the set remembered the failed path, the second attempt would return quietly with
// no decoder.
TEST_F(DecoderSet, AFailedOpenLeavesTheSetClosedAndTheSameOpenFailsAgain) {
    AddFactory("A", Script{}); // opens nothing
    CWinDecoders set;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(CodeOf([&] { set.OpenForPlayback(FileSpec("T:\\m\\a.mpg"), FileSpec(), false); }), -47003)
            << attempt;
        EXPECT_EQ(State(set), kPreviewClosed);
        EXPECT_EQ(set.VideoDecoder(), nullptr);
        EXPECT_EQ(set.AudioDecoder(), nullptr);
    }
    EXPECT_EQ(shared_.decodersAlive, 0);
}

// Factories are tried in the order they were added. A refuses and its decoder is released, B
// opens, and C is not asked although it could open the file too.
TEST_F(DecoderSet, FirstFactoryThatOpensWins) {
    AddFactory("A", Script{});
    AddFactory("B", Opens());
    AddFactory("C", Opens());
    CWinDecoders set;
    set.OpenForFrames(FileSpec("T:\\m\\a.mpg"), FileSpec(), false);
    EXPECT_TRUE(Logged("A:Open T:\\m\\a.mpg 2"));
    EXPECT_TRUE(Logged("B:Open T:\\m\\a.mpg 2"));
    EXPECT_FALSE(Logged("C:Open T:\\m\\a.mpg 2"));
    EXPECT_EQ(shared_.decodersAlive, 1);
}

// Kinds 1 to 3 are valid, so 0 and 4 are the nearest values outside. The empty log shows that the
// check comes before any decoder is asked.
TEST_F(DecoderSet, StreamKindsOutsideOneToThreeThrowBeforeAnyDecoder) {
    AddFactory("A", Opens());
    CWinDecoders set;
    for (int32_t kind : {0, 4}) {
        EXPECT_EQ(CodeOf([&] { set.OpenStream(nullptr, kind); }), -47005) << kind;
    }
    EXPECT_TRUE(shared_.log.empty());
}

TEST_F(DecoderSet, OpenStreamKeepsAPartialOpenOnlyWhenNoLaterFactoryOpens) {
    struct Case {
        std::vector<int32_t> answers;
        std::vector<std::string> expected; // OpenStream calls in order
        int32_t code;
    };
    // In the second case A opens in part and is closed so that B can try; B refuses, so A is asked
    // again and its partial open is accepted. In the third case the partial open comes from the
    // last factory, so it is kept without a second call.
    const std::vector<Case> cases = {
        {{1, 0}, {"A:OpenStream", "A:Close", "B:OpenStream"}, 0},
        {{1, -1}, {"A:OpenStream", "A:Close", "B:OpenStream", "A:OpenStream"}, 0},
        {{-1, 1}, {"A:OpenStream", "B:OpenStream"}, 0},
        {{-1, -1}, {"A:OpenStream", "B:OpenStream"}, -47001},
    };
    for (const Case& c : cases) {
        DestroyDecoderFactories();
        shared_.log.clear();
        const char* names[] = {"A", "B"};
        for (size_t i = 0; i < c.answers.size(); ++i) {
            Script script;
            script.openStream = c.answers[i];
            AddFactory(names[i], script);
        }
        CWinDecoders set;
        EXPECT_EQ(CodeOf([&] { set.OpenStream(nullptr, 1); }), c.code);
        std::vector<std::string> calls;
        // Other entries are left out, so the expected lists hold just the order of opening and
        // closing.
        for (const auto& entry : shared_.log) {
            if (entry.find("OpenStream") != std::string::npos || entry.find("Close") != std::string::npos) {
                calls.push_back(entry);
            }
        }
        // Closing the set afterwards adds its own Close; only the opening calls matter here.
        calls.resize(std::min(calls.size(), c.expected.size()));
        EXPECT_EQ(calls, c.expected);
        EXPECT_EQ(State(set), c.code == 0 ? kPreviewStopped : kPreviewClosed);
    }
    // Every decoder is offered a byte stream: MEDIATYPE_Stream, no subtype, FORMAT_None, no block.
    ASSERT_FALSE(shared_.streamTypes.empty());
    // Covers the calls of all four cases, including the repeated one to A.
    for (const dshow::MediaType& type : shared_.streamTypes) {
        EXPECT_TRUE(type.majorType == dshow::kMediaTypeStream);
        EXPECT_TRUE(type.subtype == dshow::kGuidNull);
        EXPECT_TRUE(type.formatType == dshow::kFormatNone);
        EXPECT_EQ(type.format, nullptr);
        EXPECT_EQ(type.formatSize, 0u);
    }
}

// An empty path is no error, but the two opens end differently: a pair leaves the set closed,
// while a still open leaves it stopped although there is no still decoder. A stopped state
// therefore does not prove that there is something to show.
TEST_F(DecoderSet, EmptyPathsLeaveStillsStoppedAndPairsClosed) {
    CWinDecoders set;
    set.OpenForPlayback(FileSpec(), FileSpec(), false);
    EXPECT_EQ(State(set), kPreviewClosed);
    set.OpenStill(FileSpec(), 0);
    EXPECT_EQ(State(set), kPreviewStopped);
    EXPECT_EQ(set.StillDecoder(), nullptr);
}

// The set has no factories, and stills need none; the file does not exist on the test drive. The
// failure must not leave a still decoder behind.
TEST_F(DecoderSet, AStillThatCannotOpenThrows47004AndStaysClosed) {
    CWinDecoders set;
    EXPECT_EQ(CodeOf([&] { set.OpenStill(FileSpec("T:\\none.png"), 0); }), -47004);
    EXPECT_EQ(State(set), kPreviewClosed);
    EXPECT_EQ(set.StillDecoder(), nullptr);
}

TEST_F(DecoderSet, AStillWhoseImportThrowsLeavesNoStillDecoder) {
    // A Targa file of 2 x 1 pixels, 24 bits, uncompressed.
    const uint8_t targa[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0, 1, 2, 3, 4, 5, 6};
    // Written under the host directory that the test drive maps to T:, then opened through the T:
    // path.
    std::ofstream(Host() / "two.tga", std::ios::binary)
        .write(reinterpret_cast<const char*>(targa), sizeof targa);
    CWinDecoders set;
    // The first open succeeds, which shows that the file can be read. The failure below can then
    // come only from the buffer.
    set.OpenStill(FileSpec("T:\\two.tga"), 0);
    ExpectVideoSize(set, 2, 1);
    // The picture's buffer cannot be made: QuickTime's error passes on and the set is left Closed,
    // without the decoder that failed.
    qt::SetNewGWorldFailsForTesting(true);
    const std::string raised = filespectest::RaisedBy([&] { set.OpenStill(FileSpec("T:\\two.tga"), 0); });
    qt::SetNewGWorldFailsForTesting(false);
    EXPECT_EQ(raised, "KV_X OSer " + std::to_string(qt::memFullErr));
    EXPECT_EQ(State(set), kPreviewClosed);
    EXPECT_EQ(set.StillDecoder(), nullptr);
    EXPECT_FALSE(set.IsStill());
    WinPIPixmap pixmap;
    EXPECT_FALSE(set.GrabFrame(&pixmap, -1.0, nullptr, nullptr));
}

// The second request returns the same address and the decoder is asked once in all. Callers
// therefore share one description and must not treat the pointer as a copy of their own.
TEST_F(DecoderSet, MediaInfoIsCachedWhileOpen) {
    AddFactory("A", Opens());
    CWinDecoders set;
    set.OpenForFrames(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
    MediaInfo* info = nullptr;
    ASSERT_TRUE(set.GetMediaInfo("T:\\m\\a.avi", &info));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->kind, kMediaAVI);
    MediaInfo* again = nullptr;
    ASSERT_TRUE(set.GetMediaInfo("T:\\m\\a.avi", &again));
    EXPECT_EQ(again, info);
    EXPECT_EQ(std::count(shared_.log.begin(), shared_.log.end(), "A:GetMediaInfo"), 1);
    EXPECT_DOUBLE_EQ(set.GetDuration(FileSpec("T:\\m\\a.avi")), 10.0);
}

// On a closed set the request opens the file, reads the description and closes again. The
// description is read here after the decoder is gone, so it must not depend on the decoder's
// lifetime.
TEST_F(DecoderSet, MediaInfoOfAClosedSetOpensAndClosesAgain) {
    AddFactory("A", Opens());
    CWinDecoders set;
    MediaInfo* info = nullptr;
    ASSERT_TRUE(set.GetMediaInfo("T:\\m\\a.avi", &info));
    EXPECT_EQ(info->kind, kMediaAVI);
    EXPECT_EQ(State(set), kPreviewClosed);
    EXPECT_EQ(shared_.decodersAlive, 0);
}

// The flag for audio and video together matters for MPEG: a program stream is 2 without it and 6
// with it, a transport stream 2 and 7. For AVI and Windows Media it changes nothing. Kinds without
// a type of their own, such as WAVE and DV, give 2.
TEST(StreamFileType, FromTheMediaKind) {
    struct Case {
        MediaKind kind;
        uint32_t type;
    };
    const Case cases[] = {
        {kMediaWindowsMediaVideo, 3},
        {kMediaWindowsMediaVideo | kMediaAudioAndVideo, 3},
        {kMediaWindowsMediaAudio, 3},
        {kMediaWAVE, 2},
        {kMediaDV, 2},
        {kMediaUnknown, 2},
        {kMediaAVI, 4},
        {kMediaAVI | kMediaAudioAndVideo, 4},
        {kMediaQuickTime, 5},
        {kMediaMPEG2Transport, 2},
        {kMediaMPEG2Transport | kMediaAudioAndVideo, 7},
        {kMediaMPEG2Program, 2},
        {kMediaMPEG2Program | kMediaAudioAndVideo, 6},
        {kMediaMPEG1System | kMediaAudioAndVideo, 6},
        {0x10009 | kMediaAudioAndVideo, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(StreamFileTypeForKind(c.kind), c.type) << std::hex << c.kind;
}

// A still format without an entry, such as 0x40009, falls back to 0x20000, and so does a kind that
// is no still at all.
TEST(StillClassType, FromTheStillFormat) {
    EXPECT_EQ(StillClassTypeForKind(kMediaStillBMP), 0x20001u);
    EXPECT_EQ(StillClassTypeForKind(kMediaStillLayered), 0x20002u);
    EXPECT_EQ(StillClassTypeForKind(kMediaStillPICT), 0x20008u);
    EXPECT_EQ(StillClassTypeForKind(0x40009), 0x20000u);
    EXPECT_EQ(StillClassTypeForKind(kMediaAVI), 0x20000u);
}

TEST_F(DecoderSet, StillPictureFileByExtensionIgnoringCase) {
    for (const char* path :
         {"T:\\a\\b.qzv", "T:\\a\\b.BMP", "T:\\a\\b.jpeg", "T:\\a\\b.Jpg", "T:\\a\\b.pct", "T:\\a\\b.pict",
          "T:\\a\\b.png", "T:\\a\\b.tga", "T:\\a\\b.TIF", "T:\\a\\b.tiff"}) {
        EXPECT_TRUE(IsStillFile(FileSpec(path))) << path;
    }
    // The name's extension decides, not its content or another part of the path: in T:\a.png\b the
    // dot belongs to a folder. A .gif is not counted here, although OpenStill can be given one
    // directly.
    for (const char* path : {"T:\\a\\b.avi", "T:\\a\\b.gif", "T:\\a.png\\b", "T:\\a\\b"}) {
        EXPECT_FALSE(IsStillFile(FileSpec(path))) << path;
    }
}

// ---------------------------------------------------------------------------------------------------
// Playback

TEST_F(DecoderSet, TransportStateTable) {
    AddFactory("A", Opens());
    CWinDecoders set;
    // A closed set refuses transport calls by returning false; it does not throw.
    EXPECT_FALSE(set.Play(false));
    EXPECT_FALSE(set.Pause());
    EXPECT_FALSE(set.Stop(true));
    EXPECT_FALSE(set.FF(2.0));
    set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
    EXPECT_EQ(State(set), kPreviewStopped);
    EXPECT_TRUE(set.Play(false));
    EXPECT_EQ(State(set), kPreviewPlaying);
    EXPECT_TRUE(set.Pause());
    EXPECT_EQ(State(set), kPreviewPaused);
    EXPECT_TRUE(set.Play(true));
    EXPECT_EQ(State(set), kPreviewPlaying);
    EXPECT_TRUE(set.Stop(true));
    EXPECT_EQ(State(set), kPreviewStopped);
    EXPECT_TRUE(set.FF(2.0));
    EXPECT_EQ(State(set), kPreviewFastForward);
    // During a fast forward Play, Pause and Stop report success but leave the state as it is; a
    // change of direction or Close ends it. The unary plus turns the lambdas into plain function
    // pointers of one type, which the braced list needs.
    for (auto call :
         {+[](CWinDecoders& s) { return s.Play(false); }, +[](CWinDecoders& s) { return s.Pause(); },
          +[](CWinDecoders& s) { return s.Stop(true); }}) {
        EXPECT_TRUE(call(set));
        EXPECT_EQ(State(set), kPreviewFastForward);
    }
    EXPECT_TRUE(set.Rev(1.0));
    EXPECT_EQ(State(set), kPreviewReverse);
    set.Close();
    EXPECT_EQ(State(set), kPreviewClosed);
    // A closed set counts as done, so a caller that polls for the end does not wait forever.
    EXPECT_TRUE(set.IsDone());
}

TEST_F(DecoderSet, SpeedIsTruncatedAndRefusalsAnswerFalse) {
    Script script = Opens();
    AddFactory("A", script);
    CWinDecoders set;
    set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
    // The fraction is cut off, not rounded: 2.9 reaches the decoder as 2, and 3.7 below as 3.
    EXPECT_TRUE(set.FF(2.9));
    EXPECT_EQ(shared_.lastSpeed, 2);
    EXPECT_TRUE(set.Rev(3.7));
    EXPECT_EQ(shared_.lastSpeed, 3);
    // Rates that no 32-bit step can hold are refused before any decoder sees them.
    const size_t calls = shared_.log.size();
    // Converting any of these to int32_t is undefined in C++, so the range check has to come
    // before the cast. 3e9 is finite but above 2147483647. A refused rate also leaves the running
    // reverse as it was.
    for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 3e9, -3e9}) {
        EXPECT_FALSE(set.FF(bad)) << bad;
        EXPECT_FALSE(set.Rev(bad)) << bad;
        EXPECT_EQ(State(set), kPreviewReverse) << bad;
    }
    EXPECT_EQ(shared_.log.size(), calls);
    EXPECT_EQ(shared_.lastSpeed, 3);

    for (int32_t refusal : {-99, -1}) {
        // The first set still holds a decoder from the old factory and goes on living, so decoders
        // do not depend on the factory that made them.
        DestroyDecoderFactories();
        Script refusing = Opens();
        refusing.speed = refusal;
        AddFactory("R", refusing);
        CWinDecoders other;
        other.OpenForPlayback(FileSpec("T:\\m\\r.avi"), FileSpec(), false);
        EXPECT_FALSE(other.FF(1.0));
        EXPECT_FALSE(other.Rev(1.0));
        EXPECT_EQ(State(other), kPreviewStopped);
    }
}

TEST_F(DecoderSet, PairedPlayWaitsForBothPausedAndGivesUpInBoundedTime) {
    Script split = Opens();
    // Refusing the pair makes the set open two decoders, and the wait for both to pause applies to
    // such pairs.
    split.openWithAudio = -1;
    AddFactory("A", split);
    CWinDecoders set;
    set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec("T:\\m\\b.wav"), false);
    // One decoder is started with the hidden flag and the other without it, which gives the two
    // different entries below.
    EXPECT_TRUE(set.Play(true));
    EXPECT_TRUE(Logged("A:Play"));
    EXPECT_TRUE(Logged("A:Play hidden"));

    DestroyDecoderFactories();
    Script stuck = split;
    stuck.isPaused = 1; // never reports paused
    AddFactory("S", stuck);
    // Shortens the wait that must run out here; with the usual 5000 the test would spend that long
    // in Play.
    SetPauseWaitLimitForTesting(5);
    CWinDecoders waiting;
    waiting.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec("T:\\m\\b.wav"), false);
    EXPECT_FALSE(waiting.Play(false));
    // Giving up must not leave the set marked as playing.
    EXPECT_EQ(State(waiting), kPreviewStopped);
}

TEST_F(DecoderSet, DoneLatch) {
    Script script = Opens();
    script.isDone = 1;
    AddFactory("A", script);
    CWinDecoders set;
    EXPECT_TRUE(set.IsDone());
    set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
    ASSERT_TRUE(set.Play(false));
    // The closed set was done a moment ago. Once it plays, the answer comes from the decoder,
    // whose 1 means that it has not finished.
    EXPECT_FALSE(set.IsDone());

    DestroyDecoderFactories();
    Script ended = Opens();
    ended.isDone = 0;
    AddFactory("E", ended);
    CWinDecoders finished;
    finished.OpenForPlayback(FileSpec("T:\\m\\e.avi"), FileSpec(), false);
    ASSERT_TRUE(finished.Play(false));
    EXPECT_TRUE(finished.IsDone());
}

TEST_F(DecoderSet, FrameBitsReportTheSizeAndRefuseAShortBuffer) {
    Script script = Opens();
    // Header and one row of 16 bytes, 56 in all.
    script.frameSize = 40 + 16;
    AddFactory("A", script);
    CWinDecoders set;
    set.OpenForFrames(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
    uint32_t size = 0;
    ASSERT_TRUE(set.GetFrameBits(-1.0, &size, nullptr, nullptr));
    EXPECT_EQ(size, 56u);
    std::vector<uint8_t> buffer(56, 0);
    // One byte short: the call fails, corrects the size to 56 so that the caller can allocate and
    // retry, and writes nothing. Had it written, byte 0 would hold the header's 40.
    size = 55;
    EXPECT_FALSE(set.GetFrameBits(-1.0, &size, buffer.data(), nullptr));
    EXPECT_EQ(size, 56u);
    EXPECT_EQ(buffer[0], 0);
    size = 56;
    EXPECT_TRUE(set.GetFrameBits(-1.0, &size, buffer.data(), nullptr));
    // The last byte of the frame, so the whole frame was copied and not just the header.
    EXPECT_EQ(buffer[55], 0xAB);
}

TEST_F(DecoderSet, TheAudioPartOfSeekMayFail) {
    Script split = Opens();
    split.openWithAudio = -1;
    // Both decoders come from one script, so the video and the audio half refuse alike.
    split.seek = -1;
    AddFactory("A", split);
    CWinDecoders set;
    set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec("T:\\m\\b.wav"), false);
    EXPECT_FALSE(set.SeekAudio(2.0));
    // The video decoder refuses too, so Seek fails on the video half.
    EXPECT_FALSE(set.Seek(2.0));
}

TEST_F(DecoderSet, FrameDurationFromTheVideoDecoder) {
    AddFactory("A", Opens());
    CWinDecoders set;
    set.OpenForFrames(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
    int64_t frames = 0;
    double period = 0.0;
    ASSERT_TRUE(set.GetFrameDuration(&frames, &period));
    EXPECT_EQ(frames, 250);
    // The second value is the length of one frame, 10 seconds / 250 = 0.04 seconds, not the length
    // of the file.
    EXPECT_DOUBLE_EQ(period, 10.0 / 250);
}

TEST_F(DecoderSet, SplitToStreamsPassesTheGraphFailureOnAsAComError) {
    Script script;
    // A failing HRESULT, negative as an int32_t. It is specific enough to end the search, so B is
    // not asked; the plain -1 in the second part lets the search run out and gives -47001.
    script.split = static_cast<int32_t>(0x8004022BU);
    AddFactory("A", script);
    AddFactory("B", Opens());
    CWinDecoders set;
    bool raised = false;
    try {
        set.SplitToStreams("T:\\m\\rec.dvr", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    } catch (const com::_com_error& error) {
        // Without this flag the test would also pass if nothing were thrown, since the check in
        // the handler would be skipped.
        raised = true;
        EXPECT_EQ(static_cast<uint32_t>(error.Error()), 0x8004022BU);
    }
    EXPECT_TRUE(raised);
    EXPECT_FALSE(Logged("B:SplitToStreams"));
    EXPECT_EQ(set.VideoDecoder(), nullptr);

    DestroyDecoderFactories();
    AddFactory("C", Script{});
    EXPECT_EQ(CodeOf([&] {
                  set.SplitToStreams("T:\\m\\rec.dvr", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr);
              }),
              -47001);
    EXPECT_EQ(shared_.decodersAlive, 0);
}

TEST_F(DecoderSet, ExtractAudioStreamsThroughTheRingIntoTheConsumer) {
    Script script = Opens();
    script.extract = 0;
    // More than three times what the ring holds, so the transfer can finish only if the consumer
    // empties the ring while the decoder is still writing. The extra 17 bytes leave a last piece
    // that does not fill the ring.
    script.extractBytes = 3 * CWinDecoders::kAudioRingBytes + 17;
    AddFactory("A", script);
    CWinDecoders set;
    set.OpenForDecoding(0, FileSpec("T:\\m\\a.avi"), FileSpec(), false);
    CountingConsumer consumer;
    set.ExtractAudio(&consumer, &consumer.input, 2, 48000, 16, 1.0, 2.5, nullptr);
    EXPECT_EQ(consumer.bytes, script.extractBytes);
    EXPECT_TRUE(consumer.inOrder);
    // Exactly one Start and one Stop around the whole transfer, however many pieces it took.
    EXPECT_EQ(consumer.calls, (std::vector<std::string>{"Start", "Stop"}));
    EXPECT_TRUE(Logged("A:ExtractAudioRange 2 48000 16 1.000000 2.500000"));
    // The consumer lives longer than the extraction, so a pin still pointing at the stream would
    // be left with a pointer to something no longer in use.
    EXPECT_EQ(consumer.input.stream, nullptr);
}

TEST_F(DecoderSet, ExtractAudioFailuresThrowByTheDecodersAnswer) {
    struct Case {
        int32_t answer;
        int32_t code;
    };
    // -99 has an error of its own, and the other negative answers share -47007: -5 stands for any
    // value without special treatment.
    for (const Case& c : {Case{-99, -47006}, Case{-1, -47007}, Case{-5, -47007}}) {
        DestroyDecoderFactories();
        Script script = Opens();
        script.extract = c.answer;
        AddFactory("A", script);
        CWinDecoders set;
        set.OpenForDecoding(0, FileSpec("T:\\m\\a.avi"), FileSpec(), false);
        CountingConsumer consumer;
        EXPECT_EQ(
            CodeOf([&] { set.ExtractAudio(&consumer, &consumer.input, 2, 48000, 16, 0.0, 1.0, nullptr); }),
            c.code)
            << c.answer;
    }
    // A set with no decoder fails with -47001 before there is any answer to judge.
    CWinDecoders closed;
    CountingConsumer consumer;
    EXPECT_EQ(
        CodeOf([&] { closed.ExtractAudio(&consumer, &consumer.input, 2, 48000, 16, 0.0, 1.0, nullptr); }),
        -47001);
}

TEST_F(DecoderSet, ADecoderThatThrowsDuringExtractionStillStopsTheConsumer) {
    Script script = Opens();
    script.extract = 0;
    // Less than one block, so the decoder writes once and then throws.
    script.extractBytes = 1000;
    script.extractThrows = true;
    AddFactory("A", script);
    CWinDecoders set;
    set.OpenForDecoding(0, FileSpec("T:\\m\\a.avi"), FileSpec(), false);
    CountingConsumer consumer;
    // The decoder's exception must arrive unchanged, not turned into a KV_X. Even so the consumer
    // gets its Stop and the pin is cleared, which code that follows the extraction call in a
    // straight line would miss.
    EXPECT_THROW(set.ExtractAudio(&consumer, &consumer.input, 2, 48000, 16, 0.0, 1.0, nullptr),
                 com::_com_error);
    EXPECT_EQ(consumer.calls, (std::vector<std::string>{"Start", "Stop"}));
    EXPECT_EQ(consumer.input.stream, nullptr);
}

// A packed 32-bit bitmap of 4 x 2 grey pixels: the 40-byte header and the rows behind it.
static std::vector<uint8_t> PackedStill() {
    // 40 header bytes and 4 * 2 * 4 = 32 pixel bytes, 72 in all. The filler 0x80 also covers the
    // header at first, so every header field has to be written explicitly.
    std::vector<uint8_t> packed(40 + 4 * 2 * 4, 0x80);
    // Stores the low n bytes of v, lowest first, as a bitmap header needs them.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) packed[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    put(0, 40, 4);
    put(4, 4, 4);
    put(8, 2, 4);
    put(12, 1, 2);
    put(14, 32, 2);
    put(16, 0, 4);
    put(20, 32, 4);
    // The remaining header fields, resolution and colour counts, would otherwise keep the filler
    // and read as huge numbers.
    for (size_t at = 24; at < 40; ++at) packed[at] = 0;
    return packed;
}

TEST_F(DecoderSet, AStillHasOneFrameRefusesSpeedsAndTakesAnyLayerIndex) {
    const std::vector<uint8_t> packed = PackedStill();
    CWinDecoders set;
    set.OpenStillFromPackedDIB(packed.data());
    ASSERT_NE(set.StillDecoder(), nullptr);
    EXPECT_TRUE(set.IsStill());
    EXPECT_EQ(State(set), kPreviewStopped);
    ExpectVideoSize(set, 4, 2);
    int64_t frames = 0;
    double period = 0.0;
    // A still counts as a single frame that lasts 30 seconds, so callers that divide or step by
    // frames need no special case for it.
    ASSERT_TRUE(set.GetFrameDuration(&frames, &period));
    EXPECT_EQ(frames, 1);
    EXPECT_DOUBLE_EQ(period, 30.0);
    EXPECT_FALSE(set.FF(2.0));
    EXPECT_FALSE(set.Rev(2.0));
    EXPECT_EQ(State(set), kPreviewStopped);
    // The layer index 7 is accepted although this picture has no layers. With the same index the
    // last argument decides: 1 is taken and 0 refused.
    EXPECT_TRUE(set.SelectVideoStream(7, 1, 1));
    EXPECT_FALSE(set.SelectVideoStream(7, 1, 0));
    // Play and Stop move the state of a still just as for a video, although there is no video
    // decoder to run.
    EXPECT_TRUE(set.Play(true));
    EXPECT_EQ(State(set), kPreviewPlaying);
    EXPECT_TRUE(set.Stop(true));
    EXPECT_EQ(State(set), kPreviewStopped);

    uint32_t size = 0;
    ASSERT_TRUE(set.GetFrameBits(-1.0, &size, nullptr, nullptr));
    EXPECT_EQ(size, 40u + 4 * 2 * 4);
    std::vector<uint8_t> buffer(size);
    uint32_t shortSize = size - 1;
    // The same contract as for video frames: a short buffer is refused and the size needed, 72, is
    // put in its place.
    EXPECT_FALSE(set.GetFrameBits(-1.0, &shortSize, buffer.data(), nullptr));
    EXPECT_EQ(shortSize, size);
}

// A null bitmap is ignored without an exception, and the set stays closed.
TEST_F(DecoderSet, ANullPackedBitmapDoesNothing) {
    CWinDecoders set;
    set.OpenStillFromPackedDIB(nullptr);
    EXPECT_EQ(State(set), kPreviewClosed);
}

TEST_F(DecoderSet, DescribeStreamsWritesOneNodePerStream) {
    RegisterStreamEditorPrototypes();
    Script script = Opens();
    script.programStream = true;
    AddFactory("A", script);
    CWinDecoders set;
    // The list writes into a node that belongs to no larger tree, so the result can be read
    // without a project. A list bound to no node is refused below, as is a null file spec.
    const NodePtr loose(new AVTreeArray(InternName("decoded")));
    Stream::StreamInfoArray list(loose->AsMultiNode(), AVUndoAccessor());
    const FileSpec spec("T:\\m\\p.mpg");
    EXPECT_FALSE(set.DescribeStreams(nullptr, list));
    Stream::StreamInfoArray unbound;
    EXPECT_FALSE(set.DescribeStreams(&spec, unbound));
    ASSERT_TRUE(set.DescribeStreams(&spec, list));
    // Also shows that the two refused calls before added nothing.
    ASSERT_EQ(list.GetCount(), 2u);

    Stream::StreamInfoEditor video = list.GetAt(0);
    EXPECT_EQ(video.GetUniqueID(), 0xE0u);
    EXPECT_EQ(static_cast<uint32_t>(video.GetStreamClassType()), 0x10000u);
    // 6 comes from the media kind, MPEG-2 program stream with audio and video, and is the same for
    // both streams of the file.
    EXPECT_EQ(static_cast<uint32_t>(video.GetStreamFileType()), 6u);
    EXPECT_EQ(video.GetBitRate(), 8000000u);
    EXPECT_DOUBLE_EQ(video.GetFrameRate(), 29.97);
    EXPECT_DOUBLE_EQ(video.GetDuration(), 12.5);
    RectEditor rect;
    // The description stores a rectangle and not a size: it starts at 0, 0, and right and bottom
    // equal the width and height of 720 and 480.
    video.GetFrameRect(rect);
    EXPECT_EQ(rect.GetLeft(), 0);
    EXPECT_EQ(rect.GetTop(), 0);
    EXPECT_EQ(rect.GetRight(), 720);
    EXPECT_EQ(rect.GetBottom(), 480);

    Stream::StreamInfoEditor audio = list.GetAt(1);
    EXPECT_EQ(audio.GetUniqueID(), 0xC0u);
    EXPECT_EQ(static_cast<uint32_t>(audio.GetStreamClassType()), 0x30000u);
    EXPECT_EQ(static_cast<uint32_t>(audio.GetStreamFileType()), 6u);
    EXPECT_EQ(audio.GetBitRate(), 48000u * 16u);
    EXPECT_EQ(audio.GetSampleRate(), 48000u);
    EXPECT_EQ(audio.GetSampleSize(), 16u);
    EXPECT_EQ(audio.GetNumChannels(), 2u);
    EXPECT_DOUBLE_EQ(audio.GetDuration(), 12.5);
}

TEST_F(DecoderSet, GrabFrameCopiesOrScalesTheDecodedPicture) {
    Script script = Opens();
    // One row of 8 pixels, as frameRows stays 0. Every pixel byte is 0xAB, so the first byte is
    // enough to recognise the copy.
    script.frameSize = 40 + 8 * 4;
    AddFactory("A", script);
    CWinDecoders set;
    EXPECT_FALSE(set.GrabFrame(nullptr, -1.0, nullptr, nullptr));
    set.OpenForFrames(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
    WinPIPixmap copy;
    ASSERT_TRUE(set.GrabFrame(&copy, -1.0, nullptr, nullptr));
    EXPECT_EQ(copy.GetWidth(), 8);
    EXPECT_EQ(copy.GetDepth(), 32);
    EXPECT_EQ(copy.GetBits()[0], 0xAB);
    WinPIPixmap scaled;
    // Twice the decoded size of 8 x 1 in both directions, so the picture has to be scaled.
    const PixelPoint target{16, 2};
    ASSERT_TRUE(set.GrabFrame(&scaled, -1.0, nullptr, &target));
    EXPECT_EQ(scaled.GetWidth(), 16);
    // The sign of a pixmap's height gives its row order, which this test leaves open.
    EXPECT_EQ(std::abs(scaled.GetHeight()), 2);
    EXPECT_EQ(scaled.GetDepth(), 32);
}

TEST_F(DecoderSet, GrabFrameToSurfaceTakesRowsInStoredOrderUnlessFlipped) {
    struct Case {
        int32_t rows; // the frame header's height
        bool flip;
        uint8_t firstRow; // byte of the surface's row 0: 0x10 the first row in memory, 0x11 the last
    };
    // With height 2 the surface takes the rows as stored and flipping reverses them, 0x10 becoming
    // 0x11. With height -2 row 0 is 0x11 either way, so the flag makes a difference only for
    // bottom-up frames.
    const Case cases[] = {{2, false, 0x10}, {-2, false, 0x11}, {2, true, 0x11}, {-2, true, 0x11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " " << c.flip);
        DestroyDecoderFactories();
        Script script = Opens();
        // Two rows of three 32-bit pixels: 24 bytes behind the header.
        script.frameSize = 40 + 2 * 3 * 4;
        script.frameRows = c.rows;
        AddFactory("A", script);
        CWinDecoders set;
        set.OpenForFrames(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
        TesmarSurface::WinSurface surface;
        ASSERT_TRUE(set.GrabFrameToSurface(&surface, -1.0, nullptr, nullptr, c.flip));
        EXPECT_EQ(surface.GetWidth(), 3);
        EXPECT_EQ(surface.GetHeight(), 2);
        EXPECT_EQ(surface.GetBitsPerPixel(), 32);
        EXPECT_EQ(surface.GetRowPointer(0)[0], c.firstRow);
        // Byte 10 is a colour byte of the third pixel; byte 11 would be alpha and 0xFF in both
        // rows. The XOR swaps 0x10 and 0x11, so row 1 must hold the row that row 0 does not.
        EXPECT_EQ(surface.GetRowPointer(1)[10], c.firstRow ^ 1);

        TesmarSurface::WinSurface scaled;
        const PixelPoint target{6, 4};
        ASSERT_TRUE(set.GrabFrameToSurface(&scaled, -1.0, nullptr, &target, c.flip));
        EXPECT_EQ(scaled.GetWidth(), 6);
        EXPECT_EQ(scaled.GetHeight(), 4);
        EXPECT_EQ(scaled.GetBitsPerPixel(), 32);
        EXPECT_EQ(scaled.GetRowPointer(0)[0], c.firstRow);
        // The first and last rows are checked because they show the row order without depending on
        // how the scaling blends the rows between.
        EXPECT_EQ(scaled.GetRowPointer(3)[0], c.firstRow ^ 1);
    }
    CWinDecoders closed;
    TesmarSurface::WinSurface surface;
    EXPECT_FALSE(closed.GrabFrameToSurface(nullptr, -1.0, nullptr, nullptr, false));
    EXPECT_FALSE(closed.GrabFrameToSurface(&surface, -1.0, nullptr, nullptr, false));
}

TEST_F(DecoderSet, FramesTheDecoderCannotDeliverAreRefused) {
    struct Case {
        const char* what;
        int32_t frameSize;  // the size the decoder reports
        int32_t frameWidth; // the width its header gives (0: what the bytes hold)
    };
    const Case cases[] = {
        // Taken as unsigned, the size would ask for a buffer of 4 GB.
        {"negative size", -5, 0},
        // The header describes 300 x 2 pixels behind 24 bytes of rows.
        {"header wider than the bytes", 40 + 2 * 3 * 4, 300},
    };
    // The second case claims 300 * 2 * 4 = 2400 bytes of pixels where 24 exist, so copying by the
    // header would read far beyond the frame. Bits, pixmap and surface, the latter with and
    // without scaling, are all asked, since each must refuse.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DestroyDecoderFactories();
        Script script = Opens();
        script.frameSize = c.frameSize;
        script.frameRows = 2;
        script.frameWidth = c.frameWidth;
        AddFactory("A", script);
        CWinDecoders set;
        set.OpenForFrames(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
        std::unique_ptr<uint8_t[]> holder;
        EXPECT_FALSE(set.GetFrameDIB(-1.0, nullptr, holder));
        // A refused frame must not leave a buffer with the caller, who might take it for a
        // picture.
        EXPECT_EQ(holder, nullptr);
        WinPIPixmap pixmap;
        EXPECT_FALSE(set.GrabFrame(&pixmap, -1.0, nullptr, nullptr));
        TesmarSurface::WinSurface surface;
        EXPECT_FALSE(set.GrabFrameToSurface(&surface, -1.0, nullptr, nullptr, false));
        const PixelPoint target{6, 4};
        EXPECT_FALSE(set.GrabFrameToSurface(&surface, -1.0, nullptr, &target, false));
    }
}

TEST_F(DecoderSet, OpenChoosesStillOrMediaByTheKindFlags) {
    AddFactory("A", Opens());
    CWinDecoders set;
    // A kind with the still flag opens as a still and nothing else. The file is missing, so it
    // fails with -47004, and the empty log shows that the media decoders were not tried as a
    // fallback.
    EXPECT_EQ(CodeOf([&] { set.Open(FileSpec("T:\\m\\none.png"), 0x40000, FileSpec(), false); }), -47004);
    EXPECT_TRUE(shared_.log.empty());
    // A media kind skips the still open, and the last argument is passed on and switches the
    // video's own audio off.
    set.Open(FileSpec("T:\\m\\a.avi"), 0x10000, FileSpec(), true);
    EXPECT_TRUE(Logged("A:Open T:\\m\\a.avi 1"));
    EXPECT_TRUE(Logged("A:DisableAudio"));
    // No kind: the still open fails quietly and the media open runs instead.
    set.Open(FileSpec("T:\\m\\b.avi"), 0, FileSpec(), false);
    EXPECT_TRUE(Logged("A:Open T:\\m\\b.avi 1"));
    EXPECT_NE(set.VideoDecoder(), nullptr);
    EXPECT_EQ(set.StillDecoder(), nullptr);
}

TEST_F(DecoderSet, APixmapOpensAsAStillWithItsOwnPixels) {
    WinPIPixmap pixmap(3, 2, 24);
    // Three 24-bit pixels take 9 bytes, and rows are padded to a multiple of four, so each takes
    // 12.
    ASSERT_EQ(pixmap.GetImageSize(), 2u * 12u);
    uint8_t* bits = pixmap.GetBits();
    // The 24 values run from 1 to 162 without repeating, so a shifted or swapped byte cannot go
    // unnoticed.
    for (uint32_t i = 0; i < pixmap.GetImageSize(); ++i) bits[i] = static_cast<uint8_t>(i * 7 + 1);
    CWinDecoders set;
    set.OpenStillFromPixmap(&pixmap);
    ASSERT_NE(set.StillDecoder(), nullptr);
    EXPECT_EQ(State(set), kPreviewStopped);
    ExpectVideoSize(set, 3, 2);
    uint32_t size = 0;
    ASSERT_TRUE(set.GetFrameBits(-1.0, &size, nullptr, nullptr));
    ASSERT_EQ(size, 40u + 24u);
    std::vector<uint8_t> frame(size);
    ASSERT_TRUE(set.GetFrameBits(-1.0, &size, frame.data(), nullptr));
    // Header: width 3, height 2, 24 bits per pixel, in memory order.
    EXPECT_EQ(frame[4], 3);
    EXPECT_EQ(frame[8], 2);
    EXPECT_EQ(frame[14], 24);
    for (uint32_t row = 0; row < 2; ++row) {
        // Compares the 9 pixel bytes of a row and leaves out the 3 bytes of padding, whose content
        // does not matter to the picture.
        for (uint32_t at = 0; at < 9; ++at) {
            const uint32_t i = row * 12 + at;
            EXPECT_EQ(frame[40 + i], static_cast<uint8_t>(i * 7 + 1)) << "row " << row << " byte " << at;
        }
    }
    // The still draws itself into a surface of its own size.
    TesmarSurface::WinSurface surface;
    ASSERT_TRUE(set.GrabFrameToSurface(&surface, -1.0, nullptr, nullptr, false));
    EXPECT_EQ(surface.GetWidth(), 3);
    EXPECT_EQ(surface.GetHeight(), 2);
}

TEST_F(DecoderSet, APixmapOpensAsAStillTheRightWayUpWhateverItsRowOrder) {
    // A bottom-up bitmap of 3 x 2 pixels for a GDI+ pixmap to wrap (its rows then run upward).
    std::vector<uint8_t> header(40, 0);
    // Single bytes are enough because the values are below 256 and the fields are stored low byte
    // first: size 40, width 3, height 2, one plane, 24 bits.
    header[0] = 40;
    header[4] = 3;
    header[8] = 2;
    header[12] = 1;
    header[14] = 24;
    std::vector<uint8_t> wrapped(2 * 12, 0);
    struct Case {
        const char* what;
        std::unique_ptr<PIPixmap> pixmap;
        // Row addresses mean different things for different pixmaps: in the bottom-up WinPIPixmap
        // the top row is address 1, in the others 0. The test paints by this number and then
        // expects the same picture from all four.
        uint16_t topRow; // the row address of the picture's top row
    };
    Case cases[] = {
        {"GDI+ pixmap", std::make_unique<WinGDIPIPixmap>(3, 2, 24, nullptr, false), 0},
        {"GDI+ pixmap over a bottom-up bitmap",
         std::make_unique<WinGDIPIPixmap>(header.data(), wrapped.data(), true), 0},
        {"bottom-up bitmap pixmap", std::make_unique<WinPIPixmap>(3, 2, 24), 1},
        {"top-down bitmap pixmap", std::make_unique<WinPIPixmap>(3, -2, 24), 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Held only while the rows are painted; the block ends the lock before the set opens
            // the pixmap.
            PixLock held(c.pixmap.get());
            ASSERT_NE(c.pixmap->GetRowPointer(0), nullptr);
            ASSERT_NE(c.pixmap->GetRowPointer(1), nullptr);
            // 9 bytes are the three 24-bit pixels of a row. The top row gets 0x11 and the other
            // 0x22.
            std::memset(c.pixmap->GetRowPointer(c.topRow), 0x11, 9);
            std::memset(c.pixmap->GetRowPointer(uint16_t(1 - c.topRow)), 0x22, 9);
        }
        CWinDecoders set;
        set.OpenStillFromPixmap(c.pixmap.get());
        TesmarSurface::WinSurface surface;
        ASSERT_TRUE(set.GrabFrameToSurface(&surface, -1.0, nullptr, nullptr, false));
        ASSERT_EQ(surface.GetHeight(), 2);
        EXPECT_EQ(surface.GetRowPointer(0)[0], 0x11);
        // Byte 8 lies in the third pixel whether the surface has 24 or 32 bits per pixel, so the
        // row was drawn to its end.
        EXPECT_EQ(surface.GetRowPointer(0)[8], 0x11);
        EXPECT_EQ(surface.GetRowPointer(1)[0], 0x22);
    }
}

TEST_F(DecoderSet, AnIndexedPixmapIsRefusedAndNoPixmapDoesNothing) {
    CWinDecoders set;
    set.OpenStillFromPixmap(nullptr);
    EXPECT_EQ(State(set), kPreviewClosed);
    // 8 bits per pixel are indexes into a palette and not colours. Such a pixmap is refused with
    // the same -47004 as a file that cannot open, while a null pixmap is simply ignored.
    WinPIPixmap indexed(4, 4, 8);
    EXPECT_EQ(CodeOf([&] { set.OpenStillFromPixmap(&indexed); }), -47004);
    EXPECT_EQ(State(set), kPreviewClosed);
    EXPECT_EQ(set.StillDecoder(), nullptr);
}

TEST_F(DecoderSet, TheVideoDecoderGetsThePixmapTheNumbersAndACopyOfFourColours) {
    struct Case {
        int32_t answer;
        bool result;
    };
    const Case cases[] = {{0, true}, {-1, false}, {-99, false}, {1, false}};
    WinPIPixmap pixmap(4, 2, 8);
    // Five entries, one more than a decoder may read: the last one must not reach it.
    const std::vector<uint32_t> table = {0x0F102030, 0x08405060, 0x00708090, 0x0DA0B0C0, 0x0E0E0E0E};
    const std::vector<uint32_t> firstFour(table.begin(), table.begin() + 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        DestroyDecoderFactories();
        shared_.log.clear();
        Script script = Opens();
        script.overlay = c.answer;
        AddFactory("A", script);
        CWinDecoders set;
        set.OpenForPlayback(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
        EXPECT_EQ(set.InsertOverlayRenderer(), c.result);
        EXPECT_TRUE(Logged("A:InsertOverlayRenderer"));

        EXPECT_EQ(set.SetOverlayImage(&pixmap, -3, 7, table), c.result);
        EXPECT_TRUE(Logged("A:SetOverlayImage 4294967293 7")); // y and x as the same 32-bit words
        // Checked for refused calls too, since the arguments reach the decoder whatever it
        // answers. The decoder gets the caller's pixmap itself, not a copy.
        EXPECT_EQ(shared_.overlayImage, static_cast<const void*>(&pixmap));
        EXPECT_EQ(shared_.overlayColours, firstFour);

        // A table of two entries is filled up with zeros, because the decoder reads four whatever
        // the caller supplied.
        EXPECT_EQ(set.SetOverlayRect(10, 20, 30, 40, {0x0F000001, 0x0F000002}), c.result);
        EXPECT_TRUE(Logged("A:SetOverlayRect 10 20 30 40"));
        EXPECT_EQ(shared_.overlayColours, (std::vector<uint32_t>{0x0F000001, 0x0F000002, 0, 0}));

        // An empty table still arrives as four zeros and not as a null pointer; with null the
        // recorded list would be empty.
        EXPECT_EQ(set.SetOverlayImage(nullptr, 0, 0, {}), c.result);
        EXPECT_EQ(shared_.overlayImage, nullptr);
        EXPECT_EQ(shared_.overlayColours, (std::vector<uint32_t>{0, 0, 0, 0}));
    }
}

TEST_F(DecoderSet, WithoutAVideoDecoderTheStillTakesTheOverlayAndTheHighlight) {
    const std::vector<uint8_t> packed = PackedStill();
    CWinDecoders set;
    set.OpenStillFromPackedDIB(packed.data());
    CWinImageDecoder* still = set.StillDecoder();
    ASSERT_NE(still, nullptr);
    EXPECT_TRUE(set.InsertOverlayRenderer());

    // Entry 1 covers the picture (contrast 15), entry 2 lets half of it through (contrast 7); the
    // table's missing fourth entry is transparent.
    const std::vector<uint32_t> colours = {0x00000000, 0x0F302010, 0x07604020};
    // Entries are stored blue, green, red and the share of the picture that shows through, in
    // sixteenths. Contrast 15 gives 0, contrast 7 gives 8, contrast 0 gives 16. Colours are
    // already scaled by the overlay's own share: entry 2 is 0x60, 0x40, 0x20, and half of that is
    // 0x30, 0x20, 0x10, the same as entry 1 unscaled.
    const uint8_t stored[4][4] = {{0, 0, 0, 16}, {0x10, 0x20, 0x30, 0}, {0x10, 0x20, 0x30, 8}, {0, 0, 0, 16}};
    WinPIPixmap overlay(4, 2, 8);
    // Every pixel of the overlay becomes index 1, the entry that hides the picture completely.
    std::memset(overlay.GetBits(), 1, overlay.GetImageSize());
    ASSERT_TRUE(set.SetOverlayImage(&overlay, 0, 0, colours));
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) EXPECT_EQ(still->GetNormalColours()[i][b], stored[i][b]) << i << " " << b;
    // The overlay reached the still with its bits: every pixel takes entry 1.
    {
        WinGDIPIPixmap* composite = still->BuildComposite();
        ASSERT_NE(composite, nullptr);
        PixLock held(composite);
        for (uint16_t row = 0; row < 2; ++row) {
            const uint8_t* pixels = composite->GetRowPointer(row);
            ASSERT_NE(pixels, nullptr);
            // Nothing of the picture's grey 0x80 may show through, so the composite holds exactly
            // the colour of entry 1. Alpha is not compared.
            for (int b = 0; b < 3; ++b) EXPECT_EQ(pixels[b], stored[1][b]) << row << " " << b;
        }
    }

    // A 24-bit picture is no overlay for the still.
    WinPIPixmap rgb(4, 2, 24);
    // The overlay's pixels must be indexes into the four colours, so the depth matters here; the
    // video decoder above is handed the pixmap without such a check.
    EXPECT_FALSE(set.SetOverlayImage(&rgb, 0, 0, colours));

    // The rectangle becomes the highlight: top and left as y and x.
    ASSERT_TRUE(set.SetOverlayRect(2, 3, 4, 5, colours));
    // The arguments come as top, left, width, height, so 2 and 3 land in the fields in swapped
    // order.
    const PixelRect highlight = still->GetHighlightRect();
    EXPECT_EQ(highlight.left, 3);
    EXPECT_EQ(highlight.top, 2);
    EXPECT_EQ(highlight.width, 4);
    EXPECT_EQ(highlight.height, 5);
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(still->GetHighlightColours()[i][b], stored[i][b]) << i << " " << b;

    // No pixmap drops the overlay and both colour tables.
    ASSERT_TRUE(set.SetOverlayImage(&overlay, 0, 0, colours));
    EXPECT_TRUE(set.SetOverlayImage(nullptr, 0, 0, colours));
    // Without an overlay there is nothing to combine, and the composite is null. The colours
    // passed along with the null pixmap are ignored, and the highlight's table is cleared as well.
    EXPECT_EQ(still->BuildComposite(), nullptr);
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(still->GetNormalColours()[i][b], 0) << i << " " << b;
            EXPECT_EQ(still->GetHighlightColours()[i][b], 0) << i << " " << b;
        }
}

TEST_F(DecoderSet, WithNeitherAVideoNorAStillDecoderTheOverlayIsRefused) {
    AddFactory("A", Opens());
    WinPIPixmap pixmap(4, 2, 8);
    const std::vector<uint32_t> colours = {1, 2, 3, 4};
    CWinDecoders closed;
    // The factory is registered but nothing has been opened, so these calls must not open a
    // decoder by themselves.
    EXPECT_FALSE(closed.InsertOverlayRenderer());
    EXPECT_FALSE(closed.SetOverlayImage(&pixmap, 0, 0, colours));
    EXPECT_FALSE(closed.SetOverlayImage(nullptr, 0, 0, colours));
    EXPECT_FALSE(closed.SetOverlayRect(0, 0, 1, 1, colours));
    // An audio decoder alone does not take it either.
    CWinDecoders audio;
    audio.OpenAudio(FileSpec("T:\\m\\c.wav"));
    ASSERT_NE(audio.AudioDecoder(), nullptr);
    ASSERT_EQ(audio.VideoDecoder(), nullptr);
    EXPECT_FALSE(audio.InsertOverlayRenderer());
    EXPECT_FALSE(audio.SetOverlayImage(&pixmap, 0, 0, colours));
    EXPECT_FALSE(audio.SetOverlayRect(0, 0, 1, 1, colours));
    // The audio decoder was not even asked, so the refusal comes from the set.
    EXPECT_FALSE(Logged("A:InsertOverlayRenderer"));
}

// The same bottom-up picture (bottom row 0x10, top row 0x11) as a decoded video frame and as a still:
// a frame's surface keeps the bitmap's row order (row 0 the bottom row) unless flipped, while a still
// draws its top row into row 0 whatever the flip flag says.
TEST_F(DecoderSet, SurfaceRowZeroOfAFrameIsItsBottomRowAndOfAStillItsTopRow) {
    Script script = Opens();
    script.frameSize = 40 + 2 * 3 * 4;
    script.frameRows = 2;
    AddFactory("A", script);
    std::vector<uint8_t> packed(static_cast<size_t>(script.frameSize));
    int32_t size = script.frameSize;
    // Used directly, without a set, to paint the bitmap for the still. It runs the same script as
    // the factory, so still and video frame are the same bytes and a difference on the surface
    // comes from the set.
    ScriptedDecoder painter("painter", script, shared_);
    ASSERT_EQ(painter.GetFrame(-1.0, &size, packed.data()), 0);
    // The height is positive, so the first row in memory, 0x10, is the picture's bottom row.
    ASSERT_EQ(packed[40], 0x10);

    CWinDecoders video;
    video.OpenForFrames(FileSpec("T:\\m\\a.avi"), FileSpec(), false);
    ASSERT_NE(video.VideoDecoder(), nullptr);
    CWinDecoders still;
    still.OpenStillFromPackedDIB(packed.data());
    ASSERT_NE(still.StillDecoder(), nullptr);

    struct Case {
        CWinDecoders* source;
        bool flip;
        uint8_t firstRow;
    };
    // The flag swaps the rows of the video frame. The still gives 0x11, its top row, in both
    // cases, so a caller that wants both the same way up has to flip the video and need not care
    // for the still.
    const Case cases[] = {
        {&video, false, 0x10}, {&video, true, 0x11}, {&still, false, 0x11}, {&still, true, 0x11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.source == &video ? "video " : "still ") << c.flip);
        TesmarSurface::WinSurface surface;
        ASSERT_TRUE(c.source->GrabFrameToSurface(&surface, -1.0, nullptr, nullptr, c.flip));
        ASSERT_EQ(surface.GetWidth(), 3);
        ASSERT_EQ(surface.GetHeight(), 2);
        EXPECT_EQ(surface.GetRowPointer(0)[0], c.firstRow);
        EXPECT_EQ(surface.GetRowPointer(1)[0], c.firstRow ^ 1);
    }
}
