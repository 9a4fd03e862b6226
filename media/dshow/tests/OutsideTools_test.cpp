// The filter libraries against what outside tools make and read: ffmpeg's DV frames carry the title
// time codes and recording dates and times the device-control filter reads, and two recordings one
// after the other make the recording gap it looks for; DV frames that the AvSource filter delivers into
// the dump filter make a DV file that ffprobe counts at the frame rate of its system and ffmpeg
// decodes without an error.
#include "media/dshow/shared/DvSubcode.h"
#include "media/dshow/shared/FilterInterfaces.h"

#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "media/dshow/tests/FilterTesting.h"
#include "outside/dshow/AviWriting.h"
#include "outside/dshow/FileSink.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace media::dshow {
namespace {

namespace fs = std::filesystem;
using ::dshow::Ref;

// Checks the filter libraries against ffmpeg and ffprobe in both directions. FfmpegFrames has
// ffmpeg make a DV file with a given time code and recording time and cuts it into frames. Those
// frames are either read directly and played through the device-control filter, or handed by
// FrameReader to the AvSource filter, whose output goes to the dump filter or through WriteAvi
// into an AVI file. The written files land in a host folder mapped as drive W: and are then probed
// and decoded by the tools. Files live in one scratch folder per process, which helpers create on
// demand and remove again.
struct DvSystem {
    bool pal;
    const char* size;
    const char* rate;
    const char* pixels;
    size_t frameBytes;
};
// ffmpeg's DV encoder picks its profile by picture size and pixel format, so these must fit
// together: 4:1:1 for 525 lines, 4:2:0 for 625. A frame is 10 or 12 sequences of 12000 bytes,
// which gives 120000 and 144000.
constexpr DvSystem kNtsc{false, "720x480", "30000/1001", "yuv411p", 120000};
constexpr DvSystem kPal{true, "720x576", "25", "yuv420p", 144000};

// A folder of this process: runs of the program side by side (other build trees on one machine) each
// remove theirs when done, and a shared one went from under a run still writing into it.
fs::path Scratch() {
    const fs::path folder = fs::path(::testing::TempDir()) / ("dshow-outside-" + std::to_string(getpid()));
    // Succeeds when the folder is already there, and makes it anew after FfmpegFrames or a test
    // has removed it, so callers need not care about order.
    fs::create_directories(folder);
    return folder;
}

// Frames of a DV file that ffmpeg makes with the time code and recording time given; each kind made
// once per process.
std::vector<std::vector<uint8_t>> FfmpegFrames(const DvSystem& system, int frames,
                                               const std::string& timecode, const std::string& recorded) {
    // The name tells frame count and system but not time code or recording time. Two calls that
    // differ only in those use the same path, which works because the file is read and removed
    // before the function returns.
    const fs::path file =
        Scratch() / ("made-" + std::to_string(frames) + (system.pal ? "-pal" : "-ntsc") + ".dv");
    int status = -1;
    std::string output;
    outsidetool::MadeOnce(
        "ffmpeg -v error -y -threads 1 -f lavfi -i testsrc=size=" + std::string(system.size) +
            ":rate=" + system.rate + " -frames:v " + std::to_string(frames) + " -pix_fmt " + system.pixels +
            " -timecode '" + timecode + "' -metadata creation_time=" + recorded + " -f dv",
        file, &status, &output);
    // EXPECT and not ASSERT, because a fatal assertion needs a void function. After a failure the
    // function goes on and may return fewer frames than asked for.
    EXPECT_EQ(status, 0) << output; // a missing ffmpeg fails here
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes(streamrest::ReadRest(in));
    std::vector<std::vector<uint8_t>> split;
    // Cuts whole frames only; a shorter rest at the end is left out. Three PAL frames are 432000
    // bytes, cut at 0, 144000 and 288000.
    for (size_t at = 0; at + system.frameBytes <= bytes.size(); at += system.frameBytes)
        split.emplace_back(bytes.begin() + ptrdiff_t(at), bytes.begin() + ptrdiff_t(at + system.frameBytes));
    EXPECT_EQ(split.size(), size_t(frames));
    fs::remove(file);
    // The folder too once it is empty: a test of this program that uses nothing else of it may run last.
    std::error_code notEmpty;
    // With the error code argument a folder that still holds something is left alone without an
    // exception. That happens when a test has its "avi" or "dump" folder in it, mapped as W:.
    fs::remove(file.parent_path(), notEmpty);
    return split;
}

TEST(OutsideTools, FfmpegDvPacksReadAsTheirTimecodeAndRecordingTime) {
    struct Row {
        const DvSystem& system;
        const char* timecode;
        int32_t firstFrame;
        size_t titlePacks;
    };
    // The semicolon asks for drop-frame counting: ten minutes are 18000 numbers at 30 per second,
    // less 2 in nine of the ten minutes, which gives 17982. PAL drops none: 3600 s times 25 is
    // 90000.
    const Row rows[] = {{kNtsc, "00:10:00;00", 17982, 88}, {kPal, "01:00:00:00", 90000, 96}};
    for (const Row& row : rows) {
        const auto frames = FfmpegFrames(row.system, 3, row.timecode, "2004-02-28T23:59:59");
        ASSERT_EQ(frames.size(), 3u);
        for (size_t i = 0; i < frames.size(); ++i) {
            const DvSubcodeReader reader(frames[i].data(), frames[i].size());
            Timecode code;
            ASSERT_TRUE(reader.TitleTimecodeStrict(code)) << row.timecode;
            // The frames must count on without a hole, for NTSC 17982, 17983 and 17984.
            EXPECT_EQ(FrameNumber(code, !row.system.pal, !row.system.pal), row.firstFrame + int32_t(i));
            RecordingDate date;
            TimeOfDay time;
            ASSERT_TRUE(reader.RecordingDateValue(date));
            ASSERT_TRUE(reader.RecordingTimeValue(time));
            EXPECT_EQ(date, (RecordingDate{28, 2, 2004}));
            EXPECT_EQ(time, (TimeOfDay{23, 59, 59}));
            size_t titlePacks = 0;
            reader.ForEachPack([&](const uint8_t* pack) { titlePacks += pack[0] == 0x13 ? 1 : 0; });
            EXPECT_EQ(titlePacks, row.titlePacks);
        }
    }
}

// Two recordings one after the other through the device-control filter in mode 2.
TEST(OutsideTools, ConcatenatedRecordingsMakeARecordingGap) {
    struct Row {
        const char* second;
        int32_t edge, passedOfSecond;
    };
    // The first recording ends at 23:59:59 on 28 February 2004. A second one stamped 10:00:00 that
    // day lies earlier and makes an edge. One stamped midnight on the 29th, which exists in that
    // leap year, follows a second later and makes none. The title time code jumps from 10 to 20
    // minutes in both rows, so the jump alone is not taken for a gap.
    const Row rows[] = {{"2004-02-28T10:00:00", 1, 0}, {"2004-02-29T00:00:00", 0, 6}};
    testing::FilterLibrary library(PLUGIN_JOVRIN);
    for (const Row& row : rows) {
        auto frames = FfmpegFrames(kPal, 6, "00:10:00:00", "2004-02-28T23:59:59");
        auto later = FfmpegFrames(kPal, 6, "00:20:00:00", row.second);
        frames.insert(frames.end(), later.begin(), later.end());
        // A new filter for each row, so that no counts or recording times of the row before
        // remain; the library stays loaded around them.
        Ref<IJovrinControl> control;
        ASSERT_EQ(library.Create(kClsidJovrin, kIidIJovrinControl, control.OutVoid()), com::kSOk);
        ASSERT_EQ(control->SetMode(2, 0, 0, 0, 0), com::kSOk);
        Ref<::dshow::IBaseFilter> filter;
        ASSERT_EQ(control->QueryInterface(::dshow::kIidIBaseFilter, filter.OutVoid()), com::kSOk);
        testing::TestGraph graph;
        auto* source = new testing::PushSource(testing::DvType(), frames);
        auto* sink = new testing::CollectingSink();
        graph.Add(source, u"Source");
        graph.Add(filter.Get(), u"Jovrin");
        graph.Add(sink, u"Sink");
        ASSERT_EQ(graph.Connect(source, u"Output", filter.Get(), u"Input"), com::kSOk);
        ASSERT_EQ(graph.Connect(filter.Get(), u"Output", sink, u"Input"), com::kSOk);
        graph.RunToEnd();
        // Start at -1, which no row expects, so an edge of 0 must have been written by the call.
        int32_t edge = -1, still = -1, a = 0, b = 0;
        ASSERT_EQ(control->GetFrameInfo(&edge, &still, &a, &b), com::kSOk);
        EXPECT_EQ(edge, row.edge) << row.second;
        // The 1 is the sixth frame of the first recording, after its five dropped ones. With a gap
        // nothing of the second recording follows; without one all six frames do, seven in total.
        EXPECT_EQ(sink->Samples().size(), size_t(1 + row.passedOfSecond)) << row.second;
        source->Release();
        sink->Release();
    }
}

// Hands out the frames one by one, then says there are no more.
class FrameReader final : public IAvSourceDataReader {
public:
    explicit FrameReader(std::vector<std::vector<uint8_t>> frames) : frames_(std::move(frames)) {}
    int32_t Start() override { return 0; }
    int32_t Stop() override { return 0; }
    int32_t FillSample(::dshow::MediaSample* sample) override {
        // Tested before the index moves, so further calls after the end keep giving the same
        // answer.
        if (next_ == frames_.size()) return int32_t(0x80040209);
        const std::vector<uint8_t>& frame = frames_[next_++];
        uint8_t* bytes = nullptr;
        // A frame that does not fit is refused, never cut short, because half a DV frame would
        // shift all that follows in the file.
        if (sample->GetPointer(&bytes) != 0 || sample->GetSize() < int32_t(frame.size()))
            return int32_t(0x80004005);
        std::memcpy(bytes, frame.data(), frame.size());
        // Tells the filters downstream how many bytes count; the buffer itself may be larger than
        // the frame.
        return sample->SetActualDataLength(int32_t(frame.size()));
    }
    int32_t Unused() override { return -1; }

private:
    std::vector<std::vector<uint8_t>> frames_;
    // Index of the next frame to hand out, from 0 up to frames_.size(), where the stream ends.
    size_t next_ = 0;
};

TEST(OutsideTools, AvSourceIntoTheDumpFilterMakesADvFileFfmpegReads) {
    const fs::path folder = Scratch() / "dump";
    fs::create_directories(folder);
    win32::DriveConfig drive;
    // A path such as W:\played.dv given to a filter ends up as played.dv in this folder, where the
    // tools find it under its host path.
    drive.hostFolder = folder.string();
    ASSERT_TRUE(win32::MapDrive('W', drive));
    // Loaded before any filter is created and unloaded after the references in the loop are gone.
    testing::FilterLibrary wendrel(PLUGIN_WENDREL), sodrel(PLUGIN_SODREL);
    const GUID kClsidDump = com::GuidFromString("{36A5F770-FE4C-11CE-A8ED-00AA002FEAB5}");
    for (const DvSystem* system : {&kNtsc, &kPal}) {
        const auto frames = FfmpegFrames(*system, 12, "00:00:01:00", "2005-06-01T12:00:00");
        Ref<IAvSource> source;
        ASSERT_EQ(wendrel.Create(kClsidAvSource, kIidIAvSource, source.OutVoid()), com::kSOk);
        ::dshow::MediaType type = testing::DvType();
        type.subtype =
            ::dshow::Guid{0x64737664, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
        ASSERT_EQ(source->SetFormat(&type, int32_t(system->frameBytes)), com::kSOk);
        // The source is given only the address, so the reader has to stay alive until the graph
        // has finished.
        FrameReader reader(frames);
        ASSERT_EQ(source->SetDataReader(&reader), com::kSOk);
        Ref<::dshow::IFileSinkFilter> dump;
        ASSERT_EQ(sodrel.Create(kClsidDump, ::dshow::kIidIFileSinkFilter, dump.OutVoid()), com::kSOk);
        // Both systems write to this name in turn, so the checks of the PAL pass also rely on the
        // file being started afresh.
        ASSERT_EQ(dump->SetFileName(u"W:\\played.dv", nullptr), com::kSOk);
        Ref<::dshow::IBaseFilter> sourceFilter, dumpFilter;
        ASSERT_EQ(source->QueryInterface(::dshow::kIidIBaseFilter, sourceFilter.OutVoid()), com::kSOk);
        ASSERT_EQ(dump->QueryInterface(::dshow::kIidIBaseFilter, dumpFilter.OutVoid()), com::kSOk);
        {
            // In its own block, so that the run is over and the graph taken down before the tools
            // open the file.
            testing::TestGraph graph;
            graph.Add(sourceFilter.Get(), u"AvSource");
            graph.Add(dumpFilter.Get(), u"Dump");
            ASSERT_EQ(graph.Connect(sourceFilter.Get(), u"Output", dumpFilter.Get(), u"Input"), com::kSOk);
            graph.RunToEnd();
        }
        const std::string file = (folder / "played.dv").string();
        // -count_frames makes ffprobe decode the stream and fill nb_read_frames; a raw DV file has
        // no header that could state the number.
        const auto [probe, probed] = testing::RunTool(
            "ffprobe -v error -threads 1 -f dv -count_frames -select_streams v:0 -show_entries "
            "stream=codec_name,r_frame_rate,nb_read_frames -of default=nw=1 '" +
            file + "'");
        ASSERT_EQ(probed, 0) << probe;
        EXPECT_NE(probe.find("codec_name=dvvideo"), std::string::npos) << probe;
        // ffprobe prints rates as fractions, hence 25/1 here against the plain 25 given to ffmpeg.
        EXPECT_NE(probe.find(std::string("r_frame_rate=") + (system->pal ? "25/1" : "30000/1001")),
                  std::string::npos)
            << probe;
        EXPECT_NE(probe.find("nb_read_frames=12"), std::string::npos) << probe;
        // -xerror turns a decoding error into a failing exit status, where ffmpeg might otherwise
        // carry on and return 0. Its messages go to stderr, which 2>&1 brings into the text shown
        // on failure.
        const auto [decode, decoded] =
            testing::RunTool("ffmpeg -v error -xerror -threads 1 -f dv -i '" + file + "' -f null - 2>&1");
        EXPECT_EQ(decoded, 0) << decode;
    }
    win32::UnmapDrive('W');
    fs::remove_all(Scratch());
}

// What ffprobe reports of the first video stream of an AVI file, as "key=value" lines.
std::string ProbeAvi(const std::string& file) {
    // No -f option here, so ffprobe must recognise the AVI container from the file itself.
    const auto [probe, probed] =
        testing::RunTool("ffprobe -v error -threads 1 -count_frames -select_streams v:0 -show_entries "
                         "stream=codec_name,r_frame_rate,nb_read_frames,width,height -of default=nw=1 '" +
                         file + "'");
    EXPECT_EQ(probed, 0) << probe;
    return probe;
}

// Runs a source through the AVI Mux into the File Writer, which writes W:\<name>.
void WriteAvi(::dshow::IBaseFilter* source, const char16_t* output, const std::u16string& name) {
    // Returns void so that ASSERT can be used; a failed one ends only this helper and not the test
    // that called it.
    testing::TestGraph graph;
    Ref<::dshow::IBaseFilter> mux, writer;
    ASSERT_EQ(com::CoCreateInstance(::dshow::kClsidAviMux, nullptr, com::kClsctxInprocServer,
                                    ::dshow::kIidIBaseFilter, mux.OutVoid()),
              com::kSOk);
    ASSERT_EQ(com::CoCreateInstance(::dshow::kClsidFileWriter, nullptr, com::kClsctxInprocServer,
                                    ::dshow::kIidIBaseFilter, writer.OutVoid()),
              com::kSOk);
    Ref<::dshow::IFileSinkFilter2> sink;
    ASSERT_EQ(writer->QueryInterface(::dshow::kIidIFileSinkFilter2, sink.OutVoid()), com::kSOk);
    ASSERT_EQ(sink->SetFileName((u"W:\\" + name).c_str(), nullptr), com::kSOk);
    // The DV test writes played.avi twice, NTSC first. In this mode the PAL run replaces that
    // file.
    ASSERT_EQ(sink->SetMode(::dshow::kFileOverwrite), com::kSOk);
    Ref<::dshow::IConfigInterleaving> interleaving;
    ASSERT_EQ(mux->QueryInterface(::dshow::kIidIConfigInterleaving, interleaving.OutVoid()), com::kSOk);
    ASSERT_EQ(interleaving->put_Mode(::dshow::kInterleaveCapture), com::kSOk);
    graph.Add(source, u"Source");
    graph.Add(mux.Get(), u"AVI Mux");
    graph.Add(writer.Get(), u"File Writer");
    // The source's pin name is a parameter because it differs: "Output" on AvSource, "Generic" on
    // the generic source.
    ASSERT_EQ(graph.Connect(source, output, mux.Get(), u"Input 01"), com::kSOk);
    ASSERT_EQ(graph.Connect(mux.Get(), u"AVI Out", writer.Get(), u"in"), com::kSOk);
    graph.RunToEnd();
}

// Gives each test an empty "avi" folder as drive W:. GoogleTest runs TearDown after a failed
// assertion in the test too, so the mapping and the files do not reach the next test.
class AviOutput : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = Scratch() / "avi";
        fs::create_directories(folder_);
        win32::DriveConfig drive;
        drive.hostFolder = folder_.string();
        ASSERT_TRUE(win32::MapDrive('W', drive));
    }
    void TearDown() override {
        win32::UnmapDrive('W');
        fs::remove_all(Scratch());
    }
    fs::path folder_;
};

