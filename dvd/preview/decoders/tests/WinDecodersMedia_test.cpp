// The decoder set with the engine's own decoder factories: the description of small files made by
// ffmpeg agrees with what ffprobe reads from the same files, and stills made by ffmpeg are grabbed as
// ffmpeg decodes them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/platform/streams/pixmaps/Surfaces.h"
#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/preview/decoders/tests/FfmpegStills.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/com/Com.h"
#include "outside/dshow/Graph.h"

namespace {

class DecoderSetMedia : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing (scripts/packages.txt)";
        ASSERT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is missing (scripts/packages.txt)";
        com::CoInitialize(nullptr);
        dshow::RegisterSystemClasses();
        BuildDecoderFactories();
    }
    void TearDown() override {
        DestroyDecoderFactories();
        com::CoUninitialize();
        FileSpecDrive::TearDown();
    }

    std::string HostOf(const std::string& name) const { return (Host() / name).string(); }
    static std::string WinOf(const std::string& name) { return "T:\\" + name; }

    // Makes a file with ffmpeg (one thread); arguments go between the inputs and the output.
    void Make(const std::string& name, const std::string& inputs, const std::string& output) {
        int status = -1;
        const std::string errors = outsidetool::Run("ffmpeg -nostdin -v error -y " + inputs + " -threads 1 " +
                                                        output + " '" + HostOf(name) + "' 2>&1",
                                                    &status);
        ASSERT_EQ(status, 0) << errors;
    }

    // ffprobe's description of a stream of the file (width, height, avg_frame_rate, channels,
    // sample_rate) and the file's duration, by key.
    std::map<std::string, std::string> Probe(const std::string& name, const std::string& stream) const {
        int status = -1;
        const std::string out = outsidetool::Run(
            "ffprobe -v error -select_streams " + stream +
                " -show_entries stream=width,height,avg_frame_rate,channels,sample_rate:format=duration"
                " -of default=noprint_wrappers=1 '" +
                HostOf(name) + "'",
            &status);
        EXPECT_EQ(status, 0) << out;
        std::map<std::string, std::string> values;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
        }
        return values;
    }
};

TEST_F(DecoderSetMedia, DescriptionsAgreeWithFfprobe) {
    Make("clip.mpg",
         "-f lavfi -i testsrc=size=176x144:rate=25:duration=2 -f lavfi -i "
         "sine=frequency=440:sample_rate=48000:duration=2",
         "-c:v mpeg2video -b:v 400k -c:a mp2 -b:a 128k -ac 2 -f vob");
    Make("clip.avi",
         "-f lavfi -i testsrc=size=64x48:rate=10:duration=2 -f lavfi -i sine=sample_rate=22050:duration=2",
         "-c:v mjpeg -c:a pcm_s16le -ac 1");
    Make("tone.wav", "-f lavfi -i sine=sample_rate=32000:duration=1", "-ac 2 -c:a pcm_s16le");
    RegisterStreamEditorPrototypes();
    // The stream file type follows the container: a program stream with both kinds of stream 6,
    // an AVI file 4, anything else 2. The video entry keeps its stream's own kind: MPEG-2 video in
    // the program stream, plain video for the AVI file's motion JPEG.
    struct Row {
        const char* name;
        bool video;
        uint32_t fileType;
        uint32_t videoKind;
    };
    for (const Row& row : {Row{"clip.mpg", true, 6, 0x10006u}, Row{"clip.avi", true, 4, 0x10000u},
                           Row{"tone.wav", false, 2, 0u}}) {
        SCOPED_TRACE(row.name);
        CWinDecoders set;
        const NodePtr loose(new AVTreeArray(InternName("decoded")));
        Stream::StreamInfoArray list(loose->AsMultiNode(), AVUndoAccessor());
        const FileSpec spec(WinOf(row.name));
        ASSERT_TRUE(set.DescribeStreams(&spec, list));
        ASSERT_EQ(list.GetCount(), row.video ? 2u : 1u);
        for (uint32_t at = 0; at < list.GetCount(); ++at)
            EXPECT_EQ(static_cast<uint32_t>(list.GetAt(at).GetStreamFileType()), row.fileType) << at;
        MediaInfo* info = nullptr;
        ASSERT_TRUE(set.GetMediaInfo(WinOf(row.name), &info));
        ASSERT_NE(info, nullptr);
        ASSERT_EQ(info->audio.size(), 1u);
        std::map<std::string, std::string> probed = Probe(row.name, "a:0");
        EXPECT_EQ(std::to_string(info->audio[0].channels), probed["channels"]);
        EXPECT_EQ(std::to_string(info->audio[0].sampleRate), probed["sample_rate"]);
        EXPECT_NEAR(info->duration, std::stod(probed["duration"]), 0.1);
        if (!row.video) {
            EXPECT_TRUE(info->video.empty());
            continue;
        }
        ASSERT_EQ(info->video.size(), 1u);
        const VideoStreamInfo& video = info->video[0];
        EXPECT_EQ(video.kind, row.videoKind);
        probed = Probe(row.name, "v:0");
        EXPECT_EQ(std::to_string(video.width), probed["width"]);
        EXPECT_EQ(std::to_string(video.height), probed["height"]);
        std::istringstream rate(probed["avg_frame_rate"]);
        double num = 0;
        double den = 1;
        char slash = 0;
        rate >> num >> slash >> den;
        EXPECT_NEAR(video.frameRate, num / den, 0.01);
    }
    // A missing file has no description.
    CWinDecoders set;
    MediaInfo* info = nullptr;
    bool described = true;
    try {
        described = set.GetMediaInfo(WinOf("none.mpg"), &info);
    } catch (const KV_X&) {
        described = false;
    }
    EXPECT_FALSE(described);
}

