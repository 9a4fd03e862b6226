// The dynamic symbols a shared library defines, as `nm -D --defined-only` lists them, for the tests
// that check what a deliverable exports.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace win32_test {

// Symbol name -> nm's kind letter ("T" code, "D" or "R" data, ...). Fails the test when nm fails. The
// ODR indicators AddressSanitizer has GCC put beside each exported global ("__odr_asan.<name>") are
// instrumentation, not exports, and are left out.
inline std::map<std::string, std::string> DefinedDynamicSymbols(const std::string& file) {
    std::map<std::string, std::string> exported;
    const std::string command = "nm -D --defined-only '" + file + "'";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr) << command;
    if (pipe == nullptr) return exported;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char address[64], kind[8], name[512];
        if (std::sscanf(line, "%63s %7s %511s", address, kind, name) != 3) continue;
        if (std::string(name).rfind("__odr_asan.", 0) == 0) continue;
        exported[name] = kind;
    }
    EXPECT_EQ(pclose(pipe), 0) << "nm failed: " << command;
    return exported;
}

} // namespace win32_test
