// Tests of the launcher application and its pages: start-up over page files made in the test, the
// command line, built-in and program commands, text expansion, the auto-start choice, pages and
// triggers under the pointer, and what the user sees (the window's pixels against ImageMagick's
// reading of the pictures) and hears (the sounds handed to the sound service, read by soxi).
#include "tools/launcher/app/LauncherApp.h"
#include "tools/launcher/app/LauncherPage.h"

#include "base/StreamRest.h"
#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/WindowActions.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"
#include "outside/win32/SessionEnd.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/shell/ShellExecute.h"
#include "outside/win32/tests/RegistryFolder.h"
#include "video/panzoom/importer/chunk/ChunkFile.h"
#include "video/panzoom/importer/chunk/FxNode.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <ios>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace launcher {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Le32s(std::initializer_list<int32_t> values) {
    Bytes bytes;
    for (const int32_t v : values)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(uint32_t(v) >> shift));
    return bytes;
}

// Output and status of a command of the test's own making (paths of its temporary folder).
std::pair<std::string, int> Shell(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {"", -1};
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, got);
    const int status = pclose(pipe);
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// A page file under construction: nodes by path ("Main/Sound"), values by name.
class PageFileWriter {
public:
    explicit PageFileWriter(const std::string& path) {
        opened_ = file_.Open(path.c_str(), panzoom::kChunkOpenWrite | panzoom::kChunkOpenNew) != 0;
    }
    ~PageFileWriter() { Finish(); }
    bool Opened() const { return opened_; }
    void Text(const std::string& node, const char* name, const std::string& text) {
        Set(node, name, panzoom::kChunkString, text.c_str(), uint32_t(text.size() + 1));
    }
    void Int(const std::string& node, const char* name, int32_t value) {
        Set(node, name, panzoom::kChunkInt, &value, 4);
    }
    void Binary(const std::string& node, const char* name, const Bytes& bytes) {
        Set(node, name, panzoom::kChunkBinary, bytes.data(), uint32_t(bytes.size()));
    }
    void Node(const std::string& node) { Release(Open(node)); }
    void Finish() {
        if (opened_ && !file_.ReleaseRoot()) file_.Close();
        opened_ = false;
    }

private:
    // The node at a path, made where missing; each step's parent is released.
    panzoom::CFxNode* Open(const std::string& path) {
        panzoom::CFxNode* node = file_.OpenNode(0);
        size_t start = 0;
        while (node != nullptr && start < path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string::npos) end = path.size();
            const std::string name = path.substr(start, end - start);
            panzoom::CFxNode* child = node->OpenChild(name.c_str(), true);
            if (child == nullptr) child = node->OpenChild(name.c_str(), false);
            node->Release();
            node = child;
            start = end + 1;
        }
        return node;
    }
    static void Release(panzoom::CFxNode* node) {
        if (node != nullptr) node->Release();
    }
    void Set(const std::string& path, const char* name, int32_t type, const void* data, uint32_t length) {
        panzoom::CFxNode* node = Open(path);
        ASSERT_NE(node, nullptr) << path;
        EXPECT_GE(node->SetValue(name, type, data, length, false), 0) << path << "/" << name;
        node->Release();
    }

    panzoom::CChunkFile file_;
    bool opened_ = false;
};

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        top_ = std::filesystem::temp_directory_path() / ("corvane-launcher-" + std::to_string(getpid()));
        std::filesystem::remove_all(top_);
        std::filesystem::create_directories(top_);
        win32::DriveConfig drive;
        drive.hostFolder = top_.string();
        ASSERT_TRUE(win32::MapDrive('X', drive));
        win32::SetHostProgramPathForTesting("X:\\Quiravel.exe");
        win32::SetSystemDefaultLangIDForTesting(0x0409);
        win32::ResetMessageBoxes();
        win32::ResetWindowActionsForTesting();
        win32::ResetSessionEndForTesting();
        win32::ResetShellExecuteCalls();
        // Quit messages that earlier tests' main windows left on this thread's queue.
        for (win32::Msg message; win32::PeekMessageA(&message, 0, 0, 0, win32::kPmRemove);) {
        }
        background_ = Pattern(kWidth, kHeight, 1);
        normal_ = Pattern(16, 12, 2);
        highlight_ = Pattern(16, 12, 3);
    }
    void TearDown() override {
        app_.reset();
        win32::SetHostProgramPathForTesting("");
        win32::UnmapDrive('X');
        std::filesystem::remove_all(top_);
    }

    // Pixels blue, green, red, unused that differ from place to place.
    static Bytes Pattern(int32_t width, int32_t height, int seed) {
        Bytes bytes;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                bytes.push_back(uint8_t(x * 4 + seed));
                bytes.push_back(uint8_t(y * 5 + seed * 40));
                bytes.push_back(uint8_t((x + y) * 3 + seed * 80));
                bytes.push_back(0);
            }
        return bytes;
    }

    // The usual page file: a captioned 64 x 48 window, an English and a default page whose plain
    // trigger shows the other page and whose check trigger is the auto-start choice.
    void WritePages(const std::string& relative = "Quiravel.ZQL") {
        PageFileWriter file((top_ / relative).string());
        ASSERT_TRUE(file.Opened());
        file.Text("Main", "Title", "Demo disc");
        file.Text("Main", "AutoStart", "DemoAuto");
        file.Binary("Main", "Size", Le32s({kWidth, kHeight}));
        file.Binary("Main", "Grip", Le32s({0, 0, kWidth, 10}));
        file.Text("CodePages", "#409", "English");
        for (const char* page : {"Default", "English"}) {
            const std::string base = std::string("Pages/") + page;
            file.Binary(base, "Bitmap", background_);
            file.Text(base + "/Help", "Font", "DejaVu Sans");
            file.Binary(base + "/Help", "Area", Le32s({0, 30, kWidth, 18}));
            file.Int(base + "/Trigger/a", "Type", 0);
            file.Binary(base + "/Trigger/a", "Area", Le32s({8, 8, 16, 12}));
            file.Binary(base + "/Trigger/a", "Normal", normal_);
            file.Binary(base + "/Trigger/a", "Highlite", highlight_);
            file.Text(base + "/Trigger/a", "Command",
                      std::string("*PAGE ") + (page[0] == 'D' ? "English" : "Default"));
            file.Text(base + "/Trigger/a", "Help", std::string("go from ") + page);
            file.Int(base + "/Trigger/b", "Type", 1);
            file.Binary(base + "/Trigger/b", "Area", Le32s({30, 8, 16, 12}));
            file.Text(base + "/Trigger/b", "Command", "*AUTOSTART");
            file.Text(base + "/Trigger/b", "Help", "start by itself");
        }
        extra_(file);
    }

    int Start(const char* commandLine = "") {
        app_ = std::make_unique<LauncherApp>(nullptr);
        refusals_.clear();
        app_->SetRefusalOutput([this](const std::string& text) { refusals_.push_back(text); });
        return app_->Start(commandLine);
    }
    std::string Variable(const char* name) const { return win32::EnvironmentValue(name); }
    std::vector<LauncherTrigger*> Triggers() const {
        std::vector<LauncherTrigger*> triggers;
        for (win32::Hwnd child = win32::GetWindow(app_->CurrentPage()->window, 5 /* GW_CHILD */); child != 0;
             child = win32::GetWindow(child, 2 /* GW_HWNDNEXT */))
            triggers.push_back(
                reinterpret_cast<LauncherTrigger*>(win32::GetWindowLongPtrA(child, win32::kGwlUserData)));
        return triggers;
    }
    // The trigger whose window's top-left corner lies at (x, y) of the page.
    LauncherTrigger* TriggerAt(int32_t x, int32_t y = 8) const {
        for (LauncherTrigger* trigger : Triggers()) {
            win32::Rect rect;
            win32::GetWindowRect(trigger->window, &rect); // relative to the page
            if (rect.left == x && rect.top == y) return trigger;
        }
        return nullptr;
    }
    static win32::LParam At(int32_t x, int32_t y) {
        return win32::LParam(uint32_t(uint16_t(x)) | uint32_t(uint16_t(y)) << 16);
    }

    std::filesystem::path top_;
    win32_test::RegistryFolder registry_;
    Bytes background_, normal_, highlight_;
    std::function<void(PageFileWriter&)> extra_ = [](PageFileWriter&) {};
    std::unique_ptr<LauncherApp> app_;
    std::vector<std::string> refusals_; // what the last Start's app said to its refusal output
};

