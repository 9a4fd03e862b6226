// The (S)VCD burner's queue size and erase progress scale, and the fix-up of the (S)VCD control
// files to where the recording library placed the first segment item, over module node trees and
// control files on a mapped drive.
#include "dvd/image/targets/VcdBurner.h"

#include "base/StreamRest.h"
#include "dvd/image/tests/RecorderTargetTest.h"
#include "dvd/platform/base/system/Events.h"
#include "dvd/platform/devices/Transport.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "outside/com/Automation.h"
#include "outside/com/Com.h"
#include "outside/qorvel/FileSys.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32/files/Drives.h"
#include "recording/DiscInterfaces.h"
#include "recording/tests/RecordingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr char kVcdBurnerDrive = 'V';

TEST(VcdBurnerRules, QueueIsFiveSecondsOfWritingWithinItsBounds) {
    struct Case {
        bool isDvd;
        int32_t speed;
        bool isVirtual;
        int32_t kilobytes;
    };
    const Case cases[] = {
        {false, 2, false, 4096},                                                     // e = 1760
        {false, 4, false, 4096},                                                     // e = 3520
        {false, 5, false, 4400},                                                     // e = 4400
        {false, 24, false, 21120}, {true, 4, false, 27600}, {true, 8, false, 32768}, // e = 55200
        {false, 2, true, 1024},    {true, 16, true, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "dvd " << c.isDvd << " speed " << c.speed << " virtual " << c.isVirtual);
        EXPECT_EQ(CVcdBurner::QueueKilobytes(c.isDvd, c.speed, c.isVirtual), c.kilobytes);
    }
}

TEST(VcdBurnerRules, EraseProgressScalesByTheMediumsSpeed) {
    EXPECT_EQ(CVcdBurner::EraseSpeed(0), 4);
    EXPECT_EQ(CVcdBurner::EraseSpeed(200), 4);
    EXPECT_EQ(CVcdBurner::EraseSpeed(129), 4);
    EXPECT_EQ(CVcdBurner::EraseSpeed(128), 128);
    EXPECT_EQ(CVcdBurner::EraseSpeed(16), 16);
    // Speed 4 (also for 0 and 200): d = 15; quick divides by 90, full by 900.
    EXPECT_EQ(CVcdBurner::EraseProgress(200, true, 0), 2);
    EXPECT_EQ(CVcdBurner::EraseProgress(200, true, 200), 2);
    EXPECT_EQ(CVcdBurner::EraseProgress(1800, false, 4), 2);
    EXPECT_EQ(CVcdBurner::EraseProgress(9000, true, 4), 100);
    EXPECT_EQ(CVcdBurner::EraseProgress(90000, false, 4), 100);
    // Speed 16: d = 3; a full erase divides by 180.
    EXPECT_EQ(CVcdBurner::EraseProgress(3600, false, 16), 20);
    // Speed 128 makes d 0: the progress shows done instead of dividing by zero.
    EXPECT_EQ(CVcdBurner::EraseProgress(200, true, 128), 100);
}

// Names a module node, gives it its source file (none for a folder) and adds it under the parent
// (none for the root).
void FillNode(ICdpFileSysNode* node, const std::string& name, const std::string& source,
              ICdpFileSysNode* parent) {
    com::BSTR text = recording_test::Text(name.c_str());
    node->put_bsName(text);
    node->put_bsShortName(text);
    com::SysFreeString(text);
    if (!source.empty()) {
        text = recording_test::Text(source.c_str());
        node->put_bsSource(text);
        com::SysFreeString(text);
    }
    if (parent != nullptr) {
        com::VARIANT_BOOL added = com::kVariantFalse;
        node->Add(parent, com::kVariantFalse, &added);
        EXPECT_EQ(added, com::kVariantTrue);
    }
}

