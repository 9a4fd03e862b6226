// Instance names of the preferred MPEG splitter and decoder filters, and the messages of choosing them.
#include "dvd/vocabulary/DecoderFilterNames.h"

#include <string>

#include "dvd/tree/diagnostics/KV_X.h"

// clang-format off
namespace DecoderFilterNames {
const TesmarMessage kDecoderChoiceMessages[2] = {
    {-59001, kDomainDVD, "A request for an unknown MPEG decoder or splitter filter was made."},
    {-59002, kDomainDVD, "Unable to load preferred MPEG decoder or splitter filter."},
};

const std::u16string kFilterNames[kFilterNameCount] = {
    u"Ligos MPEG Splitter (S)",
    u"Ligos Audio Decoder (S)",
    u"Ligos Video Decoder (S)",
    u"Tesmar Video Decoder (S)",
    u"Tesmar Audio Decoder (Pro-AC3) (S)",
    u"Tesmar Audio Decoder (Consumer AC3) (S)",
    u"Tesmar Audio Decoder (No AC3) (S)",
    u"Quorlind Video Decoder (S)",
    u"Quorlind Audio Decoder (S)",
    u"Quorlind MPEG Splitter (S)",
    u"MS MPEG-2 Splitter (S)",
    u"MainConept MPEG Splitter (S)",
    u"ViveZudadev Audio Decoder (S)",
    u"ViveZudadev Video Decoder (S)",
};
} // namespace DecoderFilterNames
// clang-format on
