// The (S)VCD targets over the recording module: the burn's progress and lead-out phases against a
// scripted worker, the module's node tree of an image, and a whole SVCD folder burned on the
// simulated recorder with each file's bytes at the place the module gave it; a failed burn and an
// abort after the worker ended.
#include "dvd/image/targets/OstrelCDTarget.h"

#include "base/StreamRest.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/BaseServer.h"
#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "dvd/image/tests/DDPTestScript.h"
#include "dvd/image/tests/ImageTree.h"
#include "dvd/image/tests/RecorderTargetTest.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/system/Clock.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/Transport.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "outside/com/Automation.h"
#include "outside/qorvel/FileSys.h"
#include "outside/qorvel/Library.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32/files/Drives.h"
#include "recording/CdxInterfaces.h"
#include "recording/DiscInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <ios>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// progress against a scripted worker

std::vector<uint32_t> cdSleeps;
void CdRecordSleep(uint32_t milliseconds) {
    cdSleeps.push_back(milliseconds);
}

// A worker that answers Done from a script (true once the script is used up) and percentages in
// turn (the last one repeated).
class CdScriptedWatch : public BurnWatch {
public:
    CdScriptedWatch(std::deque<bool> done, std::deque<int32_t> percents)
        : done_(std::move(done)), percents_(std::move(percents)) {}
    bool Done(uint32_t /*milliseconds*/) override {
        if (done_.empty()) return true;
        const bool answer = done_.front();
        done_.pop_front();
        return answer;
    }
    int32_t Percent() override {
        const int32_t p = percents_.front();
        if (percents_.size() > 1) percents_.pop_front();
        return p;
    }

private:
    std::deque<bool> done_;
    std::deque<int32_t> percents_;
};

// Records what the burn shows: progress values and messages in order ("M" + code for a message).
class CdShowingTarget : public FileSetTarget {
public:
    using FileSetTarget::FileSetTarget;
    void SetProgress(int64_t done) override {
        shown.push_back(std::to_string(done));
        FileSetTarget::SetProgress(done);
    }
    void SetMessage(const TesmarMessage& message) override {
        shown.push_back("M" + std::to_string(message.GetCode()));
        FileSetTarget::SetMessage(message);
    }
    std::vector<std::string> shown;
};

class CdFollowBurnTest : public devicetest::DeviceTestSim {
protected:
    void SetUp() override {
        devicetest::DeviceTestSim::SetUp();
        cdSleeps.clear();
        SetSleepFunction(CdRecordSleep);
        AddRecorder(3);
        device_ = block_device::device::OpenDevice(Address(3));
        target_ = std::make_unique<CdShowingTarget>(doc_.Sink(), &status_, *device_);
    }
    void TearDown() override {
        target_.reset();
        SetSleepFunction(nullptr);
        devicetest::DeviceTestSim::TearDown();
    }
    static std::vector<std::string> Steps(int from, int to) {
        std::vector<std::string> steps;
        for (int i = from; i <= to; ++i) steps.push_back(std::to_string(i));
        return steps;
    }

    ddptest::DDPScript doc_;
    TesmarStatus status_;
    std::unique_ptr<block_device::device> device_;
    std::unique_ptr<CdShowingTarget> target_;
};

TEST_F(CdFollowBurnTest, AWorkerDoneBeforeTheFirstPollJumpsTo100AndStepsFrom1To120) {
    CdScriptedWatch watch({}, {0});
    FollowBurn(*target_, &status_, watch);
    std::vector<std::string> expected{"100", "M-1024"};
    const std::vector<std::string> steps = Steps(1, 120);
    expected.insert(expected.end(), steps.begin(), steps.end());
    EXPECT_EQ(target_->shown, expected);
    EXPECT_EQ(status_.GetTotal(), 120);
    // The first pause, then 50 ms between the 120 steps: no lead-out loop.
    ASSERT_EQ(cdSleeps.size(), 121u);
    EXPECT_EQ(cdSleeps[0], 2000u);
    EXPECT_TRUE(std::all_of(cdSleeps.begin() + 1, cdSleeps.end(), [](uint32_t ms) { return ms == 50; }));
}

