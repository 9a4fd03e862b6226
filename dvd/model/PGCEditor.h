// The hand-written editor of a program chain: domain, stream limits, related nodes, tracks, the
// angle-boundary test, content tests, its client cache, and the list of the project's program chains.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvd/model/ProgramChainSchemas.h"
#include "dvd/model/SessionFileReferences.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/undo/TreeCache.h"

class AudStreamControlArray;
class ColorPaletteArray;
class ColorPaletteEditor;
class CommandArray;
class DREditor;
class EntryPointArray;
class EntryPointEditor;
class GlobalRCOverrideEditor;
class NavigationControlEditor;
class PGCArray;
class PGCOverviewEditor;
class RemoteCommandEditor;
class SPStreamControlArray;
class SlideshowEditor;
class StreamAttributesEditor;
class TimelineEditor;
class TrackArray;
class TrackEditor;
class TTEditor;

// The client cache a program chain's node carries (PGCEditor::GetPGCCache): the bit budget the
// authoring operations computed for the program chain and a second word stored with it. Both are 0
// when the cache is made; copies of the node carry copies of both words.
class PGCCache : public AVUndo::ClientCache {
public:
    PGCCache() noexcept = default;
    PGCCache(uint32_t budget, uint32_t second) noexcept : budget_(budget), second_(second) {}
    ~PGCCache() override;
    // A new cache with both words copied; the caller owns it.
    ClientCache* Clone() const override;

    uint32_t GetBudget() const noexcept { return budget_; }
    uint32_t GetSecondWord() const noexcept { return second_; }
    void Set(uint32_t budget, uint32_t second) noexcept {
        budget_ = budget;
        second_ = second;
    }

private:
    uint32_t budget_ = 0;
    uint32_t second_ = 0;
};

// Edits a "PGC" node (an element "pgc" of the project root's `PGC` array). Domain codes are those
// of the `domain` texts: 1 "FP" (first play), 2 "VMGM" (video manager menu), 3 "VTSM" (title-set
// menu), 4 "VTS" (title), 6 "AMGM" (audio manager menu), 7 "AG"; any other text, the empty
// default included, is 5 (no domain). Track type codes are TrackEditor's (1 video, 2 audio,
// 3 subpicture, 4 highlight). Times are seconds on the program chain's time line.
//
// Reaching a tree child (overview, slideshow, timeline, ...) creates it when it is missing, as a
// logged edit, so that reading operations may add a child node. Look-ups that find nothing give
// an unbound editor, 0 or false; an operation on an unbound PGCEditor raises the framework's
// invalid-editor error.
class PGCEditor : public DravelCore::PGCEditorBase {
public:
    // Two times closer than this (seconds) are the same point of the time line.
    static constexpr double kTimeTolerance = 1.0 / 3000.0;

    PGCEditor() noexcept = default;
    explicit PGCEditor(const EditorLocator& locator) : PGCEditorBase(locator) {}
    EditorBase* Clone() const override { return new PGCEditor(*this); }

    // ---- Domain.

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
    // The domain code, and for codes 3 and 4 the `vtsIDReference` ("" for every other code).
    void GetDomainAndVTS(int32_t& domain, std::string& vts) const;
    // GetDomainAndVTS, plus `ttIDReference` (for every code).
    void GetDomainVTSAndTT(int32_t& domain, std::string& vts, std::string& tt) const;
    // The stream attributes that govern the program chain, into `attributes`: unbound for code 1,
    // the video manager's menu attributes for code 2, the named title set's menu attributes for
    // code 3 and its title attributes for every other code. The title set is looked up by name
    // in the project root: an empty name (codes 5, 6, 7 give one) raises std::runtime_error
    // "Node name is empty", a name that names no title set the invalid-editor error.
    void GetStreamAttributes(StreamAttributesEditor& attributes);
    // The most tracks of the type the domain allows: none in first play; in the menus (codes 2,
    // 3 and 6) one video, audio and highlight track, and 3 subpicture tracks when
    // `oneSubpicture` is 0, else 1; otherwise 9 video, 8 audio, 32 subpicture and 1 highlight
    // track. 0 for any other type.
    uint32_t GetMaxStreamsOfType(int32_t type, uint8_t oneSubpicture) const;

    // ---- Related nodes (created when absent).

