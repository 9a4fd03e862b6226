// Style sets: the installed styles folder and the user's language from the registry, the list of
// sets by TV standard, and selecting a set (template file, names that could leave the styles
// folder, a failed load tried again) and a style.
#include "dvd/session/engine/StyleSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dvd/api/DravelAPI.h"
#include "dvd/model/DREditor.h"
#include "dvd/model/OverviewEditors.h"
#include "dvd/session/engine/DRMessageFunc.h"
#include "dvd/session/engine/EngineSession.h"
#include "dvd/session/tests/DRStringText.h"
#include "dvd/transcode/tests/PipesTestSupport.h"
#include "dvd/tree/formats/TreeText.h"
#include "dvd/tree/undo/AVUndoAccessor.h"
#include "outside/win32/Registry.h"
#include "outside/win32/tests/RegistryFolder.h"

namespace style_sets_test {

using drstringtext::Narrow;

// Exercises StyleSets against a registry and a styles folder that each test fills for itself.
// SetUp builds a session with an NTSC project over an empty title tree; a test then writes
// template files and registry values and calls the static functions under test. ListStyleSets has
// to come before a successful SelectStyleSet, because selection goes by the names and folder that
// listing leaves in session->style, and SelectStyle in turn needs a selected set.
class StyleSetsTest : public pipestest::PipesDrive {
protected:
    void SetUp() override {
        PipesDrive::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without the
        // registry folder.
        ASSERT_FALSE(registry.path().empty());
        session = std::make_unique<DR_UTILITIES::DR>();
        // The editor gets a plain pointer to this node, so the fixture keeps the tree itself.
        tree = NodePtr(new AVTree(InternName("DVDTitle")));
        session->rootEditor = std::make_unique<DREditor>(tree->AsMultiNode(), AVUndoAccessor());
        // Selection looks under the project's TV standard, so the tests that load a set put it
        // under NTSC.
        session->rootEditor->GetOverview().SetIsNTSC(true);
    }
    void TearDown() override {
        // Members are destroyed in reverse order, which would free the tree before the session
        // whose editor points into it. Resetting here lets the editor go first.
        session.reset();
        PipesDrive::TearDown();
    }
    // A failed ASSERT leaves this helper only; the calling test goes on.
    static void SetText(win32::HKey root, const char* key, const char* name, const std::string& text) {
        win32::HKey open = nullptr;
        // Creating a key that exists opens it, so repeated calls add values to the same key.
        ASSERT_EQ(win32::RegCreateKeyA(root, key, &open), 0u);
        ASSERT_EQ(win32::RegSetValueExA(open, name, 0, win32::kRegSz,
                                        reinterpret_cast<const uint8_t*>(text.c_str()),
                                        uint32_t(text.size() + 1)),
                  0u);
        win32::RegCloseKey(open);
    }
    static void SetNumber(const char* key, uint32_t number) {
        win32::HKey open = nullptr;
        ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyCurrentUser, key, &open), 0u);
        // A DWORD is stored low byte first: 0x103 becomes 03 01 00 00.
        const uint8_t bytes[4] = {uint8_t(number), uint8_t(number >> 8), uint8_t(number >> 16),
                                  uint8_t(number >> 24)};
        ASSERT_EQ(win32::RegSetValueExA(open, "Language", 0, win32::kRegDword, bytes, 4), 0u);
        win32::RegCloseKey(open);
    }
    // The template project of a set, as tree text, under styles/<standard>/<set>/<set>.dvd.
    void MakeSet(const std::string& standard, const std::string& set,
                 const std::string& text = "DR = { VersionNumber = 12; }") {
        // MakeSet("NTSC", "Beach") writes styles/NTSC/Beach/Beach.dvd, which the session sees
        // below T:\styles.
        MakeHostFile("styles/" + standard + "/" + set + "/" + set + ".dvd", text);
    }
    std::vector<std::string> Listed() {
        // Sorts a copy, so comparisons don't depend on the order in which folders are enumerated
        // and the session's own list stays as it was.
        std::vector<std::string> names = session->style.styleSetNames;
        std::sort(names.begin(), names.end());
        return names;
    }

    win32_test::RegistryFolder registry;
    std::unique_ptr<DR_UTILITIES::DR> session;
    NodePtr tree;
};

