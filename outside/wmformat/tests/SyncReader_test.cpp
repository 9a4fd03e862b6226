// Tests of the synchronous reader on ASF files ffmpeg made: the profile's streams and bit rates, decoded
// RGB32 frames and PCM judged against ffmpeg's decode of the same files, ranges (within and past the
// stored samples), stored samples, discrete output of six channels, header attributes and refusals.
#include "outside/wmformat/WmFormat.h"

#include "outside/vfw/WaveFormat.h"
#include "outside/vfw/tests/VfwMedia.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace wmformat {
namespace {

using vfw::testing::Decode;
using vfw::testing::Make;
using vfw::testing::Psnr;
using vfw::testing::Scratch;

// Built on the first call and kept in a static, so the tests that share this file run ffmpeg for
// it once. Two seconds at 25 frames per second give the 50 pictures the tests below count on;
// changing the rate, size or length here means changing their numbers too.
const std::string& Wmv() {
    static const std::string file =
        Make("wm.asf", "-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine=sample_rate=44100 -t 2 "
                       "-c:v wmv2 -b:v 800k -c:a wmav2 -ac 2");
    return file;
}
// FFmpeg's decode of Wmv: its pictures as B, G, R, A rows and its sound as 16-bit samples, in one run for
// the tests that judge against them.
const std::vector<std::string>& WmvDecoded() {
    static const std::vector<std::string> decoded =
        vfw::testing::Decodes(Wmv(), {"-map 0:v -fps_mode passthrough -pix_fmt bgra -f rawvideo",
                                      "-map 0:a -c:a pcm_s16le -f s16le"});
    return decoded;
}
// The sound is stored as 16-bit PCM, not in a lossy codec, so what the reader gives can be
// compared with ffmpeg's decode byte for byte.
const std::string& SixChannels() {
    static const std::string file = Make(
        "wm6.asf", "-f lavfi -i testsrc=size=160x120:rate=30000/1001 -f lavfi -i sine=sample_rate=48000 -t 1 "
                   "-c:v wmv2 -af aformat=channel_layouts=5.1 -c:a pcm_s16le");
    return file;
}
// The map options fix the stream order: video, video, audio, audio, which become streams 1 to 4.
// One sound source is mapped twice, so the audio streams differ only in their rates. The video
// rates lie far apart (100k and 900k) because the test compares measured rates, which need not
// meet the target exactly.
const std::string& Multi() {
    static const std::string file = Make(
        "multi.asf", "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i testsrc2=size=160x120:rate=25 "
                     "-f lavfi -i sine=sample_rate=44100 -t 1 -map 0:v -map 1:v -map 2:a -map 2:a -c:v wmv2 "
                     "-b:v:0 100k -b:v:1 900k -c:a wmav2 -b:a:0 64k -b:a:1 128k");
    return file;
}

class SyncReaderTest : public ::testing::Test {
protected:
    // Drive W: stands for the scratch folder during the whole suite. It has to be mapped before
    // the first Open, which is given a Windows path.
    static void SetUpTestSuite() {
        win32::DriveConfig drive;
        drive.hostFolder = Scratch().string();
        ASSERT_TRUE(win32::MapDrive('W', drive));
    }
    static void TearDownTestSuite() { win32::UnmapDrive('W'); }

    // A fresh reader for each test, because an open reader refuses a second Open. A failure here
    // skips the test body but not TearDown, hence the null check there.
    void SetUp() override { ASSERT_EQ(WMCreateSyncReader(nullptr, 0, &reader_), com::kSOk); }
    void TearDown() override {
        if (reader_ != nullptr) reader_->Release();
    }
    // Widens the name byte by byte, so it has to be ASCII: "wm.asf" becomes W:\wm.asf.
    HRESULT Open(const std::string& name) {
        return reader_->Open(std::u16string(u"W:\\").append(name.begin(), name.end()).c_str());
    }

