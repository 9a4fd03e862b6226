// Editors of a project's (S)VCD description ("SVCD"): the disc node and the editors of its tracks,
// entry points, list-ID table, volume start times and play and selection lists.
//
// The SVCD subtree is derived data: the (S)VCD build replaces it each time (ReplaceForBuild) and
// fills it again. The element editors add nothing to their schema classes but Clone; a list editor
// (EditorArray<X>) hands out elements bound to X's key table (flags 0) when the list's owner is
// bound, and the member BindSchema(flags) of every schema editor binds an editor's own node.
#pragma once

#include "dvd/model/SvcdModelSchemas.h"
#include "dvd/model/SvcdTrackListSchemas.h"

class DREditor;

// One entry of the list-ID offset table (elements "ListID" of `SVCDLot`).
class ListIDEditor : public DravelCore::ListIDEditorBase {
public:
    ListIDEditor() noexcept = default;
    explicit ListIDEditor(const EditorLocator& locator) : ListIDEditorBase(locator) {}
    EditorBase* Clone() const override { return new ListIDEditor(*this); }
};

// One volume start time (elements "VST" of `VolumeStartTimes`).
class VSTEditor : public DravelCore::VSTEditorBase {
public:
    VSTEditor() noexcept = default;
    explicit VSTEditor(const EditorLocator& locator) : VSTEditorBase(locator) {}
    EditorBase* Clone() const override { return new VSTEditor(*this); }
};

// An AV track or segment play item of the disc (elements "SVCDTrack" of `SVCDTracks`).
class SVCDTrackEditor : public DravelCore::SVCDTrackEditorBase {
public:
    SVCDTrackEditor() noexcept = default;
    explicit SVCDTrackEditor(const EditorLocator& locator) : SVCDTrackEditorBase(locator) {}
    EditorBase* Clone() const override { return new SVCDTrackEditor(*this); }
};

// One elementary-stream track of an SVCD track (elements "AVTrack" of `AVTracks`).
class AVTrackEditor : public DravelCore::AVTrackEditorBase {
public:
    AVTrackEditor() noexcept = default;
    explicit AVTrackEditor(const EditorLocator& locator) : AVTrackEditorBase(locator) {}
    EditorBase* Clone() const override { return new AVTrackEditor(*this); }
};

// The byte count of one source segment of an elementary stream (elements "EStream" of `EStreams`).
class EStreamEditor : public DravelCore::EStreamEditorBase {
public:
    EStreamEditor() noexcept = default;
    explicit EStreamEditor(const EditorLocator& locator) : EStreamEditorBase(locator) {}
    EditorBase* Clone() const override { return new EStreamEditor(*this); }
};

// An entry point of an SVCD track (elements "EP" of `EntryPoints`).
class EPEditor : public DravelCore::EPEditorBase {
public:
    EPEditor() noexcept = default;
    explicit EPEditor(const EditorLocator& locator) : EPEditorBase(locator) {}
    EditorBase* Clone() const override { return new EPEditor(*this); }
};

// A selection list of the play sequence (elements "SVCDSelectList" of `SVCDSelectLists`).
class SVCDSelectListEditor : public DravelCore::SVCDSelectListEditorBase {
public:
    SVCDSelectListEditor() noexcept = default;
    explicit SVCDSelectListEditor(const EditorLocator& locator) : SVCDSelectListEditorBase(locator) {}
    EditorBase* Clone() const override { return new SVCDSelectListEditor(*this); }
};

// A selection area of a selection list (elements "SA" of `SelectionAreaEntries`); carried only.
class SAEditor : public DravelCore::SAEditorBase {
public:
    SAEditor() noexcept = default;
    explicit SAEditor(const EditorLocator& locator) : SAEditorBase(locator) {}
    EditorBase* Clone() const override { return new SAEditor(*this); }
};

// The offsets of the list one selection leads to (elements "SOF" of `SelectionOffsets`).
class SOFEditor : public DravelCore::SOFEditorBase {
public:
    SOFEditor() noexcept = default;
    explicit SOFEditor(const EditorLocator& locator) : SOFEditorBase(locator) {}
    EditorBase* Clone() const override { return new SOFEditor(*this); }
};

// A play list of the play sequence (elements "SVCDPlayList" of `SVCDPlayLists`).
class SVCDPlayListEditor : public DravelCore::SVCDPlayListEditorBase {
public:
    SVCDPlayListEditor() noexcept = default;
    explicit SVCDPlayListEditor(const EditorLocator& locator) : SVCDPlayListEditorBase(locator) {}
    EditorBase* Clone() const override { return new SVCDPlayListEditor(*this); }
};

// One play item number of a play list (elements "PIN" of `PlayItemNos`).
class PINEditor : public DravelCore::PINEditorBase {
public:
    PINEditor() noexcept = default;
    explicit PINEditor(const EditorLocator& locator) : PINEditorBase(locator) {}
    EditorBase* Clone() const override { return new PINEditor(*this); }
};

// The project's (S)VCD description (the root's "SVCD" tree).
class SVCDEditor : public DravelCore::SVCDEditorBase {
public:
    SVCDEditor() noexcept = default;
    explicit SVCDEditor(const EditorLocator& locator) : SVCDEditorBase(locator) {}
    EditorBase* Clone() const override { return new SVCDEditor(*this); }

    // The start of an (S)VCD build: replaces the project's "SVCD" child by a new node in which
    // every key has its default and every list is empty (bound when the root is), keeping only two
    // settings of the previous node: `VCDCompliance` as it was, and `HasDefaultMenu` true only when
    // it was true and `oneMenuWithButtons` (the project has exactly one program chain whose menu
    // has a button) holds. Both are logged changes. Returns the editor of the new node. An
    // unbound project raises the invalid-editor error; a previous node whose two values are of a
    // storage class that does not convert raises std::bad_cast and changes nothing.
    static SVCDEditor ReplaceForBuild(DREditor& project, bool oneMenuWithButtons);
};
