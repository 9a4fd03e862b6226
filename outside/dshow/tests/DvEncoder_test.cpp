// The system DV Video Encoder: the formats it takes, the RGB-219 mode of systems that have it, and its DV
// frames through the AVI Mux and File Writer as FFmpeg decodes them, beside FFmpeg's own DV encode of the
// same pictures.
#include "outside/dshow/AviWriting.h"
#include "outside/dshow/BaseClasses.h"
#include "outside/dshow/DvEncoder.h"
#include "outside/dshow/MediaType.h"
#include "outside/vfw/tests/VfwMedia.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using com::GUID;
using com::HRESULT;
using dshow::Ref;
namespace fs = std::filesystem;

constexpr int32_t kWidth = 720;
constexpr int32_t kHeight = 480;
// 720 pixels of 3 bytes. 2160 is a multiple of 4, so the bottom-up rows need no padding and
// kRowBytes is also the stride.
constexpr int32_t kRowBytes = 2160;
// FillBuffer ends the stream after this many pictures, and ffprobe must count the same number of
// frames in the file.
constexpr int kPictures = 6;

// Uses EXPECT because ASSERT cannot return from a function with a result; on failure the caller
// has to check the reference for null.
Ref<dshow::IDVEnc> MakeEncoder() {
    Ref<dshow::IDVEnc> encoder;
    EXPECT_EQ(com::CoCreateInstance(dshow::kClsidDvVideoEnc, nullptr, com::kClsctxInprocServer,
                                    dshow::kIidIDVEnc, encoder.OutVoid()),
              com::kSOk);
    return encoder;
}

// The RGB-219 switch and the last settings live outside the encoder objects, so the test changes
// the switch, makes a new encoder and reads the settings back through a free function.
TEST(DvEncoderStandIn, TakesTheDvFormatsAndOffersRgb219OnlyWhereTheSystemHasIt) {
    com::CoInitialize(nullptr);
    dshow::RegisterSystemClasses();
    Ref<dshow::IDVEnc> encoder = MakeEncoder();
    ASSERT_TRUE(encoder);
    Ref<dshow::IDVRGB219> rgb219;
    EXPECT_EQ(encoder->QueryInterface(dshow::kIidIDVRGB219, rgb219.OutVoid()), com::kENoInterface);
    EXPECT_EQ(encoder->put_IFormatResolution(dshow::kDvEncPal, dshow::kDvEncDvsd, dshow::kDvEncFullResolution,
                                             0, nullptr),
              com::kSOk);
    int32_t format = 0, dv = 0, resolution = 0;
    EXPECT_EQ(encoder->get_IFormatResolution(&format, &dv, &resolution, 0, nullptr), com::kSOk);
    // Plain numbers instead of the named constants, so that a changed constant would be noticed
    // too.
    EXPECT_EQ(format, 2001);
    EXPECT_EQ(dv, 2007);
    EXPECT_EQ(resolution, 2012);
    EXPECT_EQ(
        encoder->put_IFormatResolution(2002, dshow::kDvEncDvsd, dshow::kDvEncFullResolution, 0, nullptr),
        com::kEInvalidArg);
    // The refused call with 2002 must leave the accepted format 2001 in place.
    EXPECT_EQ(dshow::LastDvEncoderSettings().videoFormat, 2001);
    // -1 means that SetRGB219 has not been called.
    EXPECT_EQ(dshow::LastDvEncoderSettings().rgb219, -1);

    dshow::SetDvEncoderRgb219(true);
    // A new encoder is made after the switch is turned on; the first one was made without the
    // mode.
    encoder = MakeEncoder();
    ASSERT_EQ(encoder->QueryInterface(dshow::kIidIDVRGB219, rgb219.OutVoid()), com::kSOk);
    EXPECT_EQ(rgb219->SetRGB219(1), com::kSOk);
    EXPECT_EQ(dshow::LastDvEncoderSettings().rgb219, 1);
    // The switch outlasts this test's objects, so it is put back for the tests that follow.
    dshow::SetDvEncoderRgb219(false);
    com::CoUninitialize();
}

