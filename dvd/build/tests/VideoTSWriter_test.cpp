// VIDEO_TS information files on disk: the same bytes the navigation stream serves, IFO equal to BUP, sector
// headers of an encrypted volume, a file that cannot be made, and the header bits of each kind of file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/build/VideoTSWriter.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/files/FileError.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/planning/NavFileStream.h"
#include "dvd/platform/base/system/tests/FolderListing.h"

namespace {

// Bytes are appended before the result is tested, so data that arrives together with a final
// status still counts. Reading ends at the first status other than kStreamOK or at the first read
// that yields nothing, and a stream longer than 4096 bytes takes several rounds.
std::vector<uint8_t> StreamBytes(CVolumeNode& plan, const std::string& name, bool raw) {
    dvd_nav_writer_rt_stream stream(plan, name, raw);
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (;;) {
        uint32_t got = 0;
        const int32_t result = stream.Read(chunk, sizeof(chunk), &got);
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (result != kStreamOK || got == 0) break;
    }
    return bytes;
}

// Drive T: with the volume's output folder "T:\out" and its VIDEO_TS folder; a plan of two title sets
// with cleared records laid out as files, title set 1 Copyrighted with CGMS 2.
class VideoTSFiles : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        std::filesystem::create_directories(Host() / "out" / "VIDEO_TS");
        plan_.SetBaseFolder("T:\\out");
        plan_.SetVolumeName("");
        plan_.AppendTitleSet("Main").Info().Layout(0, nullptr);
        plan_.AppendTitleSet("Extras").Info().Layout(0, nullptr);
        plan_.Manager().Info().Layout(0, nullptr);
        plan_.FindTitleSetByNumber(1).Copyrighted = true;
        plan_.FindTitleSetByNumber(1).CGMS = 2;
    }
    std::vector<uint8_t> FileBytes(const std::string& name) const {
        std::ifstream in(Host() / "out" / "VIDEO_TS" / name, std::ios::binary);
        return streamrest::ReadRest(in);
    }
    std::vector<std::string> FolderNames() const {
        return testfolders::SortedNamesIn(Host() / "out" / "VIDEO_TS");
    }
    // Writes both copies of the manager's file and of title set 1's file, each with a header
    // prepared for it. The encryption state is read here, so a test has to set it on plan_ before
    // the call.
    void WriteAll() {
        for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP"}) {
            VideoTSSectorHeader header;
            // The second letter tells the names apart: "VIDEO_TS" has an 'I' there, "VTS_01_0" a
            // 'T'.
            const bool manager = name[0] == 'V' && name[1] == 'I';
            // The cast gives both branches of the conditional the common type CDomainNode. The
            // manager goes in as title set 0, and the last argument false says that the header is
            // for an information file, not for VOBs.
            header.Prepare(plan_.EncryptionStatus() == 1,
                           manager ? static_cast<CDomainNode&>(plan_.Manager())
                                   : plan_.FindTitleSetByNumber(1),
                           manager ? 0 : 1, false);
            WriteInformationFile(plan_, name, header);
        }
    }
    CVolumeNode plan_;
};

TEST_F(VideoTSFiles, PlainVolumeWritesTheServedRecordsAndBackups) {
    plan_.SetADPFlag(1);
    WriteAll();
    EXPECT_EQ(FolderNames(),
              (std::vector<std::string>{"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VTS_01_0.BUP", "VTS_01_0.IFO"}));
    const std::vector<uint8_t> vmg = FileBytes("VIDEO_TS.IFO");
    ASSERT_FALSE(vmg.empty());
    // Without encryption there are no headers, so the size is a whole number of 2048-byte sectors.
    EXPECT_EQ(vmg.size() % 2048, 0u);
    // The mask leaves the low two bits of the byte, so the other six may hold anything.
    EXPECT_EQ(vmg[0x2F] & 3, 1); // ADP_ID follows the volume's flag
    EXPECT_EQ(FileBytes("VIDEO_TS.BUP"), vmg);
    EXPECT_EQ(vmg, StreamBytes(plan_, "VIDEO_TS.IFO", false));
    const std::vector<uint8_t> vts = FileBytes("VTS_01_0.IFO");
    EXPECT_EQ(FileBytes("VTS_01_0.BUP"), vts);
    EXPECT_EQ(vts, StreamBytes(plan_, "VTS_01_0.IFO", false));
}

