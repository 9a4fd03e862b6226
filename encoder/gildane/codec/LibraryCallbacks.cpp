// The encoder library's resource callback, its memory and message functions, and the report of a
// failed library call.
#include "encoder/gildane/codec/LibraryCallbacks.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "encoder/gildane/plugin/PluginMemory.h"
#include "encoder/gildane/properties/PropertyText.h"
#include "outside/win32/DebuggerOutput.h"

namespace gildane {

using namespace Tondrel;

namespace {

// Supplies the encoder library with functions looked up by name, and forwards its failures to the
// framework. The library passes a name to the resource callback and gets back an untyped pointer
// to a memory or message function, or null. The message functions share one formatter that bounds
// the text to a stack buffer. Error reporting stands apart: it borrows the error manager for one
// call and returns it.
constexpr size_t kMessageBuffer = 1024;

// Blocks from here must go back through LibraryFreeBlock, its counterpart in the same allocator.
void* LibraryMalloc(uint32_t size) {
    return Allocate(size);
}

void LibraryFreeBlock(void* block) {
    FreeBuffer(block);
}

// Formats into buffer (kMessageBuffer bytes, always terminated); the characters kept.
int FormatCut(char* buffer, const char* format, va_list arguments) {
    if (format == nullptr) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the full text would have had: for 2,000 characters it returns
    // 2000, and 1023 is answered.
    const int wanted = std::vsnprintf(buffer, kMessageBuffer, format, arguments);
    if (wanted < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return wanted < int(kMessageBuffer) ? wanted : int(kMessageBuffer) - 1;
}

void LibraryMessageLine(const char* format, ...) {
    char buffer[kMessageBuffer];
    va_list arguments;
    va_start(arguments, format);
    int kept = FormatCut(buffer, format, arguments);
    va_end(arguments);
    // The line feed takes the last place when the message filled the buffer.
    if (kept == int(kMessageBuffer) - 1) --kept;
    // Needs two free places. A full buffer has kept lowered from 1023 to 1022, so the line feed
    // lands at 1022 and the terminator at 1023, the last byte.
    buffer[kept] = '\n';
    buffer[kept + 1] = '\0';
}

int LibraryProgressMessage(void*, const char* format, ...) {
    char buffer[kMessageBuffer];
    va_list arguments;
    va_start(arguments, format);
    const int kept = FormatCut(buffer, format, arguments);
    va_end(arguments);
    return kept;
}

struct NamedFunction {
    const char* name;
    void* function;
};

} // namespace

void* EncoderResourceCallback(const char* name) {
    // Both std::string and strcmp need a non-null pointer.
    if (name == nullptr) name = "";
    // The codec's host owns its standard output: the names asked for go to the debug output.
    win32::OutputDebugStringA((std::string(name) + "\n").c_str());
    // One return type serves differing signatures, so the caller must cast each pointer back to
    // its matching type; prg_printf takes an extra leading pointer and returns int.
    static const NamedFunction kFunctions[] = {
        {"malloc", reinterpret_cast<void*>(&LibraryMalloc)},
        {"free", reinterpret_cast<void*>(&LibraryFreeBlock)},
        {"err_printf", reinterpret_cast<void*>(&LibraryMessageLine)},
        {"wrn_printf", reinterpret_cast<void*>(&LibraryMessageLine)},
        {"inf_printf", reinterpret_cast<void*>(&LibraryMessageLine)},
        {"prg_printf", reinterpret_cast<void*>(&LibraryProgressMessage)},
    };
    for (const NamedFunction& entry : kFunctions)
        if (std::strcmp(name, entry.name) == 0) return entry.function;
    win32::OutputDebugStringA(("NotInitialized: " + std::string(name) + "\n").c_str());
    return nullptr;
}

VResult ReportLibraryError(VResult status, const char* message, IVServicesManager* services) {
    if (message == nullptr || services == nullptr) return status;
    void* slot = nullptr;
    if (services->GetService(kErrorManagerServiceName, 0, &slot) != kVOk || slot == nullptr) return status;
    auto* errors = static_cast<IVErrorManager*>(slot);
    uint32_t length = 0;
    // The first call, without a buffer, only obtains the length. A length of 5 then allocates 12
    // bytes, two per character and two spare.
    ToWide(message, nullptr, &length);
    auto* wide = static_cast<char16_t*>(Allocate(2 * size_t{length} + 2));
    if (wide != nullptr) {
        ToWide(message, wide, &length);
        errors->ReportError(status, 2, nullptr, wide);
        FreeBuffer(wide);
    }
    // Reached even when the allocation failed, so the service obtained above is returned on that
    // path too.
    services->ReleaseService(kErrorManagerServiceName, 0, &slot);
    return status;
}

} // namespace gildane
