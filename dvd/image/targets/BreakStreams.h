// Stream filters of the recorder targets that react to a byte position: a break filter that calls
// back when the data reaches an armed position, and truncation filters that stop at a byte limit.
#pragma once

#include "dvd/platform/base/streams/rt_stream.h"

#include <cstdint>
#include <memory>

class MasterTarget;
class device_rt_stream;
class dvd_break_rt_stream;

namespace block_device {
class device;
} // namespace block_device

// Called by a dvd_break_rt_stream between the two parts of a write that crosses its break position.
class dvd_break_callback {
public:
    virtual ~dvd_break_callback();
    // Slot 1. An exception it throws becomes the result of the write (a KV_X's own code, else -19024).
    virtual void break_dance(dvd_break_rt_stream* stream) = 0;
};

// Called by a truncate_rt_stream when a write reaches its byte limit.
class endOfTransferCallBack {
public:
    virtual ~endOfTransferCallBack();
    virtual void EndOfTransfer() = 0;
};

// Forwards everything; WriteAt, Write and CopyFrom that cross the break position write the bytes up
// to it, call the callback, then write the rest. A write that starts at or past the break position,
// or a break position of 0, calls nothing. Never throws.
class dvd_break_rt_stream : public filter_rt_stream {
public:
    dvd_break_rt_stream(dvd_break_callback* callback, rt_stream* inner) noexcept;
    ~dvd_break_rt_stream() override;

    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    // Slots 33, 34: the break position in bytes (0 none).
    virtual void SetBreak(uint64_t position);
    virtual uint64_t GetBreak();

private:
    // The callback; 0 or the code of what it threw.
    int32_t CallBack();

    uint64_t breakPos_ = 0;
    dvd_break_callback* callback_;
};

// Forwards everything but positioned writes: a WriteAt that crosses the break position writes the
// bytes up to it, calls the master target's LayerBreakReached (which may change discs), then writes
// the rest at the break position. Write and CopyFrom pass straight through, whatever their position.
// Never throws; a callback's KV_X becomes the write's result (its code), anything else -19024.
class layer_brk_rt_stream : public filter_rt_stream {
public:
    // Break position and total 0. The callback is not owned and may be null.
    layer_brk_rt_stream(MasterTarget* callback, rt_stream* inner) noexcept;
    ~layer_brk_rt_stream() override;

    // The owner may give the inner stream after construction.
    void SetInnerStream(rt_stream* inner) noexcept { SetInner(inner); }

    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    // Slots 33 to 36: the break position in bytes (0 none) and the image's total bytes.
    virtual void SetBreak(uint64_t position);
    virtual uint64_t GetBreak();
    virtual void SetTotal(uint64_t total);
    virtual uint64_t GetTotal();

private:
    int32_t CallBack();

    uint64_t breakPos_ = 0;
    uint64_t totalBytes_ = 0;
    MasterTarget* callback_;
};

// Forwards everything; a write reaching the limit writes the bytes below it, calls the callback and
// answers -27208 ("The target media is full..."), or -19024 without a callback; a write starting at
// or past the limit writes nothing and answers -19024. A limit of 0 means none. Never throws.
class truncate_rt_stream : public filter_rt_stream {
public:
    truncate_rt_stream(rt_stream* inner, endOfTransferCallBack* callback, uint64_t limit) noexcept;
    ~truncate_rt_stream() override;

    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    // Slots 33 to 36.
    virtual uint64_t GetLimit();
    virtual void SetLimit(uint64_t limit);
    virtual void SetCallback(endOfTransferCallBack* callback);
    virtual endOfTransferCallBack* GetCallback();

protected:
    // Sets the inner stream of a subclass that makes it after the base.
    void AttachInner(rt_stream* inner) noexcept { SetInner(inner); }

private:
    // The count of bytes of a write of n at pos that may go through (n when it ends below the limit).
    int32_t Limited(int64_t pos, uint32_t n, uint32_t* allowed, bool* reached) const;
    int32_t Reached();

    uint64_t limit_;
    endOfTransferCallBack* callback_;
};

// A truncation filter over its own device stream of a recorder (the device is not owned).
class dvdr_filter_rt_stream : public truncate_rt_stream {
public:
    // No limit, no callback. A device stream that cannot be made throws KV_X 'KVer' 1.
    explicit dvdr_filter_rt_stream(block_device::device* recorder);
    ~dvdr_filter_rt_stream() override;

private:
    std::unique_ptr<device_rt_stream> device_;
};
