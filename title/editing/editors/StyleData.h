// The style data: one style's values presented to the property panels as the tree of keyed structures
// under "style data" (distort, face, twelve embellishments, shadow and the style-wide keys), with the
// enumerations and the intersections that write several values at once, built over a StyleValueRecord
// and owned with it by a StyleDataBall.
#pragma once

#include <cstdint>

#include "title/editing/editors/PropertyEditors.h"
#include "title/editing/editors/StyleValues.h"
#include "title/framework/Aggregates.h"
#include "title/framework/NotThreadSafe.h"

namespace Lumaret::Implementation {

// Structure type identifiers of the tree.
inline constexpr int32_t kStyleDataStructureType = 67656;
inline constexpr int32_t kFaceStructureType = 67636;
inline constexpr int32_t kEmbellishmentStructureType = 67626;
inline constexpr int32_t kGeometryStructureType = 67616;
inline constexpr int32_t kEdgeStructureType = 67726;
inline constexpr int32_t kDepthStructureType = 67716;
inline constexpr int32_t kDropFaceStructureType = 67736;
inline constexpr int32_t kShaderStructureType = 67606;
inline constexpr int32_t kColouringStructureType = 67586;
inline constexpr int32_t kFourColourRampStructureType = 67556;
inline constexpr int32_t kTwoColourRampStructureType = 67566;
inline constexpr int32_t kTwoColourBevelStructureType = 67576;
inline constexpr int32_t kSolidColourStructureType = 67581;
inline constexpr int32_t kSheenStructureType = 67536;
inline constexpr int32_t kTextureStructureType = 67546;
inline constexpr int32_t kAutoAlignStructureType = 86576;
inline constexpr int32_t kScalingStructureType = 67676;
inline constexpr int32_t kShadowStructureType = 67646;
inline constexpr int32_t kDistortStructureType = 16;
inline constexpr int32_t kPolarOffsetStructureType = 14; // drop face and shadow offsets
inline constexpr int32_t kSheenPositionStructureType = 17;
inline constexpr int32_t kTextureOffsetStructureType = 15;
inline constexpr int32_t kBevelLightStructureType = 68026;

// Enumerations of the tree; the value in the record is the element's index.
inline constexpr int32_t kEmbellishmentTypeEnumeration = 85576;
inline constexpr int32_t kExistenceEnumeration = 86686;
inline constexpr int32_t kColouringTypeEnumeration = 85566;
inline constexpr int32_t kAutoAlignObjectEnumeration = 86556;
inline constexpr int32_t kAutoAlignRuleEnumeration = 86566;
inline constexpr int32_t kScalingObjectEnumeration = 86586;
inline constexpr int32_t kCompositeRuleEnumeration = 86596;
inline constexpr int32_t kRampDomainEnumeration = 86676;

// What every builder of a part is given: the editor ball that holds what is made, the modified flag
// that every change sets, whether the keys consult change records, and whether only the change
// records are put into their reset state (no structure, enumeration or intersection is made).
struct StyleBuild {
    SuperReferenceBall* ball;
    bool* modified;
    bool withChangeRecords;
    bool valuesOnly;
};

// The whole record: every part below. False when a structure could not be made.
bool BuildStyleValueRecord(SuperReferenceBall* ball, bool* modified, bool withChangeRecords, bool valuesOnly,
                           StyleValueRecord* values);

// The parts, children first.
bool BuildColourValues(const StyleBuild& build, ColourValues* colour);
bool BuildPolarOffset(const StyleBuild& build, PolarOffsetValues* offset, int32_t structureType);
bool BuildFourColourRamp(const StyleBuild& build, FourColourRampValues* ramp);
bool BuildTwoColourRamp(const StyleBuild& build, TwoColourRampValues* ramp);
// In an embellishment's shader "size" cannot be read or written.
bool BuildTwoColourBevel(const StyleBuild& build, TwoColourBevelValues* bevel, bool embellishment);
bool BuildSolidColour(const StyleBuild& build, ShaderValues* shader);
bool BuildColouringValues(const StyleBuild& build, ShaderValues* shader, bool embellishment);
bool BuildSheenValues(const StyleBuild& build, SheenValues* sheen);
bool BuildTextureValues(const StyleBuild& build, TextureValues* texture);
bool BuildShaderValues(const StyleBuild& build, ShaderValues* shader, bool embellishment);
bool BuildFaceValues(const StyleBuild& build, ShaderValues* face);
bool BuildEmbellishmentGeometry(const StyleBuild& build, EmbellishmentValues* embellishment);
bool BuildExistence(const StyleBuild& build, EmbellishmentValues* embellishment);
bool BuildEmbellishmentValues(const StyleBuild& build, EmbellishmentValues* embellishment);
bool BuildDistortValues(const StyleBuild& build, DistortValues* distort);
bool BuildShadowValues(const StyleBuild& build, ShadowValues* shadow);

// Every change record of the record (or of one part) back to {Untouched, 0.0, 1.0}.
void ResetStyleValueRecord(StyleValueRecord* values);
void ResetShaderValues(ShaderValues* shader);
void ResetEmbellishmentValues(EmbellishmentValues* embellishment);

// Owns one style's value record and its modified flag; its count is the editor ball's, and it locks
// not at all (every keyed access runs under the editor ball's lock).
class StyleDataBall final : public AggregateReferenceCount, public NotThreadSafe {
public:
    // Builds the record over the editor ball and loads the initial style into it.
    StyleDataBall(SuperReferenceBall* ball, bool withChangeRecords, bool valuesOnly);
    StyleDataBall(const StyleDataBall&) = delete;
    StyleDataBall& operator=(const StyleDataBall&) = delete;
    ~StyleDataBall() override = default;

    StyleValueRecord* Values() { return &values_; }
    bool* Modified() { return &modified_; }
    // "style data", or null when the tree could not be made (or was built of values only).
    Lumaret::Structure* GetStructure() { return values_.structure; }
    bool Built() const { return built_; }

private:
    StyleValueRecord values_;
    bool modified_ = false;
    bool built_ = false;
};

} // namespace Lumaret::Implementation
