// Row descriptions of the highlight record and its parts.
#include "dvd/ifo/Highlight.h"

// Describes, bit by bit, how the fields of the highlight record lie in its 694 bytes. Each table
// lists its rows from the first bit on, and the widths of a table must add up to the byte size
// that its class declares in the header. Small parts are embedded in larger ones: colours and
// contrasts form a set, position, neighbours and command form a button, and the last table joins
// the general part, the colour sets and the buttons. A changed width shifts whatever follows it,
// so reserved rows must stay in place.
const BSPLayout BTN_MD::kLayout{"BTN_MD",
                                {BSPReservedRow(2), BSPFieldRow<&BTN_MD::groups>(2), BSPReservedRow(1),
                                 BSPFieldRow<&BTN_MD::group1Type>(3), BSPReservedRow(1),
                                 BSPFieldRow<&BTN_MD::group2Type>(3), BSPReservedRow(1),
                                 BSPFieldRow<&BTN_MD::group3Type>(3)}};

// The rows add up to 176 bits, the declared 22 bytes. The 14 reserved bits at the start put the
// status in the low two bits of the first 16.
const BSPLayout HL_GI::kLayout{
    "HL_GI",
    {BSPReservedRow(14), BSPFieldRow<&HL_GI::status>(2), BSPFieldRow<&HL_GI::startTime>(32),
     BSPFieldRow<&HL_GI::endTime>(32), BSPFieldRow<&HL_GI::selectionEndTime>(32),
     BSPEmbeddedRow<&HL_GI::mode>(), BSPFieldRow<&HL_GI::buttonOffset>(8), BSPReservedRow(2),
     BSPFieldRow<&HL_GI::buttons>(6), BSPReservedRow(2), BSPFieldRow<&HL_GI::numericalButtons>(6),
     BSPReservedRow(10), BSPFieldRow<&HL_GI::forcedSelect>(6), BSPReservedRow(2),
     BSPFieldRow<&HL_GI::forcedActivate>(6)}};

// Eight fields of 4 bits make 4 bytes, so a colour number or contrast ranges from 0 to 15.
const BSPLayout SL_COLI::kLayout{
    "SL_COLI",
    {BSPFieldRow<&SL_COLI::colorE2>(4), BSPFieldRow<&SL_COLI::colorE1>(4),
     BSPFieldRow<&SL_COLI::colorPattern>(4), BSPFieldRow<&SL_COLI::colorBackground>(4),
     BSPFieldRow<&SL_COLI::contrastE2>(4), BSPFieldRow<&SL_COLI::contrastE1>(4),
     BSPFieldRow<&SL_COLI::contrastPattern>(4), BSPFieldRow<&SL_COLI::contrastBackground>(4)}};

const BSPLayout AC_COLI::kLayout{
    "AC_COLI",
    {BSPFieldRow<&AC_COLI::colorE2>(4), BSPFieldRow<&AC_COLI::colorE1>(4),
     BSPFieldRow<&AC_COLI::colorPattern>(4), BSPFieldRow<&AC_COLI::colorBackground>(4),
     BSPFieldRow<&AC_COLI::contrastE2>(4), BSPFieldRow<&AC_COLI::contrastE1>(4),
     BSPFieldRow<&AC_COLI::contrastPattern>(4), BSPFieldRow<&AC_COLI::contrastBackground>(4)}};

// The selection colours take the first 4 bytes and the action colours the last 4.
const BSPLayout BTN_COLI::kLayout{
    "BTN_COLI", {BSPEmbeddedRow<&BTN_COLI::selection>(), BSPEmbeddedRow<&BTN_COLI::action>()}};

const BSPLayout BTN_COLIT::kLayout{"BTN_COLIT", {BSPArrayRow<&BTN_COLIT::sets>(kHighlightColorSets)}};

// Each half is 24 bits: a 2-bit field, a 10-bit start, 2 reserved bits and a 10-bit end. Columns
// and lines thus range from 0 to 1023.
const BSPLayout BTN_POSI::kLayout{
    "BTN_POSI",
    {BSPFieldRow<&BTN_POSI::colorNumber>(2), BSPFieldRow<&BTN_POSI::startColumn>(10), BSPReservedRow(2),
     BSPFieldRow<&BTN_POSI::endColumn>(10), BSPFieldRow<&BTN_POSI::autoAction>(2),
     BSPFieldRow<&BTN_POSI::startLine>(10), BSPReservedRow(2), BSPFieldRow<&BTN_POSI::endLine>(10)}};

// Each 6-bit number sits in the low bits of its own byte. It could hold up to 63, but
// FillHighlight lets no number above 36 through.
const BSPLayout AJBTN_POSI::kLayout{"AJBTN_POSI",
                                    {BSPReservedRow(2), BSPFieldRow<&AJBTN_POSI::upper>(6), BSPReservedRow(2),
                                     BSPFieldRow<&AJBTN_POSI::lower>(6), BSPReservedRow(2),
                                     BSPFieldRow<&AJBTN_POSI::left>(6), BSPReservedRow(2),
                                     BSPFieldRow<&AJBTN_POSI::right>(6)}};

// 6 bytes of position, 4 of neighbours and 8 of command make the 18 bytes of a slot.
const BSPLayout BTNI::kLayout{"BTNI",
                              {BSPEmbeddedRow<&BTNI::position>(), BSPEmbeddedRow<&BTNI::neighbours>(),
                               BSPFieldRow<&BTNI::command>(64)}};

const BSPLayout BTNIT::kLayout{"BTNIT", {BSPArrayRow<&BTNIT::buttons>(kHighlightButtonSlots)}};

const BSPLayout HLI::kLayout{
    "HLI",
    {BSPEmbeddedRow<&HLI::general>(), BSPEmbeddedRow<&HLI::colors>(), BSPEmbeddedRow<&HLI::buttons>()}};
