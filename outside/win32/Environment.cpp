// The Windows environment as a table of its own, filled from the host's on first use.
#include "outside/win32/Environment.h"

#include <cstring>
#include <map>
#include <mutex>

#include "outside/win32/AsciiCase.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Process.h"

extern char** environ;

namespace win32 {

namespace {

struct EnvironmentEntry {
    std::string name; // as first set
    std::string value;
};

std::mutex g_environmentMutex;
std::map<std::string, EnvironmentEntry> g_environment; // by folded name
bool g_environmentFilled = false;

std::string FoldName(const std::string& name) {
    std::string key;
    for (const char c : name) key.push_back(detail::FoldAsciiCase(c));
    return key;
}

// Host "a:b" (folders) -> "C:\a;C:\b".
std::string WindowsPathList(const std::string& hostList) {
    std::string list;
    size_t start = 0;
    while (start <= hostList.size()) {
        size_t end = hostList.find(':', start);
        if (end == std::string::npos) end = hostList.size();
        const std::string folder = hostList.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/') {
            if (!list.empty()) list += ';';
            list += HostPathToDriveC(folder);
        }
        start = end + 1;
    }
    return list;
}

// Called with the mutex held.
void Fill() {
    if (g_environmentFilled) return;
    g_environmentFilled = true;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals == nullptr || equals == *entry) continue;
        std::string name(*entry, size_t(equals - *entry));
        std::string value(equals + 1);
        if (name == "PATH") {
            name = "Path";
            value = WindowsPathList(value);
        }
        g_environment[FoldName(name)] = {name, value};
    }
}

} // namespace

uint32_t GetEnvironmentVariableA(const char* name, char* buffer, uint32_t size) {
    if (name == nullptr) {
        SetLastError(kErrorEnvvarNotFound);
        return 0;
    }
    std::string value;
    {
        std::lock_guard lock(g_environmentMutex);
        Fill();
        const auto found = g_environment.find(FoldName(name));
        if (found == g_environment.end()) {
            SetLastError(kErrorEnvvarNotFound);
            return 0;
        }
        value = found->second.value;
    }
    if (buffer == nullptr || value.size() + 1 > size) return uint32_t(value.size() + 1);
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return uint32_t(value.size());
}

bool SetEnvironmentVariableA(const char* name, const char* value) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    std::lock_guard lock(g_environmentMutex);
    Fill();
    if (value == nullptr)
        g_environment.erase(FoldName(name));
    else
        g_environment[FoldName(name)] = {name, value};
    return true;
}

std::string EnvironmentValue(const std::string& name) {
    std::lock_guard lock(g_environmentMutex);
    Fill();
    const auto found = g_environment.find(FoldName(name));
    return found == g_environment.end() ? std::string() : found->second.value;
}

std::vector<std::pair<std::string, std::string>> EnvironmentEntries() {
    std::lock_guard lock(g_environmentMutex);
    Fill();
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& [key, entry] : g_environment) entries.emplace_back(entry.name, entry.value);
    return entries;
}

} // namespace win32