    PGCOverviewEditor GetOverview();
    SlideshowEditor GetSlideshow();
    TimelineEditor GetTimeline();
    NavigationControlEditor GetNavigationControl();
    GlobalRCOverrideEditor GetGlobalRCOverride();
    RemoteCommandEditor GetRemoteCommand();
    // The commands run before / after the program chain plays (`PreCommand`, `PostCommand`).
    CommandArray GetPreCommandArray();
    CommandArray GetPostCommandArray();
    // The entry-point list over the `entryPoint` array.
    EntryPointArray GetEntryPointArray();
    // The track list over the `track` array.
    TrackArray GetTrackArray();
    // The stream-control tables (`PGC_AST_CTLT`, `PGC_SPST_CTLT`).
    AudStreamControlArray GetAudStreamControlArray();
    SPStreamControlArray GetSPStreamControlArray();
    // The title of the program chain: the title set named by `vtsIDReference` in the project
    // root, then its title named by `ttIDReference` (unbound when the title set has none). A
    // `vtsIDReference` that names no title set raises the invalid-editor error; an empty one
    // std::runtime_error "Node name is empty".
    TTEditor GetTT();

    // The parent editor as the project's program-chain list / as the project root; null when the
    // parent is of another class. The editor belongs to the parent node's cache: use it in place,
    // never delete it. A program chain without parent raises std::runtime_error "Tree has no
    // parent.".
    PGCArray* GetParentPGCArray() const;
    DREditor* GetParentDREditor() const;

    // ---- Entry points.

    uint32_t GetEntryPointCount();
    // An index not below the count raises BadEditorExcept "Not multi-node in container.".
    EntryPointEditor GetEntryPointAt(uint32_t index);
    // Entry point n of a numbering from 1; unbound for 0 and for n above the count.
    EntryPointEditor GetEntryPointByNumber(uint32_t n);
    // The entry point of that node name; unbound when none. An empty name raises
    // std::runtime_error "Node name is empty".
    EntryPointEditor GetEntryPointByName(const std::string& name);
    // The same, but an empty name gives an unbound editor.
    EntryPointEditor FindEntryPointByName(const std::string& name);
    // The entry point nearest to the time (of equal distances the first); unbound when none.
    EntryPointEditor GetNearestEntryPoint(double time);
    // The first entry point in list order with low <= time <= high; unbound when none.
    EntryPointEditor GetFirstEntryPointInRange(double low, double high);
    // The last entry point inside the range seen before the first one after high; unbound when
    // none.
    EntryPointEditor GetLastEntryPointInRange(double low, double high);
    // A new entry point at the time, after the entry points whose time is not greater.
    EntryPointEditor InsertEntryPointAtTime(double time);
    // A new, empty entry point at the index (clamped to the count).
    EntryPointEditor InsertEntryPointAt(uint32_t index);
    // The number of chapters (entry points with `isPTT`).
    uint32_t GetPTTCount();
    // The chapters counted in list order up to the entry point of that name, itself included when
    // it is a chapter; 0 when no entry point has the name.
    uint32_t GetPTTNumber(const std::string& name);
    // The chapter with n chapters before it; unbound when there are fewer.
    EntryPointEditor GetPTTEntryPoint(uint32_t n);
    void SetAllEntryPointsSelected(bool selected);
    // Erases every selected entry point, the last first.
    void EraseSelectedEntryPoints();

    // The entry point has a still time or a cell command (its `CellCommand` array is created
    // empty when absent).
    bool EntryPointHasStillOrCommands(EntryPointEditor& entryPoint);
    // False for the first entry point of its list or one at time 0, and when the entry point
    // before it has a still or commands; otherwise whether the angles agree at its time.
    bool CanEntryPointBeSeamless(EntryPointEditor& entryPoint);
    // The entry point's `userSeamlessFlag` and CanEntryPointBeSeamless.
    bool IsEntryPointSeamless(EntryPointEditor& entryPoint);

    // ---- Navigation control.

    std::string GetNextPGCReference();
    void SetNextPGCReference(const std::string& reference);
    std::string GetPreviousPGCReference();
    void SetPreviousPGCReference(const std::string& reference);
    std::string GetGoUpPGCReference();
    void SetGoUpPGCReference(const std::string& reference);
    uint32_t GetPGPlaybackMode();
    // The navigation control's `stillTime`.
    uint32_t GetNavStillTime();
    // For domain 4 with a non-zero playback mode the navigation control's still time; else 0.
    uint32_t GetPGCStillTime();
    // No still time, at least one entry point, and no still or commands at the last one.
    bool HasPlainEnd();

