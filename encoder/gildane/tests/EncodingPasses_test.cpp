// Tests of the codec's encoding passes over the encoder library's module: the pass helpers, the
// reported failure of a refused record, frames refused by write sample, and real one- and
// two-pass encodes judged by ffprobe and a strict ffmpeg decode (chapter frames as I pictures
// opening closed GOPs, statistics files reused and removed, index positions at the headers,
// previews delivered).
#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "encoder/gildane/codec/CodecObject.h"
#include "encoder/gildane/codec/EncodingPass.h"
#include "encoder/gildane/codec/FrameFormat.h"
#include "encoder/gildane/tests/GildaneTestServices.h"
#include "outside/encoder-framework/CodecMarkers.h"
#include "outside/vivezudadev/EncoderLibrary.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace gildane {
namespace {

using namespace Tondrel;
using namespace testing_services;
namespace fs = std::filesystem;
namespace vz = vivezudadev;

constexpr uint32_t kWidth = 720;
constexpr uint32_t kHeight = 480;
// Passes longer than this start again at the first frame, which keeps the source at 720 x 480 x 4
// x 12 = 16,588,800 bytes.
constexpr uint32_t kDistinctFrames = 12;

// Runs the command through the shell and returns what it wrote to standard output. The exit status
// is dropped, and a pipe that can't be opened also gives an empty text, so callers for whom empty
// means success must check the status separately.
std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
        ::pclose(pipe);
    }
    return output;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return streamrest::ReadRest(in);
}

// The preview callback is a plain function without an object, so its results live in globals.
// Atomics keep them right whichever thread delivers a preview. SetUp resets the count but not the
// byte size, which holds the latest preview's.
std::atomic<int> g_previews{0};
std::atomic<uint32_t> g_previewBytes{0};
void CountPreview(uint32_t, const uint8_t*, uint32_t count, uintptr_t) {
    ++g_previews;
    g_previewBytes = count;
}

// At 25 fps, form 0 counts milliseconds: 40 ms is frame 1, 19 ms is still frame 0. Form 1 counts
// 100 ns units and cuts off: 0.3999999 s is 9.99 frames and gives 9. Form 2 is hours, minutes,
// seconds and milliseconds and rounds: 62.5 s is 1562.5 frames and gives 1563. Form 3 is the frame
// number itself, and its second value is ignored.
TEST(EncodingPassHelpers, FrameNumbersOfEachTimeCodeForm) {
    struct Case {
        uint32_t form;
        uint32_t values[4];
        uint32_t frame;
    } cases[] = {
        {0, {40, 0, 0, 0}, 1},     {0, {19, 0, 0, 0}, 0},  {1, {3999999, 0, 0, 0}, 9},
        {2, {0, 1, 2, 500}, 1563}, {3, {77, 5, 0, 0}, 77},
    };
    for (const Case& row : cases) EXPECT_EQ(PassFrame(row.values, row.form, 25.0f), row.frame) << row.form;
}

TEST(EncodingPassHelpers, MessagePathAndPixelFormat) {
    EXPECT_EQ(FormatCode("code = 0x%x.", 0x20003), "code = 0x20003.");
    // A text with some other placeholder comes back unchanged instead of being used as a format
    // for a number.
    EXPECT_EQ(FormatCode("no code %s", 5), "no code %s");
    EXPECT_EQ(StatisticsPath("C:\\Temp", "D:\\out\\movie.m2v"), "C:\\Temp\\1movie");
    // A folder that ends in a backslash gets no second one, and just the last extension is
    // removed, so "movie.part" keeps its dot.
    EXPECT_EQ(StatisticsPath("C:\\Temp\\", "movie.part.m2v"), "C:\\Temp\\1movie.part");
    const std::pair<uint32_t, const char*> rows[] = {{32, "BGR3"},   {128, "BGR4"},     {1024, "BGR4"},
                                                     {2048, "I420"}, {0x10000, "UYVY"}, {0x40000, "YV12"},
                                                     {8192, "YV12"}};
    for (const auto& [space, code] : rows) {
        // Copies the four characters with a terminator, to form the code from a text of exactly
        // that length.
        const char text[5] = {code[0], code[1], code[2], code[3], 0};
        EXPECT_EQ(FourCCOfColourSpace(space), vz::FourCC(text)) << space;
    }
    // A colour space without a code gives 0.
    EXPECT_EQ(FourCCOfColourSpace(4), 0u);
}

