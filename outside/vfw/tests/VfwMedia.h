// Test media of the Video for Windows stand-in's tests: files made by ffmpeg in a scratch folder, read
// back through a byte source over the file, and ffmpeg's own decodes to judge against.
#pragma once

#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "outside/vfw/AviFile.h"
#include "outside/vfw/tests/FfmpegOutputs.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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

// True when every input of the ffmpeg arguments is one of its lavfi sources, so that the arguments
// alone decide what ffmpeg makes.
inline bool OnlyLavfiInputs(const std::string& arguments) {
    const auto count = [&arguments](const std::string& what) {
        size_t n = 0;
        for (size_t at = arguments.find(what); at != std::string::npos; at = arguments.find(what, at + 1))
            ++n;
        return n;
    };
    return count("-i ") == count("-f lavfi -i ");
}

// Makes a file with ffmpeg (one thread, bit-exact) from the arguments between the inputs and the
// output; empty when ffmpeg failed. Made once per name; arguments that read only lavfi sources run
// once per process, and other names asking for the same arguments (and extension) get a copy.
inline std::string Make(const std::string& name, const std::string& arguments) {
    const std::filesystem::path file = Scratch() / name;
    if (!std::filesystem::exists(file)) {
        int status = 0;
        const std::string command = "ffmpeg -nostdin -v error -y -threads 1 " + arguments + " -bitexact";
        if (OnlyLavfiInputs(arguments))
            outsidetool::MadeOnce(command, file, &status);
        else
            Run(command + " '" + file.string() + "' 2>&1", &status);
        if (status != 0) return "";
    }
    return file.string();
}

// Everything ffmpeg decodes of a stream of the file, as raw bytes of the output arguments
// ("-map 0:v -pix_fmt bgra -f rawvideo").
inline std::string Decode(const std::string& file, const std::string& output) {
    return Run("ffmpeg -nostdin -v error -threads 1 -i '" + file + "' " + output + " - 2>/dev/null");
}

// The options of FFmpeg's strictest read of an input: every check its decoders know, and a stop at
// the first error.
inline const char* const kStrictInput = "-err_detect crccheck+bitstream+explode -xerror";

// FFmpeg reads every packet of the file with its strictest checks; answers its exit status.
inline int StrictDecode(const std::string& file) {
    int status = -1;
    Run("ffmpeg -nostdin -v error -threads 1 " + std::string(kStrictInput) + " -i '" + file +
            "' -f null - 2>&1",
        &status);
    return status;
}

// Several outputs of one ffmpeg read of the file (each as Decode makes it from its output arguments),
// in one run; the `input` options go before the file. Each output is written to a scratch file of its
// own and read back. The run's exit status goes to `status` and what it printed (its messages) to
// `printed`, when they are given.
inline std::vector<std::string> DecodeOutputs(const std::string& input, const std::string& file,
                                              const std::vector<std::string>& outputs, int* status = nullptr,
                                              std::string* printed = nullptr) {
    ffmpegoutputs::Outputs run = ffmpegoutputs::Run("ffmpeg -nostdin -v error -threads 1 " + input, file,
                                                    outputs, (Scratch() / "decode").string());
    if (status != nullptr) *status = WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1;
    if (printed != nullptr) *printed = run.printed;
    return run.bytes;
}

// A checked read of every packet of the file (a null output, under the `input` options such as
// "-xerror") and the outputs of Decode, in one ffmpeg run: its exit status goes to `status`, what it
// printed to `printed` when given, and the outputs are answered in order. The outputs come through the
// same decoders as the checked read, which give the same bytes wherever that read passes.
inline std::vector<std::string> CheckedDecodeWith(const std::string& input, const std::string& file,
                                                  const std::vector<std::string>& outputs, int* status,
                                                  std::string* printed = nullptr) {
    std::vector<std::string> all{"-f null"};
    all.insert(all.end(), outputs.begin(), outputs.end());
    std::vector<std::string> decoded = DecodeOutputs(input, file, all, status, printed);
    decoded.erase(decoded.begin());
    return decoded;
}

// StrictDecode's run and the outputs of Decode in one ffmpeg run over the file: its exit status goes to
// `strict` and the outputs are answered in order.
inline std::vector<std::string> StrictDecodeWith(const std::string& file,
                                                 const std::vector<std::string>& outputs, int* strict) {
    return CheckedDecodeWith(kStrictInput, file, outputs, strict);
}

// Everything ffmpeg decodes of the file for each of the outputs, in one run (as Decode for each).
inline std::vector<std::string> Decodes(const std::string& file, const std::vector<std::string>& outputs) {
    return DecodeOutputs("", file, outputs);
}

// ffprobe's entries of several sections of the file in one run: `options` select and show them
// ("-v error -select_streams v:0 -show_entries stream=codec_name:packet=flags"), and each section
// ("stream", "packet", ...) is answered as the same options print it alone with "-of csv=p=0".
inline std::map<std::string, std::string> ProbeSections(const std::string& options, const std::string& file) {
    const std::string text = Run("ffprobe " + options + " -of csv=p=1 '" + file + "'");
    std::map<std::string, std::string> sections;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        const size_t comma = std::min(line.find(','), line.size());
        sections[line.substr(0, comma)] += (comma < line.size() ? line.substr(comma + 1) : "") + "\n";
        at = end + 1;
    }
    return sections;
}

// A section of ProbeSections' answer, empty when ffprobe printed none.
inline std::string Section(const std::map<std::string, std::string>& sections, const std::string& name) {
    const auto found = sections.find(name);
    return found == sections.end() ? std::string() : found->second;
}

// The MD5 of each frame in the text of ffmpeg's framemd5 muxer, in order.
inline std::vector<std::string> Md5sOfFrames(const std::string& text) {
    std::vector<std::string> md5s;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        if (!line.empty() && line[0] != '#') md5s.push_back(line.substr(line.rfind(',') + 1));
        at = end + 1;
    }
    return md5s;
}

// The MD5 of each frame ffmpeg's framemd5 muxer lists for the input and output arguments
// ("-i 'file' -map 0:v -pix_fmt bgr24"), in order.
inline std::vector<std::string> FrameMd5s(const std::string& arguments) {
    return Md5sOfFrames(
        Run("ffmpeg -nostdin -v error -threads 1 " + arguments + " -f framemd5 - 2>/dev/null"));
}

inline std::vector<uint8_t> Bytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(streamrest::ReadRest(in));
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
        bytesRead_ += int64_t(count);
        return int32_t(count);
    }
    int64_t Size() override { return int64_t(bytes_.size()); }
    std::vector<uint8_t>& Data() { return bytes_; }
    // The bytes handed out by all reads so far.
    int64_t BytesRead() const { return bytesRead_; }

private:
    std::vector<uint8_t> bytes_;
    int64_t reads_ = 0;
    int64_t bytesRead_ = 0;
};

// Peak signal-to-noise ratio of two byte pictures in dB (large for equal ones).
inline double Psnr(const uint8_t* a, const uint8_t* b, size_t count) {
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += double(int(a[i]) - int(b[i])) * double(int(a[i]) - int(b[i]));
    if (sum == 0) return 200;
    return 10 * std::log10(255.0 * 255.0 * double(count) / sum);
}

} // namespace vfw::testing
