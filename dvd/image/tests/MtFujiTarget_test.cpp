// The MMC recorder target on the simulated recorders: medium identification step by step (states,
// media kinds, write protection, capacities, speeds, senses) and the recording sequence as the
// recorder's command log and disc image show it.
#include "dvd/image/targets/MtFujiTarget.h"

#include "dvd/files/SupportFiles.h"
#include "dvd/files/api/fsapi/BaseServer.h"
#include "dvd/image/targets/BreakStreams.h"
#include "dvd/image/tests/RecorderTargetTest.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/devices/FeatureSet.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/editors/EditorArray.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/Process.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kFujiTarget = 1;
constexpr int32_t kFujiRing = 0x800000;

using recordertest::BlankDvdR;

qorvel::Fault SenseFault(int16_t opcode, int32_t sense, int32_t times = 1) {
    qorvel::Fault fault;
    fault.opcode = opcode;
    fault.times = times;
    fault.senseKey = uint8_t(sense >> 16);
    fault.asc = uint8_t(sense >> 8);
    fault.ascq = uint8_t(sense);
    return fault;
}

class MtFujiTargetTest : public recordertest::RecorderTargetTest {
protected:
    void SetUp() override {
        recordertest::RecorderTargetTest::SetUp();
        sinkNode_ = NodePtr(new AVTree(InternName("Asink")));
        Image::ImageSinkEditorBase::kSchema.BindSchema(sinkNode_->AsMultiNode(), 0);
        sink_ = Image::ImageSink(EditorLocator{sinkNode_->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    }
    void TearDown() override {
        target_.reset();
        device_.reset();
        recordertest::RecorderTargetTest::TearDown();
    }

    void SupportFile(const std::string& name) {
        std::ofstream(top_ / "app" / name) << "";
        ReleaseAppSpec();
    }

    MtFujiTarget& Make(qorvel::RecorderConfig config) {
        AddRecorder(kFujiTarget, config);
        device_ = block_device::device::OpenDevice(Address(kFujiTarget));
        target_ = std::make_unique<MtFujiTarget>(sink_, *device_, nullptr, kFujiRing);
        qorvel::ClearCommandLog();
        return *target_;
    }

    Image::DeviceInfo Info() {
        Image::DeviceInfo info;
        sink_.GetDevice(info);
        return info;
    }
    uint32_t State() { return uint32_t(Info().GetDeviceState()); }
    uint32_t MediaState() { return uint32_t(Info().GetMediaState()); }
    void SetState(uint32_t state) { Info().SetDeviceState(static_cast<Image::device_state>(state)); }

    // Steps the identification until the disc is identified (at most 8 calls).
    void Identify() {
        for (int step = 0; step < 8 && State() != 5; ++step) target_->UpdateTargetInfo();
        ASSERT_EQ(State(), 5u);
    }

    qorvel::RecorderState Recorder() { return qorvel::GetRecorderState(0, kFujiTarget); }
    std::vector<uint8_t> DiscBytes(size_t size) {
        std::ifstream in(MediumPath("recorder-0-1.img"), std::ios::binary);
        std::vector<uint8_t> bytes(size);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
        bytes.resize(size_t(in.gcount()));
        return bytes;
    }
    static size_t CountOpcode(const std::vector<qorvel::LoggedCommand>& log, uint8_t opcode) {
        size_t count = 0;
        for (const qorvel::LoggedCommand& command : log)
            count += !command.cdb.empty() && command.cdb[0] == opcode;
        return count;
    }
    static const qorvel::LoggedCommand* FirstOf(const std::vector<qorvel::LoggedCommand>& log,
                                                uint8_t opcode) {
        for (const qorvel::LoggedCommand& command : log)
            if (!command.cdb.empty() && command.cdb[0] == opcode) return &command;
        return nullptr;
    }

    // Writes the bytes through the target as the imager does.
    void Record(const std::vector<uint8_t>& bytes, int32_t sectorSize = 2048, int32_t testMode = 0) {
        target_->BeginImage(int64_t(bytes.size()), 0, sectorSize);
        target_->Preroll(testMode, 0);
        uint32_t written = 0;
        ASSERT_EQ(target_->GetStream()->Write(bytes.data(), uint32_t(bytes.size()), &written), 0);
        target_->EndImage();
    }

    NodePtr sinkNode_;
    Image::ImageSink sink_;
    std::unique_ptr<block_device::device> device_;
    std::unique_ptr<MtFujiTarget> target_;
};

// ---- Identification

TEST_F(MtFujiTargetTest, OneStepPerCallFromProbeToIdentified) {
    Make(BlankDvdR());
    std::vector<uint32_t> states;
    for (int call = 0; call < 4; ++call) {
        target_->UpdateTargetInfo();
        states.push_back(State());
    }
    // Probe -> spinning up (START) -> spinning up (ready) -> ready -> identified.
    EXPECT_EQ(states, (std::vector<uint32_t>{8, 8, 3, 5}));
    const Image::DeviceInfo info = Info();
    EXPECT_EQ(MediaState(), 12u);
    EXPECT_EQ(uint32_t(info.GetMedia()), 1u);
    EXPECT_TRUE(info.GetSupportsDVDR());
    EXPECT_TRUE(info.GetIsBlank());
    EXPECT_TRUE(info.GetHasTestMode());
    EXPECT_EQ(sink_.GetCapacity(), 2295104u); // free blocks of the blank track
    EXPECT_EQ(info.GetDriveName(), "UnknownDriveName");
    const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
    ASSERT_NE(FirstOf(log, 0x1B), nullptr);
    EXPECT_EQ(FirstOf(log, 0x1B)->cdb[4] & 0x03, 0x01); // start
    EXPECT_EQ(CountOpcode(log, 0xBF), 1u);              // ADP_ID cleared
}

TEST_F(MtFujiTargetTest, TwentyUnansweredPollsFallBackToProbeWithTimeOut) {
    Make(BlankDvdR());
    target_->UpdateTargetInfo(); // 0 -> 8
    target_->UpdateTargetInfo(); // START
    qorvel::QueueFault(0, kFujiTarget, SenseFault(0x00, 0x020401, 100));
    for (int poll = 1; poll < 20; ++poll) {
        target_->UpdateTargetInfo();
        ASSERT_EQ(State(), 8u) << poll;
    }
    target_->UpdateTargetInfo();
    EXPECT_EQ(State(), 0u);
    EXPECT_EQ(MediaState(), 13u);
}

TEST_F(MtFujiTargetTest, ARefusedAdpIdSwitchMakesTheDvdRMediaTwo) {
    Make(BlankDvdR());
    EXPECT_TRUE(target_->UsesADPID());
    qorvel::QueueFault(0, kFujiTarget, SenseFault(0xBF, 0x052400));
    Identify();
    EXPECT_FALSE(target_->UsesADPID());
    EXPECT_EQ(uint32_t(Info().GetMedia()), 2u);
    EXPECT_EQ(MediaState(), 12u);
}

TEST_F(MtFujiTargetTest, WriteProtectionBitsGiveTheirMediaStates) {
    const struct {
        uint8_t bits;
        uint32_t mediaState;
    } rows[] = {{0x04, 2}, {0x02, 3}, {0x06, 2}, {0x01, 4}, {0x08, 1}, {0x00, 12}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.bits));
        qorvel::RecorderConfig config = BlankDvdR();
        config.features = {0x0004, 0x001F, 0x002F};
        config.writeProtection = row.bits;
        qorvel::Reset();
        adapter_ = qorvel::AddAdapter();
        Make(config);
        Info().SetIsBlank(false);
        Info().SetIsErasable(true);
        SetState(3);
        target_->UpdateTargetInfo();
        EXPECT_EQ(State(), 5u);
        EXPECT_EQ(MediaState(), row.mediaState);
        // The protection status decides alone: blank and erasable are left as they were.
        EXPECT_FALSE(Info().GetIsBlank());
        EXPECT_TRUE(Info().GetIsErasable());
        target_.reset();
    }
}

