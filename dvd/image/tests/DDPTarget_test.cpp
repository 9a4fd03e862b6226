// DDP master on the simulated tape drive: the labelled files of one and of two tapes, the layer break
// on the mover's thread, the drive states from the sense of TEST UNIT READY, and the ring check.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/image/ddp/DDPPackage.h"
#include "dvd/image/targets/DDPTarget.h"
#include "dvd/image/tests/DDPTestScript.h"
#include "dvd/image/tests/RecorderTargetTest.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/devices/Command.h"
#include "dvd/platform/devices/Device.h"
#include "dvd/platform/devices/TapeDevice.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/platform/io/Status.h"
#include "dvd/tree/diagnostics/TesmarMessage.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32-ui/MessageBox.h"

namespace ddp_target_test {

// Also part of the name of the simulator's tape file, which TapePath builds from it.
constexpr int kDdpTapeTarget = 3;
// 131072 bytes, or four blocks of 16 sectors of 2048 bytes. Images of more than 64 sectors do not
// fit in the ring at once.
constexpr int32_t kDdpTestRing = 0x20000;

// SetUp installs this as the clock of ANSITapeLabel, so the labels do not depend on the day of the
// run.
AnsiLabelDate DdpLabelDay() {
    return {2003, 64};
}

// One object of a tape: a record's bytes, or a filemark.
struct TapeObject {
    // A filemark keeps bytes empty, so the helpers that look for 80-byte labels pass over it
    // without asking for this flag.
    bool filemark = false;
    std::string bytes;
};

// The simulator's tape file: "QVTAPE01", then per object a 4-byte big-endian length and the bytes,
// or FFFFFFFF for a filemark.
std::vector<TapeObject> ReadTapeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string file(streamrest::ReadRest(in));
    std::vector<TapeObject> objects;
    // A file shorter than the eight bytes, or one that starts differently, gives an empty list,
    // which Shape turns into an empty string.
    if (file.compare(0, 8, "QVTAPE01") != 0) return objects;
    size_t at = 8;
    // Fewer than four bytes left over at the end are ignored. A record cut short by the end of the
    // file keeps the bytes that are there, since substr stops at the end, and the loop then ends.
    while (at + 4 <= file.size()) {
        // The cast to uint8_t comes first because char may be signed: a byte of 0x80 would
        // otherwise widen to a negative number and spoil the upper bits. The bytes 00 00 80 00
        // give 32768.
        const uint32_t length = uint32_t(uint8_t(file[at])) << 24 | uint32_t(uint8_t(file[at + 1])) << 16 |
                                uint32_t(uint8_t(file[at + 2])) << 8 | uint8_t(file[at + 3]);
        at += 4;
        TapeObject object;
        if (length == 0xFFFFFFFF) {
            object.filemark = true;
        } else {
            object.bytes = file.substr(at, length);
            at += length;
        }
        objects.push_back(object);
    }
    return objects;
}

// The tape as a line of object names: labels by their first four characters, "*" a filemark, "nB"
// a record of n bytes.
std::string Shape(const std::vector<TapeObject>& objects) {
    // A label is told from data by its length of 80 alone. That works here because the data
    // records are 128 or 32768 bytes long; a data record of 80 bytes would show up as a label.
    std::string shape;
    for (const TapeObject& object : objects) {
        if (!shape.empty()) shape += ' ';
        if (object.filemark)
            shape += '*';
        else if (object.bytes.size() == 80)
            shape += object.bytes.substr(0, 4);
        else
            shape += std::to_string(object.bytes.size()) + "B";
    }
    return shape;
}

// The HDR1/EOF1 labels as "kind identifier number blocks", trailing blanks of the identifier cut.
std::vector<std::string> FileLabels(const std::vector<TapeObject>& objects) {
    std::vector<std::string> labels;
    for (const TapeObject& object : objects) {
        if (object.bytes.size() != 80) continue;
        const std::string kind = object.bytes.substr(0, 4);
        if (kind != "HDR1" && kind != "EOF1") continue;
        // The identifier fills 17 characters from offset 4, the file's number 4 from offset 31 and
        // the block count 6 from offset 54. "EOF1 MAIN.DAT 0003 000004" is thus the third file,
        // closed after four blocks.
        std::string id = object.bytes.substr(4, 17);
        // For an identifier of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0,
        // so the whole string is erased.
        id.erase(id.find_last_not_of(' ') + 1);
        labels.push_back(kind + " " + id + " " + object.bytes.substr(31, 4) + " " +
                         object.bytes.substr(54, 6));
    }
    return labels;
}

