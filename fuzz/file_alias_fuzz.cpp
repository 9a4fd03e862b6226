// libFuzzer target of flattened alias records, through Elvast's exports as a document reader passes
// them: the input is the whole flattened form, copied into a library handle of exactly its size, so
// any read past it is the sanitizer's finding. A form that unflattens must flatten again and unflatten
// to a path of the same length (colons inside a path come back as backslashes), or be refused for
// memory and leave nothing; every record made is disposed of (a leak is a finding too).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/frame/Memory.h"
#include "foundation/frame/Reporting.h"

extern "C" {
int32_t FILE_UnflattenAliasRec(Handle flat, Handle* out);
int32_t FILE_FlattenAliasRec(Handle alias, Handle* flat, int32_t* length);
int32_t FILE_DisposeAliasRec(Handle alias);
int32_t FILE_InqAliasRecFullPath(Handle alias, char* path);
}

namespace {

// Reports of refused forms are expected; they are kept from any dialog.
int32_t IgnoreReport(void*, int32_t, int16_t, const char*) {
    return 0;
}

Handle Copy(const uint8_t* data, size_t size) {
    Handle flat = U_AllocateHandleQuiet(size);
    if (flat != nullptr && size != 0) std::memcpy(*flat, data, size);
    return flat;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)U_Birth("alias fuzz", 0);
    (void)U_SetLoggingCallback(IgnoreReport, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Handle flat = Copy(data, size);
    if (flat == nullptr) return 0;
    Handle alias = nullptr;
    const int32_t result = FILE_UnflattenAliasRec(flat, &alias);
    (void)U_FreeHandle(flat);
    if (result != 0) {
        if (alias != nullptr) std::abort(); // a refused form leaves nothing behind
        return 0;
    }
    char path[260];
    (void)FILE_InqAliasRecFullPath(alias, path);
    if (std::memchr(path, 0, sizeof path) == nullptr) std::abort();
    Handle again = nullptr;
    int32_t length = 0;
    if (FILE_FlattenAliasRec(alias, &again, &length) == 0) {
        Handle back = nullptr;
        // Our own form must read back, unless memory is refused: the package's limits count the whole
        // process's memory, which this fuzzer's own corpus and the sanitizer's quarantine fill. A refusal
        // leaves nothing behind.
        const int32_t read = FILE_UnflattenAliasRec(again, &back);
        if (read == elvast::kOutOfMemory) {
            if (back != nullptr) std::abort();
            (void)U_FreeHandle(again);
            (void)FILE_DisposeAliasRec(alias);
            return 0;
        }
        if (read != 0) std::abort();
        char second[260];
        (void)FILE_InqAliasRecFullPath(back, second);
        if (std::strlen(path) != std::strlen(second)) std::abort();
        (void)FILE_DisposeAliasRec(back);
        (void)U_FreeHandle(again);
    }
    (void)FILE_DisposeAliasRec(alias);
    return 0;
}
