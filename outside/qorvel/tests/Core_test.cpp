// Tests of the simulator's core: request block layout, adapter inquiry, request and adapter status,
// sense format, faults, the command log, completion modes with aborts, the device list and Reset.
#include "outside/qorvel/tests/SimTestSupport.h"

#include <atomic>
#include <cstddef>
#include <thread>

namespace qorvel::testing {
namespace {

// Offsets of the published layout for the fields that are not pointers.
static_assert(offsetof(SrbHaInquiry, adapterCount) == 8);
static_assert(offsetof(SrbHaInquiry, identifier) == 26);
static_assert(offsetof(SrbHaInquiry, unique) == 42);
static_assert(offsetof(SrbExecScsi, target) == 8);
static_assert(offsetof(SrbExecScsi, bufferLength) == 12);
static_assert(sizeof(SrbExecScsi::buffer) == sizeof(void*));
static_assert(sizeof(SrbExecScsi::completion) == sizeof(void*));
static_assert(sizeof(SrbAbort::blockToAbort) == sizeof(void*));

using CoreTest = SimulatorTest;

uint8_t HaInquiry(uint8_t adapter, SrbHaInquiry& block) {
    block = SrbHaInquiry{};
    block.header.command = kScHaInquiry;
    block.header.hostAdapter = adapter;
    return PassThrough(&block);
}

TEST_F(CoreTest, AdapterInquiryFillsTheReadBytes) {
    AddAdapter({"SimBus Alpha", 0, 0x10000});
    AddAdapter({"A sixteen-char id is cut", 16, 0x12345678});
    SrbHaInquiry block;
    ASSERT_EQ(HaInquiry(1, block), kSsComp);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&block);
    EXPECT_EQ(bytes[8], 2); // adapter count
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 26), 16), "A sixteen-char i");
    EXPECT_EQ(bytes[45], 16);                                // maximum targets
    const uint8_t maxTransfer[4] = {0x78, 0x56, 0x34, 0x12}; // little-endian
    EXPECT_EQ(std::memcmp(bytes + 46, maxTransfer, 4), 0);
    ASSERT_EQ(HaInquiry(0, block), kSsComp);
    EXPECT_STREQ(block.identifier, "SimBus Alpha");
    EXPECT_EQ(block.unique[3], 0); // 0 maximum targets is answered as it stands
    EXPECT_EQ(HaInquiry(2, block), kSsInvalidHa);
    EXPECT_EQ(block.header.status, kSsInvalidHa);
}

TEST_F(CoreTest, AdapterInquiryWithoutAdaptersIsInvalid) {
    SrbHaInquiry block;
    EXPECT_EQ(HaInquiry(0, block), kSsInvalidHa);
}

struct StatusCase {
    const char* name;
    int adapter;
    int target;
    uint8_t lun;
    uint32_t length;
    bool nullBuffer;
    uint8_t cdbLength;
    uint8_t expected;
};

TEST_F(CoreTest, RequestStatusOfBlocksThatNeverReachADrive) {
    AddAdapter({"SimBus", 8, 4096});
    RecorderConfig config;
    AddRecorder(0, 1, config);
    const StatusCase cases[] = {
        {"unknown adapter", 1, 1, 0, 36, false, 6, kSsInvalidHa},
        {"empty target", 0, 2, 0, 36, false, 6, kSsNoDevice},
        {"lun other than 0", 0, 1, 1, 36, false, 6, kSsNoDevice},
        {"above the adapter maximum", 0, 1, 0, 4097, false, 6, kSsBufferTooBig},
        {"at the adapter maximum", 0, 1, 0, 4096, false, 6, kSsComp},
        {"no buffer for the length", 0, 1, 0, 36, true, 6, kSsInvalidSrb},
        {"no CDB", 0, 1, 0, 36, false, 0, kSsInvalidSrb},
        {"CDB too long", 0, 1, 0, 36, false, 17, kSsInvalidSrb},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> buffer(c.length);
        SrbExecScsi block;
        block.header.command = kScExecScsiCmd;
        block.header.hostAdapter = uint8_t(c.adapter);
        block.header.flags = kSrbDirIn;
        block.target = uint8_t(c.target);
        block.lun = c.lun;
        block.bufferLength = c.length;
        block.buffer = c.nullBuffer ? nullptr : buffer.data();
        block.senseLength = kSenseLength;
        block.cdbLength = c.cdbLength;
        const uint8_t inquiry[6] = {0x12, 0, 0, 0, 0x24, 0};
        std::memcpy(block.cdb, inquiry, sizeof inquiry);
        EXPECT_EQ(PassThrough(&block), c.expected);
        EXPECT_EQ(block.header.status, c.expected);
    }
    EXPECT_EQ(PassThrough(nullptr), kSsInvalidSrb);
    SrbHeader unknown;
    unknown.command = 9;
    EXPECT_EQ(PassThrough(&unknown), kSsInvalidCmd);
}

