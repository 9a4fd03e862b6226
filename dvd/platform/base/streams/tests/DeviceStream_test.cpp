// Tests of the block-device stream over a simulated recorder: whole-block transfers, the reduced write
// size after a refused transfer, and the size.
#include "dvd/platform/devices/DeviceStream.h"

#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32-ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The address shared by the recorder that Open attaches and by the faults the tests queue; a fault
// queued for another target would not reach the stream's device.
constexpr int kRecorderTarget = 2;

// The alert's text as the user sees it (the message text and one space).
const char kReducedBufferText[] =
    "The DVD or CD device controller software on your system does not support writing large blocks of data. "
    "We recommend that you update your driver to the latest version to get improved performance. Click "
    "\"OK\" "
    "to proceed using a reduced buffer size. ";

using Bytes = std::vector<uint8_t>;

// LBA and block count of a logged WRITE(10) or READ(10).
struct Transfer {
    uint8_t opcode;
    uint32_t lba;
    uint32_t blocks;
    bool operator==(const Transfer&) const = default;
};
// Lets a failed comparison of transfer lists print readable entries. The base is switched back to
// decimal after the opcode, so 0x28 at block 1 prints as "28 lba 1 blocks 1".
std::ostream& operator<<(std::ostream& out, const Transfer& t) {
    return out << std::hex << int(t.opcode) << std::dec << " lba " << t.lba << " blocks " << t.blocks;
}

// Rebuilds the transfers from the simulator's command log, in the order they were sent. Refused
// commands are listed too, which is how the tests see each size that was attempted.
std::vector<Transfer> Transfers() {
    std::vector<Transfer> transfers;
    for (const auto& command : qorvel::GetCommandLog()) {
        // The length is checked before the opcode is read, so a shorter command is never indexed
        // beyond its bytes. Commands other than the two transfers are left out of the list.
        if (command.cdb.size() != 10 || (command.cdb[0] != 0x2A && command.cdb[0] != 0x28)) continue;
        const auto& c = command.cdb;
        // Both numbers are big-endian in the command: the address in bytes 2 to 5, the count in
        // bytes 7 and 8. Bytes 00 00 00 18 and 00 08 give address 24 and 8 blocks.
        transfers.push_back({c[0],
                             (uint32_t(c[2]) << 24) | (uint32_t(c[3]) << 16) | (uint32_t(c[4]) << 8) | c[5],
                             (uint32_t(c[7]) << 8) | c[8]});
    }
    return transfers;
}

class DeviceStreamTest : public devicetest::DeviceTestSim {
protected:
    void SetUp() override {
        DeviceTestSim::SetUp();
        win32::ResetMessageBoxes();
    }
    void TearDown() override {
        // The stream was built on the raw device pointer, so it goes first, then the device, and
        // the simulated recorder behind both goes last with the base class.
        stream_.reset();
        device_.reset();
        win32::ResetMessageBoxes();
        DeviceTestSim::TearDown();
    }

    // A recorder on its own adapter (so that the adapter's largest transfer can be set) opened by
    // address, and a stream over it; the command log starts empty.
    device_rt_stream& Open(qorvel::RecorderConfig config = {}, uint32_t maxTransfer = 0x20000) {
        qorvel::AdapterConfig adapter;
        adapter.maxTransfer = maxTransfer;
        // The index must be kept before the next lines run: the recorder, its address and later
        // faults are all tied to this adapter.
        adapterIndex_ = qorvel::AddAdapter(adapter);
        AddRecorder(kRecorderTarget, config, adapterIndex_);
        device_ = std::make_unique<block_device::device>(Address(kRecorderTarget, adapterIndex_));
        stream_ = std::make_unique<device_rt_stream>(device_.get());
        (void)device_->GetBlockLength();
        // Commands sent while opening and asking for the block length are dropped here, so the
        // lists the tests expect hold just the transfers they cause themselves.
        qorvel::ClearCommandLog();
        return *stream_;
    }

