// VOB pack file writer: half-ring writes in release order, the flush at Close, sector-prefix slots, the
// split of a VOB set into pieces of 524,272 packs and the overflow texts of each kind of VOB.
#include <gtest/gtest.h>

#include <bitset>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/VobPackWriter.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// Drive T: on a temporary folder; the VOB files go to its top.
class VobPackWriterTest : public filespectest::FileSpecDrive {
protected:
    void SetUp() override {
        FileSpecDrive::SetUp();
        folder_ = Host();
    }
    // The log is closed and the channels are cleared before the base class takes the drive down,
    // so that one test's debug settings do not reach the next.
    void TearDown() override {
        CloseDebugLog();
        SetDebugChannels({});
        FileSpecDrive::TearDown();
    }
    static std::string WinPath(const std::string& name) { return "T:\\" + name; }
    // A missing file gives the largest possible value, so it cannot be mistaken for an empty one
    // in a comparison with 0.
    std::uintmax_t SizeOf(const std::string& name) const {
        std::error_code error;
        const auto size = std::filesystem::file_size(folder_ / name, error);
        return error ? static_cast<std::uintmax_t>(-1) : size;
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(folder_ / name); }
    std::vector<uint8_t> Bytes(const std::string& name) const {
        std::ifstream in(folder_ / name, std::ios::binary);
        return streamrest::ReadRest(in);
    }
    // Fills a pack with its index, so that the file shows which pack went where.
    static void FillPack(const PackSlot& slot) {
        // The value goes up by one every 256 bytes: pack 5 starts with 5 and ends with 12. Both
        // ends of a pack can thus be checked, and the cast keeps the low eight bits of large
        // indexes.
        for (uint32_t i = 0; i < 2048; ++i) slot.pack[i] = static_cast<uint8_t>(slot.index + i / 256);
    }
    static void WriteOne(VobPackWriter& writer) {
        PackSlot slot = writer.AcquireSlot();
        FillPack(slot);
        writer.ReleaseSlot(slot);
    }
    // Gives the error code, a space and the message for a KV_X, or "no error"; other exceptions
    // pass through.
    static std::string ErrorText(const std::function<void()>& run) {
        try {
            run();
        } catch (const KV_X& error) {
            return std::to_string(error.GetError()) + " " + error.what();
        }
        return "no error";
    }

    std::filesystem::path folder_;
};

TEST_F(VobPackWriterTest, SixteenPacksGoOutTogetherAndTheRestAtClose) {
    VobPackWriter writer(false);
    writer.Open(WinPath("VTS_01_1.VOB"));
    for (uint32_t i = 0; i < 20; ++i) {
        WriteOne(writer);
        // Nothing reaches the file until the sixteenth pack, i = 15, completes half of the ring;
        // then 32768 bytes go out at once. Packs 16 to 19 do not fill the next half and wait for
        // Close.
        EXPECT_EQ(SizeOf("VTS_01_1.VOB"), i < 15 ? 0u : 16u * 2048u) << "after pack " << i;
    }
    writer.Close();
    const std::vector<uint8_t> bytes = Bytes("VTS_01_1.VOB");
    ASSERT_EQ(bytes.size(), 20u * 2048u);
    for (uint32_t p = 0; p < 20; ++p) {
        EXPECT_EQ(bytes[p * 2048], p);
        // Offset 2047 lies in the eighth run of 256 bytes, so FillPack put p + 7 there.
        EXPECT_EQ(bytes[p * 2048 + 2047], p + 7);
    }
}

TEST_F(VobPackWriterTest, ChannelFortySevenShowsOneHalfWriteAndFourSingleWrites) {
    std::bitset<kDebugChannelCount> channels;
    channels.set(47);
    SetDebugChannels(channels);
    // The channel is switched on and the log opened before the writer is made, and the writer's
    // scope ends before the log is closed, so the lines of its writes all fall between.
    OpenDebugLog("T:\\");
    {
        VobPackWriter writer(false);
        writer.Open(WinPath("VTS_01_1.VOB"));
        for (int i = 0; i < 20; ++i) WriteOne(writer);
        writer.Close();
    }
    CloseDebugLog();
    std::ifstream in(folder_ / "debug.log", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    const std::regex line(R"((primaryWrite|flushWrite): (\d+), total = (\d+)\r?\n)");
    std::vector<std::string> kinds;
    std::vector<uint64_t> totals;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        kinds.push_back((*it)[1].str() + " " + (*it)[2].str());
        totals.push_back(std::stoull((*it)[3].str()));
    }
    // 20 packs make one write of 16 * 2048 = 32768 bytes and then, at Close, a separate write for
    // each of the four left over.
    EXPECT_EQ(kinds, (std::vector<std::string>{"primaryWrite 32768", "flushWrite 2048", "flushWrite 2048",
                                               "flushWrite 2048", "flushWrite 2048"}));
    ASSERT_EQ(totals.size(), 5u);
    // The totals are compared only with one another: each flushed pack adds 2048 to the one
    // before.
    for (std::size_t i = 1; i < totals.size(); ++i) EXPECT_EQ(totals[i], totals[i - 1] + 2048);
}

