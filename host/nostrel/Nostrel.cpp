// Nostrel, the host's image renderer: its exported C functions over the library's pixel operations,
// and the set-up run when the library is loaded.
#include "host/nostrel/Nostrel.h"

#include <new>

#include "host/nostrel/Compositing.h"
#include "host/nostrel/CopyScale.h"
#include "host/nostrel/Pixels.h"
#include "host/nostrel/Primitives.h"
#include "host/nostrel/Renderers.h"
#include "host/nostrel/Setup.h"
#include "host/nostrel/Warp.h"
#include "outside/vivezudadev/mcdvd/Mcdvd.h"

namespace {

// Gives C callers a flat surface over the renderer: an export turns its untyped pointers into byte
// or class pointers, narrows or packs arguments where needed, and makes one call into the library
// or the codec, whose result goes back unchanged. The filter renderers are objects that live
// between calls: a New export hands one out as an opaque pointer, setters and set-up change its
// state, a render call brings the pictures, and a Dispose export ends it. That pointer has to
// travel in one fixed form, which the casting helpers here keep. The picture operations hold no
// state in this code, and the shared set-up runs at load, before an export can be called.
const uint8_t* In(const void* pixels) {
    return static_cast<const uint8_t*>(pixels);
}
// Kept apart from In so that constness survives the cast: a const source handed to Out does not
// compile, which catches swapped source and destination pointers in the long argument lists below.
uint8_t* Out(void* pixels) {
    return static_cast<uint8_t*>(pixels);
}

// Added to the caller's flags on every codec call. The codec's calls are bound by name at link time,
// as the platform binds imports by ordinal.
constexpr uint32_t kCodecCallFlag = 0x10000;

// A cast back from void* is valid only to the type the pointer had before, so this names
// FilterRenderer, the type NewRenderer converts to. Null stays null. It must not be given a
// pointer from anywhere but the two New exports.
nostrel::FilterRenderer* AsRenderer(void* renderer) {
    return static_cast<nostrel::FilterRenderer*>(renderer);
}
// The setters reach the motion renderer's fields; a null renderer is ignored.
nostrel::MotionRenderer* AsMotion(void* renderer) {
    // Goes through the base and then down, so that the compiler can adjust the address if the base
    // does not sit at offset zero. The downcast is unchecked: the object must really come from
    // ExportedNewMotionRenderer, because an opacity renderer has other fields at these places.
    return static_cast<nostrel::MotionRenderer*>(AsRenderer(renderer));
}

// The nothrow form turns a failed allocation into a null pointer, where plain new would throw
// std::bad_alloc across the C boundary. Ownership passes to the caller, who gives the object back
// through a Dispose export.
template <typename Renderer> void* NewRenderer() {
    Renderer* renderer = new (std::nothrow) Renderer;
    // The conversion to the base has to come before the one to void*, since AsRenderer reads the
    // pointer back as a FilterRenderer. Returning the derived pointer directly would compile too,
    // but would break that pairing. A null from the line above converts to null.
    return static_cast<nostrel::FilterRenderer*>(renderer);
}

// Process attach: the same set-up the host can ask for again.
__attribute__((constructor)) void NostrelAttach() {
    // Constructor functions run before main, or before dlopen returns, so callers need not call
    // ExportedNostrel_Initialize first. Set-up must therefore not rely on anything that main
    // prepares.
    nostrel::RunSetup();
}

} // namespace

NOSTREL_API void ExportedNostrel_Initialize() {
    // By the time a host gets here the load-time run has already happened, so RunSetup has to stay
    // repeatable: a second run must leave the same state as the first.
    nostrel::RunSetup();
}
// Releases nothing, so the other exports work after it as before. Renderers still alive are not
// tracked here and remain the caller's to dispose.
NOSTREL_API void ExportedNostrel_Terminate() {}

