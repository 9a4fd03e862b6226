// Descriptors of the generated schema classes: the timed overlays of a track: transitions, text overlays and
// effects.
#include "dvd/model/TrackOverlaySchemas.h"

#include <iterator>

#include "dvd/model/TrackSchemas.h"
#include "dvd/schemas/menu/MenuSchemas.h"

// clang-format off
namespace DravelCore {

namespace {

// Builds the constant descriptors that tell the schema editors which keys and which child nodes
// each overlay class has. A child row gives the key, the kind of child, the descriptor of the
// child's class and an element key, which is null here because these children are all single
// trees, not arrays. Each kSchema then joins a class name, a key group and the begin and end of
// its child table.
constinit const SchemaChild kTLTransitionChildren[] = {
    {&TLTransitionKeys::TLTransitionStream, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kTLFontChildren[] = {
    {&TLFontKeys::FontInfo, SchemaChildKind::Tree, &DravelCore::FontInfoEditorBase::kSchema, nullptr},
};
// The font and shadow descriptors come from MenuCore, while the rectangle and scale use the
// classes described below. A row holds only the address of a descriptor, so the order of
// definition does not matter.
constinit const SchemaChild kFontInfoChildren[] = {
    {&FontInfoKeys::font, SchemaChildKind::Tree, &MenuCore::FontEditorBase::kSchema, nullptr},
    {&FontInfoKeys::FontRect, SchemaChildKind::Tree, &DravelCore::FontRectEditorBase::kSchema, nullptr},
    {&FontInfoKeys::FontScale, SchemaChildKind::Tree, &DravelCore::FontScaleEditorBase::kSchema, nullptr},
    {&FontInfoKeys::shadow, SchemaChildKind::Tree, &MenuCore::ShadowEditorBase::kSchema, nullptr},
};
// Effects and transitions point to the same stream reference descriptor that segments use, so a
// change to that class reaches all three.
constinit const SchemaChild kTLEffectChildren[] = {
    {&TLEffectKeys::EffectStream, SchemaChildKind::Tree, &DravelCore::StreamRefEditorBase::kSchema, nullptr},
};

} // namespace

constinit const SchemaClass TLTransitionEditorBase::kSchema{"DravelCore::TLTransitionEditorBase", &TLTransitionKeys::kGroup,
    std::begin(kTLTransitionChildren), std::end(kTLTransitionChildren)};
constinit const SchemaClass TLFontEditorBase::kSchema{"DravelCore::TLFontEditorBase", &TLFontKeys::kGroup,
    std::begin(kTLFontChildren), std::end(kTLFontChildren)};
constinit const SchemaClass FontInfoEditorBase::kSchema{"DravelCore::FontInfoEditorBase", &FontInfoKeys::kGroup,
    std::begin(kFontInfoChildren), std::end(kFontInfoChildren)};
// A null begin and end form an empty range: this class has fields but no child nodes.
constinit const SchemaClass FontRectEditorBase::kSchema{"DravelCore::FontRectEditorBase", &FontRectKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass FontScaleEditorBase::kSchema{"DravelCore::FontScaleEditorBase", &FontScaleKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass TLEffectEditorBase::kSchema{"DravelCore::TLEffectEditorBase", &TLEffectKeys::kGroup,
    std::begin(kTLEffectChildren), std::end(kTLEffectChildren)};

} // namespace DravelCore
// clang-format on
