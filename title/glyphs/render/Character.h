// The records of the character being described and rendered: its face (geometry and painter set) and
// its fragments (the filled face, bands, shadows and thickenings, each with a painter-id map).
#pragma once

#include <cstdint>
#include <memory>

#include "title/glyphs/paint/Painter.h"

namespace glyphs {

class CXyR;
class COutlineSource;

// Fragment kinds.
inline constexpr int32_t kFragmentFace = 0;
inline constexpr int32_t kFragmentOutlineIn = 1;
inline constexpr int32_t kFragmentOutlineOut = 2;
inline constexpr int32_t kFragmentFaceShadow = 3;
inline constexpr int32_t kFragmentOutlineInShadow = 4;
inline constexpr int32_t kFragmentOutlineOutShadow = 5;
inline constexpr int32_t kFragmentThickenVertical = 6;
inline constexpr int32_t kFragmentThickenHorizontal = 7;
inline constexpr int32_t kFragmentThickenVerticalShadow = 8;
inline constexpr int32_t kFragmentThickenHorizontalShadow = 9;

// The largest side of a character image in pixels: larger faces get no image.
inline constexpr int32_t kMaxImagePixels = 8192;

// The name the trace prints for a kind: kinds 0..5 by name, every other "ERR*****".
const char* FragmentKindName(int32_t kind);

// One part of a character's drawing.
class CFragment {
public:
    CFragment() = default;
    CFragment(const CFragment&) = default;
    CFragment& operator=(const CFragment&) = default;
    virtual ~CFragment() = default;

    class CFace* face = nullptr;
    uint8_t ids[16] = {}; // new id of each id a covered sub-sample holds
    int32_t kind = 0;
    double angle = 0.0;  // offset angle, degrees
    double width = 0.0;  // pixels
    double offset = 0.0; // offset length, pixels
    double offsetDx = 0.0, offsetDy = 0.0;
    double derivedWidth = 0.0;
    uint8_t skip = 1; // 1: not drawn, its width and offset only widen the image

    // Derives the width and offset in outline units from the face's units per sub-sample and widens the
    // face's fragment margins by the fragment's reach. The face must be set.
    void PrepareFragment();
};

// One per character: geometry in outline units unless said otherwise. Owns its painter set.
class CFace {
public:
    CFace();
    virtual ~CFace();
    CFace(const CFace&) = delete;
    CFace& operator=(const CFace&) = delete;

    // Takes the face values and, unless the source is empty, the outline box of its record. The scales
    // are kept as absolute values; the pixel aspect ratio is set by the caller before.
    void SetFaceFromOutline(COutlineSource* source, double size, double vertical, double horizontal,
                            double shearX, double shearY, double rotate, double wholeX, double wholeY,
                            const double perspectivePair[2], const double extraShearPair[2]);
    // The image size: the transformed outline box grown by the fragment margins and the border, in
    // sub-samples (multiples of 4) and pixels. Runs once per face; an empty source, a size that gives no
    // number, or a side beyond kMaxImagePixels leave the image 0 x 0.
    void ComputeImageSize();

    uint8_t sizeDirty = 1;
    CPainter* painters = nullptr; // owned
    CXyR* renderer = nullptr;     // the character's fragment renderer, not owned
    double outlineSize = 0.0;
    double verticalScale = 0.0;
    double horizontalScale = 0.0;
    double shear[2] = {};
    double perspective[2] = {};
    double rotation = 0.0;
    double extraShear[2] = {};
    double originX = 0.0, originY = 0.0;
    COutlineSource* outline = nullptr; // not owned
    double aspectRatio = 3.0;
    double unitsPerSubSample = 0.0;
    double halfWidth = 0.0, halfHeight = 0.0;
    double centreX = 0.0, centreY = 0.0;
    int32_t imageWidth = 0, imageHeight = 0;
    int32_t originColumn = 0, originRow = 0;
    float gridWidthF = 0.0f, gridHeightF = 0.0f;
    int32_t gridWidth = 0, gridHeight = 0;
    int32_t borderPixels = 6;
    double marginX = 0.0, marginY = 0.0;
    double referenceWidth = 0.0, referenceHeight = 0.0;
    double referenceX = 0.0, referenceY = 0.0;
    double box[8] = {};
    double outerBox[8] = {};
    double projectedOriginX = 0.0, projectedOriginY = 0.0;
};

} // namespace glyphs
