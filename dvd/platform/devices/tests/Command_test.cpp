// Tests of device commands: the request blocks they send, status and sense mapping, completion,
// timeout and abort, and the command trace in the debug log.
#include "dvd/platform/devices/Command.h"

#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "outside/qorvel/Aspi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <numeric>
#include <vector>

namespace {

using block_device::command;
using block_device::device;
using block_device::ostrel_command;
using testing::ElementsAre;
using testing::ElementsAreArray;

ostrel_command& Request(command& cmd) {
    auto* request = dynamic_cast<ostrel_command*>(cmd.GetCommand());
    EXPECT_NE(request, nullptr);
    return *request;
}

class Commands : public devicetest::DeviceTestSim {
protected:
    void SetUp() override {
        DeviceTestSim::SetUp();
        ASSERT_EQ(qorvel::AddAdapter(), 1);
        AddRecorder(3, {}, 1);
        AddRecorder(2);
    }

    // The recorder at adapter 1, target 3, opened without INQUIRY, with 2,048-byte blocks. Execute
    // sends any lun as 0; Send alone sends the address's.
    std::unique_ptr<device> Recorder(uint8_t lun = 0) {
        block_device::device_address address = Address(3, 1);
        address.lun = lun;
        const uint8_t inquiry[block_device::kInquiryBytes] = {0x05};
        auto recorder = std::make_unique<device>(address, inquiry);
        recorder->SetBlockLength(2048);
        return recorder;
    }
};

// READ(10) of 4,096 bytes at LBA 0x1234 on adapter 1, target 3.
TEST_F(Commands, AReadRequestBlockCarriesTheCommandAndItsBuffer) {
    std::unique_ptr<device> recorder = Recorder(2);
    std::vector<uint8_t> buffer(4096);
    command cmd(recorder.get(), block_device::kDirectionIn, buffer.data(), 4096);
    recorder->FormatRead(cmd, 4096, 0x1234);
    ostrel_command& request = Request(cmd);
    const qorvel::SrbExecScsi& block = request.GetBlock();
    EXPECT_EQ(block.header.command, 2);
    EXPECT_EQ(block.header.status, 0);
    EXPECT_EQ(block.header.hostAdapter, 1);
    EXPECT_EQ(block.header.flags, 0x48);
    EXPECT_EQ(block.target, 3);
    EXPECT_EQ(block.lun, 2); // forced to 0 when executed
    EXPECT_EQ(block.bufferLength, 4096u);
    EXPECT_EQ(block.buffer, buffer.data());
    EXPECT_EQ(block.senseLength, 32);
    EXPECT_EQ(block.cdbLength, 10);
    EXPECT_THAT(std::vector<uint8_t>(block.cdb, block.cdb + 10),
                ElementsAre(0x28, 0x00, 0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0x02, 0x00));
    EXPECT_EQ(block.completion, cmd.GetCompletion()->GetHandle());
    EXPECT_EQ(request.GetTimeout(), block_device::kTimeoutUnlimited);

    // Byte 1's top three bits (the old lun field) are cleared when it runs.
    uint8_t cdb[10] = {0x28, 0xE0, 0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0x02, 0x00};
    cmd.SetCDB(cdb, 10);
    qorvel::ClearCommandLog();
    EXPECT_EQ(cmd.Execute(block_device::kTimeoutUnlimited), 0);
    EXPECT_EQ(block.lun, 0);
    const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].adapter, 1);
    EXPECT_EQ(log[0].target, 3);
    EXPECT_EQ(log[0].flags, 0x48);
    EXPECT_EQ(log[0].bufferLength, 4096u);
    EXPECT_THAT(log[0].cdb, ElementsAre(0x28, 0x00, 0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0x02, 0x00));
}

TEST_F(Commands, FlagsFollowDirectionResidualCountAndForm) {
    struct Row {
        int32_t direction;
        bool secondForm;
        uint8_t flags;
    };
    const Row rows[] = {
        {block_device::kDirectionIn, false, 0x48},
        {block_device::kDirectionOut, false, 0x50},
        {block_device::kDirectionNone, false, 0x40},
        {block_device::kDirectionIn | block_device::kDirectionResidual, false, 0x4C},
        {block_device::kDirectionOut | block_device::kDirectionResidual, false, 0x54},
        {block_device::kDirectionIn, true, 0x4A},
        {block_device::kDirectionOut, true, 0x52},
    };
    std::unique_ptr<device> recorder = Recorder();
    uint8_t buffer[16] = {};
    for (const Row& row : rows) {
        std::unique_ptr<command> cmd =
            row.secondForm ? std::make_unique<command>(recorder.get(), row.direction, buffer, 99, 16u)
                           : std::make_unique<command>(recorder.get(), row.direction, buffer, 16u);
        EXPECT_EQ(Request(*cmd).GetBlock().header.flags, row.flags)
            << "direction " << row.direction << " second form " << row.secondForm;
        EXPECT_EQ(Request(*cmd).GetBlock().bufferLength, 16u);
    }
}

