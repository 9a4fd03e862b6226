// The (S)VCD control files INFO, ENTRIES, LOT/LOT_X, TRACKS.SVD and SEARCH.DAT, byte for byte from
// a project's "SVCD" description, and their three ways out: memory, file and the disc-image stream.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileError.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/SchemaEnums.h"
#include "dvd/model/SvcdEditors.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/base/streams/rt_stream.h"
#include "dvd/platform/compilation/VcdContentStreams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/editors/EditorArray.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/control/SVCDUnits.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"
#include "dvd/vocabulary/SvcdModelKeys.h"

namespace {

using CtlBytes = std::vector<uint8_t>;

// Schema editors with their typed field setter opened for keys that have no setter of their own.
template <class Editor> struct CtlFill : Editor {
    explicit CtlFill(const Editor& editor) : Editor(editor) {}
    using SchemaEditor::SetField;
};

// A described track: a segment play item or an MPEG track with its streams and entry points.
struct CtlTrack {
    // The default contents, ogt 0, video 3 and audio 1, give the content byte 3 x 4 + 1 = 0x0D
    // that several expected records below repeat.
    CtlTrack(bool segment, uint32_t sectors, bool pal = false, uint32_t ogt = 0, uint32_t video = 3,
             uint32_t audio = 1)
        : segment(segment), sectors(sectors), pal(pal), ogt(ogt), video(video), audio(audio) {}
    bool segment;
    uint32_t sectors;
    bool pal;
    uint32_t ogt, video, audio;
    std::vector<uint32_t> entryPoints;
    // Counts from 0. The disc track number is this plus 2, because track 1 is the data track and
    // the first MPEG track is 2: 10 is written as BCD 0x12.
    uint32_t avTrackNo = 0;
    double playTime = 0.0; // seconds
};

// A bound project of the kind (1 SVCD, 2 VCD) with its "SVCD" node.
struct CtlProject {
    // Declared ahead of project, which the constructor initialises from this node; members are
    // built in order of declaration, so swapping the two would use root before it exists.
    NodePtr root{new AVTree(InternName("DR"))};
    DREditor project;
    explicit CtlProject(uint32_t type) : project(root->AsMultiNode(), AVUndoAccessor()) {
        roottest::EnsurePrototypes();
        project.BindSchema(8);
        project.SetProjectType(static_cast<eProjectType>(type));
    }
    SVCDEditor Svcd() { return project.GetSVCD(); }
    CtlFill<SVCDEditor> Fill() { return CtlFill<SVCDEditor>(project.GetSVCD()); }
    // Appends in the order given and clears nothing, so a second call would add to the first.
    // Segment items and MPEG tracks share this one list, and the writers tell them apart by the
    // segment flag.
    void Tracks(const std::vector<CtlTrack>& tracks) {
        EditorArray<SVCDTrackEditor> list = project.GetSVCD().GetSVCDTracks();
        for (const CtlTrack& t : tracks) {
            CtlFill<SVCDTrackEditor> track(list.Append());
            track.SetIsSPItem(t.segment);
            track.SetNoOfSectors(t.sectors);
            track.SetIsPal(t.pal);
            track.template SetField<StdFieldEditor<uint32_t>>(DravelCore::SVCDTrackKeys::OGTDescription,
                                                              t.ogt);
            track.SetVideoDescription(t.video);
            track.SetAudioDescription(t.audio);
            track.SetAVTrackNo(t.avTrackNo);
            track.SetPlayTime(t.playTime);
            EditorArray<EPEditor> points = track.GetEntryPoints();
            for (const uint32_t sector : t.entryPoints) points.Append().SetSectorAddress(sector);
        }
    }
    void StartTimes(const std::vector<uint32_t>& times) {
        EditorArray<VSTEditor> list = project.GetSVCD().GetVolumeStartTimes();
        for (const uint32_t time : times)
            CtlFill<VSTEditor>(list.Append())
                .template SetField<StdFieldEditor<uint32_t>>(DravelCore::VSTKeys::VolumeStartTime, time);
    }
};

// Call it after the writer is prepared. It also checks that GetSize agrees with what WriteTo puts
// out, with EXPECT because gtest's ASSERT macros need a function that returns void.
CtlBytes CtlBytesOf(SVCDBaseWriter& writer) {
    std::ostringstream out;
    writer.WriteTo(out);
    const std::string text = out.str();
    EXPECT_EQ(writer.GetSize(), text.size());
    return CtlBytes(text.begin(), text.end());
}

CtlBytes CtlSlice(const CtlBytes& bytes, std::size_t from, std::size_t count) {
    return CtlBytes(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                    bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

CtlBytes CtlText(const std::string& text) {
    return CtlBytes(text.begin(), text.end());
}

// Checks the half-open range from..to, so adjoining calls and slices can share a boundary; an
// empty range passes.
bool CtlAllZero(const CtlBytes& bytes, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// ---- INFO

TEST(SVCDInfoFile, AnSvcdVolumeByteForByte) {
    CtlProject p(1);
    CtlFill<SVCDEditor> svcd = p.Fill();
    // The 7 is a marker that must not survive: once the record is made, bytes 28-29 and the
    // project itself both hold 1.
    svcd.SetAlbumSetSeqNumber(7);
    svcd.SetField<StdFieldEditor<uint32_t>>(DravelCore::SVCDKeys::NumberOfVolumes, 1);
    // Needs more than 16 bits, so the bytes 00 01 23 45 at 44-47 show the size stored as four
    // bytes, highest first.
    svcd.SetPSDSize(0x12345);
    svcd.SetFirstSegmentAddress(225);
    svcd.SetMaxListID(3);
    svcd.SetMaxSegmentNumber(5);
    // Segment items of 100, 151 and 300 sectors (one, two and two segments), then a PAL and an NTSC
    // MPEG track.
    p.Tracks({{true, 100, false, 1, 3, 1},
              {true, 151, false, 0, 7, 2},
              {true, 300, false, 0, 3, 1},
              {false, 4500, true},
              {false, 4500, false}});
    p.StartTimes({1, 2, 3, 4, 5, 6, 7});
    SVCDVolumePlan plan(p.project);
    SVCDBaseWriter& writer = *plan.GetInfoWriter();
    writer.Prepare();
    const CtlBytes info = CtlBytesOf(writer);
    ASSERT_EQ(info.size(), 2048u);
    // The explicit length 10 keeps the closing zero byte; built from the literal alone, the string
    // would end before it.
    EXPECT_EQ(CtlSlice(info, 0, 10), CtlText(std::string("SUPERVCD\x01\x00", 10)));
    EXPECT_EQ(CtlSlice(info, 10, 16), CtlText("TESMAR SOLUTIONS"));
    // One volume, this the first; track 1 PAL in the least significant bit of byte 30.
    EXPECT_EQ(CtlSlice(info, 26, 4), (CtlBytes{0x00, 0x01, 0x00, 0x01}));
    EXPECT_EQ(p.Svcd().GetAlbumSetSeqNumber(), 1u);
    // The three segment items ahead of the MPEG tracks take no bit; counted along, they would move
    // the PAL track to bit 3. The NTSC track after it leaves bit 1 clear.
    EXPECT_EQ(info[30], 0x01);
    EXPECT_TRUE(CtlAllZero(info, 31, 44));
    EXPECT_EQ(CtlSlice(info, 44, 10), (CtlBytes{0x00, 0x01, 0x23, 0x45, 0x00, 0x03, 0x00, 0x08, 0x00, 0x03}));
    EXPECT_EQ(CtlSlice(info, 54, 2), (CtlBytes{0x00, 0x05}));
    // ogt 1 video 3 audio 1; ogt 0 video 7 audio 2 twice (second continued); video 3 audio 1 twice.
    EXPECT_EQ(CtlSlice(info, 56, 5), (CtlBytes{0x4D, 0x1E, 0x3E, 0x0D, 0x2D}));
    EXPECT_TRUE(CtlAllZero(info, 61, 2036));
    // Five of the seven start times are written, as big-endian words; the last word stays zero.
    EXPECT_EQ(CtlSlice(info, 2036, 12), (CtlBytes{0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 0}));
}

TEST(SVCDInfoFile, AVcdVolumeAndItsAlbumTexts) {
    struct Row {
        std::string album, written;
    };
    // The album field is 16 bytes: seven letters are filled up with spaces, and twenty are cut
    // after the sixteenth, P.
    const Row rows[] = {
        {"", "TESMAR SOLUTIONS"},
        {"HOLIDAY", "HOLIDAY         "},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
    };
    for (const Row& row : rows) {
        CtlProject p(2);
        p.Fill().SetField<StdFieldEditor<std::string>>(DravelCore::SVCDKeys::AlbumID, row.album);
        // 4574 is 60 x 75 + 74. The bytes expected at 48-50 are 01 00 00, so INFO keeps the whole
        // second and leaves out the 74 sectors, whereas ENTRIES writes the same address as 01 00
        // 74.
        p.Svcd().SetFirstSegmentAddress(4574);
        // Two times are given, so the remaining words of the table stay zero; 0x1234 shows the
        // high byte coming first.
        p.StartTimes({0x1234, 9});
        SVCDVolumePlan plan(p.project);
        plan.GetInfoWriter()->Prepare();
        const CtlBytes info = CtlBytesOf(*plan.GetInfoWriter());
        EXPECT_EQ(CtlSlice(info, 0, 10), CtlText(std::string("VIDEO_CD\x02\x00", 10)));
        EXPECT_EQ(CtlSlice(info, 10, 16), CtlText(row.written)) << row.album;
        EXPECT_EQ(CtlSlice(info, 48, 3), (CtlBytes{0x01, 0x00, 0x00}));
        EXPECT_EQ(CtlSlice(info, 2036, 12), (CtlBytes{0x12, 0x34, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
}

TEST(SVCDInfoFile, StatusFlagsByte) {
    struct Row {
        bool all;
        uint32_t category;
        uint8_t byte;
    };
    // The restriction category sits in bits 1-2, so 2 gives 0x04 and 3 gives 0x06; the six flags
    // together make up the other bits, 0xF9. As they are set together, the rows do not tell which
    // flag has which bit.
    const Row rows[] = {{true, 3, 0xFF}, {false, 0, 0x00}, {false, 2, 0x04}, {true, 0, 0xF9}};
    for (const Row& row : rows) {
        CtlProject p(1);
        CtlFill<SVCDEditor> svcd = p.Fill();
        for (const AVTreeKey* key :
             {&DravelCore::SVCDKeys::MultiSession, &DravelCore::SVCDKeys::StartAtSequence2,
              &DravelCore::SVCDKeys::StartAtListID2, &DravelCore::SVCDKeys::CCMPEGUserDataPresent,
              &DravelCore::SVCDKeys::SpecialInfoEncMPEGPic, &DravelCore::SVCDKeys::KaraokeBihPresent})
            svcd.SetField<StdFieldEditor<bool>>(*key, row.all);
        svcd.SetField<StdFieldEditor<uint32_t>>(DravelCore::SVCDKeys::DiscUseRestrictionCat, row.category);
        SVCDVolumePlan plan(p.project);
        plan.GetInfoWriter()->Prepare();
        EXPECT_EQ(CtlBytesOf(*plan.GetInfoWriter())[43], row.byte) << row.all << " " << row.category;
    }
}

// 104 MPEG tracks and 1980 segments fill the record to its last bit and byte; one more of either is
// refused and leaves the project as it was.
TEST(SVCDInfoFile, VolumesBeyondTheRecordAreRefused) {
    struct Row {
        uint32_t mpegTracks, segments;
        bool fits;
    };
    // Only the INFO writer is prepared here, so the limit of 98 MPEG tracks that ENTRIES and
    // TRACKS.SVD enforce does not come in: 104 is 13 bytes of 8 PAL bits, and 1980 is the span of
    // bytes 56-2035.
    const Row rows[] = {{104, 1980, true}, {105, 0, false}, {0, 1981, false}};
    for (const Row& row : rows) {
        CtlProject p(1);
        std::vector<CtlTrack> tracks(row.mpegTracks, CtlTrack{false, 75, true});
        // One long item instead of 1980 short ones: 1980 x 150 sectors give a first segment byte
        // of 0x0D and 1979 continued ones of 0x2D.
        if (row.segments > 0) tracks.push_back(CtlTrack{true, row.segments * 150});
        p.Tracks(tracks);
        p.Svcd().SetAlbumSetSeqNumber(7);
        SVCDVolumePlan plan(p.project);
        if (!row.fits) {
            // The limits must be checked before the sequence number is written back, or the 7
            // would already have become 1 when the error arrives.
            EXPECT_THROW(plan.GetInfoWriter()->Prepare(), KV_X) << row.mpegTracks << " " << row.segments;
            EXPECT_EQ(p.Svcd().GetAlbumSetSeqNumber(), 7u);
            continue;
        }
        plan.GetInfoWriter()->Prepare();
        const CtlBytes info = CtlBytesOf(*plan.GetInfoWriter());
        EXPECT_EQ(CtlSlice(info, 30, 13), CtlBytes(13, 0xFF));
        EXPECT_EQ(info[43], 0x00); // the status byte after the flags is untouched
        EXPECT_EQ(info[56], 0x0D);
        EXPECT_EQ(CtlSlice(info, 57, 1979), CtlBytes(1979, 0x2D));
        EXPECT_TRUE(CtlAllZero(info, 2036, 2048));
    }
}

// ---- ENTRIES

TEST(SVCDEntriesFile, TwoEntryPointsOfOneTrackOnBothKinds) {
    for (const uint32_t type : {2u, 1u}) {
        CtlProject p(type);
        CtlTrack track{false, 9000};
        track.entryPoints = {1125, 4725};
        p.Tracks({CtlTrack{true, 150}, track});
        SVCDVolumePlan plan(p.project);
        plan.GetEntriesWriter()->Prepare();
        const CtlBytes entries = CtlBytesOf(*plan.GetEntriesWriter());
        ASSERT_EQ(entries.size(), 2048u);
        // Both kinds share the signature ENTRYVCD and differ here in the version byte alone.
        const uint8_t version = type == 1 ? 0x01 : 0x02;
        // After the count 2 come four-byte entries of track and time: 1125 gives 02 00:15:00 and
        // 4725, 63 x 75, gives 02 01:03:00. The segment item listed first uses up no track number.
        EXPECT_EQ(CtlSlice(entries, 0, 20),
                  (CtlBytes{'E',  'N',  'T',  'R',  'Y',  'V',  'C',  'D',  version, 0x00,
                            0x00, 0x02, 0x02, 0x00, 0x15, 0x00, 0x02, 0x01, 0x03,    0x00}));
        EXPECT_TRUE(CtlAllZero(entries, 20, 2048));
    }
}

TEST(SVCDEntriesFile, WithoutMpegTracksEveryEntryIsZero) {
    CtlProject p(1);
    SVCDVolumePlan plan(p.project);
    plan.GetEntriesWriter()->Prepare();
    const CtlBytes entries = CtlBytesOf(*plan.GetEntriesWriter());
    EXPECT_EQ(CtlSlice(entries, 8, 4), (CtlBytes{0x01, 0x00, 0x00, 0x00}));
    EXPECT_TRUE(CtlAllZero(entries, 12, 2048));
}

// 500 entry points fill the table (the last at bytes 2008-2011, track 12 from "AVTrackNo" 10); a
// 501st is refused with an error instead of being written past the table.
TEST(SVCDEntriesFile, MoreThanFiveHundredEntryPointsAreRefused) {
    for (const uint32_t points : {500u, 501u}) {
        CtlProject p(2);
        CtlTrack first{false, 1000};
        // Repeated addresses are not merged: the same 75 counts once for each time it is listed,
        // so these make 499 entries, or 500 in the refused case.
        first.entryPoints.assign(points - 1, 75);
        CtlTrack second{false, 1000};
        second.avTrackNo = 10;
        // Entry 500 starts at 12 + 4 x 499 = 2008, and its track byte comes from the stored number
        // 10, not from the place as second track: 10 + 2 = 12.
        second.entryPoints = {4574};
        p.Tracks({first, second});
        SVCDVolumePlan plan(p.project);
        if (points > 500) {
            EXPECT_THROW(plan.GetEntriesWriter()->Prepare(), KV_X);
            continue;
        }
        plan.GetEntriesWriter()->Prepare();
        const CtlBytes entries = CtlBytesOf(*plan.GetEntriesWriter());
        EXPECT_EQ(CtlSlice(entries, 10, 6), (CtlBytes{0x01, 0xF4, 0x02, 0x00, 0x01, 0x00}));
        EXPECT_EQ(CtlSlice(entries, 2008, 4), (CtlBytes{0x12, 0x01, 0x00, 0x74}));
        EXPECT_TRUE(CtlAllZero(entries, 2012, 2048));
    }
}

// Track numbers are two BCD digits after the data track: 98 MPEG tracks end at track 99 (0x99); a
// 99th track, or a track the project numbers 98 (disc track 100, which BCD cannot hold), is refused
// with the disc's limit before the record holds anything of the project.
TEST(SVCDEntriesFile, TrackNumbersEndAtNinetyNineAndMoreAreRefused) {
    CtlProject full(2);
    std::vector<CtlTrack> tracks(98, CtlTrack{false, 1000});
    for (uint32_t i = 0; i < tracks.size(); ++i) {
        // Numbers 0 to 97 become disc tracks 2 to 99, the whole range left after the data track.
        tracks[i].avTrackNo = i;
        tracks[i].entryPoints = {75};
    }
    full.Tracks(tracks);
    SVCDVolumePlan plan(full.project);
    plan.GetEntriesWriter()->Prepare();
    const CtlBytes entries = CtlBytesOf(*plan.GetEntriesWriter());
    EXPECT_EQ(CtlSlice(entries, 10, 6), (CtlBytes{0x00, 0x62, 0x02, 0x00, 0x01, 0x00}));
    EXPECT_EQ(CtlSlice(entries, 12 + 4 * 97, 4), (CtlBytes{0x99, 0x00, 0x01, 0x00}));

    struct Row {
        const char* what;
        uint32_t count;
        uint32_t lastNumber;
        const char* refusal;
    };
    for (const Row row :
         {Row{"99 tracks", 99, 98, "The project makes 99 MPEG tracks: a disc holds at most 98"},
          Row{"a track numbered 98", 2, 98, "The project makes 99 MPEG tracks: a disc holds at most 98"}}) {
        SCOPED_TRACE(row.what);
        CtlProject over(2);
        std::vector<CtlTrack> list(row.count, CtlTrack{false, 1000});
        for (uint32_t i = 0; i < list.size(); ++i) list[i].avTrackNo = i;
        // The count in the message follows the highest track number, not the length of the list:
        // two tracks numbered 0 and 98 are refused as 98 + 1 = 99 tracks. In the first row this
        // sets the value that is already there.
        list.back().avTrackNo = row.lastNumber;
        over.Tracks(list);
        SVCDVolumePlan overPlan(over.project);
        try {
            overPlan.GetEntriesWriter()->Prepare();
            ADD_FAILURE() << "no refusal";
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetError(), kSVCDSourceRefused);
            EXPECT_STREQ(error.what(), row.refusal);
        }
    }
}

// ---- LOT and LOT_X

TEST(SVCDLotFile, OffsetsByListIdThenUnusedWords) {
    CtlProject p(2);
    EditorArray<ListIDEditor> lot = p.Svcd().GetSVCDLot();
    // Each pair is the offset for LOT and the one for LOT_X; its index is the list ID. Words are
    // 16 bits wide, so 0x1000A is written as its low half, 00 0A.
    const uint32_t offsets[][2] = {{0, 0}, {0, 0}, {4, 6}, {9, 0x1000A}};
    for (const auto& o : offsets) {
        ListIDEditor entry = lot.Append();
        entry.SetListIDOffset(o[0]);
        entry.SetListIDOffsetX(o[1]);
    }
    SVCDVolumePlan plan(p.project);
    struct Row {
        SVCDBaseWriter* writer;
        CtlBytes head;
    };
    const Row rows[] = {{plan.GetLotWriter(), {0, 0, 0, 0, 0, 4, 0, 9}},
                        {plan.GetLotXWriter(), {0, 0, 0, 0, 0, 6, 0, 0x0A}}};
    for (const Row& row : rows) {
        row.writer->Prepare();
        const CtlBytes bytes = CtlBytesOf(*row.writer);
        ASSERT_EQ(bytes.size(), 65536u);
        EXPECT_EQ(CtlSlice(bytes, 0, 8), row.head);
        // Four entries fill 8 bytes; every word past the list reads 0xFFFF, which sets an unused
        // ID apart from a stored offset of 0.
        EXPECT_EQ(CtlSlice(bytes, 8, 65536 - 8), CtlBytes(65536 - 8, 0xFF));
    }
}

TEST(SVCDLotFile, AnEmptyListGivesOnlyUnusedWords) {
    CtlProject p(1);
    SVCDVolumePlan plan(p.project);
    plan.GetLotWriter()->Prepare();
    const CtlBytes bytes = CtlBytesOf(*plan.GetLotWriter());
    EXPECT_EQ(bytes, CtlBytes(65536, 0xFF));
}

// ---- TRACKS.SVD

// A track's playing time is how long it plays, in minutes, seconds and 75ths of a second, whatever
// its sector count (an SVCD reads 150 sectors a second); bit 5 of the content byte is reserved.
TEST(SVCDTracksFile, PlayingTimesAndContentsOfTheMpegTracks) {
    CtlProject p(1);
    p.Svcd().SetNumOfTracks(3);
    CtlTrack minute{false, 9000, false, 0, 7, 1}, longer{false, 22500, false, 2, 1, 3},
        ntsc{false, 3002, false, 0, 3, 1};
    minute.playTime = 60.0;
    longer.playTime = 150.0;
    // Fractions of a 75th are dropped: 599 x 1001 / 30000 s is about 1498.998 of them, and 1498 =
    // 19 x 75 + 73 gives 00:19:73 rather than 00:19:74.
    ntsc.playTime = 599 * 1001 / 30000.0; // 19.987 s: 599 NTSC pictures
    p.Tracks({{true, 150}, minute, longer, ntsc});
    SVCDVolumePlan plan(p.project);
    plan.GetTracksWriter()->Prepare();
    const CtlBytes tracks = CtlBytesOf(*plan.GetTracksWriter());
    ASSERT_EQ(tracks.size(), 2048u);
    // Byte 10 counts the three MPEG tracks without the segment item. The times come first, three
    // bytes each, then the content bytes in the same track order: 0x87 is ogt 2 in the top bits,
    // video 1 and audio 3.
    EXPECT_EQ(CtlSlice(tracks, 0, 23),
              (CtlBytes{'T',  'R',  'A',  'C',  'K',  'S',  'V',  'D',  0x01, 0x00, 0x03, 0x01,
                        0x00, 0x00, 0x02, 0x30, 0x00, 0x00, 0x19, 0x73, 0x1D, 0x87, 0x0D}));
    EXPECT_TRUE(CtlAllZero(tracks, 23, 2048));
    EXPECT_EQ(p.Svcd().GetTracksSectorCount(), 1u);
}

// One entry per MPEG track present, whatever "NumOfTracks" says: none, one for one track under a
// stored count of 2 or of ten million (which sizes nothing).
TEST(SVCDTracksFile, EntriesForTheTracksPresent) {
    struct Row {
        uint32_t stored, present;
        CtlBytes head;
    };
    const Row rows[] = {
        {0, 0, {'T', 'R', 'A', 'C', 'K', 'S', 'V', 'D', 0x01, 0x00, 0x00}},
        {2, 1, {'T', 'R', 'A', 'C', 'K', 'S', 'V', 'D', 0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x1D}},
        {10000000, 1, {'T', 'R', 'A', 'C', 'K', 'S', 'V', 'D', 0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x1D}},
    };
    for (const Row& row : rows) {
        CtlProject p(1);
        p.Svcd().SetNumOfTracks(row.stored);
        CtlTrack one{false, 1, false, 0, 7, 1};
        one.playTime = 1.0 / 75;
        if (row.present > 0) p.Tracks({CtlTrack{true, 150}, one});
        SVCDVolumePlan plan(p.project);
        plan.GetTracksWriter()->Prepare();
        const CtlBytes tracks = CtlBytesOf(*plan.GetTracksWriter());
        ASSERT_EQ(tracks.size(), 2048u);
        EXPECT_EQ(CtlSlice(tracks, 0, row.head.size()), row.head);
        EXPECT_TRUE(CtlAllZero(tracks, row.head.size(), 2048));
        EXPECT_EQ(p.Svcd().GetTracksSectorCount(), 1u);
    }
}

// 98 MPEG tracks, the most a disc holds, fill 11 + 4 x 98 = 403 bytes of one sector with their count
// in its byte; a 99th is refused by the writer itself (its count byte and the two BCD digits of a track
// number would not hold it), whatever check the project passed before, and the project keeps the
// sector count it had.
TEST(SVCDTracksFile, NinetyEightTracksFitAndANinetyNinthIsRefused) {
    CtlProject full(1);
    full.Tracks(std::vector<CtlTrack>(98, CtlTrack{false, 1, false, 0, 3, 1}));
    SVCDVolumePlan plan(full.project);
    plan.GetTracksWriter()->Prepare();
    const CtlBytes tracks = CtlBytesOf(*plan.GetTracksWriter());
    ASSERT_EQ(tracks.size(), 2048u);
    EXPECT_EQ(tracks[10], 98);
    EXPECT_EQ(tracks[11 + 3 * 98], 0x0D);
    EXPECT_EQ(tracks[11 + 4 * 98 - 1], 0x0D);
    EXPECT_TRUE(CtlAllZero(tracks, 11 + 4 * 98, 2048));
    EXPECT_EQ(full.Svcd().GetTracksSectorCount(), 1u);

    // 99 is the first count refused. 510 tracks would need 11 + 4 x 510 = 2051 bytes, more than
    // one sector, and are refused as well instead of growing the file.
    for (const uint32_t count : {99u, 510u}) {
        CtlProject over(1);
        // A marker other than the 1 that a one-sector file stores, so a write-back ahead of the
        // check would show.
        over.Svcd().SetTracksSectorCount(5);
        over.Tracks(std::vector<CtlTrack>(count, CtlTrack{false, 1, false, 0, 3, 1}));
        SVCDVolumePlan overPlan(over.project);
        EXPECT_THROW(overPlan.GetTracksWriter()->Prepare(), KV_X) << count;
        EXPECT_EQ(over.Svcd().GetTracksSectorCount(), 5u) << count;
    }
}

// ---- SEARCH.DAT

TEST(SVCDSearchFile, ScanPointsAsDiscTimes) {
    CtlProject p(1);
    SVCDVolumePlan plan(p.project);
    auto* search = static_cast<SVCDSearchWriter*>(plan.GetSearchWriter());
    search->PrepareScanPoints({0, 1, 150, 4501});
    // The 13-byte header holds the count 4 in bytes 10-11; then come three BCD bytes per point, so
    // 150 becomes 00:02:00 and 4501 becomes 01:00:01. That makes 13 + 3 x 4 = 25 bytes, with no
    // padding to a sector.
    EXPECT_EQ(CtlBytesOf(*search),
              (CtlBytes{'S',  'E',  'A',  'R',  'C',  'H',  'S',  'V',  0x01, 0x00, 0x00, 0x04, 0x01,
                        0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01}));
    search->Prepare(); // does nothing: the scan points stay
    EXPECT_EQ(search->GetSize(), 25u);
}

TEST(SVCDSearchFile, SizesAndSectorCounts) {
    struct Row {
        uint32_t points, bytes, sectors;
    };
    // The size is 13 + 3 x points and the sector count is rounded up: 678 points end one byte
    // short of a full sector, and one more needs a second. Even without points the header takes
    // one sector.
    const Row rows[] = {{0, 13, 1}, {678, 2047, 1}, {679, 2050, 2}};
    for (const Row& row : rows) {
        CtlProject p(1);
        SVCDVolumePlan plan(p.project);
        auto* search = static_cast<SVCDSearchWriter*>(plan.GetSearchWriter());
        search->PrepareScanPoints(std::vector<uint32_t>(row.points, 4500));
        const CtlBytes bytes = CtlBytesOf(*search);
        ASSERT_EQ(bytes.size(), row.bytes);
        EXPECT_EQ(CtlSlice(bytes, 10, 3),
                  (CtlBytes{static_cast<uint8_t>(row.points >> 8), static_cast<uint8_t>(row.points), 0x01}));
        if (row.points > 0) {
            EXPECT_EQ(CtlSlice(bytes, row.bytes - 3, 3), (CtlBytes{0x01, 0x00, 0x00}));
        }
        EXPECT_EQ(p.Svcd().GetSearchSectorCount(), row.sectors);
    }
}

// ---- The three ways out

class CtlFiles : public filespectest::FileSpecDrive {};

std::vector<uint8_t> CtlFileBytes(const std::filesystem::path& path) {
    // Binary mode, as a text-mode read could change bytes that look like line ends.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(streamrest::ReadRest(in));
}

CtlBytes CtlStreamBytes(rt_stream& stream) {
    CtlBytes all;
    CtlBytes piece(1000);
    for (;;) {
        uint32_t got = 0;
        EXPECT_EQ(stream.Read(piece.data(), 1000, &got), kStreamOK);
        all.insert(all.end(), piece.begin(), piece.begin() + got);
        // A short read marks the end. If the length were a multiple of 1000, one more read with a
        // count of 0 would close the loop, so the stream must report kStreamOK at its end too.
        if (got < 1000) return all;
    }
}

// Every writer of each kind: WriteTo, the written file and the disc-image stream (padded to whole
// sectors) carry the same bytes.
TEST_F(CtlFiles, MemoryFileAndImageStreamAgree) {
    struct Row {
        uint32_t type;
        std::vector<std::string> files; // path under the volume folder
    };
    const Row rows[] = {
        {1,
         {"SVCD/INFO.SVD", "SVCD/ENTRIES.SVD", "SVCD/LOT.SVD", "SVCD/SEARCH.DAT", "SVCD/TRACKS.SVD",
          "SVCD/PSD.SVD"}},
        {2,
         {"VCD/INFO.VCD", "VCD/ENTRIES.VCD", "VCD/LOT.VCD", "EXT/LOT_X.VCD", "VCD/PSD.VCD", "EXT/PSD_X.VCD"}},
    };
    for (const Row& row : rows) {
        CtlProject p(row.type);
        p.Svcd().SetNumOfTracks(1);
        CtlTrack track{false, 4500, true};
        track.entryPoints = {150};
        p.Tracks({track});
        EditorArray<ListIDEditor> lot = p.Svcd().GetSVCDLot();
        // The first entry, list ID 0, keeps its defaults; the offset 1 belongs to list ID 1, the
        // ID of the play list below.
        lot.Append();
        lot.Append().SetListIDOffset(1);
        SVCDPlayListEditor playList;
        p.Svcd().AddPlayList(playList);
        playList.SetListID(1);
        // Stored apart from the items themselves, so it has to match the two appended next.
        playList.SetNoOfItems(2);
        for (const uint32_t item : {2u, 3u}) playList.GetPlayItemNos().Append().SetPlayItemNo(item);
        SVCDVolumePlan plan(p.project);
        const FileSpec folder("T:");
        plan.SetUp(&folder, "V", true);
        for (const std::string& file : row.files) {
            SCOPED_TRACE(file);
            const std::string name = file.substr(file.find('/') + 1);
            SVCDBaseWriter* writer = plan.WriterForFile(name);
            ASSERT_NE(writer, nullptr);
            // The plain Prepare of the search writer does nothing, so its points have to be handed
            // over here.
            if (name == "SEARCH.DAT")
                static_cast<SVCDSearchWriter*>(writer)->PrepareScanPoints({1, 2, 3});
            else
                writer->Prepare();
            const CtlBytes memory = CtlBytesOf(*writer);
            writer->Write();
            EXPECT_EQ(CtlFileBytes(Host() / "V" / file), memory);
            SVCD_nav_writer_rt_stream stream(&plan, name);
            CtlBytes padded = memory;
            // Rounds up to whole sectors: the 13 + 3 x 3 = 22 bytes of SEARCH.DAT become 2048,
            // while the 65536 of LOT stay as they are.
            padded.resize((memory.size() + 2047) / 2048 * 2048, 0);
            EXPECT_EQ(CtlStreamBytes(stream), padded);
        }
    }
}

TEST_F(CtlFiles, AFileThatCannotBeWrittenNamesItself) {
    CtlProject p(1);
    SVCDVolumePlan plan(p.project);
    const FileSpec folder("T:");
    plan.SetUp(&folder, "V", false); // no folders: the control folder is missing
    // Stands outside the try block: preparing must succeed without the folder, and the error is
    // expected from Write.
    plan.GetInfoWriter()->Prepare();
    try {
        plan.GetInfoWriter()->Write();
        ADD_FAILURE() << "no error";
    } catch (const FileError& error) {
        EXPECT_NE(error.GetPath().find("INFO.SVD"), std::string::npos) << error.GetPath();
    }
}

} // namespace