TEST_F(CdFollowBurnTest, APercentageAt98ForTwoPollsShowsTheLeadOutOnceAndRescales) {
    // Writing: 40, then 99 ends the writing polls. Lead-out polls: 98, 98 (lead-out), then 30 and
    // 40 counted on by one; the worker ends after the fourth lead-out poll.
    CdScriptedWatch watch({false, false, false, false, false, false, false, true}, {40, 99, 98, 98, 30, 40});
    FollowBurn(*target_, &status_, watch);
    std::vector<std::string> expected{"40", "99", "100", "98", "98", "M-1024", "0", "31", "41", "M-1024"};
    const std::vector<std::string> steps = Steps(42, 120);
    expected.insert(expected.end(), steps.begin(), steps.end());
    EXPECT_EQ(target_->shown, expected);
    EXPECT_EQ(std::count(expected.begin(), expected.begin() + 9, "M-1024"), 1);
    // 2000 first, 1000 after each writing poll, then 1000, 5000 (98 seen), 1000 (lead-out), 1000.
    const std::vector<uint32_t> pauses(cdSleeps.begin(), cdSleeps.begin() + 7);
    EXPECT_EQ(pauses, (std::vector<uint32_t>{2000, 1000, 1000, 1000, 5000, 1000, 1000}));
}

// ---------------------------------------------------------------------------------------------
// the targets on the simulated recorder

constexpr int kCdTarget = 5;
constexpr char kCdDrive = 'W';
constexpr int32_t kCdRing = 2621440;

class OstrelCDTargetTest : public devicetest::DeviceTestSim {
protected:
    void SetUp() override {
        devicetest::DeviceTestSim::SetUp();
        SetSleepFunction([](uint32_t) {});
        SetStatusSleepForTesting([](uint32_t) {});
        InstallWindowsFileSystems();
        // The named streams of the files a build leaves behind when it fails go with the test's folder.
        win32::SetStreamStoreFolder((top_ / "streams").string());
        std::filesystem::create_directories(top_ / "work" / "out");
        win32::DriveConfig drive;
        drive.hostFolder = (top_ / "work").string();
        ASSERT_TRUE(win32::MapDrive(kCdDrive, drive));
        ASSERT_GT(AddRecorder(kCdTarget, recordertest::BlankCdR()), 0);
        device_ = block_device::device::OpenDevice(Address(kCdTarget));
        qorvel::SetFirstSegmentItemSector(300);
    }
    void TearDown() override {
        target_.reset();
        qorvel::SetFirstSegmentItemSector(300);
        block_device::OstrelDeviceManager::Reset();
        BASE_LOCAL_SERVER().releaseVolumes();
        win32::UnmapDrive(kCdDrive);
        win32::SetStreamStoreFolder("");
        SetStatusSleepForTesting(nullptr);
        SetSleepFunction(nullptr);
        devicetest::DeviceTestSim::TearDown();
    }

