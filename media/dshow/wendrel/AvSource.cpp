// The AvSource filter: reader attachment, buffer sizing, the fill loop with its waits, and frame times.
#include "media/dshow/wendrel/AvSource.h"

#include "outside/win32/Threads.h"

#include <cstring>

namespace media::dshow {

namespace {

// Runs a push source whose streaming thread asks an attached reader for each frame and stamps the
// result. The filter forwards format and reader to its one stream, which may get a reader before
// or during streaming. FillBuffer takes reader_ afresh on each pass and sleeps on two manual-reset
// events: readerReady_ says a reader is attached, wake_ ends the wait when the stream goes
// inactive. After any interruption the frame number is derived anew from the filter's stream time;
// otherwise it counts up by one per sample.
constexpr int32_t kReaderFilled = 0, kReaderFilledToo = 2, kReaderNothingYet = 1;
constexpr int32_t kReaderNoMore = int32_t(0x80040209);
constexpr uint32_t kPollMs = 30;
constexpr int32_t kBuffers = 6;

com::IUnknown* CreateAvSource(com::IUnknown* outer, HRESULT* result) {
    if (outer != nullptr) {
        *result = com::kClassENoAggregation;
        return nullptr;
    }
    auto* filter = new (std::nothrow) CAvSource();
    *result = filter != nullptr ? com::kSOk : com::kEOutOfMemory;
    return filter != nullptr ? static_cast<::dshow::IBaseFilter*>(filter) : nullptr;
}

} // namespace

// No filter setup data: the COM class only.
const FactoryTemplate kAvSourceTemplate{"AvSource", &kClsidAvSource, &CreateAvSource, nullptr};

FrameTimes AvSourceFrameTimes(int64_t n, bool ntsc) {
    // Both ends are computed from n rather than by adding a duration, so rounding never
    // accumulates and each stop equals the next start. At 29.97, frame 1 runs from 333,666 to
    // 667,333 and frame 2 starts at 667,333.
    if (!ntsc) return {n * 400000, (n + 1) * 400000};
    // A frame lasts 1001/30000 s (0.0333666... s): n x 10,000,000 x 1001 / 30000, truncated.
    return {n * 1001000 / 3, (n + 1) * 1001000 / 3};
}

int64_t AvSourceFrameAt(int64_t streamTime, bool ntsc) {
    // Division truncates to a whole frame: one second, 10,000,000 units, gives 29 for NTSC and 25
    // otherwise.
    return ntsc ? streamTime * 30000 / 10010000000 : streamTime * 25 / 10000000;
}

CAvSource::CAvSource() : CSource("AvSource", nullptr, kClsidAvSource) {
    std::lock_guard hold(*pStateLock());
    HRESULT made = com::kSOk;
    // Stream() casts Pins()[0] to CAvSourceStream, so this pin must stay the first one added.
    AddPin(std::make_unique<CAvSourceStream>(&made, this));
}

CAvSource::~CAvSource() {
    StopStreaming();
}

void* CAvSource::FindInterface(const GUID& iid) {
    if (iid == kIidIAvSource) return static_cast<IAvSource*>(this);
    return CSource::FindInterface(iid);
}

HRESULT CAvSource::SetFormat(const ::dshow::MediaType* type, int32_t frameSize) {
    if (type == nullptr) return com::kEPointer;
    return Stream().SetFormat(*type, frameSize);
}

HRESULT CAvSource::SetDataReader(IAvSourceDataReader* reader) {
    return Stream().SetDataReader(reader);
}

HRESULT CAvSource::GetPosition(int64_t* position) {
    return StreamTime(position);
}

CAvSourceStream::CAvSourceStream(HRESULT* result, CAvSource* filter)
    : CSourceStream("AvSource stream", result, filter, u"Output"),
      readerReady_(win32::CreateEvent(true, false)), wake_(win32::CreateEvent(true, false)) {}

CAvSourceStream::~CAvSourceStream() {
    win32::CloseHandle(readerReady_);
    win32::CloseHandle(wake_);
}

HRESULT CAvSourceStream::SetFormat(const ::dshow::MediaType& type, int32_t frameSize) {
    type_ = type;
    // The format block belongs to the caller, so its bytes are copied and type_.format is pointed
    // at the copy. Any change to format_ must refresh that pointer and the size, as the next lines
    // do; a null block becomes an empty one.
    format_.assign(type.format, type.format + (type.format != nullptr ? type.formatSize : 0));
    type_.format = format_.empty() ? nullptr : format_.data();
    type_.formatSize = uint32_t(format_.size());
    frameSize_ = frameSize;
    // A frame size of exactly 120000 selects 29.97 frames per second; any other size selects 25.
    ntsc_ = frameSize == 120000;
    return com::kSOk;
}

// The stream keeps the bare pointer and takes no reference, so the reader must outlive its
// attachment. Null detaches.
HRESULT CAvSourceStream::SetDataReader(IAvSourceDataReader* reader) {
    if (reader == reader_) return com::kSOk;
    {
        std::lock_guard hold(readerLock_);
        reader_ = reader;
    }
    if (reader != nullptr) {
        // Set after the pointer is stored: a thread woken earlier would find reader_ still null
        // and go round again.
        win32::SetEvent(readerReady_);
    } else {
        win32::ResetEvent(readerReady_);
    }
    return com::kSOk;
}

HRESULT CAvSourceStream::GetMediaType(int32_t position, ::dshow::MediaType* type) {
    if (type == nullptr) return com::kEPointer;
    if (position < 0) return com::kEInvalidArg;
    if (position > 0) return ::dshow::kVfwSNoMoreItems;
    ::dshow::CopyMediaType(*type, type_);
    return com::kSOk;
}

HRESULT CAvSourceStream::CheckMediaType(const ::dshow::MediaType& type) {
    // Only the three GUIDs are compared; a type with a different format block is still accepted.
    return type.majorType == type_.majorType && type.subtype == type_.subtype &&
                   type.formatType == type_.formatType
               ? com::kSOk
               : com::kEInvalidArg;
}

HRESULT CAvSourceStream::DecideBufferSize(::dshow::CMemAllocator* allocator,
                                          ::dshow::AllocatorProperties* request) {
    if (allocator == nullptr || request == nullptr) return com::kEPointer;
    const int32_t size = frameSize_ > 0 ? frameSize_.load() : 0;
    request->buffers = kBuffers;
    request->bufferSize = size;
    ::dshow::AllocatorProperties actual;
    const HRESULT set = allocator->SetProperties(*request, &actual);
    if (com::Failed(set)) return set;
    // An allocator may grant other properties than requested. Smaller buffers could not hold a
    // frame and are refused, while a different buffer count is accepted.
    return actual.bufferSize < size ? com::kEFail : com::kSOk;
}

HRESULT CAvSourceStream::Active() {
    const HRESULT result = CSourceStream::Active();
    // The event is manual reset, so the signal left by the last Inactive would otherwise end the
    // first wait at once.
    if (com::Succeeded(result)) win32::ResetEvent(wake_);
    return result;
}

HRESULT CAvSourceStream::Inactive() {
    // The base class waits for its thread to finish, and that thread may be in an endless wait for
    // a reader, so the signal has to come first.
    win32::SetEvent(wake_);
    return CSourceStream::Inactive();
}

HRESULT CAvSourceStream::OnThreadCreate() {
    if (IAvSourceDataReader* reader = reader_; reader != nullptr) {
        const int32_t started = reader->Start();
        if (started != 0) return started;
    }
    // Forces the first sample of this run to take its frame number from the stream time instead of
    // continuing the last run's count.
    firstSample_ = false;
    runningConfirmed_ = false;
    win32::ResetEvent(wake_);
    return com::kSOk;
}

HRESULT CAvSourceStream::OnThreadDestroy() {
    if (IAvSourceDataReader* reader = reader_; reader != nullptr) {
        const int32_t stopped = reader->Stop();
        if (stopped != 0) return stopped; // reported, and the reader stays attached
    }
    // After a successful Stop the next run needs a new SetDataReader; until then FillBuffer waits.
    return SetDataReader(nullptr);
}

HRESULT CAvSourceStream::FillBuffer(::dshow::CMediaSample* sample) {
    for (;;) {
        IAvSourceDataReader* reader = reader_;
        if (reader == nullptr) {
            firstSample_ = false;
            // When both events are set, the wait reports the lower index, so wake_ comes first and
            // stopping wins over a new reader.
            const win32::Handle either[] = {wake_, readerReady_};
            const uint32_t waited = win32::WaitForMultipleObjects(2, either, false, win32::kInfinite);
            if (waited == win32::kWaitObject0) return com::kSFalse;
            if (waited != win32::kWaitObject0 + 1) return com::kEFail;
            continue;
        }
        const int32_t answer = reader->FillSample(sample);
        if (answer == kReaderFilled || answer == kReaderFilledToo) break;
        if (answer == kReaderNothingYet) {
            // The gap breaks the frame count, so the next filled sample is stamped from the
            // current stream time.
            firstSample_ = false;
            // Waiting on wake_ serves as a 30 ms sleep that a stop can cut short; a timeout simply
            // means asking the reader again.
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
    if (!firstSample_) {
        firstSample_ = true;
        int64_t t = 0;
        const bool timed = com::Succeeded(m_pFilter->StreamTime(&t));
        if (!timed) t = 0;
        // The filter's state, never waiting: a failure to tell counts as running.
        if (timed && !runningConfirmed_) {
            ::dshow::FilterState state = ::dshow::kStateStopped;
            // With a timeout of 0 the call reports the state without blocking. Once running has
            // been seen, later re-derivations skip this check and use the stream time as it is.
            if (com::Failed(m_pFilter->GetState(0, &state)) || state == ::dshow::kStateRunning) {
                runningConfirmed_ = true;
            } else {
                t = 0;
            }
        }
        frame_ = AvSourceFrameAt(t, ntsc);
        // Marks the first sample after a re-derivation; the end time is the one the sample had.
        int64_t mediaStart = 0, mediaStop = -1;
        (void)sample->GetMediaTime(&mediaStart, &mediaStop);
        mediaStart = 1;
        sample->SetMediaTime(&mediaStart, &mediaStop);
    }
    // The increment lets the next sample follow without a gap. A stream time of 10,000,000 under
    // NTSC gives frame 29, stamped 9,676,333 to 10,010,000, and the next sample is frame 30.
    const FrameTimes times = AvSourceFrameTimes(frame_++, ntsc);
    sample->SetTime(&times.start, &times.stop);
    return com::kSOk;
}

} // namespace media::dshow
