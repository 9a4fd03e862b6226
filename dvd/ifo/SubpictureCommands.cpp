// Row descriptions of the display-control command records of a subpicture unit.
#include "dvd/ifo/SubpictureCommands.h"

const BSPLayout FSTA_DSP::kLayout{"FSTA_DSP", {BSPFieldRow<&FSTA_DSP::code>(8)}};
const BSPLayout STA_DSP::kLayout{"STA_DSP", {BSPFieldRow<&STA_DSP::code>(8)}};
const BSPLayout STP_DSP::kLayout{"STP_DSP", {BSPFieldRow<&STP_DSP::code>(8)}};
const BSPLayout CMD_END::kLayout{"CMD_END", {BSPFieldRow<&CMD_END::code>(8)}};

const BSPLayout SET_COLOR::kLayout{"SET_COLOR",
                                   {BSPFieldRow<&SET_COLOR::code>(8), BSPFieldRow<&SET_COLOR::e2>(4),
                                    BSPFieldRow<&SET_COLOR::e1>(4), BSPFieldRow<&SET_COLOR::pattern>(4),
                                    BSPFieldRow<&SET_COLOR::background>(4)}};
const BSPLayout SET_CONTR::kLayout{"SET_CONTR",
                                   {BSPFieldRow<&SET_CONTR::code>(8), BSPFieldRow<&SET_CONTR::e2>(4),
                                    BSPFieldRow<&SET_CONTR::e1>(4), BSPFieldRow<&SET_CONTR::pattern>(4),
                                    BSPFieldRow<&SET_CONTR::background>(4)}};
const BSPLayout SET_DAREA::kLayout{
    "SET_DAREA",
    {BSPFieldRow<&SET_DAREA::code>(8), BSPReservedRow(2), BSPFieldRow<&SET_DAREA::startX>(10),
     BSPReservedRow(2), BSPFieldRow<&SET_DAREA::endX>(10), BSPReservedRow(2),
     BSPFieldRow<&SET_DAREA::startY>(10), BSPReservedRow(2), BSPFieldRow<&SET_DAREA::endY>(10)}};
const BSPLayout SET_DSPXA::kLayout{"SET_DSPXA",
                                   {BSPFieldRow<&SET_DSPXA::code>(8), BSPFieldRow<&SET_DSPXA::topField>(16),
                                    BSPFieldRow<&SET_DSPXA::bottomField>(16)}};

const BSPLayout PX_CTLI::kLayout{"PX_CTLI",
                                 {BSPReservedRow(6), BSPFieldRow<&PX_CTLI::column>(10),
                                  BSPFieldRow<&PX_CTLI::value1>(4), BSPFieldRow<&PX_CTLI::value2>(4),
                                  BSPFieldRow<&PX_CTLI::value3>(4), BSPFieldRow<&PX_CTLI::value4>(4),
                                  BSPFieldRow<&PX_CTLI::value5>(4), BSPFieldRow<&PX_CTLI::value6>(4),
                                  BSPFieldRow<&PX_CTLI::value7>(4), BSPFieldRow<&PX_CTLI::value8>(4)}};
const BSPLayout LN_CTLI::kLayout{"LN_CTLI",
                                 {BSPReservedRow(6), BSPFieldRow<&LN_CTLI::firstLine>(10),
                                  BSPFieldRow<&LN_CTLI::count>(4), BSPReservedRow(2),
                                  BSPFieldRow<&LN_CTLI::lastLine>(10)}};
const BSPLayout PXCD::kLayout{
    "PXCD",
    {BSPEmbeddedRow<&PXCD::info>(), BSPListRow<&PXCD::controls>(BSPCountIn<&PXCD::info, &LN_CTLI::count>())}};
const BSPLayout CHG_COLCON::kLayout{"CHG_COLCON",
                                    {BSPFieldRow<&CHG_COLCON::code>(8), BSPFieldRow<&CHG_COLCON::size>(16),
                                     BSPListRow<&CHG_COLCON::entries>(BSPCountIn<&CHG_COLCON::size>())}};
