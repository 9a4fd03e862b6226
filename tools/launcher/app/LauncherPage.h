// A launcher page: the background picture that fills the main window, an optional help text area,
// and the triggers (bitmap buttons) that run commands.
#pragma once

#include "outside/gdi/Gdi.h"
#include "outside/gdi/GdiFonts.h"
#include "tools/launcher/app/WindowObject.h"

#include <cstdint>
#include <string>

namespace panzoom {
class CFxNode;
}

namespace launcher {

class LauncherApp;

class LauncherPage : public WindowObject {
public:
    explicit LauncherPage(LauncherApp& app) : app_(app) {}
    ~LauncherPage() override;

    // Makes the page window on the page node as a child of the main window; false when the page
    // cannot be made (no window, no Trigger node).
    bool Create(panzoom::CFxNode* node, win32::Hwnd parent, int32_t width, int32_t height);
    // Shows a trigger's help text, or clears it when it is the one shown.
    void SetHelp(const char* text, bool clear);

    gdi::HBITMAP Background() const { return background_; }
    const std::string& HelpText() const { return help_; }
    win32::LResult HandleMessage(win32::Hwnd hwnd, uint32_t message, win32::WParam wParam,
                                 win32::LParam lParam) override;

private:
    void Draw(gdi::HDC dc);

    LauncherApp& app_;
    gdi::HBITMAP background_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    std::string help_;
    win32::Rect helpRect_;
    uint32_t colour_ = 0;
    const char* helpOwner_ = nullptr; // the text of the trigger whose help is shown
    gdi::HFONT font_ = nullptr;
    uint32_t align_ = 0;
};

class LauncherTrigger : public WindowObject {
public:
    // pageBackground: the picture of the trigger's page (owned by the page, which outlives its
    // triggers), drawn under a state without a picture of its own.
    LauncherTrigger(LauncherApp& app, gdi::HBITMAP pageBackground)
        : app_(app), pageBackground_(pageBackground) {
        ownedByWindow = true;
    }
    ~LauncherTrigger() override;

    // Reads the trigger node and makes its window in the page window; false when the window could
    // not be made (the trigger is then deleted by its caller).
    virtual bool Create(panzoom::CFxNode* node, win32::Hwnd page);
    virtual void SetState(int state);

    int State() const { return state_; }
    const std::string& Command() const { return command_; }
    const std::string& Help() const { return help_; }
    win32::LResult HandleMessage(win32::Hwnd hwnd, uint32_t message, win32::WParam wParam,
                                 win32::LParam lParam) override;

protected:
    void Draw(gdi::HDC dc);
    void Redraw();
    bool TrackLeave();

    LauncherApp& app_;
    gdi::HBITMAP pageBackground_;
    int32_t x_ = 0;
    int32_t y_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    gdi::HBITMAP bitmaps_[4] = {};
    std::string command_;
    std::string help_;
    int state_ = 0;
    win32::Rect hit_;
    bool pressed_ = false;
};

class LauncherCheckTrigger : public LauncherTrigger {
public:
    using LauncherTrigger::LauncherTrigger;
    bool Create(panzoom::CFxNode* node, win32::Hwnd page) override;
    void SetState(int state) override;
    bool Checked() const { return checked_; }
    win32::LResult HandleMessage(win32::Hwnd hwnd, uint32_t message, win32::WParam wParam,
                                 win32::LParam lParam) override;

private:
    bool checked_ = false;
};

} // namespace launcher
