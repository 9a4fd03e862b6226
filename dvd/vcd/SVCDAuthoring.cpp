// The (S)VCD formatter: track files and their writers, disc size, and the project queries of its build.
#include "dvd/vcd/SVCDFormatter.h"

#include <cstring>
#include <memory>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/files/PathText.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/platform/base/text/TextConversion.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/streams/MenuPGC.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/formatter/SVCDMenuButtonList.h"
#include "dvd/vcd/plan/SVCDAUPlanners.h"
#include "dvd/vcd/plan/SVCDTrackSectorWriter.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"
#include "dvd/vocabulary/TrackKeys.h"

// Turns an authored project into the track and control files of a Video CD or Super Video CD, and
// answers the size and project queries of that build. Everything works through a volume plan,
// which is either borrowed or built from the project and owned. The per-track lists are indexed
// like the project's track list and must be filled before sector writers are made. Opening a file
// by name and writing all files each walk the tracks in that order and count segment units alike,
// so the two must change together or item numbers will differ.
CSVCDFormatter::CSVCDFormatter(SVCDVolumePlan* plan) noexcept : plan_(plan) {}

// ownedPlan_ is declared before plan_, so it is already set when plan_ copies its pointer. The
// edits below go to the plan's project, not to the const argument.
CSVCDFormatter::CSVCDFormatter(const DREditor& project)
    : ownedPlan_(std::make_unique<SVCDVolumePlan>(project)), plan_(ownedPlan_.get()) {
    DREditor& own = plan_->GetProject();
    FileSpec folder;
    own.GetDirectoryReferenceFolder(folder);
    plan_->SetUp(&folder, SVCDBuildVolumeName(own), true);
    // Counting the menus goes through plan_, so the plan has to exist by now.
    SVCDEditor::ReplaceForBuild(own, CountMenusWithButtons() == 1);
}

// Defined here because destroying the owned plan needs its complete type, which the header only
// forward-declares.
CSVCDFormatter::~CSVCDFormatter() = default;

std::string SVCDBuildVolumeName(DREditor& project) {
    std::string name = WideToNarrow(project.GetVolInfo().GetDisk_name());
    if (name == "DVDVolume")
        name = static_cast<uint32_t>(project.GetProjectType()) == 1 ? "SVDVolume" : "VCDVolume";
    return name;
}

int32_t CSVCDFormatter::CountMenusWithButtons() {
    DREditor& project = plan_->GetProject();
    const uint32_t count = project.GetPGCCount();
    int32_t menus = 0;
    for (uint32_t i = 0; i < count; ++i) {
        PGCEditor pgc = project.GetPGCAt(i);
        if (MenuButtonCount(pgc) != 0) ++menus;
    }
    return menus;
}

// The caller owns the returned writer. The three lists handed to it are checked first, so a track
// that was never planned raises an error instead of reading past their ends.
SVCDTrackSectorWriter* CSVCDFormatter::MakeSectorWriter(uint32_t j) {
    if (j >= sectorPlans.size() || j >= iPictureOffsets.size() || j >= fiveSecondOffsets.size())
        ThrowKVErr(1);
    DREditor& project = plan_->GetProject();
    SVCDTrackEditor track = project.GetSVCD().GetSVCDTracks().GetAt(j);
    PGCEditor pgc = project.GetPGCAt(track.GetPGCRefNo());
    return new SVCDTrackSectorWriter(*plan_, pgc, sectorPlans[j], iPictureOffsets[j], fiveSecondOffsets[j],
                                     track);
}

CountedPtr<SVCDTrackSectorWriter> CSVCDFormatter::OpenTrackFile(const std::string& fileName) {
    if (plan_ == nullptr) ThrowDVDErr(-19024);
    SVCDEditor svcd = plan_->GetProject().GetSVCD();
    const uint32_t count = svcd.GetSVCDTrackCount();
    uint32_t item = 0;
    for (uint32_t j = 0; j < count; ++j) {
        SVCDTrackEditor track = svcd.GetSVCDTracks().GetAt(j);
        const bool segmentItem = track.GetIsSPItem();
        const std::string candidate = GetFileNameTruncated(
            segmentItem ? plan_->GetItemFileName(item) : plan_->GetTrackFileName(track.GetAVTrackNo()), 256);
        if (candidate == fileName) return CountedPtr<SVCDTrackSectorWriter>(MakeSectorWriter(j));
        // An item takes one number per started 150 sectors: after an item of 301 sectors at number
        // 0, the next one is number 3. A track without a plan counts as 0 sectors, so it fails
        // only when its own file is requested.
        if (segmentItem) item += SegmentUnits(j < sectorPlans.size() ? uint32_t(sectorPlans[j].size()) : 0);
    }
    ThrowDVDErr(-19024);
}

