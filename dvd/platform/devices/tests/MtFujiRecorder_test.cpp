// Tests of the MMC recorder over the simulated drives: the command bytes of every operation, the
// retry policy, the pause after commands, the tray, the cache flush and the DVD cycle log.
#include "dvd/platform/devices/MtFujiRecorder.h"

#include "dvd/files/SupportFiles.h"
#include "dvd/image/ImageServices.h"
#include "dvd/platform/devices/Command.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/Drives.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <vector>

namespace {

using devicetest::DeviceTestSim;

// Filled by the two hooks below, which are plain functions and so cannot reach fixture members.
// Waits between attempts and pauses after a command go to separate lists, so a test can expect one
// and rule out the other. SetUp empties both; a test that checks several steps clears them itself
// in between.
std::vector<uint32_t> g_recorderSleeps;
std::vector<uint32_t> g_recorderPauses;

// Records the requested time and returns at once, so a test of a 20 second wait takes no real
// time. The tests of the wait limit depend on this too: the recorder has to give up on the sum of
// the waits it asked for, since the clock barely moves.
void LogRecorderSleep(uint32_t milliseconds) {
    g_recorderSleeps.push_back(milliseconds);
}

void LogRecorderPause(uint32_t milliseconds) {
    g_recorderPauses.push_back(milliseconds);
}

// Captured standard output without the engine's "EXCEPTION: ..." debug lines.
std::string RecorderOutput() {
    // GetCapturedStdout also ends the capture, so this may be called once for each CaptureStdout,
    // and the text has to be kept by the caller if it is checked more than once.
    const std::string out = testing::internal::GetCapturedStdout();
    std::string kept;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        // Moves end one past the newline, so a kept line includes its line break. A last line
        // without a newline runs to the end of the text.
        end = end == std::string::npos ? out.size() : end + 1;
        // 11 is the length of "EXCEPTION: ". When fewer characters are left, compare uses what
        // remains, so a short last line differs from the prefix and is kept.
        if (out.compare(start, 11, "EXCEPTION: ") != 0) kept.append(out, start, end - start);
        start = end;
    }
    return kept;
}

// One command as the drive should see it: CDB and data-out block in hexadecimal ("" for none).
struct Expected {
    // Upper-case bytes separated by single blanks, as the Hex helper is expected to print them,
    // because the two are compared as strings.
    const char* cdb;
    // A null pointer skips the comparison of the data-out block; an empty text demands that the
    // command carried no data.
    const char* dataOut;
};

class MtFujiRecorderTest : public DeviceTestSim {
protected:
    // Used by MakeRecorder and by both fault helpers, so a queued fault hits the drive under test.
    // The name of the image file read near the end, recorder-0-2.img, contains this number as
    // well.
    static constexpr int kTarget = 2;
    // Replaces the recorder's own limit during a test. At 100 ms a poll it allows 10 waits, hence
    // 11 commands, before the recorder gives up.
    static constexpr uint32_t kTestWaitLimitMs = 1000;

    void SetUp() override {
        DeviceTestSim::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so it has to be asked for
        // here; otherwise the steps below would run on a simulation that was not set up.
        if (HasFatalFailure()) return;
        // Has to be read before SetRetryWaitLimit below replaces it, since TearDown puts this
        // value back.
        savedLimit_ = mt_fuji_recorder::GetRetryWaitLimit();
        mt_fuji_recorder::ResetRecordingState();
        mt_fuji_recorder::SetSleepFunction(&LogRecorderSleep);
        mt_fuji_recorder::SetPauseFunction(&LogRecorderPause);
        mt_fuji_recorder::SetRetryWaitLimit(kTestWaitLimitMs);
        g_recorderSleeps.clear();
        g_recorderPauses.clear();
        AutomatedTestMode = false;
    }

    // The hooks, the wait limit and the recording state are static members of the recorder class,
    // so they outlive the test and would change the next one. The recorder itself goes first,
    // while the simulated adapter it was made for is still there.
    void TearDown() override {
        recorder_.reset();
        AutomatedTestMode = false;
        mt_fuji_recorder::SetSleepFunction(nullptr);
        mt_fuji_recorder::SetPauseFunction(nullptr);
        mt_fuji_recorder::SetRetryWaitLimit(savedLimit_);
        mt_fuji_recorder::ResetRecordingState();
        DeviceTestSim::TearDown();
    }

    // A simulated recorder at kTarget and the engine's recorder for it, block length known, command
    // log empty.
    mt_fuji_recorder& MakeRecorder(qorvel::RecorderConfig config = {}) {
        // The drive must exist before a recorder is made for its address. Each call replaces
        // recorder_, which destroys the recorder of an earlier call and leaves references to it
        // dangling.
        AddRecorder(kTarget, config);
        const uint8_t inquiry[block_device::kInquiryBytes] = {};
        recorder_ = std::make_unique<mt_fuji_recorder>(Address(kTarget), inquiry);
        // Block counts derive from this length: a Write of 4096 bytes becomes a transfer of 4096 /
        // 2048 = 2 blocks.
        recorder_->SetBlockLength(2048);
        // Done last, so that whatever the steps above may have sent does not count in a test that
        // checks the number of commands.
        qorvel::ClearCommandLog();
        return *recorder_;
    }

    // Makes the next `times` commands with this opcode fail with the given sense data; other
    // opcodes are not affected. The engine's code packs the three bytes, so 02/04/08 arrives as
    // 0x020408. Faults that were not used up stay queued and hit later commands, so the count has
    // to match the attempts unless a test wants more than enough.
    void QueueSense(int16_t opcode, int32_t times, uint8_t key, uint8_t asc, uint8_t ascq) {
        qorvel::Fault fault;
        fault.opcode = opcode;
        fault.times = times;
        fault.senseKey = key;
        fault.asc = asc;
        fault.ascq = ascq;
        qorvel::QueueFault(adapter_, kTarget, fault);
    }

    // Adapter status 12 (data overrun or underrun): the command's code is -9997.
    void QueueOverrun(int16_t opcode, int32_t times) {
        // Differs from QueueSense in that the adapter reports the failure while the target status
        // stays zero, so there are no sense bytes to build a code from and the fixed code is used
        // instead.
        qorvel::Fault fault;
        fault.opcode = opcode;
        fault.times = times;
        fault.requestStatus = 0x04;
        fault.adapterStatus = 0x12;
        fault.targetStatus = 0x00;
        qorvel::QueueFault(adapter_, kTarget, fault);
    }

    // Owned by the fixture so that MakeRecorder can hand out a plain reference, which holds until
    // the next MakeRecorder call or TearDown.
    std::unique_ptr<mt_fuji_recorder> recorder_;

private:
    uint32_t savedLimit_ = 0;
};

// Every operation's command bytes, written down from the recorder's command table. Each call's
// failures are ignored: only what reaches the drive is compared.
struct SlotCase {
    // Shown by SCOPED_TRACE with a failure. The cases share one loop, so without it a mismatch
    // could not be traced to its operation.
    const char* name;
    std::function<void(mt_fuji_recorder&)> call;
    // The complete sequence in order: an additional or a missing command fails the case, not just
    // a wrong byte.
    std::vector<Expected> commands;
};

