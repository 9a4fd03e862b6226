// The recording target over the disc-recording module on the simulated recorder: finding the
// recorder in the module's list, the medium states it reports, the disc check and erase, a whole
// recording (queue, track layout, image, trailer, closing order) compared byte for byte with cmp and
// read back by isoinfo, udfinfo and 7z, failed closes, the clean-up of a failed start, eject, the
// drive filter and the media prompt.
#include "dvd/image/targets/OstrelTarget.h"

#include "base/StreamRest.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/BaseServer.h"
#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "dvd/image/targets/RealTimeTarget.h"
#include "dvd/image/targets/Retry.h"
#include "dvd/image/tests/DDPTestScript.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/platform/io/Status.h"
#include "dvd/schemas/image/DeviceInfo.h"
#include "dvd/schemas/image/ImageSink.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/vocabulary/ImageBuilderMessages.h"
#include "outside/qorvel/Library.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/files/Drives.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kOstrelTestTarget = 3;
constexpr int64_t kOstrelTestBlock = 2048;
constexpr char kOstrelFilesLetter = 'S';

class OstrelTargetTest : public devicetest::DeviceTestSim {
protected:
    void SetUp() override {
        devicetest::DeviceTestSim::SetUp();
        qorvel::ResetLibraryTrace();
        win32::ResetMessageBoxes();
        SetStatusSleepForTesting(NoPause);
    }
    void TearDown() override {
        target_.reset();
        if (filesMapped_) {
            BASE_LOCAL_SERVER().releaseVolumes();
            win32::UnmapDrive(kOstrelFilesLetter);
            filesMapped_ = false;
        }
        SetStatusSleepForTesting(nullptr);
        win32::ResetMessageBoxes();
        devicetest::DeviceTestSim::TearDown();
    }

    // A recorder at target 3 whose module entry takes blocksMax blocks per transfer; answers its
    // list index. The target is made over it.
    int MakeTarget(qorvel::RecorderConfig config = {}, int32_t blocksMax = 32) {
        config.info.blocksMax = blocksMax;
        config.imagePath = MediumPath("disc.img");
        const int index = AddRecorder(kOstrelTestTarget, config);
        device_ = block_device::device::OpenDevice(Address(kOstrelTestTarget));
        target_ = std::make_unique<OstrelTarget>(doc_.Sink(), *device_, &status_);
        return index;
    }

    // A recorder holding a disc of the READ DISC INFORMATION status, a DVD-RW when rewritable, else a
    // DVD-R; a fresh simulator for it.
    static qorvel::RecorderConfig FreshDisc(uint8_t discStatus, bool rewritable) {
        qorvel::RecorderConfig config;
        config.discStatus = discStatus;
        if (rewritable) {
            config.currentProfile = 0x14;
            config.profiles = {0x14, 0x11};
            config.currentProfiles = {0x14};
        }
        return config;
    }
    void Restart() {
        TearDown();
        SetUp();
    }

    Image::DeviceInfo Info() {
        Image::DeviceInfo info;
        doc_.Sink().GetDevice(info);
        return info;
    }

    // The code of the retry record f raised (0 when none, -1 for a retry without a record).
    static int32_t RetryCode(const std::function<void()>& f) {
        try {
            f();
        } catch (const retry& asked) {
            return asked.GetMessage() != nullptr ? asked.GetMessage()->GetCode() : -1;
        }
        return 0;
    }

    // The image as the file target writes it, on drive S: over the test's folder; its host path.
    std::string FileTargetImage(const std::vector<uint8_t>& image) {
        InstallWindowsFileSystems();
        std::filesystem::create_directory(top_ / "files");
        win32::DriveConfig drive;
        drive.hostFolder = (top_ / "files").string();
        EXPECT_TRUE(win32::MapDrive(kOstrelFilesLetter, drive));
        filesMapped_ = true;
        FileSpec path("S:\\image.iso");
        FileTarget file(Image::ImageSink(), path, 0, nullptr, 262144);
        file.BeginImage(int64_t(image.size()), 0, 2048);
        file.Preroll(0, 0);
        uint32_t written = 0;
        EXPECT_EQ(file.GetStream()->Write(image.data(), uint32_t(image.size()), &written), 0);
        file.EndImage();
        return (top_ / "files" / "image.iso").string();
    }

