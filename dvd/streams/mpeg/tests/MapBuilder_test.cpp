// Tests of the MPEG map builder and its file input: stream files and entries of an ffmpeg DVD program
// stream checked against mpeg2desc and ffprobe, title-set names, CDXA files, bad input.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dvd/operations/streams/Tickler.h"
#include "dvd/streams/StreamClassTypes.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/streams/mpeg/tests/NavPackStreams.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace {

// Records every progress value.
class MapProgressLog : public TickleImplBase {
public:
    void Refresh() override {}
    void Progress(double value) override { values.push_back(value); }
    // One value is kept per call, so the size of this vector is the number of progress steps a
    // parse reported.
    std::vector<double> values;
};

// Runs a builder over bytes held in memory.
void MapFeed(MPEGMapBuilder& builder, const std::vector<uint8_t>& bytes) {
    // The tests call EndOnce themselves after this when they need the parse ended.
    // SlicesMustComeInOrder leaves it out, so the errors it sees are thrown while the bytes are
    // being fed.
    navpack::Feed(builder, bytes);
}

std::vector<uint8_t> MapStartCode(uint8_t id) {
    return {0, 0, 1, id};
}

void MapAppend(std::vector<uint8_t>& to, const std::vector<uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// What follows the sequence header of MapVideoWithSlices.
enum class MapVersion {
    kMPEG1,      // nothing: MPEG-1 video
    kMPEG2,      // a sequence extension (identifier 1): MPEG-2 video
    kDisplayExt, // a sequence display extension (identifier 2) where the sequence extension belongs
    kCutExt,     // an extension start code with nothing after it
};

// A video elementary stream: sequence header (and what the version puts after it), GOP header, then one
// I picture per list of slice ids.
std::vector<uint8_t> MapVideoWithSlices(const std::vector<std::vector<uint8_t>>& pictures,
                                        MapVersion version = MapVersion::kMPEG1) {
    std::vector<uint8_t> v;
    MapAppend(v, MapStartCode(0xB3));
    // The same sequence header goes in front of every version. What tells MPEG-1 from MPEG-2 in
    // these streams is therefore the extension after it and nothing in these eight bytes.
    MapAppend(v, {0x2D, 0x01, 0xE0, 0x34, 0xFF, 0xFF, 0xE0, 0x18});
    if (version == MapVersion::kMPEG2) {
        MapAppend(v, MapStartCode(0xB5));
        // The identifier is the top four bits of the byte after the extension start code: 0x14
        // gives 1 here, while 0x23 in the display branch gives 2.
        MapAppend(v, {0x14, 0x8A, 0x00, 0x01, 0x00, 0x00});
    } else if (version == MapVersion::kDisplayExt) {
        MapAppend(v, MapStartCode(0xB5));
        MapAppend(v, {0x23, 0x05, 0x05, 0x05, 0x2D, 0x02, 0x1E, 0x00});
    } else if (version == MapVersion::kCutExt) {
        // The GOP start code follows at once, so this extension has no identifier byte of its own.
        MapAppend(v, MapStartCode(0xB5));
    }
    MapAppend(v, MapStartCode(0xB8));
    MapAppend(v, {0x00, 0x08, 0x00, 0x00});
    for (const std::vector<uint8_t>& slices : pictures) {
        MapAppend(v, MapStartCode(0x00));
        // Each picture gets the same header bytes, so pictures differ only in their slice ids. An
        // empty slice list would still make a picture header.
        MapAppend(v, {0x00, 0x0F, 0xFF, 0xF8});
        for (uint8_t id : slices) {
            MapAppend(v, MapStartCode(id));
            // Filler for the slice body. It must not contain 00 00 01, or the parser would find a
            // start code the test did not ask for.
            MapAppend(v, {0x12, 0x34, 0x56});
        }
    }
    return v;
}

// Runs the callable and turns a KV_X into its error code, with 0 standing for a run that threw
// nothing. Exceptions of other types pass through and fail the test in gtest.
int32_t MapErrorOf(const std::function<void()>& run) {
    try {
        run();
    } catch (const KV_X& error) {
        return error.GetError();
    }
    return 0;
}

// Fixture for tests that parse into one session summary. gtest constructs a new fixture for each
// test, so stream files and unique IDs start afresh; within a test, several builders can add to
// the same summary. Info and Map take the index of a stream file in that summary, so tests assert
// the file count or look the index up by name first.
class MapBuilderTest : public streamobj::FilesTest {
protected:
    // Copies a host file into the working folder; answers its drive path.
    std::string Place(const std::string& hostPath, const std::string& name) {
        const std::vector<uint8_t> bytes = mpegoutside::ReadFile(hostPath);
        const std::string path = File(name);
        // The bytes go through a std::string built from a range, so zero bytes in the media
        // survive the copy.
        WriteBytes(path, std::string(bytes.begin(), bytes.end()));
        return path;
    }
    Stream::StreamInfoEditor Info(uint32_t index) {
        Stream::StreamFileEditor file;
        summary.editor.GetStreamFile(index, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        return info;
    }
    Stream::MPEGMapEditor Map(uint32_t index) {
        Stream::StreamFileEditor file;
        summary.editor.GetStreamFile(index, file);
        Stream::MPEGMapEditor map;
        file.GetMPEGMap(map);
        return map;
    }
    streamobj::Summary summary;
};

// mpeg2desc's reading of a program stream: for every sequence header and GOP header the offset of the
// pack header before it, and the entry type the map gives it.
std::vector<std::pair<uint32_t, uint64_t>> MapExpectedVideoEntries(const std::string& path) {
    // Pairs of entry type and byte offset in file order: type 2 for a sequence header, type 3 for
    // a GOP header that has no sequence header of its own.
    std::vector<std::pair<uint32_t, uint64_t>> entries;
    // The path is put between single quotes in the shell command, so it must not contain one
    // itself.
    std::istringstream lines(mpegoutside::Run("mpeg2desc < '" + path + "' 2>/dev/null"));
    std::string line;
    uint64_t pack = 0;
    uint32_t last = 0;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(": ");
        // Only lines with eight characters of hex offset before the first ": " describe a start
        // code. Other lines, including those with no colon at all, are skipped before the offset
        // is converted.
        if (colon != 8) continue;
        const uint64_t offset = std::stoull(line.substr(0, 8), nullptr, 16);
        const std::string what = line.substr(colon + 2);
        if (what.rfind("mpeg2 pack hdr", 0) == 0) {
            pack = offset;
        } else if (what.rfind("sequence hdr", 0) == 0) {
            entries.emplace_back(2, pack);
            last = 2;
        } else if (what.rfind("GOP:", 0) == 0) {
            // A GOP header right after a sequence header belongs to the entry already made. For a
            // sequence and GOP in the pack at 0, then a lone GOP in the pack at 0x8000, the result
            // is (2, 0) and (3, 0x8000). Setting last to 3 afterwards is what lets the second GOP
            // make its entry.
            if (last != 2) entries.emplace_back(3, pack);
            last = 3;
        }
    }
    return entries;
}

TEST_F(MapBuilderTest, ProgramStreamMapsEveryElementaryStreamAsTheToolsReadIt) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg"));
    ASSERT_TRUE(mpegoutside::HaveTool("mpeg2desc"));
    ASSERT_TRUE(mpegoutside::HaveTool("ffprobe"));
    const std::string& host = mpegoutside::SharedDvd().programStream;
    ASSERT_FALSE(mpegoutside::ReadFile(host).empty());
    const std::string media = Place(host, "ps.mpg");
    // A starting identity other than 0 shows that numbering goes on from the session: the four
    // streams get 11 to 14.
    summary.editor.SetLastUniqueID(10);
    MapProgressLog progress;
    {
        MPEGMapBuilder builder(summary.editor);
        builder.ParseFile(FileSpec(media), Tickler(&progress));
        // Kind 2 is a program stream mapped without title-set navigation; the dvdauthor title set
        // below gives 1. The stream type of each map carries the same number.
        EXPECT_EQ(builder.GetKind(), 2u);
    }
    // Used twice: for the step count, rounded up so that 65,537 bytes make two steps, and as the
    // end of the single system stream part, which runs from 0 over the whole file.
    const uint64_t size = mpegoutside::ReadFile(host).size();
    // One progress step per 65536-byte block.
    EXPECT_EQ(progress.values.size(), (size + 65535) / 65536);

    ASSERT_EQ(summary.editor.GetStreamFileCount(), 4u);
    struct Row {
        const char* name;
        uint32_t classType;
        uint32_t index;
    };
    // The rows are not in stream file order, which is why they are looked up by name. The names
    // begin with the VOB id, 0 here and 1 once dvdauthor has built the title set.
    const Row rows[] = {{"V0000bd80", 0x30009, 5},
                        {"V0000bda0", 0x30007, 5},
                        {"V0000c000", 0x30008, 0},
                        {"V0000e000", 0x10003, 0}};
    std::map<std::string, uint32_t> byName;
    for (uint32_t i = 0; i < 4; ++i) {
        byName[Info(i).GetName()] = i;
        // Numbered after the session's last identity, in order.
        EXPECT_EQ(Info(i).GetUniqueID(), 11 + i);
        EXPECT_EQ(Map(i).GetMPEGStreamType(), 2u);
        Stream::StreamFileEditor file;
        summary.editor.GetStreamFile(i, file);
        Stream::SystemStreamPartArray parts = file.GetSystemStreamParts();
        ASSERT_EQ(parts.GetCount(), 1u);
        EXPECT_EQ(parts.GetAt(0).GetFrom(), 0u);
        EXPECT_EQ(parts.GetAt(0).GetTo(), size);
    }
    EXPECT_EQ(summary.editor.GetLastUniqueID(), 14u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // This has to come before the lookup: operator[] on a missing name would insert index 0
        // and the checks would silently read another stream.
        ASSERT_EQ(byName.count(row.name), 1u);
        const uint32_t i = byName[row.name];
        EXPECT_EQ(uint32_t(Info(i).GetStreamClassType()), row.classType);
        EXPECT_EQ(Info(i).GetSuggestedIndex(), row.index);
        EXPECT_GT(Map(i).GetEntryPoints().GetCount(), 0u);
    }

    // Video entries at the pack headers before the sequence and GOP headers, as mpeg2desc lists them.
    Stream::EntryArray video = Map(byName["V0000e000"]).GetEntryPoints();
    const auto expected = MapExpectedVideoEntries(host);
    // Equal counts are asserted first because the loop indexes expected with the positions of
    // video.
    ASSERT_EQ(video.GetCount(), expected.size());
    for (uint32_t i = 0; i < video.GetCount(); ++i) {
        EXPECT_EQ(video.GetAt(i).GetEntryType(), expected[i].first) << i;
        EXPECT_EQ(video.GetAt(i).GetBytePos(), expected[i].second) << i;
    }

    // The first entry starts at the first I picture as ffprobe times it, placed on whole fields of the
    // time line from 0 (half a field is 750.75 ticks of 90 kHz).
    const std::string frames = mpegoutside::Run("ffprobe -v error -select_streams v:0 -show_entries "
                                                "frame=pts,pict_type -of csv=p=0 '" +
                                                host + "'");
    std::istringstream frameLines(frames);
    std::string frameLine;
    int64_t firstI = -1;
    while (std::getline(frameLines, frameLine)) {
        const size_t comma = frameLine.find(',');
        if (comma == std::string::npos) continue;
        if (frameLine.find('I') != std::string::npos) {
            firstI = std::stoll(frameLine.substr(0, comma));
            break;
        }
    }
    ASSERT_GE(firstI, 0);
    EXPECT_NEAR(double(video.GetAt(0).GetPTS()), double(firstI), 750.75);
    // Multiplying by 300 turns 90 kHz ticks into 27 MHz units, where a field is the whole number
    // 450,450 instead of 1501.5 ticks. A time of 3003 gives 900,900, exactly two fields, and
    // passes; 1501 gives 450,300 and does not.
    EXPECT_EQ(video.GetAt(0).GetPTS() * 300 % 450450, 0u);
    EXPECT_NEAR(Info(byName["V0000e000"]).GetStartTime(), double(video.GetAt(0).GetPTS()) / 90000.0, 1e-9);
    EXPECT_NEAR(Info(byName["V0000e000"]).GetDuration(), 2.0, 0.1);
    // Audio streams know their rates.
    EXPECT_EQ(Info(byName["V0000bda0"]).GetSampleRate(), 48000u);
    EXPECT_EQ(Info(byName["V0000bda0"]).GetNumChannels(), 2u);
    EXPECT_EQ(Info(byName["V0000c000"]).GetSampleRate(), 48000u);
}

