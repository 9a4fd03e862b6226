// The disc-image script as the volume information holds it: reached through the volume, bound with it, found
// by path.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dvd/model/VolumeInfoSchemas.h"
#include "dvd/schemas/image/ImageEditors.h"
#include "dvd/schemas/image/ImageOptions.h"
#include "dvd/tree/AVTree.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/vocabulary/ImageScriptKeys.h"

namespace {

class VolumeForScript : public DravelCore::VolInfoEditorBase {
public:
    using VolInfoEditorBase::VolInfoEditorBase;
    EditorBase* Clone() const override { return new VolumeForScript(*this); }
};

NodePtr ParseVolume(const char* text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

TEST(ImageScript, PlainVolumeGivesAPlainScript) {
    NodePtr volume(new AVTree(InternName("volInfo")));
    VolumeForScript editor(EditorLocator{volume->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    const Image::ImageScript script(editor.GetImageScriptNode()); // created when absent
    ASSERT_TRUE(script.IsValid());
    EXPECT_EQ(script.GetName(), "imageScript");
    EXPECT_FALSE(script.GetNode()->HasStaticContainer());
    EXPECT_STREQ(script.GetClassName(), "Image::ImageScriptEditorBase");
    EXPECT_TRUE(editor.HasChild("imageScript"));
}

TEST(ImageScript, ReadVolumeBindsItsScript) {
    NodePtr volume =
        ParseVolume(R"(volInfo = { imageScript = { VersionNumber = 3; strayKey = 1; options = { }; }; })");
    DravelCore::VolInfoEditorBase::kSchema.BindSchema(volume->AsMultiNode(), 10);
    VolumeForScript editor(EditorLocator{volume->AsMultiNode(), nullptr, AVUndoAccessor(), nullptr});
    const Image::ImageScript script(editor.GetImageScriptNode());
    ASSERT_TRUE(script.GetNode()->HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<uint32_t>(Image::ImageScriptKeys::VersionNumber, *script.GetNode()), 3u);
    EXPECT_FALSE(script.HasChild("strayKey")); // dropped by the read binding
    EXPECT_NE(FieldKey::FindSubtree(Image::ImageScriptKeys::options, *script.GetNode()), nullptr);
}

TEST(ImageScript, VolumePathFindsTheScriptPrototype) {
    RegisterImageEditorPrototypes();
    const EditorBase* prototype = Image::ImageScriptEditorBase::kSchema.GetPrototype();
    ASSERT_NE(prototype, nullptr);
    EXPECT_EQ(DravelCore::VolInfoEditorBase::kSchema.FindEditor("imageScript"), prototype);
    EXPECT_NE(dynamic_cast<const Image::ImageScript*>(prototype), nullptr);
    EXPECT_EQ(DravelCore::VolInfoEditorBase::kSchema.FindEditor("imageScript/options"),
              Image::ImageOptionsEditorBase::kSchema.GetPrototype());
    EXPECT_EQ(DravelCore::VolInfoEditorBase::kSchema.FindEditor("imageScript/uniqueCounts"), nullptr);
}

} // namespace
