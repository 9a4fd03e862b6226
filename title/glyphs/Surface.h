// Character surfaces: the state a surface and its current character keep between the exports, and the
// operations the exports run on them. A surface is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "title/glyphs/GlyphRecords.h"
#include "title/glyphs/outline/OutlineCache.h"
#include "title/glyphs/raster/FragmentRenderer.h"
#include "title/glyphs/render/Character.h"
#include "title/glyphs/render/Plans.h"

namespace glyphs {

class CScript;

// The character being described: made by NewCharacter, current until the next one or the close.
struct CCharacter {
    CXyR renderer;
    std::vector<CFragment> fragments; // in the order they were added
    std::unique_ptr<CFace> face;      // owns the painter set until a plan takes it
    // Bit 1 (set from the start) keeps the grid compressed in the grid cache; bit 0 empties tiny
    // contours of polygon records.
    uint32_t options = 2;
};

class CSurface {
public:
    // The rendered-character cache entries this surface holds: grids, soft-shadow images, painter images.
    std::vector<int32_t> gridEntries, shadowEntries, imageEntries;
    GRFaceRecord face;         // its origin x and y replaced by their fractional parts
    double wholeOriginX = 0.0; // the rounded origin
    double wholeOriginY = 0.0;
    double extraShear[2] = {};
    int32_t code = 0;
    uint32_t flags = 0;
    int32_t scale = 0;
    void* context = nullptr;
    GROutlineCallback callback = nullptr;
    std::unique_ptr<COutlineSource> outlineSource;
    std::unique_ptr<CCharacter> character;
    CPainter* painters = nullptr; // the current character's painter set (owned by its face)
    GRSurfaceRecord record;
    CScript* script = nullptr; // not owned
    uint8_t execute = 1;       // 0: recorded exports only record
    CPlans plans;
};

// The pixel aspect ratio a surface record of 0.0 stands for.
inline constexpr double kDefaultAspectRatio = 10.0 / 9.0;
// Width factor of the margin-only twin a fragment gets with mitred joins.
inline constexpr double kMitreWidthFactor = 1.42;
// Character flag: mitred joins.
inline constexpr uint32_t kFlagMitredJoins = 0x400;

// Null for a null record. Throws std::bad_alloc when memory runs out.
CSurface* CreateSurface(const GRSurfaceRecord* record);
// Paints every plan into the surface pixels, gives back the surface's cache references and frees it.
void CloseSurface(CSurface* surface);
// Turns the current character into a plan: its index, or 0 when no plan is made (no character, no
// fragment, no outline, an empty or oversized image). Under the character lock; nothing is painted.
int32_t FinishCharacter(CSurface* surface, int32_t mode, int32_t behind, int32_t layerKey, int32_t shadowKey);

// Whether a recorded export goes on after recording: the surface executes.
bool Executes(const CSurface* surface);

void NewCharacter(CSurface* surface, void* context, uint32_t flags, int32_t scale, GROutlineCallback callback,
                  int32_t code);
void AddCharacterFlags(CSurface* surface, uint32_t bits);
// Rounds the caller's origin to 1/16 pixel in the caller's record, then keeps the face.
void SetFace(CSurface* surface, GRFaceRecord* face);
void SetFragment(CSurface* surface, const uint8_t* ids, int32_t kind, double width, double angle,
                 double offset);
void SetOpacity(CSurface* surface, double factor);
void SetCharacterShear(CSurface* surface, double a, double b);
void SetNullColor(CSurface* surface, int32_t slot);
void SetColor(CSurface* surface, int32_t slot, uint32_t colour);
void SetStackPainter(CSurface* surface, int32_t slot, int32_t depthSort);
void SetRamp(CSurface* surface, int32_t slot, const GRRampRecord* ramp, GRTextureCallback callback,
             const uint8_t* mixing, void* context, CColorApplicator** made);
void SetClassicPainter(CSurface* surface, int32_t slot, const GRClassicRampRecord* ramp,
                       const GRTextureRecord* texture, const uint8_t* mixing, CColorApplicator** made);
void SetRectangleForPainter(CSurface* surface, int32_t slot, double cx, double cy, double hw, double hh,
                            double angle);
int32_t AddPainterShader(CSurface* surface, int32_t slot, CShaderMixer* shader);
int32_t SetPainterParameters(CSurface* surface, int32_t slot, int32_t block, const uint8_t* parameters);
void SetBevel(CSurface* surface, int32_t slot, const GRBevelRecord* bevel, GRTextureCallback callback,
              const uint8_t* mixing, void* context);
void SetSoftShadowColor(CSurface* surface, int32_t slot, double softness, uint32_t colour, double offsetX,
                        double offsetY, int32_t i1, int32_t i2);

// trunc(v × 16 + 0.5) / 16, the truncation to a 32-bit integer (a value beyond it gives INT32_MIN, as the
// processor's conversion does).
double RoundToSixteenth(double v);
// The soft shadow's effective softness for the face size: 0 for s < 0, else
// (s / 3) × (size^(1/4) / 120 + size^(1/2) / 60), at least 1.0.
double SoftShadowSoftness(double s, double size);
// The kind a fragment of width w and offset d is drawn as; -1 when it adds nothing.
int32_t FoldFragmentKind(int32_t kind, double width, double offset);
// The trace's name of a bevel kind.
const char* BevelKindName(int32_t kind);

} // namespace glyphs
