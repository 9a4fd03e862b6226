// Test helpers for checks against outside programs: whether a tool is installed, running a shell command
// to read what it prints, scratch folders and a temporary root, test media made once per run, and stills
// made and decoded by ffmpeg. Header-only, so that any test program can include it.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ios>
#include <mutex>
#include <string>
#include <system_error>

namespace outsidetool {

// True when the tool is an executable in /usr/bin.
inline bool InUsrBin(const char* name) {
    return access((std::string("/usr/bin/") + name).c_str(), X_OK) == 0;
}

// True when the shell finds the tool on the search path.
inline bool OnPath(const char* name) {
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// Runs a shell command and returns its standard output; empty when the shell cannot be started. The
// command's exit status (as pclose gives it, -1 when the shell cannot be started) goes to `status`
// when one is given.
inline std::string Run(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status) *status = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int result = pclose(pipe);
    if (status) *status = result;
    return output;
}

// A fresh folder under the temporary directory, removed with everything in it at the end unless kept.
class ScratchFolder {
public:
    explicit ScratchFolder(const char* prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder() {
        std::error_code ignored;
        if (!folder_.empty() && !kept_) std::filesystem::remove_all(folder_, ignored);
    }
    bool IsMade() const { return !folder_.empty(); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    // Leaves the folder and what it holds in place at the end (the pictures of a failed comparison).
    void Keep() { kept_ = true; }

private:
    std::filesystem::path folder_;
    bool kept_ = false;
};

// TMPDIR names the folder (made when missing) for the guard's life and is then put back as it was, so
// that the temporary folders of the code under test (the kernel stand-in's is a private folder below
// TMPDIR) and what it leaves there lie in a folder of the test. Set it while no other thread of the
// process reads the environment.
class TemporaryRoot {
public:
    explicit TemporaryRoot(const std::filesystem::path& folder) {
        const char* old = std::getenv("TMPDIR");
        if (old != nullptr) saved_ = old;
        had_ = old != nullptr;
        std::filesystem::create_directories(folder);
        setenv("TMPDIR", folder.c_str(), 1);
    }
    TemporaryRoot(const TemporaryRoot&) = delete;
    TemporaryRoot& operator=(const TemporaryRoot&) = delete;
    ~TemporaryRoot() {
        if (had_) {
            setenv("TMPDIR", saved_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

private:
    std::string saved_;
    bool had_ = false;
};

// A file's bytes, read in one piece (test outputs run to megabytes); empty when it cannot be read.
inline std::string ReadWhole(const std::filesystem::path& path) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return "";
    std::string bytes(size_t(size), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

// The environment variable that names the folder in which test media are shared between the
// processes of one test run (the build sets it for every test program).
inline constexpr const char* kSharedMediaVariable = "CORVANE_TEST_MEDIA";

// The size and modification time of the program a shell command starts (its first word, looked up on
// the search path when it names no folder), so that media kept from one version of a tool are not taken
// for another's; empty when the program is not found.
inline std::string ToolStamp(const std::string& command) {
    const std::string tool = command.substr(0, command.find(' '));
    std::filesystem::path program;
    if (tool.find('/') != std::string::npos) {
        program = tool;
    } else if (const char* path = std::getenv("PATH")) {
        const std::string folders = path;
        for (size_t from = 0; from <= folders.size();) {
            size_t to = folders.find(':', from);
            if (to == std::string::npos) to = folders.size();
            const std::filesystem::path candidate =
                std::filesystem::path(to == from ? "." : folders.substr(from, to - from)) / tool;
            if (access(candidate.c_str(), X_OK) == 0) {
                program = candidate;
                break;
            }
            from = to + 1;
        }
    }
    struct stat status {};
    if (program.empty() || stat(program.c_str(), &status) != 0) return "";
    return std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec);
}

// The name a made file is kept under: a hash (64-bit FNV-1a, the same in every process and build) of
// the command, the extension and the tool's stamp, with the extension.
inline std::string KeptName(const std::string& command, const std::string& extension) {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : command + "\n" + extension + "\n" + ToolStamp(command)) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[17];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return name + extension;
}

// Test media that many tests make alike: `command` (a shell command that reads nothing but what it
// makes itself, such as ffmpeg's lavfi sources) runs once per output file extension (which may choose
// the format) with the output path appended, and each call copies the made file to `out`. The made
// file is kept under a name of the command, the extension and the tool's version (KeptName): in the
// folder named by CORVANE_TEST_MEDIA when it is set, so that every process of a test run (and later
// runs of the same build) take it from there; otherwise in a folder of this process that is removed at
// its end. The command writes to a temporary name in that folder that is renamed into place once it
// succeeded, so that a process never takes another's half-made file; a lock file beside each kept name
// (`<name>.lock`) makes a process that asks while another makes the file wait for it and copy it. What the
// command printed goes to `log` (empty when the file was made before), its exit status to `status`; a failed
// command keeps nothing (the next call runs it again) and copies nothing. Safe from several threads.
inline void MadeOnce(const std::string& command, const std::filesystem::path& out, int* status = nullptr,
                     std::string* log = nullptr) {
    struct Made {
        std::mutex mutex;
        pid_t owner = getpid();
        std::filesystem::path folder; // this process's own, when no shared folder is named
        unsigned made = 0;            // temporary names given out
        ~Made() {
            // A child that exits (a death test, a forked helper) leaves the parent's media in place.
            std::error_code ignored;
            if (!folder.empty() && getpid() == owner) std::filesystem::remove_all(folder, ignored);
        }
    };
    static Made made;
    std::lock_guard lock(made.mutex);
    if (status) *status = -1;
    if (log) log->clear();
    std::filesystem::path folder;
    std::error_code error;
    if (const char* shared = std::getenv(kSharedMediaVariable); shared != nullptr && *shared != '\0') {
        folder = shared;
        std::filesystem::create_directories(folder, error);
        if (error) return;
    } else {
        if (made.folder.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() /
                                   ("corvane-media-" + std::to_string(getpid()) + "-XXXXXX"))
                                      .string();
            if (mkdtemp(pattern.data()) == nullptr) return;
            made.folder = pattern;
        }
        folder = made.folder;
    }
    const std::string extension = out.extension().string();
    const std::filesystem::path kept = folder / KeptName(command, extension);
    // A process that asks for a file another is making waits for it rather than making it too (the
    // lock goes with the process that holds it, should it end before it finished).
    struct Lock {
        int fd = -1;
        explicit Lock(const std::filesystem::path& path)
            : fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
            if (fd >= 0) flock(fd, LOCK_EX);
        }
        ~Lock() {
            if (fd >= 0) close(fd);
        }
    } const making(kept.string() + ".lock");
    if (!std::filesystem::exists(kept, error)) {
        const std::filesystem::path temporary =
            folder / (kept.stem().string() + ".part-" + std::to_string(getpid()) + "-" +
                      std::to_string(made.made++) + extension);
        int result = 0;
        const std::string printed = Run(command + " '" + temporary.string() + "' 2>&1", &result);
        if (log) *log = printed;
        if (result == 0) std::filesystem::rename(temporary, kept, error);
        if (result != 0 || error) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            if (status) *status = result != 0 ? result : -1;
            return;
        }
    }
    std::filesystem::copy_file(kept, out, std::filesystem::copy_options::overwrite_existing, error);
    if (status) *status = error ? -1 : 0;
}

// One picture of a lavfi source through the filters, written by ffmpeg (one thread) to `path` in the
// pixel format with the further output options; the exit status goes to `status`.
inline void FfmpegStill(const std::string& path, const std::string& source, const std::string& filters,
                        const std::string& pixelFormat, const std::string& extra, int* status) {
    Run("ffmpeg -v error -y -f lavfi -i " + source + " -vf " + filters + " -frames:v 1 -threads 1 " + extra +
            " -pix_fmt " + pixelFormat + " '" + path + "' 2>&1",
        status);
}

// ffmpeg's decode of the first picture of a file as B, G, R, A bytes, rows top first (one thread);
// the exit status goes to `status`.
inline std::string FfmpegBgra(const std::string& path, int* status) {
    return Run("ffmpeg -v error -threads 1 -i '" + path + "' -frames:v 1 -f rawvideo -pix_fmt bgra -",
               status);
}

} // namespace outsidetool