// Runs each operation once on the same recorder and compares the log with the table. The tray and
// unit cases at the end therefore act on the state the earlier ones left.
TEST_F(MtFujiRecorderTest, EveryOperationSendsTheBytesOfTheCommandTable) {
    qorvel::RecorderConfig config;
    // With no busy polls the drive is ready at the first TEST UNIT READY, so FormatUnit is
    // followed by exactly one and the waiting cases need no sleep.
    config.immediatePolls = 0;
    mt_fuji_recorder& recorder = MakeRecorder(config);
    // Static, because lambdas with an empty capture list can name static locals but not automatic
    // ones.
    static uint8_t buffer[256];
    static uint8_t outBlock[5000];
    // Several cases pass values too wide for their field to show the masking.
    // SendDVDCopyrightStuff(true, 7, 6) gives 0x80 | (7 & 3) << 4 | (6 & 3) << 2 = 0xB8, and
    // Blank(9, 0x20, true) gives 9 & 7 = 1 plus 0x10, so 0x11. Speeds are multiples of 176.4 kB/s
    // rounded to the nearest: 4 gives 705.6, sent as 706 = 0x02C2, and 3 gives 529.2, sent as 529
    // = 0x0211.
    const SlotCase cases[] = {
        {"SendTimeStamp",
         [](mt_fuji_recorder& r) { r.SendTimeStamp(reinterpret_cast<const uint8_t*>("20030201123456")); },
         {{"BF 00 00 00 00 00 00 0F 00 16 00 00",
           "00 14 00 00 00 00 00 00 32 30 30 33 30 32 30 31 31 32 33 34 35 36"}}},
        {"SendDVDCopyrightStuff(1, 2, 3)",
         [](mt_fuji_recorder& r) { EXPECT_EQ(r.SendDVDCopyrightStuff(true, 2, 3), 0); },
         {{"BF 00 00 00 00 00 00 05 00 08 00 00", "00 06 00 00 AC 00 00 00"}}},
        {"SendDVDCopyrightStuff(0, 1, 1)",
         [](mt_fuji_recorder& r) { r.SendDVDCopyrightStuff(false, 1, 1); },
         {{"BF 00 00 00 00 00 00 05 00 08 00 00", "00 06 00 00 14 00 00 00"}}},
        {"SendDVDCopyrightStuff(1, 7, 6)",
         [](mt_fuji_recorder& r) { r.SendDVDCopyrightStuff(true, 7, 6); },
         {{"BF 00 00 00 00 00 00 05 00 08 00 00", "00 06 00 00 B8 00 00 00"}}},
        {"ReadDiscInformation",
         [](mt_fuji_recorder& r) { r.ReadDiscInformation(buffer, 34); },
         {{"51 00 00 00 00 00 00 00 22 00", ""}}},
        {"TryReadDiscInformation",
         [](mt_fuji_recorder& r) { EXPECT_EQ(r.TryReadDiscInformation(buffer, 0x100), 0); },
         {{"51 00 00 00 00 00 00 01 00 00", ""}}},
        {"GetCDCapacity",
         [](mt_fuji_recorder& r) { r.GetCDCapacity(); },
         {{"51 00 00 00 00 00 00 00 20 00", ""}}},
        {"ReadTrackInformation",
         [](mt_fuji_recorder& r) { r.ReadTrackInformation(4, 0x00012345, buffer, 28); },
         {{"52 00 00 01 23 45 00 00 1C 00", ""}}},
        {"TryReadTrackInformation",
         [](mt_fuji_recorder& r) { EXPECT_EQ(r.TryReadTrackInformation(2, 1, buffer, 28), 0); },
         {{"52 02 00 00 00 01 00 00 1C 00", ""}}},
        {"CloseTrackSession(session)",
         [](mt_fuji_recorder& r) { r.CloseTrackSession(true, false, 0x0102); },
         {{"5B 00 02 00 01 02 00 00 00 00", ""}}},
        {"CloseTrackSession(track)",
         [](mt_fuji_recorder& r) { r.CloseTrackSession(false, true, 1); },
         {{"5B 00 01 00 00 01 00 00 00 00", ""}}},
        {"ReserveTrack",
         [](mt_fuji_recorder& r) { r.ReserveTrack(0x12345); },
         {{"53 00 00 00 00 00 01 23 45 00", ""}}},
        {"SynchronizeCache",
         [](mt_fuji_recorder& r) { r.SynchronizeCache(0x10, 0x20, false); },
         {{"35 00 00 00 00 10 00 00 20 00", ""}}},
        {"VendorWrite",
         [](mt_fuji_recorder& r) { r.VendorWrite(5000, outBlock); },
         {{"F0 00 00 00 00 00 00 00 00 02 00 00", nullptr}}},
        {"VendorRead",
         [](mt_fuji_recorder& r) { r.VendorRead(0x80, buffer, 0x01020304); },
         {{"F1 00 01 02 03 04 00 00 00 80 00 00", ""}}},
        {"GetConfiguration",
         [](mt_fuji_recorder& r) { r.GetConfiguration(5, 0x0107, buffer, 0x40); },
         {{"46 01 01 07 00 00 00 00 40 00", ""}}},
        {"IsMMCDrive",
         [](mt_fuji_recorder& r) { EXPECT_TRUE(r.IsMMCDrive()); },
         {{"46 02 00 00 00 00 00 00 08 00", ""}}},
        {"WrenmoorFeatureLength",
         [](mt_fuji_recorder& r) { r.WrenmoorFeatureLength(); },
         {{"46 02 FF DE 00 00 00 00 08 00", ""}}},
        {"ReadWrenmoorFeature",
         [](mt_fuji_recorder& r) { r.ReadWrenmoorFeature(buffer, 0x30); },
         {{"46 02 FF DE 00 00 00 00 30 00", ""}}},
        {"PreventAllowMediumRemoval(1, 0)",
         [](mt_fuji_recorder& r) { r.PreventAllowMediumRemoval(true, false); },
         {{"1E 00 00 00 01 00", ""}}},
        {"PreventAllowMediumRemoval(0, 1)",
         [](mt_fuji_recorder& r) { r.PreventAllowMediumRemoval(false, true); },
         {{"1E 00 00 00 02 00", ""}}},
        {"PreventAllowMediumRemoval(0, 0)",
         [](mt_fuji_recorder& r) { r.PreventAllowMediumRemoval(false, false); },
         {{"1E 00 00 00 00 00", ""}}},
        {"ReadDVDStructure",
         [](mt_fuji_recorder& r) { r.ReadDVDStructure(0x00, buffer, 8, 0x01020304, 1, 3); },
         {{"AD 00 01 02 03 04 01 00 00 08 C0 00", ""}}},
        {"ReadWriteProtection",
         [](mt_fuji_recorder& r) { r.ReadWriteProtection(buffer, 8); },
         {{"AD 00 00 00 00 00 00 C0 00 08 00 00", ""}}},
        {"FormatUnit(complete list)",
         [](mt_fuji_recorder& r) { r.FormatUnit(true, 0x00, 0x10, 0x12345, 0x000800); },
         {{"04 19 00 00 00 00 00 00 00 00 00 00", "00 00 00 08 00 01 23 45 40 00 08 00"},
          {"00 00 00 00 00 00", ""}}},
        {"FormatUnit",
         [](mt_fuji_recorder& r) { r.FormatUnit(false, 0x82, 0x01, 0xFFFFFFFF, 0x123456); },
         {{"04 11 00 00 00 00 00 00 00 00 00 00", "00 82 00 08 FF FF FF FF 04 12 34 56"},
          {"00 00 00 00 00 00", ""}}},
        {"ReadFormatCapacities",
         [](mt_fuji_recorder& r) { r.ReadFormatCapacities(buffer, 0xFC); },
         {{"23 00 00 00 00 00 00 00 FC 00", ""}}},
        {"Blank(9, 0x20, immediate)",
         [](mt_fuji_recorder& r) { r.Blank(9, 0x20, true); },
         {{"A1 11 00 00 00 20 00 00 00 00 00 00", ""}}},
        {"Blank(0, 0)",
         [](mt_fuji_recorder& r) { r.Blank(0, 0, false); },
         {{"A1 00 00 00 00 00 00 00 00 00 00 00", ""}}},
        {"CloseTrackSession2",
         [](mt_fuji_recorder& r) { r.CloseTrackSession2(2, 1, true); },
         {{"5B 01 02 00 00 01 00 00 00 00", ""}}},
        {"GetWritePerformance",
         [](mt_fuji_recorder& r) {
             // The answer is taken through a reference, so a variable is needed although its value
             // does not matter here.
             int32_t out = 0;
             r.GetWritePerformance(out);
         },
         {{"AC 14 00 00 00 00 00 00 00 01 00 00", ""}}},
        {"SetMaximumSpeed",
         [](mt_fuji_recorder& r) { r.SetMaximumSpeed(); },
         {{"BB 00 FF FF FF FF 00 00 00 00 00 00", ""}}},
        {"WaitUntilReady", [](mt_fuji_recorder& r) { r.WaitUntilReady(50); }, {{"00 00 00 00 00 00", ""}}},
        {"SetWriteSpeed(4)",
         [](mt_fuji_recorder& r) { r.SetWriteSpeed(4); },
         {{"BB 00 FF FF 02 C2 00 00 00 00 00 00", ""}}},
        {"SetWriteSpeed(1)",
         [](mt_fuji_recorder& r) { r.SetWriteSpeed(1); },
         {{"BB 00 FF FF 00 B0 00 00 00 00 00 00", ""}}},
        {"SetWriteSpeed(3)",
         [](mt_fuji_recorder& r) { r.SetWriteSpeed(3); },
         {{"BB 00 FF FF 02 11 00 00 00 00 00 00", ""}}},
        {"GetCurrentWriteSpeed",
         [](mt_fuji_recorder& r) { r.GetCurrentWriteSpeed(); },
         {{"5A 00 2A 00 00 00 00 00 28 00", ""}}},
        {"ModeSense",
         [](mt_fuji_recorder& r) { r.ModeSense(0x05, buffer, 0x50); },
         {{"5A 00 05 00 00 00 00 00 50 00", ""}}},
        {"StartStopUnit(1, 0, 1)",
         [](mt_fuji_recorder& r) { EXPECT_EQ(r.StartStopUnit(true, false, true), 0); },
         {{"1B 01 00 00 02 00", ""}}},
        {"CloseTray",
         [](mt_fuji_recorder& r) { EXPECT_EQ(r.CloseTray(false), 0); },
         {{"1B 00 00 00 03 00", ""}}},
        {"StopUnit",
         [](mt_fuji_recorder& r) { EXPECT_EQ(r.StopUnit(false), 0); },
         {{"1B 00 00 00 00 00", ""}}},
        {"StartUnit",
         [](mt_fuji_recorder& r) { EXPECT_EQ(r.StartUnit(true), 0); },
         {{"1B 01 00 00 01 00", ""}}},
        {"OpenTray",
         [](mt_fuji_recorder& r) { EXPECT_EQ(r.OpenTray(false), 0); },
         {{"1B 00 00 00 02 00", ""}}},
        {"CloseTray again", [](mt_fuji_recorder& r) { r.CloseTray(true); }, {{"1B 01 00 00 03 00", ""}}},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.name);
        qorvel::ClearCommandLog();
        // An exception is reported as a failure of this case and the loop goes on, so one raising
        // operation does not hide the results of those after it.
        try {
            c.call(recorder);
        } catch (const KV_X& error) {
            ADD_FAILURE() << "raised " << std::hex << error.GetError();
        }
        const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
        // Fatal because the loop below indexes c.commands with positions of the log; with unequal
        // sizes it could read past the end of the table.
        ASSERT_EQ(log.size(), c.commands.size());
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(Hex(log[i].cdb), c.commands[i].cdb);
            // VendorWrite uses the null form here, as its 5000 bytes are compared in a test of its
            // own.
            if (c.commands[i].dataOut != nullptr) {
                EXPECT_EQ(Hex(log[i].dataOut), c.commands[i].dataOut);
            }
        }
    }
    // All drives' answers came at the first attempt, so neither the retry loop nor the ready polls
    // may have waited.
    EXPECT_TRUE(g_recorderSleeps.empty());
}

