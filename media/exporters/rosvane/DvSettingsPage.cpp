// Rosvane's settings page.
#include "media/exporters/rosvane/DvSettingsPage.h"

#include <cstddef>
#include <string>

#include "outside/dshow/DvEncoder.h"

namespace rosvane {

// Lets the user edit a private copy of the exporter's settings: the dialog's opening reloads the
// copy, the controls and commands change it, and only validation at the storing level hands it
// back whole. The encoder is probed once, when the page is constructed, and that answer decides
// both whether the RGB-219 box is visible and whether its value is taken over.
DvEncoderProbe::DvEncoderProbe() {
    com::CoInitialize(nullptr);
    if (com::Succeeded(com::CoCreateInstance(dshow::kClsidDvVideoEnc, nullptr, com::kClsctxInprocServer,
                                             com::kIidIUnknown, encoder_.OutVoid())) &&
        encoder_) {
        dshow::Ref<dshow::IDVRGB219> rgb219;
        rgb219_ = com::Succeeded(encoder_->QueryInterface(dshow::kIidIDVRGB219, rgb219.OutVoid())) && rgb219;
    }
    com::CoUninitialize();
}

DvSettingsPage::DvSettingsPage(RosvaneExporter& exporter)
    : SettingsPage(kIdBrowse), exporter_(exporter), working_(exporter.Settings()),
      name_(kIdFileName, kTextDialogTitle, kTextFilter, kTextOverwrite),
      commands_(*this, kIdFileName, kIdBrowse) {
    rgb219_.Bind(this, kIdRgb219, offsetof(DvSettings, rgb219On));
    rgb219_.SetMask(1);
    Handlers().Append(&rgb219_);
    Handlers().Append(&commands_);
}

intptr_t DvSettingsPage::DialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                    win32::LParam lParam) {
    // The base class handles each message first, and its answer is returned even when Open then
    // fills the controls.
    const intptr_t answer = SettingsPage::DialogProc(window, message, wParam, lParam);
    if (message == win32::kWmInitDialog) Open(window);
    return answer;
}

void DvSettingsPage::Open(win32::Hwnd window) {
    working_ = exporter_.Settings();
    name_.Forget();
    win32::SetDlgItemTextA(window, kIdFileName, working_.fileName);
    rgb219_.Load(&working_);
    if (!probe_.Rgb219Supported()) win32::ShowWindow(win32::GetDlgItem(window, kIdRgb219), win32::kSwHide);
}

void DvSettingsPage::FileNameChanged() {
    if (name_.Changed(Handle(), working_.fileName)) NotifyParent();
}

void DvSettingsPage::Browse() {
    if (name_.Browse(Handle(), exporter_.Module(), working_.fileName)) NotifyParent();
}

bool DvSettingsPage::Validate(int32_t level) {
    const std::string typed = zpi::ControlText(Handle(), kIdFileName);
    if (typed.empty()) return false;
    // The extension is settled before the overwrite check, so the question concerns the very name
    // that is stored.
    const std::string name = zpi::WithAviExtension(typed);
    if (!name_.MayWrite(exporter_.Module(), name, level == zpi::kZpiValidateSilently)) return false;
    zpi::CopyName(working_.fileName, name);
    working_.rgb219Supported = probe_.Rgb219Supported() ? 1 : 0;
    // Without the mode the box is hidden, so the loaded rgb219On is kept rather than overwritten
    // from a control the user never saw.
    if (probe_.Rgb219Supported()) working_.rgb219On = rgb219_.Value() != 0 ? 1 : 0;
    if (level == zpi::kZpiValidateAndStore) exporter_.TakeSettings(working_);
    return true;
}

} // namespace rosvane
