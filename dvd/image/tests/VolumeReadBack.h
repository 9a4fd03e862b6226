// Reads a disc image back through the engine's own volume readers (ISO 9660, Joliet or UDF view): the
// listing of every folder and file with its size, and bytes of one file at an offset.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "dvd/files/api/fsapi/FsErrors.h"
#include "dvd/files/api/fsapi/FsHandle.h"
#include "dvd/files/api/fsapi/QseHandles.h"
#include "dvd/image/udf/ImageFileSystems.h"
#include "dvd/platform/io/FileStreams.h"

namespace volumereadback {

class ImageVolume {
public:
    // Opens the image file as the volume type (kVolumeTypeDvdHfsFile, kVolumeTypeUdf or
    // kVolumeTypeJoliet) and mounts it; Mounted() answers the result.
    ImageVolume(const std::string& image, int32_t type)
        : in_(image, std::ios::binary), stream_(&in_, nullptr), volume_(Registered(type), &stream_),
          type_(type) {
        mounted_ = volume_.empty() ? -1 : volume_.mount();
    }

    int32_t Mounted() const { return mounted_; }
    QSE_VOLUME& Volume() { return volume_; }

    // Path to size for every entry below the root; folders end with "/" and have size 0. The entries
    // a view lists for a folder itself and its parent are left out. A name met twice in a folder (the
    // narrow names of a view can meet) gets "#2", "#3", ... appended. A failing call of the reader is a
    // test failure.
    std::map<std::string, uint64_t> List() {
        std::map<std::string, uint64_t> tree;
        FsHandle root;
        EXPECT_EQ(volume_.getRootDir(root), 0);
        std::deque<std::pair<std::string, FsHandle>> folders{{"", root}};
        const int32_t skipped = type_ == kVolumeTypeUdf ? 1 : 2;
        while (!folders.empty()) {
            auto [path, folder] = folders.front();
            folders.pop_front();
            for (int32_t index = 0;;) {
                FsHandle child;
                int32_t count = 1;
                const int32_t at = index;
                const int32_t rc = folder.getEntries(&index, &count, &child);
                if (count == 0) {
                    EXPECT_TRUE(rc == 0 || rc == kFsFileNotFound) << path << ": " << rc;
                    break;
                }
                if (at < skipped) continue;
                char name[512] = {};
                EXPECT_EQ(child.getName(name, sizeof name), 0);
                bool directory = false;
                EXPECT_EQ(child.isDirectory(&directory), 0);
                std::string key = path + name;
                for (int copy = 2; tree.count(key) != 0 || tree.count(key + "/") != 0; ++copy)
                    key = path + name + "#" + std::to_string(copy);
                if (directory) {
                    tree[key + "/"] = 0;
                    folders.emplace_back(key + "/", child);
                    continue;
                }
                uint64_t size = 0;
                EXPECT_EQ(child.getLogicalSize(&size), 0);
                tree[key] = size;
                files_[key] = child;
            }
        }
        return tree;
    }

    // `count` bytes of a file List() found, from `offset` on; fewer when the reader gives fewer.
    std::string Read(const std::string& path, uint64_t offset, uint32_t count) {
        const auto found = files_.find(path);
        if (found == files_.end()) {
            ADD_FAILURE() << "not listed: " << path;
            return {};
        }
        FsChannelHandle channel;
        uint32_t mode = 1;
        EXPECT_EQ(found->second.open(&mode, channel), 0) << path;
        int64_t position = static_cast<int64_t>(offset);
        EXPECT_EQ(channel.setPos(&position, 0), 0) << path;
        std::string bytes(count, '\0');
        uint32_t got = 0;
        EXPECT_EQ(channel.read(bytes.data(), count, &got, 0, nullptr), 0) << path << " at " << offset;
        bytes.resize(got);
        return bytes;
    }

private:
    static int32_t Registered(int32_t type) {
        RegisterDvdFileSystem();
        RegisterUdfFileSystem();
        RegisterJolietFileSystem();
        return type;
    }

    std::ifstream in_;
    ios_rt_stream stream_;
    QSE_VOLUME volume_;
    int32_t type_;
    int32_t mounted_ = -1;
    std::map<std::string, FsHandle> files_;
};

} // namespace volumereadback
