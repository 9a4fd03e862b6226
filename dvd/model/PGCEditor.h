// The hand-written editor of a program chain: its domain, overview and tracks, and the list of the
// project's program chains.
#pragma once

#include <cstdint>

#include "dvd/model/ProgramChainSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

class PGCArray;
class PGCOverviewEditor;
class TrackArray;

// Edits a "PGC" node (an element "pgc" of the project root's `PGC` array). Domain codes are those
// of the `domain` texts: 1 "FP" (first play), 2 "VMGM" (video manager menu), 3 "VTSM" (title-set
// menu), 4 "VTS" (title), 6 "AMGM" (audio manager menu), 7 "AG"; any other text, the empty
// default included, is 5 (no domain).
class PGCEditor : public DravelCore::PGCEditorBase {
public:
    PGCEditor() noexcept = default;
    explicit PGCEditor(const EditorLocator& locator) : PGCEditorBase(locator) {}
    EditorBase* Clone() const override { return new PGCEditor(*this); }

    // The code of the `domain` text.
    int32_t GetDomainType() const;
    // Stores the code's text; 5 and codes outside the table store "" (nothing in a plain node).
    void SetDomainType(int32_t code);
    // Code 1.
    bool IsFirstPlay() const { return GetDomainType() == 1; }
    // Code 2 or 3 (the audio manager menu, 6, is not a menu here).
    bool IsMenu() const;
    // Code 4.
    bool IsTitle() const { return GetDomainType() == 4; }

    // The "overview" child (created when absent, as the child getter does).
    PGCOverviewEditor GetOverview();
    // The track list over the `track` array (created empty when absent).
    TrackArray GetTrackArray();

    // The parent editor as the project's program-chain list; null when the parent is of another
    // class. The editor belongs to the parent node's cache: use it in place, never delete it. A
    // program chain without parent raises std::runtime_error "Tree has no parent.".
    PGCArray* GetParentPGCArray() const;

    // Installs a clone of the editor as the prototype of the program chain class.
    static void SetPrototype(const PGCEditor& prototype);
    // Start-up registration of the program chain's classes: the overview, the track list and the
    // track classes, then the program chain prototype. Running it again replaces each prototype.
    static void RegisterPrototypes();
};

// The program chains of a project (the root's `PGC` array, elements "pgc").
class PGCArray : public EditorArray<PGCEditor> {
public:
    PGCArray() noexcept = default;
    explicit PGCArray(const EditorLocator& locator) : EditorArray<PGCEditor>(locator) {}
    EditorBase* Clone() const override { return new PGCArray(*this); }
};
