// Starting programs: the Windows command-line splitting rules, CreateProcessA over posix_spawn (never
// a shell), the process's exit code, and SearchPathA.
#pragma once

#include "outside/win32/files/Kernel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

// Splits a command line as a Windows program's start-up code does: the program name runs to the
// first space or tab, or inside double quotes to the next one (no other rule applies to it); each
// following argument ends at a space or tab outside quotes; 2n backslashes before a double quote
// give n backslashes and the quote toggles quoting, 2n + 1 give n backslashes and a literal quote;
// two double quotes inside quotes give one literal quote; other backslashes stand as they are.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The inverse: arguments joined by single spaces, each quoted where SplitCommandLine would otherwise
// split or change it (an empty argument as ""; backslashes before a quote doubled). The first is the
// program name, which is only put in quotes (it cannot hold one).
std::string JoinCommandLine(const std::vector<std::string>& arguments);
// One argument after the program name as JoinCommandLine writes it.
std::string QuoteArgument(const std::string& argument);

// Creation flags and start-up settings CreateProcessA reads.
inline constexpr uint32_t kDetachedProcess = 0x00000008u;
inline constexpr uint32_t kCreateNewProcessGroup = 0x00000200u;
inline constexpr uint32_t kStartfUseStdHandles = 0x00000100u;

// The variable of a child's environment that carries the drive map, one "X=host folder" line per
// mapped letter, so that the stand-in's own programs can read the Windows paths they are given.
inline constexpr const char* kDriveMapVariable = "CORVANE_DRIVE_MAP";
// The variable of a child's environment that carries the ANSI code page (its number) of the starting
// process, so that the stand-in's own programs write the Windows text they hand back (a preprocessor's
// line markers) in the code page their starter reads.
inline constexpr const char* kAnsiCodePageVariable = "CORVANE_ANSI_CODE_PAGE";

struct StartupInfoA {
    uint32_t cb = sizeof(StartupInfoA);
    uint32_t flags = 0;
    Handle stdInput = nullptr; // files of CreateFileA, used with kStartfUseStdHandles and inherit
    Handle stdOutput = nullptr;
    Handle stdError = nullptr;
};

struct ProcessInformation {
    Handle process = nullptr;
    Handle thread = nullptr;
    uint32_t processId = 0;
    uint32_t threadId = 0;
};

// Starts a program without a shell: its arguments are SplitCommandLine(commandLine), given to the host
// program as host text (UTF-8: the line is in the ANSI code page); the program is
// applicationName when given, else the first argument. A program named with a folder (a Windows
// path) is taken there; a bare name is looked for in the folder of the process's program file, the
// current folder, the system folder (the folder the stand-ins' library lies in, where an install keeps
// the stand-ins' own programs) and the folders of "Path", as given and with ".exe" added when it has no
// extension;
// a name ending in ".exe" is also found without it (programs here carry no extension). The child
// gets the stand-in's environment as host text (its "Path" as the host's PATH, folders on mapped
// drives only; the host's own variables as they were),
// currentDirectory (null: the stand-in's current folder) as its working folder, the drive map in
// kDriveMapVariable and the ANSI code page in kAnsiCodePageVariable, standard streams on
// /dev/null unless inheritHandles and kStartfUseStdHandles hand it files, and with kDetachedProcess
// or kCreateNewProcessGroup a session of its own. Every child is reaped when it ends; its handle
// waits with WaitForSingleObject and reads its exit code. False with the last error
// kErrorFileNotFound (no such program), kErrorInvalidParameter (an empty line, no processInfo,
// a bad working folder) or kErrorInvalidHandle (a standard handle that is no file).
bool CreateProcessA(const char* applicationName, const char* commandLine, bool inheritHandles,
                    uint32_t creationFlags, const char* currentDirectory, const StartupInfoA* startupInfo,
                    ProcessInformation* processInfo);

// The exit status of a process of CreateProcessA once it has ended (128 + the signal's number when a
// signal ended it), kStillActive while it runs. False with kErrorInvalidHandle for any other handle.
bool GetExitCodeProcess(Handle process, uint32_t* exitCode);

// Looks for fileName (with extension added when the name has none) in the ';'-separated folders of
// path, or with a null path in the folder of the process's program file, the current folder, the system
// folder (as CreateProcessA searches) and "Path"; a name with a drive or a leading backslash is only checked
// where it stands. Only files are found. Writes the full path and answers its length; answers the size needed
// (terminator included) without writing when bufferLength is too small; 0 with kErrorFileNotFound when
// nothing is found. filePart (may be null) receives the address of the name in buffer.
uint32_t SearchPathA(const char* path, const char* fileName, const char* extension, uint32_t bufferLength,
                     char* buffer, char** filePart);

} // namespace win32
