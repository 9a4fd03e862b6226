// Ebrane's entry over the camera-view transform, its stored settings and its settings dialog, and the
// module's load-time work. Nothing is kept between calls; no exception leaves the entry.
#include "video/cameraview/Ebrane.h"

#include "video/cameraview/CameraDialog.h"
#include "video/cameraview/CameraSettings.h"

EBRANE_API int32_t xFilter(int16_t selector, host::VideoFilterHandle record) {
    if (record == nullptr || *record == nullptr) return 0;
    host::VideoFilterRecord& filter = **record;
    try {
        switch (selector) {
        case host::kFilterSelRender:
            ebrane::RenderFilterFrame(filter);
            return 0;
        case host::kFilterSelSetup:
            return ebrane::RunSettingsDialog(record);
        case host::kFilterSelDefaults: {
            const ebrane::CameraSettings settings = filter.settings != nullptr
                                                        ? ebrane::UnpackCameraSettings(filter.settings)
                                                        : ebrane::CameraSettings{};
            return ebrane::StoreCameraSettings(filter, settings) ? 1 : 0;
        }
        default:
            return 0;
        }
    } catch (...) {
        // Nothing is reported to the host: the destination keeps what was drawn.
        return 0;
    }
}

namespace {

// Process attach: the instance and the black brush, taken once while the library is loaded.
__attribute__((constructor)) void EbraneAttach() {
    ebrane::AttachModule(reinterpret_cast<const void*>(&xFilter));
}

} // namespace
