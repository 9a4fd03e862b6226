// The camera-view settings dialog: six trackbars with their text boxes, the fill colour (a swatch that
// opens the host's colour picker, and an eyedropper over a small picture of the source frame), the
// "Fill Alpha Channel" box and a 160 x 120 preview rendered through the camera. Its working state is
// a 100-byte host block kept as the dialog's window property "DREFHI".
#pragma once

#include <array>
#include <cstdint>

#include "outside/gdi/Brushes.h"
#include "outside/host/FilterRecords.h"
#include "outside/host/Ivrane.h"
#include "outside/win32-ui/Windows.h"
#include "video/cameraview/CameraSettings.h"

namespace ebrane {

inline constexpr int32_t kDialogStateSize = 100;
inline constexpr char kDialogStateProperty[] = "DREFHI";
inline constexpr int16_t kNoValue = -32767; // a trackbar position no rendering or box text has had
inline constexpr uint16_t kSettingsDialog = 1000;
inline constexpr uint16_t kSampleCursor = 1000;

// Control identifiers of dialog template 1000. A trackbar's box is the trackbar's id plus 1.
inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdCancel = 2;
inline constexpr int32_t kIdLongitude = 10;
inline constexpr int32_t kIdLatitude = 12;
inline constexpr int32_t kIdRoll = 14;
inline constexpr int32_t kIdFocalLength = 16;
inline constexpr int32_t kIdDistance = 18;
inline constexpr int32_t kIdZoom = 20;
inline constexpr int32_t kIdReset = 22;
inline constexpr int32_t kIdSampleGroup = 23;
inline constexpr int32_t kIdFillAlpha = 24;
inline constexpr int32_t kIdSample = 30;
inline constexpr int32_t kIdSwatch = 31;

// The six camera values in trackbar order: longitude, latitude, roll, focal length, distance, zoom.
inline constexpr int32_t kCameraValues = 6;
struct TrackbarRange {
    int32_t trackbar;
    int16_t low, high, reset;
};
inline constexpr std::array<TrackbarRange, kCameraValues> kTrackbars = {{{kIdLongitude, 0, 360, 0},
                                                                         {kIdLatitude, 0, 360, 0},
                                                                         {kIdRoll, 0, 360, 0},
                                                                         {kIdFocalLength, 1, 1000, 500},
                                                                         {kIdDistance, 1, 500, 1},
                                                                         {kIdZoom, 40, 400, 100}}};

// The working state, as its block holds it (little-endian, packed): per trackbar the position at the
// last preview rendering and the box's last written (focal length, distance) or accepted (zoom)
// value at 0-23, the six values at 24-35, the force-redraw flag at 36, fill alpha at 38, the sample,
// swatch and preview rectangles (left, top, right, bottom, 32 bits each) at 40, 56 and 72, the fill
// colour (0x00BBGGRR) at 88 and the filter record's handle, 8 bytes on this 64-bit build, at 92.
struct CameraDialogState {
    struct Pair {
        int16_t rendered = 0;
        int16_t text = kNoValue;
    };
    std::array<Pair, kCameraValues> pairs{};
    std::array<int16_t, kCameraValues> values{};
    int16_t forceRedraw = 0;
    int16_t fillAlpha = 1;
    win32::Rect sample;
    win32::Rect swatch;
    win32::Rect preview;
    uint32_t fillColour = 0x00FFFFFF;
    host::VideoFilterHandle record = nullptr;
};
CameraDialogState ReadDialogState(host::MqHandle block);
void WriteDialogState(host::MqHandle block, const CameraDialogState& state);
// A new state block holding the settings' six values, fill colour and fill alpha (their preview
// rectangle is not used) and the record; null when no block can be made.
host::MqHandle NewDialogState(const CameraSettings& settings, host::VideoFilterHandle record);

// What the module takes when it is loaded: its instance (for the dialog template and the cursor)
// and the stock black brush.
struct EbraneModule {
    win32::HInstance instance = nullptr;
    gdi::HBRUSH blackBrush = nullptr;
};
const EbraneModule& Module();
void AttachModule(const void* address) noexcept;

// Runs the dialog for the record (owned by the last active pop-up of the host's main window): 0
// after OK (the settings block written), 1 after Cancel, -1 when the dialog cannot be shown.
int32_t RunSettingsDialog(host::VideoFilterHandle record);

// The dialog procedure: TRUE for set-up, a trackbar move, a click, the cursor and every command; 0
// for painting, close and the rest.
intptr_t CameraDialogProc(win32::Hwnd dialog, uint32_t message, win32::WParam wParam, win32::LParam lParam);

// Renders the preview when a trackbar moved since the last rendering or the force-redraw flag is set,
// then draws it and the sample picture into dc (the dialog's own without one; nothing without that).
void RedrawPreview(win32::Hwnd dialog, gdi::HDC dc);
// The box's number (unreadable text: 0) pulled into [minimum, maximum] (the box rewritten when it
// was outside), and the box's trackbar moved to it.
void ClampAngleText(win32::Hwnd dialog, int32_t box, int32_t minimum, int32_t maximum);
// Write the trackbar's position into its box when it differs from what was written last.
void SyncFocalText(win32::Hwnd dialog, int32_t box);
void SyncDistanceText(win32::Hwnd dialog, int32_t box);
// Writes the zoom trackbar's position as d.dd with the host's decimal separator.
void ShowZoomText(win32::Hwnd dialog, int32_t box);
// Reads the zoom box: invalid text beeps and is rewritten; a new valid value is kept in *accepted
// and moves the trackbar.
void ParseZoomText(win32::Hwnd dialog, int32_t box, int16_t* accepted);
// Frames the swatch and fills it with the fill colour.
void DrawFillSwatch(win32::Hwnd dialog, gdi::HDC dc);
// A click at (x, y) in client coordinates: on the swatch the host's colour picker, on the sample
// picture the eyedropper, which follows the pointer while a button is held.
void PickFillColor(win32::Hwnd dialog, int32_t x, int32_t y);
// The source pixel under an offset (dx, dy) inside the sample picture.
win32::Point MapSamplePoint(win32::Hwnd dialog, int32_t dx, int32_t dy);
// The eyedropper cursor over the sample picture, the arrow elsewhere.
void UpdateCursor(win32::Hwnd dialog);

} // namespace ebrane
