// Editors of the DVD-Audio title sets: audio objects with their tracks, cells and down-mix matrix
// references, and audio program chains with their programs and display lists.
//
// These nodes are carried in the project file, bound to their key tables and kept unchanged through
// reading and writing; no operation reads their keys, so the editors add nothing to their schema
// classes but their registration.
#pragma once

#include "dvd/model/AudioTitleSetSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

// A cell of an audio track (elements "idx" of a track's `CELLS`).
class IndexEditor : public DravelCore::IndexEditorBase {
public:
    IndexEditor() noexcept = default;
    explicit IndexEditor(const EditorLocator& locator) : IndexEditorBase(locator) {}
    EditorBase* Clone() const override { return new IndexEditor(*this); }

    // Start-up: a default editor becomes the Index prototype.
    static void RegisterPrototypes();
};

// The down-mix matrix reference of an audio track (its `DownMixMatrix` tree): a matrix number only.
class DownMixMatrixEditor : public DravelCore::DownMixMatrixEditorBase {
public:
    DownMixMatrixEditor() noexcept = default;
    explicit DownMixMatrixEditor(const EditorLocator& locator) : DownMixMatrixEditorBase(locator) {}
    EditorBase* Clone() const override { return new DownMixMatrixEditor(*this); }

    // Start-up: a default editor becomes the DownMixMatrix prototype.
    static void RegisterPrototypes();
};

// A track of an audio object (elements "atrk" of an object's `PGS`).
class ATrackEditor : public DravelCore::ATrackEditorBase {
public:
    ATrackEditor() noexcept = default;
    explicit ATrackEditor(const EditorLocator& locator) : ATrackEditorBase(locator) {}
    EditorBase* Clone() const override { return new ATrackEditor(*this); }

    // Start-up, in this order: the cell list for "idx", the cell prototype, the down-mix matrix
    // prototype, then a default ATrackEditor as the ATrack prototype.
    static void RegisterPrototypes();
};

// An audio object of a title set (elements "aob" of the set's `AOBS`).
class AOBEditor : public DravelCore::AOBEditorBase {
public:
    AOBEditor() noexcept = default;
    explicit AOBEditor(const EditorLocator& locator) : AOBEditorBase(locator) {}
    EditorBase* Clone() const override { return new AOBEditor(*this); }

    // Start-up: the track list for "atrk", the track registrations, then the AOB prototype.
    static void RegisterPrototypes();
};

// A display list entry of an audio program (elements "dlist" of a program's `DLIST`).
class DListEditor : public DravelCore::DListEditorBase {
public:
    DListEditor() noexcept = default;
    explicit DListEditor(const EditorLocator& locator) : DListEditorBase(locator) {}
    EditorBase* Clone() const override { return new DListEditor(*this); }

    // Start-up: a default editor becomes the DList prototype.
    static void RegisterPrototypes();
};

// A program of an audio program chain (elements "apg" of a chain's `PGS`).
class APGEditor : public DravelCore::APGEditorBase {
public:
    APGEditor() noexcept = default;
    explicit APGEditor(const EditorLocator& locator) : APGEditorBase(locator) {}
    EditorBase* Clone() const override { return new APGEditor(*this); }

    // Start-up: the display list for "dlist", the DList prototype, then the APG prototype.
    static void RegisterPrototypes();
};

// An audio program chain of a title set (elements "apgc" of the set's `PGCS`).
class APGCEditor : public DravelCore::APGCEditorBase {
public:
    APGCEditor() noexcept = default;
    explicit APGCEditor(const EditorLocator& locator) : APGCEditorBase(locator) {}
    EditorBase* Clone() const override { return new APGCEditor(*this); }

    // Start-up: the program list for "apg", the program registrations, then the APGC prototype.
    static void RegisterPrototypes();
};

// An audio title set (elements "ats" of the audio zone's `ATSS`).
class ATSEditor : public DravelCore::ATSEditorBase {
public:
    ATSEditor() noexcept = default;
    explicit ATSEditor(const EditorLocator& locator) : ATSEditorBase(locator) {}
    EditorBase* Clone() const override { return new ATSEditor(*this); }

    // Start-up, in this order: the object list for "aob", the object registrations, the chain list
    // for "apgc", the chain registrations, then a default ATSEditor as the ATS prototype. Running it
    // again replaces each one.
    static void RegisterPrototypes();
};

// The audio zone's title sets.
class ATSArray : public EditorArray<ATSEditor> {
public:
    ATSArray() noexcept = default;
    explicit ATSArray(const EditorLocator& locator) : EditorArray<ATSEditor>(locator) {}
    EditorBase* Clone() const override { return new ATSArray(*this); }
};
