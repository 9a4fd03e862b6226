// Tests of the feature reader, the vendor speed lists, the write-speed list fill and the drive table,
// over the simulated recorder and over byte arrays.
#include "dvd/platform/devices/FeatureSet.h"

#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using block_device::feature;
using block_device::feature_set;
using block_device::profile_list_feature;
using block_device::wrenmoor_recorder;
using devicetest::DeviceTestSim;

// The code is big-endian in bytes 0 and 1. In byte 2, bit 0 is current, bit 1 is persistent and
// the version starts at bit 2: 0x0B is 1011 in binary, giving version 2 with both flags set.
TEST(FeatureTest, HeaderFieldsOfADescriptor) {
    struct Case {
        uint8_t bytes[4];
        uint16_t code;
        int32_t version;
        bool persistent, current;
    };
    const Case cases[] = {
        {{0x00, 0x2F, 0x0B, 0x04}, 0x002F, 2, true, true},
        {{0x00, 0x1F, 0x1C, 0x04}, 0x001F, 7, false, false},
        {{0xFF, 0xDE, 0x21, 0x00}, 0xFFDE, 0, false, true}, // version bits above three are not read
        {{0x01, 0x02, 0x02, 0x08}, 0x0102, 0, true, false},
    };
    for (const Case& c : cases) {
        const feature descriptor(c.bytes);
        EXPECT_EQ(descriptor.GetCode(), c.code);
        EXPECT_EQ(descriptor.GetVersion(), c.version) << c.code;
        EXPECT_EQ(descriptor.IsPersistent(), c.persistent) << c.code;
        EXPECT_EQ(descriptor.IsCurrent(), c.current) << c.code;
        // Compares addresses, not contents: the descriptor points into the caller's bytes, so
        // those must outlive it.
        EXPECT_EQ(descriptor.GetData(), c.bytes);
    }
}

// The length byte 0x0A counts what follows the four-byte header. Two descriptors use 8 of the 10
// bytes and the remaining 2 are ignored. Bit 0 of a descriptor's third byte flags the profile as
// current.
TEST(FeatureTest, ProfileListHoldsFourByteDescriptors) {
    const uint8_t bytes[] = {0x00, 0x00, 0x03, 0x0A, 0x00, 0x11, 0x01,
                             0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00};
    const profile_list_feature profiles(bytes);
    ASSERT_EQ(profiles.GetProfileCount(), 2); // 10 / 4
    EXPECT_EQ(profiles.GetProfile(0), 0x0011);
    EXPECT_TRUE(profiles.IsProfileCurrent(0));
    EXPECT_EQ(profiles.GetProfile(1), 0x0014);
    EXPECT_FALSE(profiles.IsProfileCurrent(1));
}

// The vendor feature's answer: 20 bytes, list 1, list 2.
std::vector<uint8_t> WrenmoorAnswer(const std::vector<std::vector<uint8_t>>& lists) {
    // The 20 leading bytes stay zero, and the lists follow without a gap. A list is a two-byte
    // count and then four bytes per speed, so the start of list 2 depends on the count of list 1.
    std::vector<uint8_t> answer(20, 0);
    for (const auto& list : lists) answer.insert(answer.end(), list.begin(), list.end());
    return answer;
}