// The constant travels as a bare pointer with no length beside it, so the caller's array must hold
// as many bytes as the operation reads. The add and subtract exports below have the same parameter
// list, and the compiler will not notice if one is called in place of another.
NOSTREL_API int32_t ExportedIR_MultiplyByConstant(int32_t width, int32_t height, const void* source,
                                                  int32_t sourceRowBytes, void* destination,
                                                  int32_t destinationRowBytes, const uint8_t* constant,
                                                  int32_t scaleFactor) {
    return nostrel::MultiplyByConstant(width, height, In(source), sourceRowBytes, Out(destination),
                                       destinationRowBytes, constant, scaleFactor);
}
NOSTREL_API int32_t ExportedIR_AddConstant(int32_t width, int32_t height, const void* source,
                                           int32_t sourceRowBytes, void* destination,
                                           int32_t destinationRowBytes, const uint8_t* constant,
                                           int32_t scaleFactor) {
    return nostrel::AddConstant(width, height, In(source), sourceRowBytes, Out(destination),
                                destinationRowBytes, constant, scaleFactor);
}
NOSTREL_API int32_t ExportedIR_SubtractConstant(int32_t width, int32_t height, const void* source,
                                                int32_t sourceRowBytes, void* destination,
                                                int32_t destinationRowBytes, const uint8_t* constant,
                                                int32_t scaleFactor) {
    return nostrel::SubtractConstant(width, height, In(source), sourceRowBytes, Out(destination),
                                     destinationRowBytes, constant, scaleFactor);
}
// One width and height serve all three pictures, while each has its own row bytes. The two sources
// may thus be laid out differently in memory but must both cover the full size.
NOSTREL_API int32_t ExportedIR_Add(int32_t width, int32_t height, const void* source1, int32_t rowBytes1,
                                   const void* source2, int32_t rowBytes2, void* destination,
                                   int32_t destinationRowBytes, int32_t scaleFactor) {
    return nostrel::Add(width, height, In(source1), rowBytes1, In(source2), rowBytes2, Out(destination),
                        destinationRowBytes, scaleFactor);
}
// Each alpha follows the row bytes of the source it belongs to. Swapping the sources means
// swapping all three values of each group, or a picture is weighted with the other's alpha.
NOSTREL_API int32_t ExportedIR_CompositeWithConstantAlpha(int32_t width, int32_t height, const void* source1,
                                                          int32_t rowBytes1, uint8_t alpha1,
                                                          const void* source2, int32_t rowBytes2,
                                                          uint8_t alpha2, void* destination,
                                                          int32_t destinationRowBytes, int32_t type) {
    return nostrel::CompositeWithConstantAlpha(width, height, In(source1), rowBytes1, alpha1, In(source2),
                                               rowBytes2, alpha2, Out(destination), destinationRowBytes,
                                               type);
}
// Differs from ExportedIR_CopyAndSetAlpha only in what the last byte means, a gain here and an
// alpha value there. The signatures are identical, so a mix-up compiles without a warning.
NOSTREL_API int32_t ExportedIR_AlphaGain(int32_t width, int32_t height, const void* source,
                                         int32_t sourceRowBytes, void* destination,
                                         int32_t destinationRowBytes, uint8_t gain) {
    return nostrel::AlphaGain(width, height, In(source), sourceRowBytes, Out(destination),
                              destinationRowBytes, gain);
}
NOSTREL_API int32_t ExportedIR_CopyAndSetAlpha(int32_t width, int32_t height, const void* source,
                                               int32_t sourceRowBytes, void* destination,
                                               int32_t destinationRowBytes, uint8_t alpha) {
    return nostrel::CopyAndSetAlpha(width, height, In(source), sourceRowBytes, Out(destination),
                                    destinationRowBytes, alpha);
}
NOSTREL_API int32_t ExportedIR_CompositeToBlack(int32_t width, int32_t height, const void* source,
                                                int32_t sourceRowBytes, void* destination,
                                                int32_t destinationRowBytes, uint32_t format) {
    return nostrel::CompositeToBlack(width, height, In(source), sourceRowBytes, Out(destination),
                                     destinationRowBytes, format);
}
NOSTREL_API int32_t ExportedIR_Dissolve(int32_t width, int32_t height, const void* source1, int32_t rowBytes1,
                                        const void* source2, int32_t rowBytes2, void* destination,
                                        int32_t destinationRowBytes, uint8_t mix) {
    return nostrel::Dissolve(width, height, In(source1), rowBytes1, In(source2), rowBytes2, Out(destination),
                             destinationRowBytes, mix);
}
NOSTREL_API int32_t ExportedIR_PremultiplyAlpha(int32_t width, int32_t height, const void* source,
                                                int32_t sourceRowBytes, void* destination,
                                                int32_t destinationRowBytes) {
    return nostrel::PremultiplyAlpha(width, height, In(source), sourceRowBytes, Out(destination),
                                     destinationRowBytes);
}
// The unnamed parameter cannot be dropped. Arguments are passed by position and a C export has no
// type information in its symbol, so an existing caller would still link while its destination,
// row bytes and alpha arrived one place off.
NOSTREL_API int32_t ExportedIR_PremultiplyAlphaWithConstantAlpha(int32_t width, int32_t height,
                                                                 const void* source, int32_t sourceRowBytes,
                                                                 int32_t, void* destination,
                                                                 int32_t destinationRowBytes, uint8_t alpha) {
    return nostrel::PremultiplyAlphaWithConstantAlpha(width, height, In(source), sourceRowBytes,
                                                      Out(destination), destinationRowBytes, alpha);
}
// Takes the destination first and the size after the row bytes, unlike the operations above that
// start with width and height. All three numbers are int32_t, so a wrong order is not caught at
// compile time.
NOSTREL_API int32_t ExportedIR_Fill(void* destination, int32_t destinationRowBytes, int32_t width,
                                    int32_t height, uint32_t colour) {
    return nostrel::Fill(Out(destination), destinationRowBytes, width, height, colour);
}
NOSTREL_API int32_t ExportedIR_Convert_32f32sSfs(const float* source, int32_t* destination, int32_t count,
                                                 int32_t rounding, int32_t scaleFactor) {
    return nostrel::Convert32f32s(source, destination, count, rounding, scaleFactor);
}
NOSTREL_API int32_t ExportedIR_Convert_32f16sSfs(const float* source, int16_t* destination, int32_t count,
                                                 int32_t rounding, int32_t scaleFactor) {
    return nostrel::Convert32f16s(source, destination, count, rounding, scaleFactor);
}
// Returns the value itself, so there is no status code to test, unlike the two conversions above.
NOSTREL_API float ExportedIR_MinMaxRectified(const float* source, int32_t count) {
    return nostrel::MinMaxRectified(source, count);
}
NOSTREL_API void ExportedIR_Fast16ByteBlockCopy(void* destination, const void* source, int32_t byteCount) {
    nostrel::Fast16ByteBlockCopy(Out(destination), In(source), byteCount);
}

