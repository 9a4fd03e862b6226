// A window class the play module registers for its own windows, held for the module's life: a class
// a library registered outlives the library otherwise, its procedure gone with the code, and a later
// load of the library would find the name taken and its windows sent to nowhere.
#pragma once

#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/Windows.h"

namespace delvar {

class ModuleWindowClass {
public:
    // The class of the name with the procedure, the arrow cursor and the button-face background.
    ModuleWindowClass(const char* name, win32::WndProc procedure)
        : name_(name), registered_(Register(name, procedure)) {}
    ModuleWindowClass(const ModuleWindowClass&) = delete;
    ModuleWindowClass& operator=(const ModuleWindowClass&) = delete;
    // Given back as the module goes (its static objects end when it is unloaded).
    ~ModuleWindowClass() {
        if (registered_) win32::UnregisterClassA(name_, nullptr);
    }
    // False when the name was registered already (by another copy of the code): that one is used.
    bool Registered() const { return registered_; }

private:
    static bool Register(const char* name, win32::WndProc procedure) {
        win32::WndClassA windowClass;
        windowClass.windowProc = procedure;
        windowClass.cursor = win32::LoadCursorA(nullptr, win32::kIdcArrow);
        windowClass.background = win32::HBrush(win32::kColorBtnFace + 1);
        windowClass.className = name;
        return win32::RegisterClassA(&windowClass) != 0;
    }

    const char* name_;
    bool registered_;
};

} // namespace delvar
