// Row descriptions of the program chain records and the PGCI's placement of its tables.
#include "dvd/ifo/PGCInfo.h"

#include <cstddef>

namespace {

// One user operation flag row: flags[N] is a 1-bit field.
template <std::size_t N> BSPAtom& PgciUopFlag(BSPMolecule& record) {
    return static_cast<PGC_UOP_CTL&>(record).flags[N];
}

template <std::size_t N> constexpr BSPRow PgciUopRow() {
    BSPRow row;
    row.kind = BSPRowKind::Field;
    row.width = 1;
    row.atom = &PgciUopFlag<N>;
    return row;
}

// The start address of the first table of a list (0 when the list is empty) and the offset after it.
template <class Table> uint32_t PgciPlace(const std::vector<Table>& tables, uint32_t& at) {
    const uint32_t start = tables.empty() ? 0 : at;
    for (const Table& table : tables) at = table.Size(at);
    return start;
}

// Lays the tables out behind the general part (offsets relative to the PGCI; the tables store the counts)
// and stores their start addresses.
uint32_t PgciLayout(BSPMolecule& record, uint32_t offset, BSPMolecule* parent) {
    auto& pgci = static_cast<PGCI&>(record);
    const uint32_t size = pgci.LayoutRows(0, parent);
    uint32_t at = pgci.FixedSize();
    PGC_GI& general = pgci.general;
    general.commandsStart.Set(PgciPlace(pgci.commands, at));
    general.programMapStart.Set(PgciPlace(pgci.programMap, at));
    general.cellPlaybackStart.Set(PgciPlace(pgci.cellPlayback, at));
    general.cellPositionStart.Set(PgciPlace(pgci.cellPositions, at));
    return offset + size;
}

} // namespace

const BSPLayout PGC_CNT::kLayout{
    "PGC_CNT", {BSPReservedRow(17), BSPFieldRow<&PGC_CNT::programs>(7), BSPFieldRow<&PGC_CNT::cells>(8)}};

const BSPLayout PGC_PB_TM::kLayout{"PGC_PB_TM",
                                   {BSPFieldRow<&PGC_PB_TM::hours>(8, 0, BSPCodec::BCD),
                                    BSPFieldRow<&PGC_PB_TM::minutes>(8, 0, BSPCodec::BCD),
                                    BSPFieldRow<&PGC_PB_TM::seconds>(8, 0, BSPCodec::BCD),
                                    BSPFieldRow<&PGC_PB_TM::rate>(2, 3),
                                    BSPFieldRow<&PGC_PB_TM::frames>(6, 0, BSPCodec::BCD6)}};

// User operation 24 first, user operation 0 last.
const BSPLayout PGC_UOP_CTL::kLayout{
    "PGC_UOP_CTL", {BSPReservedRow(7), PgciUopRow<24>(), PgciUopRow<23>(), PgciUopRow<22>(), PgciUopRow<21>(),
                    PgciUopRow<20>(),  PgciUopRow<19>(), PgciUopRow<18>(), PgciUopRow<17>(), PgciUopRow<16>(),
                    PgciUopRow<15>(),  PgciUopRow<14>(), PgciUopRow<13>(), PgciUopRow<12>(), PgciUopRow<11>(),
                    PgciUopRow<10>(),  PgciUopRow<9>(),  PgciUopRow<8>(),  PgciUopRow<7>(),  PgciUopRow<6>(),
                    PgciUopRow<5>(),   PgciUopRow<4>(),  PgciUopRow<3>(),  PgciUopRow<2>(),  PgciUopRow<1>(),
                    PgciUopRow<0>()}};

const BSPLayout PGC_AST_CTLT::kLayout{"PGC_AST_CTLT",
                                      {BSPFieldRow<&PGC_AST_CTLT::available>(1), BSPReservedRow(4),
                                       BSPFieldRow<&PGC_AST_CTLT::decodingNumber>(3), BSPReservedRow(8)}};

const BSPLayout PGC_SPST_CTLT::kLayout{"PGC_SPST_CTLT",
                                       {BSPFieldRow<&PGC_SPST_CTLT::available>(1), BSPReservedRow(2),
                                        BSPFieldRow<&PGC_SPST_CTLT::number43>(5), BSPReservedRow(3),
                                        BSPFieldRow<&PGC_SPST_CTLT::numberWide>(5), BSPReservedRow(3),
                                        BSPFieldRow<&PGC_SPST_CTLT::numberLetterbox>(5), BSPReservedRow(3),
                                        BSPFieldRow<&PGC_SPST_CTLT::numberPanScan>(5)}};

const BSPLayout PGC_NV_CTL::kLayout{
    "PGC_NV_CTL",
    {BSPReservedRow(1), BSPFieldRow<&PGC_NV_CTL::nextPgc>(15), BSPReservedRow(1),
     BSPFieldRow<&PGC_NV_CTL::previousPgc>(15), BSPFieldRow<&PGC_NV_CTL::goUpPgc>(16),
     BSPFieldRow<&PGC_NV_CTL::playbackMode>(8), BSPFieldRow<&PGC_NV_CTL::stillTime>(8)}};

const BSPLayout PGC_SP_PLT::kLayout{"PGC_SP_PLT",
                                    {BSPReservedRow(8), BSPFieldRow<&PGC_SP_PLT::luminance>(8),
                                     BSPFieldRow<&PGC_SP_PLT::cr>(8), BSPFieldRow<&PGC_SP_PLT::cb>(8)}};

const BSPLayout PGC_GI::kLayout{"PGC_GI",
                                {BSPEmbeddedRow<&PGC_GI::count>(), BSPEmbeddedRow<&PGC_GI::time>(),
                                 BSPEmbeddedRow<&PGC_GI::userOperations>(), BSPArrayRow<&PGC_GI::audio>(8),
                                 BSPArrayRow<&PGC_GI::subpictures>(32), BSPEmbeddedRow<&PGC_GI::navigation>(),
                                 BSPArrayRow<&PGC_GI::palette>(16), BSPFieldRow<&PGC_GI::commandsStart>(16),
                                 BSPFieldRow<&PGC_GI::programMapStart>(16),
                                 BSPFieldRow<&PGC_GI::cellPlaybackStart>(16),
                                 BSPFieldRow<&PGC_GI::cellPositionStart>(16)}};

const BSPLayout PGCI::kLayout{
    "PGCI",
    {BSPEmbeddedRow<&PGCI::general>(),
     BSPListRow<&PGCI::commands>(
         BSPCountIn<&PGCI::general, &PGC_GI::commandsStart>(BSPCountRule::Present, false)),
     BSPListRow<&PGCI::programMap>(
         BSPCountIn<&PGCI::general, &PGC_GI::programMapStart>(BSPCountRule::Present, false)),
     BSPListRow<&PGCI::cellPlayback>(
         BSPCountIn<&PGCI::general, &PGC_GI::cellPlaybackStart>(BSPCountRule::Present, false)),
     BSPListRow<&PGCI::cellPositions>(
         BSPCountIn<&PGCI::general, &PGC_GI::cellPositionStart>(BSPCountRule::Present, false))},
    {&PgciLayout}};
