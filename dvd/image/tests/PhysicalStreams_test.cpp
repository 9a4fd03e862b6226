// The physical-sector streams: data frames, scrambling and ADP_ID marking, against plain references.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dvd/image/physical/ADPIDStream.h"
#include "dvd/image/physical/PhysicalFrameStream.h"
#include "dvd/image/physical/SectorScrambleStream.h"
#include "dvd/image/tests/PhysicalReference.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"

namespace {

// The bytes come from a linear congruential generator, taking bits 16 to 23 of each state, so a
// given seed reproduces the same sectors on each run. Seed 1 gives the state 0x41C67EA6 and a
// first byte of 0xC6.
std::vector<uint8_t> PhysSectors(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count * 2048);
    uint32_t x = seed;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = uint8_t(x >> 16);
    }
    return bytes;
}

// Writes data into the stream in pieces of the given sizes, cycling through them.
void PhysWriteInPieces(rt_stream& s, const std::vector<uint8_t>& data, const std::vector<uint32_t>& pieces) {
    // The list of pieces must not be empty, since its size is a divisor, and must hold a non-zero
    // size, or the position would never advance.
    size_t at = 0;
    for (size_t i = 0; at < data.size(); ++i) {
        // The last piece is cut to what remains: 6144 bytes in pieces of 4096 go out as 4096 and
        // then 2048.
        const uint32_t n = uint32_t(std::min<size_t>(pieces[i % pieces.size()], data.size() - at));
        uint32_t written = 0;
        ASSERT_EQ(s.Write(data.data() + at, n, &written), 0);
        ASSERT_EQ(written, n);
        at += n;
    }
}

// One framer set-up: the zone, type and layer that go into the first header byte, the first sector
// number, and the write size used to feed it.
struct FrameCase {
    int zone;
    int layer;
    int type;
    uint32_t first;
    uint32_t pieces;
};

TEST(PhysicalFrameStream, FramesMatchTheReferenceWhateverTheWriteSizes) {
    const uint8_t cpr[6] = {0x80, 0x01, 0x02, 0x03, 0x04, 0xFE};
    // The write sizes cover whole sectors, single bytes, two sectors at once, and sizes that end
    // inside a sector. The last two sector numbers test 24 bits: 0xFFFFFE wraps during the run,
    // and 0x12345678 must appear as 0x345678.
    const FrameCase cases[] = {
        {0, 0, 0, 0x30000, 2048}, {1, 1, 0, 0x22000, 1},       {2, 0, 1, 0x300F0, 4096},
        {3, 1, 1, 0xFFFFFE, 777}, {0, 0, 0, 0x12345678, 2049},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.first);
        MemoryStream out;
        get_physical_rt_stream framer(&out);
        framer.SetZoneType(c.zone);
        framer.SetLayerNumber(c.layer);
        framer.SetDataType(c.type);
        framer.SetSectorNumber(int32_t(c.first));
        framer.SetCprMai(cpr);
        const std::vector<uint8_t> data = PhysSectors(3, c.first);
        PhysWriteInPieces(framer, data, {c.pieces});
        // Each 2048-byte sector leaves as 2064 bytes: 12 header bytes, the data, and 4 EDC bytes.
        ASSERT_EQ(out.Data().size(), 3u * 2064);
        // Zone sits in bits 2 and up, type in bit 1 and layer in bit 0, so zone 3, type 1, layer 1
        // gives 12 + 2 + 1 = 0x0F.
        const uint8_t info = uint8_t((c.zone << 2) | (c.type << 1) | c.layer);
        for (uint32_t s = 0; s < 3; ++s) {
            // The mask mirrors the three number bytes of the header: the third frame from 0xFFFFFE
            // is expected to carry 0x000000.
            const std::vector<uint8_t> want =
                physref::Frame(info, (c.first + s) & 0xFFFFFF, cpr, data.data() + s * 2048);
            EXPECT_TRUE(std::equal(want.begin(), want.end(), out.Data().begin() + s * 2064)) << s;
        }
    }
}

