// (S)VCD content streams: the factory's choice by folder, generator streams and control-file streams.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "dvd/model/SchemaEnums.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/base/streams/RingStream.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/platform/base/streams/tests/StreamTestBytes.h"
#include "dvd/platform/compilation/VcdContentStreams.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vcd/SVCDFormatter.h"
#include "dvd/vcd/control/SVCDBaseWriter.h"
#include "dvd/vcd/plan/SVCDTrackSectorWriter.h"
#include "dvd/vcd/plan/SVCDVolumePlan.h"

namespace {

using streamtest::Raised;

// A writer writing `size` bytes: its tag letter first, then the bytes 1, 2, 3, ... (mod 256, never 0).
class FixedWriter : public SVCDBaseWriter {
public:
    FixedWriter(SVCDVolumePlan* plan, char tag, size_t size) : SVCDBaseWriter(plan), tag_(tag), size_(size) {}
    void Prepare() override {}
    void WriteTo(std::ostream& out) override {
        // Leaving out zero lets the padding tests tell data from fill bytes. The count runs up to
        // 255 at index 254 and starts again at 1 at index 255.
        for (size_t i = 0; i < size_; ++i) out.put(i == 0 ? tag_ : static_cast<char>(1 + i % 255));
    }
    // Does nothing, since the streams under test get their bytes through WriteTo and no file is
    // needed.
    void Write() override {}
    uint32_t GetSize() override { return static_cast<uint32_t>(size_); }

private:
    char tag_;
    size_t size_;
};

// A project of the kind (1 SVCD, 2 VCD) for a volume plan.
struct KindProject {
    roottest::Project project;
    explicit KindProject(bool isSVCD) {
        roottest::EnsurePrototypes();
        project.editor.SetProjectType(static_cast<eProjectType>(isSVCD ? 1u : 2u));
    }
};

// Every writer writes a distinct tag; PSD writes `psdSize` bytes, the others 10.
class TaggedPlan : private KindProject, public SVCDVolumePlan {
public:
    // KindProject is the first base so that its project exists before SVCDVolumePlan's constructor
    // is handed the editor; swapping the bases would pass an editor not yet built.
    TaggedPlan(bool isSVCD, size_t psdSize = 10)
        : KindProject(isSVCD), SVCDVolumePlan(project.editor), psd_(this, 'P', psdSize) {}
    // The writers are members, so the returned pointers stay valid as long as the plan and callers
    // must not delete them.
    SVCDBaseWriter* GetInfoWriter() override { return &info_; }
    SVCDBaseWriter* GetEntriesWriter() override { return &entries_; }
    SVCDBaseWriter* GetLotWriter() override { return &lot_; }
    SVCDBaseWriter* GetPSDWriter() override { return &psd_; }
    SVCDBaseWriter* GetLotXWriter() override { return &lotX_; }
    SVCDBaseWriter* GetPSDXWriter() override { return &psdX_; }
    SVCDBaseWriter* GetSearchWriter() override { return &search_; }
    SVCDBaseWriter* GetTracksWriter() override { return &tracks_; }

private:
    // The X writers use the lower-case letter of their plain counterparts, so mixing up LOT.VCD
    // and LOT_X.VCD shows in the first byte.
    FixedWriter info_{this, 'I', 10}, entries_{this, 'E', 10}, lot_{this, 'L', 10}, psd_,
        lotX_{this, 'l', 10}, psdX_{this, 'p', 10}, search_{this, 'S', 10}, tracks_{this, 'T', 10};
};

// A writer of `count` sectors whose every byte is the sector's number modulo 256.
class NumberedSectorWriter : public SVCDTrackSectorWriter {
public:
    explicit NumberedSectorWriter(uint32_t count) : count_(count) {}
    void FillSectors(uint8_t* buffer, uint32_t capacity, uint32_t* written) override {
        *written = 0;
        // Only whole sectors are written. A capacity of 5000 yields two, 4648 bytes, and leaves
        // 352 unused; a capacity below 2324 yields none. Once count_ sectors are out, written
        // stays 0, which is how the end is signalled.
        while (capacity >= kSVCDSectorSize && next_ < count_) {
            // The offset written doubles as the fill position. Giving each sector its own byte
            // value exposes a skipped, repeated or swapped sector, up to 256 sectors.
            std::memset(buffer + *written, static_cast<int>(next_ & 0xFF), kSVCDSectorSize);
            *written += kSVCDSectorSize;
            capacity -= kSVCDSectorSize;
            ++next_;
        }
    }

private:
    uint32_t count_;
    uint32_t next_ = 0;
};

CountedPtr<SVCDTrackSectorWriter> Numbered(uint32_t count) {
    return CountedPtr<SVCDTrackSectorWriter>(new NumberedSectorWriter(count));
}

// Opens a writer of `sectors` sectors for every name but "NOTRACK.MPG", and remembers the names.
class TestFormatter : public CSVCDFormatter {
public:
    explicit TestFormatter(SVCDVolumePlan* plan) : CSVCDFormatter(plan) {}
    CountedPtr<SVCDTrackSectorWriter> OpenTrackFile(const std::string& name) override {
        // Recorded before the name is judged, so a refused request is listed too and an empty list
        // proves that no track was asked for.
        asked.push_back(name);
        // An empty pointer stands for a track that can't be opened; the factory has to turn it
        // into an error.
        if (name == "NOTRACK.MPG") return CountedPtr<SVCDTrackSectorWriter>();
        return Numbered(sectors);
    }
    std::vector<std::string> asked;
    uint32_t sectors = 3;
};

EditorLocator On(AVTreeMultiNode* node, AVTreeMultiNode* root) {
    return EditorLocator{node, root, AVUndoAccessor(), nullptr};
}

// An image root with one folder holding one file; the folder's and the file's names are chosen.
class ImageTree {
public:
    ImageTree(const std::string& folderName, const std::string& fileName) {
        Image::RegisterDirEntryPrototypes();
        root_ = NodePtr(new AVTree(InternName("DirEntry")));
        Image::DirEntryEditorBase::kSchema.BindSchema(root_->AsMultiNode(), 0);
        top_ = Image::DirEntry(On(root_->AsMultiNode(), root_->AsMultiNode()));
        // One blank node is the source for both inserts. After each insert the new entry is
        // fetched back with GetAt(0) and named through its editor.
        const NodePtr blank(new AVTree(InternName("value")));
        Image::DirEntryArray folders = top_.GetEntries();
        folders.InsertChildAt(*blank->AsMultiNode(), 0);
        folder_ = folders.GetAt(0);
        folder_.SetName(folderName);
        // The file goes into the folder's own entries, so the factory, which is given only the
        // file entry, can find the folder name above it.
        Image::DirEntryArray files = folder_.GetEntries();
        files.InsertChildAt(*blank->AsMultiNode(), 0);
        file_ = files.GetAt(0);
        file_.SetName(fileName);
    }
    Image::DirEntry& File() { return file_; }

private:
    // Holds the tree that the three editors below work on, so it has to live as long as they do.
    NodePtr root_;
    Image::DirEntry top_;
    Image::DirEntry folder_;
    Image::DirEntry file_;
};

// Every byte the stream delivers, read in pieces of `step` bytes.
std::vector<uint8_t> ReadAll(rt_stream& stream, uint32_t step) {
    std::vector<uint8_t> all;
    std::vector<uint8_t> piece(step);
    for (;;) {
        uint32_t got = 0;
        EXPECT_EQ(stream.Read(piece.data(), step, &got), kStreamOK);
        all.insert(all.end(), piece.begin(), piece.begin() + got);
        // A short read is taken as the end, so the stream must fill each piece completely until
        // its data runs out. When the size is a multiple of step, one more read returning 0 is
        // needed: 11620 bytes in steps of 2324 take six reads.
        if (got < step) return all;
    }
}

// The bytes of `sectors` numbered 2,324-byte sectors.
std::vector<uint8_t> Sectors(uint32_t sectors) {
    // Mirrors NumberedSectorWriter, so a change to the fill pattern there must be made here too.
    std::vector<uint8_t> bytes;
    for (uint32_t s = 0; s < sectors; ++s)
        bytes.insert(bytes.end(), kSVCDSectorSize, static_cast<uint8_t>(s));
    return bytes;
}

// ---- The factory.

struct FolderCase {
    const char* folder;
    enum { Track, Control, Nothing } expected;
};

// The match is exact: lower-case mpegav and an empty folder name choose nothing, just like an
// unrelated folder.
const FolderCase kFolders[] = {
    {"MPEGAV", FolderCase::Track}, {"MPEG2", FolderCase::Track},  {"SEGMENT", FolderCase::Track},
    {"EXT", FolderCase::Control},  {"SVCD", FolderCase::Control}, {"VCD", FolderCase::Control},
    {"CDI", FolderCase::Nothing},  {"", FolderCase::Nothing},     {"mpegav", FolderCase::Nothing},
};

TEST(VcdContent_Factory, TheHoldingFolderChoosesTheStream) {
    for (const FolderCase& c : kFolders) {
        SCOPED_TRACE(c.folder);
        // The model is an SVCD for every row, yet MPEGAV and VCD still give streams: the folder
        // name decides, not the disc kind.
        TaggedPlan model(true);
        TestFormatter formatter(&model);
        // A control folder needs a name for which the SVCD model has a writer. PSD.SVD also gives
        // the P record under EXT, so the record depends on the file name alone.
        ImageTree image(c.folder, c.expected == FolderCase::Control ? "PSD.SVD" : "AVSEQ01.MPG");
        CountedPtr<rt_stream> stream = MakeSVCDContentStream(&formatter, image.File(), false);
        switch (c.expected) {
        case FolderCase::Track:
            ASSERT_NE(dynamic_cast<SVCD_writer_rt_stream*>(stream.Get()), nullptr);
            // The formatter is asked exactly once, with the bare file name and no folder in front.
            EXPECT_EQ(formatter.asked, std::vector<std::string>{"AVSEQ01.MPG"});
            // The step of 5000 crosses sector borders: 6972 bytes arrive as 5000 and then 1972.
            EXPECT_EQ(ReadAll(*stream, 5000), Sectors(3));
            break;
        case FolderCase::Control: {
            ASSERT_NE(dynamic_cast<SVCD_nav_writer_rt_stream*>(stream.Get()), nullptr);
            uint8_t first = 0;
            uint32_t got = 0;
            EXPECT_EQ(stream->Read(&first, 1, &got), kStreamOK);
            EXPECT_EQ(first, 'P');
            break;
        }
        case FolderCase::Nothing:
            // An unknown folder yields an empty pointer instead of an error, and no track is
            // opened on the way.
            EXPECT_FALSE(stream);
            EXPECT_TRUE(formatter.asked.empty());
            break;
        }
    }
}

TEST(VcdContent_Factory, ATrueFlagIsAnInternalError) {
    TaggedPlan model(true);
    TestFormatter formatter(&model);
    ImageTree image("MPEGAV", "AVSEQ01.MPG");
    EXPECT_EQ(Raised([&] { (void)MakeSVCDContentStream(&formatter, image.File(), true); }),
              std::make_pair(kDomainDVD, -19024));
    // The flag is rejected before the formatter is asked for a track, even though folder and file
    // name are valid.
    EXPECT_TRUE(formatter.asked.empty());
}

TEST(VcdContent_Factory, AMissingWriterOrFormatterRaisesKVer1) {
    TaggedPlan model(true);
    TestFormatter formatter(&model);
    // For this name TestFormatter returns an empty pointer, so the first check covers a missing
    // writer. The second passes no formatter, and the third builds the stream directly on an empty
    // pointer.
    ImageTree image("SEGMENT", "NOTRACK.MPG");
    EXPECT_EQ(Raised([&] { (void)MakeSVCDContentStream(&formatter, image.File(), false); }),
              std::make_pair(kDomainKV, 1));
    EXPECT_EQ(Raised([&] { (void)MakeSVCDContentStream(nullptr, image.File(), false); }),
              std::make_pair(kDomainKV, 1));
    // The braces matter: with parentheses this would declare a function, and nothing would be
    // constructed or raised.
    EXPECT_EQ(Raised([] { SVCD_writer_rt_stream stream{CountedPtr<SVCDTrackSectorWriter>()}; }),
              std::make_pair(kDomainKV, 1));
}

// ---- Control files.

struct SelectCase {
    const char* name;
    char svcdTag; // the record's first byte in an SVCD model; 0: nothing selected
    char vcdTag;  // the same in a VCD model
};

// PSD works without an extension but SEARCH does not, and INFO.SVD is accepted in a VCD while
// PSD_X.SVD is accepted in neither kind. The search and tracks files exist only for an SVCD, the X
// files only for a VCD.
const SelectCase kSelections[] = {
    {"INFO.SVD", 'I', 'I'}, {"INFO.VCD", 'I', 'I'}, {"ENTRIES.SVD", 'E', 'E'}, {"LOT.VCD", 'L', 'L'},
    {"PSD.VCD", 'P', 'P'},  {"PSD", 'P', 'P'},      {"SEARCH.DAT", 'S', 0},    {"TRACKS.SVD", 'T', 0},
    {"LOT_X.VCD", 0, 'l'},  {"PSD_X.VCD", 0, 'p'},  {"SEARCH", 0, 0},          {"SCANDATA.DAT", 0, 0},
    {"PSD_X.SVD", 0, 0},    {"info.svd", 0, 0},
};

TEST(VcdContent_Control, NamesSelectRecordsByDiscKind) {
    for (const SelectCase& c : kSelections) {
        for (const bool svcd : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (svcd ? " in SVCD" : " in VCD"));
            TaggedPlan model(svcd);
            SVCD_nav_writer_rt_stream stream(&model, c.name);
            const char tag = svcd ? c.svcdTag : c.vcdTag;
            uint8_t first = 0;
            // Starts at a value that Read can't return for one byte, so the later check for 1
            // proves that the count was set.
            uint32_t got = 9;
            if (tag == 0) {
                // A name without a record doesn't make the constructor throw; the stream has no
                // inner stream and fails on the first read instead.
                EXPECT_EQ(stream.GetInner(), nullptr);
                EXPECT_EQ(stream.Read(&first, 1, &got), kStreamFailed);
            } else {
                EXPECT_EQ(stream.Read(&first, 1, &got), kStreamOK);
                EXPECT_EQ(got, 1u);
                EXPECT_EQ(first, static_cast<uint8_t>(tag));
            }
        }
    }
}

