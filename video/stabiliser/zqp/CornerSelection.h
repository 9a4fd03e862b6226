// Turning a corner-response buffer into corners: 5 x 5 local maxima above a threshold, the threshold
// that keeps a wanted number of them (a histogram of the fourth root of the response), and the
// sub-pixel position of a peak from its 3 x 3 neighbourhood.
#pragma once

#include "video/stabiliser/zqp/ImagePrimitives.h"

// Sets mask 1 at every pixel at least two inside the region whose response is above the threshold,
// not below any of the 12 neighbours of its 5 x 5 window before it in raster order and above the 12
// after it (of equal neighbours the later one wins); clears the rest of the region, its two-pixel
// border too. Returns the number marked. Region bounds beyond the buffers are held to them.
int zqp_mark_local_maxima(float threshold, const zqp_region& region, const zqp_float_buffer& response,
                          zqp_byte_buffer& mask);

// The threshold above which fewer than `wanted` marked pixels lie (when as many are marked): the lower
// edge of the bin above the last one of a 200-bin histogram of response^(1/4) counted down from the
// top. Marked pixels with a negative or NaN response are not counted. `current` is not used.
double zqp_threshold_for_count(double current, float max_response, int wanted, const zqp_region& region,
                               const zqp_float_buffer& response, const zqp_byte_buffer& mask);

// Fits the nine values (row above, own row, row below; left to right within each) by differences or by
// least squares and gives the offset of the extremum (column dx, row dy). False when the fit is
// degenerate (offsets 0) or the offset is more than one pixel or not a number (offsets untouched); in
// the least-squares mode a saddle (negative determinant) is accepted at offset 0.
bool zqp_subpixel_peak(const double values[9], double& dx, double& dy, bool fit_by_differences);
