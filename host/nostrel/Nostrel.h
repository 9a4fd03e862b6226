// The exports of the image renderer Nostrel, as its callers declare them. Pictures are a first-row
// pointer and signed row bytes (negative: rows run upward in memory); sizes in pixels; formats are
// the four-character codes of Pixels.h. Results are the status codes of Pixels.h (0 success) or the
// performance library's status unchanged. No export throws.
#pragma once

#include <cstdint>

#define NOSTREL_API extern "C" __attribute__((visibility("default")))

// Set-up (also run when the library loads): processor test and resampling weights.
NOSTREL_API void ExportedNostrel_Initialize();
NOSTREL_API void ExportedNostrel_Terminate();

NOSTREL_API int32_t ExportedIR_MultiplyByConstant(int32_t width, int32_t height, const void* source,
                                                  int32_t sourceRowBytes, void* destination,
                                                  int32_t destinationRowBytes, const uint8_t* constant,
                                                  int32_t scaleFactor);
NOSTREL_API int32_t ExportedIR_AddConstant(int32_t width, int32_t height, const void* source,
                                           int32_t sourceRowBytes, void* destination,
                                           int32_t destinationRowBytes, const uint8_t* constant,
                                           int32_t scaleFactor);
NOSTREL_API int32_t ExportedIR_SubtractConstant(int32_t width, int32_t height, const void* source,
                                                int32_t sourceRowBytes, void* destination,
                                                int32_t destinationRowBytes, const uint8_t* constant,
                                                int32_t scaleFactor);
NOSTREL_API int32_t ExportedIR_Add(int32_t width, int32_t height, const void* source1, int32_t rowBytes1,
                                   const void* source2, int32_t rowBytes2, void* destination,
                                   int32_t destinationRowBytes, int32_t scaleFactor);
NOSTREL_API int32_t ExportedIR_CompositeWithConstantAlpha(int32_t width, int32_t height, const void* source1,
                                                          int32_t rowBytes1, uint8_t alpha1,
                                                          const void* source2, int32_t rowBytes2,
                                                          uint8_t alpha2, void* destination,
                                                          int32_t destinationRowBytes, int32_t type);
NOSTREL_API int32_t ExportedIR_AlphaGain(int32_t width, int32_t height, const void* source,
                                         int32_t sourceRowBytes, void* destination,
                                         int32_t destinationRowBytes, uint8_t gain);
NOSTREL_API int32_t ExportedIR_CopyAndSetAlpha(int32_t width, int32_t height, const void* source,
                                               int32_t sourceRowBytes, void* destination,
                                               int32_t destinationRowBytes, uint8_t alpha);
NOSTREL_API int32_t ExportedIR_CompositeToBlack(int32_t width, int32_t height, const void* source,
                                                int32_t sourceRowBytes, void* destination,
                                                int32_t destinationRowBytes, uint32_t format);
NOSTREL_API int32_t ExportedIR_Dissolve(int32_t width, int32_t height, const void* source1, int32_t rowBytes1,
                                        const void* source2, int32_t rowBytes2, void* destination,
                                        int32_t destinationRowBytes, uint8_t mix);
NOSTREL_API int32_t ExportedIR_PremultiplyAlpha(int32_t width, int32_t height, const void* source,
                                                int32_t sourceRowBytes, void* destination,
                                                int32_t destinationRowBytes);
// The fifth argument is ignored; it keeps its place.
NOSTREL_API int32_t ExportedIR_PremultiplyAlphaWithConstantAlpha(int32_t width, int32_t height,
                                                                 const void* source, int32_t sourceRowBytes,
                                                                 int32_t ignored, void* destination,
                                                                 int32_t destinationRowBytes, uint8_t alpha);
NOSTREL_API int32_t ExportedIR_Fill(void* destination, int32_t destinationRowBytes, int32_t width,
                                    int32_t height, uint32_t colour);
NOSTREL_API int32_t ExportedIR_Convert_32f32sSfs(const float* source, int32_t* destination, int32_t count,
                                                 int32_t rounding, int32_t scaleFactor);
NOSTREL_API int32_t ExportedIR_Convert_32f16sSfs(const float* source, int16_t* destination, int32_t count,
                                                 int32_t rounding, int32_t scaleFactor);
NOSTREL_API float ExportedIR_MinMaxRectified(const float* source, int32_t count);
NOSTREL_API void ExportedIR_Fast16ByteBlockCopy(void* destination, const void* source, int32_t byteCount);

