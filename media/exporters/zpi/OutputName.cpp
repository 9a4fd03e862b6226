// The settings pages' output file name.
#include "media/exporters/zpi/OutputName.h"

#include <algorithm>
#include <cstring>

#include "outside/win32/files/Files.h"

namespace zpi {

std::string ControlText(win32::Hwnd dialog, int32_t id) {
    char text[kNameField] = {};
    win32::GetWindowTextA(win32::GetDlgItem(dialog, id), text, sizeof text);
    return text;
}

void CopyName(char (&field)[kNameField], const std::string& name) {
    const size_t count = std::min(name.size(), kNameField - 1);
    std::memcpy(field, name.data(), count);
    field[count] = '\0';
}

std::string WithAviExtension(const std::string& name) {
    return name.find('.') == std::string::npos ? name + ".AVI" : name;
}

bool FileExists(const std::string& name) {
    return win32::GetFileAttributesA(name.c_str()) != win32::kInvalidFileAttributes;
}

} // namespace zpi
