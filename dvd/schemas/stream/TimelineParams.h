// Time lines of the stream schemas: one integer parameter over a stream's time, as ranges or as points.
#pragma once

#include <cstdint>

#include "dvd/schemas/stream/StreamFieldBlocks.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/TimelineParameterKeys.h"

namespace Stream {

// Times are double seconds; two times closer than this count as the same time.
inline constexpr double kTimeLineTolerance = 0.000002;

// a is later than b by at least the tolerance.
bool TimeGreater(double a, double b) noexcept;
// a is later than b, or within the tolerance of it.
bool TimeGreaterOrEqual(double a, double b) noexcept;
// a is earlier than b by at least the tolerance.
bool TimeLess(double a, double b) noexcept;
// a and b are within the tolerance of each other.
bool TimeEqual(double a, double b) noexcept;
// A NaN makes all four false.

class TLPARAMEditor;
class TLPARAMArray;

// "TLPARAM" nodes: one entry of a time line, "TIME" seconds after the time line's "TLSTART".
class TLPARAMEditorBase : public TimeLineEntryFields<TLPARAMKeys::TIME, TLPARAMKeys::VAL> {
public:
    static const SchemaClass kSchema;
    TLPARAMEditorBase() noexcept : TimeLineEntryFields(kSchema) {}
    explicit TLPARAMEditorBase(const EditorLocator& locator) : TimeLineEntryFields(kSchema, locator) {}
};

class TLPARAMEditor : public TLPARAMEditorBase {
public:
    using TLPARAMEditorBase::TLPARAMEditorBase;
    EditorBase* Clone() const override { return new TLPARAMEditor(*this); }
};

// The test a search applies to an entry. `time` is relative to the time line's "TLSTART".
// Over an ascending list the tests below are false for early entries and true from some index on.
class TlParamPredicateBase {
public:
    using argument_type = const TLPARAMEditor&;
    using result_type = bool;

    explicit TlParamPredicateBase(double time) noexcept : time_(time) {}
    TlParamPredicateBase(const TlParamPredicateBase&) = default;
    TlParamPredicateBase& operator=(const TlParamPredicateBase&) = default;
    virtual ~TlParamPredicateBase() = default;

    // The test of an entry's "TIME".
    virtual bool TestTime(double entryTime) const = 0;
    bool operator()(const TLPARAMEditor& entry) const { return TestTime(entry.GetTIME()); }
    double GetTime() const noexcept { return time_; }

private:
    double time_;
};

// The entry's "TIME" is TimeGreater than the comparison time.
class IsEntryGreaterThan : public TlParamPredicateBase {
public:
    using TlParamPredicateBase::TlParamPredicateBase;
    bool TestTime(double entryTime) const override { return TimeGreater(entryTime, GetTime()); }
};

// The entry's "TIME" is TimeGreaterOrEqual to the comparison time.
class IsEntryGreaterThanEqualTo : public TlParamPredicateBase {
public:
    using TlParamPredicateBase::TlParamPredicateBase;
    bool TestTime(double entryTime) const override { return TimeGreaterOrEqual(entryTime, GetTime()); }
};

// The entry list of a time line ("TLPARAM_ARRAY"). The searches read the entries' fields in place,
// without making an editor per entry.
class TLPARAMArray : public EditorArray<TLPARAMEditor> {
public:
    TLPARAMArray() noexcept = default;
    explicit TLPARAMArray(const EditorLocator& locator) : EditorArray<TLPARAMEditor>(locator) {}
    EditorBase* Clone() const override { return new TLPARAMArray(*this); }

    // "TIME" / "VAL" of the entry at the index; an index at or past the end, or an element that is
    // not a tree, raises BadEditorExcept "Not multi-node in container.".
    double TimeAt(uint32_t index) const;
    uint32_t ValueAt(uint32_t index) const;

    // Search from a position. The list must not be empty (callers test first). A position at or
    // past the end starts at the last index; the search steps back while the predicate holds there,
    // then forward to the first index where it holds. found and position both become that index,
    // or the entry count when none holds (answer false). Each step stays inside the list, also
    // when stored entries are out of order.
    bool FindFirstFrom(const TlParamPredicateBase& predicate, uint32_t& found, uint32_t& position) const;
    // Binary search in [first, last) for the first entry whose "TIME" is not TimeLess than the
    // relative time; `last` when there is none.
    iterator LowerBoundTime(uint32_t first, uint32_t last, double time) const;

