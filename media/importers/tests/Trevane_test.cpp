// Tests of the AVI importer Trevane, loaded from the test host's plug-ins folder and called as the host
// calls it, on AVI files ffmpeg made (DV with PCM, stored BGR with 5.1 24-bit PCM, MJPEG with ADPCM and
// MP3) and on damaged copies of them: its resources, start-up, file descriptions and rate rules, frames
// judged against ffmpeg's decode along each copy path, audio in the host's channel order and through the
// compression manager, stored frames, time texts, metadata and analysis.
#include "ImportTesting.h"

#include "outside/host/Hadrel.h"
#include "outside/host/ImporterRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/host/TestHost.h"
#include "outside/tembrel/Tembrel.h"
#include "outside/vfw/AviFile.h"
#include "outside/vfw/Compressors.h"
#include "outside/vfw/WaveFormat.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace importers::testing {
namespace {

// The host's code has its first character in the highest byte, so the same code reads backwards,
// as VIVA, in the resource bytes compared below.
constexpr uint32_t kAviv = host::FourCC('A', 'V', 'I', 'V');

const std::string& DvAvi() {
    // Made on the first call and shared by the later ones, so tests that need damage work on a
    // copy under another name. Half a second at 30000/1001 gives 15 pictures, beside 24,000 frames
    // of sound. An empty path means the file could not be made, which the suite's set-up checks.
    static const std::string file =
        Make("dv.avi", "-f lavfi -i testsrc=size=720x480:rate=30000/1001 -f lavfi -i sine=sample_rate=48000 "
                       "-t 0.5 -c:v dvvideo -pix_fmt yuv411p -c:a pcm_s16le -ac 2");
    return file;
}
const std::string& RawAvi() {
    // One second gives 25 pictures and 48,000 sound frames of six channels. A stored row takes 64
    // × 3 = 192 bytes, already a multiple of four, so it needs no padding.
    static const std::string file = Make(
        "raw.avi", "-f lavfi -i testsrc=size=64x48:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 "
                   "-t 1 -c:v rawvideo -pix_fmt bgr24 -af aformat=channel_layouts=5.1 -c:a pcm_s24le");
    return file;
}
// FFmpeg's decode of RawAvi: its sound as 32-bit floats and its pictures as B, G, R, A rows, in one run
// for the tests that judge against them.
const std::vector<std::string>& RawAviDecoded() {
    // The results keep the order of the argument lists: entry 0 is the sound, 48000 × 6 × 4 bytes,
    // and entry 1 the pictures, 25 × 64 × 48 × 4 bytes. Tests index them by that order.
    static const std::vector<std::string> decoded = vfw::testing::Decodes(
        RawAvi(), {"-map 0:a -c:a pcm_f32le -f f32le", "-map 0:v -pix_fmt bgra -f rawvideo"});
    return decoded;
}
const std::string& WideAvi() {
    // Five pictures, wide enough to pass the 800-pixel limit at which scaling goes over to strips,
    // and 64 rows high so that they divide into two strips of 32.
    static const std::string file =
        Make("wide.avi", "-f lavfi -i testsrc=size=1024x64:rate=25 -t 0.2 -c:v rawvideo -pix_fmt bgr24");
    return file;
}
std::string AcmAvi(const std::string& name, const std::string& codec) {
    // The codec text ends the command line, so it may carry further options after the codec's
    // name.
    return Make(name,
                "-f lavfi -i testsrc=size=160x120:rate=25 -f lavfi -i sine=frequency=660:sample_rate=44100 "
                "-t 1 -c:v mjpeg -c:a " +
                    codec);
}

// Each test gets a host of its own with this importer alone in it, which is why importer index 0
// is passed throughout. Files opened through Described belong to the fixture and are closed at the
// end of the test; files opened with Open directly must be closed by the test itself.
class TrevaneTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_FALSE(DvAvi().empty());
        ASSERT_FALSE(RawAvi().empty());
        MapFolders("Trevane", {PLUGIN_TREVANE});
        win32::SetAnsiCodePage(936); // the string table is the Simplified-Chinese build's
    }
    static void TearDownTestSuite() {
        // The code page is a setting of the whole process, so it is put back for suites that run
        // after this one.
        win32::SetAnsiCodePage(1252);
        UnmapFolders();
    }
    void SetUp() override {
        testHost_ = LoadedHost(hostProfile_);
        // The count is asserted first because the next line, and the tests after it, index the
        // first importer without looking.
        ASSERT_EQ(testHost_->Importers().size(), 1u);
        ASSERT_EQ(testHost_->Importers()[0].name, "AVI Importer");
    }
    void TearDown() override {
        // Closing goes through the host, so the files must be closed while it still exists; only
        // then is it destroyed. The profile is cleared last, so a test that stopped halfway with a
        // profile set does not pass it on to the next one.
        for (auto& file : open_) Close(*testHost_, 0, *file);
        testHost_.reset();
        host::SetHostProfile("");
    }

    OpenFile& Described(const std::string& name, int32_t expected = host::kImportOk) {
        // The vector holds pointers, so the returned reference stays good when later calls make
        // the vector grow. It ends with pop_back or TearDown.
        open_.push_back(Open(*testHost_, 0, name, kAviv));
        // These are EXPECTs because the function returns a reference, and gtest's ASSERT macros
        // need a function returning void. A failed open is therefore reported, and the test goes
        // on.
        EXPECT_EQ(open_.back()->opened, host::kImportOk) << name;
        EXPECT_EQ(open_.back()->described, expected) << name;
        return *open_.back();
    }
    int32_t Call(uint32_t selector, void* first, void* second) {
        return testHost_->CallImporter(0, selector, first, second);
    }
    // Frame `frame` of a 25- or 29.97-frames-a-second file into a box of the host buffer.
    int32_t Frame(OpenFile& file, host::Vrpix* pixels, int32_t frame, const host::Rect& box) {
        host::ImportFrameRec request{};
        request.left = box.left;
        request.top = box.top;
        // The right and bottom edges are exclusive: {0, 0, 720, 480} asks for 720 by 480 pixels.
        request.width = box.right - box.left;
        request.height = box.bottom - box.top;
        request.frameDuration = file.info.frameDuration;
        // The time is in units of the file's own video scale. Frame 9 of the DV file, at 100 units
        // a frame, is asked for at 900 of 2997 a second.
        request.time = frame * file.info.frameDuration;
        request.privateData = file.info.privateData;
        request.pixelBuffer = pixels;
        // The buffer has to be entered to get an index for the request, and that entry is
        // forgotten again after the call, before the answer is returned. Without the second step
        // each frame would leave an entry behind for a buffer the test disposes of.
        request.pixelBufferIndex = host::pwEnterVrpix(pixels);
        request.pixelFormat = host::kImportPixelBgra;
        // The cell's value itself travels in the pointer argument here. Opening, releasing and
        // closing take its address instead, since they change it.
        const int32_t answer =
            Call(host::ImportSel_ImportFrame, reinterpret_cast<void*>(file.cell), &request);
        host::pwForgetVrpix(request.pixelBufferIndex);
        return answer;
    }

    std::unique_ptr<host::TestHost> testHost_;
    std::vector<std::unique_ptr<OpenFile>> open_;
    std::string hostProfile_;
};

