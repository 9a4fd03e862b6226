// Mavrel, the channel and layer operations library: its named exports over the channel code (the
// table win32_ordinal_exports of MavrelOrdinals.cpp lists {ordinal, name, address} for the module
// stand-in's GetProcAddress by ordinal: ELF symbols carry no ordinals).
#include "title/layers/mavrel/Mavrel.h"

#include "title/layers/mavrel/Backdrops.h"
#include "title/layers/mavrel/BilinearMap.h"
#include "title/layers/mavrel/ChannelArithmetic.h"
#include "title/layers/mavrel/ChannelFilters.h"
#include "title/layers/mavrel/Channels.h"
#include "title/layers/mavrel/Contours.h"
#include "title/layers/mavrel/FourCorner.h"
#include "title/layers/mavrel/Gradients.h"
#include "title/layers/mavrel/LayerUtilities.h"
#include "title/layers/mavrel/Noise.h"

// Gives the mavrel namespace a flat C surface: each export forwards to a C++ function, fixing an
// operation, plane or gradient kind where several exports share one implementation. C linkage
// keeps the names unmangled, and default visibility keeps them exported even in a build that hides
// symbols. Objects with a lifetime cross as plain pointers and follow an order: contours are
// created, read and deleted, gradients begun, rendered and ended, backdrop blocks set up, ramped
// and cleaned up. The four-corner exports turn corners or matrices into one form before mapping.
#define MAVREL_API extern "C" __attribute__((visibility("default")))

// The mavrel:: qualifier matters in every wrapper that shares its name with the function it calls:
// without it the call would find the export itself and recurse without end.
MAVREL_API Channel* CreateChannel(int32_t width, int32_t height) {
    return mavrel::CreateChannel(width, height);
}
MAVREL_API Channel* CreateSimilarChannel(Channel* channel) {
    return mavrel::CreateSimilarChannel(channel);
}
MAVREL_API Channel* CreateCompatibleChannel(int32_t width, int32_t height, void* pixels) {
    return mavrel::CreateCompatibleChannel(width, height, static_cast<uint8_t*>(pixels));
}
MAVREL_API Channel* CreateClippedChannel(Channel* parent) {
    return mavrel::CreateClippedChannel(parent);
}
MAVREL_API intptr_t ClipChannel(Channel* channel, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return mavrel::ClipChannel(channel, x0, y0, x1, y1);
}
MAVREL_API Channel* CreateSizedChannel(CompositLayer* layer) {
    return mavrel::CreateSizedChannel(layer);
}
MAVREL_API void DeleteChannel(Channel* channel) {
    mavrel::DeleteChannel(channel);
}
// The record is the caller's storage. The same record goes to EndChannelAccess when the work on
// the pixels is over.
MAVREL_API void BeginChannelAccess(ChannelAccess* access, Channel* channel, int32_t x0, int32_t y0,
                                   int32_t x1, int32_t y1) {
    mavrel::BeginChannelAccess(access, channel, x0, y0, x1, y1);
}
MAVREL_API void EndChannelAccess(ChannelAccess* access) {
    mavrel::EndChannelAccess(access);
}
MAVREL_API int32_t FillChannel(Channel* channel, int32_t value) {
    return mavrel::FillChannel(channel, value);
}
MAVREL_API int32_t CopyChannel(Channel* destination, Channel* source) {
    return mavrel::CopyChannel(destination, source);
}
MAVREL_API int32_t CopyChannelRect(Channel* destination, Channel* source, int32_t x0, int32_t y0, int32_t x1,
                                   int32_t y1) {
    return mavrel::CopyChannelRect(destination, source, x0, y0, x1, y1);
}
MAVREL_API int32_t CopyChannelOffset(Channel* destination, Channel* source, int32_t dx, int32_t dy) {
    return mavrel::CopyChannelOffset(destination, source, dx, dy);
}
MAVREL_API int32_t TileChannel(Channel* destination, Channel* source, int32_t x, int32_t y) {
    return mavrel::TileChannel(destination, source, x, y);
}