TEST_F(LauncherTest, WithoutArgumentsTheProgramsOwnPageFileIsReadAndNamedToPrograms) {
    WritePages();
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(Variable("ZQLDRIVE"), "X:");
    EXPECT_EQ(Variable("ZQLDIR"), "\\");
    EXPECT_EQ(Variable("ZQLBASE"), "Quiravel");
    EXPECT_STREQ(app_->Caption(), "Demo disc");
    EXPECT_EQ(win32::WindowText(app_->MainWindow()), "Demo disc");
    // Centred on the full-screen client area, not yet shown.
    win32::Rect rect;
    ASSERT_TRUE(win32::GetWindowRect(app_->MainWindow(), &rect));
    EXPECT_EQ(rect.left, (win32::GetSystemMetrics(win32::kSmCxFullScreen) - kWidth) / 2);
    EXPECT_EQ(rect.top, (win32::GetSystemMetrics(win32::kSmCyFullScreen) - kHeight) / 2);
    EXPECT_EQ(rect.right - rect.left, kWidth);
    EXPECT_FALSE(win32::IsWindowVisible(app_->MainWindow()));
    // US English picks the page its code page names; another language the page "Default".
    ASSERT_NE(app_->CurrentPage(), nullptr);
    EXPECT_EQ(TriggerAt(8)->Command(), "*PAGE Default");
    app_.reset();
    win32::SetSystemDefaultLangIDForTesting(0x0411);
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(TriggerAt(8)->Command(), "*PAGE English");
}

TEST_F(LauncherTest, CommandLinesNameThePageFileAndRefusalsExitWithZero) {
    WritePages("pages.zql");
    // A word without quotes reaches the reader in upper case; it is found beside the program.
    ASSERT_EQ(Start("pages.zql"), 1);
    EXPECT_EQ(Variable("ZQLBASE"), "PAGES");
    EXPECT_EQ(Variable("ZQLDRIVE"), "X:");
    app_.reset();
    ASSERT_EQ(Start("\"pages.zql\""), 1);
    EXPECT_EQ(Variable("ZQLBASE"), "pages");
    app_.reset();
    ASSERT_EQ(Start("/F:\"X:\\pages.zql\""), 1);
    EXPECT_EQ(Variable("ZQLBASE"), "pages");
    EXPECT_EQ(Variable("ZQLDRIVE"), "X:");

    // A second instance brings the first to the foreground and ends.
    LauncherApp second(nullptr);
    EXPECT_EQ(second.Start("/F:\"X:\\pages.zql\""), 0);
    const auto actions = win32::WindowActionCalls();
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back().kind, win32::WindowActionCall::kForeground);
    EXPECT_EQ(actions.back().window, app_->MainWindow());
    app_.reset();

    EXPECT_EQ(Start("/BOGUS"), 0);
    const auto boxes = win32::MessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Error:  > Unknown command: BOGUS");
    EXPECT_EQ(boxes[0].caption, "Tarvolin");
    EXPECT_EQ(boxes[0].owner, 0u);
}

