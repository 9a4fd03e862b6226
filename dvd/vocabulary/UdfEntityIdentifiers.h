// Entity identifiers that the disc image's UDF descriptors write and compare.
#pragma once

#include <cstdint>
#include <string>

namespace UdfEntityIdentifiers {

// An identifier as written into a descriptor ("*" included where it has one) and its character
// kind: 2 is written as 16-bit characters, any other kind as 8-bit; every identifier here is 0.
struct Identifier {
    std::string text;
    int32_t kind;
};

// The eighteen identifiers in start-up order; the image builder uses only the last five.
inline constexpr int kIdentifierCount = 18;
extern const Identifier kIdentifiers[kIdentifierCount];

extern const Identifier& kOtherImplementation; // "HP NSR File Format - MV"
extern const Identifier& kDomainCompliant;     // "*OSTA UDF Compliant"
extern const Identifier& kLVInfo;              // "*UDF LV Info"
extern const Identifier& kCharacterSet;        // "OSTA Compressed Unicode"
extern const Identifier& kOwnImplementation;   // "*Tarnlockwell 1.0"

} // namespace UdfEntityIdentifiers