TEST_F(MtFujiRecorderTest, TextQueriesAnswerAnEmptyText) {
    mt_fuji_recorder& recorder = MakeRecorder();
    ASSERT_NE(recorder.GetText1(), nullptr);
    ASSERT_NE(recorder.GetText2(), nullptr);
    ASSERT_NE(recorder.GetText3(), nullptr);
    EXPECT_STREQ(recorder.GetText1(), "");
    EXPECT_STREQ(recorder.GetText2(), "");
    EXPECT_STREQ(recorder.GetText3(), "");
}

// 5000 bytes are two blocks of 2048 and 904 bytes more. The command table shows a block count of 2
// for this size, while the data sent has to be the full 5000 bytes, the incomplete block included.
TEST_F(MtFujiRecorderTest, VendorWriteSendsTheWholeBuffer) {
    mt_fuji_recorder& recorder = MakeRecorder();
    qorvel::SetDataOutLogLimit(UINT32_MAX); // the written buffer is compared whole
    std::vector<uint8_t> data(5000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    recorder.VendorWrite(int32_t(data.size()), data.data());
    const auto log = qorvel::GetCommandLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].dataOut, data);
}

// Reads the write-parameters page through the drive and selects it back with a new write type.
TEST_F(MtFujiRecorderTest, WriteParametersSelectThePageSensedWithTheNewWriteType) {
    mt_fuji_recorder& recorder = MakeRecorder();
    uint8_t sensed[80] = {};
    // Asks for the same 80 bytes that SetWriteParameters requests itself (0x50 in its CDB), so the
    // two answers can be compared byte for byte.
    recorder.ModeSense(0x05, sensed, sizeof sensed);
    // The first two bytes hold the mode data length, high byte first. That length does not count
    // its own two bytes, which is why 2 is added further down.
    const uint32_t modeDataLength = uint32_t(sensed[0]) << 8 | sensed[1];
    ASSERT_GT(modeDataLength, 2u);
    qorvel::ClearCommandLog();

    recorder.SetWriteParameters(true, true);

    const auto log = qorvel::GetCommandLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(Hex(log[0].cdb), "5A 00 05 00 00 00 00 00 50 00");
    ASSERT_EQ(log[1].cdb.size(), 10u);
    EXPECT_EQ(log[1].cdb[0], 0x55);
    EXPECT_EQ(log[1].cdb[1], 0x10);
    // The parameter list sent back is as long as the page that was sensed, but never longer than
    // the 80 byte buffer it was read into.
    const uint32_t length = std::min<uint32_t>(modeDataLength + 2, 80);
    EXPECT_EQ(uint32_t(log[1].cdb[7]) << 8 | log[1].cdb[8], length);
    ASSERT_EQ(log[1].dataOut.size(), length);
    // The mode data length has a meaning in the answer to a sense only, so both its bytes must be
    // zero in the list that is selected.
    EXPECT_EQ(log[1].dataOut[0], 0x00);
    EXPECT_EQ(log[1].dataOut[1], 0x00);
    // Byte 10 is byte 2 of the page, after the 8 byte mode header.
    EXPECT_EQ(log[1].dataOut[10], 0x12); // session at once + test write
    // Everything except the cleared length and the write type must go back as the drive reported
    // it; a select with other bytes altered would change further write settings unnoticed.
    for (uint32_t i = 2; i < length; ++i) {
        if (i != 10) {
            EXPECT_EQ(log[1].dataOut[i], sensed[i]) << i;
        }
    }
    // The same byte seen from the drive's side, where the page is stored without the 8 byte
    // header: 10 - 8 = 2.
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, kTarget).writeParametersPage[2], 0x12);
}

// A recorder whose write-parameters page has a chosen mode data length; records what it selects.
class PageRecorder : public mt_fuji_recorder {
public:
    using mt_fuji_recorder::mt_fuji_recorder;
    // SetWriteParameters reaches this through the virtual call, so no command goes to the drive.
    // Filling the buffer with 0x5C makes untouched bytes recognisable, and the chosen length then
    // goes into the first two bytes, high byte first.
    void ModeSense(uint8_t, void* buffer, uint16_t length) override {
        std::memset(buffer, 0x5C, length);
        static_cast<uint8_t*>(buffer)[0] = uint8_t(modeDataLength >> 8);
        static_cast<uint8_t*>(buffer)[1] = uint8_t(modeDataLength);
    }
    void ModeSelect10(const void* buffer, uint16_t length) override {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        // Copies the bytes, because the buffer belongs to the caller and may be gone when the test
        // looks at them.
        selected.assign(bytes, bytes + length);
    }
    uint16_t modeDataLength = 0;
    std::vector<uint8_t> selected;
};

// Walks along the limit: 78 + 2 = 80 just fits, 79 + 2 = 81 is cut to 80, and 0xFFFF + 2 has to be
// cut as well, where a sum kept in 16 bits would wrap to 1. The smallest case, 0x0A, gives 12
// bytes.
TEST_F(MtFujiRecorderTest, WriteParametersLengthIsTheModeDataLengthPlusTwoAtMostEighty) {
    struct Case {
        uint16_t modeDataLength;
        bool testWrite, sessionAtOnce;
        size_t length;
        uint8_t writeType;
    };
    const Case cases[] = {
        {0x0A, false, false, 12, 0x00}, {0x3A, false, true, 60, 0x02}, {0x3A, true, false, 60, 0x10},
        {78, true, true, 80, 0x12},     {79, false, true, 80, 0x02},   {0xFFFF, true, true, 80, 0x12},
    };
    // The recorder is built directly, not by MakeRecorder, because the test needs the derived
    // class; the simulated drive still has to be there for its address.
    AddRecorder(kTarget);
    const uint8_t inquiry[block_device::kInquiryBytes] = {};
    PageRecorder recorder(Address(kTarget), inquiry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modeDataLength);
        recorder.modeDataLength = c.modeDataLength;
        recorder.SetWriteParameters(c.testWrite, c.sessionAtOnce);
        ASSERT_EQ(recorder.selected.size(), c.length);
        EXPECT_EQ(recorder.selected[0], 0);
        EXPECT_EQ(recorder.selected[1], 0);
        EXPECT_EQ(recorder.selected[10], c.writeType);
        // The neighbour of the write type keeps the filler, so exactly one byte was replaced. It
        // is the last byte of the 12 byte case, which makes it the highest index that exists in
        // all cases.
        EXPECT_EQ(recorder.selected[11], 0x5C);
    }
}

