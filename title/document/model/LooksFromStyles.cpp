// Reading a style back into a look description, and making a style the module's default look.
#include "title/document/model/Looks.h"

#include <algorithm>
#include <vector>

#include "title/document/model/Module.h"
#include "title/document/model/References.h"

namespace restrel {

namespace {

// The shader the style binds to a painter number, or 0 when the lookup fails. Callers also pass
// numbers outside 0 to 15: -1 for the drop shadow and 1000 to 1015 for placeholder shaders.
uint32_t ShaderOfPainter(LayoutRecord& layout, uint32_t style, int32_t painter) {
    ShaderRefRecord ref{1, 0};
    return GetShaderRef(&layout, style, painter, &ref) ? ref.shader : 0;
}

// How many of the 16 places of a painter mix map to themselves. ReadAnnotated takes 15 or more, a
// mix changed in at most one place, as the sign of an offset layer inside the face.
int IdentityPlaces(const uint8_t (&mix)[16]) {
    int places = 0;
    for (int i = 0; i < 16; ++i) places += mix[i] == i ? 1 : 0;
    return places;
}

// A layer's paint, switches and growth mode from one of its fragments.
void LayerFromFragment(LookLayer& layer, const FragmentRecord& f, int32_t mode, LayoutRecord& layout,
                       uint32_t style) {
    PaintFromFragment(layer.paint, f, layout, style);
    layer.enabled = f.placeHolder ? 0 : 1;
    // New looks start with every layer hidden, so a layer that no fragment describes stays hidden
    // and is left out of the width sums.
    layer.hidden = 0;
    layer.secondFlag = f.fragmentOff ? 1 : 0;
    layer.growthMode = mode;
    // An offset layer takes its two offsets from the fragment and keeps its earlier size; the
    // other modes take the size and leave the offsets alone.
    if (mode == 2) {
        layer.offsetX = f.offset;
        layer.offsetY = f.angle;
    } else {
        layer.size = f.size;
    }
}

void ShadowFromFragment(LookDescription& look, const FragmentRecord& f, LayoutRecord& layout,
                        uint32_t style) {
    // The angle goes into offsetX and the offset into offsetY, the other way round from an offset
    // layer in LayerFromFragment. The shadow's defaults, 45 and 10, follow the same order.
    look.shadow.offsetX = f.angle;
    look.shadow.offsetY = f.offset;
    look.shadow.flag = f.fragmentOff ? 0 : 1;
    ShaderData data{};
    data.version = kShaderVersion;
    // When the shader can't be read, the look keeps the shadow colour it already had.
    if (GetShader(&layout, ShaderOfPainter(layout, style, -1), &data))
        look.shadow.colour = ColourOfRecord(data.colors[0]);
}

// A layer's width on a side counts the layers within it: a running layer's width holds the width
// layers before it, a width layer's the running layers before it. Walking out from the face, each
// enabled layer gets back its own size.
void OwnSizes(LookDescription& look, uint32_t from, uint32_t to, int step) {
    // Here a sums the own sizes of running layers and b those of the others. Stored widths 3
    // (width), 8 (running) and 10 (width), walking out from the face, become 3, 8 - 3 = 5 and 10 -
    // 5 = 5. The walk must start at the face, since each subtraction needs the own sizes of the
    // layers already passed.
    double a = 0.0, b = 0.0;
    for (int n = int(from);; n += step) {
        LookLayer& layer = look.layers[size_t(n - 1)];
        // Disabled and hidden layers keep their stored size and add nothing to the layers beyond
        // them.
        if (layer.enabled && !layer.hidden) {
            if (layer.growthMode == 0) layer.size -= b;
            if (layer.growthMode == 1) layer.size -= a;
            (layer.growthMode == 0 ? a : b) += layer.size;
        }
        // The end layer is included and the walk may go up or down, so the loop stops here after
        // handling it. The step must lead from the first layer to the last.
        if (n == int(to)) break;
    }
}

// Sums the visible, enabled outer layers that aren't running. It needs innerCount to be set and
// OwnSizes to have run, as stored widths would count inner neighbours twice. With 12 inner layers
// the sum is 0.
double OuterWidthSum(const LookDescription& look) {
    double b = 0.0;
    for (uint32_t n = look.innerCount + 1; n <= 12; ++n) {
        const LookLayer& layer = look.layers[n - 1];
        if (layer.enabled && !layer.hidden && layer.growthMode != 0) b += layer.size;
    }
    return b;
}

// Reads fragments whose annotations name their part in the look. Layers are filled by number in
// whatever order they come, and the sizes are worked out after the loop, once the inner count is
// known. Annotations matching no branch are skipped.
void ReadAnnotated(LayoutRecord& layout, uint32_t style, const std::vector<FragmentRecord>& fragments,
                   LookDescription& look) {
    uint32_t c = 0;
    bool faceSet = false;
    for (const FragmentRecord& f : fragments) {
        const int32_t a = f.annotation;
        if (a < 0x10000) {
            // Numbers outside 1 to 12 are pulled to the nearest layer: 0 lands on layer 1 and 13
            // on layer 12.
            const uint32_t l = uint32_t(std::clamp(a, 1, kLookLayers) - 1);
            LookLayer& layer = look.layers[l];
            switch (FragmentCategory(f)) {
            case 1:
                // The inner count becomes the highest layer number found inside the face. If just
                // layer 3 is found there, c is 3, and layers 1 and 2 count as inner but stay
                // hidden.
                if (IdentityPlaces(f.painterMix) >= 15 && l >= c) c = l + 1;
                LayerFromFragment(layer, f, 2, layout, style);
                break;
            case 3:
            case 6:
                if (FragmentCategory(f) == 3 && l >= c) c = l + 1;
                LayerFromFragment(layer, f, 1, layout, style);
                break;
            case 5:
            case 4:
                if (FragmentCategory(f) == 5 && l >= c) c = l + 1;
                LayerFromFragment(layer, f, 0, layout, style);
                look.direction = f.angle;
                break;
            default:
                break;
            }
        } else if (a == kShadowColourFragment) {
            ShadowFromFragment(look, f, layout, style);
        } else if (a == kFaceFragment) {
            // An overlay's paint wins over the face fragment in either order: a face read earlier
            // is painted over, a later one is ignored.
            if (!faceSet) PaintFromFragment(look.face, f, layout, style);
        } else if (a == kOuterDropShadowFragment) {
            look.shadow.distance = f.size;
        } else if (a == kOverlayFragment) {
            PaintFromFragment(look.face, f, layout, style);
            faceSet = true;
        }
    }
    look.innerCount = c;
    if (c >= 1) OwnSizes(look, c, 1, -1);
    if (c < 12) OwnSizes(look, c + 1, 12, +1);
    const double outer = OuterWidthSum(look);
    // Until here the distance holds the shadow fragment's whole width. With outer widths of 3 and
    // 5, a fragment of 12 leaves 4, while one of 6 gives 0 instead of a negative distance.
    look.shadow.distance = outer > look.shadow.distance ? 0.0 : look.shadow.distance - outer;
}

// A style made by hand: outer layers up to the face, the face, inner layers, then the face's
// rasteriser painter and the drop shadow.
void ReadPlain(LayoutRecord& layout, uint32_t style, const std::vector<FragmentRecord>& fragments,
               LookDescription& look) {
    const size_t n = fragments.size();
    size_t i = 0;
    // Painter of the latest width fragment. A running fragment with the same painter is taken as
    // part of that layer and makes no layer of its own.
    int32_t remembered = -1;
    // Outer layers fill from 12 downwards and inner ones from 1 upwards. Both share the used
    // count, which stops at 12, so the two ends can't overlap.
    uint32_t slot = 12, used = 0;
    LookLayer* lastRunning = nullptr;
    LookLayer* lastWidth = nullptr;
    double outerSize = 0.0;
    for (; i < n && FragmentCategory(fragments[i]) != 1; ++i) {
        const FragmentRecord& f = fragments[i];
        const int category = FragmentCategory(f);
        const int32_t main = int32_t(MainPainter(f.painterMix));
        if (used == 12 || (category != 4 && category != 6)) continue;
        if (category == 4 && main == remembered) continue;
        LookLayer& layer = look.layers[slot - 1];
        if (category == 4) {
            LayerFromFragment(layer, f, 0, layout, style);
            layer.size = f.offset;
            look.direction = f.angle;
            // Running offsets are totals measured from the face, outermost first, so each new one
            // is taken off the layer before it: offsets 12, 8 and 3 give sizes 4, 5 and 3. Width
            // layers are treated the same way through lastWidth.
            if (lastRunning) lastRunning->size -= f.offset;
            lastRunning = &layer;
        } else {
            LayerFromFragment(layer, f, 1, layout, style);
            if (lastWidth) lastWidth->size -= f.size;
            lastWidth = &layer;
            remembered = main;
            outerSize = std::max(outerSize, f.size);
        }
        --slot;
        ++used;
    }
    // Without a face fragment the outer layers are kept, the face stays at its defaults and
    // innerCount stays 0.
    if (i == n) return;

    const uint32_t p = MainPainter(fragments[i].painterMix);
    bool plain = true;
    if (p <= 15 && ShaderOfPainter(layout, style, int32_t(p)) != 0) {
        PaintFromFragment(look.face, fragments[i], layout, style);
        plain = look.face.kind == 0 || look.face.kind == 5;
    }
    // The neighbouring painter, 3 for a face painter of 2 and 14 for 15. When the face is plain,
    // an inner width fragment with this painter repaints the face instead of making a layer.
    const int32_t expected = p + 1 > 15 ? int32_t(p) - 1 : int32_t(p) + 1;
    ++i;

    std::vector<LookLayer> inner;
    double runningSum = 0.0, widthRun = 0.0;
    for (; i < n; ++i) {
        const FragmentRecord& f = fragments[i];
        const int category = FragmentCategory(f);
        if (category != 5 && category != 3) break;
        const int32_t main = int32_t(MainPainter(f.painterMix));
        if (category == 5) {
            if (main == remembered || used == 12) continue;
            LookLayer layer;
            LayerFromFragment(layer, f, 0, layout, style);
            // Inner offsets are running totals going inwards, so the sum so far is taken off:
            // offsets 2 and 5 give sizes 2 and 3.
            layer.size = f.offset - runningSum;
            runningSum += layer.size;
            look.direction = f.angle;
            inner.push_back(layer);
            ++used;
        } else {
            remembered = main;
            if (!plain || main != expected) {
                if (used == 12) continue;
                LookLayer layer;
                LayerFromFragment(layer, f, 1, layout, style);
                layer.size = f.size - widthRun;
                widthRun = f.size;
                inner.push_back(layer);
                ++used;
            } else {
                PaintFromFragment(look.face, f, layout, style);
            }
        }
    }
    // Inner fragments come nearest the face first, but layer c is the one next to the face, so the
    // order is turned round before copying.
    std::reverse(inner.begin(), inner.end());
    std::copy(inner.begin(), inner.end(), look.layers.begin());
    look.innerCount = uint32_t(inner.size());

    if (i < n && FragmentCategory(fragments[i]) == 1) {
        const uint32_t main = MainPainter(fragments[i].painterMix);
        // Changes the kinds but not liveKind, so the colours already read stay in their slots.
        if (main == 1) look.face.kind = look.face.secondKind = 4;
        if (main == 0) look.face.kind = look.face.secondKind = 3;
        ++i;
    }
    if (i < n && FragmentCategory(fragments[i]) == 6) {
        look.shadow.distance = fragments[i].size - std::max(widthRun, outerSize);
        // Steps over this fragment and the one after it; the extended shadow is looked for right
        // behind them.
        i += 2;
    }
    if (i < n && FragmentCategory(fragments[i]) == 7) ShadowFromFragment(look, fragments[i], layout, style);
}

} // namespace

// The extended shadow flag is tested before the type. Types 4 and 5 map crosswise, to 5 (inner
// running) and 4 (outer running).
int FragmentCategory(const FragmentRecord& f) {
    if (f.isExtendedShadowFragment) return 7;
    switch (f.eFragmentType) {
    case 0:
    case 8:
        return 1;
    case 1:
        return 3;
    case 2:
        return 6;
    case 4:
        return 5;
    case 5:
        return 4;
    default:
        return 0;
    }
}

uint32_t MainPainter(const uint8_t (&mix)[16]) {
    if (mix[0] >= 2) return mix[0];
    std::array<int, 16> counts{};
    for (uint8_t entry : mix)
        if (entry < 16) ++counts[entry];
    // max_element returns the first of equal counts, which gives the smallest painter. A mix of 0
    // to 15 in order counts each once and yields 0.
    return uint32_t(std::max_element(counts.begin(), counts.end()) - counts.begin());
}

// Overwrites the slots of the shader's own kind and leaves the other kinds' colours in place. An
// unreadable shader leaves the paint untouched.
void PaintFromShader(LayoutRecord& layout, uint32_t shader, LookPaint& paint) {
    ShaderData data{};
    data.version = kShaderVersion;
    if (!GetShader(&layout, shader, &data)) return;
    switch (data.colorOption) {
    case 0:
        if (data.rampType != 0) {
            paint.kind = paint.liveKind = 1;
            paint.ramp = {ColourOfRecord(data.colors[0]), ColourOfRecord(data.colors[2])};
            paint.rampAngle = data.rampAngle;
            paint.rampStart = data.rampPosTop;
            paint.rampEnd = data.rampPosBottom;
            paint.rampType = data.rampCycle;
            paint.rampFlag = data.classicStyle == 1 ? 1 : 0;
        } else {
            paint.kind = paint.liveKind = 0;
            for (size_t i = 0; i < 4; ++i) paint.corners[i] = ColourOfRecord(data.colors[i]);
        }
        break;
    case 1:
        paint.kind = paint.liveKind = 2;
        paint.shade.colours = {ColourOfRecord(data.colors[0]), ColourOfRecord(data.colors[1])};
        paint.shade.angle = data.bevelAngle;
        paint.shade.angleFlag = data.bevelLight ? 1 : 0;
        paint.shade.alternative = data.bevelPipe ? 1 : 0;
        paint.shade.balance = data.bevelBalance;
        paint.shade.size = data.bevelSize;
        paint.shade.shape = data.bevelShape;
        paint.shade.shining = data.bevelShining;
        paint.shade.direction = data.bevelDirection;
        paint.shade.merge = data.bevelMerge ? 1 : 0;
        break;
    case 3:
        // liveKind is left alone, so it still names the slots that hold the colours.
        paint.kind = 3;
        break;
    case 4:
        paint.kind = paint.liveKind = 5;
        paint.single = ColourOfRecord(data.colors[0]);
        break;
    default:
        break;
    }
    paint.secondKind = paint.kind;
    paint.soft = {data.glintSize, data.glintOffset, data.glintAngle};
    paint.softOn = data.sheenOn ? 1 : 0;
    paint.softColour = ColourOfRecord(data.colors[4]);
    // Cleared first so that no earlier texture survives; path and mapping are set together, once
    // both the texture and its file reference have been read.
    paint.texture = LookTexture{};
    TextureData texture{};
    texture.version = kTextureVersion;
    if (data.textureRef != 0 && GetTexture(&layout, data.textureRef, &texture)) {
        FileReferenceData file{};
        if (GetFileReference(&layout, texture.textureNameRef, kTextureFile, &file)) {
            paint.texture.path = file.fileString;
            paint.texture.mapping = texture;
        }
    }
    paint.shaderOn = data.shaderOn ? 1 : 0;
}

// Reads the placeholder shader first and the fragment's own shader over it. With a one-colour
// placeholder under a ramp, kind ends as 1 and secondKind as 5, and both sets of colours survive
// because they use different slots.
void PaintFromFragment(LookPaint& paint, const FragmentRecord& f, LayoutRecord& layout, uint32_t style) {
    const uint32_t p = MainPainter(f.painterMix);
    const uint32_t s = p >= 2 && p <= 15 ? ShaderOfPainter(layout, style, int32_t(p)) : 0;
    bool placeHolder = false;
    if (f.placeHolderShaderIndex != kNoPlaceHolderShader) {
        const uint32_t h = std::min<uint32_t>(f.placeHolderShaderIndex, 15);
        if (const uint32_t t = ShaderOfPainter(layout, style, int32_t(1000 + h))) {
            PaintFromShader(layout, t, paint);
            paint.secondKind = paint.kind;
            placeHolder = true;
        }
    }
    if (p == 0 || p == 1) {
        paint.kind = p == 0 ? 3 : 4;
        paint.shaderOn = 1;
    } else {
        // PaintFromShader also overwrites secondKind, so the placeholder's kind is saved and put
        // back.
        const int32_t second = paint.secondKind;
        PaintFromShader(layout, s, paint);
        if (placeHolder) paint.secondKind = second;
    }
    if (!placeHolder) paint.secondKind = paint.kind;
}

bool LookFromStyle(LayoutRecord& layout, uint32_t style, LookDescription& look) {
    // Reset before anything is read, so on a false return the caller's look holds the defaults and
    // not its earlier contents.
    look = LookDescription{};
    StyleBaseRecord base{};
    base.version = 4;
    if (!GetStyleBase(&layout, style, &base)) return false;
    look.baseWords = {base.faceDistortX, base.faceDistortY};
    look.shadowSoftness = base.shadow_softness;
    look.linked = base.linked ? 1 : 0;
    look.sizeRuleFlag = base.EmbellishmentSizeRule == 1 ? 1 : 0;
    look.kind = base.PainterRampType;
    const uint32_t count = GetFragmentCount(&layout, style);
    if (count == 0) return true;
    std::vector<FragmentRecord> fragments(count);
    for (uint32_t i = 0; i < count; ++i) {
        fragments[i].version = 5;
        static_cast<void>(GetFragment(&layout, style, i, &fragments[i]));
    }
    // The first fragment decides for the whole style: a nonzero annotation there selects reading
    // by annotation, zero selects reading by fragment order.
    if (fragments[0].annotation != 0)
        ReadAnnotated(layout, style, fragments, look);
    else
        ReadPlain(layout, style, fragments, look);
    return true;
}

uint8_t SetDefaultStyleDescription(LayoutRecord* layout, uint32_t style) {
    if (!layout) return 0;
    return WithModuleMutex([&]() -> uint8_t {
        // Read into a local look, so a failed read can't leave the module default half changed.
        LookDescription look;
        if (!LookFromStyle(*layout, style, look)) return 0;
        Module().defaultLook = look;
        return 1;
    });
}

} // namespace restrel
