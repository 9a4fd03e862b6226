// Tests of the local Windows file channels: synchronous, overlapped and asynchronous transfers on a test
// drive.
#include "dvd/files/api/fsapi/WinFileChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include "dvd/files/api/fsapi/FsAsyncRequest.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/files/api/fsapi/WinDirEntry.h"
#include "dvd/files/api/fsapi/WinFileSystems.h"
#include "dvd/files/api/fsapi/WinVolume.h"
#include "dvd/files/api/fsapi/tests/FsTestObjects.h"
#include "dvd/files/api/fsapi/tests/FsTestOutput.h"
#include "outside/win32/LastError.h"
#include "outside/win32/Version.h"
#include "outside/win32/files/Kernel.h"
#include "outside/win32/tests/Files_TestDrive.h"

namespace {

using fstest::Output;
using fstest::Silently;

static_assert(sizeof(FsAsyncRequest::callback) == sizeof(void*), "the callback is pointer-sized");
// The tests store the address of a local object in the context and cast it back inside the
// callback, which needs the full width of a pointer.
static_assert(sizeof(FsAsyncRequest::context) == sizeof(void*), "the context is pointer-sized");

constexpr uint32_t kRead = kWinOpenRead;
constexpr uint32_t kReadWrite = kWinOpenRead | kWinOpenWrite;

// Waits for the completion of requests through their callback; counts the calls.
struct Completion {
    // Guards the fields below, because the callback may run on the channel's thread while the test
    // thread waits. The tests read bytesSeen and thread without the lock, but only after waitFor
    // or after a call that ran the callback itself.
    std::mutex mutex;
    std::condition_variable done;
    int calls = 0;
    uint32_t bytesSeen = 0;
    std::thread::id thread;

    static int32_t Callback(FsAsyncRequest* request) {
        auto* self = static_cast<Completion*>(request->context);
        // Held over the whole update, so a waiter that sees the new count also sees the byte count
        // and thread id that belong to it.
        std::lock_guard lock(self->mutex);
        ++self->calls;
        self->bytesSeen = request->bytes; // written before the pending word dropped
        self->thread = std::this_thread::get_id();
        self->done.notify_all();
        return 0;
    }
    // `wanted` is the total since construction, not the number still to come: a second request on
    // the same object waits for 2. The predicate also covers a callback that ran before the wait
    // began. There is no time limit, so a callback that never comes hangs the test.
    void waitFor(int wanted) {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return calls >= wanted; });
    }
    int callCount() {
        std::lock_guard lock(mutex);
        return calls;
    }
};

// The completion is stored by address and must outlive the request. The byte count starts at 77, a
// value no transfer here produces, so a test can tell a request the channel filled in from one it
// left alone.
void Prepare(FsAsyncRequest& request, Completion& completion) {
    request.callback = &Completion::Callback;
    request.context = &completion;
    request.bytes = 77;
}

// A temporary folder mapped as T: (NTFS unless a test maps it otherwise), with the local back
// ends installed. Channels are made straight over CreateFileA handles, as an entry's open does.
class WinChannel : public win32::filetest::TestDrive {
protected:
    void SetUp() override {
        TestDrive::SetUp();
        InstallWindowsFileSystems();
    }
    // These two switches outlive a single test. They are reset here and not only in the test
    // bodies, because a failed ASSERT leaves a body early and would pass the setting on to the
    // next test.
    void TearDown() override {
        win32::SetThreadStartFailureForTesting(false);
        win32::SetWindows9xForTesting(false);
        TestDrive::TearDown();
    }

    // A channel of the class over the file, on a fresh volume of drive T:.
    template <class Channel = NTFS_FILE_CHANNEL>
    FsChannelHandle Open(const char* path, uint32_t openFlags, BASE_DIR_ENTRY* opener = nullptr) {
        uint32_t access = 0;
        if ((openFlags & kWinOpenRead) != 0) access |= win32::kGenericRead;
        if ((openFlags & kWinOpenWrite) != 0) access |= win32::kGenericWrite;
        // The two branches have different pointer types, so one is cast to the common base and the
        // other then converts by itself.
        BASE_VOLUME* volume = std::is_same_v<Channel, NTFS_FILE_CHANNEL>
                                  ? static_cast<BASE_VOLUME*>(new NTFS_VOLUME('T'))
                                  : new WIN98_VOLUME('T');
        uint32_t attributes = win32::kFileAttributeNormal | win32::kFileFlagRandomAccess;
        // Asking for asynchronous mode is not enough: the handle is overlapped only when the
        // volume runs on Windows NT. A test that switches to Windows 9x must therefore do so
        // before it calls Open.
        if ((openFlags & kWinOpenAsync) != 0 && VolumeRunsOnWindowsNT(volume)) {
            attributes |= win32::kFileFlagOverlapped;
        }
        // Read and write sharing allow several channels on the same file at once, which the tests
        // of flushing and of the dump rely on.
        const win32::Handle file =
            win32::CreateFileA(path, access, win32::kFileShareRead | win32::kFileShareWrite, nullptr,
                               win32::kOpenExisting, attributes, nullptr);
        EXPECT_NE(file, win32::kInvalidHandleValue) << path;
        volume->addReference(); // held here until the channel holds it
        FsChannelHandle channel(new Channel(file, volume, openFlags, opener));
        // Drops the reference taken above, leaving the channel's own. Done before the channel was
        // built, it could destroy the volume that the constructor is about to use.
        FsReleaseObject(volume);
        return channel;
    }