TEST_F(MtFujiTargetTest, CapacitiesByProfile) {
    const struct {
        const char* name;
        uint16_t profile;
        uint8_t discStatus;
        int64_t freeBlocks;
        uint32_t capacityBlocks;
        uint32_t media;
        uint64_t capacity;
    } rows[] = {
        {"blank DVD-R, 0 free", 0x11, 0, 0, 2295104, 1, 2350000},
        {"used CD-R", 0x09, 1, -1, 359849, 8, 359999},
        {"blank CD-R: lead-out 79:59:74", 0x09, 0, -1, 359849, 8, 79 * 4500 + 59 * 75 + 74},
        {"DVD-RAM with last address 0", 0x12, 0, -1, 1, 6, 1218959},
        {"DVD-RAM", 0x12, 0, -1, 1218000, 6, 1217999},
        {"DVD-RW: free + bytes 28-31 of a blank track", 0x14, 0, 1000, 2295104, 3, 1000},
        {"DVD+RW", 0x1A, 0, -1, 2295104, 5, 2298496},
        {"DVD+R", 0x1B, 0, -1, 2295104, 4, 2298496},
        {"DVD-ROM", 0x10, 2, -1, 2295104, 7, 2298496},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        qorvel::Reset();
        adapter_ = qorvel::AddAdapter();
        qorvel::RecorderConfig config = BlankDvdR();
        config.profiles = {0x09, 0x0A, 0x10, 0x11, 0x12, 0x14, 0x1A, 0x1B};
        config.currentProfile = row.profile;
        config.currentProfiles = {row.profile};
        config.discStatus = row.discStatus;
        config.freeBlocks = row.freeBlocks;
        config.capacityBlocks = row.capacityBlocks;
        Make(config);
        SetState(3);
        target_->UpdateTargetInfo();
        EXPECT_EQ(uint32_t(Info().GetMedia()), row.media);
        EXPECT_EQ(sink_.GetCapacity(), row.capacity);
        target_.reset();
    }
}

