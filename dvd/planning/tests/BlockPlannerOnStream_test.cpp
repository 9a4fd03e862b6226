// Cell boundaries of a chain over an imported ffmpeg-made program stream with B pictures and open GOPs: a
// boundary inside a group of pictures starts its cell at the first picture shown of the group that holds
// it, whichever group start is nearer; ffprobe's picture types give the group starts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/planning/tests/BlockPlanProject.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"

namespace {

constexpr double kOnStreamFrame = 1001.0 / 30000.0;
constexpr int64_t kOnStreamField = 450450;

class BlockPlannerOnStream : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        MakeHostFile("proj/readme.txt", "project folder");
        project_ = std::make_unique<blockplantest::Project>();
        project_->root.SetProjectFile(FileSpec("T:\\proj\\project.dvp"));
        session_ = project_->root.GetSessionFilesSet().AddNew().GetName();
    }
    void TearDown() override {
        project_.reset();
        FileSpecDrive::TearDown();
    }

    // ffmpeg makes 4 s of NTSC DVD video (GOPs of 18 pictures, two B pictures before each I) as
    // T:\proj\s.mpg; the import's video stream. `starts` receives the first shown picture of every group
    // after the first, in seconds from the first picture, as ffprobe's picture types in display order give
    // them (an I picture and the B pictures just before it).
    DVDStream MakeStream(std::vector<double>& starts) {
        const std::string path = (Host() / "proj" / "s.mpg").string();
        mpegoutside::Run(std::string(mpegoutside::Ffmpeg()) +
                         "-f lavfi -i testsrc2=size=720x480:rate=30000/1001 -t 4 -threads 1 -target ntsc-dvd "
                         "-bf 2 -an '" +
                         path + "' 2>&1");
        std::istringstream types(mpegoutside::Run("ffprobe -v error -select_streams v -show_entries "
                                                  "frame=pict_type -of csv=p=0 '" +
                                                  path + "'"));
        std::vector<std::string> shown;
        // One line per picture ("I," and the like), with empty lines between.
        for (std::string line; std::getline(types, line);)
            if (!line.empty() && (line[0] == 'I' || line[0] == 'P' || line[0] == 'B'))
                shown.push_back(line.substr(0, 1));
        for (std::size_t i = 1; i < shown.size(); ++i) {
            if (shown[i] != "I") continue;
            std::size_t first = i;
            while (first > 0 && shown[first - 1] == "B") --first;
            starts.push_back(double(first) * kOnStreamFrame);
        }
        BasicSessionFileMgr manager(project_->root, session_);
        std::vector<DVDStream> made;
        manager.GetSession().ImportFile(FileSpec("T:\\proj\\s.mpg"), 6, 0, made, Tickler());
        for (const DVDStream& stream : made)
            if ((uint32_t(stream.GetStreamInfo().GetStreamClassType()) >> 16) == 1) return stream;
        ADD_FAILURE() << "no video imported";
        return DVDStream();
    }

    std::unique_ptr<blockplantest::Project> project_;
    std::string session_;
};

TEST_F(BlockPlannerOnStream, ABoundaryInsideAGroupStartsItsCellAtTheGroupThatHoldsIt) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg")) << "ffmpeg is missing";
    ASSERT_TRUE(mpegoutside::HaveTool("ffprobe")) << "ffprobe is missing";
    std::vector<double> starts;
    const DVDStream video = MakeStream(starts);
    ASSERT_GE(starts.size(), 4u);
    const double group = starts[1] - starts[0];
    ASSERT_GT(group, 10 * kOnStreamFrame);
    // Entries: a third into the second group (its start is the nearer), nine tenths into the third (the
    // fourth's start is nearer), just after that one in the same group (it keeps its time), and at the
    // fourth group's start.
    const double early = starts[0] + group / 3;
    const double late = starts[1] + group * 0.9;
    const double same = late + kOnStreamFrame;
    const std::vector<double> asked = {0.0, early, late, same, starts[2]};
    std::vector<blockplantest::Entry> entries;
    for (double t : asked) entries.push_back({t});
    const int32_t videoClass = static_cast<int32_t>(video.GetStreamInfo().GetStreamClassType());
    PGCEditor pgc = project_->AddChain("P1", entries, {{1, {{videoClass, 0.0, 4.0}}}});
    StreamRefEditor ref = pgc.GetTrackAt(0).GetSegmentAt(0).GetStreamRef();
    ref.SetSFRef(session_);
    ref.SetStreamID(video.GetUniqueID());
    project_->Plan();

    const std::vector<double> expected = {0.0, starts[0], starts[1], same, starts[2]};
    int64_t start = 0;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE("cell " + std::to_string(k + 1));
        EXPECT_EQ(start, SnapToGrid(expected[k], kOnStreamField));
        const CellPlan& cell = project_->Cell(0, k, 0);
        const std::vector<SegmentPiece>& pieces = blockplantest::Pieces(cell, blockplantest::kMPEG2);
        ASSERT_EQ(pieces.size(), 1u);
        // The cell's video is read from the stream where the cell starts.
        EXPECT_EQ(pieces[0].esStart, start);
        start += cell.duration;
    }
    EXPECT_EQ(start, SnapToGrid(4.0, kOnStreamField));
}

} // namespace
