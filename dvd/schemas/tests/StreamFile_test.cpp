// Stream files: chapter points in time order, frame-cache references, the part list, the thumbnail,
// the unlogged map and stream kinds.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dvd/files/FileRef.h"
#include "dvd/schemas/stream/MapSchemas.h"
#include "dvd/schemas/stream/SessionFileEditor.h"
#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/undo/UndoLog.h"

namespace stream_file_test {

// The media stream objects probe chapter times with this tolerance (seconds).
constexpr double kTolerance = 0.000005;

FuzzyTime At(double seconds) {
    return FuzzyTime(seconds, kTolerance);
}

// A session file as its own document, its edits recorded in an undo log, with one stream file.
class StreamFileDoc : public ::testing::Test {
protected:
    void SetUp() override {
        // The thumbnail's base folder comes from the owning session file, reached through the
        // registered editors of the document's nodes.
        Stream::RegisterSessionFileEditorPrototypes();
        Stream::SessionFileEditor session(
            EditorLocator{root->AsMultiNode(), root->AsMultiNode(), accessor, nullptr});
        session.CreateStreamFileWithID(1, stream);
    }
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }
    // The chapter times in list order.
    std::vector<double> Times() {
        std::vector<double> out;
        for (const Stream::ChapterPointEditor point : stream.GetChapterPoints())
            out.push_back(point.GetTime());
        return out;
    }
    // Chapter points stored with these times, in this order (nothing sorted).
    void Store(const std::vector<double>& times) {
        Stream::ChapterPointArray points = stream.GetChapterPoints();
        for (const double time : times) points.AppendNew().SetTime(time);
    }
    // The index of the bound chapter point; -1 when unbound.
    static int32_t IndexOf(const Stream::ChapterPointEditor& point) {
        return point.IsValid() ? point.GetIndexInParent() : -1;
    }

