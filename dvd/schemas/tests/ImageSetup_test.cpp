// The image script set up from a project: file systems by project type, master and layer options,
// region mask, DVD-ROM folder, volume name, image size and image information; the standard folders
// of the source and the references and directory trees of a folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/model/VMGEditor.h"
#include "dvd/model/VolInfoEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/schemas/image/DirEntryEditor.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageInfoEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/diagnostics/KV_X.h"
#include "dvd/vocabulary/MasterOptionKeys.h"

namespace {

// A project read from its text (plain, as a file before binding) with a logged accessor, and the
// image script of its volume.
struct SetupProject {
    // Keeps the parsed project alive for the editors below. It is declared first because the
    // constructor fills it before the other members are made.
    NodePtr root;
    // Tree of the undo log that the project editor's accessor is built on.
    NodePtr undo{new AVTree(InternName("undo"))};
    // Created unbound and assigned in the constructor body, since the prototypes and a usable root
    // have to be there first.
    DREditor editor;
    Image::ImageScript script;

    // Order matters here: the text is parsed, the prototypes are ensured, the root is checked, and
    // then the editors are bound, the script last because it is fetched through the project
    // editor.
    explicit SetupProject(const std::string& text) : root(roottest::ParseTree(text)) {
        roottest::EnsurePrototypes();
        if (!root) {
            // A fatal assertion cannot be used in a constructor, because it contains a return. The
            // failure is recorded instead, and an empty project takes the place of the null root
            // so that the lines below still have a node to work on.
            ADD_FAILURE() << "unparsable project text: " << text;
            root = NodePtr(new AVTree(InternName("DR")));
        }
        editor = DREditor(root->AsMultiNode(), AVUndoAccessor(undo.Get()));
        script = editor.GetImageScript();
    }
    // Like the helpers below, returns an editor by value that works on the node in the project's
    // tree. A change made through one call is therefore seen by the next, as in
    // project.Options().SetBuildUdf(true) followed by a read through another project.Options().
    Image::ImageOptions Options() {
        Image::ImageOptions options;
        return script.GetOptions(options);
    }
    // Goes through Options(), so asking for the master also asks for the options above it.
    // Layers() adds one more step in the same way.
    Image::MasterOptions Master() {
        Image::MasterOptions master;
        return Options().GetMaster(master);
    }
    Image::LayerOptions Layers() {
        Image::LayerOptions layers;
        return Master().GetLayers(layers);
    }
    Image::ImageInfo Info() {
        Image::ImageInfo info;
        return script.GetInfo(info);
    }
    Image::ImageSource Source() {
        Image::ImageSource source;
        return script.GetSource(source);
    }
    // Text form of the script's tree as it is stored. Tests search it to find out whether a node
    // exists without using a getter that might create it.
    std::string ScriptText() const { return roottest::TreeText(*script.GetNode()); }
};

// "KV_X <domain> <code>" or what else the set-up raised.
std::string SetupOutcome(SetupProject& project, uint64_t imageSize = 0) {
    // Turns the result into a text, so that a row of a table can state success and failure alike.
    // Success reads as no error.
    return testsupport::Raised([&] { project.script.SetFromProject(project.editor, imageSize); });
}

// For type 0 the BuildUDF setting of the volume decides, and a volume without it counts as true.
// For the other types tried here, Joliet and UDF are switched off and long file names on, even
// when the volume asks for UDF, as in the row with type 2.
TEST(ImageSetup, ProjectTypeSwitchesTheFileSystems) {
    struct Row {
        const char* volume;
        bool joliet, udf, longNames;
        int type;
    };
    // Joliet is switched on beforehand: type 0 leaves it alone.
    const Row rows[] = {
        {"", true, true, false, 0},
        {"BuildUDF = false;", true, false, false, 0},
        {"projectType = 1;", false, false, true, 1},
        {"projectType = 2; BuildUDF = true;", false, false, true, 2},
        {"projectType = 5;", false, false, true, 5},
    };
    for (const Row& row : rows) {
        SetupProject project(std::string("DR = { volInfo = { ") + row.volume + " }; }");
        project.Options().SetBuildJoliet(true);
        // Starts from the opposite of the expected value, so the check below can pass only if the
        // set-up has written the option.
        project.Options().SetBuildUdf(!row.udf);
        ASSERT_EQ(SetupOutcome(project), "no error") << row.volume;
        EXPECT_EQ(project.Options().GetBuildJoliet(), row.joliet) << row.volume;
        EXPECT_EQ(project.Options().GetBuildUdf(), row.udf) << row.volume;
        EXPECT_EQ(project.Options().GetUseLongFileNames(), row.longNames) << row.volume;
        EXPECT_EQ(project.script.GetProjectType(), eProjectType(row.type)) << row.volume;
    }
}

// Each value in the volume differs from what an empty project would give, which shows where the
// master fields and the two options come from. The volume has two master identifiers; the one for
// layer 1 ends up in the master.
TEST(ImageSetup, MasterTakesTheDiscPublisherAndApplication) {
    SetupProject project(R"(DR = { volInfo = { discSideCount = 2; discSize = 1; discSide = 2;
        TapeDDVVersion = 3; discMasterIDLayer1 = "MASTER-1"; discMasterIDLayer2 = "MASTER-2";
        application_name = "Authoring Suite"; ISO9660 = { PrimaryVolumeDescriptor = {
        PublisherIdentifier = "Studio One"; }; }; }; })");
    // Switched on beforehand so that the check for false below proves that the set-up resets it.
    project.Master().SetHasT5Text(true);
    ASSERT_EQ(SetupOutcome(project), "no error");
    Image::MasterOptions master = project.Master();
    EXPECT_EQ(master.GetSideCount(), 2u);
    EXPECT_EQ(master.GetDiscSize(), DDPMasterDefs::eDiscDiameter(1));
    EXPECT_EQ(master.GetDiscSide(), DDPMasterDefs::eDiscSide(2));
    EXPECT_EQ(FieldKey::Get<uint32_t>(Image::MasterOptionsKeys::protocol_version, *master.GetNode()), 3u);
    EXPECT_EQ(master.GetMasterId(), "MASTER-1");
    // The volume text has no layer count, which is taken as one layer.
    EXPECT_EQ(master.GetLayerCount(), 1u);
    EXPECT_EQ(master.GetPlayableRegions(), 0u); // no region flag set
    EXPECT_FALSE(FieldKey::Get<bool>(Image::MasterOptionsKeys::has_T5Text, *master.GetNode()));
    EXPECT_EQ(project.Options().GetPublisherId(), u"Studio One");
    EXPECT_EQ(project.Options().GetApplicationName(), "Authoring Suite");
}

