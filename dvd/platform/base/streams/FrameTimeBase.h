// Mapping between times, frame numbers and byte offsets of a stream made of equal frames.
#pragma once

#include <cstdint>

class rt_stream;

// Rounding of a time or offset to a frame number.
inline constexpr int32_t kFrameRoundNearest = 0; // floor(x + 0.5)
inline constexpr int32_t kFrameRoundUp = 1;      // ceiling
inline constexpr int32_t kFrameRoundDown = 2;    // floor
// Any other rounding value leaves the frame argument as the caller set it.

// A stream described by time: the byte source it describes (not owned) and four conversions.
class time_stream {
public:
    explicit time_stream(rt_stream* source) noexcept : source_(source) {}
    time_stream(const time_stream&) = delete;
    time_stream& operator=(const time_stream&) = delete;
    virtual ~time_stream();

    rt_stream* GetSource() const noexcept { return source_; }

    // Slot 1: the frame at *time, rounded as asked; *time is then set to that frame's time.
    virtual void TimeToFrame(int32_t* frame, double* time, int32_t rounding) = 0;
    // Slot 2.
    virtual void FrameToTime(double* time, const int32_t* frame) = 0;
    // Slot 3.
    virtual void FrameToOffset(int64_t* offset, const int32_t* frame) = 0;
    // Slot 4: the frame at *offset, rounded as asked; *offset is then set to that frame's offset.
    virtual void OffsetToFrame(int32_t* frame, int64_t* offset, int32_t rounding) = 0;

private:
    rt_stream* source_;
};

// Frame n starts at start time + n x frame duration (seconds) and at base offset + n x frame
// bytes. Subclasses (the elementary-stream parsers) set the four parameters from the headers
// they read. Times or offsets before frame 0 map to frame 0; a frame duration or frame size of
// 0 (a bad header) maps everything to frame 0 rather than dividing by it, and results beyond
// the largest 32-bit frame number are cut to it.
class frame_time_stream : public time_stream {
public:
    explicit frame_time_stream(rt_stream* source) noexcept : time_stream(source) {}
    ~frame_time_stream() override;

    void TimeToFrame(int32_t* frame, double* time, int32_t rounding) override;
    void FrameToTime(double* time, const int32_t* frame) override;
    void FrameToOffset(int64_t* offset, const int32_t* frame) override;
    void OffsetToFrame(int32_t* frame, int64_t* offset, int32_t rounding) override;

    // TimeToFrame, then FrameToOffset of that frame.
    void TimeToOffset(int64_t* offset, double* time, int32_t rounding);
    // OffsetToFrame, then FrameToTime of that frame.
    void OffsetToTime(double* time, int64_t* offset, int32_t rounding);
    double GetStartTime() const noexcept { return startTime_; }

protected:
    int64_t baseOffset_ = 0;     // byte offset of frame 0
    int32_t frameBytes_ = 1;     // bytes per frame
    double startTime_ = 0.0;     // time of frame 0, seconds
    double frameDuration_ = 1.0; // time per frame, seconds
};
