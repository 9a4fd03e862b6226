// The DVD burning page over the window stand-in's controls and the core's recorder list.
#include "encoder/korvel/BurningPage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "encoder/korvel/DiscBuilder.h"
#include "outside/win32-ui/Windows.h"

namespace korvel {
namespace {

// Keeps the burning page's controls, its settings block and the core's chosen recorder in step.
// Load fills the list and the controls from the settings; after that OnCommand turns each
// notification into a changed setting and, for the recorder, into a new choice in the core. The
// core has to be told of the choice before its test mode or state is asked for, because both
// answers concern the chosen recorder. GetSummary reads most of its texts back from the controls,
// so it shows what the dialog shows.
constexpr uint32_t kTextBurningPage = 2024;
constexpr uint32_t kTextRecorder = 2025;
constexpr uint32_t kTextSpeed = 2026;
constexpr uint32_t kTextState = 2027;
constexpr uint32_t kTextCopies = 2028;
constexpr uint32_t kTextBurnOption = 2029;
// Indexed by burnOption, so the order must stay that of the options 0, 1 and 2.
constexpr uint32_t kTextBurnOptions[] = {2030, 2031, 2032};
constexpr uint32_t kTextAutomatic = 2064;

constexpr int32_t kBurningControlIds[] = {1037, 1038, 1039, 1040, 1041, 1042, 1051,
                                          1052, 1045, 1046, 1047, 1048, 1049, 1050};
constexpr uint16_t kEnUpdateCode = 0x0400; // the edit's text is about to show changed
constexpr int32_t kTestModeIds[] = {kIdTestOnly, kIdTestThenBurn};
// The position is the burnOption value. OnCommand relies on the ids being consecutive as well:
// 1050 - 1048 gives option 2.
constexpr int32_t kBurnOptionIds[] = {kIdBurnOnly, kIdTestOnly, kIdTestThenBurn};

// A control's text, at most 255 bytes.
std::string ControlText(win32::Hwnd control) {
    // Zeroed, so a control that yields no text gives an empty string.
    char text[256] = {};
    (void)win32::GetWindowTextA(control, text, int32_t(sizeof text));
    return text;
}

// The copies edit's text as the unsigned number it starts with (0 for none), pulled into the range.
int32_t CopiesOf(const std::string& text) {
    // strtoull sets errno only on overflow and never clears it, so an old ERANGE would otherwise
    // read as one of its own.
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    // Compared before the value is narrowed to 32 bits. "250" gives 100, and "-5" wraps to a huge
    // unsigned number and gives 100 too; "12abc" gives 12, and an empty text reads as 0 and gives
    // 1.
    if (errno == ERANGE || value > uint64_t(kMaxCopies)) return kMaxCopies;
    return std::max<int32_t>(kMinCopies, int32_t(value));
}

} // namespace

// A dialog of 0 leaves dialog_ as it was; Load and the recorder, rescan and copies commands do
// nothing while it is 0.
void CDVDBurningControls::Create(Hwnd dialog) {
    if (dialog == 0) return;
    dialog_ = dialog;
    win32::SendDlgItemMessageA(dialog, kIdCopiesSpinner, win32::kUdmSetBuddy,
                               win32::GetDlgItem(dialog, kIdCopies), 0);
    settings_.notReady = 0;
}

// Appends to the combo box without clearing it, so a refill has to reset the content first. After
// a non-zero result from the core nothing is added to the control.
int32_t CDVDBurningControls::FillRecorderList() {
    std::vector<RecorderEntry> list;
    const int32_t result = core_.EnumerateRecorders(list);
    if (result != 0) return result;
    const win32::Hwnd recorders = win32::GetDlgItem(dialog_, kIdRecorderList);
    for (const RecorderEntry& entry : list) {
        const win32::LResult at =
            win32::SendMessageA(recorders, win32::kCbAddString, 0,
                                win32::LParam(reinterpret_cast<intptr_t>(entry.displayName.c_str())));
        // The item data holds the core's recorder index, which may differ from the position in the
        // list. Negative answers are the combo box's error codes, and such an entry gets no data.
        if (at >= 0) win32::SendMessageA(recorders, win32::kCbSetItemData, win32::WParam(at), entry.index);
    }
    return 0;
}

// Sets all three buttons, so exactly one ends up checked when burnOption is 0, 1 or 2.
void CDVDBurningControls::CheckBurnOption() {
    for (int32_t option = 0; option < 3; ++option)
        win32::SendDlgItemMessageA(dialog_, kBurnOptionIds[option], win32::kBmSetCheck,
                                   option == settings_.burnOption ? win32::kBstChecked : win32::kBstUnchecked,
                                   0);
}

void CDVDBurningControls::ApplyTestMode() {
    const bool testMode = core_.RecorderHasTestMode();
    // Reset before CheckBurnOption, so that the checked button is never one of the two about to be
    // disabled.
    if (!testMode) settings_.burnOption = 0;
    CheckBurnOption();
    EnableControls(kTestModeIds, std::size(kTestModeIds), testMode);
}

void CDVDBurningControls::UpdateRecorderStatus() {
    settings_.stateText = core_.RecorderStateText();
    // Readiness is judged by comparing the shown text with the table's ready text; both come
    // through KorvelText and so from the same string table.
    settings_.notReady = settings_.stateText != KorvelText(kTextReady) ? 1 : 0;
    win32::SetDlgItemTextA(dialog_, kIdRecorderState, settings_.stateText.c_str());
}

// Gives the recorder index stored with the selected entry, not its position, or -1 when nothing is
// selected.
int32_t CDVDBurningControls::SelectedRecorder() const {
    const win32::Hwnd recorders = win32::GetDlgItem(dialog_, kIdRecorderList);
    const win32::LResult selected = win32::SendMessageA(recorders, win32::kCbGetCurSel, 0, 0);
    if (selected < 0) return -1;
    return int32_t(win32::SendMessageA(recorders, win32::kCbGetItemData, win32::WParam(selected), 0));
}

void CDVDBurningControls::Load() {
    if (dialog_ == 0 || FillRecorderList() != 0) return;
    const win32::Hwnd spinner = win32::GetDlgItem(dialog_, kIdCopiesSpinner);
    win32::SendMessageA(spinner, win32::kUdmSetBase, 10, 0);
    win32::SendMessageA(spinner, win32::kUdmSetRange32, kMinCopies, kMaxCopies);
    // Printed as unsigned, so a stored -1 becomes "4294967295" and CopiesOf turns it into 100.
    const std::string copies = std::to_string(uint32_t(settings_.copies));
    win32::SetDlgItemTextA(dialog_, kIdCopies, copies.c_str());
    // What the edit's update notification does with the text: a record's value outside the range
    // (a negative one reads as a large unsigned number) is pulled in.
    settings_.copies = CopiesOf(copies);
    win32::SendMessageA(spinner, win32::kUdmSetPos32, 0, settings_.copies);
    CheckBurnOption();

    const win32::Hwnd recorders = win32::GetDlgItem(dialog_, kIdRecorderList);
    const auto count = win32::SendMessageA(recorders, win32::kCbGetCount, 0, 0);
    settings_.recorderIndex = -1;
    if (count > 0) {
        // The first entry stays chosen when no name matches the saved one.
        win32::LResult chosen = 0;
        for (win32::LResult i = 0; i < count; ++i) {
            const auto index =
                int32_t(win32::SendMessageA(recorders, win32::kCbGetItemData, win32::WParam(i), 0));
            // The display name begins with the drive letter, so a recorder whose letter has
            // changed no longer matches its saved name.
            if (core_.RecorderDisplayName(index) == settings_.savedRecorder) {
                chosen = i;
                break;
            }
        }
        win32::SendMessageA(recorders, win32::kCbSetCurSel, win32::WParam(chosen), 0);
        settings_.recorderIndex = SelectedRecorder();
    }
    settings_.notReady = 0;
    // Has to come before UpdateRecorderStatus, which asks the core for the state of the chosen
    // recorder.
    core_.ChooseRecorder(settings_.recorderIndex);
    UpdateRecorderStatus();
    settings_.recorderSpeed = 1;
    // GetSummary puts its items under category 0, the one added here.
    summary_.AddCategory(KorvelText(kTextBurningPage));
    // With no recorder the test options stay enabled and the saved option is kept.
    if (settings_.recorderIndex != -1 && !core_.RecorderHasTestMode()) {
        settings_.burnOption = 0;
        CheckBurnOption();
        EnableControls(kTestModeIds, std::size(kTestModeIds), false);
    }
}

void CDVDBurningControls::Show() {
    ShowControls(kBurningControlIds, std::size(kBurningControlIds), true);
}

void CDVDBurningControls::Hide() {
    ShowControls(kBurningControlIds, std::size(kBurningControlIds), false);
}

int32_t CDVDBurningControls::OnCommand(uint16_t code, int32_t id, Hwnd, int32_t* handled) {
    // Cleared on every command, so the flag is set only right after a Rescan click.
    settings_.refresh = 0;
    bool mine = true;
    switch (id) {
    case kIdRecorderList:
        // A notification that is ignored for its code still counts as handled, because mine stays
        // true for the page's own ids.
        if (code != win32::kCbnSelChange || dialog_ == 0) break;
        settings_.recorderIndex = SelectedRecorder();
        settings_.recorderSpeed = 1;
        core_.ChooseRecorder(settings_.recorderIndex);
        ApplyTestMode();
        UpdateRecorderStatus();
        break;
    case kIdRescan:
        if (code != win32::kBnClicked || dialog_ == 0) break;
        // FillRecorderList only appends, so without the reset every rescan would list the
        // recorders again.
        win32::SendDlgItemMessageA(dialog_, kIdRecorderList, win32::kCbResetContent, 0, 0);
        (void)FillRecorderList();
        // On an empty list this selects nothing, and SelectedRecorder then gives -1.
        win32::SendDlgItemMessageA(dialog_, kIdRecorderList, win32::kCbSetCurSel, 0, 0);
        settings_.recorderIndex = SelectedRecorder();
        core_.ChooseRecorder(settings_.recorderIndex);
        if (settings_.recorderIndex != -1) ApplyTestMode();
        settings_.recorderSpeed = 1;
        settings_.refresh = 1;
        UpdateRecorderStatus();
        break;
    case kIdBurnOnly:
    case kIdTestOnly:
    case kIdTestThenBurn:
        // The button is asked for its state, so a click that leaves it unchecked changes nothing.
        if (code == win32::kBnClicked &&
            win32::SendDlgItemMessageA(dialog_, id, win32::kBmGetCheck, 0, 0) == win32::kBstChecked)
            settings_.burnOption = id - kIdBurnOnly;
        break;
    case kIdCopies:
        // The dialog passes the edit's update notification on; the change notification counts too.
        if ((code != win32::kEnChange && code != kEnUpdateCode) || dialog_ == 0) break;
        // The setting takes the value pulled into range while the edit may still show what was
        // typed: "500" is stored as 100.
        settings_.copies = CopiesOf(ControlText(win32::GetDlgItem(dialog_, kIdCopies)));
        win32::SendDlgItemMessageA(dialog_, kIdCopiesSpinner, win32::kUdmSetPos32, 0,
                                   settings_.copies & 0xFFFF);
        break;
    default:
        mine = false;
    }
    return Handled(handled, mine);
}

// The result points at the page's own summary, which the next call clears and fills again; the
// caller must not free it.
CSummary* CDVDBurningControls::GetSummary() {
    summary_.ClearAll();
    std::string recorder;
    const win32::Hwnd recorders = win32::GetDlgItem(dialog_, kIdRecorderList);
    const win32::LResult selected = win32::SendMessageA(recorders, win32::kCbGetCurSel, 0, 0);
    const win32::LResult length =
        win32::SendMessageA(recorders, win32::kCbGetLbTextLen, win32::WParam(selected), 0);
    // Both answers are negative when nothing is selected, and the recorder then stays an empty
    // text.
    if (selected >= 0 && length >= 0) {
        // One byte more than the length, for the NUL that the combo box writes after the text.
        std::string text(size_t(length) + 1, '\0');
        win32::SendMessageA(recorders, win32::kCbGetLbText, win32::WParam(selected),
                            win32::LParam(reinterpret_cast<intptr_t>(text.data())));
        recorder = text.substr(0, std::min<size_t>(size_t(length), 255));
    }
    // Keeps the index inside the three option texts, whatever value the settings carry.
    const int32_t option = std::clamp(settings_.burnOption, 0, 2);
    summary_.SetItem(0, KorvelText(kTextRecorder), recorder);
    summary_.SetItem(0, KorvelText(kTextSpeed), KorvelText(kTextAutomatic));
    summary_.SetItem(0, KorvelText(kTextState), ControlText(win32::GetDlgItem(dialog_, kIdRecorderState)));
    summary_.SetItem(0, KorvelText(kTextCopies), ControlText(win32::GetDlgItem(dialog_, kIdCopies)));
    summary_.SetItem(0, KorvelText(kTextBurnOption), KorvelText(kTextBurnOptions[option]));
    return &summary_;
}

} // namespace korvel