    static WIN_FILE_CHANNEL* Win(const FsChannelHandle& channel) {
        return dynamic_cast<WIN_FILE_CHANNEL*>(channel.get());
    }

    // Reads without a request. The result is not checked here but handed out through rc, since
    // some callers want the end of the file and look at it themselves.
    static std::string ReadSync(FsChannelHandle& channel, uint32_t length, int32_t* rc = nullptr) {
        std::string bytes(length, '\0');
        // Starts at 99 so that, for the short lengths used in most calls, a count the channel
        // never wrote fails the check below.
        uint32_t count = 99;
        const int32_t result = channel.read(bytes.data(), length, &count, 0, nullptr);
        if (rc != nullptr) *rc = result;
        EXPECT_LE(count, length);
        // Guards against a count larger than asked for, which would make resize lengthen the
        // string and show bytes that were never read.
        bytes.resize(count <= length ? count : 0);
        return bytes;
    }
};

// The three ways a channel transfers without a request, with the completion modes of the drive.
struct SyncMode {
    const char* name;
    uint32_t flags;
    win32::OverlappedCompletion completion;
    bool overlapped;
};
const SyncMode kSyncModes[] = {
    {"synchronous", 0, win32::OverlappedCompletion::Immediate, false},
    {"overlapped, immediate", kWinOpenAsync, win32::OverlappedCompletion::Immediate, true},
    {"overlapped, deferred", kWinOpenAsync, win32::OverlappedCompletion::Deferred, true},
};

TEST_F(WinChannel, SynchronousTransfersMoveThePositionAndEndOfFileGivesCountZero) {
    for (const SyncMode& mode : kSyncModes) {
        SCOPED_TRACE(mode.name);
        // The pointer difference is the row's index, giving sync-0.bin to sync-2.bin, so no mode
        // sees what another has written.
        const std::string path = std::string("T:\\sync-") + std::to_string(&mode - kSyncModes) + ".bin";
        MakeFile(path.c_str(), "");
        win32::SetOverlappedCompletion(mode.completion);
        FsChannelHandle channel = Open(path.c_str(), kReadWrite | mode.flags);
        ASSERT_FALSE(channel.empty());
        EXPECT_EQ(Win(channel)->overlappedMode(), mode.overlapped);
        EXPECT_EQ(Win(channel)->hasIoThread(), mode.overlapped);

        ASSERT_EQ(channel.write("hello world", 11, 0, nullptr), 0);
        uint64_t position = 0;
        // Windows keeps no file position for an overlapped handle, so in those two modes the
        // channel itself has to advance it by the 11 bytes written.
        EXPECT_EQ(channel.getPos(&position), 0);
        EXPECT_EQ(position, 11u);
        int64_t to = 0;
        ASSERT_EQ(channel.setPos(&to, 0), 0);
        EXPECT_EQ(ReadSync(channel, 5), "hello");
        // Asks for 100 bytes with 6 left after "hello"; the short read succeeds and leaves the
        // position at the end for the next step.
        EXPECT_EQ(ReadSync(channel, 100), " world");
        int32_t rc = -1;
        std::string atEnd = "?";
        const std::string log = Output([&] { atEnd = ReadSync(channel, 16, &rc); });
        EXPECT_EQ(atEnd, "");
        EXPECT_EQ(rc, 0);
        if (mode.overlapped) {
            // The end of the file is the Windows error 38, translated to 0 and logged as such.
            EXPECT_NE(log.find("Last_to_MOFS_Error: read, File: ntfs_filechan, Line: "), std::string::npos);
            EXPECT_NE(log.find(", err: 0\n"), std::string::npos) << log;
        } else {
            // A synchronous read at the end succeeds in Windows with zero bytes, so no error is
            // translated and nothing is logged.
            EXPECT_EQ(log, "");
        }
        EXPECT_EQ(channel.getPos(&position), 0);
        EXPECT_EQ(position, 11u);
        uint64_t size = 0;
        EXPECT_EQ(channel.getEof(&size), 0);
        EXPECT_EQ(size, 11u);
    }
}