    // The stream numbers of the profile with their types and bit rates.
    struct Listed {
        uint16_t number;
        GUID type;
        uint32_t bitrate;
    };
    // Lists the streams in profile order. QueryInterface and GetStream each hand over a reference,
    // which is released here; a kept one could hold the reader alive past TearDown and upset the
    // count of live readers.
    std::vector<Listed> Streams() {
        IWMProfile* profile = nullptr;
        EXPECT_EQ(reader_->QueryInterface(kIidIWMProfile, reinterpret_cast<void**>(&profile)), com::kSOk);
        uint32_t count = 0;
        profile->GetStreamCount(&count);
        std::vector<Listed> streams;
        for (uint32_t i = 0; i < count; ++i) {
            IWMStreamConfig* config = nullptr;
            EXPECT_EQ(profile->GetStream(i, &config), com::kSOk);
            Listed listed{};
            config->GetStreamNumber(&listed.number);
            config->GetStreamType(&listed.type);
            config->GetBitrate(&listed.bitrate);
            config->Release();
            streams.push_back(listed);
        }
        profile->Release();
        return streams;
    }
    // Applies a video output of RGB32 at the stream's size.
    void Rgb32(uint32_t output) {
        IWMOutputMediaProps* props = nullptr;
        ASSERT_EQ(reader_->GetOutputFormat(output, 0, &props), com::kSOk);
        ASSERT_EQ(reader_->SetOutputProps(output, props), com::kSOk);
        props->Release();
    }
    // Gives the sample's bytes as a copy, since the buffer belongs to the sample and may go with
    // its release. Any result but kSOk gives an empty vector, so a caller that must tell the end
    // of the stream from a failure passes result.
    std::vector<uint8_t> Next(uint16_t stream, uint64_t* time = nullptr, HRESULT* result = nullptr) {
        INSSBuffer* sample = nullptr;
        uint64_t at = 0;
        uint64_t duration = 0;
        uint32_t flags = 0;
        const HRESULT got = reader_->GetNextSample(stream, &sample, &at, &duration, &flags, nullptr, nullptr);
        if (result != nullptr) *result = got;
        if (time != nullptr) *time = at;
        if (got != com::kSOk) return {};
        uint8_t* bytes = nullptr;
        uint32_t length = 0;
        sample->GetBufferAndLength(&bytes, &length);
        std::vector<uint8_t> copy(bytes, bytes + length);
        sample->Release();
        return copy;
    }

    IWMSyncReader* reader_ = nullptr;
};

TEST_F(SyncReaderTest, ListsTheStreamsWithTheirBitRates) {
    ASSERT_FALSE(Multi().empty());
    ASSERT_EQ(Open("multi.asf"), com::kSOk);
    const std::vector<Listed> streams = Streams();
    ASSERT_EQ(streams.size(), 4u);
    EXPECT_EQ(streams[0].type, kMediaTypeVideo);
    EXPECT_EQ(streams[3].type, kMediaTypeAudio);
    EXPECT_EQ(streams[0].number, 1);
    EXPECT_EQ(streams[3].number, 4);
    // Video rates measured over the stored samples, audio rates from the file's headers.
    EXPECT_GT(streams[1].bitrate, streams[0].bitrate * 2);
    EXPECT_EQ(streams[2].bitrate, 64000u);
    EXPECT_EQ(streams[3].bitrate, 128000u);
    // Starts at a value no output here has, so a call that succeeds without writing is noticed.
    uint32_t output = 9;
    ASSERT_EQ(reader_->GetOutputNumberForStream(2, &output), com::kSOk);
    // Streams count from 1 and outputs from 0, so stream 2 has output 1.
    EXPECT_EQ(output, 1u);
    EXPECT_EQ(reader_->GetOutputNumberForStream(7, &output), com::kEInvalidArg);
}

TEST_F(SyncReaderTest, DecodedFramesMatchFfmpegsDecode) {
    ASSERT_FALSE(Wmv().empty());
    ASSERT_EQ(Open("wm.asf"), com::kSOk);
    Rgb32(0);
    IWMOutputMediaProps* props = nullptr;
    ASSERT_EQ(reader_->GetOutputProps(0, &props), com::kSOk);
    // Room for the record and the format block behind it; 128 bytes are more than the 88 of a
    // video info header.
    std::vector<uint8_t> room(sizeof(WM_MEDIA_TYPE) + 128);
    uint32_t size = uint32_t(room.size());
    ASSERT_EQ(props->GetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(room.data()), &size), com::kSOk);
    const auto* type = reinterpret_cast<const WM_MEDIA_TYPE*>(room.data());
    EXPECT_EQ(type->subtype, kMediaSubtypeRgb32);
    EXPECT_EQ(type->lSampleSize, 320u * 240 * 4);
    props->Release();