TEST_F(Commands, RequestAndAdapterStatusMapToResultCodes) {
    struct Row {
        uint8_t status;
        int32_t code;
    };
    const Row requestRows[] = {
        {0x01, 0}, {0x04, -9996}, {0x81, -9998}, {0x82, -9999}, {0xE6, -9980}, {0x02, -2}, {0xE0, -0xE0},
    };
    for (const Row& row : requestRows)
        EXPECT_EQ(block_device::MapRequestStatus(row.status), row.code) << int(row.status);
    const Row adapterRows[] = {
        {0x00, 0},     {0x09, -9994}, {0x0B, -9994}, {0x10, -9992},
        {0x11, -9995}, {0x12, -9997}, {0x0E, -0x0E}, {0x0A, -0x0A},
    };
    for (const Row& row : adapterRows)
        EXPECT_EQ(block_device::MapAdapterStatus(row.status), row.code) << int(row.status);
}

// What Execute answers for a drive's failure, completed at once and later from the module's thread.
TEST_F(Commands, ExecuteAnswersTheCodeOfEachFailure) {
    struct Row {
        const char* what;
        uint8_t requestStatus;
        uint8_t adapterStatus;
        uint8_t targetStatus;
        uint8_t key, asc, ascq;
        bool ili;
        int32_t code;
    };
    const Row rows[] = {
        {"check condition", 0x04, 0x00, 0x02, 0x05, 0x24, 0x00, false, 0x052400},
        {"check condition not ready", 0x04, 0x00, 0x02, 0x02, 0x04, 0x08, false, 0x020408},
        {"incorrect length", 0x04, 0x00, 0x02, 0x05, 0x24, 0x00, true, -9991},
        {"busy target", 0x04, 0x00, 0x08, 0, 0, 0, false, 0x08},
        {"busy target, complete", 0x01, 0x00, 0x08, 0, 0, 0, false, 0x08},
        {"overrun", 0x04, 0x12, 0x00, 0, 0, 0, false, -9997},
        {"adapter timeout", 0x04, 0x09, 0x00, 0, 0, 0, false, -9994},
        {"command timeout", 0x04, 0x0B, 0x00, 0, 0, 0, false, -9994},
        {"request sense failed", 0x04, 0x10, 0x00, 0, 0, 0, false, -9992},
        {"selection timeout", 0x04, 0x11, 0x00, 0, 0, 0, false, -9995},
        {"bus reset", 0x04, 0x0E, 0x00, 0, 0, 0, false, -0x0E},
        {"invalid adapter", 0x81, 0x00, 0x00, 0, 0, 0, false, -9998},
        {"no device", 0x82, 0x00, 0x00, 0, 0, 0, false, -9999},
        {"buffer too big", 0xE6, 0x00, 0x00, 0, 0, 0, false, -9980},
        {"aborted", 0x02, 0x00, 0x00, 0, 0, 0, false, -2},
    };
    for (qorvel::Completion mode : {qorvel::Completion::Immediate, qorvel::Completion::Threaded}) {
        qorvel::SetCompletion(mode);
        std::unique_ptr<device> recorder = Recorder();
        for (const Row& row : rows) {
            qorvel::Fault fault;
            fault.opcode = 0x00;
            fault.requestStatus = row.requestStatus;
            fault.adapterStatus = row.adapterStatus;
            fault.targetStatus = row.targetStatus;
            fault.senseKey = row.key;
            fault.asc = row.asc;
            fault.ascq = row.ascq;
            fault.ili = row.ili;
            qorvel::QueueFault(1, 3, fault);
            const uint8_t testUnitReady[6] = {};
            command cmd(recorder.get(), block_device::kDirectionNone, nullptr, 0, testUnitReady, 6);
            EXPECT_EQ(cmd.Execute(5000), row.code)
                << row.what << (mode == qorvel::Completion::Threaded ? " (threaded)" : "");
            EXPECT_EQ(cmd.GetResult(nullptr), row.code) << row.what;
        }
        // The same command without a fault succeeds.
        const uint8_t testUnitReady[6] = {};
        command cmd(recorder.get(), block_device::kDirectionNone, nullptr, 0, testUnitReady, 6);
        EXPECT_EQ(cmd.Execute(5000), 0);
    }
}

