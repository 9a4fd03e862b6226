// Generated schema classes: the (S)VCD tracks and of the selection, play and command lists of the play
// sequence.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/SvcdTrackListKeys.h"

namespace DravelCore {

// "SVCDTrack" nodes (keys: DravelCore::SVCDTrackKeys).
class SVCDTrackEditorBase : public SchemaEditor {
public:
    // One descriptor serves all editors of this class; both constructors hand it to SchemaEditor.
    // Its definition in the .cpp file lists two child lists, AVTracks and EntryPoints, and has to
    // stay in step with the Get...Node accessors below.
    static const SchemaClass kSchema;
    // Passes the class descriptor but no locator, so the editor knows its keys and has been given
    // no node. This form lets a caller declare an editor first and have it filled in later, as the
    // `out` parameters of SVCDEditorBase require.
    SVCDTrackEditorBase() noexcept : SchemaEditor(kSchema) {}
    // The descriptor follows from the C++ class chosen by the caller, and nothing here compares it
    // with the node behind the locator. Because the constructor is explicit, a bare EditorLocator
    // never turns into a track editor silently; the caller has to name the class.
    explicit SVCDTrackEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The pattern of the field accessors in this file: the key selects the field and the
    // StdFieldEditor argument fixes its value type. Getter and setter of one key must name the
    // same type, so a type change has to be made in both.
    uint32_t GetAudioDescription() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::AudioDescription);
    }
    // Writes this one key and nothing else. Related fields, such as the video description, keep
    // their values until their own setters are called.
    void SetAudioDescription(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::AudioDescription, v);
    }
    uint32_t GetAVTrackNo() const { return GetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::AVTrackNo); }
    void SetAVTrackNo(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::AVTrackNo, v); }
    // The Is... flags are separate keys with no rule between them in this class. After
    // SetIsSlideShow(true), a call of SetIsStillMovie(true) leaves both flags set; a caller that
    // wants them to exclude each other has to clear the other one itself.
    bool GetIsHighRes() const { return GetField<StdFieldEditor<bool>>(SVCDTrackKeys::IsHighRes); }
    void SetIsHighRes(bool v) { SetField<StdFieldEditor<bool>>(SVCDTrackKeys::IsHighRes, v); }
    bool GetIsMotionSPItem() const { return GetField<StdFieldEditor<bool>>(SVCDTrackKeys::IsMotionSPItem); }
    void SetIsMotionSPItem(bool v) { SetField<StdFieldEditor<bool>>(SVCDTrackKeys::IsMotionSPItem, v); }
    // This class has a setter but no getter for the key. The sense is negative, so a caller that
    // holds an "is first" condition has to invert it before the call.
    void SetIsNotFirstSPItem(bool v) { SetField<StdFieldEditor<bool>>(SVCDTrackKeys::IsNotFirstSPItem, v); }
    bool GetIsPal() const { return GetField<StdFieldEditor<bool>>(SVCDTrackKeys::IsPal); }
    void SetIsPal(bool v) { SetField<StdFieldEditor<bool>>(SVCDTrackKeys::IsPal, v); }
    bool GetIsSlideShow() const { return GetField<StdFieldEditor<bool>>(SVCDTrackKeys::IsSlideShow); }
    void SetIsSlideShow(bool v) { SetField<StdFieldEditor<bool>>(SVCDTrackKeys::IsSlideShow, v); }
    bool GetIsSPItem() const { return GetField<StdFieldEditor<bool>>(SVCDTrackKeys::IsSPItem); }
    void SetIsSPItem(bool v) { SetField<StdFieldEditor<bool>>(SVCDTrackKeys::IsSPItem, v); }
    bool GetIsStillMovie() const { return GetField<StdFieldEditor<bool>>(SVCDTrackKeys::IsStillMovie); }
    void SetIsStillMovie(bool v) { SetField<StdFieldEditor<bool>>(SVCDTrackKeys::IsStillMovie, v); }
    uint32_t GetMPEGType() const { return GetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::MPEGType); }
    void SetMPEGType(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::MPEGType, v); }
    // The sector count and StartSector are stored apart. Moving a track by SetStartSector leaves
    // its count alone, and a new count does not shift the tracks that follow; the caller has to
    // renumber them.
    uint32_t GetNoOfSectors() const { return GetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::NoOfSectors); }
    void SetNoOfSectors(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::NoOfSectors, v); }
    void SetNumOfButtons(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::NumOfButtons, v); }
    // Read access only: unlike the audio and video descriptions, this one has no setter in the
    // class.
    uint32_t GetOGTDescription() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::OGTDescription);
    }
    // The reference by name and the reference by number (PGCRefNo) are two independent keys.
    // Setting one does not look up or refresh the other, so a caller that changes the target has
    // to write both to keep them in agreement.
    void SetPGCRef(const std::string& v) { SetField<StdFieldEditor<std::string>>(SVCDTrackKeys::PGCRef, v); }
    uint32_t GetPGCRefNo() const { return GetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::PGCRefNo); }
    void SetPGCRefNo(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::PGCRefNo, v); }
    // A double, so fractions survive. The play list's PlayingTime is a uint32_t: handing 12.7 from
    // here straight to SetPlayingTime would store 12, so rounding has to be decided by the caller.
    double GetPlayTime() const { return GetField<StdFieldEditor<double>>(SVCDTrackKeys::PlayTime); }
    void SetPlayTime(double v) { SetField<StdFieldEditor<double>>(SVCDTrackKeys::PlayTime, v); }
    void SetSPItemNo(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::SPItemNo, v); }
    uint32_t GetStartSector() const { return GetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::StartSector); }
    void SetStartSector(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::StartSector, v); }
    uint32_t GetStreamNo() const { return GetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::StreamNo); }
    void SetStreamNo(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::StreamNo, v); }
    uint32_t GetVideoDescription() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::VideoDescription);
    }
    void SetVideoDescription(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDTrackKeys::VideoDescription, v);
    }
    // Not const, unlike the field getters, so it cannot be called through a const editor. The
    // result is a locator of the list, not of an element; by the class descriptor the elements are
    // AVTrackEditorBase nodes.
    EditorLocator GetAVTracksNode() { return GetChildContainer(SVCDTrackKeys::AVTracks); }
    // The elements of this list are EPEditorBase nodes, each holding a time and a sector address.
    // The list hangs directly below the track and not below one of its AVTracks.
    EditorLocator GetEntryPointsNode() { return GetChildContainer(SVCDTrackKeys::EntryPoints); }
};

