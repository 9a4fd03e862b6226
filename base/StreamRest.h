// The rest of an input stream, as text or bytes, read in blocks from its buffer. Reading a file byte by
// byte through stream iterators costs a quarter of a microsecond a byte in the sanitizer builds, which
// made whole-file reads of disc images a fifth of some test programs' time. Like the iterators, it
// reads from the stream's buffer and leaves the stream's state as it was; an unopened file gives
// nothing.
#pragma once

#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace streamrest {

// What ReadRest read: converts to the container the caller makes of it.
class Rest {
public:
    explicit Rest(std::string bytes) : bytes_(std::move(bytes)) {}
    operator std::string() && { return std::move(bytes_); }
    operator std::vector<uint8_t>() && { return std::vector<uint8_t>(bytes_.begin(), bytes_.end()); }
    operator std::vector<char>() && { return std::vector<char>(bytes_.begin(), bytes_.end()); }

private:
    std::string bytes_;
};

// Everything from the stream's position to its end.
inline Rest ReadRest(std::istream& in) {
    std::string bytes;
    std::streambuf* buffer = in.rdbuf();
    if (buffer == nullptr) return Rest(std::move(bytes));
    constexpr std::streamsize kBlock = 1 << 16;
    for (;;) {
        const size_t had = bytes.size();
        bytes.resize(had + kBlock);
        const std::streamsize got = buffer->sgetn(bytes.data() + had, kBlock);
        bytes.resize(had + static_cast<size_t>(got > 0 ? got : 0));
        if (got < kBlock) break;
    }
    return Rest(std::move(bytes));
}

} // namespace streamrest