    // ---- Stream-control tables (see AudStreamControlArray and SPStreamControlArray: indexes and
    // counts beyond 8 audio and 32 subpicture entries are refused with KV_X, changing nothing).

    void SetAudStreamControlCount(uint32_t count);
    void SetSPStreamControlCount(uint32_t count);
    void GetAudStreamControl(uint32_t index, bool& available, uint32_t& stream);
    void SetAudStreamControl(uint32_t index, bool available, uint32_t stream);
    void GetSPStreamControl(uint32_t index, bool& available, uint32_t& stream4To3, uint32_t& streamWide,
                            uint32_t& streamLetterbox, uint32_t& streamPanScan);
    void SetSPStreamControl(uint32_t index, bool available, uint32_t stream4To3, uint32_t streamWide,
                            uint32_t streamLetterbox, uint32_t streamPanScan);

    // ---- Palette (16 entries of luminance, Cr and Cb, unsigned 32-bit values stored as given).

    // The program chain's own palette (`PGC_PLT`, created empty when absent); it may hold fewer
    // than 16 entries.
    ColorPaletteArray GetPGC_PLTArray();
    // An index not below the palette's count raises BadEditorExcept "Not multi-node in
    // container.".
    ColorPaletteEditor GetPaletteEntryEditor(uint32_t index);
    // Entry `index` (0 to 15): with `UseGlobalPalette` the project's global palette entry converted
    // (GlobalPaletteArray::GetEntryYCrCb; an index past the global palette raises BadEditorExcept
    // "Not multi-node in container."), otherwise the own palette's entry, 0, 0, 0 past its end.
    // Another index raises KV_X ('EDer', -53000, "SetPaletteEntry() - Illegal index value") and
    // writes no output.
    void GetPaletteEntry(int32_t index, uint32_t& y, uint32_t& cr, uint32_t& cb);
    // Own palette entry `index` (0 to 15) := Y, Cr, Cb (logged, in that order), after appending
    // empty entries (0, 0, 0) up to it. `UseGlobalPalette` is left as it is. Another index raises
    // the KV_X of GetPaletteEntry and changes nothing.
    void SetPaletteEntry(int32_t index, uint32_t y, uint32_t cr, uint32_t cb);
    // Own palette entries 0 to 15 := the global palette's colours 0 to 15 (GetEntryYCrCb), in order;
    // a global palette of fewer entries raises BadEditorExcept after the entries before it.
    void CopyGlobalPalette();

    // ---- Tracks.

    uint32_t GetTrackCount();
    // An index not below the count raises BadEditorExcept "Not multi-node in container.".
    TrackEditor GetTrackAt(uint32_t index);
    // Unbound when no track has the node name; an empty name raises std::runtime_error "Node
    // name is empty".
    TrackEditor GetTrackByName(const std::string& name);
    uint32_t CountTracksOfType(int32_t type);
    // The track of the type with n tracks of the type before it; unbound when there are fewer.
    TrackEditor GetTrackOfType(int32_t type, uint32_t n);
    // The first track of type 1, 2, 3, 4; unbound when none.
    TrackEditor GetVideoTrack();
    TrackEditor GetAudioTrack();
    TrackEditor GetSubpictureTrack();
    TrackEditor GetHiliteTrack();
    // The first / last track of the type into `track` (unbound when none); whether one was found.
    bool FindTrackOfType(int32_t type, TrackEditor& track);
    bool FindLastTrackOfType(int32_t type, TrackEditor& track);
    // A new, empty track at the index (clamped to the count) / at the end.
    TrackEditor InsertTrackAt(uint32_t index);
    TrackEditor AppendTrack();
    // A new track of the type, inserted so that the tracks stay grouped in ascending type order;
    // with `renumber` the logical sequences are numbered again.
    TrackEditor InsertTrackOfType(int32_t type, bool renumber);
    // Sets `selected` in the overview of every track.
    void SetAllTracksSelected(bool selected);
    // Erases every track whose overview is selected, the last first.
    void EraseSelectedTracks();
    // Walking the tracks of the type in order with a previous value starting at 0: the number of
    // times `logicalSequence` differs from the previous value (0,0,1,1,2 give 2; 1,1,2 give 2).
    uint32_t CountLogicalSequences(int32_t type);
    // The greatest track end time over all tracks / the tracks of type 1, 2, 3; 0 without such
    // tracks.
    double GetTracksEndTime();
    double GetVideoEndTime();
    double GetAudioEndTime();
    double GetSubpictureEndTime();
    // Some video track, tested in list order, has a segment with the field's line-21 captions.
    bool HasLine21Data(int32_t field);
    // Adds the session-file references of every segment of every track (SegmentArray's
    // CollectSFReferences) / replaces those found as keys of the map by their mapped names.
    void CollectSessionFileRefs(SFReferenceSet& references);
    void RemapSessionFileRefs(const SFReferenceMap& remap);

