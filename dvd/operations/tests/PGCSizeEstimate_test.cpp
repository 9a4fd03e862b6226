// Program-chain sector estimates on chains built in the test: the VCD unit formula by chain kind,
// the motion-menu allowance, the DVD navigation allowance and the refused stream kind.
#include "dvd/operations/compilation/PGCSizeEstimate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/PGCStreamInfo.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/VTSEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/ProgramChainKeys.h"
#include "dvd/vocabulary/SlideTransitionKeys.h"

namespace {

// A project of the type with one chain of the domain: video segments of the given play times one
// after the other (class `videoClass`), one audio segment [0, audioEnd) when audioEnd > 0.
struct EstimateChain {
    roottest::Project project;
    PGCEditor pgc;
    EstimateChain(uint32_t type, int32_t domain, bool slideshow, const std::vector<double>& plays,
                  double audioEnd, double userPlayTime = 0.0, uint32_t videoClass = 0x10001) {
        roottest::EnsurePrototypes();
        project.editor.BindSchema(8);
        project.editor.SetProjectType(static_cast<eProjectType>(type));
        pgc = project.editor.GetPGCArray().Append();
        pgc.SetDomainType(domain);
        if (domain == 3 || domain == 4) pgc.SetVtsIDReference(project.editor.AppendVTS().GetName());
        if (slideshow) {
            AVTree* node = FieldKey::Locate(DravelCore::PGCKeys::slideshow, pgc.AsTree());
            FieldKey::Set<bool>(DravelCore::SlideshowKeys::isSlideshow, *node, true);
        }
        pgc.SetUserPlayTime(userPlayTime);
        TrackEditor video = pgc.InsertTrackOfType(1, true);
        double at = 0.0;
        for (double play : plays) {
            SegmentEditor s = video.AppendSegment();
            s.SetPgcRelativeStartTime(at);
            s.SetPgcRelativePlayTime(play);
            s.SetStreamClassType(static_cast<Stream::eStreamClassType>(videoClass));
            at += play;
        }
        TrackEditor audio = pgc.InsertTrackOfType(2, true);
        if (audioEnd > 0) {
            SegmentEditor s = audio.AppendSegment();
            s.SetPgcRelativeStartTime(0.0);
            s.SetPgcRelativePlayTime(audioEnd);
            s.SetStreamClassType(static_cast<Stream::eStreamClassType>(0x30003));
        }
    }
};

constexpr uint32_t kTestDVD = 0, kTestVCD = 2;
constexpr int32_t kFirstPlay = 1, kVMGMenu = 2, kVTSMenu = 3, kTitle = 4;

TEST(PGCSizeEstimate, VCDChainsCountStartedTwoSecondUnits) {
    // NTSC chains: play times are rounded to half frames of 1001/60000 s, so 2.0 s plays 2.002 s
    // (two started units) and 119 half frames (1.98532 s) the last time of one unit.
    const double oneUnit = 119.0 * 1001.0 / 60000.0;
    const struct {
        const char* name;
        int32_t domain;
        bool slideshow;
        std::vector<double> plays;
        double audioEnd, userPlayTime;
        uint64_t sectors;
    } rows[] = {
        {"title of one unit", kTitle, false, {oneUnit}, 0.0, 0.0, 225 + 150},
        {"title past two seconds", kTitle, false, {2.0}, 0.0, 0.0, 225 + 300},
        {"title of 10 s", kTitle, false, {10.0}, 0.0, 0.0, 225 + 750},
        {"still menu", kVTSMenu, false, {}, 0.0, 0.0, 150},
        {"still manager menu", kVMGMenu, false, {}, 0.0, 0.0, 150},
        {"first play chain with video", kFirstPlay, false, {30.0}, 0.0, 0.0, 150},
        // Three 5 s slides, the first two start under 7 s of audio; 15 s over three slides gives 5 s
        // each: one silent slide, then 10 s under the audio.
        {"slideshow", kTitle, true, {5.0, 5.0, 5.0}, 7.0, 15.0, 150 + 150 * 5},
        {"silent slideshow", kTitle, true, {5.0, 5.0}, 0.0, 10.0, 300},
        {"empty title", kTitle, false, {}, 0.0, 0.0, 225},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EstimateChain chain(kTestVCD, row.domain, row.slideshow, row.plays, row.audioEnd, row.userPlayTime);
        EXPECT_EQ(PGCSizeEstimate::EstimateVCDPGCSectors(chain.pgc), row.sectors);
        EXPECT_EQ(PGCSizeEstimate::EstimatePGCSectors(chain.pgc), row.sectors);
    }
}

TEST(PGCSizeEstimate, VCDMotionMenuAddsItsVideoAllowance) {
    // A 4 s motion menu (VTSM with video): 150 per started two-second unit, plus the menu video at
    // 1,394,400 bit/s over the running time, in 2048-byte sectors of 2005 payload bytes.
    EstimateChain chain(kTestVCD, kVTSMenu, false, {1.0, 3.0}, 0.0);
    ASSERT_TRUE(chain.pgc.IsMotionMenu());
    const auto menuSectors = [](double seconds) {
        const double bytes = seconds * 1394400.0 / 8.0 * 2048.0 / 2005.0;
        return static_cast<uint64_t>((bytes + 2047.0) / 2048.0);
    };
    const double played = PGCStreamInfo::GetPGCDuration(chain.pgc);
    const uint64_t units = static_cast<uint64_t>((played + 1.9999) / 2.0);
    EXPECT_EQ(PGCSizeEstimate::EstimatePGCSectors(chain.pgc),
              150 * units + menuSectors(1.0) + menuSectors(4.0));
    // One second of DVD menu video: 750,000 bytes, 766,084.8 with pack overhead, 375 sectors.
    EstimateChain dvd(kTestDVD, kVTSMenu, false, {}, 0.0);
    EXPECT_EQ(PGCSizeEstimate::MotionMenuSectors(dvd.project.editor, PGCSizeEstimate::kTicksPerSecond), 375u);
    EXPECT_EQ(PGCSizeEstimate::MotionMenuSectors(dvd.project.editor, 0), 0u);
}

TEST(PGCSizeEstimate, DVDChainWithoutStreamsCountsNavigationOnly) {
    // Segments that name no session file add no bytes; 2.5 sectors a second of play time, cut:
    // 600 NTSC half frames (10.01 s) give 25, 10 s (rounded to 599 half frames) 24, an empty segment
    // (played as the 0.4 s minimum) 1.
    const struct {
        double play;
        uint64_t sectors;
    } rows[] = {{600.0 * 1001.0 / 60000.0, 25}, {10.0, 24}, {0.0, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.play);
        EstimateChain chain(kTestDVD, kTitle, false, {row.play}, row.play);
        EXPECT_EQ(PGCSizeEstimate::EstimatePGCSectors(chain.pgc), row.sectors);
    }
}

TEST(PGCSizeEstimate, DVDTrackOfUnknownKindIsRefused) {
    EstimateChain chain(kTestDVD, kTitle, false, {2.0}, 0.0, 0.0, 0x60001);
    try {
        (void)PGCSizeEstimate::EstimatePGCSectors(chain.pgc);
        FAIL() << "an unknown stream kind was estimated";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_EQ(error.GetError(), -19023);
    }
    // An SVCD project counts only the 529,200 bytes a video track costs; any kind passes there.
    EstimateChain svcd(1, kTitle, false, {2.0}, 0.0, 0.0, 0x10001);
    EXPECT_EQ(PGCSizeEstimate::EstimatePGCSectors(svcd.pgc), 225u);
}

} // namespace
