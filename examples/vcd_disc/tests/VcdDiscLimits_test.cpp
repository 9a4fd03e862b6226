// The VideoCD example at the disc's limits, run as a user runs it: its own sample as the standard
// shapes it, ffmpeg's standard streams of a few seconds, and a volume just within and just past the
// addresses a disc time names, each disc read by vcd-info.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/session/compilation/ParamViolations.h"
#include "dvd/vcd/plan/SVCDAUPlanners.h"
#include "examples/tests/ProgramRuns.h"
#include "examples/vcd_disc/VcdDisc.h"
#include "outside/win32/files/Drives.h"

namespace {

const std::string kLimitsVcdDisc = CORVANE_EXAMPLE_PROGRAM;

class VcdDiscLimits : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.IsMade()); }
    void TearDown() override { win32::ResetDrives(); }
    // ffmpeg's output of the arguments (one thread) as the scratch file `name`; its path.
    std::filesystem::path Ffmpeg(const std::string& name, const std::string& arguments) {
        EXPECT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
        const std::string file = scratch_.Path(name);
        int status = 0;
        const std::string said = outsidetool::Run("ffmpeg -nostdin -v error -y -threads 1 " + arguments +
                                                      " " + programruns::Quoted(file) + " 2>&1",
                                                  &status);
        EXPECT_EQ(status, 0) << said;
        return file;
    }
    // vcd-info's report of the disc written into `folder`, and its exit status.
    static std::string VcdInfo(const std::filesystem::path& folder, int& status) {
        EXPECT_TRUE(outsidetool::InUsrBin("vcd-info")) << "vcd-info is required (scripts/packages.txt)";
        return outsidetool::Run("cd " + programruns::Quoted(folder.string()) +
                                    " && vcd-info -B --cue-file disc.cue 2>&1",
                                &status);
    }
    programruns::ProgramScratch scratch_{"vcd-limits-", kLimitsVcdDisc};
};

// The example's own sample is NTSC 352x240 of 4:3 pictures, as the standard asks: its sequence header
// gives pel aspect ratio code 12 (height over width 1.0950, the 525-line 4:3 row of the MPEG-1 table),
// where it gave 1 (square pixels) before; and the rules of a Video CD that insists on the standard
// find nothing to refuse, where they refused the aspect (-26557).
TEST_F(VcdDiscLimits, TheSampleHasTheStandardsFourByThreePictures) {
    const std::filesystem::path folder = scratch_.Folder("sample");
    ASSERT_TRUE(vcddisc::MakeSampleSource((folder / "source.mpg").string(), false));
    std::ifstream in(folder / "source.mpg", std::ios::binary);
    const std::string bytes(streamrest::ReadRest(in));
    const size_t header = bytes.find(std::string("\0\0\1\xB3", 4));
    ASSERT_NE(header, std::string::npos);
    ASSERT_GT(bytes.size(), header + 8);
    EXPECT_EQ(uint8_t(bytes[header + 4]), 0x16); // 352 wide
    EXPECT_EQ(uint8_t(bytes[header + 5]), 0x00);
    EXPECT_EQ(uint8_t(bytes[header + 6]), 0xF0); // 240 high
    EXPECT_EQ(uint8_t(bytes[header + 7]) >> 4, 12) << "pel aspect ratio code";

    ASSERT_TRUE(vcddisc::StartEngine('V', folder.string()));
    std::vector<int32_t> codes{-1};
    (void)vcddisc::BuildVcdFolder('V', folder.string(), "source.mpg", false, 0, [&](DREditor& project) {
        project.GetSVCD().SetVCDCompliance(true);
        for (uint32_t i = 0; i < project.GetPGCCount(); ++i) {
            PGCEditor pgc = project.GetPGCAt(i);
            if (pgc.GetDomainType() != 4) continue;
            SegmentEditor segment = pgc.GetVideoTrack().GetFirstSegment();
            SVCDSegmentStream opened = OpenSVCDSegmentStream(project, segment);
            SourceMedia::ParamViolationSet set;
            CollectParamViolations(project, *opened.stream, set);
            codes.clear();
            for (const auto& violation : set) codes.push_back(violation.message.GetCode());
        }
    });
    EXPECT_EQ(codes, std::vector<int32_t>{});
}