TEST_F(MtFujiTargetTest, ADriveWithoutWriteSpeedsGetsSpeedFour) {
    qorvel::RecorderConfig config = BlankDvdR();
    config.writeSpeeds.clear();
    config.writePerformance = 0;
    Make(config);
    EXPECT_EQ(EditorArray<Image::SupportedSpeedsEditor>(Info().GetSupportedSpeedsNode()).GetCount(), 0u);
    SetState(3);
    target_->UpdateTargetInfo();
    EXPECT_EQ(Info().GetSpeed(), 4u);
}

TEST_F(MtFujiTargetTest, SpeedsAreListedInTheRecordersOrder) {
    Make(BlankDvdR());
    EditorArray<Image::SupportedSpeedsEditor> speeds(Info().GetSupportedSpeedsNode());
    ASSERT_GT(speeds.GetCount(), 0u);
    const std::vector<int32_t>& listed = target_->GetRecorder().SpeedListA();
    ASSERT_EQ(speeds.GetCount(), listed.size());
    for (uint32_t i = 0; i < speeds.GetCount(); ++i)
        EXPECT_EQ(speeds.GetAt(i).GetSpeed(), uint32_t(listed[i]));
    EXPECT_EQ(Info().GetSpeed(), uint32_t(listed.back()));
}

// TEST UNIT READY answers of the probing states, then what an unusable disc's sense says.
TEST_F(MtFujiTargetTest, ProbeSensesGiveTheirStates) {
    const struct {
        int32_t sense;
        uint32_t state;
        uint32_t nextMediaState; // after the following step when the state is 4; else unused
    } rows[] = {
        {0x023A00, 2, 0}, {0x020401, 6, 0}, {0x020404, 6, 0}, {0x020408, 6, 0},  {0x020400, 0, 0},
        {0x020402, 0, 0}, {0x062800, 8, 0}, {0x062900, 0, 0}, {0x031100, 1, 0},  {0x020600, 4, 5},
        {0x023000, 4, 7}, {0x023001, 4, 7}, {0x023002, 4, 9}, {0x023003, 4, 10}, {0x023005, 4, 11},
    };
    Make(BlankDvdR());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sense);
        SetState(0);
        qorvel::QueueFault(0, kFujiTarget, SenseFault(0x00, row.sense));
        target_->UpdateTargetInfo();
        EXPECT_EQ(State(), row.state);
        EXPECT_EQ(Info().GetSenseCode(), uint32_t(row.sense));
        if (row.state == 4) {
            target_->UpdateTargetInfo();
            EXPECT_EQ(State(), 0u);
            EXPECT_EQ(MediaState(), row.nextMediaState);
        }
    }
}

TEST_F(MtFujiTargetTest, IdentificationErrorsBecomeStates) {
    const struct {
        int32_t sense;
        uint32_t state;
    } rows[] = {{0x023A00, 2}, {0x020600, 4}, {0x023002, 4}, {0x031100, 1}};
    Make(BlankDvdR());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sense);
        SetState(3);
        qorvel::QueueFault(0, kFujiTarget, SenseFault(0x46, row.sense)); // GET CONFIGURATION
        qorvel::QueueFault(0, kFujiTarget, SenseFault(0x46, row.sense));
        qorvel::QueueFault(0, kFujiTarget, SenseFault(0x46, row.sense));
        EXPECT_NO_THROW(target_->UpdateTargetInfo());
        EXPECT_EQ(State(), row.state);
    }
}

TEST_F(MtFujiTargetTest, AShortFeatureDescriptorReadsAsNoTestWrite) {
    qorvel::RecorderConfig config = BlankDvdR();
    config.features = {0x001F};
    config.extraFeatureBytes = {0x00, 0x2F, 0x01, 0x00}; // DVD-R/-RW Write, current, no bytes of its own
    Make(config);
    SetState(3);
    target_->UpdateTargetInfo();
    EXPECT_EQ(State(), 5u);
    EXPECT_FALSE(Info().GetHasTestMode());
    EXPECT_EQ(uint32_t(Info().GetIntest()), 0u);
}

TEST_F(MtFujiTargetTest, AnIdentifiedDiscThatGoesAwayIsProbedAgain) {
    Make(BlankDvdR());
    Identify();
    qorvel::QueueFault(0, kFujiTarget, SenseFault(0x00, 0x062800));
    target_->UpdateTargetInfo();
    EXPECT_EQ(State(), 0u);
    EXPECT_EQ(MediaState(), 0u);
}

