// Test support for the example programs' tests: runs a program as a user does and reads what it
// printed and left, in a read-only folder or on a small file system that fills up.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "dvd/platform/base/system/tests/OutsideTools.h"

namespace programruns {

// What a run printed on each stream and its exit status (-1 when it did not exit by itself).
struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

// A word the shell takes as it stands.
inline std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs `words` (the program and its arguments, each passed as it stands) through the shell prefix
// `before` (environment settings or a wrapper; may be empty), with no standard input. Standard error
// goes through a file in `scratch`, an existing folder.
inline Run RunWords(const std::vector<std::string>& words, const std::filesystem::path& scratch,
                    const std::string& before = "") {
    std::string command = before;
    for (const std::string& word : words) command += (command.empty() ? "" : " ") + Quoted(word);
    const std::filesystem::path errors = scratch / "stderr.txt";
    Run run;
    int status = -1;
    run.out = outsidetool::Run(command + " </dev/null 2>" + Quoted(errors.string()), &status);
    run.err = outsidetool::ReadWhole(errors);
    std::filesystem::remove(errors);
    run.status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Runs `words` with `folder` (an existing, empty folder) the mount point of a new file system of
// `kib` KiB that only this run sees (a memory file system in a mount namespace of its own, which a
// user namespace lets an ordinary user make, root or not). `setup` (shell text; $M is the folder)
// runs there first; afterwards everything the file system holds is copied to `left` (an existing
// folder), since the file system goes with the run. A status of 97 says the file system could not be
// made.
inline Run RunOnSmallDisk(const std::vector<std::string>& words, const std::filesystem::path& folder, int kib,
                          const std::filesystem::path& left, const std::filesystem::path& scratch,
                          const std::string& setup = "") {
    const std::string script =
        "M=$1; L=$2; K=$3; S=$4; shift 4; mount -t tmpfs -o size=${K}k tmpfs \"$M\" || exit 97; "
        "eval \"$S\"; \"$@\"; status=$?; cp -a \"$M\"/. \"$L\"/; exit $status";
    std::vector<std::string> all = {
        "unshare", "--user",        "--map-root-user", "--mount",           "sh", "-c", script,
        "sh",      folder.string(), left.string(),     std::to_string(kib), setup};
    all.insert(all.end(), words.begin(), words.end());
    return RunWords(all, scratch);
}

// A program under test and a fresh scratch folder for its runs, removed with everything in it at the end.
class ProgramScratch {
public:
    ProgramScratch(const char* prefix, std::string program)
        : scratch_(prefix), program_(std::move(program)) {}
    bool IsMade() const { return scratch_.IsMade(); }
    std::string Path(const std::string& name) const { return scratch_.Path(name); }
    // The folder `name` in the scratch folder, made when missing.
    std::filesystem::path Folder(const std::string& name) const {
        const std::filesystem::path folder = scratch_.Path(name);
        std::filesystem::create_directories(folder);
        return folder;
    }
    // The program with `arguments`, through the shell prefix `before` (as RunWords takes it).
    Run RunProgram(const std::vector<std::string>& arguments, const std::string& before = "") const {
        std::vector<std::string> words = {program_};
        words.insert(words.end(), arguments.begin(), arguments.end());
        return RunWords(words, scratch_.Path(""), before);
    }

private:
    outsidetool::ScratchFolder scratch_;
    std::string program_;
};

// Every entry below `folder`, as paths relative to it, sorted.
inline std::vector<std::string> Entries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code failed;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, failed))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// Makes a folder read-only for this process and takes that back when it goes: mode 0555, and for a
// process that file modes do not stop (root) the file system's immutable flag as well. IsReadOnly
// answers whether a file really cannot be made in it, so a test never passes on a writable folder.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::permissions(folder_, std::filesystem::perms(0555));
        if (geteuid() == 0) SetImmutable(true);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    ~ReadOnlyFolder() {
        if (immutable_) SetImmutable(false);
        std::error_code ignored;
        std::filesystem::permissions(folder_, std::filesystem::perms(0755), ignored);
    }
    bool IsReadOnly() const {
        const std::string probe = (folder_ / "probe").string();
        const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
        if (fd < 0) return true;
        ::close(fd);
        ::unlink(probe.c_str());
        return false;
    }

private:
    void SetImmutable(bool on) {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
        }
        ::close(fd);
    }

    std::filesystem::path folder_;
    bool immutable_ = false;
};

} // namespace programruns
