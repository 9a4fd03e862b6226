// Tests of a track's timeline items (transitions, text overlays with their font description, effects): key
// defaults, every key through load and save, binding of the font description's children, and factory paths.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dvd/model/TrackOverlaySchemas.h"
#include "dvd/model/tests/RootTestSupport.h"
#include "dvd/platform/base/streams/tests/MemoryStream.h"
#include "dvd/tree/AVTreeKey.h"
#include "dvd/tree/formats/TreeBinary.h"
#include "dvd/vocabulary/TrackOverlayKeys.h"

namespace {

using namespace DravelCore;

const AVTree& TimelineNodeAt(const AVTreeBase& from, const std::string& path) {
    AVTreeRef ref = const_cast<AVTreeBase&>(from).GetChild(path);
    EXPECT_NE(ref.AsTree(), nullptr) << path;
    return *ref.AsTree();
}

// "Text" holds 16-bit characters: the UTF-8 of u"Titel \u00E4 \u4E2D".
const char* const kTimelineProject = R"(DR = { PGC = [ Apgc = { track = [ Atrk = {
  trackType = "VIDEO";
  Transition = [ Atrans = { fadeReference = "Afade"; pgcRelativeDuration = 1.5; pgcRelativeStartTime = 2.25;
    randomFadeRef = "Brand"; transitionDuration = 0.5; transitionSource = 3;
    TLTransitionStream = { SFRef = "Asf"; StreamID = 7; } } ];
  TextOverlay = [ Atext = { fadeDuration = 0.75; fadeReference = "Cfade"; pgcRelativeDuration = 4.0;
    pgcRelativeStartTime = 8.0; randomFadeRef = "Drand";
    FontInfo = { Language = 5; TextAlignment = 0; Text = "Titel )"
                                     "\xC3\xA4 \xE4\xB8\xAD"
                                     R"(";
      font = { Face = "Serif"; Size = 30; }; shadow = { Distance = 2.0; };
      FontRect = { Bottom = 400; Left = 10; Right = 700; Top = 300; }; FontScale = { X = 1.25; Y = 0.5; } } } ];
  Effect = [ Aeffect = { fadeDuration = 0.25; fXReference = "Afx"; pgcRelativeDuration = 3.0;
    pgcRelativeStartTime = 6.0; randomFXRef = "Brfx"; EffectStream = { SFRef = "Bsf"; StreamID = 9; } } ]
} ] } ] })";