TEST_F(WinChannel, AsynchronousReadKeepsThePositionAndReportsThroughTheRequest) {
    MakeFile("T:\\a.bin", "0123456789abcdef");
    for (const auto completion :
         {win32::OverlappedCompletion::Immediate, win32::OverlappedCompletion::Deferred}) {
        win32::SetOverlappedCompletion(completion);
        FsChannelHandle channel = Open("T:\\a.bin", kRead | kWinOpenAsync);
        ASSERT_TRUE(Win(channel)->hasIoThread());
        int64_t to = 4;
        ASSERT_EQ(channel.setPos(&to, 0), 0);
        Completion completion2;
        // Two rounds without a setPos between them: both must read from offset 4, because a
        // transfer with a request does not move the position.
        for (int round = 1; round <= 2; ++round) {
            char buffer[8] = {};
            // Request and buffer live for one round only. waitFor below is what keeps them alive
            // until the channel has finished with them.
            FsAsyncRequest request;
            Prepare(request, completion2);
            uint32_t count = 55;
            ASSERT_EQ(channel.read(buffer, 6, &count, 0, &request), 0);
            // The count argument is set to 0 even when the data is already there. With a request,
            // the number of bytes is reported in the request alone.
            EXPECT_EQ(count, 0u);
            completion2.waitFor(round);
            // The acquire load pairs with the drop of the pending word, after which the byte count
            // and the buffer may be read.
            EXPECT_EQ(request.pending.load(std::memory_order_acquire), 0);
            EXPECT_EQ(request.bytes, 6u);
            EXPECT_EQ(completion2.bytesSeen, 6u);
            EXPECT_NE(completion2.thread, std::this_thread::get_id()); // the channel's own thread
            EXPECT_EQ(std::string(buffer, 6), "456789");               // the same bytes both times
        }
        uint64_t position = 0;
        EXPECT_EQ(channel.getPos(&position), 0);
        EXPECT_EQ(position, 4u);
    }
}

TEST_F(WinChannel, AsynchronousWriteLandsAtThePosition) {
    MakeFile("T:\\w.bin", "..........");
    win32::SetOverlappedCompletion(win32::OverlappedCompletion::Deferred);
    FsChannelHandle channel = Open("T:\\w.bin", kReadWrite | kWinOpenAsync);
    int64_t to = 3;
    ASSERT_EQ(channel.setPos(&to, 0), 0);
    Completion completion;
    FsAsyncRequest request;
    Prepare(request, completion);
    ASSERT_EQ(channel.write("abc", 3, 0, &request), 0);
    completion.waitFor(1);
    EXPECT_EQ(request.bytes, 3u);
    EXPECT_EQ(request.pending.load(), 0);
    // Joins the channel's thread and closes the file before its content is read back through
    // another path.
    channel.reset();
    EXPECT_EQ(ReadAll("T:\\w.bin"), "...abc....");
}