    NodePtr root{new AVTree(InternName("SessionFile"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
    Stream::StreamFileEditor stream;
};

TEST_F(StreamFileDoc, AddingAChapterPointWithinTheToleranceAnswersTheExistingOne) {
    Stream::ChapterPointEditor first;
    stream.AddChapterPoint(At(10.0), first);
    ASSERT_TRUE(first.IsValid());
    EXPECT_EQ(first.EditorBase::GetName(), "Acp");
    EXPECT_DOUBLE_EQ(first.GetTime(), 10.0);
    EXPECT_STREQ(first.GetClassName(), "Stream::ChapterPointEditorBase");

    const uint32_t changes = ChangeCount();
    Stream::ChapterPointEditor same;
    stream.AddChapterPoint(At(10.000004), same);
    EXPECT_TRUE(same.IsSameNode(first));
    EXPECT_EQ(ChangeCount(), changes); // nothing added, nothing changed
    EXPECT_DOUBLE_EQ(first.GetTime(), 10.0);

    Stream::ChapterPointEditor second;
    stream.AddChapterPoint(At(10.00002), second);
    EXPECT_FALSE(second.IsSameNode(first));
    EXPECT_EQ(IndexOf(second), 1);
    EXPECT_EQ(stream.GetChapterPointCount(), 2u);
    EXPECT_EQ(Times(), (std::vector<double>{10.0, 10.00002}));
}

TEST_F(StreamFileDoc, NewChapterPointsKeepTimeOrder) {
    Stream::ChapterPointEditor point;
    stream.AddChapterPoint(At(1.0), point);
    stream.AddChapterPoint(At(10.0), point);
    stream.AddChapterPoint(At(5.0), point);
    EXPECT_EQ(IndexOf(point), 1);
    stream.AddChapterPoint(At(0.5), point);
    EXPECT_EQ(IndexOf(point), 0);
    stream.AddChapterPoint(At(20.0), point);
    EXPECT_EQ(IndexOf(point), 4);
    EXPECT_EQ(Times(), (std::vector<double>{0.5, 1.0, 5.0, 10.0, 20.0}));
}

TEST_F(StreamFileDoc, ChapterLookUps) {
    Store({1.0, 5.0, 10.0});
    struct Row {
        double probe;
        int32_t atOrAfter; // index answered, -1 unbound
        int32_t after;
    };
    // A chapter point matches a probe within twice the tolerance: 1e-05 s here.
    const Row rows[] = {
        {0.0, 0, 0},     {1.0, 0, 1},     {5.0, 1, 2}, {10.0, 2, -1},  {4.99999, 1, 2}, {5.00001, 1, 2},
        {4.99998, 1, 1}, {5.00002, 2, 2}, {7.0, 2, 2}, {10.5, -1, -1}, {-3.0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.probe);
        Stream::ChapterPointEditor found;
        EXPECT_EQ(IndexOf(stream.FindChapterPointAtOrAfter(At(row.probe), found)), row.atOrAfter);
        EXPECT_EQ(IndexOf(stream.FindChapterPointAfter(At(row.probe), found)), row.after);
    }
}

TEST_F(StreamFileDoc, RemovingAChapterPointNeedsAMatch) {
    Store({1.0, 5.0, 10.0});
    const uint32_t changes = ChangeCount();
    stream.RemoveChapterPoint(At(3.0)); // between two chapter points
    stream.RemoveChapterPoint(At(12.0));
    EXPECT_EQ(ChangeCount(), changes);
    EXPECT_EQ(Times(), (std::vector<double>{1.0, 5.0, 10.0}));

    stream.RemoveChapterPoint(At(5.000008));
    EXPECT_EQ(ChangeCount(), changes + 1);
    EXPECT_EQ(Times(), (std::vector<double>{1.0, 10.0}));
}

TEST_F(StreamFileDoc, LookUpsOnAStreamWithoutChapterPointsCreateNothing) {
    const uint32_t changes = ChangeCount();
    Stream::ChapterPointEditor found;
    EXPECT_FALSE(stream.FindChapterPointAtOrAfter(At(0.0), found).IsValid());
    EXPECT_FALSE(stream.FindChapterPointAfter(At(0.0), found).IsValid());
    stream.RemoveChapterPoint(At(0.0));
    EXPECT_EQ(stream.GetChapterPointCount(), 0u);
    EXPECT_EQ(ChangeCount(), changes);
    EXPECT_FALSE(stream.HasChild("ChapterPoints"));
}

TEST_F(StreamFileDoc, UnorderedOrNaNStoredTimesStayInsideTheList) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Store({10.0, nan, 1.0});
    Stream::ChapterPointEditor found;
    for (const double probe : {0.0, 1.0, 5.0, 10.0, 11.0, nan}) {
        SCOPED_TRACE(probe);
        EXPECT_LE(IndexOf(stream.FindChapterPointAtOrAfter(At(probe), found)), 2);
        EXPECT_LE(IndexOf(stream.FindChapterPointAfter(At(probe), found)), 2);
        stream.RemoveChapterPoint(At(nan)); // a NaN matches nothing
    }
    EXPECT_EQ(stream.GetChapterPointCount(), 3u);
    // A NaN probe matches no stored point, so a point is added rather than one answered.
    stream.AddChapterPoint(At(nan), found);
    EXPECT_EQ(stream.GetChapterPointCount(), 4u);
}

TEST_F(StreamFileDoc, ChapterPointsOfABoundStreamFileAreBound) {
    stream.BindSchema(0);
    Stream::ChapterPointEditor point;
    stream.AddChapterPoint(At(2.0), point);
    EXPECT_TRUE(point.GetNode()->HasStaticContainer());
    point.SetType(3);
    point.SetThumbnailOffset(2.5);
    EXPECT_EQ(point.GetType(), 3u);
    EXPECT_DOUBLE_EQ(point.GetThumbnailOffset(), 2.5);
    EXPECT_DOUBLE_EQ(point.GetTime(), 2.0);
}

TEST_F(StreamFileDoc, FrameCacheReferencesByFrameNumber) {
    Stream::FrameCacheRefSet frames = stream.GetFrameCacheRefs();
    EXPECT_FALSE(frames.HasFrame(0));
    EXPECT_FALSE(frames.FindFrame(0).IsValid());

    const uint32_t changes = ChangeCount();
    Stream::FrameCacheRefEditor frame = frames.FindOrCreateFrame(0);
    EXPECT_EQ(ChangeCount(), changes + 1);
    EXPECT_EQ(frame.EditorBase::GetName(), "FRAME_0");
    frame.SetFrameCacheID("pic-0");
    frame.SetThumbCacheID("thumb-0");
    EXPECT_TRUE(frames.FindOrCreateFrame(0).IsSameNode(frame));
    EXPECT_EQ(ChangeCount(), changes + 3); // the second call found it

    frames.FindOrCreateFrame(1200);
    EXPECT_TRUE(frames.HasFrame(1200));
    EXPECT_EQ(frames.FindFrame(1200).EditorBase::GetName(), "FRAME_1200");
    EXPECT_FALSE(frames.HasFrame(12));
    EXPECT_EQ(frames.FindFrame(0).GetFrameCacheID(), "pic-0");
    EXPECT_EQ(frames.FindFrame(0).GetThumbCacheID(), "thumb-0");
    EXPECT_EQ(Stream::FrameCacheRefSet::FrameName(4294967295u), "FRAME_4294967295");
}

TEST_F(StreamFileDoc, SingleSourceFileReplacesEveryPart) {
    Stream::SystemStreamPartArray parts = stream.GetSystemStreamParts();
    for (int i = 0; i < 3; ++i) {
        Stream::SystemStreamPartEditor part = parts.AppendNew();
        part.SetFrom(100);
        part.SetTo(200);
        part.SetAssetModDate(7);
    }
    NodePtr scratch(new AVTree(InternName("file")));
    const FileRef file(scratch->AsMultiNode(), std::string("C:\\Media\\whole.vob"), FileSpec());
    stream.SetSingleSourceFile(file);

    ASSERT_EQ(parts.GetCount(), 1u);
    Stream::SystemStreamPartEditor only = parts.GetAt(0);
    EXPECT_EQ(only.EditorBase::GetName(), "DSystemStreamPart"); // the fourth name of the counter
    EXPECT_EQ(only.GetFrom(), 0u);
    EXPECT_EQ(only.GetTo(), 0u);
    EXPECT_FALSE(only.HasChild("AssetModDate"));
    FileRef stored;
    only.GetFile(stored);
    EXPECT_EQ(stored.GetStoredPath(), "C:\\Media\\whole.vob");
    EXPECT_FALSE(stored.IsSameNode(file));

    FileRef first;
    stream.GetFirstPartFile(first);
    EXPECT_TRUE(first.IsSameNode(stored));
}

TEST_F(StreamFileDoc, ThumbnailReference) {
    EXPECT_FALSE(stream.HasThumbFile());
    EXPECT_FALSE(stream.HasChild("ThumbFile")); // asking created nothing

    NodePtr scratch(new AVTree(InternName("file")));
    const FileRef file(scratch->AsMultiNode(), std::string("C:\\Media\\thumbs.dat"), FileSpec());
    stream.SetThumbFile(file);
    EXPECT_TRUE(stream.HasThumbFile());
    FileRef thumb;
    EXPECT_EQ(stream.GetThumbFile(thumb).GetStoredPath(), "C:\\Media\\thumbs.dat");

    stream.ClearThumbFile();
    EXPECT_FALSE(stream.HasThumbFile());
    EXPECT_TRUE(stream.HasChild("ThumbFile")); // an empty reference stays
    EXPECT_TRUE(stream.GetThumbFile(thumb).IsEmpty());
    EXPECT_EQ(thumb.GetStoredPath(), "");
}

TEST_F(StreamFileDoc, ThumbnailReferenceOfABoundStreamFile) {
    stream.BindSchema(8);
    NodePtr scratch(new AVTree(InternName("file")));
    const FileRef file(scratch->AsMultiNode(), std::string("C:\\Media\\thumbs.dat"), FileSpec());
    stream.SetThumbFile(file);
    FileRef thumb;
    EXPECT_TRUE(stream.GetThumbFile(thumb).GetNode()->HasStaticContainer());
    EXPECT_TRUE(stream.HasThumbFile());
    stream.ClearThumbFile();
    EXPECT_FALSE(stream.HasThumbFile());
    EXPECT_EQ(stream.GetThumbFile(thumb).GetStoredPath(), "");
}

TEST_F(StreamFileDoc, MapChangesAreNotUndoneButStreamInformationChangesAre) {
    Stream::MPEGMapEditor map;
    stream.GetMPEGMap(map).SetStreamID(0xE0);
    Stream::StreamInfoEditor info;
    stream.GetStreamInfo(info).SetName("before");
    {
        AVUndo::Action action(accessor, 1, root.Get());
        stream.GetMPEGMap(map).SetStreamID(0xE1);
        stream.GetMPEGMap(map).SetEPTM(90000);
        stream.GetStreamInfo(info).SetName("after");
        action.Commit();
    }
    accessor.Undo(root.Get(), false);
    EXPECT_EQ(stream.GetStreamInfo(info).GetName(), "before");
    EXPECT_EQ(stream.GetMPEGMap(map).GetStreamID(), 0xE1u);
    EXPECT_EQ(map.GetEPTM(), 90000u);
    EXPECT_FALSE(map.GetAccessor().IsBound());
    EXPECT_TRUE(info.GetAccessor() == accessor);
}

TEST_F(StreamFileDoc, StreamKindFromTheClassType) {
    struct Row {
        uint32_t classType;
        bool video, still, audio;
    };
    const Row rows[] = {
        {0x00010002, true, false, false},  {0x00020000, false, true, false},
        {0x0003FFFF, false, false, true},  {0x00040001, false, false, false},
        {0x00000001, false, false, false},
    };
    EXPECT_FALSE(stream.IsVideo() || stream.IsStill() || stream.IsAudio());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.classType);
        Stream::StreamInfoEditor info;
        stream.GetStreamInfo(info).SetStreamClassType(static_cast<Stream::eStreamClassType>(row.classType));
        EXPECT_EQ(stream.IsVideo(), row.video);
        EXPECT_EQ(stream.IsStill(), row.still);
        EXPECT_EQ(stream.IsAudio(), row.audio);
    }
}

TEST(StreamFileUnbound, OperationsNameTheClass) {
    Stream::StreamFileEditor stream;
    Stream::ChapterPointEditor point;
    try {
        stream.AddChapterPoint(At(1.0), point);
        FAIL() << "no error";
    } catch (const BadEditorExcept& e) {
        EXPECT_STREQ(e.what(), "Use of invalid editor : Stream::StreamFileEditorBase");
    }
}

} // namespace stream_file_test