TEST_F(MapBuilderTest, DVDTitleSetEntriesSitAtTheNavigationPacks) {
    ASSERT_TRUE(mpegoutside::HaveTool("dvdauthor"));
    ASSERT_TRUE(mpegoutside::HaveTool("mpeg2desc"));
    const std::string& host = mpegoutside::SharedDvd().programStream;
    const std::string folder = host.substr(0, host.rfind('/')) + "/dvd";
    // The old folder is removed first because dvdauthor adds title sets to an existing one, and
    // the file read below must be the title set just made. The second call, which writes the table
    // of contents, runs only if the first succeeded. All output is dropped, so a failure shows up
    // at the check that the VOB is not empty.
    mpegoutside::Run("rm -rf '" + folder + "'; VIDEO_FORMAT=NTSC dvdauthor -o '" + folder + "' -t '" + host +
                     "' >/dev/null 2>&1 && dvdauthor -o '" + folder + "' -T >/dev/null 2>&1");
    const std::string vobHost = folder + "/VIDEO_TS/VTS_01_1.VOB";
    ASSERT_FALSE(mpegoutside::ReadFile(vobHost).empty());
    Place(vobHost, "VTS_01_1.VOB");
    // The parse starts from this IFO name, but the file holds only zeros, so the entries must come
    // from the VOB next to it.
    WriteBytes(File("VTS_01_0.IFO"), std::string(2048, '\0'));

    // The navigation packs as mpeg2desc lists them: the pack header before each PCI packet.
    std::vector<uint64_t> navPacks;
    std::istringstream lines(mpegoutside::Run("mpeg2desc < '" + vobHost + "' 2>/dev/null"));
    std::string line;
    uint64_t pack = 0;
    while (std::getline(lines, line)) {
        // The length test comes first so that index 8 exists, and it also drops short lines before
        // the offset is converted.
        if (line.size() < 10 || line[8] != ':') continue;
        const uint64_t offset = std::stoull(line.substr(0, 8), nullptr, 16);
        if (line.find("pack hdr") != std::string::npos) pack = offset;
        if (line.find("PCI") != std::string::npos) navPacks.push_back(pack);
    }
    ASSERT_FALSE(navPacks.empty());

    {
        MPEGMapBuilder builder(summary.editor);
        builder.ParseFile(FileSpec(File("VTS_01_0.IFO")), Tickler());
        EXPECT_EQ(builder.GetKind(), 1u);
    }
    std::map<std::string, uint32_t> byName;
    for (uint32_t i = 0; i < summary.editor.GetStreamFileCount(); ++i) byName[Info(i).GetName()] = i;
    ASSERT_EQ(byName.count("V0001e000"), 1u);
    const uint32_t v = byName["V0001e000"];
    EXPECT_EQ(Map(v).GetMPEGStreamType(), 1u);
    Stream::EntryArray entries = Map(v).GetEntryPoints();
    // Entries of other types are left out. Comparing the whole list then checks the number, order
    // and offsets of the navigation packs at once.
    std::vector<uint64_t> typeOne;
    for (uint32_t i = 0; i < entries.GetCount(); ++i)
        if (entries.GetAt(i).GetEntryType() == 1) typeOne.push_back(entries.GetAt(i).GetBytePos());
    EXPECT_EQ(typeOne, navPacks);
    // Times run from 0 in each VOB; one cell gives one chapter point.
    EXPECT_EQ(entries.GetAt(0).GetSPTM(), 0u);
    EXPECT_NE(entries.GetAt(0).GetVOBUEPTM(), 0xFFFFFFFFu);
    Stream::StreamFileEditor file;
    summary.editor.GetStreamFile(v, file);
    EXPECT_EQ(file.GetChapterPointCount(), 1u);
    EXPECT_NEAR(Info(v).GetDuration(), 2.0, 0.1);
}

