// The graph decoder's single pictures, taken by running the graph through a sample grabber until one
// picture arrives, its overlay renderer, and the outside private control.
#include "dvd/transcode/dshow/DirectShowDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/base/system/Locks.h"
#include "dvd/platform/streams/pixmaps/PackedDib.h"
#include "dvd/transcode/dshow/DirectShowGuard.h"
#include "dvd/transcode/dshow/DirectShowUtils.h"
#include "outside/dshow/OverlayFilters.h"

using com::HRESULT;
using dshow::IBaseFilter;
using dshow::IPin;
using dshow::Ref;

namespace {

// One picture is taken at a time in the process; the callback copies under its own lock.
int32_t g_getFrameLock = 0;
int32_t g_callbackLock = 0;

// A picture not in within this time of the start of an attempt stops the graph for another.
constexpr uint64_t kAttemptMs = 2000;
// Attempts after time-outs, and whole seconds backed up from the end, before giving up: a source
// that never delivers must not hang the caller.
constexpr int kMaxAttempts = 3;

// Every pending graph event, without waiting; true when one was the end of the streams.
bool DrainEvents(dshow::IMediaEvent* events) {
    bool complete = false;
    int32_t code = 0;
    intptr_t first = 0;
    intptr_t second = 0;
    while (events->GetEvent(&code, &first, &second, 0) == com::kSOk) {
        events->FreeEventParams(code, first, second);
        if (code == dshow::kEcComplete) complete = true;
    }
    return complete;
}

} // namespace

void SetAlphaOpaque(uint8_t* dib, uint8_t value) {
    if (!dib || DIBBitCount(dib) != 32) return;
    uint8_t* pixel = DIBBits(dib);
    const uint64_t pixels = uint64_t(uint32_t(DIBWidth(dib))) * uint64_t(uint32_t(DIBHeight(dib)));
    for (uint64_t i = 0; i < pixels; ++i) pixel[i * 4 + 3] = value;
}

void DirectShowDecoder::OnGrabbedBuffer(void* user, double, uint8_t* data, int32_t length) {
    auto* decoder = static_cast<DirectShowDecoder*>(user);
    WinSpinLock lock(&g_callbackLock);
    if (decoder->grabCount_ >= decoder->grabWanted_) return;
    if (decoder->grabBuffer_ && decoder->grabHeaderSet_) {
        decoder->copyInProgress_ = true;
        const gdi::BitmapInfoHeader& header = decoder->grabHeader_;
        std::memcpy(decoder->grabBuffer_, &header, sizeof header);
        // A sample shorter than the header's image size gives what it holds.
        const uint32_t image = DIBImageBytes(&header);
        const uint32_t copied = data && length > 0 ? std::min(image, uint32_t(length)) : 0;
        if (copied > 0) std::memcpy(decoder->grabBuffer_ + sizeof header, data, copied);
        SetAlphaOpaque(decoder->grabBuffer_, 255);
        decoder->copyInProgress_ = false;
    }
    decoder->grabCount_ += 1;
}

int32_t DirectShowDecoder::GetFrame(double seconds, int32_t* size, uint8_t* buffer) {
    return dsguard::Guarded([&] { return TakePicture(seconds, size, buffer); });
}

