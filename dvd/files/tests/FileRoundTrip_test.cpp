// End to end: a project tree saved to drive T: through a buffered file stream and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/platform/base/streams/BufferedStream.h"
#include "dvd/platform/base/text/NameAtom.h"
#include "dvd/platform/io/FileStreams.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeBinary.h"

namespace {

using filespectest::FileSpecDrive;

constexpr int32_t kProjectBuffer = 0x20000;

void AddString(AVTreeMultiNode& parent, const char* name, const std::string& value) {
    parent.AddChild(new AVTreeLeaf(InternName(name), value));
}

// A project as the authoring layer keeps one, with tracks large enough that the file passes the
// buffer size several times.
NodePtr BuildProject() {
    NodePtr root(new AVTree(InternName("Project")));
    AVTree& project = *root.AsTree();
    AVTree& overview = *project.NewChildTree("Overview");
    AddString(overview, "Title", "Summer at the lake");
    overview.AddChild(new AVTreeLeaf(InternName("Modified"), true));
    overview.AddChild(new AVTreeLeaf(InternName("Created"), uint64_t{1096588800}));
    AVTreeArray& tracks = *project.NewChildArray("Tracks");
    uint32_t seed = 0x2545F491u;
    for (uint32_t i = 0; i < 1000; ++i) {
        AVTree& track = *tracks.NewChildTree();
        AddString(track, "Name", "Track " + std::to_string(i));
        std::string notes(200, '\0');
        for (char& c : notes) {
            seed = seed * 1664525u + 1013904223u;
            c = static_cast<char>(seed >> 24);
        }
        AddString(track, "Notes", notes);
        AddString(track, "Source", "D:\\Video\\capture_" + std::to_string(i) + ".m2v");
        track.AddChild(new AVTreeLeaf(InternName("Duration"), 12.5 * i));
        track.AddChild(new AVTreeLeaf(InternName("StreamFlags"), 0x1F00u + i));
        AVTreeArray& chapters = *track.NewChildArray("Chapters");
        for (uint32_t frame = 0; frame < 40; ++frame)
            chapters.AddChild(new AVTreeLeaf(NameAtom(), frame * 900 + i));
    }
    return root;
}

bool SameTree(const NodePtr& a, const NodePtr& b) {
    return a->GetNameText() == b->GetNameText() && ConstAVTreeRef(a.Get()).Equals(ConstAVTreeRef(b.Get()));
}

TEST_F(FileSpecDrive, AProjectSavedThroughTheFileStreamReadsBackEqual) {
    const NodePtr project = BuildProject();
    FileSpec spec("T:\\Projects\\summer.dvd");
    spec.CreateFolderTree();
    {
        universal_file_rt_stream file(&spec, 48);
        buffered_rt_stream buffered(&file, 0, kProjectBuffer);
        WriteAVTreeBinary(buffered, *project);
    }
    ASSERT_TRUE(spec.Exists());
    const uint64_t size = spec.GetSize();
    EXPECT_GT(size, uint64_t{2} * kProjectBuffer);

    universal_file_rt_stream file("T:\\Projects\\summer.dvd", 8);
    buffered_rt_stream buffered(&file, kProjectBuffer, 0);
    const NodePtr read(ReadAVTreeBinary(buffered));
    ASSERT_NE(read.Get(), nullptr);
    EXPECT_TRUE(SameTree(project, read));

    // The shared writer writes the same bytes into a standard stream.
    std::ostringstream shared(std::ios::binary);
    WriteAVTreeBinaryShared(shared, *project);
    std::string onDisk(size, '\0');
    uint32_t got = 0;
    ASSERT_EQ(file.ReadAt(0, onDisk.data(), static_cast<uint32_t>(size), &got), 0);
    ASSERT_EQ(got, size);
    EXPECT_EQ(shared.str(), onDisk);

    // And the iostream stream reads them back.
    std::istringstream in(onDisk, std::ios::binary);
    ios_rt_stream fromStandard(&in, nullptr);
    const NodePtr again(ReadAVTreeBinary(fromStandard));
    ASSERT_NE(again.Get(), nullptr);
    EXPECT_TRUE(SameTree(project, again));
}

// The shared writer starts where the standard stream stands, after what the caller wrote first.
TEST(FileRoundTrip, TheSharedWriterKeepsWhatStandsBeforeIt) {
    const NodePtr project = BuildProject();
    std::ostringstream plain(std::ios::binary);
    WriteAVTreeBinaryShared(plain, *project);
    std::ostringstream prefixed(std::ios::binary);
    prefixed << "HEADER";
    WriteAVTreeBinaryShared(prefixed, *project);
    EXPECT_EQ(prefixed.str(), "HEADER" + plain.str());
}

} // namespace
