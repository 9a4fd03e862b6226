// Tests of the jacket pictures: pack layout of stills of the sizes that matter, and the pictures of a
// project's jacket stream as outside readers decode them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/operations/compilation/JacketPictures.h"
#include "dvd/operations/tests/DecoderSetProject.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/session/engine/FrameRetrieval.h"
#include "dvd/session/streams/EditorMacros.h"

namespace jacket_pictures_test {

// Exercises the jacket pictures at three depths: the 2048-byte packs MakeJacketPacks builds in
// memory, one still wrapped through files by WriteJacketProgramStream, and the full
// MakeJacketPictures run on a project. The in-memory tests parse the packs with the small readers
// here, so the engine's own parser never judges its own output. The file tests hand the results to
// ffprobe, mpeg2desc and ffmpeg instead. The project tests need the frame retrieval hook installed
// and the jacket reference pointed at an imported clip before the pictures are made.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// The 90 kHz value of a 5-byte PTS or DTS.
uint64_t Stamp(const uint8_t* p) {
    // The 33 bits sit in groups of 3, 8, 7, 8 and 7 bits; the shifts by one drop the marker bits
    // and the mask drops the 4-bit prefix. For 80000 the third byte gives 2 << 15 = 65536 and the
    // fourth 113 << 7 = 14464, which add up to 80000.
    return (uint64_t(p[0] >> 1) & 7) << 30 | uint64_t(p[1]) << 22 | uint64_t(p[2] >> 1) << 15 |
           uint64_t(p[3]) << 7 | uint64_t(p[4] >> 1);
}

// One pack as read back: payload bytes, stuffing bytes and filler length field (-1: none).
struct PackShape {
    // Still bytes only, without any header or filler bytes.
    uint32_t payload;
    // Counts only the 0xFF bytes in the PES header, so the first pack's 13 bytes of PTS, DTS and
    // extension are left out.
    uint32_t stuffing;
    // The length field leaves out the filler packet's own six-byte start, so 0 would mean a bare
    // six-byte packet, which is why "none" needs -1.
    int32_t fillerLength;
    bool operator==(const PackShape&) const = default;
};

// Walks the stream pack by pack and checks that the payloads, joined in order, give back the
// still. It uses EXPECT because gtest's ASSERT cannot return from a function with a result. A tail
// shorter than a pack is not visited, so the caller checks the stream's size first.
std::vector<PackShape> Shapes(const std::vector<uint8_t>& stream, const std::vector<uint8_t>& still) {
    std::vector<PackShape> shapes;
    std::size_t taken = 0;
    for (std::size_t at = 0; at + 2048 <= stream.size(); at += 2048) {
        const uint8_t* pack = stream.data() + at;
        // The pack header is 14 bytes when it carries no stuffing of its own, so the PES packet
        // starts right behind it.
        const uint8_t* pes = pack + 14;
        EXPECT_EQ(pes[3], 0xE0);
        const uint32_t headerData = pes[8];
        // Five bytes of PTS, five of DTS and three of extension precede any stuffing, in the first
        // pack only.
        const uint32_t fixed = at == 0 ? 13 : 0;
        // The length field counts everything after itself: two flag bytes, the header length byte,
        // the header data and the payload. A full first pack has 2048 - 14 - 6 = 2028 there, and
        // 2028 - 3 - 13 leaves 2012 still bytes.
        const uint32_t payload = U16(pes + 4) - 3 - headerData;
        for (uint32_t i = fixed; i < headerData; ++i) EXPECT_EQ(pes[9 + i], 0xFF);
        EXPECT_TRUE(std::equal(pes + 9 + headerData, pes + 9 + headerData + payload, still.begin() + taken));
        taken += payload;
        const uint8_t* after = pes + 9 + headerData + payload;
        int32_t filler = -1;
        // A pack whose video packet reaches its end has no filler packet, and reading on would run
        // into the next pack.
        if (after < pack + 2048) {
            // Two zero bytes, then 01 E8: a packet start code with stream id 0xE8, unlike the 0xE0
            // of the picture data.
            EXPECT_EQ(U16(after), 0u);
            EXPECT_EQ(U16(after + 2), 0x01E8u);
            filler = U16(after + 4);
            // The filler has to end exactly on the pack boundary, or the next pack would not start
            // at a multiple of 2048.
            EXPECT_EQ(after + 6 + filler, pack + 2048);
        }
        shapes.push_back({payload, headerData - fixed, filler});
    }
    // Catches still bytes dropped at the end, which the comparison in each pack cannot see.
    EXPECT_EQ(taken, still.size());
    return shapes;
}

// A pack has 2048 - 14 - 9 = 2025 bytes for the still, and the first one 13 fewer, 2012. A gap
// under six bytes cannot hold a filler packet and becomes header stuffing: 2008 leaves 4, so 4
// stuffing bytes. A gap of 12, from 2000, becomes a filler of 6 + 6. With 4039 bytes the second
// pack takes 2023 and two stuffing bytes, so the last one holds 4 bytes and not 2.
TEST(JacketPictures, PackShapesBySize) {
    const struct {
        std::size_t size;
        std::vector<PackShape> packs;
    } cases[] = {
        {2012, {{2012, 0, -1}}},
        {2008, {{2008, 4, -1}}},
        {2000, {{2000, 0, 6}}},
        {1000, {{1000, 0, 1006}}},
        {4039, {{2012, 0, -1}, {2023, 2, -1}, {4, 0, 2021 - 6}}},
        {2012 + 2025, {{2012, 0, -1}, {2025, 0, -1}}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> still(c.size);
        // Seven is odd, so the pattern repeats only after 256 bytes, and a payload copied from a
        // slightly wrong offset fails the comparison.
        for (std::size_t i = 0; i < still.size(); ++i) still[i] = static_cast<uint8_t>(i * 7 + 1);
        const std::vector<uint8_t> stream = MakeJacketPacks(true, still.data(), still.size());
        ASSERT_EQ(stream.size(), 2048 * c.packs.size()) << c.size;
        EXPECT_EQ(Shapes(stream, still), c.packs) << c.size;
    }
}

TEST(JacketPictures, HeadersAndClock) {
    // This size gives three packs, the second with two stuffing bytes, as in the shapes test.
    const std::vector<uint8_t> still(4039, 0x42);
    for (const bool ntsc : {true, false}) {
        const std::vector<uint8_t> stream = MakeJacketPacks(ntsc, still.data(), still.size());
        ASSERT_EQ(stream.size(), 3u * 2048);
        const uint8_t* first = stream.data();
        // Pack start, SCR 0 with its markers, mux rate 25,200 with both markers, no pack stuffing.
        EXPECT_EQ(std::vector<uint8_t>(first, first + 14),
                  (std::vector<uint8_t>{0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xC3, 0xF8}));
        const uint8_t* pes = first + 14;
        EXPECT_EQ(pes[6], 0x81);
        EXPECT_EQ(pes[7], 0xC1); // PTS and DTS, PES extension
        // 5 + 5 + 3: PTS, DTS and extension, with no stuffing because the pack is full.
        EXPECT_EQ(pes[8], 13);
        // The prefix is 3 for a PTS that a DTS follows and 1 for the DTS itself.
        EXPECT_EQ(pes[9] >> 4, 3);
        // The PTS lies one frame after the DTS of 80000: 3003 ticks of 90 kHz at 30000/1001 frames
        // a second, 3600 at 25.
        EXPECT_EQ(Stamp(pes + 9), ntsc ? 83003u : 83600u);
        EXPECT_EQ(pes[14] >> 4, 1);
        EXPECT_EQ(Stamp(pes + 14), 80000u);
        EXPECT_EQ(std::vector<uint8_t>(pes + 19, pes + 22), (std::vector<uint8_t>{0x1E, 0x60, 0xE8}));
        // Second pack: clock 43,885 ticks, SCR base 146, extension 85; no PTS, DTS or extension.
        const uint8_t* second = stream.data() + 2048;
        // The 33 bits of the base are split by marker bits into 3, 15 and 15, and the masks and
        // shifts step over the markers.
        const uint64_t base = (uint64_t(second[4] >> 3) & 7) << 30 | (uint64_t(second[4]) & 3) << 28 |
                              uint64_t(second[5]) << 20 | (uint64_t(second[6]) >> 3) << 15 |
                              (uint64_t(second[6]) & 3) << 13 | uint64_t(second[7]) << 5 |
                              uint64_t(second[8]) >> 3;
        const uint32_t extension = (second[8] & 3u) << 7 | second[9] >> 1;
        // At 25,200 units of 50 bytes a second, 2048 bytes take 2048 * 27,000,000 / 1,260,000 =
        // 43,885.7 ticks of 27 MHz, cut to 43,885. The base counts 300 ticks each: 146 * 300 + 85.
        EXPECT_EQ(base, 146u);
        EXPECT_EQ(extension, 85u);
        EXPECT_EQ(second[14 + 7], 0x00);
        EXPECT_EQ(second[14 + 8], 2); // the two stuffing bytes only
    }
}

class JacketFiles : public filespectest::FileSpecDrive {};

// An ffmpeg still of the large NTSC size wrapped through files: ffprobe decodes one 720x480 picture
// from the program stream, and mpeg2desc sees one video packet per pack.
TEST_F(JacketFiles, OutsideToolsReadTheWrappedStill) {
    // A missing tool fails the test and does not skip it, so a run cannot pass without the outside
    // check.
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
    ASSERT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is required (scripts/packages.txt)";
    ASSERT_TRUE(outsidetool::OnPath("mpeg2desc")) << "mpeg2desc is required (scripts/packages.txt)";
    std::filesystem::create_directories(Host() / "p" / "JACKET_P");
    const std::string still = (Host() / "p" / "J00___5L.M2V").string();
    // Starts at a failing value, so a status that was never filled in cannot pass for success.
    int status = -1;
    outsidetool::Run(
        "ffmpeg -v error -y -f lavfi -i testsrc=size=720x480:rate=30000/1001 -frames:v 1 -threads 1 "
        "-c:v mpeg2video -q:v 2 -f mpeg2video '" +
            still + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0);
    // The engine takes T: paths while the tools take host paths; both name the same files under
    // the fixture's folder.
    WriteJacketProgramStream(true, FileSpec("T:\\p\\J00___5L.M2V"),
                             FileSpec("T:\\p\\JACKET_P\\J00___5L.MP2"));
    const std::string wrapped = (Host() / "p" / "JACKET_P" / "J00___5L.MP2").string();
    const auto bytes = std::filesystem::file_size(wrapped);
    EXPECT_EQ(bytes % 2048, 0u);

    // With -count_frames ffprobe decodes the stream, so nb_read_frames counts pictures that were
    // really read and not a header's claim.
    const std::string probe =
        outsidetool::Run("ffprobe -v error -threads 1 -select_streams v -count_frames -show_entries "
                         "stream=width,height,nb_read_frames -of default=noprint_wrappers=1 '" +
                         wrapped + "'");
    EXPECT_NE(probe.find("width=720"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=480"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=1"), std::string::npos) << probe;

    // mpeg2desc's report: one pack header and one video packet for each pack.
    const std::string desc = outsidetool::Run("mpeg2desc -s < '" + wrapped + "' 2>&1");
    std::istringstream lines(desc);
    std::size_t videoPackets = 0, packs = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("pes video 0") != std::string::npos) ++videoPackets;
        if (line.find("mpeg2 pack hdr") != std::string::npos) ++packs;
    }
    EXPECT_EQ(videoPackets, bytes / 2048) << desc;
    EXPECT_EQ(packs, bytes / 2048) << desc;
}

