// Generated schema classes: tracks, segments, stream references and session-file entries of a project.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/SchemaEnums.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/TrackKeys.h"

namespace DravelCore {

// "Track" nodes (keys: DravelCore::TrackKeys).
class TrackEditorBase : public SchemaEditor {
public:
    // One descriptor serves all editors of the class. Both constructors hand it to SchemaEditor,
    // which is how the generic base learns the keys and children of this node type; a derived
    // class such as TrackEditor inherits it unchanged.
    static const SchemaClass kSchema;
    // Gives an editor without a node, the state in which a failed lookup returns it.
    TrackEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TrackEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The raw keyword as stored, with no check against the keyword table.
    // TrackEditor::GetDecodeTypeCode turns it into a code.
    std::string GetDecodeType() const { return GetField<StdFieldEditor<std::string>>(TrackKeys::decodeType); }
    void SetDecodeType(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(TrackKeys::decodeType, v);
    }
    // RenumberLogicalSequences counts from 1 and starts again at each change of type, so the
    // number identifies a track only together with its type. Subpicture tracks may share one:
    // tracks video, audio, audio get 1, 1, 2.
    uint32_t GetLogicalSequence() const {
        return GetField<StdFieldEditor<uint32_t>>(TrackKeys::logicalSequence);
    }
    void SetLogicalSequence(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(TrackKeys::logicalSequence, v); }
    std::string GetTrackType() const { return GetField<StdFieldEditor<std::string>>(TrackKeys::trackType); }
    // Writes the text as given and leaves the track where it is in the list. TrackArray keeps
    // tracks grouped by type on insertion, so a later change of type can break up the groups.
    void SetTrackType(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(TrackKeys::trackType, v);
    }
    bool GetTrackUsesRelativeTiming() const {
        return GetField<StdFieldEditor<bool>>(TrackKeys::trackUsesRelativeTiming);
    }
    void SetTrackUsesRelativeTiming(bool v) {
        SetField<StdFieldEditor<bool>>(TrackKeys::trackUsesRelativeTiming, v);
    }
    // GetChildContainer goes with the Array rows of the track's child table and GetChildTree with
    // the Tree rows. A getter and its row must agree on the kind.
    EditorLocator GetAudioChannelsNode() { return GetChildContainer(TrackKeys::AudioChannels); }
    // The overview is located and bound like every tree child, without installing its class's factory.
    EditorLocator GetOverviewNode() { return GetChildTree(TrackKeys::overview, ChildFactoryUse::Skip); }
    // The single way to the segments for TrackEditor: its end time, lookups and insertions all
    // start from this node, which is created empty when absent. That is why even its counting
    // methods are not const.
    EditorLocator GetStreamNode() { return GetChildContainer(TrackKeys::Stream); }
    EditorLocator GetTXTDT_LUNode() { return GetChildContainer(TrackKeys::TXTDT_LU); }
};

// "AudioChannel" nodes (keys: DravelCore::AudioChannelKeys).
class AudioChannelEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    AudioChannelEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit AudioChannelEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Uses the audio channel's own key, not the track's key of the same name.
    EditorLocator GetTXTDT_LUNode() { return GetChildContainer(AudioChannelKeys::TXTDT_LU); }
};

// "TrackOverview" nodes (keys: DravelCore::TrackOverviewKeys).
class TrackOverviewEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    TrackOverviewEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit TrackOverviewEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Reads a field of an overview that is already bound. Getting the overview through the track
    // can create it, which this call does not do by itself.
    bool GetSelected() const { return GetField<StdFieldEditor<bool>>(TrackOverviewKeys::selected); }
    void SetSelected(bool v) { SetField<StdFieldEditor<bool>>(TrackOverviewKeys::selected, v); }
};

