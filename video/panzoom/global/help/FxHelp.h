// Bubble help: a help server over the installation's help files, which shows a topic's rich text in
// a small pop-up window (the bubble) beside an anchor point, and the window class of the bubbles.
#pragma once

#include "outside/gdi/Brushes.h"
#include "outside/gdi/Gdi.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/Modules.h"
#include "video/panzoom/global/help/FxResFile.h"

#include <cstdint>
#include <string>

namespace morvith {

// What a caller passes to create a server (version 2; flags read only above version 1).
struct FxHelpInit {
    uint32_t version = 0;
    const char* helpFile1 = nullptr; // base name of a first own help file, or null
    const char* helpFile2 = nullptr;
    uint32_t flags = 0; // bit 0: do not open the common help file
};
inline constexpr uint32_t kFxHelpNoCommonFile = 0x1;

// What a caller passes to show a bubble: the anchor in screen pixels and the help identifier.
struct FxHelpRequest {
    win32::Hwnd parent = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint16_t helpId = 0;
};

// The calls of FxHelp.
inline constexpr int32_t FXHELP_CREATE = 0;
inline constexpr int32_t FXHELP_DESTROY = 1;
inline constexpr int32_t FXHELP_SHOW = 2;
inline constexpr int32_t FXHELP_HASHELP = 3;
inline constexpr int32_t FXHELP_TRACK = 4;

inline constexpr char kFxHelpWindowClass[] = "FxHelp Window";
inline constexpr char kFxCommonHelpFile[] = "FxHelp.RFH";
inline constexpr uint32_t kFxHelpClassStyle = 0x243;   // vertical and horizontal redraw, class dc, no close
inline constexpr uint32_t kFxHelpCloseMessage = 0x40A; // the bubble's own: destroy the window
inline constexpr uint32_t kFxHelpTopicKind = 0x00010000;
// The rich text every topic is wrapped in: 9 points and sixteen colours, then the topic's bytes and
// a closing brace.
inline constexpr char kFxHelpRtfPrefix[] =
    "{\\rtf1\\fs18{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue128;\\red0\\green128\\blue0;"
    "\\red0\\green128\\blue128;\\red128\\green0\\blue0;\\red128\\green0\\blue128;\\red128\\green128\\blue0;"
    "\\red128\\green128\\blue128;\\red64\\green64\\blue64;\\red0\\green0\\blue255;\\red0\\green255\\blue0;"
    "\\red0\\green255\\blue255;\\red255\\green0\\blue0;\\red255\\green0\\blue255;\\red255\\green255\\blue0;"
    "\\red255\\green255\\blue255;}";

// The server: its record's version and flags, the rich-edit 1.0 library it holds, and three help
// files (slot 0 the common one, then the caller's own).
class CFxHelpServer {
public:
    // A server whose help files all opened, or null (everything opened released again).
    static CFxHelpServer* Create(const FxHelpInit& init);
    ~CFxHelpServer();
    CFxHelpServer(const CFxHelpServer&) = delete;
    CFxHelpServer& operator=(const CFxHelpServer&) = delete;

    // Whether an open file has the topic of the help identifier.
    bool HasHelp(uint16_t helpId);
    // Shows the topic in a bubble: 1 shown, 0 not (no such topic, or the entry cannot be read).
    int32_t Show(const FxHelpRequest& request, bool tracking);

    // The paths the server opened, slot by slot ("" for a free slot), for tests.
    const std::string& SlotPath(int slot) const { return paths_[slot]; }

private:
    CFxHelpServer() = default;
    // The last slot, from 2 down to 0, whose file has the key, with the record's index; -1 for none.
    int32_t FindTopic(uint32_t key, int32_t* index);
    bool OpenSlot(int slot, const std::string& path);

    uint32_t version_ = 0;
    uint32_t flags_ = 0;
    win32::HMODULE richEdit_ = nullptr;
    CFxResFile* files_[3] = {};
    std::string paths_[3];
};

// One shown bubble; it is freed when its window is destroyed.
class CFxHelpBubble {
public:
    // Renders the rich text and creates and shows the window; Window() is 0 when it could not be made
    // (the caller then frees the bubble).
    CFxHelpBubble(const FxHelpRequest& request, bool tracking, const std::string& topic);
    ~CFxHelpBubble();
    CFxHelpBubble(const CFxHelpBubble&) = delete;
    CFxHelpBubble& operator=(const CFxHelpBubble&) = delete;

    win32::Hwnd Window() const { return window_; }
    win32::LResult Message(win32::Hwnd window, uint32_t message, win32::WParam wParam, win32::LParam lParam);

    // The size of the rendered text bitmap before trimming, and the bubble's client size.
    static constexpr int32_t kMargin = 3;

private:
    void Render(const std::string& topic);
    void Place();
    void Close();
    void Draw(gdi::HDC dc);

    win32::Point anchor_;
    bool tracking_ = false;
    uint32_t ticks_ = 0;
    win32::Hwnd window_ = 0;
    gdi::HBRUSH brush_ = nullptr;
    gdi::HBITMAP bitmap_ = nullptr;
    int32_t width_ = 0; // the bubble's client size: the text bitmap's and twice the margin
    int32_t height_ = 0;
};

// The export's body: see the calls above. A server is handed out as its address.
intptr_t FxHelpCall(int32_t call, intptr_t server, intptr_t argument);

// The window class, registered against the library's module at load and unregistered at unload.
bool RegisterHelpClass(void* module);
void UnregisterHelpClass();

} // namespace morvith
