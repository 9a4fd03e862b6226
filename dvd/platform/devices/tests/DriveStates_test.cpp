// Tests of the MMC recorder against simulated drives whose state changes over time: immediate
// operations that keep the drive not ready, sequential media and their next writable address, a
// write buffer that runs dry on the simulated clock, the feature list of the loaded medium, and the
// recorder's retry policy against all of these.
#include "dvd/platform/devices/MtFujiRecorder.h"

#include "dvd/platform/devices/DeviceBytes.h"
#include "dvd/platform/devices/FeatureSet.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using devicetest::DeviceTestSim;

// The recorder's sleeps between retries and polls: recorded, and passed on to the simulated clock,
// so that a drive busy for a time becomes ready while the recorder waits (no wall time passes).
std::vector<uint32_t> g_stateSleeps;

void AdvancingStateSleep(uint32_t milliseconds) {
    g_stateSleeps.push_back(milliseconds);
    qorvel::AdvanceClock(milliseconds);
}

void NoStatePause(uint32_t) {}

class DriveStatesTest : public DeviceTestSim {
protected:
    static constexpr int kStateTarget = 3;
    static constexpr uint32_t kStateWaitLimitMs = 1000;

    void SetUp() override {
        DeviceTestSim::SetUp();
        if (HasFatalFailure()) return;
        savedLimit_ = mt_fuji_recorder::GetRetryWaitLimit();
        mt_fuji_recorder::ResetRecordingState();
        mt_fuji_recorder::SetSleepFunction(&AdvancingStateSleep);
        mt_fuji_recorder::SetPauseFunction(&NoStatePause);
        mt_fuji_recorder::SetRetryWaitLimit(kStateWaitLimitMs);
        g_stateSleeps.clear();
        // The recorder prints what it raises; kept out of the output of a passing test.
        debugcapture::Start();
    }

    void TearDown() override {
        // A failing test shows what was printed, failure messages included.
        const std::string printed = debugcapture::Take();
        if (HasFailure()) std::fputs(printed.c_str(), stdout);
        recorder_.reset();
        mt_fuji_recorder::SetSleepFunction(nullptr);
        mt_fuji_recorder::SetPauseFunction(nullptr);
        mt_fuji_recorder::SetRetryWaitLimit(savedLimit_);
        mt_fuji_recorder::ResetRecordingState();
        DeviceTestSim::TearDown();
    }

    // A simulated recorder (1,000 blocks) and the engine's recorder for it; command log empty.
    mt_fuji_recorder& MakeStateRecorder(qorvel::RecorderConfig config = {}) {
        config.capacityBlocks = 1000;
        AddRecorder(kStateTarget, config);
        const uint8_t inquiry[block_device::kInquiryBytes] = {};
        recorder_ = std::make_unique<mt_fuji_recorder>(Address(kStateTarget), inquiry);
        recorder_->SetBlockLength(2048);
        qorvel::ClearCommandLog();
        return *recorder_;
    }

    // The medium image's bytes of `blocks` blocks from `first` on (zeros past its end).
    std::vector<uint8_t> StateImage(uint32_t first, uint32_t blocks) const {
        std::vector<uint8_t> bytes(size_t(blocks) * 2048, 0);
        std::ifstream in(MediumPath("recorder-0-" + std::to_string(kStateTarget) + ".img"), std::ios::binary);
        in.seekg(std::streamoff(first) * 2048);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        return bytes;
    }

    // How many logged commands have this opcode.
    static size_t CountOpcode(uint8_t opcode) {
        size_t count = 0;
        for (const qorvel::LoggedCommand& command : qorvel::GetCommandLog())
            count += !command.cdb.empty() && command.cdb[0] == opcode ? 1 : 0;
        return count;
    }

    std::unique_ptr<mt_fuji_recorder> recorder_;

private:
    uint32_t savedLimit_ = 0;
};

// An immediate operation started through the recorder, the command that meets the busy drive, and
// what the drive answers meanwhile.
struct BusyStateCase {
    const char* name;
    std::function<void(mt_fuji_recorder&)> start;
    std::function<void(mt_fuji_recorder&)> next;
    uint8_t nextOpcode;
};

