// Where a benchmark finds the modules, programs and tables it loads: the build writes them into
// "bench-paths.txt" beside the benchmark programs, one NAME=path per line, and a benchmark reads its
// entries at run time, so that every benchmark source compiles on its own with no settings of its own.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

// The path listed under name, "" when the list or the name is missing (the benchmark then reports
// that it cannot find what it loads). The text lives as long as the program.
inline const char* BenchPath(const char* name) {
    static const std::map<std::string, std::string> paths = [] {
        std::map<std::string, std::string> read;
        std::error_code failed;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
        if (failed) return read;
        std::ifstream list(self.parent_path() / "bench-paths.txt");
        for (std::string line; std::getline(list, line);) {
            const size_t equals = line.find('=');
            if (equals != std::string::npos) read.emplace(line.substr(0, equals), line.substr(equals + 1));
        }
        return read;
    }();
    const auto found = paths.find(name);
    return found != paths.end() ? found->second.c_str() : "";
}
