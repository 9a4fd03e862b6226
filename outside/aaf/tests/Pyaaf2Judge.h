// How the AAF tests ask pyaaf2, the independent AAF reader, what it reads (and libgsf's gsf whether it
// lists the file): tests/aaf_judge.py run under Debian's python3 with pyaaf2's folder
// (CORVANE_PYAAF2_DIR) on its path. Header-only, for the
// stand-in's and the converter's test programs, which define AAF_JUDGE and PYAAF2_DIR.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

// The test programs' build defines both; a file compiled without them (on its own, outside its
// program) gets empty ones, with which every judgement fails and says pyaaf2 is missing.
#ifndef PYAAF2_DIR
#define PYAAF2_DIR ""
#endif
#ifndef AAF_JUDGE
#define AAF_JUDGE ""
#endif

namespace aaf_judge {

// Runs a command line of the test's own making (quoted paths of its own folders); its standard
// output, and its exit status (-1 when it could not run or ended by a signal).
inline std::string Run(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        *status = -1;
        return out;
    }
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, got);
    const int result = pclose(pipe);
    *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return out;
}

// What pyaaf2 reads: the judge's commands, joined by "--", run in one start, with what it says on
// standard error. A judge that fails (pyaaf2 missing, a file it refuses) fails the test.
inline std::string Ask(const std::string& commands) {
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(PYAAF2_DIR) / "aaf2"))
        << "pyaaf2 is needed in " << PYAAF2_DIR;
    int status = 0;
    const std::string out = Run(std::string(AAF_JUDGE) + " " + commands + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    return out;
}

// libgsf's gsf lists the file as an AAF compound file (the judge's "list"; every other command of the
// judge lists the files it reads too).
inline void Listed(const std::filesystem::path& path) {
    EXPECT_EQ(Ask("list '" + path.string() + "'"), "") << path;
}

// A path quoted for the judge's command line.
inline std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

} // namespace aaf_judge
