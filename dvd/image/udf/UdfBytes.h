// Little-endian byte access for the UDF field types: every multi-byte UDF integer is stored low byte first.
#pragma once

#include "dvd/platform/system/ByteOrder.h"

namespace udfbytes {

using byteorder::GetLE16;
using byteorder::GetLE32;
using byteorder::PutLE16;
using byteorder::PutLE32;

} // namespace udfbytes
