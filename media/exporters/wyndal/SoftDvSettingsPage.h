// Wyndal's settings page: the output file name, edited in place in the exporter.
#pragma once

#include <cstdint>

#include "media/exporters/wyndal/WyndalExporter.h"
#include "media/exporters/zpi/DialogToolkit.h"
#include "media/exporters/zpi/OutputName.h"

namespace wyndal {

// Controls of template 8.
inline constexpr int32_t kIdFileName = 1000;
inline constexpr int32_t kIdBrowse = 1001;
inline constexpr uint16_t kPageTemplate = 8;

class SoftDvSettingsPage final : public zpi::SettingsPage {
public:
    explicit SoftDvSettingsPage(WyndalExporter& exporter);

    intptr_t DialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                        win32::LParam lParam) override;
    // The edit box changed; the "..." button.
    void FileNameChanged();
    void Browse();

private:
    bool Validate(int32_t level) override;

    WyndalExporter& exporter_;
    zpi::OutputNameField name_;
    zpi::OutputNameCommands<SoftDvSettingsPage> commands_;
};

} // namespace wyndal
