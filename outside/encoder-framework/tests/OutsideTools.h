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

// ffprobe's default writer output with its section wrappers ("[STREAM]" ... "[/STREAM]", then
// "[FORMAT]" ... "[/FORMAT]") split by stream: for the first stream of each codec_type ("video",
// "audio", ...) its "key=value" lines followed by the format's, as ffprobe prints them for that stream
// alone chosen with -select_streams.
inline std::map<std::string, std::string> FirstStreamOfEachKind(const std::string& text) {
    std::map<std::string, std::string> streams; // codec_type -> the stream's lines
    std::string format;
    std::string section; // "STREAM" or "FORMAT" while inside one
    std::string lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (section.empty()) {
            if (line == "[STREAM]" || line == "[FORMAT]")
                section = line.substr(1, line.size() - 2), lines.clear();
        } else if (line == "[/" + section + "]") {
            if (section == "FORMAT") {
                format += lines;
            } else {
                const std::string type = KeyValues(lines)["codec_type"];
                streams.emplace(type, lines);
            }
            section.clear();
        } else if (line.empty() || line.front() != '[') { // nested sections' wrappers are left out
            lines += line + "\n";
        }
    }
    for (auto& [type, stream] : streams) stream += format;
    return streams;
}

// The rate of a file's first video stream as ffprobe measures it: the bytes of its pictures over
// its duration, in bits per second; 0 when ffprobe reads no duration. One run lists both the
// packets' sizes ("size=" lines) and the stream's duration.
inline double MeasuredVideoRate(const std::string& file) {
    const auto [listing, status] = RunCommand(
        "ffprobe -v error -threads 1 -select_streams v:0 -show_entries packet=size:stream=duration "
        "-of default=nw=1 '" +
        file + "'");
    double bytes = 0;
    double seconds = 0;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("size=", 0) == 0) bytes += std::atof(line.c_str() + 5);
        if (line.rfind("duration=", 0) == 0) seconds = std::atof(line.c_str() + 9);
    }
    if (status != 0 || !(seconds > 0)) return 0;
    return bytes * 8 / seconds;
}

} // namespace Tondrel::outside_tools
