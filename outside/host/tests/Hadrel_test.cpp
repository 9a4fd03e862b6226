// Tests of the media-utility library: AVI files made by ffmpeg opened on a system file of the kernel
// stand-in, their stream records, stored frames and key frames, audio blocks and samples, decoded frames,
// the frame-size list, codec checks, and the side store of time texts and metadata.
#include "outside/host/Hadrel.h"
#include "outside/host/HostRecords.h"
#include "outside/host/ImporterRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/vfw/WaveFormat.h"
#include "outside/vfw/tests/VfwMedia.h"
#include "outside/win32/GlobalMemory.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/Kernel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

namespace host {
namespace {

using vfw::testing::Make;
using vfw::testing::Scratch;

class HadrelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        win32::DriveConfig drive;
        drive.hostFolder = Scratch().string();
        ASSERT_TRUE(win32::MapDrive('H', drive));
    }
    static void TearDownTestSuite() { win32::UnmapDrive('H'); }

    // The file by its name in the scratch folder, as the importer opens it.
    static intptr_t OpenSystemFile(const std::string& name) {
        const win32::Handle file =
            win32::CreateFileA(("H:\\" + name).c_str(), win32::kGenericRead, win32::kFileShareRead, nullptr,
                               win32::kOpenExisting, win32::kFileAttributeNormal, nullptr);
        // A failed open yields the invalid handle value, not null; it becomes 0 here so that tests
        // can compare the result with 0.
        return file == win32::kInvalidHandleValue ? 0 : reinterpret_cast<intptr_t>(file);
    }

    // The numbers the tests rely on come from these arguments: one second at 25 frames a second
    // gives frames 0 to 24, a key frame interval of 4 without B-frames puts key frames at 0, 4, 8
    // and so on, and the mono 16-bit sound has 22050 samples, or 44100 bytes.
    static std::string Mpeg4() {
        return Make("hadrel-mpeg4.avi",
                    "-f lavfi -i testsrc=size=96x64:rate=25 -f lavfi -i sine=sample_rate=22050 "
                    "-t 1 -c:v mpeg4 -g 4 -bf 0 -c:a pcm_s16le -ac 1");
    }
};

