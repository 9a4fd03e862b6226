// Tests of the on-demand VOB stream of a domain: its bytes against the packers run pack by pack, reads
// in pieces, seeks both ways, sector headers, padding packs for kinds no packer fills, the file names.
#include "dvd/build/WriterStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dvd/build/BuildDebugSettings.h"
#include "dvd/build/BuildLogs.h"
#include "dvd/build/DataPacker.h"
#include "dvd/build/MuxDriver.h"
#include "dvd/build/NavPacker.h"
#include "dvd/build/NavSyncTracker.h"
#include "dvd/build/PackIterators.h"
#include "dvd/build/PackList.h"
#include "dvd/build/PackPlanners.h"
#include "dvd/build/VIDEOTSLayout.h"
#include "dvd/build/VOBUIterator.h"
#include "dvd/build/VideoTSWriter.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/build/tests/PackerTestReader.h"
#include "dvd/build/tests/PlannerTestVOB.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/system/tests/FolderListing.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using packertest::MemoryReader;
using packtest::FixedChunkPlan;
using plannertest::EvenUnits;
using plannertest::HandUnit;
using plannertest::PlannerVOB;

// At 27,000,000 ticks a second one frame lasts 864,000 ticks, or 32 ms. The 300 frames thus take
// 9.6 seconds and fit into the ten one-second VOBUs, and their payload is 230,400 bytes.
constexpr uint32_t kWsFrame = 768;
constexpr int64_t kWsFrameTicks = 864000;
constexpr int64_t kWsSecond = 27000000;
constexpr int kWsFrames = 300;

