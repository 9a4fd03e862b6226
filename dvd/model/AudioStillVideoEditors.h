// Editors of the DVD-Audio still-video set: its subpicture palette, still-video units, stills and
// their picture streams.
//
// These nodes are carried in the project file, bound to their key tables and kept unchanged through
// reading and writing; no operation reads their keys, so the editors add nothing to their schema
// classes but their registration.
#pragma once

#include "dvd/model/AudioStillVideoSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

// A subpicture palette colour of the set (elements "plt" of `ASVOBS_SP_PLT`). No list prototype is
// registered for "plt": the factory gives null for the palette list itself.
class SPPaletteEntryEditor : public DravelCore::SPPaletteEntryEditorBase {
public:
    SPPaletteEntryEditor() noexcept = default;
    explicit SPPaletteEntryEditor(const EditorLocator& locator) : SPPaletteEntryEditorBase(locator) {}
    EditorBase* Clone() const override { return new SPPaletteEntryEditor(*this); }

    // Start-up: a default editor becomes the SPPaletteEntry prototype.
    static void RegisterPrototypes();
};

// A picture stream of a still (elements "asvsm" of a still's `stream`).
class ASVStreamEditor : public DravelCore::ASVStreamEditorBase {
public:
    ASVStreamEditor() noexcept = default;
    explicit ASVStreamEditor(const EditorLocator& locator) : ASVStreamEditorBase(locator) {}
    EditorBase* Clone() const override { return new ASVStreamEditor(*this); }

    // Start-up: a default editor becomes the ASVStream prototype.
    static void RegisterPrototypes();
};

// A still of a unit (elements "asv" of a unit's `ASV`), with its button events and streams.
class ASVEditor : public DravelCore::ASVEditorBase {
public:
    ASVEditor() noexcept = default;
    explicit ASVEditor(const EditorLocator& locator) : ASVEditorBase(locator) {}
    EditorBase* Clone() const override { return new ASVEditor(*this); }

    // Start-up, in this order: the button-action list for "btn", the button-action registrations,
    // the stream list for "asvsm", the ASVStream prototype, then the ASV prototype.
    static void RegisterPrototypes();
};

// A still-video unit (elements "asvu" of the set's `ASVU`).
class ASVUEditor : public DravelCore::ASVUEditorBase {
public:
    ASVUEditor() noexcept = default;
    explicit ASVUEditor(const EditorLocator& locator) : ASVUEditorBase(locator) {}
    EditorBase* Clone() const override { return new ASVUEditor(*this); }

    // Start-up: the still list for "asv", the still registrations, then the ASVU prototype.
    static void RegisterPrototypes();
};

// The audio zone's still-video set (its `ASVS` tree).
class ASVSEditor : public DravelCore::ASVSEditorBase {
public:
    ASVSEditor() noexcept = default;
    explicit ASVSEditor(const EditorLocator& locator) : ASVSEditorBase(locator) {}
    EditorBase* Clone() const override { return new ASVSEditor(*this); }

    // Start-up, in this order: the SPPaletteEntry prototype, the unit list for "asvu", the unit
    // registrations, then a default ASVSEditor as the ASVS prototype. Running it again replaces
    // each one.
    static void RegisterPrototypes();
};