    // Every decoded frame once (the file's video starts 46 ms in, after the audio encoder's delay).
    const std::string& reference = WmvDecoded()[0];
    const size_t frameBytes = 320 * 240 * 4;
    constexpr uint64_t kFirst = 460000;
    // Checked first, because the comparisons below index into the reference up to frame 49.
    ASSERT_EQ(reference.size(), 50 * frameBytes);
    const auto compare = [&](const std::vector<uint8_t>& ours, size_t frame) {
        ASSERT_EQ(ours.size(), frameBytes);
        std::vector<uint8_t> upright;
        // The reader's rows run bottom-up and ffmpeg's top-down. A row is 320 * 4 = 1280 bytes, so
        // row 239, at offset 305920, is copied first and becomes the top one.
        for (int32_t y = 239; y >= 0; --y)
            upright.insert(upright.end(), ours.begin() + y * 1280, ours.begin() + (y + 1) * 1280);
        // A signal-to-noise ratio of at least 40 dB is asked for, not equal bytes, which leaves
        // room for small rounding differences in the colour conversion.
        EXPECT_GE(Psnr(upright.data(),
                       reinterpret_cast<const uint8_t*>(reference.data()) + frame * frameBytes, frameBytes),
                  40.0)
            << frame;
    };
    uint64_t time = 0;
    // At 25 frames per second a frame lasts 40 ms, or 400000 units, so the three times are 460000,
    // 860000 and 1260000.
    for (size_t frame = 0; frame < 3; ++frame) {
        compare(Next(1, &time), frame);
        EXPECT_EQ(time, kFirst + frame * 400000);
    }
    // A range: the first sample is the one showing at its start.
    ASSERT_EQ(reader_->SetRange(kFirst + 31 * 400000 + 100, 0), com::kSOk);
    compare(Next(1, &time), 31);
    EXPECT_EQ(time, kFirst + 31u * 400000);
    compare(Next(1, &time), 32);
    // Past the last sample nothing comes; at the last one's time, that sample.
    HRESULT result = com::kSOk;
    // 20460000 is where frame 49, the last, stops showing: it starts at 20060000 and lasts 400000.
    ASSERT_EQ(reader_->SetRange(kFirst + 50 * 400000, 0), com::kSOk);
    EXPECT_TRUE(Next(1, nullptr, &result).empty());
    EXPECT_EQ(result, kNsENoMoreSamples);
    // A new range also makes the reader deliver again after it has reported the end.
    ASSERT_EQ(reader_->SetRange(kFirst + 49 * 400000, 0), com::kSOk);
    compare(Next(1, &time), 49);
    Next(1, nullptr, &result);
    EXPECT_EQ(result, kNsENoMoreSamples);
}

TEST_F(SyncReaderTest, StoredSamplesComeAsTheFileHoldsThem) {
    ASSERT_FALSE(Wmv().empty());
    ASSERT_EQ(Open("wm.asf"), com::kSOk);
    // Output 0 is left as it is: stored samples need no output format.
    ASSERT_EQ(reader_->SetReadStreamSamples(1, 1), com::kSOk);
    ASSERT_EQ(reader_->SetRange(0, 0), com::kSOk);
    uint64_t last = 0;
    int samples = 0;
    HRESULT result = com::kSOk;
    // The break skips the increment, so samples ends as the number delivered and leaves out the
    // call that reported the end.
    for (uint64_t time = 0; result == com::kSOk; ++samples) {
        INSSBuffer* sample = nullptr;
        uint64_t duration = 0;
        uint32_t flags = 0;
        result = reader_->GetNextSample(1, &sample, &time, &duration, &flags, nullptr, nullptr);
        if (result != com::kSOk) break;
        if (samples == 0) {
            EXPECT_EQ(flags & 1, 1u); // a key frame first
        }
        EXPECT_GE(time, last);
        last = time;
        sample->Release();
    }
    EXPECT_EQ(result, kNsENoMoreSamples);
    EXPECT_EQ(samples, 50);
    // 20060000, the same time the decoded frame 49 has: stored and decoded samples share one
    // clock.
    EXPECT_EQ(last, 460000u + 49u * 400000);
}

