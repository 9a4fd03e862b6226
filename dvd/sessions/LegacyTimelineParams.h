// Timeline parameters of older session files: step functions and point lists over an encoded
// section, with look-up, navigation and range writing of their entries.
#pragma once

#include <cstdint>

#include "dvd/schemas/stream/StreamFieldBlocks.h"
#include "dvd/schemas/stream/TimelineParams.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/LegacyVideoEncoderParamKeys.h"

namespace OldStreams {

// The tolerant time comparisons (2e-6 s) shared with the current time lines.
using Stream::TimeEqual;
using Stream::TimeGreater;
using Stream::TimeGreaterOrEqual;
using Stream::TimeLess;

// "TLPARAM": one entry, "TIME" seconds after its parameter's "TLSTART", holding "VAL".
class TLPARAMEditorBase : public Stream::TimeLineEntryFields<TLPARAMKeys::TIME, TLPARAMKeys::VAL> {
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

// Entry tests against a reference time relative to "TLSTART".
class IsEntryGreaterThan {
public:
    explicit IsEntryGreaterThan(double time) noexcept : time_(time) {}
    bool operator()(const TLPARAMEditor& entry) const { return TimeGreater(entry.GetTIME(), time_); }

private:
    double time_;
};

class IsEntryGreaterThanEqualTo {
public:
    explicit IsEntryGreaterThanEqualTo(double time) noexcept : time_(time) {}
    bool operator()(const TLPARAMEditor& entry) const { return TimeGreaterOrEqual(entry.GetTIME(), time_); }

private:
    double time_;
};

class IsEqualTo {
public:
    explicit IsEqualTo(double time) noexcept : time_(time) {}
    bool operator()(const TLPARAMEditor& entry) const { return TimeEqual(entry.GetTIME(), time_); }

private:
    double time_;
};

// "TLPARAM_ARRAY": the entries of one parameter in ascending "TIME" order.
class TLPARAMArray : public EditorArray<TLPARAMEditor> {
public:
    TLPARAMArray() noexcept = default;
    explicit TLPARAMArray(const EditorLocator& locator) : EditorArray<TLPARAMEditor>(locator) {}
    EditorBase* Clone() const override { return new TLPARAMArray(*this); }

    // The entry at an index; an index past the end raises BadEditorExcept.
    TLPARAMEditor At(uint32_t index) const { return GetAt(index); }

    // Erases, from the last entry to the first, every entry the predicate holds for.
    template <class Predicate> void RemoveIf(const Predicate& predicate) {
        for (uint32_t i = GetCount(); i > 0; --i)
            if (predicate(At(i - 1))) Erase(i - 1);
    }
    // The first entry the predicate holds for; on failure index is the entry count.
    template <class Predicate> bool FindFirst(const Predicate& predicate, uint32_t& index) const {
        const uint32_t count = GetCount();
        for (index = 0; index < count; ++index)
            if (predicate(At(index))) return true;
        return false;
    }

    // Puts the value over [from, to) (times relative to "TLSTART"): the value in force before `to`
    // resumes there and the entries strictly inside the range go. An empty list gets one entry at
    // 0.0; a range starting at the only entry's time or after the last entry changes the value up
    // to the end. A range ending before the first entry adds nothing at its end.
    void SetRange(uint32_t value, double from, double to);

    // Inserts an entry with "TIME" then "VAL" written.
    TLPARAMEditor InsertEntry(uint32_t index, double time, uint32_t value);
};

// "TLCONTPARAMS" and "TLPOINTPARAMS": start, length and entries of a parameter ("TLTYPE" is
// neither read nor written).
class TLCONTPARAMSEditorBase
    : public Stream::TimeLineFields<TLCONTPARAMSKeys::TLDURATION, TLCONTPARAMSKeys::TLSTART,
                                    TLCONTPARAMSKeys::TLPARAM_ARRAY, TLPARAMArray> {
public:
    static const SchemaClass kSchema;
    TLCONTPARAMSEditorBase() noexcept : TimeLineFields(kSchema) {}
    explicit TLCONTPARAMSEditorBase(const EditorLocator& locator) : TimeLineFields(kSchema, locator) {}
};

class TLPOINTPARAMSEditorBase
    : public Stream::TimeLineFields<TLPOINTPARAMSKeys::TLDURATION, TLPOINTPARAMSKeys::TLSTART,
                                    TLPOINTPARAMSKeys::TLPARAM_ARRAY, TLPARAMArray> {
public:
    static const SchemaClass kSchema;
    TLPOINTPARAMSEditorBase() noexcept : TimeLineFields(kSchema) {}
    explicit TLPOINTPARAMSEditorBase(const EditorLocator& locator) : TimeLineFields(kSchema, locator) {}
};

// What both kinds answer. Times taken and given are absolute seconds. A client word travels with
// the editor object (copied, never stored, not interpreted).
class TlParamsCommonBase {
public:
    TlParamsCommonBase() = default;
    TlParamsCommonBase(const TlParamsCommonBase&) = default;
    TlParamsCommonBase& operator=(const TlParamsCommonBase&) = default;
    virtual ~TlParamsCommonBase() = default;