TEST_F(CoreTest, UnknownOpcodeIsAnIllegalRequestInFixedFormat) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    const Answer answer = Send(0, 0, {0xEE, 0, 0, 0, 0, 0}, Dir::None, 0);
    EXPECT_TRUE(answer.eventSet);
    // F0, 00, key 05, information 0, additional length 24, ASC 20, ASCQ 00.
    const uint8_t expected[14] = {0xF0, 0x00, 0x05, 0, 0, 0, 0, 24, 0, 0, 0, 0, 0x20, 0x00};
    EXPECT_EQ(std::memcmp(answer.sense.data(), expected, sizeof expected), 0);
    ExpectCheck(answer, 0x05, 0x20, 0x00);
}

struct FaultSenseCase {
    const char* name;
    Fault fault;
    uint8_t byte2;
    uint8_t information[4];
};

Fault SenseFault(uint8_t key, bool ili, bool filemark, bool endOfMedium, int32_t information) {
    Fault fault;
    fault.senseKey = key;
    fault.asc = 0x11;
    fault.ascq = 0x22;
    fault.ili = ili;
    fault.filemark = filemark;
    fault.endOfMedium = endOfMedium;
    fault.information = information;
    return fault;
}

TEST_F(CoreTest, FaultSenseCarriesKeyFlagsAndSignedInformation) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    const FaultSenseCase cases[] = {
        {"plain", SenseFault(0x03, false, false, false, 0), 0x03, {0, 0, 0, 0}},
        {"ILI, shorter record", SenseFault(0x00, true, false, false, 24), 0x20, {0, 0, 0, 24}},
        {"ILI, longer record", SenseFault(0x00, true, false, false, -9), 0x20, {0xFF, 0xFF, 0xFF, 0xF7}},
        {"filemark", SenseFault(0x00, false, true, false, 0x01020304), 0x80, {1, 2, 3, 4}},
        {"end of medium", SenseFault(0x0D, false, false, true, 0), 0x4D, {0, 0, 0, 0}},
        {"all flags", SenseFault(0x08, true, true, true, 1), 0xE8, {0, 0, 0, 1}},
    };
    for (const FaultSenseCase& c : cases) {
        SCOPED_TRACE(c.name);
        QueueFault(0, 0, c.fault);
        const Answer answer = Send(0, 0, {0x00, 0, 0, 0, 0, 0}, Dir::None, 0);
        EXPECT_EQ(answer.status, kSsErr);
        EXPECT_EQ(answer.targetStatus, kStatusCheckCondition);
        EXPECT_EQ(answer.sense[0], 0xF0);
        EXPECT_EQ(answer.sense[2], c.byte2);
        EXPECT_EQ(std::memcmp(answer.sense.data() + 3, c.information, 4), 0);
        EXPECT_EQ(answer.sense[7], 24);
        EXPECT_EQ(answer.sense[12], 0x11);
        EXPECT_EQ(answer.sense[13], 0x22);
    }
}

TEST_F(CoreTest, FaultsAreTakenInOrderByOpcodeAndCount) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    Fault readCapacity;
    readCapacity.opcode = 0x25;
    readCapacity.times = 2;
    readCapacity.senseKey = 0x02;
    readCapacity.asc = 0x04;
    readCapacity.ascq = 0x08;
    QueueFault(0, 0, readCapacity);
    Fault busy;
    busy.opcode = -1;
    busy.targetStatus = kStatusBusy;
    QueueFault(0, 0, busy);
    Fault ignored;
    ignored.times = 0;
    QueueFault(0, 0, ignored);

    const std::vector<uint8_t> capacity = {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> ready = {0, 0, 0, 0, 0, 0};
    ExpectCheck(Send(0, 0, capacity, Dir::In, 8), 0x02, 0x04, 0x08);
    const Answer busyAnswer =
        Send(0, 0, ready, Dir::None, 0); // the any-opcode fault, not the READ CAPACITY one
    EXPECT_EQ(busyAnswer.status, kSsErr);
    EXPECT_EQ(busyAnswer.targetStatus, kStatusBusy);
    ExpectGood(Send(0, 0, ready, Dir::None, 0));
    ExpectCheck(Send(0, 0, capacity, Dir::In, 8), 0x02, 0x04, 0x08);
    ExpectGood(Send(0, 0, capacity, Dir::In, 8));
}

