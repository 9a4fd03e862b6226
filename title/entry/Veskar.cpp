// Veskar, the title plug-in entry deliverable: its one binding to the layout engine. The environment
// is Quintor's export of ordinal 100, found through the module stand-in in the library the deliverable
// is linked with (and so already loaded). The framework code compiled into the deliverable has an
// environment of its own, which the entry never uses.
#include "outside/win32/Modules.h"
#include "title/entry/EntryStartUp.h"

namespace CG {

Lumaret::Global* Environment() {
    using Entry = Lumaret::Global* (*)();
    static const Entry entry = [] {
        // The reference is kept for the life of the process.
        const win32::HMODULE quintor = win32::LoadLibraryA("libQuintor.so");
        return quintor != nullptr
                   ? reinterpret_cast<Entry>(win32::GetProcAddress(quintor, win32::OrdinalArgument(100)))
                   : nullptr;
    }();
    return entry != nullptr ? entry() : nullptr;
}

} // namespace CG