// Two builders in turn write to one summary. The second parse of the same file adds four new
// stream files, numbered 5 to 8, and does not reuse the first four.
TEST_F(MapBuilderTest, SecondParseContinuesTheIdentities) {
    ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg"));
    const std::string media = Place(mpegoutside::SharedDvd().programStream, "ps.mpg");
    for (int pass = 0; pass < 2; ++pass) {
        MPEGMapBuilder builder(summary.editor);
        builder.ParseFile(FileSpec(media), Tickler());
    }
    ASSERT_EQ(summary.editor.GetStreamFileCount(), 8u);
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Info(i).GetUniqueID(), i + 1);
    EXPECT_EQ(summary.editor.GetLastUniqueID(), 8u);
}

TEST_F(MapBuilderTest, FileStartingWithAPESPacketMapsNothing) {
    std::vector<uint8_t> bytes;
    MapAppend(bytes, MapStartCode(0xE0));
    // The length field, 0x0008, covers exactly the eight bytes after it, so the video sequence
    // that follows lies outside the packet. Although that sequence is complete, a file opening
    // with this packet yields no stream file and no error.
    MapAppend(bytes, {0x00, 0x08, 0x81, 0x80, 0x05, 0x21, 0x00, 0x01, 0x00, 0x01});
    MapAppend(bytes, MapVideoWithSlices({{1}}));
    MPEGMapBuilder builder(summary.editor);
    EXPECT_EQ(MapErrorOf([&] {
                  MapFeed(builder, bytes);
                  builder.EndOnce();
              }),
              0);
    EXPECT_EQ(summary.editor.GetStreamFileCount(), 0u);
}

