// The shell's folder browser of the user-interface stand-in: each call is recorded and answered
// from a queue that tests fill.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "outside/win32-ui/Windows.h"

namespace win32 {

// An item of the shell's name space as the browser hands it out; owned by the caller, freed with
// SHFree.
struct ItemIdList;

// Browser callback: (browser window, message, lParam, the record's data) -> 0.
using BrowseCallbackProc = int32_t (*)(Hwnd browser, uint32_t message, intptr_t lParam, intptr_t data);

// Browser flags.
inline constexpr uint32_t kBifReturnOnlyFsDirs = 0x0001;
inline constexpr uint32_t kBifReturnFsAncestors = 0x0008;
// Callback message sent once the browser window exists.
inline constexpr uint32_t kBffmInitialized = 1;
// Message a callback sends to the browser: lParam is the path text to select when wParam is not 0.
inline constexpr uint32_t kBffmSetSelectionA = 0x0400 + 102;
// Where the browser window opens, in screen coordinates (left, top, right, bottom).
inline constexpr Rect kBrowserPlace = {40, 30, 360, 430};
// Size of path buffers (SHGetPathFromIDListA, displayName), terminator included.
inline constexpr uint32_t kShellMaxPath = 260;

// The browser record. `root` null is the desktop. `displayName` (kShellMaxPath bytes, may be null)
// receives the chosen folder's name.
struct BrowseInfo {
    Hwnd owner = 0;
    const ItemIdList* root = nullptr;
    char* displayName = nullptr;
    const char* title = nullptr;
    uint32_t flags = 0;
    BrowseCallbackProc callback = nullptr;
    intptr_t data = 0;
};

// Shows the browser modally: the chosen item, or null when the user cancelled. Here: the call is
// recorded, a top-level browser window (kBrowserPlace) is made on the calling thread, the callback
// (when set) gets kBffmInitialized with it, the oldest queued answer is applied (nothing queued
// counts as a cancel) and the window, its place recorded, is destroyed. Thread-safe.
ItemIdList* SHBrowseForFolderA(const BrowseInfo* info);
// Writes the item's file-system path (at most kShellMaxPath bytes with the terminator) into `path`;
// false, with "" written, for a null item, an item that is no file-system folder or a path too
// long.
bool SHGetPathFromIDListA(const ItemIdList* item, char* path);
// Frees an item through the shell's allocator; null is ignored.
void SHFree(ItemIdList* item);
// The browser window's answer to a message: while the browser is open it records
// kBffmSetSelectionA; every other window and message answers 0.
intptr_t SendBrowserMessage(Hwnd window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// ---- Script and record, for tests.

struct FolderBrowserAnswer {
    enum class Kind { Choose, ChooseUnreadable, Cancel };
    Kind kind = Kind::Cancel;
    std::string path; // Choose: the folder's path

    static FolderBrowserAnswer Choose(const std::string& path);
    // A name-space item that is no file-system folder: its path cannot be read.
    static FolderBrowserAnswer ChooseUnreadable();
    static FolderBrowserAnswer Cancel();
};

struct FolderBrowserCall {
    Hwnd owner = 0;
    bool desktopRoot = true;
    std::string title;
    uint32_t flags = 0;
    bool hasCallback = false;
    std::vector<std::string> selections; // texts the callback asked to select
    Rect place;                          // the browser window's place when it closed
};

void QueueFolderBrowserAnswer(const FolderBrowserAnswer& answer);
std::vector<FolderBrowserCall> FolderBrowserCalls();
// Items handed out and not yet freed.
int32_t LiveItemIdLists();
void ResetFolderBrowser();

} // namespace win32
