// Tests of FileChannel and FileSpec::Open over drive T: of the local back ends.
#include "dvd/files/FileChannel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"

namespace {

using filespectest::FileSpecDrive;
using filespectest::RaisedBy;

using FileChannelTest = FileSpecDrive;

// Equality means sharing one channel object, not naming the same file: two opens of a.bin give
// unequal channels, while copying and assigning give equal ones.
TEST_F(FileChannelTest, ChannelsAreEqualOnlyWhenTheyShareOneChannelObject) {
    MakeFile("T:\\a.bin", "abc");
    const FileSpec spec("T:\\a.bin");
    FileChannel first;
    FileChannel second;
    EXPECT_TRUE(first == second); // neither holds a channel
    spec.Open(first, kFileOpenRead);
    spec.Open(second, kFileOpenRead);
    EXPECT_TRUE(first != second);
    EXPECT_FALSE(first == second);

    const FileChannel copy(first);
    EXPECT_TRUE(copy == first);
    FileChannel assigned;
    assigned = second;
    EXPECT_TRUE(assigned == second);
    // Two calls must yield the same address, so GetHandle returns a reference to the stored handle
    // and not to a fresh one each time.
    EXPECT_EQ(&copy.GetHandle(), &copy.GetHandle());
    EXPECT_EQ(copy.GetHandle().get(), first.GetHandle().get());
}

TEST_F(FileChannelTest, OpenReplacesTheChannelTheCallerHeld) {
    MakeFile("T:\\a.bin", "abc");
    MakeFile("T:\\b.bin", "defgh");
    FileChannel channel;
    FileSpec("T:\\a.bin").Open(channel, kFileOpenRead);
    // A second reference to the channel on a.bin. Opening b.bin then drops only the reference in
    // `channel`, so the lengths 5 and 3 can be read side by side.
    const FileChannel kept(channel);
    FileSpec("T:\\b.bin").Open(channel, kFileOpenRead);
    EXPECT_TRUE(channel != kept);
    EXPECT_EQ(channel.GetEof(), 5);
    EXPECT_EQ(kept.GetEof(), 3); // the old channel lives on in its other reference
}

TEST_F(FileChannelTest, ReadsWritesAndPositionsThroughTheChannel) {
    MakeFile("T:\\data.bin", "0123456789");
    FileChannel channel;
    FileSpec("T:\\data.bin").Open(channel, kFileOpenRead | kFileOpenWrite);
    EXPECT_EQ(channel.GetOpenFlags(), 3);
    EXPECT_EQ(channel.GetEof(), 10);
    // With 0 as the second argument the offset counts from the start of the file.
    EXPECT_EQ(channel.SetPos(4, 0), 4);
    char buffer[8] = {};
    uint32_t read = 99;
    // Eight bytes are asked for, but only six lie between position 4 and the end at 10. A short
    // read is a success, and the count tells how much arrived.
    EXPECT_EQ(channel.Read(buffer, 8, &read), 0);
    EXPECT_EQ(read, 6u);
    EXPECT_EQ(std::string(buffer, read), "456789");
    EXPECT_EQ(channel.GetPos(), 10);

    EXPECT_EQ(channel.SetPos(2, 0), 2);
    // Overwrites positions 2 and 3, giving "01AB456789". Cutting the file at 6 then leaves
    // "01AB45".
    EXPECT_EQ(channel.Write("AB", 2), 0);
    channel.SetEof(6);
    EXPECT_EQ(channel.Flush(), 0);
    channel.Close();
    EXPECT_EQ(ReadAll("T:\\data.bin"), "01AB45");
}

TEST_F(FileChannelTest, FeatureQueriesAndTheTrivialOptions) {
    MakeFile("T:\\a.bin", "x");
    FileChannel channel;
    // Feature queries on an empty channel answer false or 0, whereas the input and output calls
    // throw.
    EXPECT_FALSE(channel.VolumeSupports(0x1000));
    EXPECT_EQ(channel.GetVolumeFeatures(), 0u);

    FileSpec("T:\\a.bin").Open(channel, kFileOpenRead);
    EXPECT_TRUE(channel.VolumeSupports(0x1000));
    // Each requested bit must be present. 0x1000 is, 0x2 is not, so the combination fails.
    EXPECT_FALSE(channel.VolumeSupports(0x1000 | 0x2));
    EXPECT_EQ(channel.GetVolumeFeatures(), FileSpec("T:\\a.bin").GetVolumeFeatures());
    EXPECT_EQ(channel.SetOption(1), 0);
    EXPECT_FALSE(channel.GetFlag());
}

TEST_F(FileChannelTest, FailuresAreFileDomainErrorsWithoutAPath) {
    FileChannel none;
    char byte = 0;
    uint32_t read = 0;
    // RaisedBy turns the exception into text. No path follows the code here, unlike the FileError
    // raised by a failed open.
    EXPECT_EQ(RaisedBy([&] { none.GetEof(); }), "KV_X MFer -16033");
    EXPECT_EQ(RaisedBy([&] { none.Read(&byte, 1, &read); }), "KV_X MFer -16033");
    EXPECT_EQ(RaisedBy([&] { none.Write(&byte, 1); }), "KV_X MFer -16033");
    EXPECT_EQ(RaisedBy([&] { none.SetPos(0, 0); }), "KV_X MFer -16033");
    EXPECT_EQ(RaisedBy([&] { none.Close(); }), "KV_X MFer -16033");
}

TEST_F(FileChannelTest, OpeningAMissingFileThrowsFileErrorForTheSpec) {
    FileChannel channel;
    const FileSpec missing("T:\\missing.bin");
    EXPECT_EQ(RaisedBy([&] { missing.Open(channel, kFileOpenRead); }), "FileError -16019 [T:\\missing.bin]");
    // The failed open leaves the caller's channel empty, equal to a newly made one.
    EXPECT_TRUE(channel == FileChannel());
}

} // namespace
