// Hesker, the layer compositing library: its exports over the layer tree, the compositing tables and
// the layer operations. ELF symbols carry no ordinals: the export names are the library's dynamic
// symbols, and the table win32_ordinal_exports of HeskerOrdinals.cpp lists {ordinal, name, address}
// for the module stand-in's GetProcAddress by ordinal.
#include "title/layers/hesker/Hesker.h"

#include "title/layers/hesker/Compositing.h"
#include "title/layers/hesker/FourCornerPasses.h"
#include "title/layers/hesker/LayerOps.h"
#include "title/layers/hesker/Layers.h"
#include "title/layers/hesker/Resize.h"

// Gives the library its C entry points over the code in namespace hesker. Each wrapper passes its
// arguments straight on and returns the inner answer, so checks, locking and pixel work belong to
// the inner functions. Layer calls work on CompositLayer handles, run calls on bare pixel arrays,
// and scanline calls on an opaque scaler pointer. Several exports share one inner function, so a
// change there reaches all of its names. The macro gives each wrapper C linkage and default
// visibility, which keeps its plain name among the dynamic symbols.
#define HESKER_API extern "C" __attribute__((visibility("default")))

HESKER_API CompositLayer* CreateLayer(int32_t width, int32_t height, int32_t count) {
    // The hesker:: qualifier is needed in wrappers whose inner function has the same name: without
    // it the call would find the export itself and recurse without end.
    return hesker::CreateLayer(width, height, count);
}
HESKER_API CompositLayer* CreateCompatibleLayer(void* pixels, int32_t width, int32_t height, int32_t stride) {
    // The C side passes untyped memory; the inner function takes bytes, in keeping with strides
    // that are counted in bytes.
    return hesker::CreateCompatibleLayer(static_cast<uint8_t*>(pixels), width, height, stride);
}
HESKER_API CompositLayer* CreateClippedLayer(CompositLayer* parent) {
    return hesker::CreateClippedLayer(parent);
}
HESKER_API int32_t ClipLayer(CompositLayer* layer, const CompositRect* rect) {
    return hesker::ClipLayer(layer, rect);
}
HESKER_API int32_t ClipLayerXYWH(CompositLayer* layer, int32_t x, int32_t y, int32_t width, int32_t height) {
    return hesker::ClipLayerXYWH(layer, x, y, width, height);
}
// Adds a reference that a later DeleteLayer has to give back; the layer is freed only when none
// remain.
HESKER_API int32_t AddRefCountLayer(CompositLayer* layer) {
    return hesker::AddRefCountLayer(layer);
}
HESKER_API int32_t DeleteLayer(CompositLayer* layer) {
    return hesker::DeleteLayer(layer);
}
// The record belongs to the caller and must stay in place until EndLayerAccess has been called on
// it.
HESKER_API int32_t BeginLayerAccess(CompositLayerAccess* access, CompositLayer* first,
                                    CompositLayer* second) {
    return hesker::BeginLayerAccess(access, first, second);
}
HESKER_API int32_t EndLayerAccess(CompositLayerAccess* access) {
    return hesker::EndLayerAccess(access);
}
HESKER_API int32_t RefreshLayerEx(CompositLayer* layer) {
    return hesker::RefreshLayerEx(layer);
}
HESKER_API int32_t UpdateLayerEx(CompositLayer* layer) {
    return hesker::UpdateLayerEx(layer);
}
HESKER_API int32_t GetUnionRectRef(CompositLayer* first, CompositLayer* second, CompositRect* rect) {
    return hesker::GetUnionRectRef(first, second, rect);
}

