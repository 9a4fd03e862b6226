// The module default look, the change of kind of a paint, and the making of a style from a look.
#include "title/document/model/Looks.h"

#include <algorithm>

#include "title/document/model/Module.h"
#include "title/document/model/References.h"
#include "title/document/model/TableRecords.h"

namespace restrel {

namespace {

using PainterTable = std::array<uint8_t, 16>;

// The same painter in all 16 entries makes the fragment paint regardless of which painter was
// there before.
PainterTable UniformTable(uint32_t painter) {
    PainterTable mix;
    mix.fill(uint8_t(painter));
    return mix;
}

// The identity with one entry set to the painter: the painter paints where that entry's painter would.
PainterTable IdentityWith(uint32_t entry, uint32_t painter) {
    PainterTable mix;
    for (size_t i = 0; i < mix.size(); ++i) mix[i] = uint8_t(i);
    mix[entry & 15u] = uint8_t(painter);
    return mix;
}

// The place-holder index needs its own "none" value, since Register may store painter 0 there.
FragmentRecord LookFragment(int32_t annotation, uint32_t type) {
    FragmentRecord f{};
    f.version = 5;
    f.annotation = annotation;
    f.eFragmentType = type;
    f.placeHolderShaderIndex = kNoPlaceHolderShader;
    return f;
}

// A shaded colour carried into a ramp from its colour to its second colour along its angle, over the
// blank shader's ramp span.
void ShadeToRamp(LookPaint& paint) {
    // Paints of other kinds pass unchanged, so callers need not test first.
    if (paint.kind != 2) return;
    paint.ramp = paint.shade.colours;
    paint.rampAngle = paint.shade.angle;
    paint.rampStart = 75.0;
    paint.rampEnd = 25.0;
    paint.rampType = 1;
    paint.rampFlag = 0;
    paint.kind = paint.liveKind = 1;
    // The second kind follows only when it was shaded too. Left at 2 it would differ from the new
    // kind, and Register would make a place-holder shader for it.
    if (paint.secondKind == 2) paint.secondKind = 1;
}

// A texture of the layout made from the paint's texture; 0 when the paint names no image.
uint32_t TextureFromPaint(LayoutRecord& layout, const LookPaint& paint) {
    // The answer goes straight into a shader's textureRef, so 0 there means that no texture was
    // attached.
    if (paint.texture.path.empty()) return 0;
    const uint16_t file = AddFileReference(&layout, paint.texture.path.c_str(), kTextureFile);
    if (file == 0) return 0;
    const uint32_t texture = NewTexture(&layout, 0);
    if (texture == 0) return 0;
    // The mapping is copied whole; only the version and the file reference are replaced, as those
    // belong to this layout.
    TextureData record = paint.texture.mapping;
    record.version = kTextureVersion;
    record.textureNameRef = file;
    static_cast<void>(SetTexture(&layout, texture, &record));
    return texture;
}

// A shader of the layout painting the paint as the given kind; 0 when none was made.
uint32_t ShaderFromPaint(LayoutRecord& layout, const LookPaint& paint, int32_t kind) {
    const uint32_t shader = CreateShader(&layout, 0);
    if (shader == 0) return 0;
    ShaderData data{};
    data.version = kShaderVersion;
    // The new shader's own values are read first, so fields that the chosen kind does not set
    // below keep them.
    static_cast<void>(GetShader(&layout, shader, &data));
    // The kind is a parameter and not paint.kind, because one paint can be registered twice, once
    // for its kind and once for its second kind.
    switch (kind) {
    case 0:
        data.colorOption = 0;
        data.rampType = 0;
        for (size_t i = 0; i < 4; ++i) data.colors[i] = RecordOfColour(paint.corners[i]);
        break;
    case 1:
        data.colorOption = 0;
        data.rampType = 1;
        // A ramp's two colours go into entries 0 and 2, whereas a shade's go into 0 and 1.
        data.colors[0] = RecordOfColour(paint.ramp[0]);
        data.colors[2] = RecordOfColour(paint.ramp[1]);
        data.rampAngle = paint.rampAngle;
        data.rampPosTop = paint.rampStart;
        data.rampPosBottom = paint.rampEnd;
        data.rampCycle = paint.rampType;
        data.classicStyle = paint.rampFlag ? 1 : 0;
        break;
    case 2:
        data.colorOption = 1;
        data.colors[0] = RecordOfColour(paint.shade.colours[0]);
        data.colors[1] = RecordOfColour(paint.shade.colours[1]);
        data.bevelAngle = paint.shade.angle;
        data.bevelLight = paint.shade.angleFlag;
        data.bevelPipe = paint.shade.alternative;
        data.bevelBalance = paint.shade.balance;
        data.bevelSize = paint.shade.size;
        data.bevelShape = paint.shade.shape;
        data.bevelShining = paint.shade.shining;
        data.bevelDirection = paint.shade.direction;
        data.bevelMerge = paint.shade.merge;
        break;
    case 3:
        data.colorOption = 3;
        break;
    default:
        data.colorOption = 4;
        data.colors[0] = RecordOfColour(paint.single);
        break;
    }
    // These settings, the switch and the texture apply to every kind, including the one without
    // colours.
    data.glintSize = paint.soft[0];
    data.glintOffset = paint.soft[1];
    data.glintAngle = paint.soft[2];
    data.sheenOn = paint.softOn ? 1 : 0;
    data.colors[4] = RecordOfColour(paint.softColour);
    data.shaderOn = paint.shaderOn ? 1 : 0;
    data.textureRef = TextureFromPaint(layout, paint);
    static_cast<void>(SetShader(&layout, shader, &data));
    return shader;
}

// The running sums reached before a layer: A of the running (growth mode 0) layers and B of the others.
struct RunningSums {
    double a = 0.0, b = 0.0;
};

// Layers that are switched off or hidden leave no gap: those beyond them are placed as if they
// were absent.
bool CountsInSums(const LookLayer& layer) {
    return layer.enabled && !layer.hidden;
}

// Fragments are numbered from 0 in the order of the Put calls, which is thus the style's fragment
// order. Register comes before the Put of the same fragment because it may fill in the
// place-holder index, and Finish comes last.
class StyleWriter {
public:
    StyleWriter(LayoutRecord& layout, uint32_t style) : layout_(layout), style_(style) {}

