// The entry-point file (ENTRIES.SVD / ENTRIES.VCD): for every entry point of every MPEG track, its
// track number and disc time.
#include <algorithm>
#include <cstdint>
#include <ostream>

#include "dvd/model/DREditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/control/SVCDTableRecords.h"
#include "dvd/vcd/control/SVCDWriterSupport.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

// Track numbers on the disc start at 2: track 1 holds the file system and control files.
constexpr uint32_t kEntriesFirstTrackNumber = 2;

} // namespace

SVCDEntriesWriter::SVCDEntriesWriter(SVCDVolumePlan* plan)
    : SVCDBaseWriter(plan), record_(MakeSVCDWriterRecord<SVD_ENTRIES>()) {}

SVCDEntriesWriter::~SVCDEntriesWriter() = default;

void SVCDEntriesWriter::Prepare() {
    SVD_ENTRIES& entries = SVCDWriterRecord(record_);
    SVCDEditor svcd = plan->GetProject().GetSVCD();
    EditorArray<SVCDTrackEditor> tracks = svcd.GetSVCDTracks();

    uint64_t total = 0;
    // A track number is two BCD digits after the data track: the count of MPEG tracks and the highest
    // number the project gives one both stay within what a disc holds, else nothing is prepared.
    uint64_t mpegTracks = 0;
    uint64_t numbered = 0;
    for (uint32_t i = 0; i < tracks.GetCount(); ++i) {
        const SVCDTrackEditor track = tracks.GetAt(i);
        if (track.GetIsSPItem()) continue;
        total += track.GetEntryPointCount();
        ++mpegTracks;
        numbered = std::max<uint64_t>(numbered, uint64_t(track.GetAVTrackNo()) + 1);
    }
    RefuseSVCDMpegTracks(std::max(mpegTracks, numbered));
    // The table has 500 entries: more entry points would be written past the sector.
    if (total > SVD_ENTRIES::kEntries) ThrowDVDErrMsg(-1, "ENTRIES holds at most 500 entry points");

    ResetSVCDRecord(entries);
    SVCDStoreText(entries.Data(), "ENTRYVCD", 8, 0);
    entries.version.Set(plan->IsSVCD() ? 0x0100 : 0x0200);
    entries.count.Set(static_cast<uint32_t>(total));
    uint32_t next = 0;
    for (uint32_t i = 0; i < tracks.GetCount(); ++i) {
        SVCDTrackEditor track = tracks.GetAt(i);
        if (track.GetIsSPItem()) continue;
        const uint32_t trackNumber = track.GetAVTrackNo() + kEntriesFirstTrackNumber;
        for (uint32_t e = 0; e < track.GetEntryPointCount(); ++e)
            entries.entries[next++].Set(trackNumber, track.GetEntryPointAt(e).GetSectorAddress());
    }
}

void SVCDEntriesWriter::WriteTo(std::ostream& out) {
    SVCDWriterRecord(record_).Write(out, false);
}

void SVCDEntriesWriter::Write() {
    SVCDWriterRecord(record_);
    WriteFileAt(plan->GetControlFilePath(NameForKind("ENTRIES.SVD", "ENTRIES.VCD")), false);
}

uint32_t SVCDEntriesWriter::GetSize() {
    return SVCDWriterRecord(record_).Size(0);
}