// The end of the file is known at once, so the request is finished on return and no callback
// follows. A caller has to look at the pending word after a successful read, or it may wait for a
// callback that never comes.
TEST_F(WinChannel, AsynchronousReadAtTheEndCompletesAtOnceWithoutCallback) {
    MakeFile("T:\\e.bin", "xyz");
    FsChannelHandle channel = Open("T:\\e.bin", kRead | kWinOpenAsync);
    int64_t to = 0;
    // Mode 2 counts from the end, so offset 0 puts the position at 3, just behind "xyz".
    ASSERT_EQ(channel.setPos(&to, 2), 0);
    Completion completion;
    FsAsyncRequest request;
    Prepare(request, completion);
    char buffer[4];
    uint32_t count = 9;
    EXPECT_EQ(channel.read(buffer, 4, &count, 0, &request), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(request.pending.load(), 0);
    EXPECT_EQ(request.bytes, 0u);
    channel.reset(); // joins the thread: a late callback would have run by now
    EXPECT_EQ(completion.callCount(), 0);
}

TEST_F(WinChannel, SetEofKeepsThePosition) {
    MakeFile("T:\\s.bin", "0123456789");
    for (const uint32_t extra : {0u, kWinOpenAsync}) {
        FsChannelHandle channel = Open("T:\\s.bin", kReadWrite | extra);
        int64_t to = 8;
        ASSERT_EQ(channel.setPos(&to, 0), 0);
        // The position, 8, now lies behind the new end at 4. It is neither pulled back nor
        // refused.
        ASSERT_EQ(channel.setEof(4), 0);
        uint64_t value = 0;
        EXPECT_EQ(channel.getEof(&value), 0);
        EXPECT_EQ(value, 4u);
        EXPECT_EQ(channel.getPos(&value), 0);
        EXPECT_EQ(value, 8u);
        ASSERT_EQ(channel.write("Z", 1, 0, nullptr), 0); // at 8: the gap reads as zeros
        EXPECT_EQ(channel.getEof(&value), 0);
        EXPECT_EQ(value, 9u);
        // Brings the file back to ten bytes, so the second round starts with the same length as
        // the first.
        ASSERT_EQ(channel.setEof(10), 0);
    }
    // The length is given explicitly because the text contains zero bytes. Each round cuts to
    // "0123", writes Z at 8, which fills 4 to 7 with zeros, and extends by one more zero.
    EXPECT_EQ(ReadAll("T:\\s.bin"), std::string("0123\0\0\0\0Z\0", 10));
}

TEST_F(WinChannel, SetPosMovesByModeAndRefusesLargePositionsWithoutTheFeature) {
    MakeFile("T:\\p.bin", "0123456789");
    struct Row {
        const char* fileSystem;
        int64_t start;
        int64_t value;
        int32_t mode;
        int32_t result;
        int64_t position; // the channel's afterwards
    };
    // In the ten-byte file, mode 1 gives 5 + 3 = 8 and mode 2 gives 10 - 4 = 6. 5 - 6 would be -1,
    // so it fails and the position stays at 5. On FAT the value itself must fit 32 unsigned bits:
    // 0xFFFFFFFF passes, while -2 is refused although 5 - 2 would be a valid position.
    const Row rows[] = {
        {"NTFS", 5, 3, 0, 0, 3},
        {"NTFS", 5, 3, 7, 0, 3}, // any other mode: from the start
        {"NTFS", 5, 3, 1, 0, 8},
        {"NTFS", 5, -2, 1, 0, 3},
        {"NTFS", 5, -4, 2, 0, 6},
        {"NTFS", 5, -6, 1, 131, 5}, // before the start: the Windows error, positive
        {"NTFS", 5, 0x100000000LL, 0, 0, 0x100000000LL},
        {"FAT", 5, 0x100000000LL, 0, -16063, 5},
        {"FAT", 5, -2, 1, -16063, 5},
        {"FAT", 5, 0xFFFFFFFFLL, 0, 0, 0xFFFFFFFFLL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.fileSystem) + " " + std::to_string(row.value) + " mode " +
                     std::to_string(row.mode));
        win32::DriveConfig config = Config();
        // Only the name changes between rows, and T: is mapped anew before the channel and its
        // volume are made.
        config.fileSystemName = row.fileSystem;
        ASSERT_TRUE(win32::MapDrive('T', config));
        FsChannelHandle channel = Open("T:\\p.bin", kRead);
        int64_t position = row.start;
        ASSERT_EQ(channel.setPos(&position, 0), 0);
        position = row.value;
        EXPECT_EQ(Silently([&] { return channel.setPos(&position, row.mode); }), row.result);
        uint64_t now = 0;
        EXPECT_EQ(channel.getPos(&now), 0);
        EXPECT_EQ(now, static_cast<uint64_t>(row.position));
        // On success the new absolute position is also written back through the argument, which
        // held the requested offset before the call.
        if (row.result == 0) {
            EXPECT_EQ(position, row.position);
        }
    }
}

// The first close leaves the channel object usable but without a file. Later calls then return the
// Windows code 6 unchanged and positive, unlike the negative codes of this library, so a check for
// rc < 0 would miss it.
TEST_F(WinChannel, SecondCloseFailsWithThePositiveInvalidHandleCode) {
    MakeFile("T:\\c.bin", "abc");
    for (const uint32_t extra : {0u, kWinOpenAsync}) {
        FsChannelHandle channel = Open("T:\\c.bin", kRead | extra);
        EXPECT_EQ(channel.close(), 0);
        int32_t rc = 0;
        const std::string log = Output([&] { rc = channel.close(); });
        EXPECT_EQ(rc, 6);
        EXPECT_NE(log.find("Last_to_MOFS_Error: close, File: ntfs_filechan, Line: "), std::string::npos)
            << log;
        EXPECT_NE(log.find(", err: 6\n"), std::string::npos) << log;
        char buffer[2];
        // Even a read that fails on a closed channel must set the count, so a caller never takes
        // an old number for data.
        uint32_t count = 5;
        EXPECT_EQ(Silently([&] { return channel.read(buffer, 2, &count, 0, nullptr); }), 6);
        EXPECT_EQ(count, 0u);
    }
}

