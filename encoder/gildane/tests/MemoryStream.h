// A bufstream into memory for tests: reserved and committed bytes, direct writes and the aux
// messages it received, in order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "outside/vivezudadev/BufStream.h"

namespace gildane::testing_services {

// The stream is a table of function pointers with a state pointer. The lambdas capture nothing, as
// plain function pointers require, and find their object through state.
class MemoryStream {
public:
    struct Aux {
        uint32_t value;
        uint32_t id;
        std::vector<uint8_t> record;
    };

    MemoryStream() {
        // A constant 1 MiB: the answer does not shrink as bytes are written.
        stream_.free_space = [](vivezudadev::bufstream*) -> uint32_t { return 1u << 20; };
        stream_.reserve = [](vivezudadev::bufstream* s, uint32_t n) -> uint8_t* {
            auto* self = Self(s);
            // A new reservation replaces the one before it, so an earlier pointer must no longer
            // be used.
            self->pending_.assign(n, 0);
            return self->pending_.data();
        };
        stream_.commit = [](vivezudadev::bufstream* s, uint32_t n) -> uint32_t {
            auto* self = Self(s);
            // Takes the first n reserved bytes; n must not exceed the size of the last reserve.
            self->bytes.insert(self->bytes.end(), self->pending_.begin(), self->pending_.begin() + n);
            return n;
        };
        stream_.write_bytes = [](vivezudadev::bufstream* s, const uint8_t* data, uint32_t n) -> uint32_t {
            Self(s)->bytes.insert(Self(s)->bytes.end(), data, data + n);
            return n;
        };
        stream_.chunk_size = [](vivezudadev::bufstream*) -> uint32_t { return 4096; };
        stream_.aux_info = [](vivezudadev::bufstream* s, uint32_t value, uint32_t id, void* record,
                              uint32_t size) -> int32_t {
            const auto* bytes = static_cast<const uint8_t*>(record);
            // The record is copied, so the caller may reuse its buffer. The low byte of size gives
            // the length: 0x104 would copy 4 bytes.
            Self(s)->aux.push_back({value, id,
                                    bytes == nullptr ? std::vector<uint8_t>()
                                                     : std::vector<uint8_t>(bytes, bytes + (size & 0xFF))});
            return 0;
        };
        stream_.split_file = [](vivezudadev::bufstream* s) -> int32_t { return ++Self(s)->splits, 0; };
        stream_.close = [](vivezudadev::bufstream* s, int32_t) { ++Self(s)->closes; };
        // Counts and frees nothing, since the test owns the object and reads it afterwards.
        stream_.destroy = [](vivezudadev::bufstream* s) { ++Self(s)->destroys; };
        stream_.state = this;
    }
    // A copy's state would still point to the original object.
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    vivezudadev::bufstream* Stream() { return &stream_; }
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }

    std::vector<uint8_t> bytes;
    std::vector<Aux> aux;
    int splits = 0;
    int closes = 0;
    int destroys = 0;

private:
    static MemoryStream* Self(vivezudadev::bufstream* s) { return static_cast<MemoryStream*>(s->state); }
    vivezudadev::bufstream stream_{};
    std::vector<uint8_t> pending_;
};

} // namespace gildane::testing_services