    // Every WRITE(10) the drive refuses as too large.
    void RefuseEveryWrite() {
        qorvel::Fault fault;
        fault.opcode = 0x2A;
        // Far more refusals than a test can use up, since the longest series of attempts below is
        // five writes.
        fault.times = 1000;
        // This status, with a good target status, is what leads the stream to offer a reduced
        // size; the tests below see it come back as -9980 when no size is accepted.
        fault.requestStatus = 0xE6;
        fault.targetStatus = 0;
        qorvel::QueueFault(adapterIndex_, kRecorderTarget, fault);
    }

    // n bytes from pos, read in pieces of 16,384 bytes.
    Bytes ReadBack(device_rt_stream& stream, int64_t pos, uint32_t n) {
        // Pieces of 16,384 bytes stay within the smallest adapter limit used here. Reading 98,304
        // bytes takes six calls, and a failed or short call is reported without ending the loop.
        Bytes bytes(n);
        for (uint32_t done = 0; done < n; done += 16384) {
            const uint32_t piece = std::min<uint32_t>(16384, n - done);
            uint32_t got = 0;
            EXPECT_EQ(stream.ReadAt(pos + done, bytes.data() + done, piece, &got), 0);
            EXPECT_EQ(got, piece);
        }
        return bytes;
    }

    int adapterIndex_ = -1;
    // Declared before the stream that points to it, so that even without TearDown the members are
    // destroyed stream first.
    std::unique_ptr<block_device::device> device_;
    std::unique_ptr<device_rt_stream> stream_;
};

TEST_F(DeviceStreamTest, TransfersAreCutToWholeBlocks) {
    device_rt_stream& stream = Open();
    const Bytes data = Pattern(5000, 1);
    // A count of 99 can't result from these transfers, so the checks also show that the stream
    // stores the count itself, including a zero.
    uint32_t written = 99;
    EXPECT_EQ(stream.WriteAt(0, data.data(), 5000, &written), 0);
    EXPECT_EQ(written, 4096u);
    EXPECT_EQ(stream.WriteAt(2048 * 10, data.data(), 1000, &written), 0); // less than a block: nothing
    EXPECT_EQ(written, 0u);
    // 5000 bytes hold two whole blocks of 2048, so 4096 bytes go out in one command. The write of
    // 1000 bytes succeeds without sending a command.
    EXPECT_EQ(Transfers(), (std::vector<Transfer>{{0x2A, 0, 2}}));

    qorvel::ClearCommandLog();
    Bytes back(5000, 0);
    uint32_t got = 99;
    EXPECT_EQ(stream.ReadAt(0, back.data(), 5000, &got), 0);
    EXPECT_EQ(got, 4096u);
    EXPECT_EQ(Bytes(back.begin(), back.begin() + 4096), Bytes(data.begin(), data.begin() + 4096));
    EXPECT_EQ(stream.ReadAt(0, back.data(), 2047, &got), 0);
    EXPECT_EQ(got, 0u);
    // A position maps to the block it falls in.
    EXPECT_EQ(stream.ReadAt(2048 + 100, back.data(), 2048, &got), 0);
    // Position 2148 divided by 2048 gives block 1, and the offset of 100 within the block is
    // dropped. The read of 2047 bytes leaves no entry.
    EXPECT_EQ(Transfers(), (std::vector<Transfer>{{0x28, 0, 2}, {0x28, 1, 1}}));
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
}

TEST_F(DeviceStreamTest, SequentialWritesAndReadsGoThroughThePositions) {
    device_rt_stream& stream = Open();
    const Bytes data = Pattern(8192, 2);
    uint32_t count = 0;
    // Position 4096 is block 2. The read position is set separately further down, and each
    // position moves on by the bytes transferred through it.
    ASSERT_EQ(stream.SetWritePos(4096), 0);
    EXPECT_EQ(stream.Write(data.data(), 8192, &count), 0);
    EXPECT_EQ(stream.GetWritePos(), 4096 + 8192);
    ASSERT_EQ(stream.SetReadPos(4096), 0);
    Bytes back(8192);
    EXPECT_EQ(stream.Read(back.data(), 8192, &count), 0);
    EXPECT_EQ(back, data);
    EXPECT_EQ(stream.GetReadPos(), 4096 + 8192);
    EXPECT_EQ(stream.GetKind(), kStreamKindFileLike);
    EXPECT_EQ(stream.GetChannelFlag(), 0);
    EXPECT_EQ(stream.SetSize(1), 0);
}