// An entry is two bytes of rotation control and two bytes of speed in kB/s, all big-endian.
// Control 0 is uncontrolled, while the values 1, 2 and 3 used here count as controlled.
TEST(WrenmoorRecorderTest, ListsOfSpeedsWithRotationControl) {
    const std::vector<uint8_t> answer = WrenmoorAnswer({
        {0x00, 0x03, 0x00, 0x01, 0x1B, 0x80, 0x00, 0x00, 0x0B, 0x00, 0x00, 0x02, 0x05, 0x80},
        {0x00, 0x02, 0x00, 0x00, 0x2B, 0x48, 0x00, 0x03, 0x15, 0xA4},
    });
    const wrenmoor_recorder parser(answer.data(), uint32_t(answer.size()));
    using Filter = wrenmoor_recorder::rotation_filter;
    struct Case {
        bool second, raw;
        Filter filter;
        std::vector<int32_t> speeds;
    };
    // Without raw, speeds are divided by 176 and truncated: 0x1B80 is 7040 and gives 40, while
    // 11080 gives 62 (62.95) and 5540 gives 31.
    const Case cases[] = {
        {false, false, Filter::all, {40, 16, 8}},    {false, true, Filter::all, {7040, 2816, 1408}},
        {false, false, Filter::controlled, {40, 8}}, {false, false, Filter::uncontrolled, {16}},
        {true, true, Filter::all, {11080, 5540}},    {true, false, Filter::all, {62, 31}},
        {true, true, Filter::uncontrolled, {11080}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> out = {99}; // cleared first
        if (c.second)
            parser.ParseList2(out, c.raw, c.filter);
        else
            parser.ParseList1(out, c.raw, c.filter);
        EXPECT_EQ(out, c.speeds) << c.second << c.raw << int(c.filter);
    }
}

// A count is only a claim. Parsing stops at the last whole entry within the answer, whatever the
// count says.
TEST(WrenmoorRecorderTest, CountsAreBoundedByTheAnswer) {
    struct Case {
        const char* name;
        std::vector<uint8_t> answer;
        std::vector<int32_t> list1, list2;
    };
    // In the first case with speeds, the count is 65535 but only one whole entry follows, 0x06E0
    // or 1760 kB/s, which is 10 times 176. The three bytes after it are no full entry and are
    // dropped, and no list 2 can follow. In the next case list 2 claims five entries and holds
    // one.
    const Case cases[] = {
        {"empty", {}, {}, {}},
        {"no list", std::vector<uint8_t>(20, 0), {}, {}},
        {"half a count", std::vector<uint8_t>(21, 0), {}, {}},
        {"list 1 count past the end",
         WrenmoorAnswer({{0xFF, 0xFF, 0x00, 0x00, 0x06, 0xE0, 0x00, 0x00, 0x0D}}),
         {10},
         {}},
        {"list 2 count past the end",
         WrenmoorAnswer({{0x00, 0x01, 0x00, 0x00, 0x06, 0xE0, 0x00, 0x05, 0x00, 0x00, 0x2B, 0x48}}),
         {10},
         {11080}},
        {"no list 2", WrenmoorAnswer({{0x00, 0x01, 0x00, 0x00, 0x06, 0xE0}}), {10}, {}},
    };
    for (const Case& c : cases) {
        // An empty answer is passed as a null pointer with size 0, and both lists must then come
        // out empty.
        const wrenmoor_recorder parser(c.answer.empty() ? nullptr : c.answer.data(),
                                       uint32_t(c.answer.size()));
        std::vector<int32_t> list1, list2;
        parser.ParseList1(list1, false);
        parser.ParseList2(list2, true);
        EXPECT_EQ(list1, c.list1) << c.name;
        EXPECT_EQ(list2, c.list2) << c.name;
    }
}

// Fixture for the tests that need a recorder object or an address on the simulated adapter. The
// recorder's static hooks and state are set up and cleared around each test, as they outlast the
// recorder object.
class FeatureSetTest : public DeviceTestSim {
protected:
    static constexpr int kTarget = 1;

    void SetUp() override {
        DeviceTestSim::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        mt_fuji_recorder::ResetRecordingState();
        mt_fuji_recorder::SetPauseFunction(&NoPause);
        mt_fuji_recorder::SetSleepFunction(&NoPause);
    }
    void TearDown() override {
        // The recorder is destroyed first, while the hooks and the base fixture it was made under
        // are still in place.
        recorder_.reset();
        mt_fuji_recorder::SetPauseFunction(nullptr);
        mt_fuji_recorder::SetSleepFunction(nullptr);
        mt_fuji_recorder::ResetRecordingState();
        DeviceTestSim::TearDown();
    }

    // Adds a simulated drive with this configuration and builds the recorder for it. A second call
    // destroys the former recorder, so a reference from an earlier call must not be used after it.
    mt_fuji_recorder& MakeRecorder(qorvel::RecorderConfig config = {}) {
        AddRecorder(kTarget, config);
        // All zero, so the recorder is built without any vendor or product text.
        const uint8_t inquiry[block_device::kInquiryBytes] = {};
        recorder_ = std::make_unique<mt_fuji_recorder>(Address(kTarget), inquiry);
        // Drops whatever was logged so far, so that index 0 of the log is the first command the
        // test itself causes.
        qorvel::ClearCommandLog();
        return *recorder_;
    }

    std::unique_ptr<mt_fuji_recorder> recorder_;
};

TEST_F(FeatureSetTest, ReadAsksTheHeaderThenTheWholeAnswer) {
    mt_fuji_recorder& recorder = MakeRecorder();
    feature_set features(&recorder);
    EXPECT_TRUE(features.empty());
    // The arguments are the request type and the starting feature, which go to byte 1 and bytes 2
    // to 3 of the command. Bytes 7 and 8 carry the allocation length, 8 for the first command and
    // 0x18 for the second.
    EXPECT_EQ(features.Read(0, 0), 0);
    // Header 8 and the profile list of three profiles: 4 + 12 bytes; 24 in all.
    EXPECT_EQ(CdbsOf(qorvel::GetCommandLog()),
              (std::vector<std::string>{"46 00 00 00 00 00 00 00 08 00", "46 00 00 00 00 00 00 00 18 00"}));
    ASSERT_EQ(features.size(), 1u);
    ASSERT_EQ(features.count(0), 1u);
    const profile_list_feature profiles(features.at(0).GetData());
    ASSERT_EQ(profiles.GetProfileCount(), 3);
    EXPECT_EQ(profiles.GetProfile(0), 0x0011);
    EXPECT_EQ(profiles.GetProfile(1), 0x0014);
    EXPECT_EQ(profiles.GetProfile(2), 0x0010);
    EXPECT_EQ(features.GetCurrentProfile(), 0x0011);
    EXPECT_TRUE(features.at(0).IsPersistent());
    EXPECT_TRUE(features.at(0).IsCurrent());
}

// Both descriptors have code 0x23, and they differ in version (0x08 >> 2 is 2, 0x0C >> 2 is 3) and
// in data. The set keeps one entry per code, so with the profile list its size is 2.
TEST_F(FeatureSetTest, LaterDescriptorOfACodeReplacesTheEarlier) {
    qorvel::RecorderConfig config;
    config.extraFeatureBytes = {0x00, 0x23, 0x08, 0x04, 0xAA, 0xAA, 0xAA, 0xAA,
                                0x00, 0x23, 0x0C, 0x04, 0xBB, 0xBB, 0xBB, 0xBB};
    mt_fuji_recorder& recorder = MakeRecorder(config);
    feature_set features(&recorder);
    features.Read(0, 0);
    ASSERT_EQ(features.count(0x23), 1u);
    EXPECT_EQ(features.at(0x23).GetVersion(), 3);
    EXPECT_EQ(features.at(0x23).GetData()[4], 0xBB);
    EXPECT_EQ(features.size(), 2u);
}

// Feature 0x24 is complete with no data and must be kept. Feature 0x25 then claims 8 bytes where 4
// follow, claims 255 where none follow, or breaks off inside its own header, and must not appear.
TEST_F(FeatureSetTest, DescriptorRunningPastTheAnswerEndsTheWalk) {
    const std::vector<std::vector<uint8_t>> cases = {
        {0x00, 0x24, 0x01, 0x00, 0x00, 0x25, 0x01, 0x08, 0x11, 0x22, 0x33, 0x44},
        {0x00, 0x24, 0x01, 0x00, 0x00, 0x25, 0x01, 0xFF},
        {0x00, 0x24, 0x01, 0x00, 0x00, 0x25, 0x01}, // half a header
        {0x00, 0x24, 0x01, 0x00, 0x00},
    };
    for (const std::vector<uint8_t>& extra : cases) {
        // The former turn left a drive on the same target, so the simulator starts afresh.
        // adapter_ has to be renewed before MakeRecorder, which places the new drive on it.
        qorvel::Reset();
        adapter_ = qorvel::AddAdapter();
        qorvel::RecorderConfig config;
        config.extraFeatureBytes = extra;
        mt_fuji_recorder& recorder = MakeRecorder(config);
        feature_set features(&recorder);
        features.Read(0, 0);
        EXPECT_EQ(features.count(0x24), 1u) << extra.size();
        EXPECT_EQ(features.count(0x25), 0u) << extra.size();
        // The profile list and 0x24: what was read before the bad descriptor stays in the set.
        EXPECT_EQ(features.size(), 2u) << extra.size();
    }
}

TEST_F(FeatureSetTest, AnswerWithoutDescriptorsRaises) {
    qorvel::RecorderConfig config;
    // Without profiles the drive's answer has no descriptor to offer, which Read treats as an
    // error and not as an empty set.
    config.profiles.clear();
    mt_fuji_recorder& recorder = MakeRecorder(config);
    feature_set features(&recorder);
    try {
        features.Read(0, 0);
        // Reached only if Read returns normally.
        ADD_FAILURE() << "no exception";
    } catch (const block_device::io_exception& error) {
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_EQ(error.GetError(), -9979);
    }
    // The header alone shows that nothing follows, so the second, longer read is never sent.
    EXPECT_EQ(qorvel::GetCommandLog().size(), 1u);
}

TEST_F(FeatureSetTest, DriveWithoutConfigurationRaisesItsCode) {
    qorvel::RecorderConfig config;
    config.answersMmc = false;
    mt_fuji_recorder& recorder = MakeRecorder(config);
    feature_set features(&recorder);
    debugcapture::Start();
    try {
        features.Read(0, 0);
        ADD_FAILURE() << "no exception";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetDomain(), kDomainOS);
        // The code packs the sense as key, ASC and ASCQ: 05, 20, 00 is an illegal request with an
        // invalid operation code.
        EXPECT_EQ(error.GetError(), 0x052000);
    }
    debugcapture::Take();
}