// The five two-channel exports differ only in the ChannelOp they pass. The first channel is both
// operand and result, as in ResizeLayerWithKey, where c1 is multiplied by a const key and then
// used.
MAVREL_API int32_t AddChannel(Channel* a, Channel* b) {
    return mavrel::CombineChannels(a, b, mavrel::ChannelOp::Add);
}
MAVREL_API int32_t SubChannel(Channel* a, Channel* b) {
    return mavrel::CombineChannels(a, b, mavrel::ChannelOp::Sub);
}
MAVREL_API int32_t MultChannel(Channel* a, Channel* b) {
    return mavrel::CombineChannels(a, b, mavrel::ChannelOp::Mult);
}
MAVREL_API int32_t IntersectChannel(Channel* a, Channel* b) {
    return mavrel::CombineChannels(a, b, mavrel::ChannelOp::Intersect);
}
MAVREL_API int32_t XorChannel(Channel* a, Channel* b) {
    return mavrel::CombineChannels(a, b, mavrel::ChannelOp::Xor);
}
MAVREL_API int32_t InvertChannel(Channel* channel) {
    return mavrel::InvertChannel(channel);
}
// The value exports put one constant in the place of the second channel, and their ValueOp is a
// separate enumeration from ChannelOp.
MAVREL_API int32_t MaxChannelValue(Channel* channel, int32_t value) {
    return mavrel::CombineChannelValue(channel, value, mavrel::ValueOp::Max);
}
MAVREL_API int32_t MinChannelValue(Channel* channel, int32_t value) {
    return mavrel::CombineChannelValue(channel, value, mavrel::ValueOp::Min);
}
MAVREL_API int32_t MultChannelValue(Channel* channel, int32_t value) {
    return mavrel::CombineChannelValue(channel, value, mavrel::ValueOp::Mult);
}
// Here the layer is what changes and the channel is the operand. The plane number picks the byte
// of the pixel: 0 blue, 1 green, 2 red, 3 alpha.
MAVREL_API int32_t MinChannelLayer(CompositLayer* layer, Channel* channel, int32_t plane) {
    return mavrel::CombineChannelLayer(layer, channel, plane, mavrel::LayerOp::Min);
}
MAVREL_API int32_t MaxChannelLayer(CompositLayer* layer, Channel* channel, int32_t plane) {
    return mavrel::CombineChannelLayer(layer, channel, plane, mavrel::LayerOp::Max);
}
MAVREL_API int32_t MultChannelLayer(CompositLayer* layer, Channel* channel, int32_t plane) {
    return mavrel::CombineChannelLayer(layer, channel, plane, mavrel::LayerOp::Mult);
}
MAVREL_API int32_t SetChannel(CompositLayer* layer, Channel* channel, int32_t plane) {
    return mavrel::CombineChannelLayer(layer, channel, plane, mavrel::LayerOp::Set);
}
// Red is plane 2, not 0, because a 0xAARRGGBB pixel lies in little-endian memory as blue, green,
// red, alpha. The four named setters must keep the same numbers as the four named getters below,
// or a channel taken out and put back would land in another colour.
MAVREL_API int32_t SetRedChannel(CompositLayer* layer, Channel* channel) {
    return mavrel::CombineChannelLayer(layer, channel, 2, mavrel::LayerOp::Set);
}
MAVREL_API int32_t SetGreenChannel(CompositLayer* layer, Channel* channel) {
    return mavrel::CombineChannelLayer(layer, channel, 1, mavrel::LayerOp::Set);
}
MAVREL_API int32_t SetBlueChannel(CompositLayer* layer, Channel* channel) {
    return mavrel::CombineChannelLayer(layer, channel, 0, mavrel::LayerOp::Set);
}
MAVREL_API int32_t SetAlphaChannel(CompositLayer* layer, Channel* channel) {
    return mavrel::CombineChannelLayer(layer, channel, 3, mavrel::LayerOp::Set);
}
MAVREL_API int32_t ChannelToLayer(CompositLayer* layer, Channel* channel) {
    return mavrel::ChannelToLayer(layer, channel);
}
// The destination comes first here as in SetChannel, so the two argument orders are mirror images:
// channel then layer to read, layer then channel to write.
MAVREL_API int32_t GetChannel(Channel* channel, CompositLayer* layer, int32_t selector) {
    return mavrel::GetChannel(channel, layer, selector);
}
MAVREL_API int32_t GetRedChannel(Channel* channel, CompositLayer* layer) {
    return mavrel::GetChannel(channel, layer, 2);
}
MAVREL_API int32_t GetGreenChannel(Channel* channel, CompositLayer* layer) {
    return mavrel::GetChannel(channel, layer, 1);
}
MAVREL_API int32_t GetBlueChannel(Channel* channel, CompositLayer* layer) {
    return mavrel::GetChannel(channel, layer, 0);
}
MAVREL_API int32_t GetAlphaChannel(Channel* channel, CompositLayer* layer) {
    return mavrel::GetChannel(channel, layer, 3);
}