NOSTREL_API int32_t ExportedIR_CopyScaleConvert(const void* source, int32_t sourceRowBytes,
                                                uint32_t sourceFormat, int32_t sourceLeft, int32_t sourceTop,
                                                int32_t sourceRight, int32_t sourceBottom, void* destination,
                                                int32_t destinationRowBytes, uint32_t destinationFormat,
                                                int32_t destinationLeft, int32_t destinationTop,
                                                int32_t destinationRight, int32_t destinationBottom,
                                                int32_t smooth) {
    return nostrel::CopyScaleConvert(In(source), sourceRowBytes, sourceFormat, sourceLeft, sourceTop,
                                     sourceRight, sourceBottom, Out(destination), destinationRowBytes,
                                     destinationFormat, destinationLeft, destinationTop, destinationRight,
                                     destinationBottom, smooth);
}

NOSTREL_API int32_t ExportedIR_DecompressDV(const void* frame, int32_t frameBytes, void* destination,
                                            int32_t destinationRowBytes, int32_t width, int32_t height,
                                            uint32_t format, uint32_t flags) {
    // The flag is joined with OR, not addition, so a caller that already set the bit does no harm:
    // flags 3 become 0x10003, and 0x10003 stays 0x10003, where adding would give 0x20003.
    return mcdvd_decompress(frame, frameBytes, destination, destinationRowBytes, width, height,
                            flags | kCodecCallFlag, nostrel::OutsideCode(format), 0, 0);
}
NOSTREL_API int32_t ExportedIR_CompressDV(void* frame, int32_t frameBytes, const void* source,
                                          int32_t sourceRowBytes, int32_t width, int32_t height,
                                          uint32_t format, uint32_t flags) {
    // The export takes the frame first, the codec takes the source first, so the two pairs of
    // pointer and size change places here. The codec also expects an extra zero between the height
    // and the flags, which mcdvd_decompress does not have.
    return mcdvd_compress(source, sourceRowBytes, frame, frameBytes, width, height, 0, flags | kCodecCallFlag,
                          nostrel::OutsideCode(format), 0, 0);
}

