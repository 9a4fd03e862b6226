// Tests of block devices: opening and copying, the device operations' commands, capacity reading and
// its fallback, write-speed lists, enumeration and the module capability queries.
#include "dvd/platform/devices/Device.h"

#include "dvd/platform/devices/Command.h"
#include "dvd/platform/devices/Transport.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/schemas/InquiryText.h"
#include "outside/qorvel/Aspi.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using block_device::device;
using block_device::device_iterator;
using block_device::device_manager;
using block_device::ostrel_device;
using block_device::OstrelDeviceManager;
using testing::ElementsAre;

// A CHECK CONDITION for one opcode.
qorvel::Fault Check(int16_t opcode, uint8_t key, uint8_t asc, uint8_t ascq = 0) {
    // Fields not set here keep the simulator's defaults. The tests expect the three sense values
    // back as one number, key << 16 | asc << 8 | ascq, so Check(0x12, 0x04, 0x44) surfaces as
    // 0x044400.
    qorvel::Fault fault;
    fault.opcode = opcode;
    fault.senseKey = key;
    fault.asc = asc;
    fault.ascq = ascq;
    return fault;
}

// The CDBs the simulator saw, in order.
std::vector<std::vector<uint8_t>> LoggedCdbs() {
    // The blocks are copied out, so a result stays usable after the command log is cleared.
    std::vector<std::vector<uint8_t>> cdbs;
    for (const qorvel::LoggedCommand& entry : qorvel::GetCommandLog()) cdbs.push_back(entry.cdb);
    return cdbs;
}

using Devices = devicetest::DeviceTestSim;

// A device built from an address alone fetches its inquiry data in the constructor, so a missing
// or failing unit shows up as an exception from construction and no half-built device is left.
TEST_F(Devices, OpeningADeviceReadsItsInquiryData) {
    qorvel::RecorderConfig config;
    config.vendor = "SIMCORP";
    config.product = "SIMWRITER 1";
    AddRecorder(1, config);
    std::unique_ptr<device> opened = device::OpenDevice(Address(1));
    EXPECT_EQ(opened->GetAddress()->target, 1);
    // The low five bits of inquiry byte 0 are the SCSI peripheral device type; 5 is a CD/DVD unit.
    // The upper three bits are masked off because they carry the peripheral qualifier.
    EXPECT_EQ(opened->GetInquiry()[0] & 0x1F, 5);
    EXPECT_EQ(GetVendorText(opened->GetInquiry()), "SIMCORP");
    EXPECT_EQ(GetProductText(opened->GetInquiry()), "SIMWRITER 1");
    EXPECT_EQ(block_device::GetTransportKind(*opened), 5);
    EXPECT_EQ(opened->GetFujiFlag(), -1);

    // Nothing at target 4: 'OSer' with the transport's code; a failing INQUIRY likewise.
    KV_X error = Raised([&] { device::OpenDevice(Address(4)); });
    // Raised answers domain 0 when nothing was thrown, so checking the domain also proves that an
    // exception came out.
    EXPECT_EQ(error.GetDomain(), kDomainOS);
    EXPECT_EQ(error.GetError(), -9999);
    // The fault waits for opcode 0x12, INQUIRY, at adapter 0, target 1, which is the command the
    // constructor below sends. Unlike target 4, this unit exists, so the code comes from its sense
    // data.
    qorvel::QueueFault(0, 1, Check(0x12, 0x04, 0x44));
    error = Raised([&] { device missing(Address(1)); });
    EXPECT_EQ(error.GetDomain(), kDomainOS);
    EXPECT_EQ(error.GetError(), 0x044400);
}

// No simulated unit is added here: construction with this kind must succeed without one, send
// nothing and leave the inquiry bytes zero.
TEST_F(Devices, AnImapiDeviceKeepsItsZeroInquiry) {
    block_device::device_address address = Address(1);
    address.kind = block_device::kTransportImapi;
    device imapi(address);
    for (int i = 0; i < block_device::kInquiryBytes; ++i) EXPECT_EQ(imapi.GetInquiry()[i], 0) << i;
    EXPECT_EQ(block_device::GetTransportKind(imapi), 7);
    EXPECT_TRUE(qorvel::GetCommandLog().empty());
}

