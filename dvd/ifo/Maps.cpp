// Row descriptions of the cell address tables, VOBU address maps and time maps.
#include "dvd/ifo/Maps.h"

// Describes address and time map records row by row as static layouts: field widths in bits,
// reserved gaps, embedded records and lists. The rows of a record add up to its fixed size, here
// 16 + 8 + 8 + 32 + 32 = 96 bits for 12 bytes. A list takes its length from a count rule that
// reads a field of the embedded information record, a field of the parent, or a constant. The cell
// address and VOBU rows are repeated for three record families, so a change to one family usually
// belongs in the other two.
const BSPLayout VMGM_CPI::kLayout{"VMGM_CPI",
                                  {BSPFieldRow<&VMGM_CPI::vobId>(16), BSPFieldRow<&VMGM_CPI::cellId>(8),
                                   BSPReservedRow(8), BSPFieldRow<&VMGM_CPI::firstSector>(32),
                                   BSPFieldRow<&VMGM_CPI::lastSector>(32)}};
const BSPLayout VMGM_C_ADTI::kLayout{
    "VMGM_C_ADTI",
    {BSPFieldRow<&VMGM_C_ADTI::vobs>(16), BSPReservedRow(16), BSPFieldRow<&VMGM_C_ADTI::end>(32)}};
// The information row comes first because the list length is worked out from its end address. With
// 3 pieces the end address is 8 + 36 - 1 = 43, and End12 turns 43 back into 3.
const BSPLayout VMGM_C_ADT::kLayout{
    "VMGM_C_ADT",
    {BSPEmbeddedRow<&VMGM_C_ADT::info>(),
     BSPListRow<&VMGM_C_ADT::pieces>(BSPCountIn<&VMGM_C_ADT::info, &VMGM_C_ADTI::end>(BSPCountRule::End12))}};
const BSPLayout VMGM_VOBU_AD::kLayout{"VMGM_VOBU_AD", {BSPFieldRow<&VMGM_VOBU_AD::sector>(32)}};
const BSPLayout VMGM_VOBU_ADMAPI::kLayout{"VMGM_VOBU_ADMAPI", {BSPFieldRow<&VMGM_VOBU_ADMAPI::end>(32)}};
// End4 does the same for 4-byte entries behind a 4-byte header: an end address of 23 stands for
// (23 + 1 - 4) / 4 = 5 VOBUs.
const BSPLayout VMGM_VOBU_ADMAP::kLayout{
    "VMGM_VOBU_ADMAP",
    {BSPEmbeddedRow<&VMGM_VOBU_ADMAP::info>(),
     BSPListRow<&VMGM_VOBU_ADMAP::vobus>(
         BSPCountIn<&VMGM_VOBU_ADMAP::info, &VMGM_VOBU_ADMAPI::end>(BSPCountRule::End4))}};

const BSPLayout VTSM_CPI::kLayout{"VTSM_CPI",
                                  {BSPFieldRow<&VTSM_CPI::vobId>(16), BSPFieldRow<&VTSM_CPI::cellId>(8),
                                   BSPReservedRow(8), BSPFieldRow<&VTSM_CPI::firstSector>(32),
                                   BSPFieldRow<&VTSM_CPI::lastSector>(32)}};
const BSPLayout VTSM_C_ADTI::kLayout{
    "VTSM_C_ADTI",
    {BSPFieldRow<&VTSM_C_ADTI::vobs>(16), BSPReservedRow(16), BSPFieldRow<&VTSM_C_ADTI::end>(32)}};
const BSPLayout VTSM_C_ADT::kLayout{
    "VTSM_C_ADT",
    {BSPEmbeddedRow<&VTSM_C_ADT::info>(),
     BSPListRow<&VTSM_C_ADT::pieces>(BSPCountIn<&VTSM_C_ADT::info, &VTSM_C_ADTI::end>(BSPCountRule::End12))}};
const BSPLayout VTSM_VOBU_AD::kLayout{"VTSM_VOBU_AD", {BSPFieldRow<&VTSM_VOBU_AD::sector>(32)}};
const BSPLayout VTSM_VOBU_ADMAPI::kLayout{"VTSM_VOBU_ADMAPI", {BSPFieldRow<&VTSM_VOBU_ADMAPI::end>(32)}};
const BSPLayout VTSM_VOBU_ADMAP::kLayout{
    "VTSM_VOBU_ADMAP",
    {BSPEmbeddedRow<&VTSM_VOBU_ADMAP::info>(),
     BSPListRow<&VTSM_VOBU_ADMAP::vobus>(
         BSPCountIn<&VTSM_VOBU_ADMAP::info, &VTSM_VOBU_ADMAPI::end>(BSPCountRule::End4))}};