int32_t DirectShowDecoder::TakePicture(double seconds, int32_t* size, uint8_t* buffer) {
    if (!size) return -1;
    WinSpinLock frameLock(&g_getFrameLock);
    dshow::IGraphBuilder* graph = graph_.Get();
    if (!graph) return -1;
    Ref<IBaseFilter> grabberFilter;
    if (DirectShowUtils::FindSampleGrabber(graph, grabberFilter)) {
        if (!DirectShowUtils::IsFilterConnected(grabberFilter.Get())) return -1;
    } else {
        Ref<IBaseFilter> added;
        DirectShowUtils::AddSampleGrabber(graph, added);
        DirectShowUtils::InsertFilterBeforeVideoRenderer(graph, added.Get());
        if (!DirectShowUtils::FindSampleGrabber(graph, grabberFilter) ||
            !DirectShowUtils::IsFilterConnected(grabberFilter.Get()))
            return -1;
    }
    Ref<dshow::ISampleGrabber> grabber;
    dsguard::Check(dshow::QueryRef(grabberFilter.Get(), dshow::kIidISampleGrabber, grabber));
    dshow::MediaType type;
    const HRESULT asked = grabber->GetConnectedMediaType(&type);
    if (com::Failed(asked)) return asked;
    struct TypeFree {
        dshow::MediaType& type;
        ~TypeFree() { dshow::FreeMediaType(type); }
    } typeFree{type};
    uint32_t headerAt = 0;
    if (type.formatType == dshow::kFormatVideoInfo)
        headerAt = 48;
    else if (type.formatType == dshow::kFormatVideoInfo2)
        headerAt = 72;
    else
        return -1; // a grabber format without a bitmap header
    if (!type.format || type.formatSize < headerAt + sizeof(gdi::BitmapInfoHeader)) return -1;
    gdi::BitmapInfoHeader header;
    std::memcpy(&header, type.format + headerAt, sizeof header);
    header.compression = 0; // BI_RGB
    // The picture handed out has a 40-byte header and rows of the size its dimensions give, whatever
    // the grabber's format declares: the callback copies exactly that much.
    header.size = sizeof header;
    header.sizeImage = DIBImageSize(header.width, header.height, header.bitCount);
    const uint32_t headerBytes = DIBHeaderSize(&header);
    const uint32_t imageBytes = DIBImageBytes(&header);

    Ref<dshow::IMediaPosition> position;
    Ref<dshow::IMediaControl> control;
    Ref<dshow::IMediaEvent> events;
    if (com::Failed(dshow::QueryRef(graph, dshow::kIidIMediaPosition, position)) ||
        com::Failed(dshow::QueryRef(graph, dshow::kIidIMediaControl, control)) ||
        com::Failed(dshow::QueryRef(graph, dshow::kIidIMediaEvent, events)))
        return -1;

    if (!buffer) {
        *size = int32_t(headerBytes + imageBytes);
        if (seconds >= 0.0) position->put_CurrentPosition(seconds);
        return 1;
    }
    // A negative size describes no buffer at all.
    if (*size < 0 || uint64_t(*size) < uint64_t(headerBytes) + imageBytes) {
        *size = int32_t(headerBytes + imageBytes);
        return -1; // the caller's buffer cannot take the picture
    }

    double t = seconds;
    if (t < 0.0) position->get_CurrentPosition(&t);
    if (duration_ == 0.0) ComputeLength();
    grabTime_ = t;
    position->put_CurrentPosition(t);
    dsguard::Check(grabber->SetBufferSamples(0));
    dsguard::Check(grabber->SetOneShot(0));
    DirectShowUtils::DSGrabberCallBack callback;
    callback.SetCallback(&DirectShowDecoder::OnGrabbedBuffer, this);
    grabCount_ = 0;
    grabWanted_ = 1;
    grabHeader_ = header;
    grabHeaderSet_ = true;
    grabBuffer_ = buffer;
    grabSize_ = size;
    dsguard::Check(grabber->SetCallback(&callback, 1));

    // The grab state is cleared, the graph stopped and rewound, and the callback removed however
    // the picture taking ends.
    HRESULT removed = com::kSOk;
    Ref<IPin> audioInput;
    Ref<IPin> audioFeed;
    struct CleanUp {
        DirectShowDecoder& decoder;
        dshow::IGraphBuilder* graph;
        dshow::IMediaControl* control;
        dshow::IMediaEvent* events;
        dshow::IMediaPosition* position;
        dshow::ISampleGrabber* grabber;
        Ref<IPin>& audioInput;
        Ref<IPin>& audioFeed;
        HRESULT& removed;
        ~CleanUp() {
            {
                WinSpinLock lock(&g_callbackLock);
                decoder.grabBuffer_ = nullptr;
                decoder.grabHeaderSet_ = false;
                decoder.grabSize_ = nullptr;
            }
            try {
                decoder.SetWindowVisible(false);
            } catch (const com::_com_error&) {
                // the clean-up goes on: a video that cannot be hidden must not keep the graph running
            }
            control->Stop();
            int32_t code = 0;
            events->WaitForCompletion(-1, &code);
            position->put_CurrentPosition(0.0);
            position->put_StopTime(decoder.duration_);
            if (audioInput && audioFeed) graph->Connect(audioFeed.Get(), audioInput.Get());
            removed = grabber->SetCallback(nullptr, 1);
            grabber->SetBufferSamples(0);
        }
    };
    {
        CleanUp cleanUp{*this,         graph,      control.Get(), events.Get(), position.Get(),
                        grabber.Get(), audioInput, audioFeed,     removed};
        if (!isTimeline_) {
            RemoveAudioBranch(false);
        } else {
            Ref<IBaseFilter> audioRenderer;
            if (DirectShowUtils::FindBasicAudio(graph, audioRenderer)) {
                audioInput = DirectShowUtils::GetInputPin(audioRenderer.Get(), 0);
                if (audioInput && audioInput->ConnectedTo(audioFeed.Out()) == com::kSOk) {
                    graph->Disconnect(audioInput.Get());
                    graph->Disconnect(audioFeed.Get());
                } else {
                    audioFeed.Reset();
                }
            }
        }
        IsWindowVisible();

        bool complete = false;
        for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
            RunAndSettle(control.Get());
            SetWindowVisible(false);
            const uint64_t start = GetMilliseconds();
            bool timedOut = false;
            while (grabCount_ < grabWanted_) {
                if (complete) break;
                if (timedOut) {
                    control->Stop();
                    break;
                }
                if (DrainEvents(events.Get())) complete = true;
                SleepMs(1);
                if (GetMilliseconds() - start > kAttemptMs) timedOut = true;
            }
            if (grabCount_ >= grabWanted_ && !complete) control->Stop();
            if (!timedOut) break;
            int32_t code = 0;
            events->WaitForCompletion(-1, &code);
            position->put_CurrentPosition(0.0);
            position->put_CurrentPosition(t);
            if (attempt + 1 == kMaxAttempts) return -1; // the source never delivered
        }

        // Past the end: back up whole seconds until a pass ends with pictures; each picture of a
        // pass overwrites the one before, leaving the last before the end. Position 0 is the
        // last place tried.
        if (complete && grabCount_ == 0) {
            int n = 1;
            uint32_t wanted = 30;
            while (grabCount_ == 0) {
                const bool fromStart = double(n) >= t;
                control->Stop();
                grabWanted_ = wanted;
                position->put_CurrentPosition(fromStart ? 0.0 : t - double(n));
                IsWindowVisible();
                RunAndSettle(control.Get());
                SetWindowVisible(false);
                bool passComplete = false;
                // A source that neither delivers nor ends must not hold the caller for ever: the
                // pass gives up after an attempt's time without a new picture.
                uint64_t lastProgress = GetMilliseconds();
                uint32_t seen = grabCount_;
                while (grabCount_ < grabWanted_ && !passComplete) {
                    if (DrainEvents(events.Get())) passComplete = true;
                    SleepMs(1);
                    if (grabCount_ != seen) {
                        seen = grabCount_;
                        lastProgress = GetMilliseconds();
                    }
                    if (!passComplete && GetMilliseconds() - lastProgress > kAttemptMs) {
                        control->Stop();
                        while (copyInProgress_) SleepMs(1);
                        return -1;
                    }
                }
                while (copyInProgress_) SleepMs(1);
                if (grabCount_ == 0) {
                    if (fromStart) return -1; // nothing even from the start
                    n += 1;
                    wanted += 30;
                }
                if (!passComplete) break;
            }
        }
    }
    return removed;
}