TEST_F(AviOutput, AvSourceThroughTheAviMuxReadsAsDvAtItsFrameRate) {
    testing::FilterLibrary wendrel(PLUGIN_WENDREL);
    for (const DvSystem* system : {&kNtsc, &kPal}) {
        const auto frames = FfmpegFrames(*system, 15, "00:00:01:00", "2005-06-01T12:00:00");
        Ref<IAvSource> source;
        ASSERT_EQ(wendrel.Create(kClsidAvSource, kIidIAvSource, source.OutVoid()), com::kSOk);
        ::dshow::MediaType type = testing::DvType();
        type.subtype = ::dshow::kSubtypeDvsd;
        ASSERT_EQ(source->SetFormat(&type, int32_t(system->frameBytes)), com::kSOk);
        FrameReader reader(frames);
        ASSERT_EQ(source->SetDataReader(&reader), com::kSOk);
        Ref<::dshow::IBaseFilter> filter;
        ASSERT_EQ(source->QueryInterface(::dshow::kIidIBaseFilter, filter.OutVoid()), com::kSOk);
        WriteAvi(filter.Get(), u"Output", u"played.avi");
        const std::string file = (folder_ / "played.avi").string();
        const std::string probe = ProbeAvi(file);
        EXPECT_NE(probe.find("codec_name=dvvideo"), std::string::npos) << probe;
        EXPECT_NE(probe.find(std::string("r_frame_rate=") + (system->pal ? "25/1" : "30000/1001")),
                  std::string::npos)
            << probe;
        EXPECT_NE(probe.find("nb_read_frames=15"), std::string::npos) << probe;
        const auto [decode, decoded] =
            testing::RunTool("ffmpeg -v error -xerror -threads 1 -i '" + file + "' -f null - 2>&1");
        EXPECT_EQ(decoded, 0) << decode;
    }
}

