// Tests of how the MMC recorder passes a drive's refusals on to its caller: a write parameters page
// with a reserved write type, and the answers of SYNCHRONIZE CACHE, in both completion modes of the
// simulated drives; what was written before a refusal stays on the medium.
#include "dvd/platform/devices/MtFujiRecorder.h"

#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace {

using devicetest::DeviceTestSim;

std::vector<uint32_t> g_answerSleeps;

void RecordAnswerSleep(uint32_t milliseconds) {
    g_answerSleeps.push_back(milliseconds);
}

// The block bytes of a medium image from block `first` on, `blocks` blocks of 2048 bytes (zeros past
// its end).
std::vector<uint8_t> MediumBlocks(const std::string& path, uint32_t first, uint32_t blocks) {
    std::vector<uint8_t> bytes(size_t(blocks) * 2048, 0);
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::streamoff(first) * 2048);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// A simulated recorder with two blocks already written, and the engine's recorder for it; each test
// runs once with the drive answering before the pass-through returns and once from the simulator's
// own thread.
class RecorderAnswersTest : public DeviceTestSim, public ::testing::WithParamInterface<qorvel::Completion> {
protected:
    static constexpr int kTarget = 4;

    void SetUp() override {
        DeviceTestSim::SetUp();
        if (HasFatalFailure()) return;
        mt_fuji_recorder::ResetRecordingState();
        mt_fuji_recorder::SetSleepFunction(&RecordAnswerSleep);
        mt_fuji_recorder::SetPauseFunction(&NoPause);
        g_answerSleeps.clear();
        qorvel::SetCompletion(GetParam());
        AddRecorder(kTarget);
        const uint8_t inquiry[block_device::kInquiryBytes] = {};
        recorder_ = std::make_unique<mt_fuji_recorder>(Address(kTarget), inquiry);
        recorder_->SetBlockLength(2048);
        written_ = Pattern(2 * 2048, 31);
        recorder_->Write(int32_t(written_.size()), written_.data(), 0);
        qorvel::ClearCommandLog();
        g_answerSleeps.clear();
    }

    void TearDown() override {
        recorder_.reset();
        mt_fuji_recorder::SetSleepFunction(nullptr);
        mt_fuji_recorder::SetPauseFunction(nullptr);
        mt_fuji_recorder::ResetRecordingState();
        DeviceTestSim::TearDown();
    }

    std::string ImagePath() const { return MediumPath("recorder-0-" + std::to_string(kTarget) + ".img"); }
    qorvel::RecorderState DriveState() const { return qorvel::GetRecorderState(adapter_, kTarget); }

    std::unique_ptr<mt_fuji_recorder> recorder_;
    std::vector<uint8_t> written_;
};

// Write types 5 to F of the write parameters page are reserved: the drive refuses the page with an
// invalid field in the parameter list (05/26/00), which the recorder does not retry and raises as the
// engine's exception with that code. The drive keeps the page it had, the recorder stays usable, and
// the blocks written before are untouched.
TEST_P(RecorderAnswersTest, AReservedWriteTypeRaisesTheDrivesRefusalAndKeepsThePage) {
    const qorvel::RecorderState before = DriveState();
    for (const uint8_t writeByte : {uint8_t(0x05), uint8_t(0x08), uint8_t(0x0F), uint8_t(0x17)}) {
        SCOPED_TRACE(int(writeByte));
        uint8_t page[80] = {};
        recorder_->ModeSense(0x05, page, sizeof page);
        const uint32_t length = std::min<uint32_t>((uint32_t(page[0]) << 8 | page[1]) + 2, sizeof page);
        ASSERT_GT(length, 10u);
        page[0] = 0;
        page[1] = 0;
        page[10] = writeByte; // page byte 2: test write bit and write type
        qorvel::ClearCommandLog();
        debugcapture::Start();
        const KV_X raised = Raised([&] { recorder_->ModeSelect10(page, uint16_t(length)); });
        const std::string out = debugcapture::Take();
        EXPECT_EQ(raised.GetDomain(), kDomainOS);
        EXPECT_EQ(raised.GetError(), 0x052600);
        EXPECT_THAT(
            out, testing::ContainsRegex(R"(-?[0-9]+: throw \(52600\) in mt_fuji_recorder::ExecuteCommand)"));
        ASSERT_EQ(qorvel::GetCommandLog().size(), 1u); // not retried
        EXPECT_EQ(qorvel::GetCommandLog()[0].cdb[0], 0x55);
        EXPECT_TRUE(g_answerSleeps.empty());
        EXPECT_FALSE(mt_fuji_recorder::GetRecordingStats().busy);
        const qorvel::RecorderState after = DriveState();
        EXPECT_TRUE(std::equal(std::begin(after.writeParametersPage), std::end(after.writeParametersPage),
                               std::begin(before.writeParametersPage)));
    }
    // The recorder's own way of setting the page sends a valid write type, and writing goes on.
    recorder_->SetWriteParameters(false, true);
    EXPECT_EQ(DriveState().writeParametersPage[2], 0x02);
    const std::vector<uint8_t> more = Pattern(2048, 32);
    recorder_->Write(2048, more.data(), 2);
    std::vector<uint8_t> expected = written_;
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(MediumBlocks(ImagePath(), 0, 3), expected);
}

