// Process stand-ins: the host program's path and the temporary folder, as Windows paths on drive C:.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace win32 {

// Writes the full path of the host program file (module null: the process's executable) or of a
// shared library that LoadLibraryA loaded (the Windows path it was loaded by) and answers its
// length. Host paths are given on drive C:, which maps to the host's root ("/usr/bin/x" reads
// "C:\usr\bin\x"). When size is too small the path is cut to size - 1 characters, the answer is
// size and the last error kErrorInsufficientBuffer. 0 with the last error set when the path cannot
// be read, for a null buffer or size 0 (kErrorInvalidParameter), for a module that LoadLibraryA did
// not give or an in-process module (kErrorInvalidHandle), and for a host path with a letter the ANSI
// code page lacks (refused as HostPathOnDriveC says). The path is in the ANSI code page.
uint32_t GetModuleFileNameA(const void* module, char* buffer, uint32_t size);

// The process's command line: its arguments as the kernel holds them (host text) in the ANSI code
// page, joined by JoinCommandLine's rules (ProcessStart.h: an argument with a blank or a quote is
// quoted), the program's name first. Empty when it cannot be read, and when an argument holds a
// letter the code page lacks: then each call refuses it as detail::RefuseHostText says.
const char* GetCommandLineA();

// Makes GetModuleFileNameA answer `windowsPath` (a Windows path such as "T:\app\prog.exe")
// instead of the real executable; "" goes back to the real one. An override that starts with '!'
// makes the call fail with kErrorFileNotFound. Process-wide; meant for tests.
void SetHostProgramPathForTesting(const std::string& windowsPath);

// Writes the temporary folder with a trailing backslash and answers its length, or answers the
// size needed (terminator included) without writing when size is too small; 0 with the last
// error when there is none.
//
// The folder is private to the user: "corvane-tmp-<uid>" below $TMPDIR (else /tmp), made with
// mode 0700 on first use. A shared temporary folder lets other users plant files and links under
// predictable names, so an existing entry of that name is taken only when it is a real folder
// (not a link) owned by the user and closed to group and others; otherwise the call fails with
// kErrorAccessDenied. The host folder must lie on drive C: (the host root) to be reachable; it is
// answered in the ANSI code page, and refused (0, as HostPathOnDriveC says) when the code page lacks
// one of its letters.
uint32_t GetTempPathA(uint32_t size, char* buffer);

// The host folder GetTempPathA would answer, made if missing and checked as there; "" with the
// last error set when it is unusable.
std::string PrivateTempHostFolder();

// Checks a host folder that keeps one user's data (the temporary folder, the named-stream store,
// the registry hives): it must be a real folder, not a link, owned by the user and closed to group
// and others, else kErrorAccessDenied; such a folder is refused, never repaired. With make, a
// missing folder is first made with mode 0700 (its parent must exist). Answers 0 or a Windows
// error (kErrorFileNotFound or kErrorPathNotFound when it is missing and make is false).
uint32_t PrivateHostFolder(const std::string& hostFolder, bool make);

// Priority classes of the process.
inline constexpr uint32_t kIdlePriorityClass = 0x00000040u;
inline constexpr uint32_t kBelowNormalPriorityClass = 0x00004000u;
inline constexpr uint32_t kNormalPriorityClass = 0x00000020u;
inline constexpr uint32_t kAboveNormalPriorityClass = 0x00008000u;
inline constexpr uint32_t kHighPriorityClass = 0x00000080u;
inline constexpr uint32_t kRealtimePriorityClass = 0x00000100u;

// The process's priority class: the class last set, kNormalPriorityClass before any.
uint32_t GetPriorityClass();
// Records the class and, best effort, moves the process's nice value to the one the class stands
// for, relative to the nice value the process had at the first call (normal: that value; above
// normal -5, high -10, realtime -15; below normal +5, idle +19). A nice value the system refuses
// (raising priority without the privilege) is left as it is; the class is recorded all the same.
// An unknown class answers false with the last error kErrorInvalidParameter and changes nothing.
bool SetPriorityClass(uint32_t priorityClass);

// A host path (UTF-8) as a Windows path on drive C: in the ANSI code page ('/' becomes '\'). False when
// the code page lacks one of its letters: the path is refused as detail::RefuseHostText says (last error
// kErrorNoUnicodeTranslation, a line on the debug output naming `call`, the path and the letter).
bool HostPathOnDriveC(const std::string& hostPath, std::string& windowsPath, std::string_view call);
// The same, "" when refused.
std::string HostPathToDriveC(const std::string& hostPath);

} // namespace win32