TEST(PhysicalFrameStream, SectorNumbersWrapAtTwentyFourBits) {
    MemoryStream out;
    get_physical_rt_stream framer(&out);
    framer.SetSectorNumber(0xFFFFFE);
    // All three sectors go in with one write, so the number has to advance and wrap inside a
    // single call.
    PhysWriteInPieces(framer, PhysSectors(3, 1), {6144});
    const uint32_t expected[] = {0xFFFFFE, 0xFFFFFF, 0x000000};
    for (uint32_t s = 0; s < 3; ++s) {
        // The number is stored most significant byte first in header bytes 1 to 3, after the info
        // byte.
        const uint8_t* h = out.Data().data() + s * 2064;
        EXPECT_EQ((uint32_t(h[1]) << 16) | (uint32_t(h[2]) << 8) | h[3], expected[s]);
    }
}

TEST(PhysicalFrameStream, CopyFromASourceGivesTheSameFrames) {
    const std::vector<uint8_t> data = PhysSectors(2, 9);
    MemoryStream direct;
    get_physical_rt_stream a(&direct);
    a.SetSectorNumber(0x30000);
    PhysWriteInPieces(a, data, {4096});
    MemoryStream source(data);
    MemoryStream copied;
    get_physical_rt_stream b(&copied);
    b.SetSectorNumber(0x30000);
    uint32_t n = 0;
    // The first copy stops 952 bytes into the second sector (3000 - 2048), so the framer has to
    // carry a half-filled frame over to the next call. The two copies together make the 4096 bytes
    // of the direct write.
    ASSERT_EQ(b.CopyFrom(&source, 3000, &n), 0);
    ASSERT_EQ(b.CopyFrom(&source, 1096, &n), 0);
    EXPECT_EQ(copied.Data(), direct.Data());
}

TEST(PhysicalFrameStream, AnInnerErrorIsAnsweredAndKept) {
    MemoryStream out;
    // Output byte 3000 lies in the second frame, which covers bytes 2064 to 4127, so the first
    // frame gets through before the error.
    out.FailWritesAt(3000, -16031);
    get_physical_rt_stream framer(&out);
    const std::vector<uint8_t> data = PhysSectors(2, 3);
    uint32_t written = 0;
    EXPECT_EQ(framer.Write(data.data(), uint32_t(data.size()), &written), -16031);
    // The count is in input bytes while the failure point is in output bytes, so the test asks
    // just that it stays below the full 4096.
    EXPECT_LT(written, 4096u);
    EXPECT_EQ(framer.GetError(), -16031);
}

