// Tests of the second exporter interface's framework: ZPIExecute's dispatch over the module, its entry
// and an exporter object, the host hooks, and the message and file-dialog functions.
#include "media/exporters/zpi/ExporterModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Modules.h"
#include "outside/win32/Resources.h"

namespace {

using namespace zpi;

// The module builds the exporter itself and hands the test only a handle, so the object reports
// through this global. Each test starts it at zero, so a count of 1 means exactly one virtual call
// or destruction in that test.
struct Counts {
    int pages = 0;
    int writes = 0;
    int destroyed = 0;
};
Counts g_counts;

// A minimal exporter with no output of its own. Its overrides only count, which lets a test tell a
// command that reached the object from one the framework answered by itself.
class TestExporter final : public ZPIExporter {
public:
    using ZPIExporter::ZPIExporter;
    ~TestExporter() override { ++g_counts.destroyed; }

private:
    // Returns 0 on purpose: the dispatch test puts 0x77 in the request's page beforehand, so a 0
    // there afterwards proves that this result was stored.
    win32::Hwnd CreateSettingsPage(win32::Hwnd) override {
        ++g_counts.pages;
        return 0;
    }
    // Ignores the request and never calls its callbacks, so an export succeeds here whatever Video
    // and Audio would deliver.
    int32_t WriteOutput(const ZPIExportRequest&) override {
        ++g_counts.writes;
        return kZpiOk;
    }
};

// A plain function, because the entry holds its address as its factory. The new object belongs to
// whoever holds the handle: the tests end it with ZPICmd_Release and then see the destructor
// counted.
ZPIExporter* MakeTestExporter(ZPIExporterModule& module) {
    return new TestExporter(module);
}

// Sets only the factory and leaves the other members at their defaults. The entry values and
// strings expected further down therefore rest on those defaults.
ZPIEntry TestEntry() {
    ZPIEntry entry;
    entry.create = &MakeTestExporter;
    return entry;
}

// The handle picks the target: 0 is the module, small numbers are entries counted from 1, and an
// exporter object is addressed by its own pointer. What a and b mean depends on the command.
int32_t Call(uintptr_t handle, uint32_t command, uintptr_t a, void* b) {
    return Execute(handle, command, a, b);
}

// Video and Audio exist to give a request two non-null callbacks; the tests clear one at a time to
// see the export refused.
int32_t Video(intptr_t, ZPIFrameRecord*) {
    return 0;
}
int32_t Audio(intptr_t, ZPIAudioRecord*) {
    return 0;
}

// The host's side of the hooks, recording what they are given.
struct HostHooks {
    // Codes put to hook A, in order, whether or not it offered a service. This shows when the
    // module asks, not just what it got.
    std::vector<int32_t> asked;
    std::vector<std::string> boxes;
    std::vector<std::string> filters;
    int captionCalls = 0;
    int ownerCalls = 0;
    std::string caption = "Host Export";
    win32::Hwnd owner = 0;
};
HostHooks g_host;

// Answers Yes without queueing anything, so an Ask that returns true with no new standard box must
// have come through here.
int32_t HostBox(win32::Hwnd, const char* text, uint32_t) {
    g_host.boxes.push_back(text);
    return win32::kIdYes;
}
int32_t HostFileDialog(win32::Hwnd, char* path, int32_t, const char*, const char* filter, const char*,
                       uint32_t*) {
    std::string list;
    // The filter is a run of NUL-terminated strings closed by an empty one. For "AVI
    // File\0*.AVI\0\0" the pointer moves 9 bytes, then 6, then meets the closing NUL, giving "AVI
    // File|*.AVI|". Without that second NUL the loop would run past the end.
    for (const char* at = filter; *at != '\0'; at += std::strlen(at) + 1) list += std::string(at) + "|";
    g_host.filters.push_back(list);
    std::strcpy(path, "/tmp/x.avi");
    return 1;
}
// Hands out services as untyped pointers, so HostBox and HostFileDialog must keep exactly the
// signatures that the module casts them back to. Any other code gets nullptr, meaning no such
// service.
void* HookA(int32_t code) {
    g_host.asked.push_back(code);
    if (code == kZpiHookMessageBox) return reinterpret_cast<void*>(&HostBox);
    if (code == kZpiHookFileDialog) return reinterpret_cast<void*>(&HostFileDialog);
    return nullptr;
}
// Records the question and declines it, which makes the module fall back to the standard box while
// still showing that it asked first.
void* NoServices(int32_t code) {
    g_host.asked.push_back(code);
    return nullptr;
}
// Serves two questions. The owner is returned directly as a window handle. Everything else counts
// as the caption, which takes two calls: one with a null buffer for the length, then one to fetch
// the text.
intptr_t HookB(int32_t what, char* buffer, int32_t size) {
    if (what == kZpiWhatOwner) {
        ++g_host.ownerCalls;
        return g_host.owner;
    }
    ++g_host.captionCalls;
    // The length excludes the terminator: "Host Export" gives 11. A caller needs room for 12
    // bytes, since strncpy adds no NUL when the size is 11 or less.
    if (buffer == nullptr) return static_cast<intptr_t>(g_host.caption.size());
    std::strncpy(buffer, g_host.caption.c_str(), static_cast<size_t>(size));
    return static_cast<intptr_t>(g_host.caption.size());
}

class ZpiExecuteTest : public testing::Test {
protected:
    // The counters, the host record and the message box log outlive a test, so they are cleared
    // here. The checks on exact call counts depend on it.
    void SetUp() override {
        g_counts = {};
        g_host = {};
        win32::ResetMessageBoxes();
    }
    void TearDown() override { win32::ResetMessageBoxes(); }

