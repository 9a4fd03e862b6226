// The style calls of a layout.
#include "title/document/model/Styles.h"

#include <algorithm>
#include <cstring>

#include "title/document/model/TableRecords.h"

namespace restrel {

namespace {

// Serves the style calls of the flat interface: creating, duplicating, counting uses, and editing
// a style's base values, shader references and fragments. Each call looks the style up first and
// gives 0 for a null layout or unknown id. Edits run inside change scopes and end in
// NoteStyleEdited, which marks what depends on the style and notes its content change. A style
// lives as long as either of its two use counts is above zero; the release that brings both to
// zero deletes it together with its shaders.
StyleRecord* FindStyle(LayoutRecord* layout, uint32_t id) {
    return layout && id != 0 ? layout->tables.styles.Find(id) : nullptr;
}

// Limits a distortion to -100 to 100: 250 is stored as 100 and -130 as -100, so GetStyleBase may
// return something other than what was set.
double ClampDistortion(double value) {
    if (value > 100.0) return 100.0;
    if (value < -100.0) return -100.0;
    return value;
}

// Maps the caller's painter number to a slot inside the style: -1 is the shadow shader, 0 to 15
// the painter table, 1000 to 1015 the place-holder table, so 1003 is placeHolderShaders[3]. Other
// numbers give null, which callers must check.
uint32_t* PainterSlot(StyleRecord& style, int32_t painter) {
    if (painter == -1) return &style.shadowShader;
    if (painter >= 0 && painter <= 15) return &style.painterShaders[size_t(painter)];
    if (painter >= 1000 && painter <= 1015) return &style.placeHolderShaders[size_t(painter - 1000)];
    return nullptr;
}

// A stored fragment from the caller's record; the place-holder shader index only from version 5.
void StoreFragment(const FragmentRecord& from, Fragment& to) {
    // A negative size is stored as 0; offset and angle are taken as given.
    to.size = from.size < 0.0 ? 0.0 : from.size;
    to.offset = from.offset;
    to.angle = from.angle;
    to.ghost = from.ghost ? 1 : 0;
    to.isExtendedShadowFragment = from.isExtendedShadowFragment ? 1 : 0;
    to.eFragmentType = from.eFragmentType;
    to.fragmentOff = from.fragmentOff ? 1 : 0;
    std::copy(std::begin(from.painterMix), std::end(from.painterMix), to.painterMix.begin());
    to.annotation = from.annotation;
    to.placeHolder = from.placeHolder ? 1 : 0;
    // With an older record an existing fragment keeps its index and a new one keeps its default.
    if (from.version >= 5) to.placeHolderShaderIndex = from.placeHolderShaderIndex;
}

// Expects the caller to have opened its change scopes already, and is called after the new values
// are in place.
void NoteStyleEdited(LayoutRecord& layout, uint32_t id) {
    PropagateStyleChange(layout, id);
    NoteStyleChange(layout, id, kContentChanged);
}

} // namespace

uint32_t GetDefaultStyle(LayoutRecord* layout) {
    return layout ? layout->tables.defaultStyle : 0;
}

uint32_t NextStyle(LayoutRecord* layout, uint32_t id) {
    return layout ? layout->tables.styles.Next(id) : 0;
}

uint8_t StyleExists(LayoutRecord* layout, uint32_t id) {
    return FindStyle(layout, id) ? 1 : 0;
}

uint32_t CreateStyle(LayoutRecord* layout, uint32_t requested) {
    if (!layout) return 0;
    IdTable<StyleRecord>& table = layout->tables.styles;
    uint32_t id = 0;
    if (requested != 0) {
        // A null here leaves id at 0, which sends the call on to the free-id search, so the result
        // may differ from the id requested.
        if (StyleRecord* made = table.Insert(requested)) {
            if (made->id == 0) made->id = requested;
            id = requested;
        }
    }
    if (id == 0) {
        id = table.FirstFreeId(kFirstTableId);
        StyleRecord* made = table.Insert(id);
        // A record with an id of its own is already a style; giving up keeps it intact.
        if (!made || made->id != 0) return 0;
        made->id = id;
    }
    // No use is added: a new style has to be retained by its user, as DuplicateStyle does below.
    NotificationScope scope(*layout);
    NoteStyleChange(*layout, id, kCreated);
    return id;
}

uint32_t DuplicateStyle(LayoutRecord* layout, uint32_t source) {
    if (!layout) return 0;
    // Opened before the new style is made, so the notes for its creation and its first use fall
    // within one outer scope.
    NotificationScope scope(*layout);
    if (!FindStyle(layout, source)) return 0;
    const uint32_t id = CreateStyle(layout, 0);
    if (id == 0) return 0;
    // The table may have moved as the new style went in: the source is looked up again.
    const StyleRecord copy = *FindStyle(layout, source);
    // The source is passed as a copy and the target is looked up after the insertion, so neither
    // refers to an entry's old place. Copying the body inserts shaders and textures but no styles,
    // which keeps the target valid throughout.
    CopyStyleBody(*layout, copy, *FindStyle(layout, id));
    // The copy is handed over with one content use already counted, which the caller gives back
    // through ReleaseStyle with the same kind.
    static_cast<void>(RetainStyle(layout, id, kContentUse));
    return id;
}

uint8_t RetainStyle(LayoutRecord* layout, uint32_t id, uint32_t kind) {
    StyleRecord* style = FindStyle(layout, id);
    // Only kinds 0 and 1 exist; without this test a larger number would be counted as a content
    // use.
    if (!style || kind > 1) return 0;
    NotificationScope scope(*layout);
    ++(kind == kHolderUse ? style->holderUses : style->contentUses);
    NoteStyleChange(*layout, id, kUseAdded);
    return 1;
}

// The result tells whether the style was deleted, not whether the release succeeded: 0 also comes
// back when other uses remain.
uint8_t ReleaseStyle(LayoutRecord* layout, uint32_t id, uint32_t kind) {
    StyleRecord* style = FindStyle(layout, id);
    if (!style || kind > 1) return 0;
    NotificationScope scope(*layout);
    uint32_t& count = kind == kHolderUse ? style->holderUses : style->contentUses;
    // Takes off at most what is there: 3 becomes 2, and 0 stays 0 instead of wrapping to the
    // largest value.
    count -= std::min(count, 1u);
    // After this call the style and the count reference may be gone, so only the id is used from
    // here on.
    const bool deleted = DeleteStyleIfUnused(*layout, id);
    // Noted whether or not the style survived; for a deleted one it follows the deletion note.
    NoteStyleChange(*layout, id, kUseDropped);
    return deleted ? 1 : 0;
}

uint8_t GetStyleUse(LayoutRecord* layout, uint32_t id, uint8_t* contentUse, uint8_t* holderUse) {
    const StyleRecord* style = FindStyle(layout, id);
    // Both outputs are required, and neither is written when the call fails.
    if (!style || !contentUse || !holderUse) return 0;
    *contentUse = style->contentUses != 0 ? 1 : 0;
    *holderUse = style->holderUses != 0 ? 1 : 0;
    return 1;
}

uint8_t GetStyleBase(LayoutRecord* layout, uint32_t id, StyleBaseRecord* record) {
    const StyleRecord* style = FindStyle(layout, id);
    if (!style || !record) return 0;
    record->type = style->type;
    record->positionDominance = style->positionDominance;
    record->lineGradient = style->lineGradient ? 1 : 0;
    record->styleRef = style->id;
    record->faceDistortX = style->faceDistortX;
    record->faceDistortY = style->faceDistortY;
    record->personality = style->personality;
    record->linked = style->linked;
    record->EmbellishmentSizeRule = style->EmbellishmentSizeRule;
    record->shadow_softness = style->shadow_softness;
    // The caller sets the version beforehand; an older record has no room for this field.
    if (record->version >= 4) record->PainterRampType = style->PainterRampType;
    return 1;
}

uint8_t SetStyleBase(LayoutRecord* layout, const StyleBaseRecord* record, uint32_t id) {
    StyleRecord* style = FindStyle(layout, id);
    if (!style || !record) return 0;
    ChangeScopes scopes(*layout);
    // Propagated here with the old values still in place and again by NoteStyleEdited with the new
    // ones, so dependents are marked for both states.
    PropagateStyleChange(*layout, id);
    style->type = record->type;
    style->positionDominance = record->positionDominance;
    style->lineGradient = record->lineGradient ? 1 : 0;
    style->faceDistortX = ClampDistortion(record->faceDistortX);
    style->faceDistortY = ClampDistortion(record->faceDistortY);
    style->personality = record->personality;
    style->linked = record->linked;
    style->EmbellishmentSizeRule = record->EmbellishmentSizeRule;
    style->shadow_softness = record->shadow_softness;
    if (record->version >= 4) style->PainterRampType = record->PainterRampType;
    NoteStyleEdited(*layout, id);
    return 1;
}

uint8_t GetShaderRef(LayoutRecord* layout, uint32_t id, int32_t painter, ShaderRefRecord* record) {
    StyleRecord* style = FindStyle(layout, id);
    if (!style || !record) return 0;
    const uint32_t* slot = PainterSlot(*style, painter);
    if (!slot) return 0;
    // An empty slot is a success too: the call returns 1 and stores 0.
    record->shader = *slot;
    return 1;
}

// Painters 0 and 1 belong to the glyph rasteriser: their references are read but never written.
uint8_t SetShaderRef(LayoutRecord* layout, uint32_t id, int32_t painter, uint32_t shader) {
    StyleRecord* style = FindStyle(layout, id);
    if (!style || painter == 0 || painter == 1) return 0;
    uint32_t* slot = PainterSlot(*style, painter);
    if (!slot) return 0;
    ChangeScopes scopes(*layout);
    const uint32_t old = *slot;
    *slot = shader;
    // A style owns its shaders, so the replaced one is deleted with its reference. Setting the
    // same id again must not delete the shader still in use.
    if (old != 0 && old != shader) DeleteShader(*layout, old);
    NoteShaderChange(*layout, shader, kUseAdded);
    NoteStyleEdited(*layout, id);
    return 1;
}

// 0 means either a style without fragments or no such style; StyleExists tells them apart.
uint32_t GetFragmentCount(LayoutRecord* layout, uint32_t id) {
    const StyleRecord* style = FindStyle(layout, id);
    return style ? uint32_t(style->fragments.size()) : 0;
}

uint8_t GetFragment(LayoutRecord* layout, uint32_t id, uint32_t index, FragmentRecord* record) {
    const StyleRecord* style = FindStyle(layout, id);
    if (!style || !record || index >= style->fragments.size()) return 0;
    const Fragment& from = style->fragments[index];
    record->size = from.size;
    record->offset = from.offset;
    record->angle = from.angle;
    record->ghost = from.ghost;
    record->isExtendedShadowFragment = from.isExtendedShadowFragment;
    record->eFragmentType = from.eFragmentType;
    record->fragmentOff = from.fragmentOff;
    std::copy(from.painterMix.begin(), from.painterMix.end(), std::begin(record->painterMix));
    record->annotation = from.annotation;
    record->placeHolder = from.placeHolder;
    if (record->version >= 5) record->placeHolderShaderIndex = from.placeHolderShaderIndex;
    return 1;
}

uint8_t SetFragment(LayoutRecord* layout, uint32_t id, uint32_t index, const FragmentRecord* record) {
    StyleRecord* style = FindStyle(layout, id);
    if (!style || !record) return 0;
    ChangeScopes scopes(*layout);
    PropagateStyleChange(*layout, id);
    // An index past the end extends the list: with 2 fragments, index 5 makes it 6 long and leaves
    // 2 to 4 as defaults.
    if (index >= style->fragments.size()) style->fragments.resize(size_t(index) + 1);
    StoreFragment(*record, style->fragments[index]);
    NoteStyleEdited(*layout, id);
    return 1;
}

uint8_t InsertFragments(LayoutRecord* layout, uint32_t id, uint32_t index, uint32_t count,
                        const FragmentRecord* records) {
    StyleRecord* style = FindStyle(layout, id);
    // The index must name an existing fragment, since the new ones go in front of it. Appending,
    // or filling an empty list, goes through SetFragment.
    if (!style || !records || index >= style->fragments.size()) return 0;
    ChangeScopes scopes(*layout);
    PropagateStyleChange(*layout, id);
    // All records are converted first and go in with one insertion, so the existing fragments are
    // shifted once and the new ones keep the caller's order.
    std::vector<Fragment> made(count);
    for (uint32_t i = 0; i < count; ++i) StoreFragment(records[i], made[i]);
    style->fragments.insert(style->fragments.begin() + ptrdiff_t(index), made.begin(), made.end());
    NoteStyleEdited(*layout, id);
    return 1;
}

// The range excludes its end: first 1 and end 3 of five fragments removes 1 and 2. An empty range
// removes nothing yet still counts as an edit and returns 1.
uint8_t DeleteFragments(LayoutRecord* layout, uint32_t id, uint32_t first, uint32_t end) {
    StyleRecord* style = FindStyle(layout, id);
    if (!style || end < first || end > style->fragments.size()) return 0;
    ChangeScopes scopes(*layout);
    PropagateStyleChange(*layout, id);
    style->fragments.erase(style->fragments.begin() + ptrdiff_t(first),
                           style->fragments.begin() + ptrdiff_t(end));
    NoteStyleEdited(*layout, id);
    return 1;
}

uint32_t EnsureDefaultStyle(LayoutRecord& layout) {
    if (const StyleRecord* style = FindStyle(&layout, layout.tables.defaultStyle)) {
        // An unlinked default is copied, so the caller gets a style of its own; a linked one is
        // shared. Either way the caller ends up with one content use, since DuplicateStyle has
        // already counted its own.
        if (style->linked == 0) return DuplicateStyle(&layout, layout.tables.defaultStyle);
        static_cast<void>(RetainStyle(&layout, layout.tables.defaultStyle, kContentUse));
        return layout.tables.defaultStyle;
    }
    // Reached when the layout names no default style or the one it names is not in the table.
    return DefaultStyleFromModuleLook(layout);
}

} // namespace restrel
