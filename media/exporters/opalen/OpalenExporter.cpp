// Opalen's exporter object.
#include "media/exporters/opalen/OpalenExporter.h"

#include <new>

#include "media/exporters/opalen/AviSettingsPage.h"
#include "media/exporters/opalen/ExportGraph.h"
#include "media/exporters/zpi/FrameBuffer.h"
#include "outside/win32/Resources.h"

namespace opalen {

// Connects the host's calls to Opalen's settings page and export graph, with settings_ as the
// shared state: the page stores into it and WriteOutput hands it to the graph. The export reports
// through Status, which sets atomic flags that WriteOutput reads after the run to choose its
// answer. Make gives null when memory runs out.
zpi::ZPIExporter* OpalenExporter::Make(zpi::ZPIExporterModule& module) {
    return new (std::nothrow) OpalenExporter(module);
}

int32_t OpalenExporter::CheckOutput(const zpi::ZPIOutputDesc& desc) {
    // The uncompressed frames are the larger ones: 32 bits a pixel.
    if (zpi::FrameTime(desc) <= 0 || !zpi::BottomUpFrameFits(32, desc.width, desc.height))
        return Module().Fail(zpi::kZpiUnsupported, kTextFrameSize);
    return zpi::kZpiOk;
}

win32::Hwnd OpalenExporter::CreateSettingsPage(win32::Hwnd parent) {
    auto* page = new (std::nothrow) AviSettingsPage(*this);
    return zpi::SettingsPage::Open(page, Module().Instance(), parent, win32::MakeIntResourceA(kPageTemplate));
}

// self is the pointer WriteOutput passes, so the exporter has to outlive the run. Other codes
// change nothing.
void OpalenExporter::Status(void* self, int32_t code) {
    auto* exporter = static_cast<OpalenExporter*>(self);
    if (code == kStatusCancelled) exporter->cancelled_.store(true);
    if (code == kStatusFailed) exporter->failed_.store(true);
    if (code == kStatusTimedOut) exporter->timedOut_.store(true);
}

int32_t OpalenExporter::WriteOutput(const zpi::ZPIExportRequest& request) {
    // Cleared for each export, so that an earlier cancel or failure does not decide this answer.
    cancelled_.store(false);
    failed_.store(false);
    timedOut_.store(false);
    const int32_t ran = zpi::RunGraphExport<ExportGraph>(request, Module(), Output(), settings_,
                                                         &OpalenExporter::Status, this);
    // A time-out is answered as a failure.
    return zpi::GraphExportAnswer(Module(), ran, cancelled_.load(), failed_.load() || timedOut_.load(),
                                  kTextCannotCreate, settings_.fileName, kTextCancelled);
}

} // namespace opalen
