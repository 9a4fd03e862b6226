// Tests of BASE_FILE_CHANNEL: construction defaults, position moves, default answers and dump.
#include "dvd/files/api/fsapi/BaseFileChannel.h"

#include <gtest/gtest.h>

#include <string>

#include "dvd/files/api/fsapi/tests/FsTestObjects.h"
#include "dvd/files/api/fsapi/tests/FsTestOutput.h"

namespace {

using fstest::Live;
using fstest::Output;
using fstest::TestChannel;
using fstest::TestVolume;

TEST(FsChannelTest, ThreadedFlagFollowsTheOpenFlagsAndDefaultsAreFixed) {
    for (const uint32_t flags : {0x0u, 0x4000u, 0x4003u, 0x10001u}) {
        TestChannel channel(nullptr, flags, 14);
        const std::string dump = Output([&] { channel.dump(0, false); });
        const bool threaded = (flags & 0x4000) != 0;
        EXPECT_NE(dump.find(std::string("   fThreading:         ") + (threaded ? "true" : "false")),
                  std::string::npos)
            << flags;
        EXPECT_NE(dump.find("   priority:           0x0000012c\n"), std::string::npos);
        EXPECT_NE(dump.find("   retry_interval_ms:  0x00000bb8\n"), std::string::npos);
        EXPECT_NE(dump.find("   num_retries:        0x0000000a\n"), std::string::npos);
        uint32_t openFlags = 0;
        EXPECT_EQ(channel.getOpenFlags(&openFlags), 0);
        EXPECT_EQ(openFlags, flags);
        bool open = false;
        EXPECT_EQ(channel.isOpen(&open), 0);
        EXPECT_TRUE(open);
        uint64_t position = 9;
        EXPECT_EQ(channel.getPos(&position), 0);
        EXPECT_EQ(position, 0u);
    }
    EXPECT_EQ(Live().channels, 0);
}

TEST(FsChannelTest, SetPosMovesByModeAndNeedsLargeFilesAboveFourGiB) {
    struct Row {
        uint32_t features;
        uint64_t start;
        int64_t value;
        int32_t mode;
        bool hasEof;
        uint64_t eof;
        int32_t result;
        uint64_t position; // the channel's position afterwards
        int64_t out;       // the argument afterwards
    };
    const Row rows[] = {
        {0x01, 100, -10, 1, false, 0, 0, 90, 90},
        {0x00, 100, -10, 1, false, 0, -16063, 100, -10},
        {0x00, 0, 0x100000000LL, 0, false, 0, -16063, 0, 0x100000000LL},
        {0x01, 0, 0x100000000LL, 0, false, 0, 0, 0x100000000ULL, 0x100000000LL},
        {0x00, 50, 7, 3, false, 0, 0, 50, 50},
        {0x00, 50, 7, -1, false, 0, 0, 50, 50},
        {0x00, 50, 1234, 0, false, 0, 0, 1234, 1234},
        {0x00, 50, 0xFFFFFFFFLL, 0, false, 0, 0, 0xFFFFFFFFULL, 0xFFFFFFFFLL},
        {0x00, 50, 24, 2, false, 0, -16063, 50, 24},
        {0x00, 50, 24, 2, true, 1000, 0, 1024, 1024},
        {0x01, 50, -24, 2, true, 1000, 0, 976, 976},
        {0x80, 50, -24, 2, true, 1000, -16063, 50, -24},
    };
    for (const Row& row : rows) {
        auto* volume = new TestVolume(fstest::kTestType, "C:", row.features);
        TestChannel channel(volume, 0);
        channel.setPosition(row.start);
        channel.hasEof = row.hasEof;
        channel.eof = row.eof;
        int64_t position = row.value;
        Output([&] { EXPECT_EQ(channel.setPos(&position, row.mode), row.result); });
        EXPECT_EQ(channel.position(), row.position) << row.value << " mode " << row.mode;
        EXPECT_EQ(position, row.out) << row.value << " mode " << row.mode;
        if (row.result == 0) {
            EXPECT_EQ(channel.getRetval(), 0);
        }
    }
    EXPECT_EQ(Live().volumes, 0);
}

TEST(FsChannelTest, SetPosWithoutVolumeRefusesLargeValues) {
    TestChannel channel(nullptr, 0);
    int64_t position = -1;
    const std::string output = Output([&] { EXPECT_EQ(channel.setPos(&position, 1), -16063); });
    EXPECT_NE(output.find("Operation: \"setPos\", File: \"api\\fsapi\\base\\base_filechan\""),
              std::string::npos);
    EXPECT_NE(output.find("not implemented for VT_UDF!!\n"), std::string::npos);
    EXPECT_EQ(channel.position(), 0u);
}

TEST(FsChannelTest, DefaultAnswers) {
    TestChannel channel(nullptr, 0);
    uint64_t length = 0;
    char buffer[4] = {};
    const std::string output = Output([&] {
        EXPECT_EQ(channel.setEof(1), -16063);
        EXPECT_EQ(channel.BASE_FILE_CHANNEL::getEof(&length), -16063);
        EXPECT_EQ(channel.write(buffer, 4, 0, nullptr), -16063);
        EXPECT_EQ(channel.writeAgain(buffer, 4, 0, nullptr), -16063);
        EXPECT_EQ(channel.flush(), -16063);
        EXPECT_EQ(channel.purge(), -16063);
        EXPECT_EQ(channel.BASE_FILE_CHANNEL::close(), -16063);
    });
    for (const char* operation : {"setEof", "getEof", "write", "flush", "purge", "close"}) {
        EXPECT_NE(output.find("Operation: \"" + std::string(operation) + "\""), std::string::npos)
            << operation;
    }
    channel.setQuiet(true);
    EXPECT_EQ(Output([&] { EXPECT_EQ(channel.flush(), -16063); }), "");

    // The second read entry forwards to read.
    uint32_t count = 0;
    EXPECT_EQ(channel.readAgain(buffer, 3, &count, 0, nullptr), 0);
    EXPECT_EQ(channel.reads, 1);
    EXPECT_EQ(count, 3u);

    EXPECT_EQ(channel.spareSetting(1), 0);
    bool answer = true;
    EXPECT_EQ(channel.spareQuery(&answer), 0);
    EXPECT_FALSE(answer);
    uint32_t state = 5;
    EXPECT_EQ(channel.getOpenState(&state), 0);
    EXPECT_EQ(state, 0u);
    EXPECT_EQ(channel.getFileEntry(nullptr), 0);
    BASE_VOLUME* volume = reinterpret_cast<BASE_VOLUME*>(&channel);
    EXPECT_EQ(channel.getVolume(&volume), 0);
    EXPECT_EQ(volume, nullptr);
}

TEST(FsChannelTest, HoldsItsVolume) {
    auto* first = new TestVolume(fstest::kTestType, "C:");
    auto* second = new TestVolume(fstest::kTestType, "D:");
    second->addReference();
    {
        TestChannel channel(first, 0);
        EXPECT_EQ(first->getReferenceCount(), 1);
        EXPECT_EQ(channel.getVolumePtr(), first);
        channel.SetVolume(first);
        EXPECT_EQ(first->getReferenceCount(), 1);
        channel.SetVolume(second);
        EXPECT_EQ(Live().volumes, 1); // the first went with its last reference
        EXPECT_EQ(second->getReferenceCount(), 2);
    }
    EXPECT_EQ(second->getReferenceCount(), 1);
    FsReleaseObject(second);
    EXPECT_EQ(Live().volumes, 0);
}

TEST(FsChannelTest, DumpLines) {
    TestChannel channel(nullptr, 0x4003, 14);
    channel.addReference();
    channel.setPosition(0x123456789ULL);
    std::string output = Output([&] { EXPECT_EQ(channel.dump(0, false), 0); });
    EXPECT_EQ(output, "BASE_FILE_CHANNEL\n"
                      "   retval:             0x00000000\n"
                      "   OSRetval:           0x00000000\n"
                      "   fnoAccessors:       0x00000001\n"
                      "   Volume Type:        VT_NTFS\n"
                      "   flags:              0x00004003\n"
                      "   dirid:              0x00000007\n"
                      "   fPos:               123456789\n"
                      "123456789\n"
                      "   priority:           0x0000012c\n"
                      "   retry_interval_ms:  0x00000bb8\n"
                      "   num_retries:        0x0000000a\n"
                      "   reservation:        0x00000000\n"
                      "   fThreading:         true\n"
                      "   fCloseFlag:         true\n");
    channel.setPosition(0x1c);
    output = Output([&] { channel.dump(2, false); });
    EXPECT_NE(output.find("     fPos:               1c\n1c\n     priority:"), std::string::npos);
    channel.release();
}

TEST(FsChannelTest, DumpWithVolumeAtTheSameIndent) {
    auto* volume = new TestVolume(14, "C:");
    TestChannel channel(volume, 0x1, 14);
    const std::string output = Output([&] { EXPECT_EQ(channel.dump(1, true), 0); });
    const std::string::size_type flags = output.find("    flags:              0x00000001\n");
    const std::string::size_type volumeHeader = output.find(" BASE_VOLUME\n");
    const std::string::size_type dirid = output.find("    dirid:              0x00000007\n");
    ASSERT_NE(flags, std::string::npos);
    ASSERT_NE(volumeHeader, std::string::npos);
    ASSERT_NE(dirid, std::string::npos);
    EXPECT_LT(flags, volumeHeader);
    EXPECT_LT(volumeHeader, dirid);
    EXPECT_EQ(output[volumeHeader - 1], '\n');
}

} // namespace
