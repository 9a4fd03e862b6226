// The C interface of Mavrel, the channel and layer operations library: 8-bit channels and their
// access windows. A ChannelAccess may be passed, cast, wherever a Channel is read or written in place.
// Results: 1 success, 0 or null failure, unless a comment says otherwise.
#pragma once

#include "title/layers/mavrel/ChannelRecords.h"

struct CompositLayer;
struct CompositLayerAccess;
struct PrngState;

extern "C" {

// Zeroed, stride = width; null for a size <= 0, a buffer past INT32_MAX bytes or short memory.
Channel* CreateChannel(int32_t width, int32_t height);
Channel* CreateSimilarChannel(Channel* channel);
// Over the caller's buffer, which stays the caller's.
Channel* CreateCompatibleChannel(int32_t width, int32_t height, void* pixels);
// A window of the parent (initially all of it); the parent must outlive it.
Channel* CreateClippedChannel(Channel* parent);
// 0 for no channel; the channel's address when it has no parent (unchanged); else the new data address.
intptr_t ClipChannel(Channel* channel, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// A new channel of the size a single-layer access to the layer grants.
Channel* CreateSizedChannel(CompositLayer* layer);
void DeleteChannel(Channel* channel);
// Corners in either order, clipped to the channel; a null channel gives a 0 × 0 window.
void BeginChannelAccess(ChannelAccess* access, Channel* channel, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1);
void EndChannelAccess(ChannelAccess* access);
int32_t FillChannel(Channel* channel, int32_t value);
// Copies the overlap and clears the rest of the destination.
int32_t CopyChannel(Channel* destination, Channel* source);
int32_t CopyChannelRect(Channel* destination, Channel* source, int32_t x0, int32_t y0, int32_t x1,
                        int32_t y1);
// The source's (0, 0) lands on (dx, dy); nothing outside the overlap changes.
int32_t CopyChannelOffset(Channel* destination, Channel* source, int32_t dx, int32_t dy);
int32_t TileChannel(Channel* destination, Channel* source, int32_t x, int32_t y);

// Channel with channel over their overlap (an intersection clears the rest of a); with the low byte
// of a value; with one plane of a layer (0 blue, 1 green, 2 red, 3 alpha; another plane changes
// nothing). 0 only for a null channel; 1 also when the layer cannot be accessed.
int32_t AddChannel(Channel* a, Channel* b);
int32_t SubChannel(Channel* a, Channel* b);
int32_t MultChannel(Channel* a, Channel* b);
int32_t IntersectChannel(Channel* a, Channel* b);
int32_t XorChannel(Channel* a, Channel* b);
int32_t InvertChannel(Channel* channel);
int32_t MaxChannelValue(Channel* channel, int32_t value);
int32_t MinChannelValue(Channel* channel, int32_t value);
int32_t MultChannelValue(Channel* channel, int32_t value);
int32_t MinChannelLayer(CompositLayer* layer, Channel* channel, int32_t plane);
int32_t MaxChannelLayer(CompositLayer* layer, Channel* channel, int32_t plane);
int32_t MultChannelLayer(CompositLayer* layer, Channel* channel, int32_t plane);
int32_t SetChannel(CompositLayer* layer, Channel* channel, int32_t plane);
int32_t SetRedChannel(CompositLayer* layer, Channel* channel);
int32_t SetGreenChannel(CompositLayer* layer, Channel* channel);
int32_t SetBlueChannel(CompositLayer* layer, Channel* channel);
int32_t SetAlphaChannel(CompositLayer* layer, Channel* channel);
int32_t ChannelToLayer(CompositLayer* layer, Channel* channel);
// Selector 0 to 3 a plane, 4 luminance weighted by alpha, 5 luminance; the channel beyond the
// overlap becomes 0.
int32_t GetChannel(Channel* channel, CompositLayer* layer, int32_t selector);
int32_t GetRedChannel(Channel* channel, CompositLayer* layer);
int32_t GetGreenChannel(Channel* channel, CompositLayer* layer);
int32_t GetBlueChannel(Channel* channel, CompositLayer* layer);
int32_t GetAlphaChannel(Channel* channel, CompositLayer* layer);

// Layer utilities. Width and height are stored through the non-null pointers from a single-layer
// access (nothing for a null layer or a refused access); GetLayerWidth and GetLayerHeight read the
// absolute rectangle (0 for no layer); GetAccessAddress is null outside the access's rectangle.
// ResizeLayerWithKey answers 0 for a key of another size than the source's access.
void GetLayerWidthAndHeight(CompositLayer* layer, int32_t* width, int32_t* height);
int32_t GetLayerWidth(CompositLayer* layer);
int32_t GetLayerHeight(CompositLayer* layer);
void* GetAccessAddress(CompositLayerAccess* access, int32_t x, int32_t y);
CompositLayer* CreateSimilarLayer(CompositLayer* layer);
CompositLayer* DuplicateLayer(CompositLayer* layer);
int32_t FillLayer(CompositLayer* layer, uint32_t colour);
void TileLayer(CompositLayer* destination, CompositLayer* source, int32_t x, int32_t y);
int32_t ResizeLayerWithKey(CompositLayer* destination, CompositLayer* source, Channel* key);

// A Gaussian blur in place (pixels outside the rectangle taken as 0; a sigma <= 0 skips its
// direction; 0 only for short memory), and a convolution with a kernel channel divided by the sum of
// its bytes (0 for a null argument, an empty or all-zero kernel, the channel unchanged).
int32_t BlurChannel(Channel* channel, int32_t left, int32_t top, int32_t right, int32_t bottom, double sigmaX,
                    double sigmaY, int32_t extendEdges);
int32_t ConvolveChannel(Channel* channel, Channel* kernel);

// Contours of the region at or above a threshold, as an opaque object the caller deletes (null for
// short memory). GetContourData fills a 56-byte little-endian header whose first field the caller
// sets to its size, and, when given and large enough, the point buffer (a short one stays
// untouched); ask with no buffer first to learn the size. A pointer without the contour's tag is
// refused or ignored.
void* CreateContourFromChannel(Channel* channel, double threshold);
void* CreateContourFromChannelAccess(ChannelAccess access, double threshold);
int32_t GetContourData(void* contour, void* header, void* buffer, int32_t bufferSize);
void DeleteContour(void* contour);

// The additive generator on a caller's 59-word state: seed words and cursors, then values 0 to 32767.
void initialize_prng(PrngState* state);
int32_t get_prng(PrngState* state);

// Multi-stop gradients (stop positions ascending fractions, colours 0xAARRGGBB; noise divides the
// per-pixel noise, so a large value makes it faint), one family of five calls per kind. a, b, c, d
// are (x0, y0, x1, y1) for Linear, the stops lying on that segment, and (cx, cy, ex, ey) for Radial
// and Spherical: the centre and a point on the full radius. Begin
// answers an opaque state at row 0 (its first int is 1 while rows remain), or null for fewer than two
// stops, a noise of 0 or short memory. Render fills the state's columns of the row whose column 0 it
// is given and answers the next row number; End takes null. The scanline calls fill every row of a
// layer's access and answer 0 (nothing drawn where Begin would refuse).
#define MAVREL_GRADIENT_CALLS(kind)                                                                          \
    void* kind##Gradient_Begin(int32_t width, int32_t height, int32_t a, int32_t b, int32_t c, int32_t d,    \
                               const double* positions, const uint32_t* colours, int32_t count,              \
                               double noise);                                                                \
    void kind##Gradient_offset(void* state, int32_t firstColumn, int32_t row, int32_t columnCount);          \
    int32_t kind##Gradient_render(void* state, uint32_t* pixels);                                            \
    void kind##Gradient_End(void* state);                                                                    \
    int32_t kind##Gradient_scanline(CompositLayer* layer, int32_t a, int32_t b, int32_t c, int32_t d,        \
                                    const double* positions, const uint32_t* colours, int32_t count,         \
                                    double noise);
