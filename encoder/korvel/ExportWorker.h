// The export worker's file clean-up: deleting a file or a folder with everything below it.
#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// Deletes a file, or a folder with everything below it (Windows path). A link (a reparse point) is
// removed itself, never followed. Answers 0 for an empty path, else the result of the file's
// deletion (nonzero on success), or for a folder the system's last error after removing it.
uint32_t DeleteTree(const std::string& path);

} // namespace korvel