TEST_F(AviOutput, GenericSourceThroughTheAviMuxReadsAt15FramesPerSecond) {
    testing::FilterLibrary virdane(PLUGIN_VIRDANE);
    Ref<ISetSourceFormat> source;
    ASSERT_EQ(virdane.Create(kClsidGenericSource, kIidISetSourceFormat, source.OutVoid()), com::kSOk);
    gdi::BitmapInfoHeader header{};
    header.size = 40;
    header.width = 64;
    header.height = 48;
    header.planes = 1;
    header.bitCount = 24;
    // A row of 64 pixels is 192 bytes, already a multiple of 4 as bitmaps need, so no padding is
    // added: 9216 bytes in all.
    header.sizeImage = 64 * 48 * 3;
    ASSERT_EQ(source->SetFormats(&header, &::dshow::kSubtypeRGB24, 1), com::kSOk);
    struct Frames {
        int left = 30;
    } frames;
    ASSERT_EQ(source->SetCallback(
                  [](uint8_t* buffer, int32_t* length, void* user) -> int32_t {
                      auto* f = static_cast<Frames*>(user);
                      // Counts down before returning: calls 1 to 30 deliver a frame, and call 31
                      // finds 0 and returns 1, which ends the stream.
                      if (f->left-- == 0) return 1;
                      // The length comes in as the size of the buffer; left unchanged, it says
                      // that the whole buffer is filled.
                      std::memset(buffer, 0x80, size_t(*length));
                      return 0;
                  },
                  &frames),
              com::kSOk);
    Ref<::dshow::IBaseFilter> filter;
    ASSERT_EQ(source->QueryInterface(::dshow::kIidIBaseFilter, filter.OutVoid()), com::kSOk);
    WriteAvi(filter.Get(), u"Generic", u"generic.avi");
    const std::string probe = ProbeAvi((folder_ / "generic.avi").string());
    // The offered format fills in only the bitmap header and states no frame rate, so this rests
    // on the times that FillBuffer stamps on the samples.
    EXPECT_NE(probe.find("r_frame_rate=15/1"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=30"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=64"), std::string::npos) << probe;
}

} // namespace
} // namespace media::dshow
