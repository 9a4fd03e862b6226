// Tests of the navigation containers editor: containers located through the node, the parameter data
// file named after the session's base folder, appended blobs of two streams, unchanged saves, byte
// orders, and missing children, files and blobs.
#include "dvd/streams/mpeg/NavContainersEditor.h"

#include "dvd/schemas/stream/StreamEditors.h"
#include "dvd/streams/tests/StreamTestSupport.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace nav_editor_tests {
namespace {

using namespace MPVNav;

// Hands back a copy of the exception so that a test can check its domain, code and text after the
// call. When f returns normally the test is marked failed but goes on with a default KV_X. An
// exception of another type is not caught here and ends the test.
template <class F> KV_X NavCaught(F f) {
    try {
        f();
    } catch (const KV_X& e) {
        return e;
    }
    ADD_FAILURE() << "no KV_X raised";
    return KV_X();
}

// The editors of one test work on separate nodes under one root but share a folder, and therefore
// one data file, which is what the append tests rely on.
class NavEditor : public streamobj::FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        RegisterStreamEditorPrototypes();
        std::filesystem::create_directories(HostOf(File("sess")));
        folder = FileSpec(File("sess"));
    }

    // Each call adds a new StreamN child with its own MPVNavContainers node, so a second editor
    // starts without containers although it saves to the same data file as the first.
    EncoderVideoParamsEditor NewNode() {
        // One stream file per node, as the streams of a session have.
        const std::string name = "Stream" + std::to_string(++streams_);
        AVTreeMultiNode* file =
            root->AsMultiNode()->AddChild(new AVTree(InternName(name.c_str()))).AsMultiNode();
        AVTreeMultiNode* node = file->AddChild(new AVTree(InternName("MPVNavContainers"))).AsMultiNode();
        EncoderVideoParamsEditor editor(EditorLocator{node, root->AsMultiNode(), accessor, nullptr});
        editor.SetFolder(folder);
        return editor;
    }
    // A second editor on the same node holds no containers yet, so what it returns has to come
    // through the node and the data file, not from the memory of the editor that saved.
    EncoderVideoParamsEditor Reopen(const EncoderVideoParamsEditor& editor) {
        EncoderVideoParamsEditor again(editor.GetLocator());
        again.SetFolder(folder);
        return again;
    }
    // seqs sequence units, gops GOP units and pics picture units, sentinels not counted.
    static void Fill(EncoderVideoParamsEditor& e, uint32_t seqs, uint32_t gops, uint32_t pics) {
        SeqHeaderContainer& s = e.GetOrCreateSeqHeaders(true);
        GOPHeaderContainer& g = e.GetOrCreateGOPHeaders(true);
        PicHeaderContainer& p = e.GetOrCreatePicHeaders(true);
        // Offsets and keys rise with i, and the sentinels at 99999 and 999 lie above them for the
        // small counts used here. Two sequence units, for example, become (0, 0) and (1000, 60).
        for (uint32_t i = 0; i < seqs; ++i) s.Add(NullElement(), {i * 1000u, i * 60});
        for (uint32_t i = 0; i < gops; ++i) g.Add(i % 2 == 0, {i * 500u, i * 30});
        for (uint32_t i = 0; i < pics; ++i)
            p.Add(PictureHeader{0, uint16_t(i), 2, 0x48}, {i * 100u + 7, i * 2});
        s.CompleteWith({99999, 999}, NullElement());
        g.CompleteWith({99999, 999}, false);
        p.CompleteEdits({99999, 999});
    }
    // The data file lies beside the folder "sess", not inside it.
    std::string DataFile() const { return File("sess.dat"); }
    uint64_t DataSize() const { return std::filesystem::file_size(HostOf(DataFile())); }

    NodePtr root{new AVTree(InternName("StreamFile"))};
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    // Must stay declared after undoRoot: members are initialised in declaration order, and this
    // one takes its pointer.
    AVUndoAccessor accessor{undoRoot.Get()};
    FileSpec folder;
    int streams_ = 0;
};

TEST_F(NavEditor, MissingChildIsReportedAndCreateGivesAnEmptyContainer) {
    EncoderVideoParamsEditor e = NewNode();
    const KV_X error = NavCaught([&] { e.GetSeqHeaders(false); });
    EXPECT_EQ(error.GetDomain(), kDomainKV);
    EXPECT_EQ(error.GetError(), 1);
    EXPECT_STREQ(error.what(), "Seq_Header not found in param list");
    SeqHeaderContainer& created = e.GetOrCreateSeqHeaders(true);
    EXPECT_TRUE(created.IsWritable());
    EXPECT_TRUE(created.Units().empty());
    // The editor keeps the container it created, so a later read gives the same object and no
    // longer raises the error.
    EXPECT_EQ(&e.GetSeqHeaders(false), &created);
    EXPECT_FALSE(e.SaveContainers()); // nothing modified yet
}

