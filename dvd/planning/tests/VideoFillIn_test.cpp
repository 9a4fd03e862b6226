// Tests of the video fill-in: chains without video get a blank still in their domain's format, and each
// domain reports its format on the standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "dvd/ifo/tests/StillEncoderDouble.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackArray.h"
#include "dvd/planning/VideoFillIn.h"
#include "dvd/schemas/menu/MenuStyleRecords.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/session/model/NavLayout.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace videofillin_test {

class VideoFillIn : public mgrtest::SessionMgrTest {
protected:
    void SetUp() override {
        SessionMgrTest::SetUp();
        MakeHostFile("proj/Video/readme.txt", "video folder");
        encoder = std::make_unique<stilldouble::FfmpegStillEncoder>(Host() / "proj" / "Video");
    }
    // A new chain placed in the domain (menus in "en"; titles as title `title` of title set `vts`).
    PGCEditor Place(int32_t domain, bool entry, const std::string& vts = "", uint32_t title = 0) {
        PGCEditor pgc;
        project->editor.AddPGC(pgc);
        NavLayout::PlacePGC(project->editor, pgc, domain, entry, vts, title, domain == 4 ? 0 : 2, 0x656E,
                            true);
        return pgc;
    }
    TrackEditor Video(PGCEditor pgc) { return pgc.GetTrackArray().FindByType(1); }
    // Runs the fill-in; the lines it printed that name a format (the still import reports on the
    // standard output too).
    std::string Fill() {
        debugcapture::Start();
        FillEmptyVideo(project->editor, *encoder);
        std::istringstream printed(debugcapture::Take());
        std::string formats;
        for (std::string line; std::getline(printed, line);)
            if (line.rfind("mp", 0) == 0) formats += line + "\n";
        return formats;
    }

    std::unique_ptr<stilldouble::FfmpegStillEncoder> encoder;
};

TEST_F(VideoFillIn, PalManagerMenusWithoutVideoGetAPalStill) {
    project->editor.GetOverview().SetIsNTSC(false);
    PGCEditor menu = Place(2, true);
    PGCEditor other = Place(2, false);
    ASSERT_TRUE(Video(menu).IsValid());
    EXPECT_EQ(Fill(), "mp24x3PAL720x576\n");
    EXPECT_EQ(encoder->calls, 1);
    for (PGCEditor pgc : {menu, other}) {
        TrackEditor track = Video(pgc);
        ASSERT_EQ(track.GetSegmentCount(), 1u);
        SegmentEditor segment = track.GetSegmentAt(0);
        EXPECT_EQ(segment.GetStreamRef().GetSFRef(), "dummy");
        EXPECT_EQ(static_cast<uint32_t>(segment.GetStreamClassType()), 0x20009u);
        EXPECT_EQ(segment.GetEsRelativeStart(), 0.0);
        EXPECT_FALSE(StdFieldEditor<bool>(segment, DravelCore::SegmentKeys::dropFrame).Get());
        EXPECT_NEAR(segment.GetStreamDuration(), 0.04, 1e-6); // one PAL frame
        EXPECT_NEAR(segment.GetPgcRelativePlayTime(), 0.04, 1e-6);
    }
    EXPECT_EQ(Video(menu).GetSegmentAt(0).GetStreamRef().GetStreamID(),
              Video(other).GetSegmentAt(0).GetStreamRef().GetStreamID());
}

TEST_F(VideoFillIn, EmptyTitleChainsTakeTheFormatOfTheirDomainsVideo) {
    project->editor.GetOverview().SetIsNTSC(true);
    mgrtest::StreamRecord record;
    record.id = 7;
    record.classType = 0x10001;
    record.tvSystem = 1;
    Stream::StreamFileEditor file = project->AddStream(record);
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    info.SetAspectRatio(static_cast<eAspectRatioType>(2));
    info.SetCompression(static_cast<eMPEGType>(1));
    RectEditor rect;
    info.GetFrameRect(rect);
    rect.SetRight(720);
    rect.SetBottom(576);

    PGCEditor movie = Place(4, true, "", 1);
    const std::string vts = movie.GetVtsIDReference();
    PGCEditor empty = Place(4, false, vts, 1);
    Video(movie).AddSegment(project->sfName, 7, "clip7", static_cast<Stream::eStreamClassType>(0x10001), 0.0,
                            10.0);
    // An audio-only chain is not filled.
    PGCEditor audioOnly = Place(4, false, vts, 1);
    audioOnly.GetTrackArray().Clear();
    audioOnly.GetTrackArray().AddTrack(2, true);

    // Manager menus: none, but their line; the title set's menus: none; its titles: the movie's format.
    EXPECT_EQ(Fill(), "mp24x3NTSC720x480\nmp24x3NTSC720x480\nmp216x9PAL720x576\n");
    ASSERT_EQ(Video(empty).GetSegmentCount(), 1u);
    EXPECT_EQ(Video(movie).GetSegmentCount(), 1u);
    EXPECT_EQ(audioOnly.GetTrackArray().CountVideoTracks(), 0u);
    EXPECT_EQ(encoder->lastFile, "T:\\proj\\Video\\mp216x9PAL720x576.mpg");
    EXPECT_EQ(encoder->calls, 1);
}

} // namespace videofillin_test