// Runs the graph and waits a little for a change still under way.
void DirectShowDecoder::RunAndSettle(dshow::IMediaControl* control) {
    if (control->Run() != com::kSFalse) return;
    for (int i = 0; i < 25; ++i) {
        dshow::FilterState state = dshow::kStateStopped;
        if (control->GetState(1, &state) == com::kSOk || state == dshow::kStateStopped) return;
        SleepMs(1);
    }
}

// ---- Overlay renderer and private control.

int32_t DirectShowDecoder::InsertOverlayRenderer() {
    return dsguard::Guarded([&]() -> int32_t {
        if (StopGraph(false) != 0) return -1;
        return ReplaceVideoRenderer() ? 0 : -1;
    });
}

bool DirectShowDecoder::ReplaceVideoRenderer() {
    overlayRenderer_.Reset();
    dshow::IGraphBuilder* graph = graph_.Get();
    if (!graph || !DirectShowUtils::RemoveOverlayMixer(graph)) return false;
    Ref<IBaseFilter> old;
    if (!DirectShowUtils::FindVideoWindow(graph, old) || !DirectShowUtils::IsFilterConnected(old.Get()))
        return false;
    Ref<IBaseFilter> overlay;
    if (com::Failed(com::CoCreateInstance(dshow::kClsidOverlayRenderer, nullptr, com::kClsctxInprocServer,
                                          dshow::kIidIBaseFilter, overlay.OutVoid())) ||
        com::Failed(graph->AddFilter(overlay.Get(), u"Tesmar SP Video Renderer")))
        return false;
    // The graph was stopped by the caller, and the old renderer with it.
    Ref<IPin> oldInput = DirectShowUtils::GetInputPin(old.Get(), 0);
    if (!oldInput) dsguard::Check(com::kEPointer);
    Ref<IPin> upstream;
    dsguard::Check(oldInput->ConnectedTo(upstream.Out()));
    dsguard::Check(graph->Disconnect(oldInput.Get()));
    dsguard::Check(graph->Disconnect(upstream.Get()));
    Ref<IPin> overlayInput = DirectShowUtils::GetInputPin(overlay.Get(), 0);
    if (overlayInput && com::Succeeded(graph->Connect(upstream.Get(), overlayInput.Get()))) {
        graph->RemoveFilter(old.Get());
        overlayRenderer_ = overlay;
        return true;
    }
    // The old renderer stays when the new one cannot take the video.
    graph->Connect(upstream.Get(), oldInput.Get());
    graph->RemoveFilter(overlay.Get());
    return false;
}