// Copies the source rectangle into the destination rectangle (left, top, right, bottom; right and
// bottom exclusive), scaled to its size and converted between 'bgra', 'vuya', 'yuy2' and 'argb';
// smooth nonzero asks for linear interpolation where the performance library resizes.
NOSTREL_API int32_t ExportedIR_CopyScaleConvert(const void* source, int32_t sourceRowBytes,
                                                uint32_t sourceFormat, int32_t sourceLeft, int32_t sourceTop,
                                                int32_t sourceRight, int32_t sourceBottom, void* destination,
                                                int32_t destinationRowBytes, uint32_t destinationFormat,
                                                int32_t destinationLeft, int32_t destinationTop,
                                                int32_t destinationRight, int32_t destinationBottom,
                                                int32_t smooth);

// The DV codec's calls: the format maps to its code ('yuy2' → 'YUYV', 'vuya' → 'VUYA', anything else
// 'BGRA'), the flags go on with 0x10000 added, and the codec's result comes back unchanged (0, or its
// negative codes for a null buffer, an unsupported size or format, a short or bad frame).
NOSTREL_API int32_t ExportedIR_DecompressDV(const void* frame, int32_t frameBytes, void* destination,
                                            int32_t destinationRowBytes, int32_t width, int32_t height,
                                            uint32_t format, uint32_t flags);
NOSTREL_API int32_t ExportedIR_CompressDV(void* frame, int32_t frameBytes, const void* source,
                                          int32_t sourceRowBytes, int32_t width, int32_t height,
                                          uint32_t format, uint32_t flags);

// The source composited over the destination at the same size (straight alpha, 'bgra' or 'vuya');
// alpha and useSourceAlpha are used as bytes. −5 when reserved is not 0; alpha 0 returns 0 and writes
// nothing. The fifth and sixth arguments are ignored.
NOSTREL_API int32_t ExportedIR_Composite(int32_t width, int32_t height, const void* source,
                                         int32_t sourceRowBytes, int32_t ignored1, int32_t ignored2,
                                         void* destination, int32_t destinationRowBytes, int32_t reserved,
                                         uint32_t format, int32_t alpha, int32_t useSourceAlpha);

// Draws the source (clipped to left, top, right, bottom) into the destination quadrilateral: corner k
// of destinationQuad (x, y) shows corner k of sourceQuad (u, v), four corners of two doubles each.
// Drawing stays inside the destination clip. Quality 2 and above samples bilinearly and feathers the
// edges over `feather` pixels; global alpha 0..255; field mode 0 all lines, 1 even, 2 odd. Source
// width is not used. 0, −8 for a null picture, −14 for zero row bytes, −5 for a corner or feather
// width that is not a finite number (nothing is drawn).
NOSTREL_API int32_t ExportedIR_WarpAffineQuad(
    int32_t sourceWidth, int32_t sourceHeight, const void* source, int32_t sourceRowBytes,
    int32_t sourceClipLeft, int32_t sourceClipTop, int32_t sourceClipRight, int32_t sourceClipBottom,
    const double* sourceQuad, void* destination, int32_t destinationRowBytes, int32_t destinationClipLeft,
    int32_t destinationClipTop, int32_t destinationClipRight, int32_t destinationClipBottom,
    const double* destinationQuad, int32_t quality, int32_t globalAlpha, int32_t composite,
    int32_t useSourceAlpha, uint32_t format, int32_t fieldMode, int32_t sourceProgressive, int32_t plainBlend,
    float feather);

// What the point mappings of a motion read: the source and destination rectangles (frame sizes are
// right − left and bottom − top), the pixel aspect (numerator / denominator), translation in fractions
// of the destination frame, scale, rotation in degrees and the anchor in fractions of the source frame.
struct MotionMapping {
    int32_t sourceLeft, sourceTop, sourceRight, sourceBottom;
    int32_t destinationLeft, destinationTop, destinationRight, destinationBottom;
    double aspectNumerator, aspectDenominator;
    double translateX, translateY;
    double scaleX, scaleY;
    double rotation;
    double anchorX, anchorY;
};