// The block address 5 and the count 4096 / 2048 = 2 appear in the CDB high byte first. The
// recorder's own statistics and the simulated drive count blocks independently and must agree on
// 2.
TEST_F(MtFujiRecorderTest, WriteSendsWrite10AndCountsTheCycleBlocks) {
    mt_fuji_recorder& recorder = MakeRecorder();
    qorvel::SetDataOutLogLimit(UINT32_MAX); // the written blocks are compared whole
    std::vector<uint8_t> data(4096);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13 + 1);
    recorder.Write(int32_t(data.size()), data.data(), 5);
    const auto log = qorvel::GetCommandLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(Hex(log[0].cdb), "2A 00 00 00 00 05 00 00 02 00");
    EXPECT_EQ(log[0].dataOut, data);
    const mt_fuji_recording_stats stats = mt_fuji_recorder::GetRecordingStats();
    EXPECT_EQ(stats.blocksWritten, 2);
    // Both times start at zero after ResetRecordingState in SetUp, so a value other than zero
    // shows that the write set them.
    EXPECT_NE(stats.writeStart, 0);
    EXPECT_NE(stats.lastWriteEnd, 0);
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, kTarget).blocksWritten, 2);
}

// Five refusals lead to six commands, the last of which succeeds, with a wait before each
// repetition. The retries print nothing and count as timeouts, and the block is counted once
// however often the command was sent.
TEST_F(MtFujiRecorderTest, LongWriteInProgressIsPolledEveryHundredMilliseconds) {
    mt_fuji_recorder& recorder = MakeRecorder();
    QueueSense(0x2A, 5, 0x02, 0x04, 0x08);
    std::vector<uint8_t> data(2048, 0xA5);
    testing::internal::CaptureStdout();
    recorder.Write(2048, data.data(), 0);
    EXPECT_EQ(RecorderOutput(), "");
    EXPECT_EQ(qorvel::GetCommandLog().size(), 6u);
    EXPECT_EQ(g_recorderSleeps, std::vector<uint32_t>(5, 100));
    const mt_fuji_recording_stats stats = mt_fuji_recorder::GetRecordingStats();
    EXPECT_EQ(stats.retriesForTimeouts, 5);
    EXPECT_EQ(stats.retriesForMedia, 0);
    EXPECT_EQ(stats.totalRetries, 5);
    EXPECT_EQ(stats.blocksWritten, 1);
    EXPECT_FALSE(stats.busy);
}

// The conditions that are waited out, and whether they count as timeouts or as media retries.
TEST_F(MtFujiRecorderTest, TransientDriveConditionsAreRetriedOthersRaise) {
    struct Case {
        uint8_t key, asc, ascq;
        bool retried;
        bool media;
    };
    const Case cases[] = {
        {0x02, 0x04, 0x08, true, false},  {0x02, 0x04, 0x07, true, false},  {0x02, 0x04, 0x00, true, false},
        {0x03, 0x0C, 0x00, true, true},   {0x03, 0x90, 0x92, true, true},   {0x06, 0x28, 0x00, true, true},
        {0x02, 0x04, 0x01, false, false}, {0x02, 0x3A, 0x00, false, false}, {0x03, 0x0C, 0x01, false, false},
        {0x06, 0x29, 0x00, false, false}, {0x05, 0x24, 0x00, false, false},
    };
    mt_fuji_recorder& recorder = MakeRecorder();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.key) << "/" << int(c.asc) << "/" << int(c.ascq));
        // The counters are static and add up over commands, so without this the numbers of one
        // case would carry over into the next.
        mt_fuji_recorder::ResetRecordingState();
        qorvel::ClearCommandLog();
        g_recorderSleeps.clear();
        // A retried case fails twice and then passes. A raising case gets a single fault, because
        // it is sent once and a second fault would stay queued for the next case.
        QueueSense(0xBB, c.retried ? 2 : 1, c.key, c.asc, c.ascq);
        testing::internal::CaptureStdout();
        if (c.retried) {
            EXPECT_NO_THROW(recorder.SetMaximumSpeed());
            EXPECT_EQ(qorvel::GetCommandLog().size(), 3u);
            EXPECT_EQ(g_recorderSleeps, std::vector<uint32_t>(2, 100));
            const mt_fuji_recording_stats stats = mt_fuji_recorder::GetRecordingStats();
            EXPECT_EQ(stats.retriesForMedia, c.media ? 2 : 0);
            EXPECT_EQ(stats.retriesForTimeouts, c.media ? 0 : 2);
            EXPECT_EQ(stats.totalRetries, 2);
            EXPECT_EQ(RecorderOutput(), "");
        } else {
            try {
                recorder.SetMaximumSpeed();
                ADD_FAILURE() << "no exception";
            } catch (const KV_X& error) {
                EXPECT_EQ(error.GetDomain(), kDomainOS);
                // The code is the sense key, ASC and ASCQ in one number: 02/3A/00 becomes
                // 0x023A00.
                EXPECT_EQ(error.GetError(), c.key << 16 | c.asc << 8 | c.ascq);
            }
            char expected[80];
            // %X prints no leading zero, so the key 02 appears as one digit, as in 23A00.
            std::snprintf(expected, sizeof expected, ": throw (%X) in mt_fuji_recorder::ExecuteCommand\n",
                          unsigned(c.key << 16 | c.asc << 8 | c.ascq));
            const std::string out = RecorderOutput();
            EXPECT_THAT(out, testing::ContainsRegex("^-?[0-9]+: throw"));
            EXPECT_THAT(out, testing::EndsWith(expected));
            // A failure must be printed once. Further lines would mean that the command was
            // attempted again or that the error was reported on more than one level.
            EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
            EXPECT_EQ(qorvel::GetCommandLog().size(), 1u);
            EXPECT_TRUE(g_recorderSleeps.empty());
        }
        // Checked after both outcomes, since the flag is shared by all recorders and has to be
        // released on the way out by exception too.
        EXPECT_FALSE(mt_fuji_recorder::GetRecordingStats().busy);
    }
}

// Unlike the busy conditions, which are retried up to the wait limit, an overrun has a fixed
// budget of three repetitions. Three faults therefore end in success with the fourth command,
// while four faults make that fourth command raise.
TEST_F(MtFujiRecorderTest, DataOverrunIsRetriedThreeTimesTheFourthRaises) {
    mt_fuji_recorder& recorder = MakeRecorder();
    OpenDebugLog();
    QueueOverrun(0xBB, 3);
    EXPECT_NO_THROW(recorder.SetMaximumSpeed());
    EXPECT_EQ(qorvel::GetCommandLog().size(), 4u);
    EXPECT_EQ(g_recorderSleeps, std::vector<uint32_t>(3, 100));
    const std::string text = DebugLogText();
    size_t retries = 0;
    // Counts the log lines by searching on from one character after the last hit, so each line is
    // found once.
    for (size_t at = text.find("mt_fuji_recorder command error retry\n"); at != std::string::npos;
         at = text.find("mt_fuji_recorder command error retry\n", at + 1))
        ++retries;
    EXPECT_EQ(retries, 3u);

    qorvel::ClearCommandLog();
    g_recorderSleeps.clear();
    // The second call again gets three retries, so the budget belongs to a single command and is
    // not used up over the life of the recorder.
    QueueOverrun(0xBB, 4);
    testing::internal::CaptureStdout();
    try {
        recorder.SetMaximumSpeed();
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainOS);
        EXPECT_EQ(error.GetError(), block_device::kResultDataOverrun);
    }
    // The code is negative: -9997 is 0xFFFFD8F3 in 32 bits, and the message shows its low 24 bits,
    // FFD8F3.
    EXPECT_THAT(RecorderOutput(),
                testing::MatchesRegex(R"(-?[0-9]+: throw \(FFD8F3\) in mt_fuji_recorder::ExecuteCommand)"
                                      "\n"));
    EXPECT_EQ(qorvel::GetCommandLog().size(), 4u);
    EXPECT_EQ(g_recorderSleeps, std::vector<uint32_t>(3, 100));
    EXPECT_FALSE(mt_fuji_recorder::GetRecordingStats().busy);
}

// A drive that answers MODE SENSE with fewer bytes than asked: the command is repeated as an overrun,
// then the mode sense takes what arrived.
TEST_F(MtFujiRecorderTest, ShortModeSenseAnswerIsRetriedThenAccepted) {
    // The page is shorter than the 200 bytes asked for, so with short answers reported all four
    // attempts end as overruns. ExecuteCommand raises after the third repetition and ModeSense
    // swallows that one code, leaving in the buffer what arrived.
    mt_fuji_recorder& recorder = MakeRecorder();
    qorvel::SetReportShortDataIn(true);
    uint8_t answer[200] = {};
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(recorder.ModeSense(0x2A, answer, sizeof answer));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(qorvel::GetCommandLog().size(), 4u);
    // The page follows the 8 byte mode header, so its page code is at byte 8.
    EXPECT_EQ(answer[8], 0x2A); // the page arrived
    EXPECT_EQ(g_recorderSleeps, std::vector<uint32_t>(3, 100));
}