// Frames for the scrambler, unscrambled, with sector numbers from first.
std::vector<uint8_t> PhysRefFrames(uint32_t first, uint32_t count, uint8_t info) {
    // The values need only be non-zero and distinct; the scrambler must hand these six header
    // bytes through as they are.
    const uint8_t cpr[6] = {1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> data = PhysSectors(count, first);
    std::vector<uint8_t> frames;
    for (uint32_t s = 0; s < count; ++s) {
        // The number is not masked here because the reference stores just its low 24 bits. The
        // data seed is the first sector number, so runs with different starts carry different
        // data.
        const std::vector<uint8_t> f = physref::Frame(info, first + s, cpr, data.data() + s * 2048);
        frames.insert(frames.end(), f.begin(), f.end());
    }
    return frames;
}

TEST(SectorScrambleStream, OnlyTheMainDataChangesAndMatchesTheReference) {
    // Sector numbers 0x300E8 to 0x30107 cross bits 7-4 = 14, 15 and 0.
    const std::vector<uint8_t> frames = PhysRefFrames(0x300E8, 32, 0);
    // A size of 1 makes the scrambler collect the header byte by byte, 13 ends one byte into the
    // main data, 2065 crosses into the next header, and 50000 spans 24 whole frames plus 464
    // bytes.
    for (const uint32_t piece : {2064u, 1u, 13u, 100u, 2065u, 50000u}) {
        SCOPED_TRACE(piece);
        MemoryStream out;
        sector_scramble_stream scrambler(&out);
        PhysWriteInPieces(scrambler, frames, {piece});
        ASSERT_EQ(out.Data().size(), frames.size());
        for (size_t f = 0; f < 32; ++f) {
            const auto in = frames.begin() + f * 2064;
            const auto got = out.Data().begin() + f * 2064;
            // The 12 header bytes and the 4 EDC bytes must come out as they went in; the EDC
            // therefore still describes the unscrambled data.
            EXPECT_TRUE(std::equal(in, in + 12, got)) << f;
            EXPECT_TRUE(std::equal(in + 2060, in + 2064, got + 2060)) << f;
            const std::vector<uint8_t> want = physref::Scrambled(std::vector<uint8_t>(in, in + 2064));
            EXPECT_TRUE(std::equal(want.begin(), want.end(), got)) << f;
        }
        // The count follows headers, not writes, so it is 32 for each piece size.
        EXPECT_EQ(scrambler.GetHeaderCount(), 32u);
        EXPECT_EQ(scrambler.GetFirstSector(), 0x300E8u);
    }
}

TEST(SectorScrambleStream, BitsSevenToFourAllSetUsePresetFive) {
    const std::vector<uint8_t> frames = PhysRefFrames(0x300F3, 1, 0);
    MemoryStream out;
    sector_scramble_stream scrambler(&out);
    PhysWriteInPieces(scrambler, frames, {2064});
    // The preset is given directly instead of through the table, so the choice for bits 7-4 = 15
    // (0x300F3 >> 4 ends in 0xF) is checked on its own.
    const std::vector<uint8_t> key = physref::Key(0x0005, 2048);
    for (size_t i = 0; i < 2048; ++i) ASSERT_EQ(out.Data()[12 + i], uint8_t(frames[12 + i] ^ key[i])) << i;
}

TEST(SectorScrambleStream, AMidFrameStartAdvancesTheRegister) {
    const std::vector<uint8_t> frames = PhysRefFrames(0x30000, 1, 0);
    MemoryStream out;
    sector_scramble_stream scrambler(&out);
    uint32_t written = 0;
    // The header and 1000 main-data bytes, then the rest starting at main-data byte 1000.
    ASSERT_EQ(scrambler.Write(frames.data(), 1012, &written), 0);
    // The second call has no header of its own. The scrambler must remember both the preset picked
    // from the first call's header and how far into the key it has come.
    ASSERT_EQ(scrambler.Write(frames.data() + 1012, 2064 - 1012, &written), 0);
    const std::vector<uint8_t> key = physref::Key(0x0001, 2048);
    // Frame byte 1012 is main-data byte 1000 after the 12 header bytes; a key restarted at the
    // second write would use key[0] here. Byte 2059 is the last one scrambled.
    EXPECT_EQ(out.Data()[1012], uint8_t(frames[1012] ^ key[1000]));
    EXPECT_EQ(out.Data()[2059], uint8_t(frames[2059] ^ key[2047]));
}

TEST(SectorScrambleStream, CountsZoneChangesAndRefusesSeeks) {
    // The info byte holds the zone in bits 2 and 3: 1 is lead-in, 0 data and 2 lead-out. The
    // numbers run on without a gap, and all lie below 0x30000, so the zone changes can be found
    // just from the info byte.
    std::vector<uint8_t> frames = PhysRefFrames(0x2F000, 3, 1 << 2);
    const std::vector<uint8_t> data = PhysRefFrames(0x2F003, 2, 0);
    const std::vector<uint8_t> leadOut = PhysRefFrames(0x2F005, 2, 2 << 2);
    frames.insert(frames.end(), data.begin(), data.end());
    frames.insert(frames.end(), leadOut.begin(), leadOut.end());
    MemoryStream out;
    sector_scramble_stream scrambler(&out);
    MemoryStream source(frames);
    uint32_t copied = 0;
    ASSERT_EQ(scrambler.CopyFrom(&source, uint32_t(frames.size()), &copied), 0);
    EXPECT_EQ(copied, frames.size());
    EXPECT_EQ(scrambler.GetHeaderCount(), 7u);
    // Zone starts are frame counts from the beginning of the stream, not sector numbers: three
    // lead-in frames put the data at 3, and two data frames put the lead-out at 5.
    EXPECT_EQ(scrambler.GetDataZoneStart(), 3u);
    EXPECT_EQ(scrambler.GetLeadOutStart(), 5u);
    EXPECT_EQ(scrambler.GetFirstSector(), 0x2F000u);
    EXPECT_EQ(scrambler.SetWritePos(5), -1);
    uint32_t n = 0;
    uint8_t b[4] = {};
    EXPECT_EQ(scrambler.Read(b, 4, &n), -1);
    EXPECT_EQ(scrambler.WriteAt(0, b, 4, &n), -1);
    // The refused WriteAt must not have reached the inner stream, so the output keeps its length.
    EXPECT_EQ(out.Data().size(), frames.size());
}

TEST(SectorScrambleStream, AnInnerErrorIsAnsweredAndKept) {
    const std::vector<uint8_t> frames = PhysRefFrames(0x30000, 2, 0);
    MemoryStream out;
    // Byte 2500 is 436 bytes into the second frame, so the failure falls in the main data.
    // Scrambling keeps the length, so the count accepted must be exactly 2500, unlike with the
    // framer.
    out.FailWritesAt(2500, -16040);
    sector_scramble_stream scrambler(&out);
    uint32_t written = 0;
    EXPECT_EQ(scrambler.Write(frames.data(), uint32_t(frames.size()), &written), -16040);
    EXPECT_EQ(written, 2500u);
    EXPECT_EQ(scrambler.GetError(), -16040);
}

// A VIDEO_TS folder entry in memory, its files made from (name, first sector, sectors) rows.
class AdpFolder {
public:
    struct Row {
        const char* name;
        uint32_t extent;
        uint32_t sectors;
    };
    explicit AdpFolder(const std::vector<Row>& rows) {
        Image::RegisterDirEntryPrototypes();
        // The folder is a tree node bound to the DirEntry schema first; the editor is then opened
        // on that same node, and names and entries are set through it.
        node_ = NodePtr(new AVTree(InternName("DirEntry")));
        Image::DirEntryEditorBase::kSchema.BindSchema(node_->AsMultiNode(), 0);
        folder_ = Image::DirEntry(
            EditorLocator{node_->AsMultiNode(), node_->AsMultiNode(), AVUndoAccessor(), nullptr});
        folder_.SetName("VIDEO_TS");
        folder_.SetIsDirectory(true);
        Image::DirEntryArray entries = folder_.GetEntries();
        for (const Row& row : rows) {
            // Each row is appended as a blank node and then fetched again by index, so the setters
            // work on the entry inside the folder rather than on the blank.
            const NodePtr blank(new AVTree(InternName("value")));
            entries.InsertChildAt(*blank->AsMultiNode(), entries.GetCount());
            Image::DirEntry entry = entries.GetAt(entries.GetCount() - 1);
            entry.SetName(row.name);
            entry.SetExtent(row.extent);
            entry.SetSectors(row.sectors);
        }
    }
    Image::DirEntry& Folder() { return folder_; }

private:
    // Holds the tree that the editor's locator points into. Members are destroyed in reverse
    // order, so the editor goes before the node.
    NodePtr node_;
    Image::DirEntry folder_;
};

// A 2048-byte navigation pack (pack header, system header, PCI and DSI private stream 2 packets).
std::vector<uint8_t> AdpNavPack(uint8_t fill) {
    std::vector<uint8_t> p(2048, fill);
    const auto put = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), p.begin() + int64_t(at));
    };
    put(0, {0x00, 0x00, 0x01, 0xBA});
    put(14, {0x00, 0x00, 0x01, 0xBB});
    // The packet lengths tie the offsets together: 38 + 6 + 0x3D4 is 1024, where the second packet
    // starts, and 1024 + 6 + 0x3FA is 2048, the end of the pack. Bytes 47 and 1057 are left at the
    // fill value.
    put(38, {0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00});
    put(1024, {0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01});
    return p;
}