TEST_F(Commands, GetResultCopiesTheSenseOut) {
    std::unique_ptr<device> recorder = Recorder();
    qorvel::Fault fault;
    fault.opcode = 0x00;
    fault.senseKey = 0x05;
    fault.asc = 0x24;
    qorvel::QueueFault(1, 3, fault);
    const uint8_t testUnitReady[6] = {};
    command cmd(recorder.get(), block_device::kDirectionNone, nullptr, 0, testUnitReady, 6);
    EXPECT_EQ(cmd.Execute(block_device::kTimeoutUnlimited), 0x052400);
    block_device::sense_data sense;
    EXPECT_FALSE(sense.IsValid());
    EXPECT_EQ(cmd.GetResult(&sense), 0x052400);
    EXPECT_TRUE(sense.IsValid());
    EXPECT_EQ(sense.GetBytes()[2] & 0x0F, 0x05);
    EXPECT_EQ(sense.GetBytes()[12], 0x24);
    EXPECT_EQ(sense.GetBytes()[13], 0x00);
    EXPECT_TRUE(Request(cmd).GetSense().IsValid());
    const block_device::sense_data copy(sense);
    EXPECT_TRUE(copy.IsValid());
    EXPECT_EQ(copy.GetBytes()[12], 0x24);
}

TEST_F(Commands, EverySendClearsTheSenseArea) {
    qorvel::SetCompletion(qorvel::Completion::Never);
    std::unique_ptr<device> recorder = Recorder();
    const uint8_t testUnitReady[6] = {};
    command cmd(recorder.get(), block_device::kDirectionNone, nullptr, 0, testUnitReady, 6);
    qorvel::SrbExecScsi& block = Request(cmd).GetBlock();
    std::fill(std::begin(block.senseArea), std::end(block.senseArea), uint8_t(0xAA));
    EXPECT_EQ(cmd.Send(20), 0); // pending
    EXPECT_EQ(Request(cmd).GetTimeout(), 20u);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(block.senseArea[i], 0) << i;
    EXPECT_EQ(cmd.Wait(20), -1);
    Request(cmd).Abort();
}

TEST_F(Commands, ACommandTheDriveNeverCompletesIsAbortedAfterItsTimeout) {
    qorvel::SetCompletion(qorvel::Completion::Never);
    std::unique_ptr<device> recorder = Recorder();
    const uint8_t testUnitReady[6] = {};

    // Send, then Wait for the stored time: -1, still pending, until an abort block takes it back.
    command waited(recorder.get(), block_device::kDirectionNone, nullptr, 0, testUnitReady, 6);
    EXPECT_EQ(waited.Send(10), 0);
    EXPECT_TRUE(waited.IsPending());
    EXPECT_EQ(waited.Wait(10), -1);
    EXPECT_TRUE(waited.IsPending());
    EXPECT_EQ(Request(waited).Abort(), 0);
    EXPECT_FALSE(waited.IsPending());
    EXPECT_EQ(Request(waited).GetBlock().header.status, qorvel::kSsAborted);

    // Execute with a finite timeout aborts by itself and answers -1.
    command executed(recorder.get(), block_device::kDirectionNone, nullptr, 0, testUnitReady, 6);
    EXPECT_EQ(executed.Execute(10), -1);
    EXPECT_EQ(Request(executed).GetBlock().header.status, qorvel::kSsAborted);
    EXPECT_EQ(executed.GetResult(nullptr), -1);
    EXPECT_FALSE(executed.IsPending());

    // The drive answers again once it completes requests.
    qorvel::SetCompletion(qorvel::Completion::Immediate);
    EXPECT_EQ(executed.Execute(10), 0);
}

TEST_F(Commands, ACommandSentAgainWaitsForItsNewCompletion) {
    qorvel::SetCompletion(qorvel::Completion::Threaded);
    std::unique_ptr<device> recorder = Recorder();
    uint8_t answer[8] = {};
    const uint8_t readCapacity[10] = {0x25};
    command cmd(recorder.get(), block_device::kDirectionIn, answer, 8, readCapacity, 10);
    for (int run = 0; run < 5; ++run) {
        std::fill(std::begin(answer), std::end(answer), uint8_t(0));
        ASSERT_EQ(cmd.Execute(5000), 0) << run;
        EXPECT_EQ(answer[6], 0x08) << run; // 2,048-byte blocks
    }
    // A completion left from a run that was never waited for does not end the next wait early.
    qorvel::SetCompletion(qorvel::Completion::Immediate);
    EXPECT_EQ(cmd.Execute(5000), 0); // completes at once: the event stays set
    qorvel::SetCompletion(qorvel::Completion::Never);
    EXPECT_EQ(cmd.Execute(10), -1);
}

