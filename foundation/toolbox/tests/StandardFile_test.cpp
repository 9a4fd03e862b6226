// Tests of Standard File: the remembered folder, filter texts and registry descriptions, the save
// dialog's pattern, several chosen files, the too-small buffer, over-long names, CatExt, centring and
// the folder browser, all against the scripted dialogs of the user-interface stand-in.
#include "foundation/toolbox/FileManager.h"
#include "foundation/toolbox/Frame.h"
#include "foundation/toolbox/StandardFile.h"

#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/FolderBrowser.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/GlobalMemory.h"
#include "outside/win32/Registry.h"
#include "outside/win32/Version.h"
#include "outside/win32/tests/RegistryFolder.h"

#include "foundation/toolbox/tests/ToolboxTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using win32::FileDialogAnswer;

// Scripts the answers of the file, folder and message dialogs, calls Standard File, then reads
// back the recorded calls to see what each dialog was asked and what the reply holds. Queued
// answers are used in order, and a dialog with none queued is cancelled. The remembered folder,
// the directory numbers and the first answer about the Windows version outlive a single call, so
// the fixture resets them on both sides of a test. A selection of several files comes back as a
// global memory block that the test must free, and the fixture counts such blocks.
constexpr uint32_t kExplorerHook = 0x80020;

using toolboxtest::P;
using toolboxtest::Pascal;
// Reads a Pascal string: byte 0 is the length and the characters follow, so no terminator is
// needed.
std::string NameOf(const uint8_t* field) {
    return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

// Types as the client lays them out: the four characters of each extension in memory order.
std::vector<OSType> Types(const std::vector<std::string>& extensions) {
    std::vector<OSType> types(extensions.size());
    // Copies exactly four bytes, so ".avi" or "TEXT" fills one type completely. Copying bytes
    // instead of computing a number keeps the layout independent of the machine's byte order.
    for (size_t i = 0; i < extensions.size(); ++i) std::memcpy(&types[i], extensions[i].data(), 4);
    return types;
}

// What the description callback does per extension: the text it writes and its answer.
std::map<std::string, std::pair<std::string, bool>> g_descriptions;
// An extension that is not scripted leaves the buffer alone and answers false. False means the
// buffer's text stands; true asks for the registry's description to replace it.
Boolean ScriptedDescription(const char* extension, char* description) {
    const auto found = g_descriptions.find(extension);
    if (found == g_descriptions.end()) return 0;
    std::strcpy(description, found->second.first.c_str());
    return found->second.second ? 1 : 0;
}

// Gives each test a real main window, empty dialog scripts and a fresh Standard File state, and
// checks at the end that the number of global memory blocks is what it was at the start.
class StandardFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        win32::ResetFileDialogs();
        win32::ResetFolderBrowser();
        win32::ResetMessageBoxes();
        elvast::toolbox::ResetStandardFileForTesting();
        elvast::toolbox::ClearDirectories();
        g_descriptions.clear();
        savedMain_ = hWndMain;
        hWndMain = win32::CreateWindowExA(0, "static", "main", win32::kWsVisible, 0, 0, 640, 480, 0, 0,
                                          nullptr, nullptr);
        ASSERT_NE(hWndMain, 0u);
        // Counted last, so that blocks taken while setting up are part of the starting figure.
        blocks_ = win32::LiveGlobalBlocksForTesting();
    }
    void TearDown() override {
        // Compared before anything is reset or destroyed, so that the clean-up itself cannot alter
        // the count.
        EXPECT_EQ(win32::LiveGlobalBlocksForTesting(), blocks_) << "a block was lost or freed twice";
        EMUL_InstallExtToDescProc(nullptr);
        win32::SetVersionForTesting(nullptr);
        win32::DestroyWindow(hWndMain);
        hWndMain = savedMain_;
        win32::ResetFileDialogs();
        win32::ResetFolderBrowser();
        win32::ResetMessageBoxes();
        elvast::toolbox::ResetStandardFileForTesting();
        elvast::toolbox::ClearDirectories();
    }
    // A default value under HKEY_CLASSES_ROOT (bytes as given, no terminator added).
    static void SetClass(const std::string& key, const std::string& bytes) {
        win32::HKey handle = nullptr;
        ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyClassesRoot, key.c_str(), &handle), 0u);
        // A null value name sets the key's default value. The size is the exact byte count, so a
        // test decides through its string whether a terminator is stored.
        ASSERT_EQ(win32::RegSetValueExA(handle, nullptr, 0, win32::kRegSz,
                                        reinterpret_cast<const uint8_t*>(bytes.data()),
                                        uint32_t(bytes.size())),
                  0u);
        win32::RegCloseKey(handle);
    }
    // With no dialog shown it returns an empty record, so a test fails on a comparison instead of
    // reading the end of an empty list.
    static win32::FileDialogCall LastCall() {
        const auto calls = win32::FileDialogCalls();
        return calls.empty() ? win32::FileDialogCall() : calls.back();
    }
    static void UseVersion(uint32_t platform, uint32_t major) {
        win32::OsVersionInfo version;
        version.platformId = platform;
        version.majorVersion = major;
        win32::SetVersionForTesting(&version);
        // The interface style is asked for once and then kept, so a new version has no effect
        // until this state is forgotten.
        elvast::toolbox::ResetStandardFileForTesting();
    }

    win32_test::RegistryFolder registry_;
    win32::Hwnd savedMain_ = 0;
    size_t blocks_ = 0;
};

