// Folder paths of a volume from its output folder and optional sub-folder.
#include <gtest/gtest.h>

#include "dvd/build/VolumeTree.h"
#include "dvd/planning/VolumeFolders.h"

namespace {

struct FolderCase {
    const char* outputFolder;
    const char* subFolder;
    const char* video;
    const char* audio;
};

TEST(VolumeFolders, VideoAndAudioFoldersUnderTheOutputLocation) {
    const FolderCase cases[] = {
        {"D:\\Out", "", "D:\\Out\\VIDEO_TS", "D:\\Out\\AUDIO_TS"},
        {"D:\\Out", "Disc1", "D:\\Out\\Disc1\\VIDEO_TS", "D:\\Out\\Disc1\\AUDIO_TS"},
        {"D:\\Out\\", "Disc1", "D:\\Out\\Disc1\\VIDEO_TS", "D:\\Out\\Disc1\\AUDIO_TS"},
        {"D:\\Out\\Work", "..\\Disc1", "D:\\Out\\Disc1\\VIDEO_TS", "D:\\Out\\Disc1\\AUDIO_TS"},
    };
    for (const FolderCase& c : cases) {
        EXPECT_EQ(VolumeFolderPath(c.outputFolder, c.subFolder, "VIDEO_TS"), c.video) << c.subFolder;
        CVolumeNode volume;
        volume.SetBaseFolder(c.outputFolder);
        volume.SetVolumeName(c.subFolder);
        EXPECT_EQ(VideoFolderPath(volume), c.video) << c.subFolder;
        EXPECT_EQ(AudioFolderPath(volume), c.audio) << c.subFolder;
    }
}

} // namespace
