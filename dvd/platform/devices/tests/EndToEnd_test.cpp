// End-to-end runs on the simulated drives: a DVD recording cycle through the device stream, and a
// labelled tape written and read back.
#include "dvd/operations/devices/TapeSense.h"
#include "dvd/platform/devices/DeviceStream.h"
#include "dvd/platform/devices/MtFujiRecorder.h"
#include "dvd/platform/devices/TapeDevice.h"
#include "dvd/platform/devices/tests/DeviceTestSim.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"
#include "outside/qorvel/Simulator.h"
#include "outside/win32-ui/MessageBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Fixed date for the label writer. Day 365 of 2010 appears in HDR1 and EOF1 as "010365": a 0 for
// the century, 10 for the year, then the day of the year, so the expected text does not depend on
// the day of the run.
AnsiLabelDate LabelDay() {
    return {2010, 365};
}

class EndToEndTest : public devicetest::DeviceTestSim {
protected:
    // The base class goes first. The label clock, the recorder's hooks and its recording state are
    // static, so each test sets them again instead of inheriting what an earlier one left.
    void SetUp() override {
        DeviceTestSim::SetUp();
        win32::ResetMessageBoxes();
        ANSITapeLabel::SetClock(&LabelDay);
        mt_fuji_recorder::ResetRecordingState();
        mt_fuji_recorder::SetPauseFunction(&NoPause);
        mt_fuji_recorder::SetSleepFunction(&NoPause);
    }
    // Undoes SetUp in reverse, base class last. These settings belong to the process and would
    // otherwise reach the next fixture.
    void TearDown() override {
        mt_fuji_recorder::SetPauseFunction(nullptr);
        mt_fuji_recorder::SetSleepFunction(nullptr);
        mt_fuji_recorder::ResetRecordingState();
        ANSITapeLabel::SetClock(nullptr);
        win32::ResetMessageBoxes();
        DeviceTestSim::TearDown();
    }
};

// One record as ReadBlock gave it: its bytes, and for an empty one the ASCQ of the sense (01
// filemark, 05 end of data).
struct Record {
    Bytes data;
    // Stays 0 for a record that carries data.
    int ascq = 0;
    // Compares both members, so a filemark and the end of data differ although both have no bytes.
    bool operator==(const Record&) const = default;
};

// Writes header labels, five data blocks and trailer labels, then reads all of it back in variable
// block mode and compares it object by object.
TEST_F(EndToEndTest, ATapeOfLabelsBlocksAndFilemarksReadsBackInOrder) {
    constexpr int kTarget = 5;
    AddTape(kTarget);
    // Needed only for its inquiry data, which the tape_device constructor takes.
    block_device::device probe(Address(kTarget));
    tape_device tape(Address(kTarget), probe.GetInquiry());
    ansi_device labels(&tape);
    const Bytes data = Pattern(5 * 2048, 7);

    tape.Rewind();
    tape.SetCompression(true);
    labels.WriteVolumeLabel();
    labels.WriteHDR1("VIDEO_TS.IMG", 1);
    labels.WriteHDR2(2048, 2048);
    tape.WriteFilemarks(1);
    // Comes after the header labels, which are not 2048 bytes long. From here a write is cut into
    // fixed blocks, so 6144 bytes become three.
    tape.SetBlockLength(2048);
    tape.Write(3 * 2048, data.data(), 0);        // three fixed blocks in one command
    tape.Write(2 * 2048, data.data() + 6144, 0); // and two more
    tape.WriteFilemarks(1);
    // The 5 is the data block count. It returns as "000005" in EOF1, where HDR1 has "000000".
    labels.WriteEOF1("VIDEO_TS.IMG", 1, 5);
    labels.WriteEOF2(2048, 2048);
    tape.WriteFilemarks(2);

    tape.Rewind();
    // Length 0 selects variable blocks: each read returns one object at its own length, be it a
    // label or a 2048-byte block, and 4096 bytes of buffer hold either.
    tape.SetBlockLength(0);
    std::vector<Record> records;
    Bytes buffer(4096);
    // Fifteen objects are expected. The limit of 20 ends the loop even if the end of data is never
    // reported.
    for (int i = 0; i < 20; ++i) {
        int32_t count = -1;
        tape.ReadBlock(int32_t(buffer.size()), buffer.data(), &count);
        Record record;
        record.data.assign(buffer.begin(), buffer.begin() + count);
        // Byte 13 of fixed-format sense data is the ASCQ. It is read at once, while the sense
        // still belongs to this ReadBlock.
        if (count == 0) record.ascq = tape.GetSense()->GetBytes()[13];
        records.push_back(record);
        if (record.ascq == 0x05) break; // end of data
    }

    const std::string date = "010365";
    // Block i covers bytes i * 2048 up to (i + 1) * 2048, so block(3) is the first one of the
    // second write command.
    auto block = [&](int i) { return Record{Bytes(data.begin() + i * 2048, data.begin() + (i + 1) * 2048)}; };
    const std::vector<Record> expected = {
        {Text("VOL1REEL1 " + std::string(27, ' ') + "Owner" + std::string(37, ' ') + "4")},
        {Text("HDR1VIDEO_TS.IMG     DVD   00010001000101" + date + " 00000 000000" + std::string(20, ' '))},
        {Text("HDR2F0204802048" + std::string(35, ' ') + "00" + std::string(28, ' '))},
        {{}, 0x01},
        block(0),
        block(1),
        block(2),
        block(3),
        block(4),
        {{}, 0x01},
        {Text("EOF1VIDEO_TS.IMG     DVD   00010001000101" + date + " 00000 000005" + std::string(20, ' '))},
        {Text("EOF2F0204802048" + std::string(35, ' ') + "00" + std::string(28, ' '))},
        {{}, 0x01},
        {{}, 0x01},
        {{}, 0x05},
    };
    // Must be fatal, since the loop below indexes both vectors with one counter.
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(records[i] == expected[i]) << "record " << i;

    // Back to the first data block (labels and the filemark count as objects on the tape).
    tape.Locate(4);
    // Objects 0 to 2 are VOL1, HDR1 and HDR2 and object 3 is the filemark, which makes the first
    // data block number 4.
    EXPECT_EQ(tape.ReadPosition(), 4);
    int32_t count = 0;
    tape.ReadBlock(2048, buffer.data(), &count);
    EXPECT_EQ(count, 2048);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 2048), block(0).data);
    tape.Unload();
}

