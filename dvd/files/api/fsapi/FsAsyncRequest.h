// FsAsyncRequest: the caller-owned record of one asynchronous read or write of a file channel.
#pragma once

#include <atomic>
#include <cstdint>

struct FsAsyncRequest;

// Called on the channel's I/O thread with the request's address when the operation completes;
// its result is ignored.
using FsAsyncCallback = int32_t (*)(FsAsyncRequest* request);

// The caller owns the record and keeps it alive until `pending` has dropped to 0. The channel
// sets `pending` to 1 when it issues the operation and `bytes` to 0 when it issues a read; at
// completion its I/O thread writes `bytes`, then 0 into `pending` (release order: a caller that
// sees 0 with an acquire load also sees the byte count), then calls the callback. The callback
// and the context are pointer-sized. The channel never writes `callback`, `context` or
// `reserved`.
struct FsAsyncRequest {
    FsAsyncCallback callback = nullptr; // may be null
    std::atomic<int32_t> pending{0};    // 1 while in flight, 0 once completed
    uint32_t bytes = 0;                 // bytes transferred
    void* context = nullptr;            // the caller's own
    uint32_t reserved = 0;              // the caller's own
};
