// Row descriptions of the program chain tables and PGCI unit tables, and their finish step.
#include "dvd/ifo/PGCTables.h"

#include <cstddef>

namespace {

// Start bytes of the entries behind a header and n 8-byte pointers, and the table's end address.
template <class Table, class Entries> void PgctStore(Table& table, const Entries& entries) {
    const std::size_t n = table.pointers.size();
    uint32_t at = 8 + 8 * static_cast<uint32_t>(n);
    for (std::size_t k = 0; k < n && k < entries.size(); ++k) {
        table.pointers[k].start.Set(at);
        at = entries[k].Size(at);
    }
    table.info.end.Set(table.Size(0) - 1);
}

// Block modes of the runs of consecutive chains marked 1: first 1, inner 2, last 3; block type 1.
template <class Table> void PgctParentalRuns(Table& table) {
    auto& pointers = table.pointers;
    for (std::size_t k = 0; k < pointers.size();) {
        if (pointers[k].category.blockMode.Get() != 1) {
            ++k;
            continue;
        }
        std::size_t last = k;
        while (last + 1 < pointers.size() && pointers[last + 1].category.blockMode.Get() == 1) ++last;
        for (std::size_t i = k; i <= last; ++i) {
            auto& category = pointers[i].category;
            category.blockMode.Set(i == k ? 1 : (i == last ? 3 : 2));
            category.blockType.Set(1);
        }
        k = last + 1;
    }
}

template <class Table> void PgctFinishChains(Table& table, bool parentalBlocks) {
    if (parentalBlocks) PgctParentalRuns(table);
    PgctStore(table, table.chains);
}

template <class Table> void PgctFinishUnits(Table& table, bool parentalBlocks) {
    for (auto& unit : table.units) PgctFinishChains(unit, parentalBlocks);
    PgctStore(table, table.units);
}

// A cleared title search pointer names title 1.
void PgctClearTitlePointer(BSPMolecule& record) {
    static_cast<VTS_PGCI_SRP&>(record).category.title.Set(1);
}

} // namespace

void FinishPGCTable(VTS_PGCIT& table, bool parentalBlocks) {
    PgctFinishChains(table, parentalBlocks);
}
void FinishPGCTable(VTSM_LU& table, bool parentalBlocks) {
    PgctFinishChains(table, parentalBlocks);
}
void FinishPGCTable(VMGM_LU& table, bool parentalBlocks) {
    PgctFinishChains(table, parentalBlocks);
}
void FinishPGCTable(VTSM_PGCI_UT& table, bool parentalBlocks) {
    PgctFinishUnits(table, parentalBlocks);
}
void FinishPGCTable(VMGM_PGCI_UT& table, bool parentalBlocks) {
    PgctFinishUnits(table, parentalBlocks);
}

// ---- Headers ----------------------------------------------------------------------------------------
const BSPLayout VTS_PGCITI::kLayout{
    "VTS_PGCITI",
    {BSPFieldRow<&VTS_PGCITI::count>(16), BSPReservedRow(16), BSPFieldRow<&VTS_PGCITI::end>(32)}};
const BSPLayout VTSM_LUI::kLayout{
    "VTSM_LUI", {BSPFieldRow<&VTSM_LUI::count>(16), BSPReservedRow(16), BSPFieldRow<&VTSM_LUI::end>(32)}};
const BSPLayout VMGM_LUI::kLayout{
    "VMGM_LUI", {BSPFieldRow<&VMGM_LUI::count>(16), BSPReservedRow(16), BSPFieldRow<&VMGM_LUI::end>(32)}};
const BSPLayout VTSM_PGCI_UTI::kLayout{
    "VTSM_PGCI_UTI",
    {BSPFieldRow<&VTSM_PGCI_UTI::count>(16), BSPReservedRow(16), BSPFieldRow<&VTSM_PGCI_UTI::end>(32)}};
const BSPLayout VMGM_PGCI_UTI::kLayout{
    "VMGM_PGCI_UTI",
    {BSPFieldRow<&VMGM_PGCI_UTI::count>(16), BSPReservedRow(16), BSPFieldRow<&VMGM_PGCI_UTI::end>(32)}};

// ---- Categories -------------------------------------------------------------------------------------
const BSPLayout VTS_PGC_CAT::kLayout{
    "VTS_PGC_CAT",
    {BSPFieldRow<&VTS_PGC_CAT::entry>(1), BSPFieldRow<&VTS_PGC_CAT::title>(7),
     BSPFieldRow<&VTS_PGC_CAT::blockMode>(2), BSPFieldRow<&VTS_PGC_CAT::blockType>(2), BSPReservedRow(4),
     BSPFieldRow<&VTS_PGC_CAT::mask>(16)}};
const BSPLayout VTSM_PGC_CAT::kLayout{
    "VTSM_PGC_CAT",
    {BSPFieldRow<&VTSM_PGC_CAT::entry>(1), BSPReservedRow(3), BSPFieldRow<&VTSM_PGC_CAT::menuId>(4),
     BSPFieldRow<&VTSM_PGC_CAT::blockMode>(2), BSPFieldRow<&VTSM_PGC_CAT::blockType>(2), BSPReservedRow(4),
     BSPFieldRow<&VTSM_PGC_CAT::mask>(16)}};
