// The motion and opacity renderers: corner mapping, the choice between the scaled rectangle composite
// and the quadrilateral warp, and the alpha multiplication.
#include "host/nostrel/Renderers.h"

#include <cmath>
#include <limits>

#include "host/nostrel/Compositing.h"
#include "host/nostrel/Nostrel.h"
#include "host/nostrel/Pixels.h"
#include "host/nostrel/Primitives.h"
#include "host/nostrel/Warp.h"

namespace nostrel {

namespace {

// Given to ten digits, so a turned corner is not exact; the exact comparisons in Render hold
// because a zero angle never reaches Turn.
constexpr double kTwoPi = 6.283185307;

const uint32_t kBaseFormats[1] = {kFormatBgra};

// trunc(value) into 32 bits: saturated at the range's ends, 0 for a value that is no number.
int32_t SaturatedTrunc(double value) {
    if (std::isnan(value)) return 0;
    // Both bounds are tested before the cast, since converting a double outside the 32-bit range
    // is undefined; infinities end here too.
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// The difference of two saturated 32-bit values can need 33 bits: 2147483647 − (−2147483648) is
// 4294967295, held here to 2147483647.
int32_t Clamp32(int64_t value) {
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// Turns (u, w) by theta degrees on a picture of pixel aspect k.
void Turn(double theta, double aspect, double& u, double& w) {
    // The turn happens in units where a pixel is square: x is stretched by the aspect first and
    // the result divided by it again. With aspect 2 and 90 degrees, (10, 0) becomes wide = 20 and
    // ends at about (0, −20).
    const double wide = u * aspect;
    const double r = theta * kTwoPi * (1.0 / 360.0);
    const double x = (std::sin(r) * w + std::cos(r) * wide) / aspect;
    const double y = std::cos(r) * w - std::sin(r) * wide;
    u = x;
    w = y;
}

double Aspect(const MotionMapping& m) {
    return m.aspectNumerator / m.aspectDenominator;
}

} // namespace

// A null list asks for the number alone.
int32_t FilterRenderer::SupportedTypes(const uint32_t** list) {
    if (list) *list = kBaseFormats;
    return 1;
}

// Measures the point from the anchor, scales it, turns it, then sets the anchor down at the
// translation. For a 200 wide source, anchor 0.5, scale 2, a 400 wide destination and translation
// 0.5, x = 0 gives −200 + 200 = 0 and x = 200 gives 400. The result counts from the destination
// rectangle's own corner, as its left and top enter only through the size.
void MapToMotion(const MotionMapping& m, double x, double y, double& outX, double& outY, bool flag) {
    const double sourceWidth = double(m.sourceRight) - m.sourceLeft;
    const double sourceHeight = double(m.sourceBottom) - m.sourceTop;
    double u = (x - sourceWidth * m.anchorX) * m.scaleX;
    double w = (y - sourceHeight * m.anchorY) * m.scaleY;
    const double theta = flag ? m.rotation : -m.rotation;
    // Skipping a zero angle keeps the coordinates free of rounding by the sine, cosine and aspect,
    // and makes an unrotated motion independent of the aspect.
    if (theta != 0) Turn(theta, Aspect(m), u, w);
    outX = (double(m.destinationRight) - m.destinationLeft) * m.translateX + u;
    outY = (double(m.destinationBottom) - m.destinationTop) * m.translateY + w;
}

// Undoes MapToMotion's steps in reverse order: translation off, opposite turn, division by the
// scale, anchor back on.
void MapFromMotion(const MotionMapping& m, double x, double y, int32_t& outX, int32_t& outY, bool flag) {
    double w = y - (double(m.destinationBottom) - m.destinationTop) * m.translateY;
    double u = x - (double(m.destinationRight) - m.destinationLeft) * m.translateX;
    const double theta = flag ? -m.rotation : m.rotation;
    if (theta != 0) Turn(theta, Aspect(m), u, w);
    const double unscaledX = m.scaleX != 0 ? u / m.scaleX : 0;
    const double unscaledY = m.scaleY != 0 ? w / m.scaleY : 0;
    outX = SaturatedTrunc(unscaledX + (double(m.sourceRight) - m.sourceLeft) * m.anchorX + 0.5);
    outY = SaturatedTrunc(unscaledY + (double(m.sourceBottom) - m.sourceTop) * m.anchorY + 0.5);
}

// Also gives these fields their first values, from the constructor. With the anchor at 0.5 and
// translation 0, the source's centre lies on the destination's top left corner; equal-sized
// pictures coincide only at translation 0.5. The pixel format and frame size are left as they are.
void MotionRenderer::Reset() {
    translateX = translateY = 0;
    anchorX = anchorY = 0.5;
    scaleX = scaleY = 1.0;
    rotation = 0;
    for (double& value : crop) value = 0;
    globalAlpha = 255;
    doCompositeOver = sourceHasAlpha = sourceIsProgressive = plainBlend = 0;
    fieldRenderOffset = 0;
}

int32_t MotionRenderer::SupportedTypes(const uint32_t** list) {
    if (list) *list = formats;
    return 2;
}

// Leaves the motion values untouched, unlike OpacityRenderer::Setup.
void MotionRenderer::Setup(int32_t width, int32_t height, uint32_t format) {
    frameWidth = width;
    frameHeight = height;
    pixelFormat = format;
}

int32_t MotionRenderer::Render(const RenderInput& in) {
    if (!in.source || !in.destination) return kNullPointer;
    if (in.sourceRowBytes == 0 || in.destinationRowBytes == 0) return kZeroRowBytes;
    MotionMapping m{};
    m.sourceRight = in.sourceWidth;
    m.sourceBottom = in.sourceHeight;
    m.destinationRight = in.destinationWidth;
    m.destinationBottom = in.destinationHeight;
    m.aspectNumerator = in.aspectNumerator;
    m.aspectDenominator = in.aspectDenominator;
    m.translateX = translateX;
    m.translateY = translateY;
    m.scaleX = scaleX;
    m.scaleY = scaleY;
    m.anchorX = anchorX;
    m.anchorY = anchorY;
    // Whole turns become exactly 0 (720 gives 0, 450 gives 90), so they count as no rotation
    // below. An infinite angle gives NaN, which the finite test on the corners refuses.
    m.rotation = std::fmod(rotation, 360.0);

    const double w = in.sourceWidth;
    const double h = in.sourceHeight;
    // Order matters: entries 0 and 1 hold the top left corner, 4 and 5 the one opposite, and the
    // rectangle below is built from these two.
    const double corners[8] = {0, 0, w, 0, w, h, 0, h};
    double mapped[8];
    bool identity = true;
    for (int k = 0; k < 4; ++k) {
        MapToMotion(m, corners[2 * k], corners[2 * k + 1], mapped[2 * k], mapped[2 * k + 1], true);
        if (!std::isfinite(mapped[2 * k]) || !std::isfinite(mapped[2 * k + 1])) return kBadArgument;
        identity = identity && mapped[2 * k] == corners[2 * k] && mapped[2 * k + 1] == corners[2 * k + 1];
    }
    const bool noRotation = m.rotation == 0;
    const bool unitScale = scaleX == 1.0 && scaleY == 1.0;

    // Up to quality 2 an unrotated motion takes the rectangle path at any scale; above that only a
    // motion leaving all four corners exactly in place does. doCompositeOver, sourceIsProgressive
    // and plainBlend are read only on the warp path.
    if ((in.quality <= 2 && noRotation) || (in.quality > 2 && identity)) {
        const uint8_t* source = in.source;
        int32_t sourceRowBytes = in.sourceRowBytes;
        int32_t sourceHeight = in.sourceHeight;
        uint8_t* destination = in.destination;
        int32_t destinationRowBytes = in.destinationRowBytes;
        int32_t destinationHeight = in.destinationHeight;
        NormaliseRows(source, sourceRowBytes, sourceHeight);
        NormaliseRows(destination, destinationRowBytes, destinationHeight);
        // Each edge is rounded by itself and the size is their difference: edges 10.4 and 20.6
        // give left 10 and width 11. A negative scale gives a negative size, passed on as it is.
        const int32_t left = SaturatedTrunc(mapped[0] + 0.5);
        const int32_t top = SaturatedTrunc(mapped[1] + 0.5);
        int32_t rect[4] = {left, top, Clamp32(int64_t{SaturatedTrunc(mapped[4] + 0.5)} - left),
                           Clamp32(int64_t{SaturatedTrunc(mapped[5] + 0.5)} - top)};
        int32_t sourceRectHeight = sourceHeight;
        if (in.quality > 2 && identity && (fieldRenderOffset == 1 || fieldRenderOffset == 2)) {
            // One field: every second row of both pictures, from the second row for offset 2.
            if (sourceRowBytes > std::numeric_limits<int32_t>::max() / 2 ||
                destinationRowBytes > std::numeric_limits<int32_t>::max() / 2)
                return kBadArgument;
            // The step to the second row must come before the row bytes are doubled, or it would
            // skip two rows.
            if (fieldRenderOffset == 2) {
                source += sourceRowBytes;
                destination += destinationRowBytes;
            }
            sourceRowBytes *= 2;
            destinationRowBytes *= 2;
            sourceHeight >>= 1;
            destinationHeight >>= 1;
            sourceRectHeight >>= 1;
            rect[0] = rect[1] = 0;
            // Halved like the source height, so a field of 480 rows stays 240 onto 240, unscaled.
            rect[3] >>= 1;
        }
        CompositeScaledRect(source, in.sourceWidth, sourceHeight, sourceRowBytes, 0, 0, in.sourceWidth,
                            sourceRectHeight, rect[0], rect[1], rect[2], rect[3], destination,
                            in.destinationWidth, destinationHeight, destinationRowBytes, destination,
                            in.destinationWidth, destinationHeight, destinationRowBytes, pixelFormat,
                            uint32_t(globalAlpha) & 0xFF, sourceHasAlpha != 0);
        return kOk;
    }

    WarpRequest request;
    request.sourceHeight = in.sourceHeight;
    request.source = in.source;
    request.sourceRowBytes = in.sourceRowBytes;
    request.sourceClip[2] = in.sourceWidth;
    request.sourceClip[3] = in.sourceHeight;
    // Both quadrilaterals point at this method's local arrays, so the request must not be kept
    // beyond the call.
    request.sourceQuad = corners;
    request.destination = in.destination;
    request.destinationRowBytes = in.destinationRowBytes;
    request.destinationClip[2] = in.destinationWidth;
    request.destinationClip[3] = in.destinationHeight;
    request.destinationQuad = mapped;
    request.quality = in.quality;
    request.globalAlpha = uint32_t(globalAlpha) & 0xFF;
    request.composite = doCompositeOver != 0;
    request.useSourceAlpha = sourceHasAlpha != 0;
    request.format = pixelFormat;
    request.fieldMode = fieldRenderOffset;
    request.sourceProgressive = sourceIsProgressive != 0;
    request.plainBlend = plainBlend != 0;
    // The conditional applies to the whole "or". The 1.5 pixels run along each corner's bisector,
    // so a right-angled corner moves in by about 1.06 on each axis.
    request.feather = identity || (noRotation && unitScale) ? 0.0f : 1.5f;
    return WarpAffineQuad(request);
}

int32_t OpacityRenderer::SupportedTypes(const uint32_t** list) {
    if (list) *list = formats;
    return 2;
}

// The opacity has to be set after this call, or Render multiplies alpha by 0.
void OpacityRenderer::Setup(int32_t width, int32_t height, uint32_t) {
    frameWidth = width;
    frameHeight = height;
    Reset();
}

// An opacity of 0.5 gives 127.5 and so alpha 127; 1.01 gives 257, whose low byte is 1.
int32_t OpacityRenderer::Render(const RenderInput& in) {
    // The low byte of trunc(opacity × 255); an opacity far outside 0..1 saturates first.
    const uint8_t alpha = uint8_t(uint32_t(SaturatedTrunc(opacity * 255.0)) & 0xFF);
    const uint8_t constant[4] = {255, 255, 255, alpha};
    return MultiplyByConstant(in.sourceWidth, in.sourceHeight, in.source, in.sourceRowBytes, in.destination,
                              in.destinationRowBytes, constant, 8);
}

} // namespace nostrel
