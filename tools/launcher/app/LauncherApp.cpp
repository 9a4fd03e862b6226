// The launcher application: start-up over the page file's Main, Startup, CodePages and Pages, the main
// window, commands, text expansion, the auto-start choice and the messages.
#include "tools/launcher/app/LauncherApp.h"

#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/OwnerDraw.h"
#include "outside/win32-ui/WindowActions.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/Environment.h"
#include "outside/win32/Process.h"
#include "outside/win32/Registry.h"
#include "outside/win32/Resources.h"
#include "outside/win32/SessionEnd.h"
#include "outside/win32/files/PathSplit.h"
#include "outside/win32/files/ProcessStart.h"
#include "outside/win32/shell/ShellExecute.h"
#include "tools/launcher/app/LauncherPage.h"
#include "tools/launcher/app/PageFile.h"
#include "video/panzoom/importer/chunk/FxNode.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace launcher {

// The reader's messages: message boxes without an owner, captioned "Tarvolin".
// The reader's messages: message boxes without an owner, captioned "Tarvolin", each also handed to the
// program's refusal output.
class BoxSink : public MessageSink {
public:
    explicit BoxSink(const LauncherApp& app) : app_(app) {}
    void Output(const char* text) override {
        app_.Refuse(text);
        win32::MessageBoxA(0, text, kDefaultCaption, win32::kMbOk);
    }

private:
    const LauncherApp& app_;
};

namespace {

constexpr uint32_t kWmActivate = 0x0006;
constexpr uint32_t kWmSysColorChange = 0x0015;
constexpr uint32_t kWmPaletteChanged = 0x0311;
constexpr uint32_t kNormalPriorityClass = 0x00000020u;

bool IsPaletteDisplay() {
    const gdi::HDC screen = win32::GetDC(0);
    const bool palette = (uint32_t(gdi::GetDeviceCaps(screen, gdi::kRasterCaps)) & gdi::kRcPalette) != 0;
    win32::ReleaseDC(0, screen);
    return palette;
}

} // namespace

LauncherApp::LauncherApp(win32::HInstance instance)
    : instance_(instance), boxes_(std::make_unique<BoxSink>(*this)) {
    std::strcpy(caption_, kDefaultCaption);
}

LauncherApp::~LauncherApp() {
    page_.reset();
    if (window != 0) win32::DestroyWindow(window);
    if (classRegistered_) win32::UnregisterClassA(kWindowClassName, instance_);
    if (palette_ != nullptr) gdi::DeleteObject(palette_);
    if (pageFile_.IsOpen() && !pageFile_.ReleaseRoot()) pageFile_.Close();
}

