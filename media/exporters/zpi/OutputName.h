// What the exporters' settings pages share of the output file name: reading it from an edit box,
// copying it into a 260-character field, the ".AVI" a name without a dot gets, and whether the file is
// there already.
#pragma once

#include <cstddef>
#include <string>

#include "outside/win32-ui/Windows.h"

namespace zpi {

// Characters of a name field, its NUL included.
inline constexpr size_t kNameField = 260;

// The text of the dialog's control, at most 259 characters.
std::string ControlText(win32::Hwnd dialog, int32_t id);
// Copies the name into the field, cut to 259 characters and ended by a NUL.
void CopyName(char (&field)[kNameField], const std::string& name);
// The name with ".AVI" appended when it holds no dot (a dot in a folder's name counts).
std::string WithAviExtension(const std::string& name);
bool FileExists(const std::string& name);

} // namespace zpi
