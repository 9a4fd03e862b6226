// Opalen's settings page.
#include "media/exporters/opalen/AviSettingsPage.h"

#include <cmath>
#include <string>

namespace opalen {

namespace {

// Text numbers in the exporter's module. The file-name helper is given three of them, and Open
// loads the one for the uncompressed entry.
constexpr uint32_t kTextDialogTitle = 4;
constexpr uint32_t kTextFilter = 5;
constexpr uint32_t kTextUncompressed = 6;
constexpr uint32_t kTextOverwrite = 20;

} // namespace

// The page edits its own copy of the exporter's settings, and the exporter sees changes only when
// Validate stores them.
AviSettingsPage::AviSettingsPage(OpalenExporter& exporter)
    : SettingsPage(kIdBrowse), exporter_(exporter), working_(exporter.Settings()),
      name_(kIdFileName, kTextDialogTitle, kTextFilter, kTextOverwrite), commands_(*this),
      nameCommands_(*this, kIdFileName, kIdBrowse) {
    quality_.Bind(this, kIdQualitySlider, 0);
    // The slider works in percent and the settings in hundredths of a percent: 75 here is 7500
    // there.
    quality_.SetRange(10, 100, 1);
    quality_.BindEdit(kIdQualityEdit, 3, 0);
    keyFrames_.Bind(this, kIdKeyFrameSlider, 0);
    keyFrames_.SetRange(0, 50, 5);
    keyFrames_.BindEdit(kIdKeyFrameEdit, 3, 0);
    // The handler list is given the addresses of members, so these belong to the page and must
    // live as long as the list uses them.
    Handlers().Append(&quality_);
    Handlers().Append(&keyFrames_);
    Handlers().Append(&commands_);
    Handlers().Append(&nameCommands_);
}

intptr_t AviSettingsPage::DialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                     win32::LParam lParam) {
    // The base class goes first, so its own start of the dialog is done before Open fills the
    // controls. Its answer is returned either way.
    const intptr_t answer = SettingsPage::DialogProc(window, message, wParam, lParam);
    if (message == win32::kWmInitDialog) Open(window);
    return answer;
}

void AviSettingsPage::Open(win32::Hwnd window) {
    name_.Forget();
    win32::SetDlgItemTextA(window, kIdFileName, working_.fileName);
    const win32::Hwnd list = win32::GetDlgItem(window, kIdCodecList);
    const std::string uncompressed = exporter_.Module().LoadText(kTextUncompressed);
    win32::SendMessageA(list, win32::kCbAddString, 0, reinterpret_cast<win32::LParam>(uncompressed.c_str()));
    // Each item carries its compressor code as data, so SelectCodec can work from the code and not
    // from the shown name.
    win32::SendMessageA(list, win32::kCbSetItemData, 0, kCodecUncompressed);
    // Stays at the uncompressed entry when no listed compressor has the stored code.
    int32_t selected = 0;
    if (compressors_.Enumerate())
        for (const CompressorEntry& entry : compressors_.Entries()) {
            const auto index = static_cast<int32_t>(win32::SendMessageA(
                list, win32::kCbAddString, 0, reinterpret_cast<win32::LParam>(entry.name.c_str())));
            // Uses the index the list box answered, which need not follow the order of adding.
            win32::SendMessageA(list, win32::kCbSetItemData, static_cast<win32::WParam>(index), entry.code);
            if (entry.code == working_.codec) selected = index;
        }
    // Setting the selection by message sends no change notice, so SelectCodec does not run and the
    // stored quality is not replaced by a default.
    win32::SendMessageA(list, win32::kCbSetCurSel, static_cast<win32::WParam>(selected), 0);
    // A compressor chosen before is probed again for its controls, keeping the stored quality and
    // key-frame rate.
    probed_ = working_.codec != kCodecUncompressed && compressors_.Probe(working_.codec);
    ShowCodecState();
}

