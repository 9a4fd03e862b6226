// Tests of the preview-player preferences: child factories, defaults, window placements and the text
// written to the preferences file.
#include "dvd/platform/streams/pixmaps/PreviewPreferences.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "dvd/tree/AVTree.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/TreeCache.h"

using namespace GrenwickPrefs;

namespace {

// Pins down what the preview preferences answer when the tree says nothing, and what they leave
// behind when written out. Prototypes are registered first, since the child factories hand back
// those same pointers. Most tests then build a small tree from a name or from text, lay an editor
// over its root with On, and read or set values through it. The last one follows the full path:
// parse, set, write as text, parse again and read. The tree belongs to the NodePtr held by the
// test; the editors only work on it.
class PreviewPrefsTest : public ::testing::Test {
protected:
    // gtest calls this before each test of the fixture, so registration is repeated within one
    // process and has to tolerate that.
    void SetUp() override { RegisterPreviewPreferencePrototypes(); }
};

// Both node slots of the locator get the same node, so the editor reads the values directly under
// it. The node is dereferenced and must not be null, and callers keep the owning NodePtr alive
// beside the editor.
EditorLocator On(AVTreeBase* node) {
    return EditorLocator{node->AsMultiNode(), node->AsMultiNode(), AVUndoAccessor(), nullptr};
}

NodePtr NewTree(const char* name) {
    return NodePtr(new AVTree(InternName(name)));
}

NodePtr Parse(const std::string& text) {
    std::istringstream in(text);
    return NodePtr(ParseAVTreeText(in));
}

std::string Text(const AVTreeBase& root) {
    std::ostringstream out;
    out << root;
    return out.str();
}

// A plain substring search, not a match of whole names. An absent name must therefore not be part
// of any name that is expected: "Left" could not be checked as absent if some written name
// contained it.
bool Mentions(const std::string& text, const char* name) {
    return text.find(name) != std::string::npos;
}

} // namespace

TEST_F(PreviewPrefsTest, ChildFactoriesResolveExactWindowNames) {
    EditorBase* proof = ProofPrefsEditorBase::kSchema.GetPrototype();
    EditorBase* winPos = WinPosEditorBase::kSchema.GetPrototype();
    // These two are fatal checks because the rows below compare against the pointers. With a null
    // prototype, a factory that found nothing would match the rows expecting it.
    ASSERT_NE(dynamic_cast<ProofPrefsEditor*>(proof), nullptr);
    ASSERT_NE(dynamic_cast<WinPosEditor*>(winPos), nullptr);
    struct Row {
        const char* path;
        EditorBase* expected;
    };
    // Names resolve one path segment at a time and with exact case. "VideoWinPos/" leaves an empty
    // rest, which names the window node itself, while "VideoWinPos/Left" leaves "Left", which is
    // no child node and gives null.
    const Row rows[] = {
        {"", proof},
        {"CaptionsWinPos", winPos},
        {"NumericWinPos", winPos},
        {"ParamsWinPos", winPos},
        {"RemoteWinPos", winPos},
        {"VideoWinPos", winPos},
        {"VideoWinPos/", winPos},
        {"VideoWinPos/Left", nullptr}, // a value, not a child node
        {"videowinpos", nullptr},
        {"VIDEOWINPOS", nullptr},
        {"VideoWinPo", nullptr},
        {"Aspect", nullptr},
        {"Bogus", nullptr},
        {"Bogus/VideoWinPos", nullptr},
        {"/VideoWinPos", proof}, // an empty head names the node itself
    };
    for (const Row& row : rows) EXPECT_EQ(ProofPrefsChildFactory(row.path), row.expected) << row.path;
    EXPECT_EQ(WinPosChildFactory(""), winPos);
    EXPECT_EQ(WinPosChildFactory("Left"), nullptr);
    EXPECT_EQ(WinPosChildFactory("Open/x"), nullptr);
    // The reported class name is that of the base class, although the casts above show the
    // prototypes to be of the derived editor types.
    EXPECT_STREQ(proof->GetClassName(), "GrenwickPrefs::ProofPrefsEditorBase");
    EXPECT_STREQ(winPos->GetClassName(), "GrenwickPrefs::WinPosEditorBase");
}

TEST_F(PreviewPrefsTest, AnEditorOnARootInstallsTheExactNameFactory) {
    const NodePtr root = NewTree("Proof");
    // The editor is not read afterwards; constructing it is what leaves a cache on the root, so
    // this variable has to stay.
    const ProofPrefsEditor prefs(On(root.Get()));
    const AVUndo::AVTreeCache* cache = AVUndo::FindCache(root->AsMultiNode());
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetChildFactory()("RemoteWinPos"), WinPosEditorBase::kSchema.GetPrototype());
    EXPECT_EQ(cache->GetChildFactory()("remotewinpos"), nullptr);
}