// A project whose jacket reference names an ffmpeg clip's video stream; the frame retrieval of the
// engine installed as start-up installs it.
class JacketProject : public decoderproject::DecoderSetProjectTest {
protected:
    // The base fixture is set up first, and the hook is cleared in reverse order in TearDown. The
    // hook is not a member of the fixture, so it would stay set for later tests if it were not put
    // back to null.
    void SetUp() override {
        DecoderSetProjectTest::SetUp();
        DREditorMacros::InstallStreamFrameRetrieval(&DREditorMacros::RetrieveProjectStreamFrame);
    }
    void TearDown() override {
        DREditorMacros::InstallStreamFrameRetrieval(nullptr);
        DecoderSetProjectTest::TearDown();
    }
    // The reference needs both the session entry's name and the stream's unique id, and both are
    // there only after the import. A fatal failure inside the import leaves only the helper it
    // happens in, so callers test HasFatalFailure before they go on.
    void PointJacketAtClip() {
        ImportClip("1", "");
        StreamRefEditor jacket = root.GetJacket_P();
        jacket.SetSFRef(clipEntries[0].GetName());
        jacket.SetStreamID(clip.GetUniqueID());
    }
    // ffprobe's "<width>x<height> <frames>" of a program stream of the working folder.
    std::string Decoded(const std::string& name) {
        // With "x" as the separator and no section name, the row reads like "720x480x1": width,
        // height and decoded frames.
        const std::string probe =
            outsidetool::Run("ffprobe -v error -threads 1 -select_streams v -count_frames -show_entries "
                             "stream=width,height,nb_read_frames -of csv=p=0:s=x '" +
                             HostOf(File(name)) + "'");
        // csv ends the row with an empty field of its own.
        return probe.substr(0, probe.find_last_not_of("x\n") + 1);
    }
};