// The drive answers NOT READY (04/08 after a close, 04/07 after a blank or format) for 1,000 ms of
// the simulated clock; the recorder repeats the next command every 100 ms until the drive takes it.
TEST_F(DriveStatesTest, NotReadyDuringAnImmediateOperationIsRetriedUntilItEnds) {
    static uint8_t answer[64];
    static const std::vector<uint8_t> data = Pattern(2048, 7);
    const BusyStateCase cases[] = {
        {"close session, then write", [](mt_fuji_recorder& r) { r.CloseTrackSession2(2, 1, true); },
         [](mt_fuji_recorder& r) { r.Write(2048, data.data(), 5); }, 0x2A},
        {"close track, then read track information",
         [](mt_fuji_recorder& r) { r.CloseTrackSession2(1, 1, true); },
         [](mt_fuji_recorder& r) { r.ReadTrackInformation(1, 1, answer, 36); }, 0x52},
        {"blank, then read disc information", [](mt_fuji_recorder& r) { r.Blank(1, 0, true); },
         [](mt_fuji_recorder& r) { r.ReadDiscInformation(answer, 34); }, 0x51},
        {"blank, then reserve track", [](mt_fuji_recorder& r) { r.Blank(1, 0, true); },
         [](mt_fuji_recorder& r) { r.ReserveTrack(16); }, 0x53},
    };
    qorvel::RecorderConfig config;
    config.immediateMilliseconds = 1000;
    mt_fuji_recorder& recorder = MakeStateRecorder(config);
    // Each case with the drive answering before the pass-through returns, and from the simulator's
    // completion thread.
    for (int i = 0; i < 2 * int(std::size(cases)); ++i) {
        const BusyStateCase& c = cases[i / 2];
        const bool threaded = i % 2 == 1;
        SCOPED_TRACE(std::string(c.name) + (threaded ? ", threaded completion" : ""));
        qorvel::SetCompletion(threaded ? qorvel::Completion::Threaded : qorvel::Completion::Immediate);
        mt_fuji_recorder::ResetRecordingState();
        g_stateSleeps.clear();
        c.start(recorder);
        qorvel::ClearCommandLog();
        EXPECT_NO_THROW(c.next(recorder));
        EXPECT_EQ(CountOpcode(c.nextOpcode), 11u);
        EXPECT_EQ(g_stateSleeps, std::vector<uint32_t>(10, 100));
        const mt_fuji_recording_stats stats = mt_fuji_recorder::GetRecordingStats();
        EXPECT_EQ(stats.retriesForTimeouts, 10);
        EXPECT_EQ(stats.retriesForMedia, 0);
        EXPECT_FALSE(stats.busy);
    }
    EXPECT_EQ(StateImage(5, 1), data);
}

// FORMAT UNIT polls TEST UNIT READY a second apart until the immediate format ends.
TEST_F(DriveStatesTest, FormatWaitsForTheImmediateFormatOnTheClock) {
    qorvel::RecorderConfig config;
    config.immediateMilliseconds = 2500;
    mt_fuji_recorder& recorder = MakeStateRecorder(config);
    mt_fuji_recorder::SetRetryWaitLimit(60000);
    recorder.FormatUnit(false, 0x02, 0x00, 1000, 0x800);
    EXPECT_EQ(CdbsOf(qorvel::GetCommandLog()),
              (std::vector<std::string>{"04 11 00 00 00 00 00 00 00 00 00 00", "00 00 00 00 00 00",
                                        "00 00 00 00 00 00", "00 00 00 00 00 00", "00 00 00 00 00 00"}));
    EXPECT_EQ(g_stateSleeps, (std::vector<uint32_t>{1000, 1000, 1000}));
    // Ready: a write goes through at once.
    qorvel::ClearCommandLog();
    const std::vector<uint8_t> data = Pattern(4096, 8);
    recorder.Write(4096, data.data(), 0);
    EXPECT_EQ(qorvel::GetCommandLog().size(), 1u);
    EXPECT_EQ(StateImage(0, 2), data);
}

