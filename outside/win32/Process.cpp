// Process stand-ins over /proc/self/exe, and the private per-user host folders of the stand-ins.
#include "outside/win32/Process.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "outside/win32/LastError.h"
#include "outside/win32/ModulePaths.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/ProcessStart.h"
#include "outside/win32/files/WinPath.h"

namespace win32 {

namespace {

std::mutex g_programMutex;
std::string g_programOverride; // guarded by g_programMutex

// Answers `text` into a buffer of `size` as GetModuleFileNameA does.
uint32_t CopyCut(const std::string& text, char* buffer, uint32_t size) {
    if (text.size() + 1 <= size) {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        SetLastError(0);
        return static_cast<uint32_t>(text.size());
    }
    std::memcpy(buffer, text.data(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(kErrorInsufficientBuffer);
    return size;
}

} // namespace

bool HostPathOnDriveC(const std::string& hostPath, std::string& windowsPath, std::string_view call) {
    std::string text;
    char32_t missing = 0;
    if (!detail::HostToAnsiExact(hostPath, text, &missing)) {
        detail::RefuseHostText(call, "the host path", hostPath, missing);
        return false;
    }
    windowsPath = "C:";
    for (const char c : text) windowsPath += c == '/' ? '\\' : c;
    if (windowsPath.size() == 2) windowsPath += '\\';
    return true;
}

std::string HostPathToDriveC(const std::string& hostPath) {
    std::string path;
    return HostPathOnDriveC(hostPath, path, "HostPathToDriveC") ? path : std::string();
}

const char* GetCommandLineA() {
    // Read once: the kernel's copy of the arguments does not change while the process runs. The line
    // is empty when an argument has no code-page form; the refusal is said again at every call.
    struct Line {
        std::string text;
        std::string refused; // the argument that has no code-page form
        char32_t letter = 0;
    };
    static const Line line = [] {
        Line made;
        std::vector<std::string> arguments;
        std::ifstream file("/proc/self/cmdline", std::ios::binary);
        std::string argument;
        while (std::getline(file, argument, '\0')) {
            std::string text;
            if (!detail::HostToAnsiExact(argument, text, &made.letter)) {
                made.refused = argument;
                return made;
            }
            arguments.push_back(std::move(text));
        }
        made.text = JoinCommandLine(arguments);
        return made;
    }();
    if (!line.refused.empty())
        detail::RefuseHostText("GetCommandLineA", "the argument", line.refused, line.letter);
    return line.text.c_str();
}

uint32_t GetModuleFileNameA(const void* module, char* buffer, uint32_t size) {
    if (buffer == nullptr || size == 0) {
        SetLastError(kErrorInvalidParameter);
        return 0;
    }
    if (module != nullptr) {
        const std::optional<std::string> path = detail::LoadedModulePath(const_cast<void*>(module));
        if (!path) {
            SetLastError(kErrorInvalidHandle);
            return 0;
        }
        if (path->empty()) return 0; // refused, the last error set
        return CopyCut(*path, buffer, size);
    }
    std::string path;
    {
        std::lock_guard lock(g_programMutex);
        path = g_programOverride;
    }
    if (!path.empty()) {
        if (path[0] == '!') {
            SetLastError(kErrorFileNotFound);
            return 0;
        }
        return CopyCut(path, buffer, size);
    }
    std::string host(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", host.data(), host.size());
    if (n <= 0 || static_cast<size_t>(n) >= host.size()) {
        SetLastError(n <= 0 ? ErrorFromErrno(errno) : kErrorInsufficientBuffer);
        return 0;
    }
    host.resize(static_cast<size_t>(n));
    if (!HostPathOnDriveC(host, path, "GetModuleFileNameA")) return 0;
    return CopyCut(path, buffer, size);
}

void SetHostProgramPathForTesting(const std::string& windowsPath) {
    std::lock_guard lock(g_programMutex);
    g_programOverride = windowsPath;
}

uint32_t PrivateHostFolder(const std::string& hostFolder, bool make) {
    std::string folder = hostFolder;
    // A trailing '/' would make lstat follow a link in the last place.
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) return kErrorPathNotFound;
    if (make && mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return ErrorFromErrno(errno);
    // Whether just made or found, it must be our own closed folder and not a link to elsewhere.
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0) return ErrorFromErrno(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) return kErrorAccessDenied;
    return 0;
}

std::string PrivateTempHostFolder() {
    const char* root = std::getenv("TMPDIR");
    std::string folder = (root != nullptr && root[0] == '/') ? root : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder != "/") folder += '/';
    folder += "corvane-tmp-" + std::to_string(static_cast<unsigned long>(getuid()));
    if (const uint32_t error = PrivateHostFolder(folder, true); error != 0) {
        SetLastError(error);
        return "";
    }
    return folder;
}

uint32_t GetTempPathA(uint32_t size, char* buffer) {
    const std::string host = PrivateTempHostFolder();
    if (host.empty()) return 0;
    std::string path;
    if (!HostPathOnDriveC(host, path, "GetTempPathA")) return 0;
    path += '\\';
    if (buffer == nullptr || size < path.size() + 1) return static_cast<uint32_t>(path.size() + 1);
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<uint32_t>(path.size());
}

namespace {

std::mutex g_priorityMutex;
uint32_t g_priorityClass = kNormalPriorityClass; // guarded by g_priorityMutex
std::optional<int> g_baseNice;                   // the nice value at the first call; guarded too

// The nice offset a class stands for, beside the base value; false for an unknown class.
bool NiceOffsetOf(uint32_t priorityClass, int& offset) {
    static constexpr std::pair<uint32_t, int> kOffsets[] = {
        {kIdlePriorityClass, 19},        {kBelowNormalPriorityClass, 5}, {kNormalPriorityClass, 0},
        {kAboveNormalPriorityClass, -5}, {kHighPriorityClass, -10},      {kRealtimePriorityClass, -15},
    };
    for (const auto& [known, value] : kOffsets)
        if (known == priorityClass) {
            offset = value;
            return true;
        }
    return false;
}

} // namespace

uint32_t GetPriorityClass() {
    std::lock_guard lock(g_priorityMutex);
    return g_priorityClass;
}

bool SetPriorityClass(uint32_t priorityClass) {
    int offset = 0;
    if (!NiceOffsetOf(priorityClass, offset)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    std::lock_guard lock(g_priorityMutex);
    if (!g_baseNice) {
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, 0);
        g_baseNice = errno == 0 ? nice : 0;
    }
    // Best effort: an unprivileged process may not raise its priority.
    (void)setpriority(PRIO_PROCESS, 0, *g_baseNice + offset);
    g_priorityClass = priorityClass;
    return true;
}

} // namespace win32
