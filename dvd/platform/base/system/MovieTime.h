// Time values of the engine: a time with a tolerance, and movie time counted in video fields.
#pragma once

#include <cstdint>

class HasVideoRate;

// A time (the engine uses seconds) with a tolerance: the half-width of its uncertainty in the same
// unit. Two values within the sum of their tolerances count as equal.
class FuzzyTime {
public:
    FuzzyTime(double value, double tolerance) : value_(value), tolerance_(tolerance) {}
    FuzzyTime(const FuzzyTime& other) = default;
    FuzzyTime& operator=(const FuzzyTime& other) = default;
    virtual ~FuzzyTime() = default;

    double GetValue() const { return value_; }
    double GetTolerance() const { return tolerance_; }

    // The intervals value ± tolerance of the two touch or overlap.
    bool Overlaps(const FuzzyTime& other) const;
    bool NotEqual(const FuzzyTime& other) const { return !Overlaps(other); }
    // Smaller, and not overlapping.
    bool IsLess(const FuzzyTime& other) const;
    bool IsLessOrEqual(const FuzzyTime& other) const { return IsLess(other) || Overlaps(other); }
    bool IsGreater(const FuzzyTime& other) const { return !IsLessOrEqual(other); }
    bool IsGreaterOrEqual(const FuzzyTime& other) const { return !IsLess(other); }

private:
    double value_;
    double tolerance_;
};

// Video rates of MovieSeconds: 1 is PAL (50 fields per second); every other value is NTSC
// (60000/1001 fields per second).
inline constexpr int32_t kVideoRateNTSC = 0;
inline constexpr int32_t kVideoRatePAL = 1;

// A time held as a whole number of ticks, one tick being one video field (0.02 s for PAL,
// 1.001/60 s for NTSC), with the video rate and the timecode mode (TCMode, Timecode.h) it came
// from. The tick count is 32-bit: conversions from seconds that fall outside its range are clamped
// to the nearest end; not a number, and any seconds before a rate was set, give 0 ticks.
class MovieSeconds {
public:
    // Tick duration 0, 0 ticks, not valid, rate and mode 0.
    MovieSeconds() = default;
    // As above; with flag 0 the time is then set to 0 ticks at NTSC rate, mode 0, and valid.
    explicit MovieSeconds(int32_t flag);
    MovieSeconds(double seconds, int32_t videoRate);
    // The rate is 1 when the source answers IsPALRate, else 0; the mode is its GetTCMode.
    MovieSeconds(double seconds, HasVideoRate& rateSource);
    MovieSeconds(const MovieSeconds& other) = default;
    MovieSeconds& operator=(const MovieSeconds& other) = default;
    virtual ~MovieSeconds() = default;

    // Stores the rate and its tick duration, marks the time valid, sets the ticks from the
    // seconds (SetSeconds) and stores the mode; answers the ticks.
    int32_t SetTime(double seconds, int32_t videoRate, int32_t tcMode);
    // The same with a tick count.
    void SetTicksAndFormat(int32_t ticks, int32_t videoRate, int32_t tcMode);
    // ticks := floor(seconds / tick duration + 0.5), clamped; answers the ticks.
    int32_t SetSeconds(double seconds);
    // ticks × tick duration.
    double GetSeconds() const;
    void SetTicks(int32_t ticks) { ticks_ = ticks; }
    // Adds to the tick count; a sum beyond 32 bits is clamped.
    void AddTicks(int32_t ticks);

    int32_t GetTicks() const { return ticks_; }
    bool IsValid() const { return valid_; }
    int32_t GetVideoRate() const { return videoRate_; }
    int32_t GetTCMode() const { return tcMode_; }
    // Seconds of one tick: 0.02 for PAL, 1.001/60 otherwise, 0 before a rate was set.
    double GetTickDuration() const { return tickDuration_; }

private:
    void SetRate(int32_t videoRate);

    double tickDuration_ = 0.0;
    int32_t ticks_ = 0;
    bool valid_ = false;
    int32_t videoRate_ = 0;
    int32_t tcMode_ = 0;
};