// The HDR2 labels' block and record lengths, "block/record".
std::vector<std::string> RecordLengths(const std::vector<TapeObject>& objects) {
    std::vector<std::string> lengths;
    for (const TapeObject& object : objects) {
        // The two lengths are five digits each, from offsets 5 and 10. "32768/02048" means blocks
        // of 16 records of 2048 bytes.
        if (object.bytes.size() == 80 && object.bytes.compare(0, 4, "HDR2") == 0)
            lengths.push_back(object.bytes.substr(5, 5) + "/" + object.bytes.substr(10, 5));
    }
    return lengths;
}

// The explicit length keeps zero bytes, so binary packets can be compared with the records of a
// tape.
std::string AsText(const uint8_t* p, size_t n) {
    return std::string(reinterpret_cast<const char*>(p), n);
}

// At "Loading second tape" (shown on the mover's thread before the prompt for it) keeps the first
// tape's file and puts a new tape into the drive: the drive loads again and the same file is
// written from its start.
class TapeSwapStatus : public TesmarStatus {
public:
    TapeSwapStatus(std::string tapePath, block_device::device_address address)
        : tapePath_(std::move(tapePath)), address_(address) {}
    void SetMessage(const TesmarMessage& record) override {
        // The base class gets each message first, including the one that triggers the swap.
        TesmarStatus::SetMessage(record);
        messages.push_back(record.GetCode());
        if (record.GetCode() != -1013) return;
        // Kept so the test can show that the break ran on a thread other than its own. It stays at
        // the default id if the message does not come.
        swapThread = std::this_thread::get_id();
        // This must come before the load command: the new tape is written to the same file, and
        // the first tape's records would be lost.
        firstTape = ReadTapeFile(tapePath_);
        block_device::device loader(address_);
        // The SCSI LOAD UNLOAD command, with the load bit set in byte 4. It is sent through a
        // separate device object opened on the same address as the target's drive.
        const uint8_t load[6] = {0x1B, 0x00, 0x00, 0x00, 0x01, 0x00};
        block_device::command cmd(&loader, block_device::kDirectionNone, nullptr, 0);
        cmd.SetCDB(load, sizeof load);
        loader.ExecuteCommand(cmd);
    }

    std::vector<int32_t> messages;
    std::vector<TapeObject> firstTape;
    std::thread::id swapThread;

private:
    std::string tapePath_;
    block_device::device_address address_;
};

// The recorder targets' fixture: no pauses, drive P: for the image file target.
class DDPTargetTest : public recordertest::RecorderTargetTest {
protected:
    void SetUp() override {
        RecorderTargetTest::SetUp();
        // The clock belongs to the label class and not to an object, so TearDown has to clear it
        // again or it would carry over into other tests.
        ANSITapeLabel::SetClock(&DdpLabelDay);
        // The tests count the boxes shown, so calls and queued answers of an earlier test must be
        // gone.
        win32::ResetMessageBoxes();
    }
    void TearDown() override {
        ANSITapeLabel::SetClock(nullptr);
        win32::ResetMessageBoxes();
        RecorderTargetTest::TearDown();
    }

    std::string TapePath() const { return MediumPath("tape-0-" + std::to_string(kDdpTapeTarget) + ".tape"); }

