// Rosvane's exporter object.
#include "media/exporters/rosvane/RosvaneExporter.h"

#include <new>

#include "media/exporters/rosvane/DvExportGraph.h"
#include "media/exporters/rosvane/DvSettingsPage.h"
#include "outside/win32/Resources.h"

namespace rosvane {

// Accepts only the two DV picture formats and writes an export by running a DvExportGraph.
// CheckOutput leaves the encoder's format in dvFormat_, which WriteOutput later hands to the
// graph. Status can only set two flags; WriteOutput clears them before the run and turns them,
// with the run's result, into the answer.
zpi::ZPIExporter* RosvaneExporter::Make(zpi::ZPIExporterModule& module) {
    return new (std::nothrow) RosvaneExporter(module);
}

int32_t RosvaneExporter::CheckOutput(const zpi::ZPIOutputDesc& desc) {
    if (desc.fieldOrder != 1 && desc.fieldOrder != 2)
        return Module().Fail(zpi::kZpiUnsupported, kTextFieldOrder);
    // Only the rates equal to the two DV rates in double precision (60000/2002 is 30000/1001).
    const double rate = desc.frameDuration != 0 ? double(desc.timeScale) / double(desc.frameDuration) : 0.0;
    int32_t format = 0;
    if (rate == 30000.0 / 1001.0) {
        if (desc.width != 720 || desc.height != 480)
            return Module().Fail(zpi::kZpiUnsupported, kTextFrameSize, desc.width, desc.height);
        format = kDvFormatNtsc;
    } else if (rate == 25.0) {
        if (desc.width != 720 || desc.height != 576)
            return Module().Fail(zpi::kZpiUnsupported, kTextFrameSize, desc.width, desc.height);
        format = kDvFormatPal;
    } else {
        // A nearby rate is not enough: 2997/100 is 29.97, not 30000/1001, and is refused here, as
        // is a zero frame duration, whose rate counts as 0.
        return Module().Fail(zpi::kZpiUnsupported, kTextFrameRate);
    }
    // Stored only once all checks have passed, so a refused description leaves the earlier format
    // in place.
    dvFormat_ = format;
    return zpi::kZpiOk;
}

win32::Hwnd RosvaneExporter::CreateSettingsPage(win32::Hwnd parent) {
    auto* page = new (std::nothrow) DvSettingsPage(*this);
    return zpi::SettingsPage::Open(page, Module().Instance(), parent, win32::MakeIntResourceA(kPageTemplate));
}

void RosvaneExporter::Status(void* self, int32_t code) {
    auto* exporter = static_cast<RosvaneExporter*>(self);
    if (code == zpi::kStatusCancelled) exporter->cancelled_.store(true);
    if (code == zpi::kStatusFailed) exporter->failed_.store(true);
}

int32_t RosvaneExporter::WriteOutput(const zpi::ZPIExportRequest& request) {
    // Cleared for each run, or a cancelled export would make the next one look cancelled too.
    cancelled_.store(false);
    failed_.store(false);
    // With no frames the export succeeds without building a graph.
    if (Output().frameCount == 0) return zpi::kZpiOk;
    const int32_t ran = zpi::RunGraphExport<DvExportGraph>(request, Module(), Output(), settings_, dvFormat_,
                                                           &RosvaneExporter::Status, this);
    return zpi::GraphExportAnswer(Module(), ran, cancelled_.load(), failed_.load(), kTextCannotCreate,
                                  settings_.fileName, kTextCancelled);
}

} // namespace rosvane
