// Tests of the volume information: defaults of a fresh volume, unchecked enumerations, the volume
// name's default, layer break and master identifiers, the ISO 9660 set and the factory paths.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "dvd/model/VolInfoEditor.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/vocabulary/VolumeInfoKeys.h"

namespace {

// A project whose volume information is reached through the root, on a plain or a bound tree.
class VolInfoTest : public ::testing::TestWithParam<bool> {
protected:
    // The volume editor is fetched last, after the prototypes are registered and the tree has been
    // bound, so that it belongs to the tree the test goes on to use.
    void SetUp() override {
        roottest::EnsurePrototypes();
        if (GetParam()) project.editor.BindSchema(8);
        vol = project.editor.GetVolInfo();
    }
    // Text of the volume node alone, so searches in it cannot match something elsewhere in the
    // project.
    std::string VolText() const { return roottest::TreeText(*vol.GetNode()); }

    roottest::Project project{true};
    VolInfoEditor vol;
};

// Nothing is written before these reads. The defaults have to be the same on the plain and the
// bound tree, and several are not zero, such as the sector size of 2048 and the volume name.
TEST_P(VolInfoTest, AFreshVolumeReadsTheDefaults) {
    EXPECT_EQ(vol.GetProjectType(), eProjectType(0));
    EXPECT_EQ(vol.GetDiscEncryptionStatus(), DDPMasterDefs::eDiscEncryptionStatus(2));
    EXPECT_EQ(vol.GetDiscLayer1Direction(), DDPMasterDefs::eDiscLayerDirection(0));
    EXPECT_EQ(vol.GetDiscLayerCount(), DDPMasterDefs::eDiscLayerCount(1));
    EXPECT_EQ(vol.GetDiscSide(), DDPMasterDefs::eDiscSide(1));
    EXPECT_EQ(vol.GetDiscSideCount(), 1u);
    EXPECT_EQ(vol.GetDiscSize(), DDPMasterDefs::eDiscDiameter(2));
    EXPECT_TRUE(vol.GetBuildUDF());
    EXPECT_EQ(vol.GetSectorSize(), 2048u);
    // The volume name is wide text, unlike the application name and the paths below, which are
    // narrow strings.
    EXPECT_EQ(vol.GetDisk_name(), u"DVDVolume");
    EXPECT_EQ(vol.GetTapeDDVVersion(), DDPMasterDefs::eDDVVersion(2));
    EXPECT_EQ(vol.GetDvdROMbudget(), 0u);
    EXPECT_EQ(vol.GetImageSize(), 0u);
    EXPECT_EQ(vol.GetLayer1StartByte(), 0u);
    EXPECT_EQ(vol.GetApplication_name(), "");
    EXPECT_EQ(vol.GetDvdROMPath(), "");
    EXPECT_EQ(vol.GetDiscMasterIDLayer1(), "");
    EXPECT_EQ(vol.GetDiscMasterIDLayer2(), "");
}

// No enumeration key of the volume checks its range.
TEST_P(VolInfoTest, EnumerationsKeepNumbersOutsideTheirCodes) {
    vol.SetProjectType(eProjectType(5));
    vol.SetDiscSide(DDPMasterDefs::eDiscSide(7));
    vol.SetDiscLayerCount(DDPMasterDefs::eDiscLayerCount(9));
    // The number comes back as stored instead of the default, so code that switches over these
    // values has to expect numbers without a named constant.
    EXPECT_EQ(vol.GetProjectType(), eProjectType(5));
    EXPECT_EQ(vol.GetDiscSide(), DDPMasterDefs::eDiscSide(7));
    EXPECT_EQ(vol.GetDiscLayerCount(), DDPMasterDefs::eDiscLayerCount(9));
}

// Every size here needs more than 32 bits: 9 GiB is 9663676416 and its half 4831838208, both above
// 4294967296. The budget is exactly 2^32, whose low 32 bits are zero, so a cut value would read as
// 0.
TEST_P(VolInfoTest, SixtyFourBitSizesReadBack) {
    const uint64_t nineGigabytes = 9ull * 1024 * 1024 * 1024;
    vol.SetImageSize(nineGigabytes);
    vol.SetLayer1StartByte(nineGigabytes / 2);
    vol.SetDvdROMbudget(0x100000000ull);
    EXPECT_EQ(vol.GetImageSize(), nineGigabytes);
    EXPECT_EQ(vol.GetLayer1StartByte(), nineGigabytes / 2);
    EXPECT_EQ(vol.GetDvdROMbudget(), 0x100000000ull);
}

// Layer 1 selects the first identifier and any other tested number the second, including 0 and the
// largest 32-bit value. An invalid layer number is therefore not reported, and callers must pass
// the right one.
TEST_P(VolInfoTest, MasterIdentifierOfLayerOneOnlyForOne) {
    // The identifiers have no setter: they come from the project file.
    roottest::Project read;
    NodePtr root = roottest::ParseTree(
        R"(DR = { volInfo = { discMasterIDLayer1 = "FIRST"; discMasterIDLayer2 = "SECOND"; }; })");
    ASSERT_TRUE(root);
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    // The parameter decides how the loaded tree is treated here, since this test reads its own
    // project and not the one of the fixture.
    if (GetParam()) editor.BindSchema(10);
    const VolInfoEditor loaded = editor.GetVolInfo();
    EXPECT_EQ(loaded.GetDiscMasterID(1), "FIRST");
    for (uint32_t layer : {0u, 2u, 3u, 0xFFFFFFFFu})
        EXPECT_EQ(loaded.GetDiscMasterID(layer), "SECOND") << layer;
}

// Asking for the location creates the child node when it is missing, so this read changes the
// project text. The results are the defaults, an empty name and block 0.
TEST_P(VolInfoTest, LayerBreakLocationOnABareProjectCreatesTheChild) {
    EXPECT_EQ(VolText().find("layerBreak"), std::string::npos);
    // Both variables start with values that differ from the defaults, which shows that the call
    // overwrites them even when nothing was stored.
    std::string fileName = "stale";
    uint32_t block = 99;
    vol.GetLayerBreakLocation(fileName, block);
    EXPECT_EQ(fileName, "");
    EXPECT_EQ(block, 0u);
    EXPECT_NE(VolText().find("layerBreak"), std::string::npos) << VolText();

    // A second way to the same child: values written through this editor must be seen by
    // GetLayerBreakLocation on the volume.
    LayerBreakEditor layerBreak;
    vol.GetLayerBreak(layerBreak);
    layerBreak.SetFileName("VTS_01_2.VOB");
    layerBreak.SetLBN(1234567);
    vol.GetLayerBreakLocation(fileName, block);
    EXPECT_EQ(fileName, "VTS_01_2.VOB");
    EXPECT_EQ(block, 1234567u);
    EXPECT_STREQ(layerBreak.GetClassName(), "DravelCore::LayerBreakEditorBase");
}

// The default volume name is never stored, so the image-script builder names the volume again.
TEST_P(VolInfoTest, VolumeNameSetBackToTheDefaultIsNoLongerStored) {
    vol.SetDisk_name(u"HOLIDAY");
    EXPECT_EQ(vol.GetDisk_name(), u"HOLIDAY");
    if (!GetParam()) {
        EXPECT_NE(VolText().find("disk_name"), std::string::npos);
    }
    // Writing the default must clear what was stored before. Checking the text for the key and for
    // the old value catches a name left behind in either form.
    vol.SetDisk_name(u"DVDVolume");
    EXPECT_EQ(vol.GetDisk_name(), u"DVDVolume");
    // A bound node writes the slot; the text form leaves out values equal to the key's default.
    EXPECT_EQ(VolText().find("disk_name"), std::string::npos) << VolText();
    EXPECT_EQ(VolText().find("HOLIDAY"), std::string::npos) << VolText();
}

// The getters fill an editor passed by reference or return one. In both cases the editor must
// stand on a child of this volume, and the lists must know the class of their elements even while
// they are empty.
TEST_P(VolInfoTest, ChildEditorsAreBoundToTheVolumeChildren) {
    Image::ImageScript script;
    vol.GetImageScript(script);
    // Stops the test if the editor has no node, because the next checks read its name and parent.
    ASSERT_TRUE(script.IsValid());
    EXPECT_EQ(script.GetName(), "imageScript");
    EXPECT_EQ(script.GetNode()->GetParent(), vol.GetNode());

    TextDataArray units;
    vol.GetTXTDT_LUArray(units);
    ASSERT_TRUE(units.IsValid());
    EXPECT_EQ(units.GetElementClass(), &DravelCore::VolInfoKeys::TXTDT_LUElement);
    EXPECT_EQ(units.GetCount(), 0u);

    PrimaryVolumeDescriptorSet descriptors = vol.GetISO9660Set();
    ASSERT_TRUE(descriptors.IsValid());
    EXPECT_EQ(descriptors.GetElementClass(), &DravelCore::VolInfoKeys::ISO9660Element);
    EXPECT_EQ(descriptors.GetCount(), 0u);
    // The set is a tree of uniquely named elements, not an array.
    EXPECT_NE(descriptors.GetNode()->AsTree(), nullptr);
    EXPECT_EQ(VolText().find("ISO9660 = ["), std::string::npos) << VolText();
}

// Clone is called through the base class and must keep the derived class; a copy cut down to the
// base would lose the element's behaviour. The copy shares the node and does not duplicate the
// data.
TEST_P(VolInfoTest, ClonesAreOfTheEditorsOwnClassOverTheSameNode) {
    LayerBreakEditor layerBreak;
    vol.GetLayerBreak(layerBreak);
    const EditorBase* editors[] = {&vol, &layerBreak};
    for (const EditorBase* editor : editors) {
        // Clone hands over a raw pointer that the caller owns, so it goes into a unique_ptr at
        // once.
        std::unique_ptr<EditorBase> copy(editor->Clone());
        const EditorBase& copied = *copy;
        EXPECT_EQ(typeid(copied), typeid(*editor));
        EXPECT_EQ(copy->GetNode(), editor->GetNode());
    }
    // An editor without a node can be cloned too, and its copy is also unbound.
    const PrimaryVolumeDescriptorEditor descriptor;
    std::unique_ptr<EditorBase> copy(descriptor.Clone());
    const EditorBase& copied = *copy;
    EXPECT_EQ(typeid(copied), typeid(PrimaryVolumeDescriptorEditor));
    EXPECT_FALSE(copy->IsValid());
}

// The generator turns the parameter into a readable suffix, so a failing case is listed as Plain
// or Bound and not by its index.
INSTANTIATE_TEST_SUITE_P(PlainAndBound, VolInfoTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("Bound") : std::string("Plain");
                         });