TEST(VcdContent_Control, ThreeThousandBytesArePaddedToTwoSectors) {
    TaggedPlan model(false, 3000);
    SVCD_nav_writer_rt_stream stream(&model, "PSD.VCD");
    // The remaining count includes the padding from the start: 3000 bytes round up to two sectors
    // of 2048, which leaves 1096 zeros.
    EXPECT_EQ(stream.GetReadRemaining(), 4096);
    const std::vector<uint8_t> bytes = ReadAll(stream, 1000);
    ASSERT_EQ(bytes.size(), 4096u);
    EXPECT_EQ(bytes[0], 'P');
    // The last data byte: 2999 % 255 is 194, so 195 is expected, and the zeros begin right after
    // it.
    EXPECT_EQ(bytes[2999], static_cast<uint8_t>(1 + 2999 % 255));
    for (size_t i = 3000; i < 4096; ++i) ASSERT_EQ(bytes[i], 0) << "at " << i;
}

TEST(VcdContent_Control, AWholeSectorIsNotPadded) {
    TaggedPlan model(true, 2048);
    SVCD_nav_writer_rt_stream stream(&model, "PSD.SVD");
    // The step is larger than the record, so an extra sector of padding would be read as well and
    // make the size 4096.
    const std::vector<uint8_t> bytes = ReadAll(stream, 4096);
    ASSERT_EQ(bytes.size(), 2048u);
    // 2047 % 255 is 7, so the last byte is 8: the record fills its sector right to the end.
    EXPECT_EQ(bytes[2047], static_cast<uint8_t>(1 + 2047 % 255));
}

