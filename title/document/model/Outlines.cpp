// The outline callbacks.
#include "title/document/model/Outlines.h"

namespace restrel {

int32_t CharacterOutline(void*, uint16_t, uint8_t*, int32_t, uint8_t*, const GRFixedMatrix*) {
    return 0;
}

int32_t LogoOutline(void*, uint16_t, uint8_t*, int32_t, uint8_t*, const GRFixedMatrix*) {
    return 0;
}

int32_t GraphicOutline(void*, uint16_t, uint8_t*, int32_t, uint8_t*, const GRFixedMatrix*) {
    return 0;
}

int32_t UnderlineOutline(void*, uint16_t, uint8_t*, int32_t, uint8_t*, const GRFixedMatrix*) {
    return 0;
}

int32_t SplineUnderlineOutline(void*, uint16_t, uint8_t*, int32_t, uint8_t*, const GRFixedMatrix*) {
    return 0;
}

} // namespace restrel