NOSTREL_API int32_t ExportedIR_Composite(int32_t width, int32_t height, const void* source,
                                         int32_t sourceRowBytes, int32_t, int32_t, void* destination,
                                         int32_t destinationRowBytes, int32_t reserved, uint32_t format,
                                         int32_t alpha, int32_t useSourceAlpha) {
    // Both casts keep only the low eight bits: alpha 255 stays 255, −1 becomes 255 and 256 becomes
    // 0, which counts as fully transparent. The same holds for useSourceAlpha, where 256 reads as
    // off although it is not zero.
    return nostrel::Composite(width, height, In(source), sourceRowBytes, Out(destination),
                              destinationRowBytes, reserved, format, uint8_t(alpha), uint8_t(useSourceAlpha));
}

NOSTREL_API int32_t ExportedIR_WarpAffineQuad(
    int32_t, int32_t sourceHeight, const void* source, int32_t sourceRowBytes, int32_t sourceClipLeft,
    int32_t sourceClipTop, int32_t sourceClipRight, int32_t sourceClipBottom, const double* sourceQuad,
    void* destination, int32_t destinationRowBytes, int32_t destinationClipLeft, int32_t destinationClipTop,
    int32_t destinationClipRight, int32_t destinationClipBottom, const double* destinationQuad,
    int32_t quality, int32_t globalAlpha, int32_t composite, int32_t useSourceAlpha, uint32_t format,
    int32_t fieldMode, int32_t sourceProgressive, int32_t plainBlend, float feather) {
    // Gathers the arguments by name, so that the long positional list is matched up in this one
    // place. A new field of WarpRequest that callers may set needs an assignment here as well.
    nostrel::WarpRequest request;
    request.sourceHeight = sourceHeight;
    request.source = In(source);
    request.sourceRowBytes = sourceRowBytes;
    request.sourceClip[0] = sourceClipLeft;
    request.sourceClip[1] = sourceClipTop;
    request.sourceClip[2] = sourceClipRight;
    request.sourceClip[3] = sourceClipBottom;
    // Only the address is stored, not the eight doubles, so this array and the destination quad
    // must stay valid and unchanged until the call returns.
    request.sourceQuad = sourceQuad;
    request.destination = Out(destination);
    request.destinationRowBytes = destinationRowBytes;
    request.destinationClip[0] = destinationClipLeft;
    request.destinationClip[1] = destinationClipTop;
    request.destinationClip[2] = destinationClipRight;
    request.destinationClip[3] = destinationClipBottom;
    request.destinationQuad = destinationQuad;
    request.quality = quality;
    // Going to unsigned first makes the mask well defined for negative input: −1 gives 255, 256
    // gives 0 and 300 gives 44. Values outside 0..255 wrap, they are not clamped.
    request.globalAlpha = uint32_t(globalAlpha) & 0xFF;
    // This and the other switches compare with zero, so any nonzero value turns them on. That
    // differs from ExportedIR_Composite, whose byte cast reads 256 as off.
    request.composite = composite != 0;
    request.useSourceAlpha = useSourceAlpha != 0;
    request.format = format;
    // Stays a number because it has three meanings; reducing it to a bool like its neighbours
    // would merge the even and odd fields.
    request.fieldMode = fieldMode;
    request.sourceProgressive = sourceProgressive != 0;
    request.plainBlend = plainBlend != 0;
    request.feather = feather;
    return nostrel::WarpAffineQuad(request);
}

