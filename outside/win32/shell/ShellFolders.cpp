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
constexpr uint32_t kHresultNoUnicodeTranslation = 0x80070459;
constexpr size_t kMaxFolderPath = 260;

// The folder of the user's settings on the host: the project's folder in $XDG_CONFIG_HOME, or in
// ~/.config when that is not set to an absolute path (the host's rule for where settings live).
struct HostSettingsFolder {
    std::string configHome;
    std::string folder;
};
HostSettingsFolder SettingsFolderOnHost() {
    HostSettingsFolder where;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') {
        where.configHome = config;
    } else {
        const char* home = std::getenv("HOME");
        where.configHome = std::string(home != nullptr && home[0] == '/' ? home : "") + "/.config";
    }
    while (where.configHome.size() > 1 && where.configHome.back() == '/') where.configHome.pop_back();
    where.folder = where.configHome + "/" + kSettingsFolderName;
    return where;
}

// The application-data folder as a Windows path; "" when the host folder is refused (the code page
// lacks one of its letters).
std::string AppDataFolder() {
    std::string folder = EnvironmentValue("APPDATA");
    if (folder.empty() && !HostPathOnDriveC(SettingsFolderOnHost().folder, folder, "SHGetFolderPathA"))
        return {};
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
    const bool settings = kind == kCsidlAppData && EnvironmentValue("APPDATA").empty();
    const std::string windowsPath = kind == kCsidlAppData ? AppDataFolder() : CommonProgramFilesFolder();
    if (windowsPath.empty()) return kHresultNoUnicodeTranslation;
    if (windowsPath.size() + 1 > kMaxFolderPath) return kHresultPathNotFound;
    detail::HostPath where = detail::ResolvePath(detail::AnsiToWide(windowsPath.c_str()));
    if (where.exists && !where.IsDirectory()) return kHresultAccessDenied;
    if (!where.exists) {
        if ((folder & kCsidlFlagCreate) == 0) return kHresultFileNotFound;
        // The host's settings folder itself is made too when it is missing, closed to others as the
        // host's rule asks.
        if (settings && where.error != 0 && mkdir(SettingsFolderOnHost().configHome.c_str(), 0700) == 0)
            where = detail::ResolvePath(detail::AnsiToWide(windowsPath.c_str()));
        if (where.error != 0 || mkdir(where.path.c_str(), 0700) != 0) return kHresultPathNotFound;
    }
    std::memcpy(path, windowsPath.c_str(), windowsPath.size() + 1);
    return 0;
}

} // namespace win32
