// The MPEG map builder bounded by its input: thousands of VOB ids make stream files only for streams
// with entries, sequence end codes mid-stream add headers but no slices to an entry, and what parsers
// report while the parse ends reaches their own streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/schemas/stream/StreamFileEditors.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/streams/mpeg/tests/NavPackStreams.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

using navpack::Bytes;

// Pushes the bytes through the builder and ends the parse; answers the 'DVer' code thrown, or 0.
int32_t BoundsRun(MPEGMapBuilder& builder, const Bytes& bytes) {
    try {
        navpack::Feed(builder, bytes);
        builder.EndOnce();
    } catch (const KV_X& error) {
        return error.GetError();
    }
    return 0;
}

Stream::StreamInfoEditor BoundsInfo(Stream::SessionFileEditor& session, uint32_t index) {
    Stream::StreamFileEditor file;
    session.GetStreamFile(index, file);
    Stream::StreamInfoEditor info;
    file.GetStreamInfo(info);
    return info;
}

Stream::MPEGMapEditor BoundsMap(Stream::SessionFileEditor& session, uint32_t index) {
    Stream::StreamFileEditor file;
    session.GetStreamFile(index, file);
    Stream::MPEGMapEditor map;
    file.GetMPEGMap(map);
    return map;
}

std::string BoundsName(uint32_t vobId, const char* key) {
    char name[16];
    std::snprintf(name, sizeof name, "V%04x%s", vobId, key);
    return name;
}

class MapBuilderBounds : public streamobj::FilesTest {
protected:
    streamobj::Summary summary;
};

// Every navigation unit names a VOB id of its own. Streams with entries (video at its sequence header,
// AC-3 at its packet) get a stream file each; the MPEG audio packets stamped before their VOBU make no
// entry and so no stream file. The AC-3 streams hold too few bytes for their first frame to be read
// before the parse ends: its stream information still reaches the AC-3 stream of its own VOB.
TEST_F(MapBuilderBounds, ThousandsOfVOBIdsMakeStreamFilesOnlyForStreamsWithEntries) {
    constexpr uint32_t kIds = 1500;
    // Bytes of one navigation unit: navigation pack (14 + 986 + 1024), pack header, video packet,
    // AC-3 packet (PES header 14, substream header 4, two frames of 256), MPEG audio packet.
    const uint32_t unitBytes =
        2024 + 14 + (14 + uint32_t(navpack::MPEG2Picture().size())) + (14 + 4 + 512) + (14 + 192);
    const Bytes bytes = navpack::ManyVOBIds(kIds);
    ASSERT_EQ(bytes.size(), size_t(kIds) * unitBytes);
    summary.editor.SetLastUniqueID(100);
    {
        MPEGMapBuilder builder(summary.editor);
        ASSERT_EQ(BoundsRun(builder, bytes), 0);
        EXPECT_EQ(builder.GetKind(), 1u);
    }
    ASSERT_EQ(summary.editor.GetStreamFileCount(), 2 * kIds);
    EXPECT_EQ(summary.editor.GetLastUniqueID(), 100 + 2 * kIds);
    for (uint32_t n = 0; n < kIds; ++n) {
        SCOPED_TRACE(n);
        Stream::StreamInfoEditor video = BoundsInfo(summary.editor, 2 * n);
        Stream::StreamInfoEditor ac3 = BoundsInfo(summary.editor, 2 * n + 1);
        ASSERT_EQ(video.GetName(), BoundsName(n + 1, "e000"));
        ASSERT_EQ(ac3.GetName(), BoundsName(n + 1, "bd80"));
        EXPECT_EQ(video.GetUniqueID(), 101 + 2 * n);
        EXPECT_EQ(ac3.GetUniqueID(), 102 + 2 * n);
        // The AC-3 frame header: frmsizecod 8 (64 kbit/s), fscod 0 (48 kHz), acmod 2 (two channels).
        EXPECT_EQ(ac3.GetBitRate(), 64000u);
        EXPECT_EQ(ac3.GetSampleRate(), 48000u);
        EXPECT_EQ(ac3.GetNumChannels(), 2u);
        // One entry each: the video one of type 1 at the navigation pack, its VOBU starting at 0.
        Stream::EntryArray entries = BoundsMap(summary.editor, 2 * n).GetEntryPoints();
        ASSERT_EQ(entries.GetCount(), 1u);
        EXPECT_EQ(entries.GetAt(0).GetEntryType(), 1u);
        EXPECT_EQ(entries.GetAt(0).GetBytePos(), uint64_t(n) * unitBytes);
        EXPECT_EQ(entries.GetAt(0).GetSPTM(), 0u);
        EXPECT_EQ(BoundsMap(summary.editor, 2 * n + 1).GetEntryPoints().GetCount(), 1u);
    }
}