MAVREL_GRADIENT_CALLS(Linear)
MAVREL_GRADIENT_CALLS(Radial)
MAVREL_GRADIENT_CALLS(Spherical)
#undef MAVREL_GRADIENT_CALLS

// Backdrop gradients in a caller's block of bdgradient_Setup_Size() bytes (96). Colours are B, G, R,
// A bytes (colour3 may be null); pos1 and pos2 lie on 0..255; angle is in half-degrees (a horizontal
// centre shift when radial); dither −1 marks pos1 and pos2 on the ramp, 0 is none. Setup answers the
// block, or null when the layer cannot be accessed or memory runs short; cleanup frees the ramp.
// Dithered gradients share one generator state: not for two threads at once.
int32_t bdgradient_Setup_Size();
void* bdgradient_Setup(void* block, CompositLayer* layer, const void* colour1, const void* colour2,
                       const void* colour3, int32_t pos1, int32_t pos2, int32_t angle, int32_t width,
                       int32_t height, int32_t waves, int32_t radial, int32_t dither);
void bdgradient_RampRGBA(void* block, uint32_t* row, int32_t x, int32_t y, int32_t count, int32_t start);
void bdgradient_cleanup(void* block);
void background_gradient(CompositLayer* layer, const void* colour1, const void* colour2, const void* colour3,
                         int32_t pos1, int32_t pos2, int32_t angle, int32_t width, int32_t height,
                         int32_t waves, int32_t radial, int32_t dither);
