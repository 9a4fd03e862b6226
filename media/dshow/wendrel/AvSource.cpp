// The AvSource filter: reader attachment, buffer set-up, the fill loop with its waits, and frame times.
#include "media/dshow/wendrel/AvSource.h"

#include "outside/win32/Threads.h"
#include "outside/win32/Waitable.h"

#include <cstring>

namespace media::dshow {

namespace {

constexpr int32_t kReaderFilled = 0, kReaderFilledToo = 2, kReaderNothingYet = 1;
constexpr int32_t kReaderNoMore = int32_t(0x80040209);
constexpr int32_t kEcErrorAbort = 3;
constexpr uint32_t kPollMs = 30;
constexpr int32_t kBuffers = 6;

com::IUnknown* CreateAvSource(com::IUnknown* outer, HRESULT* result) {
    if (outer != nullptr) {
        *result = com::kClassENoAggregation;
        return nullptr;
    }
    auto* filter = new (std::nothrow) AvSourceFilter();
    *result = filter != nullptr ? com::kSOk : com::kEOutOfMemory;
    return filter != nullptr ? static_cast<::dshow::IBaseFilter*>(filter) : nullptr;
}

} // namespace

// No filter setup data: the COM class only.
const FactoryTemplate kAvSourceTemplate{"AvSource", &kClsidAvSource, &CreateAvSource, nullptr};

FrameTimes AvSourceFrameTimes(int64_t n, bool ntsc) {
    if (!ntsc) return {n * 400000, (n + 1) * 400000};
    // A frame lasts 1001/30000 s (0.0333666... s): n x 10,000,000 x 1001 / 30000, truncated.
    return {n * 1001000 / 3, (n + 1) * 1001000 / 3};
}

int64_t AvSourceFrameAt(int64_t streamTime, bool ntsc) {
    return ntsc ? streamTime * 30000 / 10010000000 : streamTime * 25 / 10000000;
}

AvSourceFilter::AvSourceFilter()
    : BaseFilter(kClsidAvSource), readerReady_(win32::CreateEvent(true, false)),
      wake_(win32::CreateEvent(true, false)) {
    AddPin(::dshow::kPinOutput, u"Output");
}

AvSourceFilter::~AvSourceFilter() {
    StopStreaming();
    win32::CloseHandle(readerReady_);
    win32::CloseHandle(wake_);
}

void* AvSourceFilter::FindInterface(const GUID& iid) {
    if (iid == kIidIAvSource) return static_cast<IAvSource*>(this);
    if (iid == ::dshow::kIidIMediaFilter) return static_cast<::dshow::IMediaFilter*>(this);
    return nullptr;
}

HRESULT AvSourceFilter::SetFormat(const ::dshow::MediaType* type, int32_t frameSize) {
    if (type == nullptr) return com::kEPointer;
    type_ = *type;
    format_.assign(type->format, type->format + (type->format != nullptr ? type->formatSize : 0));
    type_.format = format_.empty() ? nullptr : format_.data();
    type_.formatSize = uint32_t(format_.size());
    frameSize_ = frameSize;
    ntsc_ = frameSize == 120000;
    return com::kSOk;
}

HRESULT AvSourceFilter::SetDataReader(IAvSourceDataReader* reader) {
    if (reader == reader_) return com::kSOk;
    {
        std::lock_guard hold(readerLock_);
        reader_ = reader;
    }
    if (reader != nullptr) {
        win32::SetEvent(readerReady_);
    } else {
        win32::ResetEvent(readerReady_);
    }
    return com::kSOk;
}

HRESULT AvSourceFilter::GetPosition(int64_t* position) {
    return clock_.StreamTime(position);
}

bool AvSourceFilter::AcceptsType(const ::dshow::BasePin&, const ::dshow::MediaType& type) {
    return type.majorType == type_.majorType && type.subtype == type_.subtype &&
           type.formatType == type_.formatType;
}

std::vector<::dshow::MediaType> AvSourceFilter::ProposedTypes(const ::dshow::BasePin&) {
    ::dshow::MediaType copy;
    ::dshow::CopyMediaType(copy, type_);
    return {copy};
}

HRESULT AvSourceFilter::TryStartStreaming(::dshow::StreamContext& context) {
    if (thread_.joinable()) return com::kSOk;
    // Buffer negotiation: the frame size, six times over.
    buffers_.clear();
    const int32_t size = frameSize_ > 0 ? frameSize_.load() : 0;
    for (int32_t i = 0; i < kBuffers; ++i)
        buffers_.push_back(std::make_unique<::dshow::MemoryMediaSample>(size));
    clock_.Start();
    win32::ResetEvent(wake_);
    if (IAvSourceDataReader* reader = reader_; reader != nullptr) {
        const int32_t started = reader->Start();
        if (started != 0) return started;
    }
    firstSample_ = false;
    runningConfirmed_ = false;
    thread_ = std::thread([this, &context] { Stream(context); });
    return com::kSOk;
}

void AvSourceFilter::StopStreaming() {
    if (!thread_.joinable()) return;
    win32::SetEvent(wake_);
    thread_.join();
}

void AvSourceFilter::ThreadEnd() {
    if (IAvSourceDataReader* reader = reader_; reader != nullptr) {
        if (reader->Stop() != 0) return; // reported, and the reader stays attached
    }
    (void)SetDataReader(nullptr);
}

void AvSourceFilter::Stream(::dshow::StreamContext& context) {
    ::dshow::BasePin& output = *Pins()[0];
    for (size_t next = 0;; next = (next + 1) % buffers_.size()) {
        if (win32::WaitForSingleObject(wake_, 0) == win32::kWaitObject0) break; // going inactive
        ::dshow::MemoryMediaSample& buffer = *buffers_[next];
        ::dshow::StreamSample stamped;
        const HRESULT filled = FillBuffer(context, buffer, stamped);
        if (filled == com::kSFalse) {
            output.DeliverEndOfStream();
            break;
        }
        if (com::Failed(filled) || filled != com::kSOk) {
            output.DeliverEndOfStream();
            context.Notify(kEcErrorAbort, filled);
            break;
        }
        if (com::Failed(output.Deliver(stamped))) break; // downstream refused: stop delivering
    }
    ThreadEnd();
}

HRESULT AvSourceFilter::FillBuffer(::dshow::StreamContext& context, ::dshow::MemoryMediaSample& sample,
                                   ::dshow::StreamSample& stamped) {
    for (;;) {
        IAvSourceDataReader* reader = reader_;
        if (reader == nullptr) {
            firstSample_ = false;
            const auto wake = win32::WaitableOf(wake_), ready = win32::WaitableOf(readerReady_);
            const uint32_t waited = win32::WaitForEither(*wake, *ready, win32::kInfinite);
            if (waited == win32::kWaitObject0) return com::kSFalse;
            if (waited != win32::kWaitObject0 + 1) return com::kEFail;
            continue;
        }
        const int32_t answer = reader->FillSample(&sample);
        if (answer == kReaderFilled || answer == kReaderFilledToo) break;
        if (answer == kReaderNothingYet) {
            firstSample_ = false;
            const uint32_t waited = win32::WaitForSingleObject(wake_, kPollMs);
            if (waited == win32::kWaitObject0) return com::kSFalse;
            if (waited != win32::kWaitTimeout) return com::kEFail;
            continue;
        }
        if (answer == kReaderNoMore) {
            firstSample_ = false;
            return com::kSFalse;
        }
        return answer;
    }
    const bool ntsc = ntsc_;
    stamped = ::dshow::StreamSample();
    if (!firstSample_) {
        firstSample_ = true;
        int64_t t = 0;
        const bool timed = com::Succeeded(clock_.StreamTime(&t));
        if (!timed) t = 0;
        // The state without waiting: the graph's, which the filter follows while it streams.
        if (timed && !runningConfirmed_) {
            if (context.CurrentState() == ::dshow::kStateRunning) {
                runningConfirmed_ = true;
            } else {
                t = 0;
            }
        }
        frame_ = AvSourceFrameAt(t, ntsc);
        stamped.mediaStart = 1; // marks the first sample after a re-derivation
    }
    const FrameTimes times = AvSourceFrameTimes(frame_++, ntsc);
    uint8_t* bytes = nullptr;
    sample.GetPointer(&bytes);
    stamped.data = bytes;
    stamped.size = sample.GetActualDataLength();
    stamped.time = times.start;
    stamped.stop = times.stop;
    stamped.hasTimes = true;
    return com::kSOk;
}

} // namespace media::dshow
