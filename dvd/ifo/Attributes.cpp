// Row descriptions of the stream attribute records and the attribute block.
#include "dvd/ifo/Attributes.h"

#include <cstddef>

namespace {

// A row for element I of a std::array of fields.
template <auto Array, std::size_t I> BSPAtom& AtrElement(BSPMolecule& record) {
    using Owner = typename bsp_detail::Member<decltype(Array)>::Owner;
    return (static_cast<Owner&>(record).*Array)[I];
}

template <auto Array, std::size_t I> constexpr BSPRow AtrElementRow(uint16_t width) {
    BSPRow row;
    row.kind = BSPRowKind::Field;
    row.width = width;
    row.atom = &AtrElement<Array, I>;
    return row;
}

} // namespace

const BSPLayout VTSM_V_ATR::kLayout{
    "VTSM_V_ATR",
    {BSPFieldRow<&VTSM_V_ATR::coding>(2), BSPFieldRow<&VTSM_V_ATR::system>(2),
     BSPFieldRow<&VTSM_V_ATR::aspect>(2), BSPFieldRow<&VTSM_V_ATR::displayModes>(2),
     BSPFieldRow<&VTSM_V_ATR::caption1>(1), BSPFieldRow<&VTSM_V_ATR::caption2>(1),
     BSPFieldRow<&VTSM_V_ATR::resolution>(3), BSPFieldRow<&VTSM_V_ATR::letterboxed>(1), BSPReservedRow(2)}};

const BSPLayout VTS_V_ATR::kLayout{
    "VTS_V_ATR",
    {BSPFieldRow<&VTS_V_ATR::coding>(2), BSPFieldRow<&VTS_V_ATR::system>(2),
     BSPFieldRow<&VTS_V_ATR::aspect>(2), BSPFieldRow<&VTS_V_ATR::displayModes>(2),
     BSPFieldRow<&VTS_V_ATR::caption1>(1), BSPFieldRow<&VTS_V_ATR::caption2>(1),
     BSPFieldRow<&VTS_V_ATR::resolution>(3), BSPFieldRow<&VTS_V_ATR::letterboxed>(1), BSPReservedRow(1),
     BSPFieldRow<&VTS_V_ATR::filmMode>(1)}};

const BSPLayout VTSM_AST_Ns::kLayout{"VTSM_AST_Ns",
                                     {BSPReservedRow(12), BSPFieldRow<&VTSM_AST_Ns::count>(4)}};
const BSPLayout VTS_AST_Ns::kLayout{"VTS_AST_Ns", {BSPReservedRow(12), BSPFieldRow<&VTS_AST_Ns::count>(4)}};
const BSPLayout VTSM_SPST_Ns::kLayout{"VTSM_SPST_Ns",
                                      {BSPReservedRow(10), BSPFieldRow<&VTSM_SPST_Ns::count>(6)}};
const BSPLayout VTS_SPST_Ns::kLayout{"VTS_SPST_Ns",
                                     {BSPReservedRow(10), BSPFieldRow<&VTS_SPST_Ns::count>(6)}};

const BSPLayout VTSM_AST_ATR::kLayout{"VTSM_AST_ATR",
                                      {BSPFieldRow<&VTSM_AST_ATR::coding>(3), BSPReservedRow(5),
                                       BSPFieldRow<&VTSM_AST_ATR::quantization>(2),
                                       BSPFieldRow<&VTSM_AST_ATR::frequency>(2), BSPReservedRow(1),
                                       BSPFieldRow<&VTSM_AST_ATR::channelsMinus1>(3), BSPReservedRow(48)}};

const BSPLayout Application_Information::kLayout{
    "Application_Information",
    {BSPReservedRow(1), BSPFieldRow<&Application_Information::field1>(3),
     BSPFieldRow<&Application_Information::field2>(2), BSPFieldRow<&Application_Information::flag1>(1),
     BSPFieldRow<&Application_Information::flag2>(1)}};

const BSPLayout VTS_AST_ATR::kLayout{
    "VTS_AST_ATR",
    {BSPFieldRow<&VTS_AST_ATR::coding>(3), BSPFieldRow<&VTS_AST_ATR::multichannel>(1),
     BSPFieldRow<&VTS_AST_ATR::audioType>(2), BSPFieldRow<&VTS_AST_ATR::applicationMode>(2),
     BSPFieldRow<&VTS_AST_ATR::quantization>(2), BSPFieldRow<&VTS_AST_ATR::frequency>(2), BSPReservedRow(1),
     BSPFieldRow<&VTS_AST_ATR::channelsMinus1>(3), BSPFieldRow<&VTS_AST_ATR::language>(16), BSPReservedRow(8),
     BSPFieldRow<&VTS_AST_ATR::codeExtension>(8), BSPReservedRow(8),
     BSPEmbeddedRow<&VTS_AST_ATR::application>()}};

const BSPLayout VTSM_SPST_ATR::kLayout{"VTSM_SPST_ATR",
                                       {BSPFieldRow<&VTSM_SPST_ATR::coding>(3), BSPReservedRow(45)}};

const BSPLayout VTS_SPST_ATR::kLayout{"VTS_SPST_ATR",
                                      {BSPFieldRow<&VTS_SPST_ATR::coding>(3), BSPReservedRow(3),
                                       BSPFieldRow<&VTS_SPST_ATR::subpictureType>(2), BSPReservedRow(8),
                                       BSPFieldRow<&VTS_SPST_ATR::language>(16), BSPReservedRow(8),
                                       BSPFieldRow<&VTS_SPST_ATR::codeExtension>(8)}};