std::vector<uint8_t> WsPayload() {
    std::vector<uint8_t> bytes(size_t{kWsFrames} * kWsFrame);
    // The factor 7 alone would repeat every 256 bytes. The slow i / 251 term shifts each
    // repetition, so data taken from an offset 256 bytes off does not match.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

// Hands every list a memory reader over the same payload, brought to the asked offset; NAV lists get
// none. Counts the readers opened.
class WsOpener : public PackSourceOpener {
public:
    WsOpener(std::vector<uint8_t> bytes, int* opens) : bytes_(std::move(bytes)), opens_(opens) {}
    std::unique_ptr<StreamSourceReader> Open(const PackList& list, uint64_t byteOffset) override {
        // Leaving before the counter is raised keeps NAV lists out of the number of opened
        // readers.
        if (list.Key().kind == kStreamNAV) return nullptr;
        if (opens_ != nullptr) ++*opens_;
        auto reader = std::make_unique<MemoryReader>(bytes_);
        // The reader is brought to the offset by reading and discarding that many bytes, so its
        // next read delivers the payload from byteOffset on.
        std::vector<uint8_t> skipped(byteOffset);
        if (byteOffset > 0) {
            EXPECT_EQ(reader->ReadPayload(skipped.data(), uint32_t(byteOffset)), 0);
        }
        return reader;
    }

private:
    std::vector<uint8_t> bytes_;
    int* opens_;
};

// The domain packed pack by pack, straight through the packers.
std::vector<uint8_t> WsReference(VOBSNode& set) {
    // The expected bytes come from a fresh reader and a plain run over the set, without the stream
    // class under test. The observer is called for every pack with its sector number, as part of
    // producing the reference.
    MemoryReader reader(WsPayload());
    return packertest::PackStraight(
        set, reader, [](TitlePackIterator& packs, uint32_t lbn) { NavSyncObserver::OnPack(packs, lbn); });
}

// Ten one-second VOBUs of NAV and AC-3 packs, multiplexed.
void WsFillTitles(PlannerVOB& p) {
    // This id is the number that the build log test later looks for in the "Writing VOB:" line.
    p.vob.SetVOBID(1);
    p.AddStream(kStreamNAV, 0, EvenUnits(10, kNavAccessUnitBytes, kWsSecond));
    p.AddStream(kStreamAC3, 0, EvenUnits(kWsFrames, kWsFrame, kWsFrameTicks));
    // Multiplexing comes last because it works on the set as filled so far; both streams have to
    // be in the VOB by then.
    MultiplexTitleSet(p.set, Tickler(), true);
}

// The titles above as the titles of title set 1 of a volume.
class WriterStreamTest : public ::testing::Test {
protected:
    WriterStreamTest() : p(volume.AppendTitleSet("a").Title().vobs, 10, kWsSecond) { WsFillTitles(p); }

    std::vector<uint8_t> Reference() { return WsReference(p.set); }

    // Every call builds a new stream with its own iterator and opener over the shared set, so one
    // test can compare several streams that do not disturb each other's position.
    std::unique_ptr<dvd_writer_rt_stream> Open(const WriterStreamSetup& setup = {}, int* opens = nullptr) {
        return std::make_unique<dvd_writer_rt_stream>(std::make_unique<TitlePackIterator>(p.set),
                                                      std::make_unique<WsOpener>(WsPayload(), opens), setup);
    }

    // The result is cut to the count that was read, so a short read shows up as a shorter vector.
    // The end of the stream has to come back with code 0, not as an error.
    static std::vector<uint8_t> ReadBytes(rt_stream& stream, uint32_t n) {
        std::vector<uint8_t> bytes(n);
        uint32_t got = 0;
        EXPECT_EQ(stream.Read(bytes.data(), n, &got), 0);
        bytes.resize(got);
        return bytes;
    }

    // The volume must be declared before p: members are constructed in declaration order, and p is
    // built on the VOB set of a title set that the volume appends in the constructor's
    // initializer.
    CVolumeNode volume;
    PlannerVOB p;
};

TEST_F(WriterStreamTest, ReadsInPiecesOfAnySizeGiveThePackedDomainAndAShortCountAtTheEnd) {
    const std::vector<uint8_t> reference = Reference();
    ASSERT_GT(reference.size(), 40u * 2048);
    // The sizes cover a whole sector, two sectors, pieces that cross sector borders (1000 and 7 do
    // not divide 2048) and one that spans dozens of sectors.
    for (uint32_t piece : {2048u, 1000u, 4096u, 7u, 100000u}) {
        SCOPED_TRACE("piece " + std::to_string(piece));
        auto stream = Open();
        std::vector<uint8_t> all;
        for (;;) {
            std::vector<uint8_t> bytes = ReadBytes(*stream, piece);
            all.insert(all.end(), bytes.begin(), bytes.end());
            // A piece shorter than asked for marks the end. The domain is a whole number of
            // sectors, so with 2048-byte pieces the loop ends on an empty read.
            if (bytes.size() < piece) break;
        }
        EXPECT_EQ(all, reference);
        EXPECT_EQ(stream->GetReadPos(), int64_t(reference.size()));
        EXPECT_TRUE(ReadBytes(*stream, piece).empty());
    }
}

TEST_F(WriterStreamTest, SeeksBackwardAndFarForwardGiveTheSameBytesAsTheFirstPass) {
    const std::vector<uint8_t> reference = Reference();
    int opens = 0;
    auto stream = Open({}, &opens);
    // This read leaves the position at byte 20,480, which makes the first seek below, to 0, a
    // backward one.
    EXPECT_EQ(ReadBytes(*stream, 10 * 2048),
              std::vector<uint8_t>(reference.begin(), reference.begin() + 10 * 2048));
    struct Seek {
        int64_t at;
        uint32_t length;
    };
    // Backward to 0 and into a sector; forward by more than 32 sectors (packs passed over) and by less.
    for (const Seek& seek : {Seek{0, 3000}, Seek{5 * 2048 + 17, 5000}, Seek{80 * 2048 + 100, 3000},
                             Seek{82 * 2048, 2048}, Seek{2048, 2048}}) {
        SCOPED_TRACE("seek " + std::to_string(seek.at));
        // Traced from there: back to 0, ending at 3,000; on to 10,257, ending at 15,257; a jump of
        // about 72 sectors to 163,940, ending at 166,940; a step of less than one sector to
        // 167,936; and back to 2,048.
        ASSERT_EQ(stream->SetReadPos(seek.at), 0);
        EXPECT_EQ(stream->GetReadPos(), seek.at);
        EXPECT_EQ(
            ReadBytes(*stream, seek.length),
            std::vector<uint8_t>(reference.begin() + seek.at, reference.begin() + seek.at + seek.length));
    }
    // Past the end: nothing more to read.
    ASSERT_EQ(stream->SetReadPos(int64_t(reference.size()) + 4 * 2048), 0);
    EXPECT_TRUE(ReadBytes(*stream, 10).empty());
    // Four matches one opening for the first pass, one for each of the two backward seeks and one
    // for the far jump. It is a lower bound, so further openings do not fail the test.
    EXPECT_GE(opens, 4);
}

TEST_F(WriterStreamTest, CopyToHandsTheSameBytesToAnotherStream) {
    const std::vector<uint8_t> reference = Reference();
    class Sink : public rt_stream {
    public:
        int32_t GetError() override { return 0; }
        // The bytes are kept and reported as written even when the call then returns -7, so a
        // caller that counts correctly has to include the piece that failed.
        int32_t Write(const void* buf, uint32_t n, uint32_t* written) override {
            const auto* b = static_cast<const uint8_t*>(buf);
            bytes.insert(bytes.end(), b, b + n);
            *written = n;
            return bytes.size() > limit ? -7 : 0;
        }
        std::vector<uint8_t> bytes;
        // The default can't be exceeded, so a sink fails only after a test lowers its limit.
        size_t limit = SIZE_MAX;
    };
    auto stream = Open();
    Sink sink;
    uint32_t copied = 0;
    // Asking for 5,000 bytes more than there are is no error: the copy ends at the end of the
    // stream and reports the true size.
    EXPECT_EQ(stream->CopyTo(&sink, uint32_t(reference.size() + 5000), &copied), 0);
    EXPECT_EQ(copied, reference.size());
    EXPECT_EQ(sink.bytes, reference);

    auto failing = Open();
    Sink full;
    full.limit = 3000;
    // The sink's own code has to come through unchanged. The count includes the write that crossed
    // the 3,000-byte limit, because the sink took those bytes before it failed.
    EXPECT_EQ(failing->CopyTo(&full, 10000, &copied), -7);
    EXPECT_EQ(copied, full.bytes.size());
}

TEST_F(WriterStreamTest, HeadersPutSixBytesFromTheDomainInFrontOfEveryPack) {
    const std::vector<uint8_t> reference = Reference();
    CVTSNode node;
    node.Copyrighted = true;
    node.IsCSSEnabled = true;
    node.CGMS = 2;
    WriterStreamSetup setup;
    setup.headers = true;
    setup.header.Prepare(true, node, 1, true);
    auto stream = Open(setup);
    // A headered sector is the 2,048-byte pack plus the six header bytes, and positions and
    // lengths of this stream count in those 2,054-byte units.
    EXPECT_EQ(stream->SectorSize(), 2054u);
    const size_t sectors = reference.size() / 2048;
    // The request goes 100 bytes past the end, so the size check also catches a stream that runs
    // on too long.
    const std::vector<uint8_t> all = ReadBytes(*stream, uint32_t(sectors * 2054 + 100));
    ASSERT_EQ(all.size(), sectors * 2054);
    for (size_t i = 0; i < sectors; ++i) {
        SCOPED_TRACE("sector " + std::to_string(i));
        // Copyrighted, CGMS 2, CSS; title set 1; no sector of this plan is marked.
        const std::array<uint8_t, 6> header{0xA8, 0x01, 0, 0, 0, 0};
        ASSERT_EQ(0, std::memcmp(all.data() + i * 2054, header.data(), 6));
        ASSERT_EQ(0, std::memcmp(all.data() + i * 2054 + 6, reference.data() + i * 2048, 2048));
    }
    // The same domain without the request reads plain packs.
    auto plain = Open();
    EXPECT_EQ(ReadBytes(*plain, uint32_t(reference.size())), reference);
}

TEST_F(WriterStreamTest, FileNamesOpenTheirDomainsAtTheirPieces) {
    const std::vector<uint8_t> reference = Reference();
    auto open = [&](const char* name) {
        // Each name gets its own opener, since the stream takes ownership of it.
        return OpenVIDEOTSStream(volume, name, true, std::make_unique<WsOpener>(WsPayload(), nullptr));
    };
    CountedPtr<rt_stream> first = open("VTS_01_1.VOB");
    // The cast tells which kind of stream answers a name: VOB names must lead to the writer
    // stream, while the names further down must not.
    ASSERT_NE(dynamic_cast<dvd_writer_rt_stream*>(first.Get()), nullptr);
    // Not encrypted: the header request gives plain packs.
    EXPECT_EQ(ReadBytes(*first, uint32_t(reference.size() + 10)), reference);
    // The second piece starts 524,272 sectors in: past this domain's end.
    CountedPtr<rt_stream> second = open("VTS_01_2.VOB");
    // A piece beyond the end of the domain is an empty stream rather than a failure. The start of
    // that piece, 524,272 sectors, is 1,073,709,056 bytes, 16 sectors short of 1 GiB.
    EXPECT_TRUE(ReadBytes(*second, 100).empty());
    // The menus of title set 1 and the manager's menus hold no pack.
    EXPECT_TRUE(ReadBytes(*open("VTS_01_0.VOB"), 100).empty());
    EXPECT_TRUE(ReadBytes(*open("VIDEO_TS.VOB"), 100).empty());
    // Information files and audio names go to the navigation stream.
    for (const char* name : {"VTS_01_0.IFO", "ATS_01_1.AOB", "VIDEO_TS.BUP"}) {
        SCOPED_TRACE(name);
        CountedPtr<rt_stream> stream = open(name);
        EXPECT_EQ(dynamic_cast<dvd_writer_rt_stream*>(stream.Get()), nullptr);
    }
    // A title set the volume does not have, and a bad domain kind.
    EXPECT_EQ(plannertest::ErrorText([&] { open("VTS_02_1.VOB"); }), "No such domain for the writer stream.");
    // Title set 1 exists here, so it is the kind 5 alone that gets refused, with the same text as
    // an unknown title set.
    EXPECT_EQ(plannertest::ErrorText([&] { OpenDomainStream(volume, 5, 1, false); }),
              "No such domain for the writer stream.");
}

TEST_F(WriterStreamTest, ATitleSetsFilesCarryTheNumberTheLayoutGaveIt) {
    // The volume holds "a" (with the titles), then "0"; a fresh layout numbers them in name order, so
    // "0" is title set 1 and the titles are VTS_02's.
    volume.AppendTitleSet("0");
    volume.Layout().GetOrCreate("a");
    volume.Layout().GetOrCreate("0");
    // The numbers come from this step, after both names are known to the layout. "0" sorts before
    // "a", so the set appended first ends up as number 2.
    volume.Layout().Compute(0, 0, false, 0);
    // Guards the rest of the test: the lookup by number has to follow the layout and no longer the
    // order of appending.
    ASSERT_EQ(volume.FindTitleSetByNumber(2).Name(), "a");
    const std::vector<uint8_t> reference = Reference();
    auto open = [&](const char* name) {
        return OpenVIDEOTSStream(volume, name, false, std::make_unique<WsOpener>(WsPayload(), nullptr));
    };
    EXPECT_EQ(ReadBytes(*open("VTS_02_1.VOB"), uint32_t(reference.size() + 10)), reference);
    // Title set 1 is now "0", which exists but holds no packs, so its file is empty. Number 3
    // belongs to no title set and is an error instead.
    EXPECT_TRUE(ReadBytes(*open("VTS_01_1.VOB"), 100).empty());
    EXPECT_EQ(plannertest::ErrorText([&] { open("VTS_03_1.VOB"); }), "No such domain for the writer stream.");
}

TEST_F(WriterStreamTest, ASourceIdTheVolumeDoesNotKnowStopsTheRead) {
    PackList& ac3 = *p.vob.FindPackList({kStreamAC3, 0});
    // AUs() gives only const access, so the cast is needed to plant an id for which the volume has
    // no source.
    const_cast<AUList&>(ac3.AUs()).SetSource(4242);
    // No opener is passed, so the id has to be resolved through the volume, and that lookup is
    // what fails.
    CountedPtr<rt_stream> stream = OpenDomainStream(volume, kWriterTitleSetTitles, 1, false);
    std::vector<uint8_t> bytes(20 * 2048);
    uint32_t got = 0;
    int32_t code = 0;
    // Reading sector by sector lets packs ahead of the first AC-3 pack come through before the
    // error. The loop ends on an error code, a full buffer or an empty read, so it can't run
    // forever.
    while (code == 0 && got < bytes.size()) {
        uint32_t piece = 0;
        code = stream->Read(bytes.data() + got, 2048, &piece);
        got += piece;
        if (piece == 0) break;
    }
    EXPECT_EQ(code, -1);
    // The exception behind the code is kept with its text.
    const auto* writer = static_cast<dvd_writer_rt_stream*>(stream.Get());
    // This has to stop the test when it fails, because std::rethrow_exception must not be given a
    // null pointer.
    ASSERT_TRUE(writer->Failure());
    try {
        std::rethrow_exception(writer->Failure());
    } catch (const KV_X& e) {
        EXPECT_STREQ(
            e.what(),
            "ERROR: Unable to find referenced track accessor.\n  Probable code error or bad Dravel\n");
    }
    // The stream is usable again from the start.
    EXPECT_EQ(stream->SetReadPos(0), 0);
    // Going back to the start also clears the kept exception, so a later look at Failure() can't
    // report an error from before the seek.
    EXPECT_FALSE(writer->Failure());
}

// A node of a given kind for the header rules.
class WsDomainNode : public CDomainNode {
public:
    // Taking the kind as an argument lets the tests set it directly, without a volume around the
    // node. The overrides below are fixed answers that make the abstract base usable.
    explicit WsDomainNode(int32_t kind) : CDomainNode(kind) {}
    // The header test passes 4 as its title set number, so the 4 in its expected bytes can't have
    // come from this 1.
    int32_t TitleSetNumber() const override { return 1; }
    std::string IFOFileName() const override { return "VTS_01_0.IFO"; }
    std::string BUPFileName() const override { return "VTS_01_0.BUP"; }
    std::string VOBFileName(int32_t) const override { return "VTS_01_1.VOB"; }
    void AddDirectoryEntries(Image::DirEntry&, StructureEstimator*) override {}
    void AddImageAdditions(Image::ImageAdditions&) override {}
};

TEST(WriterStreamHeader, ByteZeroTakesThreeCGMSBitsCSSAndTheKindThreeBit) {
    struct Case {
        bool copyrighted;
        bool css;
        uint8_t cgms;
        int32_t kind;
        std::array<uint8_t, 6> bytes; // unmarked
    };
    const Case cases[] = {
        {false, true, 7, 3, {0, 0, 0, 0, 0, 0}},
        {true, false, 2, 2, {0xA0, 0, 0, 0, 0, 0}},
        {true, true, 2, 2, {0xA8, 4, 0, 0, 0, 0}},
        {true, false, 5, 2, {0x90, 0, 0, 0, 0, 0}}, // bit 6 of the CGMS is the mark's: clear unmarked
        {true, true, 3, 3, {0xB9, 4, 0, 0, 0, 0}},
        {true, false, 0, 3, {0x81, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cgms) + " kind " + std::to_string(c.kind));
        WsDomainNode node(c.kind);
        node.Copyrighted = c.copyrighted;
        node.IsCSSEnabled = c.css;
        node.CGMS = c.cgms;
        VideoTSSectorHeader header;
        // One prepared header serves both stamps below, so the mark belongs to the individual
        // sector and not to the preparation.
        header.PrepareForStream(true, node, 4);
        std::array<uint8_t, 6> stamped{};
        header.Stamp(stamped.data(), false);
        EXPECT_EQ(stamped, c.bytes);
        header.Stamp(stamped.data(), true);
        // The mark adds 0x40 even to the first case, whose header is otherwise all zero.
        EXPECT_EQ(stamped[0], c.bytes[0] | 0x40);
        VideoTSSectorHeader plain;
        plain.PrepareForStream(false, node, 4);
        EXPECT_FALSE(plain.Active());
    }
}

// Readers over the payload that ask for their packs to be marked.
class WsMarkingOpener : public PackSourceOpener {
public:
    // Only the answer to MarksSectors differs from the plain memory reader; the inherited
    // constructors take the same payload.
    class Reader : public MemoryReader {
    public:
        using MemoryReader::MemoryReader;
        bool MarksSectors() override { return true; }
    };
    // The offset is ignored and every reader begins at the start of the payload. That is enough
    // for a test that reads once from the front and checks headers and flags, not the audio data.
    std::unique_ptr<StreamSourceReader> Open(const PackList& list, uint64_t) override {
        if (list.Key().kind == kStreamNAV) return nullptr;
        return std::make_unique<Reader>(WsPayload());
    }
};

TEST_F(WriterStreamTest, MarkModeTwoMarksThePacksWhoseSourceAsksButNoNAVPack) {
    WsDomainNode node(kVideoTSMarkMode2Kind);
    node.Copyrighted = true;
    WriterStreamSetup setup;
    setup.headers = true;
    // The header is prepared from the node and the mark mode is set separately; the stream gets
    // both through the same setup.
    setup.header.PrepareForStream(true, node, 1);
    setup.markMode = 2;
    dvd_writer_rt_stream stream(std::make_unique<TitlePackIterator>(p.set),
                                std::make_unique<WsMarkingOpener>(), setup);
    // The reference serves only as a count of sectors here. Its bytes can't be compared directly,
    // because marking changes the scrambling bits inside the AC-3 packs.
    const size_t sectors = Reference().size() / 2048;
    const std::vector<uint8_t> all = ReadBytes(stream, uint32_t(sectors * 2054));
    ASSERT_EQ(all.size(), sectors * 2054);
    size_t nav = 0;
    for (size_t i = 0; i < sectors; ++i) {
        SCOPED_TRACE("sector " + std::to_string(i));
        const uint8_t* sector = all.data() + i * 2054;
        // The offset skips the six header bytes and the 14-byte pack header, then takes the fourth
        // byte of the start code 00 00 01 BB.
        const bool isNav = sector[6 + 14 + 3] == 0xBB; // the system header follows a NAV pack's header
        nav += isNav ? 1 : 0;
        EXPECT_EQ(sector[0], isNav ? 0x81 : 0xC1);
        // AC-3 packs: PES scrambling control (bits 5-4 after the PES length) holds the mark value 2.
        if (!isNav) {
            EXPECT_EQ((sector[6 + 14 + 6] >> 4) & 3, 2);
        }
    }
    // One NAV pack for each of the ten one-second VOBUs; the count also shows that the NAV branch
    // above was really taken.
    EXPECT_EQ(nav, 10u);
}

// The same title set written as a VIDEO_TS folder on drive T:, records laid out as they stand.
class WriterFolder : public filespectest::FileSpecDrive {
protected:
    WriterFolder() : p(volume.AppendTitleSet("a").Title().vobs, 10, kWsSecond) { WsFillTitles(p); }
    void SetUp() override {
        // The base class sets up the drive first; the folders below are then made under its host
        // directory.
        FileSpecDrive::SetUp();
        // The folder is made by hand, because these tests set the base folder directly and do not
        // call SetupFolders.
        std::filesystem::create_directories(Host() / "out" / "VIDEO_TS");
        volume.SetBaseFolder("T:\\out");
        // An empty volume name makes the output path T:\out\VIDEO_TS, the folder just created; the
        // default name would add DVDVolume in between.
        volume.SetVolumeName("");
        // The manager's record and the title set's record both need their layout before a test
        // writes or streams the information files.
        volume.Manager().Info().Layout(0, nullptr);
        volume.FindTitleSetByNumber(1).Info().Layout(0, nullptr);
    }
    std::vector<std::string> FolderNames() const {
        // Sorting makes the comparison independent of the order in which the file system lists the
        // folder.
        return testfolders::SortedNamesIn(Host() / "out" / "VIDEO_TS");
    }
    // This is the host path, which outside tools and plain file reads need; they know nothing of
    // drive T:.
    std::string FilePath(const char* name) const { return (Host() / "out" / "VIDEO_TS" / name).string(); }

    // As in the fixture above, the volume has to come before p, which is built on one of its title
    // sets.
    CVolumeNode volume;
    PlannerVOB p;
};

// Counts the progress reports and keeps the last fraction.
class WsProgress : public TickleImplBase {
public:
    void Refresh() override {}
    void Progress(double fraction) override {
        ++reports;
        last = fraction;
    }
    int reports = 0;
    double last = 0.0;
};

TEST_F(WriterFolder, TheTitleVOBHoldsEveryPackAndReadsBackInOutsideTools) {
    // A machine without ffprobe fails this test rather than skipping it.
    ASSERT_TRUE(mpegoutside::HaveTool("ffprobe")) << "ffprobe is missing";
    const std::vector<uint8_t> reference = WsReference(p.set);
    VideoTSWriter writer(volume);
    // The writer gets a factory rather than one opener, so each call hands out a new opener over
    // the same payload.
    writer.SetSourceOpeners([] { return std::make_unique<WsOpener>(WsPayload(), nullptr); });
    WsProgress impl;
    writer.Write(Tickler(&impl));
    // The list has no VIDEO_TS.VOB and no VTS_01_0.VOB: the menu domains hold no packs, so no file
    // is written for them.
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VTS_01_0.BUP",
                                                       "VTS_01_0.IFO", "VTS_01_1.VOB"}));
    EXPECT_EQ(mpegoutside::ReadFile(FilePath("VTS_01_1.VOB")), reference);
    // Progress is reported at multiples of 32 sectors, and the integer division rounds the count
    // down to the last one. For 100 sectors the last fraction would be 96 / 100, so 1.0 is reached
    // only when the count divides by 32.
    EXPECT_DOUBLE_EQ(impl.last, double(reference.size() / 2048 / 32 * 32) / double(reference.size() / 2048));
    // Error output is merged into the captured text, so the failure messages below also show what
    // ffprobe complained about.
    const std::string streams =
        mpegoutside::Run("ffprobe -v error -show_entries stream=id,codec_name -of compact=nokey=1 '" +
                         FilePath("VTS_01_1.VOB") + "' 2>&1");
    EXPECT_NE(streams.find("dvd_nav_packet|0x1bf"), std::string::npos) << streams;
    EXPECT_NE(streams.find("ac3|0x80"), std::string::npos) << streams;
    // Every file read through its VIDEO_TS stream equals the file written.
    for (const std::string& name : FolderNames()) {
        SCOPED_TRACE(name);
        CountedPtr<rt_stream> stream =
            OpenVIDEOTSStream(volume, name, true, std::make_unique<WsOpener>(WsPayload(), nullptr));
        // Two spare sectors beyond the VOB's size let a stream that is too long show up as a size
        // difference instead of being cut off by the buffer.
        std::vector<uint8_t> bytes(reference.size() + 4096);
        uint32_t got = 0;
        ASSERT_EQ(stream->Read(bytes.data(), uint32_t(bytes.size()), &got), 0);
        bytes.resize(got);
        EXPECT_EQ(bytes, mpegoutside::ReadFile(FilePath(name.c_str())));
    }
}

