// The video compressors Opalen's settings page offers: those of the system's video compressor
// category, without the system DV encoder and the handlers that cannot write the host's frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "outside/dshow/Graph.h"

namespace opalen {

// One compressor: its display name and its handler's code (first character in the most significant byte).
struct CompressorEntry {
    std::string name;
    uint32_t code = 0;
};

class CompressorList {
public:
    static constexpr size_t kMostEntries = 260;

    // Fills the list from the system device enumerator (COM initialised on the calling thread): devices
    // lacking a name, handler or class id are skipped, and so are the system DV encoder and the
    // handlers "m263", "i420", "m261" and "kxwq"; the first kMostEntries are kept. False when the
    // enumerator cannot be made or a text does not convert to the ANSI code page.
    bool Enumerate();
    const std::vector<CompressorEntry>& Entries() const { return entries_; }

    // Makes the probe compressor for the code (the previous one released, every probe flag cleared)
    // and reads what it can do; false for 'DIB ', a code no device has, or a compressor without an
    // input or output pin.
    bool Probe(uint32_t code);
    // A new compressor for the code, with the probe compressor's configuration state, the quality
    // (hundredths of a percent) and key-frame rate where they can be set; null when none can be made.
    dshow::Ref<dshow::IBaseFilter> CreateConfigured(uint32_t code, int32_t quality, int32_t keyFrameRate);
    // The probe compressor's own boxes, when it has them.
    void ShowConfig(intptr_t parent);
    void ShowAbout(intptr_t parent);
    // The probe compressor's defaults: a fraction (0.1 when it reports none) and frames per key frame
    // (1 when it reports none).
    double DefaultQuality();
    int32_t DefaultKeyFrameRate();

    bool HasConfigBox() const { return hasConfig_; }
    bool HasAboutBox() const { return hasAbout_; }
    bool QualitySettable() const { return canQuality_; }
    bool KeyFrameRateSettable() const { return canKeyFrame_; }
    uint8_t InputFormats() const { return inputFormats_; }

private:
    // Reads the compressor's defaults into the presets given.
    void Defaults(double& quality, int32_t& keyFrameRate);

    std::vector<CompressorEntry> entries_;
    dshow::Ref<dshow::IBaseFilter> probe_;
    bool hasConfig_ = false;
    bool hasAbout_ = false;
    bool canQuality_ = false;
    bool canKeyFrame_ = false;
    uint8_t inputFormats_ = 0;
};

// The first device of the video compressor category whose handler's code is the code, bound as a
// filter (the DV encoder included); null when there is none.
dshow::Ref<dshow::IBaseFilter> FindCompressor(uint32_t code);

// The code of a handler: its first four characters, the first in the most significant byte (spaces
// where it is shorter).
uint32_t HandlerCode(const std::string& handler);

} // namespace opalen
