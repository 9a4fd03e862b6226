// The Summary page over the window stand-in's rich-text edit.
#include "encoder/korvel/SummaryPage.h"

#include <string>

#include "outside/win32-ui/Monitors.h"
#include "outside/win32-ui/RichEdit.h"

namespace korvel {
namespace {

// Fills the Summary page's rich-text box by sending it window messages. Create must run first, as
// it stores the handles that Show and Hide test for. Each Show empties the box and has Render walk
// the summaries by category and item, and Append puts every piece of text at the end, so the order
// of calls is the order on the page.
win32::LParam Pointer(const void* p) {
    return static_cast<win32::LParam>(reinterpret_cast<intptr_t>(p));
}

// Appends at the end of the box's text, in the selection's format.
void Append(win32::Hwnd box, const std::string& text) {
    const win32::LResult end = win32::SendMessageA(box, win32::kWmGetTextLength, 0, 0);
    // An empty selection at the end makes the replacement below an insertion, which takes the
    // format set there.
    win32::SendMessageA(box, win32::kEmSetSel, win32::WParam(end), end);
    win32::SendMessageA(box, win32::kEmReplaceSel, 0, Pointer(text.c_str()));
}

} // namespace

void CSummaryControls::Create(Hwnd dialog) {
    if (dialog == 0) return;
    dialog_ = dialog;
    text_ = win32::GetDlgItem(dialog, kIdSummaryText);
    win32::SendMessageA(text_, win32::kEmSetBkgndColor, 0, win32::GetSysColor(win32::kColorBtnFace));
}

void CSummaryControls::Show() {
    if (dialog_ == 0) return;
    win32::ShowWindow(text_, win32::kSwShow);
    // Render only appends, so without this each Show would repeat the text.
    win32::SetWindowTextA(text_, "");
    Render();
}

void CSummaryControls::Hide() {
    if (dialog_ != 0) win32::ShowWindow(text_, win32::kSwHide);
}

int32_t CSummaryControls::OnCommand(uint16_t, int32_t, Hwnd, int32_t* handled) {
    return Handled(handled, false);
}

void CSummaryControls::Render() const {
    for (const CSummary* summary : summaries_) {
        if (summary == nullptr) continue;
        for (size_t category = 0; category < summary->GetCategoryCount(); ++category) {
            win32::CharFormatA format;
            format.size = sizeof format;
            // Starts from the box's default format, not the selection's, so bold cannot carry over
            // from an earlier heading.
            win32::SendMessageA(text_, win32::kEmGetCharFormat, win32::kScfDefault, Pointer(&format));
            const win32::CharFormatA plain = format;
            format.mask |= win32::kCfmBold;
            format.effects |= win32::kCfeBold;
            win32::SendMessageA(text_, win32::kEmSetCharFormat, win32::kScfSelection, Pointer(&format));
            const char* name = summary->GetCategoryName(category);
            Append(text_, name ? name : "");
            format = plain;
            Append(text_, "\r\n");
            // Set only after the heading and its line break are in, so that the items below are
            // not bold.
            win32::SendMessageA(text_, win32::kEmSetCharFormat, win32::kScfSelection, Pointer(&format));
            for (size_t item = 0; item < summary->GetItemCount(category); ++item) {
                const char* label = nullptr;
                const char* value = nullptr;
                summary->GetItem(category, item, &label, &value);
                if (label == nullptr) continue;
                std::string line = label;
                // An empty label gives the value alone; "Size" and "10 MB" give "Size: 10 MB", and
                // a null value leaves "Size: ".
                if (*label != '\0') line += ": ";
                if (value) line += value;
                Append(text_, line + "\r\n");
            }
            Append(text_, "\r\n");
        }
    }
}

} // namespace korvel