TEST_F(CoreTest, FaultThatAlsoExecutesMovesTheData) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    Fault fault;
    fault.opcode = 0x12;
    fault.execute = true;
    fault.requestStatus = kSsErr;
    fault.adapterStatus = kHaseDataOverrun;
    fault.targetStatus = kStatusGood;
    QueueFault(0, 0, fault);
    const Answer answer = Send(0, 0, {0x12, 0, 0, 0, 0x24, 0}, Dir::In, 36);
    EXPECT_EQ(answer.status, kSsErr);
    EXPECT_EQ(answer.adapterStatus, kHaseDataOverrun);
    EXPECT_EQ(answer.targetStatus, kStatusGood);
    EXPECT_EQ(answer.data[0], 0x05);
    EXPECT_EQ(std::string(answer.data.begin() + 8, answer.data.begin() + 15), "SIMCORP");
}

TEST_F(CoreTest, RequestSenseAnswersThePreviousCheckOnce) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    ExpectCheck(Send(0, 0, {0xEE, 0, 0, 0, 0, 0}, Dir::None, 0), 0x05, 0x20, 0x00);
    const Answer first = Send(0, 0, {0x03, 0, 0, 0, 18, 0}, Dir::In, 32);
    ExpectGood(first);
    EXPECT_EQ(first.data[0], 0xF0);
    EXPECT_EQ(first.data[2], 0x05);
    EXPECT_EQ(first.data[12], 0x20);
    EXPECT_EQ(first.data[18], 0xCC); // allocation length 18 bounds the answer
    const Answer second = Send(0, 0, {0x03, 0, 0, 0, 18, 0}, Dir::In, 18);
    EXPECT_EQ(second.data[0], 0x70);
    EXPECT_EQ(second.data[2], 0x00);
}

TEST_F(CoreTest, ShortDataInIsReportedOnlyWhenAsked) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    const std::vector<uint8_t> inquiry = {0x12, 0, 0, 0, 0x60, 0};
    ExpectGood(Send(0, 0, inquiry, Dir::In, 0x60));
    SetReportShortDataIn(true);
    const Answer shortAnswer = Send(0, 0, inquiry, Dir::In, 0x60);
    EXPECT_EQ(shortAnswer.status, kSsErr);
    EXPECT_EQ(shortAnswer.adapterStatus, kHaseDataOverrun);
    EXPECT_EQ(shortAnswer.targetStatus, kStatusGood);
    ExpectGood(Send(0, 0, {0x12, 0, 0, 0, 0x24, 0}, Dir::In, 36)); // exactly the 36 bytes there are
}

TEST_F(CoreTest, LogKeepsEveryCdbAndDataOutBlock) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    ClearCommandLog();
    const std::vector<uint8_t> copyright = {0x00, 0x06, 0x00, 0x00, 0xAC, 0x00, 0x00, 0x00};
    Send(0, 0, {0xBF, 0, 0, 0, 0, 0, 0, 0x05, 0x00, 0x08, 0, 0}, Dir::Out, 8, copyright);
    Send(0, 0, {0x12, 0, 0, 0, 0x24, 0}, Dir::In, 36);
    Send(1, 0, {0x12, 0, 0, 0, 0x24, 0}, Dir::In, 36); // refused blocks are logged too
    const std::vector<LoggedCommand> log = GetCommandLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].cdb, (std::vector<uint8_t>{0xBF, 0, 0, 0, 0, 0, 0, 0x05, 0x00, 0x08, 0, 0}));
    EXPECT_EQ(log[0].dataOut, copyright);
    EXPECT_EQ(log[0].flags, kSrbEventNotify | kSrbDirOut);
    EXPECT_EQ(log[0].bufferLength, 8u);
    EXPECT_EQ(log[1].cdb, (std::vector<uint8_t>{0x12, 0, 0, 0, 0x24, 0}));
    EXPECT_TRUE(log[1].dataOut.empty());
    EXPECT_EQ(log[2].adapter, 1);
    SetDataOutLogLimit(2);
    Send(0, 0, {0xBF, 0, 0, 0, 0, 0, 0, 0x05, 0x00, 0x08, 0, 0}, Dir::Out, 8, copyright);
    EXPECT_EQ(GetCommandLog().back().dataOut, (std::vector<uint8_t>{0x00, 0x06}));
    ClearCommandLog();
    EXPECT_TRUE(GetCommandLog().empty());
}