// The kind in the address selects the transport but need not equal the kind the transport reports:
// an address of kind kTransportAspi still ends up with transport kind 5, and its inquiry data is
// read from the simulated recorder.
TEST_F(Devices, KindOneDevicesUseTheModulesTransport) {
    AddRecorder(1);
    block_device::device_address address = Address(1);
    address.kind = block_device::kTransportAspi;
    device aspi(address);
    EXPECT_EQ(block_device::GetTransportKind(aspi), 5);
    EXPECT_EQ(GetVendorText(aspi.GetInquiry()), "SIMCORP");
}

// The default device is one object shared by the whole process, as the last check shows. A test
// that assigns to it has to put it back, or the expectations here depend on the order in which
// tests run.
TEST_F(Devices, TheDefaultDeviceHasNoTransport) {
    device& standard = block_device::GetDefaultDevice();
    EXPECT_EQ(standard.GetAddress()->kind, -1);
    EXPECT_EQ(standard.GetAddress()->hostAdapter, 0);
    EXPECT_EQ(standard.GetTransport(), nullptr);
    for (int i = 0; i < block_device::kInquiryBytes; ++i) EXPECT_EQ(standard.GetInquiry()[i], 0);
    // Without a transport the query raises instead of answering a kind. IsModuleWriter relies on
    // this when it is given the default device.
    const KV_X error = Raised([&] { block_device::GetTransportKind(standard); });
    EXPECT_EQ(error.GetDomain(), kDomainKV);
    EXPECT_EQ(error.GetError(), 1);
    EXPECT_EQ(&standard, &block_device::GetDefaultDevice());
}

// Copy construction and assignment follow different rules: both give the target a transport of its
// own, but only assignment carries over the block length and capacity. A copy-constructed device
// asks the drive again when they are needed.
TEST_F(Devices, CopiesGetTransportsOfTheirOwn) {
    AddRecorder(1);
    device original(Address(1));
    original.SetBlockLength(2048);
    // The value is the last block address of the simulated medium at its default size, so that
    // medium has 2295104 blocks.
    EXPECT_EQ(original.GetCapacity(), 2295103); // asks the drive

    device copy(original);
    EXPECT_NE(copy.GetTransport(), original.GetTransport());
    EXPECT_EQ(block_device::GetTransportKind(copy), 5);
    EXPECT_EQ(*copy.GetAddress(), *original.GetAddress());
    EXPECT_EQ(std::memcmp(copy.GetInquiry(), original.GetInquiry(), block_device::kInquiryBytes), 0);
    // Cleared so that the count below covers the copy's query alone; a single command shows that
    // the block length was fetched from the drive.
    qorvel::ClearCommandLog();
    EXPECT_EQ(copy.GetBlockLength(), 2048); // not copied: read again
    EXPECT_EQ(LoggedCdbs().size(), 1u);

    // The chosen device copied into the default one; assignment copies block length and capacity.
    device& standard = block_device::GetDefaultDevice();
    // 512 differs from the 2048 the drive reports, so finding 512 in the default device proves
    // that it came from the assignment and not from a new query.
    original.SetBlockLength(512);
    standard = original;
    EXPECT_NE(standard.GetTransport(), nullptr);
    EXPECT_NE(standard.GetTransport(), original.GetTransport());
    qorvel::ClearCommandLog();
    EXPECT_EQ(standard.GetBlockLength(), 512);
    EXPECT_EQ(standard.GetCapacity(), 2295103);
    EXPECT_TRUE(qorvel::GetCommandLog().empty());
    const auto& same = standard;
    standard = same; // self-assignment
    EXPECT_EQ(standard.GetBlockLength(), 512);
    // This also restores the shared default device, which outlives the test and is expected
    // elsewhere to have no transport.
    standard = device(); // back to no transport
    EXPECT_EQ(standard.GetTransport(), nullptr);
    EXPECT_EQ(standard.GetAddress()->kind, -1);
}

