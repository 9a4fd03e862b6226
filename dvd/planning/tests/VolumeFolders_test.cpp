// Folder paths of a volume from its output folder and optional sub-folder.
#include <gtest/gtest.h>

#include "dvd/build/VolumeFolders.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace {

// The tests check how an output folder, an optional sub-folder and a fixed last level are joined
// into the video and audio folder paths, and that a sub-folder leading out of the output folder
// raises an error.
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
        {"D:\\Out\\Work", "Disc1\\A", "D:\\Out\\Work\\Disc1\\A\\VIDEO_TS",
         "D:\\Out\\Work\\Disc1\\A\\AUDIO_TS"},
    };
    for (const FolderCase& c : cases) {
        // The video path is checked twice, from plain strings and from a volume node, and both
        // must agree. An empty sub-folder adds no level, and a trailing backslash is not doubled.
        EXPECT_EQ(VolumeFolderPath(c.outputFolder, c.subFolder, "VIDEO_TS"), c.video) << c.subFolder;
        CVolumeNode volume;
        volume.SetBaseFolder(c.outputFolder);
        volume.SetVolumeName(c.subFolder);
        EXPECT_EQ(VideoFolderPath(volume), c.video) << c.subFolder;
        EXPECT_EQ(AudioFolderPath(volume), c.audio) << c.subFolder;
    }
}

TEST(VolumeFolders, ASubFolderClimbingOutOfTheOutputFolderIsRefused) {
    // Climbing is judged along the way: "Disc1\\..\\..\\Other" goes down one level and up two.
    // Forward slashes separate levels too, and a leading separator or a drive letter at any level
    // is refused.
    for (const char* subFolder :
         {"..", "..\\Disc1", "Disc1\\..\\..\\Other", "a/../../b", "\\x", "/x", "C:x", "C:\\x", "a\\C:x"}) {
        try {
            VolumeFolderPath("D:\\Out\\Work", subFolder, "VIDEO_TS");
            // Unlike FAIL, this does not leave the test, so the remaining names are still tried.
            ADD_FAILURE() << subFolder;
        } catch (const KV_X& error) {
            EXPECT_STREQ(error.what(), "Volume folder outside the output folder.") << subFolder;
        }
    }
    // A name that merely contains dots stays a folder level of its own.
    EXPECT_EQ(VolumeFolderPath("D:\\Out", "Disc..1", "VIDEO_TS"), "D:\\Out\\Disc..1\\VIDEO_TS");
}

} // namespace
