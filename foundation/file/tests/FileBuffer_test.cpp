// Tests of buffered file access, judged by the writes that reach the platform (WriteFile calls and
// their lengths) and by the bytes on the host: gathering, bypass, direction changes, positioning
// inside the buffer, switching the buffer off, and the process switch.
#include "FileAccessSupport.h"

#include "foundation/file/FileAccess.h"
#include "foundation/file/FileBuffer.h"
#include "foundation/file/FilePackage.h"
#include "foundation/file/FileSpecs.h"

#include "outside/win32/files/Files.h"

namespace {

namespace ef = elvast::file;

// Every test starts with the process switch on, set before a file is opened, because OpenFile
// expects a buffer exactly when the switch is on. The platform's write count runs on from test to
// test, so tests take a snapshot of Writes() and compare differences, not totals.
class BufferTest : public filetest::AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        ef::SetFileBuffering(1);
    }
    // An open buffered file record of a file holding content.
    Handle OpenFile(const std::string& name, const std::string& content) {
        MakeFile(name, content);
        Handle spec = Spec(name);
        // Mode 2 gives one handle that both reads and writes, which the direction change test
        // depends on.
        EXPECT_EQ(ef::Open(2, spec), 0);
        EXPECT_EQ(ef::BufferOf(spec) != nullptr, ef::FileBuffering());
        return spec;
    }
    static uint64_t Writes() { return win32::WriteFileCallsForTesting().count; }
    static uint32_t LastLength() { return win32::WriteFileCallsForTesting().lastLength; }
    static int32_t Position(Handle spec) {
        // Starts at -1 so that a failed query cannot pass for position 0.
        int32_t position = -1;
        EXPECT_EQ(ef::InqPos(spec, &position), 0);
        return position;
    }
};