TEST_F(WinChannel, PurgeIsFlushAndBothNeedWriteAccess) {
    MakeFile("T:\\f.bin", "abc");
    FsChannelHandle writable = Open("T:\\f.bin", kReadWrite);
    EXPECT_EQ(writable.flush(), 0);
    EXPECT_EQ(writable.purge(), 0);
    FsChannelHandle readable = Open("T:\\f.bin", kRead);
    int32_t flushed = 0;
    int32_t purged = 0;
    // Windows flushes a file only through a handle with write access, so a channel opened for
    // reading fails here. Purge gives the same result because it does the same work.
    const std::string log = Output([&] {
        flushed = readable.flush();
        purged = readable.purge();
    });
    EXPECT_EQ(flushed, -16000);
    EXPECT_EQ(purged, -16000);
    EXPECT_NE(log.find("Last_to_MOFS_Error: flush, File: ntfs_filechan"), std::string::npos) << log;
}

TEST_F(WinChannel, TwinsDifferInVolumeTypeAndShareTheDumpTitle) {
    MakeFile("T:\\d.bin", "abc");
    struct Row {
        FsChannelHandle channel;
        const char* typeLine;
    };
    Row rows[] = {
        {Open<NTFS_FILE_CHANNEL>("T:\\d.bin", kRead), "   Volume Type:        VT_NTFS\n"},
        {Open<WIN98_FILE_CHANNEL>("T:\\d.bin", kRead), "   Volume Type:        VT_MOFS_UNKNOWN\n"},
    };
    for (Row& row : rows) {
        int32_t rc = -1;
        const std::string dump = Output([&] { rc = row.channel.get()->dump(2, false); });
        EXPECT_EQ(rc, 0);
        EXPECT_NE(dump.find(row.typeLine), std::string::npos) << dump;
        EXPECT_NE(dump.find("  BASE_FILE_CHANNEL\n"), std::string::npos) << dump;
        EXPECT_NE(dump.find("   dirid:              0xffffffff\n"), std::string::npos) << dump;
        // The title with its two leading spaces and the newline is 20 characters, so this checks
        // that it is the very last line of the dump and not merely present.
        EXPECT_EQ(dump.substr(dump.size() - 20), "  SHFS_FILE_CHANNEL\n");
        uint32_t state = 0;
        EXPECT_EQ(row.channel.getOpenState(&state), 0);
        EXPECT_EQ(state, 1u);
    }
}

TEST_F(WinChannel, AsyncFlagOnWindows9xGivesASynchronousChannelThatLeavesTheRequestAlone) {
    win32::SetWindows9xForTesting(true);
    MakeFile("T:\\n.bin", "0123456789");
    FsChannelHandle channel = Open<WIN98_FILE_CHANNEL>("T:\\n.bin", kReadWrite | kWinOpenAsync);
    EXPECT_FALSE(Win(channel)->overlappedMode());
    EXPECT_FALSE(Win(channel)->hasIoThread());
    Completion completion;
    FsAsyncRequest request;
    Prepare(request, completion);
    // Together with the 77 from Prepare, this shows that a synchronous channel neither marks the
    // request as pending nor completes it.
    request.pending.store(7);
    char buffer[4] = {};
    uint32_t count = 0;
    ASSERT_EQ(channel.read(buffer, 4, &count, 0, &request), 0);
    // The count comes straight from the call and no callback follows. Code waiting on the request
    // would wait forever here, so it has to know which mode the channel is in.
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    ASSERT_EQ(channel.write("ab", 2, 0, &request), 0);
    EXPECT_EQ(request.pending.load(), 7);
    EXPECT_EQ(request.bytes, 77u);
    EXPECT_EQ(completion.callCount(), 0);
    uint64_t position = 0;
    EXPECT_EQ(channel.getPos(&position), 0);
    // Both transfers moved the position although a request was passed: 4 bytes read, then 2
    // written at offset 4, which is also why the file ends up as "0123ab6789".
    EXPECT_EQ(position, 6u);
    channel.reset();
    EXPECT_EQ(ReadAll("T:\\n.bin"), "0123ab6789");
}