TEST_F(StandardFileTest, EveryDialogLeavesItsFolderToTheNext) {
    SFReply reply{};
    // Nothing is queued, so this dialog is cancelled. Even so it leaves a folder behind, the empty
    // one, which the next dialog is then given.
    SFGetFile({}, nullptr, nullptr, 0, nullptr, nullptr, &reply);
    EXPECT_FALSE(LastCall().hasInitialDir) << "until a dialog ends the system chooses";
    EXPECT_EQ(reply.good, 0);

    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile("C:\\clips\\one.avi"));
    SFGetFile({}, nullptr, nullptr, 0, nullptr, nullptr, &reply);
    EXPECT_EQ(LastCall().initialDir, "") << "the first dialog was cancelled with an empty name";
    EXPECT_EQ(reply.good, 1);
    EXPECT_EQ(NameOf(reply.fName), "one.avi");
    // For this call vRefNum carries the directory number. SFPutFile and the custom replies put a
    // volume number there, and the custom replies keep the directory in parID.
    EXPECT_EQ(reply.vRefNum, GetDirectoryID("C:\\clips"));

    // A cancel can leave text in the name buffer, and the folder part of that text is remembered
    // although no file was chosen.
    win32::QueueFileDialogAnswer(FileDialogAnswer::CancelLeaving("D:\\typed\\in.mpg"));
    SFGetFile({}, nullptr, nullptr, 0, nullptr, nullptr, &reply);
    EXPECT_EQ(LastCall().initialDir, "C:\\clips");
    EXPECT_EQ(reply.good, 0);

    StandardFileReply custom{};
    CustomGetFile(nullptr, 0, nullptr, &custom, 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(LastCall().initialDir, "D:\\typed") << "the folder of the text left after a cancel";
    EXPECT_EQ(custom.sfGood, 0);

    // The save dialog takes a given folder over the remembered one, and its cancel remembers the
    // folder of the text left in its buffer (here the default name alone: no folder).
    EMUL_CustomPutFile(nullptr, P(Pascal("movie.mpg")), "E:\\given", &custom);
    EXPECT_EQ(LastCall().initialDir, "E:\\given");
    EMUL_CustomPutFile(nullptr, P(Pascal("movie.mpg")), nullptr, &custom);
    // An empty folder that was remembered is still passed on, unlike before the first dialog, when
    // no folder is passed at all.
    EXPECT_TRUE(LastCall().hasInitialDir);
    EXPECT_EQ(LastCall().initialDir, "");
}

