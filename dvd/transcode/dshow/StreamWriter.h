// The engine's byte stream as the outside stream filters use it, on the graph's streaming threads:
// the sinks write into it, the splitter behind the stream source reads it. The bytes written so far
// are counted here, so that progress is read without touching the stream while a sink writes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "outside/dshow/StreamFilters.h"

class rt_stream;

namespace DirectShowUtils {

class StreamWriter final : public dshow::ByteStreamAccess {
public:
    explicit StreamWriter(rt_stream* stream);

    int32_t Write(const uint8_t* data, int32_t count) override;
    // The stream's write position.
    int64_t Position() const { return position_; }
    // The splitter reads on a thread per output: one read at a time reaches the stream.
    int32_t ReadAt(int64_t pos, uint8_t* buffer, int32_t count, int32_t* got) override;
    // The read position plus what remains to be read; -1 for a stream that tells neither.
    int64_t Size() override;

private:
    rt_stream* stream_;
    std::atomic<int64_t> position_;
    std::mutex readMutex_;
};

} // namespace DirectShowUtils
