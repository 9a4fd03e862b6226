// One ffmpeg run that writes several outputs of one input: a test that reads a file several ways (a
// checked read, its pictures, its sound) starts the tool once. Header-only and free of the libraries, so
// that any test program can include it.
#pragma once

#include "dvd/platform/base/system/tests/OutsideTools.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace ffmpegoutputs {

struct Outputs {
    std::vector<std::string> bytes; // each output's, in the order asked
    int status = -1;                // as pclose gives it; 0 when ffmpeg took everything
    std::string printed;            // what ffmpeg printed (its messages)
};

// Runs `head` (ffmpeg and its options up to the input, "ffmpeg -v error -threads 1 -f dv") on the file,
// with each output's arguments ("-map 0:a -f s16le") writing to a file named from `stem` (a path
// prefix of the caller's scratch space); the outputs are read back and removed.
inline Outputs Run(const std::string& head, const std::string& file, const std::vector<std::string>& outputs,
                   const std::string& stem) {
    static std::atomic<int> runs{0};
    const std::string prefix = stem + "-out" + std::to_string(runs++) + "-";
    std::string command = head + " -i '" + file + "'";
    std::vector<std::string> paths;
    for (size_t n = 0; n < outputs.size(); ++n) {
        paths.push_back(prefix + std::to_string(n));
        command += " " + outputs[n] + " -y '" + paths.back() + "'";
    }
    Outputs result;
    result.printed = outsidetool::Run(command + " 2>&1", &result.status);
    for (const std::string& path : paths) {
        result.bytes.push_back(outsidetool::ReadWhole(path));
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    return result;
}

} // namespace ffmpegoutputs