TEST_F(WriterFolder, AnEncryptedVolumeWritesHeaderedSectorsAndAReadErrorStopsTheVOB) {
    const std::vector<uint8_t> reference = WsReference(p.set);
    // Here the status makes the writer add headers. In the test above the volume keeps its default
    // status of 0, and the same title set is written as plain packs.
    volume.SetEncryptionStatus(1);
    volume.FindTitleSetByNumber(1).Copyrighted = true;
    volume.FindTitleSetByNumber(1).CGMS = 2;
    VideoTSWriter writer(volume);
    writer.SetSourceOpeners([] { return std::make_unique<WsOpener>(WsPayload(), nullptr); });
    writer.Write(Tickler());
    const std::vector<uint8_t> vob = mpegoutside::ReadFile(FilePath("VTS_01_1.VOB"));
    // The reference holds whole packs, so the division is exact and every 2,048-byte sector grows
    // to 2,054 bytes.
    ASSERT_EQ(vob.size(), reference.size() / 2048 * 2054);
    for (size_t i = 0; i < reference.size() / 2048; ++i) {
        ASSERT_EQ(vob[i * 2054], 0xA0) << i; // Copyrighted, CGMS 2, no CSS
        ASSERT_EQ(0, std::memcmp(vob.data() + i * 2054 + 6, reference.data() + i * 2048, 2048)) << i;
    }
    // A source the volume cannot map stops the build with the engine's error.
    PackList& ac3 = *p.vob.FindPackList({kStreamAC3, 0});
    const_cast<AUList&>(ac3.AUs()).SetSource(77);
    // This writer is given no openers, so source id 77 has to be resolved through the volume,
    // where it has no match.
    VideoTSWriter plain(volume);
    EXPECT_EQ(filespectest::RaisedBy([&] { plain.Write(Tickler()); }), "KV_X DVer -1");
    // The engine's own exception with its text, not a bare code.
    try {
        // The second attempt uses the same writer, so a failed build must raise the error again
        // when it is repeated.
        plain.Write(Tickler());
        ADD_FAILURE() << "no error";
    } catch (const KV_X& e) {
        EXPECT_STREQ(
            e.what(),
            "ERROR: Unable to find referenced track accessor.\n  Probable code error or bad Dravel\n");
    }
}