    // The image's directory tree from rows in depth-first order; files get consecutive extents
    // from sector 20 (the rows' own extents are not used) and a "pathname" below W:\src.
    void MakeTree(std::vector<imagetest::EntryRow> rows) {
        std::vector<std::string> paths{""};
        std::vector<std::string> pathnames; // of each row; empty for a folder
        uint32_t extent = 20;
        for (imagetest::EntryRow& row : rows) {
            paths.resize(size_t(row.level));
            const std::string path = paths.back() + "\\" + row.name;
            pathnames.push_back(row.folder ? std::string() : "W:\\src" + path);
            if (!row.folder) {
                row.extent = extent;
                files_.push_back({path.substr(1), extent, uint32_t(row.rawSize)});
                extent += row.sectors;
            }
            paths.push_back(path);
        }
        tree_ = std::make_unique<imagetest::ImageTree>(rows);
        for (size_t i = 0; i < pathnames.size(); ++i)
            if (!pathnames[i].empty()) tree_->Entry(i).SetPathname(pathnames[i]);
        root_ = tree_->Root();
        imageBytes_ = int64_t(extent) * 2048;
    }
    std::vector<imagetest::EntryRow> SvcdRows(bool withExt) const {
        std::vector<imagetest::EntryRow> rows{{1, "SVCD", true, 0, 0, 0},
                                              {2, "INFO.SVD", false, 0, 1, 2048},
                                              {2, "ENTRIES.SVD", false, 0, 1, 2048},
                                              {1, "SEGMENT", true, 0, 0, 0},
                                              {2, "ITEM0001.MPG", false, 0, 4, 3 * 2048 + 17},
                                              {1, "MPEG2", true, 0, 0, 0},
                                              {2, "AVSEQ01.MPG", false, 0, 40, 40 * 2048},
                                              {1, "README.TXT", false, 0, 1, 5}};
        if (withExt) {
            rows.insert(rows.begin() + 3, {1, "EXT", true, 0, 0, 0});
            rows.insert(rows.begin() + 4, {2, "PSD_X.SVD", false, 0, 1, 100});
        }
        return rows;
    }
    // The image bytes: each file's region carries INFO with the item at 00:06:00 or a pattern.
    std::vector<uint8_t> Image() const {
        std::vector<uint8_t> image = Pattern(size_t(imageBytes_), 3);
        for (const File& file : files_)
            if (file.path == "SVCD\\INFO.SVD") {
                uint8_t* info = image.data() + size_t(file.extent) * 2048;
                info[48] = 0x00, info[49] = 0x06, info[50] = 0x00;
            } else if (file.path == "SVCD\\ENTRIES.SVD") {
                uint8_t* entries = image.data() + size_t(file.extent) * 2048;
                entries[10] = 0, entries[11] = 1; // one entry: track 2 at 00:08:00
                entries[12] = 2, entries[13] = 0x00, entries[14] = 0x08, entries[15] = 0x00;
            }
        return image;
    }

    // The module's places of the files of a node tree (laid out as the burner's worker has them).
    std::vector<std::pair<std::string, int32_t>> Layout(ICdpFileSysNode* root) {
        void* raw = nullptr;
        EXPECT_EQ(com::CoCreateInstance(CLSID_CdpVcdFileSysInterface, nullptr, com::kClsctxInprocServer,
                                        IID_ICdpVcdFileSysInterface, &raw),
                  com::kSOk);
        auto* fileSystem = static_cast<ICdpVcdFileSysInterface*>(raw);
        void* data = nullptr;
        EXPECT_EQ(com::CoCreateInstance(CLSID_CdpImageData, nullptr, com::kClsctxInprocServer,
                                        IID_ICdpImageData, &data),
                  com::kSOk);
        auto* image = static_cast<ICdpImageData*>(data);
        com::VARIANT_BOOL ok = com::kVariantFalse;
        EXPECT_EQ(fileSystem->Initialize(root, image, nullptr, nullptr, 0, com::kVariantFalse, &ok),
                  com::kSOk);
        EXPECT_EQ(ok, com::kVariantTrue);
        std::vector<std::pair<std::string, int32_t>> places;
        Walk(root, "", [&](ICdpFileSysNode* node, const std::string& path) {
            int32_t attributes = 0, location = 0;
            node->get_lAttributes(&attributes);
            node->GetLocation(&location);
            if ((attributes & 0x10) == 0) places.push_back({path, location});
        });
        fileSystem->Release();
        image->Release();
        return places;
    }
    // Calls visit(node, path) for every node below root, depth first.
    template <class Visit> static void Walk(ICdpFileSysNode* root, const std::string& at, Visit visit) {
        ICdpFileSysNode* child = nullptr;
        root->Child(&child);
        while (child != nullptr) {
            com::BSTR name = nullptr;
            child->get_bsName(&name);
            std::string text;
            for (uint32_t i = 0; i < com::SysStringLen(name); ++i) text += char(name[i]);
            com::SysFreeString(name);
            const std::string path = at.empty() ? text : at + "\\" + text;
            visit(child, path);
            Walk(child, path, visit);
            ICdpFileSysNode* next = nullptr;
            child->Next(&next);
            child->Release();
            child = next;
        }
    }
    // The names of root's children, in order.
    std::vector<std::string> Children(ICdpFileSysNode* root) {
        std::vector<std::string> names;
        Walk(root, "", [&](ICdpFileSysNode*, const std::string& path) {
            if (path.find('\\') == std::string::npos) names.push_back(path);
        });
        return names;
    }