constexpr const char* kTalquorStyles = "SOFTWARE\\Tesmar\\Talquor\\Installed Styles";
constexpr const char* kDravelStyles = "SOFTWARE\\Tesmar\\Dravel\\Installed Styles";

TEST_F(StyleSetsTest, TheInstalledStylesFolderIsTheFirstValueNamingAFolderTalquorFirst) {
    // The readme files serve only to make the two folders exist.
    MakeHostFile("one/readme.txt", "x");
    MakeHostFile("two/readme.txt", "x");
    EXPECT_EQ(StyleSets::FindInstalledStylesFolder(), "");
    SetText(win32::kHKeyLocalMachine, kDravelStyles, "a", "T:\\two");
    EXPECT_EQ(StyleSets::FindInstalledStylesFolder(), "T:\\two");
    // Value a names no existing folder and b is empty, so the search has to pass over both and
    // stop at c.
    SetText(win32::kHKeyLocalMachine, kTalquorStyles, "a", "T:\\missing");
    SetText(win32::kHKeyLocalMachine, kTalquorStyles, "b", "");
    SetText(win32::kHKeyLocalMachine, kTalquorStyles, "c", "T:\\one");
    // The Talquor key opens, so Dravel's is not looked at.
    EXPECT_EQ(StyleSets::FindInstalledStylesFolder(), "T:\\one");
}

TEST_F(StyleSetsTest, TheLanguageIsNineUnlessAPreferencesKeyHoldsOne) {
    EXPECT_EQ(StyleSets::GetStyleLanguage(), 9u);
    SetNumber("SOFTWARE\\Tesmar\\Dravel\\Preferences", 7);
    EXPECT_EQ(StyleSets::GetStyleLanguage(), 7u);
    // The Dravel key still holds 7, so this also shows that Talquor's is preferred. 0x103 doesn't
    // fit in one byte, which proves the whole number is returned.
    SetNumber("SOFTWARE\\Tesmar\\Talquor\\Preferences", 0x103);
    EXPECT_EQ(StyleSets::GetStyleLanguage(), 0x103u);
}

TEST_F(StyleSetsTest, SetsAreListedFromTheNTSCFolderElseFromThePALFolder) {
    MakeSet("PAL", "Autumn");
    EXPECT_TRUE(StyleSets::ListStyleSets(session->style, "T:\\styles"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Autumn"}));
    // Once an NTSC folder exists, Autumn drops out: the two standards are not merged, and each
    // listing replaces the previous one.
    MakeSet("NTSC", "Beach");
    MakeSet("NTSC", "Winter");
    EXPECT_TRUE(StyleSets::ListStyleSets(session->style, "T:\\styles"));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"Beach", "Winter"}));
    EXPECT_FALSE(StyleSets::ListStyleSets(session->style, "T:\\nothing"));
    // A failed listing empties the names instead of leaving Beach and Winter from the call before.
    EXPECT_TRUE(session->style.styleSetNames.empty());
    // No folder given: the installed one.
    SetText(win32::kHKeyLocalMachine, kTalquorStyles, "a", "T:\\styles");
    EXPECT_TRUE(StyleSets::ListStyleSets(session->style, ""));
    EXPECT_EQ(session->style.stylesFolder, "T:\\styles");
}

