// The camera-view filter's stored settings block (36 bytes, 34 used, kept by the host with the clip),
// packed and read field by field through the host's handle packing, and the filter's render call.
#pragma once

#include <cstdint>

#include "outside/host/FilterRecords.h"
#include "outside/host/Ivrane.h"

namespace ebrane {

inline constexpr int32_t kSettingsBlockSize = 36;
inline constexpr int32_t kSettingsBytesUsed = 34;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;

// Fields in their stored order; angles in whole degrees, focal length and distance in preview pixels,
// zoom in hundredths.
struct CameraSettings {
    int16_t longitude = 0;
    int16_t latitude = 0;
    int16_t roll = 0;
    int16_t focalLength = 500;
    int16_t distance = 1;
    int16_t zoom = 100;
    uint32_t fillColour = 0x00FFFFFF; // 0x00BBGGRR, white
    int32_t previewLeft = 0;
    int32_t previewTop = 0;
    int32_t previewRight = 160;
    int32_t previewBottom = 120;
    int16_t fillAlpha = 1;
    bool operator==(const CameraSettings&) const = default;
};

// Writes the twelve fields at the running offset from 0; fields that would reach past a block shorter
// than the settings are not written.
void PackCameraSettings(const CameraSettings& settings, host::MqHandle block);
// Reads them back in the same order; a field past the end of a short block keeps its default.
CameraSettings UnpackCameraSettings(host::MqHandle block);

// Horizontal and vertical size factors of the record's size flags: 0x0400 doubles the horizontal one,
// any of 0x0100, 0x0200, 0x0800 the vertical one, and both together leave both at 1.
struct SizeFactors {
    int32_t horizontal = 1;
    int32_t vertical = 1;
};
SizeFactors SizeFactorsOf(uint16_t sizeFlags);

// Renders the record's destination from its source with the record's settings (the defaults without).
void RenderFilterFrame(const host::VideoFilterRecord& record);

// Packs the settings, with the preview rectangle (0, 0, 160, 120), into the record's block, made first
// when the record has none; false (the record untouched) when no block can be made.
bool StoreCameraSettings(host::VideoFilterRecord& record, CameraSettings settings);

} // namespace ebrane