// The counterpart of the short answer: ModeSense forgives the overrun code, while a refusal by the
// drive has to reach the caller, who would otherwise go on with a buffer that was never filled.
TEST_F(MtFujiRecorderTest, ModeSenseLetsOtherFailuresOut) {
    mt_fuji_recorder& recorder = MakeRecorder();
    QueueSense(0x5A, 1, 0x05, 0x24, 0x00);
    uint8_t answer[40] = {};
    testing::internal::CaptureStdout();
    try {
        recorder.ModeSense(0x2A, answer, sizeof answer);
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), 0x052400);
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(MtFujiRecorderTest, DriveNeverReadyEndsAtTheWaitLimitWithTheLastCode) {
    mt_fuji_recorder& recorder = MakeRecorder();
    // Far more faults than the limit allows attempts, so it is the limit and not the end of the
    // faults that stops the loop.
    QueueSense(0xBB, 1000, 0x02, 0x04, 0x08);
    testing::internal::CaptureStdout();
    try {
        recorder.SetMaximumSpeed();
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainOS);
        EXPECT_EQ(error.GetError(), 0x020408);
    }
    EXPECT_THAT(testing::internal::GetCapturedStdout(),
                testing::HasSubstr(": throw (20408) in mt_fuji_recorder::ExecuteCommand\n"));
    // 1000 / 100 = 10 waits. The command is sent once more after the last wait, which makes 11
    // commands, and the code of that attempt is the one raised.
    EXPECT_EQ(g_recorderSleeps, std::vector<uint32_t>(kTestWaitLimitMs / 100, 100));
    EXPECT_EQ(qorvel::GetCommandLog().size(), kTestWaitLimitMs / 100 + 1);
}

TEST_F(MtFujiRecorderTest, WriteToADriveNeverReadyEndsAtTheWaitLimit) {
    mt_fuji_recorder& recorder = MakeRecorder();
    QueueSense(0x2A, 1000, 0x02, 0x04, 0x08);
    std::vector<uint8_t> data(2048);
    testing::internal::CaptureStdout();
    // Write lets the exception of ExecuteCommand through after adding a line of its own, hence the
    // two messages expected below.
    EXPECT_THROW(recorder.Write(2048, data.data(), 0), KV_X);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, testing::HasSubstr(": throw (20408) in mt_fuji_recorder::ExecuteCommand\n"));
    EXPECT_THAT(out, testing::HasSubstr(": throw (20408) in mt_fuji_recorder::write\n"));
    EXPECT_EQ(qorvel::GetCommandLog().size(), kTestWaitLimitMs / 100 + 1);
    // Blocks are counted after a successful command, so a write that was given up leaves the count
    // at zero.
    EXPECT_EQ(mt_fuji_recorder::GetRecordingStats().blocksWritten, 0);
}

// The error comes from the drive itself and not from a queued fault: with 100 blocks of capacity
// the addresses run from 0 to 99, so block 100 is the first one out of range. The lines appear
// from the inside out, ExecuteCommand before write.
TEST_F(MtFujiRecorderTest, WriteFailurePrintsAndPassesTheErrorOn) {
    qorvel::RecorderConfig config;
    config.capacityBlocks = 100;
    mt_fuji_recorder& recorder = MakeRecorder(config);
    std::vector<uint8_t> data(2048);
    testing::internal::CaptureStdout();
    try {
        recorder.Write(2048, data.data(), 100);
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), 0x052100);
    }
    EXPECT_THAT(RecorderOutput(),
                testing::MatchesRegex(R"(-?[0-9]+: throw \(52100\) in mt_fuji_recorder::ExecuteCommand)"
                                      "\n"
                                      R"(-?[0-9]+: throw \(52100\) in mt_fuji_recorder::write)"
                                      "\n"));
}

// Follows one recorder through the states that decide the pause: none before the first cycle, 50
// ms within it, and 100 ms once a cycle has been completed. Write is exempt, and so is a command
// that does not go through ExecuteCommand.
TEST_F(MtFujiRecorderTest, CommandsPauseFiftyMillisecondsInACycleButNotAfterWrite) {
    mt_fuji_recorder& recorder = MakeRecorder();
    std::vector<uint8_t> data(2048);
    recorder.SetMaximumSpeed();
    EXPECT_TRUE(g_recorderPauses.empty()); // no cycle yet

    mt_fuji_recorder::BeginDVDCycle();
    recorder.SetMaximumSpeed();
    EXPECT_EQ(g_recorderPauses, std::vector<uint32_t>{50});
    recorder.Write(2048, data.data(), 0);
    EXPECT_EQ(g_recorderPauses, std::vector<uint32_t>{50});
    recorder.SynchronizeCache(0, 0, false); // runs directly: no pause
    EXPECT_EQ(g_recorderPauses, std::vector<uint32_t>{50});
    recorder.SetWriteSpeed(4);
    EXPECT_EQ(g_recorderPauses, (std::vector<uint32_t>{50, 50}));

    // A cycle counts as a completed disc only if the debug log was open when it began and when it
    // ended, so the log has to be opened before this second cycle.
    OpenDebugLog();
    mt_fuji_recorder::BeginDVDCycle();
    mt_fuji_recorder::EndDVDCycle();
    g_recorderPauses.clear();
    recorder.SetMaximumSpeed();
    // The longer pause applies even though no cycle is open any more.
    EXPECT_EQ(g_recorderPauses, std::vector<uint32_t>{100});
}

// Code 0x052400 is taken as success, so a drive that refuses the command does not stop the caller.
// Code 0x020408, which other commands wait out, is raised at the first attempt here, because the
// flush bypasses the retry loop; it also has a different exception type and domain.
TEST_F(MtFujiRecorderTest, SynchronizeCacheAcceptsInvalidFieldAndRaisesOthersOnce) {
    mt_fuji_recorder& recorder = MakeRecorder();
    QueueSense(0x35, 1, 0x05, 0x24, 0x00);
    EXPECT_NO_THROW(recorder.SynchronizeCache(0, 0, false));

    qorvel::ClearCommandLog();
    QueueSense(0x35, 1, 0x02, 0x04, 0x08);
    try {
        recorder.SynchronizeCache(0, 0, false);
        ADD_FAILURE() << "no exception";
    } catch (const block_device::io_exception& error) {
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_EQ(error.GetError(), 0x020408);
    }
    EXPECT_EQ(qorvel::GetCommandLog().size(), 1u); // no retry
    EXPECT_TRUE(g_recorderSleeps.empty());
}

TEST_F(MtFujiRecorderTest, OpenTrayTriesTwentyTimesThenGivesUpSilently) {
    mt_fuji_recorder& recorder = MakeRecorder();
    // 25 faults exceed the 20 attempts, so the loop ends by its own count.
    QueueSense(0x1B, 25, 0x02, 0x04, 0x01);
    testing::internal::CaptureStdout();
    // The result is 0 although the tray stayed shut. Callers learn of the failure through the
    // printed lines or the state of the drive, not through the return value.
    EXPECT_EQ(recorder.OpenTray(true), 0);
    std::string expected;
    for (int i = 0; i < 20; ++i)
        expected += "mt_fuji_recorder::OpenTray() - failed - count " + std::to_string(i) + "\n";
    EXPECT_EQ(RecorderOutput(), expected);
    EXPECT_EQ(qorvel::GetCommandLog().size(), 20u);
    // One second follows each failed attempt, the last one included, so a tray that is stuck costs
    // 20 seconds in all.
    EXPECT_EQ(g_recorderSleeps, std::vector<uint32_t>(20, 1000));
    EXPECT_FALSE(qorvel::GetRecorderState(adapter_, kTarget).trayOpen);
}

// Two failures and a third command that works: the loop must stop there, with two printed counts
// and two waits.
TEST_F(MtFujiRecorderTest, OpenTrayStopsAtTheFirstSuccess) {
    mt_fuji_recorder& recorder = MakeRecorder();
    QueueSense(0x1B, 2, 0x02, 0x04, 0x01);
    testing::internal::CaptureStdout();
    EXPECT_EQ(recorder.OpenTray(false), 0);
    EXPECT_EQ(
        RecorderOutput(),
        "mt_fuji_recorder::OpenTray() - failed - count 0\nmt_fuji_recorder::OpenTray() - failed - count 1\n");
    EXPECT_EQ(qorvel::GetCommandLog().size(), 3u);
    EXPECT_EQ(g_recorderSleeps, (std::vector<uint32_t>{1000, 1000}));
    EXPECT_TRUE(qorvel::GetRecorderState(adapter_, kTarget).trayOpen);
}

