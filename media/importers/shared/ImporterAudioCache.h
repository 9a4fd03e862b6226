// The audio window and sample converter every host importer carries: it holds a window of a file's
// stored samples, converts it to 32-bit floats, and copies the floats out into the host's per-channel
// buffers, through a channel map or for one channel only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace media {

class ImporterAudioCache {
public:
    // Stored sample formats.
    enum Format : int32_t {
        kSigned8 = 1,
        kUnsigned8 = 2,
        kSigned16 = 3,
        kSigned24 = 4,
        kSigned32 = 5,
        kFloat32 = 6,
        kFloat64 = 7,
        kSigned16BigEndian = 8,
        kSigned24BigEndian = 9,
        kSigned32BigEndian = 10,
        kFloat32BigEndian = 11,
    };
    // Bit 0 of flags: a sequential source (positions are ignored; position 0 restarts).
    static constexpr int32_t kSequential = 1;
    // The window start of an empty window. It is also a frame a window may start at (2^31 - 1), so
    // whether the window holds frames is kept apart, in `held`.
    static constexpr int64_t kEmpty = 0x7FFFFFFF;
    // At most this many channels are delivered.
    static constexpr int32_t kMostOutputs = 6;

    // Fills frames × channels samples of the cache's format into raw, from the source's frame first,
    // padding with silence where the source ends; may lower *windowFrames. Answers 0 or an error.
    using ReadCallback = int32_t (*)(void* privateData, ImporterAudioCache* cache, int64_t first,
                                     int32_t frames, uint8_t* raw, int32_t* windowFrames);

    ImporterAudioCache() = default;

    // channels = count; the channel map becomes 0, 1, 2, ...; no remapping; output channels at most 6.
    void SetChannels(int32_t count);
    // Sizes the raw buffer (new bytes 0) and the window for bytes of stored samples; empties the
    // window and forgets the last position. 2 (nothing changed) for 0 channels, 0 bytes per sample
    // or a negative size; 0 otherwise.
    [[nodiscard]] int32_t SetBufferSize(int32_t bytes);
    // The frame to read from. Sequential: 0 gives 0 and sets the last position to 0, anything else
    // the last position. Random: a request of 0 or more as it is, a negative one the last position.
    int64_t ResolvePosition(int64_t requested);
    // Copies whatever part of [position, position + remaining) the window holds into the buffers at
    // outputIndex onward, advancing all three by the frames copied.
    void CopyOut(float* const* buffers, int64_t& position, int64_t& remaining, int64_t& outputIndex) const;
    // Refills the window from the source at position through the read callback: its error as it is,
    // 38 when it gave no frames, else 0 with the window converted.
    [[nodiscard]] int32_t Fill(int64_t position, void* privateData);
    // Makes the window `frames` stored frames (channels x bytes per sample each) starting at position,
    // growing the raw buffer and the window to hold them, and converts them.
    void Load(int64_t position, const uint8_t* stored, int32_t frames);
    // Makes the window `frames` frames of silence starting at position.
    void Silence(int64_t position, int32_t frames);
    // The window holds `frames` converted frames from position (the sample window already filled).
    void Hold(int64_t position, int32_t frames) {
        windowStart = position;
        windowFrames = frames;
        held = true;
    }
    // The window holds nothing.
    void Empty() {
        windowStart = kEmpty;
        held = false;
    }
    // Alternates CopyOut and Fill until `frames` frames from position are in the buffers (from
    // outputIndex 0): the first error of Fill, else 0; the last position then follows the frames.
    [[nodiscard]] int32_t Deliver(float* const* buffers, int64_t position, int64_t frames, void* privateData);
    // The host's buffers: the channel count for one or two channels, 6 for more.
    int32_t HostChannels() const { return channels <= 2 ? channels : kMostOutputs; }
    // The window's capacity in frames.
    int32_t Capacity() const { return channels > 0 ? int32_t(sampleWindow.size() / size_t(channels)) : 0; }

    int64_t totalFrames = 0;
    int32_t channels = 0;
    int32_t outputChannels = 0;
    int32_t bytesPerSample = 2;
    int32_t format = 0;
    int32_t flags = 0;
    int32_t windowFrames = 0;
    int64_t windowStart = kEmpty;
    bool held = false; // the window holds windowFrames frames from windowStart
    int64_t lastPosition = -1;
    // Per source channel: n > 0 sends it to output n - 1, n < 0 writes silence to output -n - 1, 0
    // drops it.
    std::vector<int32_t> channelMap;
    int32_t remap = 0;
    int32_t singleChannel = -1;
    ReadCallback readCallback = nullptr;
    std::vector<uint8_t> rawBuffer;
    std::vector<float> sampleWindow;

private:
    void Convert(int32_t frames);
};

// The host's audio sample type (ImportFileInfoRec offset 182) of a stored format: 2 for unsigned 8-bit, 3,
// 4 and 5 for 16-, 24- and 32-bit integers, the cache's codes 6 and 7 for floats, 14 for anything else.
int32_t HostSampleType(int32_t format);

// The channel map of an extensible wave format's channel mask: the k-th set bit (front left, front
// right, front centre, low frequency, back left, back right: bits 0 to 5) takes source channel k to the
// host's order left, right, left surround, right surround, centre, low frequency; for each of the six
// outputs no bit filled, the last source channel still unassigned writes silence there instead. Bits
// beyond the channel count are ignored. Empty when the map is the identity (no remapping needed).
std::vector<int32_t> ChannelMaskMap(uint32_t mask, int32_t channels);

} // namespace media