TEST_F(VobPackWriterTest, ASlotReleasedLateHoldsBackItsHalf) {
    VobPackWriter writer(false);
    writer.Open(WinPath("VTS_01_1.VOB"));
    std::vector<PackSlot> slots;
    for (int i = 0; i < 16; ++i) {
        slots.push_back(writer.AcquireSlot());
        FillPack(slots.back());
    }
    for (int i = 0; i < 16; ++i)
        if (i != 2) writer.ReleaseSlot(slots[i]);
    // Fifteen of sixteen packs are complete, but the half goes out as one write and has to wait
    // for pack 2. Releasing that one triggers the write, and the file is still in the order of
    // acquisition.
    EXPECT_EQ(SizeOf("VTS_01_1.VOB"), 0u);
    writer.ReleaseSlot(slots[2]);
    EXPECT_EQ(SizeOf("VTS_01_1.VOB"), 16u * 2048u);
    writer.Close();
    const std::vector<uint8_t> bytes = Bytes("VTS_01_1.VOB");
    for (uint32_t p = 0; p < 16; ++p) EXPECT_EQ(bytes[p * 2048], p);
}

TEST_F(VobPackWriterTest, CloseAndDestructionStopAtAPackNotReleased) {
    {
        VobPackWriter writer(false);
        writer.Open(WinPath("VTS_01_0.VOB"));
        for (int i = 0; i < 3; ++i) WriteOne(writer);
        PackSlot held = writer.AcquireSlot();
        FillPack(held);
        // Leaving the scope without Close still writes the packs before the held one. The held
        // pack and this later one stay out, since the file can have no hole: 3 packs, not 5.
        WriteOne(writer); // completed, but behind the held one
        (void)held;
    }
    EXPECT_EQ(SizeOf("VTS_01_0.VOB"), 3u * 2048u);
}

TEST_F(VobPackWriterTest, PrefixedSlotsAreSixBytesLongerAndSplitByPacks) {
    // The second argument limits a file to 4 packs. The limit counts packs, not bytes, so the
    // 6-byte prefixes do not make the split come earlier.
    VobPackWriter writer(true, 4);
    EXPECT_EQ(writer.SlotSize(), 2054u);
    writer.Open(WinPath("VTS_02_1.VOB"));
    for (uint32_t i = 0; i < 5; ++i) {
        PackSlot slot = writer.AcquireSlot();
        ASSERT_NE(slot.prefix, nullptr);
        EXPECT_EQ(slot.pack, slot.prefix + 6);
        for (int b = 0; b < 6; ++b) slot.prefix[b] = static_cast<uint8_t>(0xC0 + b);
        FillPack(slot);
        writer.ReleaseSlot(slot);
    }
    writer.Close();
    EXPECT_EQ(SizeOf("VTS_02_1.VOB"), 4u * 2054u);
    EXPECT_EQ(SizeOf("VTS_02_2.VOB"), 1u * 2054u);
    const std::vector<uint8_t> first = Bytes("VTS_02_1.VOB");
    // The fourth slot starts at 2054 * 3 = 6162: its prefix bytes run from 0xC0 to 0xC5, then the
    // pack begins with its index 3.
    EXPECT_EQ(first[2054 * 3 + 0], 0xC0);
    EXPECT_EQ(first[2054 * 3 + 5], 0xC5);
    EXPECT_EQ(first[2054 * 3 + 6], 3);
    // The index runs on across files: the first pack of the second file is 4, not 0. Offset 6
    // skips the prefix.
    EXPECT_EQ(Bytes("VTS_02_2.VOB")[6], 4);
}