// An operation that outlasts the wait limit: the recorder gives up with the drive's code instead of
// waiting for ever, and nothing of the refused command reaches the medium.
TEST_F(DriveStatesTest, OperationOutlastingTheWaitLimitRaisesItsNotReadyCode) {
    qorvel::RecorderConfig config;
    config.immediateMilliseconds = 10 * 60 * 1000;
    mt_fuji_recorder& recorder = MakeStateRecorder(config);
    const std::vector<uint8_t> earlier = Pattern(2048, 9);
    recorder.Write(2048, earlier.data(), 0);

    recorder.CloseTrackSession2(1, 1, true);
    const std::vector<uint8_t> data = Pattern(2048, 10);
    const KV_X raised = Raised([&] { recorder.Write(2048, data.data(), 1); });
    EXPECT_EQ(raised.GetDomain(), kDomainOS);
    EXPECT_EQ(raised.GetError(), 0x020408);
    EXPECT_EQ(g_stateSleeps, std::vector<uint32_t>(kStateWaitLimitMs / 100, 100));
    EXPECT_EQ(StateImage(0, 2), [&] {
        std::vector<uint8_t> bytes = earlier;
        bytes.resize(2 * 2048, 0);
        return bytes;
    }());
    EXPECT_FALSE(mt_fuji_recorder::GetRecordingStats().busy);

    // The queries that answer a code instead of raising answer the drive's.
    uint8_t answer[36] = {};
    EXPECT_EQ(recorder.TryReadDiscInformation(answer, 34), 0x020408);
    EXPECT_EQ(recorder.TryReadTrackInformation(1, 1, answer, 36), 0x020408);
    EXPECT_EQ(recorder.GetCDCapacity(), 0);
    // SYNCHRONIZE CACHE runs directly: no retry, the code as a 'DVer' failure.
    g_stateSleeps.clear();
    qorvel::ClearCommandLog();
    try {
        recorder.SynchronizeCache(0, 0, false);
        ADD_FAILURE() << "no exception";
    } catch (const block_device::io_exception& error) {
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_EQ(error.GetError(), 0x020408);
    }
    EXPECT_EQ(qorvel::GetCommandLog().size(), 1u);
    EXPECT_TRUE(g_stateSleeps.empty());
    // Once the operation is over the drive answers again.
    qorvel::AdvanceClock(10 * 60 * 1000);
    recorder.Write(2048, data.data(), 1);
    EXPECT_EQ(StateImage(1, 1), data);
}

// The next writable address of the only track, from READ TRACK INFORMATION bytes 12-15 (0xFFFFFFFF
// when byte 7 says it is not valid).
uint32_t NextWritableAddress(mt_fuji_recorder& recorder) {
    uint8_t info[36] = {};
    EXPECT_EQ(recorder.TryReadTrackInformation(1, 1, info, sizeof info), 0);
    return (info[7] & 0x01) != 0 ? block_device::GetBE32(info + 12) : 0xFFFFFFFFu;
}

// On a sequential medium a write off the next writable address, or any write on a finalised disc,
// is a hard error: raised at once as 05/21/02 without a retry, and what was written before stays.
TEST_F(DriveStatesTest, WritesOffTheNextWritableAddressOrOnAFinalisedDiscRaiseAtOnce) {
    qorvel::RecorderConfig config;
    config.sequential = true;
    mt_fuji_recorder& recorder = MakeStateRecorder(config);
    const std::vector<uint8_t> first = Pattern(3 * 2048, 11);
    EXPECT_EQ(NextWritableAddress(recorder), 0u);
    recorder.Write(int32_t(first.size()), first.data(), 0);
    EXPECT_EQ(NextWritableAddress(recorder), 3u);

    const std::vector<uint8_t> second = Pattern(2048, 12);
    for (const uint32_t lba : {2u, 4u, 999u}) {
        SCOPED_TRACE(lba);
        qorvel::ClearCommandLog();
        g_stateSleeps.clear();
        const KV_X raised = Raised([&] { recorder.Write(2048, second.data(), lba); });
        EXPECT_EQ(raised.GetDomain(), kDomainOS);
        EXPECT_EQ(raised.GetError(), 0x052102);
        EXPECT_EQ(qorvel::GetCommandLog().size(), 1u);
        EXPECT_TRUE(g_stateSleeps.empty());
    }
    EXPECT_EQ(StateImage(0, 3), first);
    EXPECT_EQ(StateImage(3, 2), std::vector<uint8_t>(2 * 2048, 0));
    EXPECT_EQ(mt_fuji_recorder::GetRecordingStats().blocksWritten, 3);
    recorder.Write(2048, second.data(), NextWritableAddress(recorder));
    EXPECT_EQ(StateImage(3, 1), second);

    recorder.SynchronizeCache(0, 0, false);
    recorder.CloseTrackSession(true, false, 0);
    EXPECT_EQ(NextWritableAddress(recorder), 0xFFFFFFFFu);
    EXPECT_EQ(recorder.GetCDCapacity(), 359999); // a disc that is not empty
    qorvel::ClearCommandLog();
    const KV_X closed = Raised([&] { recorder.Write(2048, second.data(), 4); });
    EXPECT_EQ(closed.GetError(), 0x052102);
    EXPECT_EQ(qorvel::GetCommandLog().size(), 1u);
    EXPECT_EQ(StateImage(0, 5), [&] {
        std::vector<uint8_t> bytes = first;
        bytes.insert(bytes.end(), second.begin(), second.end());
        bytes.resize(5 * 2048, 0);
        return bytes;
    }());
    EXPECT_FALSE(mt_fuji_recorder::GetRecordingStats().busy);
}