TEST_F(TrevaneTest, ResourcesHoldTheHostsBytes) {
    void* module = testHost_->Importers()[0].module;
    // The lengths are written out because the resources hold zero bytes, also at their very start,
    // where a plain C string would end and compare as nothing. The text resource, for example, is
    // 2 zeros, 12 letters and a closing zero, 15 bytes.
    EXPECT_EQ(Resource(module, "TYPE", 1000), std::string("\0\0TPMI", 6));
    EXPECT_EQ(Resource(module, "IMPT", 1000), std::string("\0\0VIVA", 6));
    EXPECT_EQ(Resource(module, "RCMP", 1000), std::string("\0\0VIVA", 6));
    EXPECT_EQ(Resource(module, "DRVS", 1000), std::string("\0\0\2\0", 4));
    EXPECT_EQ(Resource(module, "TEXT", 1000), std::string("\0\0AVI Importer\0", 15));
    EXPECT_EQ(Resource(module, "TEXT", 10000), std::string("\0\0avi\0\0", 7));
    EXPECT_EQ(Resource(module, "STR#", 1000), std::string("\0\0\1\0\xE8\3\x64\0", 8));
    char text[64];
    // Zero means that no string was loaded and the buffer was not filled, so the comparison below
    // must not be reached.
    ASSERT_GT(win32::LoadStringA(module, 10016, text, sizeof text), 0);
    EXPECT_STREQ(text, "\r\n");
}

TEST_F(TrevaneTest, AnswersTheSelectorsItDoesNotHandle) {
    int32_t record[64] = {};
    EXPECT_EQ(Call(host::ImportSel_Probe28, record, record), host::kImportProbeAnswer);
    // The probe gives the same answer without any records, so its answer cannot come from them and
    // the importer must not read through the pointers.
    EXPECT_EQ(Call(host::ImportSel_Probe28, nullptr, nullptr), host::kImportProbeAnswer);
    // These selectors get the plain refusal even with usable memory behind both arguments. A
    // selector that gains a handler has to leave this list.
    for (const uint32_t selector : {2u, 3u, 4u, 6u, 19u, 20u, 21u, 22u, 27u, 29u, 1000u})
        EXPECT_EQ(Call(selector, record, record), host::kImportUnsupported) << selector;
}

// A compressor installed for the video list: it opens for nothing.
intptr_t ListedCompressor(uintptr_t, vfw::HIC, uint32_t, intptr_t, intptr_t) {
    return 0;
}

TEST_F(TrevaneTest, StartupDescribesItselfAndKeepsTheCodecListsOnce) {
    // Startup keeps lists it finds already stored, so lists left by an earlier start-up would hide
    // the compressor installed below.
    host::ClearClassDataForTesting();
    constexpr uint32_t kHandler = host::LowFirstCode('l', 's', 't', 'd');
    // The installation has to come before Startup: the list is made once, and a compressor added
    // later would not appear in it.
    ASSERT_TRUE(
        vfw::ICInstall(vfw::kIcTypeVideo, kHandler, &ListedCompressor, "Listed", vfw::kIcInstallFunction));
    host::ImporterInfoRec info;
    // The record is filled with a pattern instead of zeros so that fields the importer leaves
    // alone can be told from fields it sets to 0. They still read 0x4D4D4D4D afterwards.
    std::memset(&info, 0x4D, sizeof info);
    ASSERT_EQ(Call(host::ImportSel_Startup, &info, nullptr), host::kImportOk);
    EXPECT_EQ(info.flags4, 1);
    EXPECT_EQ(info.flags48, 1);
    EXPECT_EQ(info.flags56, 1);
    for (const int32_t untouched : {info.flags8, info.flags12, info.flags24, info.flags32, info.flags52})
        EXPECT_EQ(untouched, 0x4D4D4D4D);
    void* video = host::GetClassData(host::LowFirstCode('v', 'c', 'd', 'l'));
    void* audio = host::GetClassData(host::LowFirstCode('a', 'c', 'd', 'l'));
    ASSERT_NE(video, nullptr);
    ASSERT_NE(audio, nullptr);
    // The video list is a handle of 123-byte entries: the installed compressors (the stand-in's two
    // and this one), by their host codes.
    const auto list = static_cast<host::MqHandle>(video);
    // Entries lie end to end, so three of them take 369 bytes. The size is asserted before the
    // loop walks the block by that stride.
    ASSERT_EQ(host::MqGetHandleSize(list), 3 * 123);
    // With a stride of 123 and the code at offset 2 the fields fall on odd addresses, so they are
    // read as bytes and put together by Le32. The compressor was installed under a code with its
    // first letter lowest, but the list holds it with the first letter highest.
    const auto* entries = static_cast<const uint8_t*>(*list);
    const uint8_t* listed = nullptr;
    for (int32_t n = 0; n < 3; ++n)
        if (vfw::Le32(entries + 123 * n + 2) == host::FourCC('l', 's', 't', 'd')) listed = entries + 123 * n;
    ASSERT_NE(listed, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(listed + 83), "Listed");
    EXPECT_EQ(vfw::Le32(static_cast<const uint8_t*>(audio)), 3u);
    // The count is taken after the first Startup. The second raises it by one and the Shutdown
    // takes that one back, so each Startup needs a Shutdown of its own, although the lists are
    // made only once.
    const int32_t initialised = vfw::AviFileInitCount();
    ASSERT_EQ(Call(host::ImportSel_Startup, &info, nullptr), host::kImportOk);
    EXPECT_EQ(host::GetClassData(host::LowFirstCode('v', 'c', 'd', 'l')), video); // kept, not made again
    EXPECT_EQ(vfw::AviFileInitCount(), initialised + 1);
    EXPECT_EQ(Call(host::ImportSel_Shutdown, nullptr, nullptr), host::kImportOk);
    EXPECT_EQ(vfw::AviFileInitCount(), initialised);
    // Shutdown leaves both lists alive, so they are freed here, the handle and the plain pointer
    // each by its own call. The class data is cleared after that, or a later Startup would find
    // the freed addresses and keep them.
    host::MqDisposeHandle(list);
    host::MqDisposePtr(audio);
    host::ClearClassDataForTesting();
    EXPECT_TRUE(vfw::ICRemove(vfw::kIcTypeVideo, kHandler, 0));
}

TEST_F(TrevaneTest, IndexedFormatIsAviInTheStringTablesWords) {
    host::ImportFormatRec format{};
    // The index travels as the pointer's value. Index 0 is the only format, and index 1 gets the
    // answer that ends the host's enumeration.
    ASSERT_EQ(Call(host::ImportSel_GetIndexedFormat, reinterpret_cast<void*>(intptr_t{0}), &format),
              host::kImportOk);
    EXPECT_EQ(format.fileType, kAviv);
    EXPECT_EQ(format.flags, 0xE608u);
    char16_t wide[32] = {};
    // The description comes in the bytes of code page 936, so it is converted before comparing.
    // The length of -1 takes the text up to and including its terminator.
    ASSERT_GT(win32::MultiByteToWideChar(936, format.description, -1, wide, 32), 0);
    EXPECT_EQ(std::u16string(wide), u"AVI 影片");
    EXPECT_STREQ(format.shortName, "AVI");
    // The extensions form a list closed by an empty entry. Comparing five bytes checks the second
    // zero, which a string comparison would miss.
    EXPECT_EQ(std::string(format.extensions, 5), std::string("avi\0\0", 5));
    EXPECT_EQ(Call(host::ImportSel_GetIndexedFormat, reinterpret_cast<void*>(intptr_t{1}), &format),
              host::kImportNoFormat);
}