// The track path is opposite when the direction is missing or 0, and not opposite for other
// values: 1 and 7 both give false. The break's file name and block number are taken over in all
// four rows.
TEST(ImageSetup, TwoLayersSetTheLayerOptionsFromTheVolume) {
    struct Row {
        const char* direction;
        bool opposite;
    };
    const Row rows[] = {{"", true},
                        {"discLayer1Direction = 0;", true},
                        {"discLayer1Direction = 1;", false},
                        {"discLayer1Direction = 7;", false}};
    for (const Row& row : rows) {
        SetupProject project(std::string("DR = { volInfo = { discLayerCount = 2; ") + row.direction +
                             R"( layerBreak = { fileName = "VTS_01_2.VOB"; LBN = 1960000; }; }; })");
        ASSERT_EQ(SetupOutcome(project), "no error") << row.direction;
        EXPECT_EQ(project.Master().GetLayerCount(), 2u);
        Image::LayerOptions layers = project.Layers();
        EXPECT_EQ(layers.GetIsOppositeTrackPath(), row.opposite) << row.direction;
        EXPECT_EQ(layers.GetLayerBreakFileName(), "VTS_01_2.VOB");
        EXPECT_EQ(layers.GetLayerBreakLogicalBlock(), 1960000u);
    }
}

