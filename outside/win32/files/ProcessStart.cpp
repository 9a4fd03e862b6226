// Program starts over posix_spawn: the Windows command-line rules, the program search, the child's
// environment and streams, and a reaper thread per child that records its exit status.
#include "outside/win32/files/ProcessStart.h"

#include "outside/win32/CodePages.h"
#include "outside/win32/Environment.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Process.h"
#include "outside/win32/Threads.h"
#include "outside/win32/Waitable.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/Fail.h"
#include "outside/win32/files/FileErrors.h"
#include "outside/win32/files/Files.h"
#include "outside/win32/files/KernelObjects.h"
#include "outside/win32/files/OpenFiles.h"
#include "outside/win32/files/WinPath.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace win32 {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The end of a process: signalled for good once the reaper has its status.
class ProcessEnd : public Waitable {
public:
    uint32_t TryTake() override {
        std::lock_guard lock(mutex_);
        return ended_ ? kWaitObject0 : kWaitTimeout;
    }
    void End(uint32_t code) {
        std::lock_guard lock(mutex_);
        ended_ = true;
        code_ = code;
        NotifyWatchers();
    }
    uint32_t Code() {
        std::lock_guard lock(mutex_);
        return ended_ ? code_ : kStillActive;
    }

private:
    std::mutex mutex_;
    bool ended_ = false;
    uint32_t code_ = 0;
};

class ProcessObject : public detail::KernelObject {
public:
    explicit ProcessObject(std::shared_ptr<ProcessEnd> end) : end_(std::move(end)) {}
    std::shared_ptr<Waitable> SignalOf() override { return end_; }
    uint32_t Code() { return end_->Code(); }

private:
    std::shared_ptr<ProcessEnd> end_;
};

// The child's main thread: a handle that only closes.
class ProcessThreadObject : public detail::KernelObject {};

std::optional<std::string> HostPathOf(const std::string& windowsPath) {
    const detail::HostPath host = detail::ResolvePath(detail::AnsiToWide(windowsPath.c_str()));
    if (host.error != 0) return std::nullopt;
    return host.path;
}

bool IsHostFile(const std::string& hostPath, bool executable) {
    struct stat st;
    if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return !executable || ::access(hostPath.c_str(), X_OK) == 0;
}

bool HasFolder(const std::string& name) {
    return name.find('\\') != std::string::npos || name.find('/') != std::string::npos ||
           (name.size() >= 2 && name[1] == ':');
}

bool HasExtension(const std::string& name) {
    const size_t slash = name.find_last_of("\\/:");
    const size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> folders;
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) folders.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

std::string JoinWindows(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/' || folder.back() == ':')
        return folder + name;
    return folder + "\\" + name;
}

// The system folder of the search order: the folder this library lies in, where an install keeps the
// stand-ins' own programs beside the stand-ins (the compiler stand-in among them); "" when its path has no
// code-page form or cannot be read.
std::string SystemFolder() {
    Dl_info info = {};
    if (dladdr(reinterpret_cast<const void*>(&SplitCommandLine), &info) == 0 || info.dli_fname == nullptr)
        return {};
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved) == nullptr) return {};
    std::string folder = resolved;
    folder.resize(folder.rfind('/') + 1);
    std::string windows;
    return HostPathOnDriveC(folder, windows, "SearchPathA") ? windows : std::string();
}

// The folders of the default search order: the program file's, the current one, the system folder,
// then "Path".
std::vector<std::string> DefaultSearchFolders() {
    std::vector<std::string> folders;
    char program[1024];
    const uint32_t length = GetModuleFileNameA(nullptr, program, sizeof program);
    if (length > 0 && length < sizeof program) {
        std::string path(program, length);
        const size_t slash = path.find_last_of('\\');
        if (slash != std::string::npos) folders.push_back(path.substr(0, slash + 1));
    }
    // A current folder the code page cannot name is left out.
    if (std::string current; detail::WideToAnsiExact(detail::CurrentFolder().Text(), current))
        folders.push_back(current);
    if (std::string system = SystemFolder(); !system.empty()) folders.push_back(system);
    for (const std::string& folder : SplitList(EnvironmentValue("Path"))) folders.push_back(folder);
    return folders;
}

// The names a program may be stored under: as given, with ".exe" when it has no extension, and
// without a trailing ".exe".
std::vector<std::string> ProgramNames(const std::string& name) {
    std::vector<std::string> names{name};
    if (!HasExtension(name)) names.push_back(name + ".exe");
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0)
        names.push_back(name.substr(0, name.size() - 4));
    return names;
}