TEST_F(TrevaneTest, DescribesDvWithPcmAndGivesTheSavedRecordAgain) {
    OpenFile& file = Described("dv.avi");
    const host::ImportFileInfoRec& info = file.info;
    EXPECT_EQ(info.hasVideo, 1);
    EXPECT_EQ(info.hasAudio, 1);
    EXPECT_EQ(info.width, 720);
    EXPECT_EQ(info.height, 480);
    EXPECT_EQ(info.depth, 24);
    EXPECT_EQ(info.videoCodec, host::FourCC('d', 'v', 's', 'd'));
    EXPECT_EQ(info.alphaKind, 5);
    // The rate 30000/1001 is reported in hundredths, 2997 over 100, so 15 pictures last 1500
    // units.
    EXPECT_EQ(info.videoScale, 2997);
    EXPECT_EQ(info.frameDuration, 100);
    EXPECT_EQ(info.videoDuration, 15 * 100);
    EXPECT_EQ(info.channelKind, 2);
    EXPECT_EQ(info.sampleRate, 48000.0f);
    EXPECT_EQ(info.sampleType, 3);
    // The audio lasts as long as the video: 48000 × 1500 / 2997.
    EXPECT_EQ(info.sampleFrames, int64_t(48000) * 1500 / 2997);
    EXPECT_EQ(info.sequentialAudio, 0);
    EXPECT_EQ(info.byte206, 1);
    ASSERT_NE(info.privateData, nullptr);
    // With private data already in the record the importer hands back what it saved. The
    // comparison takes the whole record byte by byte, so a field worked out anew with another
    // result would show.
    host::ImportFileInfoRec again{};
    again.privateData = info.privateData;
    ASSERT_EQ(Call(host::ImportSel_GetFileInfo, &file.record, &again), host::kImportOk);
    EXPECT_EQ(std::memcmp(&again, &info, sizeof info), 0);

    host::ImportFrameSizeRec sizes{};
    sizes.privateData = info.privateData;
    // The analysis takes two calls with the same record. Without a list it only tells the bytes
    // needed, 8 for each of the 15 pictures; with the list attached it fills the entries and sums
    // the sound.
    ASSERT_EQ(Call(host::ImportSel_FrameSizeAnalysis, reinterpret_cast<void*>(file.cell), &sizes), 0);
    EXPECT_EQ(sizes.listBytes, 15 * 8);
    EXPECT_EQ(sizes.audioBytesPerSecond, 0); // summed only with a list
    std::vector<uint8_t> list(size_t(sizes.listBytes));
    sizes.list = list.data();
    ASSERT_EQ(Call(host::ImportSel_FrameSizeAnalysis, reinterpret_cast<void*>(file.cell), &sizes), 0);
    // Offsets 8 and 12 are the two words of the second entry. The second word is the stored size
    // of the picture, 120,000 bytes for DV at 30000/1001.
    EXPECT_EQ(vfw::Le32(list.data() + 8), 0x80000001u);
    EXPECT_EQ(vfw::Le32(list.data() + 12), 120000u);
    // Two channels of two bytes each make 4 bytes a sound frame, so 192,000 bytes a second.
    EXPECT_EQ(sizes.audioBytesPerSecond, 48000 * 4);
}

// A copy of a file with the first video stream's scale and rate replaced.
std::string WithRate(const std::string& source, const std::string& name, uint32_t scale, uint32_t rate) {
    std::vector<uint8_t> bytes = Bytes(source);
    // The offset is that of the chunk's header, and 8 skips its name and size. In an AVI stream
    // header the scale stands at byte 20 and the rate at byte 24, and pictures a second are rate
    // over scale.
    const long strh = ChunkAt(bytes, "strh");
    vfw::PutLe32(bytes.data() + strh + 8 + 20, scale);
    vfw::PutLe32(bytes.data() + strh + 8 + 24, rate);
    WriteFile(name, bytes);
    return name;
}

TEST_F(TrevaneTest, FrameRatesAreNormalised) {
    struct Row {
        uint32_t scale;
        uint32_t rate;
        int32_t hostRate;
        int32_t hostScale;
    };
    // Rates close to a known one are snapped to it: 1000000/33367 is 29.9697 and becomes 2997/100,
    // 1000000/66666 becomes 30/2. A rate with no such neighbour stays as stored, as 599/20 does,
    // which is 29.95.
    const Row rows[] = {
        {1001, 30000, 2997, 100}, {33367, 1000000, 2997, 100}, {100, 2997, 2997, 100},
        {66666, 1000000, 30, 2},  {100000, 1000000, 10, 1},    {40000, 1000000, 2500, 100},
        {1, 25, 25, 1},           {20, 599, 599, 20},          {1, 50000, 5000000, 100},
    };
    for (const Row& row : rows) {
        // The rows share one file name, so the trace is what tells which rate failed.
        SCOPED_TRACE(std::to_string(row.rate) + "/" + std::to_string(row.scale));
        OpenFile& file = Described(WithRate(RawAvi(), "rate.avi", row.scale, row.rate));
        EXPECT_EQ(file.info.videoScale, row.hostRate);
        EXPECT_EQ(file.info.frameDuration, row.hostScale);
        EXPECT_EQ(file.info.videoDuration, 25 * row.hostScale);
        // The file is closed before the next row writes over it. Taking it out of the vector as
        // well keeps TearDown from closing it a second time.
        Close(*testHost_, 0, file);
        open_.pop_back();
    }
}

TEST_F(TrevaneTest, TheProfileForcesTheNtscTimebaseOnlyForGraphDecodedStreams) {
    // The stream is a temporary that ends with the statement, so the text is on disk before the
    // profile is named on the next line.
    std::ofstream(Scratch() / "host.ini") << "[override]\nForceDVNTSCTimebase=1\n";
    host::SetHostProfile("M:\\host.ini");
    // 599/20 is 29.95, a rate left alone by the ordinary rules, so 2997/100 can only come from the
    // profile.
    OpenFile& forced = Described(WithRate(DvAvi(), "dv599.avi", 20, 599));
    EXPECT_EQ(forced.info.videoScale, 2997);
    EXPECT_EQ(forced.info.frameDuration, 100);
    EXPECT_EQ(forced.info.videoDuration, 15 * 100);
    // The same rate under the same profile in an MJPEG file stays 599 over 20, which shows that
    // the setting does not reach every stream.
    OpenFile& notDv = Described(WithRate(AcmAvi("ima.avi", "adpcm_ima_wav"), "mjpeg599.avi", 20, 599));
    EXPECT_EQ(notDv.info.videoScale, 599);
    EXPECT_EQ(notDv.info.frameDuration, 20);
    // With the profile cleared the same DV rate is kept. This copy has a name of its own because
    // the first one is still open in the fixture.
    host::SetHostProfile("");
    OpenFile& unforced = Described(WithRate(DvAvi(), "dv599b.avi", 20, 599));
    EXPECT_EQ(unforced.info.videoScale, 599);
    EXPECT_EQ(unforced.info.videoDuration, 15 * 20);
}

TEST_F(TrevaneTest, WideAndCodecLessFilesAreDescribedAllTheSame) {
    // Wider than 4,000 pixels: 1, with the private data attached; asked again, the saved record and 0.
    std::vector<uint8_t> bytes = Bytes(RawAvi());
    const long strf = ChunkAt(bytes, "strf");
    // In the picture format the width follows the 4-byte size field. Only the number changes, and
    // the stored pictures keep their 64 columns, so this file is good for describing and not for
    // reading frames.
    vfw::PutLe32(bytes.data() + strf + 8 + 4, 4100);
    WriteFile("wide4100.avi", bytes);
    OpenFile& wide = Described("wide4100.avi", host::kImportNothing);
    EXPECT_EQ(wide.info.width, 4100);
    ASSERT_NE(wide.info.privateData, nullptr);
    host::ImportFileInfoRec again{};
    again.privateData = wide.info.privateData;
    // Only the first description carries the answer for a wide file. Once the record is saved, the
    // same question is answered with success.
    EXPECT_EQ(Call(host::ImportSel_GetFileInfo, &wide.record, &again), host::kImportOk);
    EXPECT_EQ(std::memcmp(&again, &wide.info, sizeof again), 0);

    // A compression no decoder takes: 8 with a complete record.
    bytes = Bytes(DvAvi());
    const long dvStrf = ChunkAt(bytes, "strf");
    // The compression stands at byte 16 of the picture format. The stream header still names the
    // old handler, so the answer shows that the format's code decides.
    std::memcpy(bytes.data() + dvStrf + 8 + 16, "ZZZ9", 4);
    WriteFile("nocodec.avi", bytes);
    OpenFile& missing = Described("nocodec.avi", host::kImportCodecMissing);
    EXPECT_EQ(missing.info.width, 720);
    EXPECT_EQ(missing.info.videoScale, 2997);
    EXPECT_EQ(missing.info.hasAudio, 1);
    EXPECT_EQ(missing.info.sampleType, 3);
    ASSERT_NE(missing.info.privateData, nullptr);
    host::ImportFileInfoRec saved{};
    saved.privateData = missing.info.privateData;
    // The missing codec is told once too: the saved record comes back byte for byte, this time
    // with success.
    EXPECT_EQ(Call(host::ImportSel_GetFileInfo, &missing.record, &saved), host::kImportOk);
    EXPECT_EQ(std::memcmp(&saved, &missing.info, sizeof saved), 0);
}