int LauncherApp::Start(const char* commandLine) {
    reader_.AddCommand("F", &file_, 0);
    reader_.AddCommand("FILE", &file_, 0);
    reader_.AddCommand("A", &autoStart_, 0);
    reader_.AddCommand("AUTO", &autoStart_, 0);
    reader_.AddCommand("AUTOSTART", &autoStart_, 0);
    reader_.SetDefaultOption(&file_, 0);
    reader_.SetSink(boxes_.get());
    file_.value.clear();
    autoStart_.value = false;
    commandLineRefused_ = !reader_.parseCommandLine(0, commandLine != nullptr ? commandLine : "");
    if (commandLineRefused_) return 0;

    if (const win32::Hwnd other = win32::FindWindowA(kWindowClassName, nullptr); other != 0) {
        win32::SetForegroundWindow(other);
        Refuse("Another instance is running (it holds the window class \"" + std::string(kWindowClassName) +
               "\"): brought to the front, this one ends");
        return 0;
    }
    std::string path = file_.value;
    if (path.empty()) {
        char program[1024];
        const uint32_t length = win32::GetModuleFileNameA(nullptr, program, sizeof program);
        if (length == 0 || length >= sizeof program) {
            Refuse("Can't find the program's own path");
            return -1;
        }
        path = DefaultPageFile(std::string(program, length));
    }
    openedPath_ = path;
    if (!pageFile_.Open(path.c_str(), 0)) {
        Refuse("Can't open the page file: " + path);
        return -1;
    }

    char drive[win32::kMaxDrive] = "", folder[win32::kMaxDir] = "", base[win32::kMaxFname] = "";
    win32::SplitPath(path.c_str(), drive, sizeof drive, folder, sizeof folder, base, sizeof base, nullptr, 0);
    win32::SetEnvironmentVariableA("ZQLDRIVE", drive);
    win32::SetEnvironmentVariableA("ZQLDIR", folder);
    win32::SetEnvironmentVariableA("ZQLBASE", base);

    panzoom::CFxNode* root = pageFile_.OpenNode(0);
    if (root == nullptr) {
        if (!pageFile_.ReleaseRoot()) pageFile_.Close();
        Refuse("The page file has no root node: " + path);
        return -1;
    }
    const bool windowAllowed = ReadMain(root);
    if (!windowAllowed && !refusedByAutoStart_)
        Refuse("The page file has no window (its Main section with a Size of width and height): " + path);
    ReadStartup(root);
    bool started = false;
    if (windowAllowed) {
        win32::WndClassA windowClass;
        windowClass.style = win32::kCsHRedraw | win32::kCsVRedraw;
        windowClass.windowProc = &QuiravelWindowProc;
        windowClass.instance = instance_;
        windowClass.icon = win32::LoadIconA(instance_, reinterpret_cast<const char*>(uintptr_t{100}));
        windowClass.cursor = win32::LoadCursorA(nullptr, win32::kIdcArrow);
        windowClass.background = win32::GetStockObject(win32::kBlackBrush);
        windowClass.className = kWindowClassName;
        classRegistered_ = win32::RegisterClassA(&windowClass) != 0;
        const int32_t left = (win32::GetSystemMetrics(win32::kSmCxFullScreen) - width_) / 2;
        const int32_t top = (win32::GetSystemMetrics(win32::kSmCyFullScreen) - height_) / 2;
        if (classRegistered_ && win32::CreateWindowExA(0, kWindowClassName, caption_, win32::kWsPopup, left,
                                                       top, width_, height_, 0, 0, instance_, this) != 0)
            started = ChooseFirstPage(root);
        else
            Refuse("Can't make the launcher's window");
    }
    root->Release();
    if (!started) {
        if (window != 0) win32::DestroyWindow(window);
        if (!pageFile_.ReleaseRoot()) pageFile_.Close();
        return -1;
    }
    return 1;
}

int LauncherApp::Run() {
    if (fade_ != 0) {
        win32::AnimateWindow(window, uint32_t(fade_), win32::kAwCenter);
    } else {
        win32::ShowWindow(window, win32::kSwShow);
        win32::UpdateWindow(window);
    }
    win32::Msg message;
    while (win32::GetMessageA(&message, 0, 0, 0)) {
        win32::TranslateMessage(&message);
        win32::DispatchMessageA(&message);
    }
    page_.reset();
    if (classRegistered_) win32::UnregisterClassA(kWindowClassName, instance_);
    classRegistered_ = false;
    if (pageFile_.IsOpen() && !pageFile_.ReleaseRoot()) pageFile_.Close();
    return int(int32_t(uint32_t(message.wParam)));
}

