// Texture sources, their pixels, the fragment margins and the logo box.
#include "title/document/rendering/TextureSources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "title/document/model/Objects.h"
#include "title/document/model/References.h"
#include "title/document/rendering/GraphicPaths.h"
#include "title/document/rendering/LogoImages.h"
#include "title/document/rendering/RenderContext.h"
#include "title/imagecache/Lathen.h"
#include "title/layers/ulvane/Ulvane.h"

namespace restrel {

namespace {

// Fragments so annotated count only among the shadow fragments; the first fragment annotated as a
// logo holder names the painter that shows a logo as a texture.
constexpr int32_t kShadowOnlyFragment = 65540;
constexpr int32_t kLogoHolderFragment = 65538;
constexpr double kRelativeSize = 0.0015625;  // 1/640 of the reference width
constexpr double kRelativeOffset = 0.003125; // 1/320
constexpr double kNoTurn = 1e-6;             // degrees
// A picture side the cache is asked for at most; larger sizes come from broken factors, not titles.
constexpr double kLargestPictureSide = 16384.0;
constexpr int32_t kImageKeys[10] = {4, 1, 2, 3, 0, 9, 6, 7, 8, 5};

// The logo record built on this keeps pixelAspect at 0, so it needs a scale rule other than 0:
// GetScaledTextureImage divides by pixelAspect under rule 0.
TextureRecord NewTextureRecord() {
    TextureRecord r;
    r.pixelAspect = 0.0;
    return r;
}

// Replacing what the holder holds gives back the former picture first.
void Hold(TextureSource& source, TextureHolding holding, Lumaret::StubLayer* layer) {
    if (source.held != nullptr) {
        if (source.holding == TextureHolding::kCachedPicture)
            (void)IMReturnImage(source.held);
        else if (source.holding == TextureHolding::kOwnLayer)
            PLReleaseLayer(source.held);
    }
    // A null layer leaves the source empty whatever holding was asked for, so callers can pass on
    // the result of a failed picture request unchecked; TextureSourcePixel then paints its
    // stripes.
    source.holding = layer != nullptr ? holding : TextureHolding::kNothing;
    source.held = layer;
    source.layer = layer;
}

double ScreenAspect(const ObjectRenderState& state) {
    return state.layout ? state.layout->pSCREENAR : 1.0;
}

// GetScaledTextureImage and ApplyTextureReflectionAndRotation both ask this, and they must agree:
// the narrower picture made for a turn is only right when read through the rotated sampler. The
// angle has to be set before either runs.
bool Turns(const TextureSource& source) {
    return source.record.autoRotate != 0 && std::fabs(source.angle) > kNoTurn;
}

// One axis of a box under a rule: the box's own start and length, shifted by margin set A (rule 1) or
// B (rule 3).
void RuleSpan(uint32_t rule, double start, double length, const double* a, const double* b, int axis,
              double& origin, double& extent) {
    // Margin sets hold the shift of the start at [axis] and the change of length at [axis + 2].
    // With a box from 100 to 300 and set B giving -4 and 10, rule 3 yields origin 96 and extent
    // 210. Any other rule leaves the box as it is.
    origin = start;
    extent = length;
    if (rule == 1) origin += a[axis], extent += a[axis + 2];
    if (rule == 3) origin += b[axis], extent += b[axis + 2];
}

void ComputeTextureArea(TextureSource& source, const ObjectRenderState& state) {
    const double* box = state.box;
    // A logo is placed and clamped by its own box alone; the alignment rules and the fragment
    // margins play no part.
    if (source.logoMode) {
        source.area[0] = state.logoBox[0];
        source.area[1] = state.logoBox[1];
        source.area[2] = state.logoBox[2] - state.logoBox[0];
        source.area[3] = state.logoBox[3] - state.logoBox[1];
        std::copy(state.logoBox, state.logoBox + 4, source.clampBox);
        return;
    }
    const double frame[2] = {state.layout ? double(state.layout->pXPIXELS) : 0.0,
                             state.layout ? double(state.layout->pYLINES) : 0.0};
    const uint32_t rules[2] = {source.record.alignXRule, source.record.alignYRule};
    for (int axis = 0; axis < 2; ++axis) {
        // Rule 0 aligns to the whole frame. The extent is the frame's size, and SetUpAxis and
        // SetupTextureRotation both leave the area's origin out of the position under this rule.
        if (rules[axis] == 0) {
            source.area[axis] = box[axis];
            source.area[axis + 2] = frame[axis];
        } else {
            RuleSpan(rules[axis], box[axis], box[axis + 2] - box[axis], state.marginsA, state.marginsB, axis,
                     source.area[axis], source.area[axis + 2]);
        }
    }
    source.clampBox[0] = box[0] + state.marginsB[0];
    source.clampBox[1] = box[1] + state.marginsB[1];
    source.clampBox[2] = box[2] + state.marginsB[2];
    source.clampBox[3] = box[3] + state.marginsB[3];
}

// A picture side rounded up, or 0 (no picture) when the factors give something no picture has.
int32_t PictureSide(double side) {
    // Infinity and NaN end here, for instance from a pixelAspect of 0. A side of 12.1 gives 13,
    // while 0, negative sides and 20000 give 0. The range test comes before the cast, which would
    // be undefined for a value int32_t cannot hold.
    if (!std::isfinite(side)) return 0;
    side = std::ceil(side);
    return side > 0.0 && side <= kLargestPictureSide ? int32_t(side) : 0;
}

// Works out the picture's size from the scale rules, asks the image cache for it, and for a logo
// falls back to the built-in picture. The source may still hold nothing afterwards, which the
// later steps accept.
void GetScaledTextureImage(TextureSource& source, const ObjectRenderState& state) {
    const double aspect = ScreenAspect(state);
    const TextureRecord& r = source.record;
    double fill[2];
    ComputeTextureFillSize(source, state, fill);
    const std::string name = ImageCacheName(source.name);
    int32_t own[2] = {0, 0};
    IMGetImageWidthAndHeight(name.c_str(), &own[0], &own[1]);
    const double rounded[2] = {std::floor(fill[0] + 0.5), std::floor(fill[1] + 0.5)};
    const uint32_t rules[2] = {r.scaleXRule, r.scaleYRule};
    const double factors[2] = {r.scaleX, r.scaleY};
    double size[2];
    for (int axis = 0; axis < 2; ++axis) {
        // Rule 0 scales the picture's own size, correcting the width for the two aspects: 200 wide
        // with screen aspect 1.25, pixelAspect 1 and factor 0.5 gives 125. Rules 1 to 3 scale the
        // rounded fill size, and higher rules take the own size without a factor.
        if (rules[axis] == 0)
            size[axis] = own[axis] * (axis == 0 ? aspect / r.pixelAspect : 1.0) * factors[axis];
        else if (rules[axis] <= 3)
            size[axis] = rounded[axis] * factors[axis];
        else
            size[axis] = own[axis];
    }
    int32_t width = PictureSide(size[0]);
    const int32_t height = PictureSide(size[1]);
    const bool turns = Turns(source);
    // The rotated sampler is given the screen aspect and applies to square geometry, so the aspect
    // is taken out of the width first: 125 at aspect 1.25 becomes 100, which SetupTextureRotation
    // multiplies back to 125 for alignment.
    if (turns && width > 0) width = PictureSide(width / aspect);
    if (width > 0 && height > 0)
        Hold(source, TextureHolding::kCachedPicture,
             IMGetScaledImageWithKey(name.c_str(), width, height,
                                     TextureImageKey(r.compositeRule, r.invertComposite)));
    // A texture that is not a logo gets no substitute; without a picture it stays empty.
    if (source.layer != nullptr || !source.logoMode) return;

    // No cached picture for a logo: the default logo scaled into the logo box, in a layer of its own.
    const double ownWidth = turns ? fill[0] / aspect : fill[0];
    // Written as a negated range so that NaN is refused too, and so that both casts to int32_t
    // below are in range.
    if (!(ownWidth >= 1.0 && ownWidth <= kLargestPictureSide && fill[1] >= 1.0 &&
          fill[1] <= kLargestPictureSide))
        return;
    Lumaret::StubLayer* picture = DefaultLogoPicture();
    Lumaret::StubLayer* own2 = picture ? PLCreateLayer(int32_t(ownWidth), int32_t(fill[1])) : nullptr;
    if (own2 == nullptr) return;
    // A result of 0 is taken as failure. The new layer is not yet held by the source, so it has to
    // be released here or it would leak.
    if (PLScaleLayer(own2, picture, 1) == 0) {
        PLReleaseLayer(own2);
        return;
    }
    Hold(source, TextureHolding::kOwnLayer, own2);
}

// The cached picture is never changed: a mirrored texture reads a private copy.
void Reflect(TextureSource& source, int32_t (*flip)(PLLayer, int32_t)) {
    // The copy must be made before Hold, which gives back the layer it is made from. If it cannot
    // be made, the texture stays unmirrored. Flipping on both axes copies twice, and Hold releases
    // the first copy.
    Lumaret::StubLayer* copy = PLDuplicateLayer(source.layer);
    if (copy == nullptr) return;
    Hold(source, TextureHolding::kOwnLayer, copy);
    (void)flip(copy, 1);
}

// Finds the lower left corner of the unturned picture in the area, then carries it into the turned
// surface coordinates that the sampler reads by.
void SetupTextureRotation(TextureSource& source, const ObjectRenderState& state) {
    int32_t w = 0, h = 0;
    (void)PLGetLayerSize(source.layer, &w, &h);
    const double s = ScreenAspect(state);
    const TextureRecord& r = source.record;
    // Clamped before the cast because converting a double outside the range of int64_t is
    // undefined; 1e15 also leaves ample room for the sums below.
    const int64_t areaWidth = int64_t(std::clamp(source.area[2], -1e15, 1e15));
    const int64_t areaHeight = int64_t(std::clamp(source.area[3], -1e15, 1e15));
    const int64_t scaledWidth = int64_t(std::clamp(w * s, -1e15, 1e15));
    int64_t across = 0;
    // Sub-rule 1 centres and 2 aligns to the far edge. An area 300 wide and a picture 80 wide at
    // aspect 1.25 (100 on screen) give 100 and 200.
    if (r.alignXSubRule == 1) across = (areaWidth - scaledWidth) / 2;
    if (r.alignXSubRule == 2) across = areaWidth - scaledWidth;
    // This is the picture's lower edge, counted from the top of the area. For a picture 50 high in
    // an area of 200 it is 50 by default, 125 when centred and 200 at the far edge.
    int64_t bottom = h;
    if (r.alignYSubRule == 1) bottom = areaHeight + (h - areaHeight) / 2;
    if (r.alignYSubRule == 2) bottom = areaHeight;
    Point2 corner{double(across + r.textureXDelta), double(bottom + r.textureYDelta)};
    Point2 origin{source.area[0], source.area[1]};
    const double radians = source.angle * kDegreesToRadians;
    if (state.rotationCentreValid) RotatePointAbout(origin, state.rotationCentre, radians, s);
    if (r.alignXRule != 0) corner.x += origin.x;
    if (r.alignYRule != 0) corner.y += origin.y;
    RotatePointAbout(corner, state.rotationCentre, -radians, s);
    // The surface origin comes off after the turn, because TextureSourcePixel hands the sampler
    // bare shader positions and adds the offsets only on the unrotated path.
    corner.x -= source.offsetX;
    corner.y -= source.offsetY;
    source.sampler = CreateRotatedTextureSampler(source.layer, -radians, s, r.tileX != 0, r.tileY != 0,
                                                 corner.x, corner.y);
}

// Mirroring must come first: Reflect replaces the layer, and the sampler is built on the layer
// held at that moment.
void ApplyTextureReflectionAndRotation(TextureSource& source, const ObjectRenderState& state) {
    if (source.layer == nullptr) return;
    if (source.record.autoReflect && state.line.flipX) Reflect(source, &PLFlipLayerHorizontal);
    if (source.record.autoReflect && state.line.flipY) Reflect(source, &PLFlipLayerVertical);
    if (Turns(source)) SetupTextureRotation(source, state);
}

// A file-given length in whole pixels, truncated; what no layout holds counts as 0.
int64_t Whole(double v) {
    return std::isfinite(v) ? int64_t(std::clamp(v, -4e9, 4e9)) : int64_t(0);
}

// The axis reader of the clamp box, the area and the picture side: c = position - delta, less the
// area's origin unless the alignment rule is 0, plus (size - extent) / 2 or size - extent by the
// sub-rule, all counted from the clamp box's start.
void SetUpAxis(TextureSource::Axis& axis, double clampStart, double clampEnd, double origin, double extent,
               int64_t size, int32_t delta, uint32_t rule, uint32_t subRule, bool tiled) {
    axis.clampStart = Whole(clampStart);
    axis.clampLength = Whole(clampEnd - clampStart);
    axis.size = size;
    axis.tiled = tiled;
    // base is the texture coordinate at the start of the clamp box. With clamp start 96, origin
    // 100 and no delta or sub-rule it is -4, so position 130 (34 into the box) reads coordinate
    // 30.
    int64_t base = axis.clampStart - delta;
    if (rule != 0) base -= Whole(origin);
    // Matches the centring in SetupTextureRotation: size 50 in an extent of 210 adds -80, so the
    // picture's first pixel falls 80 past the area's origin.
    if (subRule == 1) base += (size - Whole(extent)) / 2;
    if (subRule == 2) base += size - Whole(extent);
    axis.base = base;
    if (size <= 0) return;
    axis.wrappedBase = WrapCoordinate(base, size);
    // The reciprocal is 2^64 / size rounded up, used for a remainder without division. For size 1
    // the sum wraps to 0, which TextureCoordinate takes as a sign to divide instead.
    if (size <= int64_t(UINT32_MAX)) axis.reciprocal = UINT64_MAX / uint64_t(size) + 1;
}

} // namespace

// Positions outside the box repeat its edge. With start 96 and length 210, position 400 becomes
// 305 and 50 becomes 96; a length of 0 or less always gives the start.
int64_t ClampToBox(const TextureSource::Axis& axis, int64_t position) {
    return axis.clampStart +
           std::clamp<int64_t>(position - axis.clampStart, 0, std::max<int64_t>(axis.clampLength - 1, 0));
}

// Expects a position already passed through ClampToBox, so that q is not negative. A result of -1
// means there is no pixel: an empty picture, or a place beyond an untiled one.
int64_t TextureCoordinate(const TextureSource::Axis& axis, int64_t clamped) {
    if (axis.size <= 0) return -1;
    const int64_t q = clamped - axis.clampStart;
    const int64_t c = q + axis.base;
    if (c >= 0 && c < axis.size) return c;
    if (!axis.tiled) return -1;
    const uint64_t n = uint64_t(q + axis.wrappedBase);
    if (axis.reciprocal != 0 && n <= UINT32_MAX)
        return int64_t((static_cast<unsigned __int128>(axis.reciprocal * n) * uint64_t(axis.size)) >> 64);
    return int64_t(n % uint64_t(axis.size));
}

std::unique_ptr<TextureSource> InitTextureSource() {
    std::unique_ptr<TextureSource> source(new (std::nothrow) TextureSource);
    if (source) source->record = NewTextureRecord();
    return source;
}

void SetupLogoTexture(LayoutRecord& layout, TextureSource& source, uint32_t logo) {
    const LogoRecord* record = FindLogo(&layout, logo);
    // Leaves the source untouched, so a texture entry already copied into it stays in force.
    if (record == nullptr || record->useTexture) return;
    source.name = LogoImageName(layout, logo).value_or(u"");
    if (source.name.empty()) source.name = kBuiltInLogoName;
    source.logoMode = 1;
    TextureRecord r = NewTextureRecord();
    // Rule 2 for scaling sizes the picture by the logo box, and a nonzero alignment rule makes the
    // readers count from that box's origin.
    r.scaleXRule = r.scaleYRule = r.alignXRule = r.alignYRule = 2;
    r.tileX = r.tileY = r.autoReflect = 1;
    r.compositeRule = 4;
    r.textureMix = record->mixToShader;
    r.alphaScale = record->alphaScale;
    source.record = r;
    source.logoAngle = 1;
}

// The size that scale rules 1 to 3 fill, before rounding and factors. The logo box wins over any
// rule, and the origin RuleSpan also returns is dropped.
void ComputeTextureFillSize(const TextureSource& source, const ObjectRenderState& state, double fill[2]) {
    if (source.logoMode) {
        fill[0] = state.logoBox[2] - state.logoBox[0];
        fill[1] = state.logoBox[3] - state.logoBox[1];
        return;
    }
    const TextureRecord& r = source.record;
    const double frame[2] = {state.layout ? double(state.layout->pXPIXELS) : 0.0,
                             state.layout ? double(state.layout->pYLINES) : 0.0};
    const uint32_t rules[2] = {r.scaleXRule, r.scaleYRule};
    for (int axis = 0; axis < 2; ++axis) {
        double origin = 0.0;
        if (rules[axis] == 0)
            fill[axis] = frame[axis];
        else
            RuleSpan(rules[axis], state.box[axis], state.box[axis + 2] - state.box[axis], state.marginsA,
                     state.marginsB, axis, origin, fill[axis]);
    }
}

TextureSource::~TextureSource() {
    DestroyTextureSource(this);
}

// Rules above 4 are read as 4, which keeps the index inside the table. The inverted keys start at
// index 5, so rule 2 inverted reads entry 7.
int32_t TextureImageKey(uint16_t compositeRule, bool invertComposite) {
    const int rule = compositeRule <= 4 ? compositeRule : 4;
    return kImageKeys[rule + (invertComposite ? 5 : 0)];
}

std::unique_ptr<TextureSource> CreateTextureSource(LayoutRecord& layout, uint32_t texture, uint32_t logo,
                                                   bool useLogo) {
    const TextureRecord* entry = texture != 0 ? layout.tables.textures.Find(texture) : nullptr;
    const bool withLogo = logo != 0 && useLogo;
    // Null is the answer for nothing to paint: no table entry and no logo for this painter here,
    // or no picture name found further down, as with an entry whose textureOn is off.
    if (entry == nullptr && !withLogo) return nullptr;
    std::unique_ptr<TextureSource> source = InitTextureSource();
    if (!source) return nullptr;
    if (entry != nullptr) {
        source->record = *entry;
        if (entry->textureOn) {
            auto at = layout.tables.fileReferences.find(FileReferenceKey(uint16_t(entry->textureNameRef), 2));
            if (at != layout.tables.fileReferences.end()) source->name = at->second.fileString;
        }
    }
    // Runs after the entry is copied, because a logo replaces the whole record and the name. The
    // mix values below are read last so that they come from whichever record won.
    if (withLogo) SetupLogoTexture(layout, *source, logo);
    source->textureMix = source->record.textureMix;
    source->textureAlphavsKey = source->record.textureAlphavsKey;
    source->rampAlphavsKey = source->record.rampAlphavsKey;
    if (source->name.empty()) return nullptr;
    return source;
}

// Builds a source ready for TextureSourcePixel. The order matters: angle and surface origin feed
// the rotation, the area feeds both rotation and axes, and the layer must be final before access
// to it begins. The state's boxes and margins must already be set.
std::unique_ptr<TextureSource> PrepareTextureSource(const ObjectRenderState& state, uint32_t texture,
                                                    int32_t painter) {
    if (state.layout == nullptr) return nullptr;
    // Only the painter named as logo holder gets the logo; the others see the texture alone.
    std::unique_ptr<TextureSource> source = CreateTextureSource(
        *state.layout, texture, uint32_t(state.logoTextureId), painter == state.logoTexturePainter);
    if (!source) return nullptr;
    source->angle = source->logoAngle ? state.logoAngle : state.textureAngle;
    // Opacity and alpha scale come from the file: the product is held to the byte's range.
    const double objectOpacity = state.renderContext ? state.renderContext->opacity : 1.0;
    const double opacity = std::trunc(objectOpacity * source->record.alphaScale * 255.0);
    // Object opacity 1.0 and alpha scale 0.5 give 127. The comparison also turns NaN into 0, so
    // the cast only sees values up to 255.
    source->opacity = opacity > 0.0 ? int32_t(std::min(opacity, 255.0)) : 0;
    source->offsetX = state.surfaceOrigin[0];
    source->offsetY = state.surfaceOrigin[1];
    ComputeTextureArea(*source, state);
    GetScaledTextureImage(*source, state);
    ApplyTextureReflectionAndRotation(*source, state);
    // When access cannot begin, the source has to be emptied, since DestroyTextureSource ends the
    // access of any source that still holds a layer.
    if (source->layer != nullptr && !BeginLayerAccessContext(&source->access, source->layer, nullptr)) {
        DestroyRotatedTextureSampler(source->sampler);
        source->sampler = nullptr;
        Hold(*source, TextureHolding::kNothing, nullptr);
    }
    const TextureRecord& r = source->record;
    // The picture sizes come from the opened access, so the axes are set up after it.
    SetUpAxis(source->axes[0], source->clampBox[0], source->clampBox[2], source->area[0], source->area[2],
              source->access.width, r.textureXDelta, r.alignXRule, r.alignXSubRule, r.tileX != 0);
    SetUpAxis(source->axes[1], source->clampBox[1], source->clampBox[3], source->area[1], source->area[3],
              source->access.height, r.textureYDelta, r.alignYRule, r.alignYSubRule, r.tileY != 0);
    return source;
}

uint32_t TextureSourcePixel(int32_t shaderX, int32_t shaderY, void* context) {
    const uint32_t x = uint32_t(shaderX), y = uint32_t(shaderY);
    const auto* source = static_cast<const TextureSource*>(context);
    // A source without a picture shows as red and green bands of 20 rows each: rows 0 to 19 red,
    // 20 to 39 green, and so on.
    if (source == nullptr || source->holding == TextureHolding::kNothing || source->layer == nullptr)
        return (y / 20) % 2 == 0 ? kMissingTextureRed : kMissingTextureGreen;
    uint32_t pixel = 0;
    if (source->sampler != nullptr) {
        pixel = SampleRotatedPixel(source->sampler, int32_t(x), int32_t(y));
    } else {
        // The surface origin turns a shader position into the layout position that the clamp box
        // and the area are given in.
        const int64_t column =
            TextureCoordinate(source->axes[0], ClampToBox(source->axes[0], int64_t(x) + source->offsetX));
        const int64_t row =
            TextureCoordinate(source->axes[1], ClampToBox(source->axes[1], int64_t(y) + source->offsetY));
        // Must precede the read below, as -1 would address memory outside the picture. The result
        // is a fully transparent pixel.
        if (column < 0 || row < 0) return 0;
        std::memcpy(&pixel, source->access.first.address + row * source->access.first.stride + column * 4, 4);
    }
    // Full opacity is skipped for exactness as well as speed: the shift formula would turn alpha
    // 255 into 254.
    if (source->opacity != 255) {
        // Only alpha is scaled, the colour bytes stay. The shifts approximate a division by 255:
        // alpha 200 at opacity 128 gives 25600 and then 100.
        const uint32_t a = (pixel >> 24) * uint32_t(source->opacity);
        pixel = (pixel & 0x00FFFFFFu) | ((a + (a >> 8)) >> 8) << 24;
    }
    return pixel;
}

void DestroyTextureSource(TextureSource* source) {
    if (source == nullptr) return;
    // Access ends before Hold gives the layer back. Afterwards the sampler is null and nothing is
    // held, so the destructor running after a direct call does not end the access or return the
    // picture twice. The object itself is not freed here.
    if (source->layer != nullptr && source->holding != TextureHolding::kNothing)
        EndLayerAccessContext(&source->access);
    DestroyRotatedTextureSampler(source->sampler);
    source->sampler = nullptr;
    Hold(*source, TextureHolding::kNothing, nullptr);
}

// Fills the box and both margin sets that the area, fill size and clamp box are computed from, so
// it has to run before PrepareTextureSource. Without a style the margins are 0.
void ComputeFragmentMargins(ObjectRenderState& state, double x, double y, double width, double height) {
    double a[4] = {}, b[4] = {}; // left, right, top, bottom
    const double reference = state.line.size;
    if (state.style) {
        const bool relative = state.style->EmbellishmentSizeRule == 0;
        for (const Fragment& f : state.style->fragments) {
            if (f.isExtendedShadowFragment || f.placeHolder) continue;
            const double spread = relative ? std::ceil(reference * f.size * kRelativeSize) : f.size;
            const double distance = relative ? reference * f.offset * kRelativeOffset : f.offset;
            const double dx = distance * std::cos(f.angle * kDegreesToRadians);
            const double dy = distance * std::sin(f.angle * kDegreesToRadians);
            // Each side keeps its largest need, not a sum. The offset counts only on the side it
            // points to, while the spread counts on all four.
            auto raise = [spread](double& m, double d) {
                m = std::max(m, std::ceil(std::max(d, 0.0)) + spread);
            };
            // Types 1 and 4 feed set A, types 2 and 5 set B, with opposite signs for the offset.
            // At reference 64, size 20 and offset 10 at angle 0, spread and distance are both 2:
            // set A gets left 4 and right 2, set B left 2 and right 4.
            if ((f.eFragmentType == 1 || f.eFragmentType == 4) && f.annotation != kShadowOnlyFragment) {
                raise(a[0], dx);
                raise(a[1], -dx);
                raise(a[2], -dy);
                raise(a[3], dy);
            } else if (f.eFragmentType == 2 || f.eFragmentType == 5) {
                raise(b[0], -dx);
                raise(b[1], dx);
                raise(b[2], dy);
                raise(b[3], -dy);
            }
        }
    }
    // Horizontal margins follow the glyph's horizontal scale and the screen aspect; vertical ones
    // stay unscaled.
    const double v = state.horizontalScale * ScreenAspect(state);
    // Stored as start shifts followed by length changes, the form RuleSpan reads. Set A moves the
    // start inward and shortens the span, set B moves it outward and lengthens it.
    state.marginsA[0] = a[0] * v;
    state.marginsA[1] = a[2];
    state.marginsA[2] = -(a[0] + a[1]) * v;
    state.marginsA[3] = -(a[2] + a[3]);
    state.marginsB[0] = -b[0] * v;
    state.marginsB[1] = -b[2];
    state.marginsB[2] = (b[0] + b[1]) * v;
    state.marginsB[3] = b[2] + b[3];
    state.box[0] = x;
    state.box[1] = y;
    state.box[2] = x + width;
    state.box[3] = y + height;
}

void SetLogoBox(ObjectRenderState& state, uint32_t logo, double x, double y, double width, double height,
                double pointX, double pointY) {
    state.logoPoint = Point2{pointX, pointY};
    state.logoTextureId = int32_t(logo);
    state.logoBox[0] = x;
    state.logoBox[1] = y;
    state.logoBox[2] = x + width;
    state.logoBox[3] = y + height;
    // Without a style or a logo holder fragment, logoTexturePainter keeps the value it had before
    // the call.
    if (!state.style) return;
    for (const Fragment& f : state.style->fragments)
        if (f.annotation == kLogoHolderFragment) {
            state.logoTexturePainter = f.painterMix[0];
            return;
        }
}

void SetLogoBoxFromGraphic(ObjectRenderState& state, const GE_RECORD& graphic, double x, double y) {
    const double aspect = ScreenAspect(state);
    double width = graphic.size.x, height = graphic.size.y;
    // The remainder by 180 makes 90, 270 and -90 all count as a quarter turn, with a small
    // tolerance for rounding.
    const double quarter = std::fmod(std::fabs(graphic.rotation), 180.0);
    if (std::fabs(quarter - 90.0) < kNoTurn) {
        // On a quarter turn the sides swap, and the aspect is applied to the new width and taken
        // out of the new height: 400 by 100 at aspect 1.25 becomes 125 by 320. Other angles keep
        // the size as given.
        width = graphic.size.y * aspect;
        height = graphic.size.x / aspect;
    }
    SetLogoBox(state, graphic.logo, x, y, width, height, x, y);
}

} // namespace restrel