TEST_F(TrevaneTest, ExtensibleFivePointOneArrivesInTheHostsOrder) {
    OpenFile& file = Described("raw.avi");
    EXPECT_EQ(file.info.channelKind, 6);
    EXPECT_EQ(file.info.sampleType, 4);
    EXPECT_EQ(file.info.sampleFrames, 48000);
    const std::string& reference = RawAviDecoded()[0];
    // The size is checked before the floats are indexed below, as a short decode would be read
    // past its end.
    ASSERT_EQ(reference.size(), 48000u * 6 * 4);
    const auto* theirs = reinterpret_cast<const float*>(reference.data());
    int32_t answer = -1;
    const auto out = Audio(*testHost_, 0, file, 1000, 3000, &answer);
    ASSERT_EQ(answer, host::kImportOk);
    // The file's front left, right, centre, low frequency, back left, back right.
    constexpr int kHostOutput[6] = {0, 1, 4, 5, 2, 3};
    // The importer gives one array a channel, while the reference has the six channels
    // interleaved, at frame × 6 + channel. The file's centre, channel 2, must arrive in the host's
    // output 4, and its back left, channel 4, in output 2. The comparison is exact because a
    // 24-bit sample fits a float without rounding.
    for (int channel = 0; channel < 6; ++channel)
        for (int i = 0; i < 3000; ++i)
            ASSERT_EQ(out[size_t(kHostOutput[channel])][size_t(i)],
                      theirs[size_t(1000 + i) * 6 + size_t(channel)])
                << channel << " " << i;
    // A negative start goes on after the last frame delivered; past the end is silence.
    const auto next = Audio(*testHost_, 0, file, -1, 10, &answer);
    ASSERT_EQ(answer, host::kImportOk);
    // The read above delivered frames 1000 to 3999, so this one starts at frame 4000.
    EXPECT_EQ(next[0][0], theirs[size_t(4000) * 6]);
    // Thirty frames from 47,990 cross the end at 48,000: the first ten hold sound and the other
    // twenty must be zero, with the read still a success.
    const auto tail = Audio(*testHost_, 0, file, 47990, 30, &answer);
    ASSERT_EQ(answer, host::kImportOk);
    // The tenth frame is 47,999, the last one stored. Output 4 is compared with file channel 2,
    // the centre.
    EXPECT_EQ(tail[4][9], theirs[size_t(47999) * 6 + 2]);
    for (int channel = 0; channel < 6; ++channel)
        for (int i = 10; i < 30; ++i) EXPECT_EQ(tail[size_t(channel)][size_t(i)], 0.0f);
    // Reading across the end is allowed, but a start beyond it is not, nor is a negative count.
    // Both get the answer for nothing.
    Audio(*testHost_, 0, file, 48001, 1, &answer);
    EXPECT_EQ(answer, host::kImportNothing);
    Audio(*testHost_, 0, file, 0, -5, &answer);
    EXPECT_EQ(answer, host::kImportNothing);
}

// The 29.97-frames-a-second DV file holds 24,000 frames of sound but is reported 24,024 long (its video's
// length): reads anywhere inside the reported length are served, with silence after the stored sound.
TEST_F(TrevaneTest, SoundFillsTheReportedLengthWithSilencePastTheStream) {
    OpenFile& file = Described("dv.avi");
    constexpr int64_t kHeld = 24000;
    // This repeats the importer's own sum and gives 24,024, so the gap under test is 24 frames
    // long.
    const int64_t reported = int64_t(48000) * 1500 / 2997;
    ASSERT_EQ(file.info.sampleFrames, reported);
    ASSERT_GT(reported, kHeld);
    int32_t answer = -1;
    // The whole reported length in one read.
    const auto whole = Audio(*testHost_, 0, file, 0, int32_t(reported), &answer);
    ASSERT_EQ(answer, host::kImportOk);
    double energy = 0;
    // The last 480 stored frames, a hundredth of a second, are summed as squares. Silence put in
    // too early would bring this close to 0.
    for (int64_t i = kHeld - 480; i < kHeld; ++i) energy += double(whole[0][size_t(i)]) * whole[0][size_t(i)];
    EXPECT_GT(energy, 1.0); // the stored tone reaches the stream's end
    for (const auto& channel : whole)
        for (int64_t i = kHeld; i < reported; ++i) ASSERT_EQ(channel[size_t(i)], 0.0f) << i;
    // Starting in the gap, and reaching to the reported end exactly.
    const auto gap = Audio(*testHost_, 0, file, kHeld + 10, int32_t(reported - kHeld - 10), &answer);
    ASSERT_EQ(answer, host::kImportOk);
    for (const auto& channel : gap)
        for (float sample : channel) ASSERT_EQ(sample, 0.0f);
    // A negative start goes on in the gap; past the reported length there is nothing.
    const auto next = Audio(*testHost_, 0, file, -1, 4, &answer);
    // The read before ended at 24,024, so this one starts exactly at the reported end. That still
    // succeeds with silence; a start one frame further on is refused.
    ASSERT_EQ(answer, host::kImportOk);
    EXPECT_EQ(next[1][3], 0.0f);
    Audio(*testHost_, 0, file, reported + 1, 1, &answer);
    EXPECT_EQ(answer, host::kImportNothing);
}

TEST_F(TrevaneTest, DecodedAudioIsReadInSequence) {
    const std::string path = AcmAvi("ima.avi", "adpcm_ima_wav");
    OpenFile& file = Described("ima.avi");
    EXPECT_EQ(file.info.sampleType, 12);
    EXPECT_EQ(file.info.sequentialAudio, 1);
    EXPECT_EQ(file.info.channelKind, 1);
    const std::string reference = Decode(path, "-map 0:a -c:a pcm_s16le -f s16le");
    const auto* pcm = reinterpret_cast<const int16_t*>(reference.data());
    // The scaling has to be the importer's own, a multiplication by the float nearest 1/32767,
    // because the samples are compared for equality. A division or a factor of 1/32768 would
    // differ in the last bits or more.
    const auto expected = [pcm](int64_t frame) { return float(pcm[frame]) * float(1.0 / 32767.0); };
    int32_t answer = -1;
    // This read sets the position the next ones depend on: it leaves the decoder at frame 4000.
    auto out = Audio(*testHost_, 0, file, 0, 4000, &answer);
    ASSERT_EQ(answer, host::kImportOk);
    for (int i = 0; i < 4000; ++i) ASSERT_EQ(out[0][size_t(i)], expected(i)) << i;
    // Asked at 10,000, it goes on at 4,000; asked at 0, it starts again.
    out = Audio(*testHost_, 0, file, 10000, 3000, &answer);
    ASSERT_EQ(answer, host::kImportOk);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(out[0][size_t(i)], expected(4000 + i)) << i;
    // Start 0 is the one that rewinds. Sample 50 matching the reference again shows that the
    // decoder was really started afresh and did not go on at 7000.
    out = Audio(*testHost_, 0, file, 0, 100, &answer);
    ASSERT_EQ(answer, host::kImportOk);
    EXPECT_EQ(out[0][50], expected(50));
}

