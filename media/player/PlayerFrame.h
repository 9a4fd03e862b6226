// One video frame of the player: a pixel buffer the host rendered, a DV frame the player owns, or both
// (a host buffer with its DV encoding).
#pragma once

#include "outside/host/Ivrane.h"

#include <array>
#include <cstdint>
#include <memory>

namespace delvar {

// Pixel formats of DV frames (first character in the lowest byte).
inline constexpr uint32_t kFormatDVNtsc = 0x326E7664; // 'dvn2', 120,000-byte 525/60 frames
inline constexpr uint32_t kFormatDVPal = 0x32707664;  // 'dvp2', 144,000-byte 625/50 frames

// The ready-made pictures a DV frame can be filled with; their keys are (kind, 0, 0).
enum class ReadyFrame : int32_t { None = 0, Black = 1, NotYetRendered = 2, PlayingOnHardware = 3 };

class PlayerFrame {
public:
    // Takes over the host's buffer and asks the pixel-buffer suite for its format, bounds and unique
    // key; when a suite call fails the buffer is disposed of before ZSL::SuiteCallFailed leaves.
    explicit PlayerFrame(host::Vrpix* hostBuffer);
    // A DV frame of the standard: 'dvn2' (0, 0, 720, 480) or 'dvp2' (0, 0, 720, 576), filled with the
    // ready-made picture of that kind, or left zero-filled (key (0, 0, 0)) for None. std::bad_alloc
    // when memory is short.
    PlayerFrame(ReadyFrame kind, bool ntsc);
    PlayerFrame(const PlayerFrame&) = delete;
    PlayerFrame& operator=(const PlayerFrame&) = delete;
    // Releases what the frame still holds (a suite failure is not reported from here).
    ~PlayerFrame();

    // Gives the frame an owned DV buffer of the standard's size (zero-filled) to take the encoding
    // of its host pixels; std::bad_alloc, with the frame as it was, when memory is short.
    bool AllocateDV(bool ntsc);
    // Frees the DV buffer and disposes of the host buffer through the suite.
    void Release();

    // The DV bytes when there are any, else the host buffer's pixels.
    uint8_t* GetDVData() const;
    // The host buffer's pixels while there is one, else the DV bytes.
    uint8_t* GetPixels() const;
    // The DV buffer's length, else 120,000 or 144,000 for a host buffer in 'dvn2' or 'dvp2', else 0.
    int32_t GetDVSize() const;
    bool IsDVOfStandard(bool ntsc) const;
    // The host buffer's row bytes and render time in milliseconds; 0 without a host buffer.
    int32_t GetRowBytes() const;
    int32_t GetRenderTime() const;

    uint32_t GetPixelFormat() const { return format_; }
    host::Rect GetBounds() const { return bounds_; }
    void SetBounds(const host::Rect& bounds) { bounds_ = bounds; }
    int32_t GetFrameNumber() const { return frameNumber_; }
    void SetFrameNumber(int32_t frameNumber) { frameNumber_ = frameNumber; }
    int32_t GetUseStamp() const { return useStamp_; }
    void SetUseStamp(int32_t stamp) { useStamp_ = stamp; }
    std::array<int32_t, 3> GetUniqueKey() const { return key_; }
    host::Vrpix* GetHostBuffer() const { return hostBuffer_; }

private:
    host::Vrpix* hostBuffer_ = nullptr;
    std::unique_ptr<uint8_t[]> dv_;
    int32_t dvLength_ = 0;
    int32_t frameNumber_ = -1;
    uint32_t format_ = 0;
    host::Rect bounds_;
    std::array<int32_t, 3> key_{};
    int32_t useStamp_ = 0;
};

} // namespace delvar
