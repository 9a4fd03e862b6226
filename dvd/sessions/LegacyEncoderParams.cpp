// Per-section video encoder parameters of older session files: descriptors, static setting sets
// over time and the alignment of the timeline parameters with the section.
#include "dvd/sessions/LegacyEncoderParams.h"

#include <iostream>
#include <iterator>

#include "dvd/files/FileRef.h"
#include "dvd/tree/diagnostics/DebugOutput.h"

namespace OldStreams {

namespace {

// clang-format off
constinit const SchemaChild kLegacyMPVEPARAMChildren[] = {
    {&MPVEPARAMKeys::MPVDYNAMICPARAMS, SchemaChildKind::Tree, &MPVDYNAMICPARAMSEditorBase::kSchema, nullptr},
    {&MPVEPARAMKeys::MPVINTERMEDIATE, SchemaChildKind::Tree, &MPVINTERMEDIATEEditorBase::kSchema, nullptr},
    {&MPVEPARAMKeys::MPVSTATIC_ARRAY, SchemaChildKind::Array, &MPVSTATICITEMEditorBase::kSchema, &MPVEPARAMKeys::MPVSTATIC_ARRAYElement},
};
constinit const SchemaChild kLegacyMPVDYNAMICPARAMSChildren[] = {
    {&MPVDYNAMICPARAMSKeys::BITRATE, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICPARAMSKeys::CPOINT, SchemaChildKind::Tree, &TLPOINTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICPARAMSKeys::EXTIVT, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICPARAMSKeys::IFORCE, SchemaChildKind::Tree, &TLPOINTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICPARAMSKeys::TBYTEDELTA, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVDYNAMICPARAMSKeys::VBRMQ, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kLegacyMPVINTERMEDIATEChildren[] = {
    {&MPVINTERMEDIATEKeys::CXYDATA, SchemaChildKind::Tree, &FileReference::FileReferenceEditorBase::kSchema, nullptr},
    {&MPVINTERMEDIATEKeys::DCCOEFFMATCH, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVINTERMEDIATEKeys::DCCOEFFPAIR, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVINTERMEDIATEKeys::IVTREDUNDANCY, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVINTERMEDIATEKeys::IVTREDUNDANTFIELD, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVINTERMEDIATEKeys::IVTREGION, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
    {&MPVINTERMEDIATEKeys::VBVLEVEL, SchemaChildKind::Tree, &TLCONTPARAMSEditorBase::kSchema, nullptr},
};
constinit const SchemaChild kLegacyMPVSTATICITEMChildren[] = {
    {&MPVSTATICITEMKeys::MPVSTATIC_ENTRY, SchemaChildKind::Tree, &MPVSEditorBase::kSchema, nullptr},
};
// clang-format on

} // namespace

// clang-format off
constinit const SchemaClass MPVEPARAMEditorBase::kSchema{"OldStreams::MPVEPARAMEditorBase", &MPVEPARAMKeys::kGroup,
    std::begin(kLegacyMPVEPARAMChildren), std::end(kLegacyMPVEPARAMChildren)};
constinit const SchemaClass MPVDYNAMICPARAMSEditorBase::kSchema{"OldStreams::MPVDYNAMICPARAMSEditorBase", &MPVDYNAMICPARAMSKeys::kGroup,
    std::begin(kLegacyMPVDYNAMICPARAMSChildren), std::end(kLegacyMPVDYNAMICPARAMSChildren)};
constinit const SchemaClass MPVINTERMEDIATEEditorBase::kSchema{"OldStreams::MPVINTERMEDIATEEditorBase", &MPVINTERMEDIATEKeys::kGroup,
    std::begin(kLegacyMPVINTERMEDIATEChildren), std::end(kLegacyMPVINTERMEDIATEChildren)};
constinit const SchemaClass MPVSTATICITEMEditorBase::kSchema{"OldStreams::MPVSTATICITEMEditorBase", &MPVSTATICITEMKeys::kGroup,
    std::begin(kLegacyMPVSTATICITEMChildren), std::end(kLegacyMPVSTATICITEMChildren)};
// clang-format on

// ---- Static items -----------------------------------------------------------------------------------

void MPVSTATICITEMEditor::GetEntrySettings(MPVSEditor& settings) {
    settings = MPVSEditor(GetMPVSTATICENTRY());
}

void MPVSTATICITEMEditor::CopySettingsTo(MPVSTATICITEMEditor& target) {
    if (TimeEqual(GetTIME(), target.GetTIME())) return;
    MPVSEditor settings;
    GetEntrySettings(settings);
    target.SetEntry(settings);
    target.SetPASSSTYLE(GetPASSSTYLE());
    target.SetSEGMENT(GetSEGMENT());
}

MPVSTATICITEMEditor MPVSTATICITEMArray::InsertItem(uint32_t index, double time) {
    MPVSTATICITEMEditor item = InsertAt(index);
    item.SetTIME(time);
    return item;
}

MPVSTATICITEMEditor MPVSTATICITEMArray::InsertRange(double from, double to, double length) {
    const uint32_t count = GetCount();
    if (count == 0) {
        MPVSTATICITEMEditor item = InsertItem(0, 0.0);
        Log();
        return item;
    }
    if (count == 1 && TimeEqual(from, At(0).GetTIME())) {
        MPVSTATICITEMEditor item = At(0);
        if (TimeLess(to, length)) {
            MPVSTATICITEMEditor atTo = InsertItem(1, to);
            item.CopySettingsTo(atTo);
            Log();
        }
        Log();
        return item;
    }
    if (TimeGreater(from, At(count - 1).GetTIME())) {
        if (TimeLess(to, length)) {
            MPVSTATICITEMEditor atTo = InsertItem(count, to);
            At(count - 1).CopySettingsTo(atTo);
            Log();
        }
        MPVSTATICITEMEditor item = InsertItem(count, from);
        Log();
        Log();
        return item;
    }
    uint32_t first = 0;
    while (first < count && TimeLess(At(first).GetTIME(), from)) ++first;
    uint32_t i = first;
    while (i < count && TimeLess(At(i).GetTIME(), to)) ++i;
    const bool atFrom = first < count && TimeEqual(At(first).GetTIME(), from);

    // The settings in force before `to` resume there. A range that ends before the first item has
    // no such settings (i is 0): nothing is inserted at its end.
    const bool itemAtTo = i < count && TimeEqual(At(i).GetTIME(), to);
    if (!itemAtTo && i > 0) {
        MPVSTATICITEMEditor atTo = InsertItem(i, to);
        At(i - 1).CopySettingsTo(atTo);
        Log();
    }
    MPVSTATICITEMEditor result = atFrom ? At(first) : InsertItem(first, from);
    if (!atFrom) Log();
    if (i != first) {
        uint32_t at = i < GetCount() ? i : GetCount() - 1;
        for (;;) {
            const double time = At(at).GetTIME();
            if (!TimeGreater(time, from)) break;
            if (TimeLess(time, to)) {
                Erase(at);
                Log();
            }
            if (at == 0) break;
            --at;
        }
    }
    Log();
    return result;
}

void MPVSTATICITEMArray::Log() const {
    DebugStream() << "MPVSTATICITEMArray::Log :: " << '\n';
    const uint32_t count = GetCount();
    for (uint32_t i = 0; i < count; ++i)
        DebugStream() << "Index " << i << "  Time " << At(i).GetTIME() << '\n';
    DebugStream().flush();
}

// ---- Timeline parameters of the section ----------------------------------------------------------------

void MPVDYNAMICPARAMSEditor::SetTimelineStarts(double start) {
    TLCONTPARAMSEditor(GetBITRATE()).SetTLSTART(start);
    TLPOINTPARAMSEditor(GetCPOINT()).SetTLSTART(start);
    TLCONTPARAMSEditor(GetEXTIVT()).SetTLSTART(start);
    TLPOINTPARAMSEditor(GetIFORCE()).SetTLSTART(start);
    TLCONTPARAMSEditor(GetTBYTEDELTA()).SetTLSTART(start);
    TLCONTPARAMSEditor(GetVBRMQ()).SetTLSTART(start);
}

void MPVDYNAMICPARAMSEditor::SetTimelineDurations(double length) {
    TLCONTPARAMSEditor(GetBITRATE()).SetTLDURATION(length);
    TLPOINTPARAMSEditor(GetCPOINT()).SetTLDURATION(length);
    TLCONTPARAMSEditor(GetEXTIVT()).SetTLDURATION(length);
    TLPOINTPARAMSEditor(GetIFORCE()).SetTLDURATION(length);
    TLCONTPARAMSEditor(GetTBYTEDELTA()).SetTLDURATION(length);
    TLCONTPARAMSEditor(GetVBRMQ()).SetTLDURATION(length);
}

void MPVINTERMEDIATEEditor::SetTimelineStarts(double start) {
    TLCONTPARAMSEditor(GetDCCOEFFMATCH()).SetTLSTART(start);
    TLCONTPARAMSEditor(GetDCCOEFFPAIR()).SetTLSTART(start);
    TLCONTPARAMSEditor(GetIVTREDUNDANCY()).SetTLSTART(start);
    TLCONTPARAMSEditor(GetIVTREDUNDANTFIELD()).SetTLSTART(start);
    TLCONTPARAMSEditor(GetIVTREGION()).SetTLSTART(start);
    TLCONTPARAMSEditor(GetVBVLEVEL()).SetTLSTART(start);
}

void MPVINTERMEDIATEEditor::SetTimelineDurations(double length) {
    TLCONTPARAMSEditor(GetDCCOEFFMATCH()).SetTLDURATION(length);
    TLCONTPARAMSEditor(GetDCCOEFFPAIR()).SetTLDURATION(length);
    TLCONTPARAMSEditor(GetIVTREDUNDANCY()).SetTLDURATION(length);
    TLCONTPARAMSEditor(GetIVTREDUNDANTFIELD()).SetTLDURATION(length);
    TLCONTPARAMSEditor(GetIVTREGION()).SetTLDURATION(length);
    TLCONTPARAMSEditor(GetVBVLEVEL()).SetTLDURATION(length);
}

// ---- Section ----------------------------------------------------------------------------------------

void MPVEPARAMEditor::SyncTimelines() {
    const double start = GetMPVPARAMSTART();
    const double length = GetMPVPARAMDURATION();
    MPVDYNAMICPARAMSEditor dynamic(GetMPVDYNAMICPARAMS());
    dynamic.SetTimelineStarts(start);
    dynamic.SetTimelineDurations(length);
    MPVINTERMEDIATEEditor intermediate(GetMPVINTERMEDIATE());
    intermediate.SetTimelineStarts(start);
    intermediate.SetTimelineDurations(length);
}

void MPVEPARAMEditor::SetStartTime(const MovieSeconds& time) {
    SetMPVPARAMSTART(time.GetSeconds());
    SyncTimelines();
}

void MPVEPARAMEditor::SetDuration(const MovieSeconds& length) {
    SetMPVPARAMDURATION(length.GetSeconds());
    SyncTimelines();
}

void MPVEPARAMEditor::GetStartTime(MovieSeconds& time) {
    time.SetSeconds(GetMPVPARAMSTART());
}

void MPVEPARAMEditor::GetDuration(MovieSeconds& length) {
    length.SetSeconds(GetMPVPARAMDURATION());
}

void MPVEPARAMEditor::ResetStaticItems(MPVSTATICITEMEditor& item) {
    MPVSTATICITEMArray items = GetMPVSTATICARRAY();
    for (uint32_t i = items.GetCount(); i > 0; --i) items.Erase(i - 1);
    item = items.InsertAt(0);
    item.SetTIME(0.0);
}

bool MPVEPARAMEditor::FindItemInForce(const MPVSTATICITEMArray& items, double time, uint32_t& index,
                                      uint32_t& next) {
    const double start = GetMPVPARAMSTART();
    if (start > time || start + GetMPVPARAMDURATION() < time || items.GetCount() == 0) return false;
    items.FindFirst(IsMPVSEntryGreaterThan(time - start), next);
    if (next == 0) return false;
    index = next - 1;
    return true;
}

bool MPVEPARAMEditor::GetStaticItemAt(MPVSTATICITEMEditor& item, const MovieSeconds& time) {
    const MPVSTATICITEMArray items = GetMPVSTATICARRAY();
    uint32_t index = 0, next = 0;
    if (!FindItemInForce(items, time.GetSeconds(), index, next)) return false;
    item = items.At(index);
    return true;
}

bool MPVEPARAMEditor::GetStaticItemAndRange(MPVSTATICITEMEditor& item, const MovieSeconds& time,
                                            MovieSeconds& start, MovieSeconds& length) {
    const MPVSTATICITEMArray items = GetMPVSTATICARRAY();
    uint32_t index = 0, next = 0;
    if (!FindItemInForce(items, time.GetSeconds(), index, next)) return false;
    item = items.At(index);
    const double sectionStart = GetMPVPARAMSTART();
    start.SetSeconds(sectionStart + item.GetTIME());
    const double end = next < items.GetCount() ? sectionStart + items.At(next).GetTIME()
                                               : sectionStart + GetMPVPARAMDURATION();
    length.SetSeconds(end - start.GetSeconds());
    return true;
}

bool MPVEPARAMEditor::GetFirstStaticItem(MPVSTATICITEMEditor& item, bool create) {
    MPVSTATICITEMArray items = GetMPVSTATICARRAY();
    if (items.GetCount() == 0) {
        if (!create) return false;
        items.InsertAt(0).SetTIME(0.0);
    }
    item = items.At(0);
    return true;
}

bool MPVEPARAMEditor::GetNextStaticChange(const MovieSeconds& time, MovieSeconds& change) {
    const MPVSTATICITEMArray items = GetMPVSTATICARRAY();
    if (items.GetCount() == 0) return false;
    const double start = GetMPVPARAMSTART();
    uint32_t index = 0;
    if (!items.FindFirst(IsMPVSEntryGreaterThan(time.GetSeconds() - start), index)) return false;
    const double itemTime = items.At(index).GetTIME();
    if (TimeGreaterOrEqual(itemTime, GetMPVPARAMDURATION())) return false;
    change.SetSeconds(start + itemTime);
    return true;
}

bool MPVEPARAMEditor::GetPreviousStaticChange(const MovieSeconds& time, MovieSeconds& change) {
    const MPVSTATICITEMArray items = GetMPVSTATICARRAY();
    if (items.GetCount() == 0) return false;
    const double start = GetMPVPARAMSTART();
    uint32_t index = 0;
    items.FindFirst(IsMPVSEntryGreaterThanEqualTo(time.GetSeconds() - start), index);
    if (index == 0) return false;
    change.SetSeconds(start + items.At(index - 1).GetTIME());
    return true;
}

void MPVEPARAMEditor::BeginStaticRange(MPVSTATICITEMEditor& item, const MovieSeconds& from,
                                       const MovieSeconds& length) {
    MPVSTATICITEMEditor source;
    if (!GetStaticItemAt(source, from)) GetFirstStaticItem(source, true);
    const double f = from.GetSeconds() - GetMPVPARAMSTART();
    const double t = f + length.GetSeconds();
    item = GetMPVSTATICARRAY().InsertRange(f, t, GetMPVPARAMDURATION());
    source.CopySettingsTo(item);
}

} // namespace OldStreams