TEST(TimelineItemKeys, EveryKeyOfEveryItemSurvivesLoadAndSave) {
    roottest::EnsurePrototypes();
    const NodePtr project = roottest::LoadSaveLoad(kTimelineProject);
    ASSERT_TRUE(project);
    const AVTree& track = TimelineNodeAt(*project, "PGC/Apgc/track/Atrk");

    const AVTree& transition = TimelineNodeAt(track, "Transition/Atrans");
    EXPECT_TRUE(transition.HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<std::string>(TLTransitionKeys::fadeReference, transition), "Afade");
    EXPECT_EQ(FieldKey::Get<double>(TLTransitionKeys::pgcRelativeDuration, transition), 1.5);
    EXPECT_EQ(FieldKey::Get<double>(TLTransitionKeys::pgcRelativeStartTime, transition), 2.25);
    EXPECT_EQ(FieldKey::Get<std::string>(TLTransitionKeys::randomFadeRef, transition), "Brand");
    EXPECT_EQ(FieldKey::Get<double>(TLTransitionKeys::transitionDuration, transition), 0.5);
    EXPECT_EQ(FieldKey::Get<int32_t>(TLTransitionKeys::transitionSource, transition), 3);
    const AVTree& transitionStream = TimelineNodeAt(transition, "TLTransitionStream");
    EXPECT_TRUE(transitionStream.HasStaticContainer());
    EXPECT_NE(roottest::TreeText(transitionStream).find("\"Asf\""), std::string::npos);

    const AVTree& text = TimelineNodeAt(track, "TextOverlay/Atext");
    EXPECT_TRUE(text.HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<double>(TLFontKeys::fadeDuration, text), 0.75);
    EXPECT_EQ(FieldKey::Get<std::string>(TLFontKeys::fadeReference, text), "Cfade");
    EXPECT_EQ(FieldKey::Get<double>(TLFontKeys::pgcRelativeDuration, text), 4.0);
    EXPECT_EQ(FieldKey::Get<double>(TLFontKeys::pgcRelativeStartTime, text), 8.0);
    EXPECT_EQ(FieldKey::Get<std::string>(TLFontKeys::randomFadeRef, text), "Drand");
    const AVTree& info = TimelineNodeAt(text, "FontInfo");
    EXPECT_TRUE(info.HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<int32_t>(FontInfoKeys::Language, info), 5);
    EXPECT_EQ(FieldKey::Get<int32_t>(FontInfoKeys::TextAlignment, info), 0); // not the default 1
    EXPECT_EQ(FieldKey::Get<std::u16string>(FontInfoKeys::Text, info), u"Titel \u00E4 \u4E2D");
    const AVTree& rect = TimelineNodeAt(info, "FontRect");
    EXPECT_TRUE(rect.HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<int32_t>(FontRectKeys::Bottom, rect), 400);
    EXPECT_EQ(FieldKey::Get<int32_t>(FontRectKeys::Left, rect), 10);
    EXPECT_EQ(FieldKey::Get<int32_t>(FontRectKeys::Right, rect), 700);
    EXPECT_EQ(FieldKey::Get<int32_t>(FontRectKeys::Top, rect), 300);
    const AVTree& scale = TimelineNodeAt(info, "FontScale");
    EXPECT_TRUE(scale.HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<double>(FontScaleKeys::X, scale), 1.25);
    EXPECT_EQ(FieldKey::Get<double>(FontScaleKeys::Y, scale), 0.5);
    EXPECT_TRUE(TimelineNodeAt(info, "font").HasStaticContainer());
    EXPECT_NE(roottest::TreeText(TimelineNodeAt(info, "font")).find("\"Serif\""), std::string::npos);
    EXPECT_TRUE(TimelineNodeAt(info, "shadow").HasStaticContainer());

    const AVTree& effect = TimelineNodeAt(track, "Effect/Aeffect");
    EXPECT_TRUE(effect.HasStaticContainer());
    EXPECT_EQ(FieldKey::Get<double>(TLEffectKeys::fadeDuration, effect), 0.25);
    EXPECT_EQ(FieldKey::Get<std::string>(TLEffectKeys::fXReference, effect), "Afx");
    EXPECT_EQ(FieldKey::Get<double>(TLEffectKeys::pgcRelativeDuration, effect), 3.0);
    EXPECT_EQ(FieldKey::Get<double>(TLEffectKeys::pgcRelativeStartTime, effect), 6.0);
    EXPECT_EQ(FieldKey::Get<std::string>(TLEffectKeys::randomFXRef, effect), "Brfx");
    EXPECT_NE(roottest::TreeText(TimelineNodeAt(effect, "EffectStream")).find("\"Bsf\""), std::string::npos);
}

// Read plain and bound: absent keys give their defaults.
TEST(TimelineItemKeys, FontInfoWithoutKeysReadsTheDefaults) {
    for (const bool bind : {false, true}) {
        NodePtr info = roottest::ParseTree("FontInfo = { }");
        if (bind) FontInfoEditorBase::kSchema.BindSchema(info->AsMultiNode(), 8);
        EXPECT_EQ(FieldKey::Get<int32_t>(FontInfoKeys::TextAlignment, *info), 1) << bind;
        EXPECT_EQ(FieldKey::Get<int32_t>(FontInfoKeys::Language, *info), 0) << bind;
        EXPECT_EQ(FieldKey::Get<std::u16string>(FontInfoKeys::Text, *info), u"") << bind;
        NodePtr text = roottest::ParseTree("text = { }");
        if (bind) TLFontEditorBase::kSchema.BindSchema(text->AsMultiNode(), 8);
        EXPECT_EQ(FieldKey::Get<double>(TLFontKeys::fadeDuration, *text), -1.0) << bind;
        NodePtr transition = roottest::ParseTree("trans = { }");
        EXPECT_EQ(FieldKey::Get<double>(TLTransitionKeys::transitionDuration, *transition), -1.0);
        EXPECT_EQ(FieldKey::Get<double>(TLEffectKeys::fadeDuration, *transition), -1.0);
    }
}

