// Field accessors that the current and the older stream schemas both give: each block is written
// once over the keys of one schema version, and that version's editor base derives from it.
#pragma once

#include <cstdint>

#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/editors/FieldEditor.h"
#include "dvd/tree/editors/SchemaEditor.h"

namespace Stream {

// A time line's entry ("TLPARAM"): "TIME" seconds after the time line's "TLSTART", holding "VAL".
template <const AVTreeKey& kTime, const AVTreeKey& kVal> class TimeLineEntryFields : public SchemaEditor {
public:
    using SchemaEditor::SchemaEditor;

    double GetTIME() const { return GetField<StdFieldEditor<double>>(kTime); }
    void SetTIME(double v) { SetField<StdFieldEditor<double>>(kTime, v); }
    uint32_t GetVAL() const { return GetField<StdFieldEditor<uint32_t>>(kVal); }
    void SetVAL(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(kVal, v); }
};

// A time line ("TLCONTPARAMS", "TLPOINTPARAMS"): start and duration in seconds and the entry list,
// an editor of class `List` over the array child (created empty when missing).
template <const AVTreeKey& kDuration, const AVTreeKey& kStart, const AVTreeKey& kEntries, class List>
class TimeLineFields : public SchemaEditor {
public:
    using SchemaEditor::SchemaEditor;

    double GetTLDURATION() const { return GetField<StdFieldEditor<double>>(kDuration); }
    void SetTLDURATION(double v) { SetField<StdFieldEditor<double>>(kDuration, v); }
    double GetTLSTART() const { return GetField<StdFieldEditor<double>>(kStart); }
    void SetTLSTART(double v) { SetField<StdFieldEditor<double>>(kStart, v); }
    List GetTLPARAMARRAY() { return List(GetChildContainer(kEntries)); }
};

// A static item of the video encoder parameters ("MPVSTATICITEM"): its pass style, whether it
// starts a segment, and "TIME", the seconds after the parameters' start from which it holds.
template <const AVTreeKey& kPassStyle, const AVTreeKey& kSegment, const AVTreeKey& kTime>
class EncoderItemFields : public SchemaEditor {
public:
    using SchemaEditor::SchemaEditor;

    uint32_t GetPASSSTYLE() const { return GetField<StdFieldEditor<uint32_t>>(kPassStyle); }
    void SetPASSSTYLE(uint32_t v) { SetField<StdFieldEditor<uint32_t>>(kPassStyle, v); }
    bool GetSEGMENT() const { return GetField<StdFieldEditor<bool>>(kSegment); }
    void SetSEGMENT(bool v) { SetField<StdFieldEditor<bool>>(kSegment, v); }
    double GetTIME() const { return GetField<StdFieldEditor<double>>(kTime); }
    void SetTIME(double v) { SetField<StdFieldEditor<double>>(kTime, v); }
};

// Where one header table ("GOP_Header", "Pic_Header", "Seq_Header") lies in a side file: its byte
// order, its byte offset and its entry count.
template <const AVTreeKey& kEndian, const AVTreeKey& kFileOffset, const AVTreeKey& kNumEntries>
class HeaderTableFields : public SchemaEditor {
public:
    using SchemaEditor::SchemaEditor;

    uint32_t GetEndian() const { return GetField<StdFieldEditor<uint32_t>>(kEndian); }
    uint64_t GetFileOffset() const { return GetField<StdFieldEditor<uint64_t>>(kFileOffset); }
    uint32_t GetNumEntries() const { return GetField<StdFieldEditor<uint32_t>>(kNumEntries); }
};

// The same, written as well as read (the current schema's tables; older files are only read).
template <const AVTreeKey& kEndian, const AVTreeKey& kFileOffset, const AVTreeKey& kNumEntries>
class WritableHeaderTableFields : public HeaderTableFields<kEndian, kFileOffset, kNumEntries> {
    using Fields = HeaderTableFields<kEndian, kFileOffset, kNumEntries>;

public:
    using Fields::Fields;

    void SetEndian(uint32_t v) { this->template SetField<StdFieldEditor<uint32_t>>(kEndian, v); }
    void SetFileOffset(uint64_t v) { this->template SetField<StdFieldEditor<uint64_t>>(kFileOffset, v); }
    void SetNumEntries(uint32_t v) { this->template SetField<StdFieldEditor<uint32_t>>(kNumEntries, v); }
};

} // namespace Stream
