// Wyndal's settings page: the output file name, edited in place in the exporter.
#pragma once

#include <cstdint>

#include "media/exporters/wyndal/WyndalExporter.h"
#include "media/exporters/zpi/DialogToolkit.h"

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

private:
    bool Validate(int32_t level) override;
    void FileNameChanged();
    void Browse();

    // The page's own commands: the file name edit and the "..." button.
    class Commands final : public zpi::MessageHandler {
    public:
        explicit Commands(SoftDvSettingsPage& page) : page_(page) {}
        intptr_t OnMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                           win32::LParam lParam) override;
        intptr_t OnInitDialog(win32::Hwnd, win32::LParam) override { return 1; }

    private:
        SoftDvSettingsPage& page_;
    };

    WyndalExporter& exporter_;
    bool overwriteConfirmed_ = false;
    Commands commands_;
};

} // namespace wyndal
