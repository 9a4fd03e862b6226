// The CD autorun launcher: one borderless window showing a page of bitmap buttons read from a page
// file (a tag-tree chunk file, read only), whose clicks run built-in commands or start programs.
#pragma once

#include "outside/gdi/Gdi.h"
#include "outside/gdi/Palettes.h"
#include "tools/launcher/app/WindowObject.h"
#include "tools/launcher/reader/CommandFileReader.h"
#include "video/panzoom/importer/chunk/ChunkFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace panzoom {
class CFxNode;
}

namespace launcher {

class LauncherPage;
class BoxSink;

// String resources of the launcher's messages (each takes one text).
inline constexpr uint32_t kMessageOpenFailed = 1;
inline constexpr uint32_t kMessageUnknownCommand = 2;
inline constexpr uint32_t kMessageStartFailed = 3;
// The registry key of the auto-start choice, under the current user.
inline constexpr const char* kAutoStartKey = "Software\\Fenwright\\Quiravel";
inline constexpr const char* kDefaultCaption = "Tarvolin";

// Where the launcher also says why it stops or refuses (the message boxes have no window here): each
// text of a message box, and the reason of every start that shows no window. Empty: nowhere.
using RefusalOutput = std::function<void(const std::string& text)>;

// The four sounds of the triggers, in their buffer order.
enum Sound { kClickBegin = 0, kClickEnd = 1, kHoverBegin = 2, kHoverEnd = 3 };

class LauncherApp : public WindowObject {
public:
    explicit LauncherApp(win32::HInstance instance);
    ~LauncherApp() override;

    // Start-up steps 1 to 11 over a command line (the program's arguments as one text): 0 when the
    // command line was refused or another instance runs, -1 when the page file, Main or the first
    // page could not be used, 1 when the window is ready to be shown and run.
    int Start(const char* commandLine);
    // Whether the last Start ended because the reader refused its command line.
    bool CommandLineRefused() const { return commandLineRefused_; }
    // Step 12: shows the window and runs the message loop; answers the quit message's code.
    int Run();

    int RunCommand(const char* text);
    int ShowPage(const char* name);
    void SetHelp(const char* text, bool clear);
    // A 32-bit top-down bitmap of width x height whose pixels are the node's binary value of that
    // name (blue, green, red, unused; a shorter value leaves the rest black); null without the value.
    gdi::HBITMAP CreateBitmapFromValue(panzoom::CFxNode* node, const char* name, int32_t width,
                                       int32_t height);
    void SelectPalette(gdi::HDC dc);
    // Plays a trigger sound from memory when the page file gave it.
    void PlayTriggerSound(Sound sound);
    const std::vector<uint8_t>& SoundBuffer(Sound sound) const { return sounds_[sound]; }

    win32::HInstance Instance() const { return instance_; }
    win32::Hwnd MainWindow() const { return window; }
    LauncherPage* CurrentPage() const { return page_.get(); }
    const char* Caption() const { return caption_; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    const win32::Rect& Grip() const { return grip_; }
    int32_t FadeTime() const { return fade_; }
    gdi::HPALETTE Palette() const { return palette_; }

    int GetAutoStart() const;
    void SetAutoStart(int value) const;

    void SetRefusalOutput(RefusalOutput output) { refusals_ = std::move(output); }
    // Hands text to the refusal output.
    void Refuse(const std::string& text) const;

    // The launcher's options on its reader.
    CommandFileReader& Reader() { return reader_; }
    const std::string& PageFilePath() const { return file_.value; }

    win32::LResult HandleMessage(win32::Hwnd hwnd, uint32_t message, win32::WParam wParam,
                                 win32::LParam lParam) override;

private:
    bool ReadMain(panzoom::CFxNode* root);
    void ReadStartup(panzoom::CFxNode* root);
    void ReadSounds(panzoom::CFxNode* main);
    bool ChooseFirstPage(panzoom::CFxNode* root);
    int RunBuiltin(const char* text);
    void ShowMessage(uint32_t id, const char* argument);
    void Quit();
    void UpdatePalette();

    char caption_[80];
    win32::HInstance instance_;
    gdi::HPALETTE palette_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    win32::Rect grip_;
    std::vector<uint8_t> sounds_[4];
    std::string autoStartName_;
    panzoom::CChunkFile pageFile_;
    std::unique_ptr<LauncherPage> page_;
    int32_t fade_ = 0;

    CommandFileReader reader_;
    std::unique_ptr<BoxSink> boxes_;
    FileOption file_{&reader_};
    FlagOption autoStart_;
    bool classRegistered_ = false;
    bool refusedByAutoStart_ = false;
    bool commandLineRefused_ = false;
    std::string openedPath_; // the page file, for the refusals
    RefusalOutput refusals_;
};

// Expands "%name%" (an environment variable) and "$name$" (a registry reference), "%%" and "$$"
// (one such character), in place; an inserted value is never expanded again. Values are cut to 1023
// bytes.
void ExpandText(std::string& text);
// The value of "HKLM\key\value" or "HKCU\key\value" (the key opened without creating it), up to its
// first NUL and at most 1024 bytes; "" for anything else. A reference without a backslash after the
// root reads the key's default value.
std::string ReadRegistryReference(const std::string& name);
// The folder a program command line starts in: the program path up to and with its last backslash
// or colon (not looking at its first character), else "."; at most 255 characters.
std::string WorkingDirectoryOf(const std::string& commandLine);

// The page file read when none is named: the program's path with its extension (or, without one, its
// end) followed by ".ZQL": D:\Quiravel.exe reads D:\Quiravel.ZQL, and so does D:\Quiravel.
std::string DefaultPageFile(const std::string& program);

// The exit code of a run whose command line the reader refused (Start answers 0 for it, as for
// another instance running): a refusal is no success.
inline constexpr int kExitRefusedCommandLine = 2;

// The program's entry: builds the launcher, starts it and runs it; answers the exit code (and
// kExitRefusedCommandLine for a refused command line). Refusals also go to refusals.
int LauncherMain(win32::HInstance instance, const char* commandLine, RefusalOutput refusals = {});

} // namespace launcher