// A disc folder "V:\disc" with control files and the node tree the target builds over it.
class VcdBurnerFixTest : public recording_test::ModuleTest {
protected:
    void SetUp() override {
        recording_test::ModuleTest::SetUp();
        std::filesystem::create_directories(folder_ / "drive" / "disc" / "SEGMENT");
        std::filesystem::create_directories(folder_ / "drive" / "disc" / "SVCD");
        std::filesystem::create_directories(folder_ / "drive" / "disc" / "VCD");
        win32::DriveConfig drive;
        drive.hostFolder = (folder_ / "drive").string();
        ASSERT_TRUE(win32::MapDrive(kVcdBurnerDrive, drive));
    }
    void TearDown() override {
        for (ICdpFileSysNode* node : nodes_) node->Release();
        nodes_.clear();
        win32::UnmapDrive(kVcdBurnerDrive);
        recording_test::ModuleTest::TearDown();
    }

    std::filesystem::path Host(const std::string& relative) const {
        return folder_ / "drive" / "disc" / relative;
    }
    void Put(const std::string& relative, const std::vector<uint8_t>& bytes) const {
        std::ofstream(Host(relative), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> Get(const std::string& relative) const {
        std::ifstream in(Host(relative), std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(in));
    }

    ICdpFileSysNode* Node(const std::string& name, const std::string& source, ICdpFileSysNode* parent) {
        auto* node = Make<ICdpFileSysNode>(CLSID_CdpFileSysNode, IID_ICdpFileSysNode);
        FillNode(node, name, source, parent);
        nodes_.push_back(node);
        return node;
    }

    // root "\" holding the control folder and SEGMENT with the item file placed at `location`;
    // answers the root.
    ICdpFileSysNode* Tree(bool svcd, int32_t location) {
        const std::string item = svcd ? "ITEM0001.MPG" : "ITEM0001.DAT";
        Put("SEGMENT/" + item, std::vector<uint8_t>(100, 0x47));
        ICdpFileSysNode* root = Node("\\", "", nullptr);
        Node(svcd ? "SVCD" : "VCD", "", root);
        ICdpFileSysNode* segment = Node("SEGMENT", "", root);
        ICdpFileSysNode* file = Node(item, std::string("V:\\disc\\SEGMENT\\") + item, segment);
        file->SetLocation(location);
        return root;
    }

    // An INFO file of `size` bytes with the first segment address at 48-50 (as much of it as fits).
    static std::vector<uint8_t> Info(uint8_t m, uint8_t s, uint8_t f, size_t size = 2048) {
        std::vector<uint8_t> info(size, 0x11);
        const uint8_t address[3] = {m, s, f};
        for (size_t i = 0; i < 3 && 48 + i < size; ++i) info[48 + i] = address[i];
        return info;
    }
    // An ENTRIES file: "ENTRYVCD", version, count, then the entries.
    static std::vector<uint8_t> Entries(uint16_t count, const std::vector<std::vector<uint8_t>>& entries,
                                        size_t size = 2048) {
        std::vector<uint8_t> bytes(size, 0);
        const char magic[] = "ENTRYVCD";
        std::copy(magic, magic + 8, bytes.begin());
        bytes[8] = 2;
        bytes[10] = uint8_t(count >> 8);
        bytes[11] = uint8_t(count);
        for (size_t i = 0; i < entries.size(); ++i)
            std::copy(entries[i].begin(), entries[i].end(), bytes.begin() + 12 + 4 * i);
        return bytes;
    }

    std::vector<ICdpFileSysNode*> nodes_;
};

TEST_F(VcdBurnerFixTest, AMovedFirstItemMovesInfoAndEveryEntry) {
    struct Case {
        bool svcd;
        const char* info;
        const char* entries;
    };
    const Case cases[] = {{true, "SVCD/INFO.SVD", "SVCD/ENTRIES.SVD"},
                          {false, "VCD/INFO.VCD", "VCD/ENTRIES.VCD"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info);
        Put(c.info, Info(0x00, 0x06, 0x00));
        // 00:04:00 (300) and 01:00:00 (4500).
        Put(c.entries, Entries(2, {{1, 0x00, 0x04, 0x00}, {2, 0x01, 0x00, 0x00}}));
        CVcdBurner burner(nullptr);
        // ITEM0001 at 1000: A = 1150 = 00:15:25; entries move by 700.
        ASSERT_TRUE(burner.FixSegmentAddresses(Tree(c.svcd, 1000)));
        std::vector<uint8_t> info = Info(0x00, 0x15, 0x25);
        EXPECT_EQ(Get(c.info), info);
        // 1000 = 00:13:25, 5200 = 01:09:25.
        EXPECT_EQ(Get(c.entries), Entries(2, {{1, 0x00, 0x13, 0x25}, {2, 0x01, 0x09, 0x25}}));
    }
}

TEST_F(VcdBurnerFixTest, ControlFilesStayWhenNothingMovedOrInfoDiffers) {
    struct Case {
        const char* what;
        int32_t location;
        std::vector<uint8_t> info;
        bool writeInfo;
    };
    const Case cases[] = {
        {"item at 300", 300, Info(0x00, 0x06, 0x00), true},
        {"info not 00:06:00", 1000, Info(0x00, 0x06, 0x01), true},
        {"info too short to hold the address", 1000, Info(0x00, 0x06, 0x00, 50), true},
        {"no info file", 1000, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(Host("SVCD/INFO.SVD"));
        if (c.writeInfo) Put("SVCD/INFO.SVD", c.info);
        const std::vector<uint8_t> entries = Entries(1, {{1, 0x00, 0x04, 0x00}});
        Put("SVCD/ENTRIES.SVD", entries);
        CVcdBurner burner(nullptr);
        EXPECT_TRUE(burner.FixSegmentAddresses(Tree(true, c.location)));
        if (c.writeInfo) {
            EXPECT_EQ(Get("SVCD/INFO.SVD"), c.info);
        }
        EXPECT_FALSE(!c.writeInfo && std::filesystem::exists(Host("SVCD/INFO.SVD")));
        EXPECT_EQ(Get("SVCD/ENTRIES.SVD"), entries);
    }
}

TEST_F(VcdBurnerFixTest, AnEntryCountBeyondTheFileMovesOnlyTheEntriesItHolds) {
    Put("SVCD/INFO.SVD", Info(0x00, 0x06, 0x00));
    // Count 65,535 over a file of two entries (20 bytes), and over a 2048-byte file (509 entries).
    Put("SVCD/ENTRIES.SVD", Entries(0xFFFF, {{1, 0x00, 0x06, 0x00}, {2, 0x00, 0x07, 0x00}}, 20));
    CVcdBurner burner(nullptr);
    ASSERT_TRUE(burner.FixSegmentAddresses(Tree(true, 301))); // A = 451: one sector later
    EXPECT_EQ(Get("SVCD/ENTRIES.SVD"), Entries(0xFFFF, {{1, 0x00, 0x06, 0x01}, {2, 0x00, 0x07, 0x01}}, 20));

    Put("SVCD/INFO.SVD", Info(0x00, 0x06, 0x00));
    std::vector<uint8_t> full = Entries(0xFFFF, {}, 2050); // two bytes past what is read
    full[2048] = 0x00;
    full[2049] = 0x06;
    Put("SVCD/ENTRIES.SVD", full);
    ASSERT_TRUE(burner.FixSegmentAddresses(Tree(true, 301)));
    const std::vector<uint8_t> after = Get("SVCD/ENTRIES.SVD");
    ASSERT_EQ(after.size(), 2050u);
    EXPECT_EQ(after[12 + 1], 0x00); // 00:00:00 + 1 = 00:00:01
    EXPECT_EQ(after[12 + 3], 0x01);
    EXPECT_EQ(after[2044 + 3], 0x01); // the last whole entry read
    EXPECT_EQ(after[2048], 0x00);     // beyond the bytes read: untouched
    EXPECT_EQ(after[2049], 0x06);
}

TEST_F(VcdBurnerFixTest, TheLibrarysLayoutDrivesTheFixUp) {
    // The library's SVCD layout puts ITEM0001 at 1000 on this request: INFO and ENTRIES follow it.
    Put("SVCD/INFO.SVD", Info(0x00, 0x06, 0x00));
    Put("SVCD/ENTRIES.SVD", Entries(1, {{1, 0x00, 0x06, 0x00}}));
    ICdpFileSysNode* root = Tree(true, 0);
    Node("MPEG2", "", root);
    auto* image = Make<ICdpImageData>(CLSID_CdpImageData, IID_ICdpImageData);
    auto* layout = Make<ICdpVcdFileSysInterface>(CLSID_CdpVcdFileSysInterface, IID_ICdpVcdFileSysInterface);
    const int32_t keep = qorvel::FirstSegmentItemSector();
    qorvel::SetFirstSegmentItemSector(1000);
    com::VARIANT_BOOL laid = com::kVariantFalse;
    ASSERT_EQ(layout->Initialize(root, image, nullptr, nullptr, 0.0, com::kVariantFalse, &laid), com::kSOk);
    qorvel::SetFirstSegmentItemSector(keep);
    ASSERT_EQ(laid, com::kVariantTrue);
    CVcdBurner burner(nullptr);
    EXPECT_TRUE(burner.FixSegmentAddresses(root));
    EXPECT_EQ(Get("SVCD/INFO.SVD"), Info(0x00, 0x15, 0x25));                 // 1150
    EXPECT_EQ(Get("SVCD/ENTRIES.SVD"), Entries(1, {{1, 0x00, 0x15, 0x25}})); // 450 + 700
    layout->Release();
    image->Release();
}

// ---------------------------------------------------------------------------------------------
// the burner on the simulated recorder

constexpr int kBurnerTarget = 4;
constexpr char kBurnerDrive = 'W';

// An SVCD folder "W:\disc" (INFO with the first item at 00:06:00, ENTRIES, ITEM0001, AVSEQ01), the
// module's node tree over it and a recorder with a blank CD-R.
class VcdBurnerBurnTest : public devicetest::DeviceTestSim {
protected:
    void SetUp() override {
        devicetest::DeviceTestSim::SetUp();
        for (const char* sub : {"SVCD", "SEGMENT", "MPEG2"})
            std::filesystem::create_directories(top_ / "burn" / "disc" / sub);
        win32::DriveConfig drive;
        drive.hostFolder = (top_ / "burn").string();
        ASSERT_TRUE(win32::MapDrive(kBurnerDrive, drive));
        std::vector<uint8_t> info(2048, 0x21);
        info[48] = 0x00, info[49] = 0x06, info[50] = 0x00;
        Put("SVCD/INFO.SVD", info);
        std::vector<uint8_t> entries(2048, 0);
        entries[11] = 1;
        entries[12] = 2, entries[13] = 0x00, entries[14] = 0x08, entries[15] = 0x00; // 00:08:00
        Put("SVCD/ENTRIES.SVD", entries);
        Put("SEGMENT/ITEM0001.MPG", Pattern(3 * 2048 + 17, 7));
        Put("MPEG2/AVSEQ01.MPG", Pattern(70 * 2048 + 5, 9)); // more than two buffers of 32 blocks
        index_ = AddRecorder(kBurnerTarget, recordertest::BlankCdR());
        ASSERT_GT(index_, 0);
        qorvel::SetFirstSegmentItemSector(300);
    }
    void TearDown() override {
        qorvel::SetFirstSegmentItemSector(300);
        for (ICdpFileSysNode* node : nodes_) node->Release();
        nodes_.clear();
        if (image_ != nullptr) image_->Release();
        image_ = nullptr;
        block_device::OstrelDeviceManager::Reset();
        win32::UnmapDrive(kBurnerDrive);
        devicetest::DeviceTestSim::TearDown();
    }

    void Put(const std::string& relative, const std::vector<uint8_t>& bytes) const {
        std::ofstream(top_ / "burn" / "disc" / relative, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<uint8_t> Get(const std::string& relative) const {
        std::ifstream in(top_ / "burn" / "disc" / relative, std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(in));
    }

    template <class T> T* Make(const com::GUID& clsid, const com::GUID& iid) {
        void* raw = nullptr;
        EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::kClsctxInprocServer, iid, &raw), com::kSOk);
        return static_cast<T*>(raw);
    }
    ICdpFileSysNode* Node(const std::string& name, const std::string& relative, ICdpFileSysNode* parent) {
        auto* node = Make<ICdpFileSysNode>(CLSID_CdpFileSysNode, IID_ICdpFileSysNode);
        if (relative.empty()) node->put_lAttributes(int32_t(qorvel::kAttributeFolder));
        FillNode(node, name, relative.empty() ? "" : "W:\\disc\\" + relative, parent);
        nodes_.push_back(node);
        return node;
    }
    // The tree the target builds: "\" with SVCD, SEGMENT and MPEG2 and their files; `files` gets
    // each file node with its path under the disc folder.
    ICdpFileSysNode* Tree(bool withInfo = true) {
        ICdpFileSysNode* root = Node("\\", "", nullptr);
        ICdpFileSysNode* control = Node("SVCD", "", root);
        if (withInfo) files_.push_back({Node("INFO.SVD", "SVCD\\INFO.SVD", control), "SVCD/INFO.SVD"});
        files_.push_back({Node("ENTRIES.SVD", "SVCD\\ENTRIES.SVD", control), "SVCD/ENTRIES.SVD"});
        ICdpFileSysNode* segment = Node("SEGMENT", "", root);
        files_.push_back({Node("ITEM0001.MPG", "SEGMENT\\ITEM0001.MPG", segment), "SEGMENT/ITEM0001.MPG"});
        ICdpFileSysNode* mpeg = Node("MPEG2", "", root);
        files_.push_back({Node("AVSEQ01.MPG", "MPEG2\\AVSEQ01.MPG", mpeg), "MPEG2/AVSEQ01.MPG"});
        image_ = Make<ICdpImageData>(CLSID_CdpImageData, IID_ICdpImageData);
        return root;
    }

    // Opens, prepares and mounts the recorder on `burner`.
    void Open(CVcdBurner& burner) {
        const std::vector<int32_t>& writers = burner.GetWriters();
        const auto found = std::find(writers.begin(), writers.end(), index_);
        ASSERT_NE(found, writers.end());
        ASSERT_TRUE(burner.OpenUnit(int32_t(found - writers.begin())));
        ASSERT_TRUE(burner.PrepareMedium(30000, "", 333000));
        ASSERT_TRUE(burner.MountMedium());
    }
    // Polls the worker as the target does (bounded); answers whether the burn failed.
    static bool Finish(CVcdBurner& burner) {
        bool failed = true;
        for (int poll = 0; poll < 600; ++poll)
            if (burner.WaitDone(&failed, 1000)) return failed;
        ADD_FAILURE() << "the worker did not end";
        return true;
    }

    std::vector<uint8_t> Disc() const {
        std::ifstream in(MediumPath("recorder-0-" + std::to_string(kBurnerTarget) + ".img"),
                         std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(in));
    }
    static int32_t Location(ICdpFileSysNode* node) {
        int32_t location = -1;
        EXPECT_EQ(node->GetLocation(&location), com::kSOk);
        return location;
    }

    // Burns the folder with the library placing ITEM0001 at itemSector; checks each file's bytes at
    // its reported location on the disc and the control files' addresses after the burn.
    void BurnAndCheck(int32_t itemSector, const std::vector<uint8_t>& infoAddress,
                      const std::vector<uint8_t>& entry) {
        qorvel::SetFirstSegmentItemSector(itemSector);
        block_device::OstrelDeviceManager module;
        CVcdBurner burner(module.GetDeviceManager());
        Open(burner);
        ICdpFileSysNode* root = Tree();
        ASSERT_TRUE(burner.StartBurn(root, image_, 2, 0, false, true));
        EXPECT_FALSE(Finish(burner));
        EXPECT_EQ(burner.GetPercent(), 100);
        burner.Close();

        const std::vector<uint8_t> info = Get("SVCD/INFO.SVD");
        EXPECT_EQ(std::vector<uint8_t>(info.begin() + 48, info.begin() + 51), infoAddress);
        const std::vector<uint8_t> entries = Get("SVCD/ENTRIES.SVD");
        EXPECT_EQ(std::vector<uint8_t>(entries.begin() + 13, entries.begin() + 16), entry);
        const std::vector<uint8_t> disc = Disc();
        for (const File& file : files_) {
            SCOPED_TRACE(file.path);
            const int32_t location = Location(file.node);
            const std::vector<uint8_t> bytes = Get(file.path);
            ASSERT_GT(location, 0);
            ASSERT_GE(disc.size(), size_t(location) * 2048 + bytes.size());
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), disc.begin() + int64_t(location) * 2048));
        }
        EXPECT_EQ(Location(files_[2].node), itemSector);
    }

