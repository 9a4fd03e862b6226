// The stream sink and source, the recording source and the decrypter/detagger of the video graph
// stand-in.
#include "outside/dshow/StreamFilters.h"

#include "outside/dshow/Decoding.h"
#include "outside/dshow/FilterBase.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <mutex>
#include <vector>

namespace dshow {

namespace {

// Takes any stream on "Input" and writes what arrives into its byte stream: the packet's bytes of a
// compressed sample, the data of another. A renderer: its end of stream counts for the graph's end,
// without waiting for presentation times.
class StreamSinkFilter final : public BaseFilter, public IRTStreamSink {
public:
    StreamSinkFilter() : BaseFilter(kClsidRTStreamSink) { AddPin(kPinInput, u"Input"); }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override {
        return iid == kIidIRTStreamSink ? static_cast<IRTStreamSink*>(this) : nullptr;
    }

    HRESULT SetStream(ByteStreamAccess* stream) override {
        std::lock_guard lock(mutex_);
        stream_ = stream;
        return com::kSOk;
    }
    HRESULT SetVideo() override { return com::kSOk; }
    HRESULT SetAudio() override { return com::kSOk; }
    HRESULT GetTimes(int64_t* first, int64_t* last) override {
        if (!first || !last) return com::kEPointer;
        std::lock_guard lock(mutex_);
        *first = received_ ? first_ : 0;
        *last = received_ ? last_ : 0;
        return com::kSOk;
    }

    void StartStreaming(StreamContext& context) override { context_ = &context; }
    void StopStreaming() override { context_ = nullptr; }
    bool IsRenderer() const override { return true; }

    HRESULT Receive(BasePin&, const StreamSample& sample) override {
        const uint8_t* data = sample.data;
        int32_t size = sample.size;
        if (sample.packet) {
            const auto* packet = static_cast<const AVPacket*>(sample.packet);
            data = packet->data;
            size = packet->size;
        }
        std::lock_guard lock(mutex_);
        if (!received_) first_ = last_ = sample.time;
        received_ = true;
        if (sample.time > last_) last_ = sample.time;
        if (stream_ && data && size > 0 && stream_->Write(data, size) < 0) return com::kEFail;
        return com::kSOk;
    }
    void EndOfStream(BasePin&) override {
        if (context_) context_->RendererFinished();
    }

private:
    std::mutex mutex_;
    ByteStreamAccess* stream_ = nullptr; // the engine's, not owned
    bool received_ = false;
    int64_t first_ = 0;
    int64_t last_ = 0;
    StreamContext* context_ = nullptr;
};

// Offers the engine's byte stream on "Output" with the type it was given. The splitter behind it
// reads the stream itself (through GetSource), so the source streams nothing of its own.
class StreamSourceFilter final : public BaseFilter, public IRTStreamSource {
public:
    StreamSourceFilter() : BaseFilter(kClsidRTStreamSource) { AddPin(kPinOutput, u"Output"); }
    ~StreamSourceFilter() override { FreeMediaType(type_); }

    HRESULT QueryInterface(const GUID& iid, void** object) override {
        return BaseFilter::QueryInterface(iid, object);
    }
    uint32_t AddRef() override { return BaseFilter::AddRef(); }
    uint32_t Release() override { return BaseFilter::Release(); }
    void* FindInterface(const GUID& iid) override {
        return iid == kIidIRTStreamSource ? static_cast<IRTStreamSource*>(this) : nullptr;
    }

    HRESULT SetSource(void* source, const MediaType* type) override {
        if (!source || !type) return com::kEPointer;
        source_ = static_cast<ByteStreamAccess*>(source);
        FreeMediaType(type_);
        CopyMediaType(type_, *type);
        return com::kSOk;
    }
    HRESULT GetSource(ByteStreamAccess** source) override {
        if (!source) return com::kEPointer;
        *source = source_;
        return source_ ? com::kSOk : com::kEFail;
    }
    std::vector<MediaType> ProposedTypes(const BasePin&) override {
        if (!source_) return {};
        MediaType copy;
        CopyMediaType(copy, type_);
        return {copy};
    }

private:
    ByteStreamAccess* source_ = nullptr; // the engine's, not owned
    MediaType type_;
};

// Passes what arrives on "Input" on to "Output" with the same type.
class DecryptTagFilter final : public BaseFilter {
public:
    DecryptTagFilter() : BaseFilter(kClsidDecryptTag) {
        AddPin(kPinInput, u"In(Enc/Tag)");
        AddPin(kPinOutput, u"Out");
    }
    std::vector<MediaType> ProposedTypes(const BasePin& pin) override { return InputTypeFor(pin); }
    HRESULT Receive(BasePin&, const StreamSample& sample) override { return Pins()[1]->Deliver(sample); }
};

HRESULT CreateStreamSink(const GUID& iid, void** object) {
    return CreateObject<StreamSinkFilter>(iid, object);
}

HRESULT CreateStreamSource(const GUID& iid, void** object) {
    return CreateObject<StreamSourceFilter>(iid, object);
}

HRESULT CreateDecryptTag(const GUID& iid, void** object) {
    return CreateObject<DecryptTagFilter>(iid, object);
}

HRESULT CreatePlainRecordingSource(const GUID& iid, void** object) {
    return CreateRecordingSource(kClsidStreamBufferSource, false, iid, object);
}

} // namespace

HRESULT CreateTaggedRecordingSource(const GUID& iid, void** object) {
    return CreateRecordingSource(kClsidStreamBufferSource, true, iid, object);
}

void RegisterStreamFilters() {
    com::RegisterInprocClass(kClsidRTStreamSink, CreateStreamSink);
    com::RegisterInprocClass(kClsidRTStreamSource, CreateStreamSource);
    com::RegisterInprocClass(kClsidDecryptTag, CreateDecryptTag);
    com::RegisterInprocClass(kClsidStreamBufferSource, CreatePlainRecordingSource);
}

} // namespace dshow