    // Records image through the target as the imager does: disc check, preroll, the bytes in parts
    // of 3001, lead-out, then the finalising eject.
    void WriteWholeImage(const std::vector<uint8_t>& image) {
        target_->BeginImage(int64_t(image.size()), 0, 2048);
        target_->Preroll(0, 4);
        rt_stream* stream = target_->GetStream();
        ASSERT_NE(stream, nullptr);
        uint32_t written = 0;
        for (size_t at = 0; at < image.size(); at += 3001) {
            const uint32_t part = uint32_t(std::min<size_t>(3001, image.size() - at));
            ASSERT_EQ(stream->Write(image.data() + at, part, &written), 0);
            ASSERT_EQ(written, part);
        }
        target_->EndImage();
        target_->Finalize(); // after the lead-out: opens and closes again, writes nothing
    }

    std::vector<uint8_t> DiscBytes() const {
        std::ifstream in(MediumPath("disc.img"), std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(in));
    }

    ddptest::DDPScript doc_;
    TesmarStatus status_;
    std::unique_ptr<block_device::device> device_;
    std::unique_ptr<OstrelTarget> target_;
    bool filesMapped_ = false;
};

TEST_F(OstrelTargetTest, FindsTheRecordersEntryButNeverTheFirstOne) {
    const int index = MakeTarget();
    EXPECT_EQ(target_->GetDeviceIndex(), index);
    EXPECT_GE(index, 1);
    // Entry 0 of the module's list stands at adapter 0, target 0: a device there is not found.
    const std::unique_ptr<block_device::device> first =
        std::make_unique<block_device::device>(Address(0), device_->GetInquiry());
    const KV_X error = Raised([&] { OstrelTarget other(doc_.Sink(), *first, &status_); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), -27807);
}

TEST_F(OstrelTargetTest, DriveLetterTextAndFilterSwitch) {
    struct LetterRow {
        int32_t letter;
        const char* text;
    };
    for (const LetterRow row :
         {LetterRow{4, "E:"}, LetterRow{-1, "UnknownDriveName"}, LetterRow{26, "UnknownDriveName"}}) {
        SCOPED_TRACE(row.letter);
        Restart();
        qorvel::RecorderConfig config;
        config.info.driveLetter = row.letter;
        MakeTarget(config);
        EXPECT_EQ(target_->GetDriveLetter(), row.text);
    }
    OpenDebugLog();
    target_->SetExclusiveAccess(true);
    EXPECT_EQ(qorvel::GetLibraryTrace().lastFilterStart, 1);
    target_->SetExclusiveAccess(false);
    const std::string index = std::to_string(target_->GetDeviceIndex());
    EXPECT_EQ(DebugLogText(), "07/08:09:10.011: EnableDCDFilter for device " + index +
                                  "\n07/08:09:10.011: DisableDCDFilter for device " + index + "\n");
    const qorvel::LibraryTrace trace = qorvel::GetLibraryTrace();
    EXPECT_EQ(trace.filterCalls, 2);
    EXPECT_EQ(trace.lastFilterStart, 0);
    EXPECT_EQ(trace.lastFilterIndex, target_->GetDeviceIndex());
}