// The test's pictures: colour ramps in 24-bit 'BGR' (top row first here).
std::vector<uint8_t> Picture(int n) {
    std::vector<uint8_t> bgr(size_t(kWidth) * kHeight * 3);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* pixel = &bgr[(size_t(y) * kWidth + size_t(x)) * 3];
            // Blue falls from 255 to 0 across the row, green rises down the picture, and red rises
            // across it, moved on by 8 for each picture and wrapping at 256. In picture 1 the last
            // pixel's red is (255 + 8) % 256 = 7.
            pixel[0] = uint8_t(255 - x * 255 / (kWidth - 1));
            pixel[1] = uint8_t(y * 255 / (kHeight - 1));
            pixel[2] = uint8_t((x * 255 / (kWidth - 1) + n * 8) % 256);
        }
    return bgr;
}

// A source of the pictures as 24-bit RGB video, rows bottom-up, at 30000/1001 frames a second.
class PictureStream final : public dshow::CSourceStream {
public:
    PictureStream(HRESULT* result, dshow::CSource* filter)
        : CSourceStream("Pictures", result, filter, u"Out") {
        dshow::VideoInfoHeader info;
        // In units of 100 ns: 1001/30000 s is 333666.67, cut to a whole number.
        info.averageTimePerFrame = 333666;
        info.header.size = 40;
        info.header.width = kWidth;
        // A positive height declares bottom-up rows, which is why FillBuffer turns the picture
        // over.
        info.header.height = kHeight;
        info.header.planes = 1;
        info.header.bitCount = 24;
        info.header.sizeImage = kRowBytes * kHeight;
        std::memcpy(format_, &info, sizeof info);
    }
    // There is a single type, at position 0; later positions report the end of the list and
    // negative ones are an error.
    HRESULT GetMediaType(int32_t position, dshow::MediaType* type) override {
        if (position < 0) return com::kEInvalidArg;
        if (position > 0) return dshow::kVfwSNoMoreItems;
        *type = dshow::MediaType();
        type->majorType = dshow::kMediaTypeVideo;
        type->subtype = dshow::kSubtypeRGB24;
        type->fixedSizeSamples = 1;
        type->sampleSize = kRowBytes * kHeight;
        type->formatType = dshow::kFormatVideoInfo;
        type->formatSize = sizeof format_;
        // Each caller gets its own block, because the type's format is freed with the type while
        // format_ belongs to the pin.
        type->format = new uint8_t[sizeof format_];
        std::memcpy(type->format, format_, sizeof format_);
        return com::kSOk;
    }
    HRESULT CheckMediaType(const dshow::MediaType& type) override {
        return type.subtype == dshow::kSubtypeRGB24 ? com::kSOk : com::kEInvalidArg;
    }
    HRESULT DecideBufferSize(dshow::CMemAllocator* allocator, dshow::AllocatorProperties* request) override {
        // With two buffers, one can be filled while the other is still in use downstream.
        request->buffers = 2;
        request->bufferSize = kRowBytes * kHeight;
        return allocator->SetProperties(*request, nullptr);
    }
    HRESULT FillBuffer(dshow::CMediaSample* sample) override {
        // S_FALSE tells the base class that the stream is over.
        if (filled_ == kPictures) return com::kSFalse;
        uint8_t* bytes = nullptr;
        sample->GetPointer(&bytes);
        const std::vector<uint8_t> picture = Picture(filled_);
        // Picture() gives the top row first, so row 0 goes to the last row of the buffer, at 2160
        // * 479 = 1034640, and row 479 to offset 0.
        for (int32_t y = 0; y < kHeight; ++y)
            std::memcpy(bytes + size_t(kRowBytes) * size_t(kHeight - 1 - y), &picture[size_t(y) * kWidth * 3],
                        kWidth * 3);
        sample->SetActualDataLength(kRowBytes * kHeight);
        // Each picture stops exactly where the next one starts: picture 1 runs from 333666 to
        // 667332.
        const int64_t start = int64_t(filled_) * 333666, stop = start + 333666;
        sample->SetTime(&start, &stop);
        // Uncompressed pictures do not depend on each other, so each one is a sync point.
        sample->SetSyncPoint(true);
        ++filled_;
        return com::kSOk;
    }

private:
    uint8_t format_[sizeof(dshow::VideoInfoHeader)] = {};
    // The number of the next picture, which is also the count delivered so far. It is not reset,
    // so a source plays its pictures once.
    int filled_ = 0;
};

class PictureSource final : public dshow::CSource {
public:
    PictureSource() : CSource("Picture source", nullptr, GUID{}) {
        HRESULT made = com::kSOk;
        AddPin(std::make_unique<PictureStream>(&made, this));
    }

private:
    // The streaming thread calls the pin's FillBuffer, so it is stopped before the base class is
    // torn down. The destructor is private because the object is deleted through Release, not by
    // its user.
    ~PictureSource() override { StopStreaming(); }
};

