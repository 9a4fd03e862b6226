// Sector framing streams: translate between a payload-only view and a whole-sector view
// (header, payload, trailer) of the same data on the fly.
#pragma once

#include <cstdint>
#include <vector>

#include "dvd/platform/base/streams/CountedPtr.h"
#include "dvd/platform/base/streams/rt_stream.h"

// Every sector holds a header of H bytes, a payload of P bytes and a trailer of T bytes, in this
// order (F = H + P + T; H and T may be 0). The family's base keeps two positions of its own, in
// its own coordinates, besides the inner stream's (not owned), and recomputes the place within
// the current sector from them at every transfer, so a transfer may start inside a sector and
// continue where the previous one ended.
//
// A transfer runs as header step, payload step, trailer step, sector after sector. The step
// operations share one shape: the caller's buffer pointer (advanced by the step where the
// caller's data is involved) or another stream, the caller's count (which the step raises by the
// bytes it accounts to the caller), the place within the sector (0..F, also advanced by the
// step, by what really moved) and the number of bytes the caller still wants. A step that moved
// less than its part leaves the place inside the header or trailer and the transfer ends there
// with result 0 and a short count.
//
// Sizes that cannot frame anything (P < 1, H or T negative, F beyond 2^31-1) make a stream that
// fails every transfer with -1; templates that cannot be allocated make one that fails with
// -16033. Each step's result is kept as the last step result, which GetError reports.
class sector_rt_stream : public filter_rt_stream {
public:
    sector_rt_stream(rt_stream* inner, int32_t headerBytes, int32_t payloadBytes, int32_t trailerBytes);
    ~sector_rt_stream() override;

    int32_t HeaderBytes() const noexcept { return header_; }
    int32_t PayloadBytes() const noexcept { return payload_; }
    int32_t TrailerBytes() const noexcept { return trailer_; }

    // The last step result.
    int32_t GetError() override;
    // Own read position = pos; the inner stream goes to the matching inner position.
    int32_t SetReadPos(int64_t pos) override;
    // The own read position, first raised to what the inner read position says if that is
    // further on.
    int64_t GetReadPos() override;
    // Moves the read position to pos (unlike other streams), then reads.
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override;
    int32_t SkipRead(int64_t n) override;
    int32_t Read(void* buf, uint32_t n, uint32_t* got) override;
    int32_t CopyTo(rt_stream* dst, uint32_t n, uint32_t* copied) override;
    int32_t SetWritePos(int64_t pos) override;
    int64_t GetWritePos() override;
    // Moves the write position to pos (unlike other streams), then writes.
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override;
    int32_t SkipWrite(int64_t n) override;
    int32_t Write(const void* buf, uint32_t n, uint32_t* written) override;
    int32_t CopyFrom(rt_stream* src, uint32_t n, uint32_t* copied) override;
    // Resets the inner stream and the own positions.
    void ResetPositions() override;
    // The inner value less the framing overhead of that many inner bytes (saturating).
    int64_t GetMaxSize() override;
    int64_t GetReadRemaining() override;

