// The (S)VCD burner's queue size and erase progress scale, and the fix-up of the (S)VCD control
// files to where the recording library placed the first segment item, over module node trees and
// control files on a mapped drive.
#include "dvd/image/targets/VcdBurner.h"

#include "outside/com/Automation.h"
#include "outside/com/Com.h"
#include "outside/qorvel/FileSys.h"
#include "outside/win32/files/Drives.h"
#include "recording/DiscInterfaces.h"
#include "recording/tests/RecordingTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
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
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    ICdpFileSysNode* Node(const std::string& name, const std::string& source, ICdpFileSysNode* parent) {
        auto* node = Make<ICdpFileSysNode>(CLSID_CdpFileSysNode, IID_ICdpFileSysNode);
        const std::u16string wideName(name.begin(), name.end());
        com::BSTR text = com::SysAllocString(wideName.c_str());
        node->put_bsName(text);
        node->put_bsShortName(text);
        com::SysFreeString(text);
        if (!source.empty()) {
            const std::u16string wideSource(source.begin(), source.end());
            text = com::SysAllocString(wideSource.c_str());
            node->put_bsSource(text);
            com::SysFreeString(text);
        }
        if (parent != nullptr) {
            com::VARIANT_BOOL added = com::kVariantFalse;
            node->Add(parent, com::kVariantFalse, &added);
            EXPECT_EQ(added, com::kVariantTrue);
        }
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
        CVcdBurner burner;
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
        CVcdBurner burner;
        EXPECT_TRUE(burner.FixSegmentAddresses(Tree(true, c.location)));
        if (c.writeInfo) EXPECT_EQ(Get("SVCD/INFO.SVD"), c.info);
        EXPECT_FALSE(!c.writeInfo && std::filesystem::exists(Host("SVCD/INFO.SVD")));
        EXPECT_EQ(Get("SVCD/ENTRIES.SVD"), entries);
    }
}

TEST_F(VcdBurnerFixTest, AnEntryCountBeyondTheFileMovesOnlyTheEntriesItHolds) {
    Put("SVCD/INFO.SVD", Info(0x00, 0x06, 0x00));
    // Count 65,535 over a file of two entries (20 bytes), and over a 2048-byte file (509 entries).
    Put("SVCD/ENTRIES.SVD", Entries(0xFFFF, {{1, 0x00, 0x06, 0x00}, {2, 0x00, 0x07, 0x00}}, 20));
    CVcdBurner burner;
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
    CVcdBurner burner;
    EXPECT_TRUE(burner.FixSegmentAddresses(root));
    EXPECT_EQ(Get("SVCD/INFO.SVD"), Info(0x00, 0x15, 0x25));                 // 1150
    EXPECT_EQ(Get("SVCD/ENTRIES.SVD"), Entries(1, {{1, 0x00, 0x15, 0x25}})); // 450 + 700
    layout->Release();
    image->Release();
}

} // namespace
