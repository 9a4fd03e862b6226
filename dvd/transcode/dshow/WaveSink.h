// The wave sink: a renderer filter of the engine's own at the end of an audio extraction graph. Its pin
// takes PCM in the format asked for, keeps its own clock of the audio received, fills gaps, drops
// overlaps, clips to the wanted time range and hands every block on as 16-bit stereo. The filter and
// its pin live as long as the adapter object that owns them.
#pragma once

#include "dvd/transcode/dshow/AVDecoderAPI.h"
#include "outside/dshow/BaseClasses.h"

#include <atomic>
#include <cstdint>
#include <string>

class TesmarWaveAdapter;

// A WAVEFORMATEX's leading fields; zero fields of a wanted format accept any value.
struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint32_t avgBytesPerSec = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
};

// The fields of a WAVEFORMATEX format block (little-endian); false when the block is shorter than 16
// bytes.
bool ReadWaveFormat(const uint8_t* block, uint32_t size, WaveFormat& format);

// {36A5F770-FE4C-11CE-A8ED-00AA002FEAB5}
inline constexpr dshow::GUID kClsidTesmarWaveFilter{
    0x36A5F770, 0xFE4C, 0x11CE, {0xA8, 0xED, 0x00, 0xAA, 0x00, 0x2F, 0xEA, 0xB5}};

// Answered to the upstream filter when the write callback throws.
inline constexpr dshow::HRESULT kWaveWriteFailed = int32_t(0x8004020B);

class TesmarWaveFilter : public dshow::CBaseFilter {
public:
    TesmarWaveFilter(TesmarWaveAdapter* adapter, dshow::IUnknown* owner, dshow::CCritSec* lock);
    int GetPinCount() override;
    // Index 0: the adapter's pin; any other none.
    dshow::CBaseInputPin* GetPin(int index) override;
    dshow::HRESULT Stop() override;
    dshow::HRESULT Pause() override;
    dshow::HRESULT Run(int64_t start) override;

private:
    TesmarWaveAdapter* adapter_;
};

class TesmarWaveInputPin : public dshow::CRenderedInputPin {
public:
    TesmarWaveInputPin(TesmarWaveAdapter* adapter, TesmarWaveFilter* filter, dshow::CCritSec* lock,
                       dshow::CCritSec* receiveLock, dshow::HRESULT* result);

    dshow::HRESULT CheckMediaType(const dshow::MediaType& type) override;
    dshow::HRESULT Receive(const dshow::StreamSample& sample) override;
    dshow::HRESULT EndOfStream() override;
    dshow::HRESULT NewSegment(int64_t start, int64_t stop, double rate) override;
    dshow::HRESULT QueryInternalConnections(dshow::IPin** pins, uint32_t* count) override;

    // Sets the wanted format and recomputes the input bytes per second.
    void SetWantedFormat(const WaveFormat& format);
    const WaveFormat& WantedFormat() const { return wanted_; }
    // Seconds: where the next sample is expected; 0 before the first.
    double GetNextTime() const { return nextTime_; }
    void SetNextTime(double seconds) { nextTime_ = seconds; }

private:
    // Writes bytes through the adapter's callback; kWaveWriteFailed when it throws.
    dshow::HRESULT Write(const uint8_t* data, size_t bytes);

    TesmarWaveAdapter* adapter_;
    dshow::CCritSec* receiveLock_;
    WaveFormat wanted_;
    // Written by the streaming thread, read by the extraction's polling thread.
    std::atomic<double> nextTime_{0.0};
    double lastDuration_ = 0.0;
    double inputBytesPerSecond_ = 0.0;
};

// Owns the filter and its pin; answers IBaseFilter and IMediaFilter through the filter, IMediaSeeking
// through a pass-through over the pin made on first use.
class TesmarWaveAdapter : public dshow::CUnknown {
public:
    explicit TesmarWaveAdapter(dshow::IUnknown* outer);
    ~TesmarWaveAdapter() override;

    dshow::HRESULT NonDelegatingQueryInterface(const dshow::GUID& iid, void** object) override;

    TesmarWaveFilter* Filter() const { return filter_; }
    TesmarWaveInputPin* Pin() const { return pin_; }
    void SetWriter(AudioWriteCallback write, void* context);
    void SetRange(double start, double end);

private:
    friend class TesmarWaveInputPin;
    friend TesmarWaveAdapter* CreateWaveAdapter(dshow::IUnknown* outer, dshow::HRESULT* result);
    dshow::CCritSec filterLock_;
    dshow::CCritSec receiveLock_;
    TesmarWaveFilter* filter_ = nullptr; // owned; the filter owns the pin
    TesmarWaveInputPin* pin_ = nullptr;
    dshow::CPosPassThru* position_ = nullptr; // owned
    AudioWriteCallback write_ = nullptr;
    void* writeContext_ = nullptr;
    double start_ = 0.0;
    double end_ = 0.0; // 0 or below: no end
};

// A new adapter with its filter and pin (no reference yet: take one with QueryInterface); null with
// E_OUTOFMEMORY in result when any of them cannot be made.
TesmarWaveAdapter* CreateWaveAdapter(dshow::IUnknown* outer, dshow::HRESULT* result);

// Runs an extraction graph whose audio ends in the adapter's filter: no reference clock, the range
// start to end (end 0 or below: to the end of the stream), polling the pin's clock every 10 ms (each
// poll waits on the graph's events, never on the engine's sleep) and reporting whole seconds to the
// progress callback (a false answer stops). A pin whose clock stands still for more than a second of
// the engine's clock (GetMilliseconds) more than a second before the end, or a stream that completes
// more than a second before the end (or the source's end, when that comes first), raises KV_X 'DVer'
// -19004: a shorter result is never a success. Failed graph calls raise com::_com_error.
void RunAudioExtraction(dshow::IGraphBuilder* graph, TesmarWaveAdapter* adapter, ProgressCallback progress,
                        double start, double end, void* context);

// Connects the graph's audio into the wave filter through the platform's "ACM Wrapper": the video branch
// goes; the audio comes from a new source for `sourcePath` when the graph has no file source yet, from
// the pin feeding the graph's audio renderer (which is removed) when it has, or from `timelineAudio`
// when given (a timeline's audio group; the audio renderer is removed). Failures raise com::_com_error
// (-1 for a missing filter, pin or interface).
void ConnectWaveSink(dshow::IGraphBuilder* graph, dshow::IBaseFilter* waveFilter,
                     const std::u16string& sourcePath, dshow::IPin* timelineAudio);
// Wants PCM of the channels, rate and bits on the adapter's pin, then ConnectWaveSink.
void PrepareWaveSink(int32_t channels, int32_t rate, int32_t bits, dshow::IGraphBuilder* graph,
                     TesmarWaveAdapter* adapter, const std::u16string& sourcePath,
                     dshow::IPin* timelineAudio);
// The audio extraction of a DirectShow source: over `graph` (its own when the decoder is open), else a
// new graph for `sourcePath`; with `wholeSource` from 0 to the graph's stop time, else start to end.
// Writes 16-bit stereo at the rate through `write`. Failures raise as RunAudioExtraction's do.
void ExtractAudioThroughGraph(dshow::IGraphBuilder* graph, const std::u16string& sourcePath,
                              dshow::IPin* timelineAudio, int32_t channels, int32_t rate, int32_t bits,
                              bool wholeSource, double start, double end, AudioWriteCallback write,
                              void* writeContext, ProgressCallback progress, void* progressContext);
