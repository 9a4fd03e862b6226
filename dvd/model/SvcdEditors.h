// Editors of a project's (S)VCD description ("SVCD"): the disc node and the editors of its tracks,
// entry points, list-ID table, volume start times and play and selection lists.
//
// The SVCD subtree is derived data: the (S)VCD build replaces it each time (ReplaceForBuild) and
// fills it again. The element editors add nothing to their schema classes but Clone; a list editor
// (EditorArray<X>) hands out elements bound to X's key table (flags 0) when the list's owner is
// bound, and the member BindSchema(flags) of every schema editor binds an editor's own node.
#pragma once

#include <cstdint>

#include "dvd/model/SvcdModelSchemas.h"
#include "dvd/model/SvcdTrackListSchemas.h"

class DREditor;
template <class Element> class EditorArray;
class AVTrackEditor;
class EPEditor;
class EStreamEditor;
class PINEditor;
class SAEditor;
class SOFEditor;
class VSTEditor;

// One entry of the list-ID offset table (elements "ListID" of `SVCDLot`).
class ListIDEditor : public DravelCore::ListIDEditorBase {
public:
    ListIDEditor() noexcept = default;
    explicit ListIDEditor(const EditorLocator& locator) : ListIDEditorBase(locator) {}
    EditorBase* Clone() const override { return new ListIDEditor(*this); }
};

// List operations of the editors below: the array getter makes the list node when it is absent (a
// logged insertion); a count answers 0 for an absent list and makes nothing; an element getter binds
// the child at the index (an index beyond the list fails with the editor error); a clear erases the
// children last first as logged changes and does nothing to an absent list.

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

    EditorArray<EPEditor> GetEntryPoints();
    uint32_t GetEntryPointCount() const;
    EPEditor GetEntryPointAt(uint32_t index);
    EditorArray<AVTrackEditor> GetAVTracks();
    uint32_t GetAVTrackCount() const;
    AVTrackEditor GetAVTrackAt(uint32_t index);
};

// One elementary-stream track of an SVCD track (elements "AVTrack" of `AVTracks`).
class AVTrackEditor : public DravelCore::AVTrackEditorBase {
public:
    AVTrackEditor() noexcept = default;
    explicit AVTrackEditor(const EditorLocator& locator) : AVTrackEditorBase(locator) {}
    EditorBase* Clone() const override { return new AVTrackEditor(*this); }

    EditorArray<EStreamEditor> GetEStreams();
    uint32_t GetEStreamCount() const;
    EStreamEditor GetEStreamAt(uint32_t index);
    // A new empty "EStream" at the index (clamped to the count) / at the end, bound to its key table
    // when this track is, as a logged change; its editor.
    EStreamEditor InsertEStreamAt(uint32_t index);
    EStreamEditor AppendEStream();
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

    EditorArray<SOFEditor> GetSelectionOffsets();
    uint32_t GetSelectionOffsetCount() const;
    EditorArray<SAEditor> GetSelectionAreaEntries();
    uint32_t GetSelectionAreaEntryCount() const;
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

    EditorArray<PINEditor> GetPlayItemNos();
    uint32_t GetPlayItemNoCount() const;
    PINEditor GetPlayItemNoAt(uint32_t index);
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

    EditorArray<SVCDTrackEditor> GetSVCDTracks();
    uint32_t GetSVCDTrackCount() const;
    EditorArray<SVCDPlayListEditor> GetSVCDPlayLists();
    uint32_t GetSVCDPlayListCount() const;
    void ClearSVCDPlayLists();
    EditorArray<SVCDSelectListEditor> GetSVCDSelectLists();
    uint32_t GetSVCDSelectListCount() const;
    void ClearSVCDSelectLists();
    EditorArray<ListIDEditor> GetSVCDLot();
    uint32_t GetSVCDLotCount() const;
    ListIDEditor GetSVCDLotEntryAt(uint32_t index);
    EditorArray<VSTEditor> GetVolumeStartTimes();
    VSTEditor GetVolumeStartTimeAt(uint32_t index);

    // The start of an (S)VCD build: replaces the project's "SVCD" child by a new node in which
    // every key has its default and every list is empty (bound when the root is), keeping only two
    // settings of the previous node: `VCDCompliance` as it was, and `HasDefaultMenu` true only when
    // it was true and `oneMenuWithButtons` (the project has exactly one program chain whose menu
    // has a button) holds. Both are logged changes. Returns the editor of the new node. An
    // unbound project raises the invalid-editor error; a previous node whose two values are of a
    // storage class that does not convert raises std::bad_cast and changes nothing.
    static SVCDEditor ReplaceForBuild(DREditor& project, bool oneMenuWithButtons);
};