// Follows the halving through: 65,536 bytes (32 blocks) and 32,768 (16 blocks) are refused, 16,384
// (8 blocks) is taken, and the remaining 48,192 - 16,384 + 17,344 = 49,152 bytes follow in three
// more pieces of 8 blocks.
TEST_F(DeviceStreamTest, ARefusedWriteAsksOnceAndThenWritesInTheSizeTheDriveTakes) {
    device_rt_stream& stream = Open({}, 16384); // the adapter refuses more than 16,384 bytes
    // The answer has to be queued before the write, because the question comes up inside WriteAt.
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    const Bytes data = Pattern(65536 + 32768, 3);
    uint32_t written = 0;
    EXPECT_EQ(stream.WriteAt(0, data.data(), 65536, &written), 0);
    EXPECT_EQ(written, 65536u);
    EXPECT_EQ(stream.GetReducedSize(), 16384);
    const std::vector<Transfer> first = {{0x2A, 0, 32}, {0x2A, 0, 16}, {0x2A, 0, 8},
                                         {0x2A, 8, 8},  {0x2A, 16, 8}, {0x2A, 24, 8}};
    EXPECT_EQ(Transfers(), first);
    const auto boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kReducedBufferText);
    EXPECT_EQ(boxes[0].style, win32::kMbOkCancel | win32::kMbIconInformation);

    // Later writes go out in pieces of that size without asking again.
    qorvel::ClearCommandLog();
    EXPECT_EQ(stream.WriteAt(65536, data.data() + 65536, 32768, &written), 0);
    EXPECT_EQ(written, 32768u);
    EXPECT_EQ(Transfers(), (std::vector<Transfer>{{0x2A, 32, 8}, {0x2A, 40, 8}}));
    EXPECT_EQ(win32::MessageBoxCalls().size(), 1u);
    // The stream's two writes are compared as one run of bytes, so a piece sent from the wrong
    // place in the buffer or to the wrong block would show.
    EXPECT_EQ(ReadBack(stream, 0, 65536 + 32768), data);
}

// Halving stops at 4096 bytes, not at one block: with blocks of 2048 the attempts are 32, 16, 8, 4
// and 2 blocks, and a single block is not tried.
TEST_F(DeviceStreamTest, ADriveRefusingEverySizeEndsAt4096Bytes) {
    device_rt_stream& stream = Open();
    RefuseEveryWrite();
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    const Bytes data = Pattern(65536, 4);
    uint32_t written = 99;
    EXPECT_EQ(stream.WriteAt(0, data.data(), 65536, &written), -9980);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(Transfers(), (std::vector<Transfer>{
                               {0x2A, 0, 32}, {0x2A, 0, 16}, {0x2A, 0, 8}, {0x2A, 0, 4}, {0x2A, 0, 2}}));
    EXPECT_EQ(stream.GetError(), -9980);
}

// After Cancel there is no second attempt and no reduced size is remembered, so the log holds just
// the first, full-size write.
TEST_F(DeviceStreamTest, DecliningTheReducedSizeWritesNothing) {
    device_rt_stream& stream = Open();
    RefuseEveryWrite();
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    const Bytes data = Pattern(65536, 5);
    uint32_t written = 99;
    EXPECT_EQ(stream.WriteAt(0, data.data(), 65536, &written), -9980);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(Transfers(), (std::vector<Transfer>{{0x2A, 0, 32}}));
    EXPECT_EQ(stream.GetReducedSize(), 0);
    EXPECT_EQ(win32::MessageBoxCalls().size(), 1u);
}

