// The MPEG map stream filter: an ffmpeg program stream read or written through it in pieces of any size
// gives the map a direct parse of the file gives; refused options, unimplemented slots, the end.
#include "dvd/image/targets/MPEGMapStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/operations/streams/Tickler.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/schemas/stream/StreamSchemas.h"
#include "dvd/streams/mpeg/MPEGMapBuilder.h"
#include "dvd/streams/mpeg/tests/MpegOutside.h"
#include "dvd/streams/tests/StreamTestSupport.h"

namespace {

using streamobj::MapSummary;

// Holds the program stream three ways: its bytes, a file of them on the test drive, and the map a
// direct parse of that file makes. The tests push the same bytes through the filter and compare
// map summaries with that reference, after the filter's block has closed, because the map is
// finished when the filter is destroyed.
class MapStreamTest : public streamobj::FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        ASSERT_TRUE(mpegoutside::HaveTool("ffmpeg"));
        media_ = mpegoutside::ReadFile(mpegoutside::SharedDvd().programStream);
        // Above 100000 bytes even the largest read piece, 65536, needs at least two reads, and the
        // 65536-byte ring below cannot hold the whole stream.
        ASSERT_GT(media_.size(), 100000u);
        path_ = File("ps.mpg");
        WriteBytes(path_, std::string(media_.begin(), media_.end()));
        MPEGMapBuilder direct(reference_.editor);
        direct.ParseFile(FileSpec(path_), Tickler());
        // Without this, two empty maps would compare equal and the tests would pass without
        // proving anything.
        ASSERT_GT(reference_.editor.GetStreamFileCount(), 0u);
    }

    // The filter writes its map into the session given here, so each test passes the editor of a
    // fresh summary and reads the result from there.
    MPEGMapStreamSetup MapSetup(Stream::SessionFileEditor& session) const {
        MPEGMapStreamSetup setup;
        setup.session = session;
        setup.fileNames = {path_};
        setup.lengths = {1}; // replaced by SetPieces in the tests that check it
        setup.dateStamp = 123456789;
        return setup;
    }

    std::vector<uint8_t> media_;
    std::string path_;
    streamobj::Summary reference_;
};

TEST_F(MapStreamTest, ReadsInPiecesOfAnySizeMakeTheMapOfTheFile) {
    // Pieces of 7 bytes split headers across reads. 4093 is 3 short of two 2048-byte sectors, so
    // the cut points drift through the sectors, while 65536 is exactly 32 sectors and keeps them
    // aligned.
    for (const uint32_t piece : {7u, 4093u, 65536u}) {
        SCOPED_TRACE(piece);
        streamobj::Summary made;
        MemoryStream inner(media_);
        std::vector<uint8_t> copy(media_.size());
        {
            MPEG_map_rt_stream filter(&inner, MapSetup(made.editor));
            filter.SetPieces({media_.size()});
            size_t at = 0;
            uint32_t got = 0;
            while (at < copy.size()) {
                // The request is capped at what is left, so the last read cannot run past the end
                // of the copy.
                ASSERT_EQ(filter.Read(copy.data() + at, std::min<uint32_t>(piece, uint32_t(copy.size() - at)),
                                      &got),
                          0);
                // A successful read of nothing would leave the position where it is and loop
                // forever.
                ASSERT_GT(got, 0u);
                at += got;
            }
            // Checked while the filter still exists; the total shows that no byte was fed twice or
            // dropped between pieces.
            EXPECT_EQ(filter.GetBuilder().bytesOffered, media_.size());
        }
        EXPECT_EQ(copy, media_);
        EXPECT_EQ(MapSummary(made.editor), MapSummary(reference_.editor));
        // The map names the file as one part of the length SetPieces gave, with the date stamp.
        Stream::StreamFileEditor file;
        made.editor.GetStreamFile(0, file);
        Stream::StreamInfoEditor info;
        file.GetStreamInfo(info);
        EXPECT_EQ(info.GetAssetModDate(), 123456789u);
        auto parts = file.GetSystemStreamParts();
        ASSERT_EQ(parts.GetCount(), 1u);
        EXPECT_EQ(parts.GetAt(0).GetFrom(), 0u);
        EXPECT_EQ(parts.GetAt(0).GetTo(), media_.size());
    }
}

TEST_F(MapStreamTest, WritesAndDirectWritesIntoTheInnerMemoryMakeTheSameMap) {
    streamobj::Summary written;
    MemoryStream inner;
    {
        MPEG_map_rt_stream filter(&inner, MapSetup(written.editor));
        uint32_t count = 0;
        // The last write carries only the remainder: 100001 bytes would make 33 writes of 3001 and
        // one of 968.
        for (size_t at = 0; at < media_.size(); at += 3001) {
            const uint32_t n = uint32_t(std::min<size_t>(3001, media_.size() - at));
            ASSERT_EQ(filter.Write(media_.data() + at, n, &count), 0);
        }
    }
    EXPECT_EQ(inner.Data(), media_);
    EXPECT_EQ(MapSummary(written.editor), MapSummary(reference_.editor));

    // A writer that fills the inner ring's memory and then advances the write position.
    streamobj::Summary spanned;
    ring_rt_stream ring(1 << 16);
    {
        MPEG_map_rt_stream filter(&ring, MapSetup(spanned.editor));
        std::vector<uint8_t> drained(4096);
        for (size_t at = 0; at < media_.size();) {
            // The call takes the wanted size in n and leaves the granted size there, so the copy,
            // the skip and the step all use n as it stands afterwards.
            uint32_t n = uint32_t(std::min<size_t>(4096, media_.size() - at));
            void* span = nullptr;
            ASSERT_EQ(filter.GetWriteSpan(&n, &span), 0);
            ASSERT_GT(n, 0u);
            std::memcpy(span, media_.data() + at, n);
            // No Write call happens on this path; the filter takes the bytes from the span when
            // the position advances, so the copy has to come before the skip.
            ASSERT_EQ(filter.SkipWrite(n), 0);
            at += n;
            uint32_t got = 0;
            ASSERT_EQ(ring.Read(drained.data(), uint32_t(drained.size()), &got), 0); // make room again
        }
        EXPECT_EQ(filter.GetBuilder().bytesOffered, media_.size());
    }
    EXPECT_EQ(MapSummary(spanned.editor), MapSummary(reference_.editor));

    // A skip longer than the granted span maps only the span's bytes.
    ring_rt_stream small(1 << 16);
    streamobj::Summary overlong;
    MPEG_map_rt_stream filter(&small, MapSetup(overlong.editor));
    uint32_t n = 4096;
    void* span = nullptr;
    ASSERT_EQ(filter.GetWriteSpan(&n, &span), 0);
    ASSERT_EQ(n, 4096u);
    std::memcpy(span, media_.data(), n);
    (void)filter.SkipWrite(int64_t(n) + 100);
    // The skip asked for 4196 bytes, but the 100 past the span were never filled in by the writer
    // and must not reach the parser.
    EXPECT_EQ(filter.GetBuilder().bytesOffered, 4096u);
}