    // ---- Angles and content.

    // Whether the angle tracks (the video tracks after the first track, up to the first track of
    // another type) disagree at time t on whether it is a cut, a start or a point inside
    // continuous content. A segment boundary within kTimeTolerance of t counts as being at t.
    // False with fewer than two tracks. Segments out of time order or with non-finite times only
    // end their track's walk early.
    bool AreAnglesMisalignedAt(double t);
    // The first video track has a segment whose `streamClassType` lies in 0x10000..0x1FFFF;
    // false without a video track.
    bool HasMotionVideo();
    // A menu (IsMenu) with motion video or with audio ending after 0 s.
    bool IsMotionMenu();
    // Domain 4 and the slideshow's `isSlideshow`; any other domain gives false without touching
    // the slideshow child.
    bool IsSlideshow();
    // The timeline's `isTimelinePGC`.
    bool IsTimelinePGC();
    // Domain 4 and IsTimelinePGC; false for any other domain.
    bool IsTimeline();

    // ---- Overview.

    // The overview's `userName` as narrow text, and its setter.
    std::string GetUserName();
    void SetUserName(const std::string& name);
    bool IsSelected();
    void SetSelected(bool selected);
    // Bound, a menu, and its overview's "isChaptersMenuPGC" set.
    bool IsChaptersMenu();
    // The node name of the chain's first entry point equals the entry point's; KV_X ('DVer', -37002
    // "PGC is not valid") for an unbound chain. An unbound entry point has the empty name.
    bool IsFirstEntryPoint(EntryPointEditor& entryPoint);
    void SetNeedsRefresh(bool needsRefresh);
    void SetPtlCountryCode(uint32_t code);

    // ---- Client cache.

    // The PGCCache of the node, made (both words 0) and attached on first use; it lives as long as
    // the node's cache and belongs to it. A node whose client cache is of another class, or a
    // cache that cannot be allocated, raises KV_X 'KVer' 1.
    PGCCache& GetPGCCache();
    // Stores both words in the cache (the budget calculation passes 0 as the second word).
    void SetCachedBudget(uint32_t budget, uint32_t second);

    // ---- Registration.

    // Installs a clone of the editor as the prototype of the program chain class.
    static void SetPrototype(const PGCEditor& prototype);
    // Start-up registration of the program chain's classes: its children's lists and classes,
    // then the program chain prototype. Running it again replaces each prototype.
    static void RegisterPrototypes();
};

// Walks an array of program chains from an index, visiting only those for which Filter holds
// (Filter: a predicate object over a PGCEditor). It holds a copy of the array editor and its index:
// made at an index, it first moves forward to the first index at or past the array's count or whose
// program chain passes; advancing by n repeats n times: stop when the array editor is unbound or the
// index is at or past the count, else step once and move forward again. Each test builds a
// PGCEditor over the element (and may create the child the filter reads, as a logged edit).
template <class Filter> class PGCFilterIterator {
public:
    PGCFilterIterator(const EditorArray<PGCEditor>& array, uint32_t index) : array_(array), index_(index) {
        SkipRejected();
    }
    PGCEditor operator*() const { return array_.GetAt(index_); }
    PGCFilterIterator& operator++() { return *this += 1; }
    PGCFilterIterator& operator+=(uint32_t steps) {
        for (uint32_t i = 0; i < steps; ++i) {
            if (!array_.IsValid() || index_ >= array_.GetChildCount()) break;
            ++index_;
            SkipRejected();
        }
        return *this;
    }
    uint32_t Index() const noexcept { return index_; }
    friend bool operator==(const PGCFilterIterator& a, const PGCFilterIterator& b) noexcept {
        return a.index_ == b.index_;
    }

private:
    void SkipRejected() {
        while (index_ < array_.GetChildCount()) {
            PGCEditor pgc = array_.GetAt(index_);
            if (Filter()(pgc)) break;
            ++index_;
        }
    }

    EditorArray<PGCEditor> array_; // a copy of the list editor
    uint32_t index_;
};

