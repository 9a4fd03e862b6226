// What the recalculation removes: text descriptions, styles, shaders, textures, logos and file
// references that nothing uses any more, and what it keeps because something still names it.
#include <gtest/gtest.h>

#include "title/document/model/ChainObjects.h"
#include "title/document/model/ObjectMap.h"
#include "title/document/model/References.h"
#include "title/document/model/Shaders.h"
#include "title/document/model/Styles.h"
#include "title/document/model/TableRecords.h"
#include "title/document/model/TextChains.h"
#include "title/document/tests/DocumentTesting.h"

namespace pruning_test {

class PruningTest : public document_test::StartedModule {
protected:
    void SetUp() override {
        StartedModule::SetUp();
        layout = Keep(LDCreateLayoutSized(720, 486, 1.0));
        ASSERT_NE(layout, nullptr);
    }
    restrel::GE_RECORD* Graphic(uint32_t primitive, uint32_t style) {
        restrel::GE_RECORD* g =
            restrel::CreateGraphicObjectRecord(*layout, restrel::AllocateObjectId(*layout, 0));
        g->primitive = primitive;
        g->style = style;
        layout->pages.front()->drawObjects.push_back(g);
        return g;
    }
    // A style of its own painted by a new shader over a new texture with an image file.
    uint32_t TexturedStyle(const char16_t* image, uint32_t& shader, uint32_t& texture, uint32_t& file) {
        const uint32_t style = restrel::CreateStyle(layout, 0);
        shader = restrel::NewShader(layout, 0);
        texture = restrel::NewTexture(layout, 0);
        file = restrel::AddFileReference(layout, image, 2);
        layout->tables.textures.Find(texture)->textureNameRef = file;
        layout->tables.shaders.Find(shader)->textureRef = texture;
        layout->tables.styles.Find(style)->painterShaders[3] = shader;
        return style;
    }
    bool HasFile(uint32_t id, uint32_t kind) const {
        return layout->tables.fileReferences.contains(id * 65536u + kind);
    }

    LDLayout layout = nullptr;
};

// A style only a deleted object named goes, with its shader, texture and image file; one that only
// the default style names stays, as does everything a kept graphic's style reaches.
TEST_F(PruningTest, UnusedStylesGoWithTheirShadersTexturesAndFiles) {
    uint32_t goneShader = 0, goneTexture = 0, goneFile = 0;
    const uint32_t gone = TexturedStyle(u"gone.png", goneShader, goneTexture, goneFile);
    uint32_t keptShader = 0, keptTexture = 0, keptFile = 0;
    const uint32_t kept = TexturedStyle(u"kept.png", keptShader, keptTexture, keptFile);
    restrel::GE_RECORD* dropped = Graphic(1, gone);
    Graphic(1, kept);
    const uint32_t defaultStyle = layout->tables.defaultStyle;
    // The graphic leaves its layer: nothing names its style any more.
    layout->pages.front()->drawObjects.erase(layout->pages.front()->drawObjects.begin());
    restrel::DeleteObjectRecord(*layout, dropped->GetId());

    EXPECT_EQ(LDRecalculateLayout(nullptr), 0);
    EXPECT_EQ(LDRecalculateLayout(layout), 0);
    EXPECT_EQ(layout->tables.styles.Find(gone), nullptr);
    EXPECT_EQ(layout->tables.shaders.Find(goneShader), nullptr);
    EXPECT_EQ(layout->tables.textures.Find(goneTexture), nullptr);
    EXPECT_FALSE(HasFile(goneFile, 2));
    EXPECT_NE(layout->tables.styles.Find(kept), nullptr);
    EXPECT_NE(layout->tables.shaders.Find(keptShader), nullptr);
    EXPECT_NE(layout->tables.textures.Find(keptTexture), nullptr);
    EXPECT_TRUE(HasFile(keptFile, 2));
    EXPECT_NE(layout->tables.styles.Find(defaultStyle), nullptr);
    EXPECT_NE(layout->tables.shaders.Find(layout->tables.backgroundShader), nullptr);
}

// A description nobody's characters name goes unless the caller holds it; the default stays.
TEST_F(PruningTest, TextDescriptionsAreRecountedFromTheCharacters) {
    const uint32_t used = restrel::DuplicateTextDescription(layout, layout->tables.defaultTextDescription);
    const uint32_t unused = restrel::DuplicateTextDescription(layout, layout->tables.defaultTextDescription);
    const uint32_t held = restrel::DuplicateTextDescription(layout, layout->tables.defaultTextDescription);
    for (uint32_t id : {used, unused, held}) {
        ASSERT_NE(id, 0u);
        layout->tables.textDescriptions.Find(id)->holderUses = 0;
        layout->tables.textDescriptions.Find(id)->contentUses = 7; // stale counts are recomputed
    }
    layout->tables.textDescriptions.Find(held)->holderUses = 1;
    const int32_t key = restrel::CreateChain(*layout, 0, 0);
    restrel::TE_RECORD* line =
        restrel::AddTextObjectToChain(*restrel::FindChainOfObject(*layout, key), *layout, 0, nullptr, 0);
    ASSERT_NE(line, nullptr);
    line->characters.front().textDescription = used;
    EXPECT_EQ(LDRecalculateLayout(layout), 0);
    EXPECT_NE(layout->tables.textDescriptions.Find(used), nullptr);
    EXPECT_EQ(layout->tables.textDescriptions.Find(used)->contentUses, 1u);
    EXPECT_EQ(layout->tables.textDescriptions.Find(unused), nullptr);
    EXPECT_NE(layout->tables.textDescriptions.Find(held), nullptr);
    EXPECT_NE(layout->tables.textDescriptions.Find(layout->tables.defaultTextDescription), nullptr);
}

// Logos stay while a logo graphic shows them; a graphic of another kind loses its logo field; once a
// logo went, the logos characters show are kept as well. Their image files follow.
TEST_F(PruningTest, LogosStayWhileShownAndTheirFilesWithThem) {
    const uint32_t shown = restrel::CreateLogo(layout), stray = restrel::CreateLogo(layout),
                   inline_ = restrel::CreateLogo(layout);
    const uint32_t shownFile = restrel::AddFileReference(layout, u"shown.png", 1);
    const uint32_t strayFile = restrel::AddFileReference(layout, u"stray.png", 1);
    restrel::FindLogo(layout, shown)->fileReference = shownFile;
    restrel::FindLogo(layout, stray)->fileReference = strayFile;
    Graphic(12, layout->tables.defaultStyle)->logo = shown;
    restrel::GE_RECORD* box = Graphic(1, layout->tables.defaultStyle);
    box->logo = stray;
    const int32_t key = restrel::CreateChain(*layout, 0, 0);
    restrel::TE_RECORD* line =
        restrel::AddTextObjectToChain(*restrel::FindChainOfObject(*layout, key), *layout, 0, nullptr, 0);
    line->characters.front().logoReference = int32_t(inline_);
    EXPECT_EQ(LDRecalculateLayout(layout), 0);
    EXPECT_NE(restrel::FindLogo(layout, shown), nullptr);
    EXPECT_EQ(restrel::FindLogo(layout, stray), nullptr);
    EXPECT_NE(restrel::FindLogo(layout, inline_), nullptr);
    EXPECT_EQ(box->logo, 0u);
    EXPECT_TRUE(HasFile(shownFile, 1));
    EXPECT_FALSE(HasFile(strayFile, 1));
}

} // namespace pruning_test
