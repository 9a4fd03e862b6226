// The DVD-R cutting master on the simulated recorder: the mastering information's layout, the vendor
// command and flush that send it, the disc change at the layer break (both discs together equal the
// image file), and failures of the recorder during the write.
#include "dvd/image/targets/DVDRMasterTarget.h"

#include "base/StreamRest.h"
#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/image/tests/DDPTestScript.h"
#include "dvd/image/tests/RecorderTargetTest.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/platform/io/Status.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32-ui/MessageBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kMasterTarget = 1;
constexpr int32_t kMasterRing = 0x100000;
constexpr size_t kInfoBytes = 917504;

// Keeps the code of every message record shown.
class MasterStatus : public TesmarStatus {
public:
    void SetMessage(const TesmarMessage& record) override {
        TesmarStatus::SetMessage(record);
        codes.push_back(record.GetCode());
    }
    std::vector<int32_t> codes;
};

// The stream type field (bytes 4-5) of each 128-byte map entry from offset 2176 until a blank one.
std::vector<std::string> EntryTypes(const uint8_t* info) {
    std::vector<std::string> types;
    for (size_t at = 2176; at + 128 <= 4096; at += 128) {
        if (info[at] == 0) break;
        types.emplace_back(reinterpret_cast<const char*>(info + at + 4), 2);
    }
    return types;
}

bool AllZero(const uint8_t* from, const uint8_t* to) {
    return std::all_of(from, to, [](uint8_t b) { return b == 0; });
}

class DVDRMasterTargetTest : public recordertest::RecorderTargetTest {
protected:
    void SetUp() override {
        recordertest::RecorderTargetTest::SetUp();
        UseLargeTransferAdapter();
    }

    // The mastering information goes to the drive in one transfer of 917,504 bytes: the adapter
    // must take it.
    static void UseLargeTransferAdapter() {
        qorvel::Reset();
        qorvel::AdapterConfig adapter;
        adapter.maxTransfer = 0x100000;
        qorvel::AddAdapter(adapter);
    }

    static std::unique_ptr<DVD_DDPPackage> Package(ddptest::DDPScript& doc) {
        return ddptest::FilledPackage(doc);
    }

    // Writes the image in pieces of 64 KiB one after another, as the image producers do; stops at the
    // first failed piece and answers its result. flushAt (bytes, 0 none): the ring is emptied onto
    // the disc once that much has been written.
    static int32_t WritePieces(rt_stream* stream, const std::vector<uint8_t>& image, size_t flushAt = 0) {
        constexpr size_t kPiece = 0x10000;
        for (size_t at = 0; at < image.size(); at += kPiece) {
            const uint32_t n = uint32_t(std::min(kPiece, image.size() - at));
            uint32_t written = 0;
            if (const int32_t rc = stream->Write(image.data() + at, n, &written)) return rc;
            if (flushAt != 0 && at + n == flushAt) {
                if (const int32_t rc = stream->Flush()) return rc;
            }
        }
        return 0;
    }

    // The rest of a build as the imager runs it: the bytes, then EndImage. A failure (a write's result
    // or the code of what EndImage raised) abandons the image with Abort; answers 0 or that code.
    static int32_t FinishImage(ImageTarget& target, const std::vector<uint8_t>& bytes) {
        int32_t result = WritePieces(target.GetStream(), bytes);
        if (result == 0) {
            try {
                target.EndImage();
            } catch (const KV_X& error) {
                result = error.GetError();
            }
        }
        if (result != 0) target.Abort();
        return result;
    }

    static std::vector<uint8_t> FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(in));
    }

    static std::vector<const qorvel::LoggedCommand*> AllOf(const std::vector<qorvel::LoggedCommand>& log,
                                                           uint8_t opcode) {
        std::vector<const qorvel::LoggedCommand*> found;
        for (const qorvel::LoggedCommand& command : log)
            if (!command.cdb.empty() && command.cdb[0] == opcode) found.push_back(&command);
        return found;
    }

    static size_t ThreadCount() { return recordertest::ThreadCount(); }
};

// ---- Mastering information

