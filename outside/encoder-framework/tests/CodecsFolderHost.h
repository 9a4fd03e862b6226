// A provider for the framework's tests that names a codecs folder in the Host Service (slot 5).
#pragma once

#include <string>

#include "outside/encoder-framework/Services.h"

namespace Tondrel::testing_host {

// The Windows path the provider's codecs-folder getter answers; "" answers no text.
inline std::u16string g_codecsFolder;

inline VResult CodecsFolderText(char16_t* buffer, uint32_t* count) {
    return CopyTextTwoCall(g_codecsFolder, buffer, count);
}

inline VResult CodecsProvider(const char* name, uint32_t, void* table) {
    if (std::string(name) == kHostServiceName)
        static_cast<HostService*>(table)->codecsFolder = &CodecsFolderText;
    return kVOk;
}

} // namespace Tondrel::testing_host
