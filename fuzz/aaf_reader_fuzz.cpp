// libFuzzer target of the AAF stand-in's reader: any bytes as an AAF file are read or refused with a
// status, within their bounds; a file read is walked as its callers walk it (the header's stamp, the
// content storage's mobs with their slots and segments, through the module's interfaces).
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "outside/aaf/Aaf.h"
#include "outside/aaf/tests/ContentDump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    aaf::IAAFFile* file = nullptr;
    if (aaf::OpenBytesForTesting(data, size, &file) < 0) return 0;
    aaf::IAAFHeader* header = nullptr;
    if (file->GetHeader(&header) >= 0) {
        aaf::TimeStamp stamp;
        (void)header->GetLastModified(&stamp);
        header->Release();
    }
    try {
        (void)aaf_dump::Content(file);
    } catch (const std::runtime_error&) {
        // A call the walk needs answered a failure: the file lacks what a mob is made of.
    }
    file->Release();
    return 0;
}