void AviSettingsPage::SelectCodec() {
    const win32::Hwnd list = win32::GetDlgItem(Handle(), kIdCodecList);
    const auto index = win32::SendMessageA(list, win32::kCbGetCurSel, 0, 0);
    // A negative index means that nothing is selected.
    if (index < 0) return;
    const auto code = static_cast<uint32_t>(
        win32::SendMessageA(list, win32::kCbGetItemData, static_cast<win32::WParam>(index), 0));
    // Choosing the same compressor again keeps the values the user has set.
    if (code == working_.codec) return;
    working_.codec = code;
    probed_ = compressors_.Probe(code);
    if (probed_) {
        // The default is a fraction, rounded to the nearest step: 0.85 becomes 8500. A value the
        // compressor does not let be set keeps what it had.
        if (compressors_.QualitySettable())
            working_.quality = static_cast<int32_t>(std::floor(compressors_.DefaultQuality() * 10000 + 0.5));
        if (compressors_.KeyFrameRateSettable()) working_.keyFrameRate = compressors_.DefaultKeyFrameRate();
    } else {
        // 'DIB ' or a compressor that cannot be probed: nothing to set.
        working_.quality = 1000;
        // With the quality of 1000, which the slider shows as 10, these are fixed values behind
        // disabled controls.
        working_.keyFrameRate = 1;
    }
    ShowCodecState();
}

void AviSettingsPage::ShowCodecState() {
    quality_.SetValue(working_.quality / 100.0);
    keyFrames_.SetValue(working_.keyFrameRate);
    // The probe result is tested first, so a compressor that was not probed is not asked and its
    // controls are disabled.
    quality_.Enable(probed_ && compressors_.QualitySettable());
    keyFrames_.Enable(probed_ && compressors_.KeyFrameRateSettable());
    win32::EnableWindow(win32::GetDlgItem(Handle(), kIdConfig), probed_ && compressors_.HasConfigBox());
    win32::EnableWindow(win32::GetDlgItem(Handle(), kIdAbout), probed_ && compressors_.HasAboutBox());
}

void AviSettingsPage::FileNameChanged() {
    // The parent is told only of a real change to the name.
    if (name_.Changed(Handle(), working_.fileName)) NotifyParent();
}

void AviSettingsPage::Browse() {
    if (name_.Browse(Handle(), exporter_.Module(), working_.fileName)) NotifyParent();
}

// Checks the page at each level, but stores only at kZpiValidateAndStore. False means the page is
// not accepted.
bool AviSettingsPage::Validate(int32_t level) {
    // Read from the control, so the name as it now stands is what gets checked.
    const std::string typed = zpi::ControlText(Handle(), kIdFileName);
    if (typed.empty()) return false;
    const std::string name = zpi::WithAviExtension(typed);
    if (!name_.MayWrite(exporter_.Module(), name, level == zpi::kZpiValidateSilently)) return false;
    // Filled in apart from the page's copy, so a refusal further down leaves both the page and the
    // exporter unchanged.
    AviSettings settings = working_;
    zpi::CopyName(settings.fileName, name);
    // Back from percent to hundredths, rounded to the nearest: 75 gives 7500.
    settings.quality = static_cast<int32_t>(std::floor(quality_.Value() * 100 + 0.5));
    settings.keyFrameRate = static_cast<int32_t>(keyFrames_.Value());
    // A mere check ends here, before any compressor is created.
    if (level != zpi::kZpiValidateAndStore) return true;
    if (settings.codec == kCodecUncompressed) {
        settings.compressor.Reset();
        settings.inputFormats = 4;
    } else {
        settings.compressor =
            compressors_.CreateConfigured(settings.codec, settings.quality, settings.keyFrameRate);
        // Still before anything is stored, so the earlier settings stay in force.
        if (!settings.compressor) return false;
        settings.inputFormats = compressors_.InputFormats();
    }
    // The page keeps the same settings it hands over, so a later validation starts from them.
    working_ = settings;
    exporter_.TakeSettings(settings);
    return true;
}

intptr_t AviSettingsPage::Commands::OnMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                                              win32::LParam lParam) {
    if (message == win32::kWmCommand) {
        // The low 16 bits hold the control's number and the high 16 bits the notice it sends.
        const auto id = static_cast<int32_t>(wParam & 0xFFFF);
        const auto code = static_cast<uint16_t>(wParam >> 16);
        if (id == kIdCodecList && code == win32::kCbnSelChange) {
            page_.SelectCodec();
            // The answer 1 marks the message as handled; whatever is not taken here goes on to the
            // base handler.
            return 1;
        }
        if ((id == kIdConfig || id == kIdAbout) && code == win32::kBnClicked) {
            const auto parent = static_cast<intptr_t>(page_.Handle());
            if (id == kIdConfig)
                page_.compressors_.ShowConfig(parent);
            else
                page_.compressors_.ShowAbout(parent);
            return 1;
        }
    }
    return MessageHandler::OnMessage(window, message, wParam, lParam);
}

} // namespace opalen
