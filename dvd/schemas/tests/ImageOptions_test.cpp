// Image options: defaults, the cutting volume-identifier setters, the temporary folder reference.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dvd/files/FileRef.h"
#include "dvd/files/FileSpec.h"
#include "dvd/files/tests/FileSpecTestDrive.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/schemas/image/MasterOptions.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/undo/UndoLog.h"
#include "dvd/vocabulary/ImageOptionKeys.h"

namespace {

// An options node as its own document, edits recorded in an undo log; dynamic unless bound.
class ImageOptionsDoc : public ::testing::Test {
protected:
    // Makes a new editor on the shared root with each call. Editors made this way see each other's
    // changes through the tree, and their edits go to the fixture's undo log.
    Image::ImageOptions Options() {
        return Image::ImageOptions(
            EditorLocator{root->AsMultiNode(), root->AsMultiNode(), accessor, nullptr});
    }
    // Number of changes recorded so far. Tests compare two readings to see whether an edit was
    // logged.
    uint32_t ChangeCount() const { return accessor.GetLog().Changes().Count(); }

    NodePtr root{new AVTree(InternName("options"))};
    // Holds the undo log's tree. It is declared before accessor, which is constructed from its
    // pointer, and so is also destroyed after it.
    NodePtr undoRoot{new AVTree(InternName("Undo"))};
    AVUndoAccessor accessor{undoRoot.Get()};
};

// Covers both kinds of default, values that are zero or empty and values that are not, such as
// build_udf being true. The final count of 0 children shows that the getters do not create the
// fields they read.
TEST_F(ImageOptionsDoc, NewOptionsAnswerTheirDefaults) {
    Image::ImageOptions options = Options();
    EXPECT_TRUE(options.GetBuildUdf());
    EXPECT_FALSE(options.GetBuildJoliet());
    EXPECT_FALSE(options.GetUseLongFileNames());
    EXPECT_FALSE(options.GetIsMaster());
    // The key definition's default (the vocabulary's table) is what a new node reads.
    EXPECT_EQ(options.GetApplicationName(), "Tesmar Application");
    EXPECT_EQ(options.GetVolumeId(), u"");
    EXPECT_EQ(static_cast<uint32_t>(options.GetProjectType()), 0u);
    EXPECT_STREQ(options.GetClassName(), "Image::ImageOptionsEditorBase");
    EXPECT_EQ(root->AsMultiNode()->ChildCount(), 0u); // reading stores nothing
}

// The setters of ImageOptions keep at most 32 UTF-16 units. The rows go around that limit: 40 and
// 33 units are cut to 32, exactly 32 and shorter texts stay as they are, and an empty text stays
// empty.
TEST_F(ImageOptionsDoc, VolumeIdentifiersKeepTheirFirst32Units) {
    // 26 letters, 10 digits and 4 more letters make 40 units, so the first 32 end with the digit
    // 5.
    const std::u16string forty = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    ASSERT_EQ(forty.size(), 40u);
    struct Row {
        std::u16string given;
        std::u16string stored;
    };
    const Row rows[] = {
        {forty, forty.substr(0, 32)},
        {forty.substr(0, 33), forty.substr(0, 32)},
        {forty.substr(0, 32), forty.substr(0, 32)}, // exactly 32: unchanged
        {u"DVDVolume", u"DVDVolume"},
        {u"", u""},
    };
    Image::ImageOptions options = Options();
    for (const Row& row : rows) {
        options.SetVolumeId(row.given);
        options.SetVolumeSetId(row.given);
        EXPECT_EQ(options.GetVolumeId(), row.stored);
        EXPECT_EQ(options.GetVolumeSetId(), row.stored);
    }
    // The generated setter, reached through the base class, stores the whole text.
    static_cast<Image::ImageOptionsEditorBase&>(options).SetVolumeId(forty);
    // All 40 units come back, so the cut is made by the setter of the derived class and not by the
    // getter. Code that holds a base class reference gets no cut.
    EXPECT_EQ(options.GetVolumeId(), forty);
}

// For a dynamic node, a missing leaf and the default value mean the same. Setting false stores a
// leaf, and setting true again removes it.
TEST_F(ImageOptionsDoc, SettingTheDefaultRemovesTheLeaf) {
    Image::ImageOptions options = Options();
    options.SetBuildUdf(false);
    EXPECT_TRUE(options.HasChild("build_udf"));
    EXPECT_FALSE(options.GetBuildUdf());
    options.SetBuildUdf(true);
    EXPECT_FALSE(options.HasChild("build_udf"));
    const uint32_t changes = ChangeCount();
    options.SetBuildUdf(true); // unchanged: nothing recorded
    EXPECT_EQ(ChangeCount(), changes);
}

// There are two ways of having no folder, no TempDirectory node at all and a node holding an empty
// reference. Both must lead to an unset specification without raising an error.
TEST_F(ImageOptionsDoc, AnEmptyTempDirectoryGivesAnUnsetSpecification) {
    Image::ImageOptions options = Options();
    EXPECT_FALSE(options.HasTempDirectory());
    EXPECT_FALSE(options.HasChild("TempDirectory")); // asking creates nothing
    FileSpec out;
    EXPECT_FALSE(options.GetTempDirectory(out, FileSpec()).IsSet());
    EXPECT_EQ(out.GetPath(), "");

    // Called for its side effect: in contrast to HasTempDirectory, asking for the node creates it.
    options.GetTempDirectoryNode(); // an empty reference
    EXPECT_FALSE(options.HasTempDirectory());
    EXPECT_FALSE(options.GetTempDirectory(out, FileSpec()).IsSet());
}

// Once the options are bound, the master node they hand out is bound as well, although it did not
// exist at binding time. 192 is the default of the playable regions, read from a master in which
// nothing was set.
TEST_F(ImageOptionsDoc, MasterIsBoundWhenTheOptionsAre) {
    Image::ImageOptionsEditorBase::kSchema.BindSchema(root->AsMultiNode(), 0);
    Image::ImageOptions options = Options();
    Image::MasterOptions master;
    options.GetMaster(master);
    ASSERT_TRUE(master.IsValid());
    EXPECT_TRUE(master.GetNode()->HasStaticContainer());
    EXPECT_EQ(master.GetPlayableRegions(), 192u);
}

// The temporary folder on drive T:, mapped onto a temporary folder; references resolve without a chooser.
class ImageOptionsOnDrive : public filespectest::FileSpecDrive {
protected:
    // The base class goes first, because it provides the drive. The default resolve flags are
    // shared by the whole process, so the previous value is kept for TearDown; only the
    // interactive bit is cleared, since a chooser would stop an unattended run.
    void SetUp() override {
        FileSpecDrive::SetUp();
        savedFlags_ = SetDefaultResolveFlags(GetDefaultResolveFlags() & ~kResolveInteractive);
    }
    // Undoes SetUp in reverse order. Without the restored flags, later tests in the same process
    // would run with interactive resolving switched off.
    void TearDown() override {
        SetDefaultResolveFlags(savedFlags_);
        FileSpecDrive::TearDown();
    }
    // Binds options to a node owned by the test, with a default accessor instead of an undo log.
    Image::ImageOptions OptionsOver(const NodePtr& node) {
        return Image::ImageOptions(
            EditorLocator{node->AsMultiNode(), node->AsMultiNode(), AVUndoAccessor(), nullptr});
    }

private:
    int32_t savedFlags_ = 0;
};

// The same stored reference is resolved without a base, from an existing base and from a missing
// one. All three must give the same folder, so a base that cannot be used may not make the look-up
// fail.
TEST_F(ImageOptionsOnDrive, TempDirectoryResolvesOnItsOwnAndFromABase) {
    std::filesystem::create_directories(Host() / "project" / "scratch");
    const NodePtr node(new AVTree(InternName("options")));
    Image::ImageOptions options = OptionsOver(node);
    const FileSpec project("T:\\project\\");
    const FileSpec scratch("T:\\project\\scratch\\");
    ASSERT_TRUE(scratch.Exists());
    // The temporary FileRef is dropped at once; what counts is that its constructor writes the
    // reference to scratch, taken from project, into the node.
    FileRef(options.GetTempDirectoryNode(), scratch, project);
    EXPECT_TRUE(options.HasTempDirectory());

    FileSpec out;
    options.GetTempDirectory(out, FileSpec()); // no base: on its own
    EXPECT_TRUE(out.Exists());
    EXPECT_EQ(out.GetPath(), scratch.GetPath());
    options.GetTempDirectory(out, project); // an existing base
    EXPECT_TRUE(out.Exists());
    EXPECT_EQ(out.GetPath(), scratch.GetPath());
    options.GetTempDirectory(out, FileSpec("T:\\missing\\")); // a base that is not there: on its own
    EXPECT_EQ(out.GetPath(), scratch.GetPath());
}

// The folder exists while the reference is made and is removed before it is resolved. This is the
// difference from an empty reference, which gives an unset specification: a reference that is set
// but leads nowhere raises an error.
TEST_F(ImageOptionsOnDrive, AMissingTempDirectoryRaisesTheFileError) {
    std::filesystem::create_directories(Host() / "gone");
    const NodePtr node(new AVTree(InternName("options")));
    Image::ImageOptions options = OptionsOver(node);
    FileRef(options.GetTempDirectoryNode(), FileSpec("T:\\gone\\"), FileSpec());
    std::filesystem::remove(Host() / "gone");
    FileSpec out;
    // rfind with position 0 can match only at the start, so a result of 0 means that the text
    // begins with FileError, whatever details follow.
    EXPECT_EQ(
        filespectest::RaisedBy([&] { options.GetTempDirectory(out, FileSpec()); }).rfind("FileError", 0), 0u);
}

// The options schema hands the rest of a path on to the master schema, so master/layers answers
// the very prototype object that LayerOptions registered. The comparison is by address, not just
// by type.
TEST(ImageOptionsFactory, MasterAndTempDirectoryLeadOn) {
    Image::RegisterImageOptionsPrototypes();
    const SchemaClass& schema = Image::ImageOptionsEditorBase::kSchema;
    EXPECT_NE(dynamic_cast<const Image::ImageOptions*>(schema.FindEditor("")), nullptr);
    EXPECT_EQ(schema.FindEditor("master"), Image::MasterOptionsEditorBase::kSchema.GetPrototype());
    EXPECT_EQ(schema.FindEditor("master/layers"), Image::LayerOptionsEditorBase::kSchema.GetPrototype());
    EXPECT_EQ(schema.FindEditor("master/t5Text"), Image::T5TextEditorBase::kSchema.GetPrototype());
    // Neither user_info nor volume_id leads to an editor class, so both answer null although the
    // paths before them are known.
    EXPECT_EQ(schema.FindEditor("master/user_info"), nullptr);
    EXPECT_EQ(schema.FindEditor("volume_id"), nullptr);
    EXPECT_EQ(schema.FindEditor("Master"), nullptr); // heads are compared exactly
}

} // namespace
