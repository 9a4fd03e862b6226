// Test helpers for checks against outside programs: whether a tool is installed, and running a shell
// command to read what it prints. Header-only, so that any test program can include it.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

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

} // namespace outsidetool