bool LauncherApp::ReadMain(panzoom::CFxNode* root) {
    PageNode main(root, "Main");
    if (!main) return false;
    autoStartName_ = main.String("AutoStart", 4095, "");
    if (!autoStartName_.empty() && GetAutoStart() == 0 && autoStart_.value) {
        refusedByAutoStart_ = true;
        Refuse("Auto-start is turned off (" + autoStartName_ +
               "): started by the autorun, no window is shown");
        return false;
    }
    const std::string title = main.String("Title", 79, kDefaultCaption);
    std::snprintf(caption_, sizeof caption_, "%s", title.c_str());
    std::vector<uint8_t> size;
    if (main.Binary("Size", &size) && size.size() >= 8) {
        width_ = GetLeInt32(size.data());
        height_ = GetLeInt32(size.data() + 4);
        std::vector<uint8_t> grip;
        if (main.Binary("Grip", &grip) && grip.size() >= 16) {
            const int32_t x = GetLeInt32(grip.data()), y = GetLeInt32(grip.data() + 4);
            grip_ = {x, y, SaturatedSum(x, GetLeInt32(grip.data() + 8)),
                     SaturatedSum(y, GetLeInt32(grip.data() + 12))};
        } else {
            grip_ = {0, 0, width_, height_};
        }
    }
    ReadSounds(main.get());
    // A window of no size, of a negative size, or of more pixels than a bitmap can hold is none.
    return width_ > 0 && height_ > 0 && int64_t(width_) * height_ <= kMostPixels;
}

void LauncherApp::ReadSounds(panzoom::CFxNode* main) {
    PageNode sound(main, "Sound");
    if (!sound) return;
    const char* names[4] = {"ClickBegin", "ClickEnd", "HoverBegin", "HoverEnd"};
    for (int i = 0; i < 4; ++i) {
        std::vector<uint8_t> bytes;
        if (sound.Binary(names[i], &bytes) && !bytes.empty()) sounds_[i] = std::move(bytes);
    }
}

void LauncherApp::ReadStartup(panzoom::CFxNode* root) {
    PageNode startup(root, "Startup");
    if (!startup) return;
    fade_ = startup.Int("Fade", 0);
    if (!startup.Has("Sound", panzoom::kChunkString)) return;
    std::string sound = startup.String("Sound", 4095, "");
    ExpandText(sound);
    win32::PlaySoundA(sound.c_str(), nullptr, win32::kSndFilename | win32::kSndAsync | win32::kSndNoWait);
}

bool LauncherApp::ChooseFirstPage(panzoom::CFxNode* root) {
    std::string name = "Default";
    PageNode codePages(root, "CodePages");
    if (codePages) {
        const int32_t entry = codePages->FindId(int32_t(win32::GetSystemDefaultLangID()));
        if (entry >= 0 && codePages->OwnedEntryType(entry) == panzoom::kChunkString) {
            char text[80];
            if (codePages->GetString(entry, text, sizeof text, nullptr) > 0) name = text;
        }
    }
    if (ShowPage(name.c_str()) != 0) return true;
    Refuse("The page file has no first page \"" + name +
           "\" that can be shown (under Pages, with a Trigger node): " + openedPath_);
    return false;
}

int LauncherApp::ShowPage(const char* name) {
    if (name == nullptr || !pageFile_.IsOpen()) return 0;
    panzoom::CFxNode* root = pageFile_.OpenNode(0);
    if (root == nullptr) return 0;
    int shown = 0;
    {
        PageNode pages(root, "Pages");
        PageNode node(pages.get(), name);
        if (node) {
            auto page = std::make_unique<LauncherPage>(*this);
            if (page->Create(node.get(), window, width_, height_)) {
                page_ = std::move(page);
                shown = 1;
            }
        }
    }
    root->Release();
    return shown;
}

void LauncherApp::SetHelp(const char* text, bool clear) {
    if (page_) page_->SetHelp(text, clear);
}

