// Wyndal's settings page.
#include "media/exporters/wyndal/SoftDvSettingsPage.h"

#include <string>

namespace wyndal {

SoftDvSettingsPage::SoftDvSettingsPage(WyndalExporter& exporter)
    : SettingsPage(kIdBrowse), exporter_(exporter),
      name_(kIdFileName, kTextDialogTitle, kTextFilter, kTextOverwrite),
      commands_(*this, kIdFileName, kIdBrowse) {
    // Member order in the class has commands_ built last, from this page and the two control
    // numbers, before it is handed to the handlers by address.
    Handlers().Append(&commands_);
}

intptr_t SoftDvSettingsPage::DialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                        win32::LParam lParam) {
    const intptr_t answer = SettingsPage::DialogProc(window, message, wParam, lParam);
    // The base class has already handled the message here. The box is filled from the exporter's
    // own buffer, so a page opened again shows the name the exporter holds.
    if (message == win32::kWmInitDialog) {
        name_.Forget();
        win32::SetDlgItemTextA(window, kIdFileName, exporter_.FileName());
    }
    return answer;
}

void SoftDvSettingsPage::FileNameChanged() {
    if (name_.Changed(Handle(), exporter_.FileName())) NotifyParent();
}

void SoftDvSettingsPage::Browse() {
    if (name_.Browse(Handle(), exporter_.Module(), exporter_.FileName())) NotifyParent();
}

bool SoftDvSettingsPage::Validate(int32_t level) {
    // Validating and storing are one here: the name is the exporter's own.
    char(&name)[zpi::kNameField] = exporter_.FileName();
    const std::string typed = zpi::ControlText(Handle(), kIdFileName);
    // The raw text is stored before the empty check, so an emptied box also empties the exporter's
    // name. The second copy stores the name with its extension, which stays stored even when
    // MayWrite answers false.
    zpi::CopyName(name, typed);
    if (typed.empty()) return false;
    zpi::CopyName(name, zpi::WithAviExtension(typed));
    return name_.MayWrite(exporter_.Module(), name, level == zpi::kZpiValidateSilently);
}

} // namespace wyndal
