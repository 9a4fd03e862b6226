// Row descriptions of the video manager information file and its own tables.
#include "dvd/ifo/VMGI.h"

#include <cstddef>
#include <ostream>

namespace {

template <auto Array, std::size_t I> BSPAtom& VmgElement(BSPMolecule& record) {
    using Owner = typename bsp_detail::Member<decltype(Array)>::Owner;
    return (static_cast<Owner&>(record).*Array)[I];
}

// A row for element I of a std::array of fields.
template <auto Array, std::size_t I> constexpr BSPRow VmgElementRow(uint16_t width) {
    BSPRow row;
    row.kind = BSPRowKind::Field;
    row.width = width;
    row.atom = &VmgElement<Array, I>;
    return row;
}

constexpr uint32_t kVmgSector = 2048;

uint32_t VmgAlign(uint32_t offset) {
    return (offset + kVmgSector - 1) / kVmgSector * kVmgSector;
}

uint32_t VmgMatLayout(BSPMolecule& record, uint32_t offset, BSPMolecule* parent) {
    auto& mat = static_cast<VMGI_MAT&>(record);
    mat.firstPlayStart.Set(mat.firstPlay.empty() ? 0 : offset + 1024);
    return mat.LayoutRows(offset, parent);
}

// Lays out (or only sizes) an optional table list at a, storing its start (or 0) when laying out.
template <class T> uint32_t VmgPlace(std::vector<T>& list, uint32_t a, BSPAtom* start, BSPMolecule* vmgi) {
    if (start != nullptr) start->Set(list.empty() ? 0 : a);
    for (T& table : list) a = start != nullptr ? table.Layout(a, vmgi) : table.Size(a);
    return VmgAlign(a);
}

// The file's layout; stores the starts only when `store` is set.
uint32_t VmgLayOut(VMGI& vmgi, uint32_t offset, bool store) {
    VMGI_MAT& mat = vmgi.mat;
    uint32_t a = VmgAlign(store ? mat.Layout(offset, &vmgi) : mat.Size(offset));
    if (store) mat.titleSearchStart.Set(a);
    a = VmgAlign(store ? vmgi.titleSearch.Layout(a, &vmgi) : vmgi.titleSearch.Size(a));
    a = VmgPlace(vmgi.menus, a, store ? &mat.menuTableStart : nullptr, &vmgi);
    a = VmgPlace(vmgi.parental, a, store ? &mat.parentalStart : nullptr, &vmgi);
    if (store) mat.attributesStart.Set(a);
    a = VmgAlign(store ? vmgi.attributes.Layout(a, &vmgi) : vmgi.attributes.Size(a));
    a = VmgPlace(vmgi.text, a, store ? &mat.textStart : nullptr, &vmgi);
    a = VmgPlace(vmgi.menuCells, a, store ? &mat.menuCellsStart : nullptr, &vmgi);
    return VmgPlace(vmgi.menuVobus, a, store ? &mat.menuVobusStart : nullptr, &vmgi);
}

uint32_t VmgLayout(BSPMolecule& record, uint32_t offset, BSPMolecule* parent) {
    auto& vmgi = static_cast<VMGI&>(record);
    vmgi.LayoutRows(offset, parent); // the parent link; the tables are placed below
    return VmgLayOut(vmgi, offset, true);
}

uint32_t VmgSize(const BSPMolecule& record, uint32_t offset) {
    return VmgLayOut(const_cast<VMGI&>(static_cast<const VMGI&>(record)), offset, false);
}

template <class T> void VmgWriteEach(std::vector<T>& list, std::ostream& stream) {
    for (T& table : list) table.Write(stream, false);
    BSPPadStream(stream, kVmgSector);
}

void VmgWrite(const BSPMolecule& record, std::ostream& stream) {
    auto& vmgi = const_cast<VMGI&>(static_cast<const VMGI&>(record));
    vmgi.mat.Write(stream, false);
    BSPPadStream(stream, kVmgSector);
    vmgi.titleSearch.Write(stream, false);
    BSPPadStream(stream, kVmgSector);
    VmgWriteEach(vmgi.menus, stream);
    VmgWriteEach(vmgi.parental, stream);
    vmgi.attributes.Write(stream, false);
    BSPPadStream(stream, kVmgSector);
    VmgWriteEach(vmgi.text, stream);
    VmgWriteEach(vmgi.menuCells, stream);
    VmgWriteEach(vmgi.menuVobus, stream);
}

} // namespace

