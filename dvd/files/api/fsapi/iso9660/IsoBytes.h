// Big-endian byte access for the ISO 9660 readers, which take every number from its big-endian copy.
#pragma once

#include "dvd/platform/system/ByteOrder.h"

namespace isobytes {

using byteorder::GetBE16;
using byteorder::GetBE32;

} // namespace isobytes
