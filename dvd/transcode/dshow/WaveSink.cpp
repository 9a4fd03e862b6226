// The wave sink filter, its pin and adapter, and the extraction run over them.
#include "dvd/transcode/dshow/WaveSink.h"

#include "dvd/platform/base/system/Clock.h"
#include "dvd/transcode/dshow/DirectShowUtils.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/dshow/AcmWrapper.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

using dshow::CCritSec;
using dshow::HRESULT;

bool ReadWaveFormat(const uint8_t* block, uint32_t size, WaveFormat& format) {
    if (block == nullptr || size < 16) return false;
    auto u16 = [&](size_t at) { return uint16_t(block[at] | block[at + 1] << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    format.formatTag = u16(0);
    format.channels = u16(2);
    format.samplesPerSec = u32(4);
    format.avgBytesPerSec = u32(8);
    format.blockAlign = u16(12);
    format.bitsPerSample = u16(14);
    return true;
}

TesmarWaveFilter::TesmarWaveFilter(TesmarWaveAdapter* adapter, dshow::IUnknown* owner, CCritSec* lock)
    : CBaseFilter("TesmarWaveFilter", owner, lock, kClsidTesmarWaveFilter), adapter_(adapter) {}

int TesmarWaveFilter::GetPinCount() {
    return 1;
}

dshow::CBaseInputPin* TesmarWaveFilter::GetPin(int index) {
    return index == 0 ? adapter_->Pin() : nullptr;
}

HRESULT TesmarWaveFilter::Stop() {
    std::lock_guard<CCritSec> hold(*Lock());
    return CBaseFilter::Stop();
}

HRESULT TesmarWaveFilter::Pause() {
    std::lock_guard<CCritSec> hold(*Lock());
    return CBaseFilter::Pause();
}

HRESULT TesmarWaveFilter::Run(int64_t start) {
    std::lock_guard<CCritSec> hold(*Lock());
    return CBaseFilter::Run(start);
}

TesmarWaveInputPin::TesmarWaveInputPin(TesmarWaveAdapter* adapter, TesmarWaveFilter* filter, CCritSec* lock,
                                       CCritSec* receiveLock, HRESULT* result)
    : CRenderedInputPin("TesmarWaveInputPin", filter, lock, result, u"Input"), adapter_(adapter),
      receiveLock_(receiveLock) {}

void TesmarWaveInputPin::SetWantedFormat(const WaveFormat& format) {
    wanted_ = format;
    inputBytesPerSecond_ = double(wanted_.channels) * wanted_.bitsPerSample * wanted_.samplesPerSec / 8.0;
}

HRESULT TesmarWaveInputPin::CheckMediaType(const dshow::MediaType& type) {
    if (!(type.formatType == dshow::kFormatWaveFormatEx)) return com::kSFalse;
    WaveFormat offered;
    if (!ReadWaveFormat(type.format, type.formatSize, offered)) return com::kEFail;
    if ((wanted_.formatTag != 0 && wanted_.formatTag != offered.formatTag) ||
        (wanted_.channels != 0 && wanted_.channels != offered.channels) ||
        (wanted_.samplesPerSec != 0 && wanted_.samplesPerSec != offered.samplesPerSec) ||
        (wanted_.avgBytesPerSec != 0 && wanted_.avgBytesPerSec != offered.avgBytesPerSec))
        return com::kEFail;
    if (wanted_.bitsPerSample == 0) return com::kSOk;
    if (offered.bitsPerSample != 8 && offered.bitsPerSample != 16) return com::kEFail;
    if (offered.bitsPerSample != wanted_.bitsPerSample) {
        WaveFormat changed = wanted_;
        changed.bitsPerSample = offered.bitsPerSample;
        SetWantedFormat(changed);
    }
    return com::kSOk;
}

HRESULT TesmarWaveInputPin::Write(const uint8_t* data, size_t bytes) {
    if (adapter_->write_ == nullptr) return com::kSOk;
    try {
        return adapter_->write_(data, int32_t(bytes), adapter_->writeContext_);
    } catch (...) {
        return kWaveWriteFailed;
    }
}

HRESULT TesmarWaveInputPin::Receive(const dshow::StreamSample& sample) {
    std::lock_guard<CCritSec> hold(*receiveLock_);
    if (sample.data == nullptr && sample.size > 0) return com::kEPointer;
    const size_t length = sample.size > 0 ? size_t(sample.size) : 0;
    const double t = double(sample.time) * 1e-7;
    if (nextTime_ == 0.0) nextTime_ = t;
    // Overlapping the audio accounted so far by more than an eighth of the last sample: dropped.
    if (nextTime_ - lastDuration_ * 0.125 > t) return com::kSOk;
    // A gap (in bytes of 16-bit stereo) worth filling: filled with the start of this very block.
    size_t gap = 0;
    double gapSeconds = 0.0;
    const double outputBytesPerSecond = double(wanted_.samplesPerSec) * 4.0;
    if (nextTime_ < t) {
        gap = size_t((t - nextTime_) * outputBytesPerSecond);
        if (gap < 401) {
            gap = 0;
        } else {
            gap = std::min(gap, length) & ~size_t(3);
            gapSeconds = double(gap) / outputBytesPerSecond;
        }
    }
    const double duration = inputBytesPerSecond_ > 0.0 ? double(length) / inputBytesPerSecond_ : 0.0;
    const double blockStart = nextTime_;
    lastDuration_ = duration + gapSeconds;
    nextTime_ += duration + gapSeconds;
    const double start = adapter_->start_;
    const double end = adapter_->end_;
    // A block wholly before the range or from its end on is not written; one that crosses an edge is
    // written from the range's start and up to its end, so that the sound is as long as the range
    // and not cut to the blocks that lie wholly inside it.
    if (nextTime_ < start || (end > 0.0 && blockStart >= end)) return com::kSOk;
    const auto bytesAt = [&](double seconds) {
        return size_t(std::llround((seconds - blockStart) * outputBytesPerSecond)) & ~size_t(3);
    };
    const size_t from = start > blockStart ? bytesAt(start) : 0;
    const size_t to = end > 0.0 && nextTime_ > end ? bytesAt(end) : ~size_t(0);

    // To 16-bit stereo: 8-bit bytes b become b, b - 128 (the value (b - 128) x 256 + b).
    std::vector<uint8_t> converted;
    const uint8_t* in = sample.data;
    const int channels = wanted_.channels;
    const int bits = wanted_.bitsPerSample;
    if (channels == 2 && bits == 16) {
        converted.assign(in, in + length);
    } else if (channels == 2 && bits == 8) {
        converted.reserve(length * 2);
        for (size_t i = 0; i < length; ++i) converted.insert(converted.end(), {in[i], uint8_t(in[i] - 128)});
    } else if (channels == 1 && bits == 8) {
        converted.reserve(length * 4);
        for (size_t i = 0; i < length; ++i)
            converted.insert(converted.end(), {in[i], uint8_t(in[i] - 128), in[i], uint8_t(in[i] - 128)});
    } else if (channels == 1 && bits == 16) {
        converted.reserve(length * 2);
        for (size_t i = 0; i + 1 < length; i += 2)
            converted.insert(converted.end(), {in[i], in[i + 1], in[i], in[i + 1]});
    } else {
        return com::kSOk; // a format the pin cannot convert is taken and not written
    }
    // The gap's bytes, then the block's, each cut to the range's bytes [from, to) of the two together.
    const size_t gapBytes = std::min(gap, converted.size());
    const auto writePart = [&](size_t partStart, size_t partBytes) {
        const size_t first = std::max(from, partStart);
        const size_t last = std::min(to, partStart + partBytes);
        return first < last ? Write(converted.data() + (first - partStart), last - first) : com::kSOk;
    };
    HRESULT result = gapBytes > 0 ? writePart(0, gapBytes) : com::kSOk;
    if (result == kWaveWriteFailed) return result;
    if (!converted.empty()) result = writePart(gapBytes, converted.size());
    return result;
}

HRESULT TesmarWaveInputPin::EndOfStream() {
    std::lock_guard<CCritSec> hold(*receiveLock_);
    return CRenderedInputPin::EndOfStream();
}

HRESULT TesmarWaveInputPin::NewSegment(int64_t, int64_t, double) {
    return com::kSOk;
}

HRESULT TesmarWaveInputPin::QueryInternalConnections(dshow::IPin**, uint32_t*) {
    return com::kENotImpl;
}

TesmarWaveAdapter::TesmarWaveAdapter(dshow::IUnknown* outer) : CUnknown("TesmarWaveAdapter", outer) {}

TesmarWaveAdapter::~TesmarWaveAdapter() {
    delete position_;
    delete filter_; // and with it the pin
}

HRESULT TesmarWaveAdapter::NonDelegatingQueryInterface(const dshow::GUID& iid, void** object) {
    if (object == nullptr) return com::kEPointer;
    if (iid == dshow::kIidIBaseFilter || iid == dshow::kIidIMediaFilter)
        return filter_->NonDelegatingQueryInterface(iid, object);
    if (iid == dshow::kIidIMediaSeeking) {
        if (position_ == nullptr) {
            HRESULT made = com::kSOk;
            position_ = new (std::nothrow) dshow::CPosPassThru("Wave sink position", GetOwner(), &made, pin_);
            if (position_ == nullptr) {
                *object = nullptr;
                return com::kEOutOfMemory;
            }
            if (com::Failed(made)) {
                delete position_;
                position_ = nullptr;
                *object = nullptr;
                return made;
            }
        }
        return position_->NonDelegatingQueryInterface(iid, object);
    }
    return CUnknown::NonDelegatingQueryInterface(iid, object);
}

void TesmarWaveAdapter::SetWriter(AudioWriteCallback write, void* context) {
    write_ = write;
    writeContext_ = context;
}

void TesmarWaveAdapter::SetRange(double start, double end) {
    start_ = start;
    end_ = end;
}

TesmarWaveAdapter* CreateWaveAdapter(dshow::IUnknown* outer, HRESULT* result) {
    auto* adapter = new (std::nothrow) TesmarWaveAdapter(outer);
    if (adapter != nullptr) {
        adapter->filter_ =
            new (std::nothrow) TesmarWaveFilter(adapter, adapter->GetOwner(), &adapter->filterLock_);
        if (adapter->filter_ != nullptr) {
            HRESULT made = com::kSOk;
            auto pin = std::unique_ptr<TesmarWaveInputPin>(new (std::nothrow) TesmarWaveInputPin(
                adapter, adapter->filter_, &adapter->filterLock_, &adapter->receiveLock_, &made));
            if (pin != nullptr) {
                adapter->pin_ = pin.get();
                adapter->filter_->AddPin(std::move(pin));
            }
        }
    }
    if (adapter == nullptr || adapter->filter_ == nullptr || adapter->pin_ == nullptr) {
        delete adapter;
        if (result != nullptr) *result = com::kEOutOfMemory;
        return nullptr;
    }
    if (result != nullptr) *result = com::kSOk;
    return adapter;
}

namespace {

void Check(HRESULT result, const dshow::GUID& iid) {
    com::CheckResult(result, nullptr, iid);
}

// Runs the graph now and stops it when the scope ends (errors of the stop are ignored).
class ScopedGraphRun {
public:
    explicit ScopedGraphRun(dshow::IMediaControl* control) : control_(control) {
        Check(control_->Run(), dshow::kIidIMediaControl);
    }
    ~ScopedGraphRun() { (void)control_->Stop(); }
    ScopedGraphRun(const ScopedGraphRun&) = delete;
    ScopedGraphRun& operator=(const ScopedGraphRun&) = delete;

private:
    dshow::IMediaControl* control_;
};

template <typename T> dshow::Ref<T> Require(dshow::IUnknown* object, const dshow::GUID& iid) {
    dshow::Ref<T> found;
    if (object == nullptr || com::Failed(object->QueryInterface(iid, found.OutVoid())) || !found)
        throw com::_com_error(-1, nullptr, iid);
    return found;
}

// Stop time at the end (none for end 0) and the position back at the start.
void SetStopAndRewind(dshow::IMediaSeeking* seeking, double end) {
    int64_t current = 0;
    int64_t stop = int64_t(end * 1e7);
    Check(
        seeking->SetPositions(&current, dshow::kSeekingAbsolutePositioning, &stop,
                              end > 0.0 ? dshow::kSeekingAbsolutePositioning : dshow::kSeekingNoPositioning),
        dshow::kIidIMediaSeeking);
}

// The caller's thread looks at the pin every 10 ms; a pin whose clock has not moved for a second
// (the engine's clock) has stalled.
constexpr int32_t kPollMs = 10;
constexpr uint64_t kStallMs = 1000;

} // namespace

void RunAudioExtraction(dshow::IGraphBuilder* graph, TesmarWaveAdapter* adapter, ProgressCallback progress,
                        double start, double end, void* context) {
    if (graph == nullptr || adapter == nullptr)
        throw com::_com_error(com::kEPointer, nullptr, com::kIidIUnknown);
    auto filter = Require<dshow::IMediaFilter>(graph, dshow::kIidIMediaFilter);
    auto control = Require<dshow::IMediaControl>(graph, dshow::kIidIMediaControl);
    auto events = Require<dshow::IMediaEvent>(graph, dshow::kIidIMediaEvent);
    auto seeking = Require<dshow::IMediaSeeking>(graph, dshow::kIidIMediaSeeking);
    Check(filter->SetSyncSource(nullptr), dshow::kIidIMediaFilter);
    adapter->Pin()->SetNextTime(0.0);
    adapter->SetRange(start, end);
    Check(control->Pause(), dshow::kIidIMediaControl);
    SetStopAndRewind(seeking.Get(), end);
    // End 0 (or below) asks for the whole stream: only its completion ends the run.
    const bool open = end <= 0.0;
    // Where a complete run gets to: the requested end, or the source's end when that comes first
    // or no end was asked for (0 when the source does not know its length).
    int64_t length = 0;
    if (com::Failed(seeking->GetDuration(&length)) || length < 0) length = 0;
    const double sourceEnd = double(length) * 1e-7;
    const double expected = open ? sourceEnd : (sourceEnd > 0.0 ? std::min(end, sourceEnd) : end);
    {
        ScopedGraphRun running(control.Get());
        double last = -1.0;
        uint64_t movedAt = GetMilliseconds();
        for (;;) {
            int32_t code = 0;
            intptr_t first = 0;
            intptr_t second = 0;
            // The poll waits on the graph's own events, a real wait whatever the engine's sleep
            // does (tests make those return at once): the streaming thread gets its time, and the
            // end of the stream ends the wait early.
            if (events->GetEvent(&code, &first, &second, kPollMs) == com::kSOk) {
                events->FreeEventParams(code, first, second);
                if (code == dshow::kEcComplete) {
                    // A stream that ended more than a second short of where it should is a
                    // failure, not a shorter success.
                    if (expected - adapter->Pin()->GetNextTime() > 1.0) ThrowDVDErr(-19004);
                    break;
                }
            }
            const double pos = adapter->Pin()->GetNextTime();
            if (progress != nullptr && !progress(context, int32_t(pos), int32_t(end))) break;
            if (!open && pos > end) break;
            if (pos <= last) {
                if (GetMilliseconds() - movedAt > kStallMs) {
                    if (open || end - pos > 1.0) ThrowDVDErr(-19004);
                    break;
                }
            } else {
                last = pos;
                movedAt = GetMilliseconds();
            }
        }
    }
    if (progress != nullptr) progress(context, int32_t(end), int32_t(end));
    (void)control->Stop();
}

namespace {

[[noreturn]] void Missing(const dshow::GUID& iid) {
    throw com::_com_error(-1, nullptr, iid);
}

// An earlier extraction on the same graph left its ACM wrapper and wave filter where the audio
// renderer was: both are taken out and the pin that fed the wrapper is answered (false when the
// graph has no such wrapper).
bool TakeEarlierSink(dshow::IGraphBuilder* graph, dshow::Ref<dshow::IPin>& upstream) {
    dshow::Ref<dshow::IBaseFilter> wrapper;
    if (graph->FindFilterByName(u"ACM Wrapper", wrapper.Out()) != com::kSOk || !wrapper) return false;
    dshow::Ref<dshow::IPin> input;
    dshow::Ref<dshow::IPin> output;
    DirectShowUtils::GetFirstInputAndOutputPins(wrapper.Get(), input, output);
    if (!input || com::Failed(input->ConnectedTo(upstream.Out())) || !upstream) return false;
    dshow::Ref<dshow::IPin> sinkInput;
    if (output && output->ConnectedTo(sinkInput.Out()) == com::kSOk && sinkInput) {
        dshow::PinInfo info;
        Check(sinkInput->QueryPinInfo(&info), dshow::kIidIPin);
        dshow::Ref<dshow::IBaseFilter> sink;
        sink.Attach(info.filter);
        Check(graph->RemoveFilter(sink.Get()), dshow::kIidIFilterGraph);
    }
    Check(graph->RemoveFilter(wrapper.Get()), dshow::kIidIFilterGraph);
    return true;
}

// The first output pin carrying audio: the one named "Audio", else output pin 0.
dshow::Ref<dshow::IPin> AudioOutput(dshow::IBaseFilter* source) {
    dshow::Ref<dshow::IPin> pin;
    if (com::Succeeded(source->FindPin(u"Audio", pin.Out())) && pin) return pin;
    return DirectShowUtils::GetOutputPin(source, 0);
}

} // namespace

void ConnectWaveSink(dshow::IGraphBuilder* graph, dshow::IBaseFilter* waveFilter,
                     const std::u16string& sourcePath, dshow::IPin* timelineAudio) {
    if (graph == nullptr || waveFilter == nullptr) Missing(dshow::kIidIBaseFilter);
    auto media = Require<dshow::IMediaFilter>(waveFilter, dshow::kIidIMediaFilter);
    Check(media->SetSyncSource(nullptr), dshow::kIidIMediaFilter);
    dshow::Ref<dshow::IBaseFilter> renderer;
    if (DirectShowUtils::FindVideoWindow(graph, renderer))
        DirectShowUtils::RemoveUpstreamChain(graph, renderer.Get(), nullptr, true);

    dshow::Ref<dshow::IPin> upstream;
    dshow::Ref<dshow::IBaseFilter> source;
    if (timelineAudio != nullptr) {
        dshow::Ref<dshow::IPin> earlier; // the timeline's own pin again
        (void)TakeEarlierSink(graph, earlier);
        upstream = timelineAudio;
        if (DirectShowUtils::FindBasicAudio(graph, renderer))
            Check(graph->RemoveFilter(renderer.Get()), dshow::kIidIFilterGraph);
    } else if (!DirectShowUtils::FindFileSource(graph, source)) {
        Check(com::CoCreateInstance(dshow::kClsidMediaSource, nullptr, com::kClsctxInprocServer,
                                    dshow::kIidIBaseFilter, source.OutVoid()),
              dshow::kIidIBaseFilter);
        auto loader = Require<dshow::IFileSourceFilter>(source.Get(), dshow::kIidIFileSourceFilter);
        Check(loader->Load(sourcePath.c_str(), nullptr), dshow::kIidIFileSourceFilter);
        Check(graph->AddFilter(source.Get(), nullptr), dshow::kIidIFilterGraph);
        upstream = AudioOutput(source.Get());
        if (!upstream) Missing(dshow::kIidIPin);
    } else if (!TakeEarlierSink(graph, upstream)) {
        if (!DirectShowUtils::FindBasicAudio(graph, renderer)) Missing(dshow::kIidIBasicAudio);
        dshow::Ref<dshow::IPin> rendererInput = DirectShowUtils::GetInputPin(renderer.Get(), 0);
        if (!rendererInput) Missing(dshow::kIidIPin);
        std::vector<dshow::Ref<dshow::IPin>> pins;
        Check(dshow::ListPins(source.Get(), pins), dshow::kIidIBaseFilter);
        bool fed = false;
        for (dshow::Ref<dshow::IPin>& pin : pins) {
            dshow::Ref<dshow::IPin> peer;
            if (com::Succeeded(pin->ConnectedTo(peer.Out())) && peer) fed = true;
        }
        if (!fed) Missing(dshow::kIidIPin);
        Check(rendererInput->ConnectedTo(upstream.Out()), dshow::kIidIPin);
        Check(graph->RemoveFilter(renderer.Get()), dshow::kIidIFilterGraph);
    }

    Check(graph->AddFilter(waveFilter, nullptr), dshow::kIidIFilterGraph);
    dshow::Ref<dshow::IPin> waveInput = DirectShowUtils::GetInputPin(waveFilter, 0);
    if (!waveInput) Missing(dshow::kIidIPin);
    dshow::Ref<dshow::IBaseFilter> wrapper;
    Check(com::CoCreateInstance(dshow::kClsidACMWrapper, nullptr, com::kClsctxInprocServer,
                                dshow::kIidIBaseFilter, wrapper.OutVoid()),
          dshow::kIidIBaseFilter);
    Check(graph->AddFilter(wrapper.Get(), u"ACM Wrapper"), dshow::kIidIFilterGraph);
    dshow::Ref<dshow::IPin> wrapperInput;
    dshow::Ref<dshow::IPin> wrapperOutput;
    DirectShowUtils::GetFirstInputAndOutputPins(wrapper.Get(), wrapperInput, wrapperOutput);
    if (!wrapperInput || !wrapperOutput) Missing(dshow::kIidIPin);
    Check(graph->Connect(upstream.Get(), wrapperInput.Get()), dshow::kIidIGraphBuilder);
    Check(graph->ConnectDirect(wrapperOutput.Get(), waveInput.Get(), nullptr), dshow::kIidIFilterGraph);
}

void PrepareWaveSink(int32_t channels, int32_t rate, int32_t bits, dshow::IGraphBuilder* graph,
                     TesmarWaveAdapter* adapter, const std::u16string& sourcePath,
                     dshow::IPin* timelineAudio) {
    WaveFormat wanted;
    wanted.formatTag = 1;
    wanted.channels = uint16_t(channels);
    wanted.samplesPerSec = uint32_t(rate);
    wanted.bitsPerSample = uint16_t(bits);
    adapter->Pin()->SetWantedFormat(wanted);
    dshow::Ref<dshow::IBaseFilter> filter;
    Check(adapter->NonDelegatingQueryInterface(dshow::kIidIBaseFilter, filter.OutVoid()),
          dshow::kIidIBaseFilter);
    ConnectWaveSink(graph, filter.Get(), sourcePath, timelineAudio);
}

void ExtractAudioThroughGraph(dshow::IGraphBuilder* graph, const std::u16string& sourcePath,
                              dshow::IPin* timelineAudio, int32_t channels, int32_t rate, int32_t bits,
                              bool wholeSource, double start, double end, AudioWriteCallback write,
                              void* writeContext, ProgressCallback progress, void* progressContext) {
    dshow::Ref<dshow::IGraphBuilder> own;
    if (graph == nullptr) {
        Check(com::CoCreateInstance(dshow::kClsidFilterGraph, nullptr, com::kClsctxInprocServer,
                                    dshow::kIidIGraphBuilder, own.OutVoid()),
              dshow::kIidIGraphBuilder);
        graph = own.Get();
    }
    HRESULT made = com::kSOk;
    TesmarWaveAdapter* adapter = CreateWaveAdapter(nullptr, &made);
    if (adapter == nullptr) throw com::_com_error(made, nullptr, dshow::kIidIBaseFilter);
    dshow::Ref<dshow::IBaseFilter> filter; // holds the adapter for the whole extraction
    Check(adapter->NonDelegatingQueryInterface(dshow::kIidIBaseFilter, filter.OutVoid()),
          dshow::kIidIBaseFilter);
    PrepareWaveSink(channels, rate, bits, graph, adapter, sourcePath, timelineAudio);
    adapter->SetWriter(write, writeContext);
    if (wholeSource) {
        auto seeking = Require<dshow::IMediaSeeking>(graph, dshow::kIidIMediaSeeking);
        int64_t stop = 0;
        Check(seeking->GetStopPosition(&stop), dshow::kIidIMediaSeeking);
        start = 0.0;
        end = double(stop) * 1e-7;
    }
    RunAudioExtraction(graph, adapter, progress, start, end, progressContext);
}