NOSTREL_API void* ExportedNewMotionRenderer() {
    return NewRenderer<nostrel::MotionRenderer>();
}
NOSTREL_API void* ExportedNewOpacityRenderer() {
    return NewRenderer<nostrel::OpacityRenderer>();
}
// The operations that both kinds share run through the renderer's own slots; each Opacity export is
// the Motion export's own function under a second name.
NOSTREL_API void ExportedDisposeMotionRenderer(void* renderer) {
    // Deleting null does nothing, which is why no test is needed. The delete goes through the base
    // type, so FilterRenderer must keep a virtual destructor for the derived part to be destroyed
    // properly. The pointer is dead afterwards and must not be disposed twice, under either export
    // name.
    delete AsRenderer(renderer);
}
NOSTREL_API void ExportedMotionDefaultParameters(void* renderer) {
    if (renderer) AsRenderer(renderer)->Reset();
}
NOSTREL_API int32_t ExportedMotionSupportedTypes(void* renderer, const uint32_t** types) {
    // For a null renderer the answer is 0 and *types is left untouched, so a caller must look at
    // the count before it reads through the pointer.
    return renderer ? AsRenderer(renderer)->SupportedTypes(types) : 0;
}
NOSTREL_API int32_t ExportedMotionGetNumberOfInputs(void* renderer) {
    return renderer ? AsRenderer(renderer)->NumberOfInputs() : 0;
}
// Order matters for the opacity renderer, which reaches this code through its alias: its set-up
// resets it, so an opacity set earlier is lost and has to be set again before rendering.
NOSTREL_API void ExportedMotionSetupFilter(void* renderer, int32_t width, int32_t height, uint32_t format) {
    if (renderer) AsRenderer(renderer)->Setup(width, height, format);
}
NOSTREL_API int32_t ExportedMotionRenderOneInput(void* renderer, int32_t sourceRowBytes, int32_t sourceWidth,
                                                 int32_t sourceHeight, const void* source, int32_t, int32_t,
                                                 int32_t, int32_t destinationRowBytes,
                                                 int32_t destinationWidth, int32_t destinationHeight,
                                                 void* destination, int32_t, int32_t aspectNumerator,
                                                 int32_t aspectDenominator, int32_t quality) {
    // The test must come before anything else, as the Render call below reads the object to find
    // its own version. This export has a status to return, so null is reported here and not
    // silently ignored as in the setters.
    if (!renderer) return nostrel::kNullPointer;
    // Lives on the stack for this one call. The pictures and sizes are given anew with each
    // render, while scale, rotation, opacity and the like stay in the renderer between calls.
    nostrel::RenderInput input;
    input.sourceRowBytes = sourceRowBytes;
    input.sourceWidth = sourceWidth;
    input.sourceHeight = sourceHeight;
    input.source = In(source);
    input.destinationRowBytes = destinationRowBytes;
    input.destinationWidth = destinationWidth;
    input.destinationHeight = destinationHeight;
    input.destination = Out(destination);
    // The aspect goes on as two integers and is not divided here, so no precision is lost on the
    // way: 10 and 11 arrive as they are, where an integer quotient would be 0.
    input.aspectNumerator = aspectNumerator;
    input.aspectDenominator = aspectDenominator;
    input.quality = quality;
    return AsRenderer(renderer)->Render(input);
}
// The alias attribute wants the target's linker name as a string, which # makes from the argument:
// ExportedMotionSetupFilter becomes "ExportedMotionSetupFilter". This works because the exports
// are extern "C" and so keep their names unmangled; the target must also be defined in this same
// source file.
#define NOSTREL_SAME_AS(motion) __attribute__((alias(#motion)))
// GCC finds the motion functions cannot throw and would have the second names say so too.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-attributes"
#endif
// Both names share one address, so a change to the motion function changes this one too. An
// opacity operation that needs its own behaviour belongs in the renderer class, or must stop being
// an alias.
NOSTREL_API void ExportedDisposeOpacityRenderer(void*) NOSTREL_SAME_AS(ExportedDisposeMotionRenderer);
NOSTREL_API void ExportedOpacityDefaultParameters(void*) NOSTREL_SAME_AS(ExportedMotionDefaultParameters);
NOSTREL_API int32_t ExportedOpacitySupportedTypes(void*, const uint32_t**)
    NOSTREL_SAME_AS(ExportedMotionSupportedTypes);
NOSTREL_API int32_t ExportedOpacityGetNumberOfInputs(void*) NOSTREL_SAME_AS(ExportedMotionGetNumberOfInputs);
NOSTREL_API void ExportedOpacitySetupFilter(void*, int32_t, int32_t, uint32_t)
    NOSTREL_SAME_AS(ExportedMotionSetupFilter);
// An alias has no body of its own, so these sixteen parameters must match the motion definition in
// type and order; a parameter added to one has to be added to the other and to both header
// declarations.
NOSTREL_API int32_t ExportedOpacityRenderOneInput(void*, int32_t, int32_t, int32_t, const void*, int32_t,
                                                  int32_t, int32_t, int32_t, int32_t, int32_t, void*, int32_t,
                                                  int32_t, int32_t, int32_t)
    NOSTREL_SAME_AS(ExportedMotionRenderOneInput);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#undef NOSTREL_SAME_AS