    // Slot 33: the unit of this stream's own coordinates (pad: P, strip: F).
    virtual int32_t GetOuterUnit() = 0;
    // Slot 34: the unit of the inner stream's coordinates (pad: F, strip: P).
    virtual int32_t GetInnerUnit() = 0;
    // Slot 35: F.
    virtual int32_t GetSectorSize();
    // Slot 36: the larger of the own and the inner read position, which is the position in whole
    // sectors whichever side carries them.
    virtual int64_t GetFramedReadPos();
    // Slot 37: the same for the write side.
    virtual int64_t GetFramedWritePos();
    // Slot 38: the framing overhead of the sectors before pos, counted in units of unit bytes:
    // ceil(pos/unit)*H + floor(pos/unit)*T, positive for the pad, negative for the strip; 0 for
    // pos <= 0 or unit < 1. 64-bit, so that unbounded sizes do not wrap.
    virtual int64_t PositionDelta(int64_t pos, int32_t unit) = 0;
    // Slots 39-50: the transfer steps, see the class comment.
    [[nodiscard]] virtual int32_t CopyOutHeader(rt_stream* dst, uint32_t* count, int32_t* offset,
                                                uint32_t remaining) = 0;
    [[nodiscard]] virtual int32_t handle_incoming_header(uint8_t** buf, uint32_t* count, int32_t* offset,
                                                         uint32_t remaining) = 0;
    [[nodiscard]] virtual int32_t RawCopyTo(rt_stream* dst, uint32_t n, uint32_t* copied);
    [[nodiscard]] virtual int32_t RawRead(void* buf, uint32_t n, uint32_t* got);
    [[nodiscard]] virtual int32_t CopyOutTrailer(rt_stream* dst, uint32_t* count, int32_t* offset,
                                                 uint32_t remaining) = 0;
    [[nodiscard]] virtual int32_t ReadTrailer(uint8_t** buf, uint32_t* count, int32_t* offset,
                                              uint32_t remaining) = 0;
    [[nodiscard]] virtual int32_t CopyInHeader(rt_stream* src, uint32_t* count, int32_t* offset,
                                               uint32_t remaining) = 0;
    [[nodiscard]] virtual int32_t WriteHeader(const uint8_t** buf, uint32_t* count, int32_t* offset,
                                              uint32_t remaining) = 0;
    [[nodiscard]] virtual int32_t RawCopyFrom(rt_stream* src, uint32_t n, uint32_t* copied);
    [[nodiscard]] virtual int32_t RawWrite(const void* buf, uint32_t n, uint32_t* written);
    [[nodiscard]] virtual int32_t CopyInTrailer(rt_stream* src, uint32_t* count, int32_t* offset,
                                                uint32_t remaining) = 0;
    [[nodiscard]] virtual int32_t WriteTrailer(const uint8_t** buf, uint32_t* count, int32_t* offset,
                                               uint32_t remaining) = 0;

protected:
    // The inner position of own position pos (SetReadPos, SetWritePos).
    virtual int64_t InnerPositionOf(int64_t pos) = 0;
    // The smallest own position whose inner position is pos (GetReadPos, GetWritePos).
    virtual int64_t OuterPositionOf(int64_t pos) = 0;

    // Replaces the templates with copies of the given bytes (null: zeros).
    void SetTemplates(const void* headerBytes, const void* trailerBytes);
    const uint8_t* HeaderTemplate() const noexcept { return headerTemplate_.data(); }
    const uint8_t* TrailerTemplate() const noexcept { return trailerTemplate_.data(); }
    // Room for one header or trailer, for bytes read and dropped.
    uint8_t* Scratch() noexcept { return scratch_.data(); }

    int32_t header_ = 0;  // H
    int32_t payload_ = 0; // P
    int32_t trailer_ = 0; // T
    int32_t sector_ = 0;  // F
    int32_t lastResult_ = 0;
    int64_t ownReadPos_ = 0;
    int64_t ownWritePos_ = 0;

private:
    // The error every transfer answers when the sizes or the templates are unusable; 0 when fine.
    int32_t brokenResult_ = 0;
    std::vector<uint8_t> headerTemplate_;
    std::vector<uint8_t> trailerTemplate_;
    std::vector<uint8_t> scratch_;
};

// Shows its user only payloads; the inner stream carries whole sectors. Writing adds the header
// and trailer templates (zeros) around each payload; reading removes headers and trailers. The
// own positions count payload bytes. A trailer is written or consumed as soon as the payload
// before it is complete.
class sector_pad_rt_stream : public sector_rt_stream {
public:
    sector_pad_rt_stream(rt_stream* inner, int32_t headerBytes, int32_t payloadBytes, int32_t trailerBytes);
    ~sector_pad_rt_stream() override;