std::optional<std::string> FindProgram(const std::string& program) {
    std::vector<std::string> candidates;
    if (HasFolder(program)) {
        for (const std::string& name : ProgramNames(program)) candidates.push_back(name);
    } else {
        for (const std::string& folder : DefaultSearchFolders())
            for (const std::string& name : ProgramNames(program))
                candidates.push_back(JoinWindows(folder, name));
    }
    for (const std::string& candidate : candidates) {
        const std::optional<std::string> host = HostPathOf(candidate);
        if (host && IsHostFile(*host, true)) return host;
    }
    return std::nullopt;
}

// The stand-in's environment for a host program, as host text: "Path" becomes PATH with host folders.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> entries;
    for (const EnvironmentVariable& variable : EnvironmentEntries()) {
        if (strcasecmp(variable.name.c_str(), "Path") != 0) {
            entries.push_back(variable.hostName + "=" + variable.hostValue);
            continue;
        }
        std::string hostList;
        for (const std::string& folder : SplitList(variable.value)) {
            const std::optional<std::string> host = HostPathOf(folder);
            if (!host) continue;
            if (!hostList.empty()) hostList += ':';
            hostList += *host;
        }
        entries.push_back("PATH=" + hostList);
    }
    // The drive map, for the stand-in's own programs (the compiler stand-in reads its paths through
    // it): one "X=host folder" line per mapped letter.
    std::string drives;
    const uint32_t mask = GetLogicalDrives();
    for (int letter = 0; letter < 26; ++letter) {
        DriveConfig config;
        if ((mask & (1u << letter)) == 0 || !detail::SnapshotDrive(char('A' + letter), &config)) continue;
        drives += char('A' + letter);
        drives += '=' + config.hostFolder + '\n';
    }
    entries.push_back(std::string(kDriveMapVariable) + "=" + drives);
    entries.push_back(std::string(kAnsiCodePageVariable) + "=" + std::to_string(GetACP()));
    return entries;
}

int FileDescriptorOf(Handle handle) {
    const auto file = detail::FindObjectAs<detail::FileObject>(handle);
    return file ? file->fd() : -1;
}

} // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> arguments;
    size_t at = 0;
    const size_t size = commandLine.size();
    while (at < size && IsBlank(commandLine[at])) ++at;
    if (at >= size) return arguments;
    // The program name: no backslash rules, quotes only group.
    std::string program;
    bool quoted = false;
    for (; at < size; ++at) {
        const char c = commandLine[at];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsBlank(c)) break;
        program += c;
    }
    arguments.push_back(program);
    for (;;) {
        while (at < size && IsBlank(commandLine[at])) ++at;
        if (at >= size) break;
        std::string argument;
        quoted = false;
        while (at < size) {
            const char c = commandLine[at];
            if (c == '\\') {
                size_t slashes = 0;
                while (at < size && commandLine[at] == '\\') ++slashes, ++at;
                if (at < size && commandLine[at] == '"') {
                    argument.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        argument += '"';
                        ++at;
                    }
                } else {
                    argument.append(slashes, '\\');
                }
                continue;
            }
            if (c == '"') {
                if (quoted && at + 1 < size && commandLine[at + 1] == '"') {
                    argument += '"';
                    at += 2;
                    continue;
                }
                quoted = !quoted;
                ++at;
                continue;
            }
            if (!quoted && IsBlank(c)) break;
            argument += c;
            ++at;
        }
        arguments.push_back(argument);
    }
    return arguments;
}

std::string QuoteArgument(const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
    std::string quoted = "\"";
    size_t slashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Backslashes that come before a quote are doubled, and the quote escaped.
        quoted.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        quoted += c;
    }
    quoted.append(slashes * 2, '\\'); // before the closing quote
    return quoted + '"';
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (i == 0) {
            const bool plain = !argument.empty() && argument.find_first_of(" \t") == std::string::npos;
            line += plain ? argument : '"' + argument + '"';
        } else {
            line += ' ' + QuoteArgument(argument);
        }
    }
    return line;
}

