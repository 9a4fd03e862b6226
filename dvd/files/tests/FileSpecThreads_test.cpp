// FileSpec objects made on two threads at once: the shared volume table and the volumes' counts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "dvd/files/FileSpec.h"
#include "dvd/files/api/fsapi/BaseServer.h"
#include "dvd/files/api/fsapi/BaseVolume.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/files/tests/FileSpecTestDrive.h"

namespace {

using filespectest::FileSpecDrive;

// The shared table's volume of drive T: (no reference taken).
BASE_VOLUME* VolumeOfT() {
    struct Peek : BASE_LOCAL_SERVER {
        static BASE_VOLUME** Table() { return sharedVolumes(); }
    };
    BASE_VOLUME** table = Peek::Table();
    for (int32_t i = 0; i < BASE_LOCAL_SERVER::sharedVolumeCount(); ++i) {
        int16_t letter = 0;
        if (table[i] != nullptr && table[i]->getVolRefNum(&letter) == kFsNoError && letter == 'T')
            return table[i];
    }
    return nullptr;
}

// Two threads make FileSpec objects of existing and missing files on T: while, now and then, a
// lookup on a drive that is not mapped makes the server scan the drives again (the table is
// rebuilt under the other thread's feet). Every FileSpec names its file, and the volume's
// count is back where it was once they are gone.
TEST_F(FileSpecDrive, TwoThreadsMakeSpecificationsWhileTheTableIsRescanned) {
    MakeFile("T:\\here.txt", "abc");
    const FileSpec first("T:\\here.txt");
    ASSERT_TRUE(first.Exists());
    BASE_VOLUME* volume = VolumeOfT();
    ASSERT_NE(volume, nullptr);
    const int32_t before = volume->getReferenceCount();

    constexpr int kEach = 4000;
    constexpr int kRescanEvery = 100;
    std::atomic<int> wrong{0};
    std::atomic<int> rescans{0};
    auto work = [&](int thread) {
        for (int i = 0; i < kEach; ++i) {
            const std::string path =
                i % 2 == 0 ? std::string("T:\\here.txt") : "T:\\missing" + std::to_string(thread) + ".txt";
            const FileSpec spec(path);
            if (!spec.IsSet() || spec.GetPath() != path || spec.Exists() != (i % 2 == 0)) ++wrong;
            if (i % kRescanEvery == 0) {
                // No drive Q: the lookup fails after a rescan of the drives.
                QSE_SERVER server(kServerTypePlatformLocal);
                QSE_VOLUME none;
                if (server.lookupVolumeByName(none, "Q:\\x", false, false) == kFsVolumeNotFound) ++rescans;
            }
        }
    };
    std::thread other(work, 1);
    work(0);
    other.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(rescans, 2 * (kEach / kRescanEvery));
    ASSERT_EQ(VolumeOfT(), volume); // a drive that stays mapped keeps its volume
    EXPECT_EQ(volume->getReferenceCount(), before);
}

} // namespace
