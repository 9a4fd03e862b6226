// Rosvane's exporter object: DV video AVI files of the two DV frame formats through the system's DV
// Video Encoder, its settings block (the file name and the encoder's RGB-219 mode) and its check of the
// host's output description.
#pragma once

#include <cstdint>

#include "media/exporters/zpi/ExporterModule.h"
#include "media/exporters/zpi/OutputName.h"

namespace rosvane {

// String-table numbers of Rosvane's texts.
inline constexpr uint32_t kTextDialogTitle = 4;
inline constexpr uint32_t kTextFilter = 5;
inline constexpr uint32_t kTextCannotCreate = 11;
inline constexpr uint32_t kTextWritingFailed = 19;
inline constexpr uint32_t kTextOverwrite = 21;
inline constexpr uint32_t kTextFrameSize = 22;
inline constexpr uint32_t kTextFieldOrder = 23;
inline constexpr uint32_t kTextFrameRate = 24;
inline constexpr uint32_t kTextCancelled = 30;

// The DV encoder's video formats.
inline constexpr int32_t kDvFormatNtsc = 2000;
inline constexpr int32_t kDvFormatPal = 2001;

// The settings block, copied whole between the exporter and its settings page.
struct DvSettings {
    char fileName[zpi::kNameField] = {};
    uint32_t rgb219Supported = 0;
    uint32_t rgb219On = 0;
};

class RosvaneExporter final : public zpi::ZPIExporter {
public:
    explicit RosvaneExporter(zpi::ZPIExporterModule& module) : ZPIExporter(module) {}

    const DvSettings& Settings() const { return settings_; }
    void TakeSettings(const DvSettings& settings) { settings_ = settings; }
    // The encoder's video format of the description SetOutput took.
    int32_t DvFormat() const { return dvFormat_; }

    static zpi::ZPIExporter* Make(zpi::ZPIExporterModule& module);

private:
    // Field order 1 or 2 (else text 23), then 720 × 480 at exactly 30000/1001 or 720 × 576 at 25 frames a
    // second (a wrong size: text 22 with it; another rate: text 24), each refused with 11.
    int32_t CheckOutput(const zpi::ZPIOutputDesc& desc) override;
    win32::Hwnd CreateSettingsPage(win32::Hwnd parent) override;
    // Writes the file through a DvExportGraph: 0; 9 (text 11) when the graph could not be built or
    // started; 7 (text 30) when the host cancelled; 2 when a frame failed.
    int32_t WriteOutput(const zpi::ZPIExportRequest& request) override;
    // The export threads' status: cancelled or failed.
    static void Status(void* self, int32_t code);

    DvSettings settings_;
    int32_t dvFormat_ = kDvFormatNtsc;
};

} // namespace rosvane
