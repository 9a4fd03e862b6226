// The process's current folder in drive-letter form.
#include "outside/win32-ui/CurrentDirectory.h"

#include <cstring>
#include <string>

#include "outside/win32/files/WinPath.h"

namespace win32 {

uint32_t GetCurrentDirectoryA(uint32_t size, char* buffer) {
    const std::string text = detail::WideToAnsi(detail::CurrentFolder().Text());
    const uint32_t length = static_cast<uint32_t>(text.size());
    if (size <= length) return length + 1;
    if (buffer == nullptr) return 0;
    std::memcpy(buffer, text.c_str(), length + 1);
    return length;
}

} // namespace win32
