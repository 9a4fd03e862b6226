// Frame and thumbnail grabbing on an ffmpeg-made MPEG-2 clip imported into a project: sizes, the
// direct decode against ffmpeg's own decode, the decoder-set path and the errors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/operations/engine/FrameGrab.h"
#include "dvd/operations/engine/MediaImport.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/platform/base/geometry/Rectangles.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/preview/decoders/WinDecoders.h"
#include "dvd/schemas/RectSchema.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/streams/SourceMediaImporter.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace frame_grab_test {

class FrameGrabTest : public decoderproject::DecoderSetProjectTest {
protected:
    void TearDown() override {
        stream_.Reset();
        DecoderSetProjectTest::TearDown();
    }
    void ImportClip() {
        DecoderSetProjectTest::ImportClip("2", "-bf 2 -b:v 6M");
        stream_ = clip;
    }
    CWinDecoders decoders_;
    DVDStream stream_;
};

TEST_F(FrameGrabTest, ThumbnailIsAnEighthAndFramesMatchFfmpeg) {
    ImportClip();
    WinPIPixmap thumb;
    FrameGrab::GetThumbnail(decoders_, stream_, 0.0, thumb);
    EXPECT_EQ(thumb.GetWidth(), 90);
    EXPECT_EQ(std::abs(thumb.GetHeight()), 60);

    const PixelPoint size{160, 120};
    WinPIPixmap sized;
    FrameGrab::GetFrame(decoders_, stream_, 0.48, sized, 0, &size);
    EXPECT_EQ(sized.GetWidth(), 160);
    EXPECT_EQ(std::abs(sized.GetHeight()), 120);

    // GOP starts: the frame the direct decode gives is the one ffmpeg decodes there.
    for (double seconds : {0.0, 0.48, 0.96}) {
        WinPIPixmap frame;
        FrameGrab::GetFrame(decoders_, stream_, seconds, frame, 0, nullptr);
        ASSERT_EQ(frame.GetWidth(), 720);
        ASSERT_EQ(std::abs(frame.GetHeight()), 480);
        EXPECT_GT(LumaPsnr(frame, FfmpegFrame("clip.m2v", seconds)), 40.0) << seconds;
    }
}

TEST_F(FrameGrabTest, ErrorsOfTheGrab) {
    ImportClip();
    WinPIPixmap picture;
    EXPECT_EQ(
        filespectest::RaisedBy([&] { FrameGrab::GetFrame(decoders_, stream_, 30.0, picture, 0, nullptr); }),
        "KV_X DVer -19901");
    EXPECT_EQ(filespectest::RaisedBy([&] { FrameGrab::GetThumbnail(decoders_, stream_, 30.0, picture); }),
              "KV_X DVer -19901");

    // A video stream described without a data file (a proxy): the missing-source record of the
    // decoder table.
    DVDSession session = clipMgr->GetSession();
    DVDStream proxy;
    session.AddStream(2, 0x10001, proxy);
    ASSERT_TRUE(proxy.IsProxy());
    try {
        FrameGrab::GetFrame(decoders_, proxy, 0.0, picture, 0, nullptr);
        ADD_FAILURE() << "a proxy stream gave a frame";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -47009);
        EXPECT_STREQ(error.what(), "The source file for this stream is missing.");
    }

    // A subpicture stream has no source the decoder set could open.
    DVDStream subpicture;
    session.AddStream(2, 0x40001, subpicture);
    EXPECT_EQ(filespectest::RaisedBy(
                  [&] { FrameGrab::OpenSourceInDecoders(subpicture, decoders_, true, 0, nullptr); }),
              "KV_X DVer -47005");
}

// "MissingSeqHdr" sends the grab to the decoder set, which yields no picture of this elementary
// stream: the grab fails with -47010 and leaves "BoundingRect" as it was.
TEST_F(FrameGrabTest, ADecoderSetWithoutAPictureFailsTheGrab) {
    ImportClip();
    Stream::StreamInfoEditor info = stream_.GetStreamInfo();
    info.SetMissingSeqHdr(true);
    RectEditor bounding;
    info.GetBoundingRect(bounding);
    bounding.SetRight(64);
    bounding.SetBottom(32);
    WinPIPixmap frame;
    EXPECT_EQ(
        filespectest::RaisedBy([&] { FrameGrab::GetFrame(decoders_, stream_, 0.48, frame, 0, nullptr); }),
        "KV_X DVer -47010");
    EXPECT_EQ(bounding.GetRight(), 64);
    EXPECT_EQ(bounding.GetBottom(), 32);
}

// A picture file imported as a still is opened as a still image: the grab gives its pixels.
TEST_F(FrameGrabTest, AStillIsGrabbedFromItsPictureFile) {
    Ffmpeg("-f lavfi -i color=c=0x2040C0:size=64x32 -frames:v 1 -threads 1 still.bmp");
    std::vector<SFEditor> imported;
    SourceMediaImporter importer(decoders_);
    ImportMediaFile(root, FileSpec(File("still.bmp")), FileSpec(), importer, clipTickler, imported);
    ASSERT_EQ(imported.size(), 1u);
    BasicSessionFileMgr mgr(imported[0]);
    DVDStream still;
    mgr.OpenStreamByIndex(0, still);
    ASSERT_TRUE(still.IsVideoOrStill());
    ASSERT_FALSE(still.IsVideo());
    WinPIPixmap frame;
    ASSERT_EQ(filespectest::RaisedBy([&] { FrameGrab::GetFrame(decoders_, still, 0.0, frame, 0, nullptr); }),
              "no error");
    ASSERT_EQ(frame.GetWidth(), 64);
    ASSERT_EQ(std::abs(frame.GetHeight()), 32);
    frame.Lock();
    const uint8_t* pixel = frame.GetRowPointer(uint16_t(16)) + size_t(32) * size_t(frame.GetDepth() / 8);
    EXPECT_NEAR(pixel[0], 0xC0, 2); // blue, green, red
    EXPECT_NEAR(pixel[1], 0x40, 2);
    EXPECT_NEAR(pixel[2], 0x20, 2);
    frame.Unlock();
}

} // namespace frame_grab_test
