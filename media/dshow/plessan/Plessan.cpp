// The DvPlayTee filter library as an in-process server: its four exported entry points, and Pravel
// loaded while the library is attached (the filter itself logs nothing).
#include "media/dshow/plessan/DvPlayTee.h"

#include "outside/win32/Modules.h"

MEDIA_DSHOW_SERVER_ENTRIES(&media::dshow::kDvPlayTeeTemplate, 1)

namespace {
struct Attach {
    Attach() {
        media::dshow::DvPlayTeeLog().Load(
            win32::ModuleOfAddress(reinterpret_cast<const void*>(&DllGetClassObject)));
    }
    ~Attach() { media::dshow::DvPlayTeeLog().Unload(); }
} attach;
} // namespace
