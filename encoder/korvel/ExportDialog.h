// The export settings dialog: the category list and its four pages, the loading of the recorders
// on a thread of its own, the space status line, Cancel, Help, and Burn, which hands the choices
// over to the settings record after checking the temporary folder's free space.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "encoder/korvel/BurningPage.h"
#include "encoder/korvel/EncodingPage.h"
#include "encoder/korvel/GeneralPage.h"
#include "encoder/korvel/SummaryPage.h"
#include "outside/win32-ui/Windows.h"

namespace win32 {
class Thread;
}

namespace korvel {

class CDVDConfigManager;
class DiscBuilder;
class CKorvelUIDlg;
struct ExportSettings;

// The frame's controls (dialog 129); Cancel is kIdCancelButton (2).
inline constexpr int32_t kIdCategoryList = 1000;
inline constexpr int32_t kIdPageFrame = 1017;
inline constexpr int32_t kIdBurnButton = 500;
inline constexpr int32_t kIdHelpButton = 9;
// The timer that waits for a cancelled loading thread, and its period.
inline constexpr uintptr_t kCancelTimer = 10000;
inline constexpr uint32_t kCancelTimerMs = 1000;
// The edit's update notification, with which the dialog passes the copies edit on.
inline constexpr uint16_t kEnUpdate = 0x0400;

// The list box 1000, subclassed so that it hears its own reflected selection changes; the page of
// each entry at the entry's index. Lives on the dialog's thread.
class CCategoryList {
public:
    // Subclasses the list box; its previous procedure handles what the list does not.
    void Attach(win32::Hwnd list, CKorvelUIDlg* dialog);
    win32::Hwnd Window() const { return list_; }
    // Appends an entry of that text with its page.
    void AddPage(const std::string& text, CControls* page);
    size_t PageCount() const { return pages_.size(); }
    int32_t Current() const { return current_; }
    // A new selection hides the pages held and shows the chosen one (the Summary page after the
    // summaries are collected); the current entry again does nothing.
    void SelectionChanged();

private:
    static win32::LResult Procedure(win32::Hwnd list, uint32_t message, win32::WParam wParam,
                                    win32::LParam lParam);

    win32::Hwnd list_ = 0;
    win32::WndProc previous_ = nullptr;
    std::vector<CControls*> pages_; // General, Encoding, DVD burning, Summary
    int32_t current_ = 0;
    CKorvelUIDlg* dialog_ = nullptr;
};

// What Burn copies from the pages before it writes the record.
struct PageSnapshot {
    GeneralSettings general;
    EncodingSettings encoding;
    BurningSettings burning;
};

// The modal dialog over the host's window. `core` and the preset managers (either may be null)
// outlive the dialog. Runs on the host's thread; its loading thread calls the pages' Load, reaches
// the frame's windows through messages (run on the dialog's thread) and hands the end of the
// loading (enabling, ready flag, status line, Burn rule) to the dialog's thread.
class CKorvelUIDlg {
public:
    CKorvelUIDlg(win32::Hwnd parent, DiscBuilder& core, CDVDConfigManager* userPresets,
                 CDVDConfigManager* systemPresets);
    // Stops a loading thread that still runs (the cancel request; the enumeration stops between
    // two recorders) and waits for it; then frees the icon.
    ~CKorvelUIDlg();
    CKorvelUIDlg(const CKorvelUIDlg&) = delete;
    CKorvelUIDlg& operator=(const CKorvelUIDlg&) = delete;

    // Shows the dialog over the parent with the record's choices: kIdBurnButton after Burn (the
    // record then holds the new choices), kIdCancelButton after Cancel, -1 when it cannot be made.
    // `settings` outlives the call.
    intptr_t Run(ExportSettings* settings);

    // The General, Encoding and DVD burning pages' summaries handed to the Summary page.
    void CollectSummaries();
    // The status line: the estimate against the capacity of the disc in the chosen recorder, and
    // the Encoding page's not-enough-space flag; empty (flag set) without a ready recorder.
    void UpdateSpaceStatus();
    // Burn enabled when a recorder is chosen and ready and the disc has room; nothing before the
    // loading thread has finished.
    void ApplyBurnRule();

    // The loading thread has been started and has not ended.
    bool LoadingRuns() const;
    win32::Hwnd Window() const { return dialog_; }
    win32::Hwnd StatusBar() const { return statusBar_; }
    bool Ready() const { return ready_.load(); }
    win32::HIcon InformationIcon() const { return icon_; }
    CGeneralControls& General() { return general_; }
    CEncodingControls& Encoding() { return encoding_; }
    CDVDBurningControls& Burning() { return burning_; }
    CSummaryControls& Summary() { return summary_; }
    CCategoryList& Categories() { return categories_; }

private:
    static intptr_t Procedure(win32::Hwnd dialog, uint32_t message, win32::WParam wParam,
                              win32::LParam lParam);
    static uint32_t LoadingThread(void* dialog);
    intptr_t Dispatch(uint32_t message, win32::WParam wParam, win32::LParam lParam);
    void Open();
    void Load();
    void Loaded();
    bool Command(uint16_t code, int32_t id, win32::Hwnd control);
    void EncodingFollowUp();
    void BurningFollowUp();
    void Cancel();
    void CancelTimer(uintptr_t id);
    void Help() const;
    void Burn();
    void CloseThread();
    void CleanupPages();
    void CopyRecordIntoPages();
    void WriteRecord();

    win32::Hwnd dialog_ = 0;
    CCategoryList categories_;
    CGeneralControls general_;
    CEncodingControls encoding_;
    CDVDBurningControls burning_;
    CSummaryControls summary_;
    ExportSettings* settings_ = nullptr; // the core's, not owned
    win32::Hwnd statusBar_ = 0;
    PageSnapshot snapshot_;
    win32::Hwnd parent_ = 0;
    std::unique_ptr<win32::Thread> thread_;
    std::atomic<bool> ready_{false};
    win32::HIcon icon_ = 0;
    DiscBuilder& core_;
};

} // namespace korvel
