// Tests of the subpicture unit assembly over a subpicture stream of a project's session file, read
// through the track accessor: stop times, padding, size refusals, the stream's own parameters.
#include "dvd/ifo/SubpictureUnit.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/build/ESPlan.h"
#include "dvd/build/MuxDriver.h"
#include "dvd/build/PackList.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/build/tests/PackerTestReader.h"
#include "dvd/build/tests/PlannerTestVOB.h"
#include "dvd/operations/compilation/TrackESAccessor.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/operations/tests/TrackSegments.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/platform/streams/pixmaps/Pixmap.h"
#include "dvd/schemas/stream/SubpictureParams.h"
#include "dvd/sessions/tests/SessionMgrTestSupport.h"
#include "dvd/streams/DVDStream.h"
#include "dvd/streams/subpicture/SubpictureCoder.h"
#include "dvd/streams/subpicture/SubpictureScript.h"
#include "dvd/streams/tests/SpuPictureCheck.h"
#include "dvd/tree/AVTreeKey.h"

namespace spu_unit_test {
namespace {

using mgrtest::Message;
using SpuBytes = std::vector<uint8_t>;

constexpr uint32_t kSpuUnitBuffer = 65384;

// What a test puts in the subpicture stream: pixel bytes, video format and display entries (time,
// display command, -1 for an entry with colours only, -2 for a start with colours, contrasts and a
// display area: 19 bytes of sequence, -3 the same with the pixel data's field offsets). Without
// `pixels` the pixel data is `pixelBytes` bytes k & 0xFF.
struct SpuSetup {
    uint32_t pixelBytes = 1001;
    uint32_t videoFormat = 2;
    std::vector<std::pair<double, int>> entries = {{0.0, -1}};
    std::vector<uint8_t> pixels = {};
    uint32_t width = 720, height = 480;
    uint32_t bottomFieldOffset = 0; // byte offset of the bottom-field lines in the pixel data
    std::array<uint32_t, 4> area = {0, 0, 479, 719}; // top, left, bottom, right
};

class SubpictureUnit : public mgrtest::SessionMgrTest {
protected:
    // A subpicture stream whose stored unit is a 4-byte head and the pixel bytes (k & 0xFF).
    uint32_t AddSubpicture(const SpuSetup& setup) {
        BasicSessionFileMgr manager(project->editor, project->sfName);
        DVDSession session = manager.GetSession();
        DVDStream stream;
        session.AddStream(7, 0x40000, stream);
        auto& params = dynamic_cast<Stream::SPUParamsEditor&>(stream.GetEncoderParams());
        const uint32_t pixelBytes = setup.pixels.empty() ? setup.pixelBytes : uint32_t(setup.pixels.size());
        params.SetPXDSize(pixelBytes);
        params.SetPXDWidth(setup.width);
        params.SetPXDHeight(setup.height);
        params.SetPXDTopFieldOffset(0);
        params.SetPXDBottomFieldOffset(setup.bottomFieldOffset);
        FieldKey::Set<uint32_t>(Stream::SPUParamsKeys::Video_Format, params.AsTree(), setup.videoFormat);
        Stream::SPUTracksEditor tracks;
        params.GetSPUTracks(tracks);
        for (const auto& [time, command] : setup.entries) {
            Stream::DataEditor entry;
            tracks.AppendData(entry).SetCommandTime(time);
            if (command >= 0) {
                entry.SetDisplayCommand(static_cast<uint32_t>(command));
            } else {
                entry.SetColorValues(0, 1, 2, 3);
            }
            if (command <= -2) {
                entry.SetDisplayCommand(1);
                entry.SetContrastValues(0, 15, 15, 15);
                entry.SetDisplayAreaValues(setup.area[0], setup.area[1], setup.area[2], setup.area[3]);
            }
            if (command == -3) entry.SetImageOffsetValue(0);
        }
        // The head as the subpicture encoder stores it: the unit size (no sequences here) and the
        // sequence table's address after the pixel data.
        const uint32_t table = pixelBytes + 4;
        std::string stored = {char(table >> 8), char(table & 0xFF), char(table >> 8), char(table & 0xFF)};
        for (uint32_t k = 0; k < pixelBytes; ++k)
            stored.push_back(static_cast<char>(setup.pixels.empty() ? k & 0xFF : setup.pixels[k]));
        const std::string name = "u" + std::to_string(stream.GetUniqueID()) + ".sup";
        MakeHostFile("proj/" + name, stored);
        stream.Get()->SetDataFile(FileSpec("T:\\proj\\" + name));
        Stream::StreamInfoEditor info = stream.GetStreamInfo();
        info.SetAUInfoSize(static_cast<uint32_t>(stored.size()));
        info.SetAUInfoOffset(0);
        return stream.GetUniqueID();
    }
    ESTrack& Track(uint32_t id, int64_t duration, uint8_t flag = 0, int32_t kind = 0) {
        ESTrack& track = plan_.AppendTrack();
        track.format = 0x40000;
        ESSegment segment = tracksegments::Segment(project->sfName, id, 0, duration, 0);
        segment.flag1 = flag;
        segment.counter = kind;
        track.segments.push_back(segment);
        return track;
    }
    CTrackESAccessor Accessor(const ESTrack& track) {
        if (!volume_) volume_ = std::make_unique<CVolumeNode>(project->editor);
        return CTrackESAccessor(*volume_, track);
    }
    // The display entries of the stream's own parameters: time and display command.
    std::vector<std::pair<double, uint32_t>> OwnEntries(CTrackESAccessor& accessor) {
        auto& params = dynamic_cast<Stream::SPUParamsEditor&>(accessor.GetStream().GetEncoderParams());
        Stream::SPUTracksEditor tracks;
        std::vector<std::pair<double, uint32_t>> entries;
        for (const Stream::DataEditor& entry : params.GetSPUTracks(tracks).GetSPDCMetaCmds())
            entries.emplace_back(entry.GetCommandTime(), entry.GetDisplayCommand());
        return entries;
    }
    void TearDown() override {
        volume_.reset();
        mgrtest::SessionMgrTest::TearDown();
    }