// The "ISO9660" set read from a project file: its elements and their publisher identifiers.
TEST(VolInfoSet, PublisherIdentifiersOfAReadProject) {
    roottest::EnsurePrototypes();
    NodePtr root = roottest::ParseTree(R"(DR = { volInfo = { ISO9660 = {
        APrimaryVolumeDescriptor = { PublisherIdentifier = "Studio One"; };
        BPrimaryVolumeDescriptor = { }; }; }; })");
    ASSERT_TRUE(root);
    // The root is kept in `root` while the editors work on the nodes below it.
    DREditor editor(root->AsMultiNode(), AVUndoAccessor());
    editor.BindSchema(10);
    PrimaryVolumeDescriptorSet descriptors = editor.GetVolInfo().GetISO9660Set();
    ASSERT_EQ(descriptors.GetCount(), 2u);
    EXPECT_EQ(descriptors.FindByName("APrimaryVolumeDescriptor").GetPublisherIdentifier(), "Studio One");
    // Positions follow the order in the file, so index 1 is the element without the key, and it
    // reads as the empty default.
    EXPECT_EQ(descriptors.GetAt(1).GetPublisherIdentifier(), "");
    // Looking up a name that is not in the set gives an unbound editor and no exception, so
    // callers have to test IsValid before they use the result.
    EXPECT_FALSE(descriptors.FindByName("CPrimaryVolumeDescriptor").IsValid());
}

