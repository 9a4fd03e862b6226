// Tests of the project session's preferences: the file beside the host program, created, read,
// written back with the subtitle colour group reset, and refused without a write when unreadable.
#include "dvd/session/EngineSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "dvd/files/FileRef.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/session/GrenwickPrefs.h"
#include "dvd/session/SubImportParam.h"
#include "dvd/transcode/tests/PipesTestSupport.h"
#include "dvd/tree/formats/TreeText.h"

namespace {

class EngineSession : public pipestest::PipesDrive {
protected:
    std::filesystem::path PrefsFile() const { return Host() / "app" / "GrenwickPrefs.cfg"; }
    void WritePrefs(const std::string& text) const { std::ofstream(PrefsFile(), std::ios::binary) << text; }
    std::string ReadPrefs() const {
        std::ifstream in(PrefsFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The preferences file parsed again.
    NodePtr ParsedPrefs() const {
        std::istringstream in(ReadPrefs());
        return NodePtr(ParseAVTreeText(in));
    }
};

TEST_F(EngineSession, FirstSessionCreatesTheFileAndWritesTheColourGroupBack) {
    ASSERT_FALSE(std::filesystem::exists(PrefsFile()));
    auto session = std::make_unique<DR_UTILITIES::DR>();
    EXPECT_EQ(DR_UTILITIES::DR::GetPreferencesPath(), "T:\\app\\GrenwickPrefs.cfg");
    ASSERT_TRUE(std::filesystem::exists(PrefsFile()));
    {
        // Created at construction, before the colour group was set: an empty, unnamed document.
        NodePtr created = ParsedPrefs();
        ASSERT_TRUE(created);
        EXPECT_EQ(created->GetName().Text(), "");
        EXPECT_EQ(created->AsMultiNode()->ChildCount(), 0u);
    }
    EXPECT_FALSE(session->projectTree);
    EXPECT_FALSE(session->rootEditor);
    ASSERT_TRUE(session->currentMenu);
    EXPECT_FALSE(session->currentMenu->IsValid());
    EXPECT_FALSE(session->madeFromStyle);
    session.reset();

    NodePtr written = ParsedPrefs();
    ASSERT_TRUE(written);
    AVTreeMultiNode& root = *written->AsMultiNode();
    ASSERT_EQ(root.ChildCount(), 1u);
    AVTreeMultiNode& params = *root.GetChild("SubtitleImportParameters").AsMultiNode();
    ASSERT_EQ(params.ChildCount(), 1u);
    SubImportParamEditor editor(EditorLocator{&params, &root, AVUndoAccessor(), nullptr});
    EXPECT_EQ(editor.GetColorGroup(), 1u);
}

// What the application keeps in the file comes back as it was; only the colour group changes, and
// no default the file did not hold is added.
TEST_F(EngineSession, StoredKeysRoundTripAndTheColourGroupReadsOne) {
    const std::string stored =
        "GrenwickPrefs = {\n"
        "  AVSetup = { ioParams = { deviceName = \"Cam 1\" } };\n"
        "  EncodeSetup = { encodeAudio = false; videoSetIndex = 3; VideoSets = [ { q = 2 } ] };\n"
        "  recordSpeed = 4;\n"
        "  SubtitleImportParameters = { ColorGroup = 0; TextAlignment = 2 };\n"
        "  Unknown = \"kept\"\n"
        "}";
    WritePrefs(stored);
    { DR_UTILITIES::DR session; }
    NodePtr written = ParsedPrefs();
    ASSERT_TRUE(written);
    std::istringstream in(stored);
    NodePtr expected(ParseAVTreeText(in));
    AVTreeMultiNode& e = *expected->AsMultiNode();
    AVTreeMultiNode& expectedParams = *e.GetChild("SubtitleImportParameters").AsMultiNode();
    SubImportParamEditor(EditorLocator{&expectedParams, &e, AVUndoAccessor(), nullptr}).SetColorGroup(1);
    std::ostringstream a, b;
    a << *written;
    b << *expected;
    EXPECT_EQ(a.str(), b.str());
    EXPECT_EQ(written->GetName().Text(), "GrenwickPrefs");
    EXPECT_EQ(a.str().find("keepCachedAudio"), std::string::npos);
    EXPECT_EQ(a.str().find("encodeVideo"), std::string::npos);
}

// A file the parser refuses ends the construction with the parser's error; the file is left as it
// was. A subtitle entry of the wrong type is the one value the engine writes: it becomes the tree
// the engine needs, and the rest of the file is kept.
TEST_F(EngineSession, UnreadablePreferencesRefuseTheSessionAndWriteNothing) {
    const struct {
        const char* what;
        const char* text;
    } rows[] = {
        {"garbage", "GrenwickPrefs = { recordSpeed = "},
        {"binary", "\x01\x02\xff{{{"},
        {"unclosed string", "GrenwickPrefs = { Name = \"abc }"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        WritePrefs(row.text);
        EXPECT_ANY_THROW(DR_UTILITIES::DR session);
        EXPECT_EQ(ReadPrefs(), row.text);
    }
    WritePrefs("GrenwickPrefs = { recordSpeed = ");
    try {
        DR_UTILITIES::DR session;
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Error parsing AVTree"), std::string::npos) << error.what();
    }
    WritePrefs("GrenwickPrefs = { recordSpeed = 3; SubtitleImportParameters = 5 }");
    { DR_UTILITIES::DR session; }
    EXPECT_EQ(ReadPrefs(), "GrenwickPrefs = \n{\n\trecordSpeed = 3;\n\tSubtitleImportParameters = "
                           "\n\t{\n\t\tColorGroup = 1;\n\t};\n}");
}

TEST_F(EngineSession, TheLastSessionDisposedDecidesTheFile) {
    auto first = std::make_unique<DR_UTILITIES::DR>();
    auto second = std::make_unique<DR_UTILITIES::DR>();
    SubImportParamEditor params;
    first->prefsEditor->GetSubtitleImportParameters(params);
    params.SetTextAlignment(7);
    first.reset();
    EXPECT_NE(ReadPrefs().find("TextAlignment"), std::string::npos);
    second.reset();
    EXPECT_EQ(ReadPrefs().find("TextAlignment"), std::string::npos);
}

// The style operation leaves an empty session-file folder reference; a set reference is replaced.
TEST_F(EngineSession, SessionFileFolderReference) {
    DR_UTILITIES::DR session;
    GrenwickPrefsEditor& prefs = *session.prefsEditor;
    MakeHostFile("sessions/readme.txt", "folder");
    prefs.ClearSessionFileDir(FileSpec("T:\\sessions"), FileSpec());
    FileRef stored(EditorLocator{prefs.GetSessionFileDirNode()});
    EXPECT_FALSE(stored.IsEmpty());
    prefs.ClearSessionFileDir(FileSpec(), FileSpec());
    FileRef cleared(EditorLocator{prefs.GetSessionFileDirNode()});
    EXPECT_TRUE(cleared.IsEmpty());
    EXPECT_EQ(prefs.GetSessionFileDirNode().node->ChildCount(), 0u);
}

TEST_F(EngineSession, NoHostProgramPathNoSession) {
    win32::SetHostProgramPathForTesting("!missing");
    ReleaseAppSpec();
    EXPECT_ANY_THROW(DR_UTILITIES::DR session);
}

TEST(PreferenceSchemas, ChildFactoriesAnswerTheRegisteredPrototypes) {
    RegisterProjectEditorPrototypes();
    const struct {
        const SchemaClass* schema;
        const char* path;
        const char* className; // null: no prototype
    } rows[] = {
        {&SubImportParam::SubImportParamEditorBase::kSchema, "", "SubImportParam::SubImportParamEditorBase"},
        {&SubImportParam::SubImportParamEditorBase::kSchema, "Contrast", "SubImportParam::Contrast"},
        {&SubImportParam::SubImportParamEditorBase::kSchema, "Contrast/x", nullptr},
        {&SubImportParam::SubImportParamEditorBase::kSchema, "TextAlignment", nullptr},
        {&SubImportParam::SubImportParamEditorBase::kSchema, "contrast", nullptr},
        {&GrenwickPrefs::GrenwickPrefsEditorBase::kSchema, "", "GrenwickPrefs::GrenwickPrefsEditorBase"},
        {&GrenwickPrefs::GrenwickPrefsEditorBase::kSchema, "SubtitleImportParameters/Contrast",
         "SubImportParam::Contrast"},
        {&GrenwickPrefs::GrenwickPrefsEditorBase::kSchema, "EncodeSetup",
         "GrenwickPrefs::EncodeSetupEditorBase"},
        {&GrenwickPrefs::GrenwickPrefsEditorBase::kSchema, "AVSetup", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EditorBase* prototype = row.schema->FindEditor(row.path);
        if (!row.className) {
            EXPECT_EQ(prototype, nullptr);
            continue;
        }
        ASSERT_NE(prototype, nullptr);
        EXPECT_STREQ(prototype->GetClassName(), row.className);
    }
    EXPECT_NE(dynamic_cast<SubImportParam::ContrastEditor*>(
                  SubImportParam::SubImportParamEditorBase::ChildPrototype("Contrast")),
              nullptr);
}

} // namespace