TEST_F(OstrelTargetTest, MediumStatesOfTheDeviceInformation) {
    struct StateRow {
        const char* what;
        uint8_t discStatus;
        int32_t mediumError;
        bool trayOpen;
        uint32_t deviceState, mediaState, media;
    };
    const StateRow rows[] = {
        {"blank", 0, 0, false, 5, 12, 9},         {"complete", 2, 0, false, 5, 12, 8},
        {"no disc", 0, 0, true, 2, 0, 0},         {"cleaning cartridge", 0, -5, false, 5, 10, 0},
        {"incompatible", 0, -4, false, 5, 11, 0}, {"cannot record", 0, -2, false, 5, 7, 0},
        {"unknown again", 0, -3, false, 0, 0, 0},
    };
    for (const StateRow& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        qorvel::RecorderConfig config = FreshDisc(row.discStatus, false);
        config.mediumError = row.mediumError;
        config.info.driveLetter = 6;
        MakeTarget(config);
        if (row.trayOpen) {
            ASSERT_TRUE(target_->ReleaseDevice()); // unloads the disc
            ASSERT_TRUE(qorvel::GetRecorderState(0, kOstrelTestTarget).trayOpen);
        }
        // "media" changes only with a usable medium: each row starts from none.
        Image::DeviceInfo info = Info();
        info.SetDeviceState(Image::device_state(3));
        info.SetMedia(block_device::targetMedia(0));
        target_->UpdateTargetInfo();
        info = Info();
        EXPECT_EQ(uint32_t(info.GetDeviceState()), row.deviceState);
        EXPECT_EQ(uint32_t(info.GetMediaState()), row.mediaState);
        EXPECT_EQ(uint32_t(info.GetMedia()), row.media);
        EXPECT_EQ(info.GetDriveName(), "G:");
        EXPECT_TRUE(info.GetHasTestMode());
        if (row.mediaState == 12) {
            EXPECT_EQ(info.GetIsBlank(), row.discStatus == 0);
        }
        // A blank disc's capacity is its table of contents' free and used blocks; 359,999 otherwise.
        if (row.mediaState == 12 && row.discStatus == 0)
            EXPECT_NE(doc_.Sink().GetCapacity(), 359999u);
        else
            EXPECT_EQ(doc_.Sink().GetCapacity(), 359999u);
    }
    // A device never probed becomes "ready to identify" without asking the recorder.
    Restart();
    MakeTarget();
    qorvel::ClearCommandLog();
    target_->UpdateTargetInfo();
    EXPECT_EQ(uint32_t(Info().GetDeviceState()), 3u);
    EXPECT_TRUE(qorvel::GetCommandLog().empty());
    // The write speeds of the module's entry, the last one as the speed.
    Image::SupportedSpeedsEditorArray speeds = Info().GetSupportedSpeeds();
    ASSERT_EQ(speeds.GetCount(), 5u); // 1, 2 and lSpeedWrite 0x1C: 4, 6, 8
    EXPECT_EQ(speeds.GetAt(4).GetSpeed(), 8u);
    EXPECT_EQ(Info().GetSpeed(), 8u);
}

TEST_F(OstrelTargetTest, DiscCheckBeforeTheImage) {
    struct CheckRow {
        const char* what;
        uint8_t discStatus;
        bool erasable;
        int32_t retryCode;
        int32_t blanks;
    };
    const CheckRow rows[] = {
        {"blank", 0, false, 0, 0},
        {"written, erasable", 2, true, 0, 1},
        {"written, not erasable", 2, false, -27203, 0},
    };
    for (const CheckRow& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        MakeTarget(FreshDisc(row.discStatus, row.erasable));
        EXPECT_EQ(RetryCode([&] { target_->BeginImage(4096, 0, 2048); }), row.retryCode);
        EXPECT_EQ(qorvel::GetRecorderState(0, kOstrelTestTarget).blanks, row.blanks);
    }
    // No disc: "No Disc".
    ASSERT_TRUE(target_->ReleaseDevice());
    EXPECT_EQ(RetryCode([&] { target_->BeginImage(4096, 0, 2048); }), -27204);
}