// "AVTrack" nodes (keys: DravelCore::AVTrackKeys).
class AVTrackEditorBase : public SchemaEditor {
public:
    // The middle level of the nesting SVCDTrack, AVTracks, EStreams: this descriptor is named by
    // the track's child table and itself names the one of EStreamEditorBase.
    static const SchemaClass kSchema;
    AVTrackEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AVTrackEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Setter only; the value is stored as a plain number, with no check against a set of known
    // types.
    void SetTrackType(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(AVTrackKeys::TrackType, v); }
    EditorLocator GetEStreamsNode() { return GetChildContainer(AVTrackKeys::EStreams); }
};

// "EStream" nodes (keys: DravelCore::EStreamKeys).
class EStreamEditorBase : public SchemaEditor {
public:
    // A leaf: its descriptor has an empty child range, so a stream element carries fields but no
    // lists of its own.
    static const SchemaClass kSchema;
    EStreamEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit EStreamEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The field holds at most 4,294,967,295 bytes. A larger 64-bit size is reduced modulo 2^32 on
    // the way into the setter: 5,000,000,000 would be stored as 705,032,704.
    uint32_t GetStreamBytes() const { return GetField<StdFieldEditor<uint32_t>>(EStreamKeys::StreamBytes); }
    void SetStreamBytes(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EStreamKeys::StreamBytes, v); }
};