    // Inserts an unnamed entry at the index with "TIME" then "VAL" written.
    TLPARAMEditor InsertEntry(uint32_t index, double time, uint32_t value);
};

// What both kinds of time line add to their generated class. The user value and the search
// position live in the editor object only (copied with it, never stored); a new editor over the
// same node starts with both at 0.
//
// All times taken and given are absolute stream times in seconds; the entries hold times relative
// to "TLSTART". Queries answer false and leave their out arguments alone when the time lies outside
// [start, start + duration] beyond the tolerance or the list is empty.
class TlParamsCommonBase {
public:
    TlParamsCommonBase() = default;
    TlParamsCommonBase(const TlParamsCommonBase&) = default;
    TlParamsCommonBase& operator=(const TlParamsCommonBase&) = default;
    virtual ~TlParamsCommonBase() = default;

    // The value in force at the time (continuous) or of the point at that time (points).
    virtual bool GetValueAt(uint32_t& value, double time) = 0;
    virtual void SetUserValue(uint32_t value) { userValue_ = value; }
    virtual uint32_t GetUserValue() const { return userValue_; }
    // -1.0: the value that stands for no time.
    virtual double GetInvalidTime() const { return -1.0; }
    // The first entry TimeGreater than the time.
    virtual bool GetTimeAfter(double time, double& next);
    // The last entry earlier than the time beyond the tolerance; the search position moves to it.
    virtual bool GetTimeBefore(double time, double& previous);
    // The first entry TimeGreaterOrEqual to the time.
    virtual bool GetTimeAtOrAfter(double time, double& next);
    // The last entry not later than the time beyond the tolerance.
    virtual bool GetTimeAtOrBefore(double time, double& previous);
    virtual uint32_t GetEntryCount();
    // Writes the entries to standard output: a line of 26 hyphens, "TL Log", then for a non-empty
    // list one "Time : <relative time>  Val : <value>" line per entry and a closing hyphen line.
    virtual void LogEntries();
    // The entry list (created empty when missing) and "TLSTART".
    virtual TLPARAMArray GetParamArray() = 0;
    virtual double GetTimeLineStart() = 0;

protected:
    // FindFirstFrom over the list with this editor's search position.
    bool FindFrom(const TLPARAMArray& list, const TlParamPredicateBase& predicate, uint32_t& found) {
        return list.FindFirstFrom(predicate, found, position_);
    }
    // The index a neighbour query answers: the first entry the predicate holds for ("after"
    // queries), or the one before it ("before" queries; the last entry when none holds).
    bool FindAfter(const TLPARAMArray& list, const TlParamPredicateBase& predicate, uint32_t& index);
    bool FindBefore(const TLPARAMArray& list, const TlParamPredicateBase& predicate, uint32_t& index);
    void SetSearchPosition(uint32_t position) noexcept { position_ = position; }

private:
    uint32_t userValue_ = 0;
    uint32_t position_ = 0;
};

// "TLCONTPARAMS" and "TLPOINTPARAMS" nodes: start, duration and entries of a time line. Both kinds
// have the same keys in the same slots; "TLTYPE" (0 continuous, 1 points) is never read or written.
class TLCONTPARAMSEditorBase : public TimeLineFields<TLCONTPARAMSKeys::TLDURATION, TLCONTPARAMSKeys::TLSTART,
                                                     TLCONTPARAMSKeys::TLPARAM_ARRAY, TLPARAMArray> {
public:
    static const SchemaClass kSchema;
    TLCONTPARAMSEditorBase() noexcept : TimeLineFields(kSchema) {}
    explicit TLCONTPARAMSEditorBase(const EditorLocator& locator) : TimeLineFields(kSchema, locator) {}
};

class TLPOINTPARAMSEditorBase
    : public TimeLineFields<TLPOINTPARAMSKeys::TLDURATION, TLPOINTPARAMSKeys::TLSTART,
                            TLPOINTPARAMSKeys::TLPARAM_ARRAY, TLPARAMArray> {
public:
    static const SchemaClass kSchema;
    TLPOINTPARAMSEditorBase() noexcept : TimeLineFields(kSchema) {}
    explicit TLPOINTPARAMSEditorBase(const EditorLocator& locator) : TimeLineFields(kSchema, locator) {}
};

// A continuous time line: each entry's value holds from its time to the next entry's (the last one
// to the end). A non-empty line has an entry at relative time 0.
//
// The recorder turns a sequence of value changes into ranges: BeginRecording once, RecordValue at
// every change, FlushRecording at the end. Its state lives in the editor object and is copied with
// it. An editor that has not begun recording is idle: RecordValue then only begins recording (as
// BeginRecording) and FlushRecording does nothing.
class TLCONTPARAMSEditor : public TLCONTPARAMSEditorBase, public TlParamsCommonBase {
public:
    using TLCONTPARAMSEditorBase::TLCONTPARAMSEditorBase;
    EditorBase* Clone() const override { return new TLCONTPARAMSEditor(*this); }