// The list is consulted only when the header's current profile is 0. The last flagged entry in
// list order then wins, and with none flagged the result stays 0.
TEST_F(FeatureSetTest, CurrentProfileFromTheListWhenTheHeaderHasNone) {
    struct Case {
        uint16_t headerProfile;
        std::vector<uint16_t> current;
        uint16_t resolved;
    };
    const Case cases[] = {
        {0x0000, {0x0011, 0x0014}, 0x0014}, // the later one wins
        {0x0000, {0x0014, 0x0011}, 0x0014}, // list order decides, not the order flagged
        {0x0000, {0x0010}, 0x0010},         {0x0000, {}, 0x0000},
        {0x0011, {0x0014}, 0x0011}, // the header's profile stands
    };
    for (const Case& c : cases) {
        qorvel::Reset();
        adapter_ = qorvel::AddAdapter();
        qorvel::RecorderConfig config;
        config.currentProfile = c.headerProfile;
        // 0x0014 stands last in the list, so it wins over 0x0011 whichever way round the two are
        // flagged.
        config.profiles = {0x0011, 0x0010, 0x0014};
        config.currentProfiles = c.current;
        mt_fuji_recorder& recorder = MakeRecorder(config);
        feature_set features(&recorder);
        features.Read(0, 0);
        EXPECT_EQ(features.GetCurrentProfile(), c.resolved) << c.headerProfile << " " << c.current.size();
    }
}