TEST_F(MtFujiTargetTest, UsedDiscsOfTheSequentialClass) {
    const struct {
        const char* name;
        uint16_t profile;
        uint8_t discStatus;
        uint32_t mediaState;
        bool erasable;
    } rows[] = {
        {"used DVD-R", 0x11, 1, 6, false},
        {"complete DVD-R", 0x11, 2, 6, false},
        {"used DVD-RW", 0x14, 1, 12, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        qorvel::Reset();
        adapter_ = qorvel::AddAdapter();
        qorvel::RecorderConfig config = BlankDvdR();
        config.currentProfile = row.profile;
        config.currentProfiles = {row.profile};
        config.discStatus = row.discStatus;
        Make(config);
        SetState(3);
        target_->UpdateTargetInfo();
        EXPECT_EQ(MediaState(), row.mediaState);
        EXPECT_EQ(Info().GetIsErasable(), row.erasable);
        EXPECT_FALSE(Info().GetIsBlank());
        target_.reset();
    }
}

// ---- Recording

// The opcodes of the log in order, without the polls of TEST UNIT READY and REQUEST SENSE.
std::vector<uint8_t> OpcodesOf(const std::vector<qorvel::LoggedCommand>& log) {
    std::vector<uint8_t> opcodes;
    for (const qorvel::LoggedCommand& command : log) {
        if (command.cdb.empty() || command.cdb[0] == 0x00 || command.cdb[0] == 0x03) continue;
        opcodes.push_back(command.cdb[0]);
    }
    return opcodes;
}

// Index of the first opcode in the list (the size when absent).
size_t IndexOf(const std::vector<uint8_t>& opcodes, uint8_t opcode) {
    size_t i = 0;
    while (i < opcodes.size() && opcodes[i] != opcode) ++i;
    return i;
}

std::vector<uint8_t> StructureBytes(const qorvel::RecorderState& state, uint8_t format) {
    for (const qorvel::SentStructure& sent : state.structures)
        if (sent.format == format) return sent.bytes;
    return {};
}

TEST_F(MtFujiTargetTest, RecordsABlankDvdRLikeTheImageFile) {
    Make(BlankDvdR());
    const std::vector<uint8_t> image = Pattern(300 * 2048, 7);
    Record(image);

    const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
    const std::vector<uint8_t> opcodes = OpcodesOf(log);
    // Mode page 5, time stamp, reservation, the data, the flush that closes the disc.
    const size_t select = IndexOf(opcodes, 0x55), send = IndexOf(opcodes, 0xBF),
                 reserve = IndexOf(opcodes, 0x53), write = IndexOf(opcodes, 0x2A),
                 sync = IndexOf(opcodes, 0x35);
    EXPECT_LT(select, send);
    EXPECT_LT(send, reserve);
    EXPECT_LT(reserve, write);
    EXPECT_LT(write, sync);
    EXPECT_LT(sync, opcodes.size());
    const qorvel::LoggedCommand* reserved = FirstOf(log, 0x53);
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(Hex(reserved->cdb), "53 00 00 00 00 00 00 01 2C 00"); // 300 blocks
    const qorvel::LoggedCommand* page = FirstOf(log, 0x55);
    ASSERT_NE(page, nullptr);
    ASSERT_GE(page->dataOut.size(), 11u);
    EXPECT_EQ(page->dataOut[8] & 0x3F, 0x05);
    EXPECT_EQ(page->dataOut[10], 0x42); // BUFE, session at once

    const qorvel::RecorderState state = Recorder();
    EXPECT_EQ(state.discStatus, 2); // complete
    EXPECT_EQ(state.blocksWritten, 300);
    EXPECT_FALSE(state.removalPrevented);
    EXPECT_TRUE(state.trayOpen); // ejected
    const std::vector<uint8_t> stamp = StructureBytes(state, 0x0F);
    // The current UTC time as YYYYMMDDhhmmss in bytes 8 to 21.
    ASSERT_EQ(stamp.size(), 22u);
    const std::string digits(stamp.begin() + 8, stamp.end());
    std::tm sent{};
    ASSERT_NE(strptime(digits.c_str(), "%Y%m%d%H%M%S", &sent), nullptr) << digits;
    EXPECT_LE(std::llabs(static_cast<long long>(timegm(&sent) - std::time(nullptr))), 120) << digits;

    // The same bytes through the image-file target; cmp compares the disc with the file.
    const std::string file = FileImage(image, kFujiRing);
    const std::string command =
        "cmp -n " + std::to_string(image.size()) + " '" + file + "' '" + MediumPath("recorder-0-1.img") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(MtFujiTargetTest, TestWriteAndTimeStampSwitches) {
    Make(BlankDvdR());
    SupportFile("skip_dvd_timestamp");
    Record(Pattern(40 * 2048, 3), 2048, 1);
    const qorvel::RecorderState state = Recorder();
    EXPECT_EQ(state.writeParametersPage[2], 0x52); // BUFE, test write, session at once
    EXPECT_EQ(state.blocksWritten, 0);
    EXPECT_EQ(state.testBlocksWritten, 40);
    EXPECT_TRUE(StructureBytes(state, 0x0F).empty());
}

TEST_F(MtFujiTargetTest, AdpIdCoversItsRegion) {
    Make(BlankDvdR());
    target_->SetADPIDStart(100);
    target_->SetADPIDSectorCount(50);
    Record(Pattern(200 * 2048, 5));
    std::vector<std::pair<uint32_t, uint8_t>> switches; // (block reached, byte 4)
    for (const qorvel::SentStructure& sent : Recorder().structures)
        if (sent.format == 0x05 && sent.bytes.size() > 4) switches.emplace_back(sent.atBlock, sent.bytes[4]);
    // Cleared by the preroll, set at byte 204,800, cleared at byte 307,200.
    EXPECT_EQ(switches, (std::vector<std::pair<uint32_t, uint8_t>>{{0, 0x00}, {100, 0x04}, {150, 0x00}}));
    EXPECT_EQ(Recorder().discStatus, 2);
}

TEST_F(MtFujiTargetTest, SectorHeadersAreStrippedAfterConfirmation) {
    Make(BlankDvdR());
    std::vector<uint8_t> image;
    std::vector<uint8_t> payloads;
    for (uint32_t sector = 0; sector < 20; ++sector) {
        const std::vector<uint8_t> header(6, uint8_t(0xE0 + sector));
        const std::vector<uint8_t> payload = Pattern(2048, sector + 1);
        image.insert(image.end(), header.begin(), header.end());
        image.insert(image.end(), payload.begin(), payload.end());
        payloads.insert(payloads.end(), payload.begin(), payload.end());
    }
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    Record(image, 2054);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text,
              "This Image has sector headers. Hit OK if you would like to continue "
              "with the record with the sector headers removed. ");
    EXPECT_EQ(Recorder().blocksWritten, 20);
    EXPECT_EQ(DiscBytes(payloads.size()), payloads);
}

TEST_F(MtFujiTargetTest, DecliningTheHeaderStrippingCancels) {
    Make(BlankDvdR());
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    const KV_X error = Raised([&] { target_->BeginImage(2054 * 10, 0, 2054); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), -19012);
    EXPECT_EQ(CountOpcode(qorvel::GetCommandLog(), 0x2A), 0u);
}

TEST_F(MtFujiTargetTest, AnImageOfPartSectorsFailsBeforeAnyCommand) {
    Make(BlankDvdR());
    const KV_X error = Raised([&] { target_->BeginImage(2048 * 10 + 1000, 0, 2048); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), -27207);
    EXPECT_TRUE(qorvel::GetCommandLog().empty());
}

TEST_F(MtFujiTargetTest, AUsedDvdRwIsErasedAfterAQuestion) {
    for (const bool eraseDisk : {false, true}) {
        SCOPED_TRACE(eraseDisk);
        qorvel::Reset();
        adapter_ = qorvel::AddAdapter();
        win32::ResetMessageBoxes();
        qorvel::RecorderConfig config = BlankDvdR();
        config.currentProfile = 0x14;
        config.currentProfiles = {0x14};
        config.discStatus = 1;
        Make(config);
        Info().SetEraseDisk(eraseDisk);
        if (!eraseDisk) win32::QueueMessageBoxAnswer(win32::kIdYes);
        Record(Pattern(30 * 2048, 9));
        const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
        const qorvel::LoggedCommand* blank = FirstOf(log, 0xA1);
        ASSERT_NE(blank, nullptr);
        EXPECT_EQ(blank->cdb[1], 0x11); // minimal blank, immediate
        EXPECT_EQ(CountOpcode(log, 0xA1), 1u);
        if (eraseDisk) {
            EXPECT_TRUE(win32::MessageBoxCalls().empty());
        } else {
            ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
            EXPECT_EQ(win32::MessageBoxCalls()[0].text,
                      "This disc is not blank.  Are you sure you want to erase everything on it? ");
        }
        EXPECT_EQ(Recorder().discStatus, 2);
        EXPECT_EQ(Recorder().blocksWritten, 30);
        target_.reset();
    }
}

TEST_F(MtFujiTargetTest, AUsedDvdRIsRefusedWithAPrompt) {
    qorvel::RecorderConfig config = BlankDvdR();
    config.discStatus = 1;
    Make(config);
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    const KV_X error = Raised([&] { target_->BeginImage(2048 * 10, 0, 2048); });
    EXPECT_EQ(error.GetError(), -19012);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text, "Disc is not a blank DVD-R ");
    EXPECT_TRUE(Recorder().trayOpen); // ejected before the prompt
    EXPECT_FALSE(Recorder().removalPrevented);
    EXPECT_EQ(CountOpcode(qorvel::GetCommandLog(), 0xA1), 0u);
}