    bool GetValueAt(uint32_t& value, double time) override;
    TLPARAMArray GetParamArray() override { return GetTLPARAMARRAY(); }
    double GetTimeLineStart() override { return GetTLSTART(); }

    // When the value differs from the current one: InsertRange(current value, current start,
    // time - current start), then the value holds from the time. Idle: begins recording.
    virtual void RecordValue(int32_t value, double time);
    // Puts the value over [start, start + length), cut at the end of the time line; the value that
    // held before start + length resumes there. A start beyond the end changes nothing.
    virtual void InsertRange(int32_t value, double start, double length);
    // The recorder holds `value` from `time`; the list is not touched.
    virtual void BeginRecording(int32_t value, double time);
    // InsertRange(current value, current start, time - current start); the recorder state is kept.
    // Idle: nothing.
    virtual void FlushRecording(double time);
    // As GetValueAt, with the absolute start of the entry in force and, when a later entry exists,
    // its length (entryLength is left alone for the last entry).
    virtual bool GetEntryAt(uint32_t& value, double time, double& entryStart, double& entryLength);

    // Erases every entry, then one entry at relative time 0 holds the value.
    void ResetToValue(int32_t value);

private:
    // The index of the entry in force at the time, or false (range, empty list, none before).
    bool FindEntryInForce(const TLPARAMArray& list, double time, uint32_t& index, uint32_t& count);

    bool recording_ = false;
    int32_t currentValue_ = 0;
    double currentStart_ = 0.0;
};

// A point time line: each entry is an event at its time.
class TLPOINTPARAMSEditor : public TLPOINTPARAMSEditorBase, public TlParamsCommonBase {
public:
    using TLPOINTPARAMSEditorBase::TLPOINTPARAMSEditorBase;
    EditorBase* Clone() const override { return new TLPOINTPARAMSEditor(*this); }

    // True when a point lies at the time (within the tolerance). value is the last point at or
    // before the time, written even when that point lies earlier.
    bool GetValueAt(uint32_t& value, double time) override;
    TLPARAMArray GetParamArray() override { return GetTLPARAMARRAY(); }
    double GetTimeLineStart() override { return GetTLSTART(); }

    // Inserts a point in order, or replaces the value of a point within the tolerance of the time.
    // A time before the start is stored as relative 0; one beyond the end is dropped.
    virtual void InsertPoint(int32_t value, double time);
    // Value and absolute time of the last point at or before the time; true when that point's time
    // equals the query time within the tolerance.
    virtual bool GetPointAt(uint32_t& value, double time, double& pointTime);
    // Adds a point at the end of the list (relative time raised to 0 when negative), checking
    // neither the order nor the duration.
    virtual void AppendPoint(int32_t value, double time);
    // Erases the points in [inTime, outTime): a point at inTime goes, one at outTime stays. When no
    // point is at or after inTime, or none before outTime, a line saying so goes to standard output
    // and nothing changes.
    virtual void Erase(double inTime, double outTime);

private:
    // The index of the last point at or before the time, or false.
    bool FindCandidate(const TLPARAMArray& list, double time, uint32_t& index);
};

// Stores the time lines' prototypes: the entry list of each kind, the entry, and both kinds.
void RegisterTimelinePrototypes();

} // namespace Stream
