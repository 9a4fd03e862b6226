// Video encoder dynamic parameters: the static items (settings by stretch of stream), the encoder's
// time lines and the editor of the whole "MPVEPARAM" node.
#pragma once

#include <cstdint>

#include "dvd/platform/base/system/HasVideoRate.h"
#include "dvd/platform/base/system/MovieTime.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/schemas/stream/TimelineParams.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vocabulary/VideoEncoderRecordKeys.h"

namespace Stream {

// The editor of the MPEG video encoder settings.
class MPVSEditor : public MPVSEditorBase {
public:
    using MPVSEditorBase::MPVSEditorBase;
    EditorBase* Clone() const override { return new MPVSEditor(*this); }
};

// "MPVDYNAMICINFO" nodes: what the encoder measured, as time lines, and one data file ("CXYDATA",
// reached only by path and binding). Each getter creates its time line when missing.
class MPVDYNAMICINFOEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MPVDYNAMICINFOEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MPVDYNAMICINFOEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    TLCONTPARAMSEditor& GetDCCOEFFMATCH(TLCONTPARAMSEditor& line) {
        return Get(MPVDYNAMICINFOKeys::DCCOEFFMATCH, line);
    }
    TLCONTPARAMSEditor& GetDCCOEFFPAIR(TLCONTPARAMSEditor& line) {
        return Get(MPVDYNAMICINFOKeys::DCCOEFFPAIR, line);
    }
    TLPOINTPARAMSEditor& GetGOPHDR(TLPOINTPARAMSEditor& line) {
        return Get(MPVDYNAMICINFOKeys::GOPHDR, line);
    }
    TLCONTPARAMSEditor& GetIVTREDUNDANCY(TLCONTPARAMSEditor& line) {
        return Get(MPVDYNAMICINFOKeys::IVTREDUNDANCY, line);
    }
    TLCONTPARAMSEditor& GetIVTREDUNDANTFIELD(TLCONTPARAMSEditor& line) {
        return Get(MPVDYNAMICINFOKeys::IVTREDUNDANTFIELD, line);
    }
    TLCONTPARAMSEditor& GetIVTREGION(TLCONTPARAMSEditor& line) {
        return Get(MPVDYNAMICINFOKeys::IVTREGION, line);
    }
    TLPOINTPARAMSEditor& GetPICHDR(TLPOINTPARAMSEditor& line) {
        return Get(MPVDYNAMICINFOKeys::PICHDR, line);
    }
    TLPOINTPARAMSEditor& GetSEQHDR(TLPOINTPARAMSEditor& line) {
        return Get(MPVDYNAMICINFOKeys::SEQHDR, line);
    }
    TLCONTPARAMSEditor& GetVBVLEVEL(TLCONTPARAMSEditor& line) {
        return Get(MPVDYNAMICINFOKeys::VBVLEVEL, line);
    }

private:
    template <class Line> Line& Get(const AVTreeKey& key, Line& line) {
        line = Line(GetChildTree(key));
        return line;
    }
};

// "MPVDYNAMICPARAMS" nodes: the encoder's parameters over time.
class MPVDYNAMICPARAMSEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MPVDYNAMICPARAMSEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MPVDYNAMICPARAMSEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    TLCONTPARAMSEditor& GetBITRATE(TLCONTPARAMSEditor& line) {
        return Get(MPVDYNAMICPARAMSKeys::BITRATE, line);
    }
    TLPOINTPARAMSEditor& GetCPOINT(TLPOINTPARAMSEditor& line) {
        return Get(MPVDYNAMICPARAMSKeys::CPOINT, line);
    }
    TLCONTPARAMSEditor& GetEXTIVT(TLCONTPARAMSEditor& line) {
        return Get(MPVDYNAMICPARAMSKeys::EXTIVT, line);
    }
    TLPOINTPARAMSEditor& GetIFORCE(TLPOINTPARAMSEditor& line) {
        return Get(MPVDYNAMICPARAMSKeys::IFORCE, line);
    }
    TLCONTPARAMSEditor& GetTBYTEDELTA(TLCONTPARAMSEditor& line) {
        return Get(MPVDYNAMICPARAMSKeys::TBYTEDELTA, line);
    }
    TLCONTPARAMSEditor& GetVBRMQ(TLCONTPARAMSEditor& line) { return Get(MPVDYNAMICPARAMSKeys::VBRMQ, line); }

private:
    template <class Line> Line& Get(const AVTreeKey& key, Line& line) {
        line = Line(GetChildTree(key));
        return line;
    }
};

// Both set "TLSTART" / "TLDURATION" of every time line of the node, creating the lines that are
// missing ("CXYDATA" is not a time line and is left alone).
class MPVDYNAMICINFOEditor : public MPVDYNAMICINFOEditorBase {
public:
    using MPVDYNAMICINFOEditorBase::MPVDYNAMICINFOEditorBase;
    EditorBase* Clone() const override { return new MPVDYNAMICINFOEditor(*this); }

