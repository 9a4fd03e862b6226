// libFuzzer target of the older binary layout format, through the document library's import as its export
// calls it: the input is the image (the import reads no more than the input's length), imported into a
// fresh layout of the started library and the layout destroyed. Every list walk must end, no read may
// leave the image, and the layout must be whole afterwards (its objects each listed once under their
// own id).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>

#include "title/document/model/Layout.h"
#include "title/document/model/LegacyImport.h"
#include "title/document/model/Module.h"
#include "title/document/model/ObjectMap.h"

// The system font configuration keeps its caches for the process; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// The library is started once and stopped at exit, so that what it holds is given back.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (restrel::Initialize() != 0) return 1;
    std::atexit([] { restrel::Terminate(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    restrel::LayoutRecord* layout = restrel::ConstructLayout();
    if (layout == nullptr) return 0;
    restrel::ImportLegacyLayout(*layout, data, size, 1252);
    std::set<uint16_t> seen;
    for (const auto& page : layout->pages) {
        for (const restrel::TextChain& chain : page->chains)
            for (const restrel::TE_RECORD* line : chain.lines)
                if (!seen.insert(line->id).second || restrel::LookupTextObject(*layout, line->id) != line)
                    std::abort();
        for (const restrel::GE_RECORD* graphic : page->drawObjects)
            if (!seen.insert(graphic->id).second ||
                restrel::LookupGraphicObject(*layout, graphic->id) != graphic)
                std::abort();
    }
    if (seen.size() != layout->objects.size()) std::abort();
    restrel::DestroyLayout(layout);
    return 0;
}