// Argument order matters: the first pixel lies over the second, and swapping them changes the
// result.
HESKER_API uint32_t CompositPel(uint32_t top, uint32_t bottom) {
    return hesker::OverPixel(top, bottom);
}
HESKER_API void CompositPels(const uint32_t* top, const uint32_t* bottom, uint32_t* destination,
                             int32_t count) {
    // The export takes the destination third while the inner function takes it first, so the
    // arguments are reordered here. All the pointers are to uint32_t, so the compiler would not
    // catch every mix-up.
    hesker::CompositeRuns(destination, top, bottom, count);
}
// Runs the same routine as CompositPels, so the two give identical pixels.
HESKER_API void CompositPelsNonMMX(const uint32_t* top, const uint32_t* bottom, uint32_t* destination,
                                   int32_t count) {
    hesker::CompositeRuns(destination, top, bottom, count);
}
// The one run export that goes to the vector routine; its results are not promised to equal those
// of the table routine.
HESKER_API void CompositPelsMMXOnly(const uint32_t* top, const uint32_t* bottom, uint32_t* destination,
                                    int32_t count) {
    hesker::CompositeRunsVector(destination, top, bottom, count);
}
HESKER_API void CompositOnTop(uint32_t* top, const uint32_t* bottom, int32_t count) {
    // The top run is both source and destination, so its old pixels are lost and the bottom run
    // stays as it was.
    hesker::CompositeRuns(top, top, bottom, count);
}
HESKER_API void CompositOnBottom(const uint32_t* top, uint32_t* bottom, int32_t count) {
    // The mirror of CompositOnTop: the blend is the same, but the result replaces the bottom run.
    hesker::CompositeRuns(bottom, top, bottom, count);
}
HESKER_API void CompositOnTopEx(uint32_t* top, const uint32_t* bottom, int32_t count, uint32_t opacity) {
    hesker::CompositeOnTopScaled(top, bottom, count, opacity);
}
HESKER_API void CompositAgainstColour(uint32_t* run, uint32_t colour, int32_t count) {
    hesker::CompositeAgainstColour(run, colour, count);
}

HESKER_API int32_t CompositOnTopLayer(CompositLayer* top, CompositLayer* bottom) {
    return hesker::CompositOnTopLayer(top, bottom);
}
// Shares its inner function with CompositOnTopLayer, so both names behave alike.
HESKER_API int32_t CompositOnTopLayerCorrect(CompositLayer* top, CompositLayer* bottom) {
    return hesker::CompositOnTopLayer(top, bottom);
}
// Blends top over bottom just as CompositOnTopLayer does; the difference is that the bottom layer
// receives the result.
HESKER_API int32_t CompositOnBottomLayer(CompositLayer* top, CompositLayer* bottom) {
    return hesker::CompositOnBottomLayer(top, bottom);
}
HESKER_API int32_t CompositOnBottomLayerCorrect(CompositLayer* top, CompositLayer* bottom) {
    return hesker::CompositOnBottomLayer(top, bottom);
}
// The opacity scales the layer that is only read: the bottom one here, the top one in
// CompositOnBottomLayerEx.
HESKER_API int32_t CompositOnTopLayerEx(CompositLayer* top, CompositLayer* bottom, uint32_t opacity) {
    return hesker::CompositOnTopLayerEx(top, bottom, opacity);
}
HESKER_API int32_t CompositOnBottomLayerEx(CompositLayer* top, CompositLayer* bottom, uint32_t opacity) {
    return hesker::CompositOnBottomLayerEx(top, bottom, opacity);
}
// The output comes last here, but first in TwoLayerComposit, ThreeLayerComposit and CompositMany.
HESKER_API int32_t CompositOnOutputLayer(CompositLayer* top, CompositLayer* bottom, CompositLayer* output) {
    return hesker::CompositOnOutputLayer(top, bottom, output);
}
HESKER_API int32_t CompositOnOutputLayerCorrect(CompositLayer* top, CompositLayer* bottom,
                                                CompositLayer* output) {
    return hesker::CompositOnOutputLayer(top, bottom, output);
}
HESKER_API int32_t TwoLayerComposit(CompositLayer* output, CompositLayer* first, CompositLayer* second) {
    return hesker::TwoLayerComposit(output, first, second);
}
// Layers are given from bottom to top, and the opacity applies to the middle one alone.
HESKER_API int32_t ThreeLayerComposit(CompositLayer* output, CompositLayer* bottom, CompositLayer* middle,
                                      CompositLayer* top, uint32_t opacity) {
    return hesker::ThreeLayerComposit(output, bottom, middle, top, opacity);
}
HESKER_API int32_t CompositMany(CompositLayer* output, const CompositManyEntry* entries, int32_t count) {
    return hesker::CompositMany(output, entries, count);
}
HESKER_API int32_t CopyLayer(CompositLayer* destination, CompositLayer* source) {
    return hesker::CopyLayer(destination, source);
}
HESKER_API int32_t CopyWithOpacityLayer(CompositLayer* destination, CompositLayer* source, uint32_t opacity) {
    return hesker::CopyWithOpacityLayer(destination, source, opacity);
}
HESKER_API int32_t ClearLayer(CompositLayer* layer) {
    return hesker::ClearLayer(layer);
}
HESKER_API int32_t SetLayer(CompositLayer* layer, uint32_t colour) {
    return hesker::SetLayer(layer, colour);
}
// Changes alpha only and leaves the colour bytes, unlike SetLayer, which replaces the whole pixel.
HESKER_API int32_t SetAlphaLayer(CompositLayer* layer, uint32_t alpha) {
    return hesker::SetAlphaLayer(layer, alpha);
}
HESKER_API int32_t FlipHorzLayer(CompositLayer* layer) {
    return hesker::FlipHorzLayer(layer);
}
HESKER_API int32_t FlipVertLayer(CompositLayer* layer) {
    return hesker::FlipVertLayer(layer);
}
HESKER_API int32_t ClipToAlphaLayer(CompositLayer* layer) {
    return hesker::ClipToAlphaLayer(layer);
}
HESKER_API CompositLayer* ClipToAlphaLayerEx(CompositLayer* layer, int32_t* x, int32_t* y, int32_t* width,
                                             int32_t* height) {
    return hesker::ClipToAlphaLayerEx(layer, x, y, width, height);
}