    struct File {
        ICdpFileSysNode* node;
        std::string path;
    };
    int index_ = 0;
    std::vector<ICdpFileSysNode*> nodes_;
    std::vector<File> files_;
    ICdpImageData* image_ = nullptr;
};

// Burns the folder with the library placing ITEM0001 at itemSector; checks each file's bytes at
// its reported location on the disc and the control files' addresses after the burn.
TEST_F(VcdBurnerBurnTest, EachFileLandsWhereTheLibraryPlacedIt) {
    // ITEM0001 at 300: neither INFO nor ENTRIES changes.
    BurnAndCheck(300, {0x00, 0x06, 0x00}, {0x00, 0x08, 0x00});
}

TEST_F(VcdBurnerBurnTest, TheControlFilesFollowAMovedItemBeforeTheyAreBurned) {
    // 500: A = 650 = 00:08:50; the entry 00:08:00 (600) moves by 200 to 800 = 00:10:50.
    BurnAndCheck(500, {0x00, 0x08, 0x50}, {0x00, 0x10, 0x50});
}

TEST_F(VcdBurnerBurnTest, AFolderWithoutInfoEndsTheWorkerWithoutWriting) {
    std::filesystem::remove(top_ / "burn" / "disc" / "SVCD" / "INFO.SVD");
    block_device::OstrelDeviceManager module;
    CVcdBurner burner(module.GetDeviceManager());
    Open(burner);
    qorvel::ClearCommandLog();
    qorvel::ResetLibraryTrace();
    ICdpFileSysNode* root = Tree(false); // makes image_ too: called before image_ is read
    ASSERT_TRUE(burner.StartBurn(root, image_, 2, 0, false, true));
    EXPECT_TRUE(Finish(burner));
    for (const qorvel::LoggedCommand& command : qorvel::GetCommandLog())
        EXPECT_NE(command.cdb[0], 0x2A) << "nothing is written";
    EXPECT_EQ(qorvel::GetLibraryTrace().writerCalls, "");
    burner.Close();
}