// Asks through an access, so the outputs stay as the caller left them when it is refused.
// GetLayerWidth and GetLayerHeight read the layer's rectangle instead and answer 0 for null.
MAVREL_API void GetLayerWidthAndHeight(CompositLayer* layer, int32_t* width, int32_t* height) {
    mavrel::GetLayerWidthAndHeight(layer, width, height);
}
MAVREL_API int32_t GetLayerWidth(CompositLayer* layer) {
    return mavrel::GetLayerWidth(layer);
}
MAVREL_API int32_t GetLayerHeight(CompositLayer* layer) {
    return mavrel::GetLayerHeight(layer);
}
// Gives the address of the pixel's first byte, its blue, or null when x or y lies outside the
// record. It holds no access itself, so the address is of use only while the caller's access
// lasts.
MAVREL_API void* GetAccessAddress(CompositLayerAccess* access, int32_t x, int32_t y) {
    return mavrel::GetAccessAddress(access, x, y);
}
MAVREL_API CompositLayer* CreateSimilarLayer(CompositLayer* layer) {
    return mavrel::CreateSimilarLayer(layer);
}
// The answer is a new layer of the source's granted size, or null, and belongs to the caller.
MAVREL_API CompositLayer* DuplicateLayer(CompositLayer* layer) {
    return mavrel::DuplicateLayer(layer);
}
MAVREL_API int32_t FillLayer(CompositLayer* layer, uint32_t colour) {
    return mavrel::FillLayer(layer, colour);
}
// The source's pixel (0, 0) lands at (x, y) and repeats in all directions. Only the remainder
// counts, so for a source 10 wide x = 12, x = 2 and x = -8 give the same picture.
MAVREL_API void TileLayer(CompositLayer* destination, CompositLayer* source, int32_t x, int32_t y) {
    mavrel::TileLayer(destination, source, x, y);
}
// The key must have exactly the source's access size, not the destination's, or the answer is 0
// before anything is drawn.
MAVREL_API int32_t ResizeLayerWithKey(CompositLayer* destination, CompositLayer* source, Channel* key) {
    return mavrel::ResizeLayerWithKey(destination, source, key);
}

MAVREL_API int32_t BlurChannel(Channel* channel, int32_t left, int32_t top, int32_t right, int32_t bottom,
                               double sigmaX, double sigmaY, int32_t extendEdges) {
    return mavrel::BlurChannel(channel, left, top, right, bottom, sigmaX, sigmaY, extendEdges);
}
MAVREL_API int32_t ConvolveChannel(Channel* channel, Channel* kernel) {
    return mavrel::ConvolveChannel(channel, kernel);
}

// The pointer handed out is opaque to callers. GetContourData and DeleteContour cast it straight
// back to mavrel::Contour, so they must be given only what this export or the next one returned.
MAVREL_API void* CreateContourFromChannel(Channel* channel, double threshold) {
    return mavrel::TraceChannel(channel, threshold);
}
// Takes an access the caller has already begun, where the export above takes a channel. The record
// comes by value, so the caller's own copy is not altered.
MAVREL_API void* CreateContourFromChannelAccess(ChannelAccess access, double threshold) {
    return mavrel::TraceContour(access, threshold);
}
// The header and buffer become byte pointers, so callers can pass storage of whatever type they
// like without a cast of their own.
MAVREL_API int32_t GetContourData(void* contour, void* header, void* buffer, int32_t bufferSize) {
    return mavrel::GetContourData(static_cast<const mavrel::Contour*>(contour), static_cast<uint8_t*>(header),
                                  static_cast<uint8_t*>(buffer), bufferSize);
}
MAVREL_API void DeleteContour(void* contour) {
    mavrel::DeleteContour(static_cast<mavrel::Contour*>(contour));
}