    // A new exporter object of the module's entry 1.
    uintptr_t Create() {
        // The command writes the new handle through its last argument. The check is an EXPECT
        // because a googletest ASSERT cannot be used in a function that returns a value; on
        // failure the handle stays 0, which addresses the module.
        uintptr_t handle = 0;
        EXPECT_EQ(Call(1, ZPICmd_CreateExporter, 0, &handle), kZpiOk);
        return handle;
    }
    // A 720x480 description at 30000/1001, about 29.97 frames per second. The size must be filled
    // in because SetOutput refuses a record that states too few bytes; frames may be 0 to test an
    // empty export.
    static ZPIOutputRecord Ntsc(int32_t frames) {
        ZPIOutputRecord record;
        record.size = sizeof record;
        record.desc.width = 720;
        record.desc.height = 480;
        record.desc.frameCount = frames;
        record.desc.timeScale = 30000;
        record.desc.frameDuration = 1001;
        return record;
    }
};

TEST_F(ZpiExecuteTest, EveryCallBeforeTheModuleExistsAnswersTwo) {
    // Modules in the other tests are locals, so none may still be registered here. If one were,
    // every answer below would mean something else.
    ASSERT_EQ(ZPIExporterModule::Current(), nullptr);
    ZPIModuleInfo info;
    info.size = sizeof info;
    // Covers module, entry and object handles, 16 combinations in all. 0x100000 points to no
    // exporter, so the missing module has to be noticed before the handle is treated as an object.
    for (const uintptr_t handle : {uintptr_t{0}, uintptr_t{1}, uintptr_t{2}, uintptr_t{0x100000}})
        for (const uint32_t command :
             {ZPICmd_GetModuleInfo, ZPICmd_GetEntryInfo, ZPICmd_CreateExporter, 0x999u})
            EXPECT_EQ(Call(handle, command, 0, &info), kZpiFailed) << handle << " " << command;
    {
        // Construction registers the module as the current one, and leaving this block withdraws
        // it. The call after the block shows that the early answer returns.
        ZPIExporterModule module(nullptr, 0, TestEntry());
        EXPECT_EQ(ZPIExporterModule::Current(), &module);
    }
    EXPECT_EQ(Call(0, ZPICmd_GetModuleInfo, 0, &info), kZpiFailed);
}

TEST_F(ZpiExecuteTest, DispatchAnswersTheTablesCodes) {
    ZPIExporterModule module(nullptr, 0, TestEntry());
    ZPIModuleInfo small;
    // One byte under the 16 that the last GetModuleInfo call of this test passes with, so the pair
    // pins the limit from both sides.
    small.size = 15;
    ZPIEntryInfo entryInfo;
    entryInfo.size = sizeof entryInfo;
    ZPIEntryInfo entrySmall;
    entrySmall.size = 27;
    // Starts with all bits set, so that the zero written by ZPICmd_StoreZero can be seen.
    uint32_t variable = 0xFFFFFFFF;
    // Must be created before the table, which holds the handle by value, and released only after
    // the last row has used it.
    const uintptr_t object = Create();
    ZPISettingsRequest settings{sizeof(ZPISettingsRequest), 5, 0x77};
    struct Row {
        uintptr_t handle;
        uint32_t command;
        uintptr_t a;
        void* b;
        int32_t answer;
    };
    // The rows run in order against one module and one object. For the info commands a null record
    // and a short one get different answers. Handles 2 and 65535 fail as entries even with
    // commands that entry 1 accepts, and 0x101 sent to an object is simply not handled.
    const Row rows[] = {
        {0, ZPICmd_GetModuleInfo, 0, nullptr, kZpiMissing},
        {0, ZPICmd_GetModuleInfo, 0, &small, kZpiTooSmall},
        {0, ZPICmd_Initialize, 0, nullptr, kZpiOk},
        {0, ZPICmd_Terminate, 0, nullptr, kZpiOk},
        {0, 4, 0, nullptr, kZpiNotHandled},
        {1, ZPICmd_GetEntryInfo, 0, nullptr, kZpiMissing},
        {1, ZPICmd_GetEntryInfo, 0, &entrySmall, kZpiTooSmall},
        {1, ZPICmd_GetEntryInfo, 0, &entryInfo, kZpiOk},
        {1, ZPICmd_EntryHook, 0, nullptr, kZpiOk},
        {1, ZPICmd_CreateExporter, 0, nullptr, kZpiFailed},
        {1, 0x103, 0, nullptr, kZpiNotHandled},
        {2, ZPICmd_EntryHook, 0, nullptr, kZpiNoEntry},
        {65535, ZPICmd_GetEntryInfo, 0, &entryInfo, kZpiNoEntry},
        {object, ZPICmd_StoreZero, 0, &variable, kZpiOk},
        {object, ZPICmd_Answer203, 0, nullptr, kZpiNotHandled},
        {object, ZPICmd_Answer204, 0, nullptr, kZpiNotHandled},
        {object, ZPICmd_Answer10004, 0, nullptr, kZpiNotHandled},
        {object, ZPICmd_ShowSettings, 1, &settings, kZpiNotHandled},
        {object, 0x10008, 0, nullptr, kZpiNotHandled},
        {object, 0x101, 0, nullptr, kZpiNotHandled},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Call(row.handle, row.command, row.a, row.b), row.answer)
            << "handle " << row.handle << " command 0x" << std::hex << row.command;
    // Nothing written into the short records; the full ones filled; no page for a declined ShowSettings.
    EXPECT_EQ(small.word1, 0);
    EXPECT_EQ(small.moduleValue, 0u);
    EXPECT_EQ(entrySmall.values[0], 0u);
    const uint32_t values[] = {0x00010001, 0, 0x00010001, 1, 0};
    EXPECT_EQ(std::memcmp(entryInfo.values, values, sizeof values), 0);
    EXPECT_EQ(variable, 0u);
    EXPECT_EQ(g_counts.pages, 0);
    EXPECT_EQ(settings.page, 0x77u);
    // Same object and same record as in the table, but the third argument is 0 instead of 1. That
    // alone decides whether the page is created.
    EXPECT_EQ(Call(object, ZPICmd_ShowSettings, 0, &settings), kZpiOk);
    EXPECT_EQ(g_counts.pages, 1);
    EXPECT_EQ(settings.page, 0u);

    ZPIModuleInfo info;
    info.size = 16;
    ASSERT_EQ(Call(0, ZPICmd_GetModuleInfo, 0, &info), kZpiOk);
    EXPECT_EQ(info.word1, 2);
    EXPECT_EQ(info.word2, 2);
    EXPECT_EQ(info.value, 1u);
    EXPECT_EQ(info.moduleValue, 0u);
    // Release runs the destructor, so the handle is dead from here on and must not be passed
    // again.
    EXPECT_EQ(Call(object, ZPICmd_Release, 0, nullptr), kZpiOk);
    EXPECT_EQ(g_counts.destroyed, 1);
}

// Walks one exporter through its states: export is refused until an output is accepted, and an
// output is accepted once. Refused calls must change nothing, or the later steps would fail.
TEST_F(ZpiExecuteTest, OutputOnceExportAfterItBothCallbacksRequired) {
    ZPIExporterModule module(nullptr, 0, TestEntry());
    const uintptr_t object = Create();
    ZPIExportRequest request{sizeof(ZPIExportRequest), 0, 0, &Video, &Audio};
    ZPIExportRequest noAudio = request;
    noAudio.audio = nullptr;
    ZPIExportRequest noVideo = request;
    noVideo.video = nullptr;
    ZPIExportRequest shortRequest = request;
    shortRequest.size = sizeof(ZPIExportRequest) - 1;
    ZPIOutputRecord output = Ntsc(10);
    ZPIOutputRecord shortOutput = output;
    shortOutput.size = 83;

    EXPECT_EQ(Call(object, ZPICmd_Export, 0, &request), kZpiWrongState);
    EXPECT_EQ(Call(object, ZPICmd_SetOutput, 0, nullptr), kZpiMissing);
    EXPECT_EQ(Call(object, ZPICmd_SetOutput, 0, &shortOutput), kZpiTooSmall);
    // The two refused records have left the output unset, which is why the next SetOutput can
    // still succeed. The cast works because an object handle is the exporter's address.
    EXPECT_FALSE(reinterpret_cast<ZPIExporter*>(object)->OutputSet());
    EXPECT_EQ(Call(object, ZPICmd_SetOutput, 0, &output), kZpiOk);
    EXPECT_EQ(Call(object, ZPICmd_SetOutput, 0, &output), kZpiWrongState);
    EXPECT_EQ(Call(object, ZPICmd_Export, 0, nullptr), kZpiMissing);
    EXPECT_EQ(Call(object, ZPICmd_Export, 0, &noAudio), kZpiMissing);
    EXPECT_EQ(Call(object, ZPICmd_Export, 0, &noVideo), kZpiMissing);
    EXPECT_EQ(Call(object, ZPICmd_Export, 0, &shortRequest), kZpiTooSmall);
    // None of the refused exports reached WriteOutput, so the single write counted after the next
    // call belongs to the valid request alone.
    EXPECT_EQ(g_counts.writes, 0);
    EXPECT_EQ(Call(object, ZPICmd_Export, 0, &request), kZpiOk);
    EXPECT_EQ(g_counts.writes, 1);
    EXPECT_EQ(reinterpret_cast<ZPIExporter*>(object)->Output().timeScale, 30000);
    EXPECT_EQ(Call(object, ZPICmd_Release, 0, nullptr), kZpiOk);

    // A description of 0 frames exports nothing and answers 0 at once.
    const uintptr_t empty = Create();
    // The request is the complete one that was accepted above, so the frame count is the only
    // difference. The write count staying at 1 shows that WriteOutput was skipped.
    ZPIOutputRecord none = Ntsc(0);
    ASSERT_EQ(Call(empty, ZPICmd_SetOutput, 0, &none), kZpiOk);
    EXPECT_EQ(Call(empty, ZPICmd_Export, 0, &request), kZpiOk);
    EXPECT_EQ(g_counts.writes, 1);
    EXPECT_EQ(Call(empty, ZPICmd_Release, 0, nullptr), kZpiOk);
}

TEST_F(ZpiExecuteTest, EntryStringsAreCutToTheCallersCapacities) {
    ZPIExporterModule module(nullptr, 0, TestEntry());
    // Capacities include the terminator: 6 bytes hold "Micro" and its NUL, and 9 hold "Microsof"
    // and its NUL. The 64 bytes of kind are ample, so that string arrives whole.
    char name[6], kind[64], description[9];
    // Filling with 'x' ensures that a missing terminator shows up as a wrong string instead of
    // being hidden by a zero byte already there.
    std::memset(name, 'x', sizeof name);
    std::memset(description, 'x', sizeof description);
    ZPIEntryStrings strings{sizeof name, name, sizeof kind, kind, sizeof description, description};
    ASSERT_EQ(Call(1, ZPICmd_GetEntryStrings, 0, &strings), kZpiOk);
    EXPECT_STREQ(name, "Micro");
    EXPECT_STREQ(kind, "Exporter");
    EXPECT_STREQ(description, "Microsof");
}

TEST_F(ZpiExecuteTest, HooksRedirectMessagesAndFileDialogsCaptionTakenOnce) {
    ZPIExporterModule module(nullptr, 0, TestEntry());
    // Without hooks: the standard box, no owner, empty caption.
    module.Error(30);
    // The log of standard boxes grows through the test: 1 here, 3 after the two questions, 4 after
    // Fail. It then stays at 4 once the host shows the boxes.
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text, "Operation was canceled!");
    EXPECT_EQ(win32::MessageBoxCalls()[0].caption, "");
    EXPECT_EQ(win32::MessageBoxCalls()[0].style, win32::kMbIconStop);

