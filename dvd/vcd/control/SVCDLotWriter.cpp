// The list-ID offset tables (LOT.SVD / LOT.VCD, and LOT_X.VCD for the extended play sequence): the
// position of every list of the play sequence file, by list id.
#include <cstdint>
#include <ostream>

#include "dvd/model/DREditor.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/control/SVCDTableRecords.h"
#include "dvd/vcd/control/SVCDWriterSupport.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

constexpr uint32_t kLotUnusedWord = 0xFFFF;

} // namespace

SVCDLotWriter::SVCDLotWriter(SVCDVolumePlan* plan)
    : SVCDBaseWriter(plan), record_(MakeSVCDWriterRecord<SVD_LOT>()) {}

SVCDLotWriter::~SVCDLotWriter() = default;

void SVCDLotWriter::PrepareTable(bool extended) {
    SVD_LOT& lot = SVCDWriterRecord(record_);
    ResetSVCDRecord(lot);
    SVCDEditor svcd = plan->GetProject().GetSVCD();
    const uint32_t listed = svcd.GetSVCDLotCount();
    EditorArray<ListIDEditor> entries = listed > 0 ? svcd.GetSVCDLot() : EditorArray<ListIDEditor>();
    // Word k is list id k's offset in 8-byte units; every word without an entry, the last one too,
    // is 0xFFFF, which players read as no list.
    for (uint32_t k = 0; k < SVD_LOT::kWords; ++k) {
        if (k < listed) {
            const ListIDEditor entry = entries.GetAt(k);
            lot.SetWord(k, extended ? entry.GetListIDOffsetX() : entry.GetListIDOffset());
        } else {
            lot.SetWord(k, kLotUnusedWord);
        }
    }
}

void SVCDLotWriter::Prepare() {
    PrepareTable(false);
}

void SVCDLotWriter::WriteTo(std::ostream& out) {
    SVCDWriterRecord(record_).Write(out, false);
}

void SVCDLotWriter::Write() {
    SVCDWriterRecord(record_);
    WriteFileAt(plan->GetControlFilePath(NameForKind("LOT.SVD", "LOT.VCD")), false);
}

uint32_t SVCDLotWriter::GetSize() {
    return SVCDWriterRecord(record_).Size(0);
}

void SVCDLotXWriter::Prepare() {
    PrepareTable(true);
}

void SVCDLotXWriter::Write() {
    WriteFileAt(plan->GetExtFilePath("LOT_X.VCD"), false);
}