TEST_F(NavEditor, TwoStreamsAppendToOneDataFileNamedAfterTheFolder) {
    EncoderVideoParamsEditor first = NewNode();
    Fill(first, 2, 3, 5);
    EXPECT_TRUE(first.SaveContainers());
    ASSERT_TRUE(Exists(DataFile()));
    // Each blob holds one unit more than was added, its sentinel: 3 and 4 units of 16 bytes and 6
    // of 20, so 48 + 64 + 120 = 232 bytes.
    const uint64_t firstSize = 16 * 3 + 16 * 4 + 20 * 6;
    EXPECT_EQ(DataSize(), firstSize);
    uint32_t endian = 0, count = 0;
    uint64_t offset = 0;
    first.GetHeaderInfo("Pic_Header", endian, offset, count);
    EXPECT_EQ(endian, 1u);
    EXPECT_EQ(offset, 16u * 3 + 16 * 4);
    // The node's count leaves the sentinel out, although the blob holds 6 units.
    EXPECT_EQ(count, 5u);
    first.GetHeaderInfo("GOP_Header", endian, offset, count);
    EXPECT_EQ(offset, 48u);
    EXPECT_EQ(count, 3u);
    // Unchanged: nothing written.
    EXPECT_FALSE(first.SaveContainers());
    EXPECT_EQ(DataSize(), firstSize);

    EncoderVideoParamsEditor second = NewNode();
    Fill(second, 1, 2, 4);
    EXPECT_TRUE(second.SaveContainers());
    EXPECT_EQ(DataSize(), firstSize + 16 * 2 + 16 * 3 + 20 * 5);
    second.GetHeaderInfo("Seq_Header", endian, offset, count);
    // The second stream's blobs begin at 232, right behind the first's, and the file grows by 32 +
    // 48 + 100 to 412 bytes.
    EXPECT_EQ(offset, firstSize);

    // The first stream's blobs still load, read-only, with the same units.
    EncoderVideoParamsEditor again = Reopen(first);
    PicHeaderContainer& pictures = again.GetPicHeaders(false);
    EXPECT_EQ(pictures.Units(), first.GetPicHeaders(true).Units());
    EXPECT_FALSE(pictures.IsWritable());
    EXPECT_EQ(again.GetGOPHeaders(false).Units(), first.GetGOPHeaders(true).Units());
    EXPECT_EQ(Reopen(second).GetSeqHeaders(false).Units(), second.GetSeqHeaders(true).Units());

    // A changed container appends all three again and repoints the node.
    EncoderVideoParamsEditor edit = Reopen(first);
    PicHeaderContainer& writable = edit.GetPicHeaders(true);
    // A completed container takes new units only between BeginEdits and CompleteEdits, which sets
    // a new sentinel behind the added picture.
    writable.BeginEdits();
    writable.Add(PictureHeader{0, 9, 2, 0x88}, {5000, 10});
    writable.CompleteEdits({99999, 1000});
    const uint64_t before = DataSize();
    EXPECT_TRUE(edit.SaveContainers());
    // The sequence and GOP blobs are written again though only the pictures changed: 48 + 64 + 140
    // = 252 more bytes. The old blobs stay in the file, and only the node tells which ones are
    // current.
    EXPECT_EQ(DataSize(), before + 16 * 3 + 16 * 4 + 20 * 7);
    EXPECT_EQ(Reopen(first).GetPicHeaders(false).NumEntries(), 6u);
}

TEST_F(NavEditor, BigEndianBlobsLoadTheSameUnits) {
    EncoderVideoParamsEditor e = NewNode();
    Fill(e, 1, 1, 2);
    EXPECT_TRUE(e.SaveContainers());
    // Rewrite the file's picture blob big-endian and mark it so.
    std::string bytes = ReadBytes(DataFile());
    uint32_t endian = 0, count = 0;
    uint64_t offset = 0;
    e.GetHeaderInfo("Pic_Header", endian, offset, count);
    // Runs up to and including count, because the sentinel behind the counted units has to be
    // swapped too.
    for (size_t unit = 0; unit <= count; ++unit) {
        // A 20-byte unit is swapped field by field: 8 bytes of offset, 4 of key and two 16-bit
        // values. The last four bytes stay as they are.
        char* p = &bytes[offset + unit * 20];
        std::reverse(p, p + 8);
        std::reverse(p + 8, p + 12);
        std::reverse(p + 12, p + 14);
        std::reverse(p + 14, p + 16);
    }
    WriteBytes(DataFile(), bytes);
    e.SetHeaderInfo("Pic_Header", 0, offset, count);
    // The editor e still holds the units it filled in, so they serve as the reference for the
    // swapped blob.
    EXPECT_EQ(Reopen(e).GetPicHeaders(false).Units(), e.GetPicHeaders(true).Units());
}

TEST_F(NavEditor, MissingDataFileAndBadCountsAreRefused) {
    EncoderVideoParamsEditor e = NewNode();
    Fill(e, 1, 1, 2);
    EXPECT_TRUE(e.SaveContainers());
    // A count beyond the file.
    e.SetHeaderInfo("GOP_Header", 1, 48, 0xFFFFFFFFu);
    KV_X error = NavCaught([&] { Reopen(e).GetGOPHeaders(false); });
    EXPECT_EQ(error.GetError(), -19013);

    std::filesystem::remove(HostOf(DataFile()));
    error = NavCaught([&] { Reopen(e).GetPicHeaders(false); });
    EXPECT_EQ(error.GetDomain(), kDomainDVD);
    EXPECT_EQ(error.GetError(), -19019);
    EXPECT_EQ(std::string(error.what()), DataFile() + " not found");

    // This container is already in memory, so it can be edited without the file. Completing it
    // again marks it modified, which makes the save reach for the missing file.
    PicHeaderContainer& held = e.GetPicHeaders(true);
    held.BeginEdits();
    held.CompleteEdits({1, 1});
    error = NavCaught([&] { e.SaveContainers(); });
    EXPECT_EQ(error.GetError(), -19019);
    // The failed save must not leave a new data file behind.
    EXPECT_FALSE(Exists(DataFile()));
}

} // namespace
} // namespace nav_editor_tests
