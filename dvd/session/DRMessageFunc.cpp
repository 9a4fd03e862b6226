// The process-wide last-error holder of the C interface.
#include "dvd/session/DRMessageFunc.h"

namespace DR_UTILITIES {

namespace {
DR_MessageFunc gLastError;
} // namespace

DR_MessageFunc::~DR_MessageFunc() = default;

void DR_MessageFunc::Set(const std::string& text, int32_t newCode) {
    message = text;
    code = newCode;
}

DR_MessageFunc& LastError() {
    return gLastError;
}

} // namespace DR_UTILITIES