// Pixels of `rows` (0 the top row, `bytes` per pixel) as B, G, R, A bytes, A 255 for 24-bit pixels.
std::string BgraOfRows(int32_t width, int32_t height, int32_t bytes,
                       const std::function<const uint8_t*(int32_t)>& row) {
    std::string out;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* pixels = row(y);
        if (pixels == nullptr) return "row " + std::to_string(y) + " missing";
        for (int32_t x = 0; x < width; ++x) {
            out.append(reinterpret_cast<const char*>(pixels + bytes * x), 3);
            out += bytes == 4 ? char(pixels[4 * x + 3]) : char(0xFF);
        }
    }
    return out;
}

// Mean absolute difference of two byte strings of one size.
double MeanDifference(const std::string& a, const std::string& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(uint8_t(a[i])) - int(uint8_t(b[i])));
    return a.empty() ? 0.0 : sum / double(a.size());
}

TEST_F(DecoderSetMedia, StillsAreGrabbedAsFfmpegDecodesThem) {
    struct Row {
        const char* name;
        const char* pixelFormat;
        const char* extra;
        double tolerance; // mean absolute difference allowed; 0 for lossless formats
    };
    // 37 x 23: an odd width pads 24-bit rows.
    const Row rows[] = {
        {"rgb.png", "rgb24", "", 0},
        {"rgba.png", "rgba", "", 0},
        {"rgb.tif", "rgb24", "", 0},
        {"pal.gif", "pal8", "", 0},
        {"rgb.tga", "bgr24", "", 0},
        {"rgba.tga", "bgra", "", 0},
        {"still.jpg", "yuvj420p", "-q:v 2", 2.0},
    };
    // Every still from one ffmpeg run, and ffmpeg's decodes of them from one more.
    std::vector<stilltest::Still> stills;
    for (const Row& row : rows) {
        // The JPEG gets smooth colours (decoders place subsampled chroma differently at sharp edges),
        // drawn by expression so that every run encodes the same picture.
        const std::string source = row.tolerance > 0
                                       ? "'color=c=black:s=38x24:r=1,format=rgb24,geq=r=X*6:g=Y*9:b=200-X*3'"
                                       : "testsrc2=size=38x24:rate=1";
        stills.push_back(
            {HostOf(row.name), source, "format=rgb24,crop=37:23:0:0", row.pixelFormat, row.extra});
    }
    const stilltest::MadeStills made = stilltest::MakeAndDecode(stills);
    ASSERT_EQ(made.status, 0) << made.said;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string& theirs = made.bgras[size_t(&row - rows)];
        ASSERT_EQ(theirs.size(), 37u * 23u * 4u);

        CWinDecoders set;
        set.OpenStill(FileSpec(WinOf(row.name)), 0);
        ASSERT_TRUE(set.IsStill());
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_TRUE(set.GetVideoSize(&width, &height));
        EXPECT_EQ(width, 37);
        EXPECT_EQ(height, 23);

        WinPIPixmap pixmap;
        ASSERT_TRUE(set.GrabFrame(&pixmap, 0.0, nullptr, nullptr));
        ASSERT_EQ(pixmap.GetWidth(), 37);
        ASSERT_EQ(std::abs(pixmap.GetHeight()), 23);
        std::string ours;
        {
            PixLock held(&pixmap);
            ours = BgraOfRows(37, 23, pixmap.GetDepth() / 8, [&](int32_t y) {
                return pixmap.GetRowPointer(uint16_t(pixmap.IsTopDown() ? y : 22 - y));
            });
        }
        TesmarSurface::WinSurface surface;
        ASSERT_TRUE(set.GrabFrameToSurface(&surface, 0.0, nullptr, nullptr, false));
        const std::string onSurface = BgraOfRows(37, 23, surface.GetBitsPerPixel() / 8,
                                                 [&](int32_t y) { return surface.GetRowPointer(y); });
        if (row.tolerance == 0) {
            EXPECT_EQ(ours, theirs);
            EXPECT_EQ(onSurface, theirs);
        } else {
            ASSERT_EQ(ours.size(), theirs.size());
            EXPECT_LE(MeanDifference(ours, theirs), row.tolerance);
            EXPECT_EQ(onSurface, ours);
        }
    }
}

} // namespace