// SYNCHRONIZE CACHE runs once, without the retry policy: success and the refused CDB fields (05/24/00)
// return; every other answer raises the device exception in the DVD domain with the packed sense.
// A refusal flushes nothing; the next SYNCHRONIZE CACHE does, and the blocks written stay.
struct SyncAnswerCase {
    const char* what;
    bool inject;
    std::array<uint8_t, 3> sense; // key, ASC, ASCQ
    int32_t raised;               // 0: returns
    int32_t flushed;              // the drive's flush count after the call
};

TEST_P(RecorderAnswersTest, SynchronizeCacheAnswersAsTheDriveSays) {
    const SyncAnswerCase cases[] = {
        {"success", false, {0, 0, 0}, 0, 1},
        {"invalid field in CDB", true, {0x05, 0x24, 0x00}, 0, 0},
        {"write error", true, {0x03, 0x0C, 0x00}, 0x030C00, 0},
        {"long write in progress", true, {0x02, 0x04, 0x08}, 0x020408, 0},
        {"hardware error", true, {0x04, 0x08, 0x03}, 0x040803, 0},
        {"medium may have changed", true, {0x06, 0x28, 0x00}, 0x062800, 0},
        {"invalid opcode", true, {0x05, 0x20, 0x00}, 0x052000, 0},
    };
    for (const SyncAnswerCase& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t flushesBefore = DriveState().syncCount;
        if (c.inject) qorvel::FailNextSynchronizeCache(adapter_, kTarget, c.sense[0], c.sense[1], c.sense[2]);
        qorvel::ClearCommandLog();
        bool raisedDevice = false;
        KV_X raised;
        raised.SetDomain(0);
        try {
            recorder_->SynchronizeCache(0, 0, false);
        } catch (const block_device::io_exception& error) {
            raisedDevice = true;
            raised = error;
        }
        if (c.raised == 0) {
            EXPECT_FALSE(raisedDevice);
        } else {
            EXPECT_TRUE(raisedDevice);
            EXPECT_EQ(raised.GetDomain(), kDomainDVD);
            EXPECT_EQ(raised.GetError(), c.raised);
        }
        ASSERT_EQ(qorvel::GetCommandLog().size(), 1u);
        EXPECT_EQ(Hex(qorvel::GetCommandLog()[0].cdb), "35 00 00 00 00 00 00 00 00 00");
        EXPECT_TRUE(g_answerSleeps.empty());
        EXPECT_FALSE(mt_fuji_recorder::GetRecordingStats().busy);
        EXPECT_EQ(DriveState().syncCount - flushesBefore, c.flushed);
        // The injected answer was the only one: the next flush goes through.
        EXPECT_NO_THROW(recorder_->SynchronizeCache(0, 0, false));
        EXPECT_EQ(DriveState().syncCount - flushesBefore, c.flushed + 1);
        EXPECT_EQ(MediumBlocks(ImagePath(), 0, 2), written_);
    }
}

INSTANTIATE_TEST_SUITE_P(Completions, RecorderAnswersTest,
                         ::testing::Values(qorvel::Completion::Immediate, qorvel::Completion::Threaded),
                         [](const ::testing::TestParamInfo<qorvel::Completion>& info) {
                             return info.param == qorvel::Completion::Threaded ? std::string("Threaded")
                                                                               : std::string("Immediate");
                         });

} // namespace