// Turns buffer underrun protection (BUFE, write parameters page byte 2 bit 6) on or off the way a
// caller of the recorder would: sense page 05, change the bit, select it back.
void SetBufferUnderrunFree(mt_fuji_recorder& recorder, bool on) {
    uint8_t page[80] = {};
    recorder.ModeSense(0x05, page, sizeof page);
    const uint16_t length = uint16_t(std::min<uint32_t>(block_device::GetBE16(page) + 2u, sizeof page));
    page[0] = page[1] = 0;
    page[8 + 2] = uint8_t(on ? page[8 + 2] | 0x40 : page[8 + 2] & ~0x40);
    recorder.ModeSelect10(page, length);
}

// The host stops feeding for longer than the drive's buffer lasts at the set speed (2048 kB/s, one
// block a millisecond of the simulated clock; 32 blocks of buffer): without BUFE the stream is lost,
// a hard error raised at once; with BUFE the drive resumes and the burn goes on.
TEST_F(DriveStatesTest, LossOfStreamingRaisesWithoutBufferUnderrunFreeAndNotWithIt) {
    qorvel::RecorderConfig config;
    config.writeSpeeds = {2048};
    config.bufferBytes = 32 * 2048;
    mt_fuji_recorder& recorder = MakeStateRecorder(config);
    recorder.SetWriteParameters(false, false); // write type 00, BUFE off
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, kStateTarget).writeParametersPage[2], 0x00);
    const std::vector<uint8_t> first = Pattern(16 * 2048, 13);
    const std::vector<uint8_t> late = Pattern(2048, 14);
    recorder.Write(int32_t(first.size()), first.data(), 0);
    qorvel::AdvanceClock(16); // exactly as long as the buffer lasts
    recorder.Write(2048, late.data(), 16);
    qorvel::AdvanceClock(17);
    qorvel::ClearCommandLog();
    const KV_X lost = Raised([&] { recorder.Write(2048, late.data(), 17); });
    EXPECT_EQ(lost.GetDomain(), kDomainOS);
    EXPECT_EQ(lost.GetError(), 0x030C09);
    EXPECT_EQ(qorvel::GetCommandLog().size(), 1u);
    EXPECT_TRUE(g_stateSleeps.empty());
    EXPECT_FALSE(mt_fuji_recorder::GetRecordingStats().busy);
    EXPECT_EQ(StateImage(0, 16), first);
    EXPECT_EQ(StateImage(16, 1), late);
    EXPECT_EQ(StateImage(17, 1), std::vector<uint8_t>(2048, 0));

    SetBufferUnderrunFree(recorder, true);
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, kStateTarget).writeParametersPage[2], 0x40);
    recorder.Write(2048, late.data(), 17);
    qorvel::AdvanceClock(60000);
    EXPECT_NO_THROW(recorder.Write(2048, late.data(), 18));
    std::vector<uint8_t> both = late;
    both.insert(both.end(), late.begin(), late.end());
    EXPECT_EQ(StateImage(17, 2), both);
    // The recorder's own write-parameter set-up clears BUFE again.
    recorder.SetWriteParameters(false, true);
    EXPECT_EQ(qorvel::GetRecorderState(adapter_, kStateTarget).writeParametersPage[2], 0x02);
}

// What the engine's feature reader makes of one feature: present, current, version.
struct FeatureStateCase {
    uint16_t code;
    bool current;
    int32_t version;
};

void ExpectStateFeatures(const block_device::feature_set& features,
                         const std::vector<FeatureStateCase>& want) {
    EXPECT_EQ(features.size(), want.size());
    for (const FeatureStateCase& c : want) {
        SCOPED_TRACE(c.code);
        const auto found = features.find(c.code);
        ASSERT_NE(found, features.end());
        EXPECT_EQ(found->second.IsCurrent(), c.current);
        EXPECT_EQ(found->second.GetVersion(), c.version);
    }
}