// Before any Read the profile is 0. A value set by hand is returned as it is, with no drive access
// and no check against a profile list.
TEST_F(FeatureSetTest, SetCurrentProfileIsWhatGetAnswers) {
    mt_fuji_recorder& recorder = MakeRecorder();
    feature_set features(&recorder);
    EXPECT_EQ(features.GetCurrentProfile(), 0);
    features.SetCurrentProfile(0x1234);
    EXPECT_EQ(features.GetCurrentProfile(), 0x1234);
}

TEST_F(FeatureSetTest, ReadAgainForgetsTheFormerFeatures) {
    qorvel::RecorderConfig config;
    config.wrenmoorList1 = {7040};
    mt_fuji_recorder& recorder = MakeRecorder(config);
    feature_set features(&recorder);
    features.Read(0, 0);
    EXPECT_EQ(features.size(), 2u);
    // Request type 2 asks for the one feature named. Its answer replaces the profile list and
    // vendor feature of the first Read instead of adding to them.
    features.Read(2, 0xFFDE);
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features.begin()->first, 0xFFDE);
    EXPECT_EQ(features.begin()->second.GetCode(), 0xFFDE);
}

TEST_F(FeatureSetTest, HasWrenmoorFeatureReadsTheCurrentFeatures) {
    qorvel::RecorderConfig config;
    config.wrenmoorList1 = {7040};
    config.wrenmoorList2 = {11080};
    EXPECT_TRUE(MakeRecorder(config).HasWrenmoorFeature());
    // Byte 1 is 01, so the drive is asked for its current features only.
    EXPECT_EQ(CdbsOf(qorvel::GetCommandLog())[0], "46 01 00 00 00 00 00 00 08 00");
    qorvel::Reset();
    adapter_ = qorvel::AddAdapter();
    // The default configuration has no vendor lists, and the drive then does not offer the
    // feature.
    EXPECT_FALSE(MakeRecorder().HasWrenmoorFeature());
}

