// Row descriptions of the title-set information file, its management table and chapter search pointers.
#include "dvd/ifo/VTSI.h"

#include <cstddef>
#include <ostream>
#include <stdexcept>
#include <string>

namespace {

template <auto Array, std::size_t I> BSPAtom& VtsElement(BSPMolecule& record) {
    using Owner = typename bsp_detail::Member<decltype(Array)>::Owner;
    return (static_cast<Owner&>(record).*Array)[I];
}

// A row for element I of a std::array of fields.
template <auto Array, std::size_t I> constexpr BSPRow VtsElementRow(uint16_t width) {
    BSPRow row;
    row.kind = BSPRowKind::Field;
    row.width = width;
    row.atom = &VtsElement<Array, I>;
    return row;
}

// Shared by the placing and the writing code below. It is the alignment of the tables, the room
// kept for the management table and the padding unit, so the three must change together.
constexpr uint32_t kVtsSector = 2048;

// Rounds up to the next sector boundary and leaves a multiple alone: 2048 stays 2048, 2049 becomes
// 4096.
uint32_t VtsAlign(uint32_t offset) {
    return (offset + kVtsSector - 1) / kVtsSector * kVtsSector;
}

// A title unit's length from its table: the difference of its pointer and the next one (the end address
// + 1 after the last unit), in 4-byte chapters. The offsets go into a vector sized by the table, so a table
// of any number of units is read without a fixed scratch list.
uint32_t VtsUnitCount(BSPMolecule& record) {
    // A unit bound without a parent, or under another kind of record, has no table to ask and gets
    // no chapters.
    auto* table = dynamic_cast<VTS_PTT_SRPT*>(record.Parent());
    if (table == nullptr) return 0;
    const uint32_t end = table->info.end.Get();
    if (end == 0) return 0;
    // The unit is found by its address, so it has to be the element inside the table's own list. A
    // copy held elsewhere is not found and counts 0.
    std::size_t k = 0;
    while (k < table->units.size() && &table->units[k] != &record) ++k;
    if (k == table->units.size()) return 0;
    std::vector<uint32_t> offsets;
    offsets.reserve(table->pointers.size() + 1);
    for (const TTU_SRP& pointer : table->pointers) offsets.push_back(pointer.start.Get());
    // The end address is that of the last byte, so end + 1 acts as the start of a unit after the
    // last. With pointers 16 and 28 and end 35 the offsets are 16, 28, 36, which gives 3 and 2
    // chapters.
    offsets.push_back(end + 1);
    // The first test catches a unit that has no pointer of its own. The second catches descending
    // offsets, where the unsigned subtraction below would wrap to a huge count.
    if (k + 1 >= offsets.size() || offsets[k + 1] < offsets[k]) return 0;
    // A table bound onto an area of known length must hold the unit's chapters.
    if (table->Held() != BSPMolecule::kUnlimited && offsets[k + 1] > table->Held())
        throw std::range_error("TTU: the chapters of title unit " + std::to_string(k + 1) + " end at byte " +
                               std::to_string(offsets[k + 1]) + ", the area holds " +
                               std::to_string(table->Held()));
    // A chapter pointer takes 4 bytes; a remainder of 1 to 3 bytes is dropped by the division.
    return (offsets[k + 1] - offsets[k]) / 4;
}

// Recomputes every pointer and the end address of the table, then lays out the unit's own chapters.
uint32_t VtsUnitLayout(BSPMolecule& record, uint32_t offset, BSPMolecule* parent) {
    // The whole table is recomputed for every unit laid out. The results are the same each time,
    // because they depend only on the list lengths.
    if (auto* table = dynamic_cast<VTS_PTT_SRPT*>(parent)) {
        // Offsets count from the table's first byte, not from the offset argument: 8 header bytes,
        // then 4 per search pointer. Two units start at 16.
        auto p = static_cast<uint32_t>(8 + 4 * table->units.size());
        for (std::size_t i = 0; i < table->units.size(); ++i) {
            // The running offset still advances when a pointer is lacking, so the end address
            // covers all chapters.
            if (i < table->pointers.size()) table->pointers[i].start.Set(p);
            p += static_cast<uint32_t>(4 * table->units[i].chapters.size());
        }
        // The end address is inclusive. Units of 3 and 2 chapters give pointers 16 and 28, p ends
        // at 36 and 35 is stored, which VtsUnitCount turns back into the same counts.
        table->info.end.Set(p - 1);
    }
    return record.LayoutRows(offset, parent);
}

// A null start selects measuring: the tables are asked for their Size and nothing is stored.
// Otherwise they are laid out at their final offset with the VTSI as parent.
template <class T> uint32_t VtsPlace(std::vector<T>& list, uint32_t a, BSPAtom* start, BSPMolecule* vtsi) {
    // An empty list stores 0, the value that marks the table as absent when the list is sized at
    // Bind. It also takes no room, since the offset passed in is already aligned.
    if (start != nullptr) start->Set(list.empty() ? 0 : a);
    for (T& table : list) a = start != nullptr ? table.Layout(a, vtsi) : table.Size(a);
    return VtsAlign(a);
}

// For tables that are always there, so the start is stored without an empty case.
template <class T> uint32_t VtsPlaceOne(T& table, uint32_t a, BSPAtom* start, BSPMolecule* vtsi) {
    if (start != nullptr) start->Set(a);
    return VtsAlign(start != nullptr ? table.Layout(a, vtsi) : table.Size(a));
}

// The file's layout; stores the starts only when `store` is set.
uint32_t VtsLayOut(VTSI& vtsi, uint32_t offset, bool store) {
    VTSI_MAT& mat = vtsi.mat;
    // Turns the store flag into the null or real field pointer by which the placing helpers choose
    // between Size and Layout.
    auto at = [store](BSPAtom& field) { return store ? &field : nullptr; };
    // Leaves one sector for the management table. From offset 0 the first table starts at 2048; if
    // it is 36 bytes long it ends at 2084 and the next one starts at 4096.
    uint32_t a = VtsAlign(offset + kVtsSector);
    // The order of these calls fixes the order of the tables in the file. VtsWrite must emit them
    // in the same order, or the stored starts would point at other tables.
    a = VtsPlaceOne(vtsi.chapterSearch, a, at(mat.chapterSearchStart), &vtsi);
    a = VtsPlaceOne(vtsi.titleChains, a, at(mat.titleChainsStart), &vtsi);
    a = VtsPlace(vtsi.menus, a, at(mat.menuTableStart), &vtsi);
    a = VtsPlace(vtsi.timeMaps, a, at(mat.timeMapsStart), &vtsi);
    a = VtsPlace(vtsi.menuCells, a, at(mat.menuCellsStart), &vtsi);
    a = VtsPlace(vtsi.menuVobus, a, at(mat.menuVobusStart), &vtsi);
    a = VtsPlaceOne(vtsi.cells, a, at(mat.cellsStart), &vtsi);
    return VtsPlaceOne(vtsi.vobus, a, at(mat.vobusStart), &vtsi);
}

uint32_t VtsLayout(BSPMolecule& record, uint32_t offset, BSPMolecule* parent) {
    auto& vtsi = static_cast<VTSI&>(record);
    vtsi.LayoutRows(offset, parent); // the parent link; the tables are placed below
    // Takes the place of the end offset from LayoutRows, which is dropped because the
    // sector-aligned placing decides the result.
    return VtsLayOut(vtsi, offset, true);
}

// Runs the same placing code as VtsLayout, so both arrive at the same end offset. The const_cast
// is needed because that code takes a mutable record; with store off no start field is set.
uint32_t VtsSize(const BSPMolecule& record, uint32_t offset) {
    return VtsLayOut(const_cast<VTSI&>(static_cast<const VTSI&>(record)), offset, false);
}

// Tables are written with the lay-out flag off, so the values stored when the whole file was laid
// out go out as they stand. For an empty list the padding adds nothing, as the stream is already
// on a sector boundary.
template <class T> void VtsWriteEach(std::vector<T>& list, std::ostream& stream) {
    for (T& table : list) table.Write(stream, false);
    BSPPadStream(stream, kVtsSector);
}

void VtsWriteOne(BSPMolecule& table, std::ostream& stream) {
    table.Write(stream, false);
    BSPPadStream(stream, kVtsSector);
}

void VtsWrite(const BSPMolecule& record, std::ostream& stream) {
    auto& vtsi = const_cast<VTSI&>(static_cast<const VTSI&>(record));
    // An unbound record has no bytes to write, so this stops before anything reaches the stream.
    if (vtsi.Data() == nullptr) throw std::range_error("BSPWriteBytes:  Buffer not set");
    BSPWriteBytes(stream, vtsi.Data(), kVtsSector);
    BSPPadStream(stream, kVtsSector);
    // From here on the sequence mirrors VtsLayOut table by table.
    VtsWriteOne(vtsi.chapterSearch, stream);
    VtsWriteOne(vtsi.titleChains, stream);
    VtsWriteEach(vtsi.menus, stream);
    VtsWriteEach(vtsi.timeMaps, stream);
    VtsWriteEach(vtsi.menuCells, stream);
    VtsWriteEach(vtsi.menuVobus, stream);
    VtsWriteOne(vtsi.cells, stream);
    VtsWriteOne(vtsi.vobus, stream);
}

} // namespace