TEST_F(Devices, ClassConstantsAndTextQueries) {
    AddRecorder(1);
    // Only byte 0 is given; the rest are zero. Passing inquiry data spares the constructor its
    // INQUIRY, which is why the log is still empty after three devices have been built.
    const uint8_t inquiry[36] = {0x05};
    device plain(Address(1), inquiry);
    block_device::win_device win(Address(1), inquiry);
    ostrel_device ostrel(Address(1), inquiry);
    EXPECT_EQ(plain.GetClassConstant(), -1);
    EXPECT_EQ(win.GetClassConstant(), 64);
    EXPECT_EQ(ostrel.GetClassConstant(), 64);
    EXPECT_EQ(plain.GetText1(), nullptr);
    EXPECT_EQ(plain.GetText2(), nullptr);
    EXPECT_EQ(plain.GetText3(), nullptr);
    plain.SetFujiFlag(1);
    EXPECT_EQ(plain.GetFujiFlag(), 1);

    // The same query has three behaviours by class: device asks the drive, win_device answers -1,
    // and ostrel_device raises.
    EXPECT_EQ(win.GetCapacity(), -1);
    EXPECT_TRUE(qorvel::GetCommandLog().empty()); // answered without asking the drive
    const KV_X error = Raised([&] { ostrel.GetCapacity(); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), 1);
    EXPECT_STREQ(error.what(), "Capacity not supported.");
}

// Each row runs one operation and compares the single command it causes, byte for byte, with its
// request flags.
TEST_F(Devices, OperationsSendTheirCommandBlocks) {
    AddRecorder(1);
    qorvel::SetDataOutLogLimit(UINT32_MAX); // the written blocks are compared whole
    const uint8_t inquiry[36] = {0x05};
    device recorder(Address(1), inquiry);
    // Setting the length up front keeps the transfers from asking the drive for it; otherwise a
    // READ CAPACITY would be logged first and the rows would no longer see exactly one command.
    recorder.SetBlockLength(2048);
    std::vector<uint8_t> buffer(8192, 0x3C);
    uint8_t small[64] = {};

    struct Row {
        const char* what;
        std::function<void()> run;
        std::vector<uint8_t> cdb;
        uint8_t flags;
    };
    // For reads and writes, bytes 2-5 hold the block address and bytes 7-8 the block count, both
    // big-endian. The count is the byte count divided by 2048, rounded down: 4096 gives 2, 6000
    // also gives 2, and 100 gives 0, yet the command is still sent. In the linked forms the
    // address is the last argument, the 5 before it does not appear in the block, and the flags
    // gain 0x02.
    const Row rows[] = {
        {"Read",
         [&] { recorder.Read(4096, buffer.data(), 0x1234); },
         {0x28, 0, 0, 0, 0x12, 0x34, 0, 0, 0x02, 0},
         0x48},
        {"Read of less than a block",
         [&] { recorder.Read(100, buffer.data(), 7); },
         {0x28, 0, 0, 0, 0, 0x07, 0, 0, 0x00, 0},
         0x48},
        {"Read of a part block more",
         [&] { recorder.Read(6000, buffer.data(), 0x00020304); },
         {0x28, 0, 0x00, 0x02, 0x03, 0x04, 0, 0, 0x02, 0},
         0x48},
        {"ReadLinked",
         [&] { recorder.ReadLinked(8192, buffer.data(), 5, 16); },
         {0x28, 0, 0, 0, 0, 0x10, 0, 0, 0x04, 0},
         0x4A},
        {"Write",
         [&] { recorder.Write(4096, buffer.data(), 0x20); },
         {0x2A, 0, 0, 0, 0, 0x20, 0, 0, 0x02, 0},
         0x50},
        {"WriteLinked",
         [&] { recorder.WriteLinked(2048, buffer.data(), 5, 0x21); },
         {0x2A, 0, 0, 0, 0, 0x21, 0, 0, 0x01, 0},
         0x52},
        {"ModeSense", [&] { recorder.ModeSense(0x2A, small, 0x20); }, {0x1A, 0, 0x2A, 0, 0x20, 0}, 0x48},
        {"RequestSense", [&] { recorder.RequestSense(small, 18); }, {0x03, 0, 0, 0, 18, 0}, 0x48},
        {"TestUnitReady", [&] { EXPECT_EQ(recorder.TestUnitReady(), 0); }, {0, 0, 0, 0, 0, 0}, 0x40},
    };
    // The log is cleared for each row, so a size of 1 means that this operation alone sent one
    // command.
    for (const Row& row : rows) {
        qorvel::ClearCommandLog();
        row.run();
        const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
        ASSERT_EQ(log.size(), 1u) << row.what;
        EXPECT_EQ(log[0].cdb, row.cdb) << row.what;
        EXPECT_EQ(log[0].flags, row.flags) << row.what;
    }
    // The written block reached the drive (the reads above filled the buffer with the medium's zeros).
    std::fill(buffer.begin(), buffer.end(), uint8_t(0x3C));
    qorvel::ClearCommandLog();
    recorder.Write(2048, buffer.data(), 0x22);
    const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].dataOut, std::vector<uint8_t>(2048, 0x3C));
}

