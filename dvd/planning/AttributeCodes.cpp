// The attribute codes of planned video and audio streams.
#include "dvd/planning/AttributeCodes.h"

#include "dvd/tree/diagnostics/KV_X.h"

namespace {

constexpr const char* kAttributeCodesBadAspect = "Illegal Video Still aspect ratio.";

} // namespace

uint32_t VideoAspectFlag(uint32_t flag) {
    // The argument is unsigned, so a negative value converted by a caller also lands above 1 and
    // is rejected.
    if (flag > 1) ThrowDVDErrMsg(-1, kAttributeCodesBadAspect);
    return flag;
}

uint32_t VideoAspectCode(uint32_t aspect, uint32_t assetCompliance) {
    switch (aspect) {
    case 0:
        // An unknown aspect is taken as 4:3 only where the project relaxes its compliance.
        if (assetCompliance == 1 || assetCompliance == 2) return 0;
        // With any other setting an unknown aspect falls through to the same error as an unlisted
        // code.
        break;
    case 1:
    case 7:
    case 11:
        return 0;
    case 2:
        return 3;
    default:
        break;
    }
    ThrowDVDErrMsg(-1, kAttributeCodesBadAspect);
}

uint32_t VideoStandardCode(uint32_t system) {
    if (system == 1) return 1;
    if (system == 2) return 0;
    ThrowDVDErrMsg(-1, "Illegal Still Video format.");
}

uint32_t VideoResolutionCode(uint32_t width, uint32_t height, uint32_t system, uint32_t assetCompliance) {
    uint32_t fullHeight = 0;
    if (system == 1) {
        fullHeight = 576;
    } else if (system == 2) {
        fullHeight = 480;
    } else {
        // An unknown system fails here even under relaxed compliance, because the setting is
        // consulted only at the end.
        ThrowDVDErrMsg(-1, "Illegal Video type.");
    }
    if (height == fullHeight) {
        if (width == 720) return 0;
        if (width == 704) return 1;
        if (width == 352) return 2;
    } else if (height == fullHeight / 2 && width == 352) {
        // For system 2, 352x240 matches 480 / 2 and gives 3, while 720x240 matches nothing.
        return 3;
    }
    // Any nonzero setting is enough here, whereas the aspect check accepts only 1 and 2. For
    // example, 640x480 then yields 7.
    if (assetCompliance != 0) return 7;
    ThrowDVDErrMsg(-1, "Illegal picture resolution.");
}

uint32_t AudioQuantizationCode(uint32_t bitsPerSample) {
    // The mask drops the high half, so 0x10010 counts as 16.
    switch (bitsPerSample & 0xFFFFu) {
    case 16:
        return 0;
    case 20:
        return 1;
    case 24:
        return 2;
    default:
        // An unlisted depth, such as 0, is signalled by this value and not by an exception.
        return 15;
    }
}