    int32_t GetOuterUnit() override;
    int32_t GetInnerUnit() override;
    int64_t PositionDelta(int64_t pos, int32_t unit) override;
    int32_t CopyOutHeader(rt_stream* dst, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    // Reads the rest of the header from the inner stream and drops it.
    int32_t handle_incoming_header(uint8_t** buf, uint32_t* count, int32_t* offset,
                                   uint32_t remaining) override;
    int32_t CopyOutTrailer(rt_stream* dst, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    // Reads the rest of the trailer from the inner stream and drops it.
    int32_t ReadTrailer(uint8_t** buf, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    int32_t CopyInHeader(rt_stream* src, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    // Writes the rest of the header template to the inner stream.
    int32_t WriteHeader(const uint8_t** buf, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    int32_t CopyInTrailer(rt_stream* src, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    // Writes the rest of the trailer template to the inner stream.
    int32_t WriteTrailer(const uint8_t** buf, uint32_t* count, int32_t* offset, uint32_t remaining) override;

protected:
    int64_t InnerPositionOf(int64_t pos) override;
    int64_t OuterPositionOf(int64_t pos) override;
    // Reads header bytes [*offset, H) from the inner stream into dst and advances *offset by what
    // arrived; *got is that count.
    int32_t ReadHeaderBytes(uint8_t* dst, int32_t* offset, uint32_t* got);
};

// A pad stream that also checks each incoming header: when the header bytes at the places of the
// expected bytes have all arrived and differ from them, it writes
// "sector_pad_check_rt_stream::handle_incoming_header - Header is invalid" to standard output and
// the read fails with -1 before any of the sector's payload is read. A header shorter than the
// expected bytes is not checked.
class sector_pad_check_rt_stream : public sector_pad_rt_stream {
public:
    sector_pad_check_rt_stream(rt_stream* inner, int32_t headerBytes, int32_t payloadBytes,
                               int32_t trailerBytes, const void* expectedHeader, uint32_t expectedLength);
    ~sector_pad_check_rt_stream() override;

    int32_t handle_incoming_header(uint8_t** buf, uint32_t* count, int32_t* offset,
                                   uint32_t remaining) override;

private:
    std::vector<uint8_t> expected_;
};

// Shows whole sectors; the inner stream carries only payloads. Writing drops the caller's header
// and trailer bytes; reading synthesises them from the templates (zeros unless a subclass gives
// bytes). The own positions count whole sectors. Positions inside a header map to the start of
// the sector's payload, positions inside a trailer to its end.
class sector_strip_rt_stream : public sector_rt_stream {
public:
    sector_strip_rt_stream(rt_stream* inner, int32_t headerBytes, int32_t payloadBytes, int32_t trailerBytes);
    ~sector_strip_rt_stream() override;

    int32_t GetOuterUnit() override;
    int32_t GetInnerUnit() override;
    int64_t PositionDelta(int64_t pos, int32_t unit) override;
    // Writes the header template bytes into dst.
    int32_t CopyOutHeader(rt_stream* dst, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    // Puts header template bytes into the caller's buffer.
    int32_t handle_incoming_header(uint8_t** buf, uint32_t* count, int32_t* offset,
                                   uint32_t remaining) override;
    int32_t CopyOutTrailer(rt_stream* dst, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    int32_t ReadTrailer(uint8_t** buf, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    // Reads the header bytes from src and drops them.
    int32_t CopyInHeader(rt_stream* src, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    // Skips the header bytes in the caller's data.
    int32_t WriteHeader(const uint8_t** buf, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    int32_t CopyInTrailer(rt_stream* src, uint32_t* count, int32_t* offset, uint32_t remaining) override;
    int32_t WriteTrailer(const uint8_t** buf, uint32_t* count, int32_t* offset, uint32_t remaining) override;

protected:
    int64_t InnerPositionOf(int64_t pos) override;
    int64_t OuterPositionOf(int64_t pos) override;

private:
    // The bytes of a header step (k = min(remaining, H - offset)) or a trailer step.
    uint32_t HeaderStepBytes(int32_t offset, uint32_t remaining) const;
    uint32_t TrailerStepBytes(int32_t offset, uint32_t remaining) const;
    // Moves *offset past k bytes of header or trailer; the trailer's end returns it to 0.
    void AdvanceHeader(int32_t* offset, uint32_t k) const;
    void AdvanceTrailer(int32_t* offset, uint32_t k) const;
};

// A strip stream that shares its inner stream (one reference held for its lifetime) and takes
// its header and trailer bytes from the caller (copied; null gives zeros).
class sector_stripper_rt_stream : public sector_strip_rt_stream {
public:
    sector_stripper_rt_stream(CountedPtr<rt_stream> holder, const void* headerBytes, int32_t headerLength,
                              int32_t payloadBytes, const void* trailerBytes, int32_t trailerLength);
    ~sector_stripper_rt_stream() override;

private:
    CountedPtr<rt_stream> holder_;
};