    // Registers the paint's shader under the painter number and its second-kind shader as the painter's
    // place-holder; the painter the fragment paints with (0 or 1 for paints without a shader).
    uint32_t Register(const LookPaint& paint, uint32_t painter, FragmentRecord& f) {
        uint32_t used = painter;
        // Kinds 3 and 4 need no shader and use the fixed painters 0 and 1, which LayerPlan never
        // hands out.
        if (paint.kind == 3 || paint.kind == 4) {
            used = paint.kind == 3 ? 0 : 1;
        } else if (uint32_t shader = ShaderFromPaint(layout_, paint, paint.kind)) {
            static_cast<void>(SetShaderRef(&layout_, style_, int32_t(painter), shader));
        }
        // A second kind of 4 or one equal to the kind needs no place-holder. Kind 5 with second
        // kind 1 under painter 15 gives shader references 15 and 1015; kind 3 with second kind 5
        // gives only 1000.
        if (paint.secondKind != paint.kind && paint.secondKind != 4) {
            if (uint32_t shader = ShaderFromPaint(layout_, paint, paint.secondKind)) {
                static_cast<void>(SetShaderRef(&layout_, style_, int32_t(1000 + used), shader));
                f.placeHolderShaderIndex = used;
            }
        }
        return used;
    }
    void Put(const FragmentRecord& f) { static_cast<void>(SetFragment(&layout_, style_, count_++, &f)); }
    // Deletes what an earlier look left past the fragments written now.
    void Finish() {
        // An existing style may hold more fragments than this look needs, and those would
        // otherwise still be part of it.
        const uint32_t all = GetFragmentCount(&layout_, style_);
        if (all > count_) static_cast<void>(DeleteFragments(&layout_, style_, count_, all));
    }

private:
    LayoutRecord& layout_;
    uint32_t style_;
    uint32_t count_ = 0;
};

// Works out, before any fragment is written, the painter numbers and the sums each layer builds
// on. Layers 1 to inner lie inside and the others outside; both groups are summed away from the
// boundary between them.
struct LayerPlan {
    const LookDescription& look;
    uint32_t inner;
    std::array<RunningSums, kLookLayers> before{};
    std::array<uint32_t, kLookLayers> painters{};
    uint32_t facePainter = 15;
    RunningSums outer, innerTotal;