// Gives each test a codec of its own, a scratch folder and a Path that leads to the chosen encoder
// library. The helpers describe the input, run passes and judge the output with external tools.
class EncodingPassesTest : public GildaneTest {
protected:
    void SetUp() override {
        GildaneTest::SetUp();
        g_previews = 0;
        savedPath_ = win32::EnvironmentValue("Path");
        // The library's folder goes to the front of Path, so the codec meets this module before
        // another of the same name. LibraryFile is virtual and is asked here, not in a
        // constructor, so a derived fixture's choice takes effect.
        const std::string folder = win32::HostPathToDriveC(fs::path(LibraryFile()).parent_path().string());
        win32::SetEnvironmentVariableA("Path", (folder + ";" + savedPath_).c_str());
        folder_ = fs::temp_directory_path() /
                  ("gildane-passes-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                   "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run with the same seed has the same folder name, so files of an interrupted run could
        // otherwise be taken for new output.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The wrapper records reported errors in errors_. The codec uses it for as long as it
        // exists, so TearDown releases the codec first and deletes the wrapper afterwards.
        wrapped_ = new ServicesWithKeptErrors(services_, &errors_);
        codec_ = NewObject<CCodecObject>(wrapped_, nullptr);
        ASSERT_NE(codec_, nullptr);
        ASSERT_EQ(codec_->Initialise(), kVOk);
    }
    void TearDown() override {
        if (codec_ != nullptr) {
            // The fixture's reference must be the last one. Another count means that a test or the
            // codec kept a reference.
            EXPECT_EQ(codec_->Release(), 0u);
        }
        delete wrapped_;
        win32::SetEnvironmentVariableA("Path", savedPath_.c_str());
        // The files go after the codec, which may hold them open until its release.
        fs::remove_all(folder_);
        GildaneTest::TearDown();
    }
    // The encoder library module the codec finds first.
    virtual std::string LibraryFile() const { return MPGVOUT_FILE; }
    std::u16string WindowsPath(const std::string& name) const {
        const std::string path = win32::HostPathToDriveC((folder_ / name).string());
        // Widens byte by byte, which is right for ASCII paths.
        return std::u16string(path.begin(), path.end());
    }
    // The input (720 x 480 BGRA at the rate given) and the output and index files.
    void Describe(float rate) {
        IVInputProps* props = nullptr;
        ASSERT_EQ(codec_->GetInputProps(kMediaVideo, 0, &props), kVOk);
        ASSERT_EQ(props->SetVideoFrameSize(kWidth, kHeight), kVOk);
        ASSERT_EQ(props->SetColorSpace(kColourBgra32), kVOk);
        ASSERT_EQ(props->SetVideoFrameRate(rate), kVOk);
        props->Release();
        ASSERT_EQ(codec_->SetOutputPath(WindowsPath(movie_ + ".m2v").c_str()), kVOk);
        ASSERT_EQ(codec_->SetIndexPath(WindowsPath(movie_ + ".xml").c_str()), kVOk);
    }
    // Describe, and the source frames made by ffmpeg.
    void Prepare(float rate) {
        Describe(rate);
        const fs::path raw = folder_ / "source.raw";
        // The same frames for every test: made by ffmpeg once per run.
        int status = -1;
        std::string said;
        // Runs the command when the raw file has not been made yet in this run; status and said
        // report how that went.
        outsidetool::MadeOnce(
            "ffmpeg -v error -threads 1 -f lavfi -i testsrc=size=720x480:rate=25 -frames:v " +
                std::to_string(kDistinctFrames) + " -pix_fmt bgra -f rawvideo -threads 1",
            raw, &status, &said);
        ASSERT_EQ(status, 0) << "ffmpeg must be installed: " << said;
        frames_ = ReadFile(raw);
        // Pass computes addresses inside this buffer without checking them, so a short file must
        // stop the test here.
        ASSERT_EQ(frames_.size(), size_t{kWidth} * kHeight * 4 * kDistinctFrames);
    }
    // Finds key 27 in the settings tree and selects the value through its list interface. Every
    // call hands out a reference, which is released as soon as the next object is in hand. Tests
    // that skip this helper run with the tree's default of two passes.
    void SelectPasses(uint32_t passes) {
        IVUnknown* root = nullptr;
        ASSERT_EQ(codec_->GetSettingsRoot(&root), kVOk);
        IVProperty* property = nullptr;
        ASSERT_EQ(static_cast<IVPropertyCollection*>(root)->FindByKey(27, &property), kVOk);
        root->Release();
        void* out = nullptr;
        ASSERT_EQ(property->QueryInterface(kIID_IVListProperty, &out), kVOk);
        property->Release();
        ASSERT_EQ(static_cast<IVListProperty*>(out)->SelectValue(passes), kVOk);
        static_cast<IVListProperty*>(out)->Release();
    }
    // One pass of count frames, each with the chapter flag given.
    void Pass(uint32_t pass, uint32_t count, uint32_t flags) {
        ASSERT_EQ(codec_->BeginPass(pass), kVOk);
        const int32_t pitch = int32_t(kWidth * 4);
        for (uint32_t i = 0; i < count; ++i) {
            // Frame 12 is frame 0 again, and so on.
            const void* data = frames_.data() + size_t(i % kDistinctFrames) * kWidth * kHeight * 4;
            ASSERT_EQ(codec_->WriteSample(kMediaVideo, 0, &data, nullptr, &pitch, flags, TonvelTimeCode{}),
                      kVOk)
                << i;
        }
        ASSERT_EQ(codec_->EndPass(nullptr), kVOk);
    }
    // Picture types in display order, as ffprobe reads the output.
    std::string PictureTypes() const {
        // Prints one letter per frame and removes the separators, so the index in the returned
        // string is the frame's number in display order.
        return CommandOutput(
            "ffprobe -v error -select_streams v -show_entries frame=pict_type -of csv=p=0 '" +
            (folder_ / (movie_ + ".m2v")).string() + "' | tr -d ',\\n'");
    }
    void ExpectStrictDecode() const {
        const std::string command =
            "ffmpeg -v error -threads 1 -err_detect crccheck+bitstream+explode -xerror -i '" +
            (folder_ / (movie_ + ".m2v")).string() + "' -f null - 2>&1";
        // At this log level ffmpeg prints errors alone, so a good stream gives no output. The
        // command then runs again because CommandOutput does not pass on the exit status.
        EXPECT_EQ(CommandOutput(command), "");
        EXPECT_EQ(std::system((command + " >/dev/null").c_str()), 0);
    }
    std::vector<std::string> StatisticsFiles() const {
        std::vector<std::string> names;
        // Searches the folder shared with other processes. The leading 1 is what StatisticsPath
        // puts before the movie's name, and the process number in that name keeps other runs'
        // files out.
        for (const auto& entry : fs::directory_iterator(win32::PrivateTempHostFolder()))
            if (entry.path().filename().string().rfind("1" + movie_ + ".md", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    }

    KeptErrors errors_;
    ServicesWithKeptErrors* wrapped_ = nullptr;
    CCodecObject* codec_ = nullptr;
    std::string savedPath_;
    fs::path folder_;
    std::vector<uint8_t> frames_;
    // The output's name, of this process alone: the statistics files take it in the shared
    // temporary folder.
    const std::string movie_ = "movie" + std::to_string(::getpid());
};

TEST_F(EncodingPassesTest, RefusedRecordIsReportedWithString332) {
    // No input frame size: the library's check refuses the record.
    EXPECT_EQ(codec_->BeginPass(1), kVErrEncoderLibrary);
    // Exactly one report: the failure must not be announced again on its way out of BeginPass. The
    // message contains the library's code in hexadecimal, put in as by FormatCode.
    ASSERT_EQ(errors_.reports.size(), 1u);
    EXPECT_EQ(errors_.reports[0].code, kVErrEncoderLibrary);
    EXPECT_EQ(
        errors_.reports[0].message,
        u"Transcoding cannot progress due to one or more video parameters set in-correctly(error code = "
        u"0x20003). Please recheck the settings and try again.");
    // Ending a pass that failed to begin is allowed and succeeds.
    EXPECT_EQ(codec_->EndPass(nullptr), kVOk);
}

TEST_F(EncodingPassesTest, WriteSampleRefusesFramesItCannotTake) {
    // The array of planes is present here but its one entry is null; the first call passes no
    // array at all.
    const void* data = nullptr;
    const int32_t pitch = 0;
    EXPECT_EQ(codec_->WriteSample(kMediaVideo, 0, nullptr, nullptr, &pitch, 0, TonvelTimeCode{}),
              kVErrNullPointer);
    EXPECT_EQ(codec_->WriteSample(kMediaVideo, 0, &data, nullptr, &pitch, 0, TonvelTimeCode{}),
              kVErrEncoderLibrary)
        << "no pass begun";
    // No pass has begun here either, yet the answer is out of range: the media kind and the stream
    // number are checked before the state of the pass.
    EXPECT_EQ(codec_->WriteSample(2, 0, &data, nullptr, &pitch, 0, TonvelTimeCode{}), kVErrOutOfRange);
    EXPECT_EQ(codec_->WriteSample(kMediaVideo, 1, &data, nullptr, &pitch, 0, TonvelTimeCode{}),
              kVErrOutOfRange);
}

TEST_F(EncodingPassesTest, IndexFileThatCannotBeOpenedFailsThePassWithoutLeavingAnythingOpen) {
    // A complete description gets the pass beyond the library's check of the record, so that the
    // index file is what fails.
    Prepare(25.0f);
    SelectPasses(1);
    // The folder "missing" does not exist, and the codec is not expected to create it.
    ASSERT_EQ(codec_->SetIndexPath(WindowsPath("missing\\" + movie_ + ".xml").c_str()), kVOk);
    EXPECT_EQ(codec_->BeginPass(1), kVErrEncoderLibrary);
    // The instance and the output file opened so far stay until the codec goes; the fixture
    // checks that its end gives every block back.
    EXPECT_TRUE(fs::exists(folder_ / (movie_ + ".m2v")));
}

TEST_F(EncodingPassesTest, OnePassMarksChaptersAutomaticallyAndLeavesNoStatistics) {
    Prepare(25.0f);
    SelectPasses(1);
    // Compared with the list after the pass, so the test checks what this pass left and not
    // whether the folder was empty.
    const std::vector<std::string> before = StatisticsFiles();
    Pass(1, 30, 1);
    // Automatic marks at frames 9 and 21 (0.4 s, then at least 0.5 s later) start closed GOPs.
    const std::string types = PictureTypes();
    ASSERT_EQ(types.size(), 30u) << types;
    EXPECT_EQ(types[0], 'I');
    EXPECT_EQ(types[9], 'I') << types;
    EXPECT_EQ(types[21], 'I') << types;
    // Covers frames 1 to 8, and the next check frames 10 to 14. They show that a mark stays on its
    // own frame though every frame carries the chapter flag.
    EXPECT_EQ(types.substr(1, 8).find('I'), std::string::npos) << types;
    EXPECT_EQ(types.substr(10, 5).find('I'), std::string::npos) << types;
    EXPECT_EQ(StatisticsFiles(), before);
    ExpectStrictDecode();
}

TEST_F(EncodingPassesTest, TwoPassesWithAMarkerReuseTheStatisticsAndIndexTheHeaders) {
    Prepare(29.97f);
    std::u16string name = u"Chapter 2";
    TonvelTimelineObject marker;
    marker.kind = 1;
    marker.note = name.c_str();
    TonvelTimeCode at;
    // Form 3 takes the first value as a frame number, so the marker stands at frame 20 whatever
    // the rate.
    at.form = 3;
    at.values[0] = 20;
    IVUnknown* markers = nullptr;
    ASSERT_EQ(codec_->GetMarkerList(&markers), kVOk);
    ASSERT_EQ(static_cast<IVMarkerList*>(markers)->AddTimelineObject(&marker, at), kVOk);
    markers->Release();
    IVUnknown* format = nullptr;
    ASSERT_EQ(codec_->GetFrameFormat(&format), kVOk);
    ASSERT_EQ(static_cast<IVFrameFormat*>(format)->SetPreviewCallback(&CountPreview, 7), kVOk);
    format->Release();

    // Every frame carries the chapter flag here too, but the marker list is not empty, so the
    // flags must add no chapters.
    Pass(1, 36, 1);
    EXPECT_EQ(g_previews, 0) << "previews come from the last pass only";
    // The first pass leaves one statistics file for the second to read; the second removes it when
    // it is done.
    EXPECT_EQ(StatisticsFiles(), std::vector<std::string>{"1" + movie_ + ".md0"});
    Pass(2, 36, 1);
    EXPECT_TRUE(StatisticsFiles().empty());
    EXPECT_EQ(g_previews, 36);
    // A preview is a full frame of four bytes per pixel, 1,382,400 bytes.
    EXPECT_EQ(g_previewBytes, 4u * 720 * 480);

    const std::string streams = CommandOutput("ffprobe -v error -select_streams v -show_entries "
                                              "stream=codec_name,width,height,r_frame_rate,has_b_frames -of "
                                              "default=nw=1 '" +
                                              (folder_ / (movie_ + ".m2v")).string() + "'");
    for (const char* line : {"codec_name=mpeg2video\n", "width=720\n", "height=480\n",
                             "r_frame_rate=30000/1001\n", "has_b_frames=1\n"})
        EXPECT_NE(streams.find(line), std::string::npos) << line << streams;
    const std::string types = PictureTypes();
    ASSERT_EQ(types.size(), 36u) << types;
    EXPECT_EQ(types[20], 'I') << "the marker's frame: " << types;
    // Automatic marks at 29.97 fps would fall on frames 11 and 25: with markers frame flags add none.
    EXPECT_NE(types[11], 'I') << types;
    EXPECT_NE(types[25], 'I') << types;
    EXPECT_NE(types.find('B'), std::string::npos);
    ExpectStrictDecode();
    // The tree's DVD settings code interlaced pictures, top field first.
    const std::string fields =
        CommandOutput("ffprobe -v error -select_streams v -show_entries "
                      "frame=interlaced_frame,top_field_first -of csv=p=0 '" +
                      (folder_ / (movie_ + ".m2v")).string() + "' | tr -d ',' | grep . | sort -u");
    // Sorting without duplicates leaves one line when the frames agree, so a single frame coded
    // otherwise would add a second line.
    EXPECT_EQ(fields, "11\n") << "interlaced_frame and top_field_first";

    // Every GOP is closed, and every index position is the offset of a header in the file.
    const std::vector<uint8_t> video = ReadFile(folder_ / (movie_ + ".m2v"));
    int gops = 0;
    // Looks for the start code 00 00 01 B8 of an MPEG-2 GOP header. Adding 8 to i, rather than
    // subtracting it from the size, keeps the bound right for a file shorter than a header.
    for (size_t i = 0; i + 8 <= video.size(); ++i) {
        if (video[i] != 0 || video[i + 1] != 0 || video[i + 2] != 1 || video[i + 3] != 0xB8) continue;
        ++gops;
        // After the start code come 25 bits of time code and then the closed-GOP bit. Three bytes
        // hold 24 of them and the fourth byte's top bit the last, so the flag is the next bit,
        // 0x40.
        EXPECT_NE(video[i + 7] & 0x40, 0) << "open GOP at " << i;
    }
    // Without a lower limit the loop would also pass for a file in which it found no GOP.
    EXPECT_GE(gops, 3);
    std::ifstream index(folder_ / (movie_ + ".xml"));
    const std::string text(streamrest::ReadRest(index));
    const std::regex position("<Position>([0-9]+)</Position>");
    int units = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), position); it != std::sregex_iterator();
         ++it) {
        const size_t offset = std::stoull((*it)[1]);
        // Must stop the test, since the next lines read the video at this offset.
        ASSERT_LT(offset + 4, video.size());
        EXPECT_TRUE(video[offset] == 0 && video[offset + 1] == 0 && video[offset + 2] == 1 &&
                    (video[offset + 3] == 0xB3 || video[offset + 3] == 0xB8))
            << offset;
        ++units;
    }
    // The index has one position for each GOP, no more and no fewer. Code B3 is a sequence header
    // and B8 a GOP header; a position may point to either.
    EXPECT_EQ(units, gops);
    EXPECT_EQ(std::system(("xmllint --noout '" + (folder_ / (movie_ + ".xml")).string() + "'").c_str()), 0);
}

} // namespace
} // namespace gildane

