// Helpers of the simulator tests: sending one CDB as an execute request block and reading the answer.
#pragma once

#include "outside/qorvel/Aspi.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/Kernel.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace qorvel::testing {

enum class Dir { None, In, Out };

struct Answer {
    uint8_t status = 0;
    uint8_t adapterStatus = 0;
    uint8_t targetStatus = 0;
    bool eventSet = false;
    std::vector<uint8_t> data; // the whole buffer after the call
    std::array<uint8_t, 32> sense{};

    uint32_t Be16(size_t at) const { return uint32_t(data.at(at)) << 8 | data.at(at + 1); }
    uint32_t Be32(size_t at) const { return Be16(at) << 16 | Be16(at + 2); }
    int32_t Information() const {
        return int32_t(uint32_t(sense[3]) << 24 | uint32_t(sense[4]) << 16 | uint32_t(sense[5]) << 8 |
                       sense[6]);
    }
};

inline uint8_t FlagsFor(Dir dir) {
    return uint8_t(kSrbEventNotify | (dir == Dir::In ? kSrbDirIn : 0) | (dir == Dir::Out ? kSrbDirOut : 0));
}

// Sends the CDB to (adapter, target) with a buffer of `length` bytes (filled from `out` for data out)
// under the immediate completion mode.
inline Answer Send(int adapter, int target, const std::vector<uint8_t>& cdb, Dir dir, uint32_t length,
                   const std::vector<uint8_t>& out = {}) {
    Answer answer;
    answer.data.assign(length, 0xCC);
    if (dir == Dir::Out) {
        answer.data.assign(length, 0);
        if (!out.empty()) std::memcpy(answer.data.data(), out.data(), std::min<size_t>(out.size(), length));
    }
    SrbExecScsi block;
    block.header.command = kScExecScsiCmd;
    block.header.hostAdapter = uint8_t(adapter);
    block.header.flags = FlagsFor(dir);
    block.target = uint8_t(target);
    block.bufferLength = length;
    block.buffer = length != 0 ? answer.data.data() : nullptr;
    block.senseLength = kSenseLength;
    block.cdbLength = uint8_t(cdb.size());
    std::memcpy(block.cdb, cdb.data(), cdb.size());
    block.completion = win32::CreateEvent(false, false);
    answer.status = PassThrough(&block);
    EXPECT_EQ(answer.status, block.header.status);
    answer.eventSet = win32::WaitForSingleObject(block.completion, 0) == win32::kWaitObject0;
    win32::CloseHandle(block.completion);
    answer.adapterStatus = block.adapterStatus;
    answer.targetStatus = block.targetStatus;
    std::memcpy(answer.sense.data(), block.senseArea, 32);
    return answer;
}

// A completed GOOD command.
inline void ExpectGood(const Answer& answer) {
    EXPECT_EQ(answer.status, kSsComp);
    EXPECT_EQ(answer.adapterStatus, kHaseOk);
    EXPECT_EQ(answer.targetStatus, kStatusGood);
}

// CHECK CONDITION with the sense key, ASC and ASCQ in fixed format.
inline void ExpectCheck(const Answer& answer, uint8_t key, uint8_t asc, uint8_t ascq) {
    EXPECT_EQ(answer.status, kSsErr);
    EXPECT_EQ(answer.targetStatus, kStatusCheckCondition);
    EXPECT_EQ(answer.sense[0], 0xF0);
    EXPECT_EQ(answer.sense[2] & 0x0F, key);
    EXPECT_EQ(answer.sense[7], 24);
    EXPECT_EQ(answer.sense[12], asc);
    EXPECT_EQ(answer.sense[13], ascq);
}

// Resets the simulator around each test.
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
};

} // namespace qorvel::testing