TEST_F(Commands, CommandBlocksKeepUpToSixteenBytesAndGiveTwelveBack) {
    std::unique_ptr<device> recorder = Recorder();
    command cmd(recorder.get(), block_device::kDirectionNone, nullptr, 0);
    std::vector<uint8_t> bytes(16);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0x40));
    cmd.SetCDB(bytes.data(), 16);
    EXPECT_EQ(Request(cmd).GetBlock().cdbLength, 16);
    uint8_t out[16] = {};
    int32_t length = 0;
    cmd.GetCDB(out, &length);
    EXPECT_EQ(length, 12);
    EXPECT_THAT(std::vector<uint8_t>(out, out + 12), ElementsAreArray(bytes.data(), 12));
    EXPECT_EQ(out[12], 0);
    cmd.SetCDB(bytes.data(), 6);
    cmd.GetCDB(out, &length);
    EXPECT_EQ(length, 6);

    // A block longer than 16 bytes cannot be sent.
    std::vector<uint8_t> tooLong(17, 0x12);
    try {
        cmd.SetCDB(tooLong.data(), 17);
        FAIL() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainOS);
        EXPECT_EQ(error.GetError(), block_device::kResultBadLength);
    }
    EXPECT_THROW(cmd.SetCDB(tooLong.data(), -1), KV_X);
}

TEST_F(Commands, ResetDeviceSendsAResetBlockWithoutWaiting) {
    std::unique_ptr<device> recorder = Recorder();
    command cmd(recorder.get(), block_device::kDirectionNone, nullptr, 0);
    EXPECT_EQ(cmd.ResetDevice(), qorvel::kSsComp);
    EXPECT_EQ(recorder->ResetDevice(), qorvel::kSsComp);
}

TEST_F(Commands, NoCommandExistsForThePrimoKind) {
    block_device::device_address address = Address(3);
    address.kind = block_device::kTransportPrimo;
    device primo(address, nullptr);
    try {
        command cmd(&primo, block_device::kDirectionNone, nullptr, 0);
        FAIL() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainKV);
        EXPECT_EQ(error.GetError(), 1);
    }
    // Nor for the default device, which has no transport.
    EXPECT_THROW(command(&block_device::GetDefaultDevice(), block_device::kDirectionNone, nullptr, 0u), KV_X);
}