    // False outside [start, start + length] (beyond the tolerance), on an empty list or before
    // the first entry.
    virtual bool GetValueAt(uint32_t& value, double time) = 0;
    // The first entry later than the time beyond the tolerance.
    virtual bool GetNextChange(double time, double& change) = 0;
    virtual int GetEntryCount() = 0;
    virtual void SetClientWord(uintptr_t word) { clientWord_ = word; }
    virtual uintptr_t GetClientWord() const { return clientWord_; }

private:
    uintptr_t clientWord_ = 0;
};

// A continuous parameter: each entry's value holds from its time to the next entry's.
class TLCONTPARAMSEditor : public TLCONTPARAMSEditorBase, public TlParamsCommonBase {
public:
    using TLCONTPARAMSEditorBase::TLCONTPARAMSEditorBase;
    EditorBase* Clone() const override { return new TLCONTPARAMSEditor(*this); }

    bool GetValueAt(uint32_t& value, double time) override;
    bool GetNextChange(double time, double& change) override;
    int GetEntryCount() override;

    // Writes the pending value over [pending time, time), then (value, time) is pending.
    virtual void ChangeValue(uint32_t value, double time);
    // Puts the value over [start, start + duration), cut at the end of the parameter; a start
    // after the end changes nothing; a start before the parameter (or any start on an empty list)
    // counts as its start.
    virtual void SetValueOverRange(uint32_t value, double start, double duration);
    // (value, time) becomes pending; nothing is written.
    virtual void BeginValue(uint32_t value, double time);
    // Writes the pending value over [pending time, time); the pending pair stays.
    virtual void EndValue(double time);
    // As GetValueAt, with the absolute start of the entry in force and, when a later entry
    // exists, the distance to it (segmentLength is left alone for the last entry).
    virtual bool GetValueAndSpan(uint32_t& value, double time, double& segmentStart, double& segmentLength);
    // The last entry earlier than the time beyond the tolerance.
    virtual bool GetPreviousChange(double time, double& change);
    // The first entry at or after the time (within the tolerance).
    virtual bool GetChangeAtOrAfter(double time, double& change);
    // The last entry at or before the time (within the tolerance).
    virtual bool GetChangeAtOrBefore(double time, double& change);
    // Standard output: 26 '-', "TL Log", then for a non-empty list one "Time : t  Val : v" line
    // per entry and the dashes again.
    virtual void Log();

private:
    uint32_t pendingValue_ = 0;
    double pendingTime_ = 0.0;
};

// A point parameter: each entry is a value at one instant.
class TLPOINTPARAMSEditor : public TLPOINTPARAMSEditorBase, public TlParamsCommonBase {
public:
    using TLPOINTPARAMSEditorBase::TLPOINTPARAMSEditorBase;
    EditorBase* Clone() const override { return new TLPOINTPARAMSEditor(*this); }

    // The value of the last point at or before the time; true only when that point lies exactly
    // at the time.
    bool GetValueAt(uint32_t& value, double time) override;
    bool GetNextChange(double time, double& change) override;
    int GetEntryCount() override;

    // Stores the value at the instant, replacing any point within the tolerance; an instant
    // before the start or after the end is ignored.
    virtual void SetPoint(uint32_t value, double time);
    // As GetValueAt, also giving the chosen point's "TIME" (relative to "TLSTART").
    virtual bool GetPointAt(uint32_t& value, double time, double& pointTime);
    virtual bool GetPreviousChange(double time, double& change);
    virtual bool GetChangeAtOrAfter(double time, double& change);
    virtual bool GetChangeAtOrBefore(double time, double& change);
    virtual void Log();
};

} // namespace OldStreams
