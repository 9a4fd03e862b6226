// Tests of the DVD navigation patch: pack fields of one table per case (links, time search
// entries, end times, synchronisation), the limits of the collected lists, and the file stream's
// close-time patch of a VOB made by ffmpeg, read back with libdvdread's navigation readers.
#include "base/StreamRest.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "encoder/gildane/streams/FileStream.h"
#include "encoder/gildane/streams/NavigationPatch.h"
#include "outside/vivezudadev/BufStream.h"
#include "outside/win32/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>
}

namespace gildane {
namespace {

namespace fs = std::filesystem;
using vivezudadev::bufstream;

// Reads four bytes with the highest first, the order in which the pack fields are stored. The
// caller keeps offset + 3 inside the pack.
uint32_t Be32(const std::vector<uint8_t>& pack, size_t offset) {
    return uint32_t{pack[offset]} << 24 | uint32_t{pack[offset + 1]} << 16 | uint32_t{pack[offset + 2]} << 8 |
           pack[offset + 3];
}

// Sends a message with the little-endian words given.
void Send(NavigationCollector& nav, uint32_t id, std::vector<uint32_t> words = {}, uint32_t value = 0) {
    // A message carries two things: a record of words and a separate value. Messages without words
    // pass a null record of size 0, and those that give one number per VOBU use value alone.
    std::vector<uint8_t> record(words.size() * 4);
    for (size_t w = 0; w < words.size(); ++w)
        for (int b = 0; b < 4; ++b) record[4 * w + b] = uint8_t(words[w] >> (8 * b));
    EXPECT_TRUE(nav.Handle(value, id, record.empty() ? nullptr : record.data(), uint32_t(record.size()),
                           "C:\\x.vob"));
}

// Sectors 10 apart from 0, each VOBU of duration 90 kHz ticks.
void Vobus(NavigationCollector& nav, uint32_t count, uint32_t duration, uint32_t from = 0) {
    // The parameter from continues the numbering of an earlier call: three VOBUs from 3 on lie at
    // sectors 30, 40 and 50.
    for (uint32_t i = 0; i < count; ++i) Send(nav, kNavVobu, {10 * (from + i), duration});
}

// Patches an empty pack for VOBU i. The range from cs up to but not including ce holds the VOBUs
// of its cell, and end closes the whole list. As the pack starts zeroed, a field that reads 0
// afterwards was either left alone or given a zero.
std::vector<uint8_t> Patched(const NavigationCollector& nav, uint32_t i, uint32_t cs, uint32_t ce,
                             uint32_t end, uint32_t endTime = 0) {
    std::vector<uint8_t> pack(kNavPackBytes, 0);
    nav.PatchPack(pack.data(), i, cs, ce, end, endTime);
    return pack;
}

// One expected big-endian word of a pack, with a name that is printed when it differs.
struct Field {
    const char* name;
    size_t offset;
    uint32_t value;
};

void ExpectFields(const std::vector<uint8_t>& pack, std::initializer_list<Field> fields) {
    for (const Field& field : fields) EXPECT_EQ(Be32(pack, field.offset), field.value) << field.name;
}

// 45000 ticks of 90 kHz are 0.5 s, so the 40 VOBUs last 20 s. A link that is found has bit 31 set
// and holds the distance in sectors below it; 0x3FFFFFFF means none, and the video links use
// 0xBFFFFFFF for that.
TEST(NavigationPatch, HalfSecondVobusOfOneCell) {
    NavigationCollector nav;
    Send(nav, kNavCollect);
    Vobus(nav, 40, 45000);
    // The forward search counts the VOBU itself: 15 VOBUs make 7.5 s, so that entry names VOBU 14
    // at sector 140, and 20 make 10 s, which is VOBU 19 at sector 190. Bit 30 is set as well when
    // VOBUs are passed over between two entries, here 15 to 18. The table stores the longest time
    // first, so the 0.5 s entry comes last, at index 18.
    ExpectFields(Patched(nav, 0, 0, 40, 40), {{"0.5 s forward: itself", 1269 + 4 * 18, 0x80000000},
                                              {"1 s forward: the next", 1269 + 4 * 17, 0x8000000A},
                                              {"7.5 s forward", 1269 + 4 * 4, 0x80000000 + 140},
                                              {"10 s forward", 1281, 0xC0000000 | 190},
                                              {"30 s forward", 1277, 0x7FFFFFFF},
                                              {"60 s forward", 1273, 0x3FFFFFFF},
                                              {"next", 1345, 0x8000000A},
                                              {"next video", 1265, 0x8000000A},
                                              {"previous", 1349, 0x3FFFFFFF},
                                              {"previous video", 1429, 0xBFFFFFFF},
                                              {"0.5 s backward", 1353, 0x3FFFFFFF}});
    // The backward search starts with the previous VOBU and leaves out the VOBU itself, so 10 s
    // back is 20 VOBUs or 200 sectors, against 190 forward. The 39 VOBUs before this one last 19.5
    // s, which is too short for the 30 s entry, but some of them lie beyond the 10 s target, hence
    // bit 30 there. Backward entries are stored shortest first.
    ExpectFields(Patched(nav, 39, 0, 40, 40), {{"next", 1345, 0x3FFFFFFF},
                                               {"next video", 1265, 0xBFFFFFFF},
                                               {"0.5 s forward", 1269 + 4 * 18, 0x80000000},
                                               {"1 s forward", 1269 + 4 * 17, 0x3FFFFFFF},
                                               {"previous", 1349, 0x8000000A},
                                               {"0.5 s backward: the previous", 1353, 0x8000000A},
                                               {"1 s backward", 1357, 0x80000014},
                                               {"10 s backward", 1413, 0xC0000000 | 200},
                                               {"30 s backward", 1417, 0x7FFFFFFF},
                                               {"60 s backward", 1421, 0x3FFFFFFF}});
}

// 30 VOBUs last 15 s. The 10 s entry finds VOBU 19, and VOBUs 20 to 29 remain after it, so the 30
// s entry has no target but still has bit 30 set. Nothing remains for the longer entries, which
// read as plain 0x3FFFFFFF.
TEST(NavigationPatch, FifteenSecondCellFindsTenSecondsOnly) {
    NavigationCollector nav;
    Send(nav, kNavCollect);
    Vobus(nav, 30, 45000);
    const std::vector<uint8_t> pack = Patched(nav, 0, 0, 30, 30);
    // Checks the two flag bits and leaves the distance aside.
    EXPECT_EQ(Be32(pack, 1281) & 0xC0000000u, 0xC0000000u);
    EXPECT_EQ(Be32(pack, 1277), 0x7FFFFFFFu) << "the 10 s target had VOBUs after it";
    EXPECT_EQ(Be32(pack, 1273), 0x3FFFFFFFu);
    EXPECT_EQ(Be32(pack, 1269), 0x3FFFFFFFu);
}

// VOBU 2 is followed by VOBU 3 in the list, and VOBU 3 is preceded by VOBU 2, yet neither is
// linked to the other because the links stop at the cell's range given to PatchPack.
TEST(NavigationPatch, CellBoundariesBoundTheLinks) {
    NavigationCollector nav;
    Send(nav, kNavCollect);
    Send(nav, kNavCellBoundary);
    Vobus(nav, 3, 45000);
    Send(nav, kNavCellBoundary);
    Vobus(nav, 3, 45000, 3);
    ExpectFields(Patched(nav, 2, 0, 3, 6),
                 {{"last of cell 1: next", 1345, 0x3FFFFFFF}, {"next video", 1265, 0xBFFFFFFF}});
    ExpectFields(Patched(nav, 3, 3, 6, 6), {{"first of cell 2: previous", 1349, 0x3FFFFFFF}});
}

TEST(NavigationPatch, EndTimesAndAdjustments) {
    NavigationCollector nav;
    Send(nav, kNavCollect);
    Vobus(nav, 2, 45000);
    // The last VOBU is made 3000 ticks longer, 48000 instead of 45000, so the two together last
    // 93000, the end time given below. The 5 is added to the end address of the last pack, and the
    // nonzero first word asks for the sequence end time.
    Send(nav, kNavEndOfStream, {1, 1000, 5, 3000});
    Send(nav, kNavHighlight);
    std::vector<uint8_t> pack(kNavPackBytes, 0);
    // This is the lowest byte of the big-endian word at 1039. The patch adds to what is already
    // there: 7 + 5 = 12.
    pack[1042] = 7; // the VOBU end address as the encoder wrote it
    nav.PatchPack(pack.data(), 1, 0, 2, 2, 93000);
    ExpectFields(pack, {{"VOBU end", 61, 93000},
                        {"sequence end", 65, 93000},
                        {"end address", 1039, 12},
                        {"highlight end", 147, 93000},
                        {"button select end", 151, 93000},
                        {"VOB video end", 1079, 93000},
                        {"0.5 s backward over the lengthened VOBU", 1353, 0x8000000A}});
    // The end time at 61 belongs to the last VOBU, so in the first pack it stays 0, while the
    // video end of the VOB at 1079 goes into both packs.
    const std::vector<uint8_t> first = Patched(nav, 0, 0, 2, 2, 93000);
    EXPECT_EQ(Be32(first, 61), 0u) << "not the last VOBU";
    EXPECT_EQ(Be32(first, 1079), 93000u);
    // 45000 and the lengthened 48000 reach the 1 s entry of VOBU 0 with VOBU 1.
    EXPECT_EQ(Be32(first, 1269 + 4 * 17), 0x8000000Au);
}

// The four VOBUs lie at sectors 0, 10, 20 and 30. Audio entries are two bytes, a sign flag and a
// magnitude of at most 0x7FFF; subpicture entries are the distance in sectors to the VOBU found
// for the value.
TEST(NavigationPatch, SynchronisationEntries) {
    NavigationCollector nav;
    Send(nav, kNavCollect);
    // The three lists must be asked for before their values arrive. Without its request a list
    // does not exist and its values are dropped, as the next test shows.
    Send(nav, kNavFirstAudio);
    Send(nav, kNavSecondAudio);
    Send(nav, kNavSubpicture);
    Vobus(nav, 4, 45000);
    // The second word, 32, is the limit against which the values are checked. For VOBU 3, 30 + 30
    // = 60 is past it, so 30 becomes 29, or 0x1D.
    Send(nav, kNavEndOfStream, {0, 32, 0, 0});
    // Values are matched to VOBUs by their order of arrival: -3 belongs to VOBU 0, 5 to VOBU 1,
    // and so on.
    for (int32_t value : {-3, 5, 0x9000, 30}) Send(nav, kNavFirstAudioValue, {}, uint32_t(value));
    Send(nav, kNavSecondAudioValue, {}, 2);
    for (uint32_t value : {0u, 25u, 31u, 45u}) Send(nav, kNavSubpictureValue, {}, value);
    struct Case {
        uint32_t vobu;
        uint8_t first[2];
        uint32_t subpicture;
    } cases[] = {
        {0, {0x80, 0x03}, 0x7FFFFFFF}, // negative: flag and magnitude; v <= S
        {1, {0x00, 0x05}, 10},         // S 10 + 5 within the limit; the last VOBU below sector 25 is 20
        {2, {0x7F, 0xFF}, 0},          // capped; limit 32 passed: 31 - 1 = 30, VOBU 20 itself
        {3, {0x00, 0x1D}, 0},          // 30 + 30 past the limit: one less; 45 - 1 finds VOBU 30 itself
    };
    for (const Case& row : cases) {
        const std::vector<uint8_t> pack = Patched(nav, row.vobu, 0, 4, 4);
        EXPECT_EQ(pack[1433], row.first[0]) << row.vobu;
        EXPECT_EQ(pack[1434], row.first[1]) << row.vobu;
        EXPECT_EQ(Be32(pack, 1449), row.subpicture) << row.vobu;
    }
    const std::vector<uint8_t> pack = Patched(nav, 0, 0, 4, 4);
    // The second audio entry follows the two bytes of the first, so the low byte of its value 2
    // for VOBU 0 is at 1436.
    EXPECT_EQ(pack[1436], 2);
}

TEST(NavigationPatch, ListsStopAtTheirLimitsAndBadRecordsAreIgnored) {
    NavigationCollector nav;
    Send(nav, kNavVobu, {1, 2}); // before collection: nothing
    Send(nav, kNavCollect);
    // An unknown id answers false. A known id answers true even when its record is unusable, as
    // the next three calls show, so the answer tells whether the message was meant for the
    // collector and not whether it was stored.
    EXPECT_FALSE(nav.Handle(0, 0xF0010, nullptr, 0, "C:\\x.vob"));
    EXPECT_TRUE(nav.Handle(0, kNavVobu, nullptr, 8, "C:\\x.vob"));
    uint8_t shortRecord[4] = {};
    // Four bytes hold one word, where a VOBU message needs two and the end of stream four; both
    // are ignored instead of being read past their end.
    EXPECT_TRUE(nav.Handle(0, kNavVobu, shortRecord, 4, "C:\\x.vob"));
    EXPECT_TRUE(nav.Handle(0, kNavEndOfStream, shortRecord, 4, "C:\\x.vob"));
    Send(nav, kNavFirstAudioValue, {}, 9); // the list was never made
    // Sectors are 1 apart here, so the link back from the last kept VOBU is 0x80000001. Five more
    // entries than allowed are sent to both lists.
    for (uint32_t i = 0; i < kNavMaxVobus + 5; ++i) Send(nav, kNavVobu, {i, 45000});
    for (uint32_t i = 0; i < kNavMaxCells + 5; ++i) Send(nav, kNavCellBoundary);
    // The last VOBU kept is 50,399: the one after it was dropped.
    const std::vector<uint8_t> pack =
        Patched(nav, kNavMaxVobus - 1, kNavMaxVobus - 2, kNavMaxVobus, kNavMaxVobus);
    EXPECT_EQ(Be32(pack, 1345), 0x3FFFFFFFu);
    EXPECT_EQ(Be32(pack, 1349), 0x80000001u);
    // The value 9 sent above must not appear, because no first audio list was asked for.
    EXPECT_EQ(pack[1433], 0);
}

// Gives each test a folder of its own, a real VOB as source and the sectors of its navigation
// packs. The tests pass the source through a file stream and compare what is on disk after the
// stream is destroyed.
class NavigationFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stream counts its continuation files at the first "000" of the whole path, folders
        // included: the process id goes into the folder name as letters, so that no id (130005, say)
        // moves the counter out of the file name.
        std::string id;
        // Turns the process id into letters a to p, one for each 4 bits, lowest first: 26 is 0x1A
        // and gives "kb".
        for (uint32_t pid = uint32_t(::getpid()); pid != 0; pid /= 16) id += char('a' + pid % 16);
        folder_ =
            fs::temp_directory_path() /
            ("gildane-nav-" + id + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_EQ(folder_.string().find("000"), std::string::npos) << "the temporary folder names a counter";
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const fs::path vob = folder_ / "source.vob";
        // The same source for every test: made by ffmpeg once per run.
        int status = -1;
        std::string said;
        // 90 frames at 30000/1001 a second last 3.003 s, or 270270 ticks of 90 kHz, and a group of
        // 15 frames lasts 45045. The tests use both numbers, so a change of the frame count, rate
        // or group size must be carried over to them.
        outsidetool::MadeOnce("ffmpeg -v error -threads 1 -f lavfi -i testsrc=size=720x480:rate=30000/1001 "
                              "-frames:v 90 -c:v mpeg2video -g 15 -bf 2 -b:v 4M -maxrate 9M -bufsize 1835k "
                              "-threads 1 -slices 1 -bitexact -f dvd",
                              vob, &status, &said);
        ASSERT_EQ(status, 0) << "ffmpeg must be installed: " << said;
        std::ifstream in(vob, std::ios::binary);
        source_ = streamrest::ReadRest(in);
        ASSERT_EQ(source_.size() % kNavPackBytes, 0u);
        for (uint32_t s = 0; s < source_.size() / kNavPackBytes; ++s) {
            const uint8_t* p = source_.data() + size_t(s) * kNavPackBytes;
            // A navigation pack is known by two start codes: the system header, 00 00 01 BB, right
            // after the 14-byte pack header, and private stream 2, 00 00 01 BF, at byte 38.
            if (p[14] == 0 && p[15] == 0 && p[16] == 1 && p[17] == 0xBB && p[38] == 0 && p[39] == 0 &&
                p[40] == 1 && p[41] == 0xBF)
                navSectors_.push_back(s);
        }
        // The continuation test uses entries 0 to 3, so fewer than four would index past the end.
        ASSERT_GE(navSectors_.size(), 4u);
    }
    void TearDown() override { fs::remove_all(folder_); }
    // The stream is opened by a path on drive C, while the fixture itself reads the same file
    // through the host path in folder_.
    std::string PathOf(const std::string& name) const {
        return win32::HostPathToDriveC((folder_ / name).string());
    }
    std::vector<uint8_t> Contents(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return streamrest::ReadRest(in);
    }
    // Builds the same little-endian record as Send but passes it through the stream's own
    // aux_info, which must answer 0.
    static void Aux(bufstream* stream, uint32_t id, std::vector<uint32_t> words = {}, uint32_t value = 0) {
        std::vector<uint8_t> record(words.size() * 4);
        for (size_t w = 0; w < words.size(); ++w)
            for (int b = 0; b < 4; ++b) record[4 * w + b] = uint8_t(words[w] >> (8 * b));
        EXPECT_EQ(stream->aux_info(stream, value, id, record.empty() ? nullptr : record.data(),
                                   uint32_t(record.size())),
                  0);
    }
    // Writes packs [from, to) of the source through the stream, reporting each navigation pack
    // with its sector counted from the current file's first pack.
    void Write(bufstream* stream, uint32_t from, uint32_t to, uint32_t fileStart) {
        for (uint32_t s = from; s < to; ++s) {
            // The message goes out before its pack is written. In a continuation file fileStart is
            // the source sector at which that file begins, so its first pack counts as sector 0.
            for (uint32_t nav : navSectors_)
                if (nav == s) Aux(stream, kNavVobu, {s - fileStart, 45045});
            uint8_t* at = stream->reserve(stream, kNavPackBytes);
            ASSERT_NE(at, nullptr);
            std::memcpy(at, source_.data() + size_t(s) * kNavPackBytes, kNavPackBytes);
            stream->commit(stream, kNavPackBytes);
        }
    }
    // Reads the DSI fields of one pack with libdvdread. The cast removes const because the
    // reader's parameter is not const; the same holds for ReadPci.
    static dsi_t ReadDsi(const std::vector<uint8_t>& file, uint32_t sector) {
        dsi_t dsi{};
        navRead_DSI(&dsi,
                    const_cast<uint8_t*>(file.data()) + size_t(sector) * kNavPackBytes + DSI_START_BYTE);
        return dsi;
    }
    static pci_t ReadPci(const std::vector<uint8_t>& file, uint32_t sector) {
        pci_t pci{};
        // 0x2D is 45: the packet starts at byte 38, and its start code takes 4 bytes, its length 2
        // and its substream number 1.
        navRead_PCI(&pci, const_cast<uint8_t*>(file.data()) + size_t(sector) * kNavPackBytes + 0x2D);
        return pci;
    }