// "Segment" nodes (keys: DravelCore::SegmentKeys).
class SegmentEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SegmentEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SegmentEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // CheckValid, then binds the segment's own node to the segment key table with the flags (the
    // segment list binds a segment of a bound track with flags 0).
    void BindNode(uint32_t flags) { BindSchema(flags); }

    void SetDropFrame(bool v) { SetField<StdFieldEditor<bool>>(SegmentKeys::dropFrame, v); }
    // Kept apart from `pgcRelativeStartTime`: setting either one leaves the other as it was.
    double GetEsRelativeStart() const {
        return GetField<StdFieldEditor<double>>(SegmentKeys::esRelativeStart);
    }
    void SetEsRelativeStart(double v) { SetField<StdFieldEditor<double>>(SegmentKeys::esRelativeStart, v); }
    // The line-21 data is held as two parallel sets, an offset here and a file reference child for
    // each field, so the two must be read with the same field number.
    double GetLine21_Offset_field1() const {
        return GetField<StdFieldEditor<double>>(SegmentKeys::line21_Offset_field1);
    }
    double GetLine21_Offset_field2() const {
        return GetField<StdFieldEditor<double>>(SegmentKeys::line21_Offset_field2);
    }
    // A length, not an end point: a segment that starts at 10 and plays for 5 seconds ends at 15,
    // and the greatest such end is the track's end time.
    double GetPgcRelativePlayTime() const {
        return GetField<StdFieldEditor<double>>(SegmentKeys::pgcRelativePlayTime);
    }
    void SetPgcRelativePlayTime(double v) {
        SetField<StdFieldEditor<double>>(SegmentKeys::pgcRelativePlayTime, v);
    }
    double GetPgcRelativeStartTime() const {
        return GetField<StdFieldEditor<double>>(SegmentKeys::pgcRelativeStartTime);
    }
    // Only the field changes; the segment keeps its index. TrackEditor::InsertSegmentAtTime picks
    // its place by scanning these values in list order, so moving a start past a neighbour's
    // affects later insertions.
    void SetPgcRelativeStartTime(double v) {
        SetField<StdFieldEditor<double>>(SegmentKeys::pgcRelativeStartTime, v);
    }
    // A text field of the segment itself, separate from the `SFRef` of its stream reference child.
    // Writing one does not update the other.
    std::string GetSfReference() const {
        return GetField<StdFieldEditor<std::string>>(SegmentKeys::sfReference);
    }
    void SetSfReference(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(SegmentKeys::sfReference, v);
    }
    // The field editor is instantiated for the enumeration itself, so callers need no cast to or
    // from a number.
    Stream::eStreamClassType GetStreamClassType() const {
        return GetField<StdFieldEditor<Stream::eStreamClassType>>(SegmentKeys::streamClassType);
    }
    void SetStreamClassType(Stream::eStreamClassType v) {
        SetField<StdFieldEditor<Stream::eStreamClassType>>(SegmentKeys::streamClassType, v);
    }
    double GetStreamDuration() const { return GetField<StdFieldEditor<double>>(SegmentKeys::streamDuration); }
    void SetStreamDuration(double v) { SetField<StdFieldEditor<double>>(SegmentKeys::streamDuration, v); }
    // Signed here but unsigned in StreamRefEditorBase, so a negative value does not compare equal
    // to its stored counterpart without a conversion.
    int32_t GetStreamID() const { return GetField<StdFieldEditor<int32_t>>(SegmentKeys::streamID); }
    void SetStreamID(int32_t v) { SetField<StdFieldEditor<int32_t>>(SegmentKeys::streamID, v); }
    std::string GetStreamName() const {
        return GetField<StdFieldEditor<std::string>>(SegmentKeys::streamName);
    }
    void SetStreamName(const std::string& v) {
        SetField<StdFieldEditor<std::string>>(SegmentKeys::streamName, v);
    }
    EditorLocator GetButtonsNode() { return GetChildContainer(SegmentKeys::buttons); }
    // Unlike the overview getter, this one leaves the factory argument at its default.
    EditorLocator GetLine21_field1Node() { return GetChildTree(SegmentKeys::line21_field1); }
    EditorLocator GetLine21_field2Node() { return GetChildTree(SegmentKeys::line21_field2); }
    // The overview is located and bound like every tree child, without installing its class's factory.
    EditorLocator GetOverviewNode() { return GetChildTree(SegmentKeys::overview, ChildFactoryUse::Skip); }
    EditorLocator GetSlideNode() { return GetChildTree(SegmentKeys::Slide); }
    // The node that TrackEditor::AddSegment fills with the session-file reference and stream ID.
    EditorLocator GetStreamRefNode() { return GetChildTree(SegmentKeys::streamRef); }
    EditorLocator GetTransitionNode() { return GetChildTree(SegmentKeys::Transition); }
};

// "SegmentOverview" nodes (keys: DravelCore::SegmentOverviewKeys).
class SegmentOverviewEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SegmentOverviewEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SegmentOverviewEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The same kind of flag as on the track overview, but under its own key: selecting a track
    // does not select its segments.
    bool GetSelected() const { return GetField<StdFieldEditor<bool>>(SegmentOverviewKeys::selected); }
    void SetSelected(bool v) { SetField<StdFieldEditor<bool>>(SegmentOverviewKeys::selected, v); }
};

// "StreamRef" nodes (keys: DravelCore::StreamRefKeys).
class StreamRefEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    StreamRefEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit StreamRefEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Names the session-file entry as text; together with `StreamID` it makes up the whole
    // reference, as the class has no children.
    std::string GetSFRef() const { return GetField<StdFieldEditor<std::string>>(StreamRefKeys::SFRef); }
    void SetSFRef(const std::string& v) { SetField<StdFieldEditor<std::string>>(StreamRefKeys::SFRef, v); }
    uint32_t GetStreamID() const { return GetField<StdFieldEditor<uint32_t>>(StreamRefKeys::StreamID); }
    void SetStreamID(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(StreamRefKeys::StreamID, v); }
};

// "SF" nodes (keys: DravelCore::SFKeys).
class SFEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    SFEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit SFEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // Read and written as the enumeration. Setting it neither creates nor removes the `menu` and
    // `session` children.
    DravelCore::SFType GetSFType() const {
        return GetField<StdFieldEditor<DravelCore::SFType>>(SFKeys::SFType);
    }
    void SetSFType(DravelCore::SFType v) { SetField<StdFieldEditor<DravelCore::SFType>>(SFKeys::SFType, v); }
    // Tree getters create the child when it is absent, so check `SFType` before the call if an
    // entry must not gain an empty menu node.
    EditorLocator GetMenuNode() { return GetChildTree(SFKeys::menu); }
    EditorLocator GetSessionNode() { return GetChildTree(SFKeys::session); }
};

} // namespace DravelCore
