// The volume's folders on a drive in a temporary folder, its build project file and the stable
// addresses of its title-set nodes.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "dvd/build/TitlePlan.h"
#include "dvd/build/VolumeTree.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/tree/diagnostics/KV_X.h"

namespace volumesetup {

// Each test drives CVolumeNode with T: paths and then looks at the host folder behind that drive,
// so T:\proj\a.dvd in the code and proj/a.dvd under Host() are the same file.
class VolumeSetup : public filespectest::FileSpecDrive {
protected:
    // A missing path and a plain file both give false, so true means that a real folder stands
    // there.
    bool HostHas(const std::string& relative) const {
        return std::filesystem::is_directory(Host() / relative);
    }
};

TEST_F(VolumeSetup, FoldersGoUnderTheDirectoryReferenceElseTheProjectFilesFolder) {
    MakeHostFile("proj/a.dvd", "p");
    MakeHostFile("out/keep.txt", "k");
    roottest::Project project;
    project.editor.SetProjectFile(FileSpec("T:\\proj\\a.dvd"));
    {
        // This volume lives in its own scope, so it is gone before the directory reference
        // changes; the second volume then starts from the same editor.
        CVolumeNode volume(project.editor);
        volume.SetupFolders("MYDISC", true);
        EXPECT_EQ(volume.BaseFolder(), "T:\\proj");
        EXPECT_EQ(volume.VolumeName(), "MYDISC");
        EXPECT_EQ(volume.VideoTSPath(), "T:\\proj\\MYDISC\\VIDEO_TS");
        EXPECT_TRUE(HostHas("proj/MYDISC/VIDEO_TS"));
        EXPECT_TRUE(HostHas("proj/MYDISC/AUDIO_TS"));
    }
    // The project file is still T:\proj\a.dvd at this point, so a base folder of T:\out shows that
    // the directory reference takes precedence over the project file's folder.
    project.editor.SetDirectoryReferencePath("T:\\out");
    CVolumeNode volume(project.editor);
    volume.SetupFolders("", true); // empty name: VIDEO_TS directly under the base folder
    EXPECT_EQ(volume.BaseFolder(), "T:\\out");
    EXPECT_EQ(volume.VideoTSPath(), "T:\\out\\VIDEO_TS");
    EXPECT_EQ(volume.AudioTSPath(), "T:\\out\\AUDIO_TS");
    EXPECT_TRUE(HostHas("out/VIDEO_TS"));
    EXPECT_TRUE(HostHas("out/AUDIO_TS"));

    // The new project file lands in the base folder and shows up through the caller's editor too:
    // from here on project.editor no longer names a.dvd.
    volume.SetBuildProjectFile();
    EXPECT_EQ(volume.ProjectTree().GetProjectFile().GetPath(), "T:\\out\\build.dr");
    EXPECT_EQ(project.editor.GetProjectFile().GetPath(), "T:\\out\\build.dr");
}

TEST_F(VolumeSetup, WithoutCreateOnlyThePathsAreSet) {
    MakeHostFile("proj/a.dvd", "p");
    roottest::Project project;
    project.editor.SetProjectFile(FileSpec("T:\\proj\\a.dvd"));
    CVolumeNode volume(project.editor);
    // With false as the second argument the path is still computed in full, but not even the
    // volume's own folder V may appear on the drive.
    volume.SetupFolders("V", false);
    EXPECT_EQ(volume.VideoTSPath(), "T:\\proj\\V\\VIDEO_TS");
    EXPECT_FALSE(HostHas("proj/V"));
}

TEST_F(VolumeSetup, NamesLeavingTheBaseFolderAreRefusedAndChangeNothing) {
    MakeHostFile("proj/a.dvd", "p");
    roottest::Project project;
    project.editor.SetProjectFile(FileSpec("T:\\proj\\a.dvd"));
    for (const char* name : {"..", "..\\up", "a\\..\\..\\up", "\\x", "/x", "C:x", "C:\\x"}) {
        CVolumeNode volume(project.editor);
        try {
            volume.SetupFolders(name, true);
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // names are still tried.
            ADD_FAILURE() << name;
        } catch (const KV_X& error) {
            EXPECT_EQ(error.GetError(), -1) << name;
            EXPECT_STREQ(error.what(), "Volume folder outside the output folder.") << name;
        }
        // Both values are still those of a new volume, so the refusal has to come before either
        // member is set.
        EXPECT_EQ(volume.BaseFolder(), "") << name;
        EXPECT_EQ(volume.VolumeName(), "DVDVolume") << name;
    }
    // These are places where folders could have landed: ".." leads to T:\VIDEO_TS and "\x" to
    // T:\x, while proj/VIDEO_TS would mean that the name had been dropped.
    EXPECT_FALSE(HostHas("VIDEO_TS"));
    EXPECT_FALSE(HostHas("x"));
    EXPECT_FALSE(HostHas("proj/VIDEO_TS"));
}

TEST(VolumeTitleSets, NodesKeepTheirAddressesWhateverTheCount) {
    CVolumeNode volume; // nothing reserved
    std::vector<const CVTSNode*> seen;
    // Each address is taken at once, while up to 199 appends are still to come; storage that moves
    // its elements when it grows would leave the earlier pointers dangling.
    for (int i = 0; i < 200; ++i) seen.push_back(&volume.AppendTitleSet("T" + std::to_string(i)));
    for (int i = 0; i < 200; ++i) {
        const CVTSNode& node = volume.FindTitleSetByNumber(i + 1);
        EXPECT_EQ(&node, seen[static_cast<std::size_t>(i)]);
        EXPECT_EQ(node.Name(), "T" + std::to_string(i));
        EXPECT_EQ(node.Volume(), &volume);
        // The menu and title parts point back at their node, so these links also depend on the
        // node staying where it was made.
        EXPECT_EQ(node.Menu().owner, &node);
        EXPECT_EQ(node.Title().owner, &node);
    }
}

TEST(VolumeTitleSets, EncryptionStatusIsReadFromTheProjectOnce) {
    roottest::EnsurePrototypes();
    for (const uint32_t status : {0u, 1u, 2u}) {
        NodePtr tree = roottest::ParseTree(
            "DR = { VolInfo = { discEncryptionStatus = " + std::to_string(status) + " } }");
        DREditor root(tree->AsMultiNode(), AVUndoAccessor());
        root.BindSchema(10);
        CVolumeNode volume(root);
        EXPECT_EQ(volume.EncryptionStatus(), status);
    }
    // Without a VolInfo entry the status falls back to 2, whereas a volume constructed without any
    // project reports 0.
    NodePtr tree = roottest::ParseTree("DR = { }");
    DREditor root(tree->AsMultiNode(), AVUndoAccessor());
    root.BindSchema(10);
    EXPECT_EQ(CVolumeNode(root).EncryptionStatus(), 2); // the field's default: not encrypted
}

TEST(VolumeTitleSets, TitlePlanIsMadeOnceThroughTheHolder) {
    CVolumeNode volume;
    // Asking for the holder makes no plan. The first Get fills it, and the second must return that
    // same object, since callers share the plan by reference.
    EXPECT_EQ(volume.TitlePlanHolder().get(), nullptr);
    TitlePlan& plan = TitlePlan::Get(volume.TitlePlanHolder());
    EXPECT_EQ(&TitlePlan::Get(volume.TitlePlanHolder()), &plan);
    EXPECT_EQ(volume.TitlePlanHolder().get(), &plan);
}

} // namespace volumesetup