TEST_F(CoreTest, WrittenBlocksLeaveOnlyTheirHeadInTheLogUnlessATestAsksForMore) {
    // A long recording must not keep every byte it wrote: by default the log keeps 256 bytes of each
    // data-out block; a larger limit keeps what a test asks for, and Reset brings the default back.
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    ClearCommandLog();
    const std::vector<uint8_t> block(32768, 0x5A);
    const std::vector<uint8_t> write = {0x2A, 0, 0, 0, 0, 0, 0, 0, 16, 0}; // WRITE (10) of 16 blocks
    Send(0, 0, write, Dir::Out, uint32_t(block.size()), block);
    EXPECT_EQ(GetCommandLog().back().dataOut, std::vector<uint8_t>(256, 0x5A));
    EXPECT_EQ(GetCommandLog().back().bufferLength, block.size());
    SetDataOutLogLimit(UINT32_MAX);
    Send(0, 0, write, Dir::Out, uint32_t(block.size()), block);
    EXPECT_EQ(GetCommandLog().back().dataOut, block);
    Reset();
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    Send(0, 0, write, Dir::Out, uint32_t(block.size()), block);
    EXPECT_EQ(GetCommandLog().back().dataOut.size(), 256u);
}

TEST_F(CoreTest, DeviceListHasAPlaceholderThenEveryDrive) {
    EXPECT_EQ(DeviceListCount(), 1);
    AddAdapter();
    AddAdapter();
    RecorderConfig recorder;
    recorder.info = {0x7, 0x400};
    TapeConfig tape;
    tape.info = {0x1, 0};
    EXPECT_EQ(AddRecorder(1, 3, recorder), 1);
    EXPECT_EQ(AddTape(0, 2, tape), 2);
    EXPECT_EQ(AddListEntry(4, 5, {0x40000000, 0}), 3);
    EXPECT_EQ(AddRecorder(1, 3, recorder), -1); // target taken
    EXPECT_EQ(AddRecorder(2, 0, recorder), -1); // no such adapter
    EXPECT_EQ(AddTape(-1, 0, tape), -1);
    EXPECT_EQ(DeviceListCount(), 4);
    int32_t adapter = 0, target = 0;
    DeviceInfoValues values;
    ASSERT_TRUE(GetDeviceListEntry(1, adapter, target, values));
    EXPECT_EQ(adapter, 1);
    EXPECT_EQ(target, 3);
    EXPECT_EQ(values.flags, 0x7);
    EXPECT_EQ(values.speedWrite, 0x400);
    ASSERT_TRUE(GetDeviceListEntry(3, adapter, target, values));
    EXPECT_EQ(adapter, 4);
    EXPECT_EQ(values.flags, 0x40000000);
    ASSERT_TRUE(GetDeviceListEntry(0, adapter, target, values));
    EXPECT_EQ(adapter, -1);
    EXPECT_EQ(values.flags, 0);
    EXPECT_FALSE(GetDeviceListEntry(4, adapter, target, values));
    EXPECT_FALSE(GetDeviceListEntry(-1, adapter, target, values));
}

TEST_F(CoreTest, ResetForgetsEverything) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    Fault fault;
    QueueFault(0, 0, fault);
    SetReportShortDataIn(true);
    SetCompletion(Completion::Never);
    Send(0, 0, {0x00, 0, 0, 0, 0, 0}, Dir::None, 0);
    Reset();
    EXPECT_EQ(DeviceListCount(), 1);
    EXPECT_TRUE(GetCommandLog().empty());
    SrbHaInquiry inquiry;
    EXPECT_EQ(HaInquiry(0, inquiry), kSsInvalidHa);
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    ExpectGood(Send(0, 0, {0x12, 0, 0, 0, 0x60, 0}, Dir::In, 0x60)); // immediate, no fault, no short report
    EXPECT_EQ(GetRecorderState(0, 0).syncCount, 0);
}

// An execute block of its own with an event, for the completion modes.
struct PendingBlock {
    SrbExecScsi block;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(36, 0);
    PendingBlock(uint8_t target = 0) {
        block.header.command = kScExecScsiCmd;
        block.header.flags = kSrbEventNotify | kSrbDirIn;
        block.target = target;
        block.bufferLength = 36;
        block.buffer = buffer.data();
        block.senseLength = kSenseLength;
        block.cdbLength = 6;
        const uint8_t inquiry[6] = {0x12, 0, 0, 0, 0x24, 0};
        std::memcpy(block.cdb, inquiry, sizeof inquiry);
        block.completion = win32::CreateEvent(false, false);
    }
    ~PendingBlock() { win32::CloseHandle(block.completion); }
};