TEST_F(HadrelTest, StreamRecordsStoredFramesAndKeyFrames) {
    ASSERT_FALSE(Mpeg4().empty());
    const intptr_t file = OpenSystemFile("hadrel-mpeg4.avi");
    ASSERT_NE(file, 0);
    AviHandle avi = nullptr;
    ASSERT_EQ(aviOpen(&avi, file, 0), 0);
    ASSERT_NE(aviGetAVIHeader(avi), nullptr);
    EXPECT_EQ(aviGetAVIHeader(avi)->streams, 2u);
    ASSERT_EQ(aviGetStreamCount(avi), 2);
    const AviStreamRecord* video = aviGetAVIStream(avi, 0);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->type, vfw::kStreamTypeVideo);
    EXPECT_EQ(video->rate, 25u);
    EXPECT_EQ(video->scale, 1u);
    EXPECT_EQ(video->length, 25u);
    EXPECT_EQ(video->width, 96);
    EXPECT_EQ(video->height, 64);
    // The format is a bitmap info header, 40 bytes at least, with its compression code at offset
    // 16.
    ASSERT_GE(video->formatLength, 40);
    EXPECT_EQ(vfw::Le32(video->format + 16), vfw::Fcc('F', 'M', 'P', '4'));
    // The streams are numbered 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(aviGetAVIStream(avi, 2), nullptr);

    int32_t size = 0;
    int32_t flags = 0;
    // With a null buffer the call only reports the stored size and the flags.
    ASSERT_EQ(aviReadFrame(avi, 5, nullptr, &size, &flags), 0);
    EXPECT_GT(size, 0);
    EXPECT_EQ(flags, 0); // between key frames 4 and 8
    std::vector<uint8_t> stored(65536);
    int32_t room = int32_t(stored.size());
    ASSERT_EQ(aviReadFrame(avi, 4, stored.data(), &room, &flags), 0);
    EXPECT_EQ(flags, kAviKeyFrameFlag);
    // The room is passed by pointer, so it is set afresh before each read that depends on it.
    room = 1;
    EXPECT_EQ(aviReadFrame(avi, 4, stored.data(), &room, &flags), kAviReadFailed); // too small a buffer
    EXPECT_EQ(aviReadFrame(avi, 25, nullptr, &size, &flags), kAviBadRequest);
    // The frame number is both input and answer: the search from 7 goes back to 4, not forward to
    // 8.
    int32_t frame = 7;
    ASSERT_EQ(aviFindKeyFrame(avi, &frame), 0);
    EXPECT_EQ(frame, 4);

    // Frame sizes: 8 bytes a frame, key frames marked, cut to the room given.
    int32_t listBytes = 0;
    ASSERT_EQ(aviGetVideoFrameData(avi, nullptr, &listBytes), 0);
    EXPECT_EQ(listBytes, 25 * 8);
    // The 0xEE filling makes any write past the stated room visible, as the vector has space for
    // all 25 entries while the next call is told of only five.
    std::vector<uint8_t> list(size_t(listBytes), 0xEE);
    listBytes = 5 * 8;
    ASSERT_EQ(aviGetVideoFrameData(avi, list.data(), &listBytes), 0);
    // Entry 4 starts at byte 32. It is the last one that fits the room of 40 bytes and belongs to
    // a key frame.
    EXPECT_EQ(vfw::Le32(list.data() + 4 * 8), 0x80000001u);
    // The offset works out to 40, the first byte after the five entries, which must still hold the
    // filling.
    EXPECT_EQ(vfw::Le32(list.data() + 5 * 8 + 4 - 4), 0xEEEEEEEEu);
    // Closing the AVI handle leaves the system file open: FSClose after it must still succeed.
    aviClose(avi);
    EXPECT_EQ(FSClose(file), 0);
}

TEST_F(HadrelTest, AudioBlocksAndSamplesComeFromTheFirstAudioStream) {
    ASSERT_FALSE(Mpeg4().empty());
    const intptr_t file = OpenSystemFile("hadrel-mpeg4.avi");
    AviHandle avi = nullptr;
    ASSERT_EQ(aviOpen(&avi, file, 0), 0);
    const std::string reference =
        vfw::testing::Decode(Scratch() / "hadrel-mpeg4.avi", "-map 0:a -c:a pcm_s16le -f s16le");
    // ffmpeg's own decoding serves as the reference, at 2 bytes a sample.
    ASSERT_EQ(reference.size(), 22050u * 2);
    std::vector<uint8_t> buffer(2000);
    int32_t read = 0;
    // Start and count are in samples, while the room and the amount read are in bytes: 1000
    // samples fill the 2000 bytes exactly, and sample 100 lies at byte 200 of the reference.
    ASSERT_EQ(aviReadAudSamples(avi, 100, 1000, buffer.data(), int32_t(buffer.size()), &read), 0);
    EXPECT_EQ(read, 2000);
    EXPECT_EQ(std::memcmp(buffer.data(), reference.data() + 200, 2000), 0);
    // At the end fewer are read; past it nothing.
    ASSERT_EQ(aviReadAudSamples(avi, 22000, 100, buffer.data(), int32_t(buffer.size()), &read), 0);
    // This is 100 bytes, not the 100 samples asked for: only 22050 - 22000 = 50 samples remain, at
    // 2 bytes each.
    EXPECT_EQ(read, 100);
    EXPECT_EQ(aviReadAudSamples(avi, 22050, 1, buffer.data(), int32_t(buffer.size()), &read), kAviBadRequest);
    EXPECT_EQ(aviReadAudSamples(avi, 0, -1, buffer.data(), int32_t(buffer.size()), &read), kAviBadRequest);
    int32_t bytes = 64;
    // Stream 1 is the sound. Its blocks are single 2-byte samples, so 32 blocks from block 10 are
    // 64 bytes from byte 20 of the reference.
    ASSERT_EQ(aviReadData(avi, 1, 10, 32, buffer.data(), &bytes, 0, 0), 0);
    EXPECT_EQ(bytes, 64);
    EXPECT_EQ(std::memcmp(buffer.data(), reference.data() + 20, 64), 0);
    bytes = 64;
    // The same request as before except for the seventh argument, which is refused when it is 1.
    EXPECT_EQ(aviReadData(avi, 1, 10, 32, buffer.data(), &bytes, 1, 0), kAviBadRequest);
    aviClose(avi);
    FSClose(file);
}