TEST_F(SyncReaderTest, AudioComesAsPcmLikeFfmpegsDecode) {
    ASSERT_FALSE(Wmv().empty());
    ASSERT_EQ(Open("wm.asf"), com::kSOk);
    IWMOutputMediaProps* props = nullptr;
    // The output is only looked at, not set. The comparison below thus covers the format the
    // reader starts with, which has to be 16-bit PCM at the stream's own rate and channels.
    ASSERT_EQ(reader_->GetOutputProps(1, &props), com::kSOk);
    props->Release();
    std::vector<uint8_t> pcm;
    HRESULT result = com::kSOk;
    // The pass that meets the end appends an empty vector, so nothing is added twice.
    while (result == com::kSOk) {
        const std::vector<uint8_t> bytes = Next(2, nullptr, &result);
        pcm.insert(pcm.end(), bytes.begin(), bytes.end());
    }
    const std::string& reference = WmvDecoded()[1];
    // The sizes are asserted before memcmp, which would otherwise read past the shorter buffer.
    ASSERT_EQ(pcm.size(), reference.size());
    EXPECT_EQ(std::memcmp(pcm.data(), reference.data(), pcm.size()), 0);
}

TEST_F(SyncReaderTest, SixChannelsNeedDiscreteOutput) {
    ASSERT_FALSE(SixChannels().empty());
    ASSERT_EQ(Open("wm6.asf"), com::kSOk);
    // The stream's stored type names its six channels.
    IWMProfile* profile = nullptr;
    ASSERT_EQ(reader_->QueryInterface(kIidIWMProfile, reinterpret_cast<void**>(&profile)), com::kSOk);
    IWMStreamConfig* config = nullptr;
    // Index 1 of the profile is stream number 2, the audio.
    ASSERT_EQ(profile->GetStream(1, &config), com::kSOk);
    IWMMediaProps* stored = nullptr;
    ASSERT_EQ(config->QueryInterface(kIidIWMMediaProps, reinterpret_cast<void**>(&stored)), com::kSOk);
    std::vector<uint8_t> storedRoom(sizeof(WM_MEDIA_TYPE) + 64);
    uint32_t storedSize = uint32_t(storedRoom.size());
    ASSERT_EQ(stored->GetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(storedRoom.data()), &storedSize),
              com::kSOk);
    const auto* storedType = reinterpret_cast<const WM_MEDIA_TYPE*>(storedRoom.data());
    EXPECT_EQ(storedType->majortype, kMediaTypeAudio);
    // In a wave format the channel count is the 16-bit value at byte 2 and the sample rate the
    // 32-bit value at byte 4.
    EXPECT_EQ(vfw::Le16(storedType->pbFormat + 2), 6);
    EXPECT_EQ(vfw::Le32(storedType->pbFormat + 4), 48000u);
    stored->Release();
    config->Release();
    profile->Release();
    IWMOutputMediaProps* props = nullptr;
    ASSERT_EQ(reader_->GetOutputFormat(1, 0, &props), com::kSOk);
    std::vector<uint8_t> room(sizeof(WM_MEDIA_TYPE) + 64);
    uint32_t size = uint32_t(room.size());
    ASSERT_EQ(props->GetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(room.data()), &size), com::kSOk);
    vfw::WaveFormat wave;
    const auto* type = reinterpret_cast<const WM_MEDIA_TYPE*>(room.data());
    ASSERT_TRUE(vfw::UnpackWaveFormat(type->pbFormat, type->cbFormat, wave));
    EXPECT_EQ(wave.channels, 2); // without discrete output: stereo
    props->Release();

    // A BOOL setting is passed as four little-endian bytes, like a DWORD.
    const uint8_t on[4] = {1, 0, 0, 0};
    ASSERT_EQ(reader_->SetOutputSetting(1, u"EnableDiscreteOutput", WMT_TYPE_BOOL, on, 4), com::kSOk);
    const uint8_t six[4] = {6, 0, 0, 0};
    ASSERT_EQ(reader_->SetOutputSetting(1, u"SpeakerConfig", WMT_TYPE_DWORD, six, 4), com::kSOk);
    EXPECT_EQ(reader_->SetOutputSetting(1, u"Nothing", WMT_TYPE_DWORD, six, 4), kNsEUnsupportedProperty);
    // Asked for again, because the offers depend on the setting just made.
    ASSERT_EQ(reader_->GetOutputFormat(1, 0, &props), com::kSOk);
    // On entry size tells the room, so it is set back to the whole buffer before the second call.
    // The pointer type stays good, as room is refilled in place and not resized.
    size = uint32_t(room.size());
    ASSERT_EQ(props->GetMediaType(reinterpret_cast<WM_MEDIA_TYPE*>(room.data()), &size), com::kSOk);
    ASSERT_TRUE(vfw::UnpackWaveFormat(type->pbFormat, type->cbFormat, wave));
    EXPECT_EQ(wave.formatTag, vfw::kWaveFormatExtensible);
    EXPECT_EQ(wave.channels, 6);
    // Six low bits, one for each channel: 0x3F is 111111 in binary.
    EXPECT_EQ(wave.channelMask, 0x3Fu);
    // Has to come before the first read: the reference holds six 16-bit samples, 12 bytes, for
    // each moment.
    ASSERT_EQ(reader_->SetOutputProps(1, props), com::kSOk);
    props->Release();
    std::vector<uint8_t> pcm;
    HRESULT result = com::kSOk;
    while (result == com::kSOk) {
        const std::vector<uint8_t> bytes = Next(2, nullptr, &result);
        pcm.insert(pcm.end(), bytes.begin(), bytes.end());
    }
    const std::string reference = Decode(SixChannels(), "-map 0:a -c:a pcm_s16le -f s16le");
    ASSERT_EQ(pcm.size(), reference.size());
    EXPECT_EQ(std::memcmp(pcm.data(), reference.data(), pcm.size()), 0);
}