TEST_F(StandardFileTest, GetFilterTexts) {
    SetClass(".avi", std::string("avifile\0", 8));
    SetClass("avifile", std::string("Video Clip\0", 11));
    struct Row {
        int16_t count;
        std::vector<std::string> types;
        std::map<std::string, std::pair<std::string, bool>> callback; // empty: none installed
        std::string filter;
        uint32_t index;
    };
    // A filter is a run of pairs, description then pattern, each ended by a NUL, with one more NUL
    // after the last pair. Because of the inner NULs each expected text needs its explicit length,
    // here 15 + 1 + 3 + 1 + 1 = 21.
    const std::string all("All Files (*.*)\0*.*\0\0", 21);
    // A count of zero or less ignores the types and offers all files with index 0. Without a
    // callback the description is the bare pattern, even where the registry has a text for it.
    // "Movie (AVI)" already has a parenthesis and gets no pattern added, while "  Clip" loses its
    // leading blanks and gains "(*.mov)". Answering true brings in "Video Clip" for .avi and
    // leaves .wav, which has no class, with its pattern alone.
    const Row rows[] = {
        {0, {".avi"}, {}, std::string("*.*\0*.*\0\0", 9), 0},
        {-1, {}, {}, std::string("*.*\0*.*\0\0", 9), 0},
        {1, {".avi"}, {}, std::string("(*.avi)\0*.avi\0", 14) + all, 1},
        {2,
         {".avi", ".mov"},
         {{".avi", {"Movie (AVI)", false}}, {".mov", {"  Clip", false}}},
         std::string("Movie (AVI)\0*.avi\0Clip (*.mov)\0*.mov\0", 37) + all,
         1},
        {2,
         {".avi", ".wav"},
         {{".avi", {"ignored", true}}, {".wav", {"", true}}},
         std::string("Video Clip (*.avi)\0*.avi\0(*.wav)\0*.wav\0", 39) + all,
         1},
        {1, {"TEXT"}, {}, std::string("(*TEXT)\0*TEXT\0", 14) + all, 1},
    };
    for (const Row& row : rows) {
        g_descriptions = row.callback;
        // A row with an empty map runs with no callback installed, which is a different case from
        // a callback that knows none of the extensions.
        EMUL_InstallExtToDescProc(row.callback.empty() ? nullptr : ScriptedDescription);
        const std::vector<OSType> types = Types(row.types);
        SFReply reply{};
        SFGetFile({}, P(Pascal("Open")), nullptr, row.count, types.data(), nullptr, &reply);
        const win32::FileDialogCall call = LastCall();
        EXPECT_EQ(call.filterBytes, row.filter) << row.count << " " << row.types.size();
        EXPECT_EQ(call.filterIndex, row.index);
        EXPECT_EQ(call.title, "Open");
        EXPECT_EQ(call.flags, 0x201804u | kExplorerHook);
        EXPECT_EQ(call.maxFile, 256u);
        EXPECT_EQ(call.owner, hWndMain);
    }
}

TEST_F(StandardFileTest, AddExtDescEntriesEndInTwoNuls) {
    char buffer[128];
    // The filler shows how far the calls write: the comparison below ends with one 'x' that must
    // have survived.
    std::memset(buffer, 'x', sizeof buffer);
    // The result points at the closing second NUL, where the next entry starts, so entries are
    // chained by passing it back in and each one overwrites the end mark of the last.
    char* at = AddExtDesc("Movie", "*.mpg", buffer);
    EXPECT_EQ(AddExtDesc("Ignored", "", at), at) << "an empty pattern writes nothing";
    EXPECT_EQ(*at, '\0');
    at = AddExtDesc("", "*.m2v", at);
    at = AddExtDesc(" Sound (wav)", "*.wav", at);
    // The three entries take 20, 14 and 18 bytes, so the pointer stands at 52. Adding 2 takes in
    // the closing NUL and the untouched byte behind it, 54 in all.
    EXPECT_EQ(std::string(buffer, size_t(at - buffer) + 2),
              std::string("Movie (*.mpg)\0*.mpg\0(*.m2v)\0*.m2v\0Sound (wav)\0*.wav\0\0x", 54));
}

