// The export settings dialog's frame: template 129, the message routing, the loading thread, the
// cancel timer, Help, the status line, the Burn rule and Burn's hand-over into the record.
#include "encoder/korvel/ExportDialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "encoder/korvel/DiscBuilder.h"
#include "encoder/korvel/ExportSession.h"
#include "encoder/korvel/ExportSettings.h"
#include "encoder/korvel/ProgressWindow.h"
#include "outside/com/Com.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32-ui/Icons.h"
#include "outside/win32-ui/ListBox.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/OwnerDraw.h"
#include "outside/win32-ui/RichEdit.h"
#include "outside/win32-ui/StatusBar.h"
#include "outside/win32-ui/Timers.h"
#include "outside/win32/Cursor.h"
#include "outside/win32/Registry.h"
#include "outside/win32/Threads.h"
#include "outside/win32/files/Drives.h"
#include "outside/win32/shell/ShellExecute.h"

namespace korvel {

namespace {

// Styles of the template's items beyond those the window stand-in names.
constexpr uint32_t kDlgDefPushButton = 0x0001;
// The item styles sit in the low 16 bits, where each window class gives them its own meaning, so a
// value here is only valid on the class its item in the table names.
constexpr uint32_t kDlgSsRight = 0x0002;
constexpr uint32_t kDlgSsCenterImage = 0x0200;
// Shares the value 0x2000 with kDlgEsDisableNoScroll below: on the plain copies edit it admits
// digits only, on the rich edit of the summary it keeps the scroll bars in view, disabled, when
// there is nothing to scroll.
constexpr uint32_t kDlgEsNumber = 0x2000;
constexpr uint32_t kDlgEsAutoHScroll = 0x0080;
constexpr uint32_t kDlgEsDisableNoScroll = 0x2000;
// Lets the up-down control write its position into its buddy as text. The template does not ask
// for an automatic buddy, so the edit has to be paired with it by message.
constexpr uint32_t kDlgUdsSetBuddyInt = 0x0002;
constexpr uint32_t kDlgUdsArrowKeys = 0x0020;
constexpr uint32_t kDlgWsVScroll = 0x00200000;
constexpr uint32_t kDlgWsHScroll = 0x00100000;
constexpr uint32_t kDlgWsSysMenu = 0x00080000;
// The scroll bar style belongs to the dropped list, which needs it when it holds more entries than
// it has room for.
constexpr uint32_t kDlgDropDown = win32::kCbsDropDownList | kDlgWsVScroll;

// Identifiers of texts that KorvelText looks up; the first four are the entries of the category
// list, which Open adds in page order, not in the order of these numbers.
constexpr uint32_t kDialogTextGeneral = 2000;
constexpr uint32_t kDialogTextEncoding = 2001;
constexpr uint32_t kDialogTextSummary = 2002;
constexpr uint32_t kDialogTextBurning = 2024;
constexpr uint32_t kTextNeeded = 2033;
constexpr uint32_t kTextAvailable = 2034;
constexpr uint32_t kTextBytes = 2035;
constexpr uint32_t kTextMegabytes = 2036;
constexpr uint32_t kTextGigabytes = 2037;
constexpr uint32_t kTextDiscTooSmall = 2038;
constexpr uint32_t kTextTempSpaceCaption = 2067;
constexpr uint32_t kTextTempSpaceBefore = 2068;
constexpr uint32_t kTextTempSpaceAfter = 2069;
constexpr uint32_t kTextLoading = 2073;
constexpr uint32_t kTextCancelling = 2076;

constexpr char kHelpKey[] = "SOFTWARE\\Corvane\\Marquel\\7.0\\Help\\";
constexpr char kHelpValue[] = "ExportToDVD";
// Counts the terminator too, so Help passes on at most 259 characters of path.
constexpr uint32_t kHelpPathBytes = 260;
// CopyField and FieldText take their field as a reference to an array of exactly this size, so a
// record field of another length fails to compile instead of being overrun.
constexpr size_t kRecordTextBytes = 260;

// Dialog 129: the frame's controls, then every page's, overlapping in the page area (texts in code
// page 936). The items marked never shown are hidden and disabled when the dialog opens.
const win32::DialogItem kExportDialogItems[] = {
    {"listbox", "", kIdCategoryList, win32::kLbsNotify | win32::kWsBorder | kDlgWsVScroll, 7, 9, 85, 202},
    {"button", "", kIdPageFrame, win32::kBsGroupBox, 101, 7, 248, 204},
    {"button", "\xC9\xD5\xC2\xBC", kIdBurnButton, kDlgDefPushButton, 135, 217, 66, 14},
    {"button", "\xC8\xA1\xCF\xFB", kIdCancelButton, 0, 209, 217, 66, 14},
    {"button", "\xB0\xEF\xD6\xFA", kIdHelpButton, 0, 284, 217, 66, 14},
    // Summary.
    {win32::kRichEditClass, "", kIdSummaryText,
     kDlgWsVScroll | kDlgWsHScroll | win32::kEsMultiline | win32::kEsReadOnly | win32::kEsAutoVScroll |
         kDlgEsAutoHScroll | kDlgEsDisableNoScroll,
     101, 11, 248, 200},
    // General.
    {"static", "\xB9\xE2\xC5\xCC\xBE\xED\xB1\xEA:", kIdLabelCaption, kDlgSsRight, 105, 18, 61, 12},
    {"combobox", "", kIdLabelChoice, kDlgDropDown, 170, 18, 160, 30},
    {"static", "\xB6\xCE\xC2\xE4\xB5\xE3\xD4\xDA:", kIdChaptersCaption, kDlgSsRight, 105, 40, 61, 12},
    {"button", "\xCA\xB1\xBC\xE4\xCF\xDF\xB1\xEA\xBC\xC7", kIdMarkerChapters, win32::kBsAutoCheckBox, 170, 40,
     131, 12},
    {"button", "\xB1\xE0\xBC\xAD\xB5\xE3", 1012, win32::kBsAutoCheckBox, 170, 59, 131, 12},
    {"button", "\xD1\xAD\xBB\xB7\xB2\xA5\xB7\xC5", kIdLoopPlayback, win32::kBsAutoCheckBox, 118, 56, 65, 12},
    // Encoding.
    {"static", "\xD4\xA4\xC9\xE8:", 1021, kDlgSsRight, 105, 18, 51, 12},
    {"combobox", "", kIdPresetList, kDlgDropDown | win32::kCbsOwnerDrawFixed | win32::kCbsHasStrings, 162, 18,
     170, 30},
    {"static", "\xCB\xB5\xC3\xF7:", 1023, kDlgSsRight, 105, 39, 51, 12},
    {"edit", "", kIdDescription, win32::kEsMultiline | win32::kEsReadOnly | win32::kWsBorder | kDlgWsVScroll,
     162, 39, 170, 44},
    {"button", "\xB1\xE0\xBC\xAD...", kIdEditPreset, 0, 283, 92, 50, 12},
    {"static", "\xCA\xE4\xB3\xF6\xB7\xB6\xCE\xA7:", 1027, kDlgSsRight, 105, 113, 51, 12},
    {"combobox", "", kIdExportRange, kDlgDropDown, 162, 113, 170, 30},
    {"button", "\xD2\xF4\xC6\xB5", 1029, win32::kBsAutoCheckBox, 162, 134, 34, 10},
    {"button", "\xCA\xD3\xC6\xB5", 1030, win32::kBsAutoCheckBox, 225, 134, 34, 10},
    {"static", "\xCA\xE4\xB3\xF6:", 1031, kDlgSsRight, 105, 134, 51, 12},
    {"static", "\xB3\xA1:", 1032, kDlgSsRight, 105, 133, 51, 12},
    {"combobox", "", kIdFieldOrder, kDlgDropDown, 162, 133, 170, 30},
    {"button", "\xD7\xEE\xB4\xF3\xC2\xEB\xC2\xCA", kIdMaxBitrate, win32::kBsAutoCheckBox, 113, 155, 67, 10},
    {"button", "\xC7\xBF\xD6\xC6\xBF\xC9\xB1\xE4\xC2\xEB\xC2\xCA", kIdForceVbr, win32::kBsAutoCheckBox, 120,
     170, 83, 10},
    {"static", "\xBC\xC6\xCB\xE3\xC2\xEB\xC2\xCA:", 1036, 0, 113, 190, 94, 8},
    {"static", "", kIdComputedRate, kDlgSsCenterImage, 180, 190, 65, 8},
    // DVD burning.
    {"static", "DVD \xC9\xD5\xC2\xBC\xC6\xF7:", 1037, kDlgSsRight, 105, 18, 60, 12},
    {"combobox", "", kIdRecorderList, kDlgDropDown, 169, 18, 160, 30},
    {"button", "\xD6\xD8\xC9\xA8\xC3\xE8", kIdRescan, 0, 169, 39, 50, 13},
    {"static", "\xCB\xD9\xB6\xC8:", 1040, kDlgSsRight, 106, 61, 60, 12},
    {"static", "\xD7\xD4\xB6\xAF", 1041, 0, 169, 61, 50, 12},
    {"static", "\xB8\xB4\xD6\xC6\xB7\xDD\xCA\xFD:", 1042, kDlgSsRight, 106, 82, 60, 12},
    {win32::kUpDownClass, "", kIdCopiesSpinner, kDlgUdsSetBuddyInt | kDlgUdsArrowKeys, 169, 82, 10, 12},
    {"edit", "", kIdCopies, kDlgEsNumber | win32::kWsBorder, 179, 82, 40, 12},
    {"static", "\xC9\xD5\xC2\xBC\xC6\xF7\xD7\xB4\xCC\xAC:", 1045, 0, 120, 106, 94, 8},
    {"static", "", kIdRecorderState, kDlgSsCenterImage, 169, 106, 131, 8},
    {"static", "\xC9\xD5\xC2\xBC\xD1\xA1\xCF\xEE:", 1047, kDlgSsRight, 106, 127, 60, 12},
    {"button", "\xC9\xD5\xC2\xBC", kIdBurnOnly, win32::kBsAutoRadioButton, 169, 127, 39, 10},
    {"button", "\xBD\xF6\xB2\xE2\xCA\xD4", kIdTestOnly, win32::kBsAutoRadioButton, 169, 144, 46, 10},
    {"button", "\xB2\xE2\xCA\xD4\xB2\xA2\xC9\xD5\xC2\xBC", kIdTestThenBurn, win32::kBsAutoRadioButton, 169,
     163, 69, 10},
};
// These have no named constants because no other code here refers to them. Open hides and disables
// them before the pages are created.
constexpr int32_t kNeverShownIds[] = {1012, 1029, 1030, 1031};

// Position and size are in dialog units, not pixels. The item count comes from the table itself,
// so adding an item needs no second change here.
const win32::DialogTemplate kExportDialog{"\xCA\xE4\xB3\xF6\xB5\xBD DVD",
                                          win32::kDsModalFrame | win32::kWsCaption | kDlgWsSysMenu |
                                              win32::kWsVisible,
                                          357,
                                          258,
                                          kExportDialogItems,
                                          sizeof kExportDialogItems / sizeof kExportDialogItems[0]};

// Name of the window property that leads from the list box handle back to its CCategoryList;
// Attach sets it and Procedure removes it with the window.
constexpr char kCategoryListProperty[] = "KorvelCategoryList";
// Sent by the loading thread when the pages are loaded.
constexpr uint32_t kLoadedMessage = win32::kWmUser + 1;

// A text into one of the record's 260-byte fields, cut to 259 bytes and terminated.
void CopyField(char (&field)[kRecordTextBytes], const std::string& text) {
    // A text of 300 bytes gives min(300, 259) = 259 bytes copied and the NUL at index 259. An
    // empty text writes just the NUL; bytes behind the terminator keep their old content.
    const size_t length = std::min(text.size(), kRecordTextBytes - 1);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// A record field read up to its NUL, or its 260 bytes when it has none.
std::string FieldText(const char (&field)[kRecordTextBytes]) {
    // The bounded length keeps the read inside the field even when it is filled to the last byte
    // without a terminator.
    return std::string(field, strnlen(field, kRecordTextBytes));
}

// A size in MB as the status line shows it: bytes below 0.01 MB, MB up to below 1024, else GB.
void SizeWithUnit(double megabytes, double* value, std::string* unit) {
    // Examples: 0.005 MB becomes 5242.88 in bytes, 700 stays 700 MB, and 4480 becomes 4.375 GB.
    // Exactly 1024 MB already counts as 1 GB.
    if (megabytes < 0.01) {
        *value = megabytes * 1048576.0;
        *unit = KorvelText(kTextBytes);
    } else if (megabytes < 1024.0) {
        *value = megabytes;
        *unit = KorvelText(kTextMegabytes);
    } else {
        *value = megabytes / 1024.0;
        *unit = KorvelText(kTextGigabytes);
    }
}

// Works on an item of the dialog by its id, so callers need no handles of their own.
void EnableItem(win32::Hwnd dialog, int32_t id, bool enable) {
    win32::EnableWindow(win32::GetDlgItem(dialog, id), enable);
}

// Centres the dialog over its owner, or over the work area (of the owner's monitor, the primary
// one without an owner) when the owner is missing or hidden, then moves it back inside that work
// area where it would stick out; the size stays.
void CentreOverOwnerInWorkArea(win32::Hwnd dialog, win32::Hwnd owner) {
    // Without the dialog's own rectangle there is no size to centre, so the dialog stays where the
    // system put it.
    win32::Rect place;
    if (!win32::GetWindowRect(dialog, &place)) return;
    win32::MonitorInfoExA monitor;
    // With an owner the nearest monitor is taken, so an owner lying partly or wholly off the
    // screens still yields a usable work area.
    const win32::HMonitor handle = owner != 0
                                       ? win32::MonitorFromWindow(owner, win32::kMonitorDefaultToNearest)
                                       : win32::MonitorFromPoint({0, 0}, win32::kMonitorDefaultToPrimary);
    if (!win32::GetMonitorInfoA(handle, &monitor)) return;
    const win32::Rect work = monitor.rcWork;
    // The work area is the fallback target; a visible owner replaces it on the next line, while a
    // hidden owner still decides which monitor is used.
    win32::Rect over = work;
    if (owner != 0 && win32::IsWindowVisible(owner)) win32::GetWindowRect(owner, &over);
    const int32_t width = place.right - place.left;
    const int32_t height = place.bottom - place.top;
    // An owner from 100 to 1100 and a dialog 400 wide give 100 + (1000 - 400) / 2 = 400 for the
    // left edge.
    int32_t left = over.left + (over.right - over.left - width) / 2;
    int32_t top = over.top + (over.bottom - over.top - height) / 2;
    // Right and bottom are corrected before left and top, so the upper left corner wins when the
    // dialog is larger than the work area. With a work area of 0 to 800 and a width of 1000, left
    // first becomes -200 and then 0, which keeps the caption reachable.
    if (left + width > work.right) left = work.right - width;
    if (top + height > work.bottom) top = work.bottom - height;
    if (left < work.left) left = work.left;
    if (top < work.top) top = work.top;
    win32::MoveWindow(dialog, left, top, width, height, false);
}

} // namespace

// ---- Category list.

void CCategoryList::Attach(win32::Hwnd list, CKorvelUIDlg* dialog) {
    list_ = list;
    dialog_ = dialog;
    // The property has to be in place before the window procedure is exchanged, because Procedure
    // finds its object through it. From here on the object must stay at this address until the
    // list box is destroyed.
    win32::SetPropA(list, kCategoryListProperty, reinterpret_cast<intptr_t>(this));
    // The exchange returns the old procedure, which is kept because the list box's own drawing,
    // keyboard and selection handling still runs through it.
    previous_ = reinterpret_cast<win32::WndProc>(
        win32::SetWindowLongPtrA(list, win32::kGwlpWndProc, reinterpret_cast<intptr_t>(&Procedure)));
}

void CCategoryList::AddPage(const std::string& text, CControls* page) {
    // The insert position is the number of pages held so far, so an entry's list index and its
    // page's index in pages_ are equal: the third call inserts at 2 and stores at 2. The push must
    // therefore follow the insert.
    win32::SendMessageA(list_, win32::kLbInsertString, win32::WParam(pages_.size()),
                        reinterpret_cast<win32::LParam>(text.c_str()));
    pages_.push_back(page);
}

void CCategoryList::SelectionChanged() {
    // The list box answers -1 when nothing is selected, which the next line rejects along with an
    // index that has no page.
    const auto selected = int32_t(win32::SendMessageA(list_, win32::kLbGetCurSel, 0, 0));
    if (selected == current_ || selected < 0 || size_t(selected) >= pages_.size()) return;
    // Every page is hidden, not just the current one, because the pages share the same area of the
    // dialog and their controls overlap.
    for (CControls* page : pages_) page->Hide();
    // Index 3 is the Summary page through the order of the AddPage calls in Open; both places must
    // change together. The summaries are collected before Show so that the page appears with the
    // present choices.
    if (selected == 3) dialog_->CollectSummaries();
    pages_[size_t(selected)]->Show();
    // Starts at 0, which matches the General page that Open shows without coming through here.
    current_ = selected;
}

win32::LResult CCategoryList::Procedure(win32::Hwnd list, uint32_t message, win32::WParam wParam,
                                        win32::LParam lParam) {
    auto* self = reinterpret_cast<CCategoryList*>(win32::GetPropA(list, kCategoryListProperty));
    // Covers messages that arrive while the property is not set, when there is no saved procedure
    // to call.
    if (self == nullptr) return win32::DefWindowProcA(list, message, wParam, lParam);
    // Arrives by way of CKorvelUIDlg::Dispatch, which returns an untaken WM_COMMAND to the control
    // that sent it. The notification code is in the upper half of wParam, as in the original
    // message.
    if (message == win32::kOcmCommand) {
        if (uint16_t(wParam >> 16) == win32::kLbnSelChange) self->SelectionChanged();
        return 0;
    }
    // The rest of the reflected range is not meant for the list box's own procedure, which knows
    // nothing of these numbers, so it ends in the default handling.
    if (message >= win32::kOcmBase && message < win32::kOcmBase + 0x1000)
        return win32::DefWindowProcA(list, message, wParam, lParam);
    // Held in a local so that the final message can still be forwarded after the subclassing has
    // been undone.
    const win32::WndProc previous = self->previous_;
    // This is the last message a window receives. The property and the procedure are taken back
    // first, then the message still goes to the previous procedure so that the list box can free
    // its own data.
    if (message == win32::kWmNcDestroy) {
        win32::RemovePropA(list, kCategoryListProperty);
        win32::SetWindowLongPtrA(list, win32::kGwlpWndProc, reinterpret_cast<intptr_t>(previous));
    }
    return win32::CallWindowProcA(previous, list, message, wParam, lParam);
}

// ---- Dialog.

CKorvelUIDlg::CKorvelUIDlg(win32::Hwnd parent, DiscBuilder& core, CDVDConfigManager* userPresets,
                           CDVDConfigManager* systemPresets)
    : encoding_(userPresets, systemPresets), burning_(core), parent_(parent), core_(core) {
    // The system's shared icon must not be destroyed by its users. The 14 by 14 copy made from it
    // belongs to this object, fits the status bar, and is what the destructor frees.
    const win32::HIcon shared =
        win32::LoadImageA(nullptr, win32::kOicInformation, win32::kImageIcon, 32, 32, win32::kLrShared);
    icon_ = win32::CopyImage(shared, win32::kImageIcon, 14, 14, 0);
}

CKorvelUIDlg::~CKorvelUIDlg() {
    // The loading thread works on this object and its pages, so no member may go before it has
    // ended. After a normal Cancel thread_ is already empty and nothing is waited for.
    if (thread_ != nullptr && LoadingRuns()) {
        // Rather than ending the thread wherever it is: the enumeration stops between two
        // recorders, and the thread's sends to the destroyed dialog answer at once.
        RecorderListCancel().store(1);
        (void)thread_->Wait(win32::kInfinite);
    }
    thread_.reset();
    if (icon_ != 0) win32::DestroyIcon(icon_);
}

intptr_t CKorvelUIDlg::Run(ExportSettings* settings) {
    settings_ = settings;
    // Both durations go in before the dialog exists, so the encoding page has them from its
    // creation on.
    encoding_.Settings().estimate.entireDuration = settings->timelineDuration;
    encoding_.Settings().estimate.workAreaDuration = settings->workAreaDuration;
    // Returns only after EndDialog, with the id given there. The object travels as the init
    // parameter, through which Procedure first learns of it.
    return win32::DialogBoxIndirectParamA(nullptr, &kExportDialog, parent_, &Procedure,
                                          reinterpret_cast<win32::LParam>(this));
}

void CKorvelUIDlg::CollectSummaries() {
    // The order of the three summaries follows the order of the pages in the category list.
    summary_.SetSummaries({general_.GetSummary(), encoding_.GetSummary(), burning_.GetSummary()});
}

intptr_t CKorvelUIDlg::Procedure(win32::Hwnd dialog, uint32_t message, win32::WParam wParam,
                                 win32::LParam lParam) {
    // The pointer is stored in the window's user data and dialog_ is set before Open, since Open
    // and everything it calls work on dialog_. Returning 1 leaves the choice of the first focus to
    // the system.
    if (message == win32::kWmInitDialog) {
        auto* self = reinterpret_cast<CKorvelUIDlg*>(lParam);
        win32::SetWindowLongPtrA(dialog, win32::kGwlUserData, lParam);
        self->dialog_ = dialog;
        self->Open();
        return 1;
    }
    // Some messages, such as the one that sets the font, come before WM_INITDIALOG. The user data
    // is still 0 then, and returning 0 leaves them to the default dialog handling.
    auto* self = reinterpret_cast<CKorvelUIDlg*>(win32::GetWindowLongPtrA(dialog, win32::kGwlUserData));
    return self != nullptr ? self->Dispatch(message, wParam, lParam) : 0;
}

intptr_t CKorvelUIDlg::Dispatch(uint32_t message, win32::WParam wParam, win32::LParam lParam) {
    switch (message) {
    case win32::kWmCommand: {
        // The low half of wParam is the control id, the high half the notification code. A new
        // selection in the category list arrives as 0x000103E8: id 1000, code 1. Command does not
        // take that id, so the message is reflected to the list box, whose Procedure then calls
        // SelectionChanged.
        const auto id = int32_t(wParam & 0xFFFF);
        const auto code = uint16_t(wParam >> 16);
        const auto control = win32::Hwnd(lParam);
        if (Command(code, id, control)) return 1;
        // Notifications no page takes go back to the control that sent them.
        if (control != 0) return win32::SendMessageA(control, win32::kOcmCommand, wParam, lParam);
        return 0;
    }
    case win32::kWmDrawItem:
        return encoding_.OnDrawItem(int32_t(wParam), reinterpret_cast<DrawItemStruct*>(lParam));
    case win32::kWmMeasureItem:
        return encoding_.OnMeasureItem(int32_t(wParam), reinterpret_cast<MeasureItemStruct*>(lParam));
    case win32::kWmTimer:
        CancelTimer(uintptr_t(wParam));
        return 1;
    // Sent by Load from the other thread but handled here on the dialog's thread; the sender waits
    // until Loaded has returned.
    case kLoadedMessage:
        Loaded();
        return 1;
    // Notifications of common controls go back to their sender in the same way as commands,
    // shifted by the reflection base. A null header or sender has nowhere to go.
    case win32::kWmNotify: {
        const auto* header = reinterpret_cast<const win32::NmHdr*>(lParam);
        if (header != nullptr && header->from != 0)
            return win32::SendMessageA(header->from, win32::kOcmBase + win32::kWmNotify, wParam, lParam);
        return 0;
    }
    default:
        return 0;
    }
}

// True means the notification is used up; false lets Dispatch reflect it to the control. A combo
// box that merely drops down, for example, fails the code check of its case and is reflected. In
// the page cases the page's handler runs before the follow-up, which reads the state the handler
// has just changed.
bool CKorvelUIDlg::Command(uint16_t code, int32_t id, win32::Hwnd control) {
    int32_t handled = 0;
    switch (id) {
    // The id is 2, the system's IDCANCEL, so Esc and the caption's close button arrive here as
    // well and take the same orderly way out as the button.
    case kIdCancelButton:
        Cancel();
        return true;
    case kIdHelpButton:
        Help();
        return true;
    case kIdBurnButton:
        Burn();
        return true;
    case kIdLabelChoice:
        if (code != win32::kCbnSelChange) return false;
        (void)general_.OnCommand(code, id, control, &handled);
        return true;
    case kIdMarkerChapters:
    case kIdLoopPlayback:
        if (code != win32::kBnClicked) return false;
        (void)general_.OnCommand(code, id, control, &handled);
        return true;
    case kIdPresetList:
    case kIdExportRange:
    case kIdFieldOrder:
        if (code != win32::kCbnSelChange) return false;
        (void)encoding_.OnCommand(code, id, control, &handled);
        EncodingFollowUp();
        return true;
    case kIdEditPreset:
    case kIdMaxBitrate:
    case kIdForceVbr:
        if (code != win32::kBnClicked) return false;
        (void)encoding_.OnCommand(code, id, control, &handled);
        EncodingFollowUp();
        return true;
    case kIdRecorderList:
        if (code != win32::kCbnSelChange) return false;
        (void)burning_.OnCommand(code, id, control, &handled);
        BurningFollowUp();
        return true;
    case kIdRescan:
    case kIdBurnOnly:
    case kIdTestOnly:
    case kIdTestThenBurn:
        if (code != win32::kBnClicked) return false;
        (void)burning_.OnCommand(code, id, control, &handled);
        BurningFollowUp();
        return true;
    case kIdCopies:
        // The up-down control also changes this edit, so the number of copies reaches the page
        // through this one notification whether it is typed or stepped.
        if (code != kEnUpdate) return false;
        (void)burning_.OnCommand(code, id, control, &handled);
        BurningFollowUp();
        return true;
    default:
        return false;
    }
}

void CKorvelUIDlg::EncodingFollowUp() {
    SizeEstimateState& estimate = encoding_.Settings().estimate;
    // The page raises this flag when it has a new estimate. It is lowered here so that the next
    // command redraws the status line only after another recomputation.
    if (estimate.recomputed != 0) {
        estimate.recomputed = 0;
        UpdateSpaceStatus();
    }
    // Must come after the status update, which sets the notEnoughSpace flag the rule reads.
    ApplyBurnRule();
}

void CKorvelUIDlg::BurningFollowUp() {
    // A changed recorder can change the disc's capacity and state, so the line is rebuilt before
    // the Burn rule looks at its result.
    if (burning_.Settings().refresh != 0) UpdateSpaceStatus();
    ApplyBurnRule();
}

void CKorvelUIDlg::Open() {
    // The cancel request lives outside this object, so a request left from an earlier dialog would
    // otherwise stop this one's recorder enumeration at once.
    RecorderListCancel().store(0);
    ready_.store(false);
    CentreOverOwnerInWorkArea(dialog_, parent_);
    // The position and size given do not matter: a status bar places itself along the bottom edge
    // of its parent.
    statusBar_ = win32::CreateWindowExA(0, win32::kStatusBarClass, "",
                                        win32::kWsChild | win32::kWsVisible | win32::kWsClipSiblings |
                                            win32::kWsClipChildren,
                                        win32::kCwUseDefault, win32::kCwUseDefault, win32::kCwUseDefault,
                                        win32::kCwUseDefault, dialog_, 0, nullptr, nullptr);
    const std::string loading = KorvelText(kTextLoading);
    win32::SendMessageA(statusBar_, win32::kSbSetTextA, 0, reinterpret_cast<win32::LParam>(loading.c_str()));
    win32::SendMessageA(statusBar_, win32::kSbSetIcon, 0, win32::LParam(icon_));
    for (const int32_t id : kNeverShownIds) {
        win32::ShowWindow(win32::GetDlgItem(dialog_, id), win32::kSwHide);
        EnableItem(dialog_, id, false);
    }
    // The record's choices must be in the pages' settings before the controls are created and
    // before the loading thread starts to use them.
    CopyRecordIntoPages();
    general_.Create(dialog_);
    burning_.Create(dialog_);
    encoding_.Create(dialog_);
    summary_.Create(dialog_);
    const win32::Hwnd list = win32::GetDlgItem(dialog_, kIdCategoryList);
    categories_.Attach(list, this);
    // Entries are added only to an empty list box, which keeps list indices and page indices in
    // step.
    if (win32::SendMessageA(list, win32::kLbGetCount, 0, 0) == 0) {
        categories_.AddPage(KorvelText(kDialogTextGeneral), &general_);
        categories_.AddPage(KorvelText(kDialogTextEncoding), &encoding_);
        categories_.AddPage(KorvelText(kDialogTextBurning), &burning_);
        categories_.AddPage(KorvelText(kDialogTextSummary), &summary_);
    }
    // The pages overlap in one area, so all but the General page are hidden before it is shown.
    burning_.Hide();
    encoding_.Hide();
    summary_.Hide();
    general_.Show();
    // Selecting by message sends no notification, so SelectionChanged does not run; that is why
    // General was shown by hand above.
    win32::SendMessageA(list, win32::kLbSetCurSel, 0, 0);
    // Until Loaded runs, the user can neither change page nor use the General page, so no command
    // touches settings the loading thread is working on. Cancel alone stays usable.
    win32::EnableWindow(list, false);
    general_.Disable();
    EnableItem(dialog_, kIdCancelButton, true);
    EnableItem(dialog_, kIdBurnButton, false);
    EnableItem(dialog_, kIdHelpButton, false);
    // Created suspended so that thread_ is filled before Load begins. If no thread can be made,
    // LoadingRuns answers false and Cancel closes the dialog directly.
    thread_ = win32::Thread::CreateSuspended(&LoadingThread, this, 0);
    if (thread_ != nullptr) (void)thread_->Resume();
}

uint32_t CKorvelUIDlg::LoadingThread(void* dialog) {
    static_cast<CKorvelUIDlg*>(dialog)->Load();
    return 0;
}

// Runs on the loading thread. COM is initialised for this thread first, as the initialisation of
// the dialog's thread does not extend to it, and each way out ends it again.
void CKorvelUIDlg::Load() {
    (void)com::CoInitialize(nullptr);
    general_.Load();
    const win32::HCursor previous = win32::SetCursor(win32::LoadWaitCursor());
    burning_.Load();
    // The one point where a cancelled load turns back: the pages after it are not loaded and
    // kLoadedMessage is not sent, so the controls stay disabled until CancelTimer closes the
    // dialog.
    if (RecorderListCancel().load() != 0) {
        // The cursor goes back here too: a cancelled load must not leave the hourglass behind.
        win32::SetCursor(previous);
        com::CoUninitialize();
        return;
    }
    encoding_.Load();
    summary_.Load();
    // The rest runs on the dialog's thread (the send waits for it): the pages' state it reads and
    // writes is the one the user's commands reach once the controls are enabled.
    win32::SendMessageA(dialog_, kLoadedMessage, 0, 0);
    com::CoUninitialize();
    win32::SetCursor(previous);
}

void CKorvelUIDlg::Loaded() {
    win32::EnableWindow(categories_.Window(), true);
    // Has to be set before ApplyBurnRule below, which does nothing while it is false.
    ready_.store(true);
    EnableItem(dialog_, kIdCancelButton, true);
    // Only provisional: the Burn rule at the end of this method decides from the loaded recorder
    // and the space flag whether the button stays enabled.
    EnableItem(dialog_, kIdBurnButton, true);
    EnableItem(dialog_, kIdHelpButton, true);
    // General is the page in view, because the category list was disabled during the whole
    // loading.
    general_.Enable();
    UpdateSpaceStatus();
    ApplyBurnRule();
}

bool CKorvelUIDlg::LoadingRuns() const {
    // A wait of 0 ms does not block; a timeout means the thread has not ended. With no thread the
    // answer is false.
    return thread_ != nullptr && thread_->Wait(0) == win32::kWaitTimeout;
}

void CKorvelUIDlg::CloseThread() {
    // Callers first make sure through LoadingRuns that the thread has ended; this only lets go of
    // the thread object.
    thread_.reset();
}

void CKorvelUIDlg::CleanupPages() {
    // Permitted only once the loading thread is over, since Load works on the same pages.
    general_.Cleanup();
    burning_.Cleanup();
    encoding_.Cleanup();
    summary_.Cleanup();
}

void CKorvelUIDlg::Cancel() {
    // The dialog's thread must not wait here: the loading thread sends messages to this window,
    // and each would then wait for the other. The request is set instead, and the timer looks for
    // the end of the thread while messages go on being handled.
    if (LoadingRuns()) {
        RecorderListCancel().store(1);
        const std::string cancelling = KorvelText(kTextCancelling);
        win32::SendMessageA(statusBar_, win32::kSbSetTextA, 0,
                            reinterpret_cast<win32::LParam>(cancelling.c_str()));
        // Pressing Cancel again sets the same timer anew, which restarts its period rather than
        // adding a second timer.
        win32::SetTimer(dialog_, kCancelTimer, kCancelTimerMs, nullptr);
        return;
    }
    // Reached when the loading is over or never began, so the pages can be cleaned up and the
    // dialog closed at once.
    CloseThread();
    CleanupPages();
    win32::EndDialog(dialog_, kIdCancelButton);
}

void CKorvelUIDlg::CancelTimer(uintptr_t id) {
    // Checks once per 1000 ms. If the thread ends 2.3 seconds after Cancel, the ticks at 1 and 2
    // seconds return here and the one at 3 seconds closes the dialog.
    if (id != kCancelTimer || LoadingRuns()) return;
    CloseThread();
    win32::KillTimer(dialog_, kCancelTimer);
    // The request has been served and is withdrawn, because it outlives this dialog.
    RecorderListCancel().store(0);
    CleanupPages();
    win32::EndDialog(dialog_, kIdCancelButton);
}

void CKorvelUIDlg::Help() const {
    win32::HKey key = nullptr;
    // Without the key Help does nothing and shows no message.
    if (win32::RegOpenKeyExA(win32::kHKeyLocalMachine, kHelpKey, 0, win32::kKeyRead, &key) != 0) return;
    // A longer value is cut to the buffer and every value is terminated.
    uint32_t size = 0;
    // The first query has no buffer and only yields the size; the second fills a string of that
    // size.
    if (win32::RegQueryValueExA(key, kHelpValue, nullptr, nullptr, nullptr, &size) == 0) {
        std::string value(size, '\0');
        // An empty value needs no second query and is passed on as an empty path.
        if (size == 0 || win32::RegQueryValueExA(key, kHelpValue, nullptr, nullptr,
                                                 reinterpret_cast<uint8_t*>(value.data()), &size) == 0) {
            // A stored size normally includes the terminator: an 8-character path comes as 9 bytes
            // and is cut back to 8. A value of 300 bytes without a NUL is cut to 259.
            value.resize(std::min<size_t>(strnlen(value.c_str(), size), kHelpPathBytes - 1));
            (void)win32::ShellExecuteA(dialog_, "open", value.c_str(), nullptr, nullptr,
                                       win32::kSwShowNormal);
        }
    }
    // Reached on every path once the key is open, also when a query fails.
    win32::RegCloseKey(key);
}

void CKorvelUIDlg::UpdateSpaceStatus() {
    const double capacity = core_.RecorderCapacity();
    EncodingSettings& encoding = encoding_.Settings();
    // Cleared first and raised again below for either of two reasons: the disc is too small, or no
    // recorder is ready.
    encoding.notEnoughSpace = 0;
    const double estimate = encoding.estimate.estimatedSize;
    double estimateValue = 0, capacityValue = 0;
    std::string estimateUnit, capacityUnit, warning;
    SizeWithUnit(estimate, &estimateValue, &estimateUnit);
    SizeWithUnit(capacity, &capacityValue, &capacityUnit);
    // Both sizes are compared in MB, before units are chosen for display. A capacity of 4483 and
    // an estimate of 5120 show as 4.38 and 5.00 in GB, with the warning appended and the flag set.
    // Equal sizes count as enough.
    if (capacity < estimate) {
        warning = KorvelText(kTextDiscTooSmall);
        encoding.notEnoughSpace = 1;
    }
    const std::string needed = KorvelText(kTextNeeded);
    const std::string available = KorvelText(kTextAvailable);
    // The first call only measures. The second must use the same format and arguments, since its
    // buffer is made from this length plus one byte for the terminator; a negative result leads to
    // an empty text.
    const int length =
        std::snprintf(nullptr, 0, "%s%.2f%s%s%.2f%s%s", needed.c_str(), estimateValue, estimateUnit.c_str(),
                      available.c_str(), capacityValue, capacityUnit.c_str(), warning.c_str());
    std::string text(size_t(std::max(length, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), "%s%.2f%s%s%.2f%s%s", needed.c_str(), estimateValue,
                  estimateUnit.c_str(), available.c_str(), capacityValue, capacityUnit.c_str(),
                  warning.c_str());
    // Drops the terminator's byte, so the string's size equals its text.
    text.resize(size_t(std::max(length, 0)));
    win32::SendMessageA(statusBar_, win32::kSbSetIcon, 0, 0);
    const BurningSettings& burning = burning_.Settings();
    // Readiness is judged by comparing the state text with the Ready text, so whatever sets
    // stateText has to use that same text. This check overrides the size comparison: without a
    // ready recorder the line is empty and Burn stays blocked, however small the estimate.
    if (burning.recorderIndex == -1 || burning.stateText != KorvelText(kTextReady)) {
        text.clear();
        encoding.notEnoughSpace = 1;
    } else {
        win32::SendMessageA(statusBar_, win32::kSbSetIcon, 0, win32::LParam(icon_));
    }
    win32::SendMessageA(statusBar_, win32::kSbSetTextA, 0, reinterpret_cast<win32::LParam>(text.c_str()));
}

void CKorvelUIDlg::ApplyBurnRule() {
    // Keeps commands and follow-ups during the loading from enabling Burn before the recorders are
    // known.
    if (!ready_.load()) return;
    const BurningSettings& burning = burning_.Settings();
    // All three conditions are needed. The space flag is the one left by the last
    // UpdateSpaceStatus, so that must have run after any change of estimate or recorder.
    const bool enable =
        burning.recorderIndex != -1 && burning.notReady == 0 && encoding_.Settings().notEnoughSpace == 0;
    EnableItem(dialog_, kIdBurnButton, enable);
}

void CKorvelUIDlg::CopyRecordIntoPages() {
    const ExportSettings& record = *settings_;
    // Settings returns a reference, so these assignments go straight into the page's own state.
    EncodingSettings& encoding = encoding_.Settings();
    encoding.presetName = FieldText(record.presetName);
    encoding.presetList = record.presetFromSystemList;
    encoding.fields = record.fieldOrder;
    encoding.estimate.exportRange = record.exportRange;
    encoding.estimate.maxBitrate = record.maxBitrate;
    encoding.estimate.forceVBR = record.forceVBR;
    BurningSettings& burning = burning_.Settings();
    // The recorder's name is handed over beside its index; WriteRecord later stores both again.
    burning.savedRecorder = FieldText(record.burnerName);
    burning.recorderIndex = record.recorderIndex;
    burning.recorderSpeed = record.recorderSpeed;
    burning.copies = record.copies;
    burning.burnOption = record.burnMode;
    GeneralSettings& general = general_.Settings();
    general.chaptersAtMarkers = record.chaptersAtMarkers;
    general.loopPlayback = record.loopPlayback;
}

void CKorvelUIDlg::WriteRecord() {
    ExportSettings& record = *settings_;
    // The settings come from the snapshot, not from the live pages, so Burn has to fill it first.
    const PageSnapshot& s = snapshot_;
    // Taken from the page itself, as the snapshot holds only the settings structures.
    record.presetStream = encoding_.TakePresetStream();
    CopyField(record.presetName, s.encoding.presetName);
    // The name is looked up by index in the core, then cut to the field like any other text.
    CopyField(record.burnerName, core_.RecorderDisplayName(s.burning.recorderIndex));
    record.presetFromSystemList = s.encoding.presetList;
    // Audio and video are always written as 1 and chaptersAtEdits as 0; no page setting feeds
    // these three.
    record.outputAudio = 1;
    record.outputVideo = 1;
    record.fieldOrder = s.encoding.fields;
    record.exportRange = s.encoding.estimate.exportRange;
    record.maxBitrate = s.encoding.estimate.maxBitrate;
    record.forceVBR = s.encoding.estimate.forceVBR;
    record.discLabel = s.general.discLabel;
    record.chaptersAtMarkers = s.general.chaptersAtMarkers;
    record.chaptersAtEdits = 0;
    record.loopPlayback = s.general.loopPlayback;
    record.recorderIndex = s.burning.recorderIndex;
    // With a recorder chosen the record gets 1, whatever the page holds; only index -1 passes the
    // page's value through.
    record.recorderSpeed = s.burning.recorderIndex != -1 ? 1 : s.burning.recorderSpeed;
    record.copies = s.burning.copies;
    record.burnMode = s.burning.burnOption;
    // The computed rate counts only while maxBitrate is set. With it at 0 and an estimate of 7.2,
    // the record gets 5.0.
    record.videoBitrate = s.encoding.estimate.maxBitrate != 0 ? s.encoding.estimate.videoBitrate : 5.0;
}

void CKorvelUIDlg::Burn() {
    // Copies of all three pages are taken before anything is written, so the record and the space
    // check below use the same state.
    snapshot_.general = general_.Settings();
    snapshot_.encoding = encoding_.Settings();
    snapshot_.burning = burning_.Settings();
    WriteRecord();
    const std::string& folder = Module().TemporaryFolder;
    uint64_t freeBytes = 0;
    // Free space that cannot be read counts as too little: a build could fill the disk.
    const bool known = win32::GetDiskFreeSpaceExA(folder.c_str(), &freeBytes, nullptr, nullptr);
    // Whole megabytes, rounded down: 1048575 free bytes count as 0 MB. The estimate is cut to
    // whole megabytes in the same way before the two are compared.
    const auto freeMB = int64_t(freeBytes / 1048576);
    const auto needed = int64_t(snapshot_.encoding.estimate.estimatedSize);
    if (known && freeMB >= needed) {
        win32::EnableWindow(dialog_, false);
        // Ends the modal loop, and Run returns this id, which tells its caller that the record
        // holds choices to burn.
        win32::EndDialog(dialog_, kIdBurnButton);
        return;
    }
    // Too little or unknown space only brings up this message with the folder's name. The dialog
    // stays open, so the user can free space and press Burn again, which takes a new snapshot.
    const std::string text = KorvelText(kTextTempSpaceBefore) + folder + KorvelText(kTextTempSpaceAfter);
    const std::string caption = KorvelText(kTextTempSpaceCaption);
    (void)win32::MessageBoxA(dialog_, text.c_str(), caption.c_str(),
                             win32::kMbOk | win32::kMbIconExclamation);
}

} // namespace korvel
