// Row descriptions of the command, program map and cell tables, and the program map's even padding.
#include "dvd/ifo/PGCCellTables.h"

#include <ostream>

#include "dvd/ifo/PGCInfo.h"

const BSPLayout PRE_CMD::kLayout{"PRE_CMD", {BSPFieldRow<&PRE_CMD::command>(64)}};
const BSPLayout POST_CMD::kLayout{"POST_CMD", {BSPFieldRow<&POST_CMD::command>(64)}};
const BSPLayout C_CMD::kLayout{"C_CMD", {BSPFieldRow<&C_CMD::command>(64)}};

const BSPLayout PGC_CMDTI::kLayout{
    "PGC_CMDTI",
    {BSPFieldRow<&PGC_CMDTI::preCount>(16), BSPFieldRow<&PGC_CMDTI::postCount>(16),
     BSPFieldRow<&PGC_CMDTI::cellCount>(16), BSPFieldRow<&PGC_CMDTI::end>(16)}};

const BSPLayout PGC_CMDT::kLayout{
    "PGC_CMDT",
    {BSPEmbeddedRow<&PGC_CMDT::info>(),
     BSPListRow<&PGC_CMDT::preCommands>(BSPCountIn<&PGC_CMDT::info, &PGC_CMDTI::preCount>()),
     BSPListRow<&PGC_CMDT::postCommands>(BSPCountIn<&PGC_CMDT::info, &PGC_CMDTI::postCount>()),
     BSPListRow<&PGC_CMDT::cellCommands>(BSPCountIn<&PGC_CMDT::info, &PGC_CMDTI::cellCount>())}};

const BSPLayout EN_CN::kLayout{"EN_CN", {BSPFieldRow<&EN_CN::cell>(8)}};

namespace {

// The program map ends on an even offset: one zero byte follows an odd number of entries at an even start.
uint32_t PgmapPadded(uint32_t end) {
    return end + (end & 1u);
}

} // namespace

const BSPLayout PGC_PGMAP::kLayout{
    "PGC_PGMAP",
    {BSPListRow<&PGC_PGMAP::entries>(BSPCountInParent<&PGCI::general, &PGC_GI::count, &PGC_CNT::programs>())},
    {[](BSPMolecule& record, uint32_t offset, BSPMolecule* parent) {
         return PgmapPadded(record.LayoutRows(offset, parent));
     },
     [](const BSPMolecule& record, uint32_t offset) { return PgmapPadded(record.SizeRows(offset)); },
     [](const BSPMolecule& record, std::ostream& stream) {
         record.WriteRows(stream);
         BSPPadStream(stream, 2);
     }}};

const BSPLayout C_CAT::kLayout{
    "C_CAT",
    {BSPFieldRow<&C_CAT::blockMode>(2), BSPFieldRow<&C_CAT::blockType>(2), BSPFieldRow<&C_CAT::seamless>(1),
     BSPFieldRow<&C_CAT::interleaved>(1), BSPFieldRow<&C_CAT::stcDiscontinuity>(1),
     BSPFieldRow<&C_CAT::seamlessAngle>(1), BSPReservedRow(1), BSPFieldRow<&C_CAT::playbackMode>(1),
     BSPFieldRow<&C_CAT::restricted>(1), BSPFieldRow<&C_CAT::cellType>(5), BSPFieldRow<&C_CAT::stillTime>(8),
     BSPFieldRow<&C_CAT::command>(8)}};

const BSPLayout C_PBTM::kLayout{
    "C_PBTM",
    {BSPFieldRow<&C_PBTM::hours>(8, 0, BSPCodec::BCD), BSPFieldRow<&C_PBTM::minutes>(8, 0, BSPCodec::BCD),
     BSPFieldRow<&C_PBTM::seconds>(8, 0, BSPCodec::BCD), BSPFieldRow<&C_PBTM::rate>(2, 3),
     BSPFieldRow<&C_PBTM::frames>(6, 0, BSPCodec::BCD6)}};

const BSPLayout C_PBI::kLayout{"C_PBI",
                               {BSPEmbeddedRow<&C_PBI::category>(), BSPEmbeddedRow<&C_PBI::time>(),
                                BSPFieldRow<&C_PBI::firstVobuStart>(32),
                                BSPFieldRow<&C_PBI::firstIlvuEnd>(32), BSPFieldRow<&C_PBI::lastVobuStart>(32),
                                BSPFieldRow<&C_PBI::lastSector>(32)}};

const BSPLayout C_PBIT::kLayout{
    "C_PBIT",
    {BSPListRow<&C_PBIT::cells>(BSPCountInParent<&PGCI::general, &PGC_GI::count, &PGC_CNT::cells>())}};

const BSPLayout C_POSI::kLayout{
    "C_POSI", {BSPFieldRow<&C_POSI::vobId>(16), BSPReservedRow(8), BSPFieldRow<&C_POSI::cellId>(8)}};

const BSPLayout C_POSIT::kLayout{
    "C_POSIT",
    {BSPListRow<&C_POSIT::cells>(BSPCountInParent<&PGCI::general, &PGC_GI::count, &PGC_CNT::cells>())}};
