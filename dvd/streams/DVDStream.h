// The media stream object as the platform layer sees it: byte counts between times, proxies, seeking.
#pragma once

#include <cstdint>

// Where a stream stands after a seek: the time in seconds and the byte offset in its data file.
struct DVDStreamPosition {
    double seconds = 0.0;
    int64_t byteOffset = 0;
};

// One media stream of a session file. This is the least form the platform's multi-session accessor
// needs; the full stream classes (parsers, data files, maps) derive from it and answer from their
// data. Used by one thread at a time.
class DVDStream {
public:
    DVDStream() noexcept = default;
    DVDStream(const DVDStream&) = default;
    DVDStream& operator=(const DVDStream&) = default;
    virtual ~DVDStream();

    // Number of data bytes between the two times (seconds from the stream's start). `flag` 1 asks
    // for whole access units. This form has no data and answers 0.
    virtual int64_t GetSizeBetween(double startSeconds, double endSeconds, int32_t flag);
    // False for a description without a readable data file (a proxy). This form: true.
    virtual bool HasDataFile() const;
    // Positions the stream at the time; false when it cannot be positioned there. This form
    // accepts any time that is not negative (or NaN) and keeps it as its position.
    virtual bool SeekTo(double seconds);
    // The position reached by the last seek.
    virtual DVDStreamPosition GetPosition() const;

    // True when `stream` is a description without a readable data file; false for null.
    static bool IsProxy(const DVDStream* stream);

protected:
    DVDStreamPosition position_;
};