// Turns the prototype at a path into the name of its dynamic class, or "null" when the path does
// not resolve, so one table of strings can express both outcomes.
std::string VolPrototypeClassAt(const std::string& path) {
    const EditorBase* prototype = DravelCore::DREditorBase::kSchema.FindEditor(path);
    return prototype != nullptr ? typeid(*prototype).name() : "null";
}

// An element of the set resolves under any name, here "anyName", but nothing resolves below it.
// Plain values such as "disk_name" have no prototype, and "iso9660" fails because names are
// case-sensitive.
TEST(VolInfoFactory, PathsBelowTheVolumeReachTheirPrototypes) {
    roottest::EnsurePrototypes();
    struct Row {
        std::string path;
        std::string editorClass;
    };
    // The set prototype clones to its template class.
    const Row rows[] = {
        {"volInfo", typeid(VolInfoEditor).name()},
        {"volInfo/ISO9660", typeid(EditorSet<PrimaryVolumeDescriptorEditor>).name()},
        {"volInfo/ISO9660/APrimaryVolumeDescriptor", typeid(PrimaryVolumeDescriptorEditor).name()},
        {"volInfo/ISO9660/anyName", typeid(PrimaryVolumeDescriptorEditor).name()},
        {"volInfo/ISO9660/anyName/more", "null"},
        {"volInfo/layerBreak", typeid(LayerBreakEditor).name()},
        {"volInfo/layerBreak/fileName", "null"},
        {"volInfo/imageScript", typeid(Image::ImageScript).name()},
        {"volInfo/TXTDT_LU/Atd", typeid(TextDataEditor).name()},
        {"volInfo/disk_name", "null"},
        {"volInfo/iso9660", "null"},
    };
    for (const Row& row : rows) EXPECT_EQ(VolPrototypeClassAt(row.path), row.editorClass) << row.path;
    // The prototype is a container that already carries its element class, although it stands on
    // no node.
    const auto* set = dynamic_cast<const EditorContainerBase*>(
        DravelCore::DREditorBase::kSchema.FindEditor("volInfo/ISO9660"));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetElementClass(), &DravelCore::VolInfoKeys::ISO9660Element);
    EXPECT_FALSE(set->IsValid());
}