// A blank track that reports no free blocks is no blank disc: a DVD-R that cannot be erased is refused.
TEST_F(MtFujiTargetTest, ZeroFreeBlocksRefuseTheDvdR) {
    qorvel::RecorderConfig config = BlankDvdR();
    config.freeBlocks = 0;
    Make(config);
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    const KV_X error = Raised([&] { target_->BeginImage(2048 * 10, 0, 2048); });
    EXPECT_EQ(error.GetError(), -19012);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text, "Disc is not a blank DVD-R ");
    EXPECT_EQ(CountOpcode(qorvel::GetCommandLog(), 0x2A), 0u);
}

TEST_F(MtFujiTargetTest, DontEjectOnCompletionKeepsTheDisc) {
    Make(BlankDvdR());
    Info().SetDontEjectOnCompletion(true);
    Record(Pattern(10 * 2048, 4));
    EXPECT_FALSE(Recorder().trayOpen);
    EXPECT_EQ(Recorder().discStatus, 2);
}

TEST_F(MtFujiTargetTest, DvdPlusRwFormatByBackgroundStatusAndMarkers) {
    const struct {
        uint8_t status;
        const char* marker;
        int formats;
        uint32_t restart;
    } rows[] = {
        {0, nullptr, 1, 0}, {1, nullptr, 1, 1}, {1, "unforce.format", 0, 0}, {1, "format.from.start", 1, 0},
        {2, nullptr, 0, 0}, {3, nullptr, 0, 0}, {3, "force.format", 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.status) + (row.marker != nullptr ? row.marker : ""));
        qorvel::Reset();
        adapter_ = qorvel::AddAdapter();
        for (const char* marker : {"unforce.format", "format.from.start", "force.format"})
            std::filesystem::remove(top_ / "app" / marker);
        if (row.marker != nullptr) SupportFile(row.marker);
        ReleaseAppSpec();
        qorvel::RecorderConfig config = BlankDvdR();
        config.profiles = {0x1A, 0x10};
        config.currentProfile = 0x1A;
        config.currentProfiles = {0x1A};
        config.sequential = false;
        config.features = {0x001F, 0x0023};
        config.backgroundFormat = row.status;
        config.formatCapacities = {2295104};
        Make(config);
        Info().SetEraseDisk(true);
        target_->BeginImage(2048 * 10, 0, 2048);
        const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
        ASSERT_EQ(CountOpcode(log, 0x04), size_t(row.formats));
        if (row.formats != 0) {
            const qorvel::LoggedCommand* format = FirstOf(log, 0x04);
            ASSERT_EQ(format->dataOut.size(), 12u);
            EXPECT_EQ(format->dataOut[1], 0x82);
            EXPECT_EQ(Hex({format->dataOut.begin() + 4, format->dataOut.end()}),
                      "00 23 05 40 98 00 00 0" + std::to_string(row.restart));
        }
        target_.reset();
    }
}