TEST_F(LauncherTest, UnusablePageFilesEndWithMinusOneAndNoMessage) {
    struct Case {
        const char* what;
        std::function<void(PageFileWriter&)> write;
    };
    const Case cases[] = {
        {"no Main", [](PageFileWriter& f) { f.Text("Startup", "Sound", "x"); }},
        {"no Size", [](PageFileWriter& f) { f.Text("Main", "Title", "t"); }},
        {"zero width",
         [](PageFileWriter& f) {
             f.Binary("Main", "Size", Le32s({0, 48}));
         }},
        {"negative height",
         [](PageFileWriter& f) {
             f.Binary("Main", "Size", Le32s({64, -48}));
         }},
        {"past 32 bits",
         [](PageFileWriter& f) {
             f.Binary("Main", "Size", Le32s({70000, 70000}));
         }},
        {"short Size",
         [](PageFileWriter& f) {
             f.Binary("Main", "Size", Bytes{64, 0, 0, 0});
         }},
        {"Size as text", [](PageFileWriter& f) { f.Text("Main", "Size", "64 48"); }},
        {"no first page",
         [](PageFileWriter& f) {
             f.Binary("Main", "Size", Le32s({64, 48}));
             f.Node("Pages/Other/Trigger");
         }},
        {"page without triggers",
         [](PageFileWriter& f) {
             f.Binary("Main", "Size", Le32s({64, 48}));
             f.Node("Pages/Default/Help");
         }},
    };
    win32::SetSystemDefaultLangIDForTesting(0x0407);
    for (const Case& c : cases) {
        std::filesystem::remove(top_ / "Quiravel.ZQL");
        {
            PageFileWriter file((top_ / "Quiravel.ZQL").string());
            c.write(file);
        }
        EXPECT_EQ(Start(), -1) << c.what;
        EXPECT_EQ(app_->MainWindow(), 0u) << c.what;
        // No box, but one reason, naming the file, on the refusal output.
        ASSERT_EQ(refusals_.size(), 1u) << c.what;
        EXPECT_NE(refusals_[0].find("X:\\Quiravel.ZQL"), std::string::npos) << refusals_[0];
        app_.reset();
    }
    // Not a page file at all, cut short, or missing.
    std::ofstream(top_ / "Quiravel.ZQL", std::ios::binary) << "RIFF not a chunk file";
    EXPECT_EQ(Start(), -1);
    std::filesystem::remove(top_ / "Quiravel.ZQL");
    EXPECT_EQ(Start(), -1);
    EXPECT_TRUE(win32::MessageBoxCalls().empty());
}

TEST_F(LauncherTest, TheStoredAutoStartChoiceStopsOnlyAnAutomaticStart) {
    WritePages();
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(app_->RunCommand("*AUTOSTART"), 1); // nothing stored: enabled
    EXPECT_EQ(app_->RunCommand("*AUTOSTART 0"), 0);
    EXPECT_EQ(app_->RunCommand("*AUTOSTART"), 0);
    app_.reset();
    EXPECT_EQ(Start("/A"), -1);
    EXPECT_EQ(refusals_,
              std::vector<std::string>{
                  "Auto-start is turned off (DemoAuto): started by the autorun, no window is shown"});
    app_.reset();
    EXPECT_EQ(Start(""), 1); // the same without the option shows the window
    EXPECT_TRUE(refusals_.empty());
    EXPECT_EQ(app_->RunCommand("*AUTOSTART 1"), 1); // deletes the value
    win32::HKey key = nullptr;
    ASSERT_EQ(win32::RegOpenKeyExA(win32::kHKeyCurrentUser, kAutoStartKey, 0, win32::kKeyRead, &key), 0u);
    EXPECT_NE(win32::RegQueryValueExA(key, "DemoAuto", nullptr, nullptr, nullptr, nullptr), 0u);
    win32::RegCloseKey(key);
    app_.reset();
    EXPECT_EQ(Start("/A"), 1);
    EXPECT_EQ(app_->RunCommand("*AUTOSTART 0x10"), 16);
    EXPECT_EQ(app_->RunCommand("*AUTOSTART x"), 1); // no number: a non-zero one
}