TEST_F(DVDRMasterTargetTest, MasteringInformationFollowsTheLayersRecords) {
    struct Case {
        const char* name;
        void (*setUp)(ddptest::DDPScript&);
        uint8_t layer;
        std::vector<std::string> entries; // stream types: T5 text, D5 VOB table, D2 control, D0 image
        bool vobTable;
        bool control;
    };
    const Case cases[] = {
        {"layer 0, not protected",
         [](ddptest::DDPScript& d) { d.SetSectors(64); },
         0,
         {"T5", "D2", "D0"},
         false,
         true},
        {"protected, three VOB rows",
         [](ddptest::DDPScript& d) {
             d.SetSectors(64);
             d.AddFile(1, false);
             d.AddVobRows(3);
         },
         0,
         {"T5", "D5", "D2", "D0"},
         true,
         true},
        {"protected, no VOB rows",
         [](ddptest::DDPScript& d) {
             d.SetSectors(64);
             d.AddFile(1, false);
         },
         0,
         {"T5", "D5", "D2", "D0"},
         false,
         true},
        {"layer 1 of a parallel-path disc",
         [](ddptest::DDPScript& d) { d.SetTwoLayers(40, 64, false); },
         1,
         {"T5", "D0"},
         false,
         false},
        {"layer 1 of an opposite-path disc",
         [](ddptest::DDPScript& d) { d.SetTwoLayers(40, 64, true); },
         1,
         {"T5", "D2", "D0"},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ddptest::DDPScript doc;
        c.setUp(doc);
        std::unique_ptr<DVD_DDPPackage> package = Package(doc);
        package->SetCurrentLayer(c.layer);
        CuttingMasterInfo info(*package);
        info.Build();
        const uint8_t* bytes = info.GetData();
        const DDP_DVD_TapeDescriptor& bundle = package->GetDescriptor(c.layer);

        EXPECT_EQ(bytes[0], 0x80);
        EXPECT_TRUE(AllZero(bytes + 1, bytes + 2048));
        EXPECT_EQ(0, std::memcmp(bytes + 2048, bundle.GetDDPID().GetPacket(), 128));
        EXPECT_EQ(EntryTypes(bytes), c.entries);
        const size_t entriesEnd = 2176 + 128 * c.entries.size();
        EXPECT_EQ(0, std::memcmp(bytes + entriesEnd - 128, bundle.GetImageStream().GetPacket(), 128));
        EXPECT_TRUE(AllZero(bytes + entriesEnd, bytes + 4096));
        int32_t length = 0;
        const uint8_t* text = package->GetT5Text().GetData(&length);
        EXPECT_EQ(0, std::memcmp(bytes + 4096, text, 1024));
        EXPECT_TRUE(AllZero(bytes + 5120, bytes + 8192));
        if (c.vobTable) {
            EXPECT_EQ(0, std::memcmp(bytes + 8192, "VOBLT1.0", 8));
            EXPECT_EQ(bytes[8192 + 16], 1); // the first row
            EXPECT_TRUE(AllZero(bytes + 8192 + 4 * 16, bytes + 356352));
        } else {
            EXPECT_TRUE(AllZero(bytes + 8192, bytes + 356352));
        }
        if (c.control) {
            const uint8_t* control = bundle.GetLeadinControl().GetData(&length);
            ASSERT_EQ(length, 32768);
            EXPECT_EQ(0, std::memcmp(bytes + 356352, control, 32768));
            EXPECT_TRUE(AllZero(bytes + 356352 + 32768, bytes + kInfoBytes));
        } else {
            EXPECT_TRUE(AllZero(bytes + 356352, bytes + kInfoBytes));
        }
    }
}

// ---- One disc

TEST_F(DVDRMasterTargetTest, OneLayerIsOneDiscPrerolledWithTheInformation) {
    AddRecorder(kMasterTarget, recordertest::BlankDvdR());
    ddptest::DDPScript doc;
    doc.SetSectors(100);
    std::unique_ptr<DVD_DDPPackage> package = Package(doc);
    std::unique_ptr<block_device::device> device = block_device::device::OpenDevice(Address(kMasterTarget));
    const std::vector<uint8_t> image = Pattern(100 * 2048, 21);
    MasterStatus status;
    {
        DVDRMasterTarget target(doc.Sink(), *package, *device, &status, kMasterRing);
        qorvel::ClearCommandLog();
        qorvel::SetDataOutLogLimit(UINT32_MAX); // the mastering information is compared whole
        target.BeginImage(int64_t(image.size()), 0, 2048);
        // The drive refuses the flush's fields (invalid field in CDB): taken as success.
        qorvel::FailNextSynchronizeCache(0, kMasterTarget, 0x05, 0x24, 0x00);
        target.Preroll(0, 0);
        ASSERT_EQ(WritePieces(target.GetStream(), image), 0);
        target.EndImage();

        const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
        const auto vendor = AllOf(log, 0xF0);
        ASSERT_EQ(vendor.size(), 1u);
        EXPECT_EQ(Hex(vendor[0]->cdb), "F0 00 00 00 00 00 00 00 01 C0 00 00");
        ASSERT_EQ(vendor[0]->dataOut.size(), kInfoBytes);
        EXPECT_EQ(0, std::memcmp(vendor[0]->dataOut.data(), target.GetMasterInfo().GetData(), kInfoBytes));
        // Right after it, the flush of logical block 0, count 0; the reservation came before.
        const size_t at = size_t(vendor[0] - log.data());
        ASSERT_LT(at + 1, log.size());
        EXPECT_EQ(Hex(log[at + 1].cdb), "35 00 00 00 00 00 00 00 00 00");
        ASSERT_EQ(AllOf(log, 0x53).size(), 1u);
        EXPECT_LT(AllOf(log, 0x53)[0], vendor[0]);
        EXPECT_LT(vendor[0], AllOf(log, 0x2A).at(0));
    }
    EXPECT_EQ(std::count(status.codes.begin(), status.codes.end(), -1045), 1);
    EXPECT_EQ(std::count(status.codes.begin(), status.codes.end(), -1046), 0);
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    EXPECT_EQ(qorvel::GetRecorderState(0, kMasterTarget).discStatus, 2);
    std::vector<uint8_t> disc = FileBytes(MediumPath("recorder-0-1.img"));
    disc.resize(std::min(disc.size(), image.size()));
    EXPECT_EQ(disc, image);
}

// ---- Two discs

TEST_F(DVDRMasterTargetTest, TheLayerBreakContinuesTheImageOnASecondDisc) {
    ASSERT_TRUE(outsidetool::InUsrBin("cmp")) << "cmp (diffutils) is missing";
    AddRecorder(kMasterTarget, recordertest::BlankDvdR());
    constexpr uint32_t kTotal = 200, kFirst = 80; // the first layer smaller than the second
    ddptest::DDPScript doc;
    doc.SetTwoLayers(kFirst, kTotal, false);
    std::unique_ptr<DVD_DDPPackage> package = Package(doc);
    std::unique_ptr<block_device::device> device = block_device::device::OpenDevice(Address(kMasterTarget));
    const std::vector<uint8_t> image = Pattern(kTotal * 2048, 33);
    const std::string second = MediumPath("second.img");
    // The operator puts the second disc in while the prompt is up, and presses OK (twice: the
    // drive first reports the disc change).
    int prompts = 0;
    win32::SetMessageBoxObserver([&](const win32::MessageBoxCall& call) {
        if (call.text.find("Please insert media for second layer") == std::string::npos) return;
        if (prompts++ == 0) qorvel::LoadBlankMedium(0, kMasterTarget, second);
    });
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    MasterStatus status;
    std::vector<qorvel::LoggedCommand> log;
    {
        DVDRMasterTarget target(doc.Sink(), *package, *device, &status, kMasterRing);
        qorvel::ClearCommandLog();
        target.BeginImage(int64_t(image.size()), int64_t(kFirst) * 2048, 2048);
        target.Preroll(0, 0);
        ASSERT_EQ(WritePieces(target.GetStream(), image), 0);
        target.EndImage();
        log = qorvel::GetCommandLog();
        // The second disc's information describes the second layer.
        EXPECT_EQ(0, std::memcmp(target.GetMasterInfo().GetData() + 2048,
                                 package->GetDescriptor(1).GetDDPID().GetPacket(), 128));
    }
    EXPECT_GE(prompts, 1);
    EXPECT_EQ(package->GetCurrentLayer(), 1);
    // Finalize of the first disc, "Loading second disc", the prompt, then the second disc.
    const auto loading = std::find(status.codes.begin(), status.codes.end(), -1046);
    ASSERT_NE(loading, status.codes.end());
    EXPECT_EQ(std::count(status.codes.begin(), status.codes.end(), -1045), 2);
    EXPECT_EQ(std::count(loading, status.codes.end(), -1045), 1);
    // Each disc reserved its own layer and got its own information and flush.
    const auto reserves = AllOf(log, 0x53);
    ASSERT_EQ(reserves.size(), 2u);
    EXPECT_EQ(Hex(reserves[0]->cdb), "53 00 00 00 00 00 00 00 50 00");
    EXPECT_EQ(Hex(reserves[1]->cdb), "53 00 00 00 00 00 00 00 78 00");
    EXPECT_EQ(AllOf(log, 0xF0).size(), 2u);
    EXPECT_EQ(qorvel::GetRecorderState(0, kMasterTarget).discStatus, 2);

    // Disc one's data, then disc two's, equal the image file byte for byte.
    const std::string file = FileImage(image, kMasterRing);
    const std::string first = MediumPath("recorder-0-1.img");
    const std::string one = "cmp -n " + std::to_string(kFirst * 2048) + " '" + file + "' '" + first + "'";
    const std::string two = "cmp -i " + std::to_string(kFirst * 2048) + ":0 -n " +
                            std::to_string((kTotal - kFirst) * 2048) + " '" + file + "' '" + second + "'";
    int rc = -1;
    outsidetool::Run(one, &rc);
    EXPECT_EQ(rc, 0) << one;
    outsidetool::Run(two, &rc);
    EXPECT_EQ(rc, 0) << two;
    // Nothing of the second layer went onto the first disc.
    EXPECT_EQ(FileBytes(first).size(), size_t(kFirst) * 2048);
}

TEST_F(DVDRMasterTargetTest, ACancelAtTheSecondDiscPromptEndsTheWrite) {
    AddRecorder(kMasterTarget, recordertest::BlankDvdR());
    ddptest::DDPScript doc;
    doc.SetTwoLayers(32, 64, false);
    std::unique_ptr<DVD_DDPPackage> package = Package(doc);
    std::unique_ptr<block_device::device> device = block_device::device::OpenDevice(Address(kMasterTarget));
    const std::vector<uint8_t> image = Pattern(64 * 2048, 5);
    const size_t threads = ThreadCount();
    {
        DVDRMasterTarget target(doc.Sink(), *package, *device, nullptr, kMasterRing);
        target.BeginImage(int64_t(image.size()), 32 * 2048, 2048);
        target.Preroll(0, 0);
        // No answer queued: the prompt is declined; the user cancel (-19012) ends the build.
        EXPECT_EQ(FinishImage(target, image), -19012);
    }
    EXPECT_EQ(recordertest::ThreadCountOnceAtMost(threads), threads);
    std::vector<uint8_t> disc = FileBytes(MediumPath("recorder-0-1.img"));
    EXPECT_EQ(disc, std::vector<uint8_t>(image.begin(), image.begin() + 32 * 2048));
}

// The producer's stream in front of the recorder is a ring that takes data only in order: a
// positioned write through the break stream is refused before the break, so it neither changes
// discs nor reaches the recorder. The layer break of sequential writes is met on the recorder side
// (the test above), once per build.
TEST_F(DVDRMasterTargetTest, APositionedWriteIsRefusedByTheRingAndChangesNoDisc) {
    AddRecorder(kMasterTarget, recordertest::BlankDvdR());
    ddptest::DDPScript doc;
    doc.SetTwoLayers(32, 64, false);
    std::unique_ptr<DVD_DDPPackage> package = Package(doc);
    std::unique_ptr<block_device::device> device = block_device::device::OpenDevice(Address(kMasterTarget));
    const std::vector<uint8_t> image = Pattern(64 * 2048, 7);
    const size_t threads = ThreadCount();
    MasterStatus status;
    {
        DVDRMasterTarget target(doc.Sink(), *package, *device, &status, kMasterRing);
        target.BeginImage(int64_t(image.size()), 32 * 2048, 2048);
        target.Preroll(0, 0);
        const std::vector<uint8_t> head(image.begin(), image.begin() + 16 * 2048);
        ASSERT_EQ(WritePieces(target.GetStream(), head), 0);
        uint32_t written = 1;
        EXPECT_EQ(target.GetStream()->WriteAt(16 * 2048, image.data() + 16 * 2048, 32 * 2048, &written), -1);
        EXPECT_EQ(written, 0u);
        target.Abort();
    }
    EXPECT_EQ(recordertest::ThreadCountOnceAtMost(threads), threads);
    EXPECT_EQ(std::count(status.codes.begin(), status.codes.end(), -1046), 0);
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
    EXPECT_EQ(package->GetCurrentLayer(), 0);
    const std::vector<uint8_t> disc = FileBytes(MediumPath("recorder-0-1.img"));
    ASSERT_LE(disc.size(), 32u * 2048);
    EXPECT_TRUE(std::equal(disc.begin(), disc.end(), image.begin()));
}

// ---- Failures of the recorder

TEST_F(DVDRMasterTargetTest, RecorderFailuresEndTheBuildWithTheirSense) {
    struct Case {
        const char* name;
        int32_t sense;
        bool atFlush; // the final flush fails; else a write after the first half
    };
    const Case cases[] = {
        {"SYNCHRONIZE CACHE error", 0x030C00, true},
        {"loss of streaming", 0x030C09, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseLargeTransferAdapter();
        AddRecorder(kMasterTarget, recordertest::BlankDvdR());
        ddptest::DDPScript doc;
        doc.SetSectors(128);
        std::unique_ptr<DVD_DDPPackage> package = Package(doc);
        std::unique_ptr<block_device::device> device =
            block_device::device::OpenDevice(Address(kMasterTarget));
        const std::vector<uint8_t> image = Pattern(128 * 2048, 9);
        const size_t half = 64 * 2048;
        const size_t threads = ThreadCount();
        int32_t result = 0;
        {
            DVDRMasterTarget target(doc.Sink(), *package, *device, nullptr, kMasterRing);
            target.BeginImage(int64_t(image.size()), 0, 2048);
            target.Preroll(0, 0);
            const std::vector<uint8_t> head(image.begin(), image.begin() + half);
            ASSERT_EQ(WritePieces(target.GetStream(), head, half), 0); // on the disc
            const auto sense = [&](int16_t opcode) {
                qorvel::Fault fault;
                fault.opcode = opcode;
                fault.senseKey = uint8_t(c.sense >> 16);
                fault.asc = uint8_t(c.sense >> 8);
                fault.ascq = uint8_t(c.sense);
                return fault;
            };
            if (c.atFlush) {
                qorvel::FailNextSynchronizeCache(0, kMasterTarget, uint8_t(c.sense >> 16),
                                                 uint8_t(c.sense >> 8), uint8_t(c.sense));
            } else {
                qorvel::QueueFault(0, kMasterTarget, sense(0x2A));
            }
            result = FinishImage(target, std::vector<uint8_t>(image.begin() + half, image.end()));
        }
        EXPECT_EQ(result, c.sense);
        EXPECT_EQ(recordertest::ThreadCountOnceAtMost(threads), threads); // no mover or status thread left
        std::vector<uint8_t> disc = FileBytes(MediumPath("recorder-0-1.img"));
        ASSERT_GE(disc.size(), half);
        EXPECT_EQ(std::vector<uint8_t>(disc.begin(), disc.begin() + half),
                  std::vector<uint8_t>(image.begin(), image.begin() + half));
        if (c.atFlush) { // everything was written before the flush failed
            EXPECT_EQ(disc, image);
        }
    }
}

} // namespace