TEST_F(HadrelTest, FramesDecodeIntoGlobalBlocksOfBottomUpRows) {
    ASSERT_FALSE(Mpeg4().empty());
    const intptr_t file = OpenSystemFile("hadrel-mpeg4.avi");
    AviHandle avi = nullptr;
    ASSERT_EQ(aviOpen(&avi, file, 0), 0);
    AviFrameReader* reader = nullptr;
    ASSERT_EQ(aviGetFrameInit(avi, &reader), 0);
    // Counted after the reader is made, so that whatever the reader itself holds is part of the
    // baseline and only the frame's block can change the count.
    const size_t blocks = win32::LiveGlobalBlocksForTesting();
    std::vector<uint8_t> format(kAviFrameFormatBytes);
    void* bits = nullptr;
    int32_t freeBits = 0;
    GetAVIMutex();
    ASSERT_EQ(aviGetFrame(reader, 6, format.data(), nullptr, &bits, &freeBits, 0, nullptr, 0, 0), 0);
    ReleaseAVIMutex();
    // A 1 here hands the block to the caller, who must release it with GlobalFree, as is done
    // below.
    EXPECT_EQ(freeBits, 1);
    EXPECT_EQ(vfw::Le32(format.data() + 4), 96u);
    // In a bitmap info header a positive height means that the bottom row comes first.
    EXPECT_EQ(int32_t(vfw::Le32(format.data() + 8)), 64);
    EXPECT_EQ(vfw::Le16(format.data() + 14), 24);
    // A row of 96 pixels at 3 bytes takes 288 bytes, already a multiple of 4, so no padding is
    // added.
    EXPECT_EQ(win32::GlobalSize(bits), size_t(96 * 3 * 64));
    win32::GlobalFree(bits);
    EXPECT_EQ(win32::LiveGlobalBlocksForTesting(), blocks);
    EXPECT_EQ(aviGetFrame(reader, 25, format.data(), nullptr, &bits, &freeBits, 0, nullptr, 0, 0),
              kAviBadRequest);
    // The reader was made from the AVI handle and is ended before that handle is closed.
    EXPECT_EQ(aviGetFrameTerm(reader, 0, 0), 0);
    aviClose(avi);
    FSClose(file);
}

