// Entity identifiers that the disc image's UDF descriptors write and compare.
#include "dvd/vocabulary/UdfEntityIdentifiers.h"

namespace UdfEntityIdentifiers {

// Holds the identifier texts in one fixed array and names its last five entries through references
// bound by index. The texts are std::string objects, so code run during another file's static
// initialisation cannot rely on them being built.
const Identifier kIdentifiers[kIdentifierCount] = {
    {"*UDF FreeEASpace", 0},
    {"*UDF DVD CGMS Info", 0},
    {"*UDF OS/2 EA", 0},
    {"*UDF OS/2 EALength", 0},
    {"*UDF Mac VolumeInfo", 0},
    {"*UDF Mac FinderInfo", 0},
    {"*UDF Mac UniqueIDTable", 0},
    {"*UDF Mac ResourceFork", 0},
    {"*HP Novell Attributes", 0},
    {"*HP Novell Trustee", 0},
    {"*HP ICB Table", 0},
    {"*OSTA Compliant HP 1.00", 0},
    {"*OSTA Compliant HP 1.02", 0},
    {"HP NSR File Format - MV", 0},
    {"*OSTA UDF Compliant", 0},
    {"*UDF LV Info", 0},
    {"OSTA Compressed Unicode", 0},
    {"*Tarnlockwell 1.0", 0},
};

// These five references go by position, 13 to 17, so an entry added before them in the array
// changes what each one names.
const Identifier& kOtherImplementation = kIdentifiers[13];
const Identifier& kDomainCompliant = kIdentifiers[14];
const Identifier& kLVInfo = kIdentifiers[15];
const Identifier& kCharacterSet = kIdentifiers[16];
const Identifier& kOwnImplementation = kIdentifiers[17];

} // namespace UdfEntityIdentifiers
