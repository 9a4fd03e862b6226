// The argument conversions that the recording targets and the (S)VCD burner share.
#include "dvd/image/targets/ModuleObject.h"

#include "outside/com/Automation.h"
#include "recording/CdxInterfaces.h"

com::BSTR ModuleText(const std::string& text) {
    const std::u16string wide(text.begin(), text.end());
    return com::SysAllocStringLen(wide.data(), uint32_t(wide.size()));
}

bool OpenUnitWriter(ICdxDeviceMgr* manager, int32_t unit, int32_t blocks, ICdxCDChangerRange* range,
                    ICdxLog* log, const com::VARIANT& abort, ICdxCDWriter** writer, com::HRESULT* opened) {
    com::SAFEARRAY* units = com::SafeArrayCreateVector(com::kVtI4, 0, 1);
    if (units == nullptr) return false;
    const int32_t first = 0;
    const bool put = com::Succeeded(com::SafeArrayPutElement(units, &first, &unit));
    if (put) *opened = manager->CDWriterOpen(units, 1, 1, blocks, range, log, abort, writer);
    com::SafeArrayDestroy(units);
    return put;
}