TEST_F(BufferTest, TenSmallWritesReachTheFileAsOneWrite) {
    // The two rounds cover the two ways of emptying the buffer, an explicit flush and a close.
    // OpenFile makes a.bin anew with 50 bytes for each round.
    for (const bool byClose : {false, true}) {
        Handle spec = OpenFile("a.bin", std::string(50, '-'));
        // Mode 1 counts from the start of the file, so the writes begin after the 50 dashes and do
        // not overwrite them.
        ASSERT_EQ(ef::SetPos(1, 50, spec), 0);
        const uint64_t before = Writes();
        std::string expected(50, '-');
        for (int i = 0; i < 10; ++i) {
            const std::string chunk(100, static_cast<char>('0' + i));
            ASSERT_EQ(ef::NWrite(spec, 100, chunk.data()), 0);
            expected += chunk;
        }
        // The position counts bytes that are still held: 50 on the host plus 10 times 100 in the
        // buffer gives 1050, while the host file still has 50.
        EXPECT_EQ(Position(spec), 50 + 1000);
        EXPECT_EQ(Writes(), before); // nothing written yet
        EXPECT_EQ(HostFile("a.bin").size(), 50u);
        EXPECT_EQ(byClose ? ef::Close(spec) : ef::Flush(spec), 0);
        EXPECT_EQ(Writes(), before + 1);
        EXPECT_EQ(LastLength(), 1000u);
        EXPECT_EQ(HostFile("a.bin"), expected) << byClose;
        // After a flush the file is still open. Closing it then must find an empty buffer, so the
        // count after this block is one write in both rounds.
        if (!byClose) {
            EXPECT_EQ(ef::Close(spec), 0);
        }
        EXPECT_EQ(Writes(), before + 1);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(BufferTest, WritesOfTheBufferSizeOrMoreBypassIt) {
    // 8192 is the smallest length taken to go past the buffer and 10000 lies beyond it, so the
    // limit itself is covered.
    for (const int32_t size : {8192, 10000}) {
        Handle spec = OpenFile("a.bin", "");
        const uint64_t before = Writes();
        // These bytes wait in the buffer when the large write arrives. They have to be written out
        // first, or the large block would land at offset 0, where they belong.
        ASSERT_EQ(ef::NWrite(spec, 100, std::string(100, 'a').data()), 0);
        const std::string large(static_cast<size_t>(size), 'b');
        int32_t count = size;
        ASSERT_EQ(ef::Write(spec, &count, large.data()), 0);
        EXPECT_EQ(count, size);
        // The buffered 100 bytes first, then the large write by itself.
        EXPECT_EQ(Writes(), before + 2);
        EXPECT_EQ(LastLength(), static_cast<uint32_t>(size));
        EXPECT_EQ(Position(spec), 100 + size);
        EXPECT_EQ(HostFile("a.bin"), std::string(100, 'a') + large);
        EXPECT_EQ(ef::Close(spec), 0);
        EXPECT_EQ(Writes(), before + 2);
    }
}

TEST_F(BufferTest, ReadingAfterWritingSwitchesDirectionOnceAndReadsWhatWasWritten) {
    Handle spec = OpenFile("a.bin", "");
    ASSERT_EQ(ef::NWrite(spec, 10, "0123456789"), 0);
    const uint64_t before = Writes();
    ASSERT_EQ(ef::SetPos(1, 0, spec), 0);
    EXPECT_EQ(Writes(), before); // inside the buffer: only the cursor moved
    // One byte more than is read, all zero, so the ten characters end as a string for the
    // comparison below.
    char bytes[11] = {};
    int32_t count = 10;
    ASSERT_EQ(ef::Read(spec, &count, bytes), 0);
    EXPECT_EQ(count, 10);
    EXPECT_STREQ(bytes, "0123456789");
    // Going from writing to reading is one change. The ten waiting bytes go to the file as part of
    // it, which is the single write counted next, and the read then gets them back.
    EXPECT_EQ(ef::BufferOf(spec)->directionChanges, 1);
    EXPECT_EQ(Writes(), before + 1);
    EXPECT_EQ(Position(spec), 10);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(BufferTest, PositioningIntoTheWrittenPartMovesTheCursorAndLaterWritesOverwriteInTheBuffer) {
    Handle spec = OpenFile("a.bin", "");
    ASSERT_EQ(ef::NWrite(spec, 10, "0123456789"), 0);
    const uint64_t before = Writes();
    struct Row {
        int32_t mode;
        int32_t offset;
        int32_t position;
    };
    // The rows build on each other: mode 1 sets 10, the end of the written part, mode 3 moves from
    // there by -5 to 5, mode 0 stays at 5, and mode 1 sets 2. Reordering them changes the expected
    // positions.
    for (const Row row : {Row{1, 10, 10}, Row{3, -5, 5}, Row{0, 0, 5}, Row{1, 2, 2}}) {
        ASSERT_EQ(ef::SetPos(row.mode, row.offset, spec), 0);
        EXPECT_EQ(Position(spec), row.position) << row.mode << " " << row.offset;
    }
    // Replaces offsets 2 and 3 within the held bytes. The cursor ends at 4, but the buffer still
    // holds ten bytes, so the flush must write 10 and not 4.
    ASSERT_EQ(ef::NWrite(spec, 2, "ab"), 0);
    EXPECT_EQ(Position(spec), 4);
    EXPECT_EQ(Writes(), before);
    EXPECT_EQ(HostFile("a.bin"), "");
    ASSERT_EQ(ef::Flush(spec), 0);
    EXPECT_EQ(Writes(), before + 1);
    EXPECT_EQ(LastLength(), 10u);
    EXPECT_EQ(HostFile("a.bin"), "01ab456789");
    // The flush wrote up to offset 10, yet the caller's position stays at 4. The next single byte
    // therefore replaces the '4' at that offset and is not appended.
    EXPECT_EQ(Position(spec), 4);
    // Past the written part the buffer is written out and the position set directly.
    ASSERT_EQ(ef::NWrite(spec, 1, "c"), 0);
    ASSERT_EQ(ef::SetPos(1, 20, spec), 0);
    EXPECT_EQ(Writes(), before + 2);
    EXPECT_EQ(Position(spec), 20);
    // Moving to 20, past the end of a ten-byte file, does not lengthen it. Only the held "c" was
    // written.
    EXPECT_EQ(HostFile("a.bin"), "01abc56789");
}

TEST_F(BufferTest, BufferedReadThatReachesTheEndAnswersWhatWasThere) {
    std::string content(100, '\0');
    // A running alphabet makes bytes from a wrong offset visible in the comparison.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
    Handle spec = OpenFile("a.bin", content);
    std::string read;
    // Three reads of 30 use up 90 of the 100 bytes, so the next one asks for 30 and finds only 10.
    for (int i = 0; i < 3; ++i) {
        char bytes[30];
        int32_t count = 30;
        ASSERT_EQ(ef::Read(spec, &count, bytes), 0);
        read.append(bytes, static_cast<size_t>(count));
    }
    char bytes[30];
    int32_t count = 30;
    // The end of the file is answered as -39 although ten good bytes were delivered. A caller has
    // to use the count even when the result is not 0.
    EXPECT_EQ(ef::Read(spec, &count, bytes), -39);
    EXPECT_EQ(count, 10);
    read.append(bytes, static_cast<size_t>(count));
    EXPECT_EQ(read, content);
    EXPECT_EQ(Position(spec), 100);
    ASSERT_EQ(Reports().size(), 1u);
    EXPECT_EQ(Reports()[0].code, 0x3007A);
    EXPECT_EQ(Reports()[0].text.rfind("reading from file \"a.bin\"", 0), 0u) << Reports()[0].text;
    count = 30;
    // Started at the very end, ReadFork answers 786 with a count of 0, a different code from the
    // -39 of the Read above.
    EXPECT_EQ(ef::ReadFork(spec, 0, &count, bytes), 786);
    EXPECT_EQ(count, 0);
}

TEST_F(BufferTest, BufferSizeZeroFlushesAndLaterSmallWritesGoStraightThrough) {
    Handle spec = OpenFile("a.bin", "");
    ASSERT_EQ(ef::NWrite(spec, 10, "0123456789"), 0);
    const uint64_t before = Writes();
    // The ten waiting bytes are written before the capacity drops to 0, which accounts for the one
    // extra write.
    ASSERT_EQ(ef::SetBuffer(spec, 0), 0);
    EXPECT_EQ(Writes(), before + 1);
    EXPECT_EQ(HostFile("a.bin"), "0123456789");
    ASSERT_NE(ef::BufferOf(spec), nullptr); // the record stays until the file is closed
    EXPECT_EQ(ef::BufferOf(spec)->capacity, 0);
    // With no capacity each write is a platform call of its own, so the count runs from before + 2
    // to before + 4.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(ef::NWrite(spec, 5, "abcde"), 0);
        EXPECT_EQ(Writes(), before + 1 + i);
        EXPECT_EQ(LastLength(), 5u);
    }
    EXPECT_EQ(HostFile("a.bin"), "0123456789abcdeabcdeabcde");
    // A size again makes the same record hold bytes.
    ASSERT_EQ(ef::SetBuffer(spec, 512), 0);
    EXPECT_EQ(ef::BufferOf(spec)->capacity, 512);
    ASSERT_EQ(ef::NWrite(spec, 5, "vwxyz"), 0);
    // The count has not moved since the loop, so the five bytes are held again. The close brings
    // the fifth write.
    EXPECT_EQ(Writes(), before + 4);
    EXPECT_EQ(ef::Close(spec), 0);
    EXPECT_EQ(Writes(), before + 5);
    EXPECT_EQ(HostFile("a.bin"), "0123456789abcdeabcdeabcdevwxyz");
}

TEST_F(BufferTest, NegativeCountsMoveNothingBufferedOrNot) {
    for (const bool buffered : {false, true}) {
        ef::SetFileBuffering(buffered ? 1 : 0);
        Handle spec = OpenFile(buffered ? "b.bin" : "u.bin", "0123456789");
        char bytes[4] = {'x', 'x', 'x', 'x'};
        // The count is both input and output. Read turns it into 0, so it has to be set to -5
        // again before Write.
        int32_t count = -5;
        EXPECT_EQ(ef::Read(spec, &count, bytes), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(bytes[0], 'x');
        count = -5;
        EXPECT_EQ(ef::Write(spec, &count, bytes), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(Position(spec), 0);
        EXPECT_EQ(ef::Close(spec), 0);
        EXPECT_EQ(HostFile(buffered ? "b.bin" : "u.bin"), "0123456789");
    }
}

TEST_F(BufferTest, ABufferThatCannotBeMadeLeavesTheFileUnbufferedAndAsynchronousWritesOff) {
    // Switched on first, since the check at the end can only show that the failure turned it off
    // if it was on.
    ef::SetFileAsynch(1);
    Handle spec = OpenFile("a.bin", "");
    // The close ends the buffer that OpenFile obtained, so SetBuffer has to make a new one, and
    // that is where the size of -5 fails.
    EXPECT_EQ(ef::Close(spec), 0);
    EXPECT_EQ(ef::SetBuffer(spec, -5), 0); // no room of that size: not buffered, and no failure
    EXPECT_EQ(Record(spec).bufferSize, 0);
    EXPECT_EQ(Record(spec).bufferData, nullptr);
    EXPECT_FALSE(ef::FileAsynch());
    EXPECT_TRUE(Reports().empty()); // held back
}

TEST_F(BufferTest, WithTheSwitchOffNothingIsBuffered) {
    ef::SetFileBuffering(0);
    MakeFile("a.bin", "");
    Handle spec = Spec("a.bin");
    EXPECT_EQ(Record(spec).bufferSize, 0);
    ASSERT_EQ(ef::Open(2, spec), 0);
    // The switch outranks an explicit size: the call answers 0, yet no buffer data appears and
    // each write below goes straight to the platform.
    EXPECT_EQ(ef::SetBuffer(spec, 4096), 0);
    EXPECT_EQ(Record(spec).bufferData, nullptr);
    const uint64_t before = Writes();
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(ef::NWrite(spec, 4, "abcd"), 0);
        EXPECT_EQ(Writes(), before + i);
    }
    EXPECT_EQ(HostFile("a.bin"), "abcdabcdabcd");
}

} // namespace