TEST_F(OstrelTargetTest, EraseBlanksAWrittenDiscUnderATimedProgress) {
    struct EraseRow {
        const char* what;
        uint8_t discStatus;
        bool rewritable, trayOpen;
        int32_t error; // 0: erased (or already blank), else the 'DVer' code
        int32_t blanks;
    };
    const EraseRow rows[] = {
        {"written DVD-RW", 2, true, false, 0, 1},
        {"blank DVD-RW", 0, true, false, 0, 0},
        {"written DVD-R", 2, false, false, 9, 0},
        {"no disc", 2, true, true, 9, 0},
    };
    for (const EraseRow& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        MakeTarget(FreshDisc(row.discStatus, row.rewritable));
        if (row.trayOpen) {
            ASSERT_TRUE(target_->ReleaseDevice());
        }
        status_.SetTotal(77);
        if (row.error == 0) {
            EXPECT_TRUE(target_->EraseDisc());
            EXPECT_EQ(status_.GetTotal(), 77);
            EXPECT_EQ(status_.GetExpectedDuration(), 0);
            EXPECT_FALSE(target_->HasStatusThread());
        } else {
            const KV_X error = Raised([&] { target_->EraseDisc(); });
            EXPECT_EQ(error.GetDomain(), kDomainDVD);
            EXPECT_EQ(error.GetError(), row.error);
        }
        EXPECT_EQ(status_.GetMessageText(), "Erasing the disc");
        EXPECT_EQ(qorvel::GetRecorderState(0, kOstrelTestTarget).blanks, row.blanks);
    }
}

TEST_F(OstrelTargetTest, ARecordingPutsTheImageAtDiscBlock0) {
    // 40 sectors and 100 bytes: the last sector is padded with zeros on the disc.
    const std::vector<uint8_t> image = Pattern(size_t(40 * kOstrelTestBlock + 100), 7);
    MakeTarget({}, 64); // more blocks per buffer than the module grants
    WriteWholeImage(image);

    const qorvel::LibraryTrace trace = qorvel::GetLibraryTrace();
    const int32_t sectors = 41;
    EXPECT_EQ(trace.startedTrackSize, sectors + 152); // the pregap the recorder lays is counted
    EXPECT_EQ(trace.startedTrackCtrl, 4);
    EXPECT_EQ(trace.lastQueueChunkSize, 64 * 2448);
    EXPECT_EQ(trace.lastQueueChunks, 4194304 / (64 * 2448));
    EXPECT_EQ(trace.queueFrees, 1);
    EXPECT_EQ(trace.writerCalls, "medium+ session+ track+ track- session- medium-");
    const qorvel::RecorderState state = qorvel::GetRecorderState(0, kOstrelTestTarget);
    EXPECT_EQ(state.blocksWritten, sectors + 2);
    EXPECT_TRUE(state.trayOpen);

    // The disc from block 0 on, compared by cmp with the file target's image of the same bytes;
    // zeros in the rest of its last sector and in the two blocks after it.
    const std::string imagePath = FileTargetImage(image);
    const std::string cmp =
        "cmp -n " + std::to_string(image.size()) + " " + MediumPath("disc.img") + " " + imagePath;
    EXPECT_EQ(std::system(cmp.c_str()), 0) << cmp;
    const std::vector<uint8_t> disc = DiscBytes();
    ASSERT_GE(disc.size(), size_t((sectors + 2) * kOstrelTestBlock));
    for (int64_t at = int64_t(image.size()); at < (sectors + 2) * kOstrelTestBlock; ++at)
        ASSERT_EQ(disc[size_t(at)], 0) << at;
}