// A disc that cannot hold the whole image is refused before anything is written, naming both sizes:
// no question, no recording cut short at the disc's end (whose file system would end past its last
// block), no block written.
TEST_F(MtFujiTargetTest, ATooSmallDiscIsRefusedBeforeAnythingIsWritten) {
    qorvel::RecorderConfig config = BlankDvdR();
    config.freeBlocks = 100;
    Make(config);
    const KV_X error = Raised([&] { target_->BeginImage(150 * 2048, 0, 2048); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), -27804);
    EXPECT_NE(std::string(error.what())
                  .find("Insufficient Space (DVDErr, -27804): the image takes 150 sectors "
                        "of 2048 bytes; the disc in "),
              std::string::npos)
        << error.what();
    EXPECT_NE(std::string(error.what()).find(" holds 100"), std::string::npos) << error.what();
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    EXPECT_EQ(Recorder().blocksWritten, 0);
    for (const qorvel::LoggedCommand& command : qorvel::GetCommandLog()) EXPECT_NE(command.cdb[0], 0x2A);
}

TEST_F(MtFujiTargetTest, AnIncompleteDiscIsAnError) {
    Make(BlankDvdR());
    qorvel::QueueFault(0, kFujiTarget,
                       SenseFault(0x35, 0x052400)); // the flush is refused, the disc stays open
    const KV_X error = Raised([&] { Record(Pattern(20 * 2048, 2)); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), -9983);
    EXPECT_EQ(Recorder().discStatus, 1);
}

TEST_F(MtFujiTargetTest, FinalizeAfterNothingWrittenOnlyUnlocksAndEjects) {
    Make(BlankDvdR());
    target_->BeginImage(2048 * 10, 0, 2048);
    EXPECT_TRUE(Recorder().removalPrevented);
    qorvel::ClearCommandLog();
    target_->Finalize();
    const std::vector<uint8_t> opcodes = OpcodesOf(qorvel::GetCommandLog());
    EXPECT_EQ(opcodes, (std::vector<uint8_t>{0x1E, 0x1B}));
    EXPECT_TRUE(Recorder().trayOpen);
    EXPECT_FALSE(Recorder().removalPrevented);
    qorvel::ClearCommandLog();
    target_->Finalize(); // finalized: nothing more
    EXPECT_TRUE(qorvel::GetCommandLog().empty());
}