// The features a DVD-R drive reports follow its medium: the DVD features are current with a DVD-R
// loaded, none with the tray open, and they come back (after the medium-change attention, which the
// recorder waits out) when a disc is loaded again.
TEST_F(DriveStatesTest, FeatureReaderSeesTheFeaturesOfTheLoadedMedium) {
    qorvel::RecorderConfig config;
    config.profiles = {0x0009, 0x000A, 0x0010, 0x0011, 0x0014};
    config.currentProfile = 0x0011;
    config.currentProfiles = {0x0011};
    config.features = {0x001F, 0x002D, 0x002F, 0x0107};
    config.wrenmoorList1 = {2770, 5540};
    config.wrenmoorList2 = {5540};
    mt_fuji_recorder& recorder = MakeStateRecorder(config);

    block_device::feature_set features(&recorder);
    ASSERT_EQ(features.Read(0, 0), 0);
    EXPECT_EQ(features.GetCurrentProfile(), 0x0011);
    ExpectStateFeatures(features, {{0x0000, true, 0},
                                   {0x001F, true, 2},
                                   {0x002D, false, 2},
                                   {0x002F, true, 2},
                                   {0x0107, true, 3},
                                   {0xFFDE, true, 0}});
    EXPECT_TRUE(features.at(0x0000).IsPersistent());
    const block_device::profile_list_feature profiles(features.at(0x0000).GetData());
    ASSERT_EQ(profiles.GetProfileCount(), 5);
    EXPECT_EQ(profiles.GetProfile(3), 0x0011);
    EXPECT_TRUE(profiles.IsProfileCurrent(3));
    // Feature 002F byte 4: BUF 40, test write 04, DVD-RW 02.
    EXPECT_EQ(features.at(0x002F).GetData()[4], 0x46);
    ASSERT_EQ(features.Read(1, 0), 0);
    ExpectStateFeatures(
        features,
        {{0x0000, true, 0}, {0x001F, true, 2}, {0x002F, true, 2}, {0x0107, true, 3}, {0xFFDE, true, 0}});
    EXPECT_TRUE(recorder.HasWrenmoorFeature());

    EXPECT_EQ(recorder.OpenTray(false), 0);
    ASSERT_EQ(features.Read(0, 0), 0);
    EXPECT_EQ(features.GetCurrentProfile(), 0); // nothing loaded, no profile flagged current
    ExpectStateFeatures(features, {{0x0000, true, 0},
                                   {0x001F, false, 2},
                                   {0x002D, false, 2},
                                   {0x002F, false, 2},
                                   {0x0107, false, 3},
                                   {0xFFDE, true, 0}});
    ASSERT_EQ(features.Read(1, 0x0001), 0);
    ExpectStateFeatures(features, {{0xFFDE, true, 0}});

    qorvel::LoadMedium(adapter_, kStateTarget);
    g_stateSleeps.clear();
    ASSERT_EQ(features.Read(1, 0), 0);
    EXPECT_EQ(g_stateSleeps, std::vector<uint32_t>{100}); // the attention, retried once
    EXPECT_EQ(features.GetCurrentProfile(), 0x0011);
    EXPECT_EQ(features.size(), 5u);

    // GET CONFIGURATION needs no medium: an immediate operation does not hold it up.
    recorder.Blank(1, 0, true);
    g_stateSleeps.clear();
    ASSERT_EQ(features.Read(1, 0), 0);
    EXPECT_TRUE(g_stateSleeps.empty());
    EXPECT_EQ(features.size(), 5u);
}

// A drive that has nothing to report with the tray open (no profile list, no features) answers the
// bare header: the reader raises its 'DVer' -9979 instead of reading on.
TEST_F(DriveStatesTest, FeatureReaderRaisesWhenTheDriveReportsNothing) {
    qorvel::RecorderConfig config;
    config.profiles.clear();
    config.features = {0x002F};
    mt_fuji_recorder& recorder = MakeStateRecorder(config);
    block_device::feature_set features(&recorder);
    ASSERT_EQ(features.Read(1, 0), 0);
    EXPECT_EQ(features.size(), 1u);
    EXPECT_EQ(recorder.OpenTray(false), 0);
    try {
        features.Read(1, 0);
        ADD_FAILURE() << "no exception";
    } catch (const block_device::io_exception& error) {
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_EQ(error.GetError(), -9979);
    }
}

