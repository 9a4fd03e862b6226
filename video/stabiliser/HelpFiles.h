// Where the effect's documents are found: the working folder, then the host's plug-ins folder (from
// the registry), its filters sub-folder and the host's help folder.
#pragma once

#include <string>

namespace stabiliser {

inline constexpr char kDocumentationFile[] = "Scalmor_documentation.pdf";
inline constexpr char kUpgradeFile[] = "ScalmorPro.pdf";

// The host's key under the local machine and the value naming its plug-ins folder.
inline constexpr char kHostKey[] = "SOFTWARE\\Corvane\\Marquel\\CurrentVersion";
inline constexpr char kPlugInsValue[] = "Plug-InsDir";

// Looks for the file in, in order: the current working folder; P\Qelfilters; P; and P's parent's Help
// folder, where P is the host's plug-ins folder ("" when the value is missing, not text, or longer than
// 256 bytes). True with the first existing file's path in *pathOrMessage; false with the message
// "File <name> not found\n\nDirectories searched\n" followed by "\n" and each candidate.
bool find_help_file(const std::string& name, std::string* pathOrMessage);

} // namespace stabiliser
