// The data-CD target of the recording module that only identifies the medium and ejects it.
#pragma once

#include <cstdint>

#include "dvd/image/targets/OstrelTarget.h"

// The least form the imager's target choice needs: the recording target of the module; it cannot
// write: BeginImage throws 'DVer' -19010 "Unimplemented".
class OstrelCDRomTarget : public OstrelTarget {
public:
    using OstrelTarget::OstrelTarget;

    void BeginImage(int64_t transferBytes, int64_t firstLayerBytes, int32_t sectorSize) override;
};
