// Opalen's exporter object.
#include "media/exporters/opalen/OpalenExporter.h"

#include <new>

#include "media/exporters/opalen/AviSettingsPage.h"
#include "media/exporters/zpi/FrameBuffer.h"
#include "outside/win32/Resources.h"

namespace opalen {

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

int32_t OpalenExporter::WriteOutput(const zpi::ZPIExportRequest&) {
    // The export graph is not built yet: the export fails rather than report a file it did not write.
    return zpi::kZpiFailed;
}

} // namespace opalen