// With one layer, the set-up neither creates the layer options nor writes to them, even if the
// volume has a direction or a layer break.
TEST(ImageSetup, OneLayerLeavesTheLayerOptionsUntouched) {
    SetupProject bare("DR = { volInfo = { discLayer1Direction = 1; }; }");
    ASSERT_EQ(SetupOutcome(bare), "no error");
    // Searches the text because Layers() could create the node that is meant to be absent.
    EXPECT_EQ(bare.ScriptText().find("layers"), std::string::npos) << bare.ScriptText();

    SetupProject kept(R"(DR = { volInfo = { layerBreak = { fileName = "NEW.VOB"; LBN = 5; }; }; })");
    // Values from an earlier state of the script. They have to survive, and the volume's NEW.VOB
    // and block 5 must not get in, so the block number still reads 0.
    kept.Layers().SetIsOppositeTrackPath(true);
    kept.Layers().SetLayerBreakFileName("OLD.VOB");
    ASSERT_EQ(SetupOutcome(kept), "no error");
    EXPECT_TRUE(kept.Layers().GetIsOppositeTrackPath());
    EXPECT_EQ(kept.Layers().GetLayerBreakFileName(), "OLD.VOB");
    EXPECT_EQ(kept.Layers().GetLayerBreakLogicalBlock(), 0u);
}

// The video manager's flags are passed on unchanged as the playable regions: 0x05 gives 5 and 0xFE
// gives 254. Only 0xFF, with all eight bits set, is refused; the mask is then not written, and the
// master answers its default of 192.
TEST(ImageSetup, RegionMaskFollowsTheVideoManager) {
    struct Row {
        uint8_t flags;
        const char* outcome;
        uint32_t playable;
    };
    const Row rows[] = {
        {0x00, "no error", 0},   {0x05, "no error", 5},           {0x7F, "no error", 127},
        {0xFE, "no error", 254}, {0xFF, "KV_X DVer -27351", 192}, // the master keeps its default
    };
    for (const Row& row : rows) {
        // The side count and the project type are given so that the checks at the end of the loop
        // can see the steps made before the mask, in the failing row as well.
        SetupProject project("DR = { volInfo = { discSideCount = 2; projectType = 1; }; }");
        project.editor.GetVMG().SetRegionMask(row.flags);
        EXPECT_EQ(SetupOutcome(project), row.outcome) << int(row.flags);
        EXPECT_EQ(project.Master().GetPlayableRegions(), row.playable) << int(row.flags);
        // Steps before the mask have been made in any case.
        EXPECT_EQ(project.Master().GetSideCount(), 2u);
        EXPECT_EQ(project.script.GetProjectType(), eProjectType(1));
    }
}

// Looks at the exception itself, since the one-line outcome used in the other tests does not
// contain the message. An error leaves the script partly set up: what came before the mask stays
// and what follows it is missing.
TEST(ImageSetup, InvalidRegionsRaiseTheEngineMessage) {
    SetupProject project("DR = { }");
    project.editor.GetVMG().SetRegionMask(0xFF);
    try {
        project.script.SetFromProject(project.editor, 0);
        // Reached only when nothing was raised; without it, the test would pass if the error
        // disappeared.
        FAIL() << "no error";
    } catch (const KV_X& error) {
        EXPECT_EQ(error.GetError(), -27351);
        EXPECT_EQ(error.GetDomain(), FourCharCode("DVer"));
        EXPECT_NE(std::string(error.what()).find("Region Codes are Invalid"), std::string::npos)
            << error.what();
    }
    // Nothing after the mask was made.
    EXPECT_EQ(project.Options().GetApplicationName(), "Tesmar Application"); // the key's default
    // Uses the stored text, because project.Info() might add the node while asking for it.
    EXPECT_EQ(project.ScriptText().find("info"), std::string::npos);
}