TEST_F(EndToEndTest, ADVDCycleLeavesTheImageEqualToTheSource) {
    constexpr int kTarget = 1;
    // 8 MiB is 8388608 bytes, or 4096 blocks of 2048.
    constexpr size_t kBytes = 8u << 20;
    qorvel::RecorderConfig config;
    config.imagePath = MediumPath("dvd.img");
    AddRecorder(kTarget, config);
    qorvel::SetDataOutLogLimit(16); // the log keeps the head of each block only
    OpenDebugLog();
    block_device::device probe(Address(kTarget));
    mt_fuji_recorder recorder(Address(kTarget), probe.GetInquiry());
    const Bytes source = Pattern(kBytes, 8);

    debugcapture::Start(); // the recorder reports each refused size
    EXPECT_EQ(mt_fuji_recorder::BeginDVDCycle(), 0);
    recorder.SetWriteParameters(false, true);
    device_rt_stream stream(&recorder);
    // 8 MiB in one write: the adapter takes at most 128 KiB, the user accepts the reduced size.
    win32::QueueMessageBoxAnswer(win32::kIdOk);
    uint32_t written = 0;
    // The message box comes up inside this call, so its answer had to be queued beforehand. The
    // stream then goes on in pieces of 128 KiB, 64 for the whole source.
    EXPECT_EQ(stream.Write(source.data(), uint32_t(kBytes), &written), 0);
    EXPECT_EQ(written, kBytes);
    EXPECT_EQ(stream.GetReducedSize(), 128 * 1024);
    // The cache is flushed before the session is closed, and the cycle ends only after both.
    recorder.SynchronizeCache(0, 0, false);
    recorder.CloseTrackSession(true, false, 0);
    EXPECT_EQ(mt_fuji_recorder::EndDVDCycle(), 0);
    (void)debugcapture::Take();

    const qorvel::RecorderState state = qorvel::GetRecorderState(adapter_, kTarget);
    EXPECT_EQ(state.blocksWritten, int32_t(kBytes / 2048));
    EXPECT_EQ(state.syncCount, 1);
    EXPECT_EQ(state.writeParametersPage[2] & 0x0F, 0x02); // session at once
    // The recorder's own count has to agree with the count kept by the simulated drive.
    EXPECT_EQ(mt_fuji_recorder::GetRecordingStats().blocksWritten, int32_t(kBytes / 2048));
    EXPECT_NE(DebugLogText().find("4096 blocks written in "), std::string::npos);
    // One box for the whole write: the accepted size holds for the remaining pieces.
    EXPECT_EQ(win32::MessageBoxCalls().size(), 1u);

    // The image holds the source: compared here and by cmp.
    const std::string sourcePath = MediumPath("source.bin");
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before cmp opens it.
    std::ofstream(sourcePath, std::ios::binary).write(reinterpret_cast<const char*>(source.data()), kBytes);
    std::ifstream image(config.imagePath, std::ios::binary);
    Bytes head(kBytes);
    image.read(reinterpret_cast<char*>(head.data()), std::streamsize(kBytes));
    // A shorter image would give a smaller gcount, and the comparison below would then run over
    // zero bytes from the buffer.
    ASSERT_EQ(size_t(image.gcount()), kBytes);
    EXPECT_TRUE(head == source);
    const std::string check =
        "cmp -s -n " + std::to_string(kBytes) + " '" + sourcePath + "' '" + config.imagePath + "'";
    // cmp exits with 0 only when the first kBytes bytes agree. The limit means that anything the
    // image holds beyond them does not count.
    EXPECT_EQ(std::system(check.c_str()), 0) << check;
}

} // namespace