TEST_F(VobPackWriterTest, AFullFileOpensTheNextPieceOnlyWhenAnotherPackComes) {
    VobPackWriter writer(false);
    writer.Open(WinPath("VTS_01_1.VOB"));
    PackSlot probe = writer.AcquireSlot();
    FillPack(probe);
    writer.ReleaseSlot(probe);
    // The limit of 524272 packs is 32767 halves of 16, so the last half goes out with its final
    // release and the file reaches full size before Close.
    for (uint32_t i = 1; i < kVobFilePacks; ++i) writer.ReleaseSlot(writer.AcquireSlot());
    EXPECT_EQ(SizeOf("VTS_01_1.VOB"), uint64_t{524272} * 2048);
    EXPECT_FALSE(Exists("VTS_01_2.VOB"));
    WriteOne(writer);
    writer.Close();
    EXPECT_EQ(SizeOf("VTS_01_1.VOB"), uint64_t{524272} * 2048);
    EXPECT_EQ(SizeOf("VTS_01_2.VOB"), 2048u);
    // The index of this pack is 524272, or 0x7FFF0, so its first byte is the low eight bits, 0xF0.
    EXPECT_EQ(Bytes("VTS_01_2.VOB")[0], static_cast<uint8_t>(524272));
}

struct OverflowCase {
    const char* name;
    const char* text;
};

TEST_F(VobPackWriterTest, OverflowOfEachKindOfVobNamesIt) {
    const OverflowCase cases[] = {
        {"VIDEO_TS.VOB", "-1 To much matterial in Video Manager Menu."},
        {"VTS_03_0.VOB", "-1 To much matterial in Video Title Set Menu."},
        {"VTS_03_9.VOB", "-1 To much matterial in Video Title Set Title."},
        {"VTS_03_X.VOB", "-1 Unexpected error while writing DVD data."},
    };
    // The first two packs fill the file. The third does not complete a half, so it is first
    // written at Close, and that is where the overflow shows. None of these names has a next
    // piece: menus do not split, and 9 is the last digit.
    for (const OverflowCase& c : cases) {
        VobPackWriter writer(false, 2);
        writer.Open(WinPath(c.name));
        WriteOne(writer);
        WriteOne(writer);
        WriteOne(writer);
        EXPECT_EQ(ErrorText([&] { writer.Close(); }), c.text) << c.name;
        // The packs that fitted stay in the file; the failure does not take them back.
        EXPECT_EQ(SizeOf(c.name), 2u * 2048u) << c.name;
    }
    // Four entries, one for each case: no overflow left a further piece behind.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()),
        4);
}

TEST_F(VobPackWriterTest, ATitleSetFillsItsPiecesInOrder) {
    VobPackWriter writer(false, 1);
    writer.Open(WinPath("VTS_07_1.VOB"));
    // Nine packs at one a file use up pieces 1 to 9 exactly. A full last piece is no error as long
    // as no further pack comes.
    for (int i = 0; i < 9; ++i) WriteOne(writer);
    EXPECT_EQ(ErrorText([&] { writer.Close(); }), "no error");
    for (char m = '1'; m <= '9'; ++m) EXPECT_EQ(SizeOf(std::string("VTS_07_") + m + ".VOB"), 2048u) << m;
    VobPackWriter more(false, 1);
    // Starting at 8 leaves room for two pieces only, so the third pack overflows after the ninth
    // file is filled.
    more.Open(WinPath("VTS_08_8.VOB"));
    for (int i = 0; i < 3; ++i) WriteOne(more);
    EXPECT_EQ(ErrorText([&] { more.Close(); }), "-1 To much matterial in Video Title Set Title.");
    EXPECT_EQ(SizeOf("VTS_08_9.VOB"), 2048u);
}

TEST_F(VobPackWriterTest, OpenAndRingFailuresAreEngineErrors) {
    const std::string missing = WinPath("no_such_folder\\VTS_01_1.VOB");
    VobPackWriter writer(false);
    EXPECT_EQ(ErrorText([&] { writer.Open(missing); }), "-1 Could not open file.  File Name = " + missing);

    VobPackWriter ring(false);
    ring.Open(WinPath("VTS_01_1.VOB"));
    // The ring has two halves of 16 slots. With all 32 taken and none released, the next request
    // raises an error instead of waiting.
    for (int i = 0; i < 32; ++i) (void)ring.AcquireSlot();
    EXPECT_NE(ErrorText([&] { (void)ring.AcquireSlot(); }), "no error");
}

} // namespace
