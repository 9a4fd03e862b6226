// A session-file test project for the (S)VCD formatter's tests: ffmpeg-made stills imported once per
// size, program chains, timed segments and the formatter over a volume plan of the chosen disc kind.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"
#include "dvd/vocabulary/ProgramChainKeys.h"
#include "dvd/vocabulary/SlideTransitionKeys.h"

namespace svcdtest {

class SVCDProjectTest : public mgrtest::SessionMgrTest {
protected:
    // The stream id of an imported one-picture MPEG-1 still of the size, made once per size.
    uint32_t Still(int width, int height) {
        const std::string name = "still" + std::to_string(width) + "x" + std::to_string(height) + ".m1v";
        auto found = stills_.find(name);
        if (found != stills_.end()) return found->second;
        EXPECT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is missing";
        int status = 0;
        // The same still for every test of the run: made by ffmpeg once.
        outsidetool::MadeOnce(
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=" + std::to_string(width) + "x" +
                std::to_string(height) + ":rate=25 -frames:v 1 -threads 1 -c:v mpeg1video -f mpeg1video",
            Host() / "proj" / name, &status);
        EXPECT_EQ(status, 0);
        BasicSessionFileMgr manager(project->editor, project->sfName);
        std::vector<DVDStream> made;
        manager.GetSession().ImportFile(FileSpec("T:\\proj\\" + name), 6, 0, made, Tickler());
        EXPECT_FALSE(made.empty());
        const uint32_t id = made.empty() ? 0 : made[0].GetUniqueID();
        stills_[name] = id;
        return id;
    }

    void Kind(bool svcd) {
        project->editor.SetProjectType(static_cast<eProjectType>(svcd ? 1u : 2u));
        plan = std::make_unique<SVCDVolumePlan>(project->editor);
        formatter = std::make_unique<CSVCDFormatter>(plan.get());
    }

    PGCEditor Chain(int32_t domain, bool slideshow, double userPlayTime) {
        PGCEditor pgc = project->editor.GetPGCArray().Append();
        pgc.SetDomainType(domain);
        pgc.SetUserPlayTime(userPlayTime);
        if (slideshow) {
            AVTree* node = FieldKey::Locate(DravelCore::PGCKeys::slideshow, pgc.AsTree());
            FieldKey::Set<bool>(DravelCore::SlideshowKeys::isSlideshow, *node, true);
        }
        return pgc;
    }
    // Segments of the stream starting at the times, each lasting to the next (the last `lastPlay`).
    void Segments(TrackEditor track, uint32_t stream, const std::vector<double>& starts, double lastPlay,
                  uint32_t streamClass = 0x20009) {
        for (size_t i = 0; i < starts.size(); ++i) {
            SegmentEditor s = track.AppendSegment();
            s.GetStreamRef().SetSFRef(project->sfName);
            s.GetStreamRef().SetStreamID(stream);
            s.SetStreamClassType(static_cast<Stream::eStreamClassType>(streamClass));
            s.SetPgcRelativeStartTime(starts[i]);
            s.SetPgcRelativePlayTime(i + 1 < starts.size() ? starts[i + 1] - starts[i] : lastPlay);
        }
    }
    SVCDTrackEditor TrackAt(uint32_t i) { return project->editor.GetSVCD().GetSVCDTracks().GetAt(i); }
    uint32_t TrackCount() { return project->editor.GetSVCD().GetSVCDTrackCount(); }

    void TearDown() override {
        formatter.reset();
        plan.reset();
        SessionMgrTest::TearDown();
    }

    std::unique_ptr<SVCDVolumePlan> plan;
    std::unique_ptr<CSVCDFormatter> formatter;
    std::map<std::string, uint32_t> stills_;
};

} // namespace svcdtest