TEST(ADPIDStream, MarksTheManagerAndEveryNavPackOfBackToBackVobs) {
    // Two names are in lower case, so matching has to ignore case. The VOBs cover sectors 5-6 and
    // 7-8 with no gap between them.
    AdpFolder folder({{"VIDEO_TS.IFO", 2, 1},
                      {"video_ts.bup", 3, 1},
                      {"VTS_01_1.VOB", 5, 2},
                      {"VTS_01_2.vob", 7, 2},
                      {"VTS_01_0.IFO", 9, 1}});
    for (const bool marker : {true, false}) {
        SCOPED_TRACE(marker);
        std::vector<uint8_t> image;
        for (uint32_t s = 0; s < 11; ++s) {
            // The fill is the opposite of the wanted bit, so a mark is visible: 0x00 becomes 0x01
            // and 0xFF becomes 0xFE. Sectors 0, 1, 4, 9 and 10 are navigation packs too, but lie
            // outside the VOBs and must stay unchanged.
            std::vector<uint8_t> sector = AdpNavPack(marker ? 0x00 : 0xFF);
            if (s == 2 || s == 3) std::copy_n("DVDVIDEO-VMG", 12, sector.begin());
            image.insert(image.end(), sector.begin(), sector.end());
        }
        // The bytes that identify a sector here come before the byte to be marked (0 to 11 before
        // 47, 1030 before 1057), so the mark can be decided even when single bytes arrive.
        for (const uint32_t piece : {2048u, 1u, 1057u, 5000u}) {
            MemoryStream out;
            adpid_rt_stream adp(&out, folder.Folder(), 0, 2048, 0, marker);
            EXPECT_EQ(adp.GetIfoSector(), 2u);
            EXPECT_EQ(adp.GetBupSector(), 3u);
            EXPECT_EQ(adp.GetVobCount(), 2u);
            PhysWriteInPieces(adp, image, {piece});
            ASSERT_EQ(out.Data().size(), image.size());
            std::vector<uint8_t> want = image;
            const auto set = [&](size_t at) {
                want[at] = marker ? uint8_t(want[at] | 1) : uint8_t(want[at] & ~1);
            };
            set(2 * 2048 + 47);
            set(3 * 2048 + 47);
            // The mark is at byte 1057 of each VOB sector; for sector 5 that is image byte 11297.
            for (const size_t s : {5, 6, 7, 8}) set(s * 2048 + 1057);
            EXPECT_EQ(out.Data(), want) << piece;
        }
    }
}

