// The encode job's save dialog: its filter, the record it shows, and the loop over the path rules.
#include "encoder/sarnel/SaveDialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "encoder/sarnel/EncodeJob.h"
#include "encoder/sarnel/SarnelModule.h"
#include "outside/encoder-framework/PushEncoder.h"
#include "outside/host/HostRecords.h"
#include "outside/win32-ui/FileDialogs.h"
#include "outside/win32-ui/MessageBox.h"
#include "outside/win32-ui/Windows.h"
#include "outside/win32/files/WinPath.h"

namespace sarnel {

namespace {

// The writer's longest file name.
constexpr uint32_t kCapsFileNameLimit = 0x1000000;
// A limit the encoder reports as "any"; ChooseOutputFile turns it into no limit at all.
constexpr uint32_t kAnyLimit = 0x40000000;
// Counts the NUL, so at most 289 characters of a suggestion fit.
constexpr size_t kFileBufferCharacters = 290;
constexpr int32_t kStringSaveTitle = 10006;

// Cuts the file name of text to keep L - e characters from the last backslash on (the backslash
// counting as one), at least the backslash and one character; nothing without a backslash.
std::string CutName(const std::string& text, uint32_t limit, size_t e) {
    // The e characters leave room for the dot and extension the dialog can append. With limit 10
    // and e 4, C:\out\abcdefgh.wmv becomes C:\out\abcde; adding .wmv makes a 9-character name,
    // just under the limit.
    const size_t slash = text.rfind('\\');
    if (slash == std::string::npos) return text;
    // Signed 64-bit arithmetic keeps a limit smaller than e from wrapping: 3 - 4 gives -1, which
    // is raised to 2.
    const int64_t keep = std::max<int64_t>(int64_t(limit) - int64_t(e), 2);
    return text.substr(0, std::min(text.size(), slash + size_t(keep)));
}

constexpr int32_t kStringEntireSequence = 10001;
constexpr int32_t kStringWorkArea = 10002;
constexpr int32_t kStringEntireClip = 10004;
constexpr int32_t kStringInToOut = 10005;
// Name of the window property that ties the template window to its job between messages.
constexpr char kJobProperty[] = "Sarnel save dialog job";

// Dialog 201: the "Export Range:" label and list and the "Settings..." button, in the template's
// own coordinates (the set-up places the list and button).
void RegisterSaveTemplate() {
    win32::ChildDialogTemplate child;
    child.width = 400;
    child.height = 64;
    child.controls = {{-1, "static", "Export Range:", {8, 6, 92, 22}},
                      {kRangeList, "combobox", "", {96, 4, 296, 26}},
                      {kSettingsButton, "button", "Settings...", {304, 4, 379, 27}}};
    // Registered under the same instance and template id that ChooseOutputFile puts in the dialog
    // record, so this must happen before the dialog opens.
    win32::RegisterDialogTemplate(Module().instance, kSaveTemplate, child);
}

int32_t Width(const win32::Rect& rect) {
    return rect.right - rect.left;
}
int32_t Height(const win32::Rect& rect) {
    return rect.bottom - rect.top;
}

// Places the template as wide as the file dialog, the button below Cancel (one gap lower, Cancel's
// edges, OK's height) and the range list below the file-type list (two gaps lower, its edges and
// height), in the template's coordinates.
void PlaceTemplateControls(win32::Hwnd child) {
    const win32::Hwnd dialog = win32::GetParent(child);
    win32::Rect dialogRect, childRect, ok, cancel, typeList;
    win32::GetWindowRect(dialog, &dialogRect);
    win32::GetWindowRect(child, &childRect);
    win32::GetWindowRect(win32::GetDlgItem(dialog, win32::kFileDialogOk), &ok);
    win32::GetWindowRect(win32::GetDlgItem(dialog, win32::kFileDialogCancel), &cancel);
    win32::GetWindowRect(win32::GetDlgItem(dialog, win32::kFileDialogTypeList), &typeList);
    // Only the size changes. The corner stays where childRect found it, so the offsets taken from
    // childRect below remain valid.
    win32::MoveWindow(child, childRect.left, childRect.top, Width(dialogRect), Height(childRect), true);
    // If OK ends at 400 and Cancel spans 406 to 429, the gap is 6 and the button starts at 435. A
    // type list ending at 429 puts the range list at 441. The template's own top is then
    // subtracted from both.
    const int32_t gap = cancel.top - ok.bottom;
    // Dialog client coordinates to the template's.
    const int32_t dx = -childRect.left, dy = -childRect.top;
    win32::MoveWindow(win32::GetDlgItem(child, kSettingsButton), cancel.left + dx, cancel.bottom + gap + dy,
                      Width(cancel), Height(ok), true);
    win32::MoveWindow(win32::GetDlgItem(child, kRangeList), typeList.left + dx,
                      typeList.bottom + 2 * gap + dy, Width(typeList), Height(typeList), true);
}

void SetUpTemplate(win32::Hwnd child, const win32::OpenFileName& record) {
    auto* job = reinterpret_cast<EncodeJob*>(record.custData);
    // Later messages do not carry the dialog record, so the job pointer is kept on the window.
    // Until this is set the hook ignores size and command messages.
    win32::SetPropA(child, kJobProperty, record.custData);
    const bool clip = job->Compile() != nullptr && job->Compile()->clipFlag != 0;
    const win32::Hwnd list = win32::GetDlgItem(child, kRangeList);
    // The order matters: the list index is the job's export range, with 0 for the entire clip or
    // sequence and 1 for the marked part.
    for (const int32_t id :
         {clip ? kStringEntireClip : kStringEntireSequence, clip ? kStringInToOut : kStringWorkArea}) {
        char text[256];
        LoadPlugInString(text, id);
        win32::SendMessageA(list, win32::kCbAddString, 0, reinterpret_cast<intptr_t>(text));
    }
    // Must follow the loop, as an entry can be selected only once it has been added.
    win32::SendMessageA(list, win32::kCbSetCurSel, win32::WParam(job->ExportRange()), 0);
    PlaceTemplateControls(child);
}

// Centres the file dialog over its owner (the dialog's place is relative to the owner's parent,
// as the owner's is).
void CentreOverOwner(win32::Hwnd dialog, win32::Hwnd owner) {
    win32::Rect place, over;
    // Without an owner, or when either rectangle cannot be read, the dialog stays where it is.
    if (owner == 0 || !win32::GetWindowRect(dialog, &place) || !win32::GetWindowRect(owner, &over)) return;
    // An owner at left 100 and 800 wide puts a 600-wide dialog at 200. A dialog wider than its
    // owner sticks out equally on both sides.
    win32::MoveWindow(dialog, over.left + (Width(over) - Width(place)) / 2,
                      over.top + (Height(over) - Height(place)) / 2, Width(place), Height(place), true);
}

// The template's hook: set-up, size, the button and the list; every other message answers 0 and
// changes nothing.
uintptr_t SaveDialogHook(win32::Hwnd child, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Null until SetUpTemplate has stored the property, so each case that uses the job checks it
    // first.
    auto* job = reinterpret_cast<EncodeJob*>(win32::GetPropA(child, kJobProperty));
    switch (message) {
    case win32::kWmInitDialog:
        if (lParam != 0) SetUpTemplate(child, *reinterpret_cast<const win32::OpenFileName*>(lParam));
        break;
    case win32::kWmSize:
        if (job != nullptr) PlaceTemplateControls(child);
        break;
    case win32::kWmCommand: {
        // WM_COMMAND packs the control's id in the low 16 bits of wParam and the notification code
        // in the high 16.
        const auto control = int32_t(wParam & 0xFFFF);
        const auto code = uint32_t(wParam >> 16);
        if (job == nullptr) break;
        // The options dialog gets the file dialog as its parent, not the template window inside
        // it.
        if (control == kSettingsButton && code == win32::kBnClicked)
            (void)job->RunOptionsDialog(win32::GetParent(child), false);
        else if (control == kRangeList && code == win32::kCbnSelChange) {
            const auto selected =
                int32_t(win32::SendMessageA(win32::Hwnd(lParam), win32::kCbGetCurSel, 0, 0));
            // The list answers -1 when nothing is selected; the job then keeps its earlier range.
            if (selected >= 0) job->SetExportRange(selected);
        }
        break;
    }
    case win32::kWmNotify: {
        const auto* notify = reinterpret_cast<const win32::OfNotify*>(lParam);
        // Windows sends this notification once it has finished arranging the dialog's controls, so
        // the centring works with the final size.
        if (notify != nullptr && notify->header.code == win32::kCdnInitDone && notify->record != nullptr)
            CentreOverOwner(win32::GetParent(child), notify->record->owner);
        break;
    }
    default:
        break;
    }
    // Zero lets the file dialog carry on with its own handling of the message.
    return 0;
}

// C:\a\clip.wmv gives 8. A path without a backslash gives 0, so it stays under any limit above
// zero.
size_t NameLength(const std::string& path) {
    const size_t slash = path.rfind('\\');
    return slash == std::string::npos ? 0 : path.size() - slash - 1;
}

} // namespace

// Checks the whole path's length first, then the file name's. A message of 0 means the path is
// accepted; otherwise the verdict holds a string id and a shortened path for the next round of the
// dialog.
PathVerdict CheckChosenPath(const std::string& path, const std::string& jobExtension,
                            std::optional<uint32_t> limit) {
    PathVerdict verdict;
    // Counts the dot: wmv gives 4.
    const size_t e = jobExtension.empty() ? 0 : jobExtension.size() + 1;
    if (path.size() >= kLongestPath) {
        verdict.message = kMessagePathTooLong;
        const size_t slash = path.rfind('\\');
        const size_t dot = path.rfind('.');
        // A dot counts only after the last backslash, so C:\v1.2\clip has no extension.
        const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        const size_t x = hasExtension ? path.size() - dot - 1 : 0;
        // Shortens the part before the dot and keeps the extension. The lengths add up to
        // kLongestPath - 1, the longest accepted: for wmv that is kLongestPath - 5, plus the dot,
        // plus 3. An extension too long to leave room in front would make the subtraction wrap, so
        // it takes the plain cut.
        if (hasExtension && x < kLongestPath - 2)
            verdict.suggestion = path.substr(0, kLongestPath - 2 - x) + "." + path.substr(dot + 1);
        else
            verdict.suggestion = path.substr(0, kLongestPath - 1);
        // A path cut to length can still have too long a name, and the next round would refuse the
        // dialog's own suggestion, so the name rule is applied here as well.
        if (limit && verdict.suggestion.find('\\') != std::string::npos &&
            NameLength(verdict.suggestion) >= *limit)
            verdict.suggestion = CutName(verdict.suggestion, *limit, e);
        return verdict;
    }
    // A name must be shorter than the limit: with limit 10, 9 characters pass and 10 are refused.
    if (!limit || path.rfind('\\') == std::string::npos || NameLength(path) < *limit) return verdict;
    verdict.message = kMessageNameTooLong;
    verdict.suggestion = CutName(path, *limit, e);
    return verdict;
}

std::string EncodeJob::BuildFileFilter() const {
    // Format name and extension are used together or not at all; if either is missing the filter
    // becomes All Files(*.*).
    const bool named = !names_.format.empty() && !extension_.empty();
    const std::string name = named ? win32::detail::WideToAnsi(names_.format) : "All Files";
    const std::string extension = named ? win32::detail::WideToAnsi(extension_) : "*";
    char display[128], pattern[128];
    std::snprintf(display, sizeof display, "%s(*.%s)", name.c_str(), extension.c_str());
    std::snprintf(pattern, sizeof pattern, "*.%s", extension.c_str());
    // Windows reads the filter as display and pattern pairs, each ended by a NUL, with one more
    // NUL after the last. For Windows Media and wmv the pair is Windows Media(*.wmv) and *.wmv.
    // The NULs are added as single characters because a string literal would stop at them.
    std::string filter = std::string(display) + '\0' + pattern + '\0' + '\0';
    // Both buffers full give 127 + 1 + 127 + 2 = 257 characters. The cut keeps 253 and adds three
    // NULs, making 256 with the list still properly ended.
    if (filter.size() > 256) filter = filter.substr(0, 253) + std::string(3, '\0');
    return filter;
}

int32_t EncodeJob::ChooseOutputFile() {
    char title[256];
    LoadPlugInString(title, kStringSaveTitle);
    const std::string filter = BuildFileFilter();
    const std::string extension = win32::detail::WideToAnsi(extension_);
    std::optional<uint32_t> limit;
    uint32_t value = 0, size = sizeof value;
    // A limit of 0 would refuse every name the user could give: it counts as none, like "any".
    if (encoder_->GetInputCaps(kCapsFileNameLimit, &value, &size, nullptr, nullptr) == Tondrel::kVOk &&
        value != kAnyLimit && value != 0)
        limit = value;
    char errorTitle[256];
    LoadPlugInString(errorTitle, kStringErrorTitle);
    RegisterSaveTemplate();
    std::string suggestion;
    // Each round shows a new dialog, until a path passes the check (0, with chosenPath_ set) or
    // the dialog ends without a choice (1, with chosenPath_ unchanged).
    for (;;) {
        char file[kFileBufferCharacters] = {};
        // Copying at most one byte less than the zeroed buffer keeps the final NUL. In the first
        // round the suggestion is empty and so is the name field.
        std::memcpy(file, suggestion.data(), std::min(suggestion.size(), sizeof file - 1));
        win32::OpenFileName record;
        record.structSize = win32::kOpenFileNameSize;
        record.owner = parentWindow_ != 0 ? win32::Hwnd(parentWindow_) : win32::GetForegroundWindow();
        record.filter = filter.c_str();
        record.file = file;
        record.maxFile = sizeof file;
        record.title = title;
        record.flags = kSaveDialogFlags;
        record.defExt = extension.c_str();
        record.instance = Module().instance;
        record.templateId = kSaveTemplate;
        // Carries the job to the hook, where SetUpTemplate reads it back. The dialog is modal, so
        // the job and the local buffers outlast it.
        record.custData = reinterpret_cast<intptr_t>(this);
        record.hook = SaveDialogHook;
        if (!win32::GetSaveFileNameA(&record)) return 1;
        const std::string path(file, strnlen(file, sizeof file));
        const PathVerdict verdict = CheckChosenPath(path, extension, limit);
        if (verdict.message == 0) {
            chosenPath_ = path;
            return 0;
        }
        char text[512];
        LoadPlugInString(text, verdict.message);
        // This verdict arises only with a limit set, so reading *limit is valid. The loaded string
        // serves as the format and has to hold exactly one int conversion.
        if (verdict.message == kMessageNameTooLong) {
            char formatted[600];
            std::snprintf(formatted, sizeof formatted, text, int(*limit));
            std::strncpy(text, formatted, sizeof text - 1);
            // strncpy adds no NUL when the source fills the space, so the last byte is set by
            // hand.
            text[sizeof text - 1] = '\0';
        }
        (void)win32::MessageBoxA(win32::Hwnd(parentWindow_), text, errorTitle, win32::kMbIconStop);
        // The next dialog opens with the shortened path already filled in.
        suggestion = verdict.suggestion;
    }
}

} // namespace sarnel