TEST_F(WriterFolder, TheBuildLogNamesEachVOBItWrites) {
    BuildDebugSettings settings;
    settings.LogLevel = 3;
    // The logs have to be open before the write and closed before the file is read, so that
    // everything logged has reached build.log.
    OpenLogsForBuild("T:\\out", settings);
    VideoTSWriter writer(volume);
    writer.SetSourceOpeners([] { return std::make_unique<WsOpener>(WsPayload(), nullptr); });
    writer.Write(Tickler());
    CloseLogsForBuild();
    const std::vector<uint8_t> bytes = mpegoutside::ReadFile((Host() / "out" / "build.log").string());
    const std::string log(bytes.begin(), bytes.end());
    const std::size_t file = log.find("Writing:\tT:\\out\\VIDEO_TS\\VTS_01_1.VOB\n");
    const std::size_t vob = log.find("Writing VOB:\t1\n");
    ASSERT_NE(file, std::string::npos) << log;
    ASSERT_NE(vob, std::string::npos) << log;
    // The line with the file name must come first, then the line of the VOB inside that file.
    EXPECT_LT(file, vob);
    // Searching from one character past the hit leaves the found line out, so any further match
    // would be a second VOB line.
    EXPECT_EQ(log.find("Writing VOB:", vob + 1), std::string::npos) << log; // one VOB, one line
}