// The filters of the program-chain iterators.
struct PGCIsMenu {
    bool operator()(PGCEditor& pgc) const { return pgc.IsMenu(); }
};
struct PGCIsTitle {
    bool operator()(PGCEditor& pgc) const { return pgc.IsTitle(); }
};
struct PGCIsSlideshow {
    bool operator()(PGCEditor& pgc) const { return pgc.IsSlideshow(); }
};

// The program chains of a project (the root's `PGC` array, elements "pgc"), or a working list of
// program chains kept under another node (see the constructor from an editor).
class PGCArray : public EditorArray<PGCEditor> {
public:
    using MenuIterator = PGCFilterIterator<PGCIsMenu>;
    using TitleIterator = PGCFilterIterator<PGCIsTitle>;
    using SlideshowIterator = PGCFilterIterator<PGCIsSlideshow>;

    PGCArray() noexcept = default;
    explicit PGCArray(const EditorLocator& locator) : EditorArray<PGCEditor>(locator) {}
    // A working list of program chains outside the root's array: the array child "PGCArray" of the
    // editor's node (made, unlogged, when absent), whose elements are of the element kind "PGC".
    explicit PGCArray(EditorBase& owner);
    EditorBase* Clone() const override { return new PGCArray(*this); }

    // The element kind "PGC" of working lists (the root's own array uses "pgc").
    static ElementClass& WorkingListElement();

    // Iterators at the first menu / title / slideshow program chain, and at the array's count. A
    // menu is domain 2 or 3 (the audio manager menu, 6, is none); a title is domain 4; a slideshow
    // a title whose slideshow child says so.
    MenuIterator MenuBegin() const { return MenuIterator(*this, 0); }
    MenuIterator MenuEnd() const { return MenuIterator(*this, GetChildCount()); }
    TitleIterator TitleBegin() const { return TitleIterator(*this, 0); }
    TitleIterator TitleEnd() const { return TitleIterator(*this, GetChildCount()); }
    SlideshowIterator SlideshowBegin() const { return SlideshowIterator(*this, 0); }
    SlideshowIterator SlideshowEnd() const { return SlideshowIterator(*this, GetChildCount()); }

    uint32_t CountMenuPGCs() const;
    uint32_t CountTitlePGCs() const;
    // Whether a menu (title) has the user name. The counts above, this and GetSelectedChains answer
    // from the list's kept index (PGCArrayIndex) and GetSelectedIndexes with one walk; all read the
    // chains' nodes, and none creates anything.
    bool HasUserName(bool menus, const std::u16string& name) const;
    // The array indexes of the menus (titles) whose overview is selected, in order.
    std::vector<uint32_t> GetSelectedIndexes(bool menus) const;
    // The editors of the menus (titles) whose overview is selected, in array order.
    std::vector<PGCEditor> GetSelectedChains(bool menus) const;
    // The array index of menu (title) number `n`, counting the menus (titles) in array order from
    // 0; the child count when there are not that many.
    uint32_t IndexOfMenu(uint32_t n) const;
    uint32_t IndexOfTitle(uint32_t n) const;
    // The number, among the menus (titles) in array order from 0, of the first one whose node name
    // is `name` (exact comparison); NamedItemNotFound with the name when none has it.
    uint32_t IndexOfMenuByName(const std::string& name) const;
    uint32_t TitleNumberOf(const std::string& name) const;
    // `out` is bound to the first program chain in array order that is selected and a menu
    // (a title); unbound when none is.
    void GetSelectedMenu(PGCEditor& out) const;
    void FindSelectedTitle(PGCEditor& out) const;
    // Program chains whose overview is selected and that are menus / titles (the selection is
    // read first, which creates a missing overview as a logged edit).
    uint32_t CountSelectedMenuPGCs() const;
    uint32_t CountSelectedTitlePGCs() const;
    // For every program chain in array order: `PTL_ID_FLD` := 0 and the overview's
    // `ptlCountryCode` := 23130 (0x5A5A), each a logged edit.
    void ResetParentalFields();
    // PGCEditor::CollectSessionFileRefs for every program chain in array order.
    void CollectSessionFileRefs(SFReferenceSet& references);
};
