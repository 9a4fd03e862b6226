// Wyndal's settings page.
#include "media/exporters/wyndal/SoftDvSettingsPage.h"

#include <string>

namespace wyndal {

SoftDvSettingsPage::SoftDvSettingsPage(WyndalExporter& exporter)
    : SettingsPage(kIdBrowse), exporter_(exporter), commands_(*this) {
    Handlers().Append(&commands_);
}

intptr_t SoftDvSettingsPage::DialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                        win32::LParam lParam) {
    if (message == win32::kWmInitDialog) {
        // Before the handlers see the edit box's change notices.
        overwriteConfirmed_ = false;
    }
    const intptr_t answer = SettingsPage::DialogProc(window, message, wParam, lParam);
    if (message == win32::kWmInitDialog) win32::SetDlgItemTextA(window, kIdFileName, exporter_.FileName());
    return answer;
}

void SoftDvSettingsPage::FileNameChanged() {
    char(&name)[zpi::kNameField] = exporter_.FileName();
    const bool wasEmpty = name[0] == '\0';
    zpi::CopyName(name, zpi::ControlText(Handle(), kIdFileName));
    overwriteConfirmed_ = false;
    if (wasEmpty != (name[0] == '\0')) NotifyParent();
}

void SoftDvSettingsPage::Browse() {
    char path[zpi::kNameField] = {};
    zpi::CopyName(path, exporter_.FileName());
    if (!exporter_.Module().FileDialog(path, true, kTextDialogTitle, kTextFilter, "AVI", nullptr)) return;
    overwriteConfirmed_ = false;
    if (zpi::FileExists(path)) {
        overwriteConfirmed_ = exporter_.Module().Ask(kTextOverwrite, path);
        if (!overwriteConfirmed_) return;
    }
    // The edit's change notice copies the name into the exporter (and clears the flag): keep the answer.
    const bool confirmed = overwriteConfirmed_;
    win32::SetDlgItemTextA(Handle(), kIdFileName, path);
    zpi::CopyName(exporter_.FileName(), path);
    overwriteConfirmed_ = confirmed;
    NotifyParent();
}

bool SoftDvSettingsPage::Validate(int32_t level) {
    // Validating and storing are one here: the name is the exporter's own.
    char(&name)[zpi::kNameField] = exporter_.FileName();
    const std::string typed = zpi::ControlText(Handle(), kIdFileName);
    zpi::CopyName(name, typed);
    if (typed.empty()) return false;
    zpi::CopyName(name, zpi::WithAviExtension(typed));
    if (overwriteConfirmed_ || !zpi::FileExists(name)) return true;
    if (level == zpi::kZpiValidateSilently) return false;
    overwriteConfirmed_ = exporter_.Module().Ask(kTextOverwrite, name);
    return overwriteConfirmed_;
}

intptr_t SoftDvSettingsPage::Commands::OnMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                                 win32::LParam lParam) {
    if (message == win32::kWmCommand) {
        const auto id = static_cast<int32_t>(wParam & 0xFFFF);
        const auto code = static_cast<uint16_t>(wParam >> 16);
        if (id == kIdFileName && code == win32::kEnChange) {
            page_.FileNameChanged();
            return 1;
        }
        if (id == kIdBrowse && code == win32::kBnClicked) {
            page_.Browse();
            return 1;
        }
    }
    return MessageHandler::OnMessage(window, message, wParam, lParam);
}

} // namespace wyndal