// Nobody is there to take out the disc in this mode, so OpenTray waits 20000 ms after its success
// and then sends the close command itself. Without the recorded sleep the test would really take
// that long.
TEST_F(MtFujiRecorderTest, OpenTrayInAutomatedTestModeClosesTheTrayAfterTwentySeconds) {
    mt_fuji_recorder& recorder = MakeRecorder();
    AutomatedTestMode = true;
    EXPECT_EQ(recorder.OpenTray(false), 0);
    EXPECT_EQ(CdbsOf(qorvel::GetCommandLog()),
              (std::vector<std::string>{"1B 00 00 00 02 00", "1B 00 00 00 03 00"}));
    EXPECT_EQ(g_recorderSleeps, std::vector<uint32_t>{20000});
    EXPECT_FALSE(qorvel::GetRecorderState(adapter_, kTarget).trayOpen);
}

// The code 0x020408 would be waited out by the retry loop. Here it comes back as the return value
// after a single command, so it is up to the caller to repeat it, as OpenTray does.
TEST_F(MtFujiRecorderTest, StartStopUnitAnswersTheCodeWithoutRaising) {
    mt_fuji_recorder& recorder = MakeRecorder();
    QueueSense(0x1B, 1, 0x02, 0x04, 0x08);
    EXPECT_EQ(recorder.StartStopUnit(false, true, false), 0x020408);
    EXPECT_EQ(qorvel::GetCommandLog().size(), 1u);
}

TEST_F(MtFujiRecorderTest, WaitUntilReadyPollsWhileTheDriveBecomesReady) {
    qorvel::RecorderConfig config;
    // After a command with immediate return the simulated drive reports itself busy for this many
    // polls. Blank below starts that state, and its own command is then cleared from the log.
    config.immediatePolls = 3;
    mt_fuji_recorder& recorder = MakeRecorder(config);
    recorder.Blank(1, 0, true);
    qorvel::ClearCommandLog();
    recorder.WaitUntilReady(250);
    // Three refused polls and one accepted; the three waits use the interval passed in and not the
    // 100 ms of the retry loop.
    EXPECT_EQ(qorvel::GetCommandLog().size(), 4u);
    EXPECT_EQ(g_recorderSleeps, std::vector<uint32_t>(3, 250));

    // Never ready: the wait ends at the limit and raises the last code.
    g_recorderSleeps.clear();
    // With an interval of 400 ms the limit of 1000 leaves room for 1000 / 400 = 2 waits, as a
    // third would reach 1200. That makes three polls, which use up exactly the three faults
    // queued.
    QueueSense(0x00, 3, 0x02, 0x04, 0x04);
    try {
        recorder.WaitUntilReady(400);
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), 0x020404);
    }
    EXPECT_EQ(g_recorderSleeps, std::vector<uint32_t>(kTestWaitLimitMs / 400, 400));

    // Other codes end the wait at once.
    g_recorderSleeps.clear();
    // An empty drive does not become ready by waiting, so this code raises without a single sleep.
    QueueSense(0x00, 1, 0x02, 0x3A, 0x00);
    EXPECT_THROW(recorder.WaitUntilReady(400), KV_X);
    EXPECT_TRUE(g_recorderSleeps.empty());
}

TEST_F(MtFujiRecorderTest, FormatUnitWaitsASecondBetweenPolls) {
    qorvel::RecorderConfig config;
    config.immediatePolls = 2;
    mt_fuji_recorder& recorder = MakeRecorder(config);
    // The two waits of one second add up to 2000 ms, more than the 1000 ms that SetUp allows.
    mt_fuji_recorder::SetRetryWaitLimit(60000);
    recorder.FormatUnit(true, 0x02, 0x00, 1000, 0);
    // The format command returns at once and the work goes on in the drive, so FormatUnit polls
    // until it is ready: two refusals and a third poll that passes, with a wait after each
    // refusal.
    EXPECT_EQ(CdbsOf(qorvel::GetCommandLog()),
              (std::vector<std::string>{"04 19 00 00 00 00 00 00 00 00 00 00", "00 00 00 00 00 00",
                                        "00 00 00 00 00 00", "00 00 00 00 00 00"}));
    EXPECT_EQ(g_recorderSleeps, (std::vector<uint32_t>{1000, 1000}));
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, kTarget).formats, 1);
}

// For an empty disc the capacity is the lead-out time in frames, at 75 a second and 4500 a minute:
// 74:30:00 gives 333000 + 2250 = 335250, and 79:59:74 gives 355500 + 4425 + 74 = 359999. A disc
// with another status gets the fixed 359999 whatever its lead-out says, as the last two rows show.
TEST_F(MtFujiRecorderTest, CDCapacityFromTheLeadOutOrFixedForADiscNotEmpty) {
    struct Case {
        uint8_t discStatus;
        uint8_t minutes, seconds, frames;
        int32_t capacity;
    };
    const Case cases[] = {
        {0, 74, 30, 0, 74 * 4500 + 30 * 75},
        {0, 79, 59, 74, 359999},
        {0, 0, 0, 1, 1},
        {1, 74, 30, 0, 359999},
        {2, 10, 0, 0, 359999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.discStatus));
        qorvel::RecorderConfig config;
        config.discStatus = c.discStatus;
        config.leadOutMinutes = c.minutes;
        config.leadOutSeconds = c.seconds;
        config.leadOutFrames = c.frames;
        // Reset discards the simulated adapters along with their drives, so a new adapter has to
        // be stored in adapter_ before MakeRecorder and the fault helpers use it.
        qorvel::Reset();
        adapter_ = qorvel::AddAdapter();
        EXPECT_EQ(MakeRecorder(config).GetCDCapacity(), c.capacity);
    }
    // Uses the recorder of the last pass through the loop. A failed read is answered with 0 and
    // not with an exception, so a caller has to treat 0 as unknown.
    QueueSense(0x51, 1, 0x02, 0x3A, 0x00);
    testing::internal::CaptureStdout();
    EXPECT_EQ(recorder_->GetCDCapacity(), 0);
    testing::internal::GetCapturedStdout();
}

// These variants turn the exception into a return value holding the same packed code. The output
// is captured because the failures may still print their lines, and the final call shows that 0
// means success once the faults are used up.
TEST_F(MtFujiRecorderTest, TryReadsAnswerTheCodeInsteadOfRaising) {
    mt_fuji_recorder& recorder = MakeRecorder();
    uint8_t answer[34];
    testing::internal::CaptureStdout();
    QueueSense(0x51, 1, 0x05, 0x24, 0x00);
    EXPECT_EQ(recorder.TryReadDiscInformation(answer, sizeof answer), 0x052400);
    QueueSense(0x52, 1, 0x05, 0x21, 0x00);
    EXPECT_EQ(recorder.TryReadTrackInformation(0, 0, answer, 28), 0x052100);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(recorder.TryReadDiscInformation(answer, sizeof answer), 0);
}

TEST_F(MtFujiRecorderTest, CopyrightFailureAnswersTheCodeAfterPrintingIt) {
    mt_fuji_recorder& recorder = MakeRecorder();
    QueueSense(0xBF, 1, 0x05, 0x26, 0x00);
    testing::internal::CaptureStdout();
    EXPECT_EQ(recorder.SendDVDCopyrightStuff(true, 0, 0), 0x052600);
    // Lines printed earlier on the way are allowed; the message of SendDVDCopyrightStuff has to be
    // the last one.
    EXPECT_THAT(RecorderOutput(),
                testing::EndsWith("Exception (52600) in mt_fuji_recorder::SendDVDCopyrightStuff\n"));
}

// The answer is a 4 byte header and 8 bytes for each descriptor, here 400 for the current
// capacity, then 100, 900 and 300. The list must be searched only as far as whole descriptors fit
// into the buffer, whatever length the header announces, or the search would read beyond it.
TEST_F(MtFujiRecorderTest, FormatCapacitiesAnswerTheLargestDescriptorInsideTheBuffer) {
    qorvel::RecorderConfig config;
    config.capacityBlocks = 400;
    config.formatCapacities = {100, 900, 300};
    mt_fuji_recorder& recorder = MakeRecorder(config);
    uint8_t answer[0xFC];
    EXPECT_EQ(recorder.ReadFormatCapacities(answer, sizeof answer), 900u);
    // Room for the current capacity descriptor only, though the list has four.
    EXPECT_EQ(recorder.ReadFormatCapacities(answer, 12), 400u);
    // Three descriptors need 4 + 3 * 8 = 28 bytes. With 27 the third is cut off, so its 900 is not
    // seen and the largest of 400 and 100 is answered.
    EXPECT_EQ(recorder.ReadFormatCapacities(answer, 27), 400u); // two descriptors
    EXPECT_EQ(recorder.ReadFormatCapacities(answer, 28), 900u); // three
    // Too short even for the header, so there is nothing to search and the answer is 0.
    EXPECT_EQ(recorder.ReadFormatCapacities(answer, 3), 0u);
}