// ---- Track streams.

TEST(VcdContent_Track, DeliversTheSectorsInAnyPieces) {
    // The steps cover single bytes, pieces that straddle a border, exactly one sector, two sectors
    // plus one byte, and more than the whole 11620 bytes.
    for (const uint32_t step : {1u, 1000u, 2324u, 4649u, 100000u}) {
        SCOPED_TRACE(step);
        SVCD_writer_rt_stream stream(Numbered(5));
        EXPECT_EQ(ReadAll(stream, step), Sectors(5));
        uint32_t got = 7;
        uint8_t byte = 0;
        EXPECT_EQ(stream.Read(&byte, 1, &got), kStreamOK); // at the end: nothing, result 0
        EXPECT_EQ(got, 0u);
    }
}

TEST(VcdContent_Track, IsReadOnlyAndNotPositionable) {
    SVCD_writer_rt_stream stream(Numbered(2));
    uint8_t buf[16] = {};
    uint32_t n = 5;
    // Moving the read position fails with its own code, while everything on the writing side fails
    // with -1.
    EXPECT_EQ(stream.SetReadPos(0), -19010);
    EXPECT_EQ(stream.SkipRead(10), -19010);
    EXPECT_EQ(stream.Write(buf, 16, &n), -1);
    EXPECT_EQ(stream.WriteAt(0, buf, 16, &n), -1);
    EXPECT_EQ(stream.SetWritePos(0), -1);
    EXPECT_EQ(stream.SkipWrite(1), -1);
    EXPECT_EQ(stream.WriteZeros(16, &n), -1);
    // The source does have 16 bytes to give, so the failure comes from the stream itself and not
    // from an empty source.
    MemoryStream source(std::vector<uint8_t>(16));
    EXPECT_EQ(stream.CopyFrom(&source, 16, &n), -1);
    // The refused calls above are reported only by their results; they leave no lasting error, and
    // the read below still works.
    EXPECT_EQ(stream.GetError(), 0);
    EXPECT_EQ(stream.GetKind(), 2);
    // Before the first read the position is already one full sector size, not 0.
    EXPECT_EQ(stream.GetReadPos(), 2324);
    EXPECT_EQ(stream.Read(buf, 10, &n), kStreamOK);
    EXPECT_EQ(stream.GetReadPos(), 2334); // the sector size plus the offset in the sector
}

