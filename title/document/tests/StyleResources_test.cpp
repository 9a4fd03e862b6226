// What styles own: free ids in the shader table, the numbering and order of a copied style's shaders,
// the equality limits of styles, shaders and text descriptions, and an unused style deleted with its
// shader and texture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "title/document/model/ChangeScopes.h"
#include "title/document/model/Shaders.h"
#include "title/document/model/StyleResources.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/tests/DocumentTesting.h"

namespace {

using restrel::ShaderRecord;
using restrel::StyleRecord;

// These tests work below the flat interface: they place records in the layout's tables by hand,
// call the functions that copy, compare or delete them, and look into the tables again. Shader and
// Style are the short ways in, one writing a shader under a chosen id, the other returning the
// stored style for direct changes. Fixed ids matter here, because the copying rule derives new
// shader ids from the style's id.
class StyleResourcesTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout_ = Keep(LDCreateLayoutSized(720, 486, 1.0));
        ASSERT_NE(layout_, nullptr);
    }
    // Returns the id it was given, so a call can stand on the right of a style's reference. An
    // entry that already exists under the id keeps its other settings.
    uint32_t Shader(uint32_t id, uint32_t texture = 0) {
        ShaderRecord& s = restrel::FindOrInsertShader(layout_->tables.shaders, id);
        s.id = id;
        s.textureRef = texture;
        return id;
    }
    // The style must already be in the table, as the result of Find is dereferenced at once.
    StyleRecord& Style(uint32_t id) { return *layout_->tables.styles.Find(id); }
    LDLayout layout_ = nullptr;
};

TEST_F(StyleResourcesTest, TheFirstFreeShaderId) {
    // The table is emptied first so that the gaps are the test's own.
    layout_->tables.shaders.entries.clear();
    for (uint32_t id : {4096u, 4097u, 4099u}) Shader(id);
    // 4096 and 4097 are taken, so the search stops at the gap before 4099; starting at 4100, the
    // start itself is free.
    EXPECT_EQ(restrel::FindFreeTableId(layout_->tables.shaders, 4096), 4098u);
    EXPECT_EQ(restrel::FindFreeTableId(layout_->tables.shaders, 4100), 4100u);
}

TEST_F(StyleResourcesTest, ACopiedStyleNumbersItsShadersFromItsOwnId) {
    const uint32_t source = restrel::CreateStyle(layout_, 0);
    ASSERT_EQ(restrel::CreateStyle(layout_, 3), 3u);
    const uint32_t texture = restrel::NewTexture(layout_, 0);
    Style(source).painterShaders[0] = Shader(5000, texture);
    Style(source).placeHolderShaders[0] = Shader(5001);
    Style(source).painterShaders[1] = Shader(5002, 4242); // a texture the table lacks
    Style(source).shadowShader = Shader(5003);
    const StyleRecord from = Style(source);
    restrel::CopyStyleBody(*layout_, from, Style(3));
    const StyleRecord& copy = Style(3);
    // The first number is 3 * 65536 + 2 = 196610. Counting goes slot by slot, the painter shader
    // before the place-holder shader of the same slot, and an empty slot uses up no number.
    EXPECT_EQ(copy.painterShaders[0], 196610u);
    EXPECT_EQ(copy.placeHolderShaders[0], 196611u);
    EXPECT_EQ(copy.painterShaders[1], 196612u);
    EXPECT_EQ(copy.shadowShader, 196613u) << "its own shader last";
    EXPECT_EQ(copy.painterShaders[2], 0u);
    const uint32_t copiedTexture = layout_->tables.shaders.Find(196610)->textureRef;
    EXPECT_NE(copiedTexture, texture) << "a copy of the texture";
    EXPECT_NE(layout_->tables.textures.Find(copiedTexture), nullptr);
    // With no texture to copy, the reference is carried over as it was.
    EXPECT_EQ(layout_->tables.shaders.Find(196612)->textureRef, 4242u);
    EXPECT_EQ(layout_->tables.shaders.Find(196611)->textureRef, 0u);
    // Ids and texture ids differ between the two, so equality must rest on the settings behind
    // them.
    EXPECT_TRUE(restrel::ShadersEqual(*layout_, 5000, 196610)) << "equal settings, equal textures";
}

TEST_F(StyleResourcesTest, EqualityLimits) {
    const uint32_t a = restrel::CreateStyle(layout_, 0), b = restrel::CreateStyle(layout_, 0);
    struct Case {
        double difference;
        bool equal;
    };
    // The limit lies between these two differences: 5e-7 passes as rounding, 2e-6 counts as a real
    // change.
    for (const Case k : {Case{5e-7, true}, Case{2e-6, false}}) {
        Style(b).faceDistortX = Style(a).faceDistortX + k.difference;
        EXPECT_EQ(restrel::StylesEqual(*layout_, Style(a), Style(b)), k.equal) << k.difference;
    }
    restrel::TextDescriptionRecord x, y;
    x.id = y.id = 9;
    // The height differs on purpose: two descriptions with the same id are equal in spite of it,
    // and with another id they are not.
    y.txHeight = 77.0;
    EXPECT_TRUE(restrel::TextDescriptionsEqual(x, y));
    y.id = 10;
    EXPECT_FALSE(restrel::TextDescriptionsEqual(x, y));
}

TEST_F(StyleResourcesTest, AnUnusedStyleGoesWithItsShaderAndTexture) {
    ASSERT_EQ(restrel::CreateStyle(layout_, 3), 3u);
    const uint32_t texture = restrel::NewTexture(layout_, 4096);
    ASSERT_EQ(texture, 4096u);
    Style(3).painterShaders[0] = Shader(196610, texture);
    Style(3).contentUses = 1;
    EXPECT_FALSE(restrel::DeleteStyleIfUnused(*layout_, 3)) << "still used";
    // The count is set by hand, because releasing the use through the interface would delete the
    // style before the call under test.
    Style(3).contentUses = 0;
    document_test::CallLog log;
    restrel::HookRecord styles{reinterpret_cast<void*>(&document_test::LogStyle), &log};
    restrel::HookRecord shaders{reinterpret_cast<void*>(&document_test::LogShader), &log};
    LDSetStyleChangedHook(layout_, &styles);
    LDSetShaderChangedHook(layout_, &shaders);
    {
        // The scope closes before the hooks are taken off, so reports made up to its end still
        // reach the log.
        restrel::ChangeScopes scopes(*layout_);
        EXPECT_TRUE(restrel::DeleteStyleIfUnused(*layout_, 3));
    }
    // The hooks refer to locals of this test, so they are removed before those go out of scope.
    LDSetStyleChangedHook(layout_, nullptr);
    LDSetShaderChangedHook(layout_, nullptr);
    EXPECT_EQ(layout_->tables.styles.Find(3), nullptr);
    EXPECT_EQ(layout_->tables.shaders.Find(196610), nullptr);
    EXPECT_EQ(layout_->tables.textures.Find(4096), nullptr);
    // The shader goes before the style that owns it, and the texture leaves no line.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"shader 196610 16", "style 3 16"}));
}

} // namespace
