// Environment-variable stand-ins: the process's Windows environment, names compared without regard
// to ASCII letter case.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace win32 {

// The Windows environment starts as a copy of the host's, except that the host's PATH becomes
// "Path": its folders as paths on drive C:, separated by ';'. Changes stay inside this table (the
// host environment is not changed, so no other thread's getenv races with them).

// Copies the value into buffer and answers its length when it fits (terminator included in
// size), else answers the size needed without writing. 0 with kErrorEnvvarNotFound when the
// variable is not set.
uint32_t GetEnvironmentVariableA(const char* name, char* buffer, uint32_t size);
// Sets a variable (a null value removes it). False with kErrorInvalidParameter for a null or
// empty name or one holding '='.
bool SetEnvironmentVariableA(const char* name, const char* value);

// The value, or "" when the variable is not set.
std::string EnvironmentValue(const std::string& name);

// Every variable as (name as first set, value), in the order of their folded names.
std::vector<std::pair<std::string, std::string>> EnvironmentEntries();

inline constexpr uint32_t kErrorEnvvarNotFound = 203;

} // namespace win32