TEST_F(MapBuilderBounds, NavigationUnitsWithoutEntriesMakeNoStreamFile) {
    navpack::VOBIdUnit unit;
    unit.video = false;
    unit.ac3 = false;
    summary.editor.SetLastUniqueID(7);
    {
        MPEGMapBuilder builder(summary.editor);
        EXPECT_EQ(BoundsRun(builder, navpack::ManyVOBIds(3000, unit)), 0);
        EXPECT_EQ(builder.GetVOBs().size(), 3000u);
    }
    EXPECT_EQ(summary.editor.GetStreamFileCount(), 0u);
    EXPECT_EQ(summary.editor.GetLastUniqueID(), 7u);
}

// A video elementary stream with a sequence end code in the middle: the units after it up to the next
// sequence header belong to the open entry, headers only; its slices (here 40,000 bytes of them) are
// not captured.
TEST_F(MapBuilderBounds, AfterASequenceEndOnlyHeaderUnitsReachTheEntry) {
    Bytes stream;
    Bytes headersOnly;
    auto unit = [&](std::initializer_list<int> bytes, size_t filler = 0) {
        Bytes u;
        navpack::Append(u, bytes);
        u.insert(u.end(), filler, 0x55);
        navpack::Append(stream, u);
        const bool slice = u[3] >= 0x01 && u[3] <= 0xAF;
        if (!slice) navpack::Append(headersOnly, u);
    };
    unit({0, 0, 1, 0xB3, 0x2D, 0x01, 0xE0, 0x34, 0x0E, 0xA6, 0x23, 0x80});
    unit({0, 0, 1, 0xB5, 0x14, 0x8A, 0x00, 0x01, 0x00, 0x00});
    unit({0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x40});
    unit({0, 0, 1, 0x00, 0x00, 0x0F, 0xFF, 0xF8});
    unit({0, 0, 1, 0xB5, 0x8F, 0xFF, 0xF3, 0x80});
    unit({0, 0, 1, 0x01}, 300);
    unit({0, 0, 1, 0x02}, 300);
    unit({0, 0, 1, 0xB7});
    // After the sequence end: user data, a GOP, two pictures with their extensions and slices.
    unit({0, 0, 1, 0xB2, 'c', 'u', 't'});
    unit({0, 0, 1, 0xB8, 0x00, 0x08, 0x00, 0x40});
    for (int picture = 0; picture < 2; ++picture) {
        unit({0, 0, 1, 0x00, 0x00, 0x4F, 0xFF, 0xF8});
        unit({0, 0, 1, 0xB5, 0x8F, 0xFF, 0xF3, 0x80});
        unit({0, 0, 1, 0x01}, 10000);
        unit({0, 0, 1, 0x02}, 10000);
        // Ids that would be out of order are not looked at either.
        unit({0, 0, 1, 0x09}, 1);
    }
    MPEGMapBuilder builder(summary.editor);
    ASSERT_EQ(BoundsRun(builder, stream), 0);
    ASSERT_EQ(summary.editor.GetStreamFileCount(), 1u);
    Stream::EntryArray entries = BoundsMap(summary.editor, 0).GetEntryPoints();
    ASSERT_EQ(entries.GetCount(), 1u);
    const std::string header = entries.GetAt(0).GetHeaderData();
    EXPECT_EQ(header, std::string(headersOnly.begin(), headersOnly.end()));
    EXPECT_LT(header.size(), 100u);
}

// A program stream whose video ends with a sequence end code and whose last packet is MPEG audio: the
// end code, seen only when the parse ends, goes to the video entry, not to the audio stream read last.
TEST_F(MapBuilderBounds, AClosingSequenceEndReachesTheVideoStream) {
    Bytes stream;
    navpack::MPEG2Pack(stream);
    navpack::Packet(stream, 0xE0, navpack::PESBody(90000, navpack::MPEG2Picture(true)));
    navpack::Bytes frames = navpack::MP2Frame();
    navpack::Append(frames, navpack::MP2Frame());
    navpack::Packet(stream, 0xC0, navpack::PESBody(90000, frames));
    MPEGMapBuilder builder(summary.editor);
    ASSERT_EQ(BoundsRun(builder, stream), 0);
    ASSERT_EQ(summary.editor.GetStreamFileCount(), 2u);
    ASSERT_EQ(BoundsInfo(summary.editor, 0).GetName(), "V0000e000");
    ASSERT_EQ(BoundsInfo(summary.editor, 1).GetName(), "V0000c000");
    const std::string video = BoundsMap(summary.editor, 0).GetEntryPoints().GetAt(0).GetHeaderData();
    ASSERT_GE(video.size(), 4u);
    EXPECT_EQ(video.substr(video.size() - 4), std::string("\0\0\1\xB7", 4));
    EXPECT_EQ(BoundsMap(summary.editor, 1).GetEntryPoints().GetAt(0).GetHeaderData(), "");
}

} // namespace
