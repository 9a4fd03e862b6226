// Stored settings of the camera-view filter: packing in the block's field order, the size factors and
// the filter's frame render.
#include "video/cameraview/CameraSettings.h"

#include "video/cameraview/CameraTransform.h"

namespace ebrane {

namespace {

// Each field with its width, in the block's order; Pack and Unpack walk the same list.
template <typename Settings, typename Visit> void EachField(Settings& settings, Visit visit) {
    // The order and widths here fix the stored layout: six 16-bit values at 0 to 11, the fill
    // colour at 12, four 32-bit preview edges at 16 to 31 and fill alpha at 32, ending at 34.
    // Moving a visit or changing a field's type would make blocks already stored read back
    // wrongly.
    visit(settings.longitude);
    visit(settings.latitude);
    visit(settings.roll);
    visit(settings.focalLength);
    visit(settings.distance);
    visit(settings.zoom);
    visit(settings.fillColour);
    visit(settings.previewLeft);
    visit(settings.previewTop);
    visit(settings.previewRight);
    visit(settings.previewBottom);
    visit(settings.fillAlpha);
}

} // namespace

void PackCameraSettings(const CameraSettings& settings, host::MqHandle block) {
    int32_t offset = 0;
    EachField(settings, [&](const auto& field) {
        // After a failed call the offset is stepped by hand, so the next field is still tried at
        // its own place.
        if (!host::PackHandle(block, &offset, int32_t(sizeof field), &field)) offset += int32_t(sizeof field);
    });
}

CameraSettings UnpackCameraSettings(host::MqHandle block) {
    CameraSettings settings;
    int32_t offset = 0;
    EachField(settings, [&](auto& field) {
        if (!host::UnpackHandle(block, &offset, int32_t(sizeof field), &field))
            offset += int32_t(sizeof field);
    });
    return settings;
}

SizeFactors SizeFactorsOf(uint16_t sizeFlags) {
    SizeFactors factors;
    if ((sizeFlags & 0x0400) != 0) factors.horizontal = 2;
    if ((sizeFlags & (0x0100 | 0x0200 | 0x0800)) != 0) factors.vertical = 2;
    // 0x0500 sets both factors to 2 and so falls back to 1 and 1, while 0x0400 alone keeps 2
    // horizontally.
    if (factors.horizontal == 2 && factors.vertical == 2) factors = SizeFactors{};
    return factors;
}

void RenderFilterFrame(const host::VideoFilterRecord& record) {
    const CameraSettings settings =
        record.settings != nullptr ? UnpackCameraSettings(record.settings) : CameraSettings{};
    const SizeFactors factors = SizeFactorsOf(record.sizeFlags);
    // Stored units are converted here: degrees to radians, zoom 100 to 1.0. The vertical factor
    // goes before the horizontal one; both are int32_t, so swapping them would still compile.
    RenderCameraView(record.source, record.destination, settings.longitude * kRadiansPerDegree,
                     settings.latitude * kRadiansPerDegree, settings.roll * kRadiansPerDegree,
                     double(settings.focalLength), double(settings.distance), settings.zoom * 0.01,
                     settings.previewLeft, settings.previewTop, settings.previewRight, settings.previewBottom,
                     settings.fillColour, settings.fillAlpha, factors.vertical, factors.horizontal);
}

bool StoreCameraSettings(host::VideoFilterRecord& record, CameraSettings settings) {
    if (record.settings == nullptr) {
        host::MqHandle block = host::MqNewHandle(kSettingsBlockSize);
        if (block == nullptr) return false;
        record.settings = block;
    }
    // Only this by-value copy is changed, not the caller's settings. Focal length and distance are
    // scaled against the width of 160 when a frame is rendered.
    settings.previewLeft = 0;
    settings.previewTop = 0;
    settings.previewRight = 160;
    settings.previewBottom = 120;
    PackCameraSettings(settings, record.settings);
    return true;
}

} // namespace ebrane
