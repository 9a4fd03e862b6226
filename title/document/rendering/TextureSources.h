// Picture fills of characters and graphics: the texture source behind Valdric's classic texture shader
// (a texture's picture, or a logo's, fetched from the image cache at the size its rules ask for,
// mirrored with the object, placed, tiled or clipped, faded by its opacity, and read through the
// turned-texture sampler when it turns with the object), and the fragment margins and logo box of
// the render state that its rules use.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "title/document/model/Layout.h"
#include "title/document/rendering/RotatedTextureSampler.h"

namespace restrel {

struct PainterContext;
// The state kept while one object is drawn that texture sources read and partly fill.
using ObjectRenderState = PainterContext;
class GE_RECORD;

// What a picture holder holds: nothing, a picture of the image cache (given back with IMReturnImage)
// or a layer of the source's own (released).
enum class TextureHolding : int32_t { kNothing = 0, kCachedPicture = 1, kOwnLayer = 2 };

// The state one paint layer's texture shader reads. Its destruction ends what DestroyTextureSource
// ends, so a source dropped on any road gives its picture back.
struct TextureSource {
    TextureSource() = default;
    TextureSource(const TextureSource&) = delete;
    TextureSource& operator=(const TextureSource&) = delete;
    ~TextureSource();

    TextureHolding holding = TextureHolding::kNothing;
    Lumaret::StubLayer* held = nullptr;
    LayerAccessContext access;
    Lumaret::StubLayer* layer = nullptr; // the picture read; null: none
    // Kept for the painter set-up's texture mixer.
    double textureMix = 0.0;
    double textureAlphavsKey = 0.0;
    double rampAlphavsKey = 0.0;
    TextureRecord record;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    double area[4] = {}; // origin x, origin y, width, height: where the picture lies
    RotatedTextureSampler* sampler = nullptr;
    uint8_t logoMode = 0;
    int32_t opacity = 0;     // 0 … 255
    double clampBox[4] = {}; // x0, y0, x1, y1: positions outside are moved to its edge
    std::u16string name;
    double angle = 0.0; // degrees
    uint8_t logoAngle = 0;
    // Per axis (x, then y), taken once the picture is open so that the per-pixel reading is integer
    // only: a position p reads column (or row) q + base, q = p - clampStart held to 0 … clampLength - 1;
    // tiled, (q + wrappedBase) modulo the size through a reciprocal.
    struct Axis {
        int64_t clampStart = 0;
        int64_t clampLength = 0;
        int64_t base = 0;
        int64_t wrappedBase = 0;
        int64_t size = 0;
        uint64_t reciprocal = 0; // 2^64 / size rounded up, for sizes within 32 bits
        bool tiled = false;
    } axes[2];
};

// The stripe colours of a source without a picture, 20 rows each: red, then green, both partly
// transparent (B, G, R, A from the low byte).
inline constexpr uint32_t kMissingTextureRed = 0x77AF0000u;
inline constexpr uint32_t kMissingTextureGreen = 0x7700AF00u;

// The image cache key of a texture's composite rule (0 … 4; others count as 4, the new-record value)
// and its invert flag.
int32_t TextureImageKey(uint16_t compositeRule, bool invertComposite);

// A new source, cleared: nothing held, no name, the texture record at the new-record values; null when
// no memory is left.
std::unique_ptr<TextureSource> InitTextureSource();
// Makes the source show logo `logo` as a texture (its picture, or the built-in default logo when its
// path is empty), tiled, mirrored with the object and placed in the logo box by its own rules; nothing
// changes for a missing logo or one that shows through its own texture.
void SetupLogoTexture(LayoutRecord& layout, TextureSource& source, uint32_t logo);
// The size the picture fills before its scale factors: the logo box in logo mode, else per axis the
// frame (rule 0) or the object box with margin set A (rule 1) or B (rule 3) applied.
void ComputeTextureFillSize(const TextureSource& source, const ObjectRenderState& state, double fill[2]);
// The position (x + offset or y + offset) held inside the source's clamp box on that axis.
int64_t ClampToBox(const TextureSource::Axis& axis, int64_t position);
// The picture column (or row) a clamped position reads: position − delta, less the area's origin unless
// the alignment rule is 0, moved by the sub-rule; tiled sides wrap in one remainder step, an untiled side
// answers −1 outside the picture, and a side of 0 always −1.
int64_t TextureCoordinate(const TextureSource::Axis& axis, int64_t clamped);

// The source of texture `texture` (0: none), or of logo `logo` when `useLogo` is set and the logo
// shows as a texture; null when neither gives a picture name.
std::unique_ptr<TextureSource> CreateTextureSource(LayoutRecord& layout, uint32_t texture, uint32_t logo,
                                                   bool useLogo);
// The source of a paint layer's texture (or of the render state's logo for its logo painter) with its
// picture loaded, mirrored, placed and, when it turns, its sampler made; null when nothing is to be
// shown.
std::unique_ptr<TextureSource> PrepareTextureSource(const ObjectRenderState& state, uint32_t texture,
                                                    int32_t painter);
// Valdric's texture callback: the pixel at shader position (x, y), taken as unsigned, of the source
// `context`.
uint32_t TextureSourcePixel(int32_t x, int32_t y, void* context);
// Ends the pixel access, destroys the sampler and gives back the picture; the object stays the
// caller's. Twice is harmless.
void DestroyTextureSource(TextureSource* source);

// Margin sets A (inside the edges the face and edge fragments reach) and B (outside them, where the
// shadow fragments reach) and the object box (x, y, x + width, y + height).
void ComputeFragmentMargins(ObjectRenderState& state, double x, double y, double width, double height);
// The logo box (x, y, x + width, y + height), its reference point and the logo id; the logo shows
// through the painter of the style's first fragment annotated 65538 (unchanged when none is).
void SetLogoBox(ObjectRenderState& state, uint32_t logo, double x, double y, double width, double height,
                double pointX, double pointY);
// The same for a logo graphic at `x`, `y`: its frame's size, the sides exchanged (and brought through
// the screen aspect) when the graphic is turned a quarter.
void SetLogoBoxFromGraphic(ObjectRenderState& state, const GE_RECORD& graphic, double x, double y);

} // namespace restrel