const BSPLayout VERN::kLayout{"VERN", {BSPReservedRow(8), BSPFieldRow<&VERN::version>(8, 0x10)}};

const BSPLayout VMG_CAT::kLayout{
    "VMG_CAT",
    {BSPReservedRow(8), VmgElementRow<&VMG_CAT::regions, 0>(1), VmgElementRow<&VMG_CAT::regions, 1>(1),
     VmgElementRow<&VMG_CAT::regions, 2>(1), VmgElementRow<&VMG_CAT::regions, 3>(1),
     VmgElementRow<&VMG_CAT::regions, 4>(1), VmgElementRow<&VMG_CAT::regions, 5>(1),
     VmgElementRow<&VMG_CAT::regions, 6>(1), VmgElementRow<&VMG_CAT::regions, 7>(1), BSPReservedRow(16)}};

const BSPLayout VLMS_ID::kLayout{"VLMS_ID",
                                 {BSPFieldRow<&VLMS_ID::volumes>(16), BSPFieldRow<&VLMS_ID::number>(16),
                                  BSPReservedRow(6), BSPFieldRow<&VLMS_ID::side>(2, 1), BSPReservedRow(24)}};

const BSPLayout ADP_ID::kLayout{"ADP_ID", {BSPReservedRow(14), BSPFieldRow<&ADP_ID::value>(2)}};

const BSPLayout VTS_CAT::kLayout{"VTS_CAT", {BSPReservedRow(28), BSPFieldRow<&VTS_CAT::type>(4)}};

