// Highlight parameters of a highlight stream file: one track of (time, highlight) entries.
#pragma once

#include <cstdint>

#include "dvd/schemas/stream/HighlightSchemas.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/AlternateEncodingKeys.h"

namespace Stream {

// ---- "hli_info": one entry of the track, a time in seconds of stream time and its highlight.

class hli_infoEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    hli_infoEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit hli_infoEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Binds the caller's editor to "data" (created when missing; bound to the highlight's keys in
    // an entry bound to its own).
    EditorLocator GetDataNode() { return GetChildTree(hli_infoKeys::data); }
    HLIEditor& GetData(HLIEditor& highlight) {
        highlight = HLIEditor(GetDataNode());
        return highlight;
    }
    // "data" becomes a copy of the editor's node, as one undoable change; an unbound editor clears it.
    void SetData(const EditorBase& highlight) { SetChildTree(hli_infoKeys::data, highlight); }
    // No operation sets it: 0.0 unless a stored document carries another value.
    double GetTime() const { return GetField<StdFieldEditor<double>>(hli_infoKeys::time); }
};

class hli_infoEditor : public hli_infoEditorBase {
public:
    using hli_infoEditorBase::hli_infoEditorBase;
    EditorBase* Clone() const override { return new hli_infoEditor(*this); }
};

// ---- "HLITracks": the entries in list order (element class "hli_info").

class HLITracksEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    HLITracksEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit HLITracksEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The list, created empty when missing.
    EditorArray<hli_infoEditor> GetHLInfo() {
        return EditorArray<hli_infoEditor>(GetChildContainer(HLITracksKeys::HL_Info));
    }
};

class HLITracksEditor : public HLITracksEditorBase {
public:
    using HLITracksEditorBase::HLITracksEditorBase;
    EditorBase* Clone() const override { return new HLITracksEditor(*this); }

    uint32_t GetHLInfoCount();
    // Binds `entry` to the entry at the index and answers it; an index at or past the end raises
    // BadEditorExcept "Not multi-node in container.".
    hli_infoEditor& GetHLInfoAt(uint32_t index, hli_infoEditor& entry);
    // A new entry at the end under the next unique name of "hli_info" (one undoable change), bound
    // into `entry`; answers it.
    hli_infoEditor& AppendHLInfo(hli_infoEditor& entry);
    // Binds `highlight` to the "data" of the first entry, in list order (not time order), whose time
    // is not earlier than `seconds` when both carry the tolerance 1001/60000 s: an entry matches
    // when its time is at least seconds - 2 x tolerance. Unbound when none matches. A probe that is
    // not a number matches nothing, and an entry whose stored time is not a number never matches.
    HLIEditor& FindHLIAt(double seconds, HLIEditor& highlight);
};

// ---- "HLIParams": the highlight parameters of a stream file.

class HLIParamsEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    HLIParamsEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit HLIParamsEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Binds the caller's editor to the track (created when missing).
    EditorLocator GetHLITracksNode() { return GetChildTree(HLIParamsKeys::HLITracks); }
    HLITracksEditor& GetHLITracks(HLITracksEditor& tracks) {
        tracks = HLITracksEditor(GetHLITracksNode());
        return tracks;
    }
};

// The three uses of the track: store a menu's highlight (SetHLI), read it back (GetHLI), find the
// highlight in force at a stream time (FindHLIAt). The first entry is the entry at index 0, or a new
// entry appended when the track is empty (one undoable change).
class HLIParamsEditor : public HLIParamsEditorBase {
public:
    using HLIParamsEditorBase::HLIParamsEditorBase;
    EditorBase* Clone() const override { return new HLIParamsEditor(*this); }

    // FindHLIAt of the track.
    HLIEditor& FindHLIAt(double seconds, HLIEditor& highlight);
    // Binds `highlight` to the "data" of the first entry (created when missing).
    void GetHLI(HLIEditor& highlight);
    // The first entry's "data" becomes a copy of the highlight's tree (an unbound editor clears it).
    void SetHLI(const HLIEditor& highlight);
    // Binds `entry` to the first entry.
    void GetFirstHLInfo(hli_infoEditor& entry);
};

// Stores the prototype of the highlight parameters (an HLIParamsEditor) and nothing below it: the
// track, its entries, their list and the highlight record's classes keep no prototype.
void RegisterHighlightPrototypes();

} // namespace Stream