    ESPlan plan_{0, 0};
    std::unique_ptr<CVolumeNode> volume_;
};

// The display-control sequences of an assembled unit: (delay, commands) in table order.
// Assembles the accessor's current unit over the stored unit it reads, as the accessor does when it
// reads a subpicture segment.
void AssembleUnit(CTrackESAccessor& accessor, uint8_t* buffer, uint32_t length, double duration, bool reset) {
    AssembleSPU(
        accessor.GetStream(), [&](uint8_t* to, uint32_t bytes) { accessor.ReadStoredUnit(to, bytes); },
        buffer, length, duration, reset);
}

struct SpuSequence {
    uint32_t delay;
    SpuBytes commands;
};

std::vector<SpuSequence> SpuSequences(const SpuBytes& unit) {
    std::vector<SpuSequence> sequences;
    uint32_t at = (uint32_t(unit[2]) << 8) | unit[3];
    for (int guard = 0; guard < 8 && at + 4 < unit.size(); ++guard) {
        SpuSequence sequence{(uint32_t(unit[at]) << 8) | unit[at + 1], {}};
        const uint32_t next = (uint32_t(unit[at + 2]) << 8) | unit[at + 3];
        for (uint32_t k = at + 4; k < unit.size() && unit[k] != 0xFF; ++k)
            sequence.commands.push_back(unit[k]);
        sequences.push_back(sequence);
        if (next == at) break;
        at = next;
    }
    return sequences;
}

TEST_F(SubpictureUnit, APaddedUnitWithAStopOneFrameBeforeTheSegmentEnd) {
    // 1001 pixel bytes; a colour entry (8 bytes of sequence) and the stop entry (6 bytes): 1019 bytes,
    // padded to 1020.
    const uint32_t id = AddSubpicture({});
    CTrackESAccessor accessor = Accessor(Track(id, 2 * 27000000));
    SpuBytes unit(kSpuUnitBuffer + 4, 0xEE);
    AssembleUnit(accessor, unit.data(), kSpuUnitBuffer, 2.0, false);
    EXPECT_EQ(unit[0], 0x03);
    EXPECT_EQ(unit[1], 0xFC);
    EXPECT_EQ(unit[1019], 0xFF);
    EXPECT_EQ(unit[1020], 0xEE);
    for (uint32_t k = 0; k < 1001; ++k) ASSERT_EQ(unit[4 + k], k & 0xFF) << k;
    const std::vector<SpuSequence> sequences = SpuSequences(SpuBytes(unit.begin(), unit.begin() + 1020));
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ(sequences[0].delay, 0u);
    EXPECT_EQ(sequences[1].commands, SpuBytes{0x02});
    // 2.0 - 1001/30000 s = 1.96663 s; the delay counts frames in units of 1024 x 1001/30000 / 3003.
    EXPECT_EQ(sequences[1].delay, uint32_t(MetaAssembler::DelayFor(1.9666333333, true)));
    // The stream's own parameters keep their one entry.
    EXPECT_EQ(OwnEntries(accessor).size(), 1u);
}

TEST_F(SubpictureUnit, StopTimesByVideoFormatAndDuration) {
    const struct {
        const char* what;
        SpuSetup setup;
        double duration;
        std::size_t sequences;
        double stop; // seconds of the stop sequence when there are two
    } rows[] = {
        {"NTSC 2.0 s", {1000, 2, {{0.0, 1}}}, 2.0, 2, 2.0 - 1001.0 / 30000.0},
        {"PAL 2.0 s", {1000, 1, {{0.0, 1}}}, 2.0, 2, 1.96},
        {"PAL 0.02 s: not above one frame", {1000, 1, {{0.0, 1}, {5.0, 2}}}, 0.02, 1, 0},
        {"no display entries", {1000, 2, {}}, 3.0, 0, 0},
        {"duration 0 drops the stored stop", {1000, 2, {{0.0, 1}, {5.0, 2}}}, 0.0, 1, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const uint32_t id = AddSubpicture(row.setup);
        CTrackESAccessor accessor = Accessor(Track(id, 27000000));
        SpuBytes unit(kSpuUnitBuffer);
        AssembleUnit(accessor, unit.data(), kSpuUnitBuffer, row.duration, false);
        const uint32_t size = (uint32_t(unit[0]) << 8) | unit[1];
        const std::vector<SpuSequence> sequences =
            row.sequences == 0 ? std::vector<SpuSequence>()
                               : SpuSequences(SpuBytes(unit.begin(), unit.begin() + size));
        ASSERT_EQ(sequences.size(), row.sequences);
        if (row.sequences == 2) {
            EXPECT_EQ(sequences[1].delay,
                      uint32_t(MetaAssembler::DelayFor(row.stop, row.setup.videoFormat == 2)));
        }
        EXPECT_EQ(OwnEntries(accessor).size(), row.setup.entries.size());
    }
}

TEST_F(SubpictureUnit, TheResetFlagMakesTheEntryAtZeroAForcedStart) {
    for (const bool reset : {false, true}) {
        const uint32_t id = AddSubpicture({1000, 2, {{0.01, 1}}});
        CTrackESAccessor accessor = Accessor(Track(id, 0));
        SpuBytes unit(kSpuUnitBuffer);
        AssembleUnit(accessor, unit.data(), kSpuUnitBuffer, 0.0, reset);
        const std::vector<SpuSequence> sequences = SpuSequences(unit);
        ASSERT_EQ(sequences.size(), 1u);
        EXPECT_EQ(sequences[0].commands, SpuBytes{uint8_t(reset ? 0x00 : 0x01)});
        EXPECT_EQ(OwnEntries(accessor)[0].second, 1u); // the stream's own entry stays a start
    }
}

TEST_F(SubpictureUnit, UnitsThatDoNotFitTheBufferAreRefusedBeforeAnyByteIsStored) {
    const struct {
        const char* what;
        uint32_t pixelBytes;
        uint32_t bufferLength;
        uint32_t fullEntries; // 19-byte entries instead of the one 8-byte colour entry
    } rows[] = {
        {"pixel data beyond the buffer", 65381, kSpuUnitBuffer, 0},
        {"1019 bytes and the pad in a 1019-byte buffer", 1001, 1019, 0},
        {"1018 bytes in a 1017-byte buffer", 1000, 1017, 0},
        {"pixel data and sequences above 65535 bytes", 65520, 65535, 0},
        {"60,000 pixel bytes and 295 entries of 19 bytes", 60000, kSpuUnitBuffer, 295},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SpuSetup setup{row.pixelBytes, 2, {{0.0, -1}}};
        if (row.fullEntries > 0) setup.entries.clear();
        for (uint32_t k = 0; k < row.fullEntries; ++k) setup.entries.emplace_back(0.05 * k, -2);
        const uint32_t id = AddSubpicture(setup);
        CTrackESAccessor accessor = Accessor(Track(id, 2 * 27000000));
        SpuBytes unit(row.bufferLength + 8, 0xEE);
        EXPECT_EQ(Message([&] { AssembleUnit(accessor, unit.data(), row.bufferLength, 2.0, false); }),
                  "SPU too big");
        // No unit size is stored (bytes 0-1 are untouched or the stored unit's own); nothing past the
        // buffer is touched.
        const uint32_t head = (uint32_t(unit[0]) << 8) | unit[1];
        EXPECT_TRUE(head == 0xEEEE || head == row.pixelBytes + 4) << head;
        for (uint32_t k = row.bufferLength; k < unit.size(); ++k) ASSERT_EQ(unit[k], 0xEE) << k;
    }
}

TEST_F(SubpictureUnit, TheAccessorReadsItsSegmentsUnitInByteMode) {
    const uint32_t id = AddSubpicture({});
    ESTrack& track = Track(id, 2 * 27000000, 1);
    track.segments.front().totalBytes = 1020;
    CTrackESAccessor accessor = Accessor(track);
    SpuBytes bytes(1020);
    EXPECT_EQ(accessor.ReadBytes(bytes.data(), 1000), 0);
    EXPECT_EQ(accessor.ReadBytes(bytes.data() + 1000, 20), 0);
    EXPECT_EQ(bytes[0], 0x03);
    EXPECT_EQ(bytes[1], 0xFC);
    // The subpicture flag forces the first command; the stop follows.
    const std::vector<SpuSequence> sequences = SpuSequences(bytes);
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ(sequences[1].commands, SpuBytes{0x02});
    EXPECT_EQ(accessor.GetSessionFileMgr(), nullptr);
    // A subpicture segment is entered at its start only.
    accessor.Reset();
    EXPECT_EQ(accessor.SeekToTime(0, 0), 0);
    EXPECT_EQ(Message([&] { accessor.SeekToTime(1, 0); }), "End of stream has been reached");
}

TEST_F(SubpictureUnit, ASegmentClaimingMoreThanTheUnitBufferIsRefused) {
    const uint32_t id = AddSubpicture({});
    ESTrack& track = Track(id, 27000000);
    track.segments.front().totalBytes = kSpuUnitBuffer + 1;
    CTrackESAccessor accessor = Accessor(track);
    SpuBytes bytes(kSpuUnitBuffer + 1);
    EXPECT_EQ(Message([&] { accessor.ReadBytes(bytes.data(), bytes.size()); }),
              "ERROR: Subpicture segment larger than the unit buffer.\n");
}

TEST_F(SubpictureUnit, TimelessKindsTakeTheirUnitSizeFromTheParameters) {
    const uint32_t id = AddSubpicture({1001, 2, {{0.0, 1}, {1.0, 2}}});
    CTrackESAccessor accessor = Accessor(Track(id, 27000000, 0, 2));
    const std::optional<TrackAccessUnit> unit = accessor.GetCurrentAccessUnit();
    ASSERT_TRUE(unit.has_value());
    // Entry 0 only: 6 bytes of sequence, 1001 pixel bytes and the 4-byte head, and the pad byte that
    // makes the unit as long as its head says.
    EXPECT_EQ(unit->size, 6u + 1001u + 4u + 1u);
    EXPECT_EQ(unit->duration, 27000000);
}

TEST_F(SubpictureUnit, ATimedSegmentsUnitSizeIsTheAssembledOneWithItsStop) {
    // The stored unit has no sequences; the assembled one adds the colour entry and the stop (1020
    // bytes with the pad byte, as its head declares), which the packs must carry whole.
    const uint32_t id = AddSubpicture({});
    CTrackESAccessor accessor = Accessor(Track(id, 2 * 27000000));
    const std::optional<TrackAccessUnit> unit = accessor.GetCurrentAccessUnit();
    ASSERT_TRUE(unit.has_value());
    SpuBytes assembled(kSpuUnitBuffer, 0);
    AssembleUnit(accessor, assembled.data(), kSpuUnitBuffer, 2.0, false);
    EXPECT_EQ(unit->size, (uint32_t(assembled[0]) << 8) | assembled[1]);
    EXPECT_EQ(unit->size, 1020u);
}

// A unit assembled from a coded picture comes back from a VOB written by the back end's packers (NAV
// and subpicture packs, multiplexed, carrying the size the accessor gives the unit) through spuunmux:
// the picture at its display area, every pixel code one colour of its own, shown from the unit's
// time until one frame before the segment's end, or, for a kind shown from time 0, without an end.
// The timeless unit's bytes add up to an odd count: its pad byte must travel with it.
TEST_F(SubpictureUnit, AnAssembledUnitComesBackFromAWrittenVOBThroughSpuunmux) {
    ASSERT_TRUE(outsidetool::InUsrBin("spuunmux")) << "spuunmux (dvdauthor) is not installed";
    ASSERT_TRUE(outsidetool::InUsrBin("convert")) << "ImageMagick is not installed";
    constexpr int32_t kWidth = 64;
    constexpr int32_t kHeight = 32;
    WinPIPixmap pixmap(kWidth, -kHeight, 8);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            pixmap.GetRowAddress(uint16_t(y))[x] = uint8_t((x / 16 + y / 8 + (x == y ? 1 : 0)) % 4);
    SpuBytes coded(kMaxSubpictureUnitSize);
    uint32_t codedBytes = 0;
    std::vector<uint32_t> lines;
    EncodeSubpicturePixels(&pixmap, 0, 0, 0, 0, coded.data(), uint32_t(coded.size()), codedBytes, lines);
    const struct {
        const char* what;
        int32_t kind;
        bool padded;
    } rows[] = {{"timed", 0, false}, {"shown from time 0, padded", 2, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SpuSetup setup;
        // spuunmux stops one nibble before the control sequences: zero bytes keep the last code
        // clear; their count sets whether the unit needs a pad byte.
        setup.pixels.assign(coded.begin(), coded.begin() + codedBytes);
        setup.width = kWidth;
        setup.height = kHeight;
        setup.bottomFieldOffset = lines[1];
        setup.area = {100, 200, 100 + kHeight - 1, 200 + kWidth - 1};
        setup.entries = {{0.0, -3}};
        bool odd = false;
        for (int zeros = 1; zeros <= 2; ++zeros) {
            setup.pixels.resize(codedBytes + uint32_t(zeros));
            const uint32_t probe = AddSubpicture(setup);
            CTrackESAccessor sizes = Accessor(Track(probe, 2 * 27000000, 0, row.kind));
            auto& params = dynamic_cast<Stream::SPUParamsEditor&>(sizes.GetStream().GetEncoderParams());
            odd = params.GetSPUSize(false) % 2 != 0;
            if (odd == row.padded) break;
        }
        ASSERT_EQ(odd, row.padded);
        const uint32_t id = AddSubpicture(setup);
        CTrackESAccessor accessor = Accessor(Track(id, 2 * 27000000, 0, row.kind));
        const std::optional<TrackAccessUnit> access = accessor.GetCurrentAccessUnit();
        ASSERT_TRUE(access.has_value());
        SpuBytes unit(kSpuUnitBuffer);
        AssembleUnit(accessor, unit.data(), kSpuUnitBuffer, row.kind == 0 ? 2.0 : 0.0, false);
        // The packs carry as many bytes as the unit's head declares.
        EXPECT_EQ(access->size, (uint32_t(unit[0]) << 8) | unit[1]);
        unit.resize(access->size);

        plannertest::PlannerVOB p(3, 27000000);
        p.AddStream(kStreamNAV, 0, plannertest::EvenUnits(3, kNavAccessUnitBytes, 27000000));
        p.AddStream(kStreamSPU, 32, {{access->size, 27000000, 27000000, 2 * 27000000}});
        MultiplexTitleSet(p.set, Tickler(), true);
        packertest::MemoryReader reader(unit);
        const std::vector<uint8_t> vob = packertest::PackStraight(p.set, reader);
        outsidetool::ScratchFolder folder("spuvob");
        ASSERT_TRUE(folder.IsMade());
        std::ofstream(folder.Path("VTS_01_1.VOB"), std::ios::binary)
            .write(reinterpret_cast<const char*>(vob.data()), static_cast<std::streamsize>(vob.size()));
        int status = -1;
        const std::string log = outsidetool::Run(
            "cd '" + folder.Path("") + "' && spuunmux -F NTSC -o out VTS_01_1.VOB 2>&1", &status);
        ASSERT_EQ(status, 0) << log;
        std::ifstream xmlFile(folder.Path("out.xml"));
        const std::string xml(streamrest::ReadRest(xmlFile));
        // Shown at the unit's time (1 s into the VOB, whose clock starts at its first VOBU) until 2 s
        // less one NTSC frame later (+1.9667 s), in hundredths of a second as spuunmux writes them.
        const auto hundredths = [](int64_t ticks) {
            const int64_t c = (ticks + 135000) / 270000;
            char text[16];
            std::snprintf(text, sizeof text, "00:00:%02d.%02d", int(c / 100), int(c % 100));
            return std::string(text);
        };
        const int64_t shown = p.VOBU(0).StartTime + 27000000;
        const std::string shownFor =
            row.kind == 0 ? "\" end=\"" + hundredths(shown + 2 * 27000000 - 900900) + "\"" : "\"";
        EXPECT_NE(xml.find("<spu image=\"out00000.png\" start=\"" + hundredths(shown) + shownFor +
                           " xoffset=\"200\" yoffset=\"100\" />"),
                  std::string::npos)
            << xml;
        EXPECT_EQ(xml.find("out00001.png"), std::string::npos) << xml; // one unit only
        spupicture::ExpectCodesAsColours(folder.Path("out00000.png"), pixmap, kWidth, kHeight);
    }
}

} // namespace
} // namespace spu_unit_test