TEST_F(PreviewPrefsTest, AnEmptyProofNodeReadsTheDefaults) {
    const NodePtr root = NewTree("Proof");
    ProofPrefsEditor prefs(On(root.Get()));
    // Each row pairs a getter, as a pointer to a base class member, with its default; the name
    // only labels a failure. The node is empty, so no answer can come from stored data.
    const struct {
        const char* name;
        int32_t (ProofPrefsEditorBase::*get)() const;
        int32_t expected;
    } ints[] = {
        {"Aspect", &ProofPrefsEditorBase::GetAspect, 1},
        {"AudioLanguage", &ProofPrefsEditorBase::GetAudioLanguage, 29},
        {"AudioMixMode", &ProofPrefsEditorBase::GetAudioMixMode, 8},
        {"Country", &ProofPrefsEditorBase::GetCountry, 18},
        {"DecoderType", &ProofPrefsEditorBase::GetDecoderType, 1},
        {"Language", &ProofPrefsEditorBase::GetLanguage, 29},
        {"ParentalLevel", &ProofPrefsEditorBase::GetParentalLevel, 1},
        {"Region", &ProofPrefsEditorBase::GetRegion, 1},
        {"SubpictureLanguage", &ProofPrefsEditorBase::GetSubpictureLanguage, 29},
        {"Version", &ProofPrefsEditorBase::GetVersion, 0},
    };
    for (const auto& row : ints) EXPECT_EQ((prefs.*row.get)(), row.expected) << row.name;
    // Subtitles is the one flag here that starts out false, so neither an all-true nor a zeroed
    // set of defaults would pass.
    const struct {
        const char* name;
        bool (ProofPrefsEditorBase::*get)() const;
        bool expected;
    } bools[] = {
        {"AudioLangFollowMenu", &ProofPrefsEditorBase::GetAudioLangFollowMenu, true},
        {"LFE", &ProofPrefsEditorBase::GetLFE, true},
        {"RealTimeMux", &ProofPrefsEditorBase::GetRealTimeMux, true},
        {"SubLangFollowMenu", &ProofPrefsEditorBase::GetSubLangFollowMenu, true},
        {"Subtitles", &ProofPrefsEditorBase::GetSubtitles, false},
        {"SyncToEncoder", &ProofPrefsEditorBase::GetSyncToEncoder, true},
    };
    for (const auto& row : bools) EXPECT_EQ((prefs.*row.get)(), row.expected) << row.name;
}

TEST_F(PreviewPrefsTest, AnEmptyWinPosReadsOpenWithEdgesZero) {
    const NodePtr alone = Parse("WinPos = {}");
    const WinPosEditor placement(On(alone.Get()));
    EXPECT_TRUE(placement.GetOpen());
    EXPECT_EQ(placement.GetLeft(), 0);
    EXPECT_EQ(placement.GetTop(), 0);
    EXPECT_EQ(placement.GetRight(), 0);
    EXPECT_EQ(placement.GetBottom(), 0);
    // Every window of an empty (static) "Proof" node reads the same.
    const NodePtr root = Parse("Proof = {}");
    // Binding happens before the editor is made, so the window getters below run over a statically
    // bound tree instead of a dynamic one.
    ProofPrefsEditorBase::kSchema.BindSchema(root->AsMultiNode(), kStaticRecursive);
    ProofPrefsEditor prefs(On(root.Get()));
    for (WinPosEditor window : {prefs.GetCaptionsWinPos(), prefs.GetNumericWinPos(), prefs.GetParamsWinPos(),
                                prefs.GetRemoteWinPos(), prefs.GetVideoWinPos()}) {
        EXPECT_TRUE(window.GetOpen());
        // The OR is 0 only if all four edges are 0; edges of 0, 0, 5 and 0 would give 5, and a
        // negative edge shows up as well.
        EXPECT_EQ(window.GetLeft() | window.GetTop() | window.GetRight() | window.GetBottom(), 0);
    }
}

TEST_F(PreviewPrefsTest, DefaultsAreNotWrittenToThePreferenceText) {
    for (const bool bound : {false, true}) {
        SCOPED_TRACE(bound ? "static" : "dynamic");
        // The tree is parsed afresh in each pass because the setters change it. It starts with
        // three values that differ from their defaults, so setting those back has to remove
        // entries that already exist, not merely avoid adding new ones.
        const NodePtr root =
            Parse("Proof = { Aspect = 3; Subtitles = true; VideoWinPos = { Open = false } }");
        if (bound) ProofPrefsEditorBase::kSchema.BindSchema(root->AsMultiNode(), kStaticRecursive);
        ProofPrefsEditor prefs(On(root.Get()));
        prefs.SetAspect(1);          // back to the default
        prefs.SetSubtitles(false);   // back to the default
        prefs.SetRegion(1);          // the default, never changed
        prefs.SetCountry(44);        // changed
        prefs.SetRealTimeMux(false); // changed
        // This editor works on the child node, and its changes have to appear in the text of the
        // root. Left at 120 is what keeps VideoWinPos in the output once Open is back at its
        // default.
        WinPosEditor video = prefs.GetVideoWinPos();
        video.SetOpen(true);
        video.SetLeft(120);
        video.SetTop(0);

        const std::string text = Text(*root);
        for (const char* absent : {"Aspect", "Subtitles", "Region", "Open", "Top", "Version"})
            EXPECT_FALSE(Mentions(text, absent)) << absent << " in\n" << text;
        for (const char* present : {"Country", "RealTimeMux", "VideoWinPos", "Left"})
            EXPECT_TRUE(Mentions(text, present)) << present << " not in\n" << text;

        // What was written reads back as what was set.
        const NodePtr again = Parse(text);
        // The second tree is unbound in both passes. Aspect, Subtitles and Open are no longer in
        // the text, so their answers come from the defaults, while Country, RealTimeMux and Left
        // come from what was written.
        ProofPrefsEditor reread(On(again.Get()));
        EXPECT_EQ(reread.GetAspect(), 1);
        EXPECT_FALSE(reread.GetSubtitles());
        EXPECT_EQ(reread.GetCountry(), 44);
        EXPECT_FALSE(reread.GetRealTimeMux());
        EXPECT_TRUE(reread.GetVideoWinPos().GetOpen());
        EXPECT_EQ(reread.GetVideoWinPos().GetLeft(), 120);
    }
}