// List 1 goes to list A as multiples of 176 kB/s and list 2 goes to list D in plain kB/s. The 175
// truncates to 0 and is kept as an entry.
TEST_F(FeatureSetTest, SpeedListsFromTheVendorFeature) {
    qorvel::RecorderConfig config;
    config.wrenmoorList1 = {7040, 2816, 1408, 175};
    config.wrenmoorList2 = {11080, 5540};
    mt_fuji_recorder& recorder = MakeRecorder(config);
    // Leftovers that must vanish: the lists are replaced, not appended to.
    recorder.SpeedListA() = {1, 2};
    recorder.SpeedListD() = {3};
    OpenDebugLog();
    block_device::BuildSpeedLists(recorder);
    EXPECT_EQ(recorder.SpeedListA(), (std::vector<int32_t>{40, 16, 8, 0}));
    EXPECT_EQ(recorder.SpeedListD(), (std::vector<int32_t>{11080, 5540}));
    EXPECT_THAT(DebugLogText(), testing::HasSubstr("07/08:09:10.011: Wrenmoor feature detected\n"));
    // 0xBB sets the speed. Its absence shows that the vendor feature makes probing needless.
    for (const std::string& cdb : CdbsOf(qorvel::GetCommandLog())) EXPECT_NE(cdb.substr(0, 2), "BB");
}

