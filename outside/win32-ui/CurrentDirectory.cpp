// The process's current folder in drive-letter form.
#include "outside/win32-ui/CurrentDirectory.h"

#include <cstring>
#include <string>

#include "outside/win32/files/WinPath.h"

namespace win32 {

uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer) {
    // The current folder comes from the host and may hold a letter the code page lacks: refused then.
    const std::u16string folder = detail::CurrentFolder().Text();
    std::string text;
    char32_t missing = 0;
    if (!detail::WideToAnsiExact(folder, text, &missing)) {
        detail::RefuseHostText("GetCurrentDirectoryA", "the current folder", detail::Utf16ToUtf8(folder),
                               missing);
        return 0;
    }
    const uint32_t length = static_cast<uint32_t>(text.size());
    if (size <= length) return length + 1;
    if (buffer == nullptr) return 0;
    std::memcpy(buffer, text.c_str(), length + 1);
    return length;
}

} // namespace win32