// Rows follow the byte order of the record, with widths in bits, and must add up to 2048 bytes or
// Bind fails. The attributes start at byte 256; going back over 24 reserved bytes and ten 4-byte
// fields puts menuVobsStart at byte 192 and chapterSearchStart at 200.
const BSPLayout VTSI_MAT::kLayout{"VTSI_MAT",
                                  {VtsElementRow<&VTSI_MAT::id, 0>(8),
                                   VtsElementRow<&VTSI_MAT::id, 1>(8),
                                   VtsElementRow<&VTSI_MAT::id, 2>(8),
                                   VtsElementRow<&VTSI_MAT::id, 3>(8),
                                   VtsElementRow<&VTSI_MAT::id, 4>(8),
                                   VtsElementRow<&VTSI_MAT::id, 5>(8),
                                   VtsElementRow<&VTSI_MAT::id, 6>(8),
                                   VtsElementRow<&VTSI_MAT::id, 7>(8),
                                   VtsElementRow<&VTSI_MAT::id, 8>(8),
                                   VtsElementRow<&VTSI_MAT::id, 9>(8),
                                   VtsElementRow<&VTSI_MAT::id, 10>(8),
                                   VtsElementRow<&VTSI_MAT::id, 11>(8),
                                   BSPFieldRow<&VTSI_MAT::vtsEa>(32),
                                   BSPReservedRow(96),
                                   BSPFieldRow<&VTSI_MAT::vtsiEa>(32),
                                   BSPEmbeddedRow<&VTSI_MAT::vern>(),
                                   BSPEmbeddedRow<&VTSI_MAT::category>(),
                                   BSPReservedRow(720),
                                   BSPFieldRow<&VTSI_MAT::matEnd>(32),
                                   BSPReservedRow(480),
                                   BSPFieldRow<&VTSI_MAT::menuVobsStart>(32),
                                   BSPFieldRow<&VTSI_MAT::titleVobsStart>(32),
                                   BSPFieldRow<&VTSI_MAT::chapterSearchStart>(32),
                                   BSPFieldRow<&VTSI_MAT::titleChainsStart>(32),
                                   BSPFieldRow<&VTSI_MAT::menuTableStart>(32),
                                   BSPFieldRow<&VTSI_MAT::timeMapsStart>(32),
                                   BSPFieldRow<&VTSI_MAT::menuCellsStart>(32),
                                   BSPFieldRow<&VTSI_MAT::menuVobusStart>(32),
                                   BSPFieldRow<&VTSI_MAT::cellsStart>(32),
                                   BSPFieldRow<&VTSI_MAT::vobusStart>(32),
                                   BSPReservedRow(192),
                                   BSPEmbeddedRow<&VTSI_MAT::attributes>(),
                                   BSPReservedRow(8192)}};