TEST_F(HadrelTest, TimeTextsAndMetadataStayWithTheFileAcrossOpens) {
    ASSERT_FALSE(Mpeg4().empty());
    const intptr_t first = OpenSystemFile("hadrel-mpeg4.avi");
    AviHandle avi = nullptr;
    ASSERT_EQ(aviOpen(&avi, first, 0), 0);
    char texts[5][256];
    ASSERT_EQ(vfwGetTimeCode(avi, texts), 0);
    EXPECT_STREQ(texts[0], "");
    // The zero filling ends each text, since the copies below bring no terminator. The texts start
    // at 0, 18, 36, 76 and 116, which are the host offsets of the ImportTimeInfoRec texts less 8.
    uint8_t block[kTimeDataBytes] = {};
    std::memcpy(block, "00:00:01", 8);
    std::memcpy(block + 18, "01:02:03:04", 11);
    std::memcpy(block + 36, "Reel 7", 6);
    std::memcpy(block + 76, "Tape", 4);
    // 255 characters are the longest text that a 256-byte cell holds with its terminator.
    std::memset(block + 116, 'c', 255);
    ASSERT_EQ(vfwAddTimeData(avi, block), 0);
    const uint32_t key = vfw::Fcc('I', 'N', 'A', 'M');
    ASSERT_EQ(vfwSetMetaData(avi, key, "Clip", 4), 0);
    aviClose(avi);
    // Both handles are closed before the second open, so what is read back cannot come from the
    // first AVI handle.
    FSClose(first);

    const intptr_t second = OpenSystemFile("hadrel-mpeg4.avi");
    ASSERT_EQ(aviOpen(&avi, second, 0), 0);
    ASSERT_EQ(vfwGetTimeCode(avi, texts), 0);
    EXPECT_STREQ(texts[1], "01:02:03:04");
    EXPECT_STREQ(texts[3], "Tape");
    EXPECT_EQ(std::strlen(texts[4]), 255u);
    int32_t size = 0;
    ASSERT_EQ(vfwGetMetaData(avi, key, nullptr, &size), 0);
    EXPECT_EQ(size, 4);
    char name[8] = {};
    // One byte less than the value needs, so the call must refuse rather than cut the value short.
    size = 3;
    EXPECT_EQ(vfwGetMetaData(avi, key, name, &size), kImportBufferTooSmall);
    size = int32_t(sizeof name);
    ASSERT_EQ(vfwGetMetaData(avi, key, name, &size), 0);
    // The value was stored as 4 bytes without a terminator; the comparison works because name
    // starts zeroed and is longer.
    EXPECT_STREQ(name, "Clip");
    // A key that was never set is reported as not available, not as an empty value.
    EXPECT_EQ(vfwGetMetaData(avi, vfw::Fcc('I', 'C', 'O', 'P'), name, &size), kImportNotAvailable);
    aviClose(avi);
    FSClose(second);
}

TEST_F(HadrelTest, OpensOnlyAviFiles) {
    std::ofstream(Scratch() / "hadrel-not.avi") << "RIFF\x04\0\0\0WAVE";
    const intptr_t file = OpenSystemFile("hadrel-not.avi");
    ASSERT_NE(file, 0);
    // The non-null starting value shows that a failed aviOpen clears the handle itself.
    AviHandle avi = reinterpret_cast<AviHandle>(1);
    EXPECT_EQ(aviOpen(&avi, file, 0), kAviNotOpened);
    EXPECT_EQ(avi, nullptr);
    FSClose(file);
}