// "EP" nodes (keys: DravelCore::EPKeys).
class EPEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    EPEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit EPEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Time and SectorAddress describe the same element but are written by two calls. Changing one
    // leaves the other as it was, so an entry that is moved needs both setters.
    double GetRelativeTime() const { return GetField<StdFieldEditor<double>>(EPKeys::RelativeTime); }
    void SetRelativeTime(double v) { SetField<StdFieldEditor<double>>(EPKeys::RelativeTime, v); }
    uint32_t GetSectorAddress() const { return GetField<StdFieldEditor<uint32_t>>(EPKeys::SectorAddress); }
    void SetSectorAddress(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(EPKeys::SectorAddress, v); }
};

// "SVCDSelectList" nodes (keys: DravelCore::SVCDSelectListKeys).
class SVCDSelectListEditorBase : public SchemaEditor {
public:
    // The descriptor names two child lists, SelectionAreaEntries and SelectionOffsets. The jump
    // targets other than the selections are plain fields of the list node itself.
    static const SchemaClass kSchema;
    SVCDSelectListEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SVCDSelectListEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Each jump target has two offset keys, the plain one and one ending in X. They are
    // independent values: neither is computed from the other here, so code that lays out the lists
    // has to set both.
    uint32_t GetDefaultListOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::DefaultListOffset);
    }
    void SetDefaultListOffset(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::DefaultListOffset, v);
    }
    uint32_t GetDefaultListOffsetX() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::DefaultListOffsetX);
    }
    void SetDefaultListOffsetX(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::DefaultListOffsetX, v);
    }
    // A third form of the same target, as an index. The Default, Next and Prev indexes can only be
    // set through this class, while the Ret, This and Timeout ones can be read back too.
    void SetDefaultPGCIndex(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::DefaultPGCIndex, v);
    }
    // A flag, not a duration, in spite of the name; the spelling follows the key and has to match
    // it.
    bool GetJumpTimeing() const { return GetField<StdFieldEditor<bool>>(SVCDSelectListKeys::JumpTimeing); }
    void SetJumpTimeing(bool v) { SetField<StdFieldEditor<bool>>(SVCDSelectListKeys::JumpTimeing, v); }
    // The play list class has an accessor of the same name, but it uses the key of its own group.
    // The two classes share no base that declares ListID, so code that handles both kinds of list
    // needs a branch or a template.
    uint32_t GetListID() const { return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::ListID); }
    void SetListID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::ListID, v); }
    // The number is handed over as stored. Any special meaning of a value such as 0 has to be
    // applied by the code that reads it.
    uint32_t GetLoopCount() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::LoopCount);
    }
    void SetLoopCount(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::LoopCount, v); }
    uint32_t GetNextListOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::NextListOffset);
    }
    void SetNextListOffset(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::NextListOffset, v);
    }
    uint32_t GetNextListOffsetX() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::NextListOffsetX);
    }
    void SetNextListOffsetX(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::NextListOffsetX, v);
    }
    void SetNextPGCIndex(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::NextPGCIndex, v);
    }
    // A select list names a single play item, directly in a field. A play list instead keeps its
    // numbers as PIN elements in a child list, so the two cannot be read in the same way.
    uint32_t GetPlayItemNo() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::PlayItemNo);
    }
    void SetPlayItemNo(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::PlayItemNo, v); }
    uint32_t GetPrevListOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::PrevListOffset);
    }
    void SetPrevListOffset(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::PrevListOffset, v);
    }
    uint32_t GetPrevListOffsetX() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::PrevListOffsetX);
    }
    void SetPrevListOffsetX(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::PrevListOffsetX, v);
    }
    void SetPrevPGCIndex(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::PrevPGCIndex, v);
    }
    uint32_t GetRetListOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::RetListOffset);
    }
    void SetRetListOffset(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::RetListOffset, v);
    }
    uint32_t GetRetListOffsetX() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::RetListOffsetX);
    }
    void SetRetListOffsetX(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::RetListOffsetX, v);
    }
    uint32_t GetRetPGCIndex() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::RetPGCIndex);
    }
    void SetRetPGCIndex(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::RetPGCIndex, v);
    }
    // Number of this list itself and not of a target. It is stored, not derived from the list's
    // position, so inserting or removing lists leaves it unchanged until SetThisEntryNumber is
    // called.
    uint32_t GetThisEntryNumber() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::ThisEntryNumber);
    }
    void SetThisEntryNumber(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::ThisEntryNumber, v);
    }
    uint32_t GetThisPGCIndex() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::ThisPGCIndex);
    }
    void SetThisPGCIndex(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::ThisPGCIndex, v);
    }
    // Only select lists have a timeout target; the play list class has no such accessors. It comes
    // in the same three forms as the other targets: offset, X offset and index.
    uint32_t GetTimeoutListOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::TimeoutListOffset);
    }
    void SetTimeoutListOffset(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::TimeoutListOffset, v);
    }
    uint32_t GetTimeoutListOffsetX() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::TimeoutListOffsetX);
    }
    void SetTimeoutListOffsetX(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::TimeoutListOffsetX, v);
    }
    uint32_t GetTimeoutPGCIndex() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::TimeoutPGCIndex);
    }
    void SetTimeoutPGCIndex(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::TimeoutPGCIndex, v);
    }
    // A whole number, passed through without conversion. Scaling to or from another unit or
    // encoding is up to the caller, and a fraction is lost before the value reaches the field.
    uint32_t GetWaitTimeForTimeout() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::WaitTimeForTimeout);
    }
    void SetWaitTimeForTimeout(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDSelectListKeys::WaitTimeForTimeout, v);
    }
    // The elements are SAEditorBase nodes. This list and SelectionOffsets are separate children,
    // and nothing in this class keeps their lengths equal.
    EditorLocator GetSelectionAreaEntriesNode() {
        return GetChildContainer(SVCDSelectListKeys::SelectionAreaEntries);
    }
    // One SOFEditorBase element stands for one selection. Its target is found by position in the
    // list, so reordering the elements changes which selection leads where.
    EditorLocator GetSelectionOffsetsNode() {
        return GetChildContainer(SVCDSelectListKeys::SelectionOffsets);
    }
};