// MPEG-2 slices repeat their row or go on by one (01 starts over); MPEG-1 slices may span rows, so
// their ids skip, but never go back within a picture. The version is told by the extension that
// follows the sequence header.
TEST_F(MapBuilderTest, SlicesMustComeInOrder) {
    struct Case {
        const char* what;
        MapVersion version;
        std::vector<std::vector<uint8_t>> pictures;
        int32_t error;
    };
    using V = MapVersion;
    // The same ids can pass or fail by version: 01 03 skips row 2 and gives -20400 as MPEG-2, but
    // is accepted behind a display or cut extension, where the MPEG-1 rule applies.
    const Case cases[] = {
        {"MPEG-2 rows in order", V::kMPEG2, {{0x01, 0x02, 0x02, 0x03}}, 0},
        {"MPEG-2 skipped row", V::kMPEG2, {{0x01, 0x03}}, -20400},
        {"MPEG-2 row back", V::kMPEG2, {{0x01, 0x02, 0x03, 0x02}}, -20400},
        {"MPEG-2 01 starts over", V::kMPEG2, {{0x01, 0x02, 0x01, 0x02}}, 0},
        {"MPEG-2 first row skipped", V::kMPEG2, {{0x01, 0x02}, {0x05}}, -20400},
        {"MPEG-1 ids skip as ffmpeg writes them", V::kMPEG1, {{0x01, 0x03, 0x04, 0x06, 0x08}}, 0},
        {"MPEG-1 repeated ids", V::kMPEG1, {{0x01, 0x01, 0x02, 0x02}}, 0},
        {"MPEG-1 first slice below row 1", V::kMPEG1, {{0x02, 0x05, 0xAF}}, 0},
        {"MPEG-1 id back within a picture", V::kMPEG1, {{0x01, 0x05, 0x03}}, -20400},
        {"MPEG-1 01 again within a picture", V::kMPEG1, {{0x01, 0x05, 0x01}}, -20400},
        {"MPEG-1 each picture starts over", V::kMPEG1, {{0x01, 0x09}, {0x01, 0x03}, {0x02}}, 0},
        {"display extension is not MPEG-2", V::kDisplayExt, {{0x01, 0x03}}, 0},
        {"cut extension is not MPEG-2", V::kCutExt, {{0x01, 0x03}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own summary and builder, since a case that throws leaves its parse
        // half done.
        streamobj::Summary own;
        MPEGMapBuilder builder(own.editor);
        EXPECT_EQ(MapErrorOf([&] { MapFeed(builder, MapVideoWithSlices(c.pictures, c.version)); }), c.error);
    }
}

TEST_F(MapBuilderTest, TitleSetNames) {
    struct Case {
        const char* name;
        int32_t titleSet;
    };
    // 0 means the name belongs to no title set: lower case, another extension and a two-digit part
    // number all give it. VIDEO_TS.IFO and set number 00 both count as title set 1, and in x5 only
    // the digit counts.
    const Case cases[] = {{"VIDEO_TS.IFO", 1},  {"VTS_03_0.IFO", 3}, {"VTS_01_1.VOB", 1},
                          {"VTS_12_2.BUP", 12}, {"VTS_00_1.VOB", 1}, {"VTS_x5_1.VOB", 5},
                          {"vts_01_1.vob", 0},  {"VTS_01_1.MPG", 0}, {"VTS_01_10.VOB", 0}};
    for (const Case& c : cases) EXPECT_EQ(MPEGMapBuilder::TitleSetOfName(c.name), c.titleSet) << c.name;
}

TEST_F(MapBuilderTest, TitleSetStopsAtTheFirstMissingFile) {
    // Number 4 is left out on purpose. Expansion has to stop there, so VTS_01_5.VOB is not picked
    // up although it exists.
    for (const char* name : {"VTS_01_1.VOB", "VTS_01_2.VOB", "VTS_01_3.VOB", "VTS_01_5.VOB"})
        WriteBytes(File(name), std::string(100, 'x'));
    const std::vector<MPEGFilePiece> pieces =
        MPEGMapBuilder::ExpandTitleSet(FileSpec(File("VTS_01_1.VOB")), 1);
    ASSERT_EQ(pieces.size(), 3u);
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].file.GetName(), "VTS_01_" + std::to_string(i + 1) + ".VOB");
        EXPECT_EQ(pieces[i].from, 0u);
        EXPECT_EQ(pieces[i].length, 100u);
    }
}