TEST_F(VideoTSFiles, EncryptedVolumePutsAHeaderBeforeEverySector) {
    // Both references are taken while the volume is still plain and with raw off, so they hold
    // sectors without headers to compare the written payloads with.
    const std::vector<uint8_t> plainVmg = StreamBytes(plan_, "VIDEO_TS.IFO", false);
    const std::vector<uint8_t> plainVts = StreamBytes(plan_, "VTS_01_0.IFO", false);
    plan_.SetEncryptionStatus(1);
    WriteAll();
    // No ".tmp1" copy is left behind.
    EXPECT_EQ(FolderNames(),
              (std::vector<std::string>{"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VTS_01_0.BUP", "VTS_01_0.IFO"}));
    struct Expect {
        const char* name;
        const std::vector<uint8_t>* plain;
        uint8_t first;
    };
    const Expect expects[] = {{"VIDEO_TS.IFO", &plainVmg, 0x00},
                              {"VIDEO_TS.BUP", &plainVmg, 0x00},
                              {"VTS_01_0.IFO", &plainVts, 0xA0},
                              {"VTS_01_0.BUP", &plainVts, 0xA0}};
    for (const Expect& e : expects) {
        const std::vector<uint8_t> file = FileBytes(e.name);
        const std::size_t sectors = e.plain->size() / 2048;
        // Each sector grows from 2048 to 2054 bytes, so three sectors would take 6162 bytes
        // instead of 6144. This has to be an ASSERT, because the loop below computes iterators
        // from the size and would otherwise run past the end of a short file.
        ASSERT_EQ(file.size(), sectors * 2054) << e.name;
        // Sector s has its header at 2054 * s and its payload 6 bytes later. For s = 1 the header
        // is at 2054 and the payload at 2060, which must equal plain bytes 2048 to 4095.
        for (std::size_t s = 0; s < sectors; ++s) {
            EXPECT_EQ(std::vector<uint8_t>(file.begin() + 2054 * s, file.begin() + 2054 * s + 6),
                      (std::vector<uint8_t>{e.first, 0, 0, 0, 0, 0}))
                << e.name << " sector " << s;
            EXPECT_TRUE(std::equal(e.plain->begin() + 2048 * s, e.plain->begin() + 2048 * (s + 1),
                                   file.begin() + 2054 * s + 6))
                << e.name << " sector " << s;
        }
    }
    // The outside view of the same bytes: the navigation stream's raw sectors.
    const std::vector<uint8_t> raw = StreamBytes(plan_, "VTS_01_0.IFO", true);
    const std::vector<uint8_t> file = FileBytes("VTS_01_0.IFO");
    EXPECT_TRUE(std::equal(file.begin(), file.end(), raw.begin()));
}

TEST_F(VideoTSFiles, AFileThatCannotBeMadeIsAFileErrorWithItsPath) {
    // SetUp made this folder; with it gone the file cannot be created. The error carries the full
    // drive path built from the base folder, not just the name passed in.
    std::filesystem::remove_all(Host() / "out" / "VIDEO_TS");
    VideoTSSectorHeader header;
    EXPECT_EQ(filespectest::RaisedBy([&] { WriteInformationFile(plan_, "VIDEO_TS.IFO", header); }),
              "FileError -16019 [T:\\out\\VIDEO_TS\\VIDEO_TS.IFO]");
}