// The generator's state lives in the caller's memory and must be initialised here before the first
// get_prng, which takes its next number from that state and so advances it.
MAVREL_API void initialize_prng(PrngState* state) {
    mavrel::InitializePrng(state);
}
MAVREL_API int32_t get_prng(PrngState* state) {
    return mavrel::NextPrng(state);
}
// Pasting makes the argument serve twice, as the start of the export's name and as the
// GradientKind enumerator, so it must be spelled exactly like one. Only Begin and scanline pass
// the kind on; offset, render and End find what they need in the state. The order is Begin, offset
// if only some columns or a later row are wanted, render once per row, then End; scanline does a
// whole layer in one call. Keep // comments out of the body: the trailing backslash would draw the
// following lines into them.
#define MAVREL_GRADIENT_EXPORTS(kind)                                                                        \
    MAVREL_API void* kind##Gradient_Begin(int32_t width, int32_t height, int32_t a, int32_t b, int32_t c,    \
                                          int32_t d, const double* positions, const uint32_t* colours,       \
                                          int32_t count, double noise) {                                     \
        return mavrel::BeginGradient(mavrel::GradientKind::kind, width, height, a, b, c, d, positions,       \
                                     colours, count, noise);                                                 \
    }                                                                                                        \
    MAVREL_API void kind##Gradient_offset(void* state, int32_t firstColumn, int32_t row,                     \
                                          int32_t columnCount) {                                             \
        mavrel::OffsetGradient(state, firstColumn, row, columnCount);                                        \
    }                                                                                                        \
    MAVREL_API int32_t kind##Gradient_render(void* state, uint32_t* pixels) {                                \
        return mavrel::RenderGradient(state, pixels);                                                        \
    }                                                                                                        \
    MAVREL_API void kind##Gradient_End(void* state) {                                                        \
        mavrel::EndGradient(state);                                                                          \
    }                                                                                                        \
    MAVREL_API int32_t kind##Gradient_scanline(CompositLayer* layer, int32_t a, int32_t b, int32_t c,        \
                                               int32_t d, const double* positions, const uint32_t* colours,  \
                                               int32_t count, double noise) {                                \
        return mavrel::GradientScanline(mavrel::GradientKind::kind, layer, a, b, c, d, positions, colours,   \
                                        count, noise);                                                       \
    }
// Each expansion defines five functions, here LinearGradient_Begin, LinearGradient_offset,
// LinearGradient_render, LinearGradient_End and LinearGradient_scanline, which makes fifteen for
// the three kinds. They are complete definitions, so no semicolon follows.
MAVREL_GRADIENT_EXPORTS(Linear)
MAVREL_GRADIENT_EXPORTS(Radial)
MAVREL_GRADIENT_EXPORTS(Spherical)
#undef MAVREL_GRADIENT_EXPORTS

MAVREL_API int32_t bdgradient_Setup_Size() {
    // Lets a caller reserve the block for bdgradient_Setup without knowing the layout of
    // BackdropGradient. Asking at run time keeps callers right if that size changes.
    return mavrel::kBackdropGradientSize;
}
// Prepares the block that bdgradient_RampRGBA and bdgradient_cleanup later cast to
// BackdropGradient, so it has to come before either of them.
MAVREL_API void* bdgradient_Setup(void* block, CompositLayer* layer, const void* colour1, const void* colour2,
                                  const void* colour3, int32_t pos1, int32_t pos2, int32_t angle,
                                  int32_t width, int32_t height, int32_t waves, int32_t radial,
                                  int32_t dither) {
    // The colours are read as bytes through pointers, unlike the packed 0xAARRGGBB values of the
    // multi-stop gradients, so a pointer to such a value would be taken in memory order, blue
    // first.
    return mavrel::SetupBackdropGradient(
        block, layer, static_cast<const uint8_t*>(colour1), static_cast<const uint8_t*>(colour2),
        static_cast<const uint8_t*>(colour3), pos1, pos2, angle, width, height, waves, radial, dither);
}
// Works on one run of pixels per call, with the row pointer supplied by the caller. The block must
// already have been through bdgradient_Setup, as the cast cannot check it.
MAVREL_API void bdgradient_RampRGBA(void* block, uint32_t* row, int32_t x, int32_t y, int32_t count,
                                    int32_t start) {
    mavrel::RampRow(static_cast<mavrel::BackdropGradient*>(block), row, x, y, count, start);
}
MAVREL_API void bdgradient_cleanup(void* block) {
    mavrel::CleanupBackdropGradient(static_cast<mavrel::BackdropGradient*>(block));
}
// The one-call form: it takes the arguments of bdgradient_Setup except the block, so the caller
// has nothing to reserve or clean up.
MAVREL_API void background_gradient(CompositLayer* layer, const void* colour1, const void* colour2,
                                    const void* colour3, int32_t pos1, int32_t pos2, int32_t angle,
                                    int32_t width, int32_t height, int32_t waves, int32_t radial,
                                    int32_t dither) {
    mavrel::BackgroundGradient(layer, static_cast<const uint8_t*>(colour1),
                               static_cast<const uint8_t*>(colour2), static_cast<const uint8_t*>(colour3),
                               pos1, pos2, angle, width, height, waves, radial, dither);
}
// The two colours are passed by value here, not through pointers as in the gradient exports above.
MAVREL_API int32_t BackdropPattern(CompositLayer* layer, int32_t type, int32_t scale, uint32_t colour1,
                                   uint32_t colour2, double aspect) {
    return mavrel::BackdropPattern(layer, type, scale, colour1, colour2, aspect);
}