const BSPLayout VMGI_MAT::kLayout{
    "VMGI_MAT",
    {VmgElementRow<&VMGI_MAT::id, 0>(8),
     VmgElementRow<&VMGI_MAT::id, 1>(8),
     VmgElementRow<&VMGI_MAT::id, 2>(8),
     VmgElementRow<&VMGI_MAT::id, 3>(8),
     VmgElementRow<&VMGI_MAT::id, 4>(8),
     VmgElementRow<&VMGI_MAT::id, 5>(8),
     VmgElementRow<&VMGI_MAT::id, 6>(8),
     VmgElementRow<&VMGI_MAT::id, 7>(8),
     VmgElementRow<&VMGI_MAT::id, 8>(8),
     VmgElementRow<&VMGI_MAT::id, 9>(8),
     VmgElementRow<&VMGI_MAT::id, 10>(8),
     VmgElementRow<&VMGI_MAT::id, 11>(8),
     BSPFieldRow<&VMGI_MAT::vmgEa>(32),
     BSPReservedRow(96),
     BSPFieldRow<&VMGI_MAT::vmgiEa>(32),
     BSPEmbeddedRow<&VMGI_MAT::vern>(),
     BSPEmbeddedRow<&VMGI_MAT::category>(),
     BSPEmbeddedRow<&VMGI_MAT::volumes>(),
     BSPEmbeddedRow<&VMGI_MAT::adpId>(),
     BSPReservedRow(112),
     BSPEmbeddedRow<&VMGI_MAT::vtsNs>(),
     VmgElementRow<&VMGI_MAT::provider, 0>(8),
     VmgElementRow<&VMGI_MAT::provider, 1>(8),
     VmgElementRow<&VMGI_MAT::provider, 2>(8),
     VmgElementRow<&VMGI_MAT::provider, 3>(8),
     VmgElementRow<&VMGI_MAT::provider, 4>(8),
     VmgElementRow<&VMGI_MAT::provider, 5>(8),
     VmgElementRow<&VMGI_MAT::provider, 6>(8),
     VmgElementRow<&VMGI_MAT::provider, 7>(8),
     VmgElementRow<&VMGI_MAT::provider, 8>(8),
     VmgElementRow<&VMGI_MAT::provider, 9>(8),
     VmgElementRow<&VMGI_MAT::provider, 10>(8),
     VmgElementRow<&VMGI_MAT::provider, 11>(8),
     VmgElementRow<&VMGI_MAT::provider, 12>(8),
     VmgElementRow<&VMGI_MAT::provider, 13>(8),
     VmgElementRow<&VMGI_MAT::provider, 14>(8),
     VmgElementRow<&VMGI_MAT::provider, 15>(8),
     VmgElementRow<&VMGI_MAT::provider, 16>(8),
     VmgElementRow<&VMGI_MAT::provider, 17>(8),
     VmgElementRow<&VMGI_MAT::provider, 18>(8),
     VmgElementRow<&VMGI_MAT::provider, 19>(8),
     VmgElementRow<&VMGI_MAT::provider, 20>(8),
     VmgElementRow<&VMGI_MAT::provider, 21>(8),
     VmgElementRow<&VMGI_MAT::provider, 22>(8),
     VmgElementRow<&VMGI_MAT::provider, 23>(8),
     VmgElementRow<&VMGI_MAT::provider, 24>(8),
     VmgElementRow<&VMGI_MAT::provider, 25>(8),
     VmgElementRow<&VMGI_MAT::provider, 26>(8),
     VmgElementRow<&VMGI_MAT::provider, 27>(8),
     VmgElementRow<&VMGI_MAT::provider, 28>(8),
     VmgElementRow<&VMGI_MAT::provider, 29>(8),
     VmgElementRow<&VMGI_MAT::provider, 30>(8),
     VmgElementRow<&VMGI_MAT::provider, 31>(8),
     BSPFieldRow<&VMGI_MAT::positionCode>(64),
     BSPReservedRow(192),
     BSPFieldRow<&VMGI_MAT::matEnd>(32),
     BSPFieldRow<&VMGI_MAT::firstPlayStart>(32),
     BSPReservedRow(448),
     BSPFieldRow<&VMGI_MAT::menuVobsStart>(32),
     BSPFieldRow<&VMGI_MAT::titleSearchStart>(32),
     BSPFieldRow<&VMGI_MAT::menuTableStart>(32),
     BSPFieldRow<&VMGI_MAT::parentalStart>(32),
     BSPFieldRow<&VMGI_MAT::attributesStart>(32),
     BSPFieldRow<&VMGI_MAT::textStart>(32),
     BSPFieldRow<&VMGI_MAT::menuCellsStart>(32),
     BSPFieldRow<&VMGI_MAT::menuVobusStart>(32),
     BSPReservedRow(256),
     BSPEmbeddedRow<&VMGI_MAT::menuVideo>(),
     BSPEmbeddedRow<&VMGI_MAT::menuAudioCount>(),
     BSPEmbeddedRow<&VMGI_MAT::menuAudio>(),
     BSPReservedRow(448),
     BSPReservedRow(128),
     BSPEmbeddedRow<&VMGI_MAT::menuSubpictureCount>(),
     BSPEmbeddedRow<&VMGI_MAT::menuSubpicture>(),
     BSPReservedRow(5408),
     BSPListRow<&VMGI_MAT::firstPlay>(BSPCountIn<&VMGI_MAT::firstPlayStart>(BSPCountRule::Present, false))},
    {&VmgMatLayout, nullptr, nullptr, nullptr}};

const BSPLayout TT_SRPTI::kLayout{
    "TT_SRPTI", {BSPFieldRow<&TT_SRPTI::titles>(16), BSPReservedRow(16), BSPFieldRow<&TT_SRPTI::end>(32)}};

