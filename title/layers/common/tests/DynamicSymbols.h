// Test helper of the layer deliverables: the names of the dynamic symbols a shared library defines.
#pragma once

#include <set>
#include <string>

#include "outside/win32/tests/DynamicSymbols.h"

// The names `nm -D --defined-only` lists for the library (the sanitizer's ODR indicators left out);
// `ok` false when nm listed nothing (a failed nm also fails the test).
inline std::set<std::string> DefinedDynamicSymbols(const std::string& library, bool& ok) {
    std::set<std::string> names;
    for (const auto& [name, kind] : win32_test::DefinedDynamicSymbols(library)) names.insert(name);
    ok = !names.empty();
    return names;
}