// "FontInfo" binds font, FontRect, FontScale and shadow when they exist, and creates none of them.
TEST(TimelineItemBinding, FontInfoBindsItsExistingChildrenOnlyWithFlag8) {
    struct Case {
        const char* text;
        uint32_t flags;
        bool childrenBound;
    };
    const Case cases[] = {
        {"FontInfo = { font = { Size = 20; }; FontRect = { Top = 1; }; FontScale = { X = 2.0; }; shadow = { "
         "Blur = 3.0; } }",
         8, true},
        {"FontInfo = { font = { Size = 20; }; FontRect = { Top = 1; }; FontScale = { X = 2.0; }; shadow = { "
         "Blur = 3.0; } }",
         0, false},
    };
    for (const Case& c : cases) {
        NodePtr info = roottest::ParseTree(c.text);
        FontInfoEditorBase::kSchema.BindSchema(info->AsMultiNode(), c.flags);
        EXPECT_TRUE(info->AsMultiNode()->HasStaticContainer());
        for (const char* child : {"font", "FontRect", "FontScale", "shadow"})
            EXPECT_EQ(TimelineNodeAt(*info, child).HasStaticContainer(), c.childrenBound)
                << child << " " << c.flags;
    }
    NodePtr bare = roottest::ParseTree("FontInfo = { Language = 2; }");
    FontInfoEditorBase::kSchema.BindSchema(bare->AsMultiNode(), 8);
    // Written text shows every stored child of a bound node; the tree keys without a child add none.
    const std::string bareText = roottest::TreeText(*bare);
    for (const char* child : {"font", "FontRect", "FontScale", "shadow"})
        EXPECT_EQ(bareText.find(child), std::string::npos) << child << bareText;
    EXPECT_EQ(FieldKey::Get<int32_t>(FontInfoKeys::Language, *bare), 2);
}

TEST(TimelineItemBinding, ATextOverlayWithoutFontInfoBindsItsOwnKeys) {
    NodePtr text = roottest::ParseTree("text = { fadeReference = \"Afade\"; }");
    TLFontEditorBase::kSchema.BindSchema(text->AsMultiNode(), 8);
    EXPECT_TRUE(text->AsMultiNode()->HasStaticContainer());
    const std::string written = roottest::TreeText(*text);
    EXPECT_EQ(written.find("FontInfo"), std::string::npos) << written;
    EXPECT_EQ(FieldKey::Get<std::string>(TLFontKeys::fadeReference, *text), "Afade");
}

// The items have no editor classes: their own paths give no prototype, while the menu and stream
// kinds below them give their classes' prototypes.
TEST(TimelineItemFactory, ItemPathsResolveWithoutPrototypesOfTheirOwn) {
    roottest::EnsurePrototypes();
    for (const SchemaClass* schema :
         {&TLTransitionEditorBase::kSchema, &TLFontEditorBase::kSchema, &FontInfoEditorBase::kSchema,
          &FontRectEditorBase::kSchema, &FontScaleEditorBase::kSchema, &TLEffectEditorBase::kSchema})
        EXPECT_EQ(schema->FindEditor(""), nullptr) << schema->className;
    EXPECT_EQ(TLFontEditorBase::kSchema.FindEditor("FontInfo"), nullptr);
    EXPECT_EQ(TLFontEditorBase::kSchema.FindEditor("FontInfo/FontRect"), nullptr);
    EXPECT_EQ(TLFontEditorBase::kSchema.FindEditor("FontInfo/FontScale"), nullptr);
    EXPECT_EQ(TLFontEditorBase::kSchema.FindEditor("fontinfo"), nullptr);
    const EditorBase* font = TLFontEditorBase::kSchema.FindEditor("FontInfo/font");
    ASSERT_NE(font, nullptr);
    EXPECT_STREQ(font->GetClassName(), "MenuCore::FontEditorBase");
    const EditorBase* shadow = FontInfoEditorBase::kSchema.FindEditor("shadow");
    ASSERT_NE(shadow, nullptr);
    EXPECT_STREQ(shadow->GetClassName(), "MenuCore::ShadowEditorBase");
    const EditorBase* stream = TLTransitionEditorBase::kSchema.FindEditor("TLTransitionStream");
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(stream->GetClassName(), "DravelCore::StreamRefEditorBase");
    const EditorBase* effectStream = TLEffectEditorBase::kSchema.FindEditor("EffectStream");
    ASSERT_NE(effectStream, nullptr);
    EXPECT_STREQ(effectStream->GetClassName(), "DravelCore::StreamRefEditorBase");
    EXPECT_EQ(FontInfoEditorBase::kSchema.FindEditor("Text"), nullptr);
    EXPECT_EQ(DravelCore::DREditorBase::kSchema.FindEditor("PGC/Apgc/track/Atrk/TextOverlay/Atext/FontInfo"),
              nullptr);
}

} // namespace