TEST(HadrelCodecs, ChecksAndCodesOfCompressions) {
    // One compression as a bitmap header stores it, with the answers expected of IsDSCodec,
    // HaveCodec and BiType2FccType.
    struct Row {
        uint32_t compression;
        bool directShow;
        int16_t have;
        uint32_t hostCode;
    };
    // Compressions 0 and 1 are numbers, not characters, and get codes of their own. The others
    // keep their characters but turn the byte order round: Fcc puts the first character in the
    // lowest byte, FourCC in the highest. The last row shows that a code without a codec is still
    // converted.
    const Row rows[] = {
        {0, false, 1, FourCC('D', 'I', 'B', ' ')},
        {1, false, 1, FourCC('R', 'L', 'E', ' ')},
        {vfw::Fcc('d', 'v', 's', 'd'), true, 1, FourCC('d', 'v', 's', 'd')},
        {vfw::Fcc('M', 'J', 'P', 'G'), false, 1, FourCC('M', 'J', 'P', 'G')},
        {vfw::Fcc('Z', 'Z', 'Z', '9'), false, 0, FourCC('Z', 'Z', 'Z', '9')},
    };
    for (const Row& row : rows) {
        uint8_t format[40] = {};
        vfw::PutLe32(format, 40);
        vfw::PutLe32(format + 16, row.compression);
        EXPECT_EQ(IsDSCodec(format), row.directShow) << std::hex << row.compression;
        EXPECT_EQ(HaveCodec(format), row.have) << std::hex << row.compression;
        EXPECT_EQ(BiType2FccType(row.compression), row.hostCode) << std::hex << row.compression;
    }
    EXPECT_FALSE(IsDSCodec(nullptr));
    EXPECT_EQ(HaveCodec(nullptr), 0);
    // Compressor codes as the compression their frames are stored with.
    const std::pair<uint32_t, uint32_t> written[] = {
        {FourCC('D', 'I', 'B', ' '), 0},          {FourCC('R', 'L', 'E', ' '), 1},
        {FourCC('d', 's', 'v', 'n'), 0x64737664}, {FourCC('d', 's', 'v', 'p'), 0x64737664},
        {FourCC('M', 'J', 'P', 'G'), 0x47504A4D},
    };
    // Not a plain inverse of BiType2FccType: 'dsvn' and 'dsvp' both become the one stored
    // compression 0x64737664.
    for (const auto& [code, compression] : written)
        EXPECT_EQ(FccType2BiType(code), compression) << std::hex << code;

    void* list = GetACMCodecs();
    ASSERT_NE(list, nullptr);
    const uint32_t count = vfw::Le32(static_cast<const uint8_t*>(list));
    EXPECT_GT(count, 0u);
    // The list is a 4-byte count followed by entries of 196 bytes, so two entries would take 396
    // bytes.
    ASSERT_EQ(MqGetPtrSize(list), int32_t(4 + count * 196));
    // Each format with its name and rates: IMA ADPCM at the seven rates its encoder takes.
    bool ima = false;
    for (uint32_t n = 0; n < count; ++n) {
        const auto* entry = static_cast<const uint8_t*>(list) + 4 + n * 196;
        // The name starts at offset 4 of an entry; a zero there would mean an empty name.
        EXPECT_NE(entry[4], 0) << n;
        // 0x11 is the wave format tag of IMA ADPCM; entries with other tags are checked for a name
        // only.
        if (vfw::Le32(entry) != 0x11) continue;
        ima = true;
        ASSERT_EQ(vfw::Le32(entry + 64), 7u);
        const uint32_t rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
        for (size_t r = 0; r < 7; ++r) EXPECT_EQ(vfw::Le32(entry + 68 + 4 * r), rates[r]);
        // The place after the seventh rate, at offset 96 of the entry, is zero.
        EXPECT_EQ(vfw::Le32(entry + 68 + 4 * 7), 0u);
    }
    // Without this check a list lacking IMA ADPCM would pass, as the loop would skip the rate
    // checks unnoticed.
    EXPECT_TRUE(ima);
    MqDisposePtr(list);
    // The video list holds the built-in entries of the current resource file and the installed
    // compressors: without a resource file, the stand-in's Cinepak and Motion JPEG compressors.
    MqHandle video = GetAVICodecs();
    ASSERT_NE(video, nullptr);
    // Unlike the sound list this one has no leading count, so the number of entries follows from
    // its size: 246 bytes for two entries of 123.
    ASSERT_EQ(MqGetHandleSize(video), 2 * 123);
    const std::pair<uint32_t, const char*> installed[] = {{FourCC('c', 'v', 'i', 'd'), "Cinepak"},
                                                          {FourCC('M', 'J', 'P', 'G'), "Motion JPEG"}};
    for (size_t n = 0; n < 2; ++n) {
        // A handle points to the pointer of its block, hence the dereference. The second entry
        // starts at the odd byte 123, and its numbers are read with Le16 and Le32 instead of
        // through a record type.
        const auto* entry = static_cast<const uint8_t*>(*video) + n * 123;
        EXPECT_EQ(vfw::Le16(entry), 0);
        EXPECT_EQ(vfw::Le32(entry + 2), installed[n].first);
        EXPECT_EQ(vfw::Le32(entry + 10), 4u | 8u);
        EXPECT_EQ(vfw::Le16(entry + 22), 0xFFFF);
        EXPECT_STREQ(reinterpret_cast<const char*>(entry + 83), installed[n].second);
    }
    // This list is a handle and the sound list a plain pointer, so each goes back through its own
    // dispose function.
    MqDisposeHandle(video);
}

} // namespace
} // namespace host