TEST_F(VcdBurnerBurnTest, ARefusedWriteIsAFailedBurn) {
    block_device::OstrelDeviceManager module;
    CVcdBurner burner(module.GetDeviceManager());
    Open(burner);
    qorvel::Fault fault;
    fault.opcode = 0x2A;
    fault.senseKey = 0x03, fault.asc = 0x0C, fault.ascq = 0x00; // write error
    qorvel::QueueFault(0, kBurnerTarget, fault);
    ICdpFileSysNode* root = Tree(); // makes image_ too: called before image_ is read
    ASSERT_TRUE(burner.StartBurn(root, image_, 2, 0, false, true));
    EXPECT_TRUE(Finish(burner));
    EXPECT_EQ(burner.GetResult(), 0);
    burner.Close();
}

// A module call inside the worker that answers a negative HRESULT (here from the fix-up's calls).
class FailingFixBurner : public CVcdBurner {
public:
    using CVcdBurner::CVcdBurner;
    bool FixSegmentAddresses(ICdpFileSysNode* node) override {
        throw com::_com_error(com::kEFail, node, IID_ICdpFileSysNode);
    }
};

TEST_F(VcdBurnerBurnTest, ANegativeResultInsideTheWorkerIsAFailedBurnNotTheEndOfTheProcess) {
    block_device::OstrelDeviceManager module;
    FailingFixBurner burner(module.GetDeviceManager());
    Open(burner);
    ICdpFileSysNode* root = Tree(); // makes image_ too: called before image_ is read
    ASSERT_TRUE(burner.StartBurn(root, image_, 2, 0, false, true));
    EXPECT_TRUE(Finish(burner));
    bool failed = false;
    EXPECT_TRUE(burner.WaitDone(&failed, 0)); // no worker left
    EXPECT_TRUE(failed);
    burner.Close();
}

