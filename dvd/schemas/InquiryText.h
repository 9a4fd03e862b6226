// Vendor, product and revision fields of a drive's 36-byte INQUIRY data, as the device code reads them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The fixed identification fields of INQUIRY data, as views into the record (no copy, no terminator;
// the record must hold at least 36 bytes): vendor bytes 8-15, product bytes 16-31 and product
// revision bytes 32-35.
std::span<const uint8_t, 8> InquiryVendorField(const uint8_t* inquiry);
std::span<const uint8_t, 16> InquiryProductField(const uint8_t* inquiry);
std::span<const uint8_t, 4> InquiryVersionField(const uint8_t* inquiry);

// The vendor field, trailing spaces removed (an all-space field gives ""); a null record gives "".
// Nothing else is changed: embedded blanks, other padding and any byte value stay.
std::string GetVendorText(const uint8_t* inquiry);
// The product field, in the same way.
std::string GetProductText(const uint8_t* inquiry);
// The product revision field, in the same way.
std::string GetVersionText(const uint8_t* inquiry);
