// The (S)VCD pack writers byte by byte: system-header sectors, packet headers of data sectors
// without payload, padding, end codes, the all-zero sector and the scan information.
#include "dvd/vcd/plan/SVCDPackWriters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dvd/model/SchemaEnums.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/plan/SVCDMuxPlanner.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

using PackBytes = std::vector<uint8_t>;

// A volume plan of the kind over a bound project with one (S)VCD track.
struct PackProject {
    // Members are destroyed in reverse order, so the plan made from project.editor goes before the
    // project itself. Keep the project declared first.
    roottest::Project project;
    std::unique_ptr<SVCDVolumePlan> plan;
    SVCDTrackEditor track;
    explicit PackProject(bool svcd) {
        roottest::EnsurePrototypes();
        project.editor.BindSchema(8);
        project.editor.SetProjectType(static_cast<eProjectType>(svcd ? 1u : 2u));
        // The pointer lets the plan wait for the constructor body: a member initializer would run
        // before the schema is bound and the project type is set.
        plan = std::make_unique<SVCDVolumePlan>(project.editor);
        track = project.editor.GetSVCD().GetSVCDTracks().Append();
    }
    // The pack gets default-constructed track editors and index 0, so a test varies just the
    // stream id, the disc kind and what it passes to the write calls.
    VcdPack Vcd(uint32_t id) { return VcdPack(*plan, track, TrackEditor(), 0, id, AVTrackEditor()); }
    SvcdPack Svcd(uint32_t id) { return SvcdPack(*plan, track, TrackEditor(), 0, id, AVTrackEditor()); }
};

PackBytes PackSector() {
    return PackBytes(kSVCDSectorSize, 0xAA); // a filler no writer uses, to see every byte written
}

// The range must lie inside `s`, as nothing is checked here. n = 0 gives an empty vector, which
// lets rows without zeros or a tail use the same comparison as the others.
PackBytes PackSlice(const PackBytes& s, size_t at, size_t n) {
    return PackBytes(s.begin() + long(at), s.begin() + long(at + n));
}

// A padding packet of `len` bytes at `at`: start code, length len - 6, then the content bytes given
// and 0xFF to the end.
void ExpectPadding(const PackBytes& s, size_t at, uint32_t len, const PackBytes& content) {
    // The length field leaves out the six bytes of start code and length. For len = 2297 it is
    // 2291 = 0x08F3, stored as 0x08, 0xF3; the second cast keeps the low byte.
    PackBytes expected = {0, 0, 1, 0xBE, uint8_t((len - 6) >> 8), uint8_t(len - 6)};
    expected.insert(expected.end(), content.begin(), content.end());
    // resize() would also cut, so `len` must be at least 6 plus the content size for the content
    // to be compared in full.
    expected.resize(len, 0xFF);
    EXPECT_EQ(PackSlice(s, at, len), expected);
}

// The VCD pack header with SCR 90000 (1 s) and mux rate 3528.
const PackBytes kVcdPackHeader = {0, 0, 1, 0xBA, 0x21, 0x00, 0x05, 0xBF, 0x21, 0x80, 0x1B, 0x91};
// The SVCD pack header with SCR 0, extension 0 and mux rate 6972.
const PackBytes kSvcdPackHeader = {0, 0, 1, 0xBA, 0x44, 0x00, 0x04, 0x00, 0x04, 0x01, 0x00, 0x6C, 0xF3, 0xF8};

// One expected sector: 12 bytes of pack header, then the system header, the padding packet and the
// trailing zeros, which together must come to kSVCDSectorSize.
struct VcdHeaderCase {
    uint32_t id;
    PackBytes systemHeader; // after the pack header
    uint32_t padding;
    PackBytes paddingContent;
    uint32_t zeros;
};

// The system header's length field counts what follows its first six bytes: 9 in a 15-byte header,
// 12 in the 18-byte one for 0xE2, which lists both 0xE1 and 0xE2. Three more header bytes mean
// three fewer of padding: 12 + 15 + 2297 = 12 + 18 + 2294 = 2324. The audio row gives 20 bytes to
// zeros: 12 + 15 + 2277 + 20.
const VcdHeaderCase kVcdHeaders[] = {
    {0xE0, {0, 0, 1, 0xBB, 0, 9, 0x80, 0x1B, 0x91, 0x01, 0xE1, 0xFF, 0xE0, 0xE0, 0x2E}, 2297, {0x0F}, 0},
    {0xE1, {0, 0, 1, 0xBB, 0, 9, 0x80, 0x1B, 0x91, 0x00, 0xE1, 0xFF, 0xE1, 0xE0, 0x2E}, 2297, {0x0F}, 0},
    {0xE2,
     {0, 0, 1, 0xBB, 0, 12, 0x80, 0x1B, 0x91, 0x00, 0xE2, 0xFF, 0xE1, 0xE0, 0x2E, 0xE2, 0xE0, 0xE6},
     2294,
     {0xFF, 0x0F},
     0},
    {0xC0, {0, 0, 1, 0xBB, 0, 9, 0x80, 0x1B, 0x91, 0x05, 0xE0, 0xFF, 0xC0, 0xC0, 0x20}, 2277, {0x0F}, 20},
};

