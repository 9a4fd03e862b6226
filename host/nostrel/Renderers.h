// The motion and opacity renderers that the host drives through Nostrel's exports, and the point
// mapping of a motion that the host also calls on its own.
#pragma once

#include <cstdint>

#include "host/nostrel/Pixels.h"

struct MotionMapping;

namespace nostrel {

// One render's arguments, in the export's order (the unused ones are not kept). Pictures are a
// first-row pointer and signed row bytes; sizes in pixels.
struct RenderInput {
    int32_t sourceRowBytes = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    const uint8_t* source = nullptr;
    int32_t destinationRowBytes = 0;
    int32_t destinationWidth = 0;
    int32_t destinationHeight = 0;
    uint8_t* destination = nullptr;
    int32_t aspectNumerator = 1;
    int32_t aspectDenominator = 1;
    int32_t quality = 0;
};

// The renderers' common operations, in the order of their slots; the base's own slots do nothing,
// report 'bgra' alone and no inputs. The host owns a renderer from creation to destruction and never
// uses one from two threads at once.
class FilterRenderer {
public:
    virtual void Reset() {}
    virtual void Unused1() {}
    // Stores a pointer to the renderer's format codes (valid while it lives) and answers their number.
    virtual int32_t SupportedTypes(const uint32_t** list);
    virtual int32_t NumberOfInputs() { return 0; }
    virtual int32_t Render(const RenderInput&) { return 0; }
    virtual void Unused5() {}
    virtual ~FilterRenderer() = default;
    virtual void Setup(int32_t, int32_t, uint32_t) {}
};

// Translation in fractions of the destination frame, anchor in fractions of the source frame,
// rotation in degrees. The pixel format starts at 0 (which composites nothing) until set-up stores
// the host's.
class MotionRenderer final : public FilterRenderer {
public:
    MotionRenderer() { Reset(); }
    void Reset() override;
    int32_t SupportedTypes(const uint32_t** list) override;
    int32_t NumberOfInputs() override { return 1; }
    // The fast path (a scaled rectangle composite) answers 0; the warp path answers the warp's
    // status. −8 for a null picture, −14 for zero row bytes and −5 when the motion maps a corner to
    // no finite point, before anything is drawn.
    int32_t Render(const RenderInput& input) override;
    void Setup(int32_t width, int32_t height, uint32_t format) override;

    uint32_t formats[2] = {kFormatBgra, kFormatVuya};
    double translateX, translateY;
    double anchorX, anchorY;
    double scaleX, scaleY;
    double rotation;
    double crop[4];
    double frameWidth = 0, frameHeight = 0;
    int32_t globalAlpha;
    uint8_t doCompositeOver, sourceHasAlpha, sourceIsProgressive, plainBlend;
    uint32_t pixelFormat = 0;
    int32_t fieldRenderOffset;
};

// Multiplies the source's alpha by the opacity (0.0 to 1.0) into the destination; colours are
// multiplied by 255 / 256.
class OpacityRenderer final : public FilterRenderer {
public:
    OpacityRenderer() { Reset(); }
    void Reset() override { opacity = 0; }
    int32_t SupportedTypes(const uint32_t** list) override;
    int32_t NumberOfInputs() override { return 1; }
    int32_t Render(const RenderInput& input) override;
    // Stores the frame size, then resets (opacity 0).
    void Setup(int32_t width, int32_t height, uint32_t format) override;

    uint32_t formats[2] = {kFormatBgra, kFormatVuya};
    double opacity;
    double frameWidth = 0, frameHeight = 0;
};

// Source point to destination point; flag 0 turns the other way.
void MapToMotion(const MotionMapping& mapping, double x, double y, double& outX, double& outY, bool flag);
// Destination point to source point, rounded; the inverse of MapToMotion called with the same flag.
// A zero scale maps every point onto the anchor; results saturate to the 32-bit range and a value
// that is no number gives 0.
void MapFromMotion(const MotionMapping& mapping, double x, double y, int32_t& outX, int32_t& outY, bool flag);

} // namespace nostrel