// The recorder's retry policy against the states a drive passes through, one drive, one case after
// the other: a drive that is busy (04/08, 04/07) or whose medium changed (06/28/00) is waited out
// every 100 ms, counted as retries for timeouts or for media; a reset (06/29/00), an open tray, a
// lost stream, an address the medium cannot take and a finalised disc are raised at once as 'OSer'
// with the drive's code after a single command.
struct RetryStateCase {
    const char* name;
    std::function<void(mt_fuji_recorder&)> setUp; // puts the drive in the state
    // The operation under test, given the next writable address before the set-up.
    std::function<void(mt_fuji_recorder&, uint32_t)> run;
    uint8_t opcode;  // of the commands the operation sends
    int32_t retries; // repetitions expected; -1 when the code is raised
    bool media;      // the repetitions count as retries for media (else for timeouts)
    int32_t raised;  // the code raised
};

TEST_F(DriveStatesTest, RetryPolicyAgainstTheDrivesStates) {
    static const std::vector<uint8_t> block = Pattern(2048, 15);
    static uint8_t answer[64];
    const auto write = [](mt_fuji_recorder& r, uint32_t nwa) { r.Write(2048, block.data(), nwa); };
    const RetryStateCase cases[] = {
        {"immediate close track: long write in progress",
         [](mt_fuji_recorder& r) { r.CloseTrackSession2(1, 1, true); }, write, 0x2A, 3, false, 0},
        {"immediate blank: operation in progress", [](mt_fuji_recorder& r) { r.Blank(1, 0, true); },
         [](mt_fuji_recorder& r, uint32_t) { r.ReadDiscInformation(answer, 34); }, 0x51, 3, false, 0},
        {"medium loaded", [](mt_fuji_recorder&) { qorvel::LoadMedium(0, kStateTarget); }, write, 0x2A, 1,
         true, 0},
        {"reset", [](mt_fuji_recorder&) { qorvel::ResetDrive(0, kStateTarget); }, write, 0x2A, -1, false,
         0x062900},
        {"buffer run dry, BUFE off", [](mt_fuji_recorder&) { qorvel::AdvanceClock(1000); }, write, 0x2A, -1,
         false, 0x030C09},
        {"off the next writable address", [](mt_fuji_recorder&) {},
         [](mt_fuji_recorder& r, uint32_t nwa) { r.Write(2048, block.data(), nwa + 1); }, 0x2A, -1, false,
         0x052102},
        {"past the capacity", [](mt_fuji_recorder&) {},
         [](mt_fuji_recorder& r, uint32_t) { r.Write(2048, block.data(), 1000); }, 0x2A, -1, false, 0x052100},
        {"finalised disc", [](mt_fuji_recorder& r) { r.CloseTrackSession(true, false, 0); }, write, 0x2A, -1,
         false, 0x052102},
        {"tray open", [](mt_fuji_recorder& r) { r.OpenTray(false); }, write, 0x2A, -1, false, 0x023A02},
    };
    qorvel::RecorderConfig config;
    config.sequential = true;
    config.immediatePolls = 3;
    config.writeSpeeds = {2048};
    config.bufferBytes = 32 * 2048;
    mt_fuji_recorder& recorder = MakeStateRecorder(config);
    recorder.SetWriteParameters(false, false);
    for (const RetryStateCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t nwa = NextWritableAddress(recorder);
        c.setUp(recorder);
        mt_fuji_recorder::ResetRecordingState();
        qorvel::ClearCommandLog();
        g_stateSleeps.clear();
        const KV_X raised = Raised([&] { c.run(recorder, nwa); });
        const mt_fuji_recording_stats stats = mt_fuji_recorder::GetRecordingStats();
        if (c.retries >= 0) {
            EXPECT_EQ(raised.GetDomain(), 0u) << std::hex << raised.GetError();
            EXPECT_EQ(CountOpcode(c.opcode), size_t(c.retries) + 1);
            EXPECT_EQ(g_stateSleeps, std::vector<uint32_t>(size_t(c.retries), 100));
            EXPECT_EQ(stats.retriesForMedia, c.media ? c.retries : 0);
            EXPECT_EQ(stats.retriesForTimeouts, c.media ? 0 : c.retries);
        } else {
            EXPECT_EQ(raised.GetDomain(), kDomainOS);
            EXPECT_EQ(raised.GetError(), c.raised);
            EXPECT_EQ(qorvel::GetCommandLog().size(), 1u);
            EXPECT_TRUE(g_stateSleeps.empty());
            EXPECT_EQ(stats.totalRetries, 0);
        }
        EXPECT_FALSE(stats.busy);
    }
    // The one block taken (twice at address 0: the blank started the medium again) is in the image;
    // nothing refused reached it.
    std::vector<uint8_t> image = block;
    image.resize(3 * 2048, 0);
    EXPECT_EQ(StateImage(0, 3), image);
}

} // namespace
