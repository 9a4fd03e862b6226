// Generated schema classes: the DVD-Audio audio zone: title sets, audio objects, tracks and program chains.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/AudioTitleSetKeys.h"

namespace DravelCore {

// "AOS" nodes (keys: DravelCore::AOSKeys).
class AOSEditorBase : public SchemaEditor {
public:
    // The descriptor is only declared here and defined in the source file, where the child tables
    // are visible. AOSEditor inherits the name and sets its prototype on this same object.
    static const SchemaClass kSchema;
    AOSEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AOSEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Not const, because reaching a missing `ATSS` inserts an empty one. Even a caller that only
    // wants the count, such as AOSEditor::GetATSCount, can therefore change the project tree.
    EditorLocator GetATSSNode() { return GetChildContainer(AOSKeys::ATSS); }
};

// "ATS" nodes (keys: DravelCore::ATSKeys).
class ATSEditorBase : public SchemaEditor {
public:
    // A title set has two child lists, `AOBS` and `PGCS`, and ATSEditor registers an element
    // prototype for both before its own.
    static const SchemaClass kSchema;
    ATSEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ATSEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "AOB" nodes (keys: DravelCore::AOBKeys).
class AOBEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    AOBEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AOBEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "ATrack" nodes (keys: DravelCore::ATrackKeys).
class ATrackEditorBase : public SchemaEditor {
public:
    // Its children are a cell list and a single matrix node, so ATrackEditor registers one list
    // prototype but two child classes.
    static const SchemaClass kSchema;
    ATrackEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit ATrackEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "Index" nodes (keys: DravelCore::IndexKeys).
class IndexEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    IndexEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit IndexEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "DownMixMatrix" nodes (keys: DravelCore::DownMixMatrixKeys).
class DownMixMatrixEditorBase : public SchemaEditor {
public:
    // Tied to its own key group, DownMixMatrixKeys, because the matrix reference is a node beneath
    // the track and not a field of it.
    static const SchemaClass kSchema;
    DownMixMatrixEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit DownMixMatrixEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "APGC" nodes (keys: DravelCore::APGCKeys).
class APGCEditorBase : public SchemaEditor {
public:
    // Chains and audio objects are sibling branches under a title set; nothing in the child tables
    // links a chain to the objects.
    static const SchemaClass kSchema;
    APGCEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit APGCEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "APG" nodes (keys: DravelCore::APGKeys).
class APGEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    APGEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit APGEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "DList" nodes (keys: DravelCore::DListKeys).
class DListEditorBase : public SchemaEditor {
public:
    // The last level of the chain branch: a chain holds programs, and a program holds these
    // entries.
    static const SchemaClass kSchema;
    DListEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit DListEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace DravelCore