TEST_F(LauncherTest, BuiltInCommands) {
    WritePages();
    ASSERT_EQ(Start(), 1);
    EXPECT_EQ(app_->RunCommand("*QUITX"), 1);
    ASSERT_EQ(win32::MessageBoxCalls().size(), 1u);
    EXPECT_EQ(win32::MessageBoxCalls()[0].text, "Unkown command:\n\nQUITX");
    EXPECT_EQ(win32::MessageBoxCalls()[0].caption, "Demo disc");
    EXPECT_EQ(win32::MessageBoxCalls()[0].owner, app_->MainWindow());

    EXPECT_EQ(app_->RunCommand("*P"), 0); // PAGE without an argument
    EXPECT_EQ(app_->RunCommand("*p Default"), 1);
    EXPECT_EQ(TriggerAt(8)->Command(), "*PAGE English");
    EXPECT_EQ(app_->RunCommand("*PAGE Missing"), 0);
    EXPECT_EQ(TriggerAt(8)->Command(), "*PAGE English"); // the page stays

    win32::QueueShellExecuteAnswer(2);
    EXPECT_EQ(app_->RunCommand("*OPEN %ZQLDRIVE%\\readme.txt"), 0);
    EXPECT_EQ(win32::ShellExecuteCalls().back().file, "X:\\readme.txt");
    EXPECT_EQ(win32::ShellExecuteCalls().back().verb, "open");
    EXPECT_EQ(win32::MessageBoxCalls().back().text, "Failed to open:\n\nX:\\readme.txt");
    EXPECT_EQ(app_->RunCommand("*OPEN X:\\readme.txt"), 1);

    EXPECT_EQ(app_->RunCommand("no-such-program-%ZQLBASE% -x"), 0);
    EXPECT_EQ(win32::MessageBoxCalls().back().text, "Failed launching:\n\nno-such-program-Quiravel -x");

    EXPECT_EQ(app_->RunCommand("*SHUT"), 1);
    EXPECT_FALSE(win32::IsWindow(app_->MainWindow()));
    EXPECT_EQ(win32::ExitWindowsCalls(), std::vector<uint32_t>{win32::kEwxShutdown | win32::kEwxForce});
    win32::Msg quit;
    ASSERT_TRUE(win32::PeekMessageA(&quit, 0, win32::kWmQuit, win32::kWmQuit, win32::kPmRemove));
    EXPECT_EQ(quit.wParam, 0u);
}

TEST_F(LauncherTest, AStartedProgramRunsDetachedInItsFolderWithTheLaunchersVariables) {
    WritePages();
    ASSERT_EQ(Start(), 1);
    std::filesystem::create_directories(top_ / "Tool Dir");
    const std::string out = (top_ / "Tool Dir" / "out.txt").string();
    const std::string command = "\"C:\\bin\\sh\" -c \"pwd > '" + out + "'; echo $ZQLBASE >> '" + out + "'\"";
    EXPECT_EQ(app_->RunCommand(command.c_str()), 1);
    // The launcher does not wait: wait here for the file to be complete.
    std::string text;
    for (int i = 0; i < 2000 && std::count(text.begin(), text.end(), '\n') < 2; ++i) {
        std::ifstream file(top_ / "Tool Dir" / "out.txt");
        std::stringstream read;
        read << file.rdbuf();
        text = read.str();
        if (std::count(text.begin(), text.end(), '\n') < 2) usleep(5000);
    }
    // The folder of the quoted program path (C:\bin, wherever the host's /bin leads).
    EXPECT_EQ(text, std::filesystem::canonical("/bin").string() + "\nQuiravel\n");
}

// The page file beside the program: its extension, or its end when it has none, becomes ".ZQL".
TEST(LauncherText, TheProgramsOwnPageFile) {
    const std::pair<const char*, const char*> cases[] = {
        {"D:\\Quiravel.exe", "D:\\Quiravel.ZQL"},
        {"C:\\usr\\bin\\Quiravel", "C:\\usr\\bin\\Quiravel.ZQL"},
        {"C:\\my.disc\\Quiravel", "C:\\my.disc\\Quiravel.ZQL"}, // a dot of a folder is no extension
        {"Q", "Q.ZQL"},
    };
    for (const auto& [program, pages] : cases) EXPECT_EQ(DefaultPageFile(program), pages) << program;
}

