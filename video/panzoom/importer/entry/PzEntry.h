// The importer's side of the host's importer interface: the application object of the plug-in and
// the selectors of its one entry.
#pragma once

#include "outside/host/ImporterRecords.h"
#include "video/panzoom/importer/app/FxApp.h"

#include <cstdint>

namespace panzoom {

// The plug-in's application object, made when the library is loaded.
class CPzImporterApp : public CFxApp {
public:
    uint32_t GetFileTypeName(char* buffer, uint32_t capacity) override;
    bool GetProductText(CFxString& text) override;
};

// The file type the importer reads, first character most significant.
inline constexpr uint32_t kPzFileType = 0x51565A50; // 'QVZP'
inline constexpr uint32_t kPzFormatFlags = 0xC008;

// One call of the host: the selector's work between the error state's reset and the showing of what
// it recorded. No exception leaves it.
int32_t ImportEntry(uint32_t selector, const host::HostStandardParams* parms, void* first, void* second);

// The load-time check: the plug-in's own module becomes its resource module; an error recorded while
// the application was made is shown and refuses the load (false).
bool AttachImporter(void* module);

} // namespace panzoom
