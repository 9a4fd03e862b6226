// Schema classes of the data-only records of a stream file: metadata texts, overlay graphics
// parameters, still parameters, scene lists and tape lists.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/TapeListKeys.h"

namespace Stream {

// ---- Metadata: every key a 16-bit text with the empty default, reached by generic field access.

class EditableMetaDataEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    EditableMetaDataEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit EditableMetaDataEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

class StaticMetaDataEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    StaticMetaDataEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit StaticMetaDataEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

class EditableMetaDataEditor : public EditableMetaDataEditorBase {
public:
    using EditableMetaDataEditorBase::EditableMetaDataEditorBase;
    EditorBase* Clone() const override { return new EditableMetaDataEditor(*this); }
};

class StaticMetaDataEditor : public StaticMetaDataEditorBase {
public:
    using StaticMetaDataEditorBase::StaticMetaDataEditorBase;
    EditorBase* Clone() const override { return new StaticMetaDataEditor(*this); }
};

// "MetaData" nodes: the user's texts and the texts read from the asset file.
class MetaDataEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MetaDataEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MetaDataEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetEditableMetaDataNode();
    EditorLocator GetStaticMetaDataNode();
    EditableMetaDataEditor& GetEditableMetaData(EditableMetaDataEditor& texts) {
        texts = EditableMetaDataEditor(GetEditableMetaDataNode());
        return texts;
    }
    StaticMetaDataEditor& GetStaticMetaData(StaticMetaDataEditor& texts) {
        texts = StaticMetaDataEditor(GetStaticMetaDataNode());
        return texts;
    }
};

class MetaDataEditor : public MetaDataEditorBase {
public:
    using MetaDataEditorBase::MetaDataEditorBase;
    EditorBase* Clone() const override { return new MetaDataEditor(*this); }
};

// ---- Overlay graphics parameters: data only, reached by generic field access.

// "YCbCrMix" (the four colours of an area) and "Rect" (an area's rectangle): descriptors without
// editor classes; no prototype is registered, so their factories answer null.
struct YCbCrMixSchema {
    static const SchemaClass kSchema;
};
struct OGTRectSchema {
    static const SchemaClass kSchema;
};

// "Area" nodes: one display area with its rectangle and four colours.
class AreaEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    AreaEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AreaEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

class AreaEditor : public AreaEditorBase {
public:
    using AreaEditorBase::AreaEditorBase;
    EditorBase* Clone() const override { return new AreaEditor(*this); }
};

// "OGTParams" nodes: an overlay-graphics page and its display areas.
class OGTParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    OGTParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit OGTParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorArray<AreaEditor> GetAreas();
};

class OGTParamsEditor : public OGTParamsEditorBase {
public:
    using OGTParamsEditorBase::OGTParamsEditorBase;
    EditorBase* Clone() const override { return new OGTParamsEditor(*this); }
};

// ---- Still parameters: no keys. The node is never bound: binding over the empty key table keeps
// it a dynamic container with whatever children a file gives it.

class StillParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    StillParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit StillParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

class StillParamsEditor : public StillParamsEditorBase {
public:
    using StillParamsEditorBase::StillParamsEditorBase;
    EditorBase* Clone() const override { return new StillParamsEditor(*this); }
};

// ---- Scene lists: data only.

// "SceneList" and "SceneDetector": descriptors without editor classes or prototypes.
struct SceneListSchema {
    static const SchemaClass kSchema;
};
struct SceneDetectorSchema {
    static const SchemaClass kSchema;
};

// "Scene" nodes: time, type and ranking of one scene.
class SceneEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SceneEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SceneEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

class SceneEditor : public SceneEditorBase {
public:
    using SceneEditorBase::SceneEditorBase;
    EditorBase* Clone() const override { return new SceneEditor(*this); }
};

// ---- Tape lists: read-only accessors; no prototype of this schema is ever registered.

// "CPName" and "CPTime" (a tape's chapter names and times): descriptors without editor classes.
struct CPNameSchema {
    static const SchemaClass kSchema;
};
struct CPTimeSchema {
    static const SchemaClass kSchema;
};

// "Tape" nodes: one tape with its name, first and last timecode texts and chapters.
class TapeEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TapeEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TapeEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    std::string GetTapeEnd() const { return GetField<StdFieldEditor<std::string>>(TapeKeys::TapeEnd); }
    std::string GetTapeName() const { return GetField<StdFieldEditor<std::string>>(TapeKeys::TapeName); }
    std::string GetTapeStart() const { return GetField<StdFieldEditor<std::string>>(TapeKeys::TapeStart); }
};

class TapeEditor : public TapeEditorBase {
public:
    using TapeEditorBase::TapeEditorBase;
    EditorBase* Clone() const override { return new TapeEditor(*this); }
};

// "TapeList" nodes: the tapes and the timecode format of all their texts.
class TapeListEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TapeListEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TapeListEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    uint32_t GetTCFormat() const { return GetField<StdFieldEditor<uint32_t>>(TapeListKeys::TCFormat); }

    EditorArray<TapeEditor> GetTapes();
};

class TapeListEditor : public TapeListEditorBase {
public:
    using TapeListEditorBase::TapeListEditorBase;
    EditorBase* Clone() const override { return new TapeListEditor(*this); }

    // Binds `tape` to the tape at the index; an index at or past the end raises BadEditorExcept
    // "Not multi-node in container.".
    TapeEditor& GetTapeAt(uint32_t index, TapeEditor& tape);
};

// Stores the prototypes of these records (metadata, overlay areas, still parameters, scenes).
void RegisterStreamRecordPrototypes();

} // namespace Stream