TEST_F(MtFujiRecorderTest, WritePerformanceAndFeatureLengthAreZeroWhenRefused) {
    qorvel::RecorderConfig config;
    config.writePerformance = 11080;
    config.wrenmoorList1 = {7040};
    config.wrenmoorList2 = {11080, 5540};
    mt_fuji_recorder& recorder = MakeRecorder(config);
    // Starts with a value the drive does not report, so that an output left untouched would show.
    int32_t performance = -1;
    recorder.GetWritePerformance(performance);
    EXPECT_EQ(performance, 11080);
    // Header 8, feature header 4, 8 bytes, lists of 1 and 2 entries (6 + 10), 4 reserved: 40 bytes,
    // whose data length is 36.
    EXPECT_EQ(recorder.WrenmoorFeatureLength(), 36);

    QueueSense(0xAC, 1, 0x05, 0x20, 0x00);
    recorder.GetWritePerformance(performance);
    // The variable still held 11080 from the call before, so the zero proves that a refusal
    // overwrites the output and does not leave an old speed behind.
    EXPECT_EQ(performance, 0);
    QueueSense(0x46, 1, 0x05, 0x20, 0x00);
    EXPECT_EQ(recorder.WrenmoorFeatureLength(), 0);
    EXPECT_TRUE(g_recorderSleeps.empty()); // both run directly
}

// Three situations in turn: a drive that answers as MMC, one that does not, and a good drive
// together with the support file, which has to override the drive's answer.
TEST_F(MtFujiRecorderTest, IsMMCDriveAsksTheDriveUnlessTheFakeFailureFileExists) {
    EXPECT_TRUE(MakeRecorder().IsMMCDrive());
    qorvel::Reset();
    adapter_ = qorvel::AddAdapter();
    qorvel::RecorderConfig config;
    config.answersMmc = false;
    EXPECT_FALSE(MakeRecorder(config).IsMMCDrive());
    qorvel::Reset();
    adapter_ = qorvel::AddAdapter();
    mt_fuji_recorder& recorder = MakeRecorder();

    // The support file beside the host program, found through the file layer.
    InstallWindowsFileSystems();
    std::filesystem::create_directories(top_ / "app");
    std::ofstream(top_ / "app" / "prog.exe") << "program";
    // The file is empty, so its presence beside the program decides and not its content.
    std::ofstream(top_ / "app" / "fake.fuji.failure") << "";
    win32::DriveConfig drive;
    drive.hostFolder = top_.string();
    ASSERT_TRUE(win32::MapDrive('P', drive));
    win32::SetHostProgramPathForTesting("P:\\app\\prog.exe");
    ReleaseAppSpec();
    // The answer and the command count are stored before the mapping and the program path are
    // taken back, and are judged after that, so the cleanup is done by the time a mismatch is
    // reported.
    const bool answer = recorder.IsMMCDrive();
    const size_t commands = qorvel::GetCommandLog().size();
    ReleaseAppSpec();
    BASE_LOCAL_SERVER().releaseVolumes();
    win32::SetHostProgramPathForTesting("");
    win32::UnmapDrive('P');
    EXPECT_FALSE(answer);
    // No command at all: the file is looked for before the drive is asked.
    EXPECT_EQ(commands, 0u);
}

TEST_F(MtFujiRecorderTest, CurrentWriteSpeedIsReadFromTheOffsetThePageLengthSays) {
    struct Case {
        uint8_t pageLength;
        std::vector<uint16_t> speeds;
        int32_t multiple;
    };
    // The multiple is the speed divided by that of one x, about 176 kB/s, with the fraction
    // dropped: 11080 gives 62 and not 63, and 175 gives 0. Setting a speed rounds to the nearest
    // instead, so 706 for 4 x reads back as 4.
    const Case cases[] = {
        {0x20, {706, 2824}, 16},                    // bytes 28-29
        {0x1C, {706}, 4},        {0x18, {1412}, 8}, // bytes 20-21
        {0x16, {11080}, 62},     {0x18, {175}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.pageLength));
        qorvel::Reset();
        adapter_ = qorvel::AddAdapter();
        qorvel::RecorderConfig config;
        config.capabilitiesPageLength = c.pageLength;
        config.writeSpeeds = c.speeds;
        EXPECT_EQ(MakeRecorder(config).GetCurrentWriteSpeed(), c.multiple);
    }
}

// A recorder whose capabilities page holds different speeds at bytes 20-21 and 28-29.
class SpeedPageRecorder : public mt_fuji_recorder {
public:
    using mt_fuji_recorder::mt_fuji_recorder;
    // Sets just the bytes the speed depends on, with offsets counted from the end of the 8 byte
    // header. The two places hold different speeds, so the multiple returned shows which one was
    // read. The assertions also pin the page code and the length that GetCurrentWriteSpeed asks
    // for.
    void ModeSense(uint8_t page, void* buffer, uint16_t length) override {
        ASSERT_EQ(page, 0x2A);
        ASSERT_EQ(length, 40);
        auto* bytes = static_cast<uint8_t*>(buffer);
        bytes[8 + 1] = pageLength;
        bytes[8 + 20] = 0x02; // 706 kB/s: 4 x
        bytes[8 + 21] = 0xC2;
        bytes[8 + 28] = 0x0B; // 2824 kB/s: 16 x
        bytes[8 + 29] = 0x08;
    }
    uint8_t pageLength = 0;
};

// The limit lies between 24 and 25: a page length of 24 still uses bytes 20-21 and gives 4, while
// 25 already uses bytes 28-29 and gives 16. Lengths down to 0 fall back to the earlier place as
// well.
TEST_F(MtFujiRecorderTest, PageLongerThanTwentyFourHoldsTheSpeedAtTwentyEight) {
    const std::pair<uint8_t, int32_t> cases[] = {{0x20, 16}, {25, 16}, {24, 4}, {0x12, 4}, {0, 4}};
    AddRecorder(kTarget);
    const uint8_t inquiry[block_device::kInquiryBytes] = {};
    SpeedPageRecorder recorder(Address(kTarget), inquiry);
    for (const auto& [pageLength, multiple] : cases) {
        recorder.pageLength = pageLength;
        EXPECT_EQ(recorder.GetCurrentWriteSpeed(), multiple) << int(pageLength);
    }
}

// The text is compared exactly, including the places where one item runs into the next without a
// separator. The disc is counted although nothing was written in the cycle, because the count goes
// by completed cycles and not by blocks.
TEST_F(MtFujiRecorderTest, CycleLogOfACycleWithoutCommands) {
    OpenDebugLog();
    mt_fuji_recorder::BeginDVDCycle();
    EXPECT_EQ(mt_fuji_recorder::EndDVDCycle(), 0);
    EXPECT_EQ(DebugLogText(), "07/08:09:10.011: Begin DVD Cycle\n"
                              "End DVD Cycle\n"
                              "1 discs written0 blocks written in 0 secondsmax command delay=0\n"
                              "retries for timeouts=0\n"
                              "retries for media=0\n"
                              "total retries = 0\n");
    EXPECT_EQ(mt_fuji_recorder::GetRecordingStats().discsWritten, 1);
}

// Each disc gets 8192 / 2048 + 4096 / 2048 = 6 blocks, two timeout retries and one media retry.
// The second pass expects the same figures again, so these counters start afresh with a cycle,
// while the number of discs goes on from 1 to 2.
TEST_F(MtFujiRecorderTest, CycleLogCountsBlocksDiscsAndRetries) {
    mt_fuji_recorder& recorder = MakeRecorder();
    OpenDebugLog();
    std::vector<uint8_t> data(8192);
    for (int disc = 1; disc <= 2; ++disc) {
        mt_fuji_recorder::BeginDVDCycle();
        QueueSense(0x2A, 2, 0x02, 0x04, 0x08);
        QueueSense(0xBB, 1, 0x06, 0x28, 0x00);
        recorder.Write(8192, data.data(), 0);
        recorder.Write(4096, data.data(), 4);
        recorder.SetMaximumSpeed();
        mt_fuji_recorder::EndDVDCycle();
        const std::string text = DebugLogText();
        const std::string discLine = std::to_string(disc) + " discs written6 blocks written in ";
        EXPECT_THAT(text, testing::HasSubstr("End DVD Cycle\n" + discLine));
        // The duration and the longest delay depend on the real clock, so they are matched by
        // pattern. The final $ demands that nothing follows the summary.
        EXPECT_THAT(text, testing::ContainsRegex(discLine + "[0-9.e+-]+ secondsmax command delay=[0-9]+\n"
                                                            "retries for timeouts=2\n"
                                                            "retries for media=1\n"
                                                            "total retries = 3\n$"));
    }
    const mt_fuji_recording_stats stats = mt_fuji_recorder::GetRecordingStats();
    // What outlives the end of a cycle is the disc count and the longer pause; the retry total and
    // the time of the last command are back at zero.
    EXPECT_EQ(stats.discsWritten, 2);
    EXPECT_EQ(stats.pauseAfterCommandMs, 100);
    EXPECT_EQ(stats.totalRetries, 0);
    EXPECT_EQ(stats.endOfLastCommand, 0);
}