const BSPLayout PTT_SRPTI::kLayout{
    "PTT_SRPTI", {BSPFieldRow<&PTT_SRPTI::units>(16), BSPReservedRow(16), BSPFieldRow<&PTT_SRPTI::end>(32)}};

const BSPLayout TTU_SRP::kLayout{"TTU_SRP", {BSPFieldRow<&TTU_SRP::start>(32)}};

// Chain 3, program 1 is stored as 00 03 00 01.
const BSPLayout PTT_SRP::kLayout{
    "PTT_SRP", {BSPFieldRow<&PTT_SRP::pgcn>(16), BSPReservedRow(8), BSPFieldRow<&PTT_SRP::pgn>(8)}};

// The two functions are inverses: VtsUnitCount derives the number of chapters from the pointers,
// VtsUnitLayout derives the pointers from the number of chapters.
const BSPLayout TTU::kLayout{"TTU",
                             {BSPListRow<&TTU::chapters>(BSPComputedCount(&VtsUnitCount, nullptr))},
                             {&VtsUnitLayout, nullptr, nullptr, nullptr}};

// Both lists take their length from the same units field, which keeps one pointer per unit. The
// pointers row must stay ahead of the units row: VtsUnitLayout starts the chapters right after the
// last pointer.
const BSPLayout VTS_PTT_SRPT::kLayout{
    "VTS_PTT_SRPT",
    {BSPEmbeddedRow<&VTS_PTT_SRPT::info>(),
     BSPListRow<&VTS_PTT_SRPT::pointers>(BSPCountIn<&VTS_PTT_SRPT::info, &PTT_SRPTI::units>()),
     BSPListRow<&VTS_PTT_SRPT::units>(BSPCountIn<&VTS_PTT_SRPT::info, &PTT_SRPTI::units>())}};

// The four lists hold a table when their start field is not 0, which is why VtsPlace stores 0 for
// an empty one. The three functions replace row-by-row handling because the tables need sector
// alignment.
const BSPLayout VTSI::kLayout{
    "VTSI",
    {BSPEmbeddedRow<&VTSI::mat>(), BSPOwnedRow<&VTSI::chapterSearch>(), BSPOwnedRow<&VTSI::titleChains>(),
     BSPListRow<&VTSI::menus>(
         BSPCountIn<&VTSI::mat, &VTSI_MAT::menuTableStart>(BSPCountRule::Present, false)),
     BSPListRow<&VTSI::timeMaps>(
         BSPCountIn<&VTSI::mat, &VTSI_MAT::timeMapsStart>(BSPCountRule::Present, false)),
     BSPListRow<&VTSI::menuCells>(
         BSPCountIn<&VTSI::mat, &VTSI_MAT::menuCellsStart>(BSPCountRule::Present, false)),
     BSPListRow<&VTSI::menuVobus>(
         BSPCountIn<&VTSI::mat, &VTSI_MAT::menuVobusStart>(BSPCountRule::Present, false)),
     BSPOwnedRow<&VTSI::cells>(), BSPOwnedRow<&VTSI::vobus>()},
    {&VtsLayout, &VtsSize, &VtsWrite, nullptr}};