TEST_F(TrevaneTest, DecodedAudioWithoutOutputTriesTwiceTheBlocksOnce) {
    const std::string path = AcmAvi("mp3.avi", "libmp3lame");
    const std::vector<uint8_t> whole = Bytes(path);
    const std::vector<long> chunks = DataChunks(whole, "01wb");
    // The test blanks up to three chunks, so more than four must exist for the indexes to hold and
    // for some sound to remain.
    ASSERT_GT(chunks.size(), 4u);
    // The first chunk holds no frame: the first read gives nothing and the next takes two blocks.
    std::vector<uint8_t> bytes = whole;
    // The 32-bit size stands just before a chunk's data. Only the data are zeroed; size and
    // position stay, so the file's index still fits.
    std::memset(bytes.data() + chunks[0], 0, vfw::Le32(bytes.data() + chunks[0] - 4));
    WriteFile("mp3gap1.avi", bytes);
    OpenFile& once = Described("mp3gap1.avi");
    EXPECT_EQ(once.info.sampleType, 12);
    int32_t answer = -1;
    auto out = Audio(*testHost_, 0, once, 0, 3000, &answer);
    EXPECT_EQ(answer, host::kImportOk);
    double energy = 0;
    // Success alone could come with silence, so the energy shows that sound from the later blocks
    // was delivered.
    for (float sample : out[0]) energy += double(sample) * sample;
    EXPECT_GT(energy, 1.0);
    // Three empty chunks: with two blocks a read already, no output is a failed request.
    for (int i = 1; i < 3; ++i)
        std::memset(bytes.data() + chunks[size_t(i)], 0, vfw::Le32(bytes.data() + chunks[size_t(i)] - 4));
    // The first chunk is still blank from the earlier step, so chunks 0, 1 and 2 are now without a
    // frame. A new name is used because the earlier file is still open.
    WriteFile("mp3gap3.avi", bytes);
    // Describing still succeeds here: the blank chunks show only when sound is read.
    OpenFile& twice = Described("mp3gap3.avi");
    Audio(*testHost_, 0, twice, 0, 3000, &answer);
    EXPECT_EQ(answer, host::kImportNothing);
}

TEST_F(TrevaneTest, DvFramesMatchFfmpegsDecodeInAWholeFrameCopy) {
    OpenFile& file = Described("dv.avi");
    const std::string reference = Decode(DvAvi(), "-map 0:v -pix_fmt bgra -f rawvideo");
    const size_t frameBytes = 720 * 480 * 4;
    ASSERT_EQ(reference.size(), 15 * frameBytes);
    host::Vrpix* pixels = host::vrpixNew(720, 480);
    // The marks are cleared so that the six counted below come from these three frames, two for
    // each.
    host::ClearBenchmarkMarks();
    // The frames are asked for out of order, forwards and back, so a reader that only stepped on
    // to the next picture would fail.
    for (const int32_t frame : {0, 9, 4}) {
        ASSERT_EQ(Frame(file, pixels, frame, {0, 0, 720, 480}), host::kImportOk);
        std::vector<uint8_t> ours;
        // The picture is gathered through PixelRow, top row first like ffmpeg's output, because
        // the buffer's memory starts with the bottom row.
        for (int32_t y = 0; y < 480; ++y)
            ours.insert(ours.end(), PixelRow(pixels, y), PixelRow(pixels, y) + 720 * 4);
        EXPECT_GE(Psnr(ours.data(),
                       reinterpret_cast<const uint8_t*>(reference.data()) + size_t(frame) * frameBytes,
                       frameBytes),
                  40.0)
            << frame;
        // A lock left behind by the importer would show here, after each frame and not only at the
        // end.
        EXPECT_EQ(host::vrpixLockCount(pixels), 0);
    }
    EXPECT_EQ(host::BenchmarkMarks().size(), 6u);
    EXPECT_EQ(host::BenchmarkMarks()[0], (std::pair<int32_t, int32_t>{4, 0}));
    EXPECT_EQ(host::GetAGlobal(269), 1);
    host::vrpixDispose(pixels);
}

// Pictures of widths and heights that are no multiple of 16, decoded (MJPEG) or stored (24, 16 and 8
// bits), and DV of both standards: every pixel of every column is what ffmpeg decodes.
TEST_F(TrevaneTest, PicturesOfEveryWidthAreFfmpegsDecodePixelForPixel) {
    struct Case {
        std::string name, arguments;
        int32_t width, height;
    };
    std::vector<Case> cases;
    // Four codecs are tried for each size, one decoded and three stored, at 24, 16 and 8 bits. The
    // size is part of the file name, so no case writes over another.
    for (const PictureSize& size : kOddPictureSizes) {
        const std::string dimensions = std::to_string(size.width) + "x" + std::to_string(size.height);
        const std::pair<const char*, const char*> codecs[] = {{"mjpeg", "mjpeg"},
                                                              {"bgr24", "rawvideo -pix_fmt bgr24"},
                                                              {"rgb555", "rawvideo -pix_fmt rgb555le"},
                                                              {"pal8", "rawvideo -pix_fmt pal8"}};
        for (const auto& [tag, codec] : codecs)
            cases.push_back({std::string("width-") + tag + "-" + dimensions + ".avi",
                             std::string("-f lavfi -i testsrc2=size=") + dimensions +
                                 ":rate=25 -frames:v 2 -c:v " + codec,
                             size.width, size.height});
    }
    cases.push_back(
        {"width-dv-ntsc.avi",
         "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -frames:v 2 -c:v dvvideo -pix_fmt yuv411p", 720,
         480});
    cases.push_back({"width-dv-pal.avi",
                     "-f lavfi -i testsrc2=size=720x576:rate=25 -frames:v 2 -c:v dvvideo -pix_fmt yuv420p",
                     720, 576});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(Make(c.name, c.arguments).empty());
        const std::string reference =
            Decode((Scratch() / c.name).string(), "-map 0:v -pix_fmt bgra -f rawvideo");
        const size_t pixels = size_t(c.width) * size_t(c.height);
        // Two pictures of four bytes a pixel are expected. The check guards the offset below,
        // which steps over the first one.
        ASSERT_EQ(reference.size(), 2 * pixels * 4);
        OpenFile& file = Described(c.name);
        host::Vrpix* buffer = host::vrpixNew(c.width, c.height);
        // The second picture is read, so a wrong offset or a row length miscounted in the stored
        // data cannot pass by starting at 0.
        ASSERT_EQ(Frame(file, buffer, 1, {0, 0, c.width, c.height}), host::kImportOk);
        // Only blue, green and red are compared, and the fourth byte is dropped on both sides.
        // Equality is asked for, with no allowance for rounding in the decoder or in the colour
        // conversion.
        EXPECT_EQ(FirstDifference(BgrOfBox(buffer, {0, 0, c.width, c.height}),
                                  BgrOfBgra(reference.data() + pixels * 4, pixels), c.width),
                  "");
        host::vrpixDispose(buffer);
    }
}

TEST_F(TrevaneTest, StoredFramesAreCopiedWholeOrOneField) {
    OpenFile& file = Described("raw.avi");
    const std::string& reference = RawAviDecoded()[1];
    const size_t frameBytes = 64 * 48 * 4;
    const auto* theirs = reinterpret_cast<const uint8_t*>(reference.data());
    host::Vrpix* whole = host::vrpixNew(64, 48);
    ASSERT_EQ(Frame(file, whole, 3, {0, 0, 64, 48}), host::kImportOk);
    // The rows hold stored pixels that no decoder has touched, so they must be equal in all four
    // bytes.
    for (int32_t y = 0; y < 48; ++y)
        ASSERT_EQ(std::memcmp(PixelRow(whole, y), theirs + 3 * frameBytes + size_t(y) * 64 * 4, 64 * 4), 0)
            << y;
    // Field destinations of half the height: every other stored row (bottom-up), one row in for base 2.
    for (const int32_t base : {1, 2}) {
        host::Vrpix* field = host::vrpixNew(64, 24);
        // The field base tells the importer which half of the rows this buffer takes. It has to be
        // set before the frame is asked for.
        host::SetPixFieldbase(field, base);
        ASSERT_EQ(Frame(file, field, 3, {0, 0, 64, 24}), host::kImportOk);
        for (int32_t row = 0; row < 24; ++row) {
            // Memory row r of the field is stored row 2r (+1 for base 2), counted from the bottom.
            const int32_t stored = 2 * row + (base == 2 ? 1 : 0);
            // The memory is read directly here, unlike above, because the rule is about memory
            // order, where row 0 is the bottom row.
            const uint8_t* memory = host::vrpixGetPixels(field) + size_t(row) * 64 * 4;
            // For base 2, memory row 3 is stored row 2 × 3 + 1 = 7, and counted from the top, as
            // ffmpeg writes it, that is row 47 - 7 = 40.
            ASSERT_EQ(std::memcmp(memory, theirs + 3 * frameBytes + size_t(47 - stored) * 64 * 4, 64 * 4), 0)
                << base << " " << row;
        }
        host::vrpixDispose(field);
    }
    host::vrpixDispose(whole);
}