// Both standards run on one project, so the second row also shows that pictures can be made again
// after the overview's flag has changed.
TEST_F(JacketProject, ThreeSizesPerTVStandardDecodeAtTheirSize) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffprobe")) << "ffprobe is required (scripts/packages.txt)";
    PointJacketAtClip();
    if (HasFatalFailure()) return;
    const struct {
        bool ntsc;
        const char* names[3];
        const char* decoded[3];
    } rows[] = {
        {true, {"J00___5L", "J00___5M", "J00___5S"}, {"720x480x1", "176x112x1", "96x64x1"}},
        {false, {"J00___6L", "J00___6M", "J00___6S"}, {"720x576x1", "176x144x1", "96x80x1"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ntsc);
        root.GetOverview().SetIsNTSC(row.ntsc);
        ASSERT_TRUE(MakeJacketPictures(root));
        for (int i = 0; i < 3; ++i) {
            const std::string name = row.names[i];
            // The unwrapped still stays beside the project's video sources, and only the wrapped
            // stream goes to JACKET_P.
            EXPECT_TRUE(Exists(File("Sources/Video/" + name + ".M2V"))) << name;
            const std::string wrapped = "JACKET_P/" + name + ".MP2";
            ASSERT_TRUE(Exists(File(wrapped))) << name;
            EXPECT_EQ(ReadBytes(File(wrapped)).size() % 2048, 0u) << name;
            EXPECT_EQ(Decoded(wrapped), row.decoded[i]) << name;
        }
    }
}