TEST_F(SyncReaderTest, HeaderAttributesAndSampleProperties) {
    ASSERT_FALSE(Wmv().empty());
    ASSERT_EQ(Open("wm.asf"), com::kSOk);
    IWMHeaderInfo* header = nullptr;
    ASSERT_EQ(reader_->QueryInterface(kIidIWMHeaderInfo, reinterpret_cast<void**>(&header)), com::kSOk);
    uint16_t stream = 0;
    WMT_ATTR_DATATYPE type{};
    uint16_t length = 0;
    // Stream 0 means the file as a whole. The null value asks for the size alone, which then
    // serves as the room for the second call.
    ASSERT_EQ(header->GetAttributeByName(&stream, u"Duration", &type, nullptr, &length), com::kSOk);
    EXPECT_EQ(length, 8);
    uint8_t value[8] = {};
    ASSERT_EQ(header->GetAttributeByName(&stream, u"Duration", &type, value, &length), com::kSOk);
    EXPECT_EQ(type, WMT_TYPE_QWORD);
    // The QWORD is little-endian, so the low half comes first.
    const uint64_t duration = uint64_t(vfw::Le32(value)) | uint64_t(vfw::Le32(value + 4)) << 32;
    // Two seconds are 20000000 units. The allowance of 100 ms leaves room for the 46 ms by which
    // the video starts late.
    EXPECT_NEAR(double(duration), 20000000.0, 1000000.0);
    // The file names the pixel aspect of its video stream (square pixels), not of its audio stream.
    stream = 1;
    // Set back to the full room of 8 bytes, as the call above may have changed it; a DWORD needs
    // 4.
    length = sizeof value;
    ASSERT_EQ(header->GetAttributeByName(&stream, u"AspectRatioY", &type, value, &length), com::kSOk);
    EXPECT_EQ(type, WMT_TYPE_DWORD);
    EXPECT_EQ(vfw::Le32(value), 1u);
    stream = 2;
    EXPECT_EQ(header->GetAttributeByName(&stream, u"AspectRatioX", &type, value, &length), kAsfENotFound);
    stream = 0;
    EXPECT_EQ(header->GetAttributeByName(&stream, u"Title", &type, value, &length), kAsfENotFound);
    header->Release();
    INSSBuffer* sample = nullptr;
    // Every out pointer but the sample may be null, and no output has been set beforehand.
    ASSERT_EQ(reader_->GetNextSample(1, &sample, nullptr, nullptr, nullptr, nullptr, nullptr), com::kSOk);
    INSSBuffer3* properties = nullptr;
    // The second interface brings its own reference, so both pointers are released below.
    ASSERT_EQ(sample->QueryInterface(kIidINSSBuffer3, reinterpret_cast<void**>(&properties)), com::kSOk);
    uint8_t aspect[2] = {};
    uint32_t size = 2;
    ASSERT_EQ(properties->GetProperty(kSampleExtensionPixelAspectRatio, aspect, &size), com::kSOk);
    EXPECT_EQ(aspect[0], 1);
    EXPECT_EQ(aspect[1], 1);
    // An interface id serves as a property id that no sample knows.
    EXPECT_EQ(properties->GetProperty(kIidINSSBuffer, aspect, &size), kNsEUnsupportedProperty);
    properties->Release();
    sample->Release();
}

