// Environment-variable stand-ins: the process's Windows environment, names compared without regard
// to ASCII letter case.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

// The Windows environment starts as a copy of the host's, except that the host's PATH becomes
// "Path": its folders as paths on drive C:, separated by ';'. Changes stay inside this table (the
// host environment is not changed, so no other thread's getenv races with them).
//
// The host's names and values are host text (UTF-8); the calls below give them in the ANSI code page,
// converted once when the table is filled. A value with a letter the code page lacks is refused where
// it is asked for (as detail::RefuseHostText in files/WinPath.h says), a folder of PATH that the code
// page cannot name is left out of "Path", and a variable whose name the code page lacks cannot be
// asked for; programs the stand-in starts get every host variable as it was.

// Copies the value into buffer and answers its length when it fits (terminator included in
// size), else answers the size needed without writing. 0 with kErrorEnvvarNotFound when the
// variable is not set, and with kErrorNoUnicodeTranslation for a refused value.
uint32_t GetEnvironmentVariableA(const char* name, char* buffer, uint32_t size);
// Sets a variable (a null value removes it), both texts in the ANSI code page. False with
// kErrorInvalidParameter for a null or empty name or one holding '='.
bool SetEnvironmentVariableA(const char* name, const char* value);

// The value, or "" when the variable is not set or its value is refused.
std::string EnvironmentValue(const std::string& name);

// One variable: its name (as first set) and value in the ANSI code page (the value empty when it is
// refused), and both as host text, which a host program started from here is given.
struct EnvironmentVariable {
    std::string name;
    std::string value;
    std::string hostName;
    std::string hostValue;
};
// Every variable, in the order of their folded names.
std::vector<EnvironmentVariable> EnvironmentEntries();

inline constexpr uint32_t kErrorEnvvarNotFound = 203;

} // namespace win32