TEST_F(TrevaneTest, ScaledFramesGoThroughOneBufferBelow800AndStripsFrom800) {
    OpenFile& narrow = Described("raw.avi");
    // Twice the file's 64 by 48, so the picture cannot be copied and has to go through the scaler.
    host::Vrpix* pixels = host::vrpixNew(128, 96);
    tembrel::RecordCalls(true);
    ASSERT_EQ(Frame(narrow, pixels, 0, {0, 0, 128, 96}), host::kImportOk);
    std::vector<tembrel::Call> calls = tembrel::RecordedCalls();
    // One call with all 48 source rows shows that a narrow picture is scaled in one piece.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].sourceWidth, 64);
    EXPECT_EQ(calls[0].sourceHeight, 48);
    EXPECT_EQ(calls[0].destinationHeight, 96);
    host::vrpixDispose(pixels);

    ASSERT_FALSE(WideAvi().empty());
    OpenFile& wide = Described("wide.avi");
    EXPECT_EQ(wide.info.width, 1024);
    pixels = host::vrpixNew(512, 32);
    // Turning the recording on again starts a new list: the two calls expected below do not
    // include the one from the narrow file.
    tembrel::RecordCalls(true);
    ASSERT_EQ(Frame(wide, pixels, 1, {0, 0, 512, 32}), host::kImportOk);
    calls = tembrel::RecordedCalls();
    // Recording is switched off once the calls are copied, so that it does not run on through
    // later tests.
    tembrel::RecordCalls(false);
    ASSERT_EQ(calls.size(), 2u); // 64 rows in strips of 32
    for (const tembrel::Call& call : calls) {
        EXPECT_EQ(call.sourceWidth, 1024);
        EXPECT_EQ(call.sourceHeight, 32);
        // The picture is halved, so each strip of 32 source rows must fill 16 rows of the
        // destination, and the two together its 32.
        EXPECT_EQ(call.destinationHeight, 16);
    }
    // The picture arrives scaled: a column of the source's left quarter stays in the left quarter.
    const std::string reference = Decode(WideAvi(), "-map 0:v -pix_fmt bgra -f rawvideo");
    // The offset steps over the first picture, since frame 1 was asked for.
    const auto* theirs = reinterpret_cast<const uint8_t*>(reference.data()) + 1024 * 64 * 4;
    std::vector<uint8_t> ours;
    std::vector<uint8_t> halved;
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 512; ++x) {
            // Each pixel of ours is set against the single source pixel at twice its column and
            // row, without the fourth byte. Pixel (10, 4), for example, is judged by source pixel
            // (20, 8).
            ours.insert(ours.end(), PixelRow(pixels, y) + 4 * x, PixelRow(pixels, y) + 4 * x + 3);
            halved.insert(halved.end(), theirs + (size_t(2 * y) * 1024 + size_t(2 * x)) * 4,
                          theirs + (size_t(2 * y) * 1024 + size_t(2 * x)) * 4 + 3);
        }
    // The scaler may blend neighbours while the reference just takes every second pixel, so the
    // bound is loose. It catches a picture that is shifted, flipped or missing a strip, not small
    // differences.
    EXPECT_GE(Psnr(ours.data(), halved.data(), ours.size()), 15.0);
    host::vrpixDispose(pixels);
}

TEST_F(TrevaneTest, AFrameThatCannotBeReadLeavesTheDestination) {
    std::vector<uint8_t> bytes = Bytes(RawAvi());
    const long idx1 = ChunkAt(bytes, "idx1");
    ASSERT_GT(idx1, 0);
    // The index entry of frame 2 (entries of video and audio alternate): its chunk past the file's end.
    long entry = -1;
    // The counter goes up only for entries named 00dc, because the name is compared first. The
    // entry seen when two have gone before is therefore that of frame 2.
    int videoEntries = 0;
    for (long at = idx1 + 8; at + 16 <= long(bytes.size()); at += 16)
        if (std::memcmp(bytes.data() + at, "00dc", 4) == 0 && videoEntries++ == 2) entry = at;
    ASSERT_GT(entry, 0);
    // An index entry has four words: name, flags, offset and size. Byte 8 is the offset, and the
    // new one lies far beyond this small file.
    vfw::PutLe32(bytes.data() + entry + 8, 0x7FFFFF00);
    WriteFile("badindex.avi", bytes);
    OpenFile& file = Described("badindex.avi");
    host::Vrpix* pixels = host::vrpixNew(64, 48);
    // The fill makes an untouched buffer recognisable: byte 100 must still be 0x5A after the
    // failed read and must differ after the good one.
    std::memset(host::vrpixGetPixels(pixels), 0x5A, 64 * 48 * 4);
    // The request is answered with success although nothing was drawn, so a caller cannot learn of
    // the failure from the answer.
    EXPECT_EQ(Frame(file, pixels, 2, {0, 0, 64, 48}), host::kImportOk);
    EXPECT_EQ(host::vrpixGetPixels(pixels)[100], 0x5A);
    // The next frame is drawn as usual, so one bad entry does not spoil the file for later
    // requests.
    EXPECT_EQ(Frame(file, pixels, 3, {0, 0, 64, 48}), host::kImportOk);
    EXPECT_NE(host::vrpixGetPixels(pixels)[100], 0x5A);
    // Without private data nothing is drawn; without a host buffer, 4; without a frame duration, 1.
    host::ImportFrameRec request{};
    EXPECT_EQ(Call(host::ImportSel_ImportFrame, nullptr, &request), host::kImportOk);
    request.privateData = file.info.privateData;
    // The duration is still 0 at this point too, yet the answer is the one for the missing buffer,
    // so the buffer is checked first.
    EXPECT_EQ(Call(host::ImportSel_ImportFrame, reinterpret_cast<void*>(file.cell), &request),
              host::kImportNoMemory);
    request.pixelBuffer = pixels;
    request.frameDuration = 0;
    EXPECT_EQ(Call(host::ImportSel_ImportFrame, reinterpret_cast<void*>(file.cell), &request),
              host::kImportNothing);
    host::vrpixDispose(pixels);
}