// One audio title set is enough for a mask of 0, and the video manager's flags are then not
// consulted: 0xFF, which raises an error in a project without audio title sets, passes here. It is
// the number of title sets that decides, not the presence of the AudioZone node.
TEST(ImageSetup, AudioTitleSetsGiveTheMaskZero) {
    SetupProject audio("DR = { AudioZone = { ATSS = [ Aats = { } ]; }; }");
    audio.editor.GetVMG().SetRegionMask(0xFF);
    EXPECT_EQ(SetupOutcome(audio), "no error");
    EXPECT_EQ(audio.Master().GetPlayableRegions(), 0u);

    // An audio zone without title sets leaves the video manager in charge.
    SetupProject empty("DR = { AudioZone = { ATSS = [ ]; }; }");
    empty.editor.GetVMG().SetRegionMask(0x03);
    EXPECT_EQ(SetupOutcome(empty), "no error");
    EXPECT_EQ(empty.Master().GetPlayableRegions(), 3u);
}

// With an unbound project the call returns before it writes anything, so even the image size
// passed in leaves no trace in the script.
TEST(ImageSetup, UnboundProjectChangesNothing) {
    SetupProject project("DR = { }");
    DREditor unbound;
    project.script.SetFromProject(unbound, 4108);
    EXPECT_EQ(project.script.GetChildCount(), 0u) << project.ScriptText();
}

// The size in the volume is a text that cannot be read as a number, so the size passed in replaces
// it, in the volume as well as in the image information. The sector size is 2054 if the given size
// divides by it without a remainder, otherwise 2048: 4108 is 2 * 2054, while 2054 * 1000000 + 1
// leaves 1 and falls back to 2048.
TEST(ImageSetup, UnreadableImageSizeTakesTheGivenSizeAndItsSectorSize) {
    struct Row {
        uint64_t given;
        uint32_t sectorSize;
    };
    const Row rows[] = {{4108, 2054}, {4096, 2048}, {2054ull * 1000000, 2054}, {2054ull * 1000000 + 1, 2048}};
    for (const Row& row : rows) {
        SetupProject project(R"(DR = { volInfo = { imageSize = "large"; layer1StartByte = 4096; }; })");
        ASSERT_EQ(SetupOutcome(project, row.given), "no error") << row.given;
        VolInfoEditor volume = project.editor.GetVolInfo();
        EXPECT_EQ(volume.GetImageSize(), row.given);
        EXPECT_EQ(volume.GetSectorSize(), row.sectorSize) << row.given;
        // The stored 4096 belonged to the unreadable size and is set back to 0, which is also why
        // the first layer has no sectors below.
        EXPECT_EQ(volume.GetLayer1StartByte(), 0u);
        Image::ImageInfo info = project.Info();
        EXPECT_EQ(info.GetTransferByteCount(), row.given);
        EXPECT_EQ(info.GetSectorSize(), row.sectorSize);
        EXPECT_EQ(info.GetFirstLayerSectorCount(), 0u);
    }
}

// A readable size in the volume wins over the argument. Both values are beyond 32 bits: 8589934592
// cut to 32 bits would be 0, so a narrow field on the way would be noticed.
TEST(ImageSetup, ReadableImageSizeFillsTheImageInformation) {
    SetupProject project("DR = { }");
    VolInfoEditor volume = project.editor.GetVolInfo();
    volume.SetImageSize(8589934592ull);
    volume.SetLayer1StartByte(4294969344ull);
    volume.SetSectorSize(2054);
    ASSERT_EQ(SetupOutcome(project, 4108), "no error");
    Image::ImageInfo info = project.Info();
    EXPECT_EQ(info.GetTransferByteCount(), 8589934592ull); // the given size is not used
    EXPECT_EQ(info.GetSectorSize(), 2054u);
    // Whole sectors, rounded down: 4294969344 / 2054 is 2091026 with 1940 bytes left over. The
    // byte position has to be divided in 64 bits; the result then fits into 32.
    EXPECT_EQ(info.GetFirstLayerSectorCount(), 4294969344ull / 2054);
}