TEST_F(FeatureSetTest, SpeedListsByProbingKeepTheSpeedsReadBack) {
    // 706, 1412 and 2824 kB/s read back as 4, 8 and 16 times 176; 1385 kB/s (a DVD speed) reads back as
    // 7, which SetWriteSpeed(7) (1235 kB/s) never selects.
    for (uint8_t pageLength : {uint8_t(0x20), uint8_t(0x18)}) {
        SCOPED_TRACE(int(pageLength));
        qorvel::Reset();
        adapter_ = qorvel::AddAdapter();
        qorvel::RecorderConfig config;
        config.writeSpeeds = {706, 1385, 1412, 2824};
        config.capabilitiesPageLength = pageLength;
        config.writePerformance = 11080;
        mt_fuji_recorder& recorder = MakeRecorder(config);
        recorder.SpeedListA() = {99};
        recorder.SpeedListD() = {98};
        block_device::BuildSpeedLists(recorder);
        // Sixteen speeds are tried, yet the list holds just the three the drive really offers,
        // each once and in rising order.
        EXPECT_EQ(recorder.SpeedListA(), (std::vector<int32_t>{4, 8, 16}));
        EXPECT_EQ(recorder.SpeedListD(), std::vector<int32_t>{11080});

        const std::vector<std::string> cdbs = CdbsOf(qorvel::GetCommandLog());
        // Two configuration reads look for the vendor feature, one pair sets and reads back the
        // maximum speed, sixteen pairs try 1 x to 16 x, and one performance query ends the
        // sequence: 37 commands.
        ASSERT_EQ(cdbs.size(), 2u + 2u + 16u * 2u + 1u);
        EXPECT_EQ(cdbs[0], "46 01 00 00 00 00 00 00 08 00");
        // FF FF in bytes 4 and 5 asks for the highest write speed. The mode sense for page 2A
        // after it reads back what the drive chose.
        EXPECT_EQ(cdbs[2], "BB 00 FF FF FF FF 00 00 00 00 00 00");
        EXPECT_EQ(cdbs[3], "5A 00 2A 00 00 00 00 00 28 00");
        EXPECT_EQ(cdbs[4], "BB 00 FF FF 00 B0 00 00 00 00 00 00");          // 1 x: 176 kB/s
        // The pair for speed n starts at index 4 + 2 * (n - 1), so 16 x is at 34. The write speed
        // is 0x0B08, or 2824.
        EXPECT_EQ(cdbs[4 + 2 * 15], "BB 00 FF FF 0B 08 00 00 00 00 00 00"); // 16 x: 2824 kB/s
        EXPECT_EQ(cdbs.back(), "AC 14 00 00 00 00 00 00 00 01 00 00");
    }
}

// A performance of 0 means no speed is known: list D loses its former 98 and gets no 0 in its
// place.
TEST_F(FeatureSetTest, ProbingWithoutWritePerformanceLeavesListDEmpty) {
    qorvel::RecorderConfig config;
    config.writeSpeeds = {706};
    config.writePerformance = 0;
    mt_fuji_recorder& recorder = MakeRecorder(config);
    recorder.SpeedListD() = {98};
    block_device::BuildSpeedLists(recorder);
    EXPECT_EQ(recorder.SpeedListA(), std::vector<int32_t>{4});
    EXPECT_TRUE(recorder.SpeedListD().empty());
}

// The drive does have the vendor feature, but the queued fault makes the configuration read fail.
// List A must then hold 8 from the probed 1412 kB/s and not 40 from the vendor list.
TEST_F(FeatureSetTest, FailedVendorFeatureFallsBackToProbing) {
    qorvel::RecorderConfig config;
    config.wrenmoorList1 = {7040};
    config.writeSpeeds = {1412};
    mt_fuji_recorder& recorder = MakeRecorder(config);
    qorvel::Fault fault;
    fault.opcode = 0x46;
    fault.senseKey = 0x05;
    fault.asc = 0x24;
    // Queued after MakeRecorder, so the fault waits for the configuration read made by
    // BuildSpeedLists.
    qorvel::QueueFault(adapter_, kTarget, fault);
    debugcapture::Start();
    block_device::BuildSpeedLists(recorder);
    debugcapture::Take();
    EXPECT_EQ(recorder.SpeedListA(), std::vector<int32_t>{8});
    EXPECT_EQ(recorder.SpeedListD(), std::vector<int32_t>{11080});
}

// The first 0xBB command is the one for the maximum speed. When it fails, the error does not leave
// BuildSpeedLists, and the old lists survive because they are not cleared before that step.
TEST_F(FeatureSetTest, FailedMaximumSpeedLeavesBothListsAsTheyWere) {
    mt_fuji_recorder& recorder = MakeRecorder();
    recorder.SpeedListA() = {99};
    recorder.SpeedListD() = {98};
    qorvel::Fault fault;
    fault.opcode = 0xBB;
    fault.senseKey = 0x05;
    fault.asc = 0x24;
    qorvel::QueueFault(adapter_, kTarget, fault);
    debugcapture::Start();
    block_device::BuildSpeedLists(recorder);
    debugcapture::Take();
    EXPECT_EQ(recorder.SpeedListA(), std::vector<int32_t>{99});
    EXPECT_EQ(recorder.SpeedListD(), std::vector<int32_t>{98});
}