TEST_F(CoreTest, ThreadedCompletionSetsTheEventFromItsOwnThread) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    SetCompletion(Completion::Threaded);
    for (int i = 0; i < 20; ++i) {
        PendingBlock pending;
        ASSERT_EQ(PassThrough(&pending.block), kSsPending);
        ASSERT_EQ(win32::WaitForSingleObject(pending.block.completion, win32::kInfinite),
                  win32::kWaitObject0);
        EXPECT_EQ(pending.block.header.status, kSsComp);
        EXPECT_EQ(pending.buffer[0], 0x05);
    }
    // A block refused before reaching a drive is answered at once.
    PendingBlock refused(5);
    EXPECT_EQ(PassThrough(&refused.block), kSsNoDevice);
}

TEST_F(CoreTest, ThreadedCompletionServesSeveralSenders) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    AddRecorder(0, 1, RecorderConfig{});
    SetCompletion(Completion::Threaded);
    std::atomic<int> completed{0};
    auto sender = [&](uint8_t target) {
        for (int i = 0; i < 50; ++i) {
            PendingBlock pending(target);
            if (PassThrough(&pending.block) != kSsPending) continue;
            if (win32::WaitForSingleObject(pending.block.completion, win32::kInfinite) ==
                    win32::kWaitObject0 &&
                pending.block.header.status == kSsComp) {
                ++completed;
            }
        }
    };
    std::thread first(sender, uint8_t(0));
    std::thread second(sender, uint8_t(1));
    first.join();
    second.join();
    EXPECT_EQ(completed.load(), 100);
    EXPECT_EQ(GetCommandLog().size(), 100u);
}

TEST_F(CoreTest, ResetCompletesBlocksQueuedForTheThread) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    SetCompletion(Completion::Threaded);
    PendingBlock pending;
    ASSERT_EQ(PassThrough(&pending.block), kSsPending);
    Reset();
    EXPECT_EQ(win32::WaitForSingleObject(pending.block.completion, win32::kInfinite), win32::kWaitObject0);
    EXPECT_NE(pending.block.header.status, kSsPending);
}

TEST_F(CoreTest, NeverCompletingBlockEndsOnlyByAbort) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    SetCompletion(Completion::Never);
    PendingBlock pending;
    ASSERT_EQ(PassThrough(&pending.block), kSsPending);
    EXPECT_EQ(win32::WaitForSingleObject(pending.block.completion, 0), win32::kWaitTimeout);
    EXPECT_EQ(pending.block.header.status, kSsPending);
    EXPECT_EQ(GetCommandLog().size(), 1u); // logged when sent

    SrbAbort abort;
    abort.header.command = kScAbortSrb;
    abort.blockToAbort = &pending.block;
    EXPECT_EQ(PassThrough(&abort), kSsComp);
    EXPECT_EQ(pending.block.header.status, kSsAborted);
    EXPECT_EQ(win32::WaitForSingleObject(pending.block.completion, 0), win32::kWaitObject0);
    EXPECT_EQ(pending.buffer[0], 0);              // never executed
    EXPECT_EQ(PassThrough(&abort), kSsAbortFail); // no longer pending
}

TEST_F(CoreTest, ResetDeviceCompletesAtOnce) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    SetCompletion(Completion::Never);
    PendingBlock reset;
    reset.block.header.command = kScResetDev;
    EXPECT_EQ(PassThrough(&reset.block), kSsComp);
    EXPECT_EQ(win32::WaitForSingleObject(reset.block.completion, 0), win32::kWaitObject0);
    reset.block.target = 4;
    EXPECT_EQ(PassThrough(&reset.block), kSsNoDevice);
    reset.block.header.hostAdapter = 3;
    EXPECT_EQ(PassThrough(&reset.block), kSsInvalidHa);
}

TEST_F(CoreTest, NoEventWithoutTheNotifyFlag) {
    AddAdapter();
    AddRecorder(0, 0, RecorderConfig{});
    PendingBlock pending;
    pending.block.header.flags = kSrbDirIn;
    EXPECT_EQ(PassThrough(&pending.block), kSsComp);
    EXPECT_EQ(win32::WaitForSingleObject(pending.block.completion, 0), win32::kWaitTimeout);
}

} // namespace
} // namespace qorvel::testing