    void SetTimeLinesStart(double seconds);
    void SetTimeLinesDuration(double seconds);
};

class MPVDYNAMICPARAMSEditor : public MPVDYNAMICPARAMSEditorBase {
public:
    using MPVDYNAMICPARAMSEditorBase::MPVDYNAMICPARAMSEditorBase;
    EditorBase* Clone() const override { return new MPVDYNAMICPARAMSEditor(*this); }

    void SetTimeLinesStart(double seconds);
    void SetTimeLinesDuration(double seconds);
};

// "MPVSTATICITEM" nodes: the encoder settings in force from "TIME" (seconds after
// "MPVPARAMSTART") until the next item.
class MPVSTATICITEMEditorBase : public SchemaEditor {
public:
    static const SchemaClass kSchema;
    MPVSTATICITEMEditorBase() noexcept : SchemaEditor(kSchema) {}
    explicit MPVSTATICITEMEditorBase(const EditorLocator& locator) : SchemaEditor(kSchema, locator) {}

    // The settings record, created when missing.
    MPVSEditor& GetMPVSTATICENTRY(MPVSEditor& settings) {
        settings = MPVSEditor(GetChildTree(MPVSTATICITEMKeys::MPVSTATIC_ENTRY));
        return settings;
    }
    // The record becomes a copy of the one `settings` is bound to (one undoable change); an unbound
    // editor clears it.
    void SetMPVSTATICENTRY(const MPVSEditor& settings) {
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

    // Nothing when both items start at the same time (within the tolerance); otherwise other's
    // settings record becomes a copy of this item's (created here when missing), then other takes
    // this item's "PASSSTYLE" and "SEGMENT". "TIME" is not copied.
    void CopySettingsTo(MPVSTATICITEMEditor& other);
};

// The test a search applies to a static item; `time` is relative to "MPVPARAMSTART".
class MPVSTATICITEMPredicateBase {
public:
    using argument_type = const MPVSTATICITEMEditor&;
    using result_type = bool;

    explicit MPVSTATICITEMPredicateBase(double time) noexcept : time_(time) {}
    MPVSTATICITEMPredicateBase(const MPVSTATICITEMPredicateBase&) = default;
    MPVSTATICITEMPredicateBase& operator=(const MPVSTATICITEMPredicateBase&) = default;
    virtual ~MPVSTATICITEMPredicateBase() = default;

    virtual bool operator()(const MPVSTATICITEMEditor& item) const = 0;
    double GetTime() const noexcept { return time_; }

private:
    double time_;
};

// The item's "TIME" is TimeGreater than the comparison time.
class IsMPVSEntryGreaterThan : public MPVSTATICITEMPredicateBase {
public:
    using MPVSTATICITEMPredicateBase::MPVSTATICITEMPredicateBase;
    bool operator()(const MPVSTATICITEMEditor& item) const override {
        return TimeGreater(item.GetTIME(), GetTime());
    }
};

// The item's "TIME" is TimeGreaterOrEqual to the comparison time.
class IsMPVSEntryGreaterThanEqualTo : public MPVSTATICITEMPredicateBase {
public:
    using MPVSTATICITEMPredicateBase::MPVSTATICITEMPredicateBase;
    bool operator()(const MPVSTATICITEMEditor& item) const override {
        return TimeGreaterOrEqual(item.GetTIME(), GetTime());
    }
};

// The static items ("MPVSTATIC_ARRAY", element class "me"), ascending by "TIME".
class MPVSTATICITEMArray : public EditorArray<MPVSTATICITEMEditor> {
public:
    MPVSTATICITEMArray() noexcept = default;
    explicit MPVSTATICITEMArray(const EditorLocator& locator) : EditorArray<MPVSTATICITEMEditor>(locator) {}
    EditorBase* Clone() const override { return new MPVSTATICITEMArray(*this); }