TEST(VcdContent_Track, CopyToStopsAtTheDestinationsError) {
    SVCD_writer_rt_stream stream(Numbered(3));
    MemoryStream dst;
    // The limit lies 676 bytes into the second sector, so the copy has to stop in the middle of a
    // sector it has already fetched.
    dst.FailWritesAt(3000, -16040);
    uint32_t copied = 0;
    EXPECT_EQ(stream.CopyTo(&dst, 7000, &copied), -16040);
    // On an error the count still tells how many bytes the destination took.
    EXPECT_EQ(copied, 3000u);
    ASSERT_EQ(dst.Data().size(), 3000u);
    const std::vector<uint8_t> expected = Sectors(3);
    EXPECT_TRUE(std::equal(dst.Data().begin(), dst.Data().end(), expected.begin()));
    std::vector<uint8_t> rest(7000);
    uint32_t got = 0;
    EXPECT_EQ(stream.Read(rest.data(), 7000, &got), kStreamOK); // the copy resumes where it stopped
    // 6972 bytes less the 3000 copied leaves 3972. Bytes fetched but refused by the destination
    // must stay available for the next read.
    ASSERT_EQ(got, 3 * kSVCDSectorSize - 3000);
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + got, expected.begin() + 3000));
}

TEST(VcdContent_Track, CopyToAFullDestinationEndsInsteadOfSpinning) {
    SVCD_writer_rt_stream stream(Numbered(3));
    ring_rt_stream ring(3000); // takes 3,000 bytes, then 0 bytes with result 0
    uint32_t copied = 0;
    EXPECT_EQ(stream.CopyTo(&ring, 7000, &copied), kStreamOK);
    EXPECT_EQ(copied, 3000u);
    // The ring is still full and accepts 0 bytes without an error. A loop that waited only for an
    // error or the end of its data would never finish here.
    EXPECT_EQ(stream.CopyTo(&ring, 7000, &copied), kStreamOK);
    EXPECT_EQ(copied, 0u);
    uint8_t drain[3000];
    uint32_t got = 0;
    ASSERT_EQ(ring.Read(drain, 3000, &got), kStreamOK);
    EXPECT_EQ(stream.CopyTo(&ring, 7000, &copied), kStreamOK); // resumes once the ring has room
    EXPECT_EQ(copied, 3000u);
    ASSERT_EQ(ring.Read(drain, 3000, &got), kStreamOK);
    EXPECT_EQ(stream.CopyTo(&ring, 7000, &copied), kStreamOK);
    // The last part is 972 bytes. The count is set anew by each call, so 3000, 0, 3000 and 972 add
    // up to the three sectors, with nothing lost or repeated in between.
    EXPECT_EQ(copied, 3 * kSVCDSectorSize - 6000);
}

} // namespace
