// Vendor and product texts of a drive's 36-byte INQUIRY data, as the device code compares them.
#pragma once

#include <cstdint>
#include <string>

// Bytes 8-15 of the INQUIRY data, trailing spaces removed (an all-space field gives ""); a null
// record gives "". Nothing else is changed: embedded blanks, other padding and any byte value stay.
std::string GetVendorText(const uint8_t* inquiry);
// Bytes 16-31, in the same way.
std::string GetProductText(const uint8_t* inquiry);