// Each class key's default value names the next key. The lookup follows these names and gives the
// last one it could read, so ".avi" leads to "avifile", then to "Video Clip", which is no key and
// ends the chain.
TEST_F(StandardFileTest, DescriptionsAlongTheClassChain) {
    SetClass(".avi", std::string("avifile\0", 8));
    SetClass("avifile", std::string("Video Clip\0", 11));
    SetClass(".mpg", std::string("mpegfile", 8)); // no terminator stored
    SetClass("mpegfile", std::string("\0", 1));   // empty: the chain ends before it
    SetClass(".cyc", std::string("A\0", 2));
    SetClass("A", std::string("B\0", 2));
    SetClass("B", std::string("a\0", 2)); // back to A (names compare without case)
    SetClass(".lng", std::string("longfile\0", 9));
    SetClass("longfile", std::string(300, 'L')); // too long to read: the chain ends before it
    // Twenty keys, each naming the next. Reading k0 to k15 makes sixteen steps and gives "k16",
    // although k16 to k19 exist as well.
    for (int i = 0; i < 20; ++i) SetClass("k" + std::to_string(i), "k" + std::to_string(i + 1));
    struct Row {
        const char* extension;
        int32_t length;
        const char* description;
    };
    const Row rows[] = {
        {".avi", 256, "Video Clip"},
        {".avi", 5, "Vide"}, // cut to length - 1
        {".mpg", 256, "mpegfile"},
        {".none", 256, " "}, // nothing found: one blank
        {".cyc", 256, "a"},  // the cycle stops at the name met before
        {".lng", 256, "longfile"},
        {"k0", 256, "k16"}, // the sixteenth key's value; the chain goes no further
    };
    EMUL_InstallExtToDescProc(ScriptedDescription);
    for (const Row& row : rows) {
        // Answering true makes the registry's text replace the one from the callback, so seeing
        // the callback's words in a result would mean that the lookup did not run.
        g_descriptions = {{row.extension, {"from the callback", true}}};
        char description[256];
        std::memset(description, '?', sizeof description);
        EXPECT_EQ(GetFileDescByExt(row.extension, row.length, description), 1);
        EXPECT_STREQ(description, row.description) << row.extension << " " << row.length;
    }
    // The callback keeps its own text by answering false; without a callback the buffer is left.
    g_descriptions = {{".avi", {"Own", false}}};
    char description[256] = "caller's";
    EXPECT_EQ(GetFileDescByExt(".avi", 256, description), 1);
    EXPECT_STREQ(description, "Own");
    EMUL_InstallExtToDescProc(nullptr);
    // The call still answers 1 without a callback, so the result does not tell whether the buffer
    // was filled; it holds "Own" from the call before.
    EXPECT_EQ(GetFileDescByExt(".avi", 256, description), 1);
    EXPECT_STREQ(description, "Own");
    // No room for even a blank: nothing written.
    EMUL_InstallExtToDescProc(ScriptedDescription);
    g_descriptions = {{".avi", {"", true}}};
    // A blank and its terminator need two bytes and the length given is 1. Only the second byte is
    // checked, because the callback's empty text already puts a NUL in the first.
    char tiny[2] = {'q', 'q'};
    EXPECT_EQ(GetFileDescByExt(".avi", 1, tiny), 1);
    EXPECT_EQ(tiny[1], 'q');
}

TEST_F(StandardFileTest, SavePatternFromTheLastDot) {
    struct Row {
        const char* name;
        const char* pattern; // "" no filter and no default extension
    };
    // The rows fit one rule: the extension is the run of letters after the last dot that has a
    // letter right behind it. So "clip.mpeg2" stops before the digit, "two.dots.." skips its
    // trailing dots, and "a.-x" has no extension.
    const Row rows[] = {
        {"movie.mpg", "*.mpg"}, {"a.b.mov", "*.mov"},  {"clip.mpeg2", "*.mpeg"},
        {"x.mp-3", "*.mp"},     {"v1.0.tar", "*.tar"}, {"ends.", ""},
        {"nodot", ""},          {"a.-x", ""},          {"two.dots..", "*.dots"},
        {".a", "*.a"},
    };
    for (const Row& row : rows) {
        StandardFileReply reply{};
        EMUL_CustomPutFile(P(Pascal("Save as")), P(Pascal(row.name)), nullptr, &reply);
        const win32::FileDialogCall call = LastCall();
        EXPECT_TRUE(call.save);
        // The user is offered the name as given; the cut-down extension goes only into the filter
        // and the default extension.
        EXPECT_EQ(call.initialFile, row.name);
        EXPECT_EQ(call.flags, 0x200006u | kExplorerHook);
        EXPECT_EQ(call.title, "Save as");
        const std::string pattern = row.pattern;
        EXPECT_EQ(call.hasFilter, !pattern.empty()) << row.name;
        EXPECT_EQ(call.hasDefExt, !pattern.empty()) << row.name;
        if (pattern.empty()) continue;
        EXPECT_EQ(call.filterBytes, "(" + pattern + ")" + '\0' + pattern + '\0' + '\0') << row.name;
        // The default extension is passed without the leading "*.".
        EXPECT_EQ(call.defExt, pattern.substr(2));
        EXPECT_EQ(call.filterIndex, 1u);
    }
}