TEST_F(DeviceStreamTest, APieceSmallerThanOneBlockIsNeverTried) {
    qorvel::RecorderConfig config;
    // With blocks this large the block length, not the 4096-byte floor, ends the halving.
    config.blockLength = 16384;
    config.capacityBlocks = 1000;
    device_rt_stream& stream = Open(config);
    RefuseEveryWrite();
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    const Bytes data = Pattern(32768, 6);
    uint32_t written = 99;
    // 32,768 and 16,384 are refused; half of 16,384 is less than one block.
    EXPECT_EQ(stream.WriteAt(0, data.data(), 32768, &written), -9980);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(Transfers(), (std::vector<Transfer>{{0x2A, 0, 2}, {0x2A, 0, 1}}));
    // The last size tried stays recorded although the drive refused it as well.
    EXPECT_EQ(stream.GetReducedSize(), 16384);
}

// Sense data comes back as one number, the key in bits 16 to 23 and the additional code in bits 8
// to 15: key 0x03 with code 0x11 gives 0x031100.
TEST_F(DeviceStreamTest, DeviceFailuresComeBackAsCodes) {
    device_rt_stream& stream = Open();
    qorvel::Fault fault;
    fault.opcode = 0x28;
    fault.senseKey = 0x03;
    fault.asc = 0x11;
    qorvel::QueueFault(adapterIndex_, kRecorderTarget, fault);
    Bytes buffer(4096);
    uint32_t got = 99;
    EXPECT_EQ(stream.ReadAt(0, buffer.data(), 4096, &got), 0x031100);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(stream.GetError(), 0x031100);
    fault.opcode = 0x2A;
    fault.senseKey = 0x05;
    fault.asc = 0x21; // beyond the end of the medium
    qorvel::QueueFault(adapterIndex_, kRecorderTarget, fault);
    uint32_t written = 99;
    EXPECT_EQ(stream.WriteAt(0, buffer.data(), 4096, &written), 0x052100);
    EXPECT_EQ(written, 0u);
    // A write that fails with sense data is reported at once; the question about a reduced size
    // belongs to the refused-transfer status alone in these tests.
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    EXPECT_EQ(stream.WriteAt(-2048, buffer.data(), 2048, &written), kStreamFailed);

    // A stream over no device can be built; its transfers then fail with a code instead of
    // reaching through the null pointer.
    device_rt_stream none(nullptr);
    EXPECT_EQ(none.WriteAt(0, buffer.data(), 2048, &written), kStreamFailed);
    EXPECT_EQ(none.ReadAt(0, buffer.data(), 2048, &got), kStreamFailed);
}

TEST_F(DeviceStreamTest, SizeIsCapacityTimesBlockLength) {
    qorvel::RecorderConfig config;
    config.capacityBlocks = 1001; // READ CAPACITY answers the last address, 1,000
    device_rt_stream& stream = Open(config);
    int64_t size = 0;
    EXPECT_EQ(stream.GetSize(&size), 0);
    EXPECT_EQ(size, 2048000);
    // The read position is still 0, so what remains is the whole size, 1,000 times 2048.
    EXPECT_EQ(stream.GetReadRemaining(), 2048000);
}

// A device that has no capacity to tell (a plain recorder answers -1, one the recording module knows
// raises "Capacity not supported.") reports the stream's failure code and no size.
TEST_F(DeviceStreamTest, SizeOfADeviceWithoutCapacityIsAFailure) {
    // Called for the adapter and recorder it sets up; the stream it returns is not used, as the
    // loop builds its own over each device.
    Open();
    const uint8_t inquiry[block_device::kInquiryBytes] = {0x05};
    block_device::win_device plain(Address(kRecorderTarget, adapterIndex_), inquiry);
    block_device::ostrel_device known(Address(kRecorderTarget, adapterIndex_), inquiry);
    for (block_device::device* device :
         {static_cast<block_device::device*>(&plain), static_cast<block_device::device*>(&known)}) {
        // Gives the size calculation its block length beforehand, which leaves the capacity as the
        // part that is lacking.
        device->SetBlockLength(2048);
        device_rt_stream stream(device);
        // A nonzero start value shows that a failing GetSize clears the result and does not leave
        // the caller's old number in place.
        int64_t size = 12345;
        EXPECT_EQ(stream.GetSize(&size), kStreamFailed);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(stream.GetError(), kStreamFailed);
        EXPECT_EQ(stream.GetReadRemaining(), 0);
    }
}

} // namespace
