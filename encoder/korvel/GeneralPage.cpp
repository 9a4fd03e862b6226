// The General page and the disc label dialog over the window stand-in's controls.
#include "encoder/korvel/GeneralPage.h"

#include <cstdio>
#include <iterator>

#include "encoder/korvel/DiscBuilder.h"
#include "outside/win32-ui/Dialogs.h"
#include "outside/win32/CodePages.h"
#include "outside/win32/SystemTime.h"

namespace korvel {
namespace {

constexpr uint32_t kTextGeneral = 2000;
constexpr uint32_t kTextCustomLabel = 2003;
constexpr uint32_t kTextDiscLabel = 2004;
constexpr uint32_t kTextMarkers = 2005;
constexpr uint32_t kTextLoop = 2007;
constexpr uint32_t kTextYes = 2008;
constexpr uint32_t kTextNo = 2009;

constexpr int32_t kGeneralControlIds[] = {kIdLabelCaption, kIdChaptersCaption, kIdLabelChoice,
                                          kIdMarkerChapters, kIdLoopPlayback};

// Dialog 202, in dialog units; its texts in code page 936: "光盘卷标" (caption), "光盘卷标:",
// "确定" and "取消".
const win32::DialogItem kDiscNameItems[] = {
    {"static", "\xB9\xE2\xC5\xCC\xBE\xED\xB1\xEA:", kIdLabelCaption, 0, 7, 7, 40, 14},
    {"edit", nullptr, kIdLabelChoice, win32::kWsBorder, 51, 7, 182, 14},
    {"button", "\xC8\xB7\xB6\xA8", 1, 0, 246, 7, 65, 14},
    {"button", "\xC8\xA1\xCF\xFB", 2, 0, 246, 24, 65, 14},
};
const win32::DialogTemplate kDiscNameDialog{.caption = "\xB9\xE2\xC5\xCC\xBE\xED\xB1\xEA",
                                            .style = win32::kDsModalFrame,
                                            .cx = 318,
                                            .cy = 46,
                                            .items = kDiscNameItems,
                                            .itemCount = std::size(kDiscNameItems)};

// The longest prefix of at most `limit` bytes that ends on a whole character of the code page.
std::string WholeCharacters(const std::string& text, size_t limit) {
    size_t kept = 0;
    while (kept < text.size()) {
        const size_t width = win32::IsDBCSLeadByte(uint8_t(text[kept])) && kept + 1 < text.size() ? 2 : 1;
        if (kept + width > limit) break;
        kept += width;
    }
    return text.substr(0, kept);
}

bool Checked(win32::Hwnd control) {
    return win32::SendMessageA(control, win32::kBmGetCheck, 0, 0) == win32::kBstChecked;
}

} // namespace

intptr_t CDiscName::Procedure(uint32_t dialog, uint32_t message, uint64_t wParam, int64_t lParam) {
    if (message == win32::kWmInitDialog) {
        win32::SetWindowLongPtrA(dialog, win32::kGwlUserData, static_cast<intptr_t>(lParam));
        auto* self = reinterpret_cast<CDiscName*>(static_cast<intptr_t>(lParam));
        win32::SendDlgItemMessageA(dialog, kIdLabelChoice, win32::kEmLimitText, kDiscLabelBytes, 0);
        win32::SetDlgItemTextA(dialog, kIdLabelChoice, self->text_.c_str());
        return 1;
    }
    if (message != win32::kWmCommand) return 0;
    auto* self = reinterpret_cast<CDiscName*>(win32::GetWindowLongPtrA(dialog, win32::kGwlUserData));
    const int32_t id = int32_t(wParam & 0xFFFF);
    if (self == nullptr || (id != 1 && id != 2)) return 0;
    if (id == 1)
        self->text_ =
            WholeCharacters(win32::WindowText(win32::GetDlgItem(dialog, kIdLabelChoice)), kDiscLabelBytes);
    win32::EndDialog(dialog, id);
    return 1;
}

intptr_t CDiscName::DoModal(uint32_t owner) {
    return win32::DialogBoxIndirectParamA(nullptr, &kDiscNameDialog, owner, Procedure,
                                          static_cast<win32::LParam>(reinterpret_cast<intptr_t>(this)));
}

std::string DefaultDiscLabel() {
    win32::SystemTime now;
    win32::GetLocalTime(&now);
    char label[40];
    std::snprintf(label, sizeof label, "%04u%02u%02u_%02u%02u%02u ", unsigned(now.year), unsigned(now.day),
                  unsigned(now.month), unsigned(now.hour), unsigned(now.minute), unsigned(now.second));
    return label;
}

void CGeneralControls::Create(Hwnd dialog) {
    if (dialog == 0) return;
    dialog_ = dialog;
    const std::string label = DefaultDiscLabel();
    const win32::Hwnd choice = win32::GetDlgItem(dialog, kIdLabelChoice);
    win32::SendMessageA(choice, win32::kCbResetContent, 0, 0);
    win32::SendMessageA(choice, win32::kCbAddString, 0,
                        win32::LParam(reinterpret_cast<intptr_t>(label.c_str())));
    const std::string custom = KorvelText(kTextCustomLabel);
    win32::SendMessageA(choice, win32::kCbAddString, 0,
                        win32::LParam(reinterpret_cast<intptr_t>(custom.c_str())));
    win32::SendMessageA(choice, win32::kCbSetCurSel, 0, 0);
    settings_.discLabel = label;
    settings_.chaptersAtEdits = 0;
    win32::SendDlgItemMessageA(dialog, kIdMarkerChapters, win32::kBmSetCheck,
                               settings_.chaptersAtMarkers ? win32::kBstChecked : win32::kBstUnchecked, 0);
    win32::SendDlgItemMessageA(dialog, kIdLoopPlayback, win32::kBmSetCheck,
                               settings_.loopPlayback ? win32::kBstChecked : win32::kBstUnchecked, 0);
    summary_.AddCategory(KorvelText(kTextGeneral));
}

void CGeneralControls::Show() {
    ShowControls(kGeneralControlIds, std::size(kGeneralControlIds), true);
}

void CGeneralControls::Hide() {
    ShowControls(kGeneralControlIds, std::size(kGeneralControlIds), false);
}

void CGeneralControls::Enable() {
    EnableControls(kGeneralControlIds, std::size(kGeneralControlIds), true);
}

void CGeneralControls::Disable() {
    EnableControls(kGeneralControlIds, std::size(kGeneralControlIds), false);
}

void CGeneralControls::ChooseLabel() {
    const win32::Hwnd choice = win32::GetDlgItem(dialog_, kIdLabelChoice);
    const win32::LResult selected = win32::SendMessageA(choice, win32::kCbGetCurSel, 0, 0);
    if (selected == 1) {
        CDiscName ask;
        ask.SetText(settings_.customLabel);
        if (ask.DoModal(dialog_) == 1) {
            settings_.discLabel = ask.Text();
            settings_.customLabel = ask.Text();
        } else {
            win32::SendMessageA(choice, win32::kCbSetCurSel, 0, 0);
        }
        return;
    }
    const win32::LResult length =
        win32::SendMessageA(choice, win32::kCbGetLbTextLen, win32::WParam(selected), 0);
    if (length < 0) return;
    std::string text(size_t(length) + 1, '\0');
    win32::SendMessageA(choice, win32::kCbGetLbText, win32::WParam(selected),
                        win32::LParam(reinterpret_cast<intptr_t>(text.data())));
    text.resize(size_t(length));
    settings_.discLabel = text;
}

int32_t CGeneralControls::OnCommand(uint16_t code, int32_t id, Hwnd, int32_t* handled) {
    bool mine = true;
    switch (id) {
    case kIdLabelChoice:
        if (code == win32::kCbnSelChange && dialog_ != 0) ChooseLabel();
        break;
    case kIdMarkerChapters:
        if (code == win32::kBnClicked)
            settings_.chaptersAtMarkers = Checked(win32::GetDlgItem(dialog_, id)) ? 1 : 0;
        break;
    case kIdLoopPlayback:
        if (code == win32::kBnClicked)
            settings_.loopPlayback = Checked(win32::GetDlgItem(dialog_, id)) ? 1 : 0;
        break;
    default:
        mine = false;
    }
    return Handled(handled, mine);
}

CSummary* CGeneralControls::GetSummary() {
    summary_.ClearAll();
    const std::string yes = KorvelText(kTextYes);
    const std::string no = KorvelText(kTextNo);
    summary_.SetItem(0, KorvelText(kTextDiscLabel), settings_.discLabel);
    summary_.SetItem(0, KorvelText(kTextMarkers), settings_.chaptersAtMarkers ? yes : no);
    summary_.SetItem(0, KorvelText(kTextLoop), settings_.loopPlayback ? yes : no);
    return &summary_;
}

} // namespace korvel
