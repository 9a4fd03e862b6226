// The table records of a layout: styles with their fragments, text descriptions, shaders, textures, and the
// sorted id tables that hold them; the type specification and font description byte records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace restrel {

inline constexpr uint32_t kFirstTableId = 4096;
inline constexpr uint32_t kNoPlaceHolderShader = 0xFFFFFFFFu;

struct Fragment {
    double size = 0.0; // never negative
    double offset = 0.0;
    int32_t ghost = 0;
    int32_t isExtendedShadowFragment = 0;
    uint32_t eFragmentType = 0;
    int32_t fragmentOff = 0;
    std::array<uint8_t, 16> painterMix{};
    int32_t annotation = 0;
    double angle = 0.0;
    uint8_t placeHolder = 0;
    uint32_t placeHolderShaderIndex = kNoPlaceHolderShader;
    bool operator==(const Fragment&) const = default;
};

struct StyleRecord {
    uint32_t holderUses = 0;  // kind 0
    uint32_t contentUses = 0; // kind 1
    uint32_t type = 0;
    uint32_t positionDominance = 0;
    int32_t lineGradient = 0;
    uint32_t id = 0;
    double faceDistortX = 0.0;
    double faceDistortY = 0.0;
    std::array<uint32_t, 16> painterShaders{};
    std::array<uint32_t, 16> placeHolderShaders{};
    uint32_t shadowShader = 0;
    double shadow_softness = 0.0;
    uint32_t personality = 0;
    int32_t EmbellishmentSizeRule = 0;
    int32_t linked = 0;
    uint32_t PainterRampType = 0;
    std::vector<Fragment> fragments;
    bool operator==(const StyleRecord&) const = default;
};

struct TextDescriptionRecord {
    uint32_t holderUses = 0;
    uint32_t contentUses = 0;
    uint32_t id = 0;
    int32_t fontKey = 0;
    double txWidth = 0.0;
    double txHeight = 0.0;
    double txKern = 0.0;
    double baselineShift = 0.0;
    double leading = 0.0;
    double txSlant = 0.0;
    double txSCaps = 0.0;
    uint32_t missingFont = 0; // 1-based index into the missing-font list; 0 when the font was found
    int32_t txUnderline = 0;
    int32_t txSCapsOn = 0;
    int32_t bold = 0;
    int32_t italic = 0;
    uint8_t linked = 0;
    bool operator==(const TextDescriptionRecord&) const = default;
};

struct ColorSpec {
    uint8_t red = 0, green = 0, blue = 0, xpar = 0;
    bool operator==(const ColorSpec&) const = default;
};

// A shader of the layout: how one painter colours what it paints. A blank one has its ramp from 75 to 25,
// a bevel shape of 1, bevel merging and the shader on, everything else 0.
struct ShaderRecord {
    uint32_t reserved[2] = {0, 0};
    uint32_t id = 0;
    uint32_t textureRef = 0;
    uint32_t colorOption = 0;
    double glintSize = 0.0, glintOffset = 0.0, glintAngle = 0.0;
    double rampPosTop = 75.0, rampPosBottom = 25.0, rampAngle = 0.0;
    double bevelBalance = 0.0, bevelSize = 0.0;
    uint32_t rampCycle = 0;
    uint32_t bevelDirection = 0;
    double bevelShape = 1.0, bevelShining = 0.0, bevelAngle = 0.0;
    uint8_t bevelLight = 0, bevelMerge = 1, bevelPipe = 0, sheenOn = 0, shaderOn = 1;
    uint32_t classicStyle = 0;
    uint32_t rampType = 0;
    std::array<ColorSpec, 5> colors{};
    bool operator==(const ShaderRecord&) const = default;
};

