// The (S)VCD formatter's disc size and its choice of track writer by file name.
#include "dvd/vcd/SVCDFormatter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/model/PGCEditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/streams/tests/StreamTestBytes.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/plan/SVCDTrackSectorWriter.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

// A project of the kind whose tracks are given as sector counts: a segment item for n > 0, an MPEG
// track of -n sectors otherwise; each track's pack plan is a system header and zero sectors.
struct FormatterProject {
    roottest::Project project;
    // The members are declared in order of dependence: the plan is built from the project's editor
    // and the formatter holds a bare pointer to the plan. Destruction runs in reverse, so the
    // formatter goes first; keep this order.
    std::unique_ptr<SVCDVolumePlan> plan;
    std::unique_ptr<CSVCDFormatter> formatter;
    FormatterProject(bool svcd, const std::vector<int32_t>& tracks) {
        roottest::EnsurePrototypes();
        project.editor.BindSchema(8);
        project.editor.SetProjectType(static_cast<eProjectType>(svcd ? 1u : 2u));
        PGCEditor pgc = project.editor.GetPGCArray().Append();
        pgc.SetDomainType(4);
        pgc.InsertTrackOfType(1, true);
        plan = std::make_unique<SVCDVolumePlan>(project.editor);
        formatter = std::make_unique<CSVCDFormatter>(plan.get());
        EditorArray<SVCDTrackEditor> list = project.editor.GetSVCD().GetSVCDTracks();
        // Numbers only the MPEG tracks, from 0, whatever segment items stand between them. With
        // {300, 2, -5, -7} the third track gets 0 and the fourth 1, which are opened as
        // AVSEQ01.DAT and AVSEQ02.DAT.
        uint32_t avTrack = 0;
        for (const int32_t n : tracks) {
            SVCDTrackEditor track = list.Append();
            track.SetIsSPItem(n > 0);
            if (n <= 0) track.SetAVTrackNo(avTrack++);
            track.SetPGCRefNo(0);
            track.GetAVTracks().Append().SetTrackType(1);
            std::vector<SVCDPackInfo> sectors(size_t(n > 0 ? n : -n));
            // Element 0 keeps its default values as the header sector, so n = -5 gives one header
            // and four sectors of padding. With n = 0 the list is empty and the loop does not run.
            for (size_t i = 1; i < sectors.size(); ++i) sectors[i].padding = 2324;
            // The three lists run parallel to the track list, so items and MPEG tracks alike add
            // one element to each, even an empty one.
            formatter->sectorPlans.push_back(sectors);
            formatter->iPictureOffsets.emplace_back();
            formatter->fiveSecondOffsets.emplace_back();
        }
    }
};

// The totals start from 450 sectors for a disc without tracks. A segment item is rounded up to
// units of 150: 151 sectors take two, giving 750. An MPEG track adds its own length plus 225
// sectors on a VCD or 150 on an SVCD, so {1, -10} on an SVCD is 450 + 150 + 10 + 150 = 760.
TEST(CSVCDFormatter, TotalSectorsByTrackKind) {
    const struct {
        bool svcd;
        std::vector<int32_t> tracks;
        uint32_t total;
    } rows[] = {
        {false, {}, 450},       {true, {}, 450},       {false, {151}, 750},   {true, {150}, 600},
        {false, {-1000}, 1675}, {true, {-1000}, 1600}, {true, {1, -10}, 760},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.total);
        FormatterProject p(row.svcd, row.tracks);
        EXPECT_EQ(p.formatter->GetTotalSectors(), row.total);
    }
}

// Sectors the writer yields: the length of the pack plan it was made over.
uint32_t SectorsOf(SVCDTrackSectorWriter& writer) {
    std::vector<uint8_t> buffer(16 * 2324);
    uint32_t total = 0;
    // A plan may be longer than the 16-sector buffer, so the writer is called until it reports
    // zero bytes; 300 sectors need at least 19 filling calls.
    for (;;) {
        uint32_t written = 0;
        writer.FillSectors(buffer.data(), uint32_t(buffer.size()), &written);
        if (written == 0) return total;
        total += written / 2324;
    }
}

