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

bool OutputNameField::Changed(win32::Hwnd page, char (&field)[kNameField]) {
    const bool wasEmpty = field[0] == '\0';
    CopyName(field, ControlText(page, editId_));
    overwriteConfirmed_ = false;
    return wasEmpty != (field[0] == '\0');
}

bool OutputNameField::Browse(win32::Hwnd page, ZPIExporterModule& module, char (&field)[kNameField]) {
    char path[kNameField] = {};
    CopyName(path, field);
    if (!module.FileDialog(path, true, titleText_, filterText_, "AVI", nullptr)) return false;
    overwriteConfirmed_ = false;
    if (FileExists(path) && !MayWrite(module, path, false)) return false;
    // Setting the edit box's text may tell the page of a change: the answer stays with this name.
    const bool confirmed = overwriteConfirmed_;
    win32::SetDlgItemTextA(page, editId_, path);
    CopyName(field, path);
    overwriteConfirmed_ = confirmed;
    return true;
}

bool OutputNameField::MayWrite(ZPIExporterModule& module, const std::string& name, bool silent) {
    if (overwriteConfirmed_ || !FileExists(name)) return true;
    if (silent) return false;
    overwriteConfirmed_ = module.Ask(overwriteText_, name.c_str());
    return overwriteConfirmed_;
}

} // namespace zpi