gdi::HBITMAP LauncherApp::CreateBitmapFromValue(panzoom::CFxNode* node, const char* name, int32_t width,
                                                int32_t height) {
    if (node == nullptr) return nullptr;
    const int32_t entry = node->FindValue(name);
    if (entry < 0 || node->OwnedEntryType(entry) != panzoom::kChunkBinary) return nullptr;
    if (width <= 0 || height == 0 || int64_t(width) * std::abs(int64_t(height)) > kMostPixels) return nullptr;
    const int32_t rows = height < 0 ? -height : height;
    gdi::BitmapInfoHeader header;
    header.size = 40;
    header.width = width;
    header.height = -rows;
    header.planes = 1;
    header.bitCount = 32;
    header.compression = gdi::kBiRgb;
    header.sizeImage = uint32_t(rows) * uint32_t(width) * 4;
    void* bits = nullptr;
    const gdi::HDC screen = win32::GetDC(0);
    gdi::HBITMAP bitmap = gdi::CreateDIBSection(screen, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    win32::ReleaseDC(0, screen);
    if (bitmap == nullptr || bits == nullptr) return bitmap;
    node->GetValue(entry, panzoom::kChunkBinary, bits, header.sizeImage);
    return bitmap;
}

void LauncherApp::SelectPalette(gdi::HDC dc) {
    if (palette_ == nullptr) return;
    gdi::SelectPalette(dc, palette_, false);
    gdi::RealizePalette(dc);
}

void LauncherApp::PlayTriggerSound(Sound sound) {
    const std::vector<uint8_t>& bytes = sounds_[sound];
    // The sound service reads the RIFF image by its own length field: a page file's image is played
    // only when that length lies within the bytes the file gave.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        8 + uint64_t(uint32_t(GetLeInt32(bytes.data() + 4))) > bytes.size())
        return;
    win32::PlaySoundA(bytes.data(), nullptr, win32::kSndMemory | win32::kSndAsync | win32::kSndNoWait);
}

int LauncherApp::GetAutoStart() const {
    win32::HKey key = nullptr;
    if (win32::RegOpenKeyExA(win32::kHKeyCurrentUser, kAutoStartKey, 0, win32::kKeyRead, &key) != 0) return 1;
    uint8_t data[4] = {};
    uint32_t size = sizeof data;
    const uint32_t status =
        win32::RegQueryValueExA(key, autoStartName_.c_str(), nullptr, nullptr, data, &size);
    win32::RegCloseKey(key);
    if (status != 0) return 1;
    return GetLeInt32(data);
}

void LauncherApp::SetAutoStart(int value) const {
    win32::HKey key = nullptr;
    if (win32::RegCreateKeyA(win32::kHKeyCurrentUser, kAutoStartKey, &key) != 0) return;
    if (value != 0) {
        win32::RegDeleteValueA(key, autoStartName_.c_str());
    } else {
        const uint8_t zero[4] = {};
        win32::RegSetValueExA(key, autoStartName_.c_str(), 0, win32::kRegDword, zero, sizeof zero);
    }
    win32::RegCloseKey(key);
}

int LauncherApp::RunCommand(const char* text) {
    if (text == nullptr) return 0;
    if (text[0] == '*') return RunBuiltin(text + 1);
    std::string line = text;
    ExpandText(line);
    const std::string folder = WorkingDirectoryOf(line);
    win32::StartupInfoA startup;
    win32::ProcessInformation process;
    // Never through a shell: the command line is split by the platform's rules and started as is.
    if (!win32::CreateProcessA(nullptr, line.c_str(), false, win32::kDetachedProcess | kNormalPriorityClass,
                               folder.c_str(), &startup, &process)) {
        ShowMessage(kMessageStartFailed, line.c_str());
        return 0;
    }
    win32::CloseHandle(process.thread);
    win32::CloseHandle(process.process);
    return 1;
}

int LauncherApp::RunBuiltin(const char* text) {
    std::string word = text;
    std::string argument;
    bool hasArgument = false;
    if (const size_t space = word.find(' '); space != std::string::npos) {
        argument = word.substr(space + 1);
        word.resize(space);
        hasArgument = true;
    }
    static const char* const kNames[] = {"QUIT", "SHUTDOWN", "LOGOFF", "PAGE", "OPEN", "AUTOSTART"};
    int chosen = -1;
    for (int i = 0; i < 6 && chosen < 0; ++i)
        if (word.size() <= std::strlen(kNames[i]) && strncasecmp(kNames[i], word.c_str(), word.size()) == 0)
            chosen = i;
    switch (chosen) {
    case 0:
        Quit();
        return 1;
    case 1:
        Quit();
        win32::ExitWindowsEx(win32::kEwxShutdown | win32::kEwxForce, 0);
        return 1;
    case 2:
        Quit();
        win32::ExitWindowsEx(win32::kEwxLogoff, 0);
        return 1;
    case 3:
        if (!hasArgument) return 0;
        ExpandText(argument);
        return ShowPage(argument.c_str());
    case 4: {
        if (!hasArgument) return 0;
        ExpandText(argument);
        const intptr_t answer =
            win32::ShellExecuteA(window, "open", argument.c_str(), nullptr, nullptr, win32::kSwShowNormal);
        if (answer > 32) return 1;
        ShowMessage(kMessageOpenFailed, argument.c_str());
        return 0;
    }
    case 5: {
        if (!hasArgument) return GetAutoStart();
        int64_t read = 0;
        // Text that reads as no number counts as a non-zero one.
        const int value = ReadCInteger(argument.c_str(), &read) ? int(int32_t(read)) : 1;
        SetAutoStart(value);
        return value;
    }
    default:
        ShowMessage(kMessageUnknownCommand, text);
        return 1;
    }
}

void LauncherApp::Quit() {
    if (window == 0) return;
    if (fade_ != 0) win32::AnimateWindow(window, uint32_t(fade_), win32::kAwHide | win32::kAwCenter);
    win32::DestroyWindow(window);
}

void LauncherApp::ShowMessage(uint32_t id, const char* argument) {
    char format[4096];
    if (win32::LoadStringA(instance_, id, format, sizeof format) <= 0) return;
    std::string text = format;
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
    if (text.size() > 4095) text.resize(4095);
    Refuse(text);
    win32::MessageBoxA(window, text.c_str(), caption_, win32::kMbIconInformation);
}

void LauncherApp::UpdatePalette() {
    const bool wanted = IsPaletteDisplay();
    if (!wanted && palette_ != nullptr) {
        gdi::DeleteObject(palette_);
        palette_ = nullptr;
    } else if (wanted && palette_ == nullptr) {
        const gdi::HDC screen = win32::GetDC(0);
        palette_ = gdi::CreateHalftonePalette(screen);
        win32::ReleaseDC(0, screen);
    }
}

win32::LResult LauncherApp::HandleMessage(win32::Hwnd hwnd, uint32_t message, win32::WParam wParam,
                                          win32::LParam lParam) {
    switch (message) {
    case win32::kWmCreate:
        if (IsPaletteDisplay() && palette_ == nullptr) UpdatePalette();
        break;
    case kWmSysColorChange:
        UpdatePalette();
        break;
    case win32::kWmPaint: {
        win32::PaintStruct paint;
        const gdi::HDC dc = win32::BeginPaint(hwnd, &paint);
        win32::FillRect(dc, &paint.paint,
                        reinterpret_cast<gdi::HBRUSH>(win32::GetStockObject(win32::kBlackBrush)));
        win32::EndPaint(hwnd, &paint);
        return 0;
    }
    case win32::kWmNcHitTest: {
        win32::Point point{int16_t(lParam & 0xFFFF), int16_t((lParam >> 16) & 0xFFFF)};
        win32::ScreenToClient(hwnd, &point);
        if (point.x >= grip_.left && point.x < grip_.right && point.y >= grip_.top && point.y < grip_.bottom)
            return win32::kHtCaption;
        break;
    }
    case kWmActivate:
    case kWmPaletteChanged:
        if (palette_ != nullptr) win32::InvalidateRect(hwnd, nullptr, true);
        break;
    case win32::kWmDestroy:
        win32::PostQuitMessage(0);
        return 1;
    default:
        break;
    }
    return WindowObject::HandleMessage(hwnd, message, wParam, lParam);
}

void ExpandText(std::string& text) {
    size_t scan = 0;
    for (;;) {
        const size_t first = text.find_first_of("%$", scan);
        if (first == std::string::npos) return;
        const char delimiter = text[first];
        const size_t second = text.find(delimiter, first + 1);
        if (second == std::string::npos) return;
        std::string replacement;
        if (second == first + 1) {
            replacement.assign(1, delimiter);
        } else {
            const std::string name = text.substr(first + 1, second - first - 1);
            if (delimiter == '%') {
                char value[1024];
                const uint32_t length = win32::GetEnvironmentVariableA(name.c_str(), value, sizeof value);
                if (length > 0 && length < sizeof value)
                    replacement.assign(value, length);
                else if (length >= sizeof value)
                    replacement = win32::EnvironmentValue(name).substr(0, sizeof value - 1);
            } else {
                replacement = ReadRegistryReference(name);
            }
        }
        text.replace(first, second - first + 1, replacement);
        scan = first + replacement.size();
    }
}

std::string ReadRegistryReference(const std::string& name) {
    if (name.size() < 4) return "";
    win32::HKey root = nullptr;
    if (name.compare(0, 4, "HKLM") == 0)
        root = win32::kHKeyLocalMachine;
    else if (name.compare(0, 4, "HKCU") == 0)
        root = win32::kHKeyCurrentUser;
    else
        return "";
    const std::string rest = name.size() > 5 ? name.substr(5) : "";
    const size_t last = rest.rfind('\\');
    const std::string keyPath = last == std::string::npos ? rest : rest.substr(0, last);
    const std::string valueName = last == std::string::npos ? "" : rest.substr(last + 1);
    win32::HKey key = nullptr;
    if (win32::RegOpenKeyExA(root, keyPath.c_str(), 0, win32::kKeyRead, &key) != 0) return "";
    uint8_t data[1024];
    uint32_t size = sizeof data;
    const uint32_t status = win32::RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr, data, &size);
    win32::RegCloseKey(key);
    if (status != 0) return "";
    const size_t length = std::min<size_t>(size, sizeof data);
    const auto* end = static_cast<const uint8_t*>(std::memchr(data, 0, length));
    return std::string(reinterpret_cast<const char*>(data), end != nullptr ? size_t(end - data) : length);
}