namespace gildane {
namespace {

// The codec over the recording library: the option flags each pass starts the encoder with.
class RecordedPassesTest : public EncodingPassesTest {
protected:
    std::string LibraryFile() const override { return RECORDING_MPGVOUT_FILE; }
    void SetUp() override {
        // The base comes first because it sets Path and creates the codec through the LibraryFile
        // override. The module is then loaded here as well, to reach the functions that return
        // what the codec's passes recorded.
        EncodingPassesTest::SetUp();
        module_ = win32::LoadLibraryA(win32::HostPathToDriveC(RECORDING_MPGVOUT_FILE).c_str());
        ASSERT_NE(module_, nullptr);
        recorded_ = reinterpret_cast<const uint32_t* (*)(size_t*)>(
            win32::GetProcAddress(module_, "recorded_init_flags"));
        ASSERT_NE(recorded_, nullptr);
        // Describes the files without making source frames, since the picture content does not
        // matter to the recorded flags.
        Describe(25.0f);
    }
    void TearDown() override {
        // The codec goes before the fixture gives up its own hold on the library.
        EncodingPassesTest::TearDown();
        if (module_ != nullptr) win32::FreeLibrary(module_);
    }
    // Flags of the passes started since the last call.
    std::vector<uint32_t> NewFlags() {
        // The library returns its whole record each time. seen_ remembers how much was already
        // handed out: after one earlier entry and two new passes the count is 3, and entries 1 and
        // 2 are returned.
        size_t count = 0;
        const uint32_t* flags = recorded_(&count);
        std::vector<uint32_t> fresh(flags + seen_, flags + count);
        seen_ = count;
        return fresh;
    }
    void EmptyPass(uint32_t pass) {
        ASSERT_EQ(codec_->BeginPass(pass), kVOk);
        // One zeroed frame serves for the three samples.
        std::vector<uint8_t> frame(size_t{kWidth} * kHeight * 4);
        const void* data = frame.data();
        const int32_t pitch = int32_t(kWidth * 4);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(codec_->WriteSample(kMediaVideo, 0, &data, nullptr, &pitch, 0, TonvelTimeCode{}), kVOk);
        ASSERT_EQ(codec_->EndPass(nullptr), kVOk);
    }