// A volume made by genisoimage (ISO 9660, Joliet and a UDF bridge) recorded through the target: the
// simulated disc reads as the volume with isoinfo, udfinfo and 7z, lists what the file target's
// image lists and gives back each file's bytes.
TEST_F(OstrelTargetTest, TheRecordedDiscReadsAsTheVolumeWithOutsideReaders) {
    for (const char* tool : {"genisoimage", "isoinfo", "udfinfo", "7z"})
        ASSERT_TRUE(outsidetool::OnPath(tool)) << tool << " must be installed";
    const std::filesystem::path tree = top_ / "volume";
    std::filesystem::create_directories(tree / "VIDEO_TS");
    const std::vector<uint8_t> ifo = Pattern(6000, 11);
    const std::vector<uint8_t> vob = Pattern(300000, 13);
    std::ofstream(tree / "VIDEO_TS" / "VIDEO_TS.IFO", std::ios::binary)
        .write(reinterpret_cast<const char*>(ifo.data()), std::streamsize(ifo.size()));
    std::ofstream(tree / "VIDEO_TS" / "VTS_01_1.VOB", std::ios::binary)
        .write(reinterpret_cast<const char*>(vob.data()), std::streamsize(vob.size()));
    const std::string volumePath = (top_ / "volume.iso").string();
    int status = -1;
    outsidetool::Run(
        "genisoimage -quiet -J -udf -V OSTRELDISC -o " + volumePath + " " + tree.string() + " 2>&1", &status);
    ASSERT_EQ(status, 0);
    std::ifstream in(volumePath, std::ios::binary);
    const std::vector<uint8_t> volume(streamrest::ReadRest(in));
    ASSERT_EQ(volume.size() % kOstrelTestBlock, 0u);

    MakeTarget();
    WriteWholeImage(volume);
    const std::string disc = MediumPath("disc.img");
    const std::string file = FileTargetImage(volume);

    struct Reader {
        const char* name;
        std::string command; // prints the listing of the image that follows
        const char* expected;
    };
    const Reader readers[] = {
        {"isoinfo", "isoinfo -f -i ", "/VIDEO_TS/VTS_01_1.VOB;1"},
        {"isoinfo joliet", "isoinfo -J -f -i ", "/VIDEO_TS/VTS_01_1.VOB"},
        {"udfinfo", "udfinfo ", "label=OSTRELDISC"},
        {"7z", "7z l -tUdf ", "VIDEO_TS/VTS_01_1.VOB"},
    };
    for (const Reader& reader : readers) {
        SCOPED_TRACE(reader.name);
        int discStatus = -1, fileStatus = -1;
        std::string discListing = outsidetool::Run(reader.command + disc + " 2>&1", &discStatus);
        std::string fileListing = outsidetool::Run(reader.command + file + " 2>&1", &fileStatus);
        EXPECT_EQ(discStatus, 0) << discListing;
        EXPECT_EQ(fileStatus, 0) << fileListing;
        EXPECT_NE(discListing.find(reader.expected), std::string::npos) << discListing;
        // The same listing but for the file's own name (7z and udfinfo name the image they read).
        for (std::string* listing : {&discListing, &fileListing})
            for (const std::string& name : {disc, file})
                for (size_t at; (at = listing->find(name)) != std::string::npos;)
                    listing->replace(at, name.size(), "IMAGE");
        if (std::string(reader.name) != "7z" && std::string(reader.name) != "udfinfo") {
            EXPECT_EQ(discListing, fileListing);
        }
    }
    // The files' bytes as 7z takes them out of the UDF volume on the disc.
    const std::string out = (top_ / "x").string();
    outsidetool::Run("7z x -tUdf -y -o" + out + " " + disc + " 2>&1", &status);
    EXPECT_EQ(status, 0);
    auto bytesOf = [](const std::filesystem::path& path) {
        std::ifstream file(path, std::ios::binary);
        return std::vector<uint8_t>(streamrest::ReadRest(file));
    };
    EXPECT_TRUE(bytesOf(std::filesystem::path(out) / "VIDEO_TS" / "VIDEO_TS.IFO") == ifo);
    EXPECT_TRUE(bytesOf(std::filesystem::path(out) / "VIDEO_TS" / "VTS_01_1.VOB") == vob);
    // The disc holds the volume byte for byte from its block 0.
    const std::string cmp = "cmp -n " + std::to_string(volume.size()) + " " + disc + " " + file;
    EXPECT_EQ(std::system(cmp.c_str()), 0) << cmp;
}