    // Hook A answers nothing: standard boxes, the caption through hook B's two calls, asked once.
    ZPIHostServices services{sizeof(ZPIHostServices), 1, 2, &NoServices, &HookB};
    ASSERT_EQ(Call(0, ZPICmd_Initialize, 0, &services), kZpiOk);
    // Answers are queued before the call that uses them, as the box returns at once. No gives
    // false and Yes gives true.
    win32::QueueMessageBoxAnswer(win32::kIdNo);
    EXPECT_FALSE(module.Ask(930, "a.avi", 3));
    win32::QueueMessageBoxAnswer(win32::kIdYes);
    EXPECT_TRUE(module.Ask(930, "b.avi", 4));
    ASSERT_EQ(win32::MessageBoxCalls().size(), 3u);
    EXPECT_EQ(win32::MessageBoxCalls()[1].text, "The file a.avi could not be created (3).");
    EXPECT_EQ(win32::MessageBoxCalls()[1].caption, "Host Export");
    EXPECT_EQ(win32::MessageBoxCalls()[1].style, win32::kMbIconQuestion | win32::kMbYesNo);
    // Two calls make up one caption fetch, the length and then the text. The second Ask adds none
    // because the caption is kept, and the owner is likewise asked for once.
    EXPECT_EQ(g_host.captionCalls, 2);
    EXPECT_EQ(g_host.ownerCalls, 1);
    // Two entries for two questions: a declined service is not remembered, and hook A is asked
    // again for each box.
    EXPECT_EQ(g_host.asked, (std::vector<int32_t>{kZpiHookMessageBox, kZpiHookMessageBox}));