TEST_F(TrevaneTest, StoredFramesAreHandedOutForSmartRendering) {
    const std::string path =
        Make("gop.avi", "-f lavfi -i testsrc=size=96x64:rate=25 -t 1 -c:v mpeg4 -g 5 -bf 0");
    ASSERT_FALSE(path.empty());
    OpenFile& file = Described("gop.avi");
    // A key picture comes every five and there are none that refer forward, so the keys are 0, 5,
    // 10 and so on. Frame 7 is thus a delta picture whose key is 5.
    host::ImportCompressedFrameRequest request{file.cell, file.info.privateData, 7};
    host::ImportCompressedFrameRec frame{};
    ASSERT_EQ(Call(host::ImportSel_GetCompressedFrame, &request, &frame), host::kImportOk);
    EXPECT_EQ(frame.isDelta, 1);
    EXPECT_EQ(frame.keyFrame, 5);
    EXPECT_GT(frame.size, 0);
    ASSERT_NE(frame.format, nullptr);
    // The format is a block of 40 bytes, the size of a plain bitmap header, with the compression
    // at byte 16. It is allocated for the caller, who gives it back through the dispose selector.
    EXPECT_EQ(host::MqGetPtrSize(frame.format), 40);
    EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(frame.format) + 16, "FMP4", 4), 0);
    EXPECT_EQ(Call(host::ImportSel_DisposeCompressedFrame, frame.format, nullptr), host::kImportOk);
    // The count is taken after the first block has been given back, so the comparison below covers
    // the raw frame's block alone.
    const uint32_t pointers = host::LiveHostPointers();
    host::ImportRawFrameRequest raw{file.cell, file.info.privateData, 5};
    void* block = nullptr;
    ASSERT_EQ(Call(host::ImportSel_ReadRawFrame, &raw, &block), host::kImportOk);
    const std::vector<uint8_t> bytes = Bytes(path);
    const std::vector<long> chunks = DataChunks(bytes, "00dc");
    // The block holds the chunk's data without its 8-byte header, and its length must equal the
    // size stored before the data. That is asserted first, as the comparison below relies on it.
    ASSERT_EQ(host::MqGetPtrSize(block), int32_t(vfw::Le32(bytes.data() + chunks[5] - 4)));
    EXPECT_EQ(std::memcmp(block, bytes.data() + chunks[5], size_t(host::MqGetPtrSize(block))), 0);
    EXPECT_EQ(Call(host::ImportSel_DisposeRawFrame, block, nullptr), host::kImportOk);
    EXPECT_EQ(host::LiveHostPointers(), pointers);
    // The file has frames 0 to 24, so 25 is the first one past the end.
    raw.frame = 25;
    EXPECT_EQ(Call(host::ImportSel_ReadRawFrame, &raw, &block), host::kImportNothing);
    raw.privateData = nullptr;
    EXPECT_EQ(Call(host::ImportSel_ReadRawFrame, &raw, &block), host::kImportNothing);
}

TEST_F(TrevaneTest, TimeTextsAreCutToTheirFieldsAndMetadataKeysSwapped) {
    OpenFile& file = Described("raw.avi");
    host::ImportTimeInfoRec texts{};
    texts.privateData = file.info.privateData;
    // Four of the fields are filled to their last byte with no terminator, so the importer has to
    // cut them itself and may not look for a zero.
    std::memset(texts.timeText, 'a', sizeof texts.timeText);
    std::memset(texts.startTimecode, 'b', sizeof texts.startTimecode);
    std::memcpy(texts.reelText, "Reel", 5);
    std::memset(texts.reelName, 'd', sizeof texts.reelName);
    std::memset(texts.comment, 'e', sizeof texts.comment);
    ASSERT_EQ(Call(host::ImportSel_SetTimeInfo, reinterpret_cast<void*>(file.cell), &texts), host::kImportOk);
    host::ImportTimeInfoRec back{};
    back.privateData = file.info.privateData;
    ASSERT_EQ(Call(host::ImportSel_GetTimeInfo, reinterpret_cast<void*>(file.cell), &back), host::kImportOk);
    // The overfull texts come back cut to 17, 39 and 255 characters with a terminator, while the
    // short one returns whole. Building a string from each field relies on that terminator.
    EXPECT_EQ(std::string(back.timeText), std::string(17, 'a'));
    EXPECT_EQ(std::string(back.startTimecode), std::string(17, 'b'));
    EXPECT_STREQ(back.reelText, "Reel");
    EXPECT_EQ(std::string(back.reelName), std::string(39, 'd'));
    EXPECT_EQ(std::string(back.comment), std::string(255, 'e'));
    back.privateData = nullptr;
    EXPECT_EQ(Call(host::ImportSel_GetTimeInfo, reinterpret_cast<void*>(file.cell), &back),
              host::kImportNothing);

    host::ImportMetaDataRec item{};
    item.privateData = file.info.privateData;
    item.key = host::FourCC('I', 'N', 'A', 'M');
    item.data = const_cast<char*>("Clip name");
    // The size counts the nine letters without the closing zero.
    item.size = 9;
    ASSERT_EQ(Call(host::ImportSel_SetMetaData, reinterpret_cast<void*>(file.cell), &item), host::kImportOk);
    // The library keeps the key with its first character in the lowest byte.
    host::AviHandle avi = nullptr;
    // The file is opened through the library itself, next to the importer, to see under which key
    // the text was really stored.
    ASSERT_EQ(host::aviOpen(&avi, file.cell, 0), 0);
    int32_t size = 0;
    // Without a buffer the call only reports the size, which is enough to show that the key was
    // found.
    EXPECT_EQ(host::vfwGetMetaData(avi, vfw::Fcc('I', 'N', 'A', 'M'), nullptr, &size), 0);
    EXPECT_EQ(size, 9);
    host::aviClose(avi);
    char name[16] = {};
    item.data = name;
    // Four bytes cannot take the nine-letter text, which must be refused and not cut.
    item.size = 4;
    EXPECT_EQ(Call(host::ImportSel_GetMetaData, reinterpret_cast<void*>(file.cell), &item),
              host::kImportBufferTooSmall);
    item.size = int32_t(sizeof name);
    ASSERT_EQ(Call(host::ImportSel_GetMetaData, reinterpret_cast<void*>(file.cell), &item), host::kImportOk);
    EXPECT_STREQ(name, "Clip name");
    // A missing private record gets the same answer as a short buffer, so a caller cannot tell the
    // two apart by it.
    item.privateData = nullptr;
    EXPECT_EQ(Call(host::ImportSel_GetMetaData, reinterpret_cast<void*>(file.cell), &item),
              host::kImportBufferTooSmall);
}

TEST_F(TrevaneTest, AnalysisIsWordedByTheStringTable) {
    OpenFile& file = Described("dv.avi");
    // The buffer is filled with letters, so the text ends where it should only if the importer
    // writes the terminator itself.
    std::vector<char> text(host::kAnalysisTextBytes, 'x');
    host::ImportAnalysisRec request{};
    request.privateData = file.info.privateData;
    request.text = text.data();
    ASSERT_EQ(Call(host::ImportSel_FileAnalysis, reinterpret_cast<void*>(file.cell), &request),
              host::kImportOk);
    const std::string report(text.data());
    char16_t wide[4096] = {};
    ASSERT_GT(win32::MultiByteToWideChar(936, report.c_str(), -1, wide, 4096), 0);
    const std::u16string words(wide);
    // Position 0 means that the report begins with this heading; the other phrases may stand
    // anywhere in it.
    EXPECT_EQ(words.find(u"AVI 文件详情:\r\n"), 0u);
    EXPECT_NE(words.find(u"包含 1 视频轨道和 1 音频。\r\n"), std::u16string::npos);
    EXPECT_NE(words.find(u"帧大小 720 x 480\r\n"), std::u16string::npos);
    // Each DV picture stands on its own, so all 15 count as key frames.
    EXPECT_NE(words.find(u"15 关键帧。"), std::u16string::npos);
}