TEST(LauncherText, ExpansionAndWorkingFolders) {
    win32_test::RegistryFolder registry;
    win32::SetEnvironmentVariableA("LAUNCHERPROBE", "value%PATH%");
    win32::HKey key = nullptr;
    ASSERT_EQ(win32::RegCreateKeyA(win32::kHKeyLocalMachine, "Software\\Maker\\Tool", &key), 0u);
    const char path[] = "C:\\Tool";
    win32::RegSetValueExA(key, "Path", 0, 1 /* REG_SZ */, reinterpret_cast<const uint8_t*>(path),
                          sizeof path);
    win32::RegCloseKey(key);
    struct Case {
        const char* text;
        const char* expanded;
    };
    const Case cases[] = {
        {"100%% sure", "100% sure"},
        {"$$5", "$5"},
        {"a%NOSUCHVARIABLE%b", "ab"},
        {"50% off", "50% off"},
        {"%LAUNCHERPROBE%!", "value%PATH%!"}, // an inserted value is not expanded again
        {"$HKLM\\Software\\Maker\\Tool\\Path$\\run.exe", "C:\\Tool\\run.exe"},
        {"[$HKLM\\Software\\Maker\\Tool\\Missing$]", "[]"},
        {"[$HKXX\\Software\\Maker\\Tool\\Path$]", "[]"},
        {"[$HKL$]", "[]"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        ExpandText(text);
        EXPECT_EQ(text, c.expanded) << c.text;
    }
    win32::SetEnvironmentVariableA("LAUNCHERPROBE", nullptr);

    const Case folders[] = {
        {"\"C:\\Program Files\\Tool\\run.exe\" -x", "C:\\Program Files\\Tool\\"},
        {"  setup\\setup.exe /s", "setup\\"},
        {"D:setup.exe", "D:"},
        {"run.exe -x", "."},
        {"\\run.exe", "."}, // the first character is not looked at
        {"\"C:\\open quote", "C:\\"},
    };
    for (const Case& c : folders) EXPECT_EQ(WorkingDirectoryOf(c.text), c.expanded) << c.text;
}

TEST_F(LauncherTest, PlainTriggersFollowThePointer) {
    WritePages();
    ASSERT_EQ(Start(), 1);
    LauncherTrigger* trigger = TriggerAt(8);
    ASSERT_NE(trigger, nullptr);
    const win32::Hwnd window = trigger->window;
    win32::SendMessageA(window, win32::kWmMouseMove, 0, At(2, 2));
    EXPECT_EQ(trigger->State(), 1);
    EXPECT_EQ(app_->CurrentPage()->HelpText(), "go from English");
    // Press, drag off and release: no command, state 0.
    win32::SendMessageA(window, win32::kWmLButtonDown, 0, At(2, 2));
    EXPECT_EQ(trigger->State(), 2);
    EXPECT_EQ(win32::GetCapture(), window);
    win32::SendMessageA(window, win32::kWmMouseMove, 0, At(40, 2));
    EXPECT_EQ(trigger->State(), 0);
    EXPECT_EQ(app_->CurrentPage()->HelpText(), "");
    win32::SendMessageA(window, win32::kWmLButtonUp, 0, At(40, 2));
    EXPECT_EQ(trigger->State(), 0);
    EXPECT_EQ(win32::GetCapture(), 0u);
    EXPECT_EQ(TriggerAt(8)->Command(), "*PAGE Default"); // still the English page

    // A click runs the command: the default page replaces this one.
    win32::SendMessageA(window, win32::kWmMouseMove, 0, At(2, 2));
    win32::SendMessageA(window, win32::kWmLButtonDown, 0, At(2, 2));
    win32::SendMessageA(window, win32::kWmLButtonUp, 0, At(2, 2));
    EXPECT_FALSE(win32::IsWindow(window));
    EXPECT_EQ(TriggerAt(8)->Command(), "*PAGE English");
}

TEST_F(LauncherTest, EachPointerEventPlaysItsSound) {
    // Four distinct images: a RIFF header whose size field covers its 4-byte body, tagged 1 to 4.
    const auto sound = [](uint8_t tag) { return Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', tag}; };
    extra_ = [&](PageFileWriter& file) {
        file.Binary("Main/Sound", "ClickBegin", sound(1));
        file.Binary("Main/Sound", "ClickEnd", sound(2));
        file.Binary("Main/Sound", "HoverBegin", sound(3));
        file.Binary("Main/Sound", "HoverEnd",
                    Bytes{'R', 'I', 'F', 'F', 200, 0, 0, 0}); // claims more than it has
    };
    WritePages();
    ASSERT_EQ(Start(), 1);
    const win32::Hwnd window = TriggerAt(8)->window;
    win32::SendMessageA(window, win32::kWmMouseMove, 0, At(1, 1));
    win32::SendMessageA(window, win32::kWmLButtonDown, 0, At(1, 1));
    win32::SendMessageA(window, win32::kWmMouseMove, 0, At(40, 1)); // dragged off: no command
    win32::SendMessageA(window, win32::kWmLButtonUp, 0, At(40, 1));
    win32::SendMessageA(window, win32::kWmMouseMove, 0, At(1, 1));
    win32::SendMessageA(window, win32::kWmMouseLeave, 0, 0);
    std::vector<uint8_t> tags;
    for (const auto& call : win32::PlaySoundCalls()) tags.push_back(call.image.back());
    // Hover, press, release, hover again; the hover end's image is never handed on (its length field
    // points past its bytes).
    EXPECT_EQ(tags, (std::vector<uint8_t>{3, 1, 2, 3}));
}

TEST_F(LauncherTest, ACheckTriggersCommandIsCutToItsEightyByteLine) {
    const std::string longCommand = "*AUTOSTART" + std::string(100, ' ');
    extra_ = [&](PageFileWriter& file) {
        file.Int("Pages/English/Trigger/d", "Type", 1);
        file.Binary("Pages/English/Trigger/d", "Area", Le32s({50, 30, 4, 4}));
        file.Text("Pages/English/Trigger/d", "Command", longCommand);
    };
    WritePages();
    ASSERT_EQ(Start(), 1);
    LauncherTrigger* check = TriggerAt(50, 30);
    ASSERT_NE(check, nullptr);
    // The cut line "*AUTOSTART" + 67 spaces + " 0" reads as AUTOSTART with an argument of blanks and 0.
    win32::SendMessageA(check->window, win32::kWmMouseMove, 0, At(1, 1));
    win32::SendMessageA(check->window, win32::kWmLButtonDown, 0, At(1, 1));
    EXPECT_EQ(app_->GetAutoStart(), 0);
    EXPECT_EQ(check->State(), 1);
}

TEST_F(LauncherTest, ACheckTriggerWhoseClickReplacesThePageIsNotTouchedAfterwards) {
    extra_ = [&](PageFileWriter& file) {
        file.Int("Pages/English/Trigger/d", "Type", 1);
        file.Binary("Pages/English/Trigger/d", "Area", Le32s({50, 30, 4, 4}));
        file.Text("Pages/English/Trigger/d", "Command", "*PAGE Other"); // the click sends "*PAGE Other 1"
        file.Binary("Pages/Other 1/Trigger/x", "Area", Le32s({1, 1, 2, 2}));
    };
    WritePages();
    ASSERT_EQ(Start(), 1);
    LauncherTrigger* check = TriggerAt(50, 30);
    ASSERT_NE(check, nullptr);
    const win32::Hwnd window = check->window;
    win32::SendMessageA(window, win32::kWmLButtonDown, 0, At(1, 1));
    EXPECT_FALSE(win32::IsWindow(window));
    EXPECT_EQ(Triggers().size(), 1u); // the page "Other 1" with its one trigger
}

TEST_F(LauncherTest, CheckTriggersAndHelpTexts) {
    WritePages();
    ASSERT_EQ(Start(), 1);
    LauncherTrigger* check = TriggerAt(30);
    LauncherTrigger* plain = TriggerAt(8);
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->State(), 2); // nothing stored: checked
    win32::SendMessageA(check->window, win32::kWmMouseMove, 0, At(1, 1));
    EXPECT_EQ(check->State(), 3);
    EXPECT_EQ(app_->CurrentPage()->HelpText(), "start by itself");
    // Moving on to the other trigger shows its help; the first one's clearing leaves it.
    win32::SendMessageA(plain->window, win32::kWmMouseMove, 0, At(1, 1));
    EXPECT_EQ(app_->CurrentPage()->HelpText(), "go from English");
    win32::SendMessageA(check->window, win32::kWmMouseLeave, 0, 0);
    EXPECT_EQ(check->State(), 2);
    EXPECT_EQ(app_->CurrentPage()->HelpText(), "go from English");
    // A click sends "*AUTOSTART 0", whose answer unchecks it.
    win32::SendMessageA(check->window, win32::kWmMouseMove, 0, At(1, 1));
    win32::SendMessageA(check->window, win32::kWmLButtonDown, 0, At(1, 1));
    EXPECT_EQ(check->State(), 1);
    EXPECT_EQ(app_->GetAutoStart(), 0);
    win32::SendMessageA(check->window, win32::kWmMouseLeave, 0, 0);
    EXPECT_EQ(check->State(), 0);
    win32::SendMessageA(check->window, win32::kWmMouseMove, 0, At(1, 1));
    win32::SendMessageA(check->window, win32::kWmLButtonDown, 0, At(1, 1));
    EXPECT_EQ(check->State(), 3);
    EXPECT_EQ(app_->GetAutoStart(), 1);
    // A failed leave request leaves a trigger unhighlighted.
    win32::SendMessageA(plain->window, win32::kWmMouseLeave, 0, 0);
    win32::SetTrackMouseEventFailureForTesting(true);
    win32::SendMessageA(plain->window, win32::kWmMouseMove, 0, At(1, 1));
    EXPECT_EQ(plain->State(), 0);
    win32::SetTrackMouseEventFailureForTesting(false);
}

TEST_F(LauncherTest, StartupFadeSoundGripAndPalette) {
    extra_ = [](PageFileWriter& file) {
        file.Int("Startup", "Fade", 250);
        file.Text("Startup", "Sound", "%ZQLDRIVE%\\start.wav");
    };
    WritePages();
    gdi::SetRasterCapsForTesting(gdi::kRcPalette);
    ASSERT_EQ(Start(), 1);
    gdi::SetRasterCapsForTesting(0);
    // The start-up sound, its name expanded, played once by file name.
    const auto sounds = win32::PlaySoundCalls();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].fileName, "X:\\start.wav");
    EXPECT_EQ(sounds[0].flags, win32::kSndFilename | win32::kSndAsync | win32::kSndNoWait);
    // A palette display gets a halftone palette.
    ASSERT_NE(app_->Palette(), nullptr);
    EXPECT_EQ(gdi::GetPaletteEntries(app_->Palette(), 0, 0, nullptr), 256u);
    // The grip drags the window; below it the main window answers as usual; the page lets hits through.
    win32::Point inGrip{5, 5}, below{5, 20};
    win32::ClientToScreen(app_->MainWindow(), &inGrip);
    win32::ClientToScreen(app_->MainWindow(), &below);
    EXPECT_EQ(win32::SendMessageA(app_->MainWindow(), win32::kWmNcHitTest, 0, At(inGrip.x, inGrip.y)),
              win32::kHtCaption);
    EXPECT_NE(win32::SendMessageA(app_->MainWindow(), win32::kWmNcHitTest, 0, At(below.x, below.y)),
              win32::kHtCaption);
    EXPECT_EQ(
        win32::SendMessageA(app_->CurrentPage()->window, win32::kWmNcHitTest, 0, At(inGrip.x, inGrip.y)), -1);
    // Run opens with the fade and ends with the quit message's code; *QUIT fades out first.
    const win32::Hwnd main = app_->MainWindow();
    win32::PostQuitMessage(3);
    EXPECT_EQ(app_->Run(), 3);
    const auto actions = win32::WindowActionCalls();
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back().kind, win32::WindowActionCall::kAnimate);
    EXPECT_EQ(actions.back().flags, win32::kAwCenter);
    EXPECT_EQ(actions.back().milliseconds, 250u);
    EXPECT_TRUE(win32::IsWindowVisible(main));
    EXPECT_EQ(app_->RunCommand("*"), 1);
    EXPECT_EQ(win32::WindowActionCalls().back().flags, win32::kAwHide | win32::kAwCenter);
    EXPECT_FALSE(win32::IsWindow(main));
}

