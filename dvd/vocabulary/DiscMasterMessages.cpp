// Message records of the disc master (DDP) support and the image script banner.
#include "dvd/vocabulary/DiscMasterMessages.h"

#include <string>

#include "dvd/tree/diagnostics/KV_X.h"

// clang-format off
namespace DiscMasterMessages {
const TesmarMessage kDiscMasterMessages[32] = {
    {-27001, kDomainDVD, "Invalid number of sides. Must be 1 or 2"},
    {-27002, kDomainDVD, "Invalid side. Must be 0 or 1"},
    {-27003, kDomainDVD, "Invalid number of layers. Must be 1 or 2"},
    {-27004, kDomainDVD, "Invalid layer. Must be 0 or 1"},
    {-27005, kDomainDVD, "Invalid disk size"},
    {-27006, kDomainDVD, "Unsupported sector size."},
    {-27007, kDomainDVD, "The number of DVD sectors is invalid."},
    {-27008, kDomainDVD, "Layer start sector is not valid for opposite track path layer 1."},
    {-27009, kDomainDVD, "Unknown Map Packet Data Type"},
    {-27010, kDomainDVD, "Project has no Playable Regions."},
    {-27011, kDomainDVD, "The source image for layer is not an integral number of DVD sectors"},
    {-27012, kDomainDVD, "Could not read the DDPID unit file."},
    {-27013, kDomainDVD, "This version of DDP is not supported."},
    {-27014, kDomainDVD, "The type of the DDP unit is not DVD."},
    {-27015, kDomainDVD, "Could not read a DDVMS block."},
    {-27016, kDomainDVD, "DDVID contains an invalid DDVMS descriptor"},
    {-27017, kDomainDVD, "DDVID contains too many DDVMS descriptors"},
    {-27018, kDomainDVD, "The DDP unit specifies the invalid direction of translation \"outer to inner\" for layer 0."},
    {-27019, kDomainDVD, "A \"main\" DDVMS descriptor was not found."},
    {-27020, kDomainDVD, "A \"control\" DDVMS descriptor was not found on the first layer."},
    {-27021, kDomainDVD, "I don't know how to load a Text file."},
    {-27022, kDomainDVD, "I don't know how to load a VOB table."},
    {-27023, kDomainDVD, "Invalid ANSI tape format"},
    {-27024, kDomainDVD, "Incorrect tape block size."},
    {-27025, kDomainDVD, "Could not read the lead-in control unit file."},
    {-27026, kDomainDVD, "Attempt to load lead-in control data into invalid DDP package."},
    {-27027, kDomainDVD, "The lead-in control data does not match the DDP"},
    {-27028, kDomainDVD, "Invalid Leadin Control Data"},
    {-27029, kDomainDVD, "The Data Stream length is invalid"},
    {-27030, kDomainDVD, "The Vob Table is invalid"},
    {-27031, kDomainDVD, "The T5 Text table is invalid"},
    {-27032, kDomainDVD, "Sector headers cannot be used with disc masters"},
};

const std::string kImageScriptBanner("Tesmar ImageScript (NoRev)");
} // namespace DiscMasterMessages
// clang-format on