// Transfers turn a drive's sense data into an exception of domain kDomainOS, while TestUnitReady
// hands the same kind of code back as its return value. Callers have to check that value
// themselves.
TEST_F(Devices, FailedCommandsRaiseTheirCodes) {
    AddRecorder(1);
    const uint8_t inquiry[36] = {0x05};
    device recorder(Address(1), inquiry);
    recorder.SetBlockLength(2048);
    std::vector<uint8_t> buffer(2048);

    qorvel::QueueFault(0, 1, Check(0x28, 0x03, 0x11));
    KV_X error = Raised([&] { recorder.Read(2048, buffer.data(), 0); });
    EXPECT_EQ(error.GetDomain(), kDomainOS);
    EXPECT_EQ(error.GetError(), 0x031100);

    // Past the medium's end.
    error = Raised([&] { recorder.Write(2048, buffer.data(), 0x7FFFFFFF); });
    // 0x052100 reads as 05/21/00, the sense data for a logical block address out of range.
    EXPECT_EQ(error.GetError(), 0x052100);

    // TestUnitReady answers the code without raising.
    qorvel::QueueFault(0, 1, Check(0x00, 0x02, 0x04, 0x01));
    EXPECT_EQ(recorder.TestUnitReady(), 0x020401);

    // Zero is the one value shown to pass silently; a non-zero result is raised with its number
    // unchanged, as the 5 below is.
    EXPECT_NO_THROW(recorder.CheckResult(0));
    error = Raised([&] { recorder.CheckResult(5); });
    EXPECT_EQ(error.GetDomain(), kDomainOS);
    EXPECT_EQ(error.GetError(), 5);
}

// The block length divides the byte count, so the four transfer operations have to reject zero and
// negative lengths before they work out a block count.
TEST_F(Devices, ABlockLengthThatIsNotPositiveIsRefusedBeforeAnythingIsSent) {
    AddRecorder(1);
    const uint8_t inquiry[36] = {0x05};
    device recorder(Address(1), inquiry);
    std::vector<uint8_t> buffer(4096);
    // A length of 0 counts as set, not as unknown: the log stays empty, so not even a READ
    // CAPACITY goes out to replace it.
    for (int32_t length : {0, -5, -2048}) {
        recorder.SetBlockLength(length);
        qorvel::ClearCommandLog();
        for (const auto& run : std::vector<std::function<void()>>{
                 [&] { recorder.Read(4096, buffer.data(), 0); },
                 [&] { recorder.Write(4096, buffer.data(), 0); },
                 [&] { recorder.ReadLinked(4096, buffer.data(), 0, 0); },
                 [&] { recorder.WriteLinked(4096, buffer.data(), 0, 0); },
             }) {
            const KV_X error = Raised(run);
            EXPECT_EQ(error.GetDomain(), kDomainOS) << length;
            EXPECT_EQ(error.GetError(), block_device::kResultBadLength) << length;
        }
        EXPECT_TRUE(qorvel::GetCommandLog().empty()) << length;
    }

    // A drive that reports 0-byte blocks: the value is kept, the transfer refused.
    qorvel::RecorderConfig zero;
    zero.blockLength = 0;
    AddRecorder(2, zero);
    device odd(Address(2), inquiry);
    EXPECT_EQ(odd.GetBlockLength(), 0);
    const KV_X error = Raised([&] { odd.Read(4096, buffer.data(), 0); });
    EXPECT_EQ(error.GetError(), block_device::kResultBadLength);

    // A count that does not fit the 16-bit field, and a negative byte count.
    recorder.SetBlockLength(1);
    // With 1-byte blocks the byte count is the block count, so 0x10000 is 65536 blocks, one more
    // than the field's maximum of 65535. Cut to 16 bits it would become 0.
    EXPECT_EQ(Raised([&] { recorder.Read(0x10000, buffer.data(), 0); }).GetError(),
              block_device::kResultBadLength);
    EXPECT_EQ(Raised([&] { recorder.Read(-1, buffer.data(), 0); }).GetError(),
              block_device::kResultBadLength);
}

