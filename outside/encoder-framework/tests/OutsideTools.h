// Shell helpers for tests that judge encoded files with the outside tools (ffprobe, ffmpeg).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <utility>

namespace Tondrel::outside_tools {

// Output and exit status of a shell command (-1 when it could not run or ended by a signal).
inline std::pair<std::string, int> RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {"", -1};
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    const int status = pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// "key=value" lines (ffprobe's default writer without section names) as a map; the first of a key
// is kept.
inline std::map<std::string, std::string> KeyValues(const std::string& text) {
    std::map<std::string, std::string> values;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (const size_t equals = line.find('='); equals != std::string::npos)
            values.emplace(line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
    }
    return values;
}

// The rate of a file's first video stream as ffprobe measures it: the bytes of its pictures over
// its duration, in bits per second; 0 when ffprobe reads no duration.
inline double MeasuredVideoRate(const std::string& file) {
    const std::string probe = "ffprobe -v error -threads 1 -select_streams v:0 ";
    const auto [sizes, listed] = RunCommand(probe + "-show_entries packet=size -of csv=p=0 '" + file + "'");
    const auto [duration, timed] =
        RunCommand(probe + "-show_entries stream=duration -of default=nw=1:nk=1 '" + file + "'");
    const double seconds = std::atof(duration.c_str());
    if (listed != 0 || timed != 0 || !(seconds > 0)) return 0;
    double bytes = 0;
    std::istringstream lines(sizes);
    for (std::string line; std::getline(lines, line);) bytes += std::atof(line.c_str());
    return bytes * 8 / seconds;
}

} // namespace Tondrel::outside_tools