// A CDXA file of n whole sectors plus extra bytes, each sector's payload filled with its number.
std::string MapCDXAFile(uint32_t sectors, uint32_t extra) {
    // The RIFF header takes 44 bytes and the first sector follows directly. Its size fields stay
    // zero, and the layout is still detected.
    std::string bytes(44, '\0');
    std::memcpy(&bytes[0], "RIFF", 4);
    std::memcpy(&bytes[8], "CDXAfmt ", 8);
    for (uint32_t s = 0; s < sectors; ++s) {
        std::string sector(2352, '\0');
        // Bytes 1 to 10 become 0xFF while bytes 0 and 11 stay zero, which makes the 12-byte sync
        // pattern at the start of a CD sector.
        for (int i = 1; i <= 10; ++i) sector[size_t(i)] = char(0xFF);
        // The payload starts after the 24-byte sector header. 24 + 2324 leaves 4 zero bytes of the
        // 2352 as the trailer.
        std::memset(&sector[24], int('a' + s), 2324);
        bytes += sector;
    }
    bytes += std::string(extra, '\0');
    return bytes;
}

TEST_F(MapBuilderTest, CDXAPayloadAndTheConsoleLine) {
    struct Case {
        uint32_t extra;
        bool line;
    };
    // With one extra byte the data after the 44-byte header is 7057 bytes, no longer a multiple of
    // 2352, and the parse must print the console line. Without it the data is 7056 bytes, exactly
    // three sectors, and the line must be absent.
    const Case cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
        const std::string path = File("AVSEQ01.DAT");
        WriteBytes(path, MapCDXAFile(3, c.extra));
        CDXALayout layout;
        ASSERT_TRUE(MPEGMapBuilder::DetectCDXA(FileSpec(path), layout));
        EXPECT_EQ(layout.dataStart, 44u);
        EXPECT_EQ(layout.sectorHeaderSize, 24u);
        EXPECT_EQ(layout.sectorDataSize, 2324u);
        EXPECT_EQ(layout.sectorTrailerSize, 4u);
        EXPECT_EQ(layout.syncLength, 12u);

        streamobj::Summary own;
        MPEGMapBuilder builder(own.editor);
        debugcapture::Start();
        // The piece spans the whole file, RIFF header included: 7100 bytes without the extra one,
        // of which only 3 * 2324 = 6972 are payload for the builder.
        builder.ParseFilePieces({MPEGFilePiece{FileSpec(path), 0, 44 + 3 * 2352 + c.extra}}, Tickler());
        const std::string out = debugcapture::Take();
        // The builder was offered the sector payloads only (a partial sector holds no payload bytes).
        EXPECT_EQ(builder.bytesOffered, 3u * 2324u);
        EXPECT_EQ(out.find("MPEGMapBuilder::ParseFilePieces - possible invalid file: ") != std::string::npos,
                  c.line)
            << out;
    }
}

TEST_F(MapBuilderTest, NotCDXA) {
    const std::string path = File("plain.dat");
    WriteBytes(path, std::string(200, 'r'));
    CDXALayout layout;
    EXPECT_FALSE(MPEGMapBuilder::DetectCDXA(FileSpec(path), layout));
    std::string broken = MapCDXAFile(1, 0);
    // Clears one of the ten 0xFF sync bytes of the first sector and leaves the RIFF header intact,
    // so a refusal here shows that detection looks at the sync pattern as well as the header.
    broken[44 + 5] = 0;
    WriteBytes(path, broken);
    EXPECT_FALSE(MPEGMapBuilder::DetectCDXA(FileSpec(path), layout));
}

} // namespace
