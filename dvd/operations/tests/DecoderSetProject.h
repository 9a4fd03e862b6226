// A test project in the working folder with the real decoder set registered: COM, the filter-graph
// classes and the decoder factories, and the session hook that describes media through the set; and
// an ffmpeg-made MPEG-2 clip imported into it.
#pragma once

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/engine/MediaImport.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/decoders/DecoderFactory.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/session/streams/SessionHooks.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/session/tests/SessionFilesSupport.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "outside/com/Com.h"
#include "outside/dshow/Graph.h"

namespace decoderproject {

class DecoderSetProjectTest : public sessionfiles::SessionFilesTest {
protected:
    void SetUp() override {
        SessionFilesTest::SetUp();
        com::CoInitialize(nullptr);
        dshow::RegisterSystemClasses();
        BuildDecoderFactories();
        previous_ = GetSessionHooks();
        SessionHooks hooks = previous_;
        hooks.describeStreams = [](CWinDecoders& set, const FileSpec& file, Stream::StreamInfoArray& list) {
            return set.DescribeStreams(&file, list);
        };
        (void)InstallSessionHooks(hooks);
        LoadProject("DR = { }");
        root.SetProjectFolder(FileSpec(Folder()));
    }
    void TearDown() override {
        clip.Reset();
        clipMgr.reset();
        (void)InstallSessionHooks(previous_);
        DestroyDecoderFactories();
        com::CoUninitialize();
        SessionFilesTest::TearDown();
    }

    // A 720x480 MPEG-2 elementary stream at 25 frames per second, GOPs of 12 pictures, made with
    // the extra ffmpeg arguments and imported as "clip.m2v"; its video stream becomes `clip`.
    void ImportClip(const std::string& seconds, const std::string& extra) {
        ImportMade("-f lavfi -i testsrc2=size=720x480:rate=25 -t " + seconds +
                       " -threads 1 -c:v mpeg2video -slices 1 -g 12 " + (extra.empty() ? "" : extra + " ") +
                       "-bitexact -f mpeg2video",
                   "clip.m2v");
    }
    // Makes `name` with the ffmpeg arguments (lavfi sources and options, without the output; made once
    // a test run, see FfmpegOnce) and imports it; its first stream, a video stream, becomes `clip`.
    void ImportMade(const std::string& arguments, const std::string& name) {
        FfmpegOnce(arguments, name);
        SourceMediaImporter importer;
        ImportMediaFile(root, FileSpec(File(name)), FileSpec(), importer, clipTickler, clipEntries);
        ASSERT_EQ(clipEntries.size(), 1u);
        clipMgr = std::make_unique<BasicSessionFileMgr>(clipEntries[0]);
        clipMgr->OpenStreamByIndex(0, clip);
        ASSERT_TRUE(clip.IsVideo());
    }

    // ffmpeg's decode of frame round(seconds x 25) of a file of the working folder as packed BGR
    // rows, top first.
    std::vector<uint8_t> FfmpegFrame(const std::string& name, double seconds) {
        const std::string out = "ref" + std::to_string(int(seconds * 1000)) + ".bgr";
        const int frame = int(std::lround(seconds * 25));
        Ffmpeg("-threads 1 -i " + name + " -vf \"select=eq(n\\," + std::to_string(frame) +
               ")\" -sws_flags +accurate_rnd+full_chroma_int -frames:v 1 -f rawvideo -pix_fmt bgr24 " + out);
        const std::string bytes = ReadBytes(File(out));
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    // PSNR of the luma (BT.601 weights) of a 24- or 32-bit picture against the packed BGR reference
    // of its size. Luma is the judge: the built-in decoder places chroma differently from ffmpeg at
    // colour edges.
    static double LumaPsnr(WinPIPixmap& picture, const std::vector<uint8_t>& reference) {
        const int32_t width = picture.GetWidth();
        const int32_t height = std::abs(picture.GetHeight());
        const int32_t step = picture.GetDepth() / 8;
        if (reference.size() != size_t(width) * height * 3 || (step != 3 && step != 4)) return 0.0;
        PixLock held(&picture);
        double squares = 0.0;
        for (int32_t y = 0; y < height; ++y) {
            const uint8_t* row = picture.GetRowPointer(uint16_t(y));
            const uint8_t* ref = reference.data() + size_t(y) * width * 3;
            for (int32_t x = 0; x < width; ++x) {
                const uint8_t* p = row + size_t(x) * step;
                const uint8_t* r = ref + size_t(x) * 3;
                const double d = 0.114 * (p[0] - r[0]) + 0.587 * (p[1] - r[1]) + 0.299 * (p[2] - r[2]);
                squares += d * d;
            }
        }
        const double mse = squares / (double(width) * height);
        return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
    }

    sessionfiles::RecordingTickle clipRecorder;
    Tickler clipTickler{&clipRecorder};
    std::vector<SFEditor> clipEntries;
    std::unique_ptr<BasicSessionFileMgr> clipMgr;
    DVDStream clip;

private:
    SessionHooks previous_;
};

} // namespace decoderproject
