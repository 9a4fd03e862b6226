// Test media of the Video for Windows stand-in's tests: files made by ffmpeg in a scratch folder, read
// back through a byte source over the file, and ffmpeg's own decodes to judge against.
#pragma once

#include "outside/vfw/AviFile.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vfw::testing {

// Output and exit status of a shell command (-1 when it could not run).
inline std::string Run(const std::string& command, int* status = nullptr) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        if (status != nullptr) *status = -1;
        return output;
    }
    char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    const int result = pclose(pipe);
    if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

// A scratch folder of the test program, removed when the program ends.
inline const std::filesystem::path& Scratch() {
    struct Folder {
        std::filesystem::path path;
        Folder() : path(std::filesystem::temp_directory_path() / ("vfw-tests-" + std::to_string(getpid()))) {
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code error;
            std::filesystem::remove_all(path, error);
        }
    };
    static const Folder folder;
    return folder.path;
}

// Makes a file with ffmpeg (one thread, bit-exact) from the arguments between the inputs and the
// output; empty when ffmpeg failed. Made once per name.
inline std::string Make(const std::string& name, const std::string& arguments) {
    const std::filesystem::path file = Scratch() / name;
    if (!std::filesystem::exists(file)) {
        int status = 0;
        Run("ffmpeg -nostdin -v error -y -threads 1 " + arguments + " -bitexact '" + file.string() + "' 2>&1",
            &status);
        if (status != 0) return "";
    }
    return file.string();
}

// Everything ffmpeg decodes of a stream of the file, as raw bytes of the output arguments
// ("-map 0:v -pix_fmt bgra -f rawvideo").
inline std::string Decode(const std::string& file, const std::string& output) {
    return Run("ffmpeg -nostdin -v error -threads 1 -i '" + file + "' " + output + " - 2>/dev/null");
}

// FFmpeg reads every packet of the file with its strictest checks; answers its exit status.
inline int StrictDecode(const std::string& file) {
    int status = -1;
    Run("ffmpeg -nostdin -v error -threads 1 -err_detect crccheck+bitstream+explode -xerror -i '" + file +
            "' -f null - 2>&1",
        &status);
    return status;
}

// The MD5 of each frame ffmpeg's framemd5 muxer lists for the input and output arguments
// ("-i 'file' -map 0:v -pix_fmt bgr24"), in order.
inline std::vector<std::string> FrameMd5s(const std::string& arguments) {
    const std::string text =
        Run("ffmpeg -nostdin -v error -threads 1 " + arguments + " -f framemd5 - 2>/dev/null");
    std::vector<std::string> md5s;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (!line.empty() && line[0] != '#') md5s.push_back(line.substr(line.rfind(',') + 1));
        at = end + 1;
    }
    return md5s;
}

inline std::vector<uint8_t> Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A byte source over bytes in memory (a file's, or a damaged copy).
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    int32_t ReadAt(int64_t offset, void* buffer, int32_t size) override {
        ++reads_;
        if (offset < 0 || size < 0) return -1;
        if (offset >= int64_t(bytes_.size())) return 0;
        const size_t count = std::min<size_t>(size_t(size), bytes_.size() - size_t(offset));
        std::copy_n(bytes_.begin() + offset, count, static_cast<uint8_t*>(buffer));
        return int32_t(count);
    }
    int64_t Size() override { return int64_t(bytes_.size()); }
    std::vector<uint8_t>& Data() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int64_t reads_ = 0;
};

// Peak signal-to-noise ratio of two byte pictures in dB (large for equal ones).
inline double Psnr(const uint8_t* a, const uint8_t* b, size_t count) {
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
    if (sum == 0) return 200;
    return 10 * std::log10(255.0 * 255.0 * double(count) / sum);
}

} // namespace vfw::testing
