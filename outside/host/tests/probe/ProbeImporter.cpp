// Probe importer for the test host's tests: describes itself at start-up and, on selector 2, stores and
// reads back a class-data block through the host's callback table.
#include <cstdint>

#include "outside/host/HostRecords.h"
#include "outside/host/ImporterRecords.h"

extern "C" __attribute__((visibility("default"))) int32_t
xImportEntry(uint32_t selector, const host::HostStandardParams* parms, void* first, void* /*second*/) {
    static int block = 0;
    switch (selector) {
    case host::ImportSel_Startup:
        static_cast<host::ImporterInfoRec*>(first)->flags4 = 1;
        return host::kImportOk;
    case 2: {
        const host::ClassDataFuncs* data = parms->callbacks->classData;
        const uint32_t key = host::LowFirstCode('p', 'r', 'o', 'b');
        if (data->getClassData(key) != nullptr) return 7; // already there: not a fresh host
        data->setClassData(key, &block);
        return data->getClassData(key) == &block ? host::kImportOk : 8;
    }
    default:
        return host::kImportUnsupported;
    }
}