// Covers a cycle that was never begun, one begun before the log was open and one whose log closed
// on the way. In each of them EndDVDCycle must answer 0, write nothing and leave the disc count
// alone.
TEST_F(MtFujiRecorderTest, EndCycleWithoutABegunCycleLogDoesNothing) {
    OpenDebugLog();
    EXPECT_EQ(mt_fuji_recorder::EndDVDCycle(), 0); // no cycle in this process
    EXPECT_EQ(DebugLogText(), "");

    CloseDebugLog();
    mt_fuji_recorder::BeginDVDCycle(); // no log open: no cycle log
    OpenDebugLog();
    EXPECT_EQ(mt_fuji_recorder::EndDVDCycle(), 0);
    EXPECT_EQ(DebugLogText(), "");
    EXPECT_EQ(mt_fuji_recorder::GetRecordingStats().discsWritten, 0);

    // The log closed during the cycle: nothing is written and nothing breaks.
    mt_fuji_recorder::BeginDVDCycle();
    CloseDebugLog();
    EXPECT_EQ(mt_fuji_recorder::EndDVDCycle(), 0);
    EXPECT_EQ(mt_fuji_recorder::GetRecordingStats().discsWritten, 0);
}

// A command whose execution fails with an exception that is not the engine's own, as the recording
// module's initialisation texts, a COM failure or an exhausted heap do.
class ThrowingRecorderCommand : public block_device::command {
public:
    ThrowingRecorderCommand(block_device::device* owner, const uint8_t* cdb, int thrown)
        : command(owner, block_device::kDirectionNone, nullptr, 0, cdb, 12), thrown_(thrown) {}

    // Takes the place of the transfer, so nothing is sent. The three kinds need different
    // handling: the last is a plain int, which no handler for std::exception would catch, so only
    // cleanup that does not depend on the type gets past all three.
    int32_t Execute(uint32_t) override {
        if (thrown_ == 0) throw block_device::text_exception("Unable to initialize Device Manager interface");
        if (thrown_ == 1) throw std::bad_alloc();
        throw 42;
    }

private:
    int thrown_;
};

// The busy flag is cleared however the first attempt leaves, so later commands of this and any other
// recorder still run.
TEST_F(MtFujiRecorderTest, CommandRaisingAForeignExceptionReleasesTheBusyFlag) {
    // Added before MakeRecorder, which empties the command log at its end, so the setup of both
    // drives is left out of the counts.
    AddRecorder(3);
    mt_fuji_recorder& first = MakeRecorder();
    const uint8_t inquiry[block_device::kInquiryBytes] = {};
    mt_fuji_recorder second(Address(3), inquiry);
    const uint8_t cdb[12] = {0xBB, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int thrown = 0; thrown < 3; ++thrown) {
        SCOPED_TRACE(thrown);
        ThrowingRecorderCommand cmd(&first, cdb, thrown);
        EXPECT_ANY_THROW(first.ExecuteCommand(cmd));
        // Fatal, because the commands below need the flag to be free and their results would say
        // nothing more once it is stuck.
        ASSERT_FALSE(mt_fuji_recorder::GetRecordingStats().busy);
        qorvel::ClearCommandLog();
        EXPECT_NO_THROW(first.SetMaximumSpeed());
        // The flag is static, so a second recorder on another drive is affected by it just as much
        // as the one that failed.
        EXPECT_NO_THROW(second.SetMaximumSpeed());
        EXPECT_EQ(qorvel::GetCommandLog().size(), 2u);
        EXPECT_FALSE(mt_fuji_recorder::GetRecordingStats().busy);
    }
}

// Two threads with a recorder each send 25 commands, and all 50 must reach the drives with the
// flag free at the end. A command that finds the flag taken has to wait for its turn; dropping it
// or raising would show in the count.
TEST_F(MtFujiRecorderTest, RecordersOnSeveralThreadsShareTheBusyFlag) {
    AddRecorder(3);
    mt_fuji_recorder& first = MakeRecorder();
    const uint8_t inquiry[block_device::kInquiryBytes] = {};
    mt_fuji_recorder second(Address(3), inquiry);
    const auto run = [](mt_fuji_recorder* recorder) {
        for (int i = 0; i < 25; ++i) recorder->SetMaximumSpeed();
    };
    std::thread a(run, &first);
    std::thread b(run, &second);
    // Both threads are joined before the log is read and before the recorders they point to go out
    // of scope.
    a.join();
    b.join();
    EXPECT_EQ(qorvel::GetCommandLog().size(), 50u);
    EXPECT_FALSE(mt_fuji_recorder::GetRecordingStats().busy);
}

// The bytes of the recorder's image file from block `first` on, `blocks` blocks of 2048 bytes (zeros
// past its end).
std::vector<uint8_t> ImageBlocks(const std::string& path, uint32_t first, uint32_t blocks) {
    // Starts as zeros and is overwritten as far as the file goes, so blocks not yet written
    // compare as zeros. A file that cannot be opened gives zeros too.
    std::vector<uint8_t> bytes(size_t(blocks) * 2048, 0);
    std::ifstream in(path, std::ios::binary);
    // The cast comes before the multiplication, so the byte offset is not computed in 32 bits,
    // where block 2097152 would already wrap to 0.
    in.seekg(std::streamoff(first) * 2048);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// A medium change is waited out like the other transient conditions; a reset is not, and its code
// reaches the caller once, after which the drive answers again.
TEST_F(MtFujiRecorderTest, MediumLoadAttentionIsRetriedResetAttentionRaises) {
    mt_fuji_recorder& recorder = MakeRecorder();
    // Leaves an attention pending that the next command picks up: the first SetMaximumSpeed is
    // refused, waits 100 ms and passes the second time, which gives two commands and one media
    // retry.
    qorvel::LoadMedium(adapter_, kTarget);
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(recorder.SetMaximumSpeed());
    EXPECT_EQ(RecorderOutput(), "");
    EXPECT_EQ(qorvel::GetCommandLog().size(), 2u);
    EXPECT_EQ(g_recorderSleeps, std::vector<uint32_t>{100});
    EXPECT_EQ(mt_fuji_recorder::GetRecordingStats().retriesForMedia, 1);

    // Through Write: the block lands after the retry.
    const std::vector<uint8_t> first = Pattern(2048, 21);
    qorvel::LoadMedium(adapter_, kTarget);
    recorder.Write(2048, first.data(), 0);
    EXPECT_EQ(ImageBlocks(MediumPath("recorder-0-2.img"), 0, 1), first);

    qorvel::ClearCommandLog();
    g_recorderSleeps.clear();
    // The reset also reports key 06 but with ASC 29 in place of 28, so the decision to retry must
    // look at the whole code and not at the key alone.
    qorvel::ResetDrive(adapter_, kTarget);
    const std::vector<uint8_t> second = Pattern(2048, 22);
    testing::internal::CaptureStdout();
    // Write has to pass the reset on to its caller after one command, without a wait, since the
    // repetition is left to the caller.
    const KV_X raised = Raised([&] { recorder.Write(2048, second.data(), 1); });
    EXPECT_EQ(raised.GetDomain(), kDomainOS);
    EXPECT_EQ(raised.GetError(), 0x062900);
    EXPECT_THAT(RecorderOutput(),
                testing::MatchesRegex(R"(-?[0-9]+: throw \(62900\) in mt_fuji_recorder::ExecuteCommand)"
                                      "\n"
                                      R"(-?[0-9]+: throw \(62900\) in mt_fuji_recorder::write)"
                                      "\n"));
    EXPECT_EQ(qorvel::GetCommandLog().size(), 1u);
    EXPECT_TRUE(g_recorderSleeps.empty());
    EXPECT_FALSE(mt_fuji_recorder::GetRecordingStats().busy);
    // What was written before stays; the refused block never reached the image; the next try goes.
    EXPECT_EQ(ImageBlocks(MediumPath("recorder-0-2.img"), 0, 2), [&] {
        std::vector<uint8_t> both = first;
        both.resize(2 * 2048, 0);
        return both;
    }());
    // The very same call now succeeds, because reporting the attention once has used it up and the
    // failed command left no busy flag behind.
    recorder.Write(2048, second.data(), 1);
    EXPECT_EQ(ImageBlocks(MediumPath("recorder-0-2.img"), 1, 1), second);
}

} // namespace