    win32::HMODULE module_ = nullptr;
    const uint32_t* (*recorded_)(size_t*) = nullptr;
    size_t seen_ = 0;
};

TEST_F(RecordedPassesTest, OnePassStartsWithTheSettingAndTheChapterTable) {
    SelectPasses(1);
    // Drops whatever was recorded earlier, so that the next call returns the flags of this test's
    // pass alone.
    NewFlags();
    EmptyPass(1);
    // The automatic table is always given: its unfilled entries are not frame 0.
    EXPECT_EQ(NewFlags(), std::vector<uint32_t>{0x1010});
}

TEST_F(RecordedPassesTest, TwoPassesAddTheStatisticsAndTheSecondPassBits) {
    NewFlags();
    EmptyPass(1);
    EmptyPass(2);
    // Compared with the 0x1010 of a single pass, both passes add 0x900, and the second adds 0x600
    // as well: 0x1010 + 0x900 = 0x1910, and 0x1910 + 0x600 = 0x1F10.
    EXPECT_EQ(NewFlags(), (std::vector<uint32_t>{0x1910, 0x1F10}));
}

TEST_F(RecordedPassesTest, MarkersAtFrameZeroOnlyStillGiveTheTableEnd) {
    SelectPasses(1);
    TonvelTimelineObject marker;
    marker.kind = 1;
    TonvelTimeCode at;
    // The position's value is not set here, so the marker stands at frame 0. The flags must equal
    // those of a pass without markers.
    at.form = 3;
    IVUnknown* markers = nullptr;
    ASSERT_EQ(codec_->GetMarkerList(&markers), kVOk);
    EXPECT_EQ(static_cast<IVMarkerList*>(markers)->AddTimelineObject(&marker, at), kVOk);
    markers->Release();
    NewFlags();
    EmptyPass(1);
    EXPECT_EQ(NewFlags(), std::vector<uint32_t>{0x1010});
}

} // namespace
} // namespace gildane

