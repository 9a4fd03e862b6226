// Subpicture, highlight and subtitle parameter nodes, chapter points and the tape list of older
// session files.
#pragma once

#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/LegacyMapOverlayKeys.h"
#include "dvd/vocabulary/LegacySessionFileKeys.h"

namespace OldStreams {

// Inner nodes of the parameter trees and of the tape list: key tables, bindings and child
// factories, no editor classes. The tape list's and the chapter points' tables are bound to no
// stored node (those nodes stay dynamic): the session file's rows give them no class.
extern const SchemaClass kSPUTracksSchema;
extern const SchemaClass kSPUDataSchema;
extern const SchemaClass kSPUColorSchema;
extern const SchemaClass kSPUContrastSchema;
extern const SchemaClass kSPUDisplayAreaSchema;
extern const SchemaClass kSPUImageOffsetSchema;
extern const SchemaClass kHLITracksSchema;
extern const SchemaClass kHLIInfoSchema;
extern const SchemaClass kOGTAreaSchema;
extern const SchemaClass kOGTYCbCrMixSchema;
extern const SchemaClass kOGTRectSchema;
extern const SchemaClass kTapeListSchema;
extern const SchemaClass kTapeSchema;
extern const SchemaClass kCPNameSchema;
extern const SchemaClass kCPTimeSchema;

// "SPUParams" (subpicture: "H_Size" 720 when absent), "HLIParams" (highlight), "OGTParams"
// (subtitle: "H_Size" 704, "clear_page_falg" true when absent). No field accessors: the upgrade
// copies these subtrees whole.
class SPUParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SPUParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SPUParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

class HLIParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    HLIParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit HLIParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

class OGTParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    OGTParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit OGTParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

class SPUParamsEditor : public SPUParamsEditorBase {
public:
    using SPUParamsEditorBase::SPUParamsEditorBase;
    EditorBase* Clone() const override { return new SPUParamsEditor(*this); }
};

class HLIParamsEditor : public HLIParamsEditorBase {
public:
    using HLIParamsEditorBase::HLIParamsEditorBase;
    EditorBase* Clone() const override { return new HLIParamsEditor(*this); }
};

class OGTParamsEditor : public OGTParamsEditorBase {
public:
    using OGTParamsEditorBase::OGTParamsEditorBase;
    EditorBase* Clone() const override { return new OGTParamsEditor(*this); }
};

// One chapter point ("cp" elements of a stream record's "ChapterPoints"). Its table is kept under
// another name than kSchema so that new elements stay dynamic.
class ChapterPointEditor : public SchemaEditor {
public:
    static const SchemaClass kTable;
    ChapterPointEditor() noexcept : SchemaEditor(kTable) {}
    explicit ChapterPointEditor(const EditorLocator& locator) : SchemaEditor(kTable, locator) {}
    EditorBase* Clone() const override { return new ChapterPointEditor(*this); }
};

class ChapterPointArray : public EditorArray<ChapterPointEditor> {
public:
    ChapterPointArray() noexcept = default;
    explicit ChapterPointArray(const EditorLocator& locator) : EditorArray<ChapterPointEditor>(locator) {}
    EditorBase* Clone() const override { return new ChapterPointArray(*this); }
};

} // namespace OldStreams
