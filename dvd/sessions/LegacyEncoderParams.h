// Per-section video encoder parameters of older session files: the section's start and length,
// its static setting sets over time and the timeline parameters kept aligned with the section.
#pragma once

#include <cstdint>

#include "dvd/platform/base/system/MovieTime.h"
#include "dvd/sessions/LegacyEncoderSettings.h"
#include "dvd/sessions/LegacyTimelineParams.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/editors/SchemaEditor.h"
#include "dvd/vocabulary/LegacyVideoEncoderParamKeys.h"

namespace OldStreams {

// "MPVSTATICITEM": one static setting set, in force from "TIME" (relative to the section start).
class MPVSTATICITEMEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MPVSTATICITEMEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MPVSTATICITEMEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetMPVSTATICENTRY() { return GetChildTree(MPVSTATICITEMKeys::MPVSTATIC_ENTRY); }
    // A copy of the editor's node becomes the settings child (an unbound editor stores an empty one).
    void SetMPVSTATICENTRY(const EditorBase& settings) {
        SetChildTree(MPVSTATICITEMKeys::MPVSTATIC_ENTRY, settings);
    }
    uint32_t GetPASSSTYLE() const { return GetField<StdFieldEditor<uint32_t>>(MPVSTATICITEMKeys::PASSSTYLE); }
    void SetPASSSTYLE(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(MPVSTATICITEMKeys::PASSSTYLE, v); }
    bool GetSEGMENT() const { return GetField<StdFieldEditor<bool>>(MPVSTATICITEMKeys::SEGMENT); }
    void SetSEGMENT(bool v) { SetField<StdFieldEditor<bool>>(MPVSTATICITEMKeys::SEGMENT, v); }
    double GetTIME() const { return GetField<StdFieldEditor<double>>(MPVSTATICITEMKeys::TIME); }
    void SetTIME(double v) { SetField<StdFieldEditor<double>>(MPVSTATICITEMKeys::TIME, v); }
};

class MPVSTATICITEMEditor : public MPVSTATICITEMEditorBase {
public:
    using MPVSTATICITEMEditorBase::MPVSTATICITEMEditorBase;
    EditorBase* Clone() const override { return new MPVSTATICITEMEditor(*this); }

    // Rebinds the caller's settings editor to this item's settings child (added when absent).
    void GetEntrySettings(MPVSEditor& settings);
    // Stores a copy of the editor's node as the settings child.
    void SetEntry(const EditorBase& settings) { SetMPVSTATICENTRY(settings); }
    // Unless the two items start at the same time (within the tolerance): the target receives a
    // copy of this item's settings, "PASSSTYLE" and "SEGMENT".
    void CopySettingsTo(MPVSTATICITEMEditor& target);
};

class IsMPVSEntryGreaterThan {
public:
    explicit IsMPVSEntryGreaterThan(double time) noexcept : time_(time) {}
    bool operator()(const MPVSTATICITEMEditor& item) const { return TimeGreater(item.GetTIME(), time_); }

private:
    double time_;
};

class IsMPVSEntryGreaterThanEqualTo {
public:
    explicit IsMPVSEntryGreaterThanEqualTo(double time) noexcept : time_(time) {}
    bool operator()(const MPVSTATICITEMEditor& item) const {
        return TimeGreaterOrEqual(item.GetTIME(), time_);
    }

private:
    double time_;
};

// "MPVSTATIC_ARRAY": the static setting sets in ascending "TIME" order.
class MPVSTATICITEMArray : public EditorArray<MPVSTATICITEMEditor> {
public:
    MPVSTATICITEMArray() noexcept = default;
    explicit MPVSTATICITEMArray(const EditorLocator& locator) : EditorArray<MPVSTATICITEMEditor>(locator) {}
    EditorBase* Clone() const override { return new MPVSTATICITEMArray(*this); }

    MPVSTATICITEMEditor At(uint32_t index) const { return GetAt(index); }

    template <class Predicate> bool FindFirst(const Predicate& predicate, uint32_t& index) const {
        const uint32_t count = GetCount();
        for (index = 0; index < count; ++index)
            if (predicate(At(index))) return true;
        return false;
    }

    // Makes room for a setting set over [from, to) (relative times; length: the section's) and
    // answers the item at `from`: an existing item there, or a new one whose settings are left to
    // the caller. The settings in force before `to` resume at `to` (not at or after the section's
    // end when the range starts at the only item or after the last one; not at all when the range
    // ends before the first item). Items strictly inside the range go. The array is traced after
    // each step.
    MPVSTATICITEMEditor InsertRange(double from, double to, double length);
    // Standard output: "MPVSTATICITEMArray::Log :: ", then "Index i  Time t" per item.
    void Log() const;

private:
    MPVSTATICITEMEditor InsertItem(uint32_t index, double time);
};

// "MPVDYNAMICPARAMS" and "MPVINTERMEDIATE": the timeline parameters of the section.
class MPVDYNAMICPARAMSEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MPVDYNAMICPARAMSEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MPVDYNAMICPARAMSEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetBITRATE() { return GetChildTree(MPVDYNAMICPARAMSKeys::BITRATE); }
    EditorLocator GetCPOINT() { return GetChildTree(MPVDYNAMICPARAMSKeys::CPOINT); }
    EditorLocator GetEXTIVT() { return GetChildTree(MPVDYNAMICPARAMSKeys::EXTIVT); }
    EditorLocator GetIFORCE() { return GetChildTree(MPVDYNAMICPARAMSKeys::IFORCE); }
    EditorLocator GetTBYTEDELTA() { return GetChildTree(MPVDYNAMICPARAMSKeys::TBYTEDELTA); }
    EditorLocator GetVBRMQ() { return GetChildTree(MPVDYNAMICPARAMSKeys::VBRMQ); }
};

