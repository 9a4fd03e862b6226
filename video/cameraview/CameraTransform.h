// The camera-view transform: redraws a host frame as the flat picture seen by a virtual camera that
// orbits the picture's centre, through one projective map per frame and bilinear sampling, with a fill
// pixel wherever the map leads outside the picture.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "outside/host/Ivrane.h"

namespace ebrane {

using Matrix4 = std::array<double, 16>; // row-major, applied to points written as columns (x, y, z, w)

// The inverse of an n x n row-major matrix by Crout's LU decomposition with scaled partial pivoting:
// the later row wins a tie, a pivot of exactly 0 is taken as 1e-20, and a row of zeros has scale 1.
std::vector<double> InvertMatrixLU(const std::vector<double>& matrix, int n);
// B times A.
Matrix4 MultiplyMatrix4(const Matrix4& a, const Matrix4& b);

// The matrix taking picture pixels (full-size coordinates Wd x Hd, y down) to the camera's
// homogeneous screen coordinates centred on the picture: camera at (x, y, z) looking at the origin with
// `up` kept upright, turned by roll (radians), scaled by 1 / zoom (already corrected) and with the
// perspective term w = 1 - k z.
Matrix4 BuildCameraMatrix(double x, double y, double z, const std::array<double, 3>& up, double roll,
                          double zoom, double k, double fullWidth, double fullHeight);

struct Point {
    double x = 0;
    double y = 0;
};
// K0-K7 of the map from screen (x', y') to source: x = (K0 x' + K1 y' + K4) / (K6 x' + K7 y' + 1),
// y = (K2 x' + K3 y' + K5) / (K6 x' + K7 y' + 1), solved so that screen[j] maps to source[j].
std::array<double, 8> SolveProjectiveMap(const std::array<Point, 4>& source,
                                         const std::array<Point, 4>& screen);

// What a frame's render derives from its settings before the pixel loop.
struct CameraView {
    double longitude = 0; // radians
    double latitude = 0;
    double roll = 0;
    double focalLength = 500; // preview pixels
    double distance = 1;      // preview pixels
    double zoom = 1;          // 1.0 = 100
    int32_t previewWidth = 160;
    int32_t verticalFactor = 1;
    int32_t horizontalFactor = 1;
};
struct ViewMap {
    // Screen positions (full-size coordinates) of the source's corners (0, 0), (W-1, 0), (W-1, H-1),
    // (0, H-1), in that order.
    std::array<Point, 4> corners;
    std::array<double, 8> k{};
};
ViewMap ComputeViewMap(const CameraView& view, int32_t width, int32_t height);

// Each byte of a moved from a toward b by the weight in bits 8-15 of f (0-255) over 256, rounded
// toward minus infinity; a itself for weight 0.
uint32_t BlendPixel(uint32_t a, uint32_t b, uint32_t f);

// A picture of 32-bit pixels 0xAARRGGBB, rows bottom-up as host buffers hold them.
struct PixelView {
    uint8_t* pixels = nullptr;
    int32_t rowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t At(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y, uint32_t pixel) const;
};
// Writes destination pixel (c, r) from the source at (u, v) in 16.16 (both inside the source):
// bilinear inside, blended toward the fill pixel along one axis in the first and last columns and rows.
void SampleBilinear(int32_t u, int32_t v, int32_t c, int32_t r, const PixelView& source,
                    const PixelView& destination, uint32_t fill);

// Renders the destination from the source through the camera. Fill alpha 0 fills with transparent
// black and samples the source; otherwise the fill is the opaque fill colour (0x00BBGGRR) and a copy of
// the source with smoothed alpha is sampled. The destination is left untouched when the copy cannot be
// made, when either buffer is missing, or when the two buffers' bounds differ.
void RenderCameraView(host::Vrpix* source, host::Vrpix* destination, double longitude, double latitude,
                      double roll, double focalLength, double distance, double zoom, int32_t previewLeft,
                      int32_t previewTop, int32_t previewRight, int32_t previewBottom, uint32_t fillColour,
                      int16_t fillAlpha, int32_t verticalFactor, int32_t horizontalFactor);

} // namespace ebrane
