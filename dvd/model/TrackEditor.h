// The hand-written editor of a program chain's track: type and decode-type codes, its overview,
// its segment list, its end time and the way up to its program chain.
#pragma once

#include <cstdint>
#include <string>

#include "dvd/model/SegmentEditor.h"
#include "dvd/model/TrackSchemas.h"

class AudioChannelArray;
class PGCEditor;
class TextDataArray;

// Edits a "Track" node (an element "trk" of a program chain's `track` array). The two
// enumerations the track stores as keywords, `trackType` and `decodeType`, are read and written as
// codes here: track types 0 "NONE", 1 "VIDEO", 2 "AUDIO", 3 "SUBPICTURE", 4 "HILITE", 5
// "BITRATE", 6 "TIMELINEVIDEO", 7 "TIMELINEAUDIO"; decode types 0 "PANSCAN", 1 "WIDE",
// 2 "LETTERBOX", 3 "NONE".
class TrackEditor : public DravelCore::TrackEditorBase {
public:
    // Edits a track's "overview" node (user-interface state).
    class Overview : public DravelCore::TrackOverviewEditorBase {
    public:
        Overview() noexcept = default;
        explicit Overview(const EditorLocator& locator) : TrackOverviewEditorBase(locator) {}
        EditorBase* Clone() const override { return new Overview(*this); }

        // Installs a default Overview as the prototype of the track overview class.
        static void RegisterPrototype();
    };

    TrackEditor() noexcept = default;
    explicit TrackEditor(const EditorLocator& locator) : TrackEditorBase(locator) {}
    EditorBase* Clone() const override { return new TrackEditor(*this); }

    // The stored keyword's code; an unknown or empty `trackType` reads as 0 ("NONE").
    int32_t GetTrackTypeCode() const;
    // Stores the code's keyword; a code without one stores the empty text, the key's default, so
    // that nothing is kept in a plain node.
    void SetTrackTypeCode(int32_t code);
    // The stored keyword's code; an unknown or empty `decodeType` reads as -1.
    int32_t GetDecodeTypeCode() const;
    // Stores the code's keyword; a code without one stores the empty text (which reads back as
    // -1, since the default is "NONE").
    void SetDecodeTypeCode(int32_t code);

    // The keyword tables: the keyword of a code ("" for none) and the code of a keyword.
    static std::string TrackTypeText(int32_t code);
    // 0 for a keyword outside the table.
    static int32_t TrackTypeCode(const std::string& text);
    static std::string DecodeTypeText(int32_t code);
    // -1 for a keyword outside the table.
    static int32_t DecodeTypeCode(const std::string& text);

    // The program chain that holds this track: the parent editor (the program chain's track
    // list) asked for its program chain. Null when the list's parent is of another class. The
    // editor belongs to the parent node's cache: use it in place, never delete it. A parent that
    // is not a TrackArray raises std::bad_cast; a track without parent std::runtime_error "Tree
    // has no parent.".
    PGCEditor* GetParentPGC() const;

    // The "overview" child (created when absent, as the child getter does).
    Overview GetOverview();
    // The segment list over the `Stream` array (created empty when absent).
    SegmentArray GetStreamArray();
    // The audio channels (`AudioChannels`, elements "AudioChannel") and the text-data language
    // units (`TXTDT_LU`, elements "td"), each created empty when absent.
    AudioChannelArray GetAudioChannelsArray();
    TextDataArray GetTXTDT_LUArray();
    // The greatest segment end time (start + play time, seconds); 0 for a track without segments.
    double GetEndTime();

    // ---- Segments. Each builds the segment list (GetStreamArray) and forwards to it; see
    // SegmentArray for the lookups' rules. Lookups that find nothing give an unbound editor.

    uint32_t GetSegmentCount();
    // An index not below the count raises BadEditorExcept "Not multi-node in container.".
    SegmentEditor GetSegmentAt(uint32_t index);
    // An empty name raises std::runtime_error "Node name is empty".
    SegmentEditor FindSegmentByName(const std::string& name);
    SegmentEditor FindSegmentByTime(double time, double playTime, double tolerance);
    SegmentEditor GetSegmentAtTime(double time);
    SegmentEditor GetFirstSegment();
    SegmentEditor GetLastSegment();
    SegmentEditor InsertSegmentAt(uint32_t index);
    SegmentEditor AppendSegment();
    // A new segment starting at the time, inserted before the first segment whose start is not
    // earlier (so before segments that start at the same time).
    SegmentEditor InsertSegmentAtTime(double time);
    // InsertSegmentAtTime(startTime), then the stream reference's `SFRef` and `StreamID`, then the
    // segment's `streamName`, `streamClassType` and `pgcRelativePlayTime`.
    SegmentEditor AddSegment(const std::string& sfRef, int32_t streamID, const std::string& streamName,
                             Stream::eStreamClassType streamClassType, double startTime, double playTime);
    // Erases the first segment until none is left (one logged erasure each).
    void RemoveAllSegments();
    void EraseSelectedSegments();
    // Sets `selected` of every segment's overview.
    void SetAllSegmentsSelected(bool selected);
    // Whether a segment, tested from the first, has the field's line-21 captions.
    bool HasLine21Data(int32_t field);
    // The `Stream` array's children become copies of the source node's present children (each
    // change logged).
    void ReplaceSegments(const EditorBase& source);

    // Start-up registration of the track's classes: the segment list and the segment classes, the
    // track and track overview prototypes, and the lists and classes of the track's audio channels
    // and text data.
    static void RegisterPrototypes();
};