std::string WorkingDirectoryOf(const std::string& commandLine) {
    size_t at = 0;
    while (at < commandLine.size() && (commandLine[at] == ' ' || commandLine[at] == '\t')) ++at;
    std::string program;
    if (at < commandLine.size() && commandLine[at] == '"') {
        const size_t close = commandLine.find('"', at + 1);
        program = commandLine.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
    } else {
        const size_t end = commandLine.find_first_of(" \t", at);
        program = commandLine.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    for (size_t i = program.size(); i-- > 1;) {
        if (program[i] == '\\' || program[i] == ':') {
            std::string folder = program.substr(0, i + 1);
            if (folder.size() > 255) folder.resize(255);
            return folder;
        }
    }
    return ".";
}

void LauncherApp::Refuse(const std::string& text) const {
    if (refusals_) refusals_(text);
}

std::string DefaultPageFile(const std::string& program) {
    const size_t name = program.find_last_of("\\/:") + 1; // 0 when there is no folder
    const size_t dot = program.rfind('.');
    return (dot != std::string::npos && dot >= name ? program.substr(0, dot) : program) + ".ZQL";
}

int LauncherMain(win32::HInstance instance, const char* commandLine, RefusalOutput refusals) {
    LauncherApp app(instance);
    app.SetRefusalOutput(std::move(refusals));
    const int started = app.Start(commandLine);
    if (started == 0 && app.CommandLineRefused()) return kExitRefusedCommandLine;
    if (started != 1) return started;
    return app.Run();
}

} // namespace launcher
