// Video encoder dynamic parameters: descriptors, re-timing of the time lines, the static item list
// edit, the queries by time and the settings of the first item.
#include "dvd/schemas/stream/VideoEncoderParams.h"

#include <iostream>
#include <iterator>

#include "dvd/files/FileRef.h"
#include "dvd/tree/diagnostics/DebugOutput.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace Stream {

namespace {

// clang-format off
constinit const SchemaChild kMPVDYNAMICINFOChildren[] = {
    {&MPVDYNAMICINFOKeys::CXYDATA, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
    {&MPVDYNAMICINFOKeys::DCCOEFFMATCH, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICINFOKeys::DCCOEFFPAIR, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICINFOKeys::GOPHDR, SchemaChildKind::Tree, &TLPOINTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICINFOKeys::IVTREDUNDANCY, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICINFOKeys::IVTREDUNDANTFIELD, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICINFOKeys::IVTREGION, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICINFOKeys::PICHDR, SchemaChildKind::Tree, &TLPOINTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICINFOKeys::SEQHDR, SchemaChildKind::Tree, &TLPOINTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICINFOKeys::VBVLEVEL, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
};
// Each key's line kind here has to agree with the editor that ForEachParamsLine passes for it:
// CPOINT and IFORCE are point lines, the other four continuous.
constinit const SchemaChild kMPVDYNAMICPARAMSChildren[] = {
    {&MPVDYNAMICPARAMSKeys::BITRATE, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICPARAMSKeys::CPOINT, SchemaChildKind::Tree, &TLPOINTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICPARAMSKeys::EXTIVT, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICPARAMSKeys::IFORCE, SchemaChildKind::Tree, &TLPOINTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICPARAMSKeys::TBYTEDELTA, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICPARAMSKeys::VBRMQ, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
};
// Lists only the tree child. The plain fields of an item, such as TIME, PASSSTYLE and SEGMENT,
// have no row here.
constinit const SchemaChild kMPVSTATICITEMChildren[] = {
    {&MPVSTATICITEMKeys::MPVSTATIC_ENTRY, SchemaChildKind::Tree, &MPVSEditorBase::kSchema, nullptr},
};
// clang-format on

// The DVD-domain code for a frame-rate code outside the known ones.
constexpr int32_t kErrBadFrameRateCode = -19007;

} // namespace

// clang-format off
constinit const SchemaClass MPVDYNAMICINFOEditorBase::kSchema{"Stream::MPVDYNAMICINFOEditorBase", &MPVDYNAMICINFOKeys::kGroup,
    std::begin(kMPVDYNAMICINFOChildren), std::end(kMPVDYNAMICINFOChildren)};
// constinit fills the descriptor and its child table before any dynamic initialization runs, so
// static objects in other translation units can refer to them whatever the initialization order.
constinit const SchemaClass MPVDYNAMICPARAMSEditorBase::kSchema{"Stream::MPVDYNAMICPARAMSEditorBase", &MPVDYNAMICPARAMSKeys::kGroup,
    std::begin(kMPVDYNAMICPARAMSChildren), std::end(kMPVDYNAMICPARAMSChildren)};
constinit const SchemaClass MPVSTATICITEMEditorBase::kSchema{"Stream::MPVSTATICITEMEditorBase", &MPVSTATICITEMKeys::kGroup,
    std::begin(kMPVSTATICITEMChildren), std::end(kMPVSTATICITEMChildren)};
// clang-format on

// ---- Child getters of the whole node ----------------------------------------------------------------

MPVDYNAMICINFOEditor& MPVEPARAMEditorBase::GetMPVDYNAMICINFO(MPVDYNAMICINFOEditor& info) {
    // The caller's editor is rebound to the child node, and the same object is returned so that a
    // call can be chained on it. Whatever the editor referred to before is dropped.
    info = MPVDYNAMICINFOEditor(GetChildTree(MPVEPARAMKeys::MPVDYNAMICINFO));
    return info;
}

MPVDYNAMICPARAMSEditor& MPVEPARAMEditorBase::GetMPVDYNAMICPARAMS(MPVDYNAMICPARAMSEditor& params) {
    params = MPVDYNAMICPARAMSEditor(GetChildTree(MPVEPARAMKeys::MPVDYNAMICPARAMS));
    return params;
}

// Returned by value, unlike the two getters above. The array is an editor over the node's
// container, so inserting or clearing through the returned object edits this node.
MPVSTATICITEMArray MPVEPARAMEditorBase::GetMPVSTATICARRAY() {
    return MPVSTATICITEMArray(GetChildContainer(MPVEPARAMKeys::MPVSTATIC_ARRAY));
}

// ---- Re-timing the time lines -----------------------------------------------------------------------

namespace {

// Applies `set` to every time line of the node (each created when missing), in the node's order.
template <class Op> void ForEachParamsLine(MPVDYNAMICPARAMSEditor& params, Op set) {
    // One editor per kind is rebound from line to line, so `set` must finish with a line before
    // the next getter runs and must not keep the reference.
    TLCONTPARAMSEditor cont;
    TLPOINTPARAMSEditor point;
    set(params.GetBITRATE(cont));
    set(params.GetCPOINT(point));
    set(params.GetEXTIVT(cont));
    set(params.GetIFORCE(point));
    set(params.GetTBYTEDELTA(cont));
    set(params.GetVBRMQ(cont));
}

// Same scheme for the nine lines of the info node. CXYDATA is left out because it is a file
// reference and has no start or duration. A time line added to the node has to be added here too,
// or it keeps its old start and duration when the node is re-timed.
template <class Op> void ForEachInfoLine(MPVDYNAMICINFOEditor& info, Op set) {
    TLCONTPARAMSEditor cont;
    TLPOINTPARAMSEditor point;
    set(info.GetVBVLEVEL(cont));
    set(info.GetDCCOEFFMATCH(cont));
    set(info.GetDCCOEFFPAIR(cont));
    set(info.GetIVTREDUNDANCY(cont));
    set(info.GetIVTREGION(cont));
    set(info.GetIVTREDUNDANTFIELD(cont));
    set(info.GetSEQHDR(point));
    set(info.GetGOPHDR(point));
    set(info.GetPICHDR(point));
}

} // namespace

// Entries hold times relative to TLSTART, so this one write per line shifts all its entries in
// absolute time. An entry at 5 moves from 105 to 205 when the start goes from 100 to 200. The
// lambda is generic because the two line kinds are separate types.
void MPVDYNAMICPARAMSEditor::SetTimeLinesStart(double seconds) {
    ForEachParamsLine(*this, [seconds](auto& line) { line.SetTLSTART(seconds); });
}

// Only the stored duration changes. Entries that lie beyond a shortened duration stay in the list.
void MPVDYNAMICPARAMSEditor::SetTimeLinesDuration(double seconds) {
    ForEachParamsLine(*this, [seconds](auto& line) { line.SetTLDURATION(seconds); });
}

void MPVDYNAMICINFOEditor::SetTimeLinesStart(double seconds) {
    ForEachInfoLine(*this, [seconds](auto& line) { line.SetTLSTART(seconds); });
}

void MPVDYNAMICINFOEditor::SetTimeLinesDuration(double seconds) {
    ForEachInfoLine(*this, [seconds](auto& line) { line.SetTLDURATION(seconds); });
}

// ---- Static items -----------------------------------------------------------------------------------

void MPVSTATICITEMEditor::CopySettingsTo(MPVSTATICITEMEditor& other) {
    // Equal times mean there is nothing to carry over. This covers the case where both editors
    // stand for the same item, as when InsertStaticItem is given a start that falls on an existing
    // item.
    if (TimeEqual(GetTIME(), other.GetTIME())) return;
    MPVSEditor settings;
    // TIME is deliberately not among the copied fields: the target keeps its own place in the list
    // and takes over only what applies from there.
    other.SetMPVSTATICENTRY(GetMPVSTATICENTRY(settings));
    other.SetPASSSTYLE(GetPASSSTYLE());
    other.SetSEGMENT(GetSEGMENT());
}

// A linear scan from the front, so the answer is the first match even in a list that is out of
// order. With no match index becomes the count, which FindItemIndex relies on to reach the last
// item by subtracting one.
bool MPVSTATICITEMArray::FindFirstItem(const MPVSTATICITEMPredicateBase& predicate, uint32_t& index) const {
    const uint32_t count = GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (predicate(GetAt(i))) {
            index = i;
            return true;
        }
    }
    index = count;
    return false;
}

// The caller picks an index that keeps the list ascending by time; nothing here checks it. The new
// item gets only its time, and its settings are left to the caller.
MPVSTATICITEMEditor MPVSTATICITEMArray::InsertItemAt(uint32_t index, double time) {
    MPVSTATICITEMEditor item = InsertNew(index);
    item.SetTIME(time);
    return item;
}

// Makes an item begin at start and lets the settings that held before end resume at end, erasing
// the items strictly between. All times are relative to the parameter start. The item returned for
// a new start has no settings copied yet; InsertStaticItem does that afterwards.
MPVSTATICITEMEditor MPVSTATICITEMArray::InsertItemRange(double start, double end, double duration) {
    const uint32_t count = GetCount();
    if (count == 0) {
        // An empty list gets one item at 0 whatever start and end are, so that an item is in force
        // from the beginning.
        MPVSTATICITEMEditor item = InsertItemAt(0, 0.0);
        Log();
        Log();
        return item;
    }
    if (count == 1 && TimeEqual(start, GetAt(0).GetTIME())) {
        MPVSTATICITEMEditor item = GetAt(0);
        // When the range reaches the duration, nothing follows it and no closing item is made.
        // Otherwise, with {0}, range 0 to 10 and duration 60, the list becomes {0, 10}, both with
        // the same settings.
        if (TimeLess(end, duration)) {
            MPVSTATICITEMEditor after = InsertItemAt(1, end);
            item.CopySettingsTo(after);
            Log();
        }
        Log();
        return item;
    }
    if (TimeGreater(start, GetAt(count - 1).GetTIME())) {
        if (TimeLess(end, duration)) {
            // The closing item goes in first, while count - 1 is still the item in force before
            // the range. The start item then takes the same index and pushes it back: {0} with
            // range 10 to 20 becomes {0, 20}, then {0, 10, 20}.
            MPVSTATICITEMEditor after = InsertItemAt(count, end);
            GetAt(count - 1).CopySettingsTo(after);
            Log();
        }
        MPVSTATICITEMEditor item = InsertItemAt(count, start);
        Log();
        Log();
        return item;
    }

    // Both scans stop at the first item that fails the test, so they depend on the list being in
    // ascending order.
    uint32_t first = 0; // the first item not before start
    while (first < count && TimeLess(GetAt(first).GetTIME(), start)) ++first;
    uint32_t past = first; // the first item from `first` on not before end
    while (past < count && TimeLess(GetAt(past).GetTIME(), end)) ++past;
    // An item already lying on a boundary, within the time tolerance, is kept and reused rather
    // than doubled.
    const bool atStart = first < count && TimeEqual(GetAt(first).GetTIME(), start);
    const bool atEnd = past < count && TimeEqual(GetAt(past).GetTIME(), end);

    // The settings in force before end resume at end; when no item lies before end there are none.
    if (!atEnd && TimeLess(end, duration) && past > 0) {
        // Inserting at `past` before anything is inserted at `first` keeps both indexes valid.
        // With {0, 10, 20, 30}, range 5 to 25 and duration 60, first is 1 and past is 3; the item
        // at 25 takes its settings from the one at 20, giving {0, 10, 20, 25, 30}.
        MPVSTATICITEMEditor after = InsertItemAt(past, end);
        GetAt(past - 1).CopySettingsTo(after);
        Log();
    }
    MPVSTATICITEMEditor item = atStart ? GetAt(first) : InsertItemAt(first, start);
    if (!atStart) Log();
    if (past != first) {
        const uint32_t now = GetCount();
        // Going downwards, an erase does not shift the indexes still to be visited. Continuing the
        // example, the list is {0, 5, 10, 20, 25, 30} and the sweep starts at index 3: 20 and 10
        // go, 5 ends it, leaving {0, 5, 25, 30}. The start index is clamped because past can equal
        // the count when no closing item was added. The signed index lets the loop end below 0.
        for (int64_t i = past < now ? past : now - 1; i >= 0; --i) {
            const double time = GetAt(static_cast<uint32_t>(i)).GetTIME();
            if (!TimeGreater(time, start)) break;
            // When no start item was inserted, the sweep begins on the item at or after end; this
            // test passes over it without stopping.
            if (TimeLess(time, end)) Erase(static_cast<uint32_t>(i));
        }
        Log();
    }
    Log();
    return item;
}

// Prints the whole list with relative times, so a call in the middle of InsertItemRange shows the
// intermediate state.
void MPVSTATICITEMArray::Log() const {
    DebugStream() << "MPVSTATICITEMArray::Log :: " << '\n';
    const uint32_t count = GetCount();
    for (uint32_t i = 0; i < count; ++i)
        DebugStream() << "Index " << i << "  Time " << GetAt(i).GetTIME() << '\n';
    DebugStream().flush();
}

// ---- The whole node ---------------------------------------------------------------------------------

void MPVEPARAMEditor::RetimeTimeLines() {
    const double start = GetMPVPARAMSTART();
    const double duration = GetMPVPARAMDURATION();
    MPVDYNAMICPARAMSEditor params;
    GetMPVDYNAMICPARAMS(params).SetTimeLinesStart(start);
    params.SetTimeLinesDuration(duration);
    MPVDYNAMICINFOEditor info;
    GetMPVDYNAMICINFO(info).SetTimeLinesStart(start);
    info.SetTimeLinesDuration(duration);
}

void MPVEPARAMEditor::SetParamStart(const MovieSeconds& start) {
    // The field must be written first, because RetimeTimeLines reads the start back from the node.
    SetMPVPARAMSTART(start.GetSeconds());
    RetimeTimeLines();
}

void MPVEPARAMEditor::SetParamDuration(const MovieSeconds& duration) {
    SetMPVPARAMDURATION(duration.GetSeconds());
    RetimeTimeLines();
}

void MPVEPARAMEditor::GetParamStart(MovieSeconds& start) {
    start.SetSeconds(GetMPVPARAMSTART());
}

void MPVEPARAMEditor::GetParamDuration(MovieSeconds& duration) {
    duration.SetSeconds(GetMPVPARAMDURATION());
}

// Each of these four lines loses its entries and holds 0 from relative time 0. The other lines of
// the info node, IVTREGION among them, are not touched.
void MPVEPARAMEditor::ResetDetectionInfo() {
    MPVDYNAMICINFOEditor info;
    GetMPVDYNAMICINFO(info);
    TLCONTPARAMSEditor line;
    info.GetDCCOEFFMATCH(line).ResetToValue(0);
    info.GetDCCOEFFPAIR(line).ResetToValue(0);
    info.GetIVTREDUNDANCY(line).ResetToValue(0);
    info.GetIVTREDUNDANTFIELD(line).ResetToValue(0);
}

// Leaves exactly one item, at relative time 0, so that an item is in force over the whole span.
MPVSTATICITEMEditor MPVEPARAMEditor::ResetStaticItems() {
    MPVSTATICITEMArray items = GetMPVSTATICARRAY();
    items.Clear();
    MPVSTATICITEMEditor item = items.InsertNew(0);
    item.SetTIME(0.0);
    return item;
}

bool MPVEPARAMEditor::FindItemIndex(const MPVSTATICITEMArray& items, const MovieSeconds& at,
                                    uint32_t& index) {
    const double start = GetMPVPARAMSTART();
    const double time = at.GetSeconds();
    // Both ends are included and the comparison is exact, without the tolerance used for item
    // times. With start 100 and duration 60, times from 100 to 160 pass.
    if (start > time || start + GetMPVPARAMDURATION() < time) return false;
    if (items.GetCount() == 0) return false;
    uint32_t found = 0;
    // The item in force is the one before the first later item. With items at 0, 10 and 20,
    // relative time 15 finds index 2 and answers 1; relative time 25 finds none, so found is 3 and
    // the answer is 2.
    items.FindFirstItem(IsMPVSEntryGreaterThan(time - start), found); // found = count when none
    if (found == 0) return false; // a stored list whose first item starts after the time
    index = found - 1;
    return true;
}

bool MPVEPARAMEditor::FindStaticItem(MPVSTATICITEMEditor& item, const MovieSeconds& at) {
    const MPVSTATICITEMArray items = GetMPVSTATICARRAY();
    uint32_t index = 0;
    if (!FindItemIndex(items, at, index)) return false;
    item = items.GetAt(index);
    return true;
}

bool MPVEPARAMEditor::GetStaticItemSpan(MPVSTATICITEMEditor& item, const MovieSeconds& at,
                                        MovieSeconds& spanStart, MovieSeconds& spanLength) {
    const MPVSTATICITEMArray items = GetMPVSTATICARRAY();
    uint32_t index = 0;
    if (!FindItemIndex(items, at, index)) return false;
    item = items.GetAt(index);
    const double start = GetMPVPARAMSTART();
    spanStart.SetSeconds(item.GetTIME() + start);
    // Read back from spanStart, so the length is measured from the very start the caller receives.
    const double spanBegin = spanStart.GetSeconds();
    // The last item runs to the end of the parameters. With start 100, duration 60 and items at 0,
    // 10 and 25, time 112 gives start 110 and length 15, and time 130 gives start 125 and length
    // 35.
    const double spanEnd = index + 1 < items.GetCount() ? items.GetAt(index + 1).GetTIME() + start
                                                        : start + GetMPVPARAMDURATION();
    spanLength.SetSeconds(spanEnd - spanBegin);
    return true;
}

// With create set this always answers true and may add an item to the node. Without it an empty
// list answers false and item is left alone.
bool MPVEPARAMEditor::GetFirstStaticItem(MPVSTATICITEMEditor& item, bool create) {
    MPVSTATICITEMArray items = GetMPVSTATICARRAY();
    if (items.GetCount() == 0) {
        if (!create) return false;
        item = items.InsertNew(0);
        item.SetTIME(0.0);
        return true;
    }
    item = items.GetAt(0);
    return true;
}

bool MPVEPARAMEditor::GetNextItemTime(const MovieSeconds& at, MovieSeconds& next) {
    const MPVSTATICITEMArray items = GetMPVSTATICARRAY();
    if (items.GetCount() == 0) return false;
    const double start = GetMPVPARAMSTART();
    uint32_t found = 0;
    if (!items.FindFirstItem(IsMPVSEntryGreaterThan(at.GetSeconds() - start), found)) return false;
    const double time = items.GetAt(found).GetTIME();
    // An item at or past the duration starts outside the parameters and counts as no next item.
    if (TimeGreaterOrEqual(time, GetMPVPARAMDURATION())) return false;
    next.SetSeconds(time + start);
    return true;
}

bool MPVEPARAMEditor::GetPreviousItemTime(const MovieSeconds& at, MovieSeconds& previous) {
    const MPVSTATICITEMArray items = GetMPVSTATICARRAY();
    const uint32_t count = items.GetCount();
    if (count == 0) return false;
    const double start = GetMPVPARAMSTART();
    uint32_t found = 0;
    uint32_t index = count - 1;
    // The first item at or after the time is found, and the one before it is the answer, so an
    // item exactly at the time does not count as previous. With start 100 and items at 0, 10 and
    // 20, time 110 answers 100, and time 100 answers false.
    if (items.FindFirstItem(IsMPVSEntryGreaterThanEqualTo(at.GetSeconds() - start), found)) {
        if (found == 0) return false;
        index = found - 1;
    }
    previous.SetSeconds(items.GetAt(index).GetTIME() + start);
    return true;
}

MPVSTATICITEMEditor MPVEPARAMEditor::InsertStaticItem(const MovieSeconds& start, const MovieSeconds& length) {
    MPVSTATICITEMEditor previous;
    // Must come before the edit, since afterwards the item in force at start would be the new one.
    // A start outside the parameters also falls back to the first item. That call creates an item
    // in an empty list, so InsertItemRange never sees an empty list from here.
    if (!FindStaticItem(previous, start)) GetFirstStaticItem(previous, true);
    const double from = start.GetSeconds() - GetMPVPARAMSTART();
    const double to = from + length.GetSeconds();
    MPVSTATICITEMEditor item = GetMPVSTATICARRAY().InsertItemRange(from, to, GetMPVPARAMDURATION());
    // The edit erases only items after start, so the item in force there survives it. A stored
    // list whose first item lies after start has no item in force: the first item stood in, and
    // when the range covered it it is gone and the new item keeps the default settings.
    if (previous.IsValid()) previous.CopySettingsTo(item);
    return item;
}

// Shared by all the getters and setters below. On an empty list it creates the first item, so even
// a getter can change the node. The returned reference is the caller's settings object, which
// outlives the local item.
MPVSEditor& MPVEPARAMEditor::FirstSettings(MPVSEditor& settings) {
    MPVSTATICITEMEditor item;
    GetFirstStaticItem(item, true);
    return item.GetMPVSTATICENTRY(settings);
}

bool MPVEPARAMEditor::IsPALRate() {
    MPVSEditor settings;
    // The unsigned cast turns a negative code into a large number, so the upper bound below
    // rejects it too.
    const uint32_t code = static_cast<uint32_t>(FirstSettings(settings).GetFRAMERATECODE());
    // Codes 1 and 2 are refused along with everything above 8. Of those accepted, 3 and 6 answer
    // true, and 4, 5, 7 and 8 answer false.
    if (code < 3 || code > 8) ThrowDVDErr(kErrBadFrameRateCode);
    return code == 3 || code == 6;
}

eMPEGType MPVEPARAMEditor::GetMPEGFormat() {
    MPVSEditor settings;
    return FirstSettings(settings).GetMPEGFORMAT();
}

// Like the other setters here, this writes to the first item only. Later items keep the settings
// they already hold, including those InsertStaticItem copied from the first one.
void MPVEPARAMEditor::SetMPEGFormat(eMPEGType format) {
    MPVSEditor settings;
    FirstSettings(settings).SetMPEGFORMAT(format);
}

eAspectRatioType MPVEPARAMEditor::GetAspectRatio() {
    MPVSEditor settings;
    return FirstSettings(settings).GetASPECTRATIO();
}

void MPVEPARAMEditor::SetAspectRatio(eAspectRatioType ratio) {
    MPVSEditor settings;
    FirstSettings(settings).SetASPECTRATIO(ratio);
}

eVideoFormatType MPVEPARAMEditor::GetVideoFormat() {
    MPVSEditor settings;
    return FirstSettings(settings).GetVIDEOFORMAT();
}

void MPVEPARAMEditor::SetVideoFormat(eVideoFormatType format) {
    MPVSEditor settings;
    FirstSettings(settings).SetVIDEOFORMAT(format);
}

uint32_t MPVEPARAMEditor::GetSourceWidth() {
    MPVSEditor settings;
    return FirstSettings(settings).GetSRCHDIM();
}

void MPVEPARAMEditor::SetSourceWidth(uint32_t width) {
    MPVSEditor settings;
    FirstSettings(settings).SetSRCHDIM(width);
}

uint32_t MPVEPARAMEditor::GetSourceHeight() {
    MPVSEditor settings;
    return FirstSettings(settings).GetSRCVDIM();
}

void MPVEPARAMEditor::SetSourceHeight(uint32_t height) {
    MPVSEditor settings;
    FirstSettings(settings).SetSRCVDIM(height);
}

bool MPVEPARAMEditor::GetProgressiveSequence() {
    MPVSEditor settings;
    return FirstSettings(settings).GetPROGRESSIVESEQ();
}

void MPVEPARAMEditor::SetProgressiveSequence(bool progressive) {
    MPVSEditor settings;
    FirstSettings(settings).SetPROGRESSIVESEQ(progressive);
}

uint32_t MPVEPARAMEditor::GetMeanBitRate() {
    MPVSEditor settings;
    return FirstSettings(settings).GetMEANBITRATE();
}

void MPVEPARAMEditor::SetMeanBitRate(uint32_t bitRate) {
    MPVSEditor settings;
    FirstSettings(settings).SetMEANBITRATE(bitRate);
}

// ---- Registration -----------------------------------------------------------------------------------

void RegisterVideoEncoderPrototypes() {
    // Prototypes are stored from the inside out: time lines, file reference and MPVS come before
    // the nodes whose child tables name them, and the whole node comes last. A new child type
    // belongs ahead of its parent.
    RegisterTimelinePrototypes();
    MPVDYNAMICPARAMSEditorBase::kSchema.SetPrototype(MPVDYNAMICPARAMSEditor());
    static_cast<void>(FileRef()); // the first file reference made registers the file-reference prototypes
    MPVDYNAMICINFOEditorBase::kSchema.SetPrototype(MPVDYNAMICINFOEditor());
    MPVSEditorBase::kSchema.SetPrototype(MPVSEditor());
    MPVSTATICITEMEditorBase::kSchema.SetPrototype(MPVSTATICITEMEditor());
    SetElementPrototype(MPVEPARAMKeys::MPVSTATIC_ARRAYElement, MPVSTATICITEMArray());
    MPVEPARAMEditorBase::kSchema.SetPrototype(MPVEPARAMEditor());
}

} // namespace Stream