const BSPLayout VTS_MU_AST_ATR::kLayout{
    "VTS_MU_AST_ATR",
    {AtrElementRow<&VTS_MU_AST_ATR::groupA, 0>(2), AtrElementRow<&VTS_MU_AST_ATR::groupB, 0>(2),
     AtrElementRow<&VTS_MU_AST_ATR::groupC, 0>(4), AtrElementRow<&VTS_MU_AST_ATR::groupA, 1>(2),
     AtrElementRow<&VTS_MU_AST_ATR::groupB, 1>(2), AtrElementRow<&VTS_MU_AST_ATR::groupC, 1>(4),
     AtrElementRow<&VTS_MU_AST_ATR::groupA, 2>(2), AtrElementRow<&VTS_MU_AST_ATR::groupB, 2>(2),
     AtrElementRow<&VTS_MU_AST_ATR::groupC, 2>(4), AtrElementRow<&VTS_MU_AST_ATR::groupA, 3>(2),
     AtrElementRow<&VTS_MU_AST_ATR::groupB, 3>(2), AtrElementRow<&VTS_MU_AST_ATR::groupC, 3>(4),
     AtrElementRow<&VTS_MU_AST_ATR::groupA, 4>(2), AtrElementRow<&VTS_MU_AST_ATR::groupB, 4>(2),
     AtrElementRow<&VTS_MU_AST_ATR::groupC, 4>(4), AtrElementRow<&VTS_MU_AST_ATR::groupA, 5>(2),
     AtrElementRow<&VTS_MU_AST_ATR::groupB, 5>(2), AtrElementRow<&VTS_MU_AST_ATR::groupC, 5>(4),
     AtrElementRow<&VTS_MU_AST_ATR::groupA, 6>(2), AtrElementRow<&VTS_MU_AST_ATR::groupB, 6>(2),
     AtrElementRow<&VTS_MU_AST_ATR::groupC, 6>(4), AtrElementRow<&VTS_MU_AST_ATR::groupA, 7>(2),
     AtrElementRow<&VTS_MU_AST_ATR::groupB, 7>(2), AtrElementRow<&VTS_MU_AST_ATR::groupC, 7>(4),
     AtrElementRow<&VTS_MU_AST_ATR::bytes, 0>(8),  AtrElementRow<&VTS_MU_AST_ATR::bytes, 1>(8),
     AtrElementRow<&VTS_MU_AST_ATR::bytes, 2>(8),  AtrElementRow<&VTS_MU_AST_ATR::bytes, 3>(8),
     AtrElementRow<&VTS_MU_AST_ATR::bytes, 4>(8),  AtrElementRow<&VTS_MU_AST_ATR::bytes, 5>(8),
     AtrElementRow<&VTS_MU_AST_ATR::bytes, 6>(8),  AtrElementRow<&VTS_MU_AST_ATR::bytes, 7>(8),
     AtrElementRow<&VTS_MU_AST_ATR::bytes, 8>(8),  AtrElementRow<&VTS_MU_AST_ATR::bytes, 9>(8),
     AtrElementRow<&VTS_MU_AST_ATR::bytes, 10>(8), AtrElementRow<&VTS_MU_AST_ATR::bytes, 11>(8),
     AtrElementRow<&VTS_MU_AST_ATR::bytes, 12>(8), AtrElementRow<&VTS_MU_AST_ATR::bytes, 13>(8),
     AtrElementRow<&VTS_MU_AST_ATR::bytes, 14>(8), AtrElementRow<&VTS_MU_AST_ATR::bytes, 15>(8)}};

const BSPLayout VTS_AST_ATRT::kLayout{"VTS_AST_ATRT", {BSPArrayRow<&VTS_AST_ATRT::entries>(8)}};
const BSPLayout VTS_SPST_ATRT::kLayout{"VTS_SPST_ATRT", {BSPArrayRow<&VTS_SPST_ATRT::entries>(32)}};
const BSPLayout VTS_MU_AST_ATRT::kLayout{"VTS_MU_AST_ATRT", {BSPArrayRow<&VTS_MU_AST_ATRT::entries>(8)}};

const BSPLayout VTS_ATRI::kLayout{
    "VTS_ATRI",
    {BSPEmbeddedRow<&VTS_ATRI::menuVideo>(), BSPEmbeddedRow<&VTS_ATRI::menuAudioCount>(),
     BSPEmbeddedRow<&VTS_ATRI::menuAudio>(), BSPReservedRow(448), BSPReservedRow(128),
     BSPEmbeddedRow<&VTS_ATRI::menuSubpictureCount>(), BSPEmbeddedRow<&VTS_ATRI::menuSubpicture>(),
     BSPReservedRow(1312), BSPEmbeddedRow<&VTS_ATRI::video>(), BSPEmbeddedRow<&VTS_ATRI::audioCount>(),
     BSPEmbeddedRow<&VTS_ATRI::audio>(), BSPReservedRow(128), BSPEmbeddedRow<&VTS_ATRI::subpictureCount>(),
     BSPEmbeddedRow<&VTS_ATRI::subpictures>(), BSPReservedRow(16), BSPEmbeddedRow<&VTS_ATRI::multichannel>(),
     BSPReservedRow(320)}};