// "SA" nodes (keys: DravelCore::SAKeys).
class SAEditorBase : public SchemaEditor {
public:
    // The class declares no field accessors. It still has to exist because the select list's child
    // table points to its descriptor for the elements of SelectionAreaEntries.
    static const SchemaClass kSchema;
    SAEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SAEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

// "SOF" nodes (keys: DravelCore::SOFKeys).
class SOFEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SOFEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SOFEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The same pair as for the fixed targets of a select list: a plain offset and an X offset,
    // stored under two keys and set one by one.
    uint32_t GetSelectionOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(SOFKeys::SelectionOffset);
    }
    void SetSelectionOffset(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SOFKeys::SelectionOffset, v); }
    uint32_t GetSelectionOffsetX() const {
        return GetField<StdFieldEditor<uint32_t>>(SOFKeys::SelectionOffsetX);
    }
    void SetSelectionOffsetX(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SOFKeys::SelectionOffsetX, v); }
};

// "SVCDPlayList" nodes (keys: DravelCore::SVCDPlayListKeys).
class SVCDPlayListEditorBase : public SchemaEditor {
public:
    // The descriptor names one child list, PlayItemNos. Next, Prev and Ret targets are fields of
    // the node, as in a select list; Default and Timeout targets do not occur here.
    static const SchemaClass kSchema;
    SVCDPlayListEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SVCDPlayListEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Distinct from PlayItemWaitTime below: the two wait times have their own keys, and setting
    // one has no effect on the other.
    uint32_t GetAutoPauseWaitTime() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::AutoPauseWaitTime);
    }
    void SetAutoPauseWaitTime(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::AutoPauseWaitTime, v);
    }
    uint32_t GetListID() const { return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::ListID); }
    void SetListID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::ListID, v); }
    uint32_t GetNextListOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::NextListOffset);
    }
    void SetNextListOffset(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::NextListOffset, v);
    }
    uint32_t GetNextListOffsetX() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::NextListOffsetX);
    }
    void SetNextListOffsetX(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::NextListOffsetX, v);
    }
    void SetNextPGCIndex(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::NextPGCIndex, v);
    }
    // A stored count, which this class does not derive from the PlayItemNos list. With two
    // elements and a count of 2, adding a third element has to be followed by SetNoOfItems(3), or
    // readers of the field go on seeing 2.
    uint32_t GetNoOfItems() const { return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::NoOfItems); }
    void SetNoOfItems(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::NoOfItems, v); }
    // Whole units only, while a track's PlayTime is a double. When track times are added up,
    // summing first and converting once loses less: 1.6 + 1.6 gives 3, but converting each one
    // first gives 2.
    uint32_t GetPlayingTime() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::PlayingTime);
    }
    void SetPlayingTime(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::PlayingTime, v); }
    uint32_t GetPlayItemWaitTime() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::PlayItemWaitTime);
    }
    void SetPlayItemWaitTime(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::PlayItemWaitTime, v);
    }
    uint32_t GetPrevListOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::PrevListOffset);
    }
    void SetPrevListOffset(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::PrevListOffset, v);
    }
    uint32_t GetPrevListOffsetX() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::PrevListOffsetX);
    }
    void SetPrevListOffsetX(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::PrevListOffsetX, v);
    }
    void SetPrevPGCIndex(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::PrevPGCIndex, v);
    }
    uint32_t GetRetListOffset() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::RetListOffset);
    }
    void SetRetListOffset(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::RetListOffset, v);
    }
    uint32_t GetRetListOffsetX() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::RetListOffsetX);
    }
    void SetRetListOffsetX(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::RetListOffsetX, v);
    }
    uint32_t GetRetPGCIndex() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::RetPGCIndex);
    }
    void SetRetPGCIndex(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::RetPGCIndex, v); }
    uint32_t GetThisEntryNumber() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::ThisEntryNumber);
    }
    void SetThisEntryNumber(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::ThisEntryNumber, v);
    }
    uint32_t GetThisPGCIndex() const {
        return GetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::ThisPGCIndex);
    }
    void SetThisPGCIndex(uint32_t v) {
        SetField<StdFieldEditor<uint32_t>>(SVCDPlayListKeys::ThisPGCIndex, v);
    }
    // Leads to the list of PINEditorBase elements, one number in each. Order matters in a play
    // list, so new items have to be inserted at their playing position.
    EditorLocator GetPlayItemNosNode() { return GetChildContainer(SVCDPlayListKeys::PlayItemNos); }
};