TEST(CSVCDFormatter, TrackFilesByNameCountingSegmentUnits) {
    // An item of 300 sectors takes item numbers 0 and 1; the next item is ITEM0003.
    FormatterProject p(false, {300, 2, -5, -7});
    const struct {
        const char* name;
        uint32_t sectors;
    } rows[] = {{"ITEM0001.DAT", 300}, {"ITEM0003.DAT", 2}, {"AVSEQ01.DAT", 5}, {"AVSEQ02.DAT", 7}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CountedPtr<SVCDTrackSectorWriter> writer = p.formatter->OpenTrackFile(row.name);
        // A null writer ends the test here, before the dereference below.
        ASSERT_NE(writer.Get(), nullptr);
        EXPECT_EQ(SectorsOf(*writer), row.sectors);
    }
    // Each name misses for its own reason: a number inside the first item's two units, a track
    // past the last, lower case, another extension, and no name at all.
    for (const char* name : {"ITEM0002.DAT", "AVSEQ03.DAT", "avseq01.dat", "AVSEQ01.MPG", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(streamtest::Raised([&] { (void)p.formatter->OpenTrackFile(name); }),
                  std::make_pair(kDomainDVD, -19024));
    }
}

// The search writer of an SVCD plan that keeps the scan points it is given.
class ScanPointPlan : public SVCDVolumePlan {
public:
    // The base is constructed before search_, so the search writer can be given this object as its
    // plan.
    explicit ScanPointPlan(const DREditor& project) : SVCDVolumePlan(project), search_(this) {}
    SVCDBaseWriter* GetSearchWriter() override { return &search_; }
    struct Search : public SVCDSearchWriter {
        using SVCDSearchWriter::SVCDSearchWriter;
        // Only records the list, so the test can compare the absolute sectors the formatter hands
        // over.
        void PrepareScanPoints(const std::vector<uint32_t>& sectors) override { points = sectors; }
        std::vector<uint32_t> points;
    } search_;
};

TEST(CSVCDFormatter, StartSectorsEntryAddressesAndScanPoints) {
    for (const bool svcd : {false, true}) {
        SCOPED_TRACE(svcd ? "SVCD" : "VCD");
        FormatterProject p(svcd, {300, -5, -7});
        // Declared before the formatter that points to it, so it outlives that formatter.
        ScanPointPlan plan(p.project.editor);
        CSVCDFormatter formatter(&plan);
        formatter.sectorPlans = p.formatter->sectorPlans;
        // One list per track, in sectors from that track's start; the item in front has none but
        // still needs its empty place.
        formatter.entryOffsets = {{}, {0, 3, 4}, {1}};
        formatter.scanOffsets = {{}, {0, 2}, {6}};
        SVCDEditor node = p.project.editor.GetSVCD();
        node.SetFirstSegmentAddress(225);
        // Two units, matching the 300-sector item: the segment area ends at 225 + 2 * 150 = 525.
        node.SetMaxSegmentNumber(2);
        SVCDTrackEditor one = node.GetSVCDTracks().GetAt(1);
        one.GetEntryPoints().Append();
        one.GetEntryPoints().Append(); // two entry points: the third offset is ignored
        SVCDTrackEditor two = node.GetSVCDTracks().GetAt(2);
        two.GetEntryPoints().Append();
        formatter.AssignStartSectors(Tickler());
        // The first track starts at 675 on an SVCD and 705 on a VCD. The second follows the
        // first's five sectors and a gap, at 830 or 935.
        const uint32_t first = 225 + 300 + (svcd ? 150 : 180);
        const uint32_t second = first + 5 + (svcd ? 150 : 225);
        EXPECT_EQ(one.GetStartSector(), first);
        EXPECT_EQ(two.GetStartSector(), second);
        EXPECT_EQ(one.GetEntryPointCount(), 2u);
        EXPECT_EQ(one.GetEntryPointAt(0).GetSectorAddress(), first);
        EXPECT_EQ(one.GetEntryPointAt(1).GetSectorAddress(), first + 3);
        EXPECT_EQ(two.GetEntryPointAt(0).GetSectorAddress(), second + 1);
        // On the SVCD the offsets of both tracks are joined into one list in track order: 675,
        // 677, 836. On the VCD it stays empty although scanOffsets is filled.
        EXPECT_EQ(plan.search_.points,
                  svcd ? (std::vector<uint32_t>{first, first + 2, second + 6}) : std::vector<uint32_t>{});
    }
}

} // namespace
