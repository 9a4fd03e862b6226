// Styles of a layout: the style table, the caller's records through which settings, fragments and
// painter shader references are read and written, creation, duplication, the two use counts and
// deletion. Every call answers 0 and changes nothing for a null layout or record, an absent style,
// an index or painter number out of range or a use kind other than 0 and 1.
#pragma once

#include <cstdint>

#include "title/document/model/Layout.h"

namespace restrel {

// The caller's settings record (version 4). Booleans are 32-bit words read as non-zero.
struct StyleBaseRecord {
    uint32_t version;
    uint32_t type;
    uint32_t reserved1;
    uint32_t positionDominance;
    int32_t lineGradient;
    uint32_t styleRef; // written by the getter, ignored by the setter
    double faceDistortX;
    double faceDistortY;
    uint8_t reserved2[8];
    uint32_t personality;
    int32_t linked;
    int32_t EmbellishmentSizeRule;
    double shadow_softness;
    uint32_t PainterRampType; // from version 4
};
static_assert(sizeof(StyleBaseRecord) == 80);

// The caller's fragment record (version 5).
struct FragmentRecord {
    uint32_t version;
    double size;
    double offset;
    double angle;
    int32_t ghost;
    int32_t isExtendedShadowFragment;
    uint32_t eFragmentType;
    int32_t fragmentOff;
    uint8_t painterMix[16];
    int32_t annotation;
    int32_t placeHolder;
    uint32_t placeHolderShaderIndex; // from version 5
};
static_assert(sizeof(FragmentRecord) == 80);

struct ShaderRefRecord {
    uint32_t version;
    uint32_t shader;
};

enum StyleUse : uint32_t { kHolderUse = 0, kContentUse = 1 };

uint32_t GetDefaultStyle(LayoutRecord* layout);
uint32_t NextStyle(LayoutRecord* layout, uint32_t id);
uint8_t StyleExists(LayoutRecord* layout, uint32_t id);
uint32_t CreateStyle(LayoutRecord* layout, uint32_t requested);
uint32_t DuplicateStyle(LayoutRecord* layout, uint32_t source);
uint8_t RetainStyle(LayoutRecord* layout, uint32_t id, uint32_t kind);
// 1 exactly when the release deleted the style.
uint8_t ReleaseStyle(LayoutRecord* layout, uint32_t id, uint32_t kind);
uint8_t GetStyleUse(LayoutRecord* layout, uint32_t id, uint8_t* contentUse, uint8_t* holderUse);
uint8_t GetStyleBase(LayoutRecord* layout, uint32_t id, StyleBaseRecord* record);
uint8_t SetStyleBase(LayoutRecord* layout, const StyleBaseRecord* record, uint32_t id);
uint8_t GetShaderRef(LayoutRecord* layout, uint32_t id, int32_t painter, ShaderRefRecord* record);
uint8_t SetShaderRef(LayoutRecord* layout, uint32_t id, int32_t painter, uint32_t shader);
uint32_t GetFragmentCount(LayoutRecord* layout, uint32_t id);
uint8_t GetFragment(LayoutRecord* layout, uint32_t id, uint32_t index, FragmentRecord* record);
uint8_t SetFragment(LayoutRecord* layout, uint32_t id, uint32_t index, const FragmentRecord* record);
uint8_t InsertFragments(LayoutRecord* layout, uint32_t id, uint32_t index, uint32_t count,
                        const FragmentRecord* records);
uint8_t DeleteFragments(LayoutRecord* layout, uint32_t id, uint32_t first, uint32_t end);

// Deletes the style when both its counts are 0: its painter and place-holder shaders go with it.
bool DeleteStyleIfUnused(LayoutRecord& layout, uint32_t id);
// Tells the objects that use the style that it changes (before and after a change).
void PropagateStyleChange(LayoutRecord& layout, uint32_t id);
// A new style from the module's default look, retained once.
uint32_t DefaultStyleFromModuleLook(LayoutRecord& layout);
uint32_t EnsureDefaultStyle(LayoutRecord& layout);
// Copies the settings, fragments and (as new shader copies) the shader references of source.
void CopyStyleBody(LayoutRecord& layout, const StyleRecord& source, StyleRecord& target);

} // namespace restrel
