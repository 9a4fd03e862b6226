// Editor of a project's transcode parameters: the video and audio encoder settings used when a
// source has to be re-encoded, with flat accessors for the fields the engine reads and writes.
#pragma once

#include <cstdint>

#include "dvd/model/ProductionSchemas.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamEnums.h"

namespace Stream {
class MPVEPARAMEditor;
}

// The root's "TranscodeParams" node. A view: it never owns the node. Every accessor reaches its
// child ("MPEGEncodeParams" or "AudioEncodeParams") through the child getter, which creates the
// child when absent; the video accessors also create the encoder parameters' first static item
// when there is none, so a first read on a fresh project adds nodes and returns the key defaults.
class TranscodeParamsEditor : public DravelCore::TranscodeParamsEditorBase {
public:
    TranscodeParamsEditor() noexcept = default;
    explicit TranscodeParamsEditor(const EditorLocator& locator) : TranscodeParamsEditorBase(locator) {}
    EditorBase* Clone() const override { return new TranscodeParamsEditor(*this); }

    // Start-up: a default editor becomes the TranscodeParams prototype.
    static void RegisterPrototypes() { kSchema.SetPrototype(TranscodeParamsEditor()); }

    // `out` becomes an editor over the video / audio encoder parameters (created when absent).
    void GetMPEGEncodeParams(Stream::MPVEPARAMEditor& out);
    void GetAudioEncodeParams(Stream::AudioEncParamsEditor& out);

    // Video: the fields of the first static item's sequence settings.
    eMPEGType GetMPEGFormat();
    void SetMPEGFormat(eMPEGType format);
    eAspectRatioType GetAspectRatio();
    void SetAspectRatio(eAspectRatioType ratio);
    eVideoFormatType GetVideoFormat();
    void SetVideoFormat(eVideoFormatType format);
    uint32_t GetSrcHDim(); // picture width in pixels
    void SetSrcHDim(uint32_t width);
    uint32_t GetSrcVDim(); // picture height in lines
    void SetSrcVDim(uint32_t height);
    bool GetProgressiveSeq();
    void SetProgressiveSeq(bool progressive);
    uint32_t GetMeanBitrate(); // bits per second
    void SetMeanBitrate(uint32_t bitsPerSecond);

    // Audio: the fields of the audio encoder parameters.
    eAudioSelector GetAudioFormat();
    void SetAudioFormat(eAudioSelector format);
    uint32_t GetAudioBitRate(); // bits per second
    void SetAudioBitRate(uint32_t bitsPerSecond);
    uint32_t GetAudioChannels();
    void SetAudioChannels(uint32_t channels);
    uint32_t GetAudioBitsPerChannel();
    void SetAudioBitsPerChannel(uint32_t bits);
    // Samples per second. Stored as an unsigned 32-bit integer: a read converts it as unsigned (a
    // stored value with the top bit set reads as 2^31 or more). A write truncates toward zero and
    // keeps the low 32 bits of the signed 64-bit result; NaN and values outside the signed 64-bit
    // range convert as the tree converts stored doubles (to 0x8000000000000000), so they store 0.
    double GetAudioSamplingRate();
    void SetAudioSamplingRate(double samplesPerSecond);
};
