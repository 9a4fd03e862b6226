// Row descriptions of the parental management and text data tables.
#include "dvd/ifo/Parental.h"

#include <cstddef>

namespace {

// Gives each parental management and text data record its kLayout, a row list that states in
// stored order the bit width of its fields, its embedded records and its counted lists. Counts
// flow downwards: a header record comes first, and the lists after it take their length from it.
// The helpers cover what the plain row templates don't: an element of a std::array, a count held
// two parents up, and a count derived from an end address. Apart from the language unit's end
// address, which PtlTextStore writes, start bytes and end addresses are plain fields here, and no
// row computes them.
template <auto Array, std::size_t I> BSPAtom& PtlElement(BSPMolecule& record) {
    using Owner = typename bsp_detail::Member<decltype(Array)>::Owner;
    return (static_cast<Owner&>(record).*Array)[I];
}

// A row for element I of a std::array of fields.
template <auto Array, std::size_t I> constexpr BSPRow PtlElementRow(uint16_t width) {
    BSPRow row;
    row.kind = BSPRowKind::Field;
    row.width = width;
    row.atom = &PtlElement<Array, I>;
    return row;
}

// The number of title sets of the table that holds a level's country block; null when a link is missing.
BSPAtom* PtlVtsCount(BSPMolecule& level) {
    // The chain is level, PTL_MAI, PTL_MAIT. dynamic_cast turns a null or differently typed parent
    // into null, so a level that stands alone, or a country block outside a table, ends in null
    // instead of a bad cast.
    auto* block = dynamic_cast<PTL_MAI*>(level.Parent());
    auto* table = block != nullptr ? dynamic_cast<PTL_MAIT*>(block->Parent()) : nullptr;
    // This points at the table's own field, not at a copy, so a write through it changes the one
    // number that every level of every country shares.
    return table != nullptr ? &table->info.vtsNs.count : nullptr;
}

// Text bytes of a language unit: from its end address and its number of item text search pointers.
uint32_t PtlTextCount(BSPMolecule& record) {
    // The unchecked cast holds because only TXTDT_LU::kLayout names this function and
    // PtlTextStore.
    auto& unit = static_cast<TXTDT_LU&>(record);
    return TextSizeFromEnd(unit.info.end.Get(), unit.textInfo.pointers.Get());
}

// The reverse of PtlTextCount: turns the length of the text list into the unit's end address. It
// takes the number of items from the list itself, not from textInfo.pointers, so the result
// doesn't depend on whether that count has been stored yet.
void PtlTextStore(BSPMolecule& record, uint32_t textBytes) {
    auto& unit = static_cast<TXTDT_LU&>(record);
    unit.info.end.Set(TextEndFromSize(textBytes, static_cast<uint32_t>(unit.items.size())));
}

} // namespace

// 9 + 7 bits fill the record's 2 bytes; seven bits hold at most 127 title sets.
const BSPLayout VTS_Ns::kLayout{"VTS_Ns", {BSPReservedRow(9), BSPFieldRow<&VTS_Ns::count>(7)}};

// 16 + 16 + 32 bits make 8 bytes. The second argument of the first row is the value the country
// count takes when cleared, 1 instead of 0.
const BSPLayout PTL_MAITI::kLayout{"PTL_MAITI",
                                   {BSPFieldRow<&PTL_MAITI::countries>(16, 1),
                                    BSPEmbeddedRow<&PTL_MAITI::vtsNs>(), BSPFieldRow<&PTL_MAITI::end>(32)}};

// The start byte has 16 bits, so a country's block must begin within the table's first 65536
// bytes.
const BSPLayout PTL_MAI_SRP::kLayout{"PTL_MAI_SRP",
                                     {BSPFieldRow<&PTL_MAI_SRP::country>(16), BSPReservedRow(16),
                                      BSPFieldRow<&PTL_MAI_SRP::start>(16), BSPReservedRow(16)}};

const BSPLayout PTL_ID_FLD_VTS::kLayout{"PTL_ID_FLD_VTS", {BSPFieldRow<&PTL_ID_FLD_VTS::field>(16)}};

// A level takes 2 + 2 n bytes for n title sets: 8 bytes for 3. The count isn't in the level but is
// reached through PtlVtsCount, and as all levels share it, their vts lists must be equally long.
const BSPLayout PTL_LVLI::kLayout{
    "PTL_LVLI",
    {BSPFieldRow<&PTL_LVLI::vmgField>(16),
     BSPListRow<&PTL_LVLI::vts>(BSPCount{BSPCountRule::Value, 0, &PtlVtsCount, true})}};

// The fixed count means that no field stores the 8. With 3 title sets a country's block takes 8 *
// 8 = 64 bytes.
const BSPLayout PTL_MAI::kLayout{"PTL_MAI", {BSPListRow<&PTL_MAI::levels>(BSPFixedCount(8))}};

// One country count governs both lists, so they must have the same length and order. With 2
// countries and 3 title sets the pointers take bytes 8 to 23, the country blocks start at 24 and
// 88, and the table is 152 bytes long.
const BSPLayout PTL_MAIT::kLayout{
    "PTL_MAIT",
    {BSPEmbeddedRow<&PTL_MAIT::info>(),
     BSPListRow<&PTL_MAIT::pointers>(BSPCountIn<&PTL_MAIT::info, &PTL_MAITI::countries>()),
     BSPListRow<&PTL_MAIT::countries>(BSPCountIn<&PTL_MAIT::info, &PTL_MAITI::countries>())}};

