// The push-parser family of the MPEG parsers: the sink interface, the state machine with its start-code
// scanner and header capture, and the capture sinks that collect bytes into a buffer or a stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/rt_stream.h"

namespace MPEGSystemStreamParser {

// The start-code prefix search under the scanner: the first position at or after `one` that ends a
// prefix 00 00 01 (the 01 of it), sixteen or, with `wide`, sixty-four positions at a time; near the end
// of [one, last), the first position from which a byte-wise search must go on (it finds the same
// positions), at most `last`. The two bytes before `one` must be readable: they belong to the
// prefix of a 01 at `one`. In a picture's coded data a 01 byte comes about every 256 bytes and mostly
// ends no prefix, so a search for 01 alone stops far more often than this one. `wide` may be true
// only where `WidePrefixSearch` answers true; both forms answer the same position.
const uint8_t* FindPrefixEnd(const uint8_t* one, const uint8_t* last, bool wide) noexcept;
// Whether this processor runs the wide search (AVX2); asked once per process.
bool WidePrefixSearch() noexcept;

// A sink of pushed bytes. The owner reads its input in blocks of any size and offers each block to
// `Consume`; the object keeps its state between calls. Objects of the family are chained: a parser may
// offer a run of its input to another object and learns from the return value how far that one got.
class Base {
public:
    Base() = default;
    Base(const Base&) = default;
    Base& operator=(const Base&) = delete;

    // End of input: flush whatever is held. Base: nothing.
    virtual void Finish();
    virtual ~Base();
    // A new heap object of the same class with the same state. Objects this one owns through pointers
    // move into the clone; the source is left without them.
    virtual std::unique_ptr<Base> Clone();
    // Offers the bytes [first, last); answers the position up to which they were taken (last when
    // all were taken). Base: takes everything.
    virtual const uint8_t* Consume(const uint8_t* first, const uint8_t* last);

    // Calls `Finish` the first time only. Owners call it on every sub-parser when their input ends.
    void EndOnce();
    bool IsEnded() const noexcept { return ended_; }

    // Total number of bytes ever offered to `Consume`. The producer adds the length of each block before
    // it offers the block; the consumer does not maintain it.
    uint64_t bytesOffered = 0;

private:
    bool ended_ = false;
};

// Appends offered bytes to a byte vector (not owned) but never lets it grow beyond `limit` bytes: the
// excess is dropped. Always takes everything.
class CaptureParser : public Base {
public:
    CaptureParser(std::vector<uint8_t>* target, size_t limit) noexcept : target_(target), limit_(limit) {}
    CaptureParser(const CaptureParser&) = default;

    std::unique_ptr<Base> Clone() override;
    const uint8_t* Consume(const uint8_t* first, const uint8_t* last) override;

    void Rebind(std::vector<uint8_t>* target) noexcept { target_ = target; }
    std::vector<uint8_t>* GetTarget() const noexcept { return target_; }
    size_t GetLimit() const noexcept { return limit_; }

private:
    std::vector<uint8_t>* target_;
    size_t limit_;
};

// The same as CaptureParser on a byte string (not owned).
class StringCaptureParser : public Base {
public:
    StringCaptureParser(std::string* target, size_t limit) noexcept : target_(target), limit_(limit) {}
    StringCaptureParser(const StringCaptureParser&) = default;

    std::unique_ptr<Base> Clone() override;
    const uint8_t* Consume(const uint8_t* first, const uint8_t* last) override;

    // The size the target may reach from now on.
    void SetLimit(size_t limit) noexcept { limit_ = limit; }
    size_t GetLimit() const noexcept { return limit_; }

private:
    std::string* target_;
    size_t limit_;
};

// Writes offered bytes to a shared byte stream at its write position. Always takes everything; a write
// that fails is not retried, and the first failing code is kept for the owner (`GetError`), so that lost
// bytes do not pass unnoticed.
class RTStreamCaptureParser : public Base {
public:
    explicit RTStreamCaptureParser(CountedPtr<rt_stream> stream) noexcept : stream_(std::move(stream)) {}
    RTStreamCaptureParser(const RTStreamCaptureParser&) = default;

    std::unique_ptr<Base> Clone() override;
    const uint8_t* Consume(const uint8_t* first, const uint8_t* last) override;

