// Time lines: the tolerant time comparisons, searches from a position, ranges, points and the recorder.
#include "dvd/schemas/stream/TimelineParams.h"

#include <cmath>
#include <iostream>
#include <iterator>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

namespace Stream {

namespace {

// clang-format off
constinit const SchemaChild kTLCONTPARAMSChildren[] = {
    {&TLCONTPARAMSKeys::TLPARAM_ARRAY, SchemaChildKind::Array, &TLPARAMEditorBase::kSchema, &TLCONTPARAMSKeys::TLPARAM_ARRAYElement},
};
constinit const SchemaChild kTLPOINTPARAMSChildren[] = {
    {&TLPOINTPARAMSKeys::TLPARAM_ARRAY, SchemaChildKind::Array, &TLPARAMEditorBase::kSchema, &TLPOINTPARAMSKeys::TLPARAM_ARRAYElement},
};
// clang-format on

const char* const kTimeLineRule = "--------------------------";

// The entry node at the index of the list's array node, read in place.
const AVTree& TimeLineEntryNode(AVTreeArray& array, uint32_t index) {
    const AVTree* entry = index < array.ChildCount() ? AVTreeBase::GetChildTreeAt(array, index) : nullptr;
    if (entry == nullptr) throw BadEditorExcept("Not multi-node in container.");
    return *entry;
}

double TimeLineEntryTime(AVTreeArray& array, uint32_t index) {
    return FieldKey::Get<double>(TLPARAMKeys::TIME, TimeLineEntryNode(array, index));
}

} // namespace

// clang-format off
constinit const SchemaClass TLPARAMEditorBase::kSchema{"Stream::TLPARAMEditorBase", &TLPARAMKeys::kGroup, nullptr, nullptr};
constinit const SchemaClass TLCONTPARAMSEditorBase::kSchema{"Stream::TLCONTPARAMSEditorBase", &TLCONTPARAMSKeys::kGroup,
    std::begin(kTLCONTPARAMSChildren), std::end(kTLCONTPARAMSChildren)};
constinit const SchemaClass TLPOINTPARAMSEditorBase::kSchema{"Stream::TLPOINTPARAMSEditorBase", &TLPOINTPARAMSKeys::kGroup,
    std::begin(kTLPOINTPARAMSChildren), std::end(kTLPOINTPARAMSChildren)};
// clang-format on

// ---- Time comparisons -------------------------------------------------------------------------------

bool TimeGreater(double a, double b) noexcept {
    return std::fabs(a - b) >= kTimeLineTolerance && a > b;
}

bool TimeGreaterOrEqual(double a, double b) noexcept {
    return std::fabs(a - b) < kTimeLineTolerance || a > b;
}

bool TimeLess(double a, double b) noexcept {
    return std::fabs(a - b) >= kTimeLineTolerance && a < b;
}

bool TimeEqual(double a, double b) noexcept {
    return std::fabs(a - b) < kTimeLineTolerance;
}

// ---- Entry list -------------------------------------------------------------------------------------

double TLPARAMArray::TimeAt(uint32_t index) const {
    return TimeLineEntryTime(AsArray(), index);
}

uint32_t TLPARAMArray::ValueAt(uint32_t index) const {
    return FieldKey::Get<uint32_t>(TLPARAMKeys::VAL, TimeLineEntryNode(AsArray(), index));
}

bool TLPARAMArray::FindFirstFrom(const TlParamPredicateBase& predicate, uint32_t& found,
                                 uint32_t& position) const {
    const uint32_t count = GetCount();
    if (count == 0) {
        found = position = 0;
        return false;
    }
    AVTreeArray& array = AsArray();
    uint32_t at = position < count ? position : count - 1;
    bool holds = predicate.TestTime(TimeLineEntryTime(array, at));
    while (holds && at > 0) holds = predicate.TestTime(TimeLineEntryTime(array, --at));
    if (!holds) { // `at` fails: the answer lies after it
        ++at;
        while (at < count && !predicate.TestTime(TimeLineEntryTime(array, at))) ++at;
    }
    found = position = at;
    return at < count;
}

TLPARAMArray::iterator TLPARAMArray::LowerBoundTime(uint32_t first, uint32_t last, double time) const {
    uint32_t length = last > first ? last - first : 0;
    while (length > 0) {
        const uint32_t half = length / 2;
        const uint32_t middle = first + half;
        if (TimeLess(TimeAt(middle), time)) {
            first = middle + 1;
            length -= half + 1;
        } else {
            length = half;
        }
    }
    return iterator(this, first);
}

TLPARAMEditor TLPARAMArray::InsertEntry(uint32_t index, double time, uint32_t value) {
    TLPARAMEditor entry = InsertNamed(index, "");
    entry.SetTIME(time);
    entry.SetVAL(value);
    return entry;
}

// ---- Queries common to both kinds -------------------------------------------------------------------

bool TlParamsCommonBase::FindAfter(const TLPARAMArray& list, const TlParamPredicateBase& predicate,
                                   uint32_t& index) {
    if (list.GetCount() == 0) return false;
    return FindFrom(list, predicate, index);
}

bool TlParamsCommonBase::FindBefore(const TLPARAMArray& list, const TlParamPredicateBase& predicate,
                                    uint32_t& index) {
    const uint32_t count = list.GetCount();
    if (count == 0) return false;
    uint32_t found = 0;
    if (!FindFrom(list, predicate, found)) {
        index = count - 1;
        return true;
    }
    if (found == 0) return false;
    index = found - 1;
    return true;
}

bool TlParamsCommonBase::GetTimeAfter(double time, double& next) {
    const double start = GetTimeLineStart();
    const TLPARAMArray list = GetParamArray();
    uint32_t index = 0;
    if (!FindAfter(list, IsEntryGreaterThan(time - start), index)) return false;
    next = list.TimeAt(index) + start;
    return true;
}

bool TlParamsCommonBase::GetTimeAtOrAfter(double time, double& next) {
    const double start = GetTimeLineStart();
    const TLPARAMArray list = GetParamArray();
    uint32_t index = 0;
    if (!FindAfter(list, IsEntryGreaterThanEqualTo(time - start), index)) return false;
    next = list.TimeAt(index) + start;
    return true;
}

bool TlParamsCommonBase::GetTimeBefore(double time, double& previous) {
    const double start = GetTimeLineStart();
    const TLPARAMArray list = GetParamArray();
    uint32_t index = 0;
    if (!FindBefore(list, IsEntryGreaterThanEqualTo(time - start), index)) return false;
    SetSearchPosition(index);
    previous = list.TimeAt(index) + start;
    return true;
}

bool TlParamsCommonBase::GetTimeAtOrBefore(double time, double& previous) {
    const double start = GetTimeLineStart();
    const TLPARAMArray list = GetParamArray();
    uint32_t index = 0;
    if (!FindBefore(list, IsEntryGreaterThan(time - start), index)) return false;
    previous = list.TimeAt(index) + start;
    return true;
}

uint32_t TlParamsCommonBase::GetEntryCount() {
    return GetParamArray().GetCount();
}

void TlParamsCommonBase::LogEntries() {
    const TLPARAMArray list = GetParamArray();
    DebugStream() << kTimeLineRule << '\n' << "TL Log" << '\n';
    const uint32_t count = list.GetCount();
    if (count == 0) {
        DebugStream().flush();
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        DebugStream() << "Time : " << list.TimeAt(i) << "  Val : " << list.ValueAt(i) << '\n';
    }
    DebugStream() << kTimeLineRule << std::endl;
}

// ---- Continuous time line ---------------------------------------------------------------------------

bool TLCONTPARAMSEditor::FindEntryInForce(const TLPARAMArray& list, double time, uint32_t& index,
                                          uint32_t& count) {
    // Read in place (as the generated getters do, without a field editor per read): the queries of
    // an encoder run once per picture.
    const AVTree& node = AsTree();
    const double start = FieldKey::Get<double>(TLCONTPARAMSKeys::TLSTART, node);
    const double duration = FieldKey::Get<double>(TLCONTPARAMSKeys::TLDURATION, node);
    if (TimeLess(time, start) || TimeGreater(time, start + duration)) return false;
    count = list.GetCount();
    if (count == 0) return false;
    uint32_t found = 0;
    FindFrom(list, IsEntryGreaterThan(time - start), found); // found = count when none is later
    if (found == 0) return false;
    index = found - 1;
    return true;
}

bool TLCONTPARAMSEditor::GetValueAt(uint32_t& value, double time) {
    const TLPARAMArray list = GetParamArray();
    uint32_t index = 0;
    uint32_t count = 0;
    if (!FindEntryInForce(list, time, index, count)) return false;
    value = list.ValueAt(index);
    return true;
}

bool TLCONTPARAMSEditor::GetEntryAt(uint32_t& value, double time, double& entryStart, double& entryLength) {
    const TLPARAMArray list = GetParamArray();
    uint32_t index = 0;
    uint32_t count = 0;
    if (!FindEntryInForce(list, time, index, count)) return false;
    value = list.ValueAt(index);
    const double entryTime = list.TimeAt(index);
    entryStart = entryTime + GetTLSTART();
    if (index + 1 < count) entryLength = list.TimeAt(index + 1) - entryTime;
    return true;
}

void TLCONTPARAMSEditor::RecordValue(int32_t value, double time) {
    if (!recording_) {
        BeginRecording(value, time);
        return;
    }
    if (value == currentValue_) return;
    InsertRange(currentValue_, currentStart_, time - currentStart_);
    currentValue_ = value;
    currentStart_ = time;
}

void TLCONTPARAMSEditor::BeginRecording(int32_t value, double time) {
    recording_ = true;
    currentValue_ = value;
    currentStart_ = time;
}

void TLCONTPARAMSEditor::FlushRecording(double time) {
    if (!recording_) return;
    InsertRange(currentValue_, currentStart_, time - currentStart_);
}

void TLCONTPARAMSEditor::InsertRange(int32_t value, double start, double length) {
    const uint32_t stored = static_cast<uint32_t>(value);
    const double duration = GetTLDURATION();
    TLPARAMArray list = GetParamArray();
    const uint32_t count = list.GetCount();

    double in = start - GetTLSTART();
    double out = in + length;
    if (count == 0 || in < 0) in = 0; // the first entry of a continuous line is at 0
    if (duration < out) out = duration;
    if (TimeGreater(in, duration)) return;
    const double end = duration;

    if (count == 0) {
        list.InsertEntry(0, 0.0, stored);
        return;
    }
    if (count == 1 && TimeEqual(in, list.TimeAt(0))) {
        list.GetAt(0).SetVAL(stored);
        return;
    }
    if (TimeGreater(in, list.TimeAt(count - 1))) {
        list.InsertEntry(count, in, stored);
        return;
    }

    uint32_t first = 0; // the first entry not before `in`
    while (first < count && TimeLess(list.TimeAt(first), in)) ++first;
    uint32_t past = first; // the first entry from `first` on not before `out`
    while (past < count && TimeLess(list.TimeAt(past), out)) ++past;

    if (first < count && past != first) {
        const bool atIn = TimeEqual(list.TimeAt(first), in);
        if (!(TimeEqual(out, end) || (past < count && TimeEqual(list.TimeAt(past), out)))) {
            // The value that held just before `out` resumes there.
            list.InsertEntry(past, out, list.ValueAt(past - 1));
        }
        if (atIn) {
            list.GetAt(first).SetVAL(stored);
        } else {
            list.InsertEntry(first, in, stored);
        }
        // Remove the entries strictly inside the range, from the same index number downwards.
        const uint32_t now = list.GetCount();
        for (int64_t i = past < now ? past : now - 1; i >= 0; --i) {
            const double time = list.TimeAt(static_cast<uint32_t>(i));
            if (!TimeGreater(time, in)) break;
            if (TimeLess(time, out)) list.Erase(static_cast<uint32_t>(i));
        }
        return;
    }

    // No entry lies in [in, out): the value holds until the next existing entry.
    if (first < count && TimeEqual(list.TimeAt(first), in)) {
        list.GetAt(first).SetVAL(stored);
    } else {
        list.InsertEntry(first, in, stored);
    }
}

void TLCONTPARAMSEditor::ResetToValue(int32_t value) {
    TLPARAMArray list = GetParamArray();
    list.Clear();
    list.InsertEntry(0, 0.0, static_cast<uint32_t>(value));
}

// ---- Point time line --------------------------------------------------------------------------------

bool TLPOINTPARAMSEditor::FindCandidate(const TLPARAMArray& list, double time, uint32_t& index) {
    const double start = GetTLSTART();
    if (TimeLess(time, start) || TimeGreater(time, start + GetTLDURATION())) return false;
    const uint32_t count = list.GetCount();
    if (count == 0) return false;
    uint32_t found = 0;
    if (!FindFrom(list, IsEntryGreaterThan(time - start), found)) {
        index = count - 1;
        return true;
    }
    if (found == 0) return false; // the first point is later than the time
    index = found - 1;
    return true;
}

bool TLPOINTPARAMSEditor::GetValueAt(uint32_t& value, double time) {
    const TLPARAMArray list = GetParamArray();
    uint32_t index = 0;
    if (!FindCandidate(list, time, index)) return false;
    value = list.ValueAt(index);
    return TimeEqual(time - GetTLSTART(), list.TimeAt(index));
}

bool TLPOINTPARAMSEditor::GetPointAt(uint32_t& value, double time, double& pointTime) {
    const TLPARAMArray list = GetParamArray();
    uint32_t index = 0;
    if (!FindCandidate(list, time, index)) return false;
    value = list.ValueAt(index);
    pointTime = list.TimeAt(index) + GetTLSTART();
    return TimeEqual(time, pointTime);
}

void TLPOINTPARAMSEditor::InsertPoint(int32_t value, double time) {
    double relative = time - GetTLSTART();
    if (TimeGreater(relative, GetTLDURATION())) return;
    if (relative < 0) relative = 0;
    TLPARAMArray list = GetParamArray();
    const uint32_t count = list.GetCount();
    const uint32_t at = list.LowerBoundTime(0, count, relative).Index();
    if (at < count && TimeEqual(list.TimeAt(at), relative)) {
        list.GetAt(at).SetVAL(static_cast<uint32_t>(value));
        return;
    }
    list.InsertEntry(at, relative, static_cast<uint32_t>(value));
}

void TLPOINTPARAMSEditor::AppendPoint(int32_t value, double time) {
    double relative = time - GetTLSTART();
    if (relative < 0) relative = 0;
    TLPARAMArray list = GetParamArray();
    list.InsertEntry(list.GetCount(), relative, static_cast<uint32_t>(value));
}

void TLPOINTPARAMSEditor::Erase(double inTime, double outTime) {
    TLPARAMArray list = GetParamArray();
    if (list.GetCount() == 0) return;
    const double start = GetTLSTART();
    uint32_t first = 0;
    if (!FindAfter(list, IsEntryGreaterThanEqualTo(inTime - start), first)) {
        DebugStream() << "TLPOINTPARAMSEditor::Erase - Did not find the inTime " << inTime << " to erase."
                      << std::endl;
        return;
    }
    uint32_t last = 0;
    if (!FindBefore(list, IsEntryGreaterThanEqualTo(outTime - start), last)) {
        DebugStream() << "TLPOINTPARAMSEditor::Erase - Did not find the outTime " << outTime << " to erase."
                      << std::endl;
        return;
    }
    SetSearchPosition(last);
    for (int64_t i = last; i >= static_cast<int64_t>(first); --i) list.Erase(static_cast<uint32_t>(i));
}

// ---- Registration -----------------------------------------------------------------------------------

void RegisterTimelinePrototypes() {
    SetElementPrototype(TLCONTPARAMSKeys::TLPARAM_ARRAYElement, TLPARAMArray());
    SetElementPrototype(TLPOINTPARAMSKeys::TLPARAM_ARRAYElement, TLPARAMArray());
    TLPARAMEditorBase::kSchema.SetPrototype(TLPARAMEditor());
    TLCONTPARAMSEditorBase::kSchema.SetPrototype(TLCONTPARAMSEditor());
    TLPOINTPARAMSEditorBase::kSchema.SetPrototype(TLPOINTPARAMSEditor());
}

} // namespace Stream
