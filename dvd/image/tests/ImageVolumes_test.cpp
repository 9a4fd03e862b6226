// End to end: a bridge image made by genisoimage, opened through the volume handle over a file stream as
// volume types 6, 10 and 15 after the image's flavours are registered; listings and bytes equal the source
// tree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/image/udf/ImageFileSystems.h"
#include "dvd/platform/streams/FileStreams.h"
#include "dvd/platform/system/tests/OutsideTools.h"

namespace imagevolumes {

namespace fs = std::filesystem;

std::string ContentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Path (folders end with "/") to content; names are valid in all three views (upper-case 8.3).
std::map<std::string, std::string> SourceTree() {
    std::map<std::string, std::string> tree;
    tree["VIDEO_TS/"] = "";
    tree["AUDIO_TS/"] = "";
    std::string vob(300000, '\0');
    for (std::size_t i = 0; i < vob.size(); ++i) vob[i] = static_cast<char>((i * 131) >> 3);
    tree["VIDEO_TS/VTS_01_1.VOB"] = vob;
    tree["VIDEO_TS/VIDEO_TS.IFO"] = std::string(6144, 'I');
    tree["VIDEO_TS/VIDEO_TS.BUP"] = std::string(6144, 'B');
    tree["README.TXT"] = "a bridge volume\n";
    return tree;
}

// The volume's tree through the client handles, in the same form as SourceTree. Entries the views list
// for a folder itself and its parent are left out (the first two of ISO 9660 and Joliet folders, the
// first, unnamed, of UDF folders).
std::map<std::string, std::string> ReadTree(QSE_VOLUME& volume, int32_t volumeType) {
    std::map<std::string, std::string> tree;
    FsHandle root;
    EXPECT_EQ(volume.getRootDir(root), 0);
    std::deque<std::pair<std::string, FsHandle>> folders{{"", root}};
    const int32_t skipped = volumeType == kVolumeTypeUdf ? 1 : 2;
    while (!folders.empty()) {
        auto [path, folder] = folders.front();
        folders.pop_front();
        for (int32_t index = 0;;) {
            FsHandle child;
            int32_t count = 1;
            const int32_t at = index;
            const int32_t rc = folder.getEntries(&index, &count, &child);
            if (count == 0) {
                EXPECT_TRUE(rc == 0 || rc == kFsFileNotFound) << rc;
                break;
            }
            if (at < skipped) continue;
            char name[256] = {};
            EXPECT_EQ(child.getName(name, sizeof name), 0);
            bool directory = false;
            EXPECT_EQ(child.isDirectory(&directory), 0);
            if (directory) {
                tree[path + name + "/"] = "";
                folders.emplace_back(path + name + "/", child);
                continue;
            }
            uint64_t size = 0;
            EXPECT_EQ(child.getLogicalSize(&size), 0);
            FsChannelHandle channel;
            uint32_t mode = 1;
            EXPECT_EQ(child.open(&mode, channel), 0);
            std::string bytes(size, '\0');
            uint32_t got = 0;
            EXPECT_EQ(channel.read(bytes.data(), static_cast<uint32_t>(size), &got, 0, nullptr), 0);
            EXPECT_EQ(got, size);
            tree[path + name] = bytes;
        }
    }
    return tree;
}

TEST(ImageVolumes, BridgeImageReadsAsEachVolumeType) {
    ASSERT_TRUE(outsidetool::OnPath("genisoimage")) << "genisoimage is missing (scripts/packages.txt)";
    char pattern[] = "/tmp/image_volumes_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string scratch = pattern;
    const std::map<std::string, std::string> source = SourceTree();
    for (const auto& [path, bytes] : source) {
        if (path.back() == '/') {
            fs::create_directories(scratch + "/src/" + path);
        } else {
            std::ofstream(scratch + "/src/" + path, std::ios::binary) << bytes;
        }
    }
    const std::string image = scratch + "/g.iso";
    int status = -1;
    outsidetool::Run("genisoimage -quiet -udf -J -V X -o '" + image + "' '" + scratch + "/src' 2>&1",
                     &status);
    ASSERT_EQ(status, 0);

    RegisterDvdFileSystem();
    RegisterUdfFileSystem();
    RegisterJolietFileSystem();
    for (const int32_t type : {kVolumeTypeDvdHfsFile, kVolumeTypeUdf, kVolumeTypeJoliet}) {
        std::ifstream in(image, std::ios::binary);
        ios_rt_stream stream(&in, nullptr);
        QSE_VOLUME volume(type, &stream);
        ASSERT_FALSE(volume.empty()) << type;
        testing::internal::CaptureStdout();
        const int32_t mounted = volume.mount();
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_EQ(mounted, 0) << type;
        EXPECT_EQ(printed, "") << type;
        uint32_t blockSize = 0, total = 0, free = 0, fourth = 0;
        ASSERT_EQ(volume.getCapacity(&blockSize, &total, &free, &fourth), 0);
        EXPECT_EQ(blockSize, 2048u) << type;
        EXPECT_EQ(ReadTree(volume, type), source) << type;
    }
    fs::remove_all(scratch);
}

} // namespace imagevolumes