TEST_F(SyncReaderTest, RefusesWhatItCannotRead) {
    ASSERT_FALSE(Wmv().empty());
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Open reads it.
    std::ofstream(Scratch() / "text.asf") << "not a media file at all";
    EXPECT_EQ(Open("text.asf"), kNsEInvalidInputFormat);
    EXPECT_TRUE(com::Failed(Open("missing.asf")));
    INSSBuffer* sample = nullptr;
    // Two failed opens leave the reader without a file, yet still able to open one, as the next
    // Open shows.
    EXPECT_EQ(reader_->GetNextSample(1, &sample, nullptr, nullptr, nullptr, nullptr, nullptr),
              kNsENotConfigured);
    ASSERT_EQ(Open("wm.asf"), com::kSOk);
    EXPECT_EQ(Open("wm.asf"), kNsEInvalidRequest);
    // With a file open, an unknown stream is a wrong argument and no longer a missing
    // configuration.
    EXPECT_EQ(reader_->GetNextSample(9, &sample, nullptr, nullptr, nullptr, nullptr, nullptr),
              com::kEInvalidArg);
    // An audio output of more channels than the stream without discrete output is no format it can give.
    IWMOutputMediaProps* props = nullptr;
    ASSERT_EQ(reader_->GetOutputFormat(0, 0, &props), com::kSOk);
    EXPECT_EQ(reader_->SetOutputProps(1, props), kNsEInvalidOutputFormat); // a video type for audio
    props->Release();

    // Taken as a base because the fixture's own reader is alive and counted.
    const int32_t live = LiveReadersForTesting();
    FailNextReaderCreationsForTesting(1);
    IWMSyncReader* another = nullptr;
    EXPECT_EQ(WMCreateSyncReader(nullptr, 0, &another), com::kEOutOfMemory);
    EXPECT_EQ(another, nullptr);
    // The one failure asked for has been used up, so creation works again without a reset.
    ASSERT_EQ(WMCreateSyncReader(nullptr, 0, &another), com::kSOk);
    EXPECT_EQ(LiveReadersForTesting(), live + 1);
    another->Release();
    EXPECT_EQ(LiveReadersForTesting(), live);
}

} // namespace
} // namespace wmformat