// ffmpeg's standard Video CD streams of busy pictures, 1 to 30 s: the example writes each, and vcd-info
// reads the disc with the one track.
TEST_F(VcdDiscLimits, ShortStandardStreamsAreWritten) {
    for (const int seconds : {1, 4, 10, 20, 30}) {
        SCOPED_TRACE(seconds);
        const std::filesystem::path source = Ffmpeg(
            "vcd" + std::to_string(seconds) + ".mpg",
            "-f lavfi -i testsrc2=size=352x240:rate=30000/1001 -f lavfi -i sine=sample_rate=44100 -t " +
                std::to_string(seconds) + " -target ntsc-vcd -aspect 4:3");
        if (HasFailure()) return;
        const std::filesystem::path out = scratch_.Path("disc" + std::to_string(seconds));
        const programruns::Run run = scratch_.RunProgram({"-o", out.string(), source.string()});
        EXPECT_EQ(run.status, 0) << run.err;
        int status = -1;
        const std::string info = VcdInfo(out, status);
        EXPECT_EQ(status, 0) << info;
        EXPECT_NE(info.find("ENTRY[00]: track#  1 (SEQUENCE[0])"), std::string::npos) << info;
        std::filesystem::remove_all(out);
    }
}

// 100 minutes of PAL video are past the addresses 00:00:00 to 99:59:74: refused naming both sizes, no
// disc written and no volume left, where the example wrote a disc whose minutes were no BCD digits.
// 5,989 s are just within: written, and vcd-info reads the disc, its lead-out at 99:58. The source
// is a 60 s black clip ffmpeg loops (14 MB); the disc within the limit takes about 1 GB as the
// volume folder and 1 GB as disc.bin, removed when read.
TEST_F(VcdDiscLimits, AVolumeJustPastTheAddressesIsRefusedAndOneJustWithinIsWritten) {
    const std::filesystem::path clip =
        Ffmpeg("clip60.mpg", "-f lavfi -i color=black:size=352x288:rate=25 -t 60 "
                             "-c:v mpeg1video -b:v 150k -g 25 -aspect 4:3 -an -f mpeg");
    if (HasFailure()) return;
    const struct {
        const char* length;
        bool written;
    } rows[] = {{"6000", false}, {"5989", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        const std::filesystem::path source =
            Ffmpeg(std::string("long") + row.length + ".mpg", "-stream_loop 99 -i " +
                                                                  programruns::Quoted(clip.string()) +
                                                                  " -t " + row.length + " -c copy -f mpeg");
        if (HasFailure()) return;
        const std::filesystem::path out = scratch_.Path(std::string("disc") + row.length);
        const programruns::Run run = scratch_.RunProgram({"-o", out.string(), source.string()});
        if (!row.written) {
            EXPECT_EQ(run.status, 1) << run.out;
            const size_t needs = run.err.find("Insufficient Space: the disc needs ");
            ASSERT_NE(needs, std::string::npos) << run.err;
            EXPECT_GT(std::stoul(run.err.substr(needs + 35)), 450000u) << run.err;
            EXPECT_NE(run.err.find("a CD's addresses (00:00:00 to 99:59:74) hold 450000"), std::string::npos)
                << run.err;
            EXPECT_FALSE(std::filesystem::exists(out / "disc.bin"));
            EXPECT_FALSE(std::filesystem::exists(out / "out" / "VCDVolume"));
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.err;
        int status = -1;
        const std::string info = VcdInfo(out, status);
        EXPECT_EQ(status, 0) << info;
        EXPECT_NE(info.find("170: 99:58:"), std::string::npos) << info; // the lead-out
        std::filesystem::remove_all(out);
    }
}

} // namespace