TEST_F(StyleSetsTest, AnNTSCProjectCannotLoadASetFoundOnlyUnderPAL) {
    MakeSet("PAL", "Autumn");
    // Listing falls back to PAL and so offers Autumn, but the NTSC project finds no template for
    // it. The refusal leaves the session without a template or a current set.
    ASSERT_TRUE(StyleSets::ListStyleSets(session->style, "T:\\styles"));
    const std::string name = "Autumn";
    EXPECT_FALSE(StyleSets::SelectStyleSet(*session, Narrow(name)));
    EXPECT_EQ(session->style.templateEditor, nullptr);
    EXPECT_EQ(session->style.currentStyleSet, "");
}

TEST_F(StyleSetsTest, ASelectedSetLoadsItsTemplateOnceAndNamesThatLeaveTheFolderAreRefused) {
    MakeSet("NTSC", "Beach");
    ASSERT_TRUE(StyleSets::ListStyleSets(session->style, "T:\\styles"));
    // A listed name that would climb out of the styles folder is refused like an unknown one.
    session->style.styleSetNames.push_back("..");
    for (const std::string bad : {"..", "Unknown", ""}) {
        EXPECT_FALSE(StyleSets::SelectStyleSet(*session, Narrow(bad))) << bad;
        EXPECT_EQ(session->style.templateEditor, nullptr);
    }
    const std::string name = "Beach";
    ASSERT_TRUE(StyleSets::SelectStyleSet(*session, Narrow(name)));
    ASSERT_NE(session->style.templateEditor, nullptr);
    EXPECT_EQ(session->style.templateTree->GetName(), InternName("TemplateDr"));
    std::ostringstream text;
    text << *session->style.templateTree;
    // The file written by MakeSet has no themeName, so loading must have added it.
    EXPECT_NE(text.str().find("themeName = \"Beach\";"), std::string::npos) << text.str();
    EXPECT_EQ(session->style.currentStyleSet, "Beach");
    const DREditor* loaded = session->style.templateEditor.get();
    // False here means there was nothing to do, not that loading failed. The unchanged editor
    // pointer shows the template was not loaded again.
    EXPECT_FALSE(StyleSets::SelectStyleSet(*session, Narrow(name))); // already selected
    EXPECT_EQ(session->style.templateEditor.get(), loaded);
}

TEST_F(StyleSetsTest, AnUnreadableTemplateAnswersFalseThroughTheErrorProtocolAndCanBeTriedAgain) {
    MakeSet("NTSC", "Beach", "this is no project");
    ASSERT_TRUE(StyleSets::ListStyleSets(session->style, "T:\\styles"));
    const std::string name = "Beach";
    EXPECT_FALSE(StyleSets::SelectStyleSet(*session, Narrow(name)));
    EXPECT_NE(DR_UTILITIES::LastError().Code(), 0);
    // The name must not be recorded after a failed load: a set that is already current is answered
    // with false, which would block the second try.
    EXPECT_EQ(session->style.currentStyleSet, "");
    MakeSet("NTSC", "Beach");
    EXPECT_TRUE(StyleSets::SelectStyleSet(*session, Narrow(name)));
    // The successful call also leaves no trace of the earlier error code.
    EXPECT_EQ(DR_UTILITIES::LastError().Code(), 0);
}

TEST_F(StyleSetsTest, AStyleWithoutASelectedSetOrOfAnotherNameIsNotApplied) {
    const std::string style = "Classic";
    EXPECT_FALSE(StyleSets::SelectStyle(*session, Narrow(style)));
    // With no set selected the answer is false but the error code stays 0, so this is a plain
    // refusal and not a reported failure.
    EXPECT_EQ(DR_UTILITIES::LastError().Code(), 0);
    MakeSet("NTSC", "Beach");
    ASSERT_TRUE(StyleSets::ListStyleSets(session->style, "T:\\styles"));
    const std::string name = "Beach";
    ASSERT_TRUE(StyleSets::SelectStyleSet(*session, Narrow(name)));
    EXPECT_FALSE(StyleSets::SelectStyle(*session, Narrow(style))); // the template has no menus
}

} // namespace style_sets_test