// One READ CAPACITY answers both queries: the reply fills in block length and capacity together,
// and the second query uses what was kept.
TEST_F(Devices, CapacityComesFromReadCapacity) {
    qorvel::RecorderConfig config;
    config.capacityBlocks = 1000;
    AddRecorder(1, config);
    const uint8_t inquiry[36] = {0x05};
    device recorder(Address(1), inquiry);
    EXPECT_EQ(recorder.GetBlockLength(), 2048);
    EXPECT_EQ(recorder.GetCapacity(), 999); // the last LBA
    EXPECT_THAT(LoggedCdbs(), ElementsAre(std::vector<uint8_t>{0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// When READ CAPACITY fails, the device sends MODE SENSE(6) for 28 bytes (0x1C) and takes both
// values from that reply. The two queries together still cost just these two commands, so the
// fallback's result is kept as well.
TEST_F(Devices, CapacityFallsBackToTheModeSenseBlockDescriptor) {
    qorvel::RecorderConfig config;
    config.capacityBlocks = 1000;
    AddRecorder(1, config);
    const uint8_t inquiry[36] = {0x05};
    device recorder(Address(1), inquiry);
    qorvel::QueueFault(0, 1, Check(0x25, 0x05, 0x20));
    EXPECT_EQ(recorder.GetBlockLength(), 2048);
    // Only the sign is checked, so this test does not pin the value that the fallback gives for a
    // medium of 1000 blocks.
    EXPECT_GT(recorder.GetCapacity(), 0);
    EXPECT_THAT(LoggedCdbs(), ElementsAre(std::vector<uint8_t>{0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                          std::vector<uint8_t>{0x1A, 0, 0, 0, 0x1C, 0}));

    // Both failing: the second exception comes out, from either query.
    for (int query = 0; query < 2; ++query) {
        // A new device for each pass has no kept values, so the query under test must go to the
        // drive itself.
        device again(Address(1), inquiry);
        qorvel::QueueFault(0, 1, Check(0x25, 0x05, 0x20));
        qorvel::QueueFault(0, 1, Check(0x1A, 0x05, 0x24));
        const KV_X error = Raised([&] { query == 0 ? again.GetBlockLength() : again.GetCapacity(); });
        EXPECT_EQ(error.GetDomain(), kDomainOS);
        // 05/24/00 belongs to the MODE SENSE fault; the READ CAPACITY failure, which would read
        // 0x052000, is dropped.
        EXPECT_EQ(error.GetError(), 0x052400);
    }
}

// Speeds 1 and 2 are listed for every entry found. Bits 2 to 14 of speedWrite then add 4, 6, 8,
// 10, 12, 16, 20, 24, 32, 40, 48, 56 and 64 in that order: 0x1C has bits 2, 3 and 4 set and adds
// 4, 6 and 8, while 1 << 10 adds 32.
TEST_F(Devices, ListAComesFromTheModulesWriteSpeeds) {
    struct Row {
        int32_t speedWrite;
        std::vector<int32_t> speeds;
    };
    const Row rows[] = {
        {0, {1, 2}},
        {0x3, {1, 2}}, // bits 0 and 1 are not consulted
        {1 << 10, {1, 2, 32}},
        {0x1C, {1, 2, 4, 6, 8}},
        {0x7FFC, {1, 2, 4, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48, 56, 64}},
        {int32_t(0xFFFF8000), {1, 2}}, // bits above 14 neither
    };
    const uint8_t inquiry[36] = {0x05};
    int target = 0;
    for (const Row& row : rows) {
        qorvel::RecorderConfig config;
        config.info.speedWrite = row.speedWrite;
        // Each row gets its own target because the lookup goes by address and stops at the first
        // match; with a shared target, later rows would see the first row's speeds. Targets 0 to 5
        // are used up, which leaves 7 free below.
        AddRecorder(target, config);
        ostrel_device recorder(Address(target), inquiry);
        EXPECT_EQ(recorder.SpeedListA(), row.speeds) << std::hex << row.speedWrite;
        EXPECT_TRUE(recorder.SpeedListD().empty());
        ++target;
    }
    // No entry for the address: an empty list. Two entries: the first one counts.
    ostrel_device unknown(Address(7), inquiry);
    EXPECT_TRUE(unknown.SpeedListA().empty());
    qorvel::AddListEntry(0, 7, qorvel::DeviceInfoValues{0x7, 1 << 2});
    // If this second entry were merged in or preferred, the list would contain 64.
    qorvel::AddListEntry(0, 7, qorvel::DeviceInfoValues{0x7, 1 << 14});
    ostrel_device listed(Address(7), inquiry);
    EXPECT_EQ(listed.SpeedListA(), (std::vector<int32_t>{1, 2, 4}));
}

// No unit is added: SpeedListA hands out the list itself, so the test fills it directly and the
// iterator needs no drive.
TEST_F(Devices, TheSpeedIteratorWalksListA) {
    const uint8_t inquiry[36] = {0x05};
    block_device::record_device recorder(Address(1), inquiry);
    recorder.SpeedListA() = {1, 2, 4};
    std::vector<int32_t> walked;
    for (auto it = recorder.SpeedsBegin(); it != recorder.SpeedsEnd(); it.Next()) walked.push_back(*it);
    EXPECT_EQ(walked, (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(recorder.SpeedsEnd().GetIndex(), 3);

    auto copy = recorder.SpeedsBegin();
    copy.Next();
    auto assigned = recorder.SpeedsBegin();
    // Assignment takes over the position: copy stands at index 1, where the list holds 2.
    assigned = copy;
    EXPECT_EQ(*assigned, 2);

    // Stepping or reading at the end raises instead of running off the list, and the end
    // iterator's index equals the list's size.
    auto end = recorder.SpeedsEnd();
    KV_X error = Raised([&] { end.Next(); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), 1);
    EXPECT_STREQ(error.what(), "Iterator error");
    error = Raised([&] { (void)*recorder.SpeedsEnd(); });
    EXPECT_STREQ(error.what(), "Iterator error");

    block_device::record_device empty(Address(2), inquiry);
    EXPECT_TRUE(empty.SpeedsBegin() == empty.SpeedsEnd());
}

// Adapters are visited in ascending order and, within each, targets in ascending order. How many
// targets are probed comes from the adapter's maxTargets.
TEST_F(Devices, EnumerationFindsEveryUnitOfEveryAdapter) {
    AddRecorder(1);
    AddRecorder(4);
    AddTape(6);
    qorvel::AdapterConfig wide;
    wide.maxTargets = 0; // probed for targets 0 to 15
    ASSERT_EQ(qorvel::AddAdapter(wide), 1);
    AddRecorder(15, {}, 1);
    qorvel::AdapterConfig narrow;
    narrow.maxTargets = 4; // targets 0 to 3
    ASSERT_EQ(qorvel::AddAdapter(narrow), 2);
    AddRecorder(3, {}, 2);
    // This unit exists but lies outside the narrow adapter's targets 0 to 3, so six units are
    // added and five are found.
    AddRecorder(4, {}, 2);

    device_manager found;
    ASSERT_EQ(found.size(), 5u);
    const int expected[5][2] = {{0, 1}, {0, 4}, {0, 6}, {1, 15}, {2, 3}};
    for (size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].GetAddress()->kind, 5);
        EXPECT_EQ(found[i].GetAddress()->hostAdapter, expected[i][0]) << i;
        EXPECT_EQ(found[i].GetAddress()->target, expected[i][1]) << i;
        EXPECT_EQ(found[i].GetAddress()->lun, 0);
    }
    // Peripheral device type 1 is sequential access, so enumeration does not filter by type;
    // callers that want recorders have to select them.
    EXPECT_EQ(found[2].GetInquiry()[0] & 0x1F, 1); // the tape drive
    EXPECT_EQ(GetVendorText(found[0].GetInquiry()), "SIMCORP");

    // Begin walks to End, handing out copies.
    std::unique_ptr<device_iterator> it = device_iterator::Begin(5);
    std::unique_ptr<device_iterator> end = device_iterator::End(5);
    // The end position is the adapter count: adapters 0, 1 and 2 exist, so it stands at 3, where
    // there is no device to hand out.
    EXPECT_EQ(end->GetPosition().hostAdapter, 3);
    EXPECT_EQ(end->GetDevice(), nullptr);
    int count = 0;
    for (; *it != *end; it->Advance()) {
        // The caller owns the device it receives, so it remains usable after the iterator moves
        // on.
        std::unique_ptr<device> copy = it->GetDevice();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(*copy->GetAddress(), it->GetPosition());
        ++count;
    }
    EXPECT_EQ(count, 5);
}

// Two failures of the same probing INQUIRY have different reach: one status says that the adapter
// is absent and abandons its remaining targets, while a unit's own error costs that unit alone.
TEST_F(Devices, AnAdapterThatIsNotThereEndsItsProbeOtherFailuresSkipAUnit) {
    AddRecorder(1);
    AddRecorder(2);
    AddRecorder(5);
    ASSERT_EQ(qorvel::AddAdapter(), 1);
    AddRecorder(2, {}, 1);
    AddRecorder(3, {}, 1);
    AddRecorder(6, {}, 1);

    // Adapter 0, target 2: "invalid host adapter" ends adapter 0. Adapter 1, target 3: a failing
    // INQUIRY skips only that unit.
    qorvel::Fault invalid;
    invalid.opcode = 0x12;
    // The failure is reported in the request status; the target status is cleared so that it does
    // not look like an answer from the unit.
    invalid.requestStatus = qorvel::kSsInvalidHa;
    invalid.targetStatus = 0;
    qorvel::QueueFault(0, 2, invalid);
    qorvel::QueueFault(1, 3, Check(0x12, 0x04, 0x00));

    device_manager found;
    std::vector<std::pair<int, int>> addresses;
    for (size_t i = 0; i < found.size(); ++i)
        addresses.emplace_back(found[i].GetAddress()->hostAdapter, found[i].GetAddress()->target);
    // Adapter 0 yields target 1, stops at 2 and so misses the unit at 5. Adapter 1 yields 2, skips
    // 3 and goes on to 6.
    EXPECT_EQ(addresses, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {1, 6}}));
}

TEST_F(Devices, WithoutDevicesBeginEqualsEnd) {
    // The fixture's adapter is present but has no units, so Begin has to search all of it before
    // it arrives at the end position.
    EXPECT_TRUE(*device_iterator::Begin(5) == *device_iterator::End(5));
    EXPECT_EQ(device_manager().size(), 0u);

    // Without a CD-ROM drive letter nothing is searched at all.
    AddRecorder(1);
    // The recorder added above would be found otherwise; removing the letter makes even the end
    // position report 0 adapters, although one exists.
    ASSERT_TRUE(win32::UnmapDrive(kCdromLetter));
    qorvel::ClearCommandLog();
    EXPECT_EQ(device_iterator::End(5)->GetPosition().hostAdapter, 0);
    EXPECT_TRUE(*device_iterator::Begin(5) == *device_iterator::End(5));
    EXPECT_EQ(device_manager().size(), 0u);
    EXPECT_TRUE(qorvel::GetCommandLog().empty());

    // The placeholder kinds: IMAPI has no bus.
    EXPECT_TRUE(*device_iterator::Begin(7) == *device_iterator::End(7));
}

// Separately created iterators are equal when they stand at the same address, which is what lets a
// loop compare against a freshly made End.
TEST_F(Devices, IteratorsCompareByPositionOnly) {
    AddRecorder(1);
    std::unique_ptr<device_iterator> first = device_iterator::Begin(5);
    std::unique_ptr<device_iterator> second = device_iterator::Begin(5);
    EXPECT_TRUE(*first == *second);
    second->Advance();
    EXPECT_TRUE(*first != *second);
    EXPECT_TRUE(*second == *device_iterator::End(5));
}

// As the rows show, IsModuleWriter depends on bit 0 alone. IsModuleCDWriter needs bit 1 or bit 2
// and, in addition, none of the bits in 0x7C000000, which are bits 26 to 30. So 0x03 | 0x7C000000
// is still a writer but not a CD writer.
TEST_F(Devices, ModuleQueriesTestTheFlagsOfTheMatchingEntry) {
    struct Row {
        int32_t flags;
        bool cdWriter;
        bool writer;
    };
    const Row rows[] = {
        {0x0, false, false},
        {0x1, false, true},
        {0x2, true, false},
        {0x4, true, false},
        {0x7, true, true},
        {0x06 | 0x04000000, false, false}, // bit 26
        {0x02 | 0x40000000, false, false}, // bit 30
        {0x03 | 0x7C000000, false, true},
        {0x02 | 0x02000000, true, false},    // bit 25 is outside the mask
        {int32_t(0x80000002u), true, false}, // and so is bit 31
    };
    const uint8_t inquiry[36] = {0x05};
    for (const Row& row : rows) {
        // Resetting the simulator also removes the fixture's adapter, so it is added again and
        // gets index 0. The manager is reset too, so that no module objects kept from the previous
        // row are consulted.
        qorvel::Reset();
        qorvel::AddAdapter();
        OstrelDeviceManager::Reset();
        // This entry comes first and has all three flags set; a lookup that ignored the target
        // would answer true for the all-zero row.
        qorvel::AddListEntry(0, 3, qorvel::DeviceInfoValues{0x7, 0}); // another target
        qorvel::AddListEntry(0, 1, qorvel::DeviceInfoValues{row.flags, 0});
        device recorder(Address(1), inquiry);
        EXPECT_EQ(block_device::IsModuleCDWriter(recorder), row.cdWriter) << std::hex << row.flags;
        EXPECT_EQ(block_device::IsModuleWriter(recorder), row.writer) << std::hex << row.flags;
    }
}

// Unlike the speed list, where the first matching entry decides, these queries go on past a
// matching entry that lacks the flags and answer true if a later match has them.
TEST_F(Devices, ModuleQueriesWalkPastAFailingMatchAndAnswerFalseWithoutOne) {
    const uint8_t inquiry[36] = {0x05};
    device recorder(Address(1), inquiry);
    EXPECT_FALSE(block_device::IsModuleCDWriter(recorder)); // no entries at all
    EXPECT_FALSE(block_device::IsModuleWriter(recorder));

    qorvel::AddListEntry(0, 1, qorvel::DeviceInfoValues{0x0, 0});
    qorvel::AddListEntry(1, 1, qorvel::DeviceInfoValues{0x7, 0}); // another adapter
    EXPECT_FALSE(block_device::IsModuleCDWriter(recorder));
    qorvel::AddListEntry(0, 1, qorvel::DeviceInfoValues{0x3, 0}); // the last index is walked too
    // Entry 0 matches without flags, entry 1 is on another adapter, and entry 2 matches with 0x3,
    // whose bit 1 satisfies this query and bit 0 the next. The same device sees entries added
    // after it was built.
    EXPECT_TRUE(block_device::IsModuleCDWriter(recorder));
    EXPECT_TRUE(block_device::IsModuleWriter(recorder));

    // IMAPI devices are looked up as well; other kinds are not served.
    block_device::device_address address = Address(1);
    address.kind = block_device::kTransportImapi;
    device imapi(address, inquiry);
    EXPECT_TRUE(block_device::IsModuleWriter(imapi));
    address.kind = block_device::kTransportPrimo;
    device primo(address, inquiry);
    // This is a text_exception, not a KV_X, so a caller that handles only engine exceptions will
    // not catch it.
    EXPECT_EQ(RaisedText([&] { block_device::IsModuleCDWriter(primo); }), "Unknown Transport");
    EXPECT_EQ(RaisedText([&] { block_device::IsModuleWriter(primo); }), "Unknown Transport");

    // The default device has no transport: an engine exception, so false.
    EXPECT_FALSE(block_device::IsModuleWriter(block_device::GetDefaultDevice()));
}

TEST_F(Devices, DrivesAreCountedByType) {
    EXPECT_EQ(block_device::CountDrivesOfType(win32::kDriveCdrom), 1);
    win32::DriveConfig second;
    second.hostFolder = top_.string();
    second.driveType = win32::kDriveCdrom;
    ASSERT_TRUE(win32::MapDrive('S', second));
    EXPECT_EQ(block_device::CountDrivesOfType(win32::kDriveCdrom), 2);
    // TearDown unmaps only the fixture's own letters, so this one has to be removed here or it
    // would add to the drive count in later tests.
    ASSERT_TRUE(win32::UnmapDrive('S'));
    EXPECT_EQ(block_device::CountDrivesOfType(win32::kDriveRamdisk), 0);
}

TEST_F(Devices, IoExceptionsAreEngineExceptions) {
    const block_device::io_exception made(kDomainOS, -9997);
    // Binding to the base reference shows that a handler for KV_X also receives an io_exception,
    // with domain and code intact.
    const KV_X& base = made;
    EXPECT_EQ(base.GetDomain(), kDomainOS);
    EXPECT_EQ(base.GetError(), -9997);
    const block_device::io_exception copied(KV_X(kDomainDVD, 4));
    EXPECT_EQ(copied.GetDomain(), kDomainDVD);
    EXPECT_EQ(copied.GetError(), 4);
}

} // namespace
