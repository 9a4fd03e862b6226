// Rosvane's settings page: the output file name and, when the system's DV encoder has it, its RGB-219
// mode; stored into the exporter when the host asks the page to validate and store.
#pragma once

#include <cstdint>

#include "media/exporters/rosvane/RosvaneExporter.h"
#include "media/exporters/zpi/DialogToolkit.h"
#include "media/exporters/zpi/OutputName.h"
#include "outside/dshow/Graph.h"

namespace rosvane {

// Controls of template 8.
inline constexpr int32_t kIdFileName = 1011;
inline constexpr int32_t kIdBrowse = 1012;
inline constexpr int32_t kIdRgb219 = 1013;
inline constexpr uint16_t kPageTemplate = 8;

// The system's DV Video Encoder, made with the page: whether it offers the RGB-219 mode.
class DvEncoderProbe {
public:
    DvEncoderProbe();
    bool Rgb219Supported() const { return rgb219_; }

private:
    dshow::Ref<com::IUnknown> encoder_;
    bool rgb219_ = false;
};

class DvSettingsPage final : public zpi::SettingsPage {
public:
    explicit DvSettingsPage(RosvaneExporter& exporter);

    intptr_t DialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                        win32::LParam lParam) override;
    const DvSettings& Working() const { return working_; }
    // The edit box changed; the "..." button.
    void FileNameChanged();
    void Browse();

private:
    bool Validate(int32_t level) override;
    void Open(win32::Hwnd window);

    RosvaneExporter& exporter_;
    DvEncoderProbe probe_;
    DvSettings working_;
    zpi::OutputNameField name_;
    zpi::CheckBoxControl rgb219_;
    zpi::OutputNameCommands<DvSettingsPage> commands_;
};

} // namespace rosvane