    // 0, or the code of the first write that failed or took fewer bytes than offered (then -1).
    int32_t GetError() const noexcept { return error_; }
    const CountedPtr<rt_stream>& GetStream() const noexcept { return stream_; }
    // Lets go of the stream; bytes offered afterwards are lost and counted as an error.
    void ReleaseStream() noexcept { stream_ = CountedPtr<rt_stream>(); }

private:
    CountedPtr<rt_stream> stream_;
    int32_t error_ = 0;
};

// The state machine under every MPEG parser. `Consume` runs the current state over the input: take a
// count of bytes, pass everything on, yield to the caller, find the next start code (00 00 01 xx) or
// scan for one byte value; when a state completes it calls the subclass's `Step`, which inspects what
// was found and sets the next state. Every input byte is accounted exactly once (offered to the current
// sink, if any, and counted in `GetPosition`), also when a start code or a header straddles blocks.
class StateMachineBase : public Base {
public:
    // Special states of the pending count; a count of 0 or more takes that many bytes.
    static constexpr int32_t kPassAll = -1;
    static constexpr int32_t kYield = -2;
    static constexpr int32_t kFindStartCode = -3;
    static constexpr int32_t kScanForByte = -4;
    // Bytes the header capture keeps at most; further captured bytes are dropped.
    static constexpr size_t kHeaderLimit = 2048;

    StateMachineBase();
    // Copies the state; the copy's header capture fills the copy's own header.
    StateMachineBase(const StateMachineBase& other);
    ~StateMachineBase() override;

    // Flushes the bytes the start-code scanner holds back.
    void Finish() override;
    // Every parser clones itself (the base's copy would lose its state handler).
    std::unique_ptr<Base> Clone() override = 0;
    const uint8_t* Consume(const uint8_t* first, const uint8_t* last) override;

    // Input bytes accounted so far; while a start code is pending, the offset of its first byte.
    uint64_t GetPosition() const noexcept { return position_; }
    int32_t GetPending() const noexcept { return pending_; }
    bool IsStartCodePending() const noexcept { return startCodePending_; }
    // 00 00 01 and the identifier byte of the last start code found.
    const uint8_t* GetStartCode() const noexcept { return startCode_; }
    uint8_t GetStartCodeId() const noexcept { return startCode_[3]; }
    const std::vector<uint8_t>& GetHeader() const noexcept { return header_; }

protected:
    // The state handler: called whenever a count reaches 0 or a special state completes, with the rest
    // of the current block. It sets the next state through a setter below and answers the position at
    // which `Consume` goes on (normally `first`; a position outside [first, last] is taken as the
    // nearest end of that range).
    virtual const uint8_t* Step(const uint8_t* first, const uint8_t* last) = 0;
    // Reports bad stream data with a negative code (-20400 unless a subclass names another). Base:
    // nothing; the parser resynchronises as its `Step` says.
    virtual void Error(int32_t code);

    // State setters. Each stores the new state and sink and then settles a pending start code: its 4
    // bytes are accounted through the new sink at once, and a count n becomes n - 4 (at least 0). Counts
    // are clamped to 0 .. 2^31-1, so that no count turns into a special state.
    void Skip(int64_t n);
    void SkipAll();
    void FindStartCode();
    void FindStartCodeInto(Base* sink);
    void ScanForByte(uint8_t b);
    void PassAll(Base* sink);
    void Capture(Base* sink, int64_t n);
    void Yield();
    // Empties the header buffer (keeps its memory); settles nothing.
    void ClearHeader() noexcept { header_.clear(); }

    // The sink that appends to the header buffer, at most kHeaderLimit bytes.
    CaptureParser* HeaderCapture() noexcept { return &headerCapture_; }

private:
    void SetState(int32_t state, Base* sink, int64_t count);
    // Accounts the run [p, q) through the sink; answers the end of what the sink took.
    const uint8_t* Account(const uint8_t* p, const uint8_t* q);
    // Accounts a run seen while scanning, keeping its last up to 3 bytes back.
    void PassThroughHold(const uint8_t* p, const uint8_t* q);
    void FlushHold();
    // Runs the start-code scanner over [p, last); answers the identifier byte's position or null.
    const uint8_t* ScanStartCode(const uint8_t* p, const uint8_t* last);
    const uint8_t* CallStep(const uint8_t* first, const uint8_t* last);

    uint64_t position_ = 0;
    int32_t pending_ = 0;
    Base* sink_ = nullptr;
    uint8_t startCode_[4] = {0, 0, 1, 0};
    bool startCodePending_ = false;
    uint8_t scanState_ = 0;
    uint8_t heldCount_ = 0;
    uint8_t held_[3] = {0, 0, 0};
    std::vector<uint8_t> header_;
    CaptureParser headerCapture_;
    uint8_t scanByte_ = 0;
};

} // namespace MPEGSystemStreamParser