// PSNR in dB of the chroma planes (after the luma) of two yuv411p pictures of the same size.
double ChromaPsnr(const std::string& a, const std::string& b) {
    // In yuv411p each chroma plane has a quarter of the luma's width: 345600 luma bytes are
    // followed by 2 * 86400 of chroma. The length is taken from a alone, so b must be at least as
    // long.
    const size_t luma = size_t(kWidth) * kHeight;
    return vfw::testing::Psnr(reinterpret_cast<const uint8_t*>(a.data()) + luma,
                              reinterpret_cast<const uint8_t*>(b.data()) + luma, a.size() - luma);
}

TEST(DvEncoderStandIn, ItsFramesThroughTheAviMuxDecodeLikeFfmpegsOwn) {
    // The process id keeps test processes that run at the same time out of each other's files.
    const fs::path folder = fs::temp_directory_path() / ("dshow-dv-encoder-" + std::to_string(getpid()));
    fs::create_directories(folder);
    win32::DriveConfig drive;
    // Drive V: stands for the folder, so the File Writer's V:\dv.avi can be read below as a host
    // file.
    drive.hostFolder = folder.string();
    ASSERT_TRUE(win32::MapDrive('V', drive));
    com::CoInitialize(nullptr);
    dshow::RegisterSystemClasses();
    {
        Ref<dshow::IGraphBuilder> graph;
        ASSERT_EQ(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                        dshow::kIidIGraphBuilder, graph.OutVoid()),
                  com::kSOk);
        Ref<dshow::IBaseFilter> encoder, mux, writer;
        ASSERT_EQ(com::CoCreateInstance(dshow::kClsidDvVideoEnc, nullptr, com::kClsctxInprocServer,
                                        dshow::kIidIBaseFilter, encoder.OutVoid()),
                  com::kSOk);
        ASSERT_EQ(com::CoCreateInstance(dshow::kClsidAviMux, nullptr, com::kClsctxInprocServer,
                                        dshow::kIidIBaseFilter, mux.OutVoid()),
                  com::kSOk);
        ASSERT_EQ(com::CoCreateInstance(dshow::kClsidFileWriter, nullptr, com::kClsctxInprocServer,
                                        dshow::kIidIBaseFilter, writer.OutVoid()),
                  com::kSOk);
        Ref<dshow::IFileSinkFilter2> sink;
        ASSERT_EQ(writer->QueryInterface(dshow::kIidIFileSinkFilter2, sink.OutVoid()), com::kSOk);
        ASSERT_EQ(sink->SetFileName(u"V:\\dv.avi", nullptr), com::kSOk);
        Ref<dshow::IDVEnc> settings;
        ASSERT_EQ(encoder->QueryInterface(dshow::kIidIDVEnc, settings.OutVoid()), com::kSOk);
        // NTSC is the 480-line system, matching the height of the source's pictures; it is set
        // before the pins are connected.
        ASSERT_EQ(settings->put_IFormatResolution(dshow::kDvEncNtsc, dshow::kDvEncDvsd,
                                                  dshow::kDvEncFullResolution, 0, nullptr),
                  com::kSOk);
        // The reference from new is kept beside the graph's own and given up by the Release at the
        // end of this block.
        auto* source = new PictureSource();
        ASSERT_EQ(graph->AddFilter(source, u"Source"), com::kSOk);
        ASSERT_EQ(graph->AddFilter(encoder.Get(), u"DV Video Encoder"), com::kSOk);
        ASSERT_EQ(graph->AddFilter(mux.Get(), u"AVI Mux"), com::kSOk);
        ASSERT_EQ(graph->AddFilter(writer.Get(), u"File Writer"), com::kSOk);
        auto connect = [&](dshow::IBaseFilter* from, const char16_t* out, dshow::IBaseFilter* to,
                           const char16_t* in) {
            Ref<dshow::IPin> output, input;
            EXPECT_EQ(from->FindPin(out, output.Out()), com::kSOk);
            EXPECT_EQ(to->FindPin(in, input.Out()), com::kSOk);
            // ConnectDirect puts no other filter in between, so the encoder itself has to accept
            // the RGB pictures.
            return graph->ConnectDirect(output.Get(), input.Get(), nullptr);
        };
        ASSERT_EQ(connect(source, u"Out", encoder.Get(), u"Input"), com::kSOk);
        ASSERT_EQ(connect(encoder.Get(), u"Output", mux.Get(), u"Input 01"), com::kSOk);
        ASSERT_EQ(connect(mux.Get(), u"AVI Out", writer.Get(), u"in"), com::kSOk);
        Ref<dshow::IMediaControl> control;
        Ref<dshow::IMediaEvent> events;
        ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaControl, control), com::kSOk);
        ASSERT_EQ(dshow::QueryRef(graph.Get(), dshow::kIidIMediaEvent, events), com::kSOk);
        ASSERT_EQ(control->Run(), com::kSOk);
        int32_t code = 0;
        // -1 waits without a time limit for the end of the stream to reach the writer.
        EXPECT_EQ(events->WaitForCompletion(-1, &code), com::kSOk);
        control->Stop();
        // Filters can be removed only from a stopped graph, so this follows Stop.
        for (dshow::IBaseFilter* filter :
             {static_cast<dshow::IBaseFilter*>(source), encoder.Get(), mux.Get(), writer.Get()})
            graph->RemoveFilter(filter);
        source->Release();
    }
    // The block above has ended, so its references to the graph and filters are gone before COM is
    // closed.
    com::CoUninitialize();
    win32::UnmapDrive('V');

    const std::string avi = (folder / "dv.avi").string();
    // -count_frames makes ffprobe decode the stream rather than trust the header. Messages are
    // merged into the output, so a warning would also break the comparison.
    EXPECT_EQ(vfw::testing::Run("ffprobe -v error -count_frames -select_streams v -show_entries "
                                "stream=codec_name,width,height,pix_fmt,nb_read_frames -of csv=p=0 '" +
                                avi + "' 2>&1"),
              "dvvideo,720,480,yuv411p," + std::to_string(kPictures) + "\n");
    int status = -1;
    // -xerror turns a decoding error into a failing exit status, which is the only result used
    // here.
    vfw::testing::Run("ffmpeg -nostdin -v error -threads 1 -xerror -i '" + avi + "' -f null - 2>&1", &status);
    EXPECT_EQ(status, 0);
    // The pictures as FFmpeg converts them (the ideal), and as its own DV encoder gives them back.
    const std::string raw = (folder / "pictures.bgr").string();
    {
        std::ofstream out(raw, std::ios::binary);
        for (int n = 0; n < kPictures; ++n) {
            const std::vector<uint8_t> picture = Picture(n);
            out.write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
        }
    }
    // The raw file has no header, so pixel format, size and rate must be given before -i.
    const std::string input = "-f rawvideo -pix_fmt bgr24 -s 720x480 -r 30000/1001 -i '" + raw + "'";
    // All three decodes share these options, so their first frames have the same byte layout.
    // Messages are dropped because standard output carries the picture.
    const std::string frame0 = " -frames:v 1 -pix_fmt yuv411p -f rawvideo - 2>/dev/null";
    const std::string ideal = vfw::testing::Run("ffmpeg -nostdin -v error -threads 1 " + input + frame0);
    const std::string ffmpegDv = (folder / "ffmpeg.dv").string();
    vfw::testing::Run("ffmpeg -nostdin -v error -threads 1 " + input +
                      " -c:v dvvideo -pix_fmt yuv411p -f dv '" + ffmpegDv + "' 2>&1");
    const std::string theirs =
        vfw::testing::Run("ffmpeg -nostdin -v error -threads 1 -i '" + ffmpegDv + "'" + frame0);
    const std::string ours =
        vfw::testing::Run("ffmpeg -nostdin -v error -threads 1 -i '" + avi + "'" + frame0);
    // 720 * 480 * 3 / 2 = 518400 bytes. The size checks are fatal because ChromaPsnr reads both
    // pictures up to the first one's length.
    ASSERT_EQ(ideal.size(), size_t(kWidth) * kHeight * 3 / 2);
    ASSERT_EQ(theirs.size(), ideal.size());
    ASSERT_EQ(ours.size(), ideal.size());
    // Both encodes are measured against the same ideal, and ours may be less than 1 dB worse: if
    // FFmpeg's reached 40 dB, ours would need more than 39.
    EXPECT_GT(ChromaPsnr(ours, ideal), ChromaPsnr(theirs, ideal) - 1.0)
        << ChromaPsnr(ours, ideal) << " " << ChromaPsnr(theirs, ideal);
    fs::remove_all(folder);
}

} // namespace
