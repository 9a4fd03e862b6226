// The break and truncation filters of the recorder targets over a memory stream: where the break
// callback runs, what the write results are at and past a limit, and bad set-ups.
#include "dvd/image/targets/BreakStreams.h"

#include "dvd/image/targets/MasterTarget.h"

#include "dvd/tree/diagnostics/KV_X.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <vector>

namespace {

// Bytes kept in memory; writes past the end extend it.
class BreakMemoryStream : public file_rt_stream {
public:
    int32_t ReadAt(int64_t pos, void* buf, uint32_t n, uint32_t* got) override {
        *got = 0;
        if (pos < 0 || uint64_t(pos) > bytes.size()) return lastError_ = kStreamFailed;
        *got = uint32_t(std::min<uint64_t>(n, bytes.size() - uint64_t(pos)));
        std::memcpy(buf, bytes.data() + pos, *got);
        return lastError_ = kStreamOK;
    }
    int32_t WriteAt(int64_t pos, const void* buf, uint32_t n, uint32_t* written) override {
        *written = 0;
        if (pos < 0) return lastError_ = kStreamFailed;
        if (bytes.size() < uint64_t(pos) + n) bytes.resize(uint64_t(pos) + n);
        std::memcpy(bytes.data() + pos, buf, n);
        *written = n;
        return lastError_ = kStreamOK;
    }
    int32_t GetSize(int64_t* size) override {
        *size = int64_t(bytes.size());
        return kStreamOK;
    }
    int32_t SetSize(int64_t size) override {
        bytes.resize(size_t(size));
        return kStreamOK;
    }
    std::vector<uint8_t> bytes;
};

// What a break callback saw at each call, and the failure it raises when asked to.
struct BreakCalls {
    std::vector<int64_t> breaks;
    bool throwKv = false;
    bool throwOther = false;

