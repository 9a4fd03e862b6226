// A file-like stream over a byte vector for tests that run streams and formats in memory, with
// a log of the transfers it served and optional failures at a chosen byte position.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "dvd/platform/base/streams/rt_stream.h"

class MemoryStream : public file_rt_stream {
public:
    struct Transfer {
        bool write;
        int64_t pos;
        uint32_t n;
    };

    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> data) : data_(std::move(data)) {}

    std::vector<uint8_t>& Data() { return data_; }
    // Every ReadAt and WriteAt in order, with the position and count asked for.
    const std::vector<Transfer>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }

    // Reads that reach byte limit deliver the bytes before it and answer code.
    void FailReadsAt(int64_t limit, int32_t code) {
        readLimit_ = limit;
        readCode_ = code;
    }
    // Writes that reach byte limit store and report the bytes before it and answer code.
    void FailWritesAt(int64_t limit, int32_t code) {
        writeLimit_ = limit;
        writeCode_ = code;
    }

    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override {
        log_.push_back({false, pos, n});
        *got = 0;
        if (pos < 0) return lastError_ = kStreamFailed;
        const int64_t size = static_cast<int64_t>(data_.size());
        // pos + n is not formed: pos may lie at the end of the 64-bit range.
        int64_t end = pos < size ? pos + std::min<int64_t>(n, size - pos) : pos;
        int32_t rc = kStreamOK;
        if (readLimit_ - pos < int64_t{n}) {
            end = std::min(end, readLimit_);
            rc = readCode_;
        }
        if (end > pos) {
            std::memcpy(buf, data_.data() + pos, static_cast<size_t>(end - pos));
            *got = static_cast<uint32_t>(end - pos);
        }
        return lastError_ = rc;
    }

    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override {
        log_.push_back({true, pos, n});
        *written = 0;
        if (pos < 0) return lastError_ = kStreamFailed;
        int64_t end = pos + n;
        int32_t rc = kStreamOK;
        if (end > writeLimit_) {
            end = std::max(pos, writeLimit_);
            rc = writeCode_;
        }
        if (end > pos) {
            if (static_cast<int64_t>(data_.size()) < end) data_.resize(static_cast<size_t>(end));
            std::memcpy(data_.data() + pos, buf, static_cast<size_t>(end - pos));
            *written = static_cast<uint32_t>(end - pos);
        }
        return lastError_ = rc;
    }

    int32_t GetSize(int64_t* size) override {
        *size = static_cast<int64_t>(data_.size());
        return kStreamOK;
    }

    int32_t SetSize(int64_t size) override {
        if (size < 0) return lastError_ = kStreamFailed;
        data_.resize(static_cast<size_t>(size));
        return kStreamOK;
    }

private:
    std::vector<uint8_t> data_;
    std::vector<Transfer> log_;
    int64_t readLimit_ = INT64_MAX;
    int32_t readCode_ = 0;
    int64_t writeLimit_ = INT64_MAX;
    int32_t writeCode_ = 0;
};