const BSPLayout VMGM_PGC_CAT::kLayout{
    "VMGM_PGC_CAT",
    {BSPFieldRow<&VMGM_PGC_CAT::entry>(1), BSPReservedRow(3), BSPFieldRow<&VMGM_PGC_CAT::menuId>(4),
     BSPFieldRow<&VMGM_PGC_CAT::blockMode>(2), BSPFieldRow<&VMGM_PGC_CAT::blockType>(2), BSPReservedRow(4),
     BSPFieldRow<&VMGM_PGC_CAT::mask>(16)}};

// ---- Search pointers --------------------------------------------------------------------------------
const BSPLayout VTS_PGCI_SRP::kLayout{
    "VTS_PGCI_SRP",
    {BSPEmbeddedRow<&VTS_PGCI_SRP::category>(), BSPFieldRow<&VTS_PGCI_SRP::start>(32)},
    {nullptr, nullptr, nullptr, &PgctClearTitlePointer}};
const BSPLayout VTSM_PGCI_SRP::kLayout{
    "VTSM_PGCI_SRP", {BSPEmbeddedRow<&VTSM_PGCI_SRP::category>(), BSPFieldRow<&VTSM_PGCI_SRP::start>(32)}};
const BSPLayout VMGM_PGCI_SRP::kLayout{
    "VMGM_PGCI_SRP", {BSPEmbeddedRow<&VMGM_PGCI_SRP::category>(), BSPFieldRow<&VMGM_PGCI_SRP::start>(32)}};

// ---- Program chain tables ---------------------------------------------------------------------------
const BSPLayout VTS_PGCIT::kLayout{
    "VTS_PGCIT",
    {BSPEmbeddedRow<&VTS_PGCIT::info>(),
     BSPListRow<&VTS_PGCIT::pointers>(BSPCountIn<&VTS_PGCIT::info, &VTS_PGCITI::count>()),
     BSPListRow<&VTS_PGCIT::chains>(BSPCountIn<&VTS_PGCIT::info, &VTS_PGCITI::count>())}};
const BSPLayout VTSM_LU::kLayout{
    "VTSM_LU",
    {BSPEmbeddedRow<&VTSM_LU::info>(),
     BSPListRow<&VTSM_LU::pointers>(BSPCountIn<&VTSM_LU::info, &VTSM_LUI::count>()),
     BSPListRow<&VTSM_LU::chains>(BSPCountIn<&VTSM_LU::info, &VTSM_LUI::count>())}};
const BSPLayout VMGM_LU::kLayout{
    "VMGM_LU",
    {BSPEmbeddedRow<&VMGM_LU::info>(),
     BSPListRow<&VMGM_LU::pointers>(BSPCountIn<&VMGM_LU::info, &VMGM_LUI::count>()),
     BSPListRow<&VMGM_LU::chains>(BSPCountIn<&VMGM_LU::info, &VMGM_LUI::count>())}};

// ---- Existence flags and unit search pointers -------------------------------------------------------
const BSPLayout VTSM_EXST::kLayout{"VTSM_EXST",
                                   {BSPFieldRow<&VTSM_EXST::root>(1), BSPFieldRow<&VTSM_EXST::subpicture>(1),
                                    BSPFieldRow<&VTSM_EXST::audio>(1), BSPFieldRow<&VTSM_EXST::angle>(1),
                                    BSPFieldRow<&VTSM_EXST::chapter>(1), BSPReservedRow(3)}};
const BSPLayout VMGM_EXST::kLayout{"VMGM_EXST", {BSPFieldRow<&VMGM_EXST::title>(1), BSPReservedRow(7)}};

const BSPLayout VTSM_LU_SRP::kLayout{"VTSM_LU_SRP",
                                     {BSPFieldRow<&VTSM_LU_SRP::language>(16), BSPReservedRow(8),
                                      BSPEmbeddedRow<&VTSM_LU_SRP::exists>(),
                                      BSPFieldRow<&VTSM_LU_SRP::start>(32)}};
const BSPLayout VMGM_LU_SRP::kLayout{"VMGM_LU_SRP",
                                     {BSPFieldRow<&VMGM_LU_SRP::language>(16), BSPReservedRow(8),
                                      BSPEmbeddedRow<&VMGM_LU_SRP::exists>(),
                                      BSPFieldRow<&VMGM_LU_SRP::start>(32)}};

// ---- PGCI unit tables -------------------------------------------------------------------------------
const BSPLayout VTSM_PGCI_UT::kLayout{
    "VTSM_PGCI_UT",
    {BSPEmbeddedRow<&VTSM_PGCI_UT::info>(),
     BSPListRow<&VTSM_PGCI_UT::pointers>(BSPCountIn<&VTSM_PGCI_UT::info, &VTSM_PGCI_UTI::count>()),
     BSPListRow<&VTSM_PGCI_UT::units>(BSPCountIn<&VTSM_PGCI_UT::info, &VTSM_PGCI_UTI::count>())}};
const BSPLayout VMGM_PGCI_UT::kLayout{
    "VMGM_PGCI_UT",
    {BSPEmbeddedRow<&VMGM_PGCI_UT::info>(),
     BSPListRow<&VMGM_PGCI_UT::pointers>(BSPCountIn<&VMGM_PGCI_UT::info, &VMGM_PGCI_UTI::count>()),
     BSPListRow<&VMGM_PGCI_UT::units>(BSPCountIn<&VMGM_PGCI_UT::info, &VMGM_PGCI_UTI::count>())}};