// Without its thread an overlapped channel would never report a request: it completes it first.
TEST_F(WinChannel, WithoutItsThreadAChannelCompletesRequestsBeforeReturning) {
    MakeFile("T:\\t.bin", "0123456789");
    // The failure is switched on only around the opening, so just this channel is left without its
    // thread.
    win32::SetThreadStartFailureForTesting(true);
    FsChannelHandle channel;
    const std::string log = Output([&] { channel = Open("T:\\t.bin", kReadWrite | kWinOpenAsync); });
    win32::SetThreadStartFailureForTesting(false);
    EXPECT_EQ(log, "Unable to create bg thread!\n");
    // The handle was opened as overlapped and stays so; only the thread that would report
    // completions is absent.
    EXPECT_TRUE(Win(channel)->overlappedMode());
    EXPECT_FALSE(Win(channel)->hasIoThread());
    for (const auto completionMode :
         {win32::OverlappedCompletion::Immediate, win32::OverlappedCompletion::Deferred}) {
        win32::SetOverlappedCompletion(completionMode);
        Completion completion;
        FsAsyncRequest request;
        Prepare(request, completion);
        char buffer[4] = {};
        uint32_t count = 5;
        ASSERT_EQ(channel.read(buffer, 4, &count, 0, &request), 0);
        EXPECT_EQ(request.pending.load(), 0);
        EXPECT_EQ(request.bytes, 4u);
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(completion.callCount(), 1);
        // The callback runs inside read, on the caller's thread. A caller that held a lock needed
        // by its callback would block itself here.
        EXPECT_EQ(completion.thread, std::this_thread::get_id());
        EXPECT_EQ(std::string(buffer, 4), "0123");
        // The request is used again without Prepare: callback and context are still set, and the
        // byte count is written anew by each transfer.
        ASSERT_EQ(channel.write("xy", 2, 0, &request), 0);
        EXPECT_EQ(request.pending.load(), 0);
        EXPECT_EQ(request.bytes, 2u);
        EXPECT_EQ(completion.callCount(), 2);
        uint64_t position = 9;
        EXPECT_EQ(channel.getPos(&position), 0);
        // Completing before the return does not turn the transfers into synchronous ones; neither
        // the read nor the write has moved the position.
        EXPECT_EQ(position, 0u);
        EXPECT_EQ(ReadSync(channel, 4), "xy23");
        int64_t end = 0;
        ASSERT_EQ(channel.setPos(&end, 2), 0);
        ASSERT_EQ(Silently([&] { return channel.read(buffer, 4, &count, 0, &request); }),
                  0); // the end: no callback
        EXPECT_EQ(request.pending.load(), 0);
        EXPECT_EQ(request.bytes, 0u);
        EXPECT_EQ(completion.callCount(), 2);
        int64_t start = 0;
        ASSERT_EQ(channel.setPos(&start, 0), 0);
        // Puts back the two characters replaced by "xy" and then rewinds, so the second completion
        // mode starts from the same content and position.
        ASSERT_EQ(channel.write("01", 2, 0, nullptr), 0);
        ASSERT_EQ(channel.setPos(&start, 0), 0);
    }
    channel.reset();
    EXPECT_EQ(ReadAll("T:\\t.bin"), "0123456789");
}