TEST_F(MtFujiTargetTest, ACdRIsWrittenTrackAtOnceAndClosed) {
    qorvel::RecorderConfig config = BlankDvdR();
    config.profiles = {0x09, 0x0A};
    config.currentProfile = 0x09;
    config.currentProfiles = {0x09};
    config.features = {0x002D, 0x002E};
    config.capacityBlocks = 359849;
    Make(config);
    target_->BeginImage(20 * 2048, 0, 2048);
    target_->Preroll(0, 4);
    const std::vector<uint8_t> image = Pattern(20 * 2048, 13);
    uint32_t written = 0;
    ASSERT_EQ(target_->GetStream()->Write(image.data(), uint32_t(image.size()), &written), 0);
    target_->EndImage();
    const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
    const qorvel::LoggedCommand* speed = FirstOf(log, 0xBB);
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(Hex(speed->cdb).substr(0, 17), "BB 00 FF FF 02 C2"); // 4 x 176.5 kB/s
    const qorvel::RecorderState state = Recorder();
    EXPECT_EQ(state.writeParametersPage[2], 0x41);        // BUFE, track at once
    EXPECT_EQ(state.writeParametersPage[3] & 0x0F, 0x04); // data track
    EXPECT_EQ(state.writeParametersPage[4], 0x08);        // mode 1
    EXPECT_EQ(CountOpcode(log, 0x53), 0u);                // no reservation
    EXPECT_EQ(CountOpcode(log, 0xBF), 0u);                // no DVD structures
    const qorvel::LoggedCommand* close = FirstOf(log, 0x5B);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(Hex(close->cdb), "5B 01 02 00 00 01 00 00 00 00");
    EXPECT_EQ(state.discStatus, 2);
    EXPECT_EQ(DiscBytes(image.size()), image);
}

TEST_F(MtFujiTargetTest, AbortFlushesClosesUnlocksAndEjects) {
    Make(BlankDvdR());
    target_->BeginImage(100 * 2048, 0, 2048);
    target_->Preroll(0, 0);
    const std::vector<uint8_t> part = Pattern(30 * 2048, 17);
    uint32_t written = 0;
    ASSERT_EQ(target_->GetStream()->Write(part.data(), uint32_t(part.size()), &written), 0);
    qorvel::ClearCommandLog();
    target_->Abort();
    const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
    const std::vector<uint8_t> opcodes = OpcodesOf(log);
    EXPECT_LT(IndexOf(opcodes, 0x35), IndexOf(opcodes, 0x5B));
    ASSERT_NE(FirstOf(log, 0x5B), nullptr);
    EXPECT_EQ(Hex(FirstOf(log, 0x5B)->cdb), "5B 01 02 00 00 01 00 00 00 00");
    EXPECT_TRUE(Recorder().trayOpen);
    EXPECT_FALSE(Recorder().removalPrevented);
    EXPECT_EQ(Recorder().blocksWritten, 30); // what the ring held reached the disc
}

TEST_F(MtFujiTargetTest, EraseAndFormatOnlyWhereTheyApply) {
    const struct {
        uint16_t profile;
        bool erases;
        bool formats;
    } rows[] = {{0x14, true, false}, {0x11, true, false}, {0x1A, false, true}, {0x1B, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.profile);
        qorvel::Reset();
        adapter_ = qorvel::AddAdapter();
        qorvel::RecorderConfig config = BlankDvdR();
        config.profiles = {0x11, 0x14, 0x1A, 0x1B};
        config.currentProfile = row.profile;
        config.currentProfiles = {row.profile};
        Make(config);
        SetState(0);
        Identify();
        qorvel::ClearCommandLog();
        EXPECT_EQ(target_->EraseDisc(), row.erases);
        EXPECT_EQ(target_->FormatDisc(), row.formats);
        const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
        EXPECT_EQ(CountOpcode(log, 0xA1), row.erases ? 1u : 0u);
        if (row.erases && FirstOf(log, 0xA1) != nullptr) {
            EXPECT_EQ(FirstOf(log, 0xA1)->cdb[1], 0x11);
        }
        EXPECT_EQ(CountOpcode(log, 0x04), row.formats ? 1u : 0u);
        if (row.formats) {
            EXPECT_EQ(Hex({FirstOf(log, 0x04)->dataOut.begin() + 8, FirstOf(log, 0x04)->dataOut.end()}),
                      "98 00 00 01"); // type 26, restart
        }
        EXPECT_TRUE(target_->EjectDisc());
        EXPECT_TRUE(Recorder().trayOpen);
        target_.reset();
    }
}