// Each jacket picture shows the clip's first frame the right way up: against ffmpeg's decode of that
// frame scaled to the size, the luma of the picture matches far better than that of its mirror image
// top to bottom.
TEST_F(JacketProject, ThePicturesShowTheFrameTheRightWayUp) {
    ASSERT_TRUE(outsidetool::InUsrBin("ffmpeg")) << "ffmpeg is required (scripts/packages.txt)";
    PointJacketAtClip();
    if (HasFatalFailure()) return;
    root.GetOverview().SetIsNTSC(true);
    ASSERT_TRUE(MakeJacketPictures(root));
    const struct {
        const char* name;
        int width, height;
    } rows[] = {{"J00___5L", 720, 480}, {"J00___5M", 176, 112}, {"J00___5S", 96, 64}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string size = std::to_string(row.width) + ":" + std::to_string(row.height);
        const std::string jacket = std::string(row.name) + ".gray";
        const std::string source = std::string(row.name) + "-source.gray";
        Ffmpeg("-threads 1 -i JACKET_P/" + std::string(row.name) +
               ".MP2 -frames:v 1 -f rawvideo -pix_fmt gray " + jacket);
        Ffmpeg("-threads 1 -i clip.m2v -frames:v 1 -vf scale=" + size + " -f rawvideo -pix_fmt gray " +
               source);
        const std::string shown = ReadBytes(File(jacket));
        const std::string wanted = ReadBytes(File(source));
        // One gray byte per pixel makes the size exactly width times height; the loops below index
        // on that basis.
        ASSERT_EQ(shown.size(), size_t(row.width) * row.height);
        ASSERT_EQ(wanted.size(), shown.size());
        // Mirroring flips the row taken from the jacket picture only, so both results are measured
        // against the same source rows.
        const auto psnr = [&](bool mirrored) {
            double squares = 0.0;
            for (int y = 0; y < row.height; ++y)
                for (int x = 0; x < row.width; ++x) {
                    const int from = mirrored ? row.height - 1 - y : y;
                    // The cast to uint8_t comes first because char may be signed, which would turn
                    // a luma of 200 into -56.
                    const double d = double(uint8_t(shown[size_t(from) * row.width + x])) -
                                     double(uint8_t(wanted[size_t(y) * row.width + x]));
                    squares += d * d;
                }
            const double mse = squares / (double(row.width) * row.height);
            // Identical pictures have no error to divide by and get 99 dB. A mean square error of
            // 650.25 gives 10 * log10(65025 / 650.25) = 20 dB, the limit tested below.
            return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
        };
        const double upright = psnr(false);
        const double mirrored = psnr(true);
        EXPECT_GT(upright, 20.0) << "mirrored: " << mirrored;
        // Six decibels mean about a quarter of the mean square error, so a picture that is nearly
        // symmetric top to bottom could not pass by chance.
        EXPECT_GT(upright, mirrored + 6.0) << "the picture is upside down";
    }
}

// Either half of the reference missing is enough: an empty entry name with a stream id, or a name
// with stream id 0. The folders must not appear either, so the check has to come before anything
// is written.
TEST_F(JacketProject, NoReferenceMakesNothing) {
    const struct {
        const char* entry;
        uint32_t stream;
    } rows[] = {{"", 3}, {"Asf", 0}};
    for (const auto& row : rows) {
        StreamRefEditor jacket = root.GetJacket_P();
        jacket.SetSFRef(row.entry);
        jacket.SetStreamID(row.stream);
        EXPECT_FALSE(MakeJacketPictures(root)) << row.entry;
    }
    EXPECT_FALSE(Exists(File("JACKET_P")));
    EXPECT_FALSE(Exists(File("Sources")));
}

} // namespace jacket_pictures_test
