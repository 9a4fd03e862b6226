// Ebrane's entry over the camera-view transform and its stored settings. Nothing is kept between
// calls; no exception leaves the entry.
#include "video/cameraview/Ebrane.h"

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
            return -1;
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