// Waits counted, none of them taken: the target's between polls (SleepMs) and the recorder layer's
// pauses after commands.
uint32_t gFujiPollWaits = 0;
uint32_t gFujiCommandPauses = 0;
void CountFujiPollWait(uint32_t) {
    ++gFujiPollWaits;
}
void CountFujiCommandPause(uint32_t) {
    ++gFujiCommandPauses;
}

// A drive the recording module lists as virtual (a simulated one) answers at once: the target polls it
// without waiting and the recorder pauses after no command, while a real drive's polls and commands
// are paced. Both end the operation after the same answers.
TEST_F(MtFujiTargetTest, AVirtualDriveIsPolledWithoutWaits) {
    SetSleepFunction(&CountFujiPollWait); // restored by TearDown
    mt_fuji_recorder::SetPauseFunction(&CountFujiCommandPause);
    for (const int target : {1, 2}) {
        const bool isVirtual = target == 2;
        SCOPED_TRACE(isVirtual);
        qorvel::RecorderConfig config = BlankDvdR();
        config.info.virtualAnswer = isVirtual ? 1 : 0;
        AddRecorder(target, config);
        std::unique_ptr<block_device::device> device = block_device::device::OpenDevice(Address(target));
        MtFujiTarget fuji(sink_, *device, nullptr, kFujiRing);
        gFujiPollWaits = 0;
        gFujiCommandPauses = 0;
        qorvel::ClearCommandLog();
        qorvel::QueueFault(0, target, SenseFault(0x00, 0x020407, 3));
        fuji.WaitWhileBusy(1000, false, 120);
        EXPECT_EQ(gFujiPollWaits, isVirtual ? 0u : 3u);
        EXPECT_EQ(CountOpcode(qorvel::GetCommandLog(), 0x00), 4u);
        // In a recording cycle every command but a write is followed by a pause.
        mt_fuji_recorder::BeginDVDCycle();
        uint8_t page[64] = {};
        fuji.GetRecorder().ModeSense(0x05, page, sizeof page);
        mt_fuji_recorder::EndDVDCycle();
        EXPECT_EQ(gFujiCommandPauses, isVirtual ? 0u : 1u);
    }
}

// A drive that stays not ready is given up after the recorder layer's wait limit: no hang.
TEST_F(MtFujiTargetTest, EndlessNotReadyEndsAtTheWaitLimit) {
    Make(BlankDvdR());
    mt_fuji_recorder::SetRetryWaitLimit(5000); // restored by TearDown
    qorvel::QueueFault(0, kFujiTarget, SenseFault(0x00, 0x020407, 100000));
    bool thrown = false;
    try {
        target_->WaitWhileBusy(1000, false, 120);
    } catch (int32_t sense) {
        thrown = true;
        EXPECT_EQ(sense, 0x020407);
    }
    EXPECT_TRUE(thrown);
    // BeginImage: the becoming-ready disc wait ends in the retry prompt; Cancel ends the build.
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    const KV_X error = Raised([&] { target_->BeginImage(2048 * 10, 0, 2048); });
    EXPECT_EQ(error.GetError(), -19012);
    EXPECT_EQ(win32::MessageBoxCalls().size(), 1u);
}

// The disc waits of BeginImage: what each TEST UNIT READY answer leads to; Cancel ends the build.
TEST_F(MtFujiTargetTest, DiscWaitSensesAskOrPrompt) {
    const struct {
        int32_t sense;
        int times;
        const char* text;
    } rows[] = {
        {0x023A00, 251, "Insert a blank disc, then click OK."},
        {0x020600, 1, "The disc is probably upside down.  Please turn it over, then click OK."},
        {0x023000, 1, "Recorder cannot record on this kind of disc."},
        {0x023001, 1, "Recorder does not recognize this disc format."},
        {0x023002, 1, "Recorder cannot record on this kind of disc format."},
        {0x023003, 1, "Recorder cannot record on a cleaning cartridge."},
        {0x023005, 1, "A media error has occured. Please correct the problem and hit OK"},
        {0x020400, 1, "A media error has occured. Please correct the problem and hit OK"},
        {0x031100, 1, "A media error has occured. Please correct the problem and hit OK"},
    };
    Make(BlankDvdR());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sense);
        win32::ResetMessageBoxes();
        qorvel::QueueFault(0, kFujiTarget, SenseFault(0x00, row.sense, row.times));
        const KV_X error = Raised([&] { target_->BeginImage(2048 * 10, 0, 2048); });
        EXPECT_EQ(error.GetError(), -19012);
        ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
        EXPECT_EQ(win32::MessageBoxCalls()[0].text.rfind(row.text, 0), 0u)
            << win32::MessageBoxCalls()[0].text;
        qorvel::Reset();
        adapter_ = qorvel::AddAdapter();
        target_.reset();
        Make(BlankDvdR());
    }
}

} // namespace