const BSPLayout VTS_CPI::kLayout{"VTS_CPI",
                                 {BSPFieldRow<&VTS_CPI::vobId>(16), BSPFieldRow<&VTS_CPI::cellId>(8),
                                  BSPReservedRow(8), BSPFieldRow<&VTS_CPI::firstSector>(32),
                                  BSPFieldRow<&VTS_CPI::lastSector>(32)}};
const BSPLayout VTS_C_ADTI::kLayout{
    "VTS_C_ADTI",
    {BSPFieldRow<&VTS_C_ADTI::vobs>(16), BSPReservedRow(16), BSPFieldRow<&VTS_C_ADTI::end>(32)}};
const BSPLayout VTS_C_ADT::kLayout{
    "VTS_C_ADT",
    {BSPEmbeddedRow<&VTS_C_ADT::info>(),
     BSPListRow<&VTS_C_ADT::pieces>(BSPCountIn<&VTS_C_ADT::info, &VTS_C_ADTI::end>(BSPCountRule::End12))}};
const BSPLayout VTS_VOBU_AD::kLayout{"VTS_VOBU_AD", {BSPFieldRow<&VTS_VOBU_AD::sector>(32)}};
const BSPLayout VTS_VOBU_ADMAPI::kLayout{"VTS_VOBU_ADMAPI", {BSPFieldRow<&VTS_VOBU_ADMAPI::end>(32)}};
const BSPLayout VTS_VOBU_ADMAP::kLayout{
    "VTS_VOBU_ADMAP",
    {BSPEmbeddedRow<&VTS_VOBU_ADMAP::info>(),
     BSPListRow<&VTS_VOBU_ADMAP::vobus>(
         BSPCountIn<&VTS_VOBU_ADMAP::info, &VTS_VOBU_ADMAPI::end>(BSPCountRule::End4))}};

// The map count sets the length of two lists in VTS_TMAPT; the end address plays no part in
// counting here.
const BSPLayout VTS_TMAPTI::kLayout{
    "VTS_TMAPTI",
    {BSPFieldRow<&VTS_TMAPTI::maps>(16), BSPReservedRow(16), BSPFieldRow<&VTS_TMAPTI::end>(32)}};
const BSPLayout VTS_TMAP_SRP::kLayout{"VTS_TMAP_SRP", {BSPFieldRow<&VTS_TMAP_SRP::start>(32)}};
// Both fields share one 32-bit word, so a sector number has 31 bits at most.
const BSPLayout MAP_EN::kLayout{"MAP_EN", {BSPFieldRow<&MAP_EN::flag>(1), BSPFieldRow<&MAP_EN::sector>(31)}};
// The count is looked up in the parent, so entryCount must be known before this list is sized.
const BSPLayout MAP_ENT::kLayout{"MAP_ENT",
                                 {BSPListRow<&MAP_ENT::entries>(BSPCountInParent<&VTS_TMAP::entryCount>())}};
// The fixed count of 1 is what lets Entries() use at(0). The header rows fill 4 bytes, and the
// nested MAP_ENT adds only its entries.
const BSPLayout VTS_TMAP::kLayout{"VTS_TMAP",
                                  {BSPFieldRow<&VTS_TMAP::timeUnit>(8), BSPReservedRow(8),
                                   BSPFieldRow<&VTS_TMAP::entryCount>(16),
                                   BSPListRow<&VTS_TMAP::entryList>(BSPFixedCount(1))}};
// Both lists read the same count, so pointer i belongs to map i. The pointers come before the
// first map: with 2 maps, the first one starts at byte 8 + 2 * 4 = 16.
const BSPLayout VTS_TMAPT::kLayout{
    "VTS_TMAPT",
    {BSPEmbeddedRow<&VTS_TMAPT::info>(),
     BSPListRow<&VTS_TMAPT::pointers>(BSPCountIn<&VTS_TMAPT::info, &VTS_TMAPTI::maps>()),
     BSPListRow<&VTS_TMAPT::maps>(BSPCountIn<&VTS_TMAPT::info, &VTS_TMAPTI::maps>())}};