    // Terminate clears hook B; the kept caption serves the next box.
    ASSERT_EQ(Call(0, ZPICmd_Terminate, 0, nullptr), kZpiOk);
    // Fail shows the message and returns the code it was given, so a caller can report and return
    // in one statement.
    EXPECT_EQ(module.Fail(kZpiCancelled, 30), kZpiCancelled);
    EXPECT_EQ(win32::MessageBoxCalls().back().caption, "Host Export");
    EXPECT_EQ(g_host.captionCalls, 2);

    // SetHostCallbacks of an object replaces both hooks: the host's box and file dialog now answer.
    const uintptr_t object = Create();
    // The command goes to one exporter object, but the hooks serve the whole module: the calls on
    // module below already use them.
    ZPIHostHooks hooks{&HookA, &HookB};
    ASSERT_EQ(Call(object, ZPICmd_SetHostCallbacks, 0, &hooks), kZpiOk);
    EXPECT_TRUE(module.Ask(30));
    EXPECT_EQ(g_host.boxes, std::vector<std::string>{"Operation was canceled!"});
    EXPECT_EQ(win32::MessageBoxCalls().size(), 4u);
    char path[260] = "";
    // The numbers are text identifiers for the title and the filter. Text 5 carries two filter
    // pairs and text 922 one, as the recorded lists show. The filter index may be null.
    EXPECT_TRUE(module.FileDialog(path, true, 4, 5, "avi", nullptr));
    EXPECT_TRUE(module.FileDialog(path, true, 4, 922, "avi", nullptr));
    EXPECT_EQ(g_host.filters, (std::vector<std::string>{"AVI File|*.AVI|All Files|*.*|", "AVI File|*.AVI|"}));
    EXPECT_STREQ(path, "/tmp/x.avi");
    EXPECT_EQ(Call(object, ZPICmd_Release, 0, nullptr), kZpiOk);
}