// A texture: the image a shader mixes in (a file reference of kind 2) and how it is scaled, aligned and
// tiled. A new one takes the layout's screen aspect as its pixel aspect.
struct TextureRecord {
    uint32_t id = 0;
    uint32_t textureNameRef = 0;
    uint16_t compositeRule = 4;
    uint8_t invertComposite = 0, autoRotate = 1, autoReflect = 0;
    uint32_t scaleXRule = 0;
    double scaleX = 1.0;
    uint32_t scaleYRule = 0;
    double scaleY = 1.0;
    uint8_t tileX = 0, tileY = 0;
    uint32_t alignXRule = 0, alignXSubRule = 0;
    int32_t textureXDelta = 0;
    uint32_t alignYRule = 0, alignYSubRule = 0;
    int32_t textureYDelta = 0;
    double textureMix = 0.0;
    double textureAlphavsKey = 0.0, rampAlphavsKey = 0.0;
    double alphaScale = 1.0; // kept within 0 to 1
    double pixelAspect = 1.0;
    uint8_t classicTint = 0, textureOn = 0;
    bool operator==(const TextureRecord&) const = default;
};

// A table kept sorted ascending by id; an entry counts only when the id stored in the record equals
// its key.
template <typename Record> struct IdTable {
    struct Entry {
        uint32_t key = 0;
        Record record;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;

    Record* Find(uint32_t id) {
        auto at = LowerBound(id);
        return at != entries.end() && at->key == id && at->record.id == id ? &at->record : nullptr;
    }
    typename std::vector<Entry>::iterator LowerBound(uint32_t id) {
        auto at = entries.begin();
        size_t count = entries.size();
        while (count > 0) {
            size_t step = count / 2;
            if ((at + ptrdiff_t(step))->key < id) {
                at += ptrdiff_t(step) + 1;
                count -= step + 1;
            } else {
                count = step;
            }
        }
        return at;
    }
    // Inserts a new record under key unless the key is present; the record, or null when present.
    Record* Insert(uint32_t key) {
        auto at = LowerBound(key);
        if (at != entries.end() && at->key == key) return nullptr;
        return &entries.insert(at, Entry{key, Record{}})->record;
    }
    // The first free id from start upward, wrapping from the top value to 1.
    uint32_t FirstFreeId(uint32_t start) {
        uint32_t c = start;
        auto at = LowerBound(c);
        while (at != entries.end() && at->key == c) {
            if (c == 0xFFFFFFFFu) {
                c = 1;
                at = LowerBound(c);
                continue;
            }
            ++at;
            ++c;
        }
        return c;
    }
    // The first key (id 0) or the key after id; 0 at the end or when id is absent.
    uint32_t Next(uint32_t id) {
        if (id == 0) return entries.empty() ? 0 : entries.front().key;
        auto at = LowerBound(id);
        if (at == entries.end() || at->key != id) return 0;
        ++at;
        return at == entries.end() ? 0 : at->key;
    }
    bool Erase(uint32_t id) {
        auto at = LowerBound(id);
        if (at == entries.end() || at->key != id) return false;
        entries.erase(at);
        return true;
    }
    bool operator==(const IdTable&) const = default;
};

// The caller's type specification: 368 bytes, version 3, read and written field by field.
inline constexpr size_t kTypeSpecSize = 368;
inline constexpr uint32_t kTypeSpecVersion = 3;
inline constexpr size_t kFontPartSize = 288;
namespace typespec {
inline constexpr size_t kSize = 0, kVersion = 4, kWidth = 8, kHeight = 16, kKern = 24, kLeading = 32,
                        kSlant = 40, kSCaps = 48, kUnderline = 56, kSCapsOn = 60, kLinked = 64,
                        kFontMissing = 68, kBaselineShift = 72, kFont = 80;
} // namespace typespec
using TypeSpecBytes = std::array<uint8_t, kTypeSpecSize>;

// A fresh type specification: size 368, version 3, small caps at 75 and everything else 0.
TypeSpecBytes FreshTypeSpec();

// The font description a type specification carries (the first 288 bytes of the font engine's).
namespace fontpart {
inline constexpr size_t kFullName = 8, kFamilyName = 136, kStyleName = 200, kBold = 264, kItalic = 268,
                        kFontType = 276, kKey = 284;
inline constexpr size_t kFullNameUnits = 64, kNameUnits = 32;
} // namespace fontpart

} // namespace restrel
