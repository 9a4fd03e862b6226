// Generated schema classes: the DVD-Audio still-video set: palette, still-video units, pictures and streams.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/AudioStillVideoKeys.h"

namespace DravelCore {

// "ASVS" nodes (keys: DravelCore::ASVSKeys).
class ASVSEditorBase : public SchemaEditor {
public:
    // One descriptor is shared by every ASVS editor. A derived editor that declares no kSchema of
    // its own reaches this one by its plain name, which is how ASVSEditor::RegisterPrototypes
    // finds it.
    static const SchemaClass kSchema;
    ASVSEditorBase() noexcept : SchemaEditor(kSchema) {}
    // Both constructors pass the same schema; this one also passes the locator of the node to
    // edit, while the default form serves for prototypes.
    explicit ASVSEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "SPPaletteEntry" nodes (keys: DravelCore::SPPaletteEntryKeys).
class SPPaletteEntryEditorBase : public SchemaEditor {
public:
    // The palette entry is the one class here with typed accessors. They share this descriptor's
    // key group, SPPaletteEntryKeys.
    static const SchemaClass kSchema;
    SPPaletteEntryEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SPPaletteEntryEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The value is fetched through the field editor on every call; this class keeps no copy, so a
    // later SetCb needs no cache to be refreshed.
    uint32_t GetCb() const { return GetField<StdFieldEditor<uint32_t>>(SPPaletteEntryKeys::Cb); }
    // No range check is made at this level: SetCb(300) passes 300 on unchanged. A caller that
    // needs a narrower range must enforce it first.
    void SetCb(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SPPaletteEntryKeys::Cb, v); }
    uint32_t GetCr() const { return GetField<StdFieldEditor<uint32_t>>(SPPaletteEntryKeys::Cr); }
    void SetCr(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SPPaletteEntryKeys::Cr, v); }
    uint32_t GetLuminance() const {
        // The template argument fixes how the field is converted, so it has to stay the same as in
        // SetLuminance for a written value to read back alike.
        return GetField<StdFieldEditor<uint32_t>>(SPPaletteEntryKeys::Luminance);
    }
    void SetLuminance(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SPPaletteEntryKeys::Luminance, v); }
};

// "ASVU" nodes (keys: DravelCore::ASVUKeys).
class ASVUEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ASVUEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ASVUEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "ASV" nodes (keys: DravelCore::ASVKeys).
class ASVEditorBase : public SchemaEditor {
public:
    // Its child table names ButtonActionEditorBase's schema as well as the stream schema, so a
    // still depends on descriptors from two schema sets.
    static const SchemaClass kSchema;
    ASVEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ASVEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "ASVStream" nodes (keys: DravelCore::ASVStreamKeys).
class ASVStreamEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    ASVStreamEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ASVStreamEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace DravelCore