// A stored sector size of 0 must not divide by zero.
TEST(ImageSetup, SectorSizeZeroGivesNoFirstLayerSectors) {
    SetupProject project("DR = { volInfo = { imageSize = 4096; layer1StartByte = 2048; sectorSize = 0; }; }");
    // Completing without an error is the main point, since an integer division by zero would end
    // the whole test program.
    ASSERT_EQ(SetupOutcome(project), "no error");
    // The zero is passed on as stored and is not replaced by a usual sector size, so readers of
    // the information have to be ready for it.
    EXPECT_EQ(project.Info().GetSectorSize(), 0u);
    EXPECT_EQ(project.Info().GetFirstLayerSectorCount(), 0u);
}

// Both identifiers get the same name. The last row has 40 characters and is cut after the 26
// letters and the digits 0 to 5; HOLIDAY is shorter than 32 units and is stored whole.
TEST(ImageSetup, GivenVolumeNamesAreCutToThirtyTwoUnits) {
    struct Row {
        const char* stored;
        std::u16string id;
    };
    const Row rows[] = {
        {"", u"DVDVolume"}, // no folder in use: the default stays
        {"disk_name = \"HOLIDAY\";", u"HOLIDAY"},
        {"disk_name = \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD\";", u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
    };
    for (const Row& row : rows) {
        SetupProject project(std::string("DR = { volInfo = { ") + row.stored + " }; }");
        ASSERT_EQ(SetupOutcome(project), "no error") << row.stored;
        EXPECT_EQ(project.Options().GetVolumeId(), row.id) << row.stored;
        EXPECT_EQ(project.Options().GetVolumeSetId(), row.id) << row.stored;
    }
}

// Five is a minimum and not a fixed number: missing folders are appended, and a source with seven
// keeps all seven.
TEST(ImageSetupFolders, EnsureFoldersKeepsAtLeastFive) {
    struct Row {
        uint32_t before, after;
    };
    const Row rows[] = {{0, 5}, {2, 5}, {5, 5}, {7, 7}};
    for (const Row& row : rows) {
        SetupProject project("DR = { }");
        Image::ImageSource source = project.Source();
        Image::ImageFolders folders;
        source.GetFolders(folders);
        for (uint32_t i = 0; i < row.before; ++i) folders.AppendNew();
        source.EnsureFolders();
        // The array editor was fetched before EnsureFolders ran and still answers the new count,
        // since it reads the count from the shared tree.
        EXPECT_EQ(folders.GetCount(), row.after) << row.before;
    }
}

// Index 0 is the folder of the authoring script and index 1 the data folder. Asking for either one
// is enough to create the standard five, so callers need not call EnsureFolders first.
TEST(ImageSetupFolders, StandardFoldersAreTheFirstTwo) {
    SetupProject project("DR = { }");
    Image::ImageSource source = project.Source();
    Image::FileDescriptor data;
    source.GetDataFolder(data);
    Image::ImageFolders folders;
    EXPECT_EQ(source.GetFolders(folders).GetCount(), 5u);
    // Compares the nodes, as two editors on the same folder are separate objects.
    EXPECT_EQ(data.GetNode(), folders.GetAt(1).GetNode());
    Image::FileDescriptor authoring;
    source.GetAuthoringScriptFolder(authoring);
    EXPECT_EQ(authoring.GetNode(), folders.GetAt(0).GetNode());
    // The second request found the folders in place and added none.
    EXPECT_EQ(folders.GetCount(), 5u);
}

// Follows a new folder from unused to in use and from no tree to a tree with an entry. An entry
// below the root makes the difference for HasEntries: neither a missing tree nor a named root
// alone is enough.
TEST(ImageSetupFolders, UseAndEntriesOfAFolder) {
    SetupProject project("DR = { }");
    Image::FileDescriptor folder;
    project.Source().GetDataFolder(folder);
    EXPECT_TRUE(folder.IsUnused());
    // Reading whether the tree has entries creates nothing.
    EXPECT_FALSE(folder.HasEntries());
    EXPECT_TRUE(folder.IsEmptyFolder());
    EXPECT_FALSE(folder.HasChild("dir_entry"));

    Image::DirEntry root;
    // In contrast to HasEntries, this creates the dir_entry node when it is missing.
    folder.GetDirEntry(root);
    root.SetName("Untitled");
    EXPECT_FALSE(folder.HasEntries()); // a root without entries
    root.GetEntries().AppendNew().SetName("README.TXT");
    EXPECT_TRUE(folder.HasEntries());
    EXPECT_FALSE(folder.IsEmptyFolder());

    folder.SetIsAuthoringScript(true);
    // The authoring script flag alone is enough to count as in use; this folder has no file
    // reference.
    EXPECT_FALSE(folder.IsUnused());
}

// A folder without a node raises an error instead of answering false, unlike the unbound additions
// array. Callers have to make sure that the folder is bound before they ask.
TEST(ImageSetupFolders, UnboundFolderRaisesTheInvalidEditorError) {
    const Image::FileDescriptor folder;
    EXPECT_THROW((void)folder.HasEntries(), BadEditorExcept);
}

// Drive T: on a temporary folder; references resolve without a chooser.
class ImageSetupOnDrive : public filespectest::FileSpecDrive {
protected:
    // The drive has to exist before Host() can be used, so the base class comes first. The folders
    // and the project file are really created, because the tests resolve references to them and
    // read names from them.
    void SetUp() override {
        FileSpecDrive::SetUp();
        savedFlags_ = SetDefaultResolveFlags(GetDefaultResolveFlags() & ~kResolveInteractive);
        std::filesystem::create_directories(Host() / "work" / "rom");
        std::filesystem::create_directories(Host() / "work" / "Holiday Pictures");
        std::ofstream(Host() / "work" / "Summer Trip.dvdproj") << "project";
    }
    // Puts the process-wide flags back before the drive is taken down, in the reverse order of
    // SetUp.
    void TearDown() override {
        SetDefaultResolveFlags(savedFlags_);
        FileSpecDrive::TearDown();
    }

    // The folder at the index, its "file_ref" set to the file.
    static Image::FileDescriptor FolderOf(SetupProject& project, uint32_t index, const std::string& file) {
        // EnsureFolders makes the indexes 0 to 4 usable even in a new project. An empty file name
        // leaves the folder without a reference, which a test uses to have a tree but no file.
        Image::ImageSource source = project.Source();
        source.EnsureFolders();
        Image::ImageFolders folders;
        Image::FileDescriptor folder = source.GetFolders(folders).GetAt(index);
        if (!file.empty()) folder.SetFileRef(FileSpec(file), FileSpec());
        return folder;
    }
    // Adds one entry below the folder's root, which turns HasEntries to true. For an authoring
    // script folder, this decides whether the volume is named after the project or after the
    // folder's file.
    static void AddEntry(Image::FileDescriptor& folder) {
        Image::DirEntry root;
        folder.GetDirEntry(root).GetEntries().AppendNew().SetName("VIDEO_TS");
    }

private:
    // Resolve flags as they were before SetUp.
    int32_t savedFlags_ = 0;
};

// The authoring script's folder has a tree with content, so the name comes from the project file,
// without its extension. The folder's reference leads to the same file here; the tests below tell
// the two sources apart.
TEST_F(ImageSetupOnDrive, AuthoringScriptFolderWithEntriesNamesTheVolumeAfterTheProject) {
    SetupProject project("DR = { }");
    project.editor.SetProjectFile(FileSpec("T:\\work\\Summer Trip.dvdproj"));
    Image::FileDescriptor authoring = FolderOf(project, 0, "T:\\work\\Summer Trip.dvdproj");
    authoring.SetIsAuthoringScript(true);
    AddEntry(authoring);
    ASSERT_EQ(SetupOutcome(project), "no error");
    EXPECT_EQ(project.Options().GetVolumeId(), u"Summer Trip");
    EXPECT_EQ(project.Options().GetVolumeSetId(), u"Summer Trip");
}

// The folders are tried in order, and the first one in use gives the name. An empty tree means
// that the folder's own file is used, not the project file.
TEST_F(ImageSetupOnDrive, FirstFolderInUseWithAnEmptyTreeNamesTheVolumeAfterItsFile) {
    SetupProject project("DR = { }");
    project.editor.SetProjectFile(FileSpec("T:\\work\\Summer Trip.dvdproj"));
    // Folder 0 is unused, folder 1 ignored: folder 2 is the first in use.
    Image::FileDescriptor ignored = FolderOf(project, 1, "T:\\work\\rom\\");
    // Written straight through the field key, without an undo accessor. The folder has a reference
    // and would otherwise be in use, giving the name rom.
    FieldKey::Set<bool>(Image::ImageFolderKeys::ignore_this_entry, *ignored.GetNode(), true, nullptr, 0);
    Image::FileDescriptor data = FolderOf(project, 2, "T:\\work\\Holiday Pictures\\");
    // Also in use, so a search that went on to the last folder would answer rom instead.
    Image::FileDescriptor later = FolderOf(project, 3, "T:\\work\\rom\\");
    ASSERT_EQ(SetupOutcome(project), "no error");
    EXPECT_EQ(project.Options().GetVolumeId(), u"Holiday Pictures");

    // An authoring script with an empty tree: its file's name wins over the project's.
    SetupProject script("DR = { }");
    script.editor.SetProjectFile(FileSpec("T:\\work\\Summer Trip.dvdproj"));
    Image::FileDescriptor authoring = FolderOf(script, 0, "T:\\work\\Holiday Pictures\\");
    authoring.SetIsAuthoringScript(true);
    ASSERT_EQ(SetupOutcome(script), "no error");
    EXPECT_EQ(script.Options().GetVolumeId(), u"Holiday Pictures");
}

// The project name has 49 characters and is cut after 32, which falls exactly at the end of the
// word The. The folder has no file reference at all, so the name can come only from the project.
TEST_F(ImageSetupOnDrive, LongProjectNamesAreCutToThirtyTwo) {
    const std::string base = "A Very Long Project Name For The Summer Of Twenty";
    std::ofstream(Host() / "work" / (base + ".dvdproj")) << "project";
    SetupProject project("DR = { }");
    project.editor.SetProjectFile(FileSpec("T:\\work\\" + base + ".dvdproj"));
    Image::FileDescriptor authoring = FolderOf(project, 0, "");
    authoring.SetIsAuthoringScript(true);
    AddEntry(authoring);
    ASSERT_EQ(SetupOutcome(project), "no error");
    EXPECT_EQ(project.Options().GetVolumeId(), u"A Very Long Project Name For The");
}

// The path stands in a raw string, so both backslashes reach the tree text, where the reader takes
// each pair as one.
TEST_F(ImageSetupOnDrive, RomFolderIsAppendedAfterTheExistingFolders) {
    SetupProject project(R"(DR = { volInfo = { dvdROMPath = "T:\\work\\rom\\"; }; })");
    // Creates the standard five, so that the added folder is the sixth, at index 5. None of the
    // five is in use, which leaves the new one as the first to name the volume.
    project.Source().EnsureFolders();
    ASSERT_EQ(SetupOutcome(project), "no error");
    Image::ImageFolders folders;
    // A fatal check, because GetAt(5) below needs the sixth folder.
    ASSERT_EQ(project.Source().GetFolders(folders).GetCount(), 6u);
    FileSpec rom;
    folders.GetAt(5).GetFileSpec(rom, FileSpec());
    EXPECT_TRUE(rom.Exists());
    EXPECT_EQ(rom.GetPath(), FileSpec("T:\\work\\rom\\").GetPath());
    // The new folder is in use and names the volume: its tree is empty.
    EXPECT_EQ(project.Options().GetVolumeId(), u"rom");
}

// The missing folder raises -27350 in the middle of the set-up. The master identifier, the layer
// count and the layer break have been written by then and are not taken back, while the
// application name comes later and still answers its default.
TEST_F(ImageSetupOnDrive, MissingRomFolderRaisesAndKeepsTheEarlierSteps) {
    SetupProject project(R"(DR = { volInfo = { dvdROMPath = "T:\\work\\gone\\"; discLayerCount = 2;
        discMasterIDLayer1 = "M1"; application_name = "Suite"; layerBreak = { LBN = 77; }; }; })");
    EXPECT_EQ(SetupOutcome(project), "KV_X DVer -27350");
    EXPECT_EQ(project.Master().GetMasterId(), "M1");
    EXPECT_EQ(project.Master().GetLayerCount(), 2u);
    EXPECT_EQ(project.Layers().GetLayerBreakLogicalBlock(), 77u);
    EXPECT_EQ(project.Options().GetApplicationName(), "Tesmar Application"); // not "Suite": step 10 never ran
    Image::ImageFolders folders;
    // Nothing was appended for the missing folder, and the standard folders were not created along
    // the way either.
    EXPECT_EQ(project.Source().GetFolders(folders).GetCount(), 0u);
}

