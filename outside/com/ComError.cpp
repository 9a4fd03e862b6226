// The COM error raised by failed calls of wrapped interfaces, and the check that raises it.
#include "outside/com/Com.h"

#include <cstdio>

namespace com {

_com_error::_com_error(HRESULT result, IUnknown* source, const GUID& iid)
    : result_(result), source_(source), iid_(iid) {
    char text[64];
    std::snprintf(text, sizeof text, "COM error 0x%08X", unsigned(uint32_t(result)));
    text_ = text;
}

HRESULT CheckResult(HRESULT result, IUnknown* source, const GUID& iid) {
    if (Failed(result)) throw _com_error(result, source, iid);
    return result;
}

} // namespace com