// The program itself, with the paths users type: a Linux path, a drive path with its colon, a path
// with a blank and one in a folder of accented letters each name the page file; a second start ends
// with 0 and says on standard error that another instance holds the lock while the first runs (it shows
// its window and waits in its message loop); a refused command line ends with 2 and a missing page file
// (named, or the program's own when nothing is given) with -1, each saying why on standard error. An
// empty argument names nothing: beside a path the path is the page file, alone the program reads and
// says what it does without arguments.
TEST_F(LauncherTest, TheProgramTakesUsersPathsKeepsToOneInstanceAndSaysWhy) {
    std::filesystem::create_directories(top_ / "my disc");
    WritePages("my disc/pages.zql");
    const std::string linuxPath = (top_ / "my disc" / "pages.zql").string();
    const std::string drivePath = win32::HostPathToDriveC(linuxPath);
    // The same page file in "Vid\u00e9os", a French desktop's videos folder.
    const std::filesystem::path accented = top_ / "Vid\xC3\xA9os";
    std::filesystem::create_directories(accented);
    std::filesystem::copy_file(linuxPath, accented / "pages.zql");
    const std::string accentedPath = (accented / "pages.zql").string();
    const std::string errors = (top_ / "errors.txt").string();
    const std::string output = (top_ / "output.txt").string();
    // Started with the arguments, standard output and error into files.
    const auto spawn = [&](const std::vector<std::string>& arguments) {
        std::vector<char*> argv;
        std::vector<std::string> copies = arguments;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    };
    const auto exitCode = [](pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const auto said = [&] {
        std::ifstream file(errors);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    const std::string program = QUIRAVEL_PROGRAM;
    const std::string usage = "Usage: Quiravel [[/F:]<page file>] [/A[:ON|OFF]] [/FC:<command file>[,P]]\n";
    EXPECT_EQ(exitCode(spawn({program, "/BOGUS"})), 2);
    EXPECT_EQ(said(), "Quiravel: Error:  > Unknown command: BOGUS\n" + usage);
    EXPECT_EQ(exitCode(spawn({program, drivePath + ".missing"})), 255);
    EXPECT_EQ(said(), "Quiravel: Can't open the page file: " + drivePath + ".missing\n");
    EXPECT_EQ(exitCode(spawn({program})), 255); // beside the program there is no Quiravel.ZQL
    EXPECT_NE(said().find("Quiravel: Can't open the page file: "), std::string::npos) << said();
    EXPECT_NE(said().find(".ZQL\nUsage: Quiravel "), std::string::npos) << said();
    const std::string withoutArguments = said();
    EXPECT_EQ(exitCode(spawn({program, ""})), 255);
    EXPECT_EQ(said(), withoutArguments);
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{program, linuxPath},
                                                      {program, accentedPath},
                                                      {program, "/F:" + accentedPath},
                                                      {program, drivePath},
                                                      {program, "/F:" + linuxPath},
                                                      {program, linuxPath, ""},
                                                      {program, "", drivePath}}) {
        const pid_t first = spawn(arguments);
        // The first instance is up once its window class is held.
        win32::Hwnd found = 0;
        for (int i = 0; i < 4000 && found == 0; ++i) {
            found = win32::FindWindowA(kWindowClassName, nullptr);
            if (found == 0) usleep(2000);
        }
        EXPECT_NE(found, 0u) << arguments[1] << " (" << arguments.size() << " arguments): " << said();
        if (found == 0) { // without a first instance the second would be the first and run on
            kill(first, SIGTERM);
            exitCode(first);
            continue;
        }
        EXPECT_EQ(exitCode(spawn({program, drivePath})), 0) << arguments[1];
        EXPECT_NE(said().find("Quiravel: Another instance is running"), std::string::npos) << said();
        EXPECT_EQ(kill(first, SIGTERM), 0);
        EXPECT_EQ(exitCode(first), -1) << arguments[1]; // still running until the signal ended it
    }
}

