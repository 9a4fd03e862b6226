// Generated schema classes: the timed overlays of a track: transitions, text overlays and effects.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/TrackOverlayKeys.h"

namespace DravelCore {

// "TLTransition" nodes (keys: DravelCore::TLTransitionKeys).
class TLTransitionEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TLTransitionEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TLTransitionEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "TLFont" nodes (keys: DravelCore::TLFontKeys).
class TLFontEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TLFontEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TLFontEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "FontInfo" nodes (keys: DravelCore::FontInfoKeys).
class FontInfoEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    FontInfoEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit FontInfoEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "FontRect" nodes (keys: DravelCore::FontRectKeys).
class FontRectEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    FontRectEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit FontRectEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "FontScale" nodes (keys: DravelCore::FontScaleKeys).
class FontScaleEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    FontScaleEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit FontScaleEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "TLEffect" nodes (keys: DravelCore::TLEffectKeys).
class TLEffectEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TLEffectEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TLEffectEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace DravelCore