// A transfer that fails after it was issued is returned by the channel's next call.
TEST_F(WinChannel, LateFailureIsReturnedByTheNextCall) {
    win32::DriveConfig small = Config();
    // The drive holds 4096 bytes and the write is 8192. With deferred completion the shortage
    // shows only after write has returned 0.
    small.capacityBytes = 4096;
    ASSERT_TRUE(win32::MapDrive('T', small));
    MakeFile("T:\\full.bin", "");
    win32::SetOverlappedCompletion(win32::OverlappedCompletion::Deferred);
    FsChannelHandle channel = Open("T:\\full.bin", kReadWrite | kWinOpenAsync);
    const std::string big(8192, 'b');
    Completion completion;
    FsAsyncRequest request;
    Prepare(request, completion);
    ASSERT_EQ(channel.write(big.data(), static_cast<uint32_t>(big.size()), 0, &request), 0);
    completion.waitFor(1);
    EXPECT_EQ(request.pending.load(), 0);
    // The callback still runs and the request completes; zero bytes is the only sign of failure it
    // carries. The error code is kept by the channel for its next call.
    EXPECT_EQ(request.bytes, 0u);
    int32_t rc = 0;
    // This small write would fit, but it is answered with the failure of the earlier one.
    const std::string log = Output([&] { rc = channel.write("a", 1, 0, nullptr); });
    EXPECT_EQ(rc, -16006);
    EXPECT_NE(log.find("Last_to_MOFS_Error: write, File: ntfs_filechan"), std::string::npos) << log;
    EXPECT_EQ(channel.get()->getRetval(), -16006);
    // Returned once: the next call does its work.
    EXPECT_EQ(channel.write("a", 1, 0, nullptr), 0);
    EXPECT_EQ(channel.flush(), 0);

    // The same failure is returned by flush, and by close after closing.
    ASSERT_EQ(channel.write(big.data(), static_cast<uint32_t>(big.size()), 0, &request), 0);
    // The same Completion serves all three large writes, so the awaited total rises to 2 and then
    // 3.
    completion.waitFor(2);
    EXPECT_EQ(Silently([&] { return channel.flush(); }), -16006);
    ASSERT_EQ(channel.write(big.data(), static_cast<uint32_t>(big.size()), 0, &request), 0);
    completion.waitFor(3);
    // The file is closed even though the late failure is returned, as the 6 from the following
    // close shows. A caller must not repeat the close after such an error.
    EXPECT_EQ(Silently([&] { return channel.close(); }), -16006);
    EXPECT_EQ(Silently([&] { return channel.close(); }), 6);
}

