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

// Buffers of 32-bit integer gradients.
using zqp_int_buffer = vil_memory_image_of<int>;

// The library's other selection functions (the detector does not call them). Each holds its region to
// the buffers, and to the margin its window needs inside them.

// 8-bit 3 x 3 median over the region shrunk by one on every side, which it returns.
zqp_region zqp_median_3x3(const zqp_region& region, const zqp_byte_buffer& source,
                          zqp_byte_buffer& destination);
// Integer gradients: gx = 2 (p(c + 2) - p(c - 2)) + p(c + 1) - p(c - 1) along the row, gy the same
// along the column, for the pixels of the region at least two inside the buffer.
void zqp_gradient_5tap(const zqp_region& region, const zqp_byte_buffer& source, zqp_int_buffer& gx,
                       zqp_int_buffer& gy);
// G = sum of g1 over rows r - 2 to r + 2 of the pixel's column, H = sum of g2 over columns c - 2 to
// c + 2 of its row; out11 = G^2, out12 = G H, out22 = H^2.
void zqp_box_moments_5(const zqp_region& region, const zqp_int_buffer& g1, const zqp_int_buffer& g2,
                       zqp_float_buffer& out11, zqp_float_buffer& out12, zqp_float_buffer& out22);
// out = a b - c^2 - k (a + b)^2; returns the largest value, from 0.
float zqp_harris_response(const zqp_region& region, const zqp_float_buffer& a, const zqp_float_buffer& c,
                          const zqp_float_buffer& b, float k, zqp_float_buffer& out);
// Marks the pixels at or above the threshold; of every two pixels up to w apart in a row or a column the
// smaller loses its mark (of equal ones the later); a pixel at least w inside the region that keeps its
// mark is counted when no diagonal neighbour up to w away is above it, else it loses the mark too.
// Returns the count.
int zqp_suppress_non_maxima(float threshold, int w, const zqp_region& region,
                            const zqp_float_buffer& response, zqp_byte_buffer& mask);
// The sub-pixel fit read from the buffer around (row, column), with its estimates rounded to float;
// gives the absolute position. A least-squares saddle gives the pixel itself and true; a flat fit the
// pixel and false; a fit more than a pixel away, or a pixel without neighbours on every side, false
// with the outputs untouched.
bool zqp_subpixel_peak_in_image(const zqp_float_buffer& buffer, int row, int column, double& out_column,
                                double& out_row, bool fit_by_differences);