// Every word that is a path (a '/' past its first character, or the page file's extension) names the
// page file whether or not it exists: a missing one, a folder, a relative path, a name in a folder of
// accents; each answers that the page file cannot be opened, with the path as typed, and -1. The help
// words print the usage on standard output and end with 0; a letter the code page lacks is refused with
// the argument and the letter, with 2.
TEST_F(LauncherTest, PathsNameThePageFileAndHelpAndRefusalsAreSaid) {
    std::filesystem::create_directories(top_ / "my disc");
    std::filesystem::create_directories(top_ / "Vid\xC3\xA9os");
    const std::string errors = (top_ / "errors.txt").string(), output = (top_ / "output.txt").string();
    const auto run = [&](const std::string& argument) {
        const std::string command = "cd '" + top_.string() + "' && '" + std::string(QUIRAVEL_PROGRAM) +
                                    "' '" + argument + "' >'" + output + "' 2>'" + errors + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const auto read = [](const std::string& path) {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    const std::string usage = "Usage: Quiravel [[/F:]<page file>] [/A[:ON|OFF]] [/FC:<command file>[,P]]\n";
    struct Row {
        std::string argument;
        int status;
        std::string out, err;
    };
    const std::string missing = (top_ / "Vid\xC3\xA9os" / "missing.zql").string();
    const Row rows[] = {
        {(top_ / "missing.zql").string(), 255, "",
         "Quiravel: Can't open the page file: " + (top_ / "missing.zql").string() + "\n"},
        {(top_ / "my disc").string(), 255, "",
         "Quiravel: Can't open the page file: " + (top_ / "my disc").string() + "\n"},
        {missing, 255, "", "Quiravel: Can't open the page file: " + missing + "\n"},
        {"/F:" + missing, 255, "", "Quiravel: Can't open the page file: " + missing + "\n"},
        {"my disc/pages", 255, "", "Quiravel: Can't open the page file: my disc/pages\n"},
        {"Missing.ZQL", 255, "", "Quiravel: Can't open the page file: Missing.ZQL\n"},
        {"--help", 0, usage, ""},
        {"-h", 0, usage, ""},
        {"/?", 0, usage, ""},
        {(top_ / "\xE6\x97\xA5\xE6\x9C\xAC" / "pages.zql").string(), 2, "",
         "Quiravel: the argument " + (top_ / "\xE6\x97\xA5\xE6\x9C\xAC" / "pages.zql").string() +
             " holds the letter \xE6\x97\xA5, which the code page 1252 the launcher reads has not\n" + usage},
        {"/TMP", 2, "", "Quiravel: Error:  > Unknown command: TMP\n" + usage},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(run(row.argument), row.status) << row.argument;
        EXPECT_EQ(read(output), row.out) << row.argument;
        EXPECT_EQ(read(errors), row.err) << row.argument;
    }
}

// The pixels of a window's surface as blue, green, red, 0 bytes, rows from the top.
Bytes WindowPixels(win32::Hwnd window, int32_t width, int32_t height) {
    const gdi::HDC dc = win32::GetDC(window);
    Bytes bytes;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t colour = gdi::GetPixel(dc, x, y); // 0x00BBGGRR
            bytes.insert(bytes.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 0});
        }
    win32::ReleaseDC(window, dc);
    return bytes;
}

Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return streamrest::ReadRest(file);
}