namespace gildane {
namespace {

TEST_F(RecordedPassesTest, FirstDurationMarkerAtPositionZeroGivesTheStartFrame) {
    SelectPasses(1);
    IVUnknown* unknown = nullptr;
    ASSERT_EQ(codec_->GetMarkerList(&unknown), kVOk);
    auto* markers = static_cast<IVMarkerList*>(unknown);
    // Its own time code (the record's second time) is the start: 2 s at 25 fps. A later one, or
    // one not at position 0, counts for nothing.
    const auto add = [&](uint32_t kind, uint32_t positionMs, uint32_t startMs) {
        TonvelTimelineObject marker;
        marker.kind = kind;
        // Form 0 counts milliseconds, as in the helper tests above.
        marker.secondTime.form = 0;
        marker.secondTime.values[0] = startMs;
        TonvelTimeCode position;
        position.values[0] = positionMs;
        EXPECT_EQ(markers->AddTimelineObject(&marker, position), kVOk);
    };
    // The four starts differ so that the result names the marker it came from: at 25 fps they
    // would give frames 100, 75, 50 and 25. The first is not at position zero, the second is of
    // another kind, the third counts, and the fourth comes too late.
    add(8, 40, 4000);
    add(1, 0, 3000);
    add(8, 0, 2000);
    add(8, 0, 1000);
    markers->Release();
    const auto starts = reinterpret_cast<const uint32_t* (*)(size_t*)>(
        win32::GetProcAddress(module_, "recorded_start_frames"));
    ASSERT_NE(starts, nullptr);
    size_t before = 0;
    // Takes the count before the pass, because the record may already have entries; the pass must
    // add exactly one, found at index before.
    starts(&before);
    EmptyPass(1);
    size_t count = 0;
    const uint32_t* frames = starts(&count);
    ASSERT_EQ(count, before + 1);
    EXPECT_EQ(frames[before], 50u);
}

} // namespace
} // namespace gildane