    explicit LayerPlan(const LookDescription& l) : look(l), inner(std::min<uint32_t>(l.innerCount, 12)) {
        outer = Walk(inner + 1, 12, +1);
        innerTotal = Walk(inner, 1, -1);
        // All numbers stay distinct and between 2 and 15. With two inner layers and no running
        // width inside, the face gets 15 and layers 1 and 2 get 12 and 13; with running width the
        // face gets 12 and they get 15 and 14. Layer 3 gets 11 either way.
        if (innerTotal.a <= 0.0) {
            facePainter = 15;
            for (uint32_t n = 1; n <= inner; ++n) painters[n - 1] = 13 - inner + n;
        } else {
            facePainter = 14 - inner;
            for (uint32_t n = 1; n <= inner; ++n) painters[n - 1] = 16 - n;
        }
        for (uint32_t n = inner + 1; n <= 12; ++n) painters[n - 1] = 14 - n;
    }
    RunningSums Walk(uint32_t from, uint32_t to, int step) {
        RunningSums s;
        // With no inner layers, or with all 12 inside, one group is empty and its walk would start
        // at 0 or 13. It has to stop here, since the loop below ends only on reaching `to`.
        if (from < 1 || from > 12 || to < 1 || to > 12) return s;
        for (int n = int(from);; n += step) {
            const LookLayer& layer = look.layers[size_t(n - 1)];
            // The sums are stored before the layer's own size is added. Outer layers of width 3,
            // running 5 and width 2 get b = 0, 3 and 3 and a = 0, 0 and 5; the totals are a = 5
            // and b = 5.
            before[size_t(n - 1)] = s;
            if (CountsInSums(layer)) (layer.growthMode == 0 ? s.a : s.b) += layer.size;
            if (n == int(to)) break;
        }
        return s;
    }
};

void PutLayer(StyleWriter& writer, const LayerPlan& plan, uint32_t n) {
    const LookLayer& layer = plan.look.layers[n - 1];
    if (layer.hidden) return;
    const bool outside = n > plan.inner;
    const RunningSums sums = plan.before[n - 1];
    // A copy, because ShadeToRamp may change the paint while the look stays const.
    LookPaint paint = layer.paint;
    FragmentRecord f = LookFragment(int32_t(n), 0);
    f.fragmentOff = layer.secondFlag;
    // A disabled layer that is not hidden still gets a fragment, marked as a place-holder and
    // without the sums of the layers before it.
    f.placeHolder = layer.enabled ? 0 : 1;
    f.angle = plan.look.direction;
    bool follow = false;
    if (layer.growthMode == 0) {
        ShadeToRamp(paint);
        // A running layer of size 5 beyond a width layer of 3 gets size 8: it must also cover the
        // width already taken. The running layers before it shift it instead, through the offset.
        f.size = layer.size + (layer.enabled ? sums.b : 0.0);
        f.offset = sums.a;
        f.eFragmentType = outside ? 5 : 4;
    } else if (layer.growthMode == 1) {
        // This has to happen before Register, which builds the shader from the paint's kind.
        if (sums.b != 0.0) ShadeToRamp(paint);
        f.size = layer.size + (layer.enabled ? sums.a : 0.0);
        f.eFragmentType = outside ? 2 : 1;
        follow = sums.b != 0.0;
    } else {
        // Growth mode 2 keeps type 0 and no size; its own angle replaces the look's direction.
        f.offset = layer.offsetX;
        f.angle = layer.offsetY;
    }
    const uint32_t painter = writer.Register(paint, plan.painters[n - 1], f);
    // An outer layer paints with its painter throughout, but an inner one changes only what the
    // face painter covers, so it stays within the face.
    const PainterTable mix = outside ? UniformTable(painter) : IdentityWith(plan.facePainter, painter);
    std::copy(mix.begin(), mix.end(), std::begin(f.painterMix));
    writer.Put(f);
    if (follow) {
        // Copied only after the painter and the mix are set, so that both fragments paint with the
        // same painter.
        FragmentRecord g = f;
        g.annotation = kFollowFragment;
        g.offset = f.size;
        g.size = sums.b - layer.size;
        g.eFragmentType = outside ? 5 : 4;
        writer.Put(g);
    }
}

// A drop shadow: a width layer as wide as the shadow distance and the widths it lies beyond, painted by
// the rasteriser's own painter 1.
FragmentRecord DropShadow(const LayerPlan& plan, bool outside) {
    FragmentRecord f =
        LookFragment(outside ? kOuterDropShadowFragment : kInnerDropShadowFragment, outside ? 2 : 1);
    // A distance of 4 beyond outer widths totalling 5 gives a size of 9.
    f.size = plan.look.shadow.distance + (outside ? plan.outer.b : plan.innerTotal.b);
    f.angle = plan.look.direction;
    f.ghost = outside ? 1 : 0;
    // Inside, only entry 0 is replaced: that is the painter a face of kind 3 is painted with.
    const PainterTable mix = outside ? UniformTable(1) : IdentityWith(0, 1);
    std::copy(mix.begin(), mix.end(), std::begin(f.painterMix));
    return f;
}

} // namespace

LookDescription ModuleDefaultLookAtLoad() {
    LookDescription look;
    // The conversion writes the single colour from the paint's earlier ones, so the grey must be
    // set after it.
    ConvertColourKind(look.face, 5);
    look.face.single = LookColour(0xE5, 0xE5, 0xE5, 0x00);
    return look;
}

LookDescription CopyModuleDefaultLook() {
    // The lambda returns by value, so the look is copied while the mutex is held and the caller
    // may use it without the lock.
    return WithModuleMutex([] { return Module().defaultLook; });
}

void ConvertColourKind(LookPaint& paint, int32_t target) {
    if (target == paint.kind) return;
    std::array<uint32_t, 4> q{};
    // The source is chosen by liveKind, because kinds 3 and 4 hold no colours: a shade turned to 3
    // and then to 5 still yields its first colour. An unknown live kind gives zeros.
    switch (paint.liveKind) {
    case 0:
        q = paint.corners;
        break;
    case 1:
        q = {paint.ramp[0], paint.ramp[0], paint.ramp[1], paint.ramp[1]};
        break;
    case 2:
        q = {paint.shade.colours[0], paint.shade.colours[0], paint.shade.colours[1], paint.shade.colours[1]};
        break;
    case 5:
        q = {paint.single, paint.single, paint.single, paint.single};
        break;
    default:
        break;
    }
    switch (target) {
    case 0:
        paint.corners = q;
        break;
    case 1:
        // Entries 1 and 3 carry the two colours of a ramp or shade, so converting between those
        // loses nothing, while four corners keep only the second and fourth.
        paint.ramp = {q[1], q[3]};
        break;
    case 2:
        paint.shade.colours = {q[1], q[3]};
        break;
    case 5:
        paint.single = q[1];
        break;
    case 3:
    case 4:
        // liveKind is left alone here, which is what makes the way back possible. An unknown
        // target below changes nothing at all.
        paint.kind = target;
        return;
    default:
        return;
    }
    paint.liveKind = target;
    paint.kind = target;
}

void DefaultTextureRecord(TextureData& record, const LayoutRecord* layout) {
    // The whole record is reset first, so anything the caller had in it is gone and unlisted
    // fields are zero or their defaults.
    record = TextureData{};
    record.version = kTextureVersion;
    record.compositeRule = 4;
    record.scaleXRule = 1;
    record.scaleX = 1.0;
    record.scaleYRule = 1;
    record.scaleY = 1.0;
    record.tileX = 1;
    record.tileY = 1;
    record.alignXRule = 1;
    record.alignYRule = 1;
    record.textureMix = 1.0;
    record.alphaScale = 1.0;
    record.autoRotate = 1;
    record.textureAlphavsKey = 1.0;
    record.textureOn = 1;
    record.pixelAspect = layout ? layout->pSCREENAR : 1.0;
}

uint32_t StyleFromLook(LayoutRecord& layout, const LookDescription& look, uint32_t style) {
    ChangeScopes scopes(layout);
    // A style that exists is rewritten in place under its number; otherwise a new one is made,
    // with a second try before giving up with 0.
    if (!StyleExists(&layout, style)) {
        style = CreateStyle(&layout, 0);
        if (style == 0) style = CreateStyle(&layout, 0);
        if (style == 0) return 0;
    }
    StyleBaseRecord base{};
    base.version = 4;
    // Read before it is changed, so that base fields the look does not describe keep their values.
    static_cast<void>(GetStyleBase(&layout, style, &base));
    base.faceDistortX = look.baseWords[0];
    base.faceDistortY = look.baseWords[1];
    base.positionDominance = kStyleBaseMark;
    base.shadow_softness = look.shadowSoftness;
    base.linked = look.linked ? 1 : 0;
    base.EmbellishmentSizeRule = look.sizeRuleFlag ? 1 : 0;
    base.PainterRampType = look.kind;
    static_cast<void>(SetStyleBase(&layout, &base, style));

    const LayerPlan plan(look);
    StyleWriter writer(layout, style);
    if (look.shadow.distance != 0.0) writer.Put(DropShadow(plan, true));
    // Outer layers go from the outermost inwards, so that each nearer one is painted over those
    // beyond it.
    for (uint32_t n = 12; n > plan.inner; --n) PutLayer(writer, plan, n);

    const LookPaint& face = look.face;
    const bool twoPasses = face.kind == 3 || face.kind == 4;
    FragmentRecord first = LookFragment(twoPasses ? kFaceFirstPassFragment : kFaceFragment, 0);
    LookPaint firstPaint = face;
    // A face that is not painted still needs one pass under the face painter, because inner layers
    // find their area by that number. secondKind is unchanged, so for kind 3 Register also makes a
    // place-holder shader.
    if (twoPasses) firstPaint.kind = 5;
    const uint32_t firstPainter = writer.Register(firstPaint, plan.facePainter, first);
    const PainterTable uniform = UniformTable(firstPainter);
    std::copy(uniform.begin(), uniform.end(), std::begin(first.painterMix));
    writer.Put(first);

    // Stopping at n >= 1 keeps the unsigned counter from wrapping; without inner layers the loop
    // does nothing.
    for (uint32_t n = plan.inner; n >= 1; --n) PutLayer(writer, plan, n);

    if (face.kind == 2) {
        FragmentRecord overlay = first;
        overlay.annotation = kOverlayFragment;
        overlay.eFragmentType = 1;
        writer.Put(overlay);
    }
    if (twoPasses) {
        FragmentRecord second = LookFragment(kFaceFragment, 0);
        const uint32_t painter = writer.Register(face, plan.facePainter, second);
        // Only now, after the inner layers have used it, is the face painter's area handed to
        // painter 0 or 1.
        const PainterTable mix = IdentityWith(plan.facePainter, painter);
        std::copy(mix.begin(), mix.end(), std::begin(second.painterMix));
        writer.Put(second);
    }
    // Must follow the second pass, since it replaces painter 0, which that pass has just put
    // there.
    if (face.kind == 3) writer.Put(DropShadow(plan, false));

    LookPaint shadowPaint;
    shadowPaint.single = look.shadow.colour;
    // Kind 5 is passed explicitly, so only the single colour matters; the reference number -1
    // keeps this shader apart from the painters' own.
    if (const uint32_t shader = ShaderFromPaint(layout, shadowPaint, 5))
        static_cast<void>(SetShaderRef(&layout, style, -1, shader));
    FragmentRecord shadow = LookFragment(kShadowColourFragment, 0);
    shadow.isExtendedShadowFragment = 1;
    shadow.angle = look.shadow.offsetX;
    shadow.offset = look.shadow.offsetY;
    // The shadow fragment is written even when the shadow is off; the flag only sets its off
    // switch.
    shadow.fragmentOff = look.shadow.flag ? 0 : 1;
    writer.Put(shadow);
    writer.Finish();
    return style;
}

uint32_t DefaultStyleFromModuleLook(LayoutRecord& layout) {
    const uint32_t id = StyleFromLook(layout, CopyModuleDefaultLook(), 0);
    // The style is retained only when one was made; 0 goes back to the caller as the failure.
    if (id != 0) static_cast<void>(RetainStyle(&layout, id, kContentUse));
    return id;
}

} // namespace restrel