    std::vector<uint8_t> Disc() const {
        std::ifstream in(MediumPath("recorder-0-" + std::to_string(kCdTarget) + ".img"), std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(in));
    }

    // Streams the image into the target's folder (BeginImage, Preroll, the bytes); EndImage is left
    // to the test.
    void WriteFolder(const std::vector<uint8_t>& image) {
        target_->BeginImage(int64_t(image.size()), 0, 2048);
        target_->Preroll(0, 4);
        uint32_t written = 0;
        ASSERT_EQ(target_->GetStream()->Write(image.data(), uint32_t(image.size()), &written), 0);
        ASSERT_EQ(target_->GetStream()->Flush(), 0);
    }

    struct File {
        std::string path; // below the volume's top folder
        uint32_t extent;
        uint32_t bytes;
    };
    ddptest::DDPScript doc_;
    TesmarStatus status_;
    std::unique_ptr<block_device::device> device_;
    std::unique_ptr<OstrelCDTarget> target_;
    std::unique_ptr<imagetest::ImageTree> tree_;
    Image::DirEntry root_;
    std::vector<File> files_;
    int64_t imageBytes_ = 0;
};

TEST_F(OstrelCDTargetTest, FolderNamesOfTheTwoKinds) {
    MakeTree(SvcdRows(false));
    OstrelVCDTarget vcd(doc_.Sink(), FileSpec(), root_, *device_, &status_, kCdRing);
    OstrelSVCDTarget svcd(doc_.Sink(), FileSpec(), root_, *device_, &status_, kCdRing);
    EXPECT_FALSE(vcd.IsSVCD());
    EXPECT_TRUE(svcd.IsSVCD());
    EXPECT_EQ(vcd.GetMpegFolderName(), "MPEGAV");
    EXPECT_EQ(svcd.GetMpegFolderName(), "MPEG2");
    EXPECT_EQ(vcd.GetControlFolderName(), "VCD");
    EXPECT_EQ(svcd.GetControlFolderName(), "SVCD");
    EXPECT_EQ(svcd.GetSegmentFolderName(), "SEGMENT");
    EXPECT_EQ(svcd.GetExtFolderName(), "EXT");
    EXPECT_EQ(svcd.GetStream(), nullptr); // no folder
}