// Draws tiled pattern 1 to 23 (colours 0x00RRGGBB, opaque strokes) over the layer; answers type.
int32_t BackdropPattern(CompositLayer* layer, int32_t type, int32_t scale, uint32_t colour1, uint32_t colour2,
                        double aspect);

// Projective four-corner maps of the source (its access size) onto a quadrilateral of the destination,
// over its pixels. Corners x[4], y[4] top-left, top-right, bottom-right, bottom-left; a matrix of eight
// doubles A to H maps (u, v) to ((A u + B v + C) / W, (D u + E v + F) / W), W = G u + H v + 1. The
// transposed source (may be null) is the source with rows and columns exchanged, read where the stage
// order would read the source by columns. The field forms draw the even destination rows (odd 0) or the
// odd ones. 0 for a quadrilateral that fails the test, a transposed source of the wrong size, or a
// scratch layer that cannot be made.
int32_t FourCornerMapLayerEx(CompositLayer* destination, CompositLayer* source, CompositLayer* transposed,
                             const double* x, const double* y);
int32_t FourCornerMapLayerMatrix(CompositLayer* destination, CompositLayer* source, CompositLayer* transposed,
                                 const double* matrix);
int32_t FourCornerMapLayerField(CompositLayer* destination, CompositLayer* source, CompositLayer* transposed,
                                const double* x, const double* y, int32_t odd);
int32_t FourCornerMapLayerFieldMatrix(CompositLayer* destination, CompositLayer* source,
                                      CompositLayer* transposed, const double* matrix, int32_t odd);
// 1 when width G > −1, height H > −1 and their sum > −1 (the quadrilateral on the visible side).
int32_t TestFourCornerMatrix(const double* matrix, int32_t width, int32_t height);
int32_t TestFourCornerEx(const double* x, const double* y);

// Bilinear four-corner maps of the source (its access size) onto a quadrilateral of the destination,
// over its pixels: (u, v) goes to x = x0 + dxdu u + dxdv v + dxduv u v, y likewise, so that the
// source's edges run along the quadrilateral's edges; where the quadrilateral folds, the branch drawn
// last covers. Corners as for the projective maps; coefficients x0, dxdv, dxdu, dxduv, y0, dydv, dydu,
// dyduv. 0 for a missing argument, a layer of size 0, non-finite or huge values, a quadrilateral of no
// area, or a scratch layer that cannot be made (nothing drawn); otherwise 1.
int32_t BiLinFourCornerMapLayer(CompositLayer* destination, CompositLayer* source, const double* x,
                                const double* y);
int32_t BiLinFourCornerMapLayerMatrix(CompositLayer* destination, CompositLayer* source,
                                      const double* coefficients);

} // extern "C"