// A folder has two references, its own file and the click-me data folder, and the source has one
// more. Each is set and resolved by itself.
TEST_F(ImageSetupOnDrive, FolderReferencesResolveFromTheirBase) {
    SetupProject project("DR = { }");
    Image::FileDescriptor folder = FolderOf(project, 1, "");
    const FileSpec base("T:\\work\\");
    folder.SetFileRef(FileSpec("T:\\work\\Holiday Pictures\\"), base);
    FileRef reference;
    EXPECT_FALSE(folder.GetFileRef(reference).IsEmpty());
    // The target lies inside the base given to SetFileRef, so the reference is stored relative to
    // it. It has to be resolved from the same base, as done below.
    EXPECT_TRUE(reference.IsRelative());
    FileSpec out;
    EXPECT_EQ(folder.GetFileSpec(out, base).GetPath(), FileSpec("T:\\work\\Holiday Pictures\\").GetPath());
    // A file reference alone puts a folder in use, without the authoring script flag.
    EXPECT_FALSE(folder.IsUnused());

    EXPECT_FALSE(folder.ClickMeDataFolderExists());
    folder.SetClickMeDataFolder(FileSpec("T:\\work\\rom\\"));
    EXPECT_TRUE(folder.ClickMeDataFolderExists());
    EXPECT_EQ(folder.GetClickMeDataFolderSpec(out).GetPath(), FileSpec("T:\\work\\rom\\").GetPath());

    Image::ImageSource source = project.Source();
    EXPECT_FALSE(source.HasFile());
    // Writes the reference into the source's node through a temporary object, as the source's own
    // file is set through its node here.
    FileRef(source.GetFileNode(), FileSpec("T:\\work\\Summer Trip.dvdproj"), FileSpec());
    EXPECT_TRUE(source.HasFile());
    // The base does not exist, yet the file is found: the reference is then resolved on its own.
    EXPECT_TRUE(source.GetFileSpec(out, FileSpec("T:\\missing\\")).Exists());
}

// Checks that this one call registers the script's prototype and makes the folder elements below
// the source reachable by path.
TEST(ImageSetupRegistration, TheScriptRegistersItsPrototypes) {
    // Earlier tests in the same process may have registered the prototype already. It is cleared
    // so that the script's look-up answers for the call below, which has to follow, since later
    // tests share the same prototype.
    Image::ImageScriptKeys::kPrototype.Reset();
    Image::ImageScript::RegisterPrototypes();
    EXPECT_NE(dynamic_cast<const Image::ImageScript*>(Image::ImageScriptEditorBase::kSchema.GetPrototype()),
              nullptr);
    EXPECT_NE(dynamic_cast<const Image::FileDescriptor*>(
                  Image::ImageSourceEditorBase::kSchema.FindEditor("folders/Afiledescriptor")),
              nullptr);
}

} // namespace
