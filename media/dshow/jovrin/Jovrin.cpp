// The device-control filter library as an in-process server: its four exported entry points, and its
// log loaded while the library is attached.
#include "media/dshow/jovrin/JovrinFilter.h"

#include "outside/win32/Modules.h"

MEDIA_DSHOW_SERVER_ENTRIES(&media::dshow::kJovrinTemplate, 1)

namespace {
struct Attach {
    Attach() {
        media::dshow::JovrinLog().Load(
            win32::ModuleOfAddress(reinterpret_cast<const void*>(&DllGetClassObject)));
    }
    ~Attach() { media::dshow::JovrinLog().Unload(); }
} attach;
} // namespace