TEST(VcdPack, SystemHeaderSectorsByStream) {
    for (const VcdHeaderCase& c : kVcdHeaders) {
        SCOPED_TRACE(c.id);
        PackProject p(false);
        // Rows 0xE1 and 0xE2 also use a writer made for 0xE0, so their headers must follow the id
        // passed to WriteSystemHeaderSector and not the writer's own.
        VcdPack pack = p.Vcd(c.id < 0xE0 ? 0xC0 : 0xE0);
        PackBytes s = PackSector();
        pack.WriteSystemHeaderSector(s.data(), 90000, c.id);
        EXPECT_EQ(PackSlice(s, 0, 12), kVcdPackHeader);
        EXPECT_EQ(PackSlice(s, 12, c.systemHeader.size()), c.systemHeader);
        const size_t at = 12 + c.systemHeader.size();
        // Checks the row's own numbers, so that a wrong table entry shows up apart from a wrong
        // byte in the sector.
        EXPECT_EQ(at + c.padding + c.zeros, kSVCDSectorSize);
        ExpectPadding(s, at, c.padding, c.paddingContent);
        EXPECT_EQ(PackSlice(s, at + c.padding, c.zeros), PackBytes(c.zeros, 0));
    }
}

TEST(SvcdPack, SystemHeaderSectorsByAudioCount) {
    for (const uint32_t n : {0u, 1u, 2u}) {
        SCOPED_TRACE(n);
        PackProject p(true);
        SvcdPack pack = p.Svcd(0xE0);
        PackBytes s = PackSector();
        pack.WriteSystemHeaderSector(s.data(), 0, n);
        EXPECT_EQ(PackSlice(s, 0, 14), kSvcdPackHeader);
        // Both the length and the audio count depend on n: for n = 2 they are 15 and 2 << 2 = 8,
        // and two 3-byte audio entries follow the video entry.
        PackBytes header = {
            0,    0,    1,    0xBB, 0,   uint8_t(9 + 3 * n), 0x80, 0x36, 0x79, uint8_t(n << 2),
            0xE1, 0x7F, 0xE0, 0xE0, 0xE6};
        if (n >= 1) header.insert(header.end(), {0xC0, 0xC0, 0x20});
        if (n >= 2) header.insert(header.end(), {0xC1, 0xC0, 0x20});
        EXPECT_EQ(PackSlice(s, 14, header.size()), header);
        // What each audio entry adds is taken from the padding: for n = 2, 14 + 21 + 2289 = 2324.
        ExpectPadding(s, 14 + header.size(), 2295 - 3 * n, {});
    }
}

SVCDPackInfo Entry(uint16_t id, uint16_t kind, uint32_t pts, uint32_t dts, uint16_t stuffing,
                   uint16_t padding) {
    SVCDPackInfo e;
    // This clock value matches kVcdPackHeader. The SVCD tests that compare the pack header or
    // packet bytes set it to 0 after the call, to fit kSvcdPackHeader.
    e.scr = 90000;
    e.streamId = id;
    e.kind = kind;
    e.pts = pts;
    e.dts = dts;
    e.stuffing = stuffing;
    e.padding = padding;
    // With no payload, the headers, stuffing, padding and trailer must fill the sector by
    // themselves, so the tests need no stream data.
    e.payload = 0;
    return e;
}

// Packet headers of VCD data sectors whose rest is padding: (entry, bytes after the pack header up
// to the padding, padding length, padding content, trailing bytes).
struct VcdDataCase {
    const char* name;
    uint32_t writer;
    SVCDPackInfo entry;
    // An empty header marks the short-padding row, which the test handles in a branch of its own.
    PackBytes header;
    uint32_t padding;
    PackBytes paddingContent;
    PackBytes tail;
};

