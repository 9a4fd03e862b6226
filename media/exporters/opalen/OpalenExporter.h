// Opalen's exporter object: the AVI exporter of the second exporter interface, its settings block and
// its check of the host's output description.
#pragma once

#include <atomic>
#include <cstdint>

#include "media/exporters/zpi/ExporterModule.h"
#include "media/exporters/zpi/OutputName.h"
#include "outside/dshow/Graph.h"

namespace opalen {

// String-table numbers of Opalen's texts.
inline constexpr uint32_t kTextCannotCreate = 10;
inline constexpr uint32_t kTextCodecFailed = 13;
inline constexpr uint32_t kTextWritingFailed = 15;
inline constexpr uint32_t kTextFrameSize = 16;
inline constexpr uint32_t kTextCancelled = 30;

// How long an export's watchdog waits for the host to ask for a frame.
inline constexpr uint32_t kWatchdogMs = 60000;

// 'DIB ': uncompressed frames (first character in the most significant byte).
inline constexpr uint32_t kCodecUncompressed = 0x44494220;

// The settings block, copied whole between the exporter and its settings page.
struct AviSettings {
    char fileName[zpi::kNameField] = {};
    uint32_t codec = kCodecUncompressed;
    int32_t keyFrameRate = 0;
    int32_t quality = 10000; // hundredths of a percent
    // The compressor made for the export (none for uncompressed frames); the exporter owns it.
    dshow::Ref<dshow::IBaseFilter> compressor;
    uint8_t inputFormats = 4; // bit 0 YUY2, bit 1 RGB; 4 for uncompressed
};

class OpalenExporter final : public zpi::ZPIExporter {
public:
    explicit OpalenExporter(zpi::ZPIExporterModule& module) : ZPIExporter(module) {}

    const AviSettings& Settings() const { return settings_; }
    // The settings block a settings page stores.
    void TakeSettings(const AviSettings& settings) { settings_ = settings; }
    bool TimedOut() const { return timedOut_.load(); }

    static zpi::ZPIExporter* Make(zpi::ZPIExporterModule& module);

private:
    // A frame time or frame buffer the export cannot hold (a time scale or frame duration of 0 or
    // less, no pixels, or a buffer past 32 bits) is refused with text 16 and code 11.
    int32_t CheckOutput(const zpi::ZPIOutputDesc& desc) override;
    win32::Hwnd CreateSettingsPage(win32::Hwnd parent) override;
    int32_t WriteOutput(const zpi::ZPIExportRequest& request) override;
    // The export threads' status: 0 cancelled, 2 failed, 3 timed out.
    static void Status(void* self, int32_t code);

    AviSettings settings_;
    std::atomic<bool> timedOut_{false};
};

} // namespace opalen