TEST_F(OstrelTargetTest, AWriteTheRecorderRefusesRaises13AndAbortStillClosesTheDisc) {
    MakeTarget();
    target_->BeginImage(64 * kOstrelTestBlock, 0, 2048);
    target_->Preroll(0, 4);
    qorvel::Fault refuse;
    refuse.opcode = 0x2A;
    refuse.senseKey = 3;
    refuse.asc = 0x0C;
    qorvel::QueueFault(0, kOstrelTestTarget, refuse);
    const std::vector<uint8_t> image = Pattern(size_t(64 * kOstrelTestBlock), 3);
    uint32_t written = 0;
    const KV_X error =
        Raised([&] { (void)target_->GetStream()->Write(image.data(), uint32_t(image.size()), &written); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), 13);
    target_->Abort();
    EXPECT_EQ(qorvel::GetLibraryTrace().writerCalls, "medium+ session+ track+ track- session- medium-");
    EXPECT_EQ(qorvel::GetLibraryTrace().queueFrees, 1);
    EXPECT_TRUE(qorvel::GetRecorderState(0, kOstrelTestTarget).trayOpen);
}

TEST_F(OstrelTargetTest, AFailedCloseAtTheEndRaises13AndStillReleasesEverything) {
    // SYNCHRONIZE CACHE or CLOSE TRACK refused: the track does not close; CLOSE refused twice: the
    // medium does not close either. None of them is a burned disc.
    struct Row {
        const char* what;
        int16_t opcode;
        int32_t times;
    };
    const Row rows[] = {
        {"synchronize cache", 0x35, 1}, {"close track", 0x5B, 1}, {"close track and disc", 0x5B, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Restart();
        MakeTarget();
        const std::vector<uint8_t> image = Pattern(size_t(8 * kOstrelTestBlock), 5);
        target_->BeginImage(int64_t(image.size()), 0, 2048);
        target_->Preroll(0, 4);
        uint32_t written = 0;
        ASSERT_EQ(target_->GetStream()->Write(image.data(), uint32_t(image.size()), &written), 0);
        qorvel::Fault refuse;
        refuse.opcode = row.opcode;
        refuse.times = row.times;
        refuse.senseKey = 3;
        refuse.asc = 0x0C;
        qorvel::QueueFault(0, kOstrelTestTarget, refuse);
        const KV_X error = Raised([&] { target_->EndImage(); });
        EXPECT_EQ(error.GetDomain(), kDomainDVD);
        EXPECT_EQ(error.GetError(), 13);
        const qorvel::LibraryTrace trace = qorvel::GetLibraryTrace();
        EXPECT_EQ(trace.writerCalls, "medium+ session+ track+ track- session- medium-");
        EXPECT_EQ(trace.queueFrees, 1);
        EXPECT_TRUE(qorvel::GetRecorderState(0, kOstrelTestTarget).trayOpen);
        target_->Abort(); // the clean-up after the error raises nothing more
    }
}

TEST_F(OstrelTargetTest, AnImageLargerThanTheDiscIsRefusedAndTheQueueFreed) {
    qorvel::RecorderConfig config;
    config.leadOutMinutes = 0;
    config.leadOutSeconds = 4; // 300 blocks in all
    config.leadOutFrames = 0;
    MakeTarget(config);
    target_->BeginImage(1000 * kOstrelTestBlock, 0, 2048);
    const KV_X error = Raised([&] { target_->Preroll(0, 4); });
    EXPECT_EQ(error.GetError(), -27804);
    const qorvel::LibraryTrace trace = qorvel::GetLibraryTrace();
    EXPECT_EQ(trace.queueFrees, 1);
    EXPECT_EQ(trace.writerCalls, "");
    EXPECT_EQ(target_->GetStream(), nullptr);
}

// The image and the track's trailer of 2 blocks take the disc's blocks from block 0 (the pregap lies
// before it): on a disc of 150 such blocks (a lead-out at 00:04:00) an image of 148 blocks is recorded,
// one of 149, whose trailer would run past the disc's end, is refused before anything is written,
// naming the sizes.
TEST_F(OstrelTargetTest, ATrackThatWouldRunPastTheDiscsEndIsRefusedBeforeAnythingIsWritten) {
    struct Row {
        int64_t blocks;
        bool refused;
    };
    for (const Row row : {Row{148, false}, Row{149, true}, Row{150, true}}) {
        SCOPED_TRACE(row.blocks);
        Restart();
        qorvel::RecorderConfig config;
        config.leadOutMinutes = 0;
        config.leadOutSeconds = 4; // 300 blocks in all, 150 of them the pregap
        config.leadOutFrames = 0;
        MakeTarget(config);
        target_->BeginImage(row.blocks * kOstrelTestBlock, 0, 2048);
        if (!row.refused) {
            target_->Preroll(0, 4);
            EXPECT_EQ(qorvel::GetLibraryTrace().writerCalls, "medium+ session+ track+");
            target_->Abort();
            continue;
        }
        const KV_X error = Raised([&] { target_->Preroll(0, 4); });
        EXPECT_EQ(error.GetError(), -27804);
        EXPECT_NE(std::string(error.what())
                      .find("Insufficient Space (DVDErr, -27804): the image takes " +
                            std::to_string(row.blocks) +
                            " sectors of 2048 bytes and its track's trailer 2 more; the disc "),
                  std::string::npos)
            << error.what();
        EXPECT_NE(std::string(error.what()).find(" holds 150"), std::string::npos) << error.what();
        EXPECT_EQ(qorvel::GetLibraryTrace().writerCalls, "");
        EXPECT_EQ(qorvel::GetRecorderState(0, kOstrelTestTarget).blocksWritten, 0);
    }
}

TEST_F(OstrelTargetTest, AFailedStartClosesOnlyWhatWasOpened) {
    MakeTarget();
    // The write parameters are refused: the medium is not started.
    qorvel::Fault refuse;
    refuse.opcode = 0x55;
    refuse.senseKey = 5;
    refuse.asc = 0x26;
    qorvel::QueueFault(0, kOstrelTestTarget, refuse);
    target_->BeginImage(8 * kOstrelTestBlock, 0, 2048);
    const KV_X error = Raised([&] { target_->Preroll(1, 2); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), 13);
    EXPECT_EQ(qorvel::GetLibraryTrace().queueFrees, 1);
    target_->Abort();
    EXPECT_EQ(qorvel::GetLibraryTrace().writerCalls, "medium+");
    EXPECT_EQ(qorvel::GetLibraryTrace().queueFrees, 1);
}

TEST_F(OstrelTargetTest, EjectWithoutARecordingShowsNothingAndThePromptAsksOnce) {
    MakeTarget();
    status_.SetMessageText("before");
    EXPECT_TRUE(target_->ReleaseDevice());
    EXPECT_TRUE(qorvel::GetRecorderState(0, kOstrelTestTarget).trayOpen);
    EXPECT_EQ(status_.GetMessageText(), "before");
    EXPECT_EQ(qorvel::GetLibraryTrace().writerCalls, "");

    const TesmarMessage& prompt = ImageBuilderMessages::kMediaPrompts[0];
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    EXPECT_EQ(target_->WaitForMedia(prompt), 0);
    win32::QueueMessageBoxAnswer(win32::kIdCancel);
    EXPECT_EQ(Raised([&] { target_->WaitForMedia(prompt); }).GetError(), -19012);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 2u);
    EXPECT_NE(win32::MessageBoxCalls()[0].text.find("Hit OK to continue."), std::string::npos);
}

} // namespace
