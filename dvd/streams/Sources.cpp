// Sources of a session: the tapes of its "TapeList" as time ranges in seconds, and the list of them.
#include "dvd/streams/Sources.h"

#include <typeinfo>

#include "dvd/platform/base/system/Timecode.h"
#include "dvd/schemas/stream/StreamRecordSchemas.h"
#include "dvd/streams/StreamErrors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Writes one scalar of a source record: a missing child becomes a new leaf; an existing one must be
// a leaf of the same storage class.
template <class T>
void WriteSourceField(AVTreeMultiNode& node, const char* name, int32_t storageClass, const T& value) {
    AVTreeChildIterator child = node.Find(name);
    if (!child.IsValid()) {
        node.AddChild(new AVTreeLeaf(InternName(name), value));
        return;
    }
    const AVTreeRef& ref = child.GetRef();
    if (ref.GetStorageClass() == StorageClass::Tree || ref.GetStorageClass() == StorageClass::Array) {
        throw TreeBadCast("Attempt to convert a tree/array to a scalar data type.");
    }
    if (ref.GetStorageClass() != storageClass) throw std::bad_cast();
    node.SetAt<T>(child.Index(), value);
}

double TapeSeconds(const std::string& text, uint32_t tcFormat) {
    double seconds = 0.0;
    TCString2Seconds(&seconds, text.c_str(), static_cast<TCMode>(tcFormat), nullptr);
    return seconds;
}

} // namespace

// ---- Source

Source::Source(const std::string& name, double streamStart, double sourceStart, double duration,
               uint32_t tcMode)
    : name_(name), streamStart_(streamStart), sourceStart_(sourceStart), duration_(duration),
      tcMode_(tcMode) {}

Source::~Source() = default;

std::string Source::GetName() const {
    return name_;
}
double Source::GetStreamStart() const {
    return streamStart_;
}
double Source::GetSourceStart() const {
    return sourceStart_;
}
double Source::GetDuration() const {
    return duration_;
}
uint32_t Source::GetTCMode() const {
    return tcMode_;
}
uint32_t Source::GetType() const {
    return kSourceKindPlain;
}

bool Source::StartsBefore(const Source& other) const {
    return other.GetSourceStart() > GetSourceStart();
}

void Source::WriteTo(AVTreeMultiNode& node) const {
    WriteSourceField(node, "Name", StorageClass::String, GetName());
    WriteSourceField(node, "StreamStart", StorageClass::Float, GetStreamStart());
    WriteSourceField(node, "SourceStart", StorageClass::Float, GetSourceStart());
    WriteSourceField(node, "Duration", StorageClass::Float, GetDuration());
    WriteSourceField(node, "TCMode", StorageClass::Int, GetTCMode());
    WriteSourceField(node, "Type", StorageClass::Int, GetType());
    WriteSourceField(node, "Version", StorageClass::Int, uint32_t{1});
    WriteSourceField(node, "CompatibleVersion", StorageClass::Int, uint32_t{1});
}

uint32_t TapeSource::GetType() const {
    return kSourceKindTape;
}

// ---- EncoderTapeSource

EncoderTapeSource::EncoderTapeSource(const std::string& name, double streamStart, double sourceStart,
                                     double duration, uint32_t tcMode)
    : TapeSource(name, streamStart, sourceStart, duration, tcMode) {
    ResetTimecode();
}

uint32_t EncoderTapeSource::GetType() const {
    return kSourceKindEncoderTape;
}

void EncoderTapeSource::ResetTimecode() {
    if (tcMode_ == 3 || tcMode_ == 19) {
        movieTCMode_ = 0;
    } else if (tcMode_ == 6) {
        movieTCMode_ = 1;
    } else {
        movieTCMode_ = 4;
    }
    reserved1_ = 0;
    reserved2_ = 0;
    index_ = 0;
    endTime_ = MovieSeconds(streamStart_ + duration_, movieTCMode_);
}

MovieSeconds EncoderTapeSource::ConvertTimeForward(const MovieSeconds& time) const {
    return time;
}

MovieSeconds EncoderTapeSource::ConvertTimeBackward(const MovieSeconds& time) const {
    return time;
}

// ---- SourceList

SourceList::SourceList(Stream::TapeListEditor& tapes, uint32_t kind) {
    BuildSourceList(*this, tapes, kind, false);
}

SourceList::~SourceList() = default;

double SourceList::GetTotalDuration() const {
    double total = 0.0;
    for (const auto& source : sources_) total += source->GetDuration();
    return total;
}

void BuildSourceList(SourceList& list, Stream::TapeListEditor& tapes, uint32_t kind, bool append) {
    const uint32_t tcFormat = tapes.GetTCFormat();
    if (!append) list.Clear();
    EditorArray<Stream::TapeEditor> entries = tapes.GetTapes();
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        Stream::TapeEditor tape = entries.GetAt(i);
        const double start = TapeSeconds(tape.GetTapeStart(), tcFormat);
        const double end = TapeSeconds(tape.GetTapeEnd(), tcFormat);
        const double duration = end - start;
        if (kind == kSourceKindTape) {
            list.Append(std::make_unique<TapeSource>(tape.GetTapeName(), start, start, duration, tcFormat));
        } else if (kind == kSourceKindEncoderTape) {
            list.Append(
                std::make_unique<EncoderTapeSource>(tape.GetTapeName(), start, start, duration, tcFormat));
        } else {
            ThrowDVDErr(kSourceKindInvalid);
        }
    }
    for (size_t i = 0; i < list.GetCount(); ++i) {
        auto* source = dynamic_cast<EncoderTapeSource*>(&list.GetAt(i));
        if (source == nullptr) ThrowKVErr(1);
        source->SetIndex(static_cast<int32_t>(i + 1));
    }
}