int32_t DirectShowDecoder::SetOverlayImage(const void* image, uint32_t first, uint32_t second,
                                           const uint32_t* colours) {
    return dsguard::Guarded([&]() -> int32_t {
        Ref<dshow::IOverlayRenderer> overlay;
        if (!overlayRenderer_ ||
            com::Failed(dshow::QueryRef(overlayRenderer_.Get(), dshow::kIidIOverlayRenderer, overlay)))
            return -1;
        const HRESULT result =
            image ? overlay->SetImage(0, image, first, second, colours) : overlay->ClearImage();
        return com::Succeeded(result) ? 0 : -1;
    });
}

int32_t DirectShowDecoder::SetOverlayRect(int32_t top, int32_t left, int32_t width, int32_t height,
                                          const uint32_t* colours) {
    return dsguard::Guarded([&]() -> int32_t {
        Ref<dshow::IOverlayRenderer> overlay;
        if (!overlayRenderer_ ||
            com::Failed(dshow::QueryRef(overlayRenderer_.Get(), dshow::kIidIOverlayRenderer, overlay)))
            return -1;
        // Right and bottom edges beyond the 32-bit range cannot be handed on.
        const int64_t right = int64_t(left) + width, bottom = int64_t(top) + height;
        if (right != int32_t(right) || bottom != int32_t(bottom)) return -1;
        return com::Succeeded(overlay->SetRect(left, top, int32_t(right), int32_t(bottom), colours)) ? 0 : -1;
    });
}

int32_t DirectShowDecoder::SendPrivateControl(uint32_t first, uint32_t second) {
    return dsguard::Guarded([&]() -> int32_t {
        if (!graph_) return 0;
        std::vector<Ref<IBaseFilter>> filters;
        dsguard::Check(dshow::ListFilters(graph_.Get(), filters));
        for (Ref<IBaseFilter>& filter : filters) {
            Ref<dshow::IPrivateControl> control;
            if (com::Succeeded(dshow::QueryRef(filter.Get(), dshow::kIidIPrivateControl, control)))
                return com::Succeeded(control->Control(first, second)) ? 0 : -1;
        }
        return 0;
    });
}
