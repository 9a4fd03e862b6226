// Seeded valid styles for the round trips through the document, what reading them back gives, and the
// parts in which two embellishments differ (for failure messages).
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "title/editing/StyleLayering.h"
#include "title/editing/tests/StyleTesting.h"

namespace style_tests {

using namespace Lumaret::Implementation;

class RandomStyle {
public:
    explicit RandomStyle(uint32_t seed) : random_(seed) {}

    StyleData Make() {
        StyleData d = InitialStyle();
        d.distortX = Real(-100, 100);
        d.distortY = Real(-100, 100);
        Colouring(&d.face, true);
        d.innerCount = uint8_t(Int(0, 12));
        d.depthAngle = Real(0, 360);
        for (EmbellishmentData& e : d.embellishments) {
            if (Int(0, 9) < 3) continue;
            e.excluded = false;
            e.type = Int(0, 2);
            e.on = Int(0, 4) != 0;
            e.off = Int(0, 3) == 0;
            e.size = Eighths(0, 40);
            if (e.type == kDropFaceEmbellishment) {
                e.size = 0.0; // the value conversions store a drop face's size as 0
                e.offset = Real(0, 50);
                e.angle = Real(0, 360);
            }
            Colouring(&e.colouring, false);
        }
        d.shadow.colour = Colour();
        d.shadow.angle = Real(0, 360);
        d.shadow.offset = Real(0, 50);
        d.shadow.softness = Real(0, 100);
        d.shadow.on = Int(0, 1) == 1;
        d.shadow.glow = Int(0, 2) == 0 ? 0.0 : Eighths(0, 100);
        d.linked = Int(0, 1) == 1;
        d.absoluteSizes = Int(0, 1) == 1;
        d.rampDomain = Int(0, 2);
        d.personality = uint32_t(Int(0, 5));
        return d;
    }

private:
    int32_t Int(int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(random_);
    }
    double Real(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random_);
    }
    double Eighths(int low, int high) { return Int(low * 8, high * 8) / 8.0; }
    PackedColour Colour() {
        return PackedColour{uint8_t(Int(0, 255)), uint8_t(Int(0, 255)), uint8_t(Int(0, 255)),
                            uint8_t(Int(0, 255))};
    }
    // A colouring of one kind with its own parameters; the others keep their defaults (the document
    // keeps only the current kind's), their colours anything.
    void Colouring(ShaderData* s, bool face) {
        ShaderDataDefaults(s);
        for (PackedColour& c : s->fourColourRamp) c = Colour();
        s->twoColourRamp.top = Colour();
        s->twoColourRamp.bottom = Colour();
        s->bevel.colour0 = Colour();
        s->bevel.colour1 = Colour();
        s->solidColour = Colour();
        const int32_t kinds[] = {kFourColourRamp, kTwoColourRamp, kTwoColourBevel, kSolidColour};
        s->kind = s->secondKind = kinds[Int(0, 3)];
        if (s->kind == kTwoColourRamp) {
            s->twoColourRamp.angle = Real(0, 360);
            s->twoColourRamp.topPosition = Real(50, 100);
            s->twoColourRamp.bottomPosition = Real(0, 50);
            s->twoColourRamp.cycle = Int(0, 20);
            s->twoColourRamp.classic = Int(0, 1) == 1;
        }
        if (s->kind == kTwoColourBevel) {
            s->bevel.balance = Real(-1, 1);
            s->bevel.tube = Int(0, 1);
            s->bevel.size = face ? Eighths(0, 20) : 0.0; // an embellishment's bevel is as wide as it
            s->bevel.angle = Real(0, 360);
            s->bevel.shining = Real(-1, 1);
            s->bevel.lit = Int(0, 1) == 1;
            s->bevel.shape = Real(-1, 1);
        }
        if (Int(0, 5) == 0) s->kind = Int(0, 1) == 0 ? kPainterZero : kPainterOne;
        s->on = Int(0, 3) != 0;
        s->sheen = SheenData{Int(0, 1) == 1, Colour(), Real(0, 50), Real(0, 360), Real(-50, 50)};
        TextureData& t = s->texture;
        t.compositeRule = uint16_t(Int(0, 4));
        t.invertComposite = Int(0, 1) == 1;
        t.pixelAspect = Real(0.1, 10);
        t.scaleXRule = uint16_t(Int(0, 3));
        t.scaleX = Real(0.001, 32);
        t.scaleYRule = uint16_t(Int(0, 3));
        t.scaleY = Real(0.001, 32);
        t.tileX = Int(0, 1);
        t.tileY = Int(0, 1);
        t.alignXRule = uint16_t(Int(0, 3));
        t.alignXSubRule = uint16_t(Int(0, 2));
        t.xDelta = Int(-100, 100);
        t.alignYRule = uint16_t(Int(0, 3));
        t.alignYSubRule = uint16_t(Int(0, 2));
        t.yDelta = Int(-100, 100);
        t.textureMix = Real(-1, 1);
        t.rampAlphaIsKey = Int(0, 1) == 1;
        t.textureAlphaIsKey = Int(0, 1) == 1;
        t.alphaScale = Real(0, 1);
        t.autoRotate = Int(0, 1) == 1;
        t.autoReflect = Int(0, 1) == 1;
        t.classicTint = Int(0, 1) == 1;
        t.textureOn = Int(0, 1) == 1;
        const std::u16string name = u"/textures/t" + std::u16string(size_t(Int(0, 8)), u'x') + u".png";
        std::copy(name.begin(), name.end(), t.fileName);
    }