// Destruction waits for a transfer in flight: its request completes and no report is lost.
TEST_F(WinChannel, DestructionWaitsForTheTransferInFlight) {
    MakeFile("T:\\h.bin", "0123456789");
    // Held keeps the transfer unfinished until the mode is changed, which gives the test a window
    // in which the channel is destroyed with work outstanding.
    win32::SetOverlappedCompletion(win32::OverlappedCompletion::Held);
    auto* opener = new fstest::TestEntry();
    // Counted after the opener was made, so it includes it; the count must fall by exactly one
    // when the channel lets go.
    const int entriesBefore = fstest::Live().entries;
    FsChannelHandle channel = Open("T:\\h.bin", kRead | kWinOpenAsync, opener);
    struct Seen {
        // Atomic because the callback writes them from another thread. The -1 tells a callback
        // that never ran from one that found no entries.
        std::atomic<int> calls{0};
        std::atomic<int> entriesAtCallback{-1};
    } seen;
    FsAsyncRequest request;
    request.context = &seen;
    request.callback = [](FsAsyncRequest* done) -> int32_t {
        auto* s = static_cast<Seen*>(done->context);
        s->entriesAtCallback.store(fstest::Live().entries);
        s->calls.fetch_add(1);
        return 0;
    };
    char buffer[4] = {};
    uint32_t count = 0;
    ASSERT_EQ(channel.read(buffer, 4, &count, 0, &request), 0);
    EXPECT_EQ(request.pending.load(), 1);
    std::atomic<bool> destroying{false};
    // The destruction blocks until the transfer ends, and the transfer is released by this thread;
    // both on one thread would wait forever.
    std::thread destroyer([&] {
        destroying.store(true);
        channel.reset();
    });
    while (!destroying.load()) std::this_thread::yield();
    // The flag only shows that the other thread has started, not that it is already waiting. The
    // checks hold in either order, since the transfer completes and reports whichever comes first.
    win32::SetOverlappedCompletion(win32::OverlappedCompletion::Immediate); // releases the transfer
    destroyer.join();
    EXPECT_EQ(seen.calls.load(), 1);
    EXPECT_EQ(seen.entriesAtCallback.load(), entriesBefore); // the channel still held its entry
    EXPECT_EQ(request.pending.load(), 0);
    EXPECT_EQ(request.bytes, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(fstest::Live().entries, entriesBefore - 1); // dropped at the end of destruction
}

TEST_F(WinChannel, ChannelOpenedByAnEntryNamesItsFile) {
    std::filesystem::create_directories(Host() / "dir");
    MakeFile("T:\\dir\\named.bin", "data");
    QSE_SERVER server;
    FsHandle file;
    // Goes through the server and the entry's own open instead of the fixture's Open, so the
    // channel gets its opener the way normal callers give it.
    ASSERT_EQ(server.lookup("T:\\dir\\named.bin", file, 0), 0);
    uint32_t mode = kRead | kWinOpenAsync;
    FsChannelHandle channel;
    ASSERT_EQ(file.open(&mode, channel), 0);
    ASSERT_NE(dynamic_cast<NTFS_FILE_CHANNEL*>(channel.get()), nullptr);
    EXPECT_TRUE(Win(channel)->overlappedMode());

    NTFS_DIR_ENTRY named;
    named.addReference();
    EXPECT_EQ(channel.get()->getFileEntry(&named), 0);
    EXPECT_EQ(named.fullPath(), u"T:\\dir\\named.bin");
    bool exists = false;
    EXPECT_EQ(named.exists(&exists), 0);
    EXPECT_TRUE(exists);
    // The filled entry refers to the same volume object as the channel, not to a second one for
    // the same drive.
    EXPECT_EQ(named.getVolumePtr(), channel.get()->getVolumePtr());
    named.release();

    WIN98_DIR_ENTRY other;
    other.addReference();
    // The entry to be filled must be of the channel's own kind; an 8-bit entry is refused by the
    // wide channel.
    EXPECT_EQ(Silently([&] { return channel.get()->getFileEntry(&other); }), -16071);
    other.release();
}

TEST_F(WinChannel, Win98ChannelNamesItsFileWithThe8BitPath) {
    MakeFile("T:\\eight.bin", "data");
    auto* opener = new WIN98_DIR_ENTRY();
    auto* volume = new WIN98_VOLUME('T');
    ASSERT_EQ(opener->init("T:\\eight.bin", volume, true), 0);
    // Opener and channel each bring a volume object of their own for T:, so the name must come
    // from the opener's path.
    FsChannelHandle channel = Open<WIN98_FILE_CHANNEL>("T:\\eight.bin", kRead, opener);
    WIN98_DIR_ENTRY named;
    named.addReference();
    EXPECT_EQ(channel.get()->getFileEntry(&named), 0);
    EXPECT_EQ(named.fullPath(), "T:\\eight.bin");
    named.release();
}

TEST_F(WinChannel, PathsThatDoNotFitTheEntryBufferAreRefusedNotCut) {
    // Full paths of 254 to 257 characters: "T:\d\" and a name filling the rest. The buffer holds 255
    // characters and the terminator.
    const struct {
        size_t length;
        int32_t result;
    } rows[] = {{254, 0}, {255, 0}, {256, kFsNameTooLong}, {257, kFsNameTooLong}};
    std::filesystem::create_directories(Host() / "d");
    for (const auto& row : rows) {
        // "T:\d\" takes five characters, so a total of 256 leaves 251 for the name.
        const std::string name(row.length - 5, 'n');
        // The name cut to fit would be another file that exists.
        MakeHostFile("d/" + name, "long");
        // 5 + 250 = 255, the longest path that fits. For the two longer rows this is exactly the
        // file a cut path would name, so cutting would go unnoticed if only existence were
        // checked.
        MakeHostFile("d/" + name.substr(0, 250), "cut");
        const std::string path = "T:\\d\\" + name;
        ASSERT_EQ(path.size(), row.length);
        const std::u16string widePath(path.begin(), path.end());

        auto* eightBitOpener = new WIN98_DIR_ENTRY();
        ASSERT_EQ(eightBitOpener->init(path.c_str(), new WIN98_VOLUME('T'), true), 0);
        FsChannelHandle eightBit = Open<WIN98_FILE_CHANNEL>(path.c_str(), kRead, eightBitOpener);
        WIN98_DIR_ENTRY eightBitNamed;
        eightBitNamed.addReference();
        EXPECT_EQ(Silently([&] { return eightBit.get()->getFileEntry(&eightBitNamed); }), row.result)
            << row.length;
        // A refused call leaves the path empty instead of storing the part that fits.
        EXPECT_EQ(eightBitNamed.fullPath(), row.result == 0 ? path : std::string()) << row.length;
        eightBitNamed.release();

        auto* wideOpener = new NTFS_DIR_ENTRY();
        ASSERT_EQ(wideOpener->init(widePath.c_str(), new NTFS_VOLUME('T'), true), 0);
        // The file is opened through the 8-bit path here too, since Open takes no other. At most
        // 257 characters stay below the Windows limit of 260, so the refusal comes from naming the
        // file and not from opening it.
        FsChannelHandle wide = Open<NTFS_FILE_CHANNEL>(path.c_str(), kRead, wideOpener);
        NTFS_DIR_ENTRY wideNamed;
        wideNamed.addReference();
        EXPECT_EQ(Silently([&] { return wide.get()->getFileEntry(&wideNamed); }), row.result) << row.length;
        EXPECT_EQ(wideNamed.fullPath(), row.result == 0 ? widePath : std::u16string()) << row.length;
        wideNamed.release();
    }
}

} // namespace
