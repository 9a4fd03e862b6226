// The application-data and common program-files folders over the environment stand-in and the file stand-in's
// drive map.
#include "outside/win32/shell/ShellFolders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "outside/win32/Environment.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/WinPath.h"

namespace win32 {

namespace {

constexpr uint32_t kHresultFileNotFound = 0x80070002;
constexpr uint32_t kHresultPathNotFound = 0x80070003;
constexpr uint32_t kHresultAccessDenied = 0x80070005;
constexpr uint32_t kHresultInvalidArg = 0x80070057;
constexpr size_t kMaxFolderPath = 260;

std::string AppDataFolder() {
    std::string folder = EnvironmentValue("APPDATA");
    if (folder.empty()) {
        const char* home = std::getenv("HOME");
        folder = HostPathToDriveC(home != nullptr && home[0] == '/' ? home : "/") + "\\Application Data";
    }
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return folder;
}

std::string CommonProgramFilesFolder() {
    std::string folder = EnvironmentValue("CommonProgramFiles");
    if (folder.empty()) folder = "C:\\Program Files\\Common Files";
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return folder;
}

} // namespace

uint32_t SHGetFolderPathA(void* /*owner*/, int32_t folder, void* /*token*/, uint32_t /*flags*/, char* path) {
    const int32_t kind = folder & ~kCsidlFlagCreate;
    if (path == nullptr || (kind != kCsidlAppData && kind != kCsidlProgramFilesCommon))
        return kHresultInvalidArg;
    const std::string windowsPath = kind == kCsidlAppData ? AppDataFolder() : CommonProgramFilesFolder();
    if (windowsPath.size() + 1 > kMaxFolderPath) return kHresultPathNotFound;
    const detail::HostPath where = detail::ResolvePath(detail::AnsiToWide(windowsPath.c_str()));
    if (where.exists && !where.IsDirectory()) return kHresultAccessDenied;
    if (!where.exists) {
        if ((folder & kCsidlFlagCreate) == 0) return kHresultFileNotFound;
        if (where.error != 0 || mkdir(where.path.c_str(), 0700) != 0) return kHresultPathNotFound;
    }
    std::memcpy(path, windowsPath.c_str(), windowsPath.size() + 1);
    return 0;
}

} // namespace win32