TEST_F(StandardFileTest, SaveAnswersAndTheRetryAfterAFailure) {
    EMUL_InstallExtToDescProc(ScriptedDescription);
    g_descriptions = {{".mpg", {"MPEG movie", false}}};
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile("F:\\out\\film.mpg"));
    SFReply old{};
    // Filling the reply with 0x55 proves that the zeros in copy, fType and version below were
    // written by the call.
    std::memset(&old, 0x55, sizeof old);
    SFPutFile({}, P(Pascal("Save")), P(Pascal("film.mpg")), nullptr, &old);
    EXPECT_EQ(LastCall().filterBytes, std::string("MPEG movie (*.mpg)\0*.mpg\0\0", 26));
    EXPECT_EQ(old.good, 1);
    EXPECT_EQ(old.copy, 0);
    EXPECT_EQ(old.fType, 0u);
    // Volumes are numbered in the order they are first met: F: is 1 here, and G: becomes 2 further
    // down.
    EXPECT_EQ(old.vRefNum, 1) << "the first volume";
    EXPECT_EQ(old.version, 0);
    EXPECT_EQ(NameOf(old.fName), "film.mpg");

    // A failed dialog is shown again with the pattern as its name; a second volume gets number 2.
    win32::QueueFileDialogAnswer(FileDialogAnswer::Fail(win32::kCdErrInitialization));
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile("G:\\a\\b\\take.mpg"));
    StandardFileReply reply{};
    CustomPutFile(nullptr, P(Pascal("take.mpg")), &reply, 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr);
    auto calls = win32::FileDialogCalls();
    // One dialog from SFPutFile and two from the retried call.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].initialFile, "*.mpg");
    // The failed attempt does not disturb the remembered folder, which still comes from the first
    // save.
    EXPECT_EQ(calls[2].initialDir, "F:\\out");
    EXPECT_EQ(reply.sfGood, 1);
    EXPECT_EQ(reply.sfFile.vRefNum, 2);
    EXPECT_EQ(int32_t{reply.sfFile.parID}, GetDirectoryID("G:\\a\\b"));
    EXPECT_EQ(NameOf(reply.sfFile.name), "take.mpg");

    // A plain cancel is not retried.
    reply.sfGood = 7;
    EMUL_CustomPutFile(nullptr, P(Pascal("take.mpg")), nullptr, &reply);
    EXPECT_EQ(win32::FileDialogCalls().size(), 4u);
    EXPECT_EQ(reply.sfGood, 0);
}

TEST_F(StandardFileTest, OneFileFromTheCustomGet) {
    StandardFileReply reply{};
    // Neither field is set by the call. Filling them beforehand shows that the caller's values
    // come through a successful selection.
    reply.sfReplacing = 9;
    reply.sfType = 0x41424344;
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile("\\\\srv\\share\\media\\one.wav"));
    int callerData = 0;
    CustomGetFile(nullptr, 1, Types({".wav"}).data(), &reply, 0, {}, nullptr, nullptr, nullptr, nullptr,
                  &callerData);
    const win32::FileDialogCall call = LastCall();
    EXPECT_EQ(call.flags, 0x281824u);
    EXPECT_EQ(call.maxFile, 8192u);
    // The caller's data pointer travels unchanged into the dialog's record.
    EXPECT_EQ(call.custData, reinterpret_cast<intptr_t>(&callerData));
    EXPECT_EQ(call.title, "");
    EXPECT_TRUE(call.templateName.empty());
    EXPECT_EQ(call.instance, hResInst);
    EXPECT_EQ(reply.sfGood, 1);
    EXPECT_EQ(reply.sfReplacing, 9) << "written back unchanged";
    EXPECT_EQ(reply.sfType, 0x41424344u);
    EXPECT_EQ(reply.sfFile.vRefNum, 1);
    // On a network path too, the folder is everything before the last backslash.
    EXPECT_EQ(int32_t{reply.sfFile.parID}, GetDirectoryID("\\\\srv\\share\\media"));
    EXPECT_EQ(NameOf(reply.sfFile.name), "one.wav");
}

