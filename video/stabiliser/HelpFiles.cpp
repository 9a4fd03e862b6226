// The document lookup through the registry, current-folder and file-attribute stand-ins.
#include "video/stabiliser/HelpFiles.h"

#include <cstdint>
#include <vector>

#include "outside/win32-ui/CurrentDirectory.h"
#include "outside/win32/Registry.h"
#include "outside/win32/files/Files.h"

namespace stabiliser {

namespace {

// In bytes, counting the terminating null when the value is stored with one.
constexpr uint32_t kLongestFolderValue = 256;

// The plug-ins folder text; "" when it cannot be read.
std::string PlugInsFolder() {
    win32::HKey key = nullptr;
    if (win32::RegOpenKeyExA(win32::kHKeyLocalMachine, kHostKey, 0, win32::kKeyRead, &key) != 0) return {};
    uint8_t value[kLongestFolderValue] = {};
    uint32_t size = sizeof value;
    uint32_t type = 0;
    const uint32_t result = win32::RegQueryValueExA(key, kPlugInsValue, nullptr, &type, value, &size);
    // Closed before the result is looked at, so a failed query does not leave the key open.
    win32::RegCloseKey(key);
    if (result != 0 || (type != win32::kRegSz && type != win32::kRegExpandSz)) return {};
    // Registry text need not end in a null, so the size returned by the query bounds it. The cut
    // at the first null then drops a stored terminator, and keeps the whole text when there is
    // none.
    std::string text(reinterpret_cast<const char*>(value), size);
    return text.substr(0, text.find('\0'));
}

std::string WorkingFolder() {
    // With no buffer the call returns the size needed including the null; the second call returns
    // the length without it. A length not below the size means the folder changed to a longer one
    // in between, and gives "".
    const uint32_t size = win32::GetCurrentDirectoryA(0, nullptr);
    if (size == 0) return {};
    std::vector<char> buffer(size);
    const uint32_t length = win32::GetCurrentDirectoryA(size, buffer.data());
    return length > 0 && length < size ? std::string(buffer.data(), length) : std::string();
}

// P with a backslash appended, one trailing backslash removed, cut at its last backslash (nothing
// when there is none).
std::string ParentOf(const std::string& folder) {
    std::string text = folder + "\\";
    text.pop_back();
    // "C:\Host\Plug-ins" gives "C:\Host".
    const size_t last = text.rfind('\\');
    return last == std::string::npos ? std::string() : text.substr(0, last);
}

bool IsFile(const std::string& path) {
    const uint32_t attributes = win32::GetFileAttributesA(path.c_str());
    // A folder that bears the document's name does not count as found.
    return attributes != win32::kInvalidFileAttributes && (attributes & win32::kFileAttributeDirectory) == 0;
}

} // namespace

bool find_help_file(const std::string& name, std::string* pathOrMessage) {
    const std::string plugIns = PlugInsFolder();
    // The order here decides which copy wins when several exist, and is also the order of the
    // paths in the message.
    const std::string candidates[] = {
        WorkingFolder() + "\\" + name,
        plugIns + "\\Qelfilters\\" + name,
        plugIns + "\\" + name,
        ParentOf(plugIns) + "\\Help\\" + name,
    };
    std::string message = "File " + name + " not found\n\nDirectories searched\n";
    for (const std::string& candidate : candidates) {
        if (IsFile(candidate)) {
            *pathOrMessage = candidate;
            return true;
        }
        // Collected as the search goes, but handed to the caller only when no candidate exists.
        message += "\n" + candidate;
    }
    *pathOrMessage = message;
    return false;
}

} // namespace stabiliser