TEST_F(Commands, ImapiCommandsSendNothingAndSucceed) {
    block_device::device_address address = Address(3);
    address.kind = block_device::kTransportImapi;
    device imapi(address, nullptr);
    uint8_t buffer[36] = {};
    const uint8_t inquiry[6] = {0x12, 0, 0, 0, 0x24, 0};
    command cmd(&imapi, block_device::kDirectionIn, buffer, 36, inquiry, 6);
    EXPECT_NE(dynamic_cast<block_device::imapi_command*>(cmd.GetCommand()), nullptr);
    int32_t length = 99;
    cmd.GetCDB(buffer, &length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(cmd.Send(10), 0);
    EXPECT_EQ(cmd.Wait(10), 0);
    EXPECT_FALSE(cmd.IsPending());
    EXPECT_EQ(cmd.Execute(10), 0);
    EXPECT_EQ(cmd.GetResult(nullptr), 0);
    EXPECT_EQ(cmd.ResetDevice(), 0);
    EXPECT_TRUE(qorvel::GetCommandLog().empty());
}

bool IsNumberChar(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '-';
}

// The trace with each entry's "tick(ticks since the last outgoing entry)" replaced by "T(D)".
std::string WithoutTicks(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = i;
        while (j < text.size() && IsNumberChar(text[j])) ++j;
        if (j > i && j < text.size() && text[j] == '(') {
            size_t k = j + 1;
            while (k < text.size() && IsNumberChar(text[k])) ++k;
            if (k > j + 1 && k < text.size() && text[k] == ')') {
                out += "T(D)";
                i = k + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

TEST_F(Commands, TheTraceShowsOutgoingCommandsAndTheirResults) {
    OpenDebugLog();
    std::unique_ptr<device> recorder = Recorder();

    // A data-out command of 100 bytes: the length and the first 64 bytes.
    std::vector<uint8_t> data(100);
    std::iota(data.begin(), data.end(), uint8_t(0));
    const uint8_t vendor[6] = {0xF0, 0x00, 0x00, 0x00, 0x64, 0x00};
    command out(recorder.get(), block_device::kDirectionOut, data.data(), 100, vendor, 6);
    ASSERT_EQ(out.Execute(5000), 0);

    // A data-in command: the data after the result.
    uint8_t capacity[8] = {};
    const uint8_t readCapacity[10] = {0x25};
    command in(recorder.get(), block_device::kDirectionIn, capacity, 8, readCapacity, 10);
    ASSERT_EQ(in.Execute(5000), 0);

    // A CHECK CONDITION and a negative code.
    qorvel::Fault fault;
    fault.opcode = 0x00;
    fault.senseKey = 0x05;
    fault.asc = 0x24;
    qorvel::QueueFault(1, 3, fault);
    const uint8_t testUnitReady[6] = {};
    command none(recorder.get(), block_device::kDirectionNone, nullptr, 0, testUnitReady, 6);
    ASSERT_EQ(none.Execute(5000), 0x052400);
    qorvel::Fault overrun;
    overrun.opcode = 0x00;
    overrun.adapterStatus = 0x12;
    overrun.targetStatus = 0;
    qorvel::QueueFault(1, 3, overrun);
    ASSERT_EQ(none.Execute(5000), -9997);

    std::string bytes64;
    for (int i = 0; i < 64; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", i);
        bytes64 += hex;
    }
    char capacityText[64];
    std::snprintf(capacityText, sizeof capacityText, "%02X %02X %02X %02X %02X %02X %02X %02X ", capacity[0],
                  capacity[1], capacity[2], capacity[3], capacity[4], capacity[5], capacity[6], capacity[7]);
    const std::string prefix = "07/08:09:10.011: ";
    EXPECT_EQ(WithoutTicks(DebugLogText()), prefix +
                                                "T(D)->F0 0 0 0 64 0 \n"
                                                "          datalen=100 " +
                                                bytes64 + "\n" + prefix + "T(D)<-       0\n" + prefix +
                                                "T(D)->25 0 0 0 0 0 0 0 0 0 \n" + prefix +
                                                "T(D)<-       0\n"
                                                "          datalen=8 " +
                                                capacityText + "\n" + prefix + "T(D)->0 0 0 0 0 0 \n" +
                                                prefix + "T(D)<-   52400\n" + prefix +
                                                "T(D)->0 0 0 0 0 0 \n" + prefix + "T(D)<-FFFFD8F3\n");
    EXPECT_EQ(capacity[6], 0x08); // the data-in block holds what the drive answered
}

TEST_F(Commands, TheTraceTicksCountFromThePreviousOutgoingEntry) {
    OpenDebugLog();
    std::unique_ptr<device> recorder = Recorder();
    qorvel::SetCompletion(qorvel::Completion::Never);
    const uint8_t testUnitReady[6] = {};
    command cmd(recorder.get(), block_device::kDirectionNone, nullptr, 0, testUnitReady, 6);
    ASSERT_EQ(cmd.Execute(30), -1);
    const std::string text = DebugLogText();
    long sent = 0, sinceBefore = 0, back = 0, since = 0;
    char tail[16] = {};
    ASSERT_EQ(std::sscanf(text.c_str(),
                          "07/08:09:10.011: %ld(%ld)->0 0 0 0 0 0 \n07/08:09:10.011: %ld(%ld)<-%15s", &sent,
                          &sinceBefore, &back, &since, tail),
              5)
        << text;
    EXPECT_STREQ(tail, "FFFFFFFF");
    EXPECT_EQ(text.substr(text.size() - 11), "<-FFFFFFFF\n");
    EXPECT_GE(back - sent, 30);
    EXPECT_EQ(since, back - sent);
}

TEST_F(Commands, NothingIsTracedWithoutTheDebugLog) {
    std::unique_ptr<device> recorder = Recorder();
    const uint8_t testUnitReady[6] = {};
    command cmd(recorder.get(), block_device::kDirectionNone, nullptr, 0, testUnitReady, 6);
    EXPECT_EQ(GetDebugLogFile(), nullptr);
    EXPECT_EQ(cmd.Execute(5000), 0);
}

} // namespace