// "PIN" nodes (keys: DravelCore::PINKeys).
class PINEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    PINEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit PINEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The number sits in an element of its own so that a play list can hold as many as it needs,
    // repeated numbers included; no check for duplicates is made here.
    uint32_t GetPlayItemNo() const { return GetField<StdFieldEditor<uint32_t>>(PINKeys::PlayItemNo); }
    void SetPlayItemNo(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(PINKeys::PlayItemNo, v); }
};

// "SVCDCommandList" nodes (keys: DravelCore::SVCDCommandListKeys).
class SVCDCommandListEditorBase : public SchemaEditor {
public:
    // This node has no field accessors; its content is reached through its one child list.
    static const SchemaClass kSchema;
    SVCDCommandListEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SVCDCommandListEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The elements are CommLstEditorBase nodes. Mind the similar names: SVCDCommandList is the
    // node that owns the list, CommandLists the key of the list inside it.
    EditorLocator GetCommandListsNode() { return GetChildContainer(SVCDCommandListKeys::CommandLists); }
};

// "CommLst" nodes (keys: DravelCore::CommLstKeys).
class CommLstEditorBase : public SchemaEditor {
public:
    // A leaf without field accessors, needed as the element class that the command list's child
    // table refers to.
    static const SchemaClass kSchema;
    CommLstEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit CommLstEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}
};

} // namespace DravelCore