    // Writes the image through the target as the imager does and answers the image bytes.
    static std::vector<uint8_t> RunImage(DDPTarget& target, int64_t sectors, int64_t layer0Sectors) {
        // 96 sectors make 196608 bytes against a ring of 131072, so such a Write relies on the
        // mover emptying the ring meanwhile.
        const std::vector<uint8_t> image = Pattern(size_t(sectors) * 2048, 11);
        // The sizes are in bytes, and a layer 0 size of 0 stands for a single layer.
        target.BeginImage(int64_t(image.size()), layer0Sectors * 2048, 2048);
        // Preroll has to come before the data: it writes the volume label, and the image's records
        // must follow the labels and the files ahead of MAIN.DAT.
        target.Preroll(0, 0);
        uint32_t written = 0;
        EXPECT_EQ(target.GetStream()->Write(image.data(), uint32_t(image.size()), &written), 0);
        EXPECT_EQ(written, image.size());
        // Closes the last file and ejects the tape; the labels behind the image are on the tape
        // only after this.
        target.EndImage();
        return image;
    }
};

TEST_F(DDPTargetTest, OneLayerGoesOnOneTapeInThreeLabelledFiles) {
    AddTape(kDdpTapeTarget);
    ddptest::DDPScript doc;
    doc.SetDeviceSink(kDdpTapeTarget);
    doc.SetSectors(64);
    DVD_DDPPackage package(nullptr);
    Image::ImageScript script = doc.Script();
    package.FillFromScript(script);
    block_device::device drive(Address(kDdpTapeTarget));
    std::vector<uint8_t> image;
    debugcapture::Start();
    {
        // The target lives in its own block, so it is destroyed before the tape file and the
        // captured output are read.
        DDPTarget target(doc.Sink(), package, drive, nullptr, kDdpTestRing);
        image = RunImage(target, 64, 0);
    }
    const std::string printed = debugcapture::Take();

    const std::vector<TapeObject> tape = ReadTapeFile(TapePath());
    // 64 sectors are 131072 bytes, hence four records of 32768 in the last file. Counting from 0,
    // the identification records are objects 4 to 6, the control data is object 14 and the image
    // is objects 22 to 25; the checks below use these places.
    EXPECT_EQ(Shape(tape), "VOL1 HDR1 HDR2 * 128B 128B 128B * EOF1 EOF2 * "
                           "HDR1 HDR2 * 32768B * EOF1 EOF2 * "
                           "HDR1 HDR2 * 32768B 32768B 32768B 32768B * EOF1 EOF2 * *");
    // HDR1 is written before the data and so carries a block count of 0, while EOF1 carries the
    // real one: 3, 1 and 4, matching the records above.
    EXPECT_EQ(FileLabels(tape),
              (std::vector<std::string>{"HDR1 DDPID 0001 000000", "EOF1 DDPID 0001 000003",
                                        "HDR1 CONTROL.DAT 0002 000000", "EOF1 CONTROL.DAT 0002 000001",
                                        "HDR1 MAIN.DAT 0003 000000", "EOF1 MAIN.DAT 0003 000004"}));
    EXPECT_EQ(RecordLengths(tape), (std::vector<std::string>{"00128/00128", "32768/02048", "32768/02048"}));
    // The identification file: the identifier record, the control entry, the image entry renamed.
    const DDP_DVD_TapeDescriptor& layer = package.GetDescriptor(0);
    EXPECT_EQ(tape[4].bytes, AsText(layer.GetDDPID().GetPacket(), 128));
    EXPECT_EQ(tape[4].bytes.substr(0, 8), "DDP 2.00");
    EXPECT_EQ(tape[5].bytes, AsText(layer.GetLeadinStream().GetPacket(), 128));
    // This entry is checked field by field because its file name differs from the one in the
    // package's own packet. The name is padded with blanks to 17 characters.
    EXPECT_EQ(tape[6].bytes.substr(0, 6), "VVVMD0");
    EXPECT_EQ(tape[6].bytes.substr(74, 17), "MAIN.DAT         ");
    int32_t length = 0;
    const uint8_t* control = layer.GetLeadinControl().GetData(&length);
    EXPECT_EQ(tape[14].bytes, AsText(control, size_t(length)));
    std::string written;
    for (size_t i = 22; i < 26; ++i) written += tape[i].bytes;
    // A plain comparison inside EXPECT_TRUE keeps a failure from printing 128 KB of binary data.
    EXPECT_TRUE(written == AsText(image.data(), image.size()));
    const qorvel::TapeState state = qorvel::GetTapeState(0, kDdpTapeTarget);
    // After EndImage the cartridge is out of the drive, though its file can still be read.
    EXPECT_FALSE(state.loaded);
    EXPECT_TRUE(state.compressionEnabled);
    // The dumps: title, then offset, bytes and text per 16 bytes.
    EXPECT_NE(printed.find(
                  "DDVID\n       0:  44 44 50 20 32 2e 30 30 20 20 20 20 20 20 20 20 \"DDP 2.00        \"\n"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("control.dat\n       0:  "), std::string::npos);
    // The last line of a 34-byte dump: two bytes remain at offset 32, and blanks fill the hex
    // column so that the text stays aligned.
    EXPECT_NE(printed.find("      32:  00 00                                           \"..\"\n"),
              std::string::npos);
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
}

TEST_F(DDPTargetTest, DualLayerBreaksOnTheMoverOntoASecondTape) {
    AddTape(kDdpTapeTarget);
    ddptest::DDPScript doc;
    doc.SetDeviceSink(kDdpTapeTarget);
    // These figures must agree with those given to RunImage below: 48 of 96 sectors on layer 0.
    // Each layer then has 98304 bytes, or three records.
    doc.SetTwoLayers(48, 96, false);
    DVD_DDPPackage package(nullptr);
    Image::ImageScript script = doc.Script();
    package.FillFromScript(script);
    block_device::device drive(Address(kDdpTapeTarget));
    TapeSwapStatus status(TapePath(), Address(kDdpTapeTarget));
    std::vector<uint8_t> image;
    debugcapture::Start();
    {
        DDPTarget target(doc.Sink(), package, drive, &status, kDdpTestRing);
        image = RunImage(target, 96, 48);
    }
    debugcapture::Take();
    // Equal to the default id if the swap message was not seen at all; the next check then rules
    // out the test's own thread.
    EXPECT_NE(status.swapThread, std::thread::id());
    EXPECT_NE(status.swapThread, std::this_thread::get_id());
    // The layer break also moves the package on to layer 1, whose descriptor supplies the
    // identification records of the second tape.
    EXPECT_EQ(package.GetCurrentLayer(), 1);

    const std::vector<TapeObject>& first = status.firstTape;
    EXPECT_EQ(Shape(first), "VOL1 HDR1 HDR2 * 128B 128B 128B * EOF1 EOF2 * "
                            "HDR1 HDR2 * 32768B * EOF1 EOF2 * "
                            "HDR1 HDR2 * 32768B 32768B 32768B * EOF1 EOF2 * *");
    const std::vector<TapeObject> second = ReadTapeFile(TapePath());
    // The second tape has no control file, so it carries two identification records instead of
    // three, and MAIN.DAT becomes file 0002.
    EXPECT_EQ(Shape(second), "VOL1 HDR1 HDR2 * 128B 128B * EOF1 EOF2 * "
                             "HDR1 HDR2 * 32768B 32768B 32768B * EOF1 EOF2 * *");
    EXPECT_EQ(FileLabels(second),
              (std::vector<std::string>{"HDR1 DDPID 0001 000000", "EOF1 DDPID 0001 000002",
                                        "HDR1 MAIN.DAT 0002 000000", "EOF1 MAIN.DAT 0002 000003"}));
    // Layer 1's identifier record, then its image entry.
    EXPECT_EQ(second[4].bytes, AsText(package.GetDescriptor(1).GetDDPID().GetPacket(), 128));
    EXPECT_EQ(second[4].bytes.substr(91, 2), "21"); // two layers, layer 1
    EXPECT_EQ(second[5].bytes.substr(0, 6), "VVVMD0");
    std::string written;
    // The image starts at object 22 on the first tape but at object 13 on the second, which lacks
    // the eight objects of the control file and one identification record. Joined, the two parts
    // must give the image with nothing lost or doubled at the break.
    for (size_t i : {22, 23, 24}) written += first[i].bytes;
    for (size_t i : {13, 14, 15}) written += second[i].bytes;
    EXPECT_TRUE(written == AsText(image.data(), image.size()));
    // Both tapes were asked for (the second after the first was ejected), none with a box.
    std::vector<int32_t> asked;
    // Other messages may come in between; what counts is the order of these codes. The second
    // -1043 follows -1013, so that request belongs to the second tape.
    for (int32_t code : status.messages) {
        if (code == -1043 || code == -1013 || code == -1001 || code == -1002 || code == -1008)
            asked.push_back(code);
    }
    EXPECT_EQ(asked, (std::vector<int32_t>{-1043, -1013, -1001, -1043, -1002, -1008}));
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
}

TEST_F(DDPTargetTest, SenseOfTestUnitReadyGivesTheDriveState) {
    struct Case {
        uint8_t key, asc, ascq;
        uint8_t capacityCode, mediumType;
        bool writeProtected;
        uint32_t state, mediaState, media;
        uint64_t capacity;
        const char* printed;
    };
    // Rows with a sense key make TEST UNIT READY fail, and no capacity is reported. In the others
    // the tape is ready and the capacity follows from the capacity code: 0x17 gives 2662400000 and
    // 0x0A gives 0. With code 0 the medium type decides: 0x84 gives 15360000000, 0x00 gives
    // 6144000000.
    const Case cases[] = {
        {2, 0x3A, 0x00, 0, 0, false, 2, 0, 0, 0, "Key: 2 Code: 3a Qual: 0\n"},
        {2, 0x04, 0x01, 0, 0, false, 6, 0, 0, 0, "Key: 2 Code: 4 Qual: 1\n"},
        {6, 0x28, 0x00, 0, 0, false, 0, 0, 0, 0, "Key: 6 Code: 28 Qual: 0\n"},
        {2, 0x30, 0x00, 0, 0, false, 4, 0, 0, 0, "Key: 2 Code: 30 Qual: 0\n"},
        {0, 0, 0, 0x17, 0, false, 5, 12, 12, 2662400000ull, "Key: 0 Code: 0 Qual: 0\n"},
        {0, 0, 0, 0x0A, 0, false, 5, 12, 12, 0, "Key: 0 Code: 0 Qual: 0\n"},
        {0, 0, 0, 0x83, 0, false, 5, 12, 12, 40960000000ull, "Key: 0 Code: 0 Qual: 0\n"},
        {0, 0, 0, 0x00, 0x84, false, 5, 12, 12, 15360000000ull, "Key: 0 Code: 0 Qual: 0\n"},
        {0, 0, 0, 0x00, 0x00, false, 5, 12, 12, 6144000000ull, "Key: 0 Code: 0 Qual: 0\n"},
        {0, 0, 0, 0x18, 0, true, 5, 1, 12, 6144000000ull, "Key: 0 Code: 0 Qual: 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        qorvel::Reset();
        qorvel::AddAdapter();
        // The tape's properties are set before AddTape, which takes the configuration along with
        // the target number.
        qorvel::TapeConfig config;
        config.capacityCode = c.capacityCode;
        config.mediumType = c.mediumType;
        config.writeProtected = c.writeProtected;
        AddTape(kDdpTapeTarget, config);
        ddptest::DDPScript doc;
        doc.SetDeviceSink(kDdpTapeTarget);
        // Left unfilled, since this test queries the drive and writes no image.
        DVD_DDPPackage package(nullptr);
        block_device::device drive(Address(kDdpTapeTarget));
        DDPTarget target(doc.Sink(), package, drive, nullptr, kDdpTestRing);
        if (c.key != 0) {
            qorvel::Fault fault;
            fault.opcode = 0x00;
            fault.senseKey = c.key;
            fault.asc = c.asc;
            fault.ascq = c.ascq;
            // Queued after the target is built, so that a command sent during construction cannot
            // use up the fault meant for UpdateTargetInfo.
            qorvel::QueueFault(0, kDdpTapeTarget, fault);
        }
        debugcapture::Start();
        target.UpdateTargetInfo();
        const std::string printed = debugcapture::Take();
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        Image::DeviceInfo info;
        // UpdateTargetInfo leaves its findings in the script's sink, and they are read back from
        // there.
        doc.Sink().GetDevice(info);
        EXPECT_EQ(uint32_t(info.GetDeviceState()), c.state);
        EXPECT_EQ(uint32_t(info.GetMediaState()), c.mediaState);
        EXPECT_EQ(uint32_t(info.GetMedia()), c.media);
        // Key, code and qualifier take one byte each: 2, 04, 01 gives 0x020401.
        EXPECT_EQ(info.GetSenseCode(), uint32_t(c.key) << 16 | uint32_t(c.asc) << 8 | c.ascq);
        EXPECT_TRUE(info.GetSupportsTAPE());
        EXPECT_EQ(doc.Sink().GetCapacity(), c.capacity);
        // Whether the tape is erasable is checked just for a ready drive. The write-protected row
        // has media state 1 instead of 12 and must not be erasable.
        if (c.state == 5) {
            EXPECT_EQ(info.GetIsErasable(), !c.writeProtected);
        }
    }
}

TEST_F(DDPTargetTest, ATapeRefusingItsLabelIsEjectedAndAnotherAskedFor) {
    AddTape(kDdpTapeTarget);
    ddptest::DDPScript doc;
    doc.SetDeviceSink(kDdpTapeTarget);
    doc.SetSectors(16);
    DVD_DDPPackage package(nullptr);
    Image::ImageScript script = doc.Script();
    package.FillFromScript(script);
    block_device::device drive(Address(kDdpTapeTarget));
    DDPTarget target(doc.Sink(), package, drive, nullptr, kDdpTestRing);
    target.BeginImage(16 * 2048, 0, 2048);
    qorvel::Fault refused;
    refused.opcode = 0x0A; // the WRITE(6) of the volume label
    // Sense key 3 is MEDIUM ERROR and code 0C a write error, so the fault speaks against the tape
    // and not against the drive.
    refused.senseKey = 0x03;
    refused.asc = 0x0C;
    qorvel::QueueFault(0, kDdpTapeTarget, refused);
    // The answer has to be waiting before Preroll runs, because the box appears inside that call.
    win32::QueueMessageBoxAnswer(win32::kIdCancel); // the tape stays out: the user gives up
    // Declining another tape ends Preroll with an exception carrying -19012.
    EXPECT_EQ(Raised([&] { target.Preroll(0, 0); }).GetError(), -19012);
    EXPECT_FALSE(qorvel::GetTapeState(0, kDdpTapeTarget).loaded);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    // rfind with position 0 can match just at the start, so this tests for a prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(win32::MessageBoxCalls()[0].text.rfind(
                  "Unknown Media Error has occured.  Please Insert New Media.", 0),
              0u);
    // Not even the volume label is on the tape, as it was the write that failed.
    EXPECT_EQ(Shape(ReadTapeFile(TapePath())), "");
}

