// DDP tape stream on the simulated tape drive: where a write is split at the layer break, when the
// callback runs, and what its failures make of the write.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "dvd/image/ddp/DDPTapeStream.h"
#include "dvd/platform/devices/TapeDevice.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "outside/qorvel/Simulator.h"

namespace ddp_tape_stream_test {

// The number forms the tape's address and picks the same drive in the simulator, so the callback
// can look at the tape while a write is still under way.
constexpr int kStreamTapeTarget = 3;

// Counts its calls and the records on the tape at each; may fail instead.
class BreakRecorder : public layerBreakCallBack {
public:
    // kEngine throws a KV_X, whose own code WriteAt returns (-27205). kOther throws another kind
    // of exception, which WriteAt answers with -19024.
    enum class Fail { kNone, kEngine, kOther };
    void OnLayerBreak() override {
        // Counted before either throw, so the failing cases record it too. With the break at 4096
        // and blocks of 2048 the count is 2: the part ahead of the break is on the tape before the
        // callback runs.
        recordsAtCall.push_back(qorvel::GetTapeState(0, kStreamTapeTarget).objects.size());
        if (fail == Fail::kEngine) throw KV_X(kDomainDVD, -27205, "second tape refused");
        if (fail == Fail::kOther) throw std::runtime_error("not an engine error");
    }
    Fail fail = Fail::kNone;
    std::vector<size_t> recordsAtCall;
};

class DDPTapeStreamTest : public devicetest::DeviceTestSim {};

TEST_F(DDPTapeStreamTest, AWriteReachingTheBreakIsSplitAroundTheCallback) {
    struct Case {
        const char* what;
        int64_t breakAt, writeAt;
        uint32_t bytes;
        BreakRecorder::Fail fail;
        int32_t result;
        uint32_t written;
        // Empty means the callback did not run. Comparing the whole vector also catches a second
        // call.
        std::vector<size_t> recordsAtCall;
        size_t records;
    };
    // The callback is due when writeAt < breakAt <= writeAt + bytes. A write from 0 to 8192 meets
    // a break at 8192, while a write that starts at 8192 is already past it.
    const Case cases[] = {
        {"no break armed", 0, 0, 8192, BreakRecorder::Fail::kNone, 0, 8192, {}, 4},
        {"break inside", 4096, 0, 8192, BreakRecorder::Fail::kNone, 0, 8192, {2}, 4},
        {"write ends at the break", 8192, 0, 8192, BreakRecorder::Fail::kNone, 0, 8192, {4}, 4},
        {"write starts at the break", 8192, 8192, 8192, BreakRecorder::Fail::kNone, 0, 8192, {}, 4},
        {"write ends before the break", 10240, 0, 8192, BreakRecorder::Fail::kNone, 0, 8192, {}, 4},
        {"break at the first byte", 2048, 2048, 4096, BreakRecorder::Fail::kNone, 0, 4096, {}, 2},
        {"engine error of the callback", 4096, 0, 8192, BreakRecorder::Fail::kEngine, -27205, 4096, {2}, 2},
        {"other error of the callback", 4096, 0, 8192, BreakRecorder::Fail::kOther, -19024, 4096, {2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qorvel::Reset();
        qorvel::AddAdapter();
        AddTape(kStreamTapeTarget);
        block_device::device probe(Address(kStreamTapeTarget));
        tape_device tape(Address(kStreamTapeTarget), probe.GetInquiry());
        // Each record is one block, so 8192 bytes make 4 records.
        tape.SetBlockLength(2048);
        ddp_tape_rt_stream stream(&tape);
        BreakRecorder recorder;
        recorder.fail = c.fail;
        stream.SetBreakCallback(&recorder);
        stream.SetBreakPosition(c.breakAt);
        EXPECT_EQ(stream.GetBreakCallback(), &recorder);
        const std::vector<uint8_t> data = Pattern(c.bytes, 7);
        uint32_t written = 0;
        // The position is compared with the break and does not move the tape: writing at 8192 on
        // an empty tape still leaves just 4 records.
        EXPECT_EQ(stream.WriteAt(c.writeAt, data.data(), c.bytes, &written), c.result);
        // When the callback fails, the bytes ahead of the break still count as written (4096 of
        // 8192) and the rest is not sent.
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(recorder.recordsAtCall, c.recordsAtCall);
        const qorvel::TapeState state = qorvel::GetTapeState(0, kStreamTapeTarget);
        EXPECT_EQ(state.objects.size(), c.records);
        for (int32_t length : state.objects) EXPECT_EQ(length, 2048);
    }
}

} // namespace ddp_tape_stream_test