    std::mt19937 random_;
};

// What the reading gives back of a valid style: the colourings other than the current one derived
// again from it, painter colourings on, an embellishment's bevel size 0 (as wide as the embellishment),
// a bevel depth, and a bevel edge farther from the face than a depth, read as a two-colour ramp (its
// bevel values lost),
// a drop face's size and an unused embellishment at their first values, the inner count up to the last
// inner embellishment in use, the depth angle at its first value when no depth is written, and the
// personality, which is not stored.
inline StyleData Normalised(const StyleData& in) {
    StyleData x = in;
    const StyleData initial = InitialStyle();
    const int n = std::min<int>(in.innerCount, kEmbellishmentCount);
    double depthSum[kEmbellishmentCount] = {};
    double running = 0.0;
    for (int j = n; j < kEmbellishmentCount; ++j) {
        depthSum[j] = running;
        const EmbellishmentData& e = in.embellishments[j];
        if (e.on && !e.excluded && e.type == kDepthEmbellishment) running += e.size;
    }
    running = 0.0;
    for (int j = n - 1; j >= 0; --j) {
        depthSum[j] = running;
        const EmbellishmentData& e = in.embellishments[j];
        if (e.on && !e.excluded && e.type == kDepthEmbellishment) running += e.size;
    }
    auto colouring = [](ShaderData* s) {
        SpreadColours(s);
        if (s->kind == kPainterZero || s->kind == kPainterOne) s->on = true;
    };
    bool depthWritten = false;
    int lastInner = -1;
    for (int j = 0; j < kEmbellishmentCount; ++j) {
        EmbellishmentData& e = x.embellishments[j];
        if (e.excluded) {
            e = initial.embellishments[j];
            continue;
        }
        if (j < n) lastInner = j;
        const bool bevelToRamp =
            e.type == kDepthEmbellishment || (e.type == kEdgeEmbellishment && depthSum[j] != 0.0);
        if (bevelToRamp && e.colouring.kind == kTwoColourBevel) {
            // Stored as a ramp: the bevel's own values are gone.
            ConvertColouring(&e.colouring, kTwoColourRamp);
            e.colouring.bevel = initial.face.bevel;
        }
        depthWritten = depthWritten || e.type == kDepthEmbellishment;
        if (e.type == kDropFaceEmbellishment) e.size = initial.embellishments[j].size;
        colouring(&e.colouring);
        e.colouring.bevel.size = 0.0;
    }
    colouring(&x.face);
    x.innerCount = uint8_t(lastInner + 1);
    if (!depthWritten) x.depthAngle = initial.depthAngle;
    x.personality = initial.personality;
    return x;
}

// The parts in which two embellishments differ, for the failure message.
inline std::string Differences(const EmbellishmentData& a, const EmbellishmentData& b) {
    std::string out;
    auto note = [&](bool same, const char* name) {
        if (!same) out += std::string(out.empty() ? "" : ", ") + name;
    };
    note(a.size == b.size, "size");
    note(a.offset == b.offset && a.angle == b.angle, "drop offset");
    note(a.type == b.type, "type");
    note(a.on == b.on && a.off == b.off && a.excluded == b.excluded, "existence");
    const ShaderData& x = a.colouring;
    const ShaderData& y = b.colouring;
    note(x.kind == y.kind && x.secondKind == y.secondKind, "kinds");
    note(std::equal(x.fourColourRamp, x.fourColourRamp + 4, y.fourColourRamp), "four-colour ramp");
    note(x.twoColourRamp == y.twoColourRamp, "two-colour ramp");
    note(x.bevel == y.bevel, "bevel");
    note(x.solidColour == y.solidColour, "solid colour");
    note(x.texture == y.texture, "texture");
    note(x.sheen == y.sheen, "sheen");
    note(x.on == y.on, "on");
    return out;
}

} // namespace style_tests