    fs::path folder_;
    std::vector<uint8_t> source_;
    // Filled by a scan from the front, so it is in ascending order and an index into it is also
    // the VOBU's number in the source.
    std::vector<uint32_t> navSectors_;
};

TEST_F(NavigationFileTest, ClosePatchesEveryNavigationPackThatLibdvdreadReadsBack) {
    bufstream* stream = bufstream_open_file(PathOf("VTS_01_1.VOB").c_str(), 0x20100, nullptr);
    ASSERT_NE(stream, nullptr);
    // Collection, the cell boundary and the audio list are announced before the first pack, so
    // that the VOBU messages sent by Write find them in place.
    Aux(stream, kNavCollect);
    Aux(stream, kNavCellBoundary);
    Aux(stream, kNavFirstAudio);
    const uint32_t packs = uint32_t(source_.size() / kNavPackBytes);
    Write(stream, 0, packs, 0);
    // One value for each VOBU, sent after all packs. As a sign flag and magnitude, -3 is read back
    // as 0x8003.
    for (size_t i = 0; i < navSectors_.size(); ++i) Aux(stream, kNavFirstAudioValue, {}, uint32_t(-3));
    Aux(stream, kNavSegmentEnd, {270270});
    // The nonzero first word asks for the sequence end time in the last pack, and the limit is the
    // number of packs. The two zeros leave the last end address and duration as they are.
    Aux(stream, kNavEndOfStream, {1, packs, 0, 0});
    // Destroying the stream closes the file and runs the patch, so the file must not be read
    // before this.
    stream->destroy(stream);
    const std::vector<uint8_t> file = Contents("VTS_01_1.VOB");
    ASSERT_EQ(file.size(), source_.size());
    const size_t last = navSectors_.size() - 1;
    for (size_t i = 0; i < navSectors_.size(); ++i) {
        SCOPED_TRACE(i);
        const uint32_t s = navSectors_[i];
        const dsi_t dsi = ReadDsi(file, s);
        const pci_t pci = ReadPci(file, s);
        EXPECT_EQ(uint32_t(dsi.vobu_sri.next_vobu),
                  i < last ? 0x80000000u + (navSectors_[i + 1] - s) : 0x3FFFFFFFu);
        EXPECT_EQ(uint32_t(dsi.vobu_sri.prev_vobu),
                  i > 0 ? 0x80000000u + (s - navSectors_[i - 1]) : 0x3FFFFFFFu);
        EXPECT_EQ(uint32_t(dsi.vobu_sri.next_video),
                  i < last ? 0x80000000u + (navSectors_[i + 1] - s) : 0xBFFFFFFFu);
        // fwda[18] is the 0.5 s entry: a VOBU of 45045 ticks reaches it by itself.
        EXPECT_EQ(uint32_t(dsi.vobu_sri.fwda[18]), 0x80000000u);
        // Two VOBUs of 45045 make 90090 ticks, just over the 90000 of one second, so the 1 s entry
        // is reached with the next VOBU.
        EXPECT_EQ(uint32_t(dsi.vobu_sri.fwda[17]),
                  i < last ? 0x80000000u + (navSectors_[i + 1] - s) : 0x3FFFFFFFu);
        // The backward search leaves out the VOBU itself, so the first one has nothing to point to
        // even for 0.5 s.
        EXPECT_EQ(uint32_t(dsi.vobu_sri.bwda[0]),
                  i > 0 ? 0x80000000u + (s - navSectors_[i - 1]) : 0x3FFFFFFFu);
        EXPECT_EQ(uint32_t(dsi.sml_pbi.vob_v_e_e_ptm), 270270u);
        EXPECT_EQ(uint32_t(dsi.synci.a_synca[0]), 0x8003u);
        // The VOBU end time is written into the last pack alone; the others keep the 0 that the
        // source had there.
        EXPECT_EQ(uint32_t(pci.pci_gi.vobu_e_ptm), i == last ? 270270u : 0u);
        EXPECT_EQ(uint32_t(pci.pci_gi.vobu_se_e_ptm), i == last ? 270270u : 0u)
            << "mode 2: the sequence end too";
    }
    // Only the navigation packs changed.
    for (uint32_t s = 0; s < file.size() / kNavPackBytes; ++s) {
        bool nav = false;
        for (uint32_t n : navSectors_) nav = nav || n == s;
        if (!nav) {
            EXPECT_EQ(std::memcmp(file.data() + size_t(s) * kNavPackBytes,
                                  source_.data() + size_t(s) * kNavPackBytes, kNavPackBytes),
                      0)
                << s;
        }
    }
}

TEST_F(NavigationFileTest, SwitchedOffPatchLeavesTheFileAsWritten) {
    bufstream* stream = bufstream_open_file(PathOf("plain.vob").c_str(), 0x20100, nullptr);
    ASSERT_NE(stream, nullptr);
    Aux(stream, kNavCollect);
    Write(stream, 0, uint32_t(source_.size() / kNavPackBytes), 0);
    Aux(stream, kNavSegmentEnd, {270270});
    // Sent after all the collecting messages, just before the stream is destroyed: the patch can
    // be called off until then, and the file equals the source byte for byte.
    Aux(stream, kNavNoPatch);
    stream->destroy(stream);
    EXPECT_EQ(Contents("plain.vob"), source_);
}

TEST_F(NavigationFileTest, ContinuationFilesCountSectorsFromTheirOwnStart) {
    bufstream* stream = bufstream_open_file(PathOf("VTS_01_1.VOB").c_str(), 0x20100, nullptr);
    ASSERT_NE(stream, nullptr);
    // Never split: "VTS_01_1.VOB" has no "000"; the counter goes before the extension.
    Aux(stream, kNavCollect);
    // Cuts right before the third navigation pack, so the first file holds VOBUs 0 and 1 and the
    // second one opens with a navigation pack.
    const uint32_t split = navSectors_[2];
    Write(stream, 0, split, 0);
    // Two VOBUs of 45045 end at 90090. Each file gets its own end time, which must be sent before
    // the split; the second one, 270270, goes on from the start of the whole stream and does not
    // begin again at 0.
    Aux(stream, kNavSegmentEnd, {90090});
    ASSERT_EQ(stream->split_file(stream), 0);
    const uint32_t packs = uint32_t(source_.size() / kNavPackBytes);
    Write(stream, split, packs, split);
    Aux(stream, kNavSegmentEnd, {270270});
    // A VOBU reported past the file's end stops that file's patch and nothing else.
    Aux(stream, kNavVobu, {packs + 50, 45045});
    // The first word is 0 here, so no sequence end time is asked for, and the limit is the largest
    // 32-bit number.
    Aux(stream, kNavEndOfStream, {0, 0xFFFFFFFF, 0, 0});
    stream->destroy(stream);
    const std::vector<uint8_t> first = Contents("VTS_01_1.VOB");
    // The counter 001 is placed between "VTS_01_1" and the extension.
    const std::vector<uint8_t> second = Contents("VTS_01_1001.VOB");
    ASSERT_EQ(first.size(), size_t(split) * kNavPackBytes);
    ASSERT_EQ(second.size(), size_t(packs - split) * kNavPackBytes);
    // VOBU 2 follows in the source but lies in the other file, so the link forward says none.
    EXPECT_EQ(uint32_t(ReadDsi(first, navSectors_[1]).vobu_sri.next_vobu), 0x3FFFFFFFu)
        << "the first file's last VOBU";
    EXPECT_EQ(uint32_t(ReadPci(first, navSectors_[1]).pci_gi.vobu_e_ptm), 90090u);
    EXPECT_EQ(uint32_t(ReadDsi(first, 0).sml_pbi.vob_v_e_e_ptm), 90090u);
    const dsi_t head = ReadDsi(second, 0);
    EXPECT_EQ(uint32_t(head.vobu_sri.prev_vobu), 0x3FFFFFFFu) << "links stay within their file";
    // Both sectors are counted from the split, so the distance is simply the gap between the third
    // and fourth navigation packs of the source.
    EXPECT_EQ(uint32_t(head.vobu_sri.next_vobu), 0x80000000u + (navSectors_[3] - split));
    EXPECT_EQ(uint32_t(head.sml_pbi.vob_v_e_e_ptm), 270270u);
    EXPECT_EQ(uint32_t(ReadPci(second, 0).pci_gi.vobu_se_e_ptm), 0u);
}

} // namespace
} // namespace gildane