TEST_F(StandardFileTest, ThreeFilesGiveGoodThreeAndTheCallersList) {
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFiles("C:\\dir", {"a", "b", "c"}));
    StandardFileReply reply{};
    CustomGetFile(nullptr, 0, nullptr, &reply, 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The 3 marks a list of files and is not a count: the selection of 700 names further down
    // gives 3 as well. Callers must look for it before they read the name field as text.
    EXPECT_EQ(reply.sfGood, 3);
    EXPECT_EQ(reply.sfFile.vRefNum, 1);
    EXPECT_EQ(int32_t{reply.sfFile.parID}, GetDirectoryID("C:\\dir")) << "the parent of folder + \"\\File\"";
    char* list = nullptr;
    // The name field is an array of bytes that now holds a pointer instead of a Pascal string, so
    // the address is copied out byte for byte.
    std::memcpy(&list, reply.sfFile.name, sizeof list); // the whole 8-byte address
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(win32::GlobalSize(list), 8192u);
    // The list is the folder, then each name, each ended by a NUL, with one more NUL closing the
    // whole.
    EXPECT_EQ(std::string(list, 14), std::string("C:\\dir\0a\0b\0c\0\0", 14));
    EXPECT_EQ(win32::GlobalFree(list), nullptr) << "the caller frees it as a global block";
    // This dialog is cancelled; it runs only so that the folder it was given can be read.
    CustomGetFile(nullptr, 0, nullptr, &reply, 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(LastCall().initialDir, "C:\\dir") << "the folder itself is remembered";
}

// An old-style dialog lists several names after the folder, separated by blanks; the file filter
// routine has asked for several.
Boolean AllowSeveral(win32::OpenFileName* record) {
    // The bit is added to the flags already built, so the others stay as they were; the test below
    // finds both in the recorded call.
    record->flags |= win32::kOfnAllowMultiSelect;
    return 1;
}

TEST_F(StandardFileTest, TemplatesAndOldStyleSeveralFiles) {
    StandardFileReply reply{};
    CustomGetFile(nullptr, 0, nullptr, &reply, 128, {}, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The same dialog number 128 selects this template with the Explorer interface and a different
    // one in the old style below.
    EXPECT_EQ(LastCall().templateName, "IDD_SEQEXT");
    EXPECT_EQ(LastCall().flags, 0x281864u);

    // Windows NT 3 has no Explorer interface, so the calls from here on take the old-style path.
    UseVersion(win32::kVerPlatformWin32NT, 3);
    FileDialogAnswer answer;
    answer.kind = FileDialogAnswer::Kind::Choose;
    // The bytes are laid out by hand because here the folder and the names are separated by blanks
    // and only the end has a NUL.
    answer.bytes = std::string("C:\\old a.txt b.txt c.txt\0", 25);
    win32::QueueFileDialogAnswer(answer);
    CustomGetFile(AllowSeveral, 2, Types({".txt", ".doc"}).data(), &reply, 128, {}, nullptr, nullptr, nullptr,
                  nullptr, nullptr);
    const win32::FileDialogCall call = LastCall();
    EXPECT_EQ(call.templateName, "IDD_JMOPENFILE");
    EXPECT_EQ(call.flags, 0x201864u | win32::kOfnAllowMultiSelect);
    EXPECT_FALSE(call.hasFilter) << "the routine builds its own";
    EXPECT_EQ(reply.sfGood, 3);
    EXPECT_EQ(int32_t{reply.sfFile.parID}, GetDirectoryID("C:\\old"));
    char* list = nullptr;
    std::memcpy(&list, reply.sfFile.name, sizeof list);
    ASSERT_NE(list, nullptr);
    // The caller gets the same layout in both styles: the blanks have become NULs and the list has
    // its second closing NUL.
    EXPECT_EQ(std::string(list, 26), std::string("C:\\old\0a.txt\0b.txt\0c.txt\0\0", 26));
    win32::GlobalFree(list);

    // Without several names asked for, a blank is part of the one name.
    win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile("C:\\old\\my clip.txt"));
    CustomGetFile(nullptr, 0, nullptr, &reply, 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(LastCall().flags, 0x201824u);
    EXPECT_EQ(reply.sfGood, 1);
    EXPECT_EQ(NameOf(reply.sfFile.name), "my clip.txt");
}

TEST_F(StandardFileTest, TooSmallBufferTellsTheUserAndRetries) {
    std::vector<std::string> names;
    // Each name takes 12 characters and a NUL, so 700 of them need 9100 bytes, more than the first
    // buffer of 8192.
    for (int i = 0; i < 700; ++i) names.push_back("take" + std::to_string(1000 + i) + ".mpg");
    const FileDialogAnswer many = FileDialogAnswer::ChooseFiles("C:\\shoot", names);
    ASSERT_GT(many.bytes.size(), 8192u);
    // The same selection is queued twice: the first attempt does not fit, and the second meets the
    // enlarged buffer.
    win32::QueueFileDialogAnswer(many);
    win32::QueueFileDialogAnswer(many);
    StandardFileReply reply{};
    CustomGetFile(nullptr, 0, nullptr, &reply, 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr);
    const auto boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, hWndMain);
    EXPECT_EQ(boxes[0].style, win32::kMbIconInformation);
    EXPECT_EQ(boxes[0].caption, "Tondrel Error");
    EXPECT_EQ(boxes[0].text,
              "Tondrel allocated more memory to support a large file selection.  Please retry import.");
    const auto calls = win32::FileDialogCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_GT(calls[1].maxFile, 8192u);
    EXPECT_EQ(reply.sfGood, 3);
    char* list = nullptr;
    std::memcpy(&list, reply.sfFile.name, sizeof list);
    ASSERT_NE(list, nullptr);
    // The full length is compared, so a list cut off at the old buffer size would fail.
    EXPECT_EQ(std::string(list, many.bytes.size()), many.bytes);
    win32::GlobalFree(list);
}

TEST_F(StandardFileTest, NamesThatDoNotFitTheReplyAreNotChosen) {
    // The longest name a reply accepts is 63 characters; one more and the file counts as not
    // chosen.
    const std::string fits(63, 'n');
    const std::string over(64, 'n');
    // Its last part is only 20 characters long, yet all three calls refuse it, even CustomGetFile,
    // whose buffer takes 8192 bytes. The length of the whole path has a limit as well.
    const std::string deep = "C:\\" + std::string(250, 'd') + "\\" + std::string(20, 'f'); // 274 characters
    struct Row {
        std::string path;
        uint8_t good;
    };
    const Row rows[] = {{"C:\\f\\" + fits, 1}, {"C:\\f\\" + over, 0}, {deep, 0}};
    for (const Row& row : rows) {
        SFReply old{};
        win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile(row.path));
        SFGetFile({}, nullptr, nullptr, 0, nullptr, nullptr, &old);
        EXPECT_EQ(old.good, row.good) << row.path.size();
        StandardFileReply reply{};
        win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile(row.path));
        CustomGetFile(nullptr, 0, nullptr, &reply, 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(reply.sfGood, row.good) << row.path.size();
        win32::QueueFileDialogAnswer(FileDialogAnswer::ChooseFile(row.path));
        EMUL_CustomPutFile(nullptr, P(Pascal("x.mpg")), nullptr, &reply);
        EXPECT_EQ(reply.sfGood, row.good) << row.path.size();
        if (row.good) {
            // The reply was last written by EMUL_CustomPutFile, so this checks the name from the
            // save dialog.
            EXPECT_EQ(NameOf(reply.sfFile.name), fits);
        }
    }
}

