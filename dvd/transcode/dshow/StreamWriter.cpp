// The byte-stream adapter of the outside stream filters.
#include "dvd/transcode/dshow/StreamWriter.h"

#include "dvd/platform/base/streams/rt_stream.h"

namespace DirectShowUtils {

StreamWriter::StreamWriter(rt_stream* stream)
    : stream_(stream), position_(stream ? stream->GetWritePos() : 0) {}

int32_t StreamWriter::Write(const uint8_t* data, int32_t count) {
    while (count > 0) {
        uint32_t written = 0;
        const int32_t result = stream_->Write(data, uint32_t(count), &written);
        if (result < 0) return result;
        if (written == 0) return -1; // a stream that takes nothing would loop for ever
        position_ += int64_t(written);
        data += written;
        count -= int32_t(written);
    }
    return 0;
}

int32_t StreamWriter::ReadAt(int64_t pos, uint8_t* buffer, int32_t count, int32_t* got) {
    std::lock_guard lock(readMutex_);
    uint32_t read = 0;
    const int32_t result = stream_->ReadAt(pos, buffer, uint32_t(count), &read);
    *got = int32_t(read);
    return result < 0 && read == 0 ? result : 0;
}

int64_t StreamWriter::Size() {
    std::lock_guard lock(readMutex_);
    const int64_t size = stream_->GetReadPos() + stream_->GetReadRemaining();
    return size > 0 ? size : -1;
}

} // namespace DirectShowUtils
