// The face's geometry (outline box, fragment margins, image size) and the fragment kinds' names.
#include "title/glyphs/render/Character.h"

#include <cmath>

#include "title/glyphs/outline/OutlineCache.h"
#include "title/glyphs/outline/OutlineRecord.h"
#include "title/glyphs/raster/Angles.h"

namespace glyphs {

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

// The angle of a rotation reduced to 0..π/2: a box rotated by a and by π - a or π + a has the same
// half extents.
double FoldRotation(double a) {
    if (!std::isfinite(a)) return 0.0;
    a = std::fmod(a, kTwoPi);
    if (a < 0.0) a += kTwoPi;
    if (a > kPi) a -= kPi;
    if (a > kHalfPi) a = kPi - a;
    return a;
}

} // namespace

const char* FragmentKindName(int32_t kind) {
    static constexpr const char* kNames[] = {"Face",       "OutlineIn",       "OutlineOut",
                                             "FaceShadow", "OutlineInShadow", "OutlineOutShadow"};
    return kind >= 0 && kind < 6 ? kNames[kind] : "ERR*****";
}

void CFragment::PrepareFragment() {
    const double u = face->unitsPerSubSample;
    derivedWidth = width * u * 4.0;
    const double length = offset * u * 4.0;
    const double theta = angle * kDegreesToRadians;
    offsetDx = length * std::sin(theta);
    offsetDy = length * std::cos(theta);
    face->marginX = std::fmax(face->marginX, std::fabs(offsetDx) + derivedWidth);
    face->marginY = std::fmax(face->marginY, std::fabs(offsetDy) + derivedWidth);
}

CFace::CFace() : painters(new CPainter) {}

CFace::~CFace() {
    delete painters;
}

void CFace::SetFaceFromOutline(COutlineSource* source, double size, double vertical, double horizontal,
                               double shearX, double shearY, double rotate, double wholeX, double wholeY,
                               const double perspectivePair[2], const double extraShearPair[2]) {
    outline = source;
    outlineSize = size;
    verticalScale = std::fabs(vertical);
    horizontalScale = std::fabs(horizontal);
    shear[0] = shearX;
    shear[1] = shearY;
    rotation = rotate;
    originX = wholeX;
    originY = wholeY;
    perspective[0] = perspectivePair[0];
    perspective[1] = perspectivePair[1];
    extraShear[0] = extraShearPair[0];
    extraShear[1] = extraShearPair[1];
    if (source == nullptr || source->IsEmpty()) return;
    unitsPerSubSample = source->GetScaleValue() / outlineSize * 0.25;
    const uint8_t* record = source->GetRecord();
    const double x0 = outline_record::MinX(record), y0 = outline_record::MinY(record);
    const double x1 = outline_record::MaxX(record), y1 = outline_record::MaxY(record);
    centreX = referenceX = (x0 + x1) * 0.5;
    halfWidth = (x1 - x0) * 0.5;
    centreY = referenceY = (y0 + y1) * 0.5;
    halfHeight = (y1 - y0) * 0.5;
    const double points[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    for (int32_t i = 0; i < 8; ++i) box[i] = outerBox[i] = points[i];
}

void CFace::ComputeImageSize() {
    if (sizeDirty == 0) return;
    sizeDirty = 0;
    if (outline == nullptr || outline->IsEmpty()) return;
    // An outline size of 0 (or one that gives no number) leaves no scale from units to sub-samples.
    if (!(std::isfinite(unitsPerSubSample) && unitsPerSubSample > 0.0)) return;
    double hw = halfWidth + marginX, hh = halfHeight + marginY;
    referenceWidth = hw;
    referenceHeight = hh;
    const double t1 = std::tan(shear[0]), t2 = std::tan(shear[1]);
    const double t3 = std::tan(extraShear[0]), t4 = std::tan(extraShear[1]);
    const double sy = verticalScale, sx = horizontalScale;
    // The centre moves with the shears too, but only the half extents size the image.
    hw = std::fabs(t1 * hh) + hw;
    hh = (std::fabs(hw * t2) + hh) * sy;
    hw = sx * hw + std::fabs(hh * t3);
    hh = std::fabs(hw * t4) + hh;
    if (rotation != 0.0) {
        const double r = std::sqrt(hh * hh + hw * hw);
        const double a = FoldRotation(rotation);
        const double phi = std::atan2(hw, hh);
        hw = r * std::sin(phi + a);
        hh = r * std::cos(a - phi);
    }
    const double u = unitsPerSubSample;
    float wf = float(2.0 * hw / u * aspectRatio);
    float hf = float(2.0 * hh / u);
    const float border = float(8 * borderPixels);
    // A face whose size or scales give no number, or an image side past the largest, gets no image.
    constexpr float kLargest = float(4 * kMaxImagePixels);
    if (!(wf >= 0.0f && hf >= 0.0f && wf + border <= kLargest && hf + border <= kLargest)) return;
    int32_t gw = int32_t(wf + border);
    int32_t gh = int32_t(hf + border);
    // The half extents grow with the border in proportion (a side of no extent has nothing to grow).
    halfWidth = wf > 0.0f ? (double(border) / double(wf) + 1.0) * hw : hw;
    halfHeight = hf > 0.0f ? (double(border) / double(hf) + 1.0) * hh : hh;
    wf += border;
    hf += border;
    if (gw % 4 != 0) gw = gw - gw % 4 + 4;
    if (gh % 4 != 0) gh = gh - gh % 4 + 4;
    if (gw > 4 * kMaxImagePixels || gh > 4 * kMaxImagePixels) return;
    gridWidthF = wf;
    gridHeightF = hf;
    gridWidth = gw;
    gridHeight = gh;
    imageWidth = gw / 4;
    imageHeight = gh / 4;
}

} // namespace glyphs