TEST_F(MapStreamTest, OptionsOtherThanZeroAndAnUnboundSessionAreRefused) {
    struct Case {
        int32_t optionA;
        int32_t optionB;
        bool bound;
        const char* raised;
    };
    // Each row breaks one condition only, so the raised error belongs to that condition; the -1
    // shows that negative options are refused too.
    const Case cases[] = {
        {1, 0, true, "KV_X DVer -19010"},
        {0, -1, true, "KV_X DVer -19010"},
        {0, 0, false, "KV_X KVer 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raised);
        streamobj::Summary session;
        MPEGMapStreamSetup setup = MapSetup(session.editor);
        setup.optionA = c.optionA;
        setup.optionB = c.optionB;
        if (!c.bound) setup.session = Stream::SessionFileEditor();
        MemoryStream inner(media_);
        EXPECT_EQ(filespectest::RaisedBy([&] { MPEG_map_rt_stream filter(&inner, setup); }), c.raised);
        // The constructor throws before it adds a stream file, so a refused filter leaves the
        // caller's session empty.
        EXPECT_EQ(session.editor.GetStreamFileCount(), 0u);
    }
}

TEST_F(MapStreamTest, PositionedAndCopyingTransfersAreUnimplementedAndLeaveTheInnerStreamAlone) {
    streamobj::Summary session;
    MemoryStream inner(media_);
    MemoryStream other(media_);
    MPEG_map_rt_stream filter(&inner, MapSetup(session.editor));
    uint8_t buffer[64] = {};
    // The count starts at a nonzero value, so the zero found afterwards proves that the failing
    // call cleared it.
    uint32_t count = 77;
    EXPECT_EQ(filter.ReadAt(0, buffer, sizeof buffer, &count), -19010);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(filter.SkipRead(10), -19010);
    count = 77;
    EXPECT_EQ(filter.CopyTo(&other, 64, &count), -19010);
    EXPECT_EQ(count, 0u);
    count = 77;
    EXPECT_EQ(filter.WriteAt(0, buffer, sizeof buffer, &count), -19010);
    EXPECT_EQ(count, 0u);
    count = 77;
    EXPECT_EQ(filter.CopyFrom(&other, 64, &count), -19010);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(inner.Log().empty());
    EXPECT_TRUE(other.Log().empty());
    EXPECT_EQ(inner.GetReadPos(), 0);
    EXPECT_EQ(inner.GetWritePos(), 0);
    EXPECT_EQ(inner.Data(), media_);
    EXPECT_EQ(filter.GetBuilder().bytesOffered, 0u);
}

TEST_F(MapStreamTest, AZeroLengthReadFeedsNothing) {
    streamobj::Summary session;
    MemoryStream inner(media_);
    MPEG_map_rt_stream filter(&inner, MapSetup(session.editor));
    uint8_t buffer[16];
    // Preset to a nonzero value to show that a read of no bytes still sets the count.
    uint32_t got = 5;
    EXPECT_EQ(filter.Read(buffer, 0, &got), 0);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(filter.GetBuilder().bytesOffered, 0u);
    // At the end of the inner stream a read delivers nothing and feeds nothing.
    ASSERT_EQ(inner.SetReadPos(int64_t(media_.size())), 0);
    (void)filter.Read(buffer, sizeof buffer, &got);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(filter.GetBuilder().bytesOffered, 0u);
}

TEST_F(MapStreamTest, AMapThatCannotBeWrittenIsSwallowedAtTheEnd) {
    streamobj::Summary session;
    MemoryStream inner(media_);
    {
        MPEGMapStreamSetup setup = MapSetup(session.editor);
        setup.fileNames = {"\\\\server\\share\\ps.mpg"}; // a path the file layer refuses
        MPEG_map_rt_stream filter(&inner, setup);
        std::vector<uint8_t> copy(media_.size());
        uint32_t got = 0;
        // The reads succeed despite the refused path; the failure comes only when the filter ends,
        // where an exception leaving the destructor would terminate the program.
        ASSERT_EQ(filter.Read(copy.data(), uint32_t(copy.size()), &got), 0);
    } // the destructor must not throw
    // The session keeps its stream file entry even though the map could not be written.
    EXPECT_GT(session.editor.GetStreamFileCount(), 0u);
}

} // namespace