class MPVDYNAMICPARAMSEditor : public MPVDYNAMICPARAMSEditorBase {
public:
    using MPVDYNAMICPARAMSEditorBase::MPVDYNAMICPARAMSEditorBase;
    EditorBase* Clone() const override { return new MPVDYNAMICPARAMSEditor(*this); }

    // "TLSTART" / "TLDURATION" of the six parameters (added when absent).
    void SetTimelineStarts(double start);
    void SetTimelineDurations(double length);
};

class MPVINTERMEDIATEEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MPVINTERMEDIATEEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MPVINTERMEDIATEEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetDCCOEFFMATCH() { return GetChildTree(MPVINTERMEDIATEKeys::DCCOEFFMATCH); }
    EditorLocator GetDCCOEFFPAIR() { return GetChildTree(MPVINTERMEDIATEKeys::DCCOEFFPAIR); }
    EditorLocator GetIVTREDUNDANCY() { return GetChildTree(MPVINTERMEDIATEKeys::IVTREDUNDANCY); }
    EditorLocator GetIVTREDUNDANTFIELD() { return GetChildTree(MPVINTERMEDIATEKeys::IVTREDUNDANTFIELD); }
    EditorLocator GetIVTREGION() { return GetChildTree(MPVINTERMEDIATEKeys::IVTREGION); }
    EditorLocator GetVBVLEVEL() { return GetChildTree(MPVINTERMEDIATEKeys::VBVLEVEL); }
};

class MPVINTERMEDIATEEditor : public MPVINTERMEDIATEEditorBase {
public:
    using MPVINTERMEDIATEEditorBase::MPVINTERMEDIATEEditorBase;
    EditorBase* Clone() const override { return new MPVINTERMEDIATEEditor(*this); }

    void SetTimelineStarts(double start);
    void SetTimelineDurations(double length);
};

// "MPVEPARAM": one encoded section.
class MPVEPARAMEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MPVEPARAMEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MPVEPARAMEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    EditorLocator GetMPVDYNAMICPARAMS() { return GetChildTree(MPVEPARAMKeys::MPVDYNAMICPARAMS); }
    EditorLocator GetMPVINTERMEDIATE() { return GetChildTree(MPVEPARAMKeys::MPVINTERMEDIATE); }
    double GetMPVPARAMDURATION() const {
        return GetField<StdFieldEditor<double>>(MPVEPARAMKeys::MPVPARAMDURATION);
    }
    void SetMPVPARAMDURATION(double v) {
        SetField<StdFieldEditor<double>>(MPVEPARAMKeys::MPVPARAMDURATION, v);
    }
    double GetMPVPARAMSTART() const { return GetField<StdFieldEditor<double>>(MPVEPARAMKeys::MPVPARAMSTART); }
    void SetMPVPARAMSTART(double v) { SetField<StdFieldEditor<double>>(MPVEPARAMKeys::MPVPARAMSTART, v); }
    uint32_t GetTCMODE() const { return GetField<StdFieldEditor<uint32_t>>(MPVEPARAMKeys::TCMODE); }
    MPVSTATICITEMArray GetMPVSTATICARRAY() {
        return MPVSTATICITEMArray(GetChildContainer(MPVEPARAMKeys::MPVSTATIC_ARRAY));
    }
};

// The section editor. S is "MPVPARAMSTART", D "MPVPARAMDURATION"; times given and answered are
// absolute (MovieSeconds: set through SetSeconds, so in the caller's rate and rounding).
class MPVEPARAMEditor : public MPVEPARAMEditorBase {
public:
    using MPVEPARAMEditorBase::MPVEPARAMEditorBase;
    EditorBase* Clone() const override { return new MPVEPARAMEditor(*this); }

    // Write S / D, then align every timeline parameter's start and length with the section.
    virtual void SetStartTime(const MovieSeconds& time);
    virtual void SetDuration(const MovieSeconds& length);
    virtual void GetStartTime(MovieSeconds& time);
    virtual void GetDuration(MovieSeconds& length);
    // Erases every item, then one item at 0.0 is the answer.
    virtual void ResetStaticItems(MPVSTATICITEMEditor& item);
    // Inserts a setting set over [from, from + length): the answer is the item at from, holding a
    // copy of the settings that were in force there.
    virtual void BeginStaticRange(MPVSTATICITEMEditor& item, const MovieSeconds& from,
                                  const MovieSeconds& length);
    // The item in force at the time, its absolute start and how long it stays in force (to the
    // next item or the section's end).
    virtual bool GetStaticItemAndRange(MPVSTATICITEMEditor& item, const MovieSeconds& time,
                                       MovieSeconds& start, MovieSeconds& length);
    virtual bool GetStaticItemAt(MPVSTATICITEMEditor& item, const MovieSeconds& time);
    // Item 0; when there is none, false unless create, which inserts one at 0.0 first.
    virtual bool GetFirstStaticItem(MPVSTATICITEMEditor& item, bool create);
    // The next item start after the time and before the section's end.
    virtual bool GetNextStaticChange(const MovieSeconds& time, MovieSeconds& change);
    // The last item start strictly before the time.
    virtual bool GetPreviousStaticChange(const MovieSeconds& time, MovieSeconds& change);

    void SyncTimelines();

private:
    // Index of the item in force at the absolute time, or false.
    bool FindItemInForce(const MPVSTATICITEMArray& items, double time, uint32_t& index, uint32_t& next);
};

} // namespace OldStreams
