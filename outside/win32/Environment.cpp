// The Windows environment as a table of its own, filled from the host's on first use.
#include "outside/win32/Environment.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "outside/win32/AsciiCase.h"
#include "outside/win32/LastError.h"
#include "outside/win32/files/WinPath.h"

extern char** environ;

namespace win32 {

namespace {

struct EnvironmentEntry {
    EnvironmentVariable variable;
    char32_t missing = 0; // a letter of the host value the code page lacks (the value is then refused)
};

std::mutex g_environmentMutex;
std::map<std::string, EnvironmentEntry> g_environment; // by folded name
bool g_environmentFilled = false;

std::string FoldName(const std::string& name) {
    std::string key;
    for (const char c : name) key.push_back(detail::FoldAsciiCase(c));
    return key;
}

// A host text Fill could not convert, said on the debug output once the table's lock is let go (the
// debug output's sink may ask for variables itself).
struct Refused {
    std::string what;
    std::string text;
    char32_t letter = 0;
};
std::vector<Refused> g_refusedAtFill; // guarded by g_environmentMutex

// Sends the refusals Fill made, outside the lock, keeping the caller's last error.
void SayRefusedAtFill() {
    std::vector<Refused> refused;
    {
        std::lock_guard lock(g_environmentMutex);
        refused.swap(g_refusedAtFill);
    }
    if (refused.empty()) return;
    const uint32_t error = GetLastError();
    for (const Refused& one : refused) detail::RefuseHostText("Path", one.what, one.text, one.letter);
    SetLastError(error);
}

// Host "a:b" (folders) -> "C:\a;C:\b". A folder the code page cannot name is left out (and said on the
// debug output). Called with the mutex held.
std::string WindowsPathList(const std::string& hostList) {
    std::string list;
    size_t start = 0;
    while (start <= hostList.size()) {
        size_t end = hostList.find(':', start);
        if (end == std::string::npos) end = hostList.size();
        const std::string folder = hostList.substr(start, end - start);
        std::string text;
        char32_t letter = 0;
        if (!folder.empty() && folder[0] == '/') {
            if (detail::HostToAnsiExact(folder, text, &letter)) {
                if (!list.empty()) list += ';';
                list += "C:";
                for (const char c : text) list += c == '/' ? '\\' : c;
            } else {
                g_refusedAtFill.push_back({"the folder of PATH", folder, letter});
            }
        }
        start = end + 1;
    }
    return list;
}

// Called with the mutex held. Names and values are host text: each goes to the code page once, here;
// a variable whose name the code page lacks cannot be asked for and is kept for child programs only.
void Fill() {
    if (g_environmentFilled) return;
    g_environmentFilled = true;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const char* equals = std::strchr(*entry, '=');
        if (equals == nullptr || equals == *entry) continue;
        EnvironmentEntry made;
        made.variable.hostName.assign(*entry, size_t(equals - *entry));
        made.variable.hostValue.assign(equals + 1);
        char32_t letter = 0;
        if (!detail::HostToAnsiExact(made.variable.hostName, made.variable.name, &letter)) {
            made.variable.name = "\x01" + made.variable.hostName; // no caller's name matches it
            made.missing = letter;
        } else if (made.variable.hostName == "PATH") {
            made.variable.name = "Path";
            made.variable.value = WindowsPathList(made.variable.hostValue);
        } else if (!detail::HostToAnsiExact(made.variable.hostValue, made.variable.value, &made.missing)) {
            made.variable.value.clear();
        }
        g_environment[FoldName(made.variable.name)] = std::move(made);
    }
}

// The entry of a name, or null; called with the mutex held.
const EnvironmentEntry* Find(const std::string& name) {
    Fill();
    const auto found = g_environment.find(FoldName(name));
    return found == g_environment.end() ? nullptr : &found->second;
}

} // namespace

uint32_t GetEnvironmentVariableA(const char* name, char* buffer, uint32_t size) {
    if (name == nullptr) {
        SetLastError(kErrorEnvvarNotFound);
        return 0;
    }
    EnvironmentEntry found;
    bool set = false;
    {
        std::lock_guard lock(g_environmentMutex);
        if (const EnvironmentEntry* entry = Find(name); entry != nullptr) {
            found = *entry;
            set = true;
        }
    }
    SayRefusedAtFill();
    if (!set) {
        SetLastError(kErrorEnvvarNotFound);
        return 0;
    }
    if (found.missing != 0) {
        detail::RefuseHostText("GetEnvironmentVariableA", "the value of " + found.variable.hostName,
                               found.variable.hostValue, found.missing);
        return 0;
    }
    const std::string& value = found.variable.value;
    if (buffer == nullptr || value.size() + 1 > size) return uint32_t(value.size() + 1);
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return uint32_t(value.size());
}

bool SetEnvironmentVariableA(const char* name, const char* value) {
    if (name == nullptr || *name == '\0' || std::strchr(name, '=') != nullptr) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    {
        std::lock_guard lock(g_environmentMutex);
        Fill();
        if (value == nullptr) {
            g_environment.erase(FoldName(name));
        } else {
            EnvironmentEntry made;
            made.variable = {name, value, detail::AnsiToHost(name), detail::AnsiToHost(value)};
            g_environment[FoldName(name)] = std::move(made);
        }
    }
    SayRefusedAtFill();
    return true;
}

std::string EnvironmentValue(const std::string& name) {
    EnvironmentEntry found;
    {
        std::lock_guard lock(g_environmentMutex);
        if (const EnvironmentEntry* entry = Find(name); entry != nullptr) found = *entry;
    }
    SayRefusedAtFill();
    if (found.missing != 0)
        detail::RefuseHostText("EnvironmentValue", "the value of " + found.variable.hostName,
                               found.variable.hostValue, found.missing);
    return found.variable.value;
}

std::vector<EnvironmentVariable> EnvironmentEntries() {
    std::vector<EnvironmentVariable> entries;
    {
        std::lock_guard lock(g_environmentMutex);
        Fill();
        for (const auto& [key, entry] : g_environment) entries.push_back(entry.variable);
    }
    SayRefusedAtFill();
    return entries;
}

} // namespace win32