TEST_F(StandardFileTest, CatExt) {
    struct Row {
        const char* name;
        const char* extension;
        int32_t length;
        Boolean quiet;
        Boolean result;
        const char* after;
        bool box;
    };
    // The length counts the terminator: "clip" and ".mpg" need 9, so 9 succeeds and 8 fails. A
    // name that already ends in the extension, in either case, is left alone and counts as
    // success. In the last row "a.mpg" would need 5 + 4 + 1 = 10, so it fails although nothing had
    // to be added. The quiet flag suppresses only the message, not the failure.
    const Row rows[] = {
        {"clip", ".mpg", 16, 0, 1, "clip.mpg", false}, {"clip.MPG", ".mpg", 16, 0, 1, "clip.MPG", false},
        {"g", ".mpg", 16, 0, 1, "g.mpg", false},       {"clip", ".mpg", 9, 0, 1, "clip.mpg", false},
        {"clip", ".mpg", 8, 0, 0, "clip", true},       {"clip", ".mpg", 8, 1, 0, "clip", false},
        {"a.mpg", ".mpg", 9, 1, 0, "a.mpg", false}, // the room is checked first
    };
    for (const Row& row : rows) {
        // The recorded boxes pile up from call to call, so each row starts with none.
        win32::ResetMessageBoxes();
        char name[32] = {};
        std::strcpy(name, row.name);
        EXPECT_EQ(CatExt(row.extension, row.length, row.quiet, name), row.result) << row.name << row.length;
        EXPECT_STREQ(name, row.after);
        const auto boxes = win32::MessageBoxCalls();
        ASSERT_EQ(boxes.size(), row.box ? 1u : 0u);
        if (!row.box) continue;
        EXPECT_EQ(boxes[0].owner, hWndMain);
        EXPECT_EQ(boxes[0].style, win32::kMbIconStop);
        EXPECT_EQ(boxes[0].caption, "Tondrel Error");
        EXPECT_EQ(boxes[0].text, "Could not append file extension to filename.");
    }
}

TEST_F(StandardFileTest, ExplorerInterfaceByVersionAskedOnce) {
    struct Row {
        uint32_t platform;
        uint32_t major;
        Boolean explorer;
    };
    // The answer depends on platform and version together: Windows 95 has the Explorer interface
    // at version 4, NT only from version 4 on, and Win32s does not have it.
    const Row rows[] = {{win32::kVerPlatformWin32Windows, 4, 1},
                        {win32::kVerPlatformWin32NT, 3, 0},
                        {win32::kVerPlatformWin32NT, 4, 1},
                        {win32::kVerPlatformWin32NT, 5, 1},
                        {win32::kVerPlatformWin32s, 3, 0}};
    for (const Row& row : rows) {
        UseVersion(row.platform, row.major);
        EXPECT_EQ(is95Interface(), row.explorer) << row.platform << "." << row.major;
    }
    UseVersion(win32::kVerPlatformWin32Windows, 4);
    EXPECT_EQ(is95Interface(), 1);
    win32::OsVersionInfo nt3;
    nt3.platformId = win32::kVerPlatformWin32NT;
    nt3.majorVersion = 3;
    // Set directly and not through UseVersion, which would also forget the kept answer and so
    // defeat the check.
    win32::SetVersionForTesting(&nt3);
    EXPECT_EQ(is95Interface(), 1) << "the first answer is kept";
}