void CSVCDFormatter::WriteTrackData(const Tickler& progress) {
    // Summed before any writing, since each writer reports its progress against the whole disc,
    // with done carried from track to track.
    uint64_t total = 0;
    for (const auto& list : sectorPlans) total += list.size();
    SVCDEditor svcd = plan_->GetProject().GetSVCD();
    const uint32_t count = svcd.GetSVCDTrackCount();
    uint32_t item = 0;
    uint32_t done = 0;
    for (uint32_t j = 0; j < count; ++j) {
        SVCDTrackEditor track = svcd.GetSVCDTracks().GetAt(j);
        std::unique_ptr<SVCDTrackSectorWriter> writer(MakeSectorWriter(j));
        uint32_t fileNumber = track.GetAVTrackNo();
        if (track.GetIsSPItem()) {
            // The file is named after the item's first unit, so the number is taken before the
            // counter moves on. Indexing sectorPlans is in range because MakeSectorWriter has
            // already checked j.
            fileNumber = item;
            item += SegmentUnits(uint32_t(sectorPlans[j].size()));
        }
        writer->WriteTrackFile(progress, fileNumber, uint32_t(total), &done);
    }
}

// For example, a segment item of 301 sectors and an MPEG track of 1000 give 450 + 450 + 1225 =
// 2125 on a VCD, and 2050 on an SVCD, where the gap is 150.
uint32_t CSVCDFormatter::GetTotalSectors() {
    SVCDEditor svcd = plan_->GetProject().GetSVCD();
    const uint32_t count = svcd.GetSVCDTrackCount();
    const uint32_t gap = plan_->IsSVCD() ? 150 : 225;
    uint32_t total = 450;
    for (uint32_t j = 0; j < count; ++j) {
        const uint32_t sectors = j < sectorPlans.size() ? uint32_t(sectorPlans[j].size()) : 0;
        if (svcd.GetSVCDTracks().GetAt(j).GetIsSPItem())
            total += SegmentUnits(sectors) * 150;
        else
            total += sectors + gap;
    }
    return total;
}

namespace {

constexpr uint32_t kMotionVideoMajor = 0x10000;
constexpr int32_t kMenuDomainVMGM = 2;
constexpr int32_t kMenuDomainVTSM = 3;

} // namespace

// Chains are matched by node name, so of two chains sharing a name the first is found.
int32_t CSVCDFormatter::FindPGCIndex(const EditorBase& editor) {
    DREditor& project = plan_->GetProject();
    const std::string name = editor.GetName();
    const uint32_t count = project.GetPGCCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (project.GetPGCAt(i).GetName() == name) return static_cast<int32_t>(i);
    }
    return -1;
}

bool CSVCDFormatter::IsMoviePGC(PGCEditor& pgc) {
    TrackEditor video = pgc.GetVideoTrack();
    SegmentEditor segment = video.GetFirstSegment();
    // The stream is opened before the dummy flag is looked at, so even a dummy movie needs a first
    // segment that opens.
    SVCDSegmentStream opened = OpenSVCDSegmentStream(plan_->GetProject(), segment);
    DVDStream& stream = *opened.stream;
    // Only the upper 16 bits are compared: 0x10003 counts as motion video, 0x20000 does not.
    if ((stream.GetStreamClassType() & 0xFFFF0000u) == kMotionVideoMajor || pgc.GetIsDummyMovie())
        return true;
    return pgc.IsSlideshow();
}

// The records written here are prepared by AssignStartSectors, which therefore has to run first.
// Writers belonging to the other kind of disc are not asked for.
void CSVCDFormatter::WriteControlFiles() {
    const bool svcd = plan_->IsSVCD();
    plan_->GetInfoWriter()->Write();
    plan_->GetLotWriter()->Write();
    if (!svcd) plan_->GetLotXWriter()->Write();
    plan_->GetEntriesWriter()->Write();
    if (svcd) {
        plan_->GetSearchWriter()->Write();
        plan_->GetTracksWriter()->Write();
    }
    plan_->GetPSDWriter()->Write();
    if (!svcd) plan_->GetPSDXWriter()->Write();
}

uint32_t MenuButtonCount(PGCEditor& pgc) {
    const int32_t domain = pgc.GetDomainType();
    // Title chains leave here before a button list is built for them, which is how
    // CountMenusWithButtons can pass every chain through.
    if (domain != kMenuDomainVMGM && domain != kMenuDomainVTSM) return 0;
    return SVCDMenuButtonList(pgc).GetCount();
}