// Both arrays are read as four corners in the same order, so xs[i] and ys[i] make one point.
HESKER_API int32_t FourCornerMapLayer(CompositLayer* destination, CompositLayer* source, const double* xs,
                                      const double* ys) {
    return hesker::FourCornerMapLayer(destination, source, xs, ys);
}
HESKER_API int32_t TestFourCorner(const double* xs, const double* ys, CompositRect* rect) {
    return hesker::TestFourCorner(xs, ys, rect);
}
HESKER_API int32_t ResizeLayer(CompositLayer* destination, CompositLayer* source) {
    return hesker::ResizeLayer(destination, source);
}
// Unlike the compositing exports with this suffix, this one has an inner function of its own.
HESKER_API int32_t ResizeLayerCorrect(CompositLayer* destination, CompositLayer* source) {
    return hesker::ResizeLayerCorrect(destination, source);
}
// The returned pointer is the state that the other scanline exports take. It is untyped, so
// nothing stops a caller from passing some other pointer by mistake.
HESKER_API void* BeginScaleScanline(int32_t sourceWidth, int32_t sourceHeight, int32_t destinationWidth,
                                    int32_t destinationHeight) {
    return hesker::BeginScaleScanline(sourceWidth, sourceHeight, destinationWidth, destinationHeight);
}
HESKER_API int32_t OffsetScaleScanline(void* scaler, int32_t x, int32_t y, int32_t width) {
    return hesker::OffsetScaleScanline(scaler, x, y, width);
}
HESKER_API uint32_t* GetBufferScaleScanline(void* scaler) {
    return hesker::GetBufferScaleScanline(scaler);
}
// The scaler is the last argument here but the first in OffsetScaleScanline and
// ConvertRectangleScaleScanline.
HESKER_API int32_t ScaleScanline(uint32_t* destination, const uint32_t* source, void* scaler) {
    return hesker::ScaleScanline(destination, source, scaler);
}
HESKER_API int32_t EndScaleScanline(void* scaler) {
    return hesker::EndScaleScanline(scaler);
}
HESKER_API int32_t ConvertRectangleScaleScanline(void* scaler, CompositRect* rect) {
    return hesker::ConvertRectangleScaleScanline(scaler, rect);
}