TEST_F(ZpiExecuteTest, FilterListEndsInTwoNulsAndMessagesNeverPassTheBuffer) {
    // The explicit length is needed because a string built from a plain literal would stop at the
    // first NUL. The parts add up to 9 + 6 + 10 + 4 bytes plus the closing NUL, which is 30.
    const std::string expected("AVI File\0*.AVI\0All Files\0*.*\0\0", 30);
    EXPECT_EQ(FilterList("AVI File@*.AVI@All Files@*.*@"), expected);
    // Without a trailing "@" the list still ends in two NULs: 9 + 6 + 1 = 16 bytes.
    EXPECT_EQ(FilterList("AVI File@*.AVI"), std::string("AVI File\0*.AVI\0\0", 16));

    ZPIExporterModule module(nullptr, 0, TestEntry());
    // "%s" with a long argument: the buffer is 1024 bytes, the text cut within it.
    const std::string longText(5000, 'z');
    // Of the 5000 characters 1023 survive, because the last byte of the buffer is kept for the
    // terminator.
    EXPECT_EQ(module.FormatText(931, longText.c_str()), std::string(1023, 'z'));
    EXPECT_EQ(module.FormatText(930, "c.avi", 5), "The file c.avi could not be created (5).");
}

TEST_F(ZpiExecuteTest, TheStandardSaveDialogGetsThePairsAndTheIndex) {
    ZPIExporterModule module(nullptr, 0, TestEntry());
    win32::QueueFileDialogAnswer(win32::FileDialogAnswer::ChooseFile("/tmp/out.avi"));
    char path[260] = "";
    // Goes in as the filter to preselect and is read back after the dialog. The value 2 must reach
    // the dialog and still be there afterwards.
    uint32_t index = 2;
    EXPECT_TRUE(module.FileDialog(path, true, 4, 5, "avi", &index));
    EXPECT_STREQ(path, "/tmp/out.avi");
    EXPECT_EQ(index, 2u);
    const auto calls = win32::FileDialogCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].save);
    EXPECT_EQ(calls[0].title, "Microsoft AVI Exporter");
    EXPECT_EQ(calls[0].filterBytes, std::string("AVI File\0*.AVI\0All Files\0*.*\0\0", 30));
    EXPECT_EQ(calls[0].filterIndex, 2u);
    EXPECT_EQ(calls[0].maxFile, 260u);
    EXPECT_EQ(calls[0].defExt, "avi");
    EXPECT_EQ(calls[0].flags, win32::kOfnExplorer);
    // The fixture clears only the message boxes, so the file dialog log is emptied here to keep
    // this call out of other tests' counts.
    win32::ResetFileDialogs();
}

