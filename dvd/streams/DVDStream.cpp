// The media stream object as the platform layer sees it: byte counts between times, proxies, seeking.
#include "dvd/streams/DVDStream.h"

DVDStream::~DVDStream() = default;

int64_t DVDStream::GetSizeBetween(double, double, int32_t) {
    return 0;
}

bool DVDStream::HasDataFile() const {
    return true;
}

bool DVDStream::SeekTo(double seconds) {
    if (!(seconds >= 0.0)) return false;
    position_.seconds = seconds;
    position_.byteOffset = 0;
    return true;
}

DVDStreamPosition DVDStream::GetPosition() const {
    return position_;
}

bool DVDStream::IsProxy(const DVDStream* stream) {
    return stream != nullptr && !stream->HasDataFile();
}