TEST_F(OstrelCDTargetTest, TheNodeTreeHoldsTheSpecialFoldersFirstAndEXTOnlyWhenThereIsOne) {
    struct Case {
        bool withExt;
        std::vector<std::string> children;
    };
    const Case cases[] = {{false, {"SVCD", "SEGMENT", "MPEG2", "README.TXT"}},
                          {true, {"SVCD", "EXT", "SEGMENT", "MPEG2", "README.TXT"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withExt);
        files_.clear();
        MakeTree(SvcdRows(c.withExt));
        OstrelSVCDTarget svcd(doc_.Sink(), FileSpec(), root_, *device_, &status_, kCdRing);
        ICdpFileSysNode* root = svcd.BuildNodeTree();
        EXPECT_EQ(Children(root), c.children);
        // Without a folder every file's source is its "pathname".
        Walk(root, "", [](ICdpFileSysNode* node, const std::string& path) {
            if (path != "SEGMENT\\ITEM0001.MPG") return;
            com::BSTR source = nullptr;
            node->get_bsSource(&source);
            EXPECT_EQ(com::SysStringLen(source), std::string("W:\\src\\SEGMENT\\ITEM0001.MPG").size());
            com::SysFreeString(source);
        });
        root->Release();
    }
}

TEST_F(OstrelCDTargetTest, AMissingMpegFolderIsAnInternalError) {
    MakeTree({{1, "SVCD", true, 0, 0, 0}, {1, "SEGMENT", true, 0, 0, 0}});
    OstrelSVCDTarget svcd(doc_.Sink(), FileSpec(), root_, *device_, &status_, kCdRing);
    const KV_X raised = Raised([&] { svcd.BuildNodeTree()->Release(); });
    EXPECT_EQ(raised.GetError(), -19024);
}

TEST_F(OstrelCDTargetTest, AnSvcdFolderBurnedLeavesEachFileWhereTheModulePlacedIt) {
    qorvel::SetFirstSegmentItemSector(600);
    MakeTree(SvcdRows(false));
    target_ = std::make_unique<OstrelSVCDTarget>(doc_.Sink(), FileSpec("W:\\out"), root_, *device_, &status_,
                                                 kCdRing);
    const std::vector<uint8_t> image = Image();
    WriteFolder(image);
    // The places the module gives the files of this tree (the burn lays the same tree out again).
    ICdpFileSysNode* tree = target_->BuildNodeTree();
    const std::vector<std::pair<std::string, int32_t>> places = Layout(tree);
    tree->Release();
    target_->EndImage();

    EXPECT_FALSE(std::filesystem::exists(top_ / "work" / "out" / "SVCD")); // the folder is removed
    EXPECT_EQ(status_.GetTotal(), 120);
    const std::vector<uint8_t> disc = Disc();
    ASSERT_EQ(places.size(), files_.size());
    for (const File& file : files_) {
        SCOPED_TRACE(file.path);
        const auto place =
            std::find_if(places.begin(), places.end(), [&](const auto& p) { return p.first == file.path; });
        ASSERT_NE(place, places.end());
        std::vector<uint8_t> bytes(image.begin() + int64_t(file.extent) * 2048,
                                   image.begin() + int64_t(file.extent) * 2048 + file.bytes);
        if (file.path == "SVCD\\INFO.SVD") {
            // The control file follows the item at 600: A = 750 = 00:10:00.
            bytes[48] = 0x00, bytes[49] = 0x10, bytes[50] = 0x00;
        } else if (file.path == "SVCD\\ENTRIES.SVD") {
            // Its entry moves by 300: 00:08:00 (600) to 900 = 00:12:00.
            bytes[13] = 0x00, bytes[14] = 0x12, bytes[15] = 0x00;
        }
        ASSERT_GE(disc.size(), size_t(place->second) * 2048 + bytes.size());
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), disc.begin() + int64_t(place->second) * 2048));
    }
    const auto item = std::find_if(places.begin(), places.end(),
                                   [](const auto& p) { return p.first == "SEGMENT\\ITEM0001.MPG"; });
    EXPECT_EQ(item->second, 600);
}

TEST_F(OstrelCDTargetTest, AFailedBurnEndsTheBuildWithTheBurnError) {
    MakeTree(SvcdRows(false));
    target_ = std::make_unique<OstrelSVCDTarget>(doc_.Sink(), FileSpec("W:\\out"), root_, *device_, &status_,
                                                 kCdRing);
    WriteFolder(Image());
    qorvel::Fault fault;
    fault.opcode = 0x2A;
    fault.senseKey = 0x03, fault.asc = 0x0C, fault.ascq = 0x00; // write error
    qorvel::QueueFault(0, kCdTarget, fault);
    qorvel::ResetLibraryTrace();
    const KV_X raised = Raised([&] { target_->EndImage(); });
    EXPECT_EQ(raised.GetDomain(), kDomainDVD);
    EXPECT_EQ(raised.GetError(), 6);
    // The worker stopped at the refused write and still closed track, session and medium.
    EXPECT_EQ(qorvel::GetLibraryTrace().writerCalls, "medium+ session+ track+ track- session- medium-");
}

// The recording library answering a negative HRESULT inside the burn worker (here: its (S)VCD file
// system cannot be made): the build ends with the burn error, no worker thread stays, and nothing
// reaches the disc.
TEST_F(OstrelCDTargetTest, ANegativeResultOfTheLibraryEndsTheBuildWithTheBurnError) {
    MakeTree(SvcdRows(false));
    target_ = std::make_unique<OstrelSVCDTarget>(doc_.Sink(), FileSpec("W:\\out"), root_, *device_, &status_,
                                                 kCdRing);
    WriteFolder(Image());
    com::RegisterInprocClass(CLSID_CdpVcdFileSysInterface, [](const com::GUID&, void** object) {
        *object = nullptr;
        return com::kEFail;
    });
    size_t threads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++threads;
    const KV_X raised = Raised([&] { target_->EndImage(); });
    EXPECT_EQ(raised.GetDomain(), kDomainDVD);
    EXPECT_EQ(raised.GetError(), 6);
    EXPECT_LE(recordertest::ThreadCountOnceAtMost(threads), threads);
    EXPECT_TRUE(Disc().empty());
    target_.reset();
}