// Only stores the values, without checking them, and draws nothing. They stay until set again or
// until the renderer is reset, so one call can serve many renders.
NOSTREL_API void ExportedMotionSetScale(void* renderer, double x, double y) {
    if (!renderer) return;
    AsMotion(renderer)->scaleX = x;
    AsMotion(renderer)->scaleY = y;
}
NOSTREL_API void ExportedMotionSetTranslate(void* renderer, double x, double y) {
    if (!renderer) return;
    AsMotion(renderer)->translateX = x;
    AsMotion(renderer)->translateY = y;
}
NOSTREL_API void ExportedMotionSetAnchorPoint(void* renderer, double x, double y) {
    if (!renderer) return;
    AsMotion(renderer)->anchorX = x;
    AsMotion(renderer)->anchorY = y;
}
NOSTREL_API void ExportedMotionSetRotate(void* renderer, double degrees) {
    if (renderer) AsMotion(renderer)->rotation = degrees;
}
NOSTREL_API void ExportedMotionSetCrop(void* renderer, double crop1, double crop2, double crop3,
                                       double crop4) {
    if (!renderer) return;
    double* crop = AsMotion(renderer)->crop;
    crop[0] = crop1;
    // The middle two cross over: arguments 0.1, 0.2, 0.3, 0.4 are stored as 0.1, 0.3, 0.2, 0.4.
    // Code that reads the array must use this stored order, not the order of the arguments.
    crop[2] = crop2;
    crop[1] = crop3;
    crop[3] = crop4;
}
NOSTREL_API void ExportedMotionSetAlphaGain(void* renderer, int32_t gain) {
    if (renderer) AsMotion(renderer)->globalAlpha = gain;
}
NOSTREL_API void ExportedMotionSetSourceIsProgressive(void* renderer, uint8_t flag) {
    if (renderer) AsMotion(renderer)->sourceIsProgressive = flag;
}
NOSTREL_API void ExportedMotionSetDoCompositeOver(void* renderer, uint8_t flag) {
    if (renderer) AsMotion(renderer)->doCompositeOver = flag;
}
NOSTREL_API void ExportedMotionSetSrcHasAlpha(void* renderer, uint8_t flag) {
    if (renderer) AsMotion(renderer)->sourceHasAlpha = flag;
}
NOSTREL_API void ExportedMotionSetFieldRenderOffset(void* renderer, int32_t offset) {
    if (renderer) AsMotion(renderer)->fieldRenderOffset = offset;
}
// Here the downcast is to the opacity kind, again unchecked, so the renderer must come from
// ExportedNewOpacityRenderer. Given a motion renderer, the write would land in memory that is not
// an opacity field.
NOSTREL_API void ExportedOpacitySetOpacity(void* renderer, double opacity) {
    if (renderer) static_cast<nostrel::OpacityRenderer*>(AsRenderer(renderer))->opacity = opacity;
}

NOSTREL_API void ExportedMapToMotion(const MotionMapping* mapping, int32_t x, int32_t y, double* outX,
                                     double* outY, uint8_t flag) {
    // The mapping function fills references, which cannot be bound to a null pointer, so results
    // go to locals first and are copied out only where the caller gave an address. Starting at
    // zero also settles the null mapping: both outputs then receive 0.
    double mappedX = 0;
    double mappedY = 0;
    if (mapping) nostrel::MapToMotion(*mapping, x, y, mappedX, mappedY, flag != 0);
    if (outX) *outX = mappedX;
    if (outY) *outY = mappedY;
}
NOSTREL_API int32_t ExportedMapFromMotion(const MotionMapping* mapping, double x, double y, int32_t* outX,
                                          int32_t* outY, uint8_t flag) {
    int32_t mappedX = 0;
    int32_t mappedY = 0;
    if (mapping) nostrel::MapFromMotion(*mapping, x, y, mappedX, mappedY, flag != 0);
    if (outX) *outX = mappedX;
    if (outY) *outY = mappedY;
    // The y is returned even when outY is null, so a caller interested only in y needs no variable
    // for it. It is not a status: 0 may be a real coordinate or the result of a null mapping.
    return mappedY;
}