// The format fields of a text (%s, %i) and its "@" separators, in order; the two bytes of a code page
// 932 character (whose second byte may be that of "@") are skipped.
std::string Fields(const std::string& text) {
    std::string fields;
    for (size_t n = 0; n < text.size(); ++n) {
        // The cast matters where char is signed: a lead byte such as 0x82 would be negative and
        // miss both ranges below.
        const auto byte = uint8_t(text[n]);
        // These are the lead bytes of two-byte characters. Bytes from 0xA0 to 0xDF lie between the
        // ranges and are read as single characters. Skipping the second byte keeps a 0x40 there
        // from counting as a separator.
        if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
            ++n;
            continue;
        }
        if (text[n] == '@') fields += '@';
        // Takes the percent sign and the character after it, so "(%ix%i)" yields "%i%i". A lone
        // percent sign at the very end is ignored.
        if (text[n] == '%' && n + 1 < text.size()) fields += text.substr(n, 2);
    }
    return fields;
}

// Each deliverable's texts: US English exactly as the exporters show them, and Japanese under the same
// numbers when the system's language is Japanese, with the same format fields and separators (the entry's
// name stays the same in both).
TEST(ZpiStringTables, EnglishAndJapaneseUnderTheSameNumbers) {
    struct Text {
        uint32_t id;
        const char* english;
    };
    struct Library {
        const char* path;
        std::vector<Text> texts;
    };
    // The rows keep only the pointers from c_str(), so these strings must outlive the table and
    // stay unchanged.
    const std::string size = "The configured frame size is not supported for this exporter!";
    const std::string rate = "The configured frame rate is not supported by this exporter.\n";
    const std::string overwrite = "The selected filename already exists!\nDo you want to overwrite it?\n(%s)";
    // Numbers are private to each library: 20 is the overwrite question in the first and the frame
    // size message in the third. A text must therefore be looked up with its own module.
    const Library libraries[] = {
        {PLUGIN_OPALEN,
         {{1, "Microsoft AVI"},
          {2, "Exporter"},
          {3, "Microsoft Direct Show Exporter."},
          {4, "Microsoft AVI Exporter"},
          {5, "AVI File@*.AVI@All Files@*.*@"},
          {6, "Uncompressed RGBA"},
          {10, "Can't create file %s."},
          {13, "Can't open file %s\nCodec initialization failed."},
          {15, "Writing frame failed"},
          {16, size.c_str()},
          {20, overwrite.c_str()},
          {30, "Operation was canceled!"}}},
        {PLUGIN_ROSVANE,
         {{1, "Microsoft DV"},
          {2, "Exporter"},
          {3, "Exports to the Video for Windows (DV) file format."},
          {4, "Save As DV"},
          {5, "AVI File@*.AVI@All Files@*.*@"},
          {11, "Can't create file %s."},
          {19, "Writing frame failed\n(file: %s)"},
          {21, overwrite.c_str()},
          {22, "The configured frame size is not supported for this exporter!\n(%ix%i)"},
          {23, "Only 'Upper First' and 'Lower First' frame modes are supported by this exporter.\n"},
          {24, rate.c_str()},
          {30, "Operation was canceled!"}}},
        {PLUGIN_WYNDAL,
         {{1, "Fenwright DV"},
          {2, "Exporter"},
          {3, "Exports to Fenwright DV AVI format."},
          {4, "Save As Fenwright DV"},
          {5, "Fenwright DV AVI File@*.AVI@All Files@*.*@"},
          {11, "Can't create file %s."},
          {14, "Can't open file %s\nMemory allocation error."},
          {19, "Writing frame failed\n(file: %s)"},
          {20, "The configured frame size is not supported for this exporter!\n(%ix%i)"},
          {21, rate.c_str()},
          {101, overwrite.c_str()},
          {102,
           "There is not enough disk space available at the chosen location, continue ?\n\n%s\n(Required "
           "Size: %i MB, Available: %i MB)"},
          {103,
           "The video is too long to be saved as a regular AVI file!\nThe file will be saved as a Reference "
           "AVI which can't be moved afterwards!\nContinue?"},
          {200, "Operation was canceled!"}}},
    };
    // Remembered so that each pass can put the process back; the English texts are read under this
    // page.
    const uint32_t codePage = win32::GetACP();
    for (const Library& library : libraries) {
        SCOPED_TRACE(library.path);
        const win32::HMODULE module = win32::LoadLibraryA(library.path);
        ASSERT_NE(module, nullptr);
        const auto text = [&](uint32_t id) {
            // Zeroed, so a number with no string reads back as empty text and fails the checks
            // instead of showing leftover bytes. At most 511 characters fit.
            char buffer[512] = {};
            win32::LoadStringA(module, id, buffer, sizeof buffer);
            return std::string(buffer);
        };
        win32::SetSystemDefaultLangIDForTesting(0x0409);
        for (const Text& row : library.texts) EXPECT_EQ(text(row.id), row.english) << row.id;
        // LoadStringA converts to the ANSI code page, so 932 must be active before the Japanese
        // texts are read. Otherwise the characters could be lost and Fields would misread the
        // bytes.
        ASSERT_TRUE(win32::SetAnsiCodePage(932));
        win32::SetSystemDefaultLangIDForTesting(0x0411);
        for (const Text& row : library.texts) {
            const std::string japanese = text(row.id);
            EXPECT_FALSE(japanese.empty()) << row.id;
            if (row.id == 1)
                EXPECT_EQ(japanese, row.english);
            else
                EXPECT_NE(japanese, row.english) << row.id;
            // Arguments are matched to fields by position. Text 102 needs %s, %i, %i in that
            // order, and a translation that swapped them would read a number as a string pointer.
            // For filter texts the check keeps the pairs intact.
            EXPECT_EQ(Fields(japanese), Fields(row.english)) << row.id;
        }
        // Language and code page are process-wide, so both are restored before the next library's
        // English pass and before other tests.
        win32::SetSystemDefaultLangIDForTesting(0x0409);
        win32::SetAnsiCodePage(codePage);
        win32::FreeLibrary(module);
    }
}

} // namespace
