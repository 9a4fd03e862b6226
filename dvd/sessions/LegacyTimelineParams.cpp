// Timeline parameters of older session files: descriptors, look-ups, navigation, range and point
// writing, and the console trace.
#include "dvd/sessions/LegacyTimelineParams.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

#include <iostream>
#include <iterator>

namespace OldStreams {

namespace {

// clang-format off
constinit const SchemaChild kLegacyTLCONTPARAMSChildren[] = {
    {&TLCONTPARAMSKeys::TLPARAM_ARRAY, SchemaChildKind::Array, &TLPARAMEditorBase::kSchema, &TLCONTPARAMSKeys::TLPARAM_ARRAYElement},
};
// Only the address of kSchema is taken here, so this constant table may precede the definition of
// that class descriptor further down.
constinit const SchemaChild kLegacyTLPOINTPARAMSChildren[] = {
    {&TLPOINTPARAMSKeys::TLPARAM_ARRAY, SchemaChildKind::Array, &TLPARAMEditorBase::kSchema, &TLPOINTPARAMSKeys::TLPARAM_ARRAYElement},
};
// clang-format on

const char* const kLegacyTimelineRule = "--------------------------";

// Inside [start, start + duration] within the tolerance.
bool LegacyTimeInRange(double time, double start, double duration) {
    return !TimeLess(time, start) && !TimeGreater(time, start + duration);
}

// Index of the entry before the first entry the predicate holds for (the last entry when none
// holds); false when that is before the first entry.
template <class Predicate>
bool LegacyEntryBefore(const TLPARAMArray& entries, const Predicate& predicate, uint32_t& index) {
    // Entries must ascend in time for "the one before" to mean the latest earlier entry. When
    // nothing matches, `found` has to come back as the entry count, which makes the last entry the
    // answer.
    uint32_t found = 0;
    entries.FindFirst(predicate, found);
    if (found == 0) return false;
    index = found - 1;
    return true;
}

// The navigation of both kinds over entries relative to `start`; every answer is absolute.
bool LegacyNextChange(const TLPARAMArray& entries, double start, double time, double& change) {
    // `change` is written only on success. With start 10 and entries at 0, 5 and 8, time 15
    // becomes relative 5, the first later entry is 8, and the answer is 18.
    uint32_t index = 0;
    if (entries.GetCount() == 0 || !entries.FindFirst(IsEntryGreaterThan(time - start), index)) return false;
    change = start + entries.At(index).GetTIME();
    return true;
}

// An entry at the asked time counts: with start 10 and entries at 0, 5 and 8, time 15 answers 15.
bool LegacyChangeAtOrAfter(const TLPARAMArray& entries, double start, double time, double& change) {
    uint32_t index = 0;
    if (entries.GetCount() == 0 || !entries.FindFirst(IsEntryGreaterThanEqualTo(time - start), index))
        return false;
    change = start + entries.At(index).GetTIME();
    return true;
}

// Searching for the first entry at or after the time and stepping back one excludes an entry at
// the time itself: start 10, entries 0, 5 and 8, time 15 gives 10. Past the last entry the answer
// is the last one.
bool LegacyPreviousChange(const TLPARAMArray& entries, double start, double time, double& change) {
    uint32_t index = 0;
    if (entries.GetCount() == 0 ||
        !LegacyEntryBefore(entries, IsEntryGreaterThanEqualTo(time - start), index))
        return false;
    change = start + entries.At(index).GetTIME();
    return true;
}

// The strict predicate lets an entry at the asked time be the one before the match, so time 15
// with start 10 and entries 0, 5 and 8 gives 15.
bool LegacyChangeAtOrBefore(const TLPARAMArray& entries, double start, double time, double& change) {
    uint32_t index = 0;
    if (entries.GetCount() == 0 || !LegacyEntryBefore(entries, IsEntryGreaterThan(time - start), index))
        return false;
    change = start + entries.At(index).GetTIME();
    return true;
}

// The point look-up of the point kind: value (and relative time) of the last point at or before
// the time; true only on the point itself.
bool LegacyPointAt(const TLPARAMArray& entries, double start, double duration, double time, uint32_t& value,
                   double* pointTime) {
    if (!LegacyTimeInRange(time, start, duration) || entries.GetCount() == 0) return false;
    const double relative = time - start;
    uint32_t index = 0;
    if (!LegacyEntryBefore(entries, IsEntryGreaterThan(relative), index)) return false;
    const TLPARAMEditor entry = entries.At(index);
    // From here on the outputs are filled even if the result is false, so a caller can still use
    // the value of an earlier point. `pointTime` stays relative to `start`. The earlier returns
    // leave both outputs untouched.
    value = entry.GetVAL();
    const double entryTime = entry.GetTIME();
    if (pointTime != nullptr) *pointTime = entryTime;
    return entryTime == relative;
}

void LegacyLogEntries(const TLPARAMArray& entries) {
    DebugStream() << kLegacyTimelineRule << '\n' << "TL Log" << '\n';
    const uint32_t count = entries.GetCount();
    if (count > 0) {
        for (uint32_t i = 0; i < count; ++i) {
            const TLPARAMEditor entry = entries.At(i);
            DebugStream() << "Time : " << entry.GetTIME() << "  Val : " << entry.GetVAL() << '\n';
        }
        DebugStream() << kLegacyTimelineRule << '\n';
    }
    // The lines above end in '\n', which does not flush, so the trace is pushed out once here,
    // also for an empty list.
    DebugStream().flush();
}

} // namespace

// clang-format off
constinit const SchemaClass TLPARAMEditorBase::kSchema{"OldStreams::TLPARAMEditorBase", &TLPARAMKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass TLCONTPARAMSEditorBase::kSchema{"OldStreams::TLCONTPARAMSEditorBase", &TLCONTPARAMSKeys::kGroup,
    std::begin(kLegacyTLCONTPARAMSChildren), std::end(kLegacyTLCONTPARAMSChildren)};
constinit const SchemaClass TLPOINTPARAMSEditorBase::kSchema{"OldStreams::TLPOINTPARAMSEditorBase", &TLPOINTPARAMSKeys::kGroup,
    std::begin(kLegacyTLPOINTPARAMSChildren), std::end(kLegacyTLPOINTPARAMSChildren)};
// clang-format on

// ---- Entry array ------------------------------------------------------------------------------------

TLPARAMEditor TLPARAMArray::InsertEntry(uint32_t index, double time, uint32_t value) {
    // The caller chooses the index that keeps the times ascending; nothing is sorted here.
    TLPARAMEditor entry = InsertAt(index);
    entry.SetTIME(time);
    entry.SetVAL(value);
    return entry;
}

// Times are relative to the parameter's start, and an entry's value holds until the next entry.
// Example: entries 0:A, 5:B, 10:C with X set from 2 to 7. B is first inserted at 7, then X at 2,
// then the entry at 5 is erased, leaving 0:A, 2:X, 7:B, 10:C.
void TLPARAMArray::SetRange(uint32_t value, double from, double to) {
    const uint32_t count = GetCount();
    // The first value ever written is placed at 0 whatever `from` is, and no end entry follows it.
    if (count == 0) {
        InsertEntry(0, 0.0, value);
        return;
    }
    if (count == 1 && TimeEqual(from, At(0).GetTIME())) {
        At(0).SetVAL(value);
        return;
    }
    // Past the last entry the value is simply appended; it stays in force with no entry at `to`.
    if (TimeGreater(from, At(count - 1).GetTIME())) {
        InsertEntry(count, from, value);
        return;
    }
    uint32_t first = 0;
    while (first < count && TimeLess(At(first).GetTIME(), from)) ++first;
    uint32_t i = first;
    while (i < count && TimeLess(At(i).GetTIME(), to)) ++i;
    const bool atFrom = first < count && TimeEqual(At(first).GetTIME(), from);

    // The value in force before `to` resumes there. A range that ends before the first entry has
    // no such value (i is 0): nothing is inserted at its end.
    const bool entryAtTo = i < count && TimeEqual(At(i).GetTIME(), to);
    // This must precede the write at `from`: entry i - 1 may be the very one overwritten there,
    // and its old value is what has to resume.
    if (!entryAtTo && i > 0) InsertEntry(i, to, At(i - 1).GetVAL());

    if (atFrom)
        At(first).SetVAL(value);
    else
        InsertEntry(first, from, value);

    if (i != first) {
        // Walk down from i over the entries later than `from`, erasing those before `to`.
        uint32_t at = i < GetCount() ? i : GetCount() - 1;
        // Going downwards keeps the index valid, since an erase shifts only the entries above it.
        // The entry at `from` is not later than `from` and ends the walk.
        for (;;) {
            const double time = At(at).GetTIME();
            if (!TimeGreater(time, from)) break;
            if (TimeLess(time, to)) Erase(at);
            // `at` is unsigned, so decrementing it at 0 would wrap around.
            if (at == 0) break;
            --at;
        }
    }
}

// ---- Continuous parameter ---------------------------------------------------------------------------

bool TLCONTPARAMSEditor::GetValueAt(uint32_t& value, double time) {
    double segmentStart = 0.0, segmentLength = 0.0;
    return GetValueAndSpan(value, time, segmentStart, segmentLength);
}

// With the parameter starting at 100 and entries at 0, 5 and 12, time 106 finds the entry at 5:
// `segmentStart` is 105 and `segmentLength` 7. In the last segment `segmentLength` keeps what the
// caller passed in. A time before the first entry gives false.
bool TLCONTPARAMSEditor::GetValueAndSpan(uint32_t& value, double time, double& segmentStart,
                                         double& segmentLength) {
    const double start = GetTLSTART();
    if (!LegacyTimeInRange(time, start, GetTLDURATION())) return false;
    const TLPARAMArray entries = GetTLPARAMARRAY();
    if (entries.GetCount() == 0) return false;
    uint32_t next = 0;
    entries.FindFirst(IsEntryGreaterThan(time - start), next);
    if (next == 0) return false;
    const TLPARAMEditor entry = entries.At(next - 1);
    value = entry.GetVAL();
    segmentStart = start + entry.GetTIME();
    if (next < entries.GetCount()) segmentLength = entries.At(next).GetTIME() - entry.GetTIME();
    return true;
}

bool TLCONTPARAMSEditor::GetNextChange(double time, double& change) {
    return LegacyNextChange(GetTLPARAMARRAY(), GetTLSTART(), time, change);
}

int TLCONTPARAMSEditor::GetEntryCount() {
    return static_cast<int>(GetTLPARAMARRAY().GetCount());
}

// Takes an absolute start and clips the range to the parameter. With a parameter start of 100 and
// length of 20, a call for 115 with duration 10 gives 15 to 25, cut to 15 to 20.
void TLCONTPARAMSEditor::SetValueOverRange(uint32_t value, double start, double duration) {
    const double parameterStart = GetTLSTART();
    const double length = GetTLDURATION();
    TLPARAMArray entries = GetTLPARAMARRAY();
    double from = start - parameterStart;
    // Computed before `from` is clamped, so a range starting too early is shortened instead of
    // shifted.
    double to = from + duration;
    if (entries.GetCount() == 0 || from < 0.0) from = 0.0;
    if (length < to) to = length;
    // A range that starts beyond the parameter's length writes nothing.
    if (!(length < from)) entries.SetRange(value, from, to);
}

// Only remembers the value and its absolute start time; entries are written by the following
// ChangeValue or EndValue.
void TLCONTPARAMSEditor::BeginValue(uint32_t value, double time) {
    pendingValue_ = value;
    pendingTime_ = time;
}

// Begin 1 at 0, change to 2 at 5 and end at 9 writes 1 over 0 to 5, then 2 over 5 to 9. The
// pending value has to be written before BeginValue replaces it.
void TLCONTPARAMSEditor::ChangeValue(uint32_t value, double time) {
    SetValueOverRange(pendingValue_, pendingTime_, time - pendingTime_);
    BeginValue(value, time);
}

void TLCONTPARAMSEditor::EndValue(double time) {
    SetValueOverRange(pendingValue_, pendingTime_, time - pendingTime_);
}

bool TLCONTPARAMSEditor::GetPreviousChange(double time, double& change) {
    return LegacyPreviousChange(GetTLPARAMARRAY(), GetTLSTART(), time, change);
}

bool TLCONTPARAMSEditor::GetChangeAtOrAfter(double time, double& change) {
    return LegacyChangeAtOrAfter(GetTLPARAMARRAY(), GetTLSTART(), time, change);
}

bool TLCONTPARAMSEditor::GetChangeAtOrBefore(double time, double& change) {
    return LegacyChangeAtOrBefore(GetTLPARAMARRAY(), GetTLSTART(), time, change);
}

void TLCONTPARAMSEditor::Log() {
    LegacyLogEntries(GetTLPARAMARRAY());
}

// ---- Point parameter --------------------------------------------------------------------------------

bool TLPOINTPARAMSEditor::GetValueAt(uint32_t& value, double time) {
    return LegacyPointAt(GetTLPARAMARRAY(), GetTLSTART(), GetTLDURATION(), time, value, nullptr);
}

// `pointTime` is relative to the parameter's start, unlike the absolute times of the navigation
// methods.
bool TLPOINTPARAMSEditor::GetPointAt(uint32_t& value, double time, double& pointTime) {
    return LegacyPointAt(GetTLPARAMARRAY(), GetTLSTART(), GetTLDURATION(), time, value, &pointTime);
}

bool TLPOINTPARAMSEditor::GetNextChange(double time, double& change) {
    return LegacyNextChange(GetTLPARAMARRAY(), GetTLSTART(), time, change);
}

int TLPOINTPARAMSEditor::GetEntryCount() {
    return static_cast<int>(GetTLPARAMARRAY().GetCount());
}

// A time outside the parameter is ignored silently.
void TLPOINTPARAMSEditor::SetPoint(uint32_t value, double time) {
    const double relative = time - GetTLSTART();
    if (relative < 0.0 || TimeGreater(relative, GetTLDURATION())) return;
    TLPARAMArray entries = GetTLPARAMARRAY();
    // Removing a point at the same time first makes this a replacement; the count below is
    // therefore read afterwards. With points at 0, 5 and 8, setting 5 leaves 0 and 8, and the new
    // point goes in at index 1.
    entries.RemoveIf(IsEqualTo(relative));
    uint32_t index = 0;
    const uint32_t count = entries.GetCount();
    while (index < count && entries.At(index).GetTIME() < relative) ++index;
    entries.InsertEntry(index, relative, value);
}

bool TLPOINTPARAMSEditor::GetPreviousChange(double time, double& change) {
    return LegacyPreviousChange(GetTLPARAMARRAY(), GetTLSTART(), time, change);
}

bool TLPOINTPARAMSEditor::GetChangeAtOrAfter(double time, double& change) {
    return LegacyChangeAtOrAfter(GetTLPARAMARRAY(), GetTLSTART(), time, change);
}

// Does not check the time against the duration, so a time past the end still finds the last point.
bool TLPOINTPARAMSEditor::GetChangeAtOrBefore(double time, double& change) {
    return LegacyChangeAtOrBefore(GetTLPARAMARRAY(), GetTLSTART(), time, change);
}

void TLPOINTPARAMSEditor::Log() {
    LegacyLogEntries(GetTLPARAMARRAY());
}

} // namespace OldStreams
