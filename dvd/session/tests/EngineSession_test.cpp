// Tests of the project session's preferences: the file in the engine's settings folder (never beside
// the host program or in the current folder), created, read, written back with the subtitle colour
// group reset, and refused without a write when unreadable.
#include "dvd/session/engine/EngineSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>
#include <ios>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/StreamRest.h"
#include "dvd/files/FileRef.h"
#include "dvd/model/EditorPrototypes.h"
#include "dvd/model/PGCEditor.h"
#include "dvd/platform/base/system/tests/FolderListing.h"
#include "dvd/session/model/GrenwickPrefs.h"
#include "dvd/session/model/SubImportParam.h"
#include "dvd/transcode/tests/PipesTestSupport.h"
#include "dvd/tree/formats/TreeText.h"
#include "outside/win32/Environment.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/files/Files.h"

namespace {

class EngineSession : public pipestest::PipesDrive {
protected:
    // The user's application-data folder is T:\appdata.
    void SetUp() override {
        PipesDrive::SetUp();
        previousAppData_ = win32::EnvironmentValue("APPDATA");
        win32::SetEnvironmentVariableA("APPDATA", "T:\\appdata");
        std::filesystem::create_directories(PrefsFile().parent_path());
    }
    void TearDown() override {
        win32::SetEnvironmentVariableA("APPDATA",
                                       previousAppData_.empty() ? nullptr : previousAppData_.c_str());
        PipesDrive::TearDown();
    }
    static std::string PrefsPath() { return "T:\\appdata\\Tesmar\\Grenwick\\GrenwickPrefs.cfg"; }
    std::filesystem::path PrefsFile() const {
        return Host() / "appdata" / "Tesmar" / "Grenwick" / "GrenwickPrefs.cfg";
    }
    void WritePrefs(const std::string& text) const { std::ofstream(PrefsFile(), std::ios::binary) << text; }
    std::string ReadPrefs() const {
        std::ifstream in(PrefsFile(), std::ios::binary);
        return std::string(streamrest::ReadRest(in));
    }
    // The preferences file parsed again.
    NodePtr ParsedPrefs() const {
        std::istringstream in(ReadPrefs());
        return NodePtr(ParseAVTreeText(in));
    }

private:
    std::string previousAppData_;
};

TEST_F(EngineSession, FirstSessionCreatesTheFileAndWritesTheColourGroupBack) {
    ASSERT_FALSE(std::filesystem::exists(PrefsFile()));
    auto session = std::make_unique<DR_UTILITIES::DR>();
    EXPECT_EQ(DR_UTILITIES::DR::GetPreferencesPath(), "T:\\appdata\\Tesmar\\Grenwick\\GrenwickPrefs.cfg");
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

// A session writes nothing beside the host program or into the current folder, and needs no host
// program path; without an application-data folder (a file in its place) there is no session.
TEST_F(EngineSession, ThePreferencesAreInTheSettingsFolderOnly) {
    const std::filesystem::path current = std::filesystem::current_path() / "GrenwickPrefs.cfg";
    const bool wasThere = std::filesystem::exists(current);
    win32::SetHostProgramPathForTesting("!missing");
    ReleaseAppSpec();
    { DR_UTILITIES::DR session; }
    EXPECT_TRUE(std::filesystem::exists(PrefsFile()));
    EXPECT_EQ(testfolders::SortedNamesIn(Host() / "app"), (std::vector<std::string>{"prog.exe"}));
    EXPECT_EQ(std::filesystem::exists(current), wasThere);
    MakeHostFile("notafolder", "x");
    win32::SetEnvironmentVariableA("APPDATA", "T:\\notafolder");
    EXPECT_ANY_THROW(DR_UTILITIES::DR session);
}

// The tree text of a preferences document, as the file holds it.
std::string TreeText(const EditorBase& editor) {
    std::ostringstream text;
    text << editor.AsTree();
    return text.str();
}

// A longer file is replaced whole by the shorter text of the tree, byte for byte, and nothing is
// left beside it.
TEST_F(EngineSession, WriteFileLeavesExactlyTheTreeText) {
    WritePrefs("GrenwickPrefs = { recordSpeed = 3; Unknown = \"" + std::string(500, 'x') + "\" }");
    NodePtr tree(new AVTree);
    GrenwickPrefsEditor prefs(*tree->AsMultiNode(), PrefsPath());
    tree->AsMultiNode()->RemoveChild("Unknown");
    prefs.WriteFile(PrefsPath());
    EXPECT_EQ(ReadPrefs(), "GrenwickPrefs = \n{\n\trecordSpeed = 3;\n}");
    EXPECT_EQ(testfolders::SortedNamesIn(PrefsFile().parent_path()),
              (std::vector<std::string>{"GrenwickPrefs.cfg"}));
}

// A write that cannot be made changes nothing, throws nothing and leaves no temporary file.
TEST_F(EngineSession, AFailedWriteKeepsTheFileAsItWas) {
    win32::DriveConfig full = Config();
    full.capacityBytes = 64; // room for the old preferences only
    MapExtraDrive('S', full, "full");
    std::filesystem::create_directory(top_ / "full" / "app");
    const std::string old = "GrenwickPrefs = { recordSpeed = 3 }";
    std::ofstream(top_ / "full" / "app" / "GrenwickPrefs.cfg", std::ios::binary) << old;
    NodePtr tree(new AVTree);
    WritePrefs("GrenwickPrefs = { recordSpeed = 4; Unknown = \"" + std::string(200, 'x') + "\" }");
    const GrenwickPrefsEditor prefs(*tree->AsMultiNode(), PrefsPath());
    WritePrefs(old);
    const struct {
        const char* what;
        std::string path;
        std::filesystem::path folder;
    } rows[] = {
        {"full drive", "S:\\app\\GrenwickPrefs.cfg", top_ / "full" / "app"},
        {"read-only file", PrefsPath(), PrefsFile().parent_path()},
        {"file held open", PrefsPath(), PrefsFile().parent_path()},
        {"missing folder", "T:\\nowhere\\GrenwickPrefs.cfg", PrefsFile().parent_path()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const bool readOnly = std::string(row.what) == "read-only file";
        if (readOnly) {
            ASSERT_TRUE(win32::SetFileAttributesA(row.path.c_str(), win32::kFileAttributeReadonly));
        }
        const win32::Handle held = std::string(row.what) == "file held open"
                                       ? win32::CreateFileA(row.path.c_str(), win32::kGenericRead,
                                                            win32::kFileShareRead | win32::kFileShareWrite,
                                                            nullptr, win32::kOpenExisting, 0, nullptr)
                                       : win32::kInvalidHandleValue;
        EXPECT_NO_THROW(prefs.WriteFile(row.path));
        if (held != win32::kInvalidHandleValue) win32::CloseHandle(held);
        if (readOnly) {
            ASSERT_TRUE(win32::SetFileAttributesA(row.path.c_str(), 0));
        }
        std::ifstream in(row.folder / "GrenwickPrefs.cfg", std::ios::binary);
        EXPECT_EQ(std::string(streamrest::ReadRest(in)), old);
        EXPECT_EQ(testfolders::SortedNamesIn(row.folder).front(), "GrenwickPrefs.cfg");
        EXPECT_EQ(testfolders::SortedNamesIn(row.folder).size(), 1u);
    }
    EXPECT_FALSE(std::filesystem::exists(Host() / "nowhere"));
}

// Another engine process makes its session from the file while this one writes it: every parse
// finds one whole document. Two writers of this process write at once, one document each, and a
// reader parses the file in a loop; the documents are long enough that a write takes a while.
TEST_F(EngineSession, ReadersNeverSeeAPartialFile) {
    const std::string path = PrefsPath();
    auto document = [](char fill) {
        std::string text = "GrenwickPrefs = {\n";
        for (int i = 0; i < 1000; ++i)
            text += "  k" + std::to_string(i) + " = \"" + std::string(40, fill) + "\";\n";
        return text + "}";
    };
    NodePtr trees[2];
    std::unique_ptr<GrenwickPrefsEditor> writers[2];
    std::string texts[2];
    for (int w = 0; w < 2; ++w) {
        WritePrefs(document(w == 0 ? 'a' : 'b'));
        trees[w] = NodePtr(new AVTree);
        writers[w] = std::make_unique<GrenwickPrefsEditor>(*trees[w]->AsMultiNode(), path);
        texts[w] = TreeText(*writers[w]);
    }
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < 100000 && !done.load(); ++i) writers[w]->WriteFile(path);
        });
    }
    int wrong = 0;
    std::string firstError;
    for (int i = 0; i < 200; ++i) {
        try {
            NodePtr tree(new AVTree);
            const GrenwickPrefsEditor read(*tree->AsMultiNode(), path);
            const std::string text = TreeText(read);
            if (text != texts[0] && text != texts[1]) {
                ++wrong;
                if (firstError.empty())
                    firstError =
                        "a document that was never written, " + std::to_string(text.size()) + " bytes";
            }
        } catch (const std::exception& error) {
            ++wrong;
            if (firstError.empty()) firstError = error.what();
        }
    }
    done = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, 0) << firstError;
    const std::string last = ReadPrefs();
    EXPECT_TRUE(last == texts[0] || last == texts[1]);
    EXPECT_EQ(testfolders::SortedNamesIn(PrefsFile().parent_path()),
              (std::vector<std::string>{"GrenwickPrefs.cfg"}));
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
