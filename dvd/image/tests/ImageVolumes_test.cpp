// End to end: a bridge image made by genisoimage, opened through the volume handle over a file stream as
// volume types 6, 10 and 15 after the image's flavours are registered; listings and bytes equal the source
// tree.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "base/StreamRest.h"
#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/image/tests/VolumeReadBack.h"
#include "dvd/platform/base/system/tests/OutsideTools.h"
#include "dvd/tree/diagnostics/tests/DebugCapture.h"

namespace imagevolumes {

namespace fs = std::filesystem;

std::string ContentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(streamrest::ReadRest(in));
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

// The volume's tree through the engine's readers, in the same form as SourceTree.
std::map<std::string, std::string> ReadTree(volumereadback::ImageVolume& volume) {
    std::map<std::string, std::string> tree;
    for (const auto& [path, size] : volume.List())
        tree[path] = path.back() == '/' ? std::string() : volume.Read(path, 0, static_cast<uint32_t>(size));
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
    for (const int32_t type : {kVolumeTypeDvdHfsFile, kVolumeTypeUdf, kVolumeTypeJoliet}) {
        debugcapture::Start();
        volumereadback::ImageVolume volume(image, type);
        const std::string printed = debugcapture::Take();
        ASSERT_EQ(volume.Mounted(), 0) << type;
        EXPECT_EQ(printed, "") << type;
        uint32_t blockSize = 0, total = 0, free = 0, fourth = 0;
        ASSERT_EQ(volume.Volume().getCapacity(&blockSize, &total, &free, &fourth), 0);
        EXPECT_EQ(blockSize, 2048u) << type;
        EXPECT_EQ(ReadTree(volume), source) << type;
    }
    fs::remove_all(scratch);
}

} // namespace imagevolumes
