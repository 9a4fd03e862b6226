// Opalen's settings page: the compressor, its quality and key-frame rate, and the output file name,
// stored into the exporter when the host asks the page to validate and store.
#pragma once

#include <cstdint>

#include "media/exporters/opalen/CompressorList.h"
#include "media/exporters/opalen/OpalenExporter.h"
#include "media/exporters/zpi/DialogToolkit.h"
#include "media/exporters/zpi/OutputName.h"

namespace opalen {

// Controls of template 100.
inline constexpr int32_t kIdCodecList = 1000;
inline constexpr int32_t kIdQualitySlider = 1001;
inline constexpr int32_t kIdQualityEdit = 1002;
inline constexpr int32_t kIdKeyFrameSlider = 1003;
inline constexpr int32_t kIdKeyFrameEdit = 1004;
inline constexpr int32_t kIdConfig = 1005;
inline constexpr int32_t kIdAbout = 1006;
inline constexpr int32_t kIdFileName = 1008;
inline constexpr int32_t kIdBrowse = 1009;
inline constexpr uint16_t kPageTemplate = 100;

class AviSettingsPage final : public zpi::SettingsPage {
public:
    explicit AviSettingsPage(OpalenExporter& exporter);

    intptr_t DialogProc(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                        win32::LParam lParam) override;
    const AviSettings& Working() const { return working_; }

private:
    bool Validate(int32_t level) override;
    void Open(win32::Hwnd window);
    void SelectCodec();
    // The sliders' values and which sliders and buttons the current codec's probe enables.
    void ShowCodecState();

public:
    // The file name's edit box and "..." button (through OutputNameCommands).
    void FileNameChanged();
    void Browse();

private:
    // The page's own commands: the codec list and the compressor's boxes.
    class Commands final : public zpi::MessageHandler {
    public:
        explicit Commands(AviSettingsPage& page) : page_(page) {}
        intptr_t OnMessage(win32::Hwnd window, uint32_t message, win32::WParam wParam,
                           win32::LParam lParam) override;
        intptr_t OnInitDialog(win32::Hwnd, win32::LParam) override { return 1; }

    private:
        AviSettingsPage& page_;
    };

    OpalenExporter& exporter_;
    AviSettings working_;
    zpi::OutputNameField name_;
    bool probed_ = false; // the current codec's probe succeeded
    CompressorList compressors_;
    zpi::SliderControl quality_;
    zpi::SliderControl keyFrames_;
    Commands commands_;
    zpi::OutputNameCommands<AviSettingsPage> nameCommands_;
};

} // namespace opalen
