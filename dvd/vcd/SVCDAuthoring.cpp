// The least (S)VCD authoring pieces: track generator and formatter, with the formatter's project queries.
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/SVCDTrackGenerator.h"

#include <cstring>
#include <string>

#include "dvd/model/DREditor.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/model/SegmentEditor.h"
#include "dvd/model/SessionFileEditors.h"
#include "dvd/model/TrackEditor.h"
#include "dvd/model/TrackSchemas.h"
#include "dvd/schemas/menu/MenuEditors.h"
#include "dvd/schemas/menu/MenuItemEditor.h"
#include "dvd/session/MenuPGC.h"
#include "dvd/sessions/BasicSessionFileMgr.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"
#include "dvd/vocabulary/TrackKeys.h"

SVCDTrackGenerator::SVCDTrackGenerator(uint32_t sectorCount, uint32_t bufferBytes, bool wideSectors) noexcept
    : bufferSize_(bufferBytes), wideSectors_(wideSectors), sectorCount_(sectorCount) {}

SVCDTrackGenerator::~SVCDTrackGenerator() = default;

int64_t SVCDTrackGenerator::GetPosition() const {
    return kSVCDSectorBytes;
}

void SVCDTrackGenerator::NextChunk(void* buf, int32_t size, uint32_t* got) {
    *got = 0;
    if (buf == nullptr || size <= 0) return;
    const uint32_t sectorBytes = GetSectorBytes();
    auto* out = static_cast<unsigned char*>(buf);
    uint32_t room = static_cast<uint32_t>(size);
    while (room >= sectorBytes && nextSector_ < sectorCount_) {
        std::memset(out + *got, static_cast<int>(nextSector_ & 0xFFu), sectorBytes);
        *got += sectorBytes;
        room -= sectorBytes;
        ++nextSector_;
    }
}

CSVCDFormatter::~CSVCDFormatter() = default;

void CSVCDFormatter::MakeTrackGenerator(CountedPtr<SVCDTrackGenerator>* out, const std::string&) {
    out->Release();
}

namespace {

constexpr uint32_t kMotionVideoMajor = 0x10000;
constexpr int32_t kMenuDomainVMGM = 2;
constexpr int32_t kMenuDomainVTSM = 3;

} // namespace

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
    const StreamRefEditor ref = segment.GetStreamRef();
    BasicSessionFileMgr sessions(plan_->GetProject(), ref.GetSFRef());
    sessions.OpenStream(ref.GetStreamID());
    DVDStream& stream = sessions.GetStream();
    if (stream.IsEmpty()) ThrowKVErr(1);
    if ((stream.GetStreamClassType() & 0xFFFF0000u) == kMotionVideoMajor || pgc.GetIsDummyMovie())
        return true;
    return pgc.IsSlideshow();
}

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
    if (domain != kMenuDomainVMGM && domain != kMenuDomainVTSM) return 0;
    MenuCore::MenuEditor menu;
    MenuPGC::GetBackgroundSessionFile(pgc, menu);
    if (!menu.IsValid()) return 0;
    NodePtr scratchNode(new AVTreeArray(InternName("scratch")));
    MenuCore::MenuItemArray scratch(
        EditorLocator{scratchNode->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    bool consecutive = false;
    uint32_t first = 0, last = 0;
    menu.GetButtonNumberRange(scratch, consecutive, first, last);
    return scratch.GetCount();
}
