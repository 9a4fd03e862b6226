// Big-endian fields of command blocks and drive answers, for the device code of this folder only.
#pragma once

#include "base/ByteOrder.h"

namespace block_device {

// The caller guarantees that `at` holds the field's 2, 3 or 4 bytes. A Put writes the value's low
// bytes and drops the higher ones.
using byteorder::GetBE16;
using byteorder::GetBE24;
using byteorder::GetBE32;
using byteorder::PutBE16;
using byteorder::PutBE24;
using byteorder::PutBE32;

} // namespace block_device