// Each full row adds up to the sector: the first is 12 + 18 + 2294, the last video packet 12 + 8 +
// 2300 + 4 for the end code. Stuffing counts in the packet length, so two stuffing bytes and a
// 5-byte PTS give 7. Where the stuffing pair is 0xFF, 0x0F no time stamp follows; before a PTS
// both bytes stay 0xFF.
const VcdDataCase kVcdData[] = {
    {"first video with PTS and DTS",
     0xE0,
     Entry(0xE0, 1, 90000, 87000, 0, 2294),
     {0, 0, 1, 0xE0, 0, 12, 0x60, 0x2E, 0x31, 0x00, 0x05, 0xBF, 0x21, 0x11, 0x00, 0x05, 0xA7, 0xB1},
     2294,
     {0xFF, 0x0F},
     {}},
    {"still video, first",
     0xE1,
     Entry(0xE1, 1, 0, 0, 2, 2302),
     {0, 0, 1, 0xE1, 0, 4, 0x60, 0x2E, 0xFF, 0x0F},
     2302,
     {0xFF, 0x0F},
     {}},
    {"high-resolution still, first",
     0xE1,
     Entry(0xE2, 1, 0, 0, 2, 2302),
     {0, 0, 1, 0xE2, 0, 4, 0x60, 0xE6, 0xFF, 0x0F},
     2302,
     {0xFF, 0x0F},
     {}},
    {"audio with PTS: two stuffing bytes stay 0xFF",
     0xC0,
     Entry(0xC0, 2, 90000, 0, 2, 2279),
     {0, 0, 1, 0xC0, 0, 7, 0xFF, 0xFF, 0x21, 0x00, 0x05, 0xBF, 0x21},
     2279,
     {0x0F},
     PackBytes(20, 0)},
    {"first audio",
     0xC0,
     Entry(0xC0, 1, 90000, 0, 0, 2279),
     {0, 0, 1, 0xC0, 0, 7, 0x40, 0x20, 0x21, 0x00, 0x05, 0xBF, 0x21},
     2279,
     {0x0F},
     PackBytes(20, 0)},
    {"last video packet ends in the end code",
     0xE0,
     Entry(0xE0, 3, 0, 0, 2, 2300),
     {0, 0, 1, 0xE0, 0, 2, 0xFF, 0x0F},
     2300,
     {0xFF, 0x0F},
     {0, 0, 1, 0xB9}},
    {"short padding is plain 0xFF", 0xE0, Entry(0xE0, 2, 0, 0, 2299, 5), {}, 0, {}, {}},
};

TEST(VcdPack, DataSectorHeadersPaddingAndTrailers) {
    // The row is copied because the short-padding branch changes its entry.
    for (VcdDataCase c : kVcdData) {
        SCOPED_TRACE(c.name);
        PackProject p(false);
        VcdPack pack = p.Vcd(c.writer);
        if (c.header.empty()) { // the short-padding row: stuffing fills the sector but 5 bytes
            // Pack header, packet start and padding leave 2324 - 12 - 6 - 5 = 2301 stuffing bytes,
            // which replace the table's figure. Five bytes cannot hold the six-byte start of a
            // padding packet, so plain 0xFF is expected there.
            c.entry.stuffing = 2324 - 12 - 6 - 5;
            c.entry.padding = 5;
            PackBytes s = PackSector();
            pack.WriteDataSector(s.data(), c.entry);
            EXPECT_EQ(PackSlice(s, 2319, 5), PackBytes(5, 0xFF));
            EXPECT_EQ(s[2318], 0x0F); // the last stuffing byte
            continue;
        }
        PackBytes s = PackSector();
        pack.WriteDataSector(s.data(), c.entry);
        EXPECT_EQ(PackSlice(s, 0, 12), kVcdPackHeader);
        EXPECT_EQ(PackSlice(s, 12, c.header.size()), c.header);
        const size_t at = 12 + c.header.size();
        // ASSERT stops here on a bad sum, before the slices below could run past the end of the
        // sector.
        ASSERT_EQ(at + c.padding + c.tail.size(), kSVCDSectorSize);
        ExpectPadding(s, at, c.padding, c.paddingContent);
        EXPECT_EQ(PackSlice(s, at + c.padding, c.tail.size()), c.tail);
    }
}

TEST(VcdPack, PaddingOfAWholeSectorIsAZeroSector) {
    PackProject p(false);
    VcdPack pack = p.Vcd(0xC0);
    PackBytes s = PackSector();
    // The padding equals the sector size, so there is no room even for the pack header: the clock
    // of 90000 must leave no trace, and the comparison covers all 2324 bytes.
    pack.WriteDataSector(s.data(), Entry(0xC0, 2, 0, 0, 0, 2324));
    EXPECT_EQ(s, PackBytes(kSVCDSectorSize, 0));
}

TEST(SvcdPack, FinalPaddingSectorCarriesNoPacketOfTheStream) {
    PackProject p(true);
    SvcdPack pack = p.Svcd(0xE0);
    PackBytes s = PackSector();
    // 14 + 2306 + 4 = 2324: the padding packet follows the pack header directly, and the end code
    // of a last video entry takes the final four bytes.
    SVCDPackInfo e = Entry(0xE0, 3, 0, 0, 0, 2306);
    e.scr = 0;
    const uint32_t none[4] = {kSVCDNoSector, kSVCDNoSector, kSVCDNoSector, kSVCDNoSector};
    pack.WriteDataSector(s.data(), e, none);
    EXPECT_EQ(PackSlice(s, 0, 14), kSvcdPackHeader);
    ExpectPadding(s, 14, 2306, {});
    EXPECT_EQ(PackSlice(s, 2320, 4), (PackBytes{0, 0, 1, 0xB9}));
}