// Inquiry data with a vendor field (8 bytes) and product field (16 bytes), space padded.
std::vector<uint8_t> Inquiry(const std::string& vendor, const std::string& product) {
    // Longer texts are cut to their field and shorter ones keep the blanks. The 24 blanks cover
    // both fields, bytes 8 to 15 and 16 to 31.
    std::vector<uint8_t> data(block_device::kInquiryBytes, 0);
    data[0] = 0x05;
    std::memset(data.data() + 8, ' ', 24);
    std::memcpy(data.data() + 8, vendor.data(), std::min<size_t>(vendor.size(), 8));
    std::memcpy(data.data() + 16, product.data(), std::min<size_t>(product.size(), 16));
    return data;
}

// The two fields are matched in opposite directions: the device's vendor must occur in the table's
// vendor, while the table's model must occur in the device's product. So "PIONE" matches and
// "PIONEERX" does not, yet "XS201X" matches S201.
TEST_F(FeatureSetTest, ListedDrivesBySubstringOfVendorAndProduct) {
    struct Case {
        const char* vendor;
        const char* product;
        int key;
        bool listed;
    };
    // Rows belong to one key. "DVD Writer 100j" is listed under 3 but not under 2 or 4, although
    // its vendor also has a row under 2.
    const Case cases[] = {
        {"PIONEER", "DVD-RW  DVR-S201", 1, true},
        {"PIONEER", "DVD-RW  DVR-S201", 2, false},
        {"PIONE", "S201", 1, true}, // the table's vendor contains the device's
        {"PIONEERX", "S201", 1, false},
        {"pioneer", "DVR-S201", 1, false}, // case matters
        {"PIONEER", "DVR-s201", 1, false},
        {"", "XS201X", 1, true}, // an empty vendor is in every vendor text
        {"HP", "CD-Writer+ 9100", 2, true},
        {"HP", "CD-Write", 2, false},
        {"H", "DVD Writer 100j", 3, true},
        {"HP", "DVD Writer 100j", 2, false},
        {"HP", "DVD Writer 100j", 4, false},
        {"PIONEER", "DVR-S201", 0, true}, // key 0 is inverted and has no rows
        {"HP", "CD-Writer", 0, true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> inquiry = Inquiry(c.vendor, c.product);
        // Built from the inquiry bytes alone. No drive is added at this address, as the lookup
        // needs only the identification.
        block_device::device dev(Address(kTarget), inquiry.data());
        EXPECT_EQ(block_device::IsListedDrive(dev, c.key), c.listed)
            << "'" << c.vendor << "' '" << c.product << "' key " << c.key;
    }
}

// Fields padded with zero bytes instead of blanks end at the first zero byte: what follows it is not
// part of the identification.
TEST_F(FeatureSetTest, ListedDrivesFieldsEndAtAZeroByte) {
    std::vector<uint8_t> inquiry = Inquiry("PIONEER", "DVR-S201");
    // Byte 15 is the one pad byte after the seven letters of the vendor, so the name itself is
    // unchanged and still matches.
    inquiry[8 + 7] = 0; // vendor "PIONEER\0"
    block_device::device zeroVendor(Address(kTarget), inquiry.data());
    EXPECT_TRUE(block_device::IsListedDrive(zeroVendor, 1));

    inquiry = Inquiry("PIONEER", "DVR-S201");
    std::memset(inquiry.data() + 16, 0, 16);
    std::memcpy(inquiry.data() + 16, "DVR", 3);
    std::memcpy(inquiry.data() + 16 + 4, "S201", 4); // "DVR\0S201": the model only past the zero byte
    block_device::device cutProduct(Address(kTarget), inquiry.data());
    // The product ends as "DVR". Were the field read past the zero byte, S201 would be found and
    // key 1 would match.
    EXPECT_FALSE(block_device::IsListedDrive(cutProduct, 1));
    // Key 0 has no rows to match, so its inverted answer stays true for the shortened product too.
    EXPECT_TRUE(block_device::IsListedDrive(cutProduct, 0));
}

} // namespace
