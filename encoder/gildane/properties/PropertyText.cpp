// Narrow and wide text through the ANSI code page, and fresh identifiers from the GUID generator.
#include "encoder/gildane/properties/PropertyText.h"

#include "encoder/gildane/plugin/PluginMemory.h"
#include "outside/com/Com.h"
#include "outside/win32/CodePages.h"

namespace gildane {

using namespace Tondrel;

VResult ToWide(const char* text, char16_t* buffer, uint32_t* count) {
    if (text == nullptr || count == nullptr) return kVOk;
    // Passing -1 as the length makes the measured size include the terminator, so "ab" needs 3. A
    // conversion that fails measures 0, which goes to the caller as the count while the result is
    // still kVOk.
    const int32_t needed = win32::MultiByteToWideChar(win32::kCodePageAnsi, text, -1, nullptr, 0);
    *count = uint32_t(needed);
    // The size just measured is the limit here. The value *count held on entry is never read.
    if (buffer != nullptr && needed > 0)
        win32::MultiByteToWideChar(win32::kCodePageAnsi, text, -1, buffer, needed);
    return kVOk;
}

VResult ToNarrow(const char16_t* text, char* buffer, uint32_t* count) {
    if (text == nullptr || count == nullptr) return kVOk;
    const int32_t needed = win32::WideCharToMultiByte(win32::kCodePageAnsi, text, -1, nullptr, 0, "x");
    *count = uint32_t(needed);
    if (buffer != nullptr && needed > 0) {
        win32::WideCharToMultiByte(win32::kCodePageAnsi, text, -1, buffer, needed, "x");
        // Sets the terminator by hand, so the text ends inside the buffer even if the second call
        // fails.
        buffer[needed - 1] = '\0';
    }
    return kVOk;
}

VResult NewIdentifier(_VGUID* identifier) {
    if (identifier == nullptr) return kVErrNotFound;
    com::GUID fresh;
    if (com::Failed(com::CoCreateGuid(&fresh))) return kVErrEncoderLibrary;
    identifier->data1 = fresh.data1;
    identifier->data2 = fresh.data2;
    identifier->data3 = fresh.data3;
    // The two GUID structs are distinct types, hence the copy field by field.
    for (int i = 0; i < 8; ++i) identifier->data4[i] = fresh.data4[i];
    return kVOk;
}

char16_t* NewWideFromNarrow(const char* text) {
    uint32_t count = 0;
    ToWide(text, nullptr, &count);
    // The count is still 0 for null text, because ToWide returns before writing it, and is 0 after
    // a failed measurement too.
    if (count == 0) return nullptr;
    auto* wide = static_cast<char16_t*>(Allocate(size_t(count) * sizeof(char16_t)));
    if (wide == nullptr) return nullptr;
    ToWide(text, wide, &count);
    wide[count - 1] = u'\0';
    return wide;
}

} // namespace gildane
