// Test helpers for checks against outside programs: whether a tool is installed, running a shell command
// to read what it prints, scratch folders, test media made once per run, and stills made and decoded by
// ffmpeg. Header-only, so that any test program can include it.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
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

// A fresh folder under the temporary directory, removed with everything in it at the end.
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
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    bool IsMade() const { return !folder_.empty(); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

private:
    std::filesystem::path folder_;
};

// Test media that many tests make alike: `command` (a shell command that reads nothing but what it
// makes itself, such as ffmpeg's lavfi sources) runs once per process and output file extension (which
// may choose the format) with the output path appended,
// into a folder named after the process that is removed at its end, and each call copies the made
// file to `out`. What the command printed the first time goes to `log`, its exit status to `status`;
// a failed command is not kept (the next call runs it again) and copies nothing. Safe from several
// threads.
inline void MadeOnce(const std::string& command, const std::filesystem::path& out, int* status = nullptr,
                     std::string* log = nullptr) {
    struct Made {
        std::mutex mutex;
        pid_t owner = getpid();
        std::filesystem::path folder;
        std::map<std::string, std::filesystem::path> files; // by their command and extension
        ~Made() {
            // A child that exits (a death test, a forked helper) leaves the parent's media in place.
            std::error_code ignored;
            if (!folder.empty() && getpid() == owner) std::filesystem::remove_all(folder, ignored);
        }
    };
    static Made made;
    std::lock_guard lock(made.mutex);
    int result = 0;
    if (made.folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() /
                               ("corvane-media-" + std::to_string(getpid()) + "-XXXXXX"))
                                  .string();
        if (mkdtemp(pattern.data()) == nullptr) {
            if (status) *status = -1;
            return;
        }
        made.folder = pattern;
    }
    const std::string key = command + "\n" + out.extension().string();
    auto found = made.files.find(key);
    if (found == made.files.end()) {
        const std::filesystem::path file =
            made.folder / ("made" + std::to_string(made.files.size()) + out.extension().string());
        const std::string printed = Run(command + " '" + file.string() + "' 2>&1", &result);
        if (log) *log = printed;
        if (result != 0) {
            if (status) *status = result;
            return;
        }
        found = made.files.emplace(key, file).first;
    } else if (log) {
        log->clear();
    }
    std::error_code error;
    std::filesystem::copy_file(found->second, out, std::filesystem::copy_options::overwrite_existing, error);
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
