// The control records of a program chain: audio and subpicture stream-control tables, navigation
// control and remote-control override, and their start-up registration.
#pragma once

#include <cstdint>

#include "dvd/model/ProgramChainControlSchemas.h"
#include "dvd/tree/editors/EditorArray.h"

// One entry of a program chain's subpicture stream-control table ("SPStreamControl", elements
// "sctl" of `PGC_SPST_CTLT`).
class SPStreamControlEditor : public DravelCore::SPStreamControlEditorBase {
public:
    SPStreamControlEditor() noexcept = default;
    explicit SPStreamControlEditor(const EditorLocator& locator) : SPStreamControlEditorBase(locator) {}
    EditorBase* Clone() const override { return new SPStreamControlEditor(*this); }

    // Installs a default editor as the "SPStreamControl" prototype.
    static void RegisterPrototypes();
};

// One entry of a program chain's audio stream-control table ("AudStreamControl", elements
// "PGC_AST_CTLT" of `PGC_AST_CTLT`).
class AudStreamControlEditor : public DravelCore::AudStreamControlEditorBase {
public:
    AudStreamControlEditor() noexcept = default;
    explicit AudStreamControlEditor(const EditorLocator& locator) : AudStreamControlEditorBase(locator) {}
    EditorBase* Clone() const override { return new AudStreamControlEditor(*this); }

    // Installs a default editor as the "AudStreamControl" prototype.
    static void RegisterPrototypes();
};

// Which remote-control keys of a program chain follow the project-wide remote commands
// ("GlobalRCOverride"). Only `Root` is read; the other keys are carried as the project file holds them.
class GlobalRCOverrideEditor : public DravelCore::GlobalRCOverrideEditorBase {
public:
    GlobalRCOverrideEditor() noexcept = default;
    explicit GlobalRCOverrideEditor(const EditorLocator& locator) : GlobalRCOverrideEditorBase(locator) {}
    EditorBase* Clone() const override { return new GlobalRCOverrideEditor(*this); }

    // Installs a default editor as the "GlobalRCOverride" prototype.
    static void RegisterPrototypes();
};

// A program chain's navigation control ("NavigationControl", the `PGC_NV_CTL` child): next,
// previous and go-up program chains by node name, playback mode and still time.
class NavigationControlEditor : public DravelCore::NavigationControlEditorBase {
public:
    NavigationControlEditor() noexcept = default;
    explicit NavigationControlEditor(const EditorLocator& locator) : NavigationControlEditorBase(locator) {}
    EditorBase* Clone() const override { return new NavigationControlEditor(*this); }

    // Installs a default editor as the "NavigationControl" prototype.
    static void RegisterPrototypes();
};

// A program chain's audio stream-control table (`PGC_AST_CTLT`). A DVD program chain holds at
// most kMaxEntries audio streams: indexes and counts beyond that are refused with KV_X ('EDer',
// -53000) before anything changes, so that a count read from a damaged project cannot make the
// table grow without bound. Every insertion, erasure and value change is a logged edit; new
// entries are bound to their key table when the program chain is (they stay plain otherwise).
class AudStreamControlArray : public EditorArray<AudStreamControlEditor> {
public:
    static constexpr uint32_t kMaxEntries = 8;

    AudStreamControlArray() noexcept = default;
    explicit AudStreamControlArray(const EditorLocator& locator)
        : EditorArray<AudStreamControlEditor>(locator) {}
    EditorBase* Clone() const override { return new AudStreamControlArray(*this); }

    // A new empty entry at the index (clamped to the count) / at the end; its editor.
    AudStreamControlEditor InsertNewAt(uint32_t index) { return InsertAt(index); }
    AudStreamControlEditor AppendNew() { return Append(); }

    // Exactly `count` entries: empty entries are appended, then entries are erased from the last.
    // Entries below the count keep their values. A count above kMaxEntries is refused.
    void SetCount(uint32_t count);
    // Outputs start at false and 0. For an index below the size, `available` is the entry's
    // AvailabilityFlag and, only when it is true, `stream` its DecodingAudioStreamNumber. Never
    // changes the table.
    void GetControl(uint32_t index, bool& available, uint32_t& stream) const;
    // Appends empty entries up to the index, sets AvailabilityFlag and then the stream number (0
    // when not available). An index not below kMaxEntries is refused.
    void SetControl(uint32_t index, bool available, uint32_t stream);
};

// A program chain's subpicture stream-control table (`PGC_SPST_CTLT`): as the audio table, with at
// most kMaxEntries entries and four stream numbers per entry (4:3, wide, letterbox, pan-scan).
class SPStreamControlArray : public EditorArray<SPStreamControlEditor> {
public:
    static constexpr uint32_t kMaxEntries = 32;

    SPStreamControlArray() noexcept = default;
    explicit SPStreamControlArray(const EditorLocator& locator)
        : EditorArray<SPStreamControlEditor>(locator) {}
    EditorBase* Clone() const override { return new SPStreamControlArray(*this); }

    SPStreamControlEditor InsertNewAt(uint32_t index) { return InsertAt(index); }
    SPStreamControlEditor AppendNew() { return Append(); }

    void SetCount(uint32_t count);
    void GetControl(uint32_t index, bool& available, uint32_t& stream4To3, uint32_t& streamWide,
                    uint32_t& streamLetterbox, uint32_t& streamPanScan) const;
    // The numbers are written in the order 4:3, wide, letterbox, pan-scan.
    void SetControl(uint32_t index, bool available, uint32_t stream4To3, uint32_t streamWide,
                    uint32_t streamLetterbox, uint32_t streamPanScan);
};

namespace PGCControlEditors {
// Start-up registration of a program chain's control records and commands, in this order: the
// remote-control override prototype; AudStreamControlArray for "PGC_AST_CTLT" and the audio entry
// prototype; the navigation-control prototype; ColorPaletteArray for "cp" and the colour-palette
// prototype (ColorPaletteEditor::RegisterPrototypes); SPStreamControlArray for "sctl" and the
// subpicture entry prototype; CommandArray for the "cmd" elements of `PreCommand` and
// `PostCommand`; the command classes (CommandEditor::RegisterPrototypes). Running it again
// replaces each prototype by an equal one.
void RegisterPrototypes();
} // namespace PGCControlEditors