bool CreateProcessA(const char* applicationName, const char* commandLine, bool inheritHandles,
                    uint32_t creationFlags, const char* currentDirectory, const StartupInfoA* startupInfo,
                    ProcessInformation* processInfo) {
    if (processInfo == nullptr) return detail::Fail(kErrorInvalidParameter);
    *processInfo = ProcessInformation{};
    std::vector<std::string> arguments = SplitCommandLine(commandLine != nullptr ? commandLine : "");
    const std::string program = applicationName != nullptr ? std::string(applicationName)
                                : arguments.empty()        ? ""
                                                           : arguments[0];
    if (program.empty()) return detail::Fail(kErrorInvalidParameter);
    if (arguments.empty()) arguments.push_back(program);
    const std::optional<std::string> hostProgram = FindProgram(program);
    if (!hostProgram) return detail::Fail(kErrorFileNotFound);

    std::string folder;
    if (currentDirectory != nullptr) {
        const std::optional<std::string> host = HostPathOf(currentDirectory);
        struct stat st;
        if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return detail::Fail(kErrorInvalidParameter);
        folder = *host;
    } else if (const detail::HostPath host = detail::ResolveHostPath(detail::CurrentFolder());
               host.error == 0) {
        folder = host.path;
    }

    int streams[3] = {-1, -1, -1};
    if (inheritHandles && startupInfo != nullptr && (startupInfo->flags & kStartfUseStdHandles) != 0) {
        const Handle handles[3] = {startupInfo->stdInput, startupInfo->stdOutput, startupInfo->stdError};
        for (int i = 0; i < 3; ++i) {
            if (handles[i] == nullptr) continue;
            streams[i] = FileDescriptorOf(handles[i]);
            if (streams[i] < 0) return detail::Fail(kErrorInvalidHandle);
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    for (int i = 0; i < 3; ++i) {
        if (streams[i] >= 0)
            posix_spawn_file_actions_adddup2(&actions, streams[i], i);
        else
            posix_spawn_file_actions_addopen(&actions, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if ((creationFlags & (kDetachedProcess | kCreateNewProcessGroup)) != 0)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    // The arguments are the caller's code-page text; a host program reads host text.
    for (std::string& argument : arguments) argument = detail::AnsiToHost(argument.c_str());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = ChildEnvironment();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, hostProgram->c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) return detail::Fail(spawned == ENOENT ? kErrorFileNotFound : kErrorAccessDenied);

    // The reaper: waits for the child whether or not anybody holds its handle, so that no child is
    // left behind as a zombie.
    auto end = std::make_shared<ProcessEnd>();
    std::thread([pid, end] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        end->End(WIFEXITED(status) ? uint32_t(WEXITSTATUS(status)) : uint32_t(128 + WTERMSIG(status)));
    }).detach();
    processInfo->process = detail::AddObject(std::make_shared<ProcessObject>(end));
    processInfo->thread = detail::AddObject(std::make_shared<ProcessThreadObject>());
    processInfo->processId = uint32_t(pid);
    processInfo->threadId = uint32_t(pid);
    return true;
}

bool GetExitCodeProcess(Handle process, uint32_t* exitCode) {
    const auto object = detail::FindObjectAs<ProcessObject>(process);
    if (!object || exitCode == nullptr) return detail::Fail(kErrorInvalidHandle);
    *exitCode = object->Code();
    return true;
}

uint32_t SearchPathA(const char* path, const char* fileName, const char* extension, uint32_t bufferLength,
                     char* buffer, char** filePart) {
    if (fileName == nullptr || *fileName == '\0') {
        detail::Fail(kErrorInvalidParameter);
        return 0;
    }
    std::string name = fileName;
    if (extension != nullptr && *extension != '\0' && !HasExtension(name)) name += extension;
    std::vector<std::string> candidates;
    const bool rooted = (name.size() >= 2 && name[1] == ':') || name[0] == '\\' || name[0] == '/';
    if (rooted) {
        candidates.push_back(name);
    } else {
        const std::vector<std::string> folders = path != nullptr ? SplitList(path) : DefaultSearchFolders();
        for (const std::string& folder : folders) candidates.push_back(JoinWindows(folder, name));
    }
    for (const std::string& candidate : candidates) {
        const std::optional<std::string> host = HostPathOf(candidate);
        if (!host || !IsHostFile(*host, false)) continue;
        char full[1024];
        char* part = nullptr;
        const uint32_t length = GetFullPathNameA(candidate.c_str(), sizeof full, full, &part);
        if (length == 0 || length >= sizeof full) continue;
        if (buffer == nullptr || length + 1 > bufferLength) return length + 1;
        std::memcpy(buffer, full, length + 1);
        if (filePart != nullptr) *filePart = part != nullptr ? buffer + (part - full) : nullptr;
        return length;
    }
    detail::Fail(kErrorFileNotFound);
    return 0;
}

} // namespace win32