TEST(SvcdPack, FirstAudioPacketHeader) {
    PackProject p(true);
    SvcdPack pack = p.Svcd(0xC0);
    PackBytes s = PackSector();
    SVCDPackInfo e = Entry(0xC0, 1, 90000, 0, 0, 2293);
    e.scr = 0;
    const uint32_t none[4] = {kSVCDNoSector, kSVCDNoSector, kSVCDNoSector, kSVCDNoSector};
    pack.WriteDataSector(s.data(), e, none);
    // The header data length 8 covers a 5-byte PTS and three extension bytes; with the three bytes
    // before them the packet length is 11. The whole is 14 + 17 + 2293 = 2324.
    EXPECT_EQ(PackSlice(s, 14, 17), (PackBytes{0, 0, 1, 0xC0, 0, 11, 0x81, 0x81, 8, 0x21, 0x00, 0x05, 0xBF,
                                               0x21, 0x1E, 0x40, 0x20}));
    ExpectPadding(s, 31, 2293, {});
}

TEST(SvcdPack, LastVideoPacketWithStuffing) {
    PackProject p(true);
    SvcdPack pack = p.Svcd(0xE1);
    PackBytes s = PackSector();
    SVCDPackInfo e = Entry(0xE1, 3, 0, 0, 3, 2294);
    e.scr = 0;
    const uint32_t none[4] = {kSVCDNoSector, kSVCDNoSector, kSVCDNoSector, kSVCDNoSector};
    pack.WriteDataSector(s.data(), e, none);
    // Here stuffing is counted twice over: in the header data length, 3, and in the packet length,
    // 3 + 3 = 6. The sum is 14 + 12 + 2294 + 4 = 2324.
    EXPECT_EQ(PackSlice(s, 14, 12), (PackBytes{0, 0, 1, 0xE1, 0x00, 0x06, 0x81, 0x00, 3, 0xFF, 0xFF, 0xFF}));
    ExpectPadding(s, 26, 2294, {});
    EXPECT_EQ(PackSlice(s, 2320, 4), (PackBytes{0, 0, 1, 0xB9}));
}

TEST(SvcdPack, AnEntryThatOverflowsTheSectorIsRefused) {
    PackProject p(true);
    SvcdPack pack = p.Svcd(0xE0);
    PackBytes s = PackSector();
    const uint32_t none[4] = {kSVCDNoSector, kSVCDNoSector, kSVCDNoSector, kSVCDNoSector};
    // Padding of 2400 alone is more than the 2324-byte sector, so the entry can't fit whatever the
    // headers take.
    SVCDPackInfo e = Entry(0xE0, 2, 0, 0, 0, 2400);
    EXPECT_THROW(pack.WriteDataSector(s.data(), e, none), KV_X);
}

TEST(SVCDScanInformation, SectorNumbersAsDiscTimes) {
    // A sector number becomes minutes, seconds and frames at 75 frames a second, in BCD, with 0x80
    // added to seconds and frames. 4499 is 0 min 59 s 74 frames, hence 0x00, 0xD9, 0xF4. Sector 0
    // is a real position and differs from kSVCDNoSector, which gives three 0xFF bytes.
    const struct {
        uint32_t sector;
        PackBytes bytes;
    } rows[] = {
        {0, {0x00, 0x80, 0x80}},      {74, {0x00, 0x80, 0xF4}},   {75, {0x00, 0x81, 0x80}},
        {4500, {0x01, 0x80, 0x80}},   {4499, {0x00, 0xD9, 0xF4}}, {kSVCDNoSector, {0xFF, 0xFF, 0xFF}},
        {269999, {0x59, 0xD9, 0xF4}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sector);
        // The row's value stands first and last, with a missing and a zero offset between, so that
        // offsets written in the wrong order show up.
        const uint32_t offsets[4] = {row.sector, kSVCDNoSector, 0, row.sector};
        PackBytes out(18, 0xAA);
        WriteSVCDScanInformation(out.data(), offsets);
        PackBytes expected = {0, 0, 1, 0xB2, 0x10, 0x0E};
        expected.insert(expected.end(), row.bytes.begin(), row.bytes.end());
        expected.insert(expected.end(), {0xFF, 0xFF, 0xFF, 0x00, 0x80, 0x80});
        expected.insert(expected.end(), row.bytes.begin(), row.bytes.end());
        EXPECT_EQ(out, expected);
    }
}

} // namespace