    void Record(int64_t at, int32_t kvCode) {
        breaks.push_back(at);
        if (throwKv) ThrowDVDErr(kvCode);
        if (throwOther) throw std::runtime_error("other");
    }
};

// Records the position of the inner stream at each call; may throw.
class BreakRecorder : public dvd_break_callback, public endOfTransferCallBack, public BreakCalls {
public:
    explicit BreakRecorder(rt_stream* inner) : inner_(inner) {}
    void break_dance(dvd_break_rt_stream* /*stream*/) override { Record(inner_->GetWritePos(), -27001); }
    void EndOfTransfer() override { ++ends; }
    int ends = 0;

private:
    rt_stream* inner_;
};

// One write against a break: how many times the callback runs.
struct BreakRow {
    const char* name;
    uint64_t breakPos;
    int64_t start; // where the write starts
    uint32_t length;
    size_t calls;
};

TEST(BreakStream, CallsBackBetweenThePartsOfACrossingWrite) {
    const BreakRow rows[] = {
        {"crossing", 100, 50, 100, 1},
        {"ending at the break", 100, 50, 50, 1},
        {"starting at the break", 100, 100, 10, 0},
        {"short of the break", 100, 0, 99, 0},
        {"no break", 0, 0, 200, 0},
        {"past the break", 100, 150, 10, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (int op = 0; op < 2; ++op) { // WriteAt, then Write at the write position
            BreakMemoryStream inner;
            BreakRecorder callback(&inner);
            dvd_break_rt_stream stream(&callback, &inner);
            stream.SetBreak(row.breakPos);
            EXPECT_EQ(stream.GetBreak(), row.breakPos);
            std::vector<uint8_t> data(row.length);
            for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i + 1);
            uint32_t written = 0;
            int32_t rc = 0;
            if (op == 0) {
                rc = stream.WriteAt(row.start, data.data(), row.length, &written);
            } else {
                ASSERT_EQ(inner.SetWritePos(row.start), 0);
                rc = stream.Write(data.data(), row.length, &written);
            }
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(written, row.length);
            ASSERT_EQ(callback.breaks.size(), row.calls);
            if (row.calls == 1 && op == 1) {
                EXPECT_EQ(callback.breaks[0], int64_t(row.breakPos));
            }
            EXPECT_EQ(std::vector<uint8_t>(inner.bytes.begin() + row.start, inner.bytes.end()), data);
        }
    }
}

TEST(BreakStream, ACallbackFailureIsTheWriteResult) {
    BreakMemoryStream inner;
    BreakRecorder callback(&inner);
    dvd_break_rt_stream stream(&callback, &inner);
    stream.SetBreak(10);
    std::vector<uint8_t> data(20, 7);
    uint32_t written = 0;
    callback.throwKv = true;
    EXPECT_EQ(stream.WriteAt(0, data.data(), 20, &written), -27001);
    EXPECT_EQ(written, 10u); // the part before the break was written
    callback.throwKv = false;
    callback.throwOther = true;
    EXPECT_EQ(stream.WriteAt(0, data.data(), 20, &written), -19024);

    dvd_break_rt_stream empty(&callback, nullptr);
    EXPECT_EQ(empty.WriteAt(0, data.data(), 20, &written), -19024);
    EXPECT_EQ(written, 0u);
}

// A master target's callback side alone: records the inner stream's size at each call, may throw.
class LayerBreakRecorder : public MasterTarget, public BreakCalls {
public:
    explicit LayerBreakRecorder(BreakMemoryStream* inner) : MasterTarget(nullptr), inner_(inner) {}
    void LayerBreakReached(layer_brk_rt_stream& stream) override {
        stream.SetBreak(0); // as the second disc's BeginImage does
        Record(int64_t(inner_->bytes.size()), -27205);
    }
    void AnnounceSecondDisc() override {}

private:
    BreakMemoryStream* inner_;
};

TEST(LayerBreakStream, OnlyPositionedWritesMeetTheBreak) {
    const BreakRow rows[] = {
        {"crossing", 4096, 2048, 4096, 1},
        {"ending at the break", 4096, 2048, 2048, 1},
        {"starting at the break", 4096, 4096, 2048, 0},
        {"short of the break", 4096, 0, 4095, 0},
        {"no break", 0, 0, 8192, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        BreakMemoryStream inner;
        LayerBreakRecorder callback(&inner);
        layer_brk_rt_stream stream(&callback, nullptr);
        stream.SetInnerStream(&inner);
        stream.SetBreak(row.breakPos);
        stream.SetTotal(10000);
        EXPECT_EQ(stream.GetBreak(), row.breakPos);
        EXPECT_EQ(stream.GetTotal(), 10000u);
        std::vector<uint8_t> data(row.length);
        for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 1);
        uint32_t written = 0;
        EXPECT_EQ(stream.WriteAt(row.start, data.data(), row.length, &written), 0);
        EXPECT_EQ(written, row.length);
        ASSERT_EQ(callback.breaks.size(), row.calls);
        // The callback runs with exactly the bytes before the break written.
        if (row.calls == 1) {
            EXPECT_EQ(callback.breaks[0], int64_t(row.breakPos));
        }
        EXPECT_EQ(std::vector<uint8_t>(inner.bytes.begin() + row.start, inner.bytes.end()), data);
    }

    // Sequential writes and copies across the break pass straight through.
    BreakMemoryStream inner;
    LayerBreakRecorder callback(&inner);
    layer_brk_rt_stream stream(&callback, &inner);
    stream.SetBreak(100);
    std::vector<uint8_t> data(200, 9);
    uint32_t written = 0;
    EXPECT_EQ(stream.Write(data.data(), 200, &written), 0);
    EXPECT_EQ(written, 200u);
    BreakMemoryStream source;
    source.bytes = data;
    ASSERT_EQ(inner.SetWritePos(50), 0);
    EXPECT_EQ(stream.CopyFrom(&source, 100, &written), 0);
    EXPECT_TRUE(callback.breaks.empty());
}

TEST(LayerBreakStream, ACallbackFailureIsTheWriteResult) {
    std::vector<uint8_t> data(20, 7);
    uint32_t written = 0;
    for (const bool kv : {true, false}) {
        BreakMemoryStream inner;
        LayerBreakRecorder callback(&inner);
        layer_brk_rt_stream stream(&callback, &inner);
        stream.SetBreak(10);
        callback.throwKv = kv;
        callback.throwOther = !kv;
        EXPECT_EQ(stream.WriteAt(0, data.data(), 20, &written), kv ? -27205 : -19024);
        EXPECT_EQ(written, 10u);
        EXPECT_EQ(inner.bytes.size(), 10u); // nothing after the break
    }
    layer_brk_rt_stream empty(nullptr, nullptr);
    EXPECT_EQ(empty.WriteAt(0, data.data(), 20, &written), -19024);
    EXPECT_EQ(written, 0u);
}

TEST(TruncateStream, StopsAtItsLimit) {
    BreakMemoryStream inner;
    BreakRecorder callback(&inner);
    truncate_rt_stream stream(&inner, &callback, 100);
    std::vector<uint8_t> data(60, 3);
    uint32_t written = 0;
    EXPECT_EQ(stream.Write(data.data(), 60, &written), 0);
    EXPECT_EQ(callback.ends, 0);
    // Ends exactly at the limit: written whole, the callback runs, the medium is full.
    EXPECT_EQ(stream.Write(data.data(), 40, &written), -27208);
    EXPECT_EQ(written, 40u);
    EXPECT_EQ(callback.ends, 1);
    EXPECT_EQ(stream.Write(data.data(), 1, &written), -19024);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(inner.bytes.size(), 100u);

    // Past the limit: only the bytes below it; without a callback the result is -19024.
    BreakMemoryStream other;
    truncate_rt_stream bare(&other, nullptr, 50);
    EXPECT_EQ(bare.WriteAt(20, data.data(), 60, &written), -19024);
    EXPECT_EQ(written, 30u);
    EXPECT_EQ(other.bytes.size(), 50u);
    bare.SetLimit(0); // no limit
    EXPECT_EQ(bare.WriteAt(80, data.data(), 60, &written), 0);
    EXPECT_EQ(bare.GetCallback(), nullptr);
}

} // namespace