// The last argument, -1, is neither of the values 0 and 1 that the field exports pass, so this
// call is not tied to one field.
MAVREL_API int32_t FourCornerMapLayerEx(CompositLayer* destination, CompositLayer* source,
                                        CompositLayer* transposed, const double* x, const double* y) {
    return mavrel::FourCornerMap(destination, source, transposed, mavrel::SourceCornerMatrix(source, x, y),
                                 -1);
}
// The caller's matrix is not used as it stands: it is first converted together with the source, so
// that FourCornerMap receives the same kind of matrix as from the corner exports.
MAVREL_API int32_t FourCornerMapLayerMatrix(CompositLayer* destination, CompositLayer* source,
                                            CompositLayer* transposed, const double* matrix) {
    return mavrel::FourCornerMap(destination, source, transposed,
                                 mavrel::SourceMatrixThroughCorners(source, matrix), -1);
}
MAVREL_API int32_t FourCornerMapLayerField(CompositLayer* destination, CompositLayer* source,
                                           CompositLayer* transposed, const double* x, const double* y,
                                           int32_t odd) {
    // Any non-zero flag becomes 1. Passed on raw, an odd of -1 would be taken for the value that
    // the exports without a field use.
    return mavrel::FourCornerMap(destination, source, transposed, mavrel::SourceCornerMatrix(source, x, y),
                                 odd != 0 ? 1 : 0);
}
MAVREL_API int32_t FourCornerMapLayerFieldMatrix(CompositLayer* destination, CompositLayer* source,
                                                 CompositLayer* transposed, const double* matrix,
                                                 int32_t odd) {
    // The flag is reduced to 0 or 1 for the same reason as in the corner form.
    return mavrel::FourCornerMap(destination, source, transposed,
                                 mavrel::SourceMatrixThroughCorners(source, matrix), odd != 0 ? 1 : 0);
}
// The null test comes first because MatrixFromArray reads the array; a null matrix answers 0.
MAVREL_API int32_t TestFourCornerMatrix(const double* matrix, int32_t width, int32_t height) {
    return matrix != nullptr ? mavrel::TestFourCornerMatrix(mavrel::MatrixFromArray(matrix), width, height)
                             : 0;
}
// No layer is involved, so the corners are tested as the image of a 1 × 1 source. The size given
// to MatrixFromCorners and the size given to the test must stay equal, since the matrix is built
// for that extent.
MAVREL_API int32_t TestFourCornerEx(const double* x, const double* y) {
    if (x == nullptr || y == nullptr) return 0;
    return mavrel::TestFourCornerMatrix(mavrel::MatrixFromCorners(x, y, 1, 1), 1, 1);
}

MAVREL_API int32_t BiLinFourCornerMapLayer(CompositLayer* destination, CompositLayer* source, const double* x,
                                           const double* y) {
    // The arrays and the source are needed before BilinearMap is reached, to build the transform,
    // so they are tested here.
    if (source == nullptr || x == nullptr || y == nullptr) return 0;
    // Starting from 0 turns a refused access, which writes nothing, into the empty-size case
    // below. The size query's access has ended before the mapping starts.
    int32_t w = 0, h = 0;
    mavrel::GetLayerWidthAndHeight(source, &w, &h);
    if (w <= 0 || h <= 0) return 0;
    return mavrel::BilinearMap(destination, source, mavrel::BilinearTransform::FromCorners(x, y, w, h));
}
// The coefficients already describe the whole transform, so unlike the corner form this needs no
// source size and begins no access before mapping.
MAVREL_API int32_t BiLinFourCornerMapLayerMatrix(CompositLayer* destination, CompositLayer* source,
                                                 const double* coefficients) {
    if (coefficients == nullptr) return 0;
    return mavrel::BilinearMap(destination, source, mavrel::BilinearTransform(coefficients));
}
