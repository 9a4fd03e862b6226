// Shell special-folder stand-in: the user's application-data folder and the common program-files folder.
#pragma once

#include <cstdint>

namespace win32 {

inline constexpr int32_t kCsidlAppData = 0x001A;
inline constexpr int32_t kCsidlProgramFilesCommon = 0x002B;
inline constexpr int32_t kCsidlFlagCreate = 0x8000;
// The size of the path buffer SHGetFolderPathA fills.
inline constexpr uint32_t kMaxFolderPathBytes = 260;

// The folder of the project's settings in the host's settings folder.
inline constexpr const char* kSettingsFolderName = "corvane";

// Writes the folder (at most 260 bytes with the terminator, no trailing backslash) in the ANSI code
// page into path and answers 0. The application-data folder is the Windows path of the environment
// variable "APPDATA" (Environment.h), else kSettingsFolderName below the host's settings folder
// ($XDG_CONFIG_HOME when it is an absolute path, else ~/.config), on drive C:; with kCsidlFlagCreate
// that settings folder is made too when it is missing. 0x80070459 when the code page lacks a letter of
// the host folder (said on the debug output, as HostPathOnDriveC in Process.h says). The
// common program-files folder is the Windows path of "CommonProgramFiles", else
// "C:\Program Files\Common Files" (on whatever folder the drive table gives drive C:).
// A missing folder is made (mode 0700, its parent must exist) only when folder carries
// kCsidlFlagCreate; otherwise 0x80070002. 0x80070003 when it cannot be made, 0x80070057 for
// another folder or a null path; 0x80070005 when the path names a file.
uint32_t SHGetFolderPathA(void* owner, int32_t folder, void* token, uint32_t flags, char* path);

} // namespace win32