// The BGRA bytes ImageMagick reads from a picture, with the unused fourth byte zero as the page file
// stores pixels.
Bytes PictureBytes(const std::filesystem::path& picture) {
    const auto [raw, status] = Shell("convert '" + picture.string() + "' -depth 8 bgra:-");
    EXPECT_EQ(status, 0);
    Bytes bytes(raw.begin(), raw.end());
    for (size_t i = 3; i < bytes.size(); i += 4) bytes[i] = 0;
    return bytes;
}

TEST_F(LauncherTest, WhatTheUserSeesAndHears) {
    ASSERT_EQ(Shell("convert -size 64x48 gradient:red-blue '" + (top_ / "page.png").string() + "'").second,
              0);
    ASSERT_EQ(
        Shell("convert -size 16x12 gradient:yellow-green '" + (top_ / "hover.png").string() + "'").second, 0);
    ASSERT_EQ(
        Shell("sox -n -r 8000 -b 16 -c 1 '" + (top_ / "hover.wav").string() + "' synth 0.25 sine 440").second,
        0);
    background_ = PictureBytes(top_ / "page.png");
    highlight_ = PictureBytes(top_ / "hover.png");
    ASSERT_EQ(background_.size(), size_t(kWidth * kHeight * 4));
    const Bytes hoverSound = ReadFile(top_ / "hover.wav");
    extra_ = [&](PageFileWriter& file) {
        file.Binary("Main/Sound", "HoverBegin", hoverSound);
        // A trigger whose picture is half as long as its area: the rest stays black.
        file.Binary("Pages/English/Trigger/c", "Area", Le32s({8, 30, 4, 2}));
        file.Binary("Pages/English/Trigger/c", "Normal", Bytes(16, 0xFF));
    };
    WritePages();
    ASSERT_EQ(Start(), 1);
    // The message loop's painting of the new windows.
    for (win32::Msg message;
         win32::PeekMessageA(&message, 0, win32::kWmPaint, win32::kWmPaint, win32::kPmRemove);)
        win32::DispatchMessageA(&message);
    EXPECT_EQ(WindowPixels(app_->CurrentPage()->window, kWidth, kHeight), background_);

    // The pointer over trigger a shows its hover picture and plays its sound, as stored.
    LauncherTrigger* a = TriggerAt(8);
    win32::SendMessageA(a->window, win32::kWmMouseMove, 0, At(1, 1));
    EXPECT_EQ(WindowPixels(a->window, 16, 12), highlight_);
    const auto sounds = win32::PlaySoundCalls();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0].flags, win32::kSndMemory | win32::kSndAsync | win32::kSndNoWait);
    EXPECT_EQ(sounds[0].image, hoverSound);
    std::ofstream(top_ / "played.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(sounds[0].image.data()),
               std::streamsize(sounds[0].image.size()));
    const auto [seconds, soxi] = Shell("soxi -D '" + (top_ / "played.wav").string() + "'");
    ASSERT_EQ(soxi, 0);
    EXPECT_NEAR(std::stod(seconds), 0.25, 1e-6);

    // Trigger b has no pictures: it shows the page under it.
    Bytes under;
    for (int32_t y = 8; y < 20; ++y)
        under.insert(under.end(), background_.begin() + (y * kWidth + 30) * 4,
                     background_.begin() + (y * kWidth + 46) * 4);
    EXPECT_EQ(WindowPixels(TriggerAt(30)->window, 16, 12), under);
    // Trigger c: its first row from the file, the second black.
    Bytes half(16, 0xFF);
    for (size_t i = 3; i < half.size(); i += 4) half[i] = 0;
    half.resize(32, 0);
    EXPECT_EQ(WindowPixels(TriggerAt(8, 30)->window, 4, 2), half);
}

} // namespace
} // namespace launcher