    // Scans from index 0: true with the first index whose item satisfies the predicate; false with
    // index = the item count when none does.
    bool FindFirstItem(const MPVSTATICITEMPredicateBase& predicate, uint32_t& index) const;
    // Gives [start, end) an item of its own (times relative to "MPVPARAMSTART", duration
    // "MPVPARAMDURATION") and answers it: an existing item at start is reused, the settings in
    // force before end resume there in a new item (unless end is at an item or at the duration),
    // and the items strictly inside the range are erased. New items are made by InsertNew and
    // carry no settings except those copied into an end item. On an empty list one item at 0 is
    // made, whatever the start. When no item lies before end (a stored list whose first item is
    // later than the range) no end item is made: no settings are in force there to resume.
    // The list is written to standard output (Log) after each step.
    MPVSTATICITEMEditor InsertItemRange(double start, double end, double duration);
    // Writes "MPVSTATICITEMArray::Log :: " and one "Index <i>  Time <relative time>" line per item
    // to standard output.
    void Log() const;

private:
    MPVSTATICITEMEditor InsertItemAt(uint32_t index, double time);
};

// The editor of the video encoder parameters of a stream, of a transcode or of an alternate.
//
// Times are MovieSeconds, read with GetSeconds and written with SetSeconds (which rounds to the
// value's own tick). "MPVPARAMSTART" is an absolute stream time; item times are relative to it.
// Queries answer false and leave their out arguments alone when they find nothing, also when a
// stored list's first item starts after the time asked.
class MPVEPARAMEditor : public MPVEPARAMEditorBase, public HasVideoRate {
public:
    using MPVEPARAMEditorBase::MPVEPARAMEditorBase;
    EditorBase* Clone() const override { return new MPVEPARAMEditor(*this); }

    // Store "MPVPARAMSTART" / "MPVPARAMDURATION", then give every time line of the dynamic
    // parameters and of the dynamic information (all created when missing) that start and duration.
    virtual void SetParamStart(const MovieSeconds& start);
    virtual void SetParamDuration(const MovieSeconds& duration);
    virtual void GetParamStart(MovieSeconds& start);
    virtual void GetParamDuration(MovieSeconds& duration);
    // ResetToValue(0) on "DCCOEFFMATCH", "DCCOEFFPAIR", "IVTREDUNDANCY" and "IVTREDUNDANTFIELD".
    virtual void ResetDetectionInfo();
    // Erases every item (last first) and answers one new item at "TIME" 0.
    virtual MPVSTATICITEMEditor ResetStaticItems();
    // Gives [start, start + length) an item of its own, with the settings in force at start, and
    // answers it for the caller to change.
    virtual MPVSTATICITEMEditor InsertStaticItem(const MovieSeconds& start, const MovieSeconds& length);
    // The item in force at the time, its absolute start and its length to the next item or the end.
    virtual bool GetStaticItemSpan(MPVSTATICITEMEditor& item, const MovieSeconds& at, MovieSeconds& spanStart,
                                   MovieSeconds& spanLength);
    // The item in force at the time: false outside [start, start + duration] (both ends inside, no
    // tolerance), for an empty list, or when the first item starts after the time.
    virtual bool FindStaticItem(MPVSTATICITEMEditor& item, const MovieSeconds& at);
    // Item 0; when there is none, false without create, else a new item 0 at "TIME" 0.
    virtual bool GetFirstStaticItem(MPVSTATICITEMEditor& item, bool create);
    // The absolute start of the first item beginning after the time, when it begins before the end.
    virtual bool GetNextItemTime(const MovieSeconds& at, MovieSeconds& next);
    // The absolute start of the last item beginning before the time.
    virtual bool GetPreviousItemTime(const MovieSeconds& at, MovieSeconds& previous);

    // "FRAMERATECODE" of item 0's settings (item and record created when missing): 3 and 6 (25 and
    // 50 frames per second) are PAL, 4, 5, 7 and 8 not; any other code raises KV_X -19007 in the
    // DVD domain.
    bool IsPALRate() override;
    // "TCMODE".
    uint32_t GetTCMode() override { return GetTCMODE(); }

    // One setting of item 0's settings record each; item 0 and its record are created when missing.
    eMPEGType GetMPEGFormat();
    void SetMPEGFormat(eMPEGType format);
    eAspectRatioType GetAspectRatio();
    void SetAspectRatio(eAspectRatioType ratio);
    eVideoFormatType GetVideoFormat();
    void SetVideoFormat(eVideoFormatType format);
    uint32_t GetSourceWidth();
    void SetSourceWidth(uint32_t width);
    uint32_t GetSourceHeight();
    void SetSourceHeight(uint32_t height);
    bool GetProgressiveSequence();
    void SetProgressiveSequence(bool progressive);
    uint32_t GetMeanBitRate();
    void SetMeanBitRate(uint32_t bitRate);

private:
    // The settings record of item 0, created when missing.
    MPVSEditor& FirstSettings(MPVSEditor& settings);
    // Start and duration into every time line.
    void RetimeTimeLines();
    // The index of the item in force at the relative time, or false.
    bool FindItemIndex(const MPVSTATICITEMArray& items, const MovieSeconds& at, uint32_t& index);
};

// Stores the prototypes of the video encoder parameters: the time lines, the dynamic parameters and
// information (with the file reference), the settings record, the static item and its list, and
// the editor of the whole node.
void RegisterVideoEncoderPrototypes();

} // namespace Stream