TEST_F(VideoTSFiles, HeadersDropAShortLastPieceAndKeepWholeSectors) {
    std::vector<char> bytes(2 * 2048 + 100);
    // Fills each 2048-byte piece with its number counted from 1: bytes 0 to 2047 hold 1, the next
    // 2048 hold 2 and the last 100 hold 3. The output then shows which piece landed where.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i / 2048 + 1);
    // The stream is a temporary that is destroyed at the end of the statement, so the file is
    // flushed and closed before AddSectorHeaders works on it.
    std::ofstream(Host() / "out" / "VIDEO_TS" / "X.BIN", std::ios::binary).write(bytes.data(), bytes.size());
    plan_.FindTitleSetByNumber(1).IsCSSEnabled = true;
    VideoTSSectorHeader header;
    // Prepared for VOBs with CSS on, so the header also carries bit 3 and the title set number:
    // 0x80 + 0x20 + 0x08 gives 0xA8, followed by 1.
    header.Prepare(true, plan_.FindTitleSetByNumber(1), 1, true);
    AddSectorHeaders("T:\\out\\VIDEO_TS\\X.BIN", header);
    const std::vector<uint8_t> file = FileBytes("X.BIN");
    // The input has 4196 bytes. Two whole sectors become 2 * 2054 = 4108 bytes, and the 100 bytes
    // left over do not appear in the output.
    ASSERT_EQ(file.size(), 2u * 2054u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 7),
              (std::vector<uint8_t>{0xA8, 1, 0, 0, 0, 0, 1}));
    // Offset 2060 is the first payload byte behind the second header, so it belongs to the piece
    // filled with 2.
    EXPECT_EQ(file[2054 + 6], 2);
    // The rewritten file replaces the input under the same name, and no working copy stays beside
    // it.
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"X.BIN"});
    EXPECT_EQ(filespectest::RaisedBy([&] { AddSectorHeaders("T:\\out\\VIDEO_TS\\NONE.BIN", header); }),
              "FileError -16019 [T:\\out\\VIDEO_TS\\NONE.BIN]");
}

// One row of the header table: the node's copy protection fields, the arguments for Prepare and
// Stamp, and the six bytes expected.
struct HeaderCase {
    bool encrypted;
    bool copyrighted;
    bool css;
    uint8_t cgms;
    uint32_t titleSet;
    bool forVOBs;
    bool marked;
    std::vector<uint8_t> bytes; // empty: nothing stamped
};

TEST(VideoTSSectorHeaderBits, TableOfDomains) {
    const HeaderCase cases[] = {
        {false, true, true, 3, 4, true, true, {}},                      // plain volume: no header
        {true, false, true, 3, 4, true, false, {0, 0, 0, 0, 0, 0}},     // not copyrighted: zeros
        {true, false, true, 3, 4, true, true, {0x40, 0, 0, 0, 0, 0}},   // ... but for the mark
        {true, true, false, 2, 4, true, false, {0xA0, 0, 0, 0, 0, 0}},  // CGMS in bits 5-4
        {true, true, false, 7, 4, true, false, {0xB0, 0, 0, 0, 0, 0}},  // only its low two bits
        {true, true, true, 1, 12, true, true, {0xD8, 12, 0, 0, 0, 0}},  // CSS VOB: bit 3, title set
        {true, true, true, 1, 12, false, false, {0x90, 0, 0, 0, 0, 0}}, // CSS, information file
        {true, true, true, 0, 0, true, false, {0x88, 0, 0, 0, 0, 0}},   // manager's CSS VOB
    };
    for (const HeaderCase& c : cases) {
        CVolumeNode plan;
        CVTSNode& node = plan.AppendTitleSet("T");
        node.Copyrighted = c.copyrighted;
        node.IsCSSEnabled = c.css;
        node.CGMS = c.cgms;
        VideoTSSectorHeader header;
        header.Prepare(c.encrypted, node, c.titleSet, c.forVOBs);
        // The buffer starts as 0xEE so that a Stamp that writes nothing can be told from one that
        // writes zeros: a plain volume leaves 0xEE, an uncopyrighted title set on an encrypted
        // volume gets six zeros.
        std::vector<uint8_t> out(6, 0xEE);
        header.Stamp(out.data(), c.marked);
        // Active follows encryption alone. A header of nothing but zeros still counts as active,
        // since its six bytes still take up room in front of the sector.
        EXPECT_EQ(header.Active(), c.encrypted);
        EXPECT_EQ(out, c.bytes.empty() ? std::vector<uint8_t>(6, 0xEE) : c.bytes)
            << c.copyrighted << c.css << int(c.cgms) << c.forVOBs << c.marked;
    }
}

} // namespace