TEST_F(DDPTargetTest, AnAbandonedImageEndsTheMoverBeforeTheTapeStreamGoes) {
    AddTape(kDdpTapeTarget);
    ddptest::DDPScript doc;
    doc.SetDeviceSink(kDdpTapeTarget);
    doc.SetSectors(256);
    DVD_DDPPackage package(nullptr);
    Image::ImageScript script = doc.Script();
    package.FillFromScript(script);
    block_device::device drive(Address(kDdpTapeTarget));
    // 524288 bytes, of which 0x40000 are written below: eight blocks, twice what the ring holds.
    // When Write returns, up to four of them can still be waiting in the ring.
    const std::vector<uint8_t> image = Pattern(256 * 2048, 5);
    debugcapture::Start();
    {
        // The closing brace destroys the target with the image half written. Its destructor must
        // stop the mover before the stream the mover writes to is destroyed.
        DDPTarget target(doc.Sink(), package, drive, nullptr, kDdpTestRing);
        target.BeginImage(int64_t(image.size()), 0, 2048);
        target.Preroll(0, 0);
        uint32_t written = 0;
        // The mover is still writing when the target goes without EndImage.
        EXPECT_EQ(target.GetStream()->Write(image.data(), 0x40000, &written), 0);
    }
    debugcapture::Take();
    const std::vector<TapeObject> tape = ReadTapeFile(TapePath());
    // The image starts at object 22. Without this check a shorter tape would skip the loop and
    // pass.
    ASSERT_GE(tape.size(), 22u);
    for (size_t i = 22; i < tape.size(); ++i) {
        // How many blocks arrive depends on how far the mover got, so the number is left open.
        // Those on the tape must be whole and in order; a filemark among them would fail here, as
        // its bytes are empty.
        EXPECT_EQ(tape[i].bytes, AsText(image.data() + (i - 22) * 32768, 32768)) << i;
    }
}