// Step 13 of the start-up registration, run on its own, installs the volume's prototypes again.
TEST(VolInfoFactory, TheVolumeStepInstallsItsPrototypes) {
    roottest::EnsurePrototypes();
    // The steps are numbered from 1 and the array from 0, so index 12 is step 13. The check that
    // follows stops the test if the order of the steps changes.
    const ProjectPrototypeStep& step = ProjectPrototypeStepsBegin()[12];
    ASSERT_EQ(step.number, 13);
    // These prototypes are static and shared with the other tests of the program, so the step run
    // below also puts back what is taken away here.
    DravelCore::LayerBreakKeys::kPrototype.Reset();
    DravelCore::PrimaryVolumeDescriptorKeys::kPrototype.Reset();
    // Confirms that the reset took effect; otherwise the checks after the step would pass on the
    // old prototype.
    EXPECT_EQ(VolPrototypeClassAt("volInfo/layerBreak"), "null");
    step.run();
    EXPECT_EQ(VolPrototypeClassAt("volInfo/layerBreak"), typeid(LayerBreakEditor).name());
    EXPECT_EQ(VolPrototypeClassAt("volInfo/ISO9660/x"), typeid(PrimaryVolumeDescriptorEditor).name());
    EXPECT_EQ(VolPrototypeClassAt("volInfo"), typeid(VolInfoEditor).name());
}

} // namespace