// The twelve identifier bytes need a row each because a row describes a single atom. They are
// followed by 2 reserved bytes, the unit count at byte 14 and the end address at byte 16, 20 bytes
// in all.
const BSPLayout TXTDT_MGI::kLayout{"TXTDT_MGI",
                                   {PtlElementRow<&TXTDT_MGI::id, 0>(8), PtlElementRow<&TXTDT_MGI::id, 1>(8),
                                    PtlElementRow<&TXTDT_MGI::id, 2>(8), PtlElementRow<&TXTDT_MGI::id, 3>(8),
                                    PtlElementRow<&TXTDT_MGI::id, 4>(8), PtlElementRow<&TXTDT_MGI::id, 5>(8),
                                    PtlElementRow<&TXTDT_MGI::id, 6>(8), PtlElementRow<&TXTDT_MGI::id, 7>(8),
                                    PtlElementRow<&TXTDT_MGI::id, 8>(8), PtlElementRow<&TXTDT_MGI::id, 9>(8),
                                    PtlElementRow<&TXTDT_MGI::id, 10>(8),
                                    PtlElementRow<&TXTDT_MGI::id, 11>(8), BSPReservedRow(16),
                                    BSPFieldRow<&TXTDT_MGI::units>(16), BSPFieldRow<&TXTDT_MGI::end>(32)}};

const BSPLayout TXTDT_LU_SRP::kLayout{"TXTDT_LU_SRP",
                                      {BSPFieldRow<&TXTDT_LU_SRP::language>(16), BSPReservedRow(8),
                                       BSPFieldRow<&TXTDT_LU_SRP::code>(8),
                                       BSPFieldRow<&TXTDT_LU_SRP::start>(32)}};

// Here the reserved half comes first and the value second; TXTDTI below has them the other way
// round, so the two 4-byte layouts can't be exchanged.
const BSPLayout TXTDT_LUI::kLayout{"TXTDT_LUI", {BSPReservedRow(16), BSPFieldRow<&TXTDT_LUI::end>(16)}};
const BSPLayout TXTDTI::kLayout{"TXTDTI", {BSPFieldRow<&TXTDTI::pointers>(16), BSPReservedRow(16)}};
const BSPLayout IT_TXTDT_SRP::kLayout{
    "IT_TXTDT_SRP",
    {BSPFieldRow<&IT_TXTDT_SRP::code>(8), BSPReservedRow(8), BSPFieldRow<&IT_TXTDT_SRP::start>(16)}};
// One record per text byte, so the length of a unit's text list is its size in bytes.
const BSPLayout IT_TXT::kLayout{"IT_TXT", {BSPFieldRow<&IT_TXT::byte>(8)}};

// The fixed part is 4 + 100 * 2 + 4 = 208 bytes, with textInfo at byte 204. The text row must stay
// last, since its count needs both the end address and the pointer count read before it. For 3
// items and 10 text bytes, the items begin at 208 and the text at 220, which is 16 when counted
// from textInfo as the item start bytes are; the unit is 230 bytes long and its end address is
// 229.
const BSPLayout TXTDT_LU::kLayout{
    "TXTDT_LU",
    {BSPEmbeddedRow<&TXTDT_LU::info>(),
     PtlElementRow<&TXTDT_LU::textPointers, 0>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 1>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 2>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 3>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 4>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 5>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 6>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 7>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 8>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 9>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 10>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 11>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 12>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 13>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 14>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 15>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 16>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 17>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 18>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 19>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 20>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 21>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 22>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 23>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 24>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 25>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 26>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 27>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 28>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 29>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 30>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 31>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 32>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 33>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 34>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 35>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 36>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 37>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 38>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 39>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 40>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 41>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 42>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 43>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 44>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 45>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 46>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 47>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 48>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 49>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 50>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 51>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 52>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 53>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 54>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 55>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 56>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 57>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 58>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 59>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 60>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 61>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 62>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 63>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 64>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 65>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 66>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 67>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 68>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 69>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 70>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 71>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 72>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 73>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 74>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 75>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 76>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 77>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 78>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 79>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 80>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 81>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 82>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 83>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 84>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 85>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 86>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 87>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 88>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 89>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 90>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 91>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 92>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 93>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 94>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 95>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 96>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 97>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 98>(16),
     PtlElementRow<&TXTDT_LU::textPointers, 99>(16),
     BSPEmbeddedRow<&TXTDT_LU::textInfo>(),
     BSPListRow<&TXTDT_LU::items>(BSPCountIn<&TXTDT_LU::textInfo, &TXTDTI::pointers>()),
     BSPListRow<&TXTDT_LU::text>(BSPComputedCount(&PtlTextCount, &PtlTextStore))}};

// The unit count serves both lists, so they need equal lengths. Units vary in size with their
// text: with 2 units the first starts at 20 + 2 * 8 = 36, and if it is 230 bytes long, the second
// starts at 266.
const BSPLayout TXTDT_MG::kLayout{
    "TXTDT_MG",
    {BSPEmbeddedRow<&TXTDT_MG::info>(),
     BSPListRow<&TXTDT_MG::pointers>(BSPCountIn<&TXTDT_MG::info, &TXTDT_MGI::units>()),
     BSPListRow<&TXTDT_MG::units>(BSPCountIn<&TXTDT_MG::info, &TXTDT_MGI::units>())}};