// An AC-3 pack, then one pack each of kinds 2, 14 and 17 at 1, 2 and 3 seconds.
TEST(WriterStreamPadding, PacksOfKindsWithoutAPackerAreWholePaddingPacksWithTheirSCR) {
    PlannerVOB p(4, kWsSecond);
    const auto& aus = p.AddStream(kStreamAC3, 0, EvenUnits(2, kWsFrame, kWsFrameTicks));
    // The AC-3 packs are planned directly instead of through the multiplexer, so the test has to
    // give the list its SCR entries itself, one per pack.
    PlanAC3Packs(p.vob.PackLists(), p.vob, aus, VOBUIterator(p.vob, false), 0);
    PackList& ac3 = *p.vob.FindPackList({kStreamAC3, 0});
    ac3.ResizeSCRs(uint32_t(ac3.PackCount()));
    int64_t scr = 0;
    for (const int32_t kind : {kStreamHLI, kStreamRTI, kStreamProgramEnd}) {
        // The time is advanced before it is used, so the three kinds get 27, 54 and 81 million
        // ticks, and dividing by one second picks VOBU 1, 2 and 3.
        scr += kWsSecond;
        const auto& list = p.AddStream(kind, 0, {HandUnit{100, scr, scr, kWsSecond, false, 0}});
        auto packs =
            std::make_shared<PackList>(list, &p.vob, std::make_unique<FixedChunkPlan>(23, 0, INT64_MAX));
        packs->AppendPack(100, &p.VOBU(size_t(scr / kWsSecond)));
        packs->ResizeSCRs(1);
        packs->SCRs()[0] = scr;
        // The pack iterator walks the VOB's pack lists, so a list becomes part of the stream only
        // once it is entered here under its key.
        p.vob.PackLists()[packs->Key()] = packs;
    }
    // A VBI pack after the program end: no packer and no padding, the data part stays as it was.
    {
        // Half a second more gives 3.5 seconds: still in VOBU 3, but behind the program end pack,
        // so this pack is read last.
        scr += kWsSecond / 2;
        const auto& list = p.AddStream(kStreamVBI, 0, {HandUnit{100, scr, scr, kWsSecond, false, 0}});
        auto packs =
            std::make_shared<PackList>(list, &p.vob, std::make_unique<FixedChunkPlan>(23, 0, INT64_MAX));
        packs->AppendPack(100, &p.VOBU(3));
        packs->ResizeSCRs(1);
        packs->SCRs()[0] = scr;
        p.vob.PackLists()[packs->Key()] = packs;
    }
    dvd_writer_rt_stream stream(std::make_unique<TitlePackIterator>(p.set),
                                std::make_unique<WsOpener>(WsPayload(), nullptr), WriterStreamSetup{});
    std::vector<uint8_t> all(10 * 2048);
    uint32_t got = 0;
    ASSERT_EQ(stream.Read(all.data(), uint32_t(all.size()), &got), 0);
    // The buffer is larger than the domain, so the short count shows that the AC-3 packs and the
    // four hand-made ones are all there is. The pack without a packer still takes up a full
    // sector.
    ASSERT_EQ(got, uint32_t(ac3.PackCount() + 4) * 2048);
    const uint8_t* last = all.data() + (size_t(ac3.PackCount()) + 3) * 2048;
    // The whole sector is compared with the one before it, the program end's padding pack,
    // including its pack header.
    EXPECT_EQ(0, std::memcmp(last, last - 2048, 2048));
    // SCR bytes 4-9 of 90,000, 180,000 and 270,000 (90 kHz), extension 0.
    const std::array<std::array<uint8_t, 6>, 3> scrs{{{0x44, 0x00, 0x16, 0xFC, 0x84, 0x01},
                                                      {0x44, 0x00, 0x2D, 0xF9, 0x04, 0x01},
                                                      {0x44, 0x00, 0x44, 0xF5, 0x84, 0x01}}};
    // Dividing the 27 MHz time by 300 gives the 90 kHz base: 27,000,000 ticks become 90,000. Its
    // bits are spread over the six bytes between marker bits, which gives 44 00 16 FC 84 01 for
    // the first pack.
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("padding pack " + std::to_string(i));
        const uint8_t* pack = all.data() + (size_t(ac3.PackCount()) + i) * 2048;
        EXPECT_EQ(0, std::memcmp(pack, "\x00\x00\x01\xBA", 4));
        EXPECT_EQ(0, std::memcmp(pack + 4, scrs[i].data(), 6));
        // The low three bits give the number of stuffing bytes. Zero means that the padding packet
        // starts right at byte 14.
        EXPECT_EQ(pack[13] & 0x07, 0);
        // The length 0x07EC is 2,028, exactly what remains of 2,048 bytes after the 14-byte pack
        // header and the six bytes of packet start.
        EXPECT_EQ(0, std::memcmp(pack + 14, "\x00\x00\x01\xBE\x07\xEC", 6));
        for (size_t j = 20; j < 2048; ++j) ASSERT_EQ(pack[j], 0xFF) << j;
    }
}

} // namespace