// A status whose user cancels when the progress reaches `at`.
class CdCancellingStatus : public TesmarStatus {
public:
    explicit CdCancellingStatus(int64_t at) : at_(at) {}
    void SetProgress(int64_t progress) override {
        TesmarStatus::SetProgress(progress);
        if (progress == at_) throw KV_X(kDomainDVD, -19012, "User cancel");
    }

private:
    int64_t at_;
};

TEST_F(OstrelCDTargetTest, AbortAfterTheWorkerEndedReturnsInsteadOfWaitingForever) {
    MakeTree(SvcdRows(false));
    CdCancellingStatus cancelling(100);
    target_ = std::make_unique<OstrelSVCDTarget>(doc_.Sink(), FileSpec("W:\\out"), root_, *device_,
                                                 &cancelling, kCdRing);
    WriteFolder(Image());
    EXPECT_EQ(Raised([&] { target_->EndImage(); }).GetError(), -19012);
    // The worker has ended (or ends now) and nobody resets the cancel event: Abort must still
    // return. (The folder target, whose EndImage has run, then refuses its own Abort.)
    const KV_X raised = Raised([&] { target_->Abort(); });
    EXPECT_EQ(raised.GetError(), 1);
}

TEST_F(OstrelCDTargetTest, ACdRomTargetWithDeviceState0OpensNothingAndReportsState3) {
    OstrelCDRomTarget target(doc_.Sink(), *device_, &status_);
    Image::DeviceInfo info;
    doc_.Sink().GetDevice(info);
    info.SetDeviceState(Image::device_state(0));
    qorvel::ClearCommandLog();
    target.UpdateTargetInfo();
    for (const qorvel::LoggedCommand& command : qorvel::GetCommandLog())
        EXPECT_TRUE(command.cdb[0] != 0x00 && command.cdb[0] != 0x51) << "the drive is not asked";
    doc_.Sink().GetDevice(info);
    EXPECT_EQ(uint32_t(info.GetDeviceState()), 3u);
    EXPECT_FALSE(info.GetHasTestMode());
}

TEST_F(OstrelCDTargetTest, ACdRomTargetIdentifiesTheMediumThroughTheReader) {
    OstrelCDRomTarget target(doc_.Sink(), *device_, &status_);
    Image::DeviceInfo info;
    doc_.Sink().GetDevice(info);
    info.SetDeviceState(Image::device_state(2));
    target.UpdateTargetInfo();
    doc_.Sink().GetDevice(info);
    EXPECT_EQ(uint32_t(info.GetDeviceState()), 5u);
    EXPECT_EQ(uint32_t(info.GetMediaState()), 12u);
    EXPECT_EQ(uint32_t(info.GetMedia()), 11u);
    EXPECT_TRUE(info.GetIsBlank());
    EXPECT_GT(doc_.Sink().GetCapacity(), 0u);
    EXPECT_NE(target.GetStream(), nullptr);
    const KV_X refused = Raised([&] { target.BeginImage(2048, 0, 2048); });
    EXPECT_EQ(refused.GetError(), -19010);
    EXPECT_EQ(Raised([&] { target.Preroll(0, 0); }).GetError(), -19010);
    EXPECT_EQ(Raised([&] { target.EndImage(); }).GetError(), -19010);
    target.Finalize(); // opens the reader and closes it again, the disc kept
}

TEST_F(OstrelCDTargetTest, TheImapiPlaceholderDoesNothing) {
    ImapiTarget target(doc_.Sink(), *device_, &status_);
    EXPECT_EQ(target.GetDriveLetter(), "UnknownDriveName");
    EXPECT_EQ(target.GetDeviceIndex(), -1);
    target.BeginImage(2048, 0, 2048);
    target.Preroll(1, 4);
    EXPECT_EQ(target.GetStream(), nullptr);
    target.EndImage();
    target.EnableDCDFilter();
    target.Abort();
}

} // namespace