const BSPLayout TT_PB_TY::kLayout{
    "TT_PB_TY",
    {BSPReservedRow(1), BSPFieldRow<&TT_PB_TY::titleType>(1), BSPFieldRow<&TT_PB_TY::jlcInCells>(1),
     BSPFieldRow<&TT_PB_TY::jlcInPrePost>(1), BSPFieldRow<&TT_PB_TY::jlcInButtons>(1),
     BSPFieldRow<&TT_PB_TY::jlcInTitleDomain>(1), BSPFieldRow<&TT_PB_TY::uop1>(1),
     BSPFieldRow<&TT_PB_TY::uop0>(1)}};

const BSPLayout TT_SRP::kLayout{"TT_SRP",
                                {BSPEmbeddedRow<&TT_SRP::playbackType>(), BSPFieldRow<&TT_SRP::angles>(8, 1),
                                 BSPFieldRow<&TT_SRP::chapters>(16), BSPFieldRow<&TT_SRP::parentalId>(16),
                                 BSPFieldRow<&TT_SRP::vtsn>(8, 1), BSPFieldRow<&TT_SRP::vtsTtn>(8),
                                 BSPFieldRow<&TT_SRP::vtsStartSector>(32)}};

const BSPLayout TT_SRPT::kLayout{
    "TT_SRPT",
    {BSPEmbeddedRow<&TT_SRPT::info>(),
     BSPListRow<&TT_SRPT::titles>(BSPCountIn<&TT_SRPT::info, &TT_SRPTI::titles>())}};

const BSPLayout VTS_ATRTI::kLayout{
    "VTS_ATRTI", {BSPEmbeddedRow<&VTS_ATRTI::vtsNs>(), BSPReservedRow(16), BSPFieldRow<&VTS_ATRTI::end>(32)}};

const BSPLayout VTS_ATR_SRP::kLayout{"VTS_ATR_SRP", {BSPFieldRow<&VTS_ATR_SRP::start>(32)}};

const BSPLayout VTS_ATR::kLayout{"VTS_ATR",
                                 {BSPFieldRow<&VTS_ATR::end>(32), BSPEmbeddedRow<&VTS_ATR::category>(),
                                  BSPEmbeddedRow<&VTS_ATR::attributes>()}};

const BSPLayout VTS_ATRT::kLayout{
    "VTS_ATRT",
    {BSPEmbeddedRow<&VTS_ATRT::info>(),
     BSPListRow<&VTS_ATRT::pointers>(BSPCountIn<&VTS_ATRT::info, &VTS_ATRTI::vtsNs, &VTS_Ns::count>()),
     BSPListRow<&VTS_ATRT::records>(BSPCountIn<&VTS_ATRT::info, &VTS_ATRTI::vtsNs, &VTS_Ns::count>())}};

const BSPLayout VMGI::kLayout{
    "VMGI",
    {BSPOwnedRow<&VMGI::mat>(), BSPOwnedRow<&VMGI::titleSearch>(),
     BSPListRow<&VMGI::menus>(
         BSPCountIn<&VMGI::mat, &VMGI_MAT::menuTableStart>(BSPCountRule::Present, false)),
     BSPListRow<&VMGI::parental>(
         BSPCountIn<&VMGI::mat, &VMGI_MAT::parentalStart>(BSPCountRule::Present, false)),
     BSPOwnedRow<&VMGI::attributes>(),
     BSPListRow<&VMGI::text>(BSPCountIn<&VMGI::mat, &VMGI_MAT::textStart>(BSPCountRule::Present, false)),
     BSPListRow<&VMGI::menuCells>(
         BSPCountIn<&VMGI::mat, &VMGI_MAT::menuCellsStart>(BSPCountRule::Present, false)),
     BSPListRow<&VMGI::menuVobus>(
         BSPCountIn<&VMGI::mat, &VMGI_MAT::menuVobusStart>(BSPCountRule::Present, false))},
    {&VmgLayout, &VmgSize, &VmgWrite, nullptr}};