// The motion and opacity renderers. A renderer is the opaque pointer that New hands out; the
// operations shared by both kinds take either kind, and a null renderer is ignored (a render answers
// −8). New answers null when memory runs out.
NOSTREL_API void* ExportedNewMotionRenderer();
NOSTREL_API void* ExportedNewOpacityRenderer();
NOSTREL_API void ExportedDisposeMotionRenderer(void* renderer);
NOSTREL_API void ExportedDisposeOpacityRenderer(void* renderer);
// Back to the defaults (opacity 0); the motion renderer keeps the pixel format of its set-up.
NOSTREL_API void ExportedMotionDefaultParameters(void* renderer);
NOSTREL_API void ExportedOpacityDefaultParameters(void* renderer);
// Stores a pointer to the format codes ('bgra', 'vuya') and answers their number.
NOSTREL_API int32_t ExportedMotionSupportedTypes(void* renderer, const uint32_t** types);
NOSTREL_API int32_t ExportedOpacitySupportedTypes(void* renderer, const uint32_t** types);
NOSTREL_API int32_t ExportedMotionGetNumberOfInputs(void* renderer);
NOSTREL_API int32_t ExportedOpacityGetNumberOfInputs(void* renderer);
// Frame size and pixel format; the opacity renderer resets after storing the size.
NOSTREL_API void ExportedMotionSetupFilter(void* renderer, int32_t width, int32_t height, uint32_t format);
NOSTREL_API void ExportedOpacitySetupFilter(void* renderer, int32_t width, int32_t height, uint32_t format);
// Renders the source into the destination: 0 on the motion's fast path, else the warp's or the
// multiplication's status; −8 for a null picture, −14 for zero row bytes, −5 for a motion that maps a
// corner to no finite point. The arguments named unused keep their places.
NOSTREL_API int32_t ExportedMotionRenderOneInput(void* renderer, int32_t sourceRowBytes, int32_t sourceWidth,
                                                 int32_t sourceHeight, const void* source, int32_t unused5,
                                                 int32_t unused6, int32_t unused7,
                                                 int32_t destinationRowBytes, int32_t destinationWidth,
                                                 int32_t destinationHeight, void* destination,
                                                 int32_t unused12, int32_t aspectNumerator,
                                                 int32_t aspectDenominator, int32_t quality);
NOSTREL_API int32_t ExportedOpacityRenderOneInput(void* renderer, int32_t sourceRowBytes, int32_t sourceWidth,
                                                  int32_t sourceHeight, const void* source, int32_t unused5,
                                                  int32_t unused6, int32_t unused7,
                                                  int32_t destinationRowBytes, int32_t destinationWidth,
                                                  int32_t destinationHeight, void* destination,
                                                  int32_t unused12, int32_t aspectNumerator,
                                                  int32_t aspectDenominator, int32_t quality);
// Setters of the motion renderer: translation in fractions of the destination frame, anchor in
// fractions of the source frame, rotation in degrees, alpha gain 0..255, field render offset 0 (whole
// frame), 1 (first field) or 2 (second field). The crop values are stored only: the first and fourth
// to their own fields, the second to the third and the third to the second.
NOSTREL_API void ExportedMotionSetScale(void* renderer, double x, double y);
NOSTREL_API void ExportedMotionSetTranslate(void* renderer, double x, double y);
NOSTREL_API void ExportedMotionSetAnchorPoint(void* renderer, double x, double y);
NOSTREL_API void ExportedMotionSetRotate(void* renderer, double degrees);
NOSTREL_API void ExportedMotionSetCrop(void* renderer, double crop1, double crop2, double crop3,
                                       double crop4);
NOSTREL_API void ExportedMotionSetAlphaGain(void* renderer, int32_t gain);
NOSTREL_API void ExportedMotionSetSourceIsProgressive(void* renderer, uint8_t flag);
NOSTREL_API void ExportedMotionSetDoCompositeOver(void* renderer, uint8_t flag);
NOSTREL_API void ExportedMotionSetSrcHasAlpha(void* renderer, uint8_t flag);
NOSTREL_API void ExportedMotionSetFieldRenderOffset(void* renderer, int32_t offset);
// Opacity 0.0 to 1.0.
NOSTREL_API void ExportedOpacitySetOpacity(void* renderer, double opacity);

// A source point to the destination and back (flag 1 turns by the rotation as the render does). The
// way back answers its out y; a zero scale answers the anchor point, and results saturate to 32 bits.
NOSTREL_API void ExportedMapToMotion(const MotionMapping* mapping, int32_t x, int32_t y, double* outX,
                                     double* outY, uint8_t flag);
NOSTREL_API int32_t ExportedMapFromMotion(const MotionMapping* mapping, double x, double y, int32_t* outX,
                                          int32_t* outY, uint8_t flag);