TEST_F(DDPTargetTest, RingMustHoldWholeBlocksOfSixteenSectors) {
    AddTape(kDdpTapeTarget);
    ddptest::DDPScript doc;
    doc.SetDeviceSink(kDdpTapeTarget);
    DVD_DDPPackage package(nullptr);
    block_device::device drive(Address(kDdpTapeTarget));
    struct Case {
        int32_t ring, sector, code;
    };
    // 1,310,720 holds 40 blocks of 16 x 2048 but is no multiple of 16 x 2054 = 32,864.
    const Case cases[] = {{1310720, 2054, -19024}, {1310720, 2048, 0}, {0x20000, 0, -19024}};
    for (const Case& c : cases) {
        DDPTarget target(doc.Sink(), package, drive, nullptr, c.ring);
        // Raised answers with error 0 when nothing was thrown, so the accepted case fits the same
        // comparison.
        EXPECT_EQ(Raised([&] { target.BeginImage(int64_t(c.sector) * 32, 0, c.sector); }).GetError(), c.code)
            << c.ring << " " << c.sector;
    }
}

} // namespace ddp_target_test

namespace ddp_target_test {

using recordertest::ThreadCount;

TEST_F(DDPTargetTest, TheTapesImageRecordsEqualTheFileTargetsImage) {
    // Checked first, so that a machine without the tool is reported as such and not as a
    // difference between the images.
    ASSERT_TRUE(outsidetool::InUsrBin("cmp")) << "cmp (diffutils) is missing";
    AddTape(kDdpTapeTarget);
    ddptest::DDPScript doc;
    doc.SetDeviceSink(kDdpTapeTarget);
    doc.SetSectors(80);
    std::unique_ptr<DVD_DDPPackage> package = ddptest::FilledPackage(doc);
    block_device::device drive(Address(kDdpTapeTarget));
    std::vector<uint8_t> image;
    debugcapture::Start();
    {
        DDPTarget target(doc.Sink(), *package, drive, nullptr, kDdpTestRing);
        image = RunImage(target, 80, 0);
    }
    debugcapture::Take();

    // The same bytes go through the image file target with the same ring size, giving a second
    // result to hold the tape against.
    const std::string file = FileImage(image, kDdpTestRing);

    // The records of MAIN.DAT: the third file, between the filemark after its HDR2 label and the next.
    const std::vector<TapeObject> tape = ReadTapeFile(TapePath());
    std::vector<size_t> marks;
    for (size_t i = 0; i < tape.size(); ++i)
        if (tape[i].filemark) marks.push_back(i);
    // marks[7] is read below. On a one-layer tape each file has three filemarks: after its header
    // labels, after its data and after its trailer labels. The two around the third file's data
    // are therefore marks[6] and marks[7].
    ASSERT_GE(marks.size(), 8u);
    const std::string records = (top_ / "main.dat").string();
    {
        // The block closes the stream, so that all bytes are in the file before cmp opens it.
        std::ofstream out(records, std::ios::binary);
        for (size_t i = marks[6] + 1; i < marks[7]; ++i) out << tape[i].bytes;
    }
    // The single quotes keep a path with blanks together as one argument.
    const std::string command = "cmp '" + file + "' '" + records + "'";
    // Starts at -1 so that a command which did not run cannot pass for cmp's 0, the answer for
    // files equal in length and content.
    int rc = -1;
    outsidetool::Run(command, &rc);
    EXPECT_EQ(rc, 0) << command;
}

// A tape that is full before the image ends, or write-protected: the build ends with an error
// (never shown as done), nothing hangs, no mover is left, and what reached the tape is the image.
TEST_F(DDPTargetTest, AFullOrWriteProtectedTapeEndsTheBuild) {
    struct Case {
        const char* name;
        uint64_t capacity;
        bool writeProtected;
        int32_t result; // the build's error
        size_t prompts; // for another tape
    };
    // The first capacity is 196608 bytes, well below the image's 524288, so the tape must run
    // full. Its result packs the sense data like a sense code: key 0D, code 00, qualifier 02 give
    // 0x0D0002.
    const Case cases[] = {
        // The mover's write fails with the drive's VOLUME OVERFLOW (0D/00/02).
        {"volume overflow", 6 * 32768, false, 0x0D0002, 0},
        // The volume label is refused: the user is asked for another tape and declines.
        {"write-protected", 0, true, -19012, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qorvel::Reset(); // a fresh drive and cartridge
        qorvel::AddAdapter();
        // Removes the previous case's tape, whose records could otherwise be read as this one's.
        std::filesystem::remove(TapePath());
        qorvel::TapeConfig config;
        config.capacityBytes = c.capacity;
        config.writeProtected = c.writeProtected;
        AddTape(kDdpTapeTarget, config);
        ddptest::DDPScript doc;
        doc.SetDeviceSink(kDdpTapeTarget);
        doc.SetSectors(256);
        std::unique_ptr<DVD_DDPPackage> package = ddptest::FilledPackage(doc);
        block_device::device drive(Address(kDdpTapeTarget));
        const std::vector<uint8_t> image = Pattern(256 * 2048, 17);
        // Queued in both cases, though the overflow brings up no box. The unused answer is dropped
        // by the reset at the end of the loop.
        win32::QueueMessageBoxAnswer(win32::kIdCancel); // a prompt for another tape is declined
        // Taken before the target exists, as the figure the process must return to once the target
        // is gone.
        const size_t threads = ThreadCount();
        int32_t result = 0;
        bool ended = false;
        debugcapture::Start();
        {
            DDPTarget target(doc.Sink(), *package, drive, nullptr, kDdpTestRing);
            try {
                target.BeginImage(int64_t(image.size()), 0, 2048);
                target.Preroll(0, 0);
                uint32_t written = 0;
                // A failure of the mover can come back as this return value or as a KV_X from one
                // of the calls; both ways end in result.
                result = target.GetStream()->Write(image.data(), uint32_t(image.size()), &written);
                if (result == 0) {
                    target.EndImage();
                    // Set after EndImage has returned, so an error raised while closing the tape
                    // still counts as a build that did not end.
                    ended = true;
                }
            } catch (const KV_X& error) {
                result = error.GetError();
            }
            if (!ended) {
                // Abort has to run while the target still exists. An error of its own is
                // swallowed, so that result keeps the one that ended the build.
                try {
                    target.Abort();
                } catch (const KV_X&) {
                }
            }
        }
        debugcapture::Take();
        EXPECT_FALSE(ended);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(win32::MessageBoxCalls().size(), c.prompts);
        // Back at the earlier count, the mover's thread is gone after the failure as well.
        EXPECT_EQ(recordertest::ThreadCountOnceAtMost(threads), threads);
        // Every data record on the tape holds the image's bytes at its place.
        const std::vector<TapeObject> tape = ReadTapeFile(TapePath());
        if (c.writeProtected) {
            EXPECT_TRUE(tape.empty());
        }
        size_t at = 0;
        // Stops at a filemark or at the end of the tape, since a tape that ran full may have no
        // closing labels. The place in the image advances by each record's real length.
        for (size_t i = 22; i < tape.size() && !tape[i].filemark; ++i) {
            EXPECT_TRUE(tape[i].bytes == AsText(image.data() + at, tape[i].bytes.size())) << i;
            at += tape[i].bytes.size();
        }
        if (!c.writeProtected) {
            EXPECT_GT(at, 0u); // the tape took a part of the image before it was full
            // Had the whole image fitted, the case would not have tested an overflow.
            EXPECT_LT(at, image.size());
        }
        win32::ResetMessageBoxes();
    }
}

} // namespace ddp_target_test