// A sound header at the ends of its fields' ranges (length and sample size 0xFFFFFFFF, the largest
// scale over a rate of 1): the report gives the size and the length those fields make, the length held
// at the longest time 64 bits of milliseconds give.
TEST_F(TrevaneTest, AnalysisOfASoundHeaderAtItsLargestTellsWhatItsFieldsMake) {
    std::vector<uint8_t> bytes = Bytes(RawAvi());
    // The second stream header is the sound's. Its length stands at byte 32 and its sample size at
    // byte 44, after the scale and rate.
    const long audioStrh = ChunkAt(bytes, "strh", 1);
    ASSERT_GT(audioStrh, 0);
    vfw::PutLe32(bytes.data() + audioStrh + 8 + 20, 0xFFFFFFFF); // scale
    vfw::PutLe32(bytes.data() + audioStrh + 8 + 24, 1);          // rate
    vfw::PutLe32(bytes.data() + audioStrh + 8 + 32, 0xFFFFFFFF); // length
    vfw::PutLe32(bytes.data() + audioStrh + 8 + 44, 0xFFFFFFFF); // sample size
    WriteFile("largest-sound.avi", bytes);
    // The file is opened directly because Described would also check the answer to the
    // description, which this test leaves open. It therefore has to be closed by hand at the end.
    auto file = Open(*testHost_, 0, "largest-sound.avi", kAviv);
    ASSERT_EQ(file->opened, host::kImportOk);
    std::vector<char> text(host::kAnalysisTextBytes, 'x');
    host::ImportAnalysisRec request{};
    request.privateData = file->info.privateData;
    request.text = text.data();
    ASSERT_EQ(Call(host::ImportSel_FileAnalysis, reinterpret_cast<void*>(file->cell), &request),
              host::kImportOk);
    const std::string report(text.data());
    // Length times sample size is (2^32 - 1) squared, or 2^64 - 2^33 + 1 bytes. Divided by
    // 1,048,576 that is 2^44 - 2^13 = 17,592,186,036,224, which needs unsigned 64-bit arithmetic
    // all the way.
    EXPECT_NE(report.find("17592186036224.0 "), std::string::npos) << report;
    // Length times scale over a rate of 1 is about 1.8 × 10^19 seconds, and a thousand times that
    // passes 64 bits. It is held at 2^64 - 1 milliseconds, 18,446,744,073,709,551,615, which makes
    // 5,124,095,576,030 hours, 25 minutes and 51.615 seconds.
    EXPECT_NE(report.find("5124095576030:25:51.615"), std::string::npos) << report;
    Close(*testHost_, 0, *file);
}

TEST_F(TrevaneTest, ReleaseClosesTheFilesAndTheNextRequestReopens) {
    OpenFile& file = Described("raw.avi");
    host::ImportFileInfoRec info = file.info;
    intptr_t cell = file.cell;
    // A copy of the cell is released, so the -1 is written to the copy. The private data must
    // outlive the release, because the read below uses it again.
    ASSERT_EQ(Call(host::ImportSel_ReleaseFile, &cell, info.privateData), host::kImportOk);
    EXPECT_EQ(cell, -1);
    // The host opens the file again and reads on with the kept private data.
    ASSERT_EQ(Call(host::ImportSel_OpenFile, &file.cell, &file.record), host::kImportOk);
    int32_t answer = -1;
    const auto out = Audio(*testHost_, 0, file, 0, 10, &answer);
    EXPECT_EQ(answer, host::kImportOk);
    // Closing a file never described still closes its system file.
    intptr_t bare = 0;
    host::ImportFileRec record = testHost_->FileRecord("M:\\raw.avi", kAviv);
    ASSERT_EQ(Call(host::ImportSel_OpenFile, &bare, &record), host::kImportOk);
    // There is no private data to pass for a file that was never described. The cell must still
    // come back as -1.
    EXPECT_EQ(Call(host::ImportSel_CloseFile, &bare, nullptr), host::kImportOk);
    EXPECT_EQ(bare, -1);
    record = testHost_->FileRecord("M:\\missing.avi", kAviv);
    EXPECT_EQ(Call(host::ImportSel_OpenFile, &bare, &record), host::kImportLibraryError);
}

TEST_F(TrevaneTest, DamagedFilesGetTheirAnswers) {
    const std::vector<uint8_t> raw = Bytes(RawAvi());
    // The offsets are found once in the undamaged bytes. They hold for each row because each
    // damages a fresh copy, and the changes are written in place without moving any chunk.
    const long videoStrh = ChunkAt(raw, "strh");
    const long videoStrf = ChunkAt(raw, "strf");
    const long audioStrf = ChunkAt(raw, "strf", 1);
    struct Row {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        int32_t answer;
    };
    const std::vector<Row> rows = {
        {"cut", [](std::vector<uint8_t>& b) { b.resize(100); }, host::kImportLibraryError},
        {"notriff", [](std::vector<uint8_t>& b) { std::memcpy(b.data(), "RIFX", 4); },
         host::kImportLibraryError},
        {"zeroscale", [&](std::vector<uint8_t>& b) { vfw::PutLe32(b.data() + videoStrh + 8 + 20, 0); },
         host::kImportLibraryError},
        {"zerorate", [&](std::vector<uint8_t>& b) { vfw::PutLe32(b.data() + videoStrh + 8 + 24, 0); },
         host::kImportLibraryError},
        {"zerolength", [&](std::vector<uint8_t>& b) { vfw::PutLe32(b.data() + videoStrh + 8 + 32, 0); },
         host::kImportLibraryError},
        {"bigheader", [&](std::vector<uint8_t>& b) { vfw::PutLe32(b.data() + videoStrf + 8, 2000); },
         host::kImportLibraryError},
        {"nochannels", [&](std::vector<uint8_t>& b) { vfw::PutLe16(b.data() + audioStrf + 8 + 2, 0); },
         host::kImportLibraryError},
        {"fourbits",
         [&](std::vector<uint8_t>& b) {
             // Format tag 1 is plain PCM and byte 14 holds the bits a sample, so this row asks for
             // uncompressed sound of 4 bits.
             vfw::PutLe16(b.data() + audioStrf + 8, 1);
             vfw::PutLe16(b.data() + audioStrf + 8 + 14, 4);
         },
         host::kImportLibraryError},
        {"subformat", [&](std::vector<uint8_t>& b) { b[size_t(audioStrf) + 8 + 24] = 0x7F; },
         host::kImportLibraryError},
        {"extrasize", [&](std::vector<uint8_t>& b) { vfw::PutLe16(b.data() + audioStrf + 8 + 16, 300); },
         host::kImportLibraryError},
        {"maskbits",
         [&](std::vector<uint8_t>& b) { vfw::PutLe32(b.data() + audioStrf + 8 + 20, 0xFFFFFFFF); },
         host::kImportOk},
        // A compressed sound's format of 16 bytes, without the extra-bytes count the compression manager
        // reads (it once read past the stored format).
        {"shortformat",
         [&](std::vector<uint8_t>& b) {
             vfw::PutLe16(b.data() + audioStrf + 8, 0x11); // IMA ADPCM
             // Only the size in the chunk's header is made smaller. The bytes behind it stay where
             // they are, so the format now ends before its extra-bytes count at byte 16.
             vfw::PutLe32(b.data() + audioStrf + 4, 16);
         },
         host::kImportCodecMissing},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> bytes = raw;
        row.damage(bytes);
        const std::string name = std::string("damaged-") + row.name + ".avi";
        WriteFile(name, bytes);
        auto file = Open(*testHost_, 0, name, kAviv);
        // Opening succeeds for each row, even the one cut to 100 bytes: the damage is answered
        // when the file is described.
        ASSERT_EQ(file->opened, host::kImportOk);
        EXPECT_EQ(file->described, row.answer);
        if (row.answer == host::kImportOk) {
            int32_t answer = -1;
            // A channel mask with all bits set is accepted, so a read is tried as well, in case
            // the mask does its harm only when channels are put in order.
            Audio(*testHost_, 0, *file, 0, 100, &answer);
            EXPECT_EQ(answer, host::kImportOk);
        } else if (row.answer == host::kImportCodecMissing) {
            EXPECT_NE(file->info.privateData, nullptr); // described all the same
        } else {
            // A refused file leaves no private data behind, so the host has nothing to pass to
            // later requests or to release.
            EXPECT_EQ(file->info.privateData, nullptr);
        }
        // These files are not in the fixture's list, so each is closed here, whether it was
        // described or refused.
        Close(*testHost_, 0, *file);
    }
}

} // namespace
} // namespace importers::testing