TEST(ADPIDStream, LeavesAManagerWithoutItsIdentifierAndOtherPacksAlone) {
    AdpFolder folder({{"VIDEO_TS.IFO", 1, 1}, {"VTS_01_1.VOB", 2, 2}});
    std::vector<uint8_t> image(4 * 2048, 0x00);
    // The name and sector match the manager, but the identifier ends in VTS instead of VMG, so
    // byte 47 must stay zero.
    std::copy_n("DVDVIDEO-VTS", 12, image.begin() + 2048);
    std::vector<uint8_t> notNav = AdpNavPack(0);
    notNav[1030] = 0x00; // the DSI sub-stream byte is wrong
    // Sector 2 differs from a navigation pack in one byte and sector 3 is all zero, so neither
    // sector of the VOB may be marked.
    std::copy(notNav.begin(), notNav.end(), image.begin() + 2 * 2048);
    MemoryStream out;
    adpid_rt_stream adp(&out, folder.Folder(), 0, 2048, 0, true);
    PhysWriteInPieces(adp, image, {2048});
    EXPECT_EQ(out.Data(), image);
}

TEST(ADPIDStream, SectorHeadersPassUnmarkedAndCopyFromMarksToo) {
    AdpFolder folder({{"VTS_01_1.VOB", 1, 1}});
    std::vector<uint8_t> image(2048, 0x00);
    const std::vector<uint8_t> nav = AdpNavPack(0);
    image.insert(image.end(), nav.begin(), nav.end());
    MemoryStream source(image);
    MemoryStream out;
    // With 6 header bytes each output sector is 2054 bytes long, although the source holds bare
    // 2048-byte sectors.
    adpid_rt_stream adp(&out, folder.Folder(), 6, 2048, 0, true);
    uint32_t copied = 0;
    while (copied < image.size()) {
        // A call may copy less than asked, so the loop adds up the counts. A count of zero fails
        // the test instead of looping for ever.
        uint32_t n = 0;
        ASSERT_EQ(adp.CopyFrom(&source, std::min<uint32_t>(1500, uint32_t(image.size()) - copied), &n), 0);
        ASSERT_GT(n, 0u);
        copied += n;
    }
    ASSERT_EQ(out.Data().size(), 2u * 2054);
    EXPECT_TRUE(
        std::all_of(out.Data().begin() + 2054, out.Data().begin() + 2060, [](uint8_t b) { return b == 0; }));
    // Sector offsets now start after the header: 2054 + 6 + 1057 is output byte 3117. Sector 0
    // belongs to no VOB and keeps its zero.
    EXPECT_EQ(out.Data()[2054 + 6 + 1057], 0x01);
    EXPECT_EQ(out.Data()[6 + 1057], 0x00);
}

} // namespace