// The target's Abort setting the cancel event while the worker prepares the image.
class CancelledBurner : public CVcdBurner {
public:
    using CVcdBurner::CVcdBurner;
    bool FixSegmentAddresses(ICdpFileSysNode* node) override {
        const bool fixed = CVcdBurner::FixSegmentAddresses(node);
        GetCancelEvent().Set();
        return fixed;
    }
};

TEST_F(VcdBurnerBurnTest, ACancelledBurnWritesNoFurtherBufferAndFails) {
    block_device::OstrelDeviceManager module;
    CancelledBurner burner(module.GetDeviceManager());
    Open(burner);
    qorvel::ClearCommandLog();
    ICdpFileSysNode* root = Tree(); // makes image_ too: called before image_ is read
    ASSERT_TRUE(burner.StartBurn(root, image_, 2, 0, false, true));
    EXPECT_TRUE(Finish(burner));
    for (const qorvel::LoggedCommand& command : qorvel::GetCommandLog())
        EXPECT_NE(command.cdb[0], 0x2A) << "no buffer after the cancel";
    EXPECT_FALSE(burner.GetCancelEvent().Wait(0)); // WaitDone resets it
    burner.Close();
}

TEST_F(VcdBurnerBurnTest, EraseFirstErasesThenBurns) {
    block_device::OstrelDeviceManager module;
    CVcdBurner burner(module.GetDeviceManager());
    Open(burner);
    qorvel::ClearCommandLog();
    ICdpFileSysNode* root = Tree(); // makes image_ too: called before image_ is read
    ASSERT_TRUE(burner.StartBurn(root, image_, 2, 0, true, true));
    EXPECT_FALSE(Finish(burner));
    const std::vector<qorvel::LoggedCommand> log = qorvel::GetCommandLog();
    const auto blank = std::find_if(log.begin(), log.end(), [](const auto& c) { return c.cdb[0] == 0xA1; });
    const auto write = std::find_if(log.begin(), log.end(), [](const auto& c) { return c.cdb[0] == 0x2A; });
    ASSERT_NE(blank, log.end());
    EXPECT_EQ(blank->cdb[1] & 0x07, 0x01); // quick: the minimal area
    EXPECT_LT(blank - log.begin(), write - log.begin());
    burner.Close();
}

TEST_F(VcdBurnerBurnTest, OpenUnitRefusesAPositionOutsideTheWriters) {
    block_device::OstrelDeviceManager module;
    CVcdBurner burner(module.GetDeviceManager());
    EXPECT_FALSE(burner.OpenUnit(-1));
    EXPECT_FALSE(burner.OpenUnit(int32_t(burner.GetWriters().size())));
    bool failed = false;
    EXPECT_TRUE(burner.WaitDone(&failed, 0));
    EXPECT_EQ(burner.TocSize(), 0);
}

} // namespace