TEST_F(StandardFileTest, CentringHookAndCenterWindow) {
    win32::Rect desktop{};
    ASSERT_TRUE(win32::GetWindowRect(win32::GetDesktopWindow(), &desktop));
    const win32::Hwnd window =
        win32::CreateWindowExA(0, "static", "w", win32::kWsVisible, 5, 7, 201, 101, 0, 0, nullptr, nullptr);
    EMUL_CenterWindow(window, 12345, 1);
    win32::Rect place{};
    ASSERT_TRUE(win32::GetWindowRect(window, &place));
    EXPECT_EQ(place.left, (desktop.left + desktop.right) / 2 - 100);
    EXPECT_EQ(place.top, (desktop.top + desktop.bottom) / 2 - 50);
    EXPECT_EQ(place.right - place.left, 201);
    EXPECT_EQ(place.bottom - place.top, 101);
    win32::DestroyWindow(window);

    // The dialog is centred at its first redraw switch after set-up, whatever it does later.
    FileDialogAnswer answer = FileDialogAnswer::Cancel();
    // Redraw is switched off and on again, as during a dialog's set-up, and the recorded rectangle
    // below shows where the dialog ended up.
    answer.hookMessages = {win32::HookMessage::Redraw(false), win32::HookMessage::Redraw(true)};
    win32::QueueFileDialogAnswer(answer);
    SFReply reply{};
    SFGetFile({}, nullptr, nullptr, 0, nullptr, nullptr, &reply);
    const win32::Rect dialog = LastCall().dialogRect;
    const int32_t width = dialog.right - dialog.left;
    const int32_t height = dialog.bottom - dialog.top;
    EXPECT_EQ(dialog.left, (desktop.left + desktop.right) / 2 - width / 2);
    EXPECT_EQ(dialog.top, (desktop.top + desktop.bottom) / 2 - height / 2);
}

TEST_F(StandardFileTest, GetFolder) {
    win32::QueueFolderBrowserAnswer(win32::FolderBrowserAnswer::Choose("D:\\work\\clips"));
    char path[260] = "untouched";
    EXPECT_EQ(EMUL_GetFolder("Pick a folder", "D:\\work", path), 1);
    EXPECT_STREQ(path, "D:\\work\\clips");
    auto calls = win32::FolderBrowserCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].owner, hWndMain);
    EXPECT_EQ(calls[0].title, "Pick a folder");
    EXPECT_EQ(calls[0].flags, 9u);
    // The starting folder is handed to the browser as its selection; with a null folder no
    // selection is made, as the second call shows.
    EXPECT_EQ(calls[0].selections, std::vector<std::string>{"D:\\work"});
    win32::Rect desktop{};
    ASSERT_TRUE(win32::GetWindowRect(win32::GetDesktopWindow(), &desktop));
    const win32::Rect place = calls[0].place;
    EXPECT_EQ(place.left, (desktop.left + desktop.right) / 2 - (place.right - place.left) / 2) << "centred";
    EXPECT_EQ(place.top, (desktop.top + desktop.bottom) / 2 - (place.bottom - place.top) / 2);
    // The browser's answer is an item list that has to be released after the path is read, and
    // also when no path can be read from it, as checked again at the end.
    EXPECT_EQ(win32::LiveItemIdLists(), 0);

    // Put back so that the next two calls, which both answer 0, can be seen to leave the caller's
    // buffer alone.
    std::strcpy(path, "untouched");
    EXPECT_EQ(EMUL_GetFolder("t", nullptr, path), 0) << "cancelled";
    win32::QueueFolderBrowserAnswer(win32::FolderBrowserAnswer::ChooseUnreadable());
    EXPECT_EQ(EMUL_GetFolder("t", nullptr, path), 0) << "no file-system path";
    EXPECT_STREQ(path, "untouched");
    EXPECT_EQ(win32::LiveItemIdLists(), 0);
    calls = win32::FolderBrowserCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[1].selections.empty());
}

} // namespace
