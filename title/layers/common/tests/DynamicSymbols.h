// Test helper of the layer deliverables: the names of the dynamic symbols a shared library defines.
#pragma once

#include <cstdio>
#include <set>
#include <string>

// `nm -D --defined-only` of the library; `ok` false when nm could not run.
inline std::set<std::string> DefinedDynamicSymbols(const std::string& library, bool& ok) {
    const std::string command = "nm -D --defined-only '" + library + "'";
    std::set<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    ok = pipe != nullptr;
    if (pipe == nullptr) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        char address[64], kind[8], name[512];
        if (std::sscanf(line, "%63s %7s %511s", address, kind, name) == 3) names.insert(name);
    }
    ok = pclose(pipe) == 0;
    return names;
}
